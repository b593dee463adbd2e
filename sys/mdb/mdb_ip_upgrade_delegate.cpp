// Cells of the IP upgrade list (see mdb_ip_upgrade_delegate.h).
#include "sys/mdb/mdb_ip_upgrade_delegate.h"

#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_path.h"
#include "platform/genv/gen_env.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/ipman_ip_info.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"

#include <QHBoxLayout>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QMovie>
#include <QPixmap>

// Draws the stage, auto-upgrade and status cells of the IP list and carries the user's clicks in
// them back out. The view calls a delegate's paint, which draws the base cell, reads the roles the
// dialog stored and then adds its own part. The stage cell writes its icon and tooltip into the
// source item, while the other two cells lay a widget over the cell and refresh it from the model.
// A click on a check box goes from the widget into the item and then, by signal, to the dialog. A
// click on a failure link loads a library for that one call and hands it the link's target.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_ip_upgrade_delegate"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

// These are logical columns, as QModelIndex::column() gives them. The dialog moves header sections
// about on screen, and that leaves these numbers unchanged.
constexpr int MDB_IP_UPGRADE_STAGE_COLUMN = 1;
constexpr int MDB_IP_UPGRADE_AUTO_UPGRADE_COLUMN = 2;
constexpr int MDB_IP_UPGRADE_STATUS_COLUMN = 6;
// The target is a single blank, so the word is still drawn as a link; on a click mdb_trim reduces
// the blank to an empty string before it is handed on.
const char* const MDB_BLANK_FAILED_LINK = "<a href=\" \">Failed</a>";

// A text of blanks alone gives an empty string. Past that test at least one other character
// exists, so the length is 1 or more: " \ta b\n" has first 2 and last 4, which gives 3 characters,
// "a b".
std::string mdb_trim(const std::string& text) {
    const char* const spaces = " \t\n\r\f\v";
    const size_t first = text.find_first_not_of(spaces);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

// The log of that name in the project folder (the bare name without one);
// the target goes into the link escaped, so that a folder holding quotes,
// "&" or "<" neither cuts the link nor changes the path a click opens.
QString mdb_log_file_link(const std::string& file_name, const char* link_format) {
    const std::string directory = gen_get_project_dir_path();
    const std::string path = directory.empty() ? file_name : FIO_PATH(directory, file_name).fullpath();
    // The test runs when the link is built, not when it is clicked, so a log that appears later is
    // not linked until the link is built again.
    if (!FIO_FILE_SYSTEM::exists(FIO_PATH(path))) return QString(MDB_BLANK_FAILED_LINK);
    return QString(link_format).arg(QString::fromUtf8(path.c_str()).toHtmlEscaped());
}

// The stage cell's icon and tooltip for IP state `state`, flow `flow` and
// whether the IP is no longer supported.
void mdb_upgrade_stage(int state, int flow, bool unsupported, int& icon, QString& text) {
    // State picks the sentence and the icon; flow 2 appends one more line in every state. State 7
    // with flow 3, for example, gives icon 281 and "IP component is outdated.", and icon 282 with
    // the no-longer-supported sentence in front when `unsupported` is set.
    const char* const not_supported = "Compilation of IP not supported in current software version.";
    text = unsupported ? QString("IP component no longer supported. ") + "\n" : QString("");
    // An unsupported IP shows icon 282 in place of the state's own. State 8 and the default case
    // set `icon` directly and so keep their icon even then.
    const auto pick = [&](int supported_icon) { icon = unsupported ? 282 : supported_icon; };
    switch (state) {
        case 0:
            text += not_supported;
            pick(flow == 2 ? 287 : 292);
            break;
        case 1:
        case 2:
            text += QString(not_supported) + " Device incompatible.";
            pick(287);
            break;
        case 3:
            text += QString(not_supported) + " IP was generated using a different edition.";
            pick(287);
            break;
        case 4:
            text += QString(not_supported) + " IP has incompatible subcores.";
            pick(flow == 2 ? 287 : 292);
            break;
        case 5:
            text += "Device Family mismatch.";
            pick(288);
            break;
        case 6:
        case 7:
            text += "IP component is outdated.";
            pick(281);
            break;
        case 8:
            text += "Encrypted IP component.";
            icon = 286;
            break;
        case 9:
            // This assigns where the other cases append. An unsupported IP keeps just the sentence
            // set at the top, so it is not called up to date as well.
            if (!unsupported) text = "IP component up to date. ";
            pick(291);
            break;
        // Takes any state outside 0 to 9, negative values included.
        default:
            text += "Status not available. ";
            icon = 528;
            break;
    }
    if (flow == 2) text += QString("\n") + "No suitable Doravik found for regeneration.";
}

// The row's source item of a view index under the dialog's filter proxy;
// null when the index maps to none.
QStandardItem* mdb_source_item(const QModelIndex& index, bool& mapped) {
    // An index that does not come from a sort or filter proxy is taken to be a source index
    // already.
    const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(index.model());
    const QModelIndex source = proxy != nullptr ? proxy->mapToSource(index) : index;
    // `mapped` tells two null results apart: false means the index leads to no source cell, true
    // with a null return means the source model is not a QStandardItemModel or gives no item.
    mapped = source.row() >= 0 && source.column() >= 0 && source.model() != nullptr;
    if (!mapped) return nullptr;
    const auto* model = qobject_cast<const QStandardItemModel*>(source.model());
    return model != nullptr ? model->itemFromIndex(source) : nullptr;
}

}  // namespace

