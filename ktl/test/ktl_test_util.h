// Shared helpers of the container tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/msg/msg_internal_error.h"

// Runs `fn` and checks that it stops with the internal error `text` reported
// for module `module` from source unit `unit`.
template <typename FN>
void ktl_expect_internal_error(FN&& fn, const std::string& text, const std::string& module, const std::string& unit) {
    try {
        fn();
        ADD_FAILURE() << "expected the internal error \"" << text << "\"";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.get_condition_text(), text);
        EXPECT_EQ(e.get_module_tag(), module);
        EXPECT_EQ(e.get_source_unit(), unit);
    }
}
