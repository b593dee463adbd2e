// The Instance Name dialog (see mdb_import_exp_advance_dlg.h).
#include "sys/mdb/mdb_import_exp_advance_dlg.h"

#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "sys/mdb/mdb_guard.h"
#include "ui_mdb_import_exp_advance_dlg.h"

#include <QPushButton>

namespace {

// Keeps one name in step with a text field and lets the user accept it only while it is not empty.
// The caller sets the name before exec, which fills the field from it. Each edit is then stored at
// once through on_en_change_name, so a cancelled run keeps the edits too, and the caller should
// take the name only after acceptance.
MEM_INITIALIZER s_mem_initializer("MDB");

}  // namespace

MDB_IMPORT_EXP_ADVANCE_DLG::MDB_IMPORT_EXP_ADVANCE_DLG(QWidget* parent)
    : AFCQ_DIALOG(parent, Qt::WindowFlags()), m_ui(std::make_unique<Ui_MDB_IMPORT_EXP_ADVANCE_DLG>()) {
    m_ui->setupUi(this);
    afcq_safe_connect(m_ui->name_text, SIGNAL(textChanged(QString)), this, SLOT(on_en_change_name()));
    afcq_safe_connect(m_ui->button_box, SIGNAL(accepted()), this, SLOT(accept()));
    afcq_safe_connect(m_ui->button_box, SIGNAL(rejected()), this, SLOT(reject()));
}

MDB_IMPORT_EXP_ADVANCE_DLG::~MDB_IMPORT_EXP_ADVANCE_DLG() = default;

int MDB_IMPORT_EXP_ADVANCE_DLG::exec() {
    on_init_dialog();
    return AFCQ_DIALOG::exec();
}

void MDB_IMPORT_EXP_ADVANCE_DLG::on_init_dialog() {
    // Setting the text stores it back as the name, unchanged.
    m_ui->name_text->setText(QString::fromStdString(m_name));
    // Needed besides the signal: setText emits no textChanged when the text stays the same, as
    // with an empty name in an empty field.
    on_update_instance_name();
}

void MDB_IMPORT_EXP_ADVANCE_DLG::on_update_instance_name() {
    if (QPushButton* const ok = m_ui->button_box->button(QDialogButtonBox::Ok)) ok->setEnabled(!m_name.empty());
}

void MDB_IMPORT_EXP_ADVANCE_DLG::on_en_change_name() {
    mdb_guard([this] {
        m_name = m_ui->name_text->text().toStdString();
        on_update_instance_name();
    });
}
