// Keyed member access of parameter records, generated from member lists.
//
// A parameter record (a CGA_OBJECT, platform/pdb/cga_object.h) exposes each
// member by value kind and system-wide numeric key. Per kind that it has
// members of, the record holds static tables indexed by key (m_get_int_funcs,
// m_set_int_funcs, m_size_int_vec_funcs, m_init_int_vec_funcs, ...) whose
// entries are the record's own per-member accessors (get_cga_object_int_m,
// set_cga_object_int_m, size_cga_object_int_vec_counter_high, ...), and the
// keyed overrides (get_int_data, set_int_data, ...) dispatch through them:
// a key outside the kind's range is an internal error naming the range
// ("key >= CGA_OBJECT_INT_DATA_BEGIN && key < CGA_OBJECT_INT_DATA_MAX"), a key
// in range without a member answers false and writes nothing, a member's key
// calls its accessor and answers true. Kinds a record has no member of are
// not declared at all: the CGA_OBJECT bodies answer false at once.
//
// Everything is expanded from one member list per kind, an X-macro whose
// entries name the accessor suffix, the member and the key:
//
//   scalar kinds (BOOL ENUM FLOAT HDBID INT STRING UINT)  X(name, member, key)
//   vector kinds (INT_VEC ENUM_VEC)                       X(name, member, key, length)
//   OBJPTR                                                X(name, member, key, CLASS, OBJTYPE)
//   OBJPTR_VEC                                            X(name, member, key, length, CLASS, OBJTYPE)
//
// `length` is the fixed element count of the vector (init resizes to it
// whatever size is asked) or CDB_ATOM_CGA_FREE_LENGTH (init resizes to the
// size asked). CLASS is the class the pointer member points to, OBJTYPE its
// CGA_OBJTYPE_ENUM value (get_cga_objtype_enum's answer; keys without a
// member answer CGA_OBJTYPE_NONE). Member types: scalars of the kind's value
// type (an ENUM member may be any enumeration or integer, a BOOL member a
// bit-field), vectors with size(), resize() and operator[] (std::vector),
// pointer members of type CLASS*.
//
// A record uses it in three places. In its header, the member lists and one
// declaration line per kind inside the public part of the class:
//
//     #include "db/cdb_atom/cdb_atom_cga_members.h"
//
//     #define CDB_ATOM_PLL_X_INT_MEMBERS(X) X(m, m_m, 6) X(n, m_n, 7)
//     #define CDB_ATOM_PLL_X_INT_VEC_MEMBERS(X) X(counter_high, m_counter_high, 0, 25)
//     #define CDB_ATOM_PLL_X_OBJPTR_MEMBERS(X) X(netlist, m_netlist, 2, CDB_ATOM_NETLIST, CGA_OBJTYPE_CDB_ATOM_NETLIST)
//
//     class CDB_ATOM_NETLIST;
//     class CDB_ATOM_PLL_X : public CGA_OBJECT {
//     public:
//         CDB_ATOM_CGA_DECLARE_INT(CDB_ATOM_PLL_X, CDB_ATOM_PLL_X_INT_MEMBERS)
//         CDB_ATOM_CGA_DECLARE_INT_VEC(CDB_ATOM_PLL_X, CDB_ATOM_PLL_X_INT_VEC_MEMBERS)
//         CDB_ATOM_CGA_DECLARE_OBJPTR(CDB_ATOM_PLL_X, CDB_ATOM_PLL_X_OBJPTR_MEMBERS)
//         ...                                // cga_object_type, reset_to_default, persistence
//     private:
//         int m_m = 0, m_n = 0;
//         std::vector<int> m_counter_high;
//         CDB_ATOM_NETLIST* m_netlist = nullptr;
//     };
//
// In its unit db/cdb_atom/<class lower case>_members_auto.cpp, the unit's
// name for internal errors, the class being defined, and one definition
// line per declared kind (the pointed-to classes must be complete there):
//
//     #include "db/cdb_atom/cdb_atom_check.h"
//     #include "db/cdb_atom/cdb_atom_netlist.h"
//     #include "db/cdb_atom/cdb_atom_pll_x.h"
//
//     #define CDB_ATOM_SOURCE_UNIT "h/cdb_atom_pll_x_members_auto"
//     #define CDB_ATOM_CGA_CLASS CDB_ATOM_PLL_X
//     CDB_ATOM_CGA_DEFINE_INT(CDB_ATOM_PLL_X_INT_MEMBERS)
//     CDB_ATOM_CGA_DEFINE_INT_VEC(CDB_ATOM_PLL_X_INT_VEC_MEMBERS)
//     CDB_ATOM_CGA_DEFINE_OBJPTR(CDB_ATOM_PLL_X_OBJPTR_MEMBERS)
//
// Generated accessors (kind k, member list entry name n):
//   scalar  RET get_cga_object_k_n(ARG* value) const;  void set_cga_object_k_n(SET value);
//   vector  RET get_cga_object_k_n(int index, ARG* value) const;
//           void set_cga_object_k_n(int index, SET value);
//           int size_cga_object_k_n() const;  void init_cga_object_k_n(int size);
// where a getter also returns what it wrote (ENUM: the integer, STRING: the
// member by reference, OBJPTR: the pointer). Element indices are not checked
// (callers stay below the size); a size above INT_MAX is an internal error
// ("this->m_counter_high.size() <= static_cast<size_t>(INT_MAX)"), and so is
// a negative size asked of a free-length vector ("size >= 0"). Pointer
// setters keep a pointer only when it designates a CLASS (dynamic_cast),
// else they store null. ENUM setters store the integer as it is.
//
// CDB_ATOM_CGA_DEFINE_<KIND> is CDB_ATOM_CGA_DEFINE_<KIND>_ACCESSORS,
// CDB_ATOM_CGA_DEFINE_<KIND>_TABLES and CDB_ATOM_CGA_DEFINE_<KIND>_DISPATCH();
// a record whose accessors do more than store (the netlist's ownership flag)
// writes those accessors itself and expands only the last two. A record whose
// class declares the tables and overrides by hand (with the same names and
// types) may use the definitions too.
//
// The tables are constant-initialised (constinit): they are complete before
// any code runs, and two members with one key, or a key outside the kind's
// range, fail the build.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <string>
#include <type_traits>

