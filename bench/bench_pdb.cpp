// Persistence: saving and loading a graph of N small objects with references,
// beside liblzma alone on the same bytes, so the ratio is read in one run.
//
//   BM_pdb_save / BM_lzma_compress       whole save (stream + LZMA + file) vs. LZMA alone
//   BM_pdb_load / BM_lzma_decompress     whole load (file + LZMA + objects) vs. LZMA alone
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

#include "bench/dd_bench.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_thunk.h"

namespace BENCH_PDB {

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
constexpr int PRESET = 3;

// An atom-sized record: two values and two links.
struct ITEM : PDB_OBJECT {
    std::int32_t m_id = 0;
    std::int32_t m_weight = 0;
    ITEM* m_next = nullptr;
    ITEM* m_other = nullptr;

    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("m_id", __LINE__);
        segment.xfr_int32(&m_id);
        segment.set_member("m_weight", __LINE__);
        segment.xfr_int32(&m_weight);
        segment.set_member("m_next", __LINE__);
        segment.xfr_ptr(m_next, s_thunk);
        segment.set_member("m_other", __LINE__);
        segment.xfr_ptr(m_other, s_thunk);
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
        segment.set_member("m_items", __LINE__);
        m_items << segment;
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

// One graph per run, and its stream.
struct FIXTURE {
    std::size_t n;
    std::unique_ptr<GRAPH> graph;
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> compressed;
    std::string base;

    static FIXTURE& get() {
        static FIXTURE s_fixture;
        return s_fixture;
    }

  private:
    FIXTURE() : n(dd_bench_size(200000)), graph(make_graph(n)) {
        PDB_SEGMENT writer(false, "bench");
        void* root = graph.get();
        writer.run(GRAPH_XFR, root);
        stream = writer.take_payload();
        compressed = pdb_lzma_compress(stream.data(), stream.size(), PRESET);
        base = "/tmp/bench_pdb_" + std::to_string(::getpid());
    }
};

void set_counters(benchmark::State& state, std::size_t stored) {
    const FIXTURE& f = FIXTURE::get();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * f.n));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.stream.size()));
    state.counters["stream_bytes_per_object"] = double(f.stream.size()) / double(f.n);
    state.counters["stored_bytes_per_object"] = double(stored) / double(f.n);
}

std::size_t file_size(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size < 0 ? 0 : static_cast<std::size_t>(size);
}

void save(const std::string& base, CLW_COMPRESSION_TYPE type) {
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    pdb_write_ptr(archive, "", ".cdb", GRAPH_XFR, FIXTURE::get().graph.get(), 32768, PRESET, type);
    archive.close();
}

GRAPH* load(const std::string& base) {
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    GRAPH* graph = nullptr;
    pdb_read_ptr(archive, "", ".cdb", GRAPH_XFR, graph);
    archive.close();
    return graph;
}

void BM_pdb_save(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    for (auto _ : state) save(f.base, CLW_COMPRESSION_LZMA);
    set_counters(state, file_size(f.base + ".cdb"));
    std::remove((f.base + ".cdb").c_str());
}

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

void BM_pdb_load(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    save(f.base, CLW_COMPRESSION_LZMA);
    for (auto _ : state) {
        GRAPH* graph = load(f.base);
        state.PauseTiming();
        delete graph;
        state.ResumeTiming();
    }
    set_counters(state, file_size(f.base + ".cdb"));
    std::remove((f.base + ".cdb").c_str());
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

void BM_pdb_stream_write(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    for (auto _ : state) {
        PDB_SEGMENT writer(false, "bench");
        void* root = f.graph.get();
        writer.run(GRAPH_XFR, root);
        benchmark::DoNotOptimize(writer.take_payload().data());
    }
    set_counters(state, f.stream.size());
}

void BM_pdb_stream_read(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    for (auto _ : state) {
        void* root = nullptr;
        {
            PDB_SEGMENT reader(f.stream.data(), f.stream.size(), false, nullptr, "bench");
            reader.run(GRAPH_XFR, root);
        }
        state.PauseTiming();
        delete static_cast<GRAPH*>(root);
        state.ResumeTiming();
    }
    set_counters(state, f.stream.size());
}

void BM_pdb_save_plain(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    for (auto _ : state) save(f.base, CLW_COMPRESSION_NONE);
    set_counters(state, file_size(f.base + ".cdb"));
    std::remove((f.base + ".cdb").c_str());
}

void BM_pdb_load_plain(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    save(f.base, CLW_COMPRESSION_NONE);
    for (auto _ : state) {
        GRAPH* graph = load(f.base);
        state.PauseTiming();
        delete graph;
        state.ResumeTiming();
    }
    set_counters(state, file_size(f.base + ".cdb"));
    std::remove((f.base + ".cdb").c_str());
}

BENCHMARK(BM_pdb_save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_compress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pdb_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_decompress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pdb_stream_write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pdb_stream_read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pdb_save_plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pdb_load_plain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace BENCH_PDB

DD_BENCH_MAIN();
