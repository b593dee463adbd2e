// Stopwatch, program file name and date/time text.
#include "platform/gen/gen_process.h"
#include "platform/gen/gen_stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <thread>

namespace {

TEST(GenStopwatch, ElapsedAndLaps) {
    // Each reading lies between the sleep before it and the time the steady
    // clock measures around it, however busy the machine is.
    using CLOCK = std::chrono::steady_clock;
    const auto since = [](CLOCK::time_point from) {
        return std::chrono::duration<double>(CLOCK::now() - from).count();
    };
    GEN_STOPWATCH watch;
    const auto started = CLOCK::now();
    watch.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double elapsed = watch.elapsed_seconds();
    EXPECT_GE(elapsed, 0.019);
    EXPECT_LE(elapsed, since(started));
    const auto lapped = CLOCK::now();
    const std::string lap = watch.lap_str();
    EXPECT_TRUE(std::regex_match(lap, std::regex(R"(\d+\.\d{3} s \(total \d+\.\d{3} s\))"))) << lap;
    // The lap text started a new lap: the next lap counts from it, the total
    // from the start.
    const double next_lap = watch.lap_seconds();
    EXPECT_LE(next_lap, since(lapped));
    EXPECT_GE(watch.elapsed_seconds(), elapsed);
    const auto restarted = CLOCK::now();
    watch.start();
    // The reading is taken before the clock around it is read again (the
    // two arguments of one comparison are evaluated in either order).
    const double after_restart = watch.elapsed_seconds();
    EXPECT_LE(after_restart, since(restarted));
}

TEST(GenProcess, ModuleFilenameIsTheProgramsName) {
    const char* name = gen_get_module_filename();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "platform_core_test");
    EXPECT_EQ(name, gen_get_module_filename());  // read once
}

TEST(GenProcess, CurrentDateAndTime) {
    const std::string text = gen_get_current_date_and_time();
    EXPECT_TRUE(std::regex_match(text, std::regex(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d{2}:\d{2}:\d{2} \d{4})")))
        << text;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_NE(text.find(std::to_string(local.tm_year + 1900)), std::string::npos) << text;
}

}  // namespace
