// Synthesis gates inside atoms: the callback the gate-level component reaches
// atoms through, the gate list, gate-level connections through atom ports
// becoming atom connections, the terminal mappings between atoms and their
// gates, copying gates into a clone, and the registered test of the old gate
// style.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_sgate_callback.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/cfg/cfg.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg_debug.h"
#include "platform/pdb/kdb_model.h"

namespace {

using namespace cdb_atom_test;
using GATES = CDB_ATOM_NODE::GATE_LIST;
using ITERMS = std::vector<const CDB_ATOM_ITERM*>;

// A gate of `type` moved into `atom`, whose gate list now owns it.
CDB_SGATE_NODE* add_gate(CDB_ATOM_NODE* atom, std::uint32_t type, unsigned inputs, unsigned outputs) {
    auto* gate = new CDB_SGATE_NODE(type, inputs, outputs);
    // This call also adds the gate to the atom's list. Calling insert_gate as well would list it
    // twice.
    gate->set_containing_atom(atom);
    return gate;
}

// Drives input `input` of `to` with the first output of `from`.
void link(CDB_SGATE_NODE* from, CDB_SGATE_NODE* to, unsigned input = 0) {
    to->get_input(input)->insert_fanin(from->get_output(0));
}

// Calls the installed interface the way the gate level does, first for port tables by WYSIWYG
// type, then for single terminals.
TEST(CdbAtomSgateCallback, IsInstalledAndAnswersForAtoms) {
    CDB_SGATE_ATOM_INTERFACE* const atoms = cdb_sgate_get_atom_interface();
    ASSERT_EQ(atoms, &CDB_ATOM_SGATE_CALLBACK_INSTANCE);

    // Port tables of the atom type of a WYSIWYG type.
    EXPECT_EQ(atoms->get_input_port_number(CDB_WYSIWYG_WYVERNEL_FF_ENUM, DB_IPORT_DATAIN), 1);
    // 65535 is the answer for "no such port". It is given both for a port the type lacks and, on
    // the next line, for a type that has no atom.
    EXPECT_EQ(atoms->get_input_port_number(CDB_WYSIWYG_WYVERNEL_FF_ENUM, DB_DATA_A), 65535);
    EXPECT_EQ(atoms->get_input_port_number(CDB_WYSIWYG_MAX_ENUM, DB_IPORT_DATAIN), 65535);
    EXPECT_EQ(atoms->get_output_port_number(CDB_WYSIWYG_WYVERNEL_LCELL_COMB_ENUM, DB_OPORT_SUMOUT), 1);
    EXPECT_EQ(atoms->get_output_port_number(CDB_WYSIWYG_WYVERNEL_FF_ENUM, DB_OPORT_COMBOUT), 65535);
    // The reverse lookup must agree with the first check: DB_IPORT_DATAIN has number 1, and number
    // 1 is DB_IPORT_DATAIN.
    EXPECT_EQ(atoms->get_input_port_enum(CDB_WYSIWYG_WYVERNEL_FF_ENUM, 1), DB_IPORT_DATAIN);
    EXPECT_EQ(atoms->get_output_port_enum(CDB_WYSIWYG_WYVERNEL_LCELL_COMB_ENUM, 2), DB_OPORT_COUT);
    EXPECT_TRUE(atoms->is_peripheral(CDB_WYSIWYG_WYVERNEL_IO_IBUF_ENUM));
    EXPECT_FALSE(atoms->is_peripheral(CDB_WYSIWYG_WYVERNEL_FF_ENUM));

    // Terminals.
    std::unique_ptr<TEST_ATOM> ff(make_ff());
    CDB_ATOM_ITERM* d = in(ff.get(), DB_IPORT_DATAIN);
    // A null terminal is a valid question here and counts as unconnected. The name lookups below
    // likewise answer null for null.
    EXPECT_FALSE(atoms->is_connected(nullptr, true));
    EXPECT_FALSE(atoms->is_connected(d, true));
    // A tie to a constant makes the input count as connected, although no output drives it.
    d->set_vcc();
    EXPECT_TRUE(atoms->is_connected(d, true));
    EXPECT_EQ(atoms->get_instance_name(nullptr), nullptr);
    EXPECT_EQ(atoms->get_node_instance_name(nullptr), nullptr);
    std::unique_ptr<HDB_NAMESPACE> ns(HDB_NAMESPACE::create("rev", "top"));
    HDB_INSTANCE_NAME* reg = HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "reg", 0, 0, nullptr, false);
    CDB_SGATE_NODE* gate = add_gate(ff.get(), CDB_SGATE_TYPE_REGISTER, 0, 1);
    gate->set_instance_name(reg);
    gate->get_output(0)->set_instance_name(reg);
    // Just the gate and its output have been given a name, so the names the interface returns for
    // the atom output come through this mapping.
    out(ff.get())->set_child_output(gate->get_output(0));
    EXPECT_EQ(atoms->get_instance_name(out(ff.get())), reg);
    EXPECT_EQ(atoms->get_node_instance_name(out(ff.get())), reg);
    // Changing a gate list needs a real atom, so null is refused here, unlike in the queries
    // above.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atoms->insert_gate(nullptr, gate), "atom != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atoms->remove_gate(nullptr, gate), "atom != 0");
}

