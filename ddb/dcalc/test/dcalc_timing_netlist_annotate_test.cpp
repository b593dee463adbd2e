// Timing annotation end to end: a block built from a small Liberty library,
// netlist text and SPEF (an inverter driving a flop through one RC net) is
// annotated, and its port-to-port arcs are compared with values worked out
// by hand; the driver's results and passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

using STDOUT_CAPTURE = DCALC_STDOUT_CAPTURE;

// Units ns, kohm and ff; slew thresholds 30/70 with derate 0.4, so
// transitions are stored as written. Every table is constant: delays do not
// depend on the transition or the load, which keeps the hand calculation to
// sums.
const std::string LIBRARY = dcalc_test_library(
    "small", R"(  lu_table_template (t2x2) {
    variable_1 : input_net_transition ;
    variable_2 : total_output_net_capacitance ;
    index_1 ("0.01, 1") ;
    index_2 ("0.1, 100") ;
  }
  lu_table_template (c2x2) {
    variable_1 : related_pin_transition ;
    variable_2 : constrained_pin_transition ;
    index_1 ("0.01, 1") ;
    index_2 ("0.01, 1") ;
  }
  cell (INV) {
    pin (A) { direction : input ; capacitance : 2 ; }
    pin (Y) { direction : output ; function : "!A" ;
      timing () { related_pin : "A" ; timing_sense : negative_unate ;
        cell_rise (t2x2) { values ("0.1, 0.1", "0.1, 0.1") ; }
        rise_transition (t2x2) { values ("0.05, 0.05", "0.05, 0.05") ; }
        cell_fall (t2x2) { values ("0.2, 0.2", "0.2, 0.2") ; }
        fall_transition (t2x2) { values ("0.06, 0.06", "0.06, 0.06") ; }
      }
    }
  }
  cell (BUF) {
    pin (A) { direction : input ; capacitance : 3 ; }
    pin (X) { direction : output ; function : "A" ;
      timing () { related_pin : "A" ; timing_sense : positive_unate ;
        cell_rise (t2x2) { values ("0.5, 0.5", "0.5, 0.5") ; }
        rise_transition (t2x2) { values ("0.05, 0.05", "0.05, 0.05") ; }
        cell_fall (t2x2) { values ("0.6, 0.6", "0.6, 0.6") ; }
        fall_transition (t2x2) { values ("0.05, 0.05", "0.05, 0.05") ; }
      }
    }
  }
  lu_table_template (t3x3) {
    variable_1 : input_net_transition ;
    variable_2 : total_output_net_capacitance ;
    index_1 ("0.001, 0.1, 10") ;
    index_2 ("0.001, 50, 100") ;
  }
  cell (MUX) {
    pin (A) { direction : input ; capacitance : 1 ; }
    pin (B) { direction : input ; capacitance : 1 ; }
    pin (X) { direction : output ; function : "A|B" ;
      timing () { related_pin : "A" ; timing_sense : positive_unate ;
        cell_rise (t3x3) { values ("0.1, 0.2, 0.3", "0.4, 0.5, 0.6", "0.7, 0.8, 0.9") ; }
        rise_transition (t3x3) { values ("0.11, 0.21, 0.31", "0.41, 0.51, 0.61", "0.71, 0.81, 0.91") ; }
        cell_fall (t3x3) { values ("0.12, 0.22, 0.32", "0.42, 0.52, 0.62", "0.72, 0.82, 0.92") ; }
        fall_transition (t3x3) { values ("0.13, 0.23, 0.33", "0.43, 0.53, 0.63", "0.73, 0.83, 0.93") ; }
      }
      timing () { related_pin : "B" ; timing_sense : positive_unate ;
        cell_rise (t3x3) { values ("1.1, 1.2, 1.3", "1.4, 1.5, 1.6", "1.7, 1.8, 1.9") ; }
        rise_transition (t3x3) { values ("1.11, 1.21, 1.31", "1.41, 1.51, 1.61", "1.71, 1.81, 1.91") ; }
        cell_fall (t3x3) { values ("1.12, 1.22, 1.32", "1.42, 1.52, 1.62", "1.72, 1.82, 1.92") ; }
        fall_transition (t3x3) { values ("1.13, 1.23, 1.33", "1.43, 1.53, 1.63", "1.73, 1.83, 1.93") ; }
      }
    }
  }
  cell (AND2) {
    pin (A) { direction : input ; capacitance : 1 ; }
    pin (B) { direction : input ; capacitance : 1 ; }
    pin (Y) { direction : output ; function : "A&B" ;
      timing () { related_pin : "A" ; timing_sense : positive_unate ;
        cell_rise (t2x2) { values ("0.7, 0.7", "0.7, 0.7") ; }
        rise_transition (t2x2) { values ("0.05, 0.05", "0.05, 0.05") ; }
        cell_fall (t2x2) { values ("0.8, 0.8", "0.8, 0.8") ; }
        fall_transition (t2x2) { values ("0.05, 0.05", "0.05, 0.05") ; }
      }
      timing () { related_pin : "B" ; timing_sense : positive_unate ;
        cell_rise (t2x2) { values ("0.9, 0.9", "0.9, 0.9") ; }
        rise_transition (t2x2) { values ("0.05, 0.05", "0.05, 0.05") ; }
        cell_fall (t2x2) { values ("0.95, 0.95", "0.95, 0.95") ; }
        fall_transition (t2x2) { values ("0.05, 0.05", "0.05, 0.05") ; }
      }
    }
  }
  cell (DFF) {
    ff (IQ, IQN) { clocked_on : "CK" ; next_state : "D" ; }
    pin (CK) { direction : input ; capacitance : 1 ; clock : true ; }
    pin (D) { direction : input ; capacitance : 1 ;
      timing () { related_pin : "CK" ; timing_type : setup_rising ;
        rise_constraint (c2x2) { values ("0.03, 0.03", "0.03, 0.03") ; }
        fall_constraint (c2x2) { values ("0.04, 0.04", "0.04, 0.04") ; }
      }
      timing () { related_pin : "CK" ; timing_type : hold_rising ;
        rise_constraint (c2x2) { values ("0.01, 0.01", "0.01, 0.01") ; }
        fall_constraint (c2x2) { values ("0.02, 0.02", "0.02, 0.02") ; }
      }
    }
    pin (Q) { direction : output ; function : "IQ" ;
      timing () { related_pin : "CK" ; timing_type : rising_edge ;
        cell_rise (t2x2) { values ("0.3, 0.3", "0.3, 0.3") ; }
        rise_transition (t2x2) { values ("0.07, 0.07", "0.07, 0.07") ; }
        cell_fall (t2x2) { values ("0.35, 0.35", "0.35, 0.35") ; }
        fall_transition (t2x2) { values ("0.08, 0.08", "0.08, 0.08") ; }
      }
    }
  }
)",
    {.cap_unit = "ff", .voltage = "1.8", .temperature = "25", .derate = "0.4", .slew_lower = "30", .slew_upper = "70"});

