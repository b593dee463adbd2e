// BIG_TIME: a time value of the suite, a signed 64-bit magnitude.
//
// Atom parameters of the time kind (platform/cga/cga_interface.h) are read
// into one; callers compare magnitudes:
//
//     BIG_TIME rate;
//     if (cga_current_interface()->get_time_data(atom, CGA_TIME_PM_RX_DATARATE, &rate) &&
//         rate.get_magnitude() > 6000000000) ...
#pragma once

#include <compare>
#include <cstdint>

class BIG_TIME {
public:
    constexpr BIG_TIME() = default;
    constexpr explicit BIG_TIME(std::int64_t magnitude) : m_magnitude(magnitude) {}

    constexpr std::int64_t get_magnitude() const { return m_magnitude; }
    constexpr void set_magnitude(std::int64_t magnitude) { m_magnitude = magnitude; }

    constexpr bool operator==(const BIG_TIME&) const = default;
    constexpr std::strong_ordering operator<=>(const BIG_TIME&) const = default;

private:
    std::int64_t m_magnitude = 0;
};
