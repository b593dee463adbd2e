// KTL::DENSE_HASH<K, V, OPS>: an open-addressing hash map for small plain
// keys and values (integer ids, enumerations, pointers, forest ids), such as
// the routing store's map from a routing-register node to its twin.
//
// Model
// -----
// Entries live in one flat slot array of key-value pairs (ENTRY: first =
// key, second = value); a separate status array holds two bits per slot
// (occupied, deleted). The capacity is 0 or a power of two. Probing,
// status bits and the growth rule are those of KTL::DENSE_HASH_SET
// (ktl/ktl_dense_hash_detail.h): home slot (37 * hash) & (capacity - 1),
// steps of 1, 2, 3, ...; load at most three quarters; erase marks the slot
// deleted, and deleted slots are purged by a rebuild once they reach an
// eighth of the table.
//
// Invariants
// - Keys and values are trivially copyable and copied bitwise; the map never
//   runs a constructor or destructor on a slot. Only occupied slots hold
//   meaningful bytes.
// - The empty map has no arrays and all counts 0; capacity 0 always goes
//   with no elements and no arrays.
// - Insertion never reuses a deleted slot before a rebuild, and the growth
//   check comes first, so inserting a present key can still rebuild.
// - Every rebuild invalidates iterators (an iterator is slot index + map).
//
// Capacities: the first insertion gives 2 slots, the second 4, the fourth
// 8, the seventh 16 (room for n needs ceil(4n/3) slots).
//
// Layout (fixed, 32 bytes): slot array, element count (u32), capacity
// (u32), status array, deleted count (u32).
//
// Usage
// -----
//     KTL::DENSE_HASH<int, int> twin;
//     twin.insert_impl(7, 12);                         // {iterator, true}
//     twin[8] = 3;                                     // inserts 8 -> 0, then sets 3
//     if (auto it = twin.find(7); it != twin.end()) use(it->second);
//     int v = twin.at(7);                              // std::out_of_range "Key not found" when absent
//     twin.erase(7);
//     for (const auto& [key, value] : twin) ...;       // ascending slot order
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "ktl/ktl_dense_hash_detail.h"
#include "ktl/ktl_fwd.h"
#include "ktl/ktl_ops.h"

namespace KTL {

// One slot of a DENSE_HASH: the key, then its value.
template <typename K, typename V>
struct DENSE_HASH_ENTRY {
    K first;
    V second;
};

template <typename K, typename V, typename OPS>
class DENSE_HASH {
    static_assert(std::is_trivially_copyable_v<K> && std::is_trivially_copyable_v<V>,
                  "DENSE_HASH copies keys and values bitwise");

  public:
    using key_type = K;
    using mapped_type = V;
    using value_type = DENSE_HASH_ENTRY<K, V>;
    using size_type = std::uint32_t;

    // {slot index, map}; the end stands at the capacity. Visits occupied
    // slots in ascending index.
    template <bool IS_CONST>
    class DENSE_HASH_ITERATOR {
        using MAP = std::conditional_t<IS_CONST, const DENSE_HASH, DENSE_HASH>;

      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DENSE_HASH_ENTRY<K, V>;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<IS_CONST, const value_type&, value_type&>;
        using pointer = std::conditional_t<IS_CONST, const value_type*, value_type*>;

        DENSE_HASH_ITERATOR() noexcept = default;
        DENSE_HASH_ITERATOR(std::uint32_t slot, MAP* map) noexcept : m_slot(slot), m_map(map) {}
        template <bool OTHER_CONST, typename = std::enable_if_t<IS_CONST && !OTHER_CONST>>
        DENSE_HASH_ITERATOR(const DENSE_HASH_ITERATOR<OTHER_CONST>& other)
        noexcept  // NOLINT(google-explicit-constructor)
            : m_slot(other.slot()), m_map(other.map()) {}

        reference operator*() const noexcept { return m_map->m_slots[m_slot]; }
        pointer operator->() const noexcept { return &m_map->m_slots[m_slot]; }
        DENSE_HASH_ITERATOR& operator++() noexcept {
            m_slot = DETAIL::dense_hash_next_occupied(m_map->m_states, m_slot + 1, m_map->m_capacity);
            return *this;
        }
        DENSE_HASH_ITERATOR operator++(int) noexcept {
            DENSE_HASH_ITERATOR old = *this;
            ++*this;
            return old;
        }
        template <bool OTHER_CONST>
        bool operator==(const DENSE_HASH_ITERATOR<OTHER_CONST>& other) const noexcept {
            return m_slot == other.slot() && m_map == other.map();
        }

        std::uint32_t slot() const noexcept { return m_slot; }
        MAP* map() const noexcept { return m_map; }

