// The attributes XML reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb_parse_attributes_xml.h"
#include "ddb/asmmdb/test/asmmdb_test_read_error.h"
#include "ddb/asmmdb/test/asmmdb_test_events.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using LINES = std::vector<std::string>;

// Accepts exactly "cs_css", as the parser factories' option predicate does.
class TEST_OPTION_PREDICATE final : public ASMMDB_IPARSE_FACTORY::BLOCK_TYPE_PREDICATE {
  public:
    // The whole name has to match, so cs_cssx is refused although it starts the same way.
    bool is_block_type(const char* name) const override { return std::string(name) == "cs_css"; }
};

// Keeps the two error outputs apart: err is what reached the standard error, reason is the text
// handed back through parse().
struct RESULT {
    bool ok = false;
    LINES lines;
    std::string err;
    std::string reason;  // what the reader gave as its error text
};

RESULT parse_xml(const std::string& text) {
    // The reader is created with this predicate, which is declared first so that it outlives the
    // reader.
    TEST_OPTION_PREDICATE predicate;
    std::unique_ptr<ASMMDB_IPARSE> reader(
        ASMMDB_PARSE_ATTRIBUTES_XML_FACTORY().create_parser_attributes_xml("icd", predicate));
    std::istringstream stream(text);
    ASMMDB_TEST_RECORDER<const char*> recorder;
    RESULT result;
    ::testing::internal::CaptureStderr();
    // When parse() throws, the lines below are skipped and the standard error stays captured. A
    // test that expects a refusal then has to fetch the captured text itself.
    result.ok = reader->parse(&recorder, &stream, &result.reason);
    result.err = ::testing::internal::GetCapturedStderr();
    result.lines = recorder.m_lines;
    return result;
}

// One instance with the given name/value pairs.
std::string instance(const std::vector<std::pair<std::string, std::string>>& pairs) {
    // Names and values are pasted in unescaped, so they may not contain quotes, ampersands or
    // angle brackets. The name is written before the value because the reader insists on that
    // order.
    std::string text = "<instance>";
    for (const auto& [name, value] : pairs) text += "<attribute name=\"" + name + "\" value=\"" + value + "\"/>";
    return text + "</instance>";
}

// The XML declaration in front is 21 characters long, a number the test with the external DTD
// relies on to cut it off.
std::string document(const std::string& body) { return "<?xml version=\"1.0\"?><fullchip>" + body + "</fullchip>"; }

// The block event of one instance (empty when it emits none).
std::string event_of(const std::vector<std::pair<std::string, std::string>>& pairs) {
    // A document with one instance gives three lines if the instance has an event, or two if it
    // has none. The context lines are checked here, so the callers compare the event alone.
    const RESULT result = parse_xml(document(instance(pairs)));
    EXPECT_TRUE(result.ok);
    EXPECT_GE(result.lines.size(), 2u);
    // A failed EXPECT does not stop the function, and front() on an empty list is undefined, so
    // this returns early with a text that no case expects.
    if (result.lines.size() < 2) return "?";
    EXPECT_EQ(result.lines.front(), "begin_context_rba_block icd");
    EXPECT_EQ(result.lines.back(), "end_context");
    return result.lines.size() == 3 ? result.lines[1] : std::string();
}

class AsmmdbParseAttributesXml : public ::testing::Test {
  protected:
    // The echo of messages is turned off so that it does not mix with the standard error these
    // tests capture and compare.
    void SetUp() override { m_echo = msg_set_stderr_echo(false); }
    void TearDown() override { msg_set_stderr_echo(m_echo); }
    bool m_echo = true;
};

TEST_F(AsmmdbParseAttributesXml, NoInstanceStillOpensAndClosesTheContext) {
    // An unknown element and its text are passed over without an error.
    const RESULT result = parse_xml(document("<other>text</other>"));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.lines, (LINES{"begin_context_rba_block icd", "end_context"}));
}

