// The IP regeneration dialog: its rows, filter, rules, notifications,
// actions, executor and entry points (see mdb_ip_regen_dlg.h).
#include "sys/mdb/mdb_ip_regen_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_path.h"
#include "platform/gen/gen_process.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/rdb/rdb_report.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/afm_archive_manager.h"
#include "platform/shell/ipman_ip_info.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/kui_frame.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_ip_upgrade_dlg.h"
#include "sys/mdb/mdb_ip_tree_filter.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_fit_layout.h"

#include <QAction>
#include <QBuffer>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardItem>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <queue>
#include <unordered_map>
#include <vector>

// Runs a dialog that lists a project's IP components as a tree and upgrades them, either the
// ticked rows together in a flow or one row in its editor. populate_ip_info() turns the IP
// manager's records into rows of a source model, a proxy filters and sorts them, and delegates
// draw the cells from item roles. Button states and the automatic upgrade look at the top-level
// rows the proxy shows. Notifications lock, reload or close the dialog. The two entry functions
// share one guarded pointer, so they bring an open dialog forward instead of making a second.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_ip_regen_dlg"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

constexpr int MDB_IP_ALL_FAMILIES = 73;
// Logical column numbers. They index MDB_HEADER_TEXTS and must match the item order in
// create_ip_info_item_list() and the column constants of the delegates. The family and description
// columns appear further down as plain 3 and 5, so a new column means changing those places too.
constexpr int MDB_COLUMN_ENTITY = 0;
constexpr int MDB_COLUMN_STATUS = 4;
constexpr int MDB_COLUMN_FILE = 6;
constexpr int MDB_COLUMN_STAGE = 7;
constexpr int MDB_COLUMN_AUTO_UPGRADE = 8;
constexpr int MDB_COLUMN_COUNT = 9;

const char* const MDB_HEADER_TEXTS[MDB_COLUMN_COUNT] = {
    "Entity",      "IP Component", "Version", "Device Family", "Regeneration\nStatus",
    "Description", "File",         "",        "Auto\nUpgrade"};

QPointer<MDB_IP_REGEN_DLG>& ip_regen_dlg() {
    // Created on first use. The QPointer becomes null by itself when the dialog is destroyed,
    // whether by closing or by an explicit delete, so nobody has to clear it.
    static QPointer<MDB_IP_REGEN_DLG> s_dlg;
    return s_dlg;
}

QString mdb_text(const std::string& bytes) { return QString::fromUtf8(bytes.data(), int(bytes.size())); }

bool mdb_nocase(const std::string& text, const char* other) { return stl_ascii_stricmp(text.c_str(), other) == 0; }

bool mdb_is_top_level(const IPMAN_IP_INFO& info) { return mdb_nocase(info.m_parent_entity_name, IPMAN_NA_STR); }

// The display name of an IP (column 1).
std::string mdb_display_name(const IPMAN_IP_INFO& info) {
    // The component's own name wins when there is one. Otherwise both system-integration tool
    // names give IPMAN_KSYS_SYS_STR, the platform builder gives IPMAN_PLAT_BUILDER_SYS_STR, and
    // another tool is shown under its own name.
    if (!info.m_component_name.empty() && info.m_component_name != IPMAN_NA_STR) return info.m_component_name;
    if (mdb_nocase(info.m_tool_name, IPMAN_KSYS_STR) || mdb_nocase(info.m_tool_name, IPMAN_KSYS_PP_STR))
        return IPMAN_KSYS_SYS_STR;
    if (!mdb_nocase(info.m_tool_name, IPMAN_PLAT_BUILDER_STR)) return info.m_tool_name;
    return IPMAN_PLAT_BUILDER_SYS_STR;
}

// The editor kind (role 257): the generator, with the system-integration
// tool's names turned into their stand-alone forms unless the IP is a system.
std::string mdb_editor_kind(const IPMAN_IP_INFO& info, const std::string& display_name) {
    // For a system the generator is kept as it is, which show_hierarchy() relies on to recognise a
    // parent whose children are listed. For anything else a generator of IPMAN_KSYS_STR becomes
    // IPMAN_KSYS_SA_STR.
    if (!mdb_nocase(display_name, IPMAN_KSYS_SYS_STR)) {
        if (mdb_nocase(info.m_generator, IPMAN_KSYS_STR)) return IPMAN_KSYS_SA_STR;
        if (mdb_nocase(info.m_generator, IPMAN_KSYS_PP_STR)) return IPMAN_KSYS_PP_SA_STR;
    }
    return info.m_generator;
}

QString mdb_version_text(const IPMAN_IP_INFO& info) {
    QString text = mdb_text(info.m_version);
    // A system shows no version number, but the "Pro" mark is added after the clearing. A version
    // "17.1" with the generator IPMAN_KSYS_PP_SA_STR reads "17.1 Pro", while a system whose tool
    // and generator are both IPMAN_KSYS_PP_STR reads just "Pro".
    if (info.m_tool_name == IPMAN_KSYS_STR || mdb_nocase(info.m_tool_name, IPMAN_KSYS_PP_STR)) text.clear();
    if (info.m_generator == IPMAN_KSYS_PP_SA_STR || mdb_nocase(info.m_generator, IPMAN_KSYS_PP_STR))
        text += text.isEmpty() ? "Pro" : " Pro";
    return text;
}

QString mdb_family_text(const IPMAN_IP_INFO& info) {
    QStringList parts;
    for (DEV_FAMILY_ENUM family : info.m_supported_families) {
        // The validity test comes first, so the trait and the name are asked only for a value the
        // family enum knows. A value that is neither a listed family nor MDB_IP_ALL_FAMILIES adds
        // nothing, and an IP with no usable value gets an empty cell.
        if (dstr_is_valid_dev_family_enum(family) &&
            !DEV_FAMILY_MANAGER::test_trait_of(family, DEV_FAMILY_TRAIT_NOT_LISTED))
            parts.append(mdb_text(dstr_get_user_string(family)));
        else if (static_cast<int>(family) == MDB_IP_ALL_FAMILIES)
            parts.append("All");
    }
    return parts.join(", ");
}

bool mdb_is_ksys_kind(const QString& kind) {
    const std::string bytes = kind.toUtf8().toStdString();
    // Systems and stand-alone components both count, because mdb_editor_kind() may have stored
    // either form.
    for (const char* name : {IPMAN_KSYS_STR, IPMAN_KSYS_SA_STR, IPMAN_KSYS_PP_STR, IPMAN_KSYS_PP_SA_STR})
        if (mdb_nocase(bytes, name)) return true;
    return false;
}

// The modification time in whole seconds.
long long mdb_modification_seconds(const std::string& path) {
    const FIO_STATUS status = FIO_FILE_SYSTEM::status(FIO_PATH(path));
    // floor() goes to the earlier second, so 100.9 gives 100 and 101.2 gives 101.
    // regenerate_tolvane_ip_core() compares a value from before the editor ran with one from after
    // it.
    return std::chrono::floor<std::chrono::seconds>(status.m_modification_time.time_since_epoch()).count();
}

// Posts the message and deletes it.
void mdb_show(MSG_POST* message) { msg_post(message, nullptr); }

// Whether `a` comes before `b` in a depth-first walk of the model in row
// order: their paths of row numbers from the top compare so.
bool mdb_comes_first(const QStandardItem* a, const QStandardItem* b) {
    // Collects row numbers from the item up to the top and then reverses them. The first child of
    // the third top-level row has the path {2, 0}, which sorts after its parent {2} and before the
    // next top-level row {3}, as in a depth-first walk.
    const auto path = [](const QStandardItem* item) {
        std::vector<int> rows;
        for (; item != nullptr; item = item->parent()) rows.push_back(item->row());
        return std::vector<int>(rows.rbegin(), rows.rend());
    };
    return path(a) < path(b);
}

}  // namespace

// ============================================================================
// The notification map
// ============================================================================

NTFQ_NOTIFY_MAP_ENTRY MDB_IP_REGEN_DLG::m_notify_map_entries[5] = {};
const NTFQ_NOTIFY_MAP MDB_IP_REGEN_DLG::m_notify_map = {NTFQ_NOTIFY_TARGET::get_base_notify_map(),
                                                        MDB_IP_REGEN_DLG::m_notify_map_entries};

// The message ids, looked up when the library is loaded.
struct MDB_IP_REGEN_NOTIFY_IDS {
    MDB_IP_REGEN_NOTIFY_IDS() {
        // Fills the entries, which start out zeroed. The object that runs this constructor is
        // defined after the array in the same source, so the array is initialised first and does
        // not wipe out what is filled in here.
        mdb_fill_ip_dialog_notify_map<MDB_IP_REGEN_DLG>(MDB_IP_REGEN_DLG::m_notify_map_entries);
    }
};

namespace {
MDB_IP_REGEN_NOTIFY_IDS s_notify_ids;
}  // namespace

const NTFQ_NOTIFY_MAP* MDB_IP_REGEN_DLG::get_notify_map() const { return &m_notify_map; }

// ============================================================================
// The proxy
// ============================================================================

MDB_IP_REGEN_MODEL::MDB_IP_REGEN_MODEL(QObject* parent) : AFCQ_TREE_FILTER_PROXY_MODEL(parent) {}

MDB_IP_REGEN_MODEL::~MDB_IP_REGEN_MODEL() = default;