// The library with a minimum pulse width check on the flop's clock pin.
std::string pulse_width_library() {
    std::string text = LIBRARY;
    const std::string clock_pin = R"(pin (CK) { direction : input ; capacitance : 1 ; clock : true ; })";
    const std::size_t at = text.find(clock_pin);
    text.replace(at, clock_pin.size(), R"(pin (CK) { direction : input ; capacitance : 1 ; clock : true ;
      timing () { related_pin : "CK" ; timing_type : min_pulse_width ;
        rise_constraint (p2) { values ("0.2, 0.2") ; }
        fall_constraint (p2) { values ("0.25, 0.25") ; }
      }
    })");
    const std::string templates = "  lu_table_template (c2x2) {";
    text.insert(
        text.find(templates),
        "  lu_table_template (p2) {\n    variable_1 : related_pin_transition ;\n    index_1 (\"0.01, 1\") ;\n  }\n");
    return text;
}

// top: in -> u1 (INV) -> n1 -> u2 (BUF) -> out; in2 -> f1/D, clk -> f1/CK,
// f1/Q -> q.
const std::string NETLIST_TEXT = R"({_KEY_=p0}{pin=in}{direction=input}
{_KEY_=p1}{pin=in2}{direction=input}
{_KEY_=p2}{pin=clk}{direction=input}
{_KEY_=p3}{pin=out}{direction=output}
{_KEY_=p4}{pin=q}{direction=output}
{_KEY_=i0}{cell=top}{instance=u1}{instance_type=INV}
{_KEY_=i1}{cell=top}{instance=u2}{instance_type=BUF}
{_KEY_=i2}{cell=top}{instance=f1}{instance_type=DFF}
{_KEY_=e0}{pin=A}{related_pin=in}{pin_instance=u1}
{_KEY_=e1}{pin=A}{related_pin=Y}{pin_instance=u2}{related_instance=u1}
{_KEY_=e2}{pin=out}{related_pin=X}{related_instance=u2}
{_KEY_=e3}{pin=D}{related_pin=in2}{pin_instance=f1}
{_KEY_=e4}{pin=CK}{related_pin=clk}{pin_instance=f1}
{_KEY_=e5}{pin=q}{related_pin=Q}{related_instance=f1}
{_KEY_=m0}{cell=top}{port={p0}}{port={p1}}{port={p2}}{port={p3}}{port={p4}}{instance={i0}}{instance={i1}}{instance={i2}}{edge={e0}}{edge={e1}}{edge={e2}}{edge={e3}}{edge={e4}}{edge={e5}}
{_KEY_=c0}{cell=INV}
{_KEY_=c1}{cell=BUF}
{_KEY_=c2}{cell=DFF}
{module={m0}}{leaf_cell={c0}}{leaf_cell={c1}}{leaf_cell={c2}}
)";

