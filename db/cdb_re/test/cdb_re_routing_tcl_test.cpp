// The routing Tcl package's modification context, node names and query
// commands, in a real Tcl interpreter over the scenario fixture's store.
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_tcl.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_re/test/cdb_re_routing_tcl_fixture.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace cdb_re_routing_tcl;
using cdb_re_routing_tcl_test::CDB_RE_ROUTING_TCL_FIXTURE;
using cdb_re_routing_tcl_test::TCL_RESULT;

// Tests compare this text whole, so it has to match the package's message to the letter. The same
// message is expected before the first initialize, after finalize, and after the recorded store
// has been destroyed.
constexpr const char* NOT_INITIALIZED =
    "ERROR: initialize_routing_modifications has not been called yet or it has already been finalized";

// The base SetUp loads the package and records the store but opens no context. Each test can
// therefore still edit `routing`, and calls init() once the store has the shape it wants.
class CdbReRoutingTcl : public CDB_RE_ROUTING_TCL_FIXTURE {
  protected:
    // An ASSERT here returns from init() only, not from the test that called it. After a failure
    // the test carries on, with the failure already recorded.
    void init() {
        const TCL_RESULT r = eval("initialize_routing_modifications");
        ASSERT_EQ(r.code, TCL_OK) << r.text;
        ASSERT_NE(cdb_re_get_routing_tcl_data(), nullptr);
    }
    // Dereferences the open context, so init() has to come first. The reference is good only until
    // the context is finalized or its store is destroyed.
    const CDB_RE_ROUTING_TCL_DATA& data() const { return *cdb_re_get_routing_tcl_data(); }
    static std::string gid_text(std::uint32_t gid) { return std::to_string(gid); }
    // The text goes into the message exactly as the command received it, without the braces or
    // escapes that quoted() adds for Tcl.
    static std::string invalid_node(const std::string& text) {
        return "ERROR: Net or routing element \"" + text + "\" does not exist in the routing";
    }
};

// ---------------------------------------------------------------- names
TEST_F(CdbReRoutingTcl, ElementNamesPrintAndParseBack) {
    // Output pins, wires and an input pin are covered. Each name is checked against the device's
    // own name before it is parsed back, so a printer and parser that shared the same mistake
    // would still fail.
    for (std::uint32_t gid : {out1, w1, in_a, w4}) {
        const std::string name = get_gid_name(gid, *route_info);
        EXPECT_EQ(name, re_name(gid));
        EXPECT_EQ(get_gid_by_name(name, *route_info), gid) << name;
    }
    // "re LCELL:X3Y3Z0I<n>": the kind in any letter case, leading zeros,
    // surrounding text.
    const DYGR_ROUTE_ELEMENT* pin = route_info->get_route_element(out3);
    // out3 is output_pin(3, 3), the pin of the first logic cell of that tile, which gives X3, Y3
    // and Z0. The index is read from the device instead of being assumed.
    const std::string tail = ":X3Y3Z0I" + std::to_string(pin->get_index());
    EXPECT_EQ(get_gid_by_name("re lcell" + tail, *route_info), out3);
    EXPECT_EQ(get_gid_by_name("re LCell:X03Y003Z0I0" + std::to_string(pin->get_index()), *route_info), out3);
    EXPECT_EQ(get_gid_by_name("{re LCELL" + tail + "} trailing", *route_info), out3);

    const std::uint32_t none = DEV_ILLEGAL_GLOBAL_ID;
    // Each name breaks one rule: no index, an unknown kind, the kind INVALID, a coordinate too
    // large, a tile outside the 4 x 4 die, or no "re " prefix. 4294967299 is 2^32 + 3, so a parser
    // that kept only 32 bits would read X3 and wrongly find out3.
    for (const std::string& bad :
         std::vector<std::string>{"re LCELL:X3Y3Z0", "re NOKIND" + tail, "re INVALID" + tail,
                                  "re LCELL:X4294967299Y3Z0I" + std::to_string(pin->get_index()),
                                  "re LCELL:X99999999999999999999999Y1Z0I0", "re LCELL:X9Y9Z0I0", "LCELL" + tail}) {
        EXPECT_EQ(get_gid_by_name(bad, *route_info), none) << bad;
    }

    MSG_EXPECT_INTERNAL_ERROR_IN(get_gid_name(DEV_ILLEGAL_GLOBAL_ID, *route_info), "CDB_RE",
                                 "gid != DEV_ILLEGAL_GLOBAL_ID", "db/cdb_re/cdb_re_routing_tcl");
    MSG_EXPECT_INTERNAL_ERROR(get_gid_name(5, *route_info), "CDB_RE", "dygr_is_router_id(gid)");
    // A gid past the die's elements has no kind.
    MSG_EXPECT_INTERNAL_ERROR(get_gid_name(0xFFFFFFF0u, *route_info), "CDB_RE", "Invalid element 0");
    // n_gap is a virtual node, so it has no terminal to take a name from.
    MSG_EXPECT_INTERNAL_ERROR(get_net_name(routing.get_node(n_gap)), "CDB_RE", "Node is not an atom port");
    EXPECT_EQ(get_net_name(routing.get_node(n_a)), "net top|a DB_IPORT_DATAIN[0]");
    EXPECT_EQ(get_net_name(routing.get_node(n_src)), "net top|src_q DB_OPORT_REGOUT[0]");
    // A record whose terminal was not found when the store was attached.
    cdb_re_routing_state(routing).m_atom_ports.ports[static_cast<std::size_t>(routing.get_payload(n_a).m_id)] = nullptr;
    // The name is looked up through the port table by the payload's id. The same node printed its
    // name a few lines above, so this check has to stay after that one: the table entry is now
    // null.
    MSG_EXPECT_INTERNAL_ERROR(get_net_name(routing.get_node(n_a)), "CDB_RE", "iterm != 0");
}

