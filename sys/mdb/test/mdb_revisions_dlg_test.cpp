// The Revisions dialog and its revision list, against a real project in a
// scratch folder: the rows a load builds, the in-place edits, the
// Set Current / Apply / OK / Cancel sequences, deleting and creating.
#include "sys/mdb/mdb_revisions_dlg.h"
#include "sys/mdb/test/mdb_as_seen.h"

#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_project_file.h"
#include "platform/acf/pjc_project.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/shell/kui_frame.h"
#include "platform/shell/ntfq_notify.h"
#include "sys/mdb/mdb_new_revisions_dlg.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests compare this text whole, through count(), with the lines from kui_recorded_requests(). The
// message number is taken from the enumerator, so a renumbering changes the expected text with it.
std::string const BROADCAST = "ntfq_broadcast_notify " + std::to_string(int(NTFQ_MSG_ACF_ASSIGNMENTS_CHANGED)) + " 0";

// A project "top" of revisions top (active, a partial-reconfiguration base
// with a flow report and a description), alt (a standard revision),
// ALT (alt's name in other letters), gone (no settings file: its side
// manager cannot be loaded) and kept (its side manager is not retained).
class MdbRevisions : public ::testing::Test {
  protected:
    // Runs before each test, and the table-driven tests also call it by hand for each case. It
    // must therefore cope with a project that is still open and files that already exist: it
    // closes first, then rewrites the settings and the project file, which puts the revision list
    // and the active revision back to the same start.
    void SetUp() override {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        acf->close_project();
        m_dir.write("top.ksf", "FAMILY=Jadeon\nDEVICE=SYN_J300_P1\n389=top_entity\nREVISION_TYPE=PR_Base\n");
        m_dir.write("alt.ksf", "FAMILY=Brava\nDEVICE=SYN_B100\nREVISION_TYPE=Standard\n");
        m_dir.write("ALT.ksf", "FAMILY=Other\n");
        m_dir.write("kept.ksf", "FAMILY=Jadeon\n");
        m_dir.write("top.flow.rpt",
                    "; Flow Summary ;\n; Flow Status ; Successful ;\n; Met timing ; Yes ;\n"
                    "; Timing Models ; Final ;\n");
        // One list entry with a line break inside. The load test expects it back in a single cell
        // as "first\nsecond".
        ASSERT_TRUE(PJC_PROJECT::set_description("top", m_dir.string(), {"first\nsecond"}));
        ASSERT_TRUE(PJC_PROJECT::set_description("kept", m_dir.string(), {"kept text"}));
        std::string error;
        ASSERT_TRUE(acf_write_project_file(m_dir.at("top.kpf"),
                                           ACF_PROJECT_FILE{{"top", "alt", "ALT", "gone", "kept"}, "top"}, error));
        ASSERT_TRUE(acf->open_project(m_dir.string(), "top", "", false, true, true, true, true, true));
        // Armed only once the project is open, so the refusal plays no part in opening it and
        // meets only what the tests do afterwards.
        acf->set_refuse_retain_for_test("kept");
        // The logs are emptied last, so nothing recorded while the project was being opened
        // reaches a test. Exact counts such as one add-revision call or one broadcast depend on
        // this order.
        acf->clear_add_revision_log();
        msg_capture_clear();
        kui_clear_recorded_requests();
        pjc_clear_recorded_calls();
        msg_clear_question_answers();
    }
    // The dialog goes first, while the project it shows is still open. The refusal switches sit on
    // the shared manager and would carry over into the next test if they were not put back. After
    // a test that called this by hand the framework runs it again, with m_dialog already empty.
    void TearDown() override {
        m_dialog.reset();
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        acf->set_refuse_locks_for_test(false);
        acf->set_refuse_retain_for_test("");
        acf->set_add_revision_refusal_for_test(0);
        acf->close_project();
        msg_clear_question_answers();
    }
    // Showing the dialog is what fills its list, so refusals and lock counters have to be set up
    // before this call. The fixture keeps ownership; the returned pointer is good until TearDown()
    // or the next open().
    MDB_REVISIONS_DLG* open() {
        m_dialog = std::make_unique<MDB_REVISIONS_DLG>(nullptr, Qt::Window);
        m_dialog->show();
        return m_dialog.get();
    }
    // The model owns the item, and a row or column outside the table gives null. Callers fetch the
    // cell anew for each check instead of holding a pointer across a reload, which may replace the
    // items.
    QStandardItem* cell(int row, int column) const { return m_dialog->get_model()->item(row, column); }
    // The match is exact, including case. A missing name gives -1, which cell() would turn into a
    // null pointer, so loops over expected names assert on the row before using it.
    int row_of(std::string const& name) const {
        for (int row = 0; row < m_dialog->get_model()->rowCount(); ++row)
            if (cell(row, 0)->text().toStdString() == name) return row;
        return -1;
    }
    // Includes the closing "<<new revision>>" row, so the size is one more than the number of
    // revisions listed.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int row = 0; row < m_dialog->get_model()->rowCount(); ++row)
            out.push_back(cell(row, 0)->text().toStdString());
        return out;
    }
    // The old selection is cleared first, so a row chosen earlier in the same test cannot stay
    // selected beside the new one.
    void select(std::string const& name) {
        m_dialog->get_view()->selectionModel()->clearSelection();
        m_dialog->select_revision(m_dialog->get_model()->index(row_of(name), 0));
    }
    QPushButton* box_button(QDialogButtonBox::StandardButton which) const {
        return m_dialog->get_ui().buttonBox->button(which);
    }
    // What the manager holds as active, as opposed to get_current_revision_name(), the dialog's
    // own marker. After Set Current the two differ until the switch is carried out, and several
    // tests check both.
    std::string active() const { return ACF_MANAGER::get_acf_manager()->get_active_revision_name(); }
    static int count(std::vector<std::string> const& lines, std::string const& line) {
        return int(std::count(lines.begin(), lines.end(), line));
    }
    static bool has_prefix(std::vector<std::string> const& lines, std::string const& prefix) {
        return std::any_of(lines.begin(), lines.end(), [&](std::string const& l) { return l.rfind(prefix, 0) == 0; });
    }

    // Declared before m_dialog and so destroyed after it. The folder is the same for all cases of
    // a looping test, which lets those tests work out the project file path once, before the loop.
    FIO_TEMP_DIR m_dir{"mdb_revisions"};
    std::unique_ptr<MDB_REVISIONS_DLG> m_dialog;
};