#include "ktl/ktl_enum_base.h"
#include "platform/pdb/cga_object.h"

// The `length` of a vector member without a fixed element count.
inline constexpr int CDB_ATOM_CGA_FREE_LENGTH = -1;

// Puts one accessor into a key table while the table is constant-initialised;
// a key out of range or a key taken twice makes the initialisation
// non-constant, which fails the build.
template <typename T, std::size_t N>
constexpr void cdb_atom_cga_put(std::array<T, N>& table, int key, std::type_identity_t<T> entry) {
    if (key < 0 || static_cast<std::size_t>(key) >= N) throw "member key outside its kind's range";
    if (table[static_cast<std::size_t>(key)] != nullptr) throw "two members with one key";
    table[static_cast<std::size_t>(key)] = entry;
}
template <std::size_t N>
constexpr void cdb_atom_cga_put_objtype(std::array<CGA_OBJTYPE_ENUM, N>& table, int key, CGA_OBJTYPE_ENUM type) {
    if (key < 0 || static_cast<std::size_t>(key) >= N) throw "member key outside its kind's range";
    if (table[static_cast<std::size_t>(key)] != CGA_OBJTYPE_NONE) throw "two members with one key";
    table[static_cast<std::size_t>(key)] = type;
}
template <std::size_t N>
constexpr std::array<CGA_OBJTYPE_ENUM, N> cdb_atom_cga_no_objtypes() {
    std::array<CGA_OBJTYPE_ENUM, N> table{};
    for (auto& type : table) type = CGA_OBJTYPE_NONE;
    return table;
}

// =============================================================== declarations
// Inside the class body (public part). CLASS is the class being declared.

#define CDB_ATOM_CGA_DECLARE_SCALAR_(CLASS, MEMBERS, kind, KIND, RET, GARG, SARG, ACCESSORS)       \
    bool get_##kind##_data(CGA_OBJECT_##KIND##_DATA_ENUM key, GARG value) const override;          \
    bool set_##kind##_data(CGA_OBJECT_##KIND##_DATA_ENUM key, SARG value) override;                \
    using GET_##KIND##_FUNC = RET (CLASS::*)(GARG) const;                                          \
    using SET_##KIND##_FUNC = void (CLASS::*)(SARG);                                               \
    static const std::array<GET_##KIND##_FUNC, CGA_OBJECT_##KIND##_DATA_MAX> m_get_##kind##_funcs; \
    static const std::array<SET_##KIND##_FUNC, CGA_OBJECT_##KIND##_DATA_MAX> m_set_##kind##_funcs; \
    MEMBERS(ACCESSORS)

#define CDB_ATOM_CGA_DECLARE_VECTOR_(CLASS, MEMBERS, kind, KIND, RET, GARG, SARG, ACCESSORS)         \
    bool get_##kind##_data(CGA_OBJECT_##KIND##_DATA_ENUM key, int index, GARG value) const override; \
    bool set_##kind##_data(CGA_OBJECT_##KIND##_DATA_ENUM key, int index, SARG value) override;       \
    bool size_of_##kind(CGA_OBJECT_##KIND##_DATA_ENUM key, int* size) const override;                \
    bool init_##kind(CGA_OBJECT_##KIND##_DATA_ENUM key, int size) override;                          \
    using GET_##KIND##_FUNC = RET (CLASS::*)(int, GARG) const;                                       \
    using SET_##KIND##_FUNC = void (CLASS::*)(int, SARG);                                            \
    using SIZE_##KIND##_FUNC = int (CLASS::*)() const;                                               \
    using INIT_##KIND##_FUNC = void (CLASS::*)(int);                                                 \
    static const std::array<GET_##KIND##_FUNC, CGA_OBJECT_##KIND##_DATA_MAX> m_get_##kind##_funcs;   \
    static const std::array<SET_##KIND##_FUNC, CGA_OBJECT_##KIND##_DATA_MAX> m_set_##kind##_funcs;   \
    static const std::array<SIZE_##KIND##_FUNC, CGA_OBJECT_##KIND##_DATA_MAX> m_size_##kind##_funcs; \
    static const std::array<INIT_##KIND##_FUNC, CGA_OBJECT_##KIND##_DATA_MAX> m_init_##kind##_funcs; \
    MEMBERS(ACCESSORS)

// Per-member accessor declarations.
#define CDB_ATOM_CGA_DECL_SCALAR_ACC_(kind, name, RET, GARG, SARG) \
    RET get_cga_object_##kind##_##name(GARG value) const;          \
    void set_cga_object_##kind##_##name(SARG value);
#define CDB_ATOM_CGA_DECL_VECTOR_ACC_(kind, name, RET, GARG, SARG)   \
    RET get_cga_object_##kind##_##name(int index, GARG value) const; \
    void set_cga_object_##kind##_##name(int index, SARG value);      \
    int size_cga_object_##kind##_##name() const;                     \
    void init_cga_object_##kind##_##name(int size);

