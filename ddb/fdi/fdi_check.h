// Internal checks of the family-information library's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the check's text, the module tag "FDI_DATA" and the reporting unit's system
// name (see platform/msg/msg_check.h). Each source unit names itself before
// using them:
//
//     #define FDI_SOURCE_UNIT "ddb/fdi/fdi_timing_model_body"
//     FDI_CHECK(wcid >= 0, "wcid >= 0");
//
// The _IN forms report under another unit's name (the shared header
// "h/fdi_sys" of the interface's internal-error bodies).
#pragma once

#include "platform/msg/msg_check.h"

#define FDI_MODULE_TAG "FDI_DATA"

#define FDI_FAIL(text) MSG_FAIL(text, FDI_MODULE_TAG, FDI_SOURCE_UNIT)
#define FDI_CHECK(condition, text) MSG_CHECK(condition, text, FDI_MODULE_TAG, FDI_SOURCE_UNIT)

#define FDI_FAIL_IN(source_unit, text) MSG_FAIL(text, FDI_MODULE_TAG, source_unit)
#define FDI_CHECK_IN(source_unit, condition, text) MSG_CHECK(condition, text, FDI_MODULE_TAG, source_unit)