// A combinational loop: in -> a1/A, a1/Y -> u1/A, u1/Y -> a1/B and out.
const std::string LOOP_TEXT = R"({_KEY_=p0}{pin=in}{direction=input}
{_KEY_=p1}{pin=out}{direction=output}
{_KEY_=i0}{cell=top}{instance=a1}{instance_type=AND2}
{_KEY_=i1}{cell=top}{instance=u1}{instance_type=INV}
{_KEY_=e0}{pin=A}{related_pin=in}{pin_instance=a1}
{_KEY_=e1}{pin=A}{related_pin=Y}{pin_instance=u1}{related_instance=a1}
{_KEY_=e2}{pin=B}{related_pin=Y}{pin_instance=a1}{related_instance=u1}
{_KEY_=e3}{pin=out}{related_pin=Y}{related_instance=u1}
{_KEY_=m0}{cell=top}{port={p0}}{port={p1}}{instance={i0}}{instance={i1}}{edge={e0}}{edge={e1}}{edge={e2}}{edge={e3}}
{_KEY_=c0}{cell=AND2}
{_KEY_=c1}{cell=INV}
{module={m0}}{leaf_cell={c0}}{leaf_cell={c1}}
)";

// in -> m1/A, m1/X -> out; m1/B is left unconnected.
const std::string MUX_TEXT = R"({_KEY_=p0}{pin=in}{direction=input}
{_KEY_=p1}{pin=out}{direction=output}
{_KEY_=i0}{cell=top}{instance=m1}{instance_type=MUX}
{_KEY_=e0}{pin=A}{related_pin=in}{pin_instance=m1}
{_KEY_=e1}{pin=out}{related_pin=X}{related_instance=m1}
{_KEY_=m0}{cell=top}{port={p0}}{port={p1}}{instance={i0}}{edge={e0}}{edge={e1}}
{_KEY_=c0}{cell=MUX}
{module={m0}}{leaf_cell={c0}}
)";

// n1: u1/Y -5k- n1:1 -2.5k- u2/A, 1 fF on n1:1 and 2 fF on u2:A.
const std::string SPEF = R"(*SPEF "IEEE 1481-1998"
*DESIGN "top"
*DATE "today"
*VENDOR "test"
*PROGRAM "test"
*VERSION "1"
*DESIGN_FLOW "PIN_CAP NONE"
*DIVIDER /
*DELIMITER :
*BUS_DELIMITER [ ]
*T_UNIT 1 NS
*C_UNIT 1 FF
*R_UNIT 1 KOHM
*L_UNIT 1 HENRY

*PORTS
in I
in2 I
clk I
out O
q O

*D_NET n1 3
*CONN
*I u1:Y O
*I u2:A I
*CAP
1 n1:1 1
2 u2:A 2
*RES
1 u1:Y n1:1 5
2 n1:1 u2:A 2.5
*END
)";

struct BUILT_BLOCK {
    explicit BUILT_BLOCK(const std::string& netlist_text = NETLIST_TEXT, const std::string& spef = SPEF,
                         bool reduce_tables = false, const std::string& library = LIBRARY)
        : modules("block", "rel", DEV_FAMILY_ENUM{}, "key") {
        if (reduce_tables) modules.get_bcm_traits().add_trait(DCALC_TRAIT_REDUCE_NLDM_TABLES);
        pcm.m_timing_modules = &modules;
        builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(&pcm, DEV_FAMILY_ENUM{}, false);
        builder->m_op_cond = "tt";
        builder->m_top_module = "top";
        STDOUT_CAPTURE capture;
        ok = builder->load_liberty(dir.write("small.lib", library).c_str());
        builder->bit_blast_liberty();
        std::string text = netlist_text;
        builder->load_parsed_verilog(text);
        if (!spef.empty()) ok = ok && builder->load_spef(dir.write("top.spef", spef).c_str());
        ok = ok && builder->build("top");
        out = capture.text();
    }
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> make_netlist(
        int corners, const DCALC_TIMING_NETLIST_IMPL::CORNER_PAIR* record = nullptr) const {
        auto netlist = std::make_unique<DCALC_TIMING_NETLIST_IMPL>(&pcm, record);
        for (int c = 1; c < corners; ++c) netlist->append_corner(&pcm, record);
        netlist->set_uid("block");
        for (const char* p : {"top/in", "top/in2", "top/clk"}) {
            if (modules.pin_exists(p)) netlist->register_pin(pin(p), DCALC_INPUT);
        }
        for (const char* p : {"top/out", "top/q"}) {
            if (modules.pin_exists(p)) netlist->register_pin(pin(p), DCALC_OUTPUT);
        }
        return netlist;
    }
    DCALC_PORT_ID pin(const char* name) const { return modules.get_pin_inst_id(name); }

