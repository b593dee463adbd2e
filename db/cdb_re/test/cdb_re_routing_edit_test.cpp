// Building and editing a routing store: node by node, from the integer array
// notation, the bak form, record updates and atom-id remapping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/test/cdb_re_routing_build_fixture.h"
#include "db/cdb_re/test/cdb_re_routing_test_util.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/ksym/ksym.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

KSYM oport(const char* name) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE), name); }
KSYM iport(const char* name) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE), name); }

// The raw payload tells the kinds of node apart: a value of zero or more is a port number, -1 is a
// virtual node, and other negative values are element gids.
int payload(const CDB_RE_ROUTING& r, int id) { return r.get_forest().get_node(id).m_id; }

// Children come back in sibling order, which the tests compare exactly. A node without children
// gives an empty list, since its first child is already INVALID_ID.
std::vector<int> children(const CDB_RE_ROUTING& r, int id) {
    std::vector<int> out;
    for (int c = r.get_forest().get_first_child(id); c != KGL::INVALID_ID; c = r.get_forest().get_next_sibling(c)) {
        out.push_back(c);
    }
    return out;
}

// The split view walks the roots of the forest as they stand, so a register output would be listed
// as well.
std::vector<int> roots(const CDB_RE_ROUTING& r) {
    std::vector<int> out;
    for (const int id : r.root_ids<CDB_RE_ROUTING_HIPI_SPLIT>()) out.push_back(id);
    return out;
}

// The bit is set in unsigned arithmetic and the result turned back into the int that payloads use,
// so gid(5) is 0x80000005, a negative number. Setting it twice changes nothing, and a negative
// index such as -9 comes back as it was.
constexpr int gid(int router_index) { return static_cast<int>(static_cast<std::uint32_t>(router_index) | 0x80000000u); }

}  // namespace

using CdbReRoutingEditTest = CDB_RE_ROUTING_BUILD_FIXTURE;

TEST(CdbReRoutingEdit, RecordFormsAppendRootsChildrenAndRecords) {
    CDB_RE_ROUTING r;
    const int s0 = r.insert_source(7, oport("REGOUT"), 2);
    EXPECT_EQ(r.get_forest().get_first_root(), s0);
    EXPECT_EQ(r.get_forest().get_last_root(), s0);
    const int s1 = r.insert_source(8, oport("REGOUT"), 0);
    EXPECT_EQ(r.get_forest().get_first_root(), s0);
    EXPECT_EQ(r.get_forest().get_last_root(), s1);
    // Roots are linked to one another like siblings, so a second source is reached from the first
    // by the same call that walks children.
    EXPECT_EQ(r.get_forest().get_next_sibling(s0), s1);

    const int k0 = r.insert_sink(s0, 9, iport("DATAIN"), 1);
    const int k1 = r.insert_sink(s0, 10, iport("DATAIN"), 0);
    EXPECT_EQ(children(r, s0), (std::vector<int>{k0, k1}));
    // Sources and sinks share one list of records, numbered in the order of the inserts: the two
    // sources have 0 and 1, the two sinks 2 and 3. A payload is an index into this list, so
    // removing or moving a record would break the nodes that refer to it.
    ASSERT_EQ(r.get_atom_ports().port_info.size(), 4u);
    EXPECT_EQ(r.get_atom_ports().port_info[2], CDB_RE_ROUTING_PORT_INFO(9, iport("DATAIN"), 1, 0));
    EXPECT_EQ(payload(r, k0), 2);
    EXPECT_EQ(payload(r, s1), 1);
    // The record forms are given an atom id and a port name but no terminal object. They have
    // nothing to enter in the terminal list or in the two maps, and a lookup by terminal will not
    // find these nodes.
    EXPECT_TRUE(r.get_atom_ports().ports.empty());
    EXPECT_TRUE(cdb_re_routing_state(r).m_oterm_map.empty());
    EXPECT_TRUE(cdb_re_routing_state(r).m_iterm_map.empty());
    EXPECT_EQ(r.get_count(), 0u);
}

