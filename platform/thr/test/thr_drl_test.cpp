// Tests of loading by name: the fixture library of test/CMakeLists.txt is
// found through DD_LIBRARY_PATH, by path and under a ".dll" name; failures
// give the loader's text with the names tried.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/ksym/ksym.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/thr/thr.h"

#ifndef THR_TEST_FIXTURE_DIR
#error "THR_TEST_FIXTURE_DIR is set by platform/thr/test/CMakeLists.txt"
#endif

namespace {

using ANSWER_FN = int (*)(int);
using INTERN_FN = unsigned (*)(const char*, const char*);

// Each test starts with the variable naming the fixture's directory and ends with it unset, so no
// test depends on what another left behind. Tests that need a different search change the variable
// themselves, after SetUp has run.
class ThrDrl : public ::testing::Test {
  protected:
    void SetUp() override {
        // A missing directory and an empty entry first: both are skipped.
        std::string path = std::string("/nonexistent/dd_lib::") + THR_TEST_FIXTURE_DIR;
        // The final 1 overwrites any value already in the environment, so a setting from the
        // calling shell cannot change which library is found.
        setenv("DD_LIBRARY_PATH", path.c_str(), 1);
    }
    void TearDown() override { unsetenv("DD_LIBRARY_PATH"); }
};

// Covers the whole path from a bare name to a call: "thr_test_fixture" becomes
// libthr_test_fixture.so, found in the third entry of the path. The fixture returns 42 + x, so two
// different arguments show that the argument really arrives.
TEST_F(ThrDrl, load_by_name_through_library_path) {
    THR_DRL_LIBRARY* lib = thr_drl_load("thr_test_fixture");
    ASSERT_NE(lib, nullptr) << thr_drl_get_error();
    auto answer = reinterpret_cast<ANSWER_FN>(thr_drl_find_function(lib, "thr_test_fixture_answer"));
    ASSERT_NE(answer, nullptr) << thr_drl_get_error();
    EXPECT_EQ(answer(0), 42);
    EXPECT_EQ(answer(1), 43);

    // The loaded library shares the process's symbol table.
    auto intern = reinterpret_cast<INTERN_FN>(thr_drl_find_function(lib, "thr_test_fixture_intern"));
    ASSERT_NE(intern, nullptr) << thr_drl_get_error();
    unsigned id = intern("thr_drl_test_ns", "from_fixture");
    // The id comes from the fixture's code on one side and from the test's own code on the other.
    // They can agree only if both work on one symbol table; a private copy inside the library
    // would number its symbols separately.
    EXPECT_EQ(id, KSYM::get(KSYM::use_namespace("thr_drl_test_ns"), "from_fixture").get_id());
    EXPECT_EQ(intern("BCM", "lab"), KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), "lab").get_id());
    thr_drl_unload(lib);
}

TEST_F(ThrDrl, load_twice_gives_two_working_handles) {
    THR_DRL_LIBRARY* a = thr_drl_load("thr_test_fixture");
    THR_DRL_LIBRARY* b = thr_drl_load("thr_test_fixture");
    ASSERT_NE(a, nullptr) << thr_drl_get_error();
    ASSERT_NE(b, nullptr) << thr_drl_get_error();
    auto fa = reinterpret_cast<ANSWER_FN>(thr_drl_find_function(a, "thr_test_fixture_answer"));
    thr_drl_unload(a);  // b keeps the image loaded
    auto fb = reinterpret_cast<ANSWER_FN>(thr_drl_find_function(b, "thr_test_fixture_answer"));
    ASSERT_NE(fb, nullptr);
    // Equal addresses show that both handles refer to one image. The address fa is only compared
    // here; the call goes through fb, which was looked up while b was still loaded.
    EXPECT_EQ(fa, fb);
    EXPECT_EQ(fb(2), 44);
    thr_drl_unload(b);
    thr_drl_unload(nullptr);  // ignored
}

