/*
 * Exercises the debug gate from settings to output: a test changes settings, calls the gate or a
 * writer, then reads back the lines that were captured. Whether a line is written depends on the
 * settings in force at that call, so the order of setting and calling matters. The tests count
 * captured lines from zero and so need an empty capture and default settings at their start. The
 * same gate is then checked behind posted MSG_D objects and behind the hack banner, which also
 * keeps a once-only flag per call site.
 */
#include "platform/msg/msg_debug.h"

#include "platform/msg/msg.h"
#include "platform/msg/test/msg_test_scope.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace {

using MsgDebug = MSG_TEST_SCOPE;

// Gives the tests a variadic front for msg_local_vdebug, which takes a va_list. It tests no level
// itself, so a dropped line was dropped by the callee.
void debug(const char* tag, MSG_D_LEVEL level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    msg_local_vdebug(tag, level, format, args);
    va_end(args);
}

// Reduces the captured lines to their texts in capture order; tag and level are lost, so tests
// that need those read the lines directly.
std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (MSG_DEBUG_LINE const& line : msg_debug_capture_lines()) out.push_back(line.text);
    return out;
}

TEST_F(MsgDebug, OffByDefault) {
    EXPECT_TRUE(msg_is_initialized());
    EXPECT_FALSE(msg_local_debug_is_enabled("TDB", MSG_D_LEVEL_1));
    EXPECT_FALSE(MSG_D::debug_messages_enabled());
    debug("TDB", MSG_D_LEVEL_1, "never %d", 1);
    EXPECT_TRUE(msg_debug_capture_lines().empty());
}

TEST_F(MsgDebug, TheGlobalLevelEnablesLevelsUpToIt) {
    set("msg_debug_level", "2");
    EXPECT_TRUE(MSG_D::debug_messages_enabled());
    EXPECT_TRUE(msg_local_debug_is_enabled("CDB_ATOM", MSG_D_LEVEL_1));
    EXPECT_TRUE(msg_local_debug_is_enabled("CDB_ATOM", MSG_D_LEVEL_2));
    EXPECT_FALSE(msg_local_debug_is_enabled("CDB_ATOM", MSG_D_LEVEL_3));
    // The level is an inclusive bound: with the setting at 2, this level 2 line passes and the
    // level 3 line below is dropped, which leaves exactly one.
    debug("CDB_ATOM", MSG_D_LEVEL_2, "Created atom %u", 17u);
    debug("CDB_ATOM", MSG_D_LEVEL_3, "too verbose");
    auto const lines = msg_debug_capture_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].module_tag, "CDB_ATOM");
    EXPECT_EQ(lines[0].level, MSG_D_LEVEL_2);
    EXPECT_EQ(lines[0].text, "Created atom 17");
}

TEST_F(MsgDebug, AModuleSettingOverridesTheGlobalLevel) {
    set("msg_debug_level", "1");
    set("msg_debug_level_TDB", "3");
    set("msg_debug_level_DCALC", "0");
    // TDB's own 3 beats the global 1, AMM has no setting of its own and falls back to 1, and
    // DCALC's 0 counts as a real setting that silences it although the global level would let
    // level 1 through.
    EXPECT_TRUE(msg_local_debug_is_enabled("TDB", MSG_D_LEVEL_3));
    EXPECT_TRUE(msg_local_debug_is_enabled("AMM", MSG_D_LEVEL_1));
    EXPECT_FALSE(msg_local_debug_is_enabled("AMM", MSG_D_LEVEL_2));
    EXPECT_FALSE(msg_local_debug_is_enabled("DCALC", MSG_D_LEVEL_1));
    EXPECT_EQ(msg_local_debug_level("TDB"), 3);
    EXPECT_FALSE(MSG_D::debug_messages_enabled("DCALC"));
    EXPECT_TRUE(MSG_D::debug_messages_enabled("TDB"));

    // Only one module on: debug messages are enabled, for that module alone.
    set("msg_debug_level", "0");
    // Without a tag the question is whether some module can write: the global level is 0 now, but
    // TDB still has its 3.
    EXPECT_TRUE(MSG_D::debug_messages_enabled());
    EXPECT_FALSE(msg_local_debug_is_enabled("AMM", MSG_D_LEVEL_1));
    debug("TDB", MSG_D_LEVEL_3, "%s=%d", "nodes", 4);
    debug("AMM", MSG_D_LEVEL_1, "silent");
    EXPECT_EQ(texts(), std::vector<std::string>{"nodes=4"});

    // Changing a setting is seen at the next call.
    set("msg_debug_level_TDB", "0");
    // Global, DCALC and TDB are now at 0, so no module is left that could write.
    EXPECT_FALSE(MSG_D::debug_messages_enabled());
}

TEST_F(MsgDebug, NoCheckingWritesWhateverTheLevel) {
    // No setting is made in this test, so the gated writer would drop this line, as OffByDefault
    // shows; this entry point skips the gate.
    msg_local_vdebug_no_checking_impl("U2B2_GENERIC", MSG_D_LEVEL_2, "JSON PDB -- %s", "opened");
    auto const lines = msg_debug_capture_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].module_tag, "U2B2_GENERIC");
    EXPECT_EQ(lines[0].text, "JSON PDB -- opened");
    msg_debug_capture_clear();
    EXPECT_TRUE(msg_debug_capture_lines().empty());
}

