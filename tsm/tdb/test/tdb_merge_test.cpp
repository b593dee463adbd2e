// Merging selected cells of one timing netlist into another, deep copies and
// the comparison of netlists.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_netlist.h"

namespace {

// A root hop bound to `oterm` (none when null), and a hop under `parent`.
[[maybe_unused]] int add_root_hop(TDB_RE_HOP_MANAGER& hops, const CDB_ATOM_OTERM* oterm,
                                  const TDB_GID_UNATENESS_PAIR& hop) {
    const int id = hops.create_re_hop(hop.m_gid, static_cast<CDB_UNATENESS_ENUM>(hop.m_unateness), TDB_ILLEGAL_ID);
    if (oterm != nullptr) hops.set_oterm_for_re_hop(oterm, id);
    return id;
}
[[maybe_unused]] int add_child_hop(TDB_RE_HOP_MANAGER& hops, int parent, const TDB_GID_UNATENESS_PAIR& hop) {
    return hops.create_re_hop(hop.m_gid, static_cast<CDB_UNATENESS_ENUM>(hop.m_unateness), parent);
}

using INT_SET = KTL_INT_SET_T<int, std::map<int, unsigned long long>>;

INT_SET set_of(std::initializer_list<int> ids) {
    INT_SET set;
    for (int id : ids) set.insert(id);
    return set;
}

// Builds nodes by name into cells of a netlist.
struct BUILDER {
    TDB_NETLIST& nl;
    TDB_NODE* node(const std::string& name, int cell) {
        auto* info = new TDB_MOCK_NODE_INFO;
        info->set_name(name);
        TDB_NODE* n = nl.create_node(TDB_NODE_OBJ_COMB, info, cell, false, -1);
        TDB_NETLIST_CELL* c = nl.get_cell_from_atom_id(cell);
        if (c == nullptr) {
            c = new TDB_NETLIST_CELL(cell);
            nl.insert_cell(c);
        }
        c->add_node_to_cell(&nl, n->m_id);
        return n;
    }
    TDB_NODE* named(const std::string& name) { return nl.find_node(name, 0); }
    TDB_EDGE* edge(const std::string& src, const std::string& dst, int delay) {
        TDB_EDGE* e = nl.create_edge_internal(named(src), named(dst), TDB_EDGE_FANIN_ASYNCH, -1);
        e->set_or_add_delay(delay, TDB_MAX, TDB_RR, false, nl.get_current_internal_corner());
        return e;
    }
    std::vector<std::string> fanin_of(const std::string& name) {
        std::vector<std::string> out;
        for (TDB_EDGE_ITER it = named(name)->begin_all_fanin(&nl); !it.at_end(); ++it)
            out.push_back((*it)->get_src_name(&nl) + "=" +
                          std::to_string((*it)->get_delay(TDB_MAX, TDB_RR, nl.get_current_internal_corner())));
        return out;
    }
    std::vector<std::string> node_ids() {
        std::vector<std::string> out;
        for (int id = 0; id < nl.get_node_id_space(); ++id)
            if (TDB_NODE* n = nl.get_node(id)) out.push_back(std::to_string(id) + ":" + n->get_string_name(&nl));
        return out;
    }
};

class TdbMerge : public ::testing::Test {
  protected:
    TdbMerge() {
        // Source: cells 1 (a, b), 2 (c) and 3 (d); b is fed by a (non-unate),
        // c (with a hop override) and d; c by b.
        s.node("a", 1);
        s.node("b", 1);
        s.node("c", 2);
        s.node("d", 3);
        s.edge("a", "b", 10)->set_unateness(&src, CDB_NON_UNATE);
        s.edge("d", "b", 30);
        TDB_EDGE* cb = s.edge("c", "b", 20);
        s.edge("b", "c", 40);
        s.named("b")->set_micro_delay(TDB_TCH, 7, src.get_current_internal_corner());
        s.named("c")->m_bcm_port = 12;
        // Hop trees: one decoy, then the tree the override names.
        TDB_GID_UNATENESS_PAIR hop;
        add_root_hop(*src.m_re_hop_mgr, nullptr, hop);
        const int root = add_root_hop(*src.m_re_hop_mgr, nullptr, hop);
        hop.m_gid = 99;
        m_src_hop = add_child_hop(*src.m_re_hop_mgr, root, hop);
        src.m_edge_to_re_hop_override[cb->m_id] = m_src_hop;
        src.m_tdb_node_to_re_gid_hash[s.named("c")->m_id] = 0x80000001u;
        src.m_tdb_node_to_re_gid_hash[s.named("d")->m_id] = 0x80000002u;  // not merged: passed over
        src.m_re_gid_to_tdb_node_hash[0x80000001u] = s.named("c")->m_id;
        // Target: a cell of its own with freed ids 0 and 2.
        for (const char* name : {"t0", "t1", "t2", "t3"}) t.node(name, 50);
        dst.delete_node(t.named("t0"), true);
        dst.delete_node(t.named("t2"), true);
        m_root = root;
    }

