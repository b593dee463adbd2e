// The topological walk (forwards and backwards, its guard on cycles), the
// depth-first search with edge classification, and the in-place transpose
// and compaction of the adjacency list.
#include "kgl/kgl_dfs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using GRAPH = KGL::ADJACENCY_LIST<int, int, int, KGL::DIRECTED_EDGE_T, KGL::DENSE_MAP_T>;
using DFS = KGL::DETAIL::DFS_ALGORITHM<GRAPH>;

#define KGL_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, DD_MODULE_TAG, text)

GRAPH make(int nodes, const std::vector<std::pair<int, int>>& edges) {
    GRAPH g(nodes, 0);
    for (const auto& [s, t] : edges) g.add_edge(s, t, 0);
    return g;
}

template <typename VIEWED>
std::vector<int> walk(int start, const VIEWED& g) {
    std::vector<int> order;
    KGL::for_each_dfs_id(start, g, [&](int n) { order.push_back(n); });
    return order;
}

constexpr int A = 0, B = 1, C = 2, D = 3, X = 4;

TEST(KglDfsWalk, YieldsEachNodeAfterAllItsEnteringEdges) {
    // a->b, a->c, b->d, c->d
    const GRAPH diamond = make(4, {{A, B}, {A, C}, {B, D}, {C, D}});
    EXPECT_EQ(walk(A, diamond), (std::vector<int>{A, B, C, D}));
    EXPECT_EQ(walk(D, KGL::TRANSPOSE_GRAPH<GRAPH>(diamond)), (std::vector<int>{D, B, C, A}));
    // d also entered from x, which a does not reach: d and beyond never come.
    const GRAPH blocked = make(5, {{A, B}, {A, C}, {B, D}, {C, D}, {X, D}});
    EXPECT_EQ(walk(A, blocked), (std::vector<int>{A, B, C}));
    // The most recently readied node comes next: c's target before b's.
    const GRAPH deep = make(5, {{A, B}, {A, C}, {C, D}, {B, X}});
    EXPECT_EQ(walk(A, deep), (std::vector<int>{A, B, X, C, D}));
}

TEST(KglDfsWalk, EndsOnCyclesYieldingEachNodeOnce) {
    struct CASE {
        const char* what;
        int nodes;
        std::vector<std::pair<int, int>> edges;
        std::vector<int> order;
    };
    const CASE cases[] = {
        // Every node of the ring has one entering edge: unguarded this never ends.
        {"ring back to the start", 3, {{A, B}, {B, C}, {C, A}}, {A, B, C}},
        {"ring behind the start", 4, {{A, B}, {B, C}, {C, D}, {D, B}}, {A}},
        {"self loop", 2, {{A, B}, {B, B}}, {A}},
        {"ring of single entries after a fork", 4, {{A, B}, {B, C}, {C, B}, {A, D}}, {A, D}},
    };
    for (const CASE& c : cases) {
        const GRAPH g = make(c.nodes, c.edges);
        EXPECT_EQ(walk(A, g), c.order) << c.what;
    }
    // A ring of single entries not through the start: b has two entering edges.
    const GRAPH ring = make(3, {{A, B}, {B, C}, {C, B}});
    EXPECT_EQ(walk(A, ring), (std::vector<int>{A}));
}

TEST(KglDfsSearch, ClassifiesEdgesAndFindsCycles) {
    // b is entered first (highest id on top), a from it; a's edge back to b closes the ring.
    EXPECT_EQ(KGL::get_any_cycle(make(2, {{A, B}, {B, A}})), B);
    EXPECT_EQ(KGL::get_any_cycle(make(3, {{A, B}, {A, C}, {B, C}})), -1);
    {
        const GRAPH g = make(2, {{A, B}, {B, A}});
        DFS dfs(&g);
        dfs.init();
        dfs.run();
        EXPECT_EQ(dfs.m_edge_type_counts[KGL::DETAIL::BACK_EDGE], 1);
        EXPECT_EQ(dfs.get_node_color(A), KGL::DETAIL::BLACK);
    }
    {
        // No edges: the highest id is entered first; reversed finishing order ascends.
        const GRAPH g(3, 0);
        DFS dfs(&g);
        dfs.init();
        dfs.run();
        EXPECT_EQ(dfs.m_discover_order, (std::vector<int>{2, 1, 0}));
        EXPECT_EQ(dfs.m_finish_order, (std::vector<int>{0, 1, 2}));
    }
    {
        // c is pushed from a and again from b before it is entered: two tree
        // edges, and b is its predecessor.
        const GRAPH g = make(3, {{A, C}, {A, B}, {B, C}});
        const std::vector<int> order{A};
        DFS dfs(&g, &order);
        dfs.init();
        KGL_EXPECT_INTERNAL_ERROR(dfs.run(), "ID(m_node_processing_order->size()) == m_ptr->get_num_valid_node_ids()");
        const std::vector<int> full{A, B, C};
        DFS ordered(&g, &full);
        ordered.init();
        ordered.run();
        EXPECT_EQ(ordered.m_edge_type_counts[KGL::DETAIL::BACK_EDGE], 0);
        EXPECT_EQ(ordered.m_edge_type_counts[KGL::DETAIL::TREE_EDGE], 3);
        EXPECT_EQ(ordered.m_pred_node[C], B);
    }
    DFS none(nullptr);
    KGL_EXPECT_INTERNAL_ERROR(none.init(), "m_ptr != 0");
}

TEST(KglAdjacencyListEdit, TransposeAndCompactKeepListOrder) {
    GRAPH g = make(4, {{A, B}, {A, C}, {B, D}, {C, D}});
    const GRAPH before = g;
    g.transpose();
    EXPECT_EQ(g.get_edges()[0].m_source, B);
    EXPECT_EQ(walk(D, g), (std::vector<int>{D, B, C, A}));
    g.transpose();
    EXPECT_EQ(walk(A, g), walk(A, before));

    // Free slots: node 1 (b) and its edges go; the rest close up in id order.
    g.remove_node(B);
    const int e = g.add_edge(A, D, 7);  // reuses a freed slot, last in a's list
    std::vector<int> map;
    g.compact(map);
    EXPECT_EQ(map, (std::vector<int>{0, -1, 1, 2}));
    EXPECT_EQ(g.get_num_node_ids(), 3);
    EXPECT_EQ(g.get_num_edge_slots(), 3);
    EXPECT_EQ(g.get_first_node_id_on_free_list(), -1);
    EXPECT_EQ(g.get_first_edge_id_on_free_list(), -1);
    std::vector<int> targets;
    for (int out = g.get_first_fanout()[0].m_fanout; out != -1; out = g.get_next_fanout()[out].m_fanout)
        targets.push_back(g.get_edges()[static_cast<std::size_t>(out)].m_target);
    EXPECT_EQ(targets, (std::vector<int>{1, 2}));  // c, then the new edge to d
    EXPECT_LT(e, 4);
    EXPECT_EQ(walk(0, g), (std::vector<int>{0, 1, 2}));
}

}  // namespace
