// Tests of the routing-element terminals: fanout-list invariants under
// insertion, deletion and adoption, tie states, counts and thresholds,
// positions, equivalent atom terminals, clones, dumps and what destroying a
// terminal does to its connections.
//
// TEST_RE_NODE is a minimal node that holds its terminals in two vectors (an
// empty position holds none) and owns them, so that the terminals are
// exercised without the atom classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_sys.h"
#include "platform/dev/dsym.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"

namespace {

// Raised by the base class for an operation that a terminal kind does not override. The text is
// compared with the raised message, so its wording must change together with that message, odd
// grammar included.
constexpr const char* UNSUPPORTED =
    "RE_Netlist virtual function called. Function is unsupported or it should have been be declared at a lower "
    "level in the class hierarchy";

// Leaves the last argument of the longer macro as nullptr. Checks for the UNSUPPORTED default
// spell out the longer macro instead, because they also pass "h/cdb_re_sys" there.
#define RE_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR_IN(statement, "CDB_RE", text, nullptr)

// Terminals reach back into their node through these overrides. swap_inputs, for instance, shows
// its effect in m_inputs through the functions that remove and insert a fanin term, so a change
// here can alter what the terminal tests observe.
class TEST_RE_NODE : public CDB_RE_NODE {
  public:
    // The defaults give a node without an atom that counts as a source or destination, where a
    // search for final destinations stops. Pass false to get an intermediate node that the search
    // looks through.
    explicit TEST_RE_NODE(CDB_ATOM_NODE* atom = nullptr, bool src_or_dest = true)
        : m_atom(atom), m_src_or_dest(src_or_dest) {}
    // Inputs go first: each one leaves its source's list while this node's outputs still exist,
    // which matters if the node drives itself. Deleting an output then ties whatever it still
    // drives to VCC. Empty positions hold null, and deleting null does nothing.
    ~TEST_RE_NODE() override {
        for (CDB_RE_OBJECT* iterm : m_inputs) delete iterm;
        for (CDB_RE_OBJECT* oterm : m_outputs) delete oterm;
    }

    // The new input takes the next position, which is what get_port_index later reports. The node
    // owns it; the returned pointer survives later additions because the vector stores pointers,
    // not terminals.
    CDB_RE_ITERM_IMPL* add_input(DB_INPUT_PORT_TYPE type = DB_IPORT_DATAIN) {
        auto* iterm = new CDB_RE_ITERM_IMPL(this, type);
        m_inputs.push_back(iterm);
        return iterm;
    }
    // Takes up a position without a terminal, so that tests can tell a port index from a count of
    // existing terminals.
    void add_empty_input() { m_inputs.push_back(nullptr); }
    CDB_RE_OTERM_IMPL* add_output(DB_OUTPUT_PORT_TYPE type = DB_OPORT_REGOUT) {
        auto* oterm = new CDB_RE_OTERM_IMPL(this);
        // The constructor takes no port type, and until one is set the output reports the largest
        // enum value, as NewTerminals checks.
        oterm->set_port_type(type);
        m_outputs.push_back(oterm);
        return oterm;
    }
    void add_empty_output() { m_outputs.push_back(nullptr); }
    const std::vector<CDB_RE_OBJECT*>& inputs() const { return m_inputs; }
    // Exposes the raw bits, so that a test can check that one bit was cleared and the others were
    // left alone.
    std::uint16_t flags() const { return m_flags; }

    // True as soon as one of the given bits is set, not only when all of them are. With the bits 1
    // and 4 asked for and 4 stored, the answer is true.
    bool test_flags(CDB_RE_FLAG_TYPE flags) const override { return (m_flags & flags) != 0; }
    // The operands are promoted to int before the bitwise operation, so the result is cast back to
    // the 16-bit field explicitly.
    void clear_flags(CDB_RE_FLAG_TYPE flags) override { m_flags = static_cast<std::uint16_t>(m_flags & ~flags); }
    void set_flags(CDB_RE_FLAG_TYPE flags) override { m_flags = static_cast<std::uint16_t>(m_flags | flags); }
    CDB_ATOM_NODE* get_atom() const override { return m_atom; }
    bool is_src_or_dest() const override { return m_src_or_dest; }
    // A position is the array start plus an index. Take both ends of a range from the same state
    // of the vector: adding a terminal may move the array, and an iterator made earlier would then
    // refer to the old storage.
    CDB_RE_TERM_ITERATOR begin_iterm() const override { return {m_inputs.data(), 0}; }
    CDB_RE_TERM_ITERATOR end_iterm() const override {
        return {m_inputs.data(), static_cast<unsigned>(m_inputs.size())};
    }
    // Works as for the inputs: empty positions are part of the range, so code that walks it meets
    // null pointers.
    CDB_RE_TERM_ITERATOR begin_oterm() const override { return {m_outputs.data(), 0}; }
    CDB_RE_TERM_ITERATOR end_oterm() const override {
        return {m_outputs.data(), static_cast<unsigned>(m_outputs.size())};
    }
    void remove_unordered_fanin_term(CDB_RE_OBJECT* iterm) override {
        auto it = std::find(m_inputs.begin(), m_inputs.end(), iterm);
        // ASSERT_NE returns from the function on failure, which is allowed here because the
        // function returns void. It also keeps erase from being called with the end iterator.
        ASSERT_NE(it, m_inputs.end());
        // The entry leaves the vector before the terminal is destroyed, so the node does not list
        // a dying input while its destructor unlinks it. Later inputs move down one position:
        // removing b from {a, b, c} puts c at index 1.
        m_inputs.erase(it);
        delete iterm;
    }
    // Appends, so an input put in place of another lands at the last position and not where the
    // old one was. The node owns it from here on.
    CDB_RE_OBJECT* insert_unordered_fanin_term(CDB_RE_OBJECT* iterm) override {
        m_inputs.push_back(iterm);
        return iterm;
    }
    std::ostream& dump_node(std::ostream& os) const override { return os; }
    void accept_visitor(CDB_RE_VISITOR*) override {}

  private:
    // Not owned: the destructor leaves the atom alone, and null stands for a node without an atom.
    CDB_ATOM_NODE* m_atom;
    bool m_src_or_dest;
    std::uint16_t m_flags = 0;
    // The index in the vector is the port position, and null marks an empty one. The node owns the
    // terminals.
    std::vector<CDB_RE_OBJECT*> m_inputs;
    std::vector<CDB_RE_OBJECT*> m_outputs;
};

// How a pointer is printed depends on the library, so expected dump texts are built at run time
// with the same stream operator instead of being written as literals.
std::string addr(const void* p) {
    std::ostringstream os;
    os << p;
    return os.str();
}

// Follows the list forwards through the fanout iterators, from the first member to the end. The
// order of the result is the order of the list, which the callers compare as well.
std::vector<CDB_RE_OBJECT*> fanout_of(const CDB_RE_OBJECT* oterm) {
    std::vector<CDB_RE_OBJECT*> result;
    for (auto it = oterm->begin_iterm_fanout(); it != oterm->end_iterm_fanout(); ++it) result.push_back(*it);
    return result;
}

// The list in both directions equals `expected`, and every member is driven
// by the output.
void expect_fanout(const CDB_RE_OBJECT* oterm, const std::vector<CDB_RE_OBJECT*>& expected) {
    // Forward direction, through the iterators. This alone would not notice a wrong previous link
    // or a stale last pointer.
    EXPECT_EQ(fanout_of(oterm), expected);
    std::vector<CDB_RE_OBJECT*> backwards;
    // Starts at the last member and follows the previous links until the first member's null.
    // Collected that way the order is reversed, so it is turned round before the comparison.
    for (CDB_RE_OBJECT* p = oterm->get_last_fanout(); p != nullptr; p = p->get_prev_fanout()) backwards.push_back(p);
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, expected);
    // Both ends must be null together or set together. This matters most for an empty list, where
    // a left-over end pointer would break the next insertion.
    EXPECT_EQ(oterm->get_first_fanout(CDB_TRAVERSE::RAW) == nullptr, oterm->get_last_fanout() == nullptr);
    for (const CDB_RE_OBJECT* member : expected) {
        EXPECT_EQ(member->get_source(), oterm);
        EXPECT_TRUE(member->is_connected());
    }
}

