// The IP upgrade dialog: the entry point, the busy rules, the shell's
// notifications, the catalog listener (also from another thread), closing,
// and the actions: the automatic upgrade's request, locks and report path,
// the editor upgrades and the removal from the project.
#include "platform/acf/acf_manager.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/rdb/rdb_report.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/afm_archive_manager.h"
#include "platform/shell/ipcatalog_manager.h"
#include "platform/shell/ipman_ip_info.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/kui_frame.h"
#include "platform/shell/ntfq_notify.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_ip_upgrade_dlg.h"
#include "sys/mdb/test/mdb_as_seen.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QStandardItem>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds one record whose other texts follow from the entity name: mdb_ip("a", 1, 3) gives the
// component "a_comp", the generation file "a.ip" and the same source file. The "_comp" ending
// matters, because the automatic upgrade test filters the list by it. Fields not set here keep
// their defaults, so a test that needs a version, families or an earlier result adds them itself.
IPMAN_IP_INFO mdb_ip(const std::string& entity, int state, int flow, const std::string& file = "") {
    IPMAN_IP_INFO ip;
    ip.m_entity_name = entity;
    ip.m_tool_name = "ip_tool";
    ip.m_component_name = entity + "_comp";
    ip.m_ip_state = state;
    ip.m_ip_flow = flow;
    ip.m_generation_file = file.empty() ? entity + ".ip" : file;
    ip.m_source_file = ip.m_generation_file;
    return ip;
}

// The texts of the captured messages of `id`.
std::vector<std::string> messages_of(unsigned id) {
    std::vector<std::string> texts;
    for (const MSG_CAPTURED_MESSAGE& message : msg_capture_messages())
        if (message.id == id) texts.push_back(message.user_text);
    return texts;
}

// Compares the whole recorded text, arguments included, so "refresh_ip_infos 0" does not match the
// same call with another argument. Opening a dialog already makes calls, so tests usually take a
// count before an action and compare the difference.
int count_calls(const std::string& call) {
    int count = 0;
    for (const std::string& made : IPMAN_IP_INFO_MANAGER::calls_for_test()) count += made == call ? 1 : 0;
    return count;
}

// Keeps the full requests in the order they were made, so a caller can check the arguments as well
// as the number.
std::vector<std::string> requests_starting(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& request : kui_recorded_requests())
        if (request.rfind(prefix, 0) == 0) found.push_back(request);
    return found;
}

// The parameter-editor library's controls, through a handle the test keeps.
struct MDB_EDITOR_LIBRARY {
    // The constructor records a failed load with EXPECT_NE, since gtest's fatal assertions cannot
    // be used in a constructor. The final reset lets a test compare run_count() with 0 directly,
    // without taking a starting value.
    MDB_EDITOR_LIBRARY() : library(thr_drl_load("ip_param_editor")) {
        EXPECT_NE(library, nullptr) << thr_drl_get_error();
        set_answer =
            reinterpret_cast<void (*)(bool, int, bool)>(thr_drl_find_function(library, "ip_param_editor_set_answer"));
        run_count = reinterpret_cast<int (*)()>(thr_drl_find_function(library, "ip_param_editor_run_count"));
        run_path = reinterpret_cast<const char* (*)(int)>(thr_drl_find_function(library, "ip_param_editor_run_path"));
        reset = reinterpret_cast<void (*)()>(thr_drl_find_function(library, "ip_param_editor_reset"));
        reset();
    }
    // The reset has to come before the unload, because the function pointer leads into the
    // library.
    ~MDB_EDITOR_LIBRARY() {
        reset();
        thr_drl_unload(library);
    }
    THR_DRL_LIBRARY* library;
    // The arguments are, in order, whether the editor succeeds, its exit code and whether it
    // touches the file, as the cases of ParameterEditorUpgrades pass them.
    void (*set_answer)(bool, int, bool);
    int (*run_count)();
    // Indexes runs from 0, so the count taken before a run is the index of that run: with 2
    // earlier runs, the new one is run_path(2).
    const char* (*run_path)(int);
    void (*reset)();
};

