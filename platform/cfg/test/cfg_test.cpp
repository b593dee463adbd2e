/*
 * These tests drive the settings store from text to typed value: single lines and values through
 * the parsers, then whole files and caller-set values through the store, and last the setting
 * objects that keep a copy of a value. The store is shared by the whole process, so every test
 * runs on a fixture that empties it on both sides and lends a temporary directory for settings
 * files. Bad input is followed to where it is reported: the error string, the list of reported
 * problems, or stderr, which has to be captured before the read that warns.
 */
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string_view>
#include <string>
#include <thread>
#include <vector>

namespace {

// Clears the store before and after each test (no settings file in this process).
class Cfg : public ::testing::Test {
  protected:
    // Values live outside the fixture object, so without this a name set by one test would still
    // be there when another expects its default.
    void SetUp() override { cfg_clear_all(); }
    void TearDown() override { cfg_clear_all(); }
    // Contents travel as a std::string with its own length, so a file may hold NUL bytes, as the
    // damaged-file test needs.
    std::string write_file(const char* name, std::string const& contents) { return m_dir.write(name, contents); }

    // GoogleTest builds a new fixture object for each test, so each test has its own directory
    // object.
    FIO_TEMP_DIR m_dir{"cfg_test"};
};

// A line splits at its first '=', with blanks trimmed around both parts: "expr = a=b # not a
// comment" gives the name "expr" and keeps the rest, '#' included, as the value. Quotes come off
// only when they enclose the whole value, which is how leading and trailing blanks survive.
TEST_F(Cfg, ParsesSettingsLines) {
    using namespace std::string_view_literals;
    // The line is a string_view so that the rows with the sv suffix keep their full length; a
    // plain literal would be cut at its first NUL when converted.
    struct CASE {
        std::string_view line;
        CFG_LINE_KIND kind;
        const char* name;
        const char* value;
    };
    CASE const cases[] = {
        {"", CFG_LINE_KIND::BLANK, "", ""},
        {"  \t \r", CFG_LINE_KIND::BLANK, "", ""},
        {"# a comment = not a setting", CFG_LINE_KIND::COMMENT, "", ""},
        {"   # indented comment", CFG_LINE_KIND::COMMENT, "", ""},
        {"tdb_debug=on", CFG_LINE_KIND::SETTING, "tdb_debug", "on"},
        {"  msg_debug_level   =   2  \r", CFG_LINE_KIND::SETTING, "msg_debug_level", "2"},
        {"empty_value =", CFG_LINE_KIND::SETTING, "empty_value", ""},
        {"path = \"  a file.txt \"", CFG_LINE_KIND::SETTING, "path", "  a file.txt "},
        {"quoted_empty = \"\"", CFG_LINE_KIND::SETTING, "quoted_empty", ""},
        {"expr = a=b # not a comment", CFG_LINE_KIND::SETTING, "expr", "a=b # not a comment"},
        {"CaseKept = X", CFG_LINE_KIND::SETTING, "CaseKept", "X"},
        {"inner = say \"hi\" there", CFG_LINE_KIND::SETTING, "inner", "say \"hi\" there"},
        {"utf8 = d\xC3\xA9j\xC3\xA0", CFG_LINE_KIND::SETTING, "utf8", "d\xC3\xA9j\xC3\xA0"},
        {"no equals sign", CFG_LINE_KIND::MALFORMED, "", ""},
        {"= value without name", CFG_LINE_KIND::MALFORMED, "", ""},
        {"two words = 1", CFG_LINE_KIND::MALFORMED, "", ""},
        {"open = \"unterminated", CFG_LINE_KIND::MALFORMED, "", ""},
        {"lone = \"", CFG_LINE_KIND::MALFORMED, "", ""},
        // A NUL byte is no text: the name or value could not be read back by name.
        // The file is read strictly, so a control byte spoils a comment line too.
        {"name\0hidden = 1"sv, CFG_LINE_KIND::MALFORMED, "", ""},
        {"name = o\0n"sv, CFG_LINE_KIND::MALFORMED, "", ""},
        {"# a comment holding \0 a NUL"sv, CFG_LINE_KIND::MALFORMED, "", ""},
    };
    for (CASE const& c : cases) {
        CFG_LINE const parsed = cfg_parse_line(c.line);
        EXPECT_EQ(parsed.kind, c.kind) << c.line;
        EXPECT_EQ(parsed.name, c.name) << c.line;
        EXPECT_EQ(parsed.value, c.value) << c.line;
        // A problem text must be there for a malformed line and for no other kind.
        EXPECT_EQ(parsed.problem.empty(), c.kind != CFG_LINE_KIND::MALFORMED) << c.line;
    }
}

// Each parser answers whether the text was valid and puts the result in the out-value, so both are
// checked for good input.
TEST_F(Cfg, ParsesTypedValues) {
    for (const char* on : {"on", "ON", "true", "True", "yes", "YES", "1", " on "}) {
        // Starts as the opposite of the expected result, so a parser that answers true without
        // storing anything fails the test. The " on " case shows that blanks around the word are
        // ignored.
        bool b = false;
        EXPECT_TRUE(cfg_parse_bool(on, &b) && b) << on;
    }
    for (const char* off : {"off", "Off", "false", "FALSE", "no", "No", "0"}) {
        bool b = true;
        EXPECT_TRUE(cfg_parse_bool(off, &b) && !b) << off;
    }
    // Only the answer is checked here; what happens to the out-value on failure is left open.
    for (const char* bad : {"", "2", "onn", "y", "enabled"}) {
        bool b = true;
        EXPECT_FALSE(cfg_parse_bool(bad, &b)) << bad;
    }
    int i = 0;
    EXPECT_TRUE(cfg_parse_int("42", &i) && i == 42);
    EXPECT_TRUE(cfg_parse_int("+7", &i) && i == 7);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would give a wider type.
    EXPECT_TRUE(cfg_parse_int("-2147483648", &i) && i == -2147483647 - 1);
    // "2147483648" is one above the largest int and must be refused rather than wrapped or
    // clamped. The others show that the whole text must be one decimal number with at most one
    // sign.
    for (const char* bad : {"", "4x", "2147483648", "0x10", "1.5", "++1", "- 1"})
        EXPECT_FALSE(cfg_parse_int(bad, &i)) << bad;
    double d = 0;
    EXPECT_TRUE(cfg_parse_double("2.5", &d) && d == 2.5);
    EXPECT_TRUE(cfg_parse_double("-1e-3", &d) && d == -1e-3);
    EXPECT_TRUE(cfg_parse_double("3", &d) && d == 3.0);
    // "inf" and "nan" are refused although the C library's strtod takes them, and "1e999" because
    // it is beyond the range of a double.
    for (const char* bad : {"", "1.5.2", "abc", "inf", "nan", "1e999"}) EXPECT_FALSE(cfg_parse_double(bad, &d)) << bad;
}

TEST_F(Cfg, ReadsWithDefaults) {
    EXPECT_TRUE(cfg_is_on("absent_bool", true));
    EXPECT_EQ(cfg_get_int_value("absent_int", -4), -4);
    EXPECT_EQ(cfg_get_double_value("absent_double", 1.25), 1.25);
    EXPECT_EQ(cfg_get_string_value("absent_string", "dflt"), "dflt");
    // Without a default an absent setting reads as the empty string, the same as one set to
    // nothing; cfg_has_value is what tells the two apart.
    EXPECT_EQ(cfg_get_value("absent_string"), "");
    EXPECT_FALSE(cfg_has_value("absent_string"));

    cfg_set_value("b", "yes");
    // The blanks are part of the value passed in, and the integer read must still give 12.
    cfg_set_value("i", " 12 ");
    cfg_set_value("d", "0.5");
    cfg_set_value("s", "text with spaces");
    cfg_set_value("empty", "");
    EXPECT_TRUE(cfg_is_on("b", false));
    EXPECT_EQ(cfg_get_int_value("i", 0), 12);
    EXPECT_EQ(cfg_get_double_value("d", 0), 0.5);
    EXPECT_EQ(cfg_get_string_value("s", "x"), "text with spaces");
    EXPECT_TRUE(cfg_has_value("empty"));
    EXPECT_EQ(cfg_get_string_value("empty", "x"), "");  // set, and empty
    EXPECT_EQ(cfg_get_int_value("empty", 9), 9);        // empty reads as absent for typed reads
    EXPECT_EQ(cfg_get_int_value("B", 3), 3);            // names are case-sensitive
}

// The one-argument cfg_is_on takes a number instead of a name and brings its own default: with an
// empty store the help icons are on and the flow runner is off. Setting the names to the opposite
// values proves which named setting each number reads.
TEST_F(Cfg, NumberedShellSettingsReadTheirNamedSettings) {
    EXPECT_TRUE(cfg_is_on(CFG_SHELL_HELP_ICONS));
    EXPECT_FALSE(cfg_is_on(CFG_SHELL_FLOW_RUNNER));
    cfg_set_value("kui_show_help_icons", "off");
    cfg_set_value("kui_use_flow_runner", "on");
    EXPECT_FALSE(cfg_is_on(CFG_SHELL_HELP_ICONS));
    EXPECT_TRUE(cfg_is_on(CFG_SHELL_FLOW_RUNNER));
    // This number comes by conversion, not from a named constant, and reads as off.
    EXPECT_FALSE(cfg_is_on(CFG_SHELL_SETTING(5)));
}

// "many" is neither an integer nor a boolean, so each of the three reads returns the default
// passed to that call. The warning belongs to the setting and not to the read, so the different
// defaults and types still give one.
TEST_F(Cfg, AnUnparsableValueGivesTheDefaultAndOneWarning) {
    cfg_set_value("dcalc_bad_int", "many");
    testing::internal::CaptureStderr();
    EXPECT_EQ(cfg_get_int_value("dcalc_bad_int", 5), 5);
    EXPECT_EQ(cfg_get_int_value("dcalc_bad_int", 6), 6);
    EXPECT_TRUE(cfg_is_on("dcalc_bad_int", true));
    std::string const err = testing::internal::GetCapturedStderr();
    size_t const first = err.find("'dcalc_bad_int'");
    EXPECT_NE(first, std::string::npos) << err;
    // Searches on from just past the first hit. Had there been no hit, npos + 1 wraps to 0, this
    // search finds nothing either, and the check above is the one that fails.
    EXPECT_EQ(err.find("'dcalc_bad_int'", first + 1), std::string::npos) << "warned more than once: " << err;
}

TEST_F(Cfg, TheTestApiSetsClearsAndCountsChanges) {
    // Only growth is checked, not by how much, so the test does not depend on how many steps a
    // write takes.
    uint64_t const g0 = cfg_generation();
    cfg_set_value("tdb_a", "1");
    cfg_set_value("tdb_b", "2");
    cfg_set_value("dspf_c", "3");
    EXPECT_GT(cfg_generation(), g0);
    // The names come back sorted, and "dspf_c" is left out because its prefix differs.
    EXPECT_EQ(cfg_names_with_prefix("tdb_"), (std::vector<std::string>{"tdb_a", "tdb_b"}));
    cfg_set_value("tdb_a", "4");
    EXPECT_EQ(cfg_get_int_value("tdb_a", 0), 4);
    cfg_clear_value("tdb_a");
    EXPECT_FALSE(cfg_has_value("tdb_a"));
    // Clearing a name that was never set must be accepted quietly.
    cfg_clear_value("never_set");
    cfg_clear_all();
    // Every name starts with the empty prefix, so an empty list here means an empty store.
    EXPECT_TRUE(cfg_names_with_prefix("").empty());
}

// One file gathers the forms a loader must accept: a UTF-8 byte order mark, a CRLF ending, a blank
// line, a repeated name and a last line without a newline. Two bad lines sit among them to show
// that the lines after them still load.
TEST_F(Cfg, LoadsAFile) {
    std::string const path = write_file("good.ini",
                                        "\xEF\xBB\xBF# settings of a test\n"
                                        "tdb_limit = 10\r\n"
                                        "\n"
                                        "bad line here\n"
                                        "tdb_name = \"two words\"\n"
                                        "= 3\n"
                                        "tdb_limit = 11\n"
                                        "tdb_last=no newline at end");
    cfg_set_value("tdb_name", "before");
    std::string error;
    // Bad lines do not make the load fail; they are skipped and described in the error text.
    EXPECT_TRUE(cfg_load_file(path.c_str(), &error));
    EXPECT_EQ(cfg_get_int_value("tdb_limit", 0), 11);   // later lines override
    EXPECT_EQ(cfg_get_value("tdb_name"), "two words");  // the file overrides the store
    EXPECT_EQ(cfg_get_value("tdb_last"), "no newline at end");
    // Lines are counted from 1, and comments and blank lines count too, so the bad ones are 4 and
    // 6. Their messages are joined by a newline, with none at the end.
    EXPECT_EQ(error, path + ":4: no '=' in setting line; line skipped: bad line here\n" + path +
                         ":6: empty setting name; line skipped: = 3");
    auto const problems = cfg_reported_problems();
    // A lower bound, since the list may already hold problems from earlier tests; the newest one
    // is last.
    ASSERT_GE(problems.size(), 2u);
    EXPECT_EQ(problems.back(), path + ":6: empty setting name; line skipped: = 3");
}

TEST_F(Cfg, AnUnreadableFileIsReportedNotFatal) {
    std::string error;
    std::string const missing = m_dir.at("no_such_dir/none.ini");
    EXPECT_FALSE(cfg_load_file(missing.c_str(), &error));
    EXPECT_NE(error.find("cannot read settings file '" + missing + "'"), std::string::npos) << error;
    // A directory does exist, unlike the path above, but it must be refused with the same opening
    // words.
    EXPECT_FALSE(cfg_load_file(m_dir.string().c_str(), &error));  // a directory
    EXPECT_NE(error.find("cannot read settings file"), std::string::npos) << error;
    // A null path is a failed load, and a null error pointer means that the caller wants no text.
    EXPECT_FALSE(cfg_load_file(nullptr, nullptr));
}

// Damaged settings files: each is reported naming the file (and the line),
// within bounded time and memory, and echoes at most 200 bytes of a bad line.
TEST_F(Cfg, DamagedFilesAreReportedBoundedAndNamed) {
    // The explicit length 9 keeps the NUL that ends the first part. With 500,000 more bytes the
    // line has 500,009, which is long but below the 1,048,576 limit, so only this line is lost and
    // not the file.
    std::string const binary_line = std::string("\x01\x02\xFF\xFEjunk\0", 9) + std::string(500'000, 'j');
    // The expected echo counts bytes of the line, not characters printed: 9 + 191 makes 200,
    // though each of the 5 escaped bytes takes four characters. After the cut comes the full
    // length in brackets.
    struct CASE {
        const char* what;
        std::string path;
        bool loads;           // the file's good lines are used
        std::string problem;  // the last problem reported
    } const cases[] = {
        {"a device in place of the file", "/dev/zero", false,
         "cannot read settings file '/dev/zero': it is not a regular file"},
        {"a line over 1 MiB", write_file("long.ini", "cfg_dmg = 1\n" + std::string(2 << 20, 'x') + "\n"), false,
         m_dir.at("long.ini") + ":2: line longer than 1048576 bytes; the settings file is not used"},
        {"a long binary line", write_file("binary.ini", "cfg_dmg = 1\n" + binary_line + "\n"), true,
         ":2: control byte in setting line; line skipped: \\x01\\x02\\xFF\\xFEjunk\\x00" + std::string(191, 'j') +
             "... (500009 bytes)"},
        {"a NUL inside a setting", write_file("nul.ini", std::string("cfg_dmg = 1\ncfg_other = a\0b\n", 27)), true,
         ":2: control byte in setting line; line skipped: cfg_other = a\\x00b"},
    };
    for (CASE const& c : cases) {
        // Without this, the cfg_dmg value of an earlier row would hide a file that failed to load.
        cfg_clear_all();
        std::string error;
        EXPECT_EQ(cfg_load_file(c.path.c_str(), &error), c.loads) << c.what;
        EXPECT_EQ(cfg_get_int_value("cfg_dmg", 0), c.loads ? 1 : 0) << c.what;
        EXPECT_FALSE(cfg_has_value("cfg_other")) << c.what;
        auto const problems = cfg_reported_problems();
        ASSERT_FALSE(problems.empty()) << c.what;
        std::string const& last = problems.back();
        // Compares only the end of the message, because some rows leave out the path in front. The
        // min keeps the subtraction from wrapping, which would make substr throw, when the message
        // is shorter than expected.
        EXPECT_EQ(last.substr(last.size() - std::min(last.size(), c.problem.size())), c.problem) << c.what;
        EXPECT_LT(last.size(), 400u) << c.what;
    }
}

TEST_F(Cfg, ABadValueNamesTheLineThatSetIt) {
    std::string const path = write_file("value.ini", "# limits\ncfg_bad_int = 12x\ncfg_bad_bool = \"maybe\xFF\"\n");
    // An assertion that stops the test, since the reads below mean nothing if the file was not
    // loaded.
    ASSERT_TRUE(cfg_load_file(path.c_str(), nullptr));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(cfg_get_int_value("cfg_bad_int", 7), 7);
    EXPECT_FALSE(cfg_is_on("cfg_bad_bool", false));
    cfg_set_value("cfg_bad_set", "nope");  // set by a caller: no file and line
    EXPECT_EQ(cfg_get_int_value("cfg_bad_set", 3), 3);
    std::string const out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Settings: " + path + ":2: value \"12x\" of setting 'cfg_bad_int' is not a valid integer"),
              std::string::npos)
        << out;
    // The raw byte 0xFF must appear as the four characters \xFF, so that the warning stays
    // printable.
    EXPECT_NE(out.find("Settings: " + path + ":3: value \"maybe\\xFF\" of setting 'cfg_bad_bool'"), std::string::npos)
        << out;
    // With no file behind the value, the text goes straight from the "Settings: " prefix to the
    // value.
    EXPECT_NE(out.find("Settings: value \"nope\" of setting 'cfg_bad_set'"), std::string::npos) << out;
}

