// Errors of the persistence service.
#include "platform/pdb/pdb_errc.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/pdb/pdb_segment.h"

// Holds the persistence error codes and turns a failure into a thrown VELMORA_EXCEPTION. Each
// accessor builds its code on the first call and returns that same object afterwards.
// pdb_internal_error formats its text, picks a code by the state of the active segment, and throws
// through the pdb_throw overloads.
PDB_ERRC::~PDB_ERRC() = default;
const char* PDB_ERRC::name() const { return "PDB"; }
PDB_INVALID_PATH_ERRC::~PDB_INVALID_PATH_ERRC() = default;

// The codes live for the whole process (errors refer to them while they are
// posted, also from static destructors), so they are never destroyed.
const PDB_INVALID_PATH_ERRC& pdb_invalid_path_errc() {
    static const auto* s_code =
        new PDB_INVALID_PATH_ERRC(21101, "Invalid persistence archive path \"%1!s!\": %2!s!/EPDB_INVALID_PATH");
    return *s_code;
}

const PDB_ERRC& pdb_corrupt_archive_errc() {
    static const auto* s_code =
        new PDB_ERRC(21102, "Persistence archive \"%1!s!\" is corrupt: %2!s!/EPDB_CORRUPT_ARCHIVE");
    return *s_code;
}

const PDB_ERRC& pdb_io_errc() {
    // This text has three placeholders, so it needs the three-argument pdb_throw; the first
    // argument is the verb.
    static const auto* s_code = new PDB_ERRC(21103, "Cannot %1!s! persistence archive \"%2!s!\": %3!s!/EPDB_IO_ERROR");
    return *s_code;
}

const PDB_ERRC& pdb_failure_errc() {
    static const auto* s_code = new PDB_ERRC(21104, "Persistence error%1!s!: %2!s!/EPDB_FAILURE");
    return *s_code;
}

void pdb_throw(const PDB_ERRC& code, const std::string& arg1, const std::string& arg2) {
    throw VELMORA_EXCEPTION(velmora_make_error(code, arg1, arg2));
}

void pdb_throw(const PDB_ERRC& code, const std::string& arg1, const std::string& arg2, const std::string& arg3) {
    throw VELMORA_EXCEPTION(velmora_make_error(code, arg1, arg2, arg3));
}

void pdb_internal_error(const char* format, ...) {
    std::string text;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        // Measuring uses up a va_list, so it runs on a copy and leaves `args` for the real
        // formatting.
        va_list copy;
        va_copy(copy, args);
        const int n = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        // An empty or failed format leaves `text` empty, and the error is still thrown.
        if (n > 0) {
            // `n` excludes the terminating null: "limit 12" gives 8, so 9 bytes are allocated and
            // 8 kept.
            std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
            std::vsnprintf(buffer.data(), buffer.size(), format, args);
            text.assign(buffer.data(), static_cast<std::size_t>(n));
        }
        va_end(args);
    }
    if (const PDB_BASE_SEGMENT* segment = pdb_active_segment()) {
        text += " (" + segment->describe_position() + ")";
        // A check that fails while reading is a fault of the archive.
        if (segment->is_reading()) pdb_throw(pdb_corrupt_archive_errc(), segment->get_archive_name(), text);
        // The leading space separates this context from "Persistence error" in the code's text.
        pdb_throw(pdb_failure_errc(), " while writing \"" + segment->get_archive_name() + "\"", text);
    }
    pdb_throw(pdb_failure_errc(), "", text);
}