TEST_F(CdbReRoutingTcl, ConnectivityFollowsTheDevice) {
    // The test is for one direct device edge in the driving direction. out1 reaches in_a only
    // through w1, so that pair is false, and so is w1 to out1, which runs against the edge.
    EXPECT_TRUE(is_connected(out1, w1, *route_info));
    EXPECT_TRUE(is_connected(w1, w2, *route_info));
    EXPECT_TRUE(is_connected(w1, in_a, *route_info));
    EXPECT_FALSE(is_connected(w1, out1, *route_info));
    EXPECT_FALSE(is_connected(out1, in_a, *route_info));
    // An input pin drives nothing.
    EXPECT_FALSE(is_connected(in_a, w1, *route_info));
}

// ---------------------------------------------------------------- the context
TEST_F(CdbReRoutingTcl, ContextIndexesElementsAndNamesPorts) {
    // A second node of w1's gid (erasure aside, duplicates are possible):
    // the index keeps the lower id.
    const int duplicate = cdb_re_routing_test::add_element(routing, n_in_b, w1);
    // Sink a reached twice: named once, resolving to its first node.
    const int second_a = cdb_re_routing_test::add_sink(routing, n_in_b, cdb_re_routing_test::d(a));
    // Both extra nodes are added before this call, so the maps of the new context have to cope
    // with the repeated gid and the repeated sink name.
    init();
    const CDB_RE_ROUTING_TCL_DATA& ctx = data();
    EXPECT_EQ(&ctx.m_routing, &routing);
    EXPECT_EQ(ctx.m_modifier.get_name(), "cdb_re_routing_tcl_modifications");
    // The store holds thirteen element nodes: five in net 1, two in net 2, three in net 3, two in
    // net 4, and the duplicate of w1. The duplicate shares its gid with n_w1, which leaves twelve
    // entries.
    EXPECT_EQ(ctx.m_gid_to_node.size(), 12u);
    EXPECT_EQ(ctx.m_gid_to_node.at(w1), n_w1);
    EXPECT_EQ(ctx.m_gid_to_node.at(w4), n_w4);
    EXPECT_EQ(ctx.m_gid_to_node.at(in_f), n_in_f);
    EXPECT_GT(duplicate, n_w1);
    // Register port nodes are in no map.
    EXPECT_EQ(ctx.m_iterm_by_name.size(), 5u);
    // The three are src, c and hsrc; net 4 adds none because its root is virtual. The five sinks
    // above are a, b, d, e and f, with the second node of a adding no entry.
    EXPECT_EQ(ctx.m_oterm_by_name.size(), 3u);
    EXPECT_FALSE(ctx.m_iterm_by_name.contains(sink_name(hipi)));
    EXPECT_FALSE(ctx.m_oterm_by_name.contains(source_name(hipi)));

    // `by_id` chooses how an element is given, as a gid number or as an "re " name. An `expected`
    // of -1 means that no node is found.
    struct CASE {
        std::string name;
        bool by_id;
        int expected;
    };
    // Port names work in both modes, while "re " names need by_id false and gid numbers need it
    // true. In a number, leading blanks and trailing letters are ignored. 4294967296 is 2^32 and
    // would become gid 0 if cut to 32 bits. The last pin exists on the device, but no net uses it.
    const CASE cases[] = {
        {sink_name(a), false, n_a},
        {sink_name(a), true, n_a},
        {source_name(src), false, n_src},
        {re_name(w1), false, n_w1},
        {gid_text(w4), true, n_w4},
        {"  " + gid_text(w4) + "xyz", true, n_w4},
        {gid_text(w4), false, -1},
        {re_name(w1), true, -1},
        {sink_name(hipi), false, -1},
        {source_name(hipi), false, -1},
        {"net top|nothing DB_IPORT_DATAIN[0]", false, -1},
        {"abc", true, -1},
        {"-1", true, -1},
        {"4294967296", true, -1},
        {"99999999999999999999999", true, -1},
        {re_name(output_pin(1, 1)), false, -1},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(get_node_id_from_name(c.name, ctx, c.by_id), c.expected) << c.name << " by_id " << c.by_id;
    }
    // Confirms that n_a, the node the name resolved to above, is the lower of the two ids for sink
    // a.
    EXPECT_LT(n_a, second_a);
}

