// Fanout and fanin counting: counts and threshold tests of output terminals
// and atoms agree with the fanout ranges in every style; virtual terminals;
// distinct-atom counts and their marks; constant and virtual fanins; FLATTEN
// counts across blackbox boundaries.
#include <gtest/gtest.h>

#include <vector>

#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"

namespace {

using namespace cdb_atom_test;

// The loops below run over this list, so a traversal style missing from it would not be checked by
// them.
constexpr CDB_TRAVERSE STYLES[] = {CDB_TRAVERSE::LOCAL, CDB_TRAVERSE::FLATTEN, CDB_TRAVERSE::RAW};

// Counts by stepping through the range, without calling any of the counting methods, so the result
// can serve as the independent reference they are compared with.
template <typename RANGE>
int range_size(const RANGE& range) {
    int size = 0;
    for ([[maybe_unused]] const CDB_ATOM_ITERM* const iterm : range) ++size;
    return size;
}

// Every count and threshold of `oterm` in every style agrees with the
// members its fanout range yields in that style.
void expect_counts_agree_with_ranges(const CDB_ATOM_OTERM* oterm) {
    for (CDB_TRAVERSE style : STYLES) {
        SCOPED_TRACE(static_cast<int>(style));
        // The fanout range is the reference: k is what the counts and thresholds of this style
        // must reproduce.
        const int k = range_size(oterm->fanout(style));
        EXPECT_EQ(range_size(oterm->cfanout(style)), k);
        // Starts below zero and ends past k, so each comparison is seen on both sides of its
        // turning point. With k = 3, n runs from -2 to 5: "greater" holds up to 2, "exactly" at 3
        // and "less" at 4 and 5. With k = 0, the negative values still have to count as smaller.
        for (int n = -2; n <= k + 2; ++n) {
            EXPECT_EQ(oterm->has_fanout_greater_than(n, style), k > n) << n;
            EXPECT_EQ(oterm->has_fanout_exactly(n, style), k == n) << n;
            EXPECT_EQ(oterm->has_fanout_less_than(n, style), k < n) << n;
        }
        EXPECT_EQ(oterm->has_fanout(style), k > 0);
        EXPECT_EQ(cdb_is_connected(oterm, style), k > 0);
    }
    // These two counts take no style, so each is paired with the range it has to match: the
    // flatten count leaves virtual members out as FLATTEN does, while the local count with true
    // includes them as RAW does.
    EXPECT_EQ(oterm->count_flatten_fanouts(), range_size(oterm->fanout(CDB_TRAVERSE::FLATTEN)));
    EXPECT_EQ(oterm->get_number_of_local_fanouts(true), range_size(oterm->fanout(CDB_TRAVERSE::RAW)));
}

// A driver whose q feeds the d inputs of `sinks` new registers, the first
// `virtual_sinks` of them through virtual inputs.
struct FANOUT_FIXTURE {
    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* driver = nullptr;
    std::vector<TEST_ATOM*> loads;

