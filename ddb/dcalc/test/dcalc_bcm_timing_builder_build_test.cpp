// The whole Liberty build: a two-cell library, a stored netlist text and a
// small SPEF give a model whose pins, arcs, scaled tables, pin capacitances
// and RC nets match values worked out by hand; the build sequence's banners
// and skip rules after a failed step; a build over a loaded common model;
// and the real open-kit designs of the shared data folder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_real_design_build.h"
#include "platform/dev/udm_report.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "ddb/dcalc/test/dcalc_inv_buf_netlist.h"

namespace {

// Units: ns, ff (capacitances x 0.001 to pF) and slew thresholds 30/70
// with derate 0.5 (transitions x 100 / ((70 - 30) / 0.5) = 1.25).
const DCALC_TEST_LIBRARY_HEADER HEADER = {
    .cap_unit = "ff", .voltage = "1.8", .temperature = "40", .derate = "0.5", .slew_lower = "30", .slew_upper = "70"};
// The two cells' tables over transitions 0.1, 0.2 and loads 1, 2 (ff).
const DCALC_INV_BUF_TABLES TABLES = {
    "1, 2",
    {{"0.1, 0.2", "0.3, 0.4"}, {"0.04, 0.05", "0.05, 0.06"}, {"0.5, 0.6", "0.7, 0.8"}, {"0.4, 0.5", "0.5, 0.6"}},
    {{"1, 1", "2, 2"}, {"0.3, 0.4", "0.4, 0.5"}, {"1, 2", "3, 4"}, {"0.3, 0.4", "0.4, 0.5"}}};

std::string two_cell_library(const std::string& extra = "") {
    return dcalc_test_library(
        "two", dcalc_inv_buf_cells(TABLES) + "  cell (NOT_USED) { pin (A) { direction : sideways ; } }\n" + extra,
        HEADER);
}

// top: in -> u1 (INV) -> n1 -> u2 (BUF) -> out, as the Verilog front end
// renders it.
const std::string NETLIST_TEXT = DCALC_INV_BUF_NETLIST_TEXT;

// n1: u1/Y -0.5k- n1:1 -0.25k- u2/A, 1 fF on n1:1 and 2 fF on u2:A, and
// 0.5 fF coupling u2:A to u2:X of the net out (both ends pins of one
// instance: it counts on n1); the port nets in and out with one resistor
// each.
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
out O

*D_NET in 0.5
*CONN
*P in I
*I u1:A I
*CAP
1 in 0.5
*RES
1 in u1:A 0.1
*END

*D_NET out 0.5
*CONN
*P out O
*I u2:X O
*CAP
1 out 0.5
*RES
1 u2:X out 0.1
*END

*D_NET n1 3
*CONN
*I u1:Y O
*I u2:A I
*CAP
1 n1:1 1
2 u2:A 2
3 u2:X u2:A 0.5
*RES
1 u1:Y n1:1 0.5
2 n1:1 u2:A 0.25
*END
)";

// A common model, a per-corner model and a builder loaded with the inputs.
struct BUILD {
    explicit BUILD(const std::string& library = two_cell_library(), const std::string& spef = SPEF,
                   DCALC_TIMING_MODULES* loaded_common_model = nullptr, const std::string& netlist = NETLIST_TEXT)
        : own_modules("block", "rel", DEV_FAMILY_ENUM{}, "key"),
          modules(loaded_common_model != nullptr ? *loaded_common_model : own_modules) {
        pcm.m_timing_modules = &modules;
        builder =
            std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(&pcm, DEV_FAMILY_ENUM{}, loaded_common_model != nullptr);
        builder->m_op_cond = "tt";
        builder->m_top_module = "top";
        DCALC_STDOUT_CAPTURE capture;
        load_ok = builder->load_liberty(dir.write("two.lib", library).c_str());
        builder->bit_blast_liberty();
        std::string text = netlist;
        builder->load_parsed_verilog(text);
        if (!spef.empty()) load_ok = load_ok && builder->load_spef(dir.write("top.spef", spef).c_str());
    }
    // Runs the build; its standard output goes to `out`.
    bool build() {
        DCALC_STDOUT_CAPTURE capture;
        const bool ok = builder->build("top");
        out = capture.text();
        return ok;
    }
    DCALC_TIMING_PIN_ID pin(const char* name) const { return DCALC_TIMING_PIN_ID(modules.get_str_id(name)); }
    const DCALC_PER_CORNER_TIMING_ARCS& arcs_of(const char* module) {
        return pcm.m_per_corner_timing_arcs[modules.get_str_id(module)];
    }

