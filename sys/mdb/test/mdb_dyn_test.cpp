// The entries that act without a dialog: organising the settings file, the
// system console and the memory-interface toolkit, opening files through
// the frame manager and the netlist check, each as the shell calls it (found
// by name), checked on the recorders, the posted messages and what the
// stand-in console wrote.
#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/shell/kui_frame.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_dyn.h"
#include "sys/mdb/test/mdb_test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using VOID_ENTRY = void (*)();
using NAME_ENTRY = void (*)(std::string&);
using FRAME_ENTRY = void (*)(KUI_FRAME_WND*);

// Yields the whole file as text. A file that can't be opened yields an empty string and no error,
// so a missing settings file shows up as a failed comparison.
std::string mdb_read(fs::path const& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The project, message queue, frame recorder, netlist manager, settings and environment that these
// tests touch outlive a single test, so the fixture resets them rather than relying on a fresh
// process.
class MdbEntries : public ::testing::Test {
  public:
    // Must stand being called repeatedly: gtest calls it once per test, and the table test calls
    // it again before each row.
    void SetUp() override {
        ACF_MANAGER::get_acf_manager()->close_project();
        msg_capture_clear();
        msg_clear_question_answers();
        kui_clear_recorded_requests();
        DBMUI_MANAGER::get_dbmui_manager(0)->reset();
        cfg_clear_value("sld_disable_project_autoload");
        setenv("MDB_TEST_CONSOLE_LOG", m_console_log.c_str(), 1);
    }
    void TearDown() override {
        ACF_MANAGER::get_acf_manager()->close_project();
        // Undoes the redirection made by MissingConsolePostsItsToolName; without it, later tests
        // in the same process would find no console.
        setenv("DD_SYSCON_BIN_DIR", MDB_TEST_SYSCON_DIR, 1);
        cfg_clear_value("sld_disable_project_autoload");
        msg_clear_question_answers();
    }

    // Opens a copy of the sample project in `folder` below the scratch folder.
    fs::path open_sample(std::string const& folder) {
        fs::path const dir = m_temp / folder;
        // Several rows use the same folder name. Without the wipe, copy_file would throw on the
        // existing sample.ksf.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(fs::path(MDB_TEST_SAMPLE_DIR) / "sample.ksf", dir / "sample.ksf");
        // An EXPECT rather than an ASSERT, since gtest's ASSERT macros can't be used in a function
        // that returns a value.
        EXPECT_TRUE(ACF_MANAGER::get_acf_manager()->open_project(dir.string(), "sample", "sample", false, true, true,
                                                                 true, true, true));
        return dir;
    }

    // The console's working folder and arguments, once it wrote them.
    std::vector<std::string> console_lines() {
        // The console runs as a separate process, so its log appears some time after the entry
        // returns. The wait gives up after 500 polls; the result is then empty and the caller's
        // comparison fails instead of hanging.
        for (int i = 0; i < 500 && !fs::exists(m_console_log); ++i) thr_msleep(10);
        std::vector<std::string> lines;
        std::ifstream in(m_console_log);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Ids in the order the messages were posted, repeats included. Debug messages are dropped, so
    // they can't upset the comparisons.
    static std::vector<unsigned> posted_ids() {
        std::vector<unsigned> ids;
        for (auto const& record : msg_capture_messages())
            if (record.kind != MSG_KIND_DEBUG) ids.push_back(record.id);
        return ids;
    }

    // Must stay declared before m_console_log, whose initialiser uses it: members are initialised
    // in declaration order.
    FIO_TEMP_DIR m_temp{"mdb_entries"};
    fs::path m_console_log = m_temp / "console.txt";
};

// Runs each row as a small test of its own: reset, arrange, clear the messages, act, compare, tear
// down. A new entry or edge case needs just another row.
TEST_F(MdbEntries, EdgeCasesOfTheEntries) {
    struct CASE {
        const char* what;
        // Leaving the path empty means the row has no project, and the settings file comparison is
        // skipped.
        std::function<void(MdbEntries&, fs::path&)> arrange;  // may name the project folder
        std::function<void()> act;
        std::vector<unsigned> posted;                     // message ids, in order
        std::vector<std::string> requests;                // of the frame manager and windows
        // No value means the console must not have run at all, which differs from a console that
        // ran without arguments: that one still reports its folder.
        std::optional<std::vector<std::string>> console;  // {folder, arguments...}; "<project>", "<cwd>"
        bool ksf_rewritten = false;
    };
    // The rows hold just a pointer to this window, so it has to live at least as long as the
    // table.
    static KUI_FRAME_WND s_window(QString("top.v"));
    // Looks the entry up while the table is being built, whereas named and check look theirs up
    // when the row acts.
    auto const entry = [](const char* name) { return mdb_test_entry<VOID_ENTRY>(name); };
    auto const named = [](const char* name, std::string file) {
        // The entry takes a non-const reference, so the lambda is mutable and passes its own copy
        // of the name.
        return [name, file]() mutable { mdb_test_entry<NAME_ENTRY>(name)(file); };
    };
    auto const sample = [](MdbEntries& t, fs::path& project) { project = t.open_sample("project"); };
    // Opens the sample first, then queues a single answer. The value 0 stands for a question
    // closed without a choice, and its row expects the same as No: the question is posted and the
    // file stays as it was.
    auto const answer = [sample](int answer) {
        return [sample, answer](MdbEntries& t, fs::path& project) {
            sample(t, project);
            msg_queue_question_answers({answer});
        };
    };
    // The two flags are varied separately because the flow starts just when both are true and
    // there is a window. With both true and no window nothing happens; with either one false,
    // 296062 is posted, window or not.
    auto const netlist = [](bool has_netlist, bool changes) {
        return [has_netlist, changes](MdbEntries&, fs::path&) {
            DBMUI_MANAGER* dbmui = DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY);
            dbmui->set_has_netlist(has_netlist);
            dbmui->netlist().set_check_and_save_needed(changes);
        };
    };
    auto const check = [](KUI_FRAME_WND* window) {
        return [window] { mdb_test_entry<FRAME_ENTRY>("mdb_dyn_check_netlist")(window); };
    };
    auto const nothing = [](MdbEntries&, fs::path&) {};
    // Fields left off the end of a row take their defaults, so ksf_rewritten is false unless a row
    // says otherwise.
    const CASE cases[] = {
        {"organise answered no", answer(MSG_ANSWER_NO), entry("mdb_dyn_organize_ksf"), {296012}, {}, {}},
        {"organise closed without an answer", answer(0), entry("mdb_dyn_organize_ksf"), {296012}, {}, {}},
        {"organise answered yes", answer(MSG_ANSWER_YES), entry("mdb_dyn_organize_ksf"), {296012}, {}, {}, true},
        {"organise without open project fails the rewrite",
         [](MdbEntries&, fs::path&) { msg_queue_question_answers({MSG_ANSWER_YES}); },
         entry("mdb_dyn_organize_ksf"),
         {296012, 296013},
         {},
         {}},
        {"console without project", nothing, entry("mdb_dyn_system_console"), {}, {}, {{"<cwd>"}}},
        {"console for the project",
         sample,
         entry("mdb_dyn_system_console"),
         {},
         {},
         {{"<project>", "-project-dir=<project>"}}},
        {"console with autoload off",
         [sample](MdbEntries& t, fs::path& project) {
             sample(t, project);
             // With this setting on, the console still starts in the project folder but gets no
             // -project-dir argument. The setting is process-wide; the clearing in TearDown and
             // SetUp keeps it out of the following rows.
             cfg_set_value("sld_disable_project_autoload", "on");
         },
         entry("mdb_dyn_system_console"),
         {},
         {},
         {{"<project>"}}},
        {"console for a folder with a blank and a quote",
         [](MdbEntries& t, fs::path& project) { project = t.open_sample("my \"quoted\" project"); },
         entry("mdb_dyn_system_console"),
         {},
         {},
         {{"<project>", "-project-dir=<project>"}}},
        {"memory-interface toolkit",
         sample,
         entry("mdb_dyn_external_memory_interface"),
         {},
         {},
         {{"<cwd>", "--processor_access", "--desktop_script=system_console/bin/emdb_app.tcl"}}},
        {"ksys without name creates a document", nothing, named("mdb_dyn_ksys", ""), {}, {"create_new 190 0 0"}, {}},
        {"ksys opens the file", nothing, named("mdb_dyn_ksys", "a b.ksys"), {}, {"open_file a b.ksys 0 0 1"}, {}},
        {"pbip without name does nothing", nothing, named("mdb_dyn_pbip", ""), {}, {}, {}},
        {"pbip opens the file", nothing, named("mdb_dyn_pbip", "x.pbip"), {}, {"open_file x.pbip 0 0 1"}, {}},
        {"netlist changes without window", netlist(true, true), check(nullptr), {}, {}, {}},
        {"netlist changes in a window", netlist(true, true), check(&s_window), {}, {"start_flow 33  1 0 1"}, {}},
        {"no netlist changes without window", netlist(true, false), check(nullptr), {296062}, {}, {}},
        {"no netlist interface", netlist(false, true), check(&s_window), {296062}, {}, {}},
    };
    for (CASE const& c : cases) {
        // Names the row in each failure below, as all rows share the same assertions.
        SCOPED_TRACE(c.what);
        SetUp();
        fs::path project;
        c.arrange(*this, project);
        // Read after arranging and before acting, so a row that must not touch the file is
        // compared with its real earlier content.
        std::string const ksf_before = project.empty() ? "" : mdb_read(project / "sample.ksf");
        // Drops what arranging posted, such as messages from opening the project, so that just the
        // entry's own messages are compared.
        msg_capture_clear();
        c.act();
        EXPECT_EQ(posted_ids(), c.posted);
        EXPECT_EQ(kui_recorded_requests(), c.requests);
        if (c.console) {
            std::vector<std::string> expected = *c.console;
            // A copy, because the table is const and the marks are replaced in place.
            for (std::string& line : expected) {
                for (auto [mark, value] : {std::pair{std::string("<project>"), project.string()},
                                           std::pair{std::string("<cwd>"), fs::current_path().string()}}) {
                    // Replaces the first occurrence of a mark, which is enough as no expected line
                    // holds one twice. For project folder /t/project, "-project-dir=<project>"
                    // becomes "-project-dir=/t/project".
                    if (auto at = line.find(mark); at != std::string::npos) line.replace(at, mark.size(), value);
                }
            }
            EXPECT_EQ(console_lines(), expected);
        } else {
            EXPECT_FALSE(fs::exists(m_console_log));
        }
        if (!project.empty()) {
            std::string const ksf_after = mdb_read(project / "sample.ksf");
            if (c.ksf_rewritten)
                EXPECT_EQ(ksf_after,
                          "DEVICE=SYN_J300_P1\nFAMILY=Jadeon\nREVISION_TYPE=PR_Base\nLIBRARY_SEARCH_PATH=top\n");
            else
                EXPECT_EQ(ksf_after, ksf_before);
        }
        DBMUI_MANAGER const* dbmui = DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY);
        // Whatever the entry borrowed from the manager must have been returned, on the paths that
        // stop early as well.
        EXPECT_EQ(dbmui->borrowed_by(), dbmui->returned_by());
        // A log left behind would end the next row's wait at once with old lines, or fail a row
        // that expects no console.
        fs::remove(m_console_log);
        TearDown();
    }
}