// The managers behind the dialog are process-wide, so each test starts from a reset state and
// hands it back in TearDown. A test normally sets up its project, calls open() with its records,
// drives the dialog through its slots or the shell's notifications, and then reads the recorded
// calls, requests, messages and lock counts.
class MdbIpUpgradeDlg : public ::testing::Test {
  protected:
    void SetUp() override {
        IPMAN_IP_INFO_MANAGER::reset_for_test();
        // The dialog registers its catalog listener only when this mutex is enabled, and the
        // listener tests need one. It is set again for each test because
        // NoListenerOutlivesTheDialogOnAnyClose turns it off for a while.
        IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false)->set_read_write_mutex_enabled_for_test(true);
        fstr_set_flow_active_for_test(false);
        msg_capture_clear();
        kui_clear_recorded_requests();
        RDB_REPORT::reset_for_test();
        ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
        acf->clear_ip_action_logs_for_test();
        acf->clear_change_list_for_test();
        acf->reset_lock_counts();
    }
    // The dialog goes first, so that closing the project and resetting the records cannot reach
    // it. Deleting is harmless when no dialog is left, as deleting a null pointer does nothing.
    void TearDown() override {
        delete mdb_get_current_ip_upgrade_dlg();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fstr_set_flow_active_for_test(false);
        ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
        // The removal test ends with locks still refused, so the refusal is lifted here before the
        // project is closed.
        acf->set_refuse_locks_for_test(false);
        acf->clear_change_list_for_test();
        acf->close_project();
        IPMAN_IP_INFO_MANAGER::reset_for_test();
        // Holds for every test of this fixture: whichever way its dialog went, the catalog must
        // have no listener left that would point to a deleted dialog.
        EXPECT_TRUE(IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false)->get_listeners_for_test().empty());
    }
    // The records are set first because the dialog loads them while it opens. No dialog may exist
    // at the call: the entry point would only restore the old one and the new records would not be
    // loaded, which is why the loops below delete their dialog at the end of each pass. The caller
    // may delete the returned dialog; otherwise TearDown does.
    MDB_IP_UPGRADE_DLG& open(std::vector<IPMAN_IP_INFO> infos) {
        IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test(std::move(infos));
        mdb_dyn_ip_upgrade_dlg(mdb_shell_parent());
        MDB_IP_UPGRADE_DLG* dlg = mdb_get_current_ip_upgrade_dlg();
        EXPECT_NE(dlg, nullptr);
        IPMAN_IP_INFO_MANAGER::calls_for_test();
        return *dlg;
    }
    // The dialog is gone once Qt ran its deferred deletions.
    static bool closed_and_deleted() {
        // A deferred deletion is a posted event, and no event loop runs in a test to handle it, so
        // it is sent explicitly. After a refused close nothing is pending and the dialog is still
        // found, which gives false.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return mdb_get_current_ip_upgrade_dlg() == nullptr;
    }
    // The row counts in the filtered view, not in the source model. The row becomes both current
    // and the only one selected, over all its columns.
    static void select_row(MDB_IP_UPGRADE_DLG& dlg, int row) {
        dlg.form().m_ip_tree_view->selectionModel()->setCurrentIndex(
            dlg.filter_model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Maps a position in the filtered view to the item of the source model, so data set on it
    // changes the dialog's own model. The tests use column 2 for the automatic upgrade choice and
    // column 6 for the status.
    static QStandardItem* item(MDB_IP_UPGRADE_DLG& dlg, int row, int column) {
        return dlg.tree_model()->get_item_from_index(dlg.filter_model()->index(row, column));
    }
};

TEST_F(MdbIpUpgradeDlg, EntryPointMakesOneDialogAndRestoresIt) {
    MDB_IP_UPGRADE_DLG& dlg = open({mdb_ip("a", 1, 3)});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Upgrade IP Components");
    EXPECT_EQ(dlg.objectName().toStdString(), "mdb_ip_upgrade_dlg");
    EXPECT_EQ(dlg.filter_model()->rowCount(), 1);
    EXPECT_EQ(dlg.ipcatalog_listener() != nullptr, true);
    dlg.setWindowState(Qt::WindowMinimized);
    // Taken before the second call of the entry point, which must find the existing dialog, bring
    // it back from its minimized state and leave the records alone.
    const int loads = count_calls("get_all_ip_infos");
    mdb_dyn_ip_upgrade_dlg(nullptr);
    EXPECT_EQ(mdb_get_current_ip_upgrade_dlg(), &dlg);
    EXPECT_FALSE(dlg.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(count_calls("get_all_ip_infos"), loads);  // no reload
    // A widget gets the application's focus only in an active window, so the activation is
    // requested and its events are processed before the focus is read.
    dlg.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), dlg.filter_line_edit());
    // The simulator-script link triggers the main frame's action.
    KUI_MAIN_FRAME_WND frame("main");
    // The frame is a local object, so the pointer is set back to null before it goes out of scope.
    // Of the two activations only the one made with a frame may record a request, hence the single
    // request expected at the end.
    kui_set_main_frame_wnd(&frame);
    dlg.on_generate_simulator_script_label_link_activated();
    kui_set_main_frame_wnd(nullptr);
    dlg.on_generate_simulator_script_label_link_activated();  // no frame: nothing
    EXPECT_EQ(requests_starting("generate_simulator_script").size(), 1u);
}

