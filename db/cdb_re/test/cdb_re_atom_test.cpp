// Tests of the routing-element nodes and atoms over real atom netlists:
// building an atom from an atom node, the terminal arrays (growth, removal,
// positions), lookups by port type, flags and fanout counts, destruction,
// placement, the text dumps (including driver loops) and the stored forms.
//
// The atoms come from the synthetic device's atom types: a RAM block has
// three fixed inputs (clk 0, ena 1, portawe 2), unordered data-in and
// address buses and no fixed outputs; a register has five fixed inputs
// (clk 0, d 1, ...) and its q output at 0; a combinational cell has fixed
// outputs combout 0 and sumout 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_sys.h"
#include "platform/dev/dsym.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"

namespace {

using cdb_atom_test::TEST_ATOM;

// Checks the RE atom classes through what callers can observe: terminal positions, fanout order,
// exact dump text and the text of internal errors. The first fixture holds an atom netlist and the
// RE atoms built over it, and destroys the RE atoms first because they refer to the netlist's
// nodes. The terminal helpers only create a terminal; it takes a position in its node when a test
// inserts or sets it. The second fixture sends a connected graph through an archive, and the
// restored objects then belong to the test.
constexpr const char* UNSUPPORTED =
    "RE_Netlist virtual function called. Function is unsupported or it should have been be declared at a lower "
    "level in the class hierarchy";

// Fixes the module name, leaving the text of the failed condition or message. Rewording a check in
// the library means updating the matching string here.
#define RE_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "CDB_RE", text)

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

// Uses the stream's own pointer format, so the expected node dumps agree with whatever the
// platform's library prints.
std::string address(const void* p) {
    std::ostringstream os;
    os << p;
    return os.str();
}

// The address as the expression dump writes it after "0x".
std::string hex(const void* p) {
    // std::hex on an integer adds neither a prefix nor padding, so the expected strings write the
    // "0x" themselves.
    std::ostringstream os;
    os << std::hex << reinterpret_cast<std::uintptr_t>(p);
    return os.str();
}

// Node dumps embed this text, so the expected strings can be built from it and the dump tests pin
// down only the layout around it.
std::string iterm_text(const CDB_RE_OBJECT* iterm) {
    std::ostringstream os;
    iterm->dump_iterm(os);
    return os.str();
}

std::string oterm_text(const CDB_RE_OBJECT* oterm) {
    std::ostringstream os;
    oterm->dump_oterm(os);
    return os.str();
}

// A level above 0 indents the entries with tabs; level 0 gives the same text without them.
std::string expr_text(const CDB_RE_NODE& node, int level) {
    std::ostringstream os;
    node.dump_expr(os, level);
    return os.str();
}

// Keeps the order of the fanout list, which several tests compare exactly: loads appear in the
// order in which they were connected.
std::vector<const CDB_RE_OBJECT*> fanout_of(const CDB_RE_OBJECT* oterm) {
    std::vector<const CDB_RE_OBJECT*> list;
    for (auto it = oterm->begin_iterm_fanout(), end = oterm->end_iterm_fanout(); !(it == end); ++it) {
        list.push_back(*it);
    }
    return list;
}

// Passing the node makes it the terminal's owner node but does not enlarge its input array. A
// caller must still insert or set the terminal, or delete it.
CDB_RE_OBJECT* new_iterm(CDB_RE_NODE* node, DB_INPUT_PORT_TYPE type = DB_IPORT_DATAIN) {
    CDB_RE_OBJECT* iterm = nullptr;
    CDB_RE_NODE::create_input_term(nullptr, &iterm, node, type);
    return iterm;
}

// The output counterpart of new_iterm: the terminal has no position until it is inserted or set.
CDB_RE_OBJECT* new_oterm(CDB_RE_NODE* node, DB_OUTPUT_PORT_TYPE type = DB_OPORT_REGOUT) {
    CDB_RE_OBJECT* oterm = nullptr;
    CDB_RE_NODE::create_output_term(nullptr, &oterm, node, type);
    return oterm;
}

// A node that is no atom: the node defaults answer for it.
class PLAIN_RE_NODE : public CDB_RE_NODE {
  public:
    // Writes nothing; tests on this class look at the inherited answers.
    std::ostream& dump_node(std::ostream& os) const override { return os; }
    void accept_visitor(CDB_RE_VISITOR*) override {}
};

// A general atom given its location directly (general atoms otherwise arise
// only from stored netlists).
class PLACED_GENERAL_ATOM : public CDB_RE_GENERAL_ATOM {
  public:
    // Overwrites the pointer without freeing the former location, so a caller that replaces one
    // must delete the old one first.
    void place(CDB_RE_LOCATION* location) { m_location = location; }
};

// Because m_re is declared after the netlist, member destruction would also release the RE atoms
// first; TearDown does so explicitly.
class CdbReAtom : public testing::Test {
  protected:
    // An atom of `type` in the netlist (the netlist owns it).
    TEST_ATOM* add_atom(CDB_ATOM_TYPE type) {
        auto* atom = new TEST_ATOM(type);
        // From here the netlist owns the atom, so the returned pointer must not be deleted.
        netlist.add_node(atom);
        return atom;
    }
    TEST_ATOM* add_ff() {
        TEST_ATOM* ff = cdb_atom_test::make_ff();
        netlist.add_node(ff);
        return ff;
    }
    // The atom input of `type` in its fixed position, unconnected.
    static CDB_ATOM_ITERM* add_fixed_input(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type) {
        return cdb_atom_test::add_input(atom, type);
    }
    // A bus input of a RAM block in the next unordered position.
    static CDB_ATOM_ITERM* add_bus_input(CDB_ATOM_NODE* atom, unsigned short literal) {
        return cdb_atom_test::add_bus_input(atom, literal);
    }
    static CDB_ATOM_OTERM* add_output(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE type, unsigned short literal = 0) {
        CDB_ATOM_OTERM* oterm = atom->create_output_term(type);
        atom->set_output_term_by_type(oterm, type, literal);
        return oterm;
    }
    // A RE atom over `atom`, destroyed with the test (before the netlist).
    CDB_RE_ATOM* re(CDB_ATOM_NODE* atom) {
        // The RE atom mirrors the terminals its atom has at this moment. Inputs that should appear
        // in it must be added to the atom before this call.
        auto owned = std::make_unique<CDB_RE_ATOM>(atom);
        CDB_RE_ATOM* result = owned.get();
        m_re.push_back(std::move(owned));
        return result;
    }
    CDB_RE_GID_ATOM* gid_re(CDB_ATOM_NODE* atom, unsigned gid) {
        // The location is a local that ends with this call, while tests read the gid later, so the
        // RE atom has to keep the gid itself and not the pointer.
        const CDB_RE_DEV_LOCATION loc(gid);
        auto owned = std::make_unique<CDB_RE_GID_ATOM>(atom, &loc);
        CDB_RE_GID_ATOM* result = owned.get();
        m_re.push_back(std::move(owned));
        return result;
    }
    // A RE atom over a fresh atom without terminals.
    CDB_RE_ATOM* bare_re() { return re(add_atom(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM)); }
    // Destroys a RE atom made by re() / gid_re() now.
    void destroy(CDB_RE_NODE* node) {
        // Finds the owner by address. The assertion leaves the function on a miss, since erasing
        // the end iterator would be undefined.
        auto it = std::find_if(m_re.begin(), m_re.end(), [node](const auto& p) { return p.get() == node; });
        ASSERT_NE(it, m_re.end());
        m_re.erase(it);
    }

