// Internal checks of the timing build data's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the check's text, the module tag "TBLD", the reporting unit's system name
// and the line (see platform/msg/msg_check.h). Each source unit names itself
// before using them:
//
//     #define TBLD_SOURCE_UNIT "ddb/tbld/tbld_utils"
//     TBLD_CHECK(corner != nullptr, "corner");
//
// The _IN forms report under another unit's name, for checks that report as
// the unit owning the checked object does; headers use only these.
#pragma once

#include "platform/msg/msg_check.h"

#define TBLD_MODULE_TAG "TBLD"

#define TBLD_FAIL(text) MSG_FAIL(text, TBLD_MODULE_TAG, TBLD_SOURCE_UNIT)
#define TBLD_CHECK(condition, text) MSG_CHECK(condition, text, TBLD_MODULE_TAG, TBLD_SOURCE_UNIT)

#define TBLD_FAIL_IN(source_unit, text) MSG_FAIL(text, TBLD_MODULE_TAG, source_unit)
#define TBLD_CHECK_IN(source_unit, condition, text) MSG_CHECK(condition, text, TBLD_MODULE_TAG, source_unit)
