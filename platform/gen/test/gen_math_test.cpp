// Overflow-checked integer helpers and exact fractions.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "platform/gen/big_fraction.h"
#include "platform/gen/big_time.h"
#include "platform/gen/gen_math.h"

TEST(GenMath, ProductsAndSumsReportOverflowWithoutClearingTheFlag) {
    bool overflow = false;
    EXPECT_EQ(GEN_MATH::multiply_of<long long>(-3, 1LL << 40, overflow), -(3LL << 40));
    EXPECT_FALSE(overflow);
    // 2^32 * 2^31 is 2^63, one more than LLONG_MAX.
    GEN_MATH::multiply_of<long long>(1LL << 32, 1LL << 31, overflow);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(GEN_MATH::multiply_of<long long>(2, 3, overflow), 6);
    EXPECT_TRUE(overflow);  // a later product that fits leaves the flag set
    // The flag has to be reset by hand, or the next check would pass on the old overflow. Negating
    // LLONG_MIN also gives 2^63.
    overflow = false;
    GEN_MATH::multiply_of<long long>(LLONG_MIN, -1, overflow);
    EXPECT_TRUE(overflow);
}

TEST(GenMath, FractionsReduceAndAdd) {
    struct CASE {
        long long n, d, rn, rd;
    };
    // Signs stay where they were, so 6/-8 becomes 3/-4 and the denominator may be negative. A zero
    // denominator leaves the pair alone: 5/0 does not become 1/0. The LLONG_MIN rows matter
    // because its magnitude, 2^63, does not fit in long long.
    const CASE reduce[] = {{6, 8, 3, 4},
                           {-6, 8, -3, 4},
                           {6, -8, 3, -4},
                           {0, 5, 0, 1},
                           {5, 0, 5, 0},
                           {LLONG_MIN, 2, LLONG_MIN / 2, 1},
                           {LLONG_MIN, LLONG_MIN, -1, -1}};
    for (const CASE& c : reduce) {
        // gcd_simplify reduces its arguments in place, so it works on copies and the messages can
        // still show the input.
        long long n = c.n, d = c.d;
        GEN_MATH::gcd_simplify<long long>(n, d);
        EXPECT_EQ(n, c.rn) << c.n << "/" << c.d;
        EXPECT_EQ(d, c.rd) << c.n << "/" << c.d;
    }

    bool overflow = false;
    long long n = 0, d = 0;
    GEN_MATH::add_fractions_of<long long>(1, 2, 1, 3, n, d, overflow);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(d, 6);
    GEN_MATH::add_fractions_of<long long>(1, 4, 1, 4, n, d, overflow);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(d, 2);
    GEN_MATH::add_fractions_of<long long>(1, 2, -1, 2, n, d, overflow);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d, 1);
    EXPECT_FALSE(overflow);
    // The denominators are odd and differ by 2, so they share no factor. The reduced sum needs a
    // denominator near 2^124, which no order of reduction can bring into range.
    GEN_MATH::add_fractions_of<long long>(1, (1LL << 62) - 1, 1, (1LL << 62) - 3, n, d, overflow);
    EXPECT_TRUE(overflow);
}

TEST(GenMath, BigFractionAndFrequencyPeriod) {
    const BIG_FRACTION half(1, 2);
    EXPECT_TRUE(half.is_exact());
    EXPECT_EQ(half.get_value(), 0.5);
    // A fraction made from a double keeps the value itself and shows denominator 0, which marks it
    // as not exact.
    const BIG_FRACTION approx(0.3);
    EXPECT_FALSE(approx.is_exact());
    EXPECT_EQ(approx.get_denominator(), 0);
    EXPECT_EQ(approx.get_value(), 0.3);
    EXPECT_FALSE(BIG_FRACTION(4, 0).is_exact());

    // 1234 is an arbitrary start value: an invalid or default frequency must leave the output as
    // it was.
    int period = 1234;
    BIG_FREQUENCY::BIG_INVALID_FREQUENCY.compute_period(&period);
    EXPECT_EQ(period, 1234);
    BIG_FREQUENCY().compute_period(&period);
    EXPECT_EQ(period, 1234);
    // The period is 10^12 / frequency, here 10^12 / 250000000 = 4000. For frequency 1 the quotient
    // exceeds int and is held at INT_MAX.
    BIG_FREQUENCY(250000000).compute_period(&period);
    EXPECT_EQ(period, 4000);
    BIG_FREQUENCY(1).compute_period(&period);
    EXPECT_EQ(period, INT_MAX);
}

// A time's storage number is whole picoseconds cut to 32 bits; its raw text
// is the value as held.
TEST(GenMath, TimeStorageNumbersAndRawTexts) {
    struct CASE {
        BIG_TIME time;
        std::uint32_t storage;
        const char* raw;
    };
    // 1500e-3 is 1.5 and is cut to 1, not rounded to 2. 0x100000001 is 2^32 + 1, whose low 32 bits
    // are 1. The raw text keeps number and exponent apart, so 3e3 is not written as 3000.
    const CASE cases[] = {
        {BIG_TIME(1000), 1000u, "1000"},
        {BIG_TIME(3, 3), 3000u, "3e3"},
        {BIG_TIME(1500, -3), 1u, "1500e-3"},
        {BIG_TIME(0x100000001LL), 1u, "4294967297"},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(c.time.get_unit_category(), 0);
        EXPECT_EQ(c.time.get_storage_number(), c.storage) << c.raw;
        EXPECT_EQ(c.time.to_raw_string(), c.raw);
    }
}
