// The user messages of the assembler's device model, module MSG_ASMMDB, and
// the read and write errors of its readers and writers.
//
// A reader that gives up on outside bytes does not end the process: the call
// that read fails with MSG_READ_ERROR_EXCEPTION, whose text names the file
// (and the line, in a format with lines) and keeps the reader's own reason:
//
//   asmmdb_read_failed(path, line, "Error in parse xml");   // posts, throws
//
// A reader that does not know its file (it reads a stream a parse control
// opened) refuses with asmmdb_refuse: it throws ASMMDB_READ_REFUSAL, itself a
// read error, which the parse control turns into the read error naming the
// source's file. Broken invariants of the system stay internal errors
// (asmmdb_check.h).
#pragma once

#include <cstddef>
#include <string>

#include "platform/msg/msg_read_error.h"
#include "platform/msg/msg_table.h"

namespace MSG_ASMMDB {

#define ASMMDB_MSG MSG_TABLE_DECLARE
#include "ddb/asmmdb/asmmdb_msgs.def"
#undef ASMMDB_MSG

}  // namespace MSG_ASMMDB

// A reader's refusal of its input before the file is known: the reason and
// the 1-based line it refers to (0: none). Caught as a read error it says
// only the reason; a parse control adds the file.
class ASMMDB_READ_REFUSAL : public MSG_READ_ERROR_EXCEPTION {
  public:
    ASMMDB_READ_REFUSAL(const std::string& reason, std::size_t line) : MSG_READ_ERROR_EXCEPTION(reason), m_line(line) {}
    ~ASMMDB_READ_REFUSAL() override;
    const char* reason() const { return what(); }
    std::size_t line() const { return m_line; }

  private:
    std::size_t m_line;
};

// Throws ASMMDB_READ_REFUSAL (nothing is posted: the file is not known yet).
[[noreturn]] void asmmdb_refuse(const std::string& reason, std::size_t line = 0);

// Refuses the input with `text` unless `condition` holds.
#define ASMMDB_REFUSE_UNLESS(condition, text)  \
    do {                                       \
        if (!(condition)) asmmdb_refuse(text); \
    } while (0)

// Posts "Cannot read <file>: <reason>" ("Cannot read <file> at line <line>:
// <reason>" for a line above 0) and throws MSG_READ_ERROR_EXCEPTION with that
// text (without the message trailer).
[[noreturn]] void asmmdb_read_failed(const std::string& file, std::size_t line, const std::string& reason);

// Posts "Cannot write <file>: <reason>" and throws MSG_READ_ERROR_EXCEPTION
// with that text: the call that wrote fails as a reader's does.
[[noreturn]] void asmmdb_write_failed(const std::string& file, const std::string& reason);
