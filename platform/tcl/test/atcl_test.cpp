// The Tcl layer in a real interpreter: the sample packages are loaded with
// `load {} Prefix` and driven by scripts (results, argument errors, prefixes,
// help, the exception wrapper, unload), plus the layer's helpers.
#include <gtest/gtest.h>

#include <tcl.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/msg/msg.h"
#include "platform/tcl/atcl.h"
#include "platform/tcl/test/atcl_toy_tcl_args_auto.h"

namespace {

// Runs Tcl scripts in a fresh interpreter per test and compares the return code and result text
// with what a user of the sample packages would see. The fixture makes its interpreter the layer's
// current one, and load brings in a sample package before its commands are called. Some sample
// commands call a Tcl procedure that the test defines, which makes the parsed arguments visible in
// the result. Other tests call the layer's C++ functions directly and read the outcome from the
// interpreter or from the captured messages. A test that makes another interpreter current sets
// m_interp again before it ends.
struct RESULT {
    int code;
    std::string text;
};

// Owns the interpreter of one test. The layer keeps a current interpreter outside this object, so
// SetUp and TearDown also check that it follows the creation and deletion.
class Atcl : public ::testing::Test {
  protected:
    void SetUp() override {
        // Many tests provoke errors on purpose. The echo is turned off for them, and the captured
        // messages are cleared so that a count does not include those of an earlier test.
        m_echo = msg_set_stderr_echo(false);
        msg_capture_clear();
        m_interp = atcl_create_interpreter();
        ASSERT_EQ(atcl_get_interpreter(), m_interp);
    }
    void TearDown() override {
        atcl_delete_interpreter(m_interp);
        // Deleting the current interpreter must leave none. If a test left a different one
        // current, this check would fail.
        EXPECT_EQ(atcl_get_interpreter(), nullptr);
        msg_set_stderr_echo(m_echo);
    }
    // The result text is copied into a string, because Tcl may change or free its own buffer at
    // the next evaluation.
    RESULT eval(std::string const& script) {
        int const code = Tcl_Eval(m_interp, script.c_str());
        return {code, Tcl_GetStringResult(m_interp)};
    }
    // An empty file name makes Tcl's load pick a statically registered package by its prefix. A
    // fatal assertion in a helper leaves the helper alone, so the calling test would go on after a
    // failed load.
    void load(char const* prefix) {
        RESULT const r = eval(std::string("load {} ") + prefix);
        ASSERT_EQ(r.code, TCL_OK) << r.text;
    }
    // Without a line break, find gives npos and substr returns the whole text.
    static std::string first_line(std::string const& text) { return text.substr(0, text.find('\n')); }