// Follows gates into an atom, on to another atom and out of the list, then repeats the changes on
// a read-only model.
TEST(CdbAtomSgate, GatesMovedIntoAnAtomJoinItsGateList) {
    KDB_MODEL model;
    CDB_ATOM_NETLIST netlist;
    // The read-only state belongs to the model. The atoms reach it through their netlist, so the
    // switch further down affects both.
    netlist.set_kdb_model(&model);
    TEST_ATOM* atom = make_ff();
    TEST_ATOM* other = make_ff();
    netlist.add_node(atom);
    netlist.add_node(other);

    CDB_SGATE_NODE* a = add_gate(atom, CDB_SGATE_TYPE_GENERIC, 1, 1);
    CDB_SGATE_NODE* b = add_gate(atom, CDB_SGATE_TYPE_GENERIC, 1, 1);
    EXPECT_EQ(atom->get_gate_list(), (GATES{a, b}));
    // Moving a gate takes it out of the old atom's list and appends it to the new one.
    b->set_containing_atom(other);
    EXPECT_EQ(atom->get_gate_list(), (GATES{a}));
    EXPECT_EQ(other->get_gate_list(), (GATES{b}));

    // remove_gate drops every entry of a gate inserted twice, and nothing
    // for a gate not in the list; the gate itself lives on.
    atom->insert_gate(a);
    // By now b belongs to the other atom, so this removes nothing and both entries of a remain.
    atom->remove_gate(b);
    EXPECT_EQ(atom->get_gate_list(), (GATES{a, a}));
    atom->remove_gate(a);
    EXPECT_TRUE(atom->get_gate_list().empty());
    // Once unlisted, the gate is no longer deleted with the atom, so the test takes ownership. Its
    // pointer to the containing atom is still set: remove_gate changes the list and not the gate.
    std::unique_ptr<CDB_SGATE_NODE> unlisted(a);
    EXPECT_EQ(a->get_containing_atom(), atom);

    // A read-only atom refuses before anything changes.
    model.set_read_only(true);
    auto c = std::make_unique<CDB_SGATE_NODE>();
    // The refusal must come before the gate's own pointer is set, or the gate would name an atom
    // whose list does not hold it.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(c->set_containing_atom(atom), "CDB Atom is read-only.");
    EXPECT_EQ(c->get_containing_atom(), nullptr);
    EXPECT_TRUE(atom->get_gate_list().empty());
    // Same rule for deletion: the check precedes the first delete, so gate b is still listed
    // afterwards.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(other->delete_and_remove_all_sgates(), "CDB Atom is read-only.");
    EXPECT_EQ(other->get_gate_list(), (GATES{b}));
    // Lifted again before the netlist and its atoms are destroyed.
    model.set_read_only(false);
}

// Clearing an atom deletes its gates and leaves each output with an empty synthesis record,
// whether or not it had one before.
TEST(CdbAtomSgate, DeleteAndRemoveAllSgatesDeletesGatesAndClearsChildOutputs) {
    // Counts destructor runs, which shows that the gates are really deleted and not just dropped
    // from the list.
    struct COUNTED_GATE : CDB_SGATE_NODE {
        explicit COUNTED_GATE(int* deleted) : CDB_SGATE_NODE(CDB_SGATE_TYPE_GENERIC, 0, 1), m_deleted(deleted) {}
        ~COUNTED_GATE() override { ++*m_deleted; }
        int* m_deleted;
    };
    TEST_ATOM lut(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
    CDB_ATOM_OTERM* comb = lut.create_output_term(DB_OPORT_COMBOUT);
    CDB_ATOM_OTERM* sum = lut.create_output_term(DB_OPORT_SUMOUT);
    lut.set_unordered_output_term(comb, 0);
    lut.set_unordered_output_term(sum, 1);

    // Without gates it still gives every output a cleared record.
    lut.delete_and_remove_all_sgates();
    for (const CDB_ATOM_OTERM* o : {comb, sum}) {
        // The record exists even though the atom never had a gate, so callers may use it after the
        // call without a null check.
        ASSERT_NE(o->get_synth_data(), nullptr);
        EXPECT_EQ(o->get_child_output(), nullptr);
    }

    int deleted = 0;
    auto* g0 = new COUNTED_GATE(&deleted);
    auto* g1 = new COUNTED_GATE(&deleted);
    g0->set_containing_atom(&lut);
    g1->set_containing_atom(&lut);
    comb->set_child_output(g0->get_output(0));
    // The two outputs now start from different states: comb has a mapping to clear, sum has no
    // record at all and must get a new one.
    sum->destroy_synth_data();
    lut.delete_and_remove_all_sgates();
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(lut.get_gate_list().empty());
    for (const CDB_ATOM_OTERM* o : {comb, sum}) {
        // The mapping has to be cleared together with the gates, as comb would otherwise point to
        // an output of the deleted g0.
        ASSERT_NE(o->get_synth_data(), nullptr);
        EXPECT_EQ(o->get_child_output(), nullptr);
    }
}

// Checks the lookups between an atom's terminals and those of the gates inside it, in both
// directions.
TEST(CdbAtomSgate, AtomTerminalsAndTheGateTerminalsInside) {
    std::unique_ptr<TEST_ATOM> atom(make_ff());
    std::unique_ptr<TEST_ATOM> other(make_ff());
    CDB_ATOM_ITERM* d = in(atom.get(), DB_IPORT_DATAIN);
    CDB_SGATE_NODE* g1 = add_gate(atom.get(), CDB_SGATE_TYPE_GENERIC, 2, 1);
    CDB_SGATE_NODE* g2 = add_gate(atom.get(), CDB_SGATE_TYPE_GENERIC, 1, 1);
    CDB_SGATE_NODE* foreign = add_gate(other.get(), CDB_SGATE_TYPE_GENERIC, 0, 1);
    g1->remove_input(0);  // an empty slot is skipped
    g1->get_input(1)->set_parent_input(d);
    g2->get_input(0)->set_parent_input(d);

    // Two gate inputs stand for d. This lookup gives the first one in gate list order, the input
    // of g1.
    EXPECT_EQ(atom->get_child_iterm(d), g1->get_input(1));
    // An input that no gate stands for gives null, while an input of a different atom is an
    // internal error.
    EXPECT_EQ(other->get_child_iterm(in(other.get(), DB_IPORT_DATAIN)), nullptr);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom->get_child_iterm(in(other.get(), DB_IPORT_DATAIN)),
                                   "atom_iterm->get_my_node() == this");
    std::vector<CDB_SGATE_ITERM*> children;
    d->get_child_input_vec(children);
    // The vector form collects every gate input that stands for d, in the order of the gate list.
    EXPECT_EQ(children, (std::vector<CDB_SGATE_ITERM*>{g1->get_input(1), g2->get_input(0)}));
    // The vector must come in empty. It still holds the two results of the first call, so the
    // second call is refused.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d->get_child_input_vec(children), "sgate_iterm_vec.empty()");

    out(atom.get())->set_child_output(g2->get_output(0));
    EXPECT_EQ(atom->get_parent_oterm(g2->get_output(0)), out(atom.get()));
    // A gate of this atom whose output stands for no atom output gives null, whereas a gate of
    // another atom ends in an error.
    EXPECT_EQ(atom->get_parent_oterm(g1->get_output(0)), nullptr);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom->get_parent_oterm(nullptr), "sgate_oterm!=0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom->get_parent_oterm(foreign->get_output(0)),
                                   "tmp_sgate->get_containing_atom()==this");
}

