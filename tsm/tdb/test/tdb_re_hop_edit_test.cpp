// Hop trees deleted (with their corner data and term bindings), updated from
// a fresh store (matched hops keep their ids and delays), duplicated, and one
// driver-to-sink path extracted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_corner_manager.h"
#include "tsm/tdb/test/tdb_atom_fixture.h"

namespace {

class TdbReHopEdit : public tdb_test::TDB_ATOM_FIXTURE {
  protected:
    TdbReHopEdit() {
        for (unsigned short i = 0; i < 4; ++i) in[i] = cdb_atom_test::add_bus_input(ram2, i + 1);
    }
    static int hop(TDB_RE_HOP_MANAGER& store, int parent, unsigned gid) {
        return store.create_re_hop(gid, CDB_POS_UNATE, parent);
    }
    // q_a → 0x..1 → { 0x..2 → in[0], in[1] ; 0x..3 → in[2] }
    int build(TDB_RE_HOP_MANAGER& store, bool third_sink = true) {
        const int root = hop(store, TDB_ILLEGAL_ID, 7);
        store.set_oterm_for_re_hop(q_a, root);
        const int a = hop(store, root, 0x80000001u);
        const int b = hop(store, a, 0x80000002u);
        store.set_re_hop_for_iterm(in[0], hop(store, b, 0x90000000u));
        store.set_re_hop_for_iterm(in[1], hop(store, b, 0x90000000u));
        if (third_sink) {
            const int c = hop(store, a, 0x80000003u);
            store.set_re_hop_for_iterm(in[2], hop(store, c, 0x90000001u));
        }
        return root;
    }
    // The tree under the oterm as text: gid (hex) and, for iterm hops, the
    // index of their iterm in `in`; children in braces.
    std::string shape(const TDB_RE_HOP_MANAGER& store, int id) const {
        const auto& forest = store.get_forest();
        std::string text = std::to_string(forest.get_node(id).m_gid & 0xFFu);
        for (int i = 0; i < 4; ++i)
            if (!forest.is_root(id) && store.get_iterm_for_re_hop(id) == in[i]) text += "@" + std::to_string(i);
        if (forest.get_first_child(id) == TDB_RE_HOP_MANAGER::FOREST::invalid_id) return text;
        text += "{";
        for (int c = forest.get_first_child(id); c != TDB_RE_HOP_MANAGER::FOREST::invalid_id;
             c = forest.get_next_sibling(c))
            text += shape(store, c) + (forest.get_next_sibling(c) != TDB_RE_HOP_MANAGER::FOREST::invalid_id ? "," : "");
        return text + "}";
    }

    TDB_CORNER_MANAGER* corners() { return tdb.get_corner_mgr(); }
    TDB_RE_HOP_DELAYS& delays() { return tdb.get_current_internal_corner()->m_re_hop_delays; }