// Testing `a` alone for the end is enough: if just one string ends, its zero byte differs from the
// other's byte and the difference returns first. "Ab" against "aC" gives 0 for the first pair,
// then 'b' - 'c' = -1.
int stl_ascii_stricmp(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
    // Bytes go through unsigned char, so those above 127 count as positive, and the folding does
    // not depend on the locale.
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : int(c); };
    for (;; ++a, ++b) {
        const int difference = fold(static_cast<unsigned char>(*a)) - fold(static_cast<unsigned char>(*b));
        if (difference != 0 || *a == '\0') return difference;
    }
}

bool is_standard_ksys_system_tool_name(const char* tool_name) {
    return stl_ascii_stricmp(tool_name, IPMAN_KSYS_STR) == 0;
}

// The view is borrowed and used in every paint of this column, so it has to outlive the delegate.
MDB_IP_UPGRADE_AUTO_UPGRADE_DELEGATE::MDB_IP_UPGRADE_AUTO_UPGRADE_DELEGATE(AFCQ_TREE_VIEW* view, QObject* parent)
    : AFCQ_TREE_ITEM_DELEGATE(parent), m_view(view) {}

void MDB_IP_UPGRADE_AUTO_UPGRADE_DELEGATE::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const {
    AFCQ_TREE_ITEM_DELEGATE::paint(painter, option, index);
    if (index.row() < 0 || index.column() < 0 || index.column() != MDB_IP_UPGRADE_AUTO_UPGRADE_COLUMN ||
        index.model() == nullptr)
        return;
    bool mapped = false;
    QStandardItem* const item = mdb_source_item(index, mapped);
    if (!mapped) return;
    // Painting runs inside Qt's event loop: the internal error ends the process there.
    mdb_guard([&] { MDB_CHECK(item != nullptr, "item != nullptr"); });
    const QVariant choice = item->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
    const QVariant usable = item->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE_ENABLED);
    // Without a stored choice the row gets no check box at all; the dialog sets this role just for
    // IPs that can be upgraded automatically.
    if (choice.isNull()) return;
    auto* widget = qobject_cast<MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET*>(m_view->indexWidget(index));
    // Null on the first paint, and again after the view has dropped its cell widgets, as it does
    // on a model reset.
    if (widget == nullptr) {
        // Created without a parent because setIndexWidget makes the widget a child of the view and
        // takes ownership of it.
        widget = new MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET(item, nullptr);
        m_view->setIndexWidget(index, widget);
        mdb_guard([&] {
            afcq_safe_connect(widget, SIGNAL(value_changed(const QModelIndex, bool)), parent(),
                              SLOT(on_ip_tree_view_auto_upgrade_value_changed(const QModelIndex, bool)));
        });
    }
    // A missing usable flag counts as usable.
    bool enabled = usable.isNull() || usable.toBool();
    bool checked = choice.toBool();
    QString tooltip;
    const QVariant tool_name = index.data(MDB_IP_UPGRADE_ROLE_TOOL_NAME);
    // This overrides both roles, so the box stays clear even if the stored choice is true. The
    // dialog's upgrade action skips such rows by tool name on its own account.
    if (!tool_name.isNull() &&
        tool_name.toString().compare(QString::fromLatin1(IPMAN_KSYS_STR), Qt::CaseInsensitive) == 0) {
        tooltip =
            "Auto upgrade is not available for the selected IP. Perform a manual upgrade with the \"Upgrade in "
            "Editor\" button on the right side.";
        enabled = false;
        checked = false;
    }
    widget->setEnabled(enabled);
    // If this alters the box, stateChanged runs on_checkbox_state_changed at once, inside the
    // paint; that slot compares with the item before it writes anything.
    widget->m_check_box->setChecked(checked);
    widget->setToolTip(tooltip);
}