// Two gate-backed registers: the gate inside `src` drives, at gate level,
// the gate inside `dst` (X), as a netlist reader leaves them before the
// connections are moved to the atoms' ports.
class CdbAtomSgatePorts : public ::testing::Test {
  protected:
    // The fixture is built anew for each test. Gate output k drives gate input x across the two
    // atoms, while no atom terminals exist yet.
    void SetUp() override {
        src = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
        dst = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
        netlist.add_node(src);
        netlist.add_node(dst);
        src_gate = add_gate(src, CDB_SGATE_TYPE_REGISTER, 1, 1);
        // The second input stays unconnected; the test of constant inputs uses it.
        dst_gate = add_gate(dst, CDB_SGATE_TYPE_BUFFER, 2, 1);
        k = src_gate->get_output(0);
        x = dst_gate->get_input(0);
        link(src_gate, dst_gate);
    }

    // A register outside any gate-backed mapping, with its q output.
    CDB_ATOM_OTERM* plain_driver() {
        TEST_ATOM* ff = make_ff(false);
        netlist.add_node(ff);
        return out(ff);
    }

    // The netlist holds the atoms, and these hold their gates, so the pointers below own nothing.
    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* src = nullptr;
    TEST_ATOM* dst = nullptr;
    CDB_SGATE_NODE* src_gate = nullptr;
    CDB_SGATE_NODE* dst_gate = nullptr;
    CDB_SGATE_OTERM* k = nullptr;
    CDB_SGATE_ITERM* x = nullptr;
};

// Maps the driver's output first and the sink's input second; the second step moves the connection
// from the gates up to the atoms.
TEST_F(CdbAtomSgatePorts, TheGateConnectionBecomesAnAtomConnection) {
    src->connect_to_sgate_through_oport(nullptr, DB_OPORT_REGOUT, k, 0);
    CDB_ATOM_OTERM* q = src->get_output_term(0);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->is_used_as(DB_OPORT_REGOUT));
    EXPECT_EQ(q->get_child_output(), k);
    EXPECT_EQ(q->get_first_fanout_raw(), nullptr);  // X has no parent input yet
    // Creating q does not yet touch the gate connection: x keeps its source until it has an atom
    // input to stand for.
    EXPECT_EQ(x->get_source(), k);

    // An inverted gate input: the new atom input takes the inversion.
    x->invert();
    dst->connect_to_sgate_through_iport(nullptr, DB_IPORT_DATAIN, x, 3);
    CDB_ATOM_ITERM* d = dst->get_input_term(1);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->is_used_as(DB_IPORT_DATAIN));
    EXPECT_EQ(d->get_literal_index(), 0);  // an ordered slot keeps literal 0
    EXPECT_EQ(x->get_parent_input(), d);
    // The driver is found from the gate side: x is fed by k, k is the child output of q, so d
    // becomes a fanout of q.
    EXPECT_EQ(d->get_source(CDB_TRAVERSE::RAW), q);
    EXPECT_TRUE(d->is_inverted());
    EXPECT_FALSE(x->is_inverted());
    // The gate-level connection is gone once the atoms are connected, so the signal is not
    // recorded twice.
    EXPECT_FALSE(x->is_connected());
    EXPECT_EQ(k->get_first_fanout(), nullptr);
    expect_fanout_list_intact(q);
    EXPECT_EQ(dst->get_child_iterm(d), x);
    EXPECT_EQ(src->get_parent_oterm(k), q);
}

// Shows the order of calls that is required: with x fed by k and no atom output standing for k,
// there is nothing to connect the new input to.
TEST_F(CdbAtomSgatePorts, AnInputMappedBeforeItsDriversOutputDies) {
    CDB_ATOM_EXPECT_INTERNAL_ERROR(dst->connect_to_sgate_through_iport(nullptr, DB_IPORT_DATAIN, x, 0),
                                   "atom_oterm != 0");
}

