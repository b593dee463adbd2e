/*
 * Checks the id, kind, text and module that the CDB_RE message builders give a message, and what
 * msg_post then does with it. The builders return heap objects: tests that only inspect one hold
 * it in a unique_ptr, while tests that post hand over the raw pointer, because msg_post deletes
 * it. Posted messages are read back through msg_capture_messages. Suppression lives in the default
 * MSG_INDEX, which the tests share, so the fixture clears it around each one.
 */
#include "db/cdb_re/cdb_re_msgs.h"

#include "platform/msg/msg.h"
#include "platform/msg/test/msg_test_scope.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/velmora_error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Quiet captured messages, and no id suppressed before or after a test.
class CdbReMsgs : public MSG_TEST_SCOPE {
  protected:
    void SetUp() override {
        MSG_TEST_SCOPE::SetUp();
        MSG_INDEX::get_default_index().clear();
    }
    void TearDown() override {
        // The first test leaves 20546 suppressed, and a later test posts an error with that same
        // id.
        MSG_INDEX::get_default_index().clear();
        MSG_TEST_SCOPE::TearDown();
    }
};

TEST_F(CdbReMsgs, ErrorsCarryTheirIdTextAndAreRegisteredAsErrors) {
    // Even a suppressed error id is built: errors are never suppressed.
    MSG_INDEX::get_default_index().suppress(20546);
    std::unique_ptr<MSG_E> e(MSG_CDB_RE::E::BAD_RE_INPUT("", "", ""));
    EXPECT_EQ(e->get_id(), 20546u);
    EXPECT_EQ(e->get_kind(), MSG_KIND_ERROR);
    EXPECT_EQ(e->get_report(), nullptr);
    // The full text is the user text followed by "/E", the module, "_" and the name; get_user_text
    // below stops before that suffix. Empty arguments still leave their quotes in place.
    EXPECT_EQ(e->get_text(),
              "The routing element at location \"\" is being sourced by routing elements at locations \"\" and \"\". "
              "This can be caused by importing two or more preserved partitions with overlapping routing or global "
              "signals./ECDB_RE_BAD_RE_INPUT");
    EXPECT_EQ(e->get_module(), "CDB_RE");
    EXPECT_EQ(e->get_name(), "BAD_RE_INPUT");

    // The last argument looks like a placeholder itself and must come out literally. If inserted
    // text were expanded again, it would read X1YX1Y2.
    std::unique_ptr<MSG_E> placed(MSG_CDB_RE::E::BAD_RE_INPUT("X1Y2", "X0Y2", "X1Y%1!s!"));
    EXPECT_EQ(placed->get_user_text(),
              "The routing element at location \"X1Y2\" is being sourced by routing elements at locations \"X0Y2\" and "
              "\"X1Y%1!s!\". This can be caused by importing two or more preserved partitions with overlapping routing "
              "or global signals.");

    std::unique_ptr<MSG_E> no_loc(MSG_CDB_RE::E::BAD_RE_INPUT_NO_LOC());
    EXPECT_EQ(no_loc->get_id(), 20547u);
    EXPECT_EQ(no_loc->get_text(),
              "The design contains inconsistent routing graphs. This can be caused by importing two or more preserved "
              "partitions with overlapping routing or global signals./ECDB_RE_BAD_RE_INPUT_NO_LOC");

    EXPECT_EQ(msg_registered_kind(20546), 0);
    EXPECT_EQ(msg_registered_kind(20547), 0);
}

TEST_F(CdbReMsgs, DebugMessagesCarryTheModuleAndLevel) {
    // Without a level argument the message gets level 2; the overload used below takes the level
    // first.
    std::unique_ptr<MSG_D> d(MSG_CDB_RE::DEBUG_MSG("%d nets in %s", 3, "crf"));
    EXPECT_EQ(d->get_module_tag(), "CDB_RE");
    EXPECT_EQ(d->get_level(), MSG_D_LEVEL_2);
    EXPECT_EQ(d->get_text(), "3 nets in crf");
    EXPECT_EQ(d->get_report(), nullptr);
    std::unique_ptr<MSG_D> d3(MSG_CDB_RE::DEBUG_MSG(MSG_D_LEVEL_3, "gid %u", 5u));
    EXPECT_EQ(d3->get_level(), MSG_D_LEVEL_3);
    EXPECT_EQ(d3->get_module_tag(), "CDB_RE");
    EXPECT_EQ(d3->get_text(), "gid 5");
}

// A message that records what the post does to it.
struct RECORDING_MSG : MSG_E {
    explicit RECORDING_MSG(int* destroyed, MSG_REPORT** report_seen)
        : m_destroyed(destroyed), m_report_seen(report_seen) {}
    // Counts through a pointer into the test, since the message itself is gone by the time the
    // count is checked.
    ~RECORDING_MSG() override { ++*m_destroyed; }
    void set_report(MSG_REPORT* report) override {
        *m_report_seen = report;
        MSG_E::set_report(report);
    }
    // Differs from the 1 that an ordinary error's post yields below, so a 42 from msg_post can
    // only be this result passed through.
    int post() override { return 42; }
    int* m_destroyed;
    MSG_REPORT** m_report_seen;
};

TEST_F(CdbReMsgs, PostAttachesTheReportReturnsThePostsResultAndDeletesTheMessage) {
    MSG_REPORT report("routing");
    int destroyed = 0;
    MSG_REPORT* seen = nullptr;
    EXPECT_EQ(msg_post(new RECORDING_MSG(&destroyed, &seen), &report), 42);
    // Exactly one: 0 would mean a leaked message, 2 a double deletion.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(seen, &report);

    EXPECT_EQ(msg_post(MSG_CDB_RE::E::BAD_RE_INPUT_NO_LOC(), &report), 1);
    auto const captured = msg_capture_messages();
    // Two messages were posted but one is captured, because RECORDING_MSG::post returns without
    // calling the base post.
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].id, 20547u);
    EXPECT_EQ(captured[0].report, "routing");
}

TEST_F(CdbReMsgs, ErrorObjectsPostAsMessagesWithTheirFlagAndReport) {
    static VELMORA_ERRC const s_code(20546, "Routing element %1!s! has two sources");
    MSG_REPORT report("routing");
    // The false is the flag that the captured message must show below.
    EXPECT_TRUE(msg_post<VELMORA_ERRC>(velmora_make_error(s_code, "X1Y1"), false, &report));
    auto const captured = msg_capture_messages();
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].id, 20546u);
    EXPECT_EQ(captured[0].kind, MSG_KIND_ERROR);
    EXPECT_EQ(captured[0].text, "Routing element X1Y1 has two sources");
    EXPECT_FALSE(captured[0].flag);
    EXPECT_EQ(captured[0].report, "routing");

    // A default-constructed error object holds no error to post, so this ends in an internal error
    // on m_error instead of returning false.
    MSG_EXPECT_INTERNAL_ERROR(msg_post<VELMORA_ERRC>(VELMORA_ERROR<VELMORA_ERRC>(), true, nullptr), nullptr, "m_error");
}

}  // namespace
