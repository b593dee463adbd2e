// The synthetic die: connectivity, element records and names, port and
// configuration-port gids, the active-graph manager, HiPI locations and the
// element descriptions the routing code reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "platform/cut/cut_dev_dygr_dbcm_util.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/dygr/test/dygr_test_templates.h"
#include "platform/hipi/hipi_util.h"
#include "platform/ksym/ksym.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// The module name is fixed here, so callers give a statement and the expected text. A comma inside
// braces would split the macro arguments, which is why the parameters are built in named variables
// before the macro is used.
#define DYGR_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "DYGR", text)

// The braces pick the vector's iterator-range constructor, so the result is a copy of the walk in
// its own order. A gid that names no element gives two equal iterators and so an empty vector.
std::vector<DEV_GLOBAL_ID> fanout(const DYGR_ROUTE_INFO& ri, DEV_GLOBAL_ID gid) {
    return {ri.begin_fanout_gids(gid), ri.end_fanout_gids(gid)};
}
std::vector<DEV_GLOBAL_ID> fanin(const DYGR_ROUTE_INFO& ri, DEV_GLOBAL_ID gid) {
    return {ri.begin_fanin_gids(gid), ri.end_fanin_gids(gid)};
}
// Router ids count from 0 and a gid is the id plus 0x80000000, so id 7 becomes 0x80000007. The
// narrowing cast is harmless for ids within a graph, as a graph is refused unless it has fewer
// than 0x7fffffff elements.
DEV_GLOBAL_ID gid_of(std::size_t id) { return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id)); }

// A wire type is {kind, length, direction, tracks}. One tile holds 12 pins (10 inputs and 2
// outputs for its one cell), 3 muxes, 3 + 1 H_WIREs and 4 + 0 V_WIREs, which is 23 elements, or
// 345 on all 15 tiles. Several tests below rely on these numbers, so a change here moves their
// expected values too.
DYGR_DIE_PARAMS odd_die() {
    DYGR_DIE_PARAMS p;
    p.m_x_extent = 5;
    p.m_y_extent = 3;
    p.m_lcells_per_tile = 1;
    p.m_clock_muxes_per_tile = 3;
    p.m_wire_types = {{DEV_ELEMENT_H_WIRE, 2, +1, 3},
                      {DEV_ELEMENT_H_WIRE, 0, -1, 1},
                      {DEV_ELEMENT_V_WIRE, 3, -1, 4},
                      {DEV_ELEMENT_V_WIRE, 1, +1, 0}};
    return p;
}

TEST(DygrRouteInfo, gid_conversions) {
    EXPECT_EQ(dygr_make_gid_from_router_id(0), 0x80000000u);
    // 2147483648 is 0x80000000 written in decimal. That top bit separates routing gids from other
    // numbers: 0x7fffffff is the largest value without it, and 0x80000000 is router id 0.
    EXPECT_EQ(dygr_make_gid_from_router_id(12345), 12345u + 2147483648u);
    EXPECT_TRUE(dygr_is_router_id(0x80000000u));
    EXPECT_FALSE(dygr_is_router_id(0x7fffffffu));
    EXPECT_EQ(dygr_get_router_id_from_gid(0x80000007u), 7);
}

// Every fanout edge a->b is listed once in b's fanin and the other way round,
// on dies with odd shapes (zero tracks, a length-0 wire, one lcell, no muxes).
TEST(DygrRouteInfo, fanin_and_fanout_mirror_each_other) {
    DYGR_DIE_PARAMS no_muxes;
    no_muxes.m_clock_muxes_per_tile = 0;
    DYGR_DIE_PARAMS one_tile;
    one_tile.m_x_extent = 1;
    one_tile.m_y_extent = 1;
    DYGR_DIE_PARAMS no_cells = odd_die();
    no_cells.m_lcells_per_tile = 0;
    for (const DYGR_DIE_PARAMS& params : {DYGR_DIE_PARAMS(), odd_die(), no_muxes, one_tile, no_cells}) {
        DYGR_ROUTE_INFO ri(params);
        // Both maps are keyed (driver, driven). The fanout walk of a enters {a, b}, while the
        // fanin walk enters {b, a} because there b is the driver, so the two maps can be compared
        // directly.
        std::map<std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>, int> out_edges, in_edges;
        for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
            const DEV_GLOBAL_ID a = gid_of(id);
            for (DEV_GLOBAL_ID b : fanout(ri, a)) {
                ASSERT_NE(ri.get_route_element(b), nullptr) << ri.get_element_name(a);
                ASSERT_NE(a, b) << "self loop at " << ri.get_element_name(a);
                ++out_edges[{a, b}];
            }
            const std::vector<DEV_GLOBAL_ID> ins = fanin(ri, a);
            for (DEV_GLOBAL_ID b : ins) {
                ASSERT_NE(ri.get_route_element(b), nullptr) << ri.get_element_name(a);
                ++in_edges[{b, a}];
            }
            // The count stops at the limit: with 5 fanins the answers are 0, 1, 2 and 5. The limit
            // 1000 stands for "no limit", so it has to stay above the largest fanin in these dies.
            for (const std::uint32_t limit : {0u, 1u, 2u, 1000u}) {
                EXPECT_EQ(ri.count_fanins_up_to(a, limit), std::min<std::size_t>(limit, ins.size()))
                    << ri.get_element_name(a) << " up to " << limit;
            }
        }
        // A die with cells must have edges, as output pins drive wires in their own tile. Without
        // this check two empty maps would compare equal and the test would pass having looked at
        // nothing. The die without cells is excused.
        EXPECT_FALSE(out_edges.empty() && params.m_lcells_per_tile > 0);
        for (const auto& [edge, count] : out_edges) EXPECT_EQ(count, 1) << ri.get_element_name(edge.first);
        // Map equality compares the counts as well. As the line before requires a count of 1 for
        // the fanout edges, an edge listed twice in a fanin also fails here.
        EXPECT_EQ(out_edges, in_edges) << params.m_x_extent << "x" << params.m_y_extent;
    }
}

// An element's fanout queries (size, i-th, position of a fanout) answer the
// walk of begin_fanout_gids on every element of dies of odd shapes.
TEST(DygrRouteInfo, element_fanout_queries_answer_the_fanout_walk) {
    DYGR_DIE_PARAMS no_muxes;
    no_muxes.m_clock_muxes_per_tile = 0;
    DYGR_DIE_PARAMS no_cells = odd_die();
    no_cells.m_lcells_per_tile = 0;
    DYGR_DIE_PARAMS one_cell_one_tile = odd_die();
    one_cell_one_tile.m_x_extent = 1;
    one_cell_one_tile.m_y_extent = 1;
    for (const DYGR_DIE_PARAMS& params : {DYGR_DIE_PARAMS(), odd_die(), no_muxes, no_cells, one_cell_one_tile}) {
        // The element methods find their graph through the singleton manager, and a DYGR_DIE_INFO
        // makes its own graph the active one. Each turn of the loop therefore builds a die and
        // lets it go before the next.
        const DYGR_DIE_INFO die(params);
        const DYGR_ROUTE_INFO& ri = *die.get_route_info();
        for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
            const DEV_GLOBAL_ID gid = gid_of(id);
            const std::vector<DEV_GLOBAL_ID> walk = fanout(ri, gid);
            const DYGR_ROUTE_ELEMENT& e = *ri.get_route_element(gid);
            ASSERT_EQ(e.get_fanout_size(), walk.size()) << ri.get_element_name(gid);
            // On these grid dies the list with purely redundant edges has the same size as the one
            // without, so the plain walk can serve as the reference for both. A listed die can
            // differ, as DygrListedDie shows.
            ASSERT_EQ(e.get_fanout_size_incl_purely_redundant_edges(), walk.size());
            for (unsigned i = 0; i < walk.size(); ++i) {
                ASSERT_EQ(e.get_fanout_incl_purely_redundant_edges(i), walk[i]) << ri.get_element_name(gid) << " " << i;
                ASSERT_EQ(e.find_fanout_edge(walk[i]), std::find(walk.begin(), walk.end(), walk[i]) - walk.begin());
            }
            // An index equal to the size is the first one past the end; it answers with the
            // illegal gid instead of failing, so callers may probe for the end.
            ASSERT_EQ(e.get_fanout_incl_purely_redundant_edges(static_cast<unsigned>(walk.size())),
                      DEV_ILLEGAL_GLOBAL_ID);
            std::vector<DEV_GLOBAL_ID> batch = {DEV_ILLEGAL_GLOBAL_ID};  // cleared first
            e.get_fanouts_incl_purely_redundant_edges(batch);
            ASSERT_EQ(batch, walk) << ri.get_element_name(gid);
            // A position of -1 means "not a fanout". The element's own gid is a real gid that is
            // absent from its list, so it tests the miss without relying on an invalid number.
            ASSERT_EQ(e.find_fanout_edge(gid), -1);  // no self loops
            ASSERT_EQ(e.find_fanout_edge(DEV_ILLEGAL_GLOBAL_ID), -1);
        }
    }
}