    FIO_TEMP_DIR dir;
    DCALC_TIMING_MODULES modules;
    DCALC_PER_CORNER_TIMING_MODULES pcm;
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> builder;
    bool ok = false;
    std::string out;
};

// The arc from `src` to `dst` of `type`; null when there is none.
const DCALC_TIMING_ARC* find_arc(const std::vector<DCALC_TIMING_ARC>& arcs, const BUILT_BLOCK& b, const char* src,
                                 const char* dst, DCALC_TIMING_TYPE_ENUM type) {
    for (const DCALC_TIMING_ARC& arc : arcs) {
        if (arc.src_pin == b.pin(src) && arc.dst_pin == b.pin(dst) && arc.timing_type == type) return &arc;
    }
    return nullptr;
}

constexpr float X = DCALC_TIMING_DATA_INVALID_VALUE;

// Every corner of the arc holds these eight delays (seconds; min rr, rf, fr,
// ff, then max), each within 1e-15 s.
void expect_delays(const DCALC_TIMING_ARC& arc, const std::vector<float>& expected) {
    ASSERT_EQ(expected.size(), 8u);
    for (std::size_t c = 0; c < arc.corners.size(); ++c) {
        for (std::size_t k = 0; k < 8; ++k) {
            if (expected[k] == X) {
                EXPECT_EQ(arc.corners[c].delays[k], X) << "corner " << c << " slot " << k;
            } else {
                EXPECT_NEAR(arc.corners[c].delays[k], expected[k], 1e-15) << "corner " << c << " slot " << k;
            }
        }
    }
}

}  // namespace

// in -> out: INV, the RC net n1, BUF. With the transition effect off the
// net delay is ln 2 x Elmore, and the Elmore value of u2/A is
// 5 kOhm x (1 + 2 + 3) fF + 2.5 kOhm x (2 + 3) fF = 42.5 ps (BUF/A adds its
// 3 fF at its node). Every table is constant, so
//   in rise -> out fall: 0.2 + 0.0294590 + 0.6 ns,
//   in fall -> out rise: 0.1 + 0.0294590 + 0.5 ns,
// the same for minimum and maximum and in both corners. clk -> q is the
// flop's clock-to-output arc, the nets without parasitics adding nothing;
// clk -> in2 is its setup/hold check, with the hold values in the maxima
// and the negated setup values in the minima.
TEST(DcalcAnnotate, BlockArcsMatchHandCalculation) {
    DCALC_SCOPED_SETTING no_ramp("dcalc_model_transition_time_effect_on_net_delay", "off");
    BUILT_BLOCK b;
    ASSERT_TRUE(b.ok) << b.out;
    auto netlist = b.make_netlist(2);
    std::vector<DCALC_TIMING_ARC> arcs;
    ASSERT_TRUE(netlist->annotate_timing(arcs, false));
    ASSERT_EQ(arcs.size(), 3u);

    const float net = static_cast<float>(std::log(2.0) * 0.0425);
    const DCALC_TIMING_ARC* comb = find_arc(arcs, b, "top/in", "top/out", DCALC_TIMING_TYPE_COMBINATIONAL);
    ASSERT_NE(comb, nullptr);
    EXPECT_EQ(comb->corners.size(), 2u);
    EXPECT_EQ(comb->transitions.get_bits(), TAPI_TIMING_EDGE_TRANSITIONS::RF | TAPI_TIMING_EDGE_TRANSITIONS::FR);
    const float rf = (0.2f + net + 0.6f) * 1e-9f, fr = (0.1f + net + 0.5f) * 1e-9f;
    expect_delays(*comb, {X, rf, fr, X, X, rf, fr, X});

    const DCALC_TIMING_ARC* tco = find_arc(arcs, b, "top/clk", "top/q", DCALC_TIMING_TYPE_TCO);
    ASSERT_NE(tco, nullptr);
    expect_delays(*tco, {0.3e-9f, 0.35e-9f, X, X, 0.3e-9f, 0.35e-9f, X, X});

    const DCALC_TIMING_ARC* check = find_arc(arcs, b, "top/clk", "top/in2", DCALC_TIMING_TYPE_SETUP_HOLD);
    ASSERT_NE(check, nullptr);
    expect_delays(*check, {-0.03e-9f, -0.04e-9f, X, X, 0.01e-9f, 0.02e-9f, X, X});

    // A second run on the same netlist gives the same arcs (the point pool
    // of the first run came back whole).
    std::vector<DCALC_TIMING_ARC> again;
    ASSERT_TRUE(netlist->annotate_timing(again, false));
    ASSERT_EQ(again.size(), 3u);
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        EXPECT_EQ(again[i].src_pin, arcs[i].src_pin);
        EXPECT_EQ(again[i].corners[1].delays, arcs[i].corners[1].delays);
    }
}

