// The constraints manager: the current store and the stores bound to netlists.
#include "platform/cdb_constraints/cdb_constraints_mgr.h"

#include <unordered_map>

namespace {

// The default store lives for the process (atoms may be destroyed, and
// checked against it, during static destruction).
CDB_CONSTRAINTS* default_store() {
    static CDB_CONSTRAINTS* const s_default = new CDB_CONSTRAINTS();
    return s_default;
}

CDB_CONSTRAINTS* s_current = nullptr;

std::unordered_map<const CDB_ATOM_NETLIST*, CDB_CONSTRAINTS*>& netlist_stores() {
    static auto* const s_stores = new std::unordered_map<const CDB_ATOM_NETLIST*, CDB_CONSTRAINTS*>();
    return *s_stores;
}

}  // namespace

CDB_CONSTRAINTS* CDB_CONSTRAINTS_MGR::get() { return s_current != nullptr ? s_current : default_store(); }

CDB_CONSTRAINTS* CDB_CONSTRAINTS_MGR::get(const CDB_ATOM_NETLIST* netlist) {
    const auto& stores = netlist_stores();
    if (!stores.empty()) {
        const auto it = stores.find(netlist);
        if (it != stores.end()) return it->second;
    }
    return get();
}

void CDB_CONSTRAINTS_MGR::set_current(CDB_CONSTRAINTS* store) { s_current = store; }

void CDB_CONSTRAINTS_MGR::set_netlist_store(const CDB_ATOM_NETLIST* netlist, CDB_CONSTRAINTS* store) {
    if (store == nullptr) {
        netlist_stores().erase(netlist);
    } else {
        netlist_stores()[netlist] = store;
    }
}