// Five names are stored in the project but four revisions are listed: ALT is dropped beside alt,
// and the row that stays shows alt's own family, Brava.
TEST_F(MdbRevisions, LoadBuildsOneRowPerRevisionAndTheNewRevisionRow) {
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    // Zeroed just before open(), so the counts checked at the end belong to this load alone.
    acf->reset_lock_counts();
    MDB_REVISIONS_DLG* const dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "Revisions");
    EXPECT_EQ(names(), (std::vector<std::string>{"top", "alt", "gone", "kept", "<<new revision>>"}));

    struct ROW {
        const char* name;
        bool enabled;
        bool red;
        const char* type;
        const char* entity;
        const char* family;
        const char* device;
        const char* timing_model;
        const char* description;
    };
    // alt's settings say Standard, yet its type cell is blank, while top shows PR_Base. " Final "
    // keeps the spaces that surround the value between the semicolons of the report. gone and kept
    // fail differently: gone is disabled and red, whereas kept stays enabled with its description
    // but shows no family, although kept.ksf names one.
    ROW const rows[] = {
        {"top", true, false, "PR_Base", "top_entity", "Jadeon", "SYN_J300_P1", " Final ", "first\nsecond"},
        {"alt", true, false, "", "", "Brava", "SYN_B100", "", ""},
        {"gone", false, true, "", "", "", "", "", ""},
        {"kept", true, false, "", "", "", "", "", "kept text"},
    };
    for (ROW const& row : rows) {
        int const at = row_of(row.name);
        // Stops before a row of -1 is used, since cell() would return null and the next line would
        // dereference it.
        ASSERT_GE(at, 0) << row.name;
        EXPECT_EQ(cell(at, REVISION_NAME_COL)->isEnabled(), row.enabled) << row.name;
        EXPECT_EQ(cell(at, REVISION_NAME_COL)->foreground().color() == Qt::red, row.red) << row.name;
        EXPECT_EQ(cell(at, REVISION_TYPE_COL)->text().toStdString(), row.type) << row.name;
        EXPECT_EQ(cell(at, TOP_LEVEL_ENTITY_COL)->text().toStdString(), row.entity) << row.name;
        EXPECT_EQ(cell(at, FAMILY_COL)->text().toStdString(), row.family) << row.name;
        EXPECT_EQ(cell(at, DEVICE_COL)->text().toStdString(), row.device) << row.name;
        EXPECT_EQ(cell(at, TIMING_MODEL_COL)->text().toStdString(), row.timing_model) << row.name;
        EXPECT_EQ(cell(at, DESC_COL)->text().toStdString(), row.description) << row.name;
        EXPECT_TRUE(cell(at, DESC_COL)->isEditable()) << row.name;
        // Row 0 is top, the active revision, and no other revision's type can be edited in place.
        EXPECT_EQ(cell(at, REVISION_TYPE_COL)->isEditable(), at == 0) << row.name;
        // at() throws for a missing key, so the map needs an entry for gone as well, with an empty
        // type.
        EXPECT_EQ(dialog->get_revision_types().at(row.name), row.type) << row.name;
    }
    // The column is filled from the report's "Met timing" line even though the view hides it.
    EXPECT_EQ(cell(row_of("top"), MEET_TIMING_COL)->text().toStdString(), " Yes ");
    EXPECT_TRUE(dialog->get_view()->isColumnHidden(MEET_TIMING_COL));
    EXPECT_EQ(dialog->get_current_revision_row(), 0);
    EXPECT_EQ(dialog->get_current_revision_name(), "top");
    // The last row is enabled in all its columns but never editable, so a double click there can
    // start a creation instead of opening a cell editor.
    int const last = dialog->get_model()->rowCount() - 1;
    for (int column = 0; column < MDB_REV_COLUMN_COUNT; ++column) {
        EXPECT_TRUE(cell(last, column)->isEnabled());
        EXPECT_FALSE(cell(last, column)->isEditable());
    }
    EXPECT_GT(DESC_COLUMN_WIDTH, 0);
    // The load released exactly the locks it took.
    ACF_REVISION_MANAGER::LOCK_COUNTS const locks = acf->get_lock_counts();
    // Without this check the equality below would also hold for a load that took no lock at all,
    // as 0 == 0.
    EXPECT_GT(locks.write_taken, 0u);
    EXPECT_EQ(locks.write_taken, locks.write_released);
    EXPECT_FALSE(acf->is_write_locked());

    // Each show rebuilds the list without doubling it.
    dialog->hide();
    dialog->show();
    EXPECT_EQ(names().size(), 5u);
}

