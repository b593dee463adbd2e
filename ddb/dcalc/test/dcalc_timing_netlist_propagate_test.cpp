// Timing points across cell arcs and nets of a block built from Liberty
// text, a stored netlist text and SPEF: top/in -> u1 (INV) -> n1 -> u2 (BUF)
// -> top/out. The tables are planes in (transition, load), so a delay read
// at any point is a hand calculation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_re_hop_delays.h"
#include "ddb/dcalc/test/dcalc_inv_buf_netlist.h"

namespace {

using T = TAPI_TIMING_EDGE_TRANSITIONS;
using POINTS = DCALC_TIMING_NETLIST_IMPL::PIN_MAP<std::vector<DCALC_TIMING_POINT>>;

// Slew thresholds 20/80 with derate 0.6 leave transitions as written; loads
// in fF. Every table of a cell is the plane v0 + a (t - 0.1) + b (c - 1)
// over t in ns and c in fF.
const DCALC_TEST_LIBRARY_HEADER HEADER = {
    .cap_unit = "ff", .voltage = "1.8", .temperature = "40", .derate = "0.6", .slew_lower = "20", .slew_upper = "80"};

// The two cells' tables over transitions 0.1, 0.2 and loads 1, 5 (ff).
const DCALC_INV_BUF_TABLES TABLES = {
    "1, 5",
    {{"0.2, 0.4", "0.3, 0.5"}, {"0.15, 0.35", "0.2, 0.4"}, {"0.5, 0.9", "0.7, 1.1"}, {"0.25, 0.65", "0.35, 0.75"}},
    {{"1.0, 1.4", "1.2, 1.6"}, {"0.3, 0.7", "0.4, 0.8"}, {"1.1, 1.5", "1.3, 1.7"}, {"0.3, 0.7", "0.4, 0.8"}}};

std::string library(const std::string& extra = "") {
    return dcalc_test_library("two", dcalc_inv_buf_cells(TABLES) + extra, HEADER);
}

const char* const NETLIST_TEXT = DCALC_INV_BUF_NETLIST_TEXT;

const char* const SPEF_HEADER = R"(*SPEF "IEEE 1481-1998"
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
out O
)";

// n1: u1/Y -0.5k- n1:1 -0.25k- u2/A with 1 fF on n1:1 and 2 fF on u2:A.
const char* const RC_NET = R"(
*D_NET n1 3
*CONN
*I u1:Y O
*I u2:A I
*CAP
1 n1:1 1
2 u2:A 2
*RES
1 u1:Y n1:1 0.5
2 n1:1 u2:A 0.25
*END
)";

// A flop and two level-sensitive cells: la_le_register_n closes on the
// falling edge (setup_falling, unateness 1) and launches on the rising one
// (rising_edge, 0), so its data arc is transparent; la_le_register_p has
// setup and launch on the same edge (both 0) and LATCH_LIKE is no listed
// latch block. Constant checks: the flop's setup 0.2 ns and hold 0.1 ns,
// the latches' setup 0.1 ns.
std::string sequential_cells() {
    const auto table = [](const char* kind, const char* row1, const char* row2) {
        return std::string("        ") + kind + " (t2x2) { index_1 (\"0.1, 0.2\") ; index_2 (\"1, 5\") ; values (\"" +
               row1 + "\", \"" + row2 + "\") ; }\n";
    };
    const std::string launch =
        table("cell_rise", "0.3, 0.7", "0.4, 0.8") + table("rise_transition", "0.3, 0.7", "0.4, 0.8") +
        table("cell_fall", "0.3, 0.7", "0.4, 0.8") + table("fall_transition", "0.3, 0.7", "0.4, 0.8");
    const auto check = [](const char* type, const char* value) {
        return std::string("      timing () { related_pin : \"CK\" ; timing_type : ") + type +
               " ;\n        rise_constraint (scalar) { values (\"" + value +
               "\") ; }\n        fall_constraint (scalar) { values (\"" + value + "\") ; }\n      }\n";
    };
    const auto latch = [&](const char* name, const char* setup, const char* edge) {
        return std::string("  cell (") + name +
               ") {\n    latch (IQ, IQN) { enable : \"CK\" ; data_in : \"D\" ; }\n"
               "    pin (CK) { direction : input ; clock : true ; capacitance : 1 ; }\n"
               "    pin (D) { direction : input ; capacitance : 1 ;\n" +
               check(setup, "0.1") +
               "    }\n    pin (Q) { direction : output ; function : \"IQ\" ;\n"
               "      timing () { related_pin : \"D\" ; timing_sense : positive_unate ;\n" +
               launch + "      }\n      timing () { related_pin : \"CK\" ; timing_type : " + edge + " ;\n" + launch +
               "      }\n    }\n  }\n";
    };
    return std::string(
               "  cell (DFF) {\n    ff (IQ, IQN) { next_state : \"D\" ; clocked_on : \"CK\" ; }\n"
               "    pin (CK) { direction : input ; clock : true ; capacitance : 1 ; }\n"
               "    pin (D) { direction : input ; capacitance : 1 ;\n") +
           check("setup_rising", "0.2") + check("hold_rising", "0.1") +
           "    }\n    pin (Q) { direction : output ; function : \"IQ\" ;\n"
           "      timing () { related_pin : \"CK\" ; timing_type : rising_edge ;\n" +
           launch + "      }\n    }\n  }\n" + latch("la_le_register_n", "setup_falling", "rising_edge") +
           latch("la_le_register_p", "setup_rising", "rising_edge") +
           latch("LATCH_LIKE", "setup_falling", "rising_edge");
}

