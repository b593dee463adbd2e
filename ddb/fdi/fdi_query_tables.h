// Flat tables of the routing graph for the gid queries of a timing-model body.
//
// A router asks a body for the delay of millions of switches (gid to gid)
// and paths. Answering each from the route information (finding the fanout
// edge, the driver and the load position of the destination) costs far more
// than the table reads of the answer itself, so a body reads them from flat
// tables of its routing graph, made once on its first gid query:
//
//   - m_buckets: the regular fanout edges of the graph, hashed by (source
//     gid, destination gid), five to a 64-byte bucket, each with its
//     position among the source's regular fanouts (the first edge of a
//     pair that occurs twice) and the index of its attributes. A query
//     finds its edge in one bucket in nearly all cases, at an address the
//     two gids give: its read starts with the other reads of the query,
//     not after a read of the source's run of edges;
//   - m_attributes: the distinct (driver's model id, load position on the
//     source wire, wire classes of both ends, fragging class of the source)
//     of the edges (get_load_driver_type and get_load_position_phys_based of
//     the family, computed once; the classes from the body's gid maps),
//     sorted. A query then reads no gid map: its bucket is its one read that
//     misses the caches.
//
// Beside them the cache keeps, per attribute, the switch delay the body's
// delay tables and settings give (FDI_TABLED_DELTAS, made on first use after
// the tables): a query of a regular edge then reads its bucket and one entry
// of a small table, and adds the edge's shared adjustment when it has one.
//
// The tables belong to one routing graph, one family object and the two
// maps' storage as it was when they were made: a body whose maps are
// replaced no longer finds them and reads its maps. The body drops tables
// and deltas whenever its own code writes its tables (setters, finishing,
// reading; see FDI_TIMING_MODEL_BODY::tables_changed); the deltas record
// the settings they were made under, and a query under other settings
// answers without them.
//
//     const FDI_QUERY_TABLES* t = cache.get(route_info, family, maps);   // null: answer without them
//     const FDI_QUERY_TABLES::SLOT* s = t->find(from_gid, to_gid);  // null: not a regular fanout
//     const FDI_QUERY_TABLES::EDGE& edge = t->edge(*s);             // s->fanout_index: its position
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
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
    // One regular fanout edge; `from` is DEV_ILLEGAL_GLOBAL_ID in an empty slot.
    struct SLOT {
        std::uint32_t from;
        std::uint32_t to;
        std::uint16_t attributes;    // the index of the edge's EDGE in m_attributes
        std::uint16_t fanout_index;  // its position among the regular fanouts of `from`
    };

    // Null when the graph is not the current device's or does not fit the
    // tables' form (a load position outside 0..32767, 2^32 edges or more, a
    // regular fanout beyond the 65536th, more than 65536 distinct edge
    // attributes without classes).
    static std::unique_ptr<FDI_QUERY_TABLES> build(const DYGR_ROUTE_INFO& route_info, const FDI_FAMILY_INFO& family,
                                                   const CLASS_MAPS& maps);

    // The edge to `to` among the regular fanouts of `from` (the first one,
    // as the route element's find_fanout_edge finds); null also when `from`
    // is not an element of the graph.
    const SLOT* find(unsigned from, unsigned to) const {
        if (!dygr_is_router_id(from) || from == DEV_ILLEGAL_GLOBAL_ID) return nullptr;
        // The buckets end with an empty one: every walk stops.
        for (std::size_t b = home(from, to);; ++b) {
            for (const SLOT& slot : m_buckets[b].slots) {
                if (slot.from == from && slot.to == to) return &slot;
                if (slot.from == DEV_ILLEGAL_GLOBAL_ID) return nullptr;
            }
        }
    }
    // The position of `to` among the regular fanouts of `from`; -1: none.
    int find_fanout_edge(unsigned from, unsigned to) const {
        const SLOT* slot = find(from, to);
        return slot != nullptr ? slot->fanout_index : -1;
    }
    // Start reading the bucket of the edge (a cache hint, nothing more).
    void prefetch(unsigned from, unsigned to) const { __builtin_prefetch(&m_buckets[home(from, to)]); }
    // The same for the bucket after it too, where an edge whose home bucket
    // is full sits (the buckets end with an empty one past every home).
    void prefetch_two(unsigned from, unsigned to) const {
        const BUCKET* bucket = &m_buckets[home(from, to)];
        __builtin_prefetch(bucket);
        __builtin_prefetch(bucket + 1);
    }
    const EDGE& edge(const SLOT& slot) const { return m_attributes[slot.attributes]; }
    const std::vector<EDGE>& attributes() const { return m_attributes; }

    bool is_for(const DYGR_ROUTE_INFO* route_info, const FDI_FAMILY_INFO* family, const CLASS_MAPS& maps) const {
        return route_info == m_route_info && family == m_family && maps.wire_classes.data() == m_wire_classes &&
               maps.wire_classes.size() == m_num_wire_classes && maps.fragging_classes.data() == m_fragging_classes &&
               maps.fragging_classes.size() == m_num_fragging_classes;
    }
    std::size_t memory_bytes() const {
        return m_buckets.capacity() * sizeof(BUCKET) + m_attributes.capacity() * sizeof(EDGE);
    }

  private:
    static constexpr unsigned ELEMENT_MASK = DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
    static constexpr unsigned SLOTS_PER_BUCKET = 5;
    struct alignas(64) BUCKET {
        SLOT slots[SLOTS_PER_BUCKET];
    };
    static_assert(sizeof(BUCKET) == 64);

    // The first bucket the edge may sit in: the top 32 bits of a
    // multiplicative hash, scaled to the number of home buckets.
    std::size_t home(unsigned from, unsigned to) const {
        const std::uint64_t key = (static_cast<std::uint64_t>(from) << 32) | to;
        return static_cast<std::size_t>((((key * 0x9E3779B97F4A7C15ull) >> 32) * m_homes) >> 32);
    }

    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    const FDI_FAMILY_INFO* m_family = nullptr;
    const int* m_wire_classes = nullptr;
    std::size_t m_num_wire_classes = 0;
    const int* m_fragging_classes = nullptr;
    std::size_t m_num_fragging_classes = 0;
    std::uint64_t m_homes = 1;  // the number of home buckets, below 2^32
    std::vector<BUCKET> m_buckets;
    std::vector<EDGE> m_attributes;
};

// The switch delay of one distinct edge attribute (FDI_QUERY_TABLES::EDGE
// with its classes) in direction 0, as the body's delay tables and settings
// gave it when it was computed, without the shared adjustment of the edge.
struct FDI_TABLED_DELTA {
    FDI_DELAY delay;
    bool usable;          // false: the body answers this attribute itself
    bool add_shared;      // a switch record was added: the edge's shared adjustment follows
    bool connected;       // the edge's own switch record exists for a driver of the destination class
    bool two_directions;  // the source class has two directions or more (a fanin selects one)
};
// The body's settings the deltas were computed under; other settings: the
// body answers itself.
struct FDI_TABLED_DELTA_SETTINGS {
    float switch_delay_wf_scale;
    bool wire_fragging_per_wireclass;
    bool separate_wire_fragging_binning;
    bool use_load_pos_based_fragging_ratios;
    bool operator==(const FDI_TABLED_DELTA_SETTINGS&) const = default;
};
struct FDI_TABLED_DELTAS {
    FDI_TABLED_DELTA_SETTINGS settings;
    std::vector<FDI_TABLED_DELTA> by_attribute;  // indexed as the tables' attributes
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
