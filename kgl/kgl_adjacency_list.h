// KGL::ADJACENCY_LIST: the system's directed graph container.
//
// Model
// =====
// Nodes and edges carry payloads of the instantiating code's choice (N and
// E) and are named by dense integer ids (I, signed; -1 is "no node" and "no
// edge"). Each node heads two doubly linked lists threaded through the
// edges: its outgoing edges and its incoming edges, each in insertion order.
// The links live in four per-id maps (KGL::ID_MAP, a vector indexed by id),
// each entry a (m_fanout, m_fanin) pair (KGL::ID_FANOUT_FANIN_PAIR): the
// m_fanout half serves the outgoing lists, the m_fanin half the incoming ones.
//
//     m_first_fanout[node]  first outgoing / first incoming edge of the node
//     m_last_fanout[node]   last outgoing  / last incoming edge of the node
//     m_next_fanout[edge]   next edge of the same source / of the same target
//     m_prev_fanout[edge]   previous edge of the same source / of the same target
//
//     node 0 --e1--> node 1          m_first_fanout[0].m_fanout = e1
//        \---e2--> node 2            m_next_fanout[e1].m_fanout = e2
//                                    m_last_fanout[0].m_fanout = e2
//
// Free slots
//   Removing an edge keeps its id: the slot goes to the head of the edge free
//   list and the next added edge reuses it. A live edge slot has m_fanout >= -1
//   in its m_next_fanout entry; a freed slot holds -3 minus the number of slots
//   already free when it was freed (-3, -4, ... from the bottom of the list) in
//   both halves of that entry, and the next free slot in both halves of its
//   m_prev_fanout entry. Node slots have a free list of their own, coded the
//   same way: a freed node holds -3 minus the nodes already free in both
//   halves of its m_first_fanout entry and the next free node in both halves
//   of its m_last_fanout entry. A node slot is valid while its m_first_fanout
//   entry's m_fanout is -1 or more.
//
// Graphs without node payloads
//   A graph whose node payload is KGL::NULL_DATA keeps m_nodes empty: its
//   nodes are the entries of m_first_fanout (which m_last_fanout matches
//   until the graph is finalised), and get_node_ref answers one shared empty
//   payload. So such a graph stores no byte per node.
//
// Finalised graphs
//   A graph that has nodes but an empty m_last_fanout map is finalised (the
//   code that walks a graph may drop the maps it no longer needs); it takes no
//   new node or edge and removes no edge.
//
// Usage
// =====
//     KGL::ADJACENCY_LIST<int, NODE_INFO, EDGE_INFO> graph(3, NODE_INFO{});   // nodes 0, 1, 2
//     const int e = graph.add_edge(0, 1, EDGE_INFO{});
//     for (int out = graph.get_first_fanout()[0].m_fanout; out != -1;
//          out = graph.get_next_fanout()[out].m_fanout) visit(graph.get_edges()[out]);
//     graph.remove_edge(0, 1, e);                                            // slot e is free again
//     graph.remove_node(2);                                                  // its edges go first
//     segment.set_member("m_graph", __LINE__);
//     graph << segment;                                                     // persistence, both directions
//
// Persistence
//   operator<<(segment) transfers, in this order and under these names:
//   m_nodes (empty for KGL::NULL_DATA payloads; a stored graph of that kind
//   whose m_nodes holds one payload per node, as earlier archives do, reads
//   back the same), m_edges (each stored edge as m_source, m_target, m_data),
//   m_first_fanout, m_next_fanout, m_last_fanout, m_prev_fanout (each map as
//   its m_container, each entry as m_fanout, m_fanin), then
//   m_first_node_id_on_free_list and m_first_edge_id_on_free_list. Payloads
//   that are numbers or enumerations use their own transfer; other payloads
//   their member operator<<(segment). The list, each stored edge, each map and
//   each link pair is one stored object (begin and end object with its entry
//   s_thunk); the entries of an instance are defined by the library that
//   stores it.
//
// Errors
//   Internal errors (MSG_INTERNAL_ERROR::report under the module tag of the
//   library that instantiates the template): a negative node count, an
//   addition to or removal from a finalised graph, an id out of range, and the
//   removal of an edge slot that is not live or does not join the given
//   source and target (a second removal of one edge would otherwise corrupt
//   the free list).
//
// Threads
//   None of its own: one graph is changed by one thread at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "kgl/kgl_null_data.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_stl.h"

