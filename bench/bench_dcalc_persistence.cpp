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
//
// LZMA runs at preset 3, the preset of the model archives; bytes processed
// are the stream's.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_pdb_archive.h"
#include "bench/dd_bench.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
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

BENCHMARK(BM_dcalc_save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_compress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_dcalc_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_decompress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_mt_compress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_mt_decompress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_dcalc_save_plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_dcalc_load_plain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace BENCH_DCALC_PERSISTENCE

DD_BENCH_MAIN();
