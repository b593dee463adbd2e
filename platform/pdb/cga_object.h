// The configurable-object interface: members read and written by kind and key.
//
// A CGA_OBJECT exposes its data members through one virtual interface, so
// that code that knows only the interface can read and write any member of
// any record by its value kind and a numeric key, without knowing the class:
//
//     bool own = false;
//     if (obj->get_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(6), &own)) ...   // true: obj has key 6
//     obj->set_int_data(static_cast<CGA_OBJECT_INT_DATA_ENUM>(31), 7);
//
// - Keys are system-wide: each kind has one key enumeration running from 0 to
//   below its MAX (the table below); a key names one member of one record
//   class. A class answers only its own keys; the keys of other classes are
//   valid keys it simply does not have.
// - Every get, set, size and init operation returns whether the object has a
//   member of that key; on false nothing is written. Getters write through
//   their out-pointer; vector operations take an element index. A key outside
//   its kind's range is an internal error in the classes that serve the kind
//   ("key >= CGA_OBJECT_INT_DATA_BEGIN && key < CGA_OBJECT_INT_DATA_MAX").
// - The bodies here are those of an object without keyed members: every
//   operation answers false and `reset_to_default` does nothing. A class
//   overrides the kinds it has members of.
// - cga_object_type() names the object's class (CGA_OBJTYPE_ENUM); object
//   pointer members report the class they point to through
//   get_cga_objtype_enum.
//
//   kind        value read into     keys (MAX)
//   bool        bool*               10
//   enum        KTL_ENUM_BASE*      22
//   enum_vec    KTL_ENUM_BASE*       2
//   float       float*               8
//   hdbid       unsigned*            4   (instance-name ids)
//   int         int*                43
//   int_vec     int*                16
//   objptr      CGA_OBJECT**         3   (not owned)
//   objptr_vec  CGA_OBJECT**         1
//   string      std::string*         3
//   uint        unsigned*           29
//
// The object is persisted (serialize, pdb_thunk_info, pdb_this_ptr, which every
// concrete class supplies). Its persistence entry CGA_OBJECT::s_thunk (an
// abstract entry, class id 0x3C71AAA7 like every member-less polymorphic
// root) is the parent entry of the records' entries, and its base part,
// CGA_OBJECT::operator<<, is stored first by every record's serialiser; it
// stores nothing, as the interface has no data:
//
//     void RECORD::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
//         segment.begin_object(s_thunk, this);
//         segment.set_member("CGA_OBJECT", __LINE__);
//         CGA_OBJECT::operator<<(segment);
//         ... the record's members ...
//         segment.end_object();
//     }
#pragma once

#include <string>

#include "platform/pdb/pdb_object.h"

// The enumeration value a keyed enum accessor writes into (the template library's).
class KTL_ENUM_BASE;

#define CGA_OBJECT_DECLARE_KEYS(KIND, MAX) \
    enum CGA_OBJECT_##KIND##_DATA_ENUM : int { CGA_OBJECT_##KIND##_DATA_BEGIN = 0, CGA_OBJECT_##KIND##_DATA_MAX = MAX, }
CGA_OBJECT_DECLARE_KEYS(BOOL, 10);
CGA_OBJECT_DECLARE_KEYS(ENUM, 22);
CGA_OBJECT_DECLARE_KEYS(ENUM_VEC, 2);
CGA_OBJECT_DECLARE_KEYS(FLOAT, 8);
CGA_OBJECT_DECLARE_KEYS(HDBID, 4);
CGA_OBJECT_DECLARE_KEYS(INT, 43);
CGA_OBJECT_DECLARE_KEYS(INT_VEC, 16);
CGA_OBJECT_DECLARE_KEYS(OBJPTR, 3);
CGA_OBJECT_DECLARE_KEYS(OBJPTR_VEC, 1);
CGA_OBJECT_DECLARE_KEYS(STRING, 3);
CGA_OBJECT_DECLARE_KEYS(UINT, 29);
#undef CGA_OBJECT_DECLARE_KEYS

// Whether `key` lies in [0, max): compared as unsigned, so negative keys fail.
constexpr bool cga_key_in_range(int key, int max) { return static_cast<unsigned>(key) < static_cast<unsigned>(max); }

