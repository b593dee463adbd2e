// BIG_TIME: a time value of the suite, a signed 64-bit magnitude counted in
// units of 10^scale picoseconds (the second field; 0 counts picoseconds).
// BIG_FREQUENCY: a frequency in hertz, as stored records keep it;
// BIG_INVALID_FREQUENCY (-1 Hz) stands for no known frequency.
//
// Atom parameters of the time kind (platform/cga/cga_interface.h) are read
// into one; callers compare magnitudes:
//
//     BIG_TIME rate;
//     if (cga_current_interface()->get_time_data(atom, CGA_TIME_PM_RX_DATARATE, &rate) &&
//         rate.get_magnitude() > 6000000000) ...
//
// Text: to_string writes the time in one unit with a fixed number of decimals:
//
//     std::string s;
//     BIG_TIME(1234, 0).to_string(&s, BIG_TIME::UNIT_NS, 3, false);   // "1.234 ns"
#pragma once

#include <compare>
#include <cstdint>
#include <string>

class BIG_TIME {
  public:
    // Unit codes of to_string.
    enum UNIT : int { UNIT_S = 0, UNIT_MS = 1, UNIT_US = 2, UNIT_NS = 3, UNIT_PS = 4 };

    constexpr BIG_TIME() = default;
    constexpr explicit BIG_TIME(std::int64_t magnitude) : m_magnitude(magnitude) {}
    constexpr BIG_TIME(std::int64_t magnitude, std::int32_t scale) : m_magnitude(magnitude), m_scale(scale) {}

    constexpr std::int64_t get_magnitude() const { return m_magnitude; }
    constexpr void set_magnitude(std::int64_t magnitude) { m_magnitude = magnitude; }
    constexpr std::int32_t get_scale() const { return m_scale; }

    constexpr bool operator==(const BIG_TIME&) const = default;
    constexpr std::strong_ordering operator<=>(const BIG_TIME&) const = default;

    // Replaces *out by the time in unit `unit` (UNIT values; another code
    // writes picoseconds) with `digits` decimals (0 to 12), rounded half away
    // from zero, then a space unless `compact`, then the unit ("s", "ms",
    // "us", "ns", "ps"). A time too large for the unit is written as far as
    // a long double carries it.
    void to_string(std::string* out, int unit, int digits, bool compact) const;

    // Every value is a time: its unit lies in category 0, the time units
    // (other categories, such as frequencies, have no values here).
    constexpr int get_unit_category() const { return 0; }
    // The value in whole picoseconds, cut to 32 bits (the magnitude alone
    // counts picoseconds at scale 0; a negative scale truncates toward zero).
    constexpr std::uint32_t get_storage_number() const {
        if (m_scale >= 0) {
            std::uint64_t ps = static_cast<std::uint64_t>(m_magnitude);  // wraps, as the cut to 32 bits does
            for (std::int32_t i = 0; i < m_scale && i < 64; ++i) ps *= 10u;
            return static_cast<std::uint32_t>(ps);
        }
        std::int64_t ps = m_magnitude;
        for (std::int32_t i = 0; i > m_scale && i > -19; --i) ps /= 10;
        return static_cast<std::uint32_t>(ps);
    }
    // The value as held: the magnitude, then "e" and the scale when it is not 0.
    std::string to_raw_string() const {
        return m_scale == 0 ? std::to_string(m_magnitude) : std::to_string(m_magnitude) + "e" + std::to_string(m_scale);
    }

  private:
    std::int64_t m_magnitude = 0;
    std::int32_t m_scale = 0;
};

class BIG_FREQUENCY {
  public:
    constexpr BIG_FREQUENCY() = default;
    constexpr explicit BIG_FREQUENCY(std::int64_t hertz) : m_hertz(hertz) {}
    constexpr std::int64_t get_hertz() const { return m_hertz; }
    constexpr bool operator==(const BIG_FREQUENCY&) const = default;

    static const BIG_FREQUENCY BIG_INVALID_FREQUENCY;

    // Replaces *period by the period of a positive frequency, in whole
    // picoseconds (rounded, at most INT_MAX); a frequency that is not
    // positive, BIG_INVALID_FREQUENCY among them, leaves *period unchanged.
    void compute_period(int* period) const {
        if (m_hertz <= 0 || period == nullptr) return;
        const double ps = 1e12 / static_cast<double>(m_hertz) + 0.5;
        *period = ps >= 2147483647.0 ? 2147483647 : static_cast<int>(ps);
    }

    // The stored form (both directions): the hertz as one 64-bit integer.
    template <class SEGMENT>
    void serialize(SEGMENT& segment) {
        segment.set_member("m_hertz", __LINE__);
        segment.xfr_int64(&m_hertz);
    }

  private:
    std::int64_t m_hertz = 0;
};

inline constexpr BIG_FREQUENCY BIG_FREQUENCY::BIG_INVALID_FREQUENCY{-1};
