// CDB_RE_ROUTING: the routing of a design, one tree per net in one forest.
//
// Model
// =====
// Every routed net is a tree of KGL::FOREST<int, CDB_RE_ROUTING_PAYLOAD>:
// its root is the net's driver, its inner nodes are the device routing
// elements the net uses and its leaves are the input terminals it reaches.
// A node's payload is one signed 32-bit number:
//
//     m_id >= 0    atom port: index into m_atom_ports.port_info (a bak store:
//                  into m_bak_port_info)
//     m_id == -1   virtual node: a driver, load or grouping point that is no
//                  real port or element
//     m_id <= -2   routing element: its gid (bit 31 set) read as signed; the
//                  router index is m_id & 0x7FFFFFFF
//
// Node ids are indices into the forest's records, -1 for none; they stay
// valid until compress or reindex renumbers.
//
// Routing registers (hyper-registers placed on a routing element; their
// location index is the element's gid) are cut into the routing: the
// register's output terminal becomes a root of its own (output node) that
// holds the routing it drives, and its input terminal a leaf (input node)
// where the register sat. Both are "register port nodes", marked in
// m_is_hipi_node and paired through their records' m_hipi_offset (or
// m_hipi_id_map when the distance does not fit 16 bits).
//
// Two views read the forest (tags below):
//   CDB_RE_ROUTING_HIPI_SPLIT  the forest as stored, register port nodes
//                              included;
//   CDB_RE_ROUTING_HIPI_SKIP   as if the registers were not there: register
//                              port nodes are never returned, an input node
//                              is replaced by the output node's children.
//
// Usage
// =====
//     CDB_RE_ROUTING routing;
//     for (int root : routing.root_ids<CDB_RE_ROUTING_HIPI_SKIP>()) {
//         for (auto it = routing.begin_pre_order_ids(root, CDB_RE_ROUTING_HIPI_SKIP());
//              it != routing.end_pre_order_ids(root, CDB_RE_ROUTING_HIPI_SKIP()); ++it) {
//             CDB_RE_ROUTING_NODE node = routing.get_node(*it);
//             if (node.is_routing_element()) use(node.get_gid());
//         }
//     }
//
// Ownership and threads: the store owns its forest, records, terminal maps,
// register bookkeeping and component networks, never the atom netlist or
// its terminals. One thread uses a store at a time; the only lock guards
// the lazy extraction of the component networks.
//
// Internal errors: module "CDB_RE"; inline code of this header reports as
// "h/cdb_re_routing_sys", the detail header as "h/cdb_re_routing_detail_sys",
// the store's operations as "db/cdb_re/cdb_re_routing".
//
// Stored form: m_forest, m_atom_ports.port_info and m_count only; see the
// persistence section below.
//
// Neighbours: the inline views and iterators are in
// cdb_re_routing_detail_sys.h (included below); the passkey to the state in
// cdb_re_routing_state_sys.h; the working state of partition extraction,
// internal to the store's units, in cdb_re_routing_partition_sys.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <mutex>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_fwd.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_dense_hash.h"
#include "ktl/ktl_filter_iterator.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite_sys.h"
#include "ktl/ktl_tiny_vector_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"
#include "platform/pdb/pdb_fwd.h"

class DYGR_ROUTE_INFO;
class DYGR_DIE_INFO;

// The stored-form segment of the routing store's classes.
using CDB_RE_ROUTING_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

// ---------------------------------------------------------------- routing registers

// The port types of a routing register's terminals: the data input (where the
// register is cut in as an input node) and the register output (the root of
// the routing it drives).
inline constexpr DB_INPUT_PORT_TYPE CDB_RE_HIPI_INPUT_PORT_TYPE = DB_IPORT_DATAIN;
inline constexpr DB_OUTPUT_PORT_TYPE CDB_RE_HIPI_OUTPUT_PORT_TYPE = DB_OPORT_REGOUT;

// ---------------------------------------------------------------- payload

// The payload of a routing node (see the encoding above). Ordered and
// compared by m_id, so that forests of payloads sort and merge.
struct CDB_RE_ROUTING_PAYLOAD {
    std::int32_t m_id = 0;

    static constexpr std::int32_t VIRTUAL_ID = -1;

    constexpr CDB_RE_ROUTING_PAYLOAD() noexcept = default;
    constexpr explicit CDB_RE_ROUTING_PAYLOAD(std::int32_t id) noexcept : m_id(id) {}

    // The payload of a routing element given by router index or gid: the
    // gid (router index | 0x80000000); a gid stays as it is.
    static constexpr CDB_RE_ROUTING_PAYLOAD from_router_index(std::uint32_t index) noexcept {
        return CDB_RE_ROUTING_PAYLOAD(static_cast<std::int32_t>(index | 0x80000000u));
    }
    static constexpr CDB_RE_ROUTING_PAYLOAD make_virtual() noexcept { return CDB_RE_ROUTING_PAYLOAD(VIRTUAL_ID); }

