// fio_open_regular over POSIX open/fstat/fcntl.
#include "platform/fio/fio_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Fills whichever outputs the caller supplied and returns -1, so a failing path can report and
// leave in one statement.
int refuse(FIO_OPEN_STATUS kind, const char* text, std::string* reason, FIO_OPEN_STATUS* status) {
    if (reason != nullptr) *reason = text;
    if (status != nullptr) *status = kind;
    return -1;
}

}  // namespace

int fio_open_regular(const char* path, std::string* reason, FIO_OPEN_STATUS* status) {
    if (path == nullptr || path[0] == '\0')
        return refuse(FIO_OPEN_STATUS::MISSING, "no file name given", reason, status);
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is
    // cleared again once the file is known to be a regular one.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // errno is saved at once, before a later library call can change it.
        const int e = errno;
        // ENOTDIR means that part of the path is not a directory, so it counts as missing like
        // ENOENT; other errors, such as EACCES, are unreadable.
        return refuse(e == ENOENT || e == ENOTDIR ? FIO_OPEN_STATUS::MISSING : FIO_OPEN_STATUS::UNREADABLE,
                      std::strerror(e), reason, status);
    }
    struct stat st {};
    // Examines the open descriptor and not the path, so the file checked is the one opened even if
    // the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return refuse(FIO_OPEN_STATUS::UNREADABLE, std::strerror(e), reason, status);
    }
    // A read-only open of a directory succeeds, so it is turned away here.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(FIO_OPEN_STATUS::NOT_REGULAR,
                      S_ISDIR(st.st_mode) ? "it is a directory, not a regular file" : "it is not a regular file",
                      reason, status);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // F_SETFL replaces the status flags, hence the read first and the clearing of one bit.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int e = errno;
        ::close(fd);
        return refuse(FIO_OPEN_STATUS::UNREADABLE, std::strerror(e), reason, status);
    }
    if (status != nullptr) *status = FIO_OPEN_STATUS::OPENED;
    return fd;
}

std::FILE* fio_fopen_regular(const char* path, std::string* reason, FIO_OPEN_STATUS* status) {
    const int fd = fio_open_regular(path, reason, status);
    if (fd < 0) return nullptr;
    // On success the stream owns the descriptor, and fclose closes both.
    std::FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr) {
        const int e = errno;
        ::close(fd);
        // Replaces the OPENED status already stored by fio_open_regular.
        refuse(FIO_OPEN_STATUS::UNREADABLE, std::strerror(e), reason, status);
        return nullptr;
    }
    return stream;
}
