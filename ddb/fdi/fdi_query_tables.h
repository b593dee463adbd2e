// Flat tables of the routing graph for the gid queries of a timing-model body.
//
// A router asks a body for the delay of millions of switches (gid to gid)
// and paths. Answering each from the route information (finding the fanout
// edge, the driver and the load position of the destination) costs far more
// than the table reads of the answer itself, so a body reads them from flat
// tables of its routing graph, made once on its first gid query:
//
//   - the shapes of the elements' regular fanout lists: per shape the
//     count of edges, then each destination as its distance from the source
//     gid (modulo 2^32, exact for any gid) and the index of the edge's
//     attributes, in fanout order. Elements whose lists are alike (the same
//     place in a tile of a regular die) share one shape, so the shapes stay
//     small enough for the caches whatever the die's size, and per element
//     the tables hold where its shape starts (2 bytes while the shapes hold
//     fewer than 65536 entries, else 4). A query reads that
//     entry, the one read that misses the caches on a large die, and compares
//     16 distances of the shape at a time, without a branch on the data;
//   - m_attributes: the distinct (driver's model id, load position on the
//     source wire, wire classes of both ends, fragging class of the source)
//     of the edges (get_load_driver_type and get_load_position_phys_based of
//     the family, computed once; the classes from the body's gid maps),
//     sorted. A query then reads no gid map.
//
// Beside them the cache keeps, per attribute, the switch delay the body's
// delay tables and settings give (FDI_TABLED_DELTAS, made on first use after
// the tables): a query of a regular edge then reads its shape and one entry
// of a small table, and adds the edge's shared adjustment when it has one.
//
// The tables belong to one routing graph, one family object and the two
// maps' storage as it was when they were made: a body whose maps are
// replaced no longer finds them and reads its maps (but for the common
// switch query, which reads the deltas' own LOOKUP and compares no storage:
// replacing the graph, family or maps directly calls for tables_changed, as
// any other direct table write does). The body drops tables
// and deltas whenever its own code writes its tables (setters, finishing,
// reading; see FDI_TIMING_MODEL_BODY::tables_changed); the deltas record
// the settings they were made under, and a query under other settings
// answers without them.
//
//     const FDI_QUERY_TABLES* t = cache.get(route_info, family, maps);   // null: answer without them
//     FDI_QUERY_TABLES::SLOT s;
//     if (t->find(from_gid, to_gid, s)) {             // false: not a regular fanout
//         const FDI_QUERY_TABLES::EDGE& edge = t->edge(s);  // s.fanout_index: its position
//     }
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "ddb/fdi/fdi_types.h"
#include "platform/dygr/dygr_route_info.h"

class FDI_FAMILY_INFO;

class FDI_QUERY_TABLES {
  public:
    // The class fields of an EDGE when the maps did not cover the graph
    // (or the distinct attributes with classes would not fit): the query
    // reads the maps.
    static constexpr std::int32_t UNKNOWN_CLASS = INT32_MIN;
    // What a query reads of an edge besides its position.
    struct EDGE {
        std::int16_t driver_model_id;
        // Bits 0..14: the load position; bit 15: the driver is a KSPC model id.
        std::uint16_t position_and_kspc;
        // The entries of the body's class map for both ends and of its
        // fragging-class map for the source; UNKNOWN_CLASS in all three or none.
        std::int32_t source_class;
        std::int32_t destination_class;
        std::int32_t source_fragging_class;

        int load_position() const { return position_and_kspc & 0x7FFF; }
        FDI_DRIVER_TYPE_WRAPPER driver() const {
            return FDI_DRIVER_TYPE_WRAPPER(driver_model_id, (position_and_kspc & 0x8000) != 0);
        }
        bool has_classes() const { return source_class != UNKNOWN_CLASS; }
        auto operator<=>(const EDGE&) const = default;
    };
    // The body's gid maps the classes are read from.
    struct CLASS_MAPS {
        const std::vector<int>& wire_classes;
        const std::vector<int>& fragging_classes;
    };
    // One regular fanout edge as a query finds it.
    struct SLOT {
        std::uint32_t from;
        std::uint32_t to;
        std::uint16_t attributes;    // the index of the edge's EDGE in m_attributes
        std::uint16_t fanout_index;  // its position among the regular fanouts of `from`
    };