// top: d, clk -> f1 (DFF) -> q, and the three level-sensitive cells n1, p1,
// x1 on d and clk with their outputs left open.
const char* const SEQUENTIAL_NETLIST = R"({_KEY_=p0}{pin=d}{direction=input}
{_KEY_=p1}{pin=clk}{direction=input}
{_KEY_=p2}{pin=q}{direction=output}
{_KEY_=i0}{cell=top}{instance=f1}{instance_type=DFF}
{_KEY_=i1}{cell=top}{instance=n1}{instance_type=la_le_register_n}
{_KEY_=i2}{cell=top}{instance=p1}{instance_type=la_le_register_p}
{_KEY_=i3}{cell=top}{instance=x1}{instance_type=LATCH_LIKE}
{_KEY_=e0}{pin=D}{related_pin=d}{pin_instance=f1}
{_KEY_=e1}{pin=CK}{related_pin=clk}{pin_instance=f1}
{_KEY_=e2}{pin=q}{related_pin=Q}{related_instance=f1}
{_KEY_=e3}{pin=D}{related_pin=d}{pin_instance=n1}
{_KEY_=e4}{pin=CK}{related_pin=clk}{pin_instance=n1}
{_KEY_=e5}{pin=D}{related_pin=d}{pin_instance=p1}
{_KEY_=e6}{pin=CK}{related_pin=clk}{pin_instance=p1}
{_KEY_=e7}{pin=D}{related_pin=d}{pin_instance=x1}
{_KEY_=e8}{pin=CK}{related_pin=clk}{pin_instance=x1}
{_KEY_=m0}{cell=top}{port={p0}}{port={p1}}{port={p2}}{instance={i0}}{instance={i1}}{instance={i2}}{instance={i3}}{edge={e0}}{edge={e1}}{edge={e2}}{edge={e3}}{edge={e4}}{edge={e5}}{edge={e6}}{edge={e7}}{edge={e8}}
{_KEY_=c0}{cell=DFF}
{_KEY_=c1}{cell=la_le_register_n}
{_KEY_=c2}{cell=la_le_register_p}
{_KEY_=c3}{cell=LATCH_LIKE}
{module={m0}}{leaf_cell={c0}}{leaf_cell={c1}}{leaf_cell={c2}}{leaf_cell={c3}}
)";

// A built block and a netlist of its one corner.
struct BLOCK {
    explicit BLOCK(const std::string& spef, const std::string& lib = library(),
                   const std::string& netlist_text = NETLIST_TEXT)
        : modules("block", "rel", DEV_FAMILY_ENUM{}, "key") {
        pcm.m_timing_modules = &modules;
        builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(&pcm, DEV_FAMILY_ENUM{}, false);
        builder->m_op_cond = "tt";
        builder->m_top_module = "top";
        testing::internal::CaptureStdout();
        bool ok = builder->load_liberty(dir.write("two.lib", lib).c_str());
        builder->bit_blast_liberty();
        std::string text = netlist_text;
        builder->load_parsed_verilog(text);
        if (!spef.empty()) ok = ok && builder->load_spef(dir.write("top.spef", spef).c_str());
        ok = ok && builder->build("top");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok) << out;
        netlist = std::make_unique<DCALC_TIMING_NETLIST_IMPL>(&pcm, nullptr);
    }

    const DCALC_TIMING_PIN_HANDLE* pin(const char* name) const {
        return modules.get_pin_instance(modules.get_pin_inst_id(name));
    }
    DCALC_PORT_ID id(const char* name) const { return modules.get_pin_inst_id(name); }
    // The full graph's edge from one pin to another.
    int edge(const char* from, const char* to) const {
        const DCALC_TIMING_MODULES::FULL_GRAPH& graph = modules.get_full_graph();
        const int target = id(to).get_int_data();
        for (int e = graph.get_first_fanout()[id(from).get_int_data()].m_fanout; e != -1;
             e = graph.get_next_fanout()[e].m_fanout) {
            if (graph.get_edges()[static_cast<std::size_t>(e)].m_target == target) return e;
        }
        ADD_FAILURE() << "no edge " << from << " -> " << to;
        return -1;
    }
    // Starts a path at the pin with all four input transitions `itt` (ns).
    void start(const char* name, float itt) {
        netlist->set_input_transition_times(id(name), DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>(itt), 0);
        netlist->initialize_timing(pin(name), points, parms, nullptr);
    }
    void step(const char* from, const char* to, bool last = true) {
        netlist->propagate_timing(edge(from, to), points, parms, last, nullptr);
    }
    const DCALC_TIMING_POINT& only(const char* name) {
        const auto it = points.find(id(name));
        EXPECT_TRUE(it != points.end() && it->second.size() == 1u) << name;
        return it->second.at(0);
    }

    FIO_TEMP_DIR dir;
    DCALC_TIMING_MODULES modules;
    DCALC_PER_CORNER_TIMING_MODULES pcm;
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> builder;
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist;
    POINTS points;
    DCALC_DETAILED_TIMING_PARMS parms;
};

constexpr float INVALID = DCALC_TIMING_DATA_INVALID_VALUE;

