// The Advanced Archive Settings dialog (see mdb_advanced_archive_dlg.h).
#include "sys/mdb/mdb_advanced_archive_dlg.h"

#include "platform/cfg/cfg.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_file_types.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afm_archive_manager.h"
#include "platform/shell/proj_project.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_file_sizes.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_own_roles_item.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStringBuilder>
#include <QStyle>

#include <algorithm>
#include <cstdio>
#include <deque>

#define MDB_SOURCE_UNIT "sys/mdb/mdb_advanced_archive_dlg"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

constexpr int MDB_ARCHIVE_CLEAR_ICON = 250;
constexpr int MDB_ARCHIVE_SEARCH_ICON = 108;
// The counted size of a listed file, on its name item.
constexpr int MDB_ARCHIVE_SIZE_ROLE = Qt::UserRole + 1;
const char* const MDB_ARCHIVE_CUSTOM_SET = "Custom";
const char* const MDB_ARCHIVE_DATABASE_SUBSET = "Version compatible database files";

// The shell's help-icon setting, read once for the process.
bool mdb_archive_help_icons() {
    static bool const s_on = cfg_is_on(CFG_SHELL_HELP_ICONS);
    return s_on;
}

QString mdb_local(std::string const& text) { return QString::fromLocal8Bit(text.c_str()); }

// Whether `text` holds only ASCII characters other than NUL (a NUL ends the
// text as `mdb_local` reads it).
bool mdb_plain_ascii(std::string const& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        auto const u = static_cast<unsigned char>(c);
        return u != 0 && u < 0x80;
    });
}

}  // namespace

void mdb_archive_show_help(QString const& topic) {
    static THR_DRL_LIBRARY* const s_library = thr_drl_load("help_service");
    void* const function =
        s_library != nullptr ? thr_drl_find_function(s_library, "hlpq_dyn_show_context_impl") : nullptr;
    MDB_CHECK(function != nullptr, thr_drl_get_error());
    reinterpret_cast<void (*)(const char*)>(function)(topic.toUtf8().constData());
}

std::vector<std::pair<int, QString>> const MDB_ADVANCED_ARCHIVE_DLG::MDB_ADVANCED_ARCHIVE_DLG_FILE_LIST_HEADER = {
    {0, "Name"}, {1, "Size (KB)"}};

AWVQ_FILE_LIST_MODEL::AWVQ_FILE_LIST_MODEL(QObject* parent) : AFCQ_TREE_MODEL(parent) {}
AWVQ_FILE_LIST_MODEL::~AWVQ_FILE_LIST_MODEL() = default;

MDB_ADVANCED_ARCHIVE_SEARCH_BOX::MDB_ADVANCED_ARCHIVE_SEARCH_BOX(QWidget* parent) : QLineEdit(parent) {
    clear_button = new QToolButton(this);
    clear_button->setIcon(afcq_get_icon(MDB_ARCHIVE_CLEAR_ICON));
    clear_button->setCursor(Qt::ArrowCursor);
    clear_button->setStyleSheet("QToolButton { border: none; padding: 0px; }");
    clear_button->setAutoRaise(true);
    search_button = new QToolButton(this);
    search_button->setIcon(afcq_get_icon(MDB_ARCHIVE_SEARCH_ICON));
    search_button->setStyleSheet("QToolButton { border: none; padding: 0px; }");
    search_button->setAutoRaise(true);
    afcq_safe_connect(clear_button, SIGNAL(clicked()), this, SLOT(clear()));
    int const frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    setStyleSheet(QString("QLineEdit { padding-left: %1px; padding-right: %2px; } ")
                      .arg(search_button->sizeHint().width() + frame - 2)
                      .arg(clear_button->sizeHint().width() + frame + 1));
    QSize const hint = minimumSizeHint();
    int const least = clear_button->sizeHint().height() + frame * 2 + 2;
    setMinimumSize(std::max(hint.width(), least), std::max(hint.height(), least));
}

MDB_ADVANCED_ARCHIVE_SEARCH_BOX::~MDB_ADVANCED_ARCHIVE_SEARCH_BOX() = default;

