// Atom netlist persistence: saving and loading the synthetic design
// (bench_atom_design.h) through an LZMA archive, beside liblzma alone
// compressing and decompressing the same uncompressed stream at the same
// preset, so that the cost of the netlist's own stored forms reads in one run.
//
//   BM_atom_stream_write / _read        the uncompressed stream alone, in memory
//   BM_lzma_compress / BM_atom_save     LZMA alone vs. netlist -> archive file
//   BM_lzma_decompress / BM_atom_load   LZMA alone vs. archive file -> netlist
//
// Counters: ratio_to_stream (save and load: the row's time per iteration
// over the mean time of writing or reading the uncompressed stream alone,
// which the stream rows run first and leave, else one measurement made with
// the design), ratio_to_lzma (the same over single-threaded liblzma on the
// same bytes), size_to_single_block (save: the archive's size over one
// single-threaded xz block of the stream, as archives were written before
// they were compressed in blocks), disk_bytes_per_atom and
// stream_bytes_per_atom. LZMA runs at preset 3, the preset of the
// project-database models; the archives' coders use up to the setting
// pdb_lzma_threads threads (default 8).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_atom_design.h"
#include "bench/dd_bench.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_file.h"

namespace BENCH_ATOM_PERSISTENCE {

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
constexpr int PRESET = 3;
constexpr PDB_XFR_PTR_FUNC NETLIST_XFR = &pdb_xfr_ptr_func<SEGMENT, CDB_ATOM_NETLIST>;

std::size_t file_size(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size < 0 ? 0 : static_cast<std::size_t>(size);
}

// One design per run, its uncompressed stream and liblzma's times on it.
struct FIXTURE {
    std::size_t n;
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> compressed;
    double lzma_compress_seconds = 0;
    double lzma_decompress_seconds = 0;
    double stream_write_seconds = 0;
    double stream_read_seconds = 0;
    FIO_TEMP_DIR dir{"bench_atom_persistence"};
    std::string base;

    static FIXTURE& get() {
        static FIXTURE s_fixture;
        return s_fixture;
    }

  private:
    FIXTURE() : n(dd_bench_size(bench_atom::DEFAULT_ATOMS)), netlist(bench_atom::build_netlist(n)) {
        bench_atom::CLOCK::time_point start = bench_atom::CLOCK::now();
        {
            PDB_SEGMENT writer(false, "bench");
            void* root = netlist.get();
            writer.run(NETLIST_XFR, root);
            stream = writer.take_payload();
        }
        stream_write_seconds = bench_atom::seconds_since(start);
        start = bench_atom::CLOCK::now();
        {
            void* root = nullptr;
            {
                PDB_SEGMENT reader(stream.data(), stream.size(), false, nullptr, "bench");
                reader.run(NETLIST_XFR, root);
            }
            stream_read_seconds = bench_atom::seconds_since(start);
            delete static_cast<CDB_ATOM_NETLIST*>(root);
        }
        start = bench_atom::CLOCK::now();
        compressed = pdb_lzma_compress(stream.data(), stream.size(), PRESET);
        lzma_compress_seconds = bench_atom::seconds_since(start);
        start = bench_atom::CLOCK::now();
        benchmark::DoNotOptimize(pdb_lzma_decompress(compressed.data(), compressed.size(), stream.size()).data());
        lzma_decompress_seconds = bench_atom::seconds_since(start);
        base = dir.at("netlist");
    }
};

void set_counters(benchmark::State& state, std::size_t stored, double seconds, double lzma_seconds,
                  double stream_seconds = 0) {
    const FIXTURE& f = FIXTURE::get();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * f.n));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.stream.size()));
    state.counters["stream_bytes_per_atom"] = double(f.stream.size()) / double(f.n);
    state.counters["disk_bytes_per_atom"] = double(stored) / double(f.n);
    if (seconds > 0 && lzma_seconds > 0 && state.iterations() > 0) {
        state.counters["ratio_to_lzma"] = seconds / double(state.iterations()) / lzma_seconds;
    }
    if (seconds > 0 && stream_seconds > 0 && state.iterations() > 0) {
        state.counters["ratio_to_stream"] = seconds / double(state.iterations()) / stream_seconds;
    }
}

void save(const std::string& base) {
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    pdb_write_ptr(archive, "", ".cdb", NETLIST_XFR, FIXTURE::get().netlist.get(), 32768, PRESET, CLW_COMPRESSION_LZMA);
    archive.close();
}