// Every column shows something: families, and the outcome of an earlier
// upgrade (one done, one failed with its message).
TEST_F(MdbIpUpgradeDlg, AsSeen) {
    std::vector<IPMAN_IP_INFO> ips{mdb_ip("a", 1, 3), mdb_ip("b", 2, 3), mdb_ip("c", 1, 1)};
    DEV_FAMILY_ENUM const jadeon = DEV_FAMILY_MANAGER::get_family_enum_by_string("jadeon");
    // mdb_ip sets neither a version nor families, and their columns would stay blank in the
    // picture.
    for (IPMAN_IP_INFO& ip : ips) {
        ip.m_version = "19.1.0";
        ip.m_supported_families = {jadeon};
    }
    ips[0].m_regen_result = 2;
    ips[1].m_regen_result = 3;
    ips[1].m_status_message = "Port widths differ";
    MDB_IP_UPGRADE_DLG& dlg = open(ips);
    Ui_mdb_ip_upgrade_dlg const& form = dlg.form();
    mdb_expect_as_seen(
        dlg, "mdb_ip_upgrade_dlg", QSize(848, 719),
        {form.m_ip_tree_view, form.m_ip_filter_all_radio_button, form.m_ip_filter_must_upgrade_radio_button,
         form.m_upgrade_in_editor_button, form.m_upgrade_button, form.m_close_button, form.m_help_button},
        {form.m_ip_tree_view});
    // The details panel, which may scroll, needs no scrolling at that size:
    // its heading and its button are whole.
    EXPECT_LE(form.scrollAreaWidgetContents->width(), form.m_more_info_scroll_area->viewport()->width());
}

TEST_F(MdbIpUpgradeDlg, InsideTheDesignSpaceExplorerOnlyTheMessageShows) {
    // In this style gtest runs the test again in a new process, so the variable is set there
    // before the program's name is first read. Failed expectations in the child do not reach the
    // parent, so the three conditions are folded into the exit code: 0 when all hold, otherwise 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The program's name is read once per process: a child of its own.
    EXPECT_EXIT(
        {
            setenv("DD_MODULE_FILENAME", "VELMORA_DSEW.EXE", 1);
            mdb_dyn_ip_upgrade_dlg(nullptr);
            const bool only_message = mdb_get_current_ip_upgrade_dlg() == nullptr && messages_of(16663).size() == 1 &&
                                      count_calls("get_all_ip_infos") == 0;
            std::_Exit(only_message ? 0 : 1);  // no exit handlers: the Qt application is the parent test's
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MdbIpUpgradeDlg, FlowsBusyStatesAndClosing) {
    MDB_IP_UPGRADE_DLG& dlg = open({mdb_ip("a", 1, 3), mdb_ip("b", 1, 3)});
    const Ui_mdb_ip_upgrade_dlg& form = dlg.form();
    select_row(dlg, 0);
    EXPECT_TRUE(form.m_upgrade_button->isEnabled());
    // The state is set before the notification because the dialog asks for it when notified, as
    // the early flow finish further down shows. The notification alone does not decide whether it
    // is busy.
    fstr_set_flow_active_for_test(true);
    EXPECT_EQ(ntfq_send_message_for_test("NTFQ_MSG_POST_NOTIFY_FLOW_START"), 1);
    for (QWidget* widget :
         std::vector<QWidget*>{form.m_upgrade_button, form.m_close_button, form.m_upgrade_in_editor_button,
                               form.m_generate_simulator_script_label})
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    // The tree stays enabled during a flow so the list can still be browsed; each row's upgrade
    // choice is disabled through its own role instead.
    EXPECT_EQ(item(dlg, 0, 2)->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE_ENABLED), QVariant(false));
    EXPECT_TRUE(form.m_ip_tree_view->isEnabled());
    // Busy: the context menu's entries are all disabled, and a close is refused.
    dlg.update_context_actions();
    for (QAction* action : dlg.context_actions()) EXPECT_FALSE(action->isEnabled());
    // The refusal shows in two ways: the dialog is still there after deferred deletions were run,
    // and message 20341 was given exactly once.
    ntfq_send_message_for_test("NTFQ_MSG_POST_NOTIFY_PROJECT_CLOSE");
    EXPECT_FALSE(closed_and_deleted());
    EXPECT_EQ(messages_of(20341).size(), 1u);
    // Flow finish while the flow still counts as active keeps them disabled.
    ntfq_send_message_for_test("NTFQ_MSG_POST_NOTIFY_FLOW_FINISH");
    EXPECT_FALSE(form.m_upgrade_button->isEnabled());
    fstr_set_flow_active_for_test(false);
    ntfq_send_message_for_test("NTFQ_MSG_POST_NOTIFY_FLOW_FINISH");
    EXPECT_TRUE(form.m_upgrade_button->isEnabled());
    EXPECT_TRUE(form.m_close_button->isEnabled());
    EXPECT_EQ(item(dlg, 0, 2)->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE_ENABLED), QVariant(true));
    dlg.update_context_actions();
    std::vector<bool> enabled;
    for (QAction* action : dlg.context_actions()) enabled.push_back(action->isEnabled());
    // Comparing the whole list also fixes the number of entries at four, which a loop over the
    // actions would not notice.
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(dlg.context_actions()[0]->text().toStdString(), "Edit in Parameter Editor");
    // The Escape key during a flow closes the dialog, and the listener goes first.
    fstr_set_flow_active_for_test(true);
    // Qt turns Escape into reject(), which does not pass through the refusal that stopped the
    // project close above.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    // Checked before the deferred deletion runs, so the listener must be removed on closing and
    // not only in the destructor.
    EXPECT_TRUE(IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false)->get_listeners_for_test().empty());
    EXPECT_TRUE(closed_and_deleted());
}

