// The version service (see ver.h).
#include "platform/ver/ver.h"

#include <cstdint>

namespace {

// Reads the decimal digits at `pos`; false when there are none or the number
// grows beyond what a release needs.
bool read_number(const std::string& text, std::size_t& pos, int& value) {
    std::size_t const start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        if (value > 100000) return false;
        ++pos;
    }
    return pos > start;
}

}  // namespace

int ver_get_version_offset(const std::string& version) {
    std::size_t pos = 0;
    int year = 0;
    int release = 0;
    if (!read_number(version, pos, year) || pos >= version.size() || version[pos] != '.') return -1;
    ++pos;
    if (!read_number(version, pos, release)) return -1;
    if (pos < version.size() && version[pos] != '.' && version[pos] != ' ') return -1;
    if (year < 4) return -1;
    if (year == 4) return release == 1 ? 0 : release == 2 ? 1 : 255;
    int const offset = release + 2 * year - 8;
    return offset <= 255 ? offset : -1;
}

int ver_get_version_offset_from_version_index(int version_index) {
    return static_cast<int>(static_cast<std::uint32_t>(version_index) >> 24);
}

int ver_get_build_number_from_version_index(int version_index) {
    return static_cast<int>((static_cast<std::uint32_t>(version_index) >> 8) & 0xFFFFu);
}
