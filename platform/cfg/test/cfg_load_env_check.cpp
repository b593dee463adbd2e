// Run by CTest in its own process with DD_SETTINGS_FILE set (see CMakeLists.txt):
// the fixture library's static initialisers ran at load, before main.
#include "platform/cfg/cfg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

extern "C" {
// Checks what settings read during static initialisation saw, using values the fixture library
// hands out. The suites expect different values from the same at-load functions, such as 41 and
// -1, so they cannot all pass in one process: each needs its own environment.
int cfg_fixture_int_object_at_load();
int cfg_fixture_int_object_now();
bool cfg_fixture_bool_at_load();
int cfg_fixture_int_at_load();
double cfg_fixture_double_at_load();
const char* cfg_fixture_string_at_load();
}

namespace {

TEST(CfgLoadFromEnvironment, SettingsReadAtLoadSeeTheFileNamedByTheEnvironment) {
    EXPECT_TRUE(cfg_fixture_bool_at_load());
    EXPECT_EQ(cfg_fixture_int_at_load(), 41);  // the later line wins
    // The file's value, as opposed to the 7 that the suites without a usable file expect.
    EXPECT_EQ(cfg_fixture_int_object_at_load(), 11);
    EXPECT_EQ(cfg_fixture_double_at_load(), 2.75);
    EXPECT_STREQ(cfg_fixture_string_at_load(), "a value with  spaces");
    // The malformed line was reported with the file and its line number.
    std::string const file = std::getenv("DD_SETTINGS_FILE");
    auto const problems = cfg_reported_problems();
    // Stops the test here on a mismatch, so problems[0] is not read from an empty list.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], file + ":10: no '=' in setting line; line skipped: this line is malformed and skipped");
}

TEST(CfgLoadFromEnvironment, TheLibrarysObjectsRefreshFromTheStore) {
    cfg_set_value("cfg_fixture_int_object", "12");
    // Writing to the store does not touch the object, which keeps 11 until the refresh below.
    EXPECT_EQ(cfg_fixture_int_object_now(), 11);
    cfg_refresh_all();
    EXPECT_EQ(cfg_fixture_int_object_now(), 12);
}

TEST(CfgLoadMissingFile, AnUnreadableFileIsReportedAndTheDefaultsStand) {
    EXPECT_FALSE(cfg_fixture_bool_at_load());
    EXPECT_EQ(cfg_fixture_int_at_load(), -1);
    EXPECT_EQ(cfg_fixture_int_object_at_load(), 7);
    EXPECT_STREQ(cfg_fixture_string_at_load(), "");
    auto const problems = cfg_reported_problems();
    ASSERT_EQ(problems.size(), 1u);
    // Position 0 means the report starts with this text; the system's reason after it is left
    // open.
    EXPECT_EQ(problems[0].find("cannot read settings file '" + std::string(std::getenv("DD_SETTINGS_FILE")) + "'"), 0u)
        << problems[0];
}

TEST(CfgLoadWithoutFile, NoEnvironmentMeansAnEmptyStore) {
    // Guards the premise: with the variable set, the checks below would test something else.
    EXPECT_EQ(std::getenv("DD_SETTINGS_FILE"), nullptr);
    EXPECT_EQ(cfg_fixture_int_object_at_load(), 7);
    EXPECT_TRUE(cfg_names_with_prefix("").empty());
    EXPECT_TRUE(cfg_reported_problems().empty());
}

}  // namespace
