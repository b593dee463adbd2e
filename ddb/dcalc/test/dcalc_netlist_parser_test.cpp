// The record text: splitting lines into keyword and fields, grouping by
// keyword in byte order, reading files and streams, writing files and the
// failures of both.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

using RECORDS = std::vector<DCALC_NETLIST_PARSER::RECORD>;

// The records are copied out of the parser's view, so the result can be compared by value and
// outlives a temporary parser, as in `records_of(parsed(...), "K")`.
RECORDS records_of(const DCALC_NETLIST_PARSER& parser, const char* keyword) {
    const auto view = parser.get_data(keyword);
    return RECORDS(view.begin(), view.end());
}

// Dumps the whole parser to one string, which lets a test compare its complete content: a record
// under an unexpected keyword would show as well.
std::string written(const DCALC_NETLIST_PARSER& parser) {
    std::ostringstream out;
    EXPECT_TRUE(parser.dump_to_stream(out));
    return out.str();
}

// The check on the parse is not fatal, so after a failed parse the parser is still returned and
// the caller's own comparison fails too.
DCALC_NETLIST_PARSER parsed(const std::string& text) {
    DCALC_NETLIST_PARSER parser;
    std::istringstream in(text);
    EXPECT_TRUE(parser.parse_stream(in));
    return parser;
}

TEST(DcalcNetlistParser, LinesBecomeRecordsOfTheirKeyword) {
    struct CASE {
        std::string line;
        const char* keyword;  // null: the line adds nothing
        RECORDS records;
    };
    // The expected `{{}}` is one record without fields, while `{}` is no record at all. Runs of
    // commas count as one separator, so `,,KEY,,a,,b,,` gives KEY with a and b. Blanks around a
    // field's text, tabs and carriage returns stay part of the field or keyword; only the blanks
    // before a keyword or in front of a comment go.
    for (const CASE& c : std::vector<CASE>{
             {"MODULE", "MODULE", {{}}},
             {",,KEY,,a,,b,,", "KEY", {{"a", "b"}}},
             {"  KEY,a   # note", "KEY", {{"a"}}},
             {"KEY, a ,b", "KEY", {{" a ", "b"}}},
             {"KEY,a\r", "KEY", {{"a\r"}}},
             {"KEY\r", "KEY\r", {{}}},
             {"\tKEY,a\t", "\tKEY", {{"a\t"}}},
             {"KEY,a#b,c", "KEY", {{"a"}}},
             {"    ", nullptr, {}},
             {"# only a comment", nullptr, {}},
             {",,,", nullptr, {}},
             {" , , ", " ", {{}}},
             {"", nullptr, {}},
         }) {
        const DCALC_NETLIST_PARSER parser = parsed(c.line + "\n");
        if (c.keyword == nullptr) {
            // An empty dump proves that no keyword at all received a record.
            EXPECT_EQ(written(parser), "") << c.line;
        } else {
            EXPECT_EQ(records_of(parser, c.keyword), c.records) << c.line;
        }
    }
}

TEST(DcalcNetlistParser, KeywordsAreWrittenInByteOrderAndRecordsInInsertionOrder) {
    DCALC_NETLIST_PARSER parser;
    parser.push_line("B", {"x"});
    parser.push_line("A", {"y"});
    parser.push_line("B", {"z"});
    parser.push_line("AB", {});
    parser.push_line("a", {"1", "2"});
    parser.push_line("B", {"x"});
    const std::string text = written(parser);
    // Upper case sorts before lower case, so the order is A, AB, B, a. A record without fields is
    // its bare keyword, and the repeated `B,x` is kept rather than merged.
    EXPECT_EQ(text, "A,y\nAB\nB,x\nB,z\nB,x\na,1,2\n");
    EXPECT_EQ(written(parsed(text)), text);

    // Keywords are matched with their case, and an unknown one gives an empty view instead of a
    // failure.
    EXPECT_TRUE(parser.get_data("b").empty());
    EXPECT_TRUE(parser.get_data("C").empty());

    // Fields outside the text form do not survive a round trip.
    DCALC_NETLIST_PARSER odd;
    odd.push_line("K", {"", "a,b"});
    // The empty field leaves two commas side by side and `a,b` brings a comma of its own. Reading
    // splits at every comma and drops the empty piece, so the two fields "" and "a,b" come back as
    // "a" and "b".
    EXPECT_EQ(written(odd), "K,,a,b\n");
    EXPECT_EQ(records_of(parsed(written(odd)), "K"), (RECORDS{{"a", "b"}}));

    odd.push_unparsed_line(nullptr);
    odd.push_unparsed_line("");
    odd.push_unparsed_line(",,");
    odd.push_unparsed_line("K,c # kept");
    // Null, empty and separator-only lines add nothing. The text from `#` on stays in the field
    // here, whereas `parse_stream` cuts it off.
    EXPECT_EQ(records_of(odd, "K"), (RECORDS{{"", "a,b"}, {"c # kept"}}));
}

