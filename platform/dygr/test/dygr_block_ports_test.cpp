// Block ports of the synthetic die: a configuration-block template put on
// placement blocks of a grid die and of a listed die, its identifiers, ports
// by block and type, top-level ports and the graph-1 edges it adds, and the
// instances a die refuses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dygr/dygr_route_info.h"
#include "platform/dygr/test/dygr_test_templates.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Copies the iterator walk into a vector so that a test can compare a whole fanout list at once,
// order included. An element that drives nothing gives an empty vector.
std::vector<DEV_GLOBAL_ID> fanout(const DYGR_ROUTE_INFO& ri, DEV_GLOBAL_ID gid) {
    return {ri.begin_fanout_gids(gid), ri.end_fanout_gids(gid)};
}
std::vector<DEV_GLOBAL_ID> fanin(const DYGR_ROUTE_INFO& ri, DEV_GLOBAL_ID gid) {
    return {ri.begin_fanin_gids(gid), ri.end_fanin_gids(gid)};
}

// Only blocks 0 and 2 carry the template, so tiles (0, 0) and (1, 0) show what an instance adds,
// while tiles (2, 0) and (3, 0) serve as the untouched comparison for the same queries.
TEST(DygrBlockPorts, template_on_grid_blocks) {
    DYGR_DIE_PARAMS params;  // 4 x 4 tiles, two logic cells each: block 2 is tile (1, 0)
    params.m_block_instances = {{dygr_clock_template(), 0}, {dygr_clock_template(), 2}};
    DYGR_DIE_INFO die(params);
    const DYGR_ROUTE_INFO& ri = *die.get_route_info();
    // Fixes the row and the fourth coordinate at 0, so a test point is just a kind, a column and
    // an index.
    auto at = [&](DEV_ELEMENT_ENUM kind, int x, int index) { return ri.get_gid(kind, x, 0, 0, index); };
    const DEV_GLOBAL_ID clkin = at(DEV_ELEMENT_FF, 0, 0);
    const DEV_GLOBAL_ID clkout = at(DEV_ELEMENT_FF, 0, 1);

    DEV_ELEMENT_ENUM block_kind = DEV_ELEMENT_INVALID;
    BLC_PORT_TYPE type = BLC_PORT_TYPE_UNKNOWN;
    std::string name;
    // Identifiers are looked up by element kind and index alone, with no tile. The kind that comes
    // back is the template's block kind, a logic cell, and not the flip-flop kind that was asked
    // about.
    ASSERT_TRUE(ri.get_blc_identifiers(DEV_ELEMENT_FF, 1, &block_kind, &type, &name));
    EXPECT_EQ(block_kind, DEV_ELEMENT_LCELL);
    EXPECT_EQ(type, BLC_PORT_TYPE_OUT);
    EXPECT_EQ(name, "clkout");
    // A logic cell's index 0 is no port of the template. A failed lookup must leave the outputs
    // alone, which is why the name from the call before is still there.
    EXPECT_FALSE(ri.get_blc_identifiers(DEV_ELEMENT_LCELL, 0, &block_kind, &type, &name));
    EXPECT_EQ(name, "clkout");  // untouched
    // By element: the identifiers of its own kind and index, on every element.
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
        const DEV_GLOBAL_ID gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(gid);
        DEV_ELEMENT_ENUM kind_by_place = DEV_ELEMENT_INVALID, kind_by_gid = DEV_ELEMENT_INVALID;
        BLC_PORT_TYPE type_by_place = BLC_PORT_TYPE_UNKNOWN, type_by_gid = BLC_PORT_TYPE_UNKNOWN;
        std::string by_place;
        const std::string* by_gid = nullptr;
        // The two lookups must agree on failure as well as on success, so the result of the first
        // is the expected value of the second. The by-gid form hands back a pointer to the name
        // instead of filling a string, hence the dereference below.
        const bool found =
            ri.get_blc_identifiers(re->get_element_enum(), re->get_index(), &kind_by_place, &type_by_place, &by_place);
        ASSERT_EQ(ri.get_blc_identifiers_of(gid, &kind_by_gid, &type_by_gid, &by_gid), found) << id;
        if (!found) continue;
        EXPECT_EQ(kind_by_gid, kind_by_place);
        EXPECT_EQ(type_by_gid, type_by_place);
        EXPECT_EQ(*by_gid, by_place);
    }
    // The outputs may be null here because the illegal id is refused before there is anything to
    // write.
    EXPECT_FALSE(ri.get_blc_identifiers_of(DEV_ILLEGAL_GLOBAL_ID, nullptr, nullptr, nullptr));

    // Ports by element, by block and type (template order), and top-level ports.
    EXPECT_EQ(ri.get_blc_place_block_gid(clkout), 0u);
    // Block 2 is found from an element of column 1, since two blocks share a tile. The same
    // flip-flop index in column 2 has identifiers, as these go by kind and index, but belongs to
    // no block because no instance sits there.
    EXPECT_EQ(ri.get_blc_place_block_gid(at(DEV_ELEMENT_FF, 1, 1)), 2u);
    EXPECT_EQ(ri.get_blc_place_block_gid(at(DEV_ELEMENT_FF, 2, 1)), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_TRUE(ri.is_top_level_port(clkin));
    EXPECT_FALSE(ri.is_top_level_port(clkout));
    EXPECT_FALSE(ri.is_top_level_port(at(DEV_ELEMENT_FF, 2, 0)));
    // Names come back in template order within one port type, so a type's list can be compared
    // directly.
    EXPECT_EQ(ri.get_block_port_names(2, BLC_PORT_TYPE_OUT), (std::vector<std::string>{"clkout", "out"}));
    EXPECT_EQ(ri.get_block_port_names(0, 3), std::vector<std::string>{"wire"});
    // Type 4 is in the accepted range of 0 to 4 but this template has no port of it, while -1 and
    // 5 are out of range. All three give an empty list and no error.
    for (int t : {-1, 4, 5}) EXPECT_TRUE(ri.get_block_port_names(0, t).empty()) << t;
    // Block 4 lies in tile (2, 0), which has no instance, so even a type the template does use
    // gives no names.
    EXPECT_TRUE(ri.get_block_port_names(4, BLC_PORT_TYPE_IN).empty());
    EXPECT_EQ(ri.get_block_icd_port_gid(0, BLC_PORT_TYPE_OUT, "out"), at(DEV_ELEMENT_LCELL, 0, 20));
    // A port name is searched within its type only: "out" exists as an output, so asking for it as
    // an input finds nothing.
    EXPECT_EQ(ri.get_block_icd_port_gid(0, BLC_PORT_TYPE_IN, "out"), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(ri.get_block_icd_port_gid(4, BLC_PORT_TYPE_IN, "clkin"), DEV_ILLEGAL_GLOBAL_ID);

    // The new edge is in both directions of the graph; both template edges are graph 1.
    EXPECT_EQ(fanout(ri, clkin), std::vector<DEV_GLOBAL_ID>{clkout});
    EXPECT_EQ(ri.get_route_element(clkin)->get_fanout_size(), 1u);
    // The driver added by the template comes last in the fanin list. The drivers before it are the
    // wires the die's own rules connect, and their order is left as it was.
    const std::vector<DEV_GLOBAL_ID> into_clkout = fanin(ri, clkout);
    EXPECT_EQ(into_clkout.back(), clkin);
    for (std::size_t i = 0; i + 1 < into_clkout.size(); ++i) EXPECT_EQ(ri.get_role(into_clkout[i]), DYGR_ROLE_WIRE);
    EXPECT_EQ(ri.get_top_level_graph_from_edge(clkin, clkout), DYGR_GRAPH_TYPE_BLC);
    EXPECT_EQ(ri.get_top_level_graph_from_edge(at(DEV_ELEMENT_LCELL, 0, 20), at(DEV_ELEMENT_H_WIRE, 0, 0)),
              DYGR_GRAPH_TYPE_BLC);
    // This template edge already exists by the die's rules, so the instance only moves it to graph
    // 1 and adds no second copy. Tile (3, 0) has no instance, and its output 20 has just as many
    // fanouts.
    EXPECT_EQ(fanout(ri, at(DEV_ELEMENT_LCELL, 0, 20)).size(), fanout(ri, at(DEV_ELEMENT_LCELL, 3, 20)).size());
    // Output 21 is no end of a template edge, so its edge stays in the graph the rules gave it.
    EXPECT_EQ(ri.get_top_level_graph_from_edge(at(DEV_ELEMENT_LCELL, 0, 21), at(DEV_ELEMENT_H_WIRE, 0, 1)),
              DYGR_GRAPH_TYPE_CRF);
    // Edges are directed: the pair asked the wrong way round is no edge and has no graph.
    EXPECT_EQ(ri.get_top_level_graph_from_edge(clkout, clkin), DYGR_GRAPH_TYPE_NONE);

    // The expected error would otherwise be echoed to stderr. The old setting is kept and put
    // back, so later tests print as before.
    const bool echo = msg_set_stderr_echo(false);
    MSG_EXPECT_INTERNAL_ERROR(die.get_route_info()->add_block_instances(*die.get_place_info()), "DYGR",
                              "block instances are added once");
    msg_set_stderr_echo(echo);
    // The refused second call must not have added the edge again, so clkin still has exactly one
    // fanout.
    EXPECT_EQ(fanout(ri, clkin), std::vector<DEV_GLOBAL_ID>{clkout});
}

// A template edge from a wire to a clock mux of its own tile comes after the
// wire's fanouts by the rules, also for a wire that drives nothing by them
// (at the die's east edge); the element's fanout queries answer the walk.
TEST(DygrBlockPorts, template_edges_follow_the_fanouts_of_the_rules) {
    auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>();
    t->m_block_kind = DEV_ELEMENT_LCELL;
    // Template edges name ports by their place in this list, so {0, 1} below runs from "w" to "m".
    t->m_ports = {{"w", BLC_PORT_TYPE_IN, DEV_ELEMENT_H_WIRE, 0}, {"m", BLC_PORT_TYPE_OUT, DEV_ELEMENT_FF, 0}};
    t->m_edges = {{0, 1}};
    DYGR_DIE_PARAMS params;  // 4 x 4 tiles, two logic cells each: block 6 is tile (3, 0)
    params.m_block_instances = {{t, 0}, {t, 6}};
    DYGR_DIE_INFO die(params);
    const DYGR_ROUTE_INFO& ri = *die.get_route_info();
    // In tile (0, 0) the wire has eleven fanouts by the rules, at positions 0 to 10, so the
    // template edge lands at 11. In tile (3, 0) it has none, and the template edge is its first,
    // at 0.
    for (const auto& [x, position] : {std::pair<int, int>{0, 11}, {3, 0}}) {
        const DEV_GLOBAL_ID wire = ri.get_gid(DEV_ELEMENT_H_WIRE, x, 0, 0, 0);
        const DEV_GLOBAL_ID mux = ri.get_gid(DEV_ELEMENT_FF, x, 0, 0, 0);
        EXPECT_EQ(ri.get_route_element(wire)->find_fanout_edge(mux), position) << x;
    }
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
        const DEV_GLOBAL_ID gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        // The iterator walk is the reference. Size, access by position, search and batch read must
        // each give the same list in the same order, on elements with and without template edges.
        const std::vector<DEV_GLOBAL_ID> walk = fanout(ri, gid);
        const DYGR_ROUTE_ELEMENT& e = *ri.get_route_element(gid);
        ASSERT_EQ(e.get_fanout_size(), walk.size()) << ri.get_element_name(gid);
        // The loop runs one position past the end on purpose: that read must give the illegal id.
        // With a walk of 12 entries, positions 0 to 11 are compared and 12 is the one past the
        // last.
        for (unsigned i = 0; i <= walk.size(); ++i) {
            const DEV_GLOBAL_ID want = i < walk.size() ? walk[i] : DEV_ILLEGAL_GLOBAL_ID;
            ASSERT_EQ(e.get_fanout_incl_purely_redundant_edges(i), want) << ri.get_element_name(gid) << " " << i;
            if (i < walk.size()) {
                ASSERT_EQ(e.find_fanout_edge(want), static_cast<int>(i));
            }
        }
        std::vector<DEV_GLOBAL_ID> batch;
        e.get_fanouts_incl_purely_redundant_edges(batch);
        ASSERT_EQ(batch, walk) << ri.get_element_name(gid);
    }
}

