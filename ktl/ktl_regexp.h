// KTL_REGEXP: a compiled regular expression of Perl syntax (POSIX classes such
// as [[:digit:]], \w, \s, \d, groups) with the match state of its last search.
//
// Model
// -----
// The pattern is compiled once, at construction. A pattern that does not
// compile makes no exception: the object is then not valid (`is_valid` false)
// and never matches, so callers that take patterns from users' files (waivers,
// pin patterns) can test a text against it without guarding every call.
// `search` finds the first match that starts at or after a position and keeps
// the match, whose groups `group` then gives as positions in the searched
// text; a new search replaces them. A search that the engine gives up on (a
// pattern whose backtracking exceeds its bounds) is reported as no match.
// The object is not shared between threads while it searches; `full_match`
// and `matches` keep no state and may answer several threads at once.
//
// Options (KTL_REGEXP_OPTIONS) read a pattern as the C++ standard library's
// ECMAScript grammar does: `^` and `$` then match only at the ends of the
// text (not at embedded line breaks, as Perl's multi-line reading does) and
// `.` matches any character but '\n' and '\r'. They can also refuse
// back-references (`\1`), which tables of selectors do not need.
//
// Usage
// -----
//     KTL_REGEXP entry("(\\*\\w+)\\s+(.*)", true);
//     if (entry.search(line.c_str(), 0, line.size()) != KTL_REGEXP::not_found()) {
//         auto [begin, end] = entry.group(1);   // the key, line[begin, end)
//     }
//
//     KTL_REGEXP_OPTIONS how;
//     how.m_ecmascript = true;
//     const KTL_REGEXP path("(.*)/ddb_([^/]+)_x", how);
//     std::string_view groups[3];
//     if (path.full_match(text, groups)) use(groups[1], groups[2]);
//
// Users link Boost::regex.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <boost/regex.hpp>

// How a pattern is read (see the model above); the default is the Perl
// reading, case-sensitive.
struct KTL_REGEXP_OPTIONS {
    bool m_ignore_case = false;
    // The standard library's ECMAScript reading of anchors and '.'.
    bool m_ecmascript = false;
    // A back-reference makes the pattern invalid.
    bool m_no_back_references = false;
};

// The outcome of a whole-text match: the engine gives up on a match whose
// backtracking exceeds its bounds, which a caller may want to tell from "no".
enum class KTL_REGEXP_OUTCOME { NO_MATCH, MATCH, GAVE_UP };

class KTL_REGEXP {
  public:
    // Compiles `pattern`; `case_sensitive` false makes letters match either case.
    explicit KTL_REGEXP(const std::string& pattern, bool case_sensitive = true)
        : m_regex(pattern, flags(case_sensitive)) {}
    explicit KTL_REGEXP(const char* pattern, bool case_sensitive = true)
        : m_regex(pattern ? pattern : "", flags(case_sensitive)) {}
    KTL_REGEXP(std::string_view pattern, const KTL_REGEXP_OPTIONS& options)
        : m_regex(options.m_ecmascript ? ecmascript_dots(pattern) : std::string(pattern), flags(options)) {}

    // The position that `search` and `group` return for "no match".
    static constexpr std::size_t not_found() { return std::numeric_limits<std::size_t>::max(); }

    // Whether the pattern compiled; an invalid pattern never matches.
    bool is_valid() const { return m_regex.status() == 0; }

    // Why the pattern did not compile (boost::regex_constants::error_type);
    // 0 for a valid pattern.
    int error_code() const { return m_regex.status(); }

    // Searches text[start, length) for the first match (anchors and word
    // boundaries see the text before `start`) and returns the position of its
    // first character in `text`, or not_found().
    std::size_t search(const char* text, std::size_t start, std::size_t length) {
        m_match = boost::cmatch();
        m_text = text;
        if (!is_valid() || text == nullptr || start > length) return not_found();
        boost::match_flag_type how = boost::match_default;
        if (start > 0) how |= boost::match_prev_avail;
        try {
            if (!boost::regex_search(text + start, text + length, m_match, m_regex, how)) return not_found();
        } catch (const std::runtime_error&) {
            // Boost gives up on searches that exceed its complexity or memory
            // bounds; to the caller that is no match.
            m_match = boost::cmatch();
            return not_found();
        }
        return static_cast<std::size_t>(m_match[0].first - text);
    }

    // The [begin, end) positions in the last searched text of group `n` of the
    // last match (0: the whole match); (not_found(), not_found()) when there was
    // no match, `n` is beyond the pattern's groups or the group took no part.
    std::pair<std::size_t, std::size_t> group(std::size_t n) const {
        if (m_match.empty() || n >= m_match.size() || !m_match[n].matched) return {not_found(), not_found()};
        return {static_cast<std::size_t>(m_match[n].first - m_text),
                static_cast<std::size_t>(m_match[n].second - m_text)};
    }

