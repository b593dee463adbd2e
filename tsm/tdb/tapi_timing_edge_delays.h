// TAPI_TIMING_EDGE_DELAYS: the eight delays of one edge in one corner, as
// observers of delay changes receive them. A plain value: built, copied and
// passed by value; two values are equal when all eight delays are equal.
#pragma once

#include <array>
#include <cstddef>

#include "tsm/tdb/tdb_fwd.h"

template <typename T, T UNSET>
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
    static constexpr T s_unset = UNSET;

    std::array<T, NUM_DELAYS> m_delays{UNSET, UNSET, UNSET, UNSET, UNSET, UNSET, UNSET, UNSET};

    T& operator[](std::size_t i) { return m_delays[i]; }
    const T& operator[](std::size_t i) const { return m_delays[i]; }
    friend bool operator==(const TAPI_TIMING_EDGE_DELAYS_TEMPLATE&, const TAPI_TIMING_EDGE_DELAYS_TEMPLATE&) = default;
};
