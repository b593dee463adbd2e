// The switches of the delay calculation as loaded from a settings file
// (dcalc_load_settings.ini, run by dcalc_load_settings.cmake), and the
// numbered debug files that the debug level and the tracking switches turn on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/test/dcalc_test_util.h"

namespace {

// Tests for the presence of the variable alone, so an empty value counts as given. Both tests skip
// without it, because what they expect holds for the settings of that one file.
bool settings_file_given() { return std::getenv("DD_SETTINGS_FILE") != nullptr; }

TEST(DcalcLoadSettings, EverySwitchTakesItsSetting) {
    if (!settings_file_given()) GTEST_SKIP() << "runs with dcalc_load_settings.ini";
    // These two switches are expected off and the list below on, so a loader that gave one value
    // to the whole lot would fail in one of the loops.
    for (bool flag : {is_parasitic_report_enabled(), enable_SPEF_timing_checks()}) EXPECT_FALSE(flag);
    for (bool flag :
         {is_detailed_parasitic_report_enabled(), is_detailed_timing_arcs_enabled(), print_build_time_warnings(),
          are_debug_functions_enabled(), enable_strict_timing_checks(), use_build_time_pi_models_only(),
          enable_check_on_table_monotonicity(), enable_primetime_mode(), bypass_ie_on_timing_checks(),
          is_profiling_enabled(), track_extrapolations(), track_negative_delays()}) {
        EXPECT_TRUE(flag);
    }
    EXPECT_TRUE(is_debug_dump_level_enabled(DEBUG_DUMP_LEVEL_DETAILED));
    EXPECT_TRUE(allow_spef_inconsistencies("core/x"));
    // Three different strings, so a family, corner family or device stored in another's place
    // shows up.
    EXPECT_EQ(s_dcalc_override_timing_model_family, "W7");
    EXPECT_EQ(s_dcalc_override_timing_corner_family, "W7C");
    EXPECT_EQ(s_dcalc_override_timing_model_device, "W7D1");
    EXPECT_FALSE(s_dcalc_use_jd_models_for_br);
}

// The first free number is taken; the file stays open and is handed out
// again; records written between take and release stay whole across threads.
TEST(DcalcLoadSettings, DebugFilesTakeTheFirstFreeNumber) {
    if (!settings_file_given()) GTEST_SKIP() << "runs with dcalc_load_settings.ini";
    // The file names below are relative to the working folder, so this object has to outlive the
    // last read.
    FIO_TEMP_WORKING_DIR dir;
    // Numbers 0 and 1 of the delay dump are taken, which leaves 2. Of the extrapolation dump just
    // 1 is taken, which leaves 0: the search fills the lowest gap and does not go one past the
    // highest number.
    FIO_TEMP_DIR::write_file("dcalc_delay_dump_0000.txt", "");
    FIO_TEMP_DIR::write_file("dcalc_delay_dump_0001.txt", "");
    FIO_TEMP_DIR::write_file("dcalc_extrapolate_dump_0001.txt", "");

    std::FILE* debug = get_dcalc_debug_file_exclusive();
    // Released before the assertion, since a failing ASSERT_NE returns from the test and would
    // leave the file held.
    release_dcalc_debug_file();
    ASSERT_NE(debug, nullptr);
    EXPECT_TRUE(std::filesystem::exists("dcalc_delay_dump_0002.txt"));
    std::FILE* extrapolations = get_dcalc_extrapolations_file_exclusive();
    release_dcalc_extrapolations_file();
    ASSERT_NE(extrapolations, nullptr);
    EXPECT_TRUE(std::filesystem::exists("dcalc_extrapolate_dump_0000.txt"));

    constexpr int THREADS = 4;
    constexpr int RECORDS = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        // `t` is captured by value because the loop changes it while the threads run.
        writers.emplace_back([t] {
            for (int r = 0; r < RECORDS; ++r) {
                std::FILE* f = get_dcalc_debug_file_exclusive();
                // One record in two calls: if another thread could write between them, the line
                // would be broken up.
                std::fprintf(f, "thread %d ", t);
                std::fprintf(f, "record %d\n", r);
                release_dcalc_debug_file();
                // The first file is released before the second is taken, so no writer holds both
                // at once.
                std::FILE* x = get_dcalc_extrapolations_file_exclusive();
                std::fprintf(x, "x %d %d\n", t, r);
                release_dcalc_extrapolations_file();
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(get_dcalc_debug_file_exclusive(), debug);
    // The file stays open, so buffered text has to be flushed before it can be read back by name.
    std::fflush(debug);
    release_dcalc_debug_file();
    // Flushed without taking the file again; the writers have been joined, so nobody else is using
    // it.
    std::fflush(extrapolations);

    const std::string text = FIO_TEMP_DIR::read_file("dcalc_delay_dump_0002.txt");
    int lines = 0;
    // Steps from newline to newline; text after the last newline would not be counted as a line.
    for (std::string::size_type at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        int t = -1, r = -1;
        const std::string line = text.substr(at, end - at);
        // A torn line such as "thread 1 thread 2 record 5" converts one number and then fails to
        // match "record", giving 1 and not 2.
        EXPECT_EQ(std::sscanf(line.c_str(), "thread %d record %d", &t, &r), 2) << line;
        ++lines;
    }
    EXPECT_EQ(lines, THREADS * RECORDS);
    // The file made beforehand is still empty, and the absence of number 3 shows that the 800
    // later requests opened no further file.
    EXPECT_EQ(FIO_TEMP_DIR::read_file("dcalc_delay_dump_0000.txt"), "");
    EXPECT_FALSE(std::filesystem::exists("dcalc_delay_dump_0003.txt"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), THREADS * RECORDS);
    const std::string x = FIO_TEMP_DIR::read_file("dcalc_extrapolate_dump_0000.txt");
    EXPECT_EQ(std::count(x.begin(), x.end(), '\n'), THREADS * RECORDS);
}

}  // namespace