    // The same search in a text held elsewhere; `length` is cut to its size.
    std::size_t search(std::string_view text, std::size_t start, std::size_t length) {
        return search(text.data(), start, std::min(length, text.size()));
    }

    // The text of group `n` of the last match; empty when it took no part.
    std::string group_text(std::size_t n) const {
        if (m_match.empty() || n >= m_match.size() || !m_match[n].matched) return std::string();
        return m_match[n].str();
    }

    // Whether the pattern matches somewhere in `text`; keeps no match state,
    // so a shared pattern can answer several threads at once.
    bool matches(std::string_view text) const {
        if (!is_valid()) return false;
        boost::cmatch match;
        try {
            return boost::regex_search(text.data(), text.data() + text.size(), match, m_regex);
        } catch (const std::runtime_error&) {
            return false;
        }
    }

    // The position just past the bracket expression that opens at
    // pattern[open] ('['), delimited as the engine reads it: a ']' first in
    // the bracket (after an optional '^') is a member, a '\\' escapes the
    // next character, and "[:", "[." and "[=" open a class name that their
    // mirror closes. The pattern's size when the bracket is not closed.
    static std::size_t bracket_end(std::string_view pattern, std::size_t open) {
        std::size_t i = open + 1;
        if (i < pattern.size() && pattern[i] == '^') ++i;
        if (i < pattern.size() && pattern[i] == ']') ++i;
        while (i < pattern.size() && pattern[i] != ']') {
            if (pattern[i] == '\\') {
                i += 2;
            } else if (pattern[i] == '[' && i + 1 < pattern.size() &&
                       (pattern[i + 1] == ':' || pattern[i + 1] == '.' || pattern[i + 1] == '=')) {
                const char mirror[] = {pattern[i + 1], ']', '\0'};
                const std::size_t close = pattern.find(mirror, i + 2);
                i = close == std::string_view::npos ? pattern.size() : close + 2;
            } else {
                ++i;
            }
        }
        return std::min(i + 1, pattern.size());
    }

    // Whether the pattern matches the whole of `text`. `groups`, when not
    // empty, receives the texts of groups 0, 1, ... of the match (views into
    // `text`; empty for a group that took no part or beyond the pattern's).
    KTL_REGEXP_OUTCOME full_match_outcome(std::string_view text, std::span<std::string_view> groups = {}) const {
        for (std::string_view& group : groups) group = std::string_view();
        if (!is_valid()) return KTL_REGEXP_OUTCOME::NO_MATCH;
        boost::cmatch match;
        try {
            if (!boost::regex_match(text.data(), text.data() + text.size(), match, m_regex)) {
                return KTL_REGEXP_OUTCOME::NO_MATCH;
            }
        } catch (const std::runtime_error&) {
            return KTL_REGEXP_OUTCOME::GAVE_UP;
        }
        for (std::size_t n = 0; n < groups.size() && n < match.size(); ++n) {
            if (match[n].matched) {
                groups[n] = std::string_view(match[n].first, static_cast<std::size_t>(match[n].length()));
            }
        }
        return KTL_REGEXP_OUTCOME::MATCH;
    }
    // The same, a match the engine gave up on being no match.
    bool full_match(std::string_view text, std::span<std::string_view> groups = {}) const {
        return full_match_outcome(text, groups) == KTL_REGEXP_OUTCOME::MATCH;
    }

  private:
    static boost::regex::flag_type flags(bool case_sensitive) {
        boost::regex::flag_type f = boost::regex::perl | boost::regex::no_except;
        if (!case_sensitive) f |= boost::regex::icase;
        return f;
    }
    static boost::regex::flag_type flags(const KTL_REGEXP_OPTIONS& options) {
        boost::regex::flag_type f = flags(!options.m_ignore_case);
        if (options.m_ecmascript) f |= boost::regex::no_mod_m;
        if (options.m_no_back_references) f |= boost::regex::no_bk_refs;
        return f;
    }

    // `pattern` with each '.' outside a bracket expression spelled as the
    // class of every character but '\n' and '\r' (the engine's own '.'
    // leaves out '\f' too).
    static std::string ecmascript_dots(std::string_view pattern) {
        std::string out;
        out.reserve(pattern.size());
        std::size_t i = 0;
        while (i < pattern.size()) {
            const char c = pattern[i];
            if (c == '\\') {
                out.append(pattern.substr(i, 2));
                i += 2;
            } else if (c == '.') {
                out += "[^\\n\\r]";
                ++i;
            } else if (c == '[') {
                const std::size_t end = bracket_end(pattern, i);
                out.append(pattern.substr(i, end - i));
                i = end;
            } else {
                out += c;
                ++i;
            }
        }
        return out;
    }

    boost::regex m_regex;
    boost::cmatch m_match;
    const char* m_text = nullptr;
};