// A point from the netlist's pool with the given path type, transitions and
// corner-0 delays (min rise, min fall, max rise, max fall) and transitions 0.1 ns.
DCALC_TIMING_POINT make_point(BLOCK& b, const char* src, std::uint8_t type, std::uint8_t transitions,
                              const DCALC_TIMING_DATA<DCALC_DELAY_NS>& delays) {
    DCALC_TIMING_NETLIST_IMPL& n = *b.netlist;
    if (!n.m_timing_point_pool) n.m_timing_point_pool = std::make_unique<DCALC_TIMING_POINT::POOL>(n.ncorners());
    DCALC_TIMING_POINT pt(b.id(src), n.m_timing_point_pool.get(), 0.0f);
    pt.m_path_timing_type = type;
    pt.m_path_transitions = T(transitions);
    for (DCALC_TIMING_POINT::CORNER_INFO& corner : pt.m_corners) {
        corner.m_delay = delays;
        corner.m_out_transition = DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>(0.1f);
    }
    return pt;
}

DCALC_TIMING_DATA<DCALC_DELAY_NS> delays(float min_rise, float min_fall, float max_rise, float max_fall) {
    DCALC_TIMING_DATA<DCALC_DELAY_NS> d;
    d.get(DCALC_MIN, DCALC_RISE) = min_rise;
    d.get(DCALC_MIN, DCALC_FALL) = min_fall;
    d.get(DCALC_MAX, DCALC_RISE) = max_rise;
    d.get(DCALC_MAX, DCALC_FALL) = max_fall;
    return d;
}

void expect_data(const DCALC_TIMING_DATA<float>& actual, const DCALC_TIMING_DATA<float>& expected, const char* what) {
    for (int k = 0; k < 4; ++k) {
        if (expected[k] == INVALID) {
            EXPECT_EQ(actual[k], INVALID) << what << " slot " << k;
        } else {
            EXPECT_NEAR(actual[k], expected[k], 1e-5f) << what << " slot " << k;
        }
    }
}

// ================================================================ cell arcs
// Without parasitics and with total capacitance, the loads are the
// receivers' pin capacitances: u1/Y sees u2/A (3 fF rise, 4 fF fall), u2/X
// the 2 fF hung on top/out. From top/in (0.15 ns, arrival 0):
//   INV rise (from the falling input) 0.2 + (0.15 - 0.1) + 0.05 (3 - 1) = 0.35,
//       slew 0.15 + 0.5 (0.05) + 0.05 (2) = 0.275;
//   INV fall 0.5 + 2 (0.05) + 0.1 (3) = 0.9, slew 0.25 + 0.05 + 0.3 = 0.6;
//   BUF rise at 0.275 ns: 1 + 2 (0.175) + 0.1 (1) = 1.45 -> 1.8, slew 0.575;
//   BUF fall at 0.6 ns: 1.1 + 2 (0.5) + 0.1 = 2.2 -> 3.1, slew 0.9.
TEST(DcalcPropagate, CellArcsAddTheTableValueAtTheirLoadToTheArrivalInEveryCorner) {
    BLOCK b("");
    b.netlist->append_corner(&b.pcm, nullptr);
    b.netlist->set_capacitance_mode(true);
    b.netlist->register_pin(b.id("top/out"), DCALC_OUTPUT);
    const TDB_CAP cap{2e-15f, 2e-15f, 2e-15f, 2e-15f};
    for (int c = 0; c < 2; ++c) b.netlist->set_output_cap(b.id("top/out"), cap, c);
    for (int c = 0; c < 2; ++c) {
        b.netlist->set_input_transition_times(b.id("top/in"), DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>(0.15f), c);
    }
    b.netlist->initialize_timing(b.pin("top/in"), b.points, b.parms, nullptr);

    struct STEP {
        const char* from;
        const char* to;
        std::uint8_t transitions;
        DCALC_TIMING_DATA<float> delay;
        DCALC_TIMING_DATA<float> slew;
    };
    const std::vector<STEP> steps = {
        {"top/in", "top/u1/A", T::RR | T::FF, delays(0, 0, 0, 0), delays(0.15f, 0.15f, 0.15f, 0.15f)},
        {"top/u1/A", "top/u1/Y", T::RF | T::FR, delays(0.35f, 0.9f, 0.35f, 0.9f), delays(0.275f, 0.6f, 0.275f, 0.6f)},
        {"top/u1/Y", "top/u2/A", T::RF | T::FR, delays(0.35f, 0.9f, 0.35f, 0.9f), delays(0.275f, 0.6f, 0.275f, 0.6f)},
        {"top/u2/A", "top/u2/X", T::RF | T::FR, delays(1.8f, 3.1f, 1.8f, 3.1f), delays(0.575f, 0.9f, 0.575f, 0.9f)},
    };
    for (const STEP& s : steps) {
        b.step(s.from, s.to);
        const DCALC_TIMING_POINT& pt = b.only(s.to);
        // A net edge only marks the point with its driver.
        EXPECT_EQ(pt.m_net_boundary_pin,
                  b.pin(s.to)->m_net_id == b.pin(s.from)->m_net_id ? b.id(s.from).get_int_data() : -1)
            << s.to;
        EXPECT_EQ(pt.m_src_pin, b.id("top/in")) << s.to;
        EXPECT_EQ(pt.m_path_transitions.transitions(), s.transitions) << s.to;
        for (int c = 0; c < 2; ++c) {
            expect_data(pt.m_corners[c].m_delay, s.delay, s.to);
            expect_data(pt.m_corners[c].m_out_transition, s.slew, s.to);
        }
    }

    // At the port: one arc in seconds, input rise to output fall 3.1 ns.
    b.step("top/u2/X", "top/out");
    std::vector<DCALC_TIMING_ARC> arcs;
    b.netlist->create_timing_arcs_at_logical(b.pin("top/out"), arcs, b.points, b.parms);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].src_pin, b.id("top/in"));
    EXPECT_EQ(arcs[0].dst_pin, b.id("top/out"));
    EXPECT_EQ(arcs[0].timing_type, DCALC_TIMING_TYPE_COMBINATIONAL);
    EXPECT_EQ(arcs[0].transitions.transitions(), T::RF | T::FR);
    ASSERT_EQ(arcs[0].corners.size(), 2u);
    for (const DCALC_TIMING_ARC::CORNER_INFO& corner : arcs[0].corners) {
        using D = TAPI_TIMING_EDGE_DELAYS;
        EXPECT_NEAR(corner.delays[D::MIN_RF], 3.1e-9f, 1e-14f);
        EXPECT_NEAR(corner.delays[D::MAX_RF], 3.1e-9f, 1e-14f);
        EXPECT_NEAR(corner.delays[D::MIN_FR], 1.8e-9f, 1e-14f);
        EXPECT_NEAR(corner.delays[D::MAX_FR], 1.8e-9f, 1e-14f);
        for (const D::INDEX k : {D::MIN_RR, D::MIN_FF, D::MAX_RR, D::MAX_FF}) EXPECT_EQ(corner.delays[k], INVALID);
    }
}

