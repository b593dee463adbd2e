// Atoms and terminals: slots, lookups, attributes, ids and the base answers
// of the atom interface.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_option.h"
#include "platform/pdb/kdb_model.h"

namespace {

using namespace cdb_atom_test;

// Ids come from one counter shared by the whole class. The test reads it first and compares
// relative to that value, so it passes whatever ids earlier tests used up. No other atom may be
// built between this read and the last id check.
TEST(CdbAtomNode, ConstructionGivesNullSlotsAndConsecutiveIds) {
    const CDB_ATOM_ID first = CDB_ATOM_NODE::get_next_id();
    // The two numbers are the ordered input count and the output count. Here that gives three null
    // input slots and one null output slot.
    TEST_ATOM a(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 3, 1);
    TEST_ATOM b(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 0, 0);
    EXPECT_EQ(a.get_id(), first);
    EXPECT_EQ(b.get_id(), first + 1);
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), first + 2);

    EXPECT_EQ(a.get_input_count(), 3u);
    EXPECT_EQ(a.get_output_count(), 1u);
    EXPECT_EQ(a.get_ordered_input_count(), 3u);
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(a.get_input_term(i), nullptr);
    EXPECT_EQ(a.get_output_term(0), nullptr);
    EXPECT_TRUE(a.iterms().empty());
    EXPECT_EQ(b.get_input_count(), 0u);
    // Positions count from 0, so 3 is the first one out of range for three slots. A position in
    // range with nothing in it answers null instead, as the loop above checks.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(a.get_input_term(3), "Failed to get iterm. Port position 3  > fanin size 3");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(a.get_output_term(1), "Failed to get oterm. Port position 1  > fanout size 1");
}

// An atom read back from storage starts without an id and does not move
// the counter.
TEST(CdbAtomNode, DefaultConstructedAtomHasInvalidId) {
    const CDB_ATOM_ID next = CDB_ATOM_NODE::get_next_id();
    STORED_ATOM atom;  // the form an archive reads back
    EXPECT_TRUE(atom.has_invalid_id());
    EXPECT_EQ(atom.get_id(), 4294967295u);
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), next);
    EXPECT_EQ(atom.get_input_count(), 0u);

    // The atom is a local that the netlist must never come to own. The refusal has to come before
    // any change, so both the netlist size and the atom's parent are checked afterwards.
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.add_node(&atom), "!node->has_invalid_id()");
    EXPECT_EQ(netlist.size(CDB_TRAVERSE::RAW), 0u);
    EXPECT_EQ(atom.get_parent_netlist(), nullptr);
}

// Creating a terminal and giving it a slot are separate steps. The ordered call accepts only
// positions below the ordered count, while the unordered call lengthens the array as needed.
TEST(CdbAtomNode, OrderedAndUnorderedPlacement) {
    TEST_ATOM atom(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 3, 1);
    CDB_ATOM_ITERM* t = atom.create_input_term(DB_DATA_A);
    // With three ordered inputs the legal positions are 0 to 2. The refused call leaves t
    // unplaced, so the next call can still put it at 2.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom.set_ordered_input_term(t, 3),
                                   "Adding a fixed input term to a node at an illegal position");
    atom.set_ordered_input_term(t, 2);
    EXPECT_EQ(atom.get_input_term(2), t);

    CDB_ATOM_ITERM* u = atom.create_input_term(DB_DATA_B);
    // Position 5 lies beyond the three existing slots, so the array grows to six, with 3 and 4
    // left null. The port index counts from the start of the whole array, which is why u reports 5
    // and not 2.
    atom.set_unordered_input_term(u, 5);
    ASSERT_EQ(atom.get_input_count(), 6u);
    EXPECT_EQ(atom.get_input_term(3), nullptr);
    EXPECT_EQ(atom.get_input_term(4), nullptr);
    EXPECT_EQ(atom.get_input_term(5), u);
    EXPECT_EQ(u->get_port_index(), 5u);

    // A terminal of another atom is refused.
    TEST_ATOM other(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 1, 1);
    // A terminal that never gets a slot stays with whoever created it, so the test holds such
    // terminals in a unique_ptr.
    std::unique_ptr<CDB_ATOM_ITERM> foreign(other.create_input_term(DB_DATA_A));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom.set_unordered_input_term(foreign.get(), 0), "new_input_term->m_node == this");
    std::unique_ptr<CDB_ATOM_OTERM> foreign_out(other.create_output_term(DB_OPORT_COMBOUT));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom.set_unordered_output_term(foreign_out.get(), 0),
                                   "new_output_term->m_node == this");
    // The port index is the terminal's slot position, so a terminal without a slot has none to
    // give. This also confirms that the refused placements above left both terminals unplaced, in
    // this atom and in their own.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(foreign->get_port_index(), "Dangling ITERM");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(foreign_out->get_port_index(), "Dangling OTERM");

    // Appending grows one slot at a time; the new slot's position is returned.
    EXPECT_EQ(atom.resize_unordered_input_array(), 6u);
    EXPECT_EQ(atom.get_input_count(), 7u);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom.insert_unordered_fanin_term(nullptr), "new_iterm != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom.insert_unordered_fanout_term(nullptr), "new_oterm != 0");
}

