// Message texts: positional placeholders ("%1!s!", "%2!d!") and the trailer ("/EKATM_NAME").
#include "platform/msg/msg.h"
#include "platform/msg/msg_text.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// Fills the numbered placeholders of message texts and takes apart the trailer behind the last
// slash. Rendering first finds the placeholders, then copies the text with the values put in by
// number, so a number may repeat or come out of order. The va_list form learns from the
// placeholders which type to read for each argument; the vector form has strings already and
// ignores the conversion letter. The two trailer functions test the same kinds in the same order,
// one measuring with the slash, the other splitting without it.
constexpr unsigned MSG_MAX_PLACEHOLDER = 99;

struct MSG_PLACEHOLDER {
    size_t pos = 0;
    size_t size = 0;
    unsigned number = 0;
    char conversion = 0;  // 's' or 'd'
};

// The placeholders of a known conversion, in text order.
std::vector<MSG_PLACEHOLDER> msg_find_placeholders(std::string_view text) {
    std::vector<MSG_PLACEHOLDER> found;
    // A rejected '%' is left as plain text and the search resumes one character later, so in
    // "%%1!s!" the second '%' still starts a placeholder.
    for (size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 1)) {
        size_t j = i + 1;
        unsigned number = 0;
        // The bound stops the loop before the number can overflow: "%12345!s!" stops at 123 and is
        // then rejected as above 99.
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && number <= MSG_MAX_PLACEHOLDER)
            number = number * 10 + unsigned(text[j++] - '0');
        if (j == i + 1 || number == 0 || number > MSG_MAX_PLACEHOLDER) continue;
        if (j + 2 >= text.size() || text[j] != '!' || text[j + 2] != '!') continue;
        char const conversion = text[j + 1];
        if (conversion != 's' && conversion != 'd') continue;
        // The size covers everything from '%' to the closing '!': for "%12!s!" at position 0, j is
        // 3 and the size 6.
        found.push_back({i, j + 3 - i, number, conversion});
    }
    return found;
}

// Renders with `value(number)`, for numbers 1..count; other placeholders stay verbatim.
template <class VALUE>
std::string msg_substitute(std::string_view text, std::vector<MSG_PLACEHOLDER> const& placeholders, unsigned count,
                           VALUE value) {
    std::string out;
    out.reserve(text.size() + 32);
    size_t done = 0;
    for (MSG_PLACEHOLDER const& p : placeholders) {
        // `done` does not move here, so the skipped placeholder is copied along with the next
        // stretch of text.
        if (p.number > count) continue;
        out.append(text.substr(done, p.pos - done));
        out.append(value(p.number));
        done = p.pos + p.size;
    }
    out.append(text.substr(done));
    return out;
}

// The first kind that fits wins, so YNC must precede YN; otherwise "YNC_NAME" would split as kind
// YN with tag "C".
constexpr std::array<const char*, 9> MSG_TRAILER_KINDS = {"YNC", "YN", "CW", "E", "W", "I", "X", "O", "D"};

// The system's module tags that contain an underscore, longest first where one prefixes another.
constexpr std::array<const char*, 16> MSG_COMPOUND_TAGS = {
    "CDB_RE_ROUTING", "CDB_ATOM",         "CDB_RE",        "CDB_HIER",     "FDI_DATA",     "FDI_RDE",
    "PLACE_DB",       "U2B2_GENERIC_TCL", "U2B2_CORE_TCL", "U2B2_GENERIC", "U2B2_ROUTING", "U2B2_CLK",
    "U2B2_CFG",       "U2B2_NOC",         "CDB_TRAIT",     "DNI_DTRAIT"};

bool msg_is_trailer_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

