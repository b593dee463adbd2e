// Copy project: the dialog's defaults and questions, and the copy through
// the project package's Tcl commands (stubs that record their words and
// archive or restore as told) or the flow runner, with the checks of each
// step, the refused same folder and the rename.
#include "sys/mdb/mdb_copy_project_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_project_file.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/kui_app.h"
#include "platform/tcl/atcl.h"
#include "platform/thr/thr.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The project package's commands as the copy uses them: each records its
// words, the working folder and whether the temporary archive was there.
const char* const MDB_COPY_STUBS = R"tcl(
set ::calls {}
set ::archive_fails 0
set ::restore_writes 1
proc project_archive {name args} {
    lappend ::calls [list project_archive $name {*}$args [file exists $name]]
    if {$::archive_fails} { error "cannot archive" }
    set f [open $name w]; puts $f [glob *]; close $f
}
proc project_restore {name args} {
    lappend ::calls [list project_restore $name {*}$args]
    set dest [lindex $args end]
    if {$::restore_writes} { file mkdir $dest; file copy -force sample.kpf sample.ksf $dest }
}
)tcl";

// Sets up a project "sample" in the folder "my proj" of a temporary directory and replaces the
// package's Tcl commands with the stubs. The stubs use relative names such as sample.kpf, so they
// work only if the copy has made the project folder the working folder before calling them.
class MdbCopy : public ::testing::Test {
  public:
    void SetUp() override {
        // The working folder belongs to the whole process, so it is remembered here and put back
        // in TearDown.
        m_old_dir = fs::current_path();
        fs::current_path(m_dir.path());
        // An existing interpreter is reused. Evaluating the stubs again redefines both commands
        // and resets their variables, so calls recorded by an earlier test do not carry over.
        m_interp = atcl_get_interpreter() != nullptr ? atcl_get_interpreter() : atcl_create_interpreter();
        ASSERT_EQ(Tcl_Eval(m_interp, MDB_COPY_STUBS), TCL_OK);
        m_proj = m_dir / "my proj";
        fs::create_directories(m_proj);
        fs::copy_file(fs::path(MDB_TEST_SAMPLE_DIR) / "sample.ksf", m_proj / "sample.ksf");
        std::string error;
        ASSERT_TRUE(
            acf_write_project_file((m_proj / "sample.kpf").string(), ACF_PROJECT_FILE{{"sample"}, "sample"}, error));
        open_source();
        // Opening the source may itself leave messages or requests behind, so the recordings are
        // emptied after it.
        msg_capture_clear();
        msg_clear_question_answers();
        kui_clear_recorded_requests();
        cfg_clear_value("kui_use_flow_runner");
        // The flow engine answers success without producing files, so a copy through the runner
        // has to notice the missing archive by itself.
        kui_set_flow_engine_answer(true);
    }
    void TearDown() override {
        ACF_MANAGER::get_acf_manager()->close_project();
        // Leaves the temporary folder before m_dir is destroyed with the fixture and removes it.
        fs::current_path(m_old_dir);
        cfg_clear_value("kui_use_flow_runner");
        // Some tests register a frame that lives on their own stack, so the pointer must not carry
        // over into the next test.
        kui_set_main_frame_wnd(nullptr);
        msg_clear_question_answers();
    }

    void open_source() {
        ACF_MANAGER::get_acf_manager()->close_project();
        ASSERT_TRUE(ACF_MANAGER::get_acf_manager()->open_project(m_proj.string(), "sample", "sample", false, true, true,
                                                                 true, true, true));
    }
    // A failing script is reported but does not stop the test; the returned text is then Tcl's
    // error message.
    std::string tcl(const char* script) {
        EXPECT_EQ(Tcl_Eval(m_interp, script), TCL_OK) << Tcl_GetStringResult(m_interp);
        return Tcl_GetStringResult(m_interp);
    }
    // The messages posted, without the dialog's two questions.
    std::vector<std::string> message_ids() {
        std::vector<std::string> ids;
        // Questions are captured like other messages, so the two ids are skipped here, and an
        // empty list means the copy itself reported nothing.
        for (MSG_CAPTURED_MESSAGE const& m : msg_capture_messages())
            if (m.id != 296046 && m.id != 296047) ids.push_back(std::to_string(m.id));
        return ids;
    }
    // Runs the entry: the dialog's destination and name set, then OK.
    void run_copy(std::string const& destination, std::string const& name, bool open_new) {
        using ENTRY = void (*)(QWidget*);
        // The entry is looked up by name, so ENTRY has to match the real signature.
        auto const entry = mdb_test_entry<ENTRY>("mdb_dyn_copy_project_dlg");
        ASSERT_NE(entry, nullptr);
        // The handler is registered before the entry is called, because the entry does not return
        // until its modal dialog is finished. No answers are queued for the dialog's questions, so
        // callers with a missing destination rely on the unqueued answer letting the copy go on.
        mdb_when_modal([&](QDialog* d) {
            auto* const dialog = static_cast<MDB_COPY_PROJECT_DLG*>(d);
            // An empty destination keeps the proposed one.
            if (!destination.empty()) dialog->get_dest_dir()->set_text(destination.c_str());
            dialog->get_ui().m_project_text->setText(name.c_str());
            // The box starts out checked, so one click clears it.
            if (!open_new) dialog->get_ui().m_open_new_ck->click();
            dialog->get_ui().m_button_box->button(QDialogButtonBox::Ok)->click();
            // If OK did not close the dialog, it is rejected here; otherwise the entry would never
            // return.
            if (d->isVisible()) d->reject();
        });
        entry(nullptr);
    }