TEST(CdbReRoutingEdit, ElementAndVirtualNodes) {
    CDB_RE_ROUTING r;
    // INVALID_ID as the parent makes the element a root. The index 5 is stored as a gid, with the
    // top bit set.
    const int root = r.append_child(KGL::INVALID_ID, 5);
    EXPECT_EQ(roots(r), (std::vector<int>{root}));
    EXPECT_EQ(payload(r, root), gid(5));
    EXPECT_TRUE(r.get_node(root).is_routing_element());
    // A gid passed in is stored as it is.
    const int a = r.append_child(root, gid(6));
    const int b = r.append_child(root, 7);
    const int c = r.append_child(root, 8);
    EXPECT_EQ(payload(r, a), gid(6));

    // The new element takes the last place and holds the moved child; the
    // former last child moves up to second.
    const int w = r.insert_wire_as_parent(b, 9);
    EXPECT_EQ(children(r, root), (std::vector<int>{a, c, w}));
    EXPECT_EQ(children(r, w), (std::vector<int>{b}));
    EXPECT_EQ(payload(r, w), gid(9));

    const int v = r.insert_virtual_connection_as_parent(a);
    EXPECT_EQ(children(r, root), (std::vector<int>{c, w, v}));
    EXPECT_EQ(children(r, v), (std::vector<int>{a}));
    EXPECT_TRUE(r.get_node(v).is_virtual());

    const int vs = r.insert_virtual_source();
    const int vk = r.insert_virtual_sink(vs);
    EXPECT_EQ(roots(r), (std::vector<int>{root, vs}));
    EXPECT_EQ(children(r, vs), (std::vector<int>{vk}));
    // The payload -1 has all bits set, including the one that marks an element. Code that looks at
    // that bit alone would take a virtual node for an element.
    EXPECT_EQ(payload(r, vs), -1);
    EXPECT_EQ(payload(r, vk), -1);

    // A root has no parent to hang the new node under, so both calls refuse it.
    MSG_EXPECT_INTERNAL_ERROR(r.insert_wire_as_parent(root, 1), "CDB_RE", "parent_id != KGL::INVALID_ID");
    MSG_EXPECT_INTERNAL_ERROR(r.insert_virtual_connection_as_parent(vs), "CDB_RE", "parent_id != KGL::INVALID_ID");
    // The eight nodes are the ones inserted before the two refused calls, so those calls must stop
    // before they create a node.
    EXPECT_EQ(r.get_forest().num_nodes(), 8);
}

TEST(CdbReRoutingEdit, ErasedIdsAreReusedForNewNodes) {
    CDB_RE_ROUTING r;
    const int root = r.append_child(KGL::INVALID_ID, 1);
    const int a = r.append_child(root, 2);
    const int b = r.append_child(root, 3);
    cdb_re_routing_state(r).m_forest.erase(a);
    cdb_re_routing_state(r).m_forest.erase(b);
    // Freed ids are handed out last in, first out: b was erased after a and is used again first.
    // An id kept across an erase may therefore come to name a quite different node.
    EXPECT_EQ(r.insert_virtual_sink(root), b);
    EXPECT_EQ(r.insert_source(1, oport("REGOUT"), 0), a);
}

