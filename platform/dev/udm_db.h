// The unified device model of a device: its modules (cell types), each with
// a name and traits, and the routing template graph of its die.
//
//     const UDM_DB* udm = device.get_udm_db();         // null: no model
//     for (const UDM_MODULE& m : udm->iter_modules(false))
//         if (m.has_trait(UDM_MODULE_TRAIT_CELL_TYPE)) names.push_back(m.get_name(UDM_NAME_STYLE{}));
//
// The synthetic database gives one fixed set of modules to the devices
// carrying device trait 44 (DEV_DEVICE_TRAIT_UDM); they are listed in
// udm_db.cpp.
//
// Routing template graph
// ----------------------
// The graph names the routing elements of the die by template: a graph gid
// (`UDM_ROUTING::GID`, the element's gid with bit 31 cleared) maps to a node
// word (`UDM_ROUTING::NODE`) of four keys, from the coarsest to the finest:
//
//   bit 0       1 when the gid names a node of the graph
//   bits 1-12   x: the column of the element's tile
//   bits 13-24  y: the row of the element's tile
//   bits 25-39  the template key of the element's slot (its element kind)
//   bits 40-63  the leaf key of the slot (its index among the tile's
//               elements of that kind)
//
// The graph of a device is that of its synthetic die (platform/dygr): every
// tile holds the same slots, so graph gid = (y * nx + x) * slots + slot. A
// device with trait 44 and a die gets the graph of its die's shape; without
// a die, or with a die wider or taller than 4096 tiles, it has none. Graphs
// are made once per die shape and live until the process exits, so a pointer
// to one stays valid.
//
// Data keyed by node (`LOOKUP_BY_NODE_FACTORY<unsigned>`) is stored in four
// levels of shared rows: a leaf row of values per (x, y, template key), an
// entry row per (x, y) over the template keys, an entry row per x over y,
// and one entry per x. An entry is (base, next): the position of the next
// level's row in its table, and a base added to every value beneath it; a
// base of 0xFFFFFFFF means nothing beneath it has a value. Rows equal up to
// their base are stored once. The x level is the last `get_nx()` entries.
// Filled tables are never empty (with no value at all, the values hold one
// INVALID), so `empty()` means "not filled".
//
//     const UDM_ROUTING::GRAPH* graph = udm->get_routing_template_graph();
//     UDM_ROUTING::NODE node(*graph, gid & 0x7FFFFFFFu);
//     if (node.is_valid()) use(node.get_x(), node.get_y(), node.get_key(), node.get_leaf());
//
// Models and graphs are immutable and shared; everything here is thread-safe.
#pragma once

#include "platform/dev/dev_fwd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/msg/msg_internal_error.h"

class DYGR_ROUTE_INFO;

namespace UDM_ROUTING {

// The number of a routing element in the routing template graph (bit 31 clear).
using GID = std::uint32_t;

class NODE;
class NODE_ITER_BY_TYPE_RANGE;

}  // namespace UDM_ROUTING

// Views of the model's port hierarchy, by rank; rank 5 is the view in which
// a routing element is a port of the module of its element kind.
enum UDM_VIEW_TYPE : std::int32_t { UDM_VIEW_TYPE_MODULE = 5 };
struct UDM_VIEW_TYPE_RANK {
    explicit UDM_VIEW_TYPE_RANK(UDM_VIEW_TYPE type) : m_rank(static_cast<std::int32_t>(type)) {}
    std::int32_t m_rank;
};

struct UDM_NAME_STYLE;

// A port of the model: its parent port (null for a module's own port, whose
// index is the module's template key), its index under the parent and its
// name (empty for the ports of the routing template's modules).
class UDM_PORT {
  public:
    UDM_PORT(const UDM_PORT* parent, unsigned index, std::string name = std::string())
        : m_parent(parent), m_index(index), m_name(std::move(name)) {}
    const UDM_PORT* get_parent() const { return m_parent; }
    unsigned get_index() const { return m_index; }
    // Port names are plain: every style writes the name.
    const std::string& get_name(const UDM_NAME_STYLE& /*style*/) const { return m_name; }

