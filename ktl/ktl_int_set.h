// KTL_INT_SET_T<K, STORE>: a set of integers stored as 64-bit words.
//
// A value v lives in word v >> 6 (an arithmetic shift for int, so negative
// values have negative word indices) as bit v & 63. STORE maps a word index
// (of type K) to its 64-bit mask: an ordered std::map (iteration in ascending
// numeric order, negative values first) or KTL::DENSE_HASH<int, unsigned long
// long> (iteration in slot order). A word exists once one of its bits has
// been set; erasing the last bit of a word removes the word. The set holds
// nothing but the store: size() counts bits.
//
//     KTL_INT_SET_T<int> ids;                 // ordered store
//     ids.insert(64); ids.insert(-1);
//     for (int id : ids) ...;                 // -1, 64
#pragma once

#include <bit>
#include <cstddef>
#include <iterator>
#include <map>
#include <type_traits>
#include <utility>

template <typename K, typename STORE = std::map<K, unsigned long long>>
class KTL_INT_SET_T {
  public:
    using value_type = K;
    using WORD = unsigned long long;

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = K;
        using difference_type = std::ptrdiff_t;
        using pointer = const K*;
        using reference = K;

        const_iterator() = default;
        const_iterator(typename STORE::const_iterator word, typename STORE::const_iterator end, unsigned bit)
            : m_word(word), m_end(end), m_bit(bit) {
            skip_zeros();
        }

        K operator*() const { return static_cast<K>(static_cast<K>(m_word->first) * 64 + static_cast<K>(m_bit)); }
        const_iterator& operator++() {
            ++m_bit;
            skip_zeros();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            if (a.m_word == a.m_end || b.m_word == b.m_end) return a.m_word == b.m_word;
            return a.m_word == b.m_word && a.m_bit == b.m_bit;
        }

        // Moves forward to the next set bit (or to the end).
        void skip_zeros() {
            while (m_word != m_end) {
                if (m_bit > 63) {
                    ++m_word;
                    m_bit = 0;
                    continue;
                }
                const WORD rest = m_word->second >> m_bit;
                if (rest != 0) {
                    m_bit += static_cast<unsigned>(std::countr_zero(rest));
                    return;
                }
                m_bit = 64;
            }
        }

      private:
        typename STORE::const_iterator m_word{};
        typename STORE::const_iterator m_end{};
        unsigned m_bit = 0;
    };
    using iterator = const_iterator;

    // One look-up: a missing word is made zero, then the bit is set.
    void insert(K v) { m_store[word_index(v)] |= bit_mask(v); }

    // Remembers the word of the last insertion through it, so that runs of
    // ids in one word look the word up once (ordered map stores only, whose
    // words stay in place). Any erase from the set or clear() of it
    // invalidates its cursors: reset() them then.
    class INSERT_CURSOR {
      public:
        void reset() { m_word = nullptr; }

      private:
        friend class KTL_INT_SET_T;
        K m_key{};
        WORD* m_word = nullptr;
    };
    void insert(K v, INSERT_CURSOR& cursor) requires std::is_same_v<STORE, std::map<K, WORD>> {
        const K k = word_index(v);
        if (cursor.m_word == nullptr || cursor.m_key != k) {
            cursor.m_word = &word_of(k);
            cursor.m_key = k;
        }
        *cursor.m_word |= bit_mask(v);
    }
    // The word that holds v's bit, made zero when missing (ordered map
    // stores). A caller that keeps it to set bits of v's word directly must
    // set one at once (a stored word is never zero); the reference stays
    // valid until an erase from the set, clear() or the set's end.
    WORD& insert_word(K v) requires std::is_same_v<STORE, std::map<K, WORD>> { return word_of(word_index(v)); }
    static WORD bit_of(K v) { return bit_mask(v); }
    // Ordered map stores: moves the node of every word to the back of
    // `spare` (a vector of the store's node handles) and leaves the set
    // empty, so that a set filled again can take the nodes back instead of
    // allocating them.
    template <typename SPARE>
    void release_words(SPARE& spare) requires std::is_same_v<STORE, std::map<K, WORD>> {
        while (!m_store.empty()) spare.push_back(m_store.extract(m_store.begin()));
    }
    // insert_word, with a missing word made in the node at the back of
    // `spare` (taken from it) when there is one.
    template <typename SPARE>
    WORD& insert_word(K v, SPARE& spare) requires std::is_same_v<STORE, std::map<K, WORD>> {
        const K k = word_index(v);
        auto hint = m_store.end();
        if (!m_store.empty()) {
            const auto last = std::prev(m_store.end());
            if (last->first == k) return last->second;
            if (k < last->first) {
                hint = m_store.lower_bound(k);  // not the end: the last word is above k
                if (hint->first == k) return hint->second;
            }
        }
        if (spare.empty()) return m_store.emplace_hint(hint, k, WORD{0})->second;
        auto node = std::move(spare.back());
        spare.pop_back();
        node.key() = k;
        node.mapped() = 0;
        return m_store.insert(hint, std::move(node))->second;
    }
    // Removes v; true when it was a member.
    bool erase(K v) {
        auto it = m_store.find(word_index(v));
        if (it == m_store.end() || (it->second & bit_mask(v)) == 0) return false;
        it->second &= ~bit_mask(v);
        if (it->second == 0) m_store.erase(it);
        return true;
    }
    bool contains(K v) const {
        auto it = m_store.find(word_index(v));
        return it != m_store.end() && (it->second & bit_mask(v)) != 0;
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& [k, word] : m_store) n += static_cast<std::size_t>(std::popcount(word));
        return n;
    }
    bool empty() const { return begin() == end(); }
    void clear() { m_store.clear(); }

    const_iterator begin() const { return const_iterator(m_store.begin(), m_store.end(), 0); }
    const_iterator end() const { return const_iterator(m_store.end(), m_store.end(), 0); }

    const STORE& get_store() const { return m_store; }

  private:
    // The word of key k, made zero when missing, for a cursor that moves on:
    // an ordered store tries its last word first, so ascending insertions
    // (the common order) do not search the tree.
    WORD& word_of(K k) {
        if constexpr (std::is_same_v<STORE, std::map<K, WORD>>) {
            if (!m_store.empty()) {
                const auto last = std::prev(m_store.end());
                if (last->first == k) return last->second;
                if (last->first < k) return m_store.emplace_hint(m_store.end(), k, WORD{0})->second;
            }
        }
        return m_store[k];
    }
    static K word_index(K v) { return static_cast<K>(v >> 6); }
    static WORD bit_mask(K v) { return WORD{1} << (static_cast<unsigned>(v) & 63u); }

    STORE m_store;
};
