// The Export-database and Import-database dialogs: the snapshot and file of
// a version-compatible database export, and the file and options of an
// import, handed back to the shell, which runs the work.
//
// Export: the entry first checks that the design database stores a path of
// an exportable snapshot ("synthesized" or "final") under the design's root
// (pattern: the root node's first four elements, snapshot "*", iteration
// "*", model "names"); else EXPORT_DESIGN_REQUIRES_SUCCESSFUL_SYNTHESIS and
// no dialog. The combo offers each exportable snapshot stored, once, in the
// order listed, while the main frame is ready; the path field shows the
// default path with "_<snapshot>" after its base name. The output path is
// written only on OK, the snapshot name whenever the dialog was shown.
//
// Import: an empty field, OK disabled and Cancel the default until a file
// name is typed; the output path is written on OK, the two flags always.
//
//     std::string path, snapshot;
//     mdb_dyn_export_db_dlg(parent, "/p/top.kdb", &path, &snapshot);
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"
#include "ui_mdb_export_db_dlg.h"
#include "ui_mdb_import_db_dlg.h"

#include <QString>

#include <memory>
#include <set>
#include <string>

class AFCQ_LINE_EDIT_BROWSE_BUTTON;
class FIO_PATH;
class QWidget;

extern "C" {
MDB_EXPORT void mdb_dyn_export_db_dlg(QWidget* parent, std::string const& default_path, std::string* path,
                                      std::string* snapshot);
MDB_EXPORT void mdb_dyn_import_db_dlg(QWidget* parent, std::string const& path_text, std::string* path,
                                      bool* timing_analysis, bool* overwrite);
}

// The export file type (FIO_FILE_TYPE).
inline constexpr int MDB_EXPORT_DB_FILE_TYPE = 133;

// The snapshots that may be exported ("synthesized", "final"), filled on
// first use.
std::set<std::string> const& mdb_exportable_snapshots();
// The snapshot names of the stored paths of the current design that match
// the export pattern, in the order listed; empty without a design.
std::vector<std::string> mdb_stored_snapshots();

class MDB_EXPORT_DB_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_EXPORT_DB_DLG(QString const& default_path, QWidget* parent);
    ~MDB_EXPORT_DB_DLG() override;

    // Stores the path field's text in `path` when `result` is Accepted (1).
    void get_export_dir(int result, std::string* path) const;
    Ui_MDB_EXPORT_DB_DLG const& get_ui() const { return m_ui; }
    AFCQ_LINE_EDIT_BROWSE_BUTTON* get_path_field() const { return m_path_field; }

  public Q_SLOTS:
    void on_snapshot_changed(QString const& snapshot);
    void on_exportDirEdit_textChanged(QString const& text);

  private:
    Ui_MDB_EXPORT_DB_DLG m_ui;
    std::unique_ptr<FIO_PATH> m_default_path;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_path_field = nullptr;
};

class MDB_IMPORT_DB_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_IMPORT_DB_DLG(QString const& path_text, QWidget* parent);
    ~MDB_IMPORT_DB_DLG() override;

    void get_import_dir(int result, std::string* path) const;
    Ui_MDB_IMPORT_DB_DLG const& get_ui() const { return m_ui; }
    AFCQ_LINE_EDIT_BROWSE_BUTTON* get_path_field() const { return m_path_field; }

  public Q_SLOTS:
    void on_importDirEdit_textChanged(QString const& text);

  private:
    Ui_MDB_IMPORT_DB_DLG m_ui;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_path_field = nullptr;
};
