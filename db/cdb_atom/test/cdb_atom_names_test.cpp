// Instance names and their paths: atom-info and gate-backed atoms, output
// and input terminals, temporary names, unique names, names copied from
// gates, and netlist names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/pdb/kdb_model.h"

namespace {

using namespace cdb_atom_test;

// A netlist in the namespace "top" (names print as "top|...").
class CdbAtomNames : public testing::Test {
  protected:
    // Attached before a test adds atoms, because an atom-info atom in a netlist resolves its name
    // through that netlist's namespace and get_instance_name() stops with an internal error when
    // there is none.
    void SetUp() override { netlist.set_namespace(ns.get()); }

    // Builds the name in ns, the namespace the netlist uses, so the terminals' namespace check
    // accepts it. Levels in the path are separated by "|", and "top" is not part of the argument.
    HDB_INSTANCE_NAME* make(const char* path) const {
        return HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), path, 0, 0, ns->get_source_components(), true);
    }
    // A register in atom-info mode, in the netlist.
    TEST_ATOM* add_ff() {
        TEST_ATOM* ff = make_ff();
        // The switch to atom-info mode comes first, so that names set later on the atom and its
        // output are stored in the atom itself and not looked up through gates.
        ff->create_atom_info();
        netlist.add_node(ff);
        return ff;
    }

    // Declared before the netlist, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the namespace outlives the netlist.
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    // Source of names that do not belong to the netlist's namespace, for the checks that such
    // names are refused.
    std::unique_ptr<HDB_NAMESPACE> other_ns{HDB_NAMESPACE::create("rev", "other")};
    CDB_ATOM_NETLIST netlist;
};

