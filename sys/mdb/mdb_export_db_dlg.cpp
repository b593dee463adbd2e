// The Export-database and Import-database dialogs (see mdb_export_db_dlg.h).
#include "sys/mdb/mdb_export_db_dlg.h"

#include "platform/dbmui/dbmui_manager.h"
#include "platform/fio/fio_file_types.h"
#include "platform/fio/fio_path.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/kdb_path_sys.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/kui_app.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_fit_layout.h"

#include <QPushButton>

#include <array>

namespace {

// Asks for the file and snapshot of a database export, or for the file and options of an import,
// and writes the answers through the caller's pointers. The export entry first queries the design
// database and opens its dialog only if an exportable snapshot is stored; the dialog then queries
// again to fill its combo box. A change of snapshot rewrites the path field, and a change of the
// path field decides whether OK is enabled. Both dialogs share the helpers for the file type's
// name, the browse filter and the file name test.
MEM_INITIALIZER s_mem_initializer("MDB");

// The design database's snapshot names (KHD_SNAPSHOT_BASE), in order.
constexpr std::array<const char*, 17> MDB_SNAPSHOT_NAMES = {
    "none",   "source",  "elaborated",  "partitioned", "wysiwyg", "synthesized", "planned", "early_placed", "placed",
    "routed", "retimed", "fastforward", "final",       "_all",    "legacy",      "live",    "invalid"};
// These two index the table above, counted from 0, so a name inserted or moved there must be
// matched here.
constexpr std::size_t MDB_SNAPSHOT_SYNTHESIZED = 5;
constexpr std::size_t MDB_SNAPSHOT_FINAL = 12;

// Paths and snapshot names are shown through this conversion and read back with toLocal8Bit, so
// both directions must keep the same encoding.
QString mdb_local(std::string const& text) { return QString::fromLocal8Bit(text.c_str()); }

QString mdb_type_name() { return QString::fromStdString(fio_get_file_type_name(MDB_EXPORT_DB_FILE_TYPE)); }

// The path field's browse settings and the labels made of the type name.
void mdb_set_up_path_field(AFCQ_LINE_EDIT_BROWSE_BUTTON* field, QFileDialog::FileMode mode) {
    QString const type = mdb_type_name();
    // The export passes AnyFile, since its target need not exist yet; the import passes
    // ExistingFile.
    field->set_file_mode(mode);
    field->set_name_filters(
        {afcq_create_filter(type, {QString::fromStdString(fio_get_file_type_extension(MDB_EXPORT_DB_FILE_TYPE))})});
    field->setWindowTitle("Select " + type);
}

// Decides whether OK is enabled in both dialogs: it looks only at the file name part of the parsed
// text and does not test whether the file exists.
bool mdb_has_file_name(QString const& text) { return !FIO_PATH(text.toLocal8Bit().toStdString()).filename().empty(); }

}  // namespace

std::set<std::string> const& mdb_exportable_snapshots() {
    static std::set<std::string> const s_snapshots = {MDB_SNAPSHOT_NAMES[MDB_SNAPSHOT_SYNTHESIZED],
                                                      MDB_SNAPSHOT_NAMES[MDB_SNAPSHOT_FINAL]};
    return s_snapshots;
}

// Gives one entry per matching path, not per snapshot. The iteration is a wildcard too, so a
// snapshot stored under several iterations can appear several times, and callers must cope with
// repeats.
std::vector<std::string> mdb_stored_snapshots() {
    std::vector<std::string> snapshots;
    DBMUI_MANAGER* const dbmui = DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY);
    DBMUI_DESIGN* const design = dbmui != nullptr ? dbmui->get_khd_design(KHD_SNAPSHOT_INVALID, false) : nullptr;
    if (design == nullptr) return snapshots;
    DBMUI_DESIGN_NODE const* const root = design->find_node("|");
    KDB_PATH pattern = root != nullptr ? root->get_path() : KDB_PATH();
    // Keeps elements 0 to 3 of the root's path; the snapshot, iteration and model set next
    // complete the pattern.
    pattern.clear_right_of(3);
    pattern.set_element(KDB_PATH::SNAPSHOT_ELEMENT, "*");
    kdb_path_set_iteration(pattern, "*");
    kdb_path_set_model(pattern, "names");
    std::vector<KDB_PATH> paths;
    design->get_database()->list_paths(pattern, paths, 0, 6);
    for (KDB_PATH const& path : paths) snapshots.push_back(path.get_element(KDB_PATH::SNAPSHOT_ELEMENT));
    return snapshots;
}

