// The number parser against the C library calls whose readings its rules
// stand for, on the inputs where readers differ.
#include "platform/gen/gen_number.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Each of the three family tests runs through this whole table, so a new entry is checked against
// every reader at once. Many entries stop a reader midway: strtol in base 16 reads "0x" as 0 with
// one byte used, and in base 0 it reads "08" as an octal 0 and stops before the 8.
const char* const s_inputs[] = {
    "42",
    " 42",
    "\t\n-7",
    "+5",
    "+-5",
    "-+5",
    "--5",
    "0x1F",
    "0X1f",
    "-0x10",
    "0x",
    "0xg",
    "010",
    "08",
    "0",
    "-0",
    "1e5",
    "12abc",
    "42 ",
    "",
    " ",
    "-",
    "+",
    "9223372036854775807",
    "9223372036854775808",
    "-9223372036854775808",
    "-9223372036854775809",
    "99999999999999999999",
    "-99999999999999999999",
    "18446744073709551615",
    "18446744073709551616",
    "-1",
    "2147483647",
    "2147483648",
    "-2147483649",
    "inf",
    "-INF",
    "infinity",
    "+Infinity",
    "nan",
    "-nan",
    "NaN(12)",
    "nanx",
    "1e400",
    "-1e400",
    "1e-400",
    "-1e-400",
    "0x1.8p3",
    "-0x1p-2",
    "0x1p99999",
    "0x.8",
    "0x.",
    "0x-1p0",
    "-0x-1",
    "0x+1",
    "0xinf",
    "0x-nan",
    "1e-310",
    "1e-39",
    "0x1p-1074",
    "0x1p-149",
    "4.9406564584124654e-324",
    "1.4e-45",
    ".5",
    "5.",
    ".",
    "1e",
    "1e+",
    "1.5e+3x",
    "3.4028236e38",
    "1e39",
    "1e-46",
    "  +.5e-2 ",
    "0.000e99999",
    "1,5",
    "\xd9\xa3",
};

// What a library call reported, in the terms of GEN_NUMBER, so that one comparison serves all the
// value types.
struct OLD {
    // Where long double has a 64-bit significand, as on x86-64 Linux, every 64-bit integer is held
    // exactly. A plain double would make 9223372036854775807 and 9223372036854775808 compare
    // equal.
    long double m_wide = 0;  // integers and floats alike
    std::size_t m_used = 0;
    GEN_NUMBER_STATUS m_status = GEN_NUMBER_STATUS::NO_NUMBER;
};

// The reading of one old call: value, bytes used, and what it reported.
template <class T>
OLD c_call(const char* text, const std::function<T(const char*, char**)>& call) {
    OLD old;
    char* end = nullptr;
    // The strto functions leave errno alone on success, so an ERANGE from an earlier input would
    // otherwise be taken for this one's.
    errno = 0;
    const T v = call(text, &end);
    old.m_wide = static_cast<long double>(v);
    old.m_used = static_cast<std::size_t>(end - text);
    // An unmoved end pointer is tested first, so OUT_OF_RANGE from here always has m_used above 0.
    // The value is kept in that case too: strtoll on "9223372036854775808" gives LLONG_MAX with 19
    // bytes used.
    old.m_status = end == text       ? GEN_NUMBER_STATUS::NO_NUMBER
                   : errno == ERANGE ? GEN_NUMBER_STATUS::OUT_OF_RANGE
                                     : GEN_NUMBER_STATUS::OK;
    return old;
}

// The same record for the std::sto functions, which report failure by throwing. A throw delivers
// neither value nor count, so m_wide and m_used stay 0, and expect_same reads OUT_OF_RANGE with
// m_used 0 as "nothing more to compare".
template <class T>
OLD std_call(const char* text, const std::function<T(const std::string&, std::size_t*)>& call) {
    OLD old;
    try {
        std::size_t used = 0;
        old.m_wide = static_cast<long double>(call(text, &used));
        old.m_used = used;
        old.m_status = GEN_NUMBER_STATUS::OK;
    } catch (const std::invalid_argument&) {
        old.m_status = GEN_NUMBER_STATUS::NO_NUMBER;
    } catch (const std::out_of_range&) {
        old.m_status = GEN_NUMBER_STATUS::OUT_OF_RANGE;
    }
    return old;
}

// Checks the status first, then the byte count and value as far as the library call supplied them.
template <class T>
void expect_same(const char* name, const char* text, const GEN_NUMBER<T>& got, const OLD& old) {
    const std::string where = std::string(name) + " on \"" + text + "\"";
    EXPECT_EQ(got.m_status, old.m_status) << where;
    if (old.m_status == GEN_NUMBER_STATUS::NO_NUMBER) return;
    if (old.m_status == GEN_NUMBER_STATUS::OK || old.m_used != 0) {
        EXPECT_EQ(got.m_used, old.m_used) << where;
    }
    const long double v = static_cast<long double>(got.m_value);
    // NaN is unequal even to itself, so only its kind and sign can be compared.
    if (std::isnan(old.m_wide)) {
        EXPECT_TRUE(std::isnan(v)) << where;
        EXPECT_EQ(std::signbit(v), std::signbit(old.m_wide)) << where;
    } else if (old.m_status == GEN_NUMBER_STATUS::OK || old.m_used != 0) {
        EXPECT_EQ(v, old.m_wide) << where;
        // 0.0 == -0.0 holds, so the sign needs its own check for inputs such as "-0" and
        // "-1e-400".
        EXPECT_EQ(std::signbit(v), std::signbit(old.m_wide)) << where;
    }
}