#ifdef DD_MODULE_TAG
#define KGL_MODULE_TAG DD_MODULE_TAG
#else
#define KGL_MODULE_TAG "KGL"
#endif

// The template's code is compiled into each library that uses it and reports
// under that library's tag, so the functions that report (and the transfers)
// are hidden: each library keeps its own copy. The types keep their
// visibility, so graphs pass between libraries.
#define KGL_LOCAL __attribute__((visibility("hidden")))

#define KGL_CHECK(condition, text)                                                                  \
    do {                                                                                            \
        if (!(condition)) [[unlikely]] {                                                            \
            ::MSG_INTERNAL_ERROR::report((text), KGL_MODULE_TAG, "h/kgl_adjacency_list", __LINE__); \
        }                                                                                           \
    } while (false)

namespace KGL {

// Edge kind: directed edges (an edge leaves its source and enters its target).
struct DIRECTED_EDGE_T {};
// Map kind: every per-node and per-edge map is a vector indexed by id.
struct DENSE_MAP_T {};

// Transfers one payload: numbers and enumerations by their own transfer,
// other classes by their member operator<<(segment).
template <PDB_SEGMENT_VIEW SEG, typename T>
KGL_LOCAL void xfr_payload(SEG& segment, T& value) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        segment.xfr(value);
    } else {
        value << segment;
    }
}

// The two list links of one node or edge: m_fanout for the outgoing list,
// m_fanin for the incoming list; -1 is no edge.
template <typename I, typename EDGE_KIND>
struct ID_FANOUT_FANIN_PAIR {
    I m_fanout = -1;
    I m_fanin = -1;

    bool operator==(const ID_FANOUT_FANIN_PAIR&) const = default;

    template <PDB_SEGMENT_VIEW SEG>
    KGL_LOCAL void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_fanout);
        PDB_XFR_MEMBER(segment, m_fanin);
        segment.end_object();
    }
    // The persistence entry of an instance, defined by the library that stores it.
    static const PDB_CLASS_THUNK<ID_FANOUT_FANIN_PAIR> s_thunk;
};

// A map from id to value; the dense kind is a vector indexed by id, whose new
// entries are value-initialised (for link pairs: (-1, -1)).
template <typename I, typename V, typename MAP_KIND>
class ID_MAP {
    static_assert(std::is_same_v<MAP_KIND, DENSE_MAP_T>, "only dense maps are provided");

  public:
    std::size_t size() const { return m_container.size(); }
    bool empty() const { return m_container.empty(); }
    void clear() { m_container.clear(); }
    void resize(std::size_t size) { m_container.resize(size); }
    void shrink_to_fit() { m_container.shrink_to_fit(); }
    void push_back(const V& value) { m_container.push_back(value); }

    // Unchecked access.
    V& operator[](I id) { return m_container[static_cast<std::size_t>(id)]; }
    const V& operator[](I id) const { return m_container[static_cast<std::size_t>(id)]; }
    // Checked access: an id outside the map is an internal error.
    KGL_LOCAL V& at(I id) {
        KGL_CHECK(id >= 0 && static_cast<std::size_t>(id) < m_container.size(), "id >= 0 && id < map.size()");
        return m_container[static_cast<std::size_t>(id)];
    }

    const std::vector<V>& get_container() const { return m_container; }

