// The current-netlist layer: which netlist it works on, typed fan-in walks
// and counts, edge ends, and delays in the current corner.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_corner_manager.h"
#include "tsm/tdb/tdb_manager.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdbg/tdbg_graph.h"

namespace {

// Takes a plain function pointer, so callers pass lambdas that capture nothing and build their own
// nodes and edges. Only the internal-error exception is turned into "condition/module" text; a
// different exception escapes and fails the test, and a normal return gives "no error".
std::string internal_error_of(void (*call)()) {
    try {
        call();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        return e.get_condition_text() + "/" + e.get_module_tag();
    }
    return "no error";
}

// Family and speed grade are fixed, so two corners differ only by model type, voltage and
// temperature.
TDB_TIMING_MODEL key(dat_timing_models type, int mv, int temperature) {
    return TDB_TIMING_MODEL(DEV_FAMILY_JADEON, DEV_SPEED_1, type, mv, temperature);
}

class TdbgGraph : public ::testing::Test {
  protected:
    TdbgGraph() {
        TDB_MANAGER::get().create_empty_tdb_netlist("top", "", false);
        nl = TDB_MANAGER::get().get_tdb_netlist();
    }
    // Deletes whatever netlist the manager holds at that moment, which may not be the one made in
    // the constructor. Some tests have already deleted it themselves, so the call has to tolerate
    // an empty manager.
    ~TdbgGraph() override { TDB_MANAGER::get().delete_tdb_netlist_in_memory(); }

    TDB_NODE* node(TDB_NODE_OBJ_TYPE type) { return nl->create_node(type, nullptr, 0, false, -1); }
    TDB_EDGE* edge(TDB_NODE* src, TDB_NODE* dst, TDB_EDGE_FANIN_TYPE type) {
        return nl->create_edge_internal(src, dst, type, -1);
    }

    // Borrowed from the manager. It dangles after delete_tdb_netlist_in_memory(), so fetch it
    // again before calling node() or edge().
    TDB_NETLIST* nl = nullptr;
};

}  // namespace

// Runs first in this binary: no netlist was announced yet.
TEST(TdbgNoNetlist, OverloadsReportTheMissingNetlist) {
    EXPECT_EQ(TDB_NODE::get_netlist(), nullptr);
    EXPECT_EQ(internal_error_of([] { TDB_EDGE().set_4_delays(1, 2, 3, 4); }), "TDB_NODE::m_netlist/TDBG");
    EXPECT_EQ(internal_error_of([] { TDB_EDGE().get_max_delay(); }), "TDB_NODE::m_netlist/TDBG");
    EXPECT_EQ(internal_error_of([] { TDB_NODE().fanin_edges_size(); }), "TDB_NODE::m_netlist/TDBG");
}

TEST_F(TdbgGraph, FollowsTheManagersNetlistAndForgetsADeletedOne) {
    // The fixture never hands the netlist to TDB_NODE, so a match means that creating it through
    // the manager was enough.
    EXPECT_EQ(TDB_NODE::get_netlist(), nl);
    TDB_MANAGER::get().delete_tdb_netlist_in_memory();
    EXPECT_EQ(TDB_NODE::get_netlist(), nullptr);
    EXPECT_EQ(internal_error_of([] { TDB_NODE().begin_fanout(); }), "TDB_NODE::m_netlist/TDBG");

    TDB_MANAGER::get().create_empty_tdb_netlist("second", "", false);
    // Needed because node() and edge() work through nl, which still points at the deleted netlist.
    nl = TDB_MANAGER::get().get_tdb_netlist();
    EXPECT_EQ(TDB_NODE::get_netlist(), nl);
    TDB_NODE* a = node(TDB_NODE_OBJ_COMB);
    TDB_NODE* b = node(TDB_NODE_OBJ_COMB);
    TDB_EDGE* e = edge(a, b, TDB_EDGE_FANIN_SYNCH);
    EXPECT_EQ(e->get_src_node(), a);
    EXPECT_EQ(b->fanin_edges_size(), 1);
}

