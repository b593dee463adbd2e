// The timing netlist under settings read once at load: total capacitances
// on wyvernel, build-time PI models only and the configuration report of
// strict timing checks (delay_calc_netlist_settings with
// dcalc_netlist_settings.ini), and block-based mode verification
// (delay_calc_block_verification_settings).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"
#include "ddb/dcalc/test/dcalc_wired_model.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

bool settings_run() { return std::getenv("DD_SETTINGS_FILE") != nullptr; }

}  // namespace

// A wyvernel netlist works on total capacitances and says so once; a
// netlist of another family neither prints nor changes mode.
TEST(DcalcNetlistSettings, WyvernelComparePathsUsesTotalCapacitance) {
    if (!settings_run()) GTEST_SKIP() << "runs with dcalc_netlist_settings.ini";
    DCALC_NETLIST_FIXTURE f;  // family 15
    testing::internal::CaptureStdout();
    auto wyvernel = f.make_netlist();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[WARNING] Using c_total for calculations. PI-MODELS DISABLED! this is only for use in compare_paths "
              "test.");
    EXPECT_TRUE(wyvernel->use_total_capacitance());

    WIRED_MODEL m({{"in", DCALC_PIN_TYPE_INPUT, false}}, static_cast<DEV_FAMILY_ENUM>(20));
    testing::internal::CaptureStdout();
    const DCALC_TIMING_NETLIST_IMPL other{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(other.use_total_capacitance());
}

// With build-time PI models only, resolution gathers no moded capacitance
// and no receiver data, but the edges' data as always.
TEST(DcalcNetlistSettings, BuildTimePiModelsOnlyFillNoModedCapacitances) {
    if (!settings_run()) GTEST_SKIP() << "runs with dcalc_netlist_settings.ini";
    DCALC_NETLIST_FIXTURE f;
    auto netlist = f.make_netlist();
    const DCALC_INSTANCE_ID u1 = f.inst("top/u1");
    netlist->configure_instance(u1);
    const DCALC_INSTANCE_CONFIG::CORNER_INFO& corner = netlist->config_of(u1).m_corners.at(0);
    EXPECT_EQ(corner.m_pin_to_moded_cap.size(), 0u);
    EXPECT_EQ(corner.m_pin_to_pin_ccs.size(), 0u);
    EXPECT_NE(corner.m_edge_data.at(0), nullptr);
}

// Strict checks write every configured instance with its settings and
// modes to the shared report; an instance matching no mode stops with the
// report's name.
TEST(DcalcNetlistSettings, StrictChecksWriteTheConfigurationReport) {
    if (!settings_run()) GTEST_SKIP() << "runs with dcalc_netlist_settings.ini";
    const FIO_TEMP_WORKING_DIR dir;
    FIO_TEMP_DIR::write_file(dir.path() / "dcalc_mode_verification_dump_0000.txt", "taken");
    DCALC_NETLIST_FIXTURE f;
    auto netlist = f.make_netlist();
    const DCALC_INSTANCE_ID u1 = f.inst("top/u1"), u2 = f.inst("top/u2");
    ASSERT_TRUE(netlist->set_bcm_attribute(dcalc_bcm_sym("speed"), dcalc_bcm_sym("fast"), u1));
    ASSERT_TRUE(netlist->set_bcm_attribute(dcalc_bcm_sym("ctl"), std::uint64_t{1}, u1));
    netlist->verify_configuration();
    const std::filesystem::path report = dir.path() / "dcalc_mode_verification_dump_0001.txt";
    ASSERT_TRUE(std::filesystem::exists(report));

    ASSERT_TRUE(netlist->set_bcm_attribute(dcalc_bcm_sym("speed"), dcalc_bcm_sym("medium"), u2));
    MSG_EXPECT_INTERNAL_ERROR_IN(netlist->verify_configuration(), "DCALC",
                                 "COULD NOT FIND A MATCHING MODE! See dump file dcalc_mode_verification_dump_0001.txt",
                                 "ddb/dcalc/dcalc_bcm_timing_netlist");
    const std::string text = FIO_TEMP_DIR::read_file(report);
    const std::string first_run =
        "++++++++++++++++++++++++CONFIGURATION VERIFICATION BEGIN++++++++++++++++++++++++\n"
        "There are 4 instances to verify\n\n"
        "INSTANCE: top/u1 (ID: 1)\n"
        "\tSETTINGS FROM U2B2: ATTRIBUTE: speed, SETTING: fast\n"
        "\tICD MODE: m_fast\n"
        "\t\tICD CONDITIONS FOR MODE: ATTRIBUTE: speed, SETTING: fast\n"
        "\t\tICD CONDITIONS FOR MODE: ATTRIBUTE: ctl, SETTING: " +
        std::string(61, 'X') +
        "0X1\n\n"
        "+++++++++++++++++++++++++CONFIGURATION VERIFICATION END+++++++++++++++++++++++++\n\n";
    EXPECT_EQ(text.substr(0, first_run.size()), first_run);
    EXPECT_NE(text.find("INSTANCE: top/u2 (ID: 2)\n\tSETTINGS FROM U2B2: ATTRIBUTE: speed, SETTING: medium\n"
                        "\tCOULD NOT FIND A MATCHING ICD MODE!\n",
                        first_run.size()),
              std::string::npos);
}

// With block-based verification (and no strict checks) the report is
// written only while the IP type's own switch is on.
TEST(DcalcNetlistBlockVerification, OnlyForIpTypesWhoseSwitchIsOn) {
    if (!settings_run()) GTEST_SKIP() << "runs with dcalc_block_verification_settings.ini";
    const FIO_TEMP_WORKING_DIR dir;
    DCALC_NETLIST_FIXTURE f;  // IP type "lab"
    auto netlist = f.make_netlist();
    ASSERT_TRUE(netlist->set_bcm_attribute(dcalc_bcm_sym("speed"), dcalc_bcm_sym("medium"), f.inst("top/u1")));
    netlist->verify_configuration();  // would stop: no mode matches
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    cfg_set_value("dcalc_enable_mode_verification_for_lab", "on");
    MSG_EXPECT_INTERNAL_ERROR_IN(netlist->verify_configuration(), "DCALC",
                                 "COULD NOT FIND A MATCHING MODE! See dump file dcalc_mode_verification_dump_0000.txt",
                                 "ddb/dcalc/dcalc_bcm_timing_netlist");
    cfg_clear_value("dcalc_enable_mode_verification_for_lab");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "dcalc_mode_verification_dump_0000.txt"));
}
