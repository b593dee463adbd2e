// The Remove-assignments dialog offscreen: its picture, the row and "All"
// rules, the OK rule, the device question and the run of the engine.
#include "platform/acf/acf_manager.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "sys/mdb/mdb_ras_remove_dlg.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "ui_mdb_remove_assignment_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Opens a small project of four assignments for each test and gives the tests short ways to check
// rows and read the dialog's selection, its OK button and the posted messages.
class MdbRasDialog : public ::testing::Test {
  public:
    void SetUp() override {
        acf()->close_project();
        msg_capture_clear();
        msg_clear_question_answers();
        // Forgets recorded compilation results, which live in a shared manager and would otherwise
        // enable the obsolete box in a later test.
        DBMUI_MANAGER::get_dbmui_manager(0)->reset();
        // The four assignments tell the cases apart: the runs below keep FAMILY and DEVICE, a
        // synthesis run removes SYNTHESIS_SEED, and PROJECT_OUTPUT_DIRECTORY goes just when All is
        // checked.
        std::ofstream(m_dir / "top.ksf") << "FAMILY=Jadeon\nDEVICE=SYN_J300_P1\nSYNTHESIS_SEED=3\n"
                                            "PROJECT_OUTPUT_DIRECTORY=out\n";
        ASSERT_TRUE(acf()->open_project(m_dir.string(), "top", "top", false, true, true, true, true, true));
    }
    void TearDown() override {
        acf()->close_project();
        msg_clear_question_answers();
        DBMUI_MANAGER::get_dbmui_manager(0)->reset();
    }
    static ACF_REVISION_MANAGER* acf() { return ACF_MANAGER::get_acf_manager(); }
    // Changes the item in the model, and the dialog answers that change within the call. The tests
    // therefore read the selection straight afterwards, without running an event loop.
    static void check(MDB_RAS_REMOVE_DIALOG& dialog, int row, bool checked) {
        dialog.model()->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    static std::vector<int> checked_rows(MDB_RAS_REMOVE_DIALOG const& dialog) {
        std::vector<int> rows;
        for (int row = 0; row < dialog.model()->rowCount(); ++row)
            if (dialog.model()->item(row)->checkState() == Qt::Checked) rows.push_back(row);
        return rows;
    }
    // Turns the dialog's selection into a list of categories. Slot 0 belongs to All, and category
    // c has its place in slot c + 1: category 3, when chosen, is the value 3 in slot 4.
    static std::vector<int> selected(MDB_RAS_REMOVE_DIALOG const& dialog) {
        std::vector<int> categories;
        for (size_t i = 1; i < dialog.get_selection().size(); ++i)
            if (dialog.get_selection()[i] != ACF_FILE_CATEGORY_NOT_SELECTED) {
                // EXPECT is needed here, since ASSERT can't be used in a function that returns a
                // value.
                EXPECT_EQ(dialog.get_selection()[i], i - 1);
                categories.push_back(int(i - 1));
            }
        return categories;
    }
    static bool ok_enabled(MDB_RAS_REMOVE_DIALOG const& dialog) {
        return dialog.ui().buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
    }
    // Debug messages are left out, so the exact comparisons of ids cover just what the user would
    // be told or asked.
    static std::vector<unsigned> posted_ids() {
        std::vector<unsigned> ids;
        for (auto const& record : msg_capture_messages())
            if (record.kind != MSG_KIND_DEBUG) ids.push_back(record.id);
        return ids;
    }

    FIO_TEMP_DIR m_temp{"mdb_ras_dlg"};
    fs::path m_dir = m_temp.path();
};

TEST_F(MdbRasDialog, ShowsItsRowsAndControls) {
    MDB_RAS_REMOVE_DIALOG dialog(mdb_shell_parent());
    // Called by hand after each construction, before the rows and controls are read.
    dialog.on_init_dialog();
    Ui_MDB_REMOVE_ASSIGNMENT_DLG const& ui = dialog.ui();
    std::vector<std::string> texts;
    for (int row = 0; row < dialog.model()->rowCount(); ++row) {
        texts.push_back(dialog.model()->item(row)->text().toStdString());
        EXPECT_TRUE(dialog.model()->item(row)->isCheckable());
        EXPECT_FALSE(dialog.model()->item(row)->isEditable());
    }
    // The row for All plus sixteen categories, so the category rows are 1 to 16.
    ASSERT_EQ(texts.size(), 17u);
    EXPECT_EQ(texts[0], "All");
    EXPECT_EQ(texts[1], "Device Assignments");
    EXPECT_EQ(texts[2], "Pin, Location & Routing Assignments");
    EXPECT_EQ(texts[3], acf()->get_file_category_info(3, 0));
    EXPECT_EQ(texts[11], "Tarnfold Region Assignments");
    EXPECT_TRUE(checked_rows(dialog).empty());
    EXPECT_FALSE(ok_enabled(dialog));
    EXPECT_TRUE(ui.global_ck->isChecked());
    EXPECT_TRUE(ui.instance_ck->isChecked());
    EXPECT_FALSE(ui.obsolete_ck->isEnabled());  // never compiled
    mdb_expect_as_seen(dialog, "mdb_remove_assignment_dlg", QSize(),
                       {ui.label, ui.line, ui.label_2, ui.category_listview, ui.groupBox, ui.global_ck, ui.instance_ck,
                        ui.obsolete_ck, ui.buttonBox},
                       {ui.category_listview});
}

TEST_F(MdbRasDialog, ObsoleteBoxNeedsACompletedCompilation) {
    struct ROW {
        int recorded;  // -1 none, 0 failed, 1 completed
        bool enabled;
    };
    for (ROW const row : {ROW{-1, false}, ROW{0, false}, ROW{1, true}}) {
        // The -1 case needs a manager with no result at all, and a result from the previous case
        // would still be there. The new result must be recorded before the dialog is built.
        DBMUI_MANAGER::get_dbmui_manager(0)->reset();
        if (row.recorded >= 0) DBMUI_MANAGER::get_dbmui_manager(0)->set_compilation_result("top", row.recorded == 1);
        MDB_RAS_REMOVE_DIALOG dialog(nullptr);
        dialog.on_init_dialog();
        EXPECT_EQ(dialog.ui().obsolete_ck->isEnabled(), row.enabled) << row.recorded;
    }
}

TEST_F(MdbRasDialog, RowsAndAllKeepTheSelectionOfTheCheckedRows) {
    MDB_RAS_REMOVE_DIALOG dialog(nullptr);
    dialog.on_init_dialog();
    int const rows = dialog.model()->rowCount();
    std::vector<int> const offered(std::begin(MDB_RAS_OFFERED_CATEGORIES), std::end(MDB_RAS_OFFERED_CATEGORIES));

    // Checking every category row one by one checks All.
    for (int row = 1; row < rows; ++row) check(dialog, row, true);
    EXPECT_TRUE(dialog.is_all_selected());
    EXPECT_EQ(checked_rows(dialog).front(), 0);
    EXPECT_EQ(selected(dialog), offered);
    EXPECT_EQ(dialog.get_selection()[0], 0);

    // Unchecking one row unchecks All and leaves the others.
    check(dialog, 2, false);
    EXPECT_FALSE(dialog.is_all_selected());
    // Two rows have lost their check, row 2 and All: of 17 rows 15 remain.
    EXPECT_EQ(checked_rows(dialog).size(), size_t(rows - 2));
    std::vector<int> without_pin = offered;
    // The category rows follow the order of the offered categories after All, so row 2 is element
    // 1.
    without_pin.erase(without_pin.begin() + 1);
    EXPECT_EQ(selected(dialog), without_pin);
    EXPECT_EQ(dialog.get_selection()[0], ACF_FILE_CATEGORY_NOT_SELECTED);

    // All checks exactly the offered categories; unchecking it clears every row.
    check(dialog, 0, true);
    EXPECT_EQ(selected(dialog), offered);
    EXPECT_EQ(checked_rows(dialog).size(), size_t(rows));
    check(dialog, 0, false);
    // Clearing All empties the category rows too, unlike the step above, where unchecking one
    // category cleared All but kept the other rows.
    EXPECT_TRUE(checked_rows(dialog).empty());
    EXPECT_TRUE(selected(dialog).empty());
    EXPECT_FALSE(ok_enabled(dialog));
}

TEST_F(MdbRasDialog, OkIsEnabledByACategoryAndAType_OrTheObsoleteBox) {
    // Without a completed compilation the obsolete box is disabled, and click() does nothing on a
    // disabled button.
    DBMUI_MANAGER::get_dbmui_manager(0)->set_compilation_result("top", true);
    struct ROW {
        bool category, global, instance, obsolete;
        bool enabled;
    };
    // OK needs a category together with global or instance, or else the obsolete box alone. The
    // fifth row has a category but no type and stays disabled; the sixth adds the obsolete box and
    // is enabled.
    ROW const rows[] = {
        {false, true, true, false, false}, {true, true, true, false, true},    {true, false, true, false, true},
        {true, true, false, false, true},  {true, false, false, false, false}, {true, false, false, true, true},
        {false, true, true, true, true},
    };
    for (ROW const& row : rows) {
        MDB_RAS_REMOVE_DIALOG dialog(nullptr);
        dialog.on_init_dialog();
        Ui_MDB_REMOVE_ASSIGNMENT_DLG const& ui = dialog.ui();
        if (row.category) check(dialog, 4, true);
        // Both type boxes start checked, so one click turns a box off where the row wants it off.
        if (!row.global) ui.global_ck->click();
        if (!row.instance) ui.instance_ck->click();
        if (row.obsolete) ui.obsolete_ck->click();
        EXPECT_EQ(ok_enabled(dialog), row.enabled) << row.category << row.global << row.instance << row.obsolete;
    }
}

TEST_F(MdbRasDialog, DeviceRowAsksFirstAndOkRunsTheEngine) {
    MDB_RAS_REMOVE_DIALOG dialog(nullptr);
    dialog.on_init_dialog();
    dialog.show();
    check(dialog, 1, true);  // device
    check(dialog, 4, true);  // synthesis
    // The answer must be queued before the click, because the question is asked and answered
    // inside it.
    msg_queue_question_answers({MSG_ANSWER_NO});
    // Opening the project may have taken locks too; counting from here shows that a declined
    // question takes no write lock.
    acf()->reset_lock_counts();
    dialog.ui().buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{296045});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(acf()->get_lock_counts().write_taken, 0u);

