// The routing store's data model, queries and both views.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/test/cdb_re_routing_test_util.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"

using namespace cdb_re_routing_test;

namespace {

using SPLIT = CDB_RE_ROUTING_HIPI_SPLIT;
using SKIP = CDB_RE_ROUTING_HIPI_SKIP;
using CdbReRoutingFixture = CDB_RE_ROUTING_FIXTURE;

// Collects ids from node from up to the end position of to_end_of's subtree. The VIEW tag picks
// the overloads. Passing the same node twice walks one tree; passing two roots, as with net and
// net2 below, also covers the trees in between. to_end_of must not come before from, or the loop
// would not meet its end position.
template <typename VIEW>
std::vector<int> pre_order(const CDB_RE_ROUTING& routing, int from, int to_end_of) {
    std::vector<int> ids;
    for (auto it = routing.begin_pre_order_ids(from, VIEW()); it != routing.end_pre_order_ids(to_end_of, VIEW());
         ++it) {
        ids.push_back(*it);
    }
    return ids;
}

// Walks first child, then next siblings, until INVALID_ID, so the result checks both the order of
// the children and that the chain ends.
template <typename VIEW>
std::vector<int> children(const CDB_RE_ROUTING& routing, int id) {
    std::vector<int> ids;
    for (int c = routing.get_first_child(id, VIEW()); c != KGL::INVALID_ID; c = routing.get_next_sibling(c, VIEW())) {
        ids.push_back(c);
    }
    return ids;
}

// Uses forward just for its last id and then follows get_prev_sibling until INVALID_ID. The result
// is therefore a separate walk of the chain, and a sibling that is visible in one direction but
// not in the other shows up as a difference.
template <typename VIEW>
std::vector<int> children_backwards(const CDB_RE_ROUTING& routing, const std::vector<int>& forward) {
    std::vector<int> ids;
    // Calling back() on an empty vector is undefined, so a node without children has to leave
    // here.
    if (forward.empty()) return ids;
    for (int c = forward.back(); c != KGL::INVALID_ID; c = routing.get_prev_sibling(c, VIEW())) ids.push_back(c);
    return ids;
}

// The caller builds the start iterator, which carries its own end bound. That is why one
// argument-free end_leaf_ids serves both a whole-store walk and a walk limited to a subtree.
template <typename VIEW>
std::vector<int> leaves(const CDB_RE_ROUTING& routing, CDB_RE_ROUTING::leaf_id_iterator<VIEW> it) {
    std::vector<int> ids;
    for (; it != routing.end_leaf_ids(VIEW()); ++it) ids.push_back(*it);
    return ids;
}

}  // namespace

// ---------------------------------------------------------------- payloads and records

TEST(CdbReRoutingPayload, KindsFollowTheSignedEncoding) {
    // One row per kind of id: zero and above is an atom port, -1 is virtual, and the other
    // negative values are routing elements. The router index is the id without its top bit, so -2,
    // which is 0xFFFFFFFE, gives 0x7FFFFFFE.
    struct CASE {
        std::int32_t id;
        bool atom_port, routing_element, is_virtual;
        std::uint32_t router_index;
    };
    const CASE cases[] = {
        {0, true, false, false, 0},
        {12, true, false, false, 12},
        {-1, false, false, true, 0x7FFFFFFF},  // the illegal gid 0xFFFFFFFF reads as virtual
        {-2, false, true, false, 0x7FFFFFFE},
        {gid_payload(5), false, true, false, 5},  // router index 5 is stored as its gid
        {INT_MIN, false, true, false, 0},         // router index 0
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.id);
        // The record pointer is null on purpose: the kind and the router index come from the
        // payload alone.
        const CDB_RE_ROUTING_NODE node(CDB_RE_ROUTING_PAYLOAD(c.id), nullptr);
        EXPECT_EQ(node.is_atom_port(), c.atom_port);
        EXPECT_EQ(node.is_routing_element(), c.routing_element);
        EXPECT_EQ(node.is_virtual(), c.is_virtual);
        EXPECT_EQ(node.get_router_index(), c.router_index);
    }
    EXPECT_EQ(CDB_RE_ROUTING_PAYLOAD::from_router_index(5).m_id, gid_payload(5));
    // Setting the top bit again changes nothing, so a plain index and a gid give the same payload.
    EXPECT_EQ(CDB_RE_ROUTING_PAYLOAD::from_router_index(0x80000005u).m_id, gid_payload(5));  // a gid stays
}