// A listed die takes the new edge into its own lists, before its purely
// redundant fanouts.
TEST(DygrBlockPorts, template_on_listed_die) {
    DYGR_DIE_PARAMS params;
    params.m_test_elements = {{DEV_ELEMENT_FF, 0, 0, 0}, {DEV_ELEMENT_FF, 0, 0, 1}, {DEV_ELEMENT_H_WIRE, 0, 0, 0}};
    // The edge from element 0 to element 2 is marked purely redundant. It is left out of the
    // normal fanout walk and counted only by the queries that include such edges.
    params.m_test_edges = {{0, 2, true}};
    auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>();
    t->m_ports = {{"i", BLC_PORT_TYPE_IN, DEV_ELEMENT_FF, 0, true}, {"o", BLC_PORT_TYPE_OUT, DEV_ELEMENT_FF, 1}};
    t->m_edges = {{0, 1}};
    params.m_block_instances = {{t, 1}};
    DYGR_DIE_INFO die(params);
    const DYGR_ROUTE_INFO& ri = *die.get_route_info();
    // Elements are numbered in the order they were listed, so ids 0 and 1 are the two flip-flops
    // and 2 is the wire.
    const DEV_GLOBAL_ID in = dygr_make_gid_from_router_id(0);
    const DEV_GLOBAL_ID out = dygr_make_gid_from_router_id(1);
    EXPECT_EQ(fanout(ri, in), std::vector<DEV_GLOBAL_ID>{out});
    EXPECT_EQ(fanin(ri, out), std::vector<DEV_GLOBAL_ID>{in});
    const DYGR_ROUTE_ELEMENT* element = ri.get_route_element(in);
    // Both edges count here, the new one and the redundant one. The new one must be at position 0,
    // because the normal fanouts form the front part of the list and the walk ends where the
    // redundant ones begin.
    EXPECT_EQ(element->get_fanout_size_incl_purely_redundant_edges(), 2u);
    EXPECT_EQ(element->get_fanout_incl_purely_redundant_edges(0), out);
    EXPECT_EQ(ri.get_top_level_graph_from_edge(in, out), DYGR_GRAPH_TYPE_BLC);
    EXPECT_EQ(ri.get_blc_place_block_gid(out), 1u);
    EXPECT_EQ(ri.get_block_icd_port_gid(1, BLC_PORT_TYPE_IN, "i"), in);
}

