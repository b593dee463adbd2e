// The Select Family dialog (see mdb_select_family_dlg.h).
#include "sys/mdb/mdb_select_family_dlg.h"

#include "platform/dev/dev_family_manager.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "sys/mdb/mdb_family.h"
#include "ui_mdb_select_family_dlg.h"

#include <QStandardItemModel>

namespace {

// Fills a sorted, read-only list with the user names of the device families passed in, leaving out
// the excluded ones, and lets the caller read back the picked name and the purge choice. The
// constructor builds the list and puts the given family into the label; update_dialog_message_text
// replaces that label with one of three HTML texts, chosen from the family's support state.
// Nothing here changes the project, so acting on the choice is up to the caller.
MEM_INITIALIZER s_mem_initializer("MDB");

// The family is named twice, yet a single arg() call fills both places, because QString::arg
// replaces each occurrence of the lowest-numbered marker.
QString mdb_end_of_support_text() {
    return QStringLiteral(
               "<p>Device support for the \"%1\" family is not installed. Select another device family, install "
               "device support for the specified device family, or use a version of the software that supports "
               "your device. For more information, visit the ") +
           QString::fromLatin1(MDB_DEVICE_SUPPORT_LIST_URL) +
           QStringLiteral(
               " on the Kelvo website.</p>For designs targeting \"%1\" devices, you must continue to use an older "
               "version of the Velmora Sarnet software Standard Edition. In the current software version, you can "
               "migrate your design to a newer device family. Note that migrating your design to a newer device "
               "family often requires significant IP and device-specific changes.</p>");
}

QString mdb_not_installed_text() {
    return QStringLiteral(
               "<p>Device support for the \"%1\" family is not installed. Select another device family or install "
               "device support for the specified device family. For more information, visit the ") +
           QString::fromLatin1(MDB_DEVICE_SUPPORT_LIST_URL) + QStringLiteral(" on the Kelvo website.</p>");
}

QString mdb_not_available_text() {
    return QStringLiteral(
               "<p>Device support for the \"%1\" family is not available. For more information, visit the ") +
           QString::fromLatin1(MDB_DEVICE_SUPPORT_LIST_URL) + QStringLiteral(" on the Kelvo website.</p>");
}

}  // namespace

MDB_SELECT_FAMILY_DLG::MDB_SELECT_FAMILY_DLG(std::vector<DEV_FAMILY_ENUM> const& families, QString const& family,
                                             QWidget* parent)
    : AFCQ_DIALOG(parent, Qt::WindowFlags()), m_ui(std::make_unique<Ui_MDB_SELECT_FAMILY_DLG>()) {
    m_ui->setupUi(this);
    m_ui->label->setText(m_ui->label->text().arg(family));
    m_model = new QStandardItemModel(this);
    m_ui->listView->setModel(m_model);
    for (DEV_FAMILY_ENUM const listed : families) {
        if (DEV_FAMILY_MANAGER::test_trait_of(listed, DEV_FAMILY_TRAIT_EXCLUDED)) continue;
        auto* const item = new QStandardItem(QString::fromStdString(dstr_get_user_string(listed)));
        item->setEditable(false);
        m_model->appendRow(item);
    }
    // Sorting has to come before the preselection below, so that row 0 is the first name in order
    // and not the first family passed in. Given "B" then "A", the dialog opens with "A" current.
    m_model->sort(0, Qt::AscendingOrder);
    if (m_model->rowCount() > 0) m_ui->listView->setCurrentIndex(m_model->index(0, 0));
    afcq_safe_connect(m_ui->buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    afcq_safe_connect(m_ui->buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
}

// Defined here, where the ui header is included, because unique_ptr needs the complete type to
// delete it and the class header only forward-declares it.
MDB_SELECT_FAMILY_DLG::~MDB_SELECT_FAMILY_DLG() = default;

void MDB_SELECT_FAMILY_DLG::update_dialog_message_text(std::string const& family) {
    QString text;
    // Starts at 0 so that the trait test below has a defined value even if the lookup writes none.
    DEV_FAMILY_ENUM value = DEV_FAMILY_ENUM(0);
    mdb_get_family_enum(family, &value, false);
    // End of support is tested first and wins over the installable trait. The one family singled
    // out by number gets the not-installed text whatever its traits say.
    if (mdb_family_end_of_support(family))
        text = mdb_end_of_support_text();
    else if (int(value) == MDB_FAMILY_WITH_NOT_INSTALLED_TEXT ||
             DEV_FAMILY_MANAGER::test_trait_of(value, DEV_FAMILY_TRAIT_INSTALLABLE))
        text = mdb_not_installed_text();
    else
        text = mdb_not_available_text();
    m_ui->label->setText(text.arg(QString::fromLocal8Bit(family.c_str())));
}

std::string MDB_SELECT_FAMILY_DLG::get_selected_family() const {
    QModelIndex const current = m_ui->listView->currentIndex();
    // No row is current when the list came out empty, for instance because each family passed in
    // was excluded; the caller then gets an empty name even after OK.
    if (!current.isValid()) return std::string();
    return m_model->data(current, Qt::DisplayRole).toString().toLocal8Bit().toStdString();
}

bool MDB_SELECT_FAMILY_DLG::is_purge_checked() const { return m_ui->checkBox->isChecked(); }
