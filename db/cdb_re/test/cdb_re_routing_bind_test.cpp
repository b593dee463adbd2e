// Binding a routing store to an atom netlist (attach, re-binding after the
// netlist recreated its terminals, bak-store names) and the routing checks
// is_complete / is_consistent with their debug lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using cdb_atom_test::TEST_ATOM;

// Checks how a routing store is tied to an atom netlist and what its own checks report. The
// fixture builds a small netlist of registers, and its helpers write port records, forest nodes
// and terminal maps straight into the store's state, in step with whether the store is attached.
// The attach tests start from a detached store or one that holds names and look at the records,
// terminals and maps afterwards; the check tests attach first, build a routing and compare
// verdicts and debug lines. Node ids count up from 0 in build order, and the expected messages
// quote them.
constexpr CDB_RE_ROUTING_HIPI_SPLIT SPLIT{};

CDB_ATOM_ITERM* d_of(CDB_ATOM_NODE* ff) { return ff->get_input_term_by_type(DB_IPORT_DATAIN, 0); }
CDB_ATOM_OTERM* q_of(CDB_ATOM_NODE* ff) { return ff->get_output_term_by_type(DB_OPORT_REGOUT, 0); }

// Sets the top bit through unsigned and returns the result as int, so gid(7) is 0x80000007, a
// negative number. The tests compare it with the id kept in an element's payload.
int gid(int router_index) { return static_cast<int>(static_cast<unsigned>(router_index) | 0x80000000u); }

// A RAM block whose WYSIWYG type is known, so its data inputs read as a bus.
class BUS_ATOM : public TEST_ATOM {
  public:
    BUS_ATOM() : TEST_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM) {}
    CDB_WYSIWYG_TYPE get_wysiwyg_type() const override { return CDB_WYSIWYG_WYVERNEL_RAM_BLOCK_ENUM; }
};

// Netlist: registers src, other, a, b, c (q outputs, d inputs); src.q drives
// a.d and b.d; c.d is left unconnected; other.q drives nothing.
class CdbReRoutingBind : public testing::Test {
  public:  // the check cases below build through these helpers
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        // The expected messages are level 2 debug lines, so the level is raised here, and TearDown
        // clears the setting again.
        cfg_set_value("msg_debug_level_CDB_RE", "2");
        msg_debug_capture_clear();
        // The flag is process-wide; these tests use the real terminal names.
        m_unit_test_mode = l_unit_test_mode;
        l_unit_test_mode = false;