TEST_F(CdbReRoutingEditTest, TerminalFormsOnAnAttachedStore) {
    CDB_RE_ROUTING r;
    attach(r);
    // The result is the node id and whether a node was made. On an attached store a source
    // terminal has one node, so a second insert returns the same id with false and adds no record.
    const auto [src, inserted] = r.insert_source(q_a);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(r.get_atom_ports().port_info[0],
              CDB_RE_ROUTING_PORT_INFO(ff_a->get_id(), q_a->get_any_usage_as_symbol(), 0, 0));
    // The same terminal again: its node, nothing appended.
    EXPECT_EQ(r.insert_source(q_a), std::make_pair(src, false));
    EXPECT_EQ(r.get_atom_ports().port_info.size(), 1u);
    EXPECT_EQ(r.get_forest().num_nodes(), 1);

    const int w = r.append_child(src, 40);
    const int k0 = r.insert_sink(w, d_b);
    // Sinks follow another rule than sources: the same input terminal may sit at several places in
    // the tree. Each insert makes a new node and a new record, and the map collects the ids in
    // order of insertion.
    const int k1 = r.insert_sink(src, d_b);
    EXPECT_NE(k0, k1);
    const KTL_TINY_VECTOR<int>& ids = cdb_re_routing_state(r).m_iterm_map.find(d_b)->second;
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], k0);
    EXPECT_EQ(ids[1], k1);
    EXPECT_EQ(r.get_atom_ports().port_info.size(), 3u);
    // On an attached store the terminal list runs parallel to the records: entry 0 is q_a, and
    // entries 1 and 2 are both d_b. Both lists must grow together, or an index would name
    // different ports in the two.
    ASSERT_EQ(r.get_atom_ports().ports.size(), 3u);
    EXPECT_EQ(r.get_atom_ports().get_oterm(0), q_a);
    EXPECT_EQ(r.get_atom_ports().get_iterm(2), d_b);
    EXPECT_EQ(r.get_iterm_mappings(d_b, CDB_ATOM_LOGICAL_PORT(d_b), CDB_RE_ROUTING_HIPI_SPLIT()).size(), 2u);

    // update_port_info rewrites the first sink node's record only.
    const CDB_RE_ROUTING_PORT_INFO stale(99, iport("X"), 5, 7);
    // All three records are spoiled first, so a record that is rewritten can be told from one that
    // is left alone. Record 1 belongs to the first sink node of d_b and is restored, while record
    // 2, of the second, stays stale.
    cdb_re_routing_state(r).m_atom_ports.port_info[1] = stale;
    cdb_re_routing_state(r).m_atom_ports.port_info[2] = stale;
    cdb_re_routing_state(r).m_atom_ports.port_info[0] = stale;
    r.update_port_info(d_b);
    r.update_port_info(q_a);
    EXPECT_EQ(r.get_atom_ports().port_info[1], CDB_RE_ROUTING_PORT_INFO(CDB_ATOM_LOGICAL_PORT(d_b)));
    EXPECT_EQ(r.get_atom_ports().port_info[2], stale);
    EXPECT_EQ(r.get_atom_ports().port_info[0], CDB_RE_ROUTING_PORT_INFO(CDB_ATOM_LOGICAL_PORT(q_a)));
    // A terminal without a node: nothing happens.
    r.update_port_info(bus_in);
    r.update_port_info(bus_out);
    EXPECT_EQ(r.get_atom_ports().port_info.size(), 3u);

    // A record form on an attached store leaves `ports` short; the next
    // terminal form refuses to go on.
    r.insert_source(1, oport("REGOUT"), 0);
    const char* const out_of_step = "m_atom_ports.port_info.size() == m_atom_ports.ports.size()";
    MSG_EXPECT_INTERNAL_ERROR(r.insert_source(bus_out), "CDB_RE", out_of_step);
    MSG_EXPECT_INTERNAL_ERROR(r.insert_sink(src, bus_in), "CDB_RE", out_of_step);
}

