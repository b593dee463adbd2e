// The clock translators' shared helpers on the BR fixture: top-level
// inputs, routed ids, port types and sub-block names, the settings dump, the
// recursive setter, and BLC routing detection with and without a routing
// difference.
#include "db/u2b2_clk/clk_translator_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_re/test/cdb_re_routing_test_util.h"
#include "db/u2b2_clk/clk_br_hssi_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_br_io_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_br_sclkmux_config_creator_module.h"
#include "db/u2b2_clk/clk_br_spine_config_creator_module.h"
#include "db/u2b2_clk/test/u2b2_clk_br_fixture.h"
#include "db/u2b2_clk/test/u2b2_clk_port_tree_die.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace u2b2_clk_test;
constexpr const char* k_unit = "db/u2b2_clk/clk_translator_utils";

TEST(U2B2ClkTranslatorUtils, TopLevelInputsAppendOnlyInputPortsInOrder) {
    BR_FIXTURE f;
    CLK_TOP_LEVEL_INPUTS_MAP inputs;
    const DEV_ELEMENT_ENUM spine_input = BR_FIXTURE::blocks()[BR_FIXTURE::SPINE].m_input;
    CLK_TRANSLATOR_UTILS::get_top_level_input_ports(spine_input, f.route_info(), inputs);
    const std::vector<unsigned> once{f.gid(BR_FIXTURE::SPINE, BR_FIXTURE::IN0),
                                     f.gid(BR_FIXTURE::SPINE, BR_FIXTURE::IN1)};
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs.at({3, 7, 0}), once);
    // Not cleared: a second call lists every gid again.
    CLK_TRANSLATOR_UTILS::get_top_level_input_ports(spine_input, f.route_info(), inputs);
    EXPECT_EQ(inputs.at({3, 7, 0}), (std::vector<unsigned>{once[0], once[1], once[0], once[1]}));
    // The hash is the seed hash of x, y and z.
    std::uint64_t seed = 0;
    for (const std::int64_t v : {3, 7, 0})
        seed ^= static_cast<std::uint64_t>(v) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    EXPECT_EQ(CLK_LOCATION_HASH()({3, 7, 0}), static_cast<std::size_t>(seed));
    EXPECT_NE(CLK_LOCATION_HASH()({-1, 0, 0}), CLK_LOCATION_HASH()({0, -1, 0}));

    // Port types of the block ports; an element of no block is the internal error.
    EXPECT_EQ(CLK_TRANSLATOR_UTILS::get_port_type(f.gid(BR_FIXTURE::SPINE, BR_FIXTURE::OUT), f.route_info()), 2);
    EXPECT_EQ(CLK_TRANSLATOR_UTILS::get_port_type(f.gid(BR_FIXTURE::IO, BR_FIXTURE::MID), f.route_info()), 3);
    DYGR_DIE_PARAMS plain;
    DYGR_SCOPED_DEVICE grid(plain);
    const DYGR_ROUTE_INFO* ri = grid.get_die().get_route_info();
    MSG_EXPECT_INTERNAL_ERROR_IN(
        CLK_TRANSLATOR_UTILS::get_top_level_input_ports(DEV_ELEMENT_H_WIRE, ri, inputs), "U2B2_CLK",
        "route_info->get_blc_identifiers(re_type, re_index, &blc_block, &re_dir, &re_name)", k_unit);
}

TEST(U2B2ClkTranslatorUtils, RoutedIdsKeepInputOrderAndSkipUnrouted) {
    auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
    cache->add(0x80000003u, 30);
    cache->add(0x80000001u, 10);
    std::vector<int> routed{7};
    CLK_TRANSLATOR_UTILS::get_routed_cdb_re_ids(cache, {0x80000003u, 0x80000002u, 0x80000001u}, routed);
    EXPECT_EQ(routed, (std::vector<int>{7, 30, 10}));
    CLK_TRANSLATOR_UTILS::get_routed_cdb_re_ids(nullptr, {0x80000003u}, routed);
    EXPECT_EQ(routed.size(), 3u);
}

