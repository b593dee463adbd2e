// A dialog as a user sees it: shown offscreen at its specified size and at
// a narrower one, each time with every label whole (a label at least as
// high as its height for its width, inside the dialog), every list at
// least five rows high, no two shown sibling widgets over each other and
// no shown widget cut by its parent (what a scroll area holds may be
// scrolled to), no scroll bar over what fits without it, no list marking a
// cell that shows nothing and every text in a list and in its header
// whole (at the specified size, every header inside what its list shows in
// its viewport, not cut by the viewport's edge); every list it shows holds rows, and every column it shows has
// something in some row; then its picture (afcq_expect_picture) at the
// specified size; and no Qt warning printed since the test started (its
// construction included).
//
//     MDB_EXPORT_DB_DLG dialog("/e/top.kdb", mdb_shell_parent());
//     mdb_expect_as_seen(dialog, "mdb_export_db_dlg", QSize(638, 158), {ui.buttonBox}, {});
#pragma once

#include "platform/shell/kui_app.h"
#include "platform/shell/test/afcq_picture.h"
#include "sys/mdb/mdb_fit_layout.h"
#include "sys/mdb/test/mdb_test_env.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

// The window the shell opens its dialogs over (its main frame, never shown,
// as the shell host's): a dialog is made with it as the shell makes it, for
// a dialog made with a parent is no window of its own size until it shows,
// unlike one made without. One for the test process.
inline QWidget* mdb_shell_parent() {
    static KUI_MAIN_FRAME_WND* const s_frame = new KUI_MAIN_FRAME_WND("top");
    return s_frame;
}

// Lets the dialog's layout settle after a show or a resize.
inline void mdb_settle(QWidget& dialog) {
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        if (dialog.layout() != nullptr) dialog.layout()->activate();
    }
}

// Whether `widget` lies inside a scroll area below `top` (a list's cells, a
// scrolled panel): such a widget may be scrolled to, not clipped.
inline bool mdb_is_scrolled(QWidget const* widget, QWidget const* top) {
    for (QWidget const* at = widget->parentWidget(); at != nullptr && at != top; at = at->parentWidget())
        if (qobject_cast<QAbstractScrollArea const*>(at) != nullptr) return true;
    return false;
}

// Whether `widget` is on the dialog's face: shown, not a window of its own
// (a menu, a list popped up) and not scrolled.
inline bool mdb_is_on_face(QWidget const* widget, QWidget const* dialog) {
    return !widget->isWindow() && widget->isVisibleTo(dialog) && !mdb_is_scrolled(widget, dialog);
}

// A widget's name in a failure: its object name and its class.
inline std::string mdb_name(QWidget const* widget) {
    return widget->objectName().toStdString() + " (" + widget->metaObject()->className() + ")";
}

// Every widget on the dialog's face lies inside its parent, and no two
// children of one parent lie over each other. A scroll area's own parts
// (viewport, scroll bars, header) are its business and not looked at.
inline void mdb_expect_no_overlap(QWidget& dialog, std::string const& where) {
    QList<QWidget*> parents = dialog.findChildren<QWidget*>();
    parents.prepend(&dialog);
    for (QWidget const* parent : parents) {
        if (parent != &dialog && !mdb_is_on_face(parent, &dialog)) continue;
        // A panel that scrolls holds what it cannot scroll to along that axis.
        if (auto const* const area = qobject_cast<QScrollArea const*>(parent); area != nullptr && area->widget()) {
            QSize const held = area->widget()->size();
            QSize const seen = area->viewport()->size();
            bool const sideways = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            bool const down = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            EXPECT_TRUE(sideways || held.width() <= seen.width())
                << where << ": " << mdb_name(area) << " cuts its contents at the right";
            EXPECT_TRUE(down || held.height() <= seen.height())
                << where << ": " << mdb_name(area) << " cuts its contents below";
        }
        if (qobject_cast<QAbstractScrollArea const*>(parent) != nullptr) continue;
        std::vector<QWidget const*> shown;
        for (QObject const* object : parent->children()) {
            // A size grip is the window's corner: Qt lays it over the
            // layout's margin itself.
            auto const* const child = qobject_cast<QWidget const*>(object);
            if (child != nullptr && mdb_is_on_face(child, &dialog) && !child->geometry().isEmpty() &&
                qobject_cast<QSizeGrip const*>(child) == nullptr)
                shown.push_back(child);
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(parent->rect().contains(shown[i]->geometry()))
                << where << ": " << mdb_name(shown[i]) << " at " << shown[i]->geometry().x() << ","
                << shown[i]->geometry().y() << " " << shown[i]->width() << "x" << shown[i]->height() << " is cut by "
                << mdb_name(parent) << " of " << parent->width() << "x" << parent->height();
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                QRect const both = shown[i]->geometry().intersected(shown[j]->geometry());
                EXPECT_TRUE(both.isEmpty()) << where << ": " << mdb_name(shown[i]) << " and " << mdb_name(shown[j])
                                            << " lie over each other by " << both.width() << "x" << both.height();
            }
        }
    }
}

