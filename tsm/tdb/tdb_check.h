// Internal checks of the timing database's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the check's text, the module tag "TDB", the reporting unit's system name
// and the line (see platform/msg/msg_check.h). Each source unit names itself
// before using them:
//
//     #define TDB_SOURCE_UNIT "tsm/tdb/tdb_netlist"
//     TDB_CHECK(node != nullptr, "node != nullptr");
//
// The _IN forms report under another unit's name, for checks that report as
// the unit owning the checked object does; headers use only these.
#pragma once

#include "platform/msg/msg_check.h"

#define TDB_MODULE_TAG "TDB"

#define TDB_FAIL(text) MSG_FAIL(text, TDB_MODULE_TAG, TDB_SOURCE_UNIT)
#define TDB_CHECK(condition, text) MSG_CHECK(condition, text, TDB_MODULE_TAG, TDB_SOURCE_UNIT)

#define TDB_FAIL_IN(source_unit, text) MSG_FAIL(text, TDB_MODULE_TAG, source_unit)
#define TDB_CHECK_IN(source_unit, condition, text) MSG_CHECK(condition, text, TDB_MODULE_TAG, source_unit)
