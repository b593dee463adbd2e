// The module's messages: texts with string and integer arguments, kinds and
// ids as registered, and suppression through the default message index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/msg/msg.h"
#include "tsm/tdb/tdb_msgs.h"

namespace {

// Posts module messages through one helper and compares what was captured with the expected text,
// id and kind. The helper empties the capture buffer before it posts, so a test sees just the
// result of its own call. The first two tests turn the stderr echo off and put the earlier setting
// back at the end. The suppression test also changes the default index, which other tests share,
// and undoes that too. Debug messages are built and examined without being posted.
std::vector<MSG_CAPTURED_MESSAGE> post_and_capture(MSG_POST* msg) {
    msg_capture_clear();
    msg_post(msg, nullptr);
    return msg_capture_messages();
}

}  // namespace

TEST(TdbMsgs, TextsTakeTheirArgumentsAndIdsAreRegisteredWithTheirKinds) {
    const bool echo = msg_set_stderr_echo(false);
    struct CASE {
        MSG_POST* msg;
        MSG_KIND kind;
        unsigned id;
        const char* text;
    };
    const std::vector<CASE> cases = {
        {MSG_TDB::E::ILLEGAL_NODE_TYPE("a|b", "register"), MSG_KIND_ERROR, 335002,
         "Node \"a|b\" must be a register node"},
        {MSG_TDB::W::INVALID_NAME("top|x"), MSG_KIND_WARNING, 335006,
         "Ignored timing assignments to \"top|x\" -- cannot find entity in netlist"},
        {MSG_TDB::W::UNSUPPORTED_LATCH_TYPE(-7), MSG_KIND_WARNING, 335091,
         "The Timing Analyzer found -7 latches that cannot be analyzed as synchronous elements. For more details, run "
         "the Check Timing command in the Timing Analyzer or view the \"User-Specified and Inferred Latches\" table in "
         "the Synthesis report."},
        {MSG_TDB::W::ANALYZE_COMB_LATCHES(3), MSG_KIND_WARNING, 335093, nullptr},
        {MSG_TDB::I::ANALYZE_TRUE_LATCHES(2147483647), MSG_KIND_INFO, 20434,
         "The Timing Analyzer is analyzing 2147483647 hard latches. For more details, run the Check Timing command in "
         "the Timing Analyzer."},
        {MSG_TDB::W::COMB_LATCH_NODE("l"), MSG_KIND_WARNING, 335094, "Node \"l\" is a latch"},
        {MSG_TDB::W::ANALYZE_COMB_LATCHES_NOT_SUPPORTED(), MSG_KIND_WARNING, 335095, nullptr},
        {MSG_TDB::I::ANALYZE_DFFEA_LATCHES(5), MSG_KIND_INFO, 335097, nullptr},
        {MSG_TDB::I::DFFEA_LATCH_NODE("r"), MSG_KIND_INFO, 335098, "Register r is a latch"},
    };
    for (const CASE& c : cases) {
        // The size is asserted before the first element is read, because a post that captured
        // nothing would leave no element 0.
        const auto posted = post_and_capture(c.msg);
        ASSERT_EQ(posted.size(), 1u) << c.id;
        EXPECT_EQ(posted[0].id, c.id);
        EXPECT_EQ(posted[0].kind, c.kind) << c.id;
        // The registry has its own numbering of kinds: errors are 0, infos 1 and warnings 2, so
        // 335002 gives 0, 20434 gives 1 and 335006 gives 2.
        EXPECT_EQ(msg_registered_kind(c.id), c.kind == MSG_KIND_ERROR ? 0 : c.kind == MSG_KIND_INFO ? 1 : 2) << c.id;
        // Rows with a null text check the id and kind alone.
        if (c.text != nullptr) {
            EXPECT_EQ(posted[0].user_text, c.text);
        }
    }
    const auto dffea = post_and_capture(MSG_TDB::I::ANALYZE_DFFEA_LATCHES(5));
    // A search from position 0 backwards can match just at the start, so the result 0 means that
    // the composed text begins with these words, leading blank included.
    EXPECT_EQ(dffea.at(0).text.rfind(" The Timing Analyzer is analyzing 5 registers as latches.", 0), 0u);
    EXPECT_NE(dffea.at(0).text.find("/ITDB_ANALYZE_DFFEA_LATCHES"), std::string::npos);
    msg_set_stderr_echo(echo);
}

TEST(TdbMsgs, SuppressedWarningsAndInfosPostNothingButErrorsAlwaysPost) {
    const bool echo = msg_set_stderr_echo(false);
    MSG_INDEX& index = MSG_INDEX::get_default_index();
    // The error id 335002 is suppressed as well, which gives the later check that errors still
    // post its meaning.
    for (unsigned id : {335002u, 335006u, 335098u}) index.suppress(id);
    EXPECT_TRUE(post_and_capture(MSG_TDB::W::INVALID_NAME("x")).empty());
    EXPECT_TRUE(post_and_capture(MSG_TDB::I::DFFEA_LATCH_NODE("r")).empty());
    EXPECT_EQ(post_and_capture(MSG_TDB::E::ILLEGAL_NODE_TYPE("n", "keeper")).size(), 1u);
    EXPECT_EQ(post_and_capture(MSG_TDB::W::COMB_LATCH_NODE("l")).size(), 1u);  // not suppressed
    for (unsigned id : {335002u, 335006u, 335098u}) index.unsuppress(id);
    EXPECT_EQ(post_and_capture(MSG_TDB::W::INVALID_NAME("x")).size(), 1u);
    msg_set_stderr_echo(echo);
}

TEST(TdbMsgs, DebugMessagesCarryTheModuleAndLevel) {
    // Without a level argument the message gets level 2. It is never posted, so the test deletes
    // it itself.
    MSG_D* msg = MSG_TDB::DEBUG_MSG("%d corners", 4);
    EXPECT_EQ(msg->get_text(), "4 corners");
    EXPECT_EQ(msg->get_module_tag(), "TDB");
    EXPECT_EQ(msg->get_level(), MSG_D_LEVEL_2);
    delete msg;
    msg = MSG_TDB::DEBUG_MSG(MSG_D_LEVEL_3, "%s", "x");
    EXPECT_EQ(msg->get_level(), MSG_D_LEVEL_3);
    delete msg;
}