// The check is dropped when the flop's clock/data pair is unregistered (it
// is never collected), and when the ports' pair is (its point makes no arc).
TEST(DcalcAnnotate, UnregisteredClockDataPairYieldsNoCheckArc) {
    BUILT_BLOCK b;
    ASSERT_TRUE(b.ok) << b.out;
    for (const auto& [clock, data] :
         std::vector<std::pair<const char*, const char*>>{{"top/f1/CK", "top/f1/D"}, {"top/clk", "top/in2"}}) {
        auto netlist = b.make_netlist(1);
        netlist->unregister_clock_data(b.pin(clock), b.pin(data));
        std::vector<DCALC_TIMING_ARC> arcs;
        ASSERT_TRUE(netlist->annotate_timing(arcs, false));
        EXPECT_EQ(arcs.size(), 2u) << clock;
        EXPECT_EQ(find_arc(arcs, b, "top/clk", "top/in2", DCALC_TIMING_TYPE_SETUP_HOLD), nullptr) << clock;
        EXPECT_NE(find_arc(arcs, b, "top/clk", "top/q", DCALC_TIMING_TYPE_TCO), nullptr) << clock;
    }
}

TEST(DcalcAnnotate, NoRegisteredPinGivesFalseAndNoArc) {
    BUILT_BLOCK b;
    ASSERT_TRUE(b.ok) << b.out;
    DCALC_TIMING_NETLIST_IMPL netlist(&b.pcm, nullptr);
    std::vector<DCALC_TIMING_ARC> arcs(1);
    EXPECT_FALSE(netlist.annotate_timing(arcs, false));
    EXPECT_TRUE(arcs.empty());
    // Registered pins without a path between them make no arc either.
    netlist.register_pin(b.pin("top/in2"), DCALC_INPUT);
    netlist.register_pin(b.pin("top/out"), DCALC_OUTPUT);
    EXPECT_FALSE(netlist.annotate_timing(arcs, false));
}

// A pass count below one runs one pass: without it no timing reaches the
// check's pins and constraint propagation stops. Without current-source
// data the first pass is also the last: no pass is reported completed.
TEST(DcalcAnnotate, CcsPassesBelowOneRunOnePassAndNldmStopsAfterOne) {
    BUILT_BLOCK b;
    ASSERT_TRUE(b.ok) << b.out;
    DCALC_SCOPED_SETTING debug("msg_debug_level_DCALC", "2");
    DCALC_SCOPED_SETTING ccs_debug("dcalc_debug_ccs", "on");
    for (const char* passes : {"0", "-2", "3"}) {
        DCALC_SCOPED_SETTING count("dcalc_ccs_passes", passes);
        auto netlist = b.make_netlist(1);
        msg_debug_capture_clear();
        std::vector<DCALC_TIMING_ARC> arcs;
        ASSERT_TRUE(netlist->annotate_timing(arcs, false)) << passes;
        EXPECT_EQ(arcs.size(), 3u) << passes;
        EXPECT_NE(find_arc(arcs, b, "top/clk", "top/in2", DCALC_TIMING_TYPE_SETUP_HOLD), nullptr) << passes;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            EXPECT_EQ(line.text.find("Completed CCS annotation pass"), std::string::npos) << passes;
        }
    }
}