// ---------------------------------------------------------------- lifecycle
TEST_F(CdbReRoutingTcl, CommandsNeedAnOpenContext) {
    // The arguments are well formed, but x, a and b name no node. Getting this message instead of
    // one about an invalid node shows that the context is checked before any lookup.
    for (const char* script : {"finalize_routing_modifications", "get_routing_sources", "get_routing_sinks -gid",
                               "get_routing_fanin -node x", "get_routing_fanout -node x", "remove_routing -from x",
                               "insert_routing -node_list {a b}"}) {
        const TCL_RESULT r = eval(script);
        EXPECT_EQ(r.code, TCL_ERROR) << script;
        EXPECT_EQ(r.text, NOT_INITIALIZED) << script;
    }
    // Option errors come from the Tcl layer first; help answers 0.
    EXPECT_EQ(eval("get_routing_fanin").code, TCL_ERROR);
    EXPECT_EQ(eval("get_routing_sources -bogus").code, TCL_ERROR);
    EXPECT_EQ(eval("get_routing_sources -h").code, TCL_OK);
    EXPECT_EQ(cdb_re_get_routing_tcl_data(), nullptr);
}

TEST_F(CdbReRoutingTcl, InitializeFinalizeAndInitializeAgain) {
    init();
    CDB_RE_ROUTING_TCL_DATA* const first = cdb_re_get_routing_tcl_data();
    TCL_RESULT r = eval("initialize_routing_modifications");
    EXPECT_EQ(r.code, TCL_ERROR);
    EXPECT_EQ(r.text, "ERROR: Routing modifications have already been initialized");
    // The refused second call must leave the open context in place, so the pointer is compared as
    // well as the error.
    EXPECT_EQ(cdb_re_get_routing_tcl_data(), first);

    r = eval("finalize_routing_modifications");
    EXPECT_EQ(r.code, TCL_OK);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(cdb_re_get_routing_tcl_data(), nullptr);
    // Finalizing closes the context but keeps the store recorded. That is why the init() below
    // works without recording the store again.
    EXPECT_EQ(cdb_re_get_routing_for_tcl_modifications(), &routing);
    EXPECT_EQ(eval("get_routing_sources").text, NOT_INITIALIZED);
    init();
}

