// The configurable-object members of CDB_ATOM_NETLIST: one typed getter and
// setter per member and, per value kind, the table of accessors by key.
//
// Everything below is expanded from the member lists, one per value kind
// (X(accessor name, member, key)), by the machinery of cdb_atom_cga_members.h;
// the class declares its tables and overrides by hand in cdb_atom_netlist_core.h.
#include <array>

#include "db/cdb_atom/cdb_atom_cga_members.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"

#define CDB_ATOM_SOURCE_UNIT "h/cdb_atom_netlist_members_auto"

#define CDB_ATOM_NETLIST_BOOL_MEMBERS(X)               \
    X(eco_skip_vpr, m_eco_skip_vpr, 8)                 \
    X(in_verification_mode, m_in_verification_mode, 9) \
    X(modified_by_ace, m_modified_by_ace, 7)           \
    X(own_all_nodes, m_own_all_nodes, 6)               \
    X(uses_latch_info, m_uses_latch_info, 5)
#define CDB_ATOM_NETLIST_HDBID_MEMBERS(X) X(name_id, m_instance_name_id, 3)
#define CDB_ATOM_NETLIST_INT_MEMBERS(X) X(estimate_hle_comb_count, m_estimate_hle_comb_count, 31)
#define CDB_ATOM_NETLIST_UINT_MEMBERS(X) X(last_saved_ace_position, m_last_saved_ace_position, 28)

#define CDB_ATOM_CGA_CLASS CDB_ATOM_NETLIST

// ---------------------------------------------------------------- typed accessors
// Only bit 0 of a boolean is stored. The ownership bit is stored as it is;
// only an empty netlist's id map follows it (sync_id_atom_map_with_ownership),
// so the bool accessors are the netlist's own; the other kinds are generated.
#define CDB_ATOM_NETLIST_DEFINE_BOOL_ACCESSORS(name, member, key)          \
    bool CDB_ATOM_NETLIST::get_cga_object_bool_##name(bool* value) const { \
        *value = member;                                                   \
        return *value;                                                     \
    }                                                                      \
    void CDB_ATOM_NETLIST::set_cga_object_bool_##name(bool value) {        \
        member = static_cast<unsigned>(value) & 1u;                        \
        sync_id_atom_map_with_ownership();                                 \
    }
CDB_ATOM_NETLIST_BOOL_MEMBERS(CDB_ATOM_NETLIST_DEFINE_BOOL_ACCESSORS)
CDB_ATOM_CGA_DEFINE_BOOL_TABLES(CDB_ATOM_NETLIST_BOOL_MEMBERS)
CDB_ATOM_CGA_DEFINE_BOOL_DISPATCH()

// A key outside the kind's range is an internal error; a key in range that
// the netlist does not serve answers false and touches nothing.
CDB_ATOM_CGA_DEFINE_HDBID(CDB_ATOM_NETLIST_HDBID_MEMBERS)
CDB_ATOM_CGA_DEFINE_INT(CDB_ATOM_NETLIST_INT_MEMBERS)
CDB_ATOM_CGA_DEFINE_UINT(CDB_ATOM_NETLIST_UINT_MEMBERS)

void CDB_ATOM_NETLIST::reset_to_default() {
    m_own_all_nodes = false;
    m_modified_by_ace = false;
    m_uses_latch_info = false;
    m_in_verification_mode = false;
    m_eco_skip_vpr = false;
    m_instance_name_id = 0;
    m_estimate_hle_comb_count = -1;
    m_last_saved_ace_position = 0;
    sync_id_atom_map_with_ownership();
}

void CDB_ATOM_NETLIST::sync_id_atom_map_with_ownership() {
    // An owning netlist has an id map and a non-owning one has none. A
    // netlist with atoms changes ownership only through set_own_all_nodes,
    // which moves the atoms' parent links and id entries along; an empty one
    // (as it is while read from storage) just takes or drops its map, so it
    // can be destroyed or finished after reading like any other.
    if (!m_node_list.empty()) return;
    if (m_own_all_nodes && m_id_atom_map == nullptr) m_id_atom_map = std::make_shared<ID_ATOM_MAP>();
    if (!m_own_all_nodes && m_id_atom_map != nullptr && m_id_atom_map.use_count() == 1) m_id_atom_map.reset();
}
