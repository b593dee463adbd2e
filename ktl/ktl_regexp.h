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
// The object is not shared between threads while it searches.
//
// Usage
// -----
//     KTL_REGEXP entry("(\\*\\w+)\\s+(.*)", true);
//     if (entry.search(line.c_str(), 0, line.size()) != KTL_REGEXP::not_found()) {
//         auto [begin, end] = entry.group(1);   // the key, line[begin, end)
//     }
//
// Users link Boost::regex.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <boost/regex.hpp>

class KTL_REGEXP {
  public:
    // Compiles `pattern`; `case_sensitive` false makes letters match either case.
    explicit KTL_REGEXP(const std::string& pattern, bool case_sensitive = true)
        : m_regex(pattern, flags(case_sensitive)) {}
    explicit KTL_REGEXP(const char* pattern, bool case_sensitive = true)
        : m_regex(pattern ? pattern : "", flags(case_sensitive)) {}

    // The position that `search` and `group` return for "no match".
    static constexpr std::size_t not_found() { return std::numeric_limits<std::size_t>::max(); }

    // Whether the pattern compiled; an invalid pattern never matches.
    bool is_valid() const { return m_regex.status() == 0; }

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

  private:
    static boost::regex::flag_type flags(bool case_sensitive) {
        boost::regex::flag_type f = boost::regex::perl | boost::regex::no_except;
        if (!case_sensitive) f |= boost::regex::icase;
        return f;
    }

    boost::regex m_regex;
    boost::cmatch m_match;
    const char* m_text = nullptr;
};
