// The SOF-description and bcm2bits readers.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb_parse_bcm2bits.h"
#include "ddb/asmmdb/asmmdb_parse_sof_description.h"
#include "ddb/asmmdb/test/asmmdb_test_read_error.h"
#include "ddb/asmmdb/test/asmmdb_test_events.h"
#include "platform/bcm2bits/bcm2bits.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pof/pof_io.h"

namespace {

using LINES = std::vector<std::string>;

// ---------------------------------------------------------------- SOF description

LINES sof(const std::string& text, const std::string& swizzle = "", bool flag = false) {
    // The names in the first four arguments do not come from the JSON: "fam", "dev", "icd" and
    // "1.0" in the expected lines are set here. The recorded mapping line puts the device before
    // the family.
    std::unique_ptr<ASMMDB_IPARSE> reader(ASMMDB_PARSE_SOF_DESCRIPTION_FACTORY().create_parser_sof_description(
        "fam", "dev", "icd", "1.0", swizzle, flag));
    std::istringstream stream(text);
    ASMMDB_TEST_RECORDER<const char*> recorder;
    // EXPECT_TRUE is not fatal, so after a false return the lines recorded so far still go back to
    // the caller and its comparison shows how far the reader got.
    EXPECT_TRUE(reader->parse(&recorder, &stream, nullptr));
    return recorder.m_lines;
}

// Builds one entry of "sectors". type_name goes into the name list of the description context and
// starts the sector line, while name ends that line. Nothing is escaped, so neither may hold a
// quote or a backslash.
std::string sector(const char* type_name, int code, int x0, int x1, const char* name) {
    return std::string("{\"type_name\": \"") + type_name + "\", \"id\": {\"type\": " + std::to_string(code) +
           ", \"x0\": " + std::to_string(x0) + ", \"x1\": " + std::to_string(x1) + ", \"name\": \"" + name + "\"}}";
}

TEST(AsmmdbParseSofDescription, Descriptions) {
    // Code 10 is accepted but gives no section event: "lab" with codes 10 and 2 yields one line,
    // for code 2, which maps to 0, and "io" with code 10 alone yields none. Subsections are
    // multiplied by 8 and keep their sign, so 3, 0, -1 become 24, 0, -8, while first and second
    // pass unchanged.
    EXPECT_EQ(sof(R"({"sectors": [], "counts": [],
                      "sections": [{"name": "lab", "codes": [10, 2], "layout": {"first": 4, "second": 8,
                                    "subsections": [3, 0, -1]}}, {"name": "io", "codes": [10],
                                    "layout": {"first": 0, "second": 0, "subsections": []}}]})"),
              (LINES{"add_device_mapping dev fam icd 1.0 0", "begin_context_sof_description []",
                     "add_sof_description_section icd lab 0 4 8 [24,0,-8]", "end_context"}));
    // Counts arrive here as code 6 before 5 and section codes as 26, 0, 25, so the expected lines
    // also fix the order in which the reader sends them.
    const std::string text = "{\"sectors\": [" + sector("lab", 6, 0, 1, "a") + ", " + sector("io", 5, 2, 0, "N/A") +
                             ", " + sector("lab", 0, 1, 1, "b") +
                             R"(], "counts": [{"code": 6, "x0": 2, "x1": 3}, {"code": 5, "x0": 1, "x1": 1}],
                                "sections": [{"name": "io", "codes": [26, 0, 25], "layout": {"first": 1, "second": 2,
                                              "subsections": [1]}}]})";
    // The context lists each type name once and sorted, though "lab" occurs twice. Device lines
    // follow the raw codes 0, 5, 6, printed as 0, 7, 6 after mapping; code 0 has a sector but no
    // count entry and gets 0 0. Sector lines keep the input order. Section codes come out
    // ascending, 0, 25, 26, as 5, 13, 14, all with the one layout of their entry.
    EXPECT_EQ(sof(text),
              (LINES{"add_device_mapping dev fam icd 1.0 2", "begin_context_sof_description [io,lab]",
                     "add_sof_description_device 0 0 0", "add_sof_description_device 7 1 1",
                     "add_sof_description_device 6 2 3", "add_sof_description_sector lab 6 0 1 a",
                     "add_sof_description_sector io 7 2 0 N/A", "add_sof_description_sector lab 0 1 1 b",
                     "add_sof_description_section icd io 5 1 2 [8]", "add_sof_description_section icd io 13 1 2 [8]",
                     "add_sof_description_section icd io 14 1 2 [8]", "end_context"}));
}