// A combinational cell in gate-backed mode with its combout output in slot 0.
std::unique_ptr<TEST_ATOM> make_gate_backed_lut() {
    // No create_atom_info() here, which is what keeps the cell gate-backed. Tests still have to
    // insert gates and link the output to a gate output before a name can be found.
    auto lut = std::make_unique<TEST_ATOM>(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
    CDB_ATOM_OTERM* combout = lut->create_output_term(DB_OPORT_COMBOUT);
    lut->set_output_term_by_type(combout, DB_OPORT_COMBOUT, 0);
    return lut;
}

// One flip-flop is taken through naming, refusal, clearing, caching and read-only state. The steps
// build on each other: the cache part needs the atom to be still named reg, although its output
// has been cleared by then.
TEST_F(CdbAtomNames, AtomInfoNamesPrintTheirPaths) {
    HDB_INSTANCE_NAME* reg = make("u1|reg");
    HDB_INSTANCE_NAME* q = make("u1|reg_q");
    TEST_ATOM* ff = add_ff();
    ff->set_instance_name(reg);
    out(ff)->set_instance_name(q);

    EXPECT_EQ(ff->get_instance_name(), reg);
    EXPECT_EQ(ff->get_hpath(), "top|u1|reg");
    EXPECT_EQ(ff->get_string_hpath(), "top|u1|reg");
    std::string path = "old text";
    // The overload with a destination returns its own argument, hence the comparison of addresses,
    // and it replaces the old text instead of appending to it.
    EXPECT_EQ(&ff->get_string_hpath(&path), &path);
    EXPECT_EQ(path, "top|u1|reg");
    EXPECT_EQ(out(ff)->get_instance_name(), q);
    EXPECT_EQ(out(ff)->get_instance_name_id(), q->get_name_id());
    EXPECT_EQ(out(ff)->get_string_hpath(), "top|u1|reg_q");
    EXPECT_EQ(cdb_atom_get_namespace_for_oterm(out(ff)), ns.get());

    // Input terminals of atom-info atoms have no names.
    CDB_ATOM_ITERM* d = in(ff, DB_IPORT_DATAIN);
    // All three accessors stop with an internal error instead of returning null or an empty path,
    // so callers must know the atom's mode before they ask an input terminal for a name.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d->get_instance_name(), "No longer use CDB_ATOM_ITERM::get_instance_name()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d->get_string_hpath(), "No longer use CDB_ATOM_ITERM::get_string_hpath() const");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d->get_string_hpath(&path), "No longer use CDB_ATOM_ITERM::get_string_hpath()");

    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->get_string_hpath(nullptr), "hpath != NULL");
    // The terminal compares the name's namespace with the one found through its atom's netlist. A
    // name from "other" is refused before anything is stored, so q is still in place afterwards.
    HDB_INSTANCE_NAME* foreign = HDB_INSTANCE_NAME::create_name(other_ns->get_action_pt_tree(), "x", 0, 0,
                                                                other_ns->get_source_components(), true);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(out(ff)->set_instance_name(foreign),
                                   "iname->get_namespace() == ::cdb_atom_get_namespace_for_oterm(this)");
    EXPECT_EQ(out(ff)->get_instance_name(), q);

    // Null clears; an unnamed output prints nothing.
    out(ff)->set_instance_name(nullptr);
    // Id 0 stands for "no name", and get_instance_name() turns it into null.
    EXPECT_EQ(out(ff)->get_instance_name_id(), 0u);
    EXPECT_EQ(out(ff)->get_instance_name(), nullptr);
    path = "kept";
    // The destination is left untouched, not emptied, so a caller that reuses a string sees its
    // previous text when the output has no name.
    EXPECT_EQ(out(ff)->get_string_hpath(&path), "kept");

    // Every new name of an atom, null included, makes the name caches stale.
    netlist.cache_names();
    // An assertion that ends the test, because the checks for stale caches below would prove
    // nothing had the caches never been built.
    ASSERT_TRUE(netlist.names_are_cached());
    EXPECT_EQ(netlist.get_atom(reg, CDB_TRAVERSE::LOCAL), ff);
    ff->set_instance_name(nullptr);
    EXPECT_FALSE(netlist.names_are_cached());
    // The lookup must not answer from the stale cache, which still maps reg to ff. After the name
    // is set again the same lookup finds the atom.
    EXPECT_EQ(netlist.get_atom(reg, CDB_TRAVERSE::LOCAL), nullptr);
    ff->set_instance_name(reg);
    EXPECT_FALSE(netlist.names_are_cached());
    EXPECT_EQ(netlist.get_atom(reg, CDB_TRAVERSE::LOCAL), ff);

    // A read-only netlist refuses new names.
    KDB_MODEL model;
    netlist.set_kdb_model(&model);
    model.set_read_only(true);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_instance_name(nullptr), "CDB Atom is read-only.");
    // The refusal comes before the change: the atom keeps reg although null was passed.
    EXPECT_EQ(ff->get_instance_name(), reg);
    model.set_read_only(false);
}

