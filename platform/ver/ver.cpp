// The version service (see ver.h).
#include "platform/ver/ver.h"

#include <cstdint>
#include <mutex>

namespace {

// Reads the decimal digits at `pos`; false when there are none or the number
// grows beyond what a release needs.
bool read_number(const std::string& text, std::size_t& pos, int& value) {
    std::size_t const start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        // Tested after each digit, so value is at most 100000 before the next multiplication and
        // 1000009 after it: long digit runs cannot overflow an int.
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
    // "17.1 Build 203" stops at the space and passes, while "16.1a" stops at the letter and is
    // refused.
    if (pos < version.size() && version[pos] != '.' && version[pos] != ' ') return -1;
    if (year < 4) return -1;
    if (year == 4) return release == 1 ? 0 : release == 2 ? 1 : 255;
    // 16.1 gives 1 + 32 - 8 = 25. 131.1 gives 255, the last offset that fits the index's top byte;
    // 132.0 gives 256 and so -1.
    int const offset = release + 2 * year - 8;
    return offset <= 255 ? offset : -1;
}

int ver_get_version_offset_from_version_index(int version_index) {
    // Shifting as unsigned fills with zeros, so index -1 yields 255; a signed shift would yield
    // -1, the value for no release.
    return static_cast<int>(static_cast<std::uint32_t>(version_index) >> 24);
}

int ver_get_build_number_from_version_index(int version_index) {
    return static_cast<int>((static_cast<std::uint32_t>(version_index) >> 8) & 0xFFFFu);
}

namespace {

// The defaults must stand in the order of the VER_TEXT enumerators, whose values index this table.
constexpr int VER_TEXT_COUNT = 6;
constexpr const char* s_default_texts[VER_TEXT_COUNT] = {
    "Velmora Sarnet",
    "17.1.0 Build 203 06/12/2026 SJ",
    "",
    "Copyright (C) 2026 the Velmora Sarnet developers. All rights reserved.",
    "17.1.0",
    "203"};

std::mutex s_texts_mutex;
// Hands out the array itself, so a caller must hold s_texts_mutex for as long as it uses the
// pointer.
std::string* ver_texts() {
    static std::string s_texts[VER_TEXT_COUNT] = {s_default_texts[0], s_default_texts[1], s_default_texts[2],
                                                  s_default_texts[3], s_default_texts[4], s_default_texts[5]};
    return s_texts;
}

// Returns a copy made under the lock, which a later ver_set_text_for_test cannot change.
std::string ver_text(VER_TEXT which) {
    std::lock_guard lock(s_texts_mutex);
    return ver_texts()[static_cast<int>(which)];
}

}  // namespace

std::string ver_get_zoltra_product_name() { return ver_text(VER_TEXT::PRODUCT_NAME); }
std::string ver_get_full_version(bool with_edition) {
    // The edition is appended after the lookup, so a text set by a test gets the suffix too.
    std::string const version = ver_text(VER_TEXT::FULL_VERSION);
    return with_edition ? version + " Standard Edition" : version;
}
std::string ver_get_installed_patches() { return ver_text(VER_TEXT::INSTALLED_PATCHES); }
std::string ver_get_copyright_string() { return ver_text(VER_TEXT::COPYRIGHT); }
std::string ver_get_version_with_minor() { return ver_text(VER_TEXT::VERSION_WITH_MINOR); }
std::string ver_get_build_number() { return ver_text(VER_TEXT::BUILD_NUMBER); }

void ver_set_text_for_test(VER_TEXT which, std::string const& text) {
    std::lock_guard lock(s_texts_mutex);
    ver_texts()[static_cast<int>(which)] = text;
}

void ver_reset_texts_for_test() {
    std::lock_guard lock(s_texts_mutex);
    for (int i = 0; i < VER_TEXT_COUNT; ++i) ver_texts()[i] = s_default_texts[i];
}
