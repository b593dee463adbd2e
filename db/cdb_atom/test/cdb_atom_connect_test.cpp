// Connections: fanout lists, connection states, tie-offs, source and fanout
// queries, and the list operations that move many members at once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"

namespace {

using namespace cdb_atom_test;
using ITERMS = std::vector<const CDB_ATOM_ITERM*>;

// A source register and three sink registers in one netlist.
class CdbAtomConnect : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so q starts with no members and every d[i]
    // without a source. The tests link terminals themselves.
    void SetUp() override {
        src = make_ff();
        netlist.add_node(src);
        for (auto*& s : sinks) {
            s = make_ff();
            netlist.add_node(s);
        }
        q = out(src);
        // The index pairs terminal and atom: d[i] is the data input of sinks[i], so a property set
        // on sinks[1] is read through d[1].
        for (int i = 0; i < 3; ++i) d[i] = in(sinks[i], DB_IPORT_DATAIN);
    }

    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* src = nullptr;
    TEST_ATOM* sinks[3] = {};
    CDB_ATOM_OTERM* q = nullptr;
    CDB_ATOM_ITERM* d[3] = {};
};

TEST_F(CdbAtomConnect, InsertionKeepsCallOrderAndCountsNonVirtualMembers) {
    // The flag is set before insertion, so the count has to look at it as members arrive: three
    // are linked, but only d[0] and d[2] are counted.
    d[1]->set_is_virtual(true);
    for (CDB_ATOM_ITERM* i : d) EXPECT_TRUE(q->insert_fanout(i));
    EXPECT_EQ(fanout_list(q), (ITERMS{d[0], d[1], d[2]}));
    EXPECT_EQ(q->get_num_non_virtual_fanouts(), 2);
    expect_fanout_list_intact(q);
    // RAW is needed here because d[1] is virtual, and the LOCAL and FLATTEN styles report no
    // source for a virtual input.
    for (CDB_ATOM_ITERM* i : d) EXPECT_EQ(i->get_source(CDB_TRAVERSE::RAW), q);

    // A member may not be inserted twice, into any list.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->insert_fanout(d[0]), "iterm->m_source_oterm == 0");
    // The check looks at the input's own source, not at the list being extended. d[2] still
    // belongs to q, so another output is refused as well.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(out(sinks[0])->insert_fanout(d[2]), "iterm->m_source_oterm == 0");
    expect_fanout_list_intact(q);

    // Deleting the middle member relinks its neighbours; the only member empties both ends.
    q->delete_fanout(d[1], CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    EXPECT_EQ(fanout_list(q), (ITERMS{d[0], d[2]}));
    expect_fanout_list_intact(q);
    // The argument true makes virtual connections count. With false, the virtual d[1] would read
    // as unconnected even while it was still linked.
    EXPECT_FALSE(d[1]->is_connected(true));
    EXPECT_EQ(d[1]->get_prev_fanout_raw(), nullptr);
    EXPECT_EQ(d[1]->get_next_fanout_raw(), nullptr);
    q->delete_fanout(d[0], CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    q->delete_fanout(d[2], CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    EXPECT_EQ(q->get_first_fanout_raw(), nullptr);
    EXPECT_EQ(q->get_last_fanout_raw(), nullptr);
    // Three deletions take the count from 2 to 0, because removing the virtual d[1] must not lower
    // it. A count reduced for every deletion would miss zero.
    EXPECT_EQ(q->get_num_non_virtual_fanouts(), 0);
    // d[0] has lost its source by now, so it no longer belongs to q. Deletion demands that the
    // input's recorded source is the very output it is called on.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->delete_fanout(d[0], CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED),
                                   "this == iterm->m_source_oterm");
}

// The state an input is left in, for each way of losing (or not having) a source.
TEST_F(CdbAtomConnect, ConnectionStates) {
    // Each row gives a starting point, the call to make and the expected outcome. A tie-off has no
    // source: GND reads as connected and inverted, VCC as connected and not inverted, and
    // unconnected as neither.
    struct CASE {
        bool driven;
        bool from_source;  // disconnect_from_source (else disconnect)
        CDB_NET_ITERM::CONNECT_STATE state;
        bool connected, inverted;
    };
    const CASE cases[] = {
        {true, false, CDB_NET_ITERM::CONNECT_STATE_GND, true, true},
        {true, false, CDB_NET_ITERM::CONNECT_STATE_VCC, true, false},
        {true, false, CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED, false, false},
        {true, true, CDB_NET_ITERM::CONNECT_STATE_GND, true, true},
        {false, true, CDB_NET_ITERM::CONNECT_STATE_GND, true, true},
        {false, true, CDB_NET_ITERM::CONNECT_STATE_VCC, true, false},
        {false, true, CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED, false, false},
        // disconnect without a source does nothing.
        {false, false, CDB_NET_ITERM::CONNECT_STATE_VCC, false, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "driven " << c.driven << " from_source " << c.from_source << " state " << c.state);
        CDB_ATOM_ITERM* i = d[0];
        // Rows that are not driven skip this, so the call under test meets an input that has no
        // source to lose.
        if (c.driven) q->insert_fanout(i);
        if (c.from_source) {
            i->disconnect_from_source(c.state);
        } else {
            i->disconnect(c.state);
        }
        EXPECT_EQ(i->get_source(CDB_TRAVERSE::RAW), nullptr);
        EXPECT_EQ(i->is_connected(true), c.connected);
        EXPECT_EQ(i->is_inverted(), c.inverted);
        // The list must be empty after every row: driven rows have left it, and the others never
        // joined it.
        EXPECT_EQ(q->get_first_fanout_raw(), nullptr);
        EXPECT_EQ(q->get_num_non_virtual_fanouts(), 0);
        // All rows share d[0]. Without this reset, a tie or inversion left by one row, such as
        // GND, could be taken for the result of the next.
        i->remove_fanin();
        i->clear_invert();
    }

    // An unknown state is refused before anything changes.
    q->insert_fanout(d[0]);
    // d[0] is linked first because disconnect does nothing without a source. The list checks below
    // then show that the refusal came before any unlinking.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d[0]->disconnect(static_cast<CDB_NET_ITERM::CONNECT_STATE>(5)),
                                   "Invalid connection state");
    EXPECT_EQ(fanout_list(q), (ITERMS{d[0]}));
    expect_fanout_list_intact(q);
    // d[1] has no source, yet the state is still checked: unlike disconnect,
    // disconnect_from_source acts on undriven inputs too.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d[1]->disconnect_from_source(static_cast<CDB_NET_ITERM::CONNECT_STATE>(5)),
                                   "Invalid connection state");
}

