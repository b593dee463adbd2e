// The blackbox atom: its answers, the sorted port table and the terminal
// index maps, block name and parameters, and the child-netlist link.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/test/cdb_atom_event_log.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"

namespace {

using namespace cdb_atom_test;

// Tests the blackbox atom in three areas: its fixed answers as a kind of atom, its named ports,
// and its link to a child netlist. Ports are entered by name into a sorted table, and a terminal's
// index is its port's position there, so inserting a name can shift the others. Creating a
// terminal does not make it a port; set_port_by_name does that and also replaces or clears
// terminals. The hierarchy fixture at the end checks that both ends of the parent-child link stay
// in step when it is moved, refused or torn down.
CDB_ATOM_ITERM* new_iterm(CDB_ATOM_BLACKBOX* bb) { return bb->create_input_term(DB_IPORT_DATAIN); }
CDB_ATOM_OTERM* new_oterm(CDB_ATOM_BLACKBOX* bb) { return bb->create_output_term(DB_OPORT_REGOUT); }

// Collects blackboxes through their own hook and counts everything else in the default one, so a
// visit sent to the wrong hook shows up in others.
struct COUNTING_VISITOR : CDB_ATOM_VISITOR {
    void visit_atom_blackbox(CDB_ATOM_BLACKBOX* atom) override { boxes.push_back(atom); }
    void default_visit(CDB_ATOM_NODE*) override { ++others; }
    std::vector<CDB_ATOM_BLACKBOX*> boxes;
    int others = 0;
};

TEST(CdbAtomBlackbox, AnswersOfTheKind) {
    CDB_ATOM_BLACKBOX bb;
    const CDB_ATOM_BLACKBOX& cbb = bb;
    // Many of the queries below are made through the base class, so they check the virtual answers
    // that general atom code receives.
    CDB_ATOM_NODE& node = bb;
    EXPECT_FALSE(bb.has_invalid_id());
    EXPECT_TRUE(node.is_box());
    EXPECT_EQ(node.cast_to_blackbox(), &bb);
    EXPECT_EQ(static_cast<const CDB_ATOM_NODE&>(node).cast_to_blackbox(), &cbb);
    EXPECT_EQ(node.get_atom_type(), CDB_ATOM_BLACKBOX_ENUM);
    EXPECT_EQ(static_cast<int>(node.get_atom_type()), 1);
    EXPECT_EQ(static_cast<int>(node.get_basic_type()), 2);
    EXPECT_EQ(static_cast<int>(node.get_wysiwyg_type()), 1);
    EXPECT_EQ(node.get_max_input_type(), 1);
    EXPECT_EQ(node.get_max_output_type(), 1);
    EXPECT_EQ(node.get_default_dev_element(), dsym_get_generic_dev_element_enum());
    EXPECT_FALSE(node.need_to_route(DB_OPORT_REGOUT));
    EXPECT_EQ(node.get_preferred_oterm(), nullptr);
    EXPECT_TRUE(cdb_is_hierarchical(&bb));
    for (int i = 0; i < CDB_ATOM_BITS_ENUM_COUNT; ++i) {
        // Walks through the full range of atom bits and expects bit 49 to be the one legal bit.
        // The index is streamed so that a failure names the bit.
        EXPECT_EQ(bb.bit_is_legal(static_cast<CDB_ATOM_BITS_ENUM>(i)), i == 49) << i;
    }
    EXPECT_TRUE(bb.get_shareable_input_ports().empty());
    EXPECT_TRUE(bb.get_shareable_output_ports().empty());
    EXPECT_TRUE(bb.get_shareable_iport_symbols().empty());
    EXPECT_TRUE(bb.get_shareable_oport_symbols().empty());
    EXPECT_EQ(bb.get_num_shareable_input_ports(), 0);
    EXPECT_EQ(bb.get_num_shareable_output_ports(), 0);
    EXPECT_EQ(bb.num_ports(), 0u);
    EXPECT_EQ(bb.get_block_name(), nullptr);
    EXPECT_TRUE(bb.get_parameter_vector().empty());
    EXPECT_EQ(bb.get_child_netlist(), nullptr);

    CDB_ATOM_OTERM* const o = new_oterm(&bb);
    EXPECT_FALSE(node.is_oterm_registered(o));
    // This terminal was not entered as a port, and the test deletes it itself once the query is
    // done.
    delete o;
    // Null terminals are accepted here and give false, whereas is_oterm_registered below treats a
    // null terminal as an error.
    EXPECT_FALSE(node.oterm_depends_on_iterm(nullptr, nullptr));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(node.is_oterm_registered(nullptr), "atom_oterm != NULL");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(node.get_wysiwyg_input_type(DB_IPORT_DATAIN), "Invalid API for Blackbox");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(node.get_wysiwyg_output_type(DB_OPORT_REGOUT), "Invalid API for Blackbox");
}

TEST(CdbAtomBlackbox, PortPropertiesAreTheSameForEveryPort) {
    CDB_ATOM_BLACKBOX bb;
    const CDB_ATOM_NODE& node = bb;
    struct CASE {
        DB_INPUT_PORT_TYPE type;
        bool float_invert;
    };
    // The three types share the same answers apart from the programmable invert on a floating
    // input, which is false for DATAIN and true for CLK and ENA.
    for (const CASE& c : {CASE{DB_IPORT_DATAIN, false}, CASE{DB_IPORT_CLK, true}, CASE{DB_IPORT_ENA, true}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_TRUE(node.is_active_high(c.type));
        EXPECT_FALSE(node.has_tie_off_vcc(c.type));
        EXPECT_FALSE(node.has_tie_off_gnd(c.type));
        EXPECT_FALSE(node.has_programmable_invert(c.type));
        EXPECT_TRUE(node.floats_high(c.type));
        EXPECT_EQ(node.float_has_programmable_invert(c.type), c.float_invert);
        // The static function must agree with the virtual one, so callers without an atom at hand
        // get the same answer.
        EXPECT_EQ(CDB_ATOM_BLACKBOX::port_float_has_programmable_invert(c.type), c.float_invert);
    }
    EXPECT_FALSE(node.is_observable(DB_OPORT_REGOUT));
}

TEST(CdbAtomBlackbox, VisitorSeesABlackbox) {
    CDB_ATOM_BLACKBOX bb;
    COUNTING_VISITOR visitor;
    static_cast<CDB_ATOM_NODE&>(bb).accept_visitor(&visitor);
    EXPECT_EQ(visitor.boxes, (std::vector<CDB_ATOM_BLACKBOX*>{&bb}));
    EXPECT_EQ(visitor.others, 0);
}

TEST(CdbAtomBlackbox, CreationAndDeletionAreAnnounced) {
    // The log has to exist before the atom is created, or the creation event would be missed.
    EVENT_LOG log;
    CDB_ATOM_BLACKBOX* const bb = CDB_ATOM_BLACKBOX::create_node();
    log.name(bb, "bb");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"NODE_CREATED ?"}));  // named only after construction
    EXPECT_TRUE(bb->is_box());
    EXPECT_EQ(bb->num_ports(), 0u);
    delete bb;
    EXPECT_EQ(log.take(), (std::vector<std::string>{"NODE_DELETED bb"}));
}