// The three ordered ports fill slots 0 to 2, so the data bus starts at slot 3. Bit 0 of the bus
// lands in slot 3 and bit 1 in slot 4.
TEST(CdbAtomNode, PlacementByTypeUsesOrderedSlotOrFirstFreeUnorderedSlot) {
    // A RAM block: clk, ena, portawe ordered; the data bus unordered.
    TEST_ATOM ram(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM);
    ASSERT_EQ(ram.get_ordered_input_count(), 3u);
    CDB_ATOM_ITERM* clk = add_input(&ram, DB_IPORT_CLK);
    EXPECT_EQ(ram.get_input_term(0), clk);

    CDB_ATOM_ITERM* bit0 = ram.create_input_term(DB_IPORT_PORTADATAIN);
    // The usage has to be set before placement by type, because a new terminal has none and the
    // placement checks that the terminal is used as the requested type.
    bit0->set_usage_as(DB_IPORT_PORTADATAIN);
    // Placement by type does not grow the array. With only the three ordered slots there is no
    // free unordered slot, so the call stops. After the resize returns the new position 3, the
    // same call succeeds.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ram.set_input_term_by_type(bit0, DB_IPORT_PORTADATAIN, 0), "placed");
    EXPECT_EQ(ram.resize_unordered_input_array(), 3u);
    ram.set_input_term_by_type(bit0, DB_IPORT_PORTADATAIN, 0);
    CDB_ATOM_ITERM* bit1 = ram.create_input_term(DB_IPORT_PORTADATAIN);
    bit1->set_usage_as(DB_IPORT_PORTADATAIN);
    // Slot 3 is already taken by bit0, so a further slot is needed first. The search for a free
    // one then ends at slot 4, and the last argument of the placement becomes the literal index
    // that later lookups compare.
    ram.resize_unordered_input_array();
    ram.set_input_term_by_type(bit1, DB_IPORT_PORTADATAIN, 1);
    EXPECT_EQ(ram.get_input_term(3), bit0);
    EXPECT_EQ(ram.get_input_term(4), bit1);
    EXPECT_EQ(bit1->get_literal_index(), 1);
    EXPECT_EQ(ram.get_input_term_by_type(DB_IPORT_PORTADATAIN, 1), bit1);
    EXPECT_EQ(ram.get_input_term_by_type(DB_IPORT_PORTADATAIN, 2), nullptr);

    // Refusals.
    CDB_ATOM_ITERM* clk2 = ram.create_input_term(DB_IPORT_CLK);
    clk2->set_usage_as(DB_IPORT_CLK);
    // An ordered port has just one slot, so only index 0 is accepted for it. The next two calls
    // fail on other rules: the atom must have the port at all, and the terminal's usage must
    // match. DB_IPORT_ENA passes the first of those and fails the second, since clk2 is used as
    // the clock.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ram.set_input_term_by_type(clk2, DB_IPORT_CLK, 1), "unordered_index == 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ram.set_input_term_by_type(clk2, DB_DATA_A, 0), "implements(type)");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ram.set_input_term_by_type(clk2, DB_IPORT_ENA, 0), "new_iterm->is_used_as(type)");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ram.replace_input_term_by_type(clk2, DB_IPORT_PORTADATAIN),
                                   "(new_iterm == 0) || (new_iterm->is_used_as(type))");
    // Null passes the usage check, which lets it through by design of its condition. The call then
    // stops at the next rule: replacement works on ordered ports only, and the data bus is not
    // one.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ram.replace_input_term_by_type(nullptr, DB_IPORT_PORTADATAIN),
                                   "iterm_location < get_ordered_input_count()");
    // Replacing the ordered clock hands the old terminal back to the caller.
    ram.replace_input_term_by_type(clk2, DB_IPORT_CLK);
    EXPECT_EQ(ram.get_input_term(0), clk2);
    // The displaced terminal still names ram as its node although no slot refers to it any more.
    // The node pointer alone therefore does not tell whether a terminal is placed.
    EXPECT_EQ(clk->get_my_node(), &ram);
    // No slot holds clk now, so the test has to free it.
    delete clk;
    // The symbol form converts first.
    CDB_ATOM_ITERM* ena = ram.create_input_term(DB_IPORT_ENA);
    ena->set_usage_as(DB_IPORT_ENA);
    ram.set_input_term_by_type(ena, dsym_enum_to_symbol(DB_IPORT_ENA), 0);
    EXPECT_EQ(ram.get_input_term(1), ena);
}

// The same query can give different answers depending on the number of slots, because the lookup
// by enum switches methods beyond 16. The test asks about the same terminal on both sides of that
// limit.
TEST(CdbAtomNode, LookupByTypeTakesLinearPathOnSmallArrays) {
    auto ff = std::unique_ptr<TEST_ATOM>(make_ff());
    CDB_ATOM_ITERM* d = ff->get_input_term(1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(in(ff.get(), DB_IPORT_DATAIN), d);
    // Linear path (5 slots): the literal index is compared, and a type the
    // atom does not implement is simply not found.
    EXPECT_EQ(ff->get_input_term_by_type(DB_IPORT_DATAIN, 1), nullptr);
    EXPECT_EQ(ff->get_input_term_by_type(DB_IPORT_PADIN, 0), nullptr);
    EXPECT_EQ(ff->get_output_term_by_type(DB_OPORT_REGOUT, 0), out(ff.get()));
    EXPECT_EQ(ff->get_output_term_by_type(DB_OPORT_COMBOUT, 0), nullptr);

    // Beyond 16 slots the port table is asked: the ordered slot's terminal
    // is returned whatever its literal index, and an unimplemented type is
    // an internal error.
    while (ff->get_input_count() < 17) ff->resize_unordered_input_array();
    // The flip-flop has grown from 5 to 17 slots by twelve appends. With 5 slots this query for
    // literal index 1 gave null; now it gives d, though d itself has not changed.
    EXPECT_EQ(ff->get_input_term_by_type(DB_IPORT_DATAIN, 1), d);
    // The clock port is implemented but its slot is empty, so the table lookup answers null. Only
    // a port the atom lacks stops the call.
    EXPECT_EQ(ff->get_input_term_by_type(DB_IPORT_CLK, 0), nullptr);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->get_input_term_by_type(DB_IPORT_PADIN, 0),
                                   "DB_IPORT_PADIN is not supported for WYVERNEL_FF.");

    // The symbol form never takes the linear path.
    auto small = std::unique_ptr<TEST_ATOM>(make_ff());
    // This atom has just 5 slots, yet literal index 1 still finds the terminal, because the symbol
    // form goes through the port table at any size.
    EXPECT_EQ(small->get_input_term_by_type(dsym_enum_to_symbol(DB_IPORT_DATAIN), 1), small->get_input_term(1));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(small->get_input_term_by_type(dsym_enum_to_symbol(DB_IPORT_PADIN), 0),
                                   "DB_IPORT_PADIN is not supported for WYVERNEL_FF.");
    EXPECT_EQ(small->get_any_input_term_at_symbol(dsym_enum_to_symbol(DB_IPORT_DATAIN)), small->get_input_term(1));
}

