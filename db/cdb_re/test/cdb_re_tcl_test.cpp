// The node and port queries for scripts, in a real Tcl interpreter, and the
// atom netlist's routing-element hook.
//
// The fixture netlist: a GID atom A over a register (q drives the wire W1;
// its d input is tied to VCC) and two wires W1 -> W2. W2 has three inputs,
// the first two driven by W1, the third unconnected, and two unconnected
// outputs. Numbering gives A 0, W1 1, W2 2.
#include <gtest/gtest.h>
#include <tcl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_re_interface.h"
#include "db/cdb_atom/cdb_atom_tcl.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_atom_callback.h"
#include "db/cdb_re/cdb_re_netlist.h"
#include "db/cdb_re/cdb_re_sys.h"
#include "db/cdb_re/cdb_re_tcl.h"
#include "platform/dev/dsym.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// The text raised when an object is asked for something that its class doesn't support. The hook
// test meets it for is_connected on an output and for get_port_index on a node.
constexpr const char* UNSUPPORTED =
    "RE_Netlist virtual function called. Function is unsupported or it should have been be declared at a lower "
    "level in the class hierarchy";

// A routing wire: an interconnect node that owns its terminals, held by position.
class TEST_WIRE : public CDB_RE_NODE {
  public:
    explicit TEST_WIRE(CDB_RE_TYPE type, bool src_or_dest = false) : m_type(type), m_src_or_dest(src_or_dest) {}
    // The wire deletes its own terminals, so a test must not delete what add_input or add_output
    // returned, nor use it once the wire is gone.
    ~TEST_WIRE() override {
        for (CDB_RE_OBJECT* iterm : m_inputs) delete iterm;
        for (CDB_RE_OBJECT* oterm : m_outputs) delete oterm;
    }
    // The new terminal's position is the number of inputs before it. Nothing is ever taken out of
    // the list, so positions stay valid for the wire's life: W2's three calls give 0, 1 and 2.
    CDB_RE_ITERM_IMPL* add_input() {
        auto* iterm = new CDB_RE_ITERM_IMPL(this, dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
        m_inputs.push_back(iterm);
        return iterm;
    }
    CDB_RE_OTERM_IMPL* add_output() {
        auto* oterm = new CDB_RE_OTERM_IMPL(this);
        m_outputs.push_back(oterm);
        return oterm;
    }

    // True if at least one of the given bits is set, not only if all are: with bits 1 and 2 asked
    // for and only 2 set, the answer is true.
    bool test_flags(CDB_RE_FLAG_TYPE flags) const override { return (m_flags & flags) != 0; }
    // The bit operators work on a wider type than the 16-bit field, so the result is cast back
    // explicitly.
    void clear_flags(CDB_RE_FLAG_TYPE flags) override { m_flags = static_cast<std::uint16_t>(m_flags & ~flags); }
    void set_flags(CDB_RE_FLAG_TYPE flags) override { m_flags = static_cast<std::uint16_t>(m_flags | flags); }
    CDB_RE_TYPE get_re_type() const override { return m_type; }
    // A wire stands for no atom; the atom_node query answers NO_ATOM for it.
    CDB_ATOM_NODE* get_atom() const override { return nullptr; }
    bool is_src_or_dest() const override { return m_src_or_dest; }
    bool is_an_interconnect() const override { return true; }
    bool is_an_atom() const override { return false; }
    // Each wire gives the same fixed data. Its 7 appears in the location answer, H_WIRE_GID7 for
    // W1.
    CDB_RE_LOCATION_DATA get_location_data() const override { return CDB_RE_LOCATION_DATA(7u); }
    unsigned get_input_count() const override { return static_cast<unsigned>(m_inputs.size()); }
    // at() throws for a position past the end instead of reading beyond the vector.
    CDB_RE_OBJECT* get_input_term(unsigned position) const override { return m_inputs.at(position); }
    unsigned get_output_count() const override { return static_cast<unsigned>(m_outputs.size()); }
    CDB_RE_OBJECT* get_output_term(unsigned position) const override { return m_outputs.at(position); }
    // An iterator is the array's address plus an index, and the end is the same array with the
    // count as index. Adding a terminal may move the vector's storage, so iterators taken before
    // that must not be used after it.
    CDB_RE_TERM_ITERATOR begin_iterm() const override { return {m_inputs.data(), 0}; }
    CDB_RE_TERM_ITERATOR end_iterm() const override { return {m_inputs.data(), get_input_count()}; }
    CDB_RE_TERM_ITERATOR begin_oterm() const override { return {m_outputs.data(), 0}; }
    CDB_RE_TERM_ITERATOR end_oterm() const override { return {m_outputs.data(), get_output_count()}; }
    std::ostream& dump_node(std::ostream& os) const override { return os; }
    void accept_visitor(CDB_RE_VISITOR*) override {}

  private:
    CDB_RE_TYPE m_type;
    bool m_src_or_dest;
    std::uint16_t m_flags = 0;
    std::vector<CDB_RE_OBJECT*> m_inputs;
    std::vector<CDB_RE_OBJECT*> m_outputs;
};

// A query's result code and the interpreter's result text.
struct ANSWER {
    int code;
    std::string text;
    bool operator==(const ANSWER&) const = default;
};
// Lets gtest print a mismatch as code and quoted text instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const ANSWER& a) { return os << a.code << " \"" << a.text << "\""; }

class CdbReTcl : public ::testing::Test {
  protected:
    // Builds the netlist from the source end: the atom first, then the wires, then the links, and
    // numbers it last. A fatal failure here makes gtest skip the test body, so the tests use the
    // pointers without checking them.
    void SetUp() override {
        m_interp = Tcl_CreateInterp();
        m_ff = cdb_atom_test::make_ff();
        m_atoms.add_node(m_ff);
        m_d = cdb_atom_test::in(m_ff, DB_IPORT_DATAIN);
        // Gives the input a constant instead of a driver. It then counts as connected, although no
        // source node feeds it.
        m_d->set_vcc();

        const CDB_RE_DEV_LOCATION loc(0x80000005u);
        m_a = CDB_RE_NETLIST::create_atom(m_ff, &loc);
        m_w1 = new TEST_WIRE(CDB_RE_TYPE_H_WIRE, true);
        m_w1_in = m_w1->add_input();
        m_w1_out = m_w1->add_output();
        m_w2 = new TEST_WIRE(CDB_RE_TYPE_V_WIRE);
        m_w2_in[0] = m_w2->add_input();
        m_w2_in[1] = m_w2->add_input();
        m_w2_in[2] = m_w2->add_input();
        m_w2->add_output();

        m_q = m_a->get_output_term_by_type(DB_OPORT_REGOUT, 0);
        ASSERT_NE(m_q, nullptr);
        ASSERT_TRUE(m_w1_in->insert_fanin(m_q));
        // W1's one output drives both inputs. The order of these two calls is the order in which
        // the fanout query is expected to list them.
        ASSERT_TRUE(m_w2_in[0]->insert_fanin(m_w1_out));
        ASSERT_TRUE(m_w2_in[1]->insert_fanin(m_w1_out));

        m_netlist.set_associated_atom_netlist(&m_atoms);
        m_netlist.recursively_add_nodes_linked_to_re(m_a);  // A, W1, W2
        // The numbers follow the positions in this list, and the tests spell them out as 0, 1 and
        // 2. A different walk order would turn every expected text wrong, so it is checked here.
        ASSERT_EQ(m_netlist.get_re_list(), (std::vector<CDB_RE_NODE*>{m_a, m_w1, m_w2}));
        m_w2->add_output();  // a second, unconnected output (the walk above wants wires of one)
        // Numbers the nodes as the list stands now, so it has to follow the walk. The table is
        // shared by the whole process and later queries read it without being given a netlist.
        cdb_re_initialize_re_arrays(&m_netlist);
    }
    void TearDown() override {
        Tcl_DeleteInterp(m_interp);
        // Leave no numbering behind for other tests.
        CDB_RE_NETLIST empty;
        cdb_re_initialize_re_arrays(&empty);
    }