void MDB_ADVANCED_ARCHIVE_SEARCH_BOX::resizeEvent(QResizeEvent*) {
    int const frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    QRect const box = rect();
    QSize const clear = clear_button->sizeHint();
    QSize const search = search_button->sizeHint();
    clear_button->move(box.right() - frame - clear.width(), (box.bottom() + 1 - clear.height()) / 2);
    search_button->move(2, (box.bottom() + 1 - search.height()) / 2 + 1);
}

MDB_ADVANCED_ARCHIVE_DLG::MDB_ADVANCED_ARCHIVE_DLG(QWidget* parent, int file_set_index,
                                                   std::vector<ARC_FILE_SUBSET>* records)
    : AFCQ_DIALOG(parent) {
    m_help_icons = mdb_archive_help_icons();
    m_manager = AFM_ARCHIVE_MANAGER::get_instance();
    MDB_CHECK(m_manager != nullptr, "Failed to get AFM_ARCHIVE_MANAGER instance");
    m_file_sets = m_manager->get_file_sets();
    m_subsets = m_manager->get_file_subsets();
    m_caller_records = records != nullptr;
    if (records == nullptr) {
        for (AFM_FILE_SUBSET const* subset : m_subsets)
            m_own_records.push_back({subset->get_id(), subset->get_ui_name(), subset->get_description()});
        records = &m_own_records;
    }
    m_records = records;
    m_subset_count = int(m_records->size());

    m_ui.setupUi(this);
    m_file_list_model = new AWVQ_FILE_LIST_MODEL(this);
    m_file_list_model->setColumnCount(int(MDB_ADVANCED_ARCHIVE_DLG_FILE_LIST_HEADER.size()));
    for (auto const& [column, title] : MDB_ADVANCED_ARCHIVE_DLG_FILE_LIST_HEADER) {
        auto* const header = new QStandardItem(title);
        header->setTextAlignment(Qt::AlignCenter);
        m_file_list_model->setHorizontalHeaderItem(column, header);
    }
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_file_list_model);
    m_proxy->setFilterKeyColumn(0);
    m_ui.m_file_list_view->setModel(m_proxy);
    m_subset_model = new QStandardItemModel(this);
    m_ui.m_subset_list->setModel(m_subset_model);
    build_subset_rows();
    m_search_box = new MDB_ADVANCED_ARCHIVE_SEARCH_BOX(this);
    m_search_box->setPlaceholderText("<<Filter>>");
    m_ui.m_searchbox_table_vl->insertWidget(0, m_search_box);
    m_search_box->setFocus();
    setFocusProxy(m_ui.m_file_set_combo);

    for (AFM_FILE_SET const* set : m_file_sets) {
        int const position = m_ui.m_file_set_combo->count();
        QString const name = mdb_local(set->get_ui_name());
        if (m_ui.m_file_set_combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) continue;
        m_ui.m_file_set_combo->insertItem(position, name);
        if (set->is_default()) m_default_file_set_index = position;
    }
    m_file_sets_loaded = true;

    m_ui.m_file_set_combo->setCurrentIndex(file_set_index == -1 ? m_default_file_set_index : file_set_index);
    file_set_change();

    afcq_safe_connect(m_ui.m_file_set_combo, SIGNAL(currentIndexChanged(int)), this, SLOT(file_set_change()));
    afcq_safe_connect(m_ui.m_subset_list->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)),
                      this, SLOT(sub_file_list_change()));
    afcq_safe_connect(m_ui.m_file_list_view->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)),
                      this, SLOT(file_list_selection_change(QItemSelection, QItemSelection)));
    afcq_safe_connect(m_search_box, SIGNAL(textChanged(QString)), this, SLOT(update_filter(QString)));
    afcq_safe_connect(m_ui.m_add_button, SIGNAL(clicked()), this, SLOT(add_button()));
    afcq_safe_connect(m_ui.m_remove_button, SIGNAL(clicked()), this, SLOT(remove_button()));
    afcq_safe_connect(m_ui.m_ok_button, SIGNAL(clicked()), this, SLOT(accept()));
    afcq_safe_connect(m_ui.m_cancel_button, SIGNAL(clicked()), this, SLOT(reject()));
    afcq_safe_connect(m_ui.m_help_button, SIGNAL(clicked()), this, SLOT(help_button()));
    if (m_subset_model->rowCount() > 0)
        m_ui.m_subset_list->selectionModel()->select(m_subset_model->index(0, 0), QItemSelectionModel::ClearAndSelect);
    sub_file_list_change();
    m_ui.m_remove_button->setEnabled(false);
    m_ui.m_file_list_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ui.m_file_list_view->installEventFilter(this);
    setTabOrder(m_ui.m_file_set_combo, m_ui.m_subset_list);
    setTabOrder(m_ui.m_subset_list, m_search_box);
    setTabOrder(m_search_box, m_ui.m_file_list_view);
    setTabOrder(m_ui.m_file_list_view, m_ui.m_add_button);
    setTabOrder(m_ui.m_add_button, m_ui.m_remove_button);
    setTabOrder(m_ui.m_remove_button, m_ui.m_ok_button);
    setTabOrder(m_ui.m_ok_button, m_ui.m_cancel_button);
    setTabOrder(m_ui.m_cancel_button, m_ui.m_help_button);
}

