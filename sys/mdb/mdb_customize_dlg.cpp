// The Customize dialog, its toolbar tab and the toolbar name dialog (see
// mdb_customize_dlg.h).
#include "sys/mdb/mdb_customize_dlg.h"

#include "platform/msg/msg.h"
#include "platform/shell/afcq_actions.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/cfgq_registry_key.h"
#include "platform/shell/kui_app.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_customize_toolbar_dlg.h"
#include "sys/mdb/mdb_fit_layout.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_msgs.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QWidgetAction>

// Lets the user create, rename, delete, show and hide the toolbars of a main frame and, in a
// second tab, those of the frame in the active MDI window. Each tab pairs the rows of a list model
// with MDB_BAR records; New, Rename and Delete change only rows and records. Accepting the dialog
// calls save() on each tab, which carries the records over to the real toolbars and to the
// registry key. The large icons box is the exception, as it acts on the frame at once.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_customize_dlg"

namespace {

constexpr int MDB_CUSTOMIZE_ICON = 58;
constexpr int MDB_SEPARATOR_ICON = 99;
// Stands for a separator in a toolbar's stored list, where other entries are action enum names.
constexpr const char* MDB_SEPARATOR_NAME = "AFCQ_SEPARATOR_ACTION";
// Names the value that lists the user's toolbars. Storing and deleting both go through it, so they
// have to agree on it.
constexpr const char* MDB_CUSTOM_TOOLBARS = "Custom";

// The stored list without duplicates, in first-seen order.
QStringList mdb_stored_custom_toolbars(CFGQ_REGISTRY_KEY const& key, QString const& value_name) {
    // A value that was never stored reads as an empty list.
    QStringList list = key.get_value(value_name, QStringList()).toStringList();
    list.removeDuplicates();
    return list;
}

}  // namespace

QAction* mdb_get_separator() {
    // One separator is shared by all callers and built on the first call. It has no Qt parent, so
    // the static pointer is its only owner and callers must not delete it.
    static std::unique_ptr<QAction> const s_separator = std::make_unique<QAction>(
        afcq_get_icon(MDB_SEPARATOR_ICON), afcq_get_menu_text(AFCQ_SEPARATOR_ACTION_ENUM), nullptr);
    s_separator->setSeparator(true);
    return s_separator.get();
}

// ---------------------------------------------------------------- toolbar tab
MDB_TOOLBAR_TAB::MDB_TOOLBAR_TAB(KUI_MAIN_FRAME_WND* frame, QWidget* parent) : QWidget(parent), m_frame(frame) {
    MDB_CHECK(m_frame != nullptr, "no frame window");
    m_ui.setupUi(this);
    m_model = new QStandardItemModel(this);
    // Setting a model gives the view a new selection model, so this has to precede the connection
    // to selectionModel() below.
    m_ui.list->setModel(m_model);
    // findChildren() searches the whole object tree; the parent test leaves out toolbars that
    // belong to a frame nested inside this one. isVisibleTo() ignores whether the frame itself is
    // shown at the moment.
    for (AFCQ_TOOL_BAR* const bar : m_frame->findChildren<AFCQ_TOOL_BAR*>())
        if (bar->parentWidget() == m_frame)
            create_item(bar->windowTitle(), bar, bar->actions(), bar->isVisibleTo(m_frame));
    // Set before the signal is connected, so that showing the stored setting does not run
    // large_icons().
    m_ui.large_icons->setChecked(AFCQ_TOOL_BAR::get_large_icon_setting(parent));
    afcq_safe_connect(m_ui.list->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
                      SLOT(list_current_changed(QModelIndex)));
    afcq_safe_connect(m_ui.customize_toolbar, SIGNAL(clicked()), this, SLOT(customize_button()));
    afcq_safe_connect(m_ui.nu, SIGNAL(clicked()), this, SLOT(new_button()));
    afcq_safe_connect(m_ui.del, SIGNAL(clicked()), this, SLOT(delete_button()));
    afcq_safe_connect(m_ui.rename, SIGNAL(clicked()), this, SLOT(rename_button()));
    afcq_safe_connect(m_ui.large_icons, SIGNAL(toggled(bool)), this, SLOT(large_icons(bool)));
    QModelIndex const first = m_model->index(0, 0);
    m_ui.list->setCurrentIndex(first);
    // Called directly because setCurrentIndex() emits nothing when the row is already current, as
    // with a single toolbar. With no toolbars the index is invalid and the call disables the
    // buttons.
    list_current_changed(first);
}