// A slot's span: inside its box every tile's element of that slot has the
// span's length and fan-out count (plus its block-template fan-outs), as its
// own element answers; a wire's box leaves out only the tiles near the die's
// edges; a listed die and a slot past the tile have none.
TEST(DygrRouteInfo, slot_spans_answer_as_the_elements_inside_their_box) {
    DYGR_DIE_PARAMS wide;
    wide.m_x_extent = 9;
    wide.m_y_extent = 7;
    DYGR_DIE_PARAMS blocks = wide;
    const std::shared_ptr<DYGR_BLOCK_TEMPLATE> t = dygr_clock_template();
    blocks.m_block_instances = {{t, 0}, {t, 9}};
    for (const DYGR_DIE_PARAMS& params : {DYGR_DIE_PARAMS(), odd_die(), wide, blocks}) {
        const DYGR_DIE_INFO die(params);
        const DYGR_ROUTE_INFO& ri = *die.get_route_info();
        const auto tiles = static_cast<std::size_t>(params.m_x_extent) * static_cast<std::size_t>(params.m_y_extent);
        // Ids run tile by tile, along x first and then y, with a fixed block of slots in each
        // tile: id = (y * x_extent + x) * per_tile + slot. On the odd die, with 23 slots, id 120
        // is slot 5 of tile 5, which is x 0, y 1. The three divisions below undo this formula.
        const std::size_t per_tile = ri.get_num_elements() / tiles;
        EXPECT_EQ(ri.has_block_fanouts(), !params.m_block_instances.empty());
        std::size_t wires = 0, wires_inside = 0;
        for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
            const auto slot = static_cast<std::uint32_t>(id % per_tile);
            const auto x = static_cast<std::uint32_t>(id / per_tile % static_cast<std::size_t>(params.m_x_extent));
            const auto y = static_cast<std::uint32_t>(id / per_tile / static_cast<std::size_t>(params.m_x_extent));
            const DYGR_ROUTE_ELEMENT& e = *ri.get_route_element(gid_of(id));
            const DYGR_ROUTE_INFO::SLOT_SPAN span = ri.get_slot_span(slot);
            const bool wire = ri.get_role(gid_of(id)) == DYGR_ROLE_WIRE;
            wires += wire ? 1 : 0;
            // Outside the box the span promises nothing, as wires near an edge may be cut short or
            // have no fanout, so those elements are skipped. They have already been counted in
            // wires, which lets the share inside be checked after the loop.
            if (!span.contains(x, y)) continue;
            wires_inside += wire ? 1 : 0;
            ASSERT_EQ(span.length, e.get_route_node().get_length()) << ri.get_element_name(gid_of(id));
            // The span gives the fanouts that the slot has in common across its box. Those added
            // by a block template belong to single elements, so they are looked up by id and added
            // before comparing.
            ASSERT_EQ(span.fanouts + ri.get_block_fanout_count(static_cast<std::uint32_t>(id)), e.get_fanout_size())
                << ri.get_element_name(gid_of(id));
        }
        // A box that is empty would satisfy the checks above without testing anything, so on the
        // 9-wide dies at least half of the wires must lie inside. The smaller dies are exempt,
        // since wires near an edge make up more of them.
        if (params.m_x_extent >= 9) {
            EXPECT_GE(wires_inside * 2, wires);
        }
        // Slots run from 0 to per_tile - 1, so this is the first slot that does not exist. Its
        // span must exclude even tile (0, 0).
        EXPECT_FALSE(ri.get_slot_span(static_cast<std::uint32_t>(per_tile)).contains(0, 0));
    }
    DYGR_DIE_PARAMS listed;
    listed.m_test_elements = {{DEV_ELEMENT_V4, 0, 0, 0}, {DEV_ELEMENT_V4, 2, 5, 0}};
    const DYGR_DIE_INFO die(listed);
    for (std::uint32_t slot = 0; slot < 2; ++slot)
        EXPECT_FALSE(die.get_route_info()->get_slot_span(slot).contains(0, 0));
}

TEST(DygrRouteInfo, connectivity_rules_and_component_networks) {
    DYGR_ROUTE_INFO ri{DYGR_DIE_PARAMS()};  // 4 x 4, 2 lcells: 20 input pins, 4 output pins
    // The location is 0, so this is the first output of the first cell. The pins of a tile are
    // numbered with the inputs first: 2 cells x 10 inputs take indices 0 to 19, which puts this
    // output at 20.
    const DEV_GLOBAL_ID out = ri.get_oport_gid(0, DB_OPORT_COMBOUT, 0);
    EXPECT_EQ(ri.get_element_name(out), "LCELL:X0Y0Z0I20");
    // Output pin 0 drives track 0 of each of the eight wire types in its tile.
    std::vector<std::string> names;
    // There are four wire types per kind with two tracks each, so a wire's index is type * 2 +
    // track, and track 0 gives 0, 2, 4 and 6. The comparison is of ordered lists, so the order of
    // the fanout walk is fixed by this test too.
    for (DEV_GLOBAL_ID g : fanout(ri, out)) names.push_back(ri.get_element_name(g));
    EXPECT_EQ(names,
              (std::vector<std::string>{"H_WIRE:X0Y0Z0I0", "H_WIRE:X0Y0Z0I2", "H_WIRE:X0Y0Z0I4", "H_WIRE:X0Y0Z0I6",
                                        "V_WIRE:X0Y0Z0I0", "V_WIRE:X0Y0Z0I2", "V_WIRE:X0Y0Z0I4", "V_WIRE:X0Y0Z0I6"}));
    EXPECT_TRUE(fanin(ri, out).empty());

    // An east length-1 wire, track 1, from (0,0) ends in (1,0).
    const DEV_GLOBAL_ID east = ri.get_gid(DEV_ELEMENT_H_WIRE, 0, 0, 0, 1);
    names.clear();
    // The fanouts lie in the tile where the wire ends, not where it starts. Track 1 continues on
    // track 1 of the eight wire types there, which are the odd indices, and it also reaches two
    // input pins and one clock mux, eleven fanouts in all.
    for (DEV_GLOBAL_ID g : fanout(ri, east)) names.push_back(ri.get_element_name(g));
    EXPECT_EQ(names,
              (std::vector<std::string>{"H_WIRE:X1Y0Z0I1", "H_WIRE:X1Y0Z0I3", "H_WIRE:X1Y0Z0I5", "H_WIRE:X1Y0Z0I7",
                                        "V_WIRE:X1Y0Z0I1", "V_WIRE:X1Y0Z0I3", "V_WIRE:X1Y0Z0I5", "V_WIRE:X1Y0Z0I7",
                                        "LCELL:X1Y0Z0I1", "LCELL:X1Y0Z0I2", "FF:X1Y0Z0I1"}));
    // A west wire from column 0 would end outside the die: it drives nothing.
    EXPECT_TRUE(fanout(ri, ri.get_gid(DEV_ELEMENT_H_WIRE, 0, 0, 0, 2)).empty());

    const DEV_GLOBAL_ID next_wire = ri.get_gid(DEV_ELEMENT_H_WIRE, 1, 0, 0, 1);
    const DEV_GLOBAL_ID pin = ri.get_gid(DEV_ELEMENT_LCELL, 1, 0, 0, 1);
    const DEV_GLOBAL_ID mux = ri.get_gid(DEV_ELEMENT_FF, 1, 0, 0, 1);
    // The graph type follows from what the edge drives: a wire gives CRF, whether a pin or another
    // wire drives it, an input pin gives FCD and a clock mux gives BLC. A pair that is not an edge
    // gives NONE, so the order of the two arguments matters.
    EXPECT_EQ(ri.get_top_level_graph_from_edge(out, ri.get_gid(DEV_ELEMENT_H_WIRE, 0, 0, 0, 0)), DYGR_GRAPH_TYPE_CRF);
    EXPECT_EQ(ri.get_top_level_graph_from_edge(east, next_wire), DYGR_GRAPH_TYPE_CRF);
    EXPECT_EQ(ri.get_top_level_graph_from_edge(east, pin), DYGR_GRAPH_TYPE_FCD);
    EXPECT_EQ(ri.get_top_level_graph_from_edge(east, mux), DYGR_GRAPH_TYPE_BLC);
    EXPECT_EQ(ri.get_top_level_graph_from_edge(pin, east), DYGR_GRAPH_TYPE_NONE);  // the reverse is no edge
    EXPECT_EQ(ri.get_top_level_graph_from_edge(DEV_ILLEGAL_GLOBAL_ID, pin), DYGR_GRAPH_TYPE_NONE);

    // Gids that name no element have no neighbours.
    for (DEV_GLOBAL_ID bad : {DEV_ILLEGAL_GLOBAL_ID, 5u, gid_of(ri.get_num_elements())}) {
        EXPECT_TRUE(fanout(ri, bad).empty());
        EXPECT_TRUE(fanin(ri, bad).empty());
        EXPECT_EQ(ri.get_route_element(bad), nullptr);
        EXPECT_EQ(ri.get_element_name(bad), "");
        EXPECT_EQ(ri.get_role(bad), DYGR_ROLE_NONE);
    }
}

