// Errors of the persistence service.
//
// Every failure the service raises (an archive that cannot be opened, read or
// written, a corrupt or truncated archive, a failed check inside a
// serialiser) is thrown as a VELMORA_EXCEPTION whose error code is of the
// persistence category PDB_ERRC. A path that names no archive (a missing
// file, a missing directory) is the narrower PDB_INVALID_PATH_ERRC, so a
// reader can tell "nothing stored" from "stored but unreadable":
//
//     try {
//         pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, MODEL>, model);
//     } catch (const VELMORA_EXCEPTION& e) {
//         if (e.get_error().is_a<PDB_INVALID_PATH_ERRC>()) return nullptr;           // nothing stored
//         if (e.get_error().is_a<PDB_ERRC>()) msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
//         else throw;
//     }
//
// pdb_internal_error is the report of a failed check inside a serialiser (the
// collection limits, a collection size that does not fit). It does not
// return: it ends the transfer with a PDB_ERRC error that names the archive,
// the member being transferred, its source line and element index, so that
// neither a read nor a write goes on after it. While reading, the failed check
// is the archive's fault and the error is the corrupt-archive one.
#pragma once

#include <string>

#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_fwd.h"

class PDB_ERRC : public VELMORA_ERRC {
  public:
    using VELMORA_ERRC::VELMORA_ERRC;
    ~PDB_ERRC() override;
    const char* name() const override;
};

class PDB_INVALID_PATH_ERRC : public PDB_ERRC {
  public:
    using PDB_ERRC::PDB_ERRC;
    ~PDB_INVALID_PATH_ERRC() override;
};

// The service's codes. Texts take the archive's file name first.
// "Invalid persistence archive path "<path>": <reason>"
const PDB_INVALID_PATH_ERRC& pdb_invalid_path_errc();
// "Persistence archive "<path>" is corrupt: <what>"
const PDB_ERRC& pdb_corrupt_archive_errc();
// "Cannot <read|write> persistence archive "<path>": <reason>"
const PDB_ERRC& pdb_io_errc();
// "Persistence error<context>: <text>" (pdb_internal_error while writing)
const PDB_ERRC& pdb_failure_errc();

// Throws a VELMORA_EXCEPTION with `code` and the texts as its arguments.
[[noreturn]] void pdb_throw(const PDB_ERRC& code, const std::string& arg1, const std::string& arg2);
[[noreturn]] void pdb_throw(const PDB_ERRC& code, const std::string& arg1, const std::string& arg2,
                            const std::string& arg3);

// Reports a failed check (printf-style text) with the context of the segment
// that is transferring on this thread, and ends the transfer: it throws
// pdb_corrupt_archive_errc() when that segment reads, else pdb_failure_errc().
[[noreturn]] void pdb_internal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
