// The customize-toolbar dialog on one toolbar record: what is offered by
// category, adding and removing (separators too), moving, restoring, the
// shown texts, and what OK writes into the record.
#include "sys/mdb/mdb_customize_toolbar_dlg.h"

#include "sys/mdb/mdb_customize_dlg.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_customize_fixture.h"
#include "sys/mdb/test/mdb_test_env.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStandardItemModel>

#include <string>

namespace {

// The rows of a model, ","-joined.
std::string mdb_rows(QStandardItemModel const& model) {
    QStringList rows;
    // item(i) is the item in column 0 and is dereferenced unchecked, so each row needs an item
    // there. An empty model gives an empty string.
    for (int i = 0; i < model.rowCount(); ++i) rows << model.item(i)->text();
    return rows.join(",").toStdString();
}

// Each test gets a fresh frame and a fresh custom toolbar holding actions 3 and 4. A dialog is
// handed the address of m_bar, so whatever accept() writes can be read back from the record
// afterwards.
class MdbCustomizeToolbarDlg : public ::testing::Test {
  public:
    void SetUp() override {
        // The categories are set out of alphabetical order, with action 5 in both and twice in
        // Edit. The tests can thus see that the list is sorted after "All" and that a repeated
        // action is offered as one row.
        m_fixture.frame->set_action_categories_for_test(
            {{"View", {"AFCQ_ACTION_5", "AFCQ_ACTION_6"}},
             {"Edit", {"AFCQ_ACTION_1", "AFCQ_ACTION_5", "AFCQ_ACTION_5"}}});
        m_bar.name = "My Tools";
        m_bar.actions = {m_fixture.actions[3], m_fixture.actions[4]};
    }
    // The current row on the toolbar side matters to most buttons: adding inserts below it, and
    // removing and moving act on it.
    void select_current(MDB_CUSTOMIZE_TOOLBAR_DLG& dialog, int row) {
        dialog.get_ui().current->setCurrentIndex(dialog.get_current_model()->index(row, 0));
    }
    void select_available(MDB_CUSTOMIZE_TOOLBAR_DLG& dialog, int row) {
        dialog.get_ui().action->setCurrentIndex(dialog.get_available_model()->index(row, 0));
    }