// Edges into a register in three runs (clock, synch, asynch); newest first
// within a run. A combinational node sees one untyped chain.
TEST_F(TdbgGraph, TypedWalksAndCountsFollowTheRuns) {
    TDB_NODE* reg = node(TDB_NODE_OBJ_REG);
    TDB_NODE* comb = node(TDB_NODE_OBJ_COMB);
    TDB_NODE* src = node(TDB_NODE_OBJ_COMB);
    TDB_EDGE* clk = edge(src, reg, TDB_EDGE_FANIN_CLOCK);
    edge(src, reg, TDB_EDGE_FANIN_SYNCH);
    // The second synch edge is the one kept, since the newest edge heads its run and
    // begin_synch_edges() must return it.
    TDB_EDGE* synch = edge(src, reg, TDB_EDGE_FANIN_SYNCH);
    TDB_EDGE* asynch = edge(src, reg, TDB_EDGE_FANIN_ASYNCH);
    // The edge types differ on purpose: a combinational node ignores them, so both edges count in
    // each of its three walks.
    TDB_EDGE* into_comb = edge(src, comb, TDB_EDGE_FANIN_CLOCK);
    edge(src, comb, TDB_EDGE_FANIN_ASYNCH);

    struct CASE {
        TDB_NODE* node;
        int clock_id, synch_id, asynch_id;
        int clock_count, synch_count, asynch_count;
    };
    // Read from the node itself, so the table does not depend on which of the two edges heads the
    // chain.
    const int first_comb = comb->m_fanin_edges.m_first_edge;
    // The register has 1 clock, 2 synch and 1 asynch edge, and each walk must stop at the end of
    // its run. The combinational node reports 2 for each type because all walks cover the same
    // chain.
    const CASE cases[] = {
        {reg, clk->m_id, synch->m_id, asynch->m_id, 1, 2, 1},
        {comb, first_comb, first_comb, first_comb, 2, 2, 2},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.node->m_id);
        EXPECT_EQ(c.node->begin_clock_edges().get_id(), c.clock_id);
        EXPECT_EQ(c.node->begin_synch_edges().get_id(), c.synch_id);
        // Despite its general name, begin_fanin() starts at the asynch run of a register, and
        // fanin_edges_size() counts that run alone. The clock and synch edges are left out.
        EXPECT_EQ(c.node->begin_fanin().get_id(), c.asynch_id);
        EXPECT_EQ(c.node->begin_clock_edges_lite().m_id, c.clock_id);
        EXPECT_EQ(c.node->begin_synch_edges_lite().m_id, c.synch_id);
        EXPECT_EQ(c.node->begin_fanin_lite().m_id, c.asynch_id);
        EXPECT_EQ(c.node->deprecated_clock_edges_size(), c.clock_count);
        EXPECT_EQ(c.node->deprecated_synch_edges_size(), c.synch_count);
        EXPECT_EQ(c.node->fanin_edges_size(), c.asynch_count);
        EXPECT_FALSE(c.node->fanin_edges_empty());
    }
    // Fan-out is not split by type: four edges into the register plus two into the combinational
    // node.
    EXPECT_EQ(src->fanout_edges_size(), 6);
    EXPECT_EQ(src->begin_fanout().get_id(), src->m_fanout_edges.m_first_edge);
    EXPECT_EQ(src->begin_fanout_lite().m_id, src->m_fanout_edges.m_first_edge);
    EXPECT_EQ(comb->clock_edges_find_edge_with_source(src), comb->fanin_edges_find_edge_with_source(src));
    EXPECT_TRUE(reg->clock_edges_found(clk));
    // The clock edge does end at this register, but the plain fan-in search looks through the
    // asynch run only.
    EXPECT_FALSE(reg->fanin_edges_found(clk));
    (void)into_comb;
}

TEST_F(TdbgGraph, RegisterWithoutAsynchEdgeAndDestinationSearch) {
    TDB_NODE* reg = node(TDB_NODE_OBJ_REG);
    TDB_NODE* src = node(TDB_NODE_OBJ_COMB);
    TDB_EDGE* clk = edge(src, reg, TDB_EDGE_FANIN_CLOCK);
    // With no asynch edge the walk starts at the illegal id; it does not fall back to the clock
    // edge.
    EXPECT_EQ(reg->begin_fanin().get_id(), TDB_ILLEGAL_ID);
    EXPECT_EQ(reg->begin_fanin_lite().m_id, TDB_ILLEGAL_ID);
    EXPECT_EQ(reg->fanin_edges_size(), 0);
    EXPECT_TRUE(reg->fanin_edges_empty());
    EXPECT_TRUE(reg->synch_edges_empty());
    // The all-fanin walk ignores the runs and starts at the first edge of any type, here the clock
    // edge.
    EXPECT_EQ(reg->begin_all_fanin().get_id(), clk->m_id);
    EXPECT_EQ(reg->begin_all_fanin_lite().m_id, clk->m_id);
    // The asynch search misses the clock edge; the clock search finds it.
    EXPECT_EQ(src->fanout_edges_find_edge_with_destination(reg), clk);
    // Direction matters: the only edge runs from src to reg. No match gives null, whereas a null
    // argument is an internal error.
    EXPECT_EQ(reg->fanout_edges_find_edge_with_destination(src), nullptr);
    EXPECT_EQ(internal_error_of([] {
                  TDB_NODE n;
                  n.fanout_edges_find_edge_with_destination(nullptr);
              }),
              "dst_node != NULL/TDBG");
}