// Checks that the input is in no list, and says nothing about its connected state: an input tied
// to VCC or ground has no source either and passes too. Callers check the tie separately.
void expect_free(const CDB_RE_OBJECT* iterm) {
    EXPECT_EQ(iterm->get_source(), nullptr);
    EXPECT_EQ(iterm->get_prev_fanout(), nullptr);
    EXPECT_EQ(iterm->get_next_fanout(CDB_TRAVERSE::RAW), nullptr);
}

// One driver node and one sink node with three inputs a, b, c.
class CdbReTerminal : public testing::Test {
  protected:
    // The order of declaration matters. Both nodes are built before the pointers below are filled
    // from them, and members are destroyed in reverse, so dst and its inputs go first and leave
    // the list of an output that still exists.
    TEST_RE_NODE src;
    TEST_RE_NODE dst;
    CDB_RE_OTERM_IMPL* out = src.add_output();
    // a, b and c take positions 0, 1 and 2 of dst, which the port index and swap tests rely on.
    CDB_RE_ITERM_IMPL* a = dst.add_input();
    CDB_RE_ITERM_IMPL* b = dst.add_input();
    CDB_RE_ITERM_IMPL* c = dst.add_input();
};

TEST_F(CdbReTerminal, NewTerminals) {
    EXPECT_FALSE(a->is_connected());
    EXPECT_FALSE(a->is_vcc());
    EXPECT_FALSE(a->is_gnd());
    EXPECT_FALSE(a->is_inverted());
    expect_free(a);
    EXPECT_EQ(a->get_my_node(), &dst);
    EXPECT_EQ(a->get_input_port_type(), DB_IPORT_DATAIN);
    EXPECT_EQ(a->get_literal_index(), 0);
    EXPECT_TRUE(a->is_an_iterm_impl());
    EXPECT_FALSE(a->is_an_oterm_impl());
    EXPECT_EQ(a->get_iterm_impl(), a);

    // Names src as its node but is not added to its outputs, so it lives on the stack and src does
    // not delete it a second time.
    CDB_RE_OTERM_IMPL fresh(&src);
    // The largest value of the enum marks an output whose port type has not been set yet.
    EXPECT_EQ(fresh.get_output_port_type(), dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
    EXPECT_EQ(fresh.get_literal_index(), 0);
    EXPECT_FALSE(fresh.has_fanout());
    EXPECT_TRUE(fresh.is_an_oterm_impl());
    EXPECT_FALSE(fresh.is_an_iterm_impl());
    EXPECT_EQ(fresh.get_const_oterm_impl(), &fresh);
}

TEST_F(CdbReTerminal, OperationsOfTheOtherKindAreTheDefaultInternalError) {
    // The references to const pick the const overloads of functions that exist in both forms. For
    // set_literal_index this decides between the failing default and the working setter.
    const CDB_RE_OBJECT* cout = out;
    const CDB_RE_OBJECT* ca = a;
    // Each entry calls one operation that belongs to the other kind of terminal, or to terminals
    // rather than nodes. The lambdas capture local variables by reference, so the table must not
    // outlive this function.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"oterm get_source", [&] { cout->get_source(); }},
        {"oterm is_vcc", [&] { cout->is_vcc(); }},
        {"oterm set_vcc", [&] { out->set_vcc(); }},
        {"oterm insert_fanin", [&] { out->insert_fanin(out); }},
        {"oterm disconnect_from_source", [&] { out->disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE_VCC); }},
        {"oterm dump_iterm",
         [&] {
             std::ostringstream os;
             cout->dump_iterm(os);
         }},
        {"oterm test_flags", [&] { cout->test_flags(CDB_RE_FLAG_COUNTED); }},
        {"oterm set_my_node", [&] { out->set_my_node(&src); }},
        {"oterm set_port_type(input)", [&] { out->set_port_type(DB_IPORT_DATAIN); }},
        {"oterm get_iterm_impl", [&] { out->get_iterm_impl(); }},
        {"oterm set_literal_index const", [&] { cout->set_literal_index(1); }},
        {"iterm get_first_fanout", [&] { ca->get_first_fanout(CDB_TRAVERSE::RAW); }},
        {"iterm insert_fanout", [&] { a->insert_fanout(b); }},
        {"iterm has_fanout", [&] { ca->has_fanout(); }},
        {"iterm get_number_of_fanout", [&] { ca->get_number_of_fanout(); }},
        {"iterm get_final_dest_iterms", [&] { ca->get_final_dest_iterms(); }},
        {"iterm dump_oterm",
         [&] {
             std::ostringstream os;
             ca->dump_oterm(os);
         }},
        {"iterm begin_iterm_fanout", [&] { a->begin_iterm_fanout(); }},
        {"iterm set_port_type(output)", [&] { a->set_port_type(DB_OPORT_REGOUT); }},
        {"iterm get_oterm_impl", [&] { a->get_oterm_impl(); }},
        {"iterm set_literal_index const", [&] { ca->set_literal_index(1); }},
        {"node get_my_node", [&] { static_cast<const CDB_RE_OBJECT&>(src).get_my_node(); }},
    };
    for (const auto& [name, call] : cases) {
        // Adds the case name to a failure message; without it a failure inside the loop would not
        // show which operation was called.
        SCOPED_TRACE(name);
        MSG_EXPECT_INTERNAL_ERROR_IN(call(), "CDB_RE", UNSUPPORTED, "h/cdb_re_sys");
    }
    // The changeable literal-index setter is the terminals' own.
    a->set_literal_index(7);
    // out is not const here, so overload resolution takes the changeable version. The same call
    // through cout in the table above raises the internal error.
    out->set_literal_index(8);
    EXPECT_EQ(a->get_literal_index(), 7);
    EXPECT_EQ(out->get_literal_index(), 8);
}

TEST_F(CdbReTerminal, FanoutListUnderInsertAndDelete) {
    // A null output is refused with a plain false instead of an internal error, and the input
    // stays as it was.
    EXPECT_FALSE(a->insert_fanin(nullptr));
    EXPECT_FALSE(a->is_connected());

    // Inverts before connecting, so that the check after the insertions can show that joining a
    // list does not reset the inversion.
    a->set_invert();
    // Connecting from the input side with insert_fanin and from the output side with insert_fanout
    // build the same list: a joins one way, b and c the other, and the result is {a, b, c}.
    EXPECT_TRUE(a->insert_fanin(out));
    EXPECT_TRUE(out->insert_fanout(b));
    EXPECT_TRUE(out->insert_fanout(c));
    expect_fanout(out, {a, b, c});
    EXPECT_TRUE(a->is_inverted());  // appending keeps the inversion
    EXPECT_FALSE(a->is_vcc_or_gnd());

    // Removes from the middle: a and c have to be linked to each other in both directions, and b
    // must lose its own links as well as its source.
    EXPECT_TRUE(out->delete_fanout(b, CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED));
    expect_fanout(out, {a, c});
    expect_free(b);
    EXPECT_FALSE(b->is_connected());

    // Removes the tail, so the last pointer has to move back to a. The state argument decides what
    // c reads as afterwards, here tied to VCC.
    EXPECT_TRUE(out->delete_fanout(c, CDB_NET_ITERM::CONNECT_STATE_VCC));
    expect_fanout(out, {a});
    EXPECT_EQ(out->get_last_fanout(), a);
    expect_free(c);
    EXPECT_TRUE(c->is_vcc());

    // Removes the only member left, so both ends of the list must become null. c and a are still
    // tied when this ends; a tie does not prevent a later insertion, as c shows below.
    EXPECT_TRUE(out->delete_fanout(a, CDB_NET_ITERM::CONNECT_STATE_GND));
    expect_fanout(out, {});
    EXPECT_TRUE(a->is_gnd());

    // A freed input can be appended again, at the tail.
    out->insert_fanout(c);
    out->insert_fanout(b);
    expect_fanout(out, {c, b});
}

