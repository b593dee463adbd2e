// The configurable-object members of CDB_ATOM_NETLIST: one typed getter and
// setter per member and, per value kind, the table of accessors by key.
//
// Everything below is expanded from the member tables, one per value kind:
//   X(accessor name, member, key)
#include <array>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"

#define CDB_ATOM_SOURCE_UNIT "h/cdb_atom_netlist_members_auto"

#define CDB_ATOM_NETLIST_BOOL_MEMBERS(X)                 \
    X(eco_skip_vpr, m_eco_skip_vpr, 8)                   \
    X(in_verification_mode, m_in_verification_mode, 9)   \
    X(modified_by_ace, m_modified_by_ace, 7)             \
    X(own_all_nodes, m_own_all_nodes, 6)                 \
    X(uses_latch_info, m_uses_latch_info, 5)
#define CDB_ATOM_NETLIST_HDBID_MEMBERS(X) X(name_id, m_instance_name_id, 3)
#define CDB_ATOM_NETLIST_INT_MEMBERS(X) X(estimate_hle_comb_count, m_estimate_hle_comb_count, 31)
#define CDB_ATOM_NETLIST_UINT_MEMBERS(X) X(last_saved_ace_position, m_last_saved_ace_position, 28)

// ---------------------------------------------------------------- typed accessors
// Only bit 0 of a boolean is stored. The ownership bit is stored as it is;
// only an empty netlist's id map follows it (sync_id_atom_map_with_ownership).
#define CDB_ATOM_DEFINE_BOOL_ACCESSORS(name, member, key)                                              \
    bool CDB_ATOM_NETLIST::get_cga_object_bool_##name(bool* value) const {                              \
        *value = member;                                                                                \
        return *value;                                                                                  \
    }                                                                                                   \
    void CDB_ATOM_NETLIST::set_cga_object_bool_##name(bool value) {                                     \
        member = static_cast<unsigned>(value) & 1u;                                                     \
        sync_id_atom_map_with_ownership();                                                              \
    }
#define CDB_ATOM_DEFINE_ACCESSORS(TYPE, kind, name, member)                                            \
    TYPE CDB_ATOM_NETLIST::get_cga_object_##kind##_##name(TYPE* value) const {                          \
        *value = member;                                                                                \
        return *value;                                                                                  \
    }                                                                                                   \
    void CDB_ATOM_NETLIST::set_cga_object_##kind##_##name(TYPE value) { member = value; }
#define CDB_ATOM_DEFINE_HDBID_ACCESSORS(name, member, key) CDB_ATOM_DEFINE_ACCESSORS(unsigned, hdbid, name, member)
#define CDB_ATOM_DEFINE_INT_ACCESSORS(name, member, key) CDB_ATOM_DEFINE_ACCESSORS(int, int, name, member)
#define CDB_ATOM_DEFINE_UINT_ACCESSORS(name, member, key) CDB_ATOM_DEFINE_ACCESSORS(unsigned, uint, name, member)

CDB_ATOM_NETLIST_BOOL_MEMBERS(CDB_ATOM_DEFINE_BOOL_ACCESSORS)

CDB_ATOM_NETLIST_HDBID_MEMBERS(CDB_ATOM_DEFINE_HDBID_ACCESSORS)
CDB_ATOM_NETLIST_INT_MEMBERS(CDB_ATOM_DEFINE_INT_ACCESSORS)
CDB_ATOM_NETLIST_UINT_MEMBERS(CDB_ATOM_DEFINE_UINT_ACCESSORS)