void MDB_IP_REGEN_MODEL::set_filter_enum(MDB_IP_SHOW_ENUM filter) {
    // Stored before the reset, so a view that reads rows in answer to it already gets the new
    // filter. A reset also makes the views drop their selection and cell widgets; the delegates
    // build new widgets on the next paint.
    m_filter_enum = filter;
    beginResetModel();
    endResetModel();
}

bool MDB_IP_REGEN_MODEL::is_match_filter_enum(int row, const QModelIndex& parent) const {
    // This filter also accepts nested rows. The other ones refuse a row with a parent whatever its
    // stage, which leaves nested rows to the tree rule used by filterAcceptsRow().
    if (m_filter_enum == MDB_IP_SHOW_ALL) return true;
    const QModelIndex stage = sourceModel()->index(row, MDB_COLUMN_STAGE, parent);
    const int state = stage.data(MDB_IP_REGEN_ROLE_STAGE).toInt();
    const int flow = stage.data(MDB_IP_REGEN_ROLE_FLOW).toInt();
    if (parent.isValid()) return false;
    switch (m_filter_enum) {
        case MDB_IP_SHOW_REQUIRED:
            // The numbers are the converted ones of get_ip_state() and get_ip_flow(), not those in
            // the IP record. Stages 7 and 8 are neither required nor optional. A record with state
            // 7 and flow 4 is stored as stage 6 and flow 3, so it matches both the optional and
            // the upgradable filter.
            return state >= 0 && state <= 4;
        case MDB_IP_SHOW_OPTIONAL:
            return state == 5 || state == 6;
        case MDB_IP_SHOW_UPGRADABLE:
            return flow >= 3 && flow <= 8;
        default:
            return false;
    }
}

bool MDB_IP_REGEN_MODEL::filter_accepts_row_itself(int row, const QModelIndex& parent) const {
    if (!is_match_filter_enum(row, parent)) return false;
    const QList<int> columns = get_filter_column_list();
    // An empty pattern matches every search text: the texts need not be joined.
    if (!columns.isEmpty()) {
        if (filterRegularExpression().pattern().isEmpty()) return true;
        QString search;
        // The space after each text keeps the end of one column and the start of the next from
        // forming a word that is in neither. When the joined text does not match, the base class's
        // own test still decides.
        for (int column : columns) search += sourceModel()->index(row, column, parent).data().toString() + " ";
        if (search.contains(filterRegularExpression())) return true;
    }
    return QSortFilterProxyModel::filterAcceptsRow(row, parent);
}

bool MDB_IP_REGEN_MODEL::children_is_accepted(int row, const QModelIndex& parent) const {
    return mdb_ip_descendant_accepted(*sourceModel(), row, parent,
                                      [this](int r, const QModelIndex& p) { return filter_accepts_row_itself(r, p); });
}

bool MDB_IP_REGEN_MODEL::filterAcceptsRow(int row, const QModelIndex& parent) const {
    // Two tests go to the tree rule: the first is the stage filter together with the text search,
    // the second the stage filter alone.
    return mdb_ip_tree_row_shown(
        *sourceModel(), row, parent, [this](int r, const QModelIndex& p) { return filter_accepts_row_itself(r, p); },
        [this](int r, const QModelIndex& p) { return is_match_filter_enum(r, p); });
}

// ============================================================================
// The catalog listener
// ============================================================================

MDB_IP_REGEN_IPCATALOG_UPDATE_LISTENER::MDB_IP_REGEN_IPCATALOG_UPDATE_LISTENER() : QObject(nullptr) {}

MDB_IP_REGEN_IPCATALOG_UPDATE_LISTENER::~MDB_IP_REGEN_IPCATALOG_UPDATE_LISTENER() = default;

void MDB_IP_REGEN_IPCATALOG_UPDATE_LISTENER::on_ip_catalog_update_finished(bool change_occured) {
    // Only passes the event on as a signal, which lets the dialog connect to it like to any other
    // sender and drop the listener without the catalog holding a pointer to the dialog.
    emit ip_catalog_update_finished(change_occured);
}

// ============================================================================
// Construction
// ============================================================================

MDB_IP_REGEN_DLG::MDB_IP_REGEN_DLG(QWidget* parent) : AFCQ_DIALOG(parent, Qt::WindowFlags(1)) {
    setWindowTitle(tr("Upgrade IP Components"));
    resize(1000, 350);
    // Closing destroys the dialog and so empties the shared pointer of ip_regen_dlg(). Code that
    // keeps a plain pointer to the dialog must not use it after a close.
    setAttribute(Qt::WA_DeleteOnClose);

    // Has to run before the rest: the header, the filter columns and the filter bar's connections
    // use the view and the two models created here.
    setup_tree_view();

    IPCATALOG_VELMORA_IP_CATALOG_MANAGER* const catalog = IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false);
    // reject() and the destructor test the same condition before they unregister the listener.
    // When it does not hold here there is no listener, and a finished catalog update does not
    // reload the list.
    if (catalog != nullptr && catalog->is_ipcatalog_read_write_mutex_enabled()) {
        m_ipcatalog_listener = new MDB_IP_REGEN_IPCATALOG_UPDATE_LISTENER;
        catalog->add_ip_catalog_listener(m_ipcatalog_listener);
        afcq_safe_connect(m_ipcatalog_listener, SIGNAL(ip_catalog_update_finished(bool)), this,
                          SLOT(on_ip_catalog_update_finished(bool)));
    }

    setup_header();
    m_tree_model->clear_filter_column_list();
    // The text search covers columns 0 to 6. The items of the status and description columns have
    // no display text, their content being in roles of their own, so a search matches the entity,
    // name, version, family and file.
    for (int column = 0; column <= MDB_COLUMN_FILE; ++column) m_tree_model->insert_filter_column(column);

    auto* const intro_label = new QLabel(
        tr("The following IP components are used in your design. Kelvo recommends that you upgrade outdated "
           "components to the latest version.\nIP Upgrade requires the IP core's .kip%s or .ksys file within the "
           "original software-generated file structure.")
            .replace("%s", ", .ip,"),
        this);
    intro_label->setWordWrap(true);
    auto* const warning_label =
        new QLabel(tr("<font color=red>Warning: Upgrading IP components changes your design files.<br>Kelvo "
                      "recommends archiving your design in the version of Velmora that it was created with before "
                      "upgrading IP components.</font><br><br>Use the <B>Generate Simulator Script for IP</b> "
                      "button to generate a combined simulation script for all IP in your Velmora Sarnet project."),
                   this);
    warning_label->setWordWrap(true);
    m_port_diff_note_label =
        new QLabel(tr("Perform Automatic Upgrade will produce a 'ip_upgrade_port_diff_reports' folder next to the "
                      "project file with Port Diff Reports."),
                   this);
    m_port_diff_note_label->setWordWrap(true);
    // Stays hidden until fill_ip_info_to_tree() meets a record with flow 3 or 4.
    m_port_diff_note_label->hide();

    QLayout* const filter_layout = setup_filter_bar();
    MDB_CHECK(filter_layout != nullptr, "filter_layout != NULL");
    QLayout* const button_layout = setup_button_row();
    MDB_CHECK(button_layout != nullptr, "button_layout != NULL");

    auto* const layout = new QVBoxLayout(this);
    layout->addWidget(intro_label);
    layout->addLayout(filter_layout);
    layout->addWidget(m_tree_view);
    layout->addWidget(warning_label);
    layout->addWidget(m_port_diff_note_label);
    layout->addLayout(button_layout);
    // The list keeps five rows and the labels stay whole: the dialog grows
    // from its initial size where both do not fit.
    mdb_fit_layout(this, {m_tree_view});

    setup_actions();
}

void MDB_IP_REGEN_DLG::setup_tree_view() {
    m_tree_view = new AFCQ_TREE_VIEW(this);
    m_tree_view->setObjectName("mdb_ip_regen_tree_view");
    m_tree_model = new AFCQ_TREE_FILTER_MODEL(this);
    m_filter_model = new MDB_IP_REGEN_MODEL(this);
    m_filter_model->setSourceModel(m_tree_model);
    // The source model has to know its proxy because get_item_from_index() is called with indexes
    // of the proxy, which is what the view and the row loops below work with, and has to find the
    // source item behind them.
    m_tree_model->set_proxy_model(m_filter_model);
    m_tree_view->setModel(m_filter_model);
    // A view does not take ownership of its delegates, so they get the dialog as parent and live
    // as long as it does.
    m_tree_view->setItemDelegateForColumn(MDB_COLUMN_STATUS, new MDB_IP_REGEN_STATUS_DELEGATE(m_tree_view, this));
    m_tree_view->setItemDelegateForColumn(5, new MDB_IP_REGEN_DESCRIPTION_DELEGATE(m_tree_view, this));
    m_tree_view->setItemDelegateForColumn(MDB_COLUMN_STAGE, new MDB_IP_REGEN_STAGE_DELEGATE(this));
    m_tree_view->setItemDelegateForColumn(MDB_COLUMN_AUTO_UPGRADE,
                                          new MDB_IP_REGEN_AUTO_UPGRADE_DELEGATE(m_tree_view, m_tree_model, this));
    m_tree_view->set_style(1);
    m_tree_view->viewport()->setAutoFillBackground(false);
    m_tree_view->setWordWrap(true);
    m_tree_view->setSortingEnabled(true);
    // A double click opens the row's editor, so it must not expand or collapse the row as well.
    m_tree_view->setExpandsOnDoubleClick(false);
    m_tree_view->setUniformRowHeights(false);
    // The focus is framed around the current row: a cell framed on its own
    // is an empty box where it shows only an icon (the stage column, first).
    m_tree_view->setAllColumnsShowFocus(true);
    // Columns are fitted to the rows on screen, so that a fill's column
    // fitting does not grow with the list.
    m_tree_view->header()->setResizeContentsPrecision(0);

    afcq_safe_connect(m_tree_view, SIGNAL(clicked(QModelIndex)), this, SLOT(on_clicked_item(QModelIndex)));
    afcq_safe_connect(m_tree_view, SIGNAL(doubleClicked(const QModelIndex&)), this, SLOT(open_editor(QModelIndex)));
    afcq_safe_connect(m_tree_view->header(), SIGNAL(sectionClicked(int)), this, SLOT(change_sort_role(int)));
    afcq_safe_connect(m_filter_model, SIGNAL(filter_done()), this, SLOT(update_on_filter()));
    afcq_safe_connect(m_filter_model, SIGNAL(filter_cancel()), this, SLOT(update_on_filter()));
}