    FIO_TEMP_DIR m_dir{"mdb_copy"};
    fs::path m_old_dir, m_proj;
    Tcl_Interp* m_interp = nullptr;
};

TEST_F(MdbCopy, DefaultsAndTheOkRule) {
    MDB_COPY_PROJECT_DLG dialog(mdb_shell_parent());
    dialog.on_init_dialog();
    Ui_MDB_COPY_PROJECT_DLG const& ui = dialog.get_ui();
    EXPECT_EQ(dialog.windowTitle(), "Copy Project");
    mdb_expect_as_seen(dialog, "mdb_copy_project_dlg", QSize(),
                       {ui.des_dir_label, dialog.get_dest_dir(), ui.new_prj_label, ui.m_project_text, ui.m_open_new_ck,
                        ui.m_button_box},
                       {});
    // The proposal is the project's folder with "_copy" appended and a slash at the end.
    EXPECT_EQ(dialog.get_dest_text().toStdString(), (m_dir / "my proj_copy").string() + "/");
    EXPECT_EQ(ui.m_project_text->text(), "sample");
    EXPECT_TRUE(ui.m_open_new_ck->isChecked());
    QPushButton* const ok = ui.m_button_box->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(ok->isEnabled());
    ui.m_project_text->clear();
    EXPECT_FALSE(ok->isEnabled());
    // The name is filled in again before the destination is emptied, so the empty destination
    // alone explains the disabled button.
    ui.m_project_text->setText("p2");
    dialog.get_dest_dir()->set_text("");
    EXPECT_FALSE(ok->isEnabled());
    afcq_queue_file_dialog_answers({{"/chosen/folder"}});
    dialog.on_browse_dir();
    // The chosen folder does not have to exist for OK to be enabled; existence is asked about when
    // OK is pressed.
    EXPECT_EQ(dialog.get_dest_text(), "/chosen/folder");
    EXPECT_TRUE(ok->isEnabled());
}

TEST_F(MdbCopy, AsksAboutAMissingDestinationAndOneHoldingAProject) {
    fs::create_directories(m_dir / "taken");
    // An empty project file named differently from "sample" is enough for the folder to count as
    // holding a project.
    std::ofstream(m_dir / "taken" / "other.kpf") << "";
    fs::create_directories(m_dir / "free");
    struct ROW {
        const char* destination;
        int answer;
        bool asks, accepted;
    };
    // "missing" is asked about twice, so refusing the first time must not create the folder.
    // "free" has No queued and is still accepted, which shows that the answer was not used.
    ROW const rows[] = {{"missing", MSG_ANSWER_NO, true, false},
                        {"missing", MSG_ANSWER_YES, true, true},
                        {"taken", MSG_ANSWER_NO, true, false},
                        {"taken", MSG_ANSWER_YES, true, true},
                        {"free", MSG_ANSWER_NO, false, true}};
    for (ROW const& row : rows) {
        msg_capture_clear();
        msg_queue_question_answers({row.answer});
        MDB_COPY_PROJECT_DLG dialog(nullptr);
        dialog.show();
        dialog.get_dest_dir()->set_text((m_dir / row.destination).string().c_str());
        dialog.get_ui().m_project_text->setText("sample");
        dialog.on_ok();
        EXPECT_EQ(msg_capture_messages().size(), row.asks ? 1u : 0u) << row.destination;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted) << row.destination;
        // Drops the answer the "free" row leaves unused.
        msg_clear_question_answers();
    }
}

TEST_F(MdbCopy, CopiesThroughTheProjectPackageRenamesAndOpensTheCopy) {
    std::string const dest = (m_dir / "my proj_copy").string() + "/";
    // The archive stub records as its last word whether the file already existed. The 0 expected
    // further down therefore shows that this stale archive was removed before the command ran.
    std::ofstream(m_proj / "sample_tmp_archive.kar") << "stale";
    run_copy("", "p2", true);
    EXPECT_TRUE(message_ids().empty());
    // The doubled backslash reaches Tcl as \n, so the recorded calls are joined by line breaks.
    // The braces around the destination are Tcl's list quoting, needed for the blank in "my
    // proj_copy".
    EXPECT_EQ(tcl("join $::calls \\n"),
              "project_archive sample_tmp_archive.kar -all_revisions -overwrite 0\n"
              "project_restore sample_tmp_archive.kar -overwrite -destination {" +
                  dest + "}");
    // The stub restores the project as sample.kpf, so p2.kpf can only come from the rename that
    // follows the restore.
    EXPECT_TRUE(fs::exists(dest + "p2.kpf"));
    EXPECT_FALSE(fs::exists(dest + "sample.kpf"));
    EXPECT_FALSE(fs::exists(m_proj / "sample_tmp_archive.kar"));
    EXPECT_EQ(fs::current_path(), m_dir.path());
    // The source is closed before the copy is opened. The proposed destination already ends in a
    // slash and the request adds another, hence the double slash before p2.kpf.
    EXPECT_EQ(kui_recorded_requests(),
              (std::vector<std::string>{"close_project", "open_project " + dest + "/p2.kpf "}));
    EXPECT_EQ(ACF_MANAGER::get_acf_manager()->get_project_name(), "p2");
}

