// KTL::DENSE_HASH_SET<K, OPS>: an open-addressing hash set with power-of-two
// capacity, for small sets of 32-bit keys (the set of virtual port names of an
// atom definition is a DENSE_HASH_SET<KSYM>).
//
// Model
// -----
// Keys live in one slot array; a separate state array holds two bits per slot,
// packed four slots to a byte from bit 0 upward: the first bit of a slot's pair
// marks it occupied, the second marks it deleted (a tombstone left by erase).
// A key's home slot is (OPS::hash(key) * 37) & (capacity - 1) (for a KSYM: its
// id times 37); collisions probe triangularly (+1, +2, +3, ...), which visits
// every slot of a power-of-two table.
//
// Invariants
// - capacity is 0 or a power of two; size() * 4 / 3 stays below capacity and
//   tombstones below an eighth of it, so a probe always meets an empty slot.
// - insert rebuilds first when (size * 4 + 6) / 3 > capacity or capacity <=
//   8 * tombstones, to the smallest power of two not below (size * 4 + 6) / 3:
//   the first insertion gives capacity 2, the second 4. A rebuild may shrink
//   a set full of tombstones. Insertion never reuses a tombstone.
// - Slots that hold no key are uninitialised memory.
// - Rebuilds invalidate iterators; an iterator is (slot index, set).
// The status bits, probe and growth rule are shared with the map form
// KTL::DENSE_HASH (ktl/ktl_dense_hash_detail.h).
//
// Layout (fixed, 32 bytes): slot array, element count (u32), capacity (u32),
// state array, deleted count (u32).
//
// Usage
// -----
//     KTL::DENSE_HASH_SET<KSYM> virtual_ports;
//     virtual_ports.insert(port_name);                 // {iterator, true}
//     if (virtual_ports.contains(oterm->get_port_symbol())) ...;
//     for (KSYM name : virtual_ports) ...;             // slot order
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "ktl/ktl_dense_hash_detail.h"
#include "ktl/ktl_fwd.h"
#include "ktl/ktl_ops.h"

namespace KTL {

template <typename K, typename OPS>
class DENSE_HASH_SET {
  public:
    using key_type = K;
    using value_type = K;
    using size_type = std::uint32_t;

    static constexpr std::uint32_t HASH_MULTIPLIER = DETAIL::DENSE_HASH_MULTIPLIER;

    // A position in the slot array; the end iterator stands at the capacity.
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = K;
        using difference_type = std::ptrdiff_t;
        using reference = const K&;
        using pointer = const K*;

        iterator() noexcept = default;
        iterator(std::uint32_t slot, const DENSE_HASH_SET* set) noexcept : m_slot(slot), m_set(set) {}

        const K& operator*() const noexcept { return m_set->m_slots[m_slot]; }
        const K* operator->() const noexcept { return &m_set->m_slots[m_slot]; }
        iterator& operator++() noexcept {
            m_slot = m_set->next_occupied(m_slot + 1);
            return *this;
        }
        iterator operator++(int) noexcept {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& other) const noexcept { return m_slot == other.m_slot && m_set == other.m_set; }

        std::uint32_t slot() const noexcept { return m_slot; }

      private:
        std::uint32_t m_slot = 0;
        const DENSE_HASH_SET* m_set = nullptr;
    };
    using const_iterator = iterator;

    DENSE_HASH_SET() noexcept = default;

    DENSE_HASH_SET(const DENSE_HASH_SET& other) {
        if (other.m_capacity == 0) return;
        allocate_arrays(other.m_capacity);
        m_capacity = other.m_capacity;
        std::memcpy(m_states, other.m_states, state_bytes(other.m_capacity));
        std::uint32_t constructed = 0;
        try {
            for (std::uint32_t i = 0; i < other.m_capacity; ++i, ++constructed) {
                if (other.is_occupied(i)) std::construct_at(m_slots + i, other.m_slots[i]);
            }
        } catch (...) {
            for (std::uint32_t i = 0; i < constructed; ++i) {
                if (other.is_occupied(i)) std::destroy_at(m_slots + i);
            }
            free_arrays(m_slots, m_states, m_capacity);
            throw;
        }
        m_num_elements = other.m_num_elements;
        m_num_deleted = other.m_num_deleted;
    }

    DENSE_HASH_SET(DENSE_HASH_SET&& other)
    noexcept
        : m_slots(std::exchange(other.m_slots, nullptr)),
          m_num_elements(std::exchange(other.m_num_elements, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)),
          m_states(std::exchange(other.m_states, nullptr)),
          m_num_deleted(std::exchange(other.m_num_deleted, 0)) {}

    DENSE_HASH_SET& operator=(const DENSE_HASH_SET& other) {
        if (this != &other) {
            DENSE_HASH_SET copy(other);
            swap(copy);
        }
        return *this;
    }
    DENSE_HASH_SET& operator=(DENSE_HASH_SET&& other) noexcept {
        if (this != &other) {
            DENSE_HASH_SET moved(std::move(other));
            swap(moved);
        }
        return *this;
    }

    ~DENSE_HASH_SET() {
        if (m_capacity != 0) {
            destroy_keys();
            free_arrays(m_slots, m_states, m_capacity);
        }
    }