MDB_ADVANCED_ARCHIVE_DLG::~MDB_ADVANCED_ARCHIVE_DLG() = default;

void MDB_ADVANCED_ARCHIVE_DLG::build_subset_rows() {
    for (ARC_FILE_SUBSET const& record : *m_records) {
        auto* const item = new QStandardItem(mdb_local(record.ui_name));
        item->setEditable(false);
        if (!m_help_icons) {
            item->setCheckable(true);
            item->setCheckState(Qt::Unchecked);
        }
        m_subset_model->appendRow(item);
    }
    if (m_help_icons) {
        for (int row = 0; row < m_subset_model->rowCount(); ++row) {
            ARC_FILE_SUBSET const& record = (*m_records)[std::size_t(row)];
            auto* const box = new AFCQ_CHECKBOX_WITH_HELP(mdb_local(record.ui_name), QString());
            box->setContentsMargins(5, 0, 5, 0);
            box->help_button()->setToolTip(mdb_local(record.description));
            box->setToolTip(mdb_local(record.description));
            m_subset_model->item(row)->setText(QString());
            m_ui.m_subset_list->setIndexWidget(m_subset_model->index(row, 0), box);
            afcq_safe_connect(box->check_box(), SIGNAL(stateChanged(int)), this, SLOT(sub_file_list_check_change()));
        }
        m_ui.label_3->hide();
        m_ui.m_description_edit->hide();
    } else {
        m_ui.m_subset_list->setFocusPolicy(Qt::StrongFocus);
    }
    connect_subset_items();
}

void MDB_ADVANCED_ARCHIVE_DLG::connect_subset_items() {
    if (!m_help_icons && !m_item_changed)
        m_item_changed = afcq_safe_connect(m_subset_model, SIGNAL(itemChanged(QStandardItem*)), this,
                                           SLOT(sub_file_list_check_change()));
}

void MDB_ADVANCED_ARCHIVE_DLG::disconnect_subset_items() {
    if (m_item_changed) QObject::disconnect(m_item_changed);
    m_item_changed = QMetaObject::Connection();
}

bool MDB_ADVANCED_ARCHIVE_DLG::is_subset_checked(int row) const {
    if (m_help_icons) {
        auto* const box =
            qobject_cast<AFCQ_CHECKBOX_WITH_HELP*>(m_ui.m_subset_list->indexWidget(m_subset_model->index(row, 0)));
        MDB_CHECK(box != nullptr, "help_check");
        return box->check_box()->checkState() == Qt::Checked;
    }
    bool number = false;
    int const state = m_subset_model->item(row)->data(Qt::CheckStateRole).toInt(&number);
    return number && state == Qt::Checked;
}

