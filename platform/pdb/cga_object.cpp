// The bodies of an object without keyed members: every keyed operation
// answers "no such member".
#include "platform/pdb/cga_object.h"

#include "platform/pdb/pdb_thunk.h"

const PDB_ABSTRACT_CLASS_THUNK<CGA_OBJECT> CGA_OBJECT::s_thunk(&CGA_OBJECT::s_thunk, 0x3C71AAA7u, false, true,
                                                               typeid(CGA_OBJECT), sizeof(CGA_OBJECT), "PDB",
                                                               "pdb/cga_object", __LINE__);

CGA_OBJECT::~CGA_OBJECT() = default;

void CGA_OBJECT::reset_to_default() {}

bool CGA_OBJECT::get_bool_data(CGA_OBJECT_BOOL_DATA_ENUM, bool*) const { return false; }
bool CGA_OBJECT::set_bool_data(CGA_OBJECT_BOOL_DATA_ENUM, bool) { return false; }

bool CGA_OBJECT::get_enum_data(CGA_OBJECT_ENUM_DATA_ENUM, KTL_ENUM_BASE*) const { return false; }
bool CGA_OBJECT::set_enum_data(CGA_OBJECT_ENUM_DATA_ENUM, int) { return false; }

bool CGA_OBJECT::get_enum_vec_data(CGA_OBJECT_ENUM_VEC_DATA_ENUM, int, KTL_ENUM_BASE*) const { return false; }
bool CGA_OBJECT::set_enum_vec_data(CGA_OBJECT_ENUM_VEC_DATA_ENUM, int, int) { return false; }
bool CGA_OBJECT::size_of_enum_vec(CGA_OBJECT_ENUM_VEC_DATA_ENUM, int*) const { return false; }

bool CGA_OBJECT::get_float_data(CGA_OBJECT_FLOAT_DATA_ENUM, float*) const { return false; }
bool CGA_OBJECT::set_float_data(CGA_OBJECT_FLOAT_DATA_ENUM, float) { return false; }

bool CGA_OBJECT::get_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM, unsigned*) const { return false; }
bool CGA_OBJECT::set_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM, unsigned) { return false; }

bool CGA_OBJECT::get_int_data(CGA_OBJECT_INT_DATA_ENUM, int*) const { return false; }
bool CGA_OBJECT::set_int_data(CGA_OBJECT_INT_DATA_ENUM, int) { return false; }

bool CGA_OBJECT::get_int_vec_data(CGA_OBJECT_INT_VEC_DATA_ENUM, int, int*) const { return false; }
bool CGA_OBJECT::set_int_vec_data(CGA_OBJECT_INT_VEC_DATA_ENUM, int, int) { return false; }
bool CGA_OBJECT::size_of_int_vec(CGA_OBJECT_INT_VEC_DATA_ENUM, int*) const { return false; }

bool CGA_OBJECT::get_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM, CGA_OBJECT**) const { return false; }
bool CGA_OBJECT::set_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM, CGA_OBJECT*) { return false; }
bool CGA_OBJECT::get_cga_objtype_enum(CGA_OBJECT_OBJPTR_DATA_ENUM, CGA_OBJTYPE_ENUM*) const { return false; }

bool CGA_OBJECT::get_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM, int, CGA_OBJECT**) const { return false; }
bool CGA_OBJECT::set_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM, int, CGA_OBJECT*) { return false; }
bool CGA_OBJECT::size_of_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM, int*) const { return false; }
bool CGA_OBJECT::get_cga_objtype_enum(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM, CGA_OBJTYPE_ENUM*) const { return false; }

bool CGA_OBJECT::get_string_data(CGA_OBJECT_STRING_DATA_ENUM, std::string*) const { return false; }
bool CGA_OBJECT::set_string_data(CGA_OBJECT_STRING_DATA_ENUM, const std::string&) { return false; }

bool CGA_OBJECT::get_uint_data(CGA_OBJECT_UINT_DATA_ENUM, unsigned*) const { return false; }
bool CGA_OBJECT::set_uint_data(CGA_OBJECT_UINT_DATA_ENUM, unsigned) { return false; }

bool CGA_OBJECT::init_enum_vec(CGA_OBJECT_ENUM_VEC_DATA_ENUM, int) { return false; }
bool CGA_OBJECT::init_int_vec(CGA_OBJECT_INT_VEC_DATA_ENUM, int) { return false; }
bool CGA_OBJECT::init_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM, int) { return false; }
