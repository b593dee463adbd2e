// CRC-32 at compile time and at run time from one constant table.
//
// The checksum is the common CRC-32 of IEEE 802.3: the polynomial 0x04C11DB7
// in its reflected form 0xEDB88320, initial value all ones, result
// complemented. It gives the same value as zlib's crc32() (the check value
// of "123456789" is 0xCBF43926). The table is built by the compiler, so the
// function works in constant expressions as well as on run-time text.
//
//     static_assert(GEN::CONSTEXPR::crc32("123456789") == 0xCBF43926u);
//     std::uint32_t h = GEN::CONSTEXPR::crc32(name.data(), name.size());
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace GEN::CONSTEXPR {

namespace DETAIL {

constexpr std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1u) != 0 ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        }
        table[i] = c;
    }
    return table;
}

}  // namespace DETAIL

// One entry per byte value: the CRC register after shifting that byte through.
inline constexpr std::array<std::uint32_t, 256> crc_table = DETAIL::make_crc_table();

// CRC-32 of `length` bytes at `data`; 0 for no bytes.
constexpr std::uint32_t crc32(const char* data, std::size_t length) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        c = crc_table[(c ^ static_cast<std::uint8_t>(data[i])) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

constexpr std::uint32_t crc32(std::string_view text) { return crc32(text.data(), text.size()); }

static_assert(crc_table[1] == 0x77073096u && crc_table[255] == 0x2D02EF8Du, "reflected IEEE 802.3 table");
static_assert(crc32("123456789") == 0xCBF43926u, "standard CRC-32 check value");

}  // namespace GEN::CONSTEXPR
