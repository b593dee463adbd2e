// The WV dynamic clock mux config creator: what construction reads of the
// die, the configurations it creates, and the population of a block by a
// scripted walk (power-down of the peripheral clock muxes, the block's
// power-down mode, the walkers the module owns).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/clk_wv_dcm_config_creator_module.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym_property_table.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/u2b2/u2b2_blc_walker.h"
#include "db/u2b2_clk/test/u2b2_clk_wv_fixture.h"

namespace {

using namespace u2b2_clk_wv_test;
constexpr const char* k_unit = "db/u2b2_clk/clk_wv_dcm_config_creator_module";

// A die of 223 rows gets the difference 54, not 224 - 223 = 1; heights 224 and 300 get 0. The
// middle column is the width halved and rounded down, so widths 6 and 7 both give 3 and width 5
// gives 2.
TEST(U2b2ClkWvDcmCreator, ConstructionReadsTheDiesHeightWidthAndFirstDistributionMuxKind) {
    struct CASE {
        int width, height;
        // Each pair is a distribution mux kind and its row. The kind that is tested first decides
        // mux_y: in the last case 1357 at row 1 wins although 1836 at row 2 stands before it in
        // the list. Without a mux mux_y stays 0.
        std::vector<WV_DIE::MUX> muxes;
        int difference, x_middle, mux_y;
        bool wv4;
    } const cases[] = {
        {6, 223, {}, 54, 3, 0, false},
        {7, 224, {}, 0, 3, 0, false},                      // odd width: (W - 1) / 2
        {5, 300, {{1836, 2}}, 0, 2, 2, true},              //
        {5, 300, {{1837, 3}}, 0, 2, 3, true},              //
        {5, 300, {{1836, 2}, {1357, 1}}, 0, 2, 1, false},  // 1357 is tested first
    };
    for (const CASE& c : cases) {
        WV_DIE die(c.width, c.height, c.muxes);
        const U2B2_WV_DCM_CONFIG_CREATOR_MODULE creator;
        SCOPED_TRACE(c.height);
        EXPECT_EQ(creator.get_height_difference(), c.difference);
        EXPECT_EQ(creator.get_die_x_extent().m_size, c.width);
        EXPECT_EQ(creator.get_die_x_extent().m_middle, c.x_middle);
        EXPECT_EQ(creator.get_die_y_extent().m_size, 224);
        EXPECT_EQ(creator.get_die_y_extent().m_middle, 112);
        EXPECT_EQ(creator.get_dr_dist_clk_mux_y(), c.mux_y);
        EXPECT_EQ(creator.is_wv4_or_lower(), c.wv4);
    }
}

// The banner of a die without a data-register distribution mux goes out
// once per process, however many modules are made: counted in a process of
// its own, whose flag starts clear.
TEST(U2b2ClkWvDcmCreator, TheMissingDistributionMuxBannerIsPostedOncePerProcess) {
    // The style is a process-wide gtest flag, so it is kept here and put back at the end;
    // otherwise later death tests of this binary would run in the slower style too.
    const std::string saved_style = GTEST_FLAG_GET(death_test_style);
    // In this style gtest starts the binary anew for the child instead of going on from a fork of
    // this process. A plain fork would copy a flag that an earlier test had already set, and the
    // child could then count 0 banners.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The whole block runs in the child, so the debug level, the capture and the exit stay out of
    // this process. The result comes back as the exit code: 0 for exactly one banner, else 10 plus
    // the count, so 10 means none and 12 means that both modules posted it.
    EXPECT_EXIT(
        {
            cfg_set_value("msg_debug_level_U2B2_CLK", "2");
            msg_set_stderr_echo(false);
            msg_debug_capture_clear();
            WV_DIE die(4, 224, {});
            // Each reads the die at its first run (asked here through is_wv4_or_lower).
            const U2B2_WV_DCM_CONFIG_CREATOR_MODULE first;
            const U2B2_WV_DCM_CONFIG_CREATOR_MODULE second;
            (void)first.is_wv4_or_lower();
            (void)second.is_wv4_or_lower();
            int banners = 0;
            for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
                if (line.text.find("Add a DR_DIST_CLK_MUX to the WV0 chip") != std::string::npos) ++banners;
            }
            std::exit(banners == 1 ? 0 : 10 + banners);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, saved_style);
}

TEST(U2b2ClkWvDcmCreator, ADeviceWithoutLocationDescriptionsIsAnInternalError) {
    DYGR_SCOPED_DEVICE dygr;
    // A fresh basic information of the same device knows no die size.
    DEV_BASIC_INFO info(DEV_DEVICE_SYN_W100, dygr.get_basic_info()->get_part_enum());
    DEV_DEVICE device(&info);
    // The die is lent from dygr, so that the module meets the missing location descriptions and
    // not a missing die.
    device.get_die_info()->set_dygr_die_info(&dygr.get_die());
    DMGR_UTILITY::set_current_device(&device);
    // Constructing the module reads no die; its first run does.
    const U2B2_WV_DCM_CONFIG_CREATOR_MODULE module;
    MSG_EXPECT_INTERNAL_ERROR_IN((void)module.is_wv4_or_lower(), "U2B2_CLK", "y_desc != NULL", k_unit);
    // The current device is switched back while the local device still exists. It is destroyed at
    // the end of the test, before dygr, and the manager would otherwise be left pointing at a dead
    // object.
    DMGR_UTILITY::set_current_device(dygr.get_device());
    device.get_die_info()->set_dygr_die_info(nullptr);
}

TEST(U2b2ClkWvDcmCreator, EveryDcmBlockTypeAndNoOtherGetsAConfigurationWithItsChildren) {
    WV_FIXTURE m;
    const std::vector<std::string> types = {"cc_dcm_io_t",
                                            "cc_dcm_io_t_lpmux",
                                            "cc_dcm_io_m_1",
                                            "cc_dcm_io_m_2",
                                            "cc_dcm_io_b_0",
                                            "cc_dcm_io_b_1",
                                            "cc_dcm_io_b_2",
                                            "cc_dcm_io_b_lpmux",
                                            "cc_dcm_io_b_lpmux_1",
                                            "cc_dcm_io_t_nowv5",
                                            "cc_dcm_io_t_lpmux_nowv5",
                                            "cc_dcm_io_m_1_nowv5",
                                            "cc_dcm_io_m_2_nowv5",
                                            "cc_dcm_io_b_0_nowv5",
                                            "cc_dcm_io_b_1_nowv5",
                                            "cc_dcm_io_b_2_nowv5",
                                            "cc_dcm_io_b_lpmux_nowv5",
                                            "cc_dcm_io_b_lpmux_1_nowv5",
                                            "cc_dcm_h_t",
                                            "cc_dcm_h_t_lpmux",
                                            "cc_dcm_h_t_hip",
                                            "cc_dcm_h_t_lpmux_hip",
                                            "cc_dcm_h_m_1",
                                            "cc_dcm_h_m_2",
                                            "cc_dcm_h_m_hip",
                                            "cc_dcm_h_b_0",
                                            "cc_dcm_h_b_1",
                                            "cc_dcm_h_b_hip_0",
                                            "cc_dcm_h_b_hip_1",
                                            "cc_dcm_h_b_hip_2",
                                            "cc_dcm_h_b_lpmux",
                                            "dr_dist_clk_mux",
                                            "dr_dist_clk_mux_nowv5",
                                            "dr_dist_clk_mux_nowv5_edge"};
    ASSERT_EQ(types.size(), 34u);
    for (const std::string& t : types) m.add_block(t.c_str(), ("b_" + t).c_str());
    // Two types that must stay without a configuration. dcm is the module type that the
    // configurations carry, and cc_dcm_io_x shares the prefix of listed types without being one of
    // them, so a match by prefix alone would be caught.
    m.add_block("dcm", "b_dcm");
    m.add_block("cc_dcm_io_x", "b_other");
    m.build();
    // Each node of the tree is offered, sub-blocks such as gmux0 included. The count of 34
    // afterwards shows that those get no entry of their own in the store; they hang below their
    // block as children.
    for (std::int32_t id = 0; id < m.m_device->get_tree()->size(); ++id) {
        m.m_creator->create_configs(m.m_device.get(), id, &m.m_cfg_db);
    }
    EXPECT_EQ(m.m_cfg_db.get_configs().size(), 34u);
    for (const std::string& t : types) {
        ASSERT_TRUE(m.m_cfg_db.config_exists(bcm("b_" + t))) << t;
        const U2B2_CONFIG* c = m.m_cfg_db.get_config(bcm("b_" + t));
        EXPECT_EQ(c->get_module_type().get_symbol(), bcm("dcm"));
        EXPECT_EQ(c->get_type().get_symbol(), bcm(t));
        EXPECT_EQ(c->get_instance_id(), m.find(("b_" + t).c_str()));
        EXPECT_TRUE(c->child_exists(BCM_SYMBOL(bcm("gmux0")))) << t;
    }
    EXPECT_FALSE(m.m_cfg_db.config_exists(bcm("b_dcm")));
    EXPECT_FALSE(m.m_cfg_db.config_exists(bcm("b_other")));
    // The cast selects the overload that takes an intent instance, a type that a bare nullptr
    // would not name. This overload ends in an internal error.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        m.m_creator->create_configs(static_cast<const DBCM_INTENT_INSTANCE*>(nullptr), &m.m_cfg_db), "U2B2_CLK",
        "UNIMPLEMENTED", k_unit);
}

