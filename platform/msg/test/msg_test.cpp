/*
 * Follows messages from building to posting: a builder function fills a template and sets an id,
 * msg_post attaches a report, posts and deletes the message, and the capture keeps a record that
 * the tests read back. Around that path it checks placeholder and trailer parsing, suppression,
 * question answers, sub-messages, posting from several threads and per-thread collecting of error
 * texts. The registrar tests check that an id stays registered while at least one holder is alive.
 * The default index, the echo flag and the question answers are shared state, which the tests put
 * back after changing it.
 */
#include "platform/msg/msg.h"
#include "platform/msg/msg_error_text_scope.h"

#include "platform/msg/test/msg_test_scope.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// A small message module written the way every library writes its own: one function per
// message, errors always built, info and warnings asking the default index.
namespace MSG_TST {
namespace E {
// Returns a new message that the caller owns: it must be deleted after a direct post(), or given
// to msg_post, which deletes it. No suppression is asked here, so an error is built whatever the
// index says.
MSG_E* INVALID_PROJECT_NAME(std::string const& name) {
    MSG_E* msg = new MSG_E();
    msg->fill_args(
        "Project name \"%1!s!\" specified for Compiler Database Interface (design_db_tool) contains invalid "
        "characters/EKATM_INVALID_PROJECT_NAME",
        name.c_str());
    msg->set_id(39004);
    return msg;
}
MSG_E* BAD_RE_INPUT(std::string const& at, std::string const& first, std::string const& second) {
    MSG_E* msg = new MSG_E();
    msg->fill_args(
        "The routing element at location \"%1!s!\" is being sourced by routing elements at locations \"%2!s!\" and "
        "\"%3!s!\". This can be caused by importing two or more preserved partitions with overlapping routing or "
        "global signals./ECDB_RE_BAD_RE_INPUT",
        at.c_str(), first.c_str(), second.c_str());
    msg->set_id(20546);
    return msg;
}
}  // namespace E
namespace W {
MSG_W* UNSUPPORTED_LATCH_TYPE(int count) {
    // Asked before anything is formatted. A suppressed id yields a null object and not a null
    // pointer, so callers can use and post the result without a test of their own.
    if (MSG_INDEX::get_default_index().is_suppressed(335091)) return new MSG_W_NULL();
    MSG_W* msg = new MSG_W();
    msg->fill_args(
        "The Timing Analyzer found %1!d! latches that cannot be analyzed as synchronous elements. For more details, "
        "run the Check Timing command in the Timing Analyzer or view the \"User-Specified and Inferred Latches\" "
        "table in the Synthesis report./WTDB_UNSUPPORTED_LATCH_TYPE",
        count);
    msg->set_id(335091);
    return msg;
}
}  // namespace W
namespace I {
MSG_I* GENERATED_VKM_FILE(std::string const& path) {
    if (MSG_INDEX::get_default_index().is_suppressed(39007)) return new MSG_I_NULL();
    MSG_I* msg = new MSG_I();
    msg->fill_args("Generated VKM file %1!s!/IKATM_GENERATED_VKM_FILE", path.c_str());
    msg->set_id(39007);
    return msg;
}
}  // namespace I
}  // namespace MSG_TST

using MsgPost = MSG_TEST_SCOPE;

