// The debug command's framework: the argument check, opening the project
// into the debug environment, a design that cannot be loaded, the banner.
#include <gtest/gtest.h>

#include <algorithm>

#include "comp/asmdbg/test/asmdbg_test_project.h"
#include "comp/asmdbg/test/asmdbg_test_util.h"
#include "platform/dev/dmgr_utility.h"

namespace {

using asmdbg_test::ASMDBG_TEMP_DIR_TEST;

// A missing or malformed name is the user's mistake: an error naming the
// check (and the name), false, no internal error.
TEST_F(ASMDBG_TEMP_DIR_TEST, PostCheckArguments) {
    // tcl_mode decides how an empty project name is treated: an error on the command line,
    // accepted in Tcl mode.
    struct CASE {
        const char* project;
        const char* focus;
        bool tcl_mode;
        const char* error;  // "" passes
    };
    // A folder in front of the project name is allowed. When both names are malformed, the project
    // name is reported alone, as the check stops at its first error.
    const CASE cases[] = {
        {"", "", false, "PROJECT_NAME_REQUIRED"},
        {"", "", true, ""},
        {"bad name!", "", false, "INVALID_PROJECT_NAME: bad name!"},
        {"bad name!", "rev$", true, "INVALID_PROJECT_NAME: bad name!"},
        {"/work/proj/top", "", false, ""},
        {"top", "rev$", false, "INVALID_FOCUS_ENTITY_NAME: rev$"},
        {"top", "rev2", true, ""},
    };
    // The framework is one shared object, so every case resets it; otherwise the names and the Tcl
    // mode of the case before would still be set.
    KASMDBG_FRAMEWORK* const framework = KASMDBG_FRAMEWORK::instance();
    for (CASE const& c : cases) {
        SCOPED_TRACE(std::string(c.project) + " / " + c.focus);
        framework->reset_run_for_test();
        framework->set_project(c.project);
        framework->set_cap(c.focus);
        if (c.tcl_mode) framework->set_tcl_mode();
        msg_capture_clear();
        bool const passed = framework->post_check_arguments();
        std::vector<MSG_CAPTURED_MESSAGE> const posted = msg_capture_messages();
        if (*c.error == '\0') {
            EXPECT_TRUE(passed);
            EXPECT_TRUE(posted.empty());
            continue;
        }
        EXPECT_FALSE(passed);
        // Exactly one message is required before its fields are read, so an empty list ends the
        // test instead of being indexed.
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].kind, MSG_KIND_ERROR);
        EXPECT_EQ(posted[0].user_text, c.error);
    }
}

// A name that fails the check leaves the environment as it was.
TEST_F(ASMDBG_TEMP_DIR_TEST, InitDebugEnvRefusesABadProjectName) {
    ASMDBG_DEBUG_ENV* const env = ASMDBG_DEBUG_ENV::get_instance();
    // A marker value: it would be overwritten if the call began to fill the environment before
    // checking the name.
    env->m_device_name = "kept";
    EXPECT_FALSE(asmdbg_init_debug_env("bad name!"));
    EXPECT_EQ(env->m_device_name, "kept");
    // No facade means that the call gave up before it opened a project.
    EXPECT_EQ(KASMDBG_FRAMEWORK::instance()->get_facade(), nullptr);
}

TEST_F(ASMDBG_TEMP_DIR_TEST, InitDebugEnvFillsTheEnvironment) {
    ASSERT_TRUE(asmdbg_test::write_fixture_project(m_dir));
    ASSERT_TRUE(asmdbg_init_debug_env((m_dir / "top").c_str()));
    ASMDBG_DEBUG_ENV const* const env = ASMDBG_DEBUG_ENV::get_instance();
    ASSERT_NE(env->m_atom_netlist, nullptr);
    // Compares pointers: the environment refers to the design's own netlist and not to a copy.
    EXPECT_EQ(env->m_atom_netlist,
              KHD_ROOT::get().get_design("")->get_database()->get_chip_entry()->get_atom_netlist());
    ASSERT_NE(env->m_die_info, nullptr);
    std::vector<int> const& order = env->m_die_info->get_load_order();
    // The order of dies 4 and 2 is compared through their iterators, after both are known to be
    // present. Die 4 must load first, so the list is not simply sorted by number.
    auto const four = std::find(order.begin(), order.end(), 4);
    auto const two = std::find(order.begin(), order.end(), 2);
    ASSERT_NE(four, order.end());
    ASSERT_NE(two, order.end());
    EXPECT_LT(four, two);
    EXPECT_NE(env->m_pad_info, nullptr);
    EXPECT_NE(env->m_pkg_info, nullptr);
    EXPECT_EQ(env->m_device_name, "SYN_J300");
    EXPECT_EQ(env->m_part_name, "SYN_J300_C1");
    EXPECT_EQ(env->m_chip_path.fullpath(), (m_dir / "top").string());
    // The project this call opened is closed again.
    EXPECT_FALSE(ACF_MANAGER::get_acf_manager()->is_project_open());
    // The proxy still knows the chip although the project was closed, so later flows can use the
    // loaded design.
    EXPECT_EQ(ASMDBG_COMPILER_PROXY::get_instance()->get_project_name(), "top");
    EXPECT_TRUE(ASMDBG_COMPILER_PROXY::get_instance()->bcm_data_available());
    // A second call loads again and overwrites the environment.
    ASSERT_TRUE(asmdbg_init_debug_env((m_dir / "top").c_str()));
    // The netlist is compared with a fresh lookup, since a pointer kept from the first load need
    // not be the current one.
    EXPECT_EQ(ASMDBG_DEBUG_ENV::get_instance()->m_atom_netlist,
              KHD_ROOT::get().get_design("")->get_database()->get_chip_entry()->get_atom_netlist());
}

TEST_F(ASMDBG_TEMP_DIR_TEST, DesignThatCannotBeLoaded) {
    // The folder holds a project file and nothing else, so the project can be found but there is
    // no compiled database to load.
    std::filesystem::create_directories(m_dir / "empty");
    std::ofstream(m_dir / "empty" / "top.ksf") << "FAMILY=Jadeon\n";
    // The failure is printed to standard output, so it is captured there and compared as a whole.
    // The capture is ended before the first check.
    testing::internal::CaptureStdout();
    bool const ok = asmdbg_init_debug_env((m_dir / "empty" / "top").c_str());
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_EQ(out,
              "ERROR: Fail to initialize KHD Database - ensure all earlier stages of the compiler have completed\n");
    // The failure path must close the project it opened, and the environment must not be left with
    // a netlist.
    EXPECT_FALSE(ACF_MANAGER::get_acf_manager()->is_project_open());
    EXPECT_EQ(ASMDBG_DEBUG_ENV::get_instance()->m_atom_netlist, nullptr);
}

TEST_F(ASMDBG_TEMP_DIR_TEST, ExecutePrintsTheBanner) {
    testing::internal::CaptureStdout();
    bool const ok = KASMDBG_FRAMEWORK::instance()->execute();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " _____DBG_____ running asmDBG \n");
    EXPECT_TRUE(ok);
    // Both write steps report success with no project open, and write_reports accepts a null
    // second argument.
    EXPECT_TRUE(KASMDBG_FRAMEWORK::instance()->write_reports(false, nullptr));
    EXPECT_TRUE(KASMDBG_FRAMEWORK::instance()->write_databases(false));
}

}  // namespace
