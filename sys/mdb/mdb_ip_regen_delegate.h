// Cells of the IP regeneration list. MDB_IP_REGEN_DELEGATE is the common
// base of the list's cell delegates; the status cell (column 4) shows the
// result of an IP's last regeneration: an icon and "Success", a busy
// animation and "Regenerating", or "Failed" as a link to the run's log,
// whose hover shows the run's message.
//
// The cells follow the persistent-widget pattern of the upgrade list's cells
// (mdb_ip_upgrade_delegate.h): the framework paints first, the widget is
// created on the first paint of a cell whose main role holds a value, the
// view owns it, and later paints only bring it up to date.
//
//     view->setItemDelegateForColumn(4, new MDB_IP_REGEN_STATUS_DELEGATE(view, view));
//     view->setItemDelegateForColumn(5, new MDB_IP_REGEN_DESCRIPTION_DELEGATE(view, view));
//     view->setItemDelegateForColumn(7, new MDB_IP_REGEN_STAGE_DELEGATE(view));
#pragma once

#include "platform/shell/afcq_tree_delegate.h"
#include "sys/mdb/mdb_ip_upgrade_delegate.h"

#include <QCheckBox>
#include <QPersistentModelIndex>

#include <QLabel>
#include <QSize>
#include <QString>
#include <QWidget>

class AFCQ_TREE_FILTER_MODEL;
class AFCQ_TREE_VIEW;

// Result of the last regeneration of an IP as the regeneration list shows it.
enum MDB_REGEN_STATUS_ENUM : int {
    MDB_REGEN_STATUS_SUCCESS = 0,
    MDB_REGEN_STATUS_FAILED = 1,
    MDB_REGEN_STATUS_FAILED_DORAVIK = 2,  // the parameter editor's error log applies
    MDB_REGEN_STATUS_FAILED_KSYS = 3,     // the system regeneration report applies
    MDB_REGEN_STATUS_REGENERATING = 4,
    MDB_REGEN_STATUS_NONE = 5,
};

// Item data roles of the regeneration list's rows, read by its cells and
// by the dialog's own rules.
enum MDB_IP_REGEN_ROLE_ENUM : int {
    MDB_IP_REGEN_ROLE_EDITOR_KIND = 257,      // the editor that opens the IP, column 0
    MDB_IP_REGEN_ROLE_SOURCE_FILE = 258,      // the IP's m_source_file, column 0
    MDB_IP_REGEN_ROLE_GENERATION_FILE = 259,  // the IP's m_generation_file, column 6
    MDB_IP_REGEN_ROLE_DESCRIPTION = 261,      // description rich text, column 5
    MDB_IP_REGEN_ROLE_STAGE = 262,            // stage value 0 to 8, column 7
    MDB_IP_REGEN_ROLE_FLOW = 263,             // flow; 2: no suitable parameter editor, column 7
    MDB_IP_REGEN_ROLE_STATUS = 264,           // MDB_REGEN_STATUS_ENUM, column 4
    MDB_IP_REGEN_ROLE_STATUS_MESSAGE = 265,   // the status message, column 4
    MDB_IP_REGEN_ROLE_IP_TOOL_NAME = 266,     // the IP's m_tool_name, column 1
    MDB_IP_REGEN_ROLE_EDITOR_BLOCKED = 267,   // 1: no editor may open the IP, column 7
    MDB_IP_REGEN_ROLE_AUTO_UPGRADE = 268,     // MDB_BOOLEAN_ENUM choice, column 8; no value: no box
    MDB_IP_REGEN_ROLE_TOOL_NAME = 269,        // the IP's m_tool_name, column 8
    MDB_IP_REGEN_ROLE_SUPPORTED = 270,        // 0: no longer supported, column 7
};

// The regeneration list's auto-upgrade choice (as stored in its rows).
enum MDB_BOOLEAN_ENUM : int {
    MDB_BOOLEAN_TRUE = 0,   // chosen
    MDB_BOOLEAN_FALSE = 1,  // not chosen
};

class MDB_IP_REGEN_DELEGATE : public AFCQ_TREE_ITEM_DELEGATE {
    Q_OBJECT

  public:
    explicit MDB_IP_REGEN_DELEGATE(QObject* parent);
};