    template <PDB_SEGMENT_VIEW SEG>
    KGL_LOCAL void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_container);
        segment.end_object();
    }
    // The persistence entry of an instance, defined by the library that stores it.
    static const PDB_CLASS_THUNK<ID_MAP> s_thunk;

  private:
    std::vector<V> m_container;
};

// An edge as the graph stores it: source node, target node, payload.
template <typename I, typename E, typename EDGE_KIND>
struct STORED_EDGE {
    I m_source = -1;
    I m_target = -1;
    E m_data{};

    template <PDB_SEGMENT_VIEW SEG>
    KGL_LOCAL void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_source);
        PDB_XFR_MEMBER(segment, m_target);
        segment.set_member("m_data", __LINE__);
        xfr_payload(segment, m_data);
        segment.end_object();
    }
    // The persistence entry of an instance, defined by the library that stores it.
    static const PDB_CLASS_THUNK<STORED_EDGE> s_thunk;
};

// An edge by value, without its id: the key under which code that matches
// edges between two graphs finds them. Equal when source, target and payload
// are equal.
template <typename I, typename E>
struct VALUE_BASED_EDGE {
    I m_source = -1;
    I m_target = -1;
    E m_data{};

    bool operator==(const VALUE_BASED_EDGE& other) const {
        return m_source == other.m_source && m_target == other.m_target && m_data == other.m_data;
    }
};

template <typename I, typename N, typename E, typename EDGE_KIND = DIRECTED_EDGE_T, typename MAP_KIND = DENSE_MAP_T>
class ADJACENCY_LIST {
    static_assert(std::is_integral_v<I> && std::is_signed_v<I>, "ids are signed integers (-1 is no id)");
    static_assert(std::is_same_v<EDGE_KIND, DIRECTED_EDGE_T>, "only directed edges are provided");

  public:
    using ID = I;
    using NODE_DATA = N;
    using EDGE_DATA = E;
    using EDGE = STORED_EDGE<I, E, EDGE_KIND>;
    using LINKS = ID_FANOUT_FANIN_PAIR<I, EDGE_KIND>;
    using LINK_MAP = ID_MAP<I, LINKS, MAP_KIND>;

    static constexpr I NO_ID = -1;
    // Node payloads that carry nothing are not held (see the model above).
    static constexpr bool HOLDS_NODE_PAYLOADS = !std::is_same_v<N, NULL_DATA>;

    // An empty graph.
    ADJACENCY_LIST() = default;
    // A graph of `num_nodes` nodes, each holding a copy of `payload`, and no
    // edge; a negative count is an internal error.
    KGL_LOCAL ADJACENCY_LIST(I num_nodes, const N& payload) {
        KGL_CHECK(num_nodes >= 0, "num_nodes >= 0");
        if (num_nodes == 0) return;
        const auto count = static_cast<std::size_t>(num_nodes);
        if constexpr (HOLDS_NODE_PAYLOADS) m_nodes.assign(count, payload);
        m_first_fanout.resize(count);
        m_last_fanout.resize(count);
    }

    // ---- changes
    // Adds a node holding `payload`, in a free node slot when there is one;
    // returns its id.
    KGL_LOCAL I add_node(const N& payload) {
        KGL_CHECK(!is_finalized(), "!is_finalized()");
        check_shape();
        if (m_first_node_id_on_free_list != NO_ID) {
            const I id = m_first_node_id_on_free_list;
            m_first_node_id_on_free_list = m_last_fanout.at(id).m_fanout;
            if constexpr (HOLDS_NODE_PAYLOADS) m_nodes[static_cast<std::size_t>(id)] = payload;
            m_first_fanout[id] = LINKS{};
            m_last_fanout[id] = LINKS{};
            return id;
        }
        const I id = get_num_node_ids();
        if constexpr (HOLDS_NODE_PAYLOADS) m_nodes.push_back(payload);
        m_first_fanout.push_back(LINKS{});
        m_last_fanout.push_back(LINKS{});
        return id;
    }

