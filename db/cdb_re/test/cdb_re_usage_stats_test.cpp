// Routing usage statistics over a small die: availability from the device,
// use and hard-constrained use from a network, wire extents, aggregation and
// ratios.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/cdb_re/cdb_re_usage_stats.h"
#include "kgl/kgl_forest.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

#define STATS_EXPECT_INTERNAL_ERROR(statement, text) \
    MSG_EXPECT_INTERNAL_ERROR(statement, static_cast<const char*>(nullptr), text)

using ENTRY = CDB_RE_USAGE_STATS::ENTRY;

// 4 columns by 3 rows; per tile an east H wire of length 3 (H index 0), a
// V wire of length 0 (V index 0), a north V wire of length 2 (V index 1) and
// a clock mux (FF); no logic cells.
DYGR_DIE_PARAMS small_die() {
    DYGR_DIE_PARAMS p;
    p.m_x_extent = 4;
    p.m_y_extent = 3;
    p.m_lcells_per_tile = 0;
    p.m_clock_muxes_per_tile = 1;
    p.m_wire_types = {{DEV_ELEMENT_H_WIRE, 3, +1, 1}, {DEV_ELEMENT_V_WIRE, 0, +1, 1}, {DEV_ELEMENT_V_WIRE, 2, +1, 1}};
    return p;
}

class CdbReUsageStats : public ::testing::Test {
  protected:
    // The route-graph id of an element of the die.
    int id(DEV_ELEMENT_ENUM kind, unsigned x, unsigned y, unsigned index) const {
        return dygr_get_router_id_from_gid(m_device.get_die().get_route_info()->get_gid(kind, x, y, 0, index));
    }
    std::unique_ptr<CDB_RE_NETWORK> network(const std::vector<std::int32_t>& array) const {
        return std::unique_ptr<CDB_RE_NETWORK>(cdb_re_create_network_from_array(array));
    }
    DYGR_SCOPED_DEVICE m_device{small_die()};
};