TEST_F(MdbIpUpgradeDlg, NoListenerOutlivesTheDialogOnAnyClose) {
    auto* catalog = IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false);
    // Project closed while idle: closed through closeEvent, not reject.
    open({mdb_ip("a", 1, 3)});
    EXPECT_EQ(catalog->get_listeners_for_test().size(), 1u);
    EXPECT_EQ(ntfq_send_message_for_test("NTFQ_MSG_POST_NOTIFY_PROJECT_CLOSE"), 1);
    EXPECT_TRUE(closed_and_deleted());
    EXPECT_TRUE(catalog->get_listeners_for_test().empty());
    // Deleted by the shell.
    open({});
    // A direct delete passes through neither closeEvent nor reject, so here the destructor has to
    // remove the listener.
    delete mdb_get_current_ip_upgrade_dlg();
    EXPECT_TRUE(catalog->get_listeners_for_test().empty());
    // A catalog without its read-write mutex: no listener at all.
    catalog->set_read_write_mutex_enabled_for_test(false);
    MDB_IP_UPGRADE_DLG& dlg = open({});
    EXPECT_EQ(dlg.ipcatalog_listener(), nullptr);
    EXPECT_TRUE(catalog->get_listeners_for_test().empty());
    catalog->set_read_write_mutex_enabled_for_test(true);
}

TEST_F(MdbIpUpgradeDlg, AssignmentChangesAndCatalogNoticesReload) {
    open({mdb_ip("a", 1, 3)});
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    // A set of changed assignment names, and how many reloads one notification about them may
    // cause.
    struct CASE {
        std::vector<const char*> changed;
        int reloads;
    };
    // The second case has two names that matter after one that does not: the dialog must look past
    // the first name, yet reload once and not twice. The empty set must cause no reload.
    for (const CASE& c : {CASE{{"SYNTHESIS_SEED"}, 0}, CASE{{"SYNTHESIS_SEED", "IP_FILE", "FAMILY"}, 1},
                          CASE{{"FAMILY", "KIP_FILE"}, 1}, CASE{{}, 0}}) {
        // Without this the names of earlier cases would stay in the list, and the last, empty case
        // would still find "FAMILY" and reload.
        acf->clear_change_list_for_test();
        for (const char* name : c.changed) acf->add_changed_assignment_for_test(name, "x");
        const int before = count_calls("get_all_ip_infos");
        EXPECT_EQ(ntfq_send_message_for_test("NTFQ_MSG_ACF_ASSIGNMENTS_CHANGED"), 1);
        EXPECT_EQ(count_calls("get_all_ip_infos") - before, c.reloads) << c.changed.size();
    }
    // A notice from the catalog's own thread reaches the dialog in the GUI thread.
    auto* catalog = IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false);
    // A finished catalog update that changed nothing is delivered as well, but must not cost a
    // reload.
    for (bool changed : {false, true}) {
        const int before = count_calls("get_all_ip_infos");
        catalog->notify_update_finished_from_thread_for_test(changed);
        EXPECT_EQ(count_calls("get_all_ip_infos"), before);  // queued, not yet run
        QApplication::processEvents();
        EXPECT_EQ(count_calls("get_all_ip_infos") - before, changed ? 1 : 0);
    }
}

