// The Clean Project dialog: the OK rule over the revision list, the
// invalid-name message, and the two request forms.
#include "sys/mdb/mdb_clean_project_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_project_file.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/shell/kui_app.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test runs on a project of three revisions, top, Fast_Fit and r2, with top current. The open
// project, captured messages, recorded requests, runner setting and main frame outlive a single
// test, so the fixture resets them around each one.
class MdbClean : public ::testing::Test {
  public:
    void SetUp() override {
        ACF_MANAGER::get_acf_manager()->close_project();
        fs::copy_file(fs::path(MDB_TEST_SAMPLE_DIR) / "sample.ksf", m_dir / "top.ksf");
        std::string error;
        ASSERT_TRUE(
            acf_write_project_file(m_dir.at("top.kpf"), ACF_PROJECT_FILE{{"top", "Fast_Fit", "r2"}, "top"}, error));
        ASSERT_TRUE(ACF_MANAGER::get_acf_manager()->open_project(m_dir.string(), "top", "", false, true, true, true,
                                                                 true, true));
        // Cleared only after the project is open, so that anything posted while opening it can't
        // upset a test that counts messages exactly.
        msg_capture_clear();
        kui_clear_recorded_requests();
        cfg_clear_value("kui_use_flow_runner");
    }
    void TearDown() override {
        ACF_MANAGER::get_acf_manager()->close_project();
        cfg_clear_value("kui_use_flow_runner");
        // A test may have registered a frame that is local to its body. That frame is already
        // destroyed when this runs, so the pointer must not stay registered.
        kui_set_main_frame_wnd(nullptr);
    }

    FIO_TEMP_DIR m_dir{"mdb_clean"};
};

TEST_F(MdbClean, OkFollowsTheWildcardMatchOfTheRevisionNames) {
    MDB_CLEAN_PROJECT_DLG dialog(mdb_shell_parent());
    Ui_MDB_CLEAN_PROJECT_DLG const& ui = dialog.get_ui();
    EXPECT_EQ(dialog.windowTitle(), "Clean Project");
    mdb_expect_as_seen(dialog, "mdb_clean_project_dlg", QSize(),
                       {ui.m_clean_all, ui.m_clean_revision, ui.m_revision_name, ui.label, ui.m_ok_button,
                        ui.m_cancel_button, ui.m_help_button},
                       {});
    EXPECT_EQ(dialog.get_revisions(), (QStringList{"top", "Fast_Fit", "r2"}));
    EXPECT_TRUE(ui.m_clean_revision->isChecked());
    EXPECT_EQ(ui.m_revision_name->currentText(), "*");
    EXPECT_TRUE(ui.m_ok_button->isEnabled());
    struct ROW {
        const char* text;
        bool ok;
    };
    // A pattern must match a whole name, and case is ignored: "fast_fit" finds Fast_Fit and "r?"
    // finds r2, but "r" finds nothing because r2 has one more character. "?" fails since no
    // revision has a one-letter name.
    ROW const rows[] = {{"*", true},  {"fast_fit", true}, {"F*", true}, {"r?", true},
                        {"r", false}, {"top2", false},    {"?", false}, {"", false}};
    for (ROW const& row : rows) {
        ui.m_revision_name->setEditText(row.text);
        EXPECT_EQ(ui.m_ok_button->isEnabled(), row.ok) << row.text;
    }
    // The field still holds the empty text of the last row, so OK can be enabled here only through
    // the choice of all revisions. Going back to the single revision applies the pattern rule
    // again and disables it.
    ui.m_clean_all->click();
    EXPECT_FALSE(ui.m_revision_name->isEnabled());
    EXPECT_TRUE(ui.m_ok_button->isEnabled());
    ui.m_clean_revision->click();
    EXPECT_TRUE(ui.m_revision_name->isEnabled());
    EXPECT_FALSE(ui.m_ok_button->isEnabled());
}

TEST_F(MdbClean, AnInvalidNameIsRefusedAndKeptInTheField) {
    MDB_CLEAN_PROJECT_DLG dialog(nullptr);
    // Shown first, so that the visibility check below can tell whether the refusal left the dialog
    // open.
    dialog.show();
    dialog.get_ui().m_revision_name->setEditText("nothing*");
    // The slot is called directly because this text disables OK, and a click on a disabled button
    // does nothing.
    dialog.on_m_ok_button_clicked();
    std::vector<MSG_CAPTURED_MESSAGE> const messages = msg_capture_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].user_text, "The revision name is not valid.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.get_ui().m_revision_name->currentText(), "nothing*");
    // Still the three revisions: the refused text was not added to the list.
    EXPECT_EQ(dialog.get_ui().m_revision_name->count(), 3);
    EXPECT_TRUE(kui_recorded_requests().empty());
}

TEST_F(MdbClean, HandsThePatternToTheRunnerOrTheApplication) {
    struct ROW {
        const char* what;
        bool all;
        const char* pattern;
        bool runner, frame;
        std::vector<std::string> requests;
    };
    // For all revisions the runner gets "*", while the direct form passes an empty pattern, hence
    // the two blanks after 15. With the runner on but no frame, the dialog is still accepted and
    // nothing is requested.
    ROW const rows[] = {
        {"all, runner",
         true,
         "",
         true,
         true,
         {"emit_run_flow_engine clean_project flow_definition:clean_project parameters:revision=* 0"}},
        {"a pattern, runner",
         false,
         "f*",
         true,
         true,
         {"emit_run_flow_engine clean_project flow_definition:clean_project parameters:revision=f* 0"}},
        {"runner without frame", false, "top", true, false, {}},
        {"all, direct", true, "", false, false, {"app_start_flow 15  1 0 1"}},
        {"a pattern, direct", false, "r?", false, false, {"app_start_flow 15 r? 1 0 1"}},
    };
    KUI_MAIN_FRAME_WND frame("top");
    for (ROW const& row : rows) {
        cfg_set_value("kui_use_flow_runner", row.runner ? "on" : "off");
        kui_set_main_frame_wnd(row.frame ? &frame : nullptr);
        kui_clear_recorded_requests();
        // A new dialog for each row starts again with the single revision chosen, so no choice or
        // text carries over.
        MDB_CLEAN_PROJECT_DLG dialog(nullptr);
        if (row.all)
            dialog.get_ui().m_clean_all->click();
        else
            dialog.get_ui().m_revision_name->setEditText(row.pattern);
        dialog.get_ui().m_ok_button->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << row.what;
        EXPECT_EQ(kui_recorded_requests(), row.requests) << row.what;
    }
}

}  // namespace