TEST_F(MsgPost, MessageRendersPlaceholdersAndTrailerAndReachesTheCapture) {
    MSG_E* msg = MSG_TST::E::INVALID_PROJECT_NAME("top level");
    std::string const user =
        "Project name \"top level\" specified for Compiler Database Interface (design_db_tool) contains invalid "
        "characters";
    // The full text keeps the part after the slash, the user text drops it. The trailer splits
    // into the kind letter E, the module KATM and the name INVALID_PROJECT_NAME.
    EXPECT_EQ(msg->get_text(), user + "/EKATM_INVALID_PROJECT_NAME");
    EXPECT_EQ(msg->get_user_text(), user);
    EXPECT_EQ(msg->get_trailer(), "EKATM_INVALID_PROJECT_NAME");
    EXPECT_EQ(msg->get_trailer_kind(), "E");
    EXPECT_EQ(msg->get_module(), "KATM");
    EXPECT_EQ(msg->get_name(), "INVALID_PROJECT_NAME");
    EXPECT_EQ(msg->get_id(), 39004u);
    EXPECT_EQ(msg->get_kind(), MSG_KIND_ERROR);

    testing::internal::CaptureStderr();
    bool const echo = msg_set_stderr_echo(true);
    // post() called directly leaves the message alive, unlike msg_post, so the test deletes it
    // below.
    EXPECT_EQ(msg->post(), 1);
    msg_set_stderr_echo(echo);
    // The user sees kind, id and user text; the trailer stays out of the output.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error (39004): " + user + "\n");
    delete msg;

    // Read after the message was deleted: the records hold their own copies of the texts.
    auto const records = msg_capture_messages();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, MSG_KIND_ERROR);
    EXPECT_EQ(records[0].id, 39004u);
    EXPECT_EQ(records[0].text, user + "/EKATM_INVALID_PROJECT_NAME");
    EXPECT_EQ(records[0].user_text, user);
    EXPECT_EQ(records[0].report, "");
}

TEST_F(MsgPost, NumberPlaceholderAndCompoundModuleTag) {
    MSG_W* w = MSG_TST::W::UNSUPPORTED_LATCH_TYPE(12);
    EXPECT_EQ(w->get_user_text(),
              "The Timing Analyzer found 12 latches that cannot be analyzed as synchronous elements. For more details, "
              "run the Check Timing command in the Timing Analyzer or view the \"User-Specified and Inferred Latches\" "
              "table in the Synthesis report.");
    EXPECT_EQ(w->get_module(), "TDB");
    EXPECT_EQ(w->get_name(), "UNSUPPORTED_LATCH_TYPE");
    delete w;

    // Three empty locations still give the full text with empty quoted places.
    MSG_E* e = MSG_TST::E::BAD_RE_INPUT("", "", "");
    EXPECT_EQ(e->get_id(), 20546u);
    EXPECT_EQ(e->get_user_text(),
              "The routing element at location \"\" is being sourced by routing elements at locations \"\" and \"\". "
              "This can be caused by importing two or more preserved partitions with overlapping routing or global "
              "signals.");
    // The module tag itself holds an underscore, so cutting ECDB_RE_BAD_RE_INPUT at the first one
    // would wrongly give CDB and RE_BAD_RE_INPUT.
    EXPECT_EQ(e->get_module(), "CDB_RE");
    EXPECT_EQ(e->get_name(), "BAD_RE_INPUT");
    delete e;
}

