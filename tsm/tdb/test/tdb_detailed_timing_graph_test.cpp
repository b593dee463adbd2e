// Detailed timing values (delay text, transition union, node order, stored
// form) and the copy-on-write graph store (sharing, free slots, the sorted
// copy, finalised graphs, stored sharing).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"

namespace {

using GRAPH = TAPI_DETAILED_TIMING_GRAPH::GRAPH;
using XFR = PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>;
// An ordinary finite negative float, not a NaN, so the tests can compare it with == and it takes
// part in minimum and maximum like any other number.
constexpr float UNSET = DTM_ILLEGAL_FLOAT_DELAY;

// Sets the name alone; module, mode and transitions keep their defaults, which the union and
// removal tests rely on.
TAPI_DETAILED_TIMING_NODE node(const char* name) {
    TAPI_DETAILED_TIMING_NODE n;
    n.m_name = name;
    return n;
}
// Fills only the maximum rise-to-rise slot. The other seven delay slots stay unset and the type
// keeps its default.
TAPI_DETAILED_TIMING_ARC arc(float max_rr) {
    TAPI_DETAILED_TIMING_ARC a;
    a.m_delays[TAPI_TIMING_EDGE_DELAYS::MAX_RR] = max_rr;
    return a;
}

// Passes the same segment type, flag and root name as read() below, so a change to one call
// belongs in both.
std::vector<std::uint8_t> write(TDB_DETAILED_TIMING_MANAGER& store) {
    return pdb_write_root<XFR>(&store, true, "tdb_detailed_timing_graph");
}
std::unique_ptr<TDB_DETAILED_TIMING_MANAGER> read(const std::vector<std::uint8_t>& bytes) {
    return pdb_read_root<XFR, TDB_DETAILED_TIMING_MANAGER>(bytes, true, "tdb_detailed_timing_graph");
}

// Slots 0 to 3 print in lower case and 4 to 7 in upper case, with the upper-case ones first
// whatever order they were set in. Values are held in seconds and printed in picoseconds: 1.25e-10
// in slot 4 becomes "RR:125.0". Zero prints as a bare 0, and 5e-14, which is 0.05 ps, switches to
// exponent form.
TEST(TdbDetailedTimingValues, DelayTextListsSetSlotsMaximumFirst) {
    // Compared by bit pattern, so even a one-step change of the marker value fails here.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(DTM_ILLEGAL_FLOAT_DELAY), 0xFF61B1E6u);
    struct CASE {
        std::vector<std::pair<std::size_t, float>> slots;
        const char* text;
    };
    const CASE cases[] = {
        {{}, "no valid delays"},
        {{{2, 0.0f}}, "fr:0"},
        {{{0, 3e-12f}, {4, 1.25e-10f}}, "RR:125.0,rr:3.0"},
        {{{4, 1.25e-10f}, {3, 0.0f}}, "RR:125.0,ff:0"},
        {{{7, -2e-10f}}, "FF:-200.0"},
        {{{5, 5e-14f}}, "RF:5.000e-02"},
        {{{1, 1e-14f}, {6, 1e-9f}}, "FR:1000.0,rf:1.000e-02"},
    };
    for (const CASE& c : cases) {
        TAPI_TIMING_EDGE_DELAYS delays;
        for (const auto& [slot, value] : c.slots) delays[slot] = value;
        // Starts non-empty to show that dump() replaces the text rather than appending to it, also
        // when no slot is set.
        std::string out = "stale";
        delays.dump(out);
        EXPECT_EQ(out, c.text);
    }
}

// Each transition slot gets a different mix of set and unset values, so that the maximum and
// minimum rules are seen with and without a missing operand.
TEST(TdbDetailedTimingValues, UnionWidensMaximaAndNarrowsMinima) {
    TAPI_DETAILED_TIMING_NODE a = node("a");
    TAPI_DETAILED_TIMING_NODE b = node("b");
    b.m_module = "m";
    b.m_transitions[TAPI_DETAILED_TIMING_NODE::MAX_RISE].m_transition_time_ns = 0.3f;
    a.m_transitions[TAPI_DETAILED_TIMING_NODE::MAX_FALL].m_c1_pf = 0.5f;
    b.m_transitions[TAPI_DETAILED_TIMING_NODE::MAX_FALL].m_c1_pf = 0.4f;
    a.m_transitions[TAPI_DETAILED_TIMING_NODE::MIN_RISE].m_transition_time_ns = 0.2f;
    a.m_transitions[TAPI_DETAILED_TIMING_NODE::MIN_FALL].m_r = 7.0f;
    b.m_transitions[TAPI_DETAILED_TIMING_NODE::MIN_FALL].m_r = 3.0f;
    // Unset counts as a very low number. A maximum therefore ignores it (unset and 0.3 give 0.3),
    // while a minimum is taken over by it (0.2 and unset give unset). With both sides set, 0.5 and
    // 0.4 give 0.5 as maximum, and 7 and 3 give 3 as minimum.
    a.union_transitions(b);
    EXPECT_EQ(a.m_transitions[TAPI_DETAILED_TIMING_NODE::MAX_RISE].m_transition_time_ns, 0.3f);
    EXPECT_EQ(a.m_transitions[TAPI_DETAILED_TIMING_NODE::MAX_FALL].m_c1_pf, 0.5f);
    EXPECT_EQ(a.m_transitions[TAPI_DETAILED_TIMING_NODE::MIN_RISE].m_transition_time_ns, UNSET);
    EXPECT_EQ(a.m_transitions[TAPI_DETAILED_TIMING_NODE::MIN_FALL].m_r, 3.0f);
    EXPECT_EQ(a.m_name, "a");
    // The union touches transitions only: a's empty module is not filled from b's "m".
    EXPECT_EQ(a.m_module, "");

    std::vector<TAPI_DETAILED_TIMING_NODE> nodes = {node("b"), node("a"), node("ab")};
    std::sort(nodes.begin(), nodes.end(), std::less<TAPI_DETAILED_TIMING_NODE>());
    // Name order is a, ab, b. Joined, these give "aabb", which no other order of the three names
    // produces.
    EXPECT_EQ(nodes[0].m_name + nodes[1].m_name + nodes[2].m_name, "aabb");
}

TEST(TdbDetailedTimingGraph, CopiesShareUntilOneIsChanged) {
    TAPI_DETAILED_TIMING_GRAPH empty;
    EXPECT_FALSE(empty.m_graph);
    // A default graph holds no record at all; the first make_writable() creates one, with no nodes
    // and with start and end at -1.
    TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH& fresh = empty.make_writable();
    EXPECT_EQ(fresh.m_graph.get_num_node_ids(), 0);
    EXPECT_EQ(fresh.m_instance_uid, "");
    EXPECT_EQ(fresh.m_start, -1);
    EXPECT_EQ(empty.get_end(), -1);
    EXPECT_EQ(&empty.make_writable(), &fresh);  // unshared: changed in place

    TAPI_DETAILED_TIMING_GRAPH first;
    // This reference stays good across the later make_writable() call because nothing shares the
    // record yet. Once a copy exists, make_writable() may move the caller to a new record.
    GRAPH& g = first.make_writable().m_graph;
    const int n0 = g.add_node(node("in"));
    const int n1 = g.add_node(node("out"));
    g.add_edge(n0, n1, arc(1e-10f));
    first.make_writable().m_end = n1;

    TAPI_DETAILED_TIMING_GRAPH copy = first;
    EXPECT_EQ(first.m_graph.use_count(), 2);
    EXPECT_EQ(&copy.get_graph(), &first.get_graph());
    // The record has two holders here, so copy gets its own before the change. Node ids and the
    // end node carry over, which is why n0 and n1 can still be used on it.
    GRAPH& changed = copy.make_writable().m_graph;
    EXPECT_NE(&changed, &first.get_graph());
    changed.get_node_ref(n0).m_name = "renamed";
    changed.add_edge(n1, n0, arc(2e-10f));
    EXPECT_EQ(first.m_graph.use_count(), 1);
    EXPECT_EQ(copy.m_graph.use_count(), 1);
    EXPECT_EQ(first.get_graph().get_node_ref(n0).m_name, "in");
    EXPECT_EQ(first.get_graph().get_edges().size(), 1u);
    EXPECT_EQ(first.get_graph().get_edges()[0].m_data.m_delays[TAPI_TIMING_EDGE_DELAYS::MAX_RR], 1e-10f);
    EXPECT_EQ(copy.get_end(), n1);

    TAPI_DETAILED_TIMING_GRAPH assigned;
    assigned = copy;
    assigned = first;  // releases copy's record
    EXPECT_EQ(copy.m_graph.use_count(), 1);
    EXPECT_EQ(first.m_graph.use_count(), 2);
}

// Covers edges first and then nodes, since both keep removed slots on a free list that hands back
// the most recently removed id first.
TEST(TdbDetailedTimingGraph, FreeSlotsAreCountedAndReused) {
    GRAPH g(4, node("n"));
    std::vector<int> edges;
    // Even edge ids run 0 to 2 and odd ones run 1 to 3, so ids 3 and 5 removed below are both
    // parallel arcs from node 1 to node 3.
    for (int i = 0; i < 6; ++i) edges.push_back(g.add_edge(i % 2, 2 + i % 2, arc(float(i) * 1e-12f)));
    // A new edge from a node with leaving edges goes to the tail of its list.
    const int last = g.add_edge(0, 3, arc(0.0f));
    EXPECT_EQ(g.get_last_fanout()[0].m_fanout, last);

    g.remove_edge(1, 3, 3);
    g.remove_edge(1, 3, 5);
    EXPECT_EQ(g.get_first_edge_id_on_free_list(), 5);
    // The mark in a free slot is a count, not the id of the next free slot: -3 for the first slot
    // freed, -4 for the second. Edge 5 followed by 3 and, further down, node 0 followed by 2 both
    // show -4.
    EXPECT_EQ(g.get_next_fanout()[5].m_fanout, -4);
    EXPECT_EQ(g.get_next_fanout()[5].m_fanin, -4);
    EXPECT_EQ(g.get_next_fanout()[3].m_fanout, -3);
    // A freed edge gets its default payload back, so old delays do not linger in the slot.
    EXPECT_EQ(g.get_edges()[5].m_data.m_type, "COMB");
    EXPECT_EQ(g.get_edges()[5].m_data.m_delays[TAPI_TIMING_EDGE_DELAYS::MAX_RR], UNSET);
    EXPECT_EQ(g.add_edge(0, 2, arc(0.0f)), 5);
    EXPECT_EQ(g.add_edge(0, 2, arc(0.0f)), 3);

    // Removing a node removes its edges first; its id is reused later.
    g.remove_node(2);
    g.remove_node(0);
    EXPECT_EQ(g.get_first_node_id_on_free_list(), 0);
    EXPECT_EQ(g.get_first_fanout()[0].m_fanout, -4);
    EXPECT_EQ(g.get_first_fanout()[0].m_fanin, -4);
    EXPECT_EQ(g.get_first_fanout()[2].m_fanout, -3);
    EXPECT_FALSE(g.is_valid_node_id(2));
    EXPECT_EQ(g.get_num_valid_node_ids(), 2);
    EXPECT_EQ(g.get_node_ref(0).m_name, "");
    // Freed edge slots still lie within the slot count, so a walk over ids has to skip those that
    // are not live.
    for (int e = 0; e < g.get_num_edge_slots(); ++e) {
        if (!g.is_edge_live(e)) continue;
        EXPECT_NE(g.get_edges()[e].m_source, 0);
        EXPECT_NE(g.get_edges()[e].m_target, 2);
    }
    EXPECT_EQ(g.get_first_fanout()[1].m_fanout, 1);  // node 1 keeps its edges to 3
    EXPECT_EQ(g.add_node(node("x")), 0);
    EXPECT_EQ(g.add_node(node("y")), 2);
    EXPECT_EQ(g.get_num_valid_node_ids(), 4);
    // The reused node starts with an empty fan-out list; the free mark of -4 must not survive in
    // it.
    EXPECT_EQ(g.get_first_fanout()[0].m_fanout, -1);
}

TEST(TdbDetailedTimingGraph, SortedCopyFollowsNodeAndTargetNames) {
    GRAPH g;
    const int c = g.add_node(node("c"));
    const int a = g.add_node(node("a"));
    const int b = g.add_node(node("b"));
    const int gone = g.add_node(node("z"));
    g.add_edge(a, c, arc(1e-12f));
    g.add_edge(a, b, arc(2e-12f));
    g.add_edge(c, a, arc(3e-12f));
    g.remove_node(gone);

    GRAPH sorted;
    // The destination is filled beforehand to show that its old contents are discarded.
    sorted.add_node(node("stale"));
    std::vector<int> id_map;
    KGL::construct_sorted_graph(g, sorted, id_map);
    // Indexed by old id and giving the new one: c goes from 0 to 2, a from 1 to 0, b from 2 to 1,
    // and the removed node maps to -1.
    EXPECT_EQ(id_map, (std::vector<int>{2, 0, 1, -1}));
    ASSERT_EQ(sorted.get_num_node_ids(), 3);
    EXPECT_EQ(sorted.get_node_ref(0).m_name, "a");
    EXPECT_EQ(sorted.get_node_ref(2).m_name, "c");
    ASSERT_EQ(sorted.get_edges().size(), 3u);
    // a's edges first, b before c; then c's edge to a.
    EXPECT_EQ(sorted.get_edges()[0].m_target, 1);
    EXPECT_EQ(sorted.get_edges()[0].m_data.m_delays[TAPI_TIMING_EDGE_DELAYS::MAX_RR], 2e-12f);
    EXPECT_EQ(sorted.get_edges()[1].m_target, 2);
    EXPECT_EQ(sorted.get_edges()[2].m_source, 2);
    EXPECT_EQ(sorted.get_edges()[2].m_target, 0);
    // The hole left by the removed node is not copied; the new ids are dense.
    EXPECT_EQ(sorted.get_first_node_id_on_free_list(), -1);
}

TEST(TdbDetailedTimingGraph, FinalisedGraphRefusesChanges) {
    EXPECT_THROW(GRAPH(-1, node("n")), MSG_INTERNAL_ERROR_EXCEPTION);
    // A stored graph that dropped its last-fanout map is finalised.
    TDB_DETAILED_TIMING_MANAGER store;
    TAPI_DETAILED_TIMING_GRAPH graph;
    GRAPH& g = graph.make_writable().m_graph;
    g.add_node(node("a"));
    g.add_node(node("b"));
    g.add_edge(0, 1, arc(0.0f));
    store.m_detailed_graphs.insert_impl(1, graph);
    std::vector<std::uint8_t> bytes = write(store);
    std::unique_ptr<TDB_DETAILED_TIMING_MANAGER> back = read(bytes);
    // The map entry is the only holder of this record, so the reference points at the stored graph
    // itself and not at a detached copy.
    GRAPH& read_graph = back->m_detailed_graphs.find(1)->second.make_writable().m_graph;
    // Emptying the last-fanout map while nodes remain is what makes is_finalized() true. The
    // accessor returns a const reference, hence the cast.
    const_cast<KGL::ID_MAP<int, GRAPH::LINKS, KGL::DENSE_MAP_T>&>(read_graph.get_last_fanout()).clear();
    ASSERT_TRUE(read_graph.is_finalized());
    EXPECT_THROW(read_graph.add_edge(0, 1, arc(0.0f)), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(read_graph.add_node(node("c")), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(read_graph.remove_node(0), MSG_INTERNAL_ERROR_EXCEPTION);
}

// One record is stored under keys 4 and 9 and an empty graph under 11, so that sharing and the
// missing record both go through the archive.
TEST(TdbDetailedTimingGraph, StoredGraphsKeepValuesAndSharing) {
    TDB_DETAILED_TIMING_MANAGER store;
    TAPI_DETAILED_TIMING_GRAPH graph;
    TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH& inner = graph.make_writable();
    TAPI_DETAILED_TIMING_NODE pin = node("u1|o");
    pin.m_mode = "normal";
    pin.m_transitions[TAPI_DETAILED_TIMING_NODE::MIN_FALL].m_rd = 0.125f;
    inner.m_graph.add_node(pin);
    inner.m_graph.add_node(node("u2|i"));
    inner.m_graph.add_node(node("gone"));
    TAPI_DETAILED_TIMING_ARC net = arc(1.5e-10f);
    // Negative zero equals zero under ==, so only the bitwise comparison further down can tell
    // whether its sign was kept.
    net.m_delays[TAPI_TIMING_EDGE_DELAYS::MIN_FF] = -0.0f;
    net.m_type = "NET_RC";
    inner.m_graph.add_edge(0, 1, net);
    inner.m_graph.add_edge(1, 2, arc(0.0f));
    // Also removes edge 1, which enters node 2. The stored graph thus has one free node and one
    // free edge, and both free lists have to come back.
    inner.m_graph.remove_node(2);
    inner.m_instance_uid = "inst";
    inner.m_corner_uid = "slow";
    inner.m_start = 0;
    inner.m_end = 1;
    store.m_detailed_graphs.insert_impl(4, graph);
    store.m_detailed_graphs.insert_impl(9, graph);
    store.m_detailed_graphs.insert_impl(11, TAPI_DETAILED_TIMING_GRAPH());
    const std::vector<std::uint8_t> bytes = write(store);

    std::unique_ptr<TDB_DETAILED_TIMING_MANAGER> back = read(bytes);
    ASSERT_NE(back, nullptr);
    const TAPI_DETAILED_TIMING_GRAPH& a = back->m_detailed_graphs.find(4)->second;
    const TAPI_DETAILED_TIMING_GRAPH& b = back->m_detailed_graphs.find(9)->second;
    EXPECT_FALSE(back->m_detailed_graphs.find(11)->second.m_graph);
    // Compares record addresses: two records with equal contents would not pass.
    EXPECT_EQ(a.m_graph.get_ref(), b.m_graph.get_ref());
    EXPECT_EQ(a.m_graph.use_count(), 2);  // the holders read, not the three written
    const GRAPH& g = a.get_graph();
    EXPECT_EQ(g.get_nodes()[0].m_mode, "normal");
    EXPECT_EQ(g.get_nodes()[0].m_transitions, pin.m_transitions);
    EXPECT_EQ(g.get_num_valid_node_ids(), 2);
    EXPECT_EQ(g.get_first_node_id_on_free_list(), 2);
    EXPECT_EQ(g.get_first_edge_id_on_free_list(), 1);
    const TAPI_DETAILED_TIMING_ARC& arc_back = g.get_edges()[0].m_data;
    for (std::size_t slot = 0; slot < TAPI_TIMING_EDGE_DELAYS::NUM_DELAYS; ++slot)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(arc_back.m_delays[slot]),
                  std::bit_cast<std::uint32_t>(net.m_delays[slot]));
    EXPECT_EQ(arc_back.m_type, "NET_RC");
    EXPECT_EQ(a.m_graph->m_corner_uid, "slow");
    EXPECT_EQ(a.m_graph->m_start, 0);
    EXPECT_EQ(a.get_end(), 1);

    // Damaged archives end the read with the persistence error.
    for (std::size_t cut : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 5}) {
        // Names the failing length in the test output, since one loop body serves all three cuts.
        SCOPED_TRACE(cut);
        std::vector<std::uint8_t> damaged(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        pdb_error_of([&] { read(damaged); });
    }
}

}  // namespace
