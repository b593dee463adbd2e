// The IP upgrade rules, the dialog, its list and its actions (see
// mdb_ip_upgrade_dlg.h).
#include "sys/mdb/mdb_ip_upgrade_dlg.h"

#include "platform/dbmui/dbmui_manager.h"
#include "platform/fio/fio_file_types.h"
#include "platform/gen/gen_process.h"
#include "platform/msg/msg.h"
#include "platform/rdb/rdb_report.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/afm_archive_manager.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/kui_frame.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_ip_upgrade_delegate.h"
#include "sys/mdb/mdb_ip_tree_filter.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_fit_layout.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStandardItem>
#include <QStyle>

#include <chrono>

// Decides which IPs can or must be upgraded, lists them in a dialog and runs the upgrades. reload
// copies the manager's records into m_ip_infos and builds one row per top-level record; the row's
// items hold the record's index, through which get_ip_info finds the way back. Checked rows go to
// one flow run, a single row to an editor, and the results return through row statuses and a
// further reload. Catalog and assignment changes lead to reload too. A reload, a manual run or an
// active flow makes the dialog busy, which disables its controls. Record pointers last until the
// next reload, so actions copy what they need.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_ip_upgrade_dlg"

#include "platform/acf/acf_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_path.h"
#include "platform/gen/gen_string.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/ipman_ip_info.h"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

// The family value that stands for every family.
constexpr int MDB_IP_ALL_FAMILIES = 73;

bool mdb_equals_ascii_nocase(const std::string& text, const char* other) {
    return gen_stricmp(text.c_str(), other) == 0;
}

// Unlike the comparison above, this one works on decoded UTF-8 and so ignores case beyond the
// letters A to Z as well.
bool mdb_equals_qt_nocase(const std::string& text, const char* other) {
    return QString::fromUtf8(text.c_str()).compare(QString::fromUtf8(other), Qt::CaseInsensitive) == 0;
}

// A record without a parent carries the not-available text as its parent's name. An empty name
// does not count as top level here.
bool mdb_is_top_level(const IPMAN_IP_INFO& ip) {
    return mdb_equals_ascii_nocase(ip.m_parent_entity_name, IPMAN_NA_STR);
}

// Empty when there is no manager or no open project; mdb_generation_path then uses the generation
// file's path as it stands.
std::string mdb_project_directory() {
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    if (acf == nullptr || !acf->is_project_open()) return std::string();
    return acf->get_project_path();
}

// The generation file made absolute against the project directory, folded.
std::string mdb_generation_path(const IPMAN_IP_INFO& ip) {
    std::string directory = mdb_project_directory();
    // The separator is added just to a non-empty directory: "/work/p" becomes "/work/p/", while an
    // empty one stays empty and does not turn into the root folder.
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return FIO_PATH(directory, ip.m_generation_file).fullpath();
}

}  // namespace

// States 0 to 4 are those whose tooltip says that compilation is not supported. State 5, a family
// mismatch, is drawn red but is not part of this group. The must-upgrade filter and the count in
// load_ip_into_tree_view repeat the range, so the three have to change together.
bool MDB_IP_UPGRADE_UTIL::is_ip_must_upgrade(const IPMAN_IP_INFO* ip) {
    return ip != nullptr && ip->m_ip_state >= 0 && ip->m_ip_state <= 4;
}

bool MDB_IP_UPGRADE_UTIL::is_ip_auto_upgradable(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return false;
    // An empty parent name passes here as well as the not-available text. An IP inside another one
    // is refused, since it is not upgraded by itself.
    if (!ip->m_parent_entity_name.empty() && !mdb_is_top_level(*ip)) return false;
    // Flows 3, 4, 5 and 8 qualify in any state, and flow 6 in any state but 5. Flow 6 with state 6
    // gives true, flow 6 with state 5 gives false, and flow 7 gives false.
    switch (ip->m_ip_flow) {
        case 3:
        case 4:
        case 5:
        case 8:
            return true;
        case 6:
            return ip->m_ip_state != 5;
        default:
            return false;
    }
}

// Independent of the automatic rule: flow 5 can be upgraded automatically but not by hand, while
// flow 6 in state 5 can be upgraded by hand if its source file is known and nothing blocks it.
// Encrypted IPs, state 8, are refused whatever their flow.
bool MDB_IP_UPGRADE_UTIL::is_ip_manually_upgradable(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return false;
    if (ip->m_ip_state == 8) return false;
    if (ip->m_ip_flow == 1 || ip->m_ip_flow == 2 || ip->m_ip_flow == 5) return false;
    if (ip->m_manual_upgrade_blocked) return false;
    // Case matters here: a source file named like the not-available text in
    // other letters is a real file name.
    return !ip->m_source_file.empty() && ip->m_source_file != IPMAN_NA_STR;
}

// Looks at the generator and accepts four names. is_ip_standard_tool_name looks at the tool name
// and accepts one, so the two can disagree about the same record.
bool MDB_IP_UPGRADE_UTIL::is_ip_generated_by_ksys(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return false;
    for (const char* name : {IPMAN_KSYS_STR, IPMAN_KSYS_SA_STR, IPMAN_KSYS_PP_STR, IPMAN_KSYS_PP_SA_STR})
        if (mdb_equals_qt_nocase(ip->m_generator, name)) return true;
    return false;
}

bool MDB_IP_UPGRADE_UTIL::is_ip_standard_tool_name(const IPMAN_IP_INFO* ip) {
    return ip != nullptr && mdb_equals_qt_nocase(ip->m_tool_name, IPMAN_KSYS_STR);
}

// Asks the disk on each call; nothing is cached.
bool MDB_IP_UPGRADE_UTIL::is_ip_generation_file_exist(const IPMAN_IP_INFO* ip) {
    return ip != nullptr && FIO_FILE_SYSTEM::exists(FIO_PATH(mdb_generation_path(*ip)));
}

QString MDB_IP_UPGRADE_UTIL::get_ip_generation_file_full_path(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return QString("");
    return QString::fromUtf8(mdb_generation_path(*ip).c_str());
}

// The source file is not joined to the project directory, unlike the generation file above.
QString MDB_IP_UPGRADE_UTIL::get_ip_source_file_full_path(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return QString("");
    return QString::fromUtf8(FIO_PATH(ip->m_source_file).fullpath().c_str());
}

// Result 2 is a success, and 3 and 4 are failures whose flow decides which log the status cell
// links to. Result 4 with flow 8 gives FAILED_DORAVIK, result 3 with flow 3 gives FAILED_KSYS, and
// any other result gives no status.
MDB_IP_UPGRADE_RESULT_STATUS_ENUM MDB_IP_UPGRADE_UTIL::get_ip_upgrade_result_status(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return MDB_IP_UPGRADE_RESULT_STATUS_NONE;
    if (ip->m_regen_result == 2) return MDB_IP_UPGRADE_RESULT_STATUS_SUCCESS;
    if (ip->m_regen_result == 3 || ip->m_regen_result == 4)
        return ip->m_ip_flow >= 6 && ip->m_ip_flow <= 9 ? MDB_IP_UPGRADE_RESULT_STATUS_FAILED_DORAVIK
                                                        : MDB_IP_UPGRADE_RESULT_STATUS_FAILED_KSYS;
    return MDB_IP_UPGRADE_RESULT_STATUS_NONE;
}

QIcon MDB_IP_UPGRADE_UTIL::get_ip_entity_icon(const IPMAN_IP_INFO* ip) {
    // An IP inside another one gets no icon, so an icon in the entity column marks a top-level
    // row.
    if (ip == nullptr || !mdb_is_top_level(*ip)) return QIcon();
    if (mdb_equals_ascii_nocase(ip->m_generator, IPMAN_KSYS_STR) ||
        mdb_equals_ascii_nocase(ip->m_generator, IPMAN_KSYS_PP_STR))
        return afcq_get_icon(526);
    return afcq_get_icon(80);
}

QString MDB_IP_UPGRADE_UTIL::get_ip_entity_tooltip_string(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr || !mdb_is_top_level(*ip)) return QString();
    if (mdb_equals_ascii_nocase(ip->m_generator, IPMAN_KSYS_STR) ||
        mdb_equals_ascii_nocase(ip->m_generator, IPMAN_KSYS_PP_STR))
        return QString("Lorvane.");
    // The stand-alone generators are named one by one; a top-level IP from any other generator
    // gets no tooltip.
    if (mdb_equals_ascii_nocase(ip->m_generator, IPMAN_TOLVANE_STR) ||
        mdb_equals_ascii_nocase(ip->m_generator, IPMAN_KSYS_SA_STR) ||
        mdb_equals_ascii_nocase(ip->m_generator, IPMAN_KSYS_PP_SA_STR))
        return QString("Stand-alone IP component.");
    return QString();
}

QString MDB_IP_UPGRADE_UTIL::get_ui_version_string(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return QString("");
    // Tests the tool name, not the generator as the icon and tooltip rules do. For these two tools
    // the version column stays blank.
    if (mdb_equals_ascii_nocase(ip->m_tool_name, IPMAN_KSYS_STR) ||
        mdb_equals_ascii_nocase(ip->m_tool_name, IPMAN_KSYS_PP_STR))
        return QString("");
    return QString::fromUtf8(ip->m_version.c_str());
}

