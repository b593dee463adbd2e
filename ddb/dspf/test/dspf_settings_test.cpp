// The settings of the route-info unit: defaults, the settings objects that
// follow the store, and (in a process of its own, DspfLoadSettings with
// dspf_load_settings.ini) the setting read once at load.
#include <gtest/gtest.h>

#include "ddb/dspf/test/dspf_route_info_test_support.h"
#include "platform/cfg/cfg.h"

namespace {

TEST(DspfSettings, DefaultsAreOff) {
    if (cfg_has_value("dspf_disable_fail_on_missing_wires")) GTEST_SKIP() << "run with a settings file";
    EXPECT_FALSE(dspf_disable_fail_on_missing_wires());
    EXPECT_FALSE(dspf_zero_delays_allowed_for_clocks());
    EXPECT_FALSE(dspf_empty_expected_gids_for_testing());
}

TEST(DspfSettings, EmptyExpectedGidsForTestingHidesOnlyTheVector) {
    DSPF_ROUTE_INFO_MANAGER m;
    DSPF_ACCESS::expected(m) = {3, 8};
    const bool was_set = cfg_has_value("dspf_empty_expected_gids_for_testing");
    const std::string before = cfg_get_value("dspf_empty_expected_gids_for_testing");
    cfg_set_value("dspf_empty_expected_gids_for_testing", "on");
    cfg_refresh_all();
    EXPECT_TRUE(m.get_vector_of_expected_dspf_gids().empty());
    EXPECT_TRUE(m.is_expected_dspf_wire(8));
    cfg_set_value("dspf_empty_expected_gids_for_testing", "off");
    cfg_refresh_all();
    EXPECT_EQ(m.get_vector_of_expected_dspf_gids().size(), 2u);
    if (was_set) {
        cfg_set_value("dspf_empty_expected_gids_for_testing", before);
    } else {
        cfg_clear_value("dspf_empty_expected_gids_for_testing");
    }
    cfg_refresh_all();
}

TEST(DspfLoadSettings, SettingsFileIsReadAtLoad) {
    if (!cfg_has_value("dspf_disable_fail_on_missing_wires")) GTEST_SKIP() << "run without the settings file";
    EXPECT_TRUE(dspf_disable_fail_on_missing_wires());
    EXPECT_TRUE(dspf_zero_delays_allowed_for_clocks());
    EXPECT_TRUE(dspf_empty_expected_gids_for_testing());
}

}  // namespace
