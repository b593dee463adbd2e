// The connection graph: an atom netlist seen as a directed graph.
//
// Model
// =====
// Every atom is a node, named by its atom id; every input terminal that has
// a source is an edge from the atom owning the source output terminal to the
// atom owning the input terminal. Several connections between two atoms are
// separate edges. The traversal style (CDB_TRAVERSE) of the view decides
// which atoms are nodes and which source each input has, so one netlist gives
// different graphs in different styles.
//
// CDB_ATOM_NETLIST_KGL_ADAPTER<N, E> holds the view: the atoms in a dense
// vector indexed by atom id (null where no atom has the id), the input
// terminals in a vector indexed by edge id (null where no connection has the
// id), and a map from input terminal to edge id. Node data (N) and edge data
// (E) are computed on demand by the two callables it was built with. The
// adapter borrows the netlist, which must not change while the view is used.
//
// Two builders:
// - cdb_atom_make_connection_graph numbers the edges in the order the walk
//   meets them (atoms in iterator order, inputs in slot order);
// - cdb_atom_make_structurally_equivalent_connection_graph gives each
//   connection of a second netlist the edge id that the equal edge (same
//   source and target atom ids, same edge data) has in a reference graph of
//   a first netlist, a KGL::ADJACENCY_LIST.
//
// Usage
// =====
//     auto graph = cdb_atom_make_connection_graph(&netlist, CDB_TRAVERSE::LOCAL);
//     graph.for_each_edge([&](int edge) {
//         use(graph.get_edge_source(edge), graph.get_edge_target(edge), graph.get_edge_data(edge));
//     });
//     auto same_ids = cdb_atom_make_structurally_equivalent_connection_graph(&copy, reference,
//                                                                            CDB_TRAVERSE::LOCAL);
//
// Errors
//   Internal errors (module "CDB_ATOM"): "atom_netlist != nullptr",
//   "Duplicate atom IDs found" (two atoms of the walk share an id), an atom id
//   of 2^31 or more (ids are node ids of a signed graph), and, when matching a
//   reference, "Invalid edge ID" (a connection without an equal live edge) and
//   "Duplicate edge IDs found" (two connections match one edge). A node or
//   edge id outside the view is an internal error of the read operations.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "kgl/kgl_adjacency_list.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dev/dsym.h"

// The data of one connection: the port types and literal indices of both
// ends, and the usage of the input. Without a driver the source port type is
// the largest output port type and the source literal index 0.
struct CDB_ATOM_CONN_EDGE_DATA {
    DB_OUTPUT_PORT_TYPE m_source_port_type = dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();
    DB_INPUT_PORT_TYPE m_sink_port_type = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
    DB_INPUT_PORT_TYPE m_sink_port_usage = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
    std::uint16_t m_source_literal_index = 0;
    std::uint16_t m_sink_literal_index = 0;

    bool operator==(const CDB_ATOM_CONN_EDGE_DATA&) const = default;
};
static_assert(sizeof(CDB_ATOM_CONN_EDGE_DATA) == 16, "three port types and two literal indices");

// The reference graph of the structurally equivalent view.
using CDB_ATOM_CONNECTION_GRAPH_REFERENCE =
    KGL::ADJACENCY_LIST<int, CDB_ATOM_BASIC_TYPE, CDB_ATOM_CONN_EDGE_DATA, KGL::DIRECTED_EDGE_T, KGL::DENSE_MAP_T>;
using CDB_ATOM_CONN_VALUE_EDGE = KGL::VALUE_BASED_EDGE<int, CDB_ATOM_CONN_EDGE_DATA>;

// The hash of a value-based edge: in wrapping unsigned 32-bit arithmetic,
// with NI and NO the largest input and output port types,
// (source << 14) + target + sink type + source type * NI + sink usage * NI * NO
// + (source literal * 317 + sink literal) * NO * NI * NI.
template <>
struct std::hash<CDB_ATOM_CONN_VALUE_EDGE> {
    std::size_t operator()(const CDB_ATOM_CONN_VALUE_EDGE& edge) const noexcept {
        const auto ni = static_cast<std::uint32_t>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
        const auto no = static_cast<std::uint32_t>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
        const CDB_ATOM_CONN_EDGE_DATA& d = edge.m_data;
        std::uint32_t h = static_cast<std::uint32_t>(edge.m_source) << 14;
        h += static_cast<std::uint32_t>(edge.m_target);
        h += static_cast<std::uint32_t>(d.m_sink_port_type);
        h += static_cast<std::uint32_t>(d.m_source_port_type) * ni;
        h += static_cast<std::uint32_t>(d.m_sink_port_usage) * ni * no;
        h += (static_cast<std::uint32_t>(d.m_source_literal_index) * 317u + d.m_sink_literal_index) * no * ni * ni;
        return h;
    }
};