MDB_TOOLBAR_TAB::~MDB_TOOLBAR_TAB() = default;

// Returns a borrowed pointer. The records sit behind unique pointers, so their addresses stay the
// same as m_entries grows. A deleted record has a null item and cannot be found here.
MDB_BAR* MDB_TOOLBAR_TAB::get_bar(QStandardItem const* item) const {
    if (item == nullptr) return nullptr;
    for (ENTRY const& entry : m_entries)
        if (entry.item == item) return entry.bar.get();
    return nullptr;
}

// The comparison is exact, including case. Deleted toolbars have no row any more, so their names
// are free again.
bool MDB_TOOLBAR_TAB::has_item_text(QString const& text) const {
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->item(row)->text() == text) return true;
    return false;
}

void MDB_TOOLBAR_TAB::create_item(QString const& name, AFCQ_TOOL_BAR* toolbar, QList<QAction*> const& actions,
                                  bool visible) {
    auto* const item = new QStandardItem(name);
    item->setCheckable(true);
    m_model->appendRow(item);
    // Once the constructor has connected the signal, this also updates the buttons for the new
    // row. That happens before the record exists, so list_current_changed() must not rely on
    // get_bar().
    m_ui.list->setCurrentIndex(item->index());
    if (visible) item->setData(Qt::Checked, Qt::CheckStateRole);
    auto bar = std::make_unique<MDB_BAR>();
    bar->toolbar = toolbar;
    bar->name = name;
    bar->actions = actions;
    // A null toolbar marks one that save() still has to create. Marking it changed makes
    // update_toolbar() store its action list, while an untouched existing toolbar is skipped
    // there.
    bar->changed = toolbar == nullptr;
    // The model owns the item and the entry only refers to it, so the entry has to be cleared
    // before the row is removed.
    m_entries.push_back(ENTRY{item, std::move(bar)});
}

void MDB_TOOLBAR_TAB::list_current_changed(QModelIndex const& current) {
    mdb_guard([&] {
        if (!current.isValid()) {
            m_ui.customize_toolbar->setEnabled(false);
            m_ui.rename->setEnabled(false);
            m_ui.del->setEnabled(false);
            return;
        }
        m_ui.customize_toolbar->setEnabled(true);
        QStandardItem const* const item = m_model->itemFromIndex(current);
        // A toolbar counts as custom when the frame has no default actions under its title. Others
        // can be customized but not renamed or deleted.
        bool const custom = item != nullptr && m_frame->get_default_actions(item->text()).isEmpty();
        m_ui.rename->setEnabled(custom);
        m_ui.del->setEnabled(custom);
    });
}

void MDB_TOOLBAR_TAB::customize_button() {
    mdb_guard([&] {
        MDB_BAR* const bar = get_bar(m_model->itemFromIndex(m_ui.list->currentIndex()));
        MDB_CUSTOMIZE_TOOLBAR_DLG dialog(bar, m_frame, this);
        dialog.exec();
    });
}

// Finds the lowest free number: with "Custom 1" and "Custom 3" listed it returns "Custom 2". The
// loop ends because the list is finite.
QString MDB_TOOLBAR_TAB::custom_toolbar_name() const {
    for (int number = 1;; ++number) {
        QString const name = QString("Custom %1").arg(number);
        if (!has_item_text(name)) return name;
    }
}

void MDB_TOOLBAR_TAB::new_button() {
    mdb_guard([&] {
        MDB_NR_TOOLBAR_DLG dialog(tr("New Toolbar"), custom_toolbar_name(), m_model, this);
        dialog.exec();
        // The result of exec() is not needed: the name dialog sets its name only on a successful
        // accept, so a cancelled dialog yields an empty name, which is ignored.
        new_button_create(dialog.get_name());
    });
}

void MDB_TOOLBAR_TAB::new_button_create(QString const& name) {
    if (!name.isEmpty()) create_item(name, nullptr, {}, true);
}

