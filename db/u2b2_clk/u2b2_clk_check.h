// Internal checks of the clock translators' source units (module tag
// "U2B2_CLK"; see platform/msg/msg_check.h). Each unit names itself first:
//
//     #define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_jd_spine_translator_module"
#pragma once

#include "platform/msg/msg_check.h"

#define U2B2_CLK_MODULE_TAG "U2B2_CLK"

#define U2B2_CLK_FAIL(text) MSG_FAIL(text, U2B2_CLK_MODULE_TAG, U2B2_CLK_SOURCE_UNIT)
#define U2B2_CLK_CHECK(condition, text) MSG_CHECK(condition, text, U2B2_CLK_MODULE_TAG, U2B2_CLK_SOURCE_UNIT)
