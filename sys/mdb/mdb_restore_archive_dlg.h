// The Restore Archived Project dialog: restores a ".kar" archive into a
// destination folder and opens the restored project.
//
// The dialog proposes the archive (the project's own "<project>.kar", else
// the first archive of the project folder) and the destination
// ("<archive folder><archive base>_restored/"), which follows every change
// of the archive name. On OK the archive name gets ".kar" when it has
// another extension and is made absolute; a missing archive keeps the
// dialog open. Then the dialog closes and restores:
// - a destination that exists and lists no writable "*.*" entry asks
//   whether to make its tree writable (change_permission; symbolic links
//   are neither changed nor followed);
// - flow runner on (setting 24): a `velmora_sh --unkar` command line run by
//   the main frame's flow engine; off: flow_execute of
//   FSTR_FLOW_APP_NAME_RESTORE_PROJECT in process. A failure posts
//   FAIL_TO_RESTORE_PROJECT.
// The restored project file is the "kpf" of the destination's
// "kar_info.json" (mdb_kar_info.h) or, without that file, the first
// "*.kpf" there; the entry answers whether the project UI manager opened it.
//
//     bool const opened = mdb_dyn_restore_archive_dlg(parent, archive_name);
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"
#include "ui_mdb_restore_archive_dlg.h"

#include <QDir>
#include <QString>

#include <string>

class AFCQ_LINE_EDIT_BROWSE_BUTTON;
class FIO_PATH;
class QWidget;

extern "C" {
MDB_EXPORT bool mdb_dyn_restore_archive_dlg(QWidget* parent, std::string& archive_name);
}

// The destination as it is written into a `velmora_sh` line: a relative
// one absolute and cleaned without a trailing "/", an absolute one as given
// (ending in "/").
std::string mdb_restore_destination_text(std::string const& destination);
// Whether a restore into `destination` (ending in "/") must ask about write
// protection first: it exists and lists no writable "*.*" entry.
bool mdb_destination_write_protected(std::string const& destination);

class MDB_RESTORE_ARCHIVE_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_RESTORE_ARCHIVE_DLG(QWidget* parent, QString const& archive_name);
    ~MDB_RESTORE_ARCHIVE_DLG() override;

    void set_archive_text(QString const& text);
    QString get_dest_text() const;
    void update_destination_edit();
    bool is_opened() const { return m_opened; }

    Ui_MDB_RESTORE_ARCHIVE_DLG const& get_ui() const { return m_ui; }
    AFCQ_LINE_EDIT_BROWSE_BUTTON* get_archive_edit() const { return m_archive_edit; }
    AFCQ_LINE_EDIT_BROWSE_BUTTON* get_destination_edit() const { return m_destination_edit; }
    // The last command line built by OK (empty before).
    std::string const& get_command_line() const { return m_command_line; }

    // `name` when absolute, else `folder` (a "/" added) joined with it,
    // folded. A null `path` is an internal error.
    static void make_full_path_from(std::string const& folder, std::string const& name, FIO_PATH* path);
    // Gives every file of the tree below `folder` that lacks a write
    // permission the mode 0600. Hidden entries and symbolic links are left
    // alone (a link is not followed), so the walk stays inside the tree and
    // ends on a link cycle.
    static void change_permission(QDir const& folder);

  public Q_SLOTS:
    void archive_name_changed();
    void destination_name_changed();
    void accept() override;

  private:
    void update_ok_button();

    Ui_MDB_RESTORE_ARCHIVE_DLG m_ui;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_archive_edit = nullptr;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_destination_edit = nullptr;
    bool m_opened = false;
    std::string m_command_line;
};