// Covers the link from a node to its port record. The record decides between input and output,
// while the sign of the payload alone decides whether the node is an atom port.
TEST_F(CdbReRoutingFixture, RecordsTellInputFromOutputAndBindTheirTerminals) {
    const int net = add_source(routing, q(src));
    const int sink = add_sink(routing, add_element(routing, net, 3), d(a));
    const int bare =
        cdb_re_routing_state(routing).m_forest.append_child(net, CDB_RE_ROUTING_PAYLOAD(7));  // no record behind it

    // The source drives the net, so its node is an output port; a sink node is an input port.
    EXPECT_TRUE(routing.get_node(net).is_output_atom_port());
    EXPECT_FALSE(routing.get_node(net).is_input_atom_port());
    EXPECT_TRUE(routing.get_node(sink).is_input_atom_port());
    EXPECT_FALSE(routing.get_node(sink).is_output_atom_port());
    // Payload 7 is not negative, so the node counts as an atom port. Two records exist at this
    // point, with indices 0 and 1, so both direction queries must answer false instead of reading
    // past the table.
    EXPECT_TRUE(routing.get_node(bare).is_atom_port());
    EXPECT_FALSE(routing.get_node(bare).is_input_atom_port());
    EXPECT_FALSE(routing.get_node(bare).is_output_atom_port());

    const CDB_RE_ROUTING_PORT_INFO& rec = routing.get_node(sink).get_port_info();
    EXPECT_EQ(rec.m_atom_id, a->get_id());
    EXPECT_EQ(rec.m_literal_index, 0);
    EXPECT_EQ(rec.m_hipi_offset, 0);
    EXPECT_TRUE(rec.matches(CDB_ATOM_LOGICAL_PORT(d(a))));
    EXPECT_FALSE(rec.matches(CDB_ATOM_LOGICAL_PORT(d(b))));

    // These arguments are record indices, not node ids. The source made record 0 and the sink
    // record 1, although the sink is node 2 because the element took node 1.
    EXPECT_EQ(routing.get_atom_ports().get_oterm(0), q(src));
    EXPECT_EQ(routing.get_atom_ports().get_iterm(1), d(a));
    MSG_EXPECT_INTERNAL_ERROR_IN(routing.get_atom_ports().get_iterm(0), "CDB_RE",
                                 "port_info[port_id].is_input_atom_port()", "h/cdb_re_routing_sys");
    MSG_EXPECT_INTERNAL_ERROR_IN(routing.get_atom_ports().get_oterm(1), "CDB_RE",
                                 "port_info[port_id].is_output_atom_port()", "h/cdb_re_routing_sys");
    // ports and port_info are parallel vectors that must keep the same length. Index 1 still names
    // a valid input record, so what is reported now is the length mismatch and not the direction.
    // This comes last because it leaves the store inconsistent.
    cdb_re_routing_state(routing).m_atom_ports.ports.pop_back();
    MSG_EXPECT_INTERNAL_ERROR_IN(routing.get_atom_ports().get_iterm(1), "CDB_RE", "ports.size() == port_info.size()",
                                 "h/cdb_re_routing_sys");
}

// ---------------------------------------------------------------- register pairing

TEST_F(CdbReRoutingFixture, CorrespondingNodesFromOffsetsOrTheMap) {
    // Near: a few ids apart.
    const int net = add_source(routing, q(src));
    // With ids handed out in order, the input node is 2 and the output node 3. A distance of 1
    // fits in the records, so the pairing leaves the map empty.
    const int in = add_sink(routing, add_element(routing, net, 1), d(hipi));
    const int out = add_source(routing, q(hipi));
    add_sink(routing, add_element(routing, out, HIPI_RE), d(a));
    pair_hipi_nodes(routing, out, in);
    EXPECT_EQ(routing.get_corresponding_hipi_id(in), out);
    EXPECT_EQ(routing.get_corresponding_hipi_id(out), in);
    EXPECT_TRUE(cdb_re_routing_state(routing).m_hipi_id_map.empty());

    // Far: 40000 ids between the two nodes of a second register.
    const int net2 = add_source(routing, q(b));
    const int in2 = add_sink(routing, net2, d(c));
    const int pad = add_virtual(routing, KGL::INVALID_ID);
    // The padding hangs under one virtual root and serves to use up ids. The second input is node
    // 7 and pad is node 8, so the second output becomes node 40009, which is 40002 away and beyond
    // the 32767 limit of a signed 16-bit offset.
    for (int i = 0; i < 40000; ++i) add_virtual(routing, pad);
    const int out2 = add_source(routing, q(c));
    add_element(routing, out2, 9);
    pair_hipi_nodes(routing, out2, in2);
    // Both records hold -32768 in place of a distance, which sends the lookup to the map. The map
    // has one entry for each direction, hence the size of 2.
    EXPECT_EQ(routing.get_node(in2).get_port_info().m_hipi_offset, -32768);
    EXPECT_EQ(routing.get_node(out2).get_port_info().m_hipi_offset, -32768);
    EXPECT_EQ(cdb_re_routing_state(routing).m_hipi_id_map.size(), 2u);
    EXPECT_EQ(routing.get_corresponding_hipi_id(in2), out2);
    EXPECT_EQ(routing.get_corresponding_hipi_id(out2), in2);

    // A far pair whose map entry went missing.
    cdb_re_routing_state(routing).m_hipi_id_map.erase(in2);
    // A plain try block is used because the message is checked as well as the type; EXPECT_THROW
    // would check the type alone.
    try {
        routing.get_corresponding_hipi_id(in2);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Key not found");
    }
    // The one child of net2 is the register's input node. The skip view has to find its partner to
    // know what to show instead, so it runs into the same missing entry.
    EXPECT_THROW(routing.get_first_child(net2, SKIP()), std::out_of_range);
}