void MDB_TOOLBAR_TAB::rename_button() {
    mdb_guard([&] {
        QStandardItem const* const item = m_model->itemFromIndex(m_ui.list->currentIndex());
        MDB_CHECK(item != nullptr, "no item");
        QString const old_name = item->text();
        MDB_NR_TOOLBAR_DLG dialog(tr("Rename Toolbar"), old_name, m_model, this);
        dialog.exec();
        rename_toolbar(dialog.get_name(), old_name);
    });
}

void MDB_TOOLBAR_TAB::rename_toolbar(QString const& new_name, QString const& old_name) {
    // Covers both a cancelled dialog, which gives an empty name, and one accepted without a
    // change.
    if (new_name.isEmpty() || new_name == old_name) return;
    QStandardItem* const item = m_model->itemFromIndex(m_ui.list->currentIndex());
    MDB_CHECK(item != nullptr, "no item");
    MDB_BAR* const bar = get_bar(item);
    MDB_CHECK(bar != nullptr, "no bar");
    item->setText(new_name);
    bar->changed = true;
    // Only the first rename records the old name, since that is the one in the stored list.
    // Renaming "Custom 1" to "Maps" and then to "Roads" leaves previous_name at "Custom 1" and
    // name at "Roads".
    if (bar->previous_name.isEmpty()) bar->previous_name = bar->name;
    bar->name = new_name;
}

void MDB_TOOLBAR_TAB::delete_button() {
    mdb_guard([&] {
        QModelIndex const current = m_ui.list->currentIndex();
        QStandardItem const* const item = m_model->itemFromIndex(current);
        MDB_BAR* const bar = get_bar(item);
        MDB_CHECK(bar != nullptr, "no bar");
        // The record is kept and only marked, because save() still needs it to remove the toolbar
        // and its stored name.
        bar->deleted = true;
        // Has to run before removeRow(), which destroys the item and would leave the entry with a
        // dangling pointer.
        for (ENTRY& entry : m_entries)
            if (entry.item == item) entry.item = nullptr;
        m_model->removeRow(current.row());
    });
}

void MDB_TOOLBAR_TAB::large_icons(bool on) {
    // Takes effect on the frame immediately; save() stores the state of the box.
    mdb_guard([&] { AFCQ_TOOL_BAR::set_large_icons(m_frame, on); });
}

void MDB_TOOLBAR_TAB::store_custom_toolbar(QString const& name, QString const& name_to_drop) {
    CFGQ_REGISTRY_KEY key(CFGQ_TOOLBAR_SUB_KEY);
    QString const value_name = m_frame->get_toolbar_reg_text(MDB_CUSTOM_TOOLBARS);
    QStringList list = mdb_stored_custom_toolbars(key, value_name);
    // Dropping one name and adding the other is written as a single value: with "Custom 1" and
    // "Maps" stored, renaming the first to "Roads" gives "Maps", "Roads". An empty name_to_drop
    // means that nothing is replaced.
    if (!name_to_drop.isEmpty()) list.removeAll(name_to_drop);
    if (!list.contains(name)) list.append(name);
    key.set_value(value_name, list);
}

// Has to run before update_toolbar(), which needs an existing toolbar and derives the registry
// value name from its window title. A toolbar that exists and was not renamed passes through
// untouched.
void MDB_TOOLBAR_TAB::create_new_toolbar(MDB_BAR* bar) {
    MDB_CHECK(bar != nullptr, "no bar parameter");
    if (bar->toolbar == nullptr) {
        // Created without actions; update_toolbar() adds them from the record.
        bar->toolbar = m_frame->create_toolbar(bar->name, {});
        m_frame->add_tool_bar(bar->toolbar);
        store_custom_toolbar(bar->name, QString());
    } else if (!bar->previous_name.isEmpty()) {
        // A listed toolbar has the old name again: keep it in the stored list.
        if (has_item_text(bar->previous_name)) bar->previous_name.clear();
        bar->toolbar->setWindowTitle(bar->name);
        store_custom_toolbar(bar->name, bar->previous_name);
    }
}

int MDB_TOOLBAR_TAB::get_action_enum(QString const& status_tip) {
    // Searches the enum range for the action's status tip. When two actions share a tip the lower
    // value wins, and 0 means that no tip matched.
    for (int value = AFCQ_ACTION_ENUM_FIRST; value <= AFCQ_ACTION_ENUM_LAST; ++value)
        if (afcq_get_statustip(value) == status_tip) return value;
    return 0;
}