void MDB_IP_REGEN_DLG::setup_header() {
    for (int column = 0; column < MDB_COLUMN_COUNT; ++column) {
        auto* const item = new QStandardItem(tr(MDB_HEADER_TEXTS[column]));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_tree_model->setHorizontalHeaderItem(column, item);
    }
    QHeaderView* const header = m_tree_view->header();
    // Moves change only the position on screen. Afterwards the columns appear in the order 7, 8,
    // 0, 1, 2, 3, 4, 5, 6, while models, delegates and sorting go on using the logical numbers.
    // Turning off movable sections stops the user from dragging columns but does not stop these
    // calls, whatever the order.
    header->moveSection(header->visualIndex(MDB_COLUMN_STAGE), 0);
    header->moveSection(header->visualIndex(MDB_COLUMN_AUTO_UPGRADE), 1);
    header->setVisible(true);
    header->setSectionsMovable(false);
    // The family column is hidden and not left out, so the numbers of the columns after it stay
    // the same with either setting.
    m_tree_view->setColumnHidden(3, !cfg_is_on("IP_UPGRADE_DEVICE_FAMILY_BLOCKING", true));
}

QLayout* MDB_IP_REGEN_DLG::setup_filter_bar() {
    const auto tool_button = [this](const char* name, int icon, const QString& tooltip) {
        auto* const button = new QToolButton(this);
        button->setObjectName(name);
        button->setIcon(afcq_get_icon(icon));
        button->setToolTip(tooltip);
        button->setCheckable(true);
        return button;
    };
    m_show_all_button = tool_button("mdb_ip_show_all_button", 722, tr("All IP Components"));
    m_show_all_button->setText(tr("All"));
    m_show_all_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_show_required_button = tool_button("mdb_ip_show_required_button", 292, tr("Required Upgrade IP Components"));
    m_show_optional_button = tool_button("mdb_ip_show_optional_button", 281, tr("Optional Upgrade IP Components"));
    m_showall_upgrade_button =
        tool_button("mdb_ip_showall_upgrade_button", 293, tr("All IP Components With Available Upgrade"));
    // The "All" button shows text only and would otherwise not have the height of its icon
    // neighbours.
    m_show_all_button->setMinimumHeight(m_show_required_button->sizeHint().height());

    m_filter_button_group = new QButtonGroup(this);
    m_filter_button_group->setObjectName("mdb_ip_regen_filter_button_group");
    m_filter_button_group->setExclusive(true);
    // Each button's id is the filter value it stands for. filter_button_clicked() casts the id
    // straight back to MDB_IP_SHOW_ENUM, and filter_button() finds a button by it.
    m_filter_button_group->addButton(m_show_all_button, MDB_IP_SHOW_ALL);
    m_filter_button_group->addButton(m_show_required_button, MDB_IP_SHOW_REQUIRED);
    m_filter_button_group->addButton(m_show_optional_button, MDB_IP_SHOW_OPTIONAL);
    m_filter_button_group->addButton(m_showall_upgrade_button, MDB_IP_SHOW_UPGRADABLE);
    afcq_safe_connect(m_filter_button_group, SIGNAL(buttonClicked(int)), this, SLOT(filter_button_clicked(int)));

    m_filter_edit = new AFCQ_LINE_EDIT_FILTER(this);
    m_filter_edit->setObjectName("mdb_ip_regen_filter_edit");
    m_filter_icon = new QToolButton(m_filter_edit);
    MDB_CHECK(m_filter_icon != nullptr, "m_filter_icon != NULL");
    m_filter_icon->setObjectName("mdb_ip_regen__filter_icon");
    m_filter_icon->setIcon(afcq_get_icon(726));
    m_filter_icon->setCursor(Qt::ArrowCursor);
    const int frame_width = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    m_filter_icon->setStyleSheet(QString("QToolButton {border: none; margin:%1px;} ").arg(frame_width));
    // The icon sits at the left end of the edit's own row of buttons, in
    // the room its padding leaves, at its own size.
    if (auto* const row = qobject_cast<QBoxLayout*>(m_filter_edit->layout())) row->insertWidget(0, m_filter_icon);
    int own_buttons_width = 0;
    // Measured before the first of these buttons is hidden below, so its width is counted too.
    // With an icon 20 pixels wide and two buttons of 16 the edit gets 20 pixels of padding on the
    // left and 32 on the right, which keeps typed text clear of both.
    for (QToolButton* button : m_filter_edit->get_buttons()) own_buttons_width += button->sizeHint().width();
    m_filter_edit->setStyleSheet(QString("QLineEdit { padding-left: %1px; padding-right: %2px; } ")
                                     .arg(m_filter_icon->sizeHint().width())
                                     .arg(own_buttons_width));
    if (!m_filter_edit->get_buttons().isEmpty()) m_filter_edit->get_buttons().first()->hide();
    afcq_safe_connect(m_filter_edit, SIGNAL(textChanged(const QString&)), m_filter_model,
                      SLOT(regexp_filter(const QString&)));

    auto* const layout = new QHBoxLayout;
    layout->addWidget(m_show_all_button);
    layout->addWidget(m_show_required_button);
    layout->addWidget(m_show_optional_button);
    layout->addWidget(m_showall_upgrade_button);
    layout->addWidget(m_filter_edit);
    layout->addStretch();
    return layout;
}

QLayout* MDB_IP_REGEN_DLG::setup_button_row() {
    m_help_button = new QPushButton(tr("Help"), this);
    m_upgrade_button = new QPushButton(tr("Perform Automatic Upgrade"), this);
    m_editor_upgrade_button = new QPushButton(tr("Upgrade in Editor"), this);
    m_gssip_button = new QPushButton(tr("Generate Simulator Script for IP..."), this);
    m_close_button = new QPushButton(tr("Close"), this);
    // Nothing is listed or selected yet. From here on the first button follows the ticked rows and
    // the second the selected row, each through its own enable function.
    m_upgrade_button->setEnabled(false);
    m_editor_upgrade_button->setEnabled(false);
    KUI_MAIN_FRAME_WND* const frame = kui_get_main_frame_wnd();
    QAction* const script_action = frame != nullptr ? frame->get_generate_simulator_script_action() : nullptr;
    // The action's state is read once, while the dialog is built. A later click looks the action
    // up again in gssip_button_clicked() and does not depend on this pointer.
    m_gssip_button->setEnabled(script_action != nullptr && script_action->isEnabled());
    afcq_safe_connect(m_upgrade_button, SIGNAL(clicked()), this, SLOT(upgrade_clicked()));
    afcq_safe_connect(m_editor_upgrade_button, SIGNAL(clicked()), this, SLOT(editor_upgrade_clicked()));
    afcq_safe_connect(m_close_button, SIGNAL(clicked()), this, SLOT(reject()));
    afcq_safe_connect(m_gssip_button, SIGNAL(clicked()), this, SLOT(gssip_button_clicked()));

    auto* const layout = new QHBoxLayout;
    layout->setObjectName("bottom_button_layout");
    layout->addWidget(m_help_button);
    layout->addStretch();
    layout->addWidget(m_upgrade_button);
    layout->addWidget(m_editor_upgrade_button);
    layout->addWidget(m_gssip_button);
    layout->addWidget(m_close_button);
    return layout;
}

void MDB_IP_REGEN_DLG::setup_actions() {
    m_open_editor_action = new QAction(tr("Edit in Parameter Editor"), this);
    MDB_CHECK(m_open_editor_action != nullptr, "m_open_editor_action != NULL");
    m_select_all_action = new QAction(tr("Select all"), this);
    MDB_CHECK(m_select_all_action != nullptr, "m_select_all_action != NULL");
    m_deselect_all_action = new QAction(tr("Deselect all"), this);
    MDB_CHECK(m_deselect_all_action != nullptr, "m_deselect_all_action != NULL");
    m_remove_file_action = new QAction(tr("Remove IP Component from Project"), this);
    MDB_CHECK(m_remove_file_action != nullptr, "m_remove_file_action != NULL");
    afcq_safe_connect(m_open_editor_action, SIGNAL(triggered()), this, SLOT(do_open_editor()));
    afcq_safe_connect(m_select_all_action, SIGNAL(triggered()), this, SLOT(select_all()));
    afcq_safe_connect(m_deselect_all_action, SIGNAL(triggered()), this, SLOT(deselect_all()));
    afcq_safe_connect(m_remove_file_action, SIGNAL(triggered()), this, SLOT(do_file_remove()));
}

