// Atom questions of the compiler utility layer (header-only: they read atoms).
//
// is_clear_iterm_sclear: a clear input terminal that the atom uses as a
// synchronous clear (its usage is the synchronous-clear port type).
#pragma once

#include "db/cdb_atom/cdb_atom_iterm.h"

class CUT_ATOM_UTIL {
  public:
    static bool is_clear_iterm_sclear(const CDB_ATOM_ITERM* iterm) {
        return iterm != nullptr && iterm->is_used_as(DB_IPORT_SCLR);
    }
};