class MDB_IP_REGEN_STATUS_DELEGATE : public MDB_IP_REGEN_DELEGATE {
    Q_OBJECT

  public:
    MDB_IP_REGEN_STATUS_DELEGATE(AFCQ_TREE_VIEW* view, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    AFCQ_TREE_VIEW* m_view;
};

// The stage cell (column 7): an icon and a tooltip saying why the IP needs
// an upgrade or not, from the stage, flow and support roles of the row's
// source item; written into the item only when the text changes.
class MDB_IP_REGEN_STAGE_DELEGATE : public MDB_IP_REGEN_DELEGATE {
    Q_OBJECT

  public:
    explicit MDB_IP_REGEN_STAGE_DELEGATE(QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The description cell (column 5): a rich-text label per row, wrapped to the
// column's width; the row is as high as the wrapped text, asked again
// whenever a column changes width.
class MDB_IP_REGEN_DESCRIPTION_DELEGATE : public MDB_IP_REGEN_DELEGATE {
    Q_OBJECT

  public:
    MDB_IP_REGEN_DESCRIPTION_DELEGATE(AFCQ_TREE_VIEW* view, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  public Q_SLOTS:
    void columnResized(int logical_index, int old_size, int new_size);

  private:
    AFCQ_TREE_VIEW* m_view;
};

class MDB_IP_REGEN_DESCRIPTION_WIDGET : public QLabel {
    Q_OBJECT

  public:
    MDB_IP_REGEN_DESCRIPTION_WIDGET();
    QSize sizeHint() const override { return QSize(-1, -1); }
    void setup_widget();
    // Shows m_text.
    void update_contents();

    QString m_text;
};

// The auto-upgrade cell (column 8): a centred check box for every IP the
// automatic upgrade can take, set from the model on every paint; a click by
// the user stores the choice in the row's item. A system-integration IP's
// box is cleared and disabled.
class MDB_IP_REGEN_AUTO_UPGRADE_DELEGATE : public MDB_IP_REGEN_DELEGATE {
    Q_OBJECT

  public:
    MDB_IP_REGEN_AUTO_UPGRADE_DELEGATE(AFCQ_TREE_VIEW* view, AFCQ_TREE_FILTER_MODEL* tree_model, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    AFCQ_TREE_VIEW* m_view;
    AFCQ_TREE_FILTER_MODEL* m_tree_model;
};

class MDB_IP_REGEN_AUTO_UPGRADE_CHECK_WIDGET : public QWidget {
    Q_OBJECT
    friend class MDB_IP_REGEN_AUTO_UPGRADE_DELEGATE;

  public:
    // `index` is the view index of the cell; it stays on its row when the
    // view sorts or filters.
    MDB_IP_REGEN_AUTO_UPGRADE_CHECK_WIDGET(AFCQ_TREE_FILTER_MODEL* tree_model, const QModelIndex& index,
                                           QWidget* parent);
    ~MDB_IP_REGEN_AUTO_UPGRADE_CHECK_WIDGET() override;
    QCheckBox* check_box() const { return m_check_box; }

  public Q_SLOTS:
    void on_clicked();

  private:
    QCheckBox* m_check_box = nullptr;
    QPersistentModelIndex m_index;
    AFCQ_TREE_FILTER_MODEL* m_tree_model;
};

class MDB_IP_REGEN_STATUS_WIDGET : public MDB_IP_STATUS_WIDGET {
    Q_OBJECT

  public:
    explicit MDB_IP_REGEN_STATUS_WIDGET(QWidget* parent);

    // Shows a status; nothing when it is the one shown. Status 4 without an
    // animation from the framework is an internal error.
    void update_status(MDB_REGEN_STATUS_ENUM status);
    // The "Failed" link to the parameter editor's error log, the project
    // folder read in the local encoding; a blank target when the file does
    // not exist.
    QString get_doravik_log_file_link();
    // The "Failed" link to the system's regeneration report in the project
    // folder (its name in the local encoding); a blank target when the file
    // does not exist.
    QString get_ksys_log_file_link();
    MDB_REGEN_STATUS_ENUM status() const { return m_status; }

  private:
    MDB_REGEN_STATUS_ENUM m_status = MDB_REGEN_STATUS_NONE;
};
