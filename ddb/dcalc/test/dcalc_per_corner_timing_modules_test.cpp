// Per-corner block models: pin loads, parasitic node names and their nets,
// the build of nets from parasitics, the net queries and the model-wide
// operations, the reports and the memory report.
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_memory.h"
#include "ddb/dcalc/test/dcalc_netlist_buffers.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "ddb/dcalc/test/dcalc_wired_model.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_per_corner_timing_modules";
constexpr const char* NETS_UNIT = "ddb/dcalc/dcalc_bcm_timing_nets";
const float X = DCALC_TIMING_DATA_INVALID_VALUE;
using CAP = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>;

// A top module: input d drives outputs r1 and r2 through the wire pin w;
// x is an output of a second net driven by input e. The per-corner model's
// nets exist (numbered from the hand-made wires).
struct CORNER : WIRED_MODEL {
    explicit CORNER(DEV_FAMILY_ENUM family = DEV_FAMILY_ENUM{})
        : WIRED_MODEL({{"d", DCALC_PIN_TYPE_INPUT, false},
                       {"r1", DCALC_PIN_TYPE_OUTPUT, false},
                       {"r2", DCALC_PIN_TYPE_OUTPUT, false},
                       {"w", DCALC_PIN_TYPE_WIRE, false},
                       {"e", DCALC_PIN_TYPE_INPUT, false},
                       {"x", DCALC_PIN_TYPE_OUTPUT, false}},
                      family) {
        wire("d", "w");
        wire("w", "r1");
        wire("w", "r2");
        wire("e", "x");
    }
    void finish() {
        DCALC_TIMING_NET_MANAGER numbering;
        numbering.assign_net_ids_to_pins(&model);
        pcm.create_all_per_corner_timing_arcs(&model);
        pcm.post_process();
    }
    // The parasitics of the first net: a tree d - n:1 - r1, n:1 - r2.
    void add_tree(float declared_total) {
        pcm.add_net_total_capacitance("n", declared_total);
        EXPECT_TRUE(pcm.add_net_capacitor("n", "top", "d", 0.05f));
        EXPECT_TRUE(pcm.add_net_capacitor("n", "top", "r1", 0.1f));
        EXPECT_TRUE(pcm.add_net_capacitor("n", "top", "r2", 0.2f));
        EXPECT_TRUE(pcm.add_net_resistor("n", "top", "d", "n:1", 1.0f, 25, 0.0f, 0.0f));
        EXPECT_TRUE(pcm.add_net_resistor("n", "top", "n:1", "r1", 2.0f, 25, 0.0f, 0.0f));
        EXPECT_TRUE(pcm.add_net_resistor("n", "top", "n:1", "r2", 3.0f, 25, 0.0f, 0.0f));
    }
    void set_pin_cap(const std::string& pin, const CAP& cap) {
        const int module = model.get_top_module()->get_id().get_int_data();
        const DCALC_TIMING_PIN_ID pin_id = this->pin(pin).m_pin_id;
        pcm.m_per_corner_timing_arcs[module].m_pin_capacitances[pin_id.get_int_data()] = cap;
    }
    CAP pin_cap(const std::string& pin) const {
        CAP cap;
        pcm.get_pin_cap(DCALC_PORT_ID(id(pin)), cap);
        return cap;
    }

    DCALC_PER_CORNER_TIMING_MODULES pcm;
};

std::string captured_stdout(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// ---------------------------------------------------------------- pins
TEST(DcalcPerCornerModules, DefaultOutputLoadsFollowFamilyAndTraits) {
    struct ROW {
        int family;
        std::vector<DCALC_TRAIT_ENUM> traits;
        float min, max;
    } rows[] = {
        {15, {DCALC_TRAIT_LAB, DCALC_TRAIT_WV_PERIPHERY_BLOCK_CAPACITIVE_LOAD}, 0.0f, 0.05f},
        {50, {DCALC_TRAIT_WV_PERIPHERY_BLOCK_CAPACITIVE_LOAD}, 0.0f, 0.1f},
        {15, {}, 0.0f, 0.01f},
        {3, {DCALC_TRAIT_IO_48}, 0.01f, 0.01f},
        {3, {DCALC_TRAIT_LAB}, 0.0f, 0.01f},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.family);
        CORNER c;
        for (DCALC_TRAIT_ENUM t : row.traits) c.model.get_bcm_traits().add_trait(t);
        c.finish();
        const CAP& load = c.pcm.get_default_output_capacitance(static_cast<DEV_FAMILY_ENUM>(row.family));
        EXPECT_EQ(load.get(DCALC_MIN, DCALC_RISE), row.min);
        EXPECT_EQ(load.get(DCALC_MAX, DCALC_FALL), row.max);
    }
}