// The loop a1/Y -> u1/A -> u1/Y -> a1/B -> a1/Y is timed as the acyclic
// graph from its entry a1/Y: the edge a1/B -> a1/Y is cut, so in -> out is
// AND2 (A) then INV: in rise -> out fall 0.7 + 0.2 ns, in fall -> out rise
// 0.8 + 0.1 ns; the nets have no parasitics.
TEST(DcalcAnnotate, LoopIsTimedAsAcyclicGraph) {
    BUILT_BLOCK b(LOOP_TEXT, "");
    ASSERT_TRUE(b.ok) << b.out;
    auto netlist = b.make_netlist(1);
    std::vector<DCALC_TIMING_ARC> arcs;
    ASSERT_TRUE(netlist->annotate_timing(arcs, false));
    ASSERT_EQ(arcs.size(), 1u);
    const DCALC_TIMING_ARC* comb = find_arc(arcs, b, "top/in", "top/out", DCALC_TIMING_TYPE_COMBINATIONAL);
    ASSERT_NE(comb, nullptr);
    const float rf = 0.9e-9f, fr = 0.9e-9f;
    expect_delays(*comb, {X, rf, fr, X, X, rf, fr, X});
    EXPECT_NEAR(comb->corners[0].delays[1], (0.7f + 0.2f) * 1e-9f, 1e-15);
    EXPECT_NEAR(comb->corners[0].delays[2], (0.8f + 0.1f) * 1e-9f, 1e-15);
}

// A build with the trait reduce_nldm_tables annotates the block once and
// cuts every shared table to what that run evaluated: the tables of the arc
// from the unconnected pin B are emptied; those of A -> X keep the two
// breakpoints on each axis that bracket the values used.
TEST(DcalcAnnotate, BuildWithTableReductionKeepsOnlyEvaluatedTableParts) {
    BUILT_BLOCK b(MUX_TEXT, "", true);
    ASSERT_TRUE(b.ok) << b.out;
    const DCALC_PER_CORNER_TIMING_ARCS& arcs = b.pcm.m_per_corner_timing_arcs[b.modules.get_str_id("MUX")];
    int emptied = 0, reduced = 0;
    for (const DCALC_TIMING_DELAY_TYPE* value : arcs.m_templated_delays) {
        const DCALC_TIMING_DELAY_LIB_ARRAY* table = value->cast2libarray();
        if (table == nullptr) continue;
        const std::vector<float>& data = table->get_flat_data();
        if (data.empty()) {
            ++emptied;
            continue;
        }
        ++reduced;
        ASSERT_EQ(table->get_dimension_2_offset(), 2u);
        ASSERT_EQ(table->get_data_offset(), 4u);
        ASSERT_EQ(data.size(), 8u);
        for (std::size_t k = 4; k < 8; ++k) EXPECT_LT(data[k], 1.0f) << "a value of the arc from A";
        // Consecutive breakpoints of the original axes.
        EXPECT_TRUE((data[0] == 0.001f && data[1] == 0.1f) || (data[0] == 0.1f && data[1] == 10.0f));
    }
    EXPECT_EQ(emptied, 4) << "delay and transition tables, rise and fall, of B -> X";
    EXPECT_EQ(reduced, 4);
}

// With detailed timing every arc has one entry per corner, each with a
// detailed graph named after the netlist and the corner's model, whose
// delays agree with the arc's.
TEST(DcalcAnnotate, DetailedGraphsAreNamedAndAgreeWithTheArcs) {
    BUILT_BLOCK b;
    ASSERT_TRUE(b.ok) << b.out;
    auto netlist = b.make_netlist(2);
    std::vector<DCALC_TIMING_ARC> arcs;
    STDOUT_CAPTURE capture;
    ASSERT_TRUE(netlist->annotate_timing(arcs, true));
    const std::string printed = capture.text();
    ASSERT_EQ(arcs.size(), 3u);
    for (const DCALC_TIMING_ARC& arc : arcs) {
        ASSERT_EQ(arc.corners.size(), 2u);
        for (const DCALC_TIMING_ARC::CORNER_INFO& corner : arc.corners) {
            ASSERT_TRUE(corner.detailed_graph.m_graph);
            EXPECT_EQ(corner.detailed_graph.m_graph->m_instance_uid, "block");
            EXPECT_EQ(corner.detailed_graph.m_graph->m_corner_uid, b.pcm.m_model_name);
            EXPECT_TRUE(corner.detailed_graph.verify_delays(std::cout, corner.delays, "test", "", 1e-14f, true));
        }
    }
    EXPECT_EQ(printed.find("dcalc_final:"), std::string::npos) << "no mismatch is reported";
}