TEST_F(TdbgGraph, EdgeEndsAndInputTerminals) {
    TDB_NODE* a = node(TDB_NODE_OBJ_COMB);
    TDB_NODE* b = node(TDB_NODE_OBJ_COMB);
    TDB_EDGE* e = edge(a, b, TDB_EDGE_FANIN_ASYNCH);
    EXPECT_EQ(e->get_src_node(), a);
    EXPECT_EQ(e->get_dst_node(), b);
    EXPECT_EQ(e->get_dst_iterm(), nullptr);  // not an input-pin node
    EXPECT_EQ(e->get_iterm(), nullptr);
    TDB_EDGE dangling;
    EXPECT_EQ(dangling.get_src_node(), nullptr);
    EXPECT_EQ(dangling.get_dst_oterm(), nullptr);
    // Ends are stored as ids and looked up on each call, so an id without a node yields null
    // instead of an error.
    dangling.m_dst_node = 4711;  // no live node
    EXPECT_EQ(dangling.get_dst_node(), nullptr);
}

TEST_F(TdbgGraph, DelaysGoToTheCurrentCorner) {
    TDB_NODE* a = node(TDB_NODE_OBJ_COMB);
    TDB_NODE* b = node(TDB_NODE_OBJ_COMB);
    TDB_EDGE* e = edge(a, b, TDB_EDGE_FANIN_ASYNCH);
    const TDB_TIMING_MODEL slow = key(DAT_SLOW_MODEL, 900, 85);
    const TDB_TIMING_MODEL fast = key(DAT_FAST_MODEL, 900, 0);
    nl->get_corner_mgr()->insert_corner(slow, *nl);
    nl->get_corner_mgr()->insert_corner(fast, *nl);

    nl->get_corner_mgr()->change_corner(slow);
    // Setters write to the corner selected last, so change_corner() must come first.
    e->set_max_ic_delay(300);
    e->set_delay(100, TDB_MIN);
    const TDB_EDGE_DELAYS_PS ic = e->get_all_delays();
    // Writing the same 300 through the cell setter must leave the record equal to the snapshot;
    // adding it would give 600.
    e->set_max_cell_delay(300);
    EXPECT_EQ(e->get_all_delays(), ic);
    EXPECT_EQ(e->get_max_delay(), 300);
    EXPECT_EQ(e->get_min_delay(), 100);

    nl->get_corner_mgr()->change_corner(fast);
    // Nothing has been written in this corner yet, so the 300 must not show through.
    EXPECT_NE(e->get_max_delay(), 300);
    e->set_4_delays(40, 10, 50, 20);
    int max_rise = 0, min_rise = 0, max_fall = 0, min_fall = 0;
    e->get_4_delays(max_rise, min_rise, max_fall, min_fall);
    EXPECT_EQ((std::array<int, 4>{max_rise, min_rise, max_fall, min_fall}), (std::array<int, 4>{40, 10, 50, 20}));
    // With the transition undefined, the maximum is the larger of rise 40 and fall 50.
    EXPECT_EQ(e->get_delay(TDB_MAX, TDB_UNDEF), 50);

    nl->get_corner_mgr()->change_corner(slow);
    EXPECT_EQ(e->get_max_delay(), 300);
    e->add_delay(5, TDB_MAX);
    EXPECT_EQ(e->get_max_delay(), 305);

    b->set_tch_delay(7);
    EXPECT_EQ(b->get_tch_delay(), 7);
    nl->get_corner_mgr()->change_corner(fast);
    // The node's tch delay is kept per corner too: the 7 belongs to the slow one, and an unset
    // corner reads 0.
    EXPECT_EQ(b->get_tch_delay(), 0);
}

// The debug text names the node in the current netlist; without one it is
// the missing-netlist error.
TEST_F(TdbgGraph, DebugTextOfANode) {
    auto* info = new TDB_MOCK_NODE_INFO;
    info->set_name("top|u1|r");
    TDB_NODE* named = nl->create_node(TDB_NODE_OBJ_REG, info, 0, false, -1);
    TDB_NODE* bare = node(TDB_NODE_OBJ_COMB);
    // The text is built from id, type and name. Ids start at 0 in a fresh netlist, so creation
    // order matters here.
    EXPECT_EQ(named->debug_str(), "node 0 REG top|u1|r");
    EXPECT_EQ(named->debug_str(nl), named->debug_str());
    EXPECT_EQ(bare->debug_str(), "node 1 COMB NO_NAME");
    TDB_MANAGER::get().delete_tdb_netlist_in_memory();
    EXPECT_EQ(internal_error_of([] { TDB_NODE().debug_str(); }), "TDB_NODE::m_netlist/TDBG");
}
