// KGL::BASIC_COORD<N, T>: a point of N coordinates of type T, the location
// type of the graph templates and of atom locations (x, y, z and layer).
//
//     KGL::BASIC_COORD<4, int> c{{1, 2, 0, 3}};
//     int layer = c[3];
//
// Stored form (both directions): the object, then "m_data": the N values as
// one raw block of N x sizeof(T) bytes in the machine's byte order. The
// entry s_thunk of an instance is defined by the library that stores the
// instance, as a template static registered once per process.
#pragma once

#include <array>
#include <compare>
#include <cstddef>

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_stl.h"

namespace KGL {

template <std::size_t N, typename T>
struct BASIC_COORD {
    std::array<T, N> m_data{};

    constexpr T& operator[](std::size_t i) { return m_data[i]; }
    constexpr const T& operator[](std::size_t i) const { return m_data[i]; }
    static constexpr std::size_t size() { return N; }

    constexpr bool operator==(const BASIC_COORD&) const = default;
    constexpr auto operator<=>(const BASIC_COORD&) const = default;

    template <PDB_SEGMENT_VIEW SEG>
    void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("m_data", __LINE__);
        segment.xfr_bytes(m_data.data(), sizeof(m_data));
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<BASIC_COORD> s_thunk;
};

}  // namespace KGL
