// Timing annotation of a whole block: annotate_timing of a netlist over the
// generated block of bench/bench_dcalc_block.h (--size instances, default
// 100,000, built once with sky130hd_tt.lib.gz of the shared data, every
// top-level port registered) over 1 and 4 corners. Beside it, the lower
// bound: a plain levelised propagation over the same full graph, cell-arc
// delay tables and Elmore net delays (ln 2 x Elmore), one arrival and one
// transition per pin and corner, without modes, corner records, timing points
// or detailed graphs. Skipped with a message when the shared data folder is
// absent.
// Counters: arcs_per_s (the arcs the run returns), edges_per_s (graph edges
// walked per second, both benchmarks) and peak_MB (rise of the peak resident
// memory over the first run against the resident size before it).
//
// --dump_arcs=FILE writes, instead of timing, every arc that annotate_timing
// returns over 1 and then 2 corners, in the order returned, each delay as a
// hexadecimal float, and on blocks of at most 2,000 instances also with
// detailed graphs (their node and arc counts; the graphs of larger blocks
// take too long to build for a quick dump): two builds' files are equal
// exactly when their values are.
//
//     bench_dcalc_annotate [--size=N] [--dump_arcs=FILE]

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_dcalc_block.h"
#include "bench/bench_dcalc_build_util.h"
#include "bench/dd_bench.h"
#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/vfx/vfx_verific_interface.h"

namespace {

namespace fs = std::filesystem;

const std::string s_data = dd_bench_shared_data();
const std::string s_sky130 = s_data + "/liberty/sky130hd_tt.lib.gz";

// The generated block, built once per process; null without the library.
struct BLOCK {
    std::unique_ptr<DCALC_TIMING_MODULES> modules;
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> pcm;
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> builder;
};

const BLOCK* block() {
    static const std::unique_ptr<BLOCK> s_block = []() -> std::unique_ptr<BLOCK> {
        if (!fs::exists(s_sky130)) return nullptr;
        const FIO_TEMP_DIR dir("bench_dcalc_annotate");
        const BENCH_DCALC_BLOCK generated = bench_dcalc_block_make(dd_bench_size(100000));
        const std::string verilog = (dir / "block.v").string(), spef = (dir / "block.spef").string();
        std::ofstream(verilog, std::ios::binary) << generated.verilog;
        std::ofstream(spef, std::ios::binary) << generated.spef;
        auto b = std::make_unique<BLOCK>();
        b->modules = std::make_unique<DCALC_TIMING_MODULES>("block", "bench", DEV_FAMILY_ENUM{}, "block");
        b->pcm = std::make_unique<DCALC_PER_CORNER_TIMING_MODULES>();
        b->pcm->m_timing_modules = b->modules.get();
        b->builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(b->pcm.get(), DEV_FAMILY_ENUM{}, false);
        DCALC_TIMING_NETLIST_LIB_DB& builder = *b->builder;
        builder.m_op_cond = "tt_025C_1v80";
        builder.m_top_module = "block";
        bool ok = false;
        {
            BENCH_QUIET_STDOUT quiet;
            ok = builder.load_liberty(s_sky130.c_str());
            builder.bit_blast_liberty();
            std::string text;
            VFX_VERIFIC_INTERFACE::parse_verilog({verilog.c_str()}, "block", text,
                                                 bench_dcalc_pin_table(builder.m_liberty_db), false, false, {});
            builder.load_parsed_verilog(text);
            ok = ok && builder.load_spef(spef.c_str()) && builder.build("block");
        }
        return ok ? std::move(b) : nullptr;
    }();
    return s_block.get();
}

std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> make_netlist(const BLOCK& b, int corners) {
    auto netlist = std::make_unique<DCALC_TIMING_NETLIST_IMPL>(b.pcm.get(), nullptr);
    for (int c = 1; c < corners; ++c) netlist->append_corner(b.pcm.get(), nullptr);
    netlist->register_all_pins();
    return netlist;
}

// The lower bound: Kahn levelisation over the propagating edges, then per
// pin and corner the latest arrival and its transition; a cell arc adds its
// table delay at the input transition and the net's total load, a net edge
// ln 2 times its Elmore value. Returns the edges walked.
std::size_t levelised_propagation(const DCALC_TIMING_NETLIST_IMPL& netlist, int corners) {
    const DCALC_TIMING_MODULES& model = *netlist.m_timing_modules;
    const int n = model.get_num_pin_instances();
    const auto propagating = [&](const DCALC_MODED_EDGE_ITERATOR& it) {
        return DCALC_TIMING_NETLIST_IMPL::is_propagating_edge(it.get_edge_info().m_timing_type);
    };
    std::vector<int> fanins(static_cast<std::size_t>(n), 0);
    for (int p = 0; p < n; ++p) {
        for (DCALC_MODED_EDGE_ITERATOR it(*model.get_pin_instance(DCALC_PORT_ID(p)), &netlist, false); !it.at_end();
             ++it) {
            if (propagating(it)) ++fanins[static_cast<std::size_t>(it.get_pin_id().get_int_data())];
        }
    }
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n));
    for (int p = 0; p < n; ++p) {
        if (fanins[static_cast<std::size_t>(p)] == 0) order.push_back(p);
    }
    const std::size_t stride = static_cast<std::size_t>(corners);
    std::vector<float> arrival(static_cast<std::size_t>(n) * stride, 0.0f);
    std::vector<float> transition(static_cast<std::size_t>(n) * stride, 0.05f);
    std::size_t walked = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int p = order[i];
        const DCALC_TIMING_PIN_HANDLE& pin = *model.get_pin_instance(DCALC_PORT_ID(p));
        for (DCALC_MODED_EDGE_ITERATOR it(pin, &netlist, false); !it.at_end(); ++it) {
            if (!propagating(it)) continue;
            ++walked;
            const int q = it.get_pin_id().get_int_data();
            for (int c = 0; c < corners; ++c) {
                const std::size_t from = static_cast<std::size_t>(p) * stride + static_cast<std::size_t>(c);
                const std::size_t to = static_cast<std::size_t>(q) * stride + static_cast<std::size_t>(c);
                float delay = 0.0f, slew = transition[from];
                if (it.is_wire_edge()) {
                    if (pin.m_net_id >= 0) {
                        const float e = netlist.get_net_manager(c).get_elmore_value(
                            pin.m_net_id, pin.m_pin_inst_id, it.get_pin_id(), DCALC_MAX, DCALC_RISE, &netlist, c, 0);
                        if (std::isfinite(e) && e > 0.0f) delay = 0.6931472f * e;
                    }
                } else if (const DCALC_TIMING_EDGE_DATA* data = netlist.get_edge_data(it.get_relative_handle(), c)) {
                    DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> load;
                    const int net = it.get_pin().m_net_id;
                    if (net >= 0)
                        netlist.m_corners[static_cast<std::size_t>(c)].m_per_corner_modules->get_net_cap(net, load);
                    for (const auto& [tag, value] : data->m_waveforms[DCALC_RISE].m_delays) {
                        float v = 0.0f;
                        value->get(v, transition[from], load[2], DCALC_MAX, DCALC_RISE, tag.comp);
                        if (tag.comp == DELAY_COMPONENT_DELAY) delay = v;
                        if (tag.comp == DELAY_COMPONENT_SLEW) slew = v;
                    }
                }
                if (arrival[from] + delay >= arrival[to]) {
                    arrival[to] = arrival[from] + delay;
                    transition[to] = slew;
                }
            }
            if (--fanins[static_cast<std::size_t>(q)] == 0) order.push_back(q);
        }
    }
    benchmark::DoNotOptimize(arrival.data());
    return walked;
}

