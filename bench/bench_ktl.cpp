// Container templates against their standard peers, in one program so the
// ratios are read from one run:
//   - KTL_HASH_LITE<unsigned, unsigned> vs std::unordered_map: insert N keys
//     into a fresh table, find N present keys;
//   - KTL::DENSE_HASH<unsigned, unsigned> against the same peer;
//   - KTL::DENSE_HASH_SET<KSYM> and KTL_HASH_SET_LITE<KSYM> vs
//     std::unordered_set<KSYM>: the same;
//   - KTL_TINY_VECTOR<KSYM> and KTL_SMALL_VECTOR<void*> vs std::vector:
//     N vectors, each filled with `range(0)` push_backs (the per-terminal and
//     per-atom pattern: most lists hold one or two elements).
// --size=N sets N (default 100000).
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/dd_bench.h"
#include "ktl/ktl_dense_hash.h"
#include "ktl/ktl_dense_hash_set.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite.h"
#include "ktl/ktl_small_vector.h"
#include "ktl/ktl_tiny_vector_sys.h"
#include "platform/ksym/ksym.h"

namespace {

// N distinct pseudo-random keys (an odd multiplier is a bijection on 32 bits).
std::vector<std::uint32_t> make_keys(std::size_t n) {
    std::vector<std::uint32_t> keys(n);
    // Counting from i + 1 keeps key 0 out, since an odd multiplier modulo 2^32 maps only 0 to 0.
    // The first keys are 2654435761 and, after wrapping, 1013904226. Distinctness holds while n
    // stays below 2^32, because the cast drops higher bits of the index.
    for (std::size_t i = 0; i < n; ++i) keys[i] = static_cast<std::uint32_t>(i + 1) * 2654435761u;
    return keys;
}

// MAP needs insert of a {key, value} pair and size(). Nothing is reserved up front, so whatever
// growth the table does while filling is part of the measured cost.
template <typename MAP>
void insert_map(benchmark::State& state) {
    // Built before the loop so that key generation stays out of the timing.
    const std::vector<std::uint32_t> keys = make_keys(dd_bench_size(100000));
    for (auto _ : state) {
        // Declared inside the loop body, so each iteration starts empty and the table's
        // construction and destruction are timed along with the inserts.
        MAP map;
        for (std::uint32_t k : keys) map.insert({k, k});
        // Reading the size gives the inserts a visible result, so the optimizer can't drop them.
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

// The table is filled once before the loop, so only lookups are timed, and they run in the order
// of insertion.
template <typename MAP>
void find_map(benchmark::State& state) {
    const std::vector<std::uint32_t> keys = make_keys(dd_bench_size(100000));
    MAP map;
    for (std::uint32_t k : keys) map.insert({k, k});
    for (auto _ : state) {
        std::uint64_t sum = 0;
        // The iterator is dereferenced without a check against end(), which is valid only because
        // every key looked up was inserted above. The 64-bit sum keeps full 32-bit values from
        // wrapping.
        for (std::uint32_t k : keys) sum += map.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

// The set counterpart of insert_map. The conversion from id to KSYM happens inside the timed loop,
// at the same cost for each SET compared.
template <typename SET>
void insert_set(benchmark::State& state) {
    const std::vector<std::uint32_t> keys = make_keys(dd_bench_size(100000));
    for (auto _ : state) {
        SET set;
        for (std::uint32_t k : keys) set.insert(KSYM::from_id(k));
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

template <typename SET>
void find_set(benchmark::State& state) {
    const std::vector<std::uint32_t> keys = make_keys(dd_bench_size(100000));
    SET set;
    for (std::uint32_t k : keys) set.insert(KSYM::from_id(k));
    for (auto _ : state) {
        std::uint64_t found = 0;
        // Each comparison adds 0 or 1, so a run in which all keys are present ends with found
        // equal to the key count. The end() call is part of each measured lookup.
        for (std::uint32_t k : keys) found += set.find(KSYM::from_id(k)) != set.end();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

// N vectors built side by side, each given range(0) elements.
template <typename VECTOR, typename T>
void push_back_vectors(benchmark::State& state) {
    const std::size_t n = dd_bench_size(100000);
    // The per-vector element count comes from the Arg values given at registration.
    const auto per_vector = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        // All n vectors are alive at once, and their construction and destruction fall inside the
        // timed body.
        std::vector<VECTOR> vectors(n);
        for (VECTOR& v : vectors) {
            // T turns an index into an element and converts implicitly to the vector's element
            // type. Indices start at 1, so index 0 is never pushed.
            for (std::size_t i = 0; i < per_vector; ++i) v.push_back(T(i + 1));
        }
        // Letting the data pointer escape and then clobbering memory makes the compiler treat the
        // stored elements as observed, so the push_backs can't be removed.
        benchmark::DoNotOptimize(vectors.data());
        benchmark::ClobberMemory();
    }
    // An item is one push_back: 100000 vectors of 8 elements count as 800000 items per iteration.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n * per_vector));
}

KSYM make_sym(std::size_t i) { return KSYM::from_id(static_cast<std::uint32_t>(i)); }
// Adapter that lets push_back_vectors write T(i + 1) for symbols: explicit construction from an
// index, then implicit conversion when passed to push_back.
struct SYM {
    KSYM m_sym;
    explicit SYM(std::size_t i) : m_sym(make_sym(i)) {}
    operator KSYM() const { return m_sym; }  // NOLINT(google-explicit-constructor)
};
struct PTR {
    void* m_ptr;
    // Indices 1, 2, 3 become addresses 8, 16, 24: distinct, non-null multiples of 8 that are only
    // stored here, never dereferenced.
    explicit PTR(std::size_t i) : m_ptr(reinterpret_cast<void*>(i * 8)) {}
    operator void*() const { return m_ptr; }  // NOLINT(google-explicit-constructor)
};

// Thin named functions, one per container and operation, because BENCHMARK reports a run under the
// name of the function it registers.
void BM_hash_lite_insert(benchmark::State& s) { insert_map<KTL_HASH_LITE<std::uint32_t, std::uint32_t>>(s); }
void BM_unordered_map_insert(benchmark::State& s) { insert_map<std::unordered_map<std::uint32_t, std::uint32_t>>(s); }
void BM_hash_lite_find(benchmark::State& s) { find_map<KTL_HASH_LITE<std::uint32_t, std::uint32_t>>(s); }
void BM_unordered_map_find(benchmark::State& s) { find_map<std::unordered_map<std::uint32_t, std::uint32_t>>(s); }
void BM_dense_hash_insert(benchmark::State& s) { insert_map<KTL::DENSE_HASH<std::uint32_t, std::uint32_t>>(s); }
void BM_dense_hash_find(benchmark::State& s) { find_map<KTL::DENSE_HASH<std::uint32_t, std::uint32_t>>(s); }
void BM_hash_set_lite_insert(benchmark::State& s) { insert_set<KTL_HASH_SET_LITE<KSYM>>(s); }
void BM_hash_set_lite_find(benchmark::State& s) { find_set<KTL_HASH_SET_LITE<KSYM>>(s); }
void BM_dense_hash_set_insert(benchmark::State& s) { insert_set<KTL::DENSE_HASH_SET<KSYM>>(s); }
void BM_unordered_set_insert(benchmark::State& s) { insert_set<std::unordered_set<KSYM>>(s); }
void BM_dense_hash_set_find(benchmark::State& s) { find_set<KTL::DENSE_HASH_SET<KSYM>>(s); }
void BM_unordered_set_find(benchmark::State& s) { find_set<std::unordered_set<KSYM>>(s); }
// Both vectors of a pair use the same adapter, so the cost of making elements is equal on the two
// sides.
void BM_tiny_vector_push_back(benchmark::State& s) { push_back_vectors<KTL_TINY_VECTOR<KSYM>, SYM>(s); }
void BM_std_vector_ksym_push_back(benchmark::State& s) { push_back_vectors<std::vector<KSYM>, SYM>(s); }
void BM_small_vector_push_back(benchmark::State& s) { push_back_vectors<KTL_SMALL_VECTOR<void*>, PTR>(s); }
void BM_std_vector_ptr_push_back(benchmark::State& s) { push_back_vectors<std::vector<void*>, PTR>(s); }

}  // namespace

BENCHMARK(BM_hash_lite_insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unordered_map_insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hash_lite_find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unordered_map_find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dense_hash_insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dense_hash_find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hash_set_lite_insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hash_set_lite_find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dense_hash_set_insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unordered_set_insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dense_hash_set_find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unordered_set_find)->Unit(benchmark::kMillisecond);
// Each Arg registers a separate run, so a vector type is measured at 1, 2 and 8 elements per
// vector.
BENCHMARK(BM_tiny_vector_push_back)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_vector_ksym_push_back)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_small_vector_push_back)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_vector_ptr_push_back)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

DD_BENCH_MAIN();