TEST_F(CdbAtomConnect, TieOffsAndLogicalConstants) {
    // set_gnd on an inverted driven input: tied, inverted, no source.
    q->insert_fanout(d[0]);
    d[0]->invert();
    // The input is already inverted, so this shows that set_gnd sets the inversion rather than
    // toggling it; a toggle would leave it false, which means VCC. It also takes the input out of
    // q's list.
    d[0]->set_gnd();
    EXPECT_EQ(d[0]->get_source(CDB_TRAVERSE::RAW), nullptr);
    EXPECT_TRUE(d[0]->is_connected(true));
    EXPECT_TRUE(d[0]->is_inverted());
    EXPECT_EQ(q->get_first_fanout_raw(), nullptr);

    // The active level of the usage decides what logical VCC means.
    sinks[1]->set_active_low(DB_IPORT_DATAIN);
    // The data input is active low, so logical VCC is a physical GND tie, stored as inverted.
    // Logical GND further down is the opposite: a VCC tie, not inverted.
    d[1]->set_logical_vcc();
    EXPECT_TRUE(d[1]->is_inverted());
    EXPECT_TRUE(d[1]->is_logical_vcc());
    EXPECT_FALSE(d[1]->is_logical_gnd());
    EXPECT_TRUE(d[1]->is_active());
    d[1]->set_logical_gnd();
    EXPECT_FALSE(d[1]->is_inverted());
    EXPECT_TRUE(d[1]->is_logical_gnd());
    EXPECT_FALSE(d[1]->is_active());

    // Unconnected inputs are neither; driven inputs are active but no constant.
    EXPECT_FALSE(d[2]->is_logical_vcc());
    EXPECT_FALSE(d[2]->is_active());
    q->insert_fanout(d[2]);
    EXPECT_TRUE(d[2]->is_active());
    EXPECT_FALSE(d[2]->is_logical_vcc());
    EXPECT_TRUE(d[2]->invert_for_eqn(false));  // not inverted, active high: true ^ ... = 1
    // The argument flips the answer for the same terminal: false gave 1 above, true gives 0.
    EXPECT_FALSE(d[2]->invert_for_eqn(true));
}