TEST_F(MsgPost, PlaceholderRules) {
    struct CASE {
        std::string got;
        const char* want;
    };
    // The message is local to the lambda; the auto return type makes the result a copy, which
    // stays valid after the message is gone.
    auto make = [&](auto... args) {
        MSG_I msg;
        msg.fill_args(args...);
        return msg.get_text();
    };
    // A typed variable, so that the argument travels through the pack as a char pointer; a bare
    // nullptr would have another type.
    const char* null_text = nullptr;
    // In the first reordering case the int 5 is read for number 1 and the pointer for number 2,
    // although 2 stands first in the text. The last case has no number 1, so its placeholder stays
    // as written in spite of the ten arguments.
    CASE const cases[] = {
        {make("no placeholders, 100% plain"), "no placeholders, 100% plain"},
        // Arguments are read in number order; each number's letter fixes its type.
        {make("%2!s! after %1!d!", 5, "two"), "two after 5"},
        {make("%1!s! and again %1!s!", "x"), "x and again x"},
        {make("%1!d!/%1!d!", -3), "-3/-3"},
        // Unknown letters and malformed placeholders stay verbatim.
        {make("%1!x! %1!s! %1!s %1s! %!s! %0!s!", "a"), "%1!x! a %1!s %1s! %!s! %0!s!"},
        // Reading stops at the first number without a placeholder.
        {make("%1!s! %3!s!", "a"), "a %3!s!"},
        {make("[%1!s!]", null_text), "[(null)]"},
        {make("%10!s!", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"), "%10!s!"},
    };
    for (CASE const& c : cases) EXPECT_EQ(c.got, c.want);

    // A literal 0 as the only argument selects the va_list overload; it still reads as 0.
    MSG_W zero;
    zero.fill_args("The Timing Analyzer found %1!d! latches/WTDB_UNSUPPORTED_LATCH_TYPE", 0);
    EXPECT_EQ(zero.get_user_text(), "The Timing Analyzer found 0 latches");
    MSG_D zero_debug;
    zero_debug.fill_args("count %d", 0);
    // Debug messages use printf conversions instead of numbered placeholders, and the same literal
    // 0 must work for them too.
    EXPECT_EQ(zero_debug.get_text(), "count 0");

    MSG_I plain;
    plain.fill_args("No trailer here");
    // Without a slash the whole text is user text, and trailer and module are empty.
    EXPECT_EQ(plain.get_user_text(), "No trailer here");
    EXPECT_EQ(plain.get_trailer(), "");
    EXPECT_EQ(plain.get_module(), "");

    // This form takes arguments that are already strings, so the d placeholder simply receives the
    // text 4.
    EXPECT_EQ(msg_render_text("%1!s! has %2!d! pins", std::vector<std::string>{"lut", "4"}), "lut has 4 pins");
}

TEST_F(MsgPost, NullMessagesPostNothing) {
    MSG_I_NULL i;
    MSG_W_NULL w;
    // Filling a null message is allowed and has no effect that a post could show.
    i.fill_args("Never shown/IKATM_X");
    EXPECT_EQ(i.post(), 0);
    EXPECT_EQ(w.post(), 0);
    EXPECT_EQ(msg_post(new MSG_W_NULL, nullptr), 0);
    EXPECT_TRUE(msg_capture_messages().empty());
}

TEST_F(MsgPost, SuppressionAppliesToInfoAndWarningFunctionsOnly) {
    MSG_INDEX& index = MSG_INDEX::get_default_index();
    index.suppress(39007);
    index.suppress(335091);
    // Error 39004 is suppressed on purpose: its builder does not ask the index and posting does
    // not either, so it must still come through.
    index.suppress(39004);

    MSG_I* info = MSG_TST::I::GENERATED_VKM_FILE("a.vkm");
    MSG_W* warning = MSG_TST::W::UNSUPPORTED_LATCH_TYPE(3);
    MSG_E* error = MSG_TST::E::INVALID_PROJECT_NAME("p");
    EXPECT_NE(dynamic_cast<MSG_I_NULL*>(info), nullptr);
    EXPECT_NE(dynamic_cast<MSG_W_NULL*>(warning), nullptr);
    // The null object stayed unfilled, so its text is empty rather than the VKM sentence.
    EXPECT_EQ(info->get_text(), "");
    EXPECT_EQ(msg_post(info, nullptr), 0);
    EXPECT_EQ(msg_post(warning, nullptr), 0);
    EXPECT_EQ(msg_post(error, nullptr), 1);
    auto records = msg_capture_messages();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, 39004u);

    index.unsuppress(39007);
    // The index is asked when the message is built, so lifting the suppression works from the next
    // builder call on.
    EXPECT_EQ(msg_post(MSG_TST::I::GENERATED_VKM_FILE("a.vkm"), nullptr), 1);
    // 335091 is still suppressed at this point; clear() removes what unsuppress() was not asked
    // to.
    index.clear();
    EXPECT_FALSE(index.is_suppressed(335091));

    // The setting msg_suppressed_ids suppresses too, and is re-read when it changes.
    set("msg_suppressed_ids", "12, 39007 ,335091");
    // The blanks around this number in the list are ignored.
    EXPECT_TRUE(index.is_suppressed(39007));
    EXPECT_TRUE(index.is_suppressed(12));
    // Entries are compared as whole numbers, so 12 in the list does not cover 1.
    EXPECT_FALSE(index.is_suppressed(1));
    EXPECT_EQ(msg_post(MSG_TST::I::GENERATED_VKM_FILE("b.vkm"), nullptr), 0);
    set("msg_suppressed_ids", "");
    EXPECT_FALSE(index.is_suppressed(39007));
}

// A message class that overrides set_report and counts its destruction.
class COUNTING_MSG : public MSG_POST {
  public:
    COUNTING_MSG(int* deleted, MSG_REPORT** seen) : MSG_POST(MSG_KIND_INFO), m_deleted(deleted), m_seen(seen) {}
    // msg_post deletes through a base pointer; the virtual destructor lets the count see it.
    ~COUNTING_MSG() override { ++*m_deleted; }
    void set_report(MSG_REPORT* report) override {
        *m_seen = report;
        // The base call keeps the normal attaching of the report; the override only notes the
        // pointer in addition.
        MSG_POST::set_report(report);
    }
    // 42 differs from the usual 0 and 1, so it can reach the caller only as the result of this
    // override.
    int post() override { return 42; }

  private:
    int* m_deleted;
    MSG_REPORT** m_seen;
};

TEST_F(MsgPost, MsgPostAttachesTheReportDeletesAndReturnsThePostsResult) {
    int deleted = 0;
    MSG_REPORT* seen = nullptr;
    MSG_REPORT report("fit report");
    EXPECT_EQ(msg_post(new COUNTING_MSG(&deleted, &seen), &report), 42);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(seen, &report);
    // A null message is accepted and counts as nothing posted.
    EXPECT_EQ(msg_post(nullptr, &report), 0);

    MSG_E* e = MSG_TST::E::INVALID_PROJECT_NAME("q");
    e->set_flag(false);
    EXPECT_FALSE(e->get_flag());
    EXPECT_EQ(msg_post(e, &report), 1);
    auto const records = msg_capture_messages();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].report, "fit report");
    EXPECT_FALSE(records[0].flag);
}

