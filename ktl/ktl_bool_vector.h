// KTL_BOOL_VECTOR: a bit vector over an array of 32-bit words.
//
// Model
// -----
// Bit i is bit (i mod 32) of word i / 32. The vector owns its word array and
// may have more words allocated than its size needs (growth allocates
// (n + 31) / 32 words only when the allocated words cannot hold n bits).
//
// Invariants
// - Bits at and beyond size() are 0 in every allocated word, so whole-word
//   operations (comparisons, counting) never see stale bits.
// - assign() of the whole vector fills whole words at once and then clears the
//   tail of the last word; ranges write the inner words whole.
//
// Layout (fixed, 16 bytes): word array, number of bits (u32), number of
// allocated words (u32).
//
// Usage
// -----
//     KTL_BOOL_VECTOR seen;
//     seen.resize(40, false);
//     seen.assign(0, 39, true);          // 40 bits set, bits 40-63 stay 0
//     seen.assign(5, 5, false);          // bit 5 alone
//     if (seen[7]) ...;
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "ktl/ktl_fwd.h"
#include "platform/msg/msg_internal_error.h"

class KTL_BOOL_VECTOR {
  public:
    KTL_BOOL_VECTOR() noexcept = default;
    explicit KTL_BOOL_VECTOR(std::uint32_t n, bool value = false) { resize(n, value); }

    KTL_BOOL_VECTOR(const KTL_BOOL_VECTOR& other) {
        if (other.m_num_words != 0) {
            m_words = new std::uint32_t[other.m_num_words];
            std::memcpy(m_words, other.m_words, other.m_num_words * sizeof(std::uint32_t));
        }
        m_num_bits = other.m_num_bits;
        m_num_words = other.m_num_words;
    }
    KTL_BOOL_VECTOR(KTL_BOOL_VECTOR&& other)
    noexcept
        : m_words(std::exchange(other.m_words, nullptr)),
          m_num_bits(std::exchange(other.m_num_bits, 0)),
          m_num_words(std::exchange(other.m_num_words, 0)) {}
    KTL_BOOL_VECTOR& operator=(const KTL_BOOL_VECTOR& other) {
        if (this != &other) {
            KTL_BOOL_VECTOR copy(other);
            swap(copy);
        }
        return *this;
    }
    KTL_BOOL_VECTOR& operator=(KTL_BOOL_VECTOR&& other) noexcept {
        if (this != &other) {
            KTL_BOOL_VECTOR moved(std::move(other));
            swap(moved);
        }
        return *this;
    }
    ~KTL_BOOL_VECTOR() { delete[] m_words; }

    void swap(KTL_BOOL_VECTOR& other) noexcept {
        std::swap(m_words, other.m_words);
        std::swap(m_num_bits, other.m_num_bits);
        std::swap(m_num_words, other.m_num_words);
    }

    std::uint32_t size() const noexcept { return m_num_bits; }
    bool empty() const noexcept { return m_num_bits == 0; }
    std::uint32_t allocated_words() const noexcept { return m_num_words; }
    const std::uint32_t* words() const noexcept { return m_words; }
    // Word w (below allocated_words()) for whole-word transfers; the caller
    // keeps the bits at and beyond size() cleared.
    std::uint32_t& get_store(std::uint32_t w) noexcept { return m_words[w]; }

    // Bit i; i must be below size().
    bool test(std::uint32_t i) const noexcept { return ((m_words[i >> 5] >> (i & 31u)) & 1u) != 0; }
    bool operator[](std::uint32_t i) const noexcept { return test(i); }

    // Sets bit i (below size()) to `value`.
    void set(std::uint32_t i, bool value = true) {
        check_range(i < m_num_bits, "i < size()", __LINE__);
        const std::uint32_t mask = 1u << (i & 31u);
        if (value) {
            m_words[i >> 5] |= mask;
        } else {
            m_words[i >> 5] &= ~mask;
        }
    }

    // Sets bits first through last (inclusive) to `value`; first <= last < size().
    void assign(std::uint32_t first, std::uint32_t last, bool value) {
        check_range((first <= last) && (last < m_num_bits), "(first <= last) && (last < size())", __LINE__);
        if (first == 0 && static_cast<std::uint64_t>(last) + 1u == m_num_bits) {
            const std::uint64_t words = (static_cast<std::uint64_t>(last) + 32u) / 32u;
            std::memset(m_words, value ? 0xff : 0x00, words * sizeof(std::uint32_t));
            if (value && (m_num_bits & 31u) != 0) {
                m_words[(m_num_bits - 1u) / 32u] &= (2u << ((m_num_bits - 1u) % 32u)) - 1u;
            }
            return;
        }
        const std::uint32_t fw = first / 32u;
        const std::uint32_t lw = last / 32u;
        const std::uint32_t low = ~0u << (first % 32u);
        const std::uint32_t high = (2u << (last % 32u)) - 1u;  // all ones when last % 32 == 31
        if (fw == lw) {
            if (value) {
                m_words[fw] |= low & high;
            } else {
                m_words[fw] &= ~(low & high);
            }
            return;
        }
        if (value) {
            m_words[fw] |= low;
            m_words[lw] |= high;
        } else {
            m_words[fw] &= ~low;
            m_words[lw] &= ~high;
        }
        if (lw - fw > 1u) std::memset(m_words + fw + 1, value ? 0xff : 0x00, (lw - fw - 1u) * sizeof(std::uint32_t));
    }