// The item is borrowed from the tree model, so the widget must not be used once its row is
// removed.
MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET::MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET(QStandardItem* item, QWidget* parent)
    : QWidget(parent), m_item(item) {
    m_check_box = new QCheckBox(this);
    auto* layout = new QHBoxLayout(this);
    // Keyboard focus stays with the tree, whose space key toggles the current row's choice through
    // the dialog.
    m_check_box->setFocusPolicy(Qt::NoFocus);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_check_box, 0, Qt::AlignCenter);
    // The colour is read once, at creation. A red item gives "QCheckBox { color:#ff0000}", which
    // matches the red text in the rest of the row.
    if (m_item != nullptr) {
        const QVariant colour = m_item->data(Qt::ForegroundRole);
        if (!colour.isNull()) m_check_box->setStyleSheet("QCheckBox { color:" + colour.toString() + "}");
    }
    afcq_safe_connect(m_check_box, SIGNAL(stateChanged(int)), this, SLOT(on_checkbox_state_changed(int)));
}

MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET::~MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET() {
    // Deleting a child takes it out of its parent's list, so QWidget's own destructor does not
    // delete it a second time.
    delete m_check_box;
    m_check_box = nullptr;
}

void MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET::on_checkbox_state_changed(int state) {
    if (m_item == nullptr) return;
    const QVariant choice = m_item->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
    const bool checked = state == Qt::Checked;
    // A change that matches the model (every update from a paint) writes nothing.
    if (choice.isNull() || choice.toBool() == checked) return;
    // Stored before the signal goes out, because the dialog's slot reads the choices back from the
    // model to decide whether the upgrade button is usable.
    m_item->setData(checked, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
    emit value_changed(m_item->index(), checked);
}

bool mdb_ip_cell_source_item(const QModelIndex& index, int column, QStandardItem*& item) {
    // Cleared first, so that a false return does not leave the caller with an old pointer. A true
    // return can still carry a null item, which callers have to check.
    item = nullptr;
    if (index.row() < 0 || index.column() < 0 || index.column() != column || index.model() == nullptr) return false;
    const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(index.model());
    const QModelIndex source = proxy != nullptr ? proxy->mapToSource(index) : index;
    if (source.row() < 0 || source.column() < 0 || source.model() == nullptr) return false;
    const auto* model = qobject_cast<const QStandardItemModel*>(source.model());
    item = model != nullptr ? model->itemFromIndex(source) : nullptr;
    return true;
}

// `item` must not be null. Comparing the text alone is enough for mdb_upgrade_stage, where equal
// texts come with equal icons; a caller with two icons for one text would keep the first icon.
void mdb_ip_set_stage_cell(QStandardItem* item, int icon, const QString& text) {
    // Only a changed text is written: the write repaints the cell, and that
    // paint then finds the texts equal.
    if (item->data(Qt::ToolTipRole).toString() == text) return;
    item->setData(afcq_get_icon(icon), Qt::DecorationRole);
    item->setData(text, Qt::ToolTipRole);
}

MDB_IP_UPGRADE_STAGE_DELEGATE::MDB_IP_UPGRADE_STAGE_DELEGATE(QObject* parent) : AFCQ_TREE_ITEM_DELEGATE(parent) {}

void MDB_IP_UPGRADE_STAGE_DELEGATE::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    // The base class draws what the item holds now. A decoration written further down appears with
    // the repaint that the write causes.
    AFCQ_TREE_ITEM_DELEGATE::paint(painter, option, index);
    QStandardItem* item = nullptr;
    if (!mdb_ip_cell_source_item(index, MDB_IP_UPGRADE_STAGE_COLUMN, item)) return;
    // Painting runs inside Qt's event loop: the internal error ends the process there.
    mdb_guard([&] { MDB_CHECK(item != nullptr, "item != nullptr"); });
    const QVariant state = item->data(MDB_IP_UPGRADE_ROLE_STATE);
    const QVariant flow = item->data(MDB_IP_UPGRADE_ROLE_FLOW);
    const QVariant unsupported = item->data(MDB_IP_UPGRADE_ROLE_UNSUPPORTED);
    // All three roles are needed; a cell that lacks one keeps its present icon and tooltip.
    if (state.isNull() || flow.isNull() || unsupported.isNull()) return;
    int icon = 0;
    QString text("");
    mdb_upgrade_stage(state.toInt(), flow.toInt(), unsupported.toBool(), icon, text);
    mdb_ip_set_stage_cell(item, icon, text);
}