TEST_F(CdbReTerminal, FanoutListRefusals) {
    out->insert_fanout(a);
    TEST_RE_NODE other;
    CDB_RE_OTERM_IMPL* out2 = other.add_output();
    // Stray links set by hand, one per input, so that each check is reached on its own: b has a
    // previous link only, c has a next link only, and neither has a source that would trip the
    // earlier check.
    b->set_prev_fanout(c);
    c->set_next_fanout(b);
    RE_EXPECT_INTERNAL_ERROR(out->insert_fanout(nullptr), "iterm != 0");
    // a is already driven by out. An input has at most one source, so a second output cannot take
    // it without a disconnect first.
    RE_EXPECT_INTERNAL_ERROR(out2->insert_fanout(a), "iterm->get_source() == 0");
    RE_EXPECT_INTERNAL_ERROR(out->insert_fanout(b), "iterm->get_prev_fanout() == 0");
    RE_EXPECT_INTERNAL_ERROR(out->insert_fanout(c), "iterm->get_next_fanout() == 0");
    RE_EXPECT_INTERNAL_ERROR(out->delete_fanout(nullptr, CDB_NET_ITERM::CONNECT_STATE_VCC), "iterm != 0");
    // The input must be driven by the very output it is deleted from; out2 may not unlink a member
    // of out's list.
    RE_EXPECT_INTERNAL_ERROR(out2->delete_fanout(a, CDB_NET_ITERM::CONNECT_STATE_VCC), "this == iterm->get_source()");
    // Undoes the stray links before the fixture destroys the inputs, and the last check then shows
    // that the refused calls left out's list as it was.
    b->set_prev_fanout(nullptr);
    c->set_next_fanout(nullptr);
    expect_fanout(out, {a});
}

// Each case starts from `setup`, with `b` driven by `out` behind the input
// under test when that one is driven too, and checks the input afterwards.
TEST_F(CdbReTerminal, TieStates) {
    // The state of the input before the operation. In DRIVEN_INVERTED the inversion is set before
    // the input joins the list.
    enum START { UNCONNECTED, DRIVEN, DRIVEN_INVERTED, VCC, GND };
    struct CASE {
        const char* name;
        START start;
        std::function<void(CDB_RE_ITERM_IMPL*)> op;
        // Expected state after the operation, in the order used by the table rows.
        bool connected, vcc, gnd, inverted;
    };
    using CS = CDB_NET_ITERM;
    // The rows show how ties are stored: a tied input is connected without a source, and its
    // inversion tells ground (inverted) from VCC (not inverted). Inverting a VCC input therefore
    // gives ground. In the names, 0, 1 and 2 stand for the ground, VCC and unconnected states.
    // Leaving a ground tie with state 2 clears the connection but keeps the inversion: {false,
    // false, false, true}.
    const std::vector<CASE> cases = {
        {"set_gnd unconnected", UNCONNECTED, [](auto* t) { t->set_gnd(); }, true, false, true, true},
        {"set_vcc driven inverted", DRIVEN_INVERTED, [](auto* t) { t->set_vcc(); }, true, true, false, false},
        {"set_gnd driven", DRIVEN, [](auto* t) { t->set_gnd(); }, true, false, true, true},
        {"leave 2 driven", DRIVEN, [](auto* t) { t->disconnect_from_source(CS::CONNECT_STATE_UNCONNECTED); }, false,
         false, false, false},
        {"leave 2 vcc", VCC, [](auto* t) { t->disconnect_from_source(CS::CONNECT_STATE_UNCONNECTED); }, false, false,
         false, false},
        {"leave 2 gnd keeps inversion", GND, [](auto* t) { t->disconnect_from_source(CS::CONNECT_STATE_UNCONNECTED); },
         false, false, false, true},
        {"leave 0 driven inverted", DRIVEN_INVERTED, [](auto* t) { t->disconnect_from_source(CS::CONNECT_STATE_GND); },
         true, false, true, true},
        {"leave 1 gnd", GND, [](auto* t) { t->disconnect_from_source(CS::CONNECT_STATE_VCC); }, true, true, false,
         false},
        {"leave 1 unconnected", UNCONNECTED, [](auto* t) { t->disconnect_from_source(CS::CONNECT_STATE_VCC); }, true,
         true, false, false},
        {"clear_input 0 driven", DRIVEN, [](auto* t) { t->clear_input(CS::CONNECT_STATE_GND); }, true, false, true,
         true},
        {"remove_fanin 1 driven", DRIVEN, [](auto* t) { t->remove_fanin(CS::CONNECT_STATE_VCC); }, true, true, false,
         false},
        {"disconnect_re 0 driven", DRIVEN, [](auto* t) { t->disconnect_re(CS::CONNECT_STATE_GND); }, true, false, true,
         true},
        {"disconnect_re without source does nothing", VCC,
         [](auto* t) { t->disconnect_re(CS::CONNECT_STATE_UNCONNECTED); }, true, true, false, false},
        {"set_connected false on vcc", VCC, [](auto* t) { t->set_connected(false); }, false, false, false, false},
        {"invert vcc", VCC, [](auto* t) { t->invert(); }, true, false, true, true},
    };
    for (const CASE& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        // New nodes for each case, so no state carries over. The driver is declared first and so
        // destroyed last, after the sinks have left its list.
        TEST_RE_NODE driver;
        TEST_RE_NODE sinks;
        CDB_RE_OTERM_IMPL* o = driver.add_output();
        CDB_RE_ITERM_IMPL* t = sinks.add_input();
        CDB_RE_ITERM_IMPL* other = sinks.add_input();
        switch (test_case.start) {
            case UNCONNECTED:
                break;
            case DRIVEN_INVERTED:
                t->set_invert();
                // Falls through on purpose: once the inversion is set, the input still has to be
                // connected like the plain driven one.
                [[fallthrough]];
            case DRIVEN:
                o->insert_fanout(t);
                break;
            case VCC:
                t->set_vcc();
                break;
            case GND:
                t->set_gnd();
                break;
        }
        // Inserted after t, so a driven t is the head of the list. Taking t out must then move the
        // first pointer to this input and clear its previous link.
        o->insert_fanout(other);
        test_case.op(t);
        EXPECT_EQ(t->is_connected(), test_case.connected);
        EXPECT_EQ(t->is_vcc(), test_case.vcc);
        EXPECT_EQ(t->is_gnd(), test_case.gnd);
        EXPECT_EQ(t->is_inverted(), test_case.inverted);
        EXPECT_EQ(t->is_vcc_or_gnd(), test_case.vcc || test_case.gnd);
        // Holds for each row, since none of the operations leaves t with a source, and the
        // neighbour must remain as the sole member of the list.
        expect_free(t);
        expect_fanout(o, {other});
    }
}

TEST_F(CdbReTerminal, InvalidConnectionState) {
    // A value beyond the 0, 1 and 2 used for the ground, VCC and unconnected states, forced in by
    // a cast.
    const auto bad = static_cast<CDB_NET_ITERM::CONNECT_STATE>(3);
    RE_EXPECT_INTERNAL_ERROR(a->disconnect_from_source(bad), "Invalid connection state");
    RE_EXPECT_INTERNAL_ERROR(a->clear_input(bad), "Invalid connection state");
    RE_EXPECT_INTERNAL_ERROR(a->remove_fanin(bad), "Invalid connection state");
    out->insert_fanout(b);
    out->insert_fanout(c);
    // b is taken out of the list before the state is rejected, so the failed call still has an
    // effect. A caller must not assume that b is still driven after the error.
    RE_EXPECT_INTERNAL_ERROR(out->delete_fanout(b, bad), "Invalid connection state");
    // The list stays whole: b is out of it and left unconnected.
    expect_fanout(out, {c});
    expect_free(b);
    EXPECT_FALSE(b->is_connected());
}