// Builds the dialog itself instead of using open(), so it reaches the helper without having been
// shown. The fixture still owns it.
TEST_F(MdbRevisions, AsSeen) {
    m_dialog = std::make_unique<MDB_REVISIONS_DLG>(nullptr, Qt::Window);
    Ui_MDB_REVISIONS_DLG const& ui = m_dialog->get_ui();
    mdb_expect_as_seen(
        *m_dialog, "mdb_revisions_dlg", QSize(860, 400),
        {m_dialog->get_view(), ui.m_current_button, ui.m_delete_button, ui.m_compare_button, ui.buttonBox},
        {m_dialog->get_view()}, false);
}

TEST_F(MdbRevisions, ActivationReloadsOnlyAfterTheActiveRevisionChanged) {
    MDB_REVISIONS_DLG* const dialog = open();
    // Written straight into the model as a probe. alt has no stored description, so a rebuild
    // would turn this text back into an empty cell.
    cell(row_of("alt"), DESC_COL)->setText("unsaved look");
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers before it returns and does not take ownership, so the outcome can be
    // checked on the next line and the same event sent a second time.
    QApplication::sendEvent(dialog, &activate);
    EXPECT_EQ(cell(row_of("alt"), DESC_COL)->text(), "unsaved look");  // not rebuilt
    // Changes the active revision without going through the dialog, which was loaded for top. The
    // next activation finds the difference and rebuilds the table.
    ASSERT_TRUE(ACF_MANAGER::get_acf_manager()->set_active_revision_name("alt", true, true));
    QApplication::sendEvent(dialog, &activate);
    EXPECT_EQ(dialog->get_current_revision_name(), "alt");
    EXPECT_EQ(cell(row_of("alt"), DESC_COL)->text(), "");
    EXPECT_EQ(dialog->get_loaded_revision(), "alt");
}