void MDB_ADVANCED_ARCHIVE_DLG::set_row_checked(int row, bool checked) {
    if (m_help_icons) {
        auto* const box =
            qobject_cast<AFCQ_CHECKBOX_WITH_HELP*>(m_ui.m_subset_list->indexWidget(m_subset_model->index(row, 0)));
        MDB_CHECK(box != nullptr, "help_check");
        box->check_box()->setChecked(checked);
    } else {
        m_subset_model->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void MDB_ADVANCED_ARCHIVE_DLG::set_subset_checked(int row, bool checked) { set_row_checked(row, checked); }

std::string MDB_ADVANCED_ARCHIVE_DLG::subset_name(AFM_FILE_SUBSET const* subset, ARC_FILE_SUBSET const& record) const {
    return subset != nullptr ? subset->get_ui_name() : record.ui_name;
}

void MDB_ADVANCED_ARCHIVE_DLG::clear_file_list() {
    // The proxy and the view follow the model again once the rebuild is
    // done (attach_file_list): a row at a time through them costs far more
    // than the rows themselves.
    m_proxy->setSourceModel(nullptr);
    m_file_list_model->removeRows(0, m_file_list_model->rowCount());
    m_listed.clear();
    m_total_size = 0;
}

bool MDB_ADVANCED_ARCHIVE_DLG::is_listed(QString const& name) const { return m_listed.contains(name); }

void MDB_ADVANCED_ARCHIVE_DLG::add_file_row(QString const& name) {
    std::string const local = name.toLocal8Bit().toStdString();
    add_row(name, local, FIO_FILE_SYSTEM::status(local).m_size);
    m_listed.add(name);
}

// A prototype holds the roles the rows of one file type share (icon, flags);
// each row's name item keeps its text, tool tip and size beside them.
QStandardItem const& MDB_ADVANCED_ARCHIVE_DLG::name_prototype(std::string const& local) {
    FIO_FILE_TYPE const type = FIO_FILE_TYPE_INFO::get_file_type(local);
    std::unique_ptr<QStandardItem>& prototype = m_name_prototypes[type];
    if (!prototype) {
        prototype = std::make_unique<QStandardItem>();
        prototype->setIcon(afcq_get_file_type_icon(fio_get_file_type_extension(type)));
        prototype->setEditable(false);
    }
    return *prototype;
}

QString MDB_ADVANCED_ARCHIVE_DLG::kb_text(std::uint64_t kb) {
    // Most files of a project have one of a few sizes in KB: one text each.
    if (kb >= M_KB_TEXTS) return QString::number(kb);
    if (m_kb_texts.empty()) m_kb_texts.resize(M_KB_TEXTS);
    QString& text = m_kb_texts[std::size_t(kb)];
    if (text.isNull()) text = QString::number(kb);
    return text;
}

void MDB_ADVANCED_ARCHIVE_DLG::add_row(QString const& name, std::string const& local, std::uint64_t size) {
    std::uint64_t const counted = std::max<std::uint64_t>(size, M_DEFAULT_1_KB_SIZE);
    QString const kb = kb_text(counted / M_DEFAULT_1_KB_SIZE);
    auto* const name_item =
        new MDB_OWN_ROLES_ITEM(name_prototype(local), {Qt::DisplayRole, Qt::ToolTipRole, MDB_ARCHIVE_SIZE_ROLE});
    name_item->setText(name);
    name_item->setToolTip(name % QLatin1String("  ") % kb % QLatin1String("KB"));
    name_item->setData(QVariant::fromValue<qulonglong>(counted), MDB_ARCHIVE_SIZE_ROLE);
    if (!m_size_prototype) {
        m_size_prototype = std::make_unique<QStandardItem>();
        m_size_prototype->setEditable(false);
    }
    auto* const size_item = new MDB_OWN_ROLES_ITEM(*m_size_prototype, {Qt::DisplayRole});
    size_item->setText(kb);
    m_file_list_model->appendRow({name_item, size_item});
    m_total_size += counted;
}

void MDB_ADVANCED_ARCHIVE_DLG::list_new_files(std::vector<std::string> const& files, std::size_t first) {
    if (files.size() <= first) return;
    m_listed.reserve(m_listed.size() + (files.size() - first));
    // The names not listed yet, in order (a name given twice comes once),
    // each with its text in the local 8-bit encoding: the given text when
    // it is plain ASCII (which every local encoding gives back unchanged),
    // else the name encoded again.
    std::vector<QString> names;
    std::vector<std::string const*> locals;
    std::deque<std::string> encoded;
    for (std::size_t i = first; i < files.size(); ++i) {
        QString name = mdb_local(files[i]);
        if (!m_listed.insert_new(name)) continue;
        if (mdb_plain_ascii(files[i]))
            locals.push_back(&files[i]);
        else
            locals.push_back(&encoded.emplace_back(name.toLocal8Bit().toStdString()));
        names.push_back(std::move(name));
    }
    MDB_FILE_SIZES sizes(locals);
    for (std::size_t i = 0; i < names.size(); ++i) add_row(names[i], *locals[i], sizes.at(i));
}

void MDB_ADVANCED_ARCHIVE_DLG::attach_file_list() {
    if (m_proxy->sourceModel() == m_file_list_model) return;
    m_proxy->setSourceModel(m_file_list_model);
    m_ui.m_remove_button->setEnabled(m_ui.m_file_list_view->selectionModel()->hasSelection());
}

void MDB_ADVANCED_ARCHIVE_DLG::update_totals() {
    attach_file_list();
    m_ui.m_total_file_label->setText("Total files: " + QString::number(m_file_list_model->rowCount()));
    m_ui.m_total_file_size_label->setText(QString("Total size: %1 byte").arg(qulonglong(m_total_size)));
    m_ui.m_total_file_size_in_kb_label->setText(QString("%1 KB").arg(qulonglong(m_total_size / 1024)));
}

void MDB_ADVANCED_ARCHIVE_DLG::resize_columns() {
    for (int column = 0; column < m_file_list_model->columnCount(); ++column)
        m_ui.m_file_list_view->resizeColumnToContents(column);
}

void MDB_ADVANCED_ARCHIVE_DLG::file_set_change() {
    mdb_guard([&] {
        m_current_file_set_index = m_ui.m_file_set_combo->currentIndex();
        AFCQ_WAIT_CURSOR wait;
        if (!m_rebuild_enabled) {
            m_rebuild_enabled = true;
            resize_columns();
            return;
        }
        clear_file_list();
        if (m_file_sets_loaded) {
            std::vector<std::string> files;
            QString const text = m_ui.m_file_set_combo->currentText();
            if (text.compare(MDB_ARCHIVE_CUSTOM_SET, Qt::CaseInsensitive) == 0) {
                m_custom = true;
                if (!m_custom_selection_initialised) {
                    if (!m_caller_records)
                        for (ARC_FILE_SUBSET& record : *m_records) record.in_custom_set = record.in_file_set;
                    m_custom_selection_initialised = true;
                }
                m_file_set_id = "custom";
                for (ARC_FILE_SUBSET const& record : *m_records) {
                    if (!record.in_custom_set) continue;
                    AFM_FILE_SUBSET* const subset = m_manager->get_file_subset(record.id);
                    std::size_t const first = files.size();
                    if (m_manager->get_files_to_archive(subset, files))
                        list_new_files(files, first);
                    else
                        msg_vdebug_impl(MSG_D_LEVEL_2,
                                        "Custom subset returned no files to archive: id(%s), ui_name(%s)",
                                        record.id.c_str(), subset_name(subset, record).c_str());
                }
            } else {
                m_custom = false;
                for (ARC_FILE_SUBSET& record : *m_records) record.in_file_set = false;
                AFM_FILE_SET const* chosen = nullptr;
                for (AFM_FILE_SET const* set : m_file_sets)
                    if (mdb_local(set->get_ui_name()).compare(text, Qt::CaseInsensitive) == 0) chosen = set;
                if (chosen != nullptr) {
                    m_file_set_id = chosen->get_id();
                    for (AFM_FILE_SUBSET* subset : chosen->get_file_subsets()) {
                        std::size_t const first = files.size();
                        if (m_manager->get_files_to_archive(subset, files))
                            list_new_files(files, first);
                        else
                            msg_vdebug_impl(MSG_D_LEVEL_2,
                                            "Non-customized subset: id(%s), ui_name(%s) - no files to archive",
                                            subset->get_id().c_str(), subset->get_ui_name().c_str());
                        QString const id = mdb_local(subset->get_id());
                        for (ARC_FILE_SUBSET& record : *m_records) {
                            if (mdb_local(record.id).compare(id, Qt::CaseInsensitive) != 0) continue;
                            record.in_file_set = true;
                            break;
                        }
                    }
                }
            }
        }
        m_check_handling_enabled = false;
        disconnect_subset_items();
        for (int row = 0; row < m_subset_model->rowCount(); ++row) set_row_checked(row, false);
        for (int row = 0; row < m_subset_model->rowCount(); ++row) {
            ARC_FILE_SUBSET const& record = (*m_records)[std::size_t(row)];
            if (m_custom ? record.in_custom_set : record.in_file_set) set_row_checked(row, true);
        }
        m_added_files.clear();
        update_totals();
        m_check_handling_enabled = true;
        connect_subset_items();
        resize_columns();
    });
}

void MDB_ADVANCED_ARCHIVE_DLG::switch_to_custom() {
    m_rebuild_enabled = false;
    m_file_set_id = "custom";
    m_custom = true;
    int const custom =
        m_ui.m_file_set_combo->findText(MDB_ARCHIVE_CUSTOM_SET, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The suppressed rebuild is for the index change; with none, nothing
    // is to be suppressed.
    if (custom == m_ui.m_file_set_combo->currentIndex())
        m_rebuild_enabled = true;
    else
        m_ui.m_file_set_combo->setCurrentIndex(custom);
}

void MDB_ADVANCED_ARCHIVE_DLG::sub_file_list_check_change() {
    mdb_guard([&] {
        m_export_needed = false;
        if (!m_check_handling_enabled) {
            resize_columns();
            return;
        }
        for (int row = 0; row < m_subset_model->rowCount(); ++row)
            (*m_records)[std::size_t(row)].in_custom_set = is_subset_checked(row);
        m_custom_selection_initialised = true;
        if (!m_custom) switch_to_custom();
        clear_file_list();
        AFCQ_WAIT_CURSOR wait;
        std::vector<std::string> files;
        for (ARC_FILE_SUBSET const& record : *m_records) {
            if (record.in_custom_set) {
                AFM_FILE_SUBSET* const subset = m_manager->get_file_subset(record.id);
                std::string const name = subset_name(subset, record);
                msg_vdebug_impl(MSG_D_LEVEL_2, "sub_file_list_check_change processing subset id(%s), ui_name(%s)",
                                record.id.c_str(), name.c_str());
                std::size_t const first = files.size();
                if (m_manager->get_files_to_archive(subset, files)) {
                    list_new_files(files, first);
                } else {
                    if (mdb_local(name).compare(MDB_ARCHIVE_DATABASE_SUBSET, Qt::CaseInsensitive) == 0)
                        m_export_needed = true;
                    msg_vdebug_impl(MSG_D_LEVEL_2,
                                    "sub_file_list_check_change for subset id(%s), ui_name(%s) - no files to archive",
                                    record.id.c_str(), name.c_str());
                }
            }
            for (QString const& added : m_added_files)
                if (!is_listed(added)) add_file_row(added);
        }
        update_totals();
        wait.end();
        resize_columns();
    });
}

void MDB_ADVANCED_ARCHIVE_DLG::add_button() {
    mdb_guard([&] {
        AFCQ_NATIVE_FILE_DLG chooser(this, "Select File", mdb_local(FIO_FILE_SYSTEM::current_directory()),
                                     tr("All Files (*.*)"));
        chooser.setFileMode(QFileDialog::ExistingFiles);
        chooser.setNameFilters({tr("All Files (*.*)")});
        if (chooser.exec() == 0) return;
        for (QString const& chosen : chooser.selectedFiles()) {
            QString const name = mdb_local(chosen.toLocal8Bit().toStdString());
            if (!m_custom) {
                for (ARC_FILE_SUBSET& record : *m_records) record.in_custom_set = record.in_file_set;
                m_custom_selection_initialised = true;
                switch_to_custom();
            }
            add_file_row(name);
            m_added_files.append(name);
        }
        update_totals();
        resize_columns();
    });
}

void MDB_ADVANCED_ARCHIVE_DLG::remove_button() {
    mdb_guard([&] {
        QModelIndexList const selected = m_ui.m_file_list_view->selectionModel()->selectedRows(0);
        if (selected.isEmpty()) return;
        std::vector<int> rows;
        for (QModelIndex const& index : selected) rows.push_back(m_proxy->mapToSource(index).row());
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (int const row : rows) {
            QStandardItem const* const item = m_file_list_model->item(row, 0);
            QString const name = item->text();
            m_total_size -= item->data(MDB_ARCHIVE_SIZE_ROLE).toULongLong();
            m_listed.remove_one(name);
            m_added_files.removeAll(name);
            m_file_list_model->removeRow(row);
        }
        if (!m_custom) {
            m_custom_selection_initialised = true;
            switch_to_custom();
        }
        update_totals();
        resize_columns();
    });
}

bool MDB_ADVANCED_ARCHIVE_DLG::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui.m_file_list_view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (m_ui.m_file_list_view->hasFocus()) remove_button();
        return true;
    }
    return AFCQ_DIALOG::eventFilter(watched, event);
}

void MDB_ADVANCED_ARCHIVE_DLG::update_filter(QString const& text) {
    mdb_guard([&] {
        QString pattern = text;
        pattern.replace("*", ".*");
        m_proxy->setFilterRegularExpression(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    });
}

void MDB_ADVANCED_ARCHIVE_DLG::sub_file_list_change() {
    mdb_guard([&] {
        QModelIndexList const rows = m_ui.m_subset_list->selectionModel()->selectedIndexes();
        if (rows.isEmpty()) return;
        m_ui.m_description_edit->clear();
        std::size_t const row = std::size_t(rows.first().row());
        if (row < m_records->size()) m_ui.m_description_edit->setPlainText(mdb_local((*m_records)[row].description));
    });
}

void MDB_ADVANCED_ARCHIVE_DLG::file_list_selection_change(QItemSelection const&, QItemSelection const&) {
    mdb_guard([&] { m_ui.m_remove_button->setEnabled(m_ui.m_file_list_view->selectionModel()->hasSelection()); });
}

void MDB_ADVANCED_ARCHIVE_DLG::help_button() {
    mdb_guard([&] { mdb_archive_show_help(metaObject()->className()); });
}

void MDB_ADVANCED_ARCHIVE_DLG::accept() {
    mdb_guard([&] {
        PROJ_PROJECT const* const project = mdb_get_current_project();
        std::string const dir = project != nullptr ? project->get_project_dir() : std::string();
        FIO_PATH const list(dir, MDB_ARCHIVE_FILE_LIST_NAME);
        if (FIO_FILE_SYSTEM::exists(list)) FIO_FILE_SYSTEM::remove(list);
        if (std::FILE* const file = FIO_FILE_SYSTEM::fopen(list, "wb")) {
            bool written = true;
            for (int row = 0; row < m_file_list_model->rowCount() && written; ++row) {
                QByteArray const name = m_file_list_model->item(row, 0)->text().toLocal8Bit();
                written =
                    std::fwrite(name.constData(), 1, std::size_t(name.size()), file) == std::size_t(name.size()) &&
                    std::fputc('\n', file) != EOF;
            }
            written = std::fflush(file) == 0 && written && std::ferror(file) == 0;
            bool const closed = std::fclose(file) == 0;
            // A cut list would archive the wrong files: say so and stay.
            if (!written || !closed) {
                FIO_FILE_SYSTEM::remove(list);
                msg_post(MSG_MDB::O::CANT_CREATE_OR_OVERWRITE_FILE(list.text()), nullptr);
                return;
            }
        }
        QDialog::accept();
    });
}