MDB_IP_UPGRADE_STATUS_DELEGATE::MDB_IP_UPGRADE_STATUS_DELEGATE(AFCQ_TREE_VIEW* view, QObject* parent)
    : AFCQ_TREE_ITEM_DELEGATE(parent), m_view(view) {}

void MDB_IP_UPGRADE_STATUS_DELEGATE::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    AFCQ_TREE_ITEM_DELEGATE::paint(painter, option, index);
    if (index.row() < 0 || index.column() < 0 || index.column() != MDB_IP_UPGRADE_STATUS_COLUMN ||
        index.model() == nullptr)
        return;
    const QVariant status = index.data(MDB_IP_UPGRADE_ROLE_STATUS);
    if (status.isNull()) return;
    auto* widget = qobject_cast<MDB_IP_UPGRADE_STATUS_WIDGET*>(m_view->indexWidget(index));
    if (widget == nullptr) {
        widget = new MDB_IP_UPGRADE_STATUS_WIDGET(nullptr);
        m_view->setIndexWidget(index, widget);
    }
    // Painting runs inside Qt's event loop: no exception may leave it.
    mdb_guard([&] { widget->update_status(static_cast<MDB_IP_UPGRADE_RESULT_STATUS_ENUM>(status.toInt())); });
    // Set on every paint, outside update_status, because a message can change while the status
    // stays the same and update_status would return early.
    const QVariant message = index.data(MDB_IP_UPGRADE_ROLE_STATUS_MESSAGE);
    widget->set_tooltip_text(message.isNull() ? QString("") : message.toString());
}

// The name is kept as a pointer and used at the first click, so it must outlive the widget; a
// string literal does.
MDB_IP_STATUS_WIDGET::MDB_IP_STATUS_WIDGET(QWidget* parent, const char* open_function)
    : QWidget(parent), m_open_function(open_function), m_tooltip_text("") {
    setup_widget();
}

MDB_IP_STATUS_WIDGET::~MDB_IP_STATUS_WIDGET() {
    delete m_tooltip;
    m_tooltip = nullptr;
}

void MDB_IP_STATUS_WIDGET::setup_widget() {
    m_tooltip = new AFCQ_TOOLTIP(this);
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(1, 1, 0, 1);
    m_icon_label = new QLabel(this);
    m_text_label = new QLabel(this);
    layout->addWidget(m_icon_label);
    layout->addWidget(m_text_label, 0);
    layout->addStretch(0);
    setLayout(layout);
    afcq_safe_connect(m_text_label, SIGNAL(linkHovered(const QString&)), this, SLOT(hovered_link()));
    afcq_safe_connect(m_text_label, SIGNAL(linkActivated(const QString&)), this, SLOT(activated_link(const QString&)));
}

