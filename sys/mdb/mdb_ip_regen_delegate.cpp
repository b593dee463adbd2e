// Cells of the IP regeneration list (see mdb_ip_regen_delegate.h).
#include "sys/mdb/mdb_ip_regen_delegate.h"

#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_path.h"
#include "platform/genv/gen_env.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_tree_filter_model.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/ipman_ip_info.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_ip_upgrade_delegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QMovie>
#include <QPixmap>

// Draws the cells of a tree view in four columns and keeps what they show in step with the model.
// Each paint() lets the base class draw first, stops for another column or a missing value, and
// then refreshes its cell from the item's roles. The status, description and auto-upgrade cells
// keep a widget that the view owns, while the stage cell writes an icon and a tooltip into the
// source item. The check box carries a user's click back into the model. The status cell turns a
// failure into a link to a log in the project folder.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_ip_regen_delegate"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

// These are logical column numbers, so they still hold after the dialog moves columns 7 and 8 to
// the left edge of the list. They must agree with the columns the dialog installs the delegates
// on: a delegate asked to paint another column draws the plain base cell and stops.
constexpr int MDB_IP_REGEN_STATUS_COLUMN = 4;
constexpr int MDB_IP_REGEN_DESCRIPTION_COLUMN = 5;
constexpr int MDB_IP_REGEN_STAGE_COLUMN = 7;
constexpr int MDB_IP_REGEN_AUTO_UPGRADE_COLUMN = 8;
const char* const MDB_BLANK_FAILED_LINK = "<a href=\" \">Failed</a>";

// The log of that name in the project folder (the bare name without one).
// The folder is read in the local 8-bit encoding, the one the file is then
// tested in, so a folder with non-ASCII characters finds its log; the target
// goes into the link escaped, so quotes, "&" or "<" neither cut the link nor
// change the path a click opens.
QString mdb_log_file_link(const QString& file_name, const char* link_format) {
    const QString directory = QString::fromLocal8Bit(gen_get_project_dir_path().c_str());
    // Both parts go in with one arg() call, so a folder name that itself contains "%2" is not
    // taken for a place to fill. With the folder /work/top and the file name
    // kdoravik_errors_log.txt the path becomes /work/top/kdoravik_errors_log.txt.
    const QString path = directory.isEmpty() ? file_name : QString("%1/%2").arg(directory, file_name);
    if (!FIO_FILE_SYSTEM::exists(FIO_PATH(path.toLocal8Bit().constData()))) return QString(MDB_BLANK_FAILED_LINK);
    return QString(link_format).arg(path.toHtmlEscaped());
}

// The stage cell's icon and tooltip for stage value `stage`, flow `flow`
// and support `supported` (0: no longer supported).
void mdb_regen_stage(int stage, int flow, int supported, int& icon, QString& text) {
    const char* const not_supported = "Compilation of IP not supported in current software version. ";
    // The notice comes first and the cases append to it, so an unsupported IP at stage 6 reads "IP
    // component is no longer supported. IP component is outdated. ". Stage 8 assigns its text
    // instead and so drops the notice.
    text = supported == 0 ? QString("IP component is no longer supported. ") : QString("");
    // Stages 4 and 7 and the default case set their icon without this helper, so their icon is the
    // same whether or not the IP is supported.
    const auto pick = [&](int supported_icon, int unsupported_icon) {
        icon = supported != 0 ? supported_icon : unsupported_icon;
    };
    switch (stage) {
        case 0:
            text += not_supported;
            // Stage 0 looks at support before flow: with support, flow 3 gives 292 and flow 2
            // gives 287, and without support both give 282.
            pick(flow == 2 ? 287 : 292, 282);
            break;
        case 1:
            text += QString(not_supported) + "Device Family incompatible. ";
            pick(287, 282);
            break;
        case 2:
            text += QString(not_supported) + "Device incompatible. ";
            pick(287, 282);
            break;
        case 3:
            text += QString(not_supported) + "IP was generated using a different edition. ";
            pick(287, 282);
            break;
        case 4:
            text += QString(not_supported) + "IP has incompatible subcores. ";
            icon = flow == 2 ? 287 : 292;
            break;
        case 5:
            text += "Device Family mismatch. ";
            pick(288, 282);
            break;
        case 6:
            text += "IP component is outdated. ";
            pick(281, 282);
            break;
        case 7:
            text += "Encrypted IP component. ";
            icon = 286;
            break;
        case 8:
            text = "IP component up to date. ";
            pick(291, 282);
            break;
        default:
            text += "Status not available. ";
            icon = 528;
            break;
    }
    // Added after the switch so that it follows the text of whichever stage applied, including
    // stage 8, which has replaced everything before it.
    if (flow == 2) text += "No suitable Doravik found for regeneration. ";
}

}  // namespace