TEST(AsmmdbParseSofDescription, CodeTables) {
    // Indexed by the code in the JSON, the value being the listener's number. The mapping is not
    // monotonic: 5 gives 7 and 6 gives 6, so a range check cannot replace the table.
    const int sectors[] = {0, 1, 3, 4, 5, 7, 6, 8, 9, 10, 11, 12, 13};
    for (int code = 0; code < 13; ++code) EXPECT_EQ(asmmdb_sof_sector_type(code), sectors[code]) << code;
    // -1 marks a code that is refused and -2 one that is accepted without a section, which holds
    // for code 10 alone. Other values are the section number the function must store.
    const int sections[] = {5,  -1, 0,  10, 1,  4,  -1, -1, -1, 7,  -2, 9,  8,  -1,
                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 13, 14, -1};
    // The range reaches one below the first code and ends at 27, one past the last known code, 26,
    // so both edges must be refused. The index -1 is caught before it touches the array.
    for (int code = -1; code < 28; ++code) {
        const int expected = code < 0 ? -1 : sections[code];
        ASMMDB_LISTENERS::section_t section = ASMMDB_LISTENERS::CRAM;
        if (expected == -1) {
            ASMMDB_EXPECT_REFUSAL(asmmdb_sof_section_type(code, section), "Unknown section type");
        } else {
            EXPECT_EQ(asmmdb_sof_section_type(code, section), expected != -2) << code;
            // After a false return there is no section to compare, so for code 10 the content of
            // the variable is left unchecked.
            if (expected >= 0) {
                EXPECT_EQ(section, expected) << code;
            }
        }
    }
}

TEST(AsmmdbParseSofDescription, SwizzleAndFlagReachTheLayer) {
    const char* empty = R"({"sectors": [], "counts": [], "sections": []})";
    sof(empty, "", false);
    // The reader made inside sof() is already destroyed here; the input is looked up through the
    // factory, which still gives access to the last one. It is fetched again after the second
    // parse because that parse makes a new last input.
    const POF_TEXT_INPUT* input = pof_get_io_factory()->get_last_input();
    EXPECT_FALSE(input->get_swizzle().has_value());
    // The flag reaches the layer inverted: false given to the reader arrives as true, and true as
    // false. An empty swizzle arrives as no value at all, not as an empty string.
    EXPECT_TRUE(input->get_flag());
    sof(empty, "sw1", true);
    input = pof_get_io_factory()->get_last_input();
    EXPECT_EQ(input->get_swizzle(), std::optional<std::string>("sw1"));
    EXPECT_FALSE(input->get_flag());
}

// The reader's own rules and the layer's decoding both refuse the text, the
// layer's with its text and, for a text that is no JSON, its line.
TEST(AsmmdbParseSofDescription, RefusedDescriptions) {
    const struct {
        std::string text;
        const char* reason;
        long line;
    } cases[] = {
        {"{\"sectors\": [" + sector("lab", 13, 0, 0, "a") + "], \"counts\": [], \"sections\": []}",
         "Unknown sector type", 0},
        {R"({"sectors": [], "counts": [], "sections": [{"name": "x", "codes": [1],
             "layout": {"first": 0, "second": 0, "subsections": []}}]})",
         "Unknown section type", 0},
        {R"({"sectors": [], "counts": [], "sections": [{"name": "x", "codes": [2],
             "layout": {"first": 0, "second": 0, "subsections": [268435456]}}]})",
         "Subsection size too large", 0},
        {R"({"sectors": [], "counts": []})",
         "Unable to decode the SOF description: the description has no \"sections\"", 0},
        {R"({"sectors": [], "counts": [], "sections": [], "extra": 1})",
         "Unable to decode the SOF description: the description has the unknown key \"extra\"", 0},
        {R"({"sectors": [], "counts": [{"code": "0", "x0": 1, "x1": 1}], "sections": []})",
         "Unable to decode the SOF description: \"code\" is not an integer", 0},
        {R"({"sectors": [], "counts": [{"code": 4294967296, "x0": 1, "x1": 1}], "sections": []})",
         "Unable to decode the SOF description: \"code\" is out of range", 0},
        {"{\"sectors\": [\n",
         "Unable to decode the SOF description: [json.exception.parse_error.101] parse error at line 2", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Reasons are compared as beginnings, which lets the JSON library's message end in its own
        // wording. Each text is parsed twice, once for the reason and once for the line.
        ASMMDB_EXPECT_REFUSAL_STARTING(sof(c.text), c.reason);
        EXPECT_EQ(ASMMDB_REFUSAL_LINE(sof(c.text)), c.line);
    }
}