TEST_F(CdbReRoutingTcl, InitializeNeedsARecordedStoreAndADevice) {
    // Removes only the record; the store itself lives on and is recorded again below for the
    // device check.
    cdb_re_clear_routing_for_tcl_modifications();
    TCL_RESULT r = eval("initialize_routing_modifications");
    EXPECT_EQ(r.code, TCL_ERROR);
    EXPECT_EQ(r.text, "ERROR: The current flow does not support routing modifications");

    cdb_re_set_routing_for_tcl_modifications(routing);
    const DEV_DEVICE* const current = DMGR_UTILITY::get_current_device();
    DMGR_UTILITY::set_current_device(nullptr);
    r = eval("initialize_routing_modifications");
    // The device is put back before the checks, so the rest of the test and TearDown run with the
    // fixture's device current.
    DMGR_UTILITY::set_current_device(current);
    EXPECT_EQ(r.code, TCL_ERROR);
    EXPECT_EQ(r.text, "ERROR: The device is not loaded");
    EXPECT_EQ(cdb_re_get_routing_tcl_data(), nullptr);
}

// A recorded store that is destroyed takes the record and an open context
// with it; the package then behaves as if nothing was recorded.
TEST_F(CdbReRoutingTcl, DestroyedStoreIsForgotten) {
    // The first pass destroys the store while a context is open on it, the second while it is only
    // recorded. Both must end in the same state.
    for (const bool open : {true, false}) {
        // Held by pointer so that the test decides when the store is destroyed. Recording it
        // replaces the fixture's store as the target of initialize.
        auto other = std::make_unique<CDB_RE_ROUTING>();
        cdb_re_routing_state(*other).m_atom_netlist = &netlist;
        const int root = cdb_re_routing_test::add_source(*other, cdb_re_routing_test::q(src));
        cdb_re_routing_test::add_element(*other, root, out1);
        cdb_re_set_routing_for_tcl_modifications(*other);
        if (open) {
            init();
            // A single source proves that the context reads `other`: the fixture's store would
            // list src, c, hsrc and w5. Even with -gid a port is given by name.
            EXPECT_EQ(split(eval("get_routing_sources -gid").text), std::vector<std::string>{source_name(src)});
        }
        // The package must drop its pointers during this destruction. Otherwise the calls below
        // would return the address of a store that no longer exists.
        other.reset();
        EXPECT_EQ(cdb_re_get_routing_tcl_data(), nullptr);
        EXPECT_EQ(cdb_re_get_routing_for_tcl_modifications(), nullptr);
        const TCL_RESULT r = eval("initialize_routing_modifications");
        EXPECT_EQ(r.code, TCL_ERROR);
        EXPECT_EQ(r.text, "ERROR: The current flow does not support routing modifications");
        EXPECT_EQ(eval("get_routing_sinks").text, NOT_INITIALIZED);
    }
    // Another store's destruction leaves the record and the context alone.
    cdb_re_set_routing_for_tcl_modifications(routing);
    init();
    { CDB_RE_ROUTING unrelated; }
    // `unrelated` was built and destroyed on the line above without ever being recorded, so its
    // end must change nothing here.
    EXPECT_NE(cdb_re_get_routing_tcl_data(), nullptr);
    EXPECT_EQ(cdb_re_get_routing_for_tcl_modifications(), &routing);
}

