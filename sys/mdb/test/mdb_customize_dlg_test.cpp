// The Customize dialog and its toolbar tab: edit sequences against the
// frame's toolbars and the stored values, the name dialog's rules, the
// buttons' states and the second tab of an MDI sub-window's frame.
#include "sys/mdb/mdb_customize_dlg.h"

#include "platform/msg/msg.h"
#include "platform/shell/kui_frame.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_customize_fixture.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

using TAB_STEP = std::function<void(MDB_TOOLBAR_TAB&)>;

// findItems matches the exact text in the first column, so "my tools" would not find "My Tools".
QStandardItem* mdb_item(MDB_TOOLBAR_TAB& tab, QString const& name) {
    QList<QStandardItem*> const found = tab.get_model()->findItems(name);
    return found.isEmpty() ? nullptr : found.first();
}

// The edit buttons act on the list's current item, so a step selects its toolbar first. A failed
// assertion leaves only this helper, not the step that called it.
void mdb_select(MDB_TOOLBAR_TAB& tab, QString const& name) {
    QStandardItem* const item = mdb_item(tab, name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    tab.get_ui().list->setCurrentIndex(item->index());
}

// The New button with the proposed name accepted in the name dialog.
TAB_STEP const s_new = [](MDB_TOOLBAR_TAB& tab) {
    // The handler must be in place before new_button, which waits in the modal name dialog until
    // something closes it.
    mdb_when_modal([](QDialog* d) { d->accept(); });
    tab.new_button();
};
TAB_STEP mdb_rename(QString from, QString to) {
    // The names are captured by value because the step runs long after mdb_rename has returned.
    // rename_toolbar takes the new name first.
    return [from, to](MDB_TOOLBAR_TAB& tab) {
        mdb_select(tab, from);
        tab.rename_toolbar(to, from);
    };
}
TAB_STEP mdb_delete(QString name) {
    return [name](MDB_TOOLBAR_TAB& tab) {
        mdb_select(tab, name);
        tab.delete_button();
    };
}
TAB_STEP mdb_hide(QString name) {
    // Sets the check state on the item directly, as unticking the box in the list would. The
    // toolbar has to exist, since the item is not checked for null.
    return [name](MDB_TOOLBAR_TAB& tab) { mdb_item(tab, name)->setData(Qt::Unchecked, Qt::CheckStateRole); };
}
TAB_STEP const s_large_icons = [](MDB_TOOLBAR_TAB& tab) { tab.get_ui().large_icons->setChecked(true); };

// "title:visible ..." of the frame's toolbars.
std::string mdb_frame_bars(KUI_MAIN_FRAME_WND& frame) {
    std::string text;
    // findChildren also descends into nested windows, so the parent test leaves out the toolbars
    // of a frame inside an MDI area. isVisibleTo gives the toolbar's own state even if the frame
    // is hidden.
    for (AFCQ_TOOL_BAR* const bar : frame.findChildren<AFCQ_TOOL_BAR*>())
        if (bar->parentWidget() == &frame)
            text += (text.empty() ? "" : " ") + bar->windowTitle().toStdString() + ":" +
                    (bar->isVisibleTo(&frame) ? "1" : "0");
    return text;
}

std::string mdb_stored(QString const& name) {
    // The default "<unset>" separates a value never written from a stored empty list, which reads
    // as "". The rows "new then delete" and "new" depend on that difference.
    return CFGQ_REGISTRY_KEY(59).get_value(name, QStringList{"<unset>"}).toStringList().join(",").toStdString();
}

TEST(MdbCustomizeDlg, EditSequencesReachTheFrameAndTheStoredValuesOnlyWithOk) {
    // stored names just the values worth checking in a row, so an empty list checks none, whereas
    // requests is compared as a whole and an empty list means that nothing was requested.
    struct ROW {
        const char* what;
        std::vector<TAB_STEP> steps;
        bool ok;
        std::string bars, custom;
        std::vector<std::pair<const char*, std::string>> stored;
        std::vector<std::string> requests;
    };
    // Blanks become underscores in the value's name: "Tools 2" is stored under Toolbar_Tools_2.
    // Renaming keeps the toolbar's place on the frame but moves its name to the end of the custom
    // list, giving "Custom 1,Tools 2". Deleting takes the name off that list and leaves the stored
    // actions as they were.
    ROW const rows[] = {
        {"new",
         {s_new},
         true,
         "File:1 My Tools:1 Custom 1:1 Custom 2:1",
         "My Tools,Custom 1,Custom 2",
         {{"Toolbar_Custom_2", ""}},
         {}},
        // The stored action names: a separator, a widget action inserted by
        // the frame, and an action of no enumeration value.
        {"rename",
         {mdb_rename("My Tools", "Tools 2")},
         true,
         "File:1 Tools 2:1 Custom 1:1",
         "Custom 1,Tools 2",
         {{"Toolbar_Tools_2", "AFCQ_ACTION_3,AFCQ_SEPARATOR_ACTION,AFCQ_ACTION_4,AFCQ_NO_ACTION"}},
         {"insert_widget_action 4 Tools 2"}},
        {"rename back",
         {mdb_rename("My Tools", "X"), mdb_rename("X", "My Tools")},
         true,
         "File:1 My Tools:1 Custom 1:1",
         "My Tools,Custom 1",
         {},
         {"insert_widget_action 4 My Tools"}},
        {"delete", {mdb_delete("My Tools")}, true, "File:1 Custom 1:1", "Custom 1", {{"Toolbar_My_Tools", "kept"}}, {}},
        {"hide", {mdb_hide("File")}, true, "File:0 My Tools:1 Custom 1:1", "My Tools,Custom 1", {}, {}},
        {"new then delete",
         {s_new, mdb_delete("Custom 2")},
         true,
         "File:1 My Tools:1 Custom 1:1",
         "My Tools,Custom 1",
         {{"Toolbar_Custom_2", "<unset>"}},
         {}},
        // A new toolbar takes the name of a deleted one: the name stays stored.
        {"delete then new",
         {mdb_delete("Custom 1"), s_new},
         true,
         "File:1 My Tools:1 Custom 1:1",
         "My Tools,Custom 1",
         {},
         {}},
        {"cancel",
         {s_new, mdb_rename("My Tools", "Y"), mdb_delete("Custom 1"), mdb_hide("File")},
         false,
         "File:1 My Tools:1 Custom 1:1",
         "My Tools,Custom 1",
         {},
         {}},
    };
    for (ROW const& row : rows) {
        MDB_TOOLBAR_FIXTURE fixture;
        // Planted so that the delete row can show this value surviving the deletion.
        CFGQ_REGISTRY_KEY(59).set_value("Toolbar_My_Tools", QStringList{"kept"});
        // Emptied after the fixture has shown its frame, so that the requests compared below stem
        // from the dialog.
        kui_clear_recorded_requests();
        MDB_CUSTOMIZE_DLG dialog(fixture.frame.get());
        ASSERT_NE(dialog.get_tab(0), nullptr);
        // The steps edit the tab alone; the frame and the stored values are looked at once the
        // dialog has been accepted or rejected.
        for (TAB_STEP const& step : row.steps) step(*dialog.get_tab(0));
        if (row.ok)
            dialog.accept();
        else
            dialog.reject();
        EXPECT_EQ(mdb_frame_bars(*fixture.frame), row.bars) << row.what;
        EXPECT_EQ(mdb_stored("Toolbar Custom"), row.custom) << row.what;
        for (auto const& [name, value] : row.stored) EXPECT_EQ(mdb_stored(name), value) << row.what << " " << name;
        EXPECT_EQ(kui_recorded_requests(), row.requests) << row.what;
    }
}

TEST(MdbCustomizeDlg, LargeIconsSwitchAtOnceAndAreStoredOnlyWithOk) {
    for (bool const ok : {false, true}) {
        MDB_TOOLBAR_FIXTURE fixture;
        // The large icon setting is static and outlives the fixture, so it is reset before and
        // after each pass.
        AFCQ_TOOL_BAR::set_large_icons(nullptr, false);
        MDB_CUSTOMIZE_DLG dialog(fixture.frame.get());
        s_large_icons(*dialog.get_tab(0));
        // Read before OK or Cancel, which shows that the switch takes effect at once.
        EXPECT_TRUE(AFCQ_TOOL_BAR::get_large_icon_setting(nullptr));
        if (ok)
            dialog.accept();
        else
            dialog.reject();
        // An invalid QVariant as default tells a value never stored from a stored one.
        QVariant const stored = CFGQ_REGISTRY_KEY(59).get_value(CFGQ_AFCQ_TOOLBAR_LARGE_ICONS, QVariant());
        EXPECT_EQ(stored.isValid() && stored.toBool(), ok);
        AFCQ_TOOL_BAR::set_large_icons(nullptr, false);
    }
}

TEST(MdbCustomizeDlg, RenameAndDeleteOnlyForToolbarsTheFrameDoesNotDefine) {
    MDB_TOOLBAR_FIXTURE fixture;
    MDB_CUSTOMIZE_DLG dialog(fixture.frame.get());
    MDB_TOOLBAR_TAB& tab = *dialog.get_tab(0);
    Ui_toolbar const& ui = tab.get_ui();
    mdb_expect_as_seen(
        dialog, "mdb_customize_dlg", QSize(),
        {ui.list, ui.nu, ui.rename, ui.del, ui.customize_toolbar, ui.large_icons, dialog.get_ui().buttonBox},
        {ui.list});
    EXPECT_EQ(dialog.windowTitle(), "Customize");
    EXPECT_EQ(dialog.get_ui().tabWidget->count(), 1);
    EXPECT_EQ(ui.list->currentIndex().row(), 0);
    struct ROW {
        const char* bar;
        bool custom;
    };
    // "File" is among the frame's default toolbars, so it cannot be renamed or deleted, yet its
    // contents can still be customized.
    for (ROW const row : {ROW{"File", false}, ROW{"My Tools", true}, ROW{"Custom 1", true}}) {
        mdb_select(tab, row.bar);
        EXPECT_TRUE(ui.customize_toolbar->isEnabled()) << row.bar;
        EXPECT_EQ(ui.rename->isEnabled(), row.custom) << row.bar;
        EXPECT_EQ(ui.del->isEnabled(), row.custom) << row.bar;
    }
    // Action 3, the separator, action 4 and the unknown action make 4: separators and actions
    // without an enumeration value are kept in the list too.
    EXPECT_EQ(tab.get_bar(mdb_item(tab, "My Tools"))->actions.size(), 4);
    // Selecting a toolbar does not count as changing it.
    EXPECT_FALSE(tab.get_bar(mdb_item(tab, "My Tools"))->changed);
}

TEST(MdbCustomizeDlg, TheNameDialogRefusesBlankAndOtherExistingNames) {
    struct ROW {
        const char* typed;
        const char* initial;
        bool accepted;
        int message;  // 0: none
        const char* line_after;
        const char* name;
    };
    // The name is trimmed before it is judged: three blanks become empty and are refused, and "
    // My Tools " equals the initial name, so it is allowed although it exists. The comparison
    // respects case, so "my tools" passes beside "My Tools". The line keeps the text as typed, and
    // get_name stays empty after a refusal.
    ROW const rows[] = {
        {"   ", "Custom 2", false, 296063, "", ""},
        {"My Tools", "Custom 2", false, 296064, "My Tools", ""},
        {"my tools", "Custom 2", true, 0, "my tools", "my tools"},
        {"  My Tools ", "My Tools", true, 0, "  My Tools ", "My Tools"},
        {" Fresh", "Custom 2", true, 0, " Fresh", "Fresh"},
    };
    MDB_TOOLBAR_FIXTURE fixture;
    // The tab serves here only to supply the model with the existing names.
    MDB_TOOLBAR_TAB tab(fixture.frame.get(), nullptr);
    for (ROW const& row : rows) {
        msg_capture_clear();
        MDB_NR_TOOLBAR_DLG dialog("New Toolbar", row.initial, tab.get_model(), nullptr);
        // The proposal starts out selected, so typing replaces it.
        EXPECT_EQ(dialog.get_ui().lineEdit->selectedText(), row.initial);
        dialog.get_ui().lineEdit->setText(row.typed);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted) << row.typed;
        EXPECT_EQ(dialog.get_name(), row.name) << row.typed;
        EXPECT_EQ(dialog.get_ui().lineEdit->text(), row.line_after) << row.typed;
        auto const messages = msg_capture_messages();
        EXPECT_EQ(messages.empty() ? 0 : static_cast<int>(messages.back().id), row.message) << row.typed;
    }
    MDB_NR_TOOLBAR_DLG dialog("Rename Toolbar", "My Tools", tab.get_model(), mdb_shell_parent());
    mdb_expect_as_seen(dialog, "mdb_nr_toolbar_dlg", QSize(),
                       {dialog.get_ui().label, dialog.get_ui().lineEdit, dialog.get_ui().buttonBox}, {});
    EXPECT_EQ(dialog.windowTitle(), "Rename Toolbar");
}

