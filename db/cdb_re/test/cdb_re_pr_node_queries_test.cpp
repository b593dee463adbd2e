// Node queries for placement and routing over the synthetic die: element
// kinds of gids, categories and global routing, the inter-block test with and
// without a set of global nodes, the routing-register kinds, and the errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "db/cdb_re/cdb_re_pr_node_queries.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using Q = CDB_RE_PR_NODE_QUERIES;

DEV_ELEMENT_ENUM kind_of(unsigned value) { return static_cast<DEV_ELEMENT_ENUM>(value); }

class CdbRePrNodeQueries : public ::testing::Test {
  protected:
    const DYGR_ROUTE_INFO& route_info() const { return *m_device.get_die().get_route_info(); }
    const DEV_BASIC_INFO& basic_info() const { return *m_device.get_device()->get_basic_info(); }
    DEV_GLOBAL_ID gid(DEV_ELEMENT_ENUM kind, unsigned x, unsigned y, unsigned index) const {
        const DEV_GLOBAL_ID g = route_info().get_gid(kind, x, y, 0, index);
        EXPECT_NE(g, DEV_ILLEGAL_GLOBAL_ID);
        return g;
    }

    DYGR_SCOPED_DEVICE m_device;  // 4 x 4 tiles, two logic cells and two clock muxes a tile
};

// Every kind of routing element on the die: its kind read back from the gid,
// its category, whether it is global in an ordinary family and in family 50,
// and whether it connects blocks when there are no global nodes.
TEST_F(CdbRePrNodeQueries, element_kinds_of_the_die) {
    struct CASE {
        const char* what;
        DEV_ELEMENT_ENUM kind;
        unsigned x, y, index;
        int category;
        bool global;
    };
    const std::vector<CASE> cases = {
        {"logic-cell input pin", DEV_ELEMENT_LCELL, 1, 2, 3, 1, false},
        {"logic-cell output pin", DEV_ELEMENT_LCELL, 3, 3, DYGR_LCELL_INPUT_PINS * 2 + 1, 1, false},
        {"H wire", DEV_ELEMENT_H_WIRE, 2, 0, 1, 4, false},
        {"V wire", DEV_ELEMENT_V_WIRE, 0, 3, 2, 5, false},
        {"clock mux", DEV_ELEMENT_FF, 3, 1, 1, 8, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const DEV_GLOBAL_ID g = gid(c.kind, c.x, c.y, c.index);
        EXPECT_EQ(Q::get_element_enum(route_info(), g), c.kind);
        EXPECT_EQ(Q::get_element_category(basic_info(), c.kind), c.category);
        EXPECT_EQ(Q::get_is_node_global(basic_info(), DEV_FAMILY_WYVERNEL, c.kind), c.global);
        EXPECT_EQ(Q::get_is_node_global(basic_info(), DEV_FAMILY_WYVERNEL_II, c.kind), c.global);
        EXPECT_TRUE(Q::is_inter_block_gid(basic_info(), nullptr, DEV_FAMILY_WYVERNEL, c.kind, g));
        EXPECT_TRUE(Q::is_inter_block_element(c.kind));
        EXPECT_FALSE(Q::is_hipi_type(c.kind));
    }
    // Placement-only kinds and values that are no kind have no category.
    for (unsigned k : {unsigned(DEV_ELEMENT_IO_PAD), unsigned(DEV_ELEMENT_RAM_BLOCK), 0u, 60000u}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Q::get_element_category(basic_info(), kind_of(k)), 0);
        EXPECT_FALSE(Q::get_is_node_global(basic_info(), DEV_FAMILY_WYVERNEL_II, kind_of(k)));
    }
}

// A gid in the set of global nodes is not inter-block; an empty set, or one
// without the gid, leaves the answer true.
TEST_F(CdbRePrNodeQueries, global_node_set) {
    const DEV_GLOBAL_ID wire = gid(DEV_ELEMENT_H_WIRE, 1, 1, 0);
    const DEV_GLOBAL_ID other = gid(DEV_ELEMENT_V_WIRE, 1, 1, 0);
    CDB_RE_GLOBAL_NODE_SET set;
    EXPECT_TRUE(Q::is_inter_block_gid(basic_info(), &set, DEV_FAMILY_WYVERNEL, DEV_ELEMENT_H_WIRE, wire));
    set.insert(wire);
    EXPECT_FALSE(Q::is_inter_block_gid(basic_info(), &set, DEV_FAMILY_WYVERNEL, DEV_ELEMENT_H_WIRE, wire));
    EXPECT_TRUE(Q::is_inter_block_gid(basic_info(), &set, DEV_FAMILY_WYVERNEL, DEV_ELEMENT_V_WIRE, other));
    // An excluded kind stays false before the set is looked at.
    EXPECT_FALSE(Q::is_inter_block_gid(basic_info(), &set, DEV_FAMILY_WYVERNEL, kind_of(310), other));
}

