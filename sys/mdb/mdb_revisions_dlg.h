// The Revisions dialog and its revision list.
//
// The list is a table with one row per revision of the open project and a
// last row "<<new revision>>" from which a revision is created:
//
//     Revision Name | Revision Type | Top-level Entity | Family | Device |
//     Meet Timing (hidden) | Timing Model | Description
//
// - The settings columns come from the revision's own manager: the project
//   manager for the active revision, a side manager for the others (read
//   under their locks). A revision whose side manager cannot be loaded, or
//   any revision while the project manager's write lock cannot be had, gets
//   a disabled row with its name in red; one whose side manager cannot be
//   retained keeps an enabled row with empty settings.
// - The revision type is shown only when its user text begins with "PR_" or
//   "Partial Reconfiguration"; the map of revision name to that text is kept
//   for the Create Revision dialog.
// - Meet Timing and Timing Model come from "<project folder>/<revision>.flow.rpt"
//   (sys/mdb/mdb_flow_report.h); the description from the project's
//   description store (PJC_PROJECT).
// - The row of the project's current revision carries the marker icon
//   (251). Its Revision Type cell and every Description cell are edited in
//   place; an edit is written at once (the description store, the project
//   manager's revision-type assignment) and no Cancel takes it back.
// - Rows are matched by name ignoring case: of two names differing only in
//   case, the first in the project's order gets the row.
//
// The dialog: Set Current only moves the marker; Apply or OK carry the
// switch out by reopening the project in the shell at the marked revision;
// Cancel drops it (unless the active revision was deleted, which has
// switched already). Create and Delete act on the project at once and
// broadcast NTFQ_MSG_ACF_ASSIGNMENTS_CHANGED. The shell gets the dialog from
// mdb_dyn_get_revisions_dlg, shows it and owns it; the list is filled at
// each show.
//
//     AFCQ_DIALOG* revisions = mdb_dyn_get_revisions_dlg();
//     revisions->show();
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "platform/shell/afcq_widgets.h"
#include "sys/mdb/mdb_dyn.h"
#include "ui_mdb_revisions_dlg.h"

#include <QItemSelection>
#include <QStringList>
#include <QStyledItemDelegate>

#include <map>
#include <string>

class ACF_REVISION_MANAGER;

inline constexpr int REVISION_NAME_COL = 0;
inline constexpr int REVISION_TYPE_COL = 1;
inline constexpr int TOP_LEVEL_ENTITY_COL = 2;
inline constexpr int FAMILY_COL = 3;
inline constexpr int DEVICE_COL = 4;
inline constexpr int MEET_TIMING_COL = 5;
inline constexpr int TIMING_MODEL_COL = 6;
inline constexpr int DESC_COL = 7;
inline constexpr int MDB_REV_COLUMN_COUNT = 8;
inline constexpr int DESC_COLUMN_HEIGHT = 100;
// The Description column's width, shared by every list of the process; 0
// until the first load, then following the column's width.
extern int DESC_COLUMN_WIDTH;
extern QStringList const REV_TBL_COLUMN_NAMES;
extern const char* const MDB_REV_NEW_REVISION_STR;

extern "C" {
MDB_EXPORT AFCQ_DIALOG* mdb_dyn_get_revisions_dlg();
}

class MDB_REV_TREE_MODEL : public AFCQ_TREE_MODEL {
    Q_OBJECT

  public:
    using AFCQ_TREE_MODEL::AFCQ_TREE_MODEL;
};

class MDB_REV_TREE_VIEW : public AFCQ_TREE_VIEW {
    Q_OBJECT

  public:
    explicit MDB_REV_TREE_VIEW(QWidget* parent);
};

class MDB_REV_ITEM_DELEGATE_DESCRIPTION : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
};

class MDB_REV_ITEM_DELEGATE_REV_TYPE : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
};

class MDB_REVISIONS_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_REVISIONS_DLG(QWidget* parent, Qt::WindowFlags flags);
    ~MDB_REVISIONS_DLG() override;

    bool event(QEvent* event) override;

    void change_revision();
    void enable_apply_button(bool enable);
    void update_control();
    void reload();

    void initial_tree_column();
    void insert_create_new_row();
    void load_revision_list(std::string current);
    std::string get_description(const char* revision) const;
    int get_current_revision_row() const;
    std::string get_current_revision_name() const;
    int get_currently_selected_row() const;

    Ui_MDB_REVISIONS_DLG const& get_ui() const { return m_ui; }
    MDB_REV_TREE_MODEL* get_model() const { return m_model; }
    MDB_REV_TREE_VIEW* get_view() const { return m_view; }
    std::map<std::string, std::string> const& get_revision_types() const { return m_revision_types; }
    std::string const& get_pending_revision() const { return m_pending_revision; }
    std::string const& get_loaded_revision() const { return m_loaded_revision; }
    bool is_switch_pending() const { return m_switch_pending; }

  public Q_SLOTS:
    void accept() override;
    void reject() override;
    void apply_button_clicked();
    void current_button_clicked();
    void create_button_clicked();
    void delete_button_clicked();
    void compare_button_clicked();
    void select_revision(QModelIndex const& index);
    void rev_tree_item_selected(QItemSelection const& selected, QItemSelection const& deselected);
    void rev_tree_item_double_clicked(QModelIndex const& index);
    void column_resized(int column, int oldSize, int newSize);

  private:
    QPushButton* button(QDialogButtonBox::StandardButton which) const { return m_ui.buttonBox->button(which); }
    void set_marker(int row, bool on);

    Ui_MDB_REVISIONS_DLG m_ui;
    std::string m_pending_revision;
    std::string m_loaded_revision;
    bool m_switch_pending = false;
    ACF_REVISION_MANAGER* m_acf = nullptr;
    MDB_REV_TREE_MODEL* m_model = nullptr;
    MDB_REV_TREE_VIEW* m_view = nullptr;
    std::map<std::string, std::string> m_revision_types;
};