  private:
    const UDM_PORT* m_parent;
    unsigned m_index;
    std::string m_name;
};

// A port of an unfolded instance; an invalid one stands for no port.
class UDM_INST_PORT {
  public:
    UDM_INST_PORT() : m_port(nullptr, 0) {}
    explicit UDM_INST_PORT(UDM_PORT port) : m_valid(true), m_port(std::move(port)) {}
    bool is_valid() const { return m_valid; }
    const UDM_PORT& get_port() const { return m_port; }

  private:
    bool m_valid = false;
    UDM_PORT m_port;
};

// An instance of the unfolded model: a block with its name in the model's
// hierarchy ("/"-separated from the top), the IP root instance it lies in
// and its input ports by index. A root is made with the identifier the
// legacy model gives it (its uid) and is its own root. Instances are shared
// values: copies name the same instance.
//
//     const UDM_UNFOLDED_INSTANCE root = UDM_UNFOLDED_INSTANCE::make_root("top/ip", "/chip/ip0");
//     const UDM_UNFOLDED_INSTANCE mux("top/ip/mux3", root, {"in0", "in1"});
class UDM_UNFOLDED_INSTANCE {
  public:
    UDM_UNFOLDED_INSTANCE() = default;
    UDM_UNFOLDED_INSTANCE(std::string name, const UDM_UNFOLDED_INSTANCE& root, std::vector<std::string> port_names);
    static UDM_UNFOLDED_INSTANCE make_root(std::string name, std::string uid);

    bool is_valid() const { return m_data != nullptr; }
    // The hierarchical name; empty for an invalid instance.
    std::string get_name(const UDM_NAME_STYLE& style) const;
    // The IP root; an invalid instance for an invalid one.
    UDM_UNFOLDED_INSTANCE get_ip_root_instance() const;
    // The input port at `index`; an invalid port when there is none.
    UDM_INST_PORT get_unfolded_inst_port_by_index(unsigned index) const;
    bool operator==(const UDM_UNFOLDED_INSTANCE& other) const { return m_data == other.m_data; }

  private:
    friend class UDM_LEGACY_API;
    struct DATA {
        std::string m_name;
        std::string m_uid;
        std::shared_ptr<const DATA> m_root;  // null for a root
        std::vector<std::string> m_ports;
    };
    explicit UDM_UNFOLDED_INSTANCE(std::shared_ptr<const DATA> data) : m_data(std::move(data)) {}
    std::shared_ptr<const DATA> m_data;
};

// The legacy model's attributes of an unfolded instance.
class UDM_UNFOLDED_INSTANCE_ATTRIBUTES {
  public:
    explicit UDM_UNFOLDED_INSTANCE_ATTRIBUTES(std::string uid) : m_uid(std::move(uid)) {}
    // The instance's identifier: a root's uid, empty for other instances.
    const std::string& get_uid() const { return m_uid; }

  private:
    std::string m_uid;
};

// The model's interface to the legacy model's data.
class UDM_LEGACY_API {
  public:
    UDM_UNFOLDED_INSTANCE_ATTRIBUTES get_attributes(const UDM_UNFOLDED_INSTANCE& instance) const;
};

// The instance port of a routing node, unfolded into the views of the model.
// In the view of rank 5 the element is the port of the module of its element
// kind (one parent per template key, owned by the graph) whose index is the
// element's graph gid; a gid that names no node has no parent. Other views
// are an internal error ("Unhandled").
// An instance port of the unfolded model (made with an instance and the
// port's name) also gives its instance and its port.
class UDM_UNFOLDED_INST_PORT {
  public:
    UDM_UNFOLDED_INST_PORT(const UDM_PORT* module, std::uint32_t gid) : m_module(module), m_gid(gid) {}
    UDM_UNFOLDED_INST_PORT(UDM_UNFOLDED_INSTANCE instance, std::string port_name, std::uint32_t gid)
        : m_module(nullptr), m_gid(gid), m_instance(std::move(instance)), m_port_name(std::move(port_name)) {}
    UDM_PORT get_unfolded_port(UDM_VIEW_TYPE_RANK rank) const;
    // The instance; an invalid one for the ports of the template graph.
    const UDM_UNFOLDED_INSTANCE& get_unfolded_instance() const { return m_instance; }
    // The port of the instance that this is (named, index 0).
    UDM_INST_PORT get_inst_port() const { return UDM_INST_PORT(UDM_PORT(nullptr, 0, m_port_name)); }