    // Null when the graph is not the current device's or does not fit the
    // tables' form (a load position outside 0..32767, 2^32 edges or shape
    // entries or more, a regular fanout beyond the 65536th, more than 65536
    // distinct edge attributes without classes).
    static std::unique_ptr<FDI_QUERY_TABLES> build(const DYGR_ROUTE_INFO& route_info, const FDI_FAMILY_INFO& family,
                                                   const CLASS_MAPS& maps);

    // The edge to `to` among the regular fanouts of `from` (the first one,
    // as the route element's find_fanout_edge finds), written to `found`;
    // false also when `from` is not an element of the graph.
    bool find(unsigned from, unsigned to, SLOT& found) const {
        const std::uint32_t id = from & ~ELEMENT_MASK;
        if (!dygr_is_router_id(from) || id >= m_num_elements) return false;
        const std::uint32_t at = m_narrow ? m_shape_of_narrow[id] : m_shape_of[id];
        return find_in_shape(m_shapes.data(), m_shape_attributes.data(), at, from, to, found);
    }
    // What find reads of tables with 16-bit shape starts, for a caller that
    // keeps it beside its own data (one read less per query):
    // find_among_16(lookup, ...) is find(...) for a source of at most 16
    // regular fanouts, and false for the others. Tables with 32-bit starts
    // give a lookup of no elements, which finds nothing. A leaf without
    // calls, for the hottest callers.
    struct LOOKUP {
        const std::uint16_t* shape_of_narrow;
        const std::uint32_t* shapes;
        const std::uint16_t* shape_attributes;
        std::size_t num_elements;
    };
    // `usable` false: a lookup of no elements.
    LOOKUP lookup(bool usable = true) const {
        return LOOKUP{m_shape_of_narrow.data(), m_shapes.data(), m_shape_attributes.data(),
                      m_narrow && usable ? m_num_elements : 0};
    }
    static bool find_among_16(const LOOKUP& lookup, unsigned from, unsigned to, SLOT& found) {
        const std::uint32_t id = from & ~ELEMENT_MASK;
        if (!dygr_is_router_id(from) || id >= lookup.num_elements) return false;
        const std::uint32_t at = lookup.shape_of_narrow[id];
        const std::uint32_t* shape = lookup.shapes + at;
        const std::uint32_t count = shape[0];
        if (count > 16) return false;
        const int i = find_16(shape + 1, to - from, count);
        if (i < 0) return false;
        found = SLOT{from, to, lookup.shape_attributes[at + 1 + static_cast<std::uint32_t>(i)],
                     static_cast<std::uint16_t>(i)};
        return true;
    }
    // The edge to `to` among the first 16 regular fanouts of `from` (of any
    // count) as its entry in the shapes: the index of its distance, as in
    // shape_attributes(); 0 (a count, never a distance): none. What
    // find_among_16 finds, and the first 16 edges of a wider source, in the
    // fewest instructions.
    static std::uint32_t find_entry_among_16(const LOOKUP& lookup, unsigned from, unsigned to) {
        // A gid without the element-mask bit wraps to 2^31 or more, beyond
        // any element: one comparison stands for both tests.
        static_assert(ELEMENT_MASK == 0x80000000u);
        const std::uint32_t id = from - ELEMENT_MASK;
        if (id >= lookup.num_elements) return 0;
        const std::uint32_t at = lookup.shape_of_narrow[id];
        const std::uint32_t* shape = lookup.shapes + at;
        const std::uint32_t hits = equal_16(shape + 1, to - from);
        if (hits == 0) return 0;
        // The first equal distance is the edge's unless it lies past the
        // shape's own (in the next shape or the padding).
        const std::uint32_t i = static_cast<std::uint32_t>(std::countr_zero(hits));
        return i < shape[0] ? at + 1 + i : 0;
    }
    // The position of `to` among the regular fanouts of `from`; -1: none.
    int find_fanout_edge(unsigned from, unsigned to) const {
        SLOT found;
        return find(from, to, found) ? found.fanout_index : -1;
    }
    // Start reading the shape index of `from` (a cache hint, nothing more).
    void prefetch(unsigned from) const {
        const std::uint32_t id = from & ~ELEMENT_MASK;
        if (id < m_num_elements)
            __builtin_prefetch(m_narrow ? static_cast<const void*>(&m_shape_of_narrow[id]) : &m_shape_of[id]);
    }
    const EDGE& edge(const SLOT& slot) const { return m_attributes[slot.attributes]; }
    const std::vector<EDGE>& attributes() const { return m_attributes; }

