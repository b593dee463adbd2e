// Delay propagation on the real gcd_sky130hd block beside the reference
// timer `sta` (its command line only) on the same library, Verilog, SPEF
// and constraints: the block is annotated with detailed timing graphs, and
// the cell-arc and net delays of the graphs along the paths `sta` reports
// are compared with the delays it gives for the same arcs. Tables are
// compared first at the reference's own input slew and effective load, so a
// fault in our table lookup shows apart from the differences of the
// effective-capacitance and slew models.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_timing_arc.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_real_design_build.h"
#include "ktl/ktl_zstream.h"

namespace {

using D = TAPI_TIMING_EDGE_DELAYS;
using N = TAPI_DETAILED_TIMING_NODE;

// One pin of a path `sta` reports: its edge, the delay that reaches it (the
// cell arc's at an output pin, the net's at an input pin) and its slew.
struct STA_POINT {
    std::string pin;  // "_214_/Y", or a port name
    bool rise = true;
    double delay_ns = 0;
    double slew_ns = 0;
    bool cell_output = false;  // the line carries a load
};

struct STA_PATH {
    std::vector<STA_POINT> points;  // the data path, from its start point
    double start_ns = 0;            // the arrival at the start point
    double arrival_ns = 0;          // "data arrival time"
};

// One arc as `report_dcalc` prints it.
struct STA_DCALC {
    double slew_ns = 0, ceff_pf = 0, table_ns = 0, delay_ns = 0, out_slew_table_ns = 0;
};

std::string s_unzipped(const std::string& gz, const FIO_TEMP_DIR& dir, const std::string& name) {
    KTL_ZIFSTREAM in;
    if (!in.open(gz)) return "";
    std::string text;
    char block[1 << 16];
    for (std::size_t n; (n = in.read(block, sizeof block)) != 0;) text.append(block, n);
    return dir.write(name, text);
}

// Standard output and error of `sta` running `script`.
std::string s_run_sta(const std::string& script) {
    std::string out;
#ifdef DCALC_STA_PROGRAM
    const std::string command = std::string(DCALC_STA_PROGRAM) + " -no_init -no_splash -exit '" + script + "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 4096> line{};
    while (std::fgets(line.data(), line.size(), pipe) != nullptr) out += line.data();
    ::pclose(pipe);
#else
    (void)script;
#endif
    return out;
}

std::vector<std::string> s_words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool s_number(const std::string& word, double& value) {
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end != word.c_str() && *end == '\0';
}

// The paths of `report_checks -fields {slew cap input_pins}`, each between a
// "Startpoint:" line and its "data arrival time".
std::vector<STA_PATH> s_parse_paths(const std::string& text) {
    std::vector<STA_PATH> paths;
    std::istringstream in(text);
    bool in_path = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Startpoint:", 0) == 0) {
            paths.emplace_back();
            in_path = true;
            continue;
        }
        if (!in_path) continue;
        const std::vector<std::string> w = s_words(line);
        if (line.find("data arrival time") != std::string::npos) {
            s_number(w[0], paths.back().arrival_ns);
            in_path = false;
            continue;
        }
        std::size_t k = 0;
        while (k < w.size() && w[k] != "^" && w[k] != "v") ++k;
        if (k + 2 >= w.size() || k < 2) continue;
        std::vector<double> numbers(k);
        bool ok = true;
        for (std::size_t i = 0; i < k; ++i) ok = ok && s_number(w[i], numbers[i]);
        if (!ok) continue;
        STA_POINT point;
        point.pin = w[k + 1];
        point.rise = w[k] == "^";
        point.delay_ns = numbers[k - 2];
        point.slew_ns = k >= 3 ? numbers[k - 3] : 0.0;
        point.cell_output = k == 4;
        if (paths.back().points.empty()) paths.back().start_ns = numbers[k - 1];
        paths.back().points.push_back(point);
    }
    return paths;
}

// The arcs of `report_dcalc`, keyed "from_pin edge to_pin edge" as in its
// header line ("B_N ^ -> Y ^") with the instance in front.
std::map<std::string, STA_DCALC> s_parse_dcalc(const std::string& text) {
    std::map<std::string, STA_DCALC> arcs;
    std::istringstream in(text);
    std::string instance, key;
    int table = 0;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = s_words(line);
        if (line.rfind("INSTANCE ", 0) == 0) instance = w[1];
        if (w.size() == 5 && w[2] == "->") {
            key = instance + "/" + w[0] + " " + w[1] + " " + instance + "/" + w[3] + " " + w[4];
            table = 0;
        }
        if (key.empty()) continue;
        STA_DCALC& arc = arcs[key];
        double value = 0;
        const std::size_t ceff = line.find("Ceff=");
        if (ceff != std::string::npos) arc.ceff_pf = std::strtod(line.c_str() + ceff + 5, nullptr);
        if (w.size() == 4 && w[1] == "input_net_transition" && table == 0) s_number(w[3], arc.slew_ns);
        if (w.size() == 4 && w[0] == "Table" && s_number(w[3], value))
            (table++ == 0 ? arc.table_ns : arc.out_slew_table_ns) = value;
        if (w.size() == 3 && w[0] == "Delay" && s_number(w[2], value)) arc.delay_ns = value;
    }
    return arcs;
}

