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

// The read error's text for a refusal of `file` at `line` (0: a fault of no
// line, said without one).
inline std::string dcalc_test_read_failed(const std::string& file, int line, const std::string& reason) {
    return "Cannot read " + file + (line > 0 ? " at line " + std::to_string(line) : std::string()) + ": " + reason;
}

// The same for `error` given as "<line>: <reason>" (a line of 0: none).
inline std::string dcalc_test_read_failed(const std::string& file, const std::string& error) {
    if (error.starts_with("0: ")) return "Cannot read " + file + error.substr(1);
    return "Cannot read " + file + " at line " + error;
}

// The reason of a read error's text, after "Cannot read <file> at line <n>: "
// or "Cannot read <file>: "; other text as it is.
inline std::string dcalc_test_read_reason(const std::string& text) {
    if (!text.starts_with("Cannot read ")) return text;
    const std::size_t at = text.find(" at line ");
    const std::size_t colon = text.find(": ", at == std::string::npos ? 0 : at);
    return colon == std::string::npos ? text : text.substr(colon + 2);
}