    // The virtual inputs come first, so loads[i] is reached through a virtual input exactly when i
    // < virtual_sinks. With (5, 2), loads[0] and loads[1] are virtual and the other three plain. A
    // virtual_sinks of at least sinks makes them all virtual.
    FANOUT_FIXTURE(int sinks, int virtual_sinks) {
        driver = make_ff(false);
        netlist.add_node(driver);
        for (int i = 0; i < sinks; ++i) {
            TEST_ATOM* load = make_ff();
            netlist.add_node(load);
            CDB_ATOM_ITERM* d = in(load, DB_IPORT_DATAIN);
            if (i < virtual_sinks) d->set_is_virtual(true);
            out(driver)->insert_fanout(d);
            loads.push_back(load);
        }
    }
    CDB_ATOM_OTERM* q() const { return out(driver); }
};

TEST(CdbAtomCount, VirtualAndPlainMembersInEveryStyle) {
    FANOUT_FIXTURE f(5, 2);
    const CDB_ATOM_OTERM* q = f.q();
    EXPECT_EQ(q->get_number_of_local_fanouts(true), 5);
    // Five members less the two virtual ones leaves 3, the number LOCAL and FLATTEN must also
    // give, since nothing here crosses a hierarchy boundary.
    EXPECT_EQ(q->get_number_of_local_fanouts(false), 3);
    EXPECT_EQ(range_size(q->fanout_flatten_w_virtual()), 5);
    EXPECT_EQ(q->count_flatten_fanouts(), 3);
    EXPECT_EQ(f.driver->get_number_of_fanout(CDB_TRAVERSE::LOCAL), 3);
    EXPECT_EQ(f.driver->get_number_of_fanout(CDB_TRAVERSE::FLATTEN), 3);
    EXPECT_EQ(f.driver->get_number_of_fanout(CDB_TRAVERSE::RAW), 5);
    // Every sink is a register of its own, so the number of distinct atoms equals the number of
    // terminals in each style.
    EXPECT_EQ(q->get_number_of_fanout_nodes(CDB_TRAVERSE::LOCAL), 3);
    EXPECT_EQ(q->get_number_of_fanout_nodes(CDB_TRAVERSE::RAW), 5);
    expect_counts_agree_with_ranges(q);

    // A terminal without members.
    FANOUT_FIXTURE none(0, 0);
    expect_counts_agree_with_ranges(none.q());
    for (CDB_TRAVERSE style : STYLES) {
        EXPECT_FALSE(none.driver->has_fanout(style));
        EXPECT_TRUE(none.q()->has_fanout_exactly(0, style));
        // The comparison is strict: zero members are exactly 0 but not less than 0.
        EXPECT_FALSE(none.q()->has_fanout_less_than(0, style));
    }
    // A null terminal is accepted and reads as not connected.
    EXPECT_FALSE(cdb_is_connected(nullptr, CDB_TRAVERSE::RAW));
    EXPECT_FALSE(cdb_is_connected(nullptr, CDB_TRAVERSE::LOCAL));
}

TEST(CdbAtomCount, VirtualOutputHasFanoutOnlyInRaw) {
    FANOUT_FIXTURE f(2, 0);
    CDB_ATOM_OTERM* q = f.q();
    // Here the flag sits on the driving terminal and both sinks stay plain. That alone empties the
    // LOCAL and FLATTEN views, while RAW and the flatten range with virtual members still yield 2.
    q->set_is_virtual(true);
    EXPECT_EQ(q->get_number_of_local_fanouts(false), 0);
    EXPECT_EQ(q->get_number_of_local_fanouts(true), 2);
    EXPECT_EQ(q->count_flatten_fanouts(), 0);
    EXPECT_EQ(range_size(q->fanout_flatten_w_virtual()), 2);
    EXPECT_TRUE(q->has_fanout_exactly(0, CDB_TRAVERSE::LOCAL));
    // A count of zero is still greater than -1, so a negative threshold must not be treated as
    // zero.
    EXPECT_TRUE(q->has_fanout_greater_than(-1, CDB_TRAVERSE::LOCAL));
    EXPECT_TRUE(q->has_fanout(CDB_TRAVERSE::RAW));
    EXPECT_FALSE(f.driver->has_fanout(CDB_TRAVERSE::FLATTEN));
    EXPECT_TRUE(f.driver->has_fanout(CDB_TRAVERSE::RAW));
    EXPECT_EQ(f.driver->get_number_of_fanout(CDB_TRAVERSE::LOCAL), 0);
    EXPECT_EQ(f.driver->get_number_of_fanout(CDB_TRAVERSE::RAW), 2);
    EXPECT_EQ(f.driver->get_number_of_fanout_nodes(CDB_TRAVERSE::LOCAL), 0);
    EXPECT_EQ(f.driver->get_number_of_fanout_nodes(CDB_TRAVERSE::FLATTEN), 0);
    EXPECT_EQ(f.driver->get_number_of_fanout_nodes(CDB_TRAVERSE::RAW), 2);
    expect_counts_agree_with_ranges(q);
    q->set_is_virtual(false);
}

TEST(CdbAtomCount, SignalProbeSinksAreLeftOut) {
    FANOUT_FIXTURE f(3, 1);
    // The probe flag belongs to the sink atom, the virtual flag to its input terminal, so one
    // member can carry both. With loads[0] and loads[1] flagged, only loads[2] is left, whether or
    // not virtual members are asked for.
    f.loads[0]->set_is_signal_probe_sink(true);  // the virtual member
    f.loads[1]->set_is_signal_probe_sink(true);
    EXPECT_EQ(f.q()->get_number_of_none_signalprobe_fanout(true), 1);
    EXPECT_EQ(f.q()->get_number_of_none_signalprobe_fanout(false), 1);
    f.loads[0]->set_is_signal_probe_sink(false);
    // loads[0] is no longer a probe but is still virtual, so it comes back only in the count that
    // includes virtual members: 2 against 1.
    EXPECT_EQ(f.q()->get_number_of_none_signalprobe_fanout(true), 2);
    EXPECT_EQ(f.q()->get_number_of_none_signalprobe_fanout(false), 1);
}

// x has outputs q0 and q1; y has inputs a, b (from q0), c (from q1), a
// virtual input v from z, an input tied to ground and an unconnected one.
struct FANIN_FIXTURE {
    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* x = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, 0, 0);
    TEST_ATOM* y = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, 0, 0);
    TEST_ATOM* z = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, 0, 0);
    CDB_ATOM_OTERM* q0 = nullptr;
    CDB_ATOM_OTERM* q1 = nullptr;

    FANIN_FIXTURE() {
        for (TEST_ATOM* atom : {x, y, z}) netlist.add_node(atom);
        // Both outputs have the same port type and differ only as terminals, which lets one atom
        // drive another through two separate nets.
        q0 = x->insert_unordered_fanout_term(x->create_output_term(DB_OPORT_REGOUT));
        q1 = x->insert_unordered_fanout_term(x->create_output_term(DB_OPORT_REGOUT));
        CDB_ATOM_OTERM* zq = z->insert_unordered_fanout_term(z->create_output_term(DB_OPORT_REGOUT));
        // q0 is connected twice on purpose: two input terminals with one source separate terminal
        // counts from distinct-atom counts.
        y->insert_unordered_fanin(q0, false);
        y->insert_unordered_fanin(q0, false);
        y->insert_unordered_fanin(q1, false);
        CDB_ATOM_ITERM* v = y->insert_unordered_fanin_term(y->create_input_term(DB_IPORT_DATAIN));
        v->set_is_virtual(true);
        zq->insert_fanout(v);
        y->insert_unordered_fanin(nullptr, true);  // ground
        // This input is never connected, so no fanin count may include it.
        y->insert_unordered_fanin_term(y->create_input_term(DB_IPORT_DATAIN));
    }
};

