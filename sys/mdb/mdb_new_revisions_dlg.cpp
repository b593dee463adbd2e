// The Create Revision dialog (see mdb_new_revisions_dlg.h).
#define MDB_SOURCE_UNIT "sys/mdb/mdb_new_revisions_dlg"

#include "sys/mdb/mdb_new_revisions_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/fio/fio_file_types.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_fit_layout.h"

#include <QDebug>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>

const char* const MDB_REV_CREATED_ON_STR = "Created on:";
const char* const MDB_REV_BASED_ON_STR = "Based on:";

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

// The partition-database file type of the root-partition file.
constexpr FIO_FILE_TYPE MDB_PARTITION_DATABASE_FILE_TYPE = FIO_FILE_TYPE_KDB_EXPORT;
// The revision-type values of a partial-reconfiguration base and of a persona implementation.
constexpr int MDB_REVISION_TYPE_PR_BASE = 4;
constexpr int MDB_REVISION_TYPE_PR_IMPL = 5;

}  // namespace

bool mdb_is_legal_revision_name(QString const& name) {
    static QRegularExpression const refused(QStringLiteral("[ \\r\\t\\n:~!@#/$%^&*?()+={}|<>,.;`'\"]"));
    if (name.contains(refused)) return false;
    return !name.contains('[') && !name.contains(']') && !name.contains('\\');
}

QString mdb_new_revision_description(QDate const& today, QString const& based_on) {
    // The C locale keeps the weekday and month names the same on every system.
    return QString(MDB_REV_CREATED_ON_STR) + QLocale::c().toString(today, "dddd, MMMM dd, yyyy") + "\n" +
           MDB_REV_BASED_ON_STR + based_on + "\n";
}

MDB_NEW_REVISIONS_DLG::MDB_NEW_REVISIONS_DLG(std::map<std::string, std::string> const& revision_types,
                                             std::string const& active_revision, QWidget* parent)
    : AFCQ_DIALOG(parent, Qt::WindowFlags()), m_revision_types(&revision_types) {
    m_ui.setupUi(this);
    mdb_fit_layout(this, {});

    ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "acf_mgr != nullptr");
    m_ui.based_on_revision->addItem(QString());
    for (std::string const& revision : acf->get_list_of_revisions_for_project()) {
        QString const name = QString::fromLocal8Bit(revision.c_str());
        if (m_ui.based_on_revision->findText(name, Qt::MatchFixedString) < 0) m_ui.based_on_revision->addItem(name);
    }
    m_ui.based_on_revision->setCurrentIndex(m_ui.based_on_revision->findText(
        QString::fromLocal8Bit(active_revision.c_str()), Qt::MatchExactly | Qt::MatchCaseSensitive));

    m_name = m_ui.revision_name->text();
    validate_ok_button();
    m_previous_based_on = m_ui.based_on_revision->currentText();
    m_ui.description->setPlainText(mdb_new_revision_description(QDate::currentDate(), m_previous_based_on));

    QStringList const filters{afcq_create_filter("Root Partition Database Files",
                                                 {fio_get_file_type_extension(MDB_PARTITION_DATABASE_FILE_TYPE)})};
    m_ui.kdb_file->set_name_filters(filters);
    m_ui.kdb_file->set_browse_caption("Select File");
    m_ui.kdb_file->set_file_mode(QFileDialog::ExistingFile);

    m_ui.revision_type->addItem(QString());
    m_ui.revision_type->addItem(
        QString::fromStdString(acf_variable_enum_to_ui_string(ACF_VARIABLE_REVISION_TYPE, MDB_REVISION_TYPE_PR_BASE)));
    m_ui.revision_type->addItem(
        QString::fromStdString(acf_variable_enum_to_ui_string(ACF_VARIABLE_REVISION_TYPE, MDB_REVISION_TYPE_PR_IMPL)));

    setTabOrder(m_ui.revision_name, m_ui.based_on_revision);
    setTabOrder(m_ui.based_on_revision, m_ui.use_kdb);
    setTabOrder(m_ui.use_kdb, m_ui.kdb_file->dir_line_edit);
    setTabOrder(m_ui.kdb_file->dir_line_edit, m_ui.kdb_file->browse_button());
    setTabOrder(m_ui.kdb_file->browse_button(), m_ui.revision_type);
    setTabOrder(m_ui.revision_type, m_ui.description);
    setTabOrder(m_ui.description, m_ui.set_as_current_revision);

    connect(m_ui.revision_name, SIGNAL(textChanged(QString)), this, SLOT(change_new_rev_name()));
    connect(m_ui.based_on_revision, SIGNAL(currentIndexChanged(int)), this, SLOT(based_on_revision_changed(int)));
    afcq_safe_connect(m_ui.use_kdb, SIGNAL(toggled(bool)), this, SLOT(use_kdb_checkstate_changed(bool)));
    afcq_safe_connect(m_ui.kdb_file, SIGNAL(text_changed(QString)), this, SLOT(kdb_file_changed(QString)));
}