// Whether the cell at `index` shows something: a text, an icon, a check
// box, a widget, or data of the dialog's own roles for its cell painters.
inline bool mdb_cell_is_filled(QAbstractItemView const* view, QModelIndex const& index) {
    auto const shows = [](QVariant const& value) {
        return value.isValid() && (!value.canConvert<QString>() || !value.toString().isEmpty());
    };
    if (view->indexWidget(index) != nullptr) return true;
    for (int const role : {Qt::DisplayRole, Qt::DecorationRole, Qt::CheckStateRole})
        if (shows(index.data(role))) return true;
    // A proxy hands on only Qt's own roles: the roles are read at the source.
    QModelIndex at = index;
    while (auto const* const proxy = qobject_cast<QAbstractProxyModel const*>(at.model())) at = proxy->mapToSource(at);
    QMap<int, QVariant> const data = at.model()->itemData(at);
    for (auto entry = data.cbegin(); entry != data.cend(); ++entry)
        if (entry.key() >= Qt::UserRole && shows(entry.value())) return true;
    return false;
}

// The first cells of the rows `view` shows: a tree's rows under expanded
// rows included.
inline std::vector<QModelIndex> mdb_shown_rows(QAbstractItemView const* view) {
    std::vector<QModelIndex> rows;
    QAbstractItemModel const* const model = view->model();
    if (model == nullptr) return rows;
    auto const* const tree = qobject_cast<QTreeView const*>(view);
    std::vector<QModelIndex> parents{view->rootIndex()};
    while (!parents.empty()) {
        QModelIndex const parent = parents.back();
        parents.pop_back();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            QModelIndex const first = model->index(row, 0, parent);
            rows.push_back(first);
            if (tree != nullptr && tree->isExpanded(first)) parents.push_back(first);
        }
    }
    return rows;
}

// The columns `view` shows.
inline std::vector<int> mdb_shown_columns(QAbstractItemView const* view) {
    std::vector<int> columns;
    QAbstractItemModel const* const model = view->model();
    if (model == nullptr) return columns;
    auto const* const tree = qobject_cast<QTreeView const*>(view);
    auto const* const table = qobject_cast<QTableView const*>(view);
    auto const* const list = qobject_cast<QListView const*>(view);
    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
        if (!(tree != nullptr && tree->isColumnHidden(column)) &&
            !(table != nullptr && table->isColumnHidden(column)) && !(list != nullptr && list->modelColumn() != column))
            columns.push_back(column);
    return columns;
}

// Whether some row `view` shows has something in `column`.
inline bool mdb_column_is_filled(QAbstractItemView const* view, int column) {
    std::vector<QModelIndex> const rows = mdb_shown_rows(view);
    return std::any_of(rows.begin(), rows.end(), [&](QModelIndex const& first) {
        return mdb_cell_is_filled(view, first.siblingAtColumn(column));
    });
}

// The lists on the dialog's face (a list's own header is part of it).
inline std::vector<QAbstractItemView const*> mdb_lists_on_face(QWidget& dialog) {
    std::vector<QAbstractItemView const*> lists;
    for (QAbstractItemView const* view : dialog.findChildren<QAbstractItemView*>())
        if (qobject_cast<QHeaderView const*>(view) == nullptr && mdb_is_on_face(view, &dialog)) lists.push_back(view);
    return lists;
}

// Every list on the dialog's face holds rows, and each of its shown
// columns has something in some row it shows.
inline void mdb_expect_lists_filled(QWidget& dialog, std::string const& where) {
    for (QAbstractItemView const* view : mdb_lists_on_face(dialog)) {
        std::string const which = where + ": list " + mdb_name(view);
        QAbstractItemModel const* const model = view->model();
        int const rows = model != nullptr ? model->rowCount(view->rootIndex()) : 0;
        EXPECT_GT(rows, 0) << which << " is empty";
        if (rows == 0) continue;
        for (int const column : mdb_shown_columns(view))
            EXPECT_TRUE(mdb_column_is_filled(view, column))
                << which << ": column " << column << " \""
                << model->headerData(column, Qt::Horizontal).toString().toStdString() << "\" is empty in every row";
    }
}

