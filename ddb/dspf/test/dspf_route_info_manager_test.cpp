// The route-info manager on a small die: preparation for the current device,
// the gid and edge queries, the routing-graph queries and their refusals,
// switch models, the found-wire set and the default archive path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ddb/dspf/test/dspf_route_info_test_support.h"
#include "platform/clk/clk_block_db.h"
#include "platform/dev/dmgr_utility.h"

namespace {

// Unit from which the refusals below are expected. The tests of the Queries suite work on a bare
// manager filled through DSPF_ACCESS, while those on the fixture have a current device to load.
constexpr const char* UNIT = "ddb/dspf/dspf_route_info_manager";

using DspfRouteInfoManager = DSPF_DEVICE_TEST;

// The binary search needs the gids in ascending order. An empty list is allowed and contains
// nothing.
TEST(DspfRouteInfoManagerQueries, ExpectedGidsAreFoundByBinarySearch) {
    DSPF_ROUTE_INFO_MANAGER m;
    EXPECT_FALSE(m.is_expected_dspf_wire(0));
    // Written straight into the member, so the test itself has to keep the order. The double 9
    // must not disturb the search, and the getter returns it unchanged.
    DSPF_ACCESS::expected(m) = {5, 9, 9, 12};
    // Covers both ends and the repeated gid, then misses below the first, between two entries,
    // above the last and at the largest unsigned value.
    for (const auto& [gid, expected] : std::vector<std::pair<unsigned, bool>>{
             {9, true}, {12, true}, {5, true}, {0, false}, {10, false}, {13, false}, {0xFFFFFFFFu, false}}) {
        EXPECT_EQ(m.is_expected_dspf_wire(gid), expected) << gid;
    }
    EXPECT_EQ(m.get_vector_of_expected_dspf_gids(), (std::vector<unsigned>{5, 9, 9, 12}));
}

// Arcs are valid by default; an entry lists the exceptions for one source gid. The arc has a
// direction: 7 to 8 is listed as invalid, which says nothing about 8 to 7.
TEST(DspfRouteInfoManagerQueries, FanoutIsInvalidOnlyWhenListed) {
    DSPF_ROUTE_INFO_MANAGER m;
    EXPECT_TRUE(m.is_fanout_of_expected_dspf_gid_valid(7, 8));
    DSPF_ACCESS::invalid_arcs(m)[7] = {3, 8};
    EXPECT_FALSE(m.is_fanout_of_expected_dspf_gid_valid(7, 8));
    EXPECT_FALSE(m.is_fanout_of_expected_dspf_gid_valid(7, 3));
    EXPECT_TRUE(m.is_fanout_of_expected_dspf_gid_valid(7, 9));
    EXPECT_TRUE(m.is_fanout_of_expected_dspf_gid_valid(8, 7));
}

TEST(DspfRouteInfoManagerQueries, NamingAndClockKindsComeFromTheParameters) {
    DSPF_ROUTE_INFO_MANAGER m;
    DSPF_ROUTE_INFO_PARAMETERS& p = DSPF_ACCESS::parameters(m);
    // The parameter is picked by its name as a string. The two clock lists are separate, so each
    // kind is also checked against the other list.
    p.update_parameter("m_clock_route_element_types", static_cast<DEV_ELEMENT_ENUM>(315));
    p.update_parameter("m_clock_blc_route_element_types", static_cast<DEV_ELEMENT_ENUM>(316));
    p.m_elem_use_input_mux_name[40] = true;
    p.m_elem_use_top_level_name[41] = false;  // only the key counts
    EXPECT_TRUE(m.is_clock_re(static_cast<DEV_ELEMENT_ENUM>(315)));
    EXPECT_FALSE(m.is_clock_re(static_cast<DEV_ELEMENT_ENUM>(316)));
    EXPECT_TRUE(m.is_clock_blc_re(static_cast<DEV_ELEMENT_ENUM>(316)));
    EXPECT_FALSE(m.is_clock_blc_re(static_cast<DEV_ELEMENT_ENUM>(315)));
    EXPECT_TRUE(m.use_input_mux_name(40));
    // The two naming maps are independent: 40 is a key of one and 41 of the other, and neither
    // lookup falls through.
    EXPECT_FALSE(m.use_input_mux_name(41));
    EXPECT_TRUE(m.use_top_level_name(41));
    EXPECT_FALSE(m.use_top_level_name(40));
    // The invalid gid is named without a routing graph.
    std::string name;
    m.get_string_representation(DEV_ILLEGAL_GLOBAL_ID, name);
    EXPECT_EQ(name, "INVALID_GID");
}

TEST(DspfRouteInfoManagerQueries, RoutingQueriesOfAnUnpreparedManagerAreRefused) {
    // A manager straight from raw loading has no routing graph bound.
    const DSPF_ROUTE_INFO_MANAGER m;
    std::string name;
    DEV_ELEMENT_ENUM kind = DEV_ELEMENT_INVALID;
    int x = 0, y = 0, z = 0, index = 0;
    const unsigned gid = dygr_make_gid_from_router_id(3);
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_dygr_route_element(gid), "DSPF", "m_dygr_route_info != nullptr", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_string_representation(gid, name), "DSPF", "m_dygr_route_info != nullptr", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_global_id("H_WIRE:X0Y0Z0I0"), "DSPF", "m_dygr_route_info != nullptr", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_gid_from_xyzi(DEV_ELEMENT_FF, 0, 0, 0, 0), "DSPF",
                                 "m_dygr_route_info != nullptr", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_xyzi_from_gid(gid, kind, x, y, z, index), "DSPF", "m_dygr_route_info != nullptr",
                                 UNIT);
    // The last two queries go through the die info, not the routing graph, so a different pointer
    // is named in their refusal.
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_wire_type_string_from_gid(gid), "DSPF", "m_dygr_die_info != nullptr", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_dir_from_gid(gid), "DSPF", "m_dygr_die_info != nullptr", UNIT);
}