TEST_F(CdbAtomConnect, InsertFaninAndUnorderedFanin) {
    // A null source is reported by the return value, not by an internal error, and d[0] stays free
    // for the next call.
    EXPECT_FALSE(d[0]->insert_fanin(nullptr));
    EXPECT_TRUE(d[0]->insert_fanin(q));
    EXPECT_TRUE(d[0]->is_connected(false));
    // A new input driven by q, inverted; a new input tied to VCC.
    CDB_ATOM_ITERM* driven = sinks[1]->insert_unordered_fanin(q, true);
    // Here a null source means a tie-off, not an open input. The second argument is the inversion,
    // so false gives VCC.
    CDB_ATOM_ITERM* tied = sinks[1]->insert_unordered_fanin(nullptr, false);
    // Two inserts bring the register from five inputs to seven, and delete_me below takes it to
    // six.
    EXPECT_EQ(sinks[1]->get_input_count(), 7u);
    EXPECT_EQ(fanout_list(q), (ITERMS{d[0], driven}));
    EXPECT_TRUE(driven->is_inverted());
    // The new input is appended without a usage, so it does not count as a data input although it
    // sits on a register.
    EXPECT_FALSE(driven->is_used_as(DB_IPORT_DATAIN));
    EXPECT_TRUE(tied->is_connected(true));
    EXPECT_EQ(tied->get_source(CDB_TRAVERSE::RAW), nullptr);

    // delete_me removes the terminal from its atom and the list.
    driven->delete_me();
    // The pointer driven must not be used from here on, as its terminal is gone.
    EXPECT_EQ(sinks[1]->get_input_count(), 6u);
    EXPECT_EQ(fanout_list(q), (ITERMS{d[0]}));
    expect_fanout_list_intact(q);
}

TEST_F(CdbAtomConnect, AdoptAndConstantFanouts) {
    CDB_ATOM_OTERM* q1 = out(sinks[0]);
    q->insert_fanout(d[1]);
    q1->insert_fanout(d[2]);
    q->adopt_fanouts(q, false);  // onto itself: nothing
    EXPECT_EQ(fanout_list(q), (ITERMS{d[1]}));
    // The moved members go behind those q already has, and true inverts only them: d[2] becomes
    // inverted while d[1] stays as it was. The count moves along with the members.
    q->adopt_fanouts(q1, true);
    EXPECT_EQ(fanout_list(q), (ITERMS{d[1], d[2]}));
    EXPECT_EQ(q->get_num_non_virtual_fanouts(), 2);
    EXPECT_EQ(q1->get_first_fanout_raw(), nullptr);
    EXPECT_EQ(q1->get_num_non_virtual_fanouts(), 0);
    EXPECT_TRUE(d[2]->is_inverted());
    expect_fanout_list_intact(q);

    // Every member tied: an inverted member sees the inverse of VCC.
    q->set_all_fanouts_constant(true);
    EXPECT_EQ(q->get_first_fanout_raw(), nullptr);
    EXPECT_TRUE(d[1]->is_connected(true));
    // The constant keeps each member's own inversion: d[1] is not inverted and reads VCC, while
    // d[2] was inverted on adoption and so ends as a GND tie.
    EXPECT_FALSE(d[1]->is_inverted());
    EXPECT_TRUE(d[2]->is_connected(true));
    EXPECT_TRUE(d[2]->is_inverted());
}