// ---------------------------------------------------------------- tables by key
#define CDB_ATOM_TABLE(FUNC, MAX, MEMBERS, direction, kind)                    \
    [] {                                                                       \
        std::array<CDB_ATOM_NETLIST::FUNC, MAX> table{};                       \
        MEMBERS(CDB_ATOM_TABLE_ENTRY_##direction##_##kind)                     \
        return table;                                                          \
    }()
#define CDB_ATOM_TABLE_ENTRY_get_bool(name, member, key) table[key] = &CDB_ATOM_NETLIST::get_cga_object_bool_##name;
#define CDB_ATOM_TABLE_ENTRY_set_bool(name, member, key) table[key] = &CDB_ATOM_NETLIST::set_cga_object_bool_##name;
#define CDB_ATOM_TABLE_ENTRY_get_hdbid(name, member, key) table[key] = &CDB_ATOM_NETLIST::get_cga_object_hdbid_##name;
#define CDB_ATOM_TABLE_ENTRY_set_hdbid(name, member, key) table[key] = &CDB_ATOM_NETLIST::set_cga_object_hdbid_##name;
#define CDB_ATOM_TABLE_ENTRY_get_int(name, member, key) table[key] = &CDB_ATOM_NETLIST::get_cga_object_int_##name;
#define CDB_ATOM_TABLE_ENTRY_set_int(name, member, key) table[key] = &CDB_ATOM_NETLIST::set_cga_object_int_##name;
#define CDB_ATOM_TABLE_ENTRY_get_uint(name, member, key) table[key] = &CDB_ATOM_NETLIST::get_cga_object_uint_##name;
#define CDB_ATOM_TABLE_ENTRY_set_uint(name, member, key) table[key] = &CDB_ATOM_NETLIST::set_cga_object_uint_##name;

const std::array<CDB_ATOM_NETLIST::GET_BOOL_FUNC, CGA_OBJECT_BOOL_DATA_MAX> CDB_ATOM_NETLIST::m_get_bool_funcs =
    CDB_ATOM_TABLE(GET_BOOL_FUNC, CGA_OBJECT_BOOL_DATA_MAX, CDB_ATOM_NETLIST_BOOL_MEMBERS, get, bool);
const std::array<CDB_ATOM_NETLIST::SET_BOOL_FUNC, CGA_OBJECT_BOOL_DATA_MAX> CDB_ATOM_NETLIST::m_set_bool_funcs =
    CDB_ATOM_TABLE(SET_BOOL_FUNC, CGA_OBJECT_BOOL_DATA_MAX, CDB_ATOM_NETLIST_BOOL_MEMBERS, set, bool);
const std::array<CDB_ATOM_NETLIST::GET_HDBID_FUNC, CGA_OBJECT_HDBID_DATA_MAX> CDB_ATOM_NETLIST::m_get_hdbid_funcs =
    CDB_ATOM_TABLE(GET_HDBID_FUNC, CGA_OBJECT_HDBID_DATA_MAX, CDB_ATOM_NETLIST_HDBID_MEMBERS, get, hdbid);
const std::array<CDB_ATOM_NETLIST::SET_HDBID_FUNC, CGA_OBJECT_HDBID_DATA_MAX> CDB_ATOM_NETLIST::m_set_hdbid_funcs =
    CDB_ATOM_TABLE(SET_HDBID_FUNC, CGA_OBJECT_HDBID_DATA_MAX, CDB_ATOM_NETLIST_HDBID_MEMBERS, set, hdbid);
const std::array<CDB_ATOM_NETLIST::GET_INT_FUNC, CGA_OBJECT_INT_DATA_MAX> CDB_ATOM_NETLIST::m_get_int_funcs =
    CDB_ATOM_TABLE(GET_INT_FUNC, CGA_OBJECT_INT_DATA_MAX, CDB_ATOM_NETLIST_INT_MEMBERS, get, int);
const std::array<CDB_ATOM_NETLIST::SET_INT_FUNC, CGA_OBJECT_INT_DATA_MAX> CDB_ATOM_NETLIST::m_set_int_funcs =
    CDB_ATOM_TABLE(SET_INT_FUNC, CGA_OBJECT_INT_DATA_MAX, CDB_ATOM_NETLIST_INT_MEMBERS, set, int);
const std::array<CDB_ATOM_NETLIST::GET_UINT_FUNC, CGA_OBJECT_UINT_DATA_MAX> CDB_ATOM_NETLIST::m_get_uint_funcs =
    CDB_ATOM_TABLE(GET_UINT_FUNC, CGA_OBJECT_UINT_DATA_MAX, CDB_ATOM_NETLIST_UINT_MEMBERS, get, uint);
const std::array<CDB_ATOM_NETLIST::SET_UINT_FUNC, CGA_OBJECT_UINT_DATA_MAX> CDB_ATOM_NETLIST::m_set_uint_funcs =
    CDB_ATOM_TABLE(SET_UINT_FUNC, CGA_OBJECT_UINT_DATA_MAX, CDB_ATOM_NETLIST_UINT_MEMBERS, set, uint);

// ---------------------------------------------------------------- dispatch
// A key outside the kind's range is an internal error; a key in range that
// the netlist does not serve answers false and touches nothing.
#define CDB_ATOM_DISPATCH(kind, KIND, TABLE, ...)                                                       \
    do {                                                                                                \
        if (!cga_key_in_range(key, CGA_OBJECT_##KIND##_DATA_MAX)) {                                     \
            CDB_ATOM_FAIL("key >= CGA_OBJECT_" #KIND "_DATA_BEGIN && key < CGA_OBJECT_" #KIND "_DATA_MAX"); \
        }                                                                                               \
        const auto func = TABLE[static_cast<unsigned>(key)];                                            \
        if (func == nullptr) return false;                                                              \
        (this->*func)(__VA_ARGS__);                                                                     \
        return true;                                                                                    \
    } while (false)

bool CDB_ATOM_NETLIST::get_bool_data(CGA_OBJECT_BOOL_DATA_ENUM key, bool* value) const {
    CDB_ATOM_DISPATCH(bool, BOOL, m_get_bool_funcs, value);
}
bool CDB_ATOM_NETLIST::set_bool_data(CGA_OBJECT_BOOL_DATA_ENUM key, bool value) {
    CDB_ATOM_DISPATCH(bool, BOOL, m_set_bool_funcs, value);
}
bool CDB_ATOM_NETLIST::get_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned* value) const {
    CDB_ATOM_DISPATCH(hdbid, HDBID, m_get_hdbid_funcs, value);
}
bool CDB_ATOM_NETLIST::set_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned value) {
    CDB_ATOM_DISPATCH(hdbid, HDBID, m_set_hdbid_funcs, value);
}
bool CDB_ATOM_NETLIST::get_int_data(CGA_OBJECT_INT_DATA_ENUM key, int* value) const {
    CDB_ATOM_DISPATCH(int, INT, m_get_int_funcs, value);
}
bool CDB_ATOM_NETLIST::set_int_data(CGA_OBJECT_INT_DATA_ENUM key, int value) {
    CDB_ATOM_DISPATCH(int, INT, m_set_int_funcs, value);
}
bool CDB_ATOM_NETLIST::get_uint_data(CGA_OBJECT_UINT_DATA_ENUM key, unsigned* value) const {
    CDB_ATOM_DISPATCH(uint, UINT, m_get_uint_funcs, value);
}
bool CDB_ATOM_NETLIST::set_uint_data(CGA_OBJECT_UINT_DATA_ENUM key, unsigned value) {
    CDB_ATOM_DISPATCH(uint, UINT, m_set_uint_funcs, value);
}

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
