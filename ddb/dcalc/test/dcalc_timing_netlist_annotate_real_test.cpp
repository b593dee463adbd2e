// Timing annotation of a real design of the shared data folder: reg1_asap7
// with the slow corner's current-source tables, whose nets have
// current-source receivers and one driven by a top-level port.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_real_design_build.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/msg/msg_debug.h"

namespace {

int completed_passes() {
    int count = 0;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        count += line.text.find("Completed CCS annotation pass") != std::string::npos;
    }
    return count;
}

// Every pass records current-source data, so each one is completed and the
// run stops only at the pass count; the arcs come out timed either way.
// (Without current-source data the first pass is the last: see
// DcalcAnnotate.CcsPassesBelowOneRunOnePassAndNldmStopsAfterOne.)
TEST(DcalcAnnotateRealFiles, Reg1Asap7RunsEveryCcsPass) {
    const std::string data = dcalc_test_shared_data();
    if (const std::string why = dcalc_reg1_missing("ss", "reg1_asap7_ss.spef"); !why.empty()) GTEST_SKIP() << why;
    const std::unique_ptr<DCALC_REAL_BUILD> reg1 = dcalc_reg1_build(data, "ss", "PVT_0P63V_100C", "reg1_asap7_ss.spef");
    DCALC_REAL_BUILD& b = *reg1;
    ASSERT_TRUE(b.loaded);
    ASSERT_TRUE(b.build("top")) << b.tail();

    DCALC_SCOPED_SETTING debug("msg_debug_level_DCALC", "2");
    DCALC_SCOPED_SETTING ccs_debug("dcalc_debug_ccs", "on");
    for (const auto& [passes, expected] : {std::pair{"1", 1}, std::pair{"2", 2}, std::pair{"4", 4}}) {
        SCOPED_TRACE(passes);
        DCALC_SCOPED_SETTING count("dcalc_ccs_passes", passes);
        DCALC_TIMING_NETLIST_IMPL netlist(&b.pcm, nullptr);
        netlist.set_uid("reg1");
        for (const char* p : {"top/in1", "top/in2", "top/clk1", "top/clk2", "top/clk3"}) {
            netlist.register_pin(b.modules.get_pin_inst_id(p), DCALC_INPUT);
        }
        netlist.register_pin(b.modules.get_pin_inst_id("top/out"), DCALC_OUTPUT);
        msg_debug_capture_clear();
        std::vector<DCALC_TIMING_ARC> arcs;
        ASSERT_TRUE(netlist.annotate_timing(arcs, false));
        EXPECT_EQ(completed_passes(), expected);

        // clk3 -> out and the three flops' checks at least, each with a
        // positive maximum delay somewhere.
        EXPECT_GE(arcs.size(), 4u);
        for (const DCALC_TIMING_ARC& arc : arcs) {
            ASSERT_EQ(arc.corners.size(), 1u);
            bool timed = false;
            for (std::size_t k = 0; k < 8; ++k) {
                const float d = arc.corners[0].delays[k];
                if (d == DCALC_TIMING_DATA_INVALID_VALUE) continue;
                EXPECT_TRUE(std::isfinite(d)) << k;
                timed = timed || d != 0.0f;
            }
            EXPECT_TRUE(timed);
        }
    }
}

}  // namespace
