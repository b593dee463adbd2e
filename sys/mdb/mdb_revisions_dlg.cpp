// The Revisions dialog and its revision list (see mdb_revisions_dlg.h).
#define MDB_SOURCE_UNIT "sys/mdb/mdb_revisions_dlg"

#include "sys/mdb/mdb_revisions_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/acf/pjc_project.h"
#include "platform/fio/fio_path.h"
#include "platform/gen/gen_string.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/ntfq_notify.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_compare_revisions_dlg.h"
#include "sys/mdb/mdb_flow_report.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_new_revisions_dlg.h"
#include "sys/mdb/mdb_fit_layout.h"

#include <QComboBox>
#include <QDebug>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>

#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <vector>

int DESC_COLUMN_WIDTH = 0;
QStringList const REV_TBL_COLUMN_NAMES = {"Revision Name", "Revision Type", "Top-level Entity", "Family",
                                          "Device",        "Meet Timing",   "Timing Model",     "Description"};
const char* const MDB_REV_NEW_REVISION_STR = "<<new revision>>";

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

constexpr int MDB_CURRENT_REVISION_ICON = 251;
constexpr int MDB_REVISIONS_WINDOW_ICON = 543;
constexpr ACF_VARIABLE_TYPE_ENUM MDB_TOP_LEVEL_ENTITY_VARIABLE = ACF_VARIABLE_TYPE_ENUM(389);
constexpr ACF_VARIABLE_TYPE_ENUM MDB_PARTITION_ROOT_FILE_VARIABLE = ACF_VARIABLE_TYPE_ENUM(1830);
constexpr int MDB_REVISION_TYPE_PR_BASE = 4;
constexpr int MDB_REVISION_TYPE_PR_IMPL = 5;
// The family whose revisions take their base's assignments through the Tambrin filter.
constexpr int MDB_TAMBRIN_FAMILY = 50;

// The values gathered for one revision during a load.
struct MDB_REV_ROW {
    std::string name, top_level_entity, family, device, revision_type;
    MDB_FLOW_REPORT_VALUES flow;
    std::string description;
};

QString local8(std::string const& text) { return QString::fromLocal8Bit(text.c_str()); }
std::string to_local8(QString const& text) { return text.toLocal8Bit().toStdString(); }

std::string mdb_value_of(ACF_REVISION_MANAGER const* manager, ACF_VARIABLE_TYPE_ENUM variable) {
    ACF_MGR_INPUT_PARAMETERS input;
    input.set_variable_type(variable);
    const char* const value = manager->get_value(input);
    return gen_is_empty_string(value) ? std::string() : std::string(value);
}

bool mdb_starts_with(std::string const& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The flow report's values of `revision`; empty ones without a report. Only
// a regular file is read (a pipe or a folder of that name is no report).
MDB_FLOW_REPORT_VALUES mdb_read_revision_flow_report(ACF_REVISION_MANAGER const* acf, std::string const& revision) {
    FIO_PATH const report(FIO_PATH(acf->get_project_full_path()).full_directory(), revision + "." + REV_FLOW_FILE_EXT);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(report.fullpath(), ec)) return {};
    std::ifstream in(report.fullpath(), std::ios::binary);
    if (!in) return {};
    return mdb_read_flow_report(in);
}

QStandardItem* mdb_new_cell(QString const& text, Qt::ItemFlags flags) {
    auto* const item = new QStandardItem(text);
    item->setFlags(flags);
    return item;
}

}  // namespace

AFCQ_DIALOG* mdb_dyn_get_revisions_dlg() {
    AFCQ_DIALOG* dialog = nullptr;
    mdb_guard([&] { dialog = new MDB_REVISIONS_DLG(nullptr, Qt::Window); });
    return dialog;
}

// ---------------------------------------------------------------- view

MDB_REV_TREE_VIEW::MDB_REV_TREE_VIEW(QWidget* parent) : AFCQ_TREE_VIEW(parent) {
    set_style(AFCQ_TREE_VIEW::ALTERNATING);
    setWordWrap(true);
    setUniformRowHeights(false);
    setTextElideMode(Qt::ElideNone);
    header()->setStretchLastSection(true);
    setItemDelegateForColumn(DESC_COL, new MDB_REV_ITEM_DELEGATE_DESCRIPTION(this));
    setItemDelegateForColumn(REVISION_TYPE_COL, new MDB_REV_ITEM_DELEGATE_REV_TYPE(this));
}

