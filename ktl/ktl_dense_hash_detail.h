// The table rules shared by the open-addressing containers KTL::DENSE_HASH
// (map, ktl/ktl_dense_hash.h) and KTL::DENSE_HASH_SET (set,
// ktl/ktl_dense_hash_set.h): status bits, home slot, probe sequence and
// growth rule. The containers differ only in what a slot holds and in how
// they copy themselves.
//
// - Status: two bits per slot, four slots to a byte from bit 0 upward; the
//   first bit of slot i's pair (bit 2i) marks it occupied, the second (bit
//   2i+1) deleted. Never both.
// - Home slot: (37 * hash(key)) mod 2^32, masked with capacity - 1.
// - Probe: steps of 1, 2, 3, ... from the home slot (triangular offsets),
//   which visit every slot of a power-of-two table. A lookup passes over
//   occupied slots of other keys and over deleted slots and ends at the
//   first empty slot, which is where an absent key is inserted; a deleted
//   slot is never reused before a rebuild.
// - Growth: room for n elements needs ceil(4n / 3) slots; the table is
//   rebuilt when its capacity is below that or not above 8 x deleted slots,
//   to the smallest power of two not below ceil(4n / 3).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>

namespace KTL::DETAIL {

struct DENSE_HASH_STATUS {
    static constexpr std::uint8_t OCCUPIED = 1;
    static constexpr std::uint8_t DELETED = 2;

    static unsigned shift(std::uint32_t slot) noexcept { return 2u * (slot & 3u); }
    static std::size_t bytes(std::uint32_t capacity) noexcept {
        return (2u * static_cast<std::size_t>(capacity) + 7u) / 8u;
    }
    static std::uint8_t get(const std::uint8_t* states, std::uint32_t slot) noexcept {
        return static_cast<std::uint8_t>((states[slot >> 2] >> shift(slot)) & 3u);
    }
    static void mark_occupied(std::uint8_t* states, std::uint32_t slot) noexcept {
        states[slot >> 2] = static_cast<std::uint8_t>(states[slot >> 2] | (OCCUPIED << shift(slot)));
    }
    // Sets the deleted bit and clears the occupied bit.
    static void mark_deleted(std::uint8_t* states, std::uint32_t slot) noexcept {
        states[slot >> 2] =
            static_cast<std::uint8_t>((states[slot >> 2] & ~(OCCUPIED << shift(slot))) | (DELETED << shift(slot)));
    }
};

inline constexpr std::uint32_t DENSE_HASH_MULTIPLIER = 37;
// Capacities are 32-bit; 2^31 is the largest power of two they hold.
inline constexpr std::uint64_t DENSE_HASH_MAX_CAPACITY = std::uint64_t{1} << 31;

template <typename OPS, typename K>
std::uint32_t dense_hash_home_slot(const K& key, std::uint32_t mask) noexcept(noexcept(OPS::hash(key))) {
    return (static_cast<std::uint32_t>(OPS::hash(key)) * DENSE_HASH_MULTIPLIER) & mask;
}

// Slots needed for n elements: ceil(4n / 3).
inline std::uint64_t dense_hash_needed(std::uint64_t n) noexcept { return (4u * n + 2u) / 3u; }

inline bool dense_hash_must_rebuild(std::uint32_t capacity, std::uint32_t deleted, std::uint64_t needed) noexcept {
    return needed > capacity || capacity <= 8ull * deleted;
}

// The smallest power of two not below `needed` (0 for 0); a table that
// cannot be addressed with 32-bit indices is an allocation failure.
inline std::uint32_t dense_hash_capacity_for(std::uint64_t needed) {
    if (needed == 0) return 0;
    const std::uint64_t capacity = std::bit_ceil(needed);
    if (capacity > DENSE_HASH_MAX_CAPACITY) throw std::bad_alloc();
    return static_cast<std::uint32_t>(capacity);
}

inline std::uint32_t dense_hash_next_occupied(const std::uint8_t* states, std::uint32_t slot,
                                              std::uint32_t capacity) noexcept {
    while (slot < capacity && (DENSE_HASH_STATUS::get(states, slot) & DENSE_HASH_STATUS::OCCUPIED) == 0) ++slot;
    return slot;
}

// The slot of an equal key (found = true), else the empty slot that ends the
// probe (found = false). key_at(slot) gives the key stored in an occupied
// slot. Capacity must not be 0. The load rule keeps an empty slot in every
// table; should none be met within capacity steps the answer is capacity.
template <typename OPS, typename K, typename KEY_AT>
std::uint32_t dense_hash_probe(const std::uint8_t* states, std::uint32_t capacity, const K& key, KEY_AT&& key_at,
                               bool& found) {
    const std::uint32_t mask = capacity - 1;
    std::uint32_t slot = dense_hash_home_slot<OPS>(key, mask);
    std::uint32_t step = 1;
    for (std::uint32_t tries = 0; tries < capacity; ++tries) {
        const std::uint8_t s = DENSE_HASH_STATUS::get(states, slot);
        if (s & DENSE_HASH_STATUS::OCCUPIED) {
            if (OPS::equal(key_at(slot), key)) {
                found = true;
                return slot;
            }
        } else if ((s & DENSE_HASH_STATUS::DELETED) == 0) {
            found = false;
            return slot;
        }
        slot = (slot + step) & mask;
        ++step;
    }
    found = false;
    return capacity;
}

// The first empty slot of the key's probe sequence in a table known not to
// hold the key (a rebuild places each old key without comparing).
template <typename OPS, typename K>
std::uint32_t dense_hash_first_empty(const std::uint8_t* states, std::uint32_t capacity, const K& key) {
    const std::uint32_t mask = capacity - 1;
    std::uint32_t slot = dense_hash_home_slot<OPS>(key, mask);
    std::uint32_t step = 1;
    while (DENSE_HASH_STATUS::get(states, slot) != 0) {
        slot = (slot + step) & mask;
        ++step;
    }
    return slot;
}

}  // namespace KTL::DETAIL