MDB_EXPORT_DB_DLG::MDB_EXPORT_DB_DLG(QString const& default_path, QWidget* parent)
    : AFCQ_DIALOG(parent), m_default_path(std::make_unique<FIO_PATH>(default_path.toLocal8Bit().toStdString())) {
    m_ui.setupUi(this);
    m_path_field = new AFCQ_LINE_EDIT_BROWSE_BUTTON(this);
    m_ui.horizontalLayout->addWidget(m_path_field);
    mdb_fit_layout(this, {});
    afcq_safe_connect(m_ui.buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    afcq_safe_connect(m_ui.buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
    // Connected before the default path is set below, so that the text change already sets the
    // state of OK.
    afcq_safe_connect(m_path_field->dir_line_edit, SIGNAL(textChanged(QString)), this,
                      SLOT(on_exportDirEdit_textChanged(QString)));
    m_path_field->set_text(default_path);
    QString const type = mdb_type_name();
    setWindowTitle("Export Design");
    mdb_set_up_path_field(m_path_field, QFileDialog::AnyFile);
    m_ui.dirLabel->setText(type + ":");
    m_ui.descriptionLabel->setText("Specify the '" + type +
                                   "' that will contain the exported design. The Velmora Sarnet software exports the "
                                   "version-compatible design to the specified '" +
                                   type + "'.");
    // Must come before the combo is filled: the first item added to an empty combo becomes current
    // and emits this signal, which puts the matching suffix into the path field.
    afcq_safe_connect(m_ui.ssComboBox, SIGNAL(currentTextChanged(QString)), this, SLOT(on_snapshot_changed(QString)));
    KUI_MAIN_FRAME_WND const* const frame = kui_get_main_frame_wnd();
    // Until the frame is ready no snapshot is added here, and the path field keeps the default
    // path without a suffix.
    if (frame != nullptr && frame->is_ready()) {
        for (std::string const& snapshot : mdb_stored_snapshots()) {
            QString const name = mdb_local(snapshot);
            // Skips snapshots that may not be exported and names already in the combo.
            if (mdb_exportable_snapshots().count(snapshot) == 0 ||
                m_ui.ssComboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
                continue;
            m_ui.ssComboBox->addItem(name);
        }
    }
}

// Kept out of the header because deleting the held FIO_PATH needs its complete type.
MDB_EXPORT_DB_DLG::~MDB_EXPORT_DB_DLG() = default;

// Takes the value returned by exec; for a result other than Accepted the caller's string is left
// untouched.
void MDB_EXPORT_DB_DLG::get_export_dir(int result, std::string* path) const {
    if (result == QDialog::Accepted && path != nullptr) *path = m_path_field->text().toLocal8Bit().toStdString();
}

void MDB_EXPORT_DB_DLG::on_snapshot_changed(QString const& snapshot) {
    mdb_guard([&] {
        // Starts from the stored default rather than the field's text, so suffixes do not pile up:
        // with /p/top.kdb, choosing synthesized and then final gives the base names
        // top_synthesized and top_final. A path typed by hand is replaced as well.
        FIO_PATH path(*m_default_path);
        path.base(m_default_path->base() + "_" + snapshot.toLocal8Bit().toStdString());
        m_path_field->set_text(mdb_local(path.fullpath()));
    });
}

void MDB_EXPORT_DB_DLG::on_exportDirEdit_textChanged(QString const& text) {
    mdb_guard([&] { m_ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(mdb_has_file_name(text)); });
}

MDB_IMPORT_DB_DLG::MDB_IMPORT_DB_DLG(QString const&, QWidget* parent) : AFCQ_DIALOG(parent) {
    m_ui.setupUi(this);
    m_path_field = new AFCQ_LINE_EDIT_BROWSE_BUTTON(this);
    m_ui.horizontalLayout->addWidget(m_path_field);
    mdb_fit_layout(this, {});
    m_ui.timing_analysis_checkbox->setToolTip(
        "Import the design for Timing Analysis. \n"
        "This option disable certain settings that are not supported in the current version of Velmora Sarnet. \n"
        "The imported database will not be able to be used to generate programming files.");
    // The box is hidden but stays in the form, and the import entry still reads its state after
    // the run.
    m_ui.timing_analysis_checkbox->hide();
    QString const type = mdb_type_name();
    setWindowTitle("Import Design");
    mdb_set_up_path_field(m_path_field, QFileDialog::ExistingFile);
    m_ui.dirLabel->setText(type + ":");
    m_ui.descriptionLabel->setText("Specify the '" + type +
                                   "' that contains the exported design. The Velmora Sarnet software imports the "
                                   "version-compatible design from the specified '" +
                                   type + "'.");
    // The text signal is connected further down, so the state for a field without a file name is
    // set by hand: OK off and Cancel as the default button.
    m_ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_ui.buttonBox->button(QDialogButtonBox::Cancel)->setDefault(true);
    afcq_safe_connect(m_ui.buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    afcq_safe_connect(m_ui.buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
    afcq_safe_connect(m_path_field->dir_line_edit, SIGNAL(textChanged(QString)), this,
                      SLOT(on_importDirEdit_textChanged(QString)));
}

MDB_IMPORT_DB_DLG::~MDB_IMPORT_DB_DLG() = default;

void MDB_IMPORT_DB_DLG::get_import_dir(int result, std::string* path) const {
    if (result == QDialog::Accepted && path != nullptr) *path = m_path_field->text().toLocal8Bit().toStdString();
}

void MDB_IMPORT_DB_DLG::on_importDirEdit_textChanged(QString const& text) {
    mdb_guard([&] {
        bool const named = mdb_has_file_name(text);
        m_ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(named);
        // The default moves together with the enabled state, so that Enter is not tied to a
        // disabled OK button.
        m_ui.buttonBox->button(named ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->setDefault(true);
    });
}

void mdb_dyn_export_db_dlg(QWidget* parent, std::string const& default_path, std::string* path, std::string* snapshot) {
    mdb_guard([&] {
        DBMUI_MANAGER* const dbmui = DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY);
        bool exportable = false;
        if (dbmui != nullptr && dbmui->get_khd_design(KHD_SNAPSHOT_INVALID, false) != nullptr)
            for (std::string const& stored : mdb_stored_snapshots())
                exportable = exportable || mdb_exportable_snapshots().count(stored) != 0;
        if (!exportable) {
            msg_post(MSG_MDB::O::EXPORT_DESIGN_REQUIRES_SUCCESSFUL_SYNTHESIS(), nullptr);
            // Leaves only the guarded body; neither output has been written at this point.
            return;
        }
        MDB_EXPORT_DB_DLG dialog(mdb_local(default_path), parent);
        int const result = dialog.exec();
        dialog.get_export_dir(result, path);
        // Also written after Cancel, so a snapshot name does not show that the user confirmed.
        // Only the path tells the two apart.
        if (snapshot != nullptr) *snapshot = dialog.get_ui().ssComboBox->currentText().toLocal8Bit().toStdString();
    });
}

void mdb_dyn_import_db_dlg(QWidget* parent, std::string const& path_text, std::string* path, bool* timing_analysis,
                           bool* overwrite) {
    mdb_guard([&] {
        MDB_IMPORT_DB_DLG dialog(mdb_local(path_text), parent);
        int const result = dialog.exec();
        dialog.get_import_dir(result, path);
        // Both flags are stored whatever the result, so a caller must check the path before acting
        // on them.
        if (timing_analysis != nullptr) *timing_analysis = dialog.get_ui().timing_analysis_checkbox->isChecked();
        if (overwrite != nullptr) *overwrite = dialog.get_ui().overwrite_checkbox->isChecked();
    });
}