// Each thread writes and reads back a name of its own while all of them also read "conc_0", which
// thread 0 keeps changing.
TEST_F(Cfg, ConcurrentReadsAndWrites) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            std::string const name = "conc_" + std::to_string(t);
            for (int i = 0; i < 500; ++i) {
                cfg_set_value(name.c_str(), std::to_string(i));
                // Exact equality is right even under load, because no other thread writes this
                // name.
                EXPECT_EQ(cfg_get_int_value(name.c_str(), -1), i);
                // The result depends on timing and is dropped; the call is here to make reads
                // overlap with writes of the same name.
                cfg_get_int_value("conc_0", 0);
            }
        });
    // All threads must have ended before the names are counted.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(cfg_names_with_prefix("conc_").size(), 4u);
}

// ---------------------------------------------------------------- setting objects

TEST_F(Cfg, ABoolObjectRefreshesAndResets) {
    CFG_INI_BOOL setting("tdb_use_feature", true);
    EXPECT_TRUE(setting.m_default);
    EXPECT_TRUE(setting.m_value);  // absent: the default
    cfg_set_value("tdb_use_feature", "off");
    EXPECT_TRUE(setting);  // read at construction only
    setting.refresh();
    EXPECT_FALSE(setting.get());
    // The store still says "off", so a true value afterwards shows that the reset takes m_default
    // and does not read the setting again.
    setting.reset_to_default();
    EXPECT_TRUE(setting.m_value);
    EXPECT_STREQ(setting.get_name(), "tdb_use_feature");
}