QString MDB_IP_UPGRADE_UTIL::get_ui_device_family_string(const IPMAN_IP_INFO* ip) {
    QString text("");
    if (ip == nullptr || ip->m_supported_families.empty()) return text;
    for (DEV_FAMILY_ENUM family : ip->m_supported_families) {
        // Invalid and unlisted families are left out without a placeholder, so a record with
        // nothing but such families gives an empty text.
        if (dstr_is_valid_dev_family_enum(family) &&
            !DEV_FAMILY_MANAGER::test_trait_of(family, DEV_FAMILY_TRAIT_NOT_LISTED)) {
            if (!text.isEmpty()) text += ", ";
            text += QString::fromUtf8(dstr_get_user_string(family).c_str());
        } else if (static_cast<int>(family) == MDB_IP_ALL_FAMILIES) {
            return QString("All");
        }
    }
    return text;
}

QString MDB_IP_UPGRADE_UTIL::get_ui_description_string(const IPMAN_IP_INFO* ip) {
    if (ip == nullptr) return QString("");
    QString text = QString::fromUtf8(ip->m_description.c_str());
    // Details equal to the not-available text are dropped. Their line breaks become HTML breaks:
    // description "D" with details "a\nb" gives "D<br />a<br />b". Breaks in the description
    // itself are left as they are.
    if (!ip->m_description_details.empty() && !mdb_equals_qt_nocase(ip->m_description_details, IPMAN_NA_STR)) {
        if (!text.isEmpty()) text += "<br />";
        text += QString::fromUtf8(ip->m_description_details.c_str()).replace("\n", "<br />");
    }
    return text;
}

QString MDB_IP_UPGRADE_UTIL::get_ui_ip_upgrade_fail_string(int fail_type) {
    switch (fail_type) {
        case IPMAN_FAIL_REGEN_INVALID_PATH:
            return QString("The file path is invalid.");
        case IPMAN_FAIL_REGEN_WRITE_PROTECTED:
            return QString("The file is write-protected and cannot be upgraded.");
        case IPMAN_FAIL_REGEN_INVALID_IP:
            return QString("The file is not a valid IP component.");
        // An unknown reason gives an empty text, so the row shows the failure without a message.
        default:
            return QString();
    }
}

// ============================================================================
// The dialog
// ============================================================================

namespace {

QPointer<MDB_IP_UPGRADE_DLG>& current_ip_upgrade_dlg() {
    // The QPointer turns null by itself when the dialog is deleted, and the dialog deletes itself
    // on closing. The next request to open it then creates a new one.
    static QPointer<MDB_IP_UPGRADE_DLG> s_dlg;
    return s_dlg;
}

QString mdb_text(const std::string& bytes) { return QString::fromUtf8(bytes.c_str()); }

// The display name of an IP (column 3).
QString mdb_display_name(const IPMAN_IP_INFO& info) {
    // The component's own name comes first. Without one, the tool name is shown, with two system
    // tools and the platform builder replaced by their display texts.
    if (!info.m_component_name.empty() && info.m_component_name != IPMAN_NA_STR) return mdb_text(info.m_component_name);
    if (stl_ascii_stricmp(info.m_tool_name.c_str(), IPMAN_KSYS_STR) == 0 ||
        stl_ascii_stricmp(info.m_tool_name.c_str(), IPMAN_KSYS_PP_STR) == 0)
        return QString::fromUtf8(IPMAN_KSYS_SYS_STR);
    if (stl_ascii_stricmp(info.m_tool_name.c_str(), IPMAN_PLAT_BUILDER_STR) != 0) return mdb_text(info.m_tool_name);
    return QString::fromUtf8(IPMAN_PLAT_BUILDER_SYS_STR);
}

// States 0 to 5 are red in any case, 6 and 7 just when the IP is no longer supported: state 6 with
// support is plain, without it red. States 8 and 9 stay plain.
bool mdb_is_red(const IPMAN_IP_INFO& info) {
    if (info.m_ip_state >= 0 && info.m_ip_state <= 5) return true;
    return (info.m_ip_state == 6 || info.m_ip_state == 7) && info.m_no_longer_supported;
}

// The modification time in whole seconds.
long long mdb_modification_seconds(const std::string& path) {
    // Rounds down to the second, so 12.9 s gives 12. open_ip_in_editor compares two such values to
    // learn whether the editor wrote the file.
    FIO_STATUS const status = FIO_FILE_SYSTEM::status(FIO_PATH(path));
    return std::chrono::floor<std::chrono::seconds>(status.m_modification_time.time_since_epoch()).count();
}

void mdb_show(MSG_POST* message) { msg_post(message, nullptr); }

// The column-table texts: header text and tooltip.
struct MDB_IP_UPGRADE_COLUMN {
    const char* header;
    const char* tooltip;
};
// Indexed by logical column. The order has to match the item list in create_ip_tree_items and the
// column numbers used by the delegates, the filter and the sort roles.
constexpr MDB_IP_UPGRADE_COLUMN s_columns[7] = {
    {"Entity", "Entity's name"},
    {"", ""},
    {"Auto Upgrade", "Check for automatic upgrade"},
    {"IP Component", ""},
    {"Version", ""},
    {"Device Family", ""},
    {"Status", ""},
};

}  // namespace

// The message ids of the notification map, filled at load.
NTFQ_NOTIFY_MAP_ENTRY MDB_IP_UPGRADE_DLG::m_notify_map_entries[5] = {};
// Chains the dialog's own entries to the base class's map. The array starts zeroed and gets its
// ids from the static object below.
const NTFQ_NOTIFY_MAP MDB_IP_UPGRADE_DLG::m_notify_map = {NTFQ_NOTIFY_TARGET::get_base_notify_map(),
                                                          MDB_IP_UPGRADE_DLG::m_notify_map_entries};

// A constructor does the filling so that it can run during static initialisation, before any
// dialog exists.
struct MDB_IP_UPGRADE_NOTIFY_IDS {
    MDB_IP_UPGRADE_NOTIFY_IDS() {
        mdb_fill_ip_dialog_notify_map<MDB_IP_UPGRADE_DLG>(MDB_IP_UPGRADE_DLG::m_notify_map_entries);
    }
};

namespace {
// Building this object is what fills the entries. It stands after the array in this source, and
// objects of one source are initialised in order, so the zeroing cannot come after the fill.
MDB_IP_UPGRADE_NOTIFY_IDS s_notify_ids;
}  // namespace

// ---------------------------------------------------------------- the proxy

MDB_IP_UPGRADE_MODEL::MDB_IP_UPGRADE_MODEL(QObject* parent) : AFCQ_TREE_FILTER_PROXY_MODEL(parent) {}

MDB_IP_UPGRADE_MODEL::~MDB_IP_UPGRADE_MODEL() = default;

void MDB_IP_UPGRADE_MODEL::set_filter_enum(MDB_IP_UPGRADE_FILTER_ENUM filter) {
    // Stored before the reset is announced, since the view may ask for rows straight away. The
    // reset makes the view forget its current row, which is why the radio button slots restore the
    // selection next.
    m_filter_enum = filter;
    beginResetModel();
    endResetModel();
}

bool MDB_IP_UPGRADE_MODEL::is_match_filter_enum(int row, const QModelIndex& parent) const {
    if (m_filter_enum == MDB_IP_UPGRADE_FILTER_ALL) return true;
    // Under a narrower filter a child row does not match by itself. It can still show, through an
    // ancestor that passes.
    if (parent.isValid()) return false;
    const QVariant state = sourceModel()->index(row, 1, parent).data(MDB_IP_UPGRADE_ROLE_STATE);
    if (!state.isValid()) return false;
    // The unsigned conversion rejects negative states as well: -1 becomes 4294967295, which is
    // above 4.
    return m_filter_enum == MDB_IP_UPGRADE_FILTER_MUST_UPGRADE && state.toUInt() <= 4u;
}

bool MDB_IP_UPGRADE_MODEL::filter_accepts_row_itself(int row, const QModelIndex& parent) const {
    // The base rule is tested first and kept as a fallback: a row whose joined text fails below
    // still passes when the base class accepts it.
    const bool base = QSortFilterProxyModel::filterAcceptsRow(row, parent);
    const QList<int> columns = get_filter_column_list();
    if (columns.isEmpty()) return base && is_match_filter_enum(row, parent);
    // An empty pattern matches every joined text: the texts need not be joined.
    if (filterRegularExpression().pattern().isEmpty()) return is_match_filter_enum(row, parent);
    QString joined;
    // Display texts are joined with a blank after each, so one pattern can match across
    // neighbouring columns: "fifo" and "1.2" give "fifo 1.2 ".
    for (int column : columns) joined += sourceModel()->index(row, column, parent).data().toString() + " ";
    if (joined.contains(filterRegularExpression())) return is_match_filter_enum(row, parent);
    return base && is_match_filter_enum(row, parent);
}

bool MDB_IP_UPGRADE_MODEL::children_is_accepted(int row, const QModelIndex& parent) const {
    // Uses the row's own rule for the descendants, not filterAcceptsRow, which would look at
    // ancestors and descendants all over again for each of them.
    return mdb_ip_descendant_accepted(*sourceModel(), row, parent,
                                      [this](int r, const QModelIndex& p) { return filter_accepts_row_itself(r, p); });
}

bool MDB_IP_UPGRADE_MODEL::filterAcceptsRow(int row, const QModelIndex& parent) const {
    // The second function is the category test alone: a row kept just for the sake of a descendant
    // may fail the text filter but must still belong to the chosen radio button's group.
    return mdb_ip_tree_row_shown(
        *sourceModel(), row, parent, [this](int r, const QModelIndex& p) { return filter_accepts_row_itself(r, p); },
        [this](int r, const QModelIndex& p) { return is_match_filter_enum(r, p); });
}

// ---------------------------------------------------------------- the catalog listener

MDB_IP_UPGRADE_IPCATALOG_LISTENER::MDB_IP_UPGRADE_IPCATALOG_LISTENER() : QObject(nullptr) {}