// ---------------------------------------------------------------- queries
TEST_F(CdbReRoutingTcl, SourcesAndSinks) {
    // A lone routing element: a root and a leaf of its own.
    const std::uint32_t lone = output_pin(1, 1);
    // Inserted before init() so the context sees it. As the last root added, it also comes last in
    // both lists.
    cdb_re_routing_state(routing).m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD::from_router_index(lone));
    init();
    // Sources follow the order of the roots. The output node of hipi is a root in the store but is
    // not listed, because the skip view joins it to the net of hsrc. The virtual source of net 4
    // is shown as w5, the element below it.
    EXPECT_EQ(
        split(eval("get_routing_sources").text),
        (std::vector<std::string>{source_name(src), source_name(c), source_name(hsrc), re_name(w5), re_name(lone)}));
    EXPECT_EQ(
        split(eval("get_routing_sources -gid").text),
        (std::vector<std::string>{source_name(src), source_name(c), source_name(hsrc), gid_text(w5), gid_text(lone)}));
    // The dangling end of net 2 is reported as the element above it; the
    // register's input node shows the routing it drives.
    EXPECT_EQ(split(eval("get_routing_sinks").text),
              (std::vector<std::string>{sink_name(a), sink_name(b), sink_name(d), re_name(w3), sink_name(e),
                                        sink_name(f), re_name(lone)}));
    // -g is accepted as a short form of -gid. Only w3 and the lone pin change to numbers; the
    // sinks keep their names.
    EXPECT_EQ(split(eval("get_routing_sinks -g").text),
              (std::vector<std::string>{sink_name(a), sink_name(b), sink_name(d), gid_text(w3), sink_name(e),
                                        sink_name(f), gid_text(lone)}));
}

TEST_F(CdbReRoutingTcl, FaninAndFanout) {
    init();
    struct CASE {
        std::string script;
        std::vector<std::string> expected;
    };
    // The fan-in of w4 is out3 because the query steps across the register pair of hipi, and the
    // fan-out of out3 is w4 for the same reason. Sink d hangs below the virtual gap, so its fan-in
    // is empty. The fan-out of in_a is sink a by name, but an empty list with -gid.
    const CASE cases[] = {
        // fan-in: one value, empty at a source and below a virtual node
        {"get_routing_fanin -node " + quoted(sink_name(a)), {re_name(in_a)}},
        {"get_routing_fanin -n " + quoted(sink_name(a)) + " -g", {gid_text(in_a)}},
        {"get_routing_fanin -no " + quoted(re_name(out1)), {source_name(src)}},
        {"get_routing_fanin -node " + quoted(source_name(src)), {}},
        {"get_routing_fanin -node " + quoted(sink_name(d)), {}},
        {"get_routing_fanin -node " + quoted(re_name(w5)), {}},
        {"get_routing_fanin -nod " + gid_text(w4) + " -gid", {gid_text(out3)}},
        // fan-out: children in order, virtual ones left out
        {"get_routing_fanout -n " + quoted(source_name(src)), {re_name(out1)}},
        {"get_routing_fanout -node " + quoted(re_name(w1)), {re_name(in_a), re_name(w2)}},
        {"get_routing_fanout -g -n " + gid_text(w1), {gid_text(in_a), gid_text(w2)}},
        {"get_routing_fanout -node " + quoted(re_name(in_a)), {sink_name(a)}},
        {"get_routing_fanout -gid -node " + gid_text(in_a), {}},
        {"get_routing_fanout -node " + quoted(re_name(out2)), {re_name(w3)}},
        {"get_routing_fanout -node " + quoted(re_name(out3)), {re_name(w4)}},
        {"get_routing_fanout -node " + quoted(sink_name(b)), {}},
    };
    for (const CASE& c : cases) {
        const TCL_RESULT r = eval(c.script);
        EXPECT_EQ(r.code, TCL_OK) << c.script << ": " << r.text;
        // Fan-in returns one bare value, not a list. Its names contain spaces, so split() would
        // cut "re ..." into two words; the raw text is compared instead. Fan-out returns a real
        // list and is split.
        if (c.script.rfind("get_routing_fanin", 0) == 0) {
            EXPECT_EQ(r.text, c.expected.empty() ? "" : c.expected[0]) << c.script;
        } else {
            EXPECT_EQ(split(r.text), c.expected) << c.script;
        }
    }
    // "re " names with the kind in other letter case name the same element.
    std::string mixed = re_name(w1);
    // Starts after "re " and stops at the colon, lowering every second character of the kind;
    // H_WIRE would become h_wIrE. The cast to unsigned char is needed because std::tolower is
    // undefined for negative values.
    for (std::size_t i = 3; i < mixed.find(':'); i += 2) {
        mixed[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(mixed[i])));
    }
    // Without a real change of case the query below would only repeat an earlier one, so the test
    // stops here if the loop altered nothing.
    ASSERT_NE(mixed, re_name(w1));
    EXPECT_EQ(split(eval("get_routing_fanout -node " + quoted(mixed)).text),
              (std::vector<std::string>{re_name(in_a), re_name(w2)}));
}