TEST_F(MdbRevisions, RefusedWriteLockGivesRedRowsWithNothingRead) {
    ACF_MANAGER::get_acf_manager()->set_refuse_locks_for_test(true);
    open();
    // The rows are still listed when nothing can be read. The loop below indexes rows 0 to 3 and
    // leaves out row 4, the new-revision row.
    ASSERT_EQ(names().size(), 5u);
    for (int row = 0; row < 4; ++row) {
        EXPECT_FALSE(cell(row, 0)->isEnabled()) << row;
        EXPECT_EQ(cell(row, 0)->foreground().color(), Qt::red) << row;
        // This takes in the description column too: top and kept have stored descriptions, and
        // their cells are blank all the same.
        for (int column = 1; column < MDB_REV_COLUMN_COUNT; ++column) EXPECT_TRUE(cell(row, column)->text().isEmpty());
    }
    // The active revision keeps its marker and its editable type cell.
    EXPECT_EQ(m_dialog->get_current_revision_name(), "top");
}

TEST_F(MdbRevisions, DescriptionEditIsStoredAtOnceAndSurvivesCancel) {
    open();
    auto const* const delegate = m_dialog->get_view()->itemDelegateForColumn(DESC_COL);
    QModelIndex const index = m_dialog->get_model()->index(row_of("alt"), DESC_COL);
    // The editor is a child of the dialog but owned here. It is destroyed at the end of the test,
    // before TearDown() deletes the dialog, and a deleted child leaves its parent's list, so it is
    // not deleted twice.
    std::unique_ptr<QWidget> editor(delegate->createEditor(m_dialog.get(), QStyleOptionViewItem(), index));
    auto* const text = qobject_cast<QTextEdit*>(editor.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->maximumHeight(), DESC_COLUMN_HEIGHT);
    EXPECT_EQ(text->maximumWidth(), DESC_COLUMN_WIDTH);
    text->setPlainText("one\ntwo");
    // This call alone has to store the text: the dialog is rejected right afterwards, and the
    // description is then read back from the project, split at the line break into two entries.
    delegate->setModelData(editor.get(), m_dialog->get_model(), index);
    m_dialog->reject();
    std::list<std::string> lines;
    ASSERT_TRUE(PJC_PROJECT::get_description("alt", m_dir.string(), lines));
    EXPECT_EQ(lines, (std::list<std::string>{"one", "two"}));
    EXPECT_EQ(m_dialog->get_description("alt"), "one\ntwo");
    // An invalid index gives no editor, so there is nothing to delete here.
    EXPECT_EQ(delegate->createEditor(m_dialog.get(), QStyleOptionViewItem(), QModelIndex()), nullptr);
}

TEST_F(MdbRevisions, RevisionTypeEditSetsAndRemovesTheAssignment) {
    open();
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    auto const* const delegate = m_dialog->get_view()->itemDelegateForColumn(REVISION_TYPE_COL);
    // Row 0 is the active revision, whose settings the manager calls below read and change.
    QModelIndex const index = m_dialog->get_model()->index(0, REVISION_TYPE_COL);
    std::unique_ptr<QWidget> editor(delegate->createEditor(m_dialog.get(), QStyleOptionViewItem(), index));
    auto* const combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "");
    EXPECT_EQ(combo->itemText(1), "PR_Base");
    EXPECT_EQ(combo->itemText(2), "PR_Impl");
    // Loads the cell's text into the combo. top is PR_Base, so entry 1 has to be chosen.
    delegate->setEditorData(editor.get(), index);
    EXPECT_EQ(combo->currentIndex(), 1);

    ACF_MGR_INPUT_PARAMETERS type;
    type.set_variable_type(ACF_VARIABLE_REVISION_TYPE);
    combo->setCurrentIndex(2);
    delegate->setModelData(editor.get(), m_dialog->get_model(), index);
    EXPECT_EQ(acf->get_value_enum(type), 5);
    EXPECT_EQ(cell(0, REVISION_TYPE_COL)->text(), "PR_Impl");
    // The blank entry removes the assignment instead of storing an empty value, hence the null
    // from get_value().
    combo->setCurrentIndex(0);
    delegate->setModelData(editor.get(), m_dialog->get_model(), index);
    EXPECT_EQ(acf->get_value(type), nullptr);
    EXPECT_EQ(cell(0, REVISION_TYPE_COL)->text(), "");
    EXPECT_FALSE(acf->is_write_locked());

    // Without the write lock nothing is written and the cell keeps its text.
    acf->set_refuse_locks_for_test(true);
    // The assignment was removed just above, so null and a blank cell are the unchanged state. A
    // PR_Base in either place would mean the edit got through without the lock.
    combo->setCurrentIndex(1);
    delegate->setModelData(editor.get(), m_dialog->get_model(), index);
    EXPECT_EQ(acf->get_value(type), nullptr);
    EXPECT_EQ(cell(0, REVISION_TYPE_COL)->text(), "");
}