        netlist.set_namespace(ns.get());
        src = add_ff("src");
        other = add_ff("other");
        a = add_ff("a");
        b = add_ff("b");
        c = add_ff("c");
        q_of(src)->insert_fanout(d_of(a));
        q_of(src)->insert_fanout(d_of(b));
    }
    // Puts back the process-wide settings that SetUp changed; left as they are, they would carry
    // over into later tests in the same program.
    void TearDown() override {
        l_unit_test_mode = m_unit_test_mode;
        cfg_clear_value("msg_debug_level_CDB_RE");
        msg_set_stderr_echo(m_echo);
    }

    CDB_ATOM_NODE* add_atom(CDB_ATOM_NODE* atom, const char* name) {
        return cdb_atom_test::add_named_atom(netlist, *ns, atom, name);
    }
    // A register whose q output is named "<name>_q".
    CDB_ATOM_NODE* add_ff(const char* name) {
        CDB_ATOM_NODE* ff = add_atom(cdb_atom_test::make_ff(), name);
        // The output gets a name of its own because stored names refer to it: "top|src_q" has to
        // resolve to the q output of src.
        q_of(ff)->set_instance_name(HDB_INSTANCE_NAME::create_name(
            ns->get_action_pt_tree(), (std::string(name) + "_q").c_str(), 0, 0, ns->get_source_components(), true));
        return ff;
    }

    // Store building through the records and maps directly, as the building
    // operations leave them on an attached store.
    int record(const CDB_RE_ROUTING_PORT_INFO& info, void* term) {
        // Records and terminals are parallel lists: index k means the same port in both. A
        // detached store has no terminals, so there the second list stays empty until attaching
        // fills it. The record is pushed before the size is read, so the returned index is that of
        // the new record.
        cdb_re_routing_state(routing).m_atom_ports.port_info.push_back(info);
        if (routing.is_attached()) cdb_re_routing_state(routing).m_atom_ports.ports.push_back(term);
        return static_cast<int>(routing.get_atom_ports().port_info.size()) - 1;
    }
    int source(const CDB_ATOM_OTERM* oterm) {
        const int k =
            record(CDB_RE_ROUTING_PORT_INFO(CDB_ATOM_LOGICAL_PORT(oterm)), const_cast<CDB_ATOM_OTERM*>(oterm));
        const int id = cdb_re_routing_state(routing).m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD(k));
        // The map entry is made on an attached store only; for a detached one, attaching has to
        // build the map itself, which the reload test relies on.
        if (routing.is_attached()) cdb_re_routing_state(routing).m_oterm_map.insert_impl(oterm, id);
        return id;
    }
    int sink(int parent, const CDB_ATOM_ITERM* iterm) {
        const int k =
            record(CDB_RE_ROUTING_PORT_INFO(CDB_ATOM_LOGICAL_PORT(iterm)), const_cast<CDB_ATOM_ITERM*>(iterm));
        const int id = cdb_re_routing_state(routing).m_forest.append_child(parent, CDB_RE_ROUTING_PAYLOAD(k));
        // An input maps to a list of nodes, since one input can be reached at several places in
        // the routing, while an output maps to a single node id.
        if (routing.is_attached()) cdb_re_routing_state(routing).m_iterm_map[iterm].push_back(id);
        return id;
    }
    // Elements carry their router index in the payload and need no port record or map entry.
    // Passing KGL::INVALID_ID as the parent makes the node a root.
    int element(int parent, int router_index) {
        const CDB_RE_ROUTING_PAYLOAD payload = CDB_RE_ROUTING_PAYLOAD::from_router_index(router_index);
        return parent == KGL::INVALID_ID ? cdb_re_routing_state(routing).m_forest.insert_root(payload)
                                         : cdb_re_routing_state(routing).m_forest.append_child(parent, payload);
    }
    int virtual_node(int parent) {
        return parent == KGL::INVALID_ID
                   ? cdb_re_routing_state(routing).m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD::make_virtual())
                   : cdb_re_routing_state(routing).m_forest.append_child(parent,
                                                                         CDB_RE_ROUTING_PAYLOAD::make_virtual());
    }
    // A bak-store node named `name`.
    int named(int parent, const std::string& name) {
        cdb_re_routing_state(routing).m_bak_port_info.push_back(name);
        // The payload is the index of the name just pushed. Attaching makes the port records in
        // the same order, so the third name becomes record 2.
        const CDB_RE_ROUTING_PAYLOAD payload(static_cast<int>(cdb_re_routing_state(routing).m_bak_port_info.size()) -
                                             1);
        return parent == KGL::INVALID_ID ? cdb_re_routing_state(routing).m_forest.insert_root(payload)
                                         : cdb_re_routing_state(routing).m_forest.append_child(parent, payload);
    }

    static std::vector<std::string> debug_lines() {
        std::vector<std::string> lines;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.module_tag == "CDB_RE" && line.level == MSG_D_LEVEL_2) lines.push_back(line.text);
        }
        return lines;
    }
    // The form in which the checks name a terminal, such as "top|a|DB_IPORT_DATAIN". It differs
    // from the stored names, which read "top|a d".
    static std::string name(const char* atom, const char* port) { return std::string("top|") + atom + "|" + port; }

    DYGR_SCOPED_DEVICE device;
    // Members are destroyed in reverse order, so the store goes before the netlist it points to,
    // and the netlist before the namespace set on it. Reordering these declarations would break
    // that.
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    CDB_RE_ROUTING routing;
    CDB_ATOM_NODE* src = nullptr;
    CDB_ATOM_NODE* other = nullptr;
    CDB_ATOM_NODE* a = nullptr;
    CDB_ATOM_NODE* b = nullptr;
    CDB_ATOM_NODE* c = nullptr;

  private:
    bool m_echo = true;
    bool m_unit_test_mode = false;
};

// ---------------------------------------------------------------- attaching

