// The ECO script dialog: OK follows the field's text, every way out but OK
// hands back an empty path, and browsing fills the chosen file's full path.
#include "sys/mdb/mdb_eco_script_dlg.h"

#include "platform/fio/fio_path.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/kui_frame.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>

namespace {

using ECO_ENTRY = void (*)(QWidget*, FIO_PATH*);

// Fetches the button from the box, which owns it, so the pointer is good for as long as the dialog
// lives.
QPushButton* mdb_eco_ok(MDB_ECO_SCRIPT_DLG const& dialog) {
    return dialog.get_ui().m_button_box->button(QDialogButtonBox::Ok);
}

// Takes the field from empty to filled and back, so OK has to be switched off again as well as on.
TEST(MdbEcoScriptDlg, ShowsItsControlsAndEnablesOkByTheText) {
    MDB_ECO_SCRIPT_DLG dialog(mdb_shell_parent());
    Ui_MDB_ECO_SCRIPT_DLG const& ui = dialog.get_ui();
    EXPECT_EQ(dialog.windowTitle(), "Perform ECO Compilation");
    mdb_expect_as_seen(dialog, "mdb_eco_script_dlg", QSize(),
                       {ui.label_2, ui.label_1, ui.m_filename, ui.m_select_file, ui.m_button_box}, {});
    EXPECT_FALSE(mdb_eco_ok(dialog)->isEnabled());
    EXPECT_EQ(ui.m_select_file->size(), QSize(25, 25));
    // setText emits textChanged but not textEdited, so OK must follow changes made by code as well
    // as typing.
    ui.m_filename->setText("fix.tcl");
    EXPECT_TRUE(mdb_eco_ok(dialog)->isEnabled());
    // The name comes back relative, as it was entered, with no folder added.
    EXPECT_EQ(dialog.get_script_path().text(), "fix.tcl");
    ui.m_filename->clear();
    EXPECT_FALSE(mdb_eco_ok(dialog)->isEnabled());
}

// Each row types the same path and differs just in how the dialog ends. The path names a folder
// that need not exist: OK hands it back without asking for the file.
TEST(MdbEcoScriptDlg, OnlyOkHandsBackThePathAsTyped) {
    struct ROW {
        const char* how;
        std::function<void(QDialog*)> end;
        std::string path;
    };
    // Emits the button box's signal directly, which exercises the dialog's connection without a
    // mouse click.
    auto const ok = [](QDialog* d) { static_cast<MDB_ECO_SCRIPT_DLG*>(d)->get_ui().m_button_box->accepted(); };
    auto const cancel = [](QDialog* d) { static_cast<MDB_ECO_SCRIPT_DLG*>(d)->get_ui().m_button_box->rejected(); };
    // Escape and the close box bypass the button box, so they check the dialog's own rejection
    // path.
    auto const escape = [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); };
    auto const close_box = [](QDialog* d) { d->close(); };
    ROW const rows[] = {
        {"OK", ok, "no/such/dir/fix.tcl"},
        {"Cancel", cancel, ""},
        {"Escape", escape, ""},
        {"close box", close_box, ""},
    };
    auto const entry = mdb_test_entry<ECO_ENTRY>("mdb_eco_script_dlg");
    ASSERT_NE(entry, nullptr);
    for (ROW const& row : rows) {
        // Starts with a leftover value, so an empty result shows that the entry cleared the path
        // rather than left it alone.
        FIO_PATH path("left/over.tcl");
        // Has to be arranged before the entry is called, since the entry doesn't return until the
        // dialog has ended.
        mdb_when_modal([&](QDialog* d) {
            QTest::keyClicks(static_cast<MDB_ECO_SCRIPT_DLG*>(d)->get_ui().m_filename, "no/such/dir/fix.tcl");
            row.end(d);
        });
        entry(nullptr, &path);
        EXPECT_EQ(path.text(), row.path) << row.how;
    }
}

TEST(MdbEcoScriptDlg, BrowsingFillsTheFullPathAndACancelledChooserChangesNothing) {
    MDB_ECO_SCRIPT_DLG dialog(nullptr);
    QLineEdit* const field = dialog.get_ui().m_filename;
    kui_clear_recorded_requests();
    // Answers are used up in order: the first on_browse gets an empty list, meaning cancelled, and
    // the second gets one file.
    afcq_queue_file_dialog_answers({{}, {"/scripts/eco/../fix.tcl"}});
    field->setText("typed.tcl");
    dialog.on_browse();
    EXPECT_EQ(field->text(), "typed.tcl");
    dialog.on_browse();
    // The chosen path is normalised on the way in: "/scripts/eco/../fix.tcl" loses "eco/..".
    EXPECT_EQ(field->text(), "/scripts/fix.tcl");
    EXPECT_EQ(dialog.get_script_path().text(), "/scripts/fix.tcl");
    EXPECT_TRUE(mdb_eco_ok(dialog)->isEnabled());
    std::vector<std::string> const requests = kui_recorded_requests();
    // Both choosers were really opened, so the unchanged text after the first came from cancelling
    // it.
    EXPECT_EQ(requests, (std::vector<std::string>{"file_dialog Select File", "file_dialog Select File"}));
}

}  // namespace
