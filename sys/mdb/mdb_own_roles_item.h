// MDB_OWN_ROLES_ITEM: a QStandardItem that keeps a few roles in itself and
// shares every other role with the item it was copied from.
//
// A QStandardItem keeps its roles in one list of its own: each item made
// with a text, a tool tip and flags allocates that list, grows it, and
// copies it again when a copy of a prototype changes a role. Trees and
// lists of many thousand rows pay that per cell, in making and in freeing.
// This item is copied from a prototype that holds the roles all cells
// share (flags, icon) and keeps the roles that differ per cell (up to
// MDB_OWN_ROLES_SLOTS, named when it is made) beside it, so a cell costs
// the item and its text only.
//
// Reading and writing go through `data` and `setData` (and so `text`,
// `setText`, `toolTip`, `checkState`, sorting, the model's `data` and
// `setData`), which see one item: an own role answers from the item, any
// other from the shared list, and a change of an own role notifies the
// model as QStandardItem does. The Display and Edit roles are one role.
// The model's `itemData`, `mimeData` and the item's `write` read the shared
// list only: the views these items serve use none of them.
//
//     QStandardItem prototype;
//     prototype.setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
//     auto* cell = new MDB_OWN_ROLES_ITEM(prototype, {Qt::DisplayRole});
//     cell->setText("12 / 9000");
//
// Not thread-safe, as QStandardItem.
#pragma once

#include <QStandardItem>
#include <QVariant>

#include <array>
#include <cstddef>
#include <initializer_list>

inline constexpr int MDB_OWN_ROLES_SLOTS = 3;

// Keeps up to `SLOTS` roles itself; MDB_OWN_ROLES_ITEM keeps three. Made
// for one, two, three and five slots.
template <std::size_t SLOTS>
class MDB_OWN_ROLES_ITEM_OF : public QStandardItem {
  public:
    // A copy of `prototype`'s roles and flags (not its children) that keeps
    // `roles` (at most SLOTS) itself, each unset at first.
    MDB_OWN_ROLES_ITEM_OF(QStandardItem const& prototype, std::initializer_list<int> roles);
    ~MDB_OWN_ROLES_ITEM_OF() override;

    QVariant data(int role = Qt::UserRole + 1) const override;
    void setData(QVariant const& value, int role = Qt::UserRole + 1) override;
    // As setData for an item in no model yet, which has no one to notify:
    // an own role takes `value` without comparing it first.
    void init_data(QVariant value, int role);
    QStandardItem* clone() const override;

  protected:
    MDB_OWN_ROLES_ITEM_OF(MDB_OWN_ROLES_ITEM_OF const& other);

  private:
    // The slot of `role`, or -1.
    int slot(int role) const;

    // The roles apart from their values: a lookup reads the roles only, and
    // the item stays small (five slots fit the allocator's smallest bins).
    std::array<int, SLOTS> m_roles;
    std::array<QVariant, SLOTS> m_values;
};

extern template class MDB_OWN_ROLES_ITEM_OF<1>;
extern template class MDB_OWN_ROLES_ITEM_OF<2>;
extern template class MDB_OWN_ROLES_ITEM_OF<MDB_OWN_ROLES_SLOTS>;
extern template class MDB_OWN_ROLES_ITEM_OF<5>;

using MDB_OWN_ROLES_ITEM = MDB_OWN_ROLES_ITEM_OF<MDB_OWN_ROLES_SLOTS>;
