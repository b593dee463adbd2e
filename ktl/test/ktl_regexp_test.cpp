#include "ktl/ktl_regexp.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t NONE = KTL_REGEXP::not_found();

std::size_t search_all(KTL_REGEXP& re, const std::string& text, std::size_t start = 0) {
    return re.search(text.c_str(), start, text.size());
}

// Perl syntax with POSIX classes and the class escapes; a partial match suffices
// and anchors restrict it.
TEST(KtlRegexp, SearchFindsTheFirstMatchPosition) {
    struct CASE {
        const char* pattern;
        const char* text;
        std::size_t expected;
    };
    const CASE cases[] = {
        {"test_transitions", "test_transitions:cell_rise,cell_fall", 0},
        {"^test_transitions$", "test_transitions:cell_rise,cell_fall", NONE},
        {"pin_capacitance", "test_pin_capacitance:cell:pin", 5},
        {"[[:digit:]]+", "abc 42", 4},
        {"\\d\\s\\w", "x 1 y", 2},
        {"\\*\\w+", "  *D_NET n1", 2},
        {"b(?=c)", "ab bc", 3},
        {"nothing", "", NONE},
        {"", "", 0},
    };
    for (const CASE& c : cases) {
        KTL_REGEXP re(c.pattern, true);
        EXPECT_TRUE(re.is_valid()) << c.pattern;
        EXPECT_EQ(search_all(re, c.text), c.expected) << c.pattern << " in " << c.text;
    }
}

TEST(KtlRegexp, CaseFlagAndStartPosition) {
    KTL_REGEXP sensitive("ab", true);
    KTL_REGEXP insensitive("ab", false);
    EXPECT_EQ(search_all(sensitive, "xAB"), NONE);
    EXPECT_EQ(search_all(insensitive, "xAB"), 1u);

    // A later start finds a later match, reported in the whole text's positions;
    // an anchor still sees the text before the start.
    KTL_REGEXP re("ab");
    EXPECT_EQ(search_all(re, "ab ab", 1), 3u);
    KTL_REGEXP anchored("^ab");
    EXPECT_EQ(search_all(anchored, "ab ab", 3), NONE);
    KTL_REGEXP word("\\bab");
    EXPECT_EQ(search_all(word, "xab ab", 1), 4u);
    EXPECT_EQ(search_all(re, "ab", 3), NONE);

    // The length bounds the searched text.
    const char text[] = "xxab";
    EXPECT_EQ(re.search(text, 0, 3), NONE);
    EXPECT_EQ(re.search(text, 0, 4), 2u);
}

TEST(KtlRegexp, GroupsOfTheLastMatch) {
    KTL_REGEXP re("(\\*\\w+)\\s+(.*)(x)?", true);
    const std::string line = "*DESIGN \"top\" ";
    ASSERT_EQ(search_all(re, line), 0u);
    EXPECT_EQ(re.group(0), std::make_pair(std::size_t{0}, line.size()));
    EXPECT_EQ(re.group(1), std::make_pair(std::size_t{0}, std::size_t{7}));
    EXPECT_EQ(re.group(2), std::make_pair(std::size_t{8}, line.size()));
    EXPECT_EQ(re.group(3), std::make_pair(NONE, NONE));  // took no part
    EXPECT_EQ(re.group(9), std::make_pair(NONE, NONE));  // no such group

    // A failed search forgets the previous match.
    EXPECT_EQ(search_all(re, "no key"), NONE);
    EXPECT_EQ(re.group(1), std::make_pair(NONE, NONE));
}

// A pattern that does not compile throws nothing and never matches.
TEST(KtlRegexp, InvalidPatternNeverMatches) {
    for (const char* pattern : {"(", "[a-", "a{2,1}", "*x", "(?<", "\\"}) {
        KTL_REGEXP re(pattern, true);
        EXPECT_FALSE(re.is_valid()) << pattern;
        EXPECT_EQ(search_all(re, pattern), NONE) << pattern;
        EXPECT_EQ(re.group(0), std::make_pair(NONE, NONE));
    }
    KTL_REGEXP null_pattern(static_cast<const char*>(nullptr));
    EXPECT_TRUE(null_pattern.is_valid());
}

