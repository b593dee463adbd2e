// A small in-place JSON reader over a character range [begin, end), and the
// read-only file mapping that feeds it.
//
//     JSON_MMAP_FILE file(path);                       // interprocess_exception: missing or empty file
//     JSON_PARSER parser(file);
//     for (JSON_OBJECT_PARSER top(parser); !top.at_end(); top.next()) {
//         for (JSON_ARRAY_PARSER list(parser); !list.at_end(); list.next()) {
//             std::string_view s;
//             parser.parse_string<false>(s);            // a view into the mapping (or the string store)
//         }
//     }
//
// The position never reads at or past the end: the character at the end
// reads as NUL, and a step that moves past it is the internal error
// "m_pos <= m_end", so a document cut short stops there. Syntax errors are
// internal errors carrying the line ("line %d: ..."), counted from 1 at every
// line feed passed between tokens. There is no generic skipping of values:
// callers read what they expect.
//
// Header-only (inline code), so that every library that includes it compiles
// its own copy; internal errors carry the including library's module tag.
#pragma once

#include <boost/interprocess/file_mapping.hpp>
#include <boost/interprocess/mapped_region.hpp>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "platform/mem/mem_mapping.h"
#include "platform/msg/msg_check.h"
#include "platform/zoltra/zoltra_fmt.h"

#ifdef DD_MODULE_TAG
#define JSON_PARSER_MODULE_TAG DD_MODULE_TAG
#else
#define JSON_PARSER_MODULE_TAG "TBLD"
#endif

// Each including library keeps its own copy of the reader (its errors carry
// that library's tag), so the classes are hidden: no library's copy
// interposes another's. A library whose exported functions take the reader
// (libdelay_calc's delay-data reader) compiles with DD_JSON_VISIBLE, so that
// those functions are exported; its callers keep their own hidden copies.
#ifdef DD_JSON_VISIBLE
#define JSON_PARSER_LOCAL
#else
#define JSON_PARSER_LOCAL __attribute__((visibility("hidden")))
#endif

// A whole file mapped read-only; the memory service is told of the mapping
// when it is made and before it goes. A file that cannot be opened or mapped
// (an empty one included) throws boost::interprocess::interprocess_exception.
class JSON_PARSER_LOCAL JSON_MMAP_FILE {
  public:
    explicit JSON_MMAP_FILE(const std::string& path)
        : m_file(path.c_str(), boost::interprocess::read_only), m_region(m_file, boost::interprocess::read_only) {
        mem_notify_memory_mapping_added(m_region.get_address(), m_region.get_size());
    }
    ~JSON_MMAP_FILE() { mem_notify_memory_mapping_removed(m_region.get_address(), m_region.get_size()); }
    JSON_MMAP_FILE(const JSON_MMAP_FILE&) = delete;
    JSON_MMAP_FILE& operator=(const JSON_MMAP_FILE&) = delete;

    const char* mapped_data() const { return static_cast<const char*>(m_region.get_address()); }
    std::size_t mapped_size() const { return m_region.get_size(); }

  private:
    boost::interprocess::file_mapping m_file;
    boost::interprocess::mapped_region m_region;
};

class JSON_PARSER_LOCAL JSON_PARSER {
  public:
    JSON_PARSER(const char* begin, const char* end) : m_begin(begin), m_end(static_cast<std::size_t>(end - begin)) {}
    explicit JSON_PARSER(const JSON_MMAP_FILE& file)
        : JSON_PARSER(file.mapped_data(), file.mapped_data() + file.mapped_size()) {}

    int line_number() const { return m_line_number; }
    // The current character; NUL at the end.
    char peek() const { return m_pos < m_end ? m_begin[m_pos] : '\0'; }
    // The current character, and advance.
    char get() {
        const char c = peek();
        ++m_pos;
        check_bound();
        return c;
    }
    void check_bound() const {
        MSG_CHECK(m_pos <= m_end, "m_pos <= m_end", JSON_PARSER_MODULE_TAG, "h/json_parser_sys");
    }

    void skip_whitespace() {
        for (;;) {
            const char c = peek();
            if (c == '\n') {
                ++m_line_number;
            } else if (c != ' ' && c != '\t' && c != '\v' && c != '\f' && c != '\r') {
                return;
            }
            get();
        }
    }

    char parse_char(char expected) {
        const char c = get();
        if (c != expected)
            MSG_FAIL(ZOLTRA::fmt_sprintf("line %d: Expected '%c', got '%c'", m_line_number, expected, c),
                     JSON_PARSER_MODULE_TAG, "h/json_parser_sys");
        return c;
    }

