// The user messages of the delay-calculation library, module MSG_DCALC.
//
// One function per message (table ddb/dcalc/dcalc_msgs.def) builds a new
// message object without report, with its text and id; the caller owns it
// until it posts it:
//
//   msg_post(MSG_DCALC::E::READ_FAILED(path, line, reason), report);   // posts and deletes
//
// A reader that gives up on a file calls dcalc_read_failed: it posts
// READ_FAILED and throws MSG_READ_ERROR_EXCEPTION with the same text, so the
// command that read fails and the process lives on
// (platform/msg/msg_read_error.h).
//
// MSG_DCALC::DEBUG_MSG builds a debug message of module "DCALC" filled
// printf-style. The ids are registered with the message service at load
// (dcalc_msgs.cpp).
#pragma once

#include "platform/msg/msg_table.h"

#include <string>

class FIO_TEXT_FILE;

namespace MSG_DCALC {

#define DCALC_MSG MSG_TABLE_DECLARE
#include "ddb/dcalc/dcalc_msgs.def"
#undef DCALC_MSG

MSG_TABLE_DECLARE_DEBUG_MSG

}  // namespace MSG_DCALC

// The read error of `file`: READ_FAILED, "Cannot read <file> at line <line>:
// <reason>", or for a line of 0 (none) READ_FAILED_FILE, "Cannot read <file>:
// <reason>". The caller owns the message until it posts it.
MSG_POST* dcalc_read_failed_message(const std::string& file, int line, const std::string& reason);

// Posts dcalc_read_failed_message and throws MSG_READ_ERROR_EXCEPTION with
// its text (without the message trailer).
[[noreturn]] void dcalc_read_failed(const std::string& file, int line, const std::string& reason);

// The read error of a file that could not be opened (fio_open_regular's
// reason `why`): line 0 and "can't open file: <file>: <why>".
[[noreturn]] void dcalc_open_failed(const std::string& file, const std::string& why);

// The read error of a text file that FIO_TEXT_FILE refused or stopped
// reading (call it once read_line answered false and ok() does not hold):
// line 0 and "can't open file: <file>: <why>" for a file it did not open
// (missing, unreadable, a folder, FIFO or device), else the line it stopped
// at and its reason ("line longer than 1048576 bytes", "read failed: ...").
[[noreturn]] void dcalc_text_file_failed(const FIO_TEXT_FILE& file);