// Ports are added in the order b, a, c but the table is kept in name order, so the indices are a =
// 0, b = 1 and c = 2 whatever the order of insertion.
TEST(CdbAtomBlackbox, PortNamesStaySorted) {
    CDB_ATOM_BLACKBOX bb;
    CDB_ATOM_ITERM* const b = new_iterm(&bb);
    CDB_ATOM_ITERM* const a = new_iterm(&bb);
    CDB_ATOM_OTERM* const c = new_oterm(&bb);
    bb.set_port_by_name("b", b, nullptr);
    bb.set_port_by_name("a", a, nullptr);
    bb.set_port_by_name("c", nullptr, c);
    ASSERT_EQ(bb.num_ports(), 3u);
    EXPECT_EQ(bb.get_index(b), 1u);
    EXPECT_EQ(bb.get_index(a), 0u);
    EXPECT_EQ(bb.get_index(c), 2u);
    EXPECT_EQ(bb.get_input_count(), 2u);
    EXPECT_EQ(bb.get_output_count(), 1u);
    // With no outputs this query gives null; here it returns the single output terminal.
    EXPECT_EQ(bb.get_preferred_oterm(), c);

    std::vector<std::string> names;
    for (unsigned i = 0; i < bb.num_ports(); ++i) {
        const char* name = nullptr;
        bb.get_port_by_index(i, &name, nullptr, nullptr);
        names.emplace_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));

    struct CASE {
        const char* name;
        int index;
        bool found;
    };
    for (const CASE& k : {CASE{"", 0, false}, CASE{"a", 0, true}, CASE{"aa", 1, false}, CASE{"b", 1, true},
                          CASE{"c", 2, true}, CASE{"d", 3, false}}) {
        // The index is written on a miss too, giving the place where the name would be inserted:
        // "aa" falls between "a" and "b" and gives 1, and "d" gives 3, one past the end. Starting
        // from -1 proves that the call wrote it.
        int index = -1;
        EXPECT_EQ(bb.search_index(k.name, &index), k.found) << k.name;
        EXPECT_EQ(index, k.index) << k.name;
    }

    CDB_ATOM_ITERM* iterm = nullptr;
    CDB_ATOM_OTERM* oterm = nullptr;
    bb.get_port_by_name("c", &iterm, &oterm);
    EXPECT_EQ(iterm, nullptr);
    EXPECT_EQ(oterm, c);
    // Either output argument may be null if the caller does not want that terminal, but not both,
    // as the last check of this test shows.
    bb.get_port_by_name("b", &iterm, nullptr);
    EXPECT_EQ(iterm, b);
    // Fills both variables with valid terminals first, so the nulls expected after the failed
    // lookup must have been written by the call.
    iterm = b;
    oterm = c;
    bb.get_port_by_name("zz", &iterm, &oterm);
    EXPECT_EQ(iterm, nullptr);
    EXPECT_EQ(oterm, nullptr);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(bb.get_port_by_name("a", nullptr, nullptr), "input_port || output_port");
}