    // A JSON string; `out` views the input, or the stored unescaped copy.
    template <bool UNUSED>
    void parse_string(std::string_view& out) {
        parse_char('"');
        const std::size_t start = m_pos;
        std::string unescaped;
        bool escaped = false;
        std::size_t run = start;
        for (;;) {
            const char c = peek();
            if (c == '"' && m_pos < m_end) break;
            if (c == '\\' && m_pos < m_end) {
                unescaped.append(m_begin + run, m_pos - run);
                escaped = true;
                get();
                const char e = get();
                switch (e) {
                    case '"':
                    case '/':
                    case '\\':
                        unescaped += e;
                        break;
                    case 'b':
                        unescaped += '\b';
                        break;
                    case 'f':
                        unescaped += '\f';
                        break;
                    case 'n':
                        unescaped += '\n';
                        break;
                    case 'r':
                        unescaped += '\r';
                        break;
                    case 't':
                        unescaped += '\t';
                        break;
                    case 'u':
                        MSG_FAIL(
                            ZOLTRA::fmt_sprintf("line %d: parse error, unicode characters unsupported", m_line_number),
                            JSON_PARSER_MODULE_TAG, "h/json_parser_sys");
                    default:
                        MSG_FAIL(
                            ZOLTRA::fmt_sprintf("line %d: parse error, unsupported escape sequence", m_line_number),
                            JSON_PARSER_MODULE_TAG, "h/json_parser_sys");
                }
                run = m_pos;
                continue;
            }
            get();
        }
        const std::size_t stop = m_pos;
        parse_char('"');
        if (!escaped) {
            out = std::string_view(m_begin + start, stop - start);
        } else {
            unescaped.append(m_begin + run, stop - run);
            m_string_store.push_back(std::move(unescaped));
            out = m_string_store.back();
        }
    }

    void parse_digits() {
        if (peek() < '0' || peek() > '9' || m_pos >= m_end)
            MSG_FAIL(ZOLTRA::fmt_sprintf("line %d: parse error, expected digit", m_line_number), JSON_PARSER_MODULE_TAG,
                     "h/json_parser_sys");
        while (m_pos < m_end && peek() >= '0' && peek() <= '9') get();
    }

    std::string_view parse_number_string() {
        const std::size_t start = m_pos;
        if (peek() == '-') get();
        if (peek() == '0' && m_pos < m_end) {
            get();
        } else {
            parse_digits();
        }
        if (peek() == '.') {
            get();
            parse_digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            get();
            if (peek() == '+' || peek() == '-') get();
            parse_digits();
        }
        return std::string_view(m_begin + start, m_pos - start);
    }

    bool parse_bool() {
        const char* word = nullptr;
        if (peek() == 'f')
            word = "false";
        else if (peek() == 't')
            word = "true";
        else
            MSG_FAIL("parse error, expecting 'true' or 'false'", JSON_PARSER_MODULE_TAG, "h/json_parser_sys");
        for (const char* w = word; *w != '\0'; ++w) parse_char(*w);
        return word[0] == 't';
    }

  private:
    const char* m_begin;
    std::size_t m_pos = 0;
    std::size_t m_end;
    int m_line_number = 1;
    std::deque<std::string> m_string_store;
};

// A cursor over the members of a JSON object: key() is the current member's
// key; the caller reads its value, then next().
class JSON_PARSER_LOCAL JSON_OBJECT_PARSER {
  public:
    explicit JSON_OBJECT_PARSER(JSON_PARSER& parser) : m_parser(parser) {
        m_parser.skip_whitespace();
        m_parser.parse_char('{');
        m_parser.skip_whitespace();
        if (m_parser.peek() == '}') {
            m_parser.get();
            m_at_end = true;
        } else {
            read_key();
        }
    }
    bool at_end() const { return m_at_end; }
    std::string_view key() const { return m_key; }
    void next() {
        m_parser.skip_whitespace();
        const char c = m_parser.get();
        if (c == ',') {
            m_parser.skip_whitespace();
            read_key();
        } else if (c == '}') {
            m_at_end = true;
        } else {
            MSG_FAIL(ZOLTRA::fmt_sprintf("line %d: parse error, expecting ',' or '}'", m_parser.line_number()),
                     JSON_PARSER_MODULE_TAG, "h/json_parser_sys");
        }
    }

  private:
    void read_key() {
        m_parser.parse_string<false>(m_key);
        m_parser.skip_whitespace();
        m_parser.parse_char(':');
        m_parser.skip_whitespace();
    }

    JSON_PARSER& m_parser;
    std::string_view m_key;
    bool m_at_end = false;
};

// A cursor over the elements of a JSON array: the caller reads the element, then next().
class JSON_PARSER_LOCAL JSON_ARRAY_PARSER {
  public:
    explicit JSON_ARRAY_PARSER(JSON_PARSER& parser) : m_parser(parser) {
        m_parser.skip_whitespace();
        m_parser.parse_char('[');
        m_parser.skip_whitespace();
        if (m_parser.peek() == ']') {
            m_parser.get();
            m_at_end = true;
        }
    }
    bool at_end() const { return m_at_end; }
    void next() {
        m_parser.skip_whitespace();
        const char c = m_parser.get();
        if (c == ',') {
            m_parser.skip_whitespace();
        } else if (c == ']') {
            m_at_end = true;
        } else {
            MSG_FAIL(ZOLTRA::fmt_sprintf("line %d: parse error, expecting ',' or ']'", m_parser.line_number()),
                     JSON_PARSER_MODULE_TAG, "h/json_parser_sys");
        }
    }

  private:
    JSON_PARSER& m_parser;
    bool m_at_end = false;
};
