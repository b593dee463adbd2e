// Internal checks of the network-on-chip module's source units (module tag
// "U2B2_NOC"; see platform/msg/msg_check.h). Each unit names itself first:
//
//     #define U2B2_NOC_SOURCE_UNIT "db/u2b2_noc/u2b2_noc_hv8_translator_module"
#pragma once

#include "platform/msg/msg_check.h"

#define U2B2_NOC_MODULE_TAG "U2B2_NOC"

#define U2B2_NOC_FAIL(text) MSG_FAIL(text, U2B2_NOC_MODULE_TAG, U2B2_NOC_SOURCE_UNIT)
#define U2B2_NOC_CHECK(condition, text) MSG_CHECK(condition, text, U2B2_NOC_MODULE_TAG, U2B2_NOC_SOURCE_UNIT)
