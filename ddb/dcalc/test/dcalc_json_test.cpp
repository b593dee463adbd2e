// The JSON writer's layout and misuse errors, the JSON form of delay values
// and delay data (written, checked against an independent JSON parser, read
// back and written again), the reader's refusals with their texts and lines,
// and the mapped input file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <boost/interprocess/exceptions.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/json_writer_sys.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "ddb/tbld/json_parser_sys.h"
#include "platform/mem/mem_mapping.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using ENTRY = DCALC_TIMING_DELAY_DATA::ENTRY;

// The parser is given two pointers into the string's own buffer, so the string must outlive the
// parser. The callers keep the text in a named variable or table row for that reason; a temporary
// would leave the pointers dangling.
JSON_PARSER parser_over(const std::string& text) { return JSON_PARSER(text.data(), text.data() + text.size()); }

// Owns the values a delay-data reader made.
struct READ_DATA {
    // Fill this through parse() only. union_data() stores the pointer it is given, and the tests
    // pass it addresses of local objects, which the destructor here would then delete.
    DCALC_TIMING_DELAY_DATA data;
    ~READ_DATA() {
        for (const ENTRY& e : data.m_delays) delete e.second;
    }
};

// Renders delay data to a string through a writer of its own, so two sets of data can be compared
// as text.
std::string dump_text(const DCALC_TIMING_DELAY_DATA& data) {
    std::ostringstream out;
    {
        // The inner scope ends the writer before the stream is read. Its end is also where scopes
        // left open are reported, so a dump that did not balance its scopes would fail here.
        JSON_WRITER writer(out);
        data.dump(writer, DCALC_MAX);
    }
    return out.str();
}

// A full table over two indexes. The six values are given row by row, so the row for 0.1 is 1, 2,
// 3 and the row for 0.2 is 4, 5, 6.
DCALC_TIMING_DELAY_LIB_ARRAY two_by_three() {
    DCALC_TIMING_DELAY_LIB_ARRAY t;
    t.set_lib_delay({0.1f, 0.2f}, {0.01f, 0.02f, 0.03f}, {1, 2, 3, 4, 5, 6});
    return t;
}

TEST(DcalcJsonWriterTest, LayoutIsByteExact) {
    std::ostringstream out;
    {
        JSON_WRITER w(out);
        w.start_object();
        w.write_keyword("lookup_table");
        w.start_array(JSON_ELEMENT_MULTI_LINE);
        // The outer array puts each element on its own line and the inner ones stay on one line:
        // rows 1 and 3 come out as [1, 2] and [3, 4], each indented by two tabs.
        for (int row : {1, 3}) {
            w.start_array(JSON_ELEMENT_SINGLE_LINE);
            w.write_value(row);
            w.write_value(row + 1);
            w.end_scope();
        }
        w.end_scope();
        w.write_keyword("empty");
        // An array closed with no elements is written as [] on the keyword's line, even in the
        // multi-line layout.
        w.start_array(JSON_ELEMENT_MULTI_LINE);
        w.end_scope();
        // A keyword goes out without escaping, while the string value after it gets a backslash
        // before each quote and backslash. The expected text holds both forms, so it is compared
        // as bytes and not parsed.
        w.write_keyword("text \"as is\"");
        w.write_value("a \"quote\" and a \\ backslash");
        w.write_keyword("numbers");
        w.start_array(JSON_ELEMENT_SINGLE_LINE);
        // Numbers carry six significant digits: 0.1234567 becomes 0.123457 and 123456789 becomes
        // 1.23457e+08. Floats and doubles follow the same form.
        w.write_value(0.1234567f);
        w.write_value(1e-12);
        w.write_value(123456789.0);
        w.write_value(false);
        w.end_scope();
        // The first of these two calls closes the numbers array, this one the outermost object;
        // the writer must be at depth zero when it is destroyed.
        w.end_scope();
    }
    EXPECT_EQ(out.str(),
              "{\n\t\"lookup_table\" : [\n\t\t[1, 2],\n\t\t[3, 4]\n\t],\n\t\"empty\" : [],\n\t\"text \"as is\"\" : "
              "\"a \\\"quote\\\" and a \\\\ backslash\",\n\t\"numbers\" : [0.123457, 1e-12, 1.23457e+08, false]\n}");
}

