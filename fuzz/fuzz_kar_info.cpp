// The info file "kar_info.json" that a restore leaves in its destination.
// Whatever the file holds, reading it gives a project file name or none;
// the file's reader and the text's reader agree on the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_harness.h"
#include "sys/mdb/mdb_kar_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = (FUZZ::scratch_dir() / MDB_KAR_INFO_FILE_NAME).string();
    FUZZ::write_file(path, bytes);
    const std::optional<std::string> from_text = mdb_parse_kar_info_kpf(bytes);
    const std::optional<std::string> from_file = mdb_read_kar_info_kpf(path);
    if (from_file != from_text) FUZZ::fault("the info file and its text give different project files");
    return 0;
}