    FIO_TEMP_DIR dir;
    DCALC_TIMING_MODULES own_modules;
    DCALC_TIMING_MODULES& modules;
    DCALC_PER_CORNER_TIMING_MODULES pcm;
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> builder;
    bool load_ok = false;
    std::string out;
};

// The delay value stored for a cell's only arc under `comp` and the edge `rf`.
const DCALC_TIMING_DELAY_TYPE* arc_value(BUILD& b, const char* cell, DCALC_WAVEFORM_TYPE_ENUM rf,
                                         DCALC_DELAY_COMPONENT_ENUM comp) {
    const DCALC_TIMING_BLOCK_INFO* module = b.modules.get_module_info(cell);
    const auto& lists = module->get_timing_arcs().get_edge_data_map().m_elem_to_mode_list;
    if (module->get_edge_manager().get_num_edges() != 1 || lists.empty() || lists[0].empty()) return nullptr;
    const DCALC_PER_CORNER_TIMING_ARCS& arcs = b.arcs_of(cell);
    const int slot = lists[0][0].index;
    if (slot < 0 || slot >= static_cast<int>(arcs.m_edge_data.m_data_vec.size())) return nullptr;
    for (const auto& [tag, value] : arcs.m_edge_data.m_data_vec[slot].m_waveforms[rf].m_delays)
        if (tag.comp == comp) return value;
    return nullptr;
}

float evaluate(const DCALC_TIMING_DELAY_TYPE* value, float transition, float load, DCALC_WAVEFORM_TYPE_ENUM rf,
               DCALC_DELAY_COMPONENT_ENUM comp) {
    float result = 0;
    value->get(result, transition, load, DCALC_MAX, rf, comp);
    return result;
}

