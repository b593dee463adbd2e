// Numbers read from outside bytes (files, settings, command arguments), over
// std::from_chars: the same result in every locale, and no allocation.
//
// Readers differ in what they accept around a number, and what a reader has
// accepted stays accepted: GEN_NUMBER_RULES says so per reader. The default
// is from_chars' own rules: no blanks, no '+', no prefix, base 10, the whole
// text, and a number beyond the type's range refused. The options give the
// C library's readings where a reader used them:
//
//     strtol(s, &end, 10)   leading_blanks, plus, saturate, not whole
//     strtol(s, &end, 16)   the same with base 16 and hex_prefix ("0x1f")
//     strtol(s, &end, 0)    the same with base 0 (0x hex, a leading 0 octal)
//     strtoul               as strtol, with unsigned_negation ("-1" is the largest value)
//     strtod, strtof        leading_blanks, plus, saturate, hex_float, not whole
//     stoi, stof, stod      leading_blanks, plus, not whole (and out of range refused)
//
// gen_number_rules_strtol, gen_number_rules_strtod and gen_number_rules_sto
// give those readings ready made:
//
//     const GEN_NUMBER<long> n = gen_parse_number<long>(text, gen_number_rules_strtol());
//     if (n.m_used == 0) return error("not a number");
//     GEN_NUMBER_RULES rules;           // from_chars' rules, but blanks first
//     rules.m_leading_blanks = true;
//     if (!gen_parse_number<int>(text, rules).ok()) ...
//
// With saturate, an integer beyond its type's range reads as the type's
// largest or smallest value, and a floating-point number as an infinity (too
// large) or zero (too small), each with its sign; the status is OUT_OF_RANGE
// either way, as errno is ERANGE for the C library. With
// m_subnormal_out_of_range (the C library's readings) an inexact
// floating-point result below the normal range is OUT_OF_RANGE too (its
// ERANGE, and stof's exception), the subnormal number kept with saturate;
// from_chars takes such a number as it is. Text for an infinity or
// NaN ("inf", "infinity", "nan", "nan(...)", any case) reads as from_chars
// and strtod read it. `m_used` counts the bytes the number took, blanks
// before it included (0 when there is no number).
#pragma once

#include <charconv>
#include <cstddef>
#include <limits>
#include <string_view>
#include <system_error>
#include <type_traits>

enum class GEN_NUMBER_STATUS {
    OK,
    NO_NUMBER,     // no digits where the number should start
    OUT_OF_RANGE,  // beyond the type's range (the value is saturated only with m_saturate)
    TRAILING,      // a number, then bytes that are not part of it (only with m_whole)
};

struct GEN_NUMBER_RULES {
    bool m_leading_blanks = false;          // skip ' ', '\t', '\n', '\v', '\f', '\r' before the number
    bool m_plus = false;                    // take a '+' sign
    int m_base = 10;                        // integers: 2 to 36, or 0 (a "0x" prefix reads hex, a leading 0 octal)
    bool m_hex_prefix = false;              // integers in base 16: an optional "0x" or "0X"
    bool m_hex_float = false;               // floating point: "0x" introduces a hexadecimal number ("0x1.8p3")
    bool m_unsigned_negation = false;       // unsigned integers: a '-' negates modulo 2^N
    bool m_saturate = false;                // out of range: the nearest value of the type (see above)
    bool m_subnormal_out_of_range = false;  // floating point: an inexact subnormal result is OUT_OF_RANGE
    bool m_whole = true;                    // the number must take the whole text
};

template <class T>
struct GEN_NUMBER {
    T m_value{};
    std::size_t m_used = 0;
    GEN_NUMBER_STATUS m_status = GEN_NUMBER_STATUS::NO_NUMBER;
    bool ok() const { return m_status == GEN_NUMBER_STATUS::OK; }
};

// strtol(text, &end, base) and its siblings (strtoul adds m_unsigned_negation).
inline GEN_NUMBER_RULES gen_number_rules_strtol(int base = 10) {
    GEN_NUMBER_RULES rules;
    rules.m_leading_blanks = true;
    rules.m_plus = true;
    rules.m_base = base;
    rules.m_hex_prefix = base == 16;
    rules.m_saturate = true;
    rules.m_whole = false;
    return rules;
}

// strtod and strtof.
inline GEN_NUMBER_RULES gen_number_rules_strtod() {
    GEN_NUMBER_RULES rules = gen_number_rules_strtol();
    rules.m_hex_float = true;
    rules.m_subnormal_out_of_range = true;
    return rules;
}

// stoi, stol, stof, stod (base 10): as strtol and strtod, but a number out
// of range is refused.
inline GEN_NUMBER_RULES gen_number_rules_sto() {
    GEN_NUMBER_RULES rules = gen_number_rules_strtod();
    rules.m_saturate = false;
    return rules;
}

