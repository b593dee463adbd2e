// A file a reader refuses fails the `dcalc_tool` call that read it, in a real
// Tcl interpreter: the call answers TCL_ERROR with the read error naming the
// file, and the interpreter answers the next call. One case per reader: the
// stored tree text (create_db), the Verilog front end (read_verilog), the
// netlist records (load_netlist) and a side file of the build
// (load_decoupling_factor_file), each given a folder.
#include <gtest/gtest.h>
#include <tcl.h>

#include <filesystem>
#include <string>

#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "ddb/dcalc/dcalc_tool_tcl_api.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"
#include "platform/tcl/atcl.h"

namespace {

const std::string FIXTURES = DCALC_TOOL_FIXTURE_DIR;

struct TCL_RESULT {
    int code;
    std::string text;
};

class DcalcToolReadFailures : public dcalc_tool_test::DCALC_TOOL_TCL_FIXTURE {
  protected:
    void SetUp() override {
        DCALC_TOOL_TCL_FIXTURE::SetUp();
        std::filesystem::create_directory("folder");
    }
    TCL_RESULT eval(const std::string& script) {
        testing::internal::CaptureStdout();
        const int code = Tcl_EvalEx(m_interp, script.c_str(), -1, TCL_EVAL_GLOBAL);
        testing::internal::GetCapturedStdout();
        return {code, Tcl_GetStringResult(m_interp)};
    }
    // `setup` runs; `call` fails with the read error of the folder; the
    // interpreter then answers another call.
    void expect_refused(const std::string& setup, const std::string& call) {
        const TCL_RESULT prepared = eval(setup);
        ASSERT_EQ(prepared.code, TCL_OK) << prepared.text;
        const TCL_RESULT refused = eval(call);
        EXPECT_EQ(refused.code, TCL_ERROR) << call;
        const std::string folder = (std::filesystem::current_path() / "folder").string();
        const std::size_t at = refused.text.find("Cannot read " + folder + ": ");
        EXPECT_NE(at, std::string::npos) << refused.text;
        EXPECT_NE(refused.text.find("it is a directory, not a regular file", at), std::string::npos) << refused.text;
        const TCL_RESULT next = eval("dcalc_tool -type");
        EXPECT_EQ(next.code, TCL_OK) << next.text;
    }
};

const std::string BUILDER =
    "set m [dcalc_tool -create_timing_manager Jadeon]\n"
    "set b [dcalc_tool ${m}-create_netlist_builder lab lab_common la_lab rel_7]\n"
    "dcalc_tool ${b}-set_top_module top\n"
    "dcalc_tool ${b}-set_operating_condition tt\n";

TEST_F(DcalcToolReadFailures, EachReaderFailsItsCallAndTheInterpreterGoesOn) {
    {
        SCOPED_TRACE("stored tree text");
        expect_refused("", "dcalc_tool -create_db [file join [pwd] folder]");
    }
    {
        SCOPED_TRACE("Verilog");
        expect_refused(BUILDER + "dcalc_tool ${b}-read_lib " + FIXTURES + "/dcalc_tool_two_cell.lib\n",
                       "dcalc_tool ${b}-read_verilog [file join [pwd] folder]");
    }
    {
        SCOPED_TRACE("netlist records");
        expect_refused("set m [dcalc_tool -create_timing_manager Jadeon]\ndcalc_tool ${m}-create_timing_db\n",
                       "dcalc_tool ${m}-load_netlist [file join [pwd] folder]");
    }
    {
        SCOPED_TRACE("side file");
        expect_refused(BUILDER, "dcalc_tool ${b}-load_decoupling_factor_file [file join [pwd] folder]");
    }
}

}  // namespace
