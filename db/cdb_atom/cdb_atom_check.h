// Internal checks of the atom netlist's source units.
//
// A failed check is a fatal internal error (platform/msg/msg_check.h):
// MSG_INTERNAL_ERROR::report with the condition's text, the module tag
// "CDB_ATOM", the reporting unit's system name and the line. Each source unit
// names itself before using them:
//
//     #define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"
//     CDB_ATOM_CHECK(iterm != nullptr, "iterm != 0");
//
// Only for the library's own source units; headers name their unit inline.
#pragma once

#include <string>

#include "platform/zoltra/zoltra_fmt.h"
#include "platform/msg/msg_check.h"

#define CDB_ATOM_MODULE_TAG "CDB_ATOM"

#define CDB_ATOM_FAIL(text) MSG_FAIL(text, CDB_ATOM_MODULE_TAG, CDB_ATOM_SOURCE_UNIT)
#define CDB_ATOM_CHECK(condition, text) MSG_CHECK(condition, text, CDB_ATOM_MODULE_TAG, CDB_ATOM_SOURCE_UNIT)