    msg_capture_clear();
    msg_queue_question_answers({MSG_ANSWER_YES});
    // The rows are still checked after the refusal, so a second click asks the same question and
    // this time goes through.
    dialog.ui().buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{296045});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    std::vector<ACF_ASSIGNMENT*> left;
    acf()->reset_filters();  // the engine leaves the last category's filter
    acf()->get_assignment_coll(nullptr, left, true);
    std::vector<std::string> names;
    for (ACF_ASSIGNMENT const* a : left) names.push_back(a->get_variable_string());
    // SYNTHESIS_SEED is gone. DEVICE is still listed although its row was checked, and
    // PROJECT_OUTPUT_DIRECTORY stays because its category was not.
    EXPECT_EQ(names, (std::vector<std::string>{"FAMILY", "DEVICE", "PROJECT_OUTPUT_DIRECTORY"}));
    // Two categories are removed under one write lock, taken once and released once.
    EXPECT_EQ(acf()->get_lock_counts().write_taken, 1u);
    EXPECT_EQ(acf()->get_lock_counts().write_released, 1u);
}

TEST_F(MdbRasDialog, EntryRunsTheDialogWithAllChecked) {
    // The entry blocks in its own modal loop, so the work is queued beforehand; the timer fires
    // once that loop runs and finds the dialog as the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<MDB_RAS_REMOVE_DIALOG*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->model()->item(0)->setCheckState(Qt::Checked);
        dialog->ui().buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    // The entry is looked up by name, so the function type given here must match its real
    // signature; the compiler can't check it.
    mdb_test_entry<void (*)(QWidget*)>("mdb_ras_dyn_remove_assignment")(nullptr);
    EXPECT_TRUE(posted_ids().empty());  // All: no device question
    std::vector<ACF_ASSIGNMENT*> left;
    acf()->reset_filters();  // the engine leaves the last category's filter
    acf()->get_assignment_coll(nullptr, left, true);
    std::vector<std::string> names;
    for (ACF_ASSIGNMENT const* a : left) names.push_back(a->get_variable_string());
    // Compared with the run on two categories, PROJECT_OUTPUT_DIRECTORY has gone as well, while
    // FAMILY and DEVICE survive even with everything checked.
    EXPECT_EQ(names, (std::vector<std::string>{"FAMILY", "DEVICE"}));
}

}  // namespace