    constexpr bool is_atom_port() const noexcept { return m_id >= 0; }
    constexpr bool is_virtual() const noexcept { return m_id == VIRTUAL_ID; }
    constexpr bool is_routing_element() const noexcept {
        return static_cast<std::uint32_t>(m_id) + 0x80000000u < 0x7FFFFFFFu;
    }
    // The gid of a routing element (its payload as unsigned).
    constexpr std::uint32_t get_gid() const noexcept { return static_cast<std::uint32_t>(m_id); }
    constexpr std::uint32_t get_router_index() const noexcept { return static_cast<std::uint32_t>(m_id) & 0x7FFFFFFFu; }

    friend constexpr bool operator==(const CDB_RE_ROUTING_PAYLOAD& a, const CDB_RE_ROUTING_PAYLOAD& b) noexcept {
        return a.m_id == b.m_id;
    }
    friend constexpr bool operator<(const CDB_RE_ROUTING_PAYLOAD& a, const CDB_RE_ROUTING_PAYLOAD& b) noexcept {
        return a.m_id < b.m_id;
    }

    // Stored form: "m_id".
    void operator<<(CDB_RE_ROUTING_SEGMENT& segment);
    static const PDB_CLASS_THUNK<CDB_RE_ROUTING_PAYLOAD> s_thunk;
};
static_assert(sizeof(CDB_RE_ROUTING_PAYLOAD) == 4, "a payload is one 32-bit number");

// ---------------------------------------------------------------- atom-port record

// The record of one atom terminal the routing reaches, by value: its atom's
// id, its port-type symbol (namespace DB_INPUT_PORT_TYPE or
// DB_OUTPUT_PORT_TYPE tells input from output) and its literal index; and,
// for a register port node, the distance to its corresponding node.
struct CDB_RE_ROUTING_PORT_INFO {
    // m_hipi_offset of a pair whose distance is held in m_hipi_id_map.
    static constexpr std::int16_t HIPI_OFFSET_IN_MAP = -32768;

    std::uint32_t m_atom_id = 0;
    KSYM m_port;
    std::int16_t m_literal_index = 0;
    std::int16_t m_hipi_offset = 0;

    CDB_RE_ROUTING_PORT_INFO() = default;
    CDB_RE_ROUTING_PORT_INFO(std::uint32_t atom_id, KSYM port, std::int16_t literal_index, std::int16_t hipi_offset = 0)
    noexcept : m_atom_id(atom_id), m_port(port), m_literal_index(literal_index), m_hipi_offset(hipi_offset) {}
    // The record of a logical port, with offset 0.
    explicit CDB_RE_ROUTING_PORT_INFO(const CDB_ATOM_LOGICAL_PORT& port);

    // Whether the port symbol is an input (namespace 8) or output (namespace 9) port type.
    bool is_input_atom_port() const;
    bool is_output_atom_port() const;
    // Atom id, port symbol and literal index all equal.
    bool matches(const CDB_ATOM_LOGICAL_PORT& port) const;

    friend bool operator==(const CDB_RE_ROUTING_PORT_INFO& a, const CDB_RE_ROUTING_PORT_INFO& b) noexcept {
        return a.m_atom_id == b.m_atom_id && a.m_port == b.m_port && a.m_literal_index == b.m_literal_index &&
               a.m_hipi_offset == b.m_hipi_offset;
    }

    // Stored form: "m_atom_id", "m_port", "m_literal_index", "m_hipi_offset".
    void operator<<(CDB_RE_ROUTING_SEGMENT& segment);
    static const PDB_CLASS_THUNK<CDB_RE_ROUTING_PORT_INFO> s_thunk;
};
static_assert(sizeof(CDB_RE_ROUTING_PORT_INFO) == 12, "an atom-port record is 12 bytes");

// The records, and the live terminal of each while an atom netlist is
// attached: ports[i] is a CDB_ATOM_ITERM* or a CDB_ATOM_OTERM* according to
// the namespace of port_info[i].m_port. `ports` is empty or as long as
// `port_info`.
struct CDB_RE_ROUTING_ATOM_PORTS {
    std::vector<CDB_RE_ROUTING_PORT_INFO> port_info;
    std::vector<void*> ports;

    // The terminal of record port_id; the record must be of the matching
    // direction ("port_info[port_id].is_input_atom_port()" /
    // "...is_output_atom_port()") and the terminals bound
    // ("ports.size() == port_info.size()").
    CDB_ATOM_ITERM* get_iterm(int port_id) const;
    CDB_ATOM_OTERM* get_oterm(int port_id) const;

    // Stored form: "port_info" only.
    void operator<<(CDB_RE_ROUTING_SEGMENT& segment);
    static const PDB_CLASS_THUNK<CDB_RE_ROUTING_ATOM_PORTS> s_thunk;
};

// ---------------------------------------------------------------- node handle

// A node's payload with the store's records: tells what the node is. It does
// not hold the node id.
class CDB_RE_ROUTING_NODE {
  public:
    CDB_RE_ROUTING_NODE(CDB_RE_ROUTING_PAYLOAD payload, const CDB_RE_ROUTING_ATOM_PORTS* atom_ports)
    noexcept : m_payload(payload), m_atom_ports(atom_ports) {}