void MDB_IP_STATUS_WIDGET::show_status(int icon, const QString& text, bool busy) {
    // A busy status ignores `icon`. A later call with `busy` false replaces the animation, since
    // setting a pixmap clears the label's earlier content; icon 0 sets an empty pixmap.
    if (busy) {
        QMovie* const movie = afcq_get_movie(1);
        MDB_CHECK(movie != nullptr, "Not enough memory to complete operation");
        m_icon_label->setMovie(movie);
        movie->start();
    } else {
        m_icon_label->setPixmap(icon != 0 ? afcq_get_icon(icon).pixmap(width(), height(), QIcon::Normal, QIcon::Off)
                                          : QPixmap());
    }
    m_text_label->setText(text);
}

QString MDB_IP_STATUS_WIDGET::get_doravik_log_file_link() {
    return mdb_log_file_link("kdoravik_errors_log.txt", "<a href=\"%1\">Failed</a>");
}

void MDB_IP_STATUS_WIDGET::hovered_link() {
    m_tooltip->m_display_setting = 1000;
    m_tooltip->show_immediately();
    // Shows the message stored by the last paint, not the link target that the signal carries.
    m_tooltip->show_tooltip(QString(m_tooltip_text));
}

void MDB_IP_STATUS_WIDGET::activated_link(const QString& link) {
    mdb_guard([&] {
        // The blank target of a link without a log becomes an empty string here. The library's
        // function takes plain bytes, hence the local 8-bit encoding.
        const std::string target = mdb_trim(link.toLocal8Bit().toStdString());
        THR_DRL_LIBRARY* const library = thr_drl_load("web_page_service");
        MDB_CHECK(library != nullptr, thr_drl_get_error());
        auto const open = reinterpret_cast<void (*)(const char*)>(thr_drl_find_function(library, m_open_function));
        if (open == nullptr) {
            // The error text is copied before the unload, so that no later library call can change
            // what is reported. MDB_FAIL must not return, as the code after it calls through
            // `open`.
            const std::string why = thr_drl_get_error();
            thr_drl_unload(library);
            MDB_FAIL(why.c_str());
        }
        open(target.c_str());
        thr_drl_unload(library);
    });
}

MDB_IP_UPGRADE_STATUS_WIDGET::MDB_IP_UPGRADE_STATUS_WIDGET(QWidget* parent)
    : MDB_IP_STATUS_WIDGET(parent, "ictq_dyn_locate_to_local_file_based_on_url") {}

void MDB_IP_UPGRADE_STATUS_WIDGET::update_status(MDB_IP_UPGRADE_RESULT_STATUS_ENUM status) {
    // A new widget starts at MDB_IP_UPGRADE_RESULT_STATUS_NONE, so a row without a result returns
    // here and its labels stay empty.
    if (status == m_status) return;
    int icon = 0;
    QString text;
    switch (status) {
        case MDB_IP_UPGRADE_RESULT_STATUS_SUCCESS:
            icon = 251;
            text = "Success";
            break;
        case MDB_IP_UPGRADE_RESULT_STATUS_FAILED:
            icon = 531;
            text = MDB_BLANK_FAILED_LINK;
            break;
        case MDB_IP_UPGRADE_RESULT_STATUS_FAILED_DORAVIK:
            icon = 531;
            text = get_doravik_log_file_link();
            break;
        case MDB_IP_UPGRADE_RESULT_STATUS_FAILED_KSYS:
            icon = 531;
            text = get_ksys_log_file_link();
            break;
        case MDB_IP_UPGRADE_RESULT_STATUS_REGENERATING:
            text = "Regenerating";
            break;
        // Going back to no result ends here: icon 0 and an empty text clear what the earlier
        // status showed.
        default:
            break;
    }
    show_status(icon, text, status == MDB_IP_UPGRADE_RESULT_STATUS_REGENERATING);
    m_status = status;
}

QString MDB_IP_UPGRADE_STATUS_WIDGET::get_ksys_log_file_link() {
    IPMAN_IP_INFO_MANAGER* const manager = IPMAN_IP_INFO_MANAGER::get_ip_info_manager();
    // The manager supplies just the base name; a report named "top" is looked up as
    // "top.ipregen.rpt" in the project folder.
    MDB_CHECK(manager != nullptr, "ip_info_mgr != NULL");
    return mdb_log_file_link(manager->get_regen_report_name() + ".ipregen.rpt",
                             "<a href=\"%1\" type=\"text/plain\">Failed</a>");
}