// How far what `area` holds reaches, from its top left corner unscrolled:
// a panel's shown widgets with its layout's margins after them, a list's
// shown rows down and its columns across; an invalid size for what is
// neither (a text editor's pages).
inline QSize mdb_scrolled_extent(QAbstractScrollArea const* area) {
    if (auto const* const panel = qobject_cast<QScrollArea const*>(area)) {
        QWidget const* const held = panel->widget();
        if (held == nullptr) return {};
        QRect const shown = held->childrenRect();
        QMargins const margins = held->layout() != nullptr ? held->layout()->contentsMargins() : QMargins();
        return {shown.right() + 1 + margins.right(), shown.bottom() + 1 + margins.bottom()};
    }
    auto const* const view = qobject_cast<QAbstractItemView const*>(area);
    if (view == nullptr) return {};
    QRect rows;
    std::vector<int> const columns = mdb_shown_columns(view);
    for (QModelIndex const& first : mdb_shown_rows(view))
        for (int const column : columns) rows |= view->visualRect(first.siblingAtColumn(column));
    int across = rows.width();
    if (auto const* const tree = qobject_cast<QTreeView const*>(view)) across = tree->header()->length();
    if (auto const* const table = qobject_cast<QTableView const*>(view)) across = table->horizontalHeader()->length();
    return {across, rows.height()};
}

// No scroll area on the dialog's face shows a scroll bar along an axis
// where what it holds fits in its viewport.
inline void mdb_expect_scroll_bars_needed(QWidget& dialog, std::string const& where) {
    for (QAbstractScrollArea const* area : dialog.findChildren<QAbstractScrollArea*>()) {
        if (qobject_cast<QHeaderView const*>(area) != nullptr || !mdb_is_on_face(area, &dialog)) continue;
        QSize const extent = mdb_scrolled_extent(area);
        if (!extent.isValid()) continue;
        std::string const which = where + ": " + mdb_name(area);
        QSize const seen = area->viewport()->size();
        EXPECT_FALSE(area->verticalScrollBar()->isVisibleTo(&dialog) && extent.height() <= seen.height())
            << which << " shows a scroll bar down although what it holds (" << extent.height()
            << " px high) fits in its " << seen.height() << " px";
        EXPECT_FALSE(area->horizontalScrollBar()->isVisibleTo(&dialog) && extent.width() <= seen.width())
            << which << " shows a scroll bar across although what it holds (" << extent.width()
            << " px wide) fits in its " << seen.width() << " px";
    }
}

// The options a list paints its cells with (its font, icon size, wrapping
// and eliding).
struct MDB_VIEW_OPTIONS : QAbstractItemView {
    static QStyleOptionViewItem of(QAbstractItemView const* view) { return (view->*&MDB_VIEW_OPTIONS::viewOptions)(); }
};

// The text `view` shows at `index`, when the cell shows one itself (a cell
// covered by a widget shows the widget).
inline QString mdb_cell_text(QAbstractItemView const* view, QModelIndex const& index) {
    return view->indexWidget(index) != nullptr ? QString() : index.data(Qt::DisplayRole).toString();
}

// No list on the dialog's face marks a cell that shows nothing: the cell
// it frames as current when it has the focus and frames cells one by one
// (a frame around the cell's text, an empty box beside its icon when it
// has none), nor a cell it highlights on its own as selected.
inline void mdb_expect_no_empty_marks(QWidget& dialog, std::string const& where) {
    for (QAbstractItemView const* view : mdb_lists_on_face(dialog)) {
        std::string const which = where + ": list " + mdb_name(view);
        auto const* const tree = qobject_cast<QTreeView const*>(view);
        bool const frames_cells = tree == nullptr || !tree->allColumnsShowFocus();
        bool const focused = view->hasFocus() || dialog.focusWidget() == view;
        QModelIndex const current = view->currentIndex();
        EXPECT_FALSE(focused && frames_cells && current.isValid() && mdb_cell_text(view, current).isEmpty() &&
                     view->indexWidget(current) == nullptr)
            << which << ": the current cell (row " << current.row() << ", column " << current.column()
            << ") is framed with nothing in it";
        if (view->selectionBehavior() != QAbstractItemView::SelectItems || view->selectionModel() == nullptr) continue;
        for (QModelIndex const& selected : view->selectionModel()->selectedIndexes())
            EXPECT_TRUE(mdb_cell_is_filled(view, selected))
                << which << ": the selected cell (row " << selected.row() << ", column " << selected.column()
                << ") is highlighted with nothing in it";
    }
}

