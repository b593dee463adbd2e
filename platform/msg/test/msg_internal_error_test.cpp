/*
 * Checks how failures are raised, described and posted. An internal error takes a condition text,
 * module tag, source unit and line, posts them as a record and throws them as an exception;
 * MSG_CHECK and MSG_FAIL lead to the same report. The second half covers error codes: a category
 * object holds an id, a message template and a kind, velmora_make_error joins it with arguments,
 * and the resulting error can be asked for its category, thrown, or posted as a message.
 */
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_check.h"

#include "platform/msg/test/msg_test_scope.h"
#include "platform/msg/velmora_error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using MsgInternalError = MSG_TEST_SCOPE;

TEST_F(MsgInternalError, ReportPostsAndThrowsWithItsConditionAndModule) {
    try {
        MSG_INTERNAL_ERROR::report("atom != nullptr", "CDB_ATOM", "db/cdb_atom/cdb_atom_sys", 123);
        // Reached only if report came back, which would break callers that rely on nothing after
        // it being run.
        FAIL() << "report returned";
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        EXPECT_EQ(e.get_condition_text(), "atom != nullptr");
        EXPECT_EQ(e.get_module_tag(), "CDB_ATOM");
        EXPECT_EQ(e.get_source_unit(), "db/cdb_atom/cdb_atom_sys");
        EXPECT_EQ(e.get_line(), 123);
        // The text is a header line, a newline and the condition; the record posted before the
        // throw carries the same string.
        EXPECT_STREQ(
            e.what(),
            "Internal Error: Sub-system: CDB_ATOM, File: db/cdb_atom/cdb_atom_sys, Line: 123\natom != nullptr");
    }
    auto const records = msg_capture_messages();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, MSG_KIND_INTERNAL_ERROR);
    EXPECT_EQ(records[0].text,
              "Internal Error: Sub-system: CDB_ATOM, File: db/cdb_atom/cdb_atom_sys, Line: 123\natom != nullptr");
}

TEST_F(MsgInternalError, TheStringFormAndStderr) {
    std::string const text = "\n\nCould not retrieve value for parameter 'p' from atom 'lut:top'\n\n";
    bool const echo = msg_set_stderr_echo(true);
    testing::internal::CaptureStderr();
    EXPECT_THROW(MSG_INTERNAL_ERROR::report(text, "BAK", "db/bak/bak_ecos", 7), MSG_INTERNAL_ERROR_EXCEPTION);
    msg_set_stderr_echo(echo);
    // The line breaks at both ends of the text are kept as given, and nothing is added after it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Internal Error: Sub-system: BAK, File: db/bak/bak_ecos, Line: 7\n" + text);
    // An internal error is no std::runtime_error of the system's own; it is a std::exception.
    EXPECT_THROW(MSG_INTERNAL_ERROR::report("x", "TDB", "tsm/tdb/tdb_netlist", 1), std::exception);
}

TEST_F(MsgInternalError, PrintStackTraceReturns) {
    // Unlike report, this call posts its record and comes back, so the caller carries on.
    MSG_INTERNAL_ERROR::print_stack_trace("Attempting to load FDI", "FDI_DATA");
    auto const records = msg_capture_messages();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, MSG_KIND_STACK_TRACE);
    // The user text is the headline alone; the frames are found only in the full text, as indented
    // lines that start at #0.
    EXPECT_EQ(records[0].user_text, "Stack trace: Attempting to load FDI (Sub-system: FDI_DATA)");
    EXPECT_NE(records[0].text.find("\n  #0 "), std::string::npos);
}

// A check evaluates its condition once and its text only when it fails; the
// failure is the report of that text under the tag and unit, at the check's line.
TEST_F(MsgInternalError, ACheckReportsItsTextTagUnitAndLineOnlyWhenItFails) {
    int evaluated = 0;
    int texts = 0;
    const auto text = [&texts] {
        ++texts;
        return std::string("node != nullptr");
    };
    // The first check sees 1 == 1 and passes; the same expression in the second check sees 2 == 1
    // and fails. The two counters show that the condition runs once per check and that the text is
    // not built on success.
    MSG_CHECK(++evaluated == 1, text(), "TDB", "tsm/tdb/tdb_netlist");
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(texts, 0);
    EXPECT_TRUE(msg_capture_messages().empty());
    int line = 0;
    try {
        // The check must stay on the very next line, because its reported line is compared with
        // this value.
        line = __LINE__ + 1;
        MSG_CHECK(++evaluated == 1, text(), "TDB", "tsm/tdb/tdb_netlist");
        FAIL() << "a failed check returned";
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        EXPECT_EQ(e.get_condition_text(), "node != nullptr");
        EXPECT_EQ(e.get_module_tag(), "TDB");
        EXPECT_EQ(e.get_source_unit(), "tsm/tdb/tdb_netlist");
        EXPECT_EQ(e.get_line(), line);
    }
    EXPECT_EQ(evaluated, 2);
    EXPECT_EQ(texts, 1);
    EXPECT_THROW(MSG_FAIL("Unexpected edge", "DCALC", "ddb/dcalc/dcalc_timing_modules"), MSG_INTERNAL_ERROR_EXCEPTION);
    // The failed check and MSG_FAIL posted one record each; the passing check posted none.
    EXPECT_EQ(msg_capture_messages().size(), 2u);
}

