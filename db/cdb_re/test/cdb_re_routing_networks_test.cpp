// Component networks of the routing store, its network view and canonical
// unified network, the legacy stitched network and the network comparison.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_re/cdb_re_network.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "db/cdb_re/cdb_re_routing_network_view.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/test/cdb_re_routing_build_fixture.h"
#include "kgl/kgl_forest.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using NETWORK = KGL::FOREST<int, int>;

constexpr int VIRTUAL = -1;

// A routing-element payload from a router index.
int re(std::uint32_t index) { return CDB_RE_ROUTING_PAYLOAD::from_router_index(index).m_id; }

// Builds store trees directly from (parent position, payload) rows: parent
// -1 makes a root; positions index the rows, which become node ids 0, 1, ...
void build(CDB_RE_ROUTING& routing, const std::vector<std::pair<int, int>>& rows) {
    for (const auto& [parent, payload] : rows) {
        const CDB_RE_ROUTING_PAYLOAD p(payload);
        if (parent < 0) {
            cdb_re_routing_state(routing).m_forest.insert_root(p);
        } else {
            cdb_re_routing_state(routing).m_forest.append_child(parent, p);
        }
    }
}

// The network as (payload, parent payload or -1) in pre-order, roots in order.
std::vector<std::pair<int, int>> edges(const NETWORK& network) {
    std::vector<std::pair<int, int>> out;
    for (const int id : network.pre_order_ids()) {
        const int parent = network.get_parent(id);
        out.emplace_back(network.get_node(id), parent == KGL::INVALID_ID ? -1 : network.get_node(parent));
    }
    return out;
}

std::uint64_t extraction_calls() {
    return GEN_PROFILE_BINS::find("CDB_RE", "CDB_RE_ROUTING::extract_component_networks").m_calls;
}

// Runs with the device's routing graph in use (the unit-test flag of the
// array notation cleared for the test, restored after).
class CdbReRoutingDeviceNetworks : public ::testing::Test {
  protected:
    void SetUp() override {
        m_saved_flag = l_unit_test_mode;
        l_unit_test_mode = false;
    }
    void TearDown() override { l_unit_test_mode = m_saved_flag; }

    // An output pin, a wire it drives (crf edge), and an input pin (fcd) and
    // a clock mux (blc) that the wire drives.
    struct PATH {
        std::uint32_t out, wire, pin, mux;
    };
    static PATH find_path(const DYGR_ROUTE_INFO& ri) {
        PATH path{ri.get_oport_gid(0, DB_OPORT_COMBOUT, 0), 0, 0, 0};
        for (auto w = ri.begin_fanout_gids(path.out); w != ri.end_fanout_gids(path.out); ++w) {
            if (ri.get_top_level_graph_from_edge(path.out, *w) != DYGR_GRAPH_TYPE_CRF) continue;
            path.pin = path.mux = 0;
            for (auto t = ri.begin_fanout_gids(*w); t != ri.end_fanout_gids(*w); ++t) {
                const DYGR_GRAPH_TYPE type = ri.get_top_level_graph_from_edge(*w, *t);
                if (type == DYGR_GRAPH_TYPE_FCD && path.pin == 0) path.pin = *t;
                if (type == DYGR_GRAPH_TYPE_BLC && path.mux == 0) path.mux = *t;
            }
            if (path.pin != 0 && path.mux != 0) {
                path.wire = *w;
                return path;
            }
        }
        ADD_FAILURE() << "no wire with an input pin and a clock mux behind it";
        return path;
    }

    bool m_saved_flag = false;
};

