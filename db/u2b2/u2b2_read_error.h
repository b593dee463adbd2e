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

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fio/fio_open.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_read_error.h"
#include "platform/pdb/pdb_file.h"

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
// service, which reads an archive whole before it checks it: the file must
// be a regular file that opens, and its header must declare the bytes that
// follow it, so that a file that is no archive, a cut one or one grown past
// its header (a 2 GiB file of zeros) is refused from its first 36 bytes.
// Otherwise false, with why in `why` and the open's kind in `status`.
inline bool u2b2_archive_file_readable(const std::string& file, std::string* why, FIO_OPEN_STATUS* status) {
    const int fd = fio_open_regular(file.c_str(), why, status);
    if (fd < 0) return false;
    constexpr std::uint8_t magic[8] = {0x89, 'P', 'D', 'B', '\r', '\n', 0x1A, '\n'};
    std::uint8_t header[PDB_FILE_HEADER_SIZE] = {};
    struct stat info {};
    const bool stated = ::fstat(fd, &info) == 0;
    const ssize_t got = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (!stated || got != static_cast<ssize_t>(sizeof header) || std::memcmp(header, magic, sizeof magic) != 0) {
        *why = "not a persistence archive";
        return false;
    }
    std::uint64_t stored = 0;
    std::memcpy(&stored, header + 20, sizeof stored);
    if (stored != size - PDB_FILE_HEADER_SIZE) {
        *why = "the archive's header declares " + std::to_string(stored) + " stored bytes, the file holds " +
               std::to_string(size - PDB_FILE_HEADER_SIZE);
        return false;
    }
    return true;
}
