// The message-file reader (format in msg_report_file.h).
#include "platform/msgfile/msg_report_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/fio/fio_file_system.h"
#include "platform/msg/msg.h"

namespace {

// Reads a message file whole, splits it into lines and fields, and keeps the messages only if
// every line is good. Each helper checks or converts one kind of field and answers false on bad
// input, which read_messages turns into an error text naming the file and line. A stored message
// can then be posted again, with its post type mapped to a message kind.
constexpr char const* MSG_REPORT_FILE_FORMAT_LINE = "KMSG 1";

MSG_KIND msg_kind_of_post_type(MSG_POST_TYPE type) {
    switch (type) {
        case MSG_POST_TYPE_ERROR:
            return MSG_KIND_ERROR;
        case MSG_POST_TYPE_INFO:
            return MSG_KIND_INFO;
        case MSG_POST_TYPE_WARNING:
            return MSG_KIND_WARNING;
        case MSG_POST_TYPE_EXTRA_INFO:
            return MSG_KIND_EXTRA_INFO;
        case MSG_POST_TYPE_CRITICAL_WARNING:
            return MSG_KIND_CRITICAL_WARNING;
    }
    // Reached only by a value outside the five enumerators, which a cast can produce; it counts as
    // an error.
    return MSG_KIND_ERROR;
}

// A decimal number of at most `max`, digits only.
bool msg_parse_decimal(std::string const& text, unsigned long long max, unsigned long long& value) {
    // Ten digits are enough for 4294967295, and the largest ten-digit number fits easily in 64
    // bits, so the sum below cannot overflow. Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= max;
}

bool msg_is_help_id(std::string const& text) {
    if (text.empty()) return false;
    for (char c : text) {
        bool const ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool msg_unescape(std::string const& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps on to the escaped character; a backslash that ends the text has none and is
        // refused.
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            default:
                return false;
        }
    }
    return true;
}

bool msg_read_whole_file(std::string const& path, std::string& contents) {
    // The smart pointer closes the file on every return path and does not call fclose for a null
    // pointer.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(FIO_FILE_SYSTEM::fopen(path, "rb"), &std::fclose);
    if (!file) return false;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) contents.append(buffer, n);
    // fread gives 0 both at the end of the file and on a read error; ferror tells them apart, so a
    // partly read file is not accepted.
    return std::ferror(file.get()) == 0;
}

}  // namespace

bool msg_is_legal_post_type(int value) {
    switch (value) {
        case MSG_POST_TYPE_ERROR:
        case MSG_POST_TYPE_INFO:
        case MSG_POST_TYPE_WARNING:
        case MSG_POST_TYPE_EXTRA_INFO:
        case MSG_POST_TYPE_CRITICAL_WARNING:
            return true;
        default:
            return false;
    }
}

MSG_REPORT_FILE_MESSAGE::MSG_REPORT_FILE_MESSAGE(MSG_POST_TYPE post_type, std::uint32_t id, std::string help_id,
                                                 std::string text)
    : m_post_type(post_type), m_id(id), m_help_id(std::move(help_id)), m_text(std::move(text)) {}

int MSG_REPORT_FILE_MESSAGE::post() const {
    MSG_POST* const msg = msg_create_message(msg_kind_of_post_type(m_post_type), nullptr);
    // A help identifier read from a file holds no slash, so it is the part after the last slash
    // even when the text has slashes of its own.
    msg->set_text(m_text + "/" + m_help_id);
    msg->set_id(m_id);
    return msg_post(msg, nullptr);
}

MSG_REPORT_FILE::MSG_REPORT_FILE(std::string name) : m_name(std::move(name)) {}

bool MSG_REPORT_FILE::read_messages(POST_FN const& post_functor) {
    m_messages.clear();
    m_error_text.clear();
    // Empties the result, records the reason and returns false, so that each error exit is one
    // return statement. With the name "reader" the text starts with "reader: "; with an empty name
    // there is no prefix.
    auto fail = [this](std::string text) {
        m_messages.clear();
        m_error_text = m_name.empty() ? std::move(text) : m_name + ": " + text;
        return false;
    };
    std::string contents;
    if (m_file_name.empty() || !msg_read_whole_file(m_file_name, contents)) {
        return fail("cannot read the message file \"" + m_file_name + "\"");
    }

    // Messages gather in a local vector and reach m_messages only after the last line has passed.
    std::vector<MSG_REPORT_FILE_MESSAGE> messages;
    size_t pos = 0;
    unsigned line_number = 0;
    bool format_seen = false;
    while (pos < contents.size()) {
        size_t end = contents.find('\n', pos);
        // A last line without a line break runs to the end of the contents; pos then becomes size
        // + 1, which ends the loop.
        if (end == std::string::npos) end = contents.size();
        std::string line = contents.substr(pos, end - pos);
        pos = end + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string const where = m_file_name + ":" + std::to_string(line_number) + ": ";
        if (!format_seen) {
            // Compared before blank lines and comments are skipped, so neither may stand above the
            // format line.
            if (line != MSG_REPORT_FILE_FORMAT_LINE) return fail(where + "not a message file (no \"KMSG 1\" line)");
            format_seen = true;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;

        std::string fields[4];
        size_t start = 0;
        for (int f = 0; f < 3; ++f) {
            size_t const tab = line.find('\t', start);
            // The first three fields each need a tab after them: "1\t1\tIX_Y" has two tabs, so the
            // third search fails.
            if (tab == std::string::npos) return fail(where + "a message line needs four tab-separated fields");
            fields[f] = line.substr(start, tab - start);
            start = tab + 1;
        }
        fields[3] = line.substr(start);
        if (fields[3].find('\t') != std::string::npos) return fail(where + "a tab inside a message text must be \\t");

        unsigned long long type = 0;
        // The 32-bit bound must come before the cast: 4294967296 would narrow to 0 and pass as an
        // error, while 4294967295 becomes -1 and is refused.
        if (!msg_parse_decimal(fields[0], 0xffffffffull, type) || !msg_is_legal_post_type(static_cast<int>(type))) {
            return fail(where + "illegal post type \"" + fields[0] + "\"");
        }
        unsigned long long id = 0;
        if (!msg_parse_decimal(fields[1], 0xffffffffull, id))
            return fail(where + "illegal message id \"" + fields[1] + "\"");
        if (!msg_is_help_id(fields[2])) return fail(where + "illegal help identifier \"" + fields[2] + "\"");
        std::string text;
        if (!msg_unescape(fields[3], text)) return fail(where + "illegal escape in the message text");
        messages.emplace_back(static_cast<MSG_POST_TYPE>(type), static_cast<std::uint32_t>(id), std::move(fields[2]),
                              std::move(text));
    }
    // Only an empty file gets here, since any first line either sets format_seen or fails.
    if (!format_seen) return fail(m_file_name + ": not a message file (empty)");
    m_messages = std::move(messages);
    if (post_functor) {
        // The functor must not start another read on this reader, because that clears the vector
        // being walked.
        for (MSG_REPORT_FILE_MESSAGE const& m : m_messages) post_functor(m);
    }
    return true;
}
