// KGL::BASIC_COORD<N, T>: a point of N coordinates of type T, the location
// type of the graph templates and of atom locations (x, y, z and layer).
//
//     KGL::BASIC_COORD<4, int> c{{1, 2, 0, 3}};
//     int layer = c[3];
#pragma once

#include <array>
#include <compare>
#include <cstddef>

namespace KGL {

template <std::size_t N, typename T>
struct BASIC_COORD {
    std::array<T, N> m_data{};

    constexpr T& operator[](std::size_t i) { return m_data[i]; }
    constexpr const T& operator[](std::size_t i) const { return m_data[i]; }
    static constexpr std::size_t size() { return N; }

    constexpr bool operator==(const BASIC_COORD&) const = default;
    constexpr auto operator<=>(const BASIC_COORD&) const = default;
};

}  // namespace KGL
