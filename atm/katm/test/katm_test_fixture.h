// Shared fixture of design_db_tool's tests: a fresh framework object, design
// database and settings manager per test, a temporary project directory with
// a settings file and (optionally) a compiled design, and runs of the program
// function on a command line.
#pragma once

#include "atm/katm/katm_framework.h"
#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/kexe/kexe.h"
#include "suite/khd/khd.h"
#include "platform/msg/msg.h"
#include "platform/tcl/atcl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

class KatmFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        reset_process_state();
        m_temp.emplace("katm_test");
        m_dir = m_temp->path();
        ::setenv("DD_TCL_INTERNAL_DIR", (std::filesystem::path(KATM_SOURCE_DIR) / "test/tcl/internal").c_str(), 1);
        // The scripts run in this interpreter, which outlives each run, so the
        // test can read what they recorded.
        if (atcl_get_interpreter() == nullptr) atcl_create_interpreter();
    }
    void TearDown() override {
        reset_process_state();
        m_temp.reset();
        msg_set_stderr_echo(m_echo);
    }

    static void reset_process_state() {
        KATM_FRAMEWORK::instance()->reset_for_test();
        KHD_ROOT::get().reset();
        ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
        acf->close_project();
        acf->set_bypass_project_open_failure_status(false);
        KCU_FRAMEWORK::clear_assignments_for_test();
        DMGR_UTILITY::set_current_device(nullptr);
        cfg_clear_value("pro_allow_all_back_annotation");
        cfg_clear_value("katm_back_annotate_delay_chains_with_rcf");
        (void)kexe_tcl_get_args_list();
        msg_capture_clear();
        if (Tcl_Interp* interp = atcl_get_interpreter()) Tcl_UnsetVar(interp, "katm_test_runs", TCL_GLOBAL_ONLY);
    }

    // The project "top" in the temporary directory, as the command line names it.
    std::string project() const { return (m_dir / "top").string(); }

    // Writes the revision's settings file "top.ksf" with the given lines.
    void write_settings(std::vector<std::string> const& lines) const {
        std::ofstream out(m_dir / "top.ksf");
        for (auto const& line : lines) out << line << "\n";
    }

    // Commits a compiled design for `family` and `device` (no netlist).
    void write_design(DEV_FAMILY_ENUM family, std::string const& device, int compile_status = 4) const {
        CMP_FACADE facade(m_dir.string(), "top", "top");
        KHD_ROOT& root = KHD_ROOT::get();
        ASSERT_TRUE(root.bind_facade(&facade));
        KHD_DATABASE* db = root.get_design("")->get_database();
        db->set_compiled_for("top", family, device);
        db->get_current_view()->get_revision_namespace()->set_compile_status(compile_status, true);
        ASSERT_TRUE(db->commit());
        root.reset();
    }

    // Runs the program function on the words (the program name is added).
    static int run(std::vector<std::string> words) {
        words.insert(words.begin(), "design_db_tool");
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        return katm_main(int(words.size()), argv.data());
    }

    static std::vector<unsigned> posted_ids() {
        std::vector<unsigned> ids;
        for (auto const& m : msg_capture_messages())
            if (m.kind == MSG_KIND_ERROR || m.kind == MSG_KIND_WARNING || m.kind == MSG_KIND_INFO) ids.push_back(m.id);
        return ids;
    }
    static std::string posted_text(unsigned id) {
        for (auto const& m : msg_capture_messages())
            if (m.id == id) return m.user_text;
        return std::string();
    }

    // The scripts the Tcl stand-ins recorded: {script file, words...} per run.
    static std::vector<std::vector<std::string>> script_runs() {
        std::vector<std::vector<std::string>> runs;
        Tcl_Interp* interp = atcl_get_interpreter();
        if (interp == nullptr) return runs;
        Tcl_Obj* list = Tcl_GetVar2Ex(interp, "katm_test_runs", nullptr, TCL_GLOBAL_ONLY);
        if (list == nullptr) return runs;
        int n = 0;
        Tcl_Obj** items = nullptr;
        Tcl_ListObjGetElements(interp, list, &n, &items);
        for (int i = 0; i < n; ++i) {
            int m = 0;
            Tcl_Obj** parts = nullptr;
            Tcl_ListObjGetElements(interp, items[i], &m, &parts);
            std::vector<std::string> run{Tcl_GetString(parts[0])};
            int k = 0;
            Tcl_Obj** words = nullptr;
            Tcl_ListObjGetElements(interp, parts[1], &k, &words);
            for (int j = 0; j < k; ++j) run.emplace_back(Tcl_GetString(words[j]));
            runs.push_back(std::move(run));
        }
        return runs;
    }

    std::optional<FIO_TEMP_DIR> m_temp;
    std::filesystem::path m_dir;
    bool m_echo = true;
};