TEST(DcalcJsonWriterTest, MisuseStopsAfterFlushingWhatWasWritten) {
    struct ROW {
        // Runs with one object already open, which is why each expected output starts with a
        // brace. The lambdas capture nothing, so they convert to plain function pointers.
        void (*misuse)(JSON_WRITER&);
        const char* text;
        // What must already be in the stream once the error is raised. It is compared as a prefix
        // only.
        const char* written;
    } rows[] = {
        {[](JSON_WRITER& w) { w.write_keyword("a"), w.write_keyword("b"); },
         "Multiple keywords with no value in json object", "{\n\t\"a\" : ,\n\t\"b\" : "},
        {[](JSON_WRITER& w) { w.write_value(1); }, "Missing keyword in json object", "{"},
        {[](JSON_WRITER& w) {
             // The keyword is legal here, because the writer is still in the object; the one after
             // start_array() is the misuse.
             w.write_keyword("a");
             w.start_array(JSON_ELEMENT_SINGLE_LINE);
             w.write_keyword("k");
             w.write_value(1);
         },
         "Unexpected keyword in json array", "{\n\t\"a\" : [\"k\" : "},
        {[](JSON_WRITER& w) { w.end_scope(), w.end_scope(); }, "end_scope() was called outside a scope!", "{}"},
    };
    for (const ROW& row : rows) {
        std::ostringstream out;
        {
            JSON_WRITER w(out);
            w.start_object();
            // After the error the writer still holds its open scopes. The loop below closes them,
            // since destroying it at a depth above zero would raise a second error. In the last
            // row the depth is already zero and the loop does nothing.
            MSG_EXPECT_INTERNAL_ERROR_IN(row.misuse(w), "DCALC", row.text, "h/json_writer_sys");
            while (w.depth() > 0) w.end_scope();
        }
        // Closing the leftover scopes appended brackets after the misuse, so only the first
        // characters, as many as the row lists, are compared.
        EXPECT_EQ(out.str().substr(0, std::string(row.written).size()), row.written) << row.text;
    }
    std::ostringstream out;
    // Leaves an array and an object open on purpose. The error comes from the writer's end as the
    // lambda returns, and it counts both scopes.
    auto open_scope = [&] {
        JSON_WRITER w(out);
        w.start_array(JSON_ELEMENT_MULTI_LINE);
        w.start_object();
    };
    MSG_EXPECT_INTERNAL_ERROR_IN(open_scope(), "DCALC", "Stack has 2 remaining entries", "h/json_writer_sys");
    EXPECT_EQ(out.str(), "[\n\t{");
}

TEST(DcalcJsonDelayDataTest, WrittenFormsAreByteExact) {
    const DCALC_TIMING_DELAY_FLOAT quarter(0.25f);
    const DCALC_TIMING_DELAY_LIB_ARRAY table = two_by_three();
    const DCALC_TIMING_DELAY_FLOAT cap(3.0f);
    DCALC_TIMING_DELAY_DATA data;
    EXPECT_EQ(dump_text(data), "[]");
    // The tag is the component followed by the min and max flags, which appear in the text as
    // use_for_min and use_for_max.
    data.union_data({DELAY_COMPONENT_DELAY, true, true}, &quarter);
    data.union_data({DELAY_COMPONENT_RECEIVER_CAP1, true, true}, &cap);  // not written
    EXPECT_EQ(
        dump_text(data),
        "[\n\t{\n\t\t\"type\" : \"delay\",\n\t\t\"use_for_min\" : true,\n\t\t\"use_for_max\" : true,\n\t\t\"delay\" "
        ": {\n\t\t\t\"data\" : 0.25\n\t\t}\n\t}\n]");
    // A fresh container, so the expected text holds the table alone. Index values take a line
    // each, while each table row stays on one line.
    DCALC_TIMING_DELAY_DATA slew;
    slew.union_data({DELAY_COMPONENT_SLEW, false, true}, &table);
    EXPECT_EQ(dump_text(slew),
              "[\n\t{\n\t\t\"type\" : \"slew\",\n\t\t\"use_for_min\" : false,\n\t\t\"use_for_max\" : true,\n"
              "\t\t\"delay\" : {\n"
              "\t\t\t\"index1\" : [\n\t\t\t\t0.1,\n\t\t\t\t0.2\n\t\t\t],\n"
              "\t\t\t\"index2\" : [\n\t\t\t\t0.01,\n\t\t\t\t0.02,\n\t\t\t\t0.03\n\t\t\t],\n"
              "\t\t\t\"lookup_table\" : [\n\t\t\t\t[1, 2, 3],\n\t\t\t\t[4, 5, 6]\n\t\t\t]\n"
              "\t\t}\n\t}\n]");
}

