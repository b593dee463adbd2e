// MDB_OWN_ROLES_ITEM (see mdb_own_roles_item.h).
#include "sys/mdb/mdb_own_roles_item.h"

#include "sys/mdb/mdb_check.h"

// Keeps a few chosen roles in two parallel arrays inside each item and leaves the other roles to
// the QStandardItem base. Reads and writes fold Edit into Display, then look up the role's slot: a
// hit works on the item's own value, a miss goes to the base. The set of own roles is fixed at
// construction, and copies take both roles and values along.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_own_roles_item"

namespace {

int mdb_own_role(int role) { return role == Qt::EditRole ? Qt::DisplayRole : role; }

}  // namespace

template <std::size_t SLOTS>
MDB_OWN_ROLES_ITEM_OF<SLOTS>::MDB_OWN_ROLES_ITEM_OF(QStandardItem const& prototype, std::initializer_list<int> roles)
    : QStandardItem(prototype) {
    // The loop below writes without a bounds test, so the count is checked first.
    MDB_CHECK(roles.size() <= m_roles.size(), "roles.size() <= SLOTS");
    // -1 marks an unused slot: with three slots and {Qt::DisplayRole} the array becomes {0, -1,
    // -1}.
    m_roles.fill(-1);
    std::size_t at = 0;
    for (int const role : roles) m_roles[at++] = mdb_own_role(role);
}

template <std::size_t SLOTS>
MDB_OWN_ROLES_ITEM_OF<SLOTS>::MDB_OWN_ROLES_ITEM_OF(MDB_OWN_ROLES_ITEM_OF const& other)
    : QStandardItem(other), m_roles(other.m_roles), m_values(other.m_values) {}

template <std::size_t SLOTS>
MDB_OWN_ROLES_ITEM_OF<SLOTS>::~MDB_OWN_ROLES_ITEM_OF() = default;

template <std::size_t SLOTS>
int MDB_OWN_ROLES_ITEM_OF<SLOTS>::slot(int role) const {
    for (std::size_t i = 0; i < SLOTS; ++i)
        if (m_roles[i] == role) return static_cast<int>(i);
    return -1;
}

template <std::size_t SLOTS>
QVariant MDB_OWN_ROLES_ITEM_OF<SLOTS>::data(int role) const {
    role = mdb_own_role(role);
    int const own = slot(role);
    if (own >= 0) return m_values[static_cast<std::size_t>(own)];
    return QStandardItem::data(role);
}

template <std::size_t SLOTS>
void MDB_OWN_ROLES_ITEM_OF<SLOTS>::setData(QVariant const& value, int role) {
    role = mdb_own_role(role);
    int const own = slot(role);
    if (own < 0) {
        QStandardItem::setData(value, role);
        return;
    }
    QVariant& kept = m_values[static_cast<std::size_t>(own)];
    // As QStandardItem: an equal value of the same type changes nothing.
    if (kept.isValid() == value.isValid() && kept.userType() == value.userType() && kept == value) return;
    // The base never sees this write, so the item has to notify the model itself.
    kept = value;
    emitDataChanged();
}

template <std::size_t SLOTS>
void MDB_OWN_ROLES_ITEM_OF<SLOTS>::init_data(QVariant value, int role) {
    role = mdb_own_role(role);
    int const own = slot(role);
    // An item already in a model takes the setData path, so its views still hear of the change.
    if (own < 0 || model() != nullptr) {
        setData(value, role);
        return;
    }
    m_values[static_cast<std::size_t>(own)] = std::move(value);
}

// Models copy items through clone; the base version would return a plain QStandardItem without the
// own slots.
template <std::size_t SLOTS>
QStandardItem* MDB_OWN_ROLES_ITEM_OF<SLOTS>::clone() const {
    return new MDB_OWN_ROLES_ITEM_OF(*this);
}

// The member bodies are visible only in this source file, so another size needs a line here and an
// extern line in the header.
template class MDB_OWN_ROLES_ITEM_OF<1>;
template class MDB_OWN_ROLES_ITEM_OF<2>;
template class MDB_OWN_ROLES_ITEM_OF<MDB_OWN_ROLES_SLOTS>;
template class MDB_OWN_ROLES_ITEM_OF<5>;