    CDB_ATOM_NETLIST netlist;
    std::vector<std::unique_ptr<CDB_RE_NODE>> m_re;

    // Runs while the netlist is still alive, so the RE atoms can be destroyed with their atom
    // nodes in place.
    void TearDown() override { m_re.clear(); }
};

// ---------------------------------------------------------------- building

// Fixed inputs: driven, unconnected, tied to ground; an unordered bus input
// tied to VCC; no outputs at all.
TEST_F(CdbReAtom, build_mirrors_inputs_by_position_without_outputs) {
    TEST_ATOM* ram = add_atom(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM);
    TEST_ATOM* ff = add_ff();
    CDB_ATOM_ITERM* clk = add_fixed_input(ram, DB_IPORT_CLK);
    clk->set_literal_index(3);
    // This connects the two atoms in the atom netlist. The checks on input 0 below show that the
    // RE terminal takes over port type and literal index, but not the connection.
    cdb_atom_test::out(ff)->insert_fanout(clk);
    add_fixed_input(ram, DB_IPORT_ENA);  // unconnected
    add_fixed_input(ram, DB_IPORT_PORTAWE)->set_gnd();
    // The bus input goes behind the three fixed positions, so it is input 3 in the atom and in its
    // mirror.
    add_bus_input(ram, 5)->set_vcc();
    ASSERT_EQ(ram->get_input_count(), 4u);
    ASSERT_EQ(ram->get_output_count(), 0u);

    CDB_RE_ATOM* atom = re(ram);
    EXPECT_EQ(atom->get_atom(), ram);
    EXPECT_EQ(atom->get_atom_id(), ram->get_id());
    // Four positions are counted although one is empty: the count is the length of the array, not
    // the number of terminals.
    ASSERT_EQ(atom->get_input_count(), 4u);

    const CDB_RE_OBJECT* driven = atom->get_input_term(0);
    ASSERT_NE(driven, nullptr);
    EXPECT_EQ(driven->get_my_node(), atom);
    // RE connections are made separately with insert_fanin; a freshly built RE atom has none, even
    // where the atom's own input is driven.
    EXPECT_FALSE(driven->is_connected());
    EXPECT_EQ(driven->get_source(), nullptr);
    EXPECT_EQ(driven->get_input_port_type(), DB_IPORT_CLK);
    EXPECT_EQ(driven->get_literal_index(), 3);

    // The unconnected ena input leaves a null in its position instead of closing the gap, so
    // portawe stays at 2, as in the atom.
    EXPECT_EQ(atom->get_input_term(1), nullptr);

    const CDB_RE_OBJECT* gnd = atom->get_input_term(2);
    ASSERT_NE(gnd, nullptr);
    EXPECT_TRUE(gnd->is_gnd());
    EXPECT_EQ(gnd->get_input_port_type(), DB_IPORT_PORTAWE);

    const CDB_RE_OBJECT* vcc = atom->get_input_term(3);
    ASSERT_NE(vcc, nullptr);
    EXPECT_TRUE(vcc->is_vcc());
    EXPECT_EQ(vcc->get_input_port_type(), DB_IPORT_PORTADATAIN);
    EXPECT_EQ(vcc->get_literal_index(), 5);

    EXPECT_TRUE(atom->has_fanin());  // through the tied inputs only
    EXPECT_EQ(atom->get_output_count(), 0u);
    // Iterating an atom without outputs is allowed and yields nothing, whereas asking for its
    // first output is an error.
    EXPECT_TRUE(atom->begin_oterm() == atom->end_oterm());
    EXPECT_FALSE(atom->has_fanout());
    RE_EXPECT_INTERNAL_ERROR(atom->get_first_output_term(), "m_elements_in_oterm_list>=1");
}

TEST_F(CdbReAtom, build_mirrors_outputs_and_skips_unconnected_inputs) {
    TEST_ATOM* ff = add_ff();  // q at output 0, d (unconnected) at input 1
    CDB_RE_ATOM* atom = re(ff);
    ASSERT_EQ(atom->get_output_count(), 1u);
    const CDB_RE_OBJECT* q = atom->get_first_output_term();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->get_my_node(), atom);
    EXPECT_EQ(q->get_output_port_type(), DB_OPORT_REGOUT);
    // All five fixed positions exist though none holds a terminal, which is why loops over the
    // inputs must expect null.
    EXPECT_EQ(atom->get_input_count(), 5u);
    for (unsigned k = 0; k < 5; ++k) EXPECT_EQ(atom->get_input_term(k), nullptr) << k;
    // Empty positions do not count as fanin; the RAM block above had fanin through its tied
    // terminals.
    EXPECT_FALSE(atom->has_fanin());

    // The constructor needs an atom to mirror; a null one is refused at once.
    RE_EXPECT_INTERNAL_ERROR(CDB_RE_ATOM(nullptr), "m_atom != 0");
}

// ---------------------------------------------------------------- terminal arrays

TEST_F(CdbReAtom, unordered_insert_and_set_grow_the_arrays) {
    CDB_RE_ATOM* atom = bare_re();  // three empty input positions
    ASSERT_EQ(atom->get_input_count(), 3u);
    CDB_RE_OBJECT* a = new_iterm(atom);
    // Insertion appends and does not fill holes: positions 0 to 2 are empty, yet the terminal goes
    // to 3 and the count rises from 3 to 4.
    EXPECT_EQ(atom->insert_unordered_fanin_term(a), a);
    EXPECT_EQ(atom->get_input_count(), 4u);
    EXPECT_EQ(atom->get_input_term(3), a);
    // The terminal reports its position in its node's array, here 3.
    EXPECT_EQ(a->get_port_index(), 3u);

    CDB_RE_ATOM* other = bare_re();
    CDB_RE_OBJECT* b = new_iterm(other);
    // Setting past the end grows the array just far enough: position 5 makes the count 6, and the
    // skipped positions 3 and 4 become null.
    other->set_unordered_input_term(b, 5);
    EXPECT_EQ(other->get_input_count(), 6u);
    EXPECT_EQ(other->get_input_term(3), nullptr);
    EXPECT_EQ(other->get_input_term(4), nullptr);
    EXPECT_EQ(other->get_input_term(5), b);

    // Outputs grow from no array at all.
    EXPECT_EQ(atom->get_output_count(), 0u);
    CDB_RE_OBJECT* o1 = atom->insert_unordered_fanout_term(new_oterm(atom));
    CDB_RE_OBJECT* o2 = new_oterm(atom);
    // The output array follows the same rule: with one output at 0, setting position 2 leaves a
    // null at 1 and a count of 3.
    atom->set_output_term(o2, 2);
    EXPECT_EQ(atom->get_output_count(), 3u);
    EXPECT_EQ(atom->get_output_term(0), o1);
    EXPECT_EQ(atom->get_output_term(1), nullptr);
    EXPECT_EQ(atom->get_output_term(2), o2);
    // The return value is the index of the position just added, which equals the old count: 3 is
    // returned and the count becomes 4.
    EXPECT_EQ(atom->resize_unordered_output_array(), 3u);
    EXPECT_EQ(atom->get_output_count(), 4u);
}

