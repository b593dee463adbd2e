// The adjacency-list graph: construction, list order, removal and the free
// list, the checks of removal, finalised graphs and the persisted form.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kgl/kgl_adjacency_list.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_round_trip.h"

// The entries of the graph instances these tests store (a library that stores
// a graph defines those of its own instance).
#define KGL_TEST_UNIT "kgl/test/kgl_adjacency_list_test"
// These four definitions are templates themselves, so each serves whichever instance of its class
// the tests below store. Every entry takes its own address, the type and its size, and
// KGL_TEST_UNIT with __LINE__ as the place of its definition.
template <typename I, typename N, typename E, typename K, typename M>
const PDB_CLASS_THUNK<KGL::ADJACENCY_LIST<I, N, E, K, M>> KGL::ADJACENCY_LIST<I, N, E, K, M>::s_thunk(
    &s_thunk, 0u, false, false, typeid(ADJACENCY_LIST), sizeof(ADJACENCY_LIST), "KGL", KGL_TEST_UNIT, __LINE__);
template <typename I, typename E, typename K>
const PDB_CLASS_THUNK<KGL::STORED_EDGE<I, E, K>> KGL::STORED_EDGE<I, E, K>::s_thunk(&s_thunk, 0u, false, false,
                                                                                    typeid(STORED_EDGE),
                                                                                    sizeof(STORED_EDGE), "KGL",
                                                                                    KGL_TEST_UNIT, __LINE__);
template <typename I, typename V, typename M>
const PDB_CLASS_THUNK<KGL::ID_MAP<I, V, M>> KGL::ID_MAP<I, V, M>::s_thunk(&s_thunk, 0u, false, false, typeid(ID_MAP),
                                                                          sizeof(ID_MAP), "KGL", KGL_TEST_UNIT,
                                                                          __LINE__);
template <typename I, typename K>
const PDB_CLASS_THUNK<KGL::ID_FANOUT_FANIN_PAIR<I, K>> KGL::ID_FANOUT_FANIN_PAIR<I, K>::s_thunk(
    &s_thunk, 0u, false, false, typeid(ID_FANOUT_FANIN_PAIR), sizeof(ID_FANOUT_FANIN_PAIR), "KGL", KGL_TEST_UNIT,
    __LINE__);