// Two gate inputs are mapped to the same port and literal, so they have to share one atom input.
TEST_F(CdbAtomSgatePorts, AnUnorderedPortGetsItsLiteralAndSharesOneTerminal) {
    src->connect_to_sgate_through_oport(nullptr, DB_OPORT_REGOUT, k, 0);
    CDB_ATOM_OTERM* q = src->get_output_term(0);
    auto* ram = new TEST_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM);
    netlist.add_node(ram);
    CDB_SGATE_NODE* ram_gate = add_gate(ram, CDB_SGATE_TYPE_GENERIC, 2, 0);
    link(src_gate, ram_gate, 0);
    link(src_gate, ram_gate, 1);
    CDB_SGATE_ITERM* x0 = ram_gate->get_input(0);
    CDB_SGATE_ITERM* x1 = ram_gate->get_input(1);
    x0->invert();
    // Terminals of unordered ports come after the ordered slots, so the first new one is found at
    // this index.
    const unsigned ordered = ram->get_ordered_input_count();

    // New terminal: appended with the literal, the inversion moves onto it.
    ram->connect_to_sgate_through_iport(nullptr, DB_IPORT_PORTADATAIN, x0, 5);
    ASSERT_EQ(ram->get_input_count(), ordered + 1);
    CDB_ATOM_ITERM* a = ram->get_input_term(ordered);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->is_used_as(DB_IPORT_PORTADATAIN));
    // Here the literal index is kept, while an ordered slot ignores the one it is given.
    EXPECT_EQ(a->get_literal_index(), 5);
    EXPECT_EQ(a->get_source(CDB_TRAVERSE::RAW), q);
    EXPECT_TRUE(a->is_inverted());
    EXPECT_FALSE(x0->is_inverted());

    // Existing terminal, already driven by the output that maps X1's source:
    // X1 compensates the terminal's inversion and leaves its source.
    ram->connect_to_sgate_through_iport(nullptr, DB_IPORT_PORTADATAIN, x1, 5);
    // The same port with the same literal 5 finds the existing terminal, and no second one is
    // appended.
    EXPECT_EQ(ram->get_input_count(), ordered + 1);
    EXPECT_EQ(x1->get_parent_input(), a);
    // The shared input a is inverted on behalf of x0, but x1 wanted the plain signal. Inverting x1
    // cancels that: q inverted at a and again at x1 is q.
    EXPECT_TRUE(x1->is_inverted());
    EXPECT_FALSE(x1->is_connected());
    // Atom output q has a single fanout although two gate inputs depend on it.
    EXPECT_EQ(fanout_list(q), (ITERMS{a}));
}

// A gate input tied to a constant passes the tie on to its atom input, unless that input already
// carries something else.
TEST_F(CdbAtomSgatePorts, ConstantGateInputsTieTheAtomInput) {
    // The state of the atom input before the call. NONE means that the terminal does not exist at
    // all.
    enum ATOM_STATE { NONE, VCC, GND, DRIVEN };
    struct CASE {
        ATOM_STATE before;
        bool gate_gnd;
        const char* error;
    };
    // A constant is accepted on a missing input and on one with the same constant. The opposite
    // constant or a real driver is refused, and the text names the constant that was expected.
    const CASE cases[] = {
        {NONE, true, nullptr},
        {NONE, false, nullptr},
        {GND, true, nullptr},
        {VCC, false, nullptr},
        {VCC, true, "Existing non GND connection is being displaced"},
        {DRIVEN, true, "Existing non GND connection is being displaced"},
        {GND, false, "Existing non VCC connection is being displaced"},
        {DRIVEN, false, "Existing non VCC connection is being displaced"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.before << ", gate gnd " << c.gate_gnd);
        auto* atom = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
        netlist.add_node(atom);
        CDB_SGATE_ITERM* tied = add_gate(atom, CDB_SGATE_TYPE_GENERIC, 1, 0)->get_input(0);
        if (c.gate_gnd) {
            tied->set_gnd();
        } else {
            tied->set_vcc();
        }
        CDB_ATOM_ITERM* d = nullptr;
        if (c.before != NONE) {
            // For NONE no terminal is made here, so the call under test has to create it.
            d = add_input(atom, DB_IPORT_DATAIN);
            if (c.before == VCC) d->set_vcc();
            if (c.before == GND) d->set_gnd();
            if (c.before == DRIVEN) plain_driver()->insert_fanout(d);
        }
        if (c.error != nullptr) {
            CDB_ATOM_EXPECT_INTERNAL_ERROR(atom->connect_to_sgate_through_iport(nullptr, DB_IPORT_DATAIN, tied, 0),
                                           c.error);
            // A refused case has no result to inspect, so the checks below apply to accepted
            // cases.
            continue;
        }
        atom->connect_to_sgate_through_iport(nullptr, DB_IPORT_DATAIN, tied, 0);
        d = in(atom, DB_IPORT_DATAIN);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->is_connected(true));
        EXPECT_EQ(d->get_source_raw(), nullptr);
        // Neither constant has a source. They differ in the inversion: ground is inverted, VCC is
        // not.
        EXPECT_EQ(d->is_inverted(), c.gate_gnd);
        EXPECT_TRUE(tied->is_connected());  // the gate input keeps its constant
    }

    // An unconnected gate input only gets its parent input.
    CDB_SGATE_ITERM* loose = dst_gate->get_input(1);
    // No source and no constant: the atom input is created and mapped but stays unconnected.
    dst->connect_to_sgate_through_iport(nullptr, DB_IPORT_DATAIN, loose, 0);
    CDB_ATOM_ITERM* d = in(dst, DB_IPORT_DATAIN);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(loose->get_parent_input(), d);
    EXPECT_FALSE(d->is_connected(true));
}

