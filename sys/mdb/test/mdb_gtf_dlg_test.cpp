// The Generate-Tcl-file dialog offscreen: its picture, the OK rules with the
// engine's results, the name field and the options stored for the next run.
#include "platform/acf/acf_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/cfgq_registry_key.h"
#include "platform/shell/kui_frame.h"
#include "sys/mdb/mdb_generate_tcl_file_dlg.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "ui_mdb_generate_tcl_file_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the dialog against a real project in a temporary folder and checks what an OK leaves
// behind: captured message ids, requests recorded for the shell frame and the script on disk. The
// project manager, the captures and the stored options outlive a single dialog, so the fixture
// resets them before each test and the table test clears its captures again for each row. Answers
// to questions and file dialogs are queued before the click that asks for them, because that click
// does not return until they are answered.
std::string mdb_read(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a fresh folder with a settings file but no open project; a test calls open()
// itself, so the case without a project can be tested too.
class MdbGtfDialog : public ::testing::Test {
  public:
    void SetUp() override {
        acf()->close_project();
        acf()->set_refuse_locks_for_test(false);
        msg_capture_clear();
        msg_clear_question_answers();
        kui_clear_recorded_requests();
        // Fixed starting options, open on and include off. Without them a test would see whatever
        // an earlier successful run stored.
        CFGQ_REGISTRY_KEY key(MDB_GTF_CFG_SUB_KEY);
        key.set_value(CFGQ_GTFQ_OPEN_GENERATED_FILE_STR, true);
        key.set_value(MDB_GTF_CFG_INCLUDE_DEFAULT_STR, false);
        std::ofstream(m_dir / "top.ksf") << "FAMILY=Jadeon\n";
    }
    void TearDown() override {
        // Lifted here as well, so that a test which ends early cannot leave the refusal on for the
        // next one.
        acf()->set_refuse_locks_for_test(false);
        acf()->close_project();
        msg_clear_question_answers();
    }
    static ACF_REVISION_MANAGER* acf() { return ACF_MANAGER::get_acf_manager(); }
    void open() { ASSERT_TRUE(acf()->open_project(m_dir.string(), "top", "top", false, true, true, true, true, true)); }
    // Debug messages are left out, so the expected id lists hold only the other kinds, in the
    // order they were posted.
    static std::vector<unsigned> posted_ids() {
        std::vector<unsigned> ids;
        for (auto const& record : msg_capture_messages())
            if (record.kind != MSG_KIND_DEBUG) ids.push_back(record.id);
        return ids;
    }
    static void click_ok(MDB_GENERATE_TCL_FILE_DLG& dialog) {
        dialog.ui().m_button_box->button(QDialogButtonBox::Ok)->click();
    }

    FIO_TEMP_DIR m_temp{"mdb_gtf_dlg"};
    // The canonical form matters because paths are compared as text: a temporary folder reached
    // through a symbolic link would otherwise have two spellings. m_temp must be declared first,
    // since this initialiser reads its path.
    fs::path m_dir = fs::canonical(m_temp.path());
};

TEST_F(MdbGtfDialog, ShowsItsControlsWithTheProjectsScriptName) {
    open();
    MDB_GENERATE_TCL_FILE_DLG dialog(mdb_shell_parent());
    Ui_MDB_GENERATE_TCL_FILE_DLG const& ui = dialog.ui();
    EXPECT_EQ(dialog.windowTitle(), "Generate Tcl File for Project");
    EXPECT_EQ(dialog.name_field()->text().toStdString(), (m_dir / "top.tcl").string());
    EXPECT_EQ(dialog.name_field()->dir_line_edit->objectName(), "file_name");
    // The buddy makes the label's shortcut key move the focus into the edit field.
    EXPECT_EQ(ui.label_1->buddy(), dialog.name_field()->dir_line_edit);
    EXPECT_TRUE(ui.m_open_ck->isChecked());
    EXPECT_FALSE(ui.m_include_ck->isChecked());
    mdb_expect_as_seen(dialog, "mdb_generate_tcl_file_dlg", QSize(),
                       {ui.label_2, ui.line, ui.label_1, dialog.name_field()->dir_line_edit,
                        dialog.name_field()->browse_button(), ui.m_open_ck, ui.m_include_ck, ui.m_button_box},
                       {});
}

// Each row is one press of OK with its own project state, name, target file and answers. The row
// "sub/other" shows the name rule: the folder part is dropped, .tcl is added and the script lands
// in the project folder as other.tcl.
TEST_F(MdbGtfDialog, OkActsOnTheNameAndTheEnginesResult) {
    std::string const before = "the user's own file\n";
    struct ROW {
        const char* what;
        bool project;
        std::string name;
        bool existing;  // the target exists before OK
        // 0 means that no question is expected, and nothing is queued.
        int answer;     // to the overwrite question
        bool refuse;    // the read lock
        std::vector<unsigned> ids;
        bool accepted;
        fs::path written;  // the script, when one is written
    };
    fs::path const top = m_dir / "top.tcl";
    ROW const rows[] = {
        {"empty name", true, "", false, 0, false, {296049}, false, {}},
        {"relative with a folder", true, "sub/other", false, 0, false, {}, true, m_dir / "other.tcl"},
        {"existing, answered no", true, top.string(), true, MSG_ANSWER_NO, false, {296050}, false, {}},
        {"existing, answered yes", true, top.string(), true, MSG_ANSWER_YES, false, {296050}, true, top},
        {"missing folder", true, (m_dir / "missing" / "x").string(), false, 0, false, {296052}, false, {}},
        {"lock refused, existing kept", true, top.string(), true, MSG_ANSWER_YES, true, {296050, 296051}, false, {}},
        {"no project", false, top.string(), false, 0, false, {296051}, false, {}},
    };
    for (ROW const& row : rows) {
        SCOPED_TRACE(row.what);
        // Closing first gives each row a new project state; the "no project" row then simply skips
        // open().
        acf()->close_project();
        if (row.project) open();
        // Removes what earlier rows wrote, so a script found after OK comes from this row.
        fs::remove_all(m_dir / "other.tcl");
        fs::remove_all(top);
        if (row.existing) std::ofstream(top) << before;
        msg_capture_clear();
        kui_clear_recorded_requests();
        if (row.answer != 0) msg_queue_question_answers({row.answer});
        MDB_GENERATE_TCL_FILE_DLG dialog(nullptr);
        dialog.show();
        dialog.name_field()->set_text(QString::fromStdString(row.name));
        // The focus starts on another control, so finding it on the name later proves that the
        // refusal moved it there.
        dialog.ui().m_open_ck->setFocus(Qt::OtherFocusReason);
        // Switched on only now, after open(), so the refusal meets the dialog's own lock and not
        // the opening of the project.
        acf()->set_refuse_locks_for_test(row.refuse);
        click_ok(dialog);
        acf()->set_refuse_locks_for_test(false);
        EXPECT_EQ(posted_ids(), row.ids);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted);
        EXPECT_EQ(dialog.isVisible(), !row.accepted);
        if (!row.accepted) {
            // Every refusal but the project's puts the focus on the name.
            bool const on_name = dialog.focusWidget() == dialog.name_field()->dir_line_edit;
            // 296051 is posted for a refused lock and for a missing project. Neither can be cured
            // by another name, so the focus stays where it was.
            EXPECT_EQ(on_name, row.ids.back() != 296051);
            EXPECT_TRUE(kui_recorded_requests().empty());
        }
        if (!row.written.empty()) {
            EXPECT_NE(mdb_read(row.written).find("export_assignments"), std::string::npos);
            // The request appears because the open box starts checked from the option stored in
            // SetUp.
            EXPECT_EQ(kui_recorded_requests(),
                      std::vector<std::string>{"open_file " + row.written.string() + " 1 0 1"});
        } else if (row.existing) {
            // The old content must survive both an answer of no and a lock refused after the
            // answer yes.
            EXPECT_EQ(mdb_read(top), before);
        } else {
            EXPECT_FALSE(fs::exists(top));
        }
        // A folder typed in the name is not created either.
        EXPECT_FALSE(fs::exists(m_dir / "sub"));
    }
}