    CDB_RE_ROUTING_PAYLOAD get_payload() const noexcept { return m_payload; }
    std::int32_t get_id() const noexcept { return m_payload.m_id; }

    bool is_atom_port() const noexcept { return m_payload.is_atom_port(); }
    // An atom port whose record is an input (output) port type. A payload
    // without record (a bak store) is neither.
    bool is_input_atom_port() const;
    bool is_output_atom_port() const;
    bool is_routing_element() const noexcept { return m_payload.is_routing_element(); }
    bool is_virtual() const noexcept { return m_payload.is_virtual(); }

    std::uint32_t get_gid() const noexcept { return m_payload.get_gid(); }
    std::uint32_t get_router_index() const noexcept { return m_payload.get_router_index(); }
    // The record of an atom port (no range test).
    const CDB_RE_ROUTING_PORT_INFO& get_port_info() const {
        return m_atom_ports->port_info[static_cast<std::size_t>(m_payload.m_id)];
    }
    // The store's records and terminals this handle reads.
    const CDB_RE_ROUTING_ATOM_PORTS* get_atom_ports() const noexcept { return m_atom_ports; }

  private:
    CDB_RE_ROUTING_PAYLOAD m_payload;
    const CDB_RE_ROUTING_ATOM_PORTS* m_atom_ports;
};

// ---------------------------------------------------------------- views

// The forest as stored.
struct CDB_RE_ROUTING_HIPI_SPLIT {};
// The routing with the routing registers hidden.
struct CDB_RE_ROUTING_HIPI_SKIP {};

// ---------------------------------------------------------------- settings

// Process-wide settings of the routing store, read once through the settings
// service and cached (not guarded).
class CDB_RE_ROUTING_INI {
  public:
    // `cdb_re_routing_enabled` (default on).
    static bool use_cdb_re_routing();
    // Overrides the cached value for the rest of the process.
    static void set_use_cdb_re_routing(bool use);
    // `cdb_re_routing_debug` (default off): operations write numbered dumps.
    static bool debug_mode();

    // ---- component networks: cdb_re_routing_networks.cpp (R5)
    // Compares a modified component network with its reference (each sorted
    // first): true when they are equal, or when every element of the
    // modified network has the reference's parent or lies on the routing of
    // a hierarchy port atom or blackbox. Writes both to "ref.<name>" and
    // "mod.<name>".
    static bool debug_compare_network(const char* name, KGL::FOREST<int, int> reference, KGL::FOREST<int, int> modified,
                                      const CDB_RE_ROUTING& routing);
    // ---- end component networks
};

// The process-wide unit-test flag: false at load, set by create_from_array
// for the rest of the process. While set, the operations that need the
// device's routing graph use their test rules instead.
extern bool l_unit_test_mode;

// ---------------------------------------------------------------- state

// What a store holds. The store keeps it private: its own operations and
// the modifier (a friend) use it directly, the store's other units and its
// white-box tests through CDB_RE_ROUTING::get_state and the passkey of
// cdb_re_routing_state_sys.h; everyone else reads the store through its
// queries and changes it through its operations or a modifier.
struct CDB_RE_ROUTING_STATE {
    KGL::FOREST<int, CDB_RE_ROUTING_PAYLOAD> m_forest;
    CDB_RE_ROUTING_ATOM_PORTS m_atom_ports;
    // Modification counter: the routing modifier adds 1 per change.
    std::uint32_t m_count = 0;
    KTL_HASH_LITE<const CDB_ATOM_OTERM*, int> m_oterm_map;
    KTL_HASH_LITE<const CDB_ATOM_ITERM*, KTL_TINY_VECTOR<int>> m_iterm_map;
    std::vector<std::string> m_bak_port_info;
    // Component networks by graph type: crf 2, blc 1, fcd 3 (router indices).
    mutable KGL::FOREST<int, int> m_crf_network;
    mutable KGL::FOREST<int, int> m_blc_network;
    mutable KGL::FOREST<int, int> m_fcd_network;
    mutable bool m_component_networks_extracted = false;
    mutable std::mutex m_component_networks_mutex;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    KTL_BOOL_VECTOR m_is_hipi_node;
    KTL::DENSE_HASH<int, int> m_hipi_id_map;
    std::uint32_t m_num_hipi_registers = 0;
    std::uint32_t m_num_hipi_sinks = 0;
    const KTL_TINY_VECTOR<int> m_empty_mappings;
    KTL_HASH_LITE<unsigned int, int> m_merge_partition_gid_map;
};

// The passkey to a store's state (CDB_RE_ROUTING_KEY) is made only where
// db/cdb_re/cdb_re_routing_state_sys.h is included.

// ---------------------------------------------------------------- the store

class CDB_RE_ROUTING : private CDB_RE_ROUTING_STATE {
  public:
    using id_type = int;
    using forest_type = KGL::FOREST<int, CDB_RE_ROUTING_PAYLOAD>;
    using network_type = KGL::FOREST<int, int>;
    using oterm_map_type = KTL_HASH_LITE<const CDB_ATOM_OTERM*, int>;
    using iterm_map_type = KTL_HASH_LITE<const CDB_ATOM_ITERM*, KTL_TINY_VECTOR<int>>;

