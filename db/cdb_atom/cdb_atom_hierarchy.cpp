// The hierarchy record: key checks over the platform's hierarchy base.
#include "db/cdb_atom/cdb_atom_hierarchy.h"

#include "db/cdb_atom/cdb_atom_check.h"
#include "platform/mem/mem_initializer.h"

// Filters the platform's keyed data interface for the hierarchy record. The bool, int and unsigned
// kinds are refused with false whatever the key, while the id, object pointer and pointer vector
// kinds go to the base class once the key has passed its range check. The base's result is
// returned unchanged, and this class stores none of the values itself.
#define CDB_ATOM_SOURCE_UNIT "h/cdb_atom_hierarchy_members_auto"

namespace {
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
}  // namespace

// Needs a parameter named `key` in the calling method. KIND is pasted into the constant's name, so
// HDBID checks against CGA_OBJECT_HDBID_DATA_MAX, and it is also spelled into the failure text.
#define CDB_ATOM_CHECK_KEY(KIND)                                        \
    CDB_ATOM_CHECK(cga_key_in_range(key, CGA_OBJECT_##KIND##_DATA_MAX), \
                   "key >= CGA_OBJECT_" #KIND "_DATA_BEGIN && key < CGA_OBJECT_" #KIND "_DATA_MAX")

// Clears the pointer without freeing anything.
CDB_ATOM_HIERARCHY::~CDB_ATOM_HIERARCHY() { m_reserved = nullptr; }

// serialize, pdb_thunk_info: cdb_atom_netlist_pdb.cpp.

bool CDB_ATOM_HIERARCHY::get_bool_data(CGA_OBJECT_BOOL_DATA_ENUM, bool*) const { return false; }
bool CDB_ATOM_HIERARCHY::set_bool_data(CGA_OBJECT_BOOL_DATA_ENUM, bool) { return false; }
// The refused getters leave the output untouched, so a caller has to test the return value before
// using it.
bool CDB_ATOM_HIERARCHY::get_int_data(CGA_OBJECT_INT_DATA_ENUM, int*) const { return false; }
bool CDB_ATOM_HIERARCHY::set_int_data(CGA_OBJECT_INT_DATA_ENUM, int) { return false; }
bool CDB_ATOM_HIERARCHY::get_uint_data(CGA_OBJECT_UINT_DATA_ENUM, unsigned*) const { return false; }
bool CDB_ATOM_HIERARCHY::set_uint_data(CGA_OBJECT_UINT_DATA_ENUM, unsigned) { return false; }

bool CDB_ATOM_HIERARCHY::get_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned* value) const {
    CDB_ATOM_CHECK_KEY(HDBID);
    return CDB_HIERARCHY_BASE::get_hdbid_data(key, value);
}
bool CDB_ATOM_HIERARCHY::set_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned value) {
    CDB_ATOM_CHECK_KEY(HDBID);
    return CDB_HIERARCHY_BASE::set_hdbid_data(key, value);
}

bool CDB_ATOM_HIERARCHY::get_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJECT** value) const {
    CDB_ATOM_CHECK_KEY(OBJPTR);
    return CDB_HIERARCHY_BASE::get_objptr_data(key, value);
}
bool CDB_ATOM_HIERARCHY::set_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJECT* value) {
    CDB_ATOM_CHECK_KEY(OBJPTR);
    return CDB_HIERARCHY_BASE::set_objptr_data(key, value);
}
bool CDB_ATOM_HIERARCHY::get_cga_objtype_enum(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const {
    // The two overloads of this method differ in the enum type of the key, and each must check
    // against the bound of its own kind.
    CDB_ATOM_CHECK_KEY(OBJPTR);
    return CDB_HIERARCHY_BASE::get_cga_objtype_enum(key, type);
}

bool CDB_ATOM_HIERARCHY::get_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int index, CGA_OBJECT** value) const {
    // The check covers the key alone; the index goes to the base as given.
    CDB_ATOM_CHECK_KEY(OBJPTR_VEC);
    return CDB_HIERARCHY_BASE::get_objptr_vec_data(key, index, value);
}
bool CDB_ATOM_HIERARCHY::set_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int index, CGA_OBJECT* value) {
    CDB_ATOM_CHECK_KEY(OBJPTR_VEC);
    return CDB_HIERARCHY_BASE::set_objptr_vec_data(key, index, value);
}
bool CDB_ATOM_HIERARCHY::size_of_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int* size) const {
    CDB_ATOM_CHECK_KEY(OBJPTR_VEC);
    return CDB_HIERARCHY_BASE::size_of_objptr_vec(key, size);
}
bool CDB_ATOM_HIERARCHY::get_cga_objtype_enum(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const {
    CDB_ATOM_CHECK_KEY(OBJPTR_VEC);
    return CDB_HIERARCHY_BASE::get_cga_objtype_enum(key, type);
}
bool CDB_ATOM_HIERARCHY::init_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int size) {
    CDB_ATOM_CHECK_KEY(OBJPTR_VEC);
    return CDB_HIERARCHY_BASE::init_objptr_vec(key, size);
}