      private:
        std::uint32_t m_slot = 0;
        MAP* m_map = nullptr;
    };
    using iterator = DENSE_HASH_ITERATOR<false>;
    using const_iterator = DENSE_HASH_ITERATOR<true>;

    DENSE_HASH() noexcept = default;

    // A copy with few deleted slots (deleted x 32 < capacity) keeps every
    // slot where it is, deleted marks included; otherwise the occupied slots
    // are inserted afresh, in ascending slot order, and no deleted slot is
    // carried over. Capacity and element count are the source's.
    DENSE_HASH(const DENSE_HASH& other) {
        if (other.m_capacity == 0) return;
        allocate_arrays(other.m_capacity);
        m_capacity = other.m_capacity;
        if (static_cast<std::uint64_t>(other.m_num_deleted) * 32u < other.m_capacity) {
            std::memcpy(m_states, other.m_states, STATUS::bytes(m_capacity));
            for (std::uint32_t i = 0; i < m_capacity; ++i) {
                if (other.is_occupied(i)) m_slots[i] = other.m_slots[i];
            }
            m_num_deleted = other.m_num_deleted;
        } else {
            for (std::uint32_t i = 0; i < other.m_capacity; ++i) {
                if (!other.is_occupied(i)) continue;
                const std::uint32_t slot =
                    DETAIL::dense_hash_first_empty<OPS>(m_states, m_capacity, other.m_slots[i].first);
                m_slots[slot] = other.m_slots[i];
                STATUS::mark_occupied(m_states, slot);
            }
        }
        m_num_elements = other.m_num_elements;
    }

    DENSE_HASH(DENSE_HASH&& other)
    noexcept
        : m_slots(std::exchange(other.m_slots, nullptr)),
          m_num_elements(std::exchange(other.m_num_elements, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)),
          m_states(std::exchange(other.m_states, nullptr)),
          m_num_deleted(std::exchange(other.m_num_deleted, 0)) {}

    DENSE_HASH& operator=(const DENSE_HASH& other) {
        if (this != &other) {
            DENSE_HASH copy(other);
            swap(copy);
        }
        return *this;
    }
    DENSE_HASH& operator=(DENSE_HASH&& other) noexcept {
        if (this != &other) {
            DENSE_HASH moved(std::move(other));
            swap(moved);
        }
        return *this;
    }

    ~DENSE_HASH() {
        if (m_capacity != 0) free_arrays(m_slots, m_states, m_capacity);
    }