  private:
    const UDM_PORT* m_module;
    std::uint32_t m_gid;
    UDM_UNFOLDED_INSTANCE m_instance;
    std::string m_port_name;
};

namespace UDM_ROUTING {

class GRAPH {
  public:
    // What a slot of the tile template is: its template key (< 2^15) and
    // leaf key (< 2^24).
    struct SLOT {
        std::uint16_t m_key = 0;
        std::uint32_t m_leaf = 0;
        bool operator==(SLOT const&) const = default;
        auto operator<=>(SLOT const&) const = default;
    };
    static constexpr unsigned MAX_EXTENT = 4096;

    // A graph of nx by ny tiles alike, each with `slots` (1 .. 4096 tiles
    // each way, at least one slot; other shapes are an internal error).
    GRAPH(std::uint16_t nx, std::uint16_t ny, std::vector<SLOT> slot_list);

    std::uint16_t get_nx() const { return m_nx; }
    std::uint16_t get_ny() const { return m_ny; }
    std::vector<SLOT> const& get_slots() const { return m_slots; }
    // One more than the largest template key of a slot.
    std::uint32_t get_num_keys() const { return m_num_keys; }
    // The number of graph gids: nx * ny * slots.
    std::uint64_t get_num_gids() const { return m_num_gids; }

    // The unfolded instance port of a node of this graph (UDM_UNFOLDED_INST_PORT).
    UDM_UNFOLDED_INST_PORT get_unfolded_inst_port(NODE const& node, GID gid) const;

    // The nodes of template key `key` (an element kind), in ascending graph
    // gid: a splittable range (a TBB range); empty for a key no slot has.
    NODE_ITER_BY_TYPE_RANGE iter_nodes(std::uint32_t key) const;
    // The slots of template key `key`, ascending; empty for a key no slot has.
    std::vector<std::uint32_t> const& get_key_slots(std::uint32_t key) const;
    // The graph gid and the slot of a valid node of this graph.
    GID gid_of(NODE const& node) const;
    std::uint32_t slot_of(NODE const& node) const;

    // x, y and slot of a graph gid below get_num_gids(), by multiplying with
    // precomputed reciprocals (exact for 32-bit numbers) instead of dividing.
    void locate(GID gid, std::uint32_t& x, std::uint32_t& y, std::uint32_t& slot) const {
        std::uint32_t const tile = divide(gid, m_slots_reciprocal);
        slot = gid - tile * static_cast<std::uint32_t>(m_slots.size());
        y = divide(tile, m_nx_reciprocal);
        x = tile - y * m_nx;
    }

  private:
    static std::uint64_t reciprocal(std::uint32_t d) { return ~std::uint64_t{0} / d + 1; }
    static std::uint32_t divide(std::uint32_t n, std::uint64_t reciprocal) {
        return static_cast<std::uint32_t>((static_cast<unsigned __int128>(reciprocal) * n) >> 64);
    }

    std::uint16_t m_nx;
    std::uint16_t m_ny;
    std::vector<SLOT> m_slots;
    std::uint64_t m_slots_reciprocal = 0;
    std::uint64_t m_nx_reciprocal = 0;
    std::uint32_t m_num_keys = 0;
    std::uint64_t m_num_gids = 0;
    std::vector<UDM_PORT> m_module_ports;                 // one per template key, the parents of the rank-5 ports
    std::vector<std::vector<std::uint32_t>> m_key_slots;  // by template key: its slots, ascending
    std::vector<std::vector<std::uint32_t>> m_leaf_slot;  // by template key and leaf key: the slot
};

// The node word of a graph gid (see the bit table above).
class NODE {
  public:
    explicit NODE(std::uint64_t word = 0) : m_word(word) {}
    // The node of `gid` in `graph`; bit 0 clear when the gid names no node.
    NODE(GRAPH const& graph, GID gid) : m_word(0) {
        if (gid >= graph.get_num_gids()) return;
        std::uint32_t x = 0, y = 0, slot = 0;
        graph.locate(gid, x, y, slot);
        GRAPH::SLOT const& s = graph.get_slots()[slot];
        m_word = 1u | std::uint64_t{x} << 1 | std::uint64_t{y} << 13 | std::uint64_t{s.m_key} << 25 |
                 std::uint64_t{s.m_leaf} << 40;
    }