#define CDB_ATOM_CGA_DECL_ACC_BOOL(name, ...) CDB_ATOM_CGA_DECL_SCALAR_ACC_(bool, name, bool, bool*, bool)
#define CDB_ATOM_CGA_DECL_ACC_ENUM(name, ...) CDB_ATOM_CGA_DECL_SCALAR_ACC_(enum, name, int, KTL_ENUM_BASE*, int)
#define CDB_ATOM_CGA_DECL_ACC_FLOAT(name, ...) CDB_ATOM_CGA_DECL_SCALAR_ACC_(float, name, float, float*, float)
#define CDB_ATOM_CGA_DECL_ACC_HDBID(name, ...) CDB_ATOM_CGA_DECL_SCALAR_ACC_(hdbid, name, unsigned, unsigned*, unsigned)
#define CDB_ATOM_CGA_DECL_ACC_INT(name, ...) CDB_ATOM_CGA_DECL_SCALAR_ACC_(int, name, int, int*, int)
#define CDB_ATOM_CGA_DECL_ACC_STRING(name, ...) \
    CDB_ATOM_CGA_DECL_SCALAR_ACC_(string, name, const std::string&, std::string*, const std::string&)
#define CDB_ATOM_CGA_DECL_ACC_UINT(name, ...) CDB_ATOM_CGA_DECL_SCALAR_ACC_(uint, name, unsigned, unsigned*, unsigned)
#define CDB_ATOM_CGA_DECL_ACC_OBJPTR(name, ...) \
    CDB_ATOM_CGA_DECL_SCALAR_ACC_(objptr, name, CGA_OBJECT*, CGA_OBJECT**, CGA_OBJECT*)
#define CDB_ATOM_CGA_DECL_ACC_INT_VEC(name, ...) CDB_ATOM_CGA_DECL_VECTOR_ACC_(int_vec, name, int, int*, int)
#define CDB_ATOM_CGA_DECL_ACC_ENUM_VEC(name, ...) \
    CDB_ATOM_CGA_DECL_VECTOR_ACC_(enum_vec, name, int, KTL_ENUM_BASE*, int)
#define CDB_ATOM_CGA_DECL_ACC_OBJPTR_VEC(name, ...) \
    CDB_ATOM_CGA_DECL_VECTOR_ACC_(objptr_vec, name, CGA_OBJECT*, CGA_OBJECT**, CGA_OBJECT*)

#define CDB_ATOM_CGA_DECLARE_BOOL(CLASS, MEMBERS) \
    CDB_ATOM_CGA_DECLARE_SCALAR_(CLASS, MEMBERS, bool, BOOL, bool, bool*, bool, CDB_ATOM_CGA_DECL_ACC_BOOL)
#define CDB_ATOM_CGA_DECLARE_ENUM(CLASS, MEMBERS) \
    CDB_ATOM_CGA_DECLARE_SCALAR_(CLASS, MEMBERS, enum, ENUM, int, KTL_ENUM_BASE*, int, CDB_ATOM_CGA_DECL_ACC_ENUM)
#define CDB_ATOM_CGA_DECLARE_FLOAT(CLASS, MEMBERS) \
    CDB_ATOM_CGA_DECLARE_SCALAR_(CLASS, MEMBERS, float, FLOAT, float, float*, float, CDB_ATOM_CGA_DECL_ACC_FLOAT)
#define CDB_ATOM_CGA_DECLARE_HDBID(CLASS, MEMBERS)                                            \
    CDB_ATOM_CGA_DECLARE_SCALAR_(CLASS, MEMBERS, hdbid, HDBID, unsigned, unsigned*, unsigned, \
                                 CDB_ATOM_CGA_DECL_ACC_HDBID)
#define CDB_ATOM_CGA_DECLARE_INT(CLASS, MEMBERS) \
    CDB_ATOM_CGA_DECLARE_SCALAR_(CLASS, MEMBERS, int, INT, int, int*, int, CDB_ATOM_CGA_DECL_ACC_INT)
#define CDB_ATOM_CGA_DECLARE_STRING(CLASS, MEMBERS)                                                                    \
    CDB_ATOM_CGA_DECLARE_SCALAR_(CLASS, MEMBERS, string, STRING, const std::string&, std::string*, const std::string&, \
                                 CDB_ATOM_CGA_DECL_ACC_STRING)
#define CDB_ATOM_CGA_DECLARE_UINT(CLASS, MEMBERS) \
    CDB_ATOM_CGA_DECLARE_SCALAR_(CLASS, MEMBERS, uint, UINT, unsigned, unsigned*, unsigned, CDB_ATOM_CGA_DECL_ACC_UINT)
