// Hop tree queries, own delays turned into partial sums, and the
// interpolation of a tree's delays, spreads and slews between corners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/test/tdb_atom_fixture.h"

namespace {

constexpr float UNSET = DTM_ILLEGAL_FLOAT_DELAY;

// Values after the unateness are maximum rise, maximum fall, minimum rise and minimum fall,
// matching the arguments of expect_delays.
TDB_RE_HOP own(std::uint8_t u, float rr, float rf, float fr, float ff) { return {u, rr, rf, fr, ff}; }

// Compares with float tolerance because sums such as 6 + 0.6 aren't exact; unateness is not
// compared.
void expect_delays(const TDB_RE_HOP& got, float rr, float rf, float fr, float ff) {
    EXPECT_FLOAT_EQ(got.m_max_rise_delay, rr);
    EXPECT_FLOAT_EQ(got.m_max_fall_delay, rf);
    EXPECT_FLOAT_EQ(got.m_min_rise_delay, fr);
    EXPECT_FLOAT_EQ(got.m_min_fall_delay, ff);
}

class TdbReHopQueries : public tdb_test::TDB_ATOM_FIXTURE {
  protected:
    int hop(int parent, unsigned gid, CDB_UNATENESS_ENUM u = CDB_POS_UNATE) {
        return store.create_re_hop(gid, u, parent);
    }
    // Separate from the hop manager inside the fixture's database, so each test starts with no
    // hops and ids count up from 0.
    TDB_RE_HOP_MANAGER store;
};

TEST_F(TdbReHopQueries, GidsAndBlockOutputHops) {
    const int root = hop(TDB_ILLEGAL_ID, 5);
    store.set_oterm_for_re_hop(q_a, root);
    const int plain = hop(root, 0x12u);
    const int blc = hop(root, 0x80000010u);
    hop(root, TDB_INVALID_GID);
    const int mid = hop(blc, 0x80000020u);
    const int leaf = hop(mid, 0x80000030u);
    store.set_re_hop_for_iterm(d_b, leaf);

    // The stale entries prove that the query replaces the vector's contents. Gids are listed from
    // the iterm's hop up to the root, both ends included.
    std::vector<unsigned> gids{1, 2};
    store.get_intermediate_re_gids(d_b, gids);
    EXPECT_EQ(gids, (std::vector<unsigned>{0x80000030u, 0x80000020u, 0x80000010u, 5u}));
    store.get_intermediate_re_gids(bus_in, gids);
    EXPECT_TRUE(gids.empty());
    EXPECT_EQ(store.get_re_gid_from_atom_iterm(d_b), 0x80000030u);
    EXPECT_EQ(store.get_re_gid_from_atom_iterm(bus_in), TDB_INVALID_GID);
    EXPECT_TRUE(store.get_re_gid_from_atom_oterm(q_a, gids));
    // Only the root's direct children are listed, in creation order, and a child with an invalid
    // gid is not filtered out.
    EXPECT_EQ(gids, (std::vector<unsigned>{0x12u, 0x80000010u, TDB_INVALID_GID}));
    EXPECT_FALSE(store.get_re_gid_from_atom_oterm(bus_out, gids));

    // Of the root's three children only this one has a gid that counts as a block output. The
    // answer is given only when it is unique, so the second match below turns it into none.
    EXPECT_EQ(store.get_single_blc_output_re_hop_for_oterm(q_a), blc);
    hop(root, 0x80000040u);  // a second one in range
    EXPECT_EQ(store.get_single_blc_output_re_hop_for_oterm(q_a), TDB_ILLEGAL_ID);
    EXPECT_EQ(store.get_single_blc_output_re_hop_for_oterm(bus_out), TDB_ILLEGAL_ID);

    // An iterm with a hop: its parent, whatever the register checks say;
    // an iterm of an atom that is no register and has no hop: none.
    EXPECT_EQ(store.try_find_representative_leaf_re_hop_for_ff(q_a, d_b), mid);
    EXPECT_EQ(store.try_find_representative_leaf_re_hop_for_ff(q_a, bus_in), TDB_ILLEGAL_ID);

    // The walk climbs to the ancestor directly below the root. A hop already at that level is its
    // own answer, even one such as plain whose gid is not a block output.
    EXPECT_EQ(store.get_blc_output_re_hop_on_path_to(leaf), blc);
    EXPECT_EQ(store.get_blc_output_re_hop_on_path_to(blc), blc);
    EXPECT_EQ(store.get_blc_output_re_hop_on_path_to(plain), plain);
}

TEST_F(TdbReHopQueries, OwnDelaysBecomePartialSums) {
    const int root = hop(TDB_ILLEGAL_ID, 5, CDB_POS_UNATE);
    const int child = hop(root, 0x80000001u, CDB_POS_UNATE);
    const int grandchild = hop(child, 0x80000002u, CDB_NEG_UNATE);
    const int sibling = hop(root, 0x80000003u, CDB_NEG_UNATE);
    TDB_RE_HOP_DELAYS d;
    d.resize(store);
    // Own delays go in through the partial sum setter because compute_partial_sums converts the
    // records in place.
    d.set_partial_sum(root, own(0, 1, 2, 0.5f, 0.6f));
    d.set_partial_sum(child, own(0, 10, 20, 5, 6));
    d.set_partial_sum(grandchild, own(0, 100, 200, 50, 60));
    d.set_partial_sum(sibling, own(0, 7, 8, 9, 10));
    // Each hop adds its parent's finished sum, so parents come before children. A second call on
    // the same records would add the parents' sums again.
    store.compute_partial_sums(d);
    expect_delays(d.get_partial_sum(store, root), 1, 2, 0.5f, 0.6f);
    expect_delays(d.get_partial_sum(store, child), 11, 22, 5.5f, 6.6f);
    // The grandchild inverts relative to its parent, so its rise adds the parent's fall: 100 + 22
    // = 122, and its fall adds the rise: 200 + 11 = 211. The minimums cross in the same way.
    expect_delays(d.get_partial_sum(store, grandchild), 122, 211, 56.6f, 65.5f);
    // This one inverts directly below the root: 7 + 2 and 8 + 1 both make 9.
    expect_delays(d.get_partial_sum(store, sibling), 9, 9, 9.6f, 10.5f);
    // The call also rewrites the nodes: unateness now says whether a hop crosses relative to its
    // parent, and no longer holds the value given at creation.
    EXPECT_EQ(store.get_forest().get_node(child).m_unateness, 0);
    EXPECT_EQ(store.get_forest().get_node(grandchild).m_unateness, 1);
    // The own delays read back from the partial sums.
    expect_delays(d.get_re_hop(store, grandchild), 100, 200, 50, 60);

    // A missing record in the middle of the tree stops the conversion with an error; it is not
    // taken as zero.
    d.erase_re_delay(child);
    MSG_EXPECT_INTERNAL_ERROR_IN(store.compute_partial_sums(d), "TDB", "has_re_hop(id)", "h/tdb_re_hop_delays_sys");
}

// Hyper-registers r[0] .. r[n-1] clocked by q_a, each fed by the next one's
// output; the first register whose clock input has a hop gives its parent.
TEST_F(TdbReHopQueries, RepresentativeHopAlongARegisterChain) {
    std::vector<CDB_ATOM_NODE*> r;
    for (int i = 0; i < 12; ++i) {
        CDB_ATOM_NODE* ff = tdb_test::make_ff();
        cdb_atom_test::add_input(ff, DB_IPORT_CLK)->insert_fanin(q_a);
        ff->set_location(static_cast<DEV_ELEMENT_ENUM>(0), 0x80000100u + static_cast<unsigned>(i));
        r.push_back(cdb_atom_test::add_named_atom(netlist, *ns, ff, ("r" + std::to_string(i)).c_str()));
    }
    // The data input of register i is driven by register i + 1, so following data inputs from r[0]
    // visits the registers in index order.
    for (int i = 0; i + 1 < 12; ++i)
        r[i]->get_input_term_by_type(DB_IPORT_DATAIN, 0)->insert_fanin(r[i + 1]->get_output_term(0));
    const int root = hop(TDB_ILLEGAL_ID, 5);
    store.set_oterm_for_re_hop(q_a, root);
    const int branch = hop(root, 0x80000001u);
    auto clk = [&](int i) { return r[static_cast<std::size_t>(i)]->get_input_term_by_type(DB_IPORT_CLK, 0); };
    // The tenth register back has a hop: found.
    store.set_re_hop_for_iterm(clk(10), hop(branch, 0x80000002u));
    // The walk goes from r[0] to r[10], ten steps, and returns the parent of the hop found there,
    // not that hop itself.
    EXPECT_EQ(store.try_find_representative_leaf_re_hop_for_ff(q_a, clk(0)), branch);
    // Only the eleventh would have one: none.
    store.erase_iterm_re_hop(clk(10));
    // Now the nearest hop is eleven steps away, one past the limit, so the search gives up.
    store.set_re_hop_for_iterm(clk(11), hop(branch, 0x80000003u));
    EXPECT_EQ(store.try_find_representative_leaf_re_hop_for_ff(q_a, clk(0)), TDB_ILLEGAL_ID);
    // Driven by another net: none.
    EXPECT_EQ(store.try_find_representative_leaf_re_hop_for_ff(bus_out, clk(0)), TDB_ILLEGAL_ID);
}

// Answers every request with one fixed factor and logs the gids asked for. Factor 0 takes the
// source corner, 1 keeps the target, and values between blend the two.
struct WEIGHT : TDB_CORNER_DELAY_INTERPOLATION_CALLBACK {
    float m_t;
    // Mutable because the callback methods are const yet have to record their calls.
    mutable std::vector<unsigned> m_asked;
    explicit WEIGHT(float t) : m_t(t) {}
    float get_interpolation_factor_for_root_re_hop(unsigned gid) const override {
        m_asked.push_back(gid);
        return m_t;
    }
    float get_interpolation_factor_for_re_hop(unsigned, unsigned gid) const override {
        m_asked.push_back(gid);
        return m_t;
    }
};

TEST(TdbReHopInterpolation, FloatsAndSlews) {
    EXPECT_EQ(interpolate_float(2, 6, 0), 2.0f);
    EXPECT_EQ(interpolate_float(2, 6, 1), 6.0f);
    // 2 + 0.25 * (6 - 2) = 3: the factor is the share of the second argument.
    EXPECT_EQ(interpolate_float(2, 6, 0.25f), 3.0f);
    const TDB_SLEW a{1, 2, 3, 4};
    const TDB_SLEW b{5, 6, 7, 8};
    EXPECT_EQ(interpolate_slew(a, b, 0.5f).min_fall, 6.0f);
    // Any single unset field, in either operand, makes the whole result unset, so the checks read
    // fields other than the one that was cleared.
    for (int field = 0; field < 4; ++field) {
        TDB_SLEW partial = b;
        (&partial.max_rise)[field] = UNSET;
        EXPECT_EQ(interpolate_slew(a, partial, 0.5f).max_rise, UNSET) << field;
        EXPECT_EQ(interpolate_slew(partial, a, 0.5f).min_fall, UNSET) << field;
    }
}

class TdbReHopTreeInterpolation : public TdbReHopQueries {
  protected:
    // root (oterm 0) → a → b (negative, iterm 0) ; root → c (iterm 1)
    TdbReHopTreeInterpolation() {
        root = hop(TDB_ILLEGAL_ID, 5);
        a = hop(root, 0x80000001u);
        b = hop(a, 0x80000002u, CDB_NEG_UNATE);
        c = hop(root, 0x80000003u);
        // Terms are bound before the corners are filled because resize sizes the slew tables from
        // the term ids handed out so far.
        store.set_oterm_for_re_hop(q_a, root);
        store.set_re_hop_for_iterm(d_b, b);
        store.set_re_hop_for_iterm(bus_in, c);
        fill(from, 1.0f);
        fill(to, 3.0f);
    }
    // Own delays scaled by `k`, then partial sums; spreads and slews.
    void fill(TDB_CORNER& corner, float k) {
        TDB_RE_HOP_DELAYS& d = corner.m_re_hop_delays;
        d.resize(store);
        // The maximum rise depends on the hop id, so a mixed-up hop shows: for ids 0 to 3 it is 1,
        // 2, 3, 4 in the source corner and 3, 6, 9, 12 in the target.
        for (int id : {root, a, b, c}) d.set_partial_sum(id, own(0, k * id + k, 2 * k, 3 * k, 4 * k));
        // compute_partial_sums rewrites unateness; both corners share the store.
        std::vector<std::uint8_t> saved;
        // Without this save and restore, the second corner would be summed with the flags left by
        // the first and no longer with the unateness the hops were created with.
        for (int id : {root, a, b, c}) saved.push_back(store.get_forest().get_node(id).m_unateness);
        store.compute_partial_sums(d);
        int i = 0;
        for (int id : {root, a, b, c}) store.m_re_hops.get_node(id).m_unateness = saved[i++];
        d.set_min_max_spread_for_type(a, TDB_MIN_MAX_SPREAD_EOL, {k, 2 * k});
        d.set_re_oterm_slew(0, {k, k, k, k});
        d.set_re_iterm_slew(0, {k, k, k, k});
        // One missing field in both corners is enough to leave this iterm's slew unset whatever
        // the weight.
        d.set_re_iterm_slew(1, {k, k, k, UNSET});
    }
    int root = 0, a = 0, b = 0, c = 0;
    TDB_CORNER from, to;
};

TEST_F(TdbReHopTreeInterpolation, WeightsPickEitherCornerOrBetween) {
    // Copied because interpolation writes its result into the target corner.
    TDB_RE_HOP_DELAYS before = to.m_re_hop_delays;
    WEIGHT keep(1.0f);
    store.interpolate_re_tree_delays(&from, &to, keep, root, nullptr);
    store.interpolate_re_tree_slews(&from, &to, keep, root, nullptr);
    // Children are asked before their parent, in the order b, a, c, root, once in the delay pass
    // and once in the slew pass.
    EXPECT_EQ(keep.m_asked, (std::vector<unsigned>{0x80000002u, 0x80000001u, 0x80000003u, 5u, 0x80000002u, 0x80000001u,
                                                   0x80000003u, 5u}));  // post-order
    for (int id : {root, a, b, c}) {
        const TDB_RE_HOP was = before.get_partial_sum(store, id);
        expect_delays(to.m_re_hop_delays.get_partial_sum(store, id), was.m_max_rise_delay, was.m_max_fall_delay,
                      was.m_min_rise_delay, was.m_min_fall_delay);
    }
    EXPECT_EQ(to.m_re_hop_delays.get_re_iterm_slew(0).max_rise, 3.0f);
    EXPECT_EQ(to.m_re_hop_delays.get_re_iterm_slew(1).max_rise, UNSET);  // unset in both: unset

    WEIGHT take(0.0f);
    // Starts at a, so only a and b change; the slew pass after it covers the whole tree.
    store.interpolate_re_tree_delays(&from, &to, take, a, nullptr);
    store.interpolate_re_tree_slews(&from, &to, take, root, nullptr);
    // a and b take the source's own delays, rebased on the target's root.
    for (int id : {a, b}) {
        // Own delays are compared, not sums: the target's root keeps its rise of 3, so the rise
        // sum of a becomes 3 + 2 = 5, where the source has 1 + 2 = 3.
        const TDB_RE_HOP want = from.m_re_hop_delays.get_re_hop(store, id);
        const TDB_RE_HOP got = to.m_re_hop_delays.get_re_hop(store, id);
        expect_delays(got, want.m_max_rise_delay, want.m_max_fall_delay, want.m_min_rise_delay, want.m_min_fall_delay);
    }
    EXPECT_FLOAT_EQ(to.m_re_hop_delays.get_partial_sum(store, root).m_max_rise_delay, 3.0f * root + 3.0f);
    // Spreads follow the same weights as delays; the source's fall spread on a is 2 * 1.
    EXPECT_EQ(to.m_re_hop_delays.get_min_max_spread_for_type(store, a, TDB_MIN_MAX_SPREAD_EOL).m_fall_spread, 2.0f);
    EXPECT_EQ(to.m_re_hop_delays.get_re_oterm_slew(0).max_rise, 1.0f);

    WEIGHT half(0.5f);
    // Work on a copy keeps the target corner as the reference for the comparisons below.
    TDB_CORNER target = to;
    // A null set means every hop of the tree, while an empty set selects none.
    TDB_RE_HOP_MANAGER::HOP_SET none;
    store.interpolate_re_tree_delays(&from, &target, half, root, &none);  // empty set: nothing
    expect_delays(target.m_re_hop_delays.get_partial_sum(store, b),
                  to.m_re_hop_delays.get_partial_sum(store, b).m_max_rise_delay,
                  to.m_re_hop_delays.get_partial_sum(store, b).m_max_fall_delay,
                  to.m_re_hop_delays.get_partial_sum(store, b).m_min_rise_delay,
                  to.m_re_hop_delays.get_partial_sum(store, b).m_min_fall_delay);
    TDB_RE_HOP_MANAGER::HOP_SET only_c;
    only_c.insert(c);
    store.interpolate_re_tree_delays(&from, &target, half, root, &only_c);
    const TDB_RE_HOP from_c = from.m_re_hop_delays.get_re_hop(store, c);
    const TDB_RE_HOP to_c = to.m_re_hop_delays.get_re_hop(store, c);
    // c blends 4 from the source with 12 from the target to 8; a, outside the set, keeps its sum.
    EXPECT_FLOAT_EQ(target.m_re_hop_delays.get_re_hop(store, c).m_max_rise_delay,
                    (from_c.m_max_rise_delay + to_c.m_max_rise_delay) / 2);
    EXPECT_FLOAT_EQ(target.m_re_hop_delays.get_partial_sum(store, a).m_max_rise_delay,
                    to.m_re_hop_delays.get_partial_sum(store, a).m_max_rise_delay);

    // With the target's table emptied, storing the root's slew under oterm id 0 fails the bounds
    // check, since interpolation doesn't grow the table.
    to.m_re_hop_delays.m_re_oterm_slews.clear();
    MSG_EXPECT_INTERNAL_ERROR_IN(store.interpolate_re_tree_slews(&from, &to, half, root, nullptr), "TDB",
                                 "(id >= 0) && (size_t)id < m_re_oterm_slews.size()", "h/tdb_re_hop_delays_sys");
}

}  // namespace