TEST_F(CdbReTerminal, AdoptFanouts) {
    TEST_RE_NODE other_node;
    CDB_RE_OTERM_IMPL* other = other_node.add_output();
    out->insert_fanout(a);
    other->insert_fanout(b);
    other->insert_fanout(c);
    // Gives the adopted members different inversions, b plain and c inverted, so that a toggle can
    // be told from a plain set.
    c->set_invert();

    // Adopting its own list changes nothing, not even the inversion that was asked for. Without
    // this case apart, the list would be appended to itself.
    out->adopt_fanouts(out, true);
    expect_fanout(out, {a});
    EXPECT_FALSE(a->is_inverted());

    // The members of the other list are appended in their order and get a new source, and the
    // inversion toggles on those alone: b goes from plain to inverted, c from inverted to plain,
    // and a, already here, stays plain.
    out->adopt_fanouts(other, true);
    expect_fanout(out, {a, b, c});
    expect_fanout(other, {});
    EXPECT_FALSE(a->is_inverted());
    EXPECT_TRUE(b->is_inverted());
    EXPECT_FALSE(c->is_inverted());

    // Into an empty list, without inversion; an empty other changes nothing.
    other->adopt_fanouts(out, false);
    expect_fanout(other, {a, b, c});
    expect_fanout(out, {});
    EXPECT_TRUE(b->is_inverted());
    // out was emptied by the adoption just above, so this second call has nothing to move and must
    // leave both ends of the list intact.
    other->adopt_fanouts(out, false);
    expect_fanout(other, {a, b, c});

    RE_EXPECT_INTERNAL_ERROR(other->adopt_fanouts(nullptr, false), "other != 0");
}

TEST_F(CdbReTerminal, AdoptFanoutsRefusesBrokenListEnds) {
    TEST_RE_NODE other_node;
    CDB_RE_OTERM_IMPL* other = other_node.add_output();
    // This list empty but with a last.
    out->set_last_fanout(a);
    // The other list is empty in this case and the next, and the error is still raised: the ends
    // of the adopting list are checked even when there is nothing to adopt.
    RE_EXPECT_INTERNAL_ERROR(out->adopt_fanouts(other, false), "get_last_fanout() == 0");
    // This list with a first but no last.
    out->set_last_fanout(nullptr);
    out->set_first_fanout(a);
    RE_EXPECT_INTERNAL_ERROR(out->adopt_fanouts(other, false), "get_last_fanout() != 0");
    // The other with a first but no last.
    out->set_first_fanout(nullptr);
    // Gives out a consistent one-member list, so that its own checks pass and the fault in the
    // other list is the one reported.
    out->insert_fanout(a);
    other->set_first_fanout(b);
    RE_EXPECT_INTERNAL_ERROR(out->adopt_fanouts(other, false), "other->get_last_fanout() != 0");
    // Takes the half-built list apart before the nodes are destroyed, since an output visits its
    // fanout when it goes.
    other->set_first_fanout(nullptr);
    // An input that has a source leaves that source's list when destroyed. b is in no proper list,
    // so its source must be null by then.
    b->set_source(nullptr);
}