#define CDB_ATOM_CGA_DECLARE_OBJPTR(CLASS, MEMBERS)                                                      \
    CDB_ATOM_CGA_DECLARE_SCALAR_(CLASS, MEMBERS, objptr, OBJPTR, CGA_OBJECT*, CGA_OBJECT**, CGA_OBJECT*, \
                                 CDB_ATOM_CGA_DECL_ACC_OBJPTR)                                           \
    bool get_cga_objtype_enum(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const override;   \
    static const std::array<CGA_OBJTYPE_ENUM, CGA_OBJECT_OBJPTR_DATA_MAX> m_objenum_objptr_array;
#define CDB_ATOM_CGA_DECLARE_INT_VEC(CLASS, MEMBERS) \
    CDB_ATOM_CGA_DECLARE_VECTOR_(CLASS, MEMBERS, int_vec, INT_VEC, int, int*, int, CDB_ATOM_CGA_DECL_ACC_INT_VEC)
#define CDB_ATOM_CGA_DECLARE_ENUM_VEC(CLASS, MEMBERS)                                          \
    CDB_ATOM_CGA_DECLARE_VECTOR_(CLASS, MEMBERS, enum_vec, ENUM_VEC, int, KTL_ENUM_BASE*, int, \
                                 CDB_ATOM_CGA_DECL_ACC_ENUM_VEC)
#define CDB_ATOM_CGA_DECLARE_OBJPTR_VEC(CLASS, MEMBERS)                                                          \
    CDB_ATOM_CGA_DECLARE_VECTOR_(CLASS, MEMBERS, objptr_vec, OBJPTR_VEC, CGA_OBJECT*, CGA_OBJECT**, CGA_OBJECT*, \
                                 CDB_ATOM_CGA_DECL_ACC_OBJPTR_VEC)                                               \
    bool get_cga_objtype_enum(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const override;       \
    static const std::array<CGA_OBJTYPE_ENUM, CGA_OBJECT_OBJPTR_VEC_DATA_MAX> m_objenum_objptr_vec_array;

// ================================================================ definitions
// In the record's _members_auto unit, after
//     #define CDB_ATOM_SOURCE_UNIT "h/<class lower case>_members_auto"
//     #define CDB_ATOM_CGA_CLASS <class>
// (the check macros of db/cdb_atom/cdb_atom_check.h must be included).

// ---------------------------------------------------------------- accessors
#define CDB_ATOM_CGA_DEF_PLAIN_ACC_(kind, T, name, member)                 \
    T CDB_ATOM_CGA_CLASS::get_cga_object_##kind##_##name(T* value) const { \
        *value = member;                                                   \
        return *value;                                                     \
    }                                                                      \
    void CDB_ATOM_CGA_CLASS::set_cga_object_##kind##_##name(T value) { member = value; }

#define CDB_ATOM_CGA_DEF_ACC_BOOL(name, member, ...) CDB_ATOM_CGA_DEF_PLAIN_ACC_(bool, bool, name, member)
#define CDB_ATOM_CGA_DEF_ACC_FLOAT(name, member, ...) CDB_ATOM_CGA_DEF_PLAIN_ACC_(float, float, name, member)
#define CDB_ATOM_CGA_DEF_ACC_HDBID(name, member, ...) CDB_ATOM_CGA_DEF_PLAIN_ACC_(hdbid, unsigned, name, member)
#define CDB_ATOM_CGA_DEF_ACC_INT(name, member, ...) CDB_ATOM_CGA_DEF_PLAIN_ACC_(int, int, name, member)
#define CDB_ATOM_CGA_DEF_ACC_UINT(name, member, ...) CDB_ATOM_CGA_DEF_PLAIN_ACC_(uint, unsigned, name, member)
#define CDB_ATOM_CGA_DEF_ACC_ENUM(name, member, ...)                                 \
    int CDB_ATOM_CGA_CLASS::get_cga_object_enum_##name(KTL_ENUM_BASE* value) const { \
        value->set_value(static_cast<int>(member));                                  \
        return static_cast<int>(member);                                             \
    }                                                                                \
    void CDB_ATOM_CGA_CLASS::set_cga_object_enum_##name(int value) {                 \
        member = static_cast<std::remove_cvref_t<decltype(member)>>(value);          \
    }
#define CDB_ATOM_CGA_DEF_ACC_STRING(name, member, ...)                                              \
    const std::string& CDB_ATOM_CGA_CLASS::get_cga_object_string_##name(std::string* value) const { \
        *value = member;                                                                            \
        return member;                                                                              \
    }                                                                                               \
    void CDB_ATOM_CGA_CLASS::set_cga_object_string_##name(const std::string& value) { member = value; }
#define CDB_ATOM_CGA_DEF_ACC_OBJPTR(name, member, key, CLASS, OBJTYPE)                       \
    CGA_OBJECT* CDB_ATOM_CGA_CLASS::get_cga_object_objptr_##name(CGA_OBJECT** value) const { \
        *value = member;                                                                     \
        return member;                                                                       \
    }                                                                                        \
    void CDB_ATOM_CGA_CLASS::set_cga_object_objptr_##name(CGA_OBJECT* value) { member = dynamic_cast<CLASS*>(value); }

// Size and init of a vector member.
#define CDB_ATOM_CGA_DEF_VEC_SIZE_INIT_(kind, name, member, LENGTH)                 \
    int CDB_ATOM_CGA_CLASS::size_cga_object_##kind##_##name() const {               \
        CDB_ATOM_CHECK(this->member.size() <= static_cast<std::size_t>(INT_MAX),    \
                       "this->" #member ".size() <= static_cast<size_t>(INT_MAX)"); \
        return static_cast<int>(this->member.size());                               \
    }                                                                               \
    void CDB_ATOM_CGA_CLASS::init_cga_object_##kind##_##name(int size) {            \
        static_assert((LENGTH) >= 0 || (LENGTH) == CDB_ATOM_CGA_FREE_LENGTH,        \
                      "a vector length is a count or CDB_ATOM_CGA_FREE_LENGTH");    \
        if constexpr ((LENGTH) == CDB_ATOM_CGA_FREE_LENGTH) {                       \
            CDB_ATOM_CHECK(size >= 0, "size >= 0");                                 \
            this->member.resize(static_cast<std::size_t>(size));                    \
        } else {                                                                    \
            this->member.resize(static_cast<std::size_t>(LENGTH));                  \
        }                                                                           \
    }
#define CDB_ATOM_CGA_DEF_ACC_INT_VEC(name, member, key, LENGTH)                          \
    int CDB_ATOM_CGA_CLASS::get_cga_object_int_vec_##name(int index, int* value) const { \
        *value = this->member[static_cast<std::size_t>(index)];                          \
        return *value;                                                                   \
    }                                                                                    \
    void CDB_ATOM_CGA_CLASS::set_cga_object_int_vec_##name(int index, int value) {       \
        this->member[static_cast<std::size_t>(index)] = value;                           \
    }                                                                                    \
    CDB_ATOM_CGA_DEF_VEC_SIZE_INIT_(int_vec, name, member, LENGTH)