TEST_F(CdbReRoutingDeviceNetworks, ExtractsEachEdgeIntoItsGraphTypeOnceAndAgainAfterFree) {
    DYGR_SCOPED_DEVICE device;
    const DYGR_ROUTE_INFO* ri = CDB_RE_ROUTING::get_dygr_route_info();
    const PATH p = find_path(*ri);
    const int out = static_cast<int>(p.out), wire = static_cast<int>(p.wire);
    const int pin = static_cast<int>(p.pin), mux = static_cast<int>(p.mux);
    const auto idx = [](std::uint32_t gid) { return static_cast<int>(gid & 0x7FFFFFFFu); };

    // virtual source -> out -> wire -> {pin, mux}; a second net reaches the
    // same wire from the same pin (the edge is already there).
    CDB_RE_ROUTING routing;
    build(routing, {{-1, VIRTUAL}, {0, out}, {1, wire}, {2, pin}, {2, mux}, {-1, out}, {5, wire}});

    const std::uint64_t calls = extraction_calls();
    routing.extract_component_networks();
    routing.extract_component_networks();
    EXPECT_EQ(extraction_calls(), calls + 1);
    EXPECT_TRUE(cdb_re_routing_state(routing).m_component_networks_extracted);
    using E = std::vector<std::pair<int, int>>;
    EXPECT_EQ(edges(routing.get_crf_network()), (E{{idx(p.out), -1}, {idx(p.wire), idx(p.out)}}));
    EXPECT_EQ(edges(routing.get_fcd_network()), (E{{idx(p.wire), -1}, {idx(p.pin), idx(p.wire)}}));
    EXPECT_EQ(edges(routing.get_blc_network()), (E{{idx(p.wire), -1}, {idx(p.mux), idx(p.wire)}}));

    routing.free_component_networks();
    EXPECT_FALSE(cdb_re_routing_state(routing).m_component_networks_extracted);
    EXPECT_EQ(routing.get_crf_network().num_node_ids(), 0);
    EXPECT_EQ(routing.get_crf_network().get_node_data().capacity(), 0u);
    EXPECT_EQ(routing.get_fcd_network().num_node_ids(), 0);
    routing.extract_component_networks();
    EXPECT_EQ(extraction_calls(), calls + 2);
    EXPECT_EQ(routing.get_crf_network().num_nodes(), 2);
}

TEST_F(CdbReRoutingDeviceNetworks, ElementUnderTwoParentsInOneNetworkIsAnInternalError) {
    DYGR_SCOPED_DEVICE device;
    const DYGR_ROUTE_INFO* ri = CDB_RE_ROUTING::get_dygr_route_info();
    const PATH p = find_path(*ri);
    // Another output pin of the same tile that drives the same wire.
    std::uint32_t other = 0;
    for (auto it = ri->begin_fanin_gids(p.wire); it != ri->end_fanin_gids(p.wire); ++it) {
        if (*it != p.out && ri->get_top_level_graph_from_edge(*it, p.wire) == DYGR_GRAPH_TYPE_CRF) other = *it;
    }
    if (other == 0) GTEST_SKIP() << "the wire has a single driver on this die";
    CDB_RE_ROUTING routing;
    build(routing, {{-1, static_cast<int>(p.out)},
                    {0, static_cast<int>(p.wire)},
                    {-1, static_cast<int>(other)},
                    {2, static_cast<int>(p.wire)}});
    MSG_EXPECT_INTERNAL_ERROR(routing.extract_component_networks(), "CDB_RE",
                              "re_network.get_parent( component_id ) == component_parent_id");
}

TEST(CdbReRoutingNetworks, EmptyStoreAndUnitTestModeGiveEmptyNetworks) {
    const bool saved = l_unit_test_mode;
    l_unit_test_mode = true;
    CDB_RE_ROUTING empty;
    empty.extract_component_networks();
    EXPECT_TRUE(cdb_re_routing_state(empty).m_component_networks_extracted);
    EXPECT_TRUE(empty.get_blc_network().empty() && empty.get_crf_network().empty() && empty.get_fcd_network().empty());
    EXPECT_EQ(empty.get_canonical_unified_network().num_node_ids(), 0);

    CDB_RE_ROUTING routing;
    build(routing, {{-1, re(5)}, {0, re(6)}});
    routing.extract_component_networks();  // no routing graph in unit-test mode
    EXPECT_EQ(routing.get_crf_network().num_nodes() + routing.get_blc_network().num_nodes() +
                  routing.get_fcd_network().num_nodes(),
              0);
    l_unit_test_mode = saved;
}

TEST(CdbReRoutingNetworks, NetworkViewKeepsStoreIdsAndLeavesOutLoneElements) {
    // 0 src -> 1 R5 -> 2 R6 -> 3 sink ; 1 R5 -> 4 R7 ; 5 src -> 6 R9 -> 7 sink (lone element)
    CDB_RE_ROUTING routing;
    cdb_re_routing_state(routing).m_atom_ports.port_info.resize(4);
    build(routing, {{-1, 0}, {0, re(5)}, {1, re(6)}, {2, 1}, {1, re(7)}, {-1, 2}, {5, re(9)}, {6, 3}});
    const CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, KTL::ALWAYS_TRUE_FN> view(routing);
    EXPECT_TRUE(view.contains(1));
    EXPECT_TRUE(view.contains(4));
    EXPECT_FALSE(view.contains(0));
    EXPECT_FALSE(view.contains(6));
    const NETWORK network = view;
    ASSERT_EQ(network.num_node_ids(), 8);
    EXPECT_EQ(network.num_nodes(), 3);
    EXPECT_EQ(network.get_first_root(), 1);
    EXPECT_EQ(network.get_last_root(), 1);
    EXPECT_EQ(network.get_node(1), 5);
    EXPECT_EQ(network.get_first_child(1), 2);
    EXPECT_EQ(network.get_last_child(1), 4);
    EXPECT_EQ(network.get_parent(2), 1);
    // Free ids pushed in ascending order: the highest on top.
    EXPECT_EQ(network.free_list_head(), 7);
    EXPECT_TRUE(network.is_free(0) && network.is_free(3) && network.is_free(6));
}

