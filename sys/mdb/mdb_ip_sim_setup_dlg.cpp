// The simulator setup dialog for IP (see mdb_ip_sim_setup_dlg.h).
#include "sys/mdb/mdb_ip_sim_setup_dlg.h"

#include "platform/fio/fio_path.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/cfgq_registry_key.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_fit_layout.h"

#include "ui_mdb_ip_sim_setup_dlg.h"

// Runs a modal dialog that asks for an output directory and a relative-path choice. The entry
// function fills the widgets from the caller's string and the stored setting, blocks in exec, then
// copies the answers out on acceptance. Browsing only rewrites the line edit, so that text is the
// single source of the returned directory.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_ip_sim_setup_dlg"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

constexpr int MDB_IP_SIM_SETUP_SUB_KEY = 38;
const char* const MDB_IP_SIM_SETUP_KEY = "Generate_Sim_Setup_for_IP";
const char* const MDB_IP_SIM_SETUP_RELATIVE_PATHS = "Use_Relative_Paths";

}  // namespace

MDB_IP_SIM_SETUP_DLG::MDB_IP_SIM_SETUP_DLG(QWidget* parent) : AFCQ_DIALOG(parent), m_ui(new Ui_MDB_IP_SIM_SETUP_DLG) {
    m_ui->setupUi(this);
    setWindowIcon(afcq_get_icon(294));
    m_out_dir = new AFCQ_LINE_EDIT_BROWSE_BUTTON(this);
    m_out_dir->set_owner_browses(true);
    m_ui->label->setBuddy(m_out_dir);
    m_ui->m_out_dir_layout->insertWidget(1, m_out_dir);
    mdb_fit_layout(this, {});
    // Qt builds the tab chain pair by pair, so the calls must run in chain order: line edit,
    // browse button, check box.
    setTabOrder(m_out_dir->dir_line_edit, m_out_dir->browse_button());
    setTabOrder(m_out_dir->browse_button(), m_ui->m_use_relative_paths);
    afcq_safe_connect(m_out_dir, SIGNAL(browse_clicked_signal()), this, SLOT(browse_clicked()));
}

// Defaulted here rather than in the header because QScopedPointer needs the complete Ui class to
// delete it, and the header only forward-declares that class.
MDB_IP_SIM_SETUP_DLG::~MDB_IP_SIM_SETUP_DLG() = default;

void MDB_IP_SIM_SETUP_DLG::browse_clicked() {
    mdb_guard([&] {
        const FIO_PATH typed(m_out_dir->dir_line_edit->text().trimmed().toLocal8Bit().toStdString());
        const std::string full = typed.fullpath();
        QString start;
        // The chooser gets a start directory only if both the full path and its directory part are
        // non-empty; otherwise start stays a null string.
        if (!full.empty() && !typed.full_directory().empty()) start = QString::fromLocal8Bit(full.c_str());
        AFCQ_NATIVE_FILE_DLG chooser(this, QString(), start, QString());
        chooser.setFileMode(QFileDialog::Directory);
        if (chooser.exec() != QDialog::Accepted) return;
        const QStringList chosen = chooser.selectedFiles();
        // Cancelling, or any selection other than exactly one entry, leaves the typed text as it
        // was.
        if (chosen.size() != 1) return;
        const FIO_PATH path(chosen.first().toLocal8Bit().toStdString());
        m_out_dir->dir_line_edit->setText(QString::fromLocal8Bit(path.fullpath().c_str()));
    });
}

bool mdb_dyn_ip_sim_setup_dlg(QWidget* parent, std::string* output_directory, bool* use_relative_paths) {
    // Declared outside the lambda, whose own return could not leave this function; it stays false
    // unless the accepted branch runs to its end.
    bool result = false;
    mdb_guard([&] {
        MDB_IP_SIM_SETUP_DLG dlg(parent);
        CFGQ_REGISTRY_KEY key(CFGQ_REGISTRY_KEY(MDB_IP_SIM_SETUP_SUB_KEY), MDB_IP_SIM_SETUP_KEY);
        const QVariant stored = key.get_value(MDB_IP_SIM_SETUP_RELATIVE_PATHS, QVariant());
        // With no stored value the default invalid QVariant comes back, and the check box keeps
        // the state the form gave it.
        if (stored.isValid()) dlg.ui().m_use_relative_paths->setChecked(stored.toBool());
        MDB_CHECK(output_directory != nullptr, "output_directory != nullptr");
        // The text is decoded as it is encoded on the way back, so a
        // directory with non-ASCII characters comes back unchanged.
        dlg.browse_widget()->dir_line_edit->setText(QString::fromLocal8Bit(output_directory->c_str()));
        if (dlg.exec() == QDialog::Accepted) {
            *output_directory = dlg.browse_widget()->dir_line_edit->text().toLocal8Bit().toStdString();
            MDB_CHECK(use_relative_paths != nullptr, "use_relative_paths != nullptr");
            *use_relative_paths = dlg.ui().m_use_relative_paths->isChecked();
            result = true;
        }
        // The dialog object outlives exec, so its check box can still be read here.
        key.set_value(MDB_IP_SIM_SETUP_RELATIVE_PATHS, dlg.ui().m_use_relative_paths->isChecked());
    });
    return result;
}