// The kinds the inter-block test excludes, and their neighbours, which go on
// to the set (none here: true). These kinds have no category on this device.
TEST_F(CdbRePrNodeQueries, inter_block_kinds) {
    const std::vector<unsigned> excluded = {310,  321,  945,  1024, 1383, 1384, 1533, 1534, 1536, 1537, 1544,
                                            1545, 1547, 1548, 1870, 1885, 1902, 1918, 1925, 1963, 1967, 1971,
                                            1975, 1979, 2015, 2084, 2088, 2092, 2111, 2112, 2119, 2122, 2147,
                                            2151, 2155, 2159, 2167, 2175, 2179, 2191, 2210, 2267, 2295, 2437,
                                            2439, 2471, 2472, 2473, 2474, 2488, 2495, 2502, 3516, 3530, 3536};
    const std::vector<unsigned> kept = {270,  311,  320,  322,  1385, 1535, 1546, 1869, 1903, 1917,
                                        1926, 1929, 1964, 2016, 2113, 2438, 2475, 3515, 3537, 65535};
    const DEV_GLOBAL_ID g = gid(DEV_ELEMENT_H_WIRE, 0, 0, 0);
    for (unsigned k : excluded) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(Q::is_inter_block_gid(basic_info(), nullptr, DEV_FAMILY_WYVERNEL_II, kind_of(k), g));
    }
    for (unsigned k : kept) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(Q::is_inter_block_gid(basic_info(), nullptr, DEV_FAMILY_WYVERNEL_II, kind_of(k), g));
    }
}

TEST(CdbRePrNodeQueriesKinds, routing_register_and_inter_block_element_kinds) {
    struct CASE {
        unsigned kind;
        bool hipi;
        bool inter_block;
    };
    const std::vector<CASE> cases = {
        {1928, false, true}, {1929, true, false}, {1930, true, false}, {1931, true, false},
        {1932, false, true}, {270, false, false}, {311, false, false}, {310, false, true},
        {269, false, true},  {312, false, true},  {0, false, true},    {DEV_ELEMENT_FF, false, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(CDB_RE_PR_NODE_QUERIES::is_hipi_type(kind_of(c.kind)), c.hipi);
        EXPECT_EQ(CDB_RE_PR_NODE_QUERIES::is_inter_block_element(kind_of(c.kind)), c.inter_block);
    }
}

TEST_F(CdbRePrNodeQueries, element_kind_errors) {
    const DEV_GLOBAL_ID past_end = dygr_make_gid_from_router_id(static_cast<int>(route_info().get_num_elements()));
    for (DEV_GLOBAL_ID bad : {past_end, DEV_ILLEGAL_GLOBAL_ID, DEV_GLOBAL_ID{0}}) {
        SCOPED_TRACE(bad);
        MSG_EXPECT_INTERNAL_ERROR_IN(Q::get_element_enum(route_info(), bad), "CDB_RE", "rt_el != NULL",
                                     "db/cdb_re/cdb_re_pr_node_queries");
    }
    // Without an active routing graph the graph's own check fails.
    DYGR_ROUTE_INFO_SINGLETON_MANAGER& manager = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance();
    const DEV_GLOBAL_ID wire = gid(DEV_ELEMENT_V_WIRE, 2, 2, 1);
    const DYGR_ROUTE_INFO* previous = manager.activate(nullptr);
    MSG_EXPECT_INTERNAL_ERROR(Q::get_element_enum(route_info(), wire), "DYGR", "m_active.is_valid()");
    manager.activate(previous);
    EXPECT_EQ(Q::get_element_enum(route_info(), wire), DEV_ELEMENT_V_WIRE);
}

}  // namespace
