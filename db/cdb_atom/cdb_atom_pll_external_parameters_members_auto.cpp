// The keyed member access of CDB_ATOM_PLL_EXTERNAL_PARAMETERS: per-member accessors, tables by key
// and dispatch, expanded from the member lists in cdb_atom_pll_parameters.h.
#include "db/cdb_atom/cdb_atom_cga_members.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_pll_parameters.h"

#define CDB_ATOM_SOURCE_UNIT "h/cdb_atom_pll_external_parameters_members_auto"
#define CDB_ATOM_CGA_CLASS CDB_ATOM_PLL_EXTERNAL_PARAMETERS

CDB_ATOM_CGA_DEFINE_INT(CDB_ATOM_PLL_EXTERNAL_PARAMETERS_INT_MEMBERS)
CDB_ATOM_CGA_DEFINE_FLOAT(CDB_ATOM_PLL_EXTERNAL_PARAMETERS_FLOAT_MEMBERS)
CDB_ATOM_CGA_DEFINE_ENUM(CDB_ATOM_PLL_EXTERNAL_PARAMETERS_ENUM_MEMBERS)
CDB_ATOM_CGA_DEFINE_STRING(CDB_ATOM_PLL_EXTERNAL_PARAMETERS_STRING_MEMBERS)
CDB_ATOM_CGA_DEFINE_INT_VEC(CDB_ATOM_PLL_EXTERNAL_PARAMETERS_INT_VEC_MEMBERS)
