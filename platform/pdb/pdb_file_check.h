// Whether a file is an archive the persistence service would start to read,
// told from its first PDB_FILE_HEADER_SIZE bytes alone.
//
//     std::string why;
//     FIO_OPEN_STATUS status;
//     if (!pdb_file_header_admits(path, &why, &status)) refuse(path, why);
//
// The file must be a regular file that opens (fio_open_regular's rule, so a
// FIFO or a device is refused without waiting) and its header must pass the
// checks the service makes before it reads the stored bytes: the magic, the
// header's own CRC, the format version, storage kind and flags, and the
// stored size against the file's size. A reader that must name its own
// refusal asks this before the read; the service itself makes the same
// checks, with the same reasons, before it reads a file whole.
#pragma once

#include <string>

#include "platform/fio/fio_open.h"

// True when the header admits the file; otherwise false, with the reason in
// `why` ("it is no persistence archive", "it is truncated (...)", or the
// open's refusal) and the open's kind in `status` (OPENED when the file
// opened and its header refused it).
bool pdb_file_header_admits(const std::string& path, std::string* why, FIO_OPEN_STATUS* status = nullptr);