TEST_F(MdbIpUpgradeDlg, AutoUpgradeRequestLocksAndReportPath) {
    FIO_TEMP_DIR project("mdb_ip_upgrade");
    project.write("top.ksf", "");
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    ASSERT_TRUE(acf->open_project(project.string(), "top", "top", false, true, true, true, true, true));
    // The report path expected below is made of these four parts followed by "source", so a wrong
    // library or version would show there.
    DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY)->set_revision_vlnv("top", KDB_VLNV("kelvo", "lib", "top", "3"));
    IPMAN_IP_INFO ksys = mdb_ip("sys", 1, 3);
    ksys.m_tool_name = IPMAN_KSYS_STR;
    IPMAN_IP_INFO hidden = mdb_ip("zzz", 1, 3, "ip/zzz.ip");
    // Replaces the default "zzz_comp", so that the filter text "_comp" hides this row and keeps
    // the three others.
    hidden.m_component_name = "zzz";
    MDB_IP_UPGRADE_DLG& dlg = open({mdb_ip("b", 2, 3, "ip/b.ip"), mdb_ip("a", 1, 4, "ip/a.ip"), ksys, hidden});
    // Set before the click, as the upgrade refreshes the records itself. The single record left is
    // what proves later that the list was reloaded from the refreshed ones: four rows become one.
    IPMAN_IP_INFO_MANAGER::set_refreshed_ip_infos_for_test({mdb_ip("a", 9, 4, "ip/a.ip")});
    // The order matters: everything is chosen while all rows are visible and only then is the
    // filter set, so "zzz" is hidden but still checked.
    dlg.on_select_all_triggered();             // the system-integration row gets a choice too
    dlg.filter_line_edit()->setText("_comp");  // hides zzz, checked
    std::vector<std::string> entities;
    for (int row = 0; row < dlg.filter_model()->rowCount(); ++row)
        entities.push_back(dlg.filter_model()->index(row, 0).data().toString().toStdString());
    // The rows come in the view's order, not in the order they were given to open(). The upgrade
    // request lists its files in this same order.
    ASSERT_EQ(entities, (std::vector<std::string>{"a", "sys", "b"}));

    // Opening the project and the dialog comes earlier, so the counts are set to zero to hold only
    // the locks of the upgrade itself.
    acf->reset_lock_counts();
    dlg.on_upgrade_button_clicked();
    // Four rows are checked but only two files go into the request: "sys" is left out because of
    // its tool name and "zzz" because the filter hides it. The remaining files are joined with ";"
    // in view order, which gives [ip/a.ip;ip/b.ip].
    EXPECT_EQ(requests_starting("flow_execute"),
              (std::vector<std::string>{"flow_execute ip_regenerate  [ip/a.ip;ip/b.ip] null 0 0 3"}));
    EXPECT_EQ(acf->get_update_log(), (std::vector<std::string>{"update_project_files 1 null 1"}));
    const ACF_REVISION_MANAGER::LOCK_COUNTS locks = acf->get_lock_counts();
    // Equal numbers taken and released show that neither lock is left held, which the next two
    // checks confirm from the current state.
    EXPECT_EQ(locks.write_taken, 1u);
    EXPECT_EQ(locks.write_released, 1u);
    EXPECT_EQ(locks.read_taken, 1u);
    EXPECT_EQ(locks.read_released, 1u);
    EXPECT_FALSE(acf->is_read_locked() || acf->is_write_locked());
    ASSERT_EQ(RDB_REPORT::get_kdb_paths_for_test().size(), 1u);
    EXPECT_EQ(RDB_REPORT::get_kdb_paths_for_test()[0], KDB_PATH({"kelvo", "lib", "top", "3", "source", "", ""}));
    EXPECT_EQ(count_calls("refresh_ip_infos 0"), 1);
    EXPECT_EQ(acf->get_synchronize_count(), 1u);
    // Reloaded from the refreshed records, every choice cleared, the flag cleared again.
    EXPECT_EQ(dlg.filter_model()->rowCount(), 1);
    EXPECT_EQ(item(dlg, 0, 2)->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE), QVariant(false));
    EXPECT_FALSE(dlg.is_uncheck_auto_upgrade());
    // The focus can be checked only if the window system made the dialog active; otherwise the
    // second half makes the check pass.
    EXPECT_EQ(QApplication::focusWidget() == dlg.form().m_close_button || !dlg.isActiveWindow(), true);
    // The revision's VLNV lives in a process-wide manager that TearDown does not reset, so it
    // would carry over into later tests.
    DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY)->reset();
}

