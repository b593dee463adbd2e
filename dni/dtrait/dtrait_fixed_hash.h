// Immutable hash tables built once from a range: DTRAIT::FIXED_HASH_SET<T> and
// its map form DTRAIT::FIXED_HASH_MAP<K, V>.
//
// Model
// -----
// A fixed table is two flat arrays: `m_data`, the m_size elements grouped by
// bucket, and the bucket offsets, the index in m_data where each of the
// m_bucket_count buckets starts (the first is 0; a bucket ends where the next
// starts, the last at m_size). The bucket of an element is its 32-bit hash
// modulo m_bucket_count: a KSYM hashes as its symbol id, an unsigned 64-bit
// value as its low 32 bits (the container library's KTL_OPS policy).
//
// Building takes one counting pass and one placing pass over the input:
//   - m_bucket_count is 2 for up to two elements, else the smallest prime not
//     below the element count (3 elements: 3 buckets, 8: 11, 53: 53);
//   - elements keep their input order within a bucket, and duplicates stay
//     (a lookup finds the first).
// After construction nothing changes, so any number of threads may read.
// A lookup scans one bucket. A map entry is {key, value}; its bucket comes
// from the key.
//
// Usage
// -----
//     std::vector<std::uint64_t> keys = {...};
//     DTRAIT::FIXED_HASH_SET<std::uint64_t> set(keys.begin(), keys.end());
//     bool hit = set.contains(keys[0]);
//     for (std::uint64_t k : set) { ... }        // bucket order
//
//     std::vector<DTRAIT::FIXED_HASH_MAP<KSYM, int>::ENTRY> entries = {{a, 1}, {b, 2}};
//     DTRAIT::FIXED_HASH_MAP<KSYM, int> map(entries.begin(), entries.end());
//     if (const auto* entry = map.find(a)) use(entry->value);
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "ktl/ktl_next_prime.h"
#include "ktl/ktl_ops.h"
#include "platform/msg/msg_internal_error.h"

namespace DTRAIT {

namespace DETAIL {

// The bucket count of a fixed table of n elements.
constexpr std::uint32_t fixed_hash_bucket_count(std::uint32_t n) {
    if (n <= 2) return 2;
    // Above the largest 32-bit prime the odd number itself serves.
    return KTL::next_prime(n).value_or(n | 1u);
}

// The storage and build shared by the set and the map. KEY_OF gives the key
// of an element (the element itself, or a map entry's key).
template <typename ELEMENT, typename KEY, typename KEY_OF>
class FIXED_HASH_TABLE {
  public:
    FIXED_HASH_TABLE(const FIXED_HASH_TABLE&) = delete;
    FIXED_HASH_TABLE& operator=(const FIXED_HASH_TABLE&) = delete;
    FIXED_HASH_TABLE(FIXED_HASH_TABLE&&) noexcept = default;
    FIXED_HASH_TABLE& operator=(FIXED_HASH_TABLE&&) noexcept = default;

    // The elements in bucket order.
    const ELEMENT* begin() const { return m_data.get(); }
    const ELEMENT* end() const { return m_data.get() + m_size; }
    const ELEMENT* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::span<const ELEMENT> elements() const { return {m_data.get(), m_size}; }
    std::uint32_t bucket_count() const { return m_bucket_count; }

    // The first element whose key equals `key`, or null.
    const ELEMENT* find_element(const KEY& key) const {
        const std::uint32_t b = bucket_of(key);
        const std::uint32_t last = b + 1 < m_bucket_count ? m_bucket_offsets[b + 1] : m_size;
        for (std::uint32_t i = m_bucket_offsets[b]; i < last; ++i) {
            if (KTL_OPS<KEY, void>::equal(KEY_OF{}(m_data[i]), key)) return &m_data[i];
        }
        return nullptr;
    }