TEST(DcalcLibertyBuild, TwoCellBlockMatchesHandComputedValues) {
    UDM_DI_DASHBOARD& dashboard = UDM_REPORT::get_di_dashboard();
    dashboard.clear();
    dashboard.register_rule("LIB_TIME_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY");
    dashboard.register_rule("LIB_SPEF_FILE_SHOULD_ALIGN_WITH_LIB_AND_VERILOG_FILE");
    BUILD b;
    ASSERT_TRUE(b.load_ok);
    ASSERT_TRUE(b.build()) << b.out;
    EXPECT_NE(b.out.find("Build completed successfully!"), std::string::npos);
    EXPECT_EQ(b.builder->m_liberty_temperature, 40);

    // Modules, pins and the unused cell.
    EXPECT_TRUE(b.modules.is_unused_liberty_cell("NOT_USED"));
    EXPECT_FALSE(b.modules.has_module("NOT_USED"));
    const DCALC_TIMING_BLOCK_INFO* inv = b.modules.get_module_info("INV");
    const DCALC_TIMING_BLOCK_INFO* buf = b.modules.get_module_info("BUF");
    const DCALC_TIMING_BLOCK_INFO* top = b.modules.get_module_info("top");
    EXPECT_TRUE(inv->is_liberty_module());
    EXPECT_FALSE(top->is_liberty_module());
    EXPECT_EQ(inv->find_pin(b.pin("A"))->m_pin_type, DCALC_PIN_TYPE_INPUT);
    EXPECT_EQ(buf->find_pin(b.pin("X"))->m_pin_type, DCALC_PIN_TYPE_OUTPUT);
    EXPECT_EQ(top->find_pin(b.pin("out"))->m_pin_type, DCALC_PIN_TYPE_OUTPUT);
    EXPECT_EQ(top->get_num_sub_instances(), 2);
    EXPECT_EQ(b.modules.get_num_instances(), 3);
    EXPECT_TRUE(b.modules.pin_exists("top/u2/X"));

    // Arcs: one negative-unate edge A -> Y in INV, positive in BUF.
    ASSERT_EQ(inv->get_edge_manager().get_num_edges(), 1);
    EXPECT_EQ(inv->get_edge_manager().get_edge_info(0).m_unateness, CDB_NEG_UNATE);
    EXPECT_EQ(inv->get_edge_manager().get_edge_info(0).m_timing_type, DCALC_TIMING_TYPE_COMBINATIONAL);
    EXPECT_EQ(buf->get_edge_manager().get_edge_info(0).m_unateness, CDB_POS_UNATE);

    // Tables: transitions x 1.25 (0.125, 0.25 ns), loads x 0.001 (0.001,
    // 0.002 pF); delays as written (ns); output transitions x 1.25.
    struct POINT {
        const char* cell;
        DCALC_WAVEFORM_TYPE_ENUM rf;
        DCALC_DELAY_COMPONENT_ENUM comp;
        float transition, load, expected;
    };
    const std::vector<POINT> points = {
        {"INV", DCALC_RISE, DELAY_COMPONENT_DELAY, 0.125f, 0.001f, 0.1f},
        {"INV", DCALC_RISE, DELAY_COMPONENT_DELAY, 0.125f, 0.002f, 0.2f},
        {"INV", DCALC_RISE, DELAY_COMPONENT_DELAY, 0.25f, 0.001f, 0.3f},
        {"INV", DCALC_RISE, DELAY_COMPONENT_DELAY, 0.1875f, 0.0015f, 0.25f},  // interpolated
        {"INV", DCALC_FALL, DELAY_COMPONENT_DELAY, 0.25f, 0.002f, 0.8f},
        {"INV", DCALC_RISE, DELAY_COMPONENT_SLEW, 0.125f, 0.001f, 0.05f},
        {"INV", DCALC_FALL, DELAY_COMPONENT_SLEW, 0.25f, 0.002f, 0.75f},
        // A table that depends on the transition only is reduced to one axis.
        {"BUF", DCALC_RISE, DELAY_COMPONENT_DELAY, 0.25f, 0.0015f, 2.0f},
        {"BUF", DCALC_FALL, DELAY_COMPONENT_DELAY, 0.125f, 0.002f, 2.0f},
    };
    for (const POINT& p : points) {
        const DCALC_TIMING_DELAY_TYPE* value = arc_value(b, p.cell, p.rf, p.comp);
        ASSERT_NE(value, nullptr) << p.cell << " " << p.rf << " " << p.comp;
        EXPECT_NEAR(evaluate(value, p.transition, p.load, p.rf, p.comp), p.expected, 1e-5)
            << p.cell << " " << p.rf << " " << p.comp << " at " << p.transition << ", " << p.load;
    }
    const DCALC_TIMING_DELAY_LIB_ARRAY* reduced =
        arc_value(b, "BUF", DCALC_RISE, DELAY_COMPONENT_DELAY)->cast2libarray();
    ASSERT_NE(reduced, nullptr);

    // Pin capacitances (pF): min rise, min fall, max rise, max fall.
    const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> inv_a = b.arcs_of("INV").get_intrinsic_pin_cap(b.pin("A"));
    const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> buf_a = b.arcs_of("BUF").get_intrinsic_pin_cap(b.pin("A"));
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(inv_a[k], 0.002f) << k;
    EXPECT_FLOAT_EQ(buf_a[0], 0.003f);
    EXPECT_FLOAT_EQ(buf_a[1], 0.004f);
    EXPECT_FLOAT_EQ(buf_a[2], 0.003f);
    EXPECT_FLOAT_EQ(buf_a[3], 0.004f);

    // The RC net of n1: 1 fF + 2 fF + 0.5 fF coupling, 0.5 and 0.25 kOhm.
    const DCALC_PORT_ID driver = b.modules.get_pin_inst_id("top/u1/Y");
    const int net_id = b.modules.get_pin_instance(driver)->m_net_id;
    ASSERT_TRUE(b.pcm.m_net_manager.is_valid_net_id(net_id));
    const DCALC_TIMING_NET& net = b.pcm.m_net_manager.m_nets[net_id];
    ASSERT_TRUE(net.m_net_details);
    double capacitance = 0;
    for (const DCALC_TIMING_NET_RC_NODE& node : net.m_net_details->m_nodes)
        if (DCALC_TIMING_DATA<float>::is_valid(node.m_capacitance)) capacitance += node.m_capacitance;
    EXPECT_NEAR(capacitance, 0.0035, 1e-9);
    std::vector<float> resistances;
    for (const DCALC_TIMING_NET_RC_EDGE& edge : net.m_net_details->m_edges) resistances.push_back(edge.m_resistance);
    std::sort(resistances.begin(), resistances.end());
    ASSERT_EQ(resistances.size(), 2u);
    EXPECT_FLOAT_EQ(resistances[0], 0.25f);
    EXPECT_FLOAT_EQ(resistances[1], 0.5f);
    EXPECT_TRUE(b.pcm.has_wire_rc_info(net_id));

    // Rule statuses: recorded by the steps and all sent at the end.
    const auto& rules = b.builder->get_di_rule_status();
    for (const char* passed : {"LIB_LIBERTY_FILE_SYNTAX_SHOULD_FOLLOW_SYNOPSYS_LIBERTY_FILE_SPEC",
                               "LIB_TIME_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY",
                               "LIB_TEMPERATURE_SPECIFIER_SHOULD_BE_IDENTICAL_FOR_SAME_CORNER",
                               "LIB_DEFAULT_OPERATING_CONDITIONS_SHOULD_BE_IDENTICAL",
                               "LIB_CAPACITIVE_LOAD_UNIT_SPECIFIER_SHOULD_BE_EITHER_PF_OR_FF"}) {
        ASSERT_TRUE(rules.contains(passed)) << passed;
        EXPECT_TRUE(rules.find(passed)->second) << passed;
    }
    EXPECT_EQ(dashboard.get_rule_status("LIB_TIME_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY"), 0);

    // The parasitics report: one net of the netlist, one annotated.
    {
        DCALC_STDOUT_CAPTURE capture;
        EXPECT_TRUE(b.builder->report_annotated_parasitics(false));
    }
    EXPECT_TRUE(rules.find("LIB_SPEF_FILE_SHOULD_ALIGN_WITH_LIB_AND_VERILOG_FILE")->second);
    EXPECT_EQ(dashboard.get_rule_status("LIB_SPEF_FILE_SHOULD_ALIGN_WITH_LIB_AND_VERILOG_FILE"), 0);
    EXPECT_TRUE(b.builder->dump_nets(b.dir.at("nets.txt").c_str()));
    EXPECT_NE(FIO_TEMP_DIR::read_file(b.dir.at("nets.txt")).find("u2"), std::string::npos);

    // Two of the three nets annotated: below 90 %, the alignment rule fails.
    std::string spef = SPEF;
    spef.erase(spef.find("*D_NET out"), spef.find("*D_NET n1") - spef.find("*D_NET out"));
    BUILD partial(two_cell_library(), spef);
    ASSERT_TRUE(partial.build()) << partial.out;
    {
        DCALC_STDOUT_CAPTURE capture;
        EXPECT_TRUE(partial.builder->report_annotated_parasitics(false));
    }
    EXPECT_FALSE(
        partial.builder->get_di_rule_status().find("LIB_SPEF_FILE_SHOULD_ALIGN_WITH_LIB_AND_VERILOG_FILE")->second);
    EXPECT_EQ(dashboard.get_rule_status("LIB_SPEF_FILE_SHOULD_ALIGN_WITH_LIB_AND_VERILOG_FILE"), 1);
    dashboard.clear();
}