TEST(CdbReRoutingNetworks, CanonicalNetworkMergesTreesOfTheSameElementSorted) {
    // net A: R5 -> {R8 -> R9, R6}; net B: R5 -> {R7, R8 -> R10}; net C: R3 -> R4
    CDB_RE_ROUTING routing;
    build(routing, {{-1, re(5)},
                    {0, re(8)},
                    {1, re(9)},
                    {0, re(6)},
                    {-1, re(5)},
                    {4, re(7)},
                    {4, re(8)},
                    {6, re(10)},
                    {-1, re(3)},
                    {8, re(4)}});
    const NETWORK network = routing.get_canonical_unified_network();
    using E = std::vector<std::pair<int, int>>;
    EXPECT_EQ(edges(network), (E{{3, -1}, {4, 3}, {5, -1}, {6, 5}, {7, 5}, {8, 5}, {9, 8}, {10, 8}}));
    EXPECT_EQ(network.num_roots(), 2);
    // Node ids remain store ids.
    EXPECT_EQ(network.get_node(8), 3);
}

TEST(CdbReRoutingNetworks, LegacyStitchedNetworkCutsAtVirtualNodesAndStitchesContinuations) {
    // 0 V -> 1 R5 -> {2 R6 -> 3 V(sink)} ; 4 V -> {5 R5 -> 6 R7, 7 R9}
    CDB_RE_ROUTING routing;
    build(routing,
          {{-1, VIRTUAL}, {0, re(5)}, {1, re(6)}, {2, VIRTUAL}, {-1, VIRTUAL}, {4, re(5)}, {5, re(7)}, {4, re(9)}});
    std::unique_ptr<KGL::FOREST<int, CDB_RE_STITCHED_NETWORK_NODE>> stitched(routing.get_legacy_stitched_network());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
    for (const int id : stitched->pre_order_ids()) {
        const int parent = stitched->get_parent(id);
        got.emplace_back(stitched->get_node(id).m_id, parent < 0 ? 0u : stitched->get_node(parent).m_id);
        EXPECT_TRUE(stitched->get_node(id).is_routing_element());
    }
    const auto g = [](std::uint32_t i) { return i | 0x80000000u; };
    // R5's continuation (R7) is stitched under the first R5; R9 is a tree of its own.
    EXPECT_EQ(got,
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{g(5), 0}, {g(6), g(5)}, {g(7), g(5)}, {g(9), 0}}));
}

// Runs the comparison in a scratch directory (it writes "ref.<name>" and "mod.<name>").
class CdbReRoutingCompare : public ::testing::Test {
  protected:
    const FIO_TEMP_WORKING_DIR m_dir{"cdb_re_compare"};
};

TEST_F(CdbReRoutingCompare, EqualNetworksPassAndBothFilesAreWritten) {
    std::unique_ptr<NETWORK> reference(cdb_re_create_network_from_array({5, 6, 7, 5, 8, -1, 3, 4}));
    std::unique_ptr<NETWORK> modified(cdb_re_create_network_from_array({3, 4, -1, 5, 8, 5, 6, 7}));
    const CDB_RE_ROUTING routing;
    EXPECT_TRUE(CDB_RE_ROUTING_INI::debug_compare_network("crf", *reference, *modified, routing));
    EXPECT_TRUE(std::filesystem::exists("ref.crf"));
    EXPECT_TRUE(std::filesystem::exists("mod.crf"));
}