    bool is_for(const DYGR_ROUTE_INFO* route_info, const FDI_FAMILY_INFO* family, const CLASS_MAPS& maps) const {
        return route_info == m_route_info && family == m_family && maps.wire_classes.data() == m_wire_classes &&
               maps.wire_classes.size() == m_num_wire_classes && maps.fragging_classes.data() == m_fragging_classes &&
               maps.fragging_classes.size() == m_num_fragging_classes;
    }
    std::size_t memory_bytes() const {
        return m_shape_of.capacity() * sizeof(std::uint32_t) + m_shape_of_narrow.capacity() * sizeof(std::uint16_t) +
               m_shapes.capacity() * sizeof(std::uint32_t) + m_shape_attributes.capacity() * sizeof(std::uint16_t) +
               m_attributes.capacity() * sizeof(EDGE);
    }
    std::size_t num_shapes() const { return m_num_shapes; }

    // Per entry of the shapes (a count, a distance or padding), the index of
    // the EDGE of a distance's edge (0 for the others).
    const std::vector<std::uint16_t>& shape_attributes() const { return m_shape_attributes; }

  private:
    static constexpr unsigned ELEMENT_MASK = DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
    // find in the shape that starts at `at`.
    static bool find_in_shape(const std::uint32_t* shapes, const std::uint16_t* shape_attributes, std::uint32_t at,
                              unsigned from, unsigned to, SLOT& found) {
        const std::uint32_t* shape = shapes + at;
        const std::uint32_t count = shape[0];
        // Distances modulo 2^32: exact for every destination gid.
        const std::uint32_t key = to - from;
        const int i = count <= 16 ? find_16(shape + 1, key, count) : find_runs(shape + 1, key, count);
        if (i < 0) return false;
        found = SLOT{from, to, shape_attributes[at + 1 + static_cast<std::uint32_t>(i)], static_cast<std::uint16_t>(i)};
        return true;
    }
    // Entries read past the last shape by a comparison of 16 distances: the
    // shapes end with that many spare ones.
    static constexpr std::size_t PADDING = 16;

    // One bit per distance of the 16 at `distances` (bit i: distance i),
    // set where it equals `key`.
    static std::uint32_t equal_16(const std::uint32_t* distances, std::uint32_t key) {
#if defined(__SSE2__)
        const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
        const auto equal = [&](int k) {
            return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(distances + 4 * k)), keys);
        };
        // The 16 results (0 or -1) narrowed to one byte each, in order.
        const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(equal(0), equal(1)), _mm_packs_epi32(equal(2), equal(3)));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
#else
        std::uint32_t hits = 0;
        for (std::uint32_t i = 0; i < 16; ++i) hits |= std::uint32_t{distances[i] == key} << i;
        return hits;
