// Test helper: expect a statement to end in an internal error.
//
//     MSG_EXPECT_INTERNAL_ERROR(net.erase(7), "CDB_RE", "m_network->is_root(root_id)");
//     MSG_EXPECT_INTERNAL_ERROR_IN(record.get_int_data(key, &v), "CDB_ATOM",
//                                  "key >= CGA_OBJECT_INT_DATA_BEGIN && key < CGA_OBJECT_INT_DATA_MAX",
//                                  "h/cdb_atom_pll_internal_parameters_members_auto");
//
// The statement must throw MSG_INTERNAL_ERROR_EXCEPTION (what
// MSG_INTERNAL_ERROR::report raises) with exactly the condition text; the
// module tag and the reporting unit are checked when they are given (a null
// module or unit is not checked). A statement that returns is a failure.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/msg/msg_internal_error.h"

inline void msg_expect_internal_error_matches(const MSG_INTERNAL_ERROR_EXCEPTION& e, const std::string& text,
                                              const char* module, const char* unit) {
    EXPECT_EQ(e.get_condition_text(), text);
    if (module != nullptr) {
        EXPECT_EQ(e.get_module_tag(), std::string(module));
    }
    if (unit != nullptr) {
        EXPECT_EQ(e.get_source_unit(), std::string(unit));
    }
}

#define MSG_EXPECT_INTERNAL_ERROR_IN(statement, module, text, unit)         \
    do {                                                                    \
        try {                                                               \
            statement;                                                      \
            ADD_FAILURE() << "no internal error, expected: " << (text);     \
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {                   \
            msg_expect_internal_error_matches(e, (text), (module), (unit)); \
        }                                                                   \
    } while (false)

#define MSG_EXPECT_INTERNAL_ERROR(statement, module, text) \
    MSG_EXPECT_INTERNAL_ERROR_IN(statement, module, text, static_cast<const char*>(nullptr))