// A graph arc by its pins' names, with the graph's nodes at its ends.
struct OUR_ARC {
    const TAPI_DETAILED_TIMING_ARC* arc = nullptr;
    const N* from = nullptr;
    const N* to = nullptr;
};

class DcalcAnnotateSta : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string data = dcalc_test_shared_data();
#ifndef DCALC_STA_PROGRAM
        return;
#endif
        if (!s_missing().empty()) return;
        s_build = dcalc_gcd_build(data);
        if (!s_build->loaded || !s_build->build("gcd")) return;
        s_netlist = std::make_unique<DCALC_TIMING_NETLIST_IMPL>(&s_build->pcm, nullptr);
        s_netlist->register_all_pins();
        // set_input_transition .1 [all_inputs]
        for (const auto& [pin, direction] : s_netlist->m_registered_pins) {
            const std::string name = s_netlist->get_pin_inst_str(pin);
            if (name == "gcd/clk" || name.rfind("gcd/req_", 0) == 0 || name == "gcd/reset" || name == "gcd/resp_rdy")
                s_netlist->set_input_transition_times(pin, DCALC_TIMING_DATA<float>(0.1f * s_slew_scale), 0);
        }
        {
            DCALC_STDOUT_CAPTURE capture;
            s_annotated = s_netlist->annotate_timing(s_arcs, true);
        }
        for (const DCALC_TIMING_ARC& arc : s_arcs) {
            const TAPI_DETAILED_TIMING_GRAPH& graph = arc.corners[0].detailed_graph;
            if (!graph.m_graph) continue;
            const auto& g = graph.get_graph();
            for (int e = 0; e < g.get_num_edge_slots(); ++e) {
                if (!g.is_edge_live(e)) continue;
                const auto& edge = g.get_edges()[static_cast<std::size_t>(e)];
                const N& from = g.get_node_ref(edge.m_source);
                const N& to = g.get_node_ref(edge.m_target);
                s_graph_arcs.emplace(from.m_name + " " + to.m_name, OUR_ARC{&edge.m_data, &from, &to});
            }
        }

        FIO_TEMP_DIR dir;
        const std::string lib = s_unzipped(data + "/liberty/sky130hd_tt.lib.gz", dir, "sky130hd_tt.lib");
        const std::string verilog = s_unzipped(data + "/designs/gcd_sky130hd.v.gz", dir, "gcd.v");
        const std::string spef = s_unzipped(data + "/designs/gcd_sky130hd.spef.gz", dir, "gcd.spef");
        // Our model loads a top-level output without a set load with 10 fF
        // (maximum); the reference gets the same load on every output.
        const std::string setup = "read_liberty {" + lib + "}\nread_verilog {" + verilog +
                                  "}\nlink_design gcd\nset_load 0.01 [all_outputs]\nread_spef {" + spef +
                                  "}\nread_sdc {" + data +
                                  "/designs/gcd_sky130hd.sdc}\nset_propagated_clock [all_clocks]\n";
        // The worst path to an output (a register's clock-to-output path)
        // and the worst from an input port other than the clock, with the
        // clock tree written out.
        const std::string checks = "report_checks -format full_clock_expanded -fields {slew cap input_pins} -digits 6 ";
        s_paths = s_parse_paths(s_run_sta(
            dir.write("paths.tcl",
                      setup + checks + "-to [all_outputs]\n" + checks +
                          "-from [get_ports {req_val reset resp_rdy req_msg[*]}] -to [all_registers -data_pins]\n")));
        std::string dcalc = setup;
        for (const STA_PATH& path : s_paths) {
            for (std::size_t i = 1; i < path.points.size(); ++i) {
                const std::string& from = path.points[i - 1].pin;
                const std::string& to = path.points[i].pin;
                const std::string instance = to.substr(0, to.find('/'));
                if (!path.points[i].cell_output || from.rfind(instance + "/", 0) != 0) continue;
                dcalc += "puts {INSTANCE " + instance + "}\nreport_dcalc -from " + from + " -to " + to + " -digits 6\n";
            }
        }
        s_dcalc = s_parse_dcalc(s_run_sta(dir.write("dcalc.tcl", dcalc)));
    }
    static void TearDownTestSuite() {
        s_netlist.reset();
        s_build.reset();
    }
    void SetUp() override {
#ifndef DCALC_STA_PROGRAM
        GTEST_SKIP() << "no reference timer (sta) installed";
#endif
        if (const std::string why = s_missing(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(s_build && s_build->loaded && s_netlist) << (s_build ? s_build->tail() : "");
        ASSERT_TRUE(s_annotated);
        ASSERT_EQ(s_paths.size(), 2u) << "the reference reported no paths";
    }

    // The gcd build's files and the constraints the reference reads.
    static std::string s_missing() {
        const std::string why = dcalc_gcd_missing();
        return why.empty() ? dcalc_test_missing_data({"designs/gcd_sky130hd.sdc"}) : why;
    }

    static const OUR_ARC* graph_arc(const std::string& from, const std::string& to) {
        const auto it = s_graph_arcs.find("gcd/" + from + " gcd/" + to);
        return it == s_graph_arcs.end() ? nullptr : &it->second;
    }
    static std::size_t slot(bool max, bool from_rise, bool to_rise) {
        return (max ? 4u : 0u) + (from_rise ? 0u : 2u) + (to_rise ? 0u : 1u);
    }
    // Our table value (component `comp`, maximum) of the cell arc from -> to
    // for the transition pair, at the transition and load given.
    static float table(const std::string& from, const std::string& to, bool from_rise, bool to_rise, float slew_ns,
                       float load_pf, DCALC_DELAY_COMPONENT_ENUM comp = DELAY_COMPONENT_DELAY) {
        const DCALC_TIMING_MODULES& model = s_build->modules;
        const DCALC_PORT_ID out = model.get_pin_inst_id("gcd/" + to);
        const DCALC_PORT_ID in = model.get_pin_inst_id("gcd/" + from);
        const std::uint8_t bit = from_rise
                                     ? (to_rise ? TAPI_TIMING_EDGE_TRANSITIONS::RR : TAPI_TIMING_EDGE_TRANSITIONS::RF)
                                     : (to_rise ? TAPI_TIMING_EDGE_TRANSITIONS::FR : TAPI_TIMING_EDGE_TRANSITIONS::FF);
        for (DCALC_MODED_EDGE_ITERATOR it(*model.get_pin_instance(out), s_netlist.get(), true); !it.at_end(); ++it) {
            if (it.is_wire_edge() || !(it.get_pin_id() == in)) continue;
            if (!s_netlist->get_edge_transitions(it.get_relative_handle()).has(bit)) continue;
            const DCALC_TIMING_EDGE_DATA* data = s_netlist->get_edge_data(it.get_relative_handle(), 0);
            if (data == nullptr) continue;
            const DCALC_WAVEFORM_TYPE_ENUM wave = to_rise ? DCALC_RISE : DCALC_FALL;
            return data->get(wave).get_reduced_data(comp, DCALC_MAX, slew_ns, load_pf, wave);
        }
        return DCALC_TIMING_DATA_INVALID_VALUE;
    }
    // Our transitions are full-swing ones: the library's, measured between
    // its 20 % and 80 % thresholds (slew derate 1), over 0.6. The reference
    // keeps the library's measure, and so do the SDC's input transitions.
    static constexpr float s_slew_scale = 1.0f / 0.6f;

    static inline std::unique_ptr<DCALC_REAL_BUILD> s_build;
    static inline std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> s_netlist;
    static inline std::vector<DCALC_TIMING_ARC> s_arcs;
    static inline bool s_annotated = false;
    static inline std::multimap<std::string, OUR_ARC> s_graph_arcs;
    static inline std::vector<STA_PATH> s_paths;
    static inline std::map<std::string, STA_DCALC> s_dcalc;
};

}  // namespace