// An input carries two independent values, its port type and its usage, and changing one leaves
// the other alone. An output has only the port type, which also serves as its usage.
TEST(CdbAtomNode, TerminalPortAndUsage) {
    TEST_ATOM lut(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
    std::unique_ptr<CDB_ATOM_ITERM> t(lut.create_input_term(DB_DATA_C));
    EXPECT_EQ(t->get_port_symbol(), dsym_enum_to_symbol(DB_DATA_C));
    EXPECT_EQ(t->get_port_type(), DB_DATA_C);
    EXPECT_FALSE(t->is_used_as(DB_DATA_C));  // no usage until set
    // The maximum port type stands for having no usage, so callers must test for it before using
    // the result as a port.
    EXPECT_EQ(t->get_any_usage_as(), DB_MAX_INPUT_PORT_TYPE);
    t->set_usage_as(DB_DATA_C);
    EXPECT_TRUE(t->is_used_as(DB_DATA_C));
    EXPECT_TRUE(t->is_used_as(dsym_enum_to_symbol(DB_DATA_C)));
    t->clear_usage_as(DB_DATA_D);  // another type: kept
    EXPECT_TRUE(t->is_used_as(DB_DATA_C));
    t->clear_usage_as(DB_DATA_C);
    EXPECT_FALSE(t->is_used_as(DB_DATA_C));
    // The port type changes neither usage nor the virtual flag.
    t->set_usage_as(DB_DATA_C);
    t->set_port_type(DB_DATA_D);
    EXPECT_EQ(t->get_port_type(), DB_DATA_D);
    EXPECT_TRUE(t->is_used_as(DB_DATA_C));
    // A non-register gives the port symbol as any-usage symbol, a register the usage's.
    EXPECT_EQ(t->get_any_usage_as_symbol(), dsym_enum_to_symbol(DB_DATA_D));
    TEST_ATOM ff(CDB_ATOM_WYVERNEL_FF_ENUM);
    std::unique_ptr<CDB_ATOM_ITERM> f(ff.create_input_term(DB_IPORT_CLK));
    // Port and usage are made to differ on purpose. An answer of DB_IPORT_ENA can then only come
    // from the usage, not from the clock port the terminal was created with.
    f->set_usage_as(DB_IPORT_ENA);
    EXPECT_EQ(f->get_any_usage_as_symbol(), dsym_enum_to_symbol(DB_IPORT_ENA));

    // Outputs are used as their port type.
    std::unique_ptr<CDB_ATOM_OTERM> o(lut.create_output_term(DB_OPORT_SUMOUT));
    EXPECT_TRUE(o->is_used_as(DB_OPORT_SUMOUT));
    EXPECT_EQ(o->get_any_usage_as(), DB_OPORT_SUMOUT);
    // Clearing has no effect on an output, because its usage is its port type.
    o->clear_usage_as(DB_OPORT_SUMOUT);
    EXPECT_TRUE(o->is_used_as(DB_OPORT_SUMOUT));

    // A symbol that names no port type.
    const KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> bogus("NOT_A_PORT_TYPE");
    // Building a symbol from an unknown name is accepted. The stop comes later, at the first call
    // that needs the matching enum value, be it the terminal constructor or a query on the atom.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(CDB_ATOM_ITERM(&lut, bogus), "this->is_initialized()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut.is_active_high(bogus), "this->is_initialized()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut.get_input_port_number(bogus), "this->is_initialized()");
}

// Removing an input has to update two structures, the sink's slot array and the driver's fanout
// list. The test checks both after each step.
TEST(CdbAtomNode, RemovingInputsDrivenByOneOutput) {
    TEST_ATOM src(CDB_ATOM_WYVERNEL_FF_ENUM);
    CDB_ATOM_OTERM* q = src.create_output_term(DB_OPORT_REGOUT);
    src.set_unordered_output_term(q, 0);
    TEST_ATOM other_src(CDB_ATOM_WYVERNEL_FF_ENUM);
    CDB_ATOM_OTERM* q2 = other_src.create_output_term(DB_OPORT_REGOUT);
    other_src.set_unordered_output_term(q2, 0);

    TEST_ATOM sink(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 0, 0);
    std::vector<CDB_ATOM_ITERM*> t;
    // The inputs alternate between two drivers: t[1] and t[3] hang on q, while t[0], t[2] and t[4]
    // hang on q2.
    for (int i = 0; i < 5; ++i) t.push_back(sink.insert_unordered_fanin(i == 1 || i == 3 ? q : q2, false));

    // With false the search ends at the first match, t[1], which leaves t[3] as the only fanout of
    // q. The second call, with true, takes the rest. Later slots move down to close each gap, so
    // positions 0, 1 and 2 end up holding t[0], t[2] and t[4].
    sink.remove_unordered_fanin_term(q, false);  // only the first
    ASSERT_EQ(sink.get_input_count(), 4u);
    EXPECT_EQ(fanout_list(q), (std::vector<const CDB_ATOM_ITERM*>{t[3]}));
    sink.remove_unordered_fanin_term(q, true);
    ASSERT_EQ(sink.get_input_count(), 3u);
    EXPECT_EQ(sink.get_input_term(0), t[0]);
    EXPECT_EQ(sink.get_input_term(1), t[2]);
    EXPECT_EQ(sink.get_input_term(2), t[4]);
    EXPECT_EQ(q->get_first_fanout_raw(), nullptr);
    EXPECT_EQ(q->get_num_non_virtual_fanouts(), 0);
    // The slots of q2's terminals have moved although its own fanout was not touched, so its list
    // is checked too.
    expect_fanout_list_intact(q2);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(sink.remove_unordered_fanin_term(nullptr, true), "source_oterm != 0");

    // The iterator form; a foreign or end iterator is refused.
    CDB_ATOM_VALID_ITERM_ITER it = sink.iterms().begin();
    ++it;
    // The iterator stands on t[2] in slot 1. After the removal t[4] has moved into that slot, and
    // the returned iterator points at it. A loop that removes while walking must continue from
    // this result and not step past it.
    it = sink.remove_unordered_fanin_term(it);
    EXPECT_EQ(*it, t[4]);
    EXPECT_EQ(sink.get_input_count(), 2u);
    // The first iterator belongs to another atom, and the second belongs to this one but names no
    // terminal. Both are refused before anything is removed.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(sink.remove_unordered_fanin_term(src.iterms().end()), "Invalid iterator");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(sink.remove_unordered_fanin_term(sink.iterms().end()), "Invalid iterator");
    // An output with fanout cannot be removed.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(other_src.remove_unordered_fanout_term(other_src.oterms().begin()),
                                   "Can't delete an OTERM with fanout");
    // This works only because q lost its last fanout above. The slot goes away together with the
    // terminal, so the output count drops to 0 and the returned iterator is the end.
    const CDB_ATOM_VALID_OTERM_ITER after = src.remove_unordered_fanout_term(src.oterms().begin());
    EXPECT_TRUE(after == src.oterms().end());
    EXPECT_EQ(src.get_output_count(), 0u);
}

