// The IP upgrade list's tree view: the space bar signals the dialog (any
// modifier, auto-repeat included) and does nothing to the view; other keys
// keep the framework's handling.
#include "sys/mdb/mdb_ip_upgrade_tree_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

TEST(MdbIpUpgradeTreeView, SpaceSignalsTheDialogOtherKeysMoveTheView) {
    QWidget parent;
    MDB_IP_UPGRADE_TREE_VIEW view(&parent, 0);
    QStandardItemModel model(3, 1);
    for (int row = 0; row < 3; ++row) {
        auto* item = new QStandardItem(QString("ip%1").arg(row));
        item->setCheckable(true);
        model.setItem(row, item);
    }
    view.setModel(&model);
    parent.show();
    view.setFocus();
    view.setCurrentIndex(model.index(0, 0));
    view.selectionModel()->clearSelection();
    QSignalSpy spy(&view, SIGNAL(space_key_pressed()));
    QTest::keyClick(&view, Qt::Key_Space);
    QTest::keyClick(&view, Qt::Key_Space, Qt::ShiftModifier);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(&view, &repeated);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_FALSE(view.selectionModel()->isSelected(model.index(0, 0)));
    EXPECT_EQ(model.item(0)->checkState(), Qt::Unchecked);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex(), model.index(1, 0));
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.currentIndex(), model.index(2, 0));
    EXPECT_EQ(spy.count(), 3);
}

}  // namespace