void run(benchmark::State& state, const std::string& name, bool lower_bound) {
    const BLOCK* b = block();
    if (b == nullptr) {
        state.SkipWithError("shared data absent or the block did not build: no sky130hd_tt.lib");
        return;
    }
    const int corners = static_cast<int>(state.range(0));
    static std::map<std::string, double> s_first;
    const std::string key = name + std::to_string(corners);
    double base = 0;
    if (s_first.count(key) == 0) {
        ::malloc_trim(0);
        base = dd_bench_status_mb("VmRSS:");
        dd_bench_reset_peak();
    }
    std::size_t arcs = 0, edges = 0;
    for (auto _ : state) {
        std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist = make_netlist(*b, corners);
        if (lower_bound) {
            edges += levelised_propagation(*netlist, corners);
        } else {
            std::vector<DCALC_TIMING_ARC> out;
            BENCH_QUIET_STDOUT quiet;
            netlist->annotate_timing(out, false);
            arcs += out.size();
            edges += static_cast<std::size_t>(b->modules->get_full_graph().get_num_edge_slots());
        }
        if (s_first.count(key) == 0) s_first[key] = dd_bench_status_mb("VmHWM:") - base;
        state.PauseTiming();
        netlist.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = s_first[key];
    state.counters["edges_per_s"] = benchmark::Counter(static_cast<double>(edges), benchmark::Counter::kIsRate);
    if (!lower_bound) {
        state.counters["arcs_per_s"] = benchmark::Counter(static_cast<double>(arcs), benchmark::Counter::kIsRate);
    }
}

void BM_annotate_timing(benchmark::State& s) { run(s, "annotate", false); }
void BM_levelised_lower_bound(benchmark::State& s) { run(s, "lower_bound", true); }

BENCHMARK(BM_annotate_timing)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_levelised_lower_bound)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Every arc's values, exactly (see --dump_arcs above); false when the block
// did not build or the file cannot be written.
bool dump_arcs(const std::string& file) {
    const BLOCK* b = block();
    if (b == nullptr) return false;
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr) return false;
    for (const bool detailed : {false, true}) {
        if (detailed && dd_bench_size(100000) > 2000) break;
        for (const int corners : {1, 2}) {
            std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist = make_netlist(*b, corners);
            std::vector<DCALC_TIMING_ARC> arcs;
            {
                BENCH_QUIET_STDOUT quiet;
                netlist->annotate_timing(arcs, detailed);
            }
            std::fprintf(out, "== corners %d detailed %d arcs %zu\n", corners, detailed ? 1 : 0, arcs.size());
            for (const DCALC_TIMING_ARC& arc : arcs) {
                std::fprintf(out, "%d %d %d %u", arc.src_pin.get_int_data(), arc.dst_pin.get_int_data(),
                             static_cast<int>(arc.timing_type), static_cast<unsigned>(arc.transitions.get_bits()));
                for (const DCALC_TIMING_ARC::CORNER_INFO& corner : arc.corners) {
                    for (std::size_t k = 0; k < 8; ++k) std::fprintf(out, " %a", static_cast<double>(corner.delays[k]));
                    if (corner.detailed_graph.m_graph) {
                        const auto& graph = corner.detailed_graph.m_graph->m_graph;
                        std::fprintf(out, " graph %zu %zu", graph.get_nodes().size(), graph.get_edges().size());
                    }
                }
                std::fprintf(out, "\n");
            }
        }
    }
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dump = dd_bench_detail::take_text_option(&argc, argv, "--dump_arcs=");
    if (!dd_bench_detail::take_size_option(&argc, argv)) return 1;
    if (!dump.empty()) return dump_arcs(dump) ? 0 : 1;
    return dd_bench_detail::run_benchmarks(&argc, argv);
}