// With detailed timing, each arc's graph adds up to the arc's delays.
TEST(DcalcPropagate, DetailedGraphsAddUpToTheArcDelays) {
    BLOCK b(std::string(SPEF_HEADER) + RC_NET);
    b.parms.m_detailed = true;
    b.netlist->register_pin(b.id("top/out"), DCALC_OUTPUT);
    b.start("top/in", 0.15f);
    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{{"top/in", "top/u1/A"},
                                                                                   {"top/u1/A", "top/u1/Y"},
                                                                                   {"top/u1/Y", "top/u2/A"},
                                                                                   {"top/u2/A", "top/u2/X"},
                                                                                   {"top/u2/X", "top/out"}}) {
        b.step(from, to);
    }
    std::vector<DCALC_TIMING_ARC> arcs;
    b.netlist->create_timing_arcs_at_logical(b.pin("top/out"), arcs, b.points, b.parms);
    ASSERT_EQ(arcs.size(), 1u);
    const DCALC_TIMING_ARC::CORNER_INFO& corner = arcs[0].corners[0];
    ASSERT_TRUE(corner.detailed_graph.m_graph);
    TAPI_TIMING_EDGE_DELAYS from_graph;
    corner.detailed_graph.get_delay(from_graph);
    for (std::size_t k = 0; k < TAPI_TIMING_EDGE_DELAYS::NUM_DELAYS; ++k) {
        if (corner.delays[k] == INVALID) continue;
        EXPECT_NEAR(from_graph[k], corner.delays[k], 1e-13f) << k;
    }
    // The port's new start point begins a graph of its own.
    EXPECT_TRUE(b.only("top/out").m_corners[0].m_detailed_graph.m_graph);
}

// Points placed at an input pin by hand: which outputs a positive and a
// negative arc compute, and which slots stay unset.
TEST(DcalcPropagate, ArcsComputeOnlyTheOutputsTheirPathsReach) {
    BLOCK b("");
    b.netlist->set_capacitance_mode(true);
    const TDB_CAP cap{1e-15f, 1e-15f, 1e-15f, 1e-15f};
    b.netlist->set_output_cap(b.id("top/out"), cap, 0);
    struct CASE {
        const char* from;
        const char* to;
        std::uint8_t in_transitions;
        DCALC_TIMING_DATA<float> in_delay;
        std::uint8_t out_transitions;
        DCALC_TIMING_DATA<float> out_delay;
    };
    // BUF into the 1 fF hung on top/out at 0.1 ns: rise 1.0.
    // INV into u2/A (3 fF / 4 fF) at 0.1 ns: fall 0.5 + 0.3 = 0.8.
    const std::vector<CASE> cases = {
        {"top/u2/A", "top/u2/X", T::RR, delays(1.0f, INVALID, 1.0f, INVALID), T::RR,
         delays(2.0f, INVALID, 2.0f, INVALID)},
        {"top/u1/A", "top/u1/Y", T::RR, delays(1.0f, INVALID, 1.0f, INVALID), T::RF,
         delays(INVALID, 1.8f, INVALID, 1.8f)},
    };
    for (const CASE& c : cases) {
        b.points.clear();
        b.points[b.id(c.from)].push_back(
            make_point(b, c.from, DCALC_TIMING_POINT::INVALID_TIMING_TYPE, c.in_transitions, c.in_delay));
        b.step(c.from, c.to);
        const DCALC_TIMING_POINT& pt = b.only(c.to);
        EXPECT_EQ(pt.m_path_transitions.transitions(), c.out_transitions) << c.to;
        expect_data(pt.m_corners[0].m_delay, c.out_delay, c.to);
    }

    // A point whose transitions end up empty is not stored: an input that
    // only falls reaches no output of a rise-only path.
    b.points.clear();
    b.points[b.id("top/u2/A")].push_back(
        make_point(b, "top/u2/A", DCALC_TIMING_POINT::INVALID_TIMING_TYPE, 0, delays(1.0f, 1.0f, 1.0f, 1.0f)));
    b.step("top/u2/A", "top/u2/X");
    EXPECT_FALSE(b.points.contains(b.id("top/u2/X")));

    // A point that still owes a net delay cannot cross a cell arc directly.
    DCALC_TIMING_POINT owing =
        make_point(b, "top/u2/A", DCALC_TIMING_POINT::INVALID_TIMING_TYPE, T::RR | T::FF, delays(0, 0, 0, 0));
    owing.m_net_boundary_pin = b.id("top/u1/Y").get_int_data();
    const DCALC_TIMING_MODULES::FULL_GRAPH& graph = b.modules.get_full_graph();
    const auto& edge = graph.get_edges()[static_cast<std::size_t>(b.edge("top/u2/A", "top/u2/X"))];
    MSG_EXPECT_INTERNAL_ERROR_IN(
        b.netlist->propagate_delay(edge.m_data, T(T::RR | T::FF), b.pin("top/u2/A"), b.pin("top/u2/X"),
                                   DCALC_TIMING_TYPE_COMBINATIONAL, owing, static_cast<DCALC_WAVEFORM_TYPE_ENUM>(255),
                                   CDB_POS_UNATE, b.points, b.parms, nullptr, nullptr),
        "DCALC", "Net delay should have already been propagated!", "ddb/dcalc/dcalc_bcm_timing_netlist");
}

