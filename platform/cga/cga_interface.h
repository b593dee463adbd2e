// The generic atom-parameter accessor: reads and writes the parameters of
// atoms by data kind, without knowing the atoms' classes.
//
// Model
// -----
// A parameter is a member of the enumeration of its data kind
// (CGA_ENUM_DATA_ENUM, CGA_BITVEC_DATA_ENUM, CGA_UINT_DATA_ENUM,
// CGA_TIME_DATA_ENUM, CGA_BOOL/INT/STRING_DATA_ENUM, CGA_FLAG_DATA_ENUM (bit
// vectors of flags) and CGA_HDBID_DATA_ENUM (name ids)); the members are listed in platform/cga/cga_params.def. Each
// enumeration has a translator (ktl_get_translator) that gives a member's
// canonical name and finds the member of a name or alias.
//
// The process has one current accessor (cga_current_interface()). A read
// fills the out-value and answers whether the atom has the parameter; a
// write answers whether the value was taken. The built-in accessor is an
// in-memory store keyed by atom and parameter (CGA_PARAMETER_STORE): an atom
// has exactly the parameters that were written to it. A test may install an
// accessor of its own (cga_set_current_interface) and must restore the
// previous one.
//
//     CDB_ATOM_NODE* atom = ...;
//     CGA_INTERFACE* cga = cga_current_interface();
//     cga->set_enum_data(atom, CGA_ENUM_PM_RX_ONE_STAGE_ENABLE, KTL_ENUM_BASE(1));
//     KTL_ENUM_BASE value;
//     if (cga->get_enum_data(atom, CGA_ENUM_PM_RX_ONE_STAGE_ENABLE, &value)) ...;   // 1
//     ktl_get_translator<CGA_ENUM_DATA_ENUM>().get_string(CGA_ENUM_PM_RX_ONE_STAGE_ENABLE);
//                                                                  // "PM_RX_ONE_STAGE_ENABLE"
//
// Atoms are keys only: the accessor never looks into them, so an atom that
// goes away should be erased from the store (erase_atom) before its address
// is reused. The store is not thread-safe; it belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_enum_base.h"
#include "ktl/ktl_enum_translator.h"
#include "platform/gen/big_time.h"

class CDB_ATOM_NODE;

// ---------------------------------------------------------------- parameter enumerations
#define CGA_DECLARE_DATA_ENUM_BEGIN(KIND) enum CGA_##KIND##_DATA_ENUM : int {
#define CGA_DECLARE_DATA_ENUM_END \
    }                             \
    ;

CGA_DECLARE_DATA_ENUM_BEGIN(ENUM)
#define CGA_ENUM_PARAM(name, value, text) name = value,
#include "platform/cga/cga_params.def"
CGA_DECLARE_DATA_ENUM_END
CGA_DECLARE_DATA_ENUM_BEGIN(BITVEC)
#define CGA_BITVEC_PARAM(name, value, text) name = value,
#include "platform/cga/cga_params.def"
CGA_DECLARE_DATA_ENUM_END
CGA_DECLARE_DATA_ENUM_BEGIN(UINT)
#define CGA_UINT_PARAM(name, value, text) name = value,
#include "platform/cga/cga_params.def"
CGA_DECLARE_DATA_ENUM_END
CGA_DECLARE_DATA_ENUM_BEGIN(TIME)
#define CGA_TIME_PARAM(name, value, text) name = value,
#include "platform/cga/cga_params.def"
CGA_DECLARE_DATA_ENUM_END
CGA_DECLARE_DATA_ENUM_BEGIN(BOOL)
#define CGA_BOOL_PARAM(name, value, text) name = value,
#include "platform/cga/cga_params.def"
CGA_DECLARE_DATA_ENUM_END
CGA_DECLARE_DATA_ENUM_BEGIN(INT)
#define CGA_INT_PARAM(name, value, text) name = value,
#include "platform/cga/cga_params.def"
CGA_DECLARE_DATA_ENUM_END
CGA_DECLARE_DATA_ENUM_BEGIN(STRING)
#define CGA_STRING_PARAM(name, value, text) name = value,
#include "platform/cga/cga_params.def"
CGA_DECLARE_DATA_ENUM_END
CGA_DECLARE_DATA_ENUM_BEGIN(FLAG)
#define CGA_FLAG_PARAM(name, value, text) name = value,
#include "platform/cga/cga_params.def"
CGA_DECLARE_DATA_ENUM_END
CGA_DECLARE_DATA_ENUM_BEGIN(HDBID)
#define CGA_HDBID_PARAM(name, value, text) name = value,
#include "platform/cga/cga_params.def"
CGA_DECLARE_DATA_ENUM_END

#undef CGA_DECLARE_DATA_ENUM_BEGIN
#undef CGA_DECLARE_DATA_ENUM_END