    // Adds an edge from `source` to `target` holding `payload`, in the free
    // edge slot at the head of the free list when there is one, and appends it
    // to the source's outgoing and the target's incoming list; returns its id.
    KGL_LOCAL I add_edge(I source, I target, const E& payload) {
        KGL_CHECK(!is_finalized(), "!is_finalized()");
        check_shape();
        check_node_id(source);
        check_node_id(target);
        I id;
        if (m_first_edge_id_on_free_list != NO_ID) {
            id = m_first_edge_id_on_free_list;
            KGL_CHECK(id >= 0 && static_cast<std::size_t>(id) < m_edges.size() && !is_edge_live(id),
                      "m_first_edge_id_on_free_list names a free edge slot");
            m_edges[static_cast<std::size_t>(id)] = EDGE{source, target, payload};
            m_first_edge_id_on_free_list = m_prev_fanout[id].m_fanout;
            m_prev_fanout[id] = LINKS{};
            m_next_fanout[id] = LINKS{};
        } else {
            id = static_cast<I>(m_edges.size());
            m_edges.push_back(EDGE{source, target, payload});
            m_prev_fanout.push_back(LINKS{});
            m_next_fanout.push_back(LINKS{});
        }
        link_at_end(id, source, &LINKS::m_fanout);
        link_at_end(id, target, &LINKS::m_fanin);
        return id;
    }

    // Unlinks edge `edge_id`, which must be live and join `source` to
    // `target`, and puts its slot at the head of the edge free list.
    KGL_LOCAL void remove_edge(I source, I target, I edge_id) {
        KGL_CHECK(!is_finalized(), "!is_finalized()");
        check_shape();
        KGL_CHECK(edge_id >= 0 && static_cast<std::size_t>(edge_id) < m_edges.size(),
                  "edge_id >= 0 && edge_id < num_edges");
        KGL_CHECK(is_edge_live(edge_id), "is_edge_live(edge_id)");
        const EDGE& edge = m_edges[static_cast<std::size_t>(edge_id)];
        KGL_CHECK(edge.m_source == source && edge.m_target == target,
                  "m_edges[edge_id].m_source == source && m_edges[edge_id].m_target == target");
        unlink(edge_id, source, &LINKS::m_fanout);
        unlink(edge_id, target, &LINKS::m_fanin);
        m_edges[static_cast<std::size_t>(edge_id)] = EDGE{NO_ID, NO_ID, E()};

        // -3 minus the slots already free; the head of the list has the most.
        const I head = m_first_edge_id_on_free_list;
        const I already_free = head == NO_ID ? I(0) : static_cast<I>(-m_next_fanout.at(head).m_fanout - 2);
        const I code = static_cast<I>(-3 - already_free);
        m_next_fanout[edge_id] = LINKS{code, code};
        m_prev_fanout[edge_id] = LINKS{head, head};
        m_first_edge_id_on_free_list = edge_id;
    }

    // Finalises a graph that has nodes: drops the maps that only changes use
    // (m_last_fanout, m_prev_fanout) and trims the storage to size. The
    // fan-in and fan-out lists stay walkable; no node or edge can be added
    // or removed afterwards.
    KGL_LOCAL void finalize() {
        KGL_CHECK(!is_finalized(), "!is_finalized()");
        if (node_count() == 0) return;
        m_last_fanout = LINK_MAP();
        m_prev_fanout = LINK_MAP();
        m_nodes.shrink_to_fit();
        m_edges.shrink_to_fit();
        m_first_fanout.shrink_to_fit();
        m_next_fanout.shrink_to_fit();
    }