// Three situations decide where a name id is resolved: an atom outside a netlist uses the global
// namespace, an atom in a netlist uses that netlist's namespace, and an atom in a netlist without
// one is an error.
TEST_F(CdbAtomNames, LooseAtomsResolveInTheGlobalNamespaceAndFallBackToTheirOutput) {
    HDB_NAMESPACE* global = hdb_get_global_namespace();
    auto global_name = [global](const char* unit) {
        return HDB_INSTANCE_NAME::create_name(global->get_action_pt_tree(), unit, 0, 0, global->get_source_components(),
                                              true);
    };
    HDB_INSTANCE_NAME* loose_name = global_name("names_test_loose");
    HDB_INSTANCE_NAME* loose_q = global_name("names_test_loose_q");
    // Held by a unique_ptr because no netlist takes this atom over.
    std::unique_ptr<TEST_ATOM> loose(make_ff());
    loose->create_atom_info();
    loose->set_instance_name(loose_name);
    EXPECT_EQ(loose->get_instance_name(), loose_name);
    // Names of the global namespace print without a prefix, unlike the "top|..." paths of the
    // fixture's netlist.
    EXPECT_EQ(loose->get_hpath(), "names_test_loose");
    EXPECT_EQ(cdb_atom_get_namespace_for_oterm(out(loose.get())), global);

    // An id beyond the global name table resolves to nothing; the path is
    // then the preferred output's.
    HDB_INSTANCE_NAME* late = make("u1|late");
    // Precondition for the null result below. With a table of 10 entries, for instance, the id has
    // to be 10 or more; a smaller one could hit some unrelated global name.
    ASSERT_GE(late->get_name_id(), global->get_names().size());
    loose->set_instance_name(late);  // no netlist: taken without checks
    EXPECT_EQ(loose->get_instance_name(), nullptr);
    std::string path = "kept";
    // Neither the atom nor its output has a name that resolves at this point, so the string stays
    // as it was. Once the output is named, the same call prints the output's path.
    EXPECT_EQ(loose->get_string_hpath(&path), "kept");
    out(loose.get())->set_instance_name(loose_q);
    EXPECT_EQ(loose->get_string_hpath(), "names_test_loose_q");
    // get_hpath() has no fallback to the output: it stops with an internal error where
    // get_string_hpath() still finds a path.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(loose->get_hpath(), "name");

    // An atom-info atom in a netlist without namespace cannot resolve.
    CDB_ATOM_NETLIST bare;
    auto* atom = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    atom->create_atom_info();
    bare.add_node(atom);
    // Being in a netlist rules out the global namespace as a substitute, even though a loose atom
    // in the same mode would use it.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom->get_instance_name(), "m_namespace != nullptr");

    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_namespace_for_oterm(nullptr), "oterm");
    // A terminal with no atom passes the first check and stops at the second, so both
    // preconditions are covered separately.
    CDB_ATOM_OTERM stray(nullptr, DB_OPORT_REGOUT);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_namespace_for_oterm(&stray), "atom");
}

// A synthesized name remembers the name it was made from. Unmarked, it prints with its own suffix,
// "top|u1|reg~xyz"; once marked temporary, the path is that of the original name followed by
// "~synth".
TEST_F(CdbAtomNames, TemporaryNamesPrintTheirOriginWithTheSynthSuffix) {
    HDB_INSTANCE_NAME* reg = make("u1|reg");
    HDB_INSTANCE_NAME* reg_tmp = HDB_INSTANCE_NAME::create_synthesized_name(reg, "xyz", true, false);
    HDB_INSTANCE_NAME* q_tmp = HDB_INSTANCE_NAME::create_synthesized_name(make("u1|q"), "xyz", true, false);
    ASSERT_EQ(reg_tmp->get_original_iname(), reg);
    TEST_ATOM* ff = add_ff();
    ff->set_instance_name(reg_tmp);
    out(ff)->set_instance_name(q_tmp);

    // Marks on the atom and on its output, with the paths both must print. The effect runs both
    // ways: with only the atom marked, the output prints "~synth" as well.
    struct CASE {
        bool atom_tmp;
        bool oterm_tmp;
        const char* atom_path;
        const char* oterm_path;
    };
    // The preferred output's mark makes the atom temporary too.
    const CASE cases[] = {
        {false, false, "top|u1|reg~xyz", "top|u1|q~xyz"},
        {true, false, "top|u1|reg~synth", "top|u1|q~synth"},
        {false, true, "top|u1|reg~synth", "top|u1|q~synth"},
        {true, true, "top|u1|reg~synth", "top|u1|q~synth"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.atom_tmp << c.oterm_tmp);
        // The same flip-flop serves every case, so both marks are set explicitly to overwrite
        // those of the case before.
        ff->set_tmp_name(c.atom_tmp);
        out(ff)->set_tmp_name(c.oterm_tmp);
        EXPECT_EQ(ff->has_temporary_name(), c.atom_tmp || c.oterm_tmp);
        EXPECT_EQ(ff->get_string_hpath(), c.atom_path);
        EXPECT_EQ(out(ff)->get_string_hpath(), c.oterm_path);
        // get_hpath() does not look at the marks and prints the stored name in all four cases.
        EXPECT_EQ(ff->get_hpath(), "top|u1|reg~xyz");
    }

    // Marks change only where the atom may change.
    KDB_MODEL model;
    netlist.set_kdb_model(&model);
    model.set_read_only(true);
    // Accepted on a read-only netlist because the last case left both marks set, so nothing
    // changes. Clearing a mark would be a change and is refused.
    ff->set_tmp_name(true);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_tmp_name(false), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(out(ff)->set_tmp_name(false), "CDB Atom is read-only.");
    model.set_read_only(false);
}