#endif
    }
    // The first of the `count` (at most 16) distances at `distances` equal to `key`; -1: none.
    static int find_16(const std::uint32_t* distances, std::uint32_t key, std::uint32_t count) {
        // One bit of the mask per distance; the bits past `count` are dropped.
        const std::uint32_t valid = (std::uint32_t{1} << count) - 1;
        const std::uint32_t hits = equal_16(distances, key) & valid;
        return hits == 0 ? -1 : std::countr_zero(hits);
    }
    static int find_runs(const std::uint32_t* distances, std::uint32_t key, std::uint32_t count) {
        for (std::uint32_t run = 0; run < count; run += 16) {
            const int i = find_16(distances + run, key, std::min<std::uint32_t>(16, count - run));
            if (i >= 0) return static_cast<int>(run) + i;
        }
        return -1;
    }

    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    const FDI_FAMILY_INFO* m_family = nullptr;
    const int* m_wire_classes = nullptr;
    std::size_t m_num_wire_classes = 0;
    const int* m_fragging_classes = nullptr;
    std::size_t m_num_fragging_classes = 0;
    std::size_t m_num_elements = 0;
    std::size_t m_num_shapes = 0;
    // Per element, where its shape starts in m_shapes. A shape is the count
    // of an element's regular fanouts, then the distance of each destination
    // gid from the source gid, in fanout order; beside each distance, in
    // m_shape_attributes, the index of the edge's EDGE. Elements whose edges
    // are alike (the same tile position on a regular die) share one shape,
    // so the shapes stay small and only m_shape_of grows with the die.
    std::vector<std::uint32_t> m_shape_of;
    // The same in 16 bits when every shape starts below 65536 (m_shape_of is then empty).
    bool m_narrow = false;
    std::vector<std::uint16_t> m_shape_of_narrow;
    std::vector<std::uint32_t> m_shapes;
    std::vector<std::uint16_t> m_shape_attributes;
    std::vector<EDGE> m_attributes;
};

// The switch delay of one distinct edge attribute (FDI_QUERY_TABLES::EDGE
// with its classes) in direction 0, as the body's delay tables and settings
// gave it when it was computed, without the shared adjustment of the edge.
struct FDI_TABLED_DELTA {
    // What `delay` answers alone, without a shared adjustment to add
    // (under the settings the deltas were made under): with no fanin, and
    // with any fanin (the source has one direction).
    static constexpr std::uint8_t WHOLE_WITHOUT_FANIN = 1;
    static constexpr std::uint8_t WHOLE_WITH_FANIN = 2;
    FDI_DELAY delay;
    bool usable;          // false: the body answers this attribute itself
    bool add_shared;      // a switch record was added: the edge's shared adjustment follows
    bool connected;       // the edge's own switch record exists for a driver of the destination class
    bool two_directions;  // the source class has two directions or more (a fanin selects one)
    std::uint8_t whole;   // WHOLE_WITHOUT_FANIN, WHOLE_WITH_FANIN or both
};
// The body's settings the deltas were computed under; other settings: the
// body answers itself. The last four are those of the tables' common case
// (no debug output, a sampled model, no invalid queries allowed) and
// whether a shared adjustment would follow a switch record.
struct FDI_TABLED_DELTA_SETTINGS {
    float switch_delay_wf_scale;
    bool wire_fragging_per_wireclass;
    bool separate_wire_fragging_binning;
    bool use_load_pos_based_fragging_ratios;
    bool get_delay_debug;
    bool fake_model;
    bool allow_invalid_wireclass_queries;
    bool shared_adjustments_enabled;
    bool operator==(const FDI_TABLED_DELTA_SETTINGS&) const = default;
};
struct FDI_TABLED_DELTAS {
    FDI_TABLED_DELTA_SETTINGS settings;
    // The body's block of setting bytes as it was (see
    // FDI_TIMING_MODEL_BODY::settings_block). When the block does not hold
    // every setting above but the shared-adjustment flag, `lookup` finds
    // nothing.
    bool settings_block_holds_settings;
    std::array<unsigned char, 16> settings_block;
    const FDI_QUERY_TABLES* tables;              // the tables they were made with
    FDI_QUERY_TABLES::LOOKUP lookup;             // theirs
    std::vector<FDI_TABLED_DELTA> by_attribute;  // indexed as the tables' attributes
    // Where the body's current block of setting bytes lies, so that a query
    // outside the body compares it.
    const unsigned char* live_settings_block = nullptr;
    // What whole_delay reads of an edge, per entry of the tables' shapes (as
    // their shape_attributes): the delta of the entry's attribute and its
    // `whole` flags, one read after the edge is found.
    struct ENTRY {
        FDI_DELAY delay;
        std::uint8_t whole;
    };
    std::vector<ENTRY> by_entry;