MDB_IP_REGEN_DLG::~MDB_IP_REGEN_DLG() {
    // Every way of ending comes here: no listener outlives its dialog.
    if (m_ipcatalog_listener != nullptr) {
        IPCATALOG_VELMORA_IP_CATALOG_MANAGER* const catalog = IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false);
        if (catalog != nullptr && catalog->is_ipcatalog_read_write_mutex_enabled())
            catalog->remove_ip_catalog_listener(m_ipcatalog_listener);
        // The listener was created without a parent, so nothing else frees it. If reject() has
        // already done so the pointer is null and this block is skipped.
        delete m_ipcatalog_listener;
        m_ipcatalog_listener = nullptr;
    }
}

QToolButton* MDB_IP_REGEN_DLG::filter_button(MDB_IP_SHOW_ENUM id) const {
    return qobject_cast<QToolButton*>(m_filter_button_group->button(id));
}

// ============================================================================
// The rows
// ============================================================================

int MDB_IP_REGEN_DLG::get_ip_state(const IPMAN_IP_INFO& info) {
    const int state = info.m_ip_state;
    // States 0 to 5 keep their number, 6 and 7 share stage 6, 8 becomes stage 7, and everything
    // else, negative values included, becomes stage 8, shown as up to date. Code that reads the
    // role must use these numbers, and code that reads the record must use the original ones.
    if (state >= 0 && state <= 5) return state;
    if (state == 6 || state == 7) return 6;
    if (state == 8) return 7;
    return 8;
}

int MDB_IP_REGEN_DLG::get_ip_flow(const IPMAN_IP_INFO& info) {
    // Flows 3 and 4 are merged, so each later one moves down by one: record flow 8 is stored as 7
    // and 9 as 8. Unknown values become 0, which the upgradable filter, starting at 3, does not
    // accept.
    switch (info.m_ip_flow) {
        case 1:
        case 2:
            return info.m_ip_flow;
        case 3:
        case 4:
            return 3;
        case 5:
            return 4;
        case 6:
            return 5;
        case 7:
            return 6;
        case 8:
            return 7;
        case 9:
            return 8;
        default:
            return 0;
    }
}

