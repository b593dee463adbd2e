// The IP upgrade list: rows built from the IP manager's records (sub-IPs
// left out), sorted by state keeping the manager's order, the category and
// text filters with the no-result label, the bulk and space-bar choices, the
// status updates and the details of the current row.
#include "platform/acf/acf_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/afm_archive_manager.h"
#include "platform/shell/ipman_ip_info.h"
#include "sys/mdb/mdb_ip_upgrade_dlg.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStandardItem>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Drives the IP upgrade dialog with records placed in the IP manager and reads the outcome back
// from its models, labels and buttons. A test builds records with the helper below, edits the
// fields it cares about and passes them to the fixture's load(), which hands them to the manager
// and then reloads the dialog. Checks read cells by display row through the filter model, so a row
// number holds until the next sort, filter or reload. The manager's records and the flow-active
// flag outlive a test, so the fixture resets both before and after it.
IPMAN_IP_INFO mdb_ip(const std::string& entity, int state, int flow, const std::string& file = "") {
    IPMAN_IP_INFO ip;
    ip.m_entity_name = entity;
    ip.m_tool_name = "ip_tool";
    ip.m_component_name = entity + "_comp";
    ip.m_version = "2.1";
    ip.m_ip_state = state;
    ip.m_ip_flow = flow;
    // Without a file the record gets one of its own, so "a" uses a.ip. Tests of status updates
    // pass the file, because that is what rows are matched by.
    ip.m_generation_file = file.empty() ? entity + ".ip" : file;
    ip.m_source_file = ip.m_generation_file;
    return ip;
}

// One dialog serves all load() calls of a test, so a second load also shows that nothing of the
// first remains.
class MdbIpUpgradeList : public ::testing::Test {
  protected:
    void SetUp() override {
        IPMAN_IP_INFO_MANAGER::reset_for_test();
        // An active flow makes "Select all" do nothing, so a flag left on would change the results
        // of the bulk tests.
        fstr_set_flow_active_for_test(false);
    }
    void TearDown() override {
        // The dialog goes before the manager is reset, so it does not outlive the records it was
        // loaded from.
        m_dlg.reset();
        fstr_set_flow_active_for_test(false);
        IPMAN_IP_INFO_MANAGER::reset_for_test();
    }
    MDB_IP_UPGRADE_DLG& load(std::vector<IPMAN_IP_INFO> infos) {
        // The records must be in the manager before reload(), which builds the rows from them.
        IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test(std::move(infos));
        if (!m_dlg) {
            m_dlg = std::make_unique<MDB_IP_UPGRADE_DLG>(nullptr);
            // The unique_ptr owns the dialog. With this attribute on, Qt would delete it on close
            // and the pointer would delete it a second time.
            m_dlg->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        m_dlg->reload();
        return *m_dlg;
    }
    // The texts of `column` in display order.
    std::vector<std::string> column_texts(int column) const {
        std::vector<std::string> texts;
        auto* proxy = m_dlg->filter_model();
        // Counting in the filter model leaves out hidden rows and follows the current sort, so the
        // result is what the user would see.
        for (int row = 0; row < proxy->rowCount(); ++row)
            texts.push_back(proxy->index(row, column).data().toString().toStdString());
        return texts;
    }
    std::vector<std::string> entities() const { return column_texts(0); }
    // The source item of display row `row`, column `column`.
    QStandardItem* item(int row, int column) const {
        // The display row is mapped through the filter model to the item of the source model,
        // where the custom roles can be read and set.
        return m_dlg->tree_model()->get_item_from_index(m_dlg->filter_model()->index(row, column));
    }
    // An invalid value means the row has no check box, which is different from false, a box that
    // is cleared.
    QVariant choice(int row) const { return item(row, 2)->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE); }

    std::unique_ptr<MDB_IP_UPGRADE_DLG> m_dlg;
};