TEST_F(CdbAtomNames, UniqueNames) {
    HDB_INSTANCE_NAME* reg = make("u1|reg");
    HDB_INSTANCE_NAME* q = make("u1|q");

    // Without outputs a name is always unique, in either mode.
    TEST_ATOM bare(CDB_ATOM_WYVERNEL_FF_ENUM, 0, 0);
    EXPECT_TRUE(bare.is_instance_name_unique());
    bare.create_atom_info();
    EXPECT_TRUE(bare.is_instance_name_unique());

    TEST_ATOM* ff = add_ff();
    ff->set_instance_name(reg);
    out(ff)->set_instance_name(q);
    // Unique means that the atom's name differs from its output's: reg against q passes, reg
    // against reg does not.
    EXPECT_TRUE(ff->is_instance_name_unique());
    out(ff)->set_instance_name(reg);
    EXPECT_FALSE(ff->is_instance_name_unique());

    // Gate-backed: the child output's gate name against the child's own.
    std::unique_ptr<TEST_ATOM> lut = make_gate_backed_lut();
    // With an output but no child gate output behind it, the question cannot be answered and stops
    // with an internal error instead of returning a default.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut->is_instance_name_unique(), "sgate_oterm != 0");
    auto* gate = new CDB_SGATE_NODE(CDB_SGATE_TYPE_GENERIC, 1, 1);
    lut->insert_gate(gate);
    // The link leads from the terminal to the gate output and from there to the gate, which
    // supplies both names to compare: reg against q first, then reg against reg.
    out(lut.get())->set_child_output(gate->get_output(0));
    gate->set_instance_name(reg);
    gate->get_output(0)->set_instance_name(q);
    EXPECT_TRUE(lut->is_instance_name_unique());
    gate->get_output(0)->set_instance_name(reg);
    EXPECT_FALSE(lut->is_instance_name_unique());
}

// The atom's name is searched in a fixed order: the gate that holds the child output, or the
// atom's only gate if the child has none; then the child output's own name; then nothing.
TEST_F(CdbAtomNames, GateBackedAtomsTakeTheirNamesFromTheirGates) {
    HDB_INSTANCE_NAME* gate_name = make("u1|g");
    HDB_INSTANCE_NAME* child_name = make("u1|g_out");

    // CHILD_IN_GATE links the atom's output to an output of the first gate, LOOSE_CHILD to a gate
    // output that belongs to no gate, and NO_CHILD leaves it unlinked.
    enum CHILD { NO_CHILD, CHILD_IN_GATE, LOOSE_CHILD };
    enum ANSWER { NONE, GATE, CHILD_NAME };
    struct CASE {
        CHILD child;
        int gates;
        bool first_gate_named;
        ANSWER answer;
    };
    // With two gates and no gate behind the child there is no single gate to ask. So {LOOSE_CHILD,
    // 2, true} yields the child's name and {NO_CHILD, 2, true} yields none, although the first
    // gate is named.
    const CASE cases[] = {
        {CHILD_IN_GATE, 1, true, GATE},         // the child's own gate
        {CHILD_IN_GATE, 1, false, CHILD_NAME},  // ... unnamed: the child
        {CHILD_IN_GATE, 2, true, GATE},
        {LOOSE_CHILD, 1, true, GATE},  // no gate of its own: the only gate
        {LOOSE_CHILD, 1, false, CHILD_NAME},
        {LOOSE_CHILD, 2, true, CHILD_NAME},  // not the only gate
        {NO_CHILD, 1, true, GATE},
        {NO_CHILD, 1, false, NONE},
        {NO_CHILD, 2, true, NONE},
        {NO_CHILD, 0, false, NONE},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.child << " " << c.gates << " " << c.first_gate_named);
        // A new cell for each case, so that gates and links do not carry over.
        std::unique_ptr<TEST_ATOM> lut = make_gate_backed_lut();
        std::vector<CDB_SGATE_NODE*> gates;
        for (int i = 0; i < c.gates; ++i) {
            gates.push_back(new CDB_SGATE_NODE(CDB_SGATE_TYPE_GENERIC, 1, 1));
            lut->insert_gate(gates.back());
        }
        // gates[0] is touched only if the case has a gate; the row with zero gates has neither a
        // named gate nor a child in one.
        if (c.first_gate_named) gates[0]->set_instance_name(gate_name);
        CDB_SGATE_OTERM loose_child;
        CDB_SGATE_OTERM* child = nullptr;
        if (c.child == CHILD_IN_GATE) child = gates[0]->get_output(0);
        if (c.child == LOOSE_CHILD) child = &loose_child;
        if (child != nullptr) {
            // The child is named even where the gate's name is expected, which shows that the gate
            // is preferred and not merely the only candidate.
            child->set_instance_name(child_name);
            out(lut.get())->set_child_output(child);
        }
        const HDB_INSTANCE_NAME* expected = c.answer == GATE         ? gate_name
                                            : c.answer == CHILD_NAME ? child_name
                                                                     : nullptr;
        EXPECT_EQ(lut->get_instance_name(), expected);
        // The output terminal takes its name from its child alone and ignores the gate's, so its
        // answer does not depend on the gate columns.
        EXPECT_EQ(out(lut.get())->get_instance_name(), child != nullptr ? child_name : nullptr);
        EXPECT_EQ(lut->get_string_hpath(), expected != nullptr ? expected->get_short_hpath(HDB_HPATH_FORMAT_SHORT)
                                           : child != nullptr  ? "top|u1|g_out"
                                                               : "");
    }
}