// ================================================================ nets
// n1 with u2/A's pin capacitance: Elmore 0.5 (1 + 2 + 3) + 0.25 (2 + 3) =
// 4.25 ps for rise, 0.5 (1 + 2 + 4) + 0.25 (2 + 4) = 5 ps for fall.
// Without the transition effect the net delay is ln 2 x Elmore, the
// transition sqrt((ln 4 x Elmore)^2 + itt^2).
TEST(DcalcPropagate, NetDelayOfAnRcNetFollowsTheElmoreFormula) {
    BLOCK b(std::string(SPEF_HEADER) + RC_NET);
    b.netlist->m_model_transition_time_effect_on_net_delay = false;
    b.points[b.id("top/u1/Y")].push_back(make_point(b, "top/u1/Y", DCALC_TIMING_POINT::INVALID_TIMING_TYPE,
                                                    T::RR | T::FF, delays(1.0f, 2.0f, 1.5f, INVALID)));
    b.step("top/u1/Y", "top/u2/A", false);
    // The first of two fan-outs copies; the driver keeps its points.
    EXPECT_TRUE(b.points.contains(b.id("top/u1/Y")));
    DCALC_TIMING_POINT& marked = b.points[b.id("top/u2/A")].at(0);
    EXPECT_EQ(marked.m_net_boundary_pin, b.id("top/u1/Y").get_int_data());
    expect_data(marked.m_corners[0].m_delay, delays(1.0f, 2.0f, 1.5f, INVALID), "before the net");

    b.netlist->propagate_net_delay(b.pin("top/u2/A"), marked, false, b.points, b.parms);
    const DCALC_TIMING_POINT& pt = b.only("top/u2/A");
    EXPECT_EQ(pt.m_net_boundary_pin, -1);
    const float rise = std::log(2.0f) * 0.00425f;
    const float fall = std::log(2.0f) * 0.005f;
    expect_data(pt.m_corners[0].m_delay, delays(1.0f + rise, 2.0f + fall, 1.5f + rise, INVALID), "net delay");
    const float rise_slew = std::sqrt(std::pow(2.0f * rise, 2.0f) + 0.01f);
    const float fall_slew = std::sqrt(std::pow(2.0f * fall, 2.0f) + 0.01f);
    EXPECT_NEAR(pt.m_corners[0].m_out_transition.get(DCALC_MIN, DCALC_RISE), rise_slew, 1e-6f);
    EXPECT_NEAR(pt.m_corners[0].m_out_transition.get(DCALC_MIN, DCALC_FALL), fall_slew, 1e-6f);

    // The last fan-out moves the points and removes the driver's entry.
    b.points.erase(b.id("top/u2/A"));
    b.step("top/u1/Y", "top/u2/A", true);
    EXPECT_FALSE(b.points.contains(b.id("top/u1/Y")));
    EXPECT_EQ(b.only("top/u2/A").m_net_boundary_pin, b.id("top/u1/Y").get_int_data());

    // A driver without points gives the receiver nothing.
    b.points.clear();
    b.points[b.id("top/u2/X")].push_back(
        make_point(b, "top/u2/X", DCALC_TIMING_POINT::INVALID_TIMING_TYPE, T::RR | T::FF, delays(0, 0, 0, 0)));
    b.step("top/u1/Y", "top/u2/A", true);
    EXPECT_FALSE(b.points.contains(b.id("top/u2/A")));

    // A point whose boundary is its own pin keeps its arrival; the mark goes.
    DCALC_TIMING_POINT& self = b.points[b.id("top/u2/X")].at(0);
    self.m_net_boundary_pin = b.id("top/u2/X").get_int_data();
    b.netlist->propagate_net_delay(b.pin("top/u2/X"), self, false, b.points, b.parms);
    EXPECT_EQ(b.only("top/u2/X").m_net_boundary_pin, -1);
    expect_data(b.only("top/u2/X").m_corners[0].m_delay, delays(0, 0, 0, 0), "own boundary");
}

TEST(DcalcPropagate, NetEdgeBetweenTwoNetsIsAnInternalError) {
    BLOCK b(std::string(SPEF_HEADER) + RC_NET);
    const std::string text = "SRC_PIN: top/in(net: " + std::to_string(b.pin("top/in")->m_net_id) +
                             ") and DEST_PIN: top/u2/A(net: " + std::to_string(b.pin("top/u2/A")->m_net_id) +
                             ") do not share the same net\n";
    MSG_EXPECT_INTERNAL_ERROR(
        b.netlist->propagate_edge_net_delay(b.pin("top/in"), b.pin("top/u2/A"), b.points, b.parms, false), "DCALC",
        text);
}