TEST_F(CdbReTerminal, CountsAndThresholds) {
    enum OP { LESS, GREATER, EXACTLY };
    struct CASE {
        // At most 3, the number of inputs in the array below that can be connected.
        int size;
        OP op;
        // Signed on purpose, with -1 among the cases. A list of 0 has more than -1 members and not
        // fewer than -1; a comparison after converting -1 to unsigned would turn both answers
        // round.
        int n;
        bool expected;
    };
    const std::vector<CASE> cases = {
        {0, EXACTLY, 0, true},   {0, EXACTLY, 1, false}, {0, EXACTLY, -1, false}, {0, LESS, 0, false},
        {0, LESS, 1, true},      {0, LESS, -1, false},   {0, GREATER, -1, true},  {0, GREATER, 0, false},
        {3, GREATER, 2, true},   {3, GREATER, 3, false}, {3, GREATER, -1, true},  {3, GREATER, 0, true},
        {3, EXACTLY, 3, true},   {3, EXACTLY, 2, false}, {3, EXACTLY, 4, false},  {3, EXACTLY, 0, false},
        {3, EXACTLY, -1, false}, {3, LESS, 4, true},     {3, LESS, 3, false},     {3, LESS, 1, false},
        {3, LESS, 0, false},
    };
    CDB_RE_ITERM_IMPL* inputs[] = {a, b, c};
    for (const CASE& test_case : cases) {
        SCOPED_TRACE(testing::Message() << "size " << test_case.size << " op " << test_case.op << " n " << test_case.n);
        TEST_RE_NODE driver;
        CDB_RE_OTERM_IMPL* o = driver.add_output();
        // Connects the first inputs of the array. This needs them free of a source, which the loop
        // at the end of each case ensures.
        for (int i = 0; i < test_case.size; ++i) o->insert_fanout(inputs[i]);
        EXPECT_EQ(o->get_number_of_fanout(), static_cast<unsigned>(test_case.size));
        EXPECT_EQ(o->has_fanout(), test_case.size > 0);
        switch (test_case.op) {
            case LESS:
                EXPECT_EQ(o->has_fanout_less_than(test_case.n), test_case.expected);
                break;
            case GREATER:
                EXPECT_EQ(o->has_fanout_greater_than(test_case.n), test_case.expected);
                break;
            case EXACTLY:
                EXPECT_EQ(o->has_fanout_exactly(test_case.n), test_case.expected);
                break;
        }
        // The inputs are shared by the cases. They are released as unconnected before the driver
        // goes; its destruction would otherwise leave them tied to VCC for the next case.
        for (int i = 0; i < test_case.size; ++i) o->delete_fanout(inputs[i], CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    }
}

TEST_F(CdbReTerminal, FanoutNodesCountDistinctNodesAndLeaveTheBitClear) {
    TEST_RE_NODE second;
    CDB_RE_ITERM_IMPL* d = second.add_input();
    out->insert_fanout(a);
    // d sits between a and b, so the two inputs of dst are not neighbours in the list. Counting
    // changes of node along the list would give 3; the distinct nodes are 2.
    out->insert_fanout(d);
    out->insert_fanout(b);
    // Sets the counting bit beforehand. If it were not cleared before the count, dst would look
    // counted already and the result would be 1 instead of 2.
    dst.set_flags(static_cast<CDB_RE_FLAG_TYPE>(CDB_RE_FLAG_COUNTED | CDB_RE_FLAG_VISITED));
    EXPECT_EQ(out->get_number_of_fanout(), 3u);
    EXPECT_EQ(out->get_number_of_fanout_nodes(), 2u);
    // An earlier count bit is lost; other bits stay.
    EXPECT_EQ(dst.flags(), CDB_RE_FLAG_VISITED);
    EXPECT_EQ(second.flags(), 0);
    // An output that drives nothing reaches no nodes, so the count is 0 and no error is raised.
    TEST_RE_NODE empty;
    EXPECT_EQ(empty.add_output()->get_number_of_fanout_nodes(), 0u);
}

TEST_F(CdbReTerminal, FlagsOfTerminals) {
    a->set_flags(static_cast<CDB_RE_FLAG_TYPE>(CDB_RE_FLAG_VISITED | CDB_RE_FLAG_COUNTED));
    EXPECT_TRUE(a->test_flags(CDB_RE_FLAG_COUNTED));
    EXPECT_FALSE(a->test_flags(CDB_RE_FLAG_DELETE));
    a->clear_flags(CDB_RE_FLAG_COUNTED);
    EXPECT_FALSE(a->test_flags(CDB_RE_FLAG_COUNTED));
    EXPECT_TRUE(a->test_flags(CDB_RE_FLAG_VISITED));
    // 5 is the visited bit, 1, together with bit 4. Clearing the visited bit leaves 4, which is
    // the number the dump prints.
    out->set_flags(static_cast<CDB_RE_FLAG_TYPE>(5));
    out->clear_flags(CDB_RE_FLAG_VISITED);
    std::ostringstream os;
    // Outputs do not support test_flags, so their flags are read back from the text of dump_oterm.
    out->dump_oterm(os);
    EXPECT_EQ(os.str(), "(" + addr(out) + ") Node = " + addr(&src) + "\n flags 4");
}

TEST_F(CdbReTerminal, DestroyingAnOutputTiesItsFanoutToVcc) {
    // Held on the heap, so that the driver can be destroyed in the middle of the test while its
    // sinks live on.
    auto driver = std::make_unique<TEST_RE_NODE>();
    CDB_RE_OTERM_IMPL* o = driver->add_output();
    // Checks that destruction resets the inversion: an inverted input that kept it would read as
    // ground after losing its source, not as VCC.
    b->set_invert();
    o->insert_fanout(a);
    o->insert_fanout(b);
    o->insert_fanout(c);
    driver.reset();
    for (CDB_RE_ITERM_IMPL* t : {a, b, c}) {
        expect_free(t);
        EXPECT_TRUE(t->is_vcc());
    }
}

TEST_F(CdbReTerminal, DestroyingAnInputLeavesItsSourceUnconnected) {
    out->insert_fanout(a);
    out->insert_fanout(b);
    out->insert_fanout(c);
    // Deletes b through its node, and the input's own destructor has to take it out of out's list.
    // From here on b is compared or used no more, since it points to freed memory.
    dst.remove_unordered_fanin_term(b);
    expect_fanout(out, {a, c});
    // Now the head of the list goes, so the first pointer must move on to c.
    dst.remove_unordered_fanin_term(a);
    expect_fanout(out, {c});
    // A tied input has no source to leave.
    c->set_vcc();
    // set_vcc has already taken c out of the list, so its destructor must cope with a null source.
    dst.remove_unordered_fanin_term(c);
    expect_fanout(out, {});
}

TEST_F(CdbReTerminal, PortIndex) {
    TEST_RE_NODE node;
    node.add_empty_input();
    CDB_RE_ITERM_IMPL* second = node.add_input();
    node.add_empty_output();
    node.add_empty_output();
    CDB_RE_OTERM_IMPL* third = node.add_output();
    // Empty positions count. The input vector is {empty, second}, which gives 1, and the output
    // vector is {empty, empty, third}, which gives 2.
    EXPECT_EQ(second->get_port_index(), 1u);
    EXPECT_EQ(third->get_port_index(), 2u);
    EXPECT_EQ(c->get_port_index(), 2u);

    // These terminals name a node whose vectors do not hold them, so the search for their position
    // ends without a match. They are on the stack, and the node does not own them.
    CDB_RE_ITERM_IMPL loose_in(&node, DB_IPORT_DATAIN);
    CDB_RE_OTERM_IMPL loose_out(&node);
    RE_EXPECT_INTERNAL_ERROR(loose_in.get_port_index(), "Dangling ITERM");
    RE_EXPECT_INTERNAL_ERROR(loose_out.get_port_index(), "Dangling OTERM");
    // Without a node there is nothing to search. This is reported by its own check, with a text
    // different from that of the dangling terminal.
    CDB_RE_ITERM_IMPL orphan_in(nullptr, DB_IPORT_DATAIN);
    CDB_RE_OTERM_IMPL orphan_out(nullptr);
    RE_EXPECT_INTERNAL_ERROR(orphan_in.get_port_index(), "m_node != 0");
    RE_EXPECT_INTERNAL_ERROR(orphan_out.get_port_index(), "m_node != 0");
}

TEST_F(CdbReTerminal, SwapInputs) {
    out->insert_fanout(a);
    out->insert_fanout(b);
    // Names dst as its node but holds no position yet. swap_inputs hands it to dst, which owns and
    // deletes it from then on.
    auto* replacement = new CDB_RE_ITERM_IMPL(&dst, DB_IPORT_ENA);
    // Returns the node that owned the old input. The call destroys a, so the caller must not use
    // a, or any copy of the pointer, afterwards.
    EXPECT_EQ(a->swap_inputs(nullptr, replacement), &dst);
    // a is gone; the replacement takes the last position, unconnected.
    EXPECT_EQ(dst.inputs(), (std::vector<CDB_RE_OBJECT*>{b, c, replacement}));
    expect_fanout(out, {b});
    EXPECT_FALSE(replacement->is_connected());

    // An input without a node has no owner to make the exchange, and the call fails before it
    // touches the replacement. Both terminals are on the stack, so neither may be handed to a
    // node.
    CDB_RE_ITERM_IMPL orphan(nullptr, DB_IPORT_DATAIN);
    CDB_RE_ITERM_IMPL spare(nullptr, DB_IPORT_DATAIN);
    RE_EXPECT_INTERNAL_ERROR(orphan.swap_inputs(nullptr, &spare), "owner != 0");
}

TEST_F(CdbReTerminal, ClonesCopySettingsButNoConnections) {
    a->set_port_type(DB_IPORT_ENA);
    a->set_literal_index(3);
    a->set_flags(CDB_RE_FLAG_DELETE);
    a->set_invert();
    out->insert_fanout(a);
    // Starts as a DATAIN input of dst, so that the ENA type found later can only have come from
    // the original.
    CDB_RE_ITERM_IMPL* clone = dst.add_input();
    // Passed as a base pointer, so the static type does not tell which kind of terminal the clone
    // is. Giving an input an output clone therefore compiles and fails at run time, as checked
    // further down.
    a->initialize_clone(static_cast<CDB_RE_OBJECT*>(clone));
    EXPECT_EQ(clone->get_input_port_type(), DB_IPORT_ENA);
    EXPECT_EQ(clone->get_literal_index(), 3);
    EXPECT_TRUE(clone->test_flags(CDB_RE_FLAG_DELETE));
    expect_free(clone);
    EXPECT_EQ(clone->get_my_node(), &dst);
    // Connected without a source: it reads as tied, here to ground.
    EXPECT_TRUE(clone->is_gnd());
    expect_fanout(out, {a});

    out->set_literal_index(2);
    out->set_flags(CDB_RE_FLAG_VISITED);
    // Created with another port type and on another node than the original: the type has to change
    // to REGOUT, while the node has to stay dst.
    CDB_RE_OTERM_IMPL* out_clone = dst.add_output(DB_OPORT_COMBOUT);
    out->initialize_clone(static_cast<CDB_RE_OBJECT*>(out_clone));
    EXPECT_EQ(out_clone->get_output_port_type(), DB_OPORT_REGOUT);
    EXPECT_EQ(out_clone->get_literal_index(), 2);
    EXPECT_FALSE(out_clone->has_fanout());
    std::ostringstream os;
    out_clone->dump_oterm(os);
    EXPECT_EQ(os.str(), "(" + addr(out_clone) + ") Node = " + addr(&dst) + "\n flags 1");

    // The kinds must match. An input cannot initialize an output clone nor an output an input
    // clone; both ways end in the default error of the operation that the clone does not support.
    MSG_EXPECT_INTERNAL_ERROR_IN(a->initialize_clone(static_cast<CDB_RE_OBJECT*>(out_clone)), "CDB_RE", UNSUPPORTED,
                                 "h/cdb_re_sys");
    MSG_EXPECT_INTERNAL_ERROR_IN(out->initialize_clone(static_cast<CDB_RE_OBJECT*>(clone)), "CDB_RE", UNSUPPORTED,
                                 "h/cdb_re_sys");
    RE_EXPECT_INTERNAL_ERROR(a->initialize_clone(static_cast<CDB_RE_OBJECT*>(nullptr)), "clone != 0");
}

TEST_F(CdbReTerminal, Dumps) {
    // The input's heading says RE_Node where the output's says Node, so the two cannot share one
    // expected prefix.
    const std::string head_a = "(" + addr(a) + ") RE_Node = " + addr(&dst);
    auto dump_in = [](const CDB_RE_OBJECT* t) {
        std::ostringstream os;
        t->dump_iterm(os);
        return os.str();
    };
    auto dump_out = [](const CDB_RE_OBJECT* t) {
        std::ostringstream os;
        t->dump_oterm(os);
        return os.str();
    };
    EXPECT_EQ(dump_in(a), head_a + " with no driver ");
    EXPECT_EQ(dump_out(out), "(" + addr(out) + ") Node = " + addr(&src) + "\n flags 0");
    a->set_vcc();
    // Two spaces stand before the tie: the text without a driver ends in one, and the tie text
    // begins with another.
    EXPECT_EQ(dump_in(a), head_a + " with no driver  VCC ");
    a->set_gnd();
    EXPECT_EQ(dump_in(a), head_a + " with no driver  GND ");
    out->insert_fanout(a);
    // Connecting a tied input replaces the tie, so the text now names the driver and no longer
    // mentions ground.
    EXPECT_EQ(dump_in(a), head_a + " driven by " + addr(out));
    out->insert_fanout(b);
    out->insert_fanout(c);
    // The driven inputs are listed by address in the order of the fanout list, ahead of the flags.
    EXPECT_EQ(dump_out(out), "(" + addr(out) + ") Node = " + addr(&src) + " drives " + addr(a) + " " + addr(b) + " " +
                                 addr(c) + "\n flags 0");
}

TEST_F(CdbReTerminal, FinalDestinationsLookThroughIntermediateNodes) {
    // out drives a (on a destination) and the input of an intermediate node
    // whose output drives b and c.
    TEST_RE_NODE hop(nullptr, false);
    CDB_RE_ITERM_IMPL* hop_in = hop.add_input();
    CDB_RE_OTERM_IMPL* hop_out = hop.add_output();
    out->insert_fanout(a);
    out->insert_fanout(hop_in);
    // c is connected before b on purpose, so the expected result follows the order of the list and
    // not the order of the inputs on dst.
    hop_out->insert_fanout(c);
    hop_out->insert_fanout(b);
    const std::unique_ptr<CDB_RE_OBJECT::ITERM_VECTOR> dests = out->get_final_dest_iterms();
    ASSERT_NE(dests, nullptr);
    // The intermediate input itself is not reported. Its place in out's list, after a, is taken by
    // what its node drives, c and then b.
    EXPECT_EQ(*dests, (std::vector<CDB_RE_OBJECT*>{a, c, b}));
    TEST_RE_NODE empty;
    // With no fanout the result is an empty vector, not a null pointer, so a caller can use it
    // without a null check.
    EXPECT_TRUE(empty.add_output()->get_final_dest_iterms()->empty());
}

// ---------------------------------------------------------------- equivalent atom terminals
using cdb_atom_test::TEST_ATOM;

// An atom that reports itself generic: its routing-element mirror maps by position.
class GENERIC_TEST_ATOM : public TEST_ATOM {
  public:
    // Has the same atom type as the plain RAM atom of the fixture, so a difference in mapping
    // comes from is_generic alone.
    GENERIC_TEST_ATOM() : TEST_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM) {}
    bool is_generic() const override { return true; }
};

