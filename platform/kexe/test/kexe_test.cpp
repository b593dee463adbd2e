/*
 * Drives the standard main with made-up command lines and checks its exit code, the posted message
 * numbers and the order in which it calls the framework. The option handler and the overridden
 * steps both append to one shared log, so a single comparison shows parsing and steps in sequence.
 * The fixture clears that log and the captured messages before each test; a test that runs the
 * main several times resets the framework itself, because one framework object serves all its
 * runs. The usage text and the project-name helpers are also checked by direct calls.
 */
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/kexe/kexe.h"

#include "platform/msg/msg.h"
#include "platform/tcl/atcl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> s_calls;

// Logs the value it was given, with a null one written as "<null>" so that an option without a
// value differs from one with an empty value. The value "refuse" makes it answer false, which the
// main reports as message 20006.
bool test_handler(ACF_VARIABLE_TYPE_ENUM, const char* value) {
    s_calls.push_back(std::string("handler:") + (value != nullptr ? value : "<null>"));
    return value == nullptr || std::string(value) != "refuse";
}

// One row for each way of taking a value: none, on/off, text and file. The file row has its hidden
// flag set to 1, so it must stay out of the usage. The empty last row ends the table.
constexpr KEXE_OPTION_DEFINITION s_test_options[] = {
    {nullptr, "flag", nullptr, nullptr, nullptr, KEXE_ARG_NONE, 0, test_handler, "F", "t.hlp", 0, 0, nullptr, nullptr},
    {nullptr, "switch", nullptr, nullptr, nullptr, KEXE_ARG_ON_OFF, 0, test_handler, "S", "t.hlp", 0, 0, nullptr,
     nullptr},
    {nullptr, "value", nullptr, nullptr, "thing", KEXE_ARG_VALUE, 0, test_handler, "V", "t.hlp", 0, 0, nullptr,
     nullptr},
    {nullptr, "secret", nullptr, nullptr, ".x", KEXE_ARG_FILE, 1, test_handler, "X", "t.hlp", 0, 0, nullptr, nullptr},
    {},
};

// Records the steps the standard main calls; `fail_at` makes one step fail.
class TEST_FRAMEWORK : public KCU_FRAMEWORK {
  public:
    TEST_FRAMEWORK() : KCU_FRAMEWORK(FSTR_EXECUTABLE_NONE, false) {}
    bool post_check_arguments() override { return step("post_check_arguments"); }
    // The base class makes the facade only when the step was not told to fail, so a failed step
    // leaves the framework without a new one.
    bool create_facade() override { return step("create_facade") && KCU_FRAMEWORK::create_facade(); }
    bool initialize_databases() override { return step("initialize_databases"); }
    bool execute() override { return step("execute"); }
    bool write_reports(bool, const char*) override { return step("write_reports"); }
    bool write_databases(bool) override { return step("write_databases"); }
    bool release_databases() override { return step("release_databases"); }
    // The name is logged before it is compared, so a failing step still appears in the expected
    // lists. An empty fail_at matches no step, and all of them succeed.
    bool step(std::string const& name) {
        s_calls.push_back(name);
        return name != fail_at;
    }
    std::string fail_at;
};

// The ids match the help ids of the "switch" and "secret" rows; the second text belongs to the
// hidden row.
constexpr KEXE_OPTION_HELP s_test_help[] = {{"S", "Turns it on\nor off"}, {"X", "not shown"}};
// The constructor of the static object registers the texts at load, before a test asks for the
// usage. The file name must equal the one in the option rows, as the lookup uses both file and id.
struct TEST_HELP_REGISTRATION {
    TEST_HELP_REGISTRATION() { kexe_register_option_help("t.hlp", s_test_help, std::size(s_test_help)); }
} s_test_help_registration;

