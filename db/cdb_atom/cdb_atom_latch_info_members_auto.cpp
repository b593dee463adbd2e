// The configurable-object members of CDB_ATOM_LATCH_INFO, expanded from its
// member lists (cdb_atom_latch_info.h) by cdb_atom_cga_members.h.
#include "db/cdb_atom/cdb_atom_cga_members.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_latch_info.h"

#define CDB_ATOM_SOURCE_UNIT "h/cdb_atom_latch_info_members_auto"
#define CDB_ATOM_CGA_CLASS CDB_ATOM_LATCH_INFO

CDB_ATOM_CGA_DEFINE_BOOL(CDB_ATOM_LATCH_INFO_BOOL_MEMBERS)
CDB_ATOM_CGA_DEFINE_ENUM(CDB_ATOM_LATCH_INFO_ENUM_MEMBERS)