    // Removes node `node`: its outgoing edges in list order, then its incoming
    // ones, each by remove_edge; then resets its payload to N() and puts its
    // slot at the head of the node free list.
    KGL_LOCAL void remove_node(I node) {
        KGL_CHECK(!is_finalized(), "!is_finalized()");
        KGL_CHECK(is_valid_node_id(node), "is_valid_node_id(node_id)");
        while (m_first_fanout[node].m_fanout != NO_ID) {
            const I edge = m_first_fanout[node].m_fanout;
            remove_edge(node, m_edges[static_cast<std::size_t>(edge)].m_target, edge);
        }
        while (m_first_fanout[node].m_fanin != NO_ID) {
            const I edge = m_first_fanout[node].m_fanin;
            remove_edge(m_edges[static_cast<std::size_t>(edge)].m_source, node, edge);
        }
        if constexpr (HOLDS_NODE_PAYLOADS) m_nodes[static_cast<std::size_t>(node)] = N();
        const I head = m_first_node_id_on_free_list;
        const I code = static_cast<I>(-3 - (head == NO_ID ? I(0) : get_num_free_nodes()));
        m_first_fanout[node] = LINKS{code, code};
        m_last_fanout[node] = LINKS{head, head};
        m_first_node_id_on_free_list = node;
    }

    // Reverses every edge in place: sources and targets trade, and so do the
    // outgoing and incoming halves of every link, so each former outgoing
    // list is an incoming list in the same order. Ids are unchanged.
    KGL_LOCAL void transpose() {
        KGL_CHECK(!is_finalized(), "!is_finalized()");
        KGL_CHECK(m_first_fanout.size() == m_last_fanout.size(), "m_first_fanout.size() == m_last_fanout.size()");
        KGL_CHECK(m_next_fanout.size() == m_prev_fanout.size(), "m_next_fanout.size() == m_prev_fanout.size()");
        for (EDGE& edge : m_edges) std::swap(edge.m_source, edge.m_target);
        for (LINK_MAP* map : {&m_first_fanout, &m_last_fanout, &m_next_fanout, &m_prev_fanout}) {
            for (I id = 0; id < static_cast<I>(map->size()); ++id) {
                LINKS& links = (*map)[id];
                std::swap(links.m_fanout, links.m_fanin);
            }
        }
    }

    // Renumbers the live nodes and edges densely from 0 in ascending old id,
    // keeping payloads and the order of every list; both free lists end empty
    // and the storage shrinks to the new counts. `node_map` receives the new
    // id of each old node slot, -1 for a free slot.
    KGL_LOCAL void compact(std::vector<I>& node_map) {
        KGL_CHECK(!is_finalized(), "!is_finalized()");
        check_shape();
        node_map.assign(node_count(), NO_ID);
        std::vector<I> edge_map(m_edges.size(), NO_ID);
        I nodes = 0;
        for (I id = 0; id < get_num_node_ids(); ++id) {
            if (is_valid_node_id(id)) node_map[static_cast<std::size_t>(id)] = nodes++;
        }
        I edges = 0;
        for (I id = 0; id < get_num_edge_slots(); ++id) {
            if (is_edge_live(id)) edge_map[static_cast<std::size_t>(id)] = edges++;
        }
        const auto edge_of = [&](I id) { return id < 0 ? id : edge_map[static_cast<std::size_t>(id)]; };
        const auto links_of = [&](const LINKS& links) {
            return LINKS{edge_of(links.m_fanout), edge_of(links.m_fanin)};
        };
        for (I id = 0; id < get_num_node_ids(); ++id) {
            const I to = node_map[static_cast<std::size_t>(id)];
            if (to == NO_ID) continue;
            if constexpr (HOLDS_NODE_PAYLOADS) {
                if (to != id) m_nodes[static_cast<std::size_t>(to)] = std::move(m_nodes[static_cast<std::size_t>(id)]);
            }
            m_first_fanout[to] = links_of(m_first_fanout[id]);
            m_last_fanout[to] = links_of(m_last_fanout[id]);
        }
        for (I id = 0; id < get_num_edge_slots(); ++id) {
            const I to = edge_map[static_cast<std::size_t>(id)];
            if (to == NO_ID) continue;
            EDGE moved = std::move(m_edges[static_cast<std::size_t>(id)]);
            moved.m_source = node_map[static_cast<std::size_t>(moved.m_source)];
            moved.m_target = node_map[static_cast<std::size_t>(moved.m_target)];
            m_edges[static_cast<std::size_t>(to)] = std::move(moved);
            m_next_fanout[to] = links_of(m_next_fanout[id]);
            m_prev_fanout[to] = links_of(m_prev_fanout[id]);
        }
        if constexpr (HOLDS_NODE_PAYLOADS) m_nodes.resize(static_cast<std::size_t>(nodes));
        m_edges.resize(static_cast<std::size_t>(edges));
        for (LINK_MAP* map : {&m_first_fanout, &m_last_fanout}) map->resize(static_cast<std::size_t>(nodes));
        for (LINK_MAP* map : {&m_next_fanout, &m_prev_fanout}) map->resize(static_cast<std::size_t>(edges));
        for (LINK_MAP* map : {&m_first_fanout, &m_last_fanout, &m_next_fanout, &m_prev_fanout}) map->shrink_to_fit();
        m_nodes.shrink_to_fit();
        m_edges.shrink_to_fit();
        m_first_node_id_on_free_list = NO_ID;
        m_first_edge_id_on_free_list = NO_ID;
    }