// A minimum pulse width check's graph starts with the delay-less "HACKS"
// marker arc, so its delays cannot be recomputed from the graph: the final
// check of the detailed graphs passes it by, and the annotation of a block
// with such a check succeeds.
TEST(DcalcAnnotate, DetailedAnnotationWithPulseWidthCheckSucceeds) {
    BUILT_BLOCK b(NETLIST_TEXT, SPEF, false, pulse_width_library());
    ASSERT_TRUE(b.ok) << b.out;
    auto netlist = b.make_netlist(1);
    std::vector<DCALC_TIMING_ARC> arcs;
    STDOUT_CAPTURE capture;
    ASSERT_TRUE(netlist->annotate_timing(arcs, true));
    const std::string printed = capture.text();
    EXPECT_EQ(printed.find("dcalc_final:"), std::string::npos) << printed;
    const DCALC_TIMING_ARC* pulse = find_arc(arcs, b, "top/clk", "top/clk", DCALC_TIMING_TYPE_MIN_PULSE_WIDTH);
    ASSERT_NE(pulse, nullptr);
    const TAPI_DETAILED_TIMING_GRAPH& graph = pulse->corners[0].detailed_graph;
    ASSERT_TRUE(graph.m_graph);
    bool marker = false;
    for (const auto& edge : graph.get_graph().get_edges()) marker = marker || edge.m_data.m_type == "HACKS";
    EXPECT_TRUE(marker);
    // The other arcs are still checked against their graphs.
    EXPECT_NE(find_arc(arcs, b, "top/in", "top/out", DCALC_TIMING_TYPE_COMBINATIONAL), nullptr);
}

// Each corner times the block with its own load on the output port, the
// last with none (the family's default load: 0 fF minimum, 10 fF maximum):
// corner c's arc is that of a one-corner run with corner c's load alone.
// The MUX's tables grow with the load, so the three runs differ in every
// set slot, and a corner timed with another corner's load cannot pass.
TEST(DcalcAnnotate, CornersWithDifferentLoadsEachMatchTheirOneCornerRun) {
    BUILT_BLOCK b(MUX_TEXT, "");
    ASSERT_TRUE(b.ok) << b.out;
    const std::vector<float> loads = {80e-15f, 30e-15f, 0.0f};  // farads, 0: none set
    const auto annotate = [&](const std::vector<float>& corner_loads) {
        auto netlist = b.make_netlist(static_cast<int>(corner_loads.size()));
        for (std::size_t c = 0; c < corner_loads.size(); ++c) {
            const float f = corner_loads[c];
            if (f > 0.0f) netlist->set_output_cap(b.pin("top/out"), TDB_CAP{f, f, f, f}, static_cast<int>(c));
        }
        std::vector<DCALC_TIMING_ARC> arcs;
        EXPECT_TRUE(netlist->annotate_timing(arcs, false));
        return arcs;
    };
    const std::vector<DCALC_TIMING_ARC> arcs = annotate(loads);
    ASSERT_EQ(arcs.size(), 1u);
    const DCALC_TIMING_ARC& arc = arcs[0];
    ASSERT_EQ(arc.corners.size(), loads.size());
    for (std::size_t c = 0; c < loads.size(); ++c) {
        SCOPED_TRACE("corner " + std::to_string(c));
        const std::vector<DCALC_TIMING_ARC> alone = annotate({loads[c]});
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(alone[0].src_pin, arc.src_pin);
        EXPECT_EQ(alone[0].dst_pin, arc.dst_pin);
        EXPECT_EQ(alone[0].transitions.get_bits(), arc.transitions.get_bits());
        EXPECT_EQ(alone[0].corners[0].delays, arc.corners[c].delays);
    }
    EXPECT_EQ(arc.transitions.get_bits(), TAPI_TIMING_EDGE_TRANSITIONS::RR | TAPI_TIMING_EDGE_TRANSITIONS::FF);
    for (const std::size_t k : {0u, 3u, 4u, 7u}) {
        EXPECT_GT(arc.corners[0].delays[k], arc.corners[1].delays[k]) << "slot " << k;
        EXPECT_GT(arc.corners[1].delays[k], arc.corners[2].delays[k]) << "slot " << k;
    }
}

