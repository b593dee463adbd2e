// The XML content-handler framework: hand-over between handlers, attribute
// text, the failures a parse reports, and the parser's safe configuration.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fio/test/fio_hostile_files.h"
#include "platform/xml/xml_reader.h"

namespace {

std::vector<std::string> s_events;
int s_live_sections = 0;

// Records its section's events; gives control back at its end tag.
class SECTION : public XML_CONTENT_HANDLER {
  public:
    static XML_CONTENT_HANDLER* create(XML_CONTENT_HANDLER* parent) {
        auto* handler = new SECTION;
        handler->adopt_parent(parent);
        return handler;
    }
    SECTION() { ++s_live_sections; }
    ~SECTION() override { --s_live_sections; }

    void start_element(const XMLCh* name, const xercesc::Attributes& attrs) override {
        XML_BUFFER buffer;
        std::string text = std::string("<") + buffer.transcode(name);
        text += std::string(" id=") + get_attribute_value(attrs, u"id", buffer);
        s_events.push_back(text);
        if (xml_equals(name, "boom")) throw std::runtime_error("boom");
        if (xml_equals(name, "bad")) fail("bad element");
    }
    void characters(const char* text, std::size_t length) override { m_text.append(text, length); }
    void end_element(const XMLCh* name) override {
        if (!m_text.empty()) s_events.push_back("text " + m_text);
        m_text.clear();
        if (!xml_equals_ignore_case(name, "section")) return;
        s_events.push_back("end section");
        return_to_parent();
        delete this;
    }

  private:
    std::string m_text;
};

const XML_HANDLER_FACTORY s_table[] = {{"section", &SECTION::create}, {nullptr, nullptr}};

bool parse(const std::string& text, XML_PARSE_ERROR* error) {
    s_events.clear();
    XML_DEFAULT_ROOT_HANDLER root(s_table);
    return xml_parse_buffer(&root, text.data(), text.size(), "doc.xml", "tdb_schema", false, error);
}

}  // namespace

TEST(XmlReader, RootHandsSectionsToTheirHandlersAndTakesControlBack) {
    XML_PARSE_ERROR error;
    ASSERT_TRUE(
        parse("<?xml version=\"1.0\"?>\n<r><other id=\"9\"/><Section id=\"1\"><a id=\"2\">x&amp;\xC3\xA9</a>"
              "</Section><skip/><section><b/></section></r>",
              &error))
        << error.m_message;
    const std::vector<std::string> expected = {"<Section id=1", "<a id=2", "text x&\xC3\xA9", "end section",
                                               "<section id=",  "<b id=",  "end section"};
    EXPECT_EQ(s_events, expected);
    EXPECT_EQ(s_live_sections, 0);
}

// Broken, cut and endless input, a handler's failure, and paths that are no
// regular file: each a false answer with the file (and the line).
TEST(XmlReader, FailuresReachTheCallerWithFileAndLine) {
    struct CASE {
        std::string text;
        int line;
    };
    const std::string long_line = "<r>\n<section>\n<a id=\"" + std::string(2 << 20, 'x') + "\"/>\n</section></r>";
    const CASE cases[] = {
        {"<r>\n<section>\n</r>", 3},                    // broken markup
        {"<r>\n<section>\n<bad/>\n</section></r>", 3},  // a handler's failure
        {"<r>\n<section>", 2},                          // cut short
        {"", 0},                                        // empty
        {long_line, 3},                                 // a line past 1 MiB
    };
    for (const CASE& c : cases) {
        XML_PARSE_ERROR error;
        EXPECT_FALSE(parse(c.text, &error)) << c.text.substr(0, 40);
        EXPECT_EQ(error.m_file, "doc.xml");
        if (c.line != 0) {
            EXPECT_EQ(error.m_line, c.line) << c.text;
        }
        EXPECT_FALSE(error.m_message.empty());
        EXPECT_EQ(s_live_sections, 0) << c.text;
    }
    // A missing file, and what is not a regular file, are refused at the open.
    char dir[] = "/tmp/xml_reader_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const FIO_HOSTILE_FILES hostile(dir);
    std::vector<FIO_HOSTILE_FILE> files = hostile.all();
    files.push_back({"a missing file", "/nonexistent/dir/doc.xml", {}});
    for (const FIO_HOSTILE_FILE& file : files) {
        XML_DEFAULT_ROOT_HANDLER root(s_table);
        XML_PARSE_ERROR error;
        EXPECT_FALSE(xml_parse(&root, file.path.c_str(), "tdb_schema", false, &error)) << file.what;
        EXPECT_EQ(error.m_file, file.path) << file.what;
        EXPECT_FALSE(error.m_message.empty()) << file.what;
        if (file.what == "a line past 1 MiB") {
            EXPECT_EQ(error.m_line, 1);
        }
    }
    std::filesystem::remove_all(dir);
}

// What a handler throws does not cross the parser; it comes out of xml_parse
// once the handlers below the root are gone.
TEST(XmlReader, HandlerExceptionIsRethrownAfterTheParse) {
    EXPECT_THROW(parse("<r><section><boom/></section><section id=\"late\"/></r>", nullptr), std::runtime_error);
    EXPECT_EQ(s_live_sections, 0);
    for (const std::string& event : s_events) EXPECT_EQ(event.find("late"), std::string::npos);
}

TEST(XmlReader, ExternalEntitiesAreNotLoadedAndExpansionIsLimited) {
    const std::filesystem::path secret = std::filesystem::temp_directory_path() / "xml_reader_test_secret.txt";
    {
        std::ofstream out(secret);
        out << "SECRET";
    }
    const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + secret.string() +
                                 "\">]>\n<r><section>&e;</section></r>";
    XML_PARSE_ERROR error;
    parse(external, &error);
    for (const std::string& event : s_events) EXPECT_EQ(event.find("SECRET"), std::string::npos);
    std::filesystem::remove(secret);

    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY a0 \"xxxxxxxxxx\">";
    for (int i = 1; i < 10; ++i) {
        bomb += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) bomb += "&a" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]>\n<r><section>&a9;</section></r>";
    EXPECT_FALSE(parse(bomb, &error));
    EXPECT_EQ(s_live_sections, 0);

    // An external DTD is not fetched: the document reads as without it.
    EXPECT_TRUE(parse("<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"/nonexistent/r.dtd\">\n<r><section/></r>", &error))
        << error.m_message;
}
