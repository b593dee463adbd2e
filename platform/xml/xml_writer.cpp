// The XML element writer: tags, layout and escaping (see xml_writer.h).
#include "platform/xml/xml_writer.h"

#include <cstddef>

namespace {

// Index of the per-stream nesting depth (std::ios_base::iword).
int xml_depth_index() {
    static const int s_index = std::ios_base::xalloc();
    return s_index;
}

void xml_indent(std::ostream& os) {
    static constexpr char s_spaces[] = "                                                                ";
    long depth = os.iword(xml_depth_index());
    std::size_t count = depth > 0 ? static_cast<std::size_t>(depth) * 2 : 0;
    while (count > 0) {
        std::size_t n = count < sizeof(s_spaces) - 1 ? count : sizeof(s_spaces) - 1;
        os.write(s_spaces, static_cast<std::streamsize>(n));
        count -= n;
    }
}

// The replacement of one byte, or null when the byte is written as it is.
const char* xml_replacement(unsigned char c, bool attribute) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return attribute ? "&quot;" : nullptr;
        case '\t':
            return attribute ? "&#9;" : nullptr;
        case '\n':
            return attribute ? "&#10;" : nullptr;
        case '\r':
            return "&#13;";
        default:
            break;
    }
    // Not representable in XML 1.0, not even as a character reference.
    if (c < 0x20) return "\xEF\xBF\xBD";
    return nullptr;
}

template <class SINK>
void xml_escape(std::string_view text, bool attribute, SINK&& sink) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* replacement = xml_replacement(static_cast<unsigned char>(text[i]), attribute);
        if (replacement == nullptr) continue;
        if (i > run) sink(text.substr(run, i - run));
        sink(std::string_view(replacement));
        run = i + 1;
    }
    if (run < text.size()) sink(text.substr(run));
}

void xml_write_escaped(std::ostream& os, std::string_view text, bool attribute) {
    xml_escape(text, attribute,
               [&os](std::string_view part) { os.write(part.data(), static_cast<std::streamsize>(part.size())); });
}

std::string xml_escaped(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    xml_escape(text, attribute, [&out](std::string_view part) { out.append(part); });
    return out;
}

}  // namespace

XML_WRITER::XML_WRITER(std::string_view name, XML_ELEMENT_TYPE_ENUM type) : m_name(name), m_type(type) {}

void XML_WRITER::add_attribute(std::string_view name, std::string_view value) {
    m_attributes.emplace_back(std::string(name), std::string(value));
}

void XML_WRITER::start(std::ostream& os) {
    if (m_started) return;
    m_started = true;
    xml_indent(os);
    os.put('<');
    os << m_name;
    for (const auto& [name, value] : m_attributes) {
        os.put(' ');
        os << name;
        os.write("=\"", 2);
        xml_write_escaped(os, value, true);
        os.put('"');
    }
    switch (m_type) {
        case XML_ELEMENT_EMPTY:
            os.write("/>\n", 3);
            break;
        case XML_ELEMENT_TEXT:
            os.put('>');
            break;
        case XML_ELEMENT_CONTAINER:
            os.write(">\n", 2);
            ++os.iword(xml_depth_index());
            break;
    }
}

void XML_WRITER::end(std::ostream& os) {
    if (!m_started || m_ended || m_type == XML_ELEMENT_EMPTY) return;
    m_ended = true;
    if (m_type == XML_ELEMENT_CONTAINER) {
        long& depth = os.iword(xml_depth_index());
        if (depth > 0) --depth;
        xml_indent(os);
    }
    os.write("</", 2);
    os << m_name;
    os.write(">\n", 2);
}

void xml_write_escaped_text(std::ostream& os, std::string_view text) { xml_write_escaped(os, text, false); }

std::string xml_escape_text(std::string_view text) { return xml_escaped(text, false); }

std::string xml_escape_attribute(std::string_view value) { return xml_escaped(value, true); }