TEST_F(CdbReRoutingEditTest, TerminalFormsOnADetachedStore) {
    CDB_RE_ROUTING r;
    const auto first = r.insert_source(bus_out);
    // Without a netlist a source is not looked up first: the second insert makes another root and
    // another record and reports true. Callers cannot count on one node per source here.
    const auto second = r.insert_source(bus_out);
    EXPECT_TRUE(first.second);
    EXPECT_TRUE(second.second);
    EXPECT_NE(first.first, second.first);
    EXPECT_EQ(roots(r), (std::vector<int>{first.first, second.first}));
    EXPECT_EQ(r.get_atom_ports().port_info.size(), 2u);
    EXPECT_EQ(r.get_atom_ports().port_info[1].m_literal_index, 3);
    EXPECT_TRUE(r.get_atom_ports().ports.empty());
    // The map keeps the first node.
    EXPECT_EQ(cdb_re_routing_state(r).m_oterm_map.find(bus_out)->second, first.first);
    r.insert_sink(first.first, bus_in);
    EXPECT_EQ(cdb_re_routing_state(r).m_iterm_map.find(bus_in)->second.size(), 1u);
    // Terminals are entered in the map in either state, but the parallel terminal list is filled
    // on an attached store alone.
    EXPECT_TRUE(r.get_atom_ports().ports.empty());
}

TEST(CdbReRoutingEdit, ArrayNotationBuildsTrees) {
    CDB_RE_ROUTING r;
    // In the arrays used here a value ending in 1 is a source, one ending in 2 a sink, and the
    // rest are elements. A new value hangs under the one before it, and a sink ends the branch.
    // Naming 11 a second time goes back to the existing source, so 109 becomes its second child.
    r.create_from_array({11, 105, 107, 22, 11, 109, 32});
    // The global flag is on once an array has been read, so a test that needs names in the other
    // form has to set the flag itself.
    EXPECT_TRUE(l_unit_test_mode);
    ASSERT_EQ(roots(r).size(), 1u);
    const int src = roots(r)[0];
    // Elements take no record, so the three ports are numbered 0, 1 and 2, although six nodes were
    // made. The payloads of the two sinks below are therefore 1 and 2.
    ASSERT_EQ(r.get_atom_ports().port_info.size(), 3u);
    EXPECT_EQ(r.get_atom_ports().port_info[0], CDB_RE_ROUTING_PORT_INFO(11, oport("DATAOUT"), 0, 0));
    EXPECT_EQ(r.get_atom_ports().port_info[1], CDB_RE_ROUTING_PORT_INFO(22, iport("IN"), 0, 0));
    EXPECT_EQ(r.get_atom_ports().port_info[2], CDB_RE_ROUTING_PORT_INFO(32, iport("IN"), 0, 0));
    EXPECT_TRUE(r.get_node(src).is_output_atom_port());

    const std::vector<int> top = children(r, src);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(payload(r, top[0]), gid(105));
    EXPECT_EQ(payload(r, top[1]), gid(109));
    const std::vector<int> below_105 = children(r, top[0]);
    ASSERT_EQ(below_105.size(), 1u);
    EXPECT_EQ(payload(r, below_105[0]), gid(107));
    const std::vector<int> sink_22 = children(r, below_105[0]);
    ASSERT_EQ(sink_22.size(), 1u);
    EXPECT_TRUE(r.get_node(sink_22[0]).is_input_atom_port());
    EXPECT_EQ(payload(r, sink_22[0]), 1);
    const std::vector<int> sink_32 = children(r, top[1]);
    ASSERT_EQ(sink_32.size(), 1u);
    EXPECT_EQ(payload(r, sink_32[0]), 2);
}