TEST(DcalcPerCornerModules, PinCapacitancesAddTheOutputLoadOfTheTwoFamilies) {
    CORNER c(static_cast<DEV_FAMILY_ENUM>(50));
    c.finish();
    c.set_pin_cap("r1", CAP(0.02f));
    c.set_pin_cap("d", CAP(0.02f));
    CAP partly(0.02f);
    partly.get(DCALC_MAX, DCALC_FALL) = X;
    c.set_pin_cap("r2", partly);
    c.set_pin_cap("x", CAP(X));
    const CAP out = c.pin_cap("r1");
    EXPECT_FLOAT_EQ(out.get(DCALC_MIN, DCALC_RISE), 0.02f);
    EXPECT_FLOAT_EQ(out.get(DCALC_MAX, DCALC_FALL), 0.03f);
    EXPECT_EQ(c.pin_cap("d").get(DCALC_MAX, DCALC_RISE), 0.02f);  // an input takes no load
    EXPECT_EQ(c.pin_cap("r2").get(DCALC_MAX, DCALC_FALL), X);
    EXPECT_FLOAT_EQ(c.pin_cap("r2").get(DCALC_MAX, DCALC_RISE), 0.03f);
    // Four invalid markers are no capacitance: zero, plus the load.
    EXPECT_EQ(c.pin_cap("x").get(DCALC_MIN, DCALC_RISE), 0.0f);
    EXPECT_FALSE(c.pcm.is_pin_moded(DCALC_PORT_ID(c.id("r1"))));
    EXPECT_FALSE(c.pcm.is_pin_ccs_receiver_in_any_mode(DCALC_PORT_ID(c.id("r1"))));
    CAP cap;
    MSG_EXPECT_INTERNAL_ERROR_IN(c.pcm.get_pin_cap(DCALC_PORT_ID(999), cap), "DCALC", "pin_exists(id)",
                                 "ddb/dcalc/dcalc_timing_modules");
}

// ---------------------------------------------------------------- parasitics
TEST(DcalcPerCornerModules, NodeNamesResolveUnderThePrefix) {
    CORNER c;
    c.finish();
    struct ROW {
        const char* node;
        const char* name;
    } rows[] = {{"u1:A", "top/u1/A"},   {"u1:A/B", "top/u1/A_B"}, {"u1::A", "top/u1/A"},
                {":u1:A:", "top/u1/A"}, {"x", "top/x"},           {"net7:3", "top/net7/3"}};
    for (const ROW& row : rows) {
        std::string name;
        std::int32_t pin = 0, net = 0;
        const bool matched = match_net_node_to_pin(&c.model, "top", row.node, name, pin, net);
        EXPECT_EQ(name, row.name) << row.node;
        EXPECT_EQ(matched, std::string(row.node) == "x") << row.node;
        EXPECT_EQ(pin, matched ? c.id("x") : -1) << row.node;
        EXPECT_EQ(net, matched ? c.net_of("x") : -1) << row.node;
    }
    for (const char* bad : {"a:b:c", "", ":"}) {
        std::string name;
        std::int32_t pin, net;
        EXPECT_EQ(dcalc_test_content_error([&] { match_net_node_to_pin(&c.model, "top", bad, name, pin, net); }),
                  "Don't know how to handle node name " + std::string(bad) +
                      ": a node is a net or an instance, ':' and a pin or node");
    }
}