TEST_F(CdbReRoutingTcl, UnknownNodesAreInvalid) {
    init();
    // The hipi port is refused because register ports are in no map, the pin of tile (1, 1)
    // because no net uses it, and the gid of w1 because -gid is not given. The last value holds a
    // quote, brackets and a dollar sign, which must come back in the message unevaluated.
    const std::string values[] = {"re NOKIND:X0Y0Z0I0",
                                  "re H_WIRE:X99999999999999999999999Y0Z0I0",
                                  "net top|nothing DB_IPORT_DATAIN[0]",
                                  sink_name(hipi),
                                  re_name(output_pin(1, 1)),
                                  gid_text(w1),
                                  "x\" [exit 9] $y"};
    for (const std::string& value : values) {
        for (const char* command : {"get_routing_fanin", "get_routing_fanout"}) {
            const TCL_RESULT r = eval(std::string(command) + " -node " + quoted(value));
            EXPECT_EQ(r.code, TCL_ERROR) << command << " " << value;
            EXPECT_EQ(r.text, invalid_node(value)) << command;
        }
    }
    // With -gid: texts that are no 32-bit decimal number.
    for (const std::string value : {"abc", "4294967296", "99999999999999999999999", "-2147483648"}) {
        // 4294967296 is one more than the largest 32-bit number. -2147483648 would fit a signed
        // 32-bit integer, but a gid is unsigned, so it is refused too.
        const TCL_RESULT r = eval("get_routing_fanout -gid -node " + quoted(value));
        EXPECT_EQ(r.code, TCL_ERROR) << value;
        EXPECT_EQ(r.text, invalid_node(value));
    }
    // A gid above 32 bits does not wrap onto a small one.
    const TCL_RESULT wrapped = eval("get_routing_fanout -gid -node " + std::to_string(0x100000000ull + w1));
    // The low 32 bits of this number are exactly w1, which is in the routing. A parser that cut
    // the value short would therefore find a node and answer TCL_OK.
    EXPECT_EQ(wrapped.code, TCL_ERROR);
}

// A routing register whose pair is missing from the store's map: the queries
// fail without an exception reaching Tcl.
TEST_F(CdbReRoutingTcl, BrokenRegisterPairFailsTheQuery) {
    // A reference into the store's own port records, so the edits below change what the queries
    // will read.
    auto& records = cdb_re_routing_state(routing).m_atom_ports.port_info;
    // Both halves of the pair are altered because the queries cross it from both sides: the fan-in
    // of w4 goes from the output node to the input node, and the fan-out of out3 goes the other
    // way.
    records[static_cast<std::size_t>(routing.get_payload(n_hipi_out).m_id)].m_hipi_offset =
        CDB_RE_ROUTING_PORT_INFO::HIPI_OFFSET_IN_MAP;
    records[static_cast<std::size_t>(routing.get_payload(n_hipi_in).m_id)].m_hipi_offset =
        CDB_RE_ROUTING_PORT_INFO::HIPI_OFFSET_IN_MAP;
    // Opening the context must still succeed with the broken pair; the failure shows only when a
    // query has to cross it.
    init();
    TCL_RESULT r = eval("get_routing_fanin -node " + quoted(re_name(w4)));
    EXPECT_EQ(r.code, TCL_ERROR);
    EXPECT_EQ(r.text, invalid_node(re_name(w4)));
    r = eval("get_routing_fanout -node " + quoted(re_name(out3)));
    EXPECT_EQ(r.code, TCL_ERROR);
    EXPECT_EQ(r.text, invalid_node(re_name(out3)));
    r = eval("get_routing_sinks");
    EXPECT_EQ(r.code, TCL_ERROR);
    // This command takes no node, so there is no name to put into the invalid node message and a
    // different text is expected.
    EXPECT_EQ(r.text, "Key not found");
}

}  // namespace
