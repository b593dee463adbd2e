// The look-up-table mask of a combinational logic cell as the compiler
// utilities read and write it, and the families' table widths.
//
//     const unsigned n = CUT_LCELL_LUTMASK::max_lutmask_inputs(family);
//     CUT_LCELL_LUTMASK::set_lutmask(clone, CDB_LUTMASK(n, CUT_LCELL_LUTMASK::get_lutmask(orig)), false);
//
// Header-only: it asks the atom's own mask operations, so the core platform
// library does not link the atom netlist.
#pragma once

#include <cstdint>

#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_lutmask.h"
#include "platform/dev/dev_fwd.h"

struct CUT_LCELL_LUTMASK {
    // The number of table inputs of a logic cell of the family: six on every
    // family of the synthetic die.
    static unsigned max_lutmask_inputs(DEV_FAMILY_ENUM) { return 6; }
    // The cell's sum mask.
    static std::uint64_t get_lutmask(const CDB_ATOM_NODE* atom) { return atom->get_lutmask().get_value(); }
    // Writes the cell's sum mask.
    static void set_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool value) {
        atom->set_sum_lutmask(mask, value);
    }
};
