// DSPF_SRAM_INDICES: the configuration SRAM select indices of one fanout
// connection of a routing element (the two select indices of the
// routing-multiplexer input through which a wire's driver reaches a load).
//
// Model
// -----
// A plain four-byte value, m_sram_index1 first, copied and passed by value;
// circuit databases store lists of it in bulk, so its layout is fixed. It is
// carried from where it is produced (the emulator name translator) to where
// it is stored without interpretation; the invariant is the only rule:
//
//     selected   both indices 1 or more
//     zero pair  (0, 0)
//     none       (-1, -1): no select indices exist or can be found (all bits set)
//
// The constructor checks the invariant, so no pair that breaks it exists.
// Pairs order lexicographically (first index, then second, as signed
// numbers); vectors of pairs order and compare with the standard library's
// lexicographic forms on top of that.
//
//     DSPF_SRAM_INDICES sram(3, 7);
//     std::vector<DSPF_SRAM_INDICES> loads{sram, DSPF_SRAM_INDICES(-1, -1)};
//     std::map<std::vector<DSPF_SRAM_INDICES>, unsigned> unique_lists;    // uses operator<
#pragma once

#include <cstdint>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_fwd.h"

// The unit under which the pair reports a broken invariant, with the fixed
// line of each of its three checks.
#define DSPF_NET_SYS_UNIT "h/dspf_net_sys"

class DSPF_SRAM_INDICES {
  public:
    // Stores both indices, then checks the invariant; the sign of `index1`
    // alone decides which check applies.
    DSPF_SRAM_INDICES(short index1, short index2) : m_sram_index1(index1), m_sram_index2(index2) {
        if (m_sram_index1 > 0) {
            DSPF_CHECK_AT(DSPF_NET_SYS_UNIT, 69, m_sram_index2 > 0, "m_sram_index2 > 0");
        } else if (m_sram_index1 == 0) {
            DSPF_CHECK_AT(DSPF_NET_SYS_UNIT, 73, m_sram_index2 == 0, "m_sram_index2 == 0");
        } else {
            DSPF_CHECK_AT(DSPF_NET_SYS_UNIT, 76, m_sram_index1 == -1 && m_sram_index2 == -1,
                          "m_sram_index1 == -1 && m_sram_index2 == -1");
        }
    }

    short get_sram_index1() const { return m_sram_index1; }
    short get_sram_index2() const { return m_sram_index2; }

    bool operator<(const DSPF_SRAM_INDICES& other) const {
        return m_sram_index1 < other.m_sram_index1 ||
               (m_sram_index1 == other.m_sram_index1 && m_sram_index2 < other.m_sram_index2);
    }
    bool operator==(const DSPF_SRAM_INDICES& other) const {
        return m_sram_index1 == other.m_sram_index1 && m_sram_index2 == other.m_sram_index2;
    }

  private:
    std::int16_t m_sram_index1;
    std::int16_t m_sram_index2;
};

static_assert(sizeof(DSPF_SRAM_INDICES) == 4, "circuit databases store the pair as four bytes, index 1 first");