TEST(CdbAtomCount, FaninCountsTellConstantVirtualAndOpenInputsApart) {
    FANIN_FIXTURE f;
    const TEST_ATOM* y = f.y;
    // The five are a, b, c, v and the ground tie-off. Leaving out virtual inputs drops v, and
    // leaving out constants drops the tie-off, which gives 4, 4 and 3 in the next three checks.
    EXPECT_EQ(y->get_number_of_fanin(true), 5);
    EXPECT_EQ(y->get_number_of_fanin(false), 4);
    EXPECT_EQ(y->get_number_of_non_constant_fanin(true), 4);
    EXPECT_EQ(y->get_number_of_non_constant_fanin(false), 3);
    // The drivers are x, through a, b and c, and z, through v. The tie-off has no driving atom,
    // and without virtual inputs z drops out too.
    EXPECT_EQ(y->get_number_of_fanin_nodes(true), 2);
    EXPECT_EQ(y->get_number_of_fanin_nodes(false), 1);
    EXPECT_TRUE(y->has_constant_fanin());
    EXPECT_TRUE(y->has_fanin(false));
    EXPECT_TRUE(y->has_non_constant_fanin(false));

    // Only the ground tie-off left: connected, but constant.
    for (CDB_ATOM_ITERM* iterm : f.y->iterms()) {
        // The tie-off has no source terminal, so this test skips it and it stays connected. Asking
        // for the raw source also catches v, which is virtual.
        if (iterm->get_source_raw() != nullptr) iterm->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    }
    EXPECT_TRUE(y->has_fanin(true));
    EXPECT_TRUE(y->has_constant_fanin());
    EXPECT_FALSE(y->has_non_constant_fanin(true));
    EXPECT_EQ(y->get_number_of_fanin(true), 1);
    // The tie-off still counts as a fanin but contributes no atom, so the two counts differ even
    // with a single input connected.
    EXPECT_EQ(y->get_number_of_fanin_nodes(true), 0);
    EXPECT_FALSE(f.x->has_constant_fanin());
    EXPECT_FALSE(f.x->has_fanin(true));
}

