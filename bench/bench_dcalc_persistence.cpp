// Delay-calculation persistence: saving and loading a per-corner model whose
// arc data holds --size arcs (default 200,000, each with a delay and a
// transition table of 7 x 7 breakpoints per transition) in one module,
// beside liblzma alone on the same bytes, so the ratio is read in one run.
//
//   BM_dcalc_save / BM_lzma_compress           whole save (stream + LZMA + file) vs. LZMA alone (one thread)
//   BM_dcalc_load / BM_lzma_decompress         whole load (file + LZMA + objects) vs. LZMA alone (one thread)
//   BM_lzma_mt_compress / _decompress         LZMA alone with the archives' multithreaded coders and
//                                              threads: the like-for-like baseline of save and load
//   BM_dcalc_save_plain / BM_dcalc_load_plain  an uncompressed archive
//   BM_dcalc_block_save_install                save_model then install_model (with common and debug
//                                              archives) of the generated block of
//                                              bench/bench_dcalc_block.h with --instances=N (default
//                                              5,000, or --size when smaller) over sky130hd_tt.lib, built once untimed; one
//                                              iteration, the two steps' seconds as counters. Skipped
//                                              when the shared data folder is absent.
//
// LZMA runs at preset 3, the preset of the model archives; bytes processed
// are the stream's.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_dcalc_block.h"
#include "bench/bench_dcalc_build_util.h"
#include "bench/bench_pdb_archive.h"
#include "bench/dd_bench.h"
#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_mgr.h"
#include "platform/ksym/ksym.h"
#include "platform/vfx/vfx_verific_interface.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

namespace BENCH_DCALC_PERSISTENCE {

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
constexpr PDB_XFR_PTR_FUNC CORNER_XFR = &pdb_xfr_ptr_func<SEGMENT, DCALC_PER_CORNER_TIMING_MODULES>;
constexpr int TABLE = 7;

std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> make_corner(std::size_t n) {
    auto corner = std::make_unique<DCALC_PER_CORNER_TIMING_MODULES>();
    corner->m_model_name = "bench_slow";
    corner->m_common_model_name = "bench";
    corner->m_common_model_key = "bench-key";
    corner->m_vcc = 0.8f;
    DCALC_PER_CORNER_TIMING_ARCS* arcs =
        &corner->m_per_corner_timing_arcs.insert_impl(0, DCALC_PER_CORNER_TIMING_ARCS()).first->second;
    std::vector<float> index1, index2, values(TABLE * TABLE);
    for (int i = 0; i < TABLE; ++i) {
        index1.push_back(0.01f * float(i + 1));
        index2.push_back(0.002f * float(i + 1));
    }
    for (std::size_t slot = 0; slot < n; ++slot) {
        for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
            for (const DCALC_DELAY_COMPONENT_ENUM comp : {DELAY_COMPONENT_DELAY, DELAY_COMPONENT_SLEW}) {
                for (int v = 0; v < TABLE * TABLE; ++v) {
                    // Distinct tables: each arc scales its values by a step above the sharing tolerance.
                    values[v] = 0.01f * float(v + 1) * (1.0f + 1e-4f * float(slot)) + (rf == DCALC_FALL ? 0.5f : 0.0f) +
                                (comp == DELAY_COMPONENT_SLEW ? 0.25f : 0.0f);
                }
                DCALC_TIMING_DELAY_LIB_ARRAY table;
                table.set_lib_delay(index1, index2, values);
                DCALC_USE_FOR_COMP_MIN_MAX use;
                use.comp = comp;
                arcs->set_templated_delay_data(arcs->m_edge_data, static_cast<int>(slot), &table, rf, use);
            }
        }
    }
    return corner;
}

struct CORNER_TREE {
    using ROOT = DCALC_PER_CORNER_TIMING_MODULES;
    static constexpr PDB_XFR_PTR_FUNC XFR = CORNER_XFR;
    static constexpr const char* EXTENSION = ".ddb";
    static constexpr const char* ITEM = "arc";
    static constexpr const char* NAME = "bench_dcalc_persistence";
    static std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> make(std::size_t n) { return make_corner(n); }
};
using BENCH = DD_PDB_ARCHIVE_BENCH<CORNER_TREE>;

void BM_dcalc_save(benchmark::State& state) { BENCH::run_save(state, CLW_COMPRESSION_LZMA); }
void BM_dcalc_load(benchmark::State& state) { BENCH::run_load(state, CLW_COMPRESSION_LZMA); }
void BM_dcalc_save_plain(benchmark::State& state) { BENCH::run_save(state, CLW_COMPRESSION_NONE); }
void BM_dcalc_load_plain(benchmark::State& state) { BENCH::run_load(state, CLW_COMPRESSION_NONE); }
void BM_lzma_compress(benchmark::State& state) { BENCH::run_lzma_compress(state); }
void BM_lzma_decompress(benchmark::State& state) { BENCH::run_lzma_decompress(state); }
void BM_lzma_mt_compress(benchmark::State& state) { BENCH::run_lzma_compress(state, true); }
void BM_lzma_mt_decompress(benchmark::State& state) { BENCH::run_lzma_decompress(state, true); }