    std::uint64_t get_word() const { return m_word; }
    bool is_valid() const { return (m_word & 1u) != 0; }
    unsigned get_x() const { return static_cast<unsigned>(m_word >> 1 & 0xFFFu); }
    unsigned get_y() const { return static_cast<unsigned>(m_word >> 13 & 0xFFFu); }
    unsigned get_key() const { return static_cast<unsigned>(m_word >> 25 & 0x7FFFu); }
    unsigned get_leaf() const { return static_cast<unsigned>(m_word >> 40 & 0xFFFFFFu); }

  private:
    std::uint64_t m_word;
};
static_assert(sizeof(NODE) == 8, "a node is one 64-bit word");

// Walks the nodes of one template key: position p is slot p % k of tile
// p / k, k being the key's slot count. Stepping keeps the tile and the slot
// without dividing.
class NODE_ITER_BY_TYPE {
  public:
    NODE_ITER_BY_TYPE(GRAPH const& graph, std::vector<std::uint32_t> const& slot_list, std::uint64_t position)
        : m_graph(&graph), m_slots(&slot_list), m_position(position) {
        std::uint64_t const k = slot_list.size();
        if (k == 0) return;
        std::uint64_t const tile = position / k;
        m_j = static_cast<std::uint32_t>(position % k);
        m_x = static_cast<std::uint32_t>(tile % graph.get_nx());
        m_y = static_cast<std::uint32_t>(tile / graph.get_nx());
        m_tile_gid = tile * graph.get_slots().size();
    }
    // The graph gid, the tile and the slot of the current node.
    GID gid() const { return static_cast<GID>(m_tile_gid + (*m_slots)[m_j]); }
    std::uint32_t get_x() const { return m_x; }
    std::uint32_t get_y() const { return m_y; }
    std::uint32_t get_slot() const { return (*m_slots)[m_j]; }
    NODE operator*() const {
        GRAPH::SLOT const& s = m_graph->get_slots()[get_slot()];
        return NODE(1u | std::uint64_t{m_x} << 1 | std::uint64_t{m_y} << 13 | std::uint64_t{s.m_key} << 25 |
                    std::uint64_t{s.m_leaf} << 40);
    }
    NODE_ITER_BY_TYPE& operator++() {
        ++m_position;
        if (++m_j == m_slots->size()) {
            m_j = 0;
            m_tile_gid += m_graph->get_slots().size();
            if (++m_x == m_graph->get_nx()) {
                m_x = 0;
                ++m_y;
            }
        }
        return *this;
    }
    bool operator==(NODE_ITER_BY_TYPE const& o) const { return m_position == o.m_position; }
    std::uint64_t position() const { return m_position; }