TEST_F(CdbReRoutingBind, AttachSameOrNullIsHarmlessAndASecondNetlistIsAnInternalError) {
    routing.attach_atom_netlist(nullptr, CDB_TRAVERSE::LOCAL);
    EXPECT_FALSE(routing.is_attached());
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    const int root = source(q_of(src));
    sink(element(root, 5), d_of(a));
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    // Two records were made, one for src.q and one for a.d; a second attach that bound them again
    // by appending would give four.
    EXPECT_EQ(routing.get_atom_ports().ports.size(), 2u);
    EXPECT_EQ(routing.get_oterm_mapping(q_of(src), CDB_ATOM_LOGICAL_PORT(q_of(src)), SPLIT), root);

    // A different netlist is refused even though it is empty, and the store must still point to
    // the first one afterwards.
    CDB_ATOM_NETLIST second;
    MSG_EXPECT_INTERNAL_ERROR_IN(routing.attach_atom_netlist(&second, CDB_TRAVERSE::LOCAL), "CDB_RE",
                                 "m_atom_netlist == nullptr", "db/cdb_re/cdb_re_routing");
    EXPECT_EQ(routing.get_atom_netlist(), &netlist);
}

// A store read back from the database holds records and trees only: attaching
// binds every record to its terminal and gives the terminals their nodes back.
TEST_F(CdbReRoutingBind, AttachAfterReloadBindsRecordsAndRestoresTheTerminalMaps) {
    const int root = source(q_of(src));  // detached: records, no terminals, no maps
    const int wire = element(root, 5);
    const int sink_a = sink(wire, d_of(a));
    const int sink_b = sink(wire, d_of(b));
    // A record of an atom the netlist does not have.
    const int gone = sink(wire, d_of(c));
    // The record is changed by hand to an atom id that no atom here has, while its node stays in
    // the tree.
    cdb_re_routing_state(routing).m_atom_ports.port_info[routing.get_payload(gone).m_id].m_atom_id = 0x7777;
    cdb_re_routing_state(routing).m_oterm_map.clear();
    cdb_re_routing_state(routing).m_iterm_map.clear();
    ASSERT_TRUE(routing.get_atom_ports().ports.empty());

    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    const auto& ports = cdb_re_routing_state(routing).m_atom_ports.ports;
    // The unknown atom still takes a place: its terminal is null, so the indexes held in the node
    // payloads go on matching the list.
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_EQ(ports[0], q_of(src));
    EXPECT_EQ(ports[1], d_of(a));
    EXPECT_EQ(ports[2], d_of(b));
    EXPECT_EQ(ports[3], nullptr);
    EXPECT_EQ(routing.get_oterm_mapping(q_of(src), CDB_ATOM_LOGICAL_PORT(q_of(src)), SPLIT), root);
    const auto& a_nodes = routing.get_iterm_mappings(d_of(a), CDB_ATOM_LOGICAL_PORT(d_of(a)), SPLIT);
    ASSERT_EQ(a_nodes.size(), 1u);
    EXPECT_EQ(a_nodes[0], sink_a);
    EXPECT_EQ(routing.get_iterm_mappings(d_of(b), CDB_ATOM_LOGICAL_PORT(d_of(b)), SPLIT)[0], sink_b);
}

TEST_F(CdbReRoutingBind, UpdateAtomPointersFollowsRecreatedTerminals) {
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    const int root = source(q_of(src));
    const int sink_a = sink(element(root, 5), d_of(a));

    // The netlist recreates a.d: same atom, port and literal, new object.
    CDB_ATOM_ITERM* old_d = d_of(a);
    // The old terminal leaves the driver's fanout before the new one takes its slot; otherwise
    // src.q would go on driving both.
    old_d->remove_fanin();
    CDB_ATOM_ITERM* new_d = a->create_input_term(DB_IPORT_DATAIN);
    new_d->set_usage_as(DB_IPORT_DATAIN);
    a->set_input_term_by_type(new_d, DB_IPORT_DATAIN, 0);
    q_of(src)->insert_fanout(new_d);
    // Keeps the old terminal alive until the test ends. Its address therefore cannot be reused by
    // another object, and looking it up in the map below gives a clear answer.
    std::unique_ptr<CDB_ATOM_ITERM> old_owner(old_d);

    routing.update_atom_pointers(CDB_TRAVERSE::LOCAL);
    // The records keep their indexes: 0 is the source and 1 the sink. Just the terminal behind
    // record 1 changes.
    EXPECT_EQ(routing.get_atom_ports().ports[1], new_d);
    EXPECT_EQ(routing.get_atom_ports().ports[0], q_of(src));
    const auto& nodes = routing.get_iterm_mappings(new_d, CDB_ATOM_LOGICAL_PORT(new_d), SPLIT);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0], sink_a);
    // An entry left under the old terminal would be keyed by a pointer that dangles once the
    // netlist frees the object.
    EXPECT_FALSE(cdb_re_routing_state(routing).m_iterm_map.contains(old_d));
    EXPECT_EQ(routing.get_oterm_mapping(q_of(src), CDB_ATOM_LOGICAL_PORT(q_of(src)), SPLIT), root);
    EXPECT_TRUE(routing.is_consistent(true));
}