TEST_F(CdbReUsageStats, available_used_and_hard_constrained_counts) {
    const int h00 = id(DEV_ELEMENT_H_WIRE, 0, 0, 0), h20 = id(DEV_ELEMENT_H_WIRE, 2, 0, 0);
    const int v01 = id(DEV_ELEMENT_V_WIRE, 0, 1, 1), v00_zero = id(DEV_ELEMENT_V_WIRE, 0, 0, 0);
    const int ff11 = id(DEV_ELEMENT_FF, 1, 1, 0);
    // Net 1: h00 -> h20 -> v01 (a hard leaf); net 2: the clock mux; net 3: the length-0 wire.
    const auto net = network({h00, h20, v01, -1, ff11, -1, v00_zero});
    const CDB_RE_NETWORK_NODE_SET hard{{v01}};
    const CDB_RE_USAGE_STATS stats(m_device.get_device(), *net, hard);
    EXPECT_EQ(std::vector<DEV_ELEMENT_ENUM>(stats.begin_element(), stats.end_element()),
              (std::vector<DEV_ELEMENT_ENUM>{DEV_ELEMENT_FF, DEV_ELEMENT_H_WIRE, DEV_ELEMENT_V_WIRE}));

    // {available, hard constrained, used} by cell.
    const std::vector<ENTRY> h_row0 = {{1, 1, 1}, {2, 1, 1}, {3, 2, 2}, {3, 1, 1}};  // h20 is cut at the edge
    const std::vector<ENTRY> h_row1 = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0, 0}};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(stats.get_data(DEV_ELEMENT_H_WIRE, x, 0), h_row0[x]) << x;
        EXPECT_EQ(stats.get_data(DEV_ELEMENT_H_WIRE, x, 1), h_row1[x]) << x;
    }
    // V: only the length-2 wires are available; v01 covers rows 1 and 2, the length-0 wire nothing.
    EXPECT_EQ(stats.get_data(DEV_ELEMENT_V_WIRE, 0, 0), (ENTRY{1, 0, 0}));
    EXPECT_EQ(stats.get_data(DEV_ELEMENT_V_WIRE, 0, 1), (ENTRY{2, 1, 1}));
    EXPECT_EQ(stats.get_data(DEV_ELEMENT_V_WIRE, 0, 2), (ENTRY{2, 1, 1}));
    EXPECT_EQ(stats.get_data(DEV_ELEMENT_V_WIRE, 1, 1), (ENTRY{2, 0, 0}));
    // A clock mux covers its own cell; its net has no hard leaf.
    EXPECT_EQ(stats.get_data(DEV_ELEMENT_FF, 1, 1), (ENTRY{1, 0, 1}));
    EXPECT_EQ(stats.get_data(DEV_ELEMENT_FF, 2, 1), (ENTRY{1, 0, 0}));
    // Unlisted kinds read the zero grid.
    EXPECT_EQ(stats.get_data(DEV_ELEMENT_LCELL, 3, 2), ENTRY());

    const KTL_2D_ARRAY<ENTRY> all = stats.aggregate_data();
    EXPECT_EQ(all(0, 2), (ENTRY{3 + 1 + 1, 2, 2}));
    const KTL_2D_ARRAY<double> used = cdb_re_create_utilization_ratios(all);
    const KTL_2D_ARRAY<double> hard_share = cdb_re_create_hard_constrained_ratios(all);
    EXPECT_EQ(used.get_num_rows(), 3);
    EXPECT_EQ(used.get_num_cols(), 4);
    EXPECT_DOUBLE_EQ(used(0, 2), 2.0 / 5.0);
    EXPECT_DOUBLE_EQ(hard_share(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(used(1, 1), 1.0 / 5.0);  // H 2, V 2, FF 1 available; the clock mux used

    STATS_EXPECT_INTERNAL_ERROR(stats.get_data(DEV_ELEMENT_H_WIRE, 4, 0), "in_bounds(irow, icol)");
    STATS_EXPECT_INTERNAL_ERROR(stats.get_data(DEV_ELEMENT_LCELL, 0, -1), "in_bounds(irow, icol)");
}

TEST_F(CdbReUsageStats, hard_routes_come_only_from_leaves) {
    const int h00 = id(DEV_ELEMENT_H_WIRE, 0, 0, 0), h20 = id(DEV_ELEMENT_H_WIRE, 2, 0, 0);
    const int v01 = id(DEV_ELEMENT_V_WIRE, 0, 1, 1), v11 = id(DEV_ELEMENT_V_WIRE, 1, 1, 1);
    const auto net = network({h00, h20, v01, h20, v11});
    struct CASE {
        std::set<int> hard;
        int h20_cell_hard;  // hard count of H at (2, 0): h00 and h20 each add one at most
        int v11_cell_hard;
    };
    for (const CASE& c : std::vector<CASE>{{{v01, v11}, 2, 1}, {{v01}, 2, 0}, {{h00, h20}, 0, 0}, {{}, 0, 0}}) {
        const CDB_RE_USAGE_STATS stats(m_device.get_device(), *net, CDB_RE_NETWORK_NODE_SET{c.hard});
        EXPECT_EQ(stats.get_data(DEV_ELEMENT_H_WIRE, 2, 0).m_hard_constrained, c.h20_cell_hard);
        EXPECT_EQ(stats.get_data(DEV_ELEMENT_V_WIRE, 1, 1).m_hard_constrained, c.v11_cell_hard);
        EXPECT_EQ(stats.get_data(DEV_ELEMENT_H_WIRE, 2, 0).m_used, 2);
    }

    // An empty network uses nothing; availability still reflects the device.
    const auto empty = network({});
    const CDB_RE_USAGE_STATS stats(m_device.get_device(), *empty, CDB_RE_NETWORK_NODE_SET{{v01}});
    const KTL_2D_ARRAY<ENTRY> all = stats.aggregate_data();
    for (const ENTRY& e : all.get_values()) {
        EXPECT_EQ(e.m_used, 0);
        EXPECT_EQ(e.m_hard_constrained, 0);
        EXPECT_GT(e.m_available, 0);
    }
}

TEST_F(CdbReUsageStats, listed_kinds) {
    const auto net = network({id(DEV_ELEMENT_H_WIRE, 1, 2, 0)});
    const CDB_RE_NETWORK_NODE_SET none;
    // LCELL has no element on this die and drops out; H listed twice maps to its later position.
    const CDB_RE_USAGE_STATS stats(m_device.get_device(), *net, none,
                                   {DEV_ELEMENT_H_WIRE, DEV_ELEMENT_LCELL, DEV_ELEMENT_V_WIRE, DEV_ELEMENT_H_WIRE});
    EXPECT_EQ(std::vector<DEV_ELEMENT_ENUM>(stats.begin_element(), stats.end_element()),
              (std::vector<DEV_ELEMENT_ENUM>{DEV_ELEMENT_H_WIRE, DEV_ELEMENT_V_WIRE, DEV_ELEMENT_H_WIRE}));
    EXPECT_EQ(stats.get_data(DEV_ELEMENT_H_WIRE, 2, 2), (ENTRY{3, 0, 1}));
    EXPECT_EQ(stats.get_data(DEV_ELEMENT_FF, 2, 2), ENTRY());  // not listed
    // The later H grid counts twice in the sum of all listed kinds, V once.
    EXPECT_EQ(stats.aggregate_data()(2, 2), (ENTRY{3 + 3 + 2, 0, 2}));
    EXPECT_EQ(stats.aggregate_data({DEV_ELEMENT_FF, DEV_ELEMENT_V_WIRE})(2, 2), (ENTRY{2, 0, 0}));

    const CDB_RE_USAGE_STATS nothing(m_device.get_device(), *net, none, {DEV_ELEMENT_LCELL});
    EXPECT_EQ(nothing.begin_element(), nothing.end_element());
    EXPECT_EQ(nothing.aggregate_data()(0, 0), ENTRY());
}

TEST_F(CdbReUsageStats, ratios_and_grid_errors) {
    KTL_2D_ARRAY<ENTRY> data(1, 3, ENTRY());
    data(0, 0) = {0, 2, 5};  // nothing available: ratio 0
    data(0, 1) = {4, 1, 2};
    const KTL_2D_ARRAY<double> used = cdb_re_create_utilization_ratios(data);
    const KTL_2D_ARRAY<double> hard = cdb_re_create_hard_constrained_ratios(data);
    EXPECT_EQ(used.get_values(), (std::vector<double>{0.0, 0.5, 0.0}));
    EXPECT_EQ(hard.get_values(), (std::vector<double>{0.0, 0.25, 0.0}));

    STATS_EXPECT_INTERNAL_ERROR((KTL_2D_ARRAY<int>(-1, 2)), "num_rows >= 0 && num_cols >= 0");
    KTL_2D_ARRAY<int> a(2, 3, 1);
    STATS_EXPECT_INTERNAL_ERROR(a += KTL_2D_ARRAY<int>(3, 2, 1), "Incompatible sizes");
    a += KTL_2D_ARRAY<int>(2, 3, 2);
    EXPECT_EQ(a(1, 2), 3);
    STATS_EXPECT_INTERNAL_ERROR(a(2, 0), "in_bounds(irow, icol)");
}

TEST_F(CdbReUsageStats, missing_device_data_and_unknown_values) {
    const auto net = network({id(DEV_ELEMENT_FF, 0, 0, 0)});
    const CDB_RE_NETWORK_NODE_SET none;
    STATS_EXPECT_INTERNAL_ERROR(CDB_RE_USAGE_STATS(nullptr, *net, none), "dev_device");
    DEV_BASIC_INFO info(DEV_DEVICE_SYN_W100, DEV_PART_SYN_W100_C1);
    DEV_DEVICE plain(&info);
    STATS_EXPECT_INTERNAL_ERROR(CDB_RE_USAGE_STATS(&plain, *net, none), "dy");

    const auto outside = network({static_cast<std::int32_t>(m_device.get_die().get_route_info()->get_num_elements())});
    STATS_EXPECT_INTERNAL_ERROR(CDB_RE_USAGE_STATS(m_device.get_device(), *outside, none), "rt_el != NULL");

    DYGR_ROUTE_INFO_SINGLETON_MANAGER& manager = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance();
    const DYGR_ROUTE_INFO* active = manager.activate(nullptr);
    STATS_EXPECT_INTERNAL_ERROR(CDB_RE_USAGE_STATS(m_device.get_device(), *net, none), "m_active.is_valid()");
    manager.activate(active);
}

}  // namespace