namespace gen_number_detail {

inline bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Whether the number at `text` (after its sign) is too large rather than too
// small: its decimal (or binary, for hex) exponent is positive.
inline bool is_overflow(std::string_view text, bool hex) {
    std::size_t i = 0;
    long long leading = 0;  // digits before the point, leading zeros left out
    long long zeros = 0;    // zeros after the point before the first other digit
    bool seen = false;
    const auto is_digit = [hex](char c) { return hex ? digit_value(c) < 16 : (c >= '0' && c <= '9'); };
    for (; i < text.size() && is_digit(text[i]); ++i) {
        if (text[i] != '0') seen = true;
        if (seen) ++leading;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]); ++i) {
            if (text[i] != '0') seen = true;
            if (!seen) ++zeros;
        }
    }
    long long exponent = 0;
    if (i < text.size() && (text[i] == (hex ? 'p' : 'e') || text[i] == (hex ? 'P' : 'E'))) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    if (hex) exponent /= 4;  // binary exponent, in hex digits
    return leading > 0 ? leading + exponent > 0 : -zeros + exponent > 0;
}

}  // namespace gen_number_detail

template <class T>
GEN_NUMBER<T> gen_parse_number(std::string_view text, const GEN_NUMBER_RULES& rules = GEN_NUMBER_RULES()) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "a number type");
    using namespace gen_number_detail;
    GEN_NUMBER<T> out;
    std::size_t i = 0;
    if (rules.m_leading_blanks) {
        while (i < text.size() && is_blank(text[i])) ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || (text[i] == '+' && rules.m_plus))) negative = text[i++] == '-';
    const char* const first = text.data() + i;
    const char* const last = text.data() + text.size();
    const char* end = first;
    bool out_of_range = false;

    if constexpr (std::is_floating_point_v<T>) {
        T magnitude{};
        bool hex = false;
        std::from_chars_result r{first, std::errc::invalid_argument};
        // After "0x" a hexadecimal digit or point, not from_chars' sign,
        // infinity or NaN, which strtod does not take there.
        if (rules.m_hex_float && last - first >= 3 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
            (digit_value(first[2]) < 16 || first[2] == '.')) {
            r = std::from_chars(first + 2, last, magnitude, std::chars_format::hex);
            hex = r.ec != std::errc::invalid_argument;
            // "0x." and no hexadecimal digits: the number is the "0".
            if (!hex) r = std::from_chars(first, first + 1, magnitude);
        } else if (first != last && first[0] != '-' && first[0] != '+') {
            r = std::from_chars(first, last, magnitude);
        }
        if (r.ec == std::errc::invalid_argument) return out;
        end = r.ptr;
        // The C library reports an inexact result below the normal range (a
        // rounded subnormal number) as out of range too, and keeps it; a
        // wider type tells whether the result is exact.
        if (rules.m_subnormal_out_of_range && r.ec == std::errc() && magnitude != T(0) &&
            magnitude < std::numeric_limits<T>::min()) {
            if constexpr (std::is_same_v<T, long double>) {
                out_of_range = true;
            } else {
                using WIDER = std::conditional_t<std::is_same_v<T, float>, double, long double>;
                WIDER wide{};
                if (hex) {
                    std::from_chars(first + 2, last, wide, std::chars_format::hex);
                } else {
                    std::from_chars(first, last, wide);
                }
                out_of_range = static_cast<WIDER>(magnitude) != wide;
            }
        }
        if (r.ec == std::errc::result_out_of_range) {
            out_of_range = true;
            const std::string_view digits(first + (hex ? 2 : 0), static_cast<std::size_t>(end - first) - (hex ? 2 : 0));
            magnitude = is_overflow(digits, hex) ? std::numeric_limits<T>::infinity() : T(0);
        }
        out.m_value = negative ? -magnitude : magnitude;
    } else {
        using WIDE = unsigned long long;
        int base = rules.m_base;
        const char* digits = first;
        const bool prefix_allowed = base == 0 || (base == 16 && rules.m_hex_prefix);
        if (prefix_allowed && last - first >= 3 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
            digit_value(first[2]) < 16) {
            digits += 2;
            base = 16;
        } else if (base == 0) {
            base = first != last && first[0] == '0' ? 8 : 10;
        }
        if (digits == last || digit_value(*digits) >= base) return out;
        WIDE magnitude = 0;
        const std::from_chars_result r = std::from_chars(digits, last, magnitude, base);
        end = r.ptr;
        out_of_range = r.ec == std::errc::result_out_of_range;
        if constexpr (std::is_signed_v<T>) {
            const WIDE limit = negative ? WIDE(std::numeric_limits<T>::max()) + 1 : WIDE(std::numeric_limits<T>::max());
            if (out_of_range || magnitude > limit) {
                out_of_range = true;
                out.m_value = negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
            } else if (negative) {
                out.m_value = magnitude == 0 ? T(0) : T(-T(magnitude - 1) - 1);
            } else {
                out.m_value = T(magnitude);
            }
        } else {
            if (negative && !rules.m_unsigned_negation) return out;
            if (out_of_range || magnitude > WIDE(std::numeric_limits<T>::max())) {
                out_of_range = true;
                out.m_value = std::numeric_limits<T>::max();
            } else {
                out.m_value = negative ? T(T(0) - T(magnitude)) : T(magnitude);
            }
        }
    }
    out.m_used = static_cast<std::size_t>(end - text.data());
    if (out_of_range) {
        out.m_status = GEN_NUMBER_STATUS::OUT_OF_RANGE;
        if (!rules.m_saturate) out.m_value = T{};
    } else if (rules.m_whole && out.m_used != text.size()) {
        out.m_status = GEN_NUMBER_STATUS::TRAILING;
    } else {
        out.m_status = GEN_NUMBER_STATUS::OK;
    }
    return out;
}