// Names A (an output), B (an input) and C (nothing): C's routing elements
// become roots of their own, a leaf C goes, and the store stops being a bak store.
TEST_F(CdbReRoutingBind, AttachResolvesBakNamesAndDropsTheRoutingOfUnknownNames) {
    const int root_a = named(KGL::INVALID_ID, "top|src_q");
    const int wire = element(root_a, 5);
    named(wire, "top|a d");
    named(wire, "top|nowhere d");  // a missing leaf
    // This name is a root with children: elements 7 and 8 have to survive its removal as a tree of
    // their own, while the sink directly below it goes with it.
    const int root_c = named(KGL::INVALID_ID, "top|missing");
    const int kept = element(root_c, 7);
    element(kept, 8);
    named(root_c, "top|b d");

    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    EXPECT_TRUE(cdb_re_routing_state(routing).m_bak_port_info.empty());
    const auto& info = cdb_re_routing_state(routing).m_atom_ports.port_info;
    // One record for each of the five names, in the order they were added. Names that resolve to
    // nothing get a default record, and the last one is bound even though its node has been
    // dropped.
    ASSERT_EQ(info.size(), 5u);
    EXPECT_TRUE(info[0].matches(CDB_ATOM_LOGICAL_PORT(q_of(src))));
    EXPECT_TRUE(info[1].matches(CDB_ATOM_LOGICAL_PORT(d_of(a))));
    EXPECT_EQ(info[2], CDB_RE_ROUTING_PORT_INFO());
    EXPECT_EQ(info[3], CDB_RE_ROUTING_PORT_INFO());
    EXPECT_TRUE(info[4].matches(CDB_ATOM_LOGICAL_PORT(d_of(b))));
    EXPECT_EQ(routing.get_atom_ports().ports[0], q_of(src));
    EXPECT_EQ(routing.get_atom_ports().ports[1], d_of(a));

    // Roots now: A's tree (with one sink) and element 7 holding element 8.
    std::vector<int> roots(routing.get_forest().root_ids().begin(), routing.get_forest().root_ids().end());
    // Guards the access to the second root below.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0], root_a);
    EXPECT_EQ(routing.get_payload(roots[1]).m_id, gid(7));
    const int child = routing.get_forest().get_first_child(roots[1]);
    ASSERT_NE(child, KGL::INVALID_ID);
    EXPECT_EQ(routing.get_payload(child).m_id, gid(8));
    // The move may give element 7 a new node, so its old id can be free or belong to a leaf by
    // now. That is why the tree is looked up through the roots and not through the old id.
    EXPECT_TRUE(routing.get_forest().is_leaf(kept) || routing.get_forest().is_free(kept));
    // Equal first and last children mean the wire has no second child, so the leaf with the
    // unknown name is gone.
    EXPECT_EQ(routing.get_forest().get_first_child(wire), routing.get_forest().get_last_child(wire));
    // Eight nodes were built and three are dropped: the unknown leaf, the unknown root and the
    // sink directly below that root. Left are the source, elements 5, 7 and 8, and the sink a.
    EXPECT_EQ(routing.get_forest().num_nodes(), 5);

    const std::vector<std::string> lines = debug_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Adding iterm: top|a d"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Adding oterm: top|src_q"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Looking up: top|missing"), lines.end());
}

