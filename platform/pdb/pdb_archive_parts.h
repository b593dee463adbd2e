// The two halves of writing an archive segment, for a caller that decides
// itself how the stream is stored (the delay calculation's model archives,
// which reuse a file already compressed from the same stream).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pdb/pdb_archive.h"

// The two halves of pdb_write_ptr_liblzma, for a caller that decides itself
// how the stream is stored: the stream of the graph reached from `object`
// (with `transfer_kinds` set when it records every transfer's kind), and the
// storing of a whole archive file (such as pdb_file_pack_xz_mt makes of that
// stream) as the file of segment `name` + `extension`, which is replaced only
// once the whole file is written.
std::vector<std::uint8_t> pdb_write_stream(PDB_ARCHIVE& archive, const char* name, const char* extension,
                                           PDB_XFR_PTR_FUNC xfr, const void* object, bool* transfer_kinds);
void pdb_write_segment_file(PDB_ARCHIVE& archive, const char* name, const char* extension,
                            const std::vector<std::uint8_t>& file);
