// The RBA readers: functional, full-chip, borrowed and interblock files.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_rba.h"
#include "ddb/asmmdb/test/asmmdb_test_read_error.h"
#include "ddb/asmmdb/test/asmmdb_test_events.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using LINES = std::vector<std::string>;

// What one parse left behind. The events are kept for a failed parse too, because a reader may
// have sent some before or after the bad line.
struct RESULT {
    bool ok = false;
    std::string error;
    LINES events;
};

// One row of a table: the input, all events expected from it and the error text. A row can expect
// both events and an error, as a bad line does not always stop the reader.
struct CASE {
    const char* what;
    std::string text;
    LINES events;
    const char* error;  // null: the parse succeeds
};

// Turns on the debug capture for module ASMMDB and undoes it after each test, so the trace tests
// see their own lines and later tests find the settings as they were.
struct AsmmdbParseRba : ::testing::Test {
    void SetUp() override {
        // The call returns the former setting, which TearDown needs in order to restore it.
        m_echo = msg_set_stderr_echo(false);
        // Level 4 is the highest level the trace test asks for; at a lower setting its lines would
        // be missing.
        cfg_set_value("msg_debug_level_ASMMDB", "4");
        msg_debug_capture_clear();
    }
    void TearDown() override {
        cfg_clear_value("msg_debug_level_ASMMDB");
        msg_debug_capture_clear();
        msg_set_stderr_echo(m_echo);
    }
    // Stream and recorder are new on each call but the reader is the caller's. That lets a test
    // run one reader twice and see whether anything carries over.
    static RESULT run(ASMMDB_IPARSE& reader, const std::string& text) {
        std::istringstream stream(text);
        ASMMDB_TEST_RECORDER<const char*> recorder;
        RESULT result;
        result.ok = reader.parse(&recorder, &stream, &result.error);
        result.events = recorder.m_lines;
        return result;
    }
    static void check(ASMMDB_IPARSE& reader, const CASE& c) {
        const RESULT result = run(reader, c.text);
        EXPECT_EQ(result.events, c.events) << c.what;
        EXPECT_EQ(result.ok, c.error == nullptr) << c.what;
        // The text must match in full, and a successful parse must leave it empty.
        EXPECT_EQ(result.error, c.error == nullptr ? "" : c.error) << c.what;
    }
    // Picks the captured lines of this module at exactly the given level, not at that level and
    // below. The capture keeps growing until it is cleared, so a test with several runs clears it
    // between them.
    static LINES traces(MSG_D_LEVEL level) {
        LINES lines;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
            if (line.module_tag == "ASMMDB" && line.level == level) lines.push_back(line.text);
        return lines;
    }

    bool m_echo = true;
    ASMMDB_PARSE_RBA_FACTORY m_factory;
};