// ---------------------------------------------------------------- mapping queries

TEST_F(CdbReRoutingFixture, MappingQueriesCheckRecordsAndHideRegistersInTheSkipView) {
    // The net carries two nodes of a's input and a register between e1 and b. The later checks
    // thus cover repeated terminals, register terminals and terminals without a node, such as c,
    // on one store.
    const int net = add_source(routing, q(src));
    const int e1 = add_element(routing, net, 1);
    const int sink_a1 = add_sink(routing, e1, d(a));
    const int sink_a2 = add_sink(routing, net, d(a));  // a second node of the same terminal
    const int in = add_sink(routing, e1, d(hipi));
    const int out = add_source(routing, q(hipi));
    add_sink(routing, add_element(routing, out, HIPI_RE), d(b));
    pair_hipi_nodes(routing, out, in);

    const CDB_ATOM_LOGICAL_PORT src_port(q(src));
    EXPECT_EQ(routing.get_oterm_mapping(q(src), src_port, SPLIT()), net);
    EXPECT_EQ(routing.get_oterm_mapping(q(src), src_port, SKIP()), net);
    // An output terminal that was never added gives INVALID_ID, not an error.
    EXPECT_EQ(routing.get_oterm_mapping(q(a), CDB_ATOM_LOGICAL_PORT(q(a)), SPLIT()), KGL::INVALID_ID);

    const std::vector<int> a_nodes{sink_a1, sink_a2};
    EXPECT_EQ(ids_of(routing.get_iterm_mappings(d(a), CDB_ATOM_LOGICAL_PORT(d(a)), SKIP())), a_nodes);
    EXPECT_TRUE(routing.get_iterm_mappings(d(c), CDB_ATOM_LOGICAL_PORT(d(c)), SPLIT()).empty());
    // Compares addresses: the empty answer is a reference to a member of the store, so it stays
    // valid after the call as long as the store does.
    EXPECT_EQ(&routing.get_iterm_mappings(d(c), CDB_ATOM_LOGICAL_PORT(d(c)), SPLIT()),
              &cdb_re_routing_state(routing).m_empty_mappings);

    // Register port nodes: seen in the split view only.
    EXPECT_EQ(routing.get_oterm_mapping(q(hipi), CDB_ATOM_LOGICAL_PORT(q(hipi)), SPLIT()), out);
    // The map does hold an entry for the register's output, as the line above shows. The skip view
    // filters it out at query time.
    EXPECT_EQ(routing.get_oterm_mapping(q(hipi), CDB_ATOM_LOGICAL_PORT(q(hipi)), SKIP()), KGL::INVALID_ID);
    EXPECT_EQ(ids_of(routing.get_iterm_mappings(d(hipi), CDB_ATOM_LOGICAL_PORT(d(hipi)), SPLIT())),
              std::vector<int>{in});
    EXPECT_TRUE(routing.get_iterm_mappings(d(hipi), CDB_ATOM_LOGICAL_PORT(d(hipi)), SKIP()).empty());

    EXPECT_EQ(routing.get_first_iterm_mapping(d(a), CDB_ATOM_LOGICAL_PORT(d(a)), SPLIT()), sink_a1);
    // This query takes the split tag here, so the register's input node is a valid answer.
    EXPECT_EQ(routing.get_first_iterm_mapping(d(hipi), CDB_ATOM_LOGICAL_PORT(d(hipi)), SPLIT()), in);
    EXPECT_EQ(routing.get_first_iterm_mapping(d(c), CDB_ATOM_LOGICAL_PORT(d(c)), SPLIT()), KGL::INVALID_ID);

    // Live nodes count; register port nodes, free slots and ids outside the store do not.
    EXPECT_TRUE(routing.is_valid_node_id(net));
    EXPECT_TRUE(routing.is_valid_node_id(sink_a2));
    EXPECT_FALSE(routing.is_valid_node_id(in));
    EXPECT_FALSE(routing.is_valid_node_id(out));
    EXPECT_FALSE(routing.is_valid_node_id(KGL::INVALID_ID));
    // num_node_ids is one past the highest id, so this checks the upper bound itself.
    EXPECT_FALSE(routing.is_valid_node_id(cdb_re_routing_state(routing).m_forest.num_node_ids()));
    const int spare = add_element(routing, e1, 7);
    EXPECT_TRUE(routing.is_valid_node_id(spare));
    // Erasing frees the slot but leaves the id below num_node_ids. The validity check therefore
    // has to look at the slot and not just at the range.
    cdb_re_routing_state(routing).m_forest.erase(spare);
    EXPECT_FALSE(routing.is_valid_node_id(spare));

    // A record that no longer matches the terminal's logical port.
    cdb_re_routing_state(routing).m_atom_ports.port_info[0].m_atom_id += 100;
    // The terminal map still leads to net, but record 0 now names another atom. The query compares
    // the record with the given logical port and rejects the stale entry.
    EXPECT_EQ(routing.get_oterm_mapping(q(src), src_port, SPLIT()), KGL::INVALID_ID);
    // An atom port's payload id is its index into port_info, which is how the record of sink_a1 is
    // reached. Its literal index was 0, so 3 no longer matches d(a).
    cdb_re_routing_state(routing)
        .m_atom_ports.port_info[static_cast<std::size_t>(routing.get_payload(sink_a1).m_id)]
        .m_literal_index = 3;
    EXPECT_TRUE(routing.get_iterm_mappings(d(a), CDB_ATOM_LOGICAL_PORT(d(a)), SPLIT()).empty());
    EXPECT_EQ(routing.get_first_iterm_mapping(d(a), CDB_ATOM_LOGICAL_PORT(d(a)), SPLIT()), KGL::INVALID_ID);

    // Detached from its netlist, the store must report an internal error from each of the three
    // mapping queries. This stands at the end since no later query could succeed.
    cdb_re_routing_state(routing).m_atom_netlist = nullptr;
    MSG_EXPECT_INTERNAL_ERROR_IN(routing.get_oterm_mapping(q(src), src_port, SPLIT()), "CDB_RE", "m_atom_netlist",
                                 "db/cdb_re/cdb_re_routing");
    MSG_EXPECT_INTERNAL_ERROR_IN(routing.get_iterm_mappings(d(a), CDB_ATOM_LOGICAL_PORT(d(a)), SKIP()), "CDB_RE",
                                 "m_atom_netlist", "db/cdb_re/cdb_re_routing");
    MSG_EXPECT_INTERNAL_ERROR_IN(routing.get_first_iterm_mapping(d(a), CDB_ATOM_LOGICAL_PORT(d(a)), SPLIT()), "CDB_RE",
                                 "m_atom_netlist", "db/cdb_re/cdb_re_routing");
}

