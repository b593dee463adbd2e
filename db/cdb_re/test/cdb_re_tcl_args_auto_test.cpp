// The argument tables of ::velmora::cdb_re_routing: the option vocabulary,
// each command's prefix table and lookup, the command definitions, the
// command registry and the registration's internal errors.
#include "db/cdb_re/cdb_re_tcl_args_auto.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/genv/gen_env.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/tcl/atcl.h"
#include "platform/tcl/atcl_args.h"

namespace {

using PREFIXES = std::set<std::pair<std::string, int>>;

// Every proper prefix of `name` from length `from` on, with `value`.
void add_prefixes(PREFIXES& out, const std::string& name, std::size_t from, int value) {
    // The loop stops before the full name, which the lookups know separately: "gid" from length 1
    // adds "g" and "gi", not "gid". A `from` that reaches the name's length adds nothing.
    for (std::size_t n = from; n < name.size(); ++n) out.emplace(name.substr(0, n), value);
}

// The part shared by each command's table, 10 entries: two for help and the eight prefixes "l" to
// "long_hel". "h" is left out because it is a full name with its own value, 1, and so cannot stand
// for "help".
PREFIXES help_prefixes() {
    PREFIXES p{{"he", 2}, {"hel", 2}};
    add_prefixes(p, "long_help", 1, 3);
    return p;
}

// Copies a command's table into an ordered set, so that the comparisons don't depend on the order
// of its entries.
template <typename TRANSLATOR>
PREFIXES entries_of() {
    PREFIXES p;
    for (const auto& e : TRANSLATOR::get_instance().get_entries()) p.insert(e);
    // The set would silently merge equal pairs, so the sizes are compared to catch a repeated
    // entry. One prefix with two different values stays two entries, and then differs from the
    // expected set.
    EXPECT_EQ(p.size(), TRANSLATOR::get_instance().get_entries().size()) << "a prefix entered twice";
    return p;
}

// Builds the expected tables from the option names and compares them whole, so a missing prefix
// fails as well as a surplus one. The commands fall into four groups: help options only, from and
// to, the insert options, and gid with or without node.
TEST(CdbReTclArgsAuto, EachCommandHasItsPrefixTable) {
    const PREFIXES none = help_prefixes();
    PREFIXES gid = none;
    add_prefixes(gid, "gid", 1, 6);
    PREFIXES gid_node = gid;
    add_prefixes(gid_node, "node", 1, 7);
    PREFIXES from_to = none;
    add_prefixes(from_to, "from", 1, 5);
    add_prefixes(from_to, "to", 1, 9);
    PREFIXES insert = none;
    // Here "node" is a proper prefix of "node_list" and so belongs in the table with value 8. In
    // the fanin and fanout tables it is a full name and is left out.
    add_prefixes(insert, "node_list", 1, 8);
    add_prefixes(insert, "allow_dangling_sink", 1, 4);

    EXPECT_EQ(entries_of<CDB_RE_AUTO_INITIALIZE_ROUTING_MODIFICATIONS_TRANSLATOR>(), none);
    EXPECT_EQ(entries_of<CDB_RE_AUTO_FINALIZE_ROUTING_MODIFICATIONS_TRANSLATOR>(), none);
    EXPECT_EQ(entries_of<CDB_RE_AUTO_REMOVE_ROUTING_TRANSLATOR>(), from_to);
    EXPECT_EQ(entries_of<CDB_RE_AUTO_INSERT_ROUTING_TRANSLATOR>(), insert);
    EXPECT_EQ(entries_of<CDB_RE_AUTO_GET_ROUTING_SOURCES_TRANSLATOR>(), gid);
    EXPECT_EQ(entries_of<CDB_RE_AUTO_GET_ROUTING_SINKS_TRANSLATOR>(), gid);
    EXPECT_EQ(entries_of<CDB_RE_AUTO_GET_ROUTING_FANIN_TRANSLATOR>(), gid_node);
    EXPECT_EQ(entries_of<CDB_RE_AUTO_GET_ROUTING_FANOUT_TRANSLATOR>(), gid_node);
    // The sizes guard the helpers themselves, since a mistake in add_prefixes would otherwise only
    // show as a set mismatch. For insert that is 10 shared entries, 8 prefixes of node_list and 18
    // of allow_dangling_sink, 36 in all.
    EXPECT_EQ(none.size(), 10u);
    EXPECT_EQ(from_to.size(), 14u);
    EXPECT_EQ(insert.size(), 36u);
    EXPECT_EQ(gid.size(), 12u);
    EXPECT_EQ(gid_node.size(), 15u);
    // Only insert_routing's table outgrows the 61 buckets it starts with.
    EXPECT_EQ(CDB_RE_AUTO_REMOVE_ROUTING_TRANSLATOR::get_instance().get_hash().bucket_count(), 61u);
    EXPECT_GT(CDB_RE_AUTO_INSERT_ROUTING_TRANSLATOR::get_instance().get_hash().bucket_count(), 61u);
}

using LOOKUP = int (*)(char const*);

// A word's meaning depends on the command: "node" is 7 for fanin, 8 for insert and 0 for remove.
// "h" gives 1 although help also begins with it, because the full name wins. A word longer than an
// option, such as "gidx", is no prefix of it and gives 0.
TEST(CdbReTclArgsAuto, CommandLookupsTakeFullNamesFirstThenUniquePrefixes) {
    // The command text only labels a failure; the function pointer decides which lookup runs.
    struct CASE {
        LOOKUP lookup;
        const char* command;
        const char* word;
        int expected;
    };
    const LOOKUP fanin = cdb_re_auto_get_get_routing_fanin_argument_enum_by_string;
    const LOOKUP insert = cdb_re_auto_get_insert_routing_argument_enum_by_string;
    const LOOKUP remove = cdb_re_auto_get_remove_routing_argument_enum_by_string;
    const LOOKUP sinks = cdb_re_auto_get_get_routing_sinks_argument_enum_by_string;
    const LOOKUP init = cdb_re_auto_get_initialize_routing_modifications_argument_enum_by_string;
    const CASE cases[] = {
        {fanin, "fanin", "n", 7},           {fanin, "fanin", "no", 7},
        {fanin, "fanin", "nod", 7},         {fanin, "fanin", "node", 7},
        {fanin, "fanin", "g", 6},           {fanin, "fanin", "gid", 6},
        {fanin, "fanin", "l", 3},           {fanin, "fanin", "long_hel", 3},
        {fanin, "fanin", "long_help", 3},   {fanin, "fanin", "he", 2},
        {fanin, "fanin", "help", 2},        {fanin, "fanin", "h", 1},
        {fanin, "fanin", "node_list", 0},   {fanin, "fanin", "gidx", 0},
        {fanin, "fanin", "from", 0},        {insert, "insert", "n", 8},
        {insert, "insert", "node", 8},      {insert, "insert", "node_lis", 8},
        {insert, "insert", "node_list", 8}, {insert, "insert", "a", 4},
        {insert, "insert", "gid", 0},       {insert, "insert", "allow_dangling_sinks", 0},
        {remove, "remove", "t", 9},         {remove, "remove", "to", 9},
        {remove, "remove", "f", 5},         {remove, "remove", "from", 5},
        {remove, "remove", "node", 0},      {remove, "remove", "gid", 0},
        {sinks, "sinks", "from", 0},        {sinks, "sinks", "node", 0},
        {sinks, "sinks", "g", 6},           {init, "init", "gid", 0},
        {init, "init", "hel", 2},
    };
    for (const CASE& c : cases) EXPECT_EQ(c.lookup(c.word), c.expected) << c.command << " " << c.word;

    // A null or empty word gives the end value from every lookup.
    const LOOKUP all[] = {init,
                          cdb_re_auto_get_finalize_routing_modifications_argument_enum_by_string,
                          remove,
                          insert,
                          cdb_re_auto_get_get_routing_sources_argument_enum_by_string,
                          sinks,
                          fanin,
                          cdb_re_auto_get_get_routing_fanout_argument_enum_by_string,
                          cdb_re_auto_get_argument_enum_by_string};
    for (LOOKUP lookup : all) {
        // 10 is one past the last option value, 9. It keeps "no word given" apart from 0, which
        // means a word that the command doesn't know.
        EXPECT_EQ(lookup(nullptr), 10);
        EXPECT_EQ(lookup(""), 10);
    }
}

// Unlike the command lookups, the package-wide table takes no abbreviations: "fr" gives 0 here,
// while remove_routing's lookup accepts "f" for from.
TEST(CdbReTclArgsAuto, PackageTableKnowsFullNamesOnly) {
    const char* const names[] = {"h",    "help",      "long_help", "allow_dangling_sink", "from", "gid",
                                 "node", "node_list", "to"};
    // Option values start at 1 and the array at 0, hence v - 1. Each value is taken to its name
    // and back, so both directions must agree: 6 gives "gid", and "gid" gives 6.
    for (int v = 1; v <= 9; ++v) {
        EXPECT_STREQ(cdb_re_auto_get_string_by_argument_enum(v), names[v - 1]);
        EXPECT_EQ(cdb_re_auto_get_argument_enum_by_string(names[v - 1]), v);
        EXPECT_TRUE(cdb_re_auto_exists_argument_enum_by_string(names[v - 1]));
    }
    EXPECT_EQ(cdb_re_auto_get_argument_enum_by_string("fr"), 0);
    EXPECT_FALSE(cdb_re_auto_exists_argument_enum_by_string("fr"));
    EXPECT_FALSE(cdb_re_auto_exists_argument_enum_by_string(""));
    // Row 0 only fills the slot below the first option value. It doesn't make the empty word a
    // known name, as the check just above shows.
    EXPECT_STREQ(CDB_RE_AUTO_TRANSLATOR::m_argument_enum_string_table[0], "");
    // The values just outside both ends of 1 to 9, and a negative one. Turning a value into a name
    // is strict and raises an internal error, where the opposite direction answers 0 for an
    // unknown word.
    for (int bad : {0, 10, -1}) {
        MSG_EXPECT_INTERNAL_ERROR_IN(cdb_re_auto_get_string_by_argument_enum(bad), "CDB_RE",
                                     "The calling function has passed an illegal CDB_RE_AUTO_ARGUMENT_ENUM",
                                     "db/cdb_re/cdb_re_tcl_args_auto");
    }
}

TEST(CdbReTclArgsAuto, CommandDefinitionsDescribeTheOptions) {
    // One expected option row: its value, how many values follow it on the command line, and
    // whether it may be left out.
    struct ARG {
        int value;
        int count;
        bool optional;
    };
    // The rows must stand in the same order as in the definition's own table. The help options,
    // values 1 to 3, are not expected in any of them. For insert_routing, {4, 0, true} is an
    // optional flag without a value and {8, 1, false} a required option with one.
    const std::map<std::string, std::pair<const ATCL_CMD_DEFINITION*, std::vector<ARG>>> commands = {
        {"initialize_routing_modifications", {&cdb_re_auto_initialize_routing_modifications_cmd_def, {}}},
        {"finalize_routing_modifications", {&cdb_re_auto_finalize_routing_modifications_cmd_def, {}}},
        {"remove_routing", {&cdb_re_auto_remove_routing_cmd_def, {{5, 1, true}, {9, 1, true}}}},
        {"insert_routing", {&cdb_re_auto_insert_routing_cmd_def, {{4, 0, true}, {8, 1, false}}}},
        {"get_routing_sources", {&cdb_re_auto_get_routing_sources_cmd_def, {{6, 0, true}}}},
        {"get_routing_sinks", {&cdb_re_auto_get_routing_sinks_cmd_def, {{6, 0, true}}}},
        {"get_routing_fanin", {&cdb_re_auto_get_routing_fanin_cmd_def, {{6, 0, true}, {7, 1, false}}}},
        {"get_routing_fanout", {&cdb_re_auto_get_routing_fanout_cmd_def, {{6, 0, true}, {7, 1, false}}}},
    };
    for (const auto& [name, entry] : commands) {
        const ATCL_CMD_DEFINITION* def = entry.first;
        EXPECT_STREQ(def->m_package, "cdb_re_routing");
        EXPECT_STREQ(def->m_command, name.c_str());
        EXPECT_EQ(def->m_get_string_by_argument_enum, &cdb_re_auto_get_string_by_argument_enum);
        std::size_t i = 0;
        // An option value of 0 ends the table, which is why no real option may have that value.
        for (const ATCL_ARG_DEFINITION* a = def->m_args; a->m_argument != 0; ++a, ++i) {
            // Must be fatal and come before the reads below: with a table longer than expected,
            // entry.second[i] would run past the vector's end.
            ASSERT_LT(i, entry.second.size()) << name;
            EXPECT_EQ(a->m_argument, entry.second[i].value) << name;
            EXPECT_EQ(a->m_value_count, entry.second[i].count) << name;
            EXPECT_EQ(a->m_optional, entry.second[i].optional) << name;
            EXPECT_FALSE(a->m_positional) << name;
        }
        // Catches a table that ends too early, since the loop above would then stop without a
        // failure.
        EXPECT_EQ(i, entry.second.size()) << name;
    }
    EXPECT_EQ(cdb_re_auto_get_routing_fanin_cmd_def.m_get_argument_enum_by_string,
              &cdb_re_auto_get_get_routing_fanin_argument_enum_by_string);
    // The callback table pairs the commands with handlers in index order.
    const char* const order[] = {"initialize_routing_modifications",
                                 "finalize_routing_modifications",
                                 "remove_routing",
                                 "insert_routing",
                                 "get_routing_sources",
                                 "get_routing_sinks",
                                 "get_routing_fanin",
                                 "get_routing_fanout"};
    int rows = 0;
    // A row with a null name ends the callback table. The fatal bound check in the loop keeps
    // order[rows] inside its eight names.
    for (const ATCL_CALLBACK* row = cdb_re_cdb_re_routing_tcl_callbacks; row->m_name != nullptr; ++row, ++rows) {
        ASSERT_LT(rows, 8);
        EXPECT_STREQ(row->m_name, order[rows]);
        // The handlers are registered in Tcl's object form, which gets its arguments as Tcl_Obj
        // pointers, so the string form stays null.
        EXPECT_EQ(row->m_proc, nullptr);
        EXPECT_NE(row->m_obj_proc, nullptr);
    }
    EXPECT_EQ(rows, 8);
}

// Parsing twice builds the command object once; each command has its own.
TEST(CdbReTclArgsAuto, OneCommandObjectPerCommand) {
    Tcl_Interp* const interp = atcl_create_interpreter();  // Tcl objects need Tcl started
    Tcl_Obj* const word = Tcl_NewStringObj("get_routing_sinks", -1);
    // Tcl_NewStringObj returns an object with a reference count of zero. Without a reference held
    // here, a callee that takes and drops one would free the word while it is still in use.
    Tcl_IncrRefCount(word);
    Tcl_Obj* const words[] = {word};
    CDB_RE_AUTO_MANAGER& manager = CDB_RE_AUTO_MANAGER::get_instance();
    ATCL_CMD* first = nullptr;
    // The second round parses with fresh arguments but must meet the command object of the first.
    // The single word is enough for a successful parse, because the only option of
    // get_routing_sinks is optional.
    for (int round = 0; round < 2; ++round) {
        ATCL_ARGS args;
        bool stop = false;
        EXPECT_EQ(cdb_re_init_get_routing_sinks(&args, &stop, 1, words), TCL_OK);
        EXPECT_FALSE(stop);
        // Asking the manager again by command index yields the object that it already holds, which
        // lets the test compare addresses across rounds.
        ATCL_CMD* const cmd = manager.register_command(CDB_RE_AUTO_CMD_GET_ROUTING_SINKS, nullptr);
        ASSERT_NE(cmd, nullptr);
        EXPECT_STREQ(cmd->get_command_name(), "get_routing_sinks");
        if (round == 0) first = cmd;
        EXPECT_EQ(cmd, first);
    }
    ATCL_ARGS args;
    bool stop = false;
    // The function called decides the command, not the word, which still reads get_routing_sinks.
    // Only the identity of the command object matters here.
    cdb_re_init_get_routing_sources(&args, &stop, 1, words);
    EXPECT_NE(manager.register_command(CDB_RE_AUTO_CMD_GET_ROUTING_SOURCES, nullptr), first);
    MSG_EXPECT_INTERNAL_ERROR_IN(cdb_re_init_insert_routing(nullptr, &stop, 1, words), "CDB_RE", "args != 0",
                                 "db/cdb_re/cdb_re_tcl_args_auto");
    Tcl_DecrRefCount(word);
    atcl_delete_interpreter(interp);
}

// The interpreter is held process-wide by the Tcl layer. It is taken away for both calls and put
// back at the end, so that later tests find it as it was.
TEST(CdbReTclArgsAuto, RegistrationNeedsAnInterpreter) {
    Tcl_Interp* const saved = atcl_get_interpreter();
    atcl_set_interpreter(nullptr);
    MSG_EXPECT_INTERNAL_ERROR_IN(cdb_re_cdb_re_routing_register_tcl(), "CDB_RE",
                                 "A Tcl interpreter must exist before registering ::velmora::cdb_re_routing!",
                                 "db/cdb_re/cdb_re_tcl_args_auto");
    MSG_EXPECT_INTERNAL_ERROR_IN(cdb_re_cdb_re_routing_unregister_tcl(), "CDB_RE",
                                 "A Tcl interpreter must exist before unregistering ::velmora::cdb_re_routing!",
                                 "db/cdb_re/cdb_re_tcl_args_auto");
    atcl_set_interpreter(saved);
}

// Loading and unloading the package in an interpreter made by the Tcl layer.
TEST(CdbReTclArgsAuto, PackageLoadsAndUnloads) {
    Tcl_Interp* const interp = atcl_create_interpreter();
    // Given no file name, Tcl's load looks for a package of that name already linked into the
    // program, so no shared library is needed.
    ASSERT_EQ(Tcl_EvalEx(interp, "load {} Cdb_re_routing", -1, TCL_EVAL_GLOBAL), TCL_OK) << Tcl_GetStringResult(interp);
    ASSERT_EQ(Tcl_EvalEx(interp, "package present ::velmora::cdb_re_routing", -1, TCL_EVAL_GLOBAL), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "1.0");
    EXPECT_EQ(Tcl_EvalEx(interp, "llength [info commands ::velmora::cdb_re_routing::*]", -1, TCL_EVAL_GLOBAL), TCL_OK);
    // One command for each of the eight rows in the callback table.
    EXPECT_STREQ(Tcl_GetStringResult(interp), "8");
    // The unload is given no interpreter, yet the commands must vanish from this one. The package
    // must be forgotten too, which the failing "package present" below shows.
    EXPECT_EQ(Cdb_re_routing_Unload(nullptr, 0), TCL_OK);
    EXPECT_EQ(Tcl_EvalEx(interp, "info commands ::velmora::cdb_re_routing::*", -1, TCL_EVAL_GLOBAL), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "");
    EXPECT_NE(Tcl_EvalEx(interp, "package present ::velmora::cdb_re_routing", -1, TCL_EVAL_GLOBAL), TCL_OK);
    atcl_delete_interpreter(interp);
}

// In the graphical host the package is unloaded at exit; with no interpreter
// left the exit stays a normal one.
TEST(CdbReTclArgsAuto, GraphicalHostExitsNormally) {
    const std::string saved_style = GTEST_FLAG_GET(death_test_style);
    // In this style gtest starts the test program afresh for the child process instead of running
    // on in a plain fork. The flag is global, so the old value is put back at the end.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool with_interpreter : {false, true}) {
        // Runs in the child process only, so the host flag and the changed interpreter never reach
        // the other tests.
        const auto exit_in_host = [with_interpreter] {
            gen_set_is_qt(true);
            atcl_set_interpreter(nullptr);
            if (with_interpreter) {
                Tcl_Interp* const interp = atcl_create_interpreter();
                // _Exit skips the exit handlers and gives a code of its own, so a failed load
                // can't pass for the normal exit with 0.
                if (Tcl_EvalEx(interp, "load {} Cdb_re_routing", -1, TCL_EVAL_GLOBAL) != TCL_OK) std::_Exit(5);
            }
            // A real exit, not _Exit, because the work under test happens in what runs at exit.
            std::exit(0);
        };
        EXPECT_EXIT(exit_in_host(), testing::ExitedWithCode(0), "") << with_interpreter;
    }
    GTEST_FLAG_SET(death_test_style, saved_style);
}

}  // namespace
