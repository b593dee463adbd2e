// Walks over KGL::ADJACENCY_LIST: the topological walk from one node and the
// full depth-first search with edge classification.
//
// Topological walk
// ================
// begin_dfs_ids_traversal(start, graph) yields `start` first, then every node
// once all of its entering edges have been walked from yielded nodes:
//
//     for (auto it = KGL::begin_dfs_ids_traversal(start, graph),
//               end = KGL::end_dfs_ids_traversal(start, graph); it != end; ++it) visit(*it);
//
// After a node is yielded its leaving edges are walked in list order; a target
// is ready once all of its entering edges have been walked. The targets that one node readies go on the stack so that the first
// edge's target is on top, and the most recently readied node comes next. A
// node with an entering edge from a node the walk never reaches is never
// yielded, nor anything beyond it. Over TRANSPOSE_GRAPH(graph) the same walk
// goes backwards over entering edges (started from the end node).
//
// The walk is meant for acyclic graphs; on a cycle it still ends and yields
// each node at most once (a node once readied, or the start, is never readied
// again), and the order on acyclic graphs is unchanged by that guard.
//
// Depth-first search
// ==================
// DETAIL::DFS_ALGORITHM classifies every edge as tree, back, forward or cross
// edge; a graph has a cycle exactly when a back edge was found, and
// get_any_cycle() names the target of the first back edge, -1 when none.
//
// Errors: internal errors under the including library's module tag
// (KGL_MODULE_TAG of kgl_adjacency_list.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "kgl/kgl_adjacency_list.h"

#define KGL_DFS_CHECK(condition, text)                                                   \
    do {                                                                                 \
        if (!(condition)) [[unlikely]] {                                                 \
            ::MSG_INTERNAL_ERROR::report((text), KGL_MODULE_TAG, "h/kgl_dfs", __LINE__); \
        }                                                                                \
    } while (false)

namespace KGL {

// A graph seen with every edge reversed; holds a reference, owns nothing.
template <typename GRAPH>
class TRANSPOSE_GRAPH {
  public:
    explicit TRANSPOSE_GRAPH(const GRAPH& graph) : m_graph(&graph) {}
    const GRAPH& get_graph() const { return *m_graph; }

  private:
    const GRAPH* m_graph;
};

namespace DETAIL {

// Which link halves and which edge end a walk follows.
template <typename GRAPH>
struct WALK_VIEW {
    using I = typename GRAPH::ID;
    static const GRAPH& graph(const GRAPH& g) { return g; }
    static I first_out(const GRAPH& g, I node) { return g.get_first_fanout()[node].m_fanout; }
    static I next_out(const GRAPH& g, I edge) { return g.get_next_fanout()[edge].m_fanout; }
    static I head(const GRAPH& g, I edge) { return g.get_edges()[static_cast<std::size_t>(edge)].m_target; }
};
template <typename GRAPH>
struct WALK_VIEW<TRANSPOSE_GRAPH<GRAPH>> {
    using I = typename GRAPH::ID;
    static const GRAPH& graph(const TRANSPOSE_GRAPH<GRAPH>& g) { return g.get_graph(); }
    static I first_out(const GRAPH& g, I node) { return g.get_first_fanout()[node].m_fanin; }
    static I next_out(const GRAPH& g, I edge) { return g.get_next_fanout()[edge].m_fanin; }
    static I head(const GRAPH& g, I edge) { return g.get_edges()[static_cast<std::size_t>(edge)].m_source; }
};

}  // namespace DETAIL

// The topological walk (see the file comment). The countdown of a node is
// the number of its entering edges not yet walked, and DONE once the node is
// readied or is the start.
template <typename VIEWED>
class DFS_ITERATOR {
    using VIEW = DETAIL::WALK_VIEW<VIEWED>;
    using I = typename VIEW::I;

  public:
    DFS_ITERATOR(const VIEWED& graph, I current) : m_graph(&VIEW::graph(graph)), m_current(current) {}

    I get_current() const { return m_current; }

    DFS_ITERATOR& operator++() {
        const auto& g = *m_graph;
        const std::size_t height = m_stack.size();
        if (m_countdowns.empty()) start_countdowns(g);
        for (I edge = VIEW::first_out(g, m_current); edge != -1; edge = VIEW::next_out(g, edge)) {
            I& countdown = m_countdowns[static_cast<std::size_t>(VIEW::head(g, edge))];
            if (countdown == DONE) continue;  // only on a cycle
            if (--countdown == 0) {
                countdown = DONE;
                m_stack.push_back(VIEW::head(g, edge));
            }
        }
        std::reverse(m_stack.begin() + static_cast<std::ptrdiff_t>(height), m_stack.end());
        if (m_stack.empty()) {
            m_current = -1;
        } else {
            m_current = m_stack.back();
            m_stack.pop_back();
        }
        return *this;
    }