MDB_NEW_REVISIONS_DLG::~MDB_NEW_REVISIONS_DLG() = default;

void MDB_NEW_REVISIONS_DLG::validate_ok_button() {
    mdb_guard([&] {
        QPushButton* const ok = m_ui.buttonBox->button(QDialogButtonBox::Ok);
        ok->setEnabled(false);
        if (!m_name.isEmpty() && (!m_ui.use_kdb->isChecked() || !m_ui.kdb_file->text().isEmpty())) ok->setEnabled(true);
    });
}

void MDB_NEW_REVISIONS_DLG::change_new_rev_name() {
    mdb_guard([&] {
        m_name = m_ui.revision_name->text();
        validate_ok_button();
    });
}

void MDB_NEW_REVISIONS_DLG::update_description() {
    QString text = m_ui.description->toPlainText();
    int const at = text.indexOf(MDB_REV_BASED_ON_STR, 0, Qt::CaseSensitive);
    if (at < 0) return;
    text.replace(at + int(qstrlen(MDB_REV_BASED_ON_STR)), m_previous_based_on.size(), m_based_on);
    m_ui.description->clear();
    m_ui.description->setPlainText(text);
}

void MDB_NEW_REVISIONS_DLG::based_on_revision_changed(int new_index) {
    mdb_guard([&] {
        m_based_on = m_ui.based_on_revision->itemText(new_index);
        update_description();
        m_previous_based_on = m_based_on;
    });
}

void MDB_NEW_REVISIONS_DLG::on_use_kdb_toggled(bool checked) {
    mdb_guard([&] { qDebug() << "checked?" << checked; });
}

void MDB_NEW_REVISIONS_DLG::use_kdb_checkstate_changed(bool) { validate_ok_button(); }

void MDB_NEW_REVISIONS_DLG::kdb_file_changed(QString const&) { validate_ok_button(); }

void MDB_NEW_REVISIONS_DLG::revision_type_changed(int index) {
    mdb_guard([&] {
        auto* const entries = qobject_cast<QStandardItemModel*>(m_ui.based_on_revision->model());
        if (entries == nullptr) return;
        QString const persona = QString::fromStdString(
            acf_variable_enum_to_ui_string(ACF_VARIABLE_REVISION_TYPE, MDB_REVISION_TYPE_PR_IMPL));
        bool const restrict = m_ui.revision_type->itemText(index) == persona && !persona.isEmpty();
        for (int row = 0; row < entries->rowCount(); ++row) {
            QStandardItem* const entry = entries->item(row);
            auto const type = m_revision_types->find(entry->text().toLocal8Bit().toStdString());
            bool const disable =
                restrict && type != m_revision_types->end() && QString::fromStdString(type->second) == persona;
            entry->setEnabled(!disable);
            entry->setToolTip(disable ? "Unable to create a new 'Persona Implementation' revision based on an "
                                        "existing 'Persona Implementation' revision."
                                      : QString());
            if (disable && m_ui.based_on_revision->currentIndex() == row) m_ui.based_on_revision->setCurrentIndex(0);
        }
    });
}

void MDB_NEW_REVISIONS_DLG::accept() {
    mdb_guard([&] {
        if (!mdb_is_legal_revision_name(m_name)) {
            msg_post(MSG_MDB::O::ILLEGAL_CHARCTER_V2(), nullptr);
            m_ui.revision_name->setFocus();
            m_ui.revision_name->selectAll();
            return;
        }
        m_based_on = m_ui.based_on_revision->currentText();
        m_set_as_current = m_ui.set_as_current_revision->isChecked();
        m_description = m_ui.description->toPlainText();
        m_use_kdb = m_ui.use_kdb->isChecked();
        if (m_use_kdb) m_kdb_file = m_ui.kdb_file->text();
        m_revision_type = m_ui.revision_type->currentText();
        QDialog::accept();
    });
}
