// The read error of a reader's refusal, for tests of the readers' bad input.
//
//     EXPECT_EQ(dcalc_test_read_error([&] { builder.load_derate_report(path); }),
//               "Cannot read " + path + " at line 1: tmp == \"-late\"");
#pragma once

#include <string>

#include "platform/msg/msg_read_error.h"

// The text of the EXCEPTION that `call` throws, or `none`.
template <class EXCEPTION, class CALL>
std::string dcalc_test_thrown_text(CALL&& call, const char* none) {
    try {
        call();
    } catch (const EXCEPTION& e) {
        return e.what();
    }
    return none;
}

// The text of the MSG_READ_ERROR_EXCEPTION that `call` throws (the text of
// the READ_FAILED message it posted), or "<no read error>".
template <class CALL>
std::string dcalc_test_read_error(CALL&& call) {
    return dcalc_test_thrown_text<MSG_READ_ERROR_EXCEPTION>(call, "<no read error>");
}