#define CDB_ATOM_CGA_DEF_ACC_ENUM_VEC(name, member, key, LENGTH)                                    \
    int CDB_ATOM_CGA_CLASS::get_cga_object_enum_vec_##name(int index, KTL_ENUM_BASE* value) const { \
        const int element = static_cast<int>(this->member[static_cast<std::size_t>(index)]);        \
        value->set_value(element);                                                                  \
        return element;                                                                             \
    }                                                                                               \
    void CDB_ATOM_CGA_CLASS::set_cga_object_enum_vec_##name(int index, int value) {                 \
        using ELEMENT = std::remove_cvref_t<decltype(this->member[0])>;                             \
        this->member[static_cast<std::size_t>(index)] = static_cast<ELEMENT>(value);                \
    }                                                                                               \
    CDB_ATOM_CGA_DEF_VEC_SIZE_INIT_(enum_vec, name, member, LENGTH)
#define CDB_ATOM_CGA_DEF_ACC_OBJPTR_VEC(name, member, key, LENGTH, CLASS, OBJTYPE)                          \
    CGA_OBJECT* CDB_ATOM_CGA_CLASS::get_cga_object_objptr_vec_##name(int index, CGA_OBJECT** value) const { \
        *value = this->member[static_cast<std::size_t>(index)];                                             \
        return *value;                                                                                      \
    }                                                                                                       \
    void CDB_ATOM_CGA_CLASS::set_cga_object_objptr_vec_##name(int index, CGA_OBJECT* value) {               \
        this->member[static_cast<std::size_t>(index)] = dynamic_cast<CLASS*>(value);                        \
    }                                                                                                       \
    CDB_ATOM_CGA_DEF_VEC_SIZE_INIT_(objptr_vec, name, member, LENGTH)

#define CDB_ATOM_CGA_DEFINE_BOOL_ACCESSORS(MEMBERS) MEMBERS(CDB_ATOM_CGA_DEF_ACC_BOOL)
#define CDB_ATOM_CGA_DEFINE_ENUM_ACCESSORS(MEMBERS) MEMBERS(CDB_ATOM_CGA_DEF_ACC_ENUM)
#define CDB_ATOM_CGA_DEFINE_FLOAT_ACCESSORS(MEMBERS) MEMBERS(CDB_ATOM_CGA_DEF_ACC_FLOAT)
#define CDB_ATOM_CGA_DEFINE_HDBID_ACCESSORS(MEMBERS) MEMBERS(CDB_ATOM_CGA_DEF_ACC_HDBID)
#define CDB_ATOM_CGA_DEFINE_INT_ACCESSORS(MEMBERS) MEMBERS(CDB_ATOM_CGA_DEF_ACC_INT)
#define CDB_ATOM_CGA_DEFINE_STRING_ACCESSORS(MEMBERS) MEMBERS(CDB_ATOM_CGA_DEF_ACC_STRING)
#define CDB_ATOM_CGA_DEFINE_UINT_ACCESSORS(MEMBERS) MEMBERS(CDB_ATOM_CGA_DEF_ACC_UINT)
#define CDB_ATOM_CGA_DEFINE_OBJPTR_ACCESSORS(MEMBERS) MEMBERS(CDB_ATOM_CGA_DEF_ACC_OBJPTR)
#define CDB_ATOM_CGA_DEFINE_INT_VEC_ACCESSORS(MEMBERS) MEMBERS(CDB_ATOM_CGA_DEF_ACC_INT_VEC)
#define CDB_ATOM_CGA_DEFINE_ENUM_VEC_ACCESSORS(MEMBERS) MEMBERS(CDB_ATOM_CGA_DEF_ACC_ENUM_VEC)
#define CDB_ATOM_CGA_DEFINE_OBJPTR_VEC_ACCESSORS(MEMBERS) MEMBERS(CDB_ATOM_CGA_DEF_ACC_OBJPTR_VEC)

// ---------------------------------------------------------------- tables
// One table: the kind's MAX entries, each member's accessor at its key.
#define CDB_ATOM_CGA_TABLE_(OP, kind, KIND, MEMBERS, ENTRY)                                           \
    constinit const std::array<CDB_ATOM_CGA_CLASS::OP##_##KIND##_FUNC, CGA_OBJECT_##KIND##_DATA_MAX>  \
        CDB_ATOM_CGA_CLASS::m_##kind##_funcs = [] {                                                   \
            std::array<CDB_ATOM_CGA_CLASS::OP##_##KIND##_FUNC, CGA_OBJECT_##KIND##_DATA_MAX> table{}; \
            MEMBERS(ENTRY)                                                                            \
            return table;                                                                             \
        }();

