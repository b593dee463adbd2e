/*
 * Runs small program functions through msg_exe_main and checks the thread they run on, its stack
 * size and the exit code that comes back. The probe leaves what it saw in file-level variables,
 * which a test reads after msg_exe_main has returned. Programs that throw show the other path,
 * where an escaping exception becomes a captured record and exit code 3.
 */
#include "platform/msg/msg_exe.h"

#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_test_scope.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace {

class MsgExe : public MSG_TEST_SCOPE {
  protected:
    // The asked stack size outlives a test, so it goes back to 0, the system default, before the
    // base fixture cleans up.
    void TearDown() override {
        msg_set_stack_size(0);
        MSG_TEST_SCOPE::TearDown();
    }
};

size_t s_seen_stack_size = 0;
// Starts as true so that the check for false fails if the probe never ran.
bool s_seen_main_thread = true;
pthread_t s_main_thread;

size_t current_stack_size() {
    pthread_attr_t attr;
    size_t size = 0;
    // This glibc extension reports the attributes of the running thread, not the defaults; on
    // failure the size stays 0. A filled attribute object has to be destroyed.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

int probe_program(int argc, char** argv) {
    s_seen_stack_size = current_stack_size();
    s_seen_main_thread = pthread_equal(pthread_self(), s_main_thread) != 0;
    // The 17 comes back only if both arguments arrived intact, so it proves the passing of argc
    // and argv as well as of the result.
    return argc == 2 && std::string(argv[1]) == "--flow" ? 17 : 1;
}

TEST_F(MsgExe, RunsTheProgramOnAThreadOfTheAskedStackSize) {
    s_main_thread = pthread_self();
    char arg0[] = "design_db_tool", arg1[] = "--flow";
    char* argv[] = {arg0, arg1, nullptr};
    msg_set_stack_size(8000000);
    EXPECT_EQ(msg_get_stack_size(), 8000000u);
    EXPECT_EQ(msg_exe_main(2, argv, probe_program), 17);
    EXPECT_FALSE(s_seen_main_thread);
    EXPECT_GE(s_seen_stack_size, 8000000u);

    // Larger than the system default (8 MiB with the usual stack limit), so the
    // size must come from msg_set_stack_size. (glibc may hand out a cached stack
    // larger than asked, so only the lower bound is exact.)
    size_t const big = std::max<size_t>(24000000, 3 * current_stack_size());
    msg_set_stack_size(big);
    EXPECT_EQ(msg_exe_main(2, argv, probe_program), 17);
    EXPECT_GE(s_seen_stack_size, big);
}

TEST_F(MsgExe, ZeroMeansTheSystemDefault) {
    size_t default_size = 0;
    // Measured on a new thread because the main thread's stack is sized in another way and could
    // differ.
    std::thread([&] { default_size = current_stack_size(); }).join();
    char arg0[] = "asm_debug";
    char* argv[] = {arg0, nullptr};
    msg_set_stack_size(0);
    EXPECT_EQ(msg_exe_main(1, argv, probe_program), 1);
    EXPECT_EQ(s_seen_stack_size, default_size);
}

int failing_program(int, char**) {
    MSG_INTERNAL_ERROR::report("m_timing_db != NULL", "KATM", "atm/katm/katm_main", 42);
}
int throwing_program(int, char**) { throw std::runtime_error("boom"); }
// An int has no what(), so this reaches the handling for exceptions of unknown type.
int throwing_anything_program(int, char**) { throw 5; }

TEST_F(MsgExe, AnInternalErrorBecomesExitCodeThree) {
    EXPECT_EQ(MSG_INTERNAL_ERROR_EXIT_CODE, 3);
    EXPECT_EQ(msg_exe_main(0, nullptr, failing_program), 3);
    auto const records = msg_capture_messages();
    ASSERT_EQ(records.size(), 1u);  // posted once, by report()
    EXPECT_EQ(records[0].kind, MSG_KIND_INTERNAL_ERROR);
    EXPECT_NE(records[0].text.find("m_timing_db != NULL"), std::string::npos);
}

TEST_F(MsgExe, AnyOtherEscapingExceptionIsReportedAsAnInternalError) {
    EXPECT_EQ(msg_exe_main(0, nullptr, throwing_program), 3);
    EXPECT_EQ(msg_exe_main(0, nullptr, throwing_anything_program), 3);
    auto const records = msg_capture_messages();
    // These programs post nothing themselves; the two records come from msg_exe_main turning the
    // exceptions into reports.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, MSG_KIND_INTERNAL_ERROR);
    EXPECT_NE(records[0].text.find("Unhandled exception: boom"), std::string::npos);
    EXPECT_NE(records[1].text.find("Unhandled exception: of unknown type"), std::string::npos);
}

}  // namespace