    // Shrinks to n bits (clearing the dropped ones) or grows to n, the new bits
    // set to `value`. Words are reallocated only when the allocated ones cannot
    // hold n bits.
    void resize(std::uint32_t n, bool value = false) {
        const std::uint32_t old_size = m_num_bits;
        if (n < old_size) assign(n, old_size - 1u, false);
        if (static_cast<std::uint64_t>(n) > 32ull * m_num_words) {
            const std::uint32_t words = static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) + 31u) / 32u);
            std::uint32_t* fresh = new std::uint32_t[words]();
            if (m_num_words != 0) std::memcpy(fresh, m_words, m_num_words * sizeof(std::uint32_t));
            delete[] m_words;
            m_words = fresh;
            m_num_words = words;
        }
        m_num_bits = n;
        if (n > old_size && value) assign(old_size, n - 1u, true);
    }

    // Replaces the vector by the bits `bit_str` spells, highest bit first: its
    // last character becomes bit 0. Only '0' and '1' are allowed.
    KTL_BOOL_VECTOR& operator=(const char* bit_str) {
        check_range(bit_str != nullptr, "bit_str != 0", __LINE__);
        const std::size_t length = std::strlen(bit_str);
        check_range(length <= 0xFFFFFFFFu, "length <= UINT_MAX", __LINE__);
        KTL_BOOL_VECTOR bits;
        bits.resize(static_cast<std::uint32_t>(length), false);
        for (std::size_t i = 0; i < length; ++i) {
            const char c = bit_str[length - 1u - i];
            check_range(c == '0' || c == '1', "Invalid character seen in KTL_BOOL_VECTOR::operator =", __LINE__);
            if (c == '1') bits.set(static_cast<std::uint32_t>(i));
        }
        swap(bits);
        return *this;
    }

    // Writes the low `num_bits` bits of `value` into bits start_idx onwards,
    // stopping at the end of the vector.
    void copy_from_uint(unsigned value, unsigned num_bits, unsigned start_idx) {
        check_range(num_bits <= 32u && start_idx < m_num_bits, "num_bits <= BIT_STORE_SIZE && start_idx < size()",
                    __LINE__);
        const std::uint32_t count = num_bits < m_num_bits - start_idx ? num_bits : m_num_bits - start_idx;
        for (std::uint32_t i = 0; i < count; ++i) set(start_idx + i, ((value >> i) & 1u) != 0);
    }

    // One character per bit, '0' or '1', highest bit first.
    std::string to_string() const {
        std::string text(m_num_bits, '0');
        for (std::uint32_t i = 0; i < m_num_bits; ++i) {
            if (test(i)) text[m_num_bits - 1u - i] = '1';
        }
        return text;
    }

    // Walks the indexes of the set bits in ascending order; the end is the
    // vector's size. Built at the first set bit (at size() when none is set),
    // or at size() when `at_end` is true. The vector must not change while
    // an iterator walks it.
    //
    //     for (KTL_BOOL_VECTOR::set_bit_iterator it(v, false), end(v, true); it != end; ++it) use(*it);
    class set_bit_iterator {
      public:
        set_bit_iterator(const KTL_BOOL_VECTOR& vector, bool at_end) noexcept
            : m_vector(&vector), m_index(vector.m_num_bits) {
            if (!at_end) m_index = vector.next_set_bit(0);
        }
        std::uint32_t operator*() const noexcept { return m_index; }
        set_bit_iterator& operator++() noexcept {
            if (m_index < m_vector->m_num_bits) m_index = m_vector->next_set_bit(m_index + 1u);
            return *this;
        }
        bool operator==(const set_bit_iterator& other) const noexcept { return m_index == other.m_index; }
        bool operator!=(const set_bit_iterator& other) const noexcept { return m_index != other.m_index; }

      private:
        const KTL_BOOL_VECTOR* m_vector;
        std::uint32_t m_index;
    };

  private:
    // The first set bit at or after `from`, or size() when there is none.
    std::uint32_t next_set_bit(std::uint32_t from) const noexcept {
        if (from >= m_num_bits) return m_num_bits;
        std::uint32_t w = from >> 5;
        std::uint32_t word = m_words[w] & (~0u << (from & 31u));
        const std::uint32_t last_word = (m_num_bits - 1u) >> 5;
        while (word == 0) {
            if (++w > last_word) return m_num_bits;
            word = m_words[w];
        }
        const std::uint32_t index = (w << 5) + static_cast<std::uint32_t>(std::countr_zero(word));
        return index < m_num_bits ? index : m_num_bits;
    }

    static void check_range(bool ok, const char* text, int line) {
        if (!ok) [[unlikely]]
            MSG_INTERNAL_ERROR::report(text, "KTL", "ktl/ktl_bool_vector", line);
    }

    std::uint32_t* m_words = nullptr;
    std::uint32_t m_num_bits = 0;
    std::uint32_t m_num_words = 0;
};

static_assert(sizeof(KTL_BOOL_VECTOR) == 16, "KTL_BOOL_VECTOR layout is fixed");