TEST_F(MdbIpUpgradeDlg, AutoUpgradeRefusedDuringAFlowAndKsysAlone) {
    IPMAN_IP_INFO ksys = mdb_ip("sys", 1, 3);
    ksys.m_tool_name = "ksys";
    MDB_IP_UPGRADE_DLG& dlg = open({ksys, mdb_ip("a", 1, 3)});
    fstr_set_flow_active_for_test(true);
    dlg.on_upgrade_button_clicked();
    EXPECT_EQ(messages_of(12350).size(), 1u);
    EXPECT_TRUE(requests_starting("flow_execute").empty());
    // The refused upgrade leaves this flag set. The reload below is then expected to show the
    // choice unchecked.
    EXPECT_TRUE(dlg.is_uncheck_auto_upgrade());
    fstr_set_flow_active_for_test(false);
    dlg.reload();
    EXPECT_EQ(item(dlg, 1, 2)->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE), QVariant(false));
    // Only the system-integration row checked: no flow, just a reload.
    item(dlg, 0, 2)->setData(true, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
    // With no other row checked there is no file to regenerate. The list is loaded exactly once
    // more, and the records are not refreshed because no flow ran.
    const int loads = count_calls("get_all_ip_infos");
    dlg.on_upgrade_button_clicked();
    EXPECT_TRUE(requests_starting("flow_execute").empty());
    EXPECT_EQ(count_calls("get_all_ip_infos"), loads + 1);
    EXPECT_EQ(count_calls("refresh_ip_infos 0"), 0);
}

TEST_F(MdbIpUpgradeDlg, ParameterEditorUpgrades) {
    FIO_TEMP_DIR project("mdb_ip_editor");
    project.write("top.ksf", "");
    project.write("pll.ip", "ip");
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    ASSERT_TRUE(acf->open_project(project.string(), "top", "top", false, true, true, true, true, true));
    const std::string path = project.at("pll.ip");
    MDB_EDITOR_LIBRARY editor;
    // The first three fields are the editor library's answer, the next two the result of the
    // launch check, and the last three the expected outcome: the IP marked as regenerated, a
    // failure recorded, and the message shown.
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
    // Success marks the IP only if the editor also touched the file. Exit code 2 without success
    // is no failure, while exit code 1 is. The message then depends on the launch check: a
    // launchable editor adds ": " and the detail, one that cannot be launched adds ". libfoo could
    // not be found..." for the detail "libfoo", and an empty detail leaves the bare launch text.
    for (const CASE& c : {
             CASE{true, 0, true, true, "", true, false, nullptr},
             CASE{true, 0, false, true, "", false, false, nullptr},
             CASE{false, 2, false, true, "", false, false, nullptr},
             CASE{false, 1, false, true, "bad <file> & \"x\"", false, true, ": bad <file> & \"x\""},
             CASE{false, 1, false, false, "libfoo", false, true,
                  ". libfoo could not be found in the specified library paths."},
             CASE{false, 1, false, false, "", false, true, ""},
         }) {
        SCOPED_TRACE(std::string(c.detail) + " " + std::to_string(c.exit_code) + (c.touches ? " touch" : ""));
        IPMAN_UTILS::set_launchable_for_test(path, c.launchable, c.detail);
        editor.set_answer(c.succeeds, c.exit_code, c.touches);
        MDB_IP_UPGRADE_DLG& dlg = open({mdb_ip("pll", 1, 3, "pll.ip")});
        // Cleared after open(), so that messages, logs and lock counts come from the double click
        // alone.
        msg_capture_clear();
        acf->clear_ip_action_logs_for_test();
        acf->reset_lock_counts();
        // The editor library and the call log keep counting over all cases of the loop, so each
        // case compares with the values taken here.
        const int runs = editor.run_count();
        const int marks = count_calls("mark_ip_regenerated pll.ip");
        const int failures = count_calls("set_ip_regen_failure pll.ip Manual IP upgrade unsuccessful");
        const int loads = count_calls("get_all_ip_infos");
        dlg.on_ip_tree_view_double_clicked(dlg.filter_model()->index(0, 3));
        ASSERT_EQ(editor.run_count(), runs + 1);
        // The record holds only "pll.ip"; the editor must be given the full path inside the
        // project.
        EXPECT_EQ(editor.run_path(runs), path);
        EXPECT_EQ(count_calls("mark_ip_regenerated pll.ip") - marks, c.marked ? 1 : 0);
        EXPECT_EQ(count_calls("set_ip_regen_failure pll.ip Manual IP upgrade unsuccessful") - failures,
                  c.failed ? 1 : 0);
        // The two outcomes take different ways: a failure reloads the list and does not
        // synchronize, any other result synchronizes once and does not reload. The project files
        // are updated and the write lock is released in both.
        EXPECT_EQ(count_calls("get_all_ip_infos") - loads, c.failed ? 1 : 0);
        EXPECT_EQ(acf->get_synchronize_count(), c.failed ? 0u : 1u);
        EXPECT_EQ(acf->get_update_log(), (std::vector<std::string>{"update_project_files 1 null 1"}));
        EXPECT_EQ(acf->get_lock_counts().write_released, 1u);
        const std::vector<std::string> shown = messages_of(15781);
        if (c.message == nullptr) {
            EXPECT_TRUE(shown.empty());
        } else {
            EXPECT_EQ(shown, (std::vector<std::string>{launch + std::string(c.message)}));
        }
        // Whatever the result, the dialog must leave its busy state, or it could neither be closed
        // nor start another upgrade.
        EXPECT_TRUE(dlg.form().m_close_button->isEnabled());
        EXPECT_FALSE(dlg.is_dialog_busy());
        delete &dlg;
    }
    // Not manually upgradable, or busy: a double click does nothing.
    IPMAN_IP_INFO blocked = mdb_ip("pll", 1, 3, "pll.ip");
    blocked.m_manual_upgrade_blocked = true;
    MDB_IP_UPGRADE_DLG& dlg = open({blocked, mdb_ip("ok", 1, 3, "pll.ip")});
    // Both double clicks below, one while idle and one during a flow, must leave this count
    // unchanged.
    const int runs = editor.run_count();
    dlg.on_ip_tree_view_double_clicked(dlg.filter_model()->index(0, 0));
    fstr_set_flow_active_for_test(true);
    dlg.on_ip_tree_view_double_clicked(dlg.filter_model()->index(1, 0));
    EXPECT_EQ(editor.run_count(), runs);
}

