// Copy project: duplicates the open project, with all its revisions, into
// another folder, optionally under a new name, and can open the copy.
//
// The dialog asks for the destination (proposed: the project folder with
// "_copy", /work/proj/ giving /work/proj_copy/), the new name and whether
// to open the copy; a missing destination or one holding a project file is
// confirmed. The copy archives the project into "<name>_tmp_archive.kar" in
// the project folder and restores it into the destination:
// - flow runner on (setting 24): two `velmora_sh` lines run by the main
//   frame's flow engine (no main frame is a failed copy);
// - off: the project package's Tcl commands `project_archive` and
//   `project_restore` in the process's interpreter.
// Every step is checked (the runner's answer or the Tcl result, the
// temporary archive after archiving, the project file in the destination
// after restoring); a failure posts COPY_PROJECT_FAIL and keeps the
// current project open. The temporary archive is deleted and the working
// directory put back either way. A destination that is the project folder
// itself (compared as canonical paths) is refused; one inside it is not.
//
//     mdb_dyn_copy_project_dlg(parent);
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"
#include "ui_mdb_copy_project_dlg.h"

#include <QString>

#include <string>

class AFCQ_LINE_EDIT_BROWSE_BUTTON;
class QWidget;

extern "C" {
MDB_EXPORT void mdb_dyn_copy_project_dlg(QWidget* parent);
}

// Whether `destination` names the folder `project_dir` itself (both made
// canonical as far as they exist).
bool mdb_copy_is_same_folder(std::string const& project_dir, std::string const& destination);

class MDB_COPY_PROJECT_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    explicit MDB_COPY_PROJECT_DLG(QWidget* parent);
    ~MDB_COPY_PROJECT_DLG() override;

    int exec() override;
    void on_init_dialog();

    bool get_open_new() const { return m_open_new; }
    QString const& get_dest_text() const { return m_dest_text; }
    QString const& get_project_text() const { return m_project_name_text; }
    Ui_MDB_COPY_PROJECT_DLG const& get_ui() const { return m_ui; }
    AFCQ_LINE_EDIT_BROWSE_BUTTON* get_dest_dir() const { return m_dest_dir; }

  public Q_SLOTS:
    void on_change_prj_name_entry();
    void on_change_dest_entry(QString const& text);
    void on_ok();
    void on_open_new_ck();
    void on_browse_dir();

  private:
    void update_ok();

    bool m_open_new = true;
    QString m_dest_text;
    QString m_project_name_text;
    Ui_MDB_COPY_PROJECT_DLG m_ui;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_dest_dir = nullptr;
};
