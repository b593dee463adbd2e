// The clock-block database of a die, the die's element attributes and
// descriptions, and the circuit-model engine's switch models.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "platform/clk/clk_block_db.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/kspc/kspc_engine.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Covers the database as it is built, before any setter runs.
TEST(ClkBlockDb, ListsEveryClockMuxOfTheDie) {
    DYGR_DIE_PARAMS params;
    params.m_x_extent = 3;
    params.m_y_extent = 2;
    params.m_clock_muxes_per_tile = 2;
    DYGR_SCOPED_DEVICE device(params);
    const std::shared_ptr<CLK::BLOCK_DB> db = CLK::obtain_block_db(device.get_device(), false);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->get_nx(), 3);
    // 3 columns times 2 rows times 2 muxes per tile.
    ASSERT_EQ(db->get_clock_mux_gids().size(), 12u);
    const DYGR_ROUTE_INFO& ri = *device.get_die().get_route_info();
    for (DEV_GLOBAL_ID gid : db->get_clock_mux_gids()) EXPECT_EQ(ri.get_role(gid), DYGR_ROLE_CLOCK_MUX);
    EXPECT_TRUE(std::is_sorted(db->get_clock_mux_gids().begin(), db->get_clock_mux_gids().end()));
    EXPECT_EQ(CLK::obtain_block_db(nullptr, false), nullptr);
}

// Looks up one wire and one output port, then checks that names convert back to the same gid and
// that near-miss names do not.
TEST(DygrDieInfo, ElementsAnswerNamesAttributesAndDescriptions) {
    DYGR_SCOPED_DEVICE device;
    const DYGR_DIE_INFO& die = device.get_die();
    const DYGR_ROUTE_INFO& ri = *die.get_route_info();
    const DEV_GLOBAL_ID wire = ri.get_gid(DEV_ELEMENT_V_WIRE, 2, 1, 0, 1);
    const DEV_GLOBAL_ID pin = ri.get_oport_gid(0, DB_OPORT_COMBOUT, 0);
    int direction = -1;
    ASSERT_TRUE(die.get_attribute(wire, DYGR_ATTRIBUTE_DIRECTION, &direction));
    EXPECT_EQ(direction, ri.get_element_direction(wire));
    // An output port has no direction, so the query must report failure rather than some default
    // value.
    EXPECT_FALSE(die.get_attribute(pin, DYGR_ATTRIBUTE_DIRECTION, &direction));
    EXPECT_FALSE(die.get_attribute(wire, 3, &direction));
    EXPECT_FALSE(die.get_attribute(DEV_ILLEGAL_GLOBAL_ID, DYGR_ATTRIBUTE_DIRECTION, &direction));
    ASSERT_NE(die.get_element_desc(wire), nullptr);
    EXPECT_EQ(die.get_element_desc(wire)->get_string_data(DEV_ELEMENT_DESC_STRING_WIRE_TYPE), "V_WIRE");
    EXPECT_EQ(die.get_element_desc(DEV_ILLEGAL_GLOBAL_ID), nullptr);
    for (DEV_GLOBAL_ID gid : {wire, pin}) EXPECT_EQ(ri.get_gid_by_name(ri.get_element_name(gid)), gid);
    // Each name breaks one rule: no text, no coordinates, no index, a leading zero in the index, a
    // trailing space, an unknown kind, a column too large for 32 bits, and a column 9 that must
    // match no element.
    for (const char* name : {"", "V_WIRE", "V_WIRE:X2Y1Z0", "V_WIRE:X2Y1Z0I01", "V_WIRE:X2Y1Z0I1 ", "NO_KIND:X0Y0Z0I0",
                             "V_WIRE:X99999999999Y1Z0I1", "V_WIRE:X9Y1Z0I1"}) {
        EXPECT_EQ(ri.get_gid_by_name(name), DEV_ILLEGAL_GLOBAL_ID) << name;
    }
}

