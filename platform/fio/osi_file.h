// osi_open and osi_fopen: the suite's file-open services (stand-in).
//
// Readers that take a file by descriptor or by C stream open it here, so that
// what cannot be read to an end is refused in one place:
//
//     const int fd = osi_open(path, 0, 0);     // read-only; -1 on failure
//     std::FILE* out = osi_fopen(path, "wb");  // null on failure
//
// `osi_open` opens read-only whatever `flags` asks beyond it (flags 0 is the
// read-only open the system's readers ask for; O_WRONLY and O_RDWR are
// refused) and only a regular file: a directory, a FIFO or a device such as
// /dev/zero is refused before anything is read (errno EINVAL), so a reader
// cannot block on an open or read without end. The descriptor is closed on
// exec. `mode` is the permission of a created file and is not used by a
// read-only open.
//
// `osi_fopen` is std::fopen; a null path or mode gives null.
#pragma once

#include <cstdio>

int osi_open(const char* path, int flags, int mode);
std::FILE* osi_fopen(const char* path, const char* mode);
