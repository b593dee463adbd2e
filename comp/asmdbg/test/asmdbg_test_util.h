// Shared pieces of the debug-flow tests: a fresh temporary folder as the
// current directory for each test, the internal-error expectation, file
// reading, and the reset of the process-wide objects a test touched.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "comp/asmdbg/asmdbg_compiler_proxy.h"
#include "comp/asmdbg/asmdbg_debug_env.h"
#include "comp/asmdbg/asmdbg_main.h"
#include "platform/acf/acf_manager.h"
#include "platform/acf/pjc_project.h"
#include "platform/gen/gen_process.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/ver/ver.h"
#include "suite/cut/cut_atom_io.h"
#include "suite/khd/khd.h"

// `statement` reports the internal error `text` (the condition text).
#define ASMDBG_EXPECT_INTERNAL_ERROR(statement, text)                            \
    do {                                                                         \
        try {                                                                    \
            statement;                                                           \
            ADD_FAILURE() << "no internal error; expected \"" << (text) << "\""; \
        } catch (MSG_INTERNAL_ERROR_EXCEPTION const& asmdbg_error) {             \
            EXPECT_EQ(asmdbg_error.get_condition_text(), std::string(text));     \
        }                                                                        \
    } while (0)

namespace asmdbg_test {

inline std::string read_file(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test runs in a fresh temporary folder (the current directory), with
// the process-wide state of the debug command reset before and after.
class ASMDBG_TEMP_DIR_TEST : public testing::Test {
  public:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        char pattern[] = "/tmp/asmdbg_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        std::filesystem::current_path(m_dir);
        gen_set_current_date_and_time_for_test("Sat Dec 21 10:40:00 2024");
        reset_state();
    }
    void TearDown() override {
        reset_state();
        gen_set_current_date_and_time_for_test(nullptr);
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    static void reset_state() {
        ASMDBG_DEBUG_ENV* const env = ASMDBG_DEBUG_ENV::get_instance();
        env->clear_flow_history();
        env->m_atom_netlist = nullptr;
        env->m_die_info = nullptr;
        env->m_pad_info = nullptr;
        env->m_pkg_info = nullptr;
        env->m_device_name.clear();
        env->m_part_name.clear();
        env->m_chip_path = FIO_PATH();
        asmdbg_unload_project();
        KASMDBG_FRAMEWORK::instance()->release_databases();
        KASMDBG_FRAMEWORK::instance()->reset_run_for_test();
        KHD_ROOT::get().reset();
        if (ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager(); acf != nullptr && acf->is_project_open())
            acf->close_project();
        PJC_PROJECT::clear_current_project();
        CUT_ATOM_IO::clear_marks_for_test();
        msg_capture_clear();
    }
    std::filesystem::path m_dir;
    std::filesystem::path m_previous;
};

}  // namespace asmdbg_test
