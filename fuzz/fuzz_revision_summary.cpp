// The compilation summary files the revision comparison reads, from memory
// and from a file opened as the comparison opens it. Whatever the bytes,
// each line handed on fits the 255-character line rule, its key holds no
// colon, no more lines come out than the input has, and both ways hand on
// the same lines. The reader refuses nothing it can open: an exception of
// any kind, an internal error included, is a finding.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_harness.h"
#include "sys/mdb/mdb_summary_reader.h"

namespace {

using LINES = std::vector<std::pair<std::string, std::string>>;

void check_line(std::string_view key, std::string_view value) {
    // The line was key, one character, the colon and the value.
    if (key.size() + value.size() + 1 > MDB_SUMMARY_LINE_LIMIT) FUZZ::fault("a line longer than the limit");
    if (key.find(':') != std::string_view::npos) FUZZ::fault("a key holds a colon");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    LINES from_memory, from_file;
    bool const read = FUZZ::refusable([&] {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        mdb_read_summary(in, [&](std::string_view key, std::string_view value) {
            check_line(key, value);
            from_memory.emplace_back(key, value);
        });
        std::filesystem::path const path = FUZZ::scratch_dir() / "rev.fit.summary";
        FUZZ::write_file(path, data, size);
        std::string why;
        bool const opened = mdb_read_summary_file(
            path.string(),
            [&](std::string_view key, std::string_view value) {
                check_line(key, value);
                from_file.emplace_back(key, value);
            },
            &why);
        if (!opened) FUZZ::fault("a regular summary file refused: " + why);
    });
    if (!read) FUZZ::fault("the summary reader refused its input");
    if (from_memory.size() > size) FUZZ::fault("more lines than input bytes");
    if (from_memory != from_file) FUZZ::fault("a file and the same bytes in memory read differently");
    return 0;
}