QList<QStandardItem*> MDB_IP_REGEN_DLG::create_ip_info_item_list(const IPMAN_IP_INFO& info) const {
    const auto create_tree_item = [](const QString& text) {
        auto* const item = new QStandardItem(text);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        return item;
    };
    const std::string display_name = mdb_display_name(info);
    const bool top_level = mdb_is_top_level(info);

    // Column 0: the entity.
    MDB_CHECK(!info.m_entity_name.empty(), "!entity_name.empty()");
    QStandardItem* const entity_item = create_tree_item(mdb_text(info.m_entity_name));
    MDB_CHECK(entity_item != nullptr, "entity_item != NULL");
    if (top_level) {
        const bool system =
            mdb_nocase(info.m_generator, IPMAN_KSYS_STR) || mdb_nocase(info.m_generator, IPMAN_KSYS_PP_STR);
        entity_item->setIcon(afcq_get_icon(system ? 526 : 80));
        if (system)
            entity_item->setToolTip(tr("Ksys System."));
        else if (mdb_nocase(info.m_generator, IPMAN_TOLVANE_STR) || mdb_nocase(info.m_generator, IPMAN_KSYS_SA_STR) ||
                 mdb_nocase(info.m_generator, IPMAN_KSYS_PP_SA_STR))
            entity_item->setToolTip(tr("Stand-alone IP component."));
    }
    // open_editor() and show_hierarchy() decide by this role and not by the name on screen.
    entity_item->setData(mdb_text(mdb_editor_kind(info, display_name)), MDB_IP_REGEN_ROLE_EDITOR_KIND);
    entity_item->setData(mdb_text(info.m_source_file), MDB_IP_REGEN_ROLE_SOURCE_FILE);

    // Column 1: the display name.
    QStandardItem* const name_item = create_tree_item(mdb_text(display_name));
    name_item->setData(mdb_text(info.m_tool_name), MDB_IP_REGEN_ROLE_IP_TOOL_NAME);

    QStandardItem* const version_item = create_tree_item(mdb_version_text(info));
    QStandardItem* const family_item = create_tree_item(mdb_family_text(info));

    // Column 4: the status of the last regeneration.
    QStandardItem* const status_item = create_tree_item(QString());
    // A result other than 2, 3 or 4 stores no status, so the status cell stays without a widget.
    // For a failure the record's flow picks the log: flow 7 with result 3 links to the parameter
    // editor's error log, flow 4 with result 3 to the system regeneration report.
    if (info.m_regen_result == 2) {
        status_item->setData(int(MDB_REGEN_STATUS_SUCCESS), MDB_IP_REGEN_ROLE_STATUS);
    } else if (info.m_regen_result == 3 || info.m_regen_result == 4) {
        const bool doravik = info.m_ip_flow >= 6 && info.m_ip_flow <= 9;
        status_item->setData(int(doravik ? MDB_REGEN_STATUS_FAILED_DORAVIK : MDB_REGEN_STATUS_FAILED_KSYS),
                             MDB_IP_REGEN_ROLE_STATUS);
    }
    if (!info.m_status_message.empty())
        status_item->setData(mdb_text(info.m_status_message), MDB_IP_REGEN_ROLE_STATUS_MESSAGE);

    // Column 5: the description, the details after a line break.
    QStandardItem* const description_item = create_tree_item(QString());
    description_item->setData(MDB_IP_UPGRADE_UTIL::get_ui_description_string(&info), MDB_IP_REGEN_ROLE_DESCRIPTION);

    // Column 6: the file.
    QStandardItem* const file_item = create_tree_item(mdb_text(info.m_source_file));
    file_item->setData(mdb_text(info.m_generation_file), MDB_IP_REGEN_ROLE_GENERATION_FILE);
    file_item->setToolTip(mdb_text(FIO_PATH(info.m_source_file).fullpath()));

    // Column 7: the stage.
    QStandardItem* const stage_item = create_tree_item(QString());
    stage_item->setData(get_ip_state(info), MDB_IP_REGEN_ROLE_STAGE);
    stage_item->setData(get_ip_flow(info), MDB_IP_REGEN_ROLE_FLOW);
    // This tests the record's own numbers, not the converted ones stored just above: the state 8
    // meant here is stored as stage 7, and the flow 5 as flow 4.
    const bool blocked = info.m_ip_state == 8 || info.m_ip_flow == 1 || info.m_ip_flow == 2 || info.m_ip_flow == 5 ||
                         info.m_manual_upgrade_blocked;
    stage_item->setData(blocked ? 1 : 0, MDB_IP_REGEN_ROLE_EDITOR_BLOCKED);
    stage_item->setData(info.m_no_longer_supported ? 0 : 1, MDB_IP_REGEN_ROLE_SUPPORTED);

    // Column 8: the automatic upgrade, for top-level IPs the flow takes.
    QStandardItem* const upgrade_item = create_tree_item(QString());
    if (info.m_parent_entity_name == IPMAN_NA_STR || info.m_parent_entity_name.empty()) {
        const int flow = info.m_ip_flow;
        // Flow 5 gets a choice here although its editor is blocked above, so it can only be
        // upgraded automatically. Flows 7 and 9 are the other way round: they get no box but may
        // open an editor. Flow 6 gets a box unless the state is 5.
        if (flow == 3 || flow == 4 || flow == 5 || flow == 8 || (flow == 6 && info.m_ip_state != 5))
            upgrade_item->setData(int(MDB_BOOLEAN_TRUE), MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
    }
    upgrade_item->setData(mdb_text(info.m_tool_name), MDB_IP_REGEN_ROLE_TOOL_NAME);

    // The order of this list is the column order, since appendRow() puts the first item in column
    // 0, the next in column 1 and so on.
    QList<QStandardItem*> items{entity_item,      name_item, version_item, family_item, status_item,
                                description_item, file_item, stage_item,   upgrade_item};
    for (QStandardItem* item : items) MDB_CHECK(item != nullptr, "item != NULL");
    // These states are the stages 0 to 4 that the "required" filter selects, so a required upgrade
    // shows in red across its whole row.
    if (info.m_ip_state < 5)
        for (QStandardItem* item : items) item->setForeground(QColor(Qt::red));
    return items;
}

bool MDB_IP_REGEN_DLG::show_hierarchy(const QStandardItem* parent_item) const {
    // The setting shows every nested IP. Without it only children of a parent whose stored kind is
    // IPMAN_KSYS_STR are listed, and a parent cell without a kind counts as IPMAN_NA_STR, which
    // hides its children.
    if (cfg_is_on("ip_show_doravik_hierarchy", false)) return true;
    MDB_CHECK(parent_item != nullptr, "parent_item != NULL");
    const QVariant kind = parent_item->data(MDB_IP_REGEN_ROLE_EDITOR_KIND);
    const std::string text = kind.isValid() ? kind.toString().toUtf8().toStdString() : std::string(IPMAN_NA_STR);
    return mdb_nocase(text, IPMAN_KSYS_STR);
}

void MDB_IP_REGEN_DLG::fill_ip_info_to_tree(const std::list<IPMAN_IP_INFO>& infos) {
    // The first column-0 cell of each entity name, depth first in row order.
    std::unordered_map<std::string, QStandardItem*> first_cell;
    const auto note_cell = [&](const std::string& name, QStandardItem* cell) {
        // emplace() leaves an existing entry alone and reports that through `added`. The entry is
        // then replaced only if the new cell stands earlier in the tree, so children go to the
        // topmost IP of their parent's name.
        auto [found, added] = first_cell.emplace(name, cell);
        if (!added && mdb_comes_first(cell, found->second)) found->second = cell;
    };
    std::vector<const IPMAN_IP_INFO*> pending;
    bool port_diff = false;
    for (const IPMAN_IP_INFO& info : infos) {
        if (info.m_ip_flow == 3 || info.m_ip_flow == 4) port_diff = true;
        if (info.m_parent_entity_name != IPMAN_NA_STR) {
            // Keeps a pointer into the caller's list, which is not changed while this function
            // runs.
            pending.push_back(&info);
            continue;
        }
        const QList<QStandardItem*> row = create_ip_info_item_list(info);
        m_tree_model->appendRow(row);
        note_cell(info.m_entity_name, row.first());
    }

    // Each round takes the first pending record whose parent is in the tree:
    // those wait, by position, in `ready`; the others wait under their
    // parent's name until a cell of that name is added.
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> ready;
    std::unordered_map<std::string, std::vector<size_t>> waiting;
    for (size_t i = 0; i < pending.size(); ++i) {
        // Example: with A at the top level and the pending records 0 (C under B) and 1 (B under
        // A), only position 1 is ready and 0 waits under "B". Placing B moves 0 into the queue,
        // and C is placed next, although it came first in the list.
        if (first_cell.count(pending[i]->m_parent_entity_name) != 0)
            ready.push(i);
        else
            waiting[pending[i]->m_parent_entity_name].push_back(i);
    }
    // Ends when nothing more can be placed. A record whose parent never appears, or two records
    // that name each other as parent, stay in `waiting` and are not listed, so such input cannot
    // make the loop run forever.
    while (!ready.empty()) {
        const IPMAN_IP_INFO& info = *pending[ready.top()];
        ready.pop();
        // Looked up when the record is placed and not when it was queued, because a cell added in
        // between may stand earlier in the tree and have taken over the parent's name.
        QStandardItem* const parent_item = first_cell.at(info.m_parent_entity_name);
        MDB_CHECK(parent_item != nullptr, "parent_item != NULL");
        // A record skipped here does not enter first_cell, so the records waiting under its name
        // stay out of the list too, unless another IP of that name is placed.
        if (!show_hierarchy(parent_item)) continue;
        const QList<QStandardItem*> row = create_ip_info_item_list(info);
        parent_item->appendRow(row);
        // Has to be asked before note_cell() adds the name. Records can wait only under a name
        // that has no cell yet, so the waiting list is released once, by the first cell of that
        // name.
        const bool new_name = first_cell.count(info.m_entity_name) == 0;
        note_cell(info.m_entity_name, row.first());
        if (new_name) {
            const auto unlocked = waiting.find(info.m_entity_name);
            if (unlocked != waiting.end()) {
                for (size_t position : unlocked->second) ready.push(position);
                waiting.erase(unlocked);
            }
        }
    }

    // isHidden() tells whether the label itself was hidden. A test for visibility would not do,
    // because the first fill happens before the dialog is shown, when none of its children is
    // visible.
    if (m_port_diff_note_label->isHidden() && port_diff) m_port_diff_note_label->show();
    resize_columns();
    // The stage role holds ints, so the rows sort by number and those with the lowest stages, the
    // required upgrades, come first. The cells have no text to sort by. The role is set first so
    // that sort() already uses it.
    m_filter_model->setSortRole(MDB_IP_REGEN_ROLE_STAGE);
    m_filter_model->sort(MDB_COLUMN_STAGE, Qt::AscendingOrder);
}

void MDB_IP_REGEN_DLG::resize_columns() {
    QHeaderView* const header = m_tree_view->header();
    // Taken from the first dialog of the process; later dialogs reuse them.
    static const int entity_size = header->sectionSize(0) * 5 / 3;
    // These are read before the fitting below changes the widths, and a static is set only once,
    // so reloads do not scale a width that has been scaled already. In whole numbers a section of
    // 100 pixels gives 66 here and 166 for the entity column.
    static const int upgrade_size = header->sectionSize(8) * 2 / 3;
    static const int status_size = header->sectionSize(4) * 6 / 5;
    static const int family_size = header->sectionSize(3);
    static const int descr_size = header->sectionSize(5) * 2;
    static const int file_size = header->sectionSize(6) * 3 / 2;
    // Fits every column, after which six get their kept widths back. Columns 1, 2 and 7 are the
    // ones that keep the fitted width.
    header->resizeSections(QHeaderView::ResizeToContents);
    header->resizeSection(4, status_size);
    header->resizeSection(8, upgrade_size);
    header->resizeSection(0, entity_size);
    header->resizeSection(3, family_size);
    header->resizeSection(5, descr_size);
    header->resizeSection(6, file_size);
    // The kept widths are the least: a header text wider than its kept
    // width widens its column, as the list scrolls sideways.
    mdb_fit_header_texts(header);
}

void MDB_IP_REGEN_DLG::change_sort_role(int logical_index) {
    mdb_guard([&] {
        // Cells of the stage column have no text, so sorting them by display text would not order
        // them. Every other column sorts by what it shows.
        m_filter_model->setSortRole(logical_index == MDB_COLUMN_STAGE ? int(MDB_IP_REGEN_ROLE_STAGE)
                                                                      : int(Qt::DisplayRole));
    });
}

void MDB_IP_REGEN_DLG::populate_ip_info() {
    IPMAN_IP_INFO_MANAGER* const manager = IPMAN_IP_INFO_MANAGER::get_ip_info_manager();
    MDB_CHECK(manager != nullptr, "ip_info_mgr != NULL");
    std::list<IPMAN_IP_INFO> infos;
    // The rows are appended to those already present, so the model must be empty: the entry
    // functions call this on a new dialog, and reload_dialog() removes the old rows first. Without
    // any record the list stays as it is and the upgrade button is worked out anyway.
    manager->get_all_ip_infos(infos);
    if (!infos.empty()) fill_ip_info_to_tree(infos);
    enable_update_button_by_checkstate();
}

void MDB_IP_REGEN_DLG::reload_dialog() {
    // A reload asked for while another is filling the tree is dropped, since it would remove rows
    // that the outer one still holds pointers to.
    if (m_reload_in_progress) return;
    m_reload_in_progress = true;
    // Removing the source rows also drops the rows the filters hide.
    m_tree_model->removeRows(0, m_tree_model->rowCount());
    try {
        populate_ip_info();
    } catch (...) {
        // Cleared on this path as well; a flag left set would make every later reload return at
        // once. The exception then goes on to the caller's guard.
        m_reload_in_progress = false;
        throw;
    }
    m_reload_in_progress = false;
}

bool MDB_IP_REGEN_DLG::need_show_dlg() const {
    IPMAN_IP_INFO_MANAGER* const manager = IPMAN_IP_INFO_MANAGER::get_ip_info_manager();
    MDB_CHECK(manager != nullptr, "ip_info_mgr != NULL");
    std::list<IPMAN_IP_INFO> auto_regen, listed, rest;
    manager->get_ip_info_lists(auto_regen, listed, rest);
    // Only the second list decides; IPs in the other two do not bring up the dialog by themselves.
    return !listed.empty();
}

// ============================================================================
// Rules
// ============================================================================

bool MDB_IP_REGEN_DLG::is_auto_upgrade_ticked(const QModelIndex& index) const {
    const QVariant choice = index.sibling(index.row(), MDB_COLUMN_AUTO_UPGRADE).data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
    // The validity test matters because MDB_BOOLEAN_TRUE is 0: a row that takes no choice has no
    // value, toInt() gives 0 for it, and it would otherwise count as ticked.
    return choice.isValid() && choice.toInt() == MDB_BOOLEAN_TRUE;
}

bool MDB_IP_REGEN_DLG::is_auto_upgrade_enabled(const QModelIndex& index) const {
    const QVariant tool = index.sibling(index.row(), MDB_COLUMN_AUTO_UPGRADE).data(MDB_IP_REGEN_ROLE_TOOL_NAME);
    // A row without a tool name is not offered for the automatic upgrade. The name test is the one
    // the cell's delegate uses to disable the box, so the button and the box agree.
    if (!tool.isValid()) return false;
    return !is_standard_ksys_system_tool_name(tool.toString().toUtf8().constData());
}

void MDB_IP_REGEN_DLG::set_auto_upgrade_status_all(MDB_BOOLEAN_ENUM value) {
    // Items are collected first: a change may re-sort the proxy.
    std::vector<QStandardItem*> items;
    // Walks the top-level rows the proxy shows. Rows hidden by a filter keep their choice, so
    // "Select all" under a filter ticks only what the user can see.
    for (int row = 0; row < m_filter_model->rowCount(); ++row)
        if (QStandardItem* item =
                m_tree_model->get_item_from_index(m_filter_model->index(row, MDB_COLUMN_AUTO_UPGRADE)))
            items.push_back(item);
    for (QStandardItem* item : items)
        if (item->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).isValid())
            item->setData(int(value), MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
    enable_update_button_by_checkstate();
}

void MDB_IP_REGEN_DLG::select_all() {
    mdb_guard([&] { set_auto_upgrade_status_all(MDB_BOOLEAN_TRUE); });
}

void MDB_IP_REGEN_DLG::deselect_all() {
    mdb_guard([&] { set_auto_upgrade_status_all(MDB_BOOLEAN_FALSE); });
}

void MDB_IP_REGEN_DLG::enable_update_button_by_checkstate() {
    mdb_guard([&] {
        bool any = false;
        if (!flow_is_active()) {
            // One row that is both allowed and ticked is enough, so the loop stops there. Only
            // rows on show count, the same set upgrade_clicked() runs; that is why the filter
            // slots call this function again.
            for (int row = 0; row < m_filter_model->rowCount() && !any; ++row) {
                const QModelIndex index = m_filter_model->index(row, 0);
                any = is_auto_upgrade_enabled(index) && is_auto_upgrade_ticked(index);
            }
        }
        m_upgrade_button->setEnabled(any);
    });
}

bool MDB_IP_REGEN_DLG::allow_open_editor(const QModelIndex& index) const {
    // Refused while an editor or a flow runs, because either may change the files and the rows
    // behind this index.
    if (m_manual_run_in_progress || flow_is_active() || !index.isValid()) return false;
    const QString file = index.sibling(index.row(), MDB_COLUMN_FILE).data().toString();
    if (file.isEmpty() || file == QString::fromUtf8(IPMAN_NA_STR)) return false;
    // The blocked role is set for each row in create_ip_info_item_list(). A missing value reads as
    // 0, which means not blocked.
    return index.sibling(index.row(), MDB_COLUMN_STAGE).data(MDB_IP_REGEN_ROLE_EDITOR_BLOCKED).toInt() == 0;
}

bool MDB_IP_REGEN_DLG::allow_remove(const QModelIndex& index) const {
    if (m_manual_run_in_progress || flow_is_active() || !index.isValid()) return false;
    // Only top-level IPs can be removed; a nested one belongs to its parent.
    return !index.parent().isValid();
}

void MDB_IP_REGEN_DLG::enable_editor_button_by_selected_index(const QModelIndex& index) {
    mdb_guard([&] { m_editor_upgrade_button->setEnabled(!flow_is_active() && allow_open_editor(index)); });
}

void MDB_IP_REGEN_DLG::on_clicked_item(const QModelIndex& index) {
    mdb_guard([&] {
        enable_update_button_by_checkstate();
        enable_editor_button_by_selected_index(index);
        // The focus goes to the upgrade button after both button states are up to date, since a
        // disabled widget does not take it.
        m_upgrade_button->setFocus(Qt::OtherFocusReason);
    });
}

QModelIndex MDB_IP_REGEN_DLG::first_selected_row() const {
    // selectedRows(0) gives the column-0 index of each row that is selected in full. The first one
    // is not necessarily the topmost, and the editor and remove actions work on this one row only.
    const QModelIndexList rows = m_tree_view->selectionModel()->selectedRows(0);
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

void MDB_IP_REGEN_DLG::enable_widget_controls(bool enabled) {
    // Switches everything that could start an action on the rows or change them, including Close.
    // The two upgrade buttons are not simply switched on again afterwards: their state is worked
    // out from the ticks and the selection, so a row that may not be edited does not get an active
    // button.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_tree_view, m_show_all_button, m_show_required_button, m_show_optional_button,
                                         m_showall_upgrade_button, m_filter_edit, m_close_button})
        widget->setEnabled(enabled);
    for (QAction* action : {m_open_editor_action, m_select_all_action, m_deselect_all_action})
        action->setEnabled(enabled);
    if (!enabled) {
        m_upgrade_button->setEnabled(false);
        m_editor_upgrade_button->setEnabled(false);
        return;
    }
    enable_update_button_by_checkstate();
    if (m_tree_view->selectionModel()->hasSelection()) enable_editor_button_by_selected_index(first_selected_row());
}

