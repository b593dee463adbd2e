// Internal checks of the project plug-in's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the check's text, the module tag "MDB", the reporting unit's system name
// and the line (see platform/msg/msg_check.h). Each source unit names itself
// before using them:
//
//     #define MDB_SOURCE_UNIT "sys/mdb/mdb_dyn"
//     MDB_CHECK(acf != nullptr, "no acf mgr");
//
// The _IN forms report under another unit's name, for checks that report as
// the unit owning the checked object does; headers use only these.
#pragma once

#include "platform/msg/msg_check.h"

#define MDB_MODULE_TAG "MDB"

#define MDB_FAIL(text) MSG_FAIL(text, MDB_MODULE_TAG, MDB_SOURCE_UNIT)
#define MDB_CHECK(condition, text) MSG_CHECK(condition, text, MDB_MODULE_TAG, MDB_SOURCE_UNIT)

#define MDB_FAIL_IN(source_unit, text) MSG_FAIL(text, MDB_MODULE_TAG, source_unit)
#define MDB_CHECK_IN(source_unit, condition, text) MSG_CHECK(condition, text, MDB_MODULE_TAG, source_unit)