// ---------------------------------------------------------------- error codes

// Categories as the persistence service will declare them.
class TEST_PDB_ERRC : public VELMORA_ERRC {
  public:
    using VELMORA_ERRC::VELMORA_ERRC;
    // This name becomes the prefix of the exception's what(), and the derived category below
    // inherits it.
    const char* name() const override { return "PDB"; }
};
class TEST_PDB_INVALID_PATH_ERRC : public TEST_PDB_ERRC {
  public:
    // The template takes a string and then a number; the part after the last slash is the trailer,
    // which text() keeps and a posted message's user text drops.
    TEST_PDB_INVALID_PATH_ERRC() : TEST_PDB_ERRC(21001, "Invalid path \"%1!s!\" (code %2!d!)/EPDB_INVALID_PATH") {}
};
class OTHER_ERRC : public VELMORA_ERRC {
  public:
    using VELMORA_ERRC::VELMORA_ERRC;
};

TEST_F(MsgInternalError, ErrorCodesTellTheirCategory) {
    static TEST_PDB_INVALID_PATH_ERRC const s_invalid_path;
    VELMORA_ERROR<TEST_PDB_INVALID_PATH_ERRC> const specific = velmora_make_error(s_invalid_path, "a/b.ddb", 2);
    // Only the static type is widened: the error object still knows its real category, so is_a can
    // find both the derived class and its parent.
    VELMORA_ERROR<VELMORA_ERRC> const general = specific;  // a derived category converts to its base
    EXPECT_TRUE(general.is_a<TEST_PDB_ERRC>());
    EXPECT_TRUE(general.is_a<TEST_PDB_INVALID_PATH_ERRC>());
    EXPECT_FALSE(general.is_a<OTHER_ERRC>());
    // Going from the base to a narrower category is checked at run time: code() is non-null when
    // the object belongs to that category and null for the unrelated one.
    EXPECT_NE(VELMORA_ERROR<TEST_PDB_ERRC>(general.m_error).code(), nullptr);
    EXPECT_EQ(VELMORA_ERROR<OTHER_ERRC>(general.m_error).code(), nullptr);
    EXPECT_EQ(general.text(), "Invalid path \"a/b.ddb\" (code 2)/EPDB_INVALID_PATH");

    try {
        throw VELMORA_EXCEPTION(general);
    } catch (VELMORA_EXCEPTION const& e) {
        EXPECT_TRUE(e.get_error().is_a<TEST_PDB_ERRC>());
        EXPECT_STREQ(e.what(), "PDB: Invalid path \"a/b.ddb\" (code 2)/EPDB_INVALID_PATH");
    }
    // An error that holds no object has neither category name nor text, so what() falls back to a
    // fixed sentence.
    EXPECT_STREQ(VELMORA_EXCEPTION(VELMORA_ERROR<VELMORA_ERRC>()).what(), "VELMORA_EXCEPTION without error object");
}

TEST_F(MsgInternalError, PostingAnErrorPostsItsMessage) {
    // Here the code is held by a shared_ptr and the argument is a std::string, the other forms
    // velmora_make_error accepts besides the static object and C string above.
    auto const code = std::make_shared<OTHER_ERRC>(18414, "Cannot open %1!s!/EKATM_CANNOT_OPEN", MSG_KIND_WARNING);
    MSG_REPORT report("persistence");
    EXPECT_TRUE(msg_post<VELMORA_ERRC>(velmora_make_error(code, std::string("x.ddb")), false, &report));
    auto const records = msg_capture_messages();
    ASSERT_EQ(records.size(), 1u);
    // Kind and id come from the code object, while the report name and the flag come from the
    // arguments of msg_post.
    EXPECT_EQ(records[0].kind, MSG_KIND_WARNING);
    EXPECT_EQ(records[0].id, 18414u);
    EXPECT_EQ(records[0].user_text, "Cannot open x.ddb");
    EXPECT_EQ(records[0].report, "persistence");
    EXPECT_FALSE(records[0].flag);

    EXPECT_TRUE(msg_post(VELMORA_ERROR_MESSAGE(5, MSG_KIND_ERROR, "built/EKATM_B"), true, nullptr));
}

TEST_F(MsgInternalError, PostingAnErrorWithoutErrorObjectIsTheInternalErrorMError) {
    try {
        // The template argument is spelled out to choose the overload for errors. With no error
        // object there is nothing to render, so the call throws instead of returning false.
        msg_post<VELMORA_ERRC>(VELMORA_ERROR<VELMORA_ERRC>(), false, nullptr);
        FAIL() << "posted";
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        EXPECT_EQ(e.get_condition_text(), "m_error");
        EXPECT_EQ(e.get_module_tag(), "MSG");
    }
}

}  // namespace