    // Rejects register port nodes (the skip view); accepts every id in the split view.
    template <typename VIEW>
    struct VIEW_FILTER;
    template <typename VIEW>
    using node_id_range = KTL_FILTER_RANGE<forest_type::node_id_iterator, VIEW_FILTER<VIEW>>;
    template <typename VIEW>
    using root_id_range = KTL_FILTER_RANGE<forest_type::sibling_id_iterator, VIEW_FILTER<VIEW>>;
    template <typename VIEW>
    class pre_order_id_iterator;
    template <typename VIEW>
    class leaf_id_iterator;
    // The edges of one top-level graph of the routing graph
    // (cdb_re_routing_network_view.h).
    struct DYGR_SUBGRAPH_PRED;

    // ---------------------------------------------------------- lifetime
    // An empty, detached store.
    CDB_RE_ROUTING();
    ~CDB_RE_ROUTING();
    CDB_RE_ROUTING(const CDB_RE_ROUTING&) = delete;
    CDB_RE_ROUTING& operator=(const CDB_RE_ROUTING&) = delete;

    // ---------------------------------------------------------- data model and queries (cdb_re_routing.cpp)
    const forest_type& get_forest() const noexcept { return m_forest; }
    CDB_RE_ROUTING_PAYLOAD get_payload(id_type id) const noexcept { return m_forest.get_node(id); }
    CDB_RE_ROUTING_NODE get_node(id_type id) const noexcept {
        return CDB_RE_ROUTING_NODE(m_forest.get_node(id), &m_atom_ports);
    }
    CDB_ATOM_NETLIST* get_atom_netlist() const noexcept { return m_atom_netlist; }
    bool is_attached() const noexcept { return m_atom_netlist != nullptr; }
    std::uint32_t get_count() const noexcept { return m_count; }

    // Whether id is a register port node (ids past the marks are not).
    bool is_hipi_node(id_type id) const noexcept {
        return id >= 0 && static_cast<std::uint32_t>(id) < m_is_hipi_node.size() &&
               m_is_hipi_node.test(static_cast<std::uint32_t>(id));
    }
    // The corresponding node of a register port node; std::out_of_range
    // ("Key not found") when its pair should be in m_hipi_id_map and is not.
    id_type get_corresponding_hipi_id(id_type id) const;

    // The source node of a terminal, or -1 (store must be attached: "m_atom_netlist").
    id_type get_oterm_mapping(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_LOGICAL_PORT& port,
                              CDB_RE_ROUTING_HIPI_SPLIT view) const;
    id_type get_oterm_mapping(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_LOGICAL_PORT& port,
                              CDB_RE_ROUTING_HIPI_SKIP view) const;
    // Whether id is a live node that is not a register port node.
    bool is_valid_node_id(id_type id) const noexcept;
    // The first sink node of a terminal in the split view, checked against
    // `port` as get_iterm_mappings does; -1 when none or when they differ.
    id_type get_first_iterm_mapping(const CDB_ATOM_ITERM* iterm, const CDB_ATOM_LOGICAL_PORT& port,
                                    CDB_RE_ROUTING_HIPI_SPLIT view) const;
    // Asks for the memory that the mapping lookups of these terminals read
    // first, without waiting for it (null terminals are passed over): a
    // caller about to look up several terminals in turn so overlaps their
    // reads. Changes nothing.
    void prefetch_iterm_mappings(const CDB_ATOM_ITERM* const* iterms, std::size_t count) const noexcept;
    // The sink nodes of a terminal in insertion order, or m_empty_mappings.
    const KTL_TINY_VECTOR<int>& get_iterm_mappings(const CDB_ATOM_ITERM* iterm, const CDB_ATOM_LOGICAL_PORT& port,
                                                   CDB_RE_ROUTING_HIPI_SPLIT view) const;
    const KTL_TINY_VECTOR<int>& get_iterm_mappings(const CDB_ATOM_ITERM* iterm, const CDB_ATOM_LOGICAL_PORT& port,
                                                   CDB_RE_ROUTING_HIPI_SKIP view) const;

    // The atom-port records and, while attached, their terminals.
    const CDB_RE_ROUTING_ATOM_PORTS& get_atom_ports() const noexcept { return m_atom_ports; }
    // The names of a bak store's atom-port nodes (none in a store with
    // records), and one of them (no range test).
    std::size_t get_bak_port_count() const noexcept { return m_bak_port_info.size(); }
    const std::string& get_bak_port_info(int index) const { return m_bak_port_info[static_cast<std::size_t>(index)]; }
    // The split routing registers: their output (root) and input (leaf) nodes.
    std::uint32_t get_num_hipi_registers() const noexcept { return m_num_hipi_registers; }
    std::uint32_t get_num_hipi_sinks() const noexcept { return m_num_hipi_sinks; }
    // The cached component networks (empty until extract_component_networks).
    const network_type& get_blc_network() const noexcept { return m_blc_network; }
    const network_type& get_crf_network() const noexcept { return m_crf_network; }
    const network_type& get_fcd_network() const noexcept { return m_fcd_network; }

