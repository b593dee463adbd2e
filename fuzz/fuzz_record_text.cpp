// The delay calculation's record text: the bytes are one record file. Every
// input reads but one with a line past the limit (refused: the read error),
// and every record
// read obeys the text form: a keyword and fields that are not empty and hold
// no comma, "#" or line feed. What was read is written and read back, which
// gives the same text unless a line starts or ends with a space (inner spaces
// next to a dropped empty piece: written at the line's end, they are stripped).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "fuzz/fuzz_harness.h"

namespace {

std::string written(const DCALC_NETLIST_PARSER& records) {
    std::ostringstream out;
    if (!records.dump_to_stream(out)) FUZZ::fault("writing records to a stream failed");
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    const std::string path = (FUZZ::scratch_dir() / "records.txt").string();
    FUZZ::write_file(path, data, size);
    DCALC_NETLIST_PARSER records;
    if (!FUZZ::refusable([&] { records.parse_file(path); })) {
        if (size <= (std::size_t(1) << 20)) FUZZ::fault("a record file without a long line was refused");
        if (!written(records).empty()) FUZZ::fault("a refused record file left records");
        return 0;
    }
    const std::string text = written(records);
    bool edge_space = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.front() == ',' || line.find_first_of("#") != std::string::npos ||
            line.find(",,") != std::string::npos || line.back() == ',')
            FUZZ::fault("a record breaks the text form: " + line);
        edge_space = edge_space || line.back() == ' ' || line.front() == ' ';
    }
    if (edge_space) return 0;
    std::istringstream in(text);
    DCALC_NETLIST_PARSER again;
    if (!again.parse_stream(in)) FUZZ::fault("written records were refused");
    if (written(again) != text) FUZZ::fault("written records read back differently");
    return 0;
}
