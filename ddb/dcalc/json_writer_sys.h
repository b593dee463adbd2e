// JSON_WRITER: a streaming JSON writer with a stack of open scopes that
// checks the nesting as it writes.
//
//     JSON_WRITER w(out);
//     w.start_object();                              // {
//     w.write_keyword("lookup_table");               //     "lookup_table" : [
//     w.start_array(JSON_ELEMENT_MULTI_LINE);
//     w.start_array(JSON_ELEMENT_SINGLE_LINE);       //         [1, 2],
//     w.write_value(1); w.write_value(2); w.end_scope();
//     w.end_scope();                                 //     ]
//     w.end_scope();                                 // }
//
// Layout: an element of a multi-line scope stands on a line of its own,
// indented by one tab per open scope; the elements of a single-line scope
// are separated by ", ". Keys are written as they are; text values escape
// only the double quote and the backslash. Numbers go through the stream's
// own formatting of a double (a default stream: six significant digits,
// 0.25, 1e-12, inf, nan). The stream is not owned.
//
// Misuse (a second key without a value, a value in an object without a key,
// a key in an array or outside any scope, end_scope with no open scope, a
// writer destroyed with scopes open) flushes the stream and is an internal
// error (module "DCALC", unit "h/json_writer_sys").
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/zoltra/zoltra_fmt.h"

// The writer belongs to libdelay_calc: its errors carry "DCALC" wherever it
// is compiled. Hidden like the reader unless DD_JSON_VISIBLE is defined.
#define JSON_WRITER_MODULE_TAG "DCALC"
#ifdef DD_JSON_VISIBLE
#define JSON_WRITER_LOCAL
#else
#define JSON_WRITER_LOCAL __attribute__((visibility("hidden")))
#endif

enum JSON_ELEMENT_TYPE : std::int32_t { JSON_ELEMENT_MULTI_LINE = 0, JSON_ELEMENT_SINGLE_LINE = 1 };

struct JSON_WRITER_SCOPE {
    JSON_ELEMENT_TYPE element_type;
    bool is_array;
    bool is_first;
    bool has_keyword;
};

class JSON_WRITER_LOCAL JSON_WRITER {
  public:
    explicit JSON_WRITER(std::ostream& stream) : m_stream(stream) {}
    JSON_WRITER(const JSON_WRITER&) = delete;
    JSON_WRITER& operator=(const JSON_WRITER&) = delete;
    // Flushes; scopes still open are the internal error "Stack has %d remaining entries".
    ~JSON_WRITER() noexcept(false) {
        m_stream.flush();
        if (!m_scopes.empty() && std::uncaught_exceptions() == 0)
            fail(ZOLTRA::fmt_sprintf("Stack has %d remaining entries", static_cast<int>(m_scopes.size())), __LINE__);
    }

    void start_object() {
        start_value();
        m_stream << '{';
        m_scopes.push_back({JSON_ELEMENT_MULTI_LINE, false, true, false});
    }
    void start_array(JSON_ELEMENT_TYPE type) {
        start_value();
        m_stream << '[';
        m_scopes.push_back({type, true, true, false});
    }

    void write_keyword(std::string_view keyword) {
        if (m_scopes.empty()) fail("Keyword outside a json scope", __LINE__);
        JSON_WRITER_SCOPE& scope = m_scopes.back();
        separate(scope);
        m_stream << '"' << keyword << "\" : ";
        scope.is_first = false;
        if (scope.has_keyword) fail("Multiple keywords with no value in json object", __LINE__);
        scope.has_keyword = true;
    }

    void start_value() {
        if (m_scopes.empty()) return;
        JSON_WRITER_SCOPE& scope = m_scopes.back();
        if (!scope.is_array) {
            if (!scope.has_keyword) fail("Missing keyword in json object", __LINE__);
            scope.has_keyword = false;
            scope.is_first = false;
            return;
        }
        if (scope.has_keyword) fail("Unexpected keyword in json array", __LINE__);
        separate(scope);
        scope.is_first = false;
    }

    void write_value(std::string_view text) {
        start_value();
        m_stream << '"';
        for (char c : text) {
            if (c == '"' || c == '\\') m_stream << '\\';
            m_stream << c;
        }
        m_stream << '"';
    }
    void write_value(const char* text) { write_value(std::string_view(text)); }
    void write_value(const std::string& text) { write_value(std::string_view(text)); }
    void write_value(bool value) {
        start_value();
        m_stream << (value ? "true" : "false");
    }
    void write_value(double value) {
        start_value();
        m_stream << value;
    }
    void write_value(float value) { write_value(static_cast<double>(value)); }
    void write_value(int value) { write_value(static_cast<double>(value)); }

    void end_scope() {
        if (m_scopes.empty()) fail("end_scope() was called outside a scope!", __LINE__);
        const JSON_WRITER_SCOPE scope = m_scopes.back();
        m_scopes.pop_back();
        if (scope.element_type == JSON_ELEMENT_MULTI_LINE && !scope.is_first) {
            if (m_scopes.empty()) {
                m_stream << '\n';
            } else if (m_scopes.back().element_type == JSON_ELEMENT_MULTI_LINE) {
                new_line();
            }
        }
        m_stream << (scope.is_array ? ']' : '}');
    }

    std::size_t depth() const { return m_scopes.size(); }

  private:
    // The separator and the indentation before an element of the scope.
    void separate(const JSON_WRITER_SCOPE& scope) {
        if (!scope.is_first) {
            m_stream << ',';
            if (scope.element_type == JSON_ELEMENT_SINGLE_LINE) m_stream << ' ';
        }
        if (scope.element_type == JSON_ELEMENT_MULTI_LINE) new_line();
    }
    void new_line() {
        m_stream << '\n';
        for (std::size_t i = 0; i < m_scopes.size(); ++i) m_stream << '\t';
    }
    [[noreturn]] void fail(const std::string& text, int line) {
        m_stream.flush();
        MSG_INTERNAL_ERROR::report(text, JSON_WRITER_MODULE_TAG, "h/json_writer_sys", line);
    }

    std::ostream& m_stream;
    std::vector<JSON_WRITER_SCOPE> m_scopes;
};
