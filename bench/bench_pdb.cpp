// Persistence: saving and loading a graph of N small objects with references,
// beside liblzma alone on the same bytes, so the ratio is read in one run.
//
//   BM_pdb_save / BM_lzma_compress       whole save (stream + LZMA + file) vs. LZMA alone (one thread)
//   BM_pdb_load / BM_lzma_decompress     whole load (file + LZMA + objects) vs. LZMA alone (one thread)
//   BM_lzma_mt_compress / _decompress    LZMA alone with the archives' multithreaded coders and
//                                        threads: the like-for-like baseline of save and load
//   BM_pdb_stream_write / _read          the stream alone, in memory
//   BM_pdb_save_plain / BM_pdb_load_plain an uncompressed archive
//
// LZMA runs at preset 3, the preset of the project-database models; the
// counters give the stream's and the archive's bytes per object.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_pdb_archive.h"
#include "bench/dd_bench.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_thunk.h"

namespace BENCH_PDB {

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

// An atom-sized record: two values and two links.
struct ITEM : PDB_OBJECT {
    std::int32_t m_id = 0;
    std::int32_t m_weight = 0;
    ITEM* m_next = nullptr;
    ITEM* m_other = nullptr;

    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_id);
        PDB_XFR_MEMBER(segment, m_weight);
        PDB_XFR_MEMBER(segment, m_next);
        PDB_XFR_MEMBER(segment, m_other);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<ITEM> s_thunk;
};
const PDB_CLASS_THUNK<ITEM> ITEM::s_thunk(&ITEM::s_thunk, 0xBE4C0001u, false, false, typeid(ITEM), sizeof(ITEM),
                                          "BENCH", "bench/bench_pdb", __LINE__);

// Owns its items, listed in a collection of references.
struct GRAPH : PDB_OBJECT {
    std::vector<ITEM*> m_items;

    GRAPH() = default;
    GRAPH(const GRAPH&) = delete;
    GRAPH& operator=(const GRAPH&) = delete;
    ~GRAPH() {
        for (ITEM* item : m_items) delete item;
    }
    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_items);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<GRAPH> s_thunk;
};
const PDB_CLASS_THUNK<GRAPH> GRAPH::s_thunk(&GRAPH::s_thunk, 0xBE4C0002u, false, false, typeid(GRAPH), sizeof(GRAPH),
                                            "BENCH", "bench/bench_pdb", __LINE__);

constexpr PDB_XFR_PTR_FUNC GRAPH_XFR = &pdb_xfr_ptr_func<SEGMENT, GRAPH>;

std::unique_ptr<GRAPH> make_graph(std::size_t n) {
    auto graph = std::make_unique<GRAPH>();
    graph->m_items.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        graph->m_items[i] = new ITEM;
        graph->m_items[i]->m_id = static_cast<std::int32_t>(i);
        graph->m_items[i]->m_weight = static_cast<std::int32_t>((i * 2654435761u) % 1000);
    }
    for (std::size_t i = 0; i < n; ++i) {
        graph->m_items[i]->m_next = i + 1 < n ? graph->m_items[i + 1] : nullptr;
        graph->m_items[i]->m_other = graph->m_items[(i * 7919) % n];
    }
    return graph;
}

struct GRAPH_TREE {
    using ROOT = GRAPH;
    static constexpr PDB_XFR_PTR_FUNC XFR = GRAPH_XFR;
    static constexpr const char* EXTENSION = ".cdb";
    static constexpr const char* ITEM = "object";
    static constexpr const char* NAME = "bench_pdb";
    static std::unique_ptr<GRAPH> make(std::size_t n) { return make_graph(n); }
};
using BENCH = DD_PDB_ARCHIVE_BENCH<GRAPH_TREE>;

void BM_pdb_save(benchmark::State& state) { BENCH::run_save(state, CLW_COMPRESSION_LZMA); }
void BM_pdb_load(benchmark::State& state) { BENCH::run_load(state, CLW_COMPRESSION_LZMA); }
void BM_pdb_save_plain(benchmark::State& state) { BENCH::run_save(state, CLW_COMPRESSION_NONE); }
void BM_pdb_load_plain(benchmark::State& state) { BENCH::run_load(state, CLW_COMPRESSION_NONE); }
void BM_lzma_compress(benchmark::State& state) { BENCH::run_lzma_compress(state); }
void BM_lzma_decompress(benchmark::State& state) { BENCH::run_lzma_decompress(state); }
void BM_lzma_mt_compress(benchmark::State& state) { BENCH::run_lzma_compress(state, true); }
void BM_lzma_mt_decompress(benchmark::State& state) { BENCH::run_lzma_decompress(state, true); }

void BM_pdb_stream_write(benchmark::State& state) {
    const BENCH& b = BENCH::get();
    for (auto _ : state) {
        PDB_SEGMENT writer(false, "bench");
        void* root = b.m_root.get();
        writer.run(GRAPH_XFR, root);
        benchmark::DoNotOptimize(writer.take_payload().data());
    }
    b.set_counters(state, b.m_stream.size());
}

void BM_pdb_stream_read(benchmark::State& state) {
    const BENCH& b = BENCH::get();
    for (auto _ : state) {
        void* root = nullptr;
        {
            PDB_SEGMENT reader(b.m_stream.data(), b.m_stream.size(), false, nullptr, "bench");
            reader.run(GRAPH_XFR, root);
        }
        state.PauseTiming();
        delete static_cast<GRAPH*>(root);
        state.ResumeTiming();
    }
    b.set_counters(state, b.m_stream.size());
}

BENCHMARK(BM_pdb_save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_compress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pdb_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_decompress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_mt_compress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_mt_decompress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pdb_stream_write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pdb_stream_read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pdb_save_plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pdb_load_plain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace BENCH_PDB

DD_BENCH_MAIN();