// A context opens at the first bit of a kind, with the sizes known at that moment. DATA 32 and ADD
// 8 ahead of the bits give "B 32 8", while the same lines after them come too late and give "B 0
// 0". One end_context closes the file, even an empty one or one whose parse failed.
TEST_F(AsmmdbParseRba, FunctionalFiles) {
    // In functional data a bad line fails the parse, but the rest of its section is still read:
    // bit m is sent after bit l has failed, and the $LRAM section behind it is not read. With two
    // bad lines the later error replaces the earlier one. A register bit at "x y" marked N/A is no
    // error: its context opens but no bit follows. A borrowed bit may name any block and reports
    // -1 -1.
    const std::vector<CASE> table = {
        {"empty", "", {"end_context"}, nullptr},
        {"an LRAM header alone", "$LRAM\n", {"end_context"}, nullptr},
        {"sizes before the data",
         "$CRAMSIZE\nDATA 32\nADD 8\n$LRAM\nCRAM B l 1 2 0 0 p 0 0 w w\n",
         {"begin_context_rba_bit 0 B 32 8", "add_rba_ram_bit 0 B l p 1 2 false", "end_context"},
         nullptr},
        {"sizes after the data",
         "$LRAM\nCRAM B l 1 2 0 0 p 0 0 w w\n$CRAMSIZE\nDATA 32\nADD 8\n",
         {"begin_context_rba_bit 0 B 0 0", "add_rba_ram_bit 0 B l p 1 2 false", "end_context"},
         nullptr},
        {"segments in file order; ERAMECCSIZE keeps none",
         "$CSRSIZE\nSEGMENT 0 LENGTH 10\nSEGMENT 1\tLENGTH 5\n$ERAMECCSIZE\nSEGMENT 3 LENGTH 2\n"
         "$ERAMCFFSIZE\nSEGMENT 7 LENGTH 1\n$FUNCTIONAL_DATA\nCFF B l - - 3 1 p INV x y\n"
         "ERAMCFF B m a b 0 7 q x y z\n",
         {"begin_context_rba_bit 3 B [0:10,1:5]", "add_rba_cff_bit 3 B l p 3 1 true", "begin_context_rba_bit 4 B [7:1]",
          "add_rba_cff_bit 4 B m q 0 7 false", "end_context"},
         nullptr},
        {"an unplaced register bit begins its context",
         "$FUNCTIONAL_DATA\nCFF B l - - x y N/A x y z\n",
         {"begin_context_rba_bit 3 B []", "end_context"},
         nullptr},
        {"a borrowed bit has no numbers and any block",
         "$FUNCTIONAL_DATA\nCRAM B l 1 2 - - p x y z\n"
         "BORROWED Z l a b c d p x y z\n",
         {"begin_context_rba_bit 0 B 0 0", "add_rba_ram_bit 0 B l p 1 2 false", "begin_context_rba_bit 6 Z []",
          "add_rba_cff_bit 6 Z l p -1 -1 false", "end_context"},
         nullptr},
        {"a bad CRAM position fails; the section goes on, no later section is read",
         "$FUNCTIONAL_DATA\nCRAM B l 1 x - - p x y z\nCRAM B m 2 3 - - q INV y z\n$LRAM\nCRAM B n 1 2 0 0 p 0 0 w w\n",
         {"begin_context_rba_bit 0 B 0 0", "add_rba_ram_bit 0 B m q 2 3 true", "end_context"},
         "ddb/asmmdb/asmmdb_parse_rba:356"},
        {"bad register positions",
         "$FUNCTIONAL_DATA\nCFF B l - - 1 x p x y z\nERAMCFF B m - - x 1 q x y z\n",
         {"begin_context_rba_bit 3 B []", "begin_context_rba_bit 4 B []", "end_context"},
         "ddb/asmmdb/asmmdb_parse_rba:387"},
        {"a register position",
         "$FUNCTIONAL_DATA\nCFF B l - - 1 x p x y z\n",
         {"begin_context_rba_bit 3 B []", "end_context"},
         "ddb/asmmdb/asmmdb_parse_rba:371"},
        {"an unknown bit kind",
         "$FUNCTIONAL_DATA\nFOO B l 1 2 - - p x y z\n",
         {"end_context"},
         "ddb/asmmdb/asmmdb_parse_rba:401"},
        {"skipped kinds", "$FUNCTIONAL_DATA\nVSS\nPELLAR x\nERAMECC\nVCC 1 2 3\n", {"end_context"}, nullptr},
        {"fields run on across line ends; the rest of the line they end on is passed over",
         "$FUNCTIONAL_DATA\nCRAM B l\n1 2 - -\tp x y z rest\nCRAM B m 3 4 - - q INV y z\n",
         {"begin_context_rba_bit 0 B 0 0", "add_rba_ram_bit 0 B l p 1 2 false", "add_rba_ram_bit 0 B m q 3 4 true",
          "end_context"},
         nullptr},
        {"positions with signs, ten digits, or a second number inside the first field",
         "$FUNCTIONAL_DATA\nCRAM B l +1 -0 - - p x y z\nCRAM B m 1234567890 -7 - - q x y z\n"
         "CRAM B n 12-3 9 - - r x y z\nCRAM B o 1 2x - - s x y z\n",
         {"begin_context_rba_bit 0 B 0 0", "add_rba_ram_bit 0 B l p 1 0 false",
          "add_rba_ram_bit 0 B m q 1234567890 -7 false", "add_rba_ram_bit 0 B n r 12 -3 false",
          "add_rba_ram_bit 0 B o s 1 2 false", "end_context"},
         nullptr},
        {"an unknown header skips its own line only",
         "$FOO bar\n$LRAM\nCRAM B l 1 2 0 0 p 0 0 w w\n",
         {"begin_context_rba_bit 0 B 0 0", "add_rba_ram_bit 0 B l p 1 2 false", "end_context"},
         nullptr},
        {"a tag alone is passed over; blanks before a value",
         "$CRAMSIZE\nDATA\nADD   12\nXYZ 4\n$FUNCTIONAL_DATA\n"
         "CRAM B l 1 2 - - p x y z\n",
         {"begin_context_rba_bit 0 B 0 12", "add_rba_ram_bit 0 B l p 1 2 false", "end_context"},
         nullptr},
        {"a last ERAM line without a line feed is dropped",
         "$ERAM\nERAM B l 1 2 0 0 0 0 w w p w",
         {"end_context"},
         nullptr},
        {"a last functional line without a line feed fails",
         "$FUNCTIONAL_DATA\nCRAM B l 1 2 - - p x y z",
         {"end_context"},
         "ddb/asmmdb/asmmdb_parse_rba:344"},
        {"a last LRAM line without a line feed emits its bit",
         "$LRAM\nCRAM B l 1 2 0 0 p 0 0 w w",
         {"begin_context_rba_bit 0 B 0 0", "add_rba_ram_bit 0 B l p 1 2 false", "end_context"},
         nullptr},
        {"an LRAM line cut short emits nothing", "$LRAM\nCRAM B l 1 2", {"end_context"}, nullptr},
        {"blank, indented and comment lines; an indented $ ends a section",
         "# top\n\nstray text\n$LRAM\n\n  # c\n   CRAM B l 1 2 0 0 p 0 0 w w\n  $ERAMSIZE\nERAM_DATA 4\nERAM_ADD 2\n"
         "$ERAM\nERAM B e 5 6 0 0 0 0 w w q w\n",
         {"begin_context_rba_bit 0 B 0 0", "add_rba_ram_bit 0 B l p 1 2 false", "begin_context_rba_bit 1 B 4 2",
          "add_rba_ram_bit 1 B e q 5 6 false", "end_context"},
         nullptr},
        {"words are read across line ends",
         "$LRAM\nCRAM B l\n1 2 0 0\np 0 0 w w\n",
         {"begin_context_rba_bit 0 B 0 0", "add_rba_ram_bit 0 B l p 1 2 false", "end_context"},
         nullptr},
        {"an LRAM line of another kind",
         "$LRAM\nXYZ B l 1 2 0 0 p 0 0 w w\n",
         {"end_context"},
         "ddb/asmmdb/asmmdb_parse_rba:428"},
        {"a number that cannot be read fails its line only",
         "$LRAM\nCRAM B l x 2 0 0 p 0 0 w w\nCRAM B m 3 4 0 0 q 0 0 w w\n",
         {"begin_context_rba_bit 0 B 0 0", "add_rba_ram_bit 0 B m q 3 4 false", "end_context"},
         "ddb/asmmdb/asmmdb_parse_rba: number expected at line 2"},
    };
    // A missing last line feed is treated differently by section: $ERAM drops the bit silently,
    // $FUNCTIONAL_DATA fails, and $LRAM still sends it. A change to how line ends are read has to
    // keep all three results.
    for (const CASE& c : table) {
        // Number fields read as far as the digits go. "2x" is taken as 2, and "12-3 9" gives 12
        // and -3 because the second number starts inside the first field. "+1" and "-0" are
        // accepted as 1 and 0. In $LRAM an "x" where a number belongs fails that line, and the
        // next line still sends its bit.
        std::unique_ptr<ASMMDB_IPARSE> reader(m_factory.create_parser_rba_functional());
        // Words may run on over line ends, so "CRAM B l" and "1 2 - -" on two lines make one bit,
        // and what is left of the line where the fields end is skipped. DATA without a value is
        // ignored too, so its size stays 0 while ADD 12 is kept.
        check(*reader, c);
    }
}