TEST_F(MdbGtfDialog, NameFieldTakesTheTclExtensionAndTheBrowsedFile) {
    open();
    MDB_GENERATE_TCL_FILE_DLG dialog(nullptr);
    dialog.name_field()->set_text(QString::fromStdString((m_dir / "plain").string()));
    // Qt emits this signal on Return or when the field loses focus, not when text is set from
    // code, so the test emits it itself. The name plain then becomes plain.tcl.
    emit dialog.name_field()->dir_line_edit->editingFinished();
    EXPECT_EQ(dialog.name_field()->text().toStdString(), (m_dir / "plain.tcl").string());

    // A chosen file with another extension has it replaced, not extended: chosen.txt gives
    // chosen.tcl.
    afcq_queue_file_dialog_answers({{QString::fromStdString((m_dir / "chosen.txt").string())}});
    dialog.name_field()->browse_button()->click();
    EXPECT_EQ(dialog.name_field()->text().toStdString(), (m_dir / "chosen.tcl").string());
    afcq_queue_file_dialog_answers({{}});  // cancelled: the field stays
    dialog.name_field()->browse_button()->click();
    EXPECT_EQ(dialog.name_field()->text().toStdString(), (m_dir / "chosen.tcl").string());
}

TEST_F(MdbGtfDialog, OptionsAreStoredAfterASuccessfulRunOnly) {
    open();
    {
        MDB_GENERATE_TCL_FILE_DLG dialog(nullptr);
        dialog.ui().m_open_ck->click();
        dialog.ui().m_include_ck->click();
        // Both boxes were flipped, but a rejected dialog stores nothing, so the next one shows the
        // fixture's values again.
        dialog.reject();
    }
    {
        MDB_GENERATE_TCL_FILE_DLG dialog(nullptr);
        EXPECT_TRUE(dialog.ui().m_open_ck->isChecked());
        EXPECT_FALSE(dialog.ui().m_include_ck->isChecked());
        dialog.ui().m_open_ck->click();
        dialog.ui().m_include_ck->click();
        click_ok(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Proves that the include box reached the engine and not only the stored options.
        EXPECT_NE(mdb_read(m_dir / "top.tcl").find("# Including default assignments"), std::string::npos);
        // The open box is off in this run, so a successful OK asks for no file to be opened.
        EXPECT_TRUE(kui_recorded_requests().empty());
    }
    MDB_GENERATE_TCL_FILE_DLG dialog(nullptr);
    // A third dialog reads the pair stored by the accepted run: open off, include on, the reverse
    // of the start.
    EXPECT_FALSE(dialog.ui().m_open_ck->isChecked());
    EXPECT_TRUE(dialog.ui().m_include_ck->isChecked());
}

TEST_F(MdbGtfDialog, EntryRunsTheDialogModally) {
    open();
    // Queued before the entry is called, because the entry blocks in the dialog's own event loop;
    // the zero timer fires inside that loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<MDB_GENERATE_TCL_FILE_DLG*>(QApplication::activeModalWidget()))
            dialog->ui().m_button_box->button(QDialogButtonBox::Ok)->click();
    });
    mdb_test_entry<void (*)(QWidget*)>("mdb_dyn_start_gtf")(nullptr);
    EXPECT_TRUE(fs::exists(m_dir / "top.tcl"));
    // The name was not touched, so the script is the project's default top.tcl.
    EXPECT_EQ(kui_recorded_requests(),
              std::vector<std::string>{"open_file " + (m_dir / "top.tcl").string() + " 1 0 1"});
}

}  // namespace