// Removing input a of a, b, c (all driven by one output): b and c move down,
// a leaves the output's fanout; outputs that still drive refuse to go.
TEST_F(CdbReAtom, removal_shifts_later_terminals_down) {
    CDB_RE_ATOM* driver = bare_re();
    driver->insert_unordered_fanout_term(new_oterm(driver));  // an idle output ahead of the driving one
    // With the idle output at 0 this one lands at 1, so that removing the idle one has something
    // to shift.
    CDB_RE_OBJECT* out = driver->insert_unordered_fanout_term(new_oterm(driver));
    CDB_RE_ATOM* load = re(add_atom(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM));  // no inputs mirrored
    // Read instead of written as a number, because the cell's fixed input positions come ahead of
    // those appended here.
    const unsigned base = load->get_input_count();
    CDB_RE_OBJECT* a = load->insert_unordered_fanin_term(new_iterm(load));
    CDB_RE_OBJECT* b = load->insert_unordered_fanin_term(new_iterm(load));
    CDB_RE_OBJECT* c = load->insert_unordered_fanin_term(new_iterm(load));
    for (CDB_RE_OBJECT* i : {a, b, c}) ASSERT_TRUE(i->insert_fanin(out));

    // Afterwards b stands at base and c at base + 1. Any position a caller stored for them before
    // the removal is out of date.
    load->remove_unordered_fanin_term(a);
    EXPECT_EQ(load->get_input_count(), base + 2);
    EXPECT_EQ(load->get_input_term(base), b);
    EXPECT_EQ(load->get_input_term(base + 1), c);
    // Checks the other side of the connection too: the removed terminal must not stay linked in
    // its driver's fanout list, while b and c keep their order.
    EXPECT_EQ(fanout_of(out), (std::vector<const CDB_RE_OBJECT*>{b, c}));

    // The refusal comes before any change, so `out` is still at position 1 for the steps that
    // follow.
    RE_EXPECT_INTERNAL_ERROR(driver->remove_unordered_fanout_term(out), "!oterm->has_fanout()");
    CDB_RE_OBJECT* idle = driver->get_output_term(0);
    driver->remove_unordered_fanout_term(idle);
    EXPECT_EQ(driver->get_output_count(), 1u);
    // The driving output moved from 1 to 0 and kept its loads.
    EXPECT_EQ(driver->get_output_term(0), out);

    // A terminal of another node is not destroyed by this one.
    CDB_RE_OBJECT* foreign = driver->insert_unordered_fanin_term(new_iterm(driver));
    // The search covers the node's own array and runs off its end without a match, so the failed
    // condition is the position check.
    RE_EXPECT_INTERNAL_ERROR(load->remove_unordered_fanin_term(foreign), "position < m_elements_in_iterm_list");
    // The refused removal left the terminal in its real owner, where it was the last input.
    EXPECT_EQ(driver->get_input_term(driver->get_input_count() - 1), foreign);
}

TEST_F(CdbReAtom, position_and_argument_checks) {
    CDB_RE_ATOM* atom = re(add_ff());  // five inputs, one output
    CDB_RE_ATOM* two_outputs = re(add_atom(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM));
    // One output position that holds no terminal: get_single_oterm passes its count check and then
    // fails on the null, a different error from the one for several outputs.
    CDB_RE_ATOM* empty_output = bare_re();
    empty_output->resize_fanout(1);
    // The rows store plain function pointers, which lambdas convert to only without captures. The
    // three atoms are therefore passed as arguments, and each row uses the one it needs.
    struct CASE {
        const char* text;
        void (*run)(CDB_RE_ATOM*, CDB_RE_ATOM*, CDB_RE_ATOM*);
    };
    // The position rows use the first invalid index: 5 for five inputs and 1 for one output. The
    // length row uses 65536, one above the largest length accepted.
    const CASE cases[] = {
        {"position < m_elements_in_iterm_list",
         [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->get_input_term(5); }},
        {"position < m_elements_in_oterm_list",
         [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->get_output_term(1); }},
        {"new_iterm != 0", [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->insert_unordered_fanin_term(nullptr); }},
        {"new_oterm != 0",
         [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->insert_unordered_fanout_term(nullptr); }},
        {"iterm != 0", [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->remove_unordered_fanin_term(nullptr); }},
        {"oterm != 0", [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->remove_unordered_fanout_term(nullptr); }},
        {"get_single_iterm() can only be called on intermediate RE node.",
         [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->get_single_iterm(); }},
        {"get_single_oterm() can only be called on intermediate RE node.",
         [](CDB_RE_ATOM*, CDB_RE_ATOM* two, CDB_RE_ATOM*) { two->get_single_oterm(); }},
        {"oterm != 0", [](CDB_RE_ATOM*, CDB_RE_ATOM*, CDB_RE_ATOM* e) { e->get_single_oterm(); }},
        {"length >= 0 && length <= 65535", [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->resize_fanin(65536); }},
        {"This function does not work on Atoms",
         [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->get_input_port_enum(0); }},
        {"This function does not work on Atoms",
         [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->get_output_port_enum(0); }},
        {UNSUPPORTED, [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->update_location(); }},
        {UNSUPPORTED, [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->get_location_data(); }},
        {UNSUPPORTED, [](CDB_RE_ATOM* a, CDB_RE_ATOM*, CDB_RE_ATOM*) { a->get_my_node(); }},
    };
    for (const CASE& c : cases) {
        // The rows share one expectation line, so the trace names the row that failed. Some rows
        // expect the same text.
        SCOPED_TRACE(c.text);
        RE_EXPECT_INTERNAL_ERROR(c.run(atom, two_outputs, empty_output), c.text);
    }
    // The counterpart of the failing rows: an atom with exactly one output position, and a
    // terminal in it, may be asked for its single output.
    EXPECT_EQ(atom->get_single_oterm(), atom->get_output_term(0));
    EXPECT_EQ(atom->get_input_count(), 5u);  // the refused resize changed nothing

    // Terminal iterators: an atom without an output array yields an empty
    // range that cannot be read; iterators of two arrays do not compare.
    CDB_RE_ATOM* no_outputs = bare_re();
    EXPECT_TRUE(no_outputs->begin_oterm() == no_outputs->end_oterm());
    RE_EXPECT_INTERNAL_ERROR(*no_outputs->begin_oterm(), "m_main_base.m_base!=NULL");
    RE_EXPECT_INTERNAL_ERROR((void)(atom->begin_iterm() == no_outputs->begin_iterm()),
                             "other.m_main_base.m_base== m_main_base.m_base && other.m_is_a_single == m_is_a_single");
}

