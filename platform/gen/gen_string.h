// String helpers of the general utilities (stand-in for the suite's).
//
// All case handling is ASCII: only 'A'-'Z' and 'a'-'z' change or fold, every
// other byte (UTF-8 included) is left as it is, whatever the locale.
//
//     std::string kind = name;
//     gen_toupper(kind);                          // in place
//     if (gen_stricmp(key, "Speed") == 0) ...     // case-insensitive, strcmp-like
//
// The comparisons compare bytes as unsigned char, like strcmp, and return a
// negative number, zero or a positive number. A null text is allowed: it equals
// another null and sorts before every non-null text (the empty text included).
#pragma once

#include <cstdint>
#include <string>

// ASCII case of one character.
char gen_tolower(char c) noexcept;
char gen_toupper(char c) noexcept;
char gen_ascii_tolower(char c) noexcept;

// ASCII case of a whole string, in place; returns the string.
std::string& gen_tolower(std::string& text) noexcept;
std::string& gen_toupper(std::string& text) noexcept;
std::string& gen_ascii_tolower(std::string& text) noexcept;
// The same as gen_toupper(text), under the name the device-model readers use.
std::string& stl_toupper(std::string& text) noexcept;

// Byte-wise comparison (exact and case-sensitive).
int gen_strcmp(const char* a, const char* b) noexcept;
// Comparison with the ASCII letters folded to lower case.
int gen_stricmp(const char* a, const char* b) noexcept;

// `text` as one word of a Tcl command: bare when it holds only letters,
// digits and `_.:/|+-*`, braced when that keeps it whole, else with a
// backslash before each byte Tcl would read otherwise (a line end, vertical tab
// or form feed as its escape: "\n", "\r", "\v", "\f").
std::string gen_tcl_word(const std::string& text);

// True for a null or "" text.
bool gen_is_empty_string(const char* text) noexcept;

// The decimal number at the start of `text`, read as atoi reads it: leading
// white space, an optional sign and the digits up to the first other byte; 0
// when there are no digits (or for a null text). A number beyond the range of
// int gives INT_MAX or INT_MIN instead of atoi's undefined result.
int gen_atoi(const char* text) noexcept;

// The whole text as an unsigned 64-bit number in `base` (2 to 36; digits and
// letters of either case, no sign, prefix or blanks), in any locale. False,
// `value` untouched, for a null or empty text, a byte that is no digit of the
// base, or a number beyond 64 bits.
bool gen_local_strtoQWORD(const char* text, int base, std::uint64_t& value) noexcept;
