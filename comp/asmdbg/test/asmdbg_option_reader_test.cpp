// The flow option reader's rules, and the non-fatal check that applies them.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>

#include "comp/asmdbg/asmdbg_option_reader.h"
#include "comp/asmdbg/test/asmdbg_test_util.h"

namespace {

using ARGS = std::list<std::string>;
using OPTIONS = std::map<std::string, ARGS>;

struct READ_CASE {
    const char* what;
    ARGS arguments;
    OPTIONS options;    // what the reader holds when it reads
    std::string error;  // the internal error otherwise
};

const READ_CASE s_cases[] = {
    {"no arguments", {}, {}, ""},
    {"options with and without values", {"-fit", "a", "b", "-ffit"}, {{"fit", {"a", "b"}}, {"ffit", {}}}, ""},
    {"empty elements are skipped", {"", "-fit", "", "x"}, {{"fit", {"x"}}}, ""},
    {"a negative number is a value", {"-n", "-3", "-4.5"}, {{"n", {"-3", "-4.5"}}}, ""},
    {"an option given again starts over", {"-fit", "a", "-ffit", "-fit", "b"}, {{"fit", {"b"}}, {"ffit", {}}}, ""},
    {"a dash alone", {"-fit", "-"}, {}, "Unvalid Option \"-\""},
    {"a value before any option",
     {"fit"},
     {},
     "Value \"fit\" is not associated with any option/argument (did you forget the \"-\" ? )"},
    {"a negative number before any option",
     {"-1", "-fit"},
     {},
     "Value \"-1\" is not associated with any option/argument"},
};

TEST(AsmdbgOptionReader, ReadsByTheRules) {
    for (READ_CASE const& c : s_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(asmdbg_check_flow_arguments(c.arguments), c.error);
        if (!c.error.empty()) {
            ASMDBG_EXPECT_INTERNAL_ERROR(ASMDBG_OPTION_READER reader(c.arguments), c.error);
            continue;
        }
        ASMDBG_OPTION_READER const reader(c.arguments);
        for (auto const& [option, values] : c.options) {
            EXPECT_TRUE(reader.requested(option)) << option;
            ASSERT_NE(reader.option_value_list(option), nullptr) << option;
            EXPECT_EQ(*reader.option_value_list(option), values) << option;
            EXPECT_EQ(reader.has_value(option), !values.empty()) << option;
            EXPECT_EQ(reader.option_value(option), values.empty() ? "" : values.front()) << option;
        }
        EXPECT_FALSE(reader.requested("other"));
        EXPECT_EQ(reader.option_value_list("other"), nullptr);
        EXPECT_EQ(reader.option_value("other"), "");
    }
}

// The reader keeps its own copies: the caller's list may go.
TEST(AsmdbgOptionReader, OutlivesTheCallersList) {
    auto arguments = std::make_unique<ARGS>(ARGS{"-fit", "value"});
    ASMDBG_OPTION_READER const reader(*arguments);
    arguments.reset();
    EXPECT_EQ(reader.option_value("fit"), "value");
}

}  // namespace
