// CDB_GEN_BIG_ENUM_FLAG<E, N>: a set of N flags numbered by enumeration E,
// kept in 32-bit words: flag b lives in word b / 32 at bit b mod 32.
//
//     CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56> bits;     // all clear
//     bits.set(CDB_ATOM_BITS_IS_INPUT);
//     if (bits.test(CDB_ATOM_BITS_IS_INPUT)) ...
//
// Flag numbers at or beyond N are never set: test answers false, set and
// clear ignore them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pdb/pdb_fwd.h"

template <typename E, unsigned N>
class CDB_GEN_BIG_ENUM_FLAG {
  public:
    static constexpr unsigned WORD_COUNT = (N + 31) / 32;

    constexpr CDB_GEN_BIG_ENUM_FLAG() = default;
    // A set with exactly the given flags.
    template <typename... FLAGS>
    static constexpr CDB_GEN_BIG_ENUM_FLAG of(FLAGS... flags) {
        CDB_GEN_BIG_ENUM_FLAG result;
        (result.set(flags), ...);
        return result;
    }

    constexpr bool test(E flag) const {
        const unsigned b = static_cast<unsigned>(flag);
        return b < N && ((m_words[b / 32] >> (b % 32)) & 1u) != 0;
    }
    constexpr void set(E flag) {
        const unsigned b = static_cast<unsigned>(flag);
        if (b < N) m_words[b / 32] |= (1u << (b % 32));
    }
    constexpr void clear(E flag) {
        const unsigned b = static_cast<unsigned>(flag);
        if (b < N) m_words[b / 32] &= ~(1u << (b % 32));
    }
    constexpr void clear_all() {
        for (std::uint32_t& w : m_words) w = 0;
    }
    constexpr bool none() const {
        for (std::uint32_t w : m_words) {
            if (w != 0) return false;
        }
        return true;
    }
    constexpr std::uint32_t get_word(unsigned index) const { return m_words[index]; }
    constexpr void set_word(unsigned index, std::uint32_t value) { m_words[index] = value; }

    constexpr bool operator==(const CDB_GEN_BIG_ENUM_FLAG&) const = default;

    // The stored form, for the instances that are persisted (the atom bits,
    // cdb_atom_pdb.cpp): "m_flags", the words' bytes as they lie in memory.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_GEN_BIG_ENUM_FLAG> s_thunk;

  private:
    std::uint32_t m_words[WORD_COUNT] = {};
};