TEST(KspcEngine, SwitchModelsByNameAndId) {
    KSPC_ENGINE engine;
    EXPECT_FALSE(engine.is_corner_map_loaded());
    engine.load_corner_map();
    EXPECT_TRUE(engine.is_corner_map_loaded());
    std::string name;
    // Ids run from 0 without gaps, so going from id to name and back must return each one; two
    // models sharing a name would fail here.
    for (short id = 0; id < KSPC_ENGINE::get_num_switch_models(); ++id) {
        engine.get_switch_model_name(id, name);
        EXPECT_EQ(engine.get_switch_model_id(name), id) << name;
    }
    // The nearest ids outside the range on either side. The name still holds the last model's text
    // from the loop above, so the first pass also shows that a bad id clears it instead of leaving
    // it alone.
    for (short id : {short(-1), KSPC_ENGINE::get_num_switch_models()}) {
        engine.get_switch_model_name(id, name);
        EXPECT_EQ(name, "");
    }
    EXPECT_EQ(engine.get_switch_model_id("sm_mux2"), -1);
}

}  // namespace

namespace {

// A test sets every answer of the database: nodes, blocks, columns, rows.
TEST(ClkBlockDb, AnswersColumnsNodesAndRowsATestSets) {
    // Two columns and three rows differ on purpose in the checks below: mixing up the two extents
    // would change the row limit and the node counts.
    DYGR_DIE_PARAMS params;
    params.m_x_extent = 2;
    params.m_y_extent = 3;
    params.m_clock_muxes_per_tile = 1;
    DYGR_SCOPED_DEVICE device(params);
    const std::shared_ptr<CLK::BLOCK_DB> db = CLK::obtain_block_db(device.get_device(), false);
    const DYGR_ROUTE_INFO& ri = *device.get_die().get_route_info();
    EXPECT_EQ(db->get_min_re_y(), 0);
    // Three rows, numbered 0 to 2.
    EXPECT_EQ(db->get_max_re_y(), 2);
    // One column block per column, of that column's clock muxes in gid order.
    for (int x = 0; x < 2; ++x) {
        const std::vector<int>& nodes = db->get_node_ids_in_block(db->get_block_at(0, x, 1));
        // One mux in each of the column's three rows.
        ASSERT_EQ(nodes.size(), 3u);
        EXPECT_EQ(db->get_node_gid(nodes[0]), ri.get_gid(DEV_ELEMENT_FF, std::uint32_t(x), 0, 0, 0));
        EXPECT_EQ(db->get_node_id(db->get_node_gid(nodes[2])), nodes[2]);
    }
    // The columns are 0 and 1, so 2 is the first one without a block.
    EXPECT_EQ(db->get_block_at(0, 2, 1), -1);
    EXPECT_TRUE(db->get_node_ids_in_block(-1).empty());
    // A plain wire is no clock mux, which makes its gid free for add_node.
    const DEV_GLOBAL_ID wire = ri.get_gid(DEV_ELEMENT_H_WIRE, 0, 0, 0, 0);
    EXPECT_EQ(db->get_node_id(wire), -1);
    // The plane, type and direction given here all differ from the ones set next, so a setter that
    // did nothing would show up in the tuple check.
    const int node = db->add_node(wire, 21, 2, 1);
    db->set_node_plane(node, 24);
    db->set_node_type(node, 1);
    db->set_node_direction(node, 2);
    EXPECT_EQ(db->get_node_id(wire), node);
    EXPECT_EQ(std::make_tuple(db->get_node_plane(node), db->get_node_type(node), db->get_node_direction(node)),
              std::make_tuple(std::int16_t(24), 1, 2));
    // Replaces the three muxes of column 0 with the one new node.
    EXPECT_EQ(db->get_node_ids_in_block(db->set_block(0, 0, 1, {node})), std::vector<int>{node});
    // Setting an existing place keeps its block id, even with an empty list, so the two sides
    // agree whichever is evaluated first.
    EXPECT_EQ(db->get_block_at(0, 0, 1), db->set_block(0, 0, 1, {}));
    // Changes only the reported column count; no blocks appear for the added columns.
    db->set_nx(10);
    db->set_min_re_y(1);
    db->set_max_re_y(7);
    EXPECT_EQ(std::make_tuple(db->get_nx(), db->get_min_re_y(), db->get_max_re_y()), std::make_tuple(10, 1, 7));
}

// Unlike the gid and block lookups, which answer -1 or an empty list, a node accessor treats a bad
// id as an error of the caller.
TEST(ClkBlockDb, ANodeQueryOfNoNodeIsAnInternalError) {
    DYGR_SCOPED_DEVICE device;
    const std::shared_ptr<CLK::BLOCK_DB> db = CLK::obtain_block_db(device.get_device(), false);
    MSG_EXPECT_INTERNAL_ERROR(db->get_node_plane(-1), "CLK", "node is a node of the clock-block database");
}

}  // namespace