// A search whose backtracking exceeds the engine's bounds is no match, not an
// exception.
TEST(KtlRegexp, RunawaySearchIsNoMatch) {
    KTL_REGEXP re("(a*)*b", true);
    ASSERT_TRUE(re.is_valid());
    const std::string text(64, 'a');
    EXPECT_EQ(search_all(re, text), NONE);
}

// The ECMAScript reading: anchors only at the ends of the text and '.' short
// of '\n' and '\r' (not of '\f'), where the Perl reading is multi-line and
// its '.' takes any character; whole-text matches either way.
TEST(KtlRegexp, EcmascriptReadingOfLinesAndDots) {
    struct CASE {
        const char* pattern;
        std::string text;
        bool ecmascript;  // full_match under the ECMAScript reading
        bool perl;        // full_match under the Perl reading
    };
    const CASE cases[] = {
        {"a.b", "a\nb", false, true},
        {"a.b", "a\rb", false, true},
        {"a.b", "a\fb", true, true},
        {"a[.]b", "a.b", true, true},
        {"a[.]b", "axb", false, false},
        {"a\\.b", "axb", false, false},
        {"[^]a.]+.", "bcx", true, true},
        {"[[:digit:].]+", "1.2", true, true},
        {"(.*)/x", "p\nq/x", false, true},
        {"a$\n", "a\n", false, true},
        {"a\n^b", "a\nb", false, true},
        {"^\\d+_h\\d+$", "12_h3", true, true},
        {"^\\d+_h\\d+$", "12_h3x", false, false},
        {"AB", "ab", false, false},
    };
    for (const CASE& c : cases) {
        KTL_REGEXP_OPTIONS how;
        how.m_ecmascript = true;
        const KTL_REGEXP ecma(c.pattern, how);
        const KTL_REGEXP perl(std::string_view(c.pattern), KTL_REGEXP_OPTIONS());
        ASSERT_TRUE(ecma.is_valid()) << c.pattern;
        EXPECT_EQ(ecma.full_match(c.text), c.ecmascript) << c.pattern;
        EXPECT_EQ(perl.full_match(c.text), c.perl) << c.pattern;
    }
}

TEST(KtlRegexp, FullMatchOptionsGroupsAndOutcomes) {
    KTL_REGEXP_OPTIONS how;
    how.m_ecmascript = true;
    how.m_ignore_case = true;
    const KTL_REGEXP path("(.*)/ddb_([^/]+)_end(x)?", how);
    std::string_view groups[5] = {"stale", "stale", "stale", "stale", "stale"};
    ASSERT_TRUE(path.full_match("/a/b/DDB_w930_END", groups));
    EXPECT_EQ(groups[0], "/a/b/DDB_w930_END");
    EXPECT_EQ(groups[1], "/a/b");
    EXPECT_EQ(groups[2], "w930");
    EXPECT_TRUE(groups[3].empty());  // took no part
    EXPECT_TRUE(groups[4].empty());  // no such group
    EXPECT_FALSE(path.full_match("/a/b/ddb_w930_end/"));
    EXPECT_EQ(path.error_code(), 0);

    // Back-references: refused on request, otherwise matched.
    how.m_no_back_references = true;
    const KTL_REGEXP refused("(a)\\1", how);
    EXPECT_FALSE(refused.is_valid());
    EXPECT_NE(refused.error_code(), 0);
    EXPECT_FALSE(refused.full_match("aa"));
    EXPECT_TRUE(KTL_REGEXP(std::string_view("(a)\\1"), KTL_REGEXP_OPTIONS()).full_match("aa"));

    // A runaway match is told apart from no match.
    const KTL_REGEXP runaway(std::string_view("(a*)*b"), KTL_REGEXP_OPTIONS());
    EXPECT_EQ(runaway.full_match_outcome(std::string(64, 'a')), KTL_REGEXP_OUTCOME::GAVE_UP);
    EXPECT_EQ(runaway.full_match_outcome("aab"), KTL_REGEXP_OUTCOME::MATCH);
    EXPECT_EQ(runaway.full_match_outcome("aac"), KTL_REGEXP_OUTCOME::NO_MATCH);
}

}  // namespace
