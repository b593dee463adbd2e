// Logic-cell questions of the compiler utilities: whether a family's logic
// cells support latch analysis, the LUT function at a logic cell's output,
// the cell's own table mask and the families' table widths, and the latch
// description synthesis attached to an atom.
//
//     if (CUT_LCELL_UTIL::family_is_supported(family)) {
//         CDB_LUTMASK mask = CUT_LCELL_UTIL::get_lutmask_at_oterm(oterm);   // input i: LUT input i
//     }
//     const unsigned n = CUT_LCELL_UTIL::max_lutmask_inputs(family);
//     if (CUT_LCELL_UTIL::node_is_comb_gnd_or_vcc(source_atom)) ...;   // a constant cell
//     CUT_LCELL_UTIL::set_lutmask(clone, CDB_LUTMASK(n, CUT_LCELL_UTIL::get_lutmask(orig)), false);
//     std::optional<CDB_ATOM_LATCH_INFO> info = cut_get_atom_latch_info(atom);   // absent: none attached
//
// Header-only: it asks the atom's own interface, so the core platform
// library does not link the atom netlist.
//
// Synthesis records a latch description on an atom with
// cut_set_atom_latch_info and drops it with cut_clear_atom_latch_info (before
// the atom is destroyed). The descriptions live in one process-wide table
// keyed by atom; it is changed by one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "db/cdb_atom/cdb_atom_latch_info.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/cdb_lutmask.h"
#include "platform/dev/dev_fwd.h"

class CUT_LCELL_UTIL {
  public:
    // Every family of the device database has logic cells whose LUT
    // function can be read; the generic family and the no-family values
    // have none.
    static bool family_is_supported(DEV_FAMILY_ENUM family) {
        return family != DEV_FAMILY_INVALID && family != DEV_FAMILY_GENERIC && family != DEV_FAMILY_MAX;
    }
    // The LUT function at a logic cell's output, as its atom computes it;
    // input i of the mask is LUT data input i (port type 12 + i).
    static CDB_LUTMASK get_lutmask_at_oterm(const CDB_ATOM_OTERM* oterm) {
        return oterm->get_my_node()->get_lutmask_at_oterm(oterm);
    }
    // The number of table inputs of a logic cell of the family: six on every
    // family of the synthetic die.
    static unsigned max_lutmask_inputs(DEV_FAMILY_ENUM) { return 6; }
    // The cell's sum mask.
    static std::uint64_t get_lutmask(const CDB_ATOM_NODE* atom) { return atom->get_lutmask().get_value(); }
    // Whether the atom is a combinational logic cell whose function is a
    // constant (ground or VCC whatever its inputs).
    static bool node_is_comb_gnd_or_vcc(const CDB_ATOM_NODE* atom) {
        if (atom == nullptr || atom->get_basic_type() != CDB_ATOM_BASIC_LCELL_COMB_ENUM) return false;
        const CDB_LUTMASK mask = atom->get_lutmask();
        return mask.is_gnd() || mask.is_vcc();
    }
    // Writes the cell's sum mask.
    static void set_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool value) {
        atom->set_sum_lutmask(mask, value);
    }
};

inline std::map<const CDB_ATOM_NODE*, CDB_ATOM_LATCH_INFO>& cut_atom_latch_info_table() {
    static std::map<const CDB_ATOM_NODE*, CDB_ATOM_LATCH_INFO> s_table;
    return s_table;
}

// The latch description attached to the atom; absent when none is.
inline std::optional<CDB_ATOM_LATCH_INFO> cut_get_atom_latch_info(const CDB_ATOM_NODE* atom) {
    const auto& table = cut_atom_latch_info_table();
    const auto it = table.find(atom);
    if (it == table.end()) return std::nullopt;
    return it->second;
}
inline void cut_set_atom_latch_info(const CDB_ATOM_NODE* atom, const CDB_ATOM_LATCH_INFO& info) {
    cut_atom_latch_info_table().insert_or_assign(atom, info);
}
inline void cut_clear_atom_latch_info(const CDB_ATOM_NODE* atom) { cut_atom_latch_info_table().erase(atom); }