class CdbReEquivalentTerm : public testing::Test {
  protected:
    void SetUp() override {
        ff = cdb_atom_test::make_ff();  // q output 0; d input 1 (used as DATAIN)
        netlist.add_node(ff);
        ram = new TEST_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM);
        netlist.add_node(ram);
        // Builds two data bits on each side. Each terminal is created, the array is resized, and
        // only then is the terminal placed at its literal index. Bits 0 and 1 exist; the tests use
        // 7 as an index without a terminal.
        for (unsigned short bit = 0; bit < 2; ++bit) {
            ram_in[bit] = ram->create_input_term(DB_IPORT_PORTADATAIN);
            ram_in[bit]->set_usage_as(DB_IPORT_PORTADATAIN);
            ram->resize_unordered_input_array();
            ram->set_input_term_by_type(ram_in[bit], DB_IPORT_PORTADATAIN, bit);
            ram_out[bit] = ram->create_output_term(DB_OPORT_PORTADATAOUT);
            ram->resize_unordered_output_array();
            ram->set_output_term_by_type(ram_out[bit], DB_OPORT_PORTADATAOUT, bit);
        }
    }

    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* ff = nullptr;
    TEST_ATOM* ram = nullptr;
    CDB_ATOM_ITERM* ram_in[2] = {};
    CDB_ATOM_OTERM* ram_out[2] = {};
};

TEST_F(CdbReEquivalentTerm, FixedPortsMapByPortNumberBusPortsByLiteralIndex) {
    TEST_RE_NODE re_ff(ff);
    CDB_RE_ITERM_IMPL* d = re_ff.add_input(DB_IPORT_DATAIN);
    d->set_literal_index(5);  // ignored for a fixed port
    CDB_RE_OTERM_IMPL* q = re_ff.add_output(DB_OPORT_REGOUT);
    q->set_literal_index(3);  // ignored for a fixed port
    EXPECT_EQ(d->get_equivalent_atom_iterm(), ff->get_input_term_by_type(DB_IPORT_DATAIN, 0));
    EXPECT_EQ(q->get_equivalent_atom_oterm(), ff->get_output_term(0));

    TEST_RE_NODE re_ram(ram);
    // Sits at position 0 of its node but has literal index 1, so finding ram_in[1] shows that the
    // index decides and not the position.
    CDB_RE_ITERM_IMPL* bit1 = re_ram.add_input(DB_IPORT_PORTADATAIN);
    bit1->set_literal_index(1);
    CDB_RE_OTERM_IMPL* out1 = re_ram.add_output(DB_OPORT_PORTADATAOUT);
    out1->set_literal_index(1);
    EXPECT_EQ(bit1->get_equivalent_atom_iterm(), ram_in[1]);
    EXPECT_EQ(out1->get_equivalent_atom_oterm(), ram_out[1]);

    CDB_RE_ITERM_IMPL* bit7 = re_ram.add_input(DB_IPORT_PORTADATAIN);
    bit7->set_literal_index(7);
    CDB_RE_OTERM_IMPL* out7 = re_ram.add_output(DB_OPORT_PORTADATAOUT);
    out7->set_literal_index(7);
    // A literal index without an atom terminal is an internal error, not a null result, so callers
    // do not get to test for a missing terminal.
    RE_EXPECT_INTERNAL_ERROR(bit7->get_equivalent_atom_iterm(), "atom_iterm != 0");
    RE_EXPECT_INTERNAL_ERROR(out7->get_equivalent_atom_oterm(), "atom_oterm != 0");
    // A fixed port that the atom holds no terminal for.
    CDB_RE_ITERM_IMPL* ena = re_ff.add_input(DB_IPORT_ENA);
    RE_EXPECT_INTERNAL_ERROR(ena->get_equivalent_atom_iterm(), "atom_iterm != 0");
}

