// The info file "kar_info.json" that a restore leaves in the root of its
// destination folder: a JSON object whose string member "kpf" names the
// restored project's project file (relative to the folder, or absolute).
//
// The file is read as a regular file of at most MDB_KAR_INFO_MAX_BYTES;
// only "kpf" of the top-level object is looked at (the last one, when the
// object repeats it). Anything else (no file, a folder or FIFO, a bigger
// file, bytes that are no JSON, a JSON text that is no object, "kpf"
// missing or no string) gives no name. Nesting is not limited: the
// parser keeps its own depth count and builds no tree.
//
//     std::optional<std::string> kpf = mdb_read_kar_info_kpf(destination + "kar_info.json");
//
// Thread-safe.
#pragma once

#include "platform/fio/fio_path.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* MDB_KAR_INFO_FILE_NAME = "kar_info.json";
inline constexpr std::size_t MDB_KAR_INFO_MAX_BYTES = std::size_t(1) << 20;

// The "kpf" string of the info text `text`; none for anything else.
std::optional<std::string> mdb_parse_kar_info_kpf(std::string_view text);
// The same for the file at `path`.
std::optional<std::string> mdb_read_kar_info_kpf(FIO_PATH const& path);
