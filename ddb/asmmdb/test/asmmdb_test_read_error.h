// Test helper: expect a statement to fail with a read error.
//
//     ASMMDB_EXPECT_READ_ERROR(control.execute(), "Cannot read " + path + ": Illegal Usage");
//     ASMMDB_EXPECT_READ_ERROR(reader.parse(&l, &in, &why), "Error in parse xml: ... (column 3)");
//
// The statement must throw MSG_READ_ERROR_EXCEPTION (a reader's refusal,
// ASMMDB_READ_REFUSAL, is one) with exactly the text; a statement that
// returns, or ends in an internal error, is a failure.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ddb/asmmdb/asmmdb_msgs.h"
#include "platform/msg/msg_read_error.h"

#define ASMMDB_EXPECT_READ_ERROR(statement, text)                   \
    do {                                                            \
        try {                                                       \
            statement;                                              \
            ADD_FAILURE() << "no read error, expected: " << (text); \
        } catch (const MSG_READ_ERROR_EXCEPTION& e) {               \
            EXPECT_EQ(std::string(e.what()), std::string(text));    \
        }                                                           \
    } while (false)

// The 1-based line of the refusal `statement` throws (0: none, -1: no refusal).
#define ASMMDB_REFUSAL_LINE(statement)           \
    [&]() -> long {                              \
        try {                                    \
            statement;                           \
        } catch (const ASMMDB_READ_REFUSAL& e) { \
            return static_cast<long>(e.line());  \
        }                                        \
        return -1;                               \
    }()

// The statement must refuse its input (ASMMDB_READ_REFUSAL) with exactly
// the reason `text`.
#define ASMMDB_EXPECT_REFUSAL(statement, text)                     \
    do {                                                           \
        try {                                                      \
            statement;                                             \
            ADD_FAILURE() << "no refusal, expected: " << (text);   \
        } catch (const ASMMDB_READ_REFUSAL& e) {                   \
            EXPECT_EQ(std::string(e.reason()), std::string(text)); \
        }                                                          \
    } while (false)

// The same for a reason that starts with `prefix` (a reason that goes on
// with the parser's own words).
#define ASMMDB_EXPECT_REFUSAL_STARTING(statement, prefix)                                       \
    do {                                                                                        \
        try {                                                                                   \
            statement;                                                                          \
            ADD_FAILURE() << "no refusal, expected: " << (prefix);                              \
        } catch (const ASMMDB_READ_REFUSAL& e) {                                                \
            EXPECT_EQ(std::string(e.reason()).rfind(std::string(prefix), 0), 0u) << e.reason(); \
        }                                                                                       \
    } while (false)