MDB_IP_REGEN_DELEGATE::MDB_IP_REGEN_DELEGATE(QObject* parent) : AFCQ_TREE_ITEM_DELEGATE(parent) {}

MDB_IP_REGEN_STAGE_DELEGATE::MDB_IP_REGEN_STAGE_DELEGATE(QObject* parent) : MDB_IP_REGEN_DELEGATE(parent) {}

void MDB_IP_REGEN_STAGE_DELEGATE::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    AFCQ_TREE_ITEM_DELEGATE::paint(painter, option, index);
    QStandardItem* item = nullptr;
    if (!mdb_ip_cell_source_item(index, MDB_IP_REGEN_STAGE_COLUMN, item)) return;
    // Painting runs inside Qt's event loop: the internal error ends the process there.
    mdb_guard([&] { MDB_CHECK(item != nullptr, "item != NULL"); });
    const QVariant stage = item->data(MDB_IP_REGEN_ROLE_STAGE);
    const QVariant flow = item->data(MDB_IP_REGEN_ROLE_FLOW);
    const QVariant supported = item->data(MDB_IP_REGEN_ROLE_SUPPORTED);
    // toInt() would turn a missing value into 0, which is a real stage and, for the support role,
    // means "no longer supported". A row lacking any of the three is therefore left as it is.
    if (stage.isNull() || flow.isNull() || supported.isNull()) return;
    int icon = 0;
    QString text("");
    mdb_regen_stage(stage.toInt(), flow.toInt(), supported.toInt(), icon, text);
    mdb_ip_set_stage_cell(item, icon, text);
}

MDB_IP_REGEN_DESCRIPTION_DELEGATE::MDB_IP_REGEN_DESCRIPTION_DELEGATE(AFCQ_TREE_VIEW* view, QObject* parent)
    : MDB_IP_REGEN_DELEGATE(parent), m_view(view) {
    QObject::connect(m_view->header(), SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int)));
}

void MDB_IP_REGEN_DESCRIPTION_DELEGATE::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
    AFCQ_TREE_ITEM_DELEGATE::paint(painter, option, index);
    if (index.row() < 0 || index.column() < 0 || index.column() != MDB_IP_REGEN_DESCRIPTION_COLUMN ||
        index.model() == nullptr)
        return;
    const QVariant description = index.data(MDB_IP_REGEN_ROLE_DESCRIPTION);
    if (description.isNull()) return;
    // The cast gives null both for a cell without a widget and for one holding a widget of another
    // class. A new one is set in either case, and the view deletes the widget it replaces. A view
    // reset drops the cell widgets, so this path runs again after one.
    auto* widget = qobject_cast<MDB_IP_REGEN_DESCRIPTION_WIDGET*>(m_view->indexWidget(index));
    if (widget == nullptr) {
        widget = new MDB_IP_REGEN_DESCRIPTION_WIDGET();
        m_view->setIndexWidget(index, widget);
    }
    const QString text = description.toString();
    // An unchanged text is left alone, so that painting a cell does not start a new layout of its
    // label and with it more painting.
    if (text != widget->m_text) {
        widget->m_text = text;
        widget->update_contents();
    }
}

QSize MDB_IP_REGEN_DESCRIPTION_DELEGATE::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // Measured on a temporary label with the same setup, because rows are laid out before they are
    // painted and the cell may have no widget yet. The height is that of the text wrapped at the
    // column's present width, so it is only right until the column is resized.
    MDB_IP_REGEN_DESCRIPTION_WIDGET widget;
    if (index.model() != nullptr) {
        const QVariant description = index.data(MDB_IP_REGEN_ROLE_DESCRIPTION);
        if (!description.isNull()) {
            widget.m_text = description.toString();
            widget.update_contents();
        }
    }
    const int width = m_view->columnWidth(index.column());
    return QSize(width, widget.heightForWidth(width));
}

// The three arguments are ignored: a new layout makes the view ask sizeHint() for the row heights
// again, and that reads the present column width itself.
void MDB_IP_REGEN_DESCRIPTION_DELEGATE::columnResized(int, int, int) { m_view->doItemsLayout(); }

MDB_IP_REGEN_DESCRIPTION_WIDGET::MDB_IP_REGEN_DESCRIPTION_WIDGET() : m_text("") { setup_widget(); }

