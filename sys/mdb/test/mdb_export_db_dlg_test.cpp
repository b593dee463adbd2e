// The Export-database and Import-database dialogs: the snapshots offered
// from the stored paths, the suffix, the outputs on OK and Cancel, the
// import dialog's default button and flags, and the checked path setters.
#include "sys/mdb/mdb_export_db_dlg.h"

#include "platform/dbmui/dbmui_manager.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/kdb_path_sys.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/kui_app.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <string>
#include <vector>

namespace {

// The seven elements are positional: the snapshot is element 4, the iteration element 5 and the
// model element 6. The defaults give a path of design "top" that counts for the export, so a row
// changes only what it is about.
KDB_PATH mdb_path(std::string const& snapshot, std::string const& model = "names", std::string const& top = "top") {
    return KDB_PATH({top, "rev", "", "", snapshot, "1", model});
}

// The dialogs take the design and the main frame from process-wide places, so the fixture fills
// these before each test and empties them afterwards.
class MdbDatabaseDlg : public ::testing::Test {
  public:
    void SetUp() override {
        DBMUI_MANAGER* const dbmui = DBMUI_MANAGER::get_dbmui_manager(0);
        dbmui->reset();
        dbmui->set_has_design(true);
        // The open design's own path differs from the stored ones in snapshot, iteration and
        // model. It shares the top name, and paths under another top name are not offered.
        dbmui->design().set_root_path(KDB_PATH({"top", "rev", "", "", "placed", "3", "cdb"}));
        kui_set_main_frame_wnd(&m_frame);
        msg_capture_clear();
    }
    void TearDown() override {
        // The frame is a member of this fixture, so the global pointer to it must be gone before
        // the fixture is destroyed.
        kui_set_main_frame_wnd(nullptr);
        DBMUI_MANAGER::get_dbmui_manager(0)->reset();
    }
    // Replaces the whole list, so each call stands alone and nothing from an earlier row remains.
    void store(std::vector<KDB_PATH> paths) {
        DBMUI_MANAGER::get_dbmui_manager(0)->design().get_database()->stored_paths() = std::move(paths);
    }
    QStringList offered(MDB_EXPORT_DB_DLG const& dialog) {
        QStringList items;
        for (int i = 0; i < dialog.get_ui().ssComboBox->count(); ++i) items << dialog.get_ui().ssComboBox->itemText(i);
        return items;
    }