// The node defaults, on a node that is no atom.
TEST_F(CdbReAtom, plain_node_answers_the_node_defaults) {
    PLAIN_RE_NODE node;
    EXPECT_FALSE(node.is_an_atom());
    EXPECT_FALSE(node.is_src_or_dest());
    EXPECT_EQ(node.get_atom(), nullptr);
    // A plain node answers one load without being connected to anything.
    EXPECT_EQ(node.get_number_of_loads(), 1);
    // The cast checks the kind of node and raises an error where a caller might expect null; ask
    // is_an_atom first.
    RE_EXPECT_INTERNAL_ERROR(node.cast_to_atom(), "is_an_atom()");
    RE_EXPECT_INTERNAL_ERROR(node.set_atom(nullptr), "No atom can be set for this type of CDB_RE_NODE.");
    // Finding a position by port type goes through the atom node, so a node without one fails here
    // before its terminals are looked at.
    RE_EXPECT_INTERNAL_ERROR(node.get_input_term_by_type(DB_IPORT_CLK, 0), "get_atom() != 0");
    // The base class answers with an error at run time, so a new node class that forgets to
    // override the count still compiles.
    RE_EXPECT_INTERNAL_ERROR(node.get_input_count(), UNSUPPORTED);
    RE_EXPECT_INTERNAL_ERROR(node.get_re_type(), UNSUPPORTED);
}

// ---------------------------------------------------------------- lookups by port type

TEST_F(CdbReAtom, lookups_and_replacement_by_port_type) {
    TEST_ATOM* ff = add_ff();
    // Tied to VCC before the RE atom is built, so that the mirror has a terminal at position 2,
    // where the lookup below finds it.
    add_fixed_input(ff, DB_IPORT_ENA)->set_vcc();
    CDB_RE_ATOM* reg = re(ff);
    CDB_RE_OBJECT* d = new_iterm(reg, DB_IPORT_DATAIN);
    reg->set_unordered_input_term(d, 1);  // where the atom's d is
    // A fixed port answers its position, whatever the literal index.
    EXPECT_EQ(reg->get_input_term_by_type(DB_IPORT_DATAIN, 7), d);
    EXPECT_EQ(reg->get_input_term_by_type(DB_IPORT_ENA, 0), reg->get_input_term(2));
    // Null means that the atom has this port but no terminal stands there. A port type the atom
    // does not implement is an error, as the next checks show.
    EXPECT_EQ(reg->get_input_term_by_type(DB_IPORT_CLK, 0), nullptr);  // empty position
    EXPECT_EQ(reg->get_output_term_by_type(DB_OPORT_REGOUT, 0), reg->get_output_term(0));
    RE_EXPECT_INTERNAL_ERROR(reg->get_input_term_by_type(DB_IPORT_PORTADATAIN, 0), "implements(type)");
    RE_EXPECT_INTERNAL_ERROR(reg->get_output_term_by_type(DB_OPORT_PORTADATAOUT, 0), "implements(type)");

    // Beyond the fixed inputs the literal index chooses.
    TEST_ATOM* ram = add_atom(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM);
    // With three fixed inputs, the bus inputs with literals 1 and 2 stand at positions 3 and 4.
    add_bus_input(ram, 1)->set_vcc();
    add_bus_input(ram, 2)->set_gnd();
    CDB_RE_ATOM* mem = re(ram);
    // The search goes by literal index and not by position: literal 2 is found at position 4.
    EXPECT_EQ(mem->get_input_term_by_type(DB_IPORT_PORTADATAIN, 2), mem->get_input_term(4));
    EXPECT_EQ(mem->get_input_term_by_type(DB_IPORT_PORTADATAIN, 1), mem->get_input_term(3));
    // No terminal carries literal 0, so the answer is null and not the first terminal of the bus.
    EXPECT_EQ(mem->get_input_term_by_type(DB_IPORT_PORTADATAIN, 0), nullptr);
    // Literal 1 exists, but on the data port. Port type and literal must both match.
    EXPECT_EQ(mem->get_input_term_by_type(DB_IPORT_PORTAADDR, 1), nullptr);

    // Replacing leaves the old terminal to the caller, unchanged.
    CDB_RE_OBJECT* clk = new_iterm(reg, DB_IPORT_DATAIN);
    // The terminal was created as a data input. Replacing also gives it the port type of its new
    // position, checked two lines below.
    reg->replace_input_term_by_type(clk, DB_IPORT_CLK);
    EXPECT_EQ(reg->get_input_term(0), clk);
    EXPECT_EQ(clk->get_input_port_type(), DB_IPORT_CLK);
    // A null replacement empties the position and keeps the array's length.
    reg->replace_input_term_by_type(nullptr, DB_IPORT_CLK);
    EXPECT_EQ(reg->get_input_term(0), nullptr);
    // The replaced terminal is no longer in any node, so nothing else would free it.
    delete clk;
    RE_EXPECT_INTERNAL_ERROR(reg->replace_input_term_by_type(nullptr, DB_IPORT_PORTAADDR), "implements(type)");

    // Detaching leaves the terminals in place, but whatever is derived from the atom node fails
    // until another is set.
    reg->set_atom(nullptr);
    EXPECT_EQ(reg->get_atom(), nullptr);
    // The id of a detached atom is all ones. A freshly loaded object starts at 0 instead, as the
    // loading defaults show.
    EXPECT_EQ(reg->get_atom_id(), 0xFFFFFFFFu);
    RE_EXPECT_INTERNAL_ERROR(reg->get_input_term_by_type(DB_IPORT_DATAIN, 0), "get_atom() != 0");
    RE_EXPECT_INTERNAL_ERROR(reg->replace_input_term_by_type(nullptr, DB_IPORT_CLK), "get_atom() != 0");
    RE_EXPECT_INTERNAL_ERROR(reg->get_re_type(), "m_atom != 0");
    RE_EXPECT_INTERNAL_ERROR(reg->get_element_enum(), "m_atom != 0");
    // Setting the atom again refreshes the stored id as well as the pointer.
    reg->set_atom(ff);
    EXPECT_EQ(reg->get_atom_id(), ff->get_id());
}

// ---------------------------------------------------------------- flags and counts

