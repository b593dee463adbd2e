// The flow report's values: the start mark, the value-line rule, the line
// limit and the early stop.
#include "sys/mdb/mdb_flow_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Feeds report texts to mdb_read_flow_report through a string stream and compares the strings it
// returns. One table covers which lines count, which field of a line is taken and what ends the
// reading.
MDB_FLOW_REPORT_VALUES read(std::string const& text) {
    std::istringstream in(text);
    return mdb_read_flow_report(in);
}

TEST(MdbFlowReport, ValuesAfterTheStartMark) {
    // The mark has its own line feed, so rows can put value lines before or after it by plain
    // concatenation.
    std::string const mark = "; Flow Summary                      ;\n";
    std::string const full = mark +
                             "; Flow Status ; Successful - Tue Dec 29 12:30:05 2026 ;\n"
                             "; Met timing ; Yes ;\n"
                             "; Timing Models ; Final ;\n";
    struct ROW {
        const char* name;
        std::string text;
        MDB_FLOW_REPORT_VALUES expected;
    };
    // Expected strings stand in the order of the lines in full, blanks included. In the long row
    // the first line has 20 + 240 + 1 = 261 characters: its Yes is still taken, but the Final line
    // after it is not.
    std::vector<ROW> const rows = {
        {"all three, spaces kept", full, {" Successful - Tue Dec 29 12:30:05 2026 ", " Yes ", " Final "}},
        {"no start mark", "; Met timing ; Yes ;\n", {}},
        {"value line before the mark", "; Met timing ; Yes ;\n" + mark, {}},
        {"without the closing ;", mark + "; Met timing ; Yes\n", {}},
        {"later line overwrites", mark + "; Met timing ; No ;\n   ; Met timing ; Yes ;\n", {"", " Yes ", ""}},
        {"more fields take the third", mark + "; Met timing ; a ; b ;\n", {"", " a ", ""}},
        {"stops once all are set",
         full + "; Met timing ; No ;\n",
         {" Successful - Tue Dec 29 12:30:05 2026 ", " Yes ", " Final "}},
        {"last line without line feed", mark + "; Timing Models ; Final ;", {"", "", " Final "}},
        {"256-character line ends reading",
         mark + "; Met timing ; Yes ;" + std::string(240, ' ') + "x\n; Timing Models ; Final ;\n",
         {"", " Yes ", ""}},
        {"short lines match nothing", mark + "; Met ; x ;\n", {}},
    };
    // EXPECT_EQ lets the later rows run after a mismatch, and the row's name tells which one
    // failed.
    for (ROW const& row : rows) EXPECT_EQ(read(row.text), row.expected) << row.name;
}

}  // namespace
