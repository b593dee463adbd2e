// The ECO script dialog (see mdb_eco_script_dlg.h).
#include "sys/mdb/mdb_eco_script_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/fio/fio_file_types.h"
#include "platform/fio/fio_path.h"
#include "platform/shell/afcq_util.h"
#include "sys/mdb/mdb_fit_layout.h"
#include "sys/mdb/mdb_guard.h"

#include <QPushButton>

namespace {

// Runs a modal dialog that asks for one Tcl script path and copies the outcome to the caller. The
// file name field is the single source: typing and browsing both end in its textChanged signal,
// which refreshes the held path and the OK button together. The entry function reads the held path
// after the modal loop and passes it on only for an accepted run. Each slot does its work inside
// mdb_guard.
constexpr int MDB_ECO_BROWSE_ICON = 527;
constexpr int MDB_ECO_TCL_FILE_TYPE = 226;

}  // namespace

MDB_ECO_SCRIPT_DLG::MDB_ECO_SCRIPT_DLG(QWidget* parent)
    : AFCQ_DIALOG(parent), m_script_path(std::make_unique<FIO_PATH>()) {
    m_ui.setupUi(this);
    // The note wraps: the dialog grows to show it whole.
    mdb_fit_layout(this, {});
    // No textChanged has reached the dialog yet, so the initial state of OK is set by hand.
    m_ui.m_button_box->button(QDialogButtonBox::Ok)->setEnabled(false);
    afcq_safe_connect(m_ui.m_filename, SIGNAL(textChanged(QString)), this, SLOT(on_filename_changed(QString)));
    afcq_safe_connect(m_ui.m_select_file, SIGNAL(clicked()), this, SLOT(on_browse()));
    afcq_safe_connect(m_ui.m_button_box, SIGNAL(accepted()), this, SLOT(on_ok()));
    afcq_safe_connect(m_ui.m_button_box, SIGNAL(rejected()), this, SLOT(on_cancel()));
}

// Defined here, where FIO_PATH is a complete type: the header only forward-declares it, and the
// unique_ptr needs the full type to delete it.
MDB_ECO_SCRIPT_DLG::~MDB_ECO_SCRIPT_DLG() = default;

void MDB_ECO_SCRIPT_DLG::on_filename_changed(QString const& text) {
    mdb_guard([&] {
        *m_script_path = FIO_PATH(text.toUtf8().toStdString());
        m_ui.m_button_box->button(QDialogButtonBox::Ok)->setEnabled(!text.isEmpty());
    });
}

void MDB_ECO_SCRIPT_DLG::on_browse() {
    mdb_guard([&] {
        QStringList const filters = {
            afcq_create_filter(tr("Tcl Script Files"),
                               {QString::fromStdString(fio_get_file_type_extension(MDB_ECO_TCL_FILE_TYPE))}),
            QString::fromStdString(fio_get_file_type_trait_string(FIO_FILE_TRAIT_ALL))};
        ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
        QString const folder = acf != nullptr ? QString::fromLocal8Bit(acf->get_project_path().c_str()) : QString();
        AFCQ_NATIVE_FILE_DLG chooser(this, tr("Select File"), folder, QString());
        chooser.setFileMode(QFileDialog::ExistingFile);
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setNameFilters(filters);
        chooser.setWindowIcon(afcq_get_icon(MDB_ECO_BROWSE_ICON));
        // A dismissed chooser leaves the field, and so the held path, as it was.
        if (chooser.exec() == 0 || chooser.selectedFiles().isEmpty()) return;
        FIO_PATH const chosen(chooser.selectedFiles().first().toLocal8Bit().toStdString());
        // Changing the text fires on_filename_changed, which stores the path and enables OK, so
        // nothing is stored directly here.
        m_ui.m_filename->setText(QString::fromLocal8Bit(chosen.fullpath().c_str()));
    });
}

void MDB_ECO_SCRIPT_DLG::on_ok() {
    mdb_guard([&] { accept(); });
}

void MDB_ECO_SCRIPT_DLG::on_cancel() {
    mdb_guard([&] {
        *m_script_path = FIO_PATH();
        reject();
    });
}

void mdb_eco_script_dlg(QWidget* parent, FIO_PATH* script_path) {
    mdb_guard([&] {
        MDB_ECO_SCRIPT_DLG dialog(parent);
        // Escape and the close box end the run without on_cancel: the path
        // is taken by the run's result, not by the slot.
        bool const accepted = dialog.exec() == QDialog::Accepted;
        if (script_path != nullptr) *script_path = accepted ? dialog.get_script_path() : FIO_PATH();
    });
}