    // Declared before m_bar, so it is destroyed after it. The record holds plain pointers to this
    // fixture's actions, which therefore stay valid for as long as the record exists.
    MDB_TOOLBAR_FIXTURE m_fixture;
    MDB_BAR m_bar;
};

TEST_F(MdbCustomizeToolbarDlg, OffersEachCategoryWithoutWhatIsOnTheToolbar) {
    // Action 6 belongs to View, so putting it on the toolbar must take it out of both "All" and
    // "View" on the available side.
    m_bar.actions.append(m_fixture.actions[6]);
    MDB_CUSTOMIZE_TOOLBAR_DLG dialog(&m_bar, m_fixture.frame.get(), mdb_shell_parent());
    Ui_customize_toolbar const& ui = dialog.get_ui();
    mdb_expect_as_seen(dialog, "mdb_customize_toolbar_dlg", QSize(),
                       {ui.toolbar, ui.actions, ui.category, ui.action, ui.add, ui.remove, ui.cta, ui.current,
                        ui.restore, ui.up, ui.down, ui.buttonBox},
                       {ui.action, ui.current});
    EXPECT_EQ(ui.toolbar->text(), "Toolbar: My Tools");
    EXPECT_EQ(ui.restore->text(), "Restore");
    QStringList categories;
    for (int i = 0; i < ui.category->count(); ++i) categories << ui.category->itemText(i);
    EXPECT_EQ(categories, (QStringList{"All", "Edit", "View"}));
    // Action 5's text loses its mnemonic; the doubled "&" shows as one.
    EXPECT_EQ(mdb_rows(*dialog.get_available_model()), "Separator,Action 1,Save & Close");
    EXPECT_EQ(mdb_rows(*dialog.get_current_model()), "Action 3,Action 4,Action 6");
    EXPECT_EQ(ui.action->currentIndex().row(), 0);
    EXPECT_FALSE(ui.remove->isEnabled());
    // Index 2 is View, which holds actions 5 and 6. Action 6 is on the toolbar, so the separator
    // and action 5 remain.
    ui.category->setCurrentIndex(2);
    EXPECT_EQ(mdb_rows(*dialog.get_available_model()), "Separator,Save & Close");

    // The name "File" belongs to a toolbar of the frame itself, which has defaults to go back to.
    // The button's text differs from the one for "My Tools" for that reason.
    MDB_BAR file{nullptr, "File", {}, {m_fixture.actions[1]}, false, false};
    MDB_CUSTOMIZE_TOOLBAR_DLG defined(&file, m_fixture.frame.get(), nullptr);
    EXPECT_EQ(defined.get_ui().restore->text(), "Restore Defaults");
}

TEST_F(MdbCustomizeToolbarDlg, AddingAndRemovingMovesActionsAcrossButSeparatorsOnlyComeAndGo) {
    MDB_CUSTOMIZE_TOOLBAR_DLG dialog(&m_bar, m_fixture.frame.get(), nullptr);
    Ui_customize_toolbar const& ui = dialog.get_ui();
    ui.category->setCurrentIndex(2);  // View: separator, action 5, action 6
    select_current(dialog, 0);
    select_available(dialog, 1);
    dialog.add_button();  // action 5 below action 3
    EXPECT_EQ(mdb_rows(*dialog.get_current_model()), "Action 3,Save & Close,Action 4");
    EXPECT_EQ(mdb_rows(*dialog.get_available_model()), "Separator,Action 6");
    // Offered in two categories until added: now in neither.
    ui.category->setCurrentIndex(1);
    EXPECT_EQ(mdb_rows(*dialog.get_available_model()), "Separator,Action 1");
    // The toolbar row was last set by hand to 0, yet both separators land below action 5 in row 1.
    // Adding therefore makes the new row current, and the next addition goes below it. The
    // available row is chosen anew in each round.
    for (int i = 0; i < 2; ++i) {
        select_available(dialog, 0);
        dialog.add_button();
    }
    EXPECT_EQ(mdb_rows(*dialog.get_current_model()), "Action 3,Save & Close,Separator,Separator,Action 4");
    EXPECT_EQ(mdb_rows(*dialog.get_available_model()), "Separator,Action 1");
    // Both separators are the same QAction pointer, so the action list may hold duplicates and a
    // row can't be found by its action alone.
    EXPECT_EQ(dialog.get_current_actions().count(mdb_get_separator()), 2);

    // Row 2 is the first of the two separators. Once it is gone action 5 is still in row 1, which
    // the next removal takes.
    select_current(dialog, 2);
    dialog.remove_button();  // a separator is discarded
    EXPECT_EQ(mdb_rows(*dialog.get_available_model()), "Separator,Action 1");
    select_current(dialog, 1);
    dialog.remove_button();  // action 5 goes to the end of what is shown, whatever the category
    EXPECT_EQ(mdb_rows(*dialog.get_current_model()), "Action 3,Separator,Action 4");
    EXPECT_EQ(mdb_rows(*dialog.get_available_model()), "Separator,Action 1,Save & Close");
    EXPECT_EQ(dialog.get_available_actions().last(), m_fixture.actions[5]);
    // The action list and the model run in parallel, row for row. Code that changes one has to
    // change the other, or a row would stand for the wrong action.
    EXPECT_EQ(dialog.get_current_actions().size(), dialog.get_current_model()->rowCount());

    dialog.accept();
    EXPECT_TRUE(m_bar.changed);
    EXPECT_EQ(m_bar.actions, (QList<QAction*>{m_fixture.actions[3], mdb_get_separator(), m_fixture.actions[4]}));
}

TEST_F(MdbCustomizeToolbarDlg, UpAndDownStopAtTheEndsAndRestoreBringsBackTheRightList) {
    MDB_CUSTOMIZE_TOOLBAR_DLG dialog(&m_bar, m_fixture.frame.get(), nullptr);
    Ui_customize_toolbar const& ui = dialog.get_ui();
    select_current(dialog, 0);
    EXPECT_FALSE(ui.up->isEnabled());
    EXPECT_TRUE(ui.down->isEnabled());
    dialog.down_button();
    EXPECT_EQ(mdb_rows(*dialog.get_current_model()), "Action 4,Action 3");
    EXPECT_EQ(dialog.get_current_actions(), (QList<QAction*>{m_fixture.actions[4], m_fixture.actions[3]}));
    // The current row follows the moved action from 0 to 1, so pressing Down again would go on
    // with the same action. As row 1 is the last one, Down is now disabled.
    EXPECT_EQ(ui.current->currentIndex().row(), 1);
    EXPECT_TRUE(ui.up->isEnabled());
    EXPECT_FALSE(ui.down->isEnabled());
    // On a custom toolbar Restore brings back the list the dialog opened with.
    dialog.restore_defaults_button();
    // With two rows, a current row would enable at least one of the two buttons. Both being
    // disabled shows that restoring leaves no current row.
    EXPECT_FALSE(ui.up->isEnabled());
    EXPECT_FALSE(ui.down->isEnabled());
    EXPECT_EQ(mdb_rows(*dialog.get_current_model()), "Action 3,Action 4");

    // On the frame's own toolbar: its defaults, in their order, leave the
    // available side.
    MDB_BAR file{nullptr, "File", {}, {m_fixture.actions[2]}, false, false};
    MDB_CUSTOMIZE_TOOLBAR_DLG defined(&file, m_fixture.frame.get(), nullptr);
    defined.restore_defaults_button();
    EXPECT_EQ(mdb_rows(*defined.get_current_model()), "Action 1,Action 2");
    EXPECT_EQ(mdb_rows(*defined.get_available_model()), "Separator,Save & Close,Action 6");
}

TEST_F(MdbCustomizeToolbarDlg, OkWithoutAnEditAndCancelLeaveTheRecordAlone) {
    {
        MDB_CUSTOMIZE_TOOLBAR_DLG dialog(&m_bar, m_fixture.frame.get(), nullptr);
        dialog.accept();
    }
    {
        MDB_CUSTOMIZE_TOOLBAR_DLG dialog(&m_bar, m_fixture.frame.get(), nullptr);
        // The removal changes the dialog's own lists, not the record, so reject() has nothing to
        // undo there.
        select_current(dialog, 0);
        dialog.remove_button();
        dialog.reject();
    }
    // Both dialogs worked on the same record, so one check after them covers both: a flag set by
    // either would still be set here.
    EXPECT_FALSE(m_bar.changed);
    EXPECT_EQ(m_bar.actions, (QList<QAction*>{m_fixture.actions[3], m_fixture.actions[4]}));
}

}  // namespace