TEST_F(AsmmdbParseRba, FunctionalTraces) {
    std::unique_ptr<ASMMDB_IPARSE> reader(m_factory.create_parser_rba_functional());
    // Covers both ways a comment is met: "# top" outside a section is traced with its text, the
    // indented one inside $LRAM as skipped. The indented $TAGS ends $LRAM and is then read as a
    // header of its own. Of the last lines just "ODD 1" is reported, since "TAG x" is known and a
    // lone "x" has no value.
    run(*reader, "# top\n$FOO\n$LRAM\n # c\n CRAM B l 1 2 0 0 p 0 0 w w\n $TAGS\nTAG x\nODD 1\nx\n");
    const LINES lines = traces(MSG_D_LEVEL_4);
    const LINES expected = {
        "Comment:: top",  "Tag::FOO",         "Section = Unknown (FOO)", "Tag::LRAM",      "Section = LRAM",
        "Skipping space", "Skipping comment", "Skipping space",          "Skipping space", "Terminating $",
        "Tag::TAGS",      "Section = TAGS",   "UNKNOWN TAG IN: ODD 1"};
    EXPECT_EQ(lines, expected);
    // The capture still holds the lines of the first run, which would otherwise be counted again.
    msg_debug_capture_clear();
    run(*reader, "");
    // Even empty input leaves one trace line.
    EXPECT_EQ(traces(MSG_D_LEVEL_4), LINES{"Unknown::"});
    msg_debug_capture_clear();
    run(*reader, "$FUNCTIONAL_DATA\nVSS 1\n");
    // Skipped bit kinds are traced at level 2, so they do not appear in the level 4 lists above.
    EXPECT_EQ(traces(MSG_D_LEVEL_2), LINES{"Skipping VSS bit"});
}