TEST_F(CdbReAtom, flags_of_the_atom_and_of_all_its_terminals) {
    CDB_RE_ATOM* atom = re(add_ff());
    atom->set_flags(static_cast<CDB_RE_FLAG_TYPE>(3));
    // Clearing touches just the named bit; the other bit set above must survive.
    atom->clear_flags(CDB_RE_FLAG_DELETE);
    EXPECT_TRUE(atom->test_flags(CDB_RE_FLAG_VISITED));
    EXPECT_FALSE(atom->test_flags(CDB_RE_FLAG_DELETE));

    CDB_RE_OBJECT* a = new_iterm(atom);
    CDB_RE_OBJECT* b = new_iterm(atom);
    atom->set_unordered_input_term(a, 1);
    // Positions 0, 2 and 3 stay empty, so clearing the terminals' flags also has to step over
    // nulls between real terminals.
    atom->set_unordered_input_term(b, 4);
    CDB_RE_OBJECT* q = atom->get_output_term(0);
    // Combining two enumerators gives an integer, so the result is cast back to the flag type.
    const auto bits = static_cast<CDB_RE_FLAG_TYPE>(CDB_RE_FLAG_COUNTED | CDB_RE_FLAG_VISITED);
    for (CDB_RE_OBJECT* t : {a, b, q}) t->set_flags(bits);
    atom->clear_all_term_flags(CDB_RE_FLAG_COUNTED);
    for (CDB_RE_OBJECT* t : {a, b}) {
        EXPECT_TRUE(t->test_flags(CDB_RE_FLAG_VISITED));
        EXPECT_FALSE(t->test_flags(CDB_RE_FLAG_COUNTED));
    }
    const std::string q_text = oterm_text(q);
    // The output terminal's flags are read from the end of its dump. The 8 characters " flags 1"
    // mean that VISITED is left and COUNTED is gone.
    EXPECT_EQ(q_text.substr(q_text.size() - 8), " flags 1");
    EXPECT_TRUE(atom->test_flags(CDB_RE_FLAG_VISITED));  // the atom's own flags are not terminal flags
}

// Both outputs of one cell drive inputs of one other cell: one fanout node.
TEST_F(CdbReAtom, fanout_nodes_count_each_node_once) {
    CDB_RE_ATOM* src = re(add_atom(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM));  // four empty output positions
    CDB_RE_OBJECT* combout = new_oterm(src, DB_OPORT_COMBOUT);
    CDB_RE_OBJECT* sumout = new_oterm(src, DB_OPORT_SUMOUT);
    // Placed at the cell's fixed positions for these two port types, 0 and 1.
    src->set_output_term(combout, 0);
    src->set_output_term(sumout, 1);
    CDB_RE_ATOM* dst = bare_re();
    CDB_RE_ATOM* other = bare_re();
    ASSERT_TRUE(dst->insert_unordered_fanin_term(new_iterm(dst))->insert_fanin(combout));
    ASSERT_TRUE(dst->insert_unordered_fanin_term(new_iterm(dst))->insert_fanin(sumout));
    EXPECT_TRUE(src->has_fanout());
    // Two connections, both ending in dst: the terminal count is 2 and the node count is 1.
    EXPECT_EQ(src->get_number_of_fanout(), 2u);
    EXPECT_EQ(src->get_number_of_fanout_nodes(), 1u);
    // Counting distinct nodes must leave no COUNTED mark on them; a leftover mark could make a
    // later count miss the node.
    EXPECT_FALSE(dst->test_flags(CDB_RE_FLAG_COUNTED));

    // A third connection from a second node raises the terminal count to 3 and the node count to
    // 2.
    ASSERT_TRUE(other->insert_unordered_fanin_term(new_iterm(other))->insert_fanin(sumout));
    EXPECT_EQ(src->get_number_of_fanout(), 3u);
    EXPECT_EQ(src->get_number_of_fanout_nodes(), 2u);
    EXPECT_TRUE(dst->has_fanin());

    // The caller owns the returned vector. It follows the outputs in position order and the loads
    // of each in fanout order: the combout load first, then the two sumout loads.
    std::unique_ptr<CDB_RE_OBJECT::ITERM_VECTOR> dests = src->get_final_dest_iterms();
    EXPECT_EQ(*dests,
              (CDB_RE_OBJECT::ITERM_VECTOR{dst->get_input_term(3), dst->get_input_term(4), other->get_input_term(3)}));
}

// ---------------------------------------------------------------- destruction

TEST_F(CdbReAtom, destruction_ties_loads_to_vcc_and_leaves_drivers) {
    CDB_RE_ATOM* driver = bare_re();
    CDB_RE_OBJECT* out = driver->insert_unordered_fanout_term(new_oterm(driver));
    CDB_RE_ATOM* x = bare_re();
    CDB_RE_ATOM* y = bare_re();
    // Connected in the order x1, y1, x2, so that destroying y takes a terminal out of the middle
    // of the fanout list and both neighbours must be relinked.
    CDB_RE_OBJECT* x1 = x->insert_unordered_fanin_term(new_iterm(x));
    CDB_RE_OBJECT* y1 = y->insert_unordered_fanin_term(new_iterm(y));
    CDB_RE_OBJECT* x2 = x->insert_unordered_fanin_term(new_iterm(x));
    for (CDB_RE_OBJECT* i : {x1, y1, x2}) ASSERT_TRUE(i->insert_fanin(out));

    destroy(y);
    // The driver survives the loss of a load, and its list now runs from x1 straight to x2.
    EXPECT_EQ(fanout_of(out), (std::vector<const CDB_RE_OBJECT*>{x1, x2}));

    // The output terminal goes with its node, so from here `out` must not be used; what remains to
    // check is the loads.
    destroy(driver);
    for (const CDB_RE_OBJECT* i : {x1, x2}) {
        // A load that loses its driver becomes a constant instead of an unconnected terminal.
        EXPECT_TRUE(i->is_vcc());
        // The links to the neighbours are cleared as well, so the loads no longer refer to the
        // destroyed list.
        EXPECT_EQ(i->get_prev_fanout(), nullptr);
        EXPECT_EQ(i->get_next_fanout(CDB_TRAVERSE::RAW), nullptr);
    }
}

// ---------------------------------------------------------------- placement and names