// The banners a build prints, in order.
std::vector<std::string> banners(const std::string& out) {
    std::vector<std::string> found;
    for (const char* banner : {"[INFO] BIT BLASTING...", "[INFO] BUILDING MODULES...",
                               "[INFO] BUILDING BCM ATTRIBUTES...", "[INFO] BUILDING PINS...",
                               "[INFO] BUILDING INSTANCES...", "[INFO] BUILDING EDGES...", "[INFO] BUILDING NETS..."}) {
        if (out.find(std::string("\n\n") + banner + "\n\n") != std::string::npos) found.push_back(banner);
    }
    return found;
}

TEST(DcalcLibertyBuild, DuplicateObservablePortMakesTheBuildReportIssues) {
    BUILD b;
    ASSERT_TRUE(b.load_ok);
    b.builder->m_observable_port_lines = {"top/u1/Y,first,PRESERVE", "top/u1/Y,again,PRESERVE"};
    EXPECT_FALSE(b.build());
    EXPECT_NE(b.out.find("Build completed with issues"), std::string::npos);
    // The model itself is complete.
    EXPECT_EQ(b.modules.get_num_instances(), 3);
}

TEST(DcalcLibertyBuild, LoadedCommonModelGetsOnlyPerCornerData) {
    BUILD first;
    ASSERT_TRUE(first.build()) << first.out;
    EXPECT_EQ(banners(first.out).size(), 6u);

    // A second corner over the finished common model.
    BUILD second(two_cell_library(), SPEF, &first.modules);
    ASSERT_TRUE(second.load_ok);
    const int modules_before = static_cast<int>(first.modules.get_bcm_timing_modules().size());
    ASSERT_TRUE(second.build()) << second.out;
    const std::vector<std::string> printed = banners(second.out);
    EXPECT_EQ(printed, (std::vector<std::string>{"[INFO] BUILDING MODULES...", "[INFO] BUILDING PINS...",
                                                 "[INFO] BUILDING EDGES...", "[INFO] BUILDING NETS..."}));
    EXPECT_EQ(static_cast<int>(first.modules.get_bcm_timing_modules().size()), modules_before);
    // Pin capacitances and arc tables of the second corner.
    EXPECT_FLOAT_EQ(second.arcs_of("INV").get_intrinsic_pin_cap(second.pin("A"))[0], 0.002f);
    const DCALC_TIMING_DELAY_TYPE* value = arc_value(second, "INV", DCALC_RISE, DELAY_COMPONENT_DELAY);
    ASSERT_NE(value, nullptr);
    EXPECT_NEAR(evaluate(value, 0.125f, 0.001f, DCALC_RISE, DELAY_COMPONENT_DELAY), 0.1f, 1e-6);
}