    // The state, for the holders of the passkey.
    CDB_RE_ROUTING_STATE& get_state(const CDB_RE_ROUTING_KEY&) noexcept { return *this; }
    const CDB_RE_ROUTING_STATE& get_state(const CDB_RE_ROUTING_KEY&) const noexcept { return *this; }

    // The current device's routing-graph die information and its routing
    // graph; a missing link is the internal error "dev_device", "di", "dy"
    // (or "route_info").
    static const DYGR_DIE_INFO* get_dygr_die_info();
    static const DYGR_ROUTE_INFO* get_dygr_route_info();
    // The same routing graph, or null when there is no current device or its
    // die has no routing graph.
    static const DYGR_ROUTE_INFO* find_dygr_route_info() noexcept;

    // Equal trees in the same root order, the same atom netlist and equal records.
    bool operator==(const CDB_RE_ROUTING& other) const;
    bool operator!=(const CDB_RE_ROUTING& other) const { return !(*this == other); }

    // Empty and detached; m_count and m_merge_partition_gid_map stay.
    void clear();
    // Releases spare capacity of the records, the terminals and the marks.
    void shrink_to_fit();
    // Makes room for `nodes` nodes and `records` atom-port records.
    void reserve(std::size_t nodes, std::size_t records);

    // ---------------------------------------------------------- views and traversal (cdb_re_routing_views.cpp)
    id_type get_parent(id_type id, CDB_RE_ROUTING_HIPI_SPLIT) const noexcept { return m_forest.get_parent(id); }
    id_type get_first_child(id_type id, CDB_RE_ROUTING_HIPI_SPLIT) const noexcept {
        return m_forest.get_first_child(id);
    }
    id_type get_next_sibling(id_type id, CDB_RE_ROUTING_HIPI_SPLIT) const noexcept {
        return m_forest.get_next_sibling(id);
    }
    id_type get_prev_sibling(id_type id, CDB_RE_ROUTING_HIPI_SPLIT) const noexcept {
        return m_forest.get_prev_sibling(id);
    }
    id_type get_parent(id_type id, CDB_RE_ROUTING_HIPI_SKIP) const;
    id_type get_first_child(id_type id, CDB_RE_ROUTING_HIPI_SKIP) const;
    id_type get_next_sibling(id_type id, CDB_RE_ROUTING_HIPI_SKIP) const;
    id_type get_prev_sibling(id_type id, CDB_RE_ROUTING_HIPI_SKIP) const;

    // Live ids in ascending order (skip view: without register port nodes).
    template <typename VIEW>
    node_id_range<VIEW> node_ids() const;
    // The roots in order (skip view: without register output roots).
    template <typename VIEW>
    root_id_range<VIEW> root_ids() const;

    // Pre-order from id, running on into the following trees;
    // end_pre_order_ids(id) stands at the first node after id's subtree.
    template <typename VIEW>
    pre_order_id_iterator<VIEW> begin_pre_order_ids(id_type id, VIEW) const;
    template <typename VIEW>
    pre_order_id_iterator<VIEW> end_pre_order_ids(id_type id, VIEW) const;
    // The end of a whole-forest walk (id -1); decrementing it gives the last node.
    template <typename VIEW>
    pre_order_id_iterator<VIEW> end_pre_order_ids(VIEW) const;

    // The leaves of the whole forest (end bound -1), or of id's subtree (end bound id).
    template <typename VIEW>
    leaf_id_iterator<VIEW> begin_leaf_ids(VIEW) const;
    template <typename VIEW>
    leaf_id_iterator<VIEW> begin_leaf_ids(id_type id, VIEW) const;
    template <typename VIEW>
    leaf_id_iterator<VIEW> end_leaf_ids(VIEW) const;