// Walking the terminals skips empty slots and keeps slot order, so nine slots with two filled give
// just c and g. An atom with no terminals on a side counts as empty there, whatever its number of
// slots.
TEST(CdbAtomNode, ValidSlotIteratorsSkipNullSlots) {
    TEST_ATOM lut(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);  // nine ordered inputs
    CDB_ATOM_ITERM* c = add_input(&lut, DB_DATA_C);
    CDB_ATOM_ITERM* g = add_input(&lut, DB_DATA_G);
    std::vector<const CDB_ATOM_ITERM*> seen;
    for (const CDB_ATOM_ITERM* t : lut.citerms()) seen.push_back(t);
    EXPECT_EQ(seen, (std::vector<const CDB_ATOM_ITERM*>{c, g}));
    EXPECT_TRUE(lut.oterms().empty());
    EXPECT_TRUE(lut.coterms().empty());
}

// The flag says whether a missing terminal is acceptable: with true the answer is null, with false
// the call stops.
TEST(CdbAtomNode, SingleTerminals) {
    TEST_ATOM one(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 1, 1);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(one.get_single_oterm(false), "oterm != 0");
    EXPECT_EQ(one.get_single_oterm(true), nullptr);
    EXPECT_EQ(one.get_single_iterm(true), nullptr);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(one.get_single_iterm(false), "cdb_is_connected(iterm, true)");
    CDB_ATOM_ITERM* a = one.create_input_term(DB_DATA_A);
    one.set_ordered_input_term(a, 0);
    // Tying the input to a constant makes it count as connected, although no output drives it.
    // Without this the strict form would still stop, as it did above.
    a->set_vcc();
    EXPECT_EQ(one.get_single_iterm(false), a);
    TEST_ATOM two(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 2, 0);
    // For inputs the flag does not relax the count, so two slots stop the call even with true. The
    // output side differs: with no slots at all, true gives null and only false stops.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(two.get_single_iterm(true), "get_input_count() == 1");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(two.get_single_oterm(false), "get_output_count() == 1");
    EXPECT_EQ(two.get_single_oterm(true), nullptr);
}

