// The programming-information stand-in.
#include "platform/pgmio/pgmio_devprog.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

namespace {

std::unique_ptr<PGMIO_DEVPROG> parse(const char* text) {
    std::istringstream stream(text);
    return pgmio_devprog_parse(stream);
}

TEST(PgmioDevprog, ReadsItemsInOrder) {
    const auto devprog = parse(R"({"items": [{"kind": 0, "value": 64}, {"kind": 2, "pair": [10, -20]}, {"kind": 7}]})");
    ASSERT_EQ(devprog->get_item_count(), 3);
    EXPECT_EQ(devprog->get_item(0).get_kind(), 0);
    EXPECT_EQ(devprog->get_item(0).get_value(), 64);
    EXPECT_EQ(devprog->get_item(1).get_pair(), std::make_pair(10, -20));
    EXPECT_EQ(devprog->get_item(2).get_value(), 0);
    EXPECT_EQ(devprog->get_item(2).get_pair(), std::make_pair(0, 0));
    EXPECT_EQ(parse(R"({"items": []})")->get_item_count(), 0);
}

// A refused text is a read error with the library's text and, for a text
// that is no JSON, its line.
TEST(PgmioDevprog, RefusesWhatBreaksTheLayout) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        const char* reason;
        std::size_t line;
    } refused[] = {
        {"{\"items\": [", "[json.exception.parse_error.101] parse error at line 1", 1},
        {"{\"items\": [\n  {\"kind\": 1},\n  {\"kind\": x}]}", "[json.exception.parse_error.101] parse error at line 3",
         3},
        {"", "[json.exception.parse_error.101] parse error at line 1", 1},
        {"{\"items\":\n\n []}\0trailing"s, "a NUL byte: not a text", 3},
        {"[]", "the description is not an object", 0},
        {"{}", "the description has no \"items\"", 0},
        {R"({"items": [], "x": 1})", "the description has the unknown key \"x\"", 0},
        {R"({"items": {}})", "\"items\" is not an array", 0},
        {R"({"items": [3]})", "an item is not an object", 0},
        {R"({"items": [{"value": 1}]})", "an item has no \"kind\"", 0},
        {R"({"items": [{"kind": 1, "size": 1}]})", "an item has the unknown key \"size\"", 0},
        {R"({"items": [{"kind": "1"}]})", "\"kind\" is not an integer", 0},
        {R"({"items": [{"kind": 1, "value": 1.5}]})", "\"value\" is not an integer", 0},
        {R"({"items": [{"kind": 4294967296}]})", "\"kind\" is out of range", 0},
        {R"({"items": [{"kind": 1, "pair": [1]}]})", "\"pair\" is not an array of two", 0},
        {R"({"items": [{"kind": 1, "pair": [1, true]}]})", "a pair value is not an integer", 0},
    };
    for (const auto& [text, reason, line] : refused) {
        SCOPED_TRACE(text);
        try {
            std::istringstream stream(text);
            pgmio_devprog_parse(stream);
            ADD_FAILURE() << "parsed";
        } catch (const PGMIO_PARSE_ERROR& e) {
            const std::string expected = std::string("Unable to parse devprog.json: ") + reason;
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
            EXPECT_EQ(e.line(), line);
        }
    }
}

}  // namespace
