// Internal checks of the parasitics library's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the check's text, the module tag "DSPF", the reporting unit's system name
// and the line (see platform/msg/msg_check.h). Each source unit names itself
// before using them:
//
//     #define DSPF_SOURCE_UNIT "ddb/dspf/dspf_route_info_manager"
//     DSPF_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
//
// The _IN forms report under another unit's name, for checks that report as
// the unit owning the checked object does; headers use only these. The _AT
// form also gives the line: the units whose reports carry fixed line numbers
// (the shared header "h/dspf_net_sys") use it, so that a report reads the
// same whatever the header's layout.
#pragma once

#include "platform/msg/msg_check.h"

#define DSPF_MODULE_TAG "DSPF"

#define DSPF_FAIL(text) MSG_FAIL(text, DSPF_MODULE_TAG, DSPF_SOURCE_UNIT)
#define DSPF_CHECK(condition, text) MSG_CHECK(condition, text, DSPF_MODULE_TAG, DSPF_SOURCE_UNIT)

#define DSPF_FAIL_IN(source_unit, text) MSG_FAIL(text, DSPF_MODULE_TAG, source_unit)
#define DSPF_CHECK_IN(source_unit, condition, text) MSG_CHECK(condition, text, DSPF_MODULE_TAG, source_unit)

#define DSPF_CHECK_AT(source_unit, line, condition, text)                                 \
    do {                                                                                  \
        if (!(condition)) [[unlikely]] {                                                  \
            ::MSG_INTERNAL_ERROR::report((text), DSPF_MODULE_TAG, (source_unit), (line)); \
        }                                                                                 \
    } while (false)