    std::string result() const { return Tcl_GetStringResult(m_interp); }
    void reset() { Tcl_ResetResult(m_interp); }

    // Runs a query on a fresh result: its code and its text.
    ANSWER node(const char* key, const char* node_text) {
        // Most keys append to the interpreter's result, so without the reset an answer would begin
        // with the text of the query before it.
        reset();
        const int code = cdb_re_get_re_node_info(key, node_text, m_interp);
        return {code, result()};
    }
    ANSWER iport(const char* key, const char* node_text, const char* port_text) {
        reset();
        const int code = cdb_re_get_re_iport_info(key, node_text, port_text, m_interp);
        return {code, result()};
    }
    ANSWER oport(const char* key, const char* node_text, const char* port_text) {
        reset();
        const int code = cdb_re_get_re_oport_info(key, node_text, port_text, m_interp);
        return {code, result()};
    }

    Tcl_Interp* m_interp = nullptr;
    CDB_ATOM_NETLIST m_atoms;  // outlives the routing-element netlist
    CDB_RE_NETLIST m_netlist;
    // Plain pointers to what SetUp built; the fixture deletes none of them. The wires and the atom
    // A belong to m_netlist, and a test that has a node deleted must stop using its pointer.
    cdb_atom_test::TEST_ATOM* m_ff = nullptr;
    CDB_ATOM_ITERM* m_d = nullptr;
    CDB_RE_ATOM* m_a = nullptr;
    CDB_RE_OBJECT* m_q = nullptr;
    TEST_WIRE* m_w1 = nullptr;
    CDB_RE_ITERM_IMPL* m_w1_in = nullptr;
    CDB_RE_OTERM_IMPL* m_w1_out = nullptr;
    TEST_WIRE* m_w2 = nullptr;
    CDB_RE_ITERM_IMPL* m_w2_in[3] = {};
};

// ---------------------------------------------------------------- numbering
TEST_F(CdbReTcl, numbering_lists_each_node_once_in_identity_order_and_answers_its_id) {
    // Covers both directions of the numbering. A node that was never numbered answers an empty
    // text, while a null node is an internal error.
    EXPECT_EQ(cdb_get_re_node_id(m_a), "0");
    EXPECT_EQ(cdb_get_re_node_id(m_w1), "1");
    EXPECT_EQ(cdb_get_re_node_id(m_w2), "2");
    TEST_WIRE stranger(CDB_RE_TYPE_H_WIRE);
    EXPECT_EQ(cdb_get_re_node_id(&stranger), "");
    MSG_EXPECT_INTERNAL_ERROR(cdb_get_re_node_id(nullptr), "CDB_RE", "re_node != 0");

    reset();
    EXPECT_EQ(cdb_re_get_re_nodes(&m_netlist, m_interp), TCL_OK);
    // The listing goes by node address, not by number, so its order depends on where the nodes
    // were allocated. If W2 had the lowest address and W1 the highest, the text would be "{2} {0}
    // {1} ". The expected text is therefore sorted at run time.
    std::vector<std::pair<const CDB_RE_NODE*, std::string>> by_identity = {
        {m_a, "{0} "}, {m_w1, "{1} "}, {m_w2, "{2} "}};
    std::sort(by_identity.begin(), by_identity.end(),
              [](const auto& x, const auto& y) { return std::less<const CDB_RE_NODE*>()(x.first, y.first); });
    std::string expected;
    for (const auto& [node, item] : by_identity) expected += item;
    EXPECT_EQ(result(), expected);
    MSG_EXPECT_INTERNAL_ERROR(cdb_re_get_re_nodes(nullptr, m_interp), "CDB_RE", "re_netlist != 0");
    MSG_EXPECT_INTERNAL_ERROR(cdb_re_get_re_nodes(&m_netlist, nullptr), "CDB_RE", "interp != 0");
    MSG_EXPECT_INTERNAL_ERROR(cdb_re_initialize_re_arrays(nullptr), "CDB_RE", "re_netlist != 0");
}

// The table by number and the table by node differ here: positions 0 and 1 both lead to the wire,
// but the wire answers only 0 and is listed once.
TEST_F(CdbReTcl, a_node_listed_twice_holds_two_positions_and_keeps_its_first_number) {
    CDB_ATOM_NETLIST atoms;
    CDB_RE_NETLIST twice;
    twice.set_associated_atom_netlist(&atoms);
    TEST_WIRE wire(CDB_RE_TYPE_H_WIRE);
    twice.add_node(&wire);
    twice.add_node(&wire);
    reset();
    // Listing the nodes also numbers them. No separate numbering call is made for this netlist,
    // yet the checks below already see its numbers.
    EXPECT_EQ(cdb_re_get_re_nodes(&twice, m_interp), TCL_OK);
    EXPECT_EQ(result(), "{0} ");
    EXPECT_EQ(cdb_get_re_node_id(&wire), "0");
    EXPECT_EQ(node("type", "0"), (ANSWER{TCL_OK, "H_WIRE"}));
    EXPECT_EQ(node("type", "1"), (ANSWER{TCL_OK, "H_WIRE"}));
    // The wire lives on the stack, so the netlist must give up its nodes before it is destroyed;
    // otherwise it would delete an object that it may not delete.
    twice.release_node_ownership();
}

// Numbering replaces the whole table instead of adding to it, so with an empty netlist even number
// 0 no longer names a node.
TEST_F(CdbReTcl, numbering_an_empty_netlist_forgets_the_earlier_numbering) {
    CDB_RE_NETLIST empty;
    cdb_re_initialize_re_arrays(&empty);
    EXPECT_EQ(cdb_get_re_node_id(m_a), "");
    EXPECT_EQ(node("type", "0"), (ANSWER{TCL_ERROR, ""}));
}

// A deleted node must not stay in the table: its positions name no node and
// its number is gone, while the other nodes keep theirs until the next numbering.
TEST_F(CdbReTcl, a_deleted_node_leaves_the_table_and_the_others_keep_their_numbers) {
    // Deletion takes two steps: mark the node, then let the netlist remove what is marked. The
    // pointer is cleared afterwards because the wire is gone.
    m_w1->set_flags(CDB_RE_FLAG_DELETE);
    m_netlist.delete_flagged_nodes();
    m_w1 = nullptr;

    EXPECT_EQ(node("is_src_or_dst", "1"), (ANSWER{TCL_ERROR, ""}));
    EXPECT_EQ(iport("fanin", "1", "0"), (ANSWER{TCL_ERROR, ""}));
    // The gap at 1 stays open, so ids that a script has kept for the other nodes still hold.
    EXPECT_EQ(cdb_get_re_node_id(m_w2), "2");
    EXPECT_EQ(node("type", "2"), (ANSWER{TCL_OK, "V_WIRE"}));
    // W1's output tied the inputs it drove to VCC: no source any more.
    EXPECT_EQ(iport("fanin", "2", "0"), (ANSWER{TCL_OK, ""}));
    // The register output drove only W1, so its fanout is now an empty list. That is a success and
    // not an error.
    EXPECT_EQ(oport("fanout", "0", "0"), (ANSWER{TCL_OK, ""}));

    // A new numbering closes the gap: the list is now A and W2, and W2 moves from 2 to 1.
    cdb_re_initialize_re_arrays(&m_netlist);
    EXPECT_EQ(cdb_get_re_node_id(m_w2), "1");
}

// ---------------------------------------------------------------- lookups and keys
TEST_F(CdbReTcl, texts_that_name_no_node_or_port_give_result_1) {
    // Failures come in two kinds. A number without a node or port, such as node 3 or W2's input 3,
    // gives an error with no text. A text that isn't an integer leaves the message of Tcl's own
    // parser, which also reads hexadecimal, so "0x2" means node 2.
    const struct {
        const char* node_text;
        const char* port_text;
        ANSWER expected;
    } cases[] = {
        {"", "0", {TCL_ERROR, ""}},
        {"-1", "0", {TCL_ERROR, ""}},
        {"3", "0", {TCL_ERROR, ""}},
        {"abc", "0", {TCL_ERROR, "expected integer but got \"abc\""}},
        {"2", "3", {TCL_ERROR, ""}},
        {"2", "-1", {TCL_ERROR, ""}},
        {"2", "x", {TCL_ERROR, "expected integer but got \"x\""}},
        {"0", "0", {TCL_ERROR, ""}},          // A's position 0 (clk) is empty
        {"2", "", {TCL_OK, "{ {1} {0} } "}},  // an empty port text is port 0
        {"0x2", "1", {TCL_OK, "{ {1} {0} } "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.node_text) + " / " + c.port_text);
        EXPECT_EQ(iport("fanin", c.node_text, c.port_text), c.expected);
    }
    EXPECT_EQ(node("location", ""), (ANSWER{TCL_ERROR, ""}));
    EXPECT_EQ(node("location", "zz"), (ANSWER{TCL_ERROR, "expected integer but got \"zz\""}));
    MSG_EXPECT_INTERNAL_ERROR(cdb_re_get_re_node_info("location", "0", nullptr), "CDB_RE", "interp != 0");
}

// Keys ignore case. A text result may be empty and still be a success, as for the type of A, while
// an unknown key is an error.
TEST_F(CdbReTcl, node_keys) {
    const struct {
        const char* key;
        const char* node_text;
        ANSWER expected;
    } cases[] = {
        {"location", "1", {TCL_OK, "H_WIRE_GID7"}},
        {"LOCATION", "1", {TCL_OK, "H_WIRE_GID7"}},
        {"type", "2", {TCL_OK, "V_WIRE"}},
        {"type", "0", {TCL_OK, ""}},  // a GID atom answers the illegal type: no name
        {"is_src_or_dst", "1", {TCL_OK, "1"}},
        {"is_src_or_dst", "2", {TCL_OK, "0"}},
        {"iports", "2", {TCL_OK, "{0} {1} "}},  // the unconnected third input is left out
        {"iports", "1", {TCL_OK, "{0} "}},
        {"oports", "2", {TCL_OK, "{0} {1} "}},  // every output, connected or not
        {"iports", "0", {TCL_OK, "{1} "}},      // the register's tied d input
        {"no_such_key", "1", {TCL_ERROR, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.node_text);
        EXPECT_EQ(node(c.key, c.node_text), c.expected);
    }
}

// Puts a text in the result first to tell replacing from appending: an appending key would give
// "earlier textNO_ATOM".
TEST_F(CdbReTcl, atom_node_replaces_the_result) {
    // TCL_VOLATILE makes Tcl copy the text. The cast is there only because Tcl_SetResult takes a
    // non-const pointer.
    Tcl_SetResult(m_interp, const_cast<char*>("earlier text"), TCL_VOLATILE);
    EXPECT_EQ(cdb_re_get_re_node_info("atom_node", "1", m_interp), TCL_OK);
    EXPECT_EQ(result(), "NO_ATOM");
    Tcl_SetResult(m_interp, const_cast<char*>("earlier text"), TCL_VOLATILE);
    EXPECT_EQ(cdb_re_get_re_node_info("atom_node", "0", m_interp), TCL_OK);
    // The answer is the atom's own id in the atom netlist, not its routing number, which is 0.
    EXPECT_EQ(result(), std::to_string(m_ff->get_id()));
    // Other keys append.
    EXPECT_EQ(cdb_re_get_re_node_info("type", "1", m_interp), TCL_OK);
    EXPECT_EQ(result(), std::to_string(m_ff->get_id()) + "H_WIRE");
}

// Each answer is a list of pairs, node first and port second. For fanin the pair names the driving
// output, and for fanout each driven input: W1's output 0 reaches inputs 0 and 1 of node 2. The
// atom keys give the atom's id and port index instead.
TEST_F(CdbReTcl, port_keys) {
    const std::string ff = std::to_string(m_ff->get_id());
    const std::string d_index = std::to_string(cdb_atom_get_port_index(m_d));
    const std::string q_index = std::to_string(cdb_atom_get_port_index(m_ff->get_output_term(0)));
    EXPECT_EQ(iport("fanin", "1", "0"), (ANSWER{TCL_OK, "{ {0} {0} } "}));
    EXPECT_EQ(iport("FANIN", "2", "1"), (ANSWER{TCL_OK, "{ {1} {0} } "}));
    EXPECT_EQ(iport("fanin", "2", "2"), (ANSWER{TCL_OK, ""}));
    EXPECT_EQ(iport("atom_iport", "0", "1"), (ANSWER{TCL_OK, "{ {" + ff + "} {" + d_index + "} } "}));
    // Each direction has its own keys: an input has no fanout and an output no fanin, so asking
    // for them is an error even on a port that exists.
    EXPECT_EQ(iport("fanout", "2", "0"), (ANSWER{TCL_ERROR, ""}));
    EXPECT_EQ(oport("fanout", "1", "0"), (ANSWER{TCL_OK, "{ {2} {0} } { {2} {1} } "}));
    EXPECT_EQ(oport("fanout", "2", "1"), (ANSWER{TCL_OK, ""}));
    EXPECT_EQ(oport("atom_oport", "0", "0"), (ANSWER{TCL_OK, "{ {" + ff + "} {" + q_index + "} } "}));
    EXPECT_EQ(oport("fanin", "1", "0"), (ANSWER{TCL_ERROR, ""}));
    // W1 has a single output, so position 1 names no port. On W2 the same position exists but is
    // unconnected, and gives a success with no text.
    EXPECT_EQ(oport("fanout", "1", "1"), (ANSWER{TCL_ERROR, ""}));
}

// W2 becomes node 0 here, but its link to W1 remains. The pair still appears with the right port
// and only the node field is empty, so a script must be ready for a source without an id.
TEST_F(CdbReTcl, a_source_node_that_is_not_numbered_gives_an_empty_first_value) {
    // Number a netlist holding only W2: W1 (its driver) has no number.
    CDB_RE_NETLIST only_w2;
    only_w2.set_associated_atom_netlist(&m_atoms);
    only_w2.add_node(m_w2);
    cdb_re_initialize_re_arrays(&only_w2);
    EXPECT_EQ(iport("fanin", "0", "0"), (ANSWER{TCL_OK, "{ {} {0} } "}));
    // W2 also belongs to the fixture's netlist. Without this release both netlists would delete
    // it.
    only_w2.release_node_ownership();
}

// ---------------------------------------------------------------- the hook
TEST_F(CdbReTcl, the_hook_is_installed_at_load_and_forwards_to_the_objects) {
    // No test code installs the hook; finding this instance shows that linking the routing-element
    // code is enough.
    CDB_ATOM_RE_INTERFACE* hook = cdb_atom_get_re_interface();
    ASSERT_EQ(hook, &CDB_RE_ATOM_CALLBACK_INSTANCE);

    EXPECT_EQ(hook->get_port_type(m_q), static_cast<int>(DB_OPORT_REGOUT));
    CDB_RE_OBJECT* const re_d = m_a->get_input_term(1);
    ASSERT_NE(re_d, nullptr);
    EXPECT_EQ(hook->get_port_type(re_d), static_cast<int>(DB_IPORT_DATAIN));
    // The port type is answered for input and output terminals; a node is neither, so it stops
    // with an internal error.
    MSG_EXPECT_INTERNAL_ERROR_IN(hook->get_port_type(m_a), "CDB_RE", "Unexpected RE object", "db/cdb_re/cdb_re_atom");

    // A null terminal counts as unconnected, unlike the null node at the end of this test, which
    // is an internal error.
    EXPECT_FALSE(hook->is_connected(nullptr));
    EXPECT_TRUE(hook->is_connected(re_d));  // tied to VCC
    EXPECT_FALSE(hook->is_connected(m_w2_in[2]));
    MSG_EXPECT_INTERNAL_ERROR_IN(hook->is_connected(m_q), "CDB_RE", UNSUPPORTED, "h/cdb_re_sys");

    EXPECT_TRUE(hook->is_iterm(re_d));
    EXPECT_FALSE(hook->is_oterm(re_d));
    EXPECT_TRUE(hook->is_oterm(m_q));
    EXPECT_EQ(hook->get_my_node(m_q), m_a);
    // The index is the terminal's position within its own node, so W2's second input answers 1.
    EXPECT_EQ(hook->get_port_index(m_w2_in[1]), 1u);
    EXPECT_EQ(hook->get_literal_index(m_q), 0u);
    MSG_EXPECT_INTERNAL_ERROR_IN(hook->get_port_index(m_a), "CDB_RE", UNSUPPORTED, "h/cdb_re_sys");

    // Both lookups from an atom terminal to its routing terminal stop with an internal error, even
    // for terminals that have a counterpart. The routing side has to be reached through the node
    // instead.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        hook->get_equivalent_re_iterm(m_d), "CDB_RE",
        "CDB_RE_ATOM_CALLBACK::get_equivalent_re_iterm called after CDB_ATOM_NODE::get_routing_element removed\n",
        "db/cdb_re/cdb_re_atom");
    MSG_EXPECT_INTERNAL_ERROR_IN(
        hook->get_equivalent_re_oterm(m_ff->get_output_term(0)), "CDB_RE",
        "CDB_RE_ATOM_CALLBACK::get_equivalent_re_oterm called after CDB_ATOM_NODE::get_routing_element removed\n",
        "db/cdb_re/cdb_re_atom");

    EXPECT_EQ(hook->get_node_id(m_w2), "2");
    TEST_WIRE stranger(CDB_RE_TYPE_H_WIRE);
    EXPECT_EQ(hook->get_node_id(&stranger), "");
    MSG_EXPECT_INTERNAL_ERROR(hook->get_node_id(nullptr), "CDB_RE", "re_node != 0");
}

TEST_F(CdbReTcl, the_hooks_terminal_ranges_span_the_node_positions) {
    CDB_ATOM_RE_INTERFACE* hook = cdb_atom_get_re_interface();
    ASSERT_NE(hook, nullptr);
    // An atom with three input positions, all empty, and one output.
    cdb_atom_test::TEST_ATOM three(CDB_ATOM_WYVERNEL_FF_ENUM, 3, 1);
    const CDB_RE_DEV_LOCATION loc(0x80000009u);
    // This atom joins no netlist, so the test owns it. Being declared after the atom it refers to,
    // it is destroyed first.
    std::unique_ptr<CDB_RE_ATOM> re(CDB_RE_NETLIST::create_atom(&three, &loc));
    const CDB_RE_TERM_ITERATOR begin = hook->begin_iterm(re.get());
    const CDB_RE_TERM_ITERATOR end = hook->end_iterm(re.get());
    // The range covers positions and not connections: three empty inputs still give 3.
    EXPECT_EQ(end.get_index() - begin.get_index(), 3u);
    EXPECT_FALSE(begin == end);  // same array: comparable
    // An empty position yields a null pointer, so code that walks the range must check each
    // element before using it.
    EXPECT_EQ(*begin, nullptr);
    EXPECT_EQ(hook->end_oterm(re.get()).get_index() - hook->begin_oterm(re.get()).get_index(), 1u);
    // Wires answer their own ranges.
    EXPECT_EQ(hook->end_iterm(m_w2).get_index(), 3u);
}

}  // namespace
