// FIO_TEXT_FILE: reads a text file line by line, strictly and within bounds.
//
// Every reader of a line-based text file (settings, project settings,
// memory-initialisation contents, the design-database stand-in's own files)
// goes through this class, so that each refuses the same things with the same
// words:
//
// - What is not a regular file (a directory, a FIFO, a device such as
//   /dev/zero) is refused at open, before anything is read: such a path could
//   block the open or never end. The open itself does not block on a FIFO.
// - A line longer than the limit (1 MiB unless the caller asks for another)
//   stops the read with an error naming the file and the line; the memory held
//   is the limit plus one read buffer, whatever the file holds.
// - A line is handed over as read, without its '\n'. Nothing else is removed
//   (a CR of a CRLF line end, a byte-order mark and trailing blanks stay the
//   caller's to handle), and `control_byte()` tells the caller where the line
//   holds its first NUL or other control byte (tab is not one), so that a
//   strict format can refuse the line.
// - A missing file and one that exists but cannot be read are told apart
//   (`state()`), for callers whose messages differ between the two.
//
// Usage:
//
//     FIO_TEXT_FILE file(path);
//     if (!file.is_open()) return fail(file.error());   // "cannot open 'x': ..."
//     std::string_view line;
//     while (file.read_line(line)) {
//       if (file.control_byte() != FIO_TEXT_FILE::npos)
//         return fail(file.where() + ": control byte in line");   // "x:12"
//       ...
//     }
//     if (!file.ok()) return fail(file.error());   // "x:12: line longer than ..."
//
// `fio_text_excerpt` gives the bounded, escaped echo of a bad line that a
// message may quote.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/fio/fio_fwd.h"
#include "platform/fio/fio_path.h"

class FIO_TEXT_FILE {
  public:
    static constexpr std::size_t npos = std::string_view::npos;
    static constexpr std::size_t k_default_max_line_bytes = std::size_t(1) << 20;  // 1 MiB

    enum class STATE {
        READING,        // open; lines remain or the end has not been seen yet
        END,            // the whole file was read
        MISSING,        // nothing at the path (or a directory on the way is missing)
        UNREADABLE,     // exists but cannot be opened (permissions, ...)
        NOT_REGULAR,    // a directory, FIFO, device, socket
        LINE_TOO_LONG,  // a line exceeded the limit; the read stopped there
        READ_FAILED,    // the operating system failed a read
    };

    explicit FIO_TEXT_FILE(const FIO_PATH& path, std::size_t max_line_bytes = k_default_max_line_bytes);
    ~FIO_TEXT_FILE();
    FIO_TEXT_FILE(const FIO_TEXT_FILE&) = delete;
    FIO_TEXT_FILE& operator=(const FIO_TEXT_FILE&) = delete;

    // True when the file was opened (a later read may still fail: see ok()).
    bool is_open() const { return m_opened; }
    // True while no failure happened (at the end of a good file too).
    bool ok() const { return m_state == STATE::READING || m_state == STATE::END; }
    STATE state() const { return m_state; }

    // The next line, without its '\n', valid until the next call. False at the
    // end of the file and on any failure (ok() then tells which). A last line
    // without '\n' is a line; an empty file has none.
    bool read_line(std::string_view& line);

    // The number of the line last handed over (1 for the first), or of the line
    // that failed.
    std::size_t line_number() const { return m_line_number; }
    // The offset in the last line of its first control byte (0x00-0x1F except
    // tab, and 0x7F), or npos. A CR that ends the line (a CRLF line end) is not
    // counted; it is still part of the line.
    std::size_t control_byte() const { return m_control_byte; }

    // True when the line last handed over ended with '\n' (false only for a
    // last line without one), for callers that rebuild the file's bytes.
    bool line_ended() const { return m_line_ended; }

    const std::string& path() const { return m_path; }
    // "<path>:<line>", for messages about the line last handed over.
    std::string where() const;
    // The reason of the failure alone ("it is not a regular file", "No such file
    // or directory", "line longer than 1048576 bytes"); empty while ok().
    const std::string& reason() const { return m_reason; }
    // The whole failure text naming the file (and the line, for a failure
    // inside the file); empty while ok():
    //   cannot open '<path>': <reason>
    //   <path>:<line>: line longer than 1048576 bytes
    //   <path>:<line>: read failed: <reason>
    std::string error() const;

  private:
    bool fill();
    void fail(STATE state, std::string reason);

    std::string m_path;
    std::size_t m_max_line_bytes;
    int m_fd = -1;
    bool m_opened = false;
    bool m_eof = false;
    STATE m_state = STATE::READING;
    std::string m_reason;
    std::size_t m_line_number = 0;
    std::size_t m_control_byte = npos;
    bool m_line_ended = false;
    std::string m_buffer;  // bytes read and not yet handed over start at m_begin
    std::size_t m_begin = 0;
    std::string m_line;  // holds a line that spans reads
};

// The echo of a (bad) line for a message: at most `max_bytes` bytes of it,
// printable ASCII and well-formed UTF-8 kept, every control byte (tab too) and every byte
// that is not part of well-formed UTF-8 written as \xNN; a cut line ends in
// "... (<size> bytes)".
std::string fio_text_excerpt(std::string_view line, std::size_t max_bytes = 200);

// The text with every byte that is not part of well-formed UTF-8, and every
// NUL byte, written as \xNN; all else (line breaks and tabs too) unchanged.
// A message that quotes a file's bytes is then safe for Tcl and a terminal.
std::string fio_text_utf8_escaped(std::string_view text);
