// The Customize dialog: the toolbars of the shell's main frame window (and of
// a frame window in the frame's active MDI sub-window, on a second tab):
// show or hide them, create, rename and delete custom toolbars, edit one
// toolbar's actions (MDB_CUSTOMIZE_TOOLBAR_DLG) and switch large icons.
// Edits stay in the tabs until OK; then each tab applies them to its frame's
// toolbars and stores them under registry sub-key 59:
//
//     get_toolbar_reg_text("Custom")             the custom toolbars' names
//     get_toolbar_reg_text(title), " " -> "_"    the toolbar's action names
//     CFGQ_AFCQ_TOOLBAR_LARGE_ICONS              large icons on
//
// The large-icons box switches the frame at once; its stored value changes
// only with OK. GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"
#include "ui_mdb_customize_dlg.h"
#include "ui_mdb_nr_toolbar_dlg.h"
#include "ui_mdb_toolbar_tab.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class AFCQ_TOOL_BAR;
class KUI_FRAME_WND;
class KUI_MAIN_FRAME_WND;
class QAction;
class QMdiArea;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;

extern "C" {
MDB_EXPORT int mdb_dyn_customize_dlg(KUI_FRAME_WND* frame);
}

// One listed toolbar as the tab edits it.
struct MDB_BAR {
    AFCQ_TOOL_BAR* toolbar = nullptr;  // none for a toolbar made here and not yet applied
    QString name;
    QString previous_name;  // the name before the first rename here; empty when unchanged
    QList<QAction*> actions;
    bool changed = false;
    bool deleted = false;
};

// The process-wide separator action (made on first use, destroyed at exit).
QAction* mdb_get_separator();

class MDB_TOOLBAR_TAB : public QWidget {
    Q_OBJECT

  public:
    MDB_TOOLBAR_TAB(KUI_MAIN_FRAME_WND* frame, QWidget* parent);
    ~MDB_TOOLBAR_TAB() override;

    // Applies the edits to the frame's toolbars and stores them.
    void save();

    Ui_toolbar const& get_ui() const { return m_ui; }
    QStandardItemModel* get_model() const { return m_model; }
    KUI_MAIN_FRAME_WND* get_frame() const { return m_frame; }
    // The record of `item`; null for none.
    MDB_BAR* get_bar(QStandardItem const* item) const;
    // The value of the action whose status tip is `status_tip`; 0 for none.
    static int get_action_enum(QString const& status_tip);
    // "Custom %1" with the first number that no item has as its text.
    QString custom_toolbar_name() const;
    void new_button_create(QString const& name);
    void rename_toolbar(QString const& new_name, QString const& old_name);

  public Q_SLOTS:
    void list_current_changed(QModelIndex const& current);
    void customize_button();
    void new_button();
    void delete_button();
    void rename_button();
    void large_icons(bool on);

  private:
    struct ENTRY {
        QStandardItem* item;  // null once the row is removed
        std::unique_ptr<MDB_BAR> bar;
    };

    void create_item(QString const& name, AFCQ_TOOL_BAR* toolbar, QList<QAction*> const& actions, bool visible);
    void create_new_toolbar(MDB_BAR* bar);
    void update_toolbar(MDB_BAR* bar);
    void store_custom_toolbar(QString const& name, QString const& name_to_drop);
    bool has_item_text(QString const& text) const;

    KUI_MAIN_FRAME_WND* m_frame;
    Ui_toolbar m_ui;
    QStandardItemModel* m_model = nullptr;
    std::vector<ENTRY> m_entries;  // in the order the items were made
};

class MDB_NR_TOOLBAR_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_NR_TOOLBAR_DLG(QString const& title, QString const& initial_name, QStandardItemModel* model, QWidget* parent);
    ~MDB_NR_TOOLBAR_DLG() override;

    // The accepted name; empty when the dialog was not accepted.
    QString const& get_name() const { return m_name; }
    Ui_nr_toolbar const& get_ui() const { return m_ui; }

  public Q_SLOTS:
    void accept() override;

  private:
    Ui_nr_toolbar m_ui;
    QString m_initial;
    QStandardItemModel* m_model;
    QString m_name;
};

class MDB_CUSTOMIZE_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    explicit MDB_CUSTOMIZE_DLG(KUI_MAIN_FRAME_WND* frame);
    ~MDB_CUSTOMIZE_DLG() override;

    Ui_customize const& get_ui() const { return m_ui; }
    MDB_TOOLBAR_TAB* get_tab(int index) const { return index == 0 ? m_first : index == 1 ? m_second : nullptr; }

  public Q_SLOTS:
    void accept() override;

  private:
    static QMdiArea* find_mdi(KUI_MAIN_FRAME_WND* frame);

    Ui_customize m_ui;
    MDB_TOOLBAR_TAB* m_first = nullptr;
    MDB_TOOLBAR_TAB* m_second = nullptr;
};