    KUI_MAIN_FRAME_WND m_frame{"top"};
};

// A snapshot takes its place in the list where it is first stored, and later repeats are ignored:
// final, placed, synthesized, final gives final, synthesized, because "placed" is not exportable.
TEST_F(MdbDatabaseDlg, OffersEachExportableSnapshotStoredOnceWithItsSuffix) {
    struct ROW {
        const char* what;
        std::vector<KDB_PATH> paths;
        QStringList offered;
    };
    ROW const rows[] = {
        {"synthesized only", {mdb_path("synthesized")}, {"synthesized"}},
        {"each once, in listed order",
         {mdb_path("final"), mdb_path("placed"), mdb_path("synthesized"), mdb_path("final")},
         {"final", "synthesized"}},
        {"other models and designs do not count",
         {mdb_path("final", "cdb"), mdb_path("final", "names", "other"), mdb_path("synthesized")},
         {"synthesized"}},
    };
    for (ROW const& row : rows) {
        store(row.paths);
        MDB_EXPORT_DB_DLG dialog("/exports/top.kdb", nullptr);
        EXPECT_EQ(offered(dialog), row.offered) << row.what;
        // The suffix of the first snapshot goes between the name and its extension:
        // "/exports/top.kdb" with "final" first becomes "/exports/top_final.kdb".
        EXPECT_EQ(dialog.get_path_field()->text(), "/exports/top_" + row.offered.first() + ".kdb") << row.what;
    }
    store({mdb_path("synthesized"), mdb_path("final")});
    MDB_EXPORT_DB_DLG dialog("/exports/top.kdb", mdb_shell_parent());
    Ui_MDB_EXPORT_DB_DLG const& ui = dialog.get_ui();
    EXPECT_EQ(dialog.windowTitle(), "Export Design");
    // At its 638x158 the wrapped explanation is whole, and so it is when the
    // dialog is made narrower: the dialog grows instead.
    mdb_expect_as_seen(
        dialog, "mdb_export_db_dlg", QSize(638, 158),
        {ui.descriptionLabel, ui.ssLabel, ui.ssComboBox, ui.dirLabel, dialog.get_path_field(), ui.buttonBox}, {});
    dialog.get_path_field()->set_text("/mine/edited.kdb");
    // Index 1 is "final", since "synthesized" was stored first. The name is built again from the
    // path given to the constructor, so the edited text is lost.
    ui.ssComboBox->setCurrentIndex(1);
    EXPECT_EQ(dialog.get_path_field()->text(), "/exports/top_final.kdb");
    QPushButton* const ok = ui.buttonBox->button(QDialogButtonBox::Ok);
    // A path that ends in a slash names a directory but no file, which is not enough to enable OK.
    dialog.get_path_field()->set_text("/exports/");
    EXPECT_FALSE(ok->isEnabled());
    dialog.get_path_field()->set_text("/exports/x");
    EXPECT_TRUE(ok->isEnabled());
    m_frame.set_ready_for_test(false);
    // Both snapshots are still stored, so the empty list comes from the main frame not being
    // ready.
    MDB_EXPORT_DB_DLG not_ready("/exports/top.kdb", nullptr);
    EXPECT_EQ(not_ready.get_ui().ssComboBox->count(), 0);
    m_frame.set_ready_for_test(true);
}

TEST_F(MdbDatabaseDlg, TheEntryRefusesWithoutAnExportableSnapshotAndWritesItsOutputs) {
    using ENTRY = void (*)(QWidget*, std::string const&, std::string*, std::string*);
    auto const entry = mdb_test_entry<ENTRY>("mdb_dyn_export_db_dlg");
    ASSERT_NE(entry, nullptr);
    std::string path = "unchanged", snapshot = "unchanged";
    store({mdb_path("placed"), mdb_path("routed")});
    // No modal handler is set up, because the entry must report its message and return without
    // opening the dialog. Neither "placed" nor "routed" can be exported.
    entry(nullptr, "/e/top.kdb", &path, &snapshot);
    ASSERT_EQ(msg_capture_messages().size(), 1u);
    EXPECT_EQ(msg_capture_messages()[0].id, 18583u);  // EXPORT_DESIGN_REQUIRES_SUCCESSFUL_SYNTHESIS
    EXPECT_EQ(path, "unchanged");
    DBMUI_MANAGER::get_dbmui_manager(0)->set_has_design(false);
    // Cleared so that the count below belongs to this call alone and not to the previous refusal.
    msg_capture_clear();
    entry(nullptr, "/e/top.kdb", &path, &snapshot);
    EXPECT_EQ(msg_capture_messages().size(), 1u);
    DBMUI_MANAGER::get_dbmui_manager(0)->set_has_design(true);

    store({mdb_path("final")});
    // The handler has to be in place before the entry is called, since the entry does not return
    // until its dialog has closed.
    mdb_when_modal([](QDialog* d) { static_cast<MDB_EXPORT_DB_DLG*>(d)->get_ui().buttonBox->rejected(); });
    entry(nullptr, "/e/top.kdb", &path, &snapshot);
    EXPECT_EQ(path, "unchanged");
    // The snapshot is written on Cancel too; only the path is kept back until OK. A caller
    // therefore cannot tell from the snapshot whether the user agreed.
    EXPECT_EQ(snapshot, "final");
    mdb_when_modal([](QDialog* d) { static_cast<MDB_EXPORT_DB_DLG*>(d)->get_ui().buttonBox->accepted(); });
    entry(nullptr, "/e/top.kdb", &path, &snapshot);
    EXPECT_EQ(path, "/e/top_final.kdb");
}

TEST_F(MdbDatabaseDlg, ImportStartsWithCancelAsDefaultAndAlwaysSetsItsFlags) {
    MDB_IMPORT_DB_DLG dialog("/ignored/x.kdb", mdb_shell_parent());
    Ui_MDB_IMPORT_DB_DLG const& ui = dialog.get_ui();
    EXPECT_EQ(dialog.windowTitle(), "Import Design");
    mdb_expect_as_seen(dialog, "mdb_import_db_dlg", QSize(),
                       {ui.descriptionLabel, ui.dirLabel, dialog.get_path_field(), ui.overwrite_checkbox, ui.buttonBox},
                       {});
    // Asked relative to the dialog, so the answer does not depend on whether the dialog itself is
    // on screen.
    EXPECT_FALSE(ui.timing_analysis_checkbox->isVisibleTo(&dialog));
    // The path given to the constructor is not taken over, unlike in the export dialog.
    EXPECT_TRUE(dialog.get_path_field()->text().isEmpty());
    QPushButton* const ok = ui.buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* const cancel = ui.buttonBox->button(QDialogButtonBox::Cancel);
    EXPECT_FALSE(ok->isEnabled());
    // OK is disabled while the path is empty, so Enter falls to Cancel. The default moves to OK
    // with the first usable path and back again when the field is cleared.
    EXPECT_TRUE(cancel->isDefault());
    dialog.get_path_field()->set_text("/in/top.kdb");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(ok->isDefault());
    dialog.get_path_field()->set_text("");
    EXPECT_TRUE(cancel->isDefault());

    using ENTRY = void (*)(QWidget*, std::string const&, std::string*, bool*, bool*);
    auto const entry = mdb_test_entry<ENTRY>("mdb_dyn_import_db_dlg");
    ASSERT_NE(entry, nullptr);
    std::string path = "unchanged";
    // Both start opposite to the values expected after the first call, so a flag that was not
    // written would be noticed.
    bool timing = true, overwrite = false;
    mdb_when_modal([](QDialog* d) {
        auto* const import = static_cast<MDB_IMPORT_DB_DLG*>(d);
        import->get_ui().overwrite_checkbox->setChecked(true);
        import->get_ui().buttonBox->rejected();
    });
    entry(nullptr, "/ignored", &path, &timing, &overwrite);
    EXPECT_EQ(path, "unchanged");
    // The call ended with Cancel, and still both flags were written; only the path waits for OK.
    EXPECT_FALSE(timing);
    EXPECT_TRUE(overwrite);
    mdb_when_modal([](QDialog* d) {
        auto* const import = static_cast<MDB_IMPORT_DB_DLG*>(d);
        import->get_path_field()->set_text("/in/top.kdb");
        import->get_ui().buttonBox->accepted();
    });
    entry(nullptr, "/ignored", &path, &timing, &overwrite);
    EXPECT_EQ(path, "/in/top.kdb");
    // The box ticked in the first dialog is not remembered: the second one starts unticked and
    // overwrites the true left by the first call.
    EXPECT_FALSE(overwrite);
}

TEST(MdbKdbPath, KeepsItsTextLengthAndChecksIterationAndModel) {
    KDB_PATH path({"top", "rev", "a", "b", "final", "12", "names"});
    // Seven elements with 20 characters in all, plus the six separators between them, make 26.
    EXPECT_EQ(path.get_text_length(), 3u + 3 + 1 + 1 + 5 + 2 + 5 + 6);
    path.clear_right_of(3);
    // Elements 0 to 3 stay, with 8 characters. The six separators still count although the
    // elements after them are empty, which gives 14.
    EXPECT_EQ(path.get_text_length(), 3u + 3 + 1 + 1 + 6);
    EXPECT_EQ(path.get_element(4), "");
    struct ROW {
        const char* iteration;
        bool ok;
    };
    // An iteration may be empty, a single "*" or a decimal number without a leading zero, so "0"
    // and "10" pass while "01" does not.
    ROW const iterations[] = {{"", true},    {"*", true},  {"0", true},   {"7", true},  {"10", true},
                              {"01", false}, {"x", false}, {"1a", false}, {"**", false}};
    for (ROW const& row : iterations) {
        if (row.ok) {
            EXPECT_NO_THROW(kdb_path_set_iteration(path, row.iteration)) << row.iteration;
            continue;
        }
        try {
            kdb_path_set_iteration(path, row.iteration);
            // Reached only when the setter accepts a value that it should have refused.
            ADD_FAILURE() << row.iteration;
        } catch (MSG_INTERNAL_ERROR_EXCEPTION const& error) {
            EXPECT_NE(
                std::string(error.what()).find(std::string("Iteration is not numeric: \"") + row.iteration + "\""),
                std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find("h/kdb_path_sys"), std::string::npos) << error.what();
        }
    }
    // The check on the model goes by the form of the text: "42" is refused, yet "042" is accepted.
    EXPECT_THROW(kdb_path_set_model(path, "42"), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_NO_THROW(kdb_path_set_model(path, "042"));
    EXPECT_NO_THROW(kdb_path_set_model(path, "names"));
    // The refused values changed nothing, so the iteration is still "10", the last one accepted,
    // and the model is "names": 14 + 5 + 2 = 21.
    EXPECT_EQ(path.get_text_length(), 3u + 3 + 1 + 1 + 6 + 5 + (sizeof("10") - 1));
}

}  // namespace