// When the output is mapped last, the call walks over the sinks of k and connects those whose atom
// inputs are already known.
TEST_F(CdbAtomSgatePorts, OportConnectsTheSinksWhoseParentInputsExist) {
    // The output exists before the call, which must reuse it instead of creating another.
    CDB_ATOM_OTERM* q = src->create_output_term(DB_OPORT_REGOUT);
    src->set_output_term_by_type(q, DB_OPORT_REGOUT, 0);
    // X: parent input not yet driven. Y: parent already driven by q. Z: a
    // gate in no atom. W: a gate input without parent input.
    CDB_ATOM_ITERM* d = add_input(dst, DB_IPORT_DATAIN);
    x->set_parent_input(d);
    auto* dst2 = make_ff();
    netlist.add_node(dst2);
    CDB_SGATE_NODE* gate2 = add_gate(dst2, CDB_SGATE_TYPE_BUFFER, 2, 1);
    link(src_gate, gate2, 0);
    link(src_gate, gate2, 1);
    CDB_SGATE_ITERM* y = gate2->get_input(0);
    CDB_SGATE_ITERM* w = gate2->get_input(1);
    CDB_ATOM_ITERM* d2 = in(dst2, DB_IPORT_DATAIN);
    y->set_parent_input(d2);
    // The atom connection is already in place while y is still fed by k, so for y just the gate
    // connection remains to be removed.
    q->insert_fanout(d2);
    CDB_SGATE_NODE floating(CDB_SGATE_TYPE_BUFFER, 1, 0);
    link(src_gate, &floating);
    CDB_SGATE_ITERM* z = floating.get_input(0);
    z->set_parent_input(d);
    // Inverted at the gate, so q must show the inversion after the mapping.
    k->invert();

    src->connect_to_sgate_through_oport(nullptr, DB_OPORT_REGOUT, k, 7);  // the existing q, its literal kept
    EXPECT_EQ(src->get_output_term(0), q);
    EXPECT_EQ(q->get_literal_index(), 0);
    EXPECT_EQ(q->get_child_output(), k);
    EXPECT_TRUE(q->is_inverted());
    // d2 was there before, and d is appended for x. z also names d as its parent, but its gate is
    // in no atom, so it adds nothing.
    EXPECT_EQ(fanout_list(q), (ITERMS{d2, d}));
    expect_fanout_list_intact(q);
    for (const CDB_SGATE_ITERM* moved : {x, y}) {
        EXPECT_FALSE(moved->is_connected());
        EXPECT_EQ(moved->get_source(), nullptr);
    }
    // The skipped sinks keep their gate-level source: z for want of an atom, w for want of a
    // parent input.
    EXPECT_EQ(z->get_source(), k);
    EXPECT_EQ(w->get_source(), k);
}

// The gate level says that d is driven by src, the atom level says another register. The call
// writes a trace of the conflict and then dies.
TEST_F(CdbAtomSgatePorts, OportOntoAnInputDrivenFromElsewhereDiesAfterItsTrace) {
    CDB_ATOM_ITERM* d = add_input(dst, DB_IPORT_DATAIN);
    x->set_parent_input(d);
    plain_driver()->insert_fanout(d);
    cfg_set_value("msg_debug_level", "2");
    msg_debug_capture_clear();
    CDB_ATOM_EXPECT_INTERNAL_ERROR(src->connect_to_sgate_through_oport(nullptr, DB_OPORT_REGOUT, k, 0),
                                   "Connect through oport is illegal. See debug");
    cfg_clear_value("msg_debug_level");
    // Formats the low 32 bits of the address as eight hex digits, so null becomes "00000000". With
    // the terminator that needs 9 of the 16 characters.
    const auto address = [](const void* atom) {
        char text[16];
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(atom)));
        return std::string(text);
    };
    std::vector<std::string> texts;
    // The level was raised for all modules, so lines with another tag are left out of the
    // comparison.
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "CDB_ATOM") texts.push_back(line.text);
    }
    // No instance names are set in this fixture, so the lines that would end in a name stop after
    // the blank.
    EXPECT_EQ(texts, (std::vector<std::string>{"Con through Oport is illegal", "while mapping up an oterm named ",
                                               "fanout to an iterm on ", "   in atom " + address(dst),
                                               "gate level fed by ", "   in atom " + address(src), "atom level fed by ",
                                               "   in atom " + address(nullptr)}));
}

// Collects the calls with missing or contradictory arguments; each expected text names the
// condition that stops the call.
TEST_F(CdbAtomSgatePorts, MisuseIsRefused) {
    // A parent input driven by an output that does not map X's source.
    CDB_ATOM_ITERM* d = add_input(dst, DB_IPORT_DATAIN);
    plain_driver()->insert_fanout(d);
    // d is driven by an output that does not stand for k, the source of x. Accepting this would
    // let the atom connection contradict the gate connection.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(dst->connect_to_sgate_through_iport(nullptr, DB_IPORT_DATAIN, x, 0),
                                   "atom_oterm->get_child_output() == sgate_iterm->get_source()");

    CDB_ATOM_EXPECT_INTERNAL_ERROR(dst->connect_to_sgate_through_iport(nullptr, DB_IPORT_DATAIN, nullptr, 0),
                                   "sgate_iterm != 0");
    // A gate input without a parent input, so there is no atom input to connect.
    CDB_SGATE_ITERM orphan;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(dst->connect_iterm_via_sgate(&orphan, false), "atom_iterm != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(dst->connect_oterm_via_sgate(nullptr), "atom_oterm != 0");
    CDB_ATOM_OTERM* q = src->create_output_term(DB_OPORT_REGOUT);
    src->set_output_term_by_type(q, DB_OPORT_REGOUT, 0);
    // q exists but stands for no gate output yet, so there are no gate-level sinks to take over.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(src->connect_oterm_via_sgate(q), "sgate_oterm != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(src->connect_to_sgate_through_oport(nullptr, DB_OPORT_REGOUT, nullptr, 0),
                                   "sgate_oterm != 0");

    // The symbol forms convert the port first.
    const KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> bogus_in("NOT_A_PORT_TYPE");
    const KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE> bogus_out("NOT_A_PORT_TYPE");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(dst->connect_to_sgate_through_iport(nullptr, bogus_in, x, 0),
                                   "this->is_initialized()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(src->connect_to_sgate_through_oport(nullptr, bogus_out, k, 0),
                                   "this->is_initialized()");
    // With the parent still set, the mapping of k would reach d, which the other register drives,
    // and would die as in the trace test above.
    x->set_parent_input(nullptr);  // left behind by the refused mapping above
    src->connect_to_sgate_through_oport(nullptr, dsym_enum_to_symbol(DB_OPORT_REGOUT), k, 0);
    EXPECT_EQ(q->get_child_output(), k);
}