  private:
    GRAPH const* m_graph;
    std::vector<std::uint32_t> const* m_slots;
    std::uint64_t m_position;
    std::uint64_t m_tile_gid = 0;  // gid of the tile's first slot
    std::uint32_t m_j = 0;         // index into m_slots
    std::uint32_t m_x = 0;
    std::uint32_t m_y = 0;
};

// A stretch of the nodes of one template key, split in halves by TBB's
// splitting constructor (any second argument type, tbb::split).
class NODE_ITER_BY_TYPE_RANGE {
  public:
    NODE_ITER_BY_TYPE_RANGE(GRAPH const& graph, std::vector<std::uint32_t> const& slot_list, std::uint64_t begin,
                            std::uint64_t end)
        : m_graph(&graph), m_slots(&slot_list), m_begin(begin), m_end(end) {}
    template <class SPLIT>
    NODE_ITER_BY_TYPE_RANGE(NODE_ITER_BY_TYPE_RANGE& other, SPLIT)
        : m_graph(other.m_graph),
          m_slots(other.m_slots),
          m_begin(other.m_begin + (other.m_end - other.m_begin) / 2),
          m_end(other.m_end) {
        other.m_end = m_begin;
    }
    bool empty() const { return m_begin >= m_end; }
    bool is_divisible() const { return m_end - m_begin > 1; }
    std::uint64_t size() const { return m_end - m_begin; }
    NODE_ITER_BY_TYPE begin() const { return NODE_ITER_BY_TYPE(*m_graph, *m_slots, m_begin); }
    NODE_ITER_BY_TYPE end() const { return NODE_ITER_BY_TYPE(*m_graph, *m_slots, m_end); }

  private:
    GRAPH const* m_graph;
    std::vector<std::uint32_t> const* m_slots;
    std::uint64_t m_begin;
    std::uint64_t m_end;
};

inline NODE_ITER_BY_TYPE_RANGE GRAPH::iter_nodes(std::uint32_t key) const {
    std::vector<std::uint32_t> const& slot_list = get_key_slots(key);
    return NODE_ITER_BY_TYPE_RANGE(*this, slot_list, 0, std::uint64_t{m_nx} * m_ny * slot_list.size());
}

template <class T>
class LOOKUP_BY_NODE_FACTORY;

// 32-bit data of graph gids, stored by node.
template <>
class LOOKUP_BY_NODE_FACTORY<unsigned> {
  public:
    static constexpr unsigned INVALID = 0xFFFFFFFFu;
    using ENTRY = std::pair<std::uint32_t, std::uint32_t>;  // (base, next)

    // The data source: the value of a graph gid, INVALID for none.
    class GET_DATA_FROM_GID {
      public:
        virtual ~GET_DATA_FROM_GID() = default;
        virtual unsigned get_data(GID gid) const = 0;
    };

    // The stored tables, over a two-parameter vector template (element
    // type, allocator) and an allocator template.
    template <template <class, class> class VECTOR, template <class> class ALLOCATOR>
    struct INTERNAL_STORAGE {
        INTERNAL_STORAGE() = default;
        // Both tables with the given allocator (or what it converts to).
        template <class ALLOC>
        explicit INTERNAL_STORAGE(ALLOC const& alloc) : m_values(alloc), m_entries(alloc) {}

        bool empty() const { return m_values.empty(); }

        VECTOR<std::uint32_t, ALLOCATOR<std::uint32_t>> m_values;  // leaf values
        VECTOR<ENTRY, ALLOCATOR<ENTRY>> m_entries;                 // the three upper levels
        std::uint64_t m_x_start = 0;                               // position of the entry of x = 0
    };
    template <class T, class A>
    using HEAP_VECTOR = std::vector<T, A>;
    using HEAP_STORAGE = INTERNAL_STORAGE<HEAP_VECTOR, std::allocator>;

    explicit LOOKUP_BY_NODE_FACTORY(GET_DATA_FROM_GID const& source) : m_source(source) {}

    // Fills `storage` (emptied first) with the source's values of every gid
    // of `graph`, in the layout above; `m_x_start` is set to the position of
    // the x level, the last get_nx() entries.
    void populate_internal_storage_helper(GRAPH const& graph, HEAP_STORAGE& storage) const;

    // Fills tables of another vector and allocator from the helper's tables;
    // `target` must be empty.
    template <class STORAGE>
    void populate_internal_storage_custom_alloc(GRAPH const& graph, STORAGE& target) const {
        HEAP_STORAGE heap;
        populate_internal_storage_helper(graph, heap);
        target.m_values.assign(heap.m_values.begin(), heap.m_values.end());
        target.m_entries.assign(heap.m_entries.begin(), heap.m_entries.end());
        target.m_x_start = heap.m_entries.size() - graph.get_nx();
    }

