// The read errors of the parasitics library's readers of outside files.
//
// A reader that gives up on a file it was given (an archive, a port-name or
// block-uid file, a scale- or sigma-factor file) posts an error naming the
// file (and the line where the file has lines) and throws
// MSG_READ_ERROR_EXCEPTION with the same text (msg_read_failed): the call
// that read fails and the process goes on (platform/msg/msg_read_error.h).
// Nothing the reader had read of the file is kept.
//
//     if (fields.size() != 4) dspf_line_failed(path, line, "Bad line in sigma factor file: " + text);
//
//     std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> m = dspf_read_archive<DSPF_ROUTE_INFO_MANAGER>(path);
//
// An archive that cannot be opened or read, or that holds no object, is
// "Failed to load PDB: <path>: <why>", the persistence layer's reason kept.
#pragma once

#include <memory>
#include <string>

#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"

// The read error "Cannot read <path> at line <line>: <text>" of a refused
// line (line 0: the file as a whole).
[[noreturn]] void dspf_line_failed(const std::string& path, std::size_t line, const std::string& text);

// The read error "Failed to open file: <path>: <why>" of a file that does not
// open (fio_open_regular's reason).
[[noreturn]] void dspf_open_failed(const std::string& path, const std::string& why);

// The read error "Failed to load PDB: <path>: <why>" of an archive.
[[noreturn]] void dspf_archive_failed(const std::string& path, const std::string& why);
// The same with the persistence layer's reason (its message text).
[[noreturn]] void dspf_archive_failed(const std::string& path, const VELMORA_EXCEPTION& e);

// The root object of the archive `path` (".ddb", empty object name) of the
// parasitics library's archives; every failure is dspf_archive_failed.
template <class T>
std::unique_ptr<T> dspf_read_archive(const char* path) {
    T* result = nullptr;
    try {
        PDB_ARCHIVE archive;
        archive.open(path);
        pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, T>, result, nullptr,
                     __FILE__, __LINE__, "DSPF");
        archive.close();
    } catch (const VELMORA_EXCEPTION& e) {
        delete result;
        dspf_archive_failed(path, e);
    }
    if (result == nullptr) dspf_archive_failed(path, "the archive holds no object");
    return std::unique_ptr<T>(result);
}