TEST(CdbReRoutingEdit, ArrayNotationElementRootsAndResumedNodes) {
    struct CASE {
        std::vector<int> values;
        std::vector<int> root_payloads;
        int num_nodes;
    };
    // An element with no source before it becomes a root but not the current node, so 107 starts a
    // second tree and does not go under 105. A repeated value finds the node already made, which
    // is why {105, 105} gives a single node.
    const CASE cases[] = {
        {{105, 107}, {gid(105), gid(107)}, 2},
        {{105, 105}, {gid(105)}, 1},
        // A negative value's remainder keeps its sign: -9 is an element.
        {{-9}, {gid(-9)}, 1},
        // Resuming at element 103 hangs the next sink under it.
        {{21, 103, 42, 103, 52}, {0}, 4},
    };
    for (const CASE& c : cases) {
        CDB_RE_ROUTING r;
        r.create_from_array(c.values);
        std::vector<int> got;
        for (const int id : roots(r)) got.push_back(payload(r, id));
        EXPECT_EQ(got, c.root_payloads);
        EXPECT_EQ(r.get_forest().num_nodes(), c.num_nodes);
    }
    CDB_RE_ROUTING resumed;
    resumed.create_from_array({21, 103, 42, 103, 52});
    // Naming 103 again makes it current without a new node, so sinks 42 and 52 share it as parent:
    // one source, one element and two sinks make the four nodes counted above.
    const int element = children(resumed, roots(resumed)[0])[0];
    EXPECT_EQ(children(resumed, element).size(), 2u);
}

TEST(CdbReRoutingEdit, ArrayNotationSinkWithoutCurrentNodeIsRefused) {
    // There are three ways to have no current node: nothing came before, the sink 22 has just
    // ended its branch, or the element before it became a root.
    for (const std::vector<int>& values :
         {std::vector<int>{22}, std::vector<int>{11, 105, 22, 32}, std::vector<int>{105, 22}}) {
        CDB_RE_ROUTING r;
        MSG_EXPECT_INTERNAL_ERROR(r.create_from_array(values), "CDB_RE", "current != KGL::INVALID_ID");
    }
}

TEST(CdbReRoutingEdit, BakStoreHoldsNames) {
    CDB_RE_ROUTING r;
    const int net = r.insert_net_for_bak("top|a~q");
    const int w = r.append_child(net, 12);
    const int sink = r.append_child_for_bak(w, "top|b d");
    const int second = r.insert_net_for_bak("top|c~q");
    EXPECT_EQ(roots(r), (std::vector<int>{net, second}));
    // In a bak store a payload is looked up among the names and not the records, which stay empty.
    // Net and sink names share one numbering, so the same call serves both.
    EXPECT_EQ(r.get_bak_port_info(payload(r, net)), "top|a~q");
    EXPECT_EQ(r.get_bak_port_info(payload(r, sink)), "top|b d");
    EXPECT_EQ(r.get_bak_port_info(payload(r, second)), "top|c~q");
    EXPECT_TRUE(r.get_atom_ports().port_info.empty());
}

TEST_F(CdbReRoutingEditTest, BakRootOnlyInAnEmptyDetachedStore) {
    CDB_RE_ROUTING with_record;
    with_record.insert_source(1, oport("REGOUT"), 0);
    MSG_EXPECT_INTERNAL_ERROR(with_record.insert_net_for_bak("n"), "CDB_RE", "m_atom_ports.port_info.empty()");

    CDB_RE_ROUTING attached;
    attach(attached);
    MSG_EXPECT_INTERNAL_ERROR(attached.insert_net_for_bak("n"), "CDB_RE", "m_atom_netlist == nullptr");
    // This insert fills both the terminal list and the records, and taking the netlist away then
    // leaves both behind. The message names the terminal list, so that check comes before the one
    // on records. The first case, which has a record but no terminal, gets as far as the second of
    // them.
    attached.insert_source(q_a);
    cdb_re_routing_state(attached).m_atom_netlist = nullptr;
    MSG_EXPECT_INTERNAL_ERROR(attached.insert_net_for_bak("n"), "CDB_RE", "m_atom_ports.ports.empty()");
}