// Each cell arc `report_dcalc` gives for the two paths: our delay and
// output-slew tables evaluated at its input slew and effective load agree
// with its table values within 0.5 %.
TEST_F(DcalcAnnotateSta, TablesAtTheReferenceSlewAndLoadAgree) {
    int compared = 0;
    for (const STA_PATH& path : s_paths) {
        for (std::size_t i = 1; i < path.points.size(); ++i) {
            const STA_POINT& a = path.points[i - 1];
            const STA_POINT& b = path.points[i];
            const auto it = s_dcalc.find(a.pin + (a.rise ? " ^ " : " v ") + b.pin + (b.rise ? " ^" : " v"));
            if (it == s_dcalc.end()) continue;
            const STA_DCALC& r = it->second;
            SCOPED_TRACE(a.pin + " -> " + b.pin);
            const float slew = static_cast<float>(r.slew_ns) * s_slew_scale;
            const float load = static_cast<float>(r.ceff_pf);
            const float delay = table(a.pin, b.pin, a.rise, b.rise, slew, load);
            const float out_slew = table(a.pin, b.pin, a.rise, b.rise, slew, load, DELAY_COMPONENT_SLEW) / s_slew_scale;
            EXPECT_NEAR(delay, r.table_ns, 0.005 * r.table_ns);
            EXPECT_NEAR(out_slew, r.out_slew_table_ns, 0.005 * r.out_slew_table_ns);
            ++compared;
        }
    }
    EXPECT_GE(compared, 18) << "arcs of both paths, clock tree included";
}