TEST_F(MdbRevisions, SelectionRuleEnablesSetCurrentAndDeleteOnOtherAvailableRows) {
    open();
    struct CASE {
        const char* row;
        bool enabled;
    };
    // top is refused because it is already current, gone because it could not be loaded, and the
    // last row because it is not a revision. Only alt passes.
    for (CASE const c : {CASE{"alt", true}, CASE{"top", false}, CASE{"<<new revision>>", false}, CASE{"gone", false}}) {
        select(c.row);
        // Called directly, so the check does not depend on how a selection change reaches the
        // dialog.
        m_dialog->update_control();
        EXPECT_EQ(m_dialog->get_ui().m_current_button->isEnabled(), c.enabled) << c.row;
        EXPECT_EQ(m_dialog->get_ui().m_delete_button->isEnabled(), c.enabled) << c.row;
    }
    // Reached by other means than its button, neither acts on the last row.
    select("<<new revision>>");
    // A Yes is waiting, so a delete that did ask would go ahead and be noticed. The unused answer
    // is dropped in TearDown().
    msg_queue_question_answers({MSG_ANSWER_YES});
    m_dialog->current_button_clicked();
    m_dialog->delete_button_clicked();
    EXPECT_EQ(names().back(), "<<new revision>>");
    EXPECT_EQ(m_dialog->get_current_revision_name(), "top");
    EXPECT_TRUE(msg_capture_messages().empty());
}

// Set Current on alt, then one of the closing sequences.
TEST_F(MdbRevisions, SetCurrentThenApplyOkOrCancel) {
    std::string const project_file = m_dir.at("top.kpf");
    // finish is the closing step under test. reopened is the expected number of close and open
    // requests, and it is 0 when the switch is dropped.
    struct CASE {
        const char* name;
        std::function<void(MDB_REVISIONS_DLG*)> finish;
        std::string active_after;
        int reopened;
    };
    std::vector<CASE> const cases = {
        {"apply", [](MDB_REVISIONS_DLG* d) { d->apply_button_clicked(); }, "alt", 1},
        {"ok", [](MDB_REVISIONS_DLG* d) { d->accept(); }, "alt", 1},
        {"cancel", [](MDB_REVISIONS_DLG* d) { d->reject(); }, "top", 0},
    };
    for (CASE const& c : cases) {
        // The framework has already run SetUp() once. Running it again for each case empties the
        // recorded requests, so the counts below are per case, and makes top active again after a
        // case that switched to alt.
        SetUp();
        MDB_REVISIONS_DLG* const dialog = open();
        select("alt");
        dialog->current_button_clicked();
        EXPECT_EQ(dialog->get_current_revision_name(), "alt") << c.name;
        EXPECT_EQ(dialog->get_pending_revision(), "alt") << c.name;
        EXPECT_TRUE(box_button(QDialogButtonBox::Apply)->isEnabled()) << c.name;
        // Set Current only moves the marker and notes the pending revision. The manager stays on
        // top until the closing step.
        EXPECT_EQ(active(), "top") << c.name;
        c.finish(dialog);
        EXPECT_EQ(active(), c.active_after) << c.name;
        std::vector<std::string> const requests = kui_recorded_requests();
        EXPECT_EQ(count(requests, "open_project " + project_file + " alt"), c.reopened) << c.name;
        EXPECT_EQ(count(requests, "close_project"), c.reopened) << c.name;
        EXPECT_FALSE(box_button(QDialogButtonBox::Apply)->isEnabled()) << c.name;
        if (std::string(c.name) == "apply") {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_FALSE(dialog->is_switch_pending());
            EXPECT_EQ(dialog->get_current_revision_name(), "alt");
            // After Apply the dialog stays open and Cancel stays usable, unlike after a deletion,
            // where the next test expects it disabled.
            EXPECT_TRUE(box_button(QDialogButtonBox::Cancel)->isEnabled());
        } else {
            EXPECT_FALSE(dialog->isVisible()) << c.name;
        }
        if (std::string(c.name) == "cancel") {
            // The marker returns to the active revision at the next show.
            dialog->show();
            EXPECT_EQ(dialog->get_current_revision_name(), "top");
        }
        TearDown();
    }
}