TEST_F(CdbReEquivalentTerm, GenericAtomsMapByPosition) {
    auto* generic = new GENERIC_TEST_ATOM();
    netlist.add_node(generic);
    CDB_ATOM_ITERM* g_in = generic->create_input_term(DB_IPORT_PORTADATAIN);
    g_in->set_usage_as(DB_IPORT_PORTADATAIN);
    generic->resize_unordered_input_array();
    generic->set_input_term_by_type(g_in, DB_IPORT_PORTADATAIN, 0);
    CDB_ATOM_OTERM* g_out = generic->create_output_term(DB_OPORT_PORTADATAOUT);
    generic->resize_unordered_output_array();
    generic->set_output_term_by_type(g_out, DB_OPORT_PORTADATAOUT, 0);
    // Takes the positions from the atom, because the mirror must hold its terminals at the same
    // ones.
    const unsigned in_position = g_in->get_port_index();
    const unsigned out_position = g_out->get_port_index();

    TEST_RE_NODE re(generic);
    // Pads the mirror with empty positions so that the terminal added next lands exactly at the
    // atom's position. For position 0 the loop adds nothing.
    for (unsigned i = 0; i < in_position; ++i) re.add_empty_input();
    for (unsigned i = 0; i < out_position; ++i) re.add_empty_output();
    // Port types that do not match: the position decides.
    CDB_RE_ITERM_IMPL* in = re.add_input(DB_IPORT_CLK);
    CDB_RE_OTERM_IMPL* out = re.add_output(DB_OPORT_REGOUT);
    EXPECT_EQ(in->get_equivalent_atom_iterm(), g_in);
    EXPECT_EQ(out->get_equivalent_atom_oterm(), g_out);
}

TEST_F(CdbReEquivalentTerm, LookupNeedsANodeWithAnAtom) {
    CDB_RE_ITERM_IMPL orphan_in(nullptr, DB_IPORT_DATAIN);
    CDB_RE_OTERM_IMPL orphan_out(nullptr);
    // The node is checked first and the atom second, so a terminal without a node and a node
    // without an atom give different messages.
    RE_EXPECT_INTERNAL_ERROR(orphan_in.get_equivalent_atom_iterm(), "re_node != 0");
    RE_EXPECT_INTERNAL_ERROR(orphan_out.get_equivalent_atom_oterm(), "re_node != 0");
    TEST_RE_NODE no_atom;
    RE_EXPECT_INTERNAL_ERROR(no_atom.add_input()->get_equivalent_atom_iterm(), "atom_node != 0");
    RE_EXPECT_INTERNAL_ERROR(no_atom.add_output()->get_equivalent_atom_oterm(), "atom_node != 0");
    // is_used_as answers from its own port type first, without the atom.
    CDB_RE_ITERM_IMPL* in = no_atom.add_input(DB_IPORT_ENA);
    EXPECT_TRUE(in->is_used_as(DB_IPORT_ENA));
    // CLK does not match the terminal's own type ENA, so the question goes on to the atom, and
    // this node has none.
    RE_EXPECT_INTERNAL_ERROR(in->is_used_as(DB_IPORT_CLK), "atom_node != 0");
}

TEST_F(CdbReEquivalentTerm, UsageAndGlobalQueriesComeFromTheAtomTerminals) {
    // The register's q drives the RAM's data bit 0, marked automatic global
    // for that usage.
    ff->get_output_term(0)->insert_fanout(ram_in[0]);
    ff->get_output_term(0)->set_auto_global(DB_IPORT_PORTADATAIN);

    TEST_RE_NODE re_ram(ram);
    CDB_RE_ITERM_IMPL* bit0 = re_ram.add_input(DB_IPORT_PORTADATAIN);
    CDB_RE_ITERM_IMPL* bit1 = re_ram.add_input(DB_IPORT_PORTADATAIN);
    bit1->set_literal_index(1);
    // bit0 keeps the literal index 0 that new terminals have, so it maps to ram_in[0], which the
    // global q drives. bit1 maps to ram_in[1], which nothing drives.
    EXPECT_TRUE(bit0->is_global());
    EXPECT_FALSE(bit1->is_global());
    EXPECT_EQ(bit0->get_any_input_usage_as(), DB_IPORT_PORTADATAIN);
    ASSERT_EQ(bit0->end_input_usage() - bit0->begin_input_usage(), 1);
    EXPECT_EQ(*bit0->begin_input_usage(), DB_IPORT_PORTADATAIN);
    // Equal pointers: the range is the atom terminal's own usage and not a copy, so it is valid no
    // longer than that storage.
    EXPECT_EQ(bit0->begin_input_usage(), bit0->get_equivalent_atom_iterm()->begin_usage());

    // A fixed port maps by its port number; the atom terminal's usage
    // answers where the terminal's own port type does not.
    TEST_RE_NODE re_ff(ff);
    CDB_RE_ITERM_IMPL* d = re_ff.add_input(DB_IPORT_DATAIN);
    // Makes the atom's usage differ from the port type of the mirror, so the checks below can tell
    // which of the two gave the answer.
    ff->get_input_term_by_type(DB_IPORT_DATAIN, 0)->set_usage_as(DB_IPORT_ENA);
    EXPECT_TRUE(d->is_used_as(DB_IPORT_DATAIN));
    EXPECT_TRUE(d->is_used_as(DB_IPORT_ENA));
    EXPECT_FALSE(d->is_used_as(DB_IPORT_CLK));
    // Asks the atom terminal alone: the result is ENA although the terminal's own port type is
    // DATAIN. is_used_as accepts either one.
    EXPECT_EQ(d->get_any_input_usage_as(), DB_IPORT_ENA);
    EXPECT_EQ(*d->begin_input_usage(), DB_IPORT_ENA);

    CDB_RE_OTERM_IMPL* q = re_ff.add_output(DB_OPORT_REGOUT);
    EXPECT_TRUE(q->is_global());
    EXPECT_TRUE(q->is_auto_global());
    // Asked with a usage, the answer depends on it: q was marked for PORTADATAIN, so it is global
    // for that and not for CLK.
    EXPECT_TRUE(q->is_global(DB_IPORT_PORTADATAIN));
    EXPECT_FALSE(q->is_global(DB_IPORT_CLK));
    EXPECT_EQ(q->get_any_output_usage_as(), DB_OPORT_REGOUT);
    EXPECT_TRUE(q->is_used_as(DB_OPORT_REGOUT));
    EXPECT_FALSE(q->is_used_as(DB_OPORT_COMBOUT));

    TEST_RE_NODE re_ram_out(ram);
    CDB_RE_OTERM_IMPL* out0 = re_ram_out.add_output(DB_OPORT_PORTADATAOUT);
    EXPECT_FALSE(out0->is_global());
    EXPECT_FALSE(out0->is_auto_global());
}

// ---------------------------------------------------------------- on routing-element atoms
// A driver register whose q drives the d inputs of two registers; the first
// of them also has its clock tied to ground and its enable tied to VCC. The
// routing-element atoms mirror the registers (clk 0, d 1, ena 2; q 0) and
// their d inputs are connected to the driver's q, the first one inverted.
class CdbReAtomTerminal : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    CdbReAtomTerminal() : PDB_ARCHIVE_TEST_FIXTURE("cdb_re_terminal_test") {}

    void SetUp() override {
        // The base class goes first; the archive test later builds its path from the fixture's
        // directory.
        PDB_ARCHIVE_TEST_FIXTURE::SetUp();
        TEST_ATOM* ff_src = cdb_atom_test::make_ff();
        TEST_ATOM* ff_a = cdb_atom_test::make_ff();
        TEST_ATOM* ff_b = cdb_atom_test::make_ff();
        for (TEST_ATOM* atom : {ff_src, ff_a, ff_b}) netlist.add_node(atom);
        cdb_atom_test::out(ff_src)->insert_fanout(cdb_atom_test::in(ff_a, DB_IPORT_DATAIN));
        cdb_atom_test::out(ff_src)->insert_fanout(cdb_atom_test::in(ff_b, DB_IPORT_DATAIN));
        // Ties the atom's inputs before the mirrors are built. No test ties the mirrors' inputs
        // itself, yet the archive test finds both ties on them, so they are taken over when a
        // mirror is constructed.
        cdb_atom_test::add_input(ff_a, DB_IPORT_CLK)->set_gnd();
        cdb_atom_test::add_input(ff_a, DB_IPORT_ENA)->set_vcc();

        driver.reset(new CDB_RE_ATOM(ff_src));
        sink_a.reset(new CDB_RE_ATOM(ff_a));
        sink_b.reset(new CDB_RE_ATOM(ff_b));
        // Positions as in the description above: output 0 is q and input 1 is d. They depend on
        // how the register atoms order their ports.
        q = driver->get_output_term(0);
        d_a = sink_a->get_input_term(1);
        d_b = sink_b->get_input_term(1);
        d_a->set_invert();
        d_a->set_flags(CDB_RE_FLAG_DELETE);
        // The order of these two calls fixes the fanout list as {d_a, d_b}, which several tests
        // compare exactly.
        ASSERT_TRUE(d_a->insert_fanin(q));
        ASSERT_TRUE(d_b->insert_fanin(q));
    }

    // Declared ahead of the mirrors so that it is destroyed after them, as they refer to its
    // atoms.
    CDB_ATOM_NETLIST netlist;
    std::unique_ptr<CDB_RE_ATOM> driver;
    std::unique_ptr<CDB_RE_ATOM> sink_a;
    std::unique_ptr<CDB_RE_ATOM> sink_b;
    CDB_RE_OBJECT* q = nullptr;
    CDB_RE_OBJECT* d_a = nullptr;
    CDB_RE_OBJECT* d_b = nullptr;
};