MDB_IP_UPGRADE_IPCATALOG_LISTENER::~MDB_IP_UPGRADE_IPCATALOG_LISTENER() = default;

// The catalog knows only the listener; the signal passes the news on, so the dialog itself need
// not be registered with the catalog.
void MDB_IP_UPGRADE_IPCATALOG_LISTENER::on_ip_catalog_update_finished(bool change_occured) {
    emit ip_catalog_update_finished(change_occured);
}

// ---------------------------------------------------------------- construction

MDB_IP_UPGRADE_DLG::MDB_IP_UPGRADE_DLG(QWidget* parent) : AFCQ_DIALOG(parent, Qt::Window) {
    // Has to come first: the widgets behind m_form do not exist before it.
    m_form.setupUi(this);
    // An accepted close also deletes the dialog, so code that can close it must not use its
    // members afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Creates m_filter_ip_line_edit and m_filter_model, which the connections and the tab order
    // below rely on.
    setup_ip_tree_view();
    // The details panel starts as wide as its headings and its button with
    // the scroll bar beside them: the splitter shares out only the rest.
    QScrollArea* const details = m_form.m_more_info_scroll_area;
    m_form.verticalLayoutWidget_2->setMinimumWidth(
        m_form.scrollAreaWidgetContents->minimumSizeHint().width() + 2 * details->frameWidth() +
        details->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, details));

    afcq_safe_connect(m_form.m_ip_filter_all_radio_button, SIGNAL(toggled(bool)), this,
                      SLOT(on_ip_filter_all_radio_button_toggled(bool)));
    afcq_safe_connect(m_form.m_ip_filter_must_upgrade_radio_button, SIGNAL(toggled(bool)), this,
                      SLOT(on_ip_filter_must_upgrade_radio_button_toggled(bool)));
    // The typed text goes straight to the proxy. The dialog hears of the outcome through
    // filter_done or filter_cancel, which run on_ip_model_filter_update.
    afcq_safe_connect(m_filter_ip_line_edit, SIGNAL(textChanged(const QString&)), m_filter_model,
                      SLOT(regexp_filter(const QString&)));
    afcq_safe_connect(m_form.m_upgrade_in_editor_button, SIGNAL(clicked()), this,
                      SLOT(on_upgrade_in_editor_button_clicked()));
    afcq_safe_connect(m_form.m_ip_description_splitter, SIGNAL(splitterMoved(int, int)), this,
                      SLOT(on_ip_file_info_label_size_changed()));
    afcq_safe_connect(m_form.m_upgrade_button, SIGNAL(clicked()), this, SLOT(on_upgrade_button_clicked()));
    afcq_safe_connect(m_form.m_close_button, SIGNAL(clicked()), this, SLOT(reject()));
    afcq_safe_connect(m_form.m_generate_simulator_script_label, SIGNAL(linkActivated(const QString&)), this,
                      SLOT(on_generate_simulator_script_label_link_activated()));

    // The four actions live as long as the dialog, although the menu showing them is built anew
    // each time. Their enabled state therefore has to be refreshed before each showing.
    m_open_in_editor_action = new QAction(tr("Edit in Parameter Editor"), this);
    MDB_CHECK(m_open_in_editor_action != nullptr, "m_open_in_editor_action != nullptr");
    afcq_safe_connect(m_open_in_editor_action, SIGNAL(triggered()), this, SLOT(on_open_in_editor_triggered()));
    m_select_all_action = new QAction(tr("Select all"), this);
    MDB_CHECK(m_select_all_action != nullptr, "m_select_all_action != nullptr");
    afcq_safe_connect(m_select_all_action, SIGNAL(triggered()), this, SLOT(on_select_all_triggered()));
    m_deselect_all_action = new QAction(tr("Deselect all"), this);
    MDB_CHECK(m_deselect_all_action != nullptr, "m_deselect_all_action != nullptr");
    afcq_safe_connect(m_deselect_all_action, SIGNAL(triggered()), this, SLOT(on_deselect_all_triggered()));
    m_remove_ip_from_project_action = new QAction(tr("Remove IP Component from Project"), this);
    MDB_CHECK(m_remove_ip_from_project_action != nullptr, "m_remove_ip_from_project_action != nullptr");
    afcq_safe_connect(m_remove_ip_from_project_action, SIGNAL(triggered()), this,
                      SLOT(on_remove_ip_from_project_triggered()));

    m_form.m_generate_simulator_script_label->setFocusPolicy(Qt::NoFocus);
    // Each call links one pair, so the pairs must follow on from each other to form a single chain
    // from the filter buttons to the help button.
    setTabOrder(m_form.m_ip_filter_all_radio_button, m_form.m_ip_filter_must_upgrade_radio_button);
    setTabOrder(m_form.m_ip_filter_must_upgrade_radio_button, m_filter_ip_line_edit);
    setTabOrder(m_filter_ip_line_edit, m_form.m_ip_tree_view);
    setTabOrder(m_form.m_ip_tree_view, m_form.m_upgrade_in_editor_button);
    setTabOrder(m_form.m_upgrade_in_editor_button, m_form.m_upgrade_button);
    setTabOrder(m_form.m_upgrade_button, m_form.m_close_button);
    setTabOrder(m_form.m_close_button, m_form.m_help_button);
    mdb_fit_layout(this, {m_form.m_ip_tree_view});

    // Comes last, so that a catalog update finds the list and its widgets in place.
    setup_ipcatalog_listener();
}

MDB_IP_UPGRADE_DLG::~MDB_IP_UPGRADE_DLG() {
    // Every way of closing ends here: no listener outlives its dialog.
    if (m_ipcatalog_listener != nullptr) {
        // If reject has already cleaned up, the pointer is null and this block is skipped. Here
        // the listener is freed even when the catalog is gone or its lock is off; just the
        // unregistering depends on them.
        IPCATALOG_VELMORA_IP_CATALOG_MANAGER* catalog = IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false);
        if (catalog != nullptr && catalog->is_ipcatalog_read_write_mutex_enabled())
            catalog->remove_ip_catalog_listener(m_ipcatalog_listener);
        delete m_ipcatalog_listener;
        m_ipcatalog_listener = nullptr;
    }
}

const NTFQ_NOTIFY_MAP* MDB_IP_UPGRADE_DLG::get_notify_map() const { return &m_notify_map; }

const NTFQ_NOTIFY_MAP* MDB_IP_UPGRADE_DLG::get_base_notify_map() { return NTFQ_NOTIFY_TARGET::get_base_notify_map(); }

// ---------------------------------------------------------------- busy state and controls

bool MDB_IP_UPGRADE_DLG::is_dialog_busy() const {
    // Any one of the three is enough. The two flags belong to this dialog, while flow_is_active
    // also covers runs started elsewhere.
    return m_reload_in_progress || m_manual_run_in_progress || flow_is_active();
}

void MDB_IP_UPGRADE_DLG::update_controls_enable_state() { enable_controls(!is_dialog_busy()); }

// Does as it is told without asking is_dialog_busy; update_controls_enable_state is the entry that
// asks. Disabling is remembered in the rows as well, so their check boxes go grey at the next
// paint.
void MDB_IP_UPGRADE_DLG::enable_controls(bool enabled) {
    bool any_checked = false;
    // The usable flags are written without change signals, and the view is
    // repainted: its cells read them when painted. A change signal per row
    // would have the view measure the row's height again, every column of
    // it, for each row. Neither the proxy's sorting nor its filter reads them.
    bool changed = false;
    {
        const QSignalBlocker blocker(m_tree_model);
        // Visits the rows that pass the filter. Rows that come into view later get their flag from
        // the call that follows each filter change.
        for (int row = 0; row < m_filter_model->rowCount(); ++row) {
            QStandardItem* item = m_tree_model->get_item_from_index(m_filter_model->index(row, 2));
            if (item == nullptr) continue;
            // The upgrade button becomes usable if at least one visible row is checked; a check on
            // a row that the filter hides does not count.
            if (enabled && item->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE).toBool()) any_checked = true;
            if (item->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE_ENABLED) == QVariant(enabled)) continue;
            item->setData(enabled, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE_ENABLED);
            changed = true;
        }
    }
    if (changed) m_form.m_ip_tree_view->viewport()->update();
    if (enabled) {
        m_form.m_generate_simulator_script_label->setEnabled(m_filter_model->rowCount() > 0);
        m_form.m_upgrade_button->setEnabled(any_checked);
        m_form.m_close_button->setEnabled(true);
    } else {
        // The editor button is switched off here but not on: whether it is usable depends on the
        // selected row, which on_ip_tree_view_current_changed decides.
        m_form.m_upgrade_in_editor_button->setEnabled(false);
        m_form.m_generate_simulator_script_label->setEnabled(false);
        m_form.m_upgrade_button->setEnabled(false);
        m_form.m_close_button->setEnabled(false);
    }
    // Needs at least one IP in the unfiltered list, so a project without IPs does not show the
    // label.
    m_ip_filter_no_result_label->setVisible(m_ip_count != 0 && m_filter_model->rowCount() == 0);
    on_ip_ip_filter_no_result_label_moved();
}

