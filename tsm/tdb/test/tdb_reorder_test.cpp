// Renumbering a timing netlist by cell (full and partial permutations),
// sorting edge chains by node id, and removing component bypass edges.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_test_factory.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_netlist.h"

namespace {

TDB_NODE_INFO* named_info(const std::string& name) {
    auto* info = new TDB_MOCK_NODE_INFO;
    info->set_name(name);
    return info;
}

struct RECORDER : TDB_CALLBACK_INTERFACE {
    std::vector<std::string> events;
    TDB_NETLIST* nl = nullptr;
    void tdb_callback_node_create(TDB_NODE* n) override {
        events.push_back("node+" + std::to_string(n->m_id) + ":" + n->get_string_name(nl));
    }
    void tdb_callback_edge_create(TDB_EDGE* e, TDB_NETLIST* netlist) override {
        events.push_back("edge+" + std::to_string(e->m_id) + ":" + e->get_src_name(netlist) + ">" +
                         e->get_dst_name(netlist));
    }
    void tdb_callback_edge_delay_change(TDB_EDGE* e) override {
        events.push_back("delay" + std::to_string(e->m_id) + ":" + e->get_src_name(nl) + ">" + e->get_dst_name(nl));
    }
};

class TdbReorder : public ::testing::Test {
  protected:
    // A node named `name` in cell `cell` (created when missing), at `id` when given.
    TDB_NODE* node(const std::string& name, int cell, int id = -1, TDB_NODE_OBJ_TYPE type = TDB_NODE_OBJ_COMB) {
        TDB_NODE* n = nl.create_node(type, named_info(name), cell, id >= 0, id);
        TDB_NETLIST_CELL* c = nl.get_cell_from_atom_id(cell);
        if (c == nullptr) {
            c = new TDB_NETLIST_CELL(cell);
            nl.insert_cell(c);
        }
        c->add_node_to_cell(&nl, n->m_id);
        return n;
    }
    TDB_NODE* named(const std::string& name) { return nl.find_node(name, 0); }
    TDB_EDGE* edge(const std::string& src, const std::string& dst, int delay,
                   TDB_EDGE_FANIN_TYPE type = TDB_EDGE_FANIN_ASYNCH) {
        TDB_EDGE* e = nl.create_edge_internal(named(src), named(dst), type, -1);
        e->set_or_add_delay(delay, TDB_MAX, TDB_RR, false, nl.get_current_internal_corner());
        return e;
    }
    int delay_of(const TDB_EDGE* e) { return e->get_delay(TDB_MAX, TDB_RR, nl.get_current_internal_corner()); }

    // "id:name" per live node in id order.
    std::vector<std::string> node_ids() {
        std::vector<std::string> out;
        for (int id = 0; id < nl.get_node_id_space(); ++id)
            if (TDB_NODE* n = nl.get_node(id)) out.push_back(std::to_string(id) + ":" + n->get_string_name(&nl));
        return out;
    }
    // "src>dst=delay" per fan-out edge of a node, in chain order.
    std::vector<std::string> fanout_of(const std::string& name) {
        std::vector<std::string> out;
        for (TDB_EDGE_ITER it = named(name)->begin_fanout(&nl); !it.at_end(); ++it)
            out.push_back((*it)->get_dst_name(&nl) + "=" + std::to_string(delay_of(*it)));
        return out;
    }
    std::vector<std::string> fanin_of(const std::string& name) {
        std::vector<std::string> out;
        for (TDB_EDGE_ITER it = named(name)->begin_all_fanin(&nl); !it.at_end(); ++it)
            out.push_back((*it)->get_src_name(&nl) + "=" + std::to_string(delay_of(*it)));
        return out;
    }
    // Every chain is doubly linked, and names the node it hangs on.
    void expect_consistent_chains() {
        for (int id = 0; id < nl.get_node_id_space(); ++id) {
            TDB_NODE* n = nl.get_node(id);
            if (n == nullptr) continue;
            int prev = TDB_ILLEGAL_ID;
            for (TDB_EDGE_ITER it = n->begin_all_fanin(&nl); !it.at_end(); ++it) {
                EXPECT_EQ((*it)->m_dst_node, id);
                EXPECT_EQ((*it)->m_fanin_prev_edge, prev) << "fan-in of node " << id;
                prev = it.get_id();
            }
            prev = TDB_ILLEGAL_ID;
            for (TDB_EDGE_ITER it = n->begin_fanout(&nl); !it.at_end(); ++it) {
                EXPECT_EQ((*it)->m_src_node, id);
                EXPECT_EQ((*it)->m_fanout_prev_edge, prev) << "fan-out of node " << id;
                prev = it.get_id();
            }
        }
    }
    std::vector<int> cell_nodes(int cell) { return nl.get_cell_from_atom_id(cell)->get_nodes(); }