TEST_F(CdbAtomConnect, InsertBeforeAndAfterPlaceABuffer) {
    // Builds an atom with one input and one output, both placed in slot 0, where the expectations
    // below look for them. The atom joins the same netlist as the registers, since fanout between
    // two netlists is refused.
    auto make_buffer = [this] {
        auto* buf = new TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 1, 1);
        CDB_ATOM_ITERM* a = buf->create_input_term(DB_DATA_A);
        buf->set_ordered_input_term(a, 0);
        CDB_ATOM_OTERM* o = buf->create_output_term(DB_OPORT_COMBOUT);
        buf->set_unordered_output_term(o, 0);
        netlist.add_node(buf);
        return buf;
    };
    q->insert_fanout(d[0]);
    q->insert_fanout(d[1]);
    TEST_ATOM* after = make_buffer();
    // All of q's members move to the new atom's output in their old order, and the atom's input
    // becomes the only member of q.
    EXPECT_TRUE(q->insert_after(after));  // q -> after -> {d0, d1}
    EXPECT_EQ(fanout_list(q), (ITERMS{after->get_input_term(0)}));
    EXPECT_EQ(fanout_list(out(after)), (ITERMS{d[0], d[1]}));

    TEST_ATOM* before = make_buffer();
    // Only d[1] is rerouted. Its sibling d[0] stays on the first buffer, whose list now holds the
    // second buffer's input in place of d[1].
    EXPECT_TRUE(d[1]->insert_before(before));  // after -> before -> d1
    EXPECT_EQ(fanout_list(out(after)), (ITERMS{d[0], before->get_input_term(0)}));
    EXPECT_EQ(fanout_list(out(before)), (ITERMS{d[1]}));
    for (const CDB_ATOM_OTERM* o : {q, out(after), out(before)}) expect_fanout_list_intact(o);
}

TEST_F(CdbAtomConnect, SwapOtermKeepsEachSlotsPortType) {
    TEST_ATOM* lut = new TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
    netlist.add_node(lut);
    CDB_ATOM_OTERM* comb = lut->create_output_term(DB_OPORT_COMBOUT);
    lut->set_output_term_by_type(comb, DB_OPORT_COMBOUT, 0);
    q->insert_fanout(d[0]);
    comb->insert_fanout(d[1]);
    // The two terminals trade atoms and take their fanout lists with them, while the port type
    // stays with the slot. So comb, now in the register's slot 0, reports REGOUT and still drives
    // d[1].
    src->swap_oterm(0, lut, 0);
    EXPECT_EQ(src->get_output_term(0), comb);
    EXPECT_EQ(lut->get_output_term(0), q);
    EXPECT_EQ(comb->get_my_node(), src);
    EXPECT_EQ(q->get_my_node(), lut);
    EXPECT_EQ(src->get_output_term(0)->get_port_type(), DB_OPORT_REGOUT);
    EXPECT_EQ(lut->get_output_term(0)->get_port_type(), DB_OPORT_COMBOUT);
    EXPECT_EQ(fanout_list(src->get_output_term(0)), (ITERMS{d[1]}));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(src->swap_oterm(0, nullptr, 0), "other_node != 0");
    // Both slots must hold a terminal. The register has none at index 3, and the next call asks
    // the LUT for an empty index 2.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(src->swap_oterm(3, lut, 0), "my_oterm != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(src->swap_oterm(0, lut, 2), "other_oterm != 0");
}

