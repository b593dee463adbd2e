// The Compare Revisions dialog: the Results and Assignments trees of every
// revision of the open project side by side (sys/mdb/mdb_compare_rev_data.h
// loads them and writes the CSV), and Export of the current tab's tree.
//
// Both trees are loaded while the dialog is built, before it is shown (the
// message about revisions without compiled results is posted then), fully
// expanded, and not reloaded. Export asks for a file in the project folder
// ("untitled" proposed, ".csv" added to a name without extension) and
// writes the tree of the current tab. Close rejects; nothing accepts.
//
//     MDB_COMPARE_REVISIONS_DLG compare(this);
//     compare.exec();
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "platform/shell/afcq_widgets.h"
#include "ui_mdb_compare_revisions_dlg.h"

class MDB_COMPARE_REV_TREE_MODEL;
class QTabWidget;
class QTextStream;

extern const char* const TAB_RESULT_STR;
extern const char* const TAB_ASSIGNMENT_STR;
extern const char* const DEFAULT_PATH;
inline constexpr int tab_result_index = 0;
inline constexpr int tab_assignment_index = 1;

class MDB_REV_RESULT_TREE_VIEW : public AFCQ_TREE_VIEW {
    Q_OBJECT

  public:
    using AFCQ_TREE_VIEW::AFCQ_TREE_VIEW;
};

class MDB_REV_ASSIGNMENT_TREE_VIEW : public AFCQ_TREE_VIEW {
    Q_OBJECT

  public:
    using AFCQ_TREE_VIEW::AFCQ_TREE_VIEW;
};

class MDB_COMPARE_REVISIONS_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    explicit MDB_COMPARE_REVISIONS_DLG(QWidget* parent);
    ~MDB_COMPARE_REVISIONS_DLG() override;

    // Fits every column of both views to its contents.
    void resize_column_to_content();
    void load_project_summary();
    void load_project_assignments();
    void write_csv(MDB_COMPARE_REV_TREE_MODEL* model, QTextStream& out);

    Ui_MDB_COMPARE_REVISIONS_DLG const& get_ui() const { return m_ui; }
    QTabWidget* get_tab_widget() const { return m_tab; }
    MDB_REV_RESULT_TREE_VIEW* get_result_view() const { return m_result_view; }
    MDB_REV_ASSIGNMENT_TREE_VIEW* get_assignment_view() const { return m_assignment_view; }
    MDB_COMPARE_REV_TREE_MODEL* get_results() const { return m_results; }
    MDB_COMPARE_REV_TREE_MODEL* get_assignments() const { return m_assignments; }

  public Q_SLOTS:
    void accept() override;
    void reject() override;
    void export_clicked();
    void set_icon_when_expand_collapse_result(QModelIndex const& index);
    void set_icon_when_expand_collapse_asgn(QModelIndex const& index);

  private:
    void set_icon_when_expand_collapse(QTreeView* view, QModelIndex const& index);

    Ui_MDB_COMPARE_REVISIONS_DLG m_ui;
    QTabWidget* m_tab = nullptr;
    MDB_REV_RESULT_TREE_VIEW* m_result_view = nullptr;
    MDB_REV_ASSIGNMENT_TREE_VIEW* m_assignment_view = nullptr;
    MDB_COMPARE_REV_TREE_MODEL* m_results = nullptr;
    MDB_COMPARE_REV_TREE_MODEL* m_assignments = nullptr;
    bool m_rejecting = false;
};
