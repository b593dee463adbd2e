// The XML element writer: element kinds, attribute order, layout and escaping.
#include "platform/xml/xml_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The writers hold no link to one another: nesting follows from the order of start and end calls
// on one stream, and each container still open adds two spaces of indent.
TEST(XmlWriter, ElementKindsNestWithAttributesInCallOrder) {
    std::ostringstream os;
    XML_WRITER root("netlist", XML_ELEMENT_CONTAINER);
    root.start(os);
    {
        XML_WRITER corner("corner", XML_ELEMENT_CONTAINER);
        corner.add_attribute("name", "slow");
        corner.add_attribute("default", "True");
        // Adding "a" last and still expecting it last shows that attributes are not sorted by
        // name.
        corner.add_attribute("a", "1");
        corner.start(os);
        XML_WRITER empty("multicorner", XML_ELEMENT_EMPTY);
        empty.start(os);
        empty.end(os);  // an empty element has no end tag
        XML_WRITER text("tch", XML_ELEMENT_TEXT);
        text.start(os);
        // Text goes straight to the stream between start and end, so the expected line has no
        // break or indent around -12.
        os << -12;
        text.end(os);
        text.end(os);  // a second end writes nothing
        corner.end(os);
    }
    // The corner has ended by now, so this element is back at the indent of one open container.
    XML_WRITER attrs_only("re_hop", XML_ELEMENT_EMPTY);
    attrs_only.add_attribute("id", "4294967295");
    attrs_only.start(os);
    attrs_only.start(os);  // a second start writes nothing
    root.end(os);
    EXPECT_EQ(os.str(),
              "<netlist>\n"
              "  <corner name=\"slow\" default=\"True\" a=\"1\">\n"
              "    <multicorner/>\n"
              "    <tch>-12</tch>\n"
              "  </corner>\n"
              "  <re_hop id=\"4294967295\"/>\n"
              "</netlist>\n");
}

TEST(XmlWriter, UnstartedElementWritesNoEndTag) {
    std::ostringstream os;
    XML_WRITER never("cells", XML_ELEMENT_CONTAINER);
    never.end(os);
    EXPECT_EQ(os.str(), "");
}

// The container open on the first stream must not indent what is written to the second: b is
// expected at column zero, c two spaces in.
TEST(XmlWriter, NestingDepthIsKeptPerStream) {
    std::ostringstream a;
    std::ostringstream b;
    XML_WRITER outer("a", XML_ELEMENT_CONTAINER);
    outer.start(a);
    XML_WRITER in_b("b", XML_ELEMENT_EMPTY);
    in_b.start(b);
    XML_WRITER in_a("c", XML_ELEMENT_EMPTY);
    in_a.start(a);
    outer.end(a);
    EXPECT_EQ(a.str(), "<a>\n  <c/>\n</a>\n");
    EXPECT_EQ(b.str(), "<b/>\n");
}

// A stream whose buffer refuses bytes goes bad: callers test the stream.
TEST(XmlWriter, FailedWritesSetBadbit) {
    struct FULL_BUF : std::streambuf {
        // The buffer sets up no put area, so the first byte written already lands here and is
        // refused.
        int_type overflow(int_type) override { return traits_type::eof(); }
    } full;
    std::ostream tag(&full);
    XML_WRITER("cells", XML_ELEMENT_EMPTY).start(tag);
    EXPECT_TRUE(tag.bad());
    std::ostream text(&full);
    xml_write_escaped_text(text, "a&b");
    EXPECT_TRUE(text.bad());
}

TEST(XmlWriter, EscapesAttributeValuesAndText) {
    struct CASE {
        // A std::string keeps the embedded NUL of the five-byte case, which a plain C string would
        // cut after "n".
        std::string raw;
        std::string attribute;
        std::string text;
    };
    // Tab and newline are escaped only in attributes, where a parser would normalise them to
    // blanks. A carriage return is escaped in both, since line-end handling would turn it into a
    // newline.
    const CASE cases[] = {
        {"plain|name[3]", "plain|name[3]", "plain|name[3]"},
        {"a&b<c>d", "a&amp;b&lt;c&gt;d", "a&amp;b&lt;c&gt;d"},
        {"say \"hi\" 'x'", "say &quot;hi&quot; 'x'", "say \"hi\" 'x'"},
        {"t\tl\nc\r", "t&#9;l&#10;c&#13;", "t\tl\nc&#13;"},
        {std::string("n\0u\x01l", 5), "n\xEF\xBF\xBDu\xEF\xBF\xBDl", "n\xEF\xBF\xBDu\xEF\xBF\xBDl"},
        {"]]>", "]]&gt;", "]]&gt;"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // UTF-8 passes unchanged
        {"", "", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(xml_escape_attribute(c.raw), c.attribute);
        EXPECT_EQ(xml_escape_text(c.raw), c.text);
        std::ostringstream text;
        xml_write_escaped_text(text, c.raw);
        EXPECT_EQ(text.str(), c.text);
        // The same value also goes through a whole element, so add_attribute must escape exactly
        // once.
        std::ostringstream element;
        XML_WRITER port("port", XML_ELEMENT_EMPTY);
        port.add_attribute("name", c.raw);
        port.start(element);
        EXPECT_EQ(element.str(), "<port name=\"" + c.attribute + "\"/>\n");
    }
}

}  // namespace
