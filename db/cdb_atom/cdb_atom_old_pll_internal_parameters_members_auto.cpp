// The keyed member access of CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS: per-member accessors, tables by key
// and dispatch, expanded from the member lists in cdb_atom_pll_parameters.h.
#include "db/cdb_atom/cdb_atom_cga_members.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_pll_parameters.h"

#define CDB_ATOM_SOURCE_UNIT "h/cdb_atom_old_pll_internal_parameters_members_auto"
#define CDB_ATOM_CGA_CLASS CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS

CDB_ATOM_CGA_DEFINE_BOOL(CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS_BOOL_MEMBERS)
CDB_ATOM_CGA_DEFINE_UINT(CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS_UINT_MEMBERS)
