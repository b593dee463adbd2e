// The version service: which release and build of the tool chain a version
// index or a version text names.
//
// A version index is a signed 32-bit value that dates a design database:
//
//     bits 24..31   the release offset (the release's ordinal)
//     bits  8..23   the build number
//     bits  0..7    zero
//
// Release offsets count releases in order: 0 for 4.1, 1 for 4.2, then
// release + 2 * year - 8 from year 5 on (5.0 is 2, 5.1 is 3, 16.0 is 24,
// 16.1 is 25, 17.1 is 27). Year 4 with any other release has the all-ones
// offset 255.
//
//     int const offset = ver_get_version_offset("16.1");                    // 25
//     if (ver_get_version_offset_from_version_index(index) == offset &&
//         ver_get_build_number_from_version_index(index) >= 203) ...
//
// A version text is "<year>.<release>", optionally followed by more text that
// starts with "." or a space ("16.0.2", "17.1 Build 203"); the following text
// is not read. A text that is not of that form, a year below 4, or an offset
// beyond 255 names no release: its offset is -1, which no index has.
//
// The functions keep no state and are thread-safe.
#pragma once

#include <string>

// The release offset of a version text; -1 when it names no release.
int ver_get_version_offset(const std::string& version);
// The release offset (bits 24..31, 0..255) of a version index.
int ver_get_version_offset_from_version_index(int version_index);
// The build number (bits 8..23, 0..65535) of a version index.
int ver_get_build_number_from_version_index(int version_index);

// The texts the About dialog shows: the product's name, its full version
// ("<release> Build <build> <date>", with the edition when `with_edition`),
// the installed patches ("" when none), the copyright line, and the release
// with its minor number and the build number. Each has a text of its own
// until a test sets another (ver_set_text_for_test). Thread-safe.
std::string ver_get_zoltra_product_name();
std::string ver_get_full_version(bool with_edition);
std::string ver_get_installed_patches();
std::string ver_get_copyright_string();
std::string ver_get_version_with_minor();
std::string ver_get_build_number();

enum class VER_TEXT { PRODUCT_NAME, FULL_VERSION, INSTALLED_PATCHES, COPYRIGHT, VERSION_WITH_MINOR, BUILD_NUMBER };
// Test API: replaces one text (the full version's for both editions).
void ver_set_text_for_test(VER_TEXT which, std::string const& text);
// Test API: every text back to its own.
void ver_reset_texts_for_test();
