// KTL_REGEXP: a compiled Perl-syntax regular expression (POSIX classes such as
// [[:digit:]], \w, \s, \d) searched in a text, with the positions of the last
// match and of its groups.
//
//     KTL_REGEXP entry("(\\*\\w+)\\s+(.*)", true);
//     if (entry.search(line, 0, line.size()) != KTL_REGEXP::not_found()) {
//         auto [begin, end] = entry.group(1);   // the key's offsets in `line`
//     }
//
// A pattern that does not compile gives an object that matches nothing and
// answers false to `valid()` (with the compiler's explanation in `error()`).
// `search` keeps the last match, so an object that searches is used by one
// thread at a time (copies are cheap: they share the compiled pattern);
// `matches` keeps nothing.
#pragma once

#include <algorithm>
#include <boost/regex.hpp>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

class KTL_REGEXP {
  public:
    // `perl` is the syntax switch of the suite's callers; every one passes true.
    KTL_REGEXP(const char* pattern, bool perl = true) {
        try {
            m_regex.assign(pattern, perl ? boost::regex::perl : boost::regex::extended);
            m_valid = true;
        } catch (const boost::regex_error& e) {
            m_error = e.what();
        }
    }
    explicit KTL_REGEXP(const std::string& pattern, bool perl = true) : KTL_REGEXP(pattern.c_str(), perl) {}

    static constexpr std::size_t not_found() { return std::string::npos; }

    bool valid() const { return m_valid; }
    const std::string& error() const { return m_error; }

    // The offset of the first match in text[start, start + length), or
    // `not_found()`. Offsets of groups are relative to `text`.
    std::size_t search(std::string_view text, std::size_t start, std::size_t length) {
        m_text = text.data();
        if (!m_valid || start > text.size()) return not_found();
        const char* begin = text.data() + start;
        const char* end = begin + std::min(length, text.size() - start);
        try {
            if (!boost::regex_search(begin, end, m_match, m_regex)) return not_found();
        } catch (const std::runtime_error&) {
            // The engine gives up on a pathological text: no match.
            return not_found();
        }
        return static_cast<std::size_t>(m_match[0].first - m_text);
    }

    // Whether the pattern is found in `text`; keeps no match, so a shared
    // pattern may answer several threads at once.
    bool matches(std::string_view text) const {
        if (!m_valid) return false;
        boost::cmatch match;
        try {
            return boost::regex_search(text.data(), text.data() + text.size(), match, m_regex);
        } catch (const std::runtime_error&) {
            return false;
        }
    }

    // The [begin, end) offsets of group `n` of the last match; (npos, npos)
    // for a group that took no part in it.
    std::pair<std::size_t, std::size_t> group(int n) const {
        if (n < 0 || static_cast<std::size_t>(n) >= m_match.size() || !m_match[n].matched)
            return {not_found(), not_found()};
        return {static_cast<std::size_t>(m_match[n].first - m_text),
                static_cast<std::size_t>(m_match[n].second - m_text)};
    }
    // The text of group `n` of the last match ("" when it took no part).
    std::string group_text(int n) const {
        if (n < 0 || static_cast<std::size_t>(n) >= m_match.size() || !m_match[n].matched) return std::string();
        return m_match[n].str();
    }

  private:
    boost::regex m_regex;
    boost::cmatch m_match;
    const char* m_text = nullptr;
    bool m_valid = false;
    std::string m_error;
};
