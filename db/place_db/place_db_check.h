// Internal checks of the placement database's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the condition's text, the module tag "PLACE_DB", the reporting unit's
// system name and the line. Each source unit names itself first:
//
//     #define PLACE_DB_SOURCE_UNIT "db/place_db/place_db"
//     PLACE_DB_CHECK(is_initted(), "is_initted()");
#pragma once

#include "platform/msg/msg_internal_error.h"

#define PLACE_DB_MODULE_TAG "PLACE_DB"

#define PLACE_DB_FAIL(text) ::MSG_INTERNAL_ERROR::report((text), PLACE_DB_MODULE_TAG, PLACE_DB_SOURCE_UNIT, __LINE__)

#define PLACE_DB_CHECK(condition, text)  \
    do {                                 \
        if (!(condition)) [[unlikely]] { \
            PLACE_DB_FAIL(text);         \
        }                                \
    } while (false)