TEST_F(MdbIpUpgradeDlg, EditorUpgradesRefusedBeforeRunning) {
    FIO_TEMP_DIR project("mdb_ip_refused");
    project.write("top.ksf", "");
    project.write("sys.ksys", "");
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    ASSERT_TRUE(acf->open_project(project.string(), "top", "top", false, true, true, true, true, true));
    MDB_EDITOR_LIBRARY editor;
    // The parameter editor's file check.
    for (auto [type, text] : {std::pair{IPMAN_FAIL_REGEN_INVALID_PATH, "The file path is invalid."},
                              {IPMAN_FAIL_REGEN_WRITE_PROTECTED, "The file is write-protected and cannot be upgraded."},
                              {IPMAN_FAIL_REGEN_INVALID_IP, "The file is not a valid IP component."},
                              {IPMAN_FAIL_REGEN_TYPE(4), ""}}) {
        // The file "bad.ip" is never written; the manager is told which failure to report for its
        // path. The last type, 4, has no text of its own: the row must still become failed, with
        // an empty message.
        IPMAN_IP_INFO_MANAGER::set_invalid_variation_file_for_test(project.at("bad.ip"), type);
        MDB_IP_UPGRADE_DLG& dlg = open({mdb_ip("bad", 1, 3, "bad.ip")});
        dlg.on_ip_tree_view_double_clicked(dlg.filter_model()->index(0, 0));
        EXPECT_EQ(item(dlg, 0, 6)->data(MDB_IP_UPGRADE_ROLE_STATUS).toInt(), MDB_IP_UPGRADE_RESULT_STATUS_FAILED);
        EXPECT_EQ(item(dlg, 0, 6)->data(MDB_IP_UPGRADE_ROLE_STATUS_MESSAGE).toString().toStdString(), text);
        delete &dlg;
    }
    // The check comes before the editor is started, so a refused file never reaches it.
    EXPECT_EQ(editor.run_count(), 0);
    // The system-integration editor.
    struct CASE {
        const char* file;
        bool editable;
        const char* message;  // nullptr: opened
    };
    // Each refusal isolates one check: the first file exists but is not editable, the second is
    // editable but does not exist. The third passes both and is opened.
    for (const CASE& c : {CASE{"sys.ksys", false, "The file is not supported in Lorvane."},
                          CASE{"none.ksys", true, "The file path is invalid."}, CASE{"sys.ksys", true, nullptr}}) {
        IPMAN_IP_INFO sys = mdb_ip("sys", 1, 3, c.file);
        // Only the generator is changed and the tool name stays "ip_tool", so it is the generator
        // that sends this row to the system-integration editor.
        sys.m_generator = IPMAN_KSYS_STR;
        IPMAN_UTILS::set_ksys_editable_for_test(project.at(c.file), c.editable);
        // The last case compares the whole list of open_file requests, so those of earlier passes
        // must not be in it.
        kui_clear_recorded_requests();
        MDB_IP_UPGRADE_DLG& dlg = open({sys});
        select_row(dlg, 0);
        dlg.on_upgrade_in_editor_button_clicked();
        if (c.message != nullptr) {
            EXPECT_EQ(item(dlg, 0, 6)->data(MDB_IP_UPGRADE_ROLE_STATUS).toInt(), MDB_IP_UPGRADE_RESULT_STATUS_FAILED);
            EXPECT_EQ(item(dlg, 0, 6)->data(MDB_IP_UPGRADE_ROLE_STATUS_MESSAGE).toString().toStdString(), c.message);
            EXPECT_TRUE(requests_starting("open_file").empty());
        } else {
            EXPECT_EQ(requests_starting("open_file"),
                      (std::vector<std::string>{"open_file " + project.at("sys.ksys") + " 0 0 1"}));
            EXPECT_EQ(count_calls("register_opened_system sys.ksys"), 1);
            // Opening the system is not yet an upgrade, so the row shows no result.
            EXPECT_EQ(item(dlg, 0, 6)->data(MDB_IP_UPGRADE_ROLE_STATUS).toInt(), MDB_IP_UPGRADE_RESULT_STATUS_NONE);
        }
        delete &dlg;
    }
    EXPECT_EQ(editor.run_count(), 0);
}

