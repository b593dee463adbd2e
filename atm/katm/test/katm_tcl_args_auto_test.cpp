// The argument tables of ::velmora::database_manager: the name table, the
// translation of typed words per command (exact names, unique prefixes,
// ambiguity, other commands' names, positional labels, the empty word) and
// the prefix tables that the translation uses.
#include "atm/katm/katm_tcl_args_auto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// Runs fn and passes only if it throws an internal error whose condition text, module tag and
// source unit all match. ADD_FAILURE records the failure without throwing, so a call that returns
// normally still reaches the line that restores the echo setting. The text is compared whole, so
// callers give the full condition, such as "args != 0".
template <typename FN>
void expect_katm_internal_error(FN&& fn, std::string const& text) {
    bool const echo = msg_set_stderr_echo(false);
    try {
        fn();
        ADD_FAILURE() << "expected the internal error \"" << text << "\"";
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        EXPECT_EQ(e.get_condition_text(), text);
        EXPECT_EQ(e.get_module_tag(), "KATM");
        EXPECT_EQ(e.get_source_unit(), "atm/katm/katm_tcl_args_auto");
    }
    msg_set_stderr_echo(echo);
}

TEST(KatmTclArgsAuto, NameTableAndExactLookups) {
    char const* const names[] = {
        "h",        "help",    "long_help", ".db_info", ".kmsg", "disable_all_banners", "get_message_count",
        "help_ids", "project", "revision",  "types"};
    // Argument values start at 1 while the array starts at 0, hence names[v - 1]: value 11 is
    // "types", at index 10. Slot 0 of the string table holds the empty string, checked after the
    // loop.
    for (int v = 1; v <= 11; ++v) {
        EXPECT_STREQ(katm_auto_get_string_by_argument_enum(v), names[v - 1]);
        EXPECT_STREQ(KATM_AUTO_TRANSLATOR::m_argument_enum_string_table[v], names[v - 1]);
        EXPECT_EQ(katm_auto_get_argument_enum_by_string(names[v - 1]), v);
        EXPECT_TRUE(katm_auto_exists_argument_enum_by_string(names[v - 1]));
    }
    EXPECT_STREQ(KATM_AUTO_TRANSLATOR::m_argument_enum_string_table[0], "");
    // 0 and 12 are the nearest values outside the legal range 1 to 11. 0 is refused here although
    // the string table has a slot for it.
    for (int illegal : {0, 12, -1}) {
        expect_katm_internal_error([&] { katm_auto_get_string_by_argument_enum(illegal); },
                                   "The calling function has passed an illegal KATM_AUTO_ARGUMENT_ENUM");
    }
    // The exact lookup accepts no prefixes: "typ" gives 0, the result for an unknown word. An
    // empty or null word gives 12 instead, one past the last name, so callers can tell a missing
    // word from a wrong one.
    EXPECT_EQ(katm_auto_get_argument_enum_by_string("typ"), 0);
    EXPECT_EQ(katm_auto_get_argument_enum_by_string(""), 12);
    EXPECT_EQ(katm_auto_get_argument_enum_by_string(nullptr), 12);
    EXPECT_FALSE(katm_auto_exists_argument_enum_by_string("revisio"));
    EXPECT_EQ(KATM_AUTO_TRANSLATOR::get_instance().get_hash().bucket_count(), 61u);

    EXPECT_STREQ(katm_auto_read_message_file_cmd_def.m_package, "database_manager");
    EXPECT_STREQ(katm_auto_read_message_file_cmd_def.m_command, "read_message_file");
    EXPECT_EQ(katm_auto_read_message_file_cmd_def.m_args, katm_auto_read_message_file_args_def);
    EXPECT_EQ(katm_auto_update_mif_args_def[0].m_argument, 0);  // no arguments
}

TEST(KatmTclArgsAuto, TranslationOfTypedWords) {
    using FN = int (*)(char const*);
    FN const update = katm_auto_get_update_mif_argument_enum_by_string;
    FN const check = katm_auto_get_check_netlist_for_import_database_argument_enum_by_string;
    FN const compatible = katm_auto_get_is_database_compatible_argument_enum_by_string;
    FN const read = katm_auto_get_read_message_file_argument_enum_by_string;
    struct CASE {
        FN fn;
        char const* word;
        int expected;
    };
    // The same word can translate differently per command. "he" is 2 for update_mif, but 0 for
    // read_message_file, where it could begin both "help" and "help_ids". The full word "help" is
    // still 2 there because an exact name wins over a longer one, and "help_" is already unique,
    // giving 8. Names that belong to another command and positional labels such as ".kmsg" give 0,
    // even when typed in full.
    CASE const cases[] = {
        {update, "h", 1},
        {update, "he", 2},
        {update, "hel", 2},
        {update, "help", 2},
        {update, "l", 3},
        {update, "long_hel", 3},
        {update, "long_help", 3},
        {update, "types", 0},
        {update, "x", 0},
        {update, "", 12},
        {update, nullptr, 12},
        {read, "he", 0},
        {read, "hel", 0},
        {read, "help", 2},
        {read, "help_", 8},
        {read, "help_id", 8},
        {read, "help_ids", 8},
        {read, "t", 11},
        {read, "type", 11},
        {read, "types", 11},
        {read, "typesx", 0},
        {read, "revision", 0},
        {read, "r", 0},
        {read, "d", 6},
        {read, "disable_all_banner", 6},
        {read, "get_message_coun", 7},
        {read, "g", 7},
        {read, ".kmsg", 0},
        {read, ".", 0},
        {read, "", 12},
        {check, "r", 10},
        {check, "revisio", 10},
        {check, "revision", 10},
        {check, "project", 0},
        {check, "p", 0},
        {check, "he", 2},
        {check, "types", 0},
        {check, "", 12},
        {compatible, ".db_info", 0},
        {compatible, "lo", 3},
        {compatible, "h", 1},
        {compatible, "", 12},
    };
    for (CASE const& c : cases) {
        EXPECT_EQ(c.fn(c.word), c.expected) << "\"" << (c.word != nullptr ? c.word : "(null)") << "\"";
    }
}

