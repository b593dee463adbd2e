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
};
