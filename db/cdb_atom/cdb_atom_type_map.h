// Conversions between the atom-type enumerations, and two process-wide
// switches of the atom netlist.
//
//     CDB_ATOM_BASIC_TYPE basic = cdb_get_atom_basic_type(CDB_ATOM_WYVERNEL_FF_ENUM);
//     CDB_WYSIWYG_TYPE wys = cdb_get_wys_type(CDB_ATOM_WYVERNEL_FF_ENUM);
//     CDB_ATOM_TYPE back = cdb_get_atom_type(wys);           // CDB_ATOM_WYVERNEL_FF_ENUM
//
// The correspondences belong to the device services (the atom-definition
// catalogue for pure dynamic types, the type view and the database
// translator otherwise); nothing is tabulated here.
#pragma once

#include "platform/dev/dev_fwd.h"

// The basic type of an atom type. For a pure dynamic type the catalogue's
// answer must name a basic type (an internal error otherwise).
CDB_ATOM_BASIC_TYPE cdb_get_atom_basic_type(CDB_ATOM_TYPE atom_type);
// The atom type of a WYSIWYG type; the maximum WYSIWYG value and above give
// the maximum atom type ("no atom type").
CDB_ATOM_TYPE cdb_get_atom_type(CDB_WYSIWYG_TYPE wysiwyg_type);
// The WYSIWYG type of an atom type; the maximum atom type and above give the
// maximum WYSIWYG type.
CDB_WYSIWYG_TYPE cdb_get_wys_type(CDB_ATOM_TYPE atom_type);

// Whether atoms keep their own names and data: true unless the setting
// cdb_dont_use_atom_info is on. Read on the first call, kept for the process.
bool cdb_uses_atom_info();

// Whether the LUT-mask queries of the family LCELL classes ignore input
// rotations (false at start).
void cdb_atom_set_ignore_rotations_in_get_lutmask(bool ignore);
bool cdb_atom_ignore_rotations_in_get_lutmask();