    // The value stored for `node` (INVALID for none): the four-level walk.
    // A position past the end of its table (tables that were not made by the
    // helper for this graph) is an internal error reported with
    // `module_tag` and `source_unit`.
    template <class STORAGE>
    static unsigned lookup(NODE node, STORAGE const& storage, char const* module_tag, char const* source_unit) {
        if (!node.is_valid()) return INVALID;
        ENTRY const* const entries = storage.m_entries.data();
        std::uint64_t const entry_count = storage.m_entries.size();
        auto const entry = [&](std::uint64_t position) -> ENTRY {
            if (position >= entry_count) [[unlikely]]
                MSG_INTERNAL_ERROR::report("position < m_entries.size()", module_tag, source_unit, __LINE__);
            return entries[position];
        };
        ENTRY const e0 = entry(node.get_x() + storage.m_x_start);
        if (e0.first == INVALID) return INVALID;
        ENTRY const e1 = entry(static_cast<std::uint32_t>(node.get_y() + e0.second));
        if (e1.first == INVALID) return INVALID;
        ENTRY const e2 = entry(static_cast<std::uint32_t>(node.get_key() + e1.second));
        if (e2.first == INVALID) return INVALID;
        std::uint32_t const position = node.get_leaf() + e2.second;
        if (position >= storage.m_values.size()) [[unlikely]]
            MSG_INTERNAL_ERROR::report("position < m_values.size()", module_tag, source_unit, __LINE__);
        std::uint32_t const v = storage.m_values.data()[position];
        if (v == INVALID) return INVALID;
        return v + e0.first + e1.first + e2.first;
    }

  private:
    GET_DATA_FROM_GID const& m_source;
};

}  // namespace UDM_ROUTING

// Module traits (the suite's numbers). 1: the module is a cell type.
enum UDM_MODULE_TRAIT_ENUM : int { UDM_MODULE_TRAIT_CELL_TYPE = 1 };

// How a module's name is written: seven switches (all off: the plain name)
// and the hierarchy and scope separators.
struct UDM_NAME_STYLE {
    bool m_switches[7] = {false, false, false, false, false, false, false};
    char m_hierarchy_separator = '/';
    char m_scope_separator = ':';
};

class UDM_MODULE {
  public:
    UDM_MODULE(std::string name, std::uint64_t traits) : m_name(std::move(name)), m_traits(traits) {}
    bool has_trait(int trait) const { return trait >= 0 && trait < 64 && (m_traits >> trait & 1u) != 0; }
    // The synthetic modules are top-level: every style writes the plain name.
    std::string get_name(const UDM_NAME_STYLE& style) const;

  private:
    std::string m_name;
    std::uint64_t m_traits;
};

class UDM_DB {
  public:
    explicit UDM_DB(std::vector<UDM_MODULE> modules, const UDM_ROUTING::GRAPH* routing_graph = nullptr)
        : m_modules(std::move(modules)), m_routing_graph(routing_graph) {}
    // The modules in model order; `include_hidden` adds nothing here.
    const std::vector<UDM_MODULE>& iter_modules(bool include_hidden) const;
    // The routing template graph of the device's die; null when the model
    // has none. Valid until the process exits.
    const UDM_ROUTING::GRAPH* get_routing_template_graph() const { return m_routing_graph; }
    // The interface to the legacy model; every model has one.
    const UDM_LEGACY_API* get_legacy_api() const;

  private:
    std::vector<UDM_MODULE> m_modules;
    const UDM_ROUTING::GRAPH* m_routing_graph;
};

// The model of a device, without a routing graph; null when the device
// carries no device trait 44. DEV_DEVICE::get_udm_db adds the graph of the
// device's die.
const UDM_DB* udm_get_device_model(DEV_DEVICE_ENUM device);
// The routing template graph of a die's shape, made once and kept until the
// process exits (the graph DEV_DEVICE::get_udm_db adds): its tiles are alike,
// with the die's first tile's elements as slots. Null for an empty die, one
// whose element count is no multiple of its tiles, or one wider or taller
// than 4096 tiles.
const UDM_ROUTING::GRAPH* udm_get_die_routing_template_graph(const DYGR_ROUTE_INFO& die);
