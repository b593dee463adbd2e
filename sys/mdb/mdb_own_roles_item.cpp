// MDB_OWN_ROLES_ITEM (see mdb_own_roles_item.h).
#include "sys/mdb/mdb_own_roles_item.h"

#include "sys/mdb/mdb_check.h"

#define MDB_SOURCE_UNIT "sys/mdb/mdb_own_roles_item"

namespace {

int mdb_own_role(int role) { return role == Qt::EditRole ? Qt::DisplayRole : role; }

}  // namespace

MDB_OWN_ROLES_ITEM::MDB_OWN_ROLES_ITEM(QStandardItem const& prototype, std::initializer_list<int> roles)
    : QStandardItem(prototype) {
    MDB_CHECK(roles.size() <= m_slots.size(), "roles.size() <= MDB_OWN_ROLES_SLOTS");
    std::size_t at = 0;
    for (int const role : roles) m_slots[at++].role = mdb_own_role(role);
}

MDB_OWN_ROLES_ITEM::MDB_OWN_ROLES_ITEM(MDB_OWN_ROLES_ITEM const& other)
    : QStandardItem(other), m_slots(other.m_slots) {}

MDB_OWN_ROLES_ITEM::~MDB_OWN_ROLES_ITEM() = default;

MDB_OWN_ROLES_ITEM::SLOT const* MDB_OWN_ROLES_ITEM::slot(int role) const {
    for (SLOT const& own : m_slots)
        if (own.role == role) return &own;
    return nullptr;
}

QVariant MDB_OWN_ROLES_ITEM::data(int role) const {
    role = mdb_own_role(role);
    if (SLOT const* const own = slot(role)) return own->value;
    return QStandardItem::data(role);
}

void MDB_OWN_ROLES_ITEM::setData(QVariant const& value, int role) {
    role = mdb_own_role(role);
    auto* const own = const_cast<SLOT*>(slot(role));
    if (own == nullptr) {
        QStandardItem::setData(value, role);
        return;
    }
    // As QStandardItem: an equal value of the same type changes nothing.
    if (own->value.isValid() == value.isValid() && own->value.userType() == value.userType() && own->value == value)
        return;
    own->value = value;
    emitDataChanged();
}

QStandardItem* MDB_OWN_ROLES_ITEM::clone() const { return new MDB_OWN_ROLES_ITEM(*this); }
