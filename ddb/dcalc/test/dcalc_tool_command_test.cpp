/*
 * These tests pin down how a tool command is parsed, checked, reported and looked up. A call
 * object collects words, errors, warnings and outputs; a database holds declarations and checks a
 * call against them, writing defaults and errors back into the same call. The cases therefore
 * build a call, pass it through the database or one of its own methods, and then read its public
 * fields. The last test takes the real command tables, declares them into a fresh database and
 * compares the names, the handlers and the printed help. Expected texts are compared in full in
 * nearly all cases, so a change of wording, tab or line end in a message shows up here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_command_db.h"
#include "ddb/dcalc/dcalc_tool_command_table.h"
#include "ddb/dcalc/dcalc_tool_object_collection.h"
#include "ddb/dcalc/dcalc_tool_object_instance.h"
#include "ddb/dcalc/dcalc_tool_object_netlist.h"
#include "ddb/dcalc/dcalc_tool_object_netlist_builder.h"
#include "ddb/dcalc/dcalc_tool_object_netlist_mgr.h"
#include "ddb/dcalc/dcalc_tool_object_timing_arcs.h"
#include "ddb/dcalc/dcalc_tool_object_util.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"
#include "platform/msg/msg_internal_error.h"

using dcalc_tool_test::DCALC_TOOL_DIR_FIXTURE;
using dcalc_tool_test::stdout_of;
using STRINGS = std::vector<std::string>;

namespace {
// The null third argument means there is no default, which is what makes the argument mandatory.
DCALC_TOOL_COMMAND_ARG required(const char* name) { return DCALC_TOOL_COMMAND_ARG(name, nullptr, nullptr); }
// Any non-null value makes the argument optional, and an empty string counts as a value: "two"
// below is filled with "1" and "".
DCALC_TOOL_COMMAND_ARG defaulted(const char* name, const char* value) {
    return DCALC_TOOL_COMMAND_ARG(name, nullptr, value);
}
}  // namespace

// ---------------------------------------------------------------- command calls
TEST(DcalcToolCommandCall, WordsAndOutputFile) {
    struct CASE {
        STRINGS words;
        STRINGS arguments;
        std::string output_file;
        bool append;
        STRINGS errors;
    };
    // The first case stops at the redirection: b is reported and not stored. In the second, a bare
    // ">" names no file, so it is dropped without an error and x stays an ordinary argument. In
    // the third, the double sign sets the append flag and is stripped from the file name.
    const std::vector<CASE> cases = {
        {{"a", ">out.txt", "b"}, {"a"}, "out.txt", false, {"Argument b found after file pipe argument"}},
        {{">", "x"}, {"x"}, "", false, {}},
        {{">>log.txt"}, {}, "log.txt", true, {}},
    };
    for (const CASE& c : cases) {
        DCALC_TOOL_COMMAND_CALL call("cmd");
        for (const std::string& w : c.words) call.add_argument(w.c_str());
        EXPECT_EQ(call.m_arguments, c.arguments) << c.words[0];
        EXPECT_EQ(call.m_output_file, c.output_file);
        EXPECT_EQ(call.m_append, c.append);
        EXPECT_EQ(call.m_errors, c.errors);
        // Success is tied to the error list: a call starts out successful and a recorded error
        // clears the flag.
        EXPECT_EQ(call.m_success, c.errors.empty());
    }
}

TEST(DcalcToolCommandCall, ArgumentPositions) {
    // A null among the constructor's words is skipped and leaves no gap, so b lands at position 1.
    DCALC_TOOL_COMMAND_CALL call("cmd", "a", nullptr, "b");
    EXPECT_EQ(call.m_arguments, (STRINGS{"a", "b"}));
    // Setting past the end pads with empty strings: from two arguments, index 3 gives a, b, "" and
    // d. A null value then leaves position 0 as it was.
    call.set_argument(3, "d");
    call.set_argument(0, nullptr);
    EXPECT_EQ(call.m_arguments, (STRINGS{"a", "b", "", "d"}));
    EXPECT_STREQ(call.get_argument(3), "d");
    // Both ends are range-checked: with four arguments, index 4 and index -1 give null.
    EXPECT_EQ(call.get_argument(4), nullptr);
    EXPECT_EQ(call.get_argument(-1), nullptr);
}

TEST(DcalcToolCommandCall, RecordedTextsAndErrorReport) {
    DCALC_TOOL_COMMAND_CALL call("cmd");
    call.add_warning("w %d", 1);
    // The percent sign comes in as data for %s, so it is printed as it stands and not read as a
    // format.
    call.add_output("%s", "100%");
    // Warnings and outputs leave the success flag alone.
    EXPECT_TRUE(call.m_success);
    EXPECT_EQ(call.get_errors(), "command: cmd had 0 errors\n");
    call.add_error("first %s", "x");
    // Formatted text has an upper limit: 6000 characters come out as 4999, cut without a further
    // error.
    call.add_error("%s", std::string(6000, 'e').c_str());
    EXPECT_FALSE(call.m_success);
    EXPECT_EQ(call.m_errors[1].size(), 4999u);
    // The long text is swapped for a short one so that the whole report can be compared; the count
    // and numbering come from the list itself.
    call.m_errors[1] = "second";
    EXPECT_EQ(call.get_errors(), "command: cmd had 2 errors\nError 1: first x\nError 2: second\n");
    // Warnings are printed ahead of outputs and carry a tag. The two recorded errors do not
    // appear, as they belong to the error report.
    EXPECT_EQ(stdout_of([&] { call.print_output(); }), "[WARNING] w 1\n100%\n");
}

// An empty list of valid values accepts nothing at this level; it does not mean that any value is
// allowed.
TEST(DcalcToolCommandCall, VerifyAgainstValidValues) {
    DCALC_TOOL_COMMAND_CALL call("cmd", "c");
    EXPECT_TRUE(call.verify_arg(0, STRINGS{"b", "c"}));
    EXPECT_FALSE(call.verify_arg(0, STRINGS{"b", "a"}));
    EXPECT_FALSE(call.verify_arg(0, STRINGS{}));
    // Three checks leave two errors, since the passing one records none. The values are listed in
    // the order given, b before a, and the empty list ends after the blank.
    EXPECT_EQ(call.m_errors, (STRINGS{"arg value: c not valid. must be one of the following...\n b\na\n",
                                      "arg value: c not valid. must be one of the following...\n "}));
}

// A failed call is echoed behind a "#", a call with an object id has that id before the dash, and
// the redirection word is not echoed.
TEST(DcalcToolCommandCall, EchoForms) {
    DCALC_TOOL_COMMAND_CALL failed("get_pins", "a", ">out.txt");
    failed.add_error("x");
    DCALC_TOOL_COMMAND_CALL named("get_pins", "a b", "c");
    named.m_object_id = "&net1";
    char* text = nullptr;
    std::size_t size = 0;
    // The buffer belongs to the caller, and its pointer and size are dependable only after a flush
    // or close, so the stream is closed before the text is read and the buffer freed last.
    std::FILE* stream = open_memstream(&text, &size);
    failed.echo_command(stream);
    named.echo_command(stream);
    std::fclose(stream);
    // The stream form (the replay log) keeps an argument with a blank one word.
    EXPECT_EQ(std::string(text), "#-get_pins a\n&net1-get_pins \"a b\" c\n");
    std::free(text);
    // The console form starts with a tab and does not quote, so "a b" can no longer be told from
    // two arguments.
    EXPECT_EQ(stdout_of([&] {
                  failed.echo_command();
                  named.echo_command();
              }),
              "#\t-get_pins a\n\t&net1-get_pins a b c\n");
}

class DcalcToolCommandCallFile : public DCALC_TOOL_DIR_FIXTURE {};

TEST_F(DcalcToolCommandCallFile, DumpToFile) {
    DCALC_TOOL_COMMAND_CALL none("cmd");
    none.add_output("x");
    // Without a redirection nothing is written. The false result is not a failure here: the call
    // stays successful.
    EXPECT_FALSE(none.dump_to_file());
    EXPECT_TRUE(none.m_success);

    write_file("out.txt", "old\n");
    DCALC_TOOL_COMMAND_CALL appending("cmd", ">>out.txt");
    // Only outputs reach the file; the expected content has o1 and no trace of this warning.
    appending.add_warning("not written");
    appending.add_output("o1");
    EXPECT_TRUE(appending.dump_to_file());
    EXPECT_EQ(read_file("out.txt"), "old\no1\n");

    // A call that failed leaves the file as it was.
    for (const char* redirection : {">out.txt", ">>out.txt"}) {
        // Both forms are tried because a plain redirection would lose the old content if the file
        // were opened before the error check.
        DCALC_TOOL_COMMAND_CALL failed("cmd", redirection);
        failed.add_output("o3");
        failed.add_error("e1");
        EXPECT_FALSE(failed.dump_to_file()) << redirection;
        EXPECT_EQ(read_file("out.txt"), "old\no1\n") << redirection;
    }

    DCALC_TOOL_COMMAND_CALL rewriting("cmd", ">out.txt");
    rewriting.add_output("o2");
    EXPECT_TRUE(rewriting.dump_to_file());
    EXPECT_EQ(read_file("out.txt"), "o2\n");

    DCALC_TOOL_COMMAND_CALL unwritable("cmd", ">no/such/dir/out.txt");
    // Here false does mean failure, and the error with the system's reason tells it apart from a
    // call that has no redirection.
    EXPECT_FALSE(unwritable.dump_to_file());
    EXPECT_EQ(unwritable.m_errors,
              (STRINGS{"Could not open file no/such/dir/out.txt for output: No such file or directory"}));
}

// ---------------------------------------------------------------- command databases
TEST(DcalcToolCommandDb, UnknownNamesAreNotAnswered) {
    DCALC_TOOL_COMMAND_DB db;
    db.create_command("name", "help");
    DCALC_TOOL_COMMAND_CALL upper("NAME");
    // Names are case-sensitive. An unknown name returns false but leaves the call without an
    // error, so a caller can tell "not mine" from "refused" and may ask another database.
    EXPECT_FALSE(db.pre_process_cmd(upper));
    EXPECT_TRUE(upper.m_success);
    EXPECT_TRUE(upper.m_errors.empty());
    EXPECT_EQ(db.get_command("Name"), nullptr);
}

TEST(DcalcToolCommandDb, ArgumentChecks) {
    DCALC_TOOL_COMMAND_DB db;
    DCALC_TOOL_COMMAND_ARG mode = required("mode");
    mode.add_argv("a");
    mode.add_argv("b");
    // The repeated value is deliberate: values added one by one keep their order and duplicates,
    // as the expected list a, b, a shows.
    mode.add_argv("a");
    db.add_command("pick", "", mode);
    db.add_command("two", "", defaulted("x", "1"), defaulted("y", ""));
    db.add_command("mixed", "", required("first"), defaulted("second", "dflt"));
    db.add_command("four", "", required("p"), required("q"), required("r"), required("s"));
    // Commands that read further arguments themselves: two more, or any number.
    db.add_command("more", "", required("p"), defaulted("q", ""))->m_more = {"r", "s"};
    db.create_command("none", "");
    // No argument is declared, yet the any-number marker lifts the upper limit, so three words
    // pass.
    db.create_command("any", "")->m_more = {"file", DCALC_TOOL_ANY_MORE};

    struct CASE {
        const char* name;
        STRINGS args;
        bool ok;
        // Checking changes the call: defaults are appended, and a missing required argument holds
        // its place as an empty string. "mixed" without words becomes "" and "dflt", so the
        // default is filled in although the call fails.
        STRINGS arguments_after;
        STRINGS errors;
        STRINGS warnings;
    };
    // The limit is the declared arguments plus the further ones: "more" has p and q plus r and s,
    // so four words pass and the fifth is left over. Its message says "at most" because q may be
    // omitted. Default warnings quote the value, not the argument's name.
    const std::vector<CASE> cases = {
        {"pick", {}, false, {}, {"argument: mode is not optional. must be one of the following...\n a\nb\na\n"}, {}},
        {"pick", {"a"}, true, {"a"}, {}, {}},
        {"pick", {"c"}, false, {"c"}, {"arg value: c not valid. must be one of the following...\n a\nb\n"}, {}},
        {"two", {}, true, {"1", ""}, {}, {"argument: 1 using default value", "argument:  using default value"}},
        {"mixed", {}, false, {"", "dflt"}, {"argument: first is not optional"}, {"argument: dflt using default value"}},
        // More arguments than a command reads fail, naming what was left over.
        {"four",
         {"1", "2", "3", "4", "5", "6"},
         false,
         {"1", "2", "3", "4", "5", "6"},
         {"four takes 4 arguments (<p> <q> <r> <s>), given 6; left over: 5 6"},
         {}},
        {"more", {"1", "2", "3", "4"}, true, {"1", "2", "3", "4"}, {}, {}},
        {"more",
         {"1", "2", "3", "4", "5"},
         false,
         {"1", "2", "3", "4", "5"},
         {"more takes at most 4 arguments (<p> [<q>] <r> <s>), given 5; left over: 5"},
         {}},
        {"none", {"x"}, false, {"x"}, {"none takes no arguments, given 1; left over: x"}, {}},
        {"any", {"a", "b", "c"}, true, {"a", "b", "c"}, {}, {}},
    };
    for (const CASE& c : cases) {
        DCALC_TOOL_COMMAND_CALL call(c.name);
        for (const std::string& a : c.args) call.add_argument(a.c_str());
        EXPECT_EQ(db.pre_process_cmd(call), c.ok) << c.name;
        EXPECT_EQ(call.m_arguments, c.arguments_after) << c.name;
        EXPECT_EQ(call.m_errors, c.errors) << c.name;
        EXPECT_EQ(call.m_warnings, c.warnings) << c.name;
    }
}

TEST(DcalcToolCommandDb, DeclarationChanges) {
    DCALC_TOOL_COMMAND_DB db;
    db.create_command("cmd", "");
    db.add_argument("cmd", required("r"));
    // Giving a value to an argument declared as required does not make it optional: the call below
    // still fails for lack of r.
    db.set_default_argv("cmd", 0, "x");
    DCALC_TOOL_COMMAND_CALL still_required("cmd");
    EXPECT_FALSE(db.pre_process_cmd(still_required));
    EXPECT_EQ(still_required.m_errors, (STRINGS{"argument: r is not optional"}));

    db.set_valid_args("cmd", 0, {"zeta", "alpha", "mid"});
    // Values set as a list are stored sorted, unlike those added one by one with add_argv.
    EXPECT_EQ(db.get_command("cmd")->get_arg(0).m_valid_values, (STRINGS{"alpha", "mid", "zeta"}));
    DCALC_TOOL_COMMAND_CALL outside("cmd", "beta");
    EXPECT_FALSE(db.pre_process_cmd(outside));

    EXPECT_TRUE(db.flow_control("loop", "")->m_is_flow_control);
    EXPECT_TRUE(db.is_flow_control(DCALC_TOOL_COMMAND_CALL("loop")));
    EXPECT_FALSE(db.is_flow_control(DCALC_TOOL_COMMAND_CALL("cmd")));

    // The command is asked directly here, because a lookup by name in the database would never
    // bring it a call named "other".
    DCALC_TOOL_COMMAND_CALL misnamed("other");
    EXPECT_FALSE(db.get_command("cmd")->pre_process_cmd(misnamed));
    EXPECT_EQ(misnamed.m_errors, (STRINGS{"\tcommand (cmd) should never be called by other\n"}));
}

// A bad declaration is a programming error and throws, whereas a user's bad call is recorded on
// the call. Covered are a duplicate name, an unknown command, an argument index that does not
// exist and a null argument name.
TEST(DcalcToolCommandDb, MalformedDeclarationsAreInternalErrors) {
    DCALC_TOOL_COMMAND_DB db;
    db.create_command("cmd", "");
    EXPECT_THROW(db.create_command("cmd", ""), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(db.add_argument("none", required("a")), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(db.set_valid_args("none", 0, {}), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(db.set_valid_args("cmd", 0, {}), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(DCALC_TOOL_COMMAND_ARG(nullptr, nullptr, nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(DcalcToolCommandDb, Help) {
    DCALC_TOOL_COMMAND_DB db;
    db.add_command("zoo", "animals", DCALC_TOOL_COMMAND_ARG("kind", "which one", nullptr), required("n"));
    // Null help is taken as empty: the full list then has no help line, and the single-command
    // form prints nothing after the colon.
    db.create_command("apple", nullptr);
    db.add_command("mix", "defaults", DCALC_TOOL_COMMAND_ARG("level", nullptr, "3"),
                   DCALC_TOOL_COMMAND_ARG("tag", nullptr, ""));
    // Every command in name order with its arguments (defaulted ones in
    // brackets) and, when it has one, its help.
    EXPECT_EQ(stdout_of([&] { db.print_help(nullptr); }),
              "\t\t-apple\n"
              "\t\t-mix [<level>=3] [<tag>]\n\t\t\tdefaults\n"
              "\t\t-zoo <kind> <n>\n\t\t\tanimals\n");
    // The single-command form describes the arguments one per line; n has no help text, so its
    // line ends after the colon and blank.
    EXPECT_EQ(stdout_of([&] { db.print_help("zoo"); }), "\tzoo: animals\narguments:\n\t -kind: which one\n\t -n: \n\n");
    EXPECT_EQ(stdout_of([&] { db.print_help("apple"); }), "\tapple: \narguments:\n\n");
    // An unknown name prints nothing at all, not even a message.
    EXPECT_EQ(stdout_of([&] { db.print_help("pear"); }), "");
    DCALC_TOOL_COMMAND_DB empty;
    EXPECT_EQ(stdout_of([&] { empty.print_help(nullptr); }), "");
}

// ---------------------------------------------------------------- command tables
// Every command a class declares reaches a handler, but for the few it
// declares without one (answered as unknown names are); the full help shows
// each command with all its arguments.
TEST(DcalcToolCommandTable, EveryDeclaredCommandDispatchesAndHelpListsItsArguments) {
    struct CASE {
        const char* owner;
        const DCALC_TOOL_COMMAND_LIST& table;
        // Names expected to have no handler; they must still be declared and appear in the help.
        std::set<std::string> declared_only;
        // An object of the class, where one is cheap to make: it declares its table.
        std::function<std::unique_ptr<DCALC_TOOL_OBJECT>()> make;
    };
    const CASE cases[] = {
        {"context", DCALC_TOOL_COMMAND_CONTEXT::command_table(), {}, nullptr},
        {"base", DCALC_TOOL_OBJECT::base_command_table(), {}, nullptr},
        {"UTIL",
         DCALC_TOOL_OBJECT_UTIL::command_table(),
         {},
         [] { return std::make_unique<DCALC_TOOL_OBJECT_UTIL>(); }},
        {"COLLECTION",
         DCALC_TOOL_OBJECT_COLLECTION::command_table(),
         {},
         [] { return std::make_unique<DCALC_TOOL_OBJECT_COLLECTION>(); }},
        {"TIMING_DB", DCALC_TOOL_OBJECT_TIMING_DB::command_table(), {}, nullptr},
        {"LIBERTY_DB",
         DCALC_TOOL_OBJECT_LIBERTY_DB::command_table(),
         {},
         [] { return std::make_unique<DCALC_TOOL_OBJECT_LIBERTY_DB>(new DCALC_LIBERTY_DB_MGR); }},
        {"INSTANCE", DCALC_TOOL_OBJECT_INSTANCE::command_table(), {}, nullptr},
        {"PIN", DCALC_TOOL_OBJECT_PIN::command_table(), {}, nullptr},
        {"ARC", DCALC_TOOL_OBJECT_ARC::command_table(), {"debug_arc"}, nullptr},
        {"NETLIST", DCALC_TOOL_OBJECT_NETLIST::command_table(), {}, nullptr},
        {"NETLIST_MANAGER", DCALC_TOOL_OBJECT_NETLIST_MANAGER::command_table(), {"build_model", "parse_lib"}, nullptr},
        {"NETLIST_BUILDER",
         DCALC_TOOL_OBJECT_NETLIST_BUILDER::command_table(),
         {"add_build_msg", "set_reference_operating_condition"},
         nullptr},
        {"TIMING_ARCS", DCALC_TOOL_OBJECT_TIMING_ARCS::command_table(), {"get_summary"}, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.owner);
        DCALC_TOOL_COMMAND_DB db;
        c.table.declare(db);
        // Null where the case has no maker; the check on the object's own commands is then
        // skipped.
        const std::unique_ptr<DCALC_TOOL_OBJECT> object = c.make ? c.make() : nullptr;
        const std::string help = stdout_of([&] { db.print_help(nullptr); });
        std::set<std::string> undispatched;
        for (const std::string& name : c.table.get_names()) {
            const DCALC_TOOL_COMMAND* command = db.get_command(name.c_str());
            // Fatal, because the pointer is dereferenced further down.
            ASSERT_NE(command, nullptr) << name;
            if (!c.table.dispatches(name)) undispatched.insert(name);
            if (object != nullptr) {
                EXPECT_NE(object->get_derived_commands().get_command(name.c_str()), nullptr) << name;
            }
            // The command's entry: its name, then every argument on the same line.
            const std::size_t at = help.find("\t\t-" + name + (command->m_args.empty() ? "\n" : " <"));
            // The character after the name keeps get_pin from matching get_pins. It is a line end
            // without arguments, "<" before a required first argument and "[" before a defaulted
            // one.
            const std::size_t at_defaulted = help.find("\t\t-" + name + " [");
            // A failed search gives npos, the largest value, so the minimum picks whichever form
            // was found and stays npos if neither was.
            const std::size_t entry = std::min(at, at_defaulted);
            ASSERT_NE(entry, std::string::npos) << name << "\n" << help;
            const std::string line = help.substr(entry, help.find('\n', entry) - entry);
            for (const DCALC_TOOL_COMMAND_ARG& arg : command->m_args)
                EXPECT_NE(line.find("<" + arg.m_name + ">"), std::string::npos) << line;
            if (!command->m_help.empty()) {
                // The help text must follow directly under this command's own line, so text
                // printed under another command does not count.
                EXPECT_NE(help.find(line + "\n\t\t\t" + command->m_help + "\n"), std::string::npos) << line;
            }
        }
        // Compared as whole sets, so the test fails both when a handler goes missing and when a
        // listed command gains one.
        EXPECT_EQ(undispatched, c.declared_only);
    }
}