TEST_F(MdbRevisions, DeletingTheActiveRevisionAfterSetCurrentSwitchesFirst) {
    std::string const project_file = m_dir.at("top.kpf");
    MDB_REVISIONS_DLG* const dialog = open();
    // No leaves everything as it was.
    select("alt");
    msg_queue_question_answers({MSG_ANSWER_NO});
    dialog->delete_button_clicked();
    EXPECT_EQ(names().size(), 5u);
    // The two fives count different things. The project list holds ALT but no new-revision row,
    // while names() holds that row but not ALT.
    EXPECT_EQ(ACF_MANAGER::get_acf_manager()->get_list_of_revisions_for_project().size(), 5u);

    // alt is still selected from before the refused deletion, so it becomes the pending revision
    // while top stays active.
    dialog->current_button_clicked();
    // With the marker on alt, top may now be deleted although the manager still has it active. The
    // deletion therefore has to switch to alt first, which shows as one open request, and only
    // then remove top.
    select("top");
    msg_queue_question_answers({MSG_ANSWER_YES});
    dialog->delete_button_clicked();
    ASSERT_FALSE(msg_capture_messages().empty());
    EXPECT_EQ(msg_capture_messages().back().id, 296061u);
    EXPECT_EQ(active(), "alt");
    std::vector<std::string> const revisions = ACF_MANAGER::get_acf_manager()->get_list_of_revisions_for_project();
    EXPECT_EQ(std::count(revisions.begin(), revisions.end(), "top"), 0);
    EXPECT_EQ(row_of("top"), -1);
    EXPECT_FALSE(box_button(QDialogButtonBox::Cancel)->isEnabled());
    std::vector<std::string> requests = kui_recorded_requests();
    EXPECT_EQ(count(requests, "open_project " + project_file + " alt"), 1);
    EXPECT_EQ(count(requests, BROADCAST), 1);

    // Cancel carries the switch out once more before closing.
    dialog->reject();
    requests = kui_recorded_requests();
    EXPECT_EQ(count(requests, "open_project " + project_file + " alt"), 2);
    EXPECT_FALSE(dialog->isVisible());
}

