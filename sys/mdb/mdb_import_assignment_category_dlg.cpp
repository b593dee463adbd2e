// The Assignment Categories dialog (see mdb_import_assignment_category_dlg.h).
#include "sys/mdb/mdb_import_assignment_category_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "ui_mdb_import_assignment_category_dlg.h"

#include <QStandardItemModel>

#define MDB_SOURCE_UNIT "sys/mdb/mdb_import_assignment_category_dlg"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

constexpr const char* MDB_TARNFOLD_REGION_ROW = "Tarnfold Region Assignments";
constexpr const char* MDB_DEVICE_ASSIGNMENTS_ROW = "Device Assignments";

}  // namespace

const char* const MDB_IMPORT_CATEGORY_LIST_STRING[MDB_IMPORT_CATEGORY_COUNT] = {
    "All",
    "Device and device options",
    "Pin/location/chip assignments",
    "Timing requirements",
    "Cliques",
    "Individual logic options",
    "Local routing",
    "Compiler processing options",
    "Global project parameters",
    "Global project logic synthesis options",
    "EDA tool input options",
    "EDA tool output options",
    "Timing analysis options",
    "Simulation options",
};

const char* const MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::option_string[MDB_IMPORT_CATEGORY_COUNT] = {
    " ALL",
    " DEVICE_OPTIONS",
    " CHIP_LOCATION",
    " TIMING_REQUIREMENTS",
    " CLIQUE",
    " LOGIC_OPTIONS",
    " LOCAL_ROUTING",
    " COMPILER_PROCESSING_CONFIGURATION",
    " PROJECT_PARAMETERS",
    " PROJECT_SYNTHESIS_OPTIONS",
    " EDA_INPUT",
    " EDA_OUTPUT",
    " TIMING_ANALYZER",
    " SIMULATION",
};

MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG(QWidget* parent)
    : AFCQ_DIALOG(parent, Qt::WindowFlags()), m_ui(std::make_unique<Ui_MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG>()) {
    m_ui->setupUi(this);
    m_model = new QStandardItemModel(this);
    m_ui->category_listview->setModel(m_model);
    afcq_safe_connect(m_ui->buttonBox, SIGNAL(accepted()), this, SLOT(on_ok()));
    afcq_safe_connect(m_ui->buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
    afcq_safe_connect(m_ui->category_listview, SIGNAL(clicked(QModelIndex)), this,
                      SLOT(on_change_selection(QModelIndex)));
}

MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::~MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG() = default;

int MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::exec() {
    on_init_dialog();
    return AFCQ_DIALOG::exec();
}

QStandardItem* MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::insert_item(QString const& text) {
    auto* const item = new QStandardItem(text);
    item->setCheckable(true);
    item->setEditable(false);
    m_model->appendRow(item);
    return item;
}

QString MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::get_resource_string(int section) {
    if (section < 0 || section >= MDB_IMPORT_CATEGORY_COUNT) return QString();
    return QString::fromLatin1(MDB_IMPORT_CATEGORY_LIST_STRING[section]);
}

bool MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::check_for_relevant_import_section(QString const& section,
                                                                           DEV_FAMILY_ENUM family) {
    if (DEV_FAMILY_MANAGER::get_base_family_enum(family) != DEV_FAMILY_ENUM(MDB_FAMILY_WITHOUT_CLIQUES)) return true;
    return section != get_resource_string(4) && section != get_resource_string(6);
}

DEV_FAMILY_ENUM MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::get_user_family_enum() {
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "acf_mgr != NULL");
    bool took_lock = false;
    if (!acf->is_read_locked() && !acf->is_write_locked()) took_lock = acf->read_lock(true);
    DEV_FAMILY_ENUM family = DEV_FAMILY_ENUM(0);
    if (acf->is_read_locked() || acf->is_write_locked()) {
        ACF_MGR_INPUT_PARAMETERS input;
        input.set_variable_type(ACF_VARIABLE_FAMILY);
        if (const char* const value = acf->get_value(input)) {
            if (DEV_FAMILY_MANAGER::exists_family_enum_by_string(value))
                family = DEV_FAMILY_MANAGER::get_family_enum_by_string(value);
        }
    }
    if (took_lock) acf->read_unlock();
    return family;
}

void MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::on_init_dialog() {
    MDB_CHECK(!m_init, "!m_init");
    m_init = true;
    if (is_corvenil_layout()) {
        DEV_FAMILY_ENUM const family = get_user_family_enum();
        for (int section = 0; section < MDB_IMPORT_CATEGORY_COUNT; ++section) {
            QString const text = get_resource_string(section);
            if (text.isEmpty() || !check_for_relevant_import_section(text, family)) continue;
            insert_item(text)->setCheckState(Qt::Checked);
        }
        return;
    }
    QStandardItem* const all = insert_item(get_resource_string(0));
    insert_item(QString::fromLatin1(MDB_DEVICE_ASSIGNMENTS_ROW))
        ->setCheckState(m_device_selected ? Qt::Checked : Qt::Unchecked);
    ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "acf_mgr != NULL");
    bool every_other_checked = true;
    for (int const category : MDB_OFFERED_CATEGORIES) {
        QString const text = category == MDB_CATEGORY_TARNFOLD_REGIONS
                                 ? QString::fromLatin1(MDB_TARNFOLD_REGION_ROW)
                                 : QString::fromStdString(acf->get_file_category_info(category, 0));
        QStandardItem* const item = insert_item(text);
        item->setData(category, MDB_CATEGORY_ROLE);
        bool checked = category == MDB_CATEGORY_TARNFOLD_REGIONS;
        // Without a caller's selection nothing is read: the other rows start unchecked.
        if (!checked && m_selection != nullptr) checked = (*m_selection)[category] == category;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        if (category != MDB_CATEGORY_TARNFOLD_REGIONS && !checked) every_other_checked = false;
    }
    all->setCheckState(every_other_checked && m_device_selected ? Qt::Checked : Qt::Unchecked);
}

void MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::on_change_selection(QModelIndex const& index) {
    mdb_guard([&] {
        if (!index.isValid()) return;
        QStandardItem* const all = m_model->item(0);
        if (all == nullptr) return;
        int const rows = m_model->rowCount();
        if (index.row() == 0) {
            Qt::CheckState const state = all->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
            for (int row = 0; row < rows; ++row) m_model->item(row)->setCheckState(state);
            return;
        }
        QStandardItem* const clicked = m_model->itemFromIndex(index);
        if (clicked == nullptr || clicked->checkState() != Qt::Checked) {
            all->setCheckState(Qt::Unchecked);
            return;
        }
        bool every = true;
        for (int row = 1; row < rows && every; ++row) every = m_model->item(row)->checkState() == Qt::Checked;
        all->setCheckState(every ? Qt::Checked : Qt::Unchecked);
    });
}

void MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::on_ok() {
    mdb_guard([this] {
        if (is_corvenil_layout()) {
            m_option_words = get_selected_acf_category(false);
        } else {
            int const rows = m_model->rowCount();
            if (m_selection != nullptr) {
                for (int row = 2; row < rows; ++row) {
                    bool ok = false;
                    int const category = m_model->item(row)->data(MDB_CATEGORY_ROLE).toInt(&ok);
                    MDB_CHECK(ok && category > 0 && category < MDB_CATEGORY_COUNT, "valid category row");
                    (*m_selection)[category] = m_model->item(row)->checkState() == Qt::Checked
                                                   ? static_cast<std::uint8_t>(category)
                                                   : MDB_CATEGORY_NOT_SELECTED;
                }
            }
            if (rows > 1) m_device_selected = m_model->item(1)->checkState() == Qt::Checked;
        }
        accept();
    });
}

std::string MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::get_selected_acf_category(bool all) const {
    std::string words;
    DEV_FAMILY_ENUM const family = get_user_family_enum();
    for (int section = 1; section < MDB_IMPORT_CATEGORY_COUNT; ++section) {
        QString const text = get_resource_string(section);
        if (text.isEmpty() || !check_for_relevant_import_section(text, family)) continue;
        bool take = all;
        if (!take) {
            QList<QStandardItem*> const rows = m_model->findItems(text, Qt::MatchExactly);
            take = !rows.isEmpty() && rows.front()->checkState() == Qt::Checked;
        }
        if (take) words += option_string[section];
    }
    return words;
}