TEST_F(AsmmdbParseAttributesXml, KindsAndArguments) {
    struct CASE {
        std::vector<std::pair<std::string, std::string>> pairs;
        const char* event;
    };
    // The set of fields present decides the kind, not their order. BINDEX fields are listed by
    // index up to the highest one given, with -1 in the gaps: BINDEX0=7 and BINDEX2=9 give
    // [7,-1,9], and BINDEX5=4 alone gives five times -1 and then 4.
    const CASE cases[] = {
        // ERAM satisfies the CRAM mask too; BDATA comes before BADD.
        {{{"ref_name", "m20k"},
          {"UID", "u1"},
          {"BADD", "4"},
          {"BDATA", "8"},
          {"BADD_ERAM", "2"},
          {"BDATA_ERAM", "3"},
          {"IsSpareRow", "1"}},
         "add_rba_block_eram m20k u1 8 4 3 2 1"},
        // Spare row 0 when absent.
        {{{"ref_name", "lab"}, {"UID", "u2"}, {"BADD", "-4"}, {"BDATA", "8"}}, "add_rba_block_cram lab u2 8 -4 0"},
        // MCU before CFF.
        {{{"ref_name", "mcu"}, {"UID", "u3"}, {"BINDEX0", "5"}, {"BCSRRAMINDEX0", "6"}, {"BCSRRAMINDEX1", "7"}},
         "add_rba_block_mcu mcu u3 [5] [6,7]"},
        {{{"ref_name", "ff"}, {"UID", "u4"}, {"BINDEX0", "7"}, {"BINDEX2", "9"}}, "add_rba_block_cff ff u4 [7,-1,9]"},
        {{{"ref_name", "ff"}, {"UID", "u4"}, {"BINDEX5", "4"}}, "add_rba_block_cff ff u4 [-1,-1,-1,-1,-1,4]"},
        {{{"ref_name", "ff"}, {"UID", "u4"}, {"BINDEX12", "4"}},
         "add_rba_block_cff ff u4 [-1,-1,-1,-1,-1,-1,-1,-1,"
         "-1,-1,-1,-1,4]"},
        // The option predicate decides; the first word of ref_name is the name.
        {{{"ref_name", "  cs_css tail"}, {"UID", "u5 more"}}, "add_rba_block_option cs_css u5"},
        {{{"ref_name", "cs_cssx"}, {"UID", "u5"}}, ""},
        // A lower-case uid is no field: no UID, no kind.
        {{{"ref_name", "lab"}, {"uid", "u6"}, {"BADD", "1"}, {"BDATA", "2"}}, ""},
        // The later value wins; a value without a number reads 0.
        {{{"ref_name", "lab"}, {"UID", "a"}, {"UID", "b"}, {"BADD", "x1"}, {"BDATA", "2"}, {"BDATA", "3"}},
         "add_rba_block_cram lab b 3 0 0"},
        // Numbers read as formatted input reads an int: a sign, then digits, limits when too large.
        {{{"ref_name", "lab"}, {"UID", "u"}, {"BADD", "99999999999"}, {"BDATA", " +7x"}},
         "add_rba_block_cram lab u 7 2147483647 0"},
        {{{"ref_name", "lab"}, {"UID", "u"}, {"BADD", "-99999999999"}, {"BDATA", "+-5"}},
         "add_rba_block_cram lab u 0 -2147483648 0"},
    };
    // An empty event stands for an instance of no kind, which the reader passes over while the
    // parse still succeeds.
    for (const CASE& c : cases) EXPECT_EQ(event_of(c.pairs), c.event) << c.event;
}

TEST_F(AsmmdbParseAttributesXml, EventsComeAtEachInstanceEnd) {
    // Instances are found at any depth, so the one inside the group counts like the others. The
    // third has no UID when it ends and gives no event; the UID that follows comes too late to
    // produce one.
    const std::string body = instance({{"ref_name", "cs_css"}, {"UID", "a"}}) + "<group>" +
                             instance({{"ref_name", "cs_css"}, {"UID", "b"}}) + "</group>" +
                             // An attribute outside an instance still lands on the current one.
                             instance({{"ref_name", "x"}}) + "<attribute name=\"UID\" value=\"c\"/>";
    const RESULT result = parse_xml(document(body));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.lines, (LINES{"begin_context_rba_block icd", "add_rba_block_option cs_css a",
                                   "add_rba_block_option cs_css b", "end_context"}));
}

