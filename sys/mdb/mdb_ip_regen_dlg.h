// The dialog "Upgrade IP Components" of the IP regeneration check
// (MDB_IP_REGEN_DLG), the older of the two IP dialogs.
//
// Model
// - m_tree_model (the framework's filtered item model) holds one row of nine
//   cells per listed IP: top-level IPs, with the sub-IPs of systems beneath
//   them. The cells carry the record's values in item data roles
//   (MDB_IP_REGEN_ROLE_ENUM, mdb_ip_regen_delegate.h), which the cell
//   delegates and the dialog's own rules read back; nothing refers to the
//   IP manager's records after a fill.
// - m_filter_model (MDB_IP_REGEN_MODEL) sits between the model and the
//   view: it sorts, applies the text filter over columns 0 to 6 and the
//   category filter (All, Required, Optional, Upgradable), which only
//   top-level rows can pass; sub-IPs show beneath a shown parent.
// - Sub-IPs are placed under the first cell of their parent's entity name
//   (depth first, in row order). An index from entity name to that cell
//   makes each placement one lookup, and the pending records wait under
//   their parent's name until it appears, so a fill is n log n whatever the
//   order of the list.
// - Column widths are taken once per process, from the first dialog's
//   header: later dialogs reuse them.
// - There is at most one dialog per process (mdb_dyn_ip_regen_dlg,
//   mdb_dyn_get_ip_regen_dlg); it deletes itself when closed.
// - The IP catalog may report updates from a thread of its own; the dialog's
//   listener only emits a signal, which an automatic connection delivers in
//   the GUI thread. The dialog owns the listener: reject unregisters and
//   frees it, the destructor whatever is left, so a dialog deleted before it
//   was shown leaves none behind.
//
// Nothing starts a thread: the editor upgrade's executor is a QThread whose
// run() is called in the GUI thread, and the regeneration flow runs to its
// end inside flow_execute.
//
//     mdb_dyn_ip_regen_dlg(main_window);                  // the shell's IP check
//     QString entity("u_pll");
//     mdb_dyn_get_ip_regen_dlg(main_window, entity);      // the dialog on one IP
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "platform/shell/afcq_tree_filter_model.h"
#include "platform/shell/ipcatalog_manager.h"
#include "platform/shell/ntfq_notify.h"
#include "sys/mdb/mdb_dyn.h"
#include "sys/mdb/mdb_ip_regen_delegate.h"

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QThread>

#include <list>
#include <string>

class AFCQ_LINE_EDIT_FILTER;
class AFCQ_TREE_VIEW;
class QAction;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStandardItem;
class QToolButton;
struct IPMAN_IP_INFO;

// The category filter; the values are the filter buttons' ids.
enum MDB_IP_SHOW_ENUM : int {
    MDB_IP_SHOW_ALL = 0,
    MDB_IP_SHOW_REQUIRED = 1,    // state 0 to 4
    MDB_IP_SHOW_OPTIONAL = 2,    // state 5 or 6
    MDB_IP_SHOW_UPGRADABLE = 3,  // flow 3 to 8
};

// The proxy of the regeneration list: the text filter over the source
// model's filter columns and the category filter. A row shows when it
// passes itself, when an ancestor passes, or when a descendant passes and
// the row's own category does.
class MDB_IP_REGEN_MODEL : public AFCQ_TREE_FILTER_PROXY_MODEL {
    Q_OBJECT

  public:
    explicit MDB_IP_REGEN_MODEL(QObject* parent);
    ~MDB_IP_REGEN_MODEL() override;

    // Stores the category and filters again.
    void set_filter_enum(MDB_IP_SHOW_ENUM filter);
    MDB_IP_SHOW_ENUM get_filter_enum() const { return m_filter_enum; }

    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
    bool filter_accepts_row_itself(int row, const QModelIndex& parent) const;
    bool children_is_accepted(int row, const QModelIndex& parent) const;
    bool is_match_filter_enum(int row, const QModelIndex& parent) const;

  private:
    MDB_IP_SHOW_ENUM m_filter_enum = MDB_IP_SHOW_ALL;
};