TEST_F(MsgPost, QuestionsReturnTheAnswerTheTestSet) {
    MSG_YN* q = new MSG_YN;
    q->fill_args("Overwrite %1!s!?/YNMDB_OVERWRITE_FILE", "a.txt");
    EXPECT_EQ(q->get_trailer_kind(), "YN");
    EXPECT_EQ(q->get_module(), "MDB");
    // No answer has been set yet, so this is the default, yes; the setter below confirms it by
    // returning true as the previous value.
    EXPECT_EQ(msg_post(q, nullptr), MSG_ANSWER_YES);
    bool const previous = msg_set_question_answer(false);
    EXPECT_TRUE(previous);
    EXPECT_EQ(msg_post(new MSG_YN, nullptr), MSG_ANSWER_NO);
    // The answer is shared by later questions, so it is set back to yes.
    msg_set_question_answer(true);
    auto const records = msg_capture_messages();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, MSG_KIND_QUESTION);
    EXPECT_EQ(records[0].user_text, "Overwrite a.txt?");
}

TEST_F(MsgPost, QueuedAnswersComeFirstInOrderThenTheSetAnswer) {
    // 2 is cancel; 0 stands for a box closed without a button: both come back
    // as they are, so a yes/no/cancel caller can tell 2 from 7 and from 0.
    msg_queue_question_answers({MSG_ANSWER_NO, MSG_ANSWER_CANCEL, 0});
    EXPECT_EQ(msg_post(new MSG_YN, nullptr), MSG_ANSWER_NO);
    EXPECT_EQ(msg_post(new MSG_YNC, nullptr), MSG_ANSWER_CANCEL);
    EXPECT_EQ(msg_post(new MSG_YNC, nullptr), 0);
    // The three queued answers are used up, one per question, so this one gets the set answer,
    // which is yes.
    EXPECT_EQ(msg_post(new MSG_YNC, nullptr), MSG_ANSWER_YES);
    msg_queue_question_answers({MSG_ANSWER_NO});
    msg_clear_question_answers();
    // The queued no was cleared before a question could take it, so the set answer applies again.
    EXPECT_EQ(msg_post(new MSG_YN, nullptr), MSG_ANSWER_YES);
    auto const records = msg_capture_messages();
    ASSERT_EQ(records.size(), 5u);
    for (auto const& record : records) EXPECT_EQ(record.kind, MSG_KIND_QUESTION);
}