TEST_F(AsmmdbParseAttributesXml, BadIndexesAndAttributeElements) {
    struct CASE {
        std::string body;
        const char* text;
        const char* err;
    };
    // Two kinds of refusal are covered: index suffixes that are not one or two digits, and
    // attribute elements that are not exactly a name followed by a value. A gap in BCSRRAMINDEX,
    // here 0 and 2 without 1, is refused as well, while a gap in BINDEX reads as -1.
    const CASE cases[] = {
        {instance({{"UID", "u"}, {"BINDEX", "1"}}), "Illegal Usage", "BINDEX must be followed by an number\n"},
        {instance({{"UID", "u"}, {"BINDEX123", "1"}}), "Illegal Usage",
         "Only two digits indexes are allowed for BINDEX\n"},
        // A sign or another non-digit is no number either.
        {instance({{"UID", "u"}, {"BINDEX-1", "1"}}), "Illegal Usage", "BINDEX must be followed by an number\n"},
        {instance({{"UID", "u"}, {"BINDEXa", "1"}}), "Illegal Usage", "BINDEX must be followed by an number\n"},
        {instance({{"UID", "u"}, {"BCSRRAMINDEX+1", "1"}}), "Illegal Usage",
         "BCSRRAMINDEX must be followed by an number\n"},
        {instance({{"UID", "u"}, {"BCSRRAMINDEX100", "1"}}), "Illegal Usage",
         "Only two digits indexes are allowed for BCSRRAMINDEX\n"},
        {instance({{"UID", "u"}, {"BINDEX0", "1"}, {"BCSRRAMINDEX0", "1"}, {"BCSRRAMINDEX2", "1"}}),
         "it != m_bcsrramindex_map.end()", ""},
        {"<instance><attribute name=\"UID\"/></instance>", "attrs.getLength() == 2", ""},
        {"<instance><attribute value=\"1\" name=\"UID\"/></instance>",
         "XMLString::equals(s_name_xml, attrs.getLocalName(0))", ""},
        {"<instance><attribute name=\"UID\" data=\"1\"/></instance>",
         "XMLString::equals(s_value_xml, attrs.getLocalName(1))", ""},
    };
    // Each refuses the document at the line of its element; a message on
    // the standard error goes into the reason too.
    for (const CASE& c : cases) {
        std::string err;
        try {
            parse_xml("<fullchip>\n" + c.body + "\n</fullchip>");
            // Reached only if nothing was thrown. The capture was then already taken inside
            // parse_xml, so it must not be fetched again here.
            ADD_FAILURE() << "no refusal: " << c.body;
        } catch (const ASMMDB_READ_REFUSAL& e) {
            // Ends the capture that parse_xml left open when it threw. GoogleTest allows one
            // capture of the standard error at a time, so the next case could not start without
            // this.
            err = ::testing::internal::GetCapturedStderr();
            std::string expected = c.text;
            // The reason has the printed message without its line end, hence one character less.
            // An empty message is skipped first, as its length minus one would wrap around to a
            // huge number.
            if (*c.err != '\0') expected += ": " + std::string(c.err, std::strlen(c.err) - 1);
            EXPECT_EQ(e.reason(), expected);
            EXPECT_EQ(e.line(), 2u) << c.body;
        }
        EXPECT_EQ(err, c.err) << c.body;
    }
}