GEN_NUMBER_RULES c_rules(int base) { return gen_number_rules_strtol(base); }

TEST(GenNumber, StrtolFamilyReadings) {
    for (const char* text : s_inputs) {
        // The base decides how a prefix is read: "010" is 10 in base 10, 16 in base 16 and 8 in
        // base 0, where the leading 0 selects octal.
        for (int base : {10, 16, 0}) {
            const std::string name = "strtol base " + std::to_string(base);
            expect_same(name.c_str(), text, gen_parse_number<long>(text, c_rules(base)),
                        c_call<long>(text, [base](const char* s, char** e) { return std::strtol(s, e, base); }));
        }
        expect_same("strtoll", text, gen_parse_number<long long>(text, c_rules(10)),
                    c_call<long long>(text, [](const char* s, char** e) { return std::strtoll(s, e, 10); }));
        GEN_NUMBER_RULES unsigned_rules = c_rules(10);
        // strtoul accepts a minus sign and negates modulo 2^N, so "-1" gives ULONG_MAX without a
        // range error. The parser needs this rule to match it.
        unsigned_rules.m_unsigned_negation = true;
        expect_same("strtoul", text, gen_parse_number<unsigned long>(text, unsigned_rules),
                    c_call<unsigned long>(text, [](const char* s, char** e) { return std::strtoul(s, e, 10); }));
    }
}

// One set of rules serves both types; the range comes from the type asked for. "1e39" is an
// ordinary double but lies beyond the largest float, about 3.4e38.
TEST(GenNumber, StrtodFamilyReadings) {
    const GEN_NUMBER_RULES rules = gen_number_rules_strtod();
    for (const char* text : s_inputs) {
        expect_same("strtod", text, gen_parse_number<double>(text, rules),
                    c_call<double>(text, [](const char* s, char** e) { return std::strtod(s, e); }));
        expect_same("strtof", text, gen_parse_number<float>(text, rules),
                    c_call<float>(text, [](const char* s, char** e) { return std::strtof(s, e); }));
    }
}

// stoi narrows to int, so "2147483648" must be out of range even where long could hold it.
TEST(GenNumber, StoFamilyReadings) {
    const GEN_NUMBER_RULES rules = gen_number_rules_sto();
    for (const char* text : s_inputs) {
        expect_same("stoi", text, gen_parse_number<int>(text, rules),
                    std_call<int>(text, [](const std::string& s, std::size_t* used) { return std::stoi(s, used); }));
        expect_same("stof", text, gen_parse_number<float>(text, rules),
                    std_call<float>(text, [](const std::string& s, std::size_t* used) { return std::stof(s, used); }));
    }
}

// The default rules are from_chars' own, over the whole text.
TEST(GenNumber, DefaultRulesAreFromCharsOverTheWholeText) {
    // TRAILING keeps the number read so far: "0x10" gives 0, stopping at the x, and "42 " gives
    // 42. OUT_OF_RANGE leaves the value 0 here, unlike the clamped result of strtol. INT_MIN is
    // written as a difference because 2147483648 is no int literal.
    const struct {
        const char* text;
        GEN_NUMBER_STATUS status;
        int value;
    } cases[] = {
        {"42", GEN_NUMBER_STATUS::OK, 42},
        {"-42", GEN_NUMBER_STATUS::OK, -42},
        {" 42", GEN_NUMBER_STATUS::NO_NUMBER, 0},
        {"+42", GEN_NUMBER_STATUS::NO_NUMBER, 0},
        {"0x10", GEN_NUMBER_STATUS::TRAILING, 0},
        {"42 ", GEN_NUMBER_STATUS::TRAILING, 42},
        {"2147483648", GEN_NUMBER_STATUS::OUT_OF_RANGE, 0},
        {"-2147483648", GEN_NUMBER_STATUS::OK, -2147483647 - 1},
        {"", GEN_NUMBER_STATUS::NO_NUMBER, 0},
        {"-", GEN_NUMBER_STATUS::NO_NUMBER, 0},
    };
    for (const auto& c : cases) {
        const GEN_NUMBER<int> n = gen_parse_number<int>(c.text);
        EXPECT_EQ(n.m_status, c.status) << c.text;
        EXPECT_EQ(n.m_value, c.value) << c.text;
    }
    // Without m_unsigned_negation a minus sign does not start an unsigned number.
    EXPECT_EQ(gen_parse_number<unsigned>("-1").m_status, GEN_NUMBER_STATUS::NO_NUMBER);
    EXPECT_EQ(gen_parse_number<double>("1e400").m_status, GEN_NUMBER_STATUS::OUT_OF_RANGE);
    EXPECT_EQ(gen_parse_number<double>("0x1p3").m_status, GEN_NUMBER_STATUS::TRAILING);
    // 1e-310 lies below the smallest normal double, about 2.2e-308, yet counts as in range under
    // these rules.
    const GEN_NUMBER<double> subnormal = gen_parse_number<double>("1e-310");
    EXPECT_EQ(subnormal.m_status, GEN_NUMBER_STATUS::OK);
    EXPECT_EQ(subnormal.m_value, 1e-310);
    // A view that is not terminated ends where it ends.
    const std::string_view part = std::string_view("123456").substr(0, 3);
    // Reading on past the view would give 123456.
    EXPECT_EQ(gen_parse_number<int>(part).m_value, 123);
}

}  // namespace
