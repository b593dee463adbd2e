// The top-level port searches: over a configuration's routing (view of
// graph 1) and over the device routing graph (depth-bounded breadth-first).
#include "db/u2b2_generic/u2b2_generic_top_port_search.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2/u2b2_config.h"
#include "platform/fio/test/fio_bounded_process.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"

namespace {

// Sets bit 31 on a wire's index: gid(3) is 0x80000003. The searches and the route info are handed
// this form, while append_child below takes the bare index.
constexpr std::uint32_t gid(std::uint32_t index) { return index | 0x80000000u; }

// A listed die of wires 0 .. count-1 in tile (0, 0) joined by `edges`.
DYGR_DIE_PARAMS listed_wires(std::uint32_t count, const std::vector<DYGR_TEST_EDGE>& edges) {
    DYGR_DIE_PARAMS params;
    // Position in the list decides the index, so wire i is named gid(i) and the edges can refer to
    // wires by the same numbers.
    for (std::uint32_t i = 0; i < count; ++i) {
        params.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, 0, 0, static_cast<int>(i)});
    }
    params.m_test_edges = edges;
    return params;
}

// Publishes a cache of every routing-element node of `routing`; clears it on destruction.
class SCOPED_CACHE {
  public:
    explicit SCOPED_CACHE(const CDB_RE_ROUTING& routing) {
        auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
        const auto& forest = routing.get_forest();
        // Node ids can have gaps, so a free id is ruled out before its payload is read. Nodes that
        // are no routing elements, such as the sources, stay out of the cache.
        for (int id = 0; id < forest.num_node_ids(); ++id) {
            if (!forest.is_free(id) && routing.get_payload(id).is_routing_element()) {
                cache->add(routing.get_payload(id).get_gid(), id);
            }
        }
        u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(cache);
    }
    // The published cache is global to the process. Without this reset a later test would look up
    // gids in a map made from a routing that is already gone.
    ~SCOPED_CACHE() { u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(nullptr); }
    // A copy's destructor would withdraw the cache while the first object still counts on it.
    SCOPED_CACHE(const SCOPED_CACHE&) = delete;
    SCOPED_CACHE& operator=(const SCOPED_CACHE&) = delete;
};

}  // namespace

TEST(U2b2GenericTopPortSearch, NetworkSearchClimbsInputsAndNeedsOneLeafForOutputs) {
    // Graph 1: R0 -> R1 -> {R2, R3}; R4 -> R5. Routing: src -> R0 -> R1 -> {R2, R3}, src -> R4 -> R5.
    constexpr auto BLC = DYGR_GRAPH_TYPE_BLC;
    const DYGR_SCOPED_DEVICE device(
        listed_wires(7, {{0, 1, false, BLC}, {1, 2, false, BLC}, {1, 3, false, BLC}, {4, 5, false, BLC}}));
    // The routing mirrors the graph-1 edges under two sources. Wire 6 is listed in the die but
    // never routed, which gives the table below its element outside the routing.
    CDB_RE_ROUTING routing;
    const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
    const int r0 = routing.append_child(routing.insert_source(1, port, 0), 0);
    const int r1 = routing.append_child(r0, 1);
    routing.append_child(r1, 2);
    routing.append_child(r1, 3);
    routing.append_child(routing.append_child(routing.insert_source(2, port, 0), 4), 5);
    U2B2_CONFIG config;
    config.set_routing(&routing);

    // Has to run before the cache below is published: with a routing in place but no way to map a
    // gid to a tree node, the answer is -1.
    EXPECT_EQ(l_get_single_top_blc_re_gid_from_cdb_re_network(gid(2), &config, true), -1) << "no cache";
    const SCOPED_CACHE cache(routing);
    struct CASE {
        std::uint32_t element;
        bool input;
        std::int32_t expected;
    };
    // Inputs climb and outputs descend. Wire 2 as an input goes 2 -> 1 -> 0 and gives gid(0); wire
    // 4 as an output has the single leaf 5. Wire 0 as an output reaches leaves 2 and 3, so no
    // single answer exists and the result is -1. The gids are cast because bit 31 makes them
    // negative as signed numbers; none of them equals -1.
    for (const CASE& c : std::vector<CASE>{
             {2, true, static_cast<std::int32_t>(gid(0))},  // climbs to the view's top
             {0, true, static_cast<std::int32_t>(gid(0))},  // no view parent: itself
             {5, true, static_cast<std::int32_t>(gid(4))},
             {4, false, static_cast<std::int32_t>(gid(5))},  // one leaf
             {3, false, static_cast<std::int32_t>(gid(3))},  // no view child: itself
             {0, false, -1},                                 // two leaves
             {1, false, -1},
             {6, true, -1},  // not in the routing
         }) {
        EXPECT_EQ(l_get_single_top_blc_re_gid_from_cdb_re_network(gid(c.element), &config, c.input), c.expected)
            << c.element << (c.input ? " in" : " out");
    }
    // The cache still knows gid(2) here, so this -1 comes from the configuration having no
    // routing.
    U2B2_CONFIG unrouted;
    EXPECT_EQ(l_get_single_top_blc_re_gid_from_cdb_re_network(gid(2), &unrouted, true), -1);
}

