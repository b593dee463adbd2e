// The reader of a revision's flow report ("<revision>.flow.rpt"), without Qt.
//
// The report is text; only the lines after the start mark (a line whose
// first 10 characters are those of "; Flow Summary") count. A line whose
// first 10 characters are those of "; Flow Status", "; Met timing" or
// "; Timing Models" sets that value to the text between its second and
// third ";", spaces kept, when the line has a ";" at or after position 2
// that is not its last one. Lines are taken with at most 255 characters; a
// longer line, or a last line without a line feed, is examined and then ends
// the reading, which also stops once all three values are non-empty.
//
//     std::ifstream in(path);
//     MDB_FLOW_REPORT_VALUES const values = mdb_read_flow_report(in);
#pragma once

#include <cstddef>
#include <istream>
#include <string>

// The extension of the flow report.
extern const char* const REV_FLOW_FILE_EXT;

struct MDB_FLOW_REPORT_VALUES {
    std::string flow_status;
    std::string met_timing;
    std::string timing_model;

    bool operator==(MDB_FLOW_REPORT_VALUES const&) const = default;
};

// The three values of the report in `in`; empty ones when absent.
MDB_FLOW_REPORT_VALUES mdb_read_flow_report(std::istream& in);