// ================================================================ sequential arcs
// The sequential block, with the latch list a loaded model has.
struct SEQUENTIAL_BLOCK : BLOCK {
    SEQUENTIAL_BLOCK() : BLOCK("", library(sequential_cells()), SEQUENTIAL_NETLIST) {
        modules.initialize_transient_members();
        netlist->set_capacitance_mode(true);
        const TDB_CAP cap{1e-15f, 1e-15f, 1e-15f, 1e-15f};
        netlist->set_output_cap(id("top/q"), cap, 0);
    }
};

// The model keeps a check's hold value in the maximum slots and its setup
// value, negated, in the minimum ones. MAX: hold 0.1 + clock 2.0 - data
// minimum 1.5 = 0.6; MIN: -0.2 + clock 1.8 - data maximum 1.7 = -0.1.
TEST(DcalcPropagate, CheckValueIsTheConstraintPlusTheClockMinusTheData) {
    SEQUENTIAL_BLOCK b;
    const std::uint8_t none = DCALC_TIMING_POINT::INVALID_TIMING_TYPE;
    b.points[b.id("top/f1/CK")].push_back(
        make_point(b, "top/clk", none, T::RR | T::FF, delays(1.8f, 1.8f, 2.0f, 2.0f)));
    std::vector<DCALC_TIMING_POINT>& data = b.points[b.id("top/f1/D")];
    data.push_back(make_point(b, "top/d", none, T::RR | T::FF, delays(1.5f, 1.5f, 1.7f, 1.7f)));
    // A data path from the clock's own source is no check.
    data.push_back(make_point(b, "top/clk", none, T::RR | T::FF, delays(1.0f, 1.0f, 1.0f, 1.0f)));

    POINTS constraints;
    const int check_edge = b.edge("top/f1/CK", "top/f1/D");
    MSG_EXPECT_INTERNAL_ERROR(b.netlist->propagate_timing(check_edge, b.points, b.parms, false, nullptr), "DCALC",
                              "constraint_data_points != NULL");
    b.netlist->propagate_timing(check_edge, b.points, b.parms, false, &constraints);
    ASSERT_EQ(constraints.size(), 1u);
    const std::vector<DCALC_TIMING_POINT>& stored = constraints[b.id("top/d")];
    ASSERT_EQ(stored.size(), 1u);
    const DCALC_TIMING_POINT& check = stored[0];
    EXPECT_EQ(check.m_src_pin, b.id("top/clk"));
    EXPECT_EQ(check.m_path_timing_type, DCALC_TIMING_TYPE_SETUP_HOLD);
    expect_data(check.m_corners[0].m_delay, delays(-0.1f, -0.1f, 0.6f, 0.6f), "check");
    // The check's transitions are the data transitions it was evaluated with.
    expect_data(check.m_corners[0].m_out_transition, delays(0.1f, 0.1f, 0.1f, 0.1f), "check transitions");
}

// The flop launches on the rising clock: both outputs take the clock's rise
// arrival (1.0, not the fall arrival 5.0) and rise transition (0.1 ns):
// Q = 1.0 + 0.3 at 1 fF.
TEST(DcalcPropagate, ClockToOutputArcUsesTheTriggeringEdgeForBothOutputs) {
    SEQUENTIAL_BLOCK b;
    DCALC_TIMING_POINT clock = make_point(b, "top/clk", DCALC_TIMING_POINT::INVALID_TIMING_TYPE, T::RR | T::FF,
                                          delays(1.0f, 5.0f, 1.0f, 5.0f));
    clock.m_corners[0].m_out_transition.get(DCALC_MIN, DCALC_FALL) = 0.2f;
    clock.m_corners[0].m_out_transition.get(DCALC_MAX, DCALC_FALL) = 0.2f;
    b.points[b.id("top/f1/CK")].push_back(std::move(clock));
    b.step("top/f1/CK", "top/f1/Q");
    const DCALC_TIMING_POINT& q = b.only("top/f1/Q");
    EXPECT_EQ(q.m_path_timing_type, DCALC_TIMING_TYPE_TCO);
    expect_data(q.m_corners[0].m_delay, delays(1.3f, 1.3f, 1.3f, 1.3f), "Q");
}

TEST(DcalcLogicalArcs, DataArcOfAListedLatchWithOpposedEdgesIsTransparent) {
    SEQUENTIAL_BLOCK b;
    struct CASE {
        const char* latch;
        bool transparent;
    };
    for (const CASE& c : {CASE{"top/n1", true}, CASE{"top/p1", false}, CASE{"top/x1", false}}) {
        const std::string d = std::string(c.latch) + "/D";
        const std::string q = std::string(c.latch) + "/Q";
        EXPECT_EQ(b.netlist->is_comb_arc_tdq(b.pin(d.c_str()), b.pin(q.c_str())), c.transparent) << c.latch;
        // Propagation gives the path the transparent type.
        b.points.clear();
        b.points[b.id(d.c_str())].push_back(
            make_point(b, d.c_str(), DCALC_TIMING_POINT::INVALID_TIMING_TYPE, T::RR | T::FF, delays(0, 0, 0, 0)));
        b.step(d.c_str(), q.c_str());
        EXPECT_EQ(b.only(q.c_str()).m_path_timing_type,
                  c.transparent ? DCALC_TIMING_TYPE_TRANSPARENT_TDQ : DCALC_TIMING_TYPE_COMBINATIONAL)
            << c.latch;
    }
    // A flop is no latch.
    EXPECT_FALSE(b.netlist->is_comb_arc_tdq(b.pin("top/f1/D"), b.pin("top/f1/Q")));
}

