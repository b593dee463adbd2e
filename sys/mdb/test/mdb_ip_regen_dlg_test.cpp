// The IP regeneration dialog: its filters and selection rules, the shell's
// notifications, the catalog listener, the actions (automatic upgrade, the
// two editors, removal), the parameter-editor worker and the entry points.
#include "platform/acf/acf_manager.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/rdb/rdb_report.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/afm_archive_manager.h"
#include "platform/shell/ipcatalog_manager.h"
#include "platform/shell/ipman_ip_info.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/kui_frame.h"
#include "platform/shell/ntfq_notify.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_ip_regen_dlg.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItem>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An empty file name means the default, entity plus ".ip", so passing "" explicitly changes
// nothing. The "_comp" ending gives the filter tests a text that matches component names but no
// file or entity name.
IPMAN_IP_INFO mdb_ip(const std::string& entity, int state, int flow, const std::string& file = "") {
    IPMAN_IP_INFO ip;
    ip.m_entity_name = entity;
    ip.m_tool_name = "ip_tool";
    ip.m_component_name = entity + "_comp";
    ip.m_ip_state = state;
    ip.m_ip_flow = flow;
    ip.m_generation_file = file.empty() ? entity + ".ip" : file;
    // A copy made here, once: a test that later changes m_generation_file leaves the source file
    // at its old value.
    ip.m_source_file = ip.m_generation_file;
    return ip;
}

// A system carries IPMAN_KSYS_STR both as tool and as generator. Its component name is emptied, so
// the filter text "_comp" hides it while ordinary IPs stay.
IPMAN_IP_INFO mdb_system(const std::string& entity, int state, int flow) {
    IPMAN_IP_INFO ip = mdb_ip(entity, state, flow, entity + ".ksys");
    ip.m_tool_name = IPMAN_KSYS_STR;
    ip.m_generator = IPMAN_KSYS_STR;
    ip.m_component_name = "";
    return ip;
}

// The link to the parent is its entity name alone, so the list handed to the dialog must also
// contain an IP of that name for the row to be placed below it.
IPMAN_IP_INFO mdb_sub(const std::string& entity, const std::string& parent, int state, int flow) {
    IPMAN_IP_INFO ip = mdb_ip(entity, state, flow);
    ip.m_parent_entity_name = parent;
    return ip;
}

// Returns the texts in the order they were captured, counted from the last msg_capture_clear(), so
// a test can check both wording and number.
std::vector<std::string> messages_of(unsigned id) {
    std::vector<std::string> texts;
    for (const MSG_CAPTURED_MESSAGE& message : msg_capture_messages())
        if (message.id == id) texts.push_back(message.user_text);
    return texts;
}

// The whole entry has to match, arguments included, as in "refresh_ip_infos 0". The record grows
// until the manager is reset, so most callers take a count before the step and compare the
// difference.
int count_calls(const std::string& call) {
    int count = 0;
    for (const std::string& made : IPMAN_IP_INFO_MANAGER::calls_for_test()) count += made == call ? 1 : 0;
    return count;
}

std::vector<std::string> requests_starting(const std::string& prefix) {
    std::vector<std::string> found;
    // rfind with position 0 can match only at the very start, which makes it a prefix test that
    // does not scan the rest of the request.
    for (const std::string& request : kui_recorded_requests())
        if (request.rfind(prefix, 0) == 0) found.push_back(request);
    return found;
}

// The parameter-editor library's controls, through a handle the test keeps.
struct MDB_EDITOR_LIBRARY {
    // Finds the controls by name and then resets the library, so that runs left over from an
    // earlier test in the same process do not count.
    MDB_EDITOR_LIBRARY() : library(thr_drl_load("ip_param_editor")) {
        EXPECT_NE(library, nullptr) << thr_drl_get_error();
        set_answer =
            reinterpret_cast<void (*)(bool, int, bool)>(thr_drl_find_function(library, "ip_param_editor_set_answer"));
        run_count = reinterpret_cast<int (*)()>(thr_drl_find_function(library, "ip_param_editor_run_count"));
        run_path = reinterpret_cast<const char* (*)(int)>(thr_drl_find_function(library, "ip_param_editor_run_path"));
        reset = reinterpret_cast<void (*)()>(thr_drl_find_function(library, "ip_param_editor_reset"));
        reset();
    }
    ~MDB_EDITOR_LIBRARY() {
        // The reset has to come before the unload, because the function pointers lead into the
        // library and are dead once it is gone.
        reset();
        thr_drl_unload(library);
    }
    THR_DRL_LIBRARY* library;
    // The arguments are whether the run succeeds, its exit code, and whether it touches the IP
    // file.
    void (*set_answer)(bool, int, bool);
    int (*run_count)();
    // Runs are numbered from 0, so after n earlier runs the next one is found at index n.
    const char* (*run_path)(int);
    void (*reset)();
};

