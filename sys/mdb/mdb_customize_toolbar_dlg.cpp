// The customize-toolbar dialog (see mdb_customize_toolbar_dlg.h).
#include "sys/mdb/mdb_customize_toolbar_dlg.h"

#include "platform/shell/afcq_actions.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/kui_app.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_customize_dlg.h"
#include "sys/mdb/mdb_fit_layout.h"
#include "sys/mdb/mdb_guard.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <utility>
#include <vector>

// Edits a private copy of one toolbar's action list and writes it back to the record only when the
// dialog is accepted after an edit. Two pairs are kept in step row by row: m_available with
// m_available_model, and m_current with m_current_model, so a row number indexes both halves of a
// pair. The constructor fills the current list first, because the available list leaves out what
// is already on the toolbar. Button slots then move a row and its action together and refresh the
// buttons through current_changed.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_customize_toolbar_dlg"

namespace {

constexpr int MDB_DEFAULT_ACTION_ICON = 99;
constexpr const char* MDB_SEPARATOR_NAME = "AFCQ_SEPARATOR_ACTION";

// Keeps the first of equal names, so a separator at the front stays there. For "All", [SEP, x] and
// [SEP, x, y] join to [SEP, x, SEP, x, y] and come out as [SEP, x, y].
QStringList mdb_without_duplicates(QStringList list) {
    list.removeDuplicates();
    return list;
}

}  // namespace