    // ---- building and editing: cdb_re_routing_edit.cpp (R3)
    // New nodes are appended: as the last root, or as the last child of
    // their parent. A new atom-port node gets a record of its own (offset 0).
    // Routing elements are given by router index (stored as its gid) or by
    // gid. Parents and ids passed in must be live; they are not tested. None
    // of these operations changes m_count.
    //
    // Record forms: a source root or a sink under parent from record fields;
    // `ports` and the terminal maps are not touched.
    id_type insert_source(int atom_id, KSYM port, short literal_index);
    id_type insert_sink(id_type parent, int atom_id, KSYM port, short literal_index);
    // Terminal forms. The source node of a terminal, made when the terminal
    // has none (attached store; a detached one always makes a new root):
    // (node, inserted). A sink always makes a new node, listed last among
    // the terminal's nodes. Attached, `ports` grows with the records; out of
    // step it is the internal error
    // "m_atom_ports.port_info.size() == m_atom_ports.ports.size()".
    std::pair<id_type, bool> insert_source(const CDB_ATOM_OTERM* oterm);
    id_type insert_sink(id_type parent, const CDB_ATOM_ITERM* iterm);
    // A routing element under parent, or a new root when parent is -1.
    id_type append_child(id_type parent, int router_index);
    // Moves every child of old_parent, in order, to the end of new_parent's
    // children (both live; not a register port node's pair).
    void reparent(id_type new_parent, id_type old_parent) noexcept { m_forest.reparent(new_parent, old_parent); }
    // A routing element (a virtual node) made the last child of id's parent,
    // holding id's subtree; a root is "parent_id != KGL::INVALID_ID".
    id_type insert_wire_as_parent(id_type id, int router_index);
    id_type insert_virtual_connection_as_parent(id_type id);
    id_type insert_virtual_source();
    id_type insert_virtual_sink(id_type parent);
    // Appends routing written as integers, classified by value % 10: 1 a
    // source with that atom id ("DATAOUT"), 2 a sink under the current node
    // ("IN"), others a routing element of that router index. Sets
    // l_unit_test_mode. A sink with no node before it is the internal error
    // "current != KGL::INVALID_ID".
    void create_from_array(const std::vector<int>& values);
    // A bak store: named nodes instead of records (m_bak_port_info). Only an
    // empty, detached store takes a bak root ("m_atom_netlist == nullptr",
    // "m_atom_ports.ports.empty()", "m_atom_ports.port_info.empty()").
    id_type insert_net_for_bak(const std::string& name);
    id_type append_child_for_bak(id_type parent, const std::string& name);
    // Rewrites the record of the terminal's (first) node from the terminal.
    void update_port_info(const CDB_ATOM_ITERM* iterm);
    void update_port_info(const CDB_ATOM_OTERM* oterm);
    // Replaces the atom id of every record a live node (not a register port
    // node) uses; an id missing from the map writes "DX: " debug lines and
    // is the internal error "find_it != end_id_map".
    void remap_atom_ids(const KTL_HASH_LITE<int, int>& id_map);
    // ---- end building and editing

    // ---- erasing, routing registers and compaction: cdb_re_routing_erase.cpp (R5)
    // Removes id's subtree (id: live, no register port node), keeping the
    // terminal maps and the register bookkeeping consistent.
    void erase(id_type id);
    // Takes a routing register out of the routing; nothing when either
    // terminal has no node.
    void merge_at_routing_register(const CDB_ATOM_ITERM* hipi_iterm, const CDB_ATOM_OTERM* hipi_oterm);
    // Cuts the placed register `hipi` into the routing above node id.
    void split_at_routing_register(const CDB_ATOM_NODE* hipi, id_type id);
    // Marks `output` and `input` as the two port nodes of one routing
    // register and links them: by their 16-bit offsets when they lie close
    // enough, else through m_hipi_id_map (a present entry is kept).
    void pair_routing_register_nodes(id_type output, id_type input);
    // Splits every placed register of the attached netlist that sits on a
    // routing element of the store and is not split yet.
    void split_at_all_routing_registers();
    // Makes node ids dense (no register may be split); `moved` (may be null)
    // gets the new id of each moved node, -1 for every other old slot.
    void compress(std::vector<int>* moved);
    // ---- end erasing, routing registers and compaction

    // ---- atom-netlist binding and consistency: cdb_re_routing_bind.cpp (R4)
    // Binds a detached store to `netlist`: each record gets the terminal of
    // its logical port among the atoms `style` reaches (null when none). A
    // bak store first has its names resolved to records, and loses the
    // routing of names that match no terminal. Attaching the netlist already
    // attached (or null to a detached store) does nothing; another netlist
    // while attached is the internal error "m_atom_netlist == nullptr". A
    // store without terminal maps (read back from the database) gets them
    // rebuilt from its trees.
    void attach_atom_netlist(CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE style);
    // Re-binds the terminals and re-keys the terminal maps after the netlist
    // replaced its terminal objects (same atom ids, ports and literals).
    void update_atom_pointers(CDB_TRAVERSE style);
    // Every tree holds a routing element and no virtual node between a parent
    // and a child. Problems are level-2 debug lines "Incomplete Routing: ...".
    bool is_complete(bool report_all) const;
    // The routing against the attached netlist: sources with sinks, unique
    // sources and routing elements, routing-register placement, the netlist
    // source of every sink. Problems are level-2 debug lines
    // "Inconsistent Routing: ..." (and "Warning: ..." for an unconnected sink).
    bool is_consistent(bool report_all) const;
    bool is_consistent(const CDB_ATOM_OTERM* source, bool report_all) const;
    // The names under which a bak store's atom ports are bound: "<atom hpath>
    // <port name>", with "[<literal>]" for a bus port, for an input; the
    // short instance name for an output. Writers of the bak form use them.
    static std::string get_bak_iterm_name(const CDB_ATOM_ITERM* iterm);
    static std::string get_bak_oterm_name(const CDB_ATOM_OTERM* oterm);

  private:
    void resolve_bak_port_info(CDB_TRAVERSE style);
    // Fills empty terminal maps from the trees (a store read back from the database).
    void rebuild_terminal_maps();
    // The bound terminal of a source node's record ("oterm node id %d has a NULL get_oterm()").
    const CDB_ATOM_OTERM* checked_source_oterm(id_type id) const;

  public:
    // ---- end atom-netlist binding and consistency

