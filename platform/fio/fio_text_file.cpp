// FIO_TEXT_FILE: a bounded line reader over open(2)/read(2).
#include "platform/fio/fio_text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fio/fio_open.h"
#include "platform/fio/fio_path.h"

namespace {

// Hands a file over line by line from one fixed-size buffer, joining in m_line only lines that
// cross a refill. The constructor opens the file; read_line takes bytes from m_begin on and calls
// fill when the buffer is used up. m_state steers the reading: fail closes the descriptor and
// records state and reason, after which read_line answers false for good and error() words the
// failure. The free functions at the end quote bytes in messages, using utf8_sequence to decide
// which high bytes pass unescaped.
constexpr std::size_t k_read_bytes = 64 * 1024;

// Takes an unsigned char because a signed one would make bytes from 0x80 up negative, and so below
// 0x20.
bool is_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// The length of the well-formed UTF-8 sequence starting at `s[i]` (a byte of
// 0x80 or more), or 0 when it is not one: no overlong forms, no surrogates,
// nothing above U+10FFFF.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    // 0xC0 and 0xC1 are left out: they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // The narrowed second byte shuts out overlong forms after 0xE0 and 0xF0, surrogates after
        // 0xED, and values above U+10FFFF after 0xF4.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before b(1) is read; a sequence cut off by the end of the text counts as
    // malformed.
    if (i + n > s.size()) return 0;
    if (b(1) < lo || b(1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(k) < 0x80 || b(k) > 0xBF) return 0;
    return n;
}

}  // namespace

FIO_TEXT_FILE::FIO_TEXT_FILE(const FIO_PATH& path, std::size_t max_line_bytes)
    : m_path(path.text()), m_max_line_bytes(max_line_bytes) {
    if (m_path.empty()) {
        fail(STATE::MISSING, "no file name given");
        return;
    }
    std::string reason;
    FIO_OPEN_STATUS status = FIO_OPEN_STATUS::OPENED;
    m_fd = fio_open_regular(m_path.c_str(), &reason, &status);
    if (m_fd < 0) {
        fail(status == FIO_OPEN_STATUS::MISSING       ? STATE::MISSING
             : status == FIO_OPEN_STATUS::NOT_REGULAR ? STATE::NOT_REGULAR
                                                      : STATE::UNREADABLE,
             std::move(reason));
        return;
    }
    m_opened = true;
}

FIO_TEXT_FILE::~FIO_TEXT_FILE() {
    if (m_fd >= 0) ::close(m_fd);
}

void FIO_TEXT_FILE::fail(STATE state, std::string reason) {
    m_state = state;
    m_reason = std::move(reason);
    if (m_fd >= 0) {
        ::close(m_fd);
        // Keeps the destructor from closing the number again, when it may already belong to
        // another file.
        m_fd = -1;
    }
}

// Replaces the consumed part of the buffer with the next bytes of the file.
// False at the end of the file or on failure.
bool FIO_TEXT_FILE::fill() {
    if (m_eof || m_fd < 0) return false;
    // The last read shrank the buffer to what it got, so it is grown again. The old bytes are
    // overwritten, so all of them must have been consumed.
    m_buffer.resize(k_read_bytes);
    m_begin = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, m_buffer.data(), k_read_bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            m_buffer.clear();
            // The error text is made before fail runs, since its close could change errno.
            fail(STATE::READ_FAILED, std::strerror(errno));
            return false;
        }
        m_buffer.resize(static_cast<std::size_t>(n));
        if (n == 0) m_eof = true;
        return n > 0;
    }
}