TEST_F(MsgDebug, DebugLinesGoToStderrWhenEchoIsOn) {
    set("msg_debug_level", "2");
    // The setter returns the previous state, which is put back below so that the echo does not
    // carry over into later tests.
    bool const echo = msg_set_stderr_echo(true);
    testing::internal::CaptureStderr();
    debug("KATM", MSG_D_LEVEL_2, "Writing netlist to %s", "a.vo");
    msg_set_stderr_echo(echo);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Debug [KATM:2]: Writing netlist to a.vo\n");
}

// A module's DEBUG_MSG in miniature: printf-style text, module and level set on the message.
MSG_D* DEBUG_MSG(MSG_D_LEVEL level, const char* format, ...) {
    // The caller owns the new message; handing it to msg_post passes that ownership on, since
    // msg_post deletes what it posts.
    MSG_D* msg = new MSG_D();
    va_list args;
    va_start(args, format);
    msg->fill_args(format, args);
    va_end(args);
    msg->set_module_and_level("CDB_RE", level);
    return msg;
}

TEST_F(MsgDebug, DebugMessagesPostThroughTheGate) {
    MSG_D* msg = DEBUG_MSG(MSG_D_LEVEL_2, "%d nodes in routing %s", 12, "(100%)");
    // The percent sign arrives inside an argument, so it is copied as text and not read as another
    // conversion.
    EXPECT_EQ(msg->get_text(), "12 nodes in routing (100%)");
    EXPECT_EQ(msg->get_module_tag(), "CDB_RE");
    // The message was fully built with its level off; the gate acts at the post, and 0 tells the
    // caller that nothing was written.
    EXPECT_EQ(msg_post(msg, nullptr), 0);  // level 2 off for CDB_RE
    set("msg_debug_level_CDB_RE", "2");
    EXPECT_EQ(msg_post(DEBUG_MSG(MSG_D_LEVEL_2, "on %d", 1), nullptr), 1);
    EXPECT_EQ(msg_post(DEBUG_MSG(MSG_D_LEVEL_3, "off %d", 1), nullptr), 0);
    MSG_D plain;
    EXPECT_EQ(plain.get_level(), MSG_D_LEVEL_2);
    auto const lines = msg_debug_capture_lines();
    // Of the three posts, only level 2 after the setting of 2 got through; the first came before
    // the setting and the third asked for level 3.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].module_tag, "CDB_RE");
    EXPECT_EQ(lines[0].text, "on 1");
    EXPECT_TRUE(msg_capture_messages().empty());  // debug lines are not user messages
}

// Must stay directly above hack_site_a: the banner prints the line of the macro call, and a line
// put between the two would make this constant wrong.
constexpr int s_hack_site_a_line = __LINE__ + 1;
void hack_site_a() { MSG_HACK_WARNING("ASMMDB", "ddb/asmmdb/asmmdb_util", "jdoe", 142692ull, "special case names"); }
void hack_site_b() { MSG_HACK_WARNING("ASMMDB", "ddb/asmmdb/asmmdb_other", "asmith", 7ull, "second site"); }

TEST_F(MsgDebug, TheHackBannerPrintsOncePerSite) {
    set("msg_debug_level", "2");
    for (int i = 0; i < 3; ++i) hack_site_a();
    hack_site_b();
    hack_site_b();
    auto const lines = msg_debug_capture_lines();
    // Five calls from two sites give two banners of four lines: indexes 0 to 3 belong to the first
    // site and 4 to 7 to the second.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].text, "****** HACK WARNING ******");
    EXPECT_EQ(lines[1].text, "\tddb/asmmdb/asmmdb_util(" + std::to_string(s_hack_site_a_line) +
                                 ") contains a hack by jdoe and is tracked by case 142692");
    EXPECT_EQ(lines[2].text, "\tDescription: special case names.");
    EXPECT_EQ(lines[3].text, "**** END HACK WARNING ****");
    EXPECT_EQ(lines[5].text.find("\tddb/asmmdb/asmmdb_other("), 0u);
    for (MSG_DEBUG_LINE const& line : lines) {
        EXPECT_EQ(line.module_tag, "ASMMDB");
        EXPECT_EQ(line.level, MSG_D_LEVEL_2);
    }
}

TEST_F(MsgDebug, TheHackFlagIsSetEvenWhenLevelTwoIsOff) {
    bool printed = false;
    msg_print_hack_warning(&printed, "DCALC", "ddb/dcalc/dcalc_bcm_timing_common", 508, "x", 193030ull, "d");
    EXPECT_TRUE(printed);
    set("msg_debug_level", "2");
    // The flag is already true from the call made while level 2 was off, so turning the level on
    // does not bring the banner back; only the fresh flag below yields its four lines.
    msg_print_hack_warning(&printed, "DCALC", "ddb/dcalc/dcalc_bcm_timing_common", 508, "x", 193030ull, "d");
    EXPECT_TRUE(msg_debug_capture_lines().empty());
    bool fresh = false;
    msg_print_hack_warning(&fresh, "DCALC", "ddb/dcalc/dcalc_bcm_timing_common", 508, "x", 193030ull, "d");
    EXPECT_EQ(msg_debug_capture_lines().size(), 4u);
}

}  // namespace
