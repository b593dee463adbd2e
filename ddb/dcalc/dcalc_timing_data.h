// DCALC_TIMING_DATA<T>: the four values of one quantity (capacitance, delay,
// transition time, ...) that every analysis carries: minimum rise, minimum
// fall, maximum rise, maximum fall, at index min/max * 2 + rise/fall.
//
// An unset value is the single-precision number nearest -3e38 (bit pattern
// 0xFF61B1E6); arithmetic with an unset operand gives an unset value, so a
// quantity that was never computed stays visibly unset however it is combined.
//
//     DCALC_TIMING_DATA<DCALC_DELAY_NS> d(0.5f);          // all four 0.5
//     d.get(DCALC_MAX, DCALC_FALL) = 0.7f;
//     d += DCALC_TIMING_DATA<DCALC_DELAY_NS>();           // all four unset
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ddb/dcalc/dcalc_fwd.h"

// Units of the values of a block model: 32-bit floats.
using DCALC_CAPACITANCE_PF = float;
using DCALC_RESISTANCE_KOHM = float;
using DCALC_DELAY_NS = float;
using DCALC_TRANSITION_TIME_NS = float;

inline constexpr float DCALC_TIMING_DATA_INVALID_VALUE = std::bit_cast<float>(std::uint32_t{0xFF61B1E6u});

template <typename T>
class DCALC_TIMING_DATA {
  public:
    static constexpr T invalid_value() { return T(DCALC_TIMING_DATA_INVALID_VALUE); }

    DCALC_TIMING_DATA() : DCALC_TIMING_DATA(invalid_value()) {}
    explicit DCALC_TIMING_DATA(T value) : m_data{{value, value}, {value, value}} {}

    T& get(DCALC_MIN_MAX_ENUM mm, DCALC_WAVEFORM_TYPE_ENUM rf) { return m_data[index(mm)][index(rf)]; }
    const T& get(DCALC_MIN_MAX_ENUM mm, DCALC_WAVEFORM_TYPE_ENUM rf) const { return m_data[index(mm)][index(rf)]; }
    // By flat index min/max * 2 + rise/fall.
    T& operator[](int i) { return m_data[i / 2][i % 2]; }
    const T& operator[](int i) const { return m_data[i / 2][i % 2]; }

    static bool is_valid(const T& value) { return !(value == invalid_value()); }
    bool is_valid(DCALC_MIN_MAX_ENUM mm, DCALC_WAVEFORM_TYPE_ENUM rf) const { return is_valid(get(mm, rf)); }
    bool all_transitions_are_valid() const {
        for (int i = 0; i < 4; ++i) {
            if (!is_valid((*this)[i])) return false;
        }
        return true;
    }

    // Entry by entry; an entry unset on either side becomes unset.
    DCALC_TIMING_DATA& operator+=(const DCALC_TIMING_DATA& other) {
        for (int i = 0; i < 4; ++i) {
            T& mine = (*this)[i];
            mine = is_valid(mine) && is_valid(other[i]) ? T(mine + other[i]) : invalid_value();
        }
        return *this;
    }

    // Widens this set by `other`, transition by transition: a valid minimum
    // of `other` replaces an unset or larger one, a valid maximum an unset or
    // smaller one. Returns whether a value changed.
    bool union_data(const DCALC_TIMING_DATA& other) {
        bool changed = false;
        for (int rf = 0; rf < 2; ++rf) {
            T& mine_min = m_data[0][rf];
            const T& their_min = other.m_data[0][rf];
            if (is_usable(their_min) && (!is_usable(mine_min) || their_min < mine_min)) {
                mine_min = their_min;
                changed = true;
            }
            T& mine_max = m_data[1][rf];
            const T& their_max = other.m_data[1][rf];
            if (is_usable(their_max) && (!is_usable(mine_max) || their_max > mine_max)) {
                mine_max = their_max;
                changed = true;
            }
        }
        return changed;
    }

    // "(%s, %s, %s, %s)" of the four values in index order, each "%8f" or "INVALID".
    std::string to_string() const {
        std::string text = "(";
        for (int i = 0; i < 4; ++i) {
            if (i > 0) text += ", ";
            if (!is_valid((*this)[i])) {
                text += "INVALID";
            } else {
                char buffer[64];
                std::snprintf(buffer, sizeof(buffer), "%8f", static_cast<double>((*this)[i]));
                text += buffer;
            }
        }
        return text + ")";
    }

  private:
    // Neither the unset value nor an infinity or NaN.
    static bool is_usable(const T& value) {
        return is_valid(value) && value >= T(-3.4028235e38f) && value <= T(3.4028235e38f);
    }
    static constexpr int index(DCALC_MIN_MAX_ENUM e) { return static_cast<int>(e); }
    static constexpr int index(DCALC_WAVEFORM_TYPE_ENUM e) { return static_cast<int>(e); }

    T m_data[2][2];
};