TEST_F(AsmmdbParseAttributesXml, MarkupErrorsMakeTheResultFalse) {
    // Not well-formed: events so far stay, the result is false.
    RESULT result = parse_xml("<fullchip>" + instance({{"ref_name", "cs_css"}, {"UID", "a"}}) + "<instance>");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.err, "fatalError\n");
    // The reason is the XML reader's, with its line and column.
    EXPECT_EQ(result.reason.rfind("fatalError at line 1, column ", 0), 0u) << result.reason;
    EXPECT_GT(result.reason.size(), std::string("fatalError at line 1, column 1: ").size()) << result.reason;
    // ASSERT stops the test here, since the next line reads an element that a shorter list would
    // not have.
    ASSERT_GE(result.lines.size(), 2u);
    EXPECT_EQ(result.lines[1], "add_rba_block_option cs_css a");

    // An empty text is no document either and ends in the same kind of error, not in an empty
    // success.
    result = parse_xml("");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.err.find("fatalError"), std::string::npos);
}

TEST_F(AsmmdbParseAttributesXml, NothingOutsideTheDocumentIsRead) {
    const std::string path = ::testing::TempDir() + "asmmdb_attributes_entity.xml";
    {
        // The file really exists and holds an instance that would give an event if it were read,
        // so the check below cannot pass merely because the file is missing. The scope closes it
        // before the parse.
        std::ofstream out(path);
        out << instance({{"ref_name", "cs_css"}, {"UID", "outside"}});
    }
    // An external DTD that does not exist is never loaded.
    RESULT result = parse_xml("<!DOCTYPE fullchip SYSTEM \"/nonexistent/fullchip.dtd\">" +
                              document(instance({{"ref_name", "cs_css"}, {"UID", "a"}})).substr(21));
    // The parse succeeds with its one event although the DTD cannot be found. The document's XML
    // declaration was cut off because XML allows one only at the very start, ahead of the DOCTYPE.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.lines.size(), 3u);

    // An external entity's text reaches no listener.
    result = parse_xml("<!DOCTYPE fullchip [<!ENTITY e SYSTEM \"file://" + path + "\">]><fullchip>&e;</fullchip>");
    // Whether the parse succeeds is left open here; what counts is that no event carries the text
    // from the file.
    for (const std::string& line : result.lines) EXPECT_EQ(line.find("outside"), std::string::npos) << line;
    std::remove(path.c_str());

    // Entity expansion is bounded.
    std::string bomb = "<!DOCTYPE fullchip [<!ENTITY a \"aaaaaaaaaa\">";
    std::string previous = "a";
    // Each entity refers to the one before it ten times. The first expands to 10 characters, b to
    // 100, and so on up to h with 100,000,000, from a document that stays very small.
    for (char c = 'b'; c <= 'h'; ++c) {
        std::string refs;
        for (int i = 0; i < 10; ++i) refs += "&" + previous + ";";
        bomb += std::string("<!ENTITY ") + c + " \"" + refs + "\">";
        previous = std::string(1, c);
    }
    // The entity is used inside an attribute value, which has to be expanded before the reader can
    // be handed the attribute.
    bomb += "]><fullchip><instance><attribute name=\"UID\" value=\"&h;\"/></instance></fullchip>";
    result = parse_xml(bomb);
    // Running into the limit makes the result false, like a markup error, and does not throw.
    EXPECT_FALSE(result.ok);
}

TEST_F(AsmmdbParseAttributesXml, ListenerExceptionsLeaveAfterTheReaderReturns) {
    TEST_OPTION_PREDICATE predicate;
    std::unique_ptr<ASMMDB_IPARSE> reader(
        ASMMDB_PARSE_ATTRIBUTES_XML_FACTORY().create_parser_attributes_xml("icd", predicate));
    ASMMDB_TEST_RECORDER<const char*> listener;
    // The recorder calls this after it has stored the line, so the event that throws is still
    // found in the list below.
    listener.m_on_line = [](const std::string& line) {
        if (line.rfind("add_rba_block_option", 0) == 0) throw std::runtime_error("listener");
    };
    std::istringstream stream(
        document(instance({{"ref_name", "cs_css"}, {"UID", "a"}}) + instance({{"ref_name", "cs_css"}, {"UID", "b"}})));
    // The exception reaches the caller with its own type; it is not turned into a false result or
    // a reading error.
    EXPECT_THROW(reader->parse(&listener, &stream, nullptr), std::runtime_error);
    // The parse stopped at the first throw: no end_context.
    EXPECT_EQ(listener.m_lines, (LINES{"begin_context_rba_block icd", "add_rba_block_option cs_css a"}));

    // A null listener is an internal error, not a false result, and is refused whatever state the
    // first parse left the stream in.
    MSG_EXPECT_INTERNAL_ERROR(reader->parse(nullptr, &stream, nullptr), "ASMMDB", "l != NULL");
}

}  // namespace