TEST_F(CdbReRoutingBind, BakNamesOfBusInputsCarryTheLiteralIndex) {
    CDB_ATOM_NODE* ram = add_atom(new BUS_ATOM, "ram");
    // The literals 0 and 3 leave a gap, so the name with [3] must be matched by literal index;
    // counting positions would find the second input under 1.
    for (unsigned short literal : {0, 3}) {
        CDB_ATOM_ITERM* in = ram->create_input_term(DB_IPORT_PORTADATAIN);
        in->set_usage_as(DB_IPORT_PORTADATAIN);
        ram->resize_unordered_input_array();
        ram->set_input_term_by_type(in, DB_IPORT_PORTADATAIN, literal);
    }
    const int root = named(KGL::INVALID_ID, "top|src_q");
    const int wire = element(root, 5);
    named(wire, "top|ram portadatain[3]");
    named(wire, "top|a d[0]");  // a single-bit port has no brackets

    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    const auto& info = cdb_re_routing_state(routing).m_atom_ports.port_info;
    EXPECT_TRUE(info[1].matches(CDB_ATOM_LOGICAL_PORT(ram->get_input_term_by_type(DB_IPORT_PORTADATAIN, 3))));
    // The bracketed name of a single-bit port resolves to nothing, so its record is the default
    // one.
    EXPECT_EQ(info[2], CDB_RE_ROUTING_PORT_INFO());
}

// ---------------------------------------------------------------- checks

struct CHECK_CASE {
    // Also used as the suffix of the generated test name, so it must be unique and made of
    // letters, digits and underscores.
    const char* name;
    // Builds the routing on the attached fixture store.
    std::function<void(CdbReRoutingBind&)> build;
    bool complete;
    bool consistent;
    // The check's debug lines, in order (is_complete's, then is_consistent's),
    // both with report-all.
    std::vector<std::string> lines;
};

// GoogleTest finds this by the parameter's type and prints the case name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const CHECK_CASE& test_case, std::ostream* os) { *os << test_case.name; }

class CdbReRoutingCheck : public CdbReRoutingBind, public testing::WithParamInterface<CHECK_CASE> {};

TEST_P(CdbReRoutingCheck, ReportsWhatItFinds) {
    const CHECK_CASE& test_case = GetParam();
    // Attached before building, so the helpers also fill the terminal list and the maps that the
    // checks work from.
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    test_case.build(*this);
    // Attaching writes debug lines too; clearing here leaves just the lines of the two checks.
    // They run in the order in which the table lists their output.
    msg_debug_capture_clear();
    EXPECT_EQ(routing.is_complete(true), test_case.complete);
    EXPECT_EQ(routing.is_consistent(true), test_case.consistent);
    // The element's name comes from the current device's routing graph.
    std::vector<std::string> expected = test_case.lines;
    // The table is built before the fixture's device exists, so it holds a placeholder, and the
    // name is filled in here. The 11 is the length of "<name of 5>".
    for (std::string& line : expected) {
        const std::size_t at = line.find("<name of 5>");
        if (at != std::string::npos) {
            line.replace(at, 11, CDB_RE_ROUTING::get_dygr_route_info()->get_element_name(0x80000005u));
        }
    }
    EXPECT_EQ(debug_lines(), expected);
}

using T = CdbReRoutingBind;

