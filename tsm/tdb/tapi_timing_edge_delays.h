// The eight delays of one edge in one corner, in two forms of one layout:
// TDB_EDGE_DELAYS_PS, the netlist's integer picoseconds (-2147483647 unset),
// as observers of delay changes receive them; and TAPI_TIMING_EDGE_DELAYS,
// float seconds (DTM_ILLEGAL_FLOAT_DELAY unset), the delays of one arc of a
// detailed timing graph. Plain values: built, copied and passed by value;
// two values are equal when all eight delays are equal.
//
// Slots 0 to 3 are the minimum delays, 4 to 7 the maximum ones; in each
// four, source rise to target rise, rise to fall, fall to rise, fall to
// fall. A positive-unate arc uses the slots of equal transitions, a
// negative-unate arc the mixed ones.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_fwd.h"

// The float that marks a detailed delay, slew or transition value as unset:
// the most negative value any record holds, so a maximum prefers a set value
// and a minimum the unset one. Compared by exact equality.
inline constexpr float DTM_ILLEGAL_FLOAT_DELAY = -3e38f;
struct TAPI_TIMING_EDGE_DELAYS_UNSET {
    static constexpr float value = DTM_ILLEGAL_FLOAT_DELAY;
};

template <typename T, typename UNSET>
struct TAPI_TIMING_EDGE_DELAYS_TEMPLATE {
    // Positions of the eight delays.
    enum INDEX : std::size_t {
        MIN_RR = 0,
        MIN_RF = 1,
        MIN_FR = 2,
        MIN_FF = 3,
        MAX_RR = 4,
        MAX_RF = 5,
        MAX_FR = 6,
        MAX_FF = 7,
        NUM_DELAYS = 8
    };
    static constexpr T s_unset = UNSET::value;

    std::array<T, NUM_DELAYS> m_delays{s_unset, s_unset, s_unset, s_unset, s_unset, s_unset, s_unset, s_unset};

    T& operator[](std::size_t i) { return m_delays[i]; }
    const T& operator[](std::size_t i) const { return m_delays[i]; }
    friend bool operator==(const TAPI_TIMING_EDGE_DELAYS_TEMPLATE&, const TAPI_TIMING_EDGE_DELAYS_TEMPLATE&) = default;
};

// The delays of one detailed timing arc, float seconds; all unset by default.
// Stored form: one block of the 32 bytes of the eight floats in slot order.
struct TAPI_TIMING_EDGE_DELAYS : PDB_OBJECT, TAPI_TIMING_EDGE_DELAYS_TEMPLATE<float, TAPI_TIMING_EDGE_DELAYS_UNSET> {
    // Appends ",label:value" (no comma when `out` is empty), the value in
    // picoseconds: "0" for zero, one decimal above 0.1 in magnitude, else
    // three digits in scientific form. An unset delay appends nothing.
    static void format_delay(std::string& out, const char* label, float delay);
    // Replaces `out` by the set delays, maximum slots first (RR, RF, FR, FF,
    // then rr, rf, fr, ff), or "no valid delays".
    void dump(std::string& out) const;

    friend bool operator==(const TAPI_TIMING_EDGE_DELAYS& a, const TAPI_TIMING_EDGE_DELAYS& b) {
        return a.m_delays == b.m_delays;
    }

    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TAPI_TIMING_EDGE_DELAYS> s_thunk;
};
