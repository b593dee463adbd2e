// The programming-information stand-in.
#include "platform/pgmio/pgmio_devprog.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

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

TEST(PgmioDevprog, RefusesWhatBreaksTheLayout) {
    const bool echo = msg_set_stderr_echo(false);
    const char* const refused[][2] = {
        {"{\"items\": [", nullptr},
        {"[]", "the description is not an object"},
        {"{}", "the description has no \"items\""},
        {R"({"items": [], "x": 1})", "the description has the unknown key \"x\""},
        {R"({"items": {}})", "\"items\" is not an array"},
        {R"({"items": [3]})", "an item is not an object"},
        {R"({"items": [{"value": 1}]})", "an item has no \"kind\""},
        {R"({"items": [{"kind": 1, "size": 1}]})", "an item has the unknown key \"size\""},
        {R"({"items": [{"kind": "1"}]})", "\"kind\" is not an integer"},
        {R"({"items": [{"kind": 1, "value": 1.5}]})", "\"value\" is not an integer"},
        {R"({"items": [{"kind": 4294967296}]})", "\"kind\" is out of range"},
        {R"({"items": [{"kind": 1, "pair": [1]}]})", "\"pair\" is not an array of two"},
        {R"({"items": [{"kind": 1, "pair": [1, true]}]})", "a pair value is not an integer"},
    };
    for (const auto& [text, reason] : refused) {
        try {
            parse(text);
            ADD_FAILURE() << text;
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            const std::string what = e.get_condition_text();
            EXPECT_NE(what.find("Unable to parse devprog.json: "), std::string::npos) << what;
            if (reason != nullptr) {
                EXPECT_NE(what.find(reason), std::string::npos) << what;
            }
        }
    }
    msg_set_stderr_echo(echo);
}

}  // namespace