TEST_F(CdbReAtom, placement_location_data_and_type_names) {
    TEST_ATOM* ff = add_ff();
    // A gid with the top bit set shows that the value is handled as unsigned: the name below
    // prints 2147483655, not a negative number.
    CDB_RE_GID_ATOM* gid = gid_re(ff, 0x80000007u);
    EXPECT_EQ(gid->get_location_data().get_gid(), 0x80000007u);
    EXPECT_EQ(gid->get_re_type(), dev_get_illegal_cdb_re_type());
    EXPECT_EQ(gid->get_string_type_name(), "ILLEGAL_RE_TYPE_GID2147483655");
    // This moves the atom node alone; the RE atom takes over the new gid with update_location on
    // the next line.
    ff->set_location(DEV_ELEMENT_FF, 42);
    gid->update_location();
    EXPECT_EQ(gid->get_location_data().get_gid(), 42u);

    const CDB_RE_DEV_LOCATION loc(9);
    // A local over the same atom, destroyed at the end of the test body while the netlist still
    // exists.
    CDB_RE_CUSTOM_TYPE_GID_ATOM custom(ff, &loc, CDB_RE_TYPE_H_WIRE);
    EXPECT_EQ(custom.get_re_type(), CDB_RE_TYPE_H_WIRE);
    // Bound by reference, so the next call on another node changes what it reads. Code that wants
    // to keep a name has to copy it.
    const std::string& name = custom.get_string_type_name();
    EXPECT_EQ(name, "H_WIRE_GID9");
    gid->get_string_type_name();
    EXPECT_EQ(name, "ILLEGAL_RE_TYPE_GID42");  // one text shared by all nodes
    // An atom with a custom type has no element kind to offer, while the ordinary GID atom answers
    // with its atom's default element.
    RE_EXPECT_INTERNAL_ERROR(custom.get_element_enum(), UNSUPPORTED);
    EXPECT_EQ(gid->get_element_enum(), ff->get_default_dev_element());

    RE_EXPECT_INTERNAL_ERROR(CDB_RE_GID_ATOM(ff, nullptr), "loc != 0");

    PLACED_GENERAL_ATOM general;
    // Default construction gives neither atom nor location; the steps below supply them one at a
    // time.
    EXPECT_EQ(general.get_location_data().get_type(), CDB_RE_LOCATION_DATA::NONE);
    // The three refusals show the order of the checks: first the atom, then a location, then that
    // the location is a device location. Each step supplies what the previous one lacked.
    RE_EXPECT_INTERNAL_ERROR(general.update_location(), "m_atom != 0");
    general.set_atom(ff);
    RE_EXPECT_INTERNAL_ERROR(general.update_location(), "m_location != 0");
    general.place(new CDB_RE_ROW_LOCATION());
    RE_EXPECT_INTERNAL_ERROR(general.update_location(), "m_location->cast_to_dev_location() != 0");
    // Frees the row location before the next place call overwrites the pointer to it.
    delete general.get_location_data().get_location();
    general.place(new CDB_RE_DEV_LOCATION());
    // Takes gid 42 from the atom's location set above and writes it into the device location
    // placed one line earlier.
    general.update_location();
    // A general atom's name spells the number as GLOBAL_ID_42, where a GID atom writes GID42.
    EXPECT_EQ(general.get_string_type_name(), "ILLEGAL_RE_TYPE_GLOBAL_ID_42");
}

// ---------------------------------------------------------------- dumps

TEST_F(CdbReAtom, dump_node_text) {
    CDB_ATOM_NODE* node = add_atom(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM);
    CDB_RE_ATOM* atom = re(node);  // three empty input positions, no outputs
    // Drops the three empty fixed positions, so that the inserted input is number 0 and the dump
    // has no NULL lines for them.
    atom->resize_fanin(0);
    CDB_RE_OBJECT* in = atom->insert_unordered_fanin_term(new_iterm(atom));
    std::ostringstream os;
    atom->dump_node(os);
    // Without outputs the fanout heading is still printed, with nothing below it. The addresses
    // differ from run to run and are therefore built in.
    EXPECT_EQ(os.str(), "\nNode: " + address(atom) + "\n" + "    Name:        <No Instance Name>\n" +
                            "    Fanin List:  \n" + "            In 0" + iterm_text(in) + "\n" + "    Fanout List: \n" +
                            "   RE members:\n" + "         Atom: " + address(node) + "\n" + "Type is ATOM\n");

    // Empty positions and outputs.
    atom->resize_fanin(2);
    CDB_RE_OBJECT* out = atom->insert_unordered_fanout_term(new_oterm(atom));
    // Leaves output 1 empty. An empty position is listed by number with NULL, for outputs as for
    // inputs.
    atom->resize_fanout(2);
    std::ostringstream os2;
    atom->dump_node(os2);
    // A present output is followed directly by the next entry, without a line break, while inputs
    // and empty positions end their lines. The comparison is exact, so such details matter.
    EXPECT_EQ(os2.str(), "\nNode: " + address(atom) + "\n" + "    Name:        <No Instance Name>\n" +
                             "    Fanin List:  \n" + "            In 0" + iterm_text(in) + "\n" +
                             "            In 1 NULL\n" + "    Fanout List: \n" + "            Out 0" + oterm_text(out) +
                             "            Out 1 NULL\n" + "   RE members:\n" + "         Atom: " + address(node) +
                             "\n" + "Type is ATOM\n");
}

TEST_F(CdbReAtom, dump_expr_follows_the_driving_cone) {
    // A node whose first input is driven by an atom with two unconnected
    // inputs and whose second position is empty.
    CDB_RE_ATOM* driver = bare_re();
    driver->resize_fanin(0);
    driver->insert_unordered_fanin_term(new_iterm(driver));
    driver->insert_unordered_fanin_term(new_iterm(driver));
    CDB_RE_OBJECT* out = driver->insert_unordered_fanout_term(new_oterm(driver));
    CDB_RE_ATOM* node = bare_re();
    node->resize_fanin(0);
    ASSERT_TRUE(node->insert_unordered_fanin_term(new_iterm(node))->insert_fanin(out));
    // Adds a second position without a terminal, to set an empty position apart from a terminal
    // without a driver.
    node->resize_fanin(2);
    // Inputs are numbered from 1 here, while the node dump numbers them from 0. The driver's two
    // inputs exist but are unconnected and print just their number, while the empty second
    // position prints NO_DRIVER. One more space closes the driver's part.
    EXPECT_EQ(expr_text(*node, 1),
              "\texpr 1 src(0x" + hex(out) + ")" + "\texpr 1  \texpr 2  " + " " + "\texpr 2 NO_DRIVER ");
    // The same cone at level 0: the text differs from the one above only by the missing tabs.
    EXPECT_EQ(expr_text(*node, 0), "expr 1 src(0x" + hex(out) + ")expr 1  expr 2   expr 2 NO_DRIVER ");
}