INSTANTIATE_TEST_SUITE_P(
    Cases, CdbReRoutingCheck,
    testing::Values(
        CHECK_CASE{"Good",
                   [](T& t) {
                       // The wire feeds a sink directly and also a further element, so a branch in
                       // the tree is covered by the case without messages.
                       const int wire = t.element(t.source(q_of(t.src)), 5);
                       t.sink(wire, d_of(t.a));
                       t.sink(t.element(wire, 6), d_of(t.b));
                   },
                   true,
                   true,
                   {}},
        CHECK_CASE{"VirtualRootAndLeafAreComplete",
                   [](T& t) { t.virtual_node(t.element(t.virtual_node(KGL::INVALID_ID), 5)); },
                   true,
                   true,
                   {}},
        CHECK_CASE{"NoRoutingElement",
                   [](T& t) { t.sink(t.source(q_of(t.src)), d_of(t.a)); },
                   false,
                   true,
                   {"Incomplete Routing: tree rooted at id 0 contains no routing elements"}},
        CHECK_CASE{"VirtualInnerNode",
                   [](T& t) { t.sink(t.virtual_node(t.element(t.source(q_of(t.src)), 5)), d_of(t.a)); },
                   false,
                   true,
                   {"Incomplete Routing: virtual node (routing node id 2) is not a source or sink"}},
        CHECK_CASE{"SourceWithoutSink",
                   [](T& t) {
                       // Neither tree has an element, so each gets an incomplete line, for nodes 0
                       // and 1. The consistency check is expected to report the named source twice
                       // and the virtual one once.
                       t.source(q_of(t.other));
                       t.virtual_node(KGL::INVALID_ID);
                   },
                   false,
                   false,
                   {"Incomplete Routing: tree rooted at id 0 contains no routing elements",
                    "Incomplete Routing: tree rooted at id 1 contains no routing elements",
                    "Inconsistent Routing: source does not have at least one sink:",
                    "\tSource is a oterm " + T::name("other", "DB_OPORT_REGOUT") + " (routing node id 0)",
                    "Inconsistent Routing: source does not have at least one sink:",
                    "\tSource is a oterm " + T::name("other", "DB_OPORT_REGOUT") + " (routing node id 0)",
                    "Inconsistent Routing: source does not have at least one sink:",
                    "\tSource is a virtual node (routing node id 1)"}},
        CHECK_CASE{"SourceTwice",
                   [](T& t) {
                       // The two trees use different elements, and both sinks are driven by src.q
                       // in the netlist, so the repeated source is the one thing to report.
                       t.sink(t.element(t.source(q_of(t.src)), 5), d_of(t.a));
                       t.sink(t.element(t.source(q_of(t.src)), 6), d_of(t.b));
                   },
                   true,
                   false,
                   {"Inconsistent Routing: oterm " + T::name("src", "DB_OPORT_REGOUT") + " is not unique"}},
        CHECK_CASE{"RoutingElementInTwoNets",
                   [](T& t) {
                       // The ids come from the build order: source 0, element 1, sink 2, then
                       // source 3 and element 4, hence "4 and 1". The gid 2147483653 is 2147483648
                       // + 5. The second tree ends at its element, and no line about a missing
                       // sink is expected.
                       t.sink(t.element(t.source(q_of(t.src)), 5), d_of(t.a));
                       t.element(t.source(q_of(t.other)), 5);
                   },
                   true,
                   false,
                   {"Inconsistent Routing: routing elements not unique:",
                    "\tRouting node id 4 and 1 were mapped to gid 2147483653(<name of 5>) in CDB_RE_ROUTING"}},
        CHECK_CASE{"SinkOfAnotherNetlistSource",
                   [](T& t) { t.sink(t.element(t.source(q_of(t.other)), 5), d_of(t.a)); },
                   true,
                   false,
                   {"Inconsistent Routing: iterm " + T::name("a", "DB_IPORT_DATAIN") + " is connected to oterm " +
                    T::name("src", "DB_OPORT_REGOUT") + " in the atom netlist, but is connected to oterm " +
                    T::name("other", "DB_OPORT_REGOUT") + " in routing"}},
        CHECK_CASE{"UnconnectedSinkIsOnlyAWarning",
                   [](T& t) { t.sink(t.element(t.source(q_of(t.src)), 5), d_of(t.c)); },
                   true,
                   true,
                   {"Warning: iterm " + T::name("c", "DB_IPORT_DATAIN") + " is driven by " +
                    T::name("src", "DB_OPORT_REGOUT") + " in the routing, but is not connected on the netlist"}}),
    [](const testing::TestParamInfo<CHECK_CASE>& info) { return std::string(info.param.name); });

TEST_F(CdbReRoutingBind, WithoutReportAllTheFirstProblemEndsTheCheck) {
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    sink(source(q_of(src)), d_of(a));
    sink(source(q_of(other)), d_of(b));
    msg_debug_capture_clear();
    // Both trees lack elements. Stopping at the first gives one line, while reporting everything
    // gives two.
    EXPECT_FALSE(routing.is_complete(false));
    EXPECT_EQ(debug_lines().size(), 1u);
    msg_debug_capture_clear();
    EXPECT_FALSE(routing.is_complete(true));
    EXPECT_EQ(debug_lines().size(), 2u);
}

TEST_F(CdbReRoutingBind, RoutingRegisterMustLeaveThroughItsPlacement) {
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    // Places src on the routing element with router index 9, which makes it a routing register for
    // the check; 0x80000009 is the 2147483657 in the message.
    src->set_location(src->get_location_element(), 0x80000009u);
    const int root = source(q_of(src));
    const int wire = element(root, 5);
    sink(wire, d_of(a));
    msg_debug_capture_clear();
    // The source's one child is element 5, which does not match the placement. This overload
    // checks the routing of a single output.
    EXPECT_FALSE(routing.is_consistent(q_of(src), true));
    ASSERT_EQ(debug_lines().size(), 1u);
    EXPECT_EQ(debug_lines()[0],
              "Inconsistent Routing: HiPi atom top|src with oterm node id 0 does not have routing that matches its "
              "placement at 2147483657");

    // One matching child is enough: element 5 stays beside it, and the new element needs no sink.
    element(root, 9);  // now one child is the placement element
    msg_debug_capture_clear();
    EXPECT_TRUE(routing.is_consistent(q_of(src), true));
    EXPECT_TRUE(debug_lines().empty());
}

