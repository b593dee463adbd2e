// MDB_OWN_ROLES_ITEM (see mdb_own_roles_item.h).
#include "sys/mdb/mdb_own_roles_item.h"

#include "sys/mdb/mdb_check.h"

#define MDB_SOURCE_UNIT "sys/mdb/mdb_own_roles_item"

namespace {

int mdb_own_role(int role) { return role == Qt::EditRole ? Qt::DisplayRole : role; }

}  // namespace

template <std::size_t SLOTS>
MDB_OWN_ROLES_ITEM_OF<SLOTS>::MDB_OWN_ROLES_ITEM_OF(QStandardItem const& prototype, std::initializer_list<int> roles)
    : QStandardItem(prototype) {
    MDB_CHECK(roles.size() <= m_slots.size(), "roles.size() <= SLOTS");
    std::size_t at = 0;
    for (int const role : roles) m_slots[at++].role = mdb_own_role(role);
}

template <std::size_t SLOTS>
MDB_OWN_ROLES_ITEM_OF<SLOTS>::MDB_OWN_ROLES_ITEM_OF(MDB_OWN_ROLES_ITEM_OF const& other)
    : QStandardItem(other), m_slots(other.m_slots) {}

template <std::size_t SLOTS>
MDB_OWN_ROLES_ITEM_OF<SLOTS>::~MDB_OWN_ROLES_ITEM_OF() = default;

template <std::size_t SLOTS>
typename MDB_OWN_ROLES_ITEM_OF<SLOTS>::SLOT const* MDB_OWN_ROLES_ITEM_OF<SLOTS>::slot(int role) const {
    for (SLOT const& own : m_slots)
        if (own.role == role) return &own;
    return nullptr;
}

template <std::size_t SLOTS>
QVariant MDB_OWN_ROLES_ITEM_OF<SLOTS>::data(int role) const {
    role = mdb_own_role(role);
    if (SLOT const* const own = slot(role)) return own->value;
    return QStandardItem::data(role);
}

template <std::size_t SLOTS>
void MDB_OWN_ROLES_ITEM_OF<SLOTS>::setData(QVariant const& value, int role) {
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

template <std::size_t SLOTS>
void MDB_OWN_ROLES_ITEM_OF<SLOTS>::init_data(QVariant value, int role) {
    role = mdb_own_role(role);
    auto* const own = const_cast<SLOT*>(slot(role));
    if (own == nullptr || model() != nullptr) {
        setData(value, role);
        return;
    }
    own->value = std::move(value);
}

template <std::size_t SLOTS>
QStandardItem* MDB_OWN_ROLES_ITEM_OF<SLOTS>::clone() const {
    return new MDB_OWN_ROLES_ITEM_OF(*this);
}

template class MDB_OWN_ROLES_ITEM_OF<1>;
template class MDB_OWN_ROLES_ITEM_OF<2>;
template class MDB_OWN_ROLES_ITEM_OF<MDB_OWN_ROLES_SLOTS>;
template class MDB_OWN_ROLES_ITEM_OF<5>;
