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

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

// One directory search of `FIO_FILE_SYSTEM::findfirst` / `findnext`: the
// name of the entry found last, and the matches still to come.
struct FIO_FIND_DATA {
    std::string m_name;  // the entry's own name, without its directory
    std::vector<std::string> m_matches;
    std::size_t m_next = 0;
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
    // Copies the file `from` to `to`. `overwrite`: an existing file at `to` is
    // replaced; when false, an existing `to` makes the copy fail.
    // `create_directories`: the directories leading to `to` are made first.
    // False when `from` is no regular file or `to` cannot be written (a
    // directory of that name included).
    static bool copy(const FIO_PATH& from, const FIO_PATH& to, bool overwrite, bool create_directories);
    // Creates an empty file when none exists, else sets its modification time to
    // now. True on success.
    static bool touch(const FIO_PATH& path);
    static FIO_STATUS status(const FIO_PATH& path);

    // Directory search. `pattern` is a shell glob ("*", "?", "[...]"); a
    // directory part, when given, is searched as written ("logs/*.txt").
    // Names starting with "." match only a pattern that starts so. The
    // matches come in byte-wise order of their paths. `findfirst` starts the
    // search and gives the first match in `data.m_name`; `findnext` gives the
    // next. Both answer false when there is none (any more).
    //
    //     FIO_FIND_DATA found;
    //     for (bool more = FIO_FILE_SYSTEM::findfirst("*.v", found); more; more = FIO_FILE_SYSTEM::findnext(found))
    //         use(found.m_name);
    static bool findfirst(const FIO_PATH& pattern, FIO_FIND_DATA& data);
    static bool findnext(FIO_FIND_DATA& data);

    // The process's current directory (empty when it cannot be read).
    static std::string current_directory();
    // Makes `path` the process's current directory; true on success.
    static bool change_directory(const FIO_PATH& path);
    static bool set_current_directory(const FIO_PATH& path) { return change_directory(path); }
    // Sets the permission bits of `path` (symbolic links followed); true on
    // success.
    static bool chmod(const FIO_PATH& path, unsigned mode);
    // Creates the directory `path` with the directories leading to it; true
    // when it exists as a directory afterwards.
    static bool create(const FIO_PATH& path);
    // Creates one directory (its parent must exist); false when something
    // exists at the path already or it cannot be made.
    static bool create_directory(const FIO_PATH& path);
    // Removes a directory with everything below it. Symbolic links are never
    // followed: a link below is removed as a link, and a path that is itself
    // a link, or no directory, is refused. Refused too: the empty path, the
    // root, and any path that spells the current directory or one above it
    // (".", "./", "..", "a/..", "../.."). True when the tree is gone.
    static bool remove_directory_tree(const FIO_PATH& path);
};

// A search for files in one folder by a name pattern (a shell glob matched
// against each entry's own name, so the folder's name is never a pattern).
// The matches come in byte-wise order of their names; only regular files
// (symbolic links followed) match.
//
//     FIO_FIND find(destination, false);
//     std::string const project = find.find_first("*.kpf");   // "top.kpf", or ""
class FIO_FIND {
  public:
    // `full_paths`: matches are given as the folder's full path joined with
    // the name; else as the bare names.
    FIO_FIND(const FIO_PATH& folder, bool full_paths);
    // The first file matching `pattern`; "" for none.
    std::string find_first(const std::string& pattern) const;
    // Every file matching `pattern` whose extension (with its dot, ASCII case
    // ignored) is one of `extensions` (any, when empty). `recursive`: the
    // folders below are searched too (symbolic links to folders are not
    // entered); `with_folders`: folders matching count as matches too.
    std::vector<std::string> find_all(const std::string& pattern, const std::vector<std::string>& extensions,
                                      bool recursive, bool with_folders) const;

  private:
    std::string m_folder;
    bool m_full_paths;
};
