/*
 * Checks how command text becomes queued calls and what running those calls prints, returns and
 * leaves behind. The parser tests feed lines, single words, argv, Tcl words and script files to a
 * context and compare its queue with a compact text form of each call. The running tests go
 * through a fixture that keeps one context with a widget in it; each run parses its lines into a
 * new context on the same tracker, so objects and the current object carry over from run to run.
 * Settings such as the replay log name are static and outlive the contexts, so tests set them
 * before relying on them.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "ddb/dcalc/dcalc_tool_program_control.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_read_error.h"

using dcalc_tool_test::DCALC_TEST_TOOL_OBJECT;
using dcalc_tool_test::DCALC_TOOL_DIR_FIXTURE;
using dcalc_tool_test::stdout_of;
using STRINGS = std::vector<std::string>;

namespace {
// A call as "<id>-<name>: arg|arg".
std::string shown(const DCALC_TOOL_COMMAND_CALL& call) {
    std::string text = call.m_object_id + "-" + call.m_name + ":";
    // The first argument follows a blank and later ones a bar, so an empty argument still shows:
    // "-x: " holds one, "-x:" holds none, and two bars side by side mark an empty one in the
    // middle.
    for (std::size_t i = 0; i < call.m_arguments.size(); ++i) text += (i == 0 ? " " : "|") + call.m_arguments[i];
    return text;
}

// Reading the queue does not empty it, which lets a test look again after a refused read and see
// the same calls.
STRINGS queued(const DCALC_TOOL_COMMAND_CONTEXT& context) {
    STRINGS calls;
    for (const DCALC_TOOL_COMMAND_CALL& call : context.get_command_calls()) calls.push_back(shown(call));
    return calls;
}

// Printed for a word that starts with "&" but does not split into exactly an object and a command:
// "&a-b-c" gives three parts, "&x-" only one.
const std::string TWO_PART = "invalid command call format. needs to be &<object_name>-<command>\n";
}  // namespace

// ---------------------------------------------------------------- parsing
TEST(DcalcToolCommandParser, Lines) {
    struct CASE {
        std::string line;
        STRINGS calls;
        // Compared whole, so an empty text means the line is taken silently, even where words are
        // dropped as in "a b -c d".
        std::string printed;
    };
    // Quotes keep blanks together but do not stop a word from being a command: "-y" in quotes
    // starts a second call, and only the "#." mark makes it an argument. Empty quotes give no
    // argument at all, so an empty one must be written "#." too. A missing end quote drops the
    // whole line, the command word before it included, while a quote behind an unquoted "#" is
    // part of the comment and is not counted.
    const std::vector<CASE> cases = {
        {"-load a \"b c\" d", {"-load: a|b c|d"}, ""},
        {"-load \"b c\"", {"-load: b c"}, ""},
        {"-load \"b", {}, "miss-matched quotes in command"},
        {"-x 1 #note", {"-x: 1"}, ""},
        {"-x \"a # b\"", {"-x: a # b"}, ""},
        {"-x \"a # b", {}, "miss-matched quotes in command"},
        {"-x a # \"b", {"-x: a"}, ""},
        // The escapes between quotes: "#", the quote, the line ends, and the
        // mark of an argument (empty, or one that reads as a command word).
        {"-x \"a##b\" \"#\"\" \"#n#r\" \"#.\" \"#.-y\" \"#.&a-b\" \"#x\"", {"-x: a#b|\"|\n\r||-y|&a-b|#x"}, ""},
        {"-x \"\" a\"b\"c", {"-x: a|b|c"}, ""},
        {"-5 \"-y\"", {"-5:", "-y:"}, ""},
        {"&net1-get_pins &net1", {"&net1-get_pins: &net1"}, ""},
        {"&a--b", {"&a-b:"}, ""},
        {"-cmd\tx", {"-cmd: x"}, ""},
        {"\t-cmd x\r", {"-cmd: x"}, ""},
        {"-cmd \"a\tb\"\r", {"-cmd: a\tb"}, ""},
        {"a b -c d", {"-c: d"}, ""},
        {"-x a\\b >out.txt", {"-x: a\\b"}, ""},
        {"   ", {}, ""},
        {"# only a comment", {}, ""},
    };
    for (const CASE& c : cases) {
        // A new context for each row: calls pile up in the queue, and leading plain words would
        // otherwise join the last command of the row before.
        DCALC_TOOL_COMMAND_CONTEXT context;
        EXPECT_EQ(stdout_of([&] { context.parse_input_line(c.line); }), c.printed) << c.line;
        EXPECT_EQ(queued(context), c.calls) << c.line;
    }
}

// The parser remembers a rejected command word across lines. Both x on the same line and y on the
// next are dropped, where they would otherwise become arguments of -cmd, and the dropping ends at
// the next valid command word, -next.
TEST(DcalcToolCommandParser, ArgumentsAfterARejectedCommandWordAreDropped) {
    DCALC_TOOL_COMMAND_CONTEXT context;
    const std::string printed = stdout_of([&] {
        context.parse_input_line("-cmd a");
        context.parse_input_line("b");  // continues -cmd
        context.parse_input_line("&a-b-c x");
        context.parse_input_line("y");
        context.parse_input_line("-next z");
        context.parse_input_line("w");
        // A dash inside a word does not make it a command word; only a leading "-" or "&" does, so
        // this becomes the third argument of -next.
        context.parse_input_line("bad-word");
        context.parse_input_string("&x-");
        context.parse_input_string("v");
    });
    EXPECT_EQ(queued(context), (STRINGS{"-cmd: a|b", "-next: z|w|bad-word"}));
    EXPECT_EQ(printed, TWO_PART + "argument x dropped: it follows an invalid command word\n" +
                           "argument y dropped: it follows an invalid command word\n" + TWO_PART +
                           "argument v dropped: it follows an invalid command word\n");
}

TEST(DcalcToolCommandParser, CommandWords) {
    DCALC_TOOL_COMMAND_CONTEXT context;
    // The name is set beforehand to show that a refused word leaves the caller's call as it was.
    DCALC_TOOL_COMMAND_CALL call("kept");
    // A plain word is refused here, although parse_input_line takes the same word as an argument:
    // create_command accepts command words only.
    EXPECT_EQ(stdout_of([&] { EXPECT_FALSE(context.create_command("plain", call)); }),
              "invalid command call format. should be either -<command> <args> or &<object_name>-<command> <args>\n");
    EXPECT_EQ(stdout_of([&] { EXPECT_FALSE(context.create_command("&a-b-c", call)); }), TWO_PART);
    EXPECT_EQ(call.m_name, "kept");
    // A lone dash is accepted and gives a call with an empty name; the parser does not check that
    // a name is there.
    EXPECT_TRUE(context.create_command("-", call));
    EXPECT_EQ(shown(call), "-:");
    EXPECT_THROW(context.parse_input_string(nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(DcalcToolCommandParser, ProgramArgumentsAndTclWords) {
    DCALC_TOOL_COMMAND_CONTEXT context;
    // These words were split before they reach the context, so "a b" stays one argument and "#c"
    // is no comment. The program name in front is skipped.
    const char* argv[] = {"prog", "-cmd", "a b", "#c", "-d"};
    context.parse_command_line(5, argv);
    EXPECT_EQ(queued(context), (STRINGS{"-cmd: a b|#c", "-d:"}));

    DCALC_TOOL_COMMAND_CALL call;
    // Cleared by hand, so the true after the good words below can only have been set by
    // parse_tcl_command. Rejected words leave it false and the call without a name.
    call.m_success = false;
    const char* bad[] = {"dcalc_tool", "&a-b-c", "x"};
    stdout_of([&] { context.parse_tcl_command(3, bad, call); });
    EXPECT_EQ(shown(call), "-:");
    EXPECT_FALSE(call.m_success);
    const char* good[] = {"dcalc_tool", "&w-name", "a b", ">f"};
    context.parse_tcl_command(4, good, call);
    EXPECT_EQ(shown(call), "&w-name: a b");
    // The word starting with ">" is taken out of the arguments and kept as the output file,
    // without its mark.
    EXPECT_EQ(call.m_output_file, "f");
    EXPECT_TRUE(call.m_success);
}

// Adds nothing to the fixture. It needs a suite name of its own because googletest does not let
// TEST and TEST_F share one.
class DcalcToolCommandParserFile : public DCALC_TOOL_DIR_FIXTURE {};

TEST_F(DcalcToolCommandParserFile, ScriptFiles) {
    // Covers the joints between lines: words before the first command are dropped, b continues
    // -cmd from the line above, the blank line changes nothing, and the last line counts without a
    // line end.
    write_file("s.do", "args before any command\n-cmd a\nb\n\n-other \"x y\"");
    DCALC_TOOL_COMMAND_CONTEXT context;
    EXPECT_TRUE(context.parse_script_file("s.do"));
    EXPECT_EQ(queued(context), (STRINGS{"-cmd: a|b", "-other: x y"}));
    // A file that cannot be read to its end is the read error and queues
    // nothing of it (the hostile paths: dcalc_tool_bad_files_test.cpp).
    write_file("cut.do", "-queued_before_the_long_line\n-x " + std::string(std::size_t(2) << 20, 'x'));
    // A NUL byte would cut a word silently ("out\0.txt" read as "out").
    write_file("nul.do", std::string("-queued_before\n-dump_to_file out\0.txt\n", 38));
    for (const auto& [file, text] : std::vector<std::pair<std::string, std::string>>{
             {"missing.do", "Cannot read missing.do: can't open file: missing.do: No such file or directory"},
             {"cut.do", "Cannot read cut.do at line 2: line longer than 1048576 bytes"},
             {"nul.do", "Cannot read nul.do at line 2: NUL byte in the line"}}) {
        try {
            context.parse_script_file(file.c_str());
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining files are still tried.
            ADD_FAILURE() << file << " was read";
        } catch (const MSG_READ_ERROR_EXCEPTION& e) {
            EXPECT_EQ(e.what(), text);
        }
    }
    EXPECT_EQ(queued(context), (STRINGS{"-cmd: a|b", "-other: x y"}));
}

// ---------------------------------------------------------------- running
class DcalcToolCommandContext : public DCALC_TOOL_DIR_FIXTURE {
  protected:
    void SetUp() override {
        DCALC_TOOL_DIR_FIXTURE::SetUp();
        widget = new DCALC_TEST_TOOL_OBJECT("root_widget");
        // The id is set before the object is added, so that the lines of a run can address it as
        // &w.
        widget->set_id("&w");
        ASSERT_TRUE(context.add_context(widget));
    }
    // Parses the lines into a new context sharing the tracker and runs them;
    // the standard output.
    std::string run(const std::string& lines) {
        // All lines are parsed before the first command runs. The result is assigned only when
        // execute returns, so after a run that throws it still holds the value of the run before.
        return stdout_of([&] {
            DCALC_TOOL_COMMAND_CONTEXT run_context(context.get_tracker());
            std::istringstream in(lines);
            std::string line;
            while (std::getline(in, line)) run_context.parse_input_line(line);
            result = run_context.execute();
        });
    }
    static bool ends_with(const std::string& text, const std::string& end) {
        // The size test must come first: the subtraction is unsigned, and for a text shorter than
        // the end it would wrap to a huge position, on which compare throws.
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    DCALC_OBJECT_CONTEXT_TRACKER& tracker() { return *context.get_tracker(); }

    DCALC_TOOL_COMMAND_CONTEXT context;
    DCALC_TEST_TOOL_OBJECT* widget = nullptr;
    // What the last completed run returned: the object its commands ended on, or null when an exit
    // command stopped it.
    DCALC_TOOL_OBJECT* result = nullptr;
};

TEST_F(DcalcToolCommandContext, ChainsObjects) {
    EXPECT_EQ(run("-make child\n-fail\n-name\n-out x >out.txt"),
              "&1\n"
              "command: fail had 1 errors\nError 1: failed on purpose\n\n"
              "child\n");
    // The new object is the id's only output, the tracker's current object and
    // the target of the next calls; the failed call left it current.
    ASSERT_NE(result, nullptr);
    // The redirection belongs to its own call only: x goes to out.txt, while the outputs of -make
    // and -name stay on standard output.
    EXPECT_EQ(result->get_id(), "&1");
    EXPECT_EQ(tracker().current(), result);
    EXPECT_EQ(read_file("out.txt"), "x\n");
}

TEST_F(DcalcToolCommandContext, Targets) {
    // The failed lookup of &nope does not move the target, so the third command, which names no
    // object, still goes to &w.
    const std::string printed = run("&w-name\n&nope-name\n-nothing_declares_this");
    EXPECT_NE(printed.find("root_widget\n"), std::string::npos);
    EXPECT_NE(printed.find("Error 1: Object &nope does not exist in memory. Valid object ids:\n "), std::string::npos);
    EXPECT_NE(printed.find("&w\n"), std::string::npos);
    EXPECT_NE(printed.find("&0\n"), std::string::npos);
    // A name no table declares is said with the object it went to.
    EXPECT_NE(printed.find("command: nothing_declares_this had 1 errors\n"
                           "Error 1: unknown command -nothing_declares_this: object &w (WIDGET) has no command "
                           "nothing_declares_this and it is no global command; -help lists the commands (names are "
                           "exact)\nError: command (nothing_declares_this) returned NULL\n\n"),
              std::string::npos);
    EXPECT_EQ(result, widget);
}

TEST_F(DcalcToolCommandContext, FailuresOnTheTargetAreNotOfferedToTheUtilityObject) {
    // The utility object shares the base commands: a failed is_type must not
    // be tried there again (a second error naming UTIL).
    EXPECT_EQ(run("-is_type PIN"),
              "command: is_type had 1 errors\nError 1: Expecting object type PIN, but object is of type WIDGET\n\n");
    // The command is declared as <a> [<b>=dflt]. With no arguments given, b falls back to its
    // default, and the warning shows that default rather than the argument's name; the missing a
    // is the one error.
    EXPECT_EQ(run("-need"),
              "[WARNING] argument: dflt using default value\ncommand: need had 1 errors\nError 1: argument: a is not "
              "optional\n\n");
    // Commands the target does not declare are the utility object's; the
    // object context stays on the target.
    EXPECT_EQ(run("-echo a -msg b"), "a\nMSG: b\n");
    EXPECT_EQ(result, widget);
}

TEST_F(DcalcToolCommandContext, ExitCommandsStopTheRun) {
    for (const char* exit_word : {"-EXIT", "-Quit", "-q"}) {
        EXPECT_EQ(run(std::string("-out a ") + exit_word + " -out b"), "a\n") << exit_word;
        // A run without an exit command returns its current object, so null tells the caller that
        // an exit was met.
        EXPECT_EQ(result, nullptr);
    }
    // An exit inside a script ends that script and also makes the -script call fail, with the exit
    // word and its line in the error.
    write_file("s.do", "-out first\n-exit\n-out never\n");
    EXPECT_EQ(
        run("-script s.do"),
        "first\ncommand: script had 1 errors\nError 1: \nError: command (script) returned NULL\nscript s.do ended "
        "at its exit command -exit on line 2: an exit command ends the script it stands in, and the script's "
        "lines after it do not run\n\n");
}

TEST_F(DcalcToolCommandContext, ContextCommands) {
    // The flag is static, so it is set here rather than taken as some earlier test left it. While
    // it is off, a failed call does not stop the calls after it, which the run of three failures
    // below relies on.
    DCALC_TOOL_COMMAND_CONTEXT::s_m_ie_on_error = false;
    EXPECT_EQ(run("-ie_on_error maybe"),
              "command: ie_on_error had 1 errors\nError 1: \nError: command (ie_on_error) returned NULL\n\n\n");
    EXPECT_FALSE(DCALC_TOOL_COMMAND_CONTEXT::s_m_ie_on_error);
    EXPECT_EQ(
        run("-ie_on_error -report -script a b"),
        "command: ie_on_error had 1 errors\nError 1: argument: 0/1 is not optional\n\n"
        "command: report had 1 errors\nError 1: command: -report requires 1 argument, The tag to used to "
        "submit the messages. e.g. PARASITICS \n\n\n"
        "command: script had 1 errors\nError 1: script takes 1 argument (<script_file>), given 2; left over: b\n\n");
    // Set in one run and felt in the next: the context that ran this is gone by then, but the
    // static flag stays.
    run("-ie_on_error TRUE");
    EXPECT_TRUE(DCALC_TOOL_COMMAND_CONTEXT::s_m_ie_on_error);
    try {
        run("-fail");
        ADD_FAILURE() << "no internal error";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.get_condition_text(), "Command returned an error code. Turn ie_on_error off to prevent this IE");
    }
}

TEST_F(DcalcToolCommandContext, Help) {
    const std::string printed = run("-help");
    // Compared with 0, not with npos: the help must begin with this section. The parts checked
    // below may stand anywhere in the text.
    EXPECT_EQ(printed.find("\t\t**Flow Control**\n\t\t-die\n\t\t\tforce an IE\n"), 0u) << printed;
    for (const char* part : {"\t\t-help [<command_name>]\n", "\n\t\t**Global Scoped Functions**\n",
                             "\t\t-create_db <db_file>\n\t\t\tcreate database from text (format {key=value}{...)\n",
                             "\t\t-ls [<filter>=*]\n", "\n\t\t**Base Object Members**\n", "\t\t-set_id <object_name>\n",
                             "\n\t\t**Derived Object Members**\n", "\t\t-need <a> [<b>=dflt]\n"}) {
        EXPECT_NE(printed.find(part), std::string::npos) << part;
    }
    // The optional filter was left out, so its empty default is reported after the help text.
    // Naming a command, as in the next check, gives only that command's help and no warning.
    EXPECT_TRUE(
        ends_with(printed, "\t\t-throw_stof\n\t\t\ta number that is none\n[WARNING] argument:  using default value\n"))
        << printed;
    EXPECT_EQ(run("-help make"), "\tmake: a new widget\narguments:\n\t -name: \n\n");
}

TEST_F(DcalcToolCommandContext, Prompt) {
    // The blank line is passed over, and -q ends the prompt but not the run around it: the queued
    // -name still executes, on the object made inside the prompt, and prints p.
    std::istringstream in("-out a\n-make p\n\n-q\n-out never\n");
    // std::cin keeps only a pointer to the buffer, so the saved one must be put back before the
    // string stream goes out of scope.
    std::streambuf* saved = std::cin.rdbuf(in.rdbuf());
    const std::string printed = run("-prompt\n-name");
    std::cin.rdbuf(saved);
    EXPECT_EQ(printed, "a\n&1\np\n");
    // The end of standard input ends the prompt too.
    std::istringstream empty("");
    // Setting the buffer also clears the state of std::cin, so an end of input met by one prompt
    // does not end the next one at once.
    saved = std::cin.rdbuf(empty.rdbuf());
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(context.process_prompt(widget), widget); }), "");
    std::cin.rdbuf(saved);
    // A line that deletes the prompt's last object and then exits ends the
    // prompt on the current object, not on the deleted one.
    std::istringstream deleting("-make q\n-delete &2 -q\n");
    // The current object at this point is still p from the first prompt, since the tracker is
    // shared. The new object q gets &2, is deleted, and -name then answers p.
    saved = std::cin.rdbuf(deleting.rdbuf());
    const std::string after_delete = run("-prompt\n-name");
    std::cin.rdbuf(saved);
    EXPECT_EQ(after_delete, "&2\np\n");
}

TEST_F(DcalcToolCommandContext, Exceptions) {
    // A persistence failure is posted; on a call that is still successful it
    // is the internal error. Other exceptions pass on to the caller.
    EXPECT_THROW(run("-throw_pdb"), MSG_INTERNAL_ERROR_EXCEPTION);
    // The standard exception leaves execute with its own type, so code that runs commands has to
    // expect more than the message classes' exceptions.
    EXPECT_THROW(run("-throw_stof"), std::invalid_argument);
}

// ---------------------------------------------------------------- history and replay log
TEST_F(DcalcToolCommandContext, ReplayLog) {
    // Some command of this process has been logged already (the header is
    // another test's, in a fresh process): this log is appended to.
    DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file = "";
    dcalc_tool_program_control().log_command(DCALC_TOOL_COMMAND_CALL("earlier"));
    const std::size_t before = dcalc_tool_program_control().get_history().size();
    DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file = "replay.do";
    // Three of the six calls are recorded: -out, the failing &nope-out and -name. -help, -history
    // and -set_replay_log are not. The output file is left out of the logged line, and -name
    // already goes to the new log.
    run("-out \"a b\" c >o.txt\n&nope-out x\n-help\n-history\n-set_replay_log second.do\n-name");
    EXPECT_EQ(read_file("replay.do"), "-out \"a b\" c\n&nope-out x\n");
    EXPECT_EQ(read_file("second.do"), "-name\n");
    EXPECT_EQ(read_file("o.txt"), "a b\nc\n");
    EXPECT_EQ(dcalc_tool_program_control().get_history().size(), before + 3);

    // The log replays: the argument with a blank is one word again. With the
    // log off, commands reach the history only.
    DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file = "";
    EXPECT_EQ(run("-script replay.do").find("a b\nc\n"), 0u);
    // The three from before plus the two replayed calls; -script itself is not recorded.
    EXPECT_EQ(dcalc_tool_program_control().get_history().size(), before + 5);
    const std::string history = run("-history");
    // The history shows arguments without quotes, so "a b" and c read as three words there. Only
    // the log file keeps the form that can be replayed.
    EXPECT_TRUE(ends_with(history, "\t-out a b c\n\t&nope-out x\n\t-name\n\t-out a b c\n\t&nope-out x\n")) << history;

    // A call that failed before it was logged stands commented out.
    DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file = "replay.do";
    // With no name the logged line is "-" behind a "#", which the parser takes as a comment, so a
    // replay passes over it. Going back to replay.do appends to what it already holds.
    DCALC_TOOL_COMMAND_CALL unnamed;
    unnamed.m_success = false;
    stdout_of([&] { context.process_cmd(unnamed, nullptr); });
    EXPECT_TRUE(ends_with(read_file("replay.do"), "&nope-out x\n#-\n"));
}

TEST_F(DcalcToolCommandContext, ReplayLogHeader) {
    // A fresh process: the first logged command starts the file with the header.
    const std::string saved_style = GTEST_FLAG_GET(death_test_style);
    // In this style googletest starts the test program again for the child, so no command has been
    // logged there yet. A plain fork would inherit what earlier tests had logged, and the header
    // would not be written.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The comparison is passed on as the exit code because a failed expectation inside the child
    // would not reach the parent. The old content shows that the first logged command replaces the
    // file instead of appending.
    EXPECT_EXIT(
        {
            write_file("dcalc_tool_replay.do", "old\n");
            DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file = "dcalc_tool_replay.do";
            run("-out a");
            exit_child(read_file("dcalc_tool_replay.do") == "### dcalc_netlist v1.0 - Date: NA - NA\n-out a\n");
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, saved_style);
}
