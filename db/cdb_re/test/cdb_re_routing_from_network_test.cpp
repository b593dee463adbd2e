// Rebuilding a routing store from a stitched network and from a read-only copy.
#include <gtest/gtest.h>

#include <vector>

#include "db/cdb_re/cdb_re_network_sys.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_re/cdb_re_routing_modifier.h"
#include "db/cdb_re/test/cdb_re_routing_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace cdb_re_routing_test {
namespace {

using NODE = CDB_RE_STITCHED_NETWORK_NODE;
using NETWORK = KGL::FOREST<int, NODE>;

class CDB_RE_ROUTING_FROM_NETWORK_TEST : public CDB_RE_ROUTING_FIXTURE {};

TEST_F(CDB_RE_ROUTING_FROM_NETWORK_TEST, BuildsSourcesElementsAndSinks) {
    // src.Q -> re 7 -> {a.D, re 8 -> a.D}; a routing-element root 9 -> b.D.
    NETWORK network;
    const int net = network.insert_root(NODE(q(src)));
    const int w7 = network.append_child(net, NODE(7u));
    network.append_child(w7, NODE(d(a)));
    const int w8 = network.append_child(w7, NODE(8u));
    network.append_child(w8, NODE(d(a)));
    const int w9 = network.insert_root(NODE(9u));
    network.append_child(w9, NODE(d(b)));
    (void)w9;

    routing.m_count = 5;
    routing.m_atom_netlist = nullptr;
    {
        CDB_RE_ROUTING_MODIFIER modifier(routing, "from_network");
        modifier.create_from_stitched_network(network, &netlist, nullptr);
        EXPECT_TRUE(modifier.routing_elements_changed());
    }
    EXPECT_EQ(routing.get_count(), 6u);
    EXPECT_EQ(routing.get_atom_netlist(), &netlist);
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    const int source = routing.get_oterm_mapping(q(src), CDB_ATOM_LOGICAL_PORT(q(src)), skip);
    ASSERT_NE(source, KGL::INVALID_ID);
    const auto& a_sinks = routing.get_iterm_mappings(d(a), CDB_ATOM_LOGICAL_PORT(d(a)), skip);
    ASSERT_EQ(a_sinks.size(), 2u);
    const int e7 = routing.get_parent(a_sinks[0], skip);
    EXPECT_EQ(routing.get_payload(e7).m_id, gid_payload(7));
    EXPECT_EQ(routing.get_parent(e7, skip), source);
    EXPECT_EQ(routing.get_payload(routing.get_parent(a_sinks[1], skip)).m_id, gid_payload(8));
    const auto& b_sinks = routing.get_iterm_mappings(d(b), CDB_ATOM_LOGICAL_PORT(d(b)), skip);
    ASSERT_EQ(b_sinks.size(), 1u);
    const int root9 = routing.get_parent(b_sinks[0], skip);
    EXPECT_EQ(routing.get_payload(root9).m_id, gid_payload(9));
    EXPECT_EQ(routing.get_parent(root9, skip), KGL::INVALID_ID);
}

TEST_F(CDB_RE_ROUTING_FROM_NETWORK_TEST, EmptyNetworkGivesAttachedEmptyStore) {
    routing.m_atom_netlist = nullptr;
    CDB_RE_ROUTING_MODIFIER modifier(routing, "empty");
    modifier.create_from_stitched_network(NETWORK(), &netlist, nullptr);
    EXPECT_EQ(routing.get_count(), 1u);
    EXPECT_TRUE(routing.is_attached());
    EXPECT_EQ(routing.get_forest().num_nodes(), 0);
}

TEST_F(CDB_RE_ROUTING_FROM_NETWORK_TEST, MalformedNetworksAreInternalErrors) {
    routing.m_atom_netlist = nullptr;
    CDB_RE_ROUTING_MODIFIER modifier(routing, "bad");
    {   // an output port below a routing element
        NETWORK network;
        network.append_child(network.insert_root(NODE(3u)), NODE(q(src)));
        MSG_EXPECT_INTERNAL_ERROR(modifier.create_from_stitched_network(network, &netlist, nullptr), "CDB_RE",
                                  "network.get_parent( node_id ) == KGL::INVALID_ID");
    }
    {   // an input port at a root
        NETWORK network;
        network.insert_root(NODE(d(a)));
        MSG_EXPECT_INTERNAL_ERROR(modifier.create_from_stitched_network(network, &netlist, nullptr), "CDB_RE",
                                  "one_id != KGL::INVALID_ID");
    }
    {   // a node below an input port
        NETWORK network;
        const int w = network.insert_root(NODE(3u));
        network.append_child(network.append_child(w, NODE(d(a))), NODE(4u));
        MSG_EXPECT_INTERNAL_ERROR(modifier.create_from_stitched_network(network, &netlist, nullptr), "CDB_RE",
                                  "find_it != lookup.end()");
    }
    {   // a port of an atom the netlist does not have
        NETWORK network;
        network.insert_root(NODE(9999u, NODE::NUM_INPUT_PORT_TYPES + 1, 0));
        MSG_EXPECT_INTERNAL_ERROR(modifier.create_from_stitched_network(network, &netlist, nullptr), "CDB_RE",
                                  "find_it != oterm_lookup.end()");
    }
}

// A store with an id gap (an erased node) and a split routing register:
// src.Q -> re 40 (register) -> a.D, src.Q -> re 41 -> b.D.
TEST_F(CDB_RE_ROUTING_FROM_NETWORK_TEST, RestoreKeepsIdsAndRegisterPairs) {
    const int s = add_source(routing, q(src));
    const int w40 = add_element(routing, s, HIPI_RE);
    add_sink(routing, w40, d(a));
    const int gap = add_element(routing, s, 99);
    const int w41 = add_element(routing, s, 41);
    add_sink(routing, w41, d(b));
    routing.m_forest.erase(gap);
    routing.split_at_all_routing_registers();
    ASSERT_GT(routing.m_num_hipi_registers, 0u);

    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "moving" : "copying");
        CDB_RE_ROUTING_READ_ONLY copy(routing);
        const std::vector<int> ids = copy.m_node_ids;
        const auto records = copy.m_atom_ports.port_info;
        CDB_RE_ROUTING restored;
        restored.m_atom_netlist = &netlist;
        {
            CDB_RE_ROUTING_MODIFIER modifier(restored, "restore");
            if (moving) {
                modifier.restore_from_read_only(std::move(copy));
                EXPECT_TRUE(copy.m_node_ids.empty());
                EXPECT_TRUE(copy.m_atom_ports.port_info.empty());
                EXPECT_TRUE(copy.m_atom_ports.ports.empty());
            } else {
                modifier.restore_from_read_only(copy);
                EXPECT_EQ(copy.m_node_ids, ids);
                EXPECT_EQ(copy.m_atom_ports.port_info, records);
            }
        }
        EXPECT_EQ(restored.get_count(), 1u);
        // Same tree shape under the same ids; atom ports name the same terminals.
        for (int id = 0; id < routing.m_forest.num_node_ids(); ++id) {
            const bool live = !routing.m_forest.is_free(id);
            ASSERT_EQ(!restored.m_forest.is_free(id), live) << id;
            if (!live) continue;
            EXPECT_EQ(restored.m_forest.get_parent(id), routing.m_forest.get_parent(id)) << id;
            EXPECT_EQ(restored.m_forest.get_next_sibling(id), routing.m_forest.get_next_sibling(id)) << id;
            const int want = routing.get_payload(id).m_id, got = restored.get_payload(id).m_id;
            if (want < 0) {
                EXPECT_EQ(got, want) << id;
            } else {
                ASSERT_GE(got, 0) << id;
                EXPECT_EQ(restored.m_atom_ports.ports[got], routing.m_atom_ports.ports[want]) << id;
            }
        }
        EXPECT_EQ(restored.m_forest.num_node_ids(), routing.m_forest.num_node_ids());
        for (int id = 0; id < routing.m_forest.num_node_ids(); ++id) {
            EXPECT_EQ(restored.is_hipi_node(id), routing.is_hipi_node(id)) << id;
            if (routing.is_hipi_node(id))
                EXPECT_EQ(restored.get_corresponding_hipi_id(id), routing.get_corresponding_hipi_id(id));
        }
        EXPECT_EQ(restored.m_num_hipi_registers, routing.m_num_hipi_registers);
        EXPECT_EQ(restored.m_num_hipi_sinks, routing.m_num_hipi_sinks);
        const CDB_RE_ROUTING_HIPI_SPLIT split;
        for (CDB_ATOM_ITERM* iterm : {d(a), d(b), d(hipi)}) {
            const auto& got = restored.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), split);
            const auto& want = routing.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), split);
            EXPECT_EQ(std::vector<int>(got.begin(), got.end()), std::vector<int>(want.begin(), want.end()));
        }
    }
}

}  // namespace
}  // namespace cdb_re_routing_test
