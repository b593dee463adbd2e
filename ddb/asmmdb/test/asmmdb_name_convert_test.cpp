// Hierarchical and flat spellings of attribute names and values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb_name_convert.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"

namespace {

using NAMES = std::vector<std::string>;

// The converter is one shared object that the caller does not own; the last test checks that its
// address stays the same.
const ASMMDB_ITYPE_NAME_CONVERT& convert() { return *asmmdb_get_name_convert(); }

TEST(AsmmdbNameConvert, HierToFlatName) {
    // A slash becomes two underscores. Brackets become single underscores in every level but the
    // last, so a[2]/b turns into a_2_, then __, then b, while a final [1] is kept.
    const struct {
        const char* hier;
        const char* flat;
    } cases[] = {
        {"abc", "abc"}, {"a[2]", "a[2]"}, {"a/b", "a__b"}, {"a[2]/b", "a_2___b"}, {"a/b[3]/c[1]", "a__b_3___c[1]"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(convert().hier_to_flat_name(c.hier), c.flat) << c.hier;
}

TEST(AsmmdbNameConvert, FlatToHierName) {
    // The block type decides about brackets: a_2___b gives a[2]/b for io_aux_bot but a_2_/b for
    // lab. Of three underscores in a row the last two are the separator, of four the middle two.
    const struct {
        const char* block;
        const char* flat;
        const char* hier;
    } cases[] = {
        {"lab", "a__b", "a/b"},
        {"lab", "a_2___b", "a_2_/b"},
        {"lab", "a____b", "a_/_b"},
        {"lab", "x__y__z", "x/y/z"},
        {"io_aux_bot", "a_2___b", "a[2]/b"},
        {"hssi_aux_bot", "x_12___y", "x[12]/y"},
        {"io_aux_bot", "a_7_", "a[7]"},
        {"io_aux_bot", "name___b", "name_/b"},
        {"io_aux_bot", "ab___c", "ab_/c"},
        // The walk over the digits stops at position 1: no bracket at position 0.
        {"io_aux_bot", "_7_", "_7_"},
    };
    for (const auto& c : cases) EXPECT_EQ(convert().flat_to_hier_name(c.block, c.flat), c.hier) << c.flat;
}

TEST(AsmmdbNameConvert, TheBannerOfTheAuxiliaryBlocksIsPrintedOnce) {
    const bool echo = msg_set_stderr_echo(false);
    cfg_set_value("msg_debug_level_ASMMDB", "2");
    msg_debug_capture_clear();
    // Four conversions over two block types may print one banner between them, so it is not
    // counted per block.
    for (int i = 0; i < 3; ++i) convert().flat_to_hier_name("io_aux_bot", "a_1___b");
    convert().flat_to_hier_name("hssi_aux_bot", "a_1___b");
    int banners = 0;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.text == "****** HACK WARNING ******") ++banners;
        if (line.text.find("contains a hack") != std::string::npos) {
            EXPECT_NE(line.text.find("ddb/asmmdb/asmmdb_util(590)"), std::string::npos) << line.text;
            EXPECT_NE(line.text.find("case 142692"), std::string::npos) << line.text;
        }
    }
    // Another test of this process may have printed it already.
    EXPECT_LE(banners, 1);
    // The debug level, the capture and the echo are shared by the whole process and have to be put
    // back for later tests.
    cfg_clear_value("msg_debug_level_ASMMDB");
    msg_debug_capture_clear();
    msg_set_stderr_echo(echo);
}

TEST(AsmmdbNameConvert, Values) {
    // Values are turned to upper case and get the path without its last level as prefix, so Fast
    // under x/y becomes X__FAST. The first two values here go without a prefix.
    EXPECT_EQ(convert().hier_to_flat_value("x/y", "on"), "ON");
    EXPECT_EQ(convert().hier_to_flat_value("x/y", "Reserved_Sim_Dir_Setting"), "RESERVED_SIM_DIR_SETTING");
    EXPECT_EQ(convert().hier_to_flat_value("x/y", "Fast"), "X__FAST");
    EXPECT_EQ(convert().hier_to_flat_value("a/b/c", "x"), "A__B__X");
    EXPECT_EQ(convert().hier_to_flat_value("a[1]/b", "x"), "A_1___X");
    EXPECT_EQ(convert().hier_to_flat_value("x", "fast"), "FAST");
    EXPECT_EQ(convert().flat_to_hier_value("X__FAST"), "FAST");
    // The way back cuts up to the last double underscore and leaves the case alone, so a round
    // trip does not restore lower case.
    EXPECT_EQ(convert().flat_to_hier_value("A__B__fast"), "fast");
    EXPECT_EQ(convert().flat_to_hier_value("FAST"), "FAST");
}

TEST(AsmmdbNameConvert, ListsKeepLengthAndOrder) {
    // Results are matched to the names by position, so the list is neither sorted nor shortened.
    EXPECT_EQ(convert().flat_to_hier_names("lab", NAMES{"b__c", "a", "x__y"}), (NAMES{"b/c", "a", "x/y"}));
    EXPECT_EQ(convert().flat_to_hier_values(NAMES{"A__Y", "Z", "B__X"}), (NAMES{"Y", "Z", "X"}));
    EXPECT_TRUE(convert().flat_to_hier_names("lab", NAMES{}).empty());
    EXPECT_TRUE(convert().flat_to_hier_values(NAMES{}).empty());
    EXPECT_EQ(asmmdb_get_name_convert(), &convert());
}

}  // namespace