TEST(DspfRouteInfoManagerQueries, FoundWiresMustBeExpected) {
    DSPF_ROUTE_INFO_MANAGER m;
    DSPF_ACCESS::expected(m) = {5, 9, 12};
    // Three gids in, two kept: the result is a set, and the order of the input does not matter.
    m.configure_found_dspf_wires_hash({9, 5, 9});
    EXPECT_EQ(m.get_found_dspf_wires().size(), 2u);
    // Each call starts from an empty set instead of adding to the previous one.
    m.configure_found_dspf_wires_hash({});
    EXPECT_TRUE(m.get_found_dspf_wires().empty());
    // Gids are checked and inserted one at a time. 12 and 5 go in, 6 is refused, and 9 is not
    // reached although it is expected. A caller that survives the error is left with a partial
    // set.
    MSG_EXPECT_INTERNAL_ERROR_IN(m.configure_found_dspf_wires_hash({12, 5, 6, 9}), "DSPF", "6 is not expected", UNIT);
    // The gids before the refused one are in.
    EXPECT_EQ(m.get_found_dspf_wires().size(), 2u);
    EXPECT_TRUE(m.get_found_dspf_wires().contains(12));
    EXPECT_FALSE(m.get_found_dspf_wires().contains(9));
}

TEST_F(DspfRouteInfoManager, PreparationBindsTheCurrentDevice) {
    for (const bool sparse : {true, false}) {
        DSPF_ROUTE_INFO_MANAGER m;
        DSPF_ACCESS::mode(m) = DSPF_DATA_MODE_XTALK;
        // Deliberately not the fixture's device and family: loading must overwrite both with those
        // of the current device.
        DSPF_ACCESS::device(m) = DEV_DEVICE_SYN_J300;
        DSPF_ACCESS::family(m) = DEV_FAMILY_JADEON;
        m.load_helpers(sparse);
        EXPECT_EQ(m.get_dev_device_enum(), DEV_DEVICE_SYN_W100);
        EXPECT_EQ(m.get_dev_family_enum(), DEV_FAMILY_WYVERNEL);
        EXPECT_EQ(m.is_sparse_load(), sparse);
        EXPECT_EQ(m.get_clk_db(), nullptr);
        EXPECT_TRUE(m_device->get_device()->get_die_info()->is_loaded(2));
        std::string name;
        // Switch model names and ids are available after a full load only. A sparse load refuses
        // the lookup in either direction instead of returning an empty answer.
        if (sparse) {
            MSG_EXPECT_INTERNAL_ERROR_IN(m.get_kspc_model_name(1, name), "DSPF", "!m_sparse_load", UNIT);
            MSG_EXPECT_INTERNAL_ERROR_IN(m.get_kspc_model_id("SM_MUX2"), "DSPF", "!m_sparse_load", UNIT);
        } else {
            m.get_kspc_model_name(m.get_kspc_model_id("SM_MUX4"), name);
            EXPECT_EQ(name, "SM_MUX4");
            // An unknown model name is no error; it gives -1, which callers have to test for.
            EXPECT_EQ(m.get_kspc_model_id("no such model"), -1);
        }
    }
}