TEST_F(CdbReAtomTerminal, TerminalsOfAtomsKnowTheirPositionsAndAtomTerminals) {
    EXPECT_EQ(d_a->get_port_index(), 1u);
    // Position 2 is the enable input, the last of the three that the mirror holds.
    EXPECT_EQ(sink_a->get_input_term(2)->get_port_index(), 2u);
    EXPECT_EQ(q->get_port_index(), 0u);
    EXPECT_EQ(d_a->get_equivalent_atom_iterm(), cdb_atom_test::in(sink_a->get_atom(), DB_IPORT_DATAIN));
    EXPECT_EQ(q->get_equivalent_atom_oterm(), cdb_atom_test::out(driver->get_atom()));
    expect_fanout(q, {d_a, d_b});
    const std::unique_ptr<CDB_RE_OBJECT::ITERM_VECTOR> dests = q->get_final_dest_iterms();
    EXPECT_EQ(*dests, (std::vector<CDB_RE_OBJECT*>{d_a, d_b}));
    EXPECT_EQ(q->get_number_of_fanout_nodes(), 2u);
}

TEST_F(CdbReAtomTerminal, SwapInputsAppendsTheNewInputAtTheLastPosition) {
    const unsigned length = sink_a->get_input_count();
    CDB_RE_ITERM_IMPL* replacement = nullptr;
    CDB_RE_NODE::create_input_term(nullptr, &replacement, sink_a.get(), DB_IPORT_SCLR);
    // Fetched before the exchange, because the positions shift when d_a is removed.
    CDB_RE_OBJECT* const clk = sink_a->get_input_term(0);
    CDB_RE_OBJECT* const ena = sink_a->get_input_term(2);
    // The old input goes from position 1 and the enable moves down from 2 to 1, while the
    // replacement is appended. One out and one in leaves the count unchanged. d_a is destroyed by
    // this call and must not be used again.
    EXPECT_EQ(d_a->swap_inputs(nullptr, replacement), sink_a.get());
    EXPECT_EQ(sink_a->get_input_count(), length);
    EXPECT_EQ(sink_a->get_input_term(0), clk);
    EXPECT_EQ(sink_a->get_input_term(1), ena);
    EXPECT_EQ(sink_a->get_input_term(length - 1), replacement);
    EXPECT_EQ(replacement->get_port_index(), length - 1);
    expect_fanout(q, {d_b});
}

TEST_F(CdbReAtomTerminal, DestroyingAtomsUpdatesTheConnections) {
    // Destroying a sink atom destroys its inputs, and each leaves its source's list, so q is left
    // with d_b alone.
    sink_a.reset();
    expect_fanout(q, {d_b});
    // d_b belongs to sink_b, which is still alive, so it can be inspected after its driver is
    // gone.
    driver.reset();
    expect_free(d_b);
    EXPECT_TRUE(d_b->is_vcc());
}

TEST_F(CdbReAtomTerminal, ConnectedTerminalsRoundTripThroughAnArchive) {
    q->set_flags(CDB_RE_FLAG_VISITED);
    q->set_literal_index(0);
    d_b->set_literal_index(9);
    const std::string base = (m_dir / "terminals").string();
    using XFR = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
    {
        PDB_ARCHIVE archive;
        archive.open(base.c_str());
        // Only the driver is passed. The two sinks must reach the archive through the connections
        // of q, which is what the checks on the fanout below depend on. The archive object goes
        // out of scope before the file is opened for reading.
        pdb_write_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<XFR, CDB_RE_ATOM>, driver.get(), 32768, 3,
                      CLW_COMPRESSION_DEFAULT);
    }
    CDB_RE_ATOM* copy = nullptr;
    {
        PDB_ARCHIVE archive;
        archive.open(base.c_str());
        pdb_read_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<XFR, CDB_RE_ATOM>, copy, nullptr, __FILE__, __LINE__,
                     "CDB_RE");
    }
    ASSERT_NE(copy, nullptr);
    // Takes ownership at once, so that an assertion failing further down does not leak the node
    // that was read.
    std::unique_ptr<CDB_RE_ATOM> copy_driver(copy);
    CDB_RE_OBJECT* const copy_q = copy->get_output_term(0);
    ASSERT_NE(copy_q, nullptr);
    EXPECT_EQ(copy_q->get_my_node(), copy);
    EXPECT_EQ(copy_q->get_output_port_type(), DB_OPORT_REGOUT);
    EXPECT_TRUE(copy_q->is_an_oterm_impl());
    std::ostringstream flags;
    copy_q->dump_oterm(flags);
    EXPECT_NE(flags.str().find("\n flags 1"), std::string::npos);

    const std::vector<CDB_RE_OBJECT*> members = fanout_of(copy_q);
    // Stops the test here if the size is wrong, since the lines below index both members.
    ASSERT_EQ(members.size(), 2u);
    expect_fanout(copy_q, members);
    // The sinks were created by the read along with the driver, and here they get owners. Declared
    // after copy_driver, they are destroyed before it and leave its list in order.
    std::unique_ptr<CDB_RE_NODE> copy_a(members[0]->get_my_node());
    std::unique_ptr<CDB_RE_NODE> copy_b(members[1]->get_my_node());
    ASSERT_NE(copy_a, nullptr);
    ASSERT_NE(copy_b, nullptr);
    // Two different nodes are needed for the test itself too: one node held by both pointers would
    // be deleted twice.
    EXPECT_NE(copy_a.get(), copy_b.get());

    // The list keeps its order through the archive, so member 0 is the counterpart of d_a, with
    // the inversion and the delete flag set in SetUp, and member 1 that of d_b with literal index
    // 9.
    EXPECT_EQ(members[0], copy_a->get_input_term(1));
    EXPECT_TRUE(members[0]->is_inverted());
    EXPECT_TRUE(members[0]->test_flags(CDB_RE_FLAG_DELETE));
    EXPECT_EQ(members[0]->get_input_port_type(), DB_IPORT_DATAIN);
    EXPECT_FALSE(members[1]->is_inverted());
    EXPECT_EQ(members[1]->get_literal_index(), 9);
    // Ties have no source to restore, so these checks show that the connected state and the
    // inversion are kept by themselves, for ground as well as for VCC.
    EXPECT_TRUE(copy_a->get_input_term(0)->is_gnd());
    EXPECT_EQ(copy_a->get_input_term(0)->get_input_port_type(), DB_IPORT_CLK);
    EXPECT_TRUE(copy_a->get_input_term(2)->is_vcc());
    EXPECT_EQ(copy_a->get_input_term(2)->get_input_port_type(), DB_IPORT_ENA);
    // The register mirrors hold inputs at positions 0 to 2 only, and asking for the next position
    // yields null.
    EXPECT_EQ(copy_a->get_input_term(3), nullptr);
}

}  // namespace