// A sink reached through a hierarchy port atom is checked against the port's
// own driver. A port atom without that input (a top-level input port), or
// with it undriven, leaves the sink unconnected: a warning, never a crash.
TEST_F(CdbReRoutingBind, SinksBehindHierarchyPortAtoms) {
    // Makes a port atom with a data output and, if asked for, a data input. The direction bit
    // follows the same flag, bidirectional with the input and input without it.
    auto add_port = [&](const char* name, bool with_input) {
        auto* port = new CDB_ATOM_BOUNDARY_PORT();
        add_atom(port, name);
        port->set_bit(with_input ? CDB_ATOM_BITS_IS_BIDIR : CDB_ATOM_BITS_IS_INPUT);
        CDB_ATOM_OTERM* out = port->create_output_term(DB_OPORT_DATAOUT);
        port->set_output_term_by_type(out, DB_OPORT_DATAOUT, 0);
        if (with_input) {
            CDB_ATOM_ITERM* in = port->create_input_term(DB_IPORT_DATAIN);
            in->set_usage_as(DB_IPORT_DATAIN);
            port->set_input_term_by_type(in, DB_IPORT_DATAIN, 0);
        }
        return port;
    };
    CDB_ATOM_NODE* through = add_port("through", true);
    CDB_ATOM_NODE* open_in = add_port("open_in", true);
    CDB_ATOM_NODE* no_in = add_port("no_in", false);
    CDB_ATOM_NODE* x = add_ff("x");
    CDB_ATOM_NODE* y = add_ff("y");
    CDB_ATOM_NODE* z = add_ff("z");
    // The chain other.q, through, x.d is the one complete path. open_in has an input that nothing
    // drives, and no_in has no input at all.
    q_of(other)->insert_fanout(through->get_input_term_by_type(DB_IPORT_DATAIN, 0));
    through->get_output_term_by_type(DB_OPORT_DATAOUT, 0)->insert_fanout(d_of(x));
    open_in->get_output_term_by_type(DB_OPORT_DATAOUT, 0)->insert_fanout(d_of(y));
    no_in->get_output_term_by_type(DB_OPORT_DATAOUT, 0)->insert_fanout(d_of(z));

    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    // All three sinks hang below one wire driven by other.q. That agrees with the netlist for x
    // alone, so x must produce no line.
    const int wire = element(source(q_of(other)), 5);
    sink(wire, d_of(x));
    sink(wire, d_of(y));
    sink(wire, d_of(z));
    msg_debug_capture_clear();
    // Warnings do not change the verdict, so the result is still true with two lines written.
    EXPECT_TRUE(routing.is_consistent(q_of(other), true));
    const std::string routed =
        " is driven by " + name("other", "DB_OPORT_REGOUT") + " in the routing, but is not connected on the netlist";
    // The comparison includes the order, and the sink added last, z, is expected first.
    EXPECT_EQ(debug_lines(), (std::vector<std::string>{"Warning: iterm " + name("z", "DB_IPORT_DATAIN") + routed,
                                                       "Warning: iterm " + name("y", "DB_IPORT_DATAIN") + routed}));
}

TEST_F(CdbReRoutingBind, ASourceRecordWithoutTerminalIsAnInternalError) {
    const int root = source(q_of(src));
    sink(element(root, 5), d_of(a));
    // Changed while the store is detached, since attaching is what looks up the terminal. The
    // source is record 0 and node 0, the id named in the message.
    cdb_re_routing_state(routing).m_atom_ports.port_info[0].m_atom_id = 0x7777;  // matches nothing when attached
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    // Attaching accepts the unmatched record; the error comes when the check needs the terminal of
    // a source node.
    MSG_EXPECT_INTERNAL_ERROR_IN(routing.is_consistent(true), "CDB_RE", "oterm node id 0 has a NULL get_oterm()",
                                 "db/cdb_re/cdb_re_routing");
}

}  // namespace