// Every text a list on the dialog's face shows is whole: on one line as
// wide as its cell, or wrapped onto the lines its row has. A list scrolls,
// so its columns have room for their texts; Qt elides one given less.
inline void mdb_expect_list_texts_whole(QWidget& dialog, std::string const& where) {
    for (QAbstractItemView const* view : mdb_lists_on_face(dialog)) {
        std::string const which = where + ": list " + mdb_name(view);
        QStyleOptionViewItem const options = MDB_VIEW_OPTIONS::of(view);
        std::vector<int> const columns = mdb_shown_columns(view);
        for (QModelIndex const& first : mdb_shown_rows(view)) {
            for (int const column : columns) {
                QModelIndex const index = first.siblingAtColumn(column);
                QString const text = mdb_cell_text(view, index);
                QRect const cell = view->visualRect(index);
                if (text.isEmpty() || cell.isEmpty()) continue;
                QAbstractItemDelegate const* const delegate = view->itemDelegate(index);
                QStyleOptionViewItem option = options;
                option.rect = QRect();
                QSize const one_line = delegate->sizeHint(option, index);
                if (one_line.width() <= cell.width()) continue;
                option.rect = cell;
                bool const wrapped_whole = (options.features & QStyleOptionViewItem::WrapText) != 0 &&
                                           delegate->sizeHint(option, index).height() <= cell.height();
                EXPECT_TRUE(wrapped_whole) << which << ": \"" << text.toStdString() << "\" (row " << index.row()
                                           << ", column " << column << ") needs " << one_line.width()
                                           << " px and is cut to its cell's " << cell.width() << "x" << cell.height();
            }
        }
    }
}

// What a header section needs to show its text whole (its sizing to
// contents: margins, the room of a sort arrow when the list sorts, and as
// many lines as the text has).
struct MDB_HEADER_NEEDS : QHeaderView {
    static QSize of(QHeaderView const* header, int section) {
        return (header->*&MDB_HEADER_NEEDS::sectionSizeFromContents)(section);
    }
};

// Every header text of a list on the dialog's face is whole: each shown
// column's section is as wide as its text needs and the header as high.
// A list scrolls sideways, so a column has room for its header's text; at
// the dialog's own size (`in_view`) each section lies inside what the list
// shows in its viewport too: a section cut by the viewport's edge, or
// beyond it, is a header cut.
inline void mdb_expect_header_texts_whole(QWidget& dialog, std::string const& where, bool in_view) {
    for (QAbstractItemView const* view : mdb_lists_on_face(dialog)) {
        QHeaderView const* header = nullptr;
        if (auto const* const tree = qobject_cast<QTreeView const*>(view)) header = tree->header();
        if (auto const* const table = qobject_cast<QTableView const*>(view)) header = table->horizontalHeader();
        if (header == nullptr || !header->isVisibleTo(&dialog)) continue;
        std::string const which = where + ": list " + mdb_name(view);
        for (int const column : mdb_shown_columns(view)) {
            QString const text = view->model()->headerData(column, Qt::Horizontal).toString();
            if (text.isEmpty() || header->isSectionHidden(column)) continue;
            QSize const needs = MDB_HEADER_NEEDS::of(header, column);
            std::string const shown = "header \"" + text.toStdString() + "\" (column " + std::to_string(column) + ")";
            EXPECT_GE(header->sectionSize(column), needs.width())
                << which << ": " << shown << " needs " << needs.width() << " px and is cut to its section's "
                << header->sectionSize(column);
            EXPECT_GE(header->height(), needs.height()) << which << ": " << shown << " needs " << needs.height()
                                                        << " px high and is cut to the header's " << header->height();
            if (!in_view) continue;
            int const left = header->sectionViewportPosition(column);
            int const right = left + header->sectionSize(column);
            int const seen = view->viewport()->width();
            EXPECT_TRUE(left >= 0 && right <= seen)
                << which << ": " << shown << " spans " << left << " to " << right
                << " px and is cut by the edge of the list's viewport, " << seen << " px wide";
        }
    }
}

