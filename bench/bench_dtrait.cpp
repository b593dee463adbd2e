// Dynamic traits: the concurrent definition cache (lookups on one thread and
// on all cores, with a std::shared_mutex-guarded std::unordered_map as the
// peer), trait values set and read per object, and removing the values of
// many objects with one bulk call against one call per object.
// N = --size: keys in the cache (default 4096), objects per thread for the
// value benchmarks (default 10000).
#include <cstdint>
#include <memory>
#include <optional>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "bench/dd_bench.h"
#include "dni/dtrait/dtrait_enable.h"
#include "ktl/ktl_concurrent_trivial_dense_hash.h"
#include "platform/dtrait/dtrait_trait_table.h"

namespace {

struct BENCH_CLASS {};
using DEFINITION_ID = DTRAIT::GLOBAL_DEFINITION<BENCH_CLASS>;
using CACHE = KTL::CONCURRENT_TRIVIAL_DENSE_HASH<unsigned, DEFINITION_ID>;

unsigned bench_key(std::size_t i) { return static_cast<unsigned>((i + 1) * 2654435761u); }

std::size_t cache_size() { return dd_bench_size(4096); }

const CACHE& filled_cache() {
    static const std::unique_ptr<CACHE> s_cache = [] {
        auto cache = std::make_unique<CACHE>();
        for (std::size_t i = 0; i < cache_size(); ++i) cache->insert(bench_key(i), DEFINITION_ID(i + 1));
        return cache;
    }();
    return *s_cache;
}

struct PEER {
    mutable std::shared_mutex mutex;
    std::unordered_map<unsigned, DEFINITION_ID> map;
};

const PEER& filled_peer() {
    static const std::unique_ptr<PEER> s_peer = [] {
        auto peer = std::make_unique<PEER>();
        for (std::size_t i = 0; i < cache_size(); ++i) peer->map.emplace(bench_key(i), DEFINITION_ID(i + 1));
        return peer;
    }();
    return *s_peer;
}

// The keys of the cache in a scattered order, a different rotation per thread.
std::vector<unsigned> lookup_order(int thread_index) {
    const std::size_t n = cache_size();
    std::vector<unsigned> keys(n);
    for (std::size_t k = 0; k < n; ++k) keys[k] = bench_key((k * 40503 + thread_index * 7919) % n);
    return keys;
}

void BM_cache_lookup(benchmark::State& state) {
    const CACHE& cache = filled_cache();
    const std::vector<unsigned> keys = lookup_order(state.thread_index());
    for (auto _ : state) {
        for (unsigned key : keys) {
            std::optional<DEFINITION_ID> hit = cache.find(key);
            benchmark::DoNotOptimize(hit ? hit->id() : 0);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(BM_cache_lookup)->Apply(dd_bench_all_cores);

void BM_cache_lookup_peer_shared_mutex_map(benchmark::State& state) {
    const PEER& peer = filled_peer();
    const std::vector<unsigned> keys = lookup_order(state.thread_index());
    for (auto _ : state) {
        for (unsigned key : keys) {
            std::shared_lock<std::shared_mutex> lock(peer.mutex);
            auto it = peer.map.find(key);
            benchmark::DoNotOptimize(it != peer.map.end() ? it->second.id() : 0);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(BM_cache_lookup_peer_shared_mutex_map)->Apply(dd_bench_all_cores);

// Filling a fresh cache from empty, so every rebuild is included.
void BM_cache_fill(benchmark::State& state) {
    const std::size_t n = cache_size();
    for (auto _ : state) {
        CACHE cache;
        for (std::size_t i = 0; i < n; ++i) cache.insert(bench_key(i), DEFINITION_ID(i + 1));
        benchmark::DoNotOptimize(cache.count());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_cache_fill);

// ---------------------------------------------------------------- per-object values

class BENCH_OBJECT : private DTRAIT::BASIC_ENABLE<BENCH_OBJECT> {
    using ENABLE = DTRAIT::BASIC_ENABLE<BENCH_OBJECT>;

  public:
    void check_is_modifiable_or_die() const {}
    void set_mask(const DTRAIT::DETAIL::DEFINITION& def, std::uint64_t v) {
        set_trait_value<DTRAIT::TYPE_ENUM::LONG>(def, v);
    }
    std::optional<std::uint64_t> mask(const DTRAIT::DETAIL::DEFINITION& def) const {
        return get_trait_value<DTRAIT::TYPE_ENUM::LONG>(def);
    }
    using ENABLE::bulk_reset_trait_values;
    using ENABLE::reset_trait_values;
};

DTRAIT::DETAIL::DEFINITION bench_definition(const char* name) {
    return DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get()
        .find_or_create_definition_impl<DTRAIT::TYPE_ENUM::LONG>(
            KTL::CTTI::type_id<BENCH_OBJECT>(), DCL_TRAIT_NAME(1, "BENCH", name), DTRAIT::DEFINITION_ATTRIBUTES{})
        .first;
}

std::size_t object_count() { return dd_bench_size(10000); }

// Each object gets two values and both are read back; each thread has its own objects.
void BM_trait_set_get(benchmark::State& state) {
    const auto lut = bench_definition("lut");
    const auto mask = bench_definition("mask");
    std::vector<BENCH_OBJECT> objects(object_count());
    std::uint64_t v = 0;
    for (auto _ : state) {
        for (BENCH_OBJECT& o : objects) {
            o.set_mask(lut, ++v);
            o.set_mask(mask, v);
            benchmark::DoNotOptimize(o.mask(lut));
            benchmark::DoNotOptimize(o.mask(mask));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * objects.size()));
}
BENCHMARK(BM_trait_set_get)->Apply(dd_bench_all_cores);

// Reading a value that an object does not have (the common case for most traits).
void BM_trait_get_absent(benchmark::State& state) {
    const auto absent = bench_definition("absent");
    std::vector<BENCH_OBJECT> objects(object_count());
    for (auto _ : state) {
        for (const BENCH_OBJECT& o : objects) benchmark::DoNotOptimize(o.mask(absent));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * objects.size()));
}
BENCHMARK(BM_trait_get_absent)->Apply(dd_bench_all_cores);

// Netlist teardown: every object holds one value; the timed part removes them all.
template <bool BULK>
void BM_trait_teardown(benchmark::State& state) {
    const auto lut = bench_definition("lut");
    std::vector<BENCH_OBJECT> objects(object_count());
    std::vector<BENCH_OBJECT*> pointers;
    for (BENCH_OBJECT& o : objects) pointers.push_back(&o);
    for (auto _ : state) {
        state.PauseTiming();
        for (BENCH_OBJECT& o : objects) o.set_mask(lut, 1);
        state.ResumeTiming();
        if constexpr (BULK) {
            benchmark::DoNotOptimize(BENCH_OBJECT::bulk_reset_trait_values(pointers));
        } else {
            for (BENCH_OBJECT& o : objects) benchmark::DoNotOptimize(o.reset_trait_values());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * objects.size()));
}
BENCHMARK(BM_trait_teardown<true>)->Name("BM_trait_teardown_bulk");
BENCHMARK(BM_trait_teardown<false>)->Name("BM_trait_teardown_per_object");

}  // namespace

DD_BENCH_MAIN();