// ---------------------------------------------------------------- settings run
// Timing checks bypassed, build-time warnings and the fanout check on (and
// printing): dcalc_bcm_timing_builder_build_settings.ini.
bool settings_run() {
    return bypass_ie_on_timing_checks() && print_build_time_warnings() &&
           dcalc_builder_settings().m_enable_fanout_consistency_check &&
           dcalc_builder_settings().m_print_fanout_consistency_check;
}

TEST(DcalcLibertyBuildSettings, FailedStepSkipsTheModelStepsButRunsTheChecksAndSendsTheRules) {
    if (!settings_run()) GTEST_SKIP() << "runs with dcalc_bcm_timing_builder_build_settings.ini";
    UDM_DI_DASHBOARD& dashboard = UDM_REPORT::get_di_dashboard();
    dashboard.clear();
    dashboard.register_rule("LIB_TIME_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY");
    // A mode group outside any cell fails the attribute step (its missing
    // cell is a timing check, passed over here).
    BUILD b(two_cell_library("  bcm_attribute_info (m1) { speed : fast ; }\n"));
    ASSERT_TRUE(b.load_ok);
    EXPECT_FALSE(b.build());
    EXPECT_NE(b.out.find("TIMING CHECK FAILED: cell specifier is missing in the library two\n"), std::string::npos);
    EXPECT_NE(b.out.find("BCM_ATTRIBUTES entry must contain cell and bcm_attribute_info entries"), std::string::npos);
    EXPECT_NE(b.out.find("Build completed with issues"), std::string::npos);
    // Every banner is printed, in its place.
    EXPECT_EQ(banners(b.out).size(), 6u) << b.out;
    EXPECT_LT(b.out.find("BUILDING PINS"), b.out.find("BUILDING INSTANCES"));
    EXPECT_LT(b.out.find("BUILDING EDGES"), b.out.find("BUILDING NETS"));
    // Pins, their capacitances, instances, edges and nets were not built.
    const DCALC_TIMING_BLOCK_INFO* inv = b.modules.get_module_info("INV");
    EXPECT_EQ(inv->get_num_pins(), 0);
    EXPECT_EQ(b.modules.get_module_info("top")->get_num_sub_instances(), 0);
    EXPECT_EQ(inv->get_edge_manager().get_num_edges(), 0);
    EXPECT_EQ(b.arcs_of("INV").m_pin_capacitances.size(), 0u);
    EXPECT_EQ(b.modules.get_num_instances(), 0);
    EXPECT_TRUE(b.pcm.m_net_manager.m_nets.empty());
    // The rule table still went to the dashboard.
    EXPECT_EQ(dashboard.get_rule_status("LIB_TIME_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY"), 0);
    EXPECT_EQ(GEN_PROFILE_BINS::open_depth(), 0u);
    dashboard.clear();
}