TEST_F(MsgPost, EveryKindPostsWithItsName) {
    struct CASE {
        MSG_POST* msg;
        MSG_KIND kind;
        const char* line;
    };
    CASE const cases[] = {
        {new MSG_I, MSG_KIND_INFO, "Info (7): text\n"},
        {new MSG_W, MSG_KIND_WARNING, "Warning (7): text\n"},
        {new MSG_CW, MSG_KIND_CRITICAL_WARNING, "Critical Warning (7): text\n"},
        {new MSG_E, MSG_KIND_ERROR, "Error (7): text\n"},
        {new MSG_EI, MSG_KIND_EXTRA_INFO, "Extra Info (7): text\n"},
        {new MSG_O, MSG_KIND_OUTPUT, "Message (7): text\n"},
    };
    bool const echo = msg_set_stderr_echo(true);
    for (CASE const& c : cases) {
        c.msg->set_text("text/XMDB_T");
        c.msg->set_id(7);
        // The kind has to be read before msg_post, which deletes the message.
        EXPECT_EQ(c.msg->get_kind(), c.kind);
        testing::internal::CaptureStderr();
        msg_post(c.msg, nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    msg_set_stderr_echo(echo);
    EXPECT_EQ(msg_capture_messages().size(), 6u);
}

TEST_F(MsgPost, SubMessagesAndReportsWithoutDisplay) {
    // The false turns off display for this report; the messages are still captured.
    MSG_REPORT quiet("eco", false);
    MSG_I* parent = new MSG_I(&quiet);
    MSG_I* change = new MSG_I;
    change->fill_args("Value of parameter %1!s! changed from %2!s! to %3!s!/IBAK_BAK_ECO_CHANGED", "p", "0", "1");
    change->set_id(19282);
    MSG_I* atom = new MSG_I;
    atom->fill_args("Atom Type: %1!s!, Atom Name: %2!s!/IBAK_BAK_ECO_ATOM_INFO", "pm_rx", "top|rx");
    // Children are attached from the inside out and only the parent is posted; the post takes the
    // whole tree along.
    change->add_sub_msg(atom);
    parent->add_sub_msg(change);

    bool const echo = msg_set_stderr_echo(true);
    testing::internal::CaptureStderr();
    msg_post(parent, &quiet);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no display

    MSG_I* shown = new MSG_I;
    shown->set_text("parent");
    MSG_I* child = new MSG_I;
    child->set_text("child/IBAK_C");
    shown->add_sub_msg(child);
    testing::internal::CaptureStderr();
    msg_post(shown, nullptr);
    // A child is printed below its parent, indented by four spaces. No id was set, so no number in
    // brackets follows the kind.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Info: parent\n    Info: child\n");
    msg_set_stderr_echo(echo);

    auto const records = msg_capture_messages();
    // Five messages make two records, because a child is stored in its parent's sub_messages and
    // not as an entry of its own.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].report, "eco");
    ASSERT_EQ(records[0].sub_messages.size(), 1u);
    EXPECT_EQ(records[0].sub_messages[0].user_text, "Value of parameter p changed from 0 to 1");
    ASSERT_EQ(records[0].sub_messages[0].sub_messages.size(), 1u);
    EXPECT_EQ(records[0].sub_messages[0].sub_messages[0].user_text, "Atom Type: pm_rx, Atom Name: top|rx");
}

TEST_F(MsgPost, ConcurrentPostsAreAllCaptured) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            // Eight threads with 200 posts each must give 1600 records; a lost update in the
            // capture would show as a smaller number.
            for (int i = 0; i < 200; ++i) msg_post(MSG_TST::W::UNSUPPORTED_LATCH_TYPE(t * 1000 + i), nullptr);
        });
    // The join comes before the count, so no thread is still posting when the records are read.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(msg_capture_messages().size(), 1600u);
}

// ---------------------------------------------------------------- id registration

using MsgIdRegistrar = MSG_TEST_SCOPE;

// The id and kind arrays run in parallel: an id's kind is at the same index, so 335006 has kind 2.
const unsigned s_ids[] = {335002, 335006, 20434};
const unsigned s_kinds[] = {0, 2, 1};

// Registered by this program's static initialisation, destroyed at exit after
// or before the registry's other users: the registry is never destroyed.
const unsigned s_load_ids[] = {19371, 19289};
const unsigned s_load_kinds[] = {1, 2};
MSG_ID_REGISTRAR const s_registered_at_load(s_load_ids, s_load_kinds, 2);

TEST_F(MsgIdRegistrar, StaticRegistrarsRegisterAtLoad) {
    EXPECT_EQ(msg_registered_kind(19371), 1);
    EXPECT_EQ(msg_registered_kind(19289), 2);
}

