// Internal checks of the configuration database's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the check's text, the module tag "U2B2_CFG", the reporting unit's system
// name and the line (see platform/msg/msg_check.h). Each source unit names
// itself before using them:
//
//     #define U2B2_SOURCE_UNIT "db/u2b2/u2b2_config"
//     U2B2_CHECK(mgr != nullptr, "mgr != NULL");
//
// The _IN forms report under another unit's name, for checks that report as
// the unit owning the checked object does; headers use only these.
#pragma once

#include "platform/msg/msg_check.h"

#define U2B2_MODULE_TAG "U2B2_CFG"

#define U2B2_FAIL(text) MSG_FAIL(text, U2B2_MODULE_TAG, U2B2_SOURCE_UNIT)
#define U2B2_CHECK(condition, text) MSG_CHECK(condition, text, U2B2_MODULE_TAG, U2B2_SOURCE_UNIT)

#define U2B2_FAIL_IN(source_unit, text) MSG_FAIL(text, U2B2_MODULE_TAG, source_unit)
#define U2B2_CHECK_IN(source_unit, condition, text) MSG_CHECK(condition, text, U2B2_MODULE_TAG, source_unit)