// ================================================================ debug output (settings run)
namespace {

bool annotate_settings_run() {
    return cfg_is_on("dcalc_debug_new_path_algorithm", false) && cfg_is_on("dcalc_enable_detailed_profiling", false) &&
           cfg_is_on("dcalc_dump_cycle_dags", false) && cfg_is_on("dcalc_dump_physical_arcs", false);
}

// What dump_timing_arc writes for the arcs at one corner.
std::string arc_dump(const DCALC_TIMING_NETLIST_IMPL& netlist, const std::vector<DCALC_TIMING_ARC>& arcs, int corner) {
    std::FILE* out = std::tmpfile();
    for (const DCALC_TIMING_ARC& arc : arcs) netlist.dump_timing_arc(out, arc, corner, false);
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

}  // namespace

// Profiling prints the banner and one line per phase; the new-path debug
// switch writes the input transitions and the graph of the points left in
// the working directory.
TEST(DcalcAnnotateSettings, ProfilingLinesAndDebugFiles) {
    if (!annotate_settings_run()) GTEST_SKIP() << "runs with dcalc_annotate_settings.ini";
    BUILT_BLOCK b;
    ASSERT_TRUE(b.ok) << b.out;
    FIO_TEMP_WORKING_DIR cwd;
    auto netlist = b.make_netlist(1);
    std::vector<DCALC_TIMING_ARC> arcs;
    STDOUT_CAPTURE capture;
    ASSERT_TRUE(netlist->annotate_timing(arcs, false));
    const std::string printed = capture.text();
    EXPECT_EQ(printed.rfind("RUNNING NEW PATH ALGORITHM FOR NETLIST: block ", 0), 0u) << printed;
    std::size_t at = 0;
    for (const char* phase : {"CONSTRAINT IDENTIFICATION", "PATH IDENTIFICATION", "IDENTIFY CONSTRAINED",
                              "DELAY PROPAGATION", "CONSTRAINT PROPAGATION"}) {
        at = printed.find(std::string("\n") + phase + " took: ", at);
        ASSERT_NE(at, std::string::npos) << phase;
        const std::size_t end = printed.find('\n', at + 1);
        EXPECT_EQ(printed.substr(end - 13, 13), " microseconds") << phase;
    }

    const std::string trans = FIO_TEMP_DIR::read_file(cwd.path() / "dcalc_block.trans");
    const std::string in_line = std::to_string(b.pin("top/in").get_int_data()) + " (";
    EXPECT_NE(trans.find(in_line), std::string::npos) << trans;
    const std::string dot = FIO_TEMP_DIR::read_file(cwd.path() / "dcalc_new_flow_block.dot");
    EXPECT_EQ(dot.rfind("digraph G {\n", 0), 0u);
    EXPECT_NE(dot.find(" : top/clk\" -> \""), std::string::npos) << "the check's clock point stays" << dot;
    EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");
}

// One arc file per corner, named after the corner's target model (the
// model's own name for a corner without a record) and the netlist.
TEST(DcalcAnnotateSettings, PhysicalArcsAreDumpedPerCorner) {
    if (!annotate_settings_run()) GTEST_SKIP() << "runs with dcalc_annotate_settings.ini";
    BUILT_BLOCK b;
    ASSERT_TRUE(b.ok) << b.out;
    b.pcm.m_model_name = "own_model";
    FIO_TEMP_WORKING_DIR cwd;
    DCALC_TIMING_NETLIST_IMPL::CORNER_PAIR slow{DCALC_TIMING_BLOCK_CORNER_KEY(), DCALC_TIMING_BLOCK_CORNER_VALUE()};
    slow.second.m_target_model = KSYM::use(bcm_namespace(), "slow_model");
    auto netlist = b.make_netlist(1, &slow);
    netlist->append_corner(&b.pcm, nullptr);
    std::vector<DCALC_TIMING_ARC> arcs;
    {
        STDOUT_CAPTURE capture;
        ASSERT_TRUE(netlist->annotate_timing(arcs, false));
    }
    const std::string first = FIO_TEMP_DIR::read_file(cwd.path() / "dcalc_phys_graph_slow_model_netlist_block.arcs");
    const std::string second = FIO_TEMP_DIR::read_file(cwd.path() / "dcalc_phys_graph_own_model_netlist_block.arcs");
    EXPECT_NE(first.find("{SRC=top/in}{DEST=top/out}{COMBINATIONAL}{"), std::string::npos) << first;
    EXPECT_EQ(first, arc_dump(*netlist, arcs, 0));
    EXPECT_EQ(second, arc_dump(*netlist, arcs, 1));
}

// The cycle's graph is printed before it is timed, in node order: the exit
// pin u1/Y gets its node when the walk reaches it, the pins above it when
// their edge is added on the way back; a1/B -> a1/Y is cut.
TEST(DcalcAnnotateSettings, CycleGraphIsPrinted) {
    if (!annotate_settings_run()) GTEST_SKIP() << "runs with dcalc_annotate_settings.ini";
    BUILT_BLOCK b(LOOP_TEXT, "");
    ASSERT_TRUE(b.ok) << b.out;
    FIO_TEMP_WORKING_DIR cwd;
    auto netlist = b.make_netlist(1);
    std::vector<DCALC_TIMING_ARC> arcs;
    STDOUT_CAPTURE capture;
    ASSERT_TRUE(netlist->annotate_timing(arcs, false));
    const std::string printed = capture.text();
    const std::size_t start = printed.find("digraph G {\n");
    ASSERT_NE(start, std::string::npos) << printed;
    const std::string graph = printed.substr(start, printed.find("}\n", start) + 2 - start);
    EXPECT_EQ(graph, "digraph G {\n   top/u1/Y;\n   top/u1/A -> top/u1/Y;\n   top/a1/Y -> top/u1/A;\n}\n");
}