// ---------------------------------------------------------------- bcm2bits

struct AsmmdbParseBcm2bits : ::testing::Test {
    void SetUp() override {
        // The setter returns the former state, which TearDown puts back so that later tests in the
        // process see it unchanged.
        m_echo = msg_set_stderr_echo(false);
        BCM2BITS_BLOCK_DATA lab;
        lab.bit_names = {"b_0_", "x__b1"};
        // A double underscore in a name becomes a slash, so x__mode is reported as x/mode, while
        // b_0_ stays as it is. X__FAST loses its prefix under x/mode, but A__B under lender/sel
        // has no matching prefix and stays whole.
        lab.attributes = {
            {"x__mode",
             0,
             {"X__FAST", "X__SLOW"},
             2,
             {},
             {"b_0_", "x__b1"},
             {{"X__FAST", {0, 1}}, {"X__SLOW", {2, 3}}}},
            {"lender__sel", 0, {"A__B", "C"}, 1, {}, {"x__b1"}, {{"A__B", {4}}, {"C", {0}}}},
            {"width", 1, {}, 2, {1, 0}, {"b_0_", "x__b1"}, {}},
            {"none", 0, {}, 0, {}, {}, {}},
        };
        // Registered in upper case while run() asks for "fam" and "Dev": the lookup must not
        // depend on the case of family and device.
        bcm2bits_test_register_block("FAM", "DEV", "lab", lab);
        BCM2BITS_BLOCK_DATA cs;
        cs.bit_names = {"en[12]", "en[10]", "en[11]"};
        bcm2bits_test_register_block("FAM", "DEV", "cs_css", cs);
    }
    void TearDown() override {
        // Registered blocks outlive the fixture object, so they are dropped here to keep one
        // test's blocks out of the next.
        bcm2bits_test_clear();
        msg_set_stderr_echo(m_echo);
    }
    static LINES run(const std::vector<std::string>& blocks) {
        std::unique_ptr<ASMMDB_IPARSE> reader(
            ASMMDB_PARSE_BCM2BITS_FACTORY().create_parser_bcm2bits("fam", "Dev", blocks));
        ASMMDB_TEST_RECORDER<const char*> recorder;
        // No stream is passed: this reader takes its input from the registered blocks.
        EXPECT_TRUE(reader->parse(&recorder, nullptr, nullptr));
        return recorder.m_lines;
    }
    static void register_bits(const char* block, std::vector<std::string> bits,
                              std::vector<BCM2BITS_ATTRIBUTE_DATA> attributes = {}) {
        BCM2BITS_BLOCK_DATA data;
        data.bit_names = std::move(bits);
        data.attributes = std::move(attributes);
        // Registering a name again replaces its data, which lets a test override the blocks made
        // in SetUp.
        bcm2bits_test_register_block("FAM", "DEV", block, data);
    }
    bool m_echo = true;
};