// A gate-backed register whose output q is fed, inside, by
//   G1 (3 inputs: the atom's d inverted, ground, unconnected; an empty slot)
//   -> G2 (a buffer, inverted input) -> q.
TEST(CdbAtomSgateClone, GatesAndInnerConnectionsAreCopiedIntoTheClone) {
    std::unique_ptr<HDB_NAMESPACE> ns(HDB_NAMESPACE::create("rev", "top"));
    HDB_INSTANCE_NAME* g1_name = HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "g1", 0, 0, nullptr, false);
    HDB_INSTANCE_NAME* g2_out_name =
        HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "g2_out", 0, 0, nullptr, false);
    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* orig = make_ff();
    TEST_ATOM* clone = make_ff();
    netlist.add_node(orig);
    netlist.add_node(clone);
    CDB_ATOM_ITERM* d = in(orig, DB_IPORT_DATAIN);

    // Each input covers one case: mapped to an atom input, tied to ground, unconnected, and an
    // empty slot.
    CDB_SGATE_NODE* g1 = add_gate(orig, CDB_SGATE_TYPE_GENERIC, 4, 1);
    CDB_SGATE_NODE* g2 = add_gate(orig, CDB_SGATE_TYPE_BUFFER, 1, 1);
    g1->get_input(0)->set_parent_input(d);
    g1->get_input(0)->invert();
    g1->get_input(1)->set_gnd();
    g1->get_input(2)->invert();  // unconnected: the copy is not inverted
    g1->remove_input(3);
    g1->set_instance_name(g1_name);
    // Two flags are set, but just MARK_BIT_29 is expected on the copy.
    g1->set_flags(CDB_SGATE_NODE::MARK_BIT_29 | 0x1);
    link(g1, g2);
    g2->get_input(0)->invert();
    g2->get_output(0)->set_instance_name(g2_out_name);
    out(orig)->set_child_output(g2->get_output(0));

    // The order matters: the first step creates the copies, the second connects them with each
    // other and with the clone's inputs, and the third maps the clone's outputs to them.
    orig->copy_sgates_inside_atom(clone);
    orig->connect_sgates_inside_atom(clone);
    orig->connect_oterms_to_inside_sgates(clone);

    const GATES copies = clone->get_gate_list();
    ASSERT_EQ(copies.size(), 2u);
    CDB_SGATE_NODE* c1 = copies.front();
    CDB_SGATE_NODE* c2 = copies.back();
    // Each original gate remembers its copy, which gives a way to get from a gate of the original
    // to its counterpart in the clone.
    EXPECT_EQ(g1->get_clone(), c1);
    EXPECT_EQ(g2->get_clone(), c2);
    EXPECT_EQ(orig->get_gate_list(), (GATES{g1, g2}));
    for (const CDB_SGATE_NODE* c : {c1, c2}) EXPECT_EQ(c->get_containing_atom(), clone);
    EXPECT_EQ(c1->get_instance_name(), g1_name);
    EXPECT_EQ(c2->get_output(0)->get_instance_name(), g2_out_name);
    EXPECT_EQ(c1->get_flags(), CDB_SGATE_NODE::MARK_BIT_29);

    const CDB_SGATE_ITERM* c1_d = c1->get_input(0);
    // The parent is the clone's own data input, the terminal used as the same port, and not the
    // input d of the original.
    EXPECT_EQ(c1_d->get_parent_input(), in(clone, DB_IPORT_DATAIN));
    EXPECT_FALSE(c1_d->is_connected());
    // This input has no gate-level connection either, yet keeps its inversion, because it stands
    // for an atom input. The input at index 2 stands for nothing and loses it.
    EXPECT_TRUE(c1_d->is_inverted());
    EXPECT_TRUE(c1->get_input(1)->is_connected());
    EXPECT_EQ(c1->get_input(1)->get_source(), nullptr);
    EXPECT_TRUE(c1->get_input(1)->is_inverted());  // ground
    EXPECT_FALSE(c1->get_input(2)->is_connected());
    EXPECT_FALSE(c1->get_input(2)->is_inverted());
    // The empty slot is copied as an empty slot, so the input positions stay the same.
    EXPECT_EQ(c1->get_input(3), nullptr);
    // The source must be the copy of g1. A connection to g1 itself would tie the clone to the
    // original atom.
    EXPECT_EQ(c2->get_input(0)->get_source(), c1->get_output(0));
    EXPECT_TRUE(c2->get_input(0)->is_inverted());
    EXPECT_EQ(out(clone)->get_child_output(), c2->get_output(0));
    // The original is untouched.
    EXPECT_EQ(g2->get_input(0)->get_source(), g1->get_output(0));
    EXPECT_EQ(out(orig)->get_child_output(), g2->get_output(0));
    EXPECT_EQ(g1->get_input(0)->get_parent_input(), d);
}