TEST_F(MdbIpUpgradeList, LoadsTopLevelRecordsByStateInTheManagersOrder) {
    IPMAN_IP_INFO sub = mdb_ip("sub", 0, 3);
    sub.m_parent_entity_name = "top_sys";
    // An empty parent name still counts as a parent, so this record is left out like "sub". Listed
    // records keep the default parent.
    IPMAN_IP_INFO unnamed_parent = mdb_ip("noparent", 0, 3);
    unnamed_parent.m_parent_entity_name = "";
    IPMAN_IP_INFO ksys = mdb_ip("sys", 2, 3);
    ksys.m_tool_name = "KSYS";
    // With no component to show, the component column is built from the tool name: "KSYS" becomes
    // "Ksys System", and an empty component works the same way for "platform builder" below.
    ksys.m_component_name = IPMAN_NA_STR;
    IPMAN_IP_INFO builder = mdb_ip("pb", 7, 0);
    builder.m_tool_name = "platform builder";
    builder.m_component_name = "";
    // State 7 is outside the red range, so this flag is what turns the row red.
    builder.m_no_longer_supported = true;
    // Markup characters in the entity and tool names must reach the cells unchanged.
    IPMAN_IP_INFO odd = mdb_ip("u_<a & \"b\">", 9, 4);
    odd.m_component_name = "";
    odd.m_tool_name = "t<&>\"";
    MDB_IP_UPGRADE_DLG& dlg =
        load({mdb_ip("a", 9, 3), sub, mdb_ip("b", 2, 8), unnamed_parent, mdb_ip("c", 5, 0), ksys, builder, odd});
    // The states in display order are 2, 2, 5, 7, 9, 9. Equal states keep the manager's order, so
    // "b" precedes "sys" and "a" precedes the odd name.
    EXPECT_EQ(entities(), (std::vector<std::string>{"b", "sys", "c", "pb", "a", "u_<a & \"b\">"}));
    EXPECT_EQ(column_texts(3), (std::vector<std::string>{"b_comp", "Ksys System", "c_comp", "Platform Builder System",
                                                         "a_comp", "t<&>\""}));
    EXPECT_EQ(dlg.ip_count(), 6);
    // These are the two records of state 2. The state 0 records do not count because they are
    // sub-IPs, and state 5 is past the limit.
    EXPECT_EQ(dlg.must_upgrade_ip_count(), 2);
    EXPECT_EQ(dlg.form().m_ip_filter_all_radio_button->text().toStdString(), "All (6)");
    EXPECT_EQ(dlg.form().m_ip_filter_must_upgrade_radio_button->text().toStdString(), "Must Upgrade (2)");
    // Every cell names its record; rows keep the manager's indexes (sub-IPs are gaps).
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(item(0, column)->data(MDB_IP_UPGRADE_ROLE_IP_INDEX).toInt(), 2) << column;
    EXPECT_EQ(dlg.get_ip_info(dlg.filter_model()->index(4, 3))->m_entity_name, "a");
    // Record "a" is shown in row 4 but is element 0 of the dialog's records, so the lookup goes by
    // the stored index and not by the row.
    EXPECT_EQ(dlg.get_ip_info(item(4, 3)), &dlg.ip_infos()[0]);
    // An index past the end and an invalid model index both give null, so callers have to check
    // the result.
    EXPECT_EQ(dlg.get_ip_info(99), nullptr);
    EXPECT_EQ(dlg.get_ip_info(QModelIndex()), nullptr);
    // Red rows: state 0 to 5, or outdated and no longer supported.
    std::vector<bool> red;
    // A row that is not red has no foreground set at all, which reads back as an invalid value.
    for (int row = 0; row < 6; ++row) red.push_back(item(row, 3)->data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(red, (std::vector<bool>{true, true, true, true, false, false}));
    // Check boxes: none for a flow the regeneration flow does not take; the
    // system-integration tool's starts cleared.
    EXPECT_EQ(choice(0), QVariant(true));
    EXPECT_EQ(choice(1), QVariant(false));
    // Record "c" has flow 0, so it gets no box.
    EXPECT_FALSE(choice(2).isValid());
    EXPECT_EQ(item(1, 2)->data(MDB_IP_UPGRADE_ROLE_TOOL_NAME).toString().toStdString(), "KSYS");
    EXPECT_EQ(item(2, 1)->data(MDB_IP_UPGRADE_ROLE_STATE).toInt(), 5);
    EXPECT_EQ(item(2, 6)->data(MDB_IP_UPGRADE_ROLE_STATUS).toInt(), MDB_IP_UPGRADE_RESULT_STATUS_NONE);
    EXPECT_FALSE(item(2, 1)->isEditable());
    EXPECT_FALSE(item(2, 1)->isCheckable());
    // Header: texts, tooltips and the visual order 1, 2, 0, 3, 4, 5, 6.
    QHeaderView* header = dlg.form().m_ip_tree_view->header();
    std::vector<int> order;
    // Moving header sections changes the visual order alone. The column numbers used with the
    // models stay logical ones.
    for (int visual = 0; visual < 7; ++visual) order.push_back(header->logicalIndex(visual));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 3, 4, 5, 6}));
    EXPECT_EQ(dlg.tree_model()->horizontalHeaderItem(2)->text().toStdString(), "Auto Upgrade");
    EXPECT_EQ(dlg.tree_model()->horizontalHeaderItem(2)->toolTip().toStdString(), "Check for automatic upgrade");
    EXPECT_EQ(dlg.tree_model()->horizontalHeaderItem(0)->toolTip().toStdString(), "Entity's name");
    // The first row in display order becomes current, and a reload keeps no rows of before.
    EXPECT_EQ(dlg.form().m_ip_tree_view->currentIndex().row(), 0);
    load({mdb_ip("only", 9, 3)});
    EXPECT_EQ(entities(), (std::vector<std::string>{"only"}));
}

