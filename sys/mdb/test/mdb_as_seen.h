// A dialog as a user sees it: shown offscreen at its specified size and at
// a narrower one, each time with every label whole (a label at least as
// high as its height for its width, inside the dialog) and every list at
// least five rows high, then its picture (afcq_expect_picture) at the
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
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLayout>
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
        // The rows it has are shown whole, up to five.
        QAbstractItemModel const* const model = view->model();
        int const rows = model != nullptr ? std::min(MDB_LIST_MIN_ROWS, model->rowCount(view->rootIndex())) : 0;
        for (int row = 0; row < rows; ++row) {
            QRect const cell = view->visualRect(model->index(row, 0, view->rootIndex()));
            EXPECT_TRUE(view->viewport()->rect().contains(cell)) << which << ": row " << row << " is not shown whole";
        }
    }
}

// Shows `dialog`, checks it at `specified` (its size as first shown, grown
// only as far as its layout's minimum) and at 60 % of that width, and
// writes its picture at the specified size.
inline void mdb_expect_as_seen(QWidget& dialog, std::string const& name, QSize specified,
                               std::vector<QWidget const*> const& controls,
                               std::vector<QAbstractItemView const*> const& lists) {
    dialog.show();
    mdb_settle(dialog);
    // The specified size, grown only as far as the layout's minimum.
    EXPECT_EQ(dialog.width(), std::max(specified.width(), dialog.minimumWidth())) << name;
    EXPECT_EQ(dialog.height(), std::max(specified.height(), dialog.minimumHeight())) << name;
    mdb_expect_geometry(dialog, name + " at its specified size", lists);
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
