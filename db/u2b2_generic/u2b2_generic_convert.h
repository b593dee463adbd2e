// Symbol paths read from text and the conversions of SQLite keys and
// columns, shared by every reader of the mapping tables.
//
//     KSYM_PATH p = U2B2_GENERIC::UTILS::read_path("a//b", "/");   // a, "", b
//     std::string key = UTILS::CONVERT_TO_STRING()(sym);            // the symbol's name
//     unsigned n;  UTILS::CONVERT_FROM_STRING()(" 12x", n);         // 12
//
// Inline and over the symbol service alone: the clock and routing
// translators use them with the SQLite classes without linking this library.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include "platform/gen/gen_number.h"
#include "platform/ksym/ksym.h"
#include "platform/ksym/ksym_fwd.h"
#include "platform/ksym/ksym_path.h"

namespace U2B2_GENERIC {
namespace UTILS {

// Splits `text` at every character of `separators` and interns each piece,
// empty ones included, as a configuration-block symbol: "a//b" gives a, "", b
// and the empty text one empty-name symbol.
inline KSYM_PATH read_path(const std::string& text, const std::string& separators) {
    const KSYM bcm = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>::get_namespace_symbol();
    KSYM_PATH path;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find_first_of(separators, start);
        const std::string_view piece(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        path.m_elements.push_back(KSYM::use(bcm, piece));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return path;
}

// A key element as the text that is bound.
struct CONVERT_TO_STRING {
    std::string operator()(const std::string& value) const { return value; }
    std::string operator()(KSYM value) const { return value.cname(); }
};

// The text of a result column as an element of the requested type.
struct CONVERT_FROM_STRING {
    void operator()(std::string_view text, std::string& out) const { out.assign(text); }
    // Decimal after leading blanks, up to the first non-digit; 0 when no
    // number can be read (no digit, or a value past 32 bits).
    void operator()(std::string_view text, unsigned& out) const {
        GEN_NUMBER_RULES rules;
        rules.m_leading_blanks = true;
        rules.m_whole = false;
        const GEN_NUMBER<unsigned> number = gen_parse_number<unsigned>(text, rules);
        out = number.ok() ? number.m_value : 0;
    }
    // Only the text "true" is true.
    void operator()(std::string_view text, bool& out) const { out = text == "true"; }
    void operator()(std::string_view text, KSYM_PATH& out) const { out = read_path(std::string(text), "/"); }
    void operator()(std::string_view text, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>& out) const {
        out = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(text);
    }
    void operator()(std::string_view text, KSYM_SCOPED_SYMBOL<REGISTER_NAMESPACE>& out) const {
        out = KSYM_SCOPED_SYMBOL<REGISTER_NAMESPACE>(text);
    }
};

}  // namespace UTILS
}  // namespace U2B2_GENERIC
