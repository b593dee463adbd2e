// CDB_ATOM_DYNAMIC: the family's dynamic atom, an atom of a pure dynamic type
// whose parameters are read by their names in the atom-parameter namespace.
//
//     const CDB_ATOM_DYNAMIC* dyn = atom->cast_to_dynamic();      // null for other atoms
//     if (dyn) width = dyn->get_uint_parameter_value(CGA_PARAM_SYMBOL("PM_SD_SD_OUTPUT_OFF"));
//
// The readers answer from the current generic parameter accessor
// (cga_current_interface, platform/cga/cga_interface.h): the parameter of
// the reader's kind whose canonical name or alias is the symbol's text. A
// name the accessor does not know, or a parameter the atom does not have,
// reads as the kind's empty value (0, false, an empty vector, a zero time).
// Concrete atom classes derive from it and give the atom's own answers.
// Inline, so that a library reading parameters links nothing more.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "db/cdb_atom/cdb_atom_node.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_enum_base.h"
#include "platform/cga/cga_interface.h"
#include "platform/gen/big_time.h"

class CDB_ATOM_DYNAMIC : public CDB_ATOM_NODE {
  public:
    using CDB_ATOM_NODE::CDB_ATOM_NODE;

    const CDB_ATOM_DYNAMIC* cast_to_dynamic() const override { return this; }
    CDB_ATOM_DYNAMIC* cast_to_dynamic() override { return this; }

    KTL_ENUM_BASE get_enum_parameter_value(CGA_PARAM_SYMBOL param) const {
        KTL_ENUM_BASE value;
        if (const auto e = find<CGA_ENUM_DATA_ENUM>(param)) cga_current_interface()->get_enum_data(this, *e, &value);
        return value;
    }
    bool get_bool_parameter_value(CGA_PARAM_SYMBOL param) const {
        bool value = false;
        if (const auto e = find<CGA_BOOL_DATA_ENUM>(param)) cga_current_interface()->get_bool_data(this, *e, &value);
        return value;
    }
    unsigned get_uint_parameter_value(CGA_PARAM_SYMBOL param) const {
        unsigned value = 0;
        if (const auto e = find<CGA_UINT_DATA_ENUM>(param)) cga_current_interface()->get_uint_data(this, *e, &value);
        return value;
    }
    KTL_BOOL_VECTOR get_bitvec_parameter_value(CGA_PARAM_SYMBOL param) const {
        KTL_BOOL_VECTOR value;
        if (const auto e = find<CGA_BITVEC_DATA_ENUM>(param)) {
            cga_current_interface()->get_bitvec_data(this, *e, &value);
        }
        return value;
    }
    BIG_TIME get_time_parameter_value(CGA_PARAM_SYMBOL param) const {
        BIG_TIME value;
        if (const auto e = find<CGA_TIME_DATA_ENUM>(param)) cga_current_interface()->get_time_data(this, *e, &value);
        return value;
    }
    int get_int_parameter_value(CGA_PARAM_SYMBOL param) const override {
        int value = 0;
        if (const auto e = find<CGA_INT_DATA_ENUM>(param)) cga_current_interface()->get_int_data(this, *e, &value);
        return value;
    }

  private:
    // The accessor's parameter of kind E named by the symbol; none when
    // unknown. A symbol's answer never changes (symbols and the translators'
    // tables are fixed), so each thread keeps the answers it found by symbol
    // id: a translation reads the same few names for every atom.
    template <typename E>
    static std::optional<E> find(CGA_PARAM_SYMBOL param) {
        thread_local std::unordered_map<std::uint32_t, std::optional<E>> t_found;
        const auto [it, added] = t_found.try_emplace(param.get_id());
        if (added) {
            const KTL_ENUM_TRANSLATOR<E>& translator = ktl_get_translator<E>();
            if (translator.is_valid_string(param.cname())) it->second = translator.get_enum(param.cname());
        }
        return it->second;
    }
};
