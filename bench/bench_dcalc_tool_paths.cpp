// The delay-calculation tool's paths whose cost could grow with a block or
// with a session, each in tclsh8.6 children that load the library under test,
// old against new in one run when --baseline_dir names another build's
// libdelay_calc.so (its libplatform_tcl.so beside it is not needed: the
// children load this build's):
//
//   BM_create_netlist_block/N  create_netlist of one block of N instances
//       (`bench_vfx --write_block`, built with sky130hd_tt.lib of the shared
//       data, installed with one corner by this build once, untimed): 10,000,
//       100,000 and 300,000. Each child loads the corner, then times
//       create_netlist alone and the rise of its resident size across it
//       (the netlist object with its netlist). Three children of each
//       library alternate; the row gives their medians (new_ms, netlist_MB,
//       baseline_ms, baseline_netlist_MB) and the growth exponents of time
//       and memory against the size below (1 is linear).
//   BM_flow_repeated/R/N       the README's flow (build, save, install, a
//       corner, a second manager's load_corner, create_netlist,
//       annotate_timing) R = 20 times in one child on a block of N = 2,000
//       instances, every object deleted after each run: the resident size
//       after the first and the last run, and its rise per run over the
//       second half (the first runs fill the allocator's pools), for each
//       library.
//
// --size=N (CI) runs each path once at a size of its own made from N.
//
//     bench_dcalc_tool_paths [--size=N] [--baseline_dir=DIR] [--benchmark_filter=...]

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_user_paths.h"
#include "bench/dd_bench.h"

namespace {

namespace fs = std::filesystem;

std::string s_baseline_lib;

const fs::path& scratch() { return dd_bench_scratch("bench_dcalc_tool_paths"); }

std::string sky130() { return dd_bench_shared_data() + "/liberty/sky130hd_tt.lib.gz"; }

// What every child script begins with: the installed data in the child's
// folder, the packages (its first two arguments), no replay log, and `rss`,
// the resident size in KiB.
constexpr const char* k_preamble = R"TCL(
lassign $argv platform_tcl delay_calc lib size
file mkdir ddb ddb_debug
set env(DD_DDB_DATA_DIR) [file normalize ddb]
set env(DD_DEBUG_DDB_DATA_DIR) [file normalize ddb_debug]
load $platform_tcl Atcl
load $delay_calc Dcalc
dcalc_tool -set_replay_log ""
proc rss {} {
    set f [open /proc/self/status]
    set text [read $f]
    close $f
    regexp {VmRSS:\s+([0-9]+)} $text -> kib
    return $kib
}
)TCL";

// The block "block" built, saved and installed, and a timing database of one
// corner mapping it to its model installed.
constexpr const char* k_build = R"TCL(
set builder [dcalc_tool -create_timing_manager Jadeon]
dcalc_tool $builder-create_netlist_builder block block_common block
dcalc_tool -set_top_module block
dcalc_tool -set_operating_condition tt_025C_1v80
dcalc_tool -read_lib $lib
dcalc_tool -read_verilog block.v
dcalc_tool -read_parasitics block.spef
dcalc_tool -link_design block
dcalc_tool $builder-save_model block
dcalc_tool $builder-install_model block
set f [open corners.txt w]
puts $f "SYN_J300 C6 1000MV 85 block default A block"
close $f
dcalc_tool $builder-create_timing_db
dcalc_tool -create_corner corners.txt
dcalc_tool $builder-install_timing_db
)TCL";

// One create_netlist after the corner is loaded: "CREATE <seconds> <bytes>".
constexpr const char* k_create = R"TCL(
set mgr [dcalc_tool -create_timing_manager Jadeon]
dcalc_tool $mgr-load_corner SYN_J300 C6 1000MV 85 A
set before [rss]
set t0 [clock microseconds]
set netlist [dcalc_tool $mgr-create_netlist block]
set seconds [expr {([clock microseconds] - $t0) / 1e6}]
puts "CREATE $seconds [expr {([rss] - $before) * 1024}]"
)TCL";