TEST_F(CdbAtomConnect, SourceAndFanoutQueriesByStyle) {
    d[0]->set_is_virtual(true);
    q->insert_fanout(d[0]);
    q->insert_fanout(d[1]);
    q->insert_fanout(d[2]);

    EXPECT_EQ(q->get_first_fanout(CDB_TRAVERSE::RAW), d[0]);
    // LOCAL and FLATTEN step over the virtual d[0] and begin at d[1], whereas RAW shows the list
    // as it is linked.
    EXPECT_EQ(q->get_first_fanout(CDB_TRAVERSE::LOCAL), d[1]);
    EXPECT_EQ(q->get_first_fanout(CDB_TRAVERSE::FLATTEN), d[1]);
    EXPECT_EQ(d[1]->get_next_fanout(CDB_TRAVERSE::LOCAL), d[2]);
    EXPECT_EQ(d[1]->get_next_fanout(CDB_TRAVERSE::FLATTEN), d[2]);
    EXPECT_EQ(d[2]->get_next_fanout(CDB_TRAVERSE::FLATTEN), nullptr);
    EXPECT_EQ(d[0]->get_source(CDB_TRAVERSE::RAW), q);
    EXPECT_EQ(d[0]->get_source(CDB_TRAVERSE::LOCAL), nullptr);
    EXPECT_EQ(d[0]->get_source(CDB_TRAVERSE::FLATTEN), nullptr);
    EXPECT_EQ(d[0]->get_source_flatten_w_virtual(), q);
    EXPECT_FALSE(d[0]->is_connected(false));
    EXPECT_TRUE(d[0]->is_connected(true));
    EXPECT_EQ(d[1]->get_source_and_port(CDB_TRAVERSE::LOCAL), std::make_pair(static_cast<CDB_ATOM_NODE*>(src), 0u));
    // Because d[0] is virtual, the LOCAL style finds no source. A plain get_source returns null
    // for that, but this query needs a source and raises an error.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d[0]->get_source_and_port(CDB_TRAVERSE::LOCAL), "source_oterm != 0");

    // The parameter is generic so that one helper can walk whatever range type each fanout query
    // returns.
    auto collect = [](auto range) {
        ITERMS result;
        for (const CDB_ATOM_ITERM* i : range) result.push_back(i);
        return result;
    };
    EXPECT_EQ(collect(q->fanout(CDB_TRAVERSE::RAW)), (ITERMS{d[0], d[1], d[2]}));
    EXPECT_EQ(collect(q->fanout(CDB_TRAVERSE::LOCAL)), (ITERMS{d[1], d[2]}));
    EXPECT_EQ(collect(q->fanout(CDB_TRAVERSE::FLATTEN)), (ITERMS{d[1], d[2]}));
    EXPECT_EQ(collect(q->fanout_flatten_w_virtual()), (ITERMS{d[0], d[1], d[2]}));

    // A virtual output has no fanout but in the raw style.
    q->set_is_virtual(true);
    // The flag on the output hides even members that are not virtual themselves, both from the
    // start of the list and when stepping on from d[1].
    EXPECT_EQ(q->get_first_fanout(CDB_TRAVERSE::LOCAL), nullptr);
    EXPECT_EQ(q->get_first_fanout(CDB_TRAVERSE::FLATTEN), nullptr);
    EXPECT_EQ(d[1]->get_next_fanout(CDB_TRAVERSE::LOCAL), nullptr);
    EXPECT_TRUE(collect(q->fanout(CDB_TRAVERSE::LOCAL)).empty());
    EXPECT_EQ(collect(q->fanout(CDB_TRAVERSE::RAW)).size(), 3u);
    // The flag is cleared so that the unsupported style is tried on an ordinary source.
    q->set_is_virtual(false);

    // The cast makes a value that is none of the supported styles, to show that each query refuses
    // it instead of falling back to one of them.
    const auto style2 = static_cast<CDB_TRAVERSE>(2);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d[1]->get_source(style2),
                                   "Unsupported traversal style passed to CDB_ATOM_ITERM::get_source()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->get_first_fanout(style2), "traversal_style == CDB_TRAVERSE::FLATTEN");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d[1]->get_next_fanout(style2), "traversal_style == CDB_TRAVERSE::FLATTEN");
}

