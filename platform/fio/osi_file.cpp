// osi_open and osi_fopen over POSIX open/fstat and std::fopen.
#include "platform/fio/osi_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int osi_open(const char* path, int flags, int mode) {
    (void)mode;
    if (path == nullptr || path[0] == '\0' || (flags & O_ACCMODE) != O_RDONLY) {
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is
    // cleared again once the file is known to be a regular one.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* osi_fopen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    return std::fopen(path, mode);
}