template <typename N, typename E>
class CDB_ATOM_NETLIST_KGL_ADAPTER;
using CDB_ATOM_CONNECTION_GRAPH = CDB_ATOM_NETLIST_KGL_ADAPTER<CDB_ATOM_BASIC_TYPE, CDB_ATOM_CONN_EDGE_DATA>;

// The view with the atom's basic kind as node data and the edge data above,
// edges numbered in walk order.
CDB_ATOM_CONNECTION_GRAPH cdb_atom_make_connection_graph(const CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE traverse);
// The view of `netlist` whose edge ids are those of the equal live edges of
// `reference`; reference ids that no connection matches, and free slots,
// stay without a connection.
CDB_ATOM_CONNECTION_GRAPH cdb_atom_make_structurally_equivalent_connection_graph(
    const CDB_ATOM_NETLIST* netlist, const CDB_ATOM_CONNECTION_GRAPH_REFERENCE& reference, CDB_TRAVERSE traverse);

// The edge data of one input terminal with its source in `traverse` style;
// a null terminal gives the data of "no connection".
CDB_ATOM_CONN_EDGE_DATA cdb_atom_get_conn_edge_data(const CDB_ATOM_ITERM* iterm, CDB_TRAVERSE traverse);

template <typename N, typename E>
class CDB_ATOM_NETLIST_KGL_ADAPTER {
  public:
    using NODE_DATA_FN = std::function<N(const CDB_ATOM_NODE*)>;
    using EDGE_DATA_FN = std::function<E(const CDB_ATOM_ITERM*)>;
    using EDGE_ID_MAP = KTL_HASH_LITE<const CDB_ATOM_ITERM*, int, KTL_OPS<const CDB_ATOM_ITERM*, void>>;

    // Builds the view of `netlist` in `traverse` style, edges numbered in
    // walk order.
    CDB_ATOM_NETLIST_KGL_ADAPTER(const CDB_ATOM_NETLIST* netlist, NODE_DATA_FN node_data, EDGE_DATA_FN edge_data,
                                 CDB_TRAVERSE traverse)
        : CDB_ATOM_NETLIST_KGL_ADAPTER(netlist, std::move(node_data), std::move(edge_data), traverse, NODES_ONLY{}) {
        for_each_connected_iterm([this](const CDB_ATOM_ITERM* iterm) {
            const int edge_id = static_cast<int>(m_edges.size());
            m_edges.push_back(iterm);
            m_edge_ids.insert_impl(iterm, edge_id);
            ++m_num_edges;
        });
    }

    // Fills the node vector and the node count from a walk of the netlist.
    void init_node_data() {
        int max_id = -1;
        for (const CDB_ATOM_NODE* atom : m_netlist->nodes(m_traverse)) max_id = std::max(max_id, node_id_of(atom));
        m_nodes.assign(static_cast<std::size_t>(max_id + 1), nullptr);
        m_num_nodes = 0;
        for (const CDB_ATOM_NODE* atom : m_netlist->nodes(m_traverse)) {
            const CDB_ATOM_NODE*& slot = m_nodes[atom->get_id()];
            if (slot != nullptr) fail("Duplicate atom IDs found", __LINE__);
            slot = atom;
            ++m_num_nodes;
        }
    }