TEST_F(MdbEntries, MissingConsolePostsItsToolName) {
    // The scratch folder holds no console program, so both entries fail to find one.
    setenv("DD_SYSCON_BIN_DIR", m_temp.string().c_str(), 1);
    mdb_test_entry<VOID_ENTRY>("mdb_dyn_system_console")();
    mdb_test_entry<VOID_ENTRY>("mdb_dyn_external_memory_interface")();
    std::vector<std::string> texts;
    // Keeps just the missing-tool message. Its text must name the tool the user asked for,
    // although both entries start the same console.
    for (auto const& record : msg_capture_messages())
        if (record.id == 296056) texts.push_back(record.user_text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Can't find the System Console",
                                               "Can't find the External Memory Interface Toolkit"}));
    EXPECT_FALSE(fs::exists(m_console_log));
}

// Quoting and splitting must be inverses: "a b" has to come back as the single word "a b", not as
// "a" and "b". The samples include a trailing backslash, which could otherwise swallow a closing
// quote.
TEST_F(MdbEntries, CommandLineWordsReadBackAsTheyWere) {
    for (std::string text : {"plain/dir", "a b", "q\"uote", "back\\slash", "end\\", "\"\\ \""}) {
        std::string const word = mdb_command_line_word(text);
        // The leading p takes the program's place, so the tested word is split as an argument.
        EXPECT_EQ(thr_process_split_command_line("p " + word), (std::vector<std::string>{"p", text})) << word;
    }
    // Text that needs no quoting must pass through unchanged, which the round trip alone would not
    // show.
    EXPECT_EQ(mdb_command_line_word("/plain/dir"), "/plain/dir");
}