TEST(DcalcPerCornerModules, ParasiticsBuildTheNet) {
    CORNER c;
    c.finish();
    ASSERT_EQ(c.pcm.m_net_manager.m_nets.size(), 2u);
    const int n = c.net_of("d");
    c.add_tree(0.35f);
    // An internal node leaves the builder's net unbound; the first pin fixes it.
    EXPECT_EQ(c.pcm.m_net_manager.m_net_builders["n"].get_net_id(), n);
    // A capacitor on a pin of the other net is refused, as a fault of the parasitics.
    EXPECT_EQ(dcalc_test_content_error([&] { c.pcm.add_net_capacitor("n", "top", "x", 0.1f); }),
              "Attempted to add capacitive node top/x (which belong to net #" + std::to_string(c.net_of("x")) +
                  ") to net n (#" + std::to_string(n) + ")");
    // Parasitics bound to no net are left out.
    EXPECT_TRUE(c.pcm.add_net_capacitor("dangling", "top", "q:1", 0.1f));
    // The connectivity section names d and r1 only.
    EXPECT_TRUE(c.pcm.add_net_internal_connection("n", "top", "d", "r1"));
    c.pcm.generate_detailed_nets();

    const DCALC_TIMING_NET& net = c.pcm.m_net_manager.m_nets[n];
    // One pure driver, two receivers: a 1 x 2 matrix with offset 1.
    ASSERT_EQ(net.m_endpoint_pins.size(), 3u);
    EXPECT_EQ(net.m_endpoint_pins[0], c.id("d"));
    EXPECT_EQ(net.m_template->m_elmore_values.m_num_dst_nodes, 2u);
    EXPECT_EQ(net.m_template->m_elmore_values.m_dst_offset, 1);
    const int r1 = net.get_timing_node_id(c.id("r1")), r2 = net.get_timing_node_id(c.id("r2"));
    EXPECT_NEAR(net.m_template->m_elmore_values.get(0, r1)[3], 1.0 * 0.3 + 2.0 * 0.1, 1e-5);
    EXPECT_NEAR(net.m_template->m_elmore_values.get(0, r2)[3], 1.0 * 0.3 + 3.0 * 0.2, 1e-5);
    EXPECT_FALSE(net.m_net_details->m_supports_high_accuracy_net_annotation);  // no trait
    EXPECT_FALSE(net.m_net_details->m_is_moded_net);

    EXPECT_TRUE(c.pcm.has_wire_rc_info(n));
    const PI_MODEL pi = c.pcm.get_pi_model(n, DCALC_PORT_ID(c.id("d")), DCALC_MAX, DCALC_RISE);
    EXPECT_NEAR(pi.C1 + pi.C2, 0.35, 1e-5);
    EXPECT_EQ(c.pcm.get_pi_model(n, DCALC_PORT_ID(c.id("r1")), DCALC_MAX, DCALC_RISE), PI_MODEL(X));
    MSG_EXPECT_INTERNAL_ERROR_IN(c.pcm.get_pi_model(n, DCALC_PORT_ID(c.id("x")), DCALC_MAX, DCALC_RISE), "DCALC",
                                 "iter != m_endpoint_pins.end()", NETS_UNIT);
    CAP total;
    c.pcm.get_net_cap(n, total);
    EXPECT_NEAR(total[0], 0.35, 1e-5);
    MSG_EXPECT_INTERNAL_ERROR_IN(c.pcm.get_net_cap(2, total), "DCALC", "is_valid_net_id(net_id)", NETS_UNIT);

    // The net without parasitics keeps its boundary pins and no RC values.
    const DCALC_TIMING_NET& other = c.pcm.m_net_manager.m_nets[c.net_of("x")];
    EXPECT_EQ(other.m_endpoint_pins.size(), 2u);
    EXPECT_FALSE(c.pcm.has_wire_rc_info(c.net_of("x")));

    // The connectivity report lists the net's pins the section left out.
    EXPECT_EQ(captured_stdout([&] { c.pcm.report_all_conn_nets_count(false); }),
              "(SPEF *CONN section) Number of nets: 1\n(SPEF *CONN section) Partially annotated nets: 1\n");
    EXPECT_EQ(captured_stdout([&] { c.pcm.report_all_conn_nets_count(true); }),
              "(SPEF *CONN section) Number of nets: 1\n"
              "--- Net n is partially annotated, verilog pins: 4, spef_pins: 2\n"
              "Pin missing from SPEF: top/r2\nPin missing from SPEF: top/w\n-----\n"
              "(SPEF *CONN section) Partially annotated nets: 1\n");

    // Nets are made once.
    MSG_EXPECT_INTERNAL_ERROR_IN(c.pcm.m_net_manager.generate_nets(&c.model, &c.pcm), "DCALC",
                                 "DCALC_TIMING_NET_MANAGER has already been initialized!", NETS_UNIT);
}