TEST(CdbAtomCount, DistinctAtomCountsUseAndClearTheMark) {
    FANIN_FIXTURE f;
    constexpr std::uint32_t MARK = CDB_ATOM_NODE::COUNT_MARK;
    EXPECT_EQ(f.q0->get_number_of_fanout_nodes(CDB_TRAVERSE::LOCAL), 1);
    EXPECT_EQ(f.q1->get_number_of_fanout_nodes(CDB_TRAVERSE::LOCAL), 1);
    // q0 reaches y twice and q1 once. The atom-level count must merge repeats across outputs as
    // well as within one, so three terminals make one atom.
    EXPECT_EQ(f.x->get_number_of_fanout_nodes(CDB_TRAVERSE::LOCAL), 1);
    EXPECT_EQ(f.x->get_number_of_fanout(CDB_TRAVERSE::LOCAL), 3);
    for (const TEST_ATOM* atom : {f.x, f.y, f.z}) EXPECT_EQ(atom->get_flags() & MARK, 0u);

    // An atom marked before the count is not counted, and is cleared after.
    f.y->set_flags(MARK);
    // The mark is how the count recognises an atom it has already seen. A mark left over from
    // elsewhere therefore hides y and the result is 0, so marks must be clear before a count
    // starts.
    EXPECT_EQ(f.x->get_number_of_fanout_nodes(CDB_TRAVERSE::RAW), 0);
    EXPECT_EQ(f.y->get_flags() & MARK, 0u);
    f.x->set_flags(MARK);
    // The drivers are x and z, but x already carries the mark, so only z is counted.
    EXPECT_EQ(f.y->get_number_of_fanin_nodes(true), 1);
    EXPECT_EQ(f.x->get_flags() & MARK, 0u);
    // Other flag bits are left alone.
    f.y->set_flags(0x10);
    EXPECT_EQ(f.q0->get_number_of_fanout_nodes(CDB_TRAVERSE::RAW), 1);
    // Comparing the whole flag word shows both that the mark is gone and that the unrelated bit
    // survived.
    EXPECT_EQ(f.y->get_flags(), 0x10u);
}