TEST(CdbReRouting, BakPortNamesAreReadByIndex) {
    CDB_RE_ROUTING routing;
    cdb_re_routing_state(routing).m_bak_port_info = {"top|a", "top|b"};
    EXPECT_EQ(routing.get_bak_port_info(1), "top|b");
}

// ---------------------------------------------------------------- equality and clearing

TEST_F(CdbReRoutingFixture, EqualityComparesTreesNetlistAndRecordsNotIds) {
    // Two stores that were never filled, and have no netlist, compare equal.
    CDB_RE_ROUTING empty_a;
    CDB_RE_ROUTING empty_b;
    EXPECT_TRUE(empty_a == empty_b);

    // The same routing built twice, the second time over a freed slot, so
    // its node ids differ.
    const auto build = [&](CDB_RE_ROUTING& r, bool with_hole) {
        // The netlist is part of the comparison, so both stores must point to the same one before
        // they can be equal.
        cdb_re_routing_state(r).m_atom_netlist = &netlist;
        const int net = add_source(r, q(src));
        if (with_hole) cdb_re_routing_state(r).m_forest.erase(add_virtual(r, KGL::INVALID_ID));
        const int e1 = add_element(r, net, 1);
        add_sink(r, add_element(r, e1, 2), d(a));
        add_sink(r, e1, d(b));
    };
    build(routing, false);
    CDB_RE_ROUTING other;
    build(other, true);
    EXPECT_TRUE(routing == other);
    cdb_re_routing_state(routing).m_count = 9;  // the counter is not compared
    EXPECT_TRUE(routing == other);

    // From here on one property is changed, checked and put back at a time, so a failed check
    // points to that property alone.
    cdb_re_routing_state(other).m_atom_netlist = nullptr;
    EXPECT_FALSE(routing == other);
    cdb_re_routing_state(other).m_atom_netlist = &netlist;

    cdb_re_routing_state(other).m_atom_ports.port_info[1].m_hipi_offset = 1;
    EXPECT_FALSE(routing == other);
    cdb_re_routing_state(other).m_atom_ports.port_info[1].m_hipi_offset = 0;

    // Both operand orders are tried because the extra root is on one side. A comparison that
    // stopped when the left forest ran out would miss it in the first call.
    const int extra = add_virtual(other, KGL::INVALID_ID);  // one more root
    EXPECT_FALSE(routing == other);
    EXPECT_FALSE(other == routing);
    cdb_re_routing_state(other).m_forest.erase(extra);
    EXPECT_TRUE(routing == other);

    // The roots match again, so the difference lies one level down. Nothing is checked afterwards,
    // so it is left in place.
    add_element(other, other.get_forest().get_first_root(), 7);  // one more child
    EXPECT_FALSE(routing == other);
}