TEST(CdbAtomBlackbox, IndexOfATerminalThatIsNoPortDies) {
    CDB_ATOM_BLACKBOX bb;
    CDB_ATOM_BLACKBOX other;
    CDB_ATOM_ITERM* const i = new_iterm(&bb);
    CDB_ATOM_OTERM* const o = new_oterm(&bb);
    bb.update_term_indices();  // no ports: nothing to build
    // The terminal belongs to this atom but was not given a port name, so it has no index. Asking
    // for one is an internal error, not a special return value.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(bb.get_index(i), "it != m_iterm_to_index.end()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(bb.get_index(o), "it != m_oterm_to_index.end()");
    // Here the terminal belongs to another blackbox, and the ownership check fails before any
    // index lookup.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(other.get_index(i), "iterm->get_my_node()->cast_to_blackbox() == this");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(other.get_index(o), "oterm->get_my_node()->cast_to_blackbox() == this");
    delete i;
    delete o;
}

TEST(CdbAtomBlackbox, ReplacingAPortTerminal) {
    CDB_ATOM_NETLIST netlist;
    // The atoms are heap-allocated because they are handed to the netlist, which outlives this
    // pointer's use in the test.
    auto* bb = new CDB_ATOM_BLACKBOX();
    TEST_ATOM* const ff = make_ff();
    netlist.add_node(bb);
    netlist.add_node(ff);
    CDB_ATOM_ITERM* const old_in = new_iterm(bb);
    CDB_ATOM_OTERM* const old_out = new_oterm(bb);
    bb->set_port_by_name("p", old_in, old_out);
    // A port name may exist with no terminal on either side.
    bb->set_port_by_name("q", nullptr, nullptr);
    EXPECT_EQ(bb->get_index(old_in), 0u);

    // A new input terminal takes the old one's place; the old one is destroyed.
    CDB_ATOM_ITERM* const new_in = new_iterm(bb);
    EVENT_LOG log;
    log.name(bb, "bb");
    log.name(old_in, "old");
    log.name(new_in, "new");
    // The new terminal is added before the old one is removed, as the event order shows. Passing
    // the current output again leaves that side unchanged, so no output events appear.
    bb->set_port_by_name("p", new_in, old_out);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"PRE_ITERM_ADDED bb:new", "POST_ITERM_ADDED bb:new",
                                                    "PRE_ITERM_REMOVED bb:old", "POST_ITERM_REMOVED bb:old"}));
    EXPECT_EQ(bb->get_input_count(), 1u);
    EXPECT_EQ(bb->get_input_term(0), new_in);
    EXPECT_EQ(bb->get_index(new_in), 0u);

    // An output that still drives fanout cannot be replaced.
    ASSERT_TRUE(old_out->insert_fanout(in(ff, DB_IPORT_DATAIN)));
    CDB_ATOM_OTERM* const new_out = new_oterm(bb);
    // The output is refused before the table or the atom is altered. new_out is not consumed by
    // the failure, and the same terminal is used again once the fanout is gone.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(bb->set_port_by_name("p", new_in, new_out), "Can't delete an OTERM with fanout");
    // The refused replacement changed nothing.
    CDB_ATOM_OTERM* oterm = nullptr;
    bb->get_port_by_name("p", nullptr, &oterm);
    EXPECT_EQ(oterm, old_out);
    EXPECT_EQ(bb->get_output_count(), 1u);
    // Without fanout the replacement goes through.
    old_out->delete_fanout(in(ff, DB_IPORT_DATAIN), CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    bb->set_port_by_name("p", new_in, new_out);
    EXPECT_EQ(bb->get_output_count(), 1u);
    EXPECT_EQ(bb->get_output_term(0), new_out);
    EXPECT_EQ(bb->get_index(new_out), 0u);

    // A null terminal clears the port entry but leaves the terminal on the atom.
    bb->set_port_by_name("p", nullptr, new_out);
    // Starts from a non-null pointer so that the null read back is known to come from the cleared
    // port entry.
    CDB_ATOM_ITERM* iterm = new_in;
    bb->get_port_by_name("p", &iterm, nullptr);
    EXPECT_EQ(iterm, nullptr);
    EXPECT_EQ(bb->get_input_count(), 1u);
    EXPECT_EQ(bb->get_input_term(0), new_in);
    // The terminal is still input 0 of the atom, but without a port entry it has lost its index.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(bb->get_index(new_in), "it != m_iterm_to_index.end()");
}

