// Two-way name tables: the immutable enumeration table and the growable
// string-to-enumeration map with its glob filter.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_string_enum_map.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_fsa_sys.h"

namespace {

// Enumerators 0 to 2 serve as ordinary keys and 9 as the fallback. The gap between them leaves
// values such as 5 that the enum can hold but that have no enumerator.
enum TEST_ENUM { A = 0, B = 1, C = 2, INVALID_VALUE = 9 };
using PAIRS = std::vector<std::pair<TEST_ENUM, std::string>>;

TEST(TdbFsa, LooksUpBothWaysAndFallsBackToTheInvalidPair) {
    const TDB_FSA<TEST_ENUM> fsa(INVALID_VALUE, "none", {{A, "a"}, {B, "b"}});
    EXPECT_EQ(fsa.lookup_enum("b"), B);
    EXPECT_EQ(fsa.lookup_enum("B"), INVALID_VALUE);
    // "none" is not listed here, so this is an ordinary miss. The caller gets the same answer as
    // for an unknown or null name.
    EXPECT_EQ(fsa.lookup_enum("none"), INVALID_VALUE);
    EXPECT_EQ(fsa.lookup_enum(nullptr), INVALID_VALUE);
    EXPECT_STREQ(fsa.lookup_string(A), "a");
    EXPECT_STREQ(fsa.lookup_string(static_cast<TEST_ENUM>(5)), "none");

    // The invalid pair itself may be listed.
    const TDB_FSA<TEST_ENUM> with_invalid(INVALID_VALUE, "none", {{A, "a"}, {INVALID_VALUE, "none"}});
    EXPECT_EQ(with_invalid.lookup_enum("none"), INVALID_VALUE);
    EXPECT_STREQ(with_invalid.lookup_string(INVALID_VALUE), "none");

    // Many pairs: the tables are sized once, every pair is found.
    std::vector<std::pair<int, std::string>> many;
    for (int i = 0; i < 500; ++i) many.emplace_back(i, "n" + std::to_string(i));
    // The fallback pair (-1, "") equals none of the 500 listed pairs, so a missed lookup in either
    // direction fails the comparison below.
    const TDB_FSA<int> large(-1, "", many);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(large.lookup_enum(many[i].second.c_str()), i);
        EXPECT_EQ(large.lookup_string(i), many[i].second);
    }
}

TEST(TdbFsa, InconsistentPairListsAreInternalErrors) {
    struct CASE {
        PAIRS pairs;
        const char* text;
    };
    // Each row breaks one rule: a value listed twice, a string listed twice, the invalid value
    // with another string, and the invalid string with another value. The text is the condition
    // expected in the error.
    for (const CASE& c : std::vector<CASE>{
             {{{A, "a"}, {A, "x"}}, "it.second"},
             {{{A, "a"}, {B, "a"}}, "m_string_to_enum.insert(str.c_str(), val.first).second"},
             {{{INVALID_VALUE, "other"}}, "m_def_string == val.second"},
             {{{C, "none"}}, "m_def_enum == val.first"},
         }) {
        MSG_EXPECT_INTERNAL_ERROR_IN(TDB_FSA<TEST_ENUM>(INVALID_VALUE, "none", c.pairs), DD_MODULE_TAG, c.text,
                                     "h/tdb_fsa_sys");
    }
}

TEST(DcalcStringEnumMap, AddLookUpAndClear) {
    DCALC_STRING_ENUM_MAP map;
    map.add(5, "fast");
    map.add(2, "slow");
    EXPECT_EQ(map.size(), 2);
    // The default follows the latest add: 5 came first, then 2, so it is 2.
    EXPECT_EQ(map.get_default(), 2);
    EXPECT_EQ(map.get_string_at_index(0), "fast");
    EXPECT_EQ(map.get_enum_at_index(1), 2);
    EXPECT_EQ(map.get_strings(), (std::vector<std::string>{"fast", "slow"}));
    EXPECT_EQ(map.get_enums(), (std::vector<int>{5, 2}));
    EXPECT_EQ(map.get_string(5), "fast");
    EXPECT_EQ(map.get_enum("slow"), 2);
    EXPECT_TRUE(map.exists("fast"));
    EXPECT_FALSE(map.exists("FAST"));
    EXPECT_TRUE(map.exists(2));
    EXPECT_FALSE(map.exists(3));

    testing::internal::CaptureStdout();
    map.print();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "fast\nslow\n");

    const char* unit = "ddb/dcalc/dcalc_bcm_timing_common";
    // Each rejected add collides on one side only: 5 is taken but "other" is new, then 7 is new
    // but "slow" is taken. This exercises the two checks separately.
    MSG_EXPECT_INTERNAL_ERROR_IN(map.add(5, "other"), "DCALC", "!exists(e)", unit);
    MSG_EXPECT_INTERNAL_ERROR_IN(map.add(7, "slow"), "DCALC", "!exists(string)", unit);
    MSG_EXPECT_INTERNAL_ERROR_IN(map.get_string(3), "DCALC", "exists(e)", unit);
    // A failed lookup by name prints a line before raising the error, so the capture has to
    // surround the call.
    testing::internal::CaptureStdout();
    MSG_EXPECT_INTERNAL_ERROR_IN(map.get_enum("medium"), "DCALC", "invalid enum", unit);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "enum medium is not valid\n");
    EXPECT_EQ(map.size(), 2);

    map.clear();
    EXPECT_EQ(map.size(), 0);
    EXPECT_FALSE(map.exists("fast"));
    // Adding the same pair again would trip the duplicate checks if clear had left either the
    // value or the string behind.
    map.add(5, "fast");
    EXPECT_EQ(map.get_enum("fast"), 5);
}

TEST(DcalcStringEnumMap, FilterMatchesGlobsWithoutRegardToCase) {
    DCALC_STRING_ENUM_MAP map;
    map.add(5, "fast");
    map.add(2, "slow");
    map.add(9, "Fastest");
    struct CASE {
        const char* pattern;
        std::vector<int> matched;  // in the value table's order
    };
    // A pattern must cover the whole string: "[fs]ast" matches "fast" but not "Fastest", while
    // "F*" ignores case and takes both, giving 5 and 9.
    for (const CASE& c : std::vector<CASE>{
             {"F*", {5, 9}}, {"x*", {}}, {"*", {2, 5, 9}}, {"?low", {2}}, {"[fs]ast", {5}}, {"FASTEST", {9}}}) {
        DCALC_STRING_ENUM_MAP target;
        EXPECT_EQ(map.filter(c.pattern, target), !c.matched.empty()) << c.pattern;
        // Small values hash to their own buckets: the order is by value.
        EXPECT_EQ(target.get_enums(), c.matched) << c.pattern;
        for (int e : c.matched) EXPECT_EQ(target.get_string(e), map.get_string(e));
        // "x*" matches nothing, and calling back() on an empty vector is undefined.
        if (!c.matched.empty()) {
            EXPECT_EQ(target.get_default(), c.matched.back());
        }
    }
    DCALC_STRING_ENUM_MAP target;
    // The filter adds to what the target already holds. With 5 present, matching "fast" raises the
    // duplicate error, and using the map as its own target fails the same way.
    target.add(5, "fast");
    MSG_EXPECT_INTERNAL_ERROR_IN(map.filter("f*", target), "DCALC", "!exists(e)", nullptr);
    MSG_EXPECT_INTERNAL_ERROR_IN(map.filter("*", map), "DCALC", "!exists(e)", nullptr);
}

}  // namespace