TEST_F(CdbReRoutingFixture, ClearEmptiesAndDetachesButKeepsTheCounter) {
    const int net = add_source(routing, q(src));
    const int in = add_sink(routing, net, d(hipi));
    const int out = add_source(routing, q(hipi));
    add_element(routing, out, HIPI_RE);
    pair_hipi_nodes(routing, out, in);
    // The pair above is one id apart and needs no map entry. One is inserted by hand so that clear
    // has something to remove.
    cdb_re_routing_state(routing).m_hipi_id_map.insert_impl(1000, 2000);
    cdb_re_routing_state(routing).m_bak_port_info.push_back("x");
    cdb_re_routing_state(routing).m_blc_network.insert_root(4);
    cdb_re_routing_state(routing).m_component_networks_extracted = true;
    cdb_re_routing_state(routing).m_merge_partition_gid_map.insert_impl(5u, 6);
    // Given a nonzero value so that the check after clear can tell a kept counter from a reset
    // one.
    cdb_re_routing_state(routing).m_count = 17;

    routing.clear();
    EXPECT_EQ(routing.get_forest().num_node_ids(), 0);
    EXPECT_EQ(routing.get_forest().get_first_root(), KGL::INVALID_ID);
    EXPECT_EQ(routing.get_forest().free_list_head(), KGL::INVALID_ID);
    EXPECT_TRUE(routing.get_atom_ports().port_info.empty());
    EXPECT_TRUE(routing.get_atom_ports().ports.empty());
    EXPECT_TRUE(cdb_re_routing_state(routing).m_bak_port_info.empty());
    EXPECT_TRUE(cdb_re_routing_state(routing).m_oterm_map.empty());
    EXPECT_TRUE(cdb_re_routing_state(routing).m_iterm_map.empty());
    // Being empty is not enough: std::unordered_map::clear may keep its buckets. Matching the
    // bucket count of a new map shows that no grown table is left behind.
    EXPECT_EQ(cdb_re_routing_state(routing).m_oterm_map.bucket_count(),
              CDB_RE_ROUTING::oterm_map_type().bucket_count());
    EXPECT_EQ(cdb_re_routing_state(routing).m_is_hipi_node.size(), 0u);
    EXPECT_TRUE(cdb_re_routing_state(routing).m_hipi_id_map.empty());
    EXPECT_EQ(routing.get_num_hipi_registers(), 0u);
    EXPECT_EQ(routing.get_num_hipi_sinks(), 0u);
    EXPECT_TRUE(routing.get_blc_network().empty());
    EXPECT_FALSE(cdb_re_routing_state(routing).m_component_networks_extracted);
    EXPECT_EQ(routing.get_atom_netlist(), nullptr);
    EXPECT_EQ(routing.get_count(), 17u);
    // Like the counter, this map survives clear and keeps the single entry inserted above.
    EXPECT_EQ(cdb_re_routing_state(routing).m_merge_partition_gid_map.size(), 1u);
    // Holds although the counter and the merge map were kept, so neither of them takes part in
    // equality.
    EXPECT_TRUE(routing == CDB_RE_ROUTING());
}

TEST_F(CdbReRoutingFixture, ShrinkToFitKeepsTheContent) {
    cdb_re_routing_state(routing).m_forest.reserve(100);
    cdb_re_routing_state(routing).m_atom_ports.port_info.reserve(100);
    const int net = add_source(routing, q(src));
    add_sink(routing, add_element(routing, net, 1), d(a));
    // Growing to 1000 bits and cutting back to 3 leaves unused words behind a small size.
    // Shrinking has to bring that down to one word while bit 2 stays set.
    cdb_re_routing_state(routing).m_is_hipi_node.resize(1000);
    cdb_re_routing_state(routing).m_is_hipi_node.set(2);
    cdb_re_routing_state(routing).m_is_hipi_node.resize(3);
    routing.shrink_to_fit();
    // Three nodes (source, element, sink) share two port records, as the element has none. Both
    // vectors had reserved 100.
    EXPECT_EQ(cdb_re_routing_state(routing).m_forest.get_node_data().capacity(), 3u);
    EXPECT_EQ(routing.get_atom_ports().port_info.capacity(), 2u);
    EXPECT_EQ(cdb_re_routing_state(routing).m_is_hipi_node.allocated_words(), 1u);
    EXPECT_TRUE(cdb_re_routing_state(routing).m_is_hipi_node.test(2));
    EXPECT_EQ(routing.get_forest().get_parent(2), 1);
}

// ---------------------------------------------------------------- settings and device