TEST_F(AsmmdbParseRba, ASecondParseStartsAfresh) {
    std::unique_ptr<ASMMDB_IPARSE> reader(m_factory.create_parser_rba_functional());
    // Leaves behind all that could leak into a second parse: sizes 32 and 8, a register segment,
    // the block name B and a failure.
    run(*reader,
        "$CRAMSIZE\nDATA 32\nADD 8\n$CSRSIZE\nSEGMENT 0 LENGTH 1\n$FUNCTIONAL_DATA\nCRAM B l 1 x - - p x y z\n");
    // Each leftover would show: old sizes as "C 32 8", the old segment as [0:1], the old block
    // name as a refusal of C, and the old failure as a false result.
    check(*reader, {"second",
                    "$FUNCTIONAL_DATA\nCRAM C l 1 2 - - p x y z\nCFF C m - - 0 0 q x y z\n",
                    {"begin_context_rba_bit 0 C 0 0", "add_rba_ram_bit 0 C l p 1 2 false",
                     "begin_context_rba_bit 3 C []", "add_rba_cff_bit 3 C m q 0 0 false", "end_context"},
                    nullptr});
    std::istringstream done("");
    // Reading past the end puts the stream in a failed state before the reader gets it. That
    // differs from an empty but good stream, which parses successfully and sends end_context.
    done.get();
    ASMMDB_TEST_RECORDER<const char*> recorder;
    std::string error = "kept";
    EXPECT_FALSE(reader->parse(&recorder, &done, &error));
    EXPECT_TRUE(recorder.m_lines.empty());
    // This false result comes without a message: the caller's string is left untouched, so a
    // caller can't rely on text being there.
    EXPECT_EQ(error, "kept");
}

// The reader takes what is left of its stream, whether the stream can seek
// (read in one piece) or not (read in chunks), and however long it is.
TEST_F(AsmmdbParseRba, TheRestOfAStreamIsRead) {
    // A stream buffer over a text that cannot seek.
    struct NO_SEEK : std::streambuf {
        // Sets up the get area and nothing else. The seek functions inherited from std::streambuf
        // report failure, which makes the stream unable to seek. The buffer points into the
        // caller's string without copying it, so the string must outlive it.
        explicit NO_SEEK(std::string& text) { setg(text.data(), text.data(), text.data() + text.size()); }
    };
    std::string lines = "$FUNCTIONAL_DATA\n";
    // Each line has 24 characters, so the text grows to 480,000 before the one line that matters.
    // VSS lines send no events, so if a chunk is lost or the tail is cut off, the final CRAM bit
    // goes missing.
    for (int i = 0; i < 20000; ++i) lines += "VSS a b c d e f g h i j\n";
    lines += "CRAM B l 1 2 - - p x y z\n";
    const LINES events = {"begin_context_rba_bit 0 B 0 0", "add_rba_ram_bit 0 B l p 1 2 false", "end_context"};
    for (const bool seeks : {true, false}) {
        std::string text = "skipped line\n" + lines;
        std::istringstream seeking(text);
        // Shares the characters of text, while the string stream above works on its own copy, so
        // reading one does not disturb the other.
        NO_SEEK buffer(text);
        std::istream plain(&buffer);
        // The cast gives both branches the type std::istream, so the reference binds to the chosen
        // stream itself.
        std::istream& stream = seeks ? static_cast<std::istream&>(seeking) : plain;
        std::string skipped;
        // Moves the stream forward before the reader sees it. A reader that went back to the start
        // would meet "skipped line" again.
        std::getline(stream, skipped);
        std::unique_ptr<ASMMDB_IPARSE> reader(m_factory.create_parser_rba_functional());
        ASMMDB_TEST_RECORDER<const char*> recorder;
        std::string error;
        EXPECT_TRUE(reader->parse(&recorder, &stream, &error)) << seeks << error;
        EXPECT_EQ(recorder.m_lines, events) << seeks;
        // The reader must leave the stream at its end, whichever way it read it.
        EXPECT_TRUE(stream.eof()) << seeks;
    }
}

