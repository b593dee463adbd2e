/*
 * Checks the text printed by the process-wide reporting store and by the wire builder in two kinds
 * of process, told apart by whether DD_SETTINGS_FILE is set. Each test skips itself in the kind it
 * is not written for, so a single run exercises only one side. Entries stay in the singleton store
 * after a test ends, so the tag of the "No entries found" check must not be filed earlier in the
 * same process.
 */
#include "ddb/dcalc/dcalc_tool_reporting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ddb/dcalc/dcalc_bcm_timing_nets.h"

namespace {
bool in_default_process() { return std::getenv("DD_SETTINGS_FILE") == nullptr; }

std::string report(const std::string& tag) {
    testing::internal::CaptureStdout();
    DCALC_TOOL_REPORTING::get_instance().report_tag(tag);
    return testing::internal::GetCapturedStdout();
}
}  // namespace

TEST(DcalcToolReporting, OffRecordsAndPrintsNothing) {
    if (!in_default_process()) GTEST_SKIP() << "runs with reporting off";
    DCALC_TOOL_REPORTING::get_instance().add_entry("OFF", DCALC_REPORTING_MSG_INCOMPLETE_NET_ANNOTATION, {"1"});
    EXPECT_EQ(report("OFF"), "");
    EXPECT_EQ(report("never"), "");
}

// This process runs with dcalc_enable_reporting and build-time warnings on
// (dcalc_modules_settings.ini).
TEST(DcalcModulesSettings, ToolReportListsIncompleteNets) {
    if (in_default_process()) GTEST_SKIP() << "runs with dcalc_modules_settings.ini";
    DCALC_TOOL_REPORTING& store = DCALC_TOOL_REPORTING::get_instance();
    EXPECT_EQ(report("PARASITICS"), "No entries found for tag: PARASITICS.\n");
    store.add_entry("PARASITICS", DCALC_REPORTING_MSG_INCOMPLETE_NET_ANNOTATION, {"17", "a", "b"});
    // Filed under the same tag, yet the report expected below has no line for this message kind.
    store.add_entry("PARASITICS", DCALC_REPORTING_MSG(3), {"not printed"});
    store.add_entry("parasitics", DCALC_REPORTING_MSG_INCOMPLETE_NET_ANNOTATION, {"other tag"});
    const std::string expected =
        "---------------- Generating report for PARASITICS ----------------\n"
        "Net had incomplete annotations 17 a b \n"
        "--------------------- Report Complete ---------------------\n";
    EXPECT_EQ(report("PARASITICS"), expected);
    EXPECT_EQ(report("PARASITICS"), expected);  // reporting keeps the findings
}

TEST(DcalcModulesSettings, WireBuilderWarningsPrint) {
    if (in_default_process()) GTEST_SKIP() << "runs with dcalc_modules_settings.ini";
    DCALC_TIMING_WIRE_BUILDER a, b;
    a.set_net_id(4);
    // Both builders hang a capacitor on pin instance 9, so the merge below meets two nodes for one
    // pin and has to short them.
    a.add_capacitor("x", 9, 1.0f);
    b.add_capacitor("y", 9, 1.0f);
    testing::internal::CaptureStdout();
    a.add_rc_network(b);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[INFO] Net #4: Shorting nodes 0 and 1 since they are both attached to pin instance 9\n");
}
