// String helpers: ASCII case and strcmp-like comparisons.
#include "platform/gen/gen_string.h"

#include <climits>
#include <cstring>

namespace {

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Null handling shared by both comparisons: null == null, null < anything else.
// Returns true when the answer is settled and stored in `result`.
bool compare_nulls(const char* a, const char* b, int& result) {
    if (a != nullptr && b != nullptr) return false;
    result = (a == b) ? 0 : (a == nullptr ? -1 : 1);
    return true;
}

}  // namespace

char gen_tolower(char c) noexcept { return ascii_lower(c); }
char gen_toupper(char c) noexcept { return ascii_upper(c); }
char gen_ascii_tolower(char c) noexcept { return ascii_lower(c); }

std::string& gen_tolower(std::string& text) noexcept {
    for (char& c : text) c = ascii_lower(c);
    return text;
}

std::string& gen_toupper(std::string& text) noexcept {
    for (char& c : text) c = ascii_upper(c);
    return text;
}

std::string& gen_ascii_tolower(std::string& text) noexcept { return gen_tolower(text); }

std::string& stl_toupper(std::string& text) noexcept { return gen_toupper(text); }

int gen_strcmp(const char* a, const char* b) noexcept {
    int result = 0;
    if (compare_nulls(a, b, result)) return result;
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    while (*ua != 0 && *ua == *ub) {
        ++ua;
        ++ub;
    }
    return static_cast<int>(*ua) - static_cast<int>(*ub);
}

int gen_stricmp(const char* a, const char* b) noexcept {
    int result = 0;
    if (compare_nulls(a, b, result)) return result;
    for (;; ++a, ++b) {
        const auto ca = static_cast<unsigned char>(ascii_lower(*a));
        const auto cb = static_cast<unsigned char>(ascii_lower(*b));
        if (ca != cb || ca == 0) return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

bool gen_is_empty_string(const char* text) noexcept { return text == nullptr || *text == '\0'; }

int gen_atoi(const char* text) noexcept {
    if (text == nullptr) return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Accumulate as a negative number, so INT_MIN reads without overflow.
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 - (*text - '0');
        if (value < static_cast<long long>(INT_MIN) - 1) value = static_cast<long long>(INT_MIN) - 1;
    }
    if (!negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool gen_local_strtoQWORD(const char* text, int base, std::uint64_t& value) noexcept {
    if (text == nullptr || *text == '\0' || base < 2 || base > 36) return false;
    std::uint64_t result = 0;
    for (; *text != '\0'; ++text) {
        const char c = *text;
        int digit = 36;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
        if (digit >= base) return false;
        const auto b = static_cast<std::uint64_t>(base);
        if (result > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / b) return false;
        result = result * b + static_cast<std::uint64_t>(digit);
    }
    value = result;
    return true;
}

std::string gen_tcl_word(const std::string& text) {
    if (!text.empty() &&
        text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.:/|+-*") ==
            std::string::npos)
        return text;
    if (text.find_first_of("{}\\") == std::string::npos) return "{" + text + "}";
    // A line end would end the command (a file read as text makes a
    // carriage return one) and a vertical tab or form feed would split the
    // word: they are written as Tcl's escapes, since a backslash before a
    // line end joins the lines.
    std::string out;
    for (const char c : text) {
        const char named = c == '\n' ? 'n' : c == '\r' ? 'r' : c == '\v' ? 'v' : c == '\f' ? 'f' : '\0';
        if (named != '\0') {
            out.push_back('\\');
            out.push_back(named);
            continue;
        }
        if (std::strchr(" \t\"{}[]$;\\", c) != nullptr) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}