void MDB_IP_UPGRADE_DLG::setup_ipcatalog_listener() {
    m_ipcatalog_listener = nullptr;
    IPCATALOG_VELMORA_IP_CATALOG_MANAGER* catalog = IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false);
    // Without a catalog, or with its lock off, the dialog runs without a listener and simply hears
    // of no catalog changes.
    if (catalog == nullptr || !catalog->is_ipcatalog_read_write_mutex_enabled()) return;
    // Has no QObject parent, so the dialog must delete it itself, in clean_up_ipcatalog_listener
    // or in the destructor.
    m_ipcatalog_listener = new MDB_IP_UPGRADE_IPCATALOG_LISTENER;
    catalog->add_ip_catalog_listener(m_ipcatalog_listener);
    afcq_safe_connect(m_ipcatalog_listener, SIGNAL(ip_catalog_update_finished(bool)), this,
                      SLOT(on_ip_catalog_update_finished(bool)));
}

void MDB_IP_UPGRADE_DLG::clean_up_ipcatalog_listener() {
    IPCATALOG_VELMORA_IP_CATALOG_MANAGER* catalog = IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false);
    if (catalog == nullptr || !catalog->is_ipcatalog_read_write_mutex_enabled() || m_ipcatalog_listener == nullptr)
        return;
    // Unregistered first (under the catalog's lock), so no notification can
    // reach the listener while it is freed.
    catalog->remove_ip_catalog_listener(m_ipcatalog_listener);
    delete m_ipcatalog_listener;
    // Set to null so that the destructor does not free the listener a second time.
    m_ipcatalog_listener = nullptr;
}

void MDB_IP_UPGRADE_DLG::on_ip_catalog_update_finished(bool change_occured) {
    mdb_guard([&] {
        // An update that changed nothing costs no reload.
        if (change_occured) reload();
    });
}

// ---------------------------------------------------------------- notifications

bool MDB_IP_UPGRADE_DLG::ntfq_msg_acf_assignments_changed(unsigned long, bool) {
    mdb_guard([&] {
        ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
        if (acf == nullptr) return;
        for (auto it = acf->get_change_list_begin_iter(); it != acf->get_change_list_end_iter(); ++it) {
            ACF_ASSIGNMENT* assignment = *it;
            if (assignment == nullptr) continue;
            // Either the trait or the type marks a change that can affect the list. One such
            // change is enough for a full reload, hence the break after it.
            if (assignment->test_trait_of(ACF_VARIABLE_TRAIT_TYPE_ENUM(3)) ||
                static_cast<int>(assignment->get_type()) == 383) {
                reload();
                break;
            }
        }
    });
    return true;
}

bool MDB_IP_UPGRADE_DLG::ntfq_msg_post_notify_project_close(unsigned long, bool) {
    // close() passes through closeEvent, so a busy dialog shows its message and stays open.
    mdb_guard([&] { close(); });
    return true;
}

bool MDB_IP_UPGRADE_DLG::ntfq_msg_post_notify_flow_start(unsigned long, bool) {
    // Disables directly and does not ask is_dialog_busy, so it works even if the flow does not yet
    // report itself as active.
    mdb_guard([&] { enable_controls(false); });
    return true;
}

bool MDB_IP_UPGRADE_DLG::ntfq_msg_post_notify_flow_finish(unsigned long, bool) {
    // Goes through the busy test, so the controls stay off if a reload or a manual run is still
    // going on.
    mdb_guard([&] { update_controls_enable_state(); });
    return true;
}

// ---------------------------------------------------------------- context menu, closing, resizing

QList<QAction*> MDB_IP_UPGRADE_DLG::context_actions() const {
    return {m_open_in_editor_action, m_remove_ip_from_project_action, m_select_all_action, m_deselect_all_action};
}

void MDB_IP_UPGRADE_DLG::update_context_actions() {
    if (is_dialog_busy()) {
        for (QAction* action : context_actions()) action->setEnabled(false);
        return;
    }
    QModelIndex first;
    const QModelIndexList rows = m_form.m_ip_tree_view->selectionModel()->selectedRows(0);
    // With no selection `first` stays invalid, and both permission tests below answer false for an
    // invalid index.
    if (!rows.isEmpty()) first = rows.first();
    m_open_in_editor_action->setEnabled(is_open_ip_in_editor_allowed(first));
    m_remove_ip_from_project_action->setEnabled(is_remove_ip_from_project_allowed(first));
    m_select_all_action->setEnabled(true);
    m_deselect_all_action->setEnabled(true);
}

void MDB_IP_UPGRADE_DLG::contextMenuEvent(QContextMenuEvent* event) {
    mdb_guard([&] {
        if (!m_form.m_ip_tree_view->selectionModel()->hasSelection()) return;
        QMenu menu(this);
        menu.addAction(m_open_in_editor_action);
        menu.setDefaultAction(m_open_in_editor_action);
        menu.addAction(m_remove_ip_from_project_action);
        menu.addSeparator();
        menu.addAction(m_select_all_action);
        menu.addAction(m_deselect_all_action);
        // Runs just before the menu opens, because the selection and the busy state may have
        // changed since it was last shown.
        update_context_actions();
        menu.exec(event->globalPos());
    });
}

void MDB_IP_UPGRADE_DLG::closeEvent(QCloseEvent* event) {
    mdb_guard([&] {
        if (is_dialog_busy()) {
            mdb_show(MSG_MDB::O::STOP_IP_UPGRADE());
            // Ignoring the event keeps the window open, and with it the dialog, which an accepted
            // close would delete.
            event->ignore();
            return;
        }
        event->accept();
    });
}

void MDB_IP_UPGRADE_DLG::reject() {
    mdb_guard([&] {
        // The listener goes before the base class ends the dialog, so no catalog update can reach
        // a dialog that is on its way out.
        clean_up_ipcatalog_listener();
        QDialog::reject();
    });
}

void MDB_IP_UPGRADE_DLG::resizeEvent(QResizeEvent* event) {
    mdb_guard([&] {
        // The base class goes first; both steps after it measure widgets.
        QDialog::resizeEvent(event);
        on_ip_ip_filter_no_result_label_moved();
        on_ip_file_info_label_size_changed();
    });
}

void MDB_IP_UPGRADE_DLG::set_focus_when_show() {
    mdb_guard([&] { m_filter_ip_line_edit->setFocus(Qt::OtherFocusReason); });
}

void MDB_IP_UPGRADE_DLG::on_generate_simulator_script_label_link_activated() {
    mdb_guard([&] {
        KUI_MAIN_FRAME_WND* frame = kui_get_main_frame_wnd();
        // The link triggers the main frame's own action. Without a frame or the action, the click
        // does nothing.
        if (frame == nullptr || frame->get_generate_simulator_script_action() == nullptr) return;
        frame->get_generate_simulator_script_action()->activate(QAction::Trigger);
    });
}

// ---------------------------------------------------------------- the list

