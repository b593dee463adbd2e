// The engine of the generated argument tables, on the sample packages'
// tables: exact names, unique prefixes, ambiguity, the empty word, positional
// labels, the command manager, and the checks of a command definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/tcl/atcl_args_table.h"
#include "platform/tcl/test/atcl_toy_tcl_args_auto.h"

namespace {

// Exercises the generated lookups of the two sample packages, first the exact names of a package,
// then the words each command accepts. Further down the tests open the translators behind those
// lookups and compare their prefix entries and bucket counts with values worked out by hand. The
// last tests build ATCL_CMD objects, through the manager and directly from hand-written
// definitions, and expect an internal error for bad input. Every such error goes through
// expect_internal_error, which matches the condition text, the module tag and, when given, the
// source unit.
constexpr char const* TOY_TABLE_UNIT = "platform/tcl/test/atcl_toy_tcl_args_auto";

// Passes when fn throws MSG_INTERNAL_ERROR_EXCEPTION with exactly this condition text and module
// tag. The text is compared as a whole, so rewording a check in the layer means changing it here
// too.
template <typename FN>
void expect_internal_error(FN&& fn, std::string const& text, std::string const& module,
                           std::string const& unit = std::string()) {
    // The call answers the previous setting, which is put back at the end, so the expected errors
    // do not fill stderr and the caller's choice survives.
    bool const echo = msg_set_stderr_echo(false);
    try {
        fn();
        // ADD_FAILURE does not leave the function, so the echo setting is still restored when fn
        // returns normally.
        ADD_FAILURE() << "expected the internal error \"" << text << "\"";
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        EXPECT_EQ(e.get_condition_text(), text);
        EXPECT_EQ(e.get_module_tag(), module);
        // An empty unit, the default, means that the caller does not care which source raised the
        // error.
        if (!unit.empty()) {
            EXPECT_EQ(e.get_source_unit(), unit);
        }
    }
    msg_set_stderr_echo(echo);
}

TEST(AtclArgsTable, PackageNamesAndExactLookups) {
    EXPECT_STREQ(toy_auto_get_string_by_argument_enum(TOY_AUTO_ARG_TYPES), "types");
    EXPECT_STREQ(toy_auto_get_string_by_argument_enum(TOY_AUTO_ARG_H), "h");
    EXPECT_STREQ(toy_auto_get_string_by_argument_enum(TOY_AUTO_ARG_KMSG), ".kmsg");
    EXPECT_EQ(ATCL_AUTO_TRANSLATOR<toy_auto_package>::m_argument_enum_string_table[TOY_AUTO_ARG_REVISION],
              std::string("revision"));
    // The eleven names have the numbers 1 to 11. So 0 (not found) and 12 (the end value) are the
    // nearest illegal numbers on either side, and -1 and 100 lie further out.
    for (int illegal : {0, 12, -1, 100}) {
        expect_internal_error([&] { toy_auto_get_string_by_argument_enum(illegal); },
                              "The calling function has passed an illegal TOY_AUTO_ARGUMENT_ENUM", "TOY",
                              TOY_TABLE_UNIT);
    }
    expect_internal_error([] { toy_obj_auto_get_string_by_argument_enum(TOY_OBJ_AUTO_ARG_END); },
                          "The calling function has passed an illegal TOY_OBJ_AUTO_ARGUMENT_ENUM", "TOY");

    EXPECT_EQ(toy_auto_get_argument_enum_by_string("types"), TOY_AUTO_ARG_TYPES);
    EXPECT_EQ(toy_auto_get_argument_enum_by_string(".db_info"), TOY_AUTO_ARG_DB_INFO);
    EXPECT_EQ(toy_auto_get_argument_enum_by_string("typ"), 0);  // exact names only
    // Empty and null words give the end value, not 0, so a caller can tell "no word" from "unknown
    // word".
    EXPECT_EQ(toy_auto_get_argument_enum_by_string(""), TOY_AUTO_ARG_END);
    EXPECT_EQ(toy_auto_get_argument_enum_by_string(nullptr), TOY_AUTO_ARG_END);
    EXPECT_TRUE(toy_auto_exists_argument_enum_by_string("help_ids"));
    EXPECT_FALSE(toy_auto_exists_argument_enum_by_string("help_i"));
    // The end value is not 0, yet an empty word does not count as an existing name. The existence
    // test therefore cannot be a plain comparison of the lookup's answer with 0.
    EXPECT_FALSE(toy_auto_exists_argument_enum_by_string(""));
    EXPECT_FALSE(toy_auto_exists_argument_enum_by_string(nullptr));

    // The exact map is filled after resize(0): eleven names stay in 61 buckets.
    auto const& exact = ATCL_AUTO_TRANSLATOR<toy_auto_package>::get_instance().get_hash();
    EXPECT_EQ(exact.size(), 11u);
    EXPECT_EQ(exact.bucket_count(), 61u);
}

// The translation of a typed word, command by command: exact names the
// command accepts first, then unique prefixes; ambiguity, other commands'
// names and positional labels give 0; the empty word gives the end value.
TEST(AtclArgsTable, CommandTranslationTable) {
    using FN = int (*)(char const*);
    // One lookup: the function, the word typed without its dash, and the number expected. The
    // command text serves the failure message alone.
    struct CASE {
        FN fn;
        char const* command;
        char const* word;
        int expected;
    };
    // These four belong to the package whose end value is 12; the four after them belong to the
    // one whose end value is 10. The same empty word therefore has two expected answers below.
    FN const refresh = toy_auto_get_toy_refresh_argument_enum_by_string;
    FN const check = toy_auto_get_toy_check_argument_enum_by_string;
    FN const compatible = toy_auto_get_toy_is_compatible_argument_enum_by_string;
    FN const read = toy_auto_get_toy_read_argument_enum_by_string;
    FN const sum = toy_obj_auto_get_toy_sum_argument_enum_by_string;
    FN const path = toy_obj_auto_get_toy_path_argument_enum_by_string;
    FN const node = toy_obj_auto_get_toy_node_argument_enum_by_string;
    FN const run = toy_obj_auto_get_toy_run_argument_enum_by_string;
    // For read, "he" fits both help and help_ids and gives 0, "help" is an exact name and gives 2,
    // and "help_" fits help_ids alone and gives 8. The accepted set matters as well: "node" gives
    // 7 for node, which has that option, but 8 for sum, where it is just a prefix of node_list.
    CASE const cases[] = {
        {refresh, "refresh", "he", 2},
        {refresh, "refresh", "h", 1},
        {refresh, "refresh", "hel", 2},
        {refresh, "refresh", "help", 2},
        {refresh, "refresh", "l", 3},
        {refresh, "refresh", "long_hel", 3},
        {refresh, "refresh", "long_help", 3},
        {refresh, "refresh", "long_helpx", 0},
        {refresh, "refresh", "types", 0},
        {refresh, "refresh", "", 12},
        {refresh, "refresh", nullptr, 12},
        {read, "read", "he", 0},
        {read, "read", "hel", 0},
        {read, "read", "help", 2},
        {read, "read", "help_", 8},
        {read, "read", "help_ids", 8},
        {read, "read", "type", 11},
        {read, "read", "types", 11},
        {read, "read", "t", 11},
        {read, "read", "typesx", 0},
        {read, "read", "revision", 0},
        {read, "read", "d", 6},
        {read, "read", "get_message_coun", 7},
        {read, "read", "get_message_count", 7},
        {read, "read", ".kmsg", 0},
        {read, "read", "", 12},
        {check, "check", "r", 10},
        {check, "check", "revisio", 10},
        {check, "check", "revision", 10},
        {check, "check", "project", 0},
        {check, "check", "p", 0},
        {check, "check", "he", 2},
        {check, "check", "", 12},
        {compatible, "compatible", ".db_info", 0},
        {compatible, "compatible", ".", 0},
        {compatible, "compatible", "lo", 3},
        {node, "node", "n", 7},
        {node, "node", "nod", 7},
        {node, "node", "node", 7},
        {node, "node", "g", 6},
        {node, "node", "gid", 6},
        {node, "node", "node_list", 0},
        {node, "node", "h", 1},
        {node, "node", "he", 2},
        {node, "node", "", 10},
        {sum, "sum", "n", 8},
        {sum, "sum", "node", 8},
        {sum, "sum", "node_lis", 8},
        {sum, "sum", "node_list", 8},
        {sum, "sum", "from", 0},
        {path, "path", "t", 9},
        {path, "path", "to", 9},
        {path, "path", "f", 5},
        {path, "path", "fro", 5},
        {path, "path", "node", 0},
        {path, "path", "gid", 0},
        {path, "path", "tox", 0},
        {run, "run", "flow name then arguments", 0},
        {run, "run", "f", 0},
        {run, "run", nullptr, 10},
    };
    for (CASE const& c : cases) {
        // A null char pointer must not be streamed, so the message shows a substitute text for it.
        EXPECT_EQ(c.fn(c.word), c.expected) << c.command << " \"" << (c.word != nullptr ? c.word : "(null)") << "\"";
    }
}

// Collects the texts that lead to one argument number. Sorting makes the comparison independent of
// the order in which the generator wrote the entries.
std::vector<std::string> texts_of(std::vector<std::pair<std::string, int>> const& entries, int value) {
    std::vector<std::string> texts;
    for (auto const& [text, v] : entries) {
        if (v == value) texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Gives the prefixes of name with lengths from to to, both included: prefixes("types", 1, 4) is t,
// ty, typ, type. The full name is left out by the callers because exact names are not prefix
// entries.
std::vector<std::string> prefixes(std::string const& name, size_t from, size_t to) {
    std::vector<std::string> out;
    for (size_t n = from; n <= to; ++n) out.push_back(name.substr(0, n));
    std::sort(out.begin(), out.end());
    return out;
}

// The prefix tables follow the generator's rule; their sizes are those of the
// generated tables, and each map is resized for twice its entries.
TEST(AtclArgsTable, PrefixTablesFollowTheGeneratorRule) {
    auto const& read = ATCL_AUTO_COMMAND_TRANSLATOR<toy_auto_package, TOY_CMD_READ>::get_instance();
    auto const& entries = read.get_entries();
    // The total is the sum of the groups below: 18 for disable_all_banners, 16 for
    // get_message_count, 3 for help_ids, 8 for long_help and 4 for types.
    EXPECT_EQ(entries.size(), 49u);
    EXPECT_EQ(texts_of(entries, 6), prefixes("disable_all_banners", 1, 18));
    EXPECT_EQ(texts_of(entries, 7), prefixes("get_message_count", 1, 16));
    // Shorter prefixes of help_ids are missing because "h" and "help" are exact names and "he" and
    // "hel" fit two names.
    EXPECT_EQ(texts_of(entries, 8), (std::vector<std::string>{"help_", "help_i", "help_id"}));
    EXPECT_EQ(texts_of(entries, 3), prefixes("long_help", 1, 8));
    EXPECT_EQ(texts_of(entries, 11), prefixes("types", 1, 4));
    EXPECT_TRUE(texts_of(entries, 2).empty());  // "he", "hel" are shared by help and help_ids
    EXPECT_EQ(read.get_hash().size(), 49u);
    // Twice 49 entries is 98; the integer division gives 24, and 24 * 5 = 120 is the size handed
    // to the growth function.
    EXPECT_EQ(read.get_hash().bucket_count(), ktl_hash_50_percent_increase_size(98 / 4 * 5));

    auto const& refresh = ATCL_AUTO_COMMAND_TRANSLATOR<toy_auto_package, TOY_CMD_REFRESH>::get_instance();
    // Without help_ids among its options, this command can give "he" and "hel" to help.
    EXPECT_EQ(texts_of(refresh.get_entries(), 2), (std::vector<std::string>{"he", "hel"}));
    EXPECT_EQ(refresh.get_hash().bucket_count(), 61u);  // resize(20) does not grow

    struct COUNT {
        size_t actual;
        size_t expected;
    };
    // Each command starts with 10 entries: he and hel for help, and 8 prefixes of long_help. Its
    // own options add one entry per proper prefix that stays unique: revision adds 7 to make 17,
    // gid and node_list add 2 + 8 to make 20, from and to add 3 + 1 to make 14, node and gid add 3
    // + 2 to make 15.
    COUNT const counts[] = {
        {refresh.get_entries().size(), 10},
        {ATCL_AUTO_COMMAND_TRANSLATOR<toy_auto_package, TOY_CMD_CHECK>::get_instance().get_entries().size(), 17},
        {ATCL_AUTO_COMMAND_TRANSLATOR<toy_auto_package, TOY_CMD_IS_COMPATIBLE>::get_instance().get_entries().size(),
         10},
        {ATCL_AUTO_COMMAND_TRANSLATOR<toy_obj_auto_package, TOY_OBJ_CMD_SUM>::get_instance().get_entries().size(), 20},
        {ATCL_AUTO_COMMAND_TRANSLATOR<toy_obj_auto_package, TOY_OBJ_CMD_PATH>::get_instance().get_entries().size(), 14},
        {ATCL_AUTO_COMMAND_TRANSLATOR<toy_obj_auto_package, TOY_OBJ_CMD_NODE>::get_instance().get_entries().size(), 15},
        {ATCL_AUTO_COMMAND_TRANSLATOR<toy_obj_auto_package, TOY_OBJ_CMD_RUN>::get_instance().get_entries().size(), 10},
    };
    for (size_t i = 0; i < sizeof(counts) / sizeof(counts[0]); ++i) {
        EXPECT_EQ(counts[i].actual, counts[i].expected) << "table " << i;
    }
}

TEST(AtclArgsTable, ManagerBuildsEachCommandOnce) {
    using MANAGER = ATCL_AUTO_MANAGER<toy_auto_package>;
    // The first registration under an index builds the command from the definition; later ones
    // with that index answer the same object.
    ATCL_CMD* const first =
        MANAGER::get_instance().register_command(TOY_CMD_READ, toy_auto_package.m_commands[TOY_CMD_READ]);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->get_command_name(), "toy_read");
    // A later definition is ignored.
    ATCL_CMD* const again =
        MANAGER::get_instance().register_command(TOY_CMD_READ, toy_auto_package.m_commands[TOY_CMD_CHECK]);
    EXPECT_EQ(again, first);
    EXPECT_STREQ(again->get_command_name(), "toy_read");
    // The command can also be found by package and name, and that search must give the very object
    // the manager holds.
    EXPECT_EQ(ATCL_CMD::find("toy", "toy_read"), first);

    // The package has four commands, numbered 0 to 3, so these are the nearest indexes outside the
    // range. The definition is null as well, yet the error names the index, so the index is
    // checked first.
    for (int index : {-1, 4}) {
        expect_internal_error([&] { MANAGER::get_instance().register_command(index, nullptr); },
                              "The calling function has passed an illegal command index", "TOY");
    }
    char const* argv[] = {"toy_read", "f"};
    bool stop = false;
    // The stop flag, the word count and the words are valid here, which leaves the null args as
    // the one condition that can fail.
    expect_internal_error([&] { toy_init_toy_read(nullptr, &stop, 2, argv); }, "args != 0", "TOY", TOY_TABLE_UNIT);
}

// Names for the hand-written definitions below. The number is used as an index without a check, so
// definitions may use 0 to 6 only; 1 to 3 are the help options and 4 to 6 the arguments under
// test.
char const* test_names(int v) {
    static char const* const names[] = {"", "h", "help", "long_help", "flag", "rest", "value"};
    return names[v];
}
// Answers "not found" for every word, which is enough because no words are parsed with these
// definitions.
int test_lookup(char const*) { return 0; }

// A definition the parser could not honour is a failed internal check.
TEST(AtclArgsTable, CommandDefinitionsAreChecked) {
    struct CASE {
        char const* what;
        std::vector<ATCL_ARG_DEFINITION> args;
        char const* text;
    };
    // The fields of an argument are its number, its value count, whether it is positional and
    // whether it may be left out. An empty entry closes each list. Each case breaks one rule: a
    // switch cannot be positional, the rest of the line cannot be a named option, a count of 2 is
    // not accepted, and nothing positional may follow the rest.
    CASE const cases[] = {
        {"positional switch",
         {{4, ATCL_ARG_NO_VALUE, true, false}, {}},
         "illegal value count of a Tcl command argument"},
        {"named rest", {{5, ATCL_ARG_REST, false, true}, {}}, "illegal value count of a Tcl command argument"},
        {"two values", {{6, 2, false, true}, {}}, "illegal value count of a Tcl command argument"},
        {"positional after rest",
         {{5, ATCL_ARG_REST, true, true}, {6, ATCL_ARG_ONE_VALUE, true, true}, {}},
         "a positional argument follows one that takes the remaining words"},
    };
    for (CASE const& c : cases) {
        ATCL_CMD_DEFINITION const def{"test",  "bad",         test_names, test_lookup, nullptr,
                                      nullptr, c.args.data(), nullptr,    nullptr};
        SCOPED_TRACE(c.what);
        // The checks run in the constructor, so a bad definition fails before any word is parsed.
        expect_internal_error([&] { ATCL_CMD cmd(&def); }, c.text, "ATCL");
    }
    expect_internal_error([] { ATCL_CMD cmd(nullptr); }, "definition != 0", "ATCL");

    ATCL_ARG_DEFINITION const good[] = {{4, ATCL_ARG_NO_VALUE, false, true}, {6, ATCL_ARG_ONE_VALUE, true, false}, {}};
    ATCL_CMD_DEFINITION const def{"test", "good", test_names, test_lookup, nullptr, nullptr, good, nullptr, nullptr};
    ATCL_CMD const cmd(&def);
    // The closing empty entry is not counted. The assertion stops the test here if the list is too
    // short for the index used next.
    ASSERT_EQ(cmd.get_arguments().size(), 2u);
    EXPECT_EQ(cmd.get_arguments()[1].m_name, "value");
    // The help options appear although the definition does not list them. The switch may be left
    // out and stands in brackets; the positional value is required and does not.
    EXPECT_EQ(cmd.get_usage(ATCL_HELP_SHORT), "Usage: good [-h | -help | -long_help] [-flag] <value>");
}

}  // namespace