namespace {

using GRAPH = KGL::ADJACENCY_LIST<int, int, int, KGL::DIRECTED_EDGE_T, KGL::DENSE_MAP_T>;
using LINKS = GRAPH::LINKS;

// The text is the wording of the condition that failed, so rewording a check in the graph breaks
// the tests that quote it.
#define KGL_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, DD_MODULE_TAG, text)

// The edges met walking a node's outgoing (or incoming) list forwards from
// its first entry, and backwards from its last entry.
std::vector<int> walk(const GRAPH& g, int node, int LINKS::*half) {
    std::vector<int> edges;
    // The member pointer picks one half of every LINKS value: the maps named fanout carry the
    // outgoing link in m_fanout and the incoming link in m_fanin, so one loop serves both lists.
    for (int e = g.get_first_fanout()[node].*half; e != -1; e = g.get_next_fanout()[e].*half) edges.push_back(e);
    return edges;
}
std::vector<int> walk_back(const GRAPH& g, int node, int LINKS::*half) {
    std::vector<int> edges;
    for (int e = g.get_last_fanout()[node].*half; e != -1; e = g.get_prev_fanout()[e].*half) {
        // Inserting at the front turns the backward walk into forward order again, so both walks
        // compare with the same expected vector.
        edges.insert(edges.begin(), e);
    }
    return edges;
}
// Checks both lists of a node in both directions, because a wrong last or previous link would not
// show in a forward walk. The graph must not be finalised, since the backward walks need the last
// and previous maps.
void expect_lists(const GRAPH& g, int node, const std::vector<int>& out, const std::vector<int>& in) {
    EXPECT_EQ(walk(g, node, &LINKS::m_fanout), out) << "outgoing of " << node;
    EXPECT_EQ(walk_back(g, node, &LINKS::m_fanout), out) << "outgoing of " << node << " backwards";
    EXPECT_EQ(walk(g, node, &LINKS::m_fanin), in) << "incoming of " << node;
    EXPECT_EQ(walk_back(g, node, &LINKS::m_fanin), in) << "incoming of " << node << " backwards";
}

TEST(KglAdjacencyList, SizedConstructionAndNodeAddition) {
    // The second argument is the payload of the initial nodes; with no nodes the 7 appears
    // nowhere, and the first added node gets id 0.
    GRAPH empty(0, 7);
    EXPECT_TRUE(empty.get_nodes().empty());
    EXPECT_TRUE(empty.get_first_fanout().empty());
    EXPECT_FALSE(empty.is_finalized());
    EXPECT_EQ(empty.add_node(5), 0);
    EXPECT_EQ(empty.get_nodes(), std::vector<int>{5});

    GRAPH three(3, 7);
    EXPECT_EQ(three.get_nodes(), (std::vector<int>{7, 7, 7}));
    // A default LINKS has -1 in both halves, which marks a node with no edges in either direction.
    EXPECT_EQ(three.get_first_fanout().get_container(), std::vector<LINKS>(3));
    EXPECT_EQ(three.get_last_fanout().get_container(), std::vector<LINKS>(3));
    EXPECT_TRUE(three.get_edges().empty());
    EXPECT_EQ(three.get_first_node_id_on_free_list(), -1);
    EXPECT_EQ(three.get_first_edge_id_on_free_list(), -1);
    EXPECT_EQ(three.add_node(9), 3);
    EXPECT_EQ(three.get_last_fanout()[3], LINKS{});

    KGL_EXPECT_INTERNAL_ERROR(GRAPH(-1, 0), "num_nodes >= 0");
}

TEST(KglAdjacencyList, ListsKeepInsertionOrderThroughRemovals) {
    GRAPH g(4, 0);
    const int e1 = g.add_edge(0, 1, 10);
    const int e2 = g.add_edge(0, 2, 20);
    // Runs parallel to e1. Edges between the same two nodes stay separate entries, told apart only
    // by id.
    const int e3 = g.add_edge(0, 1, 30);
    const int e4 = g.add_edge(3, 1, 40);
    // A loop is in both lists of its node: it is the sole outgoing edge of node 2 and comes after
    // e2 among the incoming ones.
    const int loop = g.add_edge(2, 2, 50);
    expect_lists(g, 0, {e1, e2, e3}, {});
    expect_lists(g, 1, {}, {e1, e3, e4});
    expect_lists(g, 2, {loop}, {e2, loop});
    EXPECT_EQ(g.get_edges()[e2].m_source, 0);
    EXPECT_EQ(g.get_edges()[e2].m_target, 2);
    EXPECT_EQ(g.get_edges()[e2].m_data, 20);

    // Middle, then first, then last of a list.
    g.remove_edge(0, 2, e2);
    expect_lists(g, 0, {e1, e3}, {});
    // e2 was also the first incoming edge of node 2, so the one removal had to unlink it from two
    // lists and make the loop the new first entry.
    expect_lists(g, 2, {loop}, {loop});
    g.remove_edge(0, 1, e1);
    expect_lists(g, 0, {e3}, {});
    expect_lists(g, 1, {}, {e3, e4});
    g.remove_edge(3, 1, e4);
    expect_lists(g, 1, {}, {e3});
    // The only outgoing edge of a node: both ends go back to -1.
    g.remove_edge(0, 1, e3);
    EXPECT_EQ(g.get_first_fanout()[0].m_fanout, -1);
    EXPECT_EQ(g.get_last_fanout()[0].m_fanout, -1);
    expect_lists(g, 1, {}, {});
    g.remove_edge(2, 2, loop);
    expect_lists(g, 2, {}, {});
    // The slot stays in the edge vector after removal, with both ends at -1 and the payload reset,
    // so the ids of other edges do not shift.
    EXPECT_EQ(g.get_edges()[loop].m_source, -1);
    EXPECT_EQ(g.get_edges()[loop].m_target, -1);
    EXPECT_EQ(g.get_edges()[loop].m_data, 0);
}

TEST(KglAdjacencyList, FreedSlotsAreEncodedAndReusedLastFreedFirst) {
    GRAPH g(2, 0);
    // Even ids run from 0 to 1 and odd ids from 1 to 0, so removing 5 and 9 has to name source 1
    // and target 0.
    for (int i = 0; i < 10; ++i) g.add_edge(i % 2, 1 - i % 2, i);
    g.remove_edge(1, 0, 5);
    g.remove_edge(1, 0, 9);
    // A freed slot holds a value below -1 in both halves, which no live edge's link can be: -3 for
    // the first slot freed here, -4 for the second.
    EXPECT_EQ(g.get_next_fanout()[5], (LINKS{-3, -3}));
    EXPECT_EQ(g.get_next_fanout()[9], (LINKS{-4, -4}));
    // The free list is chained through the previous map: head 9 leads to 5, which was freed before
    // it, and 5 leads to -1, the end.
    EXPECT_EQ(g.get_prev_fanout()[9], (LINKS{5, 5}));
    EXPECT_EQ(g.get_prev_fanout()[5], (LINKS{-1, -1}));
    EXPECT_EQ(g.get_first_edge_id_on_free_list(), 9);
    EXPECT_FALSE(g.is_edge_live(5));
    EXPECT_FALSE(g.is_edge_live(9));
    EXPECT_TRUE(g.is_edge_live(8));
    // Ids outside the slots, here one past the last of ten and -1, are answered with false,
    // whereas remove_edge raises an internal error for them.
    EXPECT_FALSE(g.is_edge_live(10));
    EXPECT_FALSE(g.is_edge_live(-1));

    EXPECT_EQ(g.add_edge(0, 1, 100), 9);
    EXPECT_EQ(g.get_first_edge_id_on_free_list(), 5);
    EXPECT_EQ(g.add_edge(0, 1, 101), 5);
    EXPECT_EQ(g.get_first_edge_id_on_free_list(), -1);
    // With the free list used up, the edge vector grows again and the new id is the old slot
    // count, 10.
    EXPECT_EQ(g.add_edge(0, 1, 102), 10);
    // Reused slots join the ends of their lists like new ones.
    expect_lists(g, 0, {0, 2, 4, 6, 8, 9, 5, 10}, {1, 3, 7});
    EXPECT_EQ(g.get_edges()[9].m_data, 100);
}

TEST(KglAdjacencyList, RemovalRefusesSlotsThatAreNotTheGivenLiveEdge) {
    GRAPH g(3, 0);
    const int a = g.add_edge(0, 1, 1);
    const int b = g.add_edge(1, 2, 2);
    g.remove_edge(0, 1, a);
    // Copies of the maps with slot a already free, so that any partial unlinking by a refused
    // removal shows up afterwards.
    const std::vector<LINKS> next_before = g.get_next_fanout().get_container();
    const std::vector<LINKS> prev_before = g.get_prev_fanout().get_container();

    struct CASE {
        const char* what;
        int source, target, edge;
        const char* text;
    };
    // The expected texts also fix the order of the checks. Slot a, once freed, has ends of -1 and
    // would fail the comparison of ends too, yet the liveness check is the one reported. With two
    // slots, 2 is the first id out of range.
    const CASE cases[] = {
        {"second removal", 0, 1, a, "is_edge_live(edge_id)"},
        {"wrong source", 0, 2, b, "m_edges[edge_id].m_source == source && m_edges[edge_id].m_target == target"},
        {"wrong target", 1, 1, b, "m_edges[edge_id].m_source == source && m_edges[edge_id].m_target == target"},
        {"beyond the slots", 1, 2, 2, "edge_id >= 0 && edge_id < num_edges"},
        {"negative", 1, 2, -1, "edge_id >= 0 && edge_id < num_edges"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        KGL_EXPECT_INTERNAL_ERROR(g.remove_edge(c.source, c.target, c.edge), c.text);
    }
    // Nothing changed: the free list holds one slot and the next edge reuses it.
    EXPECT_EQ(g.get_next_fanout().get_container(), next_before);
    EXPECT_EQ(g.get_prev_fanout().get_container(), prev_before);
    expect_lists(g, 1, {b}, {});
    // Slot a is handed out once and the list is then empty; had the refused second removal queued
    // it again, the head would not be -1 here.
    EXPECT_EQ(g.add_edge(2, 0, 3), a);
    EXPECT_EQ(g.get_first_edge_id_on_free_list(), -1);

    // The source and the target go through a check with the same wording: with three nodes, 3 is
    // too high as a target and -1 too low as a source.
    KGL_EXPECT_INTERNAL_ERROR(g.add_edge(0, 3, 0), "node_id >= 0 && node_id < num_nodes");
    KGL_EXPECT_INTERNAL_ERROR(g.add_edge(-1, 0, 0), "node_id >= 0 && node_id < num_nodes");
}

// ---------------------------------------------------------------- persistence
// The graph (or mirror) transferred in place.
template <typename T>
std::vector<std::uint8_t> write(T& object) {
    // The flag and the name must match those in read, which takes these bytes back.
    return pdb_write_value<PDB_SEGMENT>(object, true, "kgl");
}
template <typename T>
void read(const std::vector<std::uint8_t>& bytes, T& object) {
    pdb_read_value<PDB_SEGMENT>(object, bytes, true, "kgl");
}

void expect_same(const GRAPH& a, const GRAPH& b) {
    EXPECT_EQ(a.get_nodes(), b.get_nodes());
    // The sizes must agree before the loop indexes both vectors, hence ASSERT, which leaves this
    // function on a mismatch.
    ASSERT_EQ(a.get_edges().size(), b.get_edges().size());
    for (std::size_t i = 0; i < a.get_edges().size(); ++i) {
        EXPECT_EQ(a.get_edges()[i].m_source, b.get_edges()[i].m_source) << i;
        EXPECT_EQ(a.get_edges()[i].m_target, b.get_edges()[i].m_target) << i;
        EXPECT_EQ(a.get_edges()[i].m_data, b.get_edges()[i].m_data) << i;
    }
    EXPECT_EQ(a.get_first_fanout().get_container(), b.get_first_fanout().get_container());
    EXPECT_EQ(a.get_next_fanout().get_container(), b.get_next_fanout().get_container());
    EXPECT_EQ(a.get_last_fanout().get_container(), b.get_last_fanout().get_container());
    EXPECT_EQ(a.get_prev_fanout().get_container(), b.get_prev_fanout().get_container());
    EXPECT_EQ(a.get_first_node_id_on_free_list(), b.get_first_node_id_on_free_list());
    EXPECT_EQ(a.get_first_edge_id_on_free_list(), b.get_first_edge_id_on_free_list());
}

TEST(KglAdjacencyListPersistence, RoundTripKeepsListsAndFreeList) {
    GRAPH g(3, 4);
    g.add_edge(0, 1, 11);
    const int freed = g.add_edge(1, 2, 12);
    g.add_edge(2, 0, 13);
    g.remove_edge(1, 2, freed);

    // The target starts with a node and an edge of its own, so the comparison fails if reading
    // adds to the old content instead of replacing it.
    GRAPH copy(1, 99);
    copy.add_edge(0, 0, 1);
    read(write(g), copy);
    expect_same(g, copy);
    // The copy goes on where the original stopped: the freed slot is reused.
    EXPECT_EQ(copy.add_edge(2, 1, 14), freed);
    // The reused slot has the lower id, 1, but follows edge 2, because list order is the order of
    // adding and not of ids.
    expect_lists(copy, 2, {2, freed}, {});
    expect_lists(copy, 1, {}, {0, freed});
}

// The persisted members written one by one, in their stored order, by a
// record of its own: two node slots (slot 1 free), a loop on node 0 (edge 0)
// and a free edge slot (1); m_last_fanout is dropped, as a finalised graph has
// it, unless a test adds it.
struct MIRROR {
    std::vector<int> m_nodes{3, 4};
    std::vector<GRAPH::EDGE> m_edges{GRAPH::EDGE{0, 0, 7}, GRAPH::EDGE{-1, -1, 0}};
    GRAPH::LINK_MAP m_first_fanout;
    GRAPH::LINK_MAP m_next_fanout;
    GRAPH::LINK_MAP m_last_fanout;
    GRAPH::LINK_MAP m_prev_fanout;
    int m_first_node_id_on_free_list = 1;
    int m_first_edge_id_on_free_list = 1;

    MIRROR() {
        // Edge 0 is the first entry of both lists of node 0, being a loop, and its next and
        // previous links are -1 as it is alone in them. Edge slot 1 carries -3 as the only freed
        // slot, and its previous link of -1 ends the free list.
        m_first_fanout.push_back(LINKS{0, 0});
        m_first_fanout.push_back(LINKS{-1, -1});
        m_next_fanout.push_back(LINKS{-1, -1});
        m_next_fanout.push_back(LINKS{-3, -3});
        m_prev_fanout.push_back(LINKS{-1, -1});
        m_prev_fanout.push_back(LINKS{-1, -1});
    }
    void operator<<(PDB_SEGMENT& segment) {
        // The record opens under the graph's own entry, so that the bytes can be read back as a
        // GRAPH. The transfers below must keep this order, or the graph would read one member's
        // data into another.
        segment.begin_object(GRAPH::s_thunk, this);
        m_nodes << segment;
        m_edges << segment;
        m_first_fanout << segment;
        m_next_fanout << segment;
        m_last_fanout << segment;
        m_prev_fanout << segment;
        segment.xfr(m_first_node_id_on_free_list);
        segment.xfr(m_first_edge_id_on_free_list);
        segment.end_object();
    }
};

TEST(KglAdjacencyListPersistence, StoredOrderAndFinalisedGraphsRefuseChanges) {
    MIRROR mirror;
    GRAPH g;
    read(write(mirror), g);
    EXPECT_EQ(g.get_nodes(), (std::vector<int>{3, 4}));
    ASSERT_EQ(g.get_edges().size(), 2u);
    EXPECT_EQ(g.get_edges()[0].m_target, 0);
    EXPECT_EQ(g.get_edges()[0].m_data, 7);
    EXPECT_EQ(g.get_first_fanout()[0], (LINKS{0, 0}));
    EXPECT_EQ(g.get_next_fanout()[1], (LINKS{-3, -3}));
    EXPECT_TRUE(g.get_last_fanout().empty());
    EXPECT_EQ(g.get_first_node_id_on_free_list(), 1);
    EXPECT_EQ(g.get_first_edge_id_on_free_list(), 1);
    EXPECT_TRUE(g.is_edge_live(0));
    EXPECT_FALSE(g.is_edge_live(1));

    // No flag for this is stored: the empty m_last_fanout beside existing nodes decides it, even
    // though m_prev_fanout is still filled here.
    EXPECT_TRUE(g.is_finalized());
    KGL_EXPECT_INTERNAL_ERROR(g.add_node(5), "!is_finalized()");
    KGL_EXPECT_INTERNAL_ERROR(g.add_edge(0, 1, 5), "!is_finalized()");
    // Edge 0 really runs from 0 to 0, so these ends are wrong as well; the text shows that the
    // finalised check comes before the others.
    KGL_EXPECT_INTERNAL_ERROR(g.remove_edge(0, 1, 0), "!is_finalized()");
    EXPECT_EQ(g.get_nodes().size(), 2u);
}

TEST(KglAdjacencyList, FinalizedGraphKeepsItsListsAndTakesNoChange) {
    GRAPH g(3, 0);
    g.add_edge(0, 1, 10);
    g.add_edge(2, 1, 11);
    g.finalize();
    EXPECT_TRUE(g.is_finalized());
    EXPECT_TRUE(g.get_last_fanout().empty());
    EXPECT_TRUE(g.get_prev_fanout().empty());
    std::vector<int> fanin;
    // Only the first and next maps survive finalising, so the lists can still be walked forwards
    // but not backwards.
    for (int e = g.get_first_fanout()[1].m_fanin; e != -1; e = g.get_next_fanout()[e].m_fanin) fanin.push_back(e);
    EXPECT_EQ(fanin, (std::vector<int>{0, 1}));
    KGL_EXPECT_INTERNAL_ERROR(g.add_edge(0, 2, 5), "!is_finalized()");
    KGL_EXPECT_INTERNAL_ERROR(g.finalize(), "!is_finalized()");

    GRAPH empty;
    empty.finalize();  // nothing to finalise
    // A graph without nodes has an empty m_last_fanout anyway, so it does not count as finalised
    // and can still take nodes.
    EXPECT_FALSE(empty.is_finalized());
}

TEST(KglAdjacencyListPersistence, StoredFreeNodeSlotIsReusedFirst) {
    // The mirror's graph with its m_last_fanout kept: not finalised.
    MIRROR mirror;
    // One entry for each of the two nodes: edge 0 is the last in both lists of node 0, and the
    // free slot 1 holds the end of the node free list.
    mirror.m_last_fanout.push_back(LINKS{0, 0});
    mirror.m_last_fanout.push_back(LINKS{-1, -1});
    GRAPH g;
    read(write(mirror), g);
    EXPECT_FALSE(g.is_finalized());
    // Slot 1 is at the head of the node free list; its m_fanout half of
    // m_last_fanout (-1 here) becomes the new head.
    EXPECT_EQ(g.add_node(8), 1);
    EXPECT_EQ(g.get_nodes(), (std::vector<int>{3, 8}));
    EXPECT_EQ(g.get_first_fanout()[1], LINKS{});
    EXPECT_EQ(g.get_last_fanout()[1], LINKS{});
    EXPECT_EQ(g.get_first_node_id_on_free_list(), -1);
    EXPECT_EQ(g.add_node(9), 2);
    // The edge free list was stored too, so the new edge takes slot 1 and joins node 0's incoming
    // list behind the loop.
    EXPECT_EQ(g.add_edge(1, 0, 6), 1);
    expect_lists(g, 0, {0}, {0, 1});

    // A stored graph whose maps do not match its vectors takes no change.
    MIRROR bad;
    // One entry for two nodes: the map is not empty, so the graph is not finalised, but its size
    // is wrong. Reading accepts this, and the mismatch is reported at the first change.
    bad.m_last_fanout.push_back(LINKS{});
    GRAPH broken;
    read(write(bad), broken);
    KGL_EXPECT_INTERNAL_ERROR(broken.add_node(1), "map sizes match the node and edge counts");
}

}  // namespace