TEST(CdbAtomSgateClone, MisuseIsRefused) {
    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* orig = make_ff();
    TEST_ATOM* clone = make_ff();
    netlist.add_node(orig);
    netlist.add_node(clone);
    CDB_SGATE_NODE* g = add_gate(orig, CDB_SGATE_TYPE_GENERIC, 1, 1);
    g->get_input(0)->set_parent_input(in(orig, DB_IPORT_DATAIN));
    // The three steps share one signature, so a pointer to member runs the same null check on each
    // of them.
    for (auto step : {&CDB_ATOM_NODE::copy_sgates_inside_atom, &CDB_ATOM_NODE::connect_sgates_inside_atom,
                      &CDB_ATOM_NODE::connect_oterms_to_inside_sgates}) {
        CDB_ATOM_EXPECT_INTERNAL_ERROR((orig->*step)(nullptr), "clone!=0");
    }
    // A gate-backed atom without gates has no child outputs to map.
    std::unique_ptr<TEST_ATOM> gateless(make_ff());
    // This is accepted and does nothing, while the same missing child output is an error in an
    // atom that has gates.
    gateless->connect_oterms_to_inside_sgates(clone);
    EXPECT_EQ(out(clone)->get_child_output(), nullptr);
    // The gates must have copies before the other two steps can get as far as the checks below.
    orig->copy_sgates_inside_atom(clone);
    // With gates, an output without child output.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(orig->connect_oterms_to_inside_sgates(clone), "old_oterm!=0");
    // A parent input used as a port the atom does not have.
    in(orig, DB_IPORT_DATAIN)->set_usage_as(DB_DATA_A);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(orig->connect_sgates_inside_atom(clone), "this->implements(used_as)");
}

// A gate-backed atom whose output `q` (of port `type`) is to be tested.
struct CHAIN {
    // The output is placed by position and not by port type, so the same kind of atom can carry a
    // register output or one of the match outputs.
    explicit CHAIN(DB_OUTPUT_PORT_TYPE type = DB_OPORT_REGOUT) : atom(CDB_ATOM_WYVERNEL_FF_ENUM) {
        q = atom.create_output_term(type);
        atom.set_unordered_output_term(q, 0);
    }
    CDB_SGATE_NODE* gate(std::uint32_t type, unsigned inputs, unsigned outputs) {
        return add_gate(&atom, type, inputs, outputs);
    }
    // Makes the given gate output the child of q, replacing an earlier mapping; this is where the
    // backward walk begins.
    void feed_q(CDB_SGATE_NODE* g, unsigned output = 0) { q->set_child_output(g->get_output(output)); }

    TEST_ATOM atom;
    CDB_ATOM_OTERM* q = nullptr;
};