TEST(DcalcJsonDelayDataTest, WrittenDataParseElsewhereReadBackAndWriteAgainTheSame) {
    DCALC_TIMING_DELAY_LIB_ARRAY over_1, over_2, empty;
    // A table over one index only. The last argument picks which: true gives index1, as here, and
    // false gives index2, as for over_2. Either way the values are written as a single row.
    over_1.set_lib_delay({0.1f, 0.2f, 0.4f}, {0.1234567f, -2.5f, 1e-7f}, true);
    over_2.set_lib_delay({0.001f, 0.002f}, {7, 8}, false);
    const DCALC_TIMING_DELAY_LIB_ARRAY table = two_by_three();
    const DCALC_TIMING_DELAY_FLOAT number(123456.789f), current(1.0f);
    DCALC_TIMING_DELAY_DATA data;
    data.union_data({DELAY_COMPONENT_DELAY, true, false}, &over_1);
    data.union_data({DELAY_COMPONENT_DELAY, true, false}, &number);  // equal tag: kept beside
    data.union_data({DELAY_COMPONENT_DELAY, false, true}, &table);
    data.union_data({DELAY_COMPONENT_SLEW, true, true}, &over_2);
    data.union_data({DELAY_COMPONENT_SLEW, true, true}, &empty);
    // The sixth entry has a component that is not written, so the parsed array has five elements.
    data.union_data({DELAY_COMPONENT_OUTPUT_CURRENT, true, true}, &current);
    const std::string text = dump_text(data);

    // In tag order: (delay, max only), then (delay, min only) newest first, then the slews.
    const nlohmann::json json = nlohmann::json::parse(text);
    ASSERT_EQ(json.size(), 5u);
    EXPECT_EQ(json[0]["type"], "delay");
    EXPECT_EQ(json[0]["use_for_min"], false);
    EXPECT_EQ(json[0]["use_for_max"], true);
    EXPECT_EQ(json[0]["delay"]["lookup_table"], nlohmann::json::parse("[[1, 2, 3], [4, 5, 6]]"));
    // 123456.789 at six significant digits is 123457, so the read-back can match only the written
    // text, not the original value.
    EXPECT_EQ(json[1]["delay"]["data"].get<double>(), 123457.0);
    // The float 0.1f prints as 0.1, which parses to the same double as the literal; comparing with
    // the float itself would fail.
    EXPECT_EQ(json[2]["delay"]["index1"], nlohmann::json({0.1, 0.2, 0.4}));
    EXPECT_EQ(json[2]["delay"]["lookup_table"], nlohmann::json::parse("[[0.123457, -2.5, 1e-07]]"));
    EXPECT_EQ(json[3]["type"], "slew");
    EXPECT_EQ(json[3]["delay"]["index2"], nlohmann::json::array());
    EXPECT_EQ(json[3]["delay"]["lookup_table"], nlohmann::json::parse("[[]]"));
    EXPECT_EQ(json[4]["delay"]["index2"], nlohmann::json({0.001, 0.002}));

    READ_DATA back;
    JSON_PARSER parser = parser_over(text);
    back.data.parse(parser);
    // The empty table reads back as no value; everything else as written,
    // equal tags in file order.
    ASSERT_EQ(back.data.m_delays.size(), 4u);
    // Entry 1 is the number and entry 2 the table over index1, the order of the text. Had the
    // reader put the newest first, as union_data() does for equal tags, the two would be swapped.
    EXPECT_NE(back.data.m_delays[1].second->cast2float(), nullptr);
    // The offset is the number of index1 values: 3 for over_1, and 0 for over_2, which has index2
    // only.
    EXPECT_EQ(back.data.m_delays[2].second->cast2libarray()->get_dimension_2_offset(), 3u);
    EXPECT_EQ(back.data.m_delays[3].second->cast2libarray()->get_dimension_2_offset(), 0u);
    DCALC_TIMING_DELAY_DATA without_empty = data;
    // Entry 3 is the empty table: it was added after over_2 under the same tag and so stands
    // before it. The output current stays in the copy but does not reach the text.
    without_empty.m_delays.erase(without_empty.m_delays.begin() + 3);
    EXPECT_EQ(dump_text(back.data), dump_text(without_empty));
}