TEST(DygrRouteInfo, elements_names_and_places_round_trip) {
    DYGR_DIE_INFO die(odd_die());
    const DYGR_ROUTE_INFO& ri = *die.get_route_info();
    std::map<DEV_ELEMENT_ENUM, int> counts;
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
        const DEV_GLOBAL_ID g = gid_of(id);
        const DYGR_ROUTE_ELEMENT* e = ri.get_route_element(g);
        ASSERT_NE(e, nullptr);
        // The pointers are compared, not the contents: both lookups must return the same record
        // for an element.
        EXPECT_EQ(e, ri.get_element_by_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id)));
        ++counts[e->get_element_enum()];
        // Kind, x, y, z and index together identify an element, so feeding an element's own
        // answers back to get_gid must return the gid we started from.
        EXPECT_EQ(ri.get_gid(e->get_element_enum(), e->get_x(), e->get_y(), e->get_z(), e->get_index()), g);
        const std::string name = std::string(dsym_enum_to_symbol(e->get_element_enum()).cname()) + ":X" +
                                 std::to_string(e->get_x()) + "Y" + std::to_string(e->get_y()) + "Z0I" +
                                 std::to_string(e->get_index());
        EXPECT_EQ(ri.get_element_name(g), name);
    }
    for (DEV_ELEMENT_ENUM kind : dsym_get_dev_element_enums()) {
        // For a kind that the die lacks, counts[kind] inserts a 0, so this also checks that absent
        // kinds report zero elements.
        EXPECT_EQ(ri.get_num_elements_of_kind(kind), counts[kind]) << kind;
    }
    EXPECT_EQ(counts[DEV_ELEMENT_LCELL], 15 * 12);
    EXPECT_EQ(counts[DEV_ELEMENT_H_WIRE], 15 * 4);
    EXPECT_EQ(ri.get_num_elements_of_kind(DEV_ELEMENT_RAM_BLOCK), 0);
    EXPECT_EQ(ri.get_x_extent(), 5);
    EXPECT_EQ(ri.get_y_extent(), 3);

    // Places that hold nothing.
    EXPECT_EQ(ri.get_gid(DEV_ELEMENT_LCELL, 5, 0, 0, 0), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(ri.get_gid(DEV_ELEMENT_LCELL, 0, 0, 1, 0), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(ri.get_gid(DEV_ELEMENT_LCELL, 0, 0, 0, 12), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(ri.get_gid(DEV_ELEMENT_RAM_BLOCK, 0, 0, 0, 0), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(ri.get_gid(static_cast<DEV_ELEMENT_ENUM>(999), 0, 0, 0, 0), DEV_ILLEGAL_GLOBAL_ID);

    // Second names: wires only.
    EXPECT_STREQ(ri.get_element_second_name(DEV_ELEMENT_H_WIRE, 2, 0, 0), "E2_T2");
    EXPECT_STREQ(ri.get_element_second_name(DEV_ELEMENT_H_WIRE, 3, 0, 0), "W0_T0");
    EXPECT_STREQ(ri.get_element_second_name(DEV_ELEMENT_V_WIRE, 3, 0, 0), "S3_T3");
    EXPECT_EQ(ri.get_element_second_name(DEV_ELEMENT_H_WIRE, 4, 0, 0), nullptr);
    EXPECT_EQ(ri.get_element_second_name(DEV_ELEMENT_LCELL, 0, 0, 0), nullptr);
    EXPECT_EQ(ri.get_element_second_name(static_cast<DEV_ELEMENT_ENUM>(999), 0, 0, 0), nullptr);
}

// Route nodes: the lowest tile a wire covers and how many tiles from there;
// wires that leave the die keep their nominal length when they run up, and
// are cut at the die's edge when they run down.
TEST(DygrRouteInfo, route_nodes_of_wires) {
    DYGR_DIE_INFO die(odd_die());  // 5 x 3
    const DYGR_ROUTE_INFO& ri = *die.get_route_info();
    struct CASE {
        DEV_ELEMENT_ENUM kind;
        unsigned x, y, index;
        int node_x, node_y, length;
    };
    // A wire that runs down is described from its far end. The length-3 south wire starting in row
    // 2 covers rows 2, 1 and 0, so its node starts at y 0 with length 3. Started in row 1 it would
    // reach row -1, so it is cut to rows 1 and 0: y 0, length 2.
    const std::vector<CASE> cases = {
        {DEV_ELEMENT_H_WIRE, 3, 1, 0, 3, 1, 2},  // east, length 2, ends at the edge
        {DEV_ELEMENT_H_WIRE, 4, 1, 2, 4, 1, 2},  // east from the last column: nominal length
        {DEV_ELEMENT_H_WIRE, 2, 0, 3, 2, 0, 0},  // length 0 covers nothing
        {DEV_ELEMENT_V_WIRE, 0, 2, 0, 0, 0, 3},  // south, length 3, from the top row
        {DEV_ELEMENT_V_WIRE, 1, 1, 1, 1, 0, 2},  // south, cut at row 0
        {DEV_ELEMENT_LCELL, 2, 2, 5, 2, 2, 1},  {DEV_ELEMENT_FF, 1, 0, 2, 1, 0, 1},
    };
    for (const CASE& c : cases) {
        const DYGR_ROUTE_ELEMENT* e = ri.get_route_element(ri.get_gid(c.kind, c.x, c.y, 0, c.index));
        ASSERT_NE(e, nullptr);
        const DYGR_ROUTE_NODE node = e->get_route_node();
        EXPECT_EQ(node.get_element_enum(), c.kind);
        EXPECT_EQ(node.get_x(), c.node_x) << ri.get_element_name(ri.get_gid(c.kind, c.x, c.y, 0, c.index));
        EXPECT_EQ(node.get_y(), c.node_y);
        EXPECT_EQ(node.get_length(), c.length);
        EXPECT_EQ(e->get_x(), static_cast<int>(c.x));
    }
}

TEST(DygrRouteInfo, atom_port_gids) {
    DYGR_ROUTE_INFO ri{DYGR_DIE_PARAMS()};  // 4 x 4, 2 lcells per tile: location = tile * 2 + z
    // One field carries both port enums, with output types shifted by 100. This works as long as
    // the input types used in the table are below 100, since the loop picks the query by that
    // threshold.
    struct CASE {
        std::int32_t location;
        int port;  // input port type, or 100 + output port type
        std::uint16_t literal;
        const char* name;  // null: no element
    };
    // Inputs sit at z * 10 + port and outputs at 20 + z * 2 + port. Location 11 is tile 5 (x 1, y
    // 1) with z 1, so DATA_B is index 10 + 1 = 11. Location 31 is tile 15 with z 1, so REGOUT is
    // 20 + 2 + 1 = 23. The rows without a name try a nonzero literal, locations below 0 or past
    // the last one, 31, and ports these cells lack.
    const std::vector<CASE> cases = {
        {0, DB_DATA_A, 0, "LCELL:X0Y0Z0I0"},
        {0, DB_DATA_H, 0, "LCELL:X0Y0Z0I7"},
        {0, DB_IPORT_CLK, 0, "LCELL:X0Y0Z0I8"},
        {1, DB_IPORT_DATAIN, 0, "LCELL:X0Y0Z0I19"},
        {11, DB_DATA_B, 0, "LCELL:X1Y1Z0I11"},
        {31, 100 + DB_OPORT_REGOUT, 0, "LCELL:X3Y3Z0I23"},
        {2, 100 + DB_OPORT_COMBOUT, 0, "LCELL:X1Y0Z0I20"},
        {0, DB_DATA_A, 1, nullptr},
        {-1, DB_DATA_A, 0, nullptr},
        {32, DB_DATA_A, 0, nullptr},
        {0, DB_IPORT_ACLR, 0, nullptr},
        {0, 100 + DB_OPORT_COUT, 0, nullptr},
        {-2, 100 + DB_OPORT_COMBOUT, 0, nullptr},
        {static_cast<std::int32_t>(0x80000001u), DB_DATA_A, 0, nullptr},
    };
    for (const CASE& c : cases) {
        const DEV_GLOBAL_ID g =
            c.port >= 100 ? ri.get_oport_gid(c.location, static_cast<DB_OUTPUT_PORT_TYPE>(c.port - 100), c.literal)
                          : ri.get_iport_gid(c.location, static_cast<DB_INPUT_PORT_TYPE>(c.port), c.literal);
        if (c.name == nullptr) {
            EXPECT_EQ(g, DEV_ILLEGAL_GLOBAL_ID) << c.location << " " << c.port;
        } else {
            EXPECT_EQ(ri.get_element_name(g), c.name) << c.location << " " << c.port;
        }
    }
}

TEST(DygrRouteInfo, element_queries_need_an_active_graph) {
    DYGR_ROUTE_INFO_SINGLETON_MANAGER& manager = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance();
    // The manager is shared by the whole process, so the graph that was active on entry is noted
    // here and must be active again at the end, whatever it was.
    const DYGR_ROUTE_INFO* before = manager.get_active().get();
    {
        DYGR_DIE_INFO outer;
        EXPECT_EQ(manager.get_active().get(), outer.get_route_info());
        {
            // Dies nest: a new die takes over as the active graph, and when it is destroyed the
            // one before it comes back. This needs the dies to be destroyed in the reverse order
            // of their creation, which scopes guarantee.
            DYGR_DIE_INFO inner;
            EXPECT_EQ(manager.get_active().get(), inner.get_route_info());
        }
        EXPECT_EQ(manager.get_active().get(), outer.get_route_info());
        EXPECT_EQ(manager.get_active_kind(), 0);

        const DYGR_ROUTE_ELEMENT* e = outer.get_route_info()->get_element_by_id(0);
        ASSERT_NE(e, nullptr);
        // activate returns the graph it replaces, and null leaves no active graph. The element
        // pointer is still valid at this point; its queries fail because they reach their data
        // through the manager. The previous graph has to be put back before the scope ends, as the
        // outer die is still in use.
        const DYGR_ROUTE_INFO* previous = manager.activate(nullptr);
        EXPECT_FALSE(manager.get_active().is_valid());
        DYGR_EXPECT_INTERNAL_ERROR(e->get_element_enum(), "m_active.is_valid()");
        DYGR_EXPECT_INTERNAL_ERROR(e->get_route_node(), "m_active.is_valid()");
        DYGR_EXPECT_INTERNAL_ERROR(manager.get_active_kind(), "m_active.is_valid()");
        manager.activate(previous);
        EXPECT_EQ(e->get_element_enum(), DEV_ELEMENT_LCELL);
    }
    EXPECT_EQ(manager.get_active().get(), before);
}

TEST(DygrRouteInfo, bad_parameters_are_internal_errors) {
    // Each case changes one parameter of an otherwise default die, so the text that is reported
    // belongs to that parameter. An extent of 0 is just below the lowest value allowed.
    DYGR_DIE_PARAMS zero_x;
    zero_x.m_x_extent = 0;
    DYGR_EXPECT_INTERNAL_ERROR(DYGR_ROUTE_INFO{zero_x}, "m_x_extent >= 1 && m_x_extent <= 32767");
    DYGR_DIE_PARAMS bad_kind;
    bad_kind.m_wire_types = {{DEV_ELEMENT_LCELL, 1, 1, 1}};
    DYGR_EXPECT_INTERNAL_ERROR(DYGR_ROUTE_INFO{bad_kind}, "wire kind is a real kind other than LCELL and FF");
    DYGR_DIE_PARAMS bad_direction;
    bad_direction.m_wire_types = {{DEV_ELEMENT_H_WIRE, 1, 0, 1}};
    DYGR_EXPECT_INTERNAL_ERROR(DYGR_ROUTE_INFO{bad_direction}, "m_direction == 1 || m_direction == -1");
    // Both extents are at their allowed maximum, so they pass the range check and only the total
    // fails: 32767 x 32767 tiles with 42 elements each is about 45 billion, against a limit of
    // 2147483647. The product does not fit in 32 bits.
    DYGR_DIE_PARAMS huge;
    huge.m_x_extent = 32767;
    huge.m_y_extent = 32767;
    DYGR_EXPECT_INTERNAL_ERROR(DYGR_ROUTE_INFO{huge}, "number of routing elements < 0x7fffffff");
}

TEST(DygrRouteInfo, sized_dies_scale_with_the_element_count) {
    // The requested count is a lower bound, because a die grows by whole tiles; the upper check
    // keeps the excess under ten percent. A request for 1 gives one full tile: 24 pins, 2 clock
    // muxes and 16 wires, 42 elements.
    const DYGR_DIE_PARAMS p = DYGR_DIE_PARAMS::for_element_count(1000000);
    DYGR_ROUTE_INFO ri(p);
    EXPECT_GE(ri.get_num_elements(), 1000000u);
    EXPECT_LT(ri.get_num_elements(), 1100000u);
    EXPECT_EQ(DYGR_ROUTE_INFO(DYGR_DIE_PARAMS::for_element_count(1)).get_num_elements(), 42u);  // one tile
}

TEST(DygrScopedDevice, installs_the_die_as_the_current_devices) {
    // The current device is global state, so it is saved here and compared after the inner scope,
    // when the scoped device has been destroyed and must have put it back.
    const DEV_DEVICE* before = DMGR_UTILITY::get_current_device();
    {
        DYGR_DIE_PARAMS p;
        p.m_has_place_info = false;
        DYGR_SCOPED_DEVICE scoped(p);
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        ASSERT_EQ(device, scoped.get_device());
        const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
        ASSERT_EQ(die, &scoped.get_die());
        EXPECT_NE(die->get_route_info(), nullptr);
        EXPECT_EQ(die->get_place_info(), nullptr);
        EXPECT_TRUE(die->get_route_info()->is_ready());
        // The flag is changed through the scoped device and read through the pointer obtained from
        // the current device. This shows that both lead to the same route information and not to a
        // copy.
        scoped.get_die().get_route_info()->set_ready(false);
        EXPECT_FALSE(die->get_route_info()->is_ready());
    }
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), before);
    // A device made from basic information alone still has die information, but no dygr die within
    // it, so code has to test for null before it uses one. The information is declared first and
    // so outlives the device that was given its address.
    DEV_BASIC_INFO info(DEV_DEVICE_SYN_W100, DEV_PART_SYN_W100_C1);
    DEV_DEVICE plain(&info);
    EXPECT_EQ(plain.get_die_info()->get_dygr_die_info(), nullptr);
}

TEST(DygrPlaceInfo, blocks_by_place) {
    DYGR_PLACE_INFO place(odd_die());  // 5 x 3, one lcell per tile
    EXPECT_EQ(place.get_num_blocks(), 15u);
    // Block ids count cells along x, then y: (1 * 5 + 2) * 1 + 0 = 7. Unlike routing gids they
    // carry no top bit. The 15 blocks have ids 0 to 14, so 15 below is the first one that has no
    // location.
    EXPECT_EQ(place.get_block_id(2, 1, 0), 7u);
    EXPECT_EQ(place.get_block_id(5, 0, 0), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(place.get_block_id(0, 0, 1), DEV_ILLEGAL_GLOBAL_ID);
    int x = -1, y = -1, z = -1;
    ASSERT_TRUE(place.get_block_location(7, &x, &y, &z));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(z, 0);
    EXPECT_FALSE(place.get_block_location(15, &x, &y, &z));
    EXPECT_FALSE(place.get_block_location(DEV_ILLEGAL_GLOBAL_ID, &x, &y, &z));
}

// Tile blocks parent their logic cells; a composite RAM parents its two
// sub-blocks. Children come in ascending gid order.
TEST(DygrPlaceInfo, block_hierarchy_names_and_the_gid_map) {
    DYGR_DIE_PARAMS p = odd_die();
    p.m_lcells_per_tile = 2;
    p.m_place_hierarchy = true;
    // The composite block takes z 5 in tile (1, 1). What it holds follows on the z values after
    // it: the two sub-blocks at 6 and 7, then the nested blocks at 8, 9 and 10 in list order. In
    // m_nested the number is the parent's position in that list, and -1 means the composite
    // itself.
    DYGR_COMPOSITE_BLOCK ram;
    ram.m_x = 1;
    ram.m_y = 1;
    ram.m_z = 5;
    ram.m_sub_blocks = 2;
    // Below the sub-blocks: a nested block holding two more, one named.
    ram.m_nested = {{DEV_ELEMENT_FF, -1, ""}, {DEV_ELEMENT_LCELL, 0, "Inner"}, {DEV_ELEMENT_LCELL, 0, ""}};
    p.m_composite_blocks.push_back(ram);
    DYGR_PLACE_INFO place(p);
    const DYGR_HIERARCHY_INFO* h = place.get_hierarchy_info();
    // With two cells per tile at z 0 and 1, the block for the tile itself takes the next z, 2.
    const DEV_GLOBAL_ID tile = place.get_block_id(2, 1, 2);
    const DEV_GLOBAL_ID c0 = place.get_block_id(2, 1, 0);
    const DEV_GLOBAL_ID c1 = place.get_block_id(2, 1, 1);
    const DEV_GLOBAL_ID r = place.get_block_id(1, 1, 5);
    const DEV_GLOBAL_ID s0 = place.get_block_id(1, 1, 6);
    const DEV_GLOBAL_ID s1 = place.get_block_id(1, 1, 7);
    EXPECT_EQ(h->get_parent_block(c1), tile);
    EXPECT_EQ(h->get_first_child_block(tile), c0);
    EXPECT_EQ(h->get_next_sibling_block(c0), c1);
    EXPECT_EQ(h->get_next_sibling_block(c1), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(h->get_first_child_block(c0), DEV_ILLEGAL_GLOBAL_ID);
    // The composite block is a root of its own; it is not placed below the tile block that shares
    // its x and y.
    EXPECT_EQ(h->get_parent_block(r), DEV_ILLEGAL_GLOBAL_ID);
    std::vector<DEV_GLOBAL_ID> subs;
    h->get_children_of_kind(r, DEV_ELEMENT_RAM_BLOCK, subs);
    EXPECT_EQ(subs, (std::vector<DEV_GLOBAL_ID>{s0, s1}));
    subs.clear();
    // Two LCELL blocks do lie below r, but their parent is n0. The empty answer shows that only
    // direct children are listed. n0 itself is a direct child, yet it is missing from the
    // RAM_BLOCK list because its kind is FF.
    h->get_children_of_kind(r, DEV_ELEMENT_LCELL, subs);
    EXPECT_TRUE(subs.empty());
    const DEV_GLOBAL_ID n0 = place.get_block_id(1, 1, 8), n1 = place.get_block_id(1, 1, 9);
    ASSERT_NE(n0, DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(h->get_parent_block(n0), r);
    EXPECT_EQ(h->get_parent_block(n1), n0);
    EXPECT_EQ(h->get_next_sibling_block(n1), place.get_block_id(1, 1, 10));
    // The level grows by one with each parent: r, then n0, then n1 at 2. A nested block counts as
    // composite because it has children, so n0 is one and n1, which has none, is not.
    EXPECT_EQ(place.get_block(n1)->get_level(), 2);
    EXPECT_TRUE(place.get_block(n0)->is_composite());
    EXPECT_FALSE(place.get_block(n1)->is_composite());
    EXPECT_EQ(place.get_subblock_info(n1)->get_instance_name(), "Inner");
    EXPECT_EQ(place.get_block_id(1, 1, 11), DEV_ILLEGAL_GLOBAL_ID);

    EXPECT_TRUE(place.is_data_loaded());
    // A block that was given no name gets one made from its place, here x 2, y 1, z 1. A name set
    // later replaces the default.
    EXPECT_EQ(place.get_subblock_info(c1)->get_instance_name(), "X2Y1Z1");
    place.set_subblock_instance_name(s0, "ram_a");
    EXPECT_EQ(place.get_subblock_info(s0)->get_instance_name(), "ram_a");
    EXPECT_EQ(place.get_subblock_info(DEV_ILLEGAL_GLOBAL_ID), nullptr);

    EXPECT_EQ(place.get_gid(0, 2, 1, 1), static_cast<std::int32_t>(c1));
    // This lookup returns a signed number and uses -1 for a miss, not the illegal gid, so its
    // result must be checked before it is converted to a gid.
    EXPECT_EQ(place.get_gid(0, 9, 1, 1), -1);
    EXPECT_EQ(place.get_gid(1, 2, 1, 1), -1);
    EXPECT_FALSE(place.is_gid_mapped(c1));
    // A mapping runs one way: c1 now leads to c0, while c0 still has none. An unmapped gid answers
    // with the illegal gid, not with itself.
    place.set_gid_mapping(c1, c0);
    EXPECT_TRUE(place.is_gid_mapped(c1));
    EXPECT_EQ(place.get_mapped_gid(c1), c0);
    EXPECT_EQ(place.get_mapped_gid(c0), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(place.get_place_block(c0)->get_z(), 0);
}

TEST(HipiUtil, hyper_register_locations_and_their_clock_muxes) {
    DYGR_SCOPED_DEVICE scoped;
    const DYGR_DIE_INFO& die = scoped.get_die();
    const DYGR_ROUTE_INFO* ri = die.get_route_info();
    std::shared_ptr<HIPI::UTIL> hipi = HIPI::UTIL::obtain(scoped.get_device());
    ASSERT_NE(hipi, nullptr);

    // All four elements are in tile (2, 3), so the answers can differ only because of what they
    // are. Index 4 is an input pin; index 20 is the first output, since the inputs end at 19.
    const DEV_GLOBAL_ID wire = ri->get_gid(DEV_ELEMENT_V_WIRE, 2, 3, 0, 5);
    const DEV_GLOBAL_ID pin = ri->get_gid(DEV_ELEMENT_LCELL, 2, 3, 0, 4);
    const DEV_GLOBAL_ID out = ri->get_gid(DEV_ELEMENT_LCELL, 2, 3, 0, 20);
    const DEV_GLOBAL_ID mux = ri->get_gid(DEV_ELEMENT_FF, 2, 3, 0, 0);
    EXPECT_TRUE(hipi->is_hipi(wire, ri, die.get_place_info()));
    EXPECT_TRUE(hipi->is_hipi(pin, nullptr, die.get_place_info()));
    // Wires and input pins both count as hyper-register locations, but the lab variety covers the
    // pins and leaves out the wires. The clock muxes returned are those of the location's own
    // tile, the same two for both.
    EXPECT_FALSE(hipi->is_lab_hipi(wire, die.get_place_info()));
    EXPECT_TRUE(hipi->is_lab_hipi(pin, die.get_place_info()));
    const std::vector<DEV_GLOBAL_ID> muxes{mux, ri->get_gid(DEV_ELEMENT_FF, 2, 3, 0, 1)};
    EXPECT_EQ(hipi->get_hipi_clk_muxes(wire), muxes);
    EXPECT_EQ(hipi->get_hipi_clk_muxes(pin), muxes);
    for (DEV_GLOBAL_ID not_hipi : {out, mux, 3u, DEV_ILLEGAL_GLOBAL_ID}) {
        EXPECT_FALSE(hipi->is_hipi(not_hipi, ri, die.get_place_info()));
        EXPECT_FALSE(hipi->is_lab_hipi(not_hipi, die.get_place_info()));
        EXPECT_TRUE(hipi->get_hipi_clk_muxes(not_hipi).empty());
    }

    // A valid location in a die without clock muxes gives an empty list, the same answer as for an
    // element that is no location at all. Callers therefore cannot tell the two apart from this
    // list alone.
    DYGR_DIE_PARAMS no_muxes;
    no_muxes.m_clock_muxes_per_tile = 0;
    DYGR_SCOPED_DEVICE bare(no_muxes);
    std::shared_ptr<HIPI::UTIL> bare_hipi = HIPI::UTIL::obtain(bare.get_device());
    EXPECT_TRUE(bare_hipi->get_hipi_clk_muxes(bare.get_die().get_route_info()->get_gid(DEV_ELEMENT_H_WIRE, 0, 0, 0, 0))
                    .empty());

    DEV_BASIC_INFO info(DEV_DEVICE_SYN_W100, DEV_PART_SYN_W100_C1);
    DEV_DEVICE plain(&info);
    // obtain has no utility for a device without a dygr die, nor for a null device, so its result
    // has to be tested before use.
    EXPECT_EQ(HIPI::UTIL::obtain(&plain), nullptr);
    EXPECT_EQ(HIPI::UTIL::obtain(nullptr), nullptr);
}

TEST(CutDevDygrDbcmUtil, configuration_ports_count_the_elements_from_one) {
    DYGR_DIE_INFO die(odd_die());
    const std::size_t n = die.get_route_info()->get_num_elements();
    std::shared_ptr<CUT_DEV_DYGR_DBCM_UTIL> util = cut_dev_obtain_dygr_dbcm_util(&die, nullptr);
    ASSERT_NE(util, nullptr);
    // Port ids start at 1 and router ids at 0, so port p is router id p - 1, and with n elements
    // the last port is n. Port 0 is left free, which lets the inverse query below use 0 for "no
    // port".
    EXPECT_EQ(util->get_top_level_dygr_port_gid(1), 0x80000000u);
    EXPECT_EQ(util->get_top_level_dygr_port_gid(n), gid_of(n - 1));
    EXPECT_EQ(util->get_top_level_dygr_port_gid(0), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(util->get_top_level_dygr_port_gid(n + 1), DEV_ILLEGAL_GLOBAL_ID);
    // The range check has to be made on the full 64-bit port id. If the id were narrowed or offset
    // first, so large a value could wrap around to a gid that looks real.
    EXPECT_EQ(util->get_top_level_dygr_port_gid(0xffffffffffffffffull), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(cut_dev_obtain_dygr_dbcm_util(nullptr, nullptr)->get_top_level_dygr_port_gid(1), DEV_ILLEGAL_GLOBAL_ID);
    // Port ids of routing elements: the inverse.
    EXPECT_EQ(util->get_top_level_ihc_port_id(0x80000000u), 1u);
    EXPECT_EQ(util->get_top_level_ihc_port_id(gid_of(n - 1)), n);
    EXPECT_EQ(util->get_top_level_ihc_port_id(gid_of(n)), 0u);
    EXPECT_EQ(util->get_top_level_ihc_port_id(5u), 0u);  // a placement location
    EXPECT_EQ(util->get_top_level_ihc_port_id(DEV_ILLEGAL_GLOBAL_ID), 0u);
}

TEST(DevElementDesc, categories_and_names_of_element_kinds) {
    DEV_BASIC_INFO info(DEV_DEVICE_SYN_W100, DEV_PART_SYN_W100_C1);
    struct CASE {
        DEV_ELEMENT_ENUM kind;
        const char* name;
        int category;  // -1: none
    };
    const std::vector<CASE> cases = {
        {DEV_ELEMENT_LCELL, "LCELL", DEV_ELEMENT_CATEGORY_LOGIC},
        {DEV_ELEMENT_H_WIRE, "H_WIRE", 4},
        {DEV_ELEMENT_V_WIRE, "V_WIRE", 5},
        {DEV_ELEMENT_FF, "FF", 8},
        {DEV_ELEMENT_RAM_BLOCK, "RAM_BLOCK", -1},
    };
    for (const CASE& c : cases) {
        const DEV_ELEMENT_DESC* d = info.get_element_by_enum(c.kind);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->get_element_enum(), c.kind);
        EXPECT_EQ(d->get_string_data(DEV_ELEMENT_DESC_STRING_NAME), c.name);
        EXPECT_EQ(d->has_int_data(DEV_ELEMENT_DESC_INT_CATEGORY), c.category >= 0);
        // A missing category reads as 0, so get_int_data alone cannot say whether there is one;
        // has_int_data has to be asked as well. RAM_BLOCK is the case without a category.
        EXPECT_EQ(d->get_int_data(DEV_ELEMENT_DESC_INT_CATEGORY), c.category >= 0 ? c.category : 0);
        EXPECT_EQ(info.get_element_by_string(c.name), d);
    }
    // INVALID and GENERIC bound the real kinds and have no description themselves. Lookup by name
    // is exact in case, so "h_wire" finds nothing.
    EXPECT_EQ(info.get_element_by_enum(DEV_ELEMENT_INVALID), nullptr);
    EXPECT_EQ(info.get_element_by_enum(DEV_ELEMENT_GENERIC), nullptr);
    EXPECT_EQ(info.get_element_by_enum(static_cast<DEV_ELEMENT_ENUM>(60000)), nullptr);
    EXPECT_EQ(info.get_element_by_string("h_wire"), nullptr);
    const std::vector<DEV_ELEMENT_ENUM>& kinds = dsym_get_dev_element_enums();
    // The list holds one entry for each number from 1 to GENERIC - 1, leaving out the two bounds.
    // With GENERIC at 3300 that is 3299 kinds, starting at LCELL.
    ASSERT_EQ(kinds.size(), static_cast<std::size_t>(DEV_ELEMENT_GENERIC - 1));
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));
    EXPECT_EQ(kinds.front(), DEV_ELEMENT_LCELL);
}

}  // namespace

namespace {

// A listed die: the elements and edges a test gives, purely redundant edges
// counted only by the fanout list that includes them.
TEST(DygrListedDie, ListsItsElementsAndEdges) {
    const DEV_ELEMENT_ENUM mux = DEV_ELEMENT_CLOCK_SEGMENT_MUX;
    DYGR_DIE_PARAMS p;
    // A listed element is {kind, x, y, index}, and its position in the list is its router id. The
    // extents follow from the largest coordinates: x 3 and y 5 give 4 by 6.
    p.m_test_elements = {{DEV_ELEMENT_V4, 0, 0, 0}, {mux, 3, 1, 0}, {mux, 3, 1, 1}, {DEV_ELEMENT_V4, 2, 5, 0}};
    // An edge is {from, to, purely redundant}, by list position. The redundant edge 0 to 3 stands
    // second here on purpose: the full fanout list still puts it after the ordinary ones, giving
    // 1, 2, 3.
    p.m_test_edges = {{0, 1}, {0, 3, true}, {0, 2}, {2, 0}};
    DYGR_SCOPED_DEVICE device(p, DEV_DEVICE_SYN_J660);
    const DYGR_ROUTE_INFO& ri = *device.get_die().get_route_info();
    EXPECT_EQ(device.get_device()->get_basic_info()->get_family_enum(), DEV_FAMILY_JADEON);
    EXPECT_EQ(std::make_tuple(ri.get_num_elements(), ri.get_x_extent(), ri.get_y_extent()),
              std::make_tuple(std::size_t(4), 4, 6));
    const DYGR_ROUTE_ELEMENT& first = *ri.get_route_element(gid_of(0));
    EXPECT_EQ(fanout(ri, gid_of(0)), (std::vector<DEV_GLOBAL_ID>{gid_of(1), gid_of(2)}));
    EXPECT_EQ(fanin(ri, gid_of(0)), std::vector<DEV_GLOBAL_ID>{gid_of(2)});
    // The one edge into element 3 is purely redundant, and the plain fanin walk leaves such edges
    // out just as the plain fanout walk does.
    EXPECT_TRUE(fanin(ri, gid_of(3)).empty());
    EXPECT_EQ(first.get_fanout_size(), 2u);
    EXPECT_EQ(first.get_fanout_size_incl_purely_redundant_edges(), 3u);
    const std::vector<DEV_GLOBAL_ID> all = {gid_of(1), gid_of(2), gid_of(3), DEV_ILLEGAL_GLOBAL_ID};
    for (unsigned i = 0; i < all.size(); ++i) EXPECT_EQ(first.get_fanout_incl_purely_redundant_edges(i), all[i]);
    std::vector<DEV_GLOBAL_ID> batch;
    first.get_fanouts_incl_purely_redundant_edges(batch);
    EXPECT_EQ(batch, (std::vector<DEV_GLOBAL_ID>{gid_of(1), gid_of(2), gid_of(3)}));
    EXPECT_EQ(ri.gids(mux), (std::vector<DEV_GLOBAL_ID>{gid_of(1), gid_of(2)}));
    EXPECT_TRUE(ri.gids(DEV_ELEMENT_LCELL).empty());
    EXPECT_EQ(ri.get_dev_element_from_gid(gid_of(3)), DEV_ELEMENT_V4);
    EXPECT_EQ(ri.get_dev_element_from_gid(gid_of(4)), DEV_ELEMENT_INVALID);
    EXPECT_EQ(ri.get_element_name(gid_of(2)), "CLOCK_SEGMENT_MUX:X3Y1Z0I1");
    EXPECT_EQ(ri.get_gid_by_name("CLOCK_SEGMENT_MUX:X3Y1Z0I1"), gid_of(2));
    EXPECT_EQ(ri.get_gid(mux, 3, 1, 0, 1), gid_of(2));
    EXPECT_EQ(std::make_tuple(first.get_x(), first.get_y(), first.get_index()), std::make_tuple(0, 0, 0));
}

// An element listed at a block's z is found at that z only, and the same
// (kind, tile, index) may be listed again at another z.
TEST(DygrListedDie, ElementsAtABlocksZ) {
    DYGR_DIE_PARAMS p;
    // The fifth field of a listed element is its z, and it is 0 when left out. Note the order: the
    // list puts index before z, while get_gid takes z before index.
    p.m_test_elements = {{DEV_ELEMENT_V4, 1, 2, 5, 40}, {DEV_ELEMENT_V4, 1, 2, 5}};
    DYGR_SCOPED_DEVICE device(p);
    const DYGR_ROUTE_INFO& ri = *device.get_die().get_route_info();
    EXPECT_EQ(ri.get_gid(DEV_ELEMENT_V4, 1, 2, 40, 5), gid_of(0));
    EXPECT_EQ(ri.get_gid(DEV_ELEMENT_V4, 1, 2, 0, 5), gid_of(1));
    EXPECT_EQ(ri.get_gid(DEV_ELEMENT_V4, 1, 2, 39, 5), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(ri.get_route_element(gid_of(0))->get_z(), 40);
    EXPECT_EQ(ri.get_element_name(gid_of(0)), "V4:X1Y2Z40I5");
}

// get_gids answers as get_gid, element by element, for quadruples at any
// alignment: on the grid (each field out of range on its own) and on a listed die.
TEST(DygrRouteInfo, GidsOfStoredQuadruplesAnswerAsGetGid) {
    struct Q {
        DEV_ELEMENT_ENUM kind;
        std::uint16_t x, y, z, index;
    };
    const auto check = [](const DYGR_ROUTE_INFO& ri, const std::vector<Q>& rows) {
        for (const DEV_ELEMENT_ENUM kind : {DEV_ELEMENT_H_WIRE, DEV_ELEMENT_V4, DEV_ELEMENT_LCELL,
                                            DEV_ELEMENT_CLOCK_SEGMENT_MUX, static_cast<DEV_ELEMENT_ENUM>(60000)}) {
            // get_gids takes one kind per call, so the rows are sorted by kind first. Some kinds
            // have no rows in a given call; they test a count of 0, for which nothing may be read
            // or written.
            std::vector<Q> of_kind;
            for (const Q& q : rows)
                if (q.kind == kind) of_kind.push_back(q);
            // One byte in: the quadruples are not 2-byte aligned.
            std::vector<unsigned char> bytes(1 + 8 * of_kind.size());
            for (std::size_t i = 0; i < of_kind.size(); ++i) {
                // A stored quadruple is four 16-bit values in the order x, y, z, index, 8 bytes in
                // all. memcpy is needed because the target address is odd, where writing through a
                // 16-bit pointer would not be valid.
                const std::uint16_t v[4] = {of_kind[i].x, of_kind[i].y, of_kind[i].z, of_kind[i].index};
                std::memcpy(bytes.data() + 1 + 8 * i, v, sizeof v);
            }
            std::vector<DEV_GLOBAL_ID> gids(of_kind.size(), 0);
            ri.get_gids(kind, bytes.data() + 1, of_kind.size(), gids.data());
            for (std::size_t i = 0; i < of_kind.size(); ++i) {
                const Q& q = of_kind[i];
                EXPECT_EQ(gids[i], ri.get_gid(kind, q.x, q.y, q.z, q.index))
                    << kind << " " << q.x << " " << q.y << " " << q.z << " " << q.index;
            }
        }
    };
    const DEV_ELEMENT_ENUM big = static_cast<DEV_ELEMENT_ENUM>(60000);
    DYGR_ROUTE_INFO grid{DYGR_DIE_PARAMS()};  // 4 x 4
    // The first two rows are real wires at opposite corners. The next four each push one field out
    // of range: x, y, z, then index. After them come a real pin, a kind this grid does not hold
    // and a kind number outside the catalogue.
    check(grid, {{DEV_ELEMENT_H_WIRE, 0, 0, 0, 1},
                 {DEV_ELEMENT_H_WIRE, 3, 3, 0, 7},
                 {DEV_ELEMENT_H_WIRE, 4, 0, 0, 1},
                 {DEV_ELEMENT_H_WIRE, 0, 4, 0, 1},
                 {DEV_ELEMENT_H_WIRE, 0, 0, 1, 1},
                 {DEV_ELEMENT_H_WIRE, 0, 0, 0, 999},
                 {DEV_ELEMENT_LCELL, 1, 2, 0, 20},
                 {DEV_ELEMENT_V4, 1, 1, 0, 0},
                 {big, 0, 0, 0, 0}});
    // The comparison in check would also pass if both queries missed everything. This line, like
    // the one after the listed die, makes sure that at least one of the rows is really found.
    EXPECT_NE(grid.get_gid(DEV_ELEMENT_H_WIRE, 3, 3, 0, 7), DEV_ILLEGAL_GLOBAL_ID);
    DYGR_DIE_PARAMS p;
    const DEV_ELEMENT_ENUM mux = DEV_ELEMENT_CLOCK_SEGMENT_MUX;
    p.m_test_elements = {{DEV_ELEMENT_V4, 0, 0, 0}, {mux, 3, 1, 0}, {mux, 3, 1, 1}, {DEV_ELEMENT_V4, 2, 5, 0}};
    DYGR_ROUTE_INFO listed{p};
    // The rows are not in list order, and they mix real elements with misses in index and in z, so
    // an answer cannot be right merely by following the list.
    check(listed, {{mux, 3, 1, 0, 1},
                   {mux, 3, 1, 0, 0},
                   {mux, 3, 1, 0, 2},
                   {mux, 3, 1, 1, 1},
                   {DEV_ELEMENT_V4, 2, 5, 0, 0},
                   {DEV_ELEMENT_V4, 0, 0, 0, 1},
                   {DEV_ELEMENT_V4, 0, 0, 0, 0}});
    EXPECT_EQ(listed.get_gid(mux, 3, 1, 0, 1), gid_of(2));
}

// Runs of indices at a few places, and places that differ only in z, all
// share one table: every element is found at its list position, and its
// neighbours in index, z and kind that the list lacks are not.
TEST(DygrListedDie, FindsEveryElementOfCrowdedPlaces) {
    DYGR_DIE_PARAMS p;
    for (int place = 0; place < 6; ++place) {
        for (int index = 0; index < 40; ++index) {
            // This makes 6 x 40 = 240 elements, where element i is index 100 + i % 40 of place i /
            // 40. Place 4, for example, is x 0, y 2, z 1. Starting the indices at 100 leaves room
            // for a missing neighbour below the run as well as above it.
            p.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, place % 2, place / 2, 100 + index, place % 3});
        }
    }
    const DYGR_ROUTE_INFO listed{p};
    for (std::size_t i = 0; i < p.m_test_elements.size(); ++i) {
        const DYGR_TEST_ELEMENT& e = p.m_test_elements[i];
        const auto x = static_cast<std::uint32_t>(e.m_x), y = static_cast<std::uint32_t>(e.m_y);
        const auto z = static_cast<std::uint32_t>(e.m_z), index = static_cast<std::uint32_t>(e.m_index);
        SCOPED_TRACE(i);
        EXPECT_EQ(listed.get_gid(DEV_ELEMENT_H_WIRE, x, y, z, index), gid_of(i));
        // The z values in use are 0 to 2, so z + 3 is 3 to 5 and matches no listed element,
        // whatever the place.
        EXPECT_EQ(listed.get_gid(DEV_ELEMENT_H_WIRE, x, y, z + 3, index), DEV_ILLEGAL_GLOBAL_ID);
        EXPECT_EQ(listed.get_gid(DEV_ELEMENT_V4, x, y, z, index), DEV_ILLEGAL_GLOBAL_ID);
    }
    // Indices 99 and 140 touch the two ends of the run 100 to 139 at the first place.
    EXPECT_EQ(listed.get_gid(DEV_ELEMENT_H_WIRE, 0, 0, 0, 99), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(listed.get_gid(DEV_ELEMENT_H_WIRE, 0, 0, 0, 140), DEV_ILLEGAL_GLOBAL_ID);
}

TEST(DygrListedDie, RefusesAListThatNamesNoGraph) {
    // The lambda is called on the spot, which lets the parameter sets be filled field by field
    // while the finished table stays const. Each set breaks one rule, and the text beside it is
    // the check that must report it.
    const std::vector<std::pair<DYGR_DIE_PARAMS, const char*>> cases = [] {
        DYGR_DIE_PARAMS twice;
        twice.m_test_elements = {{DEV_ELEMENT_V4, 1, 1, 0}, {DEV_ELEMENT_V4, 1, 1, 0}};
        DYGR_DIE_PARAMS dangling;
        dangling.m_test_elements = {{DEV_ELEMENT_V4}};
        dangling.m_test_edges = {{0, 1}};
        DYGR_DIE_PARAMS repeated;
        repeated.m_test_elements = {{DEV_ELEMENT_V4}, {DEV_ELEMENT_H_WIRE}};
        // The second edge is marked purely redundant and the first is not, yet they count as the
        // same edge: the ends alone decide whether it is repeated.
        repeated.m_test_edges = {{0, 1}, {0, 1, true}};
        DYGR_DIE_PARAMS generic;
        generic.m_test_elements = {{DEV_ELEMENT_GENERIC}};
        return std::vector<std::pair<DYGR_DIE_PARAMS, const char*>>{
            {twice, "listed element (kind, x, y, z, index) is unique"},
            {dangling, "listed edge joins listed elements"},
            {repeated, "listed edge is not repeated"},
            {generic, "listed element of a real kind"}};
    }();
    // The variable needs a name here. Written as DYGR_ROUTE_INFO(params), the statement would
    // declare a new variable called params instead of building a graph from the existing one.
    for (const auto& [params, text] : cases) DYGR_EXPECT_INTERNAL_ERROR(DYGR_ROUTE_INFO ri(params), text);
}

// Wire types of any kind but the pins' and muxes'; the grid lists a kind's
// gids in order and has no purely redundant edges.
TEST(DygrRouteInfo, WireTypesOfAnyKindAndTheGidsOfAKind) {
    DYGR_DIE_PARAMS p;
    p.m_x_extent = 3;
    p.m_y_extent = 2;
    p.m_wire_types = {{DEV_ELEMENT_H_WIRE, 1, +1, 1}, {DEV_ELEMENT_CLOCK_SEGMENT_MUX, 1, +1, 2}};
    DYGR_SCOPED_DEVICE device(p);
    const DYGR_ROUTE_INFO& ri = *device.get_die().get_route_info();
    const std::vector<DEV_GLOBAL_ID> muxes = ri.gids(DEV_ELEMENT_CLOCK_SEGMENT_MUX);
    // Two tracks on each of the 3 x 2 tiles make 12. The kind serves as a plain wire type here,
    // with a length and a direction, although its name says mux.
    ASSERT_EQ(muxes.size(), 12u);
    EXPECT_TRUE(std::is_sorted(muxes.begin(), muxes.end()));
    for (const DEV_GLOBAL_ID gid : muxes) {
        EXPECT_EQ(ri.get_dev_element_from_gid(gid), DEV_ELEMENT_CLOCK_SEGMENT_MUX);
        const DYGR_ROUTE_ELEMENT& e = *ri.get_route_element(gid);
        EXPECT_EQ(e.get_fanout_size(), fanout(ri, gid).size());
        EXPECT_EQ(e.get_fanout_size_incl_purely_redundant_edges(), e.get_fanout_size());
        // Wires that would end outside the die have no fanout, and taking element 0 of the empty
        // walk would be undefined, so they are skipped.
        if (e.get_fanout_size() > 0) {
            EXPECT_EQ(e.get_fanout_incl_purely_redundant_edges(0), fanout(ri, gid)[0]);
        }
    }
    EXPECT_EQ(ri.get_element_direction(muxes[0]), DYGR_DIRECTION_EAST);
    // FF is refused because the grid uses that kind for its clock muxes; the other two are the
    // bounds of the catalogue and not real kinds.
    for (const DEV_ELEMENT_ENUM bad : {DEV_ELEMENT_FF, DEV_ELEMENT_INVALID, DEV_ELEMENT_GENERIC}) {
        DYGR_DIE_PARAMS q;
        q.m_wire_types = {{bad, 1, +1, 1}};
        DYGR_EXPECT_INTERNAL_ERROR(DYGR_ROUTE_INFO ri(q), "wire kind is a real kind other than LCELL and FF");
    }
}

// The port queries answer what a test entered; element descriptions can be
// set per gid, none included.
TEST(DygrRouteInfo, PortTableAndDescriptionsATestSets) {
    DYGR_SCOPED_DEVICE device;
    DYGR_ROUTE_INFO& ri = *device.get_die().get_route_info();
    const DEV_GLOBAL_ID wire = ri.get_gid(DEV_ELEMENT_H_WIRE, 1, 1, 0, 0);
    // The output variables start with recognisable values because a query that finds nothing must
    // leave them as they were. The return value alone tells whether they were filled.
    std::string name = "untouched";
    std::uint16_t number = 7;
    EXPECT_EQ(ri.get_input_port_of_gid(wire, &name, &number), DYGR_INVALID_PORT_ID);
    EXPECT_EQ(ri.get_output_port_of_gid(wire, &name, &number), DYGR_INVALID_PORT_ID);
    EXPECT_EQ(std::make_pair(name, number), std::make_pair(std::string("untouched"), std::uint16_t(7)));
    // Input and output ports are kept apart: the same wire gets port 4 as an input and port 5 as
    // an output, and neither entry replaces the other.
    ri.set_input_port(wire, 4, "in_a", 2);
    ri.set_output_port(wire, 5, "dft_out_spare_out[0]", 3);
    EXPECT_EQ(ri.get_input_port_of_gid(wire, &name, &number), 4u);
    EXPECT_EQ(std::make_pair(name, number), std::make_pair(std::string("in_a"), std::uint16_t(2)));
    EXPECT_EQ(ri.get_output_port_of_gid(wire, &name, &number), 5u);
    EXPECT_EQ(name, "dft_out_spare_out[0]");
    std::string driver;
    EXPECT_FALSE(ri.get_driver_info(DEV_ELEMENT_H_WIRE, 0, &number, &name, &driver));
    // Driver entries are stored by kind and index, not by gid, so one entry is not tied to a
    // single tile. The port names further down are set by kind and index in the same way.
    ri.set_driver_info(DEV_ELEMENT_H_WIRE, 0, 9, "d", "LOGICAL_ZERO");
    EXPECT_TRUE(ri.get_driver_info(DEV_ELEMENT_H_WIRE, 0, &number, &name, &driver));
    EXPECT_EQ(std::make_tuple(number, name, driver),
              std::make_tuple(std::uint16_t(9), std::string("d"), std::string("LOGICAL_ZERO")));
    EXPECT_FALSE(ri.get_port_name(DEV_ELEMENT_H_WIRE, 1, 0, 0, &name));
    ri.set_port_name(DEV_ELEMENT_H_WIRE, 1, "por_fpga_vccl_n");
    EXPECT_TRUE(ri.get_port_name(DEV_ELEMENT_H_WIRE, 1, 0, 0, &name));
    EXPECT_EQ(name, "por_fpga_vccl_n");

    DYGR_DIE_INFO& die = device.get_die();
    const DEV_ELEMENT_DESC dib(DEV_ELEMENT_H_WIRE, "H_WIRE", 3);
    ASSERT_NE(die.get_element_desc(wire), nullptr);
    // The die hands back the very address it was given, so the description must live as long as it
    // is set. dib is declared after device and is destroyed before it; setting null below takes
    // the pointer out in time.
    die.set_element_desc(wire, &dib);
    EXPECT_EQ(die.get_element_desc(wire), &dib);
    die.set_element_desc(wire, nullptr);
    // Null is kept as an answer in its own right: the wire now has no description, and the one it
    // had at the start does not come back.
    EXPECT_EQ(die.get_element_desc(wire), nullptr);
}

// The kinds, devices and traits the parasitics rules name by number.
TEST(DevCatalogue, KindsDevicesAndTraitsOfTheRoutingRules) {
    // These enumerators must keep their exact numbers, because rules refer to kinds by number.
    // Inserting a kind in the middle of the enum would shift them and fail here.
    EXPECT_EQ(int(DEV_ELEMENT_GENERIC), 3300);
    EXPECT_EQ(std::make_tuple(int(DEV_ELEMENT_CLOCK_SEGMENT_MUX), int(DEV_ELEMENT_V4)), std::make_tuple(315, 294));
    const KSYM ns = KSYM::from_id(12);
    for (const char* name : {"BRICA_WRAPPER_RE", "VIO_BUFFER", "RPI", "VIO_TO_CORE", "RE_3299"}) {
        // The symbol is looked up in the namespace given by ns, so the text alone is not enough. A
        // name that matches no kind gives an empty optional, and the name is printed to show which
        // one is missing.
        EXPECT_TRUE(dsym_symbol_to_enum<DEV_ELEMENT_ENUM>(KSYM::use(ns, name)).has_value()) << name;
    }
    for (const DEV_DEVICE_ENUM d :
         {DEV_DEVICE_SYN_J597, DEV_DEVICE_SYN_J660, DEV_DEVICE_SYN_J696, DEV_DEVICE_SYN_J701}) {
        EXPECT_EQ(dev_get_family_of_device(d), DEV_FAMILY_JADEON);
    }
    EXPECT_EQ(dev_get_family_of_device(DEV_DEVICE_SYN_B610), DEV_FAMILY_BRAMBLERIDGE);
    // Each trait is tested once where it holds and once where it does not, so an implementation
    // that gives the same answer for all families or devices fails.
    EXPECT_TRUE(DEV_FAMILY_MANAGER::test_trait_of(DEV_FAMILY_JADEON, DEV_FAMILY_TRAIT_235));
    EXPECT_FALSE(DEV_FAMILY_MANAGER::test_trait_of(DEV_FAMILY_BRAMBLERIDGE, DEV_FAMILY_TRAIT_235));
    EXPECT_TRUE(DEV_PART_MANAGER().test_device_trait_of(DEV_DEVICE_SYN_B610, DEV_DEVICE_TRAIT_64));
    EXPECT_FALSE(DEV_PART_MANAGER().test_device_trait_of(DEV_DEVICE_SYN_B200, DEV_DEVICE_TRAIT_64));
}

}  // namespace
