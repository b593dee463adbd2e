#include "platform/zoltra/zoltra_fmt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ZoltraFmtSprintf, FittingArgumentsGiveThePrintfResult) {
    EXPECT_EQ(ZOLTRA::fmt_sprintf("Unsupported family %d", 29), "Unsupported family 29");
    EXPECT_EQ(ZOLTRA::fmt_sprintf("Failed to get iterm. Port position %d  > fanin size %lu", 7, 3ul),
              "Failed to get iterm. Port position 7  > fanin size 3");
    EXPECT_EQ(ZOLTRA::fmt_sprintf("Atom BCM key (%s) not supported", std::string("LUT")),
              "Atom BCM key (LUT) not supported");
    EXPECT_EQ(ZOLTRA::fmt_sprintf("no conversions"), "no conversions");
}

TEST(ZoltraFmtSprintf, MismatchGivesTheErrorTextByteForByte) {
    struct CASE {
        std::string got;
        std::string want;
    };
    char const* null_text = nullptr;
    CASE const cases[] = {
        // Two conversions, one argument.
        {ZOLTRA::fmt_sprintf("Tried to change atom with ID %d to %d", 12),
         "ERROR: args not compatible with format string\n"
         "format: Tried to change atom with ID %d to %d\n"
         "arg[0]: 12\n"},
        // Several arguments, each in fmt's default presentation.
        {ZOLTRA::fmt_sprintf("%d %d %d", 1, std::string("two"), 2.5),
         "ERROR: args not compatible with format string\n"
         "format: %d %d %d\n"
         "arg[0]: 1\n"
         "arg[1]: two\n"
         "arg[2]: 2.5\n"},
        // No arguments: only the two header lines. The braces of the format are copied verbatim.
        {ZOLTRA::fmt_sprintf("{} %s"),
         "ERROR: args not compatible with format string\n"
         "format: {} %s\n"},
        // An argument that cannot be shown: its line says so and the others still print.
        {ZOLTRA::fmt_sprintf("%s %d %d", null_text, 4),
         "ERROR: args not compatible with format string\n"
         "format: %s %d %d\n"
         "arg[0]: (unprintable)\n"
         "arg[1]: 4\n"},
    };
    for (CASE const& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