TEST_F(MdbCopy, WithoutOpenNewTheSourceStaysOpenAndADestinationInsideItIsAllowed) {
    // The destination lies inside the source project. Only the identical folder is refused, as the
    // failure table below shows.
    std::string const dest = (m_proj / "sub").string();
    run_copy(dest, "sample", false);
    EXPECT_TRUE(message_ids().empty());
    EXPECT_TRUE(fs::exists(dest + "/sample.kpf"));
    // With the box cleared, neither a close nor an open is requested.
    EXPECT_TRUE(kui_recorded_requests().empty());
    EXPECT_EQ(ACF_MANAGER::get_acf_manager()->get_project_path(), m_proj.string());
}

TEST_F(MdbCopy, FailuresAreReportedAndKeepTheSourceOpen) {
    // setup is Tcl run before the copy, runner selects the flow runner, frame says whether a main
    // frame is registered, and runs tells whether a package command is expected to be called at
    // all.
    struct ROW {
        const char* what;
        std::string destination;
        const char* setup;
        bool runner, frame;
        bool runs;
    };
    std::string const proj = m_proj.string();
    // The first three rows spell one folder in different ways. The folder "sub" does not exist, so
    // the comparison has to resolve "proj/sub/.." without relying on it.
    ROW const rows[] = {
        {"the same folder with a trailing slash", proj + "/", "", false, false, false},
        {"the same folder without it", proj, "", false, false, false},
        {"the same folder through ..", proj + "/sub/..", "", false, false, false},
        {"the archive fails", (m_dir / "c1").string(), "set ::archive_fails 1", false, false, true},
        {"the restore leaves no project", (m_dir / "c2").string(), "set ::restore_writes 0", false, false, true},
        {"the runner without a main frame", (m_dir / "c3").string(), "", true, false, false},
        {"the runner leaves no archive", (m_dir / "c4").string(), "", true, true, false},
    };
    KUI_MAIN_FRAME_WND frame("sample");
    for (ROW const& row : rows) {
        SCOPED_TRACE(row.what);
        // Undoes the previous row's setup; otherwise archive_fails would still be 1 when the
        // restore row runs.
        tcl("set ::calls {}; set ::archive_fails 0; set ::restore_writes 1");
        tcl(row.setup);
        cfg_set_value("kui_use_flow_runner", row.runner ? "on" : "off");
        kui_set_main_frame_wnd(row.frame ? &frame : nullptr);
        msg_capture_clear();
        kui_clear_recorded_requests();
        run_copy(row.destination, "p2", true);
        EXPECT_EQ(message_ids(), std::vector<std::string>{"296048"});  // COPY_PROJECT_FAIL
        EXPECT_EQ(!tcl("set ::calls").empty(), row.runs);
        // A run_flow_engine request may appear in the runner rows, but a close or open request
        // would mean the source was given up before the copy had succeeded.
        for (std::string const& request : kui_recorded_requests())
            EXPECT_TRUE(request.rfind("run_flow_engine", 0) == 0) << request;
        EXPECT_EQ(ACF_MANAGER::get_acf_manager()->get_project_path(), proj);
        // In the restore row the archive was really written, so this also checks the cleanup after
        // a failure.
        EXPECT_FALSE(fs::exists(m_proj / "sample_tmp_archive.kar"));
        EXPECT_EQ(fs::current_path(), m_dir.path());
    }
}

TEST_F(MdbCopy, TheRunnerStopsAfterAnArchiveLineThatLeftNoArchive) {
    cfg_set_value("kui_use_flow_runner", "on");
    KUI_MAIN_FRAME_WND frame("sample");
    kui_set_main_frame_wnd(&frame);
    // The quotes, blanks and backslash belong to the destination, which the archive line does not
    // contain.
    std::string const dest = (m_dir / "a \"b\" c\\d").string();
    run_copy(dest, "sample", true);
    std::vector<std::string> lines;
    std::string const prefix = "run_flow_engine no_done_status flow_definition:no_done_status parameters:flow_command=";
    // Keeps the flow command alone: the prefix is cut off in front and two closing characters at
    // the end.
    for (std::string const& request : kui_recorded_requests())
        if (request.rfind(prefix, 0) == 0)
            lines.push_back(request.substr(prefix.size(), request.size() - prefix.size() - 2));
    ASSERT_EQ(lines.size(), 1u);  // no archive was written, so the restore does not run
    EXPECT_EQ(lines[0],
              "velmora_sh --ipc_mode --disable_all_banners --kar -all_revisions -output sample_tmp_archive.kar sample");
}

}  // namespace