    // The delta of the regular fanout edge from `from` to `to` when, under
    // the body's current settings, it is the whole answer of the body's
    // switch query with that fanin (NO_FANIN: none); null: the body answers.
    // `shared_adjustments_enabled` is the model's current flag.
    static constexpr unsigned NO_FANIN = 0xFFFFFFFFu;
    const FDI_DELAY* whole_delay(unsigned from, unsigned to, unsigned fanin, bool shared_adjustments_enabled) const {
        if (std::memcmp(live_settings_block, settings_block.data(), settings_block.size()) != 0 ||
            shared_adjustments_enabled != settings.shared_adjustments_enabled)
            return nullptr;
        const std::uint32_t k = FDI_QUERY_TABLES::find_entry_among_16(lookup, from, to);
        if (k == 0) return nullptr;
        const ENTRY& entry = by_entry[k];
        const std::uint8_t whole =
            fanin == NO_FANIN ? FDI_TABLED_DELTA::WHOLE_WITHOUT_FANIN : FDI_TABLED_DELTA::WHOLE_WITH_FANIN;
        return (entry.whole & whole) != 0 ? &entry.delay : nullptr;
    }
};

// The tables of one body, made on first use by whichever thread asks first;
// the other threads wait for them and then read them without a lock. The
// deltas of the body's delay tables come the same way, after the tables.
class FDI_QUERY_TABLES_CACHE {
  public:
    FDI_QUERY_TABLES_CACHE() = default;
    FDI_QUERY_TABLES_CACHE(const FDI_QUERY_TABLES_CACHE&) = delete;
    FDI_QUERY_TABLES_CACHE& operator=(const FDI_QUERY_TABLES_CACHE&) = delete;

    // The tables of `route_info`, `family` and `maps`; null when they cannot
    // be made or the body has tables of another graph or other maps (reset
    // drops those).
    const FDI_QUERY_TABLES* get(const DYGR_ROUTE_INFO& route_info, const FDI_FAMILY_INFO& family,
                                const FDI_QUERY_TABLES::CLASS_MAPS& maps) const {
        const FDI_QUERY_TABLES* tables = m_tables.load(std::memory_order_acquire);
        if (tables != nullptr) return tables->is_for(&route_info, &family, maps) ? tables : nullptr;
        if (m_failed.load(std::memory_order_relaxed)) return nullptr;
        return make(route_info, family, maps);
    }
    // The deltas when they are made; null before.
    const FDI_TABLED_DELTAS* made_deltas() const { return m_deltas.load(std::memory_order_acquire); }
    // The deltas made by `compute` (called once, under the lock) on first use.
    template <class COMPUTE>
    const FDI_TABLED_DELTAS* deltas(COMPUTE&& compute) const {
        const FDI_TABLED_DELTAS* deltas = m_deltas.load(std::memory_order_acquire);
        if (deltas != nullptr) return deltas;
        std::lock_guard<std::mutex> lock(m_mutex);
        deltas = m_deltas.load(std::memory_order_acquire);
        if (deltas != nullptr) return deltas;
        m_owned_deltas = std::make_unique<FDI_TABLED_DELTAS>();
        compute(*m_owned_deltas);
        m_deltas.store(m_owned_deltas.get(), std::memory_order_release);
        return m_owned_deltas.get();
    }
    // Drops the deltas (the tables stay); not while another thread queries the body.
    void reset_deltas();
    // Drops the tables and the deltas; not while another thread queries the body.
    void reset();
    std::size_t memory_bytes() const;

  private:
    const FDI_QUERY_TABLES* make(const DYGR_ROUTE_INFO& route_info, const FDI_FAMILY_INFO& family,
                                 const FDI_QUERY_TABLES::CLASS_MAPS& maps) const;

    mutable std::atomic<const FDI_QUERY_TABLES*> m_tables{nullptr};
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<FDI_QUERY_TABLES> m_owned;
    mutable std::atomic<bool> m_failed{false};
    mutable std::atomic<const FDI_TABLED_DELTAS*> m_deltas{nullptr};
    mutable std::unique_ptr<FDI_TABLED_DELTAS> m_owned_deltas;
};