// The dialog's IP catalog listener: turns the catalog's "update finished"
// into a signal (from whichever thread the catalog notifies).
class MDB_IP_REGEN_IPCATALOG_UPDATE_LISTENER : public QObject, public IPCATALOG_IP_CATALOG_LISTENER {
    Q_OBJECT

  public:
    MDB_IP_REGEN_IPCATALOG_UPDATE_LISTENER();
    ~MDB_IP_REGEN_IPCATALOG_UPDATE_LISTENER() override;

    void on_ip_catalog_update_started() override {}
    void on_ip_catalog_update_finished(bool change_occured) override;
    void on_project_opened_notification() override {}
    void on_project_closed_notification() override {}
    void on_acf_assignments_changed() override {}

  Q_SIGNALS:
    void ip_catalog_update_started();
    void ip_catalog_update_finished(bool change_occured);
};

// Runs the IP parameter editor (library "ip_param_editor") on one file;
// run() is called directly in the caller's thread. A missing library or
// entry point is an internal error with the loader's text; a failed run
// whose exit code is 2 counts as success; another failure shows
// FAILED_TO_LAUNCH_TOLVANE.
class MDB_IP_REGEN_EXECUTOR : public QThread {
  public:
    MDB_IP_REGEN_EXECUTOR();
    ~MDB_IP_REGEN_EXECUTOR() override;
    void run() override;

    std::string m_file;  // absolute path of the variation file
    bool m_succeeded = false;
};

class MDB_IP_REGEN_DLG : public AFCQ_DIALOG, public NTFQ_NOTIFY_TARGET {
    Q_OBJECT

  public:
    explicit MDB_IP_REGEN_DLG(QWidget* parent);
    // Unregisters the catalog listener (when the catalog's mutex is enabled)
    // and frees it, whatever way the dialog ends.
    ~MDB_IP_REGEN_DLG() override;

    const NTFQ_NOTIFY_MAP* get_notify_map() const override;

    // ------------------------------------------------------------ the list
    void populate_ip_info();
    void reload_dialog();
    // Whether the IP manager lists any IP for this dialog.
    bool need_show_dlg() const;
    void fill_ip_info_to_tree(const std::list<IPMAN_IP_INFO>& infos);
    QList<QStandardItem*> create_ip_info_item_list(const IPMAN_IP_INFO& info) const;
    bool show_hierarchy(const QStandardItem* parent_item) const;
    void resize_columns();
    static int get_ip_state(const IPMAN_IP_INFO& info);
    static int get_ip_flow(const IPMAN_IP_INFO& info);

    // ------------------------------------------------------------ rules
    void set_auto_upgrade_status_all(MDB_BOOLEAN_ENUM value);
    void set_selected_entity(const QString& entity);
    void update_item_status(const QString& file, MDB_REGEN_STATUS_ENUM status, const QString& message);
    void enable_widget_controls(bool enabled);
    bool allow_open_editor(const QModelIndex& index) const;
    bool allow_remove(const QModelIndex& index) const;
    // Whether the column-8 cell of a view row is ticked, and whether it is usable.
    bool is_auto_upgrade_ticked(const QModelIndex& index) const;
    bool is_auto_upgrade_enabled(const QModelIndex& index) const;

    // ------------------------------------------------------------ actions
    void run_ip_regen_flow(const std::string& files);
    bool show_upgrade_dialog_if_necessary(const QModelIndex& index);
    bool regenerate_ksys_component(const std::string& path, const QString& key);
    void regenerate_tolvane_ip_core(const std::string& path, const QString& key);
    static bool check_is_valid_ksys_file(const std::string& path, QString& text);
    bool run_manual_executor(const std::string& path);
    // The migration notice of flows 7 and 8 (rich text with picture 21).
    static QString migration_notice_text();

    // ------------------------------------------------------------ notifications (both arguments ignored)
    bool ntfq_msg_acf_assignments_changed(unsigned long param, bool flag);
    bool ntfq_msg_post_notify_project_close(unsigned long param, bool flag);
    bool ntfq_msg_post_notify_flow_start(unsigned long param, bool flag);
    bool ntfq_msg_post_notify_flow_finish(unsigned long param, bool flag);