// An input terminal is named by searching the atom's gates for an input whose parent is that
// terminal, then taking the name of that gate's first output.
TEST_F(CdbAtomNames, GateBackedInputsPrintTheirGatesNameAndPortName) {
    std::unique_ptr<TEST_ATOM> lut = make_gate_backed_lut();
    CDB_ATOM_ITERM* dataa = add_input(lut.get(), DB_DATA_A);
    CDB_ATOM_ITERM* datab = add_input(lut.get(), DB_DATA_B);
    auto* unrelated = new CDB_SGATE_NODE(CDB_SGATE_TYPE_GENERIC, 1, 1);
    auto* gate = new CDB_SGATE_NODE(CDB_SGATE_TYPE_GENERIC, 2, 1);
    // Inserted ahead of the matching gate, so a search that simply took the first gate would print
    // "top|u1|other".
    lut->insert_gate(unrelated);
    lut->insert_gate(gate);
    unrelated->get_output(0)->set_instance_name(make("u1|other"));
    gate->get_output(0)->set_instance_name(make("u1|g"));
    // Linked to the second gate input: the parent link decides, not the position of the input.
    gate->get_input(1)->set_parent_input(dataa);

    EXPECT_EQ(dataa->get_instance_name(), gate->get_output(0)->get_instance_name());
    // The port name follows the path directly.
    EXPECT_EQ(dataa->get_string_hpath(), "top|u1|gdataa");
    std::string path = "old";
    EXPECT_EQ(&dataa->get_string_hpath(&path), &path);
    EXPECT_EQ(path, "top|u1|gdataa");

    // No gate input stands for datab: no name, the string is left alone.
    EXPECT_EQ(datab->get_instance_name(), nullptr);
    EXPECT_EQ(datab->get_string_hpath(), "");
    // The string still holds the text of dataa from the call before, since nothing was found for
    // datab.
    EXPECT_EQ(datab->get_string_hpath(&path), "top|u1|gdataa");
}

