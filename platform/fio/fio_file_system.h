// FIO_FILE_SYSTEM: the file layer's operations on files (stand-in for the
// suite's file layer).
//
// Every operation takes an `FIO_PATH` (a C text or a std::string converts to
// one) and hands its text, as written, to the operating system: a relative path
// is relative to the current directory. No operation throws on a bad path
// (std::filesystem's error_code forms are used throughout): a path that is
// empty, too long, under a regular file, or otherwise unusable simply does not
// exist, cannot be opened, and cannot be changed.
//
//     if (!FIO_FILE_SYSTEM::exists(path)) return false;
//     FILE* f = FIO_FILE_SYSTEM::fopen(path, "rb");    // null on failure
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "platform/fio/fio_fwd.h"
#include "platform/fio/fio_path.h"

// What `FIO_FILE_SYSTEM::status` reports of a path (symbolic links followed).
struct FIO_STATUS {
    bool m_exists = false;
    bool m_is_regular_file = false;
    bool m_is_directory = false;
    std::uintmax_t m_size = 0;                              // bytes; 0 unless a regular file
    std::filesystem::file_time_type m_modification_time{};  // the epoch when it cannot be read
};

class FIO_FILE_SYSTEM {
  public:
    // True when something exists at the path (a file, a directory, ...).
    static bool exists(const FIO_PATH& path);
    // std::fopen of the path; null when the path is empty, the mode is null, or
    // the open fails.
    static std::FILE* fopen(const FIO_PATH& path, const char* mode);
    // Removes a file or an empty directory; true when something was removed.
    static bool remove(const FIO_PATH& path);
    // Moves (renames) `from` to `to`, across file systems too (copy, then remove).
    // `overwrite`: an existing file at `to` is replaced; when false, an existing
    // `to` makes the move fail. `create_directories`: the directories leading to
    // `to` are created first when missing. True on success.
    static bool move(const FIO_PATH& from, const FIO_PATH& to, bool overwrite = true, bool create_directories = false);
    // Creates an empty file when none exists, else sets its modification time to
    // now. True on success.
    static bool touch(const FIO_PATH& path);
    static FIO_STATUS status(const FIO_PATH& path);
};
