// The refusal of an outside file by the configuration layers' readers (the
// configuration archive, the SQLite and JSON mapping files).
//
//     u2b2_read_failed(path, "Unable to open db");          // posts, then throws
//     u2b2_post_read_failure(path, "No such file or directory");   // posts only
//
// The text is "Cannot read <file>: <reason>", where the reason keeps the
// reader's own words (and the JSON path of the value where there is one).
// u2b2_read_failed posts it as an error and throws MSG_READ_ERROR_EXCEPTION
// with the same text, so that the command that read the file fails with it
// (a Tcl command answers TCL_ERROR) and the process goes on. Header only:
// the clock and routing translators include the SQLite classes too.
#pragma once

#include <string>

#include "platform/fio/fio_open.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_read_error.h"
#include "platform/pdb/pdb_file_check.h"

inline std::string u2b2_read_failure_text(const std::string& path, const std::string& reason) {
    return "Cannot read " + path + ": " + reason;
}

inline void u2b2_post_read_failure(const std::string& path, const std::string& reason) {
    auto* message = new MSG_E;
    // The trailer keeps a path that looks like one from being read as the trailer.
    message->set_text(u2b2_read_failure_text(path, reason) + "/EU2B2_READ_FAILED");
    msg_post(message, nullptr);
}

[[noreturn]] inline void u2b2_read_failed(const std::string& path, const std::string& reason) {
    u2b2_post_read_failure(path, reason);
    throw MSG_READ_ERROR_EXCEPTION(u2b2_read_failure_text(path, reason));
}

// Whether the persistence archive `file` may be handed to the persistence
// service: a regular file that opens, whose header declares the bytes that
// follow it (pdb_file_header_admits), so that a file that is no archive, a
// cut one or one grown past its header (a 2 GiB file of zeros) is refused
// from its first bytes. Otherwise false, with why in `why` and the open's
// kind in `status`.
inline bool u2b2_archive_file_readable(const std::string& file, std::string* why, FIO_OPEN_STATUS* status) {
    return pdb_file_header_admits(file, why, status);
}
