// The compilation summary files the revision comparison reads. Whatever the
// bytes, each line handed on fits the 255-character line rule, its key holds
// no colon, and no more lines come out than the input has.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_harness.h"
#include "sys/mdb/mdb_summary_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::size_t lines = 0;
    mdb_read_summary(in, [&](std::string_view key, std::string_view value) {
        ++lines;
        // The line was key, one character, the colon and the value.
        if (key.size() + value.size() + 1 > MDB_SUMMARY_LINE_LIMIT) FUZZ::fault("a line longer than the limit");
        if (key.find(':') != std::string_view::npos) FUZZ::fault("a key holds a colon");
    });
    if (lines > size) FUZZ::fault("more lines than input bytes");
    return 0;
}