TEST(DygrBlockPorts, refused_instances_restore_the_active_graph) {
    const bool echo = msg_set_stderr_echo(false);
    // This die is built first, so its routing graph is the active one. Each refused die below
    // fails during construction and must hand that role back to it.
    DYGR_DIE_INFO outer;
    // One way to spoil a good instance: the expected error text, and the change that makes exactly
    // that check fail.
    struct CASE {
        const char* m_text;
        std::function<void(DYGR_DIE_PARAMS&, DYGR_BLOCK_TEMPLATE&)> m_change;
    };
    const std::vector<CASE> cases = {
        {"block instance has a template",
         [](DYGR_DIE_PARAMS& p, DYGR_BLOCK_TEMPLATE&) { p.m_block_instances[0].m_template = nullptr; }},
        {"block instance is on a placement block",
         [](DYGR_DIE_PARAMS& p, DYGR_BLOCK_TEMPLATE&) { p.m_block_instances[0].m_place_block = 1000; }},
        {"block instance's placement block is of the template's kind",
         [](DYGR_DIE_PARAMS&, DYGR_BLOCK_TEMPLATE& t) { t.m_block_kind = DEV_ELEMENT_RAM_BLOCK; }},
        {"one block instance per placement block",
         [](DYGR_DIE_PARAMS& p, DYGR_BLOCK_TEMPLATE&) { p.m_block_instances.push_back(p.m_block_instances[0]); }},
        {"a routing element is the port of one block",
         [](DYGR_DIE_PARAMS& p, DYGR_BLOCK_TEMPLATE&) {  // block 1 shares block 0's tile
             // Block 1 needs an entry of its own, since the check for two instances on one block
             // would otherwise answer first. Its ports then resolve to the same elements of the
             // tile as block 0's.
             p.m_block_instances.push_back(p.m_block_instances[0]);
             p.m_block_instances[1].m_place_block = 1;
         }},
        {"block port type is 0 to 4",
         [](DYGR_DIE_PARAMS&, DYGR_BLOCK_TEMPLATE& t) { t.m_ports[0].m_port_type = static_cast<BLC_PORT_TYPE>(5); }},
        {"block port element is an element of the block's tile",
         [](DYGR_DIE_PARAMS&, DYGR_BLOCK_TEMPLATE& t) { t.m_ports[0].m_element_index = 2; }},
        {"block port names are unique per port type",
         [](DYGR_DIE_PARAMS&, DYGR_BLOCK_TEMPLATE& t) { t.m_ports[2].m_name = "clkout"; }},
        {"a port element (kind, index) names one port in every tile",
         [](DYGR_DIE_PARAMS& p, DYGR_BLOCK_TEMPLATE& t) {
             // The copy gives the same element another name. It goes on block 2, in a different
             // tile, so that no element is shared. It is refused because a lookup by kind and
             // index could not tell which of the two names to give.
             auto other = std::make_shared<DYGR_BLOCK_TEMPLATE>(t);
             other->m_ports[1].m_name = "renamed";
             p.m_block_instances.push_back({other, 2});
         }},
        {"block template edge joins two of its ports",
         [](DYGR_DIE_PARAMS&, DYGR_BLOCK_TEMPLATE& t) {
             // Port 1 exists and port 4 does not, so the edge has only one valid end.
             t.m_edges.push_back({1, 4});
         }},
    };
    for (const CASE& c : cases) {
        // Each case changes its own copy of the template, so one case's damage does not reach the
        // next. The instance holds a pointer to this same copy, so a change made after the
        // instance is set up still reaches the die.
        auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>(*dygr_clock_template());
        DYGR_DIE_PARAMS params;
        params.m_block_instances = {{t, 0}};
        c.m_change(params, *t);
        MSG_EXPECT_INTERNAL_ERROR(DYGR_DIE_INFO die(params), "DYGR", c.m_text);
        // Checked after every case, so a die that leaves itself active is reported with the text
        // of the case that caused it.
        EXPECT_EQ(DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().get_active().get(), outer.get_route_info())
            << c.m_text;
    }
    msg_set_stderr_echo(echo);
}

}  // namespace
