// The passkey to a routing store's state (CDB_RE_ROUTING_STATE).
//
// The store's operations use their state directly, and so does the modifier
// (a friend of the store). The store's other units (its compact copies, the
// partition merge and the conversions from networks) and the store's
// white-box tests include this header and reach a store's state through it:
//
//     cdb_re_routing_state(routing).m_hipi_id_map.insert_impl(output, input);
//
// Everyone else reads a store through its queries (get_forest,
// get_atom_ports, node_ids, size, ...) and changes it through its
// operations or a CDB_RE_ROUTING_MODIFIER.
#pragma once

#include "db/cdb_re/cdb_re_routing_sys.h"

class CDB_RE_ROUTING_KEY {
  public:
    constexpr CDB_RE_ROUTING_KEY() noexcept = default;
};

inline CDB_RE_ROUTING_STATE& cdb_re_routing_state(CDB_RE_ROUTING& routing) noexcept {
    return routing.get_state(CDB_RE_ROUTING_KEY());
}
inline const CDB_RE_ROUTING_STATE& cdb_re_routing_state(const CDB_RE_ROUTING& routing) noexcept {
    return routing.get_state(CDB_RE_ROUTING_KEY());
}
