// Bucket-count sizing of the light hash containers (KTL_HASH_LITE,
// KTL_HASH_SET_LITE): the platform's two sizing functions.
//
// Bucket counts are primes so that keys hashed "modulo the bucket count" spread
// well. Both functions are exact (a deterministic Miller-Rabin test with the
// bases 2, 7 and 61 decides every 32-bit number), cheap, pure and thread-safe,
// and both stay inside 32 bits: the largest 32-bit prime, 4294967291, is where
// they stop.
//
//     unsigned buckets = ktl_hash_lite_get_next_prime(60);            // 61
//     buckets = ktl_hash_lite_50_percent_increase_size(buckets);      // 97
#pragma once

// The largest prime below 2^32.
inline constexpr unsigned KTL_HASH_LITE_MAX_PRIME = 4294967291u;

// The smallest prime not below max(n, 2); KTL_HASH_LITE_MAX_PRIME for every n
// above it. Never 0.
unsigned ktl_hash_lite_get_next_prime(unsigned n) noexcept;

// The smallest prime not below current + current / 2 and above `current`: a
// prime about one and a half times the current bucket count, always strictly
// larger, except that it saturates at KTL_HASH_LITE_MAX_PRIME (which it answers
// for every current count from about 2863311527 on). Answers 2 for 0 and 1.
unsigned ktl_hash_lite_50_percent_increase_size(unsigned current) noexcept;
