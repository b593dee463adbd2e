// Internal checks of the routing-element library's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the condition's text, the module tag "CDB_RE", the reporting unit's
// system name and the line. Each source unit names itself before using them:
//
//     #define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_network"
//     CDB_RE_CHECK(forest != nullptr, "forest != 0");
//
// Only for the library's own source units; headers name their unit inline.
#pragma once

#include <string>

#include "platform/zoltra/zoltra_fmt.h"  // per-library formatting unit, compiled into each library
#include "platform/msg/msg_internal_error.h"

#define CDB_RE_MODULE_TAG "CDB_RE"

#define CDB_RE_FAIL(text) ::MSG_INTERNAL_ERROR::report((text), CDB_RE_MODULE_TAG, CDB_RE_SOURCE_UNIT, __LINE__)

#define CDB_RE_CHECK(condition, text)    \
    do {                                 \
        if (!(condition)) [[unlikely]] { \
            CDB_RE_FAIL(text);           \
        }                                \
    } while (false)
