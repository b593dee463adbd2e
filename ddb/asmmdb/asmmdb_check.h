// Internal checks of the assembler device model's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the check's text, the module tag "ASMMDB", the reporting unit's system name
// and the line (see platform/msg/msg_check.h). Each source unit names itself
// before using them:
//
//     #define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_symbols"
//     ASMMDB_CHECK(sym.is_null(), "sym.is_null()");
//
// The _IN forms report under another unit's name ("h/asmmdb_sys"), for checks
// that report as the unit owning the checked object does; headers use only
// these.
#pragma once

#include "platform/msg/msg_check.h"

#define ASMMDB_MODULE_TAG "ASMMDB"

#define ASMMDB_FAIL(text) MSG_FAIL(text, ASMMDB_MODULE_TAG, ASMMDB_SOURCE_UNIT)
#define ASMMDB_CHECK(condition, text) MSG_CHECK(condition, text, ASMMDB_MODULE_TAG, ASMMDB_SOURCE_UNIT)

#define ASMMDB_FAIL_IN(source_unit, text) MSG_FAIL(text, ASMMDB_MODULE_TAG, source_unit)
#define ASMMDB_CHECK_IN(source_unit, condition, text) MSG_CHECK(condition, text, ASMMDB_MODULE_TAG, source_unit)
