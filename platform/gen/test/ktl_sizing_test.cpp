// Hash-table sizing: next prime and 50 percent growth over the whole 32-bit range.
#include "platform/gen/ktl_sizing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Compares the table sizing functions with known primes and with a slow but simple primality test.
// The next-prime tables cover small values, numbers that fool common primality tests, and the top
// of the 32-bit range, where the answer stays at the largest prime that fits. The growth cases
// then build on next prime: a size is raised by half and taken to a prime, until it reaches that
// same limit.
bool trial_division_prime(std::uint64_t n) {
    if (n < 2) return false;
    // The product is formed in 64 bits: for n near 2^32, d reaches 65536, whose square would wrap
    // to 0 in 32 bits and keep the loop going. The comparison includes equality so that squares of
    // primes are caught, as 9 is at d = 3.
    for (std::uint64_t d = 2; d * d <= n; ++d) {
        if (n % d == 0) return false;
    }
    return true;
}

struct PRIME_CASE {
    unsigned n;
    // The smallest prime not below n, so a prime gives itself. Where no such prime fits in 32 bits
    // it is 4294967291.
    unsigned next_prime;
};

class KtlSizingNextPrime : public ::testing::TestWithParam<PRIME_CASE> {};

TEST_P(KtlSizingNextPrime, Table) {
    EXPECT_EQ(ktl_hash_lite_get_next_prime(GetParam().n), GetParam().next_prime) << GetParam().n;
}

// The last rows lie above the largest 32-bit prime. The next prime after it is 4294967311, which
// does not fit, so the answer is below n there.
INSTANTIATE_TEST_SUITE_P(Table, KtlSizingNextPrime,
                         ::testing::Values(PRIME_CASE{0, 2}, PRIME_CASE{1, 2}, PRIME_CASE{2, 2}, PRIME_CASE{3, 3},
                                           PRIME_CASE{4, 5}, PRIME_CASE{60, 61}, PRIME_CASE{61, 61}, PRIME_CASE{62, 67},
                                           PRIME_CASE{75, 79}, PRIME_CASE{125, 127},
                                           PRIME_CASE{561, 563},    // 561: a Carmichael number
                                           PRIME_CASE{2047, 2053},  // strong pseudoprime to base 2
                                           PRIME_CASE{4489, 4493},  // 67^2, just past the small-prime screen
                                           PRIME_CASE{65536, 65537},
                                           PRIME_CASE{25326001, 25326023},  // spsp to 2, 3 and 5
                                           PRIME_CASE{2147483647u, 2147483647u}, PRIME_CASE{2147483648u, 2147483659u},
                                           PRIME_CASE{3215031751u, 3215031767u},  // spsp to 2, 3, 5 and 7
                                           PRIME_CASE{4294967279u, 4294967279u}, PRIME_CASE{4294967280u, 4294967291u},
                                           PRIME_CASE{4294967290u, 4294967291u}, PRIME_CASE{4294967291u, 4294967291u},
                                           PRIME_CASE{4294967292u, 4294967291u}, PRIME_CASE{4294967295u, 4294967291u}));

// Against trial division: every n of a low range and of the range just below 2^32.
TEST(KtlSizingNextPrime, MatchesTrialDivision) {
    // Walks the range and keeps the last prime found, so the slow search runs only when n passes
    // it. From 0 the search stops at 2, which serves n = 0, 1 and 2; n = 3 moves it to 3, and n =
    // 4 to 5, which also serves n = 5.
    auto check = [](std::uint64_t from, std::uint64_t to) {
        std::uint64_t next = from;
        while (!trial_division_prime(next)) ++next;
        for (std::uint64_t n = from; n <= to; ++n) {
            if (n > next) {
                next = n;
                while (!trial_division_prime(next)) ++next;
            }
            const std::uint64_t expected = std::max<std::uint64_t>(next, 2);
            // A failed ASSERT returns from the lambda only, so the second range is still checked
            // after a failure in the first.
            ASSERT_EQ(ktl_hash_lite_get_next_prime(static_cast<unsigned>(n)), expected) << n;
        }
    };
    check(0, 20000);
    // Ends at the largest prime: beyond it the search would find a prime above 32 bits, which the
    // function cannot return.
    check(4294960000u, KTL_HASH_LITE_MAX_PRIME);
}

TEST(KtlSizingNextPrime, NeverBelowOrZero) {
    for (unsigned n : {0u, 1u, 1000u, 1u << 20, 1u << 31, 4000000000u, std::numeric_limits<unsigned>::max()}) {
        const unsigned p = ktl_hash_lite_get_next_prime(n);
        EXPECT_NE(p, 0u);
        EXPECT_TRUE(trial_division_prime(p)) << n;
        // Above the largest prime the result is necessarily smaller than n, so the lower bound
        // applies only up to there.
        if (n <= KTL_HASH_LITE_MAX_PRIME) {
            EXPECT_GE(p, n);
        }
    }
}

struct GROWTH_CASE {
    unsigned current;
    unsigned grown;
};

class KtlSizingGrowth : public ::testing::TestWithParam<GROWTH_CASE> {};

TEST_P(KtlSizingGrowth, Table) {
    EXPECT_EQ(ktl_hash_lite_50_percent_increase_size(GetParam().current), GetParam().grown) << GetParam().current;
}

// 100 grows to 150 and then to the prime 151; 61 gives 91.5 and then 97. 2863311527 is close to
// the last size whose half-again value still fits, and from there on the result stays at the
// limit. Size 0 still grows, to 2.
INSTANTIATE_TEST_SUITE_P(Table, KtlSizingGrowth,
                         ::testing::Values(GROWTH_CASE{0, 2}, GROWTH_CASE{1, 2}, GROWTH_CASE{2, 3}, GROWTH_CASE{3, 5},
                                           GROWTH_CASE{61, 97}, GROWTH_CASE{97, 149}, GROWTH_CASE{100, 151},
                                           GROWTH_CASE{2863311526u, 4294967291u}, GROWTH_CASE{2863311527u, 4294967291u},
                                           GROWTH_CASE{4294967290u, 4294967291u}, GROWTH_CASE{4294967291u, 4294967291u},
                                           GROWTH_CASE{4294967295u, 4294967291u}));

// From the initial bucket count up to saturation: every step a prime, strictly
// larger, about one and a half times the last.
TEST(KtlSizingGrowth, StrictGrowthToSaturation) {
    unsigned size = ktl_hash_lite_get_next_prime(60);
    int steps = 0;
    while (size != KTL_HASH_LITE_MAX_PRIME) {
        const unsigned next = ktl_hash_lite_50_percent_increase_size(size);
        // Without strict growth a table could ask for more room and get the same size, and this
        // loop would not end.
        ASSERT_GT(next, size);
        ASSERT_TRUE(trial_division_prime(next)) << next;
        // The last step is cut off at the limit and may be less than half as large again, so the
        // ratio is not checked for it.
        if (next != KTL_HASH_LITE_MAX_PRIME) {
            // The slack of 1 allows the half to be rounded down. For 61 the bounds are 90.5 and
            // 491.5, and the result is 97.
            ASSERT_GE(static_cast<double>(next), 1.5 * size - 1.0);
            ASSERT_LE(static_cast<double>(next), 1.5 * size + 400.0);  // prime gaps below 2^32 are at most 336
        }
        size = next;
        // Guards against an endless loop. Growth by half from 61 needs about 45 steps to reach the
        // limit.
        ASSERT_LT(++steps, 100);
    }
    EXPECT_EQ(ktl_hash_lite_50_percent_increase_size(size), KTL_HASH_LITE_MAX_PRIME);
}

}  // namespace