std::size_t g_instances = 5000;

// The generated block's model "blk0" with its common model, built once in a
// manager whose installed-model folders are in the scratch folder; null
// when the library is absent or the build fails.
DCALC_TIMING_NETLIST_MANAGER_IMPL* block_manager() {
    static DCALC_TIMING_NETLIST_MANAGER_IMPL* s_manager = []() -> DCALC_TIMING_NETLIST_MANAGER_IMPL* {
        namespace fs = std::filesystem;
        const std::string liberty = dd_bench_shared_data() + "/liberty/sky130hd_tt.lib.gz";
        if (!fs::exists(liberty)) return nullptr;
        const fs::path& dir = bench_scratch_dir("bench_dcalc_persistence");
        fs::create_directories(dir / "ddb");
        fs::create_directories(dir / "ddb_debug");
        setenv("DD_DDB_DATA_DIR", (dir / "ddb").c_str(), 1);
        setenv("DD_DEBUG_DDB_DATA_DIR", (dir / "ddb_debug").c_str(), 1);
        const BENCH_DCALC_BLOCK generated = bench_dcalc_block_make(g_instances);
        const std::string verilog = (dir / "block.v").string();
        const std::string spef = (dir / "block.spef").string();
        std::ofstream(verilog, std::ios::binary) << generated.verilog;
        std::ofstream(spef, std::ios::binary) << generated.spef;

        BENCH_QUIET_STDOUT quiet;
        // Kept to the end of the process, as the tool keeps its models.
        auto* manager = new DCALC_TIMING_NETLIST_MANAGER_IMPL(DEV_FAMILY_JADEON);
        auto* common =
            manager->create_common_timing_model("blk_common", "blk0", KSYM::use(bcm_namespace(), "block"), "bench");
        auto* model = manager->create_timing_model("blk0", "blk_common", common->get_built_model_key());
        model->m_timing_modules = common;
        DCALC_TIMING_NETLIST_LIB_DB builder(model, DEV_FAMILY_JADEON, false);
        builder.m_op_cond = "tt_025C_1v80";
        builder.m_top_module = "block";
        if (!builder.load_liberty(liberty.c_str())) return nullptr;
        builder.bit_blast_liberty();
        std::string text;
        VFX_VERIFIC_INTERFACE::parse_verilog({verilog.c_str()}, "block", text,
                                             bench_dcalc_pin_table(builder.m_liberty_db), false, false, {});
        builder.load_parsed_verilog(text);
        if (!builder.load_spef(spef.c_str()) || !builder.build("block")) return nullptr;
        return manager;
    }();
    return s_manager;
}

void BM_dcalc_block_save_install(benchmark::State& state) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL* manager = block_manager();
    if (manager == nullptr) {
        state.SkipWithError("the shared data folder or its sky130hd_tt.lib.gz is absent");
        return;
    }
    const std::string base = (bench_scratch_dir("bench_dcalc_persistence") / "saved").string();
    double save_s = 0;
    double install_s = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        manager->save_model("blk0", true, true, base.c_str(), (base + "_common").c_str());
        const auto t1 = std::chrono::steady_clock::now();
        manager->install_model("blk0", true, true);
        const auto t2 = std::chrono::steady_clock::now();
        save_s += std::chrono::duration<double>(t1 - t0).count();
        install_s += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["instances"] = static_cast<double>(g_instances);
    state.counters["save_s"] = save_s / static_cast<double>(state.iterations());
    state.counters["install_s"] = install_s / static_cast<double>(state.iterations());
}

BENCHMARK(BM_dcalc_save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_compress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_dcalc_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_decompress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_mt_compress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_mt_decompress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_dcalc_save_plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_dcalc_load_plain)->Unit(benchmark::kMillisecond)->UseRealTime();
// One save and install: a later one would find the archives this one wrote.
BENCHMARK(BM_dcalc_block_save_install)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace BENCH_DCALC_PERSISTENCE

int main(int argc, char** argv) {
    const std::string instances = dd_bench_detail::take_text_option(&argc, argv, "--instances=");
    if (!instances.empty() &&
        !dd_bench_detail::parse_size_value(instances.c_str(), BENCH_DCALC_PERSISTENCE::g_instances)) {
        std::fprintf(stderr, "%s: bad value for --instances: %s\n", argv[0], instances.c_str());
        return 1;
    }
    if (!dd_bench_detail::take_size_option(&argc, argv)) return 1;
    // A tiny run (CI's --size) makes a block of that many instances too.
    if (instances.empty() && dd_bench_detail::g_size != 0) {
        BENCH_DCALC_PERSISTENCE::g_instances = std::min<std::size_t>(dd_bench_detail::g_size, 5000);
    }
    return dd_bench_detail::run_benchmarks(&argc, argv);
}