    void swap(DENSE_HASH& other) noexcept {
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
    bool is_occupied(std::uint32_t slot) const noexcept {
        return (STATUS::get(m_states, slot) & STATUS::OCCUPIED) != 0;
    }
    bool is_deleted(std::uint32_t slot) const noexcept { return (STATUS::get(m_states, slot) & STATUS::DELETED) != 0; }

    iterator begin() noexcept { return iterator(first_occupied(), this); }
    const_iterator begin() const noexcept { return const_iterator(first_occupied(), this); }
    iterator end() noexcept { return iterator(m_capacity, this); }
    const_iterator end() const noexcept { return const_iterator(m_capacity, this); }

    iterator find(const K& key) { return iterator(find_slot(key), this); }
    const_iterator find(const K& key) const { return const_iterator(find_slot(key), this); }
    bool contains(const K& key) const { return find_slot(key) != m_capacity; }
    std::uint32_t count(const K& key) const { return contains(key) ? 1u : 0u; }

    // The value under the key; std::out_of_range("Key not found") when absent.
    const V& at(const K& key) const {
        const std::uint32_t slot = find_slot(key);
        if (slot == m_capacity) throw std::out_of_range("Key not found");
        return m_slots[slot].second;
    }
    V& at(const K& key) { return const_cast<V&>(static_cast<const DENSE_HASH&>(*this).at(key)); }

    // Inserts (key, value) when the key is absent: (slot, true); otherwise
    // (the key's slot, false) with the stored value unchanged.
    std::pair<iterator, bool> insert_impl(const K& key, const V& value) {
        grow_if_necessary(m_num_elements + 1);
        const std::uint32_t slot = get_insertion_index(key);
        if (is_occupied(slot)) return {iterator(slot, this), false};
        STATUS::mark_occupied(m_states, slot);
        ++m_num_elements;
        m_slots[slot].first = key;
        m_slots[slot].second = value;
        return {iterator(slot, this), true};
    }
    std::pair<iterator, bool> insert(const std::pair<K, V>& entry) { return insert_impl(entry.first, entry.second); }

    // The value under the key, inserting the key with a zero value first when absent.
    V& operator[](const K& key) {
        std::uint32_t slot = 0;
        if (m_capacity != 0) {
            slot = get_insertion_index(key);
            if (is_occupied(slot)) return m_slots[slot].second;
        }
        if (grow_if_necessary(m_num_elements + 1)) slot = get_insertion_index(key);
        STATUS::mark_occupied(m_states, slot);
        ++m_num_elements;
        m_slots[slot].first = key;
        m_slots[slot].second = V{};
        return m_slots[slot].second;
    }

    // Marks the key's slot deleted; returns 1 when the key was present. The
    // table never shrinks on erase.
    std::uint32_t erase(const K& key) {
        const std::uint32_t slot = find_slot(key);
        if (slot == m_capacity) return 0;
        STATUS::mark_deleted(m_states, slot);
        --m_num_elements;
        ++m_num_deleted;
        return 1;
    }

    // Frees both arrays: the map is the empty map again.
    void clear() noexcept {
        if (m_capacity == 0) return;
        free_arrays(m_slots, m_states, m_capacity);
        m_slots = nullptr;
        m_states = nullptr;
        m_capacity = 0;
        m_num_elements = 0;
        m_num_deleted = 0;
    }

    // The slot that holds the key, else the first empty slot of its probe
    // sequence. The capacity must not be 0.
    std::uint32_t get_insertion_index(const K& key) const {
        bool found = false;
        const std::uint32_t slot = probe(key, found);
        if (slot >= m_capacity) [[unlikely]]
            throw std::bad_alloc();  // no empty slot: the load rule was broken
        return slot;
    }

    // Makes room for n elements; returns true when it rebuilt the table. A
    // rebuild may shrink a table full of deleted slots, but never below what
    // its present elements need.
    bool grow_if_necessary(std::uint32_t n) {
        const std::uint64_t needed = DETAIL::dense_hash_needed(n < m_num_elements ? m_num_elements : n);
        if (!DETAIL::dense_hash_must_rebuild(m_capacity, m_num_deleted, needed)) return false;
        const std::uint32_t new_capacity = DETAIL::dense_hash_capacity_for(needed);
        value_type* new_slots = nullptr;
        std::uint8_t* new_states = nullptr;
        if (new_capacity != 0) {
            new_slots = std::allocator<value_type>().allocate(new_capacity);
            try {
                new_states = new std::uint8_t[STATUS::bytes(new_capacity)]();
            } catch (...) {
                std::allocator<value_type>().deallocate(new_slots, new_capacity);
                throw;
            }
        }
        if (m_capacity != 0) {
            for (std::uint32_t i = 0; i < m_capacity; ++i) {
                if (!is_occupied(i)) continue;
                const std::uint32_t slot =
                    DETAIL::dense_hash_first_empty<OPS>(new_states, new_capacity, m_slots[i].first);
                new_slots[slot] = m_slots[i];
                STATUS::mark_occupied(new_states, slot);
            }
            free_arrays(m_slots, m_states, m_capacity);
        }
        m_slots = new_slots;
        m_states = new_states;
        m_capacity = new_capacity;
        m_num_deleted = 0;
        return true;
    }

  private:
    using STATUS = DETAIL::DENSE_HASH_STATUS;

    std::uint32_t first_occupied() const noexcept {
        return m_capacity == 0 ? 0 : DETAIL::dense_hash_next_occupied(m_states, 0, m_capacity);
    }

    std::uint32_t probe(const K& key, bool& found) const {
        return DETAIL::dense_hash_probe<OPS>(
            m_states, m_capacity, key, [this](std::uint32_t slot) -> const K& { return m_slots[slot].first; }, found);
    }

    // The key's slot, or the capacity (the end) when absent.
    std::uint32_t find_slot(const K& key) const {
        if (m_num_elements == 0) return m_capacity;
        bool found = false;
        const std::uint32_t slot = probe(key, found);
        return found ? slot : m_capacity;
    }

    void allocate_arrays(std::uint32_t capacity) {
        value_type* slot_list = std::allocator<value_type>().allocate(capacity);
        try {
            m_states = new std::uint8_t[STATUS::bytes(capacity)]();
        } catch (...) {
            std::allocator<value_type>().deallocate(slot_list, capacity);
            throw;
        }
        m_slots = slot_list;
    }

    static void free_arrays(value_type* slot_list, std::uint8_t* states, std::uint32_t capacity) noexcept {
        std::allocator<value_type>().deallocate(slot_list, capacity);
        delete[] states;
    }

    value_type* m_slots = nullptr;
    std::uint32_t m_num_elements = 0;
    std::uint32_t m_capacity = 0;
    std::uint8_t* m_states = nullptr;
    std::uint32_t m_num_deleted = 0;
};

}  // namespace KTL

static_assert(sizeof(KTL::DENSE_HASH<int, int>) == 32, "DENSE_HASH layout is fixed");