// Internal errors below the guard, and the guard's internal-error end of
// the process. Each death test runs in a fresh process, so the project
// library is loaded anew under the folder the case names.
TEST_F(MdbEntries, InternalErrorsEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ACF_MANAGER::set_unavailable_for_test(true);
    // The manager is needed just when the answer is Yes and the second argument is true. The next
    // two calls change one of these each and must not throw, even with the manager unavailable.
    EXPECT_THROW(mdb_impl_organize_ksf(MSG_ANSWER_YES, true), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_NO_THROW(mdb_impl_organize_ksf(MSG_ANSWER_NO, true));
    EXPECT_NO_THROW(mdb_impl_organize_ksf(MSG_ANSWER_YES, false));
    // Put back at once, because TearDown closes the project through this same manager.
    ACF_MANAGER::set_unavailable_for_test(false);

    struct CASE {
        // A pattern searched for in the error output of the ending process, so it has to follow
        // the message's spelling exactly.
        const char* text;
        std::function<void()> act;
    };
    // The actions run in the child process, so the switches and environment variables they set
    // never reach this process and need no undoing.
    const CASE cases[] = {
        {"no acf mgr",
         [] {
             ACF_MANAGER::set_unavailable_for_test(true);
             // Without a queued Yes the entry would not get as far as asking for the manager.
             msg_queue_question_answers({MSG_ANSWER_YES});
             mdb_test_entry<VOID_ENTRY>("mdb_dyn_organize_ksf")();
         }},
        {"Frame managar is null",
         [] {
             KUI_FRAME_MGR::set_available_for_test(false);
             std::string name;
             mdb_test_entry<NAME_ENTRY>("mdb_dyn_ksys")(name);
         }},
        {"Frame managar is null",
         [] {
             KUI_FRAME_MGR::set_available_for_test(false);
             // An empty name makes this entry do nothing in the table above, yet here it still
             // ends the process: the frame manager is checked before the name.
             std::string name;
             mdb_test_entry<NAME_ENTRY>("mdb_dyn_pbip")(name);
         }},
        {"Unable to find function proj_dyn_impl_get_current",
         [] {
             // The library in this folder loads but lacks the function; the next row names a
             // folder with no library at all, so the two failures are told apart by their
             // messages.
             setenv("DD_LIBRARY_PATH", MDB_TEST_SERVICE_WITHOUT_FUNCTION_DIR, 1);
             mdb_test_entry<VOID_ENTRY>("mdb_dyn_system_console")();
         }},
        {"Unable to load project_service",
         [this] {
             setenv("DD_LIBRARY_PATH", m_temp.string().c_str(), 1);
             mdb_test_entry<VOID_ENTRY>("mdb_dyn_system_console")();
         }},
    };
    // Both the exit code and the text must match, so a crash or an unrelated internal error fails
    // the row.
    for (CASE const& c : cases)
        EXPECT_EXIT(c.act(), ::testing::ExitedWithCode(MSG_INTERNAL_ERROR_EXIT_CODE), c.text) << c.text;
}

}  // namespace

