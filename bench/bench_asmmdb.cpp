// Interned hierarchical names of the assembler device model against a flat
// std::unordered_map<std::string, std::uint32_t> of the same full names, in
// one run: interning every name into a fresh table, then finding every name.
// N = --size (default 5,000,000) generated names of depth 4 to 8 over shared
// prefixes, fixed seed. The counter bytes_per_entry reports the table's
// memory per entry (its entries, their texts beyond the short-string room,
// and the buckets) beside the map's.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/asmmdb/asmmdb.h"

namespace {

constexpr std::size_t DEFAULT_SIZE = 5000000;

// Names like "blk12/sub3/cell41/bit7/...": each level picks from a small
// fan-out, so long paths share their prefixes as a device's names do.
const std::vector<std::string>& bench_names() {
    static const std::vector<std::string> s_names = [] {
        std::size_t const n = dd_bench_size(DEFAULT_SIZE);
        std::mt19937 random(76);
        static const char* const s_words[] = {"blk", "sub", "cell", "lut", "bit", "mux", "cfg", "ram"};
        std::vector<std::string> names;
        names.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            int const depth = 4 + int(random() % 5);
            std::string name;
            for (int level = 0; level < depth; ++level) {
                if (level) name += '/';
                unsigned const fan_out = level < 2 ? 16u : 64u;
                name += s_words[(level + i) % 8];
                name += std::to_string(random() % fan_out);
            }
            name += '/';
            name += std::to_string(i);  // every name distinct
            names.push_back(std::move(name));
        }
        return names;
    }();
    return s_names;
}

std::size_t table_bytes(const ASMMDB_SYMBOLS& symbols) {
    const ASMMDB_SEGMENTS& segments = symbols.get_segments();
    std::size_t bytes = segments.size() * sizeof(ASMMDB_SEGMENT) + (std::size_t(symbols.get_bucket_mask()) + 1) * 4;
    for (std::uint32_t i = 0; i < segments.size(); ++i) {
        const std::string& text = segments[i].m_name;
        if (text.capacity() > 15) bytes += text.capacity() + 1;
    }
    return bytes;
}

void BM_asmmdb_insert(benchmark::State& state) {
    const auto& names = bench_names();
    std::size_t bytes = 0, entries = 0;
    for (auto _ : state) {
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        for (const std::string& name : names) benchmark::DoNotOptimize(symbols->insert(name));
        state.PauseTiming();
        const auto& table = static_cast<const ASMMDB_SYMBOLS&>(*symbols);
        bytes = table_bytes(table);
        entries = table.get_segments().size();
        symbols.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * names.size()));
    state.counters["entries"] = double(entries);
    state.counters["bytes_per_entry"] = double(bytes) / double(entries);
}

void BM_map_insert(benchmark::State& state) {
    const auto& names = bench_names();
    for (auto _ : state) {
        std::unordered_map<std::string, std::uint32_t> map;
        std::uint32_t next = 1;
        for (const std::string& name : names) benchmark::DoNotOptimize(map.emplace(name, next++));
        state.PauseTiming();
        map = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * names.size()));
}

void BM_asmmdb_find(benchmark::State& state) {
    const auto& names = bench_names();
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    for (const std::string& name : names) symbols->insert(name);
    for (auto _ : state) {
        for (const std::string& name : names) benchmark::DoNotOptimize(symbols->find(name));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * names.size()));
}

void BM_map_find(benchmark::State& state) {
    const auto& names = bench_names();
    std::unordered_map<std::string, std::uint32_t> map;
    std::uint32_t next = 1;
    for (const std::string& name : names) map.emplace(name, next++);
    for (auto _ : state) {
        for (const std::string& name : names) benchmark::DoNotOptimize(map.find(name));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * names.size()));
}

}  // namespace

BENCHMARK(BM_asmmdb_insert)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_map_insert)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_asmmdb_find)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_map_find)->Unit(benchmark::kMillisecond)->Iterations(1);
DD_BENCH_MAIN();