    TDB_NETLIST nl;
};

// Cells that hold every node: a full permutation. Nodes follow the cells'
// order, edges the order of their sources' new ids and fan-out chains; the
// delays, micro delays and routing-element maps follow their ids. The
// partial form gives the same node order.
TEST_F(TdbReorder, CellsCoveringEveryNodeRenumberInCellOrder) {
    for (bool partial : {false, true}) {
        SCOPED_TRACE(partial ? "partial" : "full");
        nl.delete_nodes();
        for (TDB_NETLIST_CELL*& cell : nl.m_atom_id_to_cell) delete std::exchange(cell, nullptr);
        nl.m_tdb_node_to_re_gid_hash.clear();
        nl.m_re_gid_to_tdb_node_hash.clear();
        node("a", 1);
        node("b", 2);
        node("c", 1);
        node("d", 2);
        edge("a", "b", 10);
        edge("c", "d", 20);
        edge("a", "d", 30);
        edge("d", "c", 40);
        named("c")->set_micro_delay(TDB_TCH, 77, nl.get_current_internal_corner());
        nl.m_tdb_node_to_re_gid_hash[named("c")->m_id] = 0x80000005u;
        nl.m_re_gid_to_tdb_node_hash[0x80000005u] = named("c")->m_id;

        if (partial) {
            nl.reorder_by_cell_internal<TDB_PARTIAL_PERMUTATION>({2, 1});
        } else {
            nl.reorder_nodes_and_edges_by_cell({2, 1});
        }
        EXPECT_EQ(node_ids(), (std::vector<std::string>{"0:b", "1:d", "2:a", "3:c"}));
        EXPECT_EQ(cell_nodes(2), (std::vector<int>{0, 1}));
        EXPECT_EQ(cell_nodes(1), (std::vector<int>{2, 3}));
        EXPECT_EQ(fanout_of("a"), (std::vector<std::string>{"d=30", "b=10"}));
        EXPECT_EQ(fanin_of("c"), (std::vector<std::string>{"d=40"}));
        EXPECT_EQ(named("c")->get_micro_delay(TDB_TCH, nl.get_current_internal_corner()), 77);
        EXPECT_EQ(nl.m_tdb_node_to_re_gid_hash.size(), 1u);
        EXPECT_EQ(nl.m_tdb_node_to_re_gid_hash[3], 0x80000005u);
        EXPECT_EQ(nl.m_re_gid_to_tdb_node_hash[0x80000005u], 3);
        expect_consistent_chains();
        if (!partial) {
            // Edges by source: d's (d>c), then a's fan-out chain (a>d, a>b), then c's.
            std::vector<std::string> edges;
            for (int id = 0; id < nl.get_edge_id_space(); ++id)
                edges.push_back(nl.get_edge(id)->get_src_name(&nl) + ">" + nl.get_edge(id)->get_dst_name(&nl));
            EXPECT_EQ(edges, (std::vector<std::string>{"d>c", "a>d", "a>b", "c>d"}));
        }
    }
}

// Listed nodes 3, 5, 7 in cell order 7, 3, 5 with node id 4 free: 7 becomes
// 3, 3 becomes 4, 5 stays, and 7 is free; nodes outside keep their ids and
// the outside chains keep their order with their links renumbered.
TEST_F(TdbReorder, PartialPermutationMovesOnlyTheListedIdSet) {
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8})
        node("n" + std::to_string(id), id == 7 ? 10 : id == 3 ? 11 : id == 5 ? 12 : 20);
    edge("n0", "n7", 1);
    edge("n0", "n1", 2);
    edge("n0", "n3", 3);
    edge("n7", "n3", 4);
    edge("n5", "n8", 5);
    edge("n2", "n5", 6);
    edge("n6", "n5", 7);
    nl.delete_node(named("n4"), true);
    const int edges_before = nl.get_num_edges();

    nl.reorder_nodes_and_edges_by_cell({10, 11, 12});
    EXPECT_EQ(node_ids(), (std::vector<std::string>{"0:n0", "1:n1", "2:n2", "3:n7", "4:n3", "5:n5", "6:n6", "8:n8"}));
    EXPECT_EQ(nl.get_node_id_space(), 9);
    EXPECT_EQ(nl.get_num_edges(), edges_before);
    EXPECT_EQ(fanout_of("n0"), (std::vector<std::string>{"n3=3", "n1=2", "n7=1"}));
    EXPECT_EQ(fanin_of("n5"), (std::vector<std::string>{"n6=7", "n2=6"}));
    EXPECT_EQ(fanin_of("n3"), (std::vector<std::string>{"n7=4", "n0=3"}));
    EXPECT_EQ(fanout_of("n5"), (std::vector<std::string>{"n8=5"}));
    EXPECT_EQ(cell_nodes(10), (std::vector<int>{3}));
    EXPECT_EQ(cell_nodes(11), (std::vector<int>{4}));
    expect_consistent_chains();
    // The free id is handed out again.
    EXPECT_EQ(nl.create_node(TDB_NODE_OBJ_COMB, named_info("new"), -1, false, -1)->m_id, 7);
}