class MdbIpRegenDlg : public ::testing::Test {
  protected:
    // The managers and switches are shared by the whole process, so each test begins by putting
    // them into a known state and does not trust what the previous one left.
    void SetUp() override {
        IPMAN_IP_INFO_MANAGER::reset_for_test();
        // The dialog registers its catalog listener only when this mutex is enabled, and the
        // notification test needs that listener.
        IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false)->set_read_write_mutex_enabled_for_test(true);
        fstr_set_flow_active_for_test(false);
        tst_set_regtest_mode_for_test(false);
        msg_capture_clear();
        kui_clear_recorded_requests();
        RDB_REPORT::reset_for_test();
        ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
        acf->clear_ip_action_logs_for_test();
        acf->clear_change_list_for_test();
        acf->reset_lock_counts();
    }
    void TearDown() override {
        // Deleting null does nothing, so a test that has already closed or deleted its dialog
        // needs no special treatment.
        delete mdb_get_current_ip_regen_dlg();
        // Finishes dialogs that were closed but are still waiting for deletion, so that they are
        // gone before the state they use is reset below.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fstr_set_flow_active_for_test(false);
        tst_set_regtest_mode_for_test(false);
        ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
        acf->set_refuse_locks_for_test(false);
        acf->clear_change_list_for_test();
        acf->close_project();
        IPMAN_IP_INFO_MANAGER::reset_for_test();
        // The catalog manager outlives every dialog. A listener still registered here would point
        // to a deleted dialog when the next notice comes.
        EXPECT_TRUE(IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false)->get_listeners_for_test().empty());
    }
    // The dialog on no entity, as the second entry point opens it.
    MDB_IP_REGEN_DLG& open(std::vector<IPMAN_IP_INFO> infos, QString entity = QString()) {
        // The list has to be in place first, since the dialog reads it while opening. With a
        // dialog already open the entry point only raises that one without a reload, so tests
        // delete the old dialog before calling this again.
        IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test(std::move(infos));
        mdb_dyn_get_ip_regen_dlg(mdb_shell_parent(), entity);
        MDB_IP_REGEN_DLG* dlg = mdb_get_current_ip_regen_dlg();
        EXPECT_NE(dlg, nullptr);
        return *dlg;
    }
    static bool closed_and_deleted() {
        // Closing only schedules the deletion. The pass is run here first, or the current-dialog
        // pointer would still be set.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return mdb_get_current_ip_regen_dlg() == nullptr;
    }
    // Searches the filtered model, so a row hidden by the filter gives an invalid index. The
    // recursive flag is what reaches sub-IPs, and of several equal names the first wins.
    static QModelIndex row_of(MDB_IP_REGEN_DLG& dlg, const std::string& entity) {
        QModelIndexList found =
            dlg.filter_model()->match(dlg.filter_model()->index(0, 0), Qt::DisplayRole, QString::fromStdString(entity),
                                      1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    // Replaces the selection with the whole row, as a click would, but does not run the dialog's
    // click handler; tests that need it call on_clicked_item() themselves.
    static void select(MDB_IP_REGEN_DLG& dlg, const std::string& entity) {
        dlg.tree_view()->selectionModel()->setCurrentIndex(
            row_of(dlg, entity), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Goes from the entity's shown row to another column of the same row. Column 4 holds the
    // status and column 8 the automatic-upgrade choice. The row must pass the current filter,
    // since row_of() finds no other.
    static QStandardItem* cell(MDB_IP_REGEN_DLG& dlg, const std::string& entity, int column) {
        const QModelIndex index = row_of(dlg, entity);
        return dlg.tree_model()->get_item_from_index(index.sibling(index.row(), column));
    }
    // The shown rows, depth first, sub-IPs after a ">".
    static std::vector<std::string> shown(MDB_IP_REGEN_DLG& dlg) {
        std::vector<std::string> rows;
        QAbstractItemModel* const model = dlg.filter_model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex top = model->index(row, 0);
            rows.push_back(top.data().toString().toStdString());
            for (int child = 0; child < model->rowCount(top); ++child)
                rows.push_back(">" + model->index(child, 0, top).data().toString().toStdString());
        }
        return rows;
    }
};

// At its 1000x350 the list keeps five rows and no label is cut: the dialog
// grows to what its layout needs. Every column shows something: families,
// descriptions, and the outcome of an earlier regeneration (one done, one
// failed with its message).
TEST_F(MdbIpRegenDlg, AsSeen) {
    std::vector<IPMAN_IP_INFO> ips{mdb_system("sys", 2, 3), mdb_sub("ram", "sys", 1, 3), mdb_ip("old", 1, 1),
                                   mdb_ip("new", 2, 3), mdb_ip("pll", 1, 3)};
    DEV_FAMILY_ENUM const jadeon = DEV_FAMILY_MANAGER::get_family_enum_by_string("jadeon");
    for (IPMAN_IP_INFO& ip : ips) {
        ip.m_version = "19.1.0";
        ip.m_supported_families = {jadeon};
        ip.m_description = ip.m_entity_name + " block";
    }
    // These are positions in the list above: 3 is "new" and 4 is "pll". Reordering the list would
    // move the outcomes to other rows.
    ips[3].m_regen_result = 2;
    ips[4].m_regen_result = 3;
    ips[4].m_status_message = "Port widths differ";
    MDB_IP_REGEN_DLG& dlg = open(ips);
    mdb_expect_as_seen(dlg, "mdb_ip_regen_dlg", QSize(1000, 350),
                       {dlg.tree_view(), dlg.filter_edit(), dlg.upgrade_button(), dlg.editor_upgrade_button(),
                        dlg.close_button(), dlg.gssip_button()},
                       {dlg.tree_view()});
}

// ---------------------------------------------------------------- filters and selection

TEST_F(MdbIpRegenDlg, FiltersByCategoryAndText) {
    MDB_IP_REGEN_DLG& dlg = open({mdb_system("sys", 2, 3), mdb_sub("ram", "sys", 1, 3), mdb_ip("old", 1, 1),
                                  mdb_ip("mism", 5, 6), mdb_ip("dated", 6, 9), mdb_ip("fine", 9, 0)});
    // The numbers passed above decide the category. States 1 and 2 (old, sys, ram) come out as
    // required, 5 and 6 (mism, dated) as optional, and 9 (fine) as neither. Upgradable leaves out
    // old and fine, whose flows are 1 and 0.
    struct CASE {
        MDB_IP_SHOW_ENUM filter;
        const char* text;
        std::vector<std::string> rows;
    };
    for (const CASE& c : {
             CASE{MDB_IP_SHOW_ALL, "", {"old", "sys", ">ram", "mism", "dated", "fine"}},
             CASE{MDB_IP_SHOW_REQUIRED, "", {"old", "sys", ">ram"}},
             CASE{MDB_IP_SHOW_OPTIONAL, "", {"mism", "dated"}},
             CASE{MDB_IP_SHOW_UPGRADABLE, "", {"sys", ">ram", "mism", "dated"}},
             CASE{MDB_IP_SHOW_UPGRADABLE, "DAT", {"dated"}},
             // A match on a sub-IP shows it and its parent under "All" only.
             CASE{MDB_IP_SHOW_ALL, "ram_comp", {"sys", ">ram"}},
             CASE{MDB_IP_SHOW_OPTIONAL, "ram_comp", {}},
             CASE{MDB_IP_SHOW_REQUIRED, "sys.ksys", {"sys", ">ram"}},
         }) {
        SCOPED_TRACE(std::to_string(c.filter) + " " + c.text);
        dlg.filter_button(c.filter)->click();
        // The text narrows the chosen category and ignores case: "DAT" under upgradable leaves
        // only dated. A parent that matches keeps its sub-IPs, so "sys.ksys" also shows ram, which
        // does not contain that text.
        dlg.filter_edit()->setText(c.text);
        dlg.tree_view()->expandAll();
        EXPECT_TRUE(dlg.filter_button(c.filter)->isChecked());
        EXPECT_EQ(shown(dlg), c.rows);
    }
    // A reload under a filter lists every IP once.
    const int loads = count_calls("get_all_ip_infos");
    dlg.reload_dialog();
    EXPECT_EQ(count_calls("get_all_ip_infos"), loads + 1);
    // Counted in the unfiltered model: six IPs, one of them below sys, make five top-level rows.
    // Rows added to the old ones, or rows lost to the active filter, would change this.
    EXPECT_EQ(dlg.tree_model()->rowCount(), 5);
    dlg.filter_edit()->setText("");
    dlg.filter_button(MDB_IP_SHOW_ALL)->click();
    EXPECT_EQ(shown(dlg), (std::vector<std::string>{"old", "sys", ">ram", "mism", "dated", "fine"}));
}

TEST_F(MdbIpRegenDlg, SelectionAndTheTwoButtons) {
    // An empty list: nothing to upgrade.
    MDB_IP_REGEN_DLG& empty = open({});
    EXPECT_EQ(empty.tree_model()->rowCount(), 0);
    EXPECT_FALSE(empty.upgrade_button()->isEnabled());
    // Deleted at once, because opening again while it exists would only raise it and never read
    // the new list.
    delete &empty;

    IPMAN_IP_INFO blocked = mdb_ip("blocked", 1, 3);
    // This bars the parameter editor only; the row can still be ticked for the automatic upgrade,
    // as the tick lists below show.
    blocked.m_manual_upgrade_blocked = true;
    IPMAN_IP_INFO na_file = mdb_ip("na", 1, 3);
    // Without a source file the editor button stays off for this row, while automatic upgrade and
    // removal remain available.
    na_file.m_source_file = IPMAN_NA_STR;
    MDB_IP_REGEN_DLG& dlg =
        open({mdb_system("sys", 1, 3), mdb_sub("ram", "sys", 1, 3), mdb_ip("a", 1, 3), blocked, na_file});
    // Reads the stored choice of each row: 0 is ticked, 1 is not ticked, and -1 stands for a row
    // that holds no choice at all.
    const auto ticks = [&] {
        std::vector<int> values;
        for (const char* entity : {"sys", "ram", "a", "blocked", "na"}) {
            const QVariant value = cell(dlg, entity, 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
            values.push_back(value.isValid() ? value.toInt() : -1);
        }
        return values;
    };
    // Opened on no entity: the rows as built, every top-level IP the flow
    // takes ticked, the sub-IP without a choice; nothing selected.
    EXPECT_EQ(ticks(), (std::vector<int>{0, -1, 0, 0, 0}));
    EXPECT_FALSE(dlg.tree_view()->selectionModel()->hasSelection());
    EXPECT_TRUE(dlg.upgrade_button()->isEnabled());
    dlg.deselect_all();
    EXPECT_FALSE(dlg.upgrade_button()->isEnabled());
    dlg.select_all();
    EXPECT_EQ(ticks(), (std::vector<int>{0, -1, 0, 0, 0}));
    EXPECT_TRUE(dlg.upgrade_button()->isEnabled());
    // The system's own box is disabled: ticked alone it does not count.
    dlg.deselect_all();
    EXPECT_EQ(ticks(), (std::vector<int>{1, -1, 1, 1, 1}));
    // Writing 0 ticks the box behind the dialog's back, so the button rule is run by hand on the
    // next line.
    cell(dlg, "sys", 8)->setData(0, MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
    dlg.enable_update_button_by_checkstate();
    EXPECT_FALSE(dlg.upgrade_button()->isEnabled());
    // One tick on a box that is enabled is enough; sys stays ticked beside it and makes no
    // difference.
    cell(dlg, "a", 8)->setData(0, MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
    dlg.enable_update_button_by_checkstate();
    EXPECT_TRUE(dlg.upgrade_button()->isEnabled());
    // A running flow overrides the ticks: the same rows that enabled the button a moment ago no
    // longer do.
    fstr_set_flow_active_for_test(true);
    dlg.enable_update_button_by_checkstate();
    EXPECT_FALSE(dlg.upgrade_button()->isEnabled());
    fstr_set_flow_active_for_test(false);
    // A hidden ticked row does not count.
    dlg.filter_edit()->setText("sys");
    // Both sys and a are ticked here. The text hides a, and the box of sys is disabled, so nothing
    // is left that counts.
    EXPECT_FALSE(dlg.upgrade_button()->isEnabled());
    dlg.filter_edit()->setText("");

    // The editor button and the context menu follow the row clicked.
    struct CASE {
        const char* entity;
        bool editor, remove;
    };
    // The sub-IP has to be expanded into view, as ram is one of the rows clicked below.
    dlg.tree_view()->expandAll();
    for (const CASE& c :
         {CASE{"a", true, true}, CASE{"blocked", false, true}, CASE{"na", false, true}, CASE{"ram", true, false}}) {
        SCOPED_TRACE(c.entity);
        select(dlg, c.entity);
        // Selecting and clicking are separate steps here, so the handler a real click would reach
        // is called directly.
        dlg.on_clicked_item(row_of(dlg, c.entity));
        EXPECT_EQ(dlg.editor_upgrade_button()->isEnabled(), c.editor);
        const QList<QAction*> actions = dlg.prepare_context_menu();
        EXPECT_EQ(actions[0]->isEnabled(), c.editor);
        // A sub-IP can be opened in the editor but not removed, since ram expects true and false;
        // for blocked and na it is the other way round.
        EXPECT_EQ(actions[1]->isEnabled(), c.remove);
    }
    std::vector<std::string> texts;
    // The menu's order is fixed by this list. The checks by position, 0 for the editor, 1 for
    // removal and 2 for "Select all", depend on it.
    for (QAction* action : dlg.prepare_context_menu()) texts.push_back(action->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Edit in Parameter Editor", "Remove IP Component from Project",
                                               "Select all", "Deselect all"}));
    fstr_set_flow_active_for_test(true);
    select(dlg, "a");
    dlg.on_clicked_item(row_of(dlg, "a"));
    EXPECT_FALSE(dlg.editor_upgrade_button()->isEnabled());
    EXPECT_FALSE(dlg.prepare_context_menu()[1]->isEnabled());
    fstr_set_flow_active_for_test(false);

    // A status update reaches a top-level row only.
    dlg.update_item_status("ram.ip", MDB_REGEN_STATUS_FAILED, "x");
    EXPECT_FALSE(cell(dlg, "ram", 4)->data(MDB_IP_REGEN_ROLE_STATUS).isValid());
    dlg.update_item_status("a.ip", MDB_REGEN_STATUS_FAILED, "why");
    EXPECT_EQ(cell(dlg, "a", 4)->data(MDB_IP_REGEN_ROLE_STATUS).toInt(), MDB_REGEN_STATUS_FAILED);
    // The message is kept in the same status cell as the state, under a role of its own.
    EXPECT_EQ(cell(dlg, "a", 4)->data(MDB_IP_REGEN_ROLE_STATUS_MESSAGE).toString().toStdString(), "why");
}

// ---------------------------------------------------------------- notifications and closing

TEST_F(MdbIpRegenDlg, NotificationsAndTheCatalog) {
    MDB_IP_REGEN_DLG& dlg = open({mdb_ip("a", 1, 3), mdb_ip("b", 1, 3)});
    dlg.select_all();
    select(dlg, "a");
    // Makes sure the button was on beforehand; otherwise finding it off after the flow starts
    // would prove nothing.
    ASSERT_TRUE(dlg.upgrade_button()->isEnabled());
    fstr_set_flow_active_for_test(true);
    EXPECT_EQ(ntfq_send_message_for_test("NTFQ_MSG_POST_NOTIFY_FLOW_START"), 1);
    for (QWidget* widget :
         std::vector<QWidget*>{dlg.tree_view(), dlg.filter_edit(), dlg.close_button(), dlg.upgrade_button(),
                               dlg.editor_upgrade_button(), dlg.filter_button(MDB_IP_SHOW_REQUIRED)})
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    EXPECT_FALSE(dlg.prepare_context_menu()[2]->isEnabled());  // "Select all"
    // The flag drops before the notice is sent, because the button rules look at it and would
    // otherwise still see a running flow.
    fstr_set_flow_active_for_test(false);
    EXPECT_EQ(ntfq_send_message_for_test("NTFQ_MSG_POST_NOTIFY_FLOW_FINISH"), 1);
    for (QWidget* widget :
         std::vector<QWidget*>{dlg.tree_view(), dlg.close_button(), dlg.upgrade_button(), dlg.editor_upgrade_button()})
        EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();

    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    struct CASE {
        std::vector<const char*> changed;
        int reloads;
    };
    for (const CASE& c :
         {CASE{{"SYNTHESIS_SEED"}, 0}, CASE{{"SYNTHESIS_SEED", "IP_FILE", "KIP_FILE"}, 1}, CASE{{}, 0}}) {
        // The notice itself carries no names; the changed assignments are read from this list, so
        // it is rebuilt for each case.
        acf->clear_change_list_for_test();
        for (const char* name : c.changed) acf->add_changed_assignment_for_test(name, "x");
        const int before = count_calls("get_all_ip_infos");
        EXPECT_EQ(ntfq_send_message_for_test("NTFQ_MSG_ACF_ASSIGNMENTS_CHANGED"), 1);
        // Two IP assignments in one notice still cause a single reload. An unrelated assignment or
        // an empty list causes none.
        EXPECT_EQ(count_calls("get_all_ip_infos") - before, c.reloads) << c.changed.size();
    }
    // A notice from the catalog's own thread reloads in the GUI thread,
    // whatever its flag.
    auto* catalog = IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false);
    for (bool changed : {false, true}) {
        const int before = count_calls("get_all_ip_infos");
        catalog->notify_update_finished_from_thread_for_test(changed);
        // Nothing may be reloaded yet: the notice came from another thread, and the work waits in
        // the GUI thread's queue until events are processed.
        EXPECT_EQ(count_calls("get_all_ip_infos"), before);
        QApplication::processEvents();
        EXPECT_EQ(count_calls("get_all_ip_infos"), before + 1);
        // Still two rows, so a reload replaces the old ones and does not append to them.
        EXPECT_EQ(dlg.tree_model()->rowCount(), 2);
    }
    // The project closes: so does the dialog, its listener first.
    EXPECT_EQ(catalog->get_listeners_for_test().size(), 1u);
    EXPECT_EQ(ntfq_send_message_for_test("NTFQ_MSG_POST_NOTIFY_PROJECT_CLOSE"), 1);
    // Checked before the deferred deletion runs: the listener must go as soon as the project
    // closes, not only when the dialog is destroyed.
    EXPECT_TRUE(catalog->get_listeners_for_test().empty());
    EXPECT_TRUE(closed_and_deleted());
    // A catalog without its read-write mutex gets no listener.
    catalog->set_read_write_mutex_enabled_for_test(false);
    EXPECT_EQ(open({}).ipcatalog_listener(), nullptr);
    catalog->set_read_write_mutex_enabled_for_test(true);
}

// ---------------------------------------------------------------- actions

TEST_F(MdbIpRegenDlg, AutomaticUpgradeRequest) {
    FIO_TEMP_DIR project("mdb_ip_regen");
    project.write("top.ksf", "");
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    ASSERT_TRUE(acf->open_project(project.string(), "top", "top", false, true, true, true, true, true));
    // The report path expected further down is built from these four parts, so the two places have
    // to agree.
    DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY)->set_revision_vlnv("top", KDB_VLNV("kelvo", "lib", "top", "3"));
    MDB_IP_REGEN_DLG& dlg = open({mdb_ip("b", 2, 3, "ip/b.ip"), mdb_ip("a", 1, 4, "ip/a.ip"), mdb_system("sys", 1, 3),
                                  mdb_ip("zzz", 1, 3, "ip/zzz.ip")});
    // Nothing ticked: nothing runs.
    dlg.deselect_all();
    // Calls the handler itself. A click on the disabled button would do nothing in Qt and would
    // not show that the handler copes with an empty choice.
    dlg.upgrade_clicked();
    EXPECT_TRUE(requests_starting("flow_execute").empty());
    dlg.select_all();
    dlg.filter_edit()->setText("_comp");  // hides the system; zzz stays, unticked
    // Two ways of being left out are tested at once: sys is ticked but hidden, and zzz is visible
    // but not ticked.
    cell(dlg, "zzz", 8)->setData(1, MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
    // Opening and filtering may have taken locks too; from here on only those of the upgrade are
    // counted.
    acf->reset_lock_counts();
    dlg.upgrade_clicked();
    // All chosen files travel in one request, joined by semicolons. The result has a before b
    // although b was listed first.
    EXPECT_EQ(requests_starting("flow_execute"),
              (std::vector<std::string>{"flow_execute ip_regenerate  [ip/a.ip;ip/b.ip] null 0 0 3"}));
    // The rows show the regeneration as running as soon as the request is made, and only the rows
    // that are part of it.
    for (const char* entity : {"a", "b"})
        EXPECT_EQ(cell(dlg, entity, 4)->data(MDB_IP_REGEN_ROLE_STATUS).toInt(), MDB_REGEN_STATUS_REGENERATING);
    EXPECT_FALSE(cell(dlg, "zzz", 4)->data(MDB_IP_REGEN_ROLE_STATUS).isValid());
    EXPECT_EQ(acf->get_update_log(), (std::vector<std::string>{"update_project_files 1 null 1"}));
    const ACF_REVISION_MANAGER::LOCK_COUNTS locks = acf->get_lock_counts();
    // The project files are updated under the write lock, and each lock taken has to be released
    // exactly once, or later users of the project would be blocked.
    EXPECT_EQ(locks.write_taken, 1u);
    EXPECT_EQ(locks.write_released, 1u);
    EXPECT_EQ(locks.read_taken, 1u);
    EXPECT_EQ(locks.read_released, 1u);
    ASSERT_EQ(RDB_REPORT::get_kdb_paths_for_test().size(), 1u);
    EXPECT_EQ(RDB_REPORT::get_kdb_paths_for_test()[0], KDB_PATH({"kelvo", "lib", "top", "3", "source", "", ""}));
    EXPECT_EQ(count_calls("refresh_ip_infos 0"), 1);
    EXPECT_EQ(acf->get_synchronize_count(), 1u);
    // During a compilation flow only the message shows.
    fstr_set_flow_active_for_test(true);
    dlg.upgrade_clicked();
    EXPECT_EQ(messages_of(12350).size(), 1u);
    // Still the single request of the first run: a and b remain ticked, so it is the active flow
    // that stops the second.
    EXPECT_EQ(requests_starting("flow_execute").size(), 1u);
    // TearDown() does not reset this manager, so the revision's name set above is cleared here.
    DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY)->reset();
}

TEST_F(MdbIpRegenDlg, TheMigrationNoticeAndTheSystemEditor) {
    FIO_TEMP_DIR project("mdb_ip_regen_sys");
    project.write("top.ksf", "");
    // Only this system file is created. The later case with "none.ksys" depends on that file not
    // existing.
    project.write("sys.ksys", "");
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    ASSERT_TRUE(acf->open_project(project.string(), "top", "top", false, true, true, true, true, true));
    // Flows 7 and 8 (mapped 6 and 7) open the editor only after OK.
    for (auto [button, opened] : {std::pair{QMessageBox::Cancel, false}, {QMessageBox::Ok, true}}) {
        IPMAN_IP_INFO old = mdb_system("sys", 1, 8);
        MDB_IP_REGEN_DLG& dlg = open({old});
        // Cleared after the dialog is open, so that only requests made by open_editor() are
        // counted.
        kui_clear_recorded_requests();
        QString text;
        // Has to be set up before open_editor(), which does not return until the box is answered.
        // The copy "button = button" is needed because a C++17 lambda cannot capture a structured
        // binding directly.
        mdb_when_modal([&, button = button](QDialog* dialog) {
            auto* const box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            text = box->text();
            EXPECT_EQ(box->windowTitle().toStdString(), "Upgrade IP Components");
            // OK is the default, so pressing Enter in the box goes on to the editor.
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
            box->button(button)->click();
        });
        dlg.open_editor(row_of(dlg, "sys"));
        // The text is filled in by the handler; had no box appeared, it would be empty and this
        // would fail.
        EXPECT_EQ(text, MDB_IP_REGEN_DLG::migration_notice_text());
        EXPECT_EQ(requests_starting("open_file").size(), opened ? 1u : 0u);
        delete &dlg;
    }
    // The picture is embedded in the text as a data URL, so the box depends on no separate image
    // file.
    EXPECT_TRUE(MDB_IP_REGEN_DLG::migration_notice_text().contains("<img src=\"data:image/png;base64,iVBOR"));
    // The system editor's refusals, then an opened system registered.
    struct CASE {
        const char* file;
        bool editable;
        const char* message;  // nullptr: opened
    };
    // Each refusal breaks one condition only: the first file exists but is not editable, the
    // second is editable but does not exist. The third meets both and opens.
    for (const CASE& c : {CASE{"sys.ksys", false, "The file is not supported by Ksys."},
                          CASE{"none.ksys", true, "The file path is invalid."}, CASE{"sys.ksys", true, nullptr}}) {
        SCOPED_TRACE(c.file);
        IPMAN_IP_INFO sys = mdb_system("sys", 1, 3);
        sys.m_generation_file = c.file;
        IPMAN_UTILS::set_ksys_editable_for_test(project.at(c.file), c.editable);
        kui_clear_recorded_requests();
        // The manager's record runs on through all three cases, so the earlier count is taken off
        // below.
        const int registered = count_calls("register_opened_system sys.ksys");
        MDB_IP_REGEN_DLG& dlg = open({sys});
        select(dlg, "sys");
        // Works on the selected row, unlike open_editor(), which is given its row.
        dlg.editor_upgrade_clicked();
        if (c.message != nullptr) {
            EXPECT_EQ(cell(dlg, "sys", 4)->data(MDB_IP_REGEN_ROLE_STATUS).toInt(), MDB_REGEN_STATUS_FAILED);
            EXPECT_EQ(cell(dlg, "sys", 4)->data(MDB_IP_REGEN_ROLE_STATUS_MESSAGE).toString().toStdString(), c.message);
            // A refusal is told in the row's status cell, and no request to open the file goes
            // out.
            EXPECT_TRUE(requests_starting("open_file").empty());
        } else {
            EXPECT_EQ(requests_starting("open_file"),
                      (std::vector<std::string>{"open_file " + project.at("sys.ksys") + " 0 0 1"}));
            EXPECT_EQ(count_calls("register_opened_system sys.ksys") - registered, 1);
        }
        delete &dlg;
    }
}

TEST_F(MdbIpRegenDlg, ParameterEditorUpgrades) {
    FIO_TEMP_DIR project("mdb_ip_regen_editor");
    project.write("top.ksf", "");
    project.write("pll.ip", "ip");
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    ASSERT_TRUE(acf->open_project(project.string(), "top", "top", false, true, true, true, true, true));
    const std::string path = project.at("pll.ip");
    // Loaded before any dialog runs the editor and kept for the whole test, so the counters can
    // still be read after the dialog is done with the library.
    MDB_EDITOR_LIBRARY editor;
    // A file the editor cannot take.
    IPMAN_IP_INFO_MANAGER::set_invalid_variation_file_for_test(project.at("bad.ip"), IPMAN_FAIL_REGEN_WRITE_PROTECTED);
    MDB_IP_REGEN_DLG& bad = open({mdb_ip("bad", 1, 3)});
    bad.open_editor(row_of(bad, "bad"));
    EXPECT_EQ(cell(bad, "bad", 4)->data(MDB_IP_REGEN_ROLE_STATUS).toInt(), MDB_REGEN_STATUS_FAILED);
    EXPECT_EQ(cell(bad, "bad", 4)->data(MDB_IP_REGEN_ROLE_STATUS_MESSAGE).toString().toStdString(),
              "The file is write-protected and cannot be upgraded.");
    // The file is checked before the editor is started, so a refused file causes no run at all.
    EXPECT_EQ(editor.run_count(), 0);
    delete &bad;

    // The first three fields are the editor's answer, the next two the launch check's result for
    // the file, and the last three what the dialog must make of them.
    struct CASE {
        bool succeeds;
        int exit_code;
        bool touches;
        bool launchable;
        const char* detail;
        bool marked;
        bool failed;
        const char* message;  // nullptr: none
    };
    const char* const launch = "Failed to launch Doravik Plug-In Manager";
    // Success marks the IP as regenerated only if the file was touched. An unsuccessful run with
    // exit code 2 counts as neither done nor failed; with code 1 it is a failure. The detail
    // follows a colon if the file is launchable, names the library not found if it is not, and is
    // left out when empty.
    for (const CASE& c : {
             CASE{true, 0, true, true, "", true, false, nullptr},
             CASE{true, 0, false, true, "", false, false, nullptr},
             CASE{false, 2, false, true, "", false, false, nullptr},
             CASE{false, 1, false, true, "bad <file>", false, true, ": bad <file>"},
             CASE{false, 1, false, false, "libfoo", false, true,
                  ". libfoo could not be found in the specified library paths."},
             CASE{false, 1, false, false, "", false, true, ""},
         }) {
        SCOPED_TRACE(std::string(c.detail) + " " + std::to_string(c.exit_code) + (c.touches ? " touch" : ""));
        IPMAN_UTILS::set_launchable_for_test(path, c.launchable, c.detail);
        editor.set_answer(c.succeeds, c.exit_code, c.touches);
        MDB_IP_REGEN_DLG& dlg = open({mdb_ip("pll", 1, 3, "pll.ip")});
        // Everything is cleared or counted only after the dialog is open, because opening already
        // loads the list and would blur the figures.
        msg_capture_clear();
        acf->clear_ip_action_logs_for_test();
        acf->reset_lock_counts();
        const int runs = editor.run_count();
        const int marks = count_calls("mark_ip_regenerated pll.ip");
        const int failures = count_calls("set_ip_regen_failure pll.ip Manual IP upgrade unsuccessful");
        const int loads = count_calls("get_all_ip_infos");
        // The index is in column 1, so the handler has to find the IP from any cell and not only
        // from the name. No events are processed afterwards: the complete run must be over when
        // the signal returns.
        emit dlg.tree_view()->doubleClicked(row_of(dlg, "pll").sibling(0, 1));  // a double click on the row
        ASSERT_EQ(editor.run_count(), runs + 1);
        // The count taken before the run is also the index of the new run, since runs are numbered
        // from 0.
        EXPECT_EQ(editor.run_path(runs), path);
        EXPECT_EQ(count_calls("mark_ip_regenerated pll.ip") - marks, c.marked ? 1 : 0);
        EXPECT_EQ(count_calls("set_ip_regen_failure pll.ip Manual IP upgrade unsuccessful") - failures,
                  c.failed ? 1 : 0);
        // Only a failure loads the list again; the other outcomes leave the rows as they are.
        EXPECT_EQ(count_calls("get_all_ip_infos") - loads, c.failed ? 1 : 0);
        // Compared as a plain value, not a difference, because the logs were cleared for this
        // case. A failed run does not synchronize.
        EXPECT_EQ(acf->get_synchronize_count(), c.failed ? 0u : 1u);
        // The project files are updated after every outcome, failures included.
        EXPECT_EQ(acf->get_update_log(), (std::vector<std::string>{"update_project_files 1 null 1"}));
        EXPECT_EQ(acf->get_lock_counts().write_released, 1u);
        const std::vector<std::string> posted = messages_of(15781);
        if (c.message == nullptr) {
            EXPECT_TRUE(posted.empty());
        } else {
            EXPECT_EQ(posted, (std::vector<std::string>{launch + std::string(c.message)}));
        }
        // The controls have to come back after every outcome, or a failed run would leave a dialog
        // that cannot be closed.
        EXPECT_TRUE(dlg.close_button()->isEnabled());
        EXPECT_TRUE(dlg.tree_view()->isEnabled());
        // A failure reloads the list and builds the rows anew, so the cell is looked at only in
        // the other cases.
        if (!c.failed) {
            EXPECT_EQ(cell(dlg, "pll", 4)->data(MDB_IP_REGEN_ROLE_STATUS).toInt(), MDB_REGEN_STATUS_NONE);
        }
        delete &dlg;
    }
}

TEST_F(MdbIpRegenDlg, AMissingEditorLibraryOrEntryPointIsAnInternalError) {
    // This style starts the test program afresh for the child instead of only forking, which
    // matters in a process that may already run threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first folder has a library without the entry point, the second has no library at all.
    // Each must end the child with the internal error's exit code and name the library; reaching
    // _Exit(0) means the error did not come and fails the test.
    for (const char* folder : {MDB_TEST_SERVICE_WITHOUT_FUNCTION_DIR, "/nonexistent/mdb_no_library"}) {
        EXPECT_EXIT(
            {
                setenv("DD_LIBRARY_PATH", folder, 1);
                MDB_IP_REGEN_DLG& dlg = open({mdb_ip("pll", 1, 3, "pll.ip")});
                dlg.open_editor(row_of(dlg, "pll"));
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(MSG_INTERNAL_ERROR_EXIT_CODE), "ip_param_editor")
            << folder;
    }
}

TEST_F(MdbIpRegenDlg, RemovalUnderTheWriteLock) {
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    // The empty name gives y the default file "y.ip"; it is there as the row that must not be
    // removed.
    MDB_IP_REGEN_DLG& dlg = open({mdb_ip("x", 1, 3, "ip/x.kip"), mdb_ip("y", 1, 3, "")});
    select(dlg, "x");
    const int loads = count_calls("get_all_ip_infos");
    // Takes the selected row, so the log may contain the file of x and nothing else.
    dlg.do_file_remove();
    EXPECT_EQ(acf->get_removal_log(), (std::vector<std::string>{"90 ip/x.kip"}));
    EXPECT_EQ(acf->get_lock_counts().write_taken, 1u);
    EXPECT_EQ(acf->get_lock_counts().write_released, 1u);
    EXPECT_EQ(count_calls("get_all_ip_infos"), loads);  // the change notification reloads, not the removal
    // No lock: nothing removed, nothing said.
    acf->clear_ip_action_logs_for_test();
    // TearDown() lifts this refusal again, so later tests can take locks even if this one fails.
    acf->set_refuse_locks_for_test(true);
    msg_capture_clear();
    // The row of x is still present and selected, since the first removal did not reload the list;
    // only the missing lock stops this call.
    dlg.do_file_remove();
    EXPECT_TRUE(acf->get_removal_log().empty());
    EXPECT_TRUE(msg_capture_messages().empty());
}

// ---------------------------------------------------------------- entry points

TEST_F(MdbIpRegenDlg, TheEntryPoints) {
    // The regression-test mode shows nothing; a project whose IPs need
    // nothing neither, and leaves no listener.
    tst_set_regtest_mode_for_test(true);
    // This IP would need an upgrade, so a missing dialog can only be due to the test mode.
    IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test({mdb_ip("a", 1, 3)});
    mdb_dyn_ip_regen_dlg(nullptr);
    EXPECT_EQ(mdb_get_current_ip_regen_dlg(), nullptr);
    // The mode is checked first: the manager is not even asked about the IPs.
    EXPECT_EQ(count_calls("get_ip_info_lists"), 0);
    tst_set_regtest_mode_for_test(false);
    IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test({mdb_ip("fine", 9, 0)});
    mdb_dyn_ip_regen_dlg(nullptr);
    EXPECT_EQ(mdb_get_current_ip_regen_dlg(), nullptr);
    // Whether anything needs an upgrade is settled without loading the full list, which is left to
    // a dialog that really opens.
    EXPECT_EQ(count_calls("get_all_ip_infos"), 0);
    EXPECT_TRUE(IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false)->get_listeners_for_test().empty());

    // Shown: every automatically upgradable top-level IP ticked.
    IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test({mdb_ip("a", 1, 3), mdb_ip("b", 1, 4), mdb_ip("c", 1, 0)});
    // The IP c has the same state as a but flow 0, so it is listed without a choice for the
    // automatic upgrade.
    mdb_dyn_ip_regen_dlg(nullptr);
    MDB_IP_REGEN_DLG* const dlg = mdb_get_current_ip_regen_dlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Upgrade IP Components");
    EXPECT_TRUE(dlg->filter_button(MDB_IP_SHOW_ALL)->isChecked());
    EXPECT_EQ(cell(*dlg, "a", 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).toInt(), MDB_BOOLEAN_TRUE);
    EXPECT_EQ(cell(*dlg, "b", 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).toInt(), MDB_BOOLEAN_TRUE);
    EXPECT_FALSE(cell(*dlg, "c", 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).isValid());
    EXPECT_TRUE(dlg->upgrade_button()->isEnabled());
    // A second call of either entry raises the dialog, also minimized, and
    // does not reload it.
    QString entity("b");
    // The first pass uses one entry point, the second the other with an entity, and both must find
    // the dialog that is already open.
    for (int call = 0; call < 2; ++call) {
        dlg->setWindowState(Qt::WindowMinimized);
        const int loads = count_calls("get_all_ip_infos");
        if (call == 0)
            mdb_dyn_ip_regen_dlg(nullptr);
        else
            mdb_dyn_get_ip_regen_dlg(nullptr, entity);
        EXPECT_EQ(mdb_get_current_ip_regen_dlg(), dlg);
        EXPECT_FALSE(dlg->windowState() & Qt::WindowMinimized);
        EXPECT_EQ(count_calls("get_all_ip_infos"), loads);
        EXPECT_EQ(cell(*dlg, "b", 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).toInt(), MDB_BOOLEAN_TRUE);
    }
    // Goes through the real button, so that closing is shown to lead to deletion as well.
    dlg->close_button()->click();
    EXPECT_TRUE(closed_and_deleted());

    // On one entity: only its row ticked and selected; an unknown entity
    // leaves the rows as built.
    MDB_IP_REGEN_DLG& on_b = open({mdb_ip("a", 1, 3), mdb_ip("b", 1, 4), mdb_ip("c", 1, 0)}, "b");
    EXPECT_EQ(cell(on_b, "a", 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).toInt(), MDB_BOOLEAN_FALSE);
    EXPECT_EQ(cell(on_b, "b", 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).toInt(), MDB_BOOLEAN_TRUE);
    // selectedRows() gives one index for each fully selected row, so a size of 1 means that b
    // alone is selected, and as a whole row.
    const QModelIndexList selected = on_b.tree_view()->selectionModel()->selectedRows(0);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data().toString().toStdString(), "b");
    // Enabled without any click: opening on an entity also applies the rule for the selected row.
    EXPECT_TRUE(on_b.editor_upgrade_button()->isEnabled());
    delete &on_b;
    MDB_IP_REGEN_DLG& unknown = open({mdb_ip("a", 1, 3), mdb_ip("b", 1, 4)}, "nobody");
    // A name that is not found must not clear the ticks, or a wrong entity would open a dialog
    // with nothing to upgrade.
    EXPECT_EQ(cell(unknown, "a", 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).toInt(), MDB_BOOLEAN_TRUE);
    EXPECT_EQ(cell(unknown, "b", 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).toInt(), MDB_BOOLEAN_TRUE);
    EXPECT_FALSE(unknown.tree_view()->selectionModel()->hasSelection());
}

TEST_F(MdbIpRegenDlg, InsideTheDesignSpaceExplorerOnlyTheMessageShows) {
    // The child has to start the program anew: a plain fork would inherit a program name that was
    // already read, and the variable set in the child would come too late. Its findings come back
    // as the exit code, 0 only if both calls gave their message and neither loaded the list,
    // opened a dialog or left a listener.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The program's name is read once per process: a child of its own.
    EXPECT_EXIT(
        {
            setenv("DD_MODULE_FILENAME", "Velmora_DSEW", 1);
            IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test({mdb_ip("a", 1, 3)});
            mdb_dyn_ip_regen_dlg(nullptr);
            mdb_dyn_ip_regen_dlg(nullptr);
            const bool only_message =
                mdb_get_current_ip_regen_dlg() == nullptr && messages_of(16663).size() == 2 &&
                count_calls("get_all_ip_infos") == 0 &&
                IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false)->get_listeners_for_test().empty();
            std::_Exit(only_message ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