    Tcl_Interp* m_interp = nullptr;
    bool m_echo = true;
};

TEST_F(Atcl, InterpreterIsForgottenWhenTclDeletesIt) {
    Tcl_Interp* const other = Tcl_CreateInterp();
    // This interpreter is created and deleted by Tcl's own functions, so the layer has to notice
    // the deletion without atcl_delete_interpreter being called.
    atcl_set_interpreter(other);
    EXPECT_EQ(atcl_get_interpreter(), other);
    Tcl_DeleteInterp(other);
    EXPECT_EQ(atcl_get_interpreter(), nullptr);

    // The layer as the Tcl package Atcl makes the loading interpreter current.
    Tcl_Interp* const shell = Tcl_CreateInterp();
    // With a null interpreter, Tcl records the package as available but not yet loaded anywhere.
    // The load in the next script then runs Atcl_Init in shell.
    Tcl_StaticPackage(nullptr, "Atcl", Atcl_Init, nullptr);
    ASSERT_EQ(Tcl_Eval(shell, "load {} Atcl; package present Atcl"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(shell), "1.0");
    EXPECT_EQ(atcl_get_interpreter(), shell);
    Tcl_DeleteInterp(shell);
    // The deletion of shell left no current interpreter, so the fixture's own is made current
    // again for what follows.
    atcl_set_interpreter(m_interp);
}

// The interpreter starts as a tclsh's does: Tcl knows the program's own file,
// and auto_path names no folder relative to wherever the program runs (Tcl's
// start-up used to add ./lib). A relative folder listed in TCLLIBPATH is
// taken from the working folder at start-up.
TEST_F(Atcl, AutoPathNamesOnlyAbsoluteFolders) {
    EXPECT_EQ(eval("info nameofexecutable").text, std::filesystem::read_symlink("/proc/self/exe").string());
    // In lmap, continue adds nothing to the result, so the script collects just the folders that
    // are not absolute. An empty answer means there are none.
    char const* const relative_entries =
        "lmap dir $auto_path {if {[file pathtype $dir] eq {absolute}} continue; set dir}";
    EXPECT_EQ(eval(relative_entries).text, "");
    // The inner braces make the path a literal operand of the expression; the outer ones keep Tcl
    // from substituting before expr does.
    EXPECT_EQ(eval("expr {{/usr/share/tcltk} in $auto_path}").text, "1");

    // The variable is read while an interpreter starts, so it has to be set before the creation
    // and is removed right after it. One entry is relative and one absolute, to show that the
    // first is completed and the second kept.
    ASSERT_EQ(::setenv("TCLLIBPATH", "planted_lib /listed/lib", 1), 0);
    Tcl_Interp* const listed = atcl_create_interpreter();
    ::unsetenv("TCLLIBPATH");
    Tcl_Obj* const path = Tcl_GetVar2Ex(listed, "auto_path", nullptr, TCL_GLOBAL_ONLY);
    // The object belongs to the listed interpreter, so its text is copied before that interpreter
    // is deleted.
    std::string const text = path != nullptr ? Tcl_GetString(path) : "";
    atcl_delete_interpreter(listed);
    // Creating the second interpreter made it current, and deleting it left none.
    atcl_set_interpreter(m_interp);
    std::string const planted = (std::filesystem::current_path() / "planted_lib").string();
    // A search from the right that starts at position 0 can match there alone, so this tests how
    // the text begins. The final space proves that /listed/lib is a whole entry with others after
    // it.
    EXPECT_EQ(text.rfind(planted + " /listed/lib ", 0), 0u) << text;
    EXPECT_EQ(eval("lmap dir {" + text + "} {if {[file pathtype $dir] eq {absolute}} continue; set dir}").text, "");
}

// Provides a package whose name differs from the prefix Late used by load, so the version read
// back shows that this procedure ran.
int late_init(Tcl_Interp* interp) { return Tcl_PkgProvideEx(interp, "late_pkg", "2.0", nullptr); }

// A package recorded while an interpreter is current already (a library the
// program opened by name) is declared to Tcl by the next `load`; one recorded
// while the layer loads dynamically is not recorded at all.
TEST_F(Atcl, RecordedPackagesReachTclWithoutACallAtLoad) {
    atcl_record_static_package("Late", late_init, nullptr);
    atcl_record_static_package("Late", late_init, nullptr);  // a repeat is ignored
    EXPECT_EQ(eval("load {} Late; package present late_pkg").text, "2.0");
    // The setter answers the previous state, which is restored as soon as the one call under test
    // is done.
    bool const was = atcl_set_dynamically_loading(true);
    atcl_record_static_package("Never", late_init, nullptr);
    atcl_set_dynamically_loading(was);
    RESULT const r = eval("load {} Never");
    EXPECT_EQ(r.code, TCL_ERROR);
    // The failure must be about the unknown prefix, not about something else that went wrong in
    // the script.
    EXPECT_NE(r.text.find("Never"), std::string::npos) << r.text;
}

TEST_F(Atcl, StaticPackageRegistersItsCommandsInItsNamespace) {
    // A global proc of the same name keeps its name; the package's command stays reachable.
    ASSERT_EQ(eval("proc toy_is_compatible {args} { return mine }").code, TCL_OK);
    // The procedure of the same name has to exist before this load, since the test is about what
    // loading does to a global name already in use.
    load("Toy");
    EXPECT_EQ(eval("package require ::velmora::toy").text, "1.0");
    // The command lives in the package's namespace; the next line reaches it by its short name,
    // which loading also made available globally.
    EXPECT_EQ(eval("::velmora::toy::toy_refresh").text, "refreshed");
    EXPECT_EQ(eval("toy_refresh").text, "refreshed");
    EXPECT_EQ(eval("toy_is_compatible current.db_info").text, "mine");
    EXPECT_EQ(eval("::velmora::toy::toy_is_compatible current.db_info").text, "1");
    // The exported names are sorted so that the check does not depend on the order of
    // registration.
    EXPECT_EQ(eval("lsort [namespace eval ::velmora::toy {namespace export}]").text,
              "toy_check toy_is_compatible toy_read toy_refresh");
}

// Results of the string-word package and the layer's argument errors.
TEST_F(Atcl, ParsesOptionsSwitchesAndPositionals) {
    load("Toy");
    // toy_check hands its two values to this procedure, which the test supplies. Returning them as
    // a list shows which word ended up as the revision and which as the project, whatever their
    // order on the command line.
    ASSERT_EQ(eval("proc toy_check_internal {revision project} { return [list $revision $project] }").code, TCL_OK);
    struct CASE {
        char const* script;
        int code;
        char const* first_line;
    };
    // Options and positional words may be mixed in any order. A word such as "-5" or "-" is a
    // positional value, and the word after an option with a value is taken as it is, so "-help_ids
    // -get_message_count" stores that text and leaves the count at 0. A switch may be repeated, as
    // "-g -g" shows, while a second -types is an error even when it is shortened to -ty.
    CASE const cases[] = {
        {"toy_read f.kmsg", 0, "banners 1 count 0 help_ids - types - file f.kmsg"},
        {"toy_read -get_message_count -disable f", 0, "banners 0 count 1 help_ids - types - file f"},
        {"toy_read -help_ {A B} -ty info f", 0, "banners 1 count 0 help_ids {A B} types info file f"},
        {"toy_read f -types warning", 0, "banners 1 count 0 help_ids - types warning file f"},
        {"toy_read -g -g f", 0, "banners 1 count 1 help_ids - types - file f"},
        {"toy_read -help_ids -get_message_count f", 0, "banners 1 count 0 help_ids -get_message_count types - file f"},
        {"toy_read -5", 0, "banners 1 count 0 help_ids - types - file -5"},
        {"toy_read -", 0, "banners 1 count 0 help_ids - types - file -"},
        {"toy_check -r rev proj", 0, "rev proj"},
        {"toy_check proj -revision rev", 0, "rev proj"},
        {"toy_is_compatible current.db_info", 0, "1"},
        {"toy_is_compatible old.db_info", 0, "0"},
        {"toy_refresh", 0, "refreshed"},
        {"toy_read", 1, "ERROR: Command toy_read needs the argument <.kmsg>"},
        {"toy_check proj", 1, "ERROR: Command toy_check needs the option -revision"},
        {"toy_read -he f", 1, "ERROR: Ambiguous option \"-he\" for command toy_read: could be -help or -help_ids"},
        {"toy_read -revision r f", 1, "ERROR: Unknown option \"-revision\" for command toy_read"},
        {"toy_read -typesx a f", 1, "ERROR: Unknown option \"-typesx\" for command toy_read"},
        {"toy_check -project p -r x", 1, "ERROR: Unknown option \"-project\" for command toy_check"},
        {"toy_read f g", 1, "ERROR: Too many arguments for command toy_read: \"g\""},
        {"toy_refresh extra", 1, "ERROR: Too many arguments for command toy_refresh: \"extra\""},
        {"toy_read -types", 1, "ERROR: Option \"-types\" of command toy_read needs a value"},
        {"toy_read -types info -ty warning f", 1, "ERROR: Option -types of command toy_read is given more than once"},
    };
    for (CASE const& c : cases) {
        RESULT const r = eval(c.script);
        EXPECT_EQ(r.code, c.code) << c.script << ": " << r.text;
        // Argument errors carry the usage on a further line, so the table compares just the first
        // one.
        EXPECT_EQ(first_line(r.text), c.first_line) << c.script;
    }
    // An argument error shows the short usage on its second line.
    EXPECT_EQ(eval("toy_check proj").text,
              "ERROR: Command toy_check needs the option -revision\n"
              "Usage: toy_check [-h | -help | -long_help] -revision <revision> <project>");
}

TEST_F(Atcl, HelpAnswersTheUsageAndStopsTheCommand) {
    load("Toy");
    // The variable would become 1 if toy_check reached its work, which is how the test sees that
    // help stopped it.
    ASSERT_EQ(eval("set ran 0; proc toy_check_internal {args} { set ::ran 1 }").code, TCL_OK);
    RESULT const short_help = eval("toy_read -h");
    EXPECT_EQ(short_help.code, TCL_OK);
    EXPECT_EQ(short_help.text,
              "Usage: toy_read [-h | -help | -long_help] [-disable_all_banners] [-get_message_count] "
              "[-help_ids <help_ids>] [-types <types>] <.kmsg>");
    // The required option and the project are both missing here, yet the answer is the help and
    // TCL_OK, so help is served before missing arguments are reported. The shortened "-hel" is
    // unique for this command, whereas toy_read also has -help_ids.
    RESULT const help = eval("toy_check -hel");
    EXPECT_EQ(help.code, TCL_OK);
    EXPECT_EQ(first_line(help.text), "Usage: toy_check [-h | -help | -long_help] -revision <revision> <project>");
    EXPECT_NE(help.text.find("\n  -revision <revision>\n      option with a value, required"), std::string::npos);
    EXPECT_NE(help.text.find("\n  <project>\n      positional, required"), std::string::npos);
    // Help also wins when every required argument is present.
    EXPECT_EQ(first_line(eval("toy_check -long_h -r x p").text), "Command toy_check of package ::velmora::toy");
    EXPECT_EQ(eval("set ran").text, "0");  // help ends the command before its work
    EXPECT_EQ(eval("toy_refresh -h").text, "Usage: toy_refresh [-h | -help | -long_help]");
}

// Several error texts of one command are all kept, one per line.
TEST_F(Atcl, ErrorTextsOfOneCommandAccumulate) {
    load("Toy");
    // Of the three words in the list, "info" is accepted and the other two each add a line. The
    // command therefore goes on after its first error and fails at the end.
    RESULT const r = eval("toy_read -types {bogus info other} f");
    EXPECT_EQ(r.code, TCL_ERROR);
    EXPECT_EQ(r.text,
              "ERROR: Illegal message type: bogus. Specify \"info\" or \"warning\".\n"
              "ERROR: Illegal message type: other. Specify \"info\" or \"warning\".");
    // The next command starts afresh.
    EXPECT_EQ(eval("toy_read -types nope f").text,
              "ERROR: Illegal message type: nope. Specify \"info\" or \"warning\".");

    // Outside a command the text replaces the result; the answer is 1.
    EXPECT_EQ(atcl_error_msg_impl(m_interp, "ERROR: %s %d", "first", 1), TCL_ERROR);
    // With a null interpreter the text goes to the current one, which is m_interp. It replaces
    // "ERROR: first 1" because no running command is there to collect the lines.
    EXPECT_EQ(atcl_error_msg_impl(nullptr, "ERROR: %s", "second"), TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(m_interp), "ERROR: second");
}

TEST_F(Atcl, ObjectWordsPrefixesAndTheRestOfTheLine) {
    load("Toy_obj");
    struct CASE {
        char const* script;
        int code;
        char const* first_line;
    };
    // The word "-node" is a prefix of -node_list for toy_sum and an exact option for toy_node, and
    // toy_path knows neither. For toy_run, the first positional word starts the rest of the line:
    // after fit_dump even "-h" is passed on as text, while "-h" in first place asks for help and
    // "-fit" there is an unknown option.
    CASE const cases[] = {
        {"toy_sum -node_list {1 2 3}", 0, "6"},
        {"toy_sum -n {1 2 3}", 0, "6"},
        {"toy_sum -node {4 5}", 0, "9"},  // another command's option name, a prefix here
        {"toy_sum -gi -node_l {1}", 0, "gid 1"},
        {"toy_sum -node_list {a b}", 1, "ERROR: A list of integers is expected"},
        {"toy_path -f a -t b", 0, "from a to b"},
        {"toy_path -fro a", 0, "from a to -"},
        {"toy_path", 1, "ERROR: Must specify at least one of -from or -to"},
        {"toy_path -node x", 1, "ERROR: Unknown option \"-node\" for command toy_path"},
        {"toy_node -n x", 0, "name x"},
        {"toy_node -no x -g", 0, "gid x"},
        {"toy_node -node_list x", 1, "ERROR: Unknown option \"-node_list\" for command toy_node"},
        {"toy_node -gid", 1, "ERROR: Command toy_node needs the option -node"},
        {"toy_run", 0, "no flow"},
        {"toy_run fit_dump -fit -h", 0, "fit_dump -fit -h"},
        {"toy_run -h", 0, "Usage: toy_run [-h | -help | -long_help] [<flow name then arguments> ...]"},
        {"toy_run -fit", 1, "ERROR: Unknown option \"-fit\" for command toy_run"},
    };
    for (CASE const& c : cases) {
        RESULT const r = eval(c.script);
        EXPECT_EQ(r.code, c.code) << c.script << ": " << r.text;
        EXPECT_EQ(first_line(r.text), c.first_line) << c.script;
    }
}

TEST_F(Atcl, ExceptionsBecomeTclErrors) {
    load("Toy_obj");
    // A C++ exception must arrive as an ordinary Tcl error that a script can catch, with its text
    // after the usual "ERROR: ".
    EXPECT_EQ(eval("catch {toy_fail} message; set message").text, "ERROR: toy_fail failed on purpose");
    RESULT const r = eval("toy_fail");
    EXPECT_EQ(r.code, TCL_ERROR);
    EXPECT_EQ(r.text, "ERROR: toy_fail failed on purpose");
    // With this option the command ends in an exception the wrapper can take no text from, so a
    // fixed message stands in for it.
    RESULT const odd = eval("toy_fail -node x");
    EXPECT_EQ(odd.code, TCL_ERROR);
    EXPECT_EQ(odd.text, "ERROR: unknown C++ exception");
    EXPECT_EQ(eval("expr {6 * 7}").text, "42");  // the interpreter goes on
}

using AtclDeathTest = Atcl;

// GoogleTest runs suites whose name ends in DeathTest before the others, which is why this test
// uses an alias of the fixture.
TEST_F(AtclDeathTest, InternalErrorEndsTheProcess) {
    load("Toy_obj");
    // The statement runs in a child process, so turning the echo on there does not affect this
    // one. It is needed because SetUp turned it off and the expected text is matched against the
    // child's stderr. The line number is matched as any digits, so edits to the sample command do
    // not break the test.
    EXPECT_EXIT(
        {
            msg_set_stderr_echo(true);
            Tcl_Eval(m_interp, "toy_fail -gid");
        },
        ::testing::ExitedWithCode(MSG_INTERNAL_ERROR_EXIT_CODE),
        "Internal Error: Sub-system: TOY, File: platform/tcl/test/atcl_toy_obj_tcl, Line: [0-9]+\ntoy internal check");
}

TEST_F(Atcl, UnloadRemovesThePackage) {
    load("Toy");
    // Shows that the command works before the unload, so that its absence afterwards means
    // something.
    ASSERT_EQ(eval("toy_refresh").code, TCL_OK);
    // The function is called directly, without Tcl's unload command, so Tcl still counts the
    // prefix as loaded. That is why the package is later brought back by a direct Toy_Init and not
    // by another load, which Tcl would skip.
    EXPECT_EQ(Toy_Unload(m_interp, 0), TCL_OK);
    EXPECT_EQ(eval("info commands ::velmora::toy::*").text, "");
    // The short global name has to go as well as the one in the namespace; otherwise a script
    // could still reach a command whose package is gone.
    EXPECT_EQ(eval("info commands toy_refresh").text, "");
    EXPECT_EQ(eval("toy_refresh").code, TCL_ERROR);
    EXPECT_EQ(eval("package present ::velmora::toy").code, TCL_ERROR);
    EXPECT_EQ(Toy_Unload(m_interp, 0), TCL_OK);  // unloading twice does no harm

    // Registering again brings it back.
    EXPECT_EQ(Toy_Init(m_interp), TCL_OK);
    // Both the short command name and the package version must be back, since the unload removed
    // the two.
    EXPECT_EQ(eval("toy_refresh").text, "refreshed");
    EXPECT_EQ(eval("package present ::velmora::toy").text, "1.0");
}

TEST_F(Atcl, HelpAndDllLoadingCommands) {
    load("Toy_obj");
    // The list follows the order of registration, with the layer's own two commands after those of
    // the package.
    EXPECT_EQ(eval("help").text,
              "Commands of package ::velmora::toy_obj 1.0:\n  toy_sum\n  toy_path\n  toy_node\n  toy_run\n  toy_fail\n"
              "  help\n  set_dll_loading");
    ASSERT_EQ(eval("toy_sum -node_list 1").code, TCL_OK);  // builds the command
    EXPECT_EQ(first_line(eval("help toy_sum").text), "Command toy_sum of package ::velmora::toy_obj");
    // This command has no argument definition to describe, so the one line is the whole answer.
    EXPECT_EQ(eval("help set_dll_loading").text, "Command set_dll_loading of package ::velmora::toy_obj");
    EXPECT_EQ(eval("help nosuch").text, "ERROR: Unknown command \"nosuch\" in package ::velmora::toy_obj");
    EXPECT_EQ(eval("help a b").code, TCL_ERROR);

    // Without a value the command reports the state; with one it sets the state and answers the
    // new value as 0 or 1.
    EXPECT_EQ(eval("set_dll_loading").text, "0");
    EXPECT_EQ(eval("set_dll_loading on").text, "1");
    // The script command and the C++ functions work on the same flag.
    EXPECT_TRUE(atcl_is_dynamically_loading());
    RESULT const bad = eval("set_dll_loading maybe");
    EXPECT_EQ(bad.code, TCL_ERROR);
    EXPECT_EQ(bad.text, "ERROR: set_dll_loading expects a boolean value, got \"maybe\"");
    // While the flag is on, atcl_record_static_package records nothing, so the test does not leave
    // it set. The full name reaches the same command as the short one.
    EXPECT_EQ(eval("::velmora::toy_obj::set_dll_loading off").text, "0");
    EXPECT_FALSE(atcl_is_dynamically_loading());
}

// Escaped texts inside double quotes are taken literally: no input can end
// the word, substitute a variable or run a command.
TEST_F(Atcl, TransformedTextsCannotChangeWhatAScriptRuns) {
    struct CASE {
        char const* in;
        char const* out;
    };
    // Inside double quotes Tcl gives a meaning to the backslash, the quote, the dollar sign and
    // the brackets, and each of these gets a backslash in front. Braces, semicolons, hash signs
    // and white space are plain text there and stay unchanged: a"b$c has two characters to escape
    // and grows from 5 to 7.
    CASE const cases[] = {
        {"rev_a", "rev_a"},
        {"", ""},
        {"a b\tc{d}e;f#g", "a b\tc{d}e;f#g"},
        {"\\", "\\\\"},
        {"\"", "\\\""},
        {"$x", "\\$x"},
        {"[exit]", "\\[exit\\]"},
        {"a\"b$c[d]e\\f", "a\\\"b\\$c\\[d\\]e\\\\f"},
    };
    for (CASE const& c : cases) EXPECT_EQ(atcl_transform_string(c.in), c.out) << c.in;
    // A null text is treated as an empty one.
    EXPECT_EQ(atcl_transform_string(nullptr), "");

    // Any command substitution that slips through raises the counter, and a substituted $x would
    // turn into X and no longer equal the input.
    ASSERT_EQ(eval("set trapped 0; proc trap {args} { incr ::trapped; return T }; set x X").code, TCL_OK);
    // Hand-picked texts that try to close the word, substitute, or use up the escape. A backslash
    // before a line break counts as well, because Tcl turns that pair into a space even inside
    // quotes.
    std::vector<std::string> inputs = {"\" ; trap ; \"",
                                       "[trap]",
                                       "$x",
                                       "\\",
                                       "\\\"",
                                       "a\\\n[trap]",
                                       "${x}",
                                       "\\[trap\\]",
                                       "\"\n trap \n\"",
                                       "{*}[trap]",
                                       "caf\xc3\xa9 [trap]"};
    // The fixed seed gives the same texts in every run, so a failure can be repeated. The engine's
    // raw numbers are used because the standard fixes them, unlike the results of its
    // distributions.
    std::mt19937 random(20240611u);
    // Mostly characters that mean something to Tcl, plus the letters needed to form $x and [trap]
    // by chance.
    std::string const alphabet = "ab \t\n;#{}[]\"$\\x()trap";
    for (int i = 0; i < 400; ++i) {
        // Lengths run from 0 to 23, so the empty text occurs too.
        std::string s(random() % 24, ' ');
        for (char& ch : s) ch = alphabet[random() % alphabet.size()];
        inputs.push_back(s);
    }
    for (std::string const& input : inputs) {
        // The quotes are part of the script and not of the escaped text; the escaping is meant for
        // this place alone and would not fit a braced or bare word.
        std::string const script = "set value \"" + atcl_transform_string(input.c_str()) + "\"";
        RESULT const r = eval(script);
        ASSERT_EQ(r.code, TCL_OK) << script;
        // Reading back exactly the input shows both that nothing was substituted and that no
        // escape was left in the value.
        EXPECT_EQ(r.text, input) << script;
    }
    EXPECT_EQ(eval("set trapped").text, "0");

    // Through a command that builds a script from its arguments.
    load("Toy");
    ASSERT_EQ(eval("proc toy_check_internal {revision project} { return [list $revision $project] }").code, TCL_OK);
    // The command is built as a list, so each word reaches toy_check unchanged. The one place
    // where the text is parsed again is the script that toy_check makes from its arguments.
    Tcl_Obj* const cmd = Tcl_NewListObj(0, nullptr);
    // A new object starts with no references. Holding one keeps the evaluation from freeing it
    // while it is in use.
    Tcl_IncrRefCount(cmd);
    for (char const* word : {"toy_check", "-revision", "\"; trap; \"[trap]$x\\", "proj"}) {
        Tcl_ListObjAppendElement(nullptr, cmd, Tcl_NewStringObj(word, -1));
    }
    ASSERT_EQ(Tcl_EvalObjEx(m_interp, cmd, 0), TCL_OK) << Tcl_GetStringResult(m_interp);
    Tcl_DecrRefCount(cmd);
    Tcl_Obj* revision = nullptr;
    // The procedure returns the revision first, hence index 0. The element belongs to the
    // interpreter's result, so it is read before the next script replaces that result.
    ASSERT_EQ(Tcl_ListObjIndex(m_interp, Tcl_GetObjResult(m_interp), 0, &revision), TCL_OK);
    ASSERT_NE(revision, nullptr);
    EXPECT_STREQ(Tcl_GetString(revision), "\"; trap; \"[trap]$x\\");
    // The counter was 0 before and has not been reset, so this covers the whole test.
    EXPECT_EQ(eval("set trapped").text, "0");
}

TEST_F(Atcl, OutputEvalPostAndPackageRequire) {
    atcl_tcl_output(m_interp, "a", false);
    // The last argument chooses between adding to the result and replacing it, and a null
    // interpreter stands for the current one. The "b" therefore lands behind the "a" in m_interp.
    atcl_tcl_output(nullptr, "b", true);
    EXPECT_STREQ(Tcl_GetStringResult(m_interp), "ab");
    // Replacing the result with a null text empties it.
    atcl_tcl_output(m_interp, nullptr, false);
    EXPECT_STREQ(Tcl_GetStringResult(m_interp), "");

    EXPECT_EQ(atcl_tcl_eval(m_interp, "set y 5", false), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(m_interp), "5");
    EXPECT_EQ(atcl_tcl_eval(m_interp, "error boom", false), TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(m_interp), "boom");
    // A null script is an error, not an empty script that succeeds.
    EXPECT_EQ(atcl_tcl_eval(m_interp, nullptr, false), TCL_ERROR);

    ASSERT_EQ(eval("set corner_file_list {{a 1} {b 2} {c 3}}").code, TCL_OK);
    // The old content must disappear on success and on failure alike.
    std::string result = "stale";
    EXPECT_EQ(atcl_post("llength $corner_file_list", true, result), TCL_OK);
    EXPECT_EQ(result, "3");
    // Element 1 of the list is {b 2}, and its element 0 is b.
    EXPECT_EQ(atcl_post("lindex [lindex $corner_file_list 1] 0", true, result), TCL_OK);
    EXPECT_EQ(result, "b");
    EXPECT_EQ(atcl_post("lindex $no_such_variable 0", true, result), TCL_ERROR);
    // On failure the string carries Tcl's own error message, so a caller has to look at the code
    // before using it as a value.
    EXPECT_EQ(result, "can't read \"no_such_variable\": no such variable");

    load("Toy");
    EXPECT_EQ(atcl_package_require(m_interp, "::velmora::toy", nullptr, true, true), TCL_OK);
    EXPECT_EQ(atcl_package_require(nullptr, "::velmora::toy", "1.0", true, true), TCL_OK);
    msg_capture_clear();
    // With these flags a missing package gives an error code and posts no message; the call with
    // both flags off posts exactly one.
    EXPECT_EQ(atcl_package_require(m_interp, "atcl_no_such_package", nullptr, true, true), TCL_ERROR);
    EXPECT_TRUE(msg_capture_messages().empty());
    EXPECT_EQ(atcl_package_require(m_interp, "atcl_no_such_package", nullptr, false, false), TCL_ERROR);
    auto const posted = msg_capture_messages();
    // The assertion keeps the following lines from reading the first message when there is none.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, MSG_KIND_ERROR);
    EXPECT_NE(posted[0].text.find("atcl_no_such_package"), std::string::npos);
}

// Set-up calls out of order answer 1 and say why; nothing is created.
TEST_F(Atcl, PackageSetupMisuseIsReported) {
    // A table of commands gives the procedure and the name in each row and is closed by an empty
    // row. The second table has a name but no procedure.
    ATCL_CALLBACK const rows[] = {{atcl_help_cmd, "atcl_test_help", nullptr}, {}};
    ATCL_CALLBACK const broken[] = {{nullptr, "atcl_test_nothing", nullptr}, {}};
    msg_capture_clear();
    // No set-up is open at this point, so the rows have no package to go to and there is nothing
    // to end.
    EXPECT_EQ(atcl_register_callbacks(rows), TCL_ERROR);
    EXPECT_EQ(atcl_end_package_setup(), TCL_ERROR);
    EXPECT_EQ(atcl_unregister_package(m_interp), TCL_ERROR);
    EXPECT_EQ(atcl_begin_package_setup(nullptr, "1.0", nullptr, nullptr, false), TCL_ERROR);
    // All four calls fail, but together they leave three messages. A change to which of them
    // report has to be matched here.
    EXPECT_EQ(msg_capture_messages().size(), 3u);

    // A row without procedure is refused; the others are created.
    EXPECT_EQ(atcl_begin_package_setup("atcl_test_pkg", "1.0", nullptr, nullptr, false), TCL_OK);
    // The refused row does not close the set-up, and the next table is still accepted. The failure
    // is remembered all the same: ending the set-up answers TCL_ERROR although the good command
    // was created.
    EXPECT_EQ(atcl_register_callbacks(broken), TCL_ERROR);
    EXPECT_EQ(atcl_register_callbacks(rows), TCL_OK);
    EXPECT_EQ(atcl_end_package_setup(), TCL_ERROR);
    // The package was named without a namespace, and its command is found below ::velmora.
    EXPECT_EQ(eval("info commands ::velmora::atcl_test_pkg::*").text, "::velmora::atcl_test_pkg::atcl_test_help");

    // Without an interpreter nothing can be created.
    atcl_set_interpreter(nullptr);
    // Opening the set-up and handing over the rows both succeed without an interpreter. The lack
    // of one shows when the set-up ends, which is where the commands are created.
    EXPECT_EQ(atcl_begin_package_setup("::velmora::atcl_test_other", "1.0", nullptr, nullptr, false), TCL_OK);
    EXPECT_EQ(atcl_register_callbacks(rows), TCL_OK);
    EXPECT_EQ(atcl_end_package_setup(), TCL_ERROR);
    atcl_set_interpreter(m_interp);
    // The failed set-up must not leave an empty namespace behind either.
    EXPECT_EQ(eval("namespace exists ::velmora::atcl_test_other").text, "0");
}

}  // namespace