namespace {

// With the most verbose tracing on, every finished instance is written to
// the debug stream as its kind and fields ("UNKNOWN" for an instance of no
// kind, an option block the predicate refuses included).
TEST_F(AsmmdbParseAttributesXml, InstancesTraceAsText) {
    // The level is a setting of the whole process, so it is cleared again right after the parse.
    cfg_set_value("msg_debug_level_ASMMDB", "4");
    // Lines captured by earlier tests would otherwise stand in front of the expected ones.
    msg_debug_capture_clear();
    const RESULT result = parse_xml(
        document(instance({{"ref_name", "m20k"},
                           {"UID", "e"},
                           {"BADD", "1"},
                           {"BDATA", "2"},
                           {"BADD_ERAM", "3"},
                           {"BDATA_ERAM", "4"},
                           {"IsSpareRow", "1"}}) +
                 instance({{"ref_name", "mcu"}, {"UID", "m"}, {"BINDEX1", "5"}, {"BCSRRAMINDEX0", "6"}}) +
                 instance({{"ref_name", "lab"}, {"UID", "c"}, {"BADD", "7"}, {"BDATA", "8"}}) +
                 instance({{"ref_name", "io"}, {"UID", "f"}, {"BINDEX0", "9"}}) +
                 instance({{"ref_name", "cs_css"}, {"UID", "o"}}) + instance({{"ref_name", "other"}, {"UID", "u"}})));
    cfg_clear_value("msg_debug_level_ASMMDB");
    EXPECT_TRUE(result.ok);
    // Other modules may write to the same debug stream, so the lines are filtered by their tag.
    LINES traces;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
        if (line.module_tag == "ASMMDB") traces.push_back(line.text);
    // The texts have been copied into traces by now, so the shared capture can be emptied before
    // the comparison.
    msg_debug_capture_clear();
    // The trace shows filled-in values as well as given ones: the MCU instance has only BINDEX1,
    // so BINDEX0 appears as -1, and the CRAM instance without a spare row shows 0. The last
    // instance has a name and a UID but no field that makes a kind, and is traced as a single word
    // without braces.
    EXPECT_EQ(traces, (LINES{"ERAM {",
                             "  ref_name = m20k",
                             "  UID      = e",
                             "  BADD     = 1",
                             "  BDATA    = 2",
                             "  BADD_ERAM   = 3",
                             "  BDATA_ERAM  = 4",
                             "  IS_SPARE_ROW = 1",
                             "}",
                             "MCU {",
                             "  ref_name = mcu",
                             "  UID      = m",
                             "  BINDEX0 = -1",
                             "  BINDEX1 = 5",
                             "  BCSRRAMINDEX0 = 6",
                             "}",
                             "CRAM {",
                             "  ref_name = lab",
                             "  UID      = c",
                             "  BADD     = 7",
                             "  BDATA    = 8",
                             "  IS_SPARE_ROW = 0",
                             "}",
                             "CFF {",
                             "  ref_name = io",
                             "  UID      = f",
                             "  BINDEX0 = 9",
                             "}",
                             "OPTION {",
                             "  ref_name = cs_css",
                             "  UID      = o",
                             "}",
                             "UNKNOWN"}));
}

}  // namespace
