// The atom-type catalogue: which atom types a device family has.
//
// An atom has a family-independent basic kind (CDB_ATOM_BASIC_TYPE) and a
// family-specific atom type (CDB_ATOM_TYPE). Each supported family has a
// built-in table (cdb_atom_type_catalogue.def) that maps basic kinds to
// lists of atom types; the first type of a list is the kind's default. The
// atom-definition catalogue (CDB_ATOM_DEFINITIONS) is asked as well: its
// pure dynamic types take the place of the table's lists.
//
//     CDB_ATOM_TYPE lcell = cdb_get_atom_type(DEV_FAMILY_JADEON, CDB_ATOM_BASIC_LCELL_COMB_ENUM, false);
//     // CDB_ATOM_JADEON_LCELL_COMB_ENUM, unless a definition answers first
//     std::vector<CDB_ATOM_TYPE> all = cdb_get_all_atom_types(DEV_FAMILY_JADEON);
//     // every type of the family, grouped by ascending basic kind
//
// The no-atom-type value of every answer is dsym_get_max_cdb_atom_type().
// The part of the current device (DMGR_UTILITY), or DEV_PART_INVALID without
// one, is handed to the definition catalogue. Neither call keeps state.
#pragma once

#include <vector>

#include "platform/dev/dev_fwd.h"

// The atom type that realises `basic_type` in `family`: the definition
// catalogue's answer, else the default of the family's table, else the
// no-atom-type value. With `skip_lookup` set nothing is looked up and the
// answer is the no-atom-type value. Family DEV_FAMILY_MAX without an answer
// prints the debug line "BAD FAMILY" (level 2); a missing current device
// prints "Invalid device" (level 2).
CDB_ATOM_TYPE cdb_get_atom_type(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic_type, bool skip_lookup);

// Every atom type of `family`, grouped by ascending basic type, each group in
// list order; a supported pure dynamic type replaces its basic type's whole
// group. A family without a table is the internal error "Unsupported family %d".
std::vector<CDB_ATOM_TYPE> cdb_get_all_atom_types(DEV_FAMILY_ENUM family);