TEST(DcalcPerCornerModules, NodesOutOfReachAreMarkedInvalid) {
    CORNER c;
    c.finish();
    c.add_tree(0.35f);
    // An island the parasitics never join to the net.
    EXPECT_TRUE(c.pcm.add_net_resistor("n", "top", "n:7", "n:8", 1.0f, 25, 0.0f, 0.0f));
    EXPECT_TRUE(c.pcm.add_net_capacitor("n", "top", "n:8", 0.5f));
    c.pcm.generate_detailed_nets();
    const DCALC_TIMING_NET& net = c.pcm.m_net_manager.m_nets[c.net_of("d")];
    int invalid = 0;
    for (const auto& node : net.m_net_details->m_nodes) invalid += node.m_capacitance == X;
    EXPECT_EQ(invalid, 2);
    // The island carries no load.
    CAP total;
    c.pcm.get_net_cap(c.net_of("d"), total);
    EXPECT_NEAR(total[0], 0.35, 1e-5);
}

// ---------------------------------------------------------------- model-wide
TEST(DcalcPerCornerModules, TableReductionAndReports) {
    CORNER c;
    c.finish();
    // Without the trait nothing is reduced (the reduction itself is tested
    // on a built block with the annotation tests).
    EXPECT_TRUE(c.pcm.reduce_nldm_tables(""));
    // One arc-data entry per module; the hash is stable.
    EXPECT_EQ(c.pcm.m_per_corner_timing_arcs.size(), 1u);
    EXPECT_EQ(c.pcm.hash_timing_arcs(), c.pcm.hash_timing_arcs());
}

// ---------------------------------------------------------------- warnings
TEST(DcalcLoadSettings, InconsistentParasiticsWarn) {
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with dcalc_load_settings.ini";
    // Declared totals: right, missing (0) and of two instances that add up.
    struct ROW {
        std::vector<float> totals;
        bool warns;
    } rows[] = {{{0.35f}, false}, {{}, true}, {{0.2f, 0.15f}, false}};
    for (const ROW& row : rows) {
        CORNER c;
        c.finish();
        c.add_tree(0.0f);
        for (float t : row.totals) c.pcm.add_net_total_capacitance("n", t);
        const std::string out = captured_stdout([&] { c.pcm.generate_detailed_nets(); });
        EXPECT_EQ(out.find("[WARNING] Net #0 has inconsistent total capacitance: *D_NET = (") != std::string::npos,
                  row.warns)
            << out;
        if (row.warns) {
            EXPECT_NE(out.find("\ttop/r2 ("), std::string::npos) << out;
        }
    }
    // A capacitor of another net is dropped with a warning where inconsistencies are allowed.
    CORNER c;
    c.finish();
    c.add_tree(0.35f);
    bool added = true;
    const std::string out = captured_stdout([&] { added = c.pcm.add_net_capacitor("n", "top", "x", 0.1f); });
    EXPECT_FALSE(added);
    EXPECT_NE(out.find("[WARNING] Attempted to add capacitive node top/x (which belong to net #1) to net n (#0)"),
              std::string::npos)
        << out;
    // With the parasitics report off the connectivity section is not kept.
    EXPECT_FALSE(c.pcm.add_net_internal_connection("n", "top", "d", "r1"));
    EXPECT_EQ(captured_stdout([&] { c.pcm.report_all_conn_nets_count(true); }), "");
    const std::string dangling = captured_stdout([&] {
        c.pcm.add_net_capacitor("loose", "top", "q:1", 0.1f);
        c.pcm.generate_detailed_nets();
    });
    EXPECT_NE(dangling.find("[WARNING] D_NET loose is ignored (probably dangling net)!"), std::string::npos);
}