MDB_CUSTOMIZE_TOOLBAR_DLG::MDB_CUSTOMIZE_TOOLBAR_DLG(MDB_BAR* bar, KUI_MAIN_FRAME_WND* frame, QWidget* parent)
    : AFCQ_DIALOG(parent), m_bar(bar), m_frame(frame) {
    MDB_CHECK(m_bar != nullptr, "no bar parameter");
    MDB_CHECK(m_frame != nullptr, "no frame parameter");
    m_default_icon = afcq_get_icon(MDB_DEFAULT_ACTION_ICON);
    m_available_model = new QStandardItemModel(this);
    m_current_model = new QStandardItemModel(this);
    m_ui.setupUi(this);
    m_ui.action->setModel(m_available_model);
    m_ui.current->setModel(m_current_model);
    m_ui.toolbar->setText(QString("%1 %2").arg(m_ui.toolbar->text(), m_bar->name));
    // From here on the slots edit this copy; the record keeps its own list until accept(), so
    // Cancel has nothing to undo.
    m_current = m_bar->actions;
    fill_list(m_current, m_current_model);
    // Without defaults the button gets another text, since restore_defaults_button() then goes
    // back to the record's actions instead.
    if (m_frame->get_default_actions(m_bar->name).isEmpty()) m_ui.restore->setText(tr("Restore"));
    m_ui.remove->setEnabled(false);
    m_ui.up->setEnabled(false);
    m_ui.down->setEnabled(false);

    QStringList categories = m_frame->get_action_categories().keys();
    std::sort(categories.begin(), categories.end());
    QStringList all;
    for (QString const& category : categories) {
        // The separator is put in front of each category because add_button() treats row 0 as the
        // separator that is never used up.
        QStringList const names =
            mdb_without_duplicates(QStringList{MDB_SEPARATOR_NAME} + m_frame->get_action_categories().value(category));
        m_ui.category->addItem(category, names);
        all += names;
    }
    m_ui.category->insertItem(0, tr("All"), mdb_without_duplicates(all));

    // The selection model belongs to the model set on the view, so this connection has to come
    // after setModel().
    afcq_safe_connect(m_ui.current->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
                      SLOT(current_changed(QModelIndex)));
    afcq_safe_connect(m_ui.remove, SIGNAL(clicked()), this, SLOT(remove_button()));
    afcq_safe_connect(m_ui.up, SIGNAL(clicked()), this, SLOT(up_button()));
    afcq_safe_connect(m_ui.down, SIGNAL(clicked()), this, SLOT(down_button()));
    afcq_safe_connect(m_ui.add, SIGNAL(clicked()), this, SLOT(add_button()));
    afcq_safe_connect(m_ui.restore, SIGNAL(clicked()), this, SLOT(restore_defaults_button()));
    afcq_safe_connect(m_ui.category, SIGNAL(currentIndexChanged(int)), this, SLOT(category_current_index_changed(int)));
    afcq_safe_connect(m_ui.buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    afcq_safe_connect(m_ui.buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
    m_ui.category->setCurrentIndex(0);
    // Called directly because setCurrentIndex() emits nothing if index 0 is already current, which
    // is the case when "All" is the only entry.
    category_current_index_changed(0);
    // Both lists show their names whole and a few rows.
    mdb_fit_layout(this, {m_ui.action, m_ui.current});
}

MDB_CUSTOMIZE_TOOLBAR_DLG::~MDB_CUSTOMIZE_TOOLBAR_DLG() = default;

QAction* MDB_CUSTOMIZE_TOOLBAR_DLG::get_action(QString const& status_tip, QList<QAction*> const& actions) {
    // Depth first over the actions and their menus, without recursion.
    std::vector<std::pair<QList<QAction*>, int>> stack{{actions, 0}};
    // Each stack entry is a list and the position of its next action. The position moves on before
    // a menu is pushed, so the search resumes at the next sibling once the menu is exhausted.
    while (!stack.empty()) {
        auto& [list, at] = stack.back();
        if (at >= list.size()) {
            stack.pop_back();
            continue;
        }
        QAction* const action = list.at(at++);
        if (action == nullptr) continue;
        if (action->statusTip() == status_tip) return action;
        // Pushing may reallocate the stack and invalidate the references list and at; neither is
        // used after this in the same pass.
        if (QMenu const* const menu = action->menu()) stack.emplace_back(menu->actions(), 0);
    }
    return nullptr;
}

QList<QAction*> MDB_CUSTOMIZE_TOOLBAR_DLG::get_actions(QStringList const& names) const {
    QList<QAction*> const all = m_frame->findChildren<QAction*>();
    QList<QAction*> found;
    for (QString const& name : names) {
        int const value = afcq_get_action_enum(name);
        // Separators all resolve to the one shared action, so the result may hold the same pointer
        // several times. The slots therefore work by row, not by pointer.
        QAction* const action =
            value == AFCQ_SEPARATOR_ACTION_ENUM ? mdb_get_separator() : get_action(afcq_get_statustip(value), all);
        if (action != nullptr) found.append(action);
    }
    return found;
}

QList<QAction*> MDB_CUSTOMIZE_TOOLBAR_DLG::get_available_actions(int index) const {
    QList<QAction*> available = get_actions(m_ui.category->itemData(index, Qt::UserRole).toStringList());
    for (QAction const* const action : m_current) {
        if (action->isSeparator()) continue;
        // Matching is by status tip, so another action object with the same tip also counts as
        // already on the toolbar. A match found inside a submenu is not in the list itself, and
        // removeOne() then does nothing.
        if (QAction* const same = get_action(action->statusTip(), available)) available.removeOne(same);
    }
    return available;
}

void MDB_CUSTOMIZE_TOOLBAR_DLG::fill_list(QList<QAction*> const& actions, QStandardItemModel* model) const {
    MDB_CHECK(model != nullptr, "no model parameter");
    // Matches an "&" that no other "&" follows: "&Open" becomes "Open", and in "A && B" only the
    // second one goes, leaving "A & B".
    static QRegularExpression const s_mnemonic("&(?!&)");
    model->clear();
    for (QAction const* const action : actions) {
        QIcon const icon = action->icon().isNull() ? m_default_icon : action->icon();
        QString text = action->isSeparator() ? afcq_get_menu_text(AFCQ_SEPARATOR_ACTION_ENUM) : action->text();
        if (!action->isSeparator()) text.remove(s_mnemonic);
        model->appendRow(new QStandardItem(icon, text));
    }
}

void MDB_CUSTOMIZE_TOOLBAR_DLG::category_current_index_changed(int index) {
    mdb_guard([&] {
        m_available = get_available_actions(index);
        fill_list(m_available, m_available_model);
        m_ui.action->setCurrentIndex(m_available_model->index(0, 0));
    });
}

void MDB_CUSTOMIZE_TOOLBAR_DLG::current_changed(QModelIndex const& index) {
    mdb_guard([&] {
        if (!index.isValid()) {
            m_ui.remove->setEnabled(false);
            m_ui.up->setEnabled(false);
            m_ui.down->setEnabled(false);
            return;
        }
        m_ui.remove->setEnabled(true);
        m_ui.up->setEnabled(index.row() > 0);
        // With three rows, row 1 can move both ways, while row 2 fails 2 < 2 and cannot move down.
        m_ui.down->setEnabled(index.row() < m_current_model->rowCount() - 1);
    });
}

void MDB_CUSTOMIZE_TOOLBAR_DLG::add_button() {
    mdb_guard([&] {
        QModelIndex const source = m_ui.action->currentIndex();
        QModelIndex const target = m_ui.current->currentIndex();
        m_modified = true;
        m_ui.action->setFocus();
        if (!source.isValid() || source.row() >= m_available.size()) return;
        int const from = source.row();
        QList<QStandardItem*> row;
        QAction* action = nullptr;
        if (from != 0) {
            // takeRow() hands over the items without deleting them, and insertRow() below gives
            // them to the other model.
            row = m_available_model->takeRow(from);
            action = m_available.takeAt(from);
        } else {
            // The separator stays on offer: it may be added any number of times.
            action = m_available.at(0);
            row.append(new QStandardItem(action->icon().isNull() ? m_default_icon : action->icon(),
                                         afcq_get_menu_text(AFCQ_SEPARATOR_ACTION_ENUM)));
        }
        // Inserts below the selected row, or at the top when nothing is selected.
        int const at = target.isValid() ? target.row() + 1 : 0;
        m_current_model->insertRow(at, row);
        m_current.insert(at, action);
        m_ui.current->setCurrentIndex(m_current_model->index(at, 0));
        current_changed(m_ui.current->currentIndex());
    });
}

void MDB_CUSTOMIZE_TOOLBAR_DLG::remove_button() {
    mdb_guard([&] {
        m_modified = true;
        QModelIndex const current = m_ui.current->currentIndex();
        if (!current.isValid() || current.row() >= m_current.size()) return;
        int const row = current.row();
        QAction* const action = m_current.takeAt(row);
        if (action->isSeparator()) {
            m_current_model->removeRow(row);
        } else {
            m_available.append(action);
            m_available_model->appendRow(m_current_model->takeRow(row));
        }
        QModelIndex const now = m_ui.current->currentIndex();
        m_ui.remove->setEnabled(now.isValid());
        // The view picks a new current row while the old one still counts. Removing the last of
        // three rows selects row 1 with rowCount() at 3, which enables Down; this call repeats the
        // test with 2 rows and disables it.
        current_changed(now);
    });
}

void MDB_CUSTOMIZE_TOOLBAR_DLG::updown1(int from, int to) {
    // Also stops the callers' edge cases: Up on row 0 asks for -1, Down on the last row asks for
    // size(), and no selection gives row -1.
    if (from < 0 || to < 0 || from >= m_current.size() || to >= m_current.size()) return;
    m_modified = true;
    QList<QStandardItem*> const row = m_current_model->takeRow(from);
    m_current_model->insertRow(to, row);
    m_ui.current->setCurrentIndex(m_current_model->index(to, 0));
    // A swap equals the take and insert done on the model only because from and to are neighbours.
    m_current.swapItemsAt(from, to);
}

void MDB_CUSTOMIZE_TOOLBAR_DLG::up_button() {
    mdb_guard([&] {
        int const row = m_ui.current->currentIndex().row();
        updown1(row, row - 1);
    });
}

void MDB_CUSTOMIZE_TOOLBAR_DLG::down_button() {
    mdb_guard([&] {
        int const row = m_ui.current->currentIndex().row();
        updown1(row, row + 1);
    });
}

void MDB_CUSTOMIZE_TOOLBAR_DLG::restore_defaults_button() {
    mdb_guard([&] {
        // Refilling clears the model, which resets the selection without a currentChanged signal,
        // so these are switched off by hand.
        m_ui.up->setEnabled(false);
        m_ui.down->setEnabled(false);
        m_modified = true;
        m_current = get_actions(m_frame->get_default_actions(m_bar->name));
        if (m_current.isEmpty()) m_current = m_bar->actions;
        fill_list(m_current, m_current_model);
        // The available list depends on m_current, so it is rebuilt after the new list is in
        // place.
        category_current_index_changed(m_ui.category->currentIndex());
    });
}

void MDB_CUSTOMIZE_TOOLBAR_DLG::accept() {
    mdb_guard([&] {
        AFCQ_DIALOG::accept();
        // Without an edit the record stays unmarked.
        if (!m_modified) return;
        m_bar->actions = m_current;
        m_bar->changed = true;
    });
}