TEST(U2B2ClkTranslatorUtils, InstanceNamesOfContainedBlocksInLowerCase) {
    DYGR_DIE_PARAMS p;
    DYGR_COMPOSITE_BLOCK ram;
    ram.m_z = 5;
    ram.m_sub_blocks = 2;
    p.m_composite_blocks.push_back(ram);
    DYGR_SCOPED_DEVICE device(p);
    DYGR_PLACE_INFO* place = const_cast<DYGR_PLACE_INFO*>(device.get_die().get_place_info());
    const DEV_GLOBAL_ID outer = place->get_block_id(0, 0, 5);
    const DEV_GLOBAL_ID inner = place->get_block_id(0, 0, 6);
    place->set_subblock_instance_name(inner, "Gate_A1");
    EXPECT_EQ(CLK_TRANSLATOR_UTILS::get_instance_name(outer, place), "");
    EXPECT_EQ(CLK_TRANSLATOR_UTILS::get_instance_name(inner, place), "gate_a1");
    MSG_EXPECT_INTERNAL_ERROR_IN(CLK_TRANSLATOR_UTILS::get_instance_name(place->get_num_all_blocks(), place),
                                 "U2B2_CLK", "place_block", k_unit);
}

TEST(U2B2ClkTranslatorUtils, DumpWritesTheBaseNameDotTxt) {
    BR_FIXTURE f;
    FIO_TEMP_WORKING_DIR cwd("u2b2_clk_dump");
    DBCM_INSTANCE tap = f.m_chip->get_instance(f.m_roots[BR_FIXTURE::SPINE]);
    tap.set_symbol(bcm_sym("mode"), bcm_sym("fast"));
    CLK_TRANSLATOR_UTILS::dump_bcm_data("x", f.m_chip.get(), f.m_roots[BR_FIXTURE::SPINE]);
    std::ostringstream expected;
    f.m_chip->write_heir_debug_file(expected, f.m_roots[BR_FIXTURE::SPINE]);
    std::ifstream in("x.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), expected.str());
    EXPECT_NE(text.str().find("mode = fast"), std::string::npos);
    // A folder in the file's place: nothing written, nothing reported.
    std::filesystem::create_directory("d.txt");
    CLK_TRANSLATOR_UTILS::dump_bcm_data("d", f.m_chip.get(), f.m_roots[BR_FIXTURE::SPINE]);
}

TEST(U2B2ClkTranslatorUtils, RecursiveSetterKeepsPresentValues) {
    BR_FIXTURE f;
    DBCM_INSTANCE tap = f.m_chip->get_instance(f.m_roots[BR_FIXTURE::SPINE]);
    tap.set_symbol(bcm_sym("powerdown_mode"), bcm_sym("FALSE"));
    CLK_TRANSLATOR_UTILS::set_if_valid_and_missing_recursive(tap, bcm_sym("powerdown_mode"), bcm_sym("TRUE"));
    EXPECT_EQ(f.get(BR_FIXTURE::SPINE, nullptr, "powerdown_mode"), bcm_sym("FALSE"));
    EXPECT_EQ(f.get(BR_FIXTURE::SPINE, "leaf0", "powerdown_mode"), bcm_sym("TRUE"));
    EXPECT_EQ(f.get(BR_FIXTURE::SPINE, "leaf1", "powerdown_mode"), bcm_sym("TRUE"));
    // Only the subtree; an illegal value or an unknown setting sets nothing.
    EXPECT_TRUE(f.get(BR_FIXTURE::SCLKMUX, "leaf0", "powerdown_mode").is_null());
    CLK_TRANSLATOR_UTILS::set_if_valid_and_missing_recursive(tap, bcm_sym("mode"), bcm_sym("medium"));
    CLK_TRANSLATOR_UTILS::set_if_valid_and_missing_recursive(tap, bcm_sym("nothing"), bcm_sym("TRUE"));
    EXPECT_TRUE(f.get(BR_FIXTURE::SPINE, "leaf0", "mode").is_null());
    // Names of another namespace are the symbol service's error.
    const KSYM u2b = KSYM::use(KSYM::use_namespace("U2B"), "powerdown_mode");
    EXPECT_THROW(CLK_TRANSLATOR_UTILS::set_if_valid_and_missing_recursive(tap, u2b, bcm_sym("TRUE")),
                 MSG_INTERNAL_ERROR_EXCEPTION);
}

// The BR fixture with a configuration per block and the module creators.
struct DETECT_FIXTURE : BR_FIXTURE {
    DETECT_FIXTURE() {
        config(m_spine, SPINE);
        config(m_sclkmux, SCLKMUX);
        config(m_io, IO);
        config(m_hssi, HSSI);
    }
    U2B2_CONFIG* cfg(int module) { return m_cfg_db.get_config(bcm_sym(blocks()[module].m_instance)); }
    void detect(const U2B2_RE_TO_TREE_ID_CACHE* cache, const CDB_RE_ROUTING_INCREMENTAL_DB* diff, int module) {
        CLK_TRANSLATOR_UTILS::detect_blc_routing(cache, diff, m_device.get(), &m_cfg_db, place_info(), route_info(),
                                                 place_info()->get_place_hierarchy(), blocks()[module].m_kind);
    }
    std::vector<int> ids(int module) {
        std::vector<int> out(cfg(module)->get_blc_re_ids().begin(), cfg(module)->get_blc_re_ids().end());
        std::sort(out.begin(), out.end());
        return out;
    }
    CLK_BR_SPINE_CONFIG_CREATOR_MODULE m_spine{DEV_FAMILY_BRAMBLERIDGE, DEV_DEVICE_SYN_B200};
    CLK_BR_SCLKMUX_CONFIG_CREATOR_MODULE m_sclkmux{DEV_FAMILY_BRAMBLERIDGE, DEV_DEVICE_SYN_B200};
    CLK_BR_IO_P2C_CONFIG_CREATOR_MODULE m_io{DEV_FAMILY_BRAMBLERIDGE, DEV_DEVICE_SYN_B200};
    CLK_BR_HSSI_P2C_CONFIG_CREATOR_MODULE m_hssi{DEV_FAMILY_BRAMBLERIDGE, DEV_DEVICE_SYN_B200};
};

// Without a difference every cached element is tried; only elements of
// blocks of the given kind mark their configuration, each id once.
TEST(U2B2ClkTranslatorUtils, DetectWithoutDifferenceTriesTheCache) {
    DETECT_FIXTURE f;
    f.detect(nullptr, nullptr, BR_FIXTURE::SPINE);
    for (int m = 0; m < 4; ++m) EXPECT_FALSE(f.cfg(m)->is_used()) << m;

    U2B2_RE_TO_TREE_ID_CACHE cache;
    cache.add(f.gid(BR_FIXTURE::SPINE, BR_FIXTURE::IN0), 11);
    cache.add(f.gid(BR_FIXTURE::SPINE, BR_FIXTURE::OUT), 12);
    cache.add(f.gid(BR_FIXTURE::SCLKMUX, BR_FIXTURE::IN0), 21);
    f.detect(&cache, nullptr, BR_FIXTURE::SPINE);
    f.detect(&cache, nullptr, BR_FIXTURE::SPINE);
    EXPECT_EQ(f.ids(BR_FIXTURE::SPINE), (std::vector<int>{11, 12}));
    EXPECT_TRUE(f.cfg(BR_FIXTURE::SPINE)->is_used());
    EXPECT_FALSE(f.cfg(BR_FIXTURE::SCLKMUX)->is_used());
}

// A difference: removed routing is walked in the snapshot, added routing in
// the store. Per block (each call detects one block kind):
//   spine   S -> in0 -> mid, mid replaced by a new mid -> out: the
//           unchanged edge in0 -> mid is skipped in both walks, out below it
//           triggers;
//   sclkmux a new S2 -> in0 -> mid: in0 (below an atom port) never triggers;
//   io      a new S3 -> in1 -> out: an edge of graph 2 triggers nothing;
//   hssi    S4 -> in0 -> mid removed: mid, held by no node of the current
//           routing, marks the configuration without adding an id.
class U2B2ClkDetectDifference : public cdb_re_routing_test::CDB_RE_ROUTING_FIXTURE {};

TEST_F(U2B2ClkDetectDifference, RemovedThenAddedRoutingTriggersItsBlocks) {
    using cdb_re_routing_test::add_element;
    using cdb_re_routing_test::add_source;
    using cdb_re_routing_test::q;
    DETECT_FIXTURE f;
    CDB_ATOM_NODE* s2 = add_ff();
    CDB_ATOM_NODE* s3 = add_ff();
    const auto gid = [&f](int module, int port) { return f.gid(module, port); };
    const int s = add_source(routing, q(src));
    const int in0 = add_element(routing, s, gid(BR_FIXTURE::SPINE, BR_FIXTURE::IN0));
    const int mid = add_element(routing, in0, gid(BR_FIXTURE::SPINE, BR_FIXTURE::MID));
    const int s4 = add_source(routing, q(a));
    add_element(routing, add_element(routing, s4, gid(BR_FIXTURE::HSSI, BR_FIXTURE::IN0)),
                gid(BR_FIXTURE::HSSI, BR_FIXTURE::MID));
    CDB_RE_ROUTING_INCREMENTAL_DB diff(&routing);
    for (CDB_ATOM_NODE* n : {src, a, s2, s3}) diff.mark_oterm_with_changing_routing(q(n));

    // Before the difference is performed, and without a cache.
    U2B2_RE_TO_TREE_ID_CACHE cache;
    MSG_EXPECT_INTERNAL_ERROR(f.detect(&cache, &diff, BR_FIXTURE::SPINE), "CDB_RE",
                              "Must perform diff before accessing results");
    MSG_EXPECT_INTERNAL_ERROR_IN(f.detect(nullptr, &diff, BR_FIXTURE::SPINE), "U2B2_CLK", "routing", k_unit);
    // Nothing changed: empty lists, nothing triggered.
    diff.perform_diff();
    for (int m = 0; m < 4; ++m) f.detect(&cache, &diff, m);
    for (int m = 0; m < 4; ++m) EXPECT_FALSE(f.cfg(m)->is_used()) << m;
    diff.clear_diff();

    const int mid2 = add_element(routing, in0, gid(BR_FIXTURE::SPINE, BR_FIXTURE::MID));
    const int out2 = add_element(routing, mid2, gid(BR_FIXTURE::SPINE, BR_FIXTURE::OUT));
    routing.erase(mid);
    routing.erase(s4);
    const int t2 = add_source(routing, q(s2));
    const int in0_2 = add_element(routing, t2, gid(BR_FIXTURE::SCLKMUX, BR_FIXTURE::IN0));
    const int mid_2 = add_element(routing, in0_2, gid(BR_FIXTURE::SCLKMUX, BR_FIXTURE::MID));
    const int t3 = add_source(routing, q(s3));
    const int in1_3 = add_element(routing, t3, gid(BR_FIXTURE::IO, BR_FIXTURE::IN1));
    const int out_3 = add_element(routing, in1_3, gid(BR_FIXTURE::IO, BR_FIXTURE::OUT));
    for (const auto& [g, node] :
         std::vector<std::pair<unsigned, int>>{{gid(BR_FIXTURE::SPINE, BR_FIXTURE::IN0), in0},
                                               {gid(BR_FIXTURE::SPINE, BR_FIXTURE::MID), mid2},
                                               {gid(BR_FIXTURE::SPINE, BR_FIXTURE::OUT), out2},
                                               {gid(BR_FIXTURE::SCLKMUX, BR_FIXTURE::IN0), in0_2},
                                               {gid(BR_FIXTURE::SCLKMUX, BR_FIXTURE::MID), mid_2},
                                               {gid(BR_FIXTURE::IO, BR_FIXTURE::IN1), in1_3},
                                               {gid(BR_FIXTURE::IO, BR_FIXTURE::OUT), out_3}}) {
        cache.add(g, node);
    }
    diff.perform_diff();
    ASSERT_EQ(diff.get_removed_subtree_roots().size(), 2u);
    ASSERT_EQ(diff.get_kept_edge_sinks().size(), 1u);
    for (int m = 0; m < 4; ++m) f.detect(&cache, &diff, m);
    EXPECT_EQ(f.ids(BR_FIXTURE::SPINE), (std::vector<int>{out2}));
    EXPECT_EQ(f.ids(BR_FIXTURE::SCLKMUX), (std::vector<int>{mid_2}));
    EXPECT_FALSE(f.cfg(BR_FIXTURE::IO)->is_used());
    EXPECT_TRUE(f.cfg(BR_FIXTURE::HSSI)->is_used());
    EXPECT_TRUE(f.ids(BR_FIXTURE::HSSI).empty());
}

// Many added trees, one per block, each a binary tree of 24 block ports:
// far more triggering edges than one batch of cache lookups holds, so
// batches span trees; every block gets exactly the nodes of its own tree
// below its first port.
TEST(U2B2ClkTranslatorUtils, DetectOverManyTreesKeepsEachBlocksOwnIds) {
    constexpr int k_ports = 24;
    constexpr int k_side = 3;
    constexpr int k_tiles = k_side * k_side;
    const DYGR_DIE_PARAMS params = u2b2_clk_port_tree_die(k_side, k_tiles, k_ports);
    DYGR_SCOPED_DEVICE dygr(params);
    const DYGR_ROUTE_INFO* ri = dygr.get_die().get_route_info();
    const DYGR_PLACE_INFO* place = dygr.get_die().get_place_info();
    DBCM_DEVICE_BUILDER builder;
    for (int t = 0; t < k_tiles; ++t) {
        const std::int32_t id =
            builder.add_node(-1, BCM_SYMBOL(bcm_sym("lab")), BCM_SYMBOL(bcm_sym("T" + std::to_string(t))));
        builder.place_instance_at(id, t % k_side, t / k_side, 0);
    }
    const std::unique_ptr<DBCM_DEVICE> device = builder.build();
    BR_FIXTURE::MANAGER_GUARD manager;
    U2B2_CFG_DB cfg_db;
    for (int t = 0; t < k_tiles; ++t) {
        cfg_db.add_config(device->get_tree()->get_symbol(t),
                          new U2B2_CONFIG(BCM_SYMBOL(bcm_sym("lab")), BCM_SYMBOL(bcm_sym("lab")), device.get()), false);
    }
    std::vector<std::vector<int>> expected(k_tiles);
    U2B2_CLK_PORT_TREE_ROUTING trees(*ri, k_side, k_tiles, k_ports, [&](std::size_t t, int k, int node) {
        if (k > 0) expected[t].push_back(node);
    });
    for (std::vector<int>& ids : expected) std::sort(ids.begin(), ids.end());
    CDB_RE_ROUTING_INCREMENTAL_DB& diff = *trees.diff;
    ASSERT_EQ(diff.get_added_subtree_roots().size(), static_cast<std::size_t>(k_tiles));
    CLK_TRANSLATOR_UTILS::detect_blc_routing(&trees.cache, &diff, device.get(), &cfg_db, place, ri,
                                             place->get_place_hierarchy(), DEV_ELEMENT_LCELL);
    for (int t = 0; t < k_tiles; ++t) {
        const auto& set = cfg_db.get_config(device->get_tree()->get_symbol(t))->get_blc_re_ids();
        std::vector<int> ids(set.begin(), set.end());
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, expected[static_cast<std::size_t>(t)]) << t;
    }
}

}  // namespace