// Copies name ids and temporary marks from the gates into the atom and its terminals, following
// each terminal's child link. The links must therefore be set before the copy.
TEST_F(CdbAtomNames, CopyingNamesFromGates) {
    HDB_INSTANCE_NAME* gate_name = make("u1|g");
    HDB_INSTANCE_NAME* combout_name = make("u1|g_combout");
    HDB_INSTANCE_NAME* sumout_name = make("u1|g_sumout");

    for (const bool own_output_tmp : {false, true}) {
        SCOPED_TRACE(own_output_tmp);
        // Ownership passes from the unique_ptr to the netlist.
        TEST_ATOM* lut = make_gate_backed_lut().release();
        netlist.add_node(lut);
        CDB_ATOM_OTERM* sumout = lut->create_output_term(DB_OPORT_SUMOUT);
        lut->set_output_term_by_type(sumout, DB_OPORT_SUMOUT, 0);
        auto* gate = new CDB_SGATE_NODE(CDB_SGATE_TYPE_GENERIC, 1, 2);
        lut->insert_gate(gate);
        gate->set_instance_name(gate_name);
        // The gate is marked in both rounds, so only the mark of its first output decides what the
        // atom gets.
        gate->set_temporary_name(true);
        gate->get_output(0)->set_instance_name(combout_name);
        gate->get_output(0)->set_temporary_name(own_output_tmp);
        gate->get_output(1)->set_instance_name(sumout_name);
        gate->get_output(1)->set_temporary_name(true);
        out(lut)->set_child_output(gate->get_output(0));
        sumout->set_child_output(gate->get_output(1));

        // Round one has an unmarked first output, so the atom is marked and combout is not. In
        // round two the output has its own mark, so combout is marked and the atom is not.
        lut->copy_inames_from_sgates();
        EXPECT_EQ(lut->get_instance_name_id(), gate_name->get_name_id());
        // The gate's mark counts unless its output carries one of its own.
        EXPECT_EQ(lut->has_tmp_name(), !own_output_tmp);
        EXPECT_EQ(out(lut)->get_instance_name_id(), combout_name->get_name_id());
        EXPECT_EQ(out(lut)->has_tmp_name(), own_output_tmp);
        EXPECT_EQ(sumout->get_instance_name_id(), sumout_name->get_name_id());
        EXPECT_TRUE(sumout->has_tmp_name());
        EXPECT_FALSE(lut->is_atom_info());  // the caller switches modes

        // A child output without mark does not clear the terminal's.
        gate->get_output(1)->set_temporary_name(false);
        gate->get_output(1)->set_instance_name(nullptr);
        // The id is overwritten even by "no name" and becomes 0, while the mark can only be added
        // by this copy.
        sumout->copy_iname_from_child_output();
        EXPECT_EQ(sumout->get_instance_name_id(), 0u);
        EXPECT_TRUE(sumout->has_tmp_name());
    }

    // The preferred output, its child and the child's gate must exist.
    std::unique_ptr<TEST_ATOM> lut = make_gate_backed_lut();
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut->copy_inames_from_sgates(), "sgate_oterm != 0");
    CDB_SGATE_OTERM loose_child;
    out(lut.get())->set_child_output(&loose_child);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut->copy_inames_from_sgates(), "sgate_node != 0");
    TEST_ATOM no_outputs(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 0, 0);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(no_outputs.copy_inames_from_sgates(), "atom_oterm != 0");
    // Blackboxes are left alone.
    CDB_ATOM_BLACKBOX box;
    box.copy_inames_from_sgates();
    EXPECT_EQ(box.get_instance_name_id(), 0u);
}