TEST(DcalcNetlistParser, FilesReadBackAndAppend) {
    FIO_TEMP_WORKING_DIR dir;
    DCALC_NETLIST_PARSER parser;
    parser.push_line("PIN", {"lab", "clk", "input"});
    parser.push_line("MODULE", {"lab"});
    parser.push_line("PIN", {"lab", "q", "output"});
    ASSERT_TRUE(parser.dump_to_file("model.txt"));
    EXPECT_EQ(FIO_TEMP_DIR::read_file("model.txt"), "MODULE,lab\nPIN,lab,clk,input\nPIN,lab,q,output\n");

    // An existing file is replaced; the last line may lack its line feed.
    FIO_TEMP_DIR::write_file("other.txt", "a very long old line that must disappear\n");
    ASSERT_TRUE(parser.dump_to_file("other.txt"));
    EXPECT_EQ(FIO_TEMP_DIR::read_file("other.txt"), FIO_TEMP_DIR::read_file("model.txt"));
    FIO_TEMP_DIR::write_file("no_final_lf.txt", "PIN,lab,d,input\r\nPIN,lab,e");

    DCALC_NETLIST_PARSER read;
    EXPECT_TRUE(read.parse_file("model.txt"));
    EXPECT_EQ(written(read), written(parser));
    // Each record keeps its line; one added by code has none.
    EXPECT_EQ(std::vector<int>(read.get_lines("PIN").begin(), read.get_lines("PIN").end()), (std::vector<int>{2, 3}));
    EXPECT_EQ(parser.get_lines("MODULE").front(), 0);
    // Parsing into a parser that already holds records appends, so the second read of the same
    // file doubles its records.
    EXPECT_TRUE(read.parse_file("model.txt"));
    EXPECT_TRUE(read.parse_file("no_final_lf.txt"));
    EXPECT_EQ(records_of(read, "MODULE"), (RECORDS{{"lab"}, {"lab"}}));
    EXPECT_EQ(records_of(read, "PIN"), (RECORDS{{"lab", "clk", "input"},
                                                {"lab", "q", "output"},
                                                {"lab", "clk", "input"},
                                                {"lab", "q", "output"},
                                                {"lab", "d", "input\r"},
                                                {"lab", "e"}}));

    // A NUL byte read from a file is a character of its field, not the end of the line.
    std::istringstream with_nul(std::string("PIN,lab,n\0x,input\n", 18));
    DCALC_NETLIST_PARSER nul;
    EXPECT_TRUE(nul.parse_stream(with_nul));
    // The length 3 is needed: built from the pointer alone, the expected string would end at the
    // NUL and be just "n".
    EXPECT_EQ(records_of(nul, "PIN"), (RECORDS{{"lab", std::string("n\0x", 3), "input"}}));

    // A stream already at its end reads nothing and succeeds.
    std::istringstream empty;
    EXPECT_TRUE(read.parse_stream(empty));
}

using DcalcNetlistParserFailures = MSG_TEST_SCOPE;

TEST_F(DcalcNetlistParserFailures, UnopenableFiles) {
    FIO_TEMP_WORKING_DIR dir;
    DCALC_NETLIST_PARSER parser;
    // This record must be the only content left after both refused reads.
    parser.push_line("K", {"v"});
    // A file refused at the open or half-way is the read error and adds nothing.
    FIO_TEMP_DIR::write_file("half.txt", "K,read\nK," + std::string(std::size_t(2) << 20, 'x') + "\n");
    // The first line of half.txt is a sound record and only the second, with more than 2 MiB,
    // passes the limit of 1048576 bytes. The refusal thus comes after a record was already read,
    // and that record must not stay.
    for (const auto& [file, text] : std::vector<std::pair<std::string, std::string>>{
             {"missing.txt", "Cannot read missing.txt: can't open file: missing.txt: No such file or directory"},
             {"half.txt", "Cannot read half.txt at line 2: line longer than 1048576 bytes"}}) {
        try {
            parser.parse_file(file);
            ADD_FAILURE() << file << " was read";
        } catch (const MSG_READ_ERROR_EXCEPTION& e) {
            EXPECT_EQ(e.what(), text);
        }
    }
    EXPECT_EQ(written(parser), "K,v\n");

    std::string failure;
    EXPECT_FALSE(parser.dump_to_file("no_such_folder/out.txt", &failure));
    EXPECT_EQ(failure, "No such file or directory");
    EXPECT_FALSE(std::filesystem::exists("no_such_folder"));

    // A write that fails after the file was opened is no success.
    if (std::filesystem::exists("/dev/full")) {
        // The device /dev/full can be opened but refuses written data, so only the check of the
        // write or the close can notice this failure.
        EXPECT_FALSE(parser.dump_to_file("/dev/full", &failure));
        EXPECT_EQ(failure, "No space left on device");
    }
}

TEST_F(DcalcNetlistParserFailures, DebugDumpWritesEveryRecordAtLevelTwo) {
    set("msg_debug_level_DCALC", "2");
    DCALC_NETLIST_PARSER parser;
    parser.push_line("B", {"1"});
    parser.push_line("A", {});
    EXPECT_TRUE(parser.dump_to_debug());
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        // Only lines with this tag and level are compared, so other debug output does not disturb
        // the result.
        if (line.module_tag == "DCALC" && line.level == MSG_D_LEVEL_2) lines.push_back(line.text);
    }
    // A stands before B although B was added first: the debug dump uses the keyword order of the
    // text form, with a tab before the record.
    EXPECT_EQ(lines, (std::vector<std::string>{"DCALC Netlist info:", "\tA", "\tB,1"}));
}

}  // namespace