TEST(DcalcLibertyBuildSettings, FanoutCheckListsANetWithInternalAndExternalFanout) {
    if (!settings_run()) GTEST_SKIP() << "runs with dcalc_bcm_timing_builder_build_settings.ini";
    // n1 also leaves the block through the output port tap.
    std::string netlist = NETLIST_TEXT;
    netlist.replace(netlist.find("{_KEY_=i0}"), 0,
                    "{_KEY_=p2}{pin=tap}{direction=output}\n{_KEY_=e3}{pin=tap}{related_pin=Y}{related_instance=u1}\n");
    netlist.replace(netlist.find("{port={p1}}"), 11, "{port={p1}}{port={p2}}");
    netlist.replace(netlist.find("{edge={e2}}"), 11, "{edge={e2}}{edge={e3}}");
    BUILD b(two_cell_library(), "", nullptr, netlist);
    b.modules.get_bcm_traits().add_trait(DCALC_TRAIT_ADD_ADDITIONAL_PIN_CAP_FOR_INTERNAL_PINS);
    ASSERT_TRUE(b.build()) << b.out;
    const std::size_t at = b.out.find("net with endpoint pins of , ");
    ASSERT_NE(at, std::string::npos) << b.out;
    const std::string line = b.out.substr(at, b.out.find('\n', at) - at);
    for (const char* pin : {"top/u1/Y", "top/u2/A", "top/tap"}) EXPECT_NE(line.find(pin), std::string::npos) << line;
    EXPECT_NE(line.find("has both internal and external fanouts"), std::string::npos);
    // Only that net.
    EXPECT_EQ(b.out.find("net with endpoint pins of", at + 1), std::string::npos);

    // Without the trait nothing is checked.
    BUILD plain(two_cell_library(), "", nullptr, netlist);
    ASSERT_TRUE(plain.build());
    EXPECT_EQ(plain.out.find("net with endpoint pins of"), std::string::npos);
}