void MDB_TOOLBAR_TAB::update_toolbar(MDB_BAR* bar) {
    MDB_CHECK(bar != nullptr, "no bar parameter");
    if (bar->changed && bar->toolbar != nullptr) {
        QString value_name = m_frame->get_toolbar_reg_text(bar->toolbar->windowTitle());
        // Blanks become underscores, as in "Custom 1" to "Custom_1", so code that reads the value
        // back has to form its name in the same way.
        value_name.replace(' ', '_');
        // bar->actions is a list of its own, so emptying the toolbar does not shorten the loop
        // below. The toolbar and the stored names are rebuilt together and keep the same order.
        bar->toolbar->clear();
        QStringList names;
        for (QAction* const action : bar->actions) {
            if (action->isSeparator()) {
                // Adds a fresh separator each time, because a Qt widget holds a given action only
                // once and a repeated shared separator would appear in one place only.
                bar->toolbar->addSeparator();
                names.append(MDB_SEPARATOR_NAME);
                continue;
            }
            int const value = get_action_enum(action->statusTip());
            names.append(afcq_get_action_enum_string(value));
            // For these values the frame supplies the widget, unless the action is already a
            // QWidgetAction, which can be added as it stands.
            if (m_frame->get_widget_actions().contains(value) && qobject_cast<QWidgetAction*>(action) == nullptr)
                m_frame->insert_widget_action(value, bar->toolbar);
            else
                bar->toolbar->addAction(action);
        }
        CFGQ_REGISTRY_KEY(CFGQ_TOOLBAR_SUB_KEY).set_value(value_name, names);
    }
    m_ui.large_icons->setChecked(AFCQ_TOOL_BAR::get_large_icon_setting(parentWidget()));
}

void MDB_TOOLBAR_TAB::save() {
    // Deleted records first: a deleted toolbar's name may have been taken by
    // a new one, whose name must stay in the stored list.
    for (int pass = 0; pass < 2; ++pass) {
        bool const deleted_pass = pass == 0;
        for (ENTRY& entry : m_entries) {
            MDB_BAR* const bar = entry.bar.get();
            if (bar->deleted != deleted_pass) continue;
            if (bar->deleted) {
                CFGQ_REGISTRY_KEY key(CFGQ_TOOLBAR_SUB_KEY);
                QString const value_name = m_frame->get_toolbar_reg_text(MDB_CUSTOM_TOOLBARS);
                QStringList list = mdb_stored_custom_toolbars(key, value_name);
                // A toolbar created and deleted in the same session was never stored and has no
                // toolbar object, so neither step below applies to it.
                if (list.contains(bar->name)) {
                    list.removeAll(bar->name);
                    key.set_value(value_name, list);
                }
                if (bar->toolbar != nullptr) {
                    m_frame->remove_tool_bar(bar->toolbar);
                    // Cleared so that the record does not keep pointing at a toolbar the frame has
                    // given up.
                    bar->toolbar = nullptr;
                }
                continue;
            }
            create_new_toolbar(bar);
            update_toolbar(bar);
            // The row's check box decides visibility, for new toolbars as well as existing ones.
            bool const shown = entry.item != nullptr && entry.item->data(Qt::CheckStateRole).toInt() == Qt::Checked;
            bar->toolbar->setVisible(shown);
        }
    }
    CFGQ_REGISTRY_KEY(CFGQ_TOOLBAR_SUB_KEY).set_value(CFGQ_AFCQ_TOOLBAR_LARGE_ICONS, m_ui.large_icons->isChecked());
}