TEST(MdbCustomizeDlg, AFrameInTheActiveSubWindowGetsASecondTabSavedAfterTheFirst) {
    MDB_TOOLBAR_FIXTURE fixture;
    auto* const area = new QMdiArea;
    fixture.frame->setCentralWidget(area);
    auto* const inner = new KUI_MAIN_FRAME_WND("inner.v");
    inner->add_tool_bar(new AFCQ_TOOL_BAR("Inner", inner));
    // addSubWindow takes over the inner frame, which was created without a parent.
    QMdiSubWindow* const sub = area->addSubWindow(inner);
    sub->show();
    area->setActiveSubWindow(sub);
    // The dialog decides on its second tab while it is being built, so the sub-window must already
    // be active by then.
    ASSERT_EQ(area->activeSubWindow(), sub);
    MDB_CUSTOMIZE_DLG dialog(fixture.frame.get());
    ASSERT_EQ(dialog.get_ui().tabWidget->count(), 2);
    EXPECT_EQ(dialog.get_ui().tabWidget->tabText(1), "inner.v");
    // Creates the toolbars by name directly, without going through the modal name dialog.
    dialog.get_tab(0)->new_button_create("Outer new");
    dialog.get_tab(1)->new_button_create("Inner new");
    dialog.accept();
    // Both tabs share one custom list. The first saves "My Tools,Custom 1,Outer new", and the
    // second has to add to that list instead of replacing it, or the outer frame's names would be
    // lost.
    EXPECT_EQ(mdb_stored("Toolbar Custom"), "My Tools,Custom 1,Outer new,Inner new");
    // The inner frame receives just the toolbar made on its own tab.
    EXPECT_EQ(mdb_frame_bars(*inner), "Inner:1 Inner new:1");
}

}  // namespace