TEST(CdbReRoutingIni, SettingsAreCachedAndTheOverrideIsLogged) {
    cfg_set_value("msg_debug_level_CDB_RE", "2");
    // The starting value is taken as found and not assumed, because the setting is cached for the
    // process and may have been read earlier.
    const bool initial = CDB_RE_ROUTING_INI::use_cdb_re_routing();
    // Writes the opposite of the cached value, so a second read of the configuration would show as
    // a flipped result.
    cfg_set_value("cdb_re_routing_enabled", initial ? "off" : "on");  // read once: no effect now
    EXPECT_EQ(CDB_RE_ROUTING_INI::use_cdb_re_routing(), initial);
    EXPECT_FALSE(CDB_RE_ROUTING_INI::debug_mode());

    // Emptied right before the override, so a matching line can only come from the call that
    // follows.
    msg_debug_capture_clear();
    CDB_RE_ROUTING_INI::set_use_cdb_re_routing(false);
    EXPECT_FALSE(CDB_RE_ROUTING_INI::use_cdb_re_routing());
    bool logged = false;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        logged = logged || (line.module_tag == "CDB_RE" && line.text == "Flow will use CDB_RE_ROUTING=0");
    }
    EXPECT_TRUE(logged);
    // The cached switch and the configuration outlive this test, so both are put back for whatever
    // runs next in the process.
    CDB_RE_ROUTING_INI::set_use_cdb_re_routing(initial);
    cfg_set_value("cdb_re_routing_enabled", initial ? "on" : "off");
    cfg_set_value("msg_debug_level_CDB_RE", "0");
}

TEST(CdbReRouting, RoutingGraphOfTheCurrentDevice) {
    {
        // The inner block ends this device's lifetime before the current device is read into
        // previous below.
        DYGR_SCOPED_DEVICE device;
        EXPECT_EQ(CDB_RE_ROUTING::get_dygr_route_info(), device.get_die().get_route_info());
    }
    const DEV_DEVICE* const previous = DMGR_UTILITY::get_current_device();
    DMGR_UTILITY::set_current_device(nullptr);
    MSG_EXPECT_INTERNAL_ERROR_IN(CDB_RE_ROUTING::get_dygr_route_info(), "CDB_RE", "dev_device",
                                 "db/cdb_re/cdb_re_routing");
    // The current device is global state; left at null, it would break later code that needs one.
    DMGR_UTILITY::set_current_device(previous);
}

// ---------------------------------------------------------------- views

TEST(CdbReRoutingViews, EmptyStoreHasNothingToWalk) {
    CDB_RE_ROUTING routing;
    EXPECT_TRUE(routing.node_ids<SPLIT>().empty());
    EXPECT_TRUE(routing.node_ids<SKIP>().empty());
    EXPECT_TRUE(routing.root_ids<SPLIT>().empty());
    EXPECT_TRUE(routing.root_ids<SKIP>().empty());
    // The end position of a leaf walk can be dereferenced and yields INVALID_ID. An empty store
    // starts out there.
    EXPECT_EQ(*routing.begin_leaf_ids(SPLIT()), KGL::INVALID_ID);
    EXPECT_EQ(*routing.begin_leaf_ids(SKIP()), KGL::INVALID_ID);
}

// source -> a -> b -> sink, with a register split at b: b's subtree under the
// register's output node r, the register input node i as a's last child.
TEST_F(CdbReRoutingFixture, RegisterSplitAtOneNodeIsHiddenInTheSkipView) {
    const int net = add_source(routing, q(src));
    const int ea = add_element(routing, net, 1);
    const int in = add_sink(routing, ea, d(hipi));
    // Takes an id between the register's two nodes. It is erased once all others are added, so no
    // later node can fill the slot and the id walks must step over a hole.
    const int gone = add_virtual(routing, KGL::INVALID_ID);
    const int r = add_source(routing, q(hipi));
    const int eb = add_element(routing, r, HIPI_RE);
    const int sink = add_sink(routing, eb, d(a));
    const int net2 = add_source(routing, q(b));
    const int sink2 = add_sink(routing, net2, d(c));
    cdb_re_routing_state(routing).m_forest.erase(gone);
    pair_hipi_nodes(routing, r, in);

    // Split view: the forest as stored.
    EXPECT_EQ(ids_of(routing.root_ids<SPLIT>()), (std::vector<int>{net, r, net2}));
    EXPECT_EQ(ids_of(routing.node_ids<SPLIT>()), (std::vector<int>{net, ea, in, r, eb, sink, net2, sink2}));
    // The stored tree of net ends at the register's input node. What lies behind the register
    // belongs to r, a root of its own.
    EXPECT_EQ(pre_order<SPLIT>(routing, net, net), (std::vector<int>{net, ea, in}));
    EXPECT_EQ(leaves<SPLIT>(routing, routing.begin_leaf_ids(SPLIT())), (std::vector<int>{in, sink, sink2}));

    // Skip view: b in i's place, r no root, no register port node anywhere.
    EXPECT_EQ(ids_of(routing.root_ids<SKIP>()), (std::vector<int>{net, net2}));
    // Besides the free slot, this walk drops in and r; the other ids keep their ascending order.
    EXPECT_EQ(ids_of(routing.node_ids<SKIP>()), (std::vector<int>{net, ea, eb, sink, net2, sink2}));
    EXPECT_EQ(children<SKIP>(routing, ea), std::vector<int>{eb});
    EXPECT_EQ(routing.get_parent(eb, SKIP()), ea);
    EXPECT_EQ(routing.get_parent(sink, SKIP()), eb);
    EXPECT_EQ(routing.get_next_sibling(net, SKIP()), net2);  // over the register's root
    EXPECT_EQ(routing.get_prev_sibling(net2, SKIP()), net);
    EXPECT_EQ(pre_order<SKIP>(routing, net, net), (std::vector<int>{net, ea, eb, sink}));
    EXPECT_EQ(pre_order<SKIP>(routing, net, net2), (std::vector<int>{net, ea, eb, sink, net2, sink2}));
    EXPECT_EQ(leaves<SKIP>(routing, routing.begin_leaf_ids(SKIP())), (std::vector<int>{sink, sink2}));
    // The walk starts at ea and is bound to its visible subtree, which reaches through the
    // register to sink.
    EXPECT_EQ(leaves<SKIP>(routing, routing.begin_leaf_ids(ea, SKIP())), std::vector<int>{sink});

    // Stepping back: from the end to the last node of the last tree, and
    // across the register from net2 to the last node of net's tree.
    auto it = routing.end_pre_order_ids(SKIP());
    --it;
    EXPECT_EQ(*it, sink2);
    --it;
    EXPECT_EQ(*it, net2);
    --it;
    EXPECT_EQ(*it, sink);
    --it;
    EXPECT_EQ(*it, eb);
    --it;
    EXPECT_EQ(*it, ea);
}

