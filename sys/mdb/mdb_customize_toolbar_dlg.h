// The customize-toolbar dialog: edits the action list of one toolbar record
// of the Customize dialog's tab. The frame's actions by category on the left
// (the separator always first, an action only while it is not on the
// toolbar), the toolbar's actions on the right; add, remove, reorder and
// restore the defaults. OK with an edit writes the list into the record and
// marks it changed; the toolbar itself changes only when the Customize
// dialog is accepted. GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "ui_mdb_customize_toolbar_dlg.h"

#include <QIcon>
#include <QList>
#include <QStringList>

class KUI_MAIN_FRAME_WND;
class QAction;
class QModelIndex;
class QStandardItemModel;
struct MDB_BAR;

class MDB_CUSTOMIZE_TOOLBAR_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_CUSTOMIZE_TOOLBAR_DLG(MDB_BAR* bar, KUI_MAIN_FRAME_WND* frame, QWidget* parent);
    ~MDB_CUSTOMIZE_TOOLBAR_DLG() override;

    Ui_customize_toolbar const& get_ui() const { return m_ui; }
    QList<QAction*> const& get_current_actions() const { return m_current; }
    QList<QAction*> const& get_available_actions() const { return m_available; }
    QStandardItemModel* get_available_model() const { return m_available_model; }
    QStandardItemModel* get_current_model() const { return m_current_model; }
    bool is_modified() const { return m_modified; }

    // The first action with that status tip, searching submenus depth first.
    static QAction* get_action(QString const& status_tip, QList<QAction*> const& actions);
    // The frame's actions of the names, in order; unknown names are skipped.
    QList<QAction*> get_actions(QStringList const& names) const;
    // One row per action: its icon (the default one when null) and its text
    // without mnemonic "&" ("&&" shows as "&"), the separator's menu text
    // for a separator.
    void fill_list(QList<QAction*> const& actions, QStandardItemModel* model) const;

  public Q_SLOTS:
    void accept() override;
    void current_changed(QModelIndex const& index);
    void remove_button();
    void up_button();
    void down_button();
    void add_button();
    void restore_defaults_button();
    void category_current_index_changed(int index);

  private:
    QList<QAction*> get_available_actions(int index) const;
    void updown1(int from, int to);

    Ui_customize_toolbar m_ui;
    bool m_modified = false;
    QList<QAction*> m_current;
    QList<QAction*> m_available;
    QIcon m_default_icon;
    QStandardItemModel* m_available_model = nullptr;
    QStandardItemModel* m_current_model = nullptr;
    MDB_BAR* m_bar;
    KUI_MAIN_FRAME_WND* m_frame;
};