// The answer is found by walking backwards from the gate output that q stands for, through buffers
// and pass gates, until some gate decides.
TEST(CdbAtomSgateRegistered, OldGateStyleFollowsTheGatesBehindTheOutput) {
    struct CASE {
        const char* name;
        DB_OUTPUT_PORT_TYPE type;
        std::function<void(CHAIN&)> build;
        bool registered;
    };
    const auto cam = [](std::uint32_t flag) {
        // The flag is captured by value because the inner lambda is called long after the outer
        // one has returned. The bit set below is captured by value for the same reason.
        return [flag](CHAIN& c) {
            CDB_SGATE_NODE* g = c.gate(CDB_SGATE_TYPE_CAM, 0, 1);
            // Which bits count depends on the port type of q: match-found is registered with 0x81
            // but not with 0x01, match-out with 0x100. For any other port even 0x181 gives false.
            g->set_cam_flag(flag);
            c.feed_q(g);
        };
    };
    const auto wysiwyg = [](std::vector<std::uint32_t> bits) {
        return [bits](CHAIN& c) {
            CDB_SGATE_NODE* g = c.gate(CDB_SGATE_TYPE_WYSIWYG, 0, 1);
            // The registered bit is 0x200 in the first word: {0x200, 0} is registered, {0x100,
            // 0x200} is not. An empty set must be handled without reading a first word.
            g->set_bit_set(bits);
            c.feed_q(g);
        };
    };
    const CASE cases[] = {
        {"register", DB_OPORT_REGOUT, [](CHAIN& c) { c.feed_q(c.gate(CDB_SGATE_TYPE_REGISTER, 0, 1)); }, true},
        {"buffers to a register", DB_OPORT_REGOUT,
         [](CHAIN& c) {
             CDB_SGATE_NODE* r = c.gate(CDB_SGATE_TYPE_REGISTER, 0, 1);
             CDB_SGATE_NODE* b1 = c.gate(CDB_SGATE_TYPE_BUFFER, 1, 1);
             CDB_SGATE_NODE* b2 = c.gate(CDB_SGATE_TYPE_BUFFER, 1, 1);
             // The chain is r, b1, b2, q, so the walk has to pass two buffers before it meets the
             // register.
             link(r, b1);
             link(b1, b2);
             c.feed_q(b2);
         },
         true},
        {"buffer with unconnected input", DB_OPORT_REGOUT,
         [](CHAIN& c) { c.feed_q(c.gate(CDB_SGATE_TYPE_BUFFER, 1, 1)); }, false},
        {"buffer tied to a constant", DB_OPORT_REGOUT,
         [](CHAIN& c) {
             CDB_SGATE_NODE* b = c.gate(CDB_SGATE_TYPE_BUFFER, 1, 1);
             // A constant has no driving gate, so the walk ends there without finding a register.
             b->get_input(0)->set_vcc();
             c.feed_q(b);
         },
         false},
        {"buffer with two inputs", DB_OPORT_REGOUT,
         [](CHAIN& c) {
             CDB_SGATE_NODE* r = c.gate(CDB_SGATE_TYPE_REGISTER, 0, 1);
             CDB_SGATE_NODE* b = c.gate(CDB_SGATE_TYPE_BUFFER, 2, 1);
             // The register does feed the first input, but a buffer with two inputs is not passed
             // through.
             link(r, b);
             c.feed_q(b);
         },
         false},
        {"buffers in a loop", DB_OPORT_REGOUT,
         [](CHAIN& c) {
             CDB_SGATE_NODE* b1 = c.gate(CDB_SGATE_TYPE_BUFFER, 1, 1);
             CDB_SGATE_NODE* b2 = c.gate(CDB_SGATE_TYPE_BUFFER, 1, 1);
             // The two buffers feed each other, so the walk must notice the loop and stop instead
             // of running forever.
             link(b1, b2);
             link(b2, b1);
             c.feed_q(b2);
         },
         false},
        {"pass gate, first output", DB_OPORT_REGOUT,
         [](CHAIN& c) {
             CDB_SGATE_NODE* r = c.gate(CDB_SGATE_TYPE_REGISTER, 0, 1);
             CDB_SGATE_NODE* p = c.gate(CDB_SGATE_TYPE_PASS, 1, 2);
             // The first output of a pass gate carries its input on, so the register is found. The
             // next case takes the second output, for which the answer is false with the same
             // wiring.
             link(r, p);
             c.feed_q(p, 0);
         },
         true},
        {"pass gate, second output", DB_OPORT_REGOUT,
         [](CHAIN& c) {
             CDB_SGATE_NODE* r = c.gate(CDB_SGATE_TYPE_REGISTER, 0, 1);
             CDB_SGATE_NODE* p = c.gate(CDB_SGATE_TYPE_PASS, 1, 2);
             link(r, p);
             c.feed_q(p, 1);
         },
         false},
        {"select gate without a selected source", DB_OPORT_REGOUT,
         [](CHAIN& c) {
             CDB_SGATE_NODE* r = c.gate(CDB_SGATE_TYPE_REGISTER, 0, 1);
             CDB_SGATE_NODE* s = c.gate(CDB_SGATE_TYPE_SELECT, 2, 1);
             // The register sits at input 1 and nothing says which input is selected, so the gate
             // is not passed.
             link(r, s, 1);
             c.feed_q(s);
         },
         false},
        {"wysiwyg with the registered bit", DB_OPORT_REGOUT, wysiwyg({0x200, 0}), true},
        {"wysiwyg without it", DB_OPORT_REGOUT, wysiwyg({0x100, 0x200}), false},
        {"wysiwyg with an empty bit set", DB_OPORT_REGOUT, wysiwyg({}), false},
        {"cam match found, registered", DB_OPORT_MATCHFOUND, cam(0x81), true},
        {"cam match found, not registered", DB_OPORT_MATCHFOUND, cam(0x01), false},
        {"cam match found, unused", DB_OPORT_MATCHFOUND, cam(0x100), false},
        {"cam match out, registered", DB_OPORT_MATCHOUT, cam(0x100), true},
        {"cam match out, not registered", DB_OPORT_MATCHOUT, cam(0x81), false},
        {"cam, another output", DB_OPORT_REGOUT, cam(0x181), false},
        {"generic gate", DB_OPORT_REGOUT, [](CHAIN& c) { c.feed_q(c.gate(CDB_SGATE_TYPE_GENERIC, 0, 1)); }, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A new atom for each case, so the gates of one case cannot affect the next.
        CHAIN chain(c.type);
        c.build(chain);
        EXPECT_EQ(chain.atom.old_sgate_style_is_oterm_registered(chain.q), c.registered);
    }
}

// An output that cannot be traced is an error here, not a plain "not registered".
TEST(CdbAtomSgateRegistered, MisuseIsRefused) {
    CHAIN chain(DB_OPORT_MATCHFOUND);
    // Supplies an output that belongs to a different atom.
    CHAIN other;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(chain.atom.old_sgate_style_is_oterm_registered(nullptr), "atom_oterm != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(chain.atom.old_sgate_style_is_oterm_registered(other.q),
                                   "atom_oterm->get_my_node() == this");
    // q has no gate output behind it yet, so the walk has no starting point.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(chain.atom.old_sgate_style_is_oterm_registered(chain.q), "oterm != 0");
    // A gate output that belongs to no gate. It is declared after the chain and therefore
    // destroyed first, but feed_q below has replaced the mapping by then.
    CDB_SGATE_OTERM gateless;
    chain.q->set_child_output(&gateless);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(chain.atom.old_sgate_style_is_oterm_registered(chain.q), "node");
    // A registered match-found bit while the output is not in use.
    CDB_SGATE_NODE* g = chain.gate(CDB_SGATE_TYPE_CAM, 0, 1);
    // The registered flag is set without the one that marks the output as in use. The table above
    // shows 0x01 alone as a valid "not registered"; this reverse combination is contradictory and
    // dies.
    g->set_cam_flag(CDB_CAM_REG_MATCH_FOUND);
    chain.feed_q(g);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(chain.atom.old_sgate_style_is_oterm_registered(chain.q),
                                   "!(cam_flag & CDB_CAM_REG_MATCH_FOUND)");
}

}  // namespace