// A line that breaks a rule of the format refuses the file, at that line.
TEST_F(AsmmdbParseRba, RuleBreaksRefuseTheFileAtTheirLine) {
    const struct {
        const char* text;
        const char* condition;
        long line;
    } cases[] = {
        {"$FUNCTIONAL_DATA\nCRAM B l 1 2 - - p x y z\nCRAM C l 1 2 - - p x y z\n", "m_bcm_top.compare(bcm_top) == 0",
         3},
        {"$LRAM\nCRAM B l 1 2 0 0 p 0 0 w w\nCRAM C l 1 2 0 0 p 0 0 w w\n", "m_bcm_top.compare(bcm_top) == 0", 3},
        {"$ERAM\nCRAM B l 1 2 0 0 0 0 w w p w\n", "configuration_address_space.compare(\"ERAM\") == 0", 2},
        {"$LRAM\nCFF B l 1 2 0 0 p 0 0 w w\n", "Not Yet Implemented", 2},
        {"$CSRSIZE\nSEGMENT 0 LEN 10\n", "str_length.compare(\"LENGTH\") == 0", 2},
        {"$ERAMECCSIZE\nSEGMENT 0 LENGTH -1\n", "length >= 0", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<ASMMDB_IPARSE> reader(m_factory.create_parser_rba_functional());
        ASMMDB_EXPECT_REFUSAL(run(*reader, c.text), c.condition);
        // Parses the same text a second time with the same reader. Getting the same line again
        // shows that a refused parse leaves no line count or block name behind.
        EXPECT_EQ(ASMMDB_REFUSAL_LINE(run(*reader, c.text)), c.line);
    }
}

// The first line is skipped whatever it holds, even if it looks like a valid CRAM line. The
// context opens at the first data line with the part of the path before the underscore, so
// "abc_def/ghi" gives "abc".
TEST_F(AsmmdbParseRba, FullChipFiles) {
    // A CRAM event takes the fourth number, then the third, then a 0: 10 20 30 40 50 60 becomes
    // "40 30 0". A CSR line ends in pairs, of which the first numbers are kept, so "3 1 5 0" gives
    // [3,5], and no pairs give []. One blank before the line feed is accepted, but two blanks, a
    // word, an odd count or the end of input inside the list fail the line.
    const std::vector<CASE> table = {
        {"the first line is the header", "CRAM t i abc_d/x 1 2 3 4 5 6\n", {"end_context"}, nullptr},
        {"a header alone", "header\n", {"end_context"}, nullptr},
        {"blocks in configuration RAM",
         "h\nCRAM t i abc_def/ghi 10 20 30 40 50 60\n\n# c\nCRAM u j abc_x/y 1 2 3 4 5 6\n",
         {"begin_context_rba_block abc", "add_rba_block_cram t i 40 30 0", "add_rba_block_cram u j 4 3 0",
          "end_context"},
         nullptr},
        {"register segments",
         "h\nCSR t i abc_d/x w w w w 7 9 3 1 5 0\nCSR u j - w w w w 7 9\nCSR v k - a b c d 1 2 2 1 \n",
         {"begin_context_rba_block abc", "add_rba_block_cff t i [3,5]", "add_rba_block_cff u j []",
          "add_rba_block_cff v k [2]", "end_context"},
         nullptr},
        {"two blanks before the line feed",
         "h\nCSR t i abc_d/x w w w w 7 9 3 1  \nCRAM u j abc_x/y 1 2 3 4 5 6\n",
         {"begin_context_rba_block abc", "add_rba_block_cram u j 4 3 0", "end_context"},
         "ddb/asmmdb/asmmdb_parse_rba:504"},
        {"a word in the pair list",
         "h\nCSR t i abc_d/x w w w w 7 9 3 x\nCSR u j - w w w w 7 9 4 0\n",
         {"begin_context_rba_block abc", "add_rba_block_cff u j [4]", "end_context"},
         "ddb/asmmdb/asmmdb_parse_rba:504"},
        {"an odd pair list",
         "h\nCSR t i abc_d/x w w w w 7 9 3 1 5\n",
         {"begin_context_rba_block abc", "end_context"},
         "ddb/asmmdb/asmmdb_parse_rba:504"},
        {"a pair list cut short by the end of input",
         "h\nCSR t i abc_d/x w w w w 7 9 3",
         {"begin_context_rba_block abc", "end_context"},
         "ddb/asmmdb/asmmdb_parse_rba:504"},
        {"another kind",
         "h\nFOO t i abc_d/x\nCRAM u j abc_x/y 1 2 3 4 5 6\n",
         {"begin_context_rba_block abc", "add_rba_block_cram u j 4 3 0", "end_context"},
         "ddb/asmmdb/asmmdb_parse_rba:504"},
        {"a $ line ends the file",
         "h\nCRAM t i abc_d/x 1 2 3 4 5 6\n  $X\nCRAM t j abc_d/x 1 2 3 4 5 6\n",
         {"begin_context_rba_block abc", "add_rba_block_cram t i 4 3 0", "end_context"},
         nullptr},
        {"a CRAM line cut short", "h\nCRAM t i abc_d/x 1 2", {"begin_context_rba_block abc", "end_context"}, nullptr},
    };
    // A failed line still opens the context, because its path was read before the rest was found
    // bad, and reading goes on with the next line. A CRAM line cut short is no failure: it sends
    // no bit and the parse succeeds. A line starting with $ stops the reading for good.
    for (const CASE& c : table) {
        std::unique_ptr<ASMMDB_IPARSE> reader(m_factory.create_parser_rba_fullchip());
        check(*reader, c);
    }
    // The path needs both an underscore and a slash: "abc_d" lacks one and "abc/d" the other, with
    // the same condition for both. Later paths must name the same device, so xyz after abc is
    // refused. A "-" in place of the path, used by register lines in the table above, is not
    // checked this way.
    const struct {
        const char* text;
        const char* condition;
    } errors[] = {
        {"h\nCRAM t i abc_d 1 2 3 4 5 6\n", "index != std::string::npos"},
        {"h\nCSR t i abc/d w w w w 7 9\n", "index != std::string::npos"},
        {"h\nCRAM t i abc_d/x 1 2 3 4 5 6\nCRAM t i xyz_d/x 1 2 3 4 5 6\n", "m_device.compare(device) == 0"},
    };
    for (const auto& c : errors) {
        std::unique_ptr<ASMMDB_IPARSE> reader(m_factory.create_parser_rba_fullchip());
        ASMMDB_EXPECT_REFUSAL(run(*reader, c.text), c.condition);
    }
}

// The context opens once with the device name given to the factory, even if the data section is
// empty. A second $BORROWED_DATA goes on in the same context.
TEST_F(AsmmdbParseRba, BorrowedFiles) {
    // The words a2 to a19 are named after their place in the line, so the expected event shows the
    // reordering directly: a3 comes before a2 and a19 before a18. The numbers 7 and 8 are passed
    // on, while 5 and 6 and the w words are not.
    const std::vector<CASE> table = {
        {"an empty data section",
         "$BORROWED_HEADER\nany\n# thing\n$BORROWED_DATA\n",
         {"begin_context_rba_borrowed DEV", "end_context"},
         nullptr},
        {"names and positions",
         "$BORROWED_DATA\nCFF a2 a3 a4 5 6 7 8 a9 w w w w w w w w a18 a19\n",
         {"begin_context_rba_borrowed DEV", "add_rba_cff_borrowed a3 a2 a4 a9 7 8 a19 a18", "end_context"},
         nullptr},
        {"another kind",
         "$BORROWED_DATA\nXYZ a2 a3 a4 5 6 7 8 a9 w w w w w w w w a18 a19\n",
         {"begin_context_rba_borrowed DEV", "end_context"},
         "ddb/asmmdb/asmmdb_parse_rba:539"},
        {"a line cut short",
         "$BORROWED_DATA\nCFF a2 a3 a4 5 6",
         {"begin_context_rba_borrowed DEV", "end_context"},
         nullptr},
        {"a $ line ends the data and is a header",
         "$BORROWED_DATA\nCFF a b c 5 6 7 8 d w w w w w w w w e f\n$BORROWED_DATA\nCFF g h i 5 6 1 2 j w w w w w w w w "
         "k l\n",
         {"begin_context_rba_borrowed DEV", "add_rba_cff_borrowed b a c d 7 8 f e",
          "add_rba_cff_borrowed h g i j 1 2 l k", "end_context"},
         nullptr},
    };
    for (const CASE& c : table) {
        std::unique_ptr<ASMMDB_IPARSE> reader(m_factory.create_parser_rba_borrow("DEV"));
        check(*reader, c);
    }
    std::unique_ptr<ASMMDB_IPARSE> reader(m_factory.create_parser_rba_borrow("DEV"));
    // CRAM is refused outright here, whereas an unknown kind such as XYZ makes the parse return
    // false and still closes the context.
    ASMMDB_EXPECT_REFUSAL(run(*reader, "$BORROWED_DATA\nCRAM a b c 5 6 7 8 d w w w w w w w w e f\n"),
                          "Not Yet Implemented");
}

TEST_F(AsmmdbParseRba, InterblockFiles) {
    // A complete interblock line. The event keeps the first two numbers and the name after the
    // fifth, as "p 1 2"; the w words fill the line up to its full length.
    const std::string rpi = "CRAM RPI_a 1 2 3 4 5 p w w w w w w w w w w w\n";
    // A context opens at the first complete RPI bit with the sizes read so far, so a line cut
    // short gives end_context alone. A new $CRAMSIZE before more data opens another context, here
    // "8 3", without closing the first. A further $INTERBLOCK_DATA without new sizes stays in the
    // current one, and a single end_context ends the file.
    const std::vector<CASE> table = {
        {"sizes, a skipped short line, an RPI bit",
         "$CRAMSIZE\nDATA 4\nADD 2\n$INTERBLOCK_DATA\nCRAM X\n" + rpi,
         {"begin_context_rba_interblock BLK 4 2", "add_rba_cram_rpi BLK p 1 2", "end_context"},
         nullptr},
        {"two size and data pairs",
         "$CRAMSIZE\nDATA 4\nADD 2\n$INTERBLOCK_DATA\n" + rpi + "$CRAMSIZE\nDATA 8\nADD 3\n$INTERBLOCK_DATA\n" + rpi +
             "$INTERBLOCK_DATA\n" + rpi,
         {"begin_context_rba_interblock BLK 4 2", "add_rba_cram_rpi BLK p 1 2", "begin_context_rba_interblock BLK 8 3",
          "add_rba_cram_rpi BLK p 1 2", "add_rba_cram_rpi BLK p 1 2", "end_context"},
         nullptr},
        {"an RPI line cut short", "$INTERBLOCK_DATA\nCRAM RPI 1 2 3", {"end_context"}, nullptr},
    };
    for (const CASE& c : table) {
        std::unique_ptr<ASMMDB_IPARSE> reader(m_factory.create_parser_rba_interblock("BLK"));
        check(*reader, c);
    }
    std::unique_ptr<ASMMDB_IPARSE> reader(m_factory.create_parser_rba_interblock("BLK"));
    // Any line whose second word starts with RPI must be of kind CRAM in these cases; CFF is
    // refused even though the rest of the line is complete.
    ASMMDB_EXPECT_REFUSAL(run(*reader, "$INTERBLOCK_DATA\nCFF RPI_a 1 2 3 4 5 p w w w w w w w w w w w\n"),
                          "configuration_address_space.compare(\"CRAM\") == 0");
}

}  // namespace