// With the highest listed id the highest node id and a free id inside the
// listed range, that highest id becomes free and the id space shrinks.
TEST_F(TdbReorder, FreeIdAtTheTopOfThePartialRangeShrinksTheStore) {
    node("a", 1);
    node("x", 2);
    node("b", 1);
    edge("a", "b", 5);
    nl.delete_node(named("x"), true);
    ASSERT_EQ(nl.get_node_id_space(), 3);
    nl.reorder_nodes_and_edges_by_cell({1});
    EXPECT_EQ(node_ids(), (std::vector<std::string>{"0:a", "1:b"}));
    EXPECT_EQ(nl.get_node_id_space(), 2);
    EXPECT_EQ(fanout_of("a"), (std::vector<std::string>{"b=5"}));
    expect_consistent_chains();
}

TEST_F(TdbReorder, MalformedCellListsAreInternalErrors) {
    node("a", 1);
    node("b", 2);
    node("c", 3);
    TDB_NETLIST_CELL* second = nl.get_cell_from_atom_id(2);
    // Four listed nodes in a store of three ids.
    second->add_node_to_cell(&nl, named("a")->m_id);
    second->add_node_to_cell(&nl, named("a")->m_id);
    try {
        nl.reorder_nodes_and_edges_by_cell({1, 2});
        ADD_FAILURE() << "no error";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_NE(
            std::string(e.what()).find("Poorly formed TDB_NETLIST - cell node count (4) exceeds total node count (3)"),
            std::string::npos)
            << e.what();
    }
    // Node a in two listed cells, under either permutation.
    second->remove_node_from_cell(named("a")->m_id);
    EXPECT_THROW(nl.reorder_nodes_and_edges_by_cell({1, 2}), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(nl.reorder_by_cell_internal<TDB_PARTIAL_PERMUTATION>({1, 2}), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(TdbReorder, HopOverridesMustBeGoneBeforeReordering) {
    node("a", 1);
    nl.m_edge_to_re_hop_override[0] = 1;
    EXPECT_THROW(nl.reorder_nodes_and_edges_by_cell({1}), MSG_INTERNAL_ERROR_EXCEPTION);
}

// Reordering while notifications are suppressed: the release announces the
// new nodes and edges, and the delay changes of older edges, under their
// final ids, also when the renumbering changes the set of edge ids in use.
TEST_F(TdbReorder, ReorderingDuringASuppressionAnnouncesFinalIds) {
    CDB_ATOM_TEST_FACTORY factory;
    std::vector<CDB_ATOM_NODE*> atoms;
    for (const char* name : {"p0", "p1", "p2"})
        atoms.push_back(factory.add_new_boundary_port(name, CDB_ATOM_TEST_FACTORY::INPUT));
    const int old_cell = static_cast<int>(atoms[0]->get_id());
    const int cell_a = static_cast<int>(atoms[1]->get_id());
    const int cell_b = static_cast<int>(atoms[2]->get_id());
    node("o1", old_cell);
    node("o2", old_cell);
    TDB_EDGE* old_edge = edge("o1", "o1", 12);
    edge("o1", "o2", 10);
    nl.delete_edge(edge("o2", "o1", 11));
    ASSERT_EQ(old_edge->m_id, 0);

    RECORDER rec;
    rec.nl = &nl;
    for (auto e : {TDB_CALLBACK_NODE_CREATE, TDB_CALLBACK_EDGE_CREATE, TDB_CALLBACK_EDGE_DELAY_CHANGE})
        nl.attach_or_detach_observer(e, &rec, true);
    auto ic_edge = [&](const char* src, const char* dst) {
        TDB_EDGE* e = nl.create_edge_internal(named(src), named(dst), TDB_EDGE_FANIN_ASYNCH, -1);
        e->set_delay_element(TDB_IC);
        return e;
    };
    {
        TDB_CALLBACK_MGR::SUPPRESS_CALLBACKS_UNTIL_AFTER_REORDERING quiet(&nl, {atoms[2], atoms[1]});
        node("b1", cell_b);
        node("a1", cell_a);
        node("b2", cell_b);
        ic_edge("o2", "b1");                   // edge 2
        TDB_EDGE* gone = ic_edge("o2", "a1");  // edge 3, deleted below
        edge("b1", "b2", 3);                   // edge 4
        ic_edge("o1", "b2");                   // edge 5
        nl.delete_edge(gone);
        nl.get_edge(0)->set_or_add_delay(99, TDB_MAX, TDB_RR, false, nl.get_current_internal_corner());
        // Every node listed: a full permutation, every edge renumbered.
        nl.reorder_nodes_and_edges_by_cell({old_cell, cell_b, cell_a});
        EXPECT_TRUE(rec.events.empty());
    }
    EXPECT_EQ(rec.events, (std::vector<std::string>{"node+2:b1", "node+3:b2", "node+4:a1", "edge+0:o1>b2",
                                                    "edge+3:o2>b1", "edge+4:b1>b2", "delay2:o1>o1"}));
    expect_consistent_chains();
}

// After sorting, fan-in chains run by (source id, edge id) within each
// fan-in type, fan-out chains by (destination id, edge id).
TEST_F(TdbReorder, SortFaninAndFanoutByNodeId) {
    node("r", 1, -1, TDB_NODE_OBJ_REG);
    for (const char* name : {"s0", "s1", "s2"}) node(name, 2);
    edge("s2", "r", 1, TDB_EDGE_FANIN_SYNCH);
    edge("s1", "r", 2, TDB_EDGE_FANIN_CLOCK);
    edge("s0", "r", 3, TDB_EDGE_FANIN_SYNCH);
    edge("s1", "r", 4, TDB_EDGE_FANIN_SYNCH);
    edge("s1", "s2", 5);
    edge("s1", "s0", 6);
    nl.sort_fanin_and_fanout_by_node_id();
    EXPECT_EQ(fanin_of("r"), (std::vector<std::string>{"s1=2", "s0=3", "s1=4", "s2=1"}));
    EXPECT_EQ(fanout_of("s1"), (std::vector<std::string>{"r=2", "r=4", "s0=6", "s2=5"}));
    expect_consistent_chains();
}

// Bypass edges into component exits go; the marks are cleared everywhere.
TEST_F(TdbReorder, RemoveSccDeletesBypassEdgesIntoExitsAndClearsMarks) {
    node("a", 1);
    node("x", 1);
    node("b", 1);
    TDB_EDGE* keep = edge("a", "x", 1);
    TDB_EDGE* bypass = edge("b", "x", 2);
    TDB_EDGE* out = edge("x", "b", 3);
    for (TDB_EDGE* e : {keep, out}) e->set_flags(TDB_EDGE_SCC_FLAG | TDB_EDGE_SCC_ENTRY_FLAG);
    bypass->set_flags(TDB_EDGE_ADDED_TPD_FLAG | TDB_EDGE_SCC_FLAG);
    named("x")->set_flags(TDB_SCC_FLAG | TDB_SCC_EXIT_FLAG);
    named("b")->set_flags(TDB_SCC_ENTRY_FLAG);
    nl.remove_scc();
    EXPECT_EQ(fanin_of("x"), (std::vector<std::string>{"a=1"}));
    for (int id = 0; id < nl.get_edge_id_space(); ++id)
        if (TDB_EDGE* e = nl.get_edge(id)) {
            EXPECT_FALSE(e->test_flags(TDB_EDGE_SCC_FLAG | TDB_EDGE_SCC_ENTRY_FLAG));
        }
    for (const char* name : {"a", "x", "b"})
        EXPECT_FALSE(named(name)->test_flags(TDB_SCC_FLAG | TDB_SCC_ENTRY_FLAG | TDB_SCC_EXIT_FLAG));
}

}  // namespace