CDB_ATOM_NETLIST* load(const std::string& base) {
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    CDB_ATOM_NETLIST* netlist = nullptr;
    pdb_read_ptr(archive, "", ".cdb", NETLIST_XFR, netlist, nullptr, __FILE__, __LINE__, "CDB_ATOM");
    archive.close();
    return netlist;
}

void BM_atom_save(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    double seconds = 0;
    for (auto _ : state) {
        const bench_atom::CLOCK::time_point start = bench_atom::CLOCK::now();
        save(f.base);
        seconds += bench_atom::seconds_since(start);
    }
    const std::size_t stored = file_size(f.base + ".cdb");
    set_counters(state, stored, seconds, f.lzma_compress_seconds, f.stream_write_seconds);
    state.counters["size_to_single_block"] = double(stored) / double(f.compressed.size() + PDB_FILE_HEADER_SIZE);
    std::remove((f.base + ".cdb").c_str());
}

void BM_lzma_compress(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    std::size_t size = 0;
    double seconds = 0;
    for (auto _ : state) {
        const bench_atom::CLOCK::time_point start = bench_atom::CLOCK::now();
        const std::vector<std::uint8_t> out = pdb_lzma_compress(f.stream.data(), f.stream.size(), PRESET);
        seconds += bench_atom::seconds_since(start);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    if (state.iterations() > 0) FIXTURE::get().lzma_compress_seconds = seconds / double(state.iterations());
    set_counters(state, size, 0, 0);
}

void BM_atom_load(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    save(f.base);
    double seconds = 0;
    for (auto _ : state) {
        const bench_atom::CLOCK::time_point start = bench_atom::CLOCK::now();
        CDB_ATOM_NETLIST* netlist = load(f.base);
        seconds += bench_atom::seconds_since(start);
        state.PauseTiming();
        if (netlist == nullptr || netlist->size(CDB_TRAVERSE::RAW) != f.n) state.SkipWithError("the load failed");
        delete netlist;
        state.ResumeTiming();
    }
    set_counters(state, file_size(f.base + ".cdb"), seconds, f.lzma_decompress_seconds, f.stream_read_seconds);
    std::remove((f.base + ".cdb").c_str());
}

void BM_lzma_decompress(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    double seconds = 0;
    for (auto _ : state) {
        const bench_atom::CLOCK::time_point start = bench_atom::CLOCK::now();
        const std::vector<std::uint8_t> out =
            pdb_lzma_decompress(f.compressed.data(), f.compressed.size(), f.stream.size());
        seconds += bench_atom::seconds_since(start);
        benchmark::DoNotOptimize(out.data());
    }
    if (state.iterations() > 0) FIXTURE::get().lzma_decompress_seconds = seconds / double(state.iterations());
    set_counters(state, f.compressed.size(), 0, 0);
}

void BM_atom_stream_write(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    double seconds = 0;
    for (auto _ : state) {
        const bench_atom::CLOCK::time_point start = bench_atom::CLOCK::now();
        PDB_SEGMENT writer(false, "bench");
        void* root = f.netlist.get();
        writer.run(NETLIST_XFR, root);
        benchmark::DoNotOptimize(writer.take_payload().data());
        seconds += bench_atom::seconds_since(start);
    }
    if (state.iterations() > 0) FIXTURE::get().stream_write_seconds = seconds / double(state.iterations());
    set_counters(state, f.stream.size(), 0, 0);
}

void BM_atom_stream_read(benchmark::State& state) {
    const FIXTURE& f = FIXTURE::get();
    double seconds = 0;
    for (auto _ : state) {
        void* root = nullptr;
        const bench_atom::CLOCK::time_point start = bench_atom::CLOCK::now();
        {
            PDB_SEGMENT reader(f.stream.data(), f.stream.size(), false, nullptr, "bench");
            reader.run(NETLIST_XFR, root);
        }
        seconds += bench_atom::seconds_since(start);
        state.PauseTiming();
        delete static_cast<CDB_ATOM_NETLIST*>(root);
        state.ResumeTiming();
    }
    if (state.iterations() > 0) FIXTURE::get().stream_read_seconds = seconds / double(state.iterations());
    set_counters(state, f.stream.size(), 0, 0);
}

BENCHMARK(BM_atom_stream_write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_atom_stream_read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_compress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_atom_save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_decompress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_atom_load)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace BENCH_ATOM_PERSISTENCE

DD_BENCH_MAIN();