// top:   a.q -> bb."p", t.d, v.d (virtual) ; bb."q" -> u.d
// child: port "p" -> c1.d, c2.d, c3.d ; c1.q -> port "q", w.d
TEST(CdbAtomCount, FlattenCountsCrossBlackboxBoundaries) {
    HIER_BUILDER h;
    CDB_ATOM_NETLIST* top = h.top();
    TEST_ATOM* a = HIER_BUILDER::add_ff(top, "a");
    TEST_ATOM* t = HIER_BUILDER::add_ff(top, "t");
    TEST_ATOM* u = HIER_BUILDER::add_ff(top, "u");
    TEST_ATOM* v = HIER_BUILDER::add_ff(top, "v");
    CDB_ATOM_BLACKBOX* bb = HIER_BUILDER::add_blackbox(top, "bb");
    CDB_ATOM_ITERM* bb_p = HIER_BUILDER::add_bb_input(bb, "p");
    CDB_ATOM_OTERM* bb_q = HIER_BUILDER::add_bb_output(bb, "q");
    CDB_ATOM_NETLIST* child = h.add_child(bb);
    CDB_ATOM_BOUNDARY_PORT* p = HIER_BUILDER::add_input_port(child, "p");
    CDB_ATOM_BOUNDARY_PORT* q = HIER_BUILDER::add_output_port(child, "q");
    TEST_ATOM* c1 = HIER_BUILDER::add_ff(child, "c1");
    TEST_ATOM* c2 = HIER_BUILDER::add_ff(child, "c2");
    TEST_ATOM* c3 = HIER_BUILDER::add_ff(child, "c3");
    TEST_ATOM* w = HIER_BUILDER::add_ff(child, "w");
    out(a)->insert_fanout(bb_p);
    out(a)->insert_fanout(in(t, DB_IPORT_DATAIN));
    in(v, DB_IPORT_DATAIN)->set_is_virtual(true);
    out(a)->insert_fanout(in(v, DB_IPORT_DATAIN));
    bb_q->insert_fanout(in(u, DB_IPORT_DATAIN));
    for (TEST_ATOM* c : {c1, c2, c3}) port_out(p)->insert_fanout(in(c, DB_IPORT_DATAIN));
    out(c1)->insert_fanout(port_in(q));
    out(c1)->insert_fanout(in(w, DB_IPORT_DATAIN));

    // Down into the child: the crossing is replaced by the port's fanout.
    EXPECT_EQ(a->get_number_of_fanout(CDB_TRAVERSE::LOCAL), 2);
    EXPECT_EQ(a->get_number_of_fanout(CDB_TRAVERSE::RAW), 3);
    EXPECT_EQ(a->get_number_of_fanout(CDB_TRAVERSE::FLATTEN), 4);
    EXPECT_EQ(range_size(out(a)->fanout_flatten_w_virtual()), 5);
    // In LOCAL the blackbox itself is one of the two fanout atoms, next to t.
    EXPECT_EQ(a->get_number_of_fanout_nodes(CDB_TRAVERSE::LOCAL), 2);
    EXPECT_EQ(a->get_number_of_fanout_nodes(CDB_TRAVERSE::FLATTEN), 4);
    EXPECT_EQ(out(a)->get_number_of_none_signalprobe_fanout(true), 5);
    c2->set_is_signal_probe_sink(true);
    // This count follows the hierarchy too: of c1, c2, c3, t and v, the probe c2 and the virtual v
    // drop out, leaving 3.
    EXPECT_EQ(out(a)->get_number_of_none_signalprobe_fanout(false), 3);
    // Up out of the child: port "q" is replaced by bb."q"'s fanout.
    EXPECT_EQ(c1->get_number_of_fanout(CDB_TRAVERSE::LOCAL), 2);
    // The total matches LOCAL but the members differ: port "q" and w.d there, u.d and w.d here.
    EXPECT_EQ(c1->get_number_of_fanout(CDB_TRAVERSE::FLATTEN), 2);
    EXPECT_EQ(c1->get_number_of_fanout_nodes(CDB_TRAVERSE::FLATTEN), 2);
    EXPECT_TRUE(out(c1)->has_fanout_exactly(2, CDB_TRAVERSE::FLATTEN));
    // The set includes the port terminal inside the child and the blackbox output in the parent,
    // so counts that start right at a boundary are compared as well.
    for (const CDB_ATOM_OTERM* oterm : {out(a), out(c1), port_out(p), bb_q}) expect_counts_agree_with_ranges(oterm);
    // The FLATTEN sources are found across both boundaries.
    EXPECT_EQ(c1->get_number_of_fanin_nodes(false), 1);
    EXPECT_EQ(u->get_number_of_fanin_nodes(false), 1);
    EXPECT_EQ(u->get_number_of_fanin_nodes(true), 1);
    for (const CDB_ATOM_NODE* atom : walk_atoms(*top, CDB_TRAVERSE::RAW)) {
        EXPECT_EQ(atom->get_flags() & CDB_ATOM_NODE::COUNT_MARK, 0u);
    }
    // Flattened counts mark atoms in both netlists, so the child is searched for leftover marks as
    // well as the top.
    for (const CDB_ATOM_NODE* atom : walk_atoms(*child, CDB_TRAVERSE::RAW)) {
        EXPECT_EQ(atom->get_flags() & CDB_ATOM_NODE::COUNT_MARK, 0u);
    }

    // An undriven blackbox input: the child's loads are driven by the port.
    bb_p->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    // The count stays at 1 although a is cut off, because the trace now ends at the port, which
    // counts as the driving atom.
    EXPECT_EQ(c3->get_number_of_fanin_nodes(false), 1);
    // Only t.d remains for FLATTEN, since the whole branch into the child went with bb."p". RAW
    // still has v.d as well.
    EXPECT_EQ(a->get_number_of_fanout(CDB_TRAVERSE::FLATTEN), 1);
    EXPECT_EQ(a->get_number_of_fanout(CDB_TRAVERSE::RAW), 2);
}

}  // namespace