TEST(DcalcLibertyBuildSettings, BypassedDirectionCheckWarns) {
    if (!settings_run()) GTEST_SKIP() << "runs with dcalc_bcm_timing_builder_build_settings.ini";
    DCALC_TIMING_MODULES modules("block", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_PER_CORNER_TIMING_MODULES pcm;
    pcm.m_timing_modules = &modules;
    DCALC_TIMING_NETLIST_LIB_DB builder(&pcm, DEV_FAMILY_ENUM{}, false);
    builder.add_module("ff", true);
    builder.add_pin("ff", "d", "input", true, false);
    builder.add_pin("ff", "q", "output", true, false);
    const DCALC_TIMING_EDGE_PIN_ID d{DCALC_TIMING_SUBINSTANCE_ID(), DCALC_TIMING_PIN_ID(modules.get_str_id("d"))};
    const DCALC_TIMING_EDGE_PIN_ID q{DCALC_TIMING_SUBINSTANCE_ID(), DCALC_TIMING_PIN_ID(modules.get_str_id("q"))};
    DCALC_STDOUT_CAPTURE capture;
    builder.check_edge(builder.get_module("ff"), q, d, DCALC_TIMING_TYPE_SETUP_HOLD);
    EXPECT_EQ(capture.text(), "[WARNING] Found a SETUP_HOLD edge in ff between q (output) and d (input)\n");
}

// ---------------------------------------------------------------- real files

TEST(DcalcLibertyBuildRealFiles, GcdSky130BuildsWithTapCellsWaived) {
    const std::string data = dcalc_test_shared_data();
    if (const std::string why = dcalc_gcd_missing(); !why.empty()) GTEST_SKIP() << why;
    const std::unique_ptr<DCALC_REAL_BUILD> gcd = dcalc_gcd_build(data);
    DCALC_REAL_BUILD& b = *gcd;
    ASSERT_TRUE(b.loaded);
    ASSERT_TRUE(b.build("gcd")) << b.tail();
    const DCALC_TIMING_BLOCK_INFO* top = b.modules.get_module_info("gcd");
    EXPECT_EQ(top->get_num_sub_instances(), 252);
    EXPECT_FALSE(b.modules.has_module("sky130_fd_sc_hd__tapvpwrvgnd_1"));
    EXPECT_EQ(b.builder->m_liberty_temperature, 25);
    EXPECT_GT(b.annotated_nets(), 250);
}

TEST(DcalcLibertyBuildRealFiles, Reg1Asap7BuildsWithCurrentSourceAndReceiverTables) {
    const std::string data = dcalc_test_shared_data();
    if (const std::string why = dcalc_reg1_missing("ss", "reg1_asap7_ss.spef"); !why.empty()) GTEST_SKIP() << why;
    const std::unique_ptr<DCALC_REAL_BUILD> reg1 = dcalc_reg1_build(data, "ss", "PVT_0P63V_100C", "reg1_asap7_ss.spef");
    DCALC_REAL_BUILD& b = *reg1;
    ASSERT_TRUE(b.loaded);
    ASSERT_TRUE(b.build("top")) << b.tail();
    EXPECT_EQ(b.modules.get_module_info("top")->get_num_sub_instances(), 5);
    EXPECT_EQ(b.builder->m_liberty_temperature, 100);
    // The flip-flop's pins carry receiver capacitances, its arcs
    // current-source output tables.
    const int dff = b.modules.get_str_id("DFFHQx4_ASAP7_75t_R");
    ASSERT_GE(dff, 0);
    const DCALC_PER_CORNER_TIMING_ARCS& arcs = b.pcm.m_per_corner_timing_arcs[dff];
    EXPECT_FALSE(arcs.m_pin_ccs_data.m_data_vec.empty());
    bool output_current = false;
    for (const DCALC_TIMING_EDGE_DATA& slot : arcs.m_edge_data.m_data_vec)
        for (const DCALC_TIMING_DELAY_DATA& list : slot.m_waveforms)
            for (const auto& [tag, value] : list.m_delays) output_current |= tag.comp == DELAY_COMPONENT_OUTPUT_CURRENT;
    EXPECT_TRUE(output_current);
    EXPECT_GE(b.annotated_nets(), 5);
}

// One of the 392 current waveforms of the fast corner (AND2x2, Y from B at
// 320 ps and 92.16 fF) integrates to 0.686 V of the 0.77 V swing, short of
// the 90 % the current-source tables require: the build refuses the file
// before it builds anything.
TEST(DcalcLibertyBuildRealFiles, Reg1Asap7FastCornerStopsAtItsTruncatedCurrentWaveform) {
    const std::string data = dcalc_test_shared_data();
    if (const std::string why = dcalc_reg1_missing("ff", "reg1_asap7.spef"); !why.empty()) GTEST_SKIP() << why;
    const std::unique_ptr<DCALC_REAL_BUILD> reg1 = dcalc_reg1_build(data, "ff", "PVT_0P77V_0C", "reg1_asap7.spef");
    DCALC_REAL_BUILD& b = *reg1;
    ASSERT_TRUE(b.loaded);
    const std::string error = dcalc_test_read_error([&] { b.build("top"); });
    EXPECT_EQ(error, "Cannot read " + data +
                         "/liberty/asap7_small_ff.lib.gz: PIN: Y RELATED_PIN: B INDEX1: 320 INDEX2: 92.16: "
                         "Integrated current waveform does not reach voltage rails 0 0.685867 (0 0.77): in library "
                         "(asap7_small_ff) / cell (AND2x2_ASAP7_75t_R) / pin (Y) / timing (B) / output_current_rise");
    EXPECT_TRUE(b.modules.get_bcm_timing_modules().empty());
    EXPECT_EQ(b.modules.get_num_instances(), 0);
}

TEST(DcalcLibertyBuildRealFiles, MemoryMacroIsReadAndWalkedButItsCurrentUnitStops) {
    const std::string data = dcalc_test_shared_data();
    if (const std::string why = dcalc_test_missing_data({"liberty/fakeram7_256x32.lib"}); !why.empty())
        GTEST_SKIP() << why;
    DCALC_TIMING_MODULES modules("block", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_PER_CORNER_TIMING_MODULES pcm;
    pcm.m_timing_modules = &modules;
    DCALC_TIMING_NETLIST_LIB_DB builder(&pcm, DEV_FAMILY_ENUM{}, false);
    {
        DCALC_STDOUT_CAPTURE capture;
        ASSERT_TRUE(builder.load_liberty((data + "/liberty/fakeram7_256x32.lib").c_str()));
        builder.bit_blast_liberty();
    }
    std::size_t pins = 0, buses = 0;
    std::string error;
    for (DCALC_LIBERTY_DFS_ITERATOR keys(builder.m_liberty_db); !keys.at_end(); keys.advance()) {
        if (keys.current_key() == nullptr) continue;
        if (keys.current_key()->get_string() == "pin") ++pins;
        if (keys.current_key()->get_string() == "bus") ++buses;
        if (keys.current_key()->get_string() == "library") {
            EXPECT_EQ(builder.find_time_unit_scaler(keys), 1.0f);
            EXPECT_EQ(builder.find_capacitance_unit_scaler(keys), 1.0f);
            error = dcalc_test_internal_error([&] { EXPECT_EQ(builder.find_current_unit_scaler(keys), 0.001f); });
        }
    }
    // clk, we_in and ce_in; the buses rd_out, addr_in and wd_in have no pin
    // groups of their own.
    EXPECT_EQ(pins, 3u);
    EXPECT_EQ(buses, 3u);
    EXPECT_EQ(error, "<no internal error>");  // microamperes scale the current tables
}

}  // namespace
