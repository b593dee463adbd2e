// osi_open and osi_fopen over POSIX open/fstat and std::fopen.
#include "platform/fio/osi_file.h"

#include "platform/fio/fio_open.h"

#include <fcntl.h>

#include <cerrno>

// Passes read-only opens of a non-empty path to fio_open_regular, and reports bad arguments and
// non-regular files alike as EINVAL. The stream open goes straight to std::fopen in any mode,
// without the regular-file check.
int osi_open(const char* path, int flags, int mode) {
    (void)mode;
    if (path == nullptr || path[0] == '\0' || (flags & O_ACCMODE) != O_RDONLY) {
        errno = EINVAL;
        return -1;
    }
    FIO_OPEN_STATUS status = FIO_OPEN_STATUS::OPENED;
    const int fd = fio_open_regular(path, nullptr, &status);
    if (fd < 0 && status == FIO_OPEN_STATUS::NOT_REGULAR) errno = EINVAL;
    return fd;
}

std::FILE* osi_fopen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    return std::fopen(path, mode);
}