TEST(U2b2ClkWvDcmCreator, PopulateWalksTheBlocksPortsAndSetsItsPowerDownMode) {
    WV_FIXTURE m;
    m.add_block("cc_dcm_io_t_lpmux", "top");
    m.add_block("cc_dcm_io_m_2", "mid");
    m.add_block("dr_dist_clk_mux", "dr");
    m.build();
    U2B2_CONFIG* top = m.config("top");
    U2B2_CONFIG* mid = m.config("mid");
    U2B2_CONFIG* dr = m.config("dr");
    // mid gets no scripted edge, so its walk finds no routing; that is what separates its
    // POWERDOWN from the POWERUP of top. The edge itself matches no setting rule: top ends with
    // its 6 power-down settings and nothing more.
    for (U2B2_CONFIG* c : {top, dr}) {
        m.script(c).m_ports["clkin[0]"].push_back(U2B2_BLC_WALK_STEP::edge("A", "x", 0, "B", "y", 0));
    }
    const int live = U2B2_BLC_WALKER::get_live_count();

    for (U2B2_CONFIG* c : {top, mid, dr}) m.populate(c);
    // A child configuration only gets its walker.
    U2B2_CONFIG* gmux0 = top->get_child(BCM_SYMBOL(bcm("gmux0")));
    m.populate(gmux0);
    EXPECT_NE(gmux0->get_blc_walker(), nullptr);
    EXPECT_EQ(WV_FIXTURE::setting(gmux0, "att_clk_sel"), KSYM());
    EXPECT_TRUE(gmux0->get_blc_walker()->get_walked_ports().empty());

    EXPECT_EQ(top->get_blc_walker()->get_walked_ports(), (std::vector<std::string>{"INPUT:clkin[0]", "BIDIR:io[0]"}));
    EXPECT_EQ(WV_FIXTURE::setting(top, "powerdown_mode"), dcm("POWERUP"));
    EXPECT_EQ(WV_FIXTURE::setting(mid, "powerdown_mode"), dcm("POWERDOWN"));
    EXPECT_TRUE(dr->get_blc_walker()->block_had_routing());
    EXPECT_EQ(WV_FIXTURE::setting(dr, "powerdown_mode"), KSYM());
    for (const char* child : {"pmux0", "pmux1", "pmux2", "pmux3", "lptxmux", "lprxmux"}) {
        EXPECT_EQ(m.setting(top, child, "att_clk_sel"), dcm("IN_CLK0")) << child;
    }
    // Four peripheral muxes plus the two low-power muxes that a type with lpmux has. mid has only
    // its four, and dr none.
    EXPECT_EQ(m.settings_below(top), 6u);
    for (const char* child : {"pmux4", "pmux5", "pmux6", "pmux7"}) {
        EXPECT_EQ(m.setting(mid, child, "att_clk_sel"), dcm("IN_CLK0")) << child;
    }
    EXPECT_EQ(m.settings_below(mid), 4u);
    EXPECT_EQ(m.settings_below(dr), 0u);

    // A second population keeps the walker; the module owns and frees them.
    U2B2_BLC_WALKER* walker = top->get_blc_walker();
    m.populate(top);
    EXPECT_EQ(top->get_blc_walker(), walker);
    // Four walkers after five populate calls: top, mid, dr and gmux0, with the second call for top
    // reusing the walker it had.
    EXPECT_EQ(m.m_creator->get_num_walkers(), 4u);
    EXPECT_EQ(U2B2_BLC_WALKER::get_live_count(), live + 4);
    // Destroying the creator frees the walkers, so walker must not be followed beyond this line.
    m.m_creator.reset();
    EXPECT_EQ(U2B2_BLC_WALKER::get_live_count(), live);
}