TEST_F(MdbIpUpgradeList, EmptyListsAndAMissingManager) {
    IPMAN_IP_INFO sub = mdb_ip("sub", 0, 3);
    sub.m_parent_entity_name = "top";
    // An empty manager and one that holds nothing but a sub-IP must look the same.
    for (const auto& infos : {std::vector<IPMAN_IP_INFO>{}, std::vector<IPMAN_IP_INFO>{sub}}) {
        MDB_IP_UPGRADE_DLG& dlg = load(infos);
        EXPECT_EQ(dlg.filter_model()->rowCount(), 0);
        EXPECT_EQ(dlg.form().m_ip_filter_all_radio_button->text().toStdString(), "All (0)");
        EXPECT_EQ(dlg.form().m_ip_filter_must_upgrade_radio_button->text().toStdString(), "Must Upgrade (0)");
        // The label is for filters that hide every row, so an empty list leaves it hidden.
        // isHidden() is asked because isVisible() is false for any child of a dialog that was not
        // shown.
        EXPECT_TRUE(dlg.no_result_label()->isHidden());
        EXPECT_TRUE(dlg.form().m_ip_file_label->isHidden());
        EXPECT_TRUE(dlg.form().m_ip_description_label->isHidden());
        EXPECT_FALSE(dlg.form().m_generate_simulator_script_label->isEnabled());
    }
    IPMAN_IP_INFO_MANAGER::set_null_manager_for_test(true);
    // The dialog comes from the loop above, so it is the reload that throws and not the
    // construction.
    EXPECT_THROW(m_dlg->reload(), MSG_INTERNAL_ERROR_EXCEPTION);
    IPMAN_IP_INFO_MANAGER::set_null_manager_for_test(false);
}

TEST_F(MdbIpUpgradeList, CategoryAndTextFiltersWithTheNoResultLabel) {
    MDB_IP_UPGRADE_DLG& dlg =
        load({mdb_ip("pll_a", 2, 3), mdb_ip("pll_b", 9, 3), mdb_ip("ram", 1, 3), mdb_ip("pll_c", 5, 3)});
    dlg.resize(848, 719);
    dlg.form().m_ip_filter_must_upgrade_radio_button->setChecked(true);
    EXPECT_EQ(entities(), (std::vector<std::string>{"ram", "pll_a"}));  // state 5 is red but not must-upgrade
    dlg.filter_line_edit()->setText("PLL");
    // The text matches in any case and adds to the category: "ram" fails the text, "pll_c" with
    // state 5 fails the category.
    EXPECT_EQ(entities(), (std::vector<std::string>{"pll_a"}));
    dlg.form().m_ip_filter_all_radio_button->setChecked(true);
    EXPECT_EQ(entities(), (std::vector<std::string>{"pll_a", "pll_c", "pll_b"}));
    // The joined text holds the cells in column order, each followed by one
    // space: a pattern over the component and the version matches.
    dlg.filter_line_edit()->setText("ram_comp 2.1");
    EXPECT_EQ(entities(), (std::vector<std::string>{"ram"}));
    EXPECT_TRUE(dlg.no_result_label()->isHidden());
    dlg.filter_line_edit()->setText("nothing");
    EXPECT_EQ(dlg.filter_model()->rowCount(), 0);
    EXPECT_FALSE(dlg.no_result_label()->isHidden());
    EXPECT_TRUE(dlg.form().m_ip_file_label->isHidden());  // details cleared
    // Centred over the view, following resizes.
    for (QSize size : {QSize(848, 719), QSize(1200, 900)}) {
        dlg.resize(size);
        // Qt holds back the resize event of a widget that is not shown, so it is sent by hand to
        // make the label move.
        QResizeEvent event(size, QSize());
        QApplication::sendEvent(&dlg, &event);
        const QWidget* view = dlg.form().m_ip_tree_view;
        const QLabel* label = dlg.no_result_label();
        // This is the centre as QRect computes it, with integer halves. A view 800 wide and a
        // label 101 wide give 399 - 50 = 349.
        EXPECT_EQ(label->pos(), QPoint((view->width() - 1) / 2 - (label->width() - 1) / 2,
                                       (view->height() - 1) / 2 - (label->height() - 1) / 2));
    }
    dlg.filter_line_edit()->setText("");
    EXPECT_EQ(dlg.filter_model()->rowCount(), 4);
    EXPECT_TRUE(dlg.no_result_label()->isHidden());
    // A current row is chosen again once rows return, so the details have a record to show.
    EXPECT_TRUE(dlg.form().m_ip_tree_view->currentIndex().isValid());
}