    // ---- the graph
    const CDB_ATOM_NETLIST* get_netlist() const { return m_netlist; }
    CDB_TRAVERSE get_traverse() const { return m_traverse; }
    // Atoms and recorded connections.
    std::uint32_t get_num_nodes() const { return m_num_nodes; }
    std::uint32_t get_num_edges() const { return m_num_edges; }
    // Node ids are below get_node_id_bound(), edge ids below
    // get_edge_id_bound(); not every id below the bound is used.
    int get_node_id_bound() const { return static_cast<int>(m_nodes.size()); }
    int get_edge_id_bound() const { return static_cast<int>(m_edges.size()); }
    // The atom of a node id and the input terminal of an edge id; null for an
    // unused id.
    const CDB_ATOM_NODE* get_atom(int node_id) const { return m_nodes[checked(node_id, m_nodes.size())]; }
    const CDB_ATOM_ITERM* get_iterm(int edge_id) const { return m_edges[checked(edge_id, m_edges.size())]; }
    // The edge id of an input terminal; -1 when it is no edge of the view.
    int get_edge_id(const CDB_ATOM_ITERM* iterm) const {
        const auto found = m_edge_ids.find(iterm);
        return found == m_edge_ids.end() ? -1 : found->second;
    }
    // Data, source and target of used ids (an unused id is an internal error).
    N get_node_data(int node_id) const { return m_node_data_fn(used(get_atom(node_id))); }
    E get_edge_data(int edge_id) const { return m_edge_data_fn(used(get_iterm(edge_id))); }
    int get_edge_source(int edge_id) const {
        const CDB_ATOM_OTERM* const source = used(get_iterm(edge_id))->get_source(m_traverse);
        if (source == nullptr) fail("source != nullptr", __LINE__);  // the netlist changed under the view
        return static_cast<int>(source->get_my_node()->get_id());
    }
    int get_edge_target(int edge_id) const {
        return static_cast<int>(used(get_iterm(edge_id))->get_my_node()->get_id());
    }
    // Calls fn(id) for each used node id, and each used edge id, in
    // increasing order.
    template <typename FN>
    void for_each_node(FN&& fn) const {
        for (std::size_t id = 0; id < m_nodes.size(); ++id) {
            if (m_nodes[id] != nullptr) fn(static_cast<int>(id));
        }
    }
    template <typename FN>
    void for_each_edge(FN&& fn) const {
        for (std::size_t id = 0; id < m_edges.size(); ++id) {
            if (m_edges[id] != nullptr) fn(static_cast<int>(id));
        }
    }

  private:
    friend CDB_ATOM_CONNECTION_GRAPH cdb_atom_make_structurally_equivalent_connection_graph(
        const CDB_ATOM_NETLIST* netlist, const CDB_ATOM_CONNECTION_GRAPH_REFERENCE& reference, CDB_TRAVERSE traverse);

    struct NODES_ONLY {};

    // The view with its nodes and no edge.
    CDB_ATOM_NETLIST_KGL_ADAPTER(const CDB_ATOM_NETLIST* netlist, NODE_DATA_FN node_data, EDGE_DATA_FN edge_data,
                                 CDB_TRAVERSE traverse, NODES_ONLY)
        : m_netlist(netlist),
          m_traverse(traverse),
          m_node_data_fn(std::move(node_data)),
          m_edge_data_fn(std::move(edge_data)) {
        if (m_netlist == nullptr) fail("atom_netlist != nullptr", __LINE__);
        init_node_data();
    }

    [[noreturn]] static void fail(const char* text, int line) {
        MSG_INTERNAL_ERROR::report(text, "CDB_ATOM", "db/cdb_atom/cdb_atom_connection_graph", line);
    }
    // Node ids index a dense vector and are signed in the graphs built from
    // the view: an id at or above 2^31 has no node id.
    static int node_id_of(const CDB_ATOM_NODE* atom) {
        if (atom->get_id() >= 0x80000000u) fail("atom_node->get_id() < 0x80000000u", __LINE__);
        return static_cast<int>(atom->get_id());
    }
    static std::size_t checked(int id, std::size_t bound) {
        if (id < 0 || static_cast<std::size_t>(id) >= bound) fail("id >= 0 && id < id bound", __LINE__);
        return static_cast<std::size_t>(id);
    }
    template <typename T>
    static const T* used(const T* object) {
        if (object == nullptr) fail("id is used", __LINE__);
        return object;
    }

    // Calls fn(iterm) for each input terminal with a source in the view's
    // style: atoms in iterator order, inputs in slot order.
    template <typename FN>
    void for_each_connected_iterm(FN&& fn) const {
        for (const CDB_ATOM_NODE* atom : m_netlist->nodes(m_traverse)) {
            for (const CDB_ATOM_ITERM* iterm : atom->citerms()) {
                if (iterm->get_source(m_traverse) != nullptr) fn(iterm);
            }
        }
    }

    const CDB_ATOM_NETLIST* m_netlist;
    CDB_TRAVERSE m_traverse;
    NODE_DATA_FN m_node_data_fn;
    EDGE_DATA_FN m_edge_data_fn;
    std::uint32_t m_num_nodes = 0;
    std::uint32_t m_num_edges = 0;
    std::vector<const CDB_ATOM_NODE*> m_nodes;
    std::vector<const CDB_ATOM_ITERM*> m_edges;
    EDGE_ID_MAP m_edge_ids;
};

extern template class CDB_ATOM_NETLIST_KGL_ADAPTER<CDB_ATOM_BASIC_TYPE, CDB_ATOM_CONN_EDGE_DATA>;