class KexeStandardMain : public ::testing::Test {
  protected:
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        msg_capture_clear();
        s_calls.clear();
    }
    void TearDown() override { msg_set_stderr_echo(m_echo); }
    // Takes the words by value because argv needs writable characters that live until the main
    // returns. The program name goes in first: inserting it after the pointers were taken would
    // move the strings they point to. The closing null is not counted in argc.
    int run(std::vector<std::string> words) {
        words.insert(words.begin(), "prog");
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        KEXE_OPTION_DEFINITION const* tables[] = {kexe_get_tcl_options(), kexe_get_common_options(),
                                                  kcu_get_common_options(), s_test_options, nullptr};
        return kexe_standard_main(&m_framework, tables, int(words.size()), argv.data());
    }
    std::vector<unsigned> ids() const {
        std::vector<unsigned> out;
        for (auto const& m : msg_capture_messages()) out.push_back(m.id);
        return out;
    }
    TEST_FRAMEWORK m_framework;
    bool m_echo = true;
};

TEST_F(KexeStandardMain, ParsesOptionsProjectAndRevisionThenRunsTheSteps) {
    // Mixes the spellings on purpose: "=" and separate values, one and two dashes, and a project
    // between options. The handler calls follow the order of the words, and all come before the
    // first step.
    EXPECT_EQ(run({"--value=a b", "dir/top", "--switch", "-value", "c", "--flag", "-c", "r1"}), 0);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"handler:a b", "handler:on", "handler:c", "handler:<null>",
                                                 "post_check_arguments", "create_facade", "initialize_databases",
                                                 "execute", "write_reports", "write_databases", "release_databases"}));
    // "--value=a b" was one word; the recorded line joins words with spaces and does not show that
    // boundary.
    EXPECT_STREQ(kexe_get_command_line(), "prog --value=a b dir/top --switch -value c --flag -c r1");
    EXPECT_EQ(m_framework.get_project(), "dir/top");
    EXPECT_EQ(m_framework.get_cap(), "r1");
    ASSERT_NE(m_framework.get_facade(), nullptr);
    EXPECT_EQ(m_framework.get_facade()->get_project_name(), "top");
    EXPECT_EQ(m_framework.get_facade()->get_revision_name(), "r1");
    EXPECT_EQ(m_framework.get_facade()->get_project_path().text(), "dir/");
}

TEST_F(KexeStandardMain, AFailedStepStopsTheLaterOnesButNotTheFinalOnes) {
    m_framework.fail_at = "initialize_databases";
    // With "initialize_databases" failing, execute is missing from the log, yet the two write
    // steps and the release still run and the exit code is 1.
    EXPECT_EQ(run({"top", "--rev", "r2"}), 1);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"post_check_arguments", "create_facade", "initialize_databases",
                                                 "write_reports", "write_databases", "release_databases"}));
    EXPECT_EQ(m_framework.get_cap(), "r2");
}

TEST_F(KexeStandardMain, CommandLineErrorsArePostedAndEndTheRun) {
    struct CASE {
        std::vector<std::string> words;
        unsigned id;
    };
    CASE const cases[] = {
        {{"--nosuch"}, 20001},     {{"--value"}, 20002}, {{"--flag=1"}, 20003},
        {{"--switch=yes"}, 20004}, {{"a", "b"}, 20005},  {{"--value=refuse"}, 20006},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        msg_capture_clear();
        s_calls.clear();
        // Without this, a project kept from one case could make the next case's command line look
        // different to the parser.
        m_framework.reset_run_for_test();
        EXPECT_EQ(run(c.words), 1);
        EXPECT_EQ(ids(), std::vector<unsigned>{c.id});
        // Counts this one step instead of asking for an empty log, because the "--value=refuse"
        // case rightly logs its handler call.
        EXPECT_EQ(std::count(s_calls.begin(), s_calls.end(), "post_check_arguments"), 0);
        EXPECT_TRUE(kexe_found_errors());
    }
}