// Four threads ask the same blackbox for indices at once. The test makes no index query before
// starting them, so their first lookups can overlap.
TEST(CdbAtomBlackbox, ConcurrentIndexQueriesAgree) {
    CDB_ATOM_BLACKBOX bb;
    std::vector<CDB_ATOM_ITERM*> iterms;
    for (int i = 0; i < 64; ++i) {
        iterms.push_back(new_iterm(&bb));
        // Adding 100 keeps the numbers at three digits, p100 to p163, so name order equals
        // creation order and terminal i has index i. With p0 to p63, "p10" would sort before "p2"
        // and the final check would fail.
        bb.set_port_by_name(("p" + std::to_string(100 + i)).c_str(), iterms.back(), nullptr);
    }
    std::vector<std::vector<unsigned>> seen(4);
    std::vector<std::thread> threads;
    // seen already has its four elements, so the references captured by the threads stay valid,
    // and each thread appends to its own vector without locking.
    for (auto& s : seen) {
        threads.emplace_back([&bb, &iterms, &s] {
            for (const CDB_ATOM_ITERM* i : iterms) s.push_back(bb.get_index(i));
        });
    }
    // All threads must have finished before their vectors are read.
    for (auto& t : threads) t.join();
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), iterms.size());
        for (unsigned i = 0; i < s.size(); ++i) EXPECT_EQ(s[i], i);
    }
}