// ---------------------------------------------------------------- delegates

namespace {

bool mdb_is_valid_cell(QModelIndex const& index) {
    return index.row() >= 0 && index.column() >= 0 && index.model() != nullptr;
}

}  // namespace

QWidget* MDB_REV_ITEM_DELEGATE_DESCRIPTION::createEditor(QWidget* parent, QStyleOptionViewItem const&,
                                                         QModelIndex const& index) const {
    if (!mdb_is_valid_cell(index)) return nullptr;
    auto* const editor = new QTextEdit(parent);
    editor->setMinimumSize(DESC_COLUMN_WIDTH, DESC_COLUMN_HEIGHT);
    editor->setMaximumSize(DESC_COLUMN_WIDTH, DESC_COLUMN_HEIGHT);
    return editor;
}

void MDB_REV_ITEM_DELEGATE_DESCRIPTION::setEditorData(QWidget* editor, QModelIndex const& index) const {
    mdb_guard([&] {
        auto* const text_edit = qobject_cast<QTextEdit*>(editor);
        MDB_CHECK(text_edit != nullptr, "text_edit != NULL");
        text_edit->setPlainText(index.data(Qt::DisplayRole).toString());
    });
}

void MDB_REV_ITEM_DELEGATE_DESCRIPTION::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                     QModelIndex const& index) const {
    mdb_guard([&] {
        auto* const text_edit = qobject_cast<QTextEdit*>(editor);
        MDB_CHECK(text_edit != nullptr, "text_edit != NULL");
        auto* const std_model = qobject_cast<QStandardItemModel*>(model);
        MDB_CHECK(std_model != nullptr, "std_model != NULL");
        QString const text = text_edit->toPlainText();
        std_model->setData(index, text, Qt::DisplayRole);
        std::string const revision = to_local8(std_model->index(index.row(), REVISION_NAME_COL).data().toString());
        ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
        MDB_CHECK(acf != nullptr, "acf_mgr != nullptr");
        PJC_PROJECT::set_description(revision, acf->get_project_path(), {to_local8(text)});
    });
}

QWidget* MDB_REV_ITEM_DELEGATE_REV_TYPE::createEditor(QWidget* parent, QStyleOptionViewItem const&,
                                                      QModelIndex const& index) const {
    if (!mdb_is_valid_cell(index)) return nullptr;
    auto* const combobox = new QComboBox(parent);
    combobox->addItem(QString());
    combobox->addItem(
        QString::fromStdString(acf_variable_enum_to_ui_string(ACF_VARIABLE_REVISION_TYPE, MDB_REVISION_TYPE_PR_BASE)));
    combobox->addItem(
        QString::fromStdString(acf_variable_enum_to_ui_string(ACF_VARIABLE_REVISION_TYPE, MDB_REVISION_TYPE_PR_IMPL)));
    return combobox;
}