TEST_F(Cfg, NumericObjectsReadAtConstruction) {
    // Set before the objects are built, so that their constructors find the values.
    cfg_set_value("dcalc_iterations", "30");
    cfg_set_value("dcalc_tolerance", "0.01");
    CFG_INI_INT iterations("dcalc_iterations", 20);
    CFG_INI_DOUBLE tolerance("dcalc_tolerance", 0.5);
    EXPECT_EQ(iterations.m_default, 20);
    EXPECT_EQ(iterations.m_value, 30);
    EXPECT_EQ(tolerance.get(), 0.01);
    cfg_set_value("dcalc_iterations", "not a number");
    iterations.refresh();
    // A refresh that meets bad text falls back to the default 20; it does not keep the 30 read
    // before.
    EXPECT_EQ(int(iterations), 20);
    cfg_set_value("dcalc_iterations", "31");
    iterations.refresh();
    EXPECT_EQ(iterations.m_value, 31);
    // The store holds 31 at this point, and the reset ignores it.
    iterations.reset_to_default();
    tolerance.reset_to_default();
    EXPECT_EQ(iterations.m_value, 20);
    EXPECT_EQ(double(tolerance), 0.5);
}

// The constructor takes a name only, so an absent setting leaves the value empty and a reset has
// nothing to go back to.
TEST_F(Cfg, AStringObjectHasNoDefault) {
    CFG_INI_STRING file("tdb_dump_file");
    EXPECT_EQ(file.m_value, "");
    cfg_set_value("tdb_dump_file", "dump.txt");
    file.refresh();
    EXPECT_EQ(file.get(), "dump.txt");
    file.reset_to_default();  // keeps its value
    EXPECT_EQ(file.m_value, "dump.txt");
}

TEST_F(Cfg, RefreshAllReachesEveryLiveObject) {
    CFG_INI_INT a("cfg_all_a", 1);
    CFG_INI_STRING b("cfg_all_b");
    {
        // Its setting is given a value below, so a refresh that still reached this object would
        // write to memory whose lifetime has ended.
        CFG_INI_BOOL gone("cfg_all_gone", false);  // destroyed before the refresh
    }
    cfg_set_value("cfg_all_a", "2");
    cfg_set_value("cfg_all_b", "x");
    cfg_set_value("cfg_all_gone", "on");
    cfg_refresh_all();
    EXPECT_EQ(a.m_value, 2);
    EXPECT_EQ(b.m_value, "x");
}

}  // namespace
