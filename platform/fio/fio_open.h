// fio_open_regular: the one open of a file to be read to its end.
//
// Every reader of outside files opens through here (directly, or through
// osi_open and FIO_TEXT_FILE), so that what cannot be read to an end is
// refused in one place and in the same words, before a byte is read:
//
// - a directory, a FIFO, a device (/dev/zero) or a socket is NOT_REGULAR:
//   such a path could block the open or the reads, or never end. The open does
//   not wait for a FIFO's writer;
// - nothing at the path (or a missing folder on the way) is MISSING, and a
//   file that exists but cannot be opened is UNREADABLE.
//
//     FIO_OPEN_STATUS status;
//     std::string reason;
//     const int fd = fio_open_regular(path, &reason, &status);   // -1 on refusal
//     if (fd < 0) return fail(path, 0, "can't open file: " + reason);
//     gzFile in = gzdopen(fd, "rb");                              // or read(2) it
//
// The descriptor is blocking, read-only and closed on exec; the caller owns it.
// `fio_fopen_regular` gives the same open as a C stream ("rb").
#pragma once

#include <cstdio>
#include <string>

enum class FIO_OPEN_STATUS {
    OPENED,
    MISSING,      // nothing at the path (or a directory on the way is missing); also an empty path
    UNREADABLE,   // exists but cannot be opened (permissions, ...)
    NOT_REGULAR,  // a directory, FIFO, device, socket
};

// Opens `path` for reading when it is a regular file; otherwise -1, with the
// reason ("it is a directory, not a regular file", "No such file or
// directory", ...) in `reason` and the kind in `status` (either may be null).
int fio_open_regular(const char* path, std::string* reason = nullptr, FIO_OPEN_STATUS* status = nullptr);

// The same as a C stream opened "rb"; null on refusal.
std::FILE* fio_fopen_regular(const char* path, std::string* reason = nullptr, FIO_OPEN_STATUS* status = nullptr);