// One register split at both children b and c of a (b first), with a third,
// ordinary child after them; the pairing of the output node names either
// input node depending on the order the pairs were written.
TEST_F(CdbReRoutingFixture, RegisterSplitAtTwoSiblingsShowsEachChildOnce) {
    for (const bool last_pair_is_first_input : {false, true}) {
        SCOPED_TRACE(last_pair_is_first_input);
        routing.clear();
        // clear has just detached the netlist, so it must be attached again before nodes are added
        // and queried.
        cdb_re_routing_state(routing).m_atom_netlist = &netlist;
        const int net = add_source(routing, q(src));
        const int ea = add_element(routing, net, 1);
        const int in_b = add_sink(routing, ea, d(hipi));
        const int in_c = add_sink(routing, ea, d(hipi));
        const int ey = add_element(routing, ea, 2);
        const int r = add_source(routing, q(hipi));
        const int eb = add_element(routing, r, HIPI_RE);
        const int sb = add_sink(routing, eb, d(a));
        const int ec = add_element(routing, r, 3);
        const int sc = add_sink(routing, ec, d(b));
        // Each input node keeps its own pairing, while r can name just one partner, the one
        // written last. Here that is in_b; in the other branch it is in_c.
        if (last_pair_is_first_input) {
            pair_hipi_nodes(routing, r, in_c);
            pair_hipi_nodes(routing, r, in_b);
        } else {
            pair_hipi_nodes(routing, r, in_b);
            pair_hipi_nodes(routing, r, in_c);
        }
        // Counts input nodes and not registers: there is one register with two sinks.
        EXPECT_EQ(routing.get_num_hipi_sinks(), 2u);

        EXPECT_EQ(children<SPLIT>(routing, ea), (std::vector<int>{in_b, in_c, ey}));
        EXPECT_EQ(children<SPLIT>(routing, r), (std::vector<int>{eb, ec}));
        // Both input nodes lead to the same r. Replacing each of them by all of r's children would
        // give eb, ec, eb, ec, ey; the view must give eb, ec, ey whichever input r names.
        const std::vector<int> skip_children{eb, ec, ey};
        EXPECT_EQ(children<SKIP>(routing, ea), skip_children);
        EXPECT_EQ(children_backwards<SKIP>(routing, skip_children), (std::vector<int>{ey, ec, eb}));
        // The parent is reached through the input node that r names. Both inputs hang under ea, so
        // the answer does not depend on the order of pairing.
        EXPECT_EQ(routing.get_parent(ec, SKIP()), ea);
        EXPECT_EQ(pre_order<SKIP>(routing, net, net), (std::vector<int>{net, ea, eb, sb, ec, sc, ey}));
        EXPECT_EQ(leaves<SKIP>(routing, routing.begin_leaf_ids(SKIP())), (std::vector<int>{sb, sc, ey}));
    }
}