TEST_F(MdbIpUpgradeList, BulkChoicesAndTheSpaceBar) {
    IPMAN_IP_INFO ksys = mdb_ip("sys", 9, 3);
    ksys.m_tool_name = IPMAN_KSYS_STR;
    MDB_IP_UPGRADE_DLG& dlg = load({mdb_ip("a", 1, 3), mdb_ip("b", 2, 3), mdb_ip("none", 3, 0), ksys});
    ASSERT_EQ(entities(), (std::vector<std::string>{"a", "b", "none", "sys"}));
    // The boxes of "a" and "b" start checked, which is enough to enable the button.
    EXPECT_TRUE(dlg.form().m_upgrade_button->isEnabled());
    dlg.filter_line_edit()->setText("a");  // hides b
    dlg.on_deselect_all_triggered();
    dlg.filter_line_edit()->setText("");
    EXPECT_EQ(choice(0), QVariant(false));
    EXPECT_EQ(choice(1), QVariant(true));  // hidden by the filter: kept
    EXPECT_FALSE(choice(2).isValid());     // no box: stays so
    // Rows of a later reload start cleared, until "Select all".
    dlg.reload();
    // Record "b" was still checked before the reload. The last bulk choice decides how boxes
    // start, and the row's own earlier choice is dropped.
    EXPECT_EQ(choice(1), QVariant(false));
    EXPECT_FALSE(dlg.form().m_upgrade_button->isEnabled());
    fstr_set_flow_active_for_test(true);
    dlg.on_select_all_triggered();  // busy: nothing
    EXPECT_EQ(choice(0), QVariant(false));
    fstr_set_flow_active_for_test(false);
    dlg.on_select_all_triggered();
    // A plain load starts this box cleared, so it takes an explicit "Select all" to check it.
    EXPECT_EQ(choice(3), QVariant(true));  // even the system-integration tool's
    EXPECT_TRUE(dlg.form().m_upgrade_button->isEnabled());
    dlg.reload();
    EXPECT_EQ(choice(0), QVariant(true));
    // The space bar flips the current row's choice, also of an unusable box;
    // a row without box stays so.
    MDB_IP_UPGRADE_TREE_VIEW* view = dlg.form().m_ip_tree_view;
    // The current index is in column 0 while the choice is kept in column 2, so the key acts on
    // the row and not on the current cell.
    view->setCurrentIndex(dlg.filter_model()->index(0, 0));
    item(0, 2)->setData(false, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE_ENABLED);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(choice(0), QVariant(false));
    view->setCurrentIndex(dlg.filter_model()->index(2, 0));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_FALSE(choice(2).isValid());
    // A check box changed by the user makes its row current.
    dlg.on_ip_tree_view_auto_upgrade_value_changed(item(1, 2)->index(), false);
    EXPECT_EQ(view->currentIndex().row(), 1);
}

TEST_F(MdbIpUpgradeList, StatusUpdatesReachEveryMatchingVisibleRow) {
    MDB_IP_UPGRADE_DLG& dlg =
        load({mdb_ip("a", 9, 3, "ip/Pll.ip"), mdb_ip("b", 9, 3, "IP/pll.IP"), mdb_ip("c", 9, 3, "ip/other.ip")});
    IPMAN_IP_INFO probe = mdb_ip("x", 9, 3, "ip/pll.ip");
    // Rows are matched by file in any letter case and not by entity: "x" with ip/pll.ip reaches
    // both ip/Pll.ip and IP/pll.IP.
    dlg.update_ip_item_status(&probe, MDB_IP_UPGRADE_RESULT_STATUS_FAILED, "broken <&>");
    std::vector<int> statuses;
    for (int row = 0; row < 3; ++row) statuses.push_back(item(row, 6)->data(MDB_IP_UPGRADE_ROLE_STATUS).toInt());
    // Here 1 is the failed status just set and 5 is the "none" status that rows start with.
    EXPECT_EQ(statuses, (std::vector<int>{1, 1, 5}));
    EXPECT_EQ(item(1, 6)->data(MDB_IP_UPGRADE_ROLE_STATUS_MESSAGE).toString().toStdString(), "broken <&>");
    IPMAN_IP_INFO none = mdb_ip("x", 9, 3, "nowhere.ip");
    dlg.update_ip_item_status(&none, MDB_IP_UPGRADE_RESULT_STATUS_SUCCESS, "");  // nothing matches: nothing happens
    EXPECT_EQ(item(2, 6)->data(MDB_IP_UPGRADE_ROLE_STATUS).toInt(), 5);
    // Clicking a header sorts by that column's role.
    for (auto [column, role] : {std::pair{1, 259}, {2, 266}, {6, 261}, {3, int(Qt::DisplayRole)}}) {
        dlg.on_ip_tree_view_header_clicked(column);
        EXPECT_EQ(dlg.filter_model()->sortRole(), role) << column;
    }
}