TEST_F(MdbIpUpgradeDlg, AMissingEditorLibraryOrEntryPointIsAnInternalError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both folders must end in the same way: the internal error exit code and the library's name
    // in the error output. If the double click returned normally, the child would exit with 0 and
    // the test would fail.
    for (const char* folder : {MDB_TEST_SERVICE_WITHOUT_FUNCTION_DIR, "/nonexistent/mdb_no_library"}) {
        EXPECT_EXIT(
            {
                setenv("DD_LIBRARY_PATH", folder, 1);
                MDB_IP_UPGRADE_DLG& dlg = open({mdb_ip("pll", 1, 3, "pll.ip")});
                dlg.on_ip_tree_view_double_clicked(dlg.filter_model()->index(0, 0));
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(MSG_INTERNAL_ERROR_EXIT_CODE), "ip_param_editor")
            << folder;
    }
}

TEST_F(MdbIpUpgradeDlg, RemovalFromTheProjectByExtensionKind) {
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    // The extension chooses the number passed with the file: 95 for kip, 96 for ip, 90 for ksys.
    // The upper-case "a.KIP" shows that case does not matter, and an extension outside these, such
    // as "d.v", is still removed, with 0.
    for (auto [file, expected] :
         {std::pair{"ip/a.KIP", "95 ip/a.KIP"}, {"b.ip", "96 b.ip"}, {"c.ksys", "90 c.ksys"}, {"d.v", "0 d.v"}}) {
        MDB_IP_UPGRADE_DLG& dlg = open({mdb_ip("x", 1, 3, file)});
        select_row(dlg, 0);
        acf->clear_ip_action_logs_for_test();
        acf->reset_lock_counts();
        const int loads = count_calls("get_all_ip_infos");
        dlg.on_remove_ip_from_project_triggered();
        EXPECT_EQ(acf->get_removal_log(), (std::vector<std::string>{expected})) << file;
        EXPECT_EQ(acf->get_lock_counts().write_taken, 1u);
        EXPECT_EQ(acf->get_lock_counts().write_released, 1u);
        EXPECT_EQ(count_calls("get_all_ip_infos"), loads);  // the change notification reloads, not the removal
        delete &dlg;
    }
    // No lock: nothing removed, nothing said.
    MDB_IP_UPGRADE_DLG& dlg = open({mdb_ip("x", 1, 3, "a.kip")});
    select_row(dlg, 0);
    acf->clear_ip_action_logs_for_test();
    // Refused only after the dialog is open and its row selected, so the removal is the step that
    // meets the refusal.
    acf->set_refuse_locks_for_test(true);
    msg_capture_clear();
    dlg.on_remove_ip_from_project_triggered();
    EXPECT_TRUE(acf->get_removal_log().empty());
    EXPECT_TRUE(msg_capture_messages().empty());
    // A removal is offered for a top-level row only while idle.
    EXPECT_TRUE(dlg.is_remove_ip_from_project_allowed(dlg.filter_model()->index(0, 0)));
    EXPECT_FALSE(dlg.is_remove_ip_from_project_allowed(QModelIndex()));
}

}  // namespace