// Connection, index and user setting are kept separately on the terminal. Disconnecting ends the
// use of the chain but keeps the index; only the reset brings the index back to 0.
TEST(CdbAtomNode, DelayChainBits) {
    TEST_ATOM ff(CDB_ATOM_WYVERNEL_FF_ENUM);
    CDB_ATOM_ITERM* d = add_input(&ff, DB_IPORT_DATAIN);
    d->set_connected_to_delay_chain(DB_DELAY_CHAIN_INPUT, true);
    d->set_delay_chain_index(DB_DELAY_CHAIN_INPUT, 3);
    EXPECT_TRUE(d->use_delay_chain());
    // The index was set to 3 but reads back as 1, so callers cannot expect to get the number they
    // stored.
    EXPECT_EQ(d->get_delay_chain_index(), 1u);
    d->set_connected_to_delay_chain(DB_DELAY_CHAIN_INPUT, false);
    EXPECT_FALSE(d->is_connected_to_delay_chain());
    EXPECT_FALSE(d->use_delay_chain());
    EXPECT_EQ(d->get_delay_chain_index(), 1u);
    d->set_user_delay_chain(DB_DELAY_CHAIN_INPUT, true);
    EXPECT_TRUE(d->has_user_delay_chain());
    d->reset_delay_chain(DB_DELAY_CHAIN_INPUT);
    EXPECT_EQ(d->get_delay_chain_index(), 0u);
    // Without a source or a delay-chain connection the value is 0.
    EXPECT_EQ(d->get_delay_chain(DB_DELAY_CHAIN_INPUT, false), DB_DELAY_VALUE_0);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d->set_delay_chain_index(static_cast<DB_DELAY_CHAIN_TYPE>(3), 0),
                                   "Invalid delay chain type");

    // The source atom answers for a driven, delay-chain connected input;
    // the base atom has no delay chains.
    auto src = std::unique_ptr<TEST_ATOM>(make_ff(false));
    // The query is passed on to the driving atom only if the input has a driver and is connected
    // to a delay chain. The connection was cleared earlier, so both have to be put in place here.
    // With either one absent the answer would be DB_DELAY_VALUE_0.
    out(src.get())->insert_fanout(d);
    d->set_connected_to_delay_chain(DB_DELAY_CHAIN_INPUT, true);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d->get_delay_chain(DB_DELAY_CHAIN_INPUT, false),
                                   "Checking delay chain on non-I/O atom");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(out(src.get())->set_delay_chain(DB_DELAY_CHAIN_INPUT, DB_DELAY_VALUE_1, 0),
                                   "Setting delay chain on non-I/O atom");
}

TEST(CdbAtomNode, AtomBits) {
    TEST_ATOM atom(CDB_ATOM_WYVERNEL_FF_ENUM);
    const auto bit7 = static_cast<CDB_ATOM_BITS_ENUM>(7);  // not legal for test atoms
    EXPECT_FALSE(atom.bit_is_legal(bit7));
    // Testing a bit the atom does not allow just answers false, while setting or clearing it
    // stops.
    EXPECT_FALSE(atom.test_bit(bit7));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom.set_bit(bit7), "this->bit_is_legal(bit)");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom.clear_bit(bit7), "this->bit_is_legal(bit)");

    const struct {
        CDB_IO_TYPE io;
        CDB_ATOM_BITS_ENUM bit;
    } io_cases[] = {{CDB_IO_TYPE_INPUT, CDB_ATOM_BITS_IS_INPUT},
                    {CDB_IO_TYPE_OUTPUT, CDB_ATOM_BITS_IS_OUTPUT},
                    {CDB_IO_TYPE_BIDIR, CDB_ATOM_BITS_IS_BIDIR}};
    for (const auto& c : io_cases) {
        atom.set_bit(c.io);
        EXPECT_TRUE(atom.test_bit(c.bit)) << c.io;
        // Clearing between rounds keeps a bit from one direction from lingering into the next
        // round.
        atom.clear_bit(c.bit);
        EXPECT_FALSE(atom.test_bit(c.bit));
    }
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom.set_bit(static_cast<CDB_IO_TYPE>(3)), "Unsupported IO type!");

    // In a read-only netlist a bit that is already set may be set again;
    // clearing any bit stops.
    KDB_MODEL model;
    CDB_ATOM_NETLIST netlist;
    // The netlist takes over the atom, so it comes from new and is not deleted here. The model is
    // declared before the netlist and therefore outlives it.
    auto* held = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    netlist.add_node(held);
    held->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
    netlist.set_kdb_model(&model);
    model.set_read_only(true);
    held->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(held->set_bit(CDB_ATOM_BITS_IS_INPUT), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(held->clear_bit(CDB_ATOM_BITS_SHARED_ARITH), "CDB Atom is read-only.");
    EXPECT_TRUE(held->test_bit(CDB_ATOM_BITS_SHARED_ARITH));
    // Writable again before the netlist and its atom are torn down at the end of the test.
    model.set_read_only(false);
}

TEST(CdbAtomNode, TermFlagsAreClearedOnEveryTerminal) {
    auto ff = std::unique_ptr<TEST_ATOM>(make_ff());
    CDB_ATOM_ITERM* d = ff->get_input_term(1);
    d->set_flags(0x13);
    out(ff.get())->set_flags(0x31);
    // The mask 0x11 removes those bits and keeps the others: 0x13 becomes 0x2 on the input and
    // 0x31 becomes 0x20 on the output.
    ff->clear_all_term_flags(0x11);
    EXPECT_EQ(d->get_flags(), 0x2u);
    EXPECT_EQ(out(ff.get())->get_flags(), 0x20u);
}

// Every base answer of the atom interface: predicates false, family casts
// null, the flip-flop and hierarchy casts stop. The predicates and casts are
// walked as tables built from the lists that declare them, so each check is
// one loop step rather than an expanded assertion.
struct CDB_ATOM_PREDICATE_CASE {
    const char* name;
    bool (CDB_ATOM_NODE::*predicate)() const;
};
struct CDB_ATOM_CAST_CASE {
    const char* name;
    // One function for each overload, since the const and non-const casts are separate functions.
    // Lambdas without captures convert to plain function pointers, which lets the table be
    // constexpr.
    bool (*is_null)(CDB_ATOM_NODE&);
    bool (*const_is_null)(const CDB_ATOM_NODE&);
};