    // ---- component networks and network views: cdb_re_routing_networks.cpp (R5)
    // Makes the cached blc, crf and fcd networks current (once; under the
    // component-network lock).
    void extract_component_networks() const;
    // Empties the cached networks and releases their memory; the first takes
    // the lock, the second is for a caller that holds the store exclusively.
    void free_component_networks() const;
    void free_component_networks_without_locking() const;
    // All routing-element trees, sorted, one root per routing element.
    network_type get_canonical_unified_network() const;
    // The routing as a stitched network cut at virtual nodes, hierarchy port
    // atoms and blackboxes; the caller owns the result.
    KGL::FOREST<int, CDB_RE_STITCHED_NETWORK_NODE>* get_legacy_stitched_network() const;
    // ---- end component networks and network views

    // ---- partition merge: cdb_re_routing_partition_merge.cpp (T5)
    // Merges the routing of one partition store (`other`, attached to this
    // store's netlist or to one below it through blackboxes) into this store
    // (the chip store, attached). What the chip lacks is added; a routing
    // element present in both must have the same driver in both. Sources and
    // sinks on boundary ports and blackboxes are followed to the terminals
    // that really drive or load them. m_merge_partition_gid_map (gid to chip
    // node) carries the elements from one merge to the next; merging the top
    // partition rebuilds it from the chip's own routing. When `translate` is
    // set, a partition element is looked up by translate(gid) instead of its
    // gid. A merge into the top netlist's store cuts in the partition's
    // routing registers placed on merged elements.
    // Returns true and records this store for the routing Tcl package. A
    // conflict posts ECDB_RE_BAD_RE_INPUT (element and both drivers, when the
    // device can name them) or ECDB_RE_BAD_RE_INPUT_NO_LOC, clears that
    // record and returns false; what was merged before it stays. m_count
    // becomes the larger of the two counters.
    bool merge_partition(const CDB_RE_ROUTING& other, std::function<unsigned int(unsigned int)> translate);
    // ---- end partition merge

    // ---- text dumps: cdb_re_routing_dump.cpp (R3)
    // The store as text, in the fixed ".rt" layout: the counts, each tree in
    // pre-order, the terminal mappings (attached store, setting
    // `cdb_re_routing_dump_mappings`) and the modification count. The skip
    // view hides the register port nodes and names the register an element
    // sits under.
    void debug_dump(std::ostream& os, CDB_RE_ROUTING_HIPI_SKIP view) const;
    void debug_dump(std::ostream& os, CDB_RE_ROUTING_HIPI_SPLIT view) const;
    // The dump into a new file at path (truncated); a path that cannot be
    // opened gets nothing. Defined for CDB_RE_ROUTING_HIPI_SKIP.
    template <typename VIEW>
    void debug_dump(const std::string& path) const;

  private:
    template <typename VIEW>
    void write_debug_dump(std::ostream& os) const;
    void write_node_description(std::ostream& os, id_type id, const DYGR_ROUTE_INFO* route_info,
                                bool register_line) const;

  public:
    // ---- end text dumps

    // ---- compact copies and compressed forests: cdb_re_routing_incremental_db.cpp (R2)
    // ---- end compact copies and compressed forests

    // ---- routing modifier: cdb_re_routing_modifier.cpp (R4)
    friend class CDB_RE_ROUTING_MODIFIER;
    // ---- end routing modifier

    // ---- persistence: cdb_re_routing_pdb.cpp (R6)
    // Stored form, a group of "m_forest", "m_atom_ports" (port_info) and "m_count".
    void operator<<(CDB_RE_ROUTING_SEGMENT& segment);
    // ---- end persistence

    // ---- partition extraction: cdb_re_routing_partition_extract.cpp (T4)
    // The node count of the skip view: live nodes less the split routing
    // registers' output and input nodes.
    std::uint32_t size() const noexcept {
        return static_cast<std::uint32_t>(m_forest.num_nodes()) - m_num_hipi_registers - m_num_hipi_sinks;
    }
    // Fills the empty store `result` ("result.size() == 0") with the routing
    // that partition `netlist` sees of this (the design's) store: the nets of
    // its own atoms, of its boundary ports and of its child blackboxes, each
    // starting and ending at terminals of `netlist`. `result` gets this
    // store's m_count. The sets may be null: `owned_cross_partition_wires`
    // holds gids (payloads) of wires on paths into child blackboxes that the
    // partition keeps; `excluded_stub_gids` router indices of dangling ends
    // not to copy; `forced_path_gids` router indices of inner elements whose
    // path from the net's source is copied even without a partition sink
    // below. Outside unit-test mode the current device must have a routing
    // graph and placement information. Debug lines ("DX: ...") follow the
    // setting `cdb_re_routing_debug_extract_partition`; in debug mode the
    // result and this store are dumped to "extract_partition.<k>.child.rt"
    // and "extract_partition.<k>.parent.rt".
    void extract_partition(CDB_ATOM_NETLIST* netlist, CDB_RE_ROUTING& result,
                           const KTL_HASH_SET_LITE<unsigned int>* owned_cross_partition_wires,
                           const KTL_HASH_SET_LITE<int>* excluded_stub_gids,
                           const KTL_HASH_SET_LITE<int>* forced_path_gids) const;
    // ---- end partition extraction