    TDB_NETLIST src;
    TDB_NETLIST dst;
    BUILDER s{src};
    BUILDER t{dst};
    int m_src_hop = -1;
    int m_root = -1;
};

// Merged nodes take the freed ids first, in ascending order of their old
// ids; edges from unmerged nodes are left out, chains keep the source's
// order, and non-unate ids, hop overrides, delays, micro delays, block
// ports and routing-element entries follow the new ids.
TEST_F(TdbMerge, SelectedCellsMergeUnderNewIds) {
    dst.merge(src, set_of({1, 2, 7}), set_of({m_root, m_src_hop}));  // the override's tree, whole
    EXPECT_EQ(t.node_ids(), (std::vector<std::string>{"0:a", "1:t1", "2:b", "3:t3", "4:c"}));
    EXPECT_EQ(dst.get_cell_from_atom_id(1)->get_nodes(), (std::vector<int>{0, 2}));
    EXPECT_EQ(dst.get_cell_from_atom_id(2)->get_nodes(), (std::vector<int>{4}));
    EXPECT_EQ(dst.get_cell_from_atom_id(3), nullptr);
    EXPECT_EQ(s.fanin_of("b"), (std::vector<std::string>{"c=20", "d=30", "a=10"}));
    EXPECT_EQ(t.fanin_of("b"), (std::vector<std::string>{"c=20", "a=10"}));
    EXPECT_EQ(t.fanin_of("c"), (std::vector<std::string>{"b=40"}));
    EXPECT_EQ(dst.get_num_edges(), 3);

    TDB_EDGE* ab = t.named("b")->fanin_edges_find_edge_with_source(&dst, t.named("a"));
    TDB_EDGE* cb = t.named("b")->fanin_edges_find_edge_with_source(&dst, t.named("c"));
    EXPECT_EQ(ab->get_unateness(), CDB_NON_UNATE);
    EXPECT_EQ(ab->m_non_unate_delay_id, 0);
    EXPECT_EQ(cb->m_non_unate_delay_id, TDB_ILLEGAL_ID);
    EXPECT_EQ(ab->get_delay(TDB_MAX, TDB_RR, dst.get_current_internal_corner()), 10);

    ASSERT_EQ(dst.m_edge_to_re_hop_override.size(), 1u);
    const int new_hop = dst.m_edge_to_re_hop_override[cb->m_id];
    EXPECT_EQ(dst.m_re_hop_mgr->m_re_hops.get_node(new_hop).m_gid, 99);
    EXPECT_EQ(dst.m_re_hop_mgr->get_num_hops(), 2);  // the selected tree only

    EXPECT_EQ(t.named("b")->get_micro_delay(TDB_TCH, dst.get_current_internal_corner()), 7);
    EXPECT_EQ(t.named("c")->m_bcm_port, 12);
    EXPECT_EQ(dst.m_re_gid_to_tdb_node_hash[0x80000001u], 4);
    EXPECT_EQ(dst.m_tdb_node_to_re_gid_hash.size(), 1u);
    EXPECT_EQ(dst.m_tdb_node_to_re_gid_hash[4], 0x80000001u);
    // Nothing refers back to the source.
    EXPECT_NE(t.named("a")->get_info(), s.named("a")->get_info());
    EXPECT_NE(dst.get_cell_from_atom_id(1), src.get_cell_from_atom_id(1));
}

TEST_F(TdbMerge, EmptySelectionsMergeNoGraphButTheStores) {
    src.m_re_gid_to_tdb_node_hash.clear();
    src.m_jitter_info_mgr->m_node_to_jitter_map[0].push_back(TDB_JITTER_INFO("PIN", "LOW_FREQ", 5, 0));
    dst.merge(src, INT_SET(), INT_SET());
    EXPECT_EQ(dst.get_num_nodes(), 2);
    EXPECT_EQ(dst.get_num_edges(), 0);
    EXPECT_EQ(dst.get_cell_from_atom_id(1), nullptr);
    EXPECT_TRUE(dst.m_jitter_info_mgr->m_node_to_jitter_map.empty());  // node 0 was not merged
    EXPECT_EQ(dst.m_re_hop_mgr->get_num_hops(), 0);
}

TEST_F(TdbMerge, MisuseStopsWithInternalErrors) {
    // The routing-element map names node d, which is not merged.
    src.m_re_gid_to_tdb_node_hash[0x80000002u] = s.named("d")->m_id;
    EXPECT_THROW(dst.merge(src, set_of({1, 2}), INT_SET()), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(src.merge(src), MSG_INTERNAL_ERROR_EXCEPTION);
    TDB_NETLIST other;
    BUILDER o{other};
    o.node("x", 2);
    EXPECT_THROW(other.merge(src, set_of({2}), INT_SET()), MSG_INTERNAL_ERROR_EXCEPTION);  // cell 2 exists
}

// Merging everything into an empty netlist gives the same graph.
TEST_F(TdbMerge, MergeOfEverythingIntoAnEmptyNetlist) {
    TDB_NETLIST all;
    all.merge(src);
    BUILDER a{all};
    EXPECT_EQ(a.node_ids(), s.node_ids());
    EXPECT_EQ(a.fanin_of("b"), s.fanin_of("b"));
    EXPECT_EQ(all.m_re_hop_mgr->get_num_hops(), 3);
    EXPECT_TRUE(all == src);
}

// A copy equals its source member by member and shares nothing with it;
// assignment replaces the target's cells and keeps its observers.
TEST_F(TdbMerge, CopiesAreDeepAndAssignmentReplacesEverything) {
    struct WATCH : TDB_CALLBACK_INTERFACE {
        int edges = 0;
        void tdb_callback_edge_create(TDB_EDGE*, TDB_NETLIST*) override { ++edges; }
    } watch;
    dst.attach_or_detach_observer(TDB_CALLBACK_EDGE_CREATE, &watch, true);
    src.m_design_snapshot_mgr->insert_snapshot("final", "rev1");
    src.m_name = "chip";
    dst = src;
    TDB_NETLIST copy(src);
    for (TDB_NETLIST* nl : {&dst, &copy}) {
        BUILDER c{*nl};
        EXPECT_EQ(nl->m_name, "chip");
        EXPECT_EQ(c.node_ids(), s.node_ids());
        EXPECT_EQ(c.fanin_of("b"), s.fanin_of("b"));
        EXPECT_EQ(nl->get_cell_from_atom_id(50), nullptr);
        for (int cell : {1, 2, 3})
            EXPECT_EQ(nl->get_cell_from_atom_id(cell)->get_nodes(), src.get_cell_from_atom_id(cell)->get_nodes());
        EXPECT_NE(nl->get_cell_from_atom_id(1), src.get_cell_from_atom_id(1));
        EXPECT_NE(c.named("a")->get_info(), s.named("a")->get_info());
        EXPECT_EQ(nl->m_edge_to_re_hop_override.size(), 1u);
        EXPECT_EQ(nl->m_re_hop_mgr->m_netlist, nl);
        EXPECT_EQ(nl->get_current_internal_corner()->m_netlist, nl);
        EXPECT_NE(nl->get_current_internal_corner(), src.get_current_internal_corner());
        ASSERT_NE(nl->m_design_snapshot_mgr->get_snapshot("final"), nullptr);
        EXPECT_EQ(*nl->m_design_snapshot_mgr->get_snapshot("final"), "rev1");
        EXPECT_EQ(c.named("b")->get_micro_delay(TDB_TCH, nl->get_current_internal_corner()), 7);
        EXPECT_TRUE(*nl == src);
    }
    // The copies are independent, and the target kept its observer.
    dst.create_edge_internal(t.named("d"), t.named("a"), TDB_EDGE_FANIN_ASYNCH, -1);
    EXPECT_EQ(watch.edges, 1);
    EXPECT_EQ(src.get_num_edges(), 4);
    EXPECT_FALSE(dst == src);
    EXPECT_EQ(copy.get_callback_mgr(), nullptr);
}

// Assigning a netlist to itself keeps it whole.
TEST_F(TdbMerge, SelfAssignmentKeepsTheNetlist) {
    const std::vector<std::string> before = s.node_ids();
    TDB_NETLIST& same = src;
    src = same;
    EXPECT_EQ(s.node_ids(), before);
    EXPECT_EQ(s.fanin_of("b"), (std::vector<std::string>{"c=20", "d=30", "a=10"}));
    EXPECT_EQ(src.get_cell_from_atom_id(1)->get_nodes(), (std::vector<int>{0, 1}));
}

}  // namespace
