// The XML element writer: tags, layout and escaping (see xml_writer.h).
#include "platform/xml/xml_writer.h"

#include <cstddef>
#include <streambuf>

namespace {

// Index of the per-stream nesting depth (std::ios_base::iword).
int xml_depth_index() {
    // `xalloc` hands out a new index on each call, so the static keeps one index for all streams.
    // Each stream's slot under it starts at 0, which is depth zero.
    static const int s_index = std::ios_base::xalloc();
    return s_index;
}

// Writes two spaces per level, in pieces no longer than the literal, so depth has no upper limit:
// depth 3 gives 6 spaces in one piece. Zero or a negative depth writes nothing.
void xml_indent(std::ostream& os, long depth) {
    static constexpr char s_spaces[] = "                                                                ";
    std::size_t count = depth > 0 ? static_cast<std::size_t>(depth) * 2 : 0;
    while (count > 0) {
        const std::size_t n = count < sizeof(s_spaces) - 1 ? count : sizeof(s_spaces) - 1;
        xml_write_raw(os, std::string_view(s_spaces, n));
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
    // Bytes from 0x80 up end here too, so multi-byte UTF-8 sequences pass through whole.
    return nullptr;
}

// Hands the text to `sink` in runs: unchanged stretches and replacements.
template <class SINK>
void xml_escape(std::string_view text, bool attribute, SINK&& sink) {
    // Start of the stretch not yet handed over. For "a<b" the sink gets "a", then "&lt;" with
    // `run` moved to 2, then "b" after the loop.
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

void xml_append_escaped(std::string& out, std::string_view text, bool attribute) {
    xml_escape(text, attribute, [&out](std::string_view part) { out.append(part); });
}

}  // namespace

// Going straight to the stream buffer leaves a pending `width` or fill on the stream unused, so it
// cannot pad a tag.
void xml_write_raw(std::ostream& os, std::string_view text) {
    std::streambuf* buffer = os.rdbuf();
    if (buffer == nullptr || buffer->sputn(text.data(), static_cast<std::streamsize>(text.size())) !=
                                 static_cast<std::streamsize>(text.size()))
        os.setstate(std::ios_base::badbit);
}

XML_WRITER::XML_WRITER(std::string_view name, XML_ELEMENT_TYPE_ENUM type) : m_name_length(name.size()), m_type(type) {
    m_tag.reserve(name.size() + 64);
    m_tag.push_back('<');
    m_tag.append(name);
}

void XML_WRITER::add_attribute(std::string_view name, std::string_view value) {
    m_tag.push_back(' ');
    m_tag.append(name);
    m_tag.append("=\"");
    xml_append_escaped(m_tag, value, true);
    m_tag.push_back('"');
}

void XML_WRITER::start(std::ostream& os) {
    if (m_started) return;
    m_started = true;
    long& depth = os.iword(xml_depth_index());
    xml_indent(os, depth);
    // Remembers where the closing characters begin, so they can be cut off after the write.
    const std::size_t length = m_tag.size();
    switch (m_type) {
        case XML_ELEMENT_EMPTY:
            m_tag.append("/>\n");
            break;
        case XML_ELEMENT_TEXT:
            m_tag.push_back('>');
            break;
        case XML_ELEMENT_CONTAINER:
            m_tag.append(">\n");
            // Raised only after this tag's own indent is written: a container at depth 1 is
            // indented by 2 spaces, its children by 4.
            ++depth;
            break;
    }
    xml_write_raw(os, m_tag);
    m_tag.resize(length);
}

void XML_WRITER::end(std::ostream& os) {
    if (!m_started || m_ended || m_type == XML_ELEMENT_EMPTY) return;
    m_ended = true;
    if (m_type == XML_ELEMENT_CONTAINER) {
        long& depth = os.iword(xml_depth_index());
        // Lowered before the indent, so the end tag lines up with its start tag. The test keeps
        // the depth from going negative.
        if (depth > 0) --depth;
        xml_indent(os, depth);
    }
    // "</name>\n", built over the start tag (whose attributes are written by now).
    m_tag.resize(m_name_length + 1);
    // For "cell" the resize leaves "<cell"; this makes it "/cell", the insert "</cell" and the
    // append the finished line.
    m_tag[0] = '/';
    m_tag.insert(m_tag.begin(), '<');
    m_tag.append(">\n");
    xml_write_raw(os, m_tag);
}

void xml_write_escaped_text(std::ostream& os, std::string_view text) {
    xml_escape(text, false, [&os](std::string_view part) { xml_write_raw(os, part); });
}

std::string xml_escape_text(std::string_view text) {
    std::string out;
    // A lower bound only: no replacement is shorter than its byte, and the string grows when one
    // is longer.
    out.reserve(text.size());
    xml_append_escaped(out, text, false);
    return out;
}

std::string xml_escape_attribute(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    xml_append_escaped(out, value, true);
    return out;
}