  private:
    // Skip-view last child (the descent of the pre-order decrement).
    id_type last_child_in_view(id_type id, CDB_RE_ROUTING_HIPI_SPLIT) const noexcept {
        return m_forest.get_last_child(id);
    }
    id_type last_child_in_view(id_type id, CDB_RE_ROUTING_HIPI_SKIP) const;
    // The first root of the view at or after root r, and the last at or before it.
    id_type first_root_from(id_type r, CDB_RE_ROUTING_HIPI_SPLIT) const noexcept { return r; }
    id_type first_root_from(id_type r, CDB_RE_ROUTING_HIPI_SKIP) const noexcept;
    id_type last_root_from(id_type r, CDB_RE_ROUTING_HIPI_SPLIT) const noexcept { return r; }
    id_type last_root_from(id_type r, CDB_RE_ROUTING_HIPI_SKIP) const noexcept;
    // Shared body of the mapping queries.
    id_type oterm_mapping(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_LOGICAL_PORT& port, bool skip) const;
    const KTL_TINY_VECTOR<int>& iterm_mappings(const CDB_ATOM_ITERM* iterm, const CDB_ATOM_LOGICAL_PORT& port,
                                               bool skip) const;
};

// ---- text dumps (R3): cdb_re_routing_dump.cpp
// A terminal's display name for messages: "<atom's short path>|<port usage>",
// with "[<literal index>]" when the index is not 0; while l_unit_test_mode is
// set, the terminal's (input: its atom's) string hierarchy path.
std::string print_oterm_name(const CDB_ATOM_OTERM* oterm);
std::string print_iterm_name(const CDB_ATOM_ITERM* iterm);
// ---- end text dumps

// ---- persistence (R6): cdb_re_routing_pdb.cpp
// The power setting of one power tile, as the routing model stores it (a
// 32-bit value: 0 high power, 1 low power).
enum CDB_PWR_TILE_SETTING_ENUM : std::uint32_t {};

// The STL-class entries of the routing store and of the containers the
// routing model stores with it (class id 0, registered by db_cdb_re__pdb).
using CDB_RE_ROUTING_THUNK = PDB_STL_CLASS_THUNK<CDB_RE_ROUTING, CDB_RE_ROUTING_SEGMENT>;
using CDB_RE_GID_SET_THUNK = PDB_STL_CLASS_THUNK<KTL_HASH_SET_LITE<unsigned int>, CDB_RE_ROUTING_SEGMENT>;
using CDB_RE_TILE_SETTINGS_THUNK = PDB_STL_CLASS_THUNK<std::vector<CDB_PWR_TILE_SETTING_ENUM>, CDB_RE_ROUTING_SEGMENT>;
using CDB_RE_BOOL_VECTOR_THUNK = PDB_STL_CLASS_THUNK<KTL_BOOL_VECTOR, CDB_RE_ROUTING_SEGMENT>;

// Stored forms of the bit vector (the bit count, then its words) and of the
// tile-setting list (the count, then each setting as a 32-bit value).
void operator<<(KTL_BOOL_VECTOR& vec, CDB_RE_ROUTING_SEGMENT& segment);
void operator<<(std::vector<CDB_PWR_TILE_SETTING_ENUM>& settings, CDB_RE_ROUTING_SEGMENT& segment);

// The routing forest and its node records are stored as objects of their own
// entries, the payload of each record as a payload object; reading refuses a
// forest whose links do not hold together.
// The first fault of a network read from an archive (links outside its
// records or disagreeing, a free list that is not what its records say), or
// "" when it holds together as the forest's own operations leave one.
std::string cdb_re_routing_pdb_network_fault(const KGL::FOREST<int, int>& network);
void cdb_re_routing_pdb_xfr_forest(CDB_RE_ROUTING_SEGMENT& segment, KGL::FOREST<int, CDB_RE_ROUTING_PAYLOAD>& forest,
                                   std::vector<KGL::FOREST_NODE_DATA<int, CDB_RE_ROUTING_PAYLOAD>>& data,
                                   int& first_root, int& last_root, int& free_list_head, std::int32_t& free_list_size);
void cdb_re_routing_pdb_xfr_node_data(CDB_RE_ROUTING_SEGMENT& segment,
                                      KGL::FOREST_NODE_DATA<int, CDB_RE_ROUTING_PAYLOAD>& record);

namespace KGL {
template <>
template <PDB_SEGMENT_VIEW SEG>
void FOREST<int, CDB_RE_ROUTING_PAYLOAD>::operator<<(SEG& segment) {
    cdb_re_routing_pdb_xfr_forest(segment.segment(), *this, m_data, m_first_root, m_last_root, m_free_list_head,
                                  m_free_list_size);
}
template <>
template <PDB_SEGMENT_VIEW SEG>
void FOREST_NODE_DATA<int, CDB_RE_ROUTING_PAYLOAD>::operator<<(SEG& segment) {
    cdb_re_routing_pdb_xfr_node_data(segment.segment(), *this);
}
}  // namespace KGL
// ---- end persistence

#include "db/cdb_re/cdb_re_routing_detail_sys.h"