// ---------------------------------------------------------------- translators
// Each member's first row is its canonical name; aliases follow their member.
// The parameter list is read once into one table of every kind's rows, in
// list order; each kind's translator holds that kind's rows, in the same
// order, picked out at compile time.
namespace CGA_DETAIL {

enum class DATA_KIND { ENUM, BITVEC, UINT, TIME, BOOL, INT, STRING, FLAG, HDBID };

struct ANY_ROW {
    DATA_KIND m_kind;
    int m_value;
    const char* m_text;
};

inline constexpr ANY_ROW s_rows[] = {
#define CGA_ENUM_PARAM(name, value, text) {DATA_KIND::ENUM, name, text},
#define CGA_ENUM_ALIAS(name, text) {DATA_KIND::ENUM, name, text},
#define CGA_BITVEC_PARAM(name, value, text) {DATA_KIND::BITVEC, name, text},
#define CGA_BITVEC_ALIAS(name, text) {DATA_KIND::BITVEC, name, text},
#define CGA_UINT_PARAM(name, value, text) {DATA_KIND::UINT, name, text},
#define CGA_UINT_ALIAS(name, text) {DATA_KIND::UINT, name, text},
#define CGA_TIME_PARAM(name, value, text) {DATA_KIND::TIME, name, text},
#define CGA_TIME_ALIAS(name, text) {DATA_KIND::TIME, name, text},
#define CGA_BOOL_PARAM(name, value, text) {DATA_KIND::BOOL, name, text},
#define CGA_BOOL_ALIAS(name, text) {DATA_KIND::BOOL, name, text},
#define CGA_INT_PARAM(name, value, text) {DATA_KIND::INT, name, text},
#define CGA_INT_ALIAS(name, text) {DATA_KIND::INT, name, text},
#define CGA_STRING_PARAM(name, value, text) {DATA_KIND::STRING, name, text},
#define CGA_STRING_ALIAS(name, text) {DATA_KIND::STRING, name, text},
#define CGA_FLAG_PARAM(name, value, text) {DATA_KIND::FLAG, name, text},
#define CGA_FLAG_ALIAS(name, text) {DATA_KIND::FLAG, name, text},
#define CGA_HDBID_PARAM(name, value, text) {DATA_KIND::HDBID, name, text},
#define CGA_HDBID_ALIAS(name, text) {DATA_KIND::HDBID, name, text},
#include "platform/cga/cga_params.def"
};

constexpr std::size_t row_count(DATA_KIND kind) {
    std::size_t n = 0;
    for (const ANY_ROW& row : s_rows) n += row.m_kind == kind ? 1 : 0;
    return n;
}

// The rows of one kind, as the translator's row type.
template <typename E, DATA_KIND K>
struct KIND_ROWS {
    static_assert(row_count(K) > 0, "every parameter kind lists at least one member");
    typename KTL_ENUM_TRANSLATOR<E>::ROW m_rows[row_count(K)] = {};
    constexpr KIND_ROWS() {
        std::size_t i = 0;
        for (const ANY_ROW& row : s_rows) {
            if (row.m_kind == K) m_rows[i++] = {static_cast<E>(row.m_value), row.m_text};
        }
    }
};

}  // namespace CGA_DETAIL

#define CGA_DEFINE_TRANSLATOR(KIND)                                                                          \
    template <>                                                                                              \
    inline const KTL_ENUM_TRANSLATOR<CGA_##KIND##_DATA_ENUM>& ktl_get_translator<CGA_##KIND##_DATA_ENUM>() { \
        static constexpr CGA_DETAIL::KIND_ROWS<CGA_##KIND##_DATA_ENUM, CGA_DETAIL::DATA_KIND::KIND> rows;    \
        static constexpr KTL_ENUM_TRANSLATOR<CGA_##KIND##_DATA_ENUM> translator(rows.m_rows);                \
        return translator;                                                                                   \
    }
CGA_DEFINE_TRANSLATOR(ENUM)
CGA_DEFINE_TRANSLATOR(BITVEC)
CGA_DEFINE_TRANSLATOR(UINT)
CGA_DEFINE_TRANSLATOR(TIME)
CGA_DEFINE_TRANSLATOR(BOOL)
CGA_DEFINE_TRANSLATOR(INT)
CGA_DEFINE_TRANSLATOR(STRING)
CGA_DEFINE_TRANSLATOR(FLAG)
CGA_DEFINE_TRANSLATOR(HDBID)
#undef CGA_DEFINE_TRANSLATOR

// ---------------------------------------------------------------- the accessor
class CGA_INTERFACE {
  public:
    virtual ~CGA_INTERFACE() = default;

