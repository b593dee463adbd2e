#include "ktl/ktl_next_prime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

static_assert(KTL::next_prime(8) == 11u);
static_assert(KTL::next_prime(121) == 127u);
static_assert(!KTL::next_prime(4294967292u).has_value());

// Strong probable-prime tests, including composites that fool one or two of
// the three bases (so each base is needed) and values near 2^32.
TEST(KtlNextPrime, StrongProbablePrimeTest) {
    struct CASE {
        std::uint32_t n;
        std::uint32_t a;
        bool expected;
    };
    const std::vector<CASE> cases = {
        {3, 2, true},
        {97, 2, true},
        {97, 61, true},
        {2047, 2, true},
        {2047, 7, false},
        {2047, 61, false},  // 23 * 89
        {3277, 2, true},
        {3277, 7, false},  // 29 * 113
        {25, 7, true},
        {25, 2, false},
        {217, 61, true},
        {217, 2, false},
        {79381, 7, true},
        {79381, 61, true},
        {79381, 2, false},  // fools 7 and 61
        {314821, 2, true},
        {314821, 7, true},
        {314821, 61, false},  // fools 2 and 7
        {916327, 2, true},
        {916327, 61, true},
        {916327, 7, false},  // fools 2 and 61
        {4294967291u, 2, true},
        {4294967291u, 7, true},
        {4294967291u, 61, true},
        {4294967279u, 61, true},
        {4294967295u, 2, false},
        {4294967293u, 2, false},
        {1, 2, false},
        {2, 2, true},
        {1000, 7, false},
    };
    for (const CASE& c : cases) EXPECT_EQ(KTL::DETAIL::is_sprp(c.n, c.a), c.expected) << c.n << " base " << c.a;
}

TEST(KtlNextPrime, Table) {
    struct CASE {
        std::uint32_t n;
        std::optional<std::uint32_t> expected;
    };
    const std::vector<CASE> cases = {
        {0, 1},  // small values are answered as they are, with the low bit set
        {1, 1},
        {2, 3},
        {3, 3},
        {6, 7},
        {7, 7},
        {8, 11},
        {9, 11},
        {113, 113},
        {114, 127},  // 115, 117, 119 skip by 3/5/7; 121 = 11^2 fails the test
        {121, 127},
        {2046, 2053},      // passes 2047 (base-2 pseudoprime)
        {79380, 79393},    // passes 79381 (fools 7 and 61)
        {314820, 314827},  // passes 314821 (fools 2 and 7)
        {916326, 916337},  // passes 916327 (fools 2 and 61)
        {1000000, 1000003},
        {4294967232u, 4294967279u},
        {4294967280u, 4294967291u},
        {4294967291u, 4294967291u},
        {4294967292u, std::nullopt},
        {4294967295u, std::nullopt},
    };
    for (const CASE& c : cases) EXPECT_EQ(KTL::next_prime(c.n), c.expected) << c.n;
}

// Every n up to 300000 against a sieve.
TEST(KtlNextPrime, AgreesWithASieve) {
    constexpr std::uint32_t LIMIT = 300000;
    std::vector<bool> composite(LIMIT + 100, false);
    for (std::uint32_t i = 2; i * i < composite.size(); ++i) {
        if (!composite[i]) {
            for (std::uint32_t j = i * i; j < composite.size(); j += i) composite[j] = true;
        }
    }
    for (std::uint32_t n = 0; n <= LIMIT; ++n) {
        std::uint32_t c = n | 1u;
        if (c > 7) {
            while (composite[c]) c += 2;
        }
        ASSERT_EQ(KTL::next_prime(n), c) << n;
    }
}

}  // namespace