TEST(CdbAtomNode, BaseInterfaceAnswersNo) {
    TEST_ATOM lut(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
    const CDB_ATOM_NODE& c = lut;

    static constexpr CDB_ATOM_PREDICATE_CASE predicates[] = {
#define PREDICATE_CASE(name) {#name, &CDB_ATOM_NODE::name},
        CDB_ATOM_KIND_PREDICATES(PREDICATE_CASE)
#undef PREDICATE_CASE
    };
    // The loop would pass just as well over a shortened list, so the size is fixed here. Adding or
    // dropping a predicate means updating this number.
    EXPECT_EQ(std::size(predicates), 304u);
    for (const auto& p : predicates) EXPECT_FALSE((c.*p.predicate)()) << p.name;

    static constexpr CDB_ATOM_CAST_CASE casts[] = {
#define CAST_CASE(suffix, CLASS)                                                \
    {#suffix, [](CDB_ATOM_NODE& n) { return n.cast_to_##suffix() == nullptr; }, \
     [](const CDB_ATOM_NODE& n) { return n.cast_to_##suffix() == nullptr; }},
        CDB_ATOM_CASTS_PAIRED(CAST_CASE) CDB_ATOM_CASTS_WYVERNEL(CAST_CASE) CDB_ATOM_CASTS_JADEON(CAST_CASE)
            CDB_ATOM_CASTS_BRAMBLERIDGE(CAST_CASE) CDB_ATOM_CASTS_SYN(CAST_CASE) CDB_ATOM_CASTS_LCELL(CAST_CASE)
#undef CAST_CASE
    };
    // Each table entry covers two overloads, so 276 checks come from 138 entries.
    EXPECT_EQ(2 * std::size(casts), 276u);
    for (const auto& k : casts) {
        EXPECT_TRUE(k.is_null(lut)) << k.name;
        EXPECT_TRUE(k.const_is_null(c)) << k.name;
    }

    // The flip-flop, blackbox and boundary port casts stop instead of answering null, so they
    // cannot go in the table and are checked one by one.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut.cast_to_jadeon_ff(), "not allowed");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(c.cast_to_wyvernel_ff(), "not allowed");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut.cast_to_blackbox(), "Bad cast to BLACKBOX");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(c.cast_to_blackbox(), "Bad cast to BLACKBOX");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut.cast_to_boundary_port(), "Bad cast to BOUNDARY_PORT");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(c.cast_to_boundary_port(), "Bad cast to BOUNDARY_PORT");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut.is_oterm_registered(nullptr),
                                   "is_oterm_registered() not implemented for this atom type");
    // The message contains the atom's id, which depends on how many atoms earlier tests made, so
    // the expected text is built at run time.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut.get_mode(), "get_mode() function not available on non-modal CDB atom id: " +
                                                       std::to_string(lut.get_id()) + " type: WYVERNEL_LCELL_COMB");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut.set_user_parameters(nullptr), "wys != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut.set_routing_element(nullptr),
                                   "CDB_ATOM_NODE::set_routing_element is deprecated");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut.get_lutmask(), "Attempt to get a lutmask on a non-LCELL Atom.");

    EXPECT_EQ(c.get_max_input_type(), -1);
    EXPECT_EQ(c.get_max_output_type(), -1);
    EXPECT_TRUE(c.is_logical());
    EXPECT_FALSE(c.is_generic());
    EXPECT_EQ(lut.cast_to_dynamic(), nullptr);
    EXPECT_EQ(lut.get_wysiwyg_input_type(DB_DATA_B), DB_DATA_B);
    EXPECT_EQ(c.get_wysiwyg_type(), CDB_WYSIWYG_MAX_ENUM);
    EXPECT_TRUE(c.implements(DB_DATA_A));
    EXPECT_FALSE(c.implements(DB_IPORT_PADIN));
    // Asking for the number of a port the atom lacks gives a marker value and does not stop. For
    // ports it has, number and enum convert both ways, as DB_DATA_C and 2 show below.
    EXPECT_EQ(c.get_input_port_number(DB_IPORT_PADIN), CDB_ILLEGAL_PORT);
    EXPECT_EQ(c.get_input_port_number(DB_DATA_C), 2);
    EXPECT_EQ(c.get_input_port_enum(2), DB_DATA_C);
    EXPECT_EQ(c.get_output_port_enum(1), DB_OPORT_SUMOUT);
    EXPECT_EQ(c.get_type(), dsym_enum_to_symbol(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM));
    EXPECT_EQ(c.get_basic_type_sym(), dsym_enum_to_symbol(CDB_ATOM_BASIC_LCELL_COMB_ENUM));
    lut.set_powers_up(true);
    lut.set_is_signal_probe_sink(true);
    EXPECT_TRUE(c.powers_up());
    EXPECT_TRUE(lut.is_signal_probe_sink());
}

TEST(CdbAtomNode, BcmAtomsAreNotLogical) {
    struct BCM_ATOM : TEST_ATOM {
        BCM_ATOM() : TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM) {}
        bool is_bcm() const override { return true; }
        // The physical answer is fixed at false, so the result below has to come from the bcm
        // answer.
        bool is_physical() const override { return false; }
    };
    BCM_ATOM atom;
    EXPECT_FALSE(atom.is_logical());
}