namespace {

// The help library, as the dialogs will load it: found by name, its topic
// recorded; the second build lacks the function.
TEST(MdbServices, HelpLibraryRecordsItsTopicsAndItsSecondBuildLacksTheFunction) {
    // Asserted rather than expected, since the lines after it would go on to use a null library.
    THR_DRL_LIBRARY* const help = thr_drl_load("help_service");
    ASSERT_NE(help, nullptr) << thr_drl_get_error();
    // The cast is unchecked: the signature written here has to agree with the library's function.
    auto const show =
        reinterpret_cast<void (*)(const char*)>(thr_drl_find_function(help, "hlpq_dyn_show_context_impl"));
    auto const topic = reinterpret_cast<const char* (*)(int)>(thr_drl_find_function(help, "help_service_topic"));
    ASSERT_NE(show, nullptr);
    ASSERT_NE(topic, nullptr);
    show("archive_dialog");
    EXPECT_STREQ(topic(0), "archive_dialog");
    // One topic has been recorded, so index 1 lies past the end and gives an empty string, not
    // null.
    EXPECT_STREQ(topic(1), "");
    // From here on show and topic point into an unloaded library and must not be called.
    thr_drl_unload(help);

    // Loaded by full path, because the plain name would find the first build.
    std::string const bare = std::string(MDB_TEST_SERVICE_WITHOUT_FUNCTION_DIR) + "/libhelp_service.so";
    THR_DRL_LIBRARY* const without = thr_drl_load(bare.c_str());
    ASSERT_NE(without, nullptr) << thr_drl_get_error();
    // A missing function is reported by a null result together with an error text; the library
    // itself loads without trouble.
    EXPECT_EQ(thr_drl_find_function(without, "hlpq_dyn_show_context_impl"), nullptr);
    EXPECT_NE(std::string(thr_drl_get_error()), "");
    thr_drl_unload(without);
}

}  // namespace
