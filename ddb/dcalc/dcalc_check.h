// Internal checks of the delay calculator's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the check's text, the module tag "DCALC", the reporting unit's system name
// and the line (see platform/msg/msg_check.h). Each source unit names itself
// before using them:
//
//     #define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_timing_point"
//     DCALC_CHECK(is_valid(), "is_valid()");
//
// The _IN forms report under another unit's name, for checks that report as
// the unit owning the checked object does; headers use only these.
#pragma once

#include "platform/msg/msg_check.h"

#define DCALC_MODULE_TAG "DCALC"

#define DCALC_FAIL(text) MSG_FAIL(text, DCALC_MODULE_TAG, DCALC_SOURCE_UNIT)
#define DCALC_CHECK(condition, text) MSG_CHECK(condition, text, DCALC_MODULE_TAG, DCALC_SOURCE_UNIT)

#define DCALC_FAIL_IN(source_unit, text) MSG_FAIL(text, DCALC_MODULE_TAG, source_unit)
#define DCALC_CHECK_IN(source_unit, condition, text) MSG_CHECK(condition, text, DCALC_MODULE_TAG, source_unit)