  private:
    static constexpr I DONE = -1;

    // Every node's countdown starts at its number of entering edges, counted
    // in one pass over the edge slots (cheaper than walking each node's
    // entering list on a large graph); the start is done from the outset.
    template <typename G>
    void start_countdowns(const G& g) {
        m_countdowns.assign(static_cast<std::size_t>(g.get_num_node_ids()), 0);
        for (I edge = 0; edge < g.get_num_edge_slots(); ++edge) {
            if (g.is_edge_live(edge)) ++m_countdowns[static_cast<std::size_t>(VIEW::head(g, edge))];
        }
        m_countdowns[static_cast<std::size_t>(m_current)] = DONE;
    }

    const typename std::remove_cvref_t<decltype(VIEW::graph(std::declval<const VIEWED&>()))>* m_graph;
    I m_current;
    std::vector<I> m_countdowns;
    std::vector<I> m_stack;
};

// Dereferences to the current node id; equal when the current ids are equal.
template <typename VIEWED>
class ID_ITERATOR_WRAPPER {
  public:
    using ID = typename DETAIL::WALK_VIEW<VIEWED>::I;
    explicit ID_ITERATOR_WRAPPER(DFS_ITERATOR<VIEWED> it) : m_it(std::move(it)) {}
    ID operator*() const { return m_it.get_current(); }
    ID_ITERATOR_WRAPPER& operator++() {
        ++m_it;
        return *this;
    }
    friend bool operator==(const ID_ITERATOR_WRAPPER& a, const ID_ITERATOR_WRAPPER& b) {
        return a.m_it.get_current() == b.m_it.get_current();
    }

  private:
    DFS_ITERATOR<VIEWED> m_it;
};

template <typename VIEWED>
ID_ITERATOR_WRAPPER<VIEWED> begin_dfs_ids_traversal(typename DETAIL::WALK_VIEW<VIEWED>::I start, const VIEWED& graph) {
    return ID_ITERATOR_WRAPPER<VIEWED>(DFS_ITERATOR<VIEWED>(graph, start));
}
template <typename VIEWED>
ID_ITERATOR_WRAPPER<VIEWED> end_dfs_ids_traversal(typename DETAIL::WALK_VIEW<VIEWED>::I, const VIEWED& graph) {
    return ID_ITERATOR_WRAPPER<VIEWED>(DFS_ITERATOR<VIEWED>(graph, -1));
}

// Calls visit(node) for every node the walk from `start` yields, in order.
template <typename VIEWED, typename VISIT>
void for_each_dfs_id(typename DETAIL::WALK_VIEW<VIEWED>::I start, const VIEWED& graph, VISIT&& visit) {
    if (start < 0) return;
    for (auto it = begin_dfs_ids_traversal(start, graph), end = end_dfs_ids_traversal(start, graph); !(it == end);
         ++it) {
        visit(*it);
    }
}

namespace DETAIL {

enum NODE_COLOR : std::uint8_t { WHITE = 0, GRAY = 1, BLACK = 2 };
enum EDGE_TYPE : std::uint8_t { TREE_EDGE = 0, BACK_EDGE = 1, FORWARD_EDGE = 2, CROSS_EDGE = 3 };

// The full depth-first search: every node is entered once; every edge gets
// its class. Used once: construct, init(), run(), then read the members.
template <typename GRAPH>
class DFS_ALGORITHM {
    using I = typename GRAPH::ID;

  public:
    explicit DFS_ALGORITHM(const GRAPH* graph, const std::vector<I>* order = nullptr)
        : m_ptr(graph), m_node_processing_order(order) {}

    void init() {
        KGL_DFS_CHECK(m_ptr != nullptr, "m_ptr != 0");
        const auto nodes = static_cast<std::size_t>(m_ptr->get_num_node_ids());
        const auto edges = static_cast<std::size_t>(m_ptr->get_num_edge_slots());
        m_time = 0;
        m_discover_time.resize(nodes, -1);
        m_finish_time.resize(nodes, -1);
        m_pred_node.resize(nodes, -1);
        m_pred_edge.resize(nodes, -1);
        m_discover_order.reserve(static_cast<std::size_t>(m_ptr->get_num_valid_node_ids()));
        m_finish_order.reserve(static_cast<std::size_t>(m_ptr->get_num_valid_node_ids()));
        m_node_colors.resize(2 * nodes, false);
        m_edge_types.resize(2 * edges, false);
        m_edge_type_counts.fill(0);
        m_first_edge_of_type.fill(-1);
        m_first_edge_source_of_type.fill(-1);
    }

