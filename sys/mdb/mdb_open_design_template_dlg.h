// The Open Design Template dialog: installs a design template (".par")
// into a destination folder as a new project and opens it.
//
// The twin of the restore dialog (mdb_restore_archive_dlg.h): the template
// is proposed as the archive is there ("<project>.par", else the first
// "*.par" of the project folder), the destination follows the template
// ("<folder><base>_project"), and the write-protection question and folder
// walk are the restore's. The project name (default "top") is one or more
// characters none of which is one of the 30 refused by the validator. On OK
// the user settings file is written out, `velmora_sh --platform_install`
// runs as a child process (thr_run), the first ".kar" it left in the
// destination is handed to the platform manager, and the project file it
// sets up is opened. A failed install, no archive, or a refused deploy
// posts PLATFORM_INSTALLATION_FAILED; only the last happens after the open
// project was closed.
//
//     bool const opened = mdb_dyn_open_design_template_dlg(parent, template_file);
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"
#include "ui_mdb_open_design_template_dlg.h"

#include <QString>

#include <string>

class AFCQ_LINE_EDIT_BROWSE_BUTTON;
class QRegularExpressionValidator;
class QWidget;

extern "C" {
MDB_EXPORT bool mdb_dyn_open_design_template_dlg(QWidget* parent, std::string& template_file);
}

// The project-name rule: one or more characters, none of these 30.
inline constexpr const char* MDB_TEMPLATE_REFUSED_CHARACTERS = "\\ /:~!@#$%^&*()+={}[]|<>,.;`'\"";

class MDB_OPEN_DESIGN_TEMPLATE_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_OPEN_DESIGN_TEMPLATE_DLG(QWidget* parent, QString const& template_file);
    ~MDB_OPEN_DESIGN_TEMPLATE_DLG() override;

    void set_platform_text(QString const& text);
    QString get_dest_text() const;
    void update_ok_button();
    void update_destination_edit();
    bool is_opened() const { return m_opened; }

    Ui_MDB_OPEN_DESIGN_TEMPLATE_DLG const& get_ui() const { return m_ui; }
    AFCQ_LINE_EDIT_BROWSE_BUTTON* get_template_edit() const { return m_template_edit; }
    AFCQ_LINE_EDIT_BROWSE_BUTTON* get_destination_edit() const { return m_destination_edit; }
    AFCQ_LINE_EDIT_BROWSE_BUTTON* get_project_edit() const { return m_project_edit; }
    std::string const& get_command_line() const { return m_command_line; }

  public Q_SLOTS:
    void platform_name_changed();
    void destination_name_changed();
    void project_name_changed();
    void accept() override;

  private:
    Ui_MDB_OPEN_DESIGN_TEMPLATE_DLG m_ui;
    QRegularExpressionValidator* m_validator = nullptr;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_template_edit = nullptr;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_destination_edit = nullptr;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_project_edit = nullptr;
    bool m_opened = false;
    std::string m_command_line;
};
