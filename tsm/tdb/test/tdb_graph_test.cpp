// The timing graph: fan-in and fan-out chains, edge walks, node and edge
// creation and deletion with their notifications, and the stores the
// netlist keeps in step.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "tsm/tdb/tdb_netlist.h"

namespace {

// Node info for tests: the name it reports is the text given at construction, whatever instance
// name or format is asked for. serialize() writes nothing, so a name would not survive being
// stored; the stored-form test below creates its nodes with null info instead.
class NAMED_INFO : public STA_NODE_INFO {
  public:
    explicit NAMED_INFO(std::string name = "") : m_name(std::move(name)) {}
    void serialize(PDB_SEGMENT&) override {}
    // The copy comes from new, so the caller has to take it over.
    TDB_NODE_INFO* clone() const override { return new NAMED_INFO(*this); }
    void get_node_string_name(std::string& out, HDB_INSTANCE_NAME*, HDB_HPATH_FORMAT_TYPE) const override {
        out = m_name;
    }

  private:
    std::string m_name;
};

// Records every event as text, in delivery order.
struct RECORDER : TDB_CALLBACK_INTERFACE {
    // Events keep the id as text, not a pointer, so they can still be compared after the node or
    // edge is gone.
    std::vector<std::string> events;
    void tdb_callback_node_create(TDB_NODE* n) override { events.push_back("node+" + std::to_string(n->m_id)); }
    void tdb_callback_node_delete(TDB_NODE* n) override { events.push_back("node-" + std::to_string(n->m_id)); }
    void tdb_callback_edge_create(TDB_EDGE* e, TDB_NETLIST*) override {
        events.push_back("edge+" + std::to_string(e->m_id));
    }
    void tdb_callback_edge_delete(TDB_EDGE* e, TDB_NETLIST* nl) override {
        // Observers see the edge still linked.
        const bool linked = e->get_src_node(nl)->fanout_edges_found(nl, e);
        // The suffix appears only when the source's fan-out chain no longer holds the edge.
        // Expected lists with a plain "edge-N" therefore also check that the callback runs before
        // the edge is unlinked.
        events.push_back("edge-" + std::to_string(e->m_id) + (linked ? "" : "(unlinked)"));
    }
    // Walks the callback enum from 0 up to TDB_CALLBACK_NUM_EVENTS, so a newly added event kind is
    // attached as well. Kinds that RECORDER does not override add no text to the list.
    void attach_all(TDB_NETLIST& nl) {
        for (unsigned e = 0; e < TDB_CALLBACK_NUM_EVENTS; ++e)
            nl.attach_or_detach_observer(static_cast<TDB_CALLBACK_TYPE>(e), this, true);
    }
};

// Collects the ids in walk order, so comparing the result with a list checks the chain's order as
// well as its contents. The iterator is taken by value and the caller's own copy does not move.
std::vector<int> ids(TDB_EDGE_ITER it) {
    std::vector<int> out;
    for (; !it.at_end(); ++it) out.push_back(it.get_id());
    return out;
}

// googletest builds a new fixture for each TEST_F, so each test starts with an empty netlist and
// ids counted from 0. Several tests rely on this when they use literal ids such as get_node(1).
class TdbGraph : public ::testing::Test {
  protected:
    // Passing false and -1 lets the netlist choose the id. The name is built from the size of the
    // id space before the call, so it matches the id only while no id is being reused: with ids 0
    // to 2 handed out and 1 free, the new node is named n3 but gets id 1.
    TDB_NODE* node(TDB_NODE_OBJ_TYPE type = TDB_NODE_OBJ_COMB) {
        return nl.create_node(type, new NAMED_INFO("n" + std::to_string(nl.get_node_id_space())), 0, false, -1);
    }
    // The -1 leaves the choice of edge id to the netlist.
    TDB_EDGE* edge(TDB_NODE* src, TDB_NODE* dst, TDB_EDGE_FANIN_TYPE type = TDB_EDGE_FANIN_ASYNCH) {
        return nl.create_edge_internal(src, dst, type, -1);
    }
    TDB_CORNER* corner() { return nl.get_current_internal_corner(); }