TEST(U2b2GenericTopPortSearch, GraphSearchReachesTwentyStepsAndNoFurther) {
    std::vector<DYGR_TEST_EDGE> chain;
    // 22 edges join wires 0 to 22 in a line, so wire k lies exactly k steps from wire 0.
    for (std::uint32_t i = 0; i < 22; ++i) chain.push_back({i, i + 1});
    struct CASE {
        std::uint32_t port;
        bool found;
    };
    // Port 0 is the start itself and counts as found after no steps. Port 20 is on the last step
    // that is still searched, and port 21 lies one step beyond it.
    for (const CASE& c : std::vector<CASE>{{0, true}, {20, true}, {21, false}}) {
        // A new device for each case keeps the port marked in one case from answering the next.
        DYGR_SCOPED_DEVICE device(listed_wires(23, chain));
        DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
        ri->set_top_level_port(gid(c.port), true);
        ri->set_driver_info(DEV_ELEMENT_H_WIRE, static_cast<int>(c.port), 0, "Top_" + std::to_string(c.port), "");
        // The name comes back in lower case: "Top_20" is stored and "top_20" is expected. The
        // empty set means that no name is taken yet.
        const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name = l_get_siso_top_level_port_gid(
            gid(0), &DYGR_ROUTE_INFO::begin_fanout_gids, &DYGR_ROUTE_INFO::end_fanout_gids, {});
        EXPECT_EQ(name.is_null(), !c.found) << c.port;
        if (c.found) {
            EXPECT_EQ(std::string(name.cname()), "top_" + std::to_string(c.port));
        }
    }
}

TEST(U2b2GenericTopPortSearch, UsedNamesGiveTwoPortsDifferentAnswersInGidOrder) {
    // 0 -> {1, 2} -> 3; 1 and 2 are top-level ports (2 named first in the table).
    DYGR_SCOPED_DEVICE device(listed_wires(4, {{0, 2}, {0, 1}, {1, 3}, {2, 3}}));
    DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
    // Port 2 is marked and named before port 1, and its edge from wire 0 is listed first too.
    // Getting "a" first therefore shows that the gid decides, not the order of insertion or of the
    // edges.
    for (const std::uint32_t p : {2u, 1u}) {
        ri->set_top_level_port(gid(p), true);
        ri->set_driver_info(DEV_ELEMENT_H_WIRE, static_cast<int>(p), 0, p == 1 ? "A" : "B", "");
    }
    for (const bool fanin : {false, true}) {
        // The search takes its direction from this pair of member pointers, so both must come from
        // the same side. With fanin it starts at wire 3 and reaches wires 2 and 1 backwards.
        const auto begin = fanin ? &DYGR_ROUTE_INFO::begin_fanin_gids : &DYGR_ROUTE_INFO::begin_fanout_gids;
        const auto end = fanin ? &DYGR_ROUTE_INFO::end_fanin_gids : &DYGR_ROUTE_INFO::end_fanout_gids;
        const std::uint32_t start = fanin ? gid(3) : gid(0);
        std::set<KSYM> used;
        std::vector<std::string> names;
        // Three calls for two ports: the third finds both names used and returns a null name,
        // recorded as "-".
        for (int k = 0; k < 3; ++k) {
            const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name = l_get_siso_top_level_port_gid(start, begin, end, used);
            names.push_back(name.is_null() ? "-" : name.cname());
            // This is what moves the search on. With the same set as before, the next call would
            // give the same port again.
            if (!name.is_null()) used.insert(name);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "-"})) << (fanin ? "fanin" : "fanout");
    }
}