// Returns the leading parts of name with lengths from `from` to `to`, both included:
// prefixes("types", 1, 4) gives "t", "ty", "typ" and "type". Callers stop one letter short of the
// full name, since the prefix tables hold no complete names.
std::vector<std::string> prefixes(std::string const& name, size_t from, size_t to) {
    std::vector<std::string> out;
    for (size_t n = from; n <= to; ++n) out.push_back(name.substr(0, n));
    return out;
}

// The prefix tables are exactly the package's tables, and each is resized for
// twice its entries before it is filled.
TEST(KatmTclArgsAuto, PrefixTablesOfThePackage) {
    using ENTRIES = std::vector<std::pair<std::string, int>>;
    auto entries_of = [](std::vector<std::string> const& texts, int value) {
        ENTRIES e;
        for (std::string const& t : texts) e.emplace_back(t, value);
        return e;
    };
    // Sorting the joined list makes the comparison independent of the order in which a translator
    // returns its entries.
    auto join = [](std::vector<ENTRIES> const& parts) {
        ENTRIES all;
        for (ENTRIES const& p : parts) all.insert(all.end(), p.begin(), p.end());
        std::sort(all.begin(), all.end());
        return all;
    };
    auto sorted = [](ENTRIES e) {
        std::sort(e.begin(), e.end());
        return e;
    };
    // "h" is absent because it is an argument name in its own right, with value 1.
    ENTRIES const help = entries_of({"he", "hel"}, 2);
    ENTRIES const long_help = entries_of(prefixes("long_help", 1, 8), 3);
    ENTRIES const update = join({help, long_help});
    ENTRIES const check = join({help, long_help, entries_of(prefixes("revision", 1, 7), 10)});
    // "he" and "hel" are left out as ambiguous, and the prefixes of "help_ids" start at five
    // letters, where it parts from "help". The total is 18 + 16 + 3 + 8 + 4 = 49.
    ENTRIES const read = join(
        {entries_of(prefixes("disable_all_banners", 1, 18), 6), entries_of(prefixes("get_message_count", 1, 16), 7),
         entries_of({"help_", "help_i", "help_id"}, 8), long_help, entries_of(prefixes("types", 1, 4), 11)});
    ASSERT_EQ(update.size(), 10u);
    ASSERT_EQ(check.size(), 17u);
    ASSERT_EQ(read.size(), 49u);
    EXPECT_EQ(sorted(KATM_AUTO_UPDATE_MIF_TRANSLATOR::get_instance().get_entries()), update);
    EXPECT_EQ(sorted(KATM_AUTO_CHECK_NETLIST_FOR_IMPORT_DATABASE_TRANSLATOR::get_instance().get_entries()), check);
    // The same table as update_mif is expected: the positional label ".db_info" contributes no
    // prefixes.
    EXPECT_EQ(sorted(KATM_AUTO_IS_DATABASE_COMPATIBLE_TRANSLATOR::get_instance().get_entries()), update);
    EXPECT_EQ(sorted(KATM_AUTO_READ_MESSAGE_FILE_TRANSLATOR::get_instance().get_entries()), read);
    // resize(98) grows the map (98 / 4 * 5 = 120 > 61); resize(20) and resize(34) do not.
    EXPECT_EQ(KATM_AUTO_READ_MESSAGE_FILE_TRANSLATOR::get_instance().get_hash().bucket_count(),
              ktl_hash_50_percent_increase_size(120));
    // By the same integer arithmetic, 34 / 4 * 5 = 40, which is below 61, so the bucket count
    // stays as it was.
    EXPECT_EQ(KATM_AUTO_CHECK_NETLIST_FOR_IMPORT_DATABASE_TRANSLATOR::get_instance().get_hash().bucket_count(), 61u);
}

TEST(KatmTclArgsAuto, ManagerAndParsingEntries) {
    ATCL_CMD* const first = KATM_AUTO_MANAGER::get_instance().register_command(KATM_AUTO_CMD_READ_MESSAGE_FILE,
                                                                               &katm_auto_read_message_file_cmd_def);
    // Registering the same command id again, even with a different definition, must return the
    // existing object. The name check below shows that the first definition stays in force.
    ATCL_CMD* const again = KATM_AUTO_MANAGER::get_instance().register_command(KATM_AUTO_CMD_READ_MESSAGE_FILE,
                                                                               &katm_auto_update_mif_cmd_def);
    EXPECT_EQ(first, again);
    EXPECT_STREQ(first->get_command_name(), "read_message_file");

    char const* argv[] = {"read_message_file", "x.kmsg"};
    bool stop = false;
    // The null first argument is what trips the check; the stop flag and the word list are valid
    // pointers.
    expect_katm_internal_error([&] { katm_init_read_message_file(nullptr, &stop, 2, argv); }, "args != 0");
    expect_katm_internal_error([&] { katm_init_update_mif(nullptr, &stop, 1, argv); }, "args != 0");
}

}  // namespace