TEST_F(CdbReRoutingFixture, FarRegisterPairsNavigateLikeNearOnes) {
    const int net = add_source(routing, q(src));
    const int ea = add_element(routing, net, 1);
    const int in = add_sink(routing, ea, d(hipi));
    const int es = add_element(routing, ea, 2);
    const int pad = add_virtual(routing, KGL::INVALID_ID);
    for (int i = 0; i < 40000; ++i) add_virtual(routing, pad);
    const int r = add_source(routing, q(hipi));
    const int eb = add_element(routing, r, HIPI_RE);
    const int sink = add_sink(routing, eb, d(a));
    pair_hipi_nodes(routing, r, in);
    // An ASSERT, because with an empty map the checks below would pass through the near case and
    // show nothing about far pairs. Here in is node 2 and r is node 40005.
    ASSERT_EQ(cdb_re_routing_state(routing).m_hipi_id_map.size(), 2u);

    EXPECT_EQ(children<SKIP>(routing, ea), (std::vector<int>{eb, es}));
    // The stored sibling before es is the register's input node. The view swaps it for eb, which
    // it can find only through the map.
    EXPECT_EQ(routing.get_prev_sibling(es, SKIP()), eb);
    EXPECT_EQ(routing.get_parent(eb, SKIP()), ea);
    EXPECT_EQ(pre_order<SKIP>(routing, net, net), (std::vector<int>{net, ea, eb, sink, es}));
    EXPECT_EQ(routing.get_next_sibling(pad, SKIP()), KGL::INVALID_ID);  // r is the last root
}

TEST_F(CdbReRoutingFixture, LeafWalkStopsAtItsEndBound) {
    const int net = add_source(routing, q(src));
    const int e1 = add_element(routing, net, 1);
    const int s1 = add_sink(routing, e1, d(a));
    const int s2 = add_sink(routing, e1, d(b));
    const int s3 = add_sink(routing, net, d(c));
    const int net2 = add_source(routing, q(b));
    const int s4 = add_sink(routing, net2, d(src));

    // s3 and s4 come later in the store, so this shows that the bound is the end of e1's subtree.
    // Starting from net adds s3, and starting without a node adds s4 from the second tree.
    EXPECT_EQ(leaves<SPLIT>(routing, routing.begin_leaf_ids(e1, SPLIT())), (std::vector<int>{s1, s2}));
    EXPECT_EQ(leaves<SKIP>(routing, routing.begin_leaf_ids(net, SKIP())), (std::vector<int>{s1, s2, s3}));
    EXPECT_EQ(leaves<SKIP>(routing, routing.begin_leaf_ids(SKIP())), (std::vector<int>{s1, s2, s3, s4}));
    // Started on a leaf that is its own end bound: one step ends the walk.
    auto it = routing.begin_leaf_ids(s2, SKIP());
    EXPECT_EQ(*it, s2);
    // s3 is the next leaf in the same tree, yet it lies outside the subtree of s2, which is s2
    // alone.
    ++it;
    EXPECT_EQ(*it, KGL::INVALID_ID);
}

// Two registers on consecutive elements: the second register's input node is
// the only child of the first register's output node.
TEST_F(CdbReRoutingFixture, RegistersBackToBackAreBothHidden) {
    CDB_ATOM_NODE* hipi2 = add_ff();
    const int net = add_source(routing, q(src));
    const int ea = add_element(routing, net, 1);
    const int in1 = add_sink(routing, ea, d(hipi));
    const int ey = add_element(routing, ea, 2);
    const int r1 = add_source(routing, q(hipi));
    // The second register's input hangs directly under r1, with no element between. Resolving one
    // register therefore lands on another register node.
    const int in2 = add_sink(routing, r1, d(hipi2));
    const int r2 = add_source(routing, q(hipi2));
    const int eb = add_element(routing, r2, HIPI_RE);
    const int sink = add_sink(routing, eb, d(a));
    pair_hipi_nodes(routing, r1, in1);
    pair_hipi_nodes(routing, r2, in2);

    // The view must go on until it meets an ordinary node: in1 leads to r1, its child in2 leads to
    // r2, and r2's child is eb. Stopping after one register would show in2.
    EXPECT_EQ(children<SKIP>(routing, ea), (std::vector<int>{eb, ey}));
    EXPECT_EQ(children_backwards<SKIP>(routing, {eb, ey}), (std::vector<int>{ey, eb}));
    // The same chain upwards: r2, in2, r1, in1 and then ea.
    EXPECT_EQ(routing.get_parent(eb, SKIP()), ea);
    EXPECT_EQ(pre_order<SKIP>(routing, net, net), (std::vector<int>{net, ea, eb, sink, ey}));
    EXPECT_EQ(leaves<SKIP>(routing, routing.begin_leaf_ids(SKIP())), (std::vector<int>{sink, ey}));
    EXPECT_EQ(ids_of(routing.root_ids<SKIP>()), std::vector<int>{net});
    // ey has no children, so it is the last visible node. The step before it goes to the deepest
    // node under eb, which means crossing both registers backwards.
    auto it = routing.end_pre_order_ids(SKIP());
    --it;
    EXPECT_EQ(*it, ey);
    --it;
    EXPECT_EQ(*it, sink);
}
