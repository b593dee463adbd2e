// Hash-table sizing: next prime and 50 percent growth, exact for 32-bit values.
#include "platform/gen/ktl_sizing.h"

#include <cstdint>

static_assert(sizeof(unsigned) == 4, "bucket counts are 32-bit");

namespace {

// (a * b) mod m for 32-bit operands: the product fits in 64 bits.
std::uint64_t mul_mod(std::uint64_t a, std::uint64_t b, std::uint64_t m) { return (a * b) % m; }

std::uint64_t pow_mod(std::uint64_t base, std::uint64_t exponent, std::uint64_t m) {
    std::uint64_t result = 1;
    base %= m;
    while (exponent != 0) {
        if (exponent & 1u) result = mul_mod(result, base, m);
        base = mul_mod(base, base, m);
        exponent >>= 1;
    }
    return result;
}

// One Miller-Rabin round: false when `a` proves n (odd, > a) composite.
bool passes_round(std::uint64_t n, std::uint64_t d, unsigned s, std::uint64_t a) {
    std::uint64_t x = pow_mod(a, d, n);
    if (x == 1 || x == n - 1) return true;
    for (unsigned r = 1; r < s; ++r) {
        x = mul_mod(x, x, n);
        if (x == n - 1) return true;
    }
    return false;
}

// Deterministic for every n < 4759123141, so for every 32-bit n.
bool is_prime(std::uint64_t n) {
    if (n < 2) return false;
    static constexpr std::uint64_t kSmallPrimes[] = {2,  3,  5,  7,  11, 13, 17, 19, 23,
                                                     29, 31, 37, 41, 43, 47, 53, 59, 61};
    for (std::uint64_t p : kSmallPrimes) {
        if (n == p) return true;
        if (n % p == 0) return false;
    }
    // No factor below 67: n < 67 * 67 is prime.
    if (n < 67u * 67u) return true;
    std::uint64_t d = n - 1;
    unsigned s = 0;
    while ((d & 1u) == 0) {
        d >>= 1;
        ++s;
    }
    return passes_round(n, d, s, 2) && passes_round(n, d, s, 7) && passes_round(n, d, s, 61);
}

}  // namespace

unsigned ktl_hash_lite_get_next_prime(unsigned n) noexcept {
    if (n <= 2) return 2;
    if (n >= KTL_HASH_LITE_MAX_PRIME) return KTL_HASH_LITE_MAX_PRIME;
    // n < KTL_HASH_LITE_MAX_PRIME, which is prime and odd: the search ends there at the latest.
    std::uint64_t candidate = n | 1u;
    while (!is_prime(candidate)) candidate += 2;
    return static_cast<unsigned>(candidate);
}

unsigned ktl_hash_lite_50_percent_increase_size(unsigned current) noexcept {
    std::uint64_t target = static_cast<std::uint64_t>(current) + current / 2;
    if (target <= current) target = static_cast<std::uint64_t>(current) + 1;
    if (target >= KTL_HASH_LITE_MAX_PRIME) return KTL_HASH_LITE_MAX_PRIME;
    return ktl_hash_lite_get_next_prime(static_cast<unsigned>(target));
}