TEST_F(ThrDrl, load_by_path_and_dll_name) {
    std::string path = std::string(THR_TEST_FIXTURE_DIR) + "/libthr_test_fixture.so";
    // With the variable gone the directory search cannot find the fixture, so a successful load
    // must come from the path being opened as given.
    unsetenv("DD_LIBRARY_PATH");
    THR_DRL_LIBRARY* by_path = thr_drl_load(path.c_str());
    ASSERT_NE(by_path, nullptr) << thr_drl_get_error();
    EXPECT_NE(thr_drl_find_function(by_path, "thr_test_fixture_answer"), nullptr);
    thr_drl_unload(by_path);

    // Called by hand to put back the variable cleared above, because the ".dll" name has no '/'
    // and goes through the directory search, where it becomes libthr_test_fixture.so.
    SetUp();
    THR_DRL_LIBRARY* dll = thr_drl_load("thr_test_fixture.dll");
    ASSERT_NE(dll, nullptr) << thr_drl_get_error();
    EXPECT_NE(thr_drl_find_function(dll, "thr_test_fixture_answer"), nullptr);
    thr_drl_unload(dll);
}

TEST_F(ThrDrl, not_found_without_library_path) {
    unsetenv("DD_LIBRARY_PATH");
    // Neither the executable's nor platform_core's directory holds the fixture.
    EXPECT_EQ(thr_drl_load("thr_test_fixture"), nullptr);
    // The text must hold the file name that was tried, with its "lib" and ".so", and not just the
    // name asked for.
    EXPECT_NE(std::string(thr_drl_get_error()).find("libthr_test_fixture.so"), std::string::npos);
}

TEST_F(ThrDrl, missing_library_error_text) {
    EXPECT_EQ(thr_drl_load("dd_no_such_library"), nullptr);
    // Copied into a string because the returned pointer is valid only until this thread's next
    // failure, and the test goes on to cause one.
    std::string text = thr_drl_get_error();
    EXPECT_NE(text.find("dd_no_such_library"), std::string::npos) << text;
    // The fixture directory stands last in DD_LIBRARY_PATH, so finding its full file name in the
    // text shows that the search went past the missing directory and the empty entry.
    EXPECT_NE(text.find(std::string(THR_TEST_FIXTURE_DIR) + "/libdd_no_such_library.so"), std::string::npos) << text;
    EXPECT_NE(text.find("cannot open shared object file"), std::string::npos) << text;  // dlerror's text

    // A name with '/' is not searched for, so the new text must carry the path exactly as given.
    EXPECT_EQ(thr_drl_load("/nonexistent/dir/libx.so"), nullptr);
    text = thr_drl_get_error();
    EXPECT_NE(text.find("/nonexistent/dir/libx.so"), std::string::npos) << text;
}

TEST_F(ThrDrl, missing_function_error_text) {
    THR_DRL_LIBRARY* lib = thr_drl_load("thr_test_fixture");
    ASSERT_NE(lib, nullptr) << thr_drl_get_error();
    // A missing function is an ordinary failure, reported by a null result and the error text. The
    // null arguments further down are caller errors and throw instead.
    EXPECT_EQ(thr_drl_find_function(lib, "dd_no_such_function"), nullptr);
    std::string text = thr_drl_get_error();
    EXPECT_NE(text.find("dd_no_such_function"), std::string::npos) << text;
    EXPECT_NE(text.find("libthr_test_fixture.so"), std::string::npos) << text;
    EXPECT_NE(text.find("undefined symbol"), std::string::npos) << text;  // dlerror's text
    EXPECT_THROW(thr_drl_find_function(nullptr, "x"), MSG_INTERNAL_ERROR_EXCEPTION);
    // The handle is valid here, so the throw can only come from the null function name.
    EXPECT_THROW(thr_drl_find_function(lib, nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(thr_drl_load(nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
    thr_drl_unload(lib);
}

TEST_F(ThrDrl, error_text_is_per_thread) {
    EXPECT_EQ(thr_drl_load("dd_first_missing"), nullptr);
    std::thread other([] { EXPECT_EQ(thr_drl_load("dd_second_missing"), nullptr); });
    // Joining first makes sure the second failure has already happened when this thread reads its
    // text. With one text shared by all threads, "dd_second_missing" would have replaced the first
    // name.
    other.join();
    std::string text = thr_drl_get_error();
    EXPECT_NE(text.find("dd_first_missing"), std::string::npos) << text;
    EXPECT_EQ(text.find("dd_second_missing"), std::string::npos) << text;
}

}  // namespace
