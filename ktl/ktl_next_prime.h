// KTL::next_prime: the smallest prime not below a 32-bit number, with the
// strong probable-prime test KTL::DETAIL::is_sprp under it.
//
// Three Miller-Rabin bases, 2, 7 and 61, decide primality exactly for every
// n < 4759123141, so for every 32-bit n; each base alone is fooled by some
// composites (2047 = 23 * 89 passes base 2). Modular products are formed in
// 64-bit arithmetic, which cannot overflow for 32-bit operands.
//
//     KTL::next_prime(8);            // 11
//     KTL::next_prime(121);          // 127 (121 = 11 * 11)
//     KTL::next_prime(4294967292u);  // std::nullopt: no 32-bit prime above 4294967291
//
// next_prime starts from n with its lowest bit set and answers values up to 7
// as they are (so 0 and 1 give 1, 2 gives 3); callers that need a table of at
// least 2 buckets use 2 for n <= 2.
#pragma once

#include <cstdint>
#include <optional>

namespace KTL {

// The largest prime below 2^32.
inline constexpr std::uint32_t LARGEST_32_BIT_PRIME = 4294967291u;

namespace DETAIL {

constexpr std::uint32_t pow_mod(std::uint32_t base, std::uint32_t exponent, std::uint32_t n) noexcept {
    std::uint64_t result = 1;
    std::uint64_t b = base % n;
    while (exponent != 0) {
        if (exponent & 1u) result = (result * b) % n;
        b = (b * b) % n;
        exponent >>= 1;
    }
    return static_cast<std::uint32_t>(result);
}

// Strong probable-prime test of n to base a: with n - 1 = d * 2^s, d odd,
// true when a^d mod n is 1 or n - 1, or when one of the next s - 1 squarings
// gives n - 1. Defined for odd n >= 3; for smaller or even n the answer is
// whether n is 2.
constexpr bool is_sprp(std::uint32_t n, std::uint32_t a) noexcept {
    if (n < 3 || (n & 1u) == 0) return n == 2;
    std::uint32_t d = n - 1;
    unsigned s = 0;
    while ((d & 1u) == 0) {
        d >>= 1;
        ++s;
    }
    std::uint64_t x = pow_mod(a, d, n);
    if (x == 1 || x == n - 1) return true;
    for (unsigned r = 1; r < s; ++r) {
        x = (x * x) % n;
        if (x == n - 1) return true;
    }
    return false;
}

}  // namespace DETAIL

// The smallest prime not below n | 1 (see above), or no value above
// LARGEST_32_BIT_PRIME.
constexpr std::optional<std::uint32_t> next_prime(std::uint32_t n) noexcept {
    std::uint32_t c = n | 1u;
    if (c <= 7) return c;
    if (c > LARGEST_32_BIT_PRIME) return std::nullopt;
    // LARGEST_32_BIT_PRIME is prime, so the search ends there at the latest.
    for (;; c += 2) {
        if (c % 3 == 0 || c % 5 == 0 || c % 7 == 0) continue;
        if (c <= 120) return c;
        if (DETAIL::is_sprp(c, 2) && DETAIL::is_sprp(c, 7) && DETAIL::is_sprp(c, 61)) return c;
    }
}

}  // namespace KTL
