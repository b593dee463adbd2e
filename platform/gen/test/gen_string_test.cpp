// String helpers: ASCII case and strcmp-like comparisons.
#include "platform/gen/gen_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the text helpers against fixed tables: case changes on characters and whole strings,
// comparisons with and without case, number reading, and quoting for Tcl. The comparisons promise
// only the sign of their result, so sign() reduces it to -1, 0 or 1 before it is compared; -7, for
// example, gives 0 - 1 = -1. Null text is a valid input to the comparisons, the empty test and the
// number readers, and has rows of its own there. The cases share no state and can run in any
// order.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(GenString, CharCase) {
    EXPECT_EQ(gen_tolower('A'), 'a');
    EXPECT_EQ(gen_tolower('Z'), 'z');
    EXPECT_EQ(gen_tolower('a'), 'a');
    EXPECT_EQ(gen_tolower('0'), '0');
    // '@' (64) and '[' (91) are the neighbours of 'A' (65) and 'Z' (90). A range check that is off
    // by one would change them.
    EXPECT_EQ(gen_tolower('@'), '@');
    EXPECT_EQ(gen_tolower('['), '[');
    EXPECT_EQ(gen_toupper('a'), 'A');
    EXPECT_EQ(gen_toupper('z'), 'Z');
    // The same edges for lower case: '`' (96) lies just before 'a' and '{' (123) just after 'z'.
    EXPECT_EQ(gen_toupper('`'), '`');
    EXPECT_EQ(gen_toupper('{'), '{');
    EXPECT_EQ(gen_ascii_tolower('Q'), 'q');
    // Bytes above 127 are not letters here, whatever the locale.
    EXPECT_EQ(gen_tolower(static_cast<char>(0xC4)), static_cast<char>(0xC4));
    EXPECT_EQ(gen_toupper(static_cast<char>(0xE4)), static_cast<char>(0xE4));
}

TEST(GenString, StringCaseInPlace) {
    std::string s = "Lab_Cell[3]/Q~Reg0";
    std::string& r = gen_tolower(s);
    // The result refers to the argument itself, so the string is changed in place and no copy is
    // made.
    EXPECT_EQ(&r, &s);
    EXPECT_EQ(s, "lab_cell[3]/q~reg0");
    gen_toupper(s);
    EXPECT_EQ(s, "LAB_CELL[3]/Q~REG0");
    gen_ascii_tolower(s);
    EXPECT_EQ(s, "lab_cell[3]/q~reg0");
    // The literal is split because a hex escape takes every hex digit that follows: "\x9FE" would
    // be read as one escape, not as the byte 9F and the letter E.
    std::string utf8 =
        "Gr\xC3\x96\xC3\x9F"
        "E";
    gen_tolower(utf8);
    EXPECT_EQ(utf8,
              "gr\xC3\x96\xC3\x9F"
              "e");
    std::string empty;
    EXPECT_EQ(gen_toupper(empty), "");
    std::string value = "fast_\xC3\xa4x";
    EXPECT_EQ(&stl_toupper(value), &value);
    EXPECT_EQ(value, "FAST_\xC3\xa4X");
}

struct CMP_CASE {
    const char* a;
    const char* b;
    // Expected sign when bytes are compared as they are; upper case sorts before lower case, so
    // "abc" against "ABC" gives 1.
    int strcmp_sign;
    // Expected sign when letter case is ignored. "abc" against "ABD" gives -1 here, from 'c'
    // before 'd', although the plain comparison gives 1.
    int stricmp_sign;
};

class GenStringCompare : public ::testing::TestWithParam<CMP_CASE> {};

TEST_P(GenStringCompare, Signs) {
    const CMP_CASE& c = GetParam();
    EXPECT_EQ(sign(gen_strcmp(c.a, c.b)), c.strcmp_sign);
    // Swapping the arguments must flip the sign, so each row checks both orders.
    EXPECT_EQ(sign(gen_strcmp(c.b, c.a)), -c.strcmp_sign);
    EXPECT_EQ(sign(gen_stricmp(c.a, c.b)), c.stricmp_sign);
    EXPECT_EQ(sign(gen_stricmp(c.b, c.a)), -c.stricmp_sign);
}