TEST(CdbAtomBlackbox, ParametersNeedTheFirstTwoStrings) {
    CDB_ATOM_BLACKBOX bb;
    struct CASE {
        std::string a, b, c;
    };
    // The second case lacks the first string and the third lacks the second, so both are dropped
    // silently. The last one lacks just the third string and is kept, leaving two parameters in
    // the order they were set.
    std::vector<CASE> cases = {{"WIDTH", "8", "int"}, {"", "8", "int"}, {"DEPTH", "", "int"}, {"MODE", "fast", ""}};
    for (CASE& c : cases) bb.set_parameter(c.a, c.b, c.c);
    using P = CDB_ATOM_BLACKBOX::PARAMETER;
    EXPECT_EQ(bb.get_parameter_vector(),
              (CDB_ATOM_BLACKBOX::PARAMETER_VECTOR{P{"WIDTH", "8", "int"}, P{"MODE", "fast", ""}}));
}

TEST(CdbAtomBlackbox, BlockNameReusesItsArrayWhenItFits) {
    CDB_ATOM_BLACKBOX bb;
    bb.set_block_name("");  // no stored array yet
    EXPECT_STREQ(bb.get_block_name(), "");
    bb.set_block_name("counter");
    // Keeps the address so that the next call can be checked for reuse: "fifo" is shorter than
    // "counter" and must land in the same array.
    const char* const stored = bb.get_block_name();
    EXPECT_STREQ(stored, "counter");
    bb.set_block_name("fifo");
    // EXPECT_EQ on two char pointers compares addresses, so this checks the storage, while the
    // EXPECT_STREQ after it checks the text.
    EXPECT_EQ(bb.get_block_name(), stored);
    EXPECT_STREQ(bb.get_block_name(), "fifo");
    // The source is the stored array itself, so the setter must not free or clear it before
    // copying.
    bb.set_block_name(bb.get_block_name());
    EXPECT_STREQ(bb.get_block_name(), "fifo");
    // Source and destination overlap by one character of offset: "fifo" read from its second
    // character must become "ifo".
    bb.set_block_name(bb.get_block_name() + 1);  // a tail of the stored name
    EXPECT_STREQ(bb.get_block_name(), "ifo");
    // At 24 characters this name does not fit the space used for "counter". The address kept in
    // stored is not used from here on.
    bb.set_block_name("a_much_longer_block_name");
    EXPECT_STREQ(bb.get_block_name(), "a_much_longer_block_name");
    // A null name removes the block name altogether, which is distinct from the empty name set at
    // the start.
    bb.set_block_name(nullptr);
    EXPECT_EQ(bb.get_block_name(), nullptr);
}

// A parent netlist with two blackboxes and a child netlist with one atom.
class CdbAtomBlackboxHierarchy : public ::testing::Test {
  protected:
    CdbAtomBlackboxHierarchy() {
        // The parent is allocated with new so that a test can destroy it early. Both blackboxes
        // are added to it and go away with it.
        parent = new CDB_ATOM_NETLIST();
        a = new CDB_ATOM_BLACKBOX();
        b = new CDB_ATOM_BLACKBOX();
        parent->add_node(a);
        parent->add_node(b);
        child.add_node(make_ff());
    }
    // Deleting null does nothing, so a test that has already deleted the parent must set the
    // pointer to null. The child is a member and is destroyed after this body, hence after the
    // parent.
    ~CdbAtomBlackboxHierarchy() override { delete parent; }

    CDB_ATOM_NETLIST* parent = nullptr;
    CDB_ATOM_BLACKBOX* a = nullptr;
    CDB_ATOM_BLACKBOX* b = nullptr;
    CDB_ATOM_NETLIST child;
};