TEST_F(MsgIdRegistrar, DuplicateRegistrationsAreReferenceCounted) {
    EXPECT_FALSE(msg_is_registered_id(335002));
    {
        MSG_ID_REGISTRAR first(s_ids, s_kinds, 3);
        EXPECT_TRUE(msg_is_registered_id(335002));
        EXPECT_EQ(msg_registered_kind(335002), 0);
        EXPECT_EQ(msg_registered_kind(335006), 2);
        EXPECT_EQ(msg_registered_kind(20434), 1);
        {
            // The count of 2 takes only the first two ids, so 335002 and 335006 now have two
            // holders and 20434 still has one.
            MSG_ID_REGISTRAR second(s_ids, s_kinds, 2);  // the same ids from another library
            EXPECT_TRUE(msg_is_registered_id(335006));
        }
        // The holders of 335002 went from one to two and back to one; it disappears only when the
        // outer registrar ends as well.
        EXPECT_TRUE(msg_is_registered_id(335002));  // still held by the first
        EXPECT_TRUE(msg_is_registered_id(20434));
    }
    EXPECT_FALSE(msg_is_registered_id(335002));
    // Kind 0 is valid, so -1 is what stands for an id that is not registered.
    EXPECT_EQ(msg_registered_kind(335006), -1);
}

#ifdef MSG_REGISTRAR_FIXTURE_PATH
// A library whose static registrar registers 19279 and 19293, as each library
// of the ECO subsystem does; loading and unloading it must leave this
// program's own registration of the same ids alone.
TEST_F(MsgIdRegistrar, ALibrarysStaticRegistrarRegistersAtLoadAndUnregistersAtUnload) {
    const unsigned ids[] = {19279, 19293};
    const unsigned kinds[] = {1, 0};
    EXPECT_FALSE(msg_is_registered_id(19279));
    // dlopen runs the library's static constructors before it returns, so its ids are registered
    // at the next line.
    void* fixture = dlopen(MSG_REGISTRAR_FIXTURE_PATH, RTLD_NOW | RTLD_LOCAL);
    // Stops the test here, since the handle is passed to dlclose further down.
    ASSERT_NE(fixture, nullptr) << dlerror();
    EXPECT_EQ(msg_registered_kind(19279), 1);
    EXPECT_EQ(msg_registered_kind(19293), 0);
    {
        // Registered while the library still holds the same ids, so that unloading takes the
        // holders from two to one and not to zero.
        MSG_ID_REGISTRAR mine(ids, kinds, 2);
        EXPECT_EQ(dlclose(fixture), 0);
        EXPECT_TRUE(msg_is_registered_id(19279));  // the library's registrar is gone, this one holds
    }
    EXPECT_FALSE(msg_is_registered_id(19279));
    EXPECT_FALSE(msg_is_registered_id(19293));
}
#endif

}  // namespace

// A step collects the user texts of the errors its own thread posts; the
// innermost scope takes them, other kinds and other threads are not seen.
TEST_F(MsgPost, ErrorTextScopeCollectsThisThreadsErrors) {
    // Posts through msg_post on whichever thread calls it, which lets the same helper serve the
    // other-thread case below.
    const auto error = [](const char* text) {
        MSG_E* message = new MSG_E();
        message->set_text(text);
        msg_post(message, nullptr);
    };
    // Posted before a scope exists, so it must not turn up in the outer scope's texts.
    msg_post(MSG_TST::E::INVALID_PROJECT_NAME("before"), nullptr);
    MSG_ERROR_TEXT_SCOPE outer;
    error("first");
    msg_post(MSG_TST::W::UNSUPPORTED_LATCH_TYPE(1), nullptr);
    {
        MSG_ERROR_TEXT_SCOPE inner;
        error("inner");
        // Joined at once, so the error has certainly been posted when the texts are compared; it
        // is missing because it came from another thread.
        std::thread([&] { error("elsewhere"); }).join();
        EXPECT_EQ(inner.texts(), std::vector<std::string>{"inner"});
    }
    error("second");
    // The outer scope collects again once the inner one has ended, and the inner scope's error is
    // not handed on to it.
    EXPECT_EQ(outer.texts(), (std::vector<std::string>{"first", "second"}));
}
