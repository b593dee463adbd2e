// The JSON delay-data reader: the bytes are one delay-data list. Malformed
// input is the reader's internal error (the JSON reader's syntax checks, an
// untagged value, a table whose counts disagree), which its contract makes
// its refusal; a refused read leaves the data as they were and frees what it
// made. An accepted list is written again, read back, and must write the
// same text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/json_writer_sys.h"
#include "ddb/tbld/json_parser_sys.h"
#include "fuzz/fuzz_harness.h"

namespace {

// The values a read made belong to the data's owner: this one frees them.
struct OWNED_DATA {
    DCALC_TIMING_DELAY_DATA data;
    ~OWNED_DATA() {
        for (const auto& entry : data.m_delays) delete entry.second;
    }
};

bool read(OWNED_DATA& owned, const char* begin, const char* end) {
    JSON_PARSER parser(begin, end);
    return FUZZ::refusable([&] { owned.data.parse(parser); }, {{"DCALC", "h/json_parser_sys", ""},
                                                               {"DCALC", "ddb/dcalc/dcalc_timing_edge_data", ""},
                                                               {"DCALC", "ddb/dcalc/dcalc_timing_delay_type", ""}});
}

std::string write(const DCALC_TIMING_DELAY_DATA& data) {
    std::ostringstream out;
    {
        JSON_WRITER writer(out);
        data.dump(writer, DCALC_MAX);
    }
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    const char* begin = reinterpret_cast<const char*>(data);
    OWNED_DATA first;
    if (!read(first, begin, begin + size)) {
        if (!first.data.m_delays.empty()) FUZZ::fault("a refused list left entries in the delay data");
        return 0;
    }
    for (const auto& entry : first.data.m_delays) {
        if (entry.second == nullptr || entry.first.comp == DELAY_COMPONENT_INVALID)
            FUZZ::fault("an accepted list gave an entry without a value or a component");
    }
    const std::string text = write(first.data);
    OWNED_DATA second;
    if (!read(second, text.data(), text.data() + text.size())) FUZZ::fault("written delay data did not read back");
    if (write(second.data) != text) FUZZ::fault("delay data read back wrote another text");
    return 0;
}