// Null equals null and sorts before every text, even the empty one. The row with byte 80 needs
// unsigned comparison: 128 is above 127, but as a signed char it would be -128 and sort first.
INSTANTIATE_TEST_SUITE_P(Table, GenStringCompare,
                         ::testing::Values(CMP_CASE{"abc", "abc", 0, 0}, CMP_CASE{"abc", "ABC", 1, 0},
                                           CMP_CASE{"Speed", "speed", -1, 0}, CMP_CASE{"abc", "abd", -1, -1},
                                           CMP_CASE{"abc", "ABD", 1, -1}, CMP_CASE{"ab", "abc", -1, -1},
                                           CMP_CASE{"", "", 0, 0}, CMP_CASE{"", "a", -1, -1},
                                           CMP_CASE{"a_b", "A[B", 1, 1},  // '_' (95) vs '[' (91); unfolded 'a' > 'A'
                                           CMP_CASE{"x\x80", "x\x7f", 1, 1},  // unsigned bytes
                                           CMP_CASE{"velmora_dsew.EXE", "velmora_dsew.exe", -1, 0},
                                           CMP_CASE{nullptr, nullptr, 0, 0}, CMP_CASE{nullptr, "", -1, -1},
                                           CMP_CASE{nullptr, "a", -1, -1}));

TEST(GenString, EmptyString) {
    EXPECT_TRUE(gen_is_empty_string(nullptr));
    EXPECT_TRUE(gen_is_empty_string(""));
    // A blank is content: only null and zero length count as empty.
    EXPECT_FALSE(gen_is_empty_string(" "));
    EXPECT_FALSE(gen_is_empty_string("x"));
}

}  // namespace

TEST(GenString, AtoiReadsLeadingNumberAndSaturates) {
    struct CASE {
        const char* text;
        int value;
    };
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit, so "  -7Y3" gives -7. Text without a leading number gives 0. The lowest int is
    // written as -2147483647 - 1 because 2147483648 does not fit an int before the minus is
    // applied.
    const CASE cases[] = {
        {"12", 12},
        {"  -7Y3", -7},
        {"+5", 5},
        {"I", 0},
        {"", 0},
        {nullptr, 0},
        {"0012", 12},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
        {"32768", 32768},
    };
    for (const CASE& c : cases) EXPECT_EQ(gen_atoi(c.text), c.value) << (c.text != nullptr ? c.text : "(null)");
}

TEST(GenString, StrtoQwordReadsWholeTextsInTheBase) {
    struct CASE {
        const char* text;
        int base;
        bool ok;
        std::uint64_t value;
    };
    // The whole text must be digits of the base, without a sign: "102" fails in base 2 because of
    // its last digit. 64 ones fill the result exactly, and 65 ones overflow and fail instead of
    // saturating as gen_atoi does.
    const CASE cases[] = {
        {"1000", 2, true, 8},
        {"0", 2, true, 0},
        {"1111111111111111111111111111111111111111111111111111111111111111", 2, true, UINT64_MAX},
        {"11111111111111111111111111111111111111111111111111111111111111111", 2, false, 0},
        {"102", 2, false, 0},
        {"ffffFFFFffffFFFF", 16, true, UINT64_MAX},
        {"", 2, false, 0},
        {nullptr, 2, false, 0},
        {"-1", 2, false, 0},
    };
    for (const CASE& c : cases) {
        // A start value that no row expects, so that a failed call which wrote to the output would
        // be noticed.
        std::uint64_t value = 77;
        EXPECT_EQ(gen_local_strtoQWORD(c.text, c.base, value), c.ok) << (c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(value, c.ok ? c.value : 77u) << (c.text != nullptr ? c.text : "(null)");
    }
}

TEST(GenString, TclWordKeepsTheTextOneWordOfOneCommand) {
    struct CASE {
        const char* text;
        const char* word;
    };
    // Braces are used where they suffice, as for "two words". A lone brace in the text would
    // unbalance them, so "x y{" gets a backslash before each special character instead. A tab
    // stays a real tab behind its backslash, while line ends become letter escapes.
    const CASE cases[] = {
        {"plain_name.v", "plain_name.v"},
        {"", "{}"},
        {"two words", "{two words}"},
        {"x y{", "x\\ y\\{"},
        // Line ends, vertical tabs and form feeds as escapes: a line end left
        // bare would end the command and run the rest as a command of its own.
        {"a{\nexit", "a\\{\\nexit"},
        {"}\r\v\f\tz", "\\}\\r\\v\\f\\\tz"},
    };
    for (const CASE& c : cases) EXPECT_EQ(gen_tcl_word(c.text), c.word) << c.text;
}