// Creation through the Create Revision dialog, filled from inside its loop.
TEST_F(MdbRevisions, CreationPassesTheRevisionTypeRecordsAndBroadcasts) {
    // A second call on an existing folder just returns false, so this needs no check. The records
    // expect the database path relative to the project, as db/root.kdb.
    std::filesystem::create_directory(m_dir / "db");
    std::string const kdb = m_dir.write("db/root.kdb", "");
    // One way of filling in the dialog, followed by what the manager and the project calls must
    // have received. An empty kdb_file stands for the database box left unticked.
    struct CASE {
        const char* name;
        const char* based_on;
        int type_index;  // 0 none, 1 PR_Base, 2 PR_Impl
        std::string kdb_file;
        bool copy;
        std::vector<std::string> records;
        bool flag2;
        std::vector<std::string> pjc_calls;
    };
    // Both records carry enum=5 and differ only in the value text, so the comparison has to cover
    // the whole line.
    std::string const base_record = "180 entity= to= enum=5 value=PR_Base";
    std::string const impl_record = "180 entity= to= enum=5 value=PR_Impl";
    // Without a base nothing is copied and no records are passed, even with a type and a file
    // chosen. With a base but no type, the file alone adds no record either. With no file, PR_Base
    // passes just its type, while PR_Impl adds a place_holder record. The check_simplified_pr_impl
    // call comes before the copy; its argument is alt when based on alt, but empty when based on
    // top, the active revision.
    std::vector<CASE> const cases = {
        {"no_base", "", 2, kdb, false, {}, true, {}},
        {"plain", "alt", 0, kdb, true, {}, false, {"copy_sdc_file plain alt"}},
        {"base_file",
         "top",
         1,
         kdb,
         true,
         {"1830 entity=| to=| enum=0 value=db/root.kdb", base_record},
         false,
         {"copy_sdc_file base_file top"}},
        {"base_nofile", "top", 1, "", true, {base_record}, true, {"copy_sdc_file base_nofile top"}},
        {"impl_nofile",
         "top",
         2,
         "",
         true,
         {"1830 entity=| to=| enum=0 value=place_holder", impl_record},
         false,
         {"check_simplified_pr_impl ", "copy_sdc_file impl_nofile top"}},
        {"impl_file",
         "alt",
         2,
         kdb,
         true,
         {"1830 entity=| to=| enum=0 value=db/root.kdb", impl_record},
         false,
         {"check_simplified_pr_impl alt", "copy_sdc_file impl_file alt"}},
    };
    for (CASE const& c : cases) {
        SetUp();
        MDB_REVISIONS_DLG* const dialog = open();
        // Has to be set up before the double click, which runs the dialog's own loop and returns
        // only once that dialog has closed. The captured locals are therefore still alive when the
        // function runs.
        mdb_when_modal([&](QDialog* modal) {
            auto* const create = qobject_cast<MDB_NEW_REVISIONS_DLG*>(modal);
            ASSERT_NE(create, nullptr);
            Ui_MDB_NEW_REVISIONS_DLG const& ui = create->get_ui();
            ui.revision_name->setText(c.name);
            ui.based_on_revision->setCurrentIndex(ui.based_on_revision->findText(c.based_on));
            ui.revision_type->setCurrentIndex(c.type_index);
            ui.use_kdb->setChecked(true);
            ui.kdb_file->set_text(QString::fromStdString(c.kdb_file));
            // Leaves the box unticked in base_nofile and impl_nofile, and ticked in the other
            // cases.
            if (c.kdb_file.empty()) ui.use_kdb->setChecked(false);
            // Unticked so that top stays active, as checked at the end. The next test leaves the
            // box alone and expects the switch.
            ui.set_as_current_revision->setChecked(false);
            ui.buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        dialog->rev_tree_item_double_clicked(m_dialog->get_model()->index(int(names().size()) - 1, 3));
        std::vector<ACF_REVISION_MANAGER::ADD_REVISION_CALL> const& log =
            ACF_MANAGER::get_acf_manager()->get_add_revision_log();
        // Asserted because front() on an empty log would be undefined.
        ASSERT_EQ(log.size(), 1u) << c.name;
        ACF_REVISION_MANAGER::ADD_REVISION_CALL const& call = log.front();
        EXPECT_EQ(call.name, c.name);
        EXPECT_EQ(call.copy, c.copy) << c.name;
        EXPECT_EQ(call.based_on, c.based_on) << c.name;
        EXPECT_EQ(call.filter == nullptr, !c.copy) << c.name;
        // Tells an empty record list from none at all: plain passes a list with nothing in it,
        // no_base passes no list.
        EXPECT_EQ(call.has_records, c.copy) << c.name;
        EXPECT_EQ(call.records, c.records) << c.name;
        EXPECT_EQ(call.flag1, !c.copy) << c.name;
        EXPECT_EQ(call.flag2, c.flag2) << c.name;
        EXPECT_EQ(pjc_recorded_calls(), c.pjc_calls) << c.name;
        EXPECT_EQ(count(kui_recorded_requests(), BROADCAST), 1) << c.name;
        // The new revision is listed, with its creation text as description.
        int const row = row_of(c.name);
        ASSERT_GE(row, 0) << c.name;
        // "Created on:" is 11 characters long. Only this fixed start of the text is compared.
        EXPECT_EQ(cell(row, DESC_COL)->text().left(11), "Created on:") << c.name;
        EXPECT_EQ(active(), "top") << c.name;
        TearDown();
    }
}

TEST_F(MdbRevisions, CreationSetAsCurrentReopensAtTheNewRevision) {
    MDB_REVISIONS_DLG* const dialog = open();
    // Only the name is filled in. The switch to fresh checked below rests on the dialog's default
    // for "set as current".
    mdb_when_modal([](QDialog* modal) {
        auto* const create = qobject_cast<MDB_NEW_REVISIONS_DLG*>(modal);
        ASSERT_NE(create, nullptr);
        create->get_ui().revision_name->setText("fresh");
        create->get_ui().buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    dialog->create_button_clicked();
    EXPECT_EQ(active(), "fresh");
    EXPECT_EQ(count(kui_recorded_requests(), "open_project " + m_dir.at("top.kpf") + " fresh"), 1);
    EXPECT_EQ(dialog->get_current_revision_name(), "fresh");
}

TEST_F(MdbRevisions, FailedOrCancelledCreationLeavesTheTable) {
    MDB_REVISIONS_DLG* const dialog = open();
    // A copy taken before either attempt, so the table can be compared row by row after the
    // refused one.
    std::vector<std::string> const before = names();
    // Cancel in the Create Revision dialog: no call, no notice.
    mdb_when_modal([](QDialog* modal) { modal->reject(); });
    dialog->rev_tree_item_double_clicked(m_dialog->get_model()->index(int(before.size()) - 1, 0));
    EXPECT_TRUE(ACF_MANAGER::get_acf_manager()->get_add_revision_log().empty());
    EXPECT_EQ(count(kui_recorded_requests(), BROADCAST), 0);

    ACF_MANAGER::get_acf_manager()->set_add_revision_refusal_for_test(1);
    mdb_when_modal([](QDialog* modal) {
        auto* const create = qobject_cast<MDB_NEW_REVISIONS_DLG*>(modal);
        ASSERT_NE(create, nullptr);
        create->get_ui().revision_name->setText("refused");
        create->get_ui().buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    dialog->create_button_clicked();
    // The refused call is logged as well, which shows that the manager was really asked. The
    // cancelled attempt added nothing to this log.
    EXPECT_EQ(ACF_MANAGER::get_acf_manager()->get_add_revision_log().size(), 1u);
    EXPECT_EQ(names(), before);
    // The broadcast goes out even when the manager refuses. The count was 0 after the cancelled
    // attempt, so this one comes from the refusal.
    EXPECT_EQ(count(kui_recorded_requests(), BROADCAST), 1);
    // No description file may be left for a revision that was not created. An empty path counts as
    // none, and exists() is then not reached.
    EXPECT_TRUE(PJC_PROJECT::get_description_path("refused", m_dir.string()).empty() ||
                !std::filesystem::exists(PJC_PROJECT::get_description_path("refused", m_dir.string())));
    EXPECT_EQ(active(), "top");
}

TEST_F(MdbRevisions, CompareRunsTheComparisonModally) {
    MDB_REVISIONS_DLG* const dialog = open();
    // Filled from inside the comparison's loop. It would still be empty after the click if no
    // modal dialog had come up.
    std::string title;
    mdb_when_modal([&](QDialog* modal) {
        title = modal->windowTitle().toStdString();
        EXPECT_EQ(modal->parent(), dialog);
        modal->reject();
    });
    dialog->get_ui().m_compare_button->click();
    EXPECT_EQ(title, "Compare Revisions");
    // The comparison dialog was a child of this one, so an empty list means it was destroyed after
    // closing and not just hidden.
    EXPECT_TRUE(dialog->findChildren<QDialog*>().isEmpty());
}

TEST_F(MdbRevisions, EntryHandsBackAnUnshownWindow) {
    // Looks the function up by its name, so the pointer type given here has to match the real
    // signature.
    auto const entry = mdb_test_entry<AFCQ_DIALOG* (*)()>("mdb_dyn_get_revisions_dlg");
    ASSERT_NE(entry, nullptr);
    // The window has no parent that would delete it, so the caller takes ownership. It is
    // destroyed at the end of the test, before TearDown() closes the project. m_dialog stays empty
    // here, so fixture helpers such as cell() and names() cannot be used.
    std::unique_ptr<AFCQ_DIALOG> dialog(entry());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->parent(), nullptr);
    EXPECT_TRUE(dialog->windowFlags() & Qt::Window);
    auto* const revisions = qobject_cast<MDB_REVISIONS_DLG*>(dialog.get());
    ASSERT_NE(revisions, nullptr);
    // Filled at the first show only.
    EXPECT_EQ(revisions->get_model()->rowCount(), 1);
    revisions->show();
    // Four listed revisions and the new-revision row, the same count as a dialog built directly.
    EXPECT_EQ(revisions->get_model()->rowCount(), 5);
}

}  // namespace