    // Empties the graph: no nodes, no edges, the maps' storage released.
    void clear() { *this = ADJACENCY_LIST(); }

    // ---- queries
    bool is_finalized() const { return node_count() != 0 && m_last_fanout.empty(); }
    // Node slots, valid or free, and the valid ones.
    I get_num_node_ids() const { return static_cast<I>(node_count()); }
    I get_num_valid_node_ids() const { return get_num_node_ids() - get_num_free_nodes(); }
    // Whether node slot `node` holds a node (false outside the slots).
    bool is_valid_node_id(I node) const {
        return node >= 0 && static_cast<std::size_t>(node) < m_first_fanout.size() &&
               m_first_fanout[node].m_fanout >= NO_ID;
    }
    // The payload of a node, unchecked (the shared empty payload when the
    // graph holds none).
    N& get_node_ref(I node) {
        if constexpr (HOLDS_NODE_PAYLOADS) {
            return m_nodes[static_cast<std::size_t>(node)];
        } else {
            static N s_payload;
            return s_payload;
        }
    }
    const N& get_node_ref(I node) const { return const_cast<ADJACENCY_LIST*>(this)->get_node_ref(node); }
    // The payload of an edge, unchecked.
    E& get_edge_data_ref(I edge) { return m_edges[static_cast<std::size_t>(edge)].m_data; }
    const E& get_edge_data_ref(I edge) const { return m_edges[static_cast<std::size_t>(edge)].m_data; }
    // Node and edge slots, live or free.
    I get_num_node_slots() const { return get_num_node_ids(); }
    I get_num_edge_slots() const { return static_cast<I>(m_edges.size()); }
    // Whether edge slot `edge_id` holds an edge (false outside the slots).
    bool is_edge_live(I edge_id) const {
        return edge_id >= 0 && static_cast<std::size_t>(edge_id) < m_next_fanout.size() &&
               m_next_fanout[edge_id].m_fanout >= NO_ID;
    }

    // The node payloads by node id (empty when the graph holds none).
    const std::vector<N>& get_nodes() const { return m_nodes; }
    const std::vector<EDGE>& get_edges() const { return m_edges; }
    const LINK_MAP& get_first_fanout() const { return m_first_fanout; }
    const LINK_MAP& get_next_fanout() const { return m_next_fanout; }
    const LINK_MAP& get_last_fanout() const { return m_last_fanout; }
    const LINK_MAP& get_prev_fanout() const { return m_prev_fanout; }
    I get_first_node_id_on_free_list() const { return m_first_node_id_on_free_list; }
    I get_first_edge_id_on_free_list() const { return m_first_edge_id_on_free_list; }