    virtual bool get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter, KTL_ENUM_BASE* value) const = 0;
    virtual bool set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter, const KTL_ENUM_BASE& value) = 0;
    virtual bool get_bitvec_data(const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM parameter,
                                 KTL_BOOL_VECTOR* value) const = 0;
    virtual bool set_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM parameter, const KTL_BOOL_VECTOR& value) = 0;
    virtual bool get_uint_data(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM parameter, unsigned* value) const = 0;
    virtual bool set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM parameter, unsigned value) = 0;
    virtual bool get_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM parameter, BIG_TIME* value) const = 0;
    virtual bool get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM parameter, int* value) const = 0;
    virtual bool set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM parameter, int value) = 0;
    virtual bool get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM parameter, bool* value) const = 0;
    virtual bool set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM parameter, bool value) = 0;
    virtual bool get_flag_data(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM parameter,
                               KTL_BOOL_VECTOR* value) const = 0;
    virtual bool set_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM parameter, const KTL_BOOL_VECTOR& value) = 0;
    virtual bool get_string_data(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM parameter,
                                 std::string* value) const = 0;
    virtual bool set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM parameter, const std::string& value) = 0;
    virtual bool get_hdbid_data(const CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM parameter, unsigned* value) const = 0;
    virtual bool set_hdbid_data(CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM parameter, unsigned value) = 0;
};

namespace CGA_DETAIL {

// Enumeration values by (atom, parameter) in one open-addressed table: a read
// is one probe from the atom's place, where all of that atom's parameters lie
// in turn (the store's pulse widths are read per atom by parallel passes).
class ENUM_TABLE {
  public:
    bool find(const CDB_ATOM_NODE* atom, int parameter, std::int32_t* value) const;
    // Asks for the memory where find(atom, ...) starts, ahead of it.
    void prefetch(const CDB_ATOM_NODE* atom) const;
    void set(const CDB_ATOM_NODE* atom, int parameter, std::int32_t value);
    void erase_atom(const CDB_ATOM_NODE* atom);
    void clear();

  private:
    // m_key is the atom's address plus one; 0 marks a free slot.
    struct SLOT {
        std::uintptr_t m_key = 0;
        int m_parameter = 0;
        std::int32_t m_value = 0;
    };
    std::size_t home(std::uintptr_t key) const;
    void erase_at(std::size_t index);
    void grow();
    std::vector<SLOT> m_slots;
    std::size_t m_count = 0;
};

}  // namespace CGA_DETAIL

// The built-in accessor: the parameters written to each atom. Reads of a
// parameter that was never written answer false and leave the out-value alone.
class CGA_PARAMETER_STORE : public CGA_INTERFACE {
  public:
    bool get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter, KTL_ENUM_BASE* value) const override;
    bool set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM parameter, const KTL_ENUM_BASE& value) override;
    bool get_bitvec_data(const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM parameter,
                         KTL_BOOL_VECTOR* value) const override;
    bool set_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM parameter, const KTL_BOOL_VECTOR& value) override;
    bool get_uint_data(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM parameter, unsigned* value) const override;
    bool set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM parameter, unsigned value) override;
    bool get_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM parameter, BIG_TIME* value) const override;
    bool get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM parameter, int* value) const override;
    bool set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM parameter, int value) override;
    bool get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM parameter, bool* value) const override;
    bool set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM parameter, bool value) override;
    bool get_flag_data(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM parameter, KTL_BOOL_VECTOR* value) const override;
    bool set_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM parameter, const KTL_BOOL_VECTOR& value) override;
    bool get_string_data(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM parameter, std::string* value) const override;
    bool set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM parameter, const std::string& value) override;
    bool get_hdbid_data(const CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM parameter, unsigned* value) const override;
    bool set_hdbid_data(CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM parameter, unsigned value) override;

    // Asks for the memory of the atom's enumeration values ahead of their
    // reads, so that a caller about to read those of several atoms has the
    // reads overlap; nothing else changes.
    void prefetch_enum_data(const CDB_ATOM_NODE* atom) const { m_enums.prefetch(atom); }

    // Time parameters have no write through the accessor; programs that
    // load atoms (and tests) set them here.
    void set_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM parameter, BIG_TIME value);

    // How many writes were taken since the store was made or cleared.
    unsigned get_write_count() const { return m_write_count; }
    // Forgets every parameter of `atom`.
    void erase_atom(const CDB_ATOM_NODE* atom);
    // Forgets everything and resets the write count.
    void clear();

  private:
    using KEY = std::pair<const CDB_ATOM_NODE*, int>;
    CGA_DETAIL::ENUM_TABLE m_enums;
    std::map<KEY, KTL_BOOL_VECTOR> m_bitvecs;
    std::map<KEY, unsigned> m_uints;
    std::map<KEY, BIG_TIME> m_times;
    std::map<KEY, int> m_ints;
    std::map<KEY, bool> m_bools;
    std::map<KEY, KTL_BOOL_VECTOR> m_flags;
    std::map<KEY, std::string> m_strings;
    std::map<KEY, unsigned> m_hdbids;
    unsigned m_write_count = 0;
};

// The current accessor; the built-in store unless another was installed.
CGA_INTERFACE* cga_current_interface();
// The built-in store (also when another accessor is current).
CGA_PARAMETER_STORE& cga_parameter_store();
// Installs `cga` as the current accessor (null: the built-in store again);
// answers the accessor that was current. Not owned.
CGA_INTERFACE* cga_set_current_interface(CGA_INTERFACE* cga);
