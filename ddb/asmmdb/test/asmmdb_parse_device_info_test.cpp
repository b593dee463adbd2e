// The device programming-information reader.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb_parse_device_info.h"
#include "ddb/asmmdb/test/asmmdb_test_events.h"
#include "ddb/asmmdb/test/asmmdb_test_read_error.h"

namespace {

using LINES = std::vector<std::string>;

LINES device_info(const std::string& text) {
    std::unique_ptr<ASMMDB_IPARSE> reader(
        ASMMDB_PARSE_DEVICE_INFO_FACTORY().create_parser_device_info("fam", "dev", "icd", "1.0"));
    std::istringstream stream(text);
    ASMMDB_TEST_RECORDER<const char*> recorder;
    EXPECT_TRUE(reader->parse(&recorder, &stream, nullptr));
    return recorder.m_lines;
}

TEST(AsmmdbParseDeviceInfo, MappingThenOneBoundPerItem) {
    // Device before family, always 1.
    EXPECT_EQ(device_info(R"({"items": []})"), (LINES{"add_device_mapping dev fam icd 1.0 1"}));
    // Single values for kinds 0, 3 and 5, pairs for 2 and 4, nothing for the rest.
    EXPECT_EQ(device_info(R"({"items": [
                  {"kind": 0, "value": 11, "pair": [1, 2]}, {"kind": 1, "value": 12, "pair": [1, 2]},
                  {"kind": 2, "value": 13, "pair": [3, 4]}, {"kind": 3, "value": 14, "pair": [1, 2]},
                  {"kind": 4, "value": 15, "pair": [5, 6]}, {"kind": 5, "value": 16, "pair": [1, 2]},
                  {"kind": 6, "value": 17, "pair": [1, 2]}, {"kind": -1, "value": 18, "pair": [1, 2]}]})"),
              (LINES{"add_device_mapping dev fam icd 1.0 1", "add_device_bound icd 0 0 0 5 11 0",
                     "add_device_bound icd 0 0 0 15 0 0", "add_device_bound icd 0 0 0 0 3 4",
                     "add_device_bound icd 0 0 0 3 14 0", "add_device_bound icd 0 0 0 1 5 6",
                     "add_device_bound icd 0 0 0 4 16 0", "add_device_bound icd 0 0 0 15 0 0",
                     "add_device_bound icd 0 0 0 15 0 0"}));
}

// The library's refusal is the reader's, with its text and line, before any event.
TEST(AsmmdbParseDeviceInfo, AnUnreadableDescriptionEmitsNothing) {
    const struct {
        const char* text;
        const char* reason;
        long line;
    } cases[] = {
        {R"({"items": [{"kind": 0, "size": 1}]})", "Unable to parse devprog.json: an item has the unknown key \"size\"",
         0},
        {"{\"items\": [\n{\"kind\": 0},\n{\"kind\" 1}]}",
         "Unable to parse devprog.json: [json.exception.parse_error.101] parse error at line 3", 3},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ASMMDB_IPARSE> reader(
            ASMMDB_PARSE_DEVICE_INFO_FACTORY().create_parser_device_info("fam", "dev", "icd", "1.0"));
        std::istringstream stream(c.text);
        ASMMDB_TEST_RECORDER<const char*> recorder;
        ASMMDB_EXPECT_REFUSAL_STARTING(reader->parse(&recorder, &stream, nullptr), c.reason);
        std::istringstream again(c.text);
        EXPECT_EQ(ASMMDB_REFUSAL_LINE(reader->parse(&recorder, &again, nullptr)), c.line);
        EXPECT_TRUE(recorder.m_lines.empty());
    }
}

}  // namespace