void MDB_IP_REGEN_DLG::filter_button_clicked(int id) {
    mdb_guard([&] {
        m_filter_model->set_filter_enum(static_cast<MDB_IP_SHOW_ENUM>(id));
        // The automatic upgrade takes only rows on show, so a new filter can bring in the last
        // ticked row or take it away.
        enable_update_button_by_checkstate();
    });
}

void MDB_IP_REGEN_DLG::update_on_filter() {
    mdb_guard([&] {
        // The reset drops the selection and the cell widgets of the old rows; the delegates create
        // the widgets again as the rows are painted.
        m_tree_view->reset();
        enable_update_button_by_checkstate();
    });
}

void MDB_IP_REGEN_DLG::set_selected_entity(const QString& entity) {
    int found = -1;
    // Compares with top-level entities in the source model, so a filter cannot hide the row from
    // the search. The first exact match wins, and without one the function returns before it
    // touches any tick.
    for (int row = 0; row < m_tree_model->rowCount() && found < 0; ++row) {
        const QStandardItem* const item = m_tree_model->item(row, MDB_COLUMN_ENTITY);
        if (item != nullptr && item->text() == entity) found = row;
    }
    if (found < 0) return;
    QStandardItem* const current_item = m_tree_model->item(found, MDB_COLUMN_ENTITY);
    MDB_CHECK(current_item != nullptr, "current_item != NULL");
    // All ticks go first, then the wanted row's is set again, so that an upgrade started now takes
    // this IP alone.
    set_auto_upgrade_status_all(MDB_BOOLEAN_FALSE);
    QStandardItem* const upgrade_item = m_tree_model->item(found, MDB_COLUMN_AUTO_UPGRADE);
    if (upgrade_item != nullptr && upgrade_item->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).isValid())
        upgrade_item->setData(int(MDB_BOOLEAN_TRUE), MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
    // Mapped after the ticks have changed, because a change may move rows in the proxy and an
    // index taken earlier could point to another row.
    const QModelIndex view_index = m_filter_model->mapFromSource(current_item->index());
    m_tree_view->scrollTo(view_index);
    m_tree_view->selectionModel()->select(view_index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    enable_update_button_by_checkstate();
    enable_editor_button_by_selected_index(view_index);
}

void MDB_IP_REGEN_DLG::update_item_status(const QString& file, MDB_REGEN_STATUS_ENUM status, const QString& message) {
    for (int row = 0; row < m_tree_model->rowCount(); ++row) {
        const QStandardItem* const file_cell = m_tree_model->item(row, MDB_COLUMN_FILE);
        // The file text is the key: `file` has to be exactly what column 6 shows. Only top-level
        // rows are searched, the first match is updated, and a file that is not listed changes
        // nothing. Working on the source model keeps the row numbers steady if the proxy sorts
        // again.
        if (file_cell == nullptr || file_cell->text() != file) continue;
        QStandardItem* const file_item = m_tree_model->item(row, MDB_COLUMN_STATUS);
        MDB_CHECK(file_item != nullptr, "file_item != NULL");
        file_item->setData(int(status), MDB_IP_REGEN_ROLE_STATUS);
        file_item->setData(message, MDB_IP_REGEN_ROLE_STATUS_MESSAGE);
        return;
    }
}

// ============================================================================
// Notifications, the catalog, closing, the context menu
// ============================================================================

bool MDB_IP_REGEN_DLG::ntfq_msg_acf_assignments_changed(unsigned long, bool) {
    mdb_guard([&] {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        if (acf == nullptr) return;
        for (auto it = acf->get_change_list_begin_iter(); it != acf->get_change_list_end_iter(); ++it) {
            ACF_ASSIGNMENT* const assignment = *it;
            if (assignment == nullptr) continue;
            // One matching change is enough. A reload reads all IPs again, so the loop stops after
            // it and does not rebuild the list once per assignment.
            if (assignment->test_trait_of(ACF_VARIABLE_TRAIT_TYPE_ENUM(3)) ||
                static_cast<int>(assignment->get_type()) == 383) {
                reload_dialog();
                break;
            }
        }
    });
    return true;
}

bool MDB_IP_REGEN_DLG::ntfq_msg_post_notify_project_close(unsigned long, bool) {
    // With the delete-on-close attribute this also ends the dialog's life, so no rows of a closed
    // project stay on screen.
    mdb_guard([&] { close(); });
    return true;
}

bool MDB_IP_REGEN_DLG::ntfq_msg_post_notify_flow_start(unsigned long, bool) {
    // The running flow may rewrite the listed IPs, so ticks, filters and editing stay locked until
    // the finish notification unlocks them.
    mdb_guard([&] { enable_widget_controls(false); });
    return true;
}

bool MDB_IP_REGEN_DLG::ntfq_msg_post_notify_flow_finish(unsigned long, bool) {
    mdb_guard([&] { enable_widget_controls(true); });
    return true;
}

void MDB_IP_REGEN_DLG::on_ip_catalog_update_finished(bool) {
    // The argument is ignored: the list is rebuilt even when the update reports no change.
    mdb_guard([&] { reload_dialog(); });
}

void MDB_IP_REGEN_DLG::reject() {
    mdb_guard([&] {
        IPCATALOG_VELMORA_IP_CATALOG_MANAGER* const catalog = IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false);
        // The pointer is set to null after the delete so that the destructor, which runs later,
        // does not free the listener again. If the condition does not hold here, the listener is
        // left to the destructor.
        if (catalog != nullptr && catalog->is_ipcatalog_read_write_mutex_enabled() && m_ipcatalog_listener != nullptr) {
            // Unregistered first, so no notification can reach the listener
            // while it is freed.
            catalog->remove_ip_catalog_listener(m_ipcatalog_listener);
            delete m_ipcatalog_listener;
            m_ipcatalog_listener = nullptr;
        }
        QDialog::reject();
    });
}