TEST_F(CdbReRoutingCompare, DifferencesOutsidePortAndBoxRoutingFail) {
    std::unique_ptr<NETWORK> reference(cdb_re_create_network_from_array({5, 6, 7}));
    const CDB_RE_ROUTING routing;
    struct CASE {
        const char* name;
        std::vector<int> modified;
        bool expected;
    };
    const CASE cases[] = {
        {"subset", {5, 6}, true},        // reference nodes missing from the modified network are not reported
        {"extra", {5, 6, 7, 9}, false},  // 9 is not in the reference and lies on no port or box routing
        {"moved", {5, 7, 6}, false},     // 7 has another parent
        {"root", {6, 7}, false},         // 6 is a root here, a child in the reference
    };
    for (const CASE& c : cases) {
        std::unique_ptr<NETWORK> modified(cdb_re_create_network_from_array(c.modified));
        EXPECT_EQ(CDB_RE_ROUTING_INI::debug_compare_network(c.name, *reference, *modified, routing), c.expected)
            << c.name;
    }
    std::unique_ptr<NETWORK> twice(cdb_re_create_network_from_array({5, 6, -1, 6}));
    MSG_EXPECT_INTERNAL_ERROR(CDB_RE_ROUTING_INI::debug_compare_network("dup", *reference, *twice, routing), "CDB_RE",
                              "insert_ok");
}

}  // namespace

namespace {

// An attached store with a hierarchy port atom at each end of the routing:
//   net 1: q_a -> R8 -> R5 -> po (input of an output port atom)
//   net 2: pi (output of an input port atom) -> R5 -> R6 -> d_b
class CdbReRoutingPortNetworks : public CDB_RE_ROUTING_BUILD_FIXTURE {
  protected:
    void SetUp() override {
        CDB_RE_ROUTING_BUILD_FIXTURE::SetUp();
        auto* in_port = new CDB_ATOM_BOUNDARY_PORT();
        in_port->set_bit(CDB_ATOM_BITS_IS_INPUT);
        pi = in_port->create_output_term(DB_OPORT_DATAOUT);
        in_port->set_output_term_by_type(pi, DB_OPORT_DATAOUT, 0);
        netlist.add_node(in_port);
        auto* out_port = new CDB_ATOM_BOUNDARY_PORT();
        out_port->set_bit(CDB_ATOM_BITS_IS_OUTPUT);
        po = out_port->create_input_term(DB_IPORT_DATAIN);
        po->set_usage_as(DB_IPORT_DATAIN);
        out_port->set_input_term_by_type(po, DB_IPORT_DATAIN, 0);
        netlist.add_node(out_port);

        attach(routing);
        const int src = routing.insert_source(q_a).first;
        const int r8 = routing.append_child(src, 8);
        routing.insert_sink(routing.append_child(r8, 5), po);
        const int port_src = routing.insert_source(pi).first;
        const int r6 = routing.append_child(routing.append_child(port_src, 5), 6);
        routing.insert_sink(r6, d_b);
    }

    CDB_RE_ROUTING routing;
    CDB_ATOM_OTERM* pi = nullptr;
    CDB_ATOM_ITERM* po = nullptr;
};

TEST_F(CdbReRoutingPortNetworks, StitchedNetworkLeavesPortsOutAndStitchesTheirContinuation) {
    std::unique_ptr<KGL::FOREST<int, CDB_RE_STITCHED_NETWORK_NODE>> stitched(routing.get_legacy_stitched_network());
    std::vector<std::pair<CDB_RE_STITCHED_NETWORK_NODE, int>> got;  // node, depth
    for (const int id : stitched->pre_order_ids()) {
        int depth = 0;
        for (int p = stitched->get_parent(id); p != -1; p = stitched->get_parent(p)) ++depth;
        got.emplace_back(stitched->get_node(id), depth);
    }
    const auto g = [](std::uint32_t i) { return CDB_RE_STITCHED_NETWORK_NODE(i | 0x80000000u); };
    const std::vector<std::pair<CDB_RE_STITCHED_NETWORK_NODE, int>> expected{{CDB_RE_STITCHED_NETWORK_NODE(q_a), 0},
                                                                             {g(8), 1},
                                                                             {g(5), 2},
                                                                             {g(6), 3},
                                                                             {CDB_RE_STITCHED_NETWORK_NODE(d_b), 4}};
    EXPECT_EQ(got, expected);
}

TEST_F(CdbReRoutingPortNetworks, ComparisonAcceptsNewElementsOnlyOnPortRouting) {
    struct CASE {
        std::vector<int> modified;
        bool expected;
    };
    const CASE cases[] = {
        {{5, 6}, true},       // 6 lies on the routing of an input port atom
        {{5, -1, 8}, true},   // 8 lies on a net that reaches an output port atom
        {{5, -1, 9}, false},  // 9 lies on no such routing
    };
    std::unique_ptr<NETWORK> reference(cdb_re_create_network_from_array({5}));
    const FIO_TEMP_WORKING_DIR dir("cdb_re_port_compare");
    for (const CASE& c : cases) {
        std::unique_ptr<NETWORK> modified(cdb_re_create_network_from_array(c.modified));
        EXPECT_EQ(CDB_RE_ROUTING_INI::debug_compare_network("crf", *reference, *modified, routing), c.expected);
    }
}

}  // namespace

