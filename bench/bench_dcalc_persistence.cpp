// Delay-calculation persistence: saving and loading a per-corner model whose
// arc data holds --size arcs (default 200,000, each with a delay and a
// transition table of 7 x 7 breakpoints per transition) in one module,
// beside liblzma alone on the same bytes, so the ratio is read in one run.
//
//   BM_dcalc_save / BM_lzma_compress           whole save (stream + LZMA + file) vs. LZMA alone
//   BM_dcalc_load / BM_lzma_decompress         whole load (file + LZMA + objects) vs. LZMA alone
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
constexpr int PRESET = 3;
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

struct FIXTURE {
    std::size_t n;
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> corner;
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> compressed;
    std::string base;

    static FIXTURE& get() {
        static FIXTURE s_fixture;
        return s_fixture;
    }

  private:
    FIXTURE() : n(dd_bench_size(200000)), corner(make_corner(n)) {
        PDB_SEGMENT writer(false, "bench");
        void* root = corner.get();
        writer.run(CORNER_XFR, root);
        stream = writer.take_payload();
        compressed = pdb_lzma_compress(stream.data(), stream.size(), PRESET);
        base = "/tmp/bench_dcalc_persistence_" + std::to_string(::getpid());
    }
};

std::size_t file_size(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size < 0 ? 0 : static_cast<std::size_t>(size);
}

void set_counters(benchmark::State& state, std::size_t stored) {
    const FIXTURE& f = FIXTURE::get();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * f.n));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.stream.size()));
    state.counters["stream_bytes_per_arc"] = double(f.stream.size()) / double(f.n);
    state.counters["stored_bytes_per_arc"] = double(stored) / double(f.n);
}

void save(const std::string& base, CLW_COMPRESSION_TYPE type) {
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    pdb_write_ptr(archive, "", ".ddb", CORNER_XFR, FIXTURE::get().corner.get(), 32768, PRESET, type);
    archive.close();
}

DCALC_PER_CORNER_TIMING_MODULES* load(const std::string& base) {
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    DCALC_PER_CORNER_TIMING_MODULES* corner = nullptr;
    pdb_read_ptr(archive, "", ".ddb", CORNER_XFR, corner);
    archive.close();
    return corner;
}

void run_save(benchmark::State& state, CLW_COMPRESSION_TYPE type) {
    const FIXTURE& f = FIXTURE::get();
    for (auto _ : state) save(f.base, type);
    set_counters(state, file_size(f.base + ".ddb"));
    std::remove((f.base + ".ddb").c_str());
}

void run_load(benchmark::State& state, CLW_COMPRESSION_TYPE type) {
    const FIXTURE& f = FIXTURE::get();
    save(f.base, type);
    for (auto _ : state) {
        DCALC_PER_CORNER_TIMING_MODULES* corner = load(f.base);
        state.PauseTiming();
        delete corner;
        state.ResumeTiming();
    }
    set_counters(state, file_size(f.base + ".ddb"));
    std::remove((f.base + ".ddb").c_str());
}

void BM_dcalc_save(benchmark::State& state) { run_save(state, CLW_COMPRESSION_LZMA); }
void BM_dcalc_load(benchmark::State& state) { run_load(state, CLW_COMPRESSION_LZMA); }
void BM_dcalc_save_plain(benchmark::State& state) { run_save(state, CLW_COMPRESSION_NONE); }
void BM_dcalc_load_plain(benchmark::State& state) { run_load(state, CLW_COMPRESSION_NONE); }

void BM_lzma_compress(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> out = pdb_lzma_compress(f.stream.data(), f.stream.size(), PRESET);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    set_counters(state, size);
}

void BM_lzma_decompress(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    for (auto _ : state) {
        const std::vector<std::uint8_t> out =
            pdb_lzma_decompress(f.compressed.data(), f.compressed.size(), f.stream.size());
        benchmark::DoNotOptimize(out.data());
    }
    set_counters(state, f.compressed.size());
}

BENCHMARK(BM_dcalc_save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_compress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_dcalc_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_decompress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_dcalc_save_plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_dcalc_load_plain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace BENCH_DCALC_PERSISTENCE

DD_BENCH_MAIN();