TEST_F(AsmmdbParseBcm2bits, Blocks) {
    EXPECT_TRUE(run({}).empty());
    // Value codes are translated on the way: 0, 1, 2, 3, 4 become 3, 4, 0, 1, 2, so FAST with {0,
    // 1} is sent as [3,4] and A__B with {4} as [2]. The direct attribute "width" sends its list
    // [1,0] untranslated. For cs_css the bracketed number also gives an address: en[12], en[10],
    // en[11] land at 2, 0, 1, while their bcm bit indices keep the registered order 0, 1, 2.
    EXPECT_EQ(run({"lab", "cs_css"}), (LINES{"begin_context_bcm_attribute lab",
                                             "add_bcm_attribute x/mode [FAST,SLOW] 0",
                                             "add_bcm_attribute lender/sel [A__B,C] 1",
                                             "add_bcm_attribute width 2 2",
                                             "add_bcm_attribute none [] 3",
                                             "end_context",
                                             "begin_context_bcm_bit lab",
                                             "add_bcm_bit b_0_ 0",
                                             "add_bcm_bit x/b1 1",
                                             "end_context",
                                             "a2b_begin lab",
                                             "a2b_add_attribute x/mode [b_0_,x/b1]",
                                             "a2b_add_value_custom x/mode FAST [3,4]",
                                             "a2b_add_value_custom x/mode SLOW [0,1]",
                                             "a2b_add_attribute lender/sel [x/b1]",
                                             "a2b_add_value_custom lender/sel A__B [2]",
                                             "a2b_add_value_custom lender/sel C [3]",
                                             "a2b_add_attribute width [b_0_,x/b1]",
                                             "a2b_add_value_direct width 2 [1,0]",
                                             "a2b_add_attribute none []",
                                             "a2b_end",
                                             "begin_context_bcm_attribute cs_css",
                                             "end_context",
                                             "begin_context_bcm_bit cs_css",
                                             "add_bcm_bit en[12] 0",
                                             "add_bcm_bit en[10] 1",
                                             "add_bcm_bit en[11] 2",
                                             "end_context",
                                             "begin_context_rba_bit 5 cs_css [0:3]",
                                             "add_rba_cff_bit 5 cs_css unknown en[12] 2 0 false",
                                             "add_rba_cff_bit 5 cs_css unknown en[10] 0 0 false",
                                             "add_rba_cff_bit 5 cs_css unknown en[11] 1 0 false",
                                             "end_context",
                                             "a2b_begin cs_css",
                                             "a2b_end"}));
}

TEST_F(AsmmdbParseBcm2bits, OptionBitsAndFaults) {
    // Without bits cs_css gets no RBA context at all, rather than an empty one.
    register_bits("cs_css", {});
    EXPECT_EQ(run({"cs_css"}), (LINES{"begin_context_bcm_attribute cs_css", "end_context",
                                      "begin_context_bcm_bit cs_css", "end_context", "a2b_begin cs_css", "a2b_end"}));
    const struct {
        std::vector<std::string> bits;
        std::vector<BCM2BITS_ATTRIBUTE_DATA> attributes;
        const char* condition;
    } cases[] = {
        {{"en[12"}, {}, "iss.good()"},
        {{"en[x]"}, {}, "iss.good()"},
        {{"en"}, {}, "iss.good()"},
        {{}, {{"a", 5, {}, 0, {}, {}, {}}}, "Illegal Usage"},
        {{}, {{"a", 2, {}, 1, {}, {}, {}}}, "Should not reach here"},
        {{}, {{"a", 0, {"V"}, 1, {}, {"b"}, {{"V", {5}}}}}, "code <= 4"},
    };
    // Bit names need a number and a closing bracket, or the stream check fails. Attribute kinds 5
    // and 2 stop at different checks, and a value code of 5 is one past the translation table.
    for (const auto& c : cases) {
        register_bits("cs_css", c.bits, c.attributes);
        MSG_EXPECT_INTERNAL_ERROR_IN(run({"cs_css"}), "ASMMDB", c.condition, "ddb/asmmdb/asmmdb_parse_bcm2bits");
    }
    MSG_EXPECT_INTERNAL_ERROR(run({"unregistered"}), "ASMMDB", "db_interface != NULL");
}

}  // namespace