TEST(CdbReRoutingEdit, RemapAtomIdsRewritesRecordsOfLiveNodes) {
    CDB_RE_ROUTING r;
    r.create_from_array({11, 105, 22, 11, 32});
    // A sink that is erased keeps its record, with its old id.
    const int erased = r.insert_sink(r.get_forest().get_first_root(), 77, iport("IN"), 0);
    cdb_re_routing_state(r).m_forest.erase(erased);
    KTL_HASH_LITE<int, int> map;
    map.insert_impl(11, 111);
    map.insert_impl(22, 222);
    map.insert_impl(32, 333);
    r.remap_atom_ids(map);
    ASSERT_EQ(r.get_atom_ports().port_info.size(), 4u);
    EXPECT_EQ(r.get_atom_ports().port_info[0].m_atom_id, 111u);
    EXPECT_EQ(r.get_atom_ports().port_info[1].m_atom_id, 222u);
    EXPECT_EQ(r.get_atom_ports().port_info[2].m_atom_id, 333u);
    EXPECT_EQ(r.get_atom_ports().port_info[3].m_atom_id, 77u);
    // Remapping does not count as a modification of the store.
    EXPECT_EQ(r.get_count(), 0u);
}

TEST(CdbReRoutingEdit, RemapAtomIdsWithAMissingRuleFails) {
    cfg_set_value("msg_debug_level_CDB_RE", "2");
    // The order of these three lines matters. The level must be set before the mode is first asked
    // for, and the capture is cleared after that, so that the line written by the first call is
    // not among those compared below.
    CDB_RE_ROUTING_INI::debug_mode();  // its first call writes a line of its own
    msg_debug_capture_clear();
    CDB_RE_ROUTING r;
    r.create_from_array({11, 105, 22});
    KTL_HASH_LITE<int, int> map;
    map.insert_impl(11, 12);
    MSG_EXPECT_INTERNAL_ERROR(r.remap_atom_ids(map), "CDB_RE", "find_it != end_id_map");
    std::vector<std::string> lines;
    // Other modules may write to the same capture, so lines are picked by their tag.
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "CDB_RE") lines.push_back(line.text);
    }
    // The id without a rule is reported first, then the rules that are there. With a single rule
    // in the map, the expected text does not depend on the order in which a hash map is walked.
    EXPECT_EQ(lines, (std::vector<std::string>{"DX: remap atom id missing rule for id=22", "rule 11 -> 12"}));
    cfg_set_value("msg_debug_level_CDB_RE", "");
}

// The debug mode is read once per process, so the dumps are made and read
// back in a process of its own (the death-test child runs this test afresh).
TEST(CdbReRoutingEdit, RemapAtomIdsDumpsNumberedFilesInDebugMode) {
    cdb_re_routing_test::expect_in_debug_child([] {
        CDB_RE_ROUTING r;
        r.create_from_array({11, 105, 22});
        KTL_HASH_LITE<int, int> map;
        // The rules map ids to themselves, so the text is the same whether a dump is made before
        // or after the records are rewritten.
        map.insert_impl(11, 11);
        map.insert_impl(22, 22);
        r.remap_atom_ids(map);
        // The store's counter becomes the number in the file name. Raising it by hand gives the
        // second remap a file of its own; with the counter unchanged, both calls would use the
        // name ending in 0.rt.
        cdb_re_routing_state(r).m_count = 1;
        r.remap_atom_ids(map);
        std::ostringstream expected;
        cdb_re_routing_state(r).m_count = 0;
        // The files are compared with the skip view, taken with the counter back at 0 so that the
        // text fits the first file as it stands.
        r.debug_dump(expected, CDB_RE_ROUTING_HIPI_SKIP());
        int status = 0;
        for (const char* name : {"remap_atom_ids.0.rt", "remap_atom_ids.1.rt"}) {
            std::string want = expected.str();
            // The 15 characters of "remap_atom_ids." come first, so index 15 is the digit. For the
            // second file the last 0 in the text, the one on the modifications line, is replaced
            // by 1, as that is the sole difference between the dumps.
            if (name[15] == '1') want.replace(want.rfind('0'), 1, "1");
            if (!cdb_re_routing_test::dump_file_holds(name, want)) status = 1;
        }
        // The result goes back as a status, 0 when both files hold the expected text, since the
        // checks run in the child process.
        return status;
    });
}
