// MDB_OWN_ROLES_ITEM: own roles beside roles shared with a prototype, seen
// as one item by readers, writers and the model.
#include "sys/mdb/mdb_own_roles_item.h"

#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MdbOwnRolesItem, ReadsAndWritesOwnRolesInItselfAndTheRestAsAStandardItem) {
    QStandardItem prototype;
    prototype.setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    prototype.setData(7, Qt::UserRole);
    QStandardItemModel model;
    auto* const item = new MDB_OWN_ROLES_ITEM(prototype, {Qt::DisplayRole, Qt::ToolTipRole});
    model.appendRow(item);
    QSignalSpy changed(&model, &QStandardItemModel::dataChanged);

    // Unset own roles read as unset; shared ones come from the prototype.
    EXPECT_FALSE(item->data(Qt::DisplayRole).isValid());
    EXPECT_EQ(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(item->data(Qt::UserRole), QVariant(7));

    item->setText("a");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole), QVariant("a"));  // Edit is Display
    EXPECT_EQ(changed.count(), 1);
    item->setText("a");  // the same value of the same type: no change, no signal
    EXPECT_EQ(changed.count(), 1);
    item->setData(1, Qt::DisplayRole);  // another type is a change
    EXPECT_EQ(item->data(Qt::DisplayRole).userType(), QMetaType::Int);
    EXPECT_TRUE(model.setData(model.index(0, 0), "tip", Qt::ToolTipRole));
    EXPECT_EQ(item->toolTip(), "tip");
    item->setData(8, Qt::UserRole);  // not own: the item's own copy of the shared roles
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(prototype.data(Qt::UserRole), QVariant(7));
    EXPECT_FALSE(prototype.data(Qt::DisplayRole).isValid());

    std::unique_ptr<QStandardItem> const copy(item->clone());
    EXPECT_EQ(copy->data(Qt::DisplayRole), QVariant(1));
    EXPECT_EQ(copy->toolTip(), "tip");
    EXPECT_EQ(copy->data(Qt::UserRole), QVariant(8));
    copy->setToolTip("other");
    EXPECT_EQ(item->toolTip(), "tip");
}

// Filling a new item: an own role takes the value as it is, a shared one
// goes to the item's copy of the shared roles; in a model it is setData.
TEST(MdbOwnRolesItem, InitDataFillsANewItemAndIsSetDataInAModel) {
    QStandardItem prototype;
    prototype.setData(7, Qt::UserRole);
    auto* const item = new MDB_OWN_ROLES_ITEM_OF<5>(prototype, {Qt::EditRole, Qt::CheckStateRole});
    item->init_data(QString(), Qt::DisplayRole);
    item->init_data(Qt::Checked, Qt::CheckStateRole);
    item->init_data(8, Qt::UserRole);
    EXPECT_EQ(item->data(Qt::DisplayRole).userType(), QMetaType::QString);
    EXPECT_EQ(item->checkState(), Qt::Checked);
    EXPECT_EQ(item->data(Qt::UserRole), QVariant(8));
    EXPECT_EQ(prototype.data(Qt::UserRole), QVariant(7));

    QStandardItemModel model;
    model.appendRow(item);
    QSignalSpy changed(&model, &QStandardItemModel::dataChanged);
    item->init_data(QString(), Qt::DisplayRole);  // equal: no change
    item->init_data("a", Qt::DisplayRole);
    EXPECT_EQ(model.data(model.index(0, 0)), QVariant("a"));
    EXPECT_EQ(changed.count(), 1);
}

// An item of one slot keeps that role and shares every other; a second
// own role is refused.
TEST(MdbOwnRolesItem, OneSlotItem) {
    QStandardItem prototype;
    prototype.setFlags(Qt::ItemIsEnabled);
    QStandardItemModel model;
    auto* const cell = new MDB_OWN_ROLES_ITEM_OF<1>(prototype, {Qt::EditRole});
    model.appendRow(cell);
    cell->setText("12 / 9000");
    cell->setToolTip("tip");
    EXPECT_EQ(model.data(model.index(0, 0)), QVariant("12 / 9000"));
    EXPECT_EQ(cell->toolTip(), "tip");
    EXPECT_EQ(cell->flags(), Qt::ItemIsEnabled);
    EXPECT_FALSE(prototype.data(Qt::ToolTipRole).isValid());
    std::unique_ptr<QStandardItem> const copy(cell->clone());
    EXPECT_EQ(copy->text(), "12 / 9000");
    EXPECT_ANY_THROW(MDB_OWN_ROLES_ITEM_OF<1>(prototype, {Qt::DisplayRole, Qt::ToolTipRole}));
}

}  // namespace
