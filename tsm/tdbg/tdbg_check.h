// Internal checks of the timing graph's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the check's text, the module tag "TDBG", the reporting unit's system name
// and the line (see platform/msg/msg_check.h). Each source unit names itself
// before using them:
//
//     #define TDBG_SOURCE_UNIT "tsm/tdbg/tdbg_node"
//     TDBG_CHECK(netlist != nullptr, "TDB_NODE::m_netlist");
//
// The _IN forms report under another unit's name, for checks that report as
// the unit owning the checked object does; headers use only these.
#pragma once

#include "platform/msg/msg_check.h"

#define TDBG_MODULE_TAG "TDBG"

#define TDBG_FAIL(text) MSG_FAIL(text, TDBG_MODULE_TAG, TDBG_SOURCE_UNIT)
#define TDBG_CHECK(condition, text) MSG_CHECK(condition, text, TDBG_MODULE_TAG, TDBG_SOURCE_UNIT)

#define TDBG_FAIL_IN(source_unit, text) MSG_FAIL(text, TDBG_MODULE_TAG, source_unit)
#define TDBG_CHECK_IN(source_unit, condition, text) MSG_CHECK(condition, text, TDBG_MODULE_TAG, source_unit)