namespace {

// A listed die of wires 0 .. count-1 in tile (0, 0) with the given edges.
DYGR_DIE_PARAMS listed_wires(std::uint32_t count, const std::vector<DYGR_TEST_EDGE>& edges) {
    DYGR_DIE_PARAMS params;
    for (std::uint32_t i = 0; i < count; ++i) {
        params.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, 0, 0, static_cast<int>(i)});
    }
    params.m_test_edges = edges;
    return params;
}

}  // namespace

TEST(CdbReRoutingNetworks, SubgraphViewKeepsGraphEdgesAndChainsRootsInPreOrder) {
    // Store (node: payload)            graph of the edge (1: view edge)
    //   0:R0 ── 1:R1 ─┬─ 2:R2           0-1 1, 1-2 1
    //                 ├─ 3:R3 ── 4:R4   1-3 crf, 3-4 1 (3 is a root of its own)
    //                 └─ 5:R5 ── 6:atom 1-5 1
    //   7:R6                            lone element: no view node
    //   8:R7 ── 9:R8                    7-8 1
    constexpr auto BLC = DYGR_GRAPH_TYPE_BLC;
    const DYGR_SCOPED_DEVICE device(listed_wires(
        9,
        {{0, 1, false, BLC}, {1, 2, false, BLC}, {1, 3}, {3, 4, false, BLC}, {1, 5, false, BLC}, {7, 8, false, BLC}}));
    CDB_RE_ROUTING routing;
    cdb_re_routing_state(routing).m_atom_ports.port_info.resize(1);
    build(routing, {{-1, re(0)},
                    {0, re(1)},
                    {1, re(2)},
                    {1, re(3)},
                    {3, re(4)},
                    {1, re(5)},
                    {5, 0},
                    {-1, re(6)},
                    {-1, re(7)},
                    {8, re(8)}});
    using VIEW = CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>;
    const VIEW view(routing, {CDB_RE_ROUTING::get_dygr_route_info(), 1});

    struct NAV {
        int node, parent, first_child, next_sibling;
    };
    for (const NAV& n : std::vector<NAV>{{0, -1, 1, 3},
                                         {1, 0, 2, -1},
                                         {2, 1, -1, 5},
                                         {3, -1, 4, 8},
                                         {4, 3, -1, -1},
                                         {5, 1, -1, -1},
                                         {6, -1, -1, 8},
                                         {8, -1, 9, -1},
                                         {9, 8, -1, -1}}) {
        EXPECT_EQ(view.get_parent(n.node), n.parent) << n.node;
        EXPECT_EQ(view.get_first_child(n.node), n.first_child) << n.node;
        EXPECT_EQ(view.get_next_sibling(n.node), n.next_sibling) << n.node;
    }
    EXPECT_EQ(view.get_first_root(), 0);

    std::vector<int> post;
    for (VIEW::post_order_id_iterator it(view, view.get_first_root()); it != VIEW::post_order_id_iterator(); ++it) {
        post.push_back(*it);
    }
    EXPECT_EQ(post, (std::vector<int>{2, 5, 1, 0, 4, 3, 9, 8}));

    // Graph 2 sees only the edge 1-3: node 1 becomes the only view root.
    const VIEW crf(routing, {CDB_RE_ROUTING::get_dygr_route_info(), 2});
    EXPECT_EQ(crf.get_first_root(), 1);
    EXPECT_EQ(crf.get_first_child(1), 3);
    EXPECT_EQ(crf.get_next_sibling(1), -1);
}

TEST(CdbReRoutingNetworks, SubgraphViewWithoutViewEdgesHasNoRoot) {
    const DYGR_SCOPED_DEVICE device(listed_wires(2, {{0, 1, false, DYGR_GRAPH_TYPE_BLC}}));
    using VIEW = CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>;
    CDB_RE_ROUTING empty;
    EXPECT_EQ(VIEW(empty, {CDB_RE_ROUTING::get_dygr_route_info(), 1}).get_first_root(), -1);

    CDB_RE_ROUTING lone;
    build(lone, {{-1, re(0)}, {-1, re(1)}});
    EXPECT_EQ(VIEW(lone, {CDB_RE_ROUTING::get_dygr_route_info(), 1}).get_first_root(), -1);
}