QList<QAction*> MDB_IP_REGEN_DLG::prepare_context_menu() {
    const QModelIndex first = first_selected_row();
    m_open_editor_action->setEnabled(allow_open_editor(first));
    m_remove_file_action->setEnabled(allow_remove(first));
    // contextMenuEvent() picks the actions by position: 0 becomes the default entry, 1 follows it,
    // and 2 and 3 go below the separator. A change of order here changes the menu.
    return {m_open_editor_action, m_remove_file_action, m_select_all_action, m_deselect_all_action};
}

void MDB_IP_REGEN_DLG::contextMenuEvent(QContextMenuEvent* event) {
    mdb_guard([&] {
        if (!m_tree_view->selectionModel()->hasSelection()) return;
        const QList<QAction*> actions = prepare_context_menu();
        QMenu menu(this);
        menu.addAction(actions[0]);
        menu.setDefaultAction(actions[0]);
        menu.addAction(actions[1]);
        menu.addSeparator();
        menu.addAction(actions[2]);
        menu.addAction(actions[3]);
        // Blocks until the menu closes, and a chosen action's slot runs inside this call. The menu
        // is a local object, so it is gone when the event has been handled.
        menu.exec(event->globalPos());
    });
}

void MDB_IP_REGEN_DLG::gssip_button_clicked() {
    mdb_guard([&] {
        KUI_MAIN_FRAME_WND* const frame = kui_get_main_frame_wnd();
        if (frame == nullptr || frame->get_generate_simulator_script_action() == nullptr) return;
        frame->get_generate_simulator_script_action()->activate(QAction::Trigger);
    });
}

// ============================================================================
// Actions
// ============================================================================

void MDB_IP_REGEN_DLG::upgrade_clicked() {
    mdb_guard([&] {
        if (flow_is_active()) {
            mdb_show(MSG_MDB::O::CANNOT_RUN_IP_UPGRADE_FLOW());
            return;
        }
        // Rows are read first: a status change may re-sort the proxy.
        QStringList keys;
        std::string files;
        for (int row = 0; row < m_filter_model->rowCount(); ++row) {
            const QModelIndex index = m_filter_model->index(row, 0);
            // The same two tests decide whether the button is enabled, so the button and the run
            // agree on the rows. Nested rows are not visited.
            if (!is_auto_upgrade_enabled(index) || !is_auto_upgrade_ticked(index)) continue;
            const QModelIndex file = index.sibling(row, MDB_COLUMN_FILE);
            if (m_tree_model->get_item_from_index(file) == nullptr) continue;
            keys.append(file.data().toString());
            // Two rows with the generation files a.ip and b.ip give "a.ip;b.ip;", and the last
            // semicolon is taken off before the run. The file shown in column 6 serves as the key
            // for the status, the generation file goes to the flow.
            files += file.data(MDB_IP_REGEN_ROLE_GENERATION_FILE).toString().toUtf8().toStdString() + ";";
        }
        for (const QString& key : keys) update_item_status(key, MDB_REGEN_STATUS_REGENERATING, QString(""));
        // repaint() draws at once. A mere update() would wait for the event loop, and the
        // "Regenerating" cells might not appear before the flow has started.
        repaint();
        if (files.empty()) return;
        files.pop_back();
        run_ip_regen_flow(files);
    });
}

void MDB_IP_REGEN_DLG::run_ip_regen_flow(const std::string& files) {
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "acf_mgr != NULL");
    // Pending project changes are written before the flow starts. If the write lock is refused,
    // the run goes on with the files as they are on disk.
    if (acf->write_lock(true)) {
        acf->update_project_files(true, nullptr);
        acf->write_unlock(true);
    }
    bool read_locked_here = false;
    // Taken only if neither lock is held, and released below only if it was taken here, so a lock
    // that belongs to the caller survives the run.
    if (!acf->is_read_locked() && !acf->is_write_locked()) read_locked_here = acf->read_lock(true);
    flow_execute(FSTR_FLOW_APP_NAME_IPRGEN, "", std::vector<std::string>{files}, nullptr, false, 0, 3);
    if (read_locked_here) acf->read_unlock();
    // The active revision's VLNV comes from the database manager, which
    // answers it for this library (the design-database root is not loaded).
    DBMUI_MANAGER* const dbmui = DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY);
    MDB_CHECK(dbmui != nullptr, "dbmui_mgr != NULL");
    const KDB_VLNV vlnv = dbmui->get_revision_vlnv(acf->get_active_revision_name());
    RDB_REPORT::set_kdb_path(KDB_PATH(
        {vlnv.get_element(0), vlnv.get_element(1), vlnv.get_element(2), vlnv.get_element(3), "source", "", ""}));
    IPMAN_IP_INFO_MANAGER* const manager = IPMAN_IP_INFO_MANAGER::get_ip_info_manager();
    MDB_CHECK(manager != nullptr, "ip_info_mgr != NULL");
    // The manager reads the results of the run before synchronize() is called, so a reload that
    // this may set off already finds the new records.
    manager->refresh_ip_infos(false);
    acf->synchronize();
}

void MDB_IP_REGEN_DLG::editor_upgrade_clicked() {
    mdb_guard([&] {
        const QModelIndex first = first_selected_row();
        if (first.isValid()) open_editor(first);
    });
}

void MDB_IP_REGEN_DLG::do_open_editor() {
    mdb_guard([&] { open_editor(first_selected_row()); });
}

QString MDB_IP_REGEN_DLG::migration_notice_text() {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is turned into PNG bytes in memory and put into the text as base64, so the
    // message box needs no image file on disk.
    afcq_get_picture(21).save(&buffer, "PNG");
    return QString(
               "This IP core is no longer supported by the old wizard.<br><br><br>Migration Steps:<ul><li> The "
               "old wizard will launch.  If you see a device selector, uncheck the <b>Match project/default</b> "
               "option and select the target device family for your Velmora project. </li>") +
           "<img src=\"data:image/png;base64," + QString::fromLatin1(png.toBase64()) + "\"/>" +
           "<li> Click <b>Finish</b>.  This will start migration which will perform a best-effort mapping from your "
           "old IP component to the new one. </li><li> The IP Parameter Editor will be launched with your mapped "
           "parameters and settings.  Verify the parameters are correct and click <b>Finish</b>. </li><ul><li> You "
           "may see changes in parameters, ports, or functionality of the IP core.  Review the new parameter "
           "settings and generated HDL for correctness. </li></ul></ul>";
}