// A netlist name can be set once and must be cleared before another replaces it. Setting by
// pointer and setting by id enforce this differently.
TEST_F(CdbAtomNames, NetlistNames) {
    HDB_INSTANCE_NAME* u1 = make("u1");
    HDB_INSTANCE_NAME* u2 = make("u2");
    HDB_INSTANCE_NAME* foreign = HDB_INSTANCE_NAME::create_name(other_ns->get_action_pt_tree(), "x", 0, 0,
                                                                other_ns->get_source_components(), true);

    netlist.set_instance_name(u1);
    netlist.set_instance_name(u1);  // the same name again is accepted
    EXPECT_EQ(netlist.get_instance_name(), u1);
    // Going from u1 straight to u2 is refused; after null has reset the id to 0, a different name
    // is accepted.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(
        netlist.set_instance_name(u2),
        "name == NULL || m_instance_name_id == 0 || m_instance_name_id == name->get_name_id()");
    netlist.set_instance_name(nullptr);
    EXPECT_EQ(netlist.get_instance_name_id(), 0u);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.set_instance_name(foreign), "name->get_namespace() == get_namespace()");

    netlist.set_instance_name_id(u2->get_name_id());
    EXPECT_EQ(netlist.get_instance_name(), u2);
    // Stricter than setting by pointer: a nonzero id needs an empty slot, so even repeating the id
    // already stored would fail this condition.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.set_instance_name_id(u1->get_name_id()),
                                   "name_id == 0 || m_instance_name_id == 0");
    netlist.set_instance_name_id(0);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.set_instance_name_id(foreign->get_name_id()),
                                   "get_namespace()->get_instance_name(m_instance_name_id) != NULL");
    // The refused id does not remain: the netlist is unnamed again after the failure.
    EXPECT_EQ(netlist.get_instance_name_id(), 0u);

    // Without a namespace: the name manager's name of the stored id.
    CDB_ATOM_NETLIST bare;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(bare.set_instance_name(u1), "m_namespace != nullptr");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(bare.set_instance_name_id(u1->get_name_id()), "m_namespace != nullptr");
    // Both setters need a namespace, so the id is stored through the generic id interface. The
    // name found belongs to "other", a namespace this netlist was never given.
    EXPECT_TRUE(bare.set_hdbid_data(static_cast<CGA_OBJECT_HDBID_DATA_ENUM>(3), foreign->get_name_id()));
    EXPECT_EQ(bare.get_instance_name(), foreign);
    // False because there was no namespace to remove; the fixture's netlist returns true for the
    // same call further down.
    EXPECT_FALSE(bare.set_namespace(nullptr));
    EXPECT_FALSE(bare.uses_namespace());

    // Under a blackbox: the blackbox's name.
    HDB_INSTANCE_NAME* box_name = make("u1|box");
    auto* box = new CDB_ATOM_BLACKBOX();
    box->create_atom_info();
    netlist.add_node(box);
    box->set_instance_name(box_name);
    CDB_ATOM_NETLIST child;
    child.set_namespace(ns.get());
    child.set_instance_name(u1);
    box->set_child_netlist(&child);
    // The blackbox's name hides the child's own name u1 without overwriting it, as u1 is back once
    // the link is gone.
    EXPECT_EQ(child.get_instance_name(), box_name);
    // Also needed because child is a local object that ends before the blackbox, which stays in
    // the fixture's netlist.
    box->set_child_netlist(nullptr);
    EXPECT_EQ(child.get_instance_name(), u1);

    EXPECT_TRUE(netlist.set_namespace(nullptr));
    EXPECT_FALSE(netlist.uses_namespace());
    // Puts back the namespace through which the names still held in the netlist resolve.
    netlist.set_namespace(ns.get());
}

TEST_F(CdbAtomNames, VeryShortNamesComeFromTheChipsShortNameDatabase) {
    TEST_ATOM* ff = add_ff();
    std::string name = "kept";
    // No chip is set yet and there is still no error: an unnamed output returns before the chip is
    // needed.
    EXPECT_EQ(out(ff)->get_very_short_string_name(&name), "kept");  // no name
    out(ff)->set_instance_name(make("u1|reg_q"));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(out(ff)->get_very_short_string_name(), "hdb_chip != 0");
    HDB_CHIP chip("chip", DEV_DEVICE_SYN_W100);
    ns->set_chip(&chip);
    // Only the last part of the path is left: "u1|reg_q" becomes "reg_q".
    EXPECT_EQ(out(ff)->get_very_short_string_name(), "reg_q");
    EXPECT_EQ(&out(ff)->get_very_short_string_name(&name), &name);
    EXPECT_EQ(name, "reg_q");
    // chip is local and ends before the namespace does, so the namespace must not keep pointing to
    // it.
    ns->set_chip(nullptr);
}

}  // namespace