TEST_F(CdbAtomConnect, DestroyingAtomsUnlinksTheirTerminals) {
    q->insert_fanout(d[0]);
    q->insert_fanout(d[1]);
    q->insert_fanout(d[2]);
    // A sink atom leaves its source's list.
    CDB_ATOM_NODE* middle = sinks[1];
    // The call nulls the pointer it is given, here a local copy. sinks[1] still holds the old
    // address and must not be followed afterwards.
    netlist.destroy_node(middle);
    EXPECT_EQ(middle, nullptr);
    EXPECT_EQ(fanout_list(q), (ITERMS{d[0], d[2]}));
    expect_fanout_list_intact(q);
    // A source atom leaves its members unconnected.
    CDB_ATOM_NODE* source = src;
    // This destroys q along with its atom, so the checks below look only at the surviving inputs.
    netlist.destroy_node(source);
    EXPECT_FALSE(d[0]->is_connected(true));
    EXPECT_EQ(d[0]->get_source(CDB_TRAVERSE::RAW), nullptr);
    // d[2] followed d[0] in the list, so its back link must have been cleared and not left
    // pointing at a former neighbour.
    EXPECT_EQ(d[2]->get_prev_fanout_raw(), nullptr);
}

TEST(CdbAtomConnectGuards, FanoutOnlyWithinOneNetlist) {
    CDB_ATOM_NETLIST a_list;
    CDB_ATOM_NETLIST b_list;
    auto* a = make_ff();
    auto* b = make_ff();
    a_list.add_node(a);
    b_list.add_node(b);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(out(a)->insert_fanout(in(b, DB_IPORT_DATAIN)),
                                   "Fanout can only be added to atom in same netlist.");
    // An atom without a netlist passes.
    auto loose = std::unique_ptr<TEST_ATOM>(make_ff());
    out(a)->insert_fanout(in(loose.get(), DB_IPORT_DATAIN));
    EXPECT_EQ(fanout_list(out(a)).size(), 1u);
    // No netlist holds this atom, so the unique_ptr destroys it. Its destruction alone must take
    // the input out of the driver's list.
    loose.reset();
    EXPECT_EQ(out(a)->get_first_fanout_raw(), nullptr);
}

TEST(CdbAtomConnectGuards, VirtualConnectionsAcrossHierarchyAreRefused) {
    // Reports itself as a port, which is what makes the connection checks treat it as a hierarchy
    // atom, although its type is that of a register.
    struct PORT_ATOM : TEST_ATOM {
        PORT_ATOM() : TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM) {}
        bool is_port() const override { return true; }
    };
    auto src = std::unique_ptr<TEST_ATOM>(make_ff(false));
    PORT_ATOM port;
    CDB_ATOM_ITERM* d = add_input(&port, DB_IPORT_DATAIN);
    out(src.get())->set_is_virtual(true);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(out(src.get())->insert_fanout(d),
                                   "Attempting to create virtual connection from virtual oterm to hier atom:  -> ");
    // The refusal must leave both ends untouched: nothing in the list and no source on the input.
    EXPECT_EQ(out(src.get())->get_first_fanout_raw(), nullptr);
    EXPECT_EQ(d->get_source(CDB_TRAVERSE::RAW), nullptr);
    // With the output's flag cleared and the input's set, the second half tests the opposite case,
    // where the driver is the port and the sink is virtual.
    out(src.get())->set_is_virtual(false);
    d->set_is_virtual(true);
    auto port_src = std::make_unique<PORT_ATOM>();
    CDB_ATOM_OTERM* pq = port_src->create_output_term(DB_OPORT_REGOUT);
    port_src->set_unordered_output_term(pq, 0);
    // This goes through set_source on the input rather than insert_fanout on the output, so the
    // rule is checked from the sink side too.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d->set_source(pq),
                                   "Attempting to create virtual connection from hier atom to virtual iterm:  -> ");
}

}  // namespace
