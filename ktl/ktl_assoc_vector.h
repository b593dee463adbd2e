// KTL::ASSOC_VECTOR: a map kept as one vector of (key, value) pairs sorted by
// key, for small tables filled once and then searched often.
//
//     KTL::ASSOC_VECTOR<const char*, short, KTL::CSTR_LESS> cache;
//     cache.insert_range(pairs.begin(), pairs.end());   // earlier pair wins on equal keys
//     auto it = cache.find("a");                         // binary search
//
// Keys are unique. insert_range keeps, among pairs of equal keys, the first
// one given (and a key already held keeps its value). Iterators stay valid
// until the next insertion.
#pragma once

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace KTL {

// Orders C strings by their text.
struct CSTR_LESS {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

template <class K, class V, class LESS = std::less<K>>
class ASSOC_VECTOR {
  public:
    using value_type = std::pair<K, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    bool empty() const { return m_pairs.empty(); }
    std::size_t size() const { return m_pairs.size(); }
    void reserve(std::size_t count) { m_pairs.reserve(count); }
    void clear() { m_pairs.clear(); }
    const_iterator begin() const { return m_pairs.begin(); }
    const_iterator end() const { return m_pairs.end(); }

    const_iterator find(const K& key) const {
        const auto it = lower_bound(key);
        return it != m_pairs.end() && !m_less(key, it->first) ? const_iterator(it) : m_pairs.end();
    }

    // Adds the pairs of [first, last) whose keys are not held yet; of pairs
    // with equal keys the earliest is kept.
    template <class IT>
    void insert_range(IT first, IT last) {
        const std::size_t old_size = m_pairs.size();
        m_pairs.insert(m_pairs.end(), first, last);
        const auto pair_less = [this](const value_type& a, const value_type& b) { return m_less(a.first, b.first); };
        // A stable sort keeps the given order among equal keys, the held pairs first.
        std::stable_sort(m_pairs.begin() + static_cast<std::ptrdiff_t>(old_size), m_pairs.end(), pair_less);
        std::inplace_merge(m_pairs.begin(), m_pairs.begin() + static_cast<std::ptrdiff_t>(old_size), m_pairs.end(),
                           pair_less);
        const auto equal = [this](const value_type& a, const value_type& b) {
            return !m_less(a.first, b.first) && !m_less(b.first, a.first);
        };
        m_pairs.erase(std::unique(m_pairs.begin(), m_pairs.end(), equal), m_pairs.end());
    }

  private:
    typename std::vector<value_type>::const_iterator lower_bound(const K& key) const {
        return std::lower_bound(m_pairs.begin(), m_pairs.end(), key,
                                [this](const value_type& pair, const K& k) { return m_less(pair.first, k); });
    }

    std::vector<value_type> m_pairs;
    LESS m_less;
};

}  // namespace KTL