// The geometry check at the dialog's present size.
// At the dialog's own size (`own_size`) every header shows whole in its
// list's viewport; narrower, a list may scroll sideways to a header.
inline void mdb_expect_geometry(QWidget& dialog, std::string const& where,
                                std::vector<QAbstractItemView const*> const& lists, bool own_size) {
    QRect const inside = dialog.rect();
    for (QLabel const* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&dialog) || mdb_is_scrolled(label, &dialog)) continue;
        if (label->text().isEmpty() && label->pixmap(Qt::ReturnByValue).isNull()) continue;
        std::string const which = where + ": label " + label->objectName().toStdString() + " \"" +
                                  label->text().left(40).toStdString() + "\"";
        int const needed =
            label->wordWrap() ? label->heightForWidth(label->width()) : label->minimumSizeHint().height();
        EXPECT_GE(label->height(), needed) << which << " is cut (width " << label->width() << ")";
        QRect const at(label->mapTo(&dialog, QPoint(0, 0)), label->size());
        EXPECT_TRUE(inside.contains(at)) << which << " lies outside the dialog";
    }
    for (QAbstractItemView const* view : lists) {
        std::string const which = where + ": list " + view->objectName().toStdString();
        ASSERT_TRUE(view->isVisibleTo(&dialog)) << which;
        EXPECT_GE(view->viewport()->height(), mdb_rows_height(view, MDB_LIST_MIN_ROWS))
            << which << " shows fewer than " << MDB_LIST_MIN_ROWS << " rows";
        // The rows it has are shown whole, up to five, in the order it shows
        // them (a tree's expanded rows among them).
        QAbstractItemModel const* const model = view->model();
        auto const* const tree = qobject_cast<QTreeView const*>(view);
        QModelIndex at = model != nullptr ? model->index(0, 0, view->rootIndex()) : QModelIndex();
        for (int row = 0; row < MDB_LIST_MIN_ROWS && at.isValid(); ++row) {
            EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(at)))
                << which << ": row " << row << " \"" << at.data().toString().toStdString() << "\" is not shown whole";
            at = tree != nullptr ? tree->indexBelow(at) : at.sibling(at.row() + 1, 0);
        }
    }
    mdb_expect_no_overlap(dialog, where);
    mdb_expect_scroll_bars_needed(dialog, where);
    mdb_expect_no_empty_marks(dialog, where);
    mdb_expect_list_texts_whole(dialog, where);
    mdb_expect_header_texts_whole(dialog, where, own_size);
}

// Shows `dialog`, checks it at `specified` (its size as first shown, grown
// only as far as its layout's minimum and across as far as its lists'
// columns need; QSize() for the size it takes when first shown) and at 60 %
// of that width, and writes its picture at the size it opened at. The
// dialog is made as the shell makes it: with a parent (mdb_shell_parent(),
// or the dialog it opens from), or, where the shell gives it none
// (`shell_gives_parent` false), without one.
inline void mdb_expect_as_seen(QWidget& dialog, std::string const& name, QSize specified,
                               std::vector<QWidget const*> const& controls,
                               std::vector<QAbstractItemView const*> const& lists, bool shell_gives_parent = true) {
    EXPECT_EQ(dialog.parentWidget() != nullptr, shell_gives_parent)
        << name
        << (shell_gives_parent ? ": made without the parent the shell gives it"
                               : ": made with a parent the shell does not give it");
    dialog.show();
    mdb_settle(dialog);
    if (!specified.isValid()) specified = dialog.size();
    // The specified size, grown only as far as the layout's minimum, and
    // across as far as its lists' columns need (at most twice as wide).
    EXPECT_GE(dialog.width(), std::max(specified.width(), dialog.minimumWidth())) << name;
    EXPECT_LE(dialog.width(), std::max(2 * specified.width(), dialog.minimumWidth())) << name;
    EXPECT_EQ(dialog.height(), std::max(specified.height(), dialog.minimumHeight())) << name;
    QSize const opened = dialog.size();
    mdb_expect_geometry(dialog, name + " at its specified size", lists, true);
    mdb_expect_lists_filled(dialog, name);
    dialog.resize(specified.width() * 6 / 10, specified.height());
    mdb_settle(dialog);
    mdb_expect_geometry(dialog, name + " at " + std::to_string(dialog.width()) + " wide", lists, false);
    dialog.resize(opened);
    mdb_settle(dialog);
    afcq_expect_picture(dialog, name, controls, AFCQ_TEST_PICTURE_DIR);
    std::vector<std::string> const warnings = mdb_test_qt_warnings();
    EXPECT_TRUE(warnings.empty()) << name << ": Qt warned: " << (warnings.empty() ? "" : warnings.front()) << " ("
                                  << warnings.size() << " warnings)";
}
