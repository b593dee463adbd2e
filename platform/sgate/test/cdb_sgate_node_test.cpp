// Tests of the gate-level netlist: fanout lists and connection states of gate
// terminals, what deleting terminals and gates undoes, cloning, and moving
// gates between atoms through the atom interface.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/sgate/cdb_sgate_atom_interface.h"
#include "platform/sgate/cdb_sgate_node.h"

namespace {

// Checks gates and their terminals through the public interface, comparing fanout lists as vectors
// gathered by following the next links from an output's first fanout. The plain tests build small
// source and sink gates on their own, with no containing atom. The tests on CdbSgateAtoms first
// install a RECORDING_ATOMS as the process-wide atom interface, so that they can compare the calls
// a gate makes and choose the answers it gets. The fixture puts the former interface back
// afterwards.
std::vector<const CDB_SGATE_ITERM*> members(const CDB_SGATE_OTERM* oterm) {
    std::vector<const CDB_SGATE_ITERM*> result;
    for (const CDB_SGATE_ITERM* i = oterm->get_first_fanout(); i != nullptr; i = i->get_next_fanout()) {
        result.push_back(i);
    }
    return result;
}

using MEMBERS = std::vector<const CDB_SGATE_ITERM*>;

TEST(CdbSgateNode, FanoutListKeepsOrderAndUnlinksAnyMember) {
    // The numbers are the input and output counts: this gate has no inputs and two outputs, the
    // second of which is used later as another source.
    CDB_SGATE_NODE src(CDB_SGATE_TYPE_GENERIC, 0, 2);
    CDB_SGATE_NODE sink(CDB_SGATE_TYPE_GENERIC, 3, 0);
    CDB_SGATE_OTERM* o = src.get_output(0);
    CDB_SGATE_ITERM* in[3] = {sink.get_input(0), sink.get_input(1), sink.get_input(2)};
    // A null source is turned down with false, and the input can still be connected afterwards.
    EXPECT_FALSE(in[0]->insert_fanin(nullptr));
    for (CDB_SGATE_ITERM* i : in) EXPECT_TRUE(i->insert_fanin(o));
    EXPECT_EQ(members(o), (MEMBERS{in[0], in[1], in[2]}));
    EXPECT_EQ(o->get_last_fanout(), in[2]);

    // Middle, then last, then first member.
    in[1]->disconnect_from_source(CDB_SGATE_ITERM::CONNECT_STATE_UNCONNECTED);
    // The walk follows next links only, so this shows that in[0] now leads straight to in[2].
    EXPECT_EQ(members(o), (MEMBERS{in[0], in[2]}));
    in[2]->disconnect_from_source(CDB_SGATE_ITERM::CONNECT_STATE_UNCONNECTED);
    // Removing the tail has to move the last pointer back to the member before it.
    EXPECT_EQ(o->get_last_fanout(), in[0]);
    // Connecting elsewhere leaves the former source first.
    EXPECT_TRUE(in[0]->insert_fanin(src.get_output(1)));
    // The list lost its only member, so both ends have to be null; a stale last pointer would go
    // unnoticed by a walk from the front.
    EXPECT_EQ(o->get_first_fanout(), nullptr);
    EXPECT_EQ(o->get_last_fanout(), nullptr);
    EXPECT_EQ(members(src.get_output(1)), (MEMBERS{in[0]}));
    EXPECT_EQ(in[0]->get_source(), src.get_output(1));
    EXPECT_EQ(src.get_output(1)->get_port_index(), 1u);
}

TEST(CdbSgateNode, ConnectionStates) {
    struct CASE {
        CDB_SGATE_ITERM::CONNECT_STATE state;
        bool inverted_before;
        bool connected, inverted;
    };
    // Both constants count as connected and differ in the inversion: set for GND, clear for VCC.
    // Each of these rows starts from the opposite inversion, so the expected value can only come
    // from the call itself. The third row starts inverted to show that disconnecting leaves the
    // flag alone.
    const CASE cases[] = {
        {CDB_SGATE_ITERM::CONNECT_STATE_GND, false, true, true},
        {CDB_SGATE_ITERM::CONNECT_STATE_VCC, true, true, false},
        {CDB_SGATE_ITERM::CONNECT_STATE_UNCONNECTED, true, false, true},  // the inversion is kept
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        CDB_SGATE_NODE src(CDB_SGATE_TYPE_GENERIC, 0, 1);
        CDB_SGATE_NODE sink(CDB_SGATE_TYPE_GENERIC, 1, 0);
        CDB_SGATE_ITERM* i = sink.get_input(0);
        i->insert_fanin(src.get_output(0));
        if (c.inverted_before) i->invert();
        i->disconnect_from_source(c.state);
        EXPECT_EQ(i->get_source(), nullptr);
        // The source's list has to be emptied too, not just the input's own pointer.
        EXPECT_EQ(src.get_output(0)->get_first_fanout(), nullptr);
        EXPECT_EQ(i->is_connected(), c.connected);
        EXPECT_EQ(i->is_inverted(), c.inverted);
    }
    CDB_SGATE_ITERM lone;
    // A state outside the accepted ones raises an internal error, even on an input that has
    // neither a gate nor a source.
    EXPECT_THROW(lone.disconnect_from_source(static_cast<CDB_SGATE_ITERM::CONNECT_STATE>(7)),
                 MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(CdbSgateNode, DeletingTerminalsAndGatesUndoesTheirConnections) {
    // Held by pointer so that the source gate can be destroyed while the sink is still alive.
    auto src = std::make_unique<CDB_SGATE_NODE>(CDB_SGATE_TYPE_GENERIC, 1, 1);
    auto sink = std::make_unique<CDB_SGATE_NODE>(CDB_SGATE_TYPE_GENERIC, 2, 0);
    CDB_SGATE_OTERM* o = src->get_output(0);
    sink->get_input(0)->insert_fanin(o);
    sink->get_input(1)->insert_fanin(o);
    src->get_input(0)->insert_fanin(o);  // a loop through the gate itself

    sink->remove_input(0);
    EXPECT_EQ(sink->get_input(0), nullptr);
    // Removal empties the slot but does not close the gap: the count stays 2, and the other input
    // is still found at position 1.
    EXPECT_EQ(sink->get_input_count(), 2u);
    EXPECT_EQ(members(o), (MEMBERS{sink->get_input(1), src->get_input(0)}));

    // Belongs to the sink, so it outlives the source gate. Destroying that gate also destroys its
    // own input, which sits in the same fanout list as this one.
    CDB_SGATE_ITERM* survivor = sink->get_input(1);
    src.reset();
    EXPECT_EQ(survivor->get_source(), nullptr);
    EXPECT_FALSE(survivor->is_connected());
}

TEST(CdbSgateNode, TerminalPositionsAreChecked) {
    CDB_SGATE_NODE gate(CDB_SGATE_TYPE_GENERIC, 1, 1);
    // With one terminal the only valid position is 0, so 1 is the first position past the end.
    EXPECT_THROW(gate.get_input(1), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(gate.get_output(1), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(gate.remove_input(1), MSG_INTERNAL_ERROR_EXCEPTION);
    CDB_SGATE_OTERM loose(&gate);  // names the gate but is not one of its outputs
    EXPECT_THROW(loose.get_port_index(), MSG_INTERNAL_ERROR_EXCEPTION);
    // With exactly one input that input is returned; once add_input makes it two, the answer is
    // null.
    EXPECT_EQ(gate.get_single_iterm(), gate.get_input(0));
    gate.add_input();
    EXPECT_EQ(gate.get_single_iterm(), nullptr);
}

TEST(CdbSgateNode, CloneCopiesStructureNotConnections) {
    CDB_SGATE_NODE driver(CDB_SGATE_TYPE_GENERIC, 0, 1);
    CDB_SGATE_NODE gate(CDB_SGATE_TYPE_CAM, 3, 2);
    gate.get_input(0)->insert_fanin(driver.get_output(0));
    gate.get_input(0)->invert();
    // Leaves an empty slot in the middle, which the copy has to reproduce at the same position.
    gate.remove_input(1);
    // Gives this input a constant without a source, so the copy's unconnected state is tested for
    // constants as well as for the driven input 0.
    gate.get_input(2)->set_gnd();
    gate.get_output(1)->invert();
    gate.set_cam_flag(0x81);
    gate.set_bit_set({0x200, 1});
    gate.set_flags(CDB_SGATE_NODE::MARK_BIT_28);

    CDB_SGATE_NODE* raw = nullptr;
    gate.clone(nullptr, &raw, CDB_SGATE_NODE::CLONE_TYPE_PORTS_UNCONNECTED);
    // The copy comes back through a raw pointer, and the test takes ownership of it here.
    std::unique_ptr<CDB_SGATE_NODE> copy(raw);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_type(), CDB_SGATE_TYPE_CAM);
    ASSERT_EQ(copy->get_input_count(), 3u);
    ASSERT_EQ(copy->get_output_count(), 2u);
    EXPECT_EQ(copy->get_input(1), nullptr);
    // Slot 1 is skipped because it is null in the copy. Input 0 was inverted and input 2 tied to
    // ground, yet neither state is carried over.
    for (unsigned i : {0u, 2u}) {
        EXPECT_FALSE(copy->get_input(i)->is_connected());
        EXPECT_FALSE(copy->get_input(i)->is_inverted());
        EXPECT_EQ(copy->get_input(i)->get_node(), copy.get());
    }
    EXPECT_FALSE(copy->get_output(0)->is_inverted());
    // Unlike that of the inputs, the inversion of an output belongs to the copied structure.
    EXPECT_TRUE(copy->get_output(1)->is_inverted());
    EXPECT_EQ(copy->get_cam_flag(), 0x81u);
    EXPECT_EQ(copy->get_bit_set(), (std::vector<std::uint32_t>{0x200, 1}));
    // The original has MARK_BIT_28 set, so zero shows that the flags are not copied.
    EXPECT_EQ(copy->get_flags(), 0u);
    EXPECT_EQ(copy->get_clone(), nullptr);
    // The driver still lists the original input alone: cloning added no fanout.
    EXPECT_EQ(members(driver.get_output(0)), (MEMBERS{gate.get_input(0)}));

    EXPECT_THROW(gate.clone(nullptr, &raw, static_cast<CDB_SGATE_NODE::CLONE_TYPE>(1)), MSG_INTERNAL_ERROR_EXCEPTION);
}

// Records the calls of the gate-level code.
class RECORDING_ATOMS : public CDB_SGATE_ATOM_INTERFACE {
  public:
    // The call is recorded before the refusal is thrown, so a refused insertion also appears in
    // m_calls.
    void insert_gate(CDB_ATOM_NODE* atom, CDB_SGATE_NODE* gate) override {
        m_calls.push_back({"insert", atom, gate});
        if (m_refuse_insert) throw std::runtime_error("refused");
    }
    void remove_gate(CDB_ATOM_NODE* atom, CDB_SGATE_NODE* gate) override { m_calls.push_back({"remove", atom, gate}); }
    HDB_INSTANCE_NAME* get_instance_name(CDB_ATOM_OTERM*) override { return nullptr; }
    HDB_INSTANCE_NAME* get_node_instance_name(CDB_ATOM_OTERM*) override { return nullptr; }
    DB_INPUT_PORT_TYPE get_input_port_enum(CDB_WYSIWYG_TYPE, unsigned) override { return DB_MAX_INPUT_PORT_TYPE; }
    DB_OUTPUT_PORT_TYPE get_output_port_enum(CDB_WYSIWYG_TYPE, unsigned) override { return DB_MAX_OUTPUT_PORT_TYPE; }
    unsigned short get_input_port_number(CDB_WYSIWYG_TYPE, DB_INPUT_PORT_TYPE) override { return 65535; }
    unsigned short get_output_port_number(CDB_WYSIWYG_TYPE, DB_OUTPUT_PORT_TYPE) override { return 65535; }
    bool is_peripheral(CDB_WYSIWYG_TYPE) override { return false; }
    // Notes the question first, so a test can check both what was asked and how the answer was
    // used.
    bool is_connected(CDB_ATOM_ITERM* iterm, bool raw) override {
        m_connected_asked = {iterm, raw};
        return m_connected_answer;
    }

    struct CALL {
        std::string what;
        CDB_ATOM_NODE* atom;
        CDB_SGATE_NODE* gate;
        bool operator==(const CALL&) const = default;
    };
    std::vector<CALL> m_calls;
    bool m_refuse_insert = false;
    bool m_connected_answer = true;
    // Starts with true so that the false expected later must come from a real call.
    std::pair<CDB_ATOM_ITERM*, bool> m_connected_asked{nullptr, true};
};

// Installs a recording interface for one test and restores the former one.
class CdbSgateAtoms : public ::testing::Test {
  protected:
    // The interface is a process-wide setting, so the former one is saved before it is replaced.
    void SetUp() override {
        m_saved = cdb_sgate_get_atom_interface();
        cdb_sgate_set_atom_interface(&m_atoms);
    }
    // GoogleTest runs this even after a failed assertion in the test body. Without it the global
    // pointer would go on naming m_atoms after the fixture is gone.
    void TearDown() override { cdb_sgate_set_atom_interface(m_saved); }

    // Stand-ins for atoms: the gate-level code only passes their addresses on.
    CDB_ATOM_NODE* atom(int i) { return reinterpret_cast<CDB_ATOM_NODE*>(&m_atom_storage[i]); }

    RECORDING_ATOMS m_atoms;
    CDB_SGATE_ATOM_INTERFACE* m_saved = nullptr;
    // Two elements give two distinct addresses, so atom() takes 0 or 1.
    int m_atom_storage[2] = {};
};

TEST_F(CdbSgateAtoms, MovingAGateTellsBothAtoms) {
    using CALL = RECORDING_ATOMS::CALL;
    CDB_SGATE_NODE gate;
    gate.set_containing_atom(atom(0));
    gate.set_containing_atom(atom(0));  // unchanged: nothing to tell
    gate.set_containing_atom(atom(1));
    gate.set_containing_atom(nullptr);
    // Four calls come from four assignments, although the second makes none: the move from atom 0
    // to atom 1 accounts for two, with the removal ahead of the insertion.
    EXPECT_EQ(m_atoms.m_calls, (std::vector<CALL>{{"insert", atom(0), &gate},
                                                  {"remove", atom(0), &gate},
                                                  {"insert", atom(1), &gate},
                                                  {"remove", atom(1), &gate}}));
    EXPECT_EQ(gate.get_containing_atom(), nullptr);

    // A refused insertion leaves the gate in no atom.
    gate.set_containing_atom(atom(0));
    m_atoms.m_refuse_insert = true;
    EXPECT_THROW(gate.set_containing_atom(atom(1)), std::runtime_error);
    // The gate had already left atom 0 when atom 1 refused it, so the link must name neither of
    // them.
    EXPECT_EQ(gate.get_containing_atom(), nullptr);

    // Without an interface only the link changes.
    cdb_sgate_set_atom_interface(nullptr);
    // Drops the calls made so far, so the final check covers the last move alone.
    m_atoms.m_calls.clear();
    gate.set_containing_atom(atom(1));
    EXPECT_EQ(gate.get_containing_atom(), atom(1));
    EXPECT_TRUE(m_atoms.m_calls.empty());
}

TEST_F(CdbSgateAtoms, ParentConnectionIsAskedOfTheAtoms) {
    CDB_SGATE_ITERM input;
    EXPECT_FALSE(input.cdb_is_parent_connected());  // no parent input
    // Without a parent input the answer is false and the interface is not asked at all.
    EXPECT_EQ(m_atoms.m_connected_asked.first, nullptr);
    auto* parent = reinterpret_cast<CDB_ATOM_ITERM*>(&m_atom_storage[0]);
    input.set_parent_input(parent);
    EXPECT_TRUE(input.cdb_is_parent_connected());
    // The question is passed on with the raw argument false.
    EXPECT_EQ(m_atoms.m_connected_asked, std::make_pair(parent, false));
    m_atoms.m_connected_answer = false;
    EXPECT_FALSE(input.cdb_is_parent_connected());
    cdb_sgate_set_atom_interface(nullptr);
    // The recorder would now answer true, so the false below can only come from there being no
    // interface.
    m_atoms.m_connected_answer = true;
    EXPECT_FALSE(input.cdb_is_parent_connected());
}

}  // namespace