void MDB_IP_REGEN_DESCRIPTION_WIDGET::setup_widget() {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The delegate's sizeHint() depends on this: without word wrap heightForWidth() would give the
    // height of the unwrapped text, and long descriptions would be cut off.
    setWordWrap(true);
    setAutoFillBackground(false);
    setBackgroundRole(QPalette::Window);
    setFrameStyle(0);
    setOpenExternalLinks(true);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
}

void MDB_IP_REGEN_DESCRIPTION_WIDGET::update_contents() { setText(m_text); }

MDB_IP_REGEN_AUTO_UPGRADE_DELEGATE::MDB_IP_REGEN_AUTO_UPGRADE_DELEGATE(AFCQ_TREE_VIEW* view,
                                                                       AFCQ_TREE_FILTER_MODEL* tree_model,
                                                                       QObject* parent)
    : MDB_IP_REGEN_DELEGATE(parent), m_view(view), m_tree_model(tree_model) {}

void MDB_IP_REGEN_AUTO_UPGRADE_DELEGATE::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const {
    AFCQ_TREE_ITEM_DELEGATE::paint(painter, option, index);
    if (index.row() < 0 || index.column() < 0 || index.column() != MDB_IP_REGEN_AUTO_UPGRADE_COLUMN ||
        index.model() == nullptr)
        return;
    const QVariant choice = index.data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
    // This test has to come before the comparison below: MDB_BOOLEAN_TRUE is 0, and toInt() of an
    // empty variant is 0 as well, so a row without a choice would look ticked.
    if (choice.isNull()) return;
    auto* widget = qobject_cast<MDB_IP_REGEN_AUTO_UPGRADE_CHECK_WIDGET*>(m_view->indexWidget(index));
    if (widget == nullptr) {
        widget = new MDB_IP_REGEN_AUTO_UPGRADE_CHECK_WIDGET(m_tree_model, index, nullptr);
        m_view->setIndexWidget(index, widget);
    }
    // setChecked() does not emit clicked(), the signal the widget listens to, so bringing the box
    // up to date from the model does not write back into the model.
    widget->m_check_box->setChecked(choice.toInt() == MDB_BOOLEAN_TRUE);
    const QVariant tool_name = index.data(MDB_IP_REGEN_ROLE_TOOL_NAME);
    if (tool_name.isNull()) return;
    // Only the box changes here; the choice in the item stays as stored. The dialog applies the
    // same name test in is_auto_upgrade_enabled(), so such a row is left out of an automatic
    // upgrade even if its item says MDB_BOOLEAN_TRUE.
    if (is_standard_ksys_system_tool_name(tool_name.toString().toLocal8Bit().constData())) {
        widget->setEnabled(false);
        widget->m_check_box->setChecked(false);
    } else {
        widget->setEnabled(true);
    }
}

MDB_IP_REGEN_AUTO_UPGRADE_CHECK_WIDGET::MDB_IP_REGEN_AUTO_UPGRADE_CHECK_WIDGET(AFCQ_TREE_FILTER_MODEL* tree_model,
                                                                               const QModelIndex& index,
                                                                               QWidget* parent)
    : QWidget(parent), m_index(index), m_tree_model(tree_model) {
    m_check_box = new QCheckBox(this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_check_box, 0, Qt::AlignCenter);
    QStandardItem* const item = m_tree_model != nullptr ? m_tree_model->get_item_from_index(m_index) : nullptr;
    if (item != nullptr) {
        const QVariant colour = item->data(Qt::ForegroundRole);
        if (!colour.isNull()) m_check_box->setStyleSheet("QCheckBox { color:" + colour.toString() + "}");
    }
    afcq_safe_connect(m_check_box, SIGNAL(clicked()), this, SLOT(on_clicked()));
}

MDB_IP_REGEN_AUTO_UPGRADE_CHECK_WIDGET::~MDB_IP_REGEN_AUTO_UPGRADE_CHECK_WIDGET() {
    // Deleting a child widget also removes it from its parent's list of children, so the QWidget
    // destructor that runs next does not delete it a second time.
    delete m_check_box;
    m_check_box = nullptr;
}

