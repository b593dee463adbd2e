// The configurable-object members of CDB_RAM_SLICE_INFO, expanded from its
// member lists (cdb_ram_slice_info.h) by cdb_atom_cga_members.h.
#include "db/cdb_atom/cdb_atom_cga_members.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_ram_slice_info.h"

#define CDB_ATOM_SOURCE_UNIT "h/cdb_ram_slice_info_members_auto"
#define CDB_ATOM_CGA_CLASS CDB_RAM_SLICE_INFO

CDB_ATOM_CGA_DEFINE_ENUM(CDB_RAM_SLICE_INFO_ENUM_MEMBERS)
CDB_ATOM_CGA_DEFINE_HDBID(CDB_RAM_SLICE_INFO_HDBID_MEMBERS)
CDB_ATOM_CGA_DEFINE_OBJPTR(CDB_RAM_SLICE_INFO_OBJPTR_MEMBERS)
CDB_ATOM_CGA_DEFINE_STRING(CDB_RAM_SLICE_INFO_STRING_MEMBERS)
CDB_ATOM_CGA_DEFINE_UINT(CDB_RAM_SLICE_INFO_UINT_MEMBERS)
