// The flow-report reader: the report values after the "; Flow Summary" mark.
#include "sys/mdb/mdb_flow_report.h"

#include <string_view>
#include <vector>

const char* const REV_FLOW_FILE_EXT = "flow.rpt";

namespace {

// The longest report line taken, in characters.
constexpr std::size_t FLOW_REPORT_LINE_LIMIT = 255;
// Lines are recognised by their first characters only.
constexpr std::size_t FLOW_REPORT_PREFIX = 10;

bool starts_like(std::string_view line, std::string_view mark) {
    return line.size() >= FLOW_REPORT_PREFIX &&
           line.substr(0, FLOW_REPORT_PREFIX) == mark.substr(0, FLOW_REPORT_PREFIX);
}

// Field 2 of `line` split at ";" when the line holds a ";" at or after
// position 2 that is not its last one; false otherwise.
bool third_field(std::string_view line, std::string& value) {
    std::size_t const first = line.find(';', 2);
    if (first == std::string_view::npos || line.find(';', first + 1) == std::string_view::npos) return false;
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t const end = line.find(';', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (fields.size() <= 2) return false;
    value.assign(fields[2]);
    return true;
}

}  // namespace

MDB_FLOW_REPORT_VALUES mdb_read_flow_report(std::istream& in) {
    MDB_FLOW_REPORT_VALUES values;
    char buffer[FLOW_REPORT_LINE_LIMIT + 1];
    bool started = false;
    while (in.good()) {
        in >> std::ws;
        if (!in.good()) break;
        // A longer line sets failbit and a last line without a line feed sets
        // eofbit: either is examined, then the loop ends.
        in.getline(buffer, sizeof buffer);
        std::string_view const line(buffer, std::char_traits<char>::length(buffer));
        if (!started) {
            started = starts_like(line, "; Flow Summary");
            continue;
        }
        std::string* target = nullptr;
        if (starts_like(line, "; Flow Status"))
            target = &values.flow_status;
        else if (starts_like(line, "; Met timing"))
            target = &values.met_timing;
        else if (starts_like(line, "; Timing Models"))
            target = &values.timing_model;
        if (target != nullptr) third_field(line, *target);
        if (!values.flow_status.empty() && !values.met_timing.empty() && !values.timing_model.empty()) break;
    }
    return values;
}
