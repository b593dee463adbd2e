// Internal checks of the routing translators' source units: a failed check is
// a fatal internal error with the module tag "U2B2_ROUTING", the reporting
// unit's system name and the line. Each unit names itself first:
//
//     #define U2B2_ROUTING_SOURCE_UNIT "db/u2b2_routing/u2b2_jd_routing"
//     U2B2_ROUTING_CHECK(name != nullptr, "name != nullptr");
#pragma once

#include "platform/msg/msg_check.h"

#define U2B2_ROUTING_MODULE_TAG "U2B2_ROUTING"

#define U2B2_ROUTING_FAIL(text) MSG_FAIL(text, U2B2_ROUTING_MODULE_TAG, U2B2_ROUTING_SOURCE_UNIT)
#define U2B2_ROUTING_CHECK(condition, text) \
    MSG_CHECK(condition, text, U2B2_ROUTING_MODULE_TAG, U2B2_ROUTING_SOURCE_UNIT)