// ---------------------------------------------------------------- reports
TEST(DcalcNetReports, TextReportAndBraceListing) {
    CORNER c;
    c.finish();
    c.add_tree(0.35f);
    c.pcm.generate_detailed_nets();
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    c.pcm.dump_nets(f);
    std::fclose(f);
    const std::string text(buffer, size);
    std::free(buffer);
    for (const char* part :
         {"######################################## NET ID: #0 ########################################\n\nPINS (cap "
          "values include intrinsic pin cap and output load cap):\n\ttop/d\t(0.000000, 0.000000, 0.000000, "
          "0.000000) (pin id: 0)",
          "RCs (cap values include RC node cap only):\n\t0.050000\t0\ttop/d (pin id: 0)\n", "\t0.000000\t3\t--\n",
          "\t1.000000 kOhms\t\t0 <-> 3\n", "\tElmore max fall values:\n\tSRC \\ DST",
          "\tpin     0\t0.50000000,\t0.900000", "No RC Information\n\n",
          "TOTAL LUMPED CAP:  (0.350000, 0.350000, 0.350000, 0.350000)\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }

    EXPECT_EQ(captured_stdout([&] { c.pcm.m_net_manager.m_nets[0].dump_net_pins(&c.model); }),
              "0-> top/d\n1-> top/r1\n2-> top/r2\n3-> top/w\n");

    // A driver pin alone on its net: node 0 at the pin, node 1 behind 0.5 kOhm.
    WIRED_MODEL single({{"a", DCALC_PIN_TYPE_INPUT, false}});
    DCALC_TIMING_NET_MANAGER numbering;
    numbering.assign_net_ids_to_pins(&single.model);
    DCALC_PER_CORNER_TIMING_MODULES pcm;
    pcm.create_all_per_corner_timing_arcs(&single.model);
    pcm.post_process();
    pcm.add_net_total_capacitance("a", 0.3f);
    pcm.add_net_capacitor("a", "top", "a", 0.1f);
    pcm.add_net_capacitor("a", "top", "a:1", 0.2f);
    pcm.add_net_resistor("a", "top", "a", "a:1", 0.5f, 25, 0.0f, 0.0f);
    pcm.generate_detailed_nets();
    f = open_memstream(&buffer, &size);
    pcm.report_annotated_parasitics_pt(f);
    c.pcm.report_annotated_parasitics_pt(f);
    std::fclose(f);
    const std::string listing(buffer, size);
    std::free(buffer);
    EXPECT_EQ(listing.substr(0, listing.find('\n') + 1),
              "{ name top/a } { C {pin top/a 0.100000} {sub-node 2 0.200000} } { R {pin top/a sub-node 2 0.500000} } "
              "\n");
    // The net without parasitics: its name alone.
    EXPECT_NE(listing.find("\n{ name top/e } \n"), std::string::npos) << listing;
}

TEST(DcalcNetReports, GraphFiles) {
    FIO_TEMP_WORKING_DIR dir;
    CORNER c;
    c.finish();
    c.add_tree(0.35f);
    c.pcm.generate_detailed_nets();
    const DCALC_TIMING_NET_MANAGER& nets = c.pcm.m_net_manager;
    EXPECT_FALSE(nets.dump_net_rc("none.dot", -1, &c.model));
    EXPECT_FALSE(nets.dump_net_rc("none.dot", 2, &c.model));
    EXPECT_FALSE(std::filesystem::exists("none.dot"));
    ASSERT_TRUE(nets.dump_net_rc("net.dot", 0, &c.model));
    const std::string graph = FIO_TEMP_DIR::read_file("net.dot");
    EXPECT_EQ(graph.rfind("graph net_rc {\nsize=\"7.5,10\"\nfontsize=30\ncenter=true\n", 0), 0u);
    EXPECT_NE(graph.find("\"0\" [label=\"top/d\\nC=0.05pF\",shape=box,color=black];\n"), std::string::npos) << graph;
    EXPECT_NE(graph.find("\"0\" -- \"3\" [label=\"R=1KOhms\",color=black];\n"), std::string::npos) << graph;
    EXPECT_TRUE(nets.dump_wire_rc("wire.dot", 0));
    // A net no builder made has nothing to write: no file is made.
    EXPECT_FALSE(nets.dump_wire_rc("empty.dot", 1));
    EXPECT_FALSE(std::filesystem::exists("empty.dot"));
}

TEST(DcalcNetReports, AnnotationSummaryAndUnattachedNets) {
    CORNER c;
    c.finish();
    c.add_tree(0.35f);
    // Parasitic nets that found no net of the model.
    c.pcm.add_net_capacitor("top/clk_buf/out", "top", "q:1", 0.1f);
    DCALC_PARASITICS_COUNTS counts;
    const std::string summary = captured_stdout([&] { c.pcm.report_all_nets_count(counts); });
    EXPECT_EQ(counts.m_nets, 2);
    EXPECT_EQ(counts.m_boundary_nets, 2);
    EXPECT_EQ(counts.m_annotated_nets, 1);
    EXPECT_EQ(counts.m_annotated_boundary_nets, 1);
    EXPECT_NE(summary.find("(SPEF RC section) Number of boundary nets with annotations : 1\n"), std::string::npos);

    const DCALC_TIMING_NET_MANAGER& nets = c.pcm.m_net_manager;
    MSG_EXPECT_INTERNAL_ERROR_IN(
        nets.report_conn_annotated_parasitics(&c.pcm), "DCALC",
        "Can't back annotate SPEF net top/clk_buf/out. Please check Verilog and SPEF consistency", NETS_UNIT);
    // A pattern that does not compile waives nothing and raises nothing; the
    // other one is searched in the name.
    c.model.add_check_waiver("waived_nets_with_no_back_annotation:([");
    MSG_EXPECT_INTERNAL_ERROR_IN(
        nets.report_conn_annotated_parasitics(&c.pcm), "DCALC",
        "Can't back annotate SPEF net top/clk_buf/out. Please check Verilog and SPEF consistency", NETS_UNIT);
    c.model.add_check_waiver("waived_nets_with_no_back_annotation:clk");
    EXPECT_EQ(captured_stdout([&] { nets.report_conn_annotated_parasitics(&c.pcm); }),
              "(SPEF *CONN section) Number of nets: 1\n");
    // Waiving the check itself names the net.
    c.pcm.add_net_capacitor("other", "top", "q:2", 0.1f);
    c.model.add_check_waiver("ignore_spef_back_annotation_issues");
    const std::string waived = captured_stdout([&] { nets.report_conn_annotated_parasitics(&c.pcm); });
    EXPECT_NE(waived.find("Waived back annotation issues on net other\n"), std::string::npos) << waived;
}

// ---------------------------------------------------------------- memory
TEST(DcalcMemoryReport, TotalsAndShares) {
    DCALC_MEMORY empty("lab DCALC");
    EXPECT_EQ(empty.dump(true), "Total lab DCALC memory: 0 bytes\n");
    DCALC_MEMORY memory("lab DCALC");
    memory.add_line("a", 1, 1000);
    memory.add_line("b", 2, 3000);
    const std::string text = memory.dump(true);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "Total lab DCALC memory: 4000 bytes\n");
    EXPECT_NE(text.find(std::string("a") + std::string(59, ' ') + "         1 entries         1000 bytes  25.0%\n"),
              std::string::npos)
        << text;

    CORNER c;
    c.finish();
    c.add_tree(0.35f);
    c.pcm.generate_detailed_nets();
    c.pcm.m_model_name = "lab";
    std::string report;
    const std::string out = captured_stdout([&] { report = c.pcm.dump_memory_usage(true); });
    EXPECT_NE(out.find("Number of Timing Molecules: 0\n"), std::string::npos) << out;
    EXPECT_EQ(report.find("m_observable_ports"), std::string::npos);  // none
    EXPECT_NE(report.find("DCALC_TIMING_NET_MANAGER::m_nets"), std::string::npos) << report;
    // The tree's detail is neither moded nor high-accuracy: debug memory only.
    EXPECT_EQ(report.find("DCALC_TIMING_NET_MANAGER::net_details"), std::string::npos) << report;
    EXPECT_EQ(out.find("debug memory (not included in total): 0 bytes"), std::string::npos) << out;
    // The common total is part of the whole.
    const auto common_at = out.find("common memory: Total lab DCALC memory: ");
    ASSERT_NE(common_at, std::string::npos) << out;
    const unsigned long common = std::stoul(out.substr(common_at + 39));
    const unsigned long whole = std::stoul(report.substr(report.find(": ") + 2));
    EXPECT_GT(common, 0u);
    EXPECT_GT(whole, common);
}

// ---------------------------------------------------------------- dummy models
namespace {

// The buffers' block of the netlist tests (dcalc_netlist_buffers.h) in a
// model of its own, with no arcs or nets yet.
struct BUFFERS {
    BUFFERS() { dcalc_netlist_test::add_buffers_block(model); }
    int net_of(const std::string& pin) const {
        return model.get_pin_instance(model.get_pin_inst_id("top/" + pin))->m_net_id;
    }

    DCALC_TIMING_MODULES model{"lab", "rel", DEV_FAMILY_ENUM{}, "key"};
    DCALC_PER_CORNER_TIMING_MODULES pcm;
};

}  // namespace

TEST(DcalcPerCornerModules, DummyArcsAndNets) {
    BUFFERS b;
    b.pcm.build_dummy_arcs_and_nets(&b.model);
    // The buffer's edge has the unit delay in mode0 for both edges; the
    // top's net edges have no arc data.
    const DCALC_TIMING_BLOCK_INFO* buf = b.model.get_module_info("buf");
    const DCALC_PER_CORNER_TIMING_ARCS& arcs = b.pcm.m_per_corner_timing_arcs[buf->get_id().get_int_data()];
    ASSERT_EQ(arcs.m_edge_data.m_data_vec.size(), 1u);
    const DCALC_TIMING_EDGE_DATA& data = arcs.m_edge_data.m_data_vec[0];
    for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
        EXPECT_EQ(data.get(rf).get_reduced_data(DELAY_COMPONENT_DELAY, DCALC_MAX, 0.1f, 0.1f, rf), 1.0f);
        EXPECT_EQ(data.get(rf).get_reduced_data(DELAY_COMPONENT_SLEW, DCALC_MIN, 0.1f, 0.1f, rf), 1.0f);
    }
    EXPECT_GE(buf->get_timing_arcs().get_mode_id("mode0"), 0);
    const DCALC_TIMING_BLOCK_INFO* top = b.model.get_module_info("top");
    EXPECT_TRUE(b.pcm.m_per_corner_timing_arcs[top->get_id().get_int_data()].m_edge_data.m_data_vec.empty());

    // Every net: 1 pF at each boundary pin, 1 kOhm from each to each other.
    const DCALC_TIMING_NET& wide = b.pcm.m_net_manager.m_nets[b.net_of("U/z")];
    EXPECT_EQ(wide.m_net_details->m_nodes.size(), 3u);  // U/z, V/a, o1
    EXPECT_EQ(wide.m_net_details->m_edges.size(), 6u);
    for (const auto& node : wide.m_net_details->m_nodes) EXPECT_EQ(node.m_capacitance, 1.0f);
    const DCALC_TIMING_NET& alone = b.pcm.m_net_manager.m_nets[b.net_of("o2")];
    EXPECT_EQ(alone.m_net_details->m_nodes.size(), 1u);
    EXPECT_TRUE(alone.m_net_details->m_edges.empty());

    // The arc hash depends on the data, not on the order of the tables.
    BUFFERS again;
    again.pcm.build_dummy_arcs_and_nets(&again.model);
    EXPECT_EQ(again.pcm.hash_timing_arcs(), b.pcm.hash_timing_arcs());
    // The modules' shared unit values are in the memory report.
    std::string report;
    captured_stdout([&] { report = b.pcm.dump_memory_usage(true); });
    EXPECT_NE(report.find("DCALC_PER_CORNER_TIMING_ARCS::m_templated_delays"), std::string::npos) << report;
}
