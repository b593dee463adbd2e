// Block type traits: named yes/no properties of a block type that switch
// family- or block-specific behaviour on where a model is built, annotated
// and propagated.
//
// Model
// -----
// DCALC_TRAIT_ENUM (ddb/dcalc/dcalc_fwd.h) lists the 27 traits; their names
// ("lab", "io_48", ...) are in one process-wide table built at load. A
// DCALC_BCM_TYPE_TRAITS is the trait set of one model: a bit vector indexed
// by trait value (member m_traits, persisted with the model).
// - A trait is in the set exactly when its value is below the vector's length
//   and its bit is set; a new set is empty (length 0).
// - add_trait grows the length to value + 1 when needed; a set never shrinks
//   and a trait is never removed.
// - Two sets are equal when they hold the same traits, whatever their lengths.
//
//     DCALC_BCM_TYPE_TRAITS traits;
//     traits.add_trait(dcalc_get_trait_by_string("io_48"));
//     if (traits.has_trait(DCALC_TRAIT_IO_48)) ...;
//     traits.dump_traits();                  // the names, sorted byte-wise, one a line
//
// Unknown names give DCALC_TRAIT_INVALID and unknown values the name
// "INVALID"; nothing is reported here. The name table is read-only after load
// and may be read from any thread; a set is built by one thread.
#pragma once

#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ktl/ktl_bool_vector.h"
#include "platform/pdb/pdb_fwd.h"

// The trait's name; "INVALID" for DCALC_TRAIT_INVALID and any other value
// outside the traits.
const char* dcalc_trait_name(DCALC_TRAIT_ENUM trait);
// The trait of an exact name; DCALC_TRAIT_INVALID for any other text.
DCALC_TRAIT_ENUM dcalc_get_trait_by_string(const char* name);

class DCALC_BCM_TYPE_TRAITS {
  public:
    bool has_trait(DCALC_TRAIT_ENUM trait) const {
        const std::uint32_t value = trait;
        return value < m_traits.size() && m_traits.test(value);
    }
    void add_trait(DCALC_TRAIT_ENUM trait);
    bool operator==(const DCALC_BCM_TYPE_TRAITS& other) const;

    // The names of the traits in the set, sorted byte-wise: one a line on
    // standard output, or as debug lines of level 2.
    void dump_traits() const;
    void debug_dump_traits() const;

    KTL_BOOL_VECTOR m_traits;

    // Stored form: the bit count, then the storage words.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_BCM_TYPE_TRAITS> s_thunk;

  private:
    std::vector<std::string> sorted_names() const;
};