  protected:
    template <std::forward_iterator IT, typename CONVERT>
    FIXED_HASH_TABLE(IT first, IT last, CONVERT convert) {
        const auto n = std::distance(first, last);
        if (!(n >= 0 && static_cast<std::uint64_t>(n) <= std::numeric_limits<std::uint32_t>::max())) {
            MSG_INTERNAL_ERROR::report("m_size <= 4294967295", "CDB_ATOM", "dni/dtrait/dtrait_fixed_hash", __LINE__);
        }
        m_size = static_cast<std::uint32_t>(n);
        m_bucket_count = fixed_hash_bucket_count(m_size);
        if (!(m_bucket_count > 0)) {
            MSG_INTERNAL_ERROR::report("m_bucket_count > 0", "CDB_ATOM", "dni/dtrait/dtrait_fixed_hash", __LINE__);
        }
        m_data.reset(new ELEMENT[m_size]());
        m_bucket_offsets.reset(new std::uint32_t[m_bucket_count]());
        std::unique_ptr<std::uint32_t[]> bucket_sizes(new std::uint32_t[m_bucket_count]());

        for (IT it = first; it != last; ++it) ++bucket_sizes[bucket_of(KEY_OF{}(convert(*it)))];
        m_bucket_offsets[0] = 0;
        for (std::uint32_t b = 1; b < m_bucket_count; ++b) {
            m_bucket_offsets[b] = bucket_sizes[b - 1];
            bucket_sizes[b] += bucket_sizes[b - 1];
        }
        if (!(bucket_sizes[m_bucket_count - 1] == m_size)) {
            MSG_INTERNAL_ERROR::report("bucket_sizes[m_bucket_count - 1] == m_size", "CDB_ATOM",
                                       "dni/dtrait/dtrait_fixed_hash", __LINE__);
        }
        std::fill_n(bucket_sizes.get(), m_bucket_count, 0u);
        for (IT it = first; it != last; ++it) {
            ELEMENT element = convert(*it);
            const std::uint32_t b = bucket_of(KEY_OF{}(element));
            m_data[m_bucket_offsets[b] + bucket_sizes[b]++] = std::move(element);
        }
    }
    ~FIXED_HASH_TABLE() = default;

  private:
    std::uint32_t bucket_of(const KEY& key) const {
        return static_cast<std::uint32_t>(KTL_OPS<KEY, void>::hash(key)) % m_bucket_count;
    }

    std::unique_ptr<ELEMENT[]> m_data;
    std::unique_ptr<std::uint32_t[]> m_bucket_offsets;
    std::uint32_t m_size = 0;
    std::uint32_t m_bucket_count = 0;
};

struct FIXED_HASH_IDENTITY {
    template <typename T>
    const T& operator()(const T& element) const {
        return element;
    }
};

}  // namespace DETAIL

template <typename T>
class FIXED_HASH_SET : public DETAIL::FIXED_HASH_TABLE<T, T, DETAIL::FIXED_HASH_IDENTITY> {
    using BASE = DETAIL::FIXED_HASH_TABLE<T, T, DETAIL::FIXED_HASH_IDENTITY>;

  public:
    // Builds the set from [first, last) (a range that can be walked twice).
    template <std::forward_iterator IT>
    FIXED_HASH_SET(IT first, IT last) : BASE(first, last, [](const auto& x) { return T(x); }) {}

    bool contains(const T& x) const { return this->find_element(x) != nullptr; }
    // The first element equal to x, or null.
    const T* find(const T& x) const { return this->find_element(x); }
};

template <typename K, typename V>
struct FIXED_HASH_MAP_ENTRY {
    K key;
    V value;
};

namespace DETAIL {
struct FIXED_HASH_ENTRY_KEY {
    template <typename K, typename V>
    const K& operator()(const FIXED_HASH_MAP_ENTRY<K, V>& entry) const {
        return entry.key;
    }
};
}  // namespace DETAIL

template <typename K, typename V>
class FIXED_HASH_MAP : public DETAIL::FIXED_HASH_TABLE<FIXED_HASH_MAP_ENTRY<K, V>, K, DETAIL::FIXED_HASH_ENTRY_KEY> {
    using BASE = DETAIL::FIXED_HASH_TABLE<FIXED_HASH_MAP_ENTRY<K, V>, K, DETAIL::FIXED_HASH_ENTRY_KEY>;

  public:
    using ENTRY = FIXED_HASH_MAP_ENTRY<K, V>;

    // Builds the map from a range of entries: ENTRY values, or pairs {key, value}.
    template <std::forward_iterator IT>
    FIXED_HASH_MAP(IT first, IT last) : BASE(first, last, &to_entry<std::iter_value_t<IT>>) {}

    // The entry of `key` (the first one, if the input held the key twice), or null.
    const ENTRY* find(const K& key) const { return this->find_element(key); }
    bool contains(const K& key) const { return this->find_element(key) != nullptr; }

  private:
    template <typename IN>
    static ENTRY to_entry(const IN& in) {
        if constexpr (std::is_same_v<IN, ENTRY>) {
            return in;
        } else {
            return ENTRY{in.first, in.second};
        }
    }
};

}  // namespace DTRAIT