// On a device with a unified device model (trait 44) the ports are ordered
// by their unfolded ports: the module of their element kind first (H_WIRE
// before V_WIRE), then their index; elsewhere by gid. The walk from wire 0
// reaches V_WIRE 0 (gid 1, "A"), H_WIRE 1 (gid 2, "B") and V_WIRE 1 (gid 3,
// "C"), all top-level ports.
TEST(U2b2GenericTopPortSearch, UnifiedModelDevicesOrderPortsByTheirModulePorts) {
    struct CASE {
        DEV_DEVICE_ENUM device;
        bool has_translator;
        std::vector<std::uint32_t> order;
        std::vector<std::string> names;
    };
    // The same graph on two devices. By gid the order is 1, 2, 3. By unfolded port, H_WIRE 1 (gid
    // 2) comes before V_WIRE 0 (gid 1) and V_WIRE 1 (gid 3), so the names turn from a, b, c into
    // b, a, c.
    const CASE cases[] = {
        {DEV_DEVICE_SYN_W100, false, {gid(1), gid(2), gid(3)}, {"a", "b", "c", "-"}},
        {DEV_DEVICE_SYN_W930, true, {gid(2), gid(1), gid(3)}, {"b", "a", "c", "-"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.has_translator ? "trait 44" : "no model");
        DYGR_DIE_PARAMS params;
        params.m_x_extent = 1;
        params.m_y_extent = 1;
        params.m_test_elements = {{DEV_ELEMENT_H_WIRE, 0, 0, 0},
                                  {DEV_ELEMENT_V_WIRE, 0, 0, 0},
                                  {DEV_ELEMENT_H_WIRE, 0, 0, 1},
                                  {DEV_ELEMENT_V_WIRE, 0, 0, 1}};
        params.m_test_edges = {{0, 1}, {0, 2}, {0, 3}};
        DYGR_SCOPED_DEVICE device(params, c.device);
        DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
        const char* names[] = {"", "A", "B", "C"};
        for (std::uint32_t p = 1; p < 4; ++p) {
            ri->set_top_level_port(gid(p), true);
            // Undoes the interleaved element list above: odd positions are V_WIRE and p / 2 is the
            // index within the kind. For p = 3 that is V_WIRE 1, for p = 2 it is H_WIRE 1.
            const auto kind = p % 2 == 1 ? DEV_ELEMENT_V_WIRE : DEV_ELEMENT_H_WIRE;
            ri->set_driver_info(kind, static_cast<int>(p / 2), 0, names[p], "");
        }
        // The translator is null on the device without the model. The collection takes it at
        // construction because its ordering depends on it.
        const auto udm = DYGR_UDM_TRANSLATOR::obtain(device.get_device(), nullptr);
        EXPECT_EQ(udm != nullptr, c.has_translator);
        ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER found(udm);
        ASSERT_TRUE(u2b2_generic_collect_top_level_ports(*ri, gid(0), &DYGR_ROUTE_INFO::begin_fanout_gids,
                                                         &DYGR_ROUTE_INFO::end_fanout_gids, found));
        EXPECT_EQ(std::vector<std::uint32_t>(found.m_gids.begin(), found.m_gids.end()), c.order);
        // A gid and itself without bit 31 name one unfolded port: one entry.
        if (udm != nullptr) {
            EXPECT_FALSE(found.m_gids.insert(1).second);
        }

        std::set<KSYM> used;
        std::vector<std::string> got;
        // The name search has to follow the same order as the collection above. The fourth call
        // has no unused port left and gives "-".
        for (int k = 0; k < 4; ++k) {
            const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name = l_get_siso_top_level_port_gid(
                gid(0), &DYGR_ROUTE_INFO::begin_fanout_gids, &DYGR_ROUTE_INFO::end_fanout_gids, used);
            got.push_back(name.is_null() ? "-" : name.cname());
            if (!name.is_null()) used.insert(name);
        }
        EXPECT_EQ(got, c.names);
    }
}

TEST(U2b2GenericTopPortSearch, VisitedSetKeepsTheResultsOnAFanoutEightGraph) {
    // Seven layers of eight wires, every wire of a layer driving every wire of the next.
    constexpr std::uint32_t WIDTH = 8;
    constexpr std::uint32_t LAYERS = 7;
    std::vector<DYGR_TEST_EDGE> edges;
    // Wire a of layer l has index l * 8 + a. The last layer drives nothing, hence the bound l + 1
    // < LAYERS.
    for (std::uint32_t l = 0; l + 1 < LAYERS; ++l) {
        for (std::uint32_t a = 0; a < WIDTH; ++a) {
            for (std::uint32_t b = 0; b < WIDTH; ++b) edges.push_back({l * WIDTH + a, (l + 1) * WIDTH + b});
        }
    }
    DYGR_SCOPED_DEVICE device(listed_wires(WIDTH * LAYERS, edges));
    DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
    // Marked out of order on purpose: the indexes are 29, 48, 55 and 10, and the collection must
    // return 10, 29, 48, 55.
    for (const std::uint32_t p : {3 * WIDTH + 5, 6 * WIDTH + 0, 6 * WIDTH + 7, 1 * WIDTH + 2}) {
        ri->set_top_level_port(gid(p), true);
    }
    ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER with;
    ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER without;
    ASSERT_TRUE(u2b2_generic_collect_top_level_ports(*ri, gid(0), &DYGR_ROUTE_INFO::begin_fanout_gids,
                                                     &DYGR_ROUTE_INFO::end_fanout_gids, with, true));
    // The last argument turns the visited set off, so wires are reached again along every path.
    // From wire 0 there are 8^6 = 262144 paths to the last layer, which is still affordable at
    // seven layers.
    ASSERT_TRUE(u2b2_generic_collect_top_level_ports(*ri, gid(0), &DYGR_ROUTE_INFO::begin_fanout_gids,
                                                     &DYGR_ROUTE_INFO::end_fanout_gids, without, false));
    EXPECT_EQ(with.m_gids, without.m_gids);
    EXPECT_EQ(std::vector<std::uint32_t>(with.m_gids.begin(), with.m_gids.end()),
              (std::vector<std::uint32_t>{gid(WIDTH + 2), gid(3 * WIDTH + 5), gid(6 * WIDTH), gid(6 * WIDTH + 7)}));
}

TEST(U2b2GenericTopPortSearch, PortNameOfAnUnknownOrUnnamedElementIsAnInternalError) {
    DYGR_SCOPED_DEVICE device(listed_wires(2, {{0, 1}}));
    // Wire 0 alone gets a name. Wire 1 exists without one and gid(7) lies outside the two listed
    // wires, so the two errors below come from different checks.
    device.get_die().get_route_info()->set_driver_info(DEV_ELEMENT_H_WIRE, 0, 3, "Clk_In", "drv");
    EXPECT_EQ(l_get_blc_port_name(gid(0)), "clk_in");
    MSG_EXPECT_INTERNAL_ERROR(l_get_blc_port_name(gid(7)), "U2B2_GENERIC", "re");
    MSG_EXPECT_INTERNAL_ERROR(l_get_blc_port_name(gid(1)), "U2B2_GENERIC", "ptrs_valid");
}

// The search looks at each gid once: on twenty layers of fan-out eight (8^19
// paths from the first wire) it ends at once and within a small memory
// limit, in a process of its own. The port on the last layer is found.
TEST(U2b2GenericTopPortSearch, TwentyLayersOfFanoutEightEndWithinASmallMemoryLimit) {
    constexpr std::uint32_t WIDTH = 8;
    constexpr std::uint32_t LAYERS = 20;
    // The result becomes the exit code: 0 when the port is found under its name, 1 when it is not,
    // 2 when the process limits could not be set.
    const auto search = [] {
        // The limits are set before the graph is built, so building the 160 wires and their edges
        // has to fit in them as well.
        if (!fio_bound_this_process(20)) return 2;
        std::vector<DYGR_TEST_EDGE> edges;
        for (std::uint32_t l = 0; l + 1 < LAYERS; ++l) {
            for (std::uint32_t a = 0; a < WIDTH; ++a) {
                for (std::uint32_t b = 0; b < WIDTH; ++b) edges.push_back({l * WIDTH + a, (l + 1) * WIDTH + b});
            }
        }
        DYGR_SCOPED_DEVICE device(listed_wires(WIDTH * LAYERS, edges));
        DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
        // Index 19 * 8 + 3 = 155. Its layer is 19 steps from wire 0, just inside the twenty steps
        // that the search covers.
        const std::uint32_t last = (LAYERS - 1) * WIDTH + 3;
        ri->set_top_level_port(gid(last), true);
        ri->set_driver_info(DEV_ELEMENT_H_WIRE, static_cast<int>(last), 0, "Deep", "");
        const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name = l_get_siso_top_level_port_gid(
            gid(0), &DYGR_ROUTE_INFO::begin_fanout_gids, &DYGR_ROUTE_INFO::end_fanout_gids, {});
        return !name.is_null() && std::string(name.cname()) == "deep" ? 0 : 1;
    };
    // The statement runs in a child process, so the limits end with it and do not bind the tests
    // that follow.
    EXPECT_EXIT(std::exit(search()), testing::ExitedWithCode(0), "");
}
