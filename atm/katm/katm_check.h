// Internal checks of design_db_tool's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the condition's text, the module tag "KATM", the unit's system name and the
// line. Each source unit names itself before using them:
//
//     #define KATM_SOURCE_UNIT "atm/katm/katm_framework"
//     KATM_CHECK(facade != nullptr, "facade != NULL");
#pragma once

#include "platform/msg/msg_internal_error.h"

#define KATM_MODULE_TAG "KATM"

#define KATM_FAIL(text) ::MSG_INTERNAL_ERROR::report((text), KATM_MODULE_TAG, KATM_SOURCE_UNIT, __LINE__)

#define KATM_CHECK(condition, text)      \
    do {                                 \
        if (!(condition)) [[unlikely]] { \
            KATM_FAIL(text);             \
        }                                \
    } while (false)