// An atom's id is also its key in the netlist, so a change has to move the map entry along with
// the number. The ban on changes is static and therefore applies to every atom at once.
TEST(CdbAtomNode, IdChangesAreGuarded) {
    CDB_ATOM_NETLIST netlist;
    auto* atom = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    netlist.add_node(atom);
    const CDB_ATOM_ID old_id = atom->get_id();
    const CDB_ATOM_ID new_id = old_id + 1000;

    cfg_set_value("forbid_atom_id_manipulation", "on");
    // Setting the configuration value is not enough; this call is what puts it into force. The
    // same pair with "off" lifts the ban further down.
    CDB_ATOM_NODE::forbid_id_manipulation();
    ASSERT_TRUE(CDB_ATOM_NODE::is_id_manipulation_forbidden());
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom->set_id(new_id), "Tried to change atom with ID " + std::to_string(old_id) +
                                                             " to " + std::to_string(new_id) +
                                                             ", but ID manipulation is forbidden");
    // While the ban holds, even assigning the id the atom already has is refused.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom->set_id(old_id), "Tried to change atom with ID " + std::to_string(old_id) +
                                                             " to " + std::to_string(old_id) +
                                                             ", but ID manipulation is forbidden");
    {
        CDB_ATOM_ALLOW_ID_MANIPULATION outer;
        {
            CDB_ATOM_ALLOW_ID_MANIPULATION inner;
            EXPECT_FALSE(CDB_ATOM_NODE::is_id_manipulation_forbidden());
        }
        // Leaving the inner scope must not bring the ban back while the outer one is still open.
        // It returns only when the outer scope ends.
        EXPECT_FALSE(CDB_ATOM_NODE::is_id_manipulation_forbidden());
        atom->set_id(new_id);
        atom->set_id(new_id);  // the same id again changes nothing
    }
    EXPECT_TRUE(CDB_ATOM_NODE::is_id_manipulation_forbidden());
    EXPECT_EQ(netlist.get_atom_by_id(new_id), atom);
    EXPECT_EQ(netlist.get_atom_by_id(old_id), nullptr);

    // reset_id is allowed while forbidden and takes the counter's value.
    const CDB_ATOM_ID next = CDB_ATOM_NODE::get_next_id();
    atom->reset_id();
    EXPECT_EQ(atom->get_id(), next);
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), next + 1);
    EXPECT_EQ(netlist.get_atom_by_id(next), atom);

    // reset_next_id keeps the counter while forbidden.
    CDB_ATOM_NODE::reset_next_id(next + 500);
    // The requested jump of 500 is ignored without an error, so callers cannot tell from the call
    // that nothing happened.
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), next + 1);

    // A taken id is refused and the atom keeps its id.
    cfg_set_value("forbid_atom_id_manipulation", "off");
    CDB_ATOM_NODE::forbid_id_manipulation();
    auto* other = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    netlist.add_node(other);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(other->set_id(atom->get_id()), "!atom_id_is_already_in_map");
    // The refused change must leave the map entry under the old id in place, not just the number
    // in the atom.
    EXPECT_EQ(netlist.get_atom_by_id(other->get_id()), other);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(other->set_id_internal(CDB_ATOM_INVALID_ID, true), "!is_invalid_id(new_id)");
    // The configuration outlives the test, so the value is removed for whatever runs next.
    cfg_clear_value("forbid_atom_id_manipulation");
}

TEST(CdbAtomNode, ReadOnlyNetlistRefusesAtomAndTerminalChanges) {
    KDB_MODEL model;
    CDB_ATOM_NETLIST netlist;
    auto* ff = make_ff();
    netlist.add_node(ff);
    auto* sink = make_ff();
    netlist.add_node(sink);
    CDB_ATOM_OTERM* q = out(ff);
    CDB_ATOM_ITERM* d = in(sink, DB_IPORT_DATAIN);
    // Made before the netlist turns read-only, because creating terminals is refused afterwards.
    // It never gets a slot, so the test keeps ownership.
    std::unique_ptr<CDB_ATOM_OTERM> spare(ff->create_output_term(DB_OPORT_REGOUT));
    netlist.set_kdb_model(&model);
    model.set_read_only(true);

    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->insert_fanout(d), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d->set_vcc(), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d->set_usage_as(DB_IPORT_CLK), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d->invert(), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->create_input_term(DB_IPORT_CLK), "CDB Atom is read-only.");
    // Null is passed on purpose: the read-only check has to answer first, before any look at the
    // argument.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_ordered_input_term(nullptr, 0), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_unordered_input_term(nullptr, 0), "CDB Atom is read-only.");
    // The output twin is guarded as well.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_unordered_output_term(nullptr, 0), "CDB Atom is read-only.");
    // Position 1 would need a second output slot. The checks that follow make sure the array was
    // neither changed nor enlarged.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_unordered_output_term(spare.get(), 1), "CDB Atom is read-only.");
    EXPECT_EQ(ff->get_output_term(0), q);
    EXPECT_EQ(ff->get_output_count(), 1u);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->insert_gate(nullptr), "CDB Atom is read-only.");
    // Queries still work.
    EXPECT_EQ(in(sink, DB_IPORT_DATAIN), d);
    EXPECT_TRUE(fanout_list(q).empty());
    model.set_read_only(false);
}

TEST(CdbAtomNode, DeletingAnAtomStillInANetlistDies) {
    // The block runs in a child process, so its abort does not end the test run. The last argument
    // is a regular expression matched against the child's error output, which is why the
    // parentheses are escaped.
    EXPECT_DEATH(
        {
            CDB_ATOM_NETLIST netlist;
            auto* atom = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
            netlist.add_node(atom);
            delete atom;
        },
        "!get_parent_netlist\\(\\)");
}

