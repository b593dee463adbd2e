// gen_mix64: the 64-bit finaliser that spreads every bit of a key over all
// bits of the result (three xor-shifts by 33 around two multiplications), for
// in-memory tables that pick a bucket or shard from the low or high bits of
// keys that differ in a few bits only (addresses, small ids, packed floats).
// Its values are not stored: a table hashed with it is rebuilt on load.
//
//     const std::size_t bucket = gen_mix64(reinterpret_cast<std::uintptr_t>(p)) & (slots - 1);
#pragma once

#include <cstdint>

constexpr std::uint64_t gen_mix64(std::uint64_t x) noexcept {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}