bool FIO_TEXT_FILE::read_line(std::string_view& line) {
    if (m_state != STATE::READING || !m_opened) return false;
    m_line.clear();
    m_line_ended = false;
    bool any = false;  // a byte of this line (or its '\n') was seen
    for (;;) {
        if (m_begin >= m_buffer.size() && !fill()) {
            // fill answers false both at the end and on failure. A failed read counts the
            // unfinished line, so that error() names it.
            if (!ok()) {
                ++m_line_number;
                return false;
            }
            // Tells "a\n", which has one line, from "a\nb", whose second line has no '\n' but is
            // still handed over.
            if (!any) {
                m_state = STATE::END;
                return false;
            }
            break;  // a last line without '\n'
        }
        any = true;
        const char* start = m_buffer.data() + m_begin;
        const std::size_t available = m_buffer.size() - m_begin;
        const void* nl = std::memchr(start, '\n', available);
        const std::size_t take = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : available;
        // The '\n' is not counted: with a limit of 10, a line of 10 bytes passes and 11 fail.
        // Testing before the append keeps m_line within the limit.
        if (m_line.size() + take > m_max_line_bytes) {
            ++m_line_number;
            m_line.clear();
            m_line.shrink_to_fit();
            fail(STATE::LINE_TOO_LONG, "line longer than " + std::to_string(m_max_line_bytes) + " bytes");
            return false;
        }
        // With m_line not empty, this shortcut would lose the part of the line read earlier.
        if (nl != nullptr && m_line.empty()) {
            // The common case: the whole line is inside the buffer.
            line = std::string_view(start, take);
            m_begin += take + 1;
            m_line_ended = true;
            break;
        }
        m_line.append(start, take);
        // When '\n' is the first byte after a refill, take is 0 and only the '\n' is skipped.
        m_begin += take + (nl ? 1 : 0);
        if (nl != nullptr) {
            line = m_line;
            m_line_ended = true;
            break;
        }
        // Set after each append, which may move m_line's storage, so that line is complete if the
        // file ends next.
        line = m_line;
    }
    ++m_line_number;
    m_control_byte = npos;
    // Only one CR is spared: "ab\r\r" has 4 bytes, 3 are checked, and the CR at 2 is reported.
    const std::size_t checked = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
    for (std::size_t i = 0; i < checked; ++i)
        if (is_control(static_cast<unsigned char>(line[i]))) {
            m_control_byte = i;
            break;
        }
    return true;
}

std::string FIO_TEXT_FILE::where() const { return m_path + ":" + std::to_string(m_line_number); }

std::string FIO_TEXT_FILE::error() const {
    switch (m_state) {
        case STATE::READING:
        case STATE::END:
            return "";
        case STATE::MISSING:
        case STATE::UNREADABLE:
        case STATE::NOT_REGULAR:
            return "cannot open '" + m_path + "': " + m_reason;
        case STATE::LINE_TOO_LONG:
            return where() + ": " + m_reason;
        case STATE::READ_FAILED:
            return where() + ": read failed: " + m_reason;
    }
    return m_reason;
}

namespace {
void append_hex_escape(std::string& out, unsigned char c) {
    static const char k_hex[] = "0123456789ABCDEF";
    out += "\\x";
    out += k_hex[c >> 4];
    out += k_hex[c & 0xF];
}
}  // namespace

std::string fio_text_utf8_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A malformed sequence is escaped one byte at a time, so reading picks up again at the
        // next good byte: 0xE2 0x82 "A" becomes "\xE2\x82A".
        const std::size_t n = c >= 0x80 ? utf8_sequence(text, i) : c == 0 ? 0 : 1;
        if (n == 0) {
            append_hex_escape(out, c);
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string fio_text_excerpt(std::string_view line, std::size_t max_bytes) {
    std::string out;
    std::size_t i = 0;
    // The limit counts bytes of the line, not of the result, where an escape takes four.
    while (i < line.size() && i < max_bytes) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8_sequence(line, i);
            // With a limit of 4, "abc" and a three-byte character stop at 3, giving "abc... (6
            // bytes)".
            if (n != 0 && i + n <= max_bytes) {
                out.append(line.substr(i, n));
                i += n;
                continue;
            }
            if (n != 0) break;  // a well-formed character cut by the limit: left out whole
        }
        if (c >= 0x80 || c < 0x20 || c == 0x7F) {  // tab too: the echo stays on one line
            append_hex_escape(out, c);
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    if (i < line.size()) out += "... (" + std::to_string(line.size()) + " bytes)";
    return out;
}
