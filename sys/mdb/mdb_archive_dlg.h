// The Archive Project dialog: packs the open project into one ".kar" file.
//
// The user names the archive (proposed: the project's name with the
// version and build, "top_1_2_0_34"), chooses whether every revision goes
// in, and may narrow down the files in the Advanced Archive Settings dialog
// (mdb_advanced_archive_dlg.h), whose choices the dialog keeps in its
// subset records between openings. On Archive the name gets ".kar" unless
// it ends so (case-sensitive), is made absolute against the project folder,
// an existing archive there is confirmed, and the dialog closes and runs
// the request:
// - flow runner on (setting 24): a `velmora_sh` command line run by the
//   main frame's flow engine as "parameters:flow_command" of the flow
//   "no_done_status";
// - off: flow_execute of FSTR_FLOW_APP_NAME_ARCHIVE_PROJECT in process.
// The outcome is one ARCHIVE_FINISHED message; the file list the Advanced
// dialog wrote is deleted after every run. The project folder stays the
// process's current directory.
//
//     mdb_dyn_archive_dlg(parent);
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_advanced_archive_dlg.h"
#include "sys/mdb/mdb_dyn.h"
#include "ui_mdb_archive_dlg.h"

#include <string>
#include <vector>

class AFCQ_LINE_EDIT_BROWSE_BUTTON;
class QWidget;

extern "C" {
MDB_EXPORT void mdb_dyn_archive_dlg(QWidget* parent);
}

// The texts of ARCHIVE_FINISHED.
inline constexpr const char* MDB_ARCHIVE_SUCCEEDED = "Project successfully archived.";
inline constexpr const char* MDB_ARCHIVE_PARTIAL =
    "Project archive created; however, Analysis and Elaboration (or Analysis and Synthesis for export database) "
    "was not successful. As a result, some files could not be archived.";
inline constexpr const char* MDB_ARCHIVE_FAILED = "Velmora Sarnet failed to create the archive.";

// The help library's topic for `topic` (help_service, loaded once); a
// missing library or function is an internal error of the loader's text.
void mdb_archive_show_help(QString const& topic);

class MDB_ARCHIVE_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    explicit MDB_ARCHIVE_DLG(QWidget* parent);
    ~MDB_ARCHIVE_DLG() override;

    Ui_MDB_ARCHIVE_DLG const& get_ui() const { return m_ui; }
    AFCQ_LINE_EDIT_BROWSE_BUTTON* get_file_name_field() const { return m_file_name; }
    std::vector<ARC_FILE_SUBSET>& get_records() { return m_records; }
    // The last command line built by Archive (empty before).
    std::string const& get_command_line() const { return m_command_line; }

  public Q_SLOTS:
    void archive_name_changed();
    void archive_button_clicked();
    void advanced_button_clicked();
    void archive_all_clicked(int state);
    void help_button_clicked();

  private:
    Ui_MDB_ARCHIVE_DLG m_ui;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_file_name = nullptr;
    int m_subset_count = 0;
    std::vector<ARC_FILE_SUBSET> m_records;
    int m_saved_file_set_index = -1;
    bool m_advanced_accepted = false;
    bool m_custom = false;
    bool m_export_needed = false;
    std::string m_file_set_id;
    std::string m_command_line;
};
