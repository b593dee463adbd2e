/*
 * Calls the fixture entries of two libraries at a set debug level, then checks the shared capture
 * for each line's module tag, level and text, or for no line.
 */
#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"

#include <gtest/gtest.h>

#include <string>

extern "C" void dd_fixture_debug_cdb_atom(int value);
extern "C" void dd_fixture_debug_katm(int value);

namespace {

TEST(MsgVdebugImpl, EachLibraryHandsOnItsOwnModuleTag) {
    cfg_set_value("msg_debug_level", "2");
    msg_debug_capture_clear();
    dd_fixture_debug_cdb_atom(1);
    dd_fixture_debug_katm(2);
    // Cleared before the checks: a failing ASSERT_EQ returns at once and would leave the level set
    // for later tests.
    cfg_clear_value("msg_debug_level");

    auto const lines = msg_debug_capture_lines();
    // Fatal, so lines[0] and lines[1] are not indexed when fewer were captured.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].module_tag, "CDB_ATOM");
    EXPECT_EQ(lines[1].module_tag, "KATM");
    EXPECT_EQ(lines[0].level, MSG_D_LEVEL_2);
    EXPECT_EQ(lines[1].level, MSG_D_LEVEL_2);
    EXPECT_EQ(lines[0].text, "fixture line 1");
    EXPECT_EQ(lines[1].text, "fixture line 2");
}

TEST(MsgVdebugImpl, NothingIsWrittenBelowTheLevel) {
    // The fixture prints at MSG_D_LEVEL_2, so level 1 must hold its line back.
    cfg_set_value("msg_debug_level", "1");
    msg_debug_capture_clear();
    dd_fixture_debug_katm(3);
    cfg_clear_value("msg_debug_level");
    EXPECT_TRUE(msg_debug_capture_lines().empty());
}

}  // namespace
