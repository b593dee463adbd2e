// A dialog as a user sees it: shown offscreen at its specified size and at
// a narrower one, each time with every label whole (a label at least as
// high as its height for its width, inside the dialog), every list at
// least five rows high, no two shown sibling widgets over each other and
// no shown widget cut by its parent (what a scroll area holds may be
// scrolled to); every list it shows holds rows, and every column it shows
// has something in some row; then its picture (afcq_expect_picture) at the
// specified size; and no Qt warning printed since the test started (its
// construction included).
//
//     MDB_EXPORT_DB_DLG dialog("/e/top.kdb", nullptr);
//     mdb_expect_as_seen(dialog, "mdb_export_db_dlg", QSize(638, 158), {ui.buttonBox}, {});
#pragma once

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
#include <QSizeGrip>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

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

// Every widget on the dialog's face lies inside its parent, and no two
// children of one parent lie over each other. A scroll area's own parts
// (viewport, scroll bars, header) are its business and not looked at.
inline void mdb_expect_no_overlap(QWidget& dialog, std::string const& where) {
    auto const name = [](QWidget const* widget) {
        return widget->objectName().toStdString() + " (" + widget->metaObject()->className() + ")";
    };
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
                << where << ": " << name(area) << " cuts its contents at the right";
            EXPECT_TRUE(down || held.height() <= seen.height())
                << where << ": " << name(area) << " cuts its contents below";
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
                << where << ": " << name(shown[i]) << " at " << shown[i]->geometry().x() << ","
                << shown[i]->geometry().y() << " " << shown[i]->width() << "x" << shown[i]->height() << " is cut by "
                << name(parent) << " of " << parent->width() << "x" << parent->height();
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                QRect const both = shown[i]->geometry().intersected(shown[j]->geometry());
                EXPECT_TRUE(both.isEmpty()) << where << ": " << name(shown[i]) << " and " << name(shown[j])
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

// Whether some row `view` shows (a tree's rows under expanded rows
// included) has something in `column`.
inline bool mdb_column_is_filled(QAbstractItemView const* view, int column) {
    QAbstractItemModel const* const model = view->model();
    auto const* const tree = qobject_cast<QTreeView const*>(view);
    std::vector<QModelIndex> parents{view->rootIndex()};
    while (!parents.empty()) {
        QModelIndex const parent = parents.back();
        parents.pop_back();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            if (mdb_cell_is_filled(view, model->index(row, column, parent))) return true;
            QModelIndex const first = model->index(row, 0, parent);
            if (tree != nullptr && tree->isExpanded(first)) parents.push_back(first);
        }
    }
    return false;
}

// Every list on the dialog's face holds rows, and each of its shown
// columns has something in some row it shows.
inline void mdb_expect_lists_filled(QWidget& dialog, std::string const& where) {
    for (QAbstractItemView const* view : dialog.findChildren<QAbstractItemView*>()) {
        if (qobject_cast<QHeaderView const*>(view) != nullptr || !mdb_is_on_face(view, &dialog)) continue;
        std::string const which =
            where + ": list " + view->objectName().toStdString() + " (" + view->metaObject()->className() + ")";
        QAbstractItemModel const* const model = view->model();
        int const rows = model != nullptr ? model->rowCount(view->rootIndex()) : 0;
        EXPECT_GT(rows, 0) << which << " is empty";
        if (rows == 0) continue;
        auto const* const tree = qobject_cast<QTreeView const*>(view);
        auto const* const table = qobject_cast<QTableView const*>(view);
        auto const* const list = qobject_cast<QListView const*>(view);
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            if ((tree != nullptr && tree->isColumnHidden(column)) ||
                (table != nullptr && table->isColumnHidden(column)) ||
                (list != nullptr && list->modelColumn() != column))
                continue;
            EXPECT_TRUE(mdb_column_is_filled(view, column))
                << which << ": column " << column << " \""
                << model->headerData(column, Qt::Horizontal).toString().toStdString() << "\" is empty in every row";
        }
    }
}

// The geometry check at the dialog's present size.
inline void mdb_expect_geometry(QWidget& dialog, std::string const& where,
                                std::vector<QAbstractItemView const*> const& lists) {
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
}

// Shows `dialog`, checks it at `specified` (its size as first shown, grown
// only as far as its layout's minimum; QSize() for the size it takes when
// first shown) and at 60 % of that width, and
// writes its picture at the specified size.
inline void mdb_expect_as_seen(QWidget& dialog, std::string const& name, QSize specified,
                               std::vector<QWidget const*> const& controls,
                               std::vector<QAbstractItemView const*> const& lists) {
    dialog.show();
    mdb_settle(dialog);
    if (!specified.isValid()) specified = dialog.size();
    // The specified size, grown only as far as the layout's minimum.
    EXPECT_EQ(dialog.width(), std::max(specified.width(), dialog.minimumWidth())) << name;
    EXPECT_EQ(dialog.height(), std::max(specified.height(), dialog.minimumHeight())) << name;
    mdb_expect_geometry(dialog, name + " at its specified size", lists);
    mdb_expect_lists_filled(dialog, name);
    dialog.resize(specified.width() * 6 / 10, specified.height());
    mdb_settle(dialog);
    mdb_expect_geometry(dialog, name + " at " + std::to_string(dialog.width()) + " wide", lists);
    dialog.resize(specified);
    mdb_settle(dialog);
    afcq_expect_picture(dialog, name, controls, AFCQ_TEST_PICTURE_DIR);
    std::vector<std::string> const warnings = mdb_test_qt_warnings();
    EXPECT_TRUE(warnings.empty()) << name << ": Qt warned: " << (warnings.empty() ? "" : warnings.front()) << " ("
                                  << warnings.size() << " warnings)";
}