TEST(CdbAtomNode, GatesAreOwnedAndDeleted) {
    struct COUNTED_GATE : CDB_SGATE_NODE {
        // The count lives outside the gate, because it is read after the gate has been destroyed.
        explicit COUNTED_GATE(int* deleted) : m_deleted(deleted) {}
        ~COUNTED_GATE() override { ++*m_deleted; }
        int* m_deleted;
    };
    int deleted = 0;
    {
        TEST_ATOM atom(CDB_ATOM_WYVERNEL_FF_ENUM);
        auto* kept = new COUNTED_GATE(&deleted);
        auto* removed = new COUNTED_GATE(&deleted);
        atom.insert_gate(kept);
        atom.insert_gate(removed);
        atom.insert_gate(removed);
        atom.remove_gate(removed);  // every entry, not the gate itself
        EXPECT_EQ(atom.get_gate_list(), (CDB_ATOM_NODE::GATE_LIST{kept}));
        // The gate was taken off the list, so freeing it falls to the test. An entry left behind
        // would make the atom delete it a second time.
        delete removed;
        EXPECT_EQ(deleted, 1);
    }
    // The second deletion is the kept gate, which the atom destroys at the end of its scope.
    EXPECT_EQ(deleted, 2);
}

TEST(CdbAtomNode, SynthesisDataIsCreatedOnDemand) {
    TEST_ATOM atom(CDB_ATOM_WYVERNEL_FF_ENUM);
    CDB_ATOM_OTERM* q = atom.create_output_term(DB_OPORT_REGOUT);
    atom.set_unordered_output_term(q, 0);
    EXPECT_EQ(q->get_synth_data(), nullptr);
    CDB_SGATE_OTERM child;
    // The data block does not exist until a setter needs it, so readers must expect null. Only the
    // address of child is stored, and the block is destroyed below while child still exists.
    q->set_child_output(&child);
    ASSERT_NE(q->get_synth_data(), nullptr);
    EXPECT_EQ(q->get_synth_data()->m_child_output, &child);
    // A second create call hands back the existing block, so values already stored are not lost.
    EXPECT_EQ(q->create_synth_data(), q->get_synth_data());
    CDB_ATOM_SYNTH_DATA copy;
    q->get_synth_data()->m_fanout_delay = 7;
    copy.copy_from(q->get_synth_data());
    EXPECT_EQ(copy.m_fanout_delay, 7u);
    q->destroy_synth_data();
    EXPECT_EQ(q->get_synth_data(), nullptr);
}

// The ordered count is set outright, but the arrays only grow. After (0, 0) the one existing input
// slot stays and is no longer ordered; (4, 2) then takes the inputs from 1 to 4 and the outputs
// from 1 to 2.
TEST(CdbAtomNode, CgaInitSetsCountsAndGrowsArrays) {
    TEST_ATOM atom(CDB_ATOM_WYVERNEL_FF_ENUM, 1, 1);
    atom.cga_init(0, 0);
    EXPECT_EQ(atom.get_ordered_input_count(), 0u);
    EXPECT_EQ(atom.get_input_count(), 1u);
    atom.cga_init(4, 2);
    EXPECT_EQ(atom.get_ordered_input_count(), 4u);
    EXPECT_EQ(atom.get_input_count(), 4u);
    EXPECT_EQ(atom.get_output_count(), 2u);
}

TEST(CdbAtomNode, DeviceFamilyComesFromTheProjectUntilSet) {
    EXPECT_EQ(CDB_ATOM_NODE::get_dev_part_enum(), DEV_PART_INVALID);
    // The family is static and may remain from earlier tests. Setting it to invalid makes the next
    // query ask the project again, which stops if there is no current name manager.
    CDB_ATOM_NODE::set_device_family(DEV_FAMILY_INVALID);
    HDB_NAME_MGR::set_current(nullptr);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(CDB_ATOM_NODE::get_device_family(), "cap_inst != 0");

    HDB_OPTION_INTERFACE options;
    HDB_NAME_MGR mgr(nullptr, &options);
    HDB_NAME_MGR::set_current(&mgr);
    // An invalid answer is not remembered, so the option set next is picked up. Once a valid
    // family has been found, later option changes are ignored and only an explicit set replaces
    // it.
    EXPECT_EQ(CDB_ATOM_NODE::get_device_family(), DEV_FAMILY_INVALID);  // no assignment yet
    options.set_option(ACF_VARIABLE_FAMILY, std::string("Wyvernel"));
    EXPECT_EQ(CDB_ATOM_NODE::get_device_family(), DEV_FAMILY_WYVERNEL);  // asked again
    options.set_option(ACF_VARIABLE_FAMILY, std::string("Brambleridge"));
    EXPECT_EQ(CDB_ATOM_NODE::get_device_family(), DEV_FAMILY_WYVERNEL);  // learnt once
    CDB_ATOM_NODE::set_device_family(DEV_FAMILY_BRAMBLERIDGE);
    EXPECT_EQ(CDB_ATOM_NODE::get_device_family(), DEV_FAMILY_BRAMBLERIDGE);
    // Both statics are put back, since the manager and its options are locals and the pointer to
    // them must not outlive this test.
    CDB_ATOM_NODE::set_device_family(DEV_FAMILY_INVALID);
    HDB_NAME_MGR::set_current(nullptr);
}

}  // namespace
