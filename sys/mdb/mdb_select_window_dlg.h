// The Select-window dialog: lists the shell's main frame window and every MDI
// sub-window that holds a frame window, by file name, and brings the one
// chosen with OK to the front. Cancel, Escape and the close box activate
// nothing.
//
//     mdb_dyn_select_window_dlg(parent, mdi_area->subWindowList());
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"
#include "ui_mdb_select_window_dlg.h"

#include <QList>

class QMdiSubWindow;
class QStandardItemModel;

extern "C" {
MDB_EXPORT void mdb_dyn_select_window_dlg(QWidget* parent, QList<QMdiSubWindow*> const& sub_windows);
}

class MDB_SELECT_WINDOW_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_SELECT_WINDOW_DLG(QWidget* parent, QList<QMdiSubWindow*> const& sub_windows);
    ~MDB_SELECT_WINDOW_DLG() override;

    Ui_select const& get_ui() const { return m_ui; }
    QStandardItemModel* get_model() const { return m_model; }

  public Q_SLOTS:
    void accept() override;

  private:
    Ui_select m_ui;
    QList<QMdiSubWindow*> m_sub_windows;
    QStandardItemModel* m_model = nullptr;
    // The window of each row, in row order (none when the row is the main frame).
    QList<QMdiSubWindow*> m_row_windows;
    bool m_has_main_row = false;
};