    // ------------------------------------------------------------ for tests
    AFCQ_TREE_VIEW* tree_view() const { return m_tree_view; }
    AFCQ_TREE_FILTER_MODEL* tree_model() const { return m_tree_model; }
    MDB_IP_REGEN_MODEL* filter_model() const { return m_filter_model; }
    AFCQ_LINE_EDIT_FILTER* filter_edit() const { return m_filter_edit; }
    QToolButton* filter_button(MDB_IP_SHOW_ENUM id) const;
    QPushButton* upgrade_button() const { return m_upgrade_button; }
    QPushButton* editor_upgrade_button() const { return m_editor_upgrade_button; }
    QPushButton* close_button() const { return m_close_button; }
    QPushButton* gssip_button() const { return m_gssip_button; }
    QLabel* port_diff_note_label() const { return m_port_diff_note_label; }
    MDB_IP_REGEN_IPCATALOG_UPDATE_LISTENER* ipcatalog_listener() const { return m_ipcatalog_listener; }
    // The context menu's entries, in order (the separator left out), enabled
    // for the first selected row as the menu shows them.
    QList<QAction*> prepare_context_menu();

  public Q_SLOTS:
    void change_sort_role(int logical_index);
    void enable_update_button_by_checkstate();
    void enable_editor_button_by_selected_index(const QModelIndex& index);
    void upgrade_clicked();
    void editor_upgrade_clicked();
    void reject() override;
    void on_clicked_item(const QModelIndex& index);
    void do_open_editor();
    void open_editor(const QModelIndex& index);
    void select_all();
    void deselect_all();
    void do_file_remove();
    void filter_button_clicked(int id);
    void update_on_filter();
    void on_ip_catalog_update_finished(bool change_occured);
    void gssip_button_clicked();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    static NTFQ_NOTIFY_MAP_ENTRY m_notify_map_entries[5];
    static const NTFQ_NOTIFY_MAP m_notify_map;
    friend struct MDB_IP_REGEN_NOTIFY_IDS;

    void setup_tree_view();
    void setup_header();
    QLayout* setup_filter_bar();
    QLayout* setup_button_row();
    void setup_actions();
    QModelIndex first_selected_row() const;

    AFCQ_TREE_VIEW* m_tree_view = nullptr;
    AFCQ_TREE_FILTER_MODEL* m_tree_model = nullptr;
    MDB_IP_REGEN_MODEL* m_filter_model = nullptr;
    AFCQ_LINE_EDIT_FILTER* m_filter_edit = nullptr;
    QToolButton* m_filter_icon = nullptr;
    QToolButton* m_show_all_button = nullptr;
    QToolButton* m_show_required_button = nullptr;
    QToolButton* m_show_optional_button = nullptr;
    QToolButton* m_showall_upgrade_button = nullptr;
    QButtonGroup* m_filter_button_group = nullptr;
    QPushButton* m_close_button = nullptr;
    QPushButton* m_upgrade_button = nullptr;
    QPushButton* m_editor_upgrade_button = nullptr;
    QPushButton* m_help_button = nullptr;
    QPushButton* m_gssip_button = nullptr;
    QAction* m_open_editor_action = nullptr;
    QAction* m_select_all_action = nullptr;
    QAction* m_deselect_all_action = nullptr;
    QAction* m_remove_file_action = nullptr;
    QLabel* m_port_diff_note_label = nullptr;
    bool m_manual_run_in_progress = false;
    bool m_reload_in_progress = false;
    MDB_IP_REGEN_IPCATALOG_UPDATE_LISTENER* m_ipcatalog_listener = nullptr;
};

// The dialog of this process, or null.
MDB_IP_REGEN_DLG* mdb_get_current_ip_regen_dlg();
// Clears the widget's minimized state, activates its window and raises it;
// nothing for null.
void mdb_activate_widget(QWidget* widget);

extern "C" {
// The shell's IP check: shows the dialog (every automatically upgradable IP
// ticked) when the IP manager lists IPs for it, or raises the one shown.
// Nothing in the regression-test mode; inside the design-space explorer only
// UPGRADE_IP_IN_VELMORA.
MDB_EXPORT void mdb_dyn_ip_regen_dlg(QWidget* parent);
// Shows the dialog with only `entity`'s row ticked and selected, or raises
// the one shown.
MDB_EXPORT void mdb_dyn_get_ip_regen_dlg(QWidget* parent, QString& entity);
}