bool msg_starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string msg_render_text(const char* text, va_list args) {
    if (text == nullptr) return std::string();
    std::string_view const view(text);
    std::vector<MSG_PLACEHOLDER> const placeholders = msg_find_placeholders(view);
    // Each number's type is the conversion of its first placeholder; read 1..count in order.
    std::array<char, MSG_MAX_PLACEHOLDER + 1> type{};
    for (MSG_PLACEHOLDER const& p : placeholders)
        if (type[p.number] == 0) type[p.number] = p.conversion;
    // Counting ends at the first gap, because a variable argument of unknown type cannot be
    // stepped over. With "%1!s! %3!s!" the count is 1 and "%3!s!" stays verbatim.
    unsigned count = 0;
    while (count < MSG_MAX_PLACEHOLDER && type[count + 1] != 0) ++count;
    // Slot 0 is unused, so values are indexed directly by placeholder number.
    std::vector<std::string> values(count + 1);
    va_list copy;
    va_copy(copy, args);
    for (unsigned n = 1; n <= count; ++n) {
        if (type[n] == 's') {
            const char* s = va_arg(copy, const char*);
            // Constructing a std::string from a null pointer is undefined, hence the substitute
            // text.
            values[n] = s != nullptr ? s : "(null)";
        } else {
            values[n] = std::to_string(va_arg(copy, int));
        }
    }
    va_end(copy);
    return msg_substitute(view, placeholders, count, [&](unsigned n) -> std::string const& { return values[n]; });
}

std::string msg_render_text(const char* text, std::vector<std::string> const& args) {
    if (text == nullptr) return std::string();
    std::string_view const view(text);
    // Numbers start at 1 and the vector at 0. A number beyond the vector's size is never looked
    // up, as its placeholder stays in the text.
    return msg_substitute(view, msg_find_placeholders(view), unsigned(args.size()),
                          [&](unsigned n) -> std::string const& { return args[n - 1]; });
}

// For "Bad name /EKATM_BAD" the slash is at 9 of 19 characters, giving 10. A slash followed by
// lowercase letters, a dot or a space gives 0.
size_t msg_trailer_size(std::string_view text) {
    size_t const slash = text.rfind('/');
    if (slash == std::string_view::npos) return 0;
    std::string_view const trailer = text.substr(slash + 1);
    for (char c : trailer)
        if (!msg_is_trailer_char(c)) return 0;
    for (const char* kind : MSG_TRAILER_KINDS) {
        if (!msg_starts_with(trailer, kind)) continue;
        std::string_view const rest = trailer.substr(std::strlen(kind));
        size_t const underscore = rest.find('_');
        // A tag (possibly empty) and a non-empty name after it.
        if (underscore != std::string_view::npos && underscore + 1 < rest.size()) return text.size() - slash;
    }
    return 0;
}

MSG_TRAILER_PARTS msg_split_trailer(std::string_view trailer) {
    MSG_TRAILER_PARTS parts;
    if (trailer.empty()) return parts;
    for (const char* kind : MSG_TRAILER_KINDS) {
        if (!msg_starts_with(trailer, kind)) continue;
        std::string_view const rest = trailer.substr(std::strlen(kind));
        size_t const underscore = rest.find('_');
        if (underscore == std::string_view::npos || underscore + 1 >= rest.size()) continue;
        parts.kind = kind;
        // The tag ends at the first underscore unless a listed compound tag fits. In
        // "ECDB_RE_BAD_RE_INPUT" the first underscore would give "CDB", but the list match moves
        // the end to 6: module "CDB_RE", name "BAD_RE_INPUT".
        size_t tag_size = underscore;
        for (const char* tag : MSG_COMPOUND_TAGS) {
            size_t const n = std::strlen(tag);
            // The size test keeps rest[n] in range and leaves at least one character for the name.
            if (msg_starts_with(rest, tag) && rest.size() > n + 1 && rest[n] == '_') {
                tag_size = n;
                break;
            }
        }
        parts.module = std::string(rest.substr(0, tag_size));
        parts.name = std::string(rest.substr(tag_size + 1));
        return parts;
    }
    // No kind fits: all three parts are empty.
    return parts;
}