    // The stored members in the order of the stored form, handed to `visit`
    // (for libraries whose stored form brackets the parts as objects).
    template <typename F>
    void visit_stored_members(F&& visit) {
        visit(m_nodes, m_edges, m_first_fanout, m_next_fanout, m_last_fanout, m_prev_fanout,
              m_first_node_id_on_free_list, m_first_edge_id_on_free_list);
    }

    // ---- persistence (both directions)
    template <PDB_SEGMENT_VIEW SEG>
    KGL_LOCAL void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_nodes);
        PDB_XFR_MEMBER(segment, m_edges);
        PDB_XFR_MEMBER(segment, m_first_fanout);
        PDB_XFR_MEMBER(segment, m_next_fanout);
        PDB_XFR_MEMBER(segment, m_last_fanout);
        PDB_XFR_MEMBER(segment, m_prev_fanout);
        PDB_XFR_MEMBER(segment, m_first_node_id_on_free_list);
        PDB_XFR_MEMBER(segment, m_first_edge_id_on_free_list);
        segment.end_object();
        if constexpr (!HOLDS_NODE_PAYLOADS) {
            if (segment.is_reading()) take_stored_null_payloads(m_nodes.size());
        }
    }

    // For graphs without node payloads: after a read that gave m_nodes
    // `stored` payloads (0 in the current form, one per node in earlier
    // archives), drops them; a count that is not the node count is refused.
    KGL_LOCAL void take_stored_null_payloads(std::size_t stored) {
        static_assert(!HOLDS_NODE_PAYLOADS, "only graphs without node payloads");
        if (stored != 0 && stored != m_first_fanout.size()) {
            pdb_internal_error("a graph stores %zu node payloads for %zu nodes", stored, m_first_fanout.size());
        }
        m_nodes.clear();
        m_nodes.shrink_to_fit();
    }
    // The persistence entry of an instance, defined by the library that stores it.
    static const PDB_CLASS_THUNK<ADJACENCY_LIST> s_thunk;

  private:
    using HALF = I LINKS::*;

    // Node slots: the payloads held, or the entries of m_first_fanout when
    // the graph holds no payloads.
    std::size_t node_count() const {
        if constexpr (HOLDS_NODE_PAYLOADS) {
            return m_nodes.size();
        } else {
            return m_first_fanout.size();
        }
    }

    // The head of the node free list holds -2 minus the free node count.
    I get_num_free_nodes() const {
        const I head = m_first_node_id_on_free_list;
        return head == NO_ID ? I(0) : static_cast<I>(-2 - m_first_fanout[head].m_fanout);
    }

    // The maps of a graph that takes changes match their vectors in length
    // (a stored graph that does not is refused before anything is indexed).
    KGL_LOCAL void check_shape() const {
        KGL_CHECK(m_first_fanout.size() == node_count() && m_last_fanout.size() == node_count() &&
                      m_next_fanout.size() == m_edges.size() && m_prev_fanout.size() == m_edges.size(),
                  "map sizes match the node and edge counts");
    }
    KGL_LOCAL void check_node_id(I node) const {
        KGL_CHECK(node >= 0 && static_cast<std::size_t>(node) < node_count(), "node_id >= 0 && node_id < num_nodes");
    }

    // Appends edge `edge` to the list of `node` that the `half` links form.
    KGL_LOCAL void link_at_end(I edge, I node, HALF half) {
        LINKS& first = m_first_fanout.at(node);
        LINKS& last = m_last_fanout.at(node);
        if (first.*half == NO_ID) {
            first.*half = edge;
            last.*half = edge;
            m_prev_fanout[edge].*half = NO_ID;
            m_next_fanout[edge].*half = NO_ID;
            return;
        }
        const I old_last = last.*half;
        m_next_fanout.at(old_last).*half = edge;
        last.*half = edge;
        m_prev_fanout[edge].*half = old_last;
        m_next_fanout[edge].*half = NO_ID;
    }

    // Takes edge `edge` out of the list of `node` that the `half` links form.
    KGL_LOCAL void unlink(I edge, I node, HALF half) {
        const I prev = m_prev_fanout[edge].*half;
        const I next = m_next_fanout[edge].*half;
        if (prev == NO_ID) {
            m_first_fanout.at(node).*half = next;
        } else {
            m_next_fanout.at(prev).*half = next;
        }
        if (next == NO_ID) {
            m_last_fanout.at(node).*half = prev;
        } else {
            m_prev_fanout.at(next).*half = prev;
        }
    }

    std::vector<N> m_nodes;
    std::vector<EDGE> m_edges;
    LINK_MAP m_first_fanout;
    LINK_MAP m_next_fanout;
    LINK_MAP m_last_fanout;
    LINK_MAP m_prev_fanout;
    I m_first_node_id_on_free_list = NO_ID;
    I m_first_edge_id_on_free_list = NO_ID;
};

