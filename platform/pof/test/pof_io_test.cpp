// The programming-file layer stand-in: the SOF description from JSON text.
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/pof/pof_io.h"

namespace {

// Sends JSON texts through the factory, a text input and a read, then checks the decoded
// description, the input's settings and the errors for refused texts. The helper returns a
// reference to a description it neither copies nor frees, so the tests rely on the layer to keep
// it alive. They also look at the factory's last input, which should be the input just made, and
// null once its text has been refused.
const POF_SOF_DESCRIPTION& read(const std::string& text, bool flag = false) {
    POF_IO_FACTORY* io = pof_get_io_factory();
    POF_TEXT_INPUT* input = io->create_text_input(text, flag);
    return *io->read(input)->get_sof_description();
}

TEST(PofIo, ADescription) {
    const POF_SOF_DESCRIPTION& sof = read(R"({"sectors": [{"type_name": "lab", "id": {"type": 2, "x0": -1, "x1": 3,
        "name": "n"}}], "counts": [{"code": 2, "x0": 4, "x1": 5}], "sections": [{"name": "lab", "codes": [10, 2, 2],
        "layout": {"first": 1, "second": 2, "subsections": [7, 8]}}]})");
    // Asserting the count first ends the test before index 0 is read from an empty list.
    ASSERT_EQ(sof.get_sector_count(), 1);
    EXPECT_EQ(sof.get_sector(0).type_name, "lab");
    EXPECT_EQ(sof.get_sector_id(0).type, 2);
    EXPECT_EQ(sof.get_sector_id(0).x0, -1);
    EXPECT_EQ(sof.get_sector_id(0).name, "n");
    // Counts are looked up by their code, not by position: the only entry has code 2 and yields 4
    // and 5.
    EXPECT_EQ(sof.get_count_x0(2), 4);
    EXPECT_EQ(sof.get_count_x1(2), 5);
    // A code without an entry answers 0, whereas a sector position past the end throws.
    EXPECT_EQ(sof.get_count_x0(7), 0);
    ASSERT_EQ(sof.get_section_count(), 1);
    // The codes 10, 2, 2 come back as a set, so the duplicate collapses and the order is lost,
    // while the subsections keep their order 7, 8.
    EXPECT_EQ(sof.get_section(0).codes, (std::set<int>{2, 10}));
    EXPECT_EQ(sof.get_section(0).layout.subsections, (std::vector<int>{7, 8}));
    EXPECT_THROW(sof.get_sector(1), std::out_of_range);
}

TEST(PofIo, TheInputKeepsItsFlagAndSwizzle) {
    POF_IO_FACTORY* io = pof_get_io_factory();
    POF_TEXT_INPUT* input = io->create_text_input("{}", true);
    EXPECT_TRUE(input->get_flag());
    EXPECT_FALSE(input->get_swizzle().has_value());
    input->set_swizzle("abc");
    // Reading through the factory shows that the last input is the very object changed through the
    // local pointer.
    EXPECT_EQ(io->get_last_input()->get_swizzle(), std::optional<std::string>("abc"));
    input->set_swizzle(nullptr);
    EXPECT_FALSE(input->get_swizzle().has_value());
}

// A refused text is a read error with the layer's text and, for a text that
// is no JSON, its line; the text input goes with it.
TEST(PofIo, TextsOutsideTheLayoutAreRefused) {
    // A line of 0 marks text that parses as JSON but breaks the layout. The code -2147483649 is
    // one below the smallest 32-bit integer, so it tests the range and not the type.
    const struct {
        const char* text;
        const char* reason;
        std::size_t line;
    } cases[] = {
        {"[]", "the description is not an object", 0},
        {R"({"sectors": [], "counts": []})", "the description has no \"sections\"", 0},
        {R"({"sectors": [], "counts": [], "sections": [], "x": 0})", "the description has the unknown key \"x\"", 0},
        {R"({"sectors": {}, "counts": [], "sections": []})", "\"sectors\" is not an array", 0},
        {R"({"sectors": [{"type_name": 1, "id": {"type": 0, "x0": 0, "x1": 0, "name": ""}}], "counts": [],
             "sections": []})",
         "\"type_name\" is not a string", 0},
        {R"({"sectors": [{"type_name": "a", "id": {"type": 0.5, "x0": 0, "x1": 0, "name": ""}}], "counts": [],
             "sections": []})",
         "\"type\" is not an integer", 0},
        {R"({"sectors": [{"type_name": "a", "id": {"type": 0, "x0": 0, "x1": 0}}], "counts": [], "sections": []})",
         "a sector id has no \"name\"", 0},
        {R"({"sectors": [], "counts": [{"code": -2147483649, "x0": 0, "x1": 0}], "sections": []})",
         "\"code\" is out of range", 0},
        {R"({"sectors": [], "counts": [], "sections": [{"name": "a", "codes": [1], "layout": {"first": 0,
             "second": 0, "subsections": [true]}}]})",
         "a subsection size is not an integer", 0},
        // Not JSON: the parser's own words, and the line it stopped on.
        {"{\"sectors\": [],\n \"counts\": [x]}", "[json.exception.parse_error.101] parse error at line 2", 2},
        {"{\"sectors\": [\n\n", "[json.exception.parse_error.101] parse error at line 3", 3},
        {"", "[json.exception.parse_error.101] parse error at line 1", 1},
    };
    POF_IO_FACTORY* io = pof_get_io_factory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            read(c.text);
            // Reached only when nothing was thrown; it records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "decoded";
        } catch (const POF_DECODE_ERROR& e) {
            const std::string expected = std::string("Unable to decode the SOF description: ") + c.reason;
            // Only the beginning is compared, because the parser's message goes on after the line
            // number with a column and details.
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
            EXPECT_EQ(e.line(), c.line);
        }
        EXPECT_EQ(io->get_last_input(), nullptr);
    }
    // The last description read stays; the next text reads.
    EXPECT_EQ(read(R"({"sectors": [], "counts": [], "sections": []})").get_sector_count(), 0);
}

}  // namespace
