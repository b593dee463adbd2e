// The dialog "Generate Simulator Setup Script for IP": the output directory
// of the simulator setup script generated for the project's IP, with a
// browse button, and whether the script uses relative paths.
//
// The entry point runs the dialog modally and hands the answers back; the
// check box's state is kept in the shell's settings (sub-key 38, child key
// "Generate_Sim_Setup_for_IP", value "Use_Relative_Paths") from one call to
// the next, whether the user accepts or cancels. Byte strings cross the entry
// in the local 8-bit encoding both ways, so a directory is handed back byte
// for byte as it came when the user leaves it alone.
//
//     std::string directory = "sim";
//     bool relative = false;
//     if (mdb_dyn_ip_sim_setup_dlg(parent, &directory, &relative)) ...
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"

#include <QScopedPointer>

#include <string>

class AFCQ_LINE_EDIT_BROWSE_BUTTON;
class Ui_MDB_IP_SIM_SETUP_DLG;

class MDB_IP_SIM_SETUP_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    explicit MDB_IP_SIM_SETUP_DLG(QWidget* parent);
    ~MDB_IP_SIM_SETUP_DLG() override;

    Ui_MDB_IP_SIM_SETUP_DLG const& ui() const { return *m_ui; }
    AFCQ_LINE_EDIT_BROWSE_BUTTON* browse_widget() const { return m_out_dir; }

  protected Q_SLOTS:
    // Chooses a directory, starting in the typed one (blanks around it
    // ignored) when it names one.
    void browse_clicked();

  private:
    QScopedPointer<Ui_MDB_IP_SIM_SETUP_DLG> m_ui;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_out_dir = nullptr;
};

extern "C" {
// True when the user accepted: `output_directory` then holds the entered
// directory and `use_relative_paths` the check box. A null
// `output_directory`, or a null `use_relative_paths` on acceptance, is an
// internal error.
MDB_EXPORT bool mdb_dyn_ip_sim_setup_dlg(QWidget* parent, std::string* output_directory, bool* use_relative_paths);
}