// The README's flow `size` times, every object but the context's own (&0)
// deleted after each: "RUN <run> <arcs> <KiB>".
constexpr const char* k_repeat = R"TCL(
for {set run 0} {$run < $size} {incr run} {
    BUILD
    set mgr [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $mgr-load_corner SYN_J300 C6 1000MV 85 A
    set netlist [dcalc_tool $mgr-create_netlist block]
    dcalc_tool $netlist-register_all_pins
    set arcs [dcalc_tool $netlist-annotate_timing]
    set count [llength [dcalc_tool $arcs-get_arcs]]
    foreach object [dcalc_tool -get_objects] { if {$object ne "&0"} { dcalc_tool -delete $object } }
    puts "RUN $run $count [rss]"
    flush stdout
}
)TCL";

// The lines of `output` that begin with `tag`, split into words after it.
std::vector<std::vector<double>> tagged(std::string const& output, std::string const& tag) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first != tag) continue;
        rows.emplace_back();
        for (double value = 0; words >> value;) rows.back().push_back(value);
    }
    return rows;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A folder holding the block of `instances` instances (block.v, block.spef).
bool write_block(benchmark::State& state, fs::path const& dir, std::size_t instances) {
    fs::create_directories(dir);
    DD_CHILD_RUN const written =
        dd_run_child({DD_BENCH_VFX, "--size=" + std::to_string(instances), "--write_block=" + dir.string()});
    return dd_child_succeeded(state, written);
}

DD_CHILD_RUN run_script(fs::path const& script, std::string const& delay_calc, std::size_t size, fs::path const& dir) {
    return dd_run_child({"tclsh8.6", script.string(), DD_PLATFORM_TCL_LIB, delay_calc, sky130(), std::to_string(size)},
                        dd_interpreter_environment(), dir.string());
}

// ---------------------------------------------------------------- create_netlist of one block

void BM_create_netlist_block(benchmark::State& state) {
    auto const instances = std::size_t(state.range(0));
    if (!fs::exists(sky130())) {
        state.SkipWithError(("no shared data: " + sky130() + " is absent").c_str());
        return;
    }
    fs::path const dir = scratch() / ("block_" + std::to_string(instances));
    if (!write_block(state, dir, instances)) return;
    std::ofstream(dir / "build.tcl", std::ios::binary) << k_preamble << k_build;
    std::ofstream(dir / "create.tcl", std::ios::binary) << k_preamble << k_create;
    DD_CHILD_RUN const built = run_script(dir / "build.tcl", DD_DELAY_CALC_LIB, instances, dir);
    if (!dd_child_succeeded(state, built)) return;
    bool const compare = !s_baseline_lib.empty();
    for (auto _ : state) {
        std::vector<double> seconds[2], bytes[2];
        for (int round = 0; round < 3; ++round) {
            for (int old = 0; old < (compare ? 2 : 1); ++old) {
                DD_CHILD_RUN const run =
                    run_script(dir / "create.tcl", old ? s_baseline_lib : DD_DELAY_CALC_LIB, instances, dir);
                if (!dd_child_succeeded(state, run)) return;
                auto const rows = tagged(run.m_output, "CREATE");
                if (rows.size() != 1 || rows[0].size() != 2) {
                    state.SkipWithError("the child printed no CREATE line");
                    return;
                }
                seconds[old].push_back(rows[0][0]);
                bytes[old].push_back(rows[0][1]);
            }
        }
        struct POINT {
            double n, seconds, bytes;
        };
        static std::map<int, POINT> s_below;
        char line[512];
        int used = std::snprintf(line, sizeof line, "ROW create_netlist_block n=%-7zu", instances);
        for (int old = 0; old < (compare ? 2 : 1); ++old) {
            POINT const now{double(instances), median(seconds[old]), median(bytes[old])};
            double growth_time = 0, growth_memory = 0;
            if (auto const below = s_below.find(old); below != s_below.end()) {
                growth_time = dd_growth_exponent(below->second.n, below->second.seconds, now.n, now.seconds);
                growth_memory = dd_growth_exponent(below->second.n, below->second.bytes, now.n, now.bytes);
            }
            s_below[old] = now;
            std::string const prefix = old ? "baseline_" : "";
            state.counters[prefix + "ms"] = now.seconds * 1e3;
            state.counters[prefix + "netlist_MB"] = now.bytes / 1048576.0;
            state.counters[prefix + "growth_time"] = growth_time;
            state.counters[prefix + "growth_memory"] = growth_memory;
            used += std::snprintf(line + used, sizeof line - std::size_t(used),
                                  " | %s %9.1f ms %8.1f MB growth time %5.2f memory %5.2f", old ? "baseline" : "new",
                                  now.seconds * 1e3, now.bytes / 1048576.0, growth_time, growth_memory);
        }
        if (compare) state.counters["ratio"] = median(seconds[0]) / median(seconds[1]);
        state.counters["elements"] = double(instances);
        state.SetIterationTime(median(seconds[0]));
        std::printf("%s\n", line);
        std::fflush(stdout);
    }
}