// A register loop ends where the dump meets a node already on its path; a
// driver shared by two acyclic branches is dumped under both.
TEST_F(CdbReAtom, dump_expr_stops_at_loops_and_repeats_shared_cones) {
    struct CELL {
        CDB_RE_ATOM* atom;
        CDB_RE_OBJECT* out;
    };
    // Builds a cell with exactly `inputs` unconnected inputs and one output. The fixed positions
    // are removed first, so input k stands at position k.
    const auto cell = [this](unsigned inputs) {
        CDB_RE_ATOM* a = bare_re();
        a->resize_fanin(0);
        for (unsigned k = 0; k < inputs; ++k) a->insert_unordered_fanin_term(new_iterm(a));
        return CELL{a, a->insert_unordered_fanout_term(new_oterm(a))};
    };
    CELL a = cell(1);
    CELL b = cell(1);
    // Together with the next line this closes a ring of two cells, each driving the other.
    ASSERT_TRUE(a.atom->get_input_term(0)->insert_fanin(b.out));
    ASSERT_TRUE(b.atom->get_input_term(0)->insert_fanin(a.out));
    // The dump goes from a to its driver b and on to b's driver a, which is already on the path:
    // its output is named but its inputs are not dumped again. The two closing spaces belong to
    // the two levels.
    EXPECT_EQ(expr_text(*a.atom, 0), "expr 1 src(0x" + hex(b.out) + ")expr 1 src(0x" + hex(a.out) + ")  ");

    CELL shared = cell(1);
    CELL u1 = cell(1);
    CELL u2 = cell(1);
    // Two inputs that reach `shared` by separate ways, through u1 and u2, without a loop.
    CELL top = cell(2);
    ASSERT_TRUE(u1.atom->get_input_term(0)->insert_fanin(shared.out));
    ASSERT_TRUE(u2.atom->get_input_term(0)->insert_fanin(shared.out));
    ASSERT_TRUE(top.atom->get_input_term(0)->insert_fanin(u1.out));
    ASSERT_TRUE(top.atom->get_input_term(1)->insert_fanin(u2.out));
    const std::string shared_text = "expr 1  ";
    const auto user_text = [&](const CDB_RE_OBJECT* user_out) {
        return "src(0x" + hex(user_out) + ")expr 1 src(0x" + hex(shared.out) + ")" + shared_text + " ";
    };
    // The cone of `shared` must appear under both users. Stopping at every node seen before would
    // drop the second copy; only nodes on the current path end the walk.
    EXPECT_EQ(expr_text(*top.atom, 0), "expr 1 " + user_text(u1.out) + " expr 2 " + user_text(u2.out) + " ");
    // The path is empty again after each dump.
    EXPECT_EQ(expr_text(*a.atom, 0), "expr 1 src(0x" + hex(b.out) + ")expr 1 src(0x" + hex(a.out) + ")  ");
}

// ---------------------------------------------------------------- stored forms

class CdbReAtomPdb : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    CdbReAtomPdb() : PDB_ARCHIVE_TEST_FIXTURE("cdb_re_atom_pdb_test") {}

    // Writes the node and what its connections reach, then reads it back. The pointer goes through
    // the archive as a CDB_RE_NODE pointer, so a caller must cast the result to that type before
    // going to a derived class. The caller owns the restored objects.
    static void* write_and_read(CDB_RE_NODE* root, const std::string& base) {
        PDB_ARCHIVE archive;
        archive.open(base.c_str());
        pdb_write_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<SEGMENT, CDB_RE_NODE>, &root, 32768, 3,
                      CLW_COMPRESSION_DEFAULT);
        // Starts as null, so an unsuccessful read that leaves it alone is caught by the caller's
        // null check.
        CDB_RE_NODE* copy = nullptr;
        pdb_read_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<SEGMENT, CDB_RE_NODE>, &copy, nullptr, __FILE__, __LINE__,
                     "CDB_RE");
        archive.close();
        return copy;
    }

    CDB_ATOM_NETLIST netlist;
};

// Connected atoms of every kind: a plain atom drives a GID atom, which drives
// a custom-type GID atom and a general atom (stored without location).
TEST_F(CdbReAtomPdb, connected_atoms_of_each_kind_round_trip) {
    TEST_ATOM* ff = cdb_atom_test::make_ff();
    netlist.add_node(ff);
    // Tied before any RE atom is built, so the three atoms that mirror this register have a
    // grounded terminal at position 2.
    cdb_atom_test::add_input(ff, DB_IPORT_ENA)->set_gnd();

    auto plain = std::make_unique<CDB_RE_ATOM>(ff);
    const CDB_RE_DEV_LOCATION loc(0x80000011u);
    auto gid = std::make_unique<CDB_RE_GID_ATOM>(ff, &loc);
    auto custom = std::make_unique<CDB_RE_CUSTOM_TYPE_GID_ATOM>(ff, &loc, CDB_RE_TYPE_V_WIRE);
    // Default constructed and given its atom later, so it mirrors no terminals. This explains the
    // one input and no outputs expected after reading.
    auto general = std::make_unique<CDB_RE_GENERAL_ATOM>();
    general->set_atom(ff);
    CDB_RE_OBJECT* g_in = general->insert_unordered_fanin_term(new_iterm(general.get(), DB_IPORT_CLK));
    gid->set_unordered_input_term(new_iterm(gid.get(), DB_IPORT_DATAIN), 1);
    ASSERT_TRUE(gid->get_input_term(1)->insert_fanin(plain->get_output_term(0)));
    ASSERT_TRUE(custom->get_input_term(1) == nullptr);
    custom->set_unordered_input_term(new_iterm(custom.get(), DB_IPORT_DATAIN), 1);
    // Connected before the general atom, so the custom atom must come first when the restored
    // fanout is read.
    ASSERT_TRUE(custom->get_input_term(1)->insert_fanin(gid->get_output_term(0)));
    ASSERT_TRUE(g_in->insert_fanin(gid->get_output_term(0)));
    // Inversion belongs to the terminal, so this shows that terminal state is stored along with
    // the connection.
    g_in->invert();
    plain->set_flags(CDB_RE_FLAG_DELETE);

    // Only the plain atom is handed over as root. The other three are restored because they are
    // reached through its fanout.
    auto* copy = static_cast<CDB_RE_NODE*>(write_and_read(plain.get(), (m_dir / "atoms").string()));
    ASSERT_NE(copy, nullptr);
    CDB_RE_ATOM* p = copy->cast_to_atom();
    ASSERT_NE(p, nullptr);
    // typeid on the object gives its real class, so an atom restored as a derived class would be
    // noticed.
    EXPECT_EQ(typeid(*p), typeid(CDB_RE_ATOM));
    EXPECT_EQ(p->get_atom(), nullptr);  // not stored; restored from the id
    EXPECT_EQ(p->get_atom_id(), ff->get_id());
    EXPECT_TRUE(p->test_flags(CDB_RE_FLAG_DELETE));
    ASSERT_EQ(p->get_input_count(), 5u);
    // Position 2 came back as position 2: empty positions in front of it are stored too, not
    // squeezed out.
    EXPECT_TRUE(p->get_input_term(2)->is_gnd());
    EXPECT_EQ(p->get_input_term(2)->get_input_port_type(), DB_IPORT_ENA);
    // The terminal's link back to its node has to lead to the restored atom, not to the original
    // that is still alive here.
    EXPECT_EQ(p->get_input_term(2)->get_my_node(), p);
    ASSERT_EQ(p->get_output_count(), 1u);
    const CDB_RE_OBJECT* p_out = p->get_output_term(0);
    EXPECT_EQ(p_out->get_output_port_type(), DB_OPORT_REGOUT);

    std::vector<const CDB_RE_OBJECT*> loads = fanout_of(p_out);
    ASSERT_EQ(loads.size(), 1u);
    // Follows the connection from the restored output to its load, so this also checks that the
    // load knows its node.
    auto* g = dynamic_cast<CDB_RE_GID_ATOM*>(loads[0]->get_my_node());
    ASSERT_NE(g, nullptr);
    // The cast alone would also accept a class derived from the GID atom; this demands the class
    // itself.
    EXPECT_EQ(typeid(*g), typeid(CDB_RE_GID_ATOM));
    // Compares addresses: the terminal in the fanout list and the one in the input array must be
    // one object, not two copies.
    EXPECT_EQ(loads[0], g->get_input_term(1));
    // The gid has its top bit set, so a loss of width or sign on the way would show.
    EXPECT_EQ(g->get_location_data().get_gid(), 0x80000011u);
    EXPECT_EQ(g->get_input_count(), 5u);

    loads = fanout_of(g->get_output_term(0));
    ASSERT_EQ(loads.size(), 2u);
    // The loads return in the order they were connected: custom at 0, general at 1.
    auto* c = dynamic_cast<CDB_RE_CUSTOM_TYPE_GID_ATOM*>(loads[0]->get_my_node());
    auto* gen = dynamic_cast<CDB_RE_GENERAL_ATOM*>(loads[1]->get_my_node());
    ASSERT_NE(c, nullptr);
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ(c->get_re_type(), CDB_RE_TYPE_V_WIRE);
    EXPECT_EQ(c->get_location_data().get_gid(), 0x80000011u);
    // The general atom was stored without a location and must come back without one.
    EXPECT_EQ(gen->get_location_data().get_type(), CDB_RE_LOCATION_DATA::NONE);
    ASSERT_EQ(gen->get_input_count(), 1u);
    EXPECT_EQ(gen->get_output_count(), 0u);
    EXPECT_TRUE(gen->begin_oterm() == gen->end_oterm());
    EXPECT_TRUE(gen->get_input_term(0)->is_inverted());
    EXPECT_EQ(gen->get_input_term(0)->get_input_port_type(), DB_IPORT_CLK);
    EXPECT_EQ(gen->get_atom_id(), ff->get_id());

    // The restored atoms answer through their atom node again.
    for (CDB_RE_ATOM* a : std::vector<CDB_RE_ATOM*>{p, g, c, gen}) a->set_atom(ff);
    // A lookup by port type needs the atom node, so it works only once the loop above has attached
    // it. The data input is found at its fixed position 1.
    EXPECT_EQ(g->get_input_term_by_type(DB_IPORT_DATAIN, 0), g->get_input_term(1));
    // Nothing else owns the restored atoms. Loads go before their drivers: gen and c, then g, then
    // p, so each driver has no loads left when it is deleted.
    delete gen;
    delete c;
    delete g;
    delete p;
}

