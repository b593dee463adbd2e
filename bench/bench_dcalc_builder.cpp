// The Liberty build of a whole block, as link_design runs it after
// read_lib, read_verilog and read_parasitics: the Liberty file, the Verilog
// netlist through the front end, the SPEF file and the build into fresh
// common and per-corner models. Beside each, the three readers alone on the
// same inputs (Liberty reader, front end plus stored-text load, SPEF reader):
// the lower bound the build adds its steps to. Inputs:
// - gcd_sky130hd of the shared data (sky130hd_tt.lib, gcd_sky130hd.v with
//   its 1,040 tap cells waived, gcd_sky130hd.spef);
// - the generated block of bench/bench_dcalc_block.h with --size instances
//   (default 100,000) over the same library.
// Both are skipped with a message when the shared data folder is absent.
// Counters: build_ms, the build step alone (link_design benchmarks), and
// peak_MB, the rise of the peak resident memory over the first run of the
// benchmark (models and trees included) against the resident size before it.
//
//     bench_dcalc_builder [--size=N]

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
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
#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_spef_parser.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/vfx/vfx_verific_interface.h"

namespace {

namespace fs = std::filesystem;

const std::string s_data = dd_bench_shared_data();

// The process's scratch folder, removed at exit.
const fs::path& scratch() { return bench_scratch_dir("bench_dcalc_builder"); }

// One design: its three files, top module, operating condition and the
// cells the front end leaves out.
struct DESIGN {
    std::string liberty, verilog, spef, top, op_cond;
    std::vector<std::string> waived;
    bool available() const { return !liberty.empty(); }
};

const std::string s_sky130 = s_data + "/liberty/sky130hd_tt.lib.gz";

const DESIGN& gcd() {
    static const DESIGN s = [] {
        DESIGN d;
        // The repository's data/ carries the library but not the design.
        const std::string verilog = s_data + "/designs/gcd_sky130hd.v.gz";
        const std::string spef = s_data + "/designs/gcd_sky130hd.spef.gz";
        if (!fs::exists(s_sky130) || !fs::exists(verilog) || !fs::exists(spef)) return d;
        d = {s_sky130, verilog, spef, "gcd", "tt_025C_1v80", {"sky130_fd_sc_hd__tapvpwrvgnd_1"}};
        return d;
    }();
    return s;
}

const DESIGN& block() {
    static const DESIGN s = [] {
        DESIGN d;
        if (!fs::exists(s_sky130)) return d;
        const BENCH_DCALC_BLOCK generated = bench_dcalc_block_make(dd_bench_size(100000));
        const std::string verilog = (scratch() / "block.v").string();
        const std::string spef = (scratch() / "block.spef").string();
        std::ofstream(verilog, std::ios::binary) << generated.verilog;
        std::ofstream(spef, std::ios::binary) << generated.spef;
        d = {s_sky130, verilog, spef, "block", "tt_025C_1v80", {}};
        return d;
    }();
    return s;
}

// What one run keeps alive until it is torn down (untimed).
struct RUN {
    std::unique_ptr<DCALC_TIMING_MODULES> modules;
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> pcm;
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> builder;
    std::unique_ptr<DCALC_LIBERTY_DB_MGR> trees[3];
};

// The three readers into three fresh trees.
bool read_inputs(const DESIGN& d, RUN& run, double& /*build_seconds*/) {
    for (auto& tree : run.trees) tree = std::make_unique<DCALC_LIBERTY_DB_MGR>();
    DCALC_LIBERTY_PARSER parser;
    if (!parser.parse_lib_file(*run.trees[0], d.liberty.c_str(), false)) return false;
    std::string text;
    VFX_VERIFIC_INTERFACE::parse_verilog({d.verilog.c_str()}, d.top.c_str(), text, bench_dcalc_pin_table(*run.trees[0]),
                                         false, false, d.waived);
    if (!run.trees[1]->load_parsed_verilog(text)) return false;
    std::string op_cond = d.op_cond, delay_type = "max";
    KTL_HASH_LITE<std::string, float> factors;
    DCALC_SPEF_PARSER spef(d.spef.c_str(), 1.0f, op_cond, delay_type);
    spef.m_decoupling_factors = &factors;
    return spef.parse_file(*run.trees[2]);
}

// read_lib, read_verilog, read_parasitics and link_design on fresh models.
bool link_design(const DESIGN& d, RUN& run, double& build_seconds) {
    run.modules = std::make_unique<DCALC_TIMING_MODULES>("block", "bench", DEV_FAMILY_ENUM{}, d.top);
    run.pcm = std::make_unique<DCALC_PER_CORNER_TIMING_MODULES>();
    run.pcm->m_timing_modules = run.modules.get();
    run.builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(run.pcm.get(), DEV_FAMILY_ENUM{}, false);
    DCALC_TIMING_NETLIST_LIB_DB& b = *run.builder;
    b.m_op_cond = d.op_cond;
    b.m_top_module = d.top;
    if (!b.load_liberty(d.liberty.c_str())) return false;
    b.bit_blast_liberty();
    std::string text;
    VFX_VERIFIC_INTERFACE::parse_verilog({d.verilog.c_str()}, d.top.c_str(), text,
                                         bench_dcalc_pin_table(b.m_liberty_db), false, false, d.waived);
    b.load_parsed_verilog(text);
    if (!b.load_spef(d.spef.c_str())) return false;
    const auto start = std::chrono::steady_clock::now();
    const bool built = b.build(d.top.c_str());
    build_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return built;
}

template <class STEP>
void run_design(benchmark::State& state, const std::string& name, const DESIGN& design, STEP&& step) {
    if (!design.available()) {
        state.SkipWithError("real files absent: sky130hd_tt.lib or the design (DD_SHARED_DATA_DIR)");
        return;
    }
    // The peak of the first run of each benchmark in the process: later
    // runs reuse the heap the first one left behind.
    static std::map<std::string, double> s_first;
    const bool first = s_first.count(name) == 0;
    double base = 0;
    if (first) {
        ::malloc_trim(0);
        base = dd_bench_status_mb("VmRSS:");
        dd_bench_reset_peak();
    }
    double build_seconds = 0;
    for (auto _ : state) {
        RUN run;
        bool ok = false;
        {
            BENCH_QUIET_STDOUT quiet;
            ok = step(design, run, build_seconds);
        }
        if (!ok) {
            state.SkipWithError("the inputs were refused");
            return;
        }
        if (s_first.count(name) == 0) s_first[name] = dd_bench_status_mb("VmHWM:") - base;
        state.PauseTiming();
        run = RUN();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = s_first[name];
    if (build_seconds > 0)
        state.counters["build_ms"] = 1000.0 * build_seconds / static_cast<double>(state.iterations());
}

void BM_link_design_gcd(benchmark::State& s) { run_design(s, "link_design_gcd", gcd(), link_design); }
void BM_readers_gcd(benchmark::State& s) { run_design(s, "readers_gcd", gcd(), read_inputs); }
void BM_link_design_block(benchmark::State& s) { run_design(s, "link_design_block", block(), link_design); }
void BM_readers_block(benchmark::State& s) { run_design(s, "readers_block", block(), read_inputs); }

BENCHMARK(BM_link_design_gcd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_readers_gcd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_link_design_block)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_readers_block)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
