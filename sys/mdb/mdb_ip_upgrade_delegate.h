// Cells of the IP upgrade list. The status cell (column 6) shows the result
// of an IP's last upgrade run: an icon and "Success", a busy animation and
// "Regenerating", or "Failed" as a link to the run's log, whose hover shows
// the run's message.
//
// Each cell is a persistent widget: the delegate paints the framework's
// content, then, when the cell's status role holds a value, creates the
// cell's widget on first paint (the view owns it) and brings it up to date
// from the model on every later paint. A widget repaints only when its
// status changes, so repeated paints neither rebuild the link nor test for
// the log again nor restart the animation.
//
//     view->setItemDelegateForColumn(1, new MDB_IP_UPGRADE_STAGE_DELEGATE(view));
//     view->setItemDelegateForColumn(6, new MDB_IP_UPGRADE_STATUS_DELEGATE(view, view));
#pragma once

#include "platform/shell/afcq_tree_delegate.h"
#include "sys/mdb/mdb_ip_upgrade_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QPersistentModelIndex>
#include <QStandardItem>
#include <QSize>
#include <QString>
#include <QWidget>

class AFCQ_TREE_VIEW;

// Compares two byte strings with the letters A-Z taken as a-z: 0 when
// equal, else the difference of the first pair that differs; a null string
// is less than any other, two null strings are equal.
int stl_ascii_stricmp(const char* a, const char* b);
// Whether a tool name is the system-integration tool's (ASCII case ignored).
bool is_standard_ksys_system_tool_name(const char* tool_name);

// The auto-upgrade cell (column 2): a centred check box for every IP the
// automatic upgrade can take, set from the row's source item on every paint;
// a change by the user goes back into the item and, as value_changed, to the
// dialog (the delegate's parent, slot on_ip_tree_view_auto_upgrade_value_changed).
// A system-integration IP's box is cleared and disabled.
class MDB_IP_UPGRADE_AUTO_UPGRADE_DELEGATE : public AFCQ_TREE_ITEM_DELEGATE {
    Q_OBJECT

  public:
    MDB_IP_UPGRADE_AUTO_UPGRADE_DELEGATE(AFCQ_TREE_VIEW* view, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    AFCQ_TREE_VIEW* m_view;
};

class MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET : public QWidget {
    Q_OBJECT
    friend class MDB_IP_UPGRADE_AUTO_UPGRADE_DELEGATE;

  public:
    MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET(QStandardItem* item, QWidget* parent);
    ~MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET() override;
    QCheckBox* check_box() const { return m_check_box; }

  Q_SIGNALS:
    // After a new choice was stored: the source item's index and the choice.
    void value_changed(const QModelIndex index, bool value);

  public Q_SLOTS:
    void on_checkbox_state_changed(int state);

  private:
    QCheckBox* m_check_box = nullptr;
    QStandardItem* m_item = nullptr;
};

class MDB_IP_UPGRADE_STATUS_DELEGATE : public AFCQ_TREE_ITEM_DELEGATE {
    Q_OBJECT

  public:
    MDB_IP_UPGRADE_STATUS_DELEGATE(AFCQ_TREE_VIEW* view, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    AFCQ_TREE_VIEW* m_view;
};

// The stage cell (column 1): an icon and a tooltip saying why the IP needs
// an upgrade or not, from the state, flow and support roles of the row's
// source item; written into the item (decoration and tooltip) only when the
// text changes.
class MDB_IP_UPGRADE_STAGE_DELEGATE : public AFCQ_TREE_ITEM_DELEGATE {
    Q_OBJECT

  public:
    explicit MDB_IP_UPGRADE_STAGE_DELEGATE(QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// For a paint of `index`: false when the cell is not in `column` or has no
// source; else `item` is the source model's item behind a sort or filter
// proxy (null when the source model holds no items).
bool mdb_ip_cell_source_item(const QModelIndex& index, int column, QStandardItem*& item);
// Shows `icon` and `text` as a stage cell's decoration and tooltip.
void mdb_ip_set_stage_cell(QStandardItem* item, int icon, const QString& text);

// The status cell's widget of both IP lists: an icon (or the busy
// animation) and a text whose "Failed" links open the run's log through the
// web-page library; hovering a link shows the run's message. Each list's
// widget maps its own statuses onto it.
class MDB_IP_STATUS_WIDGET : public QWidget {
    Q_OBJECT

  public:
    // `open_function`: the web-page library's entry that opens a link's target.
    MDB_IP_STATUS_WIDGET(QWidget* parent, const char* open_function);
    ~MDB_IP_STATUS_WIDGET() override;
    QSize sizeHint() const override { return QSize(-1, -1); }

    // The "Failed" link to the parameter editor's error log; a blank target
    // when the file does not exist.
    QString get_doravik_log_file_link();

    QLabel* icon_label() const { return m_icon_label; }
    QLabel* text_label() const { return m_text_label; }
    const QString& tooltip_text() const { return m_tooltip_text; }
    void set_tooltip_text(const QString& text) { m_tooltip_text = text; }

  public Q_SLOTS:
    void hovered_link();
    void activated_link(const QString& link);

  protected:
    // Shows `icon` (none for 0) and `text`; with `busy` the framework's busy
    // animation instead of an icon, an internal error when it has none.
    void show_status(int icon, const QString& text, bool busy);

  private:
    void setup_widget();

    const char* m_open_function;
    QLabel* m_icon_label = nullptr;
    QLabel* m_text_label = nullptr;
    QString m_tooltip_text;
    AFCQ_TOOLTIP* m_tooltip = nullptr;
};

class MDB_IP_UPGRADE_STATUS_WIDGET : public MDB_IP_STATUS_WIDGET {
    Q_OBJECT

  public:
    explicit MDB_IP_UPGRADE_STATUS_WIDGET(QWidget* parent);

    // Shows a status; nothing when it is the one shown. Status 4 without an
    // animation from the framework is an internal error.
    void update_status(MDB_IP_UPGRADE_RESULT_STATUS_ENUM status);
    // The "Failed" link to the system's regeneration report in the project
    // folder; a blank target when the file does not exist.
    QString get_ksys_log_file_link();
    MDB_IP_UPGRADE_RESULT_STATUS_ENUM status() const { return m_status; }

  private:
    MDB_IP_UPGRADE_RESULT_STATUS_ENUM m_status = MDB_IP_UPGRADE_RESULT_STATUS_NONE;
};
