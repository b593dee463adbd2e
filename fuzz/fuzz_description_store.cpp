// The revisions' description store. Whatever the bytes, reading gives lines
// or an error naming the text and a line; lines that were read are written
// and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "fuzz/fuzz_harness.h"
#include "platform/acf/pjc_project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::list<std::string> lines;
    std::string error;
    if (!pjc_parse_description("store", bytes, lines, error)) {
        if (error.rfind("store:", 0) != 0) FUZZ::fault("an error that does not name the store");
        if (!lines.empty()) FUZZ::fault("lines kept after an error");
        return 0;
    }
    std::list<std::string> again;
    if (!pjc_parse_description("again", pjc_format_description(lines), again, error))
        FUZZ::fault("a written store does not read back");
    if (again != lines) FUZZ::fault("a written store reads back differently");
    return 0;
}