TEST_F(KexeStandardMain, TclModeRunsTheScriptWithItsWords) {
    const FIO_TEMP_DIR dir("kexe_test");
    auto const script = dir / "script.tcl";
    // The script copies its words to a global variable that the test reads back, and raises an
    // error when the first word is "bad".
    std::ofstream(script) << "set ::kexe_test_argv $argv\nif {[lindex $argv 0] eq \"bad\"} { error boom }\n";
    // A given interpreter stays after the run, so the test can read the script's variable.
    Tcl_Interp* interp = atcl_get_interpreter() != nullptr ? atcl_get_interpreter() : atcl_create_interpreter();
    // "--flag" stands after the script name, so it goes to the script and the log below holds no
    // handler call. No project is given, so the facade and database steps are not called either.
    EXPECT_EQ(run({"-t", script.string(), "one", "--flag"}), 0);
    EXPECT_EQ(s_calls, std::vector<std::string>{"post_check_arguments"});
    std::string result;
    ASSERT_EQ(atcl_post("set ::kexe_test_argv", true, result), 0);
    EXPECT_EQ(result, "one --flag");
    EXPECT_TRUE(m_framework.is_tcl_mode());

    m_framework.reset_run_for_test();
    EXPECT_EQ(run({"--script=" + script.string(), "bad"}), 1);
    EXPECT_EQ(ids(), std::vector<unsigned>{20007});

    // With a project the design is opened before the script and released after
    // it; a failed opening ends the run before the script.
    m_framework.reset_run_for_test();
    s_calls.clear();
    // The project has to come before "-t", since the words after the script name belong to the
    // script.
    EXPECT_EQ(run({"proj", "-t", script.string(), "two"}), 0);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"post_check_arguments", "create_facade", "initialize_databases",
                                                 "release_databases"}));
    ASSERT_EQ(atcl_post("set ::kexe_test_argv", true, result), 0);
    EXPECT_EQ(result, "two");
    m_framework.reset_run_for_test();
    s_calls.clear();
    m_framework.fail_at = "initialize_databases";
    EXPECT_EQ(run({"proj", "-t", script.string(), "three"}), 1);
    m_framework.fail_at.clear();
    EXPECT_EQ(s_calls, (std::vector<std::string>{"post_check_arguments", "create_facade", "initialize_databases",
                                                 "release_databases"}));
    ASSERT_EQ(atcl_post("set ::kexe_test_argv", true, result), 0);
    EXPECT_EQ(result, "two");  // the script did not run

    // An empty script name is the missing-value error, for both spellings.
    for (std::vector<std::string> const& words :
         {std::vector<std::string>{"--script="}, std::vector<std::string>{"-t", ""}}) {
        m_framework.reset_run_for_test();
        msg_capture_clear();
        EXPECT_EQ(run(words), 1);
        EXPECT_EQ(ids(), std::vector<unsigned>{20002});
    }
    std::filesystem::remove(script);
    // The main leaves an interpreter it did not make, so the test deletes it, after the last read
    // of the script's variable.
    atcl_delete_interpreter(interp);
}

TEST_F(KexeStandardMain, HelpPrintsTheVisibleOptionsOnly) {
    KEXE_OPTION_DEFINITION const* tables[] = {kexe_get_common_options(), s_test_options, nullptr};
    std::string const usage = kexe_usage_text(m_framework, tables);
    EXPECT_NE(usage.find("  --value=<thing>\n"), std::string::npos);
    // A registered description follows its option, a second line indented.
    EXPECT_NE(usage.find("  --switch[=on|off]                   Turns it on\n"
                         "                                      or off\n"),
              std::string::npos)
        << usage;
    EXPECT_NE(usage.find("  --rev=<revision name>               The revision to work on"), std::string::npos);
    // Neither the hidden option's name nor its label line may appear, although a help text is
    // registered for it.
    EXPECT_EQ(usage.find("secret"), std::string::npos);
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_TRUE(s_calls.empty());
}

TEST(KcuUtilities, DesignNamesOfProjectTexts) {
    struct CASE {
        const char* text;
        const char* name;
        const char* dir;
    };
    // Only a ".kpf" ending is dropped, so "my-top_1.v2" keeps its ".v2". A space or "$" empties
    // the name, and so does "..", though dots are otherwise allowed. The directory keeps its final
    // slash, as in "dir/".
    CASE const cases[] = {
        {"top", "top", ""},
        {"dir/top.kpf", "top", "dir/"},
        {"/a/b/my-top_1.v2", "my-top_1.v2", "/a/b/"},
        {"dir/", "", "dir/"},
        {"a b", "", ""},
        {"x$y", "", ""},
        {"..", "", ""},
        {"", "", ""},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(kcu_get_design_name(c.text), c.name) << c.text;
        EXPECT_EQ(kcu_get_project_directory(c.text), c.dir) << c.text;
    }
}

}  // namespace
