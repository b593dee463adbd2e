// A fixed set of bits held in one unsigned word: bit n stands for the value n.
//
//     GEN_BITSET<unsigned long long> flags;
//     flags.set(5);
//     if (flags.test(5) && !flags.none()) ...
//     flags &= mask;
#pragma once

#include <climits>

// Wraps one unsigned word as a small value type whose single-bit operations all go through bit(),
// which turns a number into a mask, while the set operators work on whole words.
template <typename WORD>
class GEN_BITSET {
  public:
    static constexpr unsigned BITS = sizeof(WORD) * CHAR_BIT;

    constexpr GEN_BITSET() noexcept = default;
    constexpr explicit GEN_BITSET(WORD word) noexcept : m_word(word) {}

    constexpr void set(unsigned n) noexcept { m_word |= bit(n); }
    // For n outside the word the mask is 0 and its complement all ones, so the word keeps its
    // value.
    constexpr void clear(unsigned n) noexcept { m_word &= ~bit(n); }
    constexpr void clear_all() noexcept { m_word = 0; }
    constexpr bool test(unsigned n) const noexcept { return (m_word & bit(n)) != 0; }
    constexpr bool none() const noexcept { return m_word == 0; }
    constexpr bool any() const noexcept { return m_word != 0; }
    constexpr WORD get_word() const noexcept { return m_word; }

    constexpr GEN_BITSET& operator|=(GEN_BITSET other) noexcept {
        m_word |= other.m_word;
        return *this;
    }
    constexpr GEN_BITSET& operator&=(GEN_BITSET other) noexcept {
        m_word &= other.m_word;
        return *this;
    }
    // Flips all BITS bits, including those the caller never used, so none() on the result is true
    // only if every bit was set.
    constexpr GEN_BITSET operator~() const noexcept { return GEN_BITSET(~m_word); }
    // `a` is a copy, so the caller's set is unchanged.
    friend constexpr GEN_BITSET operator|(GEN_BITSET a, GEN_BITSET b) noexcept { return a |= b; }
    friend constexpr GEN_BITSET operator&(GEN_BITSET a, GEN_BITSET b) noexcept { return a &= b; }
    friend constexpr bool operator==(GEN_BITSET a, GEN_BITSET b) noexcept { return a.m_word == b.m_word; }

  private:
    // Shifting by the word's width or more is undefined, so such an n gives an empty mask: with 64
    // bits, set(64) changes nothing and test(64) is false.
    static constexpr WORD bit(unsigned n) noexcept { return n < BITS ? WORD(1) << n : WORD(0); }
    WORD m_word = 0;
};
