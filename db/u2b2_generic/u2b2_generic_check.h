// Internal checks of the configuration translator's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the check's text, the module tag "U2B2_GENERIC", the reporting unit's system
// name and the line (see platform/msg/msg_check.h). Each source unit names
// itself before using them:
//
//     #define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_utils"
//     U2B2_GENERIC_CHECK(mgr != nullptr, "mgr");
//
// The _IN forms report under another unit's name. The header-only SQLite
// classes (u2b2_generic_sql_database.h) report under the module tag of the
// library that includes them, with U2B2_GENERIC_FAIL_TAGGED.
#pragma once

#include "platform/msg/msg_check.h"

#define U2B2_GENERIC_MODULE_TAG "U2B2_GENERIC"

#define U2B2_GENERIC_FAIL(text) MSG_FAIL(text, U2B2_GENERIC_MODULE_TAG, U2B2_GENERIC_SOURCE_UNIT)
#define U2B2_GENERIC_CHECK(condition, text) \
    MSG_CHECK(condition, text, U2B2_GENERIC_MODULE_TAG, U2B2_GENERIC_SOURCE_UNIT)

#define U2B2_GENERIC_FAIL_IN(source_unit, text) MSG_FAIL(text, U2B2_GENERIC_MODULE_TAG, source_unit)
#define U2B2_GENERIC_CHECK_IN(source_unit, condition, text) \
    MSG_CHECK(condition, text, U2B2_GENERIC_MODULE_TAG, source_unit)

// Under the including library's own tag (DD_MODULE_TAG, set per library);
// "U2B2_GENERIC" in a program that sets none (a consumer of the installed headers).
#ifdef DD_MODULE_TAG
#define U2B2_GENERIC_INCLUDER_TAG DD_MODULE_TAG
#else
#define U2B2_GENERIC_INCLUDER_TAG U2B2_GENERIC_MODULE_TAG
#endif
#define U2B2_GENERIC_FAIL_TAGGED(source_unit, text) MSG_FAIL(text, U2B2_GENERIC_INCLUDER_TAG, source_unit)