    TDB_RE_HOP_MANAGER& store = *tdb.m_re_hop_mgr;
    CDB_ATOM_ITERM* in[4] = {};
};

TEST_F(TdbReHopEdit, DeletionReleasesBindingsAndCornerData) {
    const int root = build(store);
    const int a = store.get_forest().get_first_child(root);
    const int c = store.get_forest().get_last_child(a);
    // An iterm bound to an inner hop (one with children) loses its binding too.
    store.set_re_hop_for_iterm(in[3], a);
    ASSERT_EQ(store.get_forest().get_node(a).m_re_xterm_id, 3);
    delays().resize(store);
    delays().set_re_iterm_slew(2, {1, 1, 1, 1});

    store.delete_re_subtree(c, corners());  // a leaf-carrying branch: only its hops
    EXPECT_FALSE(delays().has_re_hop(c));
    EXPECT_TRUE(delays().has_re_hop(a));
    EXPECT_EQ(delays().get_re_iterm_slew(2).max_rise, DTM_ILLEGAL_FLOAT_DELAY);
    EXPECT_EQ(store.get_re_hop_for_iterm(in[2]), TDB_ILLEGAL_ID);
    EXPECT_NE(store.get_re_hop_for_iterm(in[0]), TDB_ILLEGAL_ID);

    store.delete_re_subtree(root, corners());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(store.get_re_hop_for_iterm(in[i]), TDB_ILLEGAL_ID) << i;
    EXPECT_EQ(store.get_re_hop_for_oterm(q_a), root);  // the root's binding is the caller's
    EXPECT_EQ(store.m_re_iterm_id_free_list.get_free_list().size(), 4u);
    EXPECT_EQ(store.get_forest().num_nodes(), 0);
    EXPECT_FALSE(delays().has_re_hop(root));

    // delete_re_tree releases the oterm too; freed ids come back last first.
    TDB_RE_HOP_MANAGER other;
    const int other_root = build(other, false);
    other.delete_re_tree(q_a, nullptr);
    EXPECT_EQ(other.get_re_hop_for_oterm(q_a), TDB_ILLEGAL_ID);
    EXPECT_FALSE(other.is_live_hop(other_root));
    const int fresh = hop(other, TDB_ILLEGAL_ID, 1);
    other.set_oterm_for_re_hop(bus_out, fresh);
    EXPECT_EQ(other.get_forest().get_node(fresh).m_re_xterm_id, 0);
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        const int leaf = hop(other, fresh, 2);
        other.set_re_hop_for_iterm(in[i], leaf);
        ids.push_back(other.get_forest().get_node(leaf).m_re_xterm_id);
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 0, 2}));
    const int hops_before = other.get_forest().num_nodes();
    other.delete_re_tree(q_a, nullptr);  // no tree: nothing
    EXPECT_EQ(other.get_forest().num_nodes(), hops_before);
}

TEST_F(TdbReHopEdit, UpdateKeepsMatchedHopsAndTheirDelays) {
    const int root = build(store, false);
    delays().resize(store);
    const int b = store.get_forest().get_first_child(store.get_forest().get_first_child(root));
    delays().set_partial_sum(b, {0, 5, 5, 5, 5});
    const int hops_before = store.get_num_hops();

    TDB_RE_HOP_MANAGER same;
    build(same, false);
    EXPECT_TRUE(store.update_re_tree(q_a, same, corners()));
    EXPECT_EQ(store.get_num_hops(), hops_before);

    // One more sink: added under the matching hop, the rest untouched.
    TDB_RE_HOP_MANAGER more;
    build(more, true);
    EXPECT_FALSE(store.update_re_tree(q_a, more, corners()));
    EXPECT_EQ(shape(store, root), "7{1{2{0@0,0@1},3{1@2}}}");
    EXPECT_EQ(delays().get_partial_sum(store, b).m_max_rise_delay, 5.0f);
    EXPECT_TRUE(delays().has_re_hop(store.get_re_hop_for_iterm(in[2])));

    // Back to the smaller tree: the extra branch is deleted.
    EXPECT_FALSE(store.update_re_tree(q_a, same, corners()));
    EXPECT_EQ(shape(store, root), "7{1{2{0@0,0@1}}}");
    EXPECT_EQ(store.get_re_hop_for_iterm(in[2]), TDB_ILLEGAL_ID);

    // The driver moved: the tree is replaced.
    TDB_RE_HOP_MANAGER moved;
    const int moved_root = hop(moved, TDB_ILLEGAL_ID, 8);
    moved.set_oterm_for_re_hop(q_a, moved_root);
    moved.set_re_hop_for_iterm(in[0], hop(moved, moved_root, 0x90000005u));
    EXPECT_FALSE(store.update_re_tree(q_a, moved, corners()));
    const int new_root = store.get_re_hop_for_oterm(q_a);
    EXPECT_EQ(shape(store, new_root), "8{5@0}");
    EXPECT_EQ(store.get_re_hop_for_iterm(in[1]), TDB_ILLEGAL_ID);
    EXPECT_TRUE(delays().has_re_hop(new_root));

    // Neither store has a tree: nothing, and false.
    EXPECT_FALSE(store.update_re_tree(bus_out, moved, corners()));
    EXPECT_EQ(store.get_re_hop_for_oterm(bus_out), TDB_ILLEGAL_ID);
}