// ================================================================ logical arcs
TEST(DcalcLogicalArcs, PulseWidthsSitInTheSlotsOfTheClosingEdge) {
    BLOCK b("");
    using D = TAPI_TIMING_EDGE_DELAYS;
    struct CASE {
        DCALC_TIMING_TYPE_ENUM type;
        DCALC_TIMING_DATA<float> arrivals;
        std::uint8_t transitions;
        D::INDEX min_slot, max_slot;
    };
    const std::vector<CASE> cases = {
        {DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH, delays(1.0f, 1.5f, 1.2f, 1.9f), T::FF, D::MIN_FF, D::MAX_FF},
        {DCALC_TIMING_TYPE_LOW_PULSE_WIDTH, delays(1.5f, 1.0f, 1.9f, 1.2f), T::FR, D::MIN_FR, D::MAX_FR},
    };
    for (const CASE& c : cases) {
        const DCALC_TIMING_POINT pt = make_point(b, "top/in", c.type, T::FR | T::FF, c.arrivals);
        std::vector<DCALC_TIMING_ARC> arcs;
        b.netlist->create_logical_timing_arc(b.pin("top/out"), pt, c.type, arcs, b.parms);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_EQ(arcs[0].transitions.transitions(), c.transitions) << c.type;
        const D& got = arcs[0].corners[0].delays;
        for (std::size_t k = 0; k < D::NUM_DELAYS; ++k) {
            if (k == c.min_slot) {
                EXPECT_NEAR(got[k], 3e-10f, 1e-15f) << c.type;
            } else if (k == c.max_slot) {
                EXPECT_NEAR(got[k], 9e-10f, 1e-15f) << c.type;
            } else {
                EXPECT_EQ(got[k], INVALID) << c.type << " slot " << k;
            }
        }
    }
}

// A pulse starts at the arc's destination with the two arc delays only
// (the input arrival 4.0 is not added): the BUF into 1 fF at the clock's
// rise transition 0.1 ns gives rise 1.0 and fall 1.1.
TEST(DcalcLogicalArcs, PulsePointCarriesOnlyItsTwoArcDelays) {
    BLOCK b("");
    b.netlist->set_capacitance_mode(true);
    const TDB_CAP cap{1e-15f, 1e-15f, 1e-15f, 1e-15f};
    b.netlist->set_output_cap(b.id("top/out"), cap, 0);
    const DCALC_TIMING_MODULES::FULL_GRAPH& graph = b.modules.get_full_graph();
    const DCALC_TIMING_EDGE_RELATIVE_HANDLE& buf =
        graph.get_edges()[static_cast<std::size_t>(b.edge("top/u2/A", "top/u2/X"))].m_data;
    const DCALC_TIMING_POINT in =
        make_point(b, "top/in", DCALC_TIMING_TYPE_COMBINATIONAL, T::RR | T::FF, delays(4.0f, 4.0f, 4.0f, 4.0f));
    b.netlist->propagate_pulse(b.pin("top/u2/A"), b.pin("top/u2/X"), in, DCALC_RISE, CDB_POS_UNATE, buf, buf, b.points,
                               DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH);
    const DCALC_TIMING_POINT& pulse = b.only("top/u2/X");
    EXPECT_EQ(pulse.m_path_timing_type, DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH);
    EXPECT_EQ(pulse.m_path_transitions.transitions(), T::FR | T::FF);
    EXPECT_EQ(pulse.m_src_pin, b.id("top/in"));
    EXPECT_EQ(pulse.m_prev_logic_pin, b.id("top/in").get_int_data());
    expect_data(pulse.m_corners[0].m_delay, delays(1.0f, 1.1f, 1.0f, 1.1f), "pulse");

    DCALC_TIMING_POINT owing = in;
    owing.m_net_boundary_pin = b.id("top/u1/Y").get_int_data();
    MSG_EXPECT_INTERNAL_ERROR(
        b.netlist->propagate_pulse(b.pin("top/u2/A"), b.pin("top/u2/X"), owing, DCALC_RISE, CDB_POS_UNATE, buf, buf,
                                   b.points, DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH),
        "DCALC", "Net delay should have already been propagated");
}