TEST(U2b2ClkWvDcmCreator, InitializingARunClearsTheMergeTableAndSymbolsFormatOneIndex) {
    WV_DIE die(4, 224, {});
    U2B2_WV_DCM_CONFIG_CREATOR_MODULE creator;
    // The table is shared by the creators and keeps its entries from run to run, so a run has to
    // start by clearing it. One entry in the first row and one in the last are set to see that the
    // clearing reaches both ends.
    rclk_2to1_muxing[3][2] = true;
    rclk_2to1_muxing[0][0] = true;
    creator.initialize_serial_data(nullptr);
    for (const auto& row : rclk_2to1_muxing) {
        for (const bool entry : row) EXPECT_FALSE(entry);
    }
    EXPECT_EQ(U2B2_WV_DCM_CONFIG_CREATOR_MODULE::indexed_ksym("GCLK%u", 7), dcm("GCLK7"));
    EXPECT_EQ(U2B2_WV_DCM_CONFIG_CREATOR_MODULE::indexed_bsym("gmux%u", 3), bcm("gmux3"));
    // The text is cut at 99 characters: 120 go in, 99 come out. The format has no %u here, so the
    // index leaves no trace.
    EXPECT_EQ(U2B2_WV_DCM_CONFIG_CREATOR_MODULE::indexed_ksym(std::string(120, 'a').c_str(), 0).cname(),
              std::string(99, 'a'));
    EXPECT_EQ(U2B2_WV_DCM_CONFIG_CREATOR_MODULE::dot_to_slash('.'), '/');
    EXPECT_EQ(U2B2_WV_DCM_CONFIG_CREATOR_MODULE::dot_to_slash('x'), 'x');
}

}  // namespace