// The worst path to an output (clock tree, clock-to-output, 15 gates, the
// output net), arc by arc from the detailed graphs, with our own slews and
// effective loads. The two delay calculations differ in how they reduce an
// RC net to an effective load and in the slews they carry forward, so:
//   - cell arcs agree within 5 %. The part of each gap that comes from the
//     effective load alone, our table at the reference's slew with our load
//     minus its table value, stays within 3 % (the loads within 6 %); the
//     rest comes from the slew at the arc's input, itself the product of
//     the effective loads before it;
//   - net delays agree within 1.5 ps: the reference places the output
//     port's load at the port, we add it to the driver's load only, which
//     gives the largest gap (about 1.3 ps on the output net);
//   - the path total agrees within 2 %, and so does our port-to-port arc.
TEST_F(DcalcAnnotateSta, DelaysAlongTheWorstOutputPathAgree) {
    const STA_PATH& path = s_paths[0];
    ASSERT_GE(path.points.size(), 30u);
    double total_ns = 0;
    for (std::size_t i = 1; i < path.points.size(); ++i) {
        const STA_POINT& a = path.points[i - 1];
        const STA_POINT& b = path.points[i];
        SCOPED_TRACE(a.pin + " -> " + b.pin);
        const OUR_ARC* ours = graph_arc(a.pin, b.pin);
        ASSERT_NE(ours, nullptr);
        const double delay_ns = ours->arc->m_delays[slot(true, a.rise, b.rise)] * 1e9;
        total_ns += delay_ns;
        if (ours->arc->m_type == "NET_RC") {
            EXPECT_FALSE(b.cell_output);
            EXPECT_NEAR(delay_ns, b.delay_ns, 1.5e-3);
            continue;
        }
        ASSERT_TRUE(b.cell_output);
        EXPECT_NEAR(delay_ns, b.delay_ns, 0.05 * b.delay_ns);
        const auto it = s_dcalc.find(a.pin + (a.rise ? " ^ " : " v ") + b.pin + (b.rise ? " ^" : " v"));
        ASSERT_TRUE(it != s_dcalc.end());
        const STA_DCALC& r = it->second;
        const float our_load = ours->to->m_transitions[b.rise ? N::MAX_RISE : N::MAX_FALL].m_c1_pf;
        // Couplings to inner nodes of other nets count on the pin of this net
        // (the net of _414_/Q has 3.3 fF of them), as in the reference.
        const double load_tolerance = 0.06;
        EXPECT_NEAR(our_load, r.ceff_pf, load_tolerance * r.ceff_pf);
        const float at_our_load =
            table(a.pin, b.pin, a.rise, b.rise, static_cast<float>(r.slew_ns) * s_slew_scale, our_load);
        EXPECT_NEAR(at_our_load, r.table_ns, 0.03 * r.table_ns) << "the effective load's part of the gap";
    }
    const double sta_total = path.arrival_ns - path.start_ns;
    EXPECT_NEAR(total_ns, sta_total, 0.02 * sta_total);

    // Our arc from the clock port to the path's end, for the clock's rise.
    const STA_POINT& end = path.points.back();
    const DCALC_TIMING_MODULES& model = s_build->modules;
    const DCALC_TIMING_ARC* arc = nullptr;
    for (const DCALC_TIMING_ARC& candidate : s_arcs) {
        if (candidate.src_pin == model.get_pin_inst_id("gcd/clk") &&
            candidate.dst_pin == model.get_pin_inst_id("gcd/" + end.pin))
            arc = &candidate;
    }
    ASSERT_NE(arc, nullptr) << end.pin;
    const double arc_ns = arc->corners[0].delays[slot(true, true, end.rise)] * 1e9;
    EXPECT_NEAR(arc_ns, sta_total, 0.02 * sta_total);
    EXPECT_GE(arc_ns, total_ns - 1e-6) << "the arc is the worst of its paths";
}
