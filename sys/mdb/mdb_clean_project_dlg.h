// The Clean Project dialog: cleans all revisions of the open project, or
// those a wildcard pattern names, through the shell.
//
// The dialog opens with "Revision name:" and "*"; OK is enabled while some
// revision matches the pattern whole, letters compared ignoring case
// ("All revisions" enables it whatever the text). On OK the request goes
// to the shell's flow runner ("clean_project" with "parameters:revision")
// when setting 24 is on, else to the application's flow start (flow 15);
// the revision value is the pattern itself ("*" for all revisions with the
// runner, empty for the direct start). A pattern that names no revision
// posts INVALID_REVISION_NAME and keeps the dialog open.
//
//     mdb_dyn_clean_project_dlg(parent);
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"
#include "ui_mdb_clean_project_dlg.h"

#include <QString>
#include <QStringList>

class QWidget;

extern "C" {
MDB_EXPORT void mdb_dyn_clean_project_dlg(QWidget* parent);
}

// The shell's clean-project flow (FSTR_FLOW_ENUM).
inline constexpr int MDB_FLOW_CLEAN_PROJECT = 15;

class MDB_CLEAN_PROJECT_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    explicit MDB_CLEAN_PROJECT_DLG(QWidget* parent);
    ~MDB_CLEAN_PROJECT_DLG() override;

    void get_revision_list();
    void init_revision_name();
    // The entered pattern; false (INVALID_REVISION_NAME posted) when it
    // names no revision.
    bool get_revision_name(QString& name);
    Ui_MDB_CLEAN_PROJECT_DLG const& get_ui() const { return m_ui; }
    QStringList const& get_revisions() const { return m_revision_list; }

  public Q_SLOTS:
    void on_m_clean_all_clicked();
    void on_m_clean_revision_clicked();
    void update_ok_button(QString const& text);
    void on_m_ok_button_clicked();

  private:
    Ui_MDB_CLEAN_PROJECT_DLG m_ui;
    QStringList m_revision_list;
};
