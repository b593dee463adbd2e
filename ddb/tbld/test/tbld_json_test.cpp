// The in-place JSON reader: tokens, line numbers, errors and the exclusive end.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ddb/tbld/json_parser_sys.h"

namespace {

// Runs the in-place JSON reader over short texts and checks the tokens it returns, its line count
// and its errors for malformed or cut-off input. The parser works on a begin pointer and an
// exclusive end pointer, so the text has to outlive it. Object and array cursors share that one
// parser: a loop tests at_end(), reads the value through the parser, then calls next(). json_error
// turns a raised internal error into its condition text, or "no error", so the error tests compare
// plain strings.
std::string json_error(const std::string& text, void (*read)(JSON_PARSER&)) {
    JSON_PARSER parser(text.data(), text.data() + text.size());
    try {
        read(parser);
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.get_source_unit(), "h/json_parser_sys");
        return e.get_condition_text();
    }
    return "no error";
}

// Reads {"k": ["s", ...], ...} and nothing after it.
void read_lists(JSON_PARSER& parser) {
    // The body must consume the whole value before next() runs, because both cursors advance the
    // same parser.
    for (JSON_OBJECT_PARSER object(parser); !object.at_end(); object.next()) {
        for (JSON_ARRAY_PARSER array(parser); !array.at_end(); array.next()) {
            std::string_view s;
            parser.parse_string<false>(s);
        }
    }
}

TEST(TbldJsonParser, ReadsTokens) {
    const std::string text = "{ \"a\\tb\" : [\"x\\\"y\", \"plain\"],\n\r\t\"n\" : [] }";
    JSON_PARSER parser(text.data(), text.data() + text.size());
    std::vector<std::string> seen;
    for (JSON_OBJECT_PARSER object(parser); !object.at_end(); object.next()) {
        seen.emplace_back(object.key());
        for (JSON_ARRAY_PARSER array(parser); !array.at_end(); array.next()) {
            std::string_view s;
            parser.parse_string<false>(s);
            seen.emplace_back(s);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a\tb", "x\"y", "plain", "n"}));
    // Lines count from 1 and the text holds one "\n", which gives 2; the "\r" after it adds no
    // line.
    EXPECT_EQ(parser.line_number(), 2);

    const std::string numbers = "-12.5e+3 true false";
    JSON_PARSER p(numbers.data(), numbers.data() + numbers.size());
    EXPECT_EQ(p.parse_number_string(), "-12.5e+3");
    p.skip_whitespace();
    EXPECT_TRUE(p.parse_bool());
    p.skip_whitespace();
    EXPECT_FALSE(p.parse_bool());
}

TEST(TbldJsonParser, Errors) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{\"a\" : [\"x\"", "m_pos <= m_end"},
        {"{\"a\" : [\"x", "m_pos <= m_end"},
        {"{\"a\" : [\"x\",", "m_pos <= m_end"},
        {"{\"a\" :\n [\"x\" \"y\"]}", "line 2: parse error, expecting ',' or ']'"},
        {"{\"a\" : [] \n\n \"b\" : []}", "line 3: parse error, expecting ',' or '}'"},
        {"[]", "line 1: Expected '{', got '['"},
        {"{\"a\" : [\"\\u0041\"]}", "line 1: parse error, unicode characters unsupported"},
        {"{\"a\" : [\"\\q\"]}", "line 1: parse error, unsupported escape sequence"},
        {"{\"a\" : [\"x\",]}", "line 1: Expected '\"', got ']'"},
    };
    for (const auto& c : cases) EXPECT_EQ(json_error(c.text, &read_lists), c.error) << c.text;
    // This message carries no line prefix, unlike the digit error below.
    EXPECT_EQ(json_error("nope", [](JSON_PARSER& p) { p.parse_bool(); }), "parse error, expecting 'true' or 'false'");
    EXPECT_EQ(json_error("-x", [](JSON_PARSER& p) { p.parse_number_string(); }), "line 1: parse error, expected digit");
}

TEST(TbldJsonParser, NeverReadsAtOrPastTheEnd) {
    // The range ends before the closing quote and brace that follow it in memory.
    const std::string text = "{\"a\" : [\"x\"]}";
    // The full text is left out because it parses without error. A reader that ignored its end
    // would find the remaining characters in memory, finish normally and reach ADD_FAILURE.
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        JSON_PARSER parser(text.data(), text.data() + cut);
        try {
            read_lists(parser);
            ADD_FAILURE() << "read past the end at " << cut;
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            EXPECT_EQ(e.get_condition_text(), "m_pos <= m_end") << cut;
        }
    }
}

}  // namespace