// Orders edge ids of one graph by the payloads of their target nodes.
template <typename GRAPH, typename LESS>
class COMPARE_EDGES_BY_TARGET {
  public:
    explicit COMPARE_EDGES_BY_TARGET(const GRAPH& graph, LESS less = LESS()) : m_graph(&graph), m_less(less) {}
    bool operator()(typename GRAPH::ID a, typename GRAPH::ID b) const {
        const auto& edges = m_graph->get_edges();
        return m_less(m_graph->get_node_ref(edges[static_cast<std::size_t>(a)].m_target),
                      m_graph->get_node_ref(edges[static_cast<std::size_t>(b)].m_target));
    }

  private:
    const GRAPH* m_graph;
    LESS m_less;
};

// Rebuilds `target` as a copy of `source` without free slots whose node ids
// follow the order of the node payloads (std::less) and whose edges run node
// by node in that order, each node's outgoing edges by target payload. Nodes
// that compare equal keep no defined order. `id_map` receives the new id of
// each node slot of `source`, -1 for a free slot.
template <typename I, typename N, typename E, typename EDGE_KIND, typename MAP_KIND>
KGL_LOCAL void construct_sorted_graph(const ADJACENCY_LIST<I, N, E, EDGE_KIND, MAP_KIND>& source,
                                      ADJACENCY_LIST<I, N, E, EDGE_KIND, MAP_KIND>& target, std::vector<I>& id_map) {
    using GRAPH = ADJACENCY_LIST<I, N, E, EDGE_KIND, MAP_KIND>;
    target.clear();
    std::vector<I> order;
    order.reserve(static_cast<std::size_t>(source.get_num_valid_node_ids()));
    for (I node = 0; node < source.get_num_node_ids(); ++node) {
        if (source.is_valid_node_id(node)) order.push_back(node);
    }
    std::sort(order.begin(), order.end(),
              [&](I a, I b) { return std::less<N>()(source.get_node_ref(a), source.get_node_ref(b)); });
    id_map.assign(static_cast<std::size_t>(source.get_num_node_ids()), I(-1));
    for (const I node : order) id_map[static_cast<std::size_t>(node)] = target.add_node(source.get_node_ref(node));
    const COMPARE_EDGES_BY_TARGET<GRAPH, std::less<N>> by_target(source);
    std::vector<I> fanout;
    for (const I node : order) {
        fanout.clear();
        for (I edge = source.get_first_fanout()[node].m_fanout; edge != GRAPH::NO_ID;
             edge = source.get_next_fanout()[edge].m_fanout) {
            fanout.push_back(edge);
        }
        std::sort(fanout.begin(), fanout.end(), by_target);
        for (const I edge : fanout) {
            const auto& stored = source.get_edges()[static_cast<std::size_t>(edge)];
            target.add_edge(id_map[static_cast<std::size_t>(stored.m_source)],
                            id_map[static_cast<std::size_t>(stored.m_target)], stored.m_data);
        }
    }
}

}  // namespace KGL