// The link is stored at both ends, and each step checks the blackbox's child as well as the
// child's parent blackbox.
TEST_F(CdbAtomBlackboxHierarchy, LinkMoveAndUnlink) {
    a->set_child_netlist(&child);
    EXPECT_EQ(a->get_child_netlist(), &child);
    EXPECT_EQ(child.get_parent_blackbox(), a);
    EXPECT_EQ(cdb_hier_get_child_netlist(a), &child);
    EXPECT_EQ(cdb_hier_get_child_netlist(b), nullptr);
    a->set_child_netlist(&child);  // already linked: no change
    EXPECT_EQ(child.get_parent_blackbox(), a);

    // Linking the child to b takes it away from a in the same call, so a child netlist does not
    // end up with two parents.
    b->set_child_netlist(&child);
    EXPECT_EQ(a->get_child_netlist(), nullptr);
    EXPECT_EQ(b->get_child_netlist(), &child);
    EXPECT_EQ(child.get_parent_blackbox(), b);

    b->set_child_netlist(nullptr);
    EXPECT_EQ(b->get_child_netlist(), nullptr);
    EXPECT_EQ(child.get_parent_blackbox(), nullptr);
    b->set_child_netlist(nullptr);  // nothing linked: no change
    // Linking, moving and unlinking leave the contents of the child alone: its single atom is
    // still there.
    EXPECT_EQ(child.size(CDB_TRAVERSE::RAW), 1u);
}

TEST_F(CdbAtomBlackboxHierarchy, LinkingNeedsTheBlackboxInANetlist) {
    CDB_ATOM_BLACKBOX loose;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(loose.set_child_netlist(&child), "parent_netlist");
    EXPECT_EQ(child.get_parent_blackbox(), nullptr);
    EXPECT_EQ(loose.get_child_netlist(), nullptr);  // the refused link is not half kept
}

TEST_F(CdbAtomBlackboxHierarchy, RemovingTheBlackboxOnlyUnlinksTheChild) {
    a->set_child_netlist(&child);
    // Once removed, the atom no longer belongs to the parent, so the test has to delete it itself.
    // The link is already cut by the removal, before that delete.
    ASSERT_TRUE(parent->remove_node(*a));
    EXPECT_EQ(a->get_child_netlist(), nullptr);
    EXPECT_EQ(child.get_parent_blackbox(), nullptr);
    delete a;
    EXPECT_EQ(child.size(CDB_TRAVERSE::RAW), 1u);
}

TEST_F(CdbAtomBlackboxHierarchy, DestroyingTheParentNetlistOnlyUnlinksTheChild) {
    a->set_child_netlist(&child);
    delete parent;
    // Prevents the fixture's destructor from deleting the parent a second time.
    parent = nullptr;
    EXPECT_EQ(child.get_parent_blackbox(), nullptr);
    EXPECT_EQ(child.size(CDB_TRAVERSE::RAW), 1u);
}

TEST_F(CdbAtomBlackboxHierarchy, DestroyingTheChildNetlistUnlinksItFromItsBlackbox) {
    // Uses a child of its own on the heap, since the fixture's member cannot be destroyed in the
    // middle of a test.
    auto* inner = new CDB_ATOM_NETLIST();
    a->set_child_netlist(inner);
    delete inner;
    // The dying child must clear the pointer in its blackbox, or a would be left pointing at freed
    // memory.
    EXPECT_EQ(a->get_child_netlist(), nullptr);
}

TEST_F(CdbAtomBlackboxHierarchy, ABlackboxWithAChildCannotBeCloned) {
    a->set_block_name("core");
    a->set_child_netlist(&child);
    CDB_ATOM_NODE* clone = nullptr;
    // Created after the set-up, so it records just the events of the clone attempt.
    EVENT_LOG log;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(a->clone_node(nullptr, &clone, CDB_NET_NODE::CLONE_TYPE{}),
                                   "Can't clone a blackbox with a child netlist yet");
    // The caller's pointer is not set when cloning fails, so it cannot refer to the discarded
    // copy.
    EXPECT_EQ(clone, nullptr);
    // The half-built clone is not leaked.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"NODE_CREATED ?", "NODE_DELETED ?"}));
    a->set_child_netlist(nullptr);
}

}  // namespace