// The classes of configurable objects.
enum CGA_OBJTYPE_ENUM : int {
    CGA_OBJTYPE_NONE = -1,
    CGA_OBJTYPE_CDB_ATOM_PLL_EXTERNAL_PARAMETERS = 0,
    CGA_OBJTYPE_CDB_ATOM_PLL_INTERNAL_PARAMETERS = 1,
    CGA_OBJTYPE_CDB_RAM_SLICE_INFO = 5,
    CGA_OBJTYPE_CDB_HIERARCHY_BASE = 8,
    CGA_OBJTYPE_CDB_ATOM_HIERARCHY = 10,
    CGA_OBJTYPE_CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS = 11,
    CGA_OBJTYPE_CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS = 12,
    CGA_OBJTYPE_CDB_ATOM_LATCH_INFO = 13,
    CGA_OBJTYPE_CDB_ATOM_NETLIST = 14,
};

class CGA_OBJECT : public PDB_OBJECT {
  public:
    CGA_OBJECT() = default;
    virtual ~CGA_OBJECT();

    // Persistence (see pdb_object.h).
    virtual void serialize(PDB_SEGMENT& segment) = 0;
    virtual const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const = 0;
    virtual const void* pdb_this_ptr() const = 0;
    // The persisted base part: nothing.
    void operator<<(PDB_BASE_SEGMENT& /*segment*/) {}
    static const PDB_ABSTRACT_CLASS_THUNK<CGA_OBJECT> s_thunk;

    virtual CGA_OBJTYPE_ENUM cga_object_type() const = 0;
    // Restores the members that have a declared default.
    virtual void reset_to_default();

    virtual bool get_bool_data(CGA_OBJECT_BOOL_DATA_ENUM key, bool* value) const;
    virtual bool set_bool_data(CGA_OBJECT_BOOL_DATA_ENUM key, bool value);

    virtual bool get_enum_data(CGA_OBJECT_ENUM_DATA_ENUM key, KTL_ENUM_BASE* value) const;
    virtual bool set_enum_data(CGA_OBJECT_ENUM_DATA_ENUM key, int value);

    virtual bool get_enum_vec_data(CGA_OBJECT_ENUM_VEC_DATA_ENUM key, int index, KTL_ENUM_BASE* value) const;
    virtual bool set_enum_vec_data(CGA_OBJECT_ENUM_VEC_DATA_ENUM key, int index, int value);
    virtual bool size_of_enum_vec(CGA_OBJECT_ENUM_VEC_DATA_ENUM key, int* size) const;

    virtual bool get_float_data(CGA_OBJECT_FLOAT_DATA_ENUM key, float* value) const;
    virtual bool set_float_data(CGA_OBJECT_FLOAT_DATA_ENUM key, float value);

    virtual bool get_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned* value) const;
    virtual bool set_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned value);

    virtual bool get_int_data(CGA_OBJECT_INT_DATA_ENUM key, int* value) const;
    virtual bool set_int_data(CGA_OBJECT_INT_DATA_ENUM key, int value);

    virtual bool get_int_vec_data(CGA_OBJECT_INT_VEC_DATA_ENUM key, int index, int* value) const;
    virtual bool set_int_vec_data(CGA_OBJECT_INT_VEC_DATA_ENUM key, int index, int value);
    virtual bool size_of_int_vec(CGA_OBJECT_INT_VEC_DATA_ENUM key, int* size) const;

    virtual bool get_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJECT** value) const;
    virtual bool set_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJECT* value);
    virtual bool get_cga_objtype_enum(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const;

    virtual bool get_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int index, CGA_OBJECT** value) const;
    virtual bool set_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int index, CGA_OBJECT* value);
    virtual bool size_of_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int* size) const;
    virtual bool get_cga_objtype_enum(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const;

    virtual bool get_string_data(CGA_OBJECT_STRING_DATA_ENUM key, std::string* value) const;
    virtual bool set_string_data(CGA_OBJECT_STRING_DATA_ENUM key, const std::string& value);

    virtual bool get_uint_data(CGA_OBJECT_UINT_DATA_ENUM key, unsigned* value) const;
    virtual bool set_uint_data(CGA_OBJECT_UINT_DATA_ENUM key, unsigned value);

    virtual bool init_enum_vec(CGA_OBJECT_ENUM_VEC_DATA_ENUM key, int size);
    virtual bool init_int_vec(CGA_OBJECT_INT_VEC_DATA_ENUM key, int size);
    virtual bool init_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int size);

  protected:
    CGA_OBJECT(const CGA_OBJECT&) = default;
    CGA_OBJECT& operator=(const CGA_OBJECT&) = default;
};