void MDB_REV_ITEM_DELEGATE_REV_TYPE::setEditorData(QWidget* editor, QModelIndex const& index) const {
    mdb_guard([&] {
        auto* const combobox = qobject_cast<QComboBox*>(editor);
        MDB_CHECK(combobox != nullptr, "combobox != NULL");
        combobox->setCurrentIndex(
            combobox->findText(index.data(Qt::DisplayRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    });
}

void MDB_REV_ITEM_DELEGATE_REV_TYPE::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                  QModelIndex const& index) const {
    mdb_guard([&] {
        auto* const combobox = qobject_cast<QComboBox*>(editor);
        MDB_CHECK(combobox != nullptr, "combobox != NULL");
        auto* const std_model = qobject_cast<QStandardItemModel*>(model);
        MDB_CHECK(std_model != nullptr, "std_model != nullptr");
        QString const type = combobox->currentText();
        std::string const text = to_local8(type);
        int const value = text.empty() ? 0 : acf_variable_ui_string_to_enum(ACF_VARIABLE_REVISION_TYPE, text, true);
        // The type is the current revision's, whichever row was edited.
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        MDB_CHECK(acf != nullptr, "acf_mgr != nullptr");
        bool const took = !acf->is_write_locked() && acf->write_lock(false);
        if (!acf->is_write_locked()) return;
        ACF_MGR_INPUT_PARAMETERS record;
        record.set_variable_type(ACF_VARIABLE_REVISION_TYPE);
        std::vector<ACF_ASSIGNMENT*> found;
        acf->get_assignment_coll(&record, found, true);
        std::string const old_text = found.empty() ? std::string() : found.front()->get_value(false);
        int const old_value = acf_variable_ui_string_to_enum(ACF_VARIABLE_REVISION_TYPE, old_text, true);
        if (!text.empty()) {
            record.set_value_enum(value);
            acf->set_assignment(record);
        } else if (!old_text.empty()) {
            record.set_value_enum(old_value);
            acf->remove_assignment(record);
        }
        if (took) acf->write_unlock(true);
        std_model->setData(index, type, Qt::DisplayRole);
    });
}

// ---------------------------------------------------------------- dialog

MDB_REVISIONS_DLG::MDB_REVISIONS_DLG(QWidget* parent, Qt::WindowFlags flags) : AFCQ_DIALOG(parent, flags) {
    setFocusPolicy(Qt::StrongFocus);
    m_acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(m_acf != nullptr, "acf_mgr != nullptr");
    m_loaded_revision = m_acf->get_active_revision_name();
    m_ui.setupUi(this);
    setWindowIcon(afcq_get_icon(MDB_REVISIONS_WINDOW_ICON));

    m_model = new MDB_REV_TREE_MODEL(this);
    m_view = new MDB_REV_TREE_VIEW(this);
    m_view->setObjectName("MDB_REV_TREE_VIEW");
    m_view->header()->setSectionsMovable(false);
    m_ui.horizontalLayout->insertWidget(0, m_view);
    mdb_fit_layout(this, {m_view});
    m_view->setRootIsDecorated(false);
    initial_tree_column();
    m_view->setModel(m_model);
    insert_create_new_row();
    m_view->setAlternatingRowColors(true);
    m_view->load_column_visibility_from_registry();

    m_ui.m_current_button->setEnabled(false);
    m_ui.m_delete_button->setEnabled(false);
    enable_apply_button(false);

    afcq_safe_connect(m_ui.m_current_button, SIGNAL(clicked()), this, SLOT(current_button_clicked()));
    afcq_safe_connect(m_ui.m_delete_button, SIGNAL(clicked()), this, SLOT(delete_button_clicked()));
    afcq_safe_connect(m_ui.m_compare_button, SIGNAL(clicked()), this, SLOT(compare_button_clicked()));
    afcq_safe_connect(m_view->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
                      SLOT(rev_tree_item_selected(QItemSelection, QItemSelection)));
    afcq_safe_connect(m_view, SIGNAL(doubleClicked(QModelIndex)), this,
                      SLOT(rev_tree_item_double_clicked(QModelIndex)));
    afcq_safe_connect(m_view->header(), SIGNAL(sectionResized(int, int, int)), this,
                      SLOT(column_resized(int, int, int)));
    afcq_safe_connect(button(QDialogButtonBox::Apply), SIGNAL(clicked()), this, SLOT(apply_button_clicked()));
}

MDB_REVISIONS_DLG::~MDB_REVISIONS_DLG() {
    // The view goes first, so that it lets go of the model it shows.
    delete m_view;
    delete m_model;
    m_revision_types.clear();
}

bool MDB_REVISIONS_DLG::event(QEvent* event) {
    AFCQ_DIALOG::event(event);
    mdb_guard([&] {
        switch (event->type()) {
            case QEvent::Show:
                reload();
                break;
            case QEvent::FocusIn:
            case QEvent::WindowActivate:
                if (m_acf->get_active_revision_name() != m_loaded_revision) reload();
                break;
            default:
                break;
        }
    });
    return true;
}

void MDB_REVISIONS_DLG::enable_apply_button(bool enable) { button(QDialogButtonBox::Apply)->setEnabled(enable); }

void MDB_REVISIONS_DLG::initial_tree_column() {
    m_model->setColumnCount(MDB_REV_COLUMN_COUNT);
    for (int column = 0; column < MDB_REV_COLUMN_COUNT; ++column)
        m_model->setHorizontalHeaderItem(column, new QStandardItem(REV_TBL_COLUMN_NAMES.at(column)));
}

void MDB_REVISIONS_DLG::insert_create_new_row() {
    QList<QStandardItem*> cells;
    for (int column = 0; column < MDB_REV_COLUMN_COUNT; ++column)
        cells.append(mdb_new_cell(column == 0 ? QString(MDB_REV_NEW_REVISION_STR) : QString(),
                                  Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    m_model->appendRow(cells);
}

std::string MDB_REVISIONS_DLG::get_description(const char* revision) const {
    std::string const dir = m_acf->get_project_path();
    if (gen_is_empty_string(dir.c_str())) return "";
    std::list<std::string> lines;
    PJC_PROJECT::get_description(revision, dir, lines);
    std::string description;
    bool first = true;
    for (std::string const& line : lines) {
        if (!first) description += "\n";
        description += line;
        first = false;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "the description to get is %s ", description.c_str());
    return description;
}

void MDB_REVISIONS_DLG::load_revision_list(std::string current) {
    std::string const active = m_acf->get_active_revision_name();
    if (current.empty()) current = active;
    int marked = -1;
    for (std::string const& revision : m_acf->get_list_of_revisions_for_project()) {
        MDB_REV_ROW row;
        row.name = revision;
        bool const took_write = !m_acf->is_write_locked() && m_acf->write_lock(false);
        bool available = m_acf->is_write_locked();
        ACF_REVISION_MANAGER* chosen = nullptr;
        ACF_REVISION_MANAGER* side = nullptr;
        bool took_read = false;
        if (available) {
            if (revision == active) {
                chosen = m_acf;
            } else if (m_acf->load_side_revision_if_needed(revision) != 0) {
                available = false;
            } else if (m_acf->retain_side_manager(revision, side) == 0 && side != nullptr) {
                chosen = side;
                if (!side->is_read_locked() && !side->is_write_locked()) took_read = side->read_lock(true);
            }
        }
        if (chosen != nullptr && (chosen->is_read_locked() || chosen->is_write_locked())) {
            row.top_level_entity = mdb_value_of(chosen, MDB_TOP_LEVEL_ENTITY_VARIABLE);
            row.family = mdb_value_of(chosen, ACF_VARIABLE_FAMILY);
            row.device = mdb_value_of(chosen, ACF_VARIABLE_DEVICE);
            ACF_MGR_INPUT_PARAMETERS type;
            type.set_variable_type(ACF_VARIABLE_REVISION_TYPE);
            std::string const text =
                acf_variable_enum_to_ui_string(ACF_VARIABLE_REVISION_TYPE, chosen->get_value_enum(type));
            if (mdb_starts_with(text, "PR_") || mdb_starts_with(text, "Partial Reconfiguration"))
                row.revision_type = text;
            if (took_read) side->read_unlock();
        }
        if (side != nullptr) m_acf->release_side_manager(side);
        if (took_write) m_acf->write_unlock(false);
        if (available) {
            row.flow = mdb_read_revision_flow_report(m_acf, revision);
            row.description = get_description(revision.c_str());
        }
        QString const name = local8(revision);
        if (!m_model->findItems(name, Qt::MatchFixedString, REVISION_NAME_COL).isEmpty()) continue;

        Qt::ItemFlags const flags = available ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
        bool const is_current = revision == current;
        int const at = m_model->rowCount() - 1;
        QList<QStandardItem*> cells;
        QStandardItem* const name_cell = mdb_new_cell(name, flags);
        if (!available) name_cell->setForeground(QBrush(Qt::red, Qt::SolidPattern));
        cells.append(name_cell);
        for (int column = 1; column < MDB_REV_COLUMN_COUNT; ++column) cells.append(mdb_new_cell(QString(), flags));
        m_model->insertRow(at, cells);
        auto set_cell = [&](int column, std::string const& text, bool fit) {
            m_model->item(at, column)->setText(local8(text));
            if (fit) m_view->resizeColumnToContents(column);
        };
        set_cell(TOP_LEVEL_ENTITY_COL, row.top_level_entity, true);
        set_cell(FAMILY_COL, row.family, true);
        set_cell(DEVICE_COL, row.device, true);
        if (is_current) m_model->item(at, REVISION_TYPE_COL)->setFlags(flags | Qt::ItemIsEditable);
        set_cell(REVISION_TYPE_COL, row.revision_type, true);
        m_revision_types[revision] = row.revision_type;
        set_cell(MEET_TIMING_COL, row.flow.met_timing, false);
        set_cell(TIMING_MODEL_COL, row.flow.timing_model, false);
        m_model->item(at, DESC_COL)->setFlags(flags | Qt::ItemIsEditable);
        set_cell(DESC_COL, row.description, true);
        DESC_COLUMN_WIDTH = m_view->columnWidth(DESC_COL);
        if (is_current) {
            set_marker(at, true);
            marked = at;
        }
    }
    if (marked >= 0) m_view->setCurrentIndex(m_model->index(marked, REVISION_NAME_COL));
    // The names are fitted once every row is in, the marker's icon and
    // "<<new revision>>" among them, so that each is shown whole.
    m_view->resizeColumnToContents(REVISION_NAME_COL);
    m_loaded_revision = active;
    m_view->setColumnHidden(MEET_TIMING_COL, true);
    // The columns not fitted to their cells keep their widths, but none is
    // narrower than its header's text.
    mdb_fit_header_texts(m_view->header());
}

void MDB_REVISIONS_DLG::set_marker(int row, bool on) {
    if (QStandardItem* const cell = m_model->item(row, REVISION_NAME_COL))
        cell->setData(on ? afcq_get_icon(MDB_CURRENT_REVISION_ICON) : QIcon(), Qt::DecorationRole);
}

int MDB_REVISIONS_DLG::get_current_revision_row() const {
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (!qvariant_cast<QIcon>(m_model->item(row, REVISION_NAME_COL)->data(Qt::DecorationRole)).isNull()) return row;
    return -1;
}

std::string MDB_REVISIONS_DLG::get_current_revision_name() const {
    int const row = get_current_revision_row();
    return row < 0 ? std::string() : m_model->item(row, REVISION_NAME_COL)->text().toUtf8().toStdString();
}

int MDB_REVISIONS_DLG::get_currently_selected_row() const {
    QModelIndexList const selected = m_view->selectionModel()->selectedIndexes();
    if (selected.isEmpty() || !selected.front().isValid()) return -1;
    return selected.front().row();
}

void MDB_REVISIONS_DLG::update_control() {
    int const selected = get_currently_selected_row();
    int const marked = get_current_revision_row();
    bool enable = false;
    if (selected >= 0 && selected != marked && selected != m_model->rowCount() - 1)
        enable = m_model->item(selected, REVISION_NAME_COL)->isEnabled();
    m_ui.m_current_button->setEnabled(enable);
    m_ui.m_delete_button->setEnabled(enable);
}

void MDB_REVISIONS_DLG::reload() {
    if (m_model->rowCount() > 1) m_model->removeRows(0, m_model->rowCount() - 1);
    button(QDialogButtonBox::Cancel)->setEnabled(true);
    load_revision_list("");
}

void MDB_REVISIONS_DLG::select_revision(QModelIndex const& index) {
    mdb_guard(
        [&] { m_view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Current); });
}

void MDB_REVISIONS_DLG::rev_tree_item_selected(QItemSelection const& selected, QItemSelection const&) {
    mdb_guard([&] {
        if (!selected.indexes().isEmpty() && selected.indexes().front().isValid()) update_control();
    });
}

void MDB_REVISIONS_DLG::column_resized(int column, int, int newSize) {
    if (column == DESC_COL) DESC_COLUMN_WIDTH = newSize;
}

void MDB_REVISIONS_DLG::current_button_clicked() {
    mdb_guard([&] {
        int const selected = get_currently_selected_row();
        int const marked = get_current_revision_row();
        // The "<<new revision>>" row names no revision (its button is disabled there).
        if (selected < 0 || selected == marked || selected == m_model->rowCount() - 1) return;
        m_switch_pending = true;
        if (marked >= 0) set_marker(marked, false);
        m_pending_revision = to_local8(m_model->item(selected, REVISION_NAME_COL)->text());
        set_marker(selected, true);
        update_control();
        enable_apply_button(true);
    });
}

void MDB_REVISIONS_DLG::change_revision() {
    if (!m_switch_pending) return;
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "acf_mgr != nullptr");
    KUI_PRJ_UI_MGR* const prj_ui_mgr = KUI_PRJ_UI_MGR::get_prj_ui_mgr();
    MDB_CHECK(prj_ui_mgr != nullptr, "prj_ui_mgr != nullptr");
    std::string const project_file = acf->get_project_full_path();
    m_loaded_revision = m_pending_revision;
    // A creation clears the marker before it switches; the pending revision
    // then names the revision to open.
    std::string revision = get_current_revision_name();
    if (revision.empty()) revision = m_pending_revision;
    acf->set_active_revision_name(revision, true, true);
    prj_ui_mgr->close_project();
    prj_ui_mgr->open_project(local8(project_file), QString::fromUtf8(revision.c_str()), QString());
    enable_apply_button(false);
}

void MDB_REVISIONS_DLG::apply_button_clicked() {
    mdb_guard([&] {
        change_revision();
        reload();
        m_switch_pending = false;
        enable_apply_button(false);
        button(QDialogButtonBox::Cancel)->setEnabled(true);
    });
}

void MDB_REVISIONS_DLG::accept() {
    mdb_guard([&] {
        change_revision();
        QDialog::accept();
    });
}

void MDB_REVISIONS_DLG::reject() {
    mdb_guard([&] {
        enable_apply_button(false);
        std::string const marked = get_current_revision_name();
        if (m_acf->get_active_revision_name() == marked) m_acf->set_active_revision_name(marked, true, true);
        if (!button(QDialogButtonBox::Cancel)->isEnabled()) change_revision();
        QDialog::reject();
    });
}

void MDB_REVISIONS_DLG::delete_button_clicked() {
    mdb_guard([&] {
        int const selected = get_currently_selected_row();
        if (selected < 0 || selected == m_model->rowCount() - 1) return;
        std::string const doomed = to_local8(m_model->item(selected, REVISION_NAME_COL)->text());
        if (msg_post(MSG_MDB::YN::CONFIRM_DELETE_REVISION(doomed), nullptr) != MSG_ANSWER_YES) return;
        std::string const active = m_acf->get_active_revision_name();
        m_model->removeRow(selected);
        if (doomed == active) {
            button(QDialogButtonBox::Cancel)->setEnabled(false);
            m_loaded_revision = active;
            m_acf->set_active_revision_name(get_current_revision_name(), true, true);
            m_switch_pending = true;
            change_revision();
        }
        m_acf->remove_revision_from_project(doomed, true);
        ntfq_broadcast_notify(NTFQ_MSG_ACF_ASSIGNMENTS_CHANGED, 0);
        update_control();
    });
}

void MDB_REVISIONS_DLG::rev_tree_item_double_clicked(QModelIndex const& index) {
    mdb_guard([&] {
        if (!index.isValid()) return;
        if (index.row() == m_model->rowCount() - 1) {
            create_button_clicked();
            return;
        }
        if (m_model->flags(index) & Qt::ItemIsEditable) m_view->edit(index);
    });
}

void MDB_REVISIONS_DLG::compare_button_clicked() {
    mdb_guard([&] {
        auto compare = std::make_unique<MDB_COMPARE_REVISIONS_DLG>(this);
        compare->exec();
    });
}

void MDB_REVISIONS_DLG::create_button_clicked() {
    mdb_guard([&] {
        auto create =
            std::make_unique<MDB_NEW_REVISIONS_DLG>(m_revision_types, m_acf->get_active_revision_name(), this);
        if (create->exec() != QDialog::Accepted) return;
        AFCQ_WAIT_CURSOR busy;
        std::string const name = to_local8(create->get_name());
        std::string const based_on = to_local8(create->get_based_on());
        std::string const description = to_local8(create->get_description());
        std::string const type_text = to_local8(create->get_revision_type());
        QString const kdb_file = create->get_kdb_file();
        bool const use_kdb = create->get_use_kdb();
        bool const set_as_current = create->get_set_as_current();
        create.reset();

        int const type =
            type_text.empty() ? 0 : acf_variable_ui_string_to_enum(ACF_VARIABLE_REVISION_TYPE, type_text, true);
        int result = 0;
        if (based_on.empty()) {
            result = m_acf->add_revision_to_project(name, false, "", nullptr, nullptr, true, true);
        } else {
            bool const use_file = use_kdb && !kdb_file.isEmpty();
            ACF_ASSIGNMENT_FILTER const filter = int(m_acf->get_project_family_enum()) == MDB_TAMBRIN_FAMILY
                                                     ? pjc_accept_assignment_tambrin10_accessor
                                                     : pjc_accept_assignment_corvessa10_accessor;
            std::vector<std::unique_ptr<ACF_MGR_INPUT_PARAMETERS>> owned;
            std::vector<ACF_MGR_INPUT_PARAMETERS*> records;
            auto add_record = [&]() {
                owned.push_back(std::make_unique<ACF_MGR_INPUT_PARAMETERS>());
                records.push_back(owned.back().get());
                return owned.back().get();
            };
            auto relative_file = [&]() {
                KUI_APP* const app = kui_get_app();
                MDB_CHECK(app != nullptr, "app");
                KUI_PRJ_UI_MGR* const project_ui_mgr = app->get_prj_ui_mgr();
                MDB_CHECK(project_ui_mgr && project_ui_mgr->project_is_open(),
                          "project_ui_mgr && project_ui_mgr->project_is_open()");
                std::string const path =
                    FIO_PATH(to_local8(kdb_file)).get_relative_to(to_local8(project_ui_mgr->get_project_dir()));
                qDebug() << "new kdb file is" << path.c_str();
                return path;
            };
            auto add_root_partition = [&](std::string const& value) {
                ACF_MGR_INPUT_PARAMETERS* const record = add_record();
                record->set_variable_type(MDB_PARTITION_ROOT_FILE_VARIABLE);
                record->set_entity_name("|", false);
                record->set_to("|");
                record->set_value_string(value);
            };
            auto add_revision_type = [&](const char* text) {
                ACF_MGR_INPUT_PARAMETERS* const record = add_record();
                record->set_variable_type(ACF_VARIABLE_REVISION_TYPE);
                record->set_value_enum(MDB_REVISION_TYPE_PR_IMPL);
                record->set_value_string(text);
            };
            if (type == MDB_REVISION_TYPE_PR_BASE) {
                if (use_file) add_root_partition(relative_file());
                add_revision_type("PR_Base");
                result = m_acf->add_revision_to_project(name, true, based_on, filter, &records, false, !use_file);
            } else if (type == MDB_REVISION_TYPE_PR_IMPL) {
                std::string const base = based_on != m_acf->get_active_revision_name() ? based_on : std::string();
                pjc_check_for_simplified_pr_impl_rev_accessor(m_acf, records, base);
                add_root_partition(use_file ? relative_file() : std::string("place_holder"));
                add_revision_type("PR_Impl");
                result = m_acf->add_revision_to_project(name, true, based_on, filter, &records, false, false);
            } else {
                result = m_acf->add_revision_to_project(name, true, based_on, filter, &records, false, !use_file);
            }
        }
        if (result == 0) {
            PJC_PROJECT::set_description(name, FIO_PATH(m_acf->get_project_full_path()).full_directory(),
                                         {description});
            if (!based_on.empty()) PJC_PROJECT::copy_sdc_file(name, based_on);
            if (set_as_current) {
                int const marked = get_current_revision_row();
                if (marked >= 0) set_marker(marked, false);
                m_pending_revision = name;
                m_switch_pending = true;
                m_acf->set_active_revision_name(name, true, true);
                change_revision();
            }
            reload();
        }
        ntfq_broadcast_notify(NTFQ_MSG_ACF_ASSIGNMENTS_CHANGED, 0);
    });
}