TEST(DcalcLogicalArcs, ArcsOfOnePairAndTypeMergeIntoTheLastOne) {
    BLOCK b("");
    std::vector<DCALC_TIMING_ARC> arcs;
    const std::uint8_t comb = DCALC_TIMING_TYPE_COMBINATIONAL;
    b.netlist->create_logical_timing_arc(b.pin("top/out"),
                                         make_point(b, "top/in", comb, T::RR, delays(1.0f, INVALID, 2.0f, INVALID)),
                                         DCALC_TIMING_TYPE_COMBINATIONAL, arcs, b.parms);
    b.netlist->create_logical_timing_arc(b.pin("top/out"),
                                         make_point(b, "top/in", comb, T::FF, delays(INVALID, 0.5f, INVALID, 0.7f)),
                                         DCALC_TIMING_TYPE_COMBINATIONAL, arcs, b.parms);
    b.netlist->create_logical_timing_arc(b.pin("top/out"),
                                         make_point(b, "top/in", comb, T::RR, delays(0.5f, INVALID, 3.0f, INVALID)),
                                         DCALC_TIMING_TYPE_COMBINATIONAL, arcs, b.parms);
    ASSERT_EQ(arcs.size(), 1u);
    using D = TAPI_TIMING_EDGE_DELAYS;
    const D& got = arcs[0].corners[0].delays;
    EXPECT_EQ(arcs[0].transitions.transitions(), T::RR | T::FF);
    EXPECT_NEAR(got[D::MIN_RR], 0.5e-9f, 1e-15f);
    EXPECT_NEAR(got[D::MAX_RR], 3.0e-9f, 1e-15f);
    EXPECT_NEAR(got[D::MIN_FF], 0.5e-9f, 1e-15f);
    EXPECT_NEAR(got[D::MAX_FF], 0.7e-9f, 1e-15f);

    // Another type, or another source, starts a new arc.
    b.netlist->create_logical_timing_arc(b.pin("top/out"),
                                         make_point(b, "top/in", DCALC_TIMING_TYPE_TCO, T::RR, delays(1, 1, 1, 1)),
                                         DCALC_TIMING_TYPE_TCO, arcs, b.parms);
    b.netlist->create_logical_timing_arc(b.pin("top/out"),
                                         make_point(b, "top/u1/A", DCALC_TIMING_TYPE_TCO, T::RR, delays(1, 1, 1, 1)),
                                         DCALC_TIMING_TYPE_TCO, arcs, b.parms);
    EXPECT_EQ(arcs.size(), 3u);
}

TEST(DcalcLogicalArcs, PointsAtALogicalPortBecomeArcsAndOneStartPoint) {
    BLOCK b("");
    const std::uint8_t comb = DCALC_TIMING_TYPE_COMBINATIONAL;
    std::vector<DCALC_TIMING_POINT>& at_port = b.points[b.id("top/out")];
    at_port.push_back(make_point(b, "top/in", comb, T::RF, delays(INVALID, 1.0f, INVALID, 1.5f)));
    at_port.push_back(make_point(b, "top/in", comb, T::RF, delays(INVALID, 0.8f, INVALID, 1.2f)));
    at_port.push_back(
        make_point(b, "top/out", DCALC_TIMING_POINT::INVALID_TIMING_TYPE, T::RR, delays(2.0f, INVALID, 2.0f, INVALID)));
    at_port.push_back(
        make_point(b, "top/u1/A", DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH, T::FR | T::FF, delays(1.0f, 1.5f, 1.2f, 1.9f)));
    std::vector<DCALC_TIMING_ARC> arcs;
    b.netlist->create_timing_arcs_at_logical(b.pin("top/out"), arcs, b.points, b.parms);

    // The two equal points from top/in give one arc; the point that starts
    // at the port gives none; the pulse point stays (top/out ends no pulses).
    ASSERT_EQ(arcs.size(), 1u);
    using D = TAPI_TIMING_EDGE_DELAYS;
    EXPECT_EQ(arcs[0].src_pin, b.id("top/in"));
    EXPECT_NEAR(arcs[0].corners[0].delays[D::MIN_RF], 0.8e-9f, 1e-15f);
    EXPECT_NEAR(arcs[0].corners[0].delays[D::MAX_RF], 1.5e-9f, 1e-15f);

    const std::vector<DCALC_TIMING_POINT>& left = b.points[b.id("top/out")];
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].m_path_timing_type, DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH);
    const DCALC_TIMING_POINT& start = left[1];
    EXPECT_EQ(start.m_src_pin, b.id("top/out"));
    EXPECT_EQ(start.m_net_boundary_pin, b.id("top/out").get_int_data());
    EXPECT_EQ(start.m_path_timing_type, DCALC_TIMING_POINT::INVALID_TIMING_TYPE);
    // RF became FF, RR stayed: both edges start here, all at 0.
    EXPECT_EQ(start.m_path_transitions.transitions(), T::RR | T::FF);
    expect_data(start.m_corners[0].m_delay, delays(0, 0, 0, 0), "start point");
}

TEST(DcalcLogicalArcs, SignOffModeNamesTheArcsItLeavesOut) {
    BLOCK b("");
    struct CASE {
        const char* src;
        const char* dst;
        bool constraint;
        const char* message;  // null: the arc is kept
    };
    const std::vector<CASE> cases = {
        {"top/in", "top/in", false, "Case 1: Avoiding path between top/in and top/in"},
        {"top/out", "top/u1/A", false, "Case 2: Avoiding path between top/out and top/u1/A"},
        {"top/in", "top/out", true, "Case 5: Avoiding path between top/in and top/out"},
        {"top/in", "top/out", false, nullptr},
        {"top/u1/Y", "top/u2/A", false, nullptr},
    };
    for (const CASE& c : cases) {
        testing::internal::CaptureStdout();
        const bool skipped = b.netlist->primetime_mode_skip_arc(b.pin(c.src), b.pin(c.dst), c.constraint);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(skipped, c.message != nullptr) << c.src << " " << c.dst;
        if (c.message != nullptr) {
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        } else {
            EXPECT_EQ(out, "");
        }
    }
    // Liberty pins of one instance have no assign edge; a port's wire to
    // a pin of the top instance is none either.
    EXPECT_FALSE(b.netlist->does_pin_have_assign_edge(b.id("top/u1/A")));
    MSG_EXPECT_INTERNAL_ERROR(b.netlist->does_pin_have_assign_edge(DCALC_PORT_ID(100000)), "DCALC", "pin_exists(id)");
}

}  // namespace