// ---------------------------------------------------------------- name dialog
MDB_NR_TOOLBAR_DLG::MDB_NR_TOOLBAR_DLG(QString const& title, QString const& initial_name, QStandardItemModel* model,
                                       QWidget* parent)
    : AFCQ_DIALOG(parent), m_initial(initial_name), m_model(model) {
    MDB_CHECK(m_model != nullptr, "no model");
    m_ui.setupUi(this);
    setWindowTitle(title);
    m_ui.lineEdit->setText(initial_name);
    // The proposed name is selected, so typing replaces it.
    m_ui.lineEdit->selectAll();
    afcq_safe_connect(m_ui.buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    afcq_safe_connect(m_ui.buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
}

MDB_NR_TOOLBAR_DLG::~MDB_NR_TOOLBAR_DLG() = default;

void MDB_NR_TOOLBAR_DLG::accept() {
    mdb_guard([&] {
        // Surrounding blanks are dropped before the tests, so " Maps " clashes with an existing
        // "Maps".
        QString const name = m_ui.lineEdit->text().trimmed();
        if (name.isEmpty()) {
            msg_post(MSG_MDB::O::TOOLBAR_NAME_BLANK(), nullptr);
            m_ui.lineEdit->clear();
            m_ui.lineEdit->setFocus();
            return;
        }
        // In a rename the toolbar's own row already holds the initial name and would be reported
        // as a duplicate. For a new toolbar the initial name was chosen because no row has it.
        if (name != m_initial) {
            for (int row = 0; row < m_model->rowCount(); ++row) {
                if (m_model->item(row)->text() != name) continue;
                msg_post(MSG_MDB::O::TOOLBAR_NAME_EXISTS(name.toLocal8Bit().toStdString()), nullptr);
                m_ui.lineEdit->setFocus();
                m_ui.lineEdit->selectAll();
                return;
            }
        }
        // Set only once the checks have passed; callers take an empty name to mean that the dialog
        // was cancelled.
        m_name = name;
        AFCQ_DIALOG::accept();
    });
}

// ---------------------------------------------------------------- dialog
MDB_CUSTOMIZE_DLG::MDB_CUSTOMIZE_DLG(KUI_MAIN_FRAME_WND* frame) : AFCQ_DIALOG(frame) {
    MDB_CHECK(frame != nullptr, "no frame window");
    m_ui.setupUi(this);
    setObjectName("customize");
    setWindowTitle(tr("Customize"));
    setWindowIcon(afcq_get_icon(MDB_CUSTOMIZE_ICON));
    afcq_safe_connect(m_ui.buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    afcq_safe_connect(m_ui.buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
    m_first = new MDB_TOOLBAR_TAB(frame, this);
    m_ui.tabWidget->addTab(m_first, tr("Toolbars"));
    if (QMdiArea* const area = find_mdi(frame)) {
        QMdiSubWindow* const sub = area->activeSubWindow();
        // The cast gives null when the active window holds some other kind of widget. There is
        // then no second tab and m_second stays null, which the code below and accept() both test.
        auto* const inner = sub != nullptr ? dynamic_cast<KUI_MAIN_FRAME_WND*>(sub->widget()) : nullptr;
        if (inner != nullptr) {
            m_second = new MDB_TOOLBAR_TAB(inner, this);
            m_ui.tabWidget->addTab(m_second, inner->get_file_name());
        }
    }
    // Each tab's list of toolbars shows their names whole and a few rows.
    if (m_second != nullptr)
        mdb_fit_layout(this, {m_first->get_ui().list, m_second->get_ui().list});
    else
        mdb_fit_layout(this, {m_first->get_ui().list});
}

MDB_CUSTOMIZE_DLG::~MDB_CUSTOMIZE_DLG() = default;

QMdiArea* MDB_CUSTOMIZE_DLG::find_mdi(KUI_MAIN_FRAME_WND* frame) { return frame->get_mdi_area(); }

void MDB_CUSTOMIZE_DLG::accept() {
    mdb_guard([&] {
        // The dialog is finished first and the changes are applied afterwards. The tabs are its
        // children and live until the dialog object is destroyed, so they can still be saved here.
        AFCQ_DIALOG::accept();
        m_first->save();
        if (m_second != nullptr) m_second->save();
    });
}

int mdb_dyn_customize_dlg(KUI_FRAME_WND* frame) {
    mdb_guard([&] {
        // A null frame, or one that is not a KUI_MAIN_FRAME_WND, arrives as null and meets the
        // check in the constructor. The function returns 0 whether the dialog was accepted or
        // cancelled.
        MDB_CUSTOMIZE_DLG dialog(dynamic_cast<KUI_MAIN_FRAME_WND*>(frame));
        dialog.exec();
    });
    return 0;
}
