// The ECO script dialog: asks for the Tcl script of an engineering-change
// compilation. The shell calls mdb_eco_script_dlg with its path; the path is
// the field's text when the dialog ended with OK and empty otherwise
// (Cancel, Escape, the close box).
//
//     FIO_PATH script;
//     mdb_eco_script_dlg(parent, &script);
//     if (!script.empty()) ...
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"
#include "ui_mdb_eco_script_dlg.h"

#include <memory>

class FIO_PATH;

class QWidget;

extern "C" {
MDB_EXPORT void mdb_eco_script_dlg(QWidget* parent, FIO_PATH* script_path);
}

class MDB_ECO_SCRIPT_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    explicit MDB_ECO_SCRIPT_DLG(QWidget* parent);
    ~MDB_ECO_SCRIPT_DLG() override;

    FIO_PATH const& get_script_path() const { return *m_script_path; }
    Ui_MDB_ECO_SCRIPT_DLG const& get_ui() const { return m_ui; }

  public Q_SLOTS:
    void on_ok();
    void on_cancel();
    void on_browse();
    void on_filename_changed(QString const& text);

  private:
    Ui_MDB_ECO_SCRIPT_DLG m_ui;
    // Held apart: the path's header is not for the meta-object compiler.
    std::unique_ptr<FIO_PATH> m_script_path;
};
