// The gate-level simulation corner dialog: lists the timing-model corners of
// the Tcl variable `corner_file_list` (element i a list whose first item is
// the name of model i) and answers the index of the one run, counted over the
// listed entries only (an element with an empty name or a failing read is not
// listed); -1 when the dialog ends without Run.
//
//     int const corner = mdb_dyn_eda_gls_dlg(parent);
//
// The list is read afresh at each opening, in the layer's current
// interpreter. GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"

class QComboBox;
class QLabel;
class QPushButton;

extern "C" {
MDB_EXPORT int mdb_dyn_eda_gls_dlg(QWidget* parent);
}

class MDB_EDA_GLS_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    explicit MDB_EDA_GLS_DLG(QWidget* parent);
    ~MDB_EDA_GLS_DLG() override;

    // Fills the corner list, then runs the modal loop.
    int exec() override;
    int get_chosen_index() const { return m_chosen; }
    QLabel* label() const { return m_label; }
    QComboBox* corners() const { return m_corners; }
    QPushButton* run_button() const { return m_run; }

  public Q_SLOTS:
    void on_run();

  private:
    void on_init_dialog();

    QLabel* m_label = nullptr;
    QComboBox* m_corners = nullptr;
    QPushButton* m_run = nullptr;
    int m_chosen = -1;
};
