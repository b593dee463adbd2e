// The Tcl package ::velmora::database_manager in a real interpreter, loaded
// as the program's static package (`load {} Dbm`): read_message_file's counts,
// filters and errors, the argument parsing of the generated tables, the
// import check's script built from hostile texts, and the version check.
#include <gtest/gtest.h>

#include <tcl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "atm/katm/katm_dbm_tcl.h"
#include "atm/katm/katm_tcl_args_auto.h"
#include "platform/dbm/dbm_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/tcl/atcl.h"

namespace {

// Outcome of one command: the Tcl status and a copy of the interpreter's result, which stays valid
// when the next command replaces that result.
struct RESULT {
    int code;
    std::string text;
};

// Every test gets its own interpreter with the package loaded and its own temporary folder. Posted
// messages are captured outside the interpreter, so tests clear them before the step they look at.
class KatmDbmTcl : public ::testing::Test {
  protected:
    void SetUp() override {
        // The previous echo setting is kept and restored in TearDown, since it outlives the
        // fixture.
        m_echo = msg_set_stderr_echo(false);
        msg_capture_clear();
        m_interp = atcl_create_interpreter();
        RESULT const r = eval("load {} Dbm");
        // If loading fails, the test body is skipped, but TearDown still runs and deletes the
        // interpreter.
        ASSERT_EQ(r.code, TCL_OK) << r.text;
    }
    void TearDown() override {
        atcl_delete_interpreter(m_interp);
        msg_set_stderr_echo(m_echo);
    }
    // Tcl parses the script, so a path put into it needs braces; use call() for words that must
    // arrive unchanged. The status is taken first because the result text exists only after the
    // evaluation.
    RESULT eval(std::string const& script) {
        int const code = Tcl_Eval(m_interp, script.c_str());
        return {code, Tcl_GetStringResult(m_interp)};
    }
    // Calls a command with its words as they are (no Tcl parsing of the words).
    RESULT call(std::vector<std::string> const& words) {
        Tcl_Obj* const cmd = Tcl_NewListObj(0, nullptr);
        // A new Tcl object has a count of zero, so the evaluation could free it on releasing its
        // own reference. Holding one here keeps it valid until the matching decrement.
        Tcl_IncrRefCount(cmd);
        for (std::string const& w : words) {
            Tcl_ListObjAppendElement(nullptr, cmd, Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
        }
        int const code = Tcl_EvalObjEx(m_interp, cmd, TCL_EVAL_DIRECT);
        Tcl_DecrRefCount(cmd);
        return {code, Tcl_GetStringResult(m_interp)};
    }
    // Writes into the test's own folder and returns the full path, ready to be used as a command
    // argument. Binary mode leaves the tabs, newlines and control bytes as given.
    std::string write(std::string const& name, std::string const& contents) {
        std::string const path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    Tcl_Interp* m_interp = nullptr;
    FIO_TEMP_DIR m_dir{"katm_dbm_tcl_test"};
    bool m_echo = true;
};

// A stored run: two info messages (one a banner), an extra info, a warning,
// a critical warning and two errors (one the error-count banner).
constexpr char const* KATM_TEST_RUN =
    "KMSG 1\n"
    "1\t20030\tIKEXE_START_BANNER_PRODUCT\tRunning design_db_tool\n"
    "1\t39024\tIKATM_MIFS_PROCESSED\tProcessed the following Memory Initialization File(s)\n"
    "4\t50001\tXKATM_DETAIL\tA detail\n"
    "2\t39023\tWKATM_MIF_NOT_FOUND\tCan't find Memory Initialization File a.mif -- skipped updates for this file\n"
    "5\t50002\tCWKATM_CRITICAL\tA critical warning\n"
    "0\t20031\tEKEXE_ERROR_COUNT\tdesign_db_tool was unsuccessful. 1 error\n"
    "0\t39022\tEKATM_NO_MIFS_PROCESSED\tFound no valid Memory Initialization File to process\n";

TEST_F(KatmDbmTcl, ReadMessageFileCountsAndFilters) {
    std::string const file = write("run.kmsg", KATM_TEST_RUN);
    // One option text with the five counts and the number of messages posted again. The two agree,
    // for example 2+1+1+1+2 = 7, except where only the counts are asked for and nothing is posted.
    struct CASE {
        char const* options;
        char const* counts;  // info, extra info, warning, critical warning, error
        size_t posted;
    };
    // Filters combine: two help ids together with "-types error" leave only the error, 1 message.
    // Types and ids match in either case, and an empty list filters nothing. Without banners info
    // and error each drop from 2 to 1, giving 5.
    CASE const cases[] = {
        {"", "2 1 1 1 2", 7},
        {"-get_message_count", "2 1 1 1 2", 0},
        {"-disable_all_banners", "1 1 1 1 1", 5},
        {"-types warning", "0 0 1 0 0", 1},
        {"-types INFO", "2 0 0 0 0", 2},
        {"-types {Error critical_warning}", "0 0 0 1 2", 3},
        {"-types {info extra_info} -disable_all_banners", "1 1 0 0 0", 2},
        {"-types {}", "2 1 1 1 2", 7},
        {"-help_ids ikatm_mifs_processed", "1 0 0 0 0", 1},
        {"-help_ids {WKATM_MIF_NOT_FOUND EKATM_NO_MIFS_PROCESSED} -types error", "0 0 0 0 1", 1},
        {"-help_ids {}", "2 1 1 1 2", 7},
        {"-help_ids IKEXE_START_BANNER_PRODUCT -disable_all_banners", "0 0 0 0 0", 0},
        {"-t warning -g", "0 0 1 0 0", 0},  // unique prefixes
        {"-help_i XKATM_DETAIL", "0 1 0 0 0", 1},
    };
    for (CASE const& c : cases) {
        // The capture adds up over commands, so it is emptied before each case is counted.
        msg_capture_clear();
        RESULT const r =
            eval(std::string("::velmora::database_manager::read_message_file ") + c.options + " {" + file + "}");
        EXPECT_EQ(r.code, TCL_OK) << c.options << ": " << r.text;
        EXPECT_EQ(r.text, c.counts) << c.options;
        EXPECT_EQ(msg_capture_messages().size(), c.posted) << c.options;
    }

    // Re-posted messages show as issued: kind, id and text.
    msg_capture_clear();
    ASSERT_EQ(eval("read_message_file -types critical_warning {" + file + "}").code, TCL_OK);
    auto const posted = msg_capture_messages();
    // Fatal, because the lines below index the first message.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, MSG_KIND_CRITICAL_WARNING);
    EXPECT_EQ(posted[0].id, 50002u);
    // The captured text is the message text, a slash and the help id.
    EXPECT_EQ(posted[0].text, "A critical warning/CWKATM_CRITICAL");
}

TEST_F(KatmDbmTcl, ReadMessageFileErrors) {
    std::string const file = write("run.kmsg", KATM_TEST_RUN);
    // The header line is right, but the single message has an unknown type; one such line makes
    // the whole file count as incompatible.
    std::string const bad = write("bad.kmsg", "KMSG 1\n3\t1\tIX_Y\tpost type 3 is no post type\n");
    std::string const missing = (m_dir / "missing.kmsg").string();
    // The '%' marks where the offending word goes; illegal_type replaces it in a copy, so the
    // template can be used again.
    std::string const illegal =
        "ERROR: Illegal message type: %. Specify \"info\", \"extra_info\", \"warning\", "
        "\"critical_warning\", or \"error\".";
    auto illegal_type = [&](std::string const& word) {
        std::string text = illegal;
        return text.replace(text.find('%'), 1, word);
    };
    auto read_failed = [](std::string const& path) {
        return "ERROR: The .kmsg file doesn't exist, isn't readable, or contains an incompatible format: " + path +
               ". Specify a legal .kmsg file.";
    };
    struct CASE {
        std::vector<std::string> words;
        std::string text;
    };
    // Types are checked before the file is opened: the second row names an absent file, yet
    // reports just its two bad words, one line each in their order, and passes over "warning". An
    // absent file, a bad format, a folder and an empty name share one message.
    CASE const cases[] = {
        {{"read_message_file", "-types", "info bogus", file}, illegal_type("bogus")},
        {{"read_message_file", "-types", "bogus warning Extra", missing},
         illegal_type("bogus") + "\n" + illegal_type("Extra")},
        {{"read_message_file", missing}, read_failed(missing)},
        {{"read_message_file", "-get_message_count", bad}, read_failed(bad)},
        {{"read_message_file", m_dir.string()}, read_failed(m_dir.string())},
        {{"read_message_file", ""}, read_failed("")},
    };
    for (CASE const& c : cases) {
        msg_capture_clear();
        // The words go in unparsed, so "info bogus" stays one argument and an empty file name is
        // still passed.
        RESULT const r = call(c.words);
        EXPECT_EQ(r.code, TCL_ERROR) << c.words[2];
        EXPECT_EQ(r.text, c.text);
        EXPECT_TRUE(msg_capture_messages().empty()) << "nothing is read or posted";
    }

    // Argument errors are the Tcl layer's; help stops the command.
    RESULT const ambiguous = eval("read_message_file -he x {" + file + "}");
    EXPECT_EQ(ambiguous.code, TCL_ERROR);
    EXPECT_NE(ambiguous.text.find("Ambiguous option \"-he\""), std::string::npos) << ambiguous.text;
    // The option exists, but for check_netlist_for_import_database: each command accepts just its
    // own options.
    RESULT const other_command = eval("read_message_file -revision r {" + file + "}");
    EXPECT_EQ(other_command.code, TCL_ERROR);
    EXPECT_NE(other_command.text.find("Unknown option \"-revision\""), std::string::npos) << other_command.text;
    EXPECT_EQ(eval("read_message_file").code, TCL_ERROR);
    EXPECT_EQ(eval("read_message_file -types").code, TCL_ERROR);
    msg_capture_clear();
    // Help wins even though a readable file is given: the usage text is the result, the status is
    // TCL_OK and no message is posted. "-h" is accepted although the longer "-he" is ambiguous.
    RESULT const help = eval("read_message_file -h {" + file + "}");
    EXPECT_EQ(help.code, TCL_OK);
    EXPECT_EQ(help.text.rfind("Usage: read_message_file", 0), 0u) << help.text;
    EXPECT_TRUE(msg_capture_messages().empty());
}

// The texts are handed to the internal procedure as two literal words:
// nothing in them can end a word, substitute or run a command.
TEST_F(KatmDbmTcl, ImportCheckPassesHostileTextsAsLiteralWords) {
    // Sets up the evidence: trap counts each time it is run, x has a value so that a substitution
    // would show as X instead of failing, and the internal procedure returns the two words it
    // received.
    ASSERT_EQ(eval("set trapped 0; proc trap {args} { incr ::trapped; return T }; set x X;"
                   "proc check_netlist_for_import_database_internal {revision project} {"
                   "  return [list $revision $project] }")
                  .code,
              TCL_OK);
    struct CASE {
        std::string revision;
        std::string project;
    };
    // The rows try to close a quote, start a command, substitute a variable, escape the separator
    // with a final backslash, expand a list, break the line and pass nothing at all.
    CASE const cases[] = {
        {"rev_a", "proj"}, {"\"; trap; \"", "[trap]"},  {"$x", "${x}[trap]"},
        {"a\\", "\\\""},   {"\\[trap\\]", "{*}[trap]"}, {"line\n trap \n", "caf\xc3\xa9 \t;#"},
        {"", ""},
    };
    for (CASE const& c : cases) {
        RESULT const r = call({"check_netlist_for_import_database", "-revision", c.revision, c.project});
        ASSERT_EQ(r.code, TCL_OK) << r.text;
        // The expected text is built by Tcl's own list quoting, the same form the procedure's list
        // command returns, so the comparison holds for every odd character.
        Tcl_Obj* const expected = Tcl_NewListObj(0, nullptr);
        Tcl_IncrRefCount(expected);
        Tcl_ListObjAppendElement(nullptr, expected, Tcl_NewStringObj(c.revision.data(), int(c.revision.size())));
        Tcl_ListObjAppendElement(nullptr, expected, Tcl_NewStringObj(c.project.data(), int(c.project.size())));
        EXPECT_EQ(r.text, Tcl_GetString(expected));
        Tcl_DecrRefCount(expected);
    }
    // Read after all rows: one command run from any of the texts would have raised the counter.
    EXPECT_EQ(eval("set trapped").text, "0");
    EXPECT_EQ(eval("check_netlist_for_import_database -r rev_a proj").text, "rev_a proj");

    // The procedure's status is the command's.
    ASSERT_EQ(eval("proc check_netlist_for_import_database_internal {r p} { error \"no $r\" }").code, TCL_OK);
    // The internal procedure now raises an error; its text must arrive unchanged, with nothing put
    // before it.
    RESULT const failed = eval("check_netlist_for_import_database -revision rev_a proj");
    EXPECT_EQ(failed.code, TCL_ERROR);
    EXPECT_EQ(failed.text, "no rev_a");
    EXPECT_EQ(eval("check_netlist_for_import_database proj").code, TCL_ERROR);  // -revision is required
    EXPECT_EQ(eval("check_netlist_for_import_database -revision rev_a").code, TCL_ERROR);
}

TEST_F(KatmDbmTcl, DatabaseCompatibilityFollowsTheVersionIndex) {
    std::string const current = (m_dir / "current.db_info").string();
    ASSERT_TRUE(DBM_INFO::write_current(current));
    int const index = ver_get_current_version_index_number();
    // Has the version index one below the current one, with the matching version text, so the "0"
    // expected for it shows that even one step back is not compatible.
    std::string const older = write("older.db_info", "version_index=" + std::to_string(index - 1) +
                                                         "\nversion=" + ver_get_version_string(index - 1) + "\n");
    std::string const garbled = write("garbled.db_info", "\x01\x02 not a database information file");
    struct CASE {
        std::string file;
        char const* answer;
    };
    // An unreadable, absent or unnamed file is an ordinary "0" with TCL_OK, so a script needs no
    // catch around the question. Only a wrong number of arguments is an error.
    CASE const cases[] = {
        {current, "1"}, {older, "0"}, {garbled, "0"}, {(m_dir / "missing.db_info").string(), "0"}, {"", "0"}};
    for (CASE const& c : cases) {
        RESULT const r = call({"is_database_compatible", c.file});
        EXPECT_EQ(r.code, TCL_OK) << c.file;
        EXPECT_EQ(r.text, c.answer) << c.file;
    }
    EXPECT_EQ(eval("is_database_compatible").code, TCL_ERROR);
    EXPECT_EQ(eval("is_database_compatible a b").code, TCL_ERROR);
}

TEST_F(KatmDbmTcl, PackageIsProvidedInItsNamespace) {
    EXPECT_EQ(eval("package require ::velmora::database_manager").text, "1.0");
    // Sorted, so the check does not depend on the order in which the commands were exported.
    EXPECT_EQ(eval("lsort [namespace eval ::velmora::database_manager {namespace export}]").text,
              "check_netlist_for_import_database is_database_compatible read_message_file update_mif");
    // Filled beforehand to show that the vector is emptied even when the call returns null, as it
    // does for an empty list and for one with unbalanced braces.
    std::vector<char const*> words{"stale"};
    EXPECT_EQ(katm_convert_to_vector(m_interp, "", &words), nullptr);
    EXPECT_TRUE(words.empty());
    EXPECT_EQ(katm_convert_to_vector(m_interp, "{unbalanced", &words), nullptr);
    EXPECT_TRUE(words.empty());
    // "a {b c}" is two words, the braces holding the second together. The caller owns the returned
    // block and frees it with Tcl_Free; the words are bare pointers, so they are read before that.
    char const** const block = katm_convert_to_vector(m_interp, "a {b c}", &words);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_STREQ(words[1], "b c");
    Tcl_Free(reinterpret_cast<char*>(block));
    try {
        // A null vector is a caller's mistake, not bad input: it must throw, and reaching the next
        // line counts as a failure. The exception has to carry the failed condition, the module
        // and the source unit.
        katm_convert_to_vector(m_interp, "a", nullptr);
        ADD_FAILURE() << "a null vector is an internal error";
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        EXPECT_EQ(e.get_condition_text(), "string_vector != NULL");
        EXPECT_EQ(e.get_module_tag(), "KATM");
        EXPECT_EQ(e.get_source_unit(), "atm/katm/katm_dbm_tcl");
    }
}

}  // namespace
