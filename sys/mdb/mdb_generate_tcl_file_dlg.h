// The Generate-Tcl-file dialog: the user names the script to write for the
// open project, chooses whether default assignments go in and whether the
// shell opens the script afterwards; OK runs the script engine
// (mdb_gtf_engine.h).
//
// The name field starts as the project file's path with the ".tcl"
// extension. OK takes the field's text: an absolute name is the target, a
// relative one keeps only its file name in the target's folder; the target
// always ends in ".tcl". An existing file is overwritten only when the user
// says yes. The two options are stored (shell settings, sub-key 38) after a
// successful generation only and read back by the next dialog.
//
// When the engine cannot reach the project (no project open, or its lock
// refused) nothing was written: the dialog says so and stays open, and the
// file at the target, if any, is left as it was.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"

#include <QScopedPointer>
#include <QString>

#include <string>

class AFCQ_LINE_EDIT_BROWSE_BUTTON;
class CFGQ_REGISTRY_KEY;
class Ui_MDB_GENERATE_TCL_FILE_DLG;

// The stored options of the dialog (sub-key 38 of the shell's settings).
inline constexpr int MDB_GTF_CFG_SUB_KEY = 38;
inline constexpr const char* MDB_GTF_CFG_INCLUDE_DEFAULT_STR = "GTF_include_default_assignments";

class MDB_GENERATE_TCL_FILE_DLG : public AFCQ_DIALOG {
    Q_OBJECT
  public:
    explicit MDB_GENERATE_TCL_FILE_DLG(QWidget* parent);
    ~MDB_GENERATE_TCL_FILE_DLG() override;

    Ui_MDB_GENERATE_TCL_FILE_DLG const& ui() const { return *m_ui; }
    AFCQ_LINE_EDIT_BROWSE_BUTTON* name_field() const { return m_filename_edit; }
    // The path OK writes to (its directory stays for the next attempt).
    std::string const& get_target_path() const { return m_target_path; }
    bool get_open_generated_file() const { return m_open_generated_file; }
    bool get_include_defaults() const { return m_include_defaults; }

  public Q_SLOTS:
    void on_ok();
    void on_click_open_checkbox();
    void on_click_include_default_checkbox();
    void on_filename_editing_finished();
    void on_select_file_dir();

  private:
    void focus_name_field();

    QScopedPointer<Ui_MDB_GENERATE_TCL_FILE_DLG> m_ui;
    QScopedPointer<CFGQ_REGISTRY_KEY> m_settings;
    QString m_name;
    bool m_open_generated_file = true;
    bool m_include_defaults = false;
    std::string m_target_path;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_filename_edit = nullptr;
};

extern "C" {
// Runs the dialog modally over `parent`.
MDB_EXPORT void mdb_dyn_start_gtf(QWidget* parent);
}