// Trees down a route of a million hops: equal ones match all the way down;
// a sink more at the bottom is added there.
TEST_F(TdbReHopEdit, UpdateWalksAMillionHopRoute) {
    constexpr int HOPS = 1000000;
    const auto route = [this](TDB_RE_HOP_MANAGER& into, bool second_sink) {
        const int root = hop(into, TDB_ILLEGAL_ID, 7);
        into.set_oterm_for_re_hop(q_a, root);
        int at = root;
        for (int i = 0; i < HOPS; ++i) at = hop(into, at, 0x80000001u);
        into.set_re_hop_for_iterm(in[0], hop(into, at, 0x90000000u));
        if (second_sink) into.set_re_hop_for_iterm(in[1], hop(into, at, 0x90000001u));
        return at;
    };
    const int bottom = route(store, false);
    TDB_RE_HOP_MANAGER same, more;
    route(same, false);
    route(more, true);
    EXPECT_TRUE(store.update_re_tree(q_a, same, corners()));
    EXPECT_FALSE(store.update_re_tree(q_a, more, corners()));
    ASSERT_NE(store.get_re_hop_for_iterm(in[1]), TDB_ILLEGAL_ID);
    EXPECT_EQ(store.get_forest().get_parent(store.get_re_hop_for_iterm(in[1])), bottom);
    EXPECT_EQ(store.get_num_hops(), HOPS + 3);
    EXPECT_EQ(store.get_forest().get_parent(store.get_re_hop_for_iterm(in[0])), bottom);
}

TEST_F(TdbReHopEdit, DuplicationMovesAnIttermsHopAndExtractionCopiesOnePath) {
    TDB_RE_HOP_MANAGER source;
    const int source_root = build(source);
    // in[2] already has a hop here: the copy moves it instead of making a second.
    const int elsewhere = hop(store, TDB_ILLEGAL_ID, 9);
    const int existing = hop(store, elsewhere, 0x90000001u);
    store.set_re_hop_for_iterm(in[2], existing);
    store.duplicate_re_tree(source, q_a, corners());
    const int root = store.get_re_hop_for_oterm(q_a);
    EXPECT_EQ(shape(store, root), "7{1{2{0@0,0@1},3{1@2}}}");
    EXPECT_EQ(store.get_re_hop_for_iterm(in[2]), existing);
    EXPECT_TRUE(store.get_forest().is_leaf(elsewhere));
    EXPECT_TRUE(delays().has_re_hop(root));

    // The path to in[2]: root, a, c, leaf, with a stub for a's other child b.
    TDB_RE_HOP_MANAGER path;
    path.extract_oterm_iterm_path(source, q_a, in[2]);
    const int path_root = path.get_re_hop_for_oterm(q_a);
    EXPECT_EQ(shape(path, path_root), "7{1{2,3{1@2}}}");
    EXPECT_EQ(path.get_forest().num_roots(), 1);
    MSG_EXPECT_INTERNAL_ERROR_IN(path.extract_oterm_iterm_path(source, q_a, d_b), "TDB",
                                 "child_re_hop != KGL::INVALID_ID", "tsm/tdb/tdb_re_hop_manager");
    MSG_EXPECT_INTERNAL_ERROR_IN(path.extract_oterm_iterm_path(source, bus_out, in[0]), "TDB",
                                 "src.get_oterm_for_re_hop(child_re_hop) == oterm", "tsm/tdb/tdb_re_hop_manager");
    (void)source_root;
}

}  // namespace