    void run() {
        std::vector<I> stack;
        if (m_node_processing_order != nullptr) {
            KGL_DFS_CHECK(static_cast<I>(m_node_processing_order->size()) == m_ptr->get_num_valid_node_ids(),
                          "ID(m_node_processing_order->size()) == m_ptr->get_num_valid_node_ids()");
            for (const I node : *m_node_processing_order) {
                KGL_DFS_CHECK(m_ptr->is_valid_node_id(node), "m_ptr->is_valid_node_id( node_id )");
                if (get_node_color(node) != WHITE) continue;
                stack.assign(1, node);
                visit(stack);
            }
        } else {
            for (I node = 0; node < m_ptr->get_num_node_ids(); ++node) {
                if (m_ptr->is_valid_node_id(node)) stack.push_back(node);
            }
            visit(stack);
        }
        std::reverse(m_finish_order.begin(), m_finish_order.end());
    }

    NODE_COLOR get_node_color(I node) const {
        const auto bit = 2 * static_cast<std::size_t>(node);
        const bool entered = m_node_colors[bit];
        const bool finished = m_node_colors[bit + 1];
        KGL_DFS_CHECK(entered || !finished, "Invalid NODE_COLOR");
        return finished ? BLACK : entered ? GRAY : WHITE;
    }
    EDGE_TYPE get_edge_type(I edge) const {
        const auto bit = 2 * static_cast<std::size_t>(edge);
        return static_cast<EDGE_TYPE>(int(m_edge_types[bit]) | (int(m_edge_types[bit + 1]) << 1));
    }

    const GRAPH* m_ptr;
    const std::vector<I>* m_node_processing_order;
    I m_time = 0;
    std::vector<I> m_discover_time;
    std::vector<I> m_finish_time;
    std::vector<I> m_discover_order;
    std::vector<I> m_finish_order;
    std::vector<I> m_pred_node;
    std::vector<I> m_pred_edge;
    std::vector<bool> m_node_colors;
    std::vector<bool> m_edge_types;
    std::array<I, 4> m_edge_type_counts{};
    std::array<I, 4> m_first_edge_of_type{-1, -1, -1, -1};
    std::array<I, 4> m_first_edge_source_of_type{-1, -1, -1, -1};

  private:
    void set_color(I node, NODE_COLOR color) {
        const auto bit = 2 * static_cast<std::size_t>(node);
        m_node_colors[bit] = color != WHITE;
        m_node_colors[bit + 1] = color == BLACK;
    }
    void classify(I edge, I source, EDGE_TYPE type) {
        const auto bit = 2 * static_cast<std::size_t>(edge);
        m_edge_types[bit] = (type & 1) != 0;
        m_edge_types[bit + 1] = (type & 2) != 0;
        if (m_edge_type_counts[type] == 0) {
            m_first_edge_of_type[type] = edge;
            m_first_edge_source_of_type[type] = source;
        }
        ++m_edge_type_counts[type];
    }

    void visit(std::vector<I>& stack) {
        const GRAPH& g = *m_ptr;
        while (!stack.empty()) {
            const I u = stack.back();
            switch (get_node_color(u)) {
                case BLACK:
                    stack.pop_back();
                    break;
                case GRAY:
                    stack.pop_back();
                    set_color(u, BLACK);
                    m_finish_time[static_cast<std::size_t>(u)] = ++m_time;
                    m_finish_order.push_back(u);
                    break;
                case WHITE:
                    set_color(u, GRAY);
                    m_discover_time[static_cast<std::size_t>(u)] = ++m_time;
                    m_discover_order.push_back(u);
                    for (I e = g.get_first_fanout()[u].m_fanout; e != -1; e = g.get_next_fanout()[e].m_fanout) {
                        const I v = g.get_edges()[static_cast<std::size_t>(e)].m_target;
                        switch (get_node_color(v)) {
                            case WHITE:
                                classify(e, u, TREE_EDGE);
                                m_pred_node[static_cast<std::size_t>(v)] = u;
                                m_pred_edge[static_cast<std::size_t>(v)] = e;
                                stack.push_back(v);
                                break;
                            case GRAY:
                                classify(e, u, BACK_EDGE);
                                break;
                            case BLACK:
                                classify(e, u,
                                         m_discover_time[static_cast<std::size_t>(v)] <=
                                                 m_discover_time[static_cast<std::size_t>(u)]
                                             ? CROSS_EDGE
                                             : FORWARD_EDGE);
                                break;
                        }
                    }
                    break;
            }
        }
    }
};

}  // namespace DETAIL

// A node on a cycle of `graph` (the target of the first back edge), or -1.
template <typename GRAPH>
typename GRAPH::ID get_any_cycle(const GRAPH& graph) {
    DETAIL::DFS_ALGORITHM<GRAPH> dfs(&graph);
    dfs.init();
    dfs.run();
    if (dfs.m_edge_type_counts[DETAIL::BACK_EDGE] == 0) return -1;
    return graph.get_edges()[static_cast<std::size_t>(dfs.m_first_edge_of_type[DETAIL::BACK_EDGE])].m_target;
}

}  // namespace KGL