    void swap(DENSE_HASH_SET& other) noexcept {
        std::swap(m_slots, other.m_slots);
        std::swap(m_num_elements, other.m_num_elements);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_states, other.m_states);
        std::swap(m_num_deleted, other.m_num_deleted);
    }

    std::uint32_t size() const noexcept { return m_num_elements; }
    bool empty() const noexcept { return m_num_elements == 0; }
    std::uint32_t capacity() const noexcept { return m_capacity; }
    std::uint32_t deleted_count() const noexcept { return m_num_deleted; }

    iterator begin() const noexcept { return iterator(next_occupied(0), this); }
    iterator end() const noexcept { return iterator(m_capacity, this); }

    // Inserts the key unless an equal key is present; returns its slot and
    // whether it was inserted.
    std::pair<iterator, bool> insert(K&& key) { return insert_impl(std::move(key)); }
    std::pair<iterator, bool> insert(const K& key) { return insert_impl(K(key)); }

    iterator find(const K& key) const {
        if (m_capacity == 0) return end();
        bool found = false;
        const std::uint32_t slot = probe(key, found);
        return found ? iterator(slot, this) : end();
    }
    bool contains(const K& key) const { return find(key) != end(); }
    std::uint32_t count(const K& key) const { return contains(key) ? 1u : 0u; }

    // Erases the key, leaving a tombstone. Returns 1 when erased.
    std::uint32_t erase(const K& key) {
        const iterator it = find(key);
        if (it == end()) return 0;
        const std::uint32_t slot = it.slot();
        std::destroy_at(m_slots + slot);
        STATUS::mark_deleted(m_states, slot);
        --m_num_elements;
        ++m_num_deleted;
        return 1;
    }

    // Erases every key; the capacity stays.
    void clear() noexcept {
        if (m_capacity == 0) return;
        destroy_keys();
        std::memset(m_states, 0, state_bytes(m_capacity));
        m_num_elements = 0;
        m_num_deleted = 0;
    }

    bool is_occupied(std::uint32_t slot) const noexcept { return (state(slot) & OCCUPIED) != 0; }
    bool is_deleted(std::uint32_t slot) const noexcept { return (state(slot) & DELETED) != 0; }

  private:
    using STATUS = DETAIL::DENSE_HASH_STATUS;
    static constexpr std::uint8_t OCCUPIED = STATUS::OCCUPIED;
    static constexpr std::uint8_t DELETED = STATUS::DELETED;

    static std::size_t state_bytes(std::uint32_t capacity) noexcept { return STATUS::bytes(capacity); }
    std::uint8_t state(std::uint32_t slot) const noexcept { return STATUS::get(m_states, slot); }

    std::uint32_t next_occupied(std::uint32_t slot) const noexcept {
        return DETAIL::dense_hash_next_occupied(m_states, slot, m_capacity);
    }

    // The slot of an equal key (found = true), else the empty slot that ends
    // the probe. Occupied slots of other keys and tombstones are passed over.
    std::uint32_t probe(const K& key, bool& found) const {
        return DETAIL::dense_hash_probe<OPS>(
            m_states, m_capacity, key, [this](std::uint32_t slot) -> const K& { return m_slots[slot]; }, found);
    }

    std::pair<iterator, bool> insert_impl(K&& key) {
        const std::uint64_t needed = DETAIL::dense_hash_needed(static_cast<std::uint64_t>(m_num_elements) + 1u);
        if (DETAIL::dense_hash_must_rebuild(m_capacity, m_num_deleted, needed)) {
            rebuild(DETAIL::dense_hash_capacity_for(needed));
        }
        bool found = false;
        const std::uint32_t slot = probe(key, found);
        if (found) return {iterator(slot, this), false};
        if (slot >= m_capacity) [[unlikely]]
            throw std::bad_alloc();
        std::construct_at(m_slots + slot, std::move(key));
        STATUS::mark_occupied(m_states, slot);
        ++m_num_elements;
        return {iterator(slot, this), true};
    }

    // New arrays of `new_capacity` slots; the occupied keys of the old arrays
    // are re-inserted in slot order and the tombstones dropped.
    void rebuild(std::uint32_t new_capacity) {
        K* old_slots = m_slots;
        std::uint8_t* old_states = m_states;
        const std::uint32_t old_capacity = m_capacity;
        allocate_arrays(new_capacity);
        m_capacity = new_capacity;
        m_num_deleted = 0;
        for (std::uint32_t i = 0; i < old_capacity; ++i) {
            if ((STATUS::get(old_states, i) & OCCUPIED) == 0) continue;
            const std::uint32_t slot = DETAIL::dense_hash_first_empty<OPS>(m_states, new_capacity, old_slots[i]);
            std::construct_at(m_slots + slot, std::move(old_slots[i]));
            std::destroy_at(old_slots + i);
            STATUS::mark_occupied(m_states, slot);
        }
        if (old_capacity != 0) free_arrays(old_slots, old_states, old_capacity);
    }

    // Sets m_slots and m_states to fresh arrays (the state array zeroed);
    // m_capacity is left to the caller.
    void allocate_arrays(std::uint32_t capacity) {
        K* slot_list = std::allocator<K>().allocate(capacity);
        std::uint8_t* states;
        try {
            states = new std::uint8_t[state_bytes(capacity)]();
        } catch (...) {
            std::allocator<K>().deallocate(slot_list, capacity);
            throw;
        }
        m_slots = slot_list;
        m_states = states;
    }

    static void free_arrays(K* slot_list, std::uint8_t* states, std::uint32_t capacity) noexcept {
        std::allocator<K>().deallocate(slot_list, capacity);
        delete[] states;
    }

    void destroy_keys() noexcept {
        if constexpr (!std::is_trivially_destructible_v<K>) {
            for (std::uint32_t i = 0; i < m_capacity; ++i) {
                if (is_occupied(i)) std::destroy_at(m_slots + i);
            }
        }
    }

    K* m_slots = nullptr;
    std::uint32_t m_num_elements = 0;
    std::uint32_t m_capacity = 0;
    std::uint8_t* m_states = nullptr;
    std::uint32_t m_num_deleted = 0;
};

}  // namespace KTL

static_assert(sizeof(KTL::DENSE_HASH_SET<std::uint32_t>) == 32, "DENSE_HASH_SET layout is fixed");