TEST_F(MdbIpUpgradeList, DetailsOfTheCurrentRow) {
    // Source files are relative and resolve against the working folder, so the expected tooltip
    // path starts with this one.
    FIO_TEMP_WORKING_DIR dir;
    IPMAN_IP_INFO both = mdb_ip("both", 9, 3);
    both.m_description = "A <b>PLL</b>";
    both.m_description_details = "second";
    both.m_saved_with_warnings = both.m_saved_with_errors = true;
    IPMAN_IP_INFO warn = mdb_ip("warn", 9, 3);
    warn.m_saved_with_warnings = true;
    // Flow 1 does not allow a manual upgrade, which is why the editor button is expected to be
    // disabled for this row.
    IPMAN_IP_INFO err = mdb_ip("err", 9, 1);
    err.m_saved_with_errors = true;
    IPMAN_IP_INFO plain = mdb_ip("plain", 9, 3, std::string(200, 'f') + ".ip");
    IPMAN_IP_INFO no_file = mdb_ip("nofile", 9, 3);
    no_file.m_source_file = "";
    MDB_IP_UPGRADE_DLG& dlg = load({both, warn, err, plain, no_file});
    dlg.resize(848, 719);
    // The dialog is really shown here, because isVisible() needs every ancestor to be visible.
    dlg.show();
    const Ui_mdb_ip_upgrade_dlg& form = dlg.form();
    struct ROW {
        int row;
        bool icon_shown;
        int icon;
        const char* icon_tooltip;
        bool editable;
    };
    // With both flags set the error icon 283 wins and the tooltip names both. The loop ends on row
    // 3, whose long file name is checked right after it.
    for (const ROW& expected : {ROW{0, true, 283, "Saved with warning(s) and error(s)", true},
                                ROW{1, true, 284, "Saved with warning(s)", true},
                                ROW{2, true, 283, "Saved with error(s)", false}, ROW{3, false, 0, "", true}}) {
        form.m_ip_tree_view->setCurrentIndex(dlg.filter_model()->index(expected.row, 0));
        EXPECT_EQ(form.m_ip_message_icon->isVisible(), expected.icon_shown) << expected.row;
        if (expected.icon_shown) {
            // QIcon has no equality operator, so the icons are compared by their rendered 16 pixel
            // images.
            EXPECT_EQ(form.m_ip_message_icon->icon().pixmap(16).toImage(),
                      afcq_get_icon(expected.icon).pixmap(16).toImage());
            EXPECT_EQ(form.m_ip_message_icon->toolTip().toStdString(), expected.icon_tooltip);
        }
        EXPECT_TRUE(form.m_ip_file_info_label->isVisible());
        EXPECT_EQ(form.m_upgrade_in_editor_button->isEnabled(), expected.editable) << expected.row;
    }
    // The long file name is elided in the middle; the tooltip has the full path.
    EXPECT_TRUE(form.m_ip_file_info_label->text().contains(QChar(0x2026)));
    EXPECT_EQ(form.m_ip_file_info_label->toolTip().toStdString(), dir.path().string() + "/" + plain.m_source_file);
    form.m_ip_tree_view->setCurrentIndex(dlg.filter_model()->index(0, 0));
    EXPECT_TRUE(form.m_ip_description_info_label->isVisible());
    EXPECT_EQ(form.m_ip_description_info_label->text().toStdString(), "A <b>PLL</b><br />second");
    form.m_ip_tree_view->setCurrentIndex(dlg.filter_model()->index(4, 0));
    EXPECT_FALSE(form.m_ip_file_label->isVisible());
    EXPECT_FALSE(form.m_ip_description_label->isVisible());
}

}  // namespace