TEST(DcalcJsonDelayDataTest, DelayValueObjects) {
    struct ROW {
        const char* text;
        // A negative kind marks a text that must be refused. Two numbers with no index give no
        // value, while a lone one gives a number, even when it came from a lookup table.
        int kind;  // 0 none, 1 number, 2 table
        // For a table, the index1 values, then index2, then the table row by row. A repeated
        // index1 key appends: [1] and [2] with rows [3], [] and [4] give 1, 2, 3, 4.
        std::vector<float> flat;
        unsigned dimension_2_offset;
    } rows[] = {
        {"{}", 0, {}, 0},
        {"{\"data\" : 2}", 1, {2}, 0},
        {"{\"lookup_table\" : [[7]]}", 1, {7}, 0},
        {"{\"data\" : 1, \"data\" : 2}", 0, {}, 0},
        {"{\"index1\" : [], \"index2\" : []}", 0, {}, 0},
        {"{\"index1\" : [1, 2], \"lookup_table\" : [[3, 4]]}", 2, {1, 2, 3, 4}, 2},
        {"{\"index2\" : [1, 2], \"lookup_table\" : [[3, 4]]}", 2, {1, 2, 3, 4}, 0},
        {"{\"index1\" : [1], \"index1\" : [2], \"lookup_table\" : [[3], [], [4]]}", 2, {1, 2, 3, 4}, 2},
        {" \n{\"d\\/ata\" : 5}", -1, {}, 0},  // unescaped and compared: "d/ata" is no key
        {"{\"data\" : 1e-50}", 1, {0}, 0},    // too small: zero
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string text = row.text;
        JSON_PARSER parser = parser_over(text);
        if (row.kind < 0) {
            MSG_EXPECT_INTERNAL_ERROR_IN(DCALC_TIMING_DELAY_TYPE::parse(parser), "DCALC",
                                         "line 2: parse error, expecting ',' or '}'", "h/json_parser_sys");
            continue;
        }
        // The caller owns what parse() returns, and null is a valid result meaning no value.
        std::unique_ptr<DCALC_TIMING_DELAY_TYPE> value(DCALC_TIMING_DELAY_TYPE::parse(parser));
        if (row.kind == 0) {
            EXPECT_EQ(value, nullptr);
        } else if (row.kind == 1) {
            ASSERT_NE(value->cast2float(), nullptr);
            EXPECT_EQ(value->cast2float()->get_value(), row.flat[0]);
        } else {
            ASSERT_NE(value->cast2libarray(), nullptr);
            EXPECT_EQ(value->cast2libarray()->get_flat_data(), row.flat);
            EXPECT_EQ(value->cast2libarray()->get_dimension_2_offset(), row.dimension_2_offset);
        }
    }
}