void MDB_IP_REGEN_AUTO_UPGRADE_CHECK_WIDGET::on_clicked() {
    // The item is looked up at the time of the click, through the persistent index, so the choice
    // reaches the right row after sorting. With no item, or a row that takes no choice, the click
    // is ignored.
    QStandardItem* const item = m_tree_model != nullptr ? m_tree_model->get_item_from_index(m_index) : nullptr;
    if (item == nullptr || item->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).isNull()) return;
    // Stored as a plain int for the readers' toInt(); a ticked box is stored as 0, an empty one as
    // 1.
    item->setData(int(m_check_box->isChecked() ? MDB_BOOLEAN_TRUE : MDB_BOOLEAN_FALSE), MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
}

MDB_IP_REGEN_STATUS_DELEGATE::MDB_IP_REGEN_STATUS_DELEGATE(AFCQ_TREE_VIEW* view, QObject* parent)
    : MDB_IP_REGEN_DELEGATE(parent), m_view(view) {}

void MDB_IP_REGEN_STATUS_DELEGATE::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    AFCQ_TREE_ITEM_DELEGATE::paint(painter, option, index);
    if (index.row() < 0 || index.column() < 0 || index.column() != MDB_IP_REGEN_STATUS_COLUMN ||
        index.model() == nullptr)
        return;
    const QVariant status = index.data(MDB_IP_REGEN_ROLE_STATUS);
    if (status.isNull()) return;
    auto* widget = qobject_cast<MDB_IP_REGEN_STATUS_WIDGET*>(m_view->indexWidget(index));
    if (widget == nullptr) {
        widget = new MDB_IP_REGEN_STATUS_WIDGET(nullptr);
        m_view->setIndexWidget(index, widget);
    }
    // Painting runs inside Qt's event loop: no exception may leave it.
    mdb_guard([&] { widget->update_status(static_cast<MDB_REGEN_STATUS_ENUM>(status.toInt())); });
    // A null message leaves the tooltip as it was. Code that wants an old message gone must
    // therefore store a text that is not null, as the dialog does when a run starts.
    const QVariant message = index.data(MDB_IP_REGEN_ROLE_STATUS_MESSAGE);
    if (!message.isNull()) widget->set_tooltip_text(message.toString());
}

MDB_IP_REGEN_STATUS_WIDGET::MDB_IP_REGEN_STATUS_WIDGET(QWidget* parent)
    : MDB_IP_STATUS_WIDGET(parent, "ictq_dyn_locate_to_web_page_based_on_url") {}

void MDB_IP_REGEN_STATUS_WIDGET::update_status(MDB_REGEN_STATUS_ENUM status) {
    // A new widget starts at MDB_REGEN_STATUS_NONE, so being told that status draws nothing. Since
    // painting calls this again and again, the early return also keeps an unchanged failed cell
    // from searching the disk for its log on every paint.
    if (status == m_status) return;
    int icon = 0;
    QString text;
    switch (status) {
        case MDB_REGEN_STATUS_SUCCESS:
            icon = 251;
            text = "Success";
            break;
        case MDB_REGEN_STATUS_FAILED:
            icon = 531;
            text = MDB_BLANK_FAILED_LINK;
            break;
        case MDB_REGEN_STATUS_FAILED_DORAVIK:
            icon = 531;
            text = get_doravik_log_file_link();
            break;
        case MDB_REGEN_STATUS_FAILED_KSYS:
            icon = 531;
            text = get_ksys_log_file_link();
            break;
        case MDB_REGEN_STATUS_REGENERATING:
            text = "Regenerating";
            break;
        default:
            break;
    }
    // For MDB_REGEN_STATUS_NONE this passes icon 0 and a null text. m_status is stored afterwards,
    // so a step that throws leaves the old value in place.
    show_status(icon, text, status == MDB_REGEN_STATUS_REGENERATING);
    m_status = status;
}

QString MDB_IP_REGEN_STATUS_WIDGET::get_doravik_log_file_link() {
    return mdb_log_file_link("kdoravik_errors_log.txt", "<a href=\"%1\">Failed</a>");
}

QString MDB_IP_REGEN_STATUS_WIDGET::get_ksys_log_file_link() {
    IPMAN_IP_INFO_MANAGER* const manager = IPMAN_IP_INFO_MANAGER::get_ip_info_manager();
    MDB_CHECK(manager != nullptr, "ip_info_mgr != NULL");
    // A report name of "top" makes this look for top.ipregen.rpt. The name is decoded from the
    // local 8-bit encoding, the same one mdb_log_file_link() encodes the path in when it tests the
    // file.
    return mdb_log_file_link(QString::fromLocal8Bit(manager->get_regen_report_name().c_str()) + ".ipregen.rpt",
                             "<a href=\"%1\" type=\"text/plain\">Failed</a>");
}