#define CDB_ATOM_CGA_ENTRY_(key, accessor) cdb_atom_cga_put(table, key, &CDB_ATOM_CGA_CLASS::accessor);
#define CDB_ATOM_CGA_GET_ENTRY_BOOL(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, get_cga_object_bool_##name)
#define CDB_ATOM_CGA_SET_ENTRY_BOOL(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, set_cga_object_bool_##name)
#define CDB_ATOM_CGA_GET_ENTRY_ENUM(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, get_cga_object_enum_##name)
#define CDB_ATOM_CGA_SET_ENTRY_ENUM(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, set_cga_object_enum_##name)
#define CDB_ATOM_CGA_GET_ENTRY_FLOAT(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, get_cga_object_float_##name)
#define CDB_ATOM_CGA_SET_ENTRY_FLOAT(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, set_cga_object_float_##name)
#define CDB_ATOM_CGA_GET_ENTRY_HDBID(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, get_cga_object_hdbid_##name)
#define CDB_ATOM_CGA_SET_ENTRY_HDBID(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, set_cga_object_hdbid_##name)
#define CDB_ATOM_CGA_GET_ENTRY_INT(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, get_cga_object_int_##name)
#define CDB_ATOM_CGA_SET_ENTRY_INT(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, set_cga_object_int_##name)
#define CDB_ATOM_CGA_GET_ENTRY_STRING(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, get_cga_object_string_##name)
#define CDB_ATOM_CGA_SET_ENTRY_STRING(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, set_cga_object_string_##name)
#define CDB_ATOM_CGA_GET_ENTRY_UINT(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, get_cga_object_uint_##name)
#define CDB_ATOM_CGA_SET_ENTRY_UINT(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, set_cga_object_uint_##name)
#define CDB_ATOM_CGA_GET_ENTRY_OBJPTR(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, get_cga_object_objptr_##name)
#define CDB_ATOM_CGA_SET_ENTRY_OBJPTR(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, set_cga_object_objptr_##name)
#define CDB_ATOM_CGA_GET_ENTRY_INT_VEC(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, get_cga_object_int_vec_##name)
#define CDB_ATOM_CGA_SET_ENTRY_INT_VEC(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, set_cga_object_int_vec_##name)
#define CDB_ATOM_CGA_SIZE_ENTRY_INT_VEC(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, size_cga_object_int_vec_##name)
#define CDB_ATOM_CGA_INIT_ENTRY_INT_VEC(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, init_cga_object_int_vec_##name)
#define CDB_ATOM_CGA_GET_ENTRY_ENUM_VEC(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, get_cga_object_enum_vec_##name)
#define CDB_ATOM_CGA_SET_ENTRY_ENUM_VEC(name, member, key, ...) CDB_ATOM_CGA_ENTRY_(key, set_cga_object_enum_vec_##name)
#define CDB_ATOM_CGA_SIZE_ENTRY_ENUM_VEC(name, member, key, ...) \
    CDB_ATOM_CGA_ENTRY_(key, size_cga_object_enum_vec_##name)
#define CDB_ATOM_CGA_INIT_ENTRY_ENUM_VEC(name, member, key, ...) \
    CDB_ATOM_CGA_ENTRY_(key, init_cga_object_enum_vec_##name)
#define CDB_ATOM_CGA_GET_ENTRY_OBJPTR_VEC(name, member, key, ...) \
    CDB_ATOM_CGA_ENTRY_(key, get_cga_object_objptr_vec_##name)
#define CDB_ATOM_CGA_SET_ENTRY_OBJPTR_VEC(name, member, key, ...) \
    CDB_ATOM_CGA_ENTRY_(key, set_cga_object_objptr_vec_##name)
#define CDB_ATOM_CGA_SIZE_ENTRY_OBJPTR_VEC(name, member, key, ...) \
    CDB_ATOM_CGA_ENTRY_(key, size_cga_object_objptr_vec_##name)
#define CDB_ATOM_CGA_INIT_ENTRY_OBJPTR_VEC(name, member, key, ...) \
    CDB_ATOM_CGA_ENTRY_(key, init_cga_object_objptr_vec_##name)
#define CDB_ATOM_CGA_OBJTYPE_ENTRY_OBJPTR(name, member, key, CLASS, OBJTYPE) \
    cdb_atom_cga_put_objtype(table, key, OBJTYPE);
#define CDB_ATOM_CGA_OBJTYPE_ENTRY_OBJPTR_VEC(name, member, key, LENGTH, CLASS, OBJTYPE) \
    cdb_atom_cga_put_objtype(table, key, OBJTYPE);

#define CDB_ATOM_CGA_SCALAR_TABLES_(MEMBERS, kind, KIND)                               \
    CDB_ATOM_CGA_TABLE_(GET, get_##kind, KIND, MEMBERS, CDB_ATOM_CGA_GET_ENTRY_##KIND) \
    CDB_ATOM_CGA_TABLE_(SET, set_##kind, KIND, MEMBERS, CDB_ATOM_CGA_SET_ENTRY_##KIND)
#define CDB_ATOM_CGA_VECTOR_TABLES_(MEMBERS, kind, KIND)                                  \
    CDB_ATOM_CGA_SCALAR_TABLES_(MEMBERS, kind, KIND)                                      \
    CDB_ATOM_CGA_TABLE_(SIZE, size_##kind, KIND, MEMBERS, CDB_ATOM_CGA_SIZE_ENTRY_##KIND) \
    CDB_ATOM_CGA_TABLE_(INIT, init_##kind, KIND, MEMBERS, CDB_ATOM_CGA_INIT_ENTRY_##KIND)
#define CDB_ATOM_CGA_OBJTYPE_TABLE_(ARRAY, KIND, MEMBERS)                                                       \
    constinit const std::array<CGA_OBJTYPE_ENUM, CGA_OBJECT_##KIND##_DATA_MAX> CDB_ATOM_CGA_CLASS::ARRAY = [] { \
        auto table = cdb_atom_cga_no_objtypes<CGA_OBJECT_##KIND##_DATA_MAX>();                                  \
        MEMBERS(CDB_ATOM_CGA_OBJTYPE_ENTRY_##KIND)                                                              \
        return table;                                                                                           \
    }();

#define CDB_ATOM_CGA_DEFINE_BOOL_TABLES(MEMBERS) CDB_ATOM_CGA_SCALAR_TABLES_(MEMBERS, bool, BOOL)
#define CDB_ATOM_CGA_DEFINE_ENUM_TABLES(MEMBERS) CDB_ATOM_CGA_SCALAR_TABLES_(MEMBERS, enum, ENUM)
#define CDB_ATOM_CGA_DEFINE_FLOAT_TABLES(MEMBERS) CDB_ATOM_CGA_SCALAR_TABLES_(MEMBERS, float, FLOAT)
#define CDB_ATOM_CGA_DEFINE_HDBID_TABLES(MEMBERS) CDB_ATOM_CGA_SCALAR_TABLES_(MEMBERS, hdbid, HDBID)
#define CDB_ATOM_CGA_DEFINE_INT_TABLES(MEMBERS) CDB_ATOM_CGA_SCALAR_TABLES_(MEMBERS, int, INT)
#define CDB_ATOM_CGA_DEFINE_STRING_TABLES(MEMBERS) CDB_ATOM_CGA_SCALAR_TABLES_(MEMBERS, string, STRING)
#define CDB_ATOM_CGA_DEFINE_UINT_TABLES(MEMBERS) CDB_ATOM_CGA_SCALAR_TABLES_(MEMBERS, uint, UINT)
#define CDB_ATOM_CGA_DEFINE_OBJPTR_TABLES(MEMBERS)       \
    CDB_ATOM_CGA_SCALAR_TABLES_(MEMBERS, objptr, OBJPTR) \
    CDB_ATOM_CGA_OBJTYPE_TABLE_(m_objenum_objptr_array, OBJPTR, MEMBERS)
#define CDB_ATOM_CGA_DEFINE_INT_VEC_TABLES(MEMBERS) CDB_ATOM_CGA_VECTOR_TABLES_(MEMBERS, int_vec, INT_VEC)
#define CDB_ATOM_CGA_DEFINE_ENUM_VEC_TABLES(MEMBERS) CDB_ATOM_CGA_VECTOR_TABLES_(MEMBERS, enum_vec, ENUM_VEC)
#define CDB_ATOM_CGA_DEFINE_OBJPTR_VEC_TABLES(MEMBERS)           \
    CDB_ATOM_CGA_VECTOR_TABLES_(MEMBERS, objptr_vec, OBJPTR_VEC) \
    CDB_ATOM_CGA_OBJTYPE_TABLE_(m_objenum_objptr_vec_array, OBJPTR_VEC, MEMBERS)

// ---------------------------------------------------------------- dispatch
// The range check of a keyed operation of kind KIND (key is the parameter).
#define CDB_ATOM_CGA_CHECK_KEY(KIND)                                    \
    CDB_ATOM_CHECK(cga_key_in_range(key, CGA_OBJECT_##KIND##_DATA_MAX), \
                   "key >= CGA_OBJECT_" #KIND "_DATA_BEGIN && key < CGA_OBJECT_" #KIND "_DATA_MAX")
#define CDB_ATOM_CGA_CALL_(KIND, TABLE, ...)                \
    CDB_ATOM_CGA_CHECK_KEY(KIND);                           \
    const auto func = TABLE[static_cast<std::size_t>(key)]; \
    if (func == nullptr) return false;                      \
    (this->*func)(__VA_ARGS__);                             \
    return true;

#define CDB_ATOM_CGA_SCALAR_DISPATCH_(kind, KIND, GARG, SARG)                                         \
    bool CDB_ATOM_CGA_CLASS::get_##kind##_data(CGA_OBJECT_##KIND##_DATA_ENUM key, GARG value) const { \
        CDB_ATOM_CGA_CALL_(KIND, m_get_##kind##_funcs, value)                                         \
    }                                                                                                 \
    bool CDB_ATOM_CGA_CLASS::set_##kind##_data(CGA_OBJECT_##KIND##_DATA_ENUM key, SARG value) {       \
        CDB_ATOM_CGA_CALL_(KIND, m_set_##kind##_funcs, value)                                         \
    }
#define CDB_ATOM_CGA_VECTOR_DISPATCH_(kind, KIND, GARG, SARG)                                                    \
    bool CDB_ATOM_CGA_CLASS::get_##kind##_data(CGA_OBJECT_##KIND##_DATA_ENUM key, int index, GARG value) const { \
        CDB_ATOM_CGA_CALL_(KIND, m_get_##kind##_funcs, index, value)                                             \
    }                                                                                                            \
    bool CDB_ATOM_CGA_CLASS::set_##kind##_data(CGA_OBJECT_##KIND##_DATA_ENUM key, int index, SARG value) {       \
        CDB_ATOM_CGA_CALL_(KIND, m_set_##kind##_funcs, index, value)                                             \
    }                                                                                                            \
    bool CDB_ATOM_CGA_CLASS::size_of_##kind(CGA_OBJECT_##KIND##_DATA_ENUM key, int* size) const {                \
        CDB_ATOM_CGA_CHECK_KEY(KIND);                                                                            \
        const auto func = m_size_##kind##_funcs[static_cast<std::size_t>(key)];                                  \
        if (func == nullptr) return false;                                                                       \
        *size = (this->*func)();                                                                                 \
        return true;                                                                                             \
    }                                                                                                            \
    bool CDB_ATOM_CGA_CLASS::init_##kind(CGA_OBJECT_##KIND##_DATA_ENUM key, int size) {                          \
        CDB_ATOM_CGA_CALL_(KIND, m_init_##kind##_funcs, size)                                                    \
    }
#define CDB_ATOM_CGA_OBJTYPE_DISPATCH_(KIND, ARRAY)                                                                  \
    bool CDB_ATOM_CGA_CLASS::get_cga_objtype_enum(CGA_OBJECT_##KIND##_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const { \
        CDB_ATOM_CGA_CHECK_KEY(KIND);                                                                                \
        *type = ARRAY[static_cast<std::size_t>(key)];                                                                \
        return *type != CGA_OBJTYPE_NONE;                                                                            \
    }

#define CDB_ATOM_CGA_DEFINE_BOOL_DISPATCH() CDB_ATOM_CGA_SCALAR_DISPATCH_(bool, BOOL, bool*, bool)
#define CDB_ATOM_CGA_DEFINE_ENUM_DISPATCH() CDB_ATOM_CGA_SCALAR_DISPATCH_(enum, ENUM, KTL_ENUM_BASE*, int)
#define CDB_ATOM_CGA_DEFINE_FLOAT_DISPATCH() CDB_ATOM_CGA_SCALAR_DISPATCH_(float, FLOAT, float*, float)
#define CDB_ATOM_CGA_DEFINE_HDBID_DISPATCH() CDB_ATOM_CGA_SCALAR_DISPATCH_(hdbid, HDBID, unsigned*, unsigned)
#define CDB_ATOM_CGA_DEFINE_INT_DISPATCH() CDB_ATOM_CGA_SCALAR_DISPATCH_(int, INT, int*, int)
#define CDB_ATOM_CGA_DEFINE_STRING_DISPATCH() \
    CDB_ATOM_CGA_SCALAR_DISPATCH_(string, STRING, std::string*, const std::string&)
#define CDB_ATOM_CGA_DEFINE_UINT_DISPATCH() CDB_ATOM_CGA_SCALAR_DISPATCH_(uint, UINT, unsigned*, unsigned)
#define CDB_ATOM_CGA_DEFINE_OBJPTR_DISPATCH()                                \
    CDB_ATOM_CGA_SCALAR_DISPATCH_(objptr, OBJPTR, CGA_OBJECT**, CGA_OBJECT*) \
    CDB_ATOM_CGA_OBJTYPE_DISPATCH_(OBJPTR, m_objenum_objptr_array)
#define CDB_ATOM_CGA_DEFINE_INT_VEC_DISPATCH() CDB_ATOM_CGA_VECTOR_DISPATCH_(int_vec, INT_VEC, int*, int)
#define CDB_ATOM_CGA_DEFINE_ENUM_VEC_DISPATCH() CDB_ATOM_CGA_VECTOR_DISPATCH_(enum_vec, ENUM_VEC, KTL_ENUM_BASE*, int)
#define CDB_ATOM_CGA_DEFINE_OBJPTR_VEC_DISPATCH()                                    \
    CDB_ATOM_CGA_VECTOR_DISPATCH_(objptr_vec, OBJPTR_VEC, CGA_OBJECT**, CGA_OBJECT*) \
    CDB_ATOM_CGA_OBJTYPE_DISPATCH_(OBJPTR_VEC, m_objenum_objptr_vec_array)

// ---------------------------------------------------------------- everything of one kind
#define CDB_ATOM_CGA_DEFINE_BOOL(MEMBERS)       \
    CDB_ATOM_CGA_DEFINE_BOOL_ACCESSORS(MEMBERS) \
    CDB_ATOM_CGA_DEFINE_BOOL_TABLES(MEMBERS) CDB_ATOM_CGA_DEFINE_BOOL_DISPATCH()
#define CDB_ATOM_CGA_DEFINE_ENUM(MEMBERS)       \
    CDB_ATOM_CGA_DEFINE_ENUM_ACCESSORS(MEMBERS) \
    CDB_ATOM_CGA_DEFINE_ENUM_TABLES(MEMBERS) CDB_ATOM_CGA_DEFINE_ENUM_DISPATCH()
#define CDB_ATOM_CGA_DEFINE_FLOAT(MEMBERS)       \
    CDB_ATOM_CGA_DEFINE_FLOAT_ACCESSORS(MEMBERS) \
    CDB_ATOM_CGA_DEFINE_FLOAT_TABLES(MEMBERS) CDB_ATOM_CGA_DEFINE_FLOAT_DISPATCH()
#define CDB_ATOM_CGA_DEFINE_HDBID(MEMBERS)       \
    CDB_ATOM_CGA_DEFINE_HDBID_ACCESSORS(MEMBERS) \
    CDB_ATOM_CGA_DEFINE_HDBID_TABLES(MEMBERS) CDB_ATOM_CGA_DEFINE_HDBID_DISPATCH()
#define CDB_ATOM_CGA_DEFINE_INT(MEMBERS)       \
    CDB_ATOM_CGA_DEFINE_INT_ACCESSORS(MEMBERS) \
    CDB_ATOM_CGA_DEFINE_INT_TABLES(MEMBERS) CDB_ATOM_CGA_DEFINE_INT_DISPATCH()
#define CDB_ATOM_CGA_DEFINE_STRING(MEMBERS)       \
    CDB_ATOM_CGA_DEFINE_STRING_ACCESSORS(MEMBERS) \
    CDB_ATOM_CGA_DEFINE_STRING_TABLES(MEMBERS) CDB_ATOM_CGA_DEFINE_STRING_DISPATCH()
#define CDB_ATOM_CGA_DEFINE_UINT(MEMBERS)       \
    CDB_ATOM_CGA_DEFINE_UINT_ACCESSORS(MEMBERS) \
    CDB_ATOM_CGA_DEFINE_UINT_TABLES(MEMBERS) CDB_ATOM_CGA_DEFINE_UINT_DISPATCH()
#define CDB_ATOM_CGA_DEFINE_OBJPTR(MEMBERS)       \
    CDB_ATOM_CGA_DEFINE_OBJPTR_ACCESSORS(MEMBERS) \
    CDB_ATOM_CGA_DEFINE_OBJPTR_TABLES(MEMBERS) CDB_ATOM_CGA_DEFINE_OBJPTR_DISPATCH()
#define CDB_ATOM_CGA_DEFINE_INT_VEC(MEMBERS)       \
    CDB_ATOM_CGA_DEFINE_INT_VEC_ACCESSORS(MEMBERS) \
    CDB_ATOM_CGA_DEFINE_INT_VEC_TABLES(MEMBERS) CDB_ATOM_CGA_DEFINE_INT_VEC_DISPATCH()
#define CDB_ATOM_CGA_DEFINE_ENUM_VEC(MEMBERS)       \
    CDB_ATOM_CGA_DEFINE_ENUM_VEC_ACCESSORS(MEMBERS) \
    CDB_ATOM_CGA_DEFINE_ENUM_VEC_TABLES(MEMBERS) CDB_ATOM_CGA_DEFINE_ENUM_VEC_DISPATCH()
#define CDB_ATOM_CGA_DEFINE_OBJPTR_VEC(MEMBERS)       \
    CDB_ATOM_CGA_DEFINE_OBJPTR_VEC_ACCESSORS(MEMBERS) \
    CDB_ATOM_CGA_DEFINE_OBJPTR_VEC_TABLES(MEMBERS) CDB_ATOM_CGA_DEFINE_OBJPTR_VEC_DISPATCH()