// Each refusal carries its text and line; the delay data are left as they
// were and every value the read made is freed (LeakSanitizer watches).
TEST(DcalcJsonDelayDataTest, BadInputIsRefusedWithItsTextAndLine) {
    // A valid element placed before a bad one, so the reader has already made a value when it
    // fails and must free it.
    const char* entry = "{\"type\" : \"delay\", \"delay\" : {\"data\" : 1}}";
    struct ROW {
        std::string text;
        const char* message;
    } rows[] = {
        {"[{\"type\" : \"delay\", \"delay\" : {\"data\" : 1e39}}]", "line 1: parse error, number out of range"},
        {"[{\"type\" : \"delay\", \"delay\" : {\"data\" : -1e39}}]", "line 1: parse error, number out of range"},
        {std::string("[") + entry + ",\n{\"delay\" : {\"data\" : 2}}]", "comp_min_max.comp != DELAY_COMPONENT_INVALID"},
        {std::string("[") + entry + ",\n\n{\"comment\" : \"x\"}]", "line 3: parse error, expecting ',' or '}'"},
        {std::string("[") + entry + ", ]", "line 1: Expected '{', got ']'"},
        {std::string("[") + entry, "m_pos <= m_end"},
        {"[{\"type\" : \"del", "m_pos <= m_end"},
        {"[{\"type\" : \"de\\u0041\"}]", "line 1: parse error, unicode characters unsupported"},
        {"[{\"type\" : \"de\\x\"}]", "line 1: parse error, unsupported escape sequence"},
        {"[{\"use_for_min\" : yes}]", "parse error, expecting 'true' or 'false'"},
        {"[{\"delay\" : {\"data\" : inf}}]", "line 1: parse error, expected digit"},
        {"[{\"delay\" : {\"data\" : 1.}}]", "line 1: parse error, expected digit"},
        {"[{\"delay\" : {\"index1\" : [1, ]}}]", "line 1: parse error, expected digit"},
        {"[{\"delay\" : {\"index1\" : [1 2]}}]", "line 1: parse error, expecting ',' or ']'"},
        {"[{\"delay\" : {\"lookup_table\" : [1]}}]", "line 1: Expected '[', got '1'"},
        {"[{\"delay\" : {\"index1\" : [1, 2], \"lookup_table\" : [[1]]}}]", "index1.size() == values.size()"},
        {"[{\"type\" : \"delay\", \"delay\" : {\n\"data\" : 1\n\t x}}]", "line 3: parse error, expecting ',' or '}'"},
        {"[{\"type\" : \"multi\nline\" x}]", "line 1: parse error, expecting ',' or '}'"},
    };
    const DCALC_TIMING_DELAY_FLOAT kept(9.0f);
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.text);
        // Not a READ_DATA, whose destructor would delete the local object that the next line adds.
        DCALC_TIMING_DELAY_DATA data;
        data.union_data({DELAY_COMPONENT_SLEW, true, true}, &kept);
        JSON_PARSER parser = parser_over(row.text);
        MSG_EXPECT_INTERNAL_ERROR_IN(data.parse(parser), "DCALC", row.message, nullptr);
        ASSERT_EQ(data.m_delays.size(), 1u);
        // Comparing addresses shows that the earlier entry itself is still there. With the size of
        // one, it also shows that elements read before the error were not merged in.
        EXPECT_EQ(data.m_delays[0].second, &kept);
    }
    // Valid corner cases: an empty object or one with only a type gives no entry.
    READ_DATA read;
    const std::string text = "[{}, {\"type\" : \"slew\"}]";
    JSON_PARSER parser = parser_over(text);
    read.data.parse(parser);
    EXPECT_TRUE(read.data.m_delays.empty());
}

TEST(DcalcJsonMmapFileTest, MapsWholeFilesAndTellsTheMemoryService) {
    FIO_TEMP_WORKING_DIR dir;
    FIO_TEMP_DIR::write_file(dir.path() / "data.json", "[{\"type\" : \"delay\", \"delay\" : {\"data\" : 0.5}}]");
    FIO_TEMP_DIR::write_file(dir.path() / "empty.json", "");
    // The counts are totals, so the test compares differences from this point and does not depend
    // on what was mapped earlier.
    const MEM_MAPPING_COUNTS before = mem_get_memory_mapping_counts();
    {
        // The scope ends the mapping before the final counts are taken. The file object is
        // declared before the parser that reads from it, so it is destroyed after it.
        JSON_MMAP_FILE file((dir.path() / "data.json").string());
        EXPECT_EQ(mem_get_memory_mapping_counts().m_added, before.m_added + 1);
        READ_DATA read;
        JSON_PARSER parser(file);
        read.data.parse(parser);
        ASSERT_EQ(read.data.m_delays.size(), 1u);
        EXPECT_EQ(read.data.m_delays[0].second->cast2float()->get_value(), 0.5f);
    }
    // A file of zero length cannot be mapped, so it fails with the same exception type as a
    // missing one.
    EXPECT_THROW(JSON_MMAP_FILE((dir.path() / "empty.json").string()), boost::interprocess::interprocess_exception);
    EXPECT_THROW(JSON_MMAP_FILE((dir.path() / "missing.json").string()), boost::interprocess::interprocess_exception);
    const MEM_MAPPING_COUNTS after = mem_get_memory_mapping_counts();
    // Still one more than before: neither of the two failed opens was counted as a mapping.
    // Removals and mapped bytes then balance the one that succeeded.
    EXPECT_EQ(after.m_added, before.m_added + 1);
    EXPECT_EQ(after.m_removed, before.m_removed + 1);
    EXPECT_EQ(after.m_mapped_bytes, before.m_mapped_bytes);
}

}  // namespace