// ---------------------------------------------------------------- the flow repeated

void BM_flow_repeated(benchmark::State& state) {
    auto const runs = std::size_t(state.range(0));
    auto const instances = std::size_t(state.range(1));
    if (!fs::exists(sky130())) {
        state.SkipWithError(("no shared data: " + sky130() + " is absent").c_str());
        return;
    }
    fs::path const dir = scratch() / ("repeat_" + std::to_string(runs));
    if (!write_block(state, dir, instances)) return;
    std::string repeat = k_repeat;
    repeat.replace(repeat.find("BUILD"), 5, k_build);
    std::ofstream(dir / "repeat.tcl", std::ios::binary) << k_preamble << repeat;
    bool const compare = !s_baseline_lib.empty();
    for (auto _ : state) {
        char line[512];
        int used = std::snprintf(line, sizeof line, "ROW flow_repeated runs=%zu", runs);
        for (int old = 0; old < (compare ? 2 : 1); ++old) {
            DD_CHILD_RUN const run =
                run_script(dir / "repeat.tcl", old ? s_baseline_lib : DD_DELAY_CALC_LIB, runs, dir);
            if (!dd_child_succeeded(state, run)) return;
            auto const rows = tagged(run.m_output, "RUN");
            if (rows.size() != runs || runs < 2) {
                state.SkipWithError("the child did not report every run");
                return;
            }
            auto const mb = [&](std::size_t i) { return rows[i].at(2) / 1024.0; };
            std::size_t const half = runs >= 4 ? runs / 2 : 0;
            double const per_run = (mb(runs - 1) - mb(half)) / double(runs - 1 - half);
            std::string const prefix = old ? "baseline_" : "";
            state.counters[prefix + "first_MB"] = mb(0);
            state.counters[prefix + "last_MB"] = mb(runs - 1);
            state.counters[prefix + "MB_per_run"] = per_run;
            if (!old) state.SetIterationTime(run.m_wall_seconds);
            used += std::snprintf(line + used, sizeof line - std::size_t(used),
                                  " | %s first %.1f MB last %.1f MB, %+.3f MB a run over runs %zu-%zu (%.1f s)",
                                  old ? "baseline" : "new", mb(0), mb(runs - 1), per_run, half + 1, runs,
                                  run.m_wall_seconds);
        }
        std::printf("%s\n", line);
        std::fflush(stdout);
    }
}

void register_rows() {
    bool const ci = dd_bench_detail::g_size != 0;
    auto const n = static_cast<std::int64_t>(dd_bench_size(1));
    using SIZES = std::vector<std::vector<std::int64_t>>;
    auto add = [&](const char* name, void (*fn)(benchmark::State&), SIZES const& sizes) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, fn);
        for (auto const& args : sizes) b->Args(args);
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    std::int64_t const tiny = std::max<std::int64_t>(4, n);
    add("BM_create_netlist_block", BM_create_netlist_block, ci ? SIZES{{tiny}} : SIZES{{10000}, {100000}, {300000}});
    // The runs, then the block's instances.
    add("BM_flow_repeated", BM_flow_repeated, ci ? SIZES{{2, tiny}} : SIZES{{20, 2000}});
}

}  // namespace

int main(int argc, char** argv) {
    std::string const baseline_dir = dd_bench_detail::take_text_option(&argc, argv, "--baseline_dir=");
    if (!baseline_dir.empty()) {
        for (fs::path const& candidate :
             {fs::path(baseline_dir) / "libdelay_calc.so", fs::path(baseline_dir) / "ddb/dcalc/libdelay_calc.so"}) {
            if (fs::exists(candidate)) s_baseline_lib = candidate.string();
        }
        if (s_baseline_lib.empty()) {
            std::fprintf(stderr, "no libdelay_calc.so in %s\n", baseline_dir.c_str());
            return 1;
        }
    }
    if (!dd_bench_detail::take_size_option(&argc, argv)) return 1;
    register_rows();
    return dd_bench_detail::run_benchmarks(&argc, argv);
}