TEST_F(DspfRouteInfoManager, OnlyTheClockModeTakesTheClockBlockDatabase) {
    DSPF_ROUTE_INFO_MANAGER clocks;
    DSPF_ACCESS::mode(clocks) = DSPF_DATA_MODE_CLOCKS;
    clocks.load_helpers(true);
    // An assertion rather than an expectation, because the next lines dereference the pointer.
    ASSERT_NE(clocks.get_clk_db(), nullptr);
    EXPECT_EQ(clocks.get_clk_db()->get_nx(), 4);
    // 32 clock muxes on this die, whose database reports 4 columns.
    EXPECT_EQ(clocks.get_clk_db()->get_clock_mux_gids().size(), 4u * 4u * 2u);
    EXPECT_TRUE(m_device->get_device()->get_die_info()->is_loaded(4));
}

TEST_F(DspfRouteInfoManager, RoutingGraphQueries) {
    DSPF_ROUTE_INFO_MANAGER m;
    DSPF_ACCESS::mode(m) = DSPF_DATA_MODE_XTALK;
    m.load_helpers(true);
    const unsigned wire = gid(DEV_ELEMENT_H_WIRE, 1, 2, 0);
    // The fixture's helper takes x, y and index, so this is index 1 at X3Y0 with z = 0, matching
    // the arguments 3, 0, 0, 1 further down.
    const unsigned mux = gid(DEV_ELEMENT_FF, 3, 0, 1);
    std::string name;
    m.get_string_representation(wire, name);
    EXPECT_EQ(name, "H_WIRE:X1Y2Z0I0");
    EXPECT_EQ(m.get_global_id(name), wire);
    // The string has to be the exact printed form. I00 has the same value as I0 but finds nothing,
    // and like a location off the die it yields the illegal gid, not an error.
    EXPECT_EQ(m.get_global_id("H_WIRE:X1Y2Z0I00"), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(m.get_global_id("H_WIRE:X1Y9Z0I0"), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(m.get_gid_from_xyzi(DEV_ELEMENT_FF, 3, 0, 0, 1), mux);
    EXPECT_EQ(m.get_dygr_route_element(mux)->get_element_enum(), DEV_ELEMENT_FF);
    DEV_ELEMENT_ENUM kind = DEV_ELEMENT_INVALID;
    int x = -1, y = -1, z = -1, index = -1;
    m.get_xyzi_from_gid(mux, kind, x, y, z, index);
    EXPECT_EQ(std::vector<int>({kind, x, y, z, index}), std::vector<int>({DEV_ELEMENT_FF, 3, 0, 0, 1}));
    EXPECT_EQ(m.get_wire_type_string_from_gid(wire), "H_WIRE");
    EXPECT_EQ(m.get_dir_from_gid(wire), unsigned(route_info().get_element_direction(wire)));
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_xyzi_from_gid(DEV_ILLEGAL_GLOBAL_ID, kind, x, y, z, index), "DSPF",
                                 "gid != DEV_ILLEGAL_GLOBAL_ID", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_dir_from_gid(DEV_ILLEGAL_GLOBAL_ID), "DSPF", "gid != DEV_ILLEGAL_GLOBAL_ID",
                                 UNIT);
    // A real element can still lack a direction, and then the query refuses and names the gid.
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_dir_from_gid(mux), "DSPF",
                                 "Direction not retrieved for GID: " + std::to_string(mux), UNIT);
    // A gid that names no element has neither a location nor a description.
    const unsigned none = dygr_make_gid_from_router_id(DYGR_ROUTE_GRAPH_ID(route_info().get_num_elements()));
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_xyzi_from_gid(none, kind, x, y, z, index), "DSPF", "element != nullptr", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_wire_type_string_from_gid(none), "DSPF", "desc != nullptr", UNIT);
}

