// A revision's flow report. Whatever the bytes, reading gives three values
// (or none), each shorter than a report line.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_harness.h"
#include "sys/mdb/mdb_flow_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    MDB_FLOW_REPORT_VALUES const values = mdb_read_flow_report(in);
    for (std::string const* value : {&values.flow_status, &values.met_timing, &values.timing_model})
        if (value->size() >= 255) FUZZ::fault("a report value longer than a line");
    return 0;
}