QStandardItem* MDB_IP_UPGRADE_DLG::create_ip_tree_item(const QString& text, const QString& tooltip) const {
    auto* item = new QStandardItem(text);
    item->setData(tooltip, Qt::ToolTipRole);
    // A QStandardItem is editable by default. Leaving that flag out keeps a double click free for
    // opening the editor. The caller owns the item until it is put into a model.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

void MDB_IP_UPGRADE_DLG::setup_ip_tree_view() {
    m_tree_model = new AFCQ_TREE_FILTER_MODEL(this);
    // The parent is the dialog, reached through the tree model. It is named through QObject
    // because item models also have a parent() that takes an index.
    m_filter_model = new MDB_IP_UPGRADE_MODEL(m_tree_model->QObject::parent());
    m_filter_model->setSourceModel(m_tree_model);
    m_filter_model->set_filter_enum(MDB_IP_UPGRADE_FILTER_ALL);
    // The link runs both ways: the proxy reads from the tree model, and the tree model takes proxy
    // indexes in get_item_from_index, as the rest of the dialog uses it.
    m_tree_model->set_proxy_model(m_filter_model);

    m_filter_ip_line_edit = new AFCQ_LINE_EDIT_FILTER(this);
    m_filter_ip_line_edit->setObjectName("m_filter_ip_line_edit");
    if (!m_filter_ip_line_edit->get_buttons().isEmpty()) m_filter_ip_line_edit->get_buttons().first()->hide();
    m_filter_ip_line_edit->setMinimumWidth(300);
    m_filter_ip_line_edit->setSizePolicy(
        QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    m_filter_ip_action = new QAction(afcq_get_icon(108), QString(), this);
    m_filter_ip_line_edit->addAction(m_filter_ip_action, QLineEdit::LeadingPosition);
    m_form.m_filter_layout->setWidget(1, QFormLayout::SpanningRole, m_filter_ip_line_edit);
    m_form.m_filter_layout->setSpacing(0);
    m_form.m_filter_layout->setContentsMargins(0, 0, 0, 0);
    m_form.m_ip_vlayout->setSpacing(0);

    MDB_IP_UPGRADE_TREE_VIEW* view = m_form.m_ip_tree_view;
    // Must precede the selectionModel() connection below, because setModel gives the view a new
    // selection model.
    view->setModel(m_filter_model);
    view->set_style(1);
    view->viewport()->setAutoFillBackground(false);
    view->setWordWrap(true);
    view->setSortingEnabled(true);
    // A double click opens the IP in its editor instead.
    view->setExpandsOnDoubleClick(false);
    view->setUniformRowHeights(false);
    view->setRootIsDecorated(false);
    // Columns are fitted to the rows on screen, so that the cost of a
    // reload's column fitting does not grow with the list.
    view->header()->setResizeContentsPrecision(0);

    view->setItemDelegateForColumn(1, new MDB_IP_UPGRADE_STAGE_DELEGATE(this));
    // The dialog is passed as parent because the check box's value_changed signal is connected to
    // the delegate's parent. The plain `this` in these three lines is therefore part of the
    // wiring, not just ownership.
    view->setItemDelegateForColumn(2, new MDB_IP_UPGRADE_AUTO_UPGRADE_DELEGATE(view, this));
    view->setItemDelegateForColumn(6, new MDB_IP_UPGRADE_STATUS_DELEGATE(view, this));

    // Setting a header item beyond the last column adds columns, so the loop brings the count from
    // 1 to 7.
    m_tree_model->setColumnCount(1);
    for (int column = 0; column < 7; ++column)
        m_tree_model->setHorizontalHeaderItem(
            column, create_ip_tree_item(tr(s_columns[column].header), tr(s_columns[column].tooltip)));
    // The moves use screen positions. The first gives the order 1, 0, 2, 3 and so on, the second
    // 1, 2, 0, 3, so stage and check box stand before the entity name. Logical numbers, used
    // everywhere else, stay as they were.
    view->header()->moveSection(1, 0);
    view->header()->moveSection(2, 1);

    m_tree_model->clear_filter_column_list();
    // The text filter searches all seven columns, although the stage, check box and status cells
    // are created without display text.
    for (int column = 0; column < 7; ++column) m_tree_model->insert_filter_column(column);

    // A child of the view and in no layout, so it floats over the rows and has to be centred by
    // hand whenever sizes change.
    m_ip_filter_no_result_label = new QLabel(tr("No IP component found or matched the filter condition"), view);
    m_ip_filter_no_result_label->adjustSize();
    m_ip_filter_no_result_label->hide();
    on_ip_ip_filter_no_result_label_moved();

    afcq_safe_connect(m_form.m_ip_description_splitter, SIGNAL(splitterMoved(int, int)), this,
                      SLOT(on_ip_ip_filter_no_result_label_moved()));
    afcq_safe_connect(view->header(), SIGNAL(sectionClicked(int)), this, SLOT(on_ip_tree_view_header_clicked(int)));
    afcq_safe_connect(view->selectionModel(), SIGNAL(currentChanged(const QModelIndex&, const QModelIndex&)), this,
                      SLOT(on_ip_tree_view_current_changed(QModelIndex, QModelIndex)));
    afcq_safe_connect(view, SIGNAL(doubleClicked(const QModelIndex&)), this,
                      SLOT(on_ip_tree_view_double_clicked(QModelIndex)));
    afcq_safe_connect(view, SIGNAL(space_key_pressed()), this, SLOT(on_ip_tree_view_auto_upgrade_toggled()));
    // A cancelled filter is handled like a finished one, since in both cases the visible rows may
    // have changed.
    afcq_safe_connect(m_filter_model, SIGNAL(filter_done()), this, SLOT(on_ip_model_filter_update()));
    afcq_safe_connect(m_filter_model, SIGNAL(filter_cancel()), this, SLOT(on_ip_model_filter_update()));
}

QList<QStandardItem*> MDB_IP_UPGRADE_DLG::create_ip_tree_items(const IPMAN_IP_INFO& info, int index) const {
    QStandardItem* entity_item =
        create_ip_tree_item(mdb_text(info.m_entity_name), MDB_IP_UPGRADE_UTIL::get_ip_entity_tooltip_string(&info));
    MDB_CHECK(entity_item != nullptr, "entity_item != nullptr");
    entity_item->setData(MDB_IP_UPGRADE_UTIL::get_ip_entity_icon(&info), Qt::DecorationRole);

    QStandardItem* state_item = create_ip_tree_item(QString(), QString());
    MDB_CHECK(state_item != nullptr, "state_item != nullptr");
    // These roles serve the stage delegate; the state also drives the must-upgrade filter and the
    // sorting, so the proxy reads it from this column.
    state_item->setData(info.m_ip_state, MDB_IP_UPGRADE_ROLE_STATE);
    state_item->setData(info.m_ip_flow, MDB_IP_UPGRADE_ROLE_FLOW);
    state_item->setData(info.m_no_longer_supported, MDB_IP_UPGRADE_ROLE_UNSUPPORTED);

    QStandardItem* name_item = create_ip_tree_item(mdb_display_name(info), QString());
    MDB_CHECK(name_item != nullptr, "name_item != nullptr");
    QStandardItem* version_item = create_ip_tree_item(MDB_IP_UPGRADE_UTIL::get_ui_version_string(&info), QString());
    MDB_CHECK(version_item != nullptr, "version_item != nullptr");
    QStandardItem* supported_families_item =
        create_ip_tree_item(MDB_IP_UPGRADE_UTIL::get_ui_device_family_string(&info), QString());
    MDB_CHECK(supported_families_item != nullptr, "supported_families_item != nullptr");

    QStandardItem* auto_upgrade_item = create_ip_tree_item(QString(), QString());
    MDB_CHECK(auto_upgrade_item != nullptr, "auto_upgrade_item != nullptr");
    // Leaving the role unset is what marks an IP as not automatically upgradable: its cell gets no
    // check box, and select all passes it by.
    if (MDB_IP_UPGRADE_UTIL::is_ip_auto_upgradable(&info)) {
        const bool ksys = stl_ascii_stricmp(info.m_tool_name.c_str(), IPMAN_KSYS_STR) == 0;
        // m_uncheck_auto_upgrade carries "deselect all" over a reload, since the old items and
        // their choices are gone by then.
        auto_upgrade_item->setData(!ksys && !m_uncheck_auto_upgrade, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
    }
    auto_upgrade_item->setData(mdb_text(info.m_tool_name), MDB_IP_UPGRADE_ROLE_TOOL_NAME);
    // Usable, as the reload's enable_controls makes it next: set here, the
    // check box is not changed once more per row.
    auto_upgrade_item->setData(true, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE_ENABLED);

    QStandardItem* status_item = create_ip_tree_item(QString(), QString());
    MDB_CHECK(status_item != nullptr, "status_item != nullptr");
    status_item->setData(static_cast<int>(MDB_IP_UPGRADE_UTIL::get_ip_upgrade_result_status(&info)),
                         MDB_IP_UPGRADE_ROLE_STATUS);
    // The role stays unset without a message, and the status delegate reads that as an empty
    // tooltip.
    if (!info.m_status_message.empty())
        status_item->setData(mdb_text(info.m_status_message), MDB_IP_UPGRADE_ROLE_STATUS_MESSAGE);

    // A position in this list is the item's logical column, so the order must agree with s_columns
    // and the delegates' column numbers.
    QList<QStandardItem*> items{
        entity_item, state_item, auto_upgrade_item, name_item, version_item, supported_families_item, status_item};
    const bool red = mdb_is_red(info);
    for (QStandardItem* item : items) {
        // Stored on all seven items, so that an index in any column leads back to the record.
        item->setData(index, MDB_IP_UPGRADE_ROLE_IP_INDEX);
        // The check box widget copies this colour when it is created, so it has to be set before
        // the row is painted.
        if (red) item->setData(QColor(Qt::red), Qt::ForegroundRole);
    }
    return items;
}

void MDB_IP_UPGRADE_DLG::resize_ip_tree_view_column() {
    for (int column = 0; column < 7; ++column) m_form.m_ip_tree_view->resizeColumnToContents(column);
}

void MDB_IP_UPGRADE_DLG::load_ip_into_tree_view() {
    // The proxy is detached while the rows are rebuilt, so that it filters
    // and sorts them once, not once per appended row; the header's section
    // order and sort indicator outlive the proxy's reset.
    QHeaderView* header = m_form.m_ip_tree_view->header();
    // Taken before the proxy loses its source, when the header still has its sections and their
    // order.
    const QByteArray header_state = header->saveState();
    m_tree_model->removeRows(0, m_tree_model->rowCount());
    m_filter_model->setSourceModel(nullptr);
    m_ip_count = 0;
    m_must_upgrade_ip_count = 0;
    for (size_t i = 0; i < m_ip_infos.size(); ++i) {
        const IPMAN_IP_INFO info = m_ip_infos[i];
        // Nested IPs get no row, but `i` still counts them. Records top, nested, top give rows 0
        // and 1 with stored indexes 0 and 2, so a row number must not be used as a record number.
        if (stl_ascii_stricmp(info.m_parent_entity_name.c_str(), IPMAN_NA_STR) != 0) continue;
        m_tree_model->appendRow(create_ip_tree_items(info, static_cast<int>(i)));
        ++m_ip_count;
        if (info.m_ip_state >= 0 && info.m_ip_state <= 4) ++m_must_upgrade_ip_count;
    }
    // Attached again once all rows are in place, and before restoreState, which needs the sections
    // to be there.
    m_filter_model->setSourceModel(m_tree_model);
    header->restoreState(header_state);
    resize_ip_tree_view_column();
    m_filter_model->setSortRole(MDB_IP_UPGRADE_ROLE_STATE);
    // State is the sort role and the order is ascending, so the must-upgrade states 0 to 4 stand
    // ahead of 5 to 9 after a load.
    m_filter_model->sort(1, Qt::AscendingOrder);
    m_form.m_ip_filter_all_radio_button->setText(tr("All (%1)").arg(m_ip_count));
    m_form.m_ip_filter_must_upgrade_radio_button->setText(tr("Must Upgrade (%1)").arg(m_must_upgrade_ip_count));
}

void MDB_IP_UPGRADE_DLG::reload() {
    // A request that arrives while a reload is running is dropped, which keeps m_ip_infos and the
    // rows from being rebuilt in the middle of a rebuild.
    if (m_reload_in_progress) return;
    m_reload_in_progress = true;
    enable_controls(false);
    IPMAN_IP_INFO_MANAGER* manager = IPMAN_IP_INFO_MANAGER::get_ip_info_manager();
    MDB_CHECK(manager != nullptr, "ip_info_mgr != nullptr");
    std::list<IPMAN_IP_INFO> infos;
    manager->get_all_ip_infos(infos);
    // Ends the life of all pointers that get_ip_info gave out before. The rows are rebuilt next,
    // because the indexes in the old ones refer to the old vector.
    m_ip_infos.assign(infos.begin(), infos.end());
    load_ip_into_tree_view();
    update_ip_tree_view_selection();
    // Calls enable_controls itself, since update_controls_enable_state would still find the reload
    // flag set and disable everything.
    enable_controls(true);
    m_reload_in_progress = false;
}

const IPMAN_IP_INFO* MDB_IP_UPGRADE_DLG::get_ip_info(int index) const {
    // The sign is tested before the cast; a negative index would otherwise turn into a huge
    // unsigned one. The pointer is good until the next reload.
    if (index < 0 || static_cast<size_t>(index) >= m_ip_infos.size()) return nullptr;
    return &m_ip_infos[static_cast<size_t>(index)];
}

const IPMAN_IP_INFO* MDB_IP_UPGRADE_DLG::get_ip_info(const QModelIndex& index) const {
    if (index.row() < 0 || index.column() < 0 || index.model() == nullptr) return nullptr;
    // Works for proxy and source indexes alike, because the proxy passes the role on to its
    // source.
    const QVariant value = index.model()->data(index, MDB_IP_UPGRADE_ROLE_IP_INDEX);
    return value.isValid() ? get_ip_info(value.toInt()) : nullptr;
}

const IPMAN_IP_INFO* MDB_IP_UPGRADE_DLG::get_ip_info(const QStandardItem* item) const {
    if (item == nullptr) return nullptr;
    const QVariant value = item->data(MDB_IP_UPGRADE_ROLE_IP_INDEX);
    return value.isValid() ? get_ip_info(value.toInt()) : nullptr;
}

QStandardItem* MDB_IP_UPGRADE_DLG::get_ip_tree_item(int column, MDB_IP_UPGRADE_USER_ROLE_ENUM role,
                                                    const QVariant& value) const {
    // Walks the source model, so rows hidden by the filter are found too. The first match wins,
    // and null means there is none.
    for (int row = 0; row < m_tree_model->rowCount(); ++row) {
        QStandardItem* item = m_tree_model->item(row, column);
        if (item != nullptr && item->data(role) == value) return item;
    }
    return nullptr;
}

void MDB_IP_UPGRADE_DLG::update_ip_item_status(const IPMAN_IP_INFO* info, MDB_IP_UPGRADE_RESULT_STATUS_ENUM status,
                                               const QString& message) {
    if (info == nullptr) return;
    const std::string generation_file = info->m_generation_file;  // the record may be one of m_ip_infos
    // Rows are collected first: setting the status may re-sort the proxy.
    std::vector<QStandardItem*> matching;
    // Matches by generation file and not by row, so all visible rows that share the file get the
    // same status.
    for (int row = 0; row < m_filter_model->rowCount(); ++row) {
        const QModelIndex index = m_filter_model->index(row, 6);
        const IPMAN_IP_INFO* row_info = get_ip_info(index);
        if (row_info == nullptr || stl_ascii_stricmp(row_info->m_generation_file.c_str(), generation_file.c_str()) != 0)
            continue;
        if (QStandardItem* item = m_tree_model->get_item_from_index(index)) matching.push_back(item);
    }
    for (QStandardItem* item : matching) {
        item->setData(static_cast<int>(status), MDB_IP_UPGRADE_ROLE_STATUS);
        // Written even when empty, so that the message of an earlier run does not outlive it.
        item->setData(message, MDB_IP_UPGRADE_ROLE_STATUS_MESSAGE);
    }
}

void MDB_IP_UPGRADE_DLG::update_ip_tree_view_selection() {
    MDB_IP_UPGRADE_TREE_VIEW* view = m_form.m_ip_tree_view;
    if (m_filter_model->rowCount() > 0) {
        // A current row that is still valid is kept; the first row is chosen just when there is
        // none.
        if (!view->currentIndex().isValid()) view->setCurrentIndex(m_filter_model->index(0, 0));
        return;
    }
    // With no rows the view has nothing to report, so the slot is called by hand to empty the
    // details panel.
    on_ip_tree_view_current_changed(QModelIndex(), QModelIndex());
}

void MDB_IP_UPGRADE_DLG::select_all_ip(bool value) {
    if (is_dialog_busy()) return;
    // Collected before any write: when the list is sorted by this role, a write can reorder the
    // proxy and the loop would skip or repeat rows. Rows hidden by the filter are left alone.
    std::vector<QStandardItem*> items;
    for (int row = 0; row < m_filter_model->rowCount(); ++row)
        if (QStandardItem* item = m_tree_model->get_item_from_index(m_filter_model->index(row, 2)))
            items.push_back(item);
    // Rows without a stored choice are skipped, as writing one would give them a check box.
    for (QStandardItem* item : items)
        if (item->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE).isValid())
            item->setData(value, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
    update_controls_enable_state();
}

void MDB_IP_UPGRADE_DLG::on_select_all_triggered() {
    mdb_guard([&] {
        // Cleared so that a later reload checks the upgradable rows again.
        m_uncheck_auto_upgrade = false;
        select_all_ip(true);
    });
}

void MDB_IP_UPGRADE_DLG::on_deselect_all_triggered() {
    mdb_guard([&] {
        // Set so that a later reload leaves the new rows unchecked.
        m_uncheck_auto_upgrade = true;
        select_all_ip(false);
    });
}

void MDB_IP_UPGRADE_DLG::on_ip_ip_filter_no_result_label_moved() {
    mdb_guard([&] {
        const QWidget* view = m_form.m_ip_tree_view;
        const QLabel* label = m_ip_filter_no_result_label;
        // The slot can be reached through resize events, so it does not rely on the label having
        // been created.
        if (label == nullptr) return;
        // Centres the label over the view: with a view 401 wide and a label 101 wide, 200 - 50 =
        // 150, which leaves 150 pixels on either side.
        m_ip_filter_no_result_label->move((view->width() - 1) / 2 - (label->width() - 1) / 2,
                                          (view->height() - 1) / 2 - (label->height() - 1) / 2);
    });
}

void MDB_IP_UPGRADE_DLG::on_ip_tree_view_header_clicked(int logical_index) {
    mdb_guard([&] {
        // Columns 1, 2 and 6 have no display text to sort by, so each of them sorts by the role
        // its delegate draws from.
        switch (logical_index) {
            case 1:
                m_filter_model->setSortRole(MDB_IP_UPGRADE_ROLE_STATE);
                break;
            case 2:
                m_filter_model->setSortRole(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
                break;
            case 6:
                m_filter_model->setSortRole(MDB_IP_UPGRADE_ROLE_STATUS);
                break;
            default:
                m_filter_model->setSortRole(Qt::DisplayRole);
                break;
        }
    });
}

void MDB_IP_UPGRADE_DLG::on_ip_filter_all_radio_button_toggled(bool is_checked) {
    mdb_guard([&] {
        // Both radio buttons signal when the choice moves; the one being switched off is ignored,
        // so the filter is set once per change.
        if (!is_checked || m_filter_model == nullptr) return;
        m_filter_model->set_filter_enum(MDB_IP_UPGRADE_FILTER_ALL);
        // Setting the filter resets the proxy and loses the current row, so the selection is
        // restored before the controls are worked out again.
        update_ip_tree_view_selection();
        update_controls_enable_state();
    });
}

void MDB_IP_UPGRADE_DLG::on_ip_filter_must_upgrade_radio_button_toggled(bool is_checked) {
    mdb_guard([&] {
        if (!is_checked || m_filter_model == nullptr) return;
        m_filter_model->set_filter_enum(MDB_IP_UPGRADE_FILTER_MUST_UPGRADE);
        update_ip_tree_view_selection();
        update_controls_enable_state();
    });
}

void MDB_IP_UPGRADE_DLG::on_ip_model_filter_update() {
    mdb_guard([&] {
        // The rows that pass have changed, so the current row may be gone, and the upgrade button
        // has to be judged by the rows now visible.
        update_ip_tree_view_selection();
        update_controls_enable_state();
        m_ip_filter_no_result_label->setVisible(m_ip_count != 0 && m_filter_model->rowCount() == 0);
        on_ip_ip_filter_no_result_label_moved();
    });
}

void MDB_IP_UPGRADE_DLG::on_ip_tree_view_auto_upgrade_toggled() {
    mdb_guard([&] {
        const QModelIndex current = m_form.m_ip_tree_view->currentIndex();
        // Toggles the check box column of the current row, whichever column the current cell is
        // in.
        QStandardItem* item = m_tree_model->get_item_from_index(m_filter_model->index(current.row(), 2));
        if (item != nullptr) {
            const QVariant value = item->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
            if (value.isValid()) item->setData(!value.toBool(), MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
        }
        // Needed here because a box that the next paint brings into line with the item sends no
        // value_changed signal.
        update_controls_enable_state();
    });
}

void MDB_IP_UPGRADE_DLG::on_ip_tree_view_auto_upgrade_value_changed(QModelIndex index, bool /*value*/) {
    mdb_guard([&] {
        update_controls_enable_state();
        // The widget reports a source index while the view works with proxy indexes. Invalid means
        // the filter hides the row, and the current row then stays.
        const QModelIndex view_index = m_filter_model->mapFromSource(index);
        if (view_index.isValid()) m_form.m_ip_tree_view->setCurrentIndex(view_index);
    });
}

void MDB_IP_UPGRADE_DLG::on_ip_tree_view_current_changed(QModelIndex current, QModelIndex /*previous*/) {
    mdb_guard([&] {
        // Null for an invalid index; the values below then keep their empty defaults, which hides
        // the labels and disables the editor button.
        const IPMAN_IP_INFO* info = get_ip_info(current);
        QString description, file_text, full_path;
        bool warnings = false, errors = false, editable = false;
        if (info != nullptr) {
            description = MDB_IP_UPGRADE_UTIL::get_ui_description_string(info);
            file_text = mdb_text(info->m_source_file);
            full_path = MDB_IP_UPGRADE_UTIL::get_ip_source_file_full_path(info);
            warnings = info->m_saved_with_warnings;
            errors = info->m_saved_with_errors;
            editable = MDB_IP_UPGRADE_UTIL::is_ip_manually_upgradable(info);
        }
        m_form.m_ip_description_label->setVisible(!description.isEmpty());
        m_form.m_ip_description_info_label->setVisible(!description.isEmpty());
        m_form.m_ip_description_info_label->setText(description);
        QToolButton* icon = m_form.m_ip_message_icon;
        icon->hide();
        icon->setStyleSheet("QToolButton { border: none; padding: 0px; }");
        if (!file_text.isEmpty()) {
            m_form.m_ip_file_label->show();
            m_form.m_ip_file_info_label->show();
            if (warnings || errors) {
                // Icon 284 stands for warnings alone; errors, with or without warnings, give 283.
                icon->setIcon(afcq_get_icon(warnings && !errors ? 284 : 283));
                icon->setToolTip(warnings && errors ? tr("Saved with warning(s) and error(s)")
                                 : warnings         ? tr("Saved with warning(s)")
                                                    : tr("Saved with error(s)"));
                icon->show();
            }
        } else {
            m_form.m_ip_file_label->hide();
            m_form.m_ip_file_info_label->hide();
        }
        // The full text is kept apart because the label holds just a shortened copy, which could
        // not be widened again later.
        m_ip_file_text = file_text;
        on_ip_file_info_label_size_changed();
        m_form.m_ip_file_info_label->setToolTip(full_path);
        m_form.m_upgrade_in_editor_button->setEnabled(m_form.m_ip_tree_view->isEnabled() && editable);
    });
}

void MDB_IP_UPGRADE_DLG::on_ip_file_info_label_size_changed() {
    mdb_guard([&] {
        QLabel* label = m_form.m_ip_file_info_label;
        const int width = m_form.m_more_info_scroll_area->width() - 14;
        // Always shortened from the stored text, so a wider panel brings characters back. Cutting
        // in the middle keeps both the start of the path and the file name.
        label->setText(QFontMetrics(label->font()).elidedText(m_ip_file_text, Qt::ElideMiddle, width));
    });
}

// ---------------------------------------------------------------- actions

bool MDB_IP_UPGRADE_DLG::is_open_ip_in_editor_allowed(const QModelIndex& index) const {
    if (index.row() < 0 || index.column() < 0 || index.model() == nullptr) return false;
    if (is_dialog_busy()) return false;
    // A row without a record is refused too, since the rule answers false for null.
    return MDB_IP_UPGRADE_UTIL::is_ip_manually_upgradable(get_ip_info(index));
}

bool MDB_IP_UPGRADE_DLG::is_remove_ip_from_project_allowed(const QModelIndex& index) const {
    // Just top-level rows qualify, and none while the dialog is busy.
    return index.isValid() && !index.parent().isValid() && !is_dialog_busy();
}

void MDB_IP_UPGRADE_DLG::on_upgrade_in_editor_button_clicked() {
    mdb_guard([&] {
        const QModelIndexList rows = m_form.m_ip_tree_view->selectionModel()->selectedRows(0);
        if (rows.isEmpty()) return;
        open_ip_in_editor(rows.first());
        m_form.m_close_button->setFocus(Qt::OtherFocusReason);
    });
}

void MDB_IP_UPGRADE_DLG::on_open_in_editor_triggered() {
    mdb_guard([&] {
        const QModelIndexList rows = m_form.m_ip_tree_view->selectionModel()->selectedRows(0);
        if (!rows.isEmpty()) open_ip_in_editor(rows.first());
    });
}

void MDB_IP_UPGRADE_DLG::on_ip_tree_view_double_clicked(QModelIndex index) {
    // No test is needed here: open_ip_in_editor returns quietly for a row that may not be opened.
    mdb_guard([&] { open_ip_in_editor(index); });
}

void MDB_IP_UPGRADE_DLG::on_upgrade_button_clicked() {
    mdb_guard([&] {
        // Rows that a reload creates during the run start unchecked, so an upgrade just done is
        // not offered as chosen again.
        m_uncheck_auto_upgrade = true;
        if (flow_is_active()) {
            mdb_show(MSG_MDB::O::CANNOT_RUN_IP_UPGRADE_FLOW());
            return;
        }
        // Records are copied: a status update may re-sort the rows.
        std::vector<IPMAN_IP_INFO> chosen;
        for (int row = 0; row < m_filter_model->rowCount(); ++row) {
            const QModelIndex index = m_filter_model->index(row, 2);
            // A missing choice reads as false, so rows without a check box drop out here.
            if (!index.data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE).toBool()) continue;
            const IPMAN_IP_INFO* info = get_ip_info(index);
            // The stored choice of such a row can be true through select all although its box is
            // shown clear, so the tool name is tested once more.
            if (info == nullptr || MDB_IP_UPGRADE_UTIL::is_ip_standard_tool_name(info)) continue;
            chosen.push_back(*info);
        }
        std::string files;
        for (const IPMAN_IP_INFO& info : chosen) {
            // Marked before the run starts, so that the rows show the busy animation while the
            // flow works.
            update_ip_item_status(&info, MDB_IP_UPGRADE_RESULT_STATUS_REGENERATING, QString(""));
            if (!files.empty()) files += ";";
            // The whole selection goes as one argument with semicolons between the files: "a.ip"
            // and "b.ip" give "a.ip;b.ip".
            files += info.m_generation_file;
        }
        if (!files.empty()) {
            ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
            MDB_CHECK(acf != nullptr, "acf_mgr != nullptr");
            // The project files are brought up to date before the flow starts. This is skipped,
            // without stopping the run, if the write lock is not granted.
            if (acf->write_lock(true)) {
                acf->update_project_files(true, nullptr);
                acf->write_unlock(true);
            }
            const std::vector<std::string> arguments{files};
            // The flow runs under a lock in both branches. An existing lock is used as it is;
            // otherwise a read lock is taken for the run alone and released after it.
            if (acf->is_read_locked() || acf->is_write_locked()) {
                flow_execute(FSTR_FLOW_APP_NAME_IPRGEN, "", arguments, nullptr, false, 0, 3);
            } else {
                acf->read_lock(true);
                flow_execute(FSTR_FLOW_APP_NAME_IPRGEN, "", arguments, nullptr, false, 0, 3);
                acf->read_unlock();
            }
            const std::string revision = acf->get_active_revision_name();
            DBMUI_MANAGER* dbmui = DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY);
            MDB_CHECK(dbmui != nullptr, "dbmui_mgr != nullptr");
            const KDB_VLNV vlnv = dbmui->get_revision_vlnv(revision);
            // Points the report database at the active revision before the records are refreshed;
            // the first four parts come from the revision's VLNV, followed by "source" and two
            // empty parts.
            RDB_REPORT::set_kdb_path(KDB_PATH({vlnv.get_element(0), vlnv.get_element(1), vlnv.get_element(2),
                                               vlnv.get_element(3), "source", "", ""}));
            IPMAN_IP_INFO_MANAGER* manager = IPMAN_IP_INFO_MANAGER::get_ip_info_manager();
            MDB_CHECK(manager != nullptr, "ip_info_mgr != nullptr");
            // Refreshed before the reload below, which copies its records, and with them the new
            // results, from this manager.
            manager->refresh_ip_infos(false);
            acf->synchronize();
        }
        // Runs even if no file was chosen.
        reload();
        // Cleared after the reload, not before it, because creating the rows reads this flag.
        m_uncheck_auto_upgrade = false;
        m_form.m_close_button->setFocus(Qt::OtherFocusReason);
    });
}

void MDB_IP_UPGRADE_DLG::open_ip_in_editor(const QModelIndex& index) {
    if (!is_open_ip_in_editor_allowed(index)) return;
    const IPMAN_IP_INFO* row_info = get_ip_info(index);
    if (row_info == nullptr) return;
    // A copy: a reload below replaces the records.
    const IPMAN_IP_INFO info = *row_info;
    const std::string path = MDB_IP_UPGRADE_UTIL::get_ip_generation_file_full_path(&info).toLocal8Bit().toStdString();

    // IPs from these generators open in a frame of the main application and end in this block; the
    // rest go on to the separate parameter editor.
    if (MDB_IP_UPGRADE_UTIL::is_ip_generated_by_ksys(&info)) {
        if (!IPMAN_UTILS::is_ksys_editable_file(path)) {
            // A refusal is shown in the row's status cell, with the reason as its hover text, and
            // not as a message box.
            update_ip_item_status(&info, MDB_IP_UPGRADE_RESULT_STATUS_FAILED,
                                  tr("The file is not supported in Lorvane."));
            return;
        }
        if (!FIO_FILE_SYSTEM::exists(FIO_PATH(path))) {
            update_ip_item_status(&info, MDB_IP_UPGRADE_RESULT_STATUS_FAILED,
                                  MDB_IP_UPGRADE_UTIL::get_ui_ip_upgrade_fail_string(IPMAN_FAIL_REGEN_INVALID_PATH));
            return;
        }
        KUI_FRAME_MGR* frame_mgr = KUI_FRAME_MGR::get_frame_mgr();
        MDB_CHECK(frame_mgr != nullptr, "frame_mgr != nullptr");
        if (frame_mgr->open_file(QString::fromLocal8Bit(path.c_str()), false, false, true)) {
            IPMAN_IP_INFO_MANAGER* manager = IPMAN_IP_INFO_MANAGER::get_ip_info_manager();
            MDB_CHECK(manager != nullptr, "ip_info_mgr != nullptr");
            // Registered just when the file really opened.
            manager->register_opened_system(info.m_generation_file);
        }
        return;
    }

    IPMAN_FAIL_REGEN_TYPE fail_type = IPMAN_FAIL_REGEN_NONE;
    // Zero means the file is valid; otherwise fail_type holds the reason, which becomes the row's
    // message.
    if (IPMAN_IP_INFO_MANAGER::check_is_valid_variation_file(path, fail_type) != 0) {
        update_ip_item_status(&info, MDB_IP_UPGRADE_RESULT_STATUS_FAILED,
                              MDB_IP_UPGRADE_UTIL::get_ui_ip_upgrade_fail_string(fail_type));
        return;
    }
    enable_controls(false);
    {
        AFCQ_WAIT_CURSOR wait;
        ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
        MDB_CHECK(acf != nullptr, "acf_mgr != nullptr");
        if (acf->write_lock(true)) {
            acf->update_project_files(true, nullptr);
            acf->write_unlock(true);
        }
        wait.end();
    }
    // Taken after the project files are saved and just before the editor starts, so a difference
    // later on comes from the time the editor was open.
    const long long before = mdb_modification_seconds(path);
    // Clears the result of an earlier attempt while the editor is open.
    update_ip_item_status(&info, MDB_IP_UPGRADE_RESULT_STATUS_NONE, QString(""));
    IPMAN_IP_INFO_MANAGER* manager = IPMAN_IP_INFO_MANAGER::get_ip_info_manager();
    MDB_CHECK(manager != nullptr, "ip_info_mgr != nullptr");
    if (run_manual_upgrade_executor(path)) {
        // Leaving the editor without writing the file also counts as a successful run, so the IP
        // is marked as regenerated just when the file's time has changed.
        if (mdb_modification_seconds(path) != before) manager->mark_ip_regenerated(info.m_source_file);
        ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
        MDB_CHECK(acf != nullptr, "acf_mgr != nullptr");
        acf->synchronize();
    } else {
        manager->set_ip_regen_failure(info.m_source_file, "Manual IP upgrade unsuccessful");
        // The failure was stored in the manager, not in the row, so a reload is needed to show it.
        reload();
    }
    enable_controls(true);
}

bool MDB_IP_UPGRADE_DLG::run_manual_upgrade_executor(const std::string& path) {
    // A second editor is refused while one is open; the caller sees that as an unsuccessful run.
    if (m_manual_run_in_progress) return false;
    m_manual_run_in_progress = true;
    auto* executor = new MDB_IP_UPGRADE_EXECUTOR;
    executor->m_file = path;
    try {
        // Called directly, so the launch happens on this thread and m_succeeded is set when it
        // returns.
        executor->run();
    } catch (...) {
        // Without this clean-up the flag would stay set and the dialog would count as busy from
        // then on. The exception goes on to the caller's mdb_guard.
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

void MDB_IP_UPGRADE_DLG::on_remove_ip_from_project_triggered() {
    mdb_guard([&] {
        const QModelIndexList rows = m_form.m_ip_tree_view->selectionModel()->selectedRows(0);
        const IPMAN_IP_INFO* info = rows.isEmpty() ? nullptr : get_ip_info(rows.first());
        if (info == nullptr || info->m_source_file.empty()) return;
        // Copied because the record belongs to m_ip_infos, which a reload triggered by the removal
        // would replace.
        const std::string source_file = info->m_source_file;
        const FIO_EXTENSION_TYPE kind = fio_get_extension_type(FIO_PATH(source_file).extension());
        AFCQ_WAIT_CURSOR wait;
        ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
        MDB_CHECK(acf != nullptr, "acf_mgr != nullptr");
        // Remembers whether the lock was taken here. A lock that was already held belongs to
        // someone else and is left in place at the end.
        bool locked_here = false;
        if (!acf->is_write_locked()) locked_here = acf->write_lock(false);
        // Tests the lock itself and not locked_here, so it covers both a lock held before and one
        // just taken. Without either, nothing is removed.
        if (acf->is_write_locked()) {
            ACF_MGR_INPUT_PARAMETERS input;
            input.reset();
            // The kind of source file picks the type of the assignment to remove. For any other
            // kind the type stays as reset() left it, and the value alone is set.
            switch (static_cast<int>(kind)) {
                case 209:
                    input.set_variable_type(ACF_VARIABLE_TYPE_ENUM(95));
                    break;
                case 242:
                    input.set_variable_type(ACF_VARIABLE_TYPE_ENUM(96));
                    break;
                case 46:
                    input.set_variable_type(ACF_VARIABLE_TYPE_ENUM(90));
                    break;
                default:
                    break;
            }
            input.set_value_string(source_file);
            acf->remove_assignment(input);
        }
        if (locked_here) acf->write_unlock(true);
        wait.end();
    });
}

// ---------------------------------------------------------------- the executor

MDB_IP_UPGRADE_EXECUTOR::MDB_IP_UPGRADE_EXECUTOR() : QThread(nullptr) {}

MDB_IP_UPGRADE_EXECUTOR::~MDB_IP_UPGRADE_EXECUTOR() = default;

namespace {
// The editor's result record: a launcher status and the exit code.
struct MDB_IP_PARAM_EDITOR_RESULT {
    // The editor's library writes this record through a reference, so the order and width of the
    // two fields are part of its interface and must not change on this side alone.
    int32_t m_launch_status = 0;
    int32_t m_exit_code = 0;
};
using MDB_IP_PARAM_EDITOR_LAUNCH = bool (*)(const std::string&, MDB_IP_PARAM_EDITOR_RESULT&);
}  // namespace

// The result is left in a member because run() returns nothing; run_manual_upgrade_executor reads
// it before deleting the executor.
void MDB_IP_UPGRADE_EXECUTOR::run() { m_succeeded = mdb_run_ip_param_editor(m_file, MDB_SOURCE_UNIT); }

// Takes the caller's source unit so that an internal error is reported under that name. Returns
// true when the launch succeeds or the editor ends with exit code 2; otherwise a message is shown
// first.
bool mdb_run_ip_param_editor(const std::string& file, const char* source_unit) {
    THR_DRL_LIBRARY* library = thr_drl_load("ip_param_editor");
    if (library == nullptr) MDB_FAIL_IN(source_unit, thr_drl_get_error());
    auto launch = reinterpret_cast<MDB_IP_PARAM_EDITOR_LAUNCH>(
        thr_drl_find_function(library, "tolvane_dyn_launch_direct_with_exit_code"));
    if (launch == nullptr) {
        // Copied before the unload, so that the reported text is that of the failed lookup.
        // MDB_FAIL_IN must not return, as the launch below calls through the pointer.
        const std::string error = thr_drl_get_error();
        thr_drl_unload(library);
        MDB_FAIL_IN(source_unit, error);
    }
    MDB_IP_PARAM_EDITOR_RESULT result;
    const bool succeeded = launch(file, result);
    // The result is a local copy, so the library is not needed for the tests that follow.
    thr_drl_unload(library);
    // Exit code 2 counts as success even though the launch reported failure.
    if (succeeded || result.m_exit_code == 2) return true;
    std::string detail;
    // Depends on what the check leaves in `detail`: for a launchable file "x" gives ": x", for
    // another ". x could not be found in the specified library paths.", and a file that is not
    // launchable with no detail adds nothing.
    std::string argument;
    if (IPMAN_UTILS::is_variation_file_launchable(file, detail))
        argument = ": " + detail;
    else if (!detail.empty())
        argument = ". " + detail + " could not be found in the specified library paths.";
    mdb_show(MSG_MDB::O::FAILED_TO_LAUNCH_TOLVANE(argument.c_str()));
    return false;
}

// ---------------------------------------------------------------- entry point

MDB_IP_UPGRADE_DLG* mdb_get_current_ip_upgrade_dlg() { return current_ip_upgrade_dlg().data(); }

void mdb_dyn_ip_upgrade_dlg(QWidget* parent) {
    mdb_guard([&] {
        QPointer<MDB_IP_UPGRADE_DLG>& current = current_ip_upgrade_dlg();
        // One dialog exists at a time. A second request restores it if minimised and brings it to
        // the front; its list is not reloaded.
        if (current != nullptr) {
            current->setWindowState(current->windowState() & ~Qt::WindowMinimized);
            current->activateWindow();
            current->raise();
            current->set_focus_when_show();
            return;
        }
        current = new MDB_IP_UPGRADE_DLG(parent);
        MDB_CHECK(current != nullptr, "current_ip_upgrade_dlg != nullptr");
        const char* program = gen_get_module_filename();
        // The comparison accepts a null program name and ignores case. In this program the user
        // gets a message in place of the dialog, which is deleted without having been shown.
        if (stl_ascii_stricmp(program, "velmora_dsew") == 0 || stl_ascii_stricmp(program, "velmora_dsew.exe") == 0) {
            mdb_show(MSG_MDB::O::UPGRADE_IP_IN_VELMORA());
            delete current.data();
            current = nullptr;
            return;
        }
        // Filled before it is shown, so the user does not see an empty list first.
        current->reload();
        current->show();
        current->set_focus_when_show();
    });
}