TEST_F(DspfRouteInfoManager, PreparationAndPathNeedACurrentDevice) {
    // The current device is global state, so it is put back at the end of the test for whatever
    // runs after it on this fixture.
    DMGR_UTILITY::set_current_device(nullptr);
    DSPF_ROUTE_INFO_MANAGER m;
    MSG_EXPECT_INTERNAL_ERROR_IN(m.load_helpers(true), "DSPF", "m_dev_device != nullptr", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(get_dspf_route_info_manager_path(DSPF_DATA_MODE_XTALK), "DSPF",
                                 "dev_device != nullptr", UNIT);
    DMGR_UTILITY::set_current_device(m_device->get_device());
}

// The path is the fixture's directory, then ddb_, the device name, the fixed middle part and the
// mode name. The names are lowered as a whole, so a mode of two words keeps its underscore.
TEST_F(DspfRouteInfoManager, DefaultPathNamesDeviceAndModeInLowerCase) {
    EXPECT_EQ(get_dspf_route_info_manager_path(DSPF_DATA_MODE_CLOCKS),
              m_dir.string() + "/ddb_syn_w100_dspf_route_info_manager_clocks");
    EXPECT_EQ(get_dspf_route_info_manager_path(DSPF_DATA_MODE_REDUNDANCY_PRINT),
              m_dir.string() + "/ddb_syn_w100_dspf_route_info_manager_redundancy_print");
}

TEST(DspfRouteInfoManagerQueries, MemoryEstimateCountsTheRecord) {
    DSPF_ROUTE_INFO_MANAGER m;
    // Taken before anything is added, so the last check measures growth and does not depend on the
    // size of the fixed parts.
    const std::size_t empty = m.get_memory_usage();
    EXPECT_GE(empty, sizeof(DSPF_ROUTE_INFO_MANAGER) + m.get_parameters().get_memory_usage() +
                         8 * std::size_t(DSPF_ACCESS::invalid_arcs(m).bucket_count()));
    // 4 bytes a reserved gid, 40 an invalid-arc entry (its list not counted),
    // 4 an integer-set element and 8 a bucket of its set.
    const std::size_t set_buckets = DSPF_ACCESS::p2c_top(m).bucket_count();
    DSPF_ACCESS::expected(m).reserve(100);
    DSPF_ACCESS::invalid_arcs(m)[1] = {2, 3};
    DSPF_ACCESS::p2c_top(m).insert(4);
    // Uses the real capacity because reserve may allocate more than asked. With exactly 100 that
    // is 400 bytes for the gids, plus 40 for the arc entry and 4 for the integer, though the gid
    // list itself is still empty.
    EXPECT_EQ(m.get_memory_usage(), empty + 4 * DSPF_ACCESS::expected(m).capacity() + 40 + 4 +
                                        8 * (DSPF_ACCESS::p2c_top(m).bucket_count() - set_buckets));
}

}  // namespace
