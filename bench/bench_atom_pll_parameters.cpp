// PLL parameter records: keyed member access (one table index and one call
// per key) against the typed getter of the same members as the peer, and
// the recomputation of the counters in use that every output assignment
// runs. N = --size (default 10000) records.
#include <vector>

#include "bench/dd_bench.h"
#include "db/cdb_atom/cdb_atom_pll_parameters.h"

namespace {

constexpr std::size_t DEFAULT_SIZE = 10000;

std::vector<CDB_ATOM_PLL_INTERNAL_PARAMETERS>& bench_records() {
    static std::vector<CDB_ATOM_PLL_INTERNAL_PARAMETERS> s_records(dd_bench_size(DEFAULT_SIZE));
    return s_records;
}

// Every int key of the kind on every record (the record has 24 of the 43).
void BM_pll_keyed_get_int(benchmark::State& state) {
    const auto& records = bench_records();
    for (auto _ : state) {
        for (const auto& record : records) {
            for (int key = 0; key < CGA_OBJECT_INT_DATA_MAX; ++key) {
                int value = 0;
                benchmark::DoNotOptimize(record.get_int_data(static_cast<CGA_OBJECT_INT_DATA_ENUM>(key), &value));
                benchmark::DoNotOptimize(value);
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records.size() * CGA_OBJECT_INT_DATA_MAX));
}
BENCHMARK(BM_pll_keyed_get_int);

// The peer: the typed getters of the counter bank, one per element.
void BM_pll_typed_get_counter_high(benchmark::State& state) {
    const auto& records = bench_records();
    for (auto _ : state) {
        for (const auto& record : records) {
            for (int c = 0; c < CDB_ATOM_PLL_INTERNAL_PARAMETERS::NUM_COUNTERS; ++c) {
                benchmark::DoNotOptimize(record.get_counter_high(static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(c)));
            }
        }
    }
    state.SetItemsProcessed(
        static_cast<int64_t>(state.iterations() * records.size() * CDB_ATOM_PLL_INTERNAL_PARAMETERS::NUM_COUNTERS));
}
BENCHMARK(BM_pll_typed_get_counter_high);

// Keyed element reads of the same counter bank.
void BM_pll_keyed_get_counter_high(benchmark::State& state) {
    const auto& records = bench_records();
    const auto key = static_cast<CGA_OBJECT_INT_VEC_DATA_ENUM>(0);
    for (auto _ : state) {
        for (const auto& record : records) {
            for (int c = 0; c < CDB_ATOM_PLL_INTERNAL_PARAMETERS::NUM_COUNTERS; ++c) {
                int value = 0;
                benchmark::DoNotOptimize(record.get_int_vec_data(key, c, &value));
                benchmark::DoNotOptimize(value);
            }
        }
    }
    state.SetItemsProcessed(
        static_cast<int64_t>(state.iterations() * records.size() * CDB_ATOM_PLL_INTERNAL_PARAMETERS::NUM_COUNTERS));
}
BENCHMARK(BM_pll_keyed_get_counter_high);

// An output assignment with a cascade of four counters below it: each call
// recomputes the counters in use.
void BM_pll_set_clk_counter(benchmark::State& state) {
    auto& records = bench_records();
    for (auto& record : records) {
        for (int c = 6; c <= 9; ++c) record.set_counter_use_casc_in(static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(c), true);
    }
    const auto clk = static_cast<DB_OUTPUT_PORT_TYPE>(22);
    int round = 0;
    for (auto _ : state) {
        for (auto& record : records) {
            record.set_clk_counter(clk, round % 10, static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(9));
        }
        ++round;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records.size()));
}
BENCHMARK(BM_pll_set_clk_counter);

}  // namespace

DD_BENCH_MAIN();