bool MDB_IP_REGEN_DLG::show_upgrade_dialog_if_necessary(const QModelIndex& index) {
    const int flow = index.sibling(index.row(), MDB_COLUMN_STAGE).data(MDB_IP_REGEN_ROLE_FLOW).toInt();
    // These are converted flows: 7 and 8 stand for the record's flows 8 and 9. Other flows go on
    // without a question, while Cancel gives false and makes open_editor() stop before it changes
    // anything.
    if (flow != 7 && flow != 8) return true;
    QMessageBox box(QMessageBox::Information, tr("Upgrade IP Components"), migration_notice_text(),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    return box.exec() == QMessageBox::Ok;
}

void MDB_IP_REGEN_DLG::open_editor(const QModelIndex& index) {
    mdb_guard([&] {
        if (!allow_open_editor(index)) return;
        const QModelIndex entity = index.sibling(index.row(), MDB_COLUMN_ENTITY);
        const QModelIndex file = index.sibling(index.row(), MDB_COLUMN_FILE);
        if (m_tree_model->get_item_from_index(entity) == nullptr || m_tree_model->get_item_from_index(file) == nullptr)
            return;
        // Read before anything runs: a reload replaces the rows.
        const QString key = file.data().toString();
        const QString generation_file = file.data(MDB_IP_REGEN_ROLE_GENERATION_FILE).toString();
        const QString kind = entity.data(MDB_IP_REGEN_ROLE_EDITOR_KIND).toString();
        // The message box runs its own event loop, in which the list may be reloaded. From here on
        // only the strings copied above are used, not the index.
        if (!show_upgrade_dialog_if_necessary(index)) return;
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        std::string directory = acf != nullptr && acf->is_project_open() ? acf->get_project_path() : std::string();
        // The project path may come with or without a closing slash; one is added only where it is
        // missing. Without an open project the directory stays empty and the generation file's
        // path is used on its own.
        if (!directory.empty() && directory.back() != '/') directory += '/';
        const std::string path = FIO_PATH(directory, generation_file.toLocal8Bit().toStdString()).fullpath();
        // Systems and stand-alone Ksys components open as a file in the main window. Every other
        // kind goes to the parameter editor, during which the dialog is locked. A system is
        // registered only when its file did open.
        if (mdb_is_ksys_kind(kind)) {
            if (regenerate_ksys_component(path, key)) {
                IPMAN_IP_INFO_MANAGER* const manager = IPMAN_IP_INFO_MANAGER::get_ip_info_manager();
                MDB_CHECK(manager != nullptr, "ip_info_mgr != NULL");
                manager->register_opened_system(generation_file.toUtf8().toStdString());
            }
            return;
        }
        regenerate_tolvane_ip_core(path, key);
    });
}

bool MDB_IP_REGEN_DLG::check_is_valid_ksys_file(const std::string& path, QString& text) {
    // The file type is tested before the file is looked for, so a wrong type is reported even if
    // the file is missing. `text` is set only when the result is false.
    if (!IPMAN_UTILS::is_ksys_editable_file(path)) {
        text = tr("The file is not supported by Ksys.");
        return false;
    }
    if (!FIO_FILE_SYSTEM::exists(FIO_PATH(path))) {
        text = tr("The file path is invalid.");
        return false;
    }
    return true;
}

bool MDB_IP_REGEN_DLG::regenerate_ksys_component(const std::string& path, const QString& key) {
    QString text;
    if (!check_is_valid_ksys_file(path, text)) {
        update_item_status(key, MDB_REGEN_STATUS_FAILED, text);
        return false;
    }
    KUI_FRAME_MGR* const frame_mgr = KUI_FRAME_MGR::get_frame_mgr();
    MDB_CHECK(frame_mgr != nullptr, "frame_mgr != NULL");
    // The bytes are decoded with the local 8-bit encoding because open_editor() used it to build
    // the path; another one would break names with non-ASCII characters.
    return frame_mgr->open_file(QString::fromLocal8Bit(path.c_str()), false, false, true);
}

void MDB_IP_REGEN_DLG::regenerate_tolvane_ip_core(const std::string& path, const QString& key) {
    IPMAN_FAIL_REGEN_TYPE fail_type = IPMAN_FAIL_REGEN_NONE;
    // Zero means that the file is valid. Checked before anything is locked or saved, so a bad file
    // changes nothing but the status of its row.
    if (IPMAN_IP_INFO_MANAGER::check_is_valid_variation_file(path, fail_type) != 0) {
        QString text = MDB_IP_UPGRADE_UTIL::get_ui_ip_upgrade_fail_string(fail_type);
        // A null text would be skipped by the status cell, which would then go on showing the
        // tooltip of an earlier message.
        if (text.isNull()) text = QString("");
        update_item_status(key, MDB_REGEN_STATUS_FAILED, text);
        return;
    }
    enable_widget_controls(false);
    {
        AFCQ_WAIT_CURSOR wait;
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        MDB_CHECK(acf != nullptr, "acf_mgr != NULL");
        if (acf->write_lock(true)) {
            acf->update_project_files(true, nullptr);
            acf->write_unlock(true);
        }
        wait.end();
    }
    // Taken before the editor starts. Success alone does not show that the user saved something,
    // so the IP is marked as regenerated only if this time has changed afterwards.
    const long long before = mdb_modification_seconds(path);
    // Clears the result of an earlier run, so an old "Failed" does not stand beside the row while
    // the new attempt is going on.
    update_item_status(key, MDB_REGEN_STATUS_NONE, QString(""));
    IPMAN_IP_INFO_MANAGER* const manager = IPMAN_IP_INFO_MANAGER::get_ip_info_manager();
    MDB_CHECK(manager != nullptr, "ip_info_mgr != NULL");
    const std::string source_file = key.toUtf8().toStdString();
    if (run_manual_executor(path)) {
        if (mdb_modification_seconds(path) != before) manager->mark_ip_regenerated(source_file);
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        MDB_CHECK(acf != nullptr, "acf_mgr != NULL");
        acf->synchronize();
    } else {
        // The failure is stored in the manager first and the rows are rebuilt from its records
        // after that. In the other order the reload would not yet show the failure.
        manager->set_ip_regen_failure(source_file, "Manual IP upgrade unsuccessful");
        reload_dialog();
    }
    enable_widget_controls(true);
}

bool MDB_IP_REGEN_DLG::run_manual_executor(const std::string& path) {
    // While this is set allow_open_editor() and allow_remove() refuse, so no second editor can be
    // started and no IP removed. It has to be cleared on every way out, hence the catch below.
    m_manual_run_in_progress = true;
    auto* const executor = new MDB_IP_REGEN_EXECUTOR;
    executor->m_file = path;
    try {
        // run() is called directly and not through start(), so the editor's work is done on this
        // thread and the result is in m_succeeded on return. The thread itself was not started, so
        // the wait below ends at once.
        executor->run();
    } catch (...) {
        delete executor;
        m_manual_run_in_progress = false;
        throw;
    }
    while (executor->isRunning()) thr_msleep(500);
    const bool succeeded = executor->m_succeeded;
    delete executor;
    m_manual_run_in_progress = false;
    return succeeded;
}

void MDB_IP_REGEN_DLG::do_file_remove() {
    mdb_guard([&] {
        const QModelIndex first = first_selected_row();
        // The file text is read before the assignments change, since that may replace the rows.
        // With nothing selected, or a row without a file, nothing is locked.
        const QString file =
            first.isValid() ? first.sibling(first.row(), MDB_COLUMN_FILE).data().toString() : QString();
        if (file.isEmpty()) return;
        AFCQ_WAIT_CURSOR wait;
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        MDB_CHECK(acf != nullptr, "acf_mgr != NULL");
        bool locked_here = false;
        // The lock is taken only if it is not already held, and locked_here makes sure that a lock
        // held by someone else is not released below.
        if (!acf->is_write_locked()) locked_here = acf->write_lock(false);
        // Asked again because write_lock() may have been refused; the assignment is removed only
        // while the lock is held.
        if (acf->is_write_locked()) {
            ACF_MGR_INPUT_PARAMETERS input;
            input.reset();
            input.set_variable_type(ACF_VARIABLE_TYPE_ENUM(90));
            // The assignment is found by its value, the file name as column 6 shows it, put into
            // the local 8-bit encoding.
            input.set_value_string(file.toLocal8Bit().toStdString());
            acf->remove_assignment(input);
        }
        if (locked_here) acf->write_unlock(true);
        wait.end();
    });
}

// ============================================================================
// The executor
// ============================================================================

MDB_IP_REGEN_EXECUTOR::MDB_IP_REGEN_EXECUTOR() : QThread(nullptr) {}

MDB_IP_REGEN_EXECUTOR::~MDB_IP_REGEN_EXECUTOR() = default;

void MDB_IP_REGEN_EXECUTOR::run() { m_succeeded = mdb_run_ip_param_editor(m_file, MDB_SOURCE_UNIT); }

// ============================================================================
// Entry points
// ============================================================================

MDB_IP_REGEN_DLG* mdb_get_current_ip_regen_dlg() { return ip_regen_dlg().data(); }

void mdb_activate_widget(QWidget* widget) {
    if (widget == nullptr) return;
    // Only the minimised bit is cleared, so a maximised window stays maximised. This comes first
    // because raising a window that is still minimised would not bring it into view.
    widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
    widget->activateWindow();
    widget->raise();
}

void mdb_dyn_ip_regen_dlg(QWidget* parent) {
    mdb_guard([&] {
        if (tst_is_regtest_mode()) return;
        QPointer<MDB_IP_REGEN_DLG>& dlg = ip_regen_dlg();
        if (dlg != nullptr) {
            mdb_activate_widget(dlg);
            return;
        }
        // Assigned to the shared pointer before the checks, so the explicit deletes below also set
        // it back to null and the next call can start afresh.
        dlg = new MDB_IP_REGEN_DLG(parent);
        MDB_CHECK(dlg != nullptr, "ip_regen_dlg != NULL");
        // Both reasons not to show the dialog are tested before the rows are filled. The pointer
        // is local to this process, so a dialog dropped here leaves nothing behind.
        if (!dlg->need_show_dlg()) {
            delete dlg.data();
            return;
        }
        const char* const program = gen_get_module_filename();
        if (stl_ascii_stricmp(program, "velmora_dsew") == 0 || stl_ascii_stricmp(program, "velmora_dsew.exe") == 0) {
            mdb_show(MSG_MDB::O::UPGRADE_IP_IN_VELMORA());
            delete dlg.data();
            return;
        }
        dlg->populate_ip_info();
        // Clicking the button in code checks it and runs filter_button_clicked(), so the button
        // and the proxy agree. select_all() has to follow the fill and this click, because it
        // ticks only rows that are on show.
        dlg->filter_button(MDB_IP_SHOW_ALL)->click();
        dlg->select_all();
        dlg->show();
    });
}

void mdb_dyn_get_ip_regen_dlg(QWidget* parent, QString& entity) {
    mdb_guard([&] {
        QPointer<MDB_IP_REGEN_DLG>& dlg = ip_regen_dlg();
        // A dialog that is already open is only brought forward; `entity` is not used then, and
        // the ticks and the selection stay as the user left them.
        if (dlg != nullptr) {
            mdb_activate_widget(dlg);
            return;
        }
        dlg = new MDB_IP_REGEN_DLG(parent);
        MDB_CHECK(dlg != nullptr, "ip_regen_dlg != NULL");
        dlg->populate_ip_info();
        dlg->filter_button(MDB_IP_SHOW_ALL)->click();
        // Called after the fill and the "All" filter, so that the row exists and is visible.
        // Unlike the other entry function, this one shows the dialog without asking
        // need_show_dlg(), and an entity that is not listed leaves nothing selected.
        dlg->set_selected_entity(entity);
        dlg->show();
    });
}