    TDB_NETLIST nl;
};

TEST_F(TdbGraph, NewNetlistHasOneDefaultCornerAndAnEmptyGraph) {
    EXPECT_EQ(nl.get_corner_mgr()->get_corners().size(), 1u);
    EXPECT_FALSE(corner()->get_timing_model().is_initialized());
    EXPECT_EQ(nl.get_num_nodes(), 0);
    EXPECT_TRUE(nl.m_structure_changed);
    EXPECT_TRUE(nl.m_delay_changed);
    EXPECT_EQ(nl.get_timing_model(), "");
    EXPECT_EQ(nl.get_timing_model_type(), DAT_INVALID_MODEL);
    EXPECT_EQ(nl.m_re_hop_mgr->m_netlist, &nl);
    EXPECT_EQ(corner()->m_netlist, &nl);
    EXPECT_EQ(TDB_EDGE().m_flags, 0x110000u);
    EXPECT_EQ(TDB_EDGE().get_delay_element(), TDB_CELL);
    EXPECT_EQ(TDB_EDGE().get_fanin_type(), TDB_EDGE_FANIN_ASYNCH);
}

// On a register the fan-in chain runs clock, synch, asynch, with the newest edge first inside each
// type. The edges below are made as a, c, s, c2 with ids 0 to 3, so the chain reads 3, 1, 2, 0.
TEST_F(TdbGraph, FaninChainIsSortedByTypeNewestFirstAndTypedWalksSeeTheirRun) {
    TDB_NODE* src = node();
    TDB_NODE* reg = node(TDB_NODE_OBJ_REG);
    const int a = edge(src, reg, TDB_EDGE_FANIN_ASYNCH)->m_id;
    const int c = edge(src, reg, TDB_EDGE_FANIN_CLOCK)->m_id;
    const int s = edge(src, reg, TDB_EDGE_FANIN_SYNCH)->m_id;
    const int c2 = edge(src, reg, TDB_EDGE_FANIN_CLOCK)->m_id;
    EXPECT_EQ(ids(reg->begin_all_fanin(&nl)), (std::vector<int>{c2, c, s, a}));
    EXPECT_EQ(ids(reg->begin_clock_edges(&nl)), (std::vector<int>{c2, c}));
    EXPECT_EQ(ids(reg->begin_synch_edges(&nl)), (std::vector<int>{s}));
    EXPECT_EQ(ids(reg->begin_fanin(&nl)), (std::vector<int>{a}));
    EXPECT_EQ(reg->deprecated_clock_edges_size(&nl), 2);
    EXPECT_TRUE(reg->synch_edges_found(&nl, nl.get_edge(s)));
    EXPECT_FALSE(reg->synch_edges_found(&nl, nl.get_edge(a)));
    // The clock edge is in this chain, but a search for the synch type looks only at the synch run
    // and so misses it.
    EXPECT_FALSE(reg->m_fanin_edges.found(&nl, nl.get_edge(c), TDB_EDGE_FANIN_SYNCH));
    // Both clock edges start at src. The search returns the first match in the chain, which is the
    // newer c2, not c.
    EXPECT_EQ(reg->clock_edges_find_edge_with_source(&nl, src), nl.get_edge(c2));
    // The source's fan-out chain runs newest first.
    EXPECT_EQ(ids(src->begin_fanout(&nl)), (std::vector<int>{c2, s, c, a}));

    // A combinational node's typed walks cover the whole chain.
    TDB_NODE* comb = node();
    for (TDB_EDGE_FANIN_TYPE t :
         {TDB_EDGE_FANIN_ASYNCH, TDB_EDGE_FANIN_CLOCK, TDB_EDGE_FANIN_SYNCH, TDB_EDGE_FANIN_CLOCK})
        edge(src, comb, t);
    // Only two of the four edges are clock edges, yet the walk yields four; on the register above
    // the same call gave just its clock run. The kind of node decides this, not the types of its
    // edges.
    EXPECT_EQ(ids(comb->begin_clock_edges(&nl)).size(), 4u);
    EXPECT_EQ(comb->fanin_edges_size(&nl), 4);
}

TEST_F(TdbGraph, RemovingEdgesRelinksTheirNeighbours) {
    TDB_NODE* src = node();
    TDB_NODE* dst = node();
    TDB_EDGE* e1 = edge(src, dst);
    TDB_EDGE* e2 = edge(src, dst);
    TDB_EDGE* e3 = edge(src, dst);
    // The chain is e3, e2, e1 and the middle edge goes. This takes e2 out of the chain without
    // deleting it, which is why its own links can still be read below.
    src->m_fanout_edges.remove_edge(&nl, e2);
    EXPECT_EQ(ids(src->begin_fanout(&nl)), (std::vector<int>{e3->m_id, e1->m_id}));
    EXPECT_EQ(e3->m_fanout_next_edge, e1->m_id);
    EXPECT_EQ(e1->m_fanout_prev_edge, e3->m_id);
    // A removed edge must not keep pointing at its former neighbours, so both of its links go back
    // to the illegal id.
    EXPECT_EQ(e2->m_fanout_next_edge, TDB_ILLEGAL_ID);
    EXPECT_EQ(e2->m_fanout_prev_edge, TDB_ILLEGAL_ID);

    TDB_NODE* lone = node();
    TDB_EDGE* only = edge(src, lone);
    // Removing the sole edge has to reset the chain's head too; an illegal first id is how an
    // empty chain looks.
    lone->m_fanin_edges.remove_edge(&nl, only);
    EXPECT_EQ(lone->m_fanin_edges.m_first_edge, TDB_ILLEGAL_ID);
}

TEST_F(TdbGraph, SwapDestinationInsertsBySortedType) {
    TDB_NODE* src = node();
    TDB_NODE* reg = node(TDB_NODE_OBJ_REG);
    TDB_NODE* other = node();
    const int a = edge(src, reg, TDB_EDGE_FANIN_ASYNCH)->m_id;
    const int c = edge(src, reg, TDB_EDGE_FANIN_CLOCK)->m_id;
    TDB_EDGE* moved = edge(src, other, TDB_EDGE_FANIN_CLOCK);
    // The swap changes the type along with the destination. The edge was made as a clock edge but
    // enters reg as synch, so it lands between c and a. Had it kept its old type, being the newest
    // it would have come before c.
    moved->swap_dst_node(&nl, reg, TDB_EDGE_FANIN_SYNCH);
    EXPECT_EQ(ids(reg->begin_all_fanin(&nl)), (std::vector<int>{c, moved->m_id, a}));
    EXPECT_EQ(other->m_fanin_edges.m_first_edge, TDB_ILLEGAL_ID);
    // Changing the source leaves the old source's fan-out chain and joins the new one's; both ends
    // are checked.
    moved->swap_src_node(&nl, other);
    EXPECT_EQ(ids(other->begin_fanout(&nl)), (std::vector<int>{moved->m_id}));
    EXPECT_FALSE(src->fanout_edges_found(&nl, moved));
    EXPECT_THROW(moved->swap_src_node(&nl, nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(TdbGraph, NodeIdsAreReusedSmallestFirstAndTrailingIdsTrimmed) {
    TDB_NODE* n0 = node();
    TDB_NODE* n1 = node();
    TDB_NODE* n2 = node();
    EXPECT_EQ((std::vector<int>{n0->m_id, n1->m_id, n2->m_id}), (std::vector<int>{0, 1, 2}));
    // Deleting a node in the middle leaves a hole at id 1, which the next automatic id fills.
    nl.delete_node(n1, false);
    EXPECT_EQ(node()->m_id, 1);
    // Id 2 is the last one, so deleting it shrinks the id space from 3 to 2 and leaves no hole.
    // The next node then gets 2 by growing the space again.
    nl.delete_node(nl.get_node(2), false);
    EXPECT_EQ(nl.get_node_id_space(), 2);
    EXPECT_EQ(node()->m_id, 2);

    TDB_NETLIST fresh;
    // With true, the caller's id is used as given. Taking 5 in an empty netlist makes the id space
    // 6 and leaves 0 to 4 free, so the next automatic id is 0.
    fresh.create_node(TDB_NODE_OBJ_PIN, nullptr, 0, true, 5);
    EXPECT_EQ(fresh.get_node_id_space(), 6);
    EXPECT_EQ(fresh.create_node(TDB_NODE_OBJ_COMB, nullptr, 0, false, -1)->m_id, 0);
    // Three refusals: a requested id already in use, a negative requested id, and a node kind
    // outside the enum even though its id would have been chosen automatically.
    EXPECT_THROW(fresh.create_node(TDB_NODE_OBJ_COMB, nullptr, 0, true, 5), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(fresh.create_node(TDB_NODE_OBJ_COMB, new NAMED_INFO, 0, true, -3), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(fresh.create_node(static_cast<TDB_NODE_OBJ_TYPE>(7), new NAMED_INFO, 0, false, -1),
                 MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(TdbGraph, NodeKindsSetTheirFlags) {
    EXPECT_EQ(node(TDB_NODE_OBJ_COMB)->m_flags, 0u);
    EXPECT_EQ(node(TDB_NODE_OBJ_REG)->m_flags, static_cast<unsigned>(TDB_REG_FLAG));
    EXPECT_EQ(node(TDB_NODE_OBJ_PIN)->m_flags, static_cast<unsigned>(TDB_PIN_FLAG));
    // The three nodes above got ids 0, 1 and 2 in turn, so id 1 is the register.
    EXPECT_TRUE(nl.get_node(1)->is_keeper());
    EXPECT_EQ(nl.get_node(1)->get_sta_type(), TDB_BURIED_TYPE);
    TDB_NODE* port = node();
    port->set_flags(TDB_INPUT_FLAG);
    // The same kind of node, with info attached, counts as a port once it carries the input flag.
    EXPECT_EQ(port->get_sta_type(), TDB_PORT_TYPE);
    // A node created without info has no STA type, whatever its kind would otherwise suggest.
    TDB_NODE* bare = nl.create_node(TDB_NODE_OBJ_COMB, nullptr, 0, false, -1);
    EXPECT_EQ(bare->get_sta_type(), TDB_NON_STA_TYPE);
}

TEST_F(TdbGraph, NewEdgeExtendsEveryCornerTableWithZeros) {
    TDB_NODE* a = node();
    TDB_NODE* b = node();
    for (int i = 0; i < 3; ++i) edge(a, b);
    ASSERT_EQ(corner()->m_edge_delays.size(), 3u);
    // Corner tables are indexed by edge id. The last entry is made non-zero so that growing the
    // table by repeating it, instead of adding zeros, would show up in entry 3.
    corner()->m_edge_delays[2].m_delays = {1, 2, 3, 4};
    TDB_EDGE* e = edge(a, b);
    EXPECT_EQ(e->m_id, 3);
    ASSERT_EQ(corner()->m_edge_delays.size(), 4u);
    EXPECT_EQ(corner()->m_edge_delays[3], TDB_EDGE_DELAY{});
    EXPECT_EQ(e->get_delay(TDB_MAX, TDB_RR, corner()), 0);
    // The new table entry is all zeros, yet RF reads as unset on this edge, which was never made
    // non-unate. A zero in the table thus does not mean that every transition reads as 0.
    EXPECT_EQ(e->get_delay(TDB_MAX, TDB_RF, corner()), TDB_UNSET_DELAY);
    EXPECT_THROW(nl.create_edge_internal(a, nullptr, TDB_EDGE_FANIN_SYNCH, -1), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_EQ(nl.get_edge_id_space(), 4);  // a refused edge takes no id
}

TEST_F(TdbGraph, DeletingANodeDeletesFaninThenFanoutEdgesThenTheNode) {
    TDB_NODE* in1 = node();
    TDB_NODE* in2 = node();
    TDB_NODE* mid = node();
    TDB_NODE* out = node();
    const int f1 = edge(in1, mid)->m_id;
    const int f2 = edge(in2, mid)->m_id;
    const int g = edge(mid, out)->m_id;
    // Attached only after the graph is built, so the list holds nothing but the events of the
    // deletion.
    RECORDER rec;
    rec.attach_all(nl);
    nl.delete_node(mid, false);
    // Fan-in goes newest first, then fan-out, then the node: edge-1, edge-0, edge-2, node-2. The
    // node has to come last, since its edges are still linked to it when their callbacks run.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"edge-" + std::to_string(f2), "edge-" + std::to_string(f1),
                                                    "edge-" + std::to_string(g), "node-2"}));
    // The neighbours' chains must lose the edges too, or they would hold ids of deleted edges.
    EXPECT_EQ(in1->fanout_edges_size(&nl), 0);
    EXPECT_EQ(out->fanin_edges_size(&nl), 0);
    EXPECT_EQ(nl.get_num_edges(), 0);
    EXPECT_EQ(nl.get_node(2), nullptr);
    EXPECT_THROW(nl.delete_node(nullptr, false), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(TdbGraph, DeletingANodeDropsItsEntriesFromEveryStore) {
    TDB_NETLIST_CELL* cell = new TDB_NETLIST_CELL(4);
    nl.insert_cell(cell);
    TDB_NODE* comb = nl.create_node(TDB_NODE_OBJ_COMB, new NAMED_INFO, 4, false, -1);
    TDB_NODE* reg = nl.create_node(TDB_NODE_OBJ_REG, new NAMED_INFO, 4, false, -1);
    cell->add_node_to_cell(&nl, comb->m_id);
    cell->add_node_to_cell(&nl, reg->m_id);
    // Saved now because comb may not be read once it is deleted.
    const int comb_id = comb->m_id;
    // Micro delays may sit on any node, not only on registers.
    comb->set_micro_delay(TDB_TMIN, 30, corner());
    reg->set_micro_delay(TDB_TCH, 5, corner());
    corner()->m_borrow_db.m_entries[reg->m_id][0] = {1, 2, 3, 4};
    // The two maps mirror each other, one keyed by node id and one by the other id, so a deletion
    // has to clear the entry in both.
    nl.m_tdb_node_to_re_gid_hash[comb_id] = 0x80000007u;
    nl.m_re_gid_to_tdb_node_hash[0x80000007u] = comb_id;
    nl.m_jitter_info_mgr->insert_jitter_for_node(comb, TDB_JITTER_INFO());
    nl.delete_node(comb, true);
    nl.delete_node(reg, true);
    EXPECT_TRUE(corner()->m_reg_delays.empty());
    EXPECT_TRUE(corner()->m_borrow_db.m_entries.empty());
    EXPECT_TRUE(nl.m_tdb_node_to_re_gid_hash.empty());
    EXPECT_TRUE(nl.m_re_gid_to_tdb_node_hash.empty());
    EXPECT_TRUE(nl.m_jitter_info_mgr->m_node_to_jitter_map.empty());
    EXPECT_TRUE(cell->get_nodes().empty());
    // The next node with the old id starts without micro delays.
    TDB_NODE* reborn = nl.create_node(TDB_NODE_OBJ_COMB, nullptr, 0, false, -1);
    // Ids are reused, so anything left in a store under the old id would be picked up by this
    // unrelated node; here the old 30 would show as its micro delay.
    EXPECT_EQ(reborn->m_id, comb_id);
    EXPECT_EQ(reborn->get_micro_delay(TDB_TMIN, corner()), 0);
}

TEST_F(TdbGraph, DeletedEdgesReturnTheirNonUnateIdAndClearTheirCornerEntries) {
    TDB_NODE* a = node();
    TDB_NODE* b = node();
    TDB_EDGE* e = edge(a, b);
    e->set_unateness(&nl, CDB_NON_UNATE);
    // This id indexes m_edge_non_unate_delays, the second delay table that a non-unate edge uses.
    // It is read before the deletion because the edge is gone afterwards.
    const int nu = e->m_non_unate_delay_id;
    e->set_or_add_delay(7, TDB_MAX, TDB_FR, false, corner());
    e->set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_EOL, {1, 2, 3, 4}, corner());
    corner()->m_detailed_timing_mgr.m_detailed_graphs[e->m_id] = TAPI_DETAILED_TIMING_GRAPH();
    const int id = e->m_id;
    nl.delete_edge(e);
    // The slot stays in the table but must be zeroed, because the next non-unate edge is given the
    // same slot, as the end of this test shows.
    EXPECT_EQ(corner()->m_edge_non_unate_delays[nu], TDB_EDGE_DELAY{});
    EXPECT_TRUE(corner()->m_edge_spread_hash[TDB_MIN_MAX_SPREAD_EOL].empty());
    EXPECT_TRUE(corner()->m_detailed_timing_mgr.m_detailed_graphs.empty());
    EXPECT_EQ(nl.get_edge(id), nullptr);
    TDB_EDGE* next = edge(a, b);
    next->set_unateness(&nl, CDB_NON_UNATE);
    EXPECT_EQ(next->m_non_unate_delay_id, nu);
}

TEST_F(TdbGraph, CloneCopiesFlagsAndBothSlotsIntoItsOwnSecondSlot) {
    TDB_TIMING_MODEL slow(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_SLOW_MODEL, 900, 85);
    TDB_TIMING_MODEL fast(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_FAST_MODEL, 900, 0);
    nl.get_corner_mgr()->insert_corner(slow, nl);
    nl.get_corner_mgr()->insert_corner(fast, nl);
    TDB_NODE* a = node();
    TDB_NODE* b = node();
    TDB_NODE* c = node();
    TDB_EDGE* e = edge(a, b, TDB_EDGE_FANIN_SYNCH);
    e->set_flags(TDB_EDGE_TDQ_FLAG);
    e->set_unateness(&nl, CDB_NON_UNATE);
    // Each corner and each transition gets its own number: 10 and 11 in the first corner, 110 and
    // 111 in the next. Delays copied from the wrong corner or the wrong slot would not compare
    // equal.
    int value = 10;
    for (const auto& [model, k] : nl.get_corner_mgr()->get_corners()) {
        e->set_or_add_delay(value, TDB_MAX, TDB_RR, false, k);
        e->set_or_add_delay(value + 1, TDB_MAX, TDB_FR, false, k);
        value += 100;
    }
    const int id = e->m_id;
    // TDB_EDGE_FANIN_ANY makes the copy keep the original's type, here synch.
    TDB_EDGE* copy = e->clone(&nl, a, c, TDB_EDGE_FANIN_ANY);
    // Looked up again by id, so the checks do not rest on a pointer taken before the clone added
    // an edge to the store.
    const TDB_EDGE* original = nl.get_edge(id);
    EXPECT_EQ(copy->m_flags, original->m_flags);
    EXPECT_EQ(copy->get_fanin_type(), TDB_EDGE_FANIN_SYNCH);
    ASSERT_NE(copy->m_non_unate_delay_id, TDB_ILLEGAL_ID);
    // Sharing the id would make both edges write to one slot; the write of 999 below checks that
    // the original stays untouched.
    EXPECT_NE(copy->m_non_unate_delay_id, original->m_non_unate_delay_id);
    for (const auto& [model, k] : nl.get_corner_mgr()->get_corners())
        EXPECT_EQ(copy->get_all_delays(k), original->get_all_delays(k)) << model.get_debug_string();
    // The copy's delays are its own.
    copy->set_or_add_delay(999, TDB_MAX, TDB_FR, false, corner());
    EXPECT_NE(nl.get_edge(id)->get_delay(TDB_MAX, TDB_FR, corner()), 999);
}

TEST_F(TdbGraph, FindNodeByNameIdAndMask) {
    TDB_NODE* a = nl.create_node(TDB_NODE_OBJ_PIN, new NAMED_INFO("top|a"), 0, false, -1);
    TDB_NODE* a2 = nl.create_node(TDB_NODE_OBJ_REG, new NAMED_INFO("top|a"), 0, false, -1);
    // Two nodes carry the same name. With an empty mask the first one created is returned.
    EXPECT_EQ(nl.find_node("top|a", 0), a);
    // In a lookup by name the mask shuts nodes out: a is a pin and is passed over, which leaves
    // a2.
    EXPECT_EQ(nl.find_node("top|a", TDB_PIN_FLAG), a2);
    EXPECT_EQ(nl.find_node("top|b", 0), nullptr);
    EXPECT_EQ(nl.find_node(a->m_id, 0xFFFFFFFFu), a);
    // In a lookup by id the mask works the other way round and names flags the node must carry.
    // The pin is not a register, so nothing is found.
    EXPECT_EQ(nl.find_node(a->m_id, TDB_REG_FLAG), nullptr);
    EXPECT_EQ(nl.find_node(a2->m_id, TDB_REG_FLAG), a2);
    // Ids below zero or past the end give null and do not throw.
    EXPECT_EQ(nl.find_node(-1, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(nl.find_node(99, 0xFFFFFFFFu), nullptr);
}

TEST_F(TdbGraph, RemovingStaAdditionsDeletesCreatedNodesAndClearsMarks) {
    TDB_NODE* keep = node();
    TDB_NODE* made = node();
    TDB_NODE* other = node();
    made->set_flags(TDB_STA_CREATED_FLAG);
    // The literal bits are among those the call has to clear, while the clock path flag has to
    // survive it.
    keep->set_flags(0x102000u | TDB_ON_CLOCK_PATH_FLAG);
    TDB_EDGE* cut = edge(keep, other);
    cut->set_flags(TDB_EDGE_CUT_FLAG | TDB_EDGE_CUT_BY_STA_FLAG);
    // This edge starts at the node that is about to be deleted and must go with it, so the fan-in
    // of other drops from two to one. The cut edge stays and loses only its marks.
    edge(made, other);
    nl.remove_sta_added_flags_and_created_nodes();
    EXPECT_EQ(nl.get_node(1), nullptr);
    EXPECT_EQ(keep->m_flags, static_cast<unsigned>(TDB_ON_CLOCK_PATH_FLAG));
    EXPECT_FALSE(cut->test_flags(TDB_EDGE_CUT_FLAG | TDB_EDGE_CUT_BY_STA_FLAG));
    EXPECT_EQ(other->fanin_edges_size(&nl), 1);
}

TEST_F(TdbGraph, ReserveChecksItsRatio) {
    for (int id = 0; id < 100; ++id) nl.insert_cell(new TDB_NETLIST_CELL(id));
    // The ratio is extra room relative to what is held: 100 cells and 0.5 ask for at least 150
    // places. A ratio of 1.5 or below zero is refused.
    nl.incr_reserve(0.5);
    EXPECT_GE(nl.m_atom_id_to_cell.capacity(), 150u);
    EXPECT_THROW(nl.incr_reserve(1.5), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(nl.incr_reserve(-0.1), MSG_INTERNAL_ERROR_EXCEPTION);
    nl.shrink_to_fit();
    EXPECT_EQ(nl.m_atom_id_to_cell.capacity(), 100u);
}

TEST_F(TdbGraph, CellsKeepInputsOutputsAndBuriedNodesInBlocks) {
    TDB_NETLIST_CELL* cell = new TDB_NETLIST_CELL(3);
    nl.insert_cell(cell);
    EXPECT_EQ(nl.get_cell_from_atom_id(3), cell);
    // Lookup gives null on both sides of the valid range: -1, and 4, which is one past the highest
    // atom id inserted.
    EXPECT_EQ(nl.get_cell_from_atom_id(-1), nullptr);
    EXPECT_EQ(nl.get_cell_from_atom_id(4), nullptr);
    TDB_NODE* b1 = nl.create_node(TDB_NODE_OBJ_COMB, new NAMED_INFO, 3, false, -1);
    TDB_NODE* b2 = nl.create_node(TDB_NODE_OBJ_COMB, new NAMED_INFO, 3, false, -1);
    cell->add_node_to_cell(&nl, b1->m_id);
    cell->add_node_to_cell(&nl, b2->m_id);
    EXPECT_EQ(nl.get_cell_from_tdb_node(b1), cell);
    EXPECT_EQ(cell->get_nodes(), (std::vector<int>{b1->m_id, b2->m_id}));
    cell->remove_node_from_cell(b1->m_id);
    // Removing an id the cell does not hold is quietly ignored, whereas adding an id that has no
    // node throws.
    cell->remove_node_from_cell(77);
    EXPECT_EQ(cell->get_nodes(), (std::vector<int>{b2->m_id}));
    EXPECT_THROW(cell->add_node_to_cell(&nl, 99), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(nl.insert_cell(nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
    // A default-built cell carries no usable atom id, so it has no place in the table. It also
    // lives on the stack, so the netlist must not keep it.
    TDB_NETLIST_CELL unnumbered;
    EXPECT_THROW(nl.insert_cell(&unnumbered), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(TdbGraph, DuplicateMarksOnlyTellObservers) {
    TDB_NODE* a = node();
    TDB_NODE* b = node();
    nl.mark_node_as_dup(a, b);  // no notifier: nothing happens
    struct DUPS : TDB_CALLBACK_INTERFACE {
        int seen = 0;
        void tdb_callback_node_was_marked_as_duplicate(const TDB_NODE*, TDB_NODE*) override { ++seen; }
    } dups;
    nl.attach_or_detach_observer(TDB_CALLBACK_NODE_MARKED_AS_DUPLICATE, &dups, true);
    nl.mark_node_as_dup(a, b);
    // Only the second call counts, as the first came before the observer was attached. Neither
    // call merges or deletes a node.
    EXPECT_EQ(dups.seen, 1);
    EXPECT_EQ(nl.get_num_nodes(), 2);
}

// A netlist that lives until the process ends (as the manager's do) is
// destroyed after the main thread's thread-local objects: its destruction
// must not touch them.
TEST(TdbNetlistLifetime, NetlistDestroyedAtProcessExit) {
    // Being a static local, it is destroyed after main returns, when no expectation can run any
    // more; a failure would show as a crash at exit.
    static TDB_NETLIST s_netlist;
    TDB_NODE* a = s_netlist.create_node(TDB_NODE_OBJ_REG, nullptr, 0, false, -1);
    // Source and destination are the same node, so the edge sits in both chains of that one node.
    s_netlist.create_edge_internal(a, a, TDB_EDGE_FANIN_CLOCK, -1);
    s_netlist.reset_nodes();
    EXPECT_EQ(s_netlist.get_num_edges(), 1);
}

TEST(TdbClassifiers, NodeSetOrderAndPortTypeClasses) {
    TDB_NODE n3, n9, n5;
    n3.m_id = 3, n9.m_id = 9, n5.m_id = 5;
    std::set<TDB_NODE*, TDB_NODE_SET_COMPARE> nodes{&n3, &n9, &n5};
    std::vector<int> order;
    for (TDB_NODE* n : nodes) order.push_back(n->m_id);
    // The set sorts by descending id, not by address, so the walk order is the same on every run.
    EXPECT_EQ(order, (std::vector<int>{9, 5, 3}));
    EXPECT_THROW(TDB_NODE_SET_COMPARE()(&n3, nullptr), MSG_INTERNAL_ERROR_EXCEPTION);

    // Port types are kept as plain ints so the failure message can print the number.
    struct CASE {
        int port_type;
        TDB_EDGE_FANIN_TYPE expected;
    };
    for (const CASE& c :
         {CASE{7, TDB_EDGE_FANIN_CLOCK}, CASE{384, TDB_EDGE_FANIN_CLOCK}, CASE{0, TDB_EDGE_FANIN_ASYNCH},
          CASE{382, TDB_EDGE_FANIN_ASYNCH}, CASE{73, TDB_EDGE_FANIN_SYNCH}, CASE{5, TDB_EDGE_FANIN_SYNCH}})
        EXPECT_EQ(TDB_EDGE::deprecated_get_edge_fanin_type_for_input_type(static_cast<DB_INPUT_PORT_TYPE>(c.port_type)),
                  c.expected)
            << c.port_type;
    EXPECT_STREQ(tdb_delay_element_string(TDB_IC), "IC");
    EXPECT_STREQ(tdb_delay_element_string(TDB_CELL), "CELL");
    EXPECT_STREQ(tdb_delay_element_string(static_cast<TDB_DELAY_ELEMENT_ENUM>(2)), "???");
}

}  // namespace

// ---------------------------------------------------------------- stored forms

namespace {

// A root object for the round trip that holds both graph stores and one of each small delay
// record, so one write and one read cover them all.
struct GRAPH_HOLDER : PDB_OBJECT {
    TDB_CHUNKED_VECTOR<TDB_NODE> m_nodes;
    TDB_CHUNKED_VECTOR<TDB_EDGE> m_edges;
    TDB_EDGE_DELAY m_delay;
    TDB_MICRO_DELAY_STRUCT m_micro;
    TDB_EDGE_MIN_MAX_SPREAD m_spread;

    // One template serves each segment type it is given, so the order of these lines is the stored
    // order. A new member has to be added here or it will not be stored.
    template <PDB_SEGMENT_VIEW SEG>
    void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        m_nodes << segment;
        m_edges << segment;
        m_delay << segment;
        m_micro << segment;
        m_spread << segment;
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<GRAPH_HOLDER> s_thunk;
};
const PDB_CLASS_THUNK<GRAPH_HOLDER> GRAPH_HOLDER::s_thunk(&GRAPH_HOLDER::s_thunk, 0x7d8e1f02u, false, false,
                                                          typeid(GRAPH_HOLDER), sizeof(GRAPH_HOLDER), "TDB_TEST",
                                                          "tsm/tdb/test/tdb_graph_test", __LINE__);
using GRAPH_XFR = PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>;

TEST(TdbGraphStoredForm, NodeAndEdgeStoresReadBackWhole) {
    TDB_NETLIST nl;
    // Every third node is a register, and the cell id equals the loop index, so values differ from
    // node to node.
    for (int i = 0; i < 300; ++i)
        nl.create_node(i % 3 == 0 ? TDB_NODE_OBJ_REG : TDB_NODE_OBJ_COMB, nullptr, i, false, -1);
    for (int i = 0; i < 299; ++i)
        nl.create_edge_internal(nl.get_node(i), nl.get_node(i + 1), static_cast<TDB_EDGE_FANIN_TYPE>(i % 3), -1);
    // Edge i runs from node i to node i + 1, so deleting node 7 also deletes edges 6 and 7. Both
    // stores now have holes, which makes the free lists worth comparing.
    nl.delete_node(nl.get_node(7), false);
    nl.get_edge(20)->m_slack_ratio = 0.25f;
    nl.get_edge(20)->set_unateness(&nl, CDB_NON_UNATE);

    GRAPH_HOLDER out;
    // Nodes own their records and are not copied: the holder's node store
    // takes the netlist's ids and fields.
    for (int id = 0; id < nl.m_nodes.size(); ++id) {
        const TDB_NODE* from = nl.get_node(id);
        if (from == nullptr) continue;
        // alloc_at keeps the netlist's id. Skipping id 7 leaves the same hole in the holder's
        // store.
        TDB_NODE& to = out.m_nodes.alloc_at(id);
        to.m_flags = from->m_flags;
        to.m_fanin_edges = from->m_fanin_edges;
        to.m_fanout_edges = from->m_fanout_edges;
        to.m_bcm_port = 1000 + id;
        to.m_cell_id = from->m_cell_id;
    }
    out.m_edges = nl.m_edges;
    out.m_delay.m_delays = {1, -2, 3, TDB_UNSET_DELAY};
    out.m_micro.m_micro_delays = {5, 4, 3, 2, 1};
    out.m_spread = {7, 8, 9, 10};
    // Both values of the flag are tried, each time reading into a new object from the same
    // unchanged source.
    for (bool kinds : {false, true}) {
        const std::unique_ptr<GRAPH_HOLDER> in = pdb_round_trip<GRAPH_XFR>(&out, kinds, "tdb_graph");
        EXPECT_EQ(in->m_nodes.size(), out.m_nodes.size());
        EXPECT_EQ(in->m_nodes.get_free_list(), out.m_nodes.get_free_list());
        EXPECT_EQ(in->m_edges.get_free_list(), out.m_edges.get_free_list());
        for (int id = 0; id < out.m_nodes.size(); ++id) {
            const TDB_NODE* a = out.m_nodes.find(id);
            const TDB_NODE* b = in->m_nodes.find(id);
            // A hole must come back as a hole. Once this holds, a null a means b is null too, so
            // the comparisons below never dereference null.
            ASSERT_EQ(a == nullptr, b == nullptr) << id;
            if (a == nullptr) continue;
            EXPECT_EQ(std::tie(a->m_flags, a->m_fanin_edges.m_first_edge, a->m_fanout_edges.m_first_edge, a->m_cell_id,
                               a->m_bcm_port),
                      std::tie(b->m_flags, b->m_fanin_edges.m_first_edge, b->m_fanout_edges.m_first_edge, b->m_cell_id,
                               b->m_bcm_port))
                << id;
        }
        for (int id = 0; id < out.m_edges.size(); ++id) {
            const TDB_EDGE* a = out.m_edges.find(id);
            const TDB_EDGE* b = in->m_edges.find(id);
            ASSERT_EQ(a == nullptr, b == nullptr) << id;
            if (a == nullptr) continue;
            // Compares the whole object byte by byte, so a field added to TDB_EDGE is covered
            // without a change here.
            EXPECT_EQ(std::memcmp(a, b, sizeof(TDB_EDGE)), 0) << id;
        }
        EXPECT_EQ(in->m_delay, out.m_delay);
        EXPECT_EQ(in->m_micro, out.m_micro);
        EXPECT_EQ(in->m_spread, out.m_spread);
    }
}

}  // namespace

// ---------------------------------------------------------------- suppression through the netlist
namespace {

struct RELEASE_RECORDER : TDB_CALLBACK_INTERFACE {
    std::vector<std::string> events;
    void tdb_callback_edge_create(TDB_EDGE* e, TDB_NETLIST*) override {
        events.push_back("edge+" + std::to_string(e->m_id));
    }
    void tdb_callback_edge_delete(TDB_EDGE* e, TDB_NETLIST*) override {
        events.push_back("edge-" + std::to_string(e->m_id));
    }
    void tdb_callback_edge_delay_change(TDB_EDGE* e) override { events.push_back("delay" + std::to_string(e->m_id)); }
};

TEST(TdbNetlistSuppression, HeldBackEventsComeInFinalOrderAndOnlyRealChanges) {
    TDB_NETLIST nl;
    TDB_NODE* a = nl.create_node(TDB_NODE_OBJ_COMB, nullptr, 0, false, -1);
    TDB_NODE* b = nl.create_node(TDB_NODE_OBJ_COMB, nullptr, 0, false, -1);
    TDB_EDGE* old_changed = nl.create_edge_internal(a, b, TDB_EDGE_FANIN_SYNCH, -1);   // id 0
    TDB_EDGE* old_restored = nl.create_edge_internal(a, b, TDB_EDGE_FANIN_SYNCH, -1);  // id 1
    TDB_EDGE* old_deleted = nl.create_edge_internal(a, b, TDB_EDGE_FANIN_SYNCH, -1);   // id 2
    for (TDB_EDGE* e : {old_changed, old_restored, old_deleted}) e->set_delay_element(TDB_IC);
    // Set before the observer is attached, so 40 is the starting value and causes no event.
    old_restored->set_or_add_delay(40, TDB_MAX, TDB_RR, false, nl.get_current_internal_corner());
    RELEASE_RECORDER rec;
    for (TDB_CALLBACK_TYPE e : {TDB_CALLBACK_EDGE_CREATE, TDB_CALLBACK_EDGE_DELETE, TDB_CALLBACK_EDGE_DELAY_CHANGE})
        nl.attach_or_detach_observer(e, &rec, true);
    TDB_CORNER* corner = nl.get_current_internal_corner();
    {
        // Holds events back while it is in scope; its destructor, at the closing brace, releases
        // them.
        TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING quiet(&nl, {});
        TDB_EDGE* fresh = nl.create_edge_internal(b, a, TDB_EDGE_FANIN_SYNCH, -1);  // id 3
        fresh->set_delay_element(TDB_IC);
        fresh->set_or_add_delay(5, TDB_MAX, TDB_RR, false, corner);                // a new edge: nothing recorded
        TDB_EDGE* gone = nl.create_edge_internal(b, a, TDB_EDGE_FANIN_SYNCH, -1);  // id 4, deleted again
        gone->set_delay_element(TDB_IC);
        // Creation and deletion inside the scope cancel out, so no edge+4 is ever released.
        nl.delete_edge(gone);
        old_changed->set_or_add_delay(7, TDB_MAX, TDB_RR, false, corner);
        // Two changes to one edge lead to a single delay0 on release.
        old_changed->set_or_add_delay(8, TDB_MAX, TDB_RR, false, corner);
        old_restored->set_or_add_delay(41, TDB_MAX, TDB_RR, false, corner);
        old_restored->set_or_add_delay(40, TDB_MAX, TDB_RR, false, corner);  // back as it was
        // The edge is deleted next, so this change must not be reported: the event would name an
        // edge that no longer exists.
        old_deleted->set_or_add_delay(9, TDB_MAX, TDB_RR, false, corner);
        nl.delete_edge(old_deleted);
        EXPECT_EQ(rec.events, (std::vector<std::string>{"edge-4", "edge-2"}));  // IC deletions come at once
        // Emptied so that the last check sees only what the release delivers.
        rec.events.clear();
    }
    // Creation comes before the delay change. Edge 1 is back at 40 and edge 2 is gone, so neither
    // is reported, and the delay set on the new edge 3 gets no event of its own.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"edge+3", "delay0"}));
}

}  // namespace
