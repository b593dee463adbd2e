// The device programming-information reader.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb_parse_device_info.h"
#include "ddb/asmmdb/test/asmmdb_test_events.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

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

TEST(AsmmdbParseDeviceInfo, AnUnreadableDescriptionEmitsNothing) {
    const bool echo = msg_set_stderr_echo(false);
    std::unique_ptr<ASMMDB_IPARSE> reader(
        ASMMDB_PARSE_DEVICE_INFO_FACTORY().create_parser_device_info("fam", "dev", "icd", "1.0"));
    std::istringstream stream(R"({"items": [{"kind": 0, "size": 1}]})");
    ASMMDB_TEST_RECORDER<const char*> recorder;
    MSG_EXPECT_INTERNAL_ERROR(reader->parse(&recorder, &stream, nullptr), "PGMIO",
                              "Unable to parse devprog.json: an item has the unknown key \"size\"");
    EXPECT_TRUE(recorder.m_lines.empty());
    msg_set_stderr_echo(echo);
}

}  // namespace
