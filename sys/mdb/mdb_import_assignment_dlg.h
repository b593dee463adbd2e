// The Import Assignments dialog: copies assignments into the active
// revision from a file the user names or, for an elaborated project opened
// through the region entry, from a list of Tarnfold regions.
//
// The kind of file decides the road:
// - a settings file, an entity settings file or a comma-separated-value file
//   (and a region list) goes through the shell's import component
//   TFWQ_IMPORT_EXPORT with the import options (mdb_import_options.h) and
//   the category selection;
// - a Synplify SDC ("sdc"), FPGA Xchange ("fx"), ORCAD EXP ("exp", when the
//   setting `import_exp_file` is on) or Corvenil file goes to one Tcl
//   procedure of the project scripts "prj_eda_board_import" and
//   "prj_asd_import" (found in gen_get_tcl_internal_fullpath()), evaluated
//   at global level with each argument one word of the command.
//
// With "Copy existing assignments ..." checked the revision's settings file
// is copied to "<revision>.ksf.bak" before the import runs; a copy that
// fails posts CANT_CREATE_OR_OVERWRITE_FILE, imports nothing and keeps the
// dialog open. A missing file or the revision's own settings file is
// refused the same way, with the field's text selected.
//
//     mdb_dyn_import_assignment_dlg(parent);                    // file mode
//     mdb_dyn_import_assignment_dlg_for_tf(parent, {"r1"});     // region mode when elaborated
//
// GUI thread only; nothing survives a call.
#pragma once

#include "platform/msg/msg_fwd.h"
#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"
#include "sys/mdb/mdb_import_options.h"

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class AFCQ_LINE_EDIT_BROWSE_BUTTON;
class AFCQ_WAIT_CURSOR;
class TFWQ_IMPORT_EXPORT;
class Ui_MDB_IMPORT_ASSIGNMENT_DLG;

extern "C" {
MDB_EXPORT void mdb_dyn_import_assignment_dlg(QWidget* parent);
MDB_EXPORT void mdb_dyn_import_assignment_dlg_for_tf(QWidget* parent, QStringList const& region_names);
}

// The text with every backslash replaced by "/" (any length).
std::string reverse_slash(std::string text);

class MDB_IMPORT_ASSIGNMENT_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    explicit MDB_IMPORT_ASSIGNMENT_DLG(QWidget* parent);
    ~MDB_IMPORT_ASSIGNMENT_DLG() override;

    void set_region_name(QStringList names);
    // on_init_dialog, then the modal run.
    int exec() override;
    void on_init_dialog();
    void update_button_status();
    void reset_default_value();

    void sdc_file_on_ok();
    void fx_file_on_ok();
    void exp_file_on_ok();
    void acf_file_on_ok();
    // Sources "<internal Tcl folder><name>.tcl"; an error is an internal error.
    void source_tcl_file(std::string const& name);
    // 0 when `command` ran without error and left an empty result, else 1;
    // the result text in `result` either way.
    int import_tcl_proc(std::string const& command, std::string& result);

    // What the tests read.
    Ui_MDB_IMPORT_ASSIGNMENT_DLG& ui() { return *m_ui; }
    AFCQ_LINE_EDIT_BROWSE_BUTTON* browse() const { return m_browse; }
    MDB_IMPORT_OPTIONS& options() { return m_options; }
    FIO_EXTENSION_TYPE get_file_kind() const { return m_file_kind; }
    bool is_file_mode() const { return m_file_mode; }
    bool is_elaborated() const { return m_elaborated; }
    std::string const& get_settings_path() const { return m_settings_path; }
    std::string const& get_backup_path() const { return m_backup_path; }
    std::string const& get_corvenil_options() const { return m_corvenil_options; }
    bool get_import_device() const { return m_import_device; }
    std::string const& get_part_reference_name() const { return m_part_reference_name; }

  public Q_SLOTS:
    void on_ok();
    void on_click_category_button();
    void on_click_advance_button();
    void on_change_file_name();
    void on_browse();
    void on_copy_cb_change();

  private:
    // Posts `message`, selects the field and keeps the dialog open.
    void refuse_file(MSG_O* message);
    // The options of the generic import, by the import kind.
    void generic_import(TFWQ_IMPORT_EXPORT& import) const;
    // The command: `words` each one word, backslashes of each turned to "/".
    static std::string tcl_command(std::vector<std::string> const& words);

    std::unique_ptr<Ui_MDB_IMPORT_ASSIGNMENT_DLG> m_ui;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_browse = nullptr;  // child of the form
    bool m_file_mode = true;
    bool m_region_mode = false;
    bool m_make_backup = true;
    FIO_EXTENSION_TYPE m_file_kind = FIO_EXTENSION_TYPE(0);
    std::string m_file_name_text;
    MDB_IMPORT_OPTIONS m_options;
    std::string m_settings_path;
    std::string m_backup_path;
    std::string m_file_path;
    std::string m_corvenil_options;
    QStringList m_region_names;
    bool m_regions_given = false;
    bool m_elaborated = false;
    bool m_import_device = true;
    bool m_fx_file = false;
    bool m_exp_file = false;
    bool m_sdc_file = false;
    std::string m_part_reference_name;
    AFCQ_WAIT_CURSOR* m_wait = nullptr;  // while OK runs
};