// The loading defaults, as a reader leaves them before the members are read.
TEST_F(CdbReAtomPdb, loading_defaults) {
    // Builds the object as a reader does, in two steps through the class's entry: raw storage
    // first, then construction in place.
    const PDB_THUNK_INFO& atom_entry = CDB_RE_ATOM::s_thunk;
    void* storage = atom_entry.allocate(nullptr);
    atom_entry.construct(storage);
    auto* atom = static_cast<CDB_RE_ATOM*>(storage);
    // Zero here, unlike the all-ones id of an atom whose node was taken away with
    // set_atom(nullptr).
    EXPECT_EQ(atom->get_atom_id(), 0u);
    // No fixed positions exist yet, since there is no atom to mirror; the stored counts decide the
    // arrays.
    EXPECT_EQ(atom->get_input_count(), 0u);
    EXPECT_EQ(atom->get_output_count(), 0u);
    EXPECT_EQ(atom->get_atom(), nullptr);
    EXPECT_FALSE(atom->test_flags(static_cast<CDB_RE_FLAG_TYPE>(0xFFFF)));
    // The storage came from the entry and is returned through it, not with delete.
    EXPECT_TRUE(atom_entry.release(storage));

    CDB_RE_CUSTOM_TYPE_GID_ATOM custom;
    // An unset gid is all ones, so 0 stays available as a real gid.
    EXPECT_EQ(custom.get_location_data().get_gid(), 0xFFFFFFFFu);
    EXPECT_EQ(custom.get_re_type(), dev_get_illegal_cdb_re_type());
    CDB_RE_GENERAL_ATOM general;
    EXPECT_EQ(general.get_location_data().get_type(), CDB_RE_LOCATION_DATA::NONE);
    // The base class has an entry for its derived classes to name as parent, but it cannot create
    // objects and refuses the allocation.
    MSG_EXPECT_INTERNAL_ERROR(CDB_RE_NODE::s_thunk.allocate(nullptr), "CDB_RE",
                              "Class was declared abstract, but it is not.\n");
}

// A stored terminal count that disagrees with its array is a corrupt archive,
// not a walk past the array.
TEST_F(CdbReAtomPdb, disagreeing_terminal_count_is_corrupt) {
    TEST_ATOM* ff = cdb_atom_test::make_ff();
    netlist.add_node(ff);
    auto atom = std::make_unique<CDB_RE_ATOM>(ff);  // five inputs
    PDB_SEGMENT writer(true, "atom");
    // The transfer function handles the pointer as a CDB_RE_NODE pointer, so the conversion to
    // that base must happen before the type is lost in void*.
    void* root = static_cast<CDB_RE_NODE*>(atom.get());
    writer.run(&pdb_xfr_ptr_func<SEGMENT, CDB_RE_NODE>, root);
    // Takes the written bytes out of the segment, so that one can be changed before they are read
    // again.
    std::vector<std::uint8_t> bytes = writer.take_payload();

    // "m_elements_in_iterm_list" (16-bit, 5) just before "m_atom_id" (32-bit).
    const std::uint32_t id = ff->get_id();
    // The count is a type tag followed by 5 as two bytes, low byte first. Adding the tag and value
    // of the next member makes a chance match elsewhere less likely.
    std::vector<std::uint8_t> pattern = {PDB_XFR_INT16, 5, 0, PDB_XFR_INT32};
    // Appends the id low byte first: an id of 258 becomes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) pattern.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    // Fails here if the order or width of these two members changes; the pattern then needs to
    // follow the new layout.
    ASSERT_NE(at, bytes.end());
    // Offset 0 is the type tag and offset 1 the low byte of the count, so the stored count becomes
    // 7 while the array still holds 5 terminals.
    at[1] = 7;

    // Reads from the changed bytes, which must outlive the reader if it keeps the pointer; here
    // both live to the end of the test.
    PDB_SEGMENT reader(bytes.data(), bytes.size(), true, nullptr, "atom");
    void* copy = nullptr;
    try {
        reader.run(&pdb_xfr_ptr_func<SEGMENT, CDB_RE_NODE>, copy);
        // Reached only when the read raises nothing, which would mean that the false count was
        // accepted.
        ADD_FAILURE() << "read a disagreeing count";
    } catch (const VELMORA_EXCEPTION& e) {
        const std::string text = e.get_error().text();
        EXPECT_NE(text.find("is corrupt"), std::string::npos) << text;
        // The message must name the member and both numbers, so that a damaged archive can be
        // traced to its cause.
        EXPECT_NE(text.find("m_elements_in_iterm_list holds 7 where its terminal array holds 5"), std::string::npos)
            << text;
    }
    // The pointer is still null after the failure, so the caller is not handed a partly read atom.
    EXPECT_EQ(copy, nullptr);
}

}  // namespace
