// The refusal of outside bytes by a reader.
//
// A reader of a file that other tools or users write (a cell library,
// parasitics, a netlist, a script, an XML document) that gives up on its input
// posts its read error first (naming the file and the line) and then throws
// MSG_READ_ERROR_EXCEPTION with the same text. Unlike an internal error, it
// does not end the process: the command that asked for the read fails with the
// text (a Tcl command answers TCL_ERROR, as the Tcl layer does for any ordinary
// exception), and whatever the reader had started to build is gone by then.
//
//   if (!parsed) {
//       msg_post(MSG_DCALC::E::READ_FAILED(file, line, reason), nullptr);
//       throw MSG_READ_ERROR_EXCEPTION(text_of_that_message);
//   }
//
// It is not an internal error: broken invariants of the system still go
// through MSG_INTERNAL_ERROR::report.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

class MSG_READ_ERROR_EXCEPTION : public std::runtime_error {
  public:
    explicit MSG_READ_ERROR_EXCEPTION(const std::string& text) : std::runtime_error(text) {}
    ~MSG_READ_ERROR_EXCEPTION() override;
};

// Posts `text` as an error message and throws MSG_READ_ERROR_EXCEPTION with
// it: the refusal of a reader whose module has no message of its own for it.
[[noreturn]] void msg_read_failed(const std::string& text);

// A name as a refusal quotes it: whole up to 200 bytes, else its first 200
// bytes (not cutting a UTF-8 sequence) followed by "... (N bytes)", so that
// a huge name (a generated design's, a damaged file's, a mistyped argument)
// leaves the message readable.
std::string msg_quoted_name(std::string_view name);
