// Atom questions of the compiler utilities.
//
//     if (!CUT_ATOM_UTIL::is_placeable_by_fitter(atom)) ...
//     if (CUT_ATOM_UTIL::is_clear_iterm_sclear(clear)) ...
//
// Header-only: it asks the atom's own kind predicates, so the core platform
// library does not link the atom netlist.
#pragma once

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"

class CUT_ATOM_UTIL {
  public:
    // Whether the fitter places atoms of this kind: every atom but the
    // hierarchy atoms (blackboxes and design boundary ports), which stand for
    // no resource of the die.
    static bool is_placeable_by_fitter(const CDB_ATOM_NODE* atom) {
        return atom != nullptr && !atom->is_box() && !atom->is_port();
    }
    // Whether a clear input terminal is used as a synchronous clear (its usage
    // is the synchronous-clear port type).
    static bool is_clear_iterm_sclear(const CDB_ATOM_ITERM* iterm) {
        return iterm != nullptr && iterm->is_used_as(DB_IPORT_SCLR);
    }

    // Whether the atom is a register marked as a hyper-register: on the
    // synthetic die a register is so marked when the placer put it on a
    // routing element (its location index has the routing-element bit and
    // is not the unplaced value).
    static bool is_hipi_marked_reg(const CDB_ATOM_NODE* atom) {
        if (atom == nullptr || !atom->is_ff()) return false;
        const unsigned location = atom->get_location_index();
        return (location & 0x80000000u) != 0 && location != 0xFFFFFFFFu;
    }
};
