// The assignment library stand-in: default answers from the project path and
// the mask, forced answers, and the record of calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/fio/test/fio_temp_dir.h"
#include "platform/asl/asl.h"

namespace {

struct AslTest : ::testing::Test {
    void SetUp() override { asl_stand_in_reset(); }
    void TearDown() override { asl_stand_in_reset(); }
};

TEST_F(AslTest, DefaultAnswersFollowTheProjectDirectoryAndTheMask) {
    const FIO_TEMP_DIR project("asl_test");
    const std::string dir = project.string() + "/";
    struct CASE {
        const char* path;
        unsigned mask;
        int can;
        int back_annotate;
    };
    const CASE cases[] = {
        {dir.c_str(), 0x1007, 1, 1}, {dir.c_str(), 0, 1, 6},  {"/no/such/project/", 0x1007, 0, 0},
        {"", 0x1007, 0, 0},          {nullptr, 0x1007, 0, 0},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(asl_can_back_annotate(c.path, "rev", "proj", "design_db_tool"), c.can) << (c.path ? c.path : "null");
        EXPECT_EQ(asl_back_annotate(c.path, "rev", "proj", "design_db_tool", c.mask), c.back_annotate)
            << (c.path ? c.path : "null");
    }
    EXPECT_FALSE(asl_supports_delay_chain_back_annotation(dir.c_str(), "rev", "proj", "design_db_tool"));
}

TEST_F(AslTest, ForcedAnswersAndTheRecordOfCalls) {
    asl_stand_in_set_answers({0, 4, true});
    EXPECT_EQ(asl_can_back_annotate("/p/", "rev", "proj", "exe"), 0);
    EXPECT_EQ(asl_back_annotate("/p/", "rev", "proj", "exe", 0x8100F), 4);
    EXPECT_TRUE(asl_supports_delay_chain_back_annotation("/p/", "rev", "proj", "exe"));

    const auto calls = asl_stand_in_calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].function, "asl_back_annotate");
    EXPECT_EQ(calls[1].project_path, "/p/");
    EXPECT_EQ(calls[1].revision, "rev");
    EXPECT_EQ(calls[1].project, "proj");
    EXPECT_EQ(calls[1].exe, "exe");
    EXPECT_EQ(calls[1].mask, 0x8100Fu);

    asl_stand_in_reset();
    EXPECT_TRUE(asl_stand_in_calls().empty());
    EXPECT_FALSE(asl_supports_delay_chain_back_annotation("/p/", "rev", "proj", "exe"));
}

}  // namespace
