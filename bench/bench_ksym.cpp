// Symbol service: interning new names, looking up existing ones (the hit
// path of get() and use()), misses, and the id -> text path, on one thread
// and on all cores at once; a single-threaded std::unordered_map lookup of
// the same names is the peer. N = --size (default 100000) names per thread
// and iteration.
#include <atomic>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/dd_bench.h"
#include "platform/ksym/ksym.h"

namespace {

constexpr std::size_t DEFAULT_SIZE = 100000;

// N distinct names, made once per process.
const std::vector<std::string>& bench_names() {
    static const std::vector<std::string> s_names = [] {
        std::vector<std::string> names;
        std::size_t n = dd_bench_size(DEFAULT_SIZE);
        names.reserve(n);
        for (std::size_t i = 0; i < n; ++i) names.push_back("sym_" + std::to_string(i * 2654435761u % 1000000007u));
        return names;
    }();
    return s_names;
}

// A namespace holding all bench names, interned once (the hit path's table).
KSYM hit_namespace() {
    static const KSYM s_ns = [] {
        KSYM ns = KSYM::use_namespace("bench_ksym_hit");
        for (const std::string& name : bench_names()) KSYM::use(ns, name);
        return ns;
    }();
    return s_ns;
}

// Looking up existing names without adding (KSYM::get, lock-free).
void BM_ksym_get_hit(benchmark::State& state) {
    const auto& names = bench_names();
    KSYM ns = hit_namespace();
    for (auto _ : state) {
        for (const std::string& name : names) benchmark::DoNotOptimize(KSYM::get(ns, name));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_ksym_get_hit)->Apply(dd_bench_all_cores);

// Interning names that exist already (KSYM::use's hit path, also lock-free).
void BM_ksym_use_hit(benchmark::State& state) {
    const auto& names = bench_names();
    KSYM ns = hit_namespace();
    for (auto _ : state) {
        for (const std::string& name : names) benchmark::DoNotOptimize(KSYM::use(ns, name));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_ksym_use_hit)->Apply(dd_bench_all_cores);

// Looking up a miss (a name the namespace does not hold).
void BM_ksym_get_miss(benchmark::State& state) {
    const auto& names = bench_names();
    KSYM ns = KSYM::use_namespace("bench_ksym_empty");
    for (auto _ : state) {
        for (const std::string& name : names) benchmark::DoNotOptimize(KSYM::get(ns, name));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_ksym_get_miss)->Apply(dd_bench_all_cores);

// From a symbol to its text (id -> record, lock-free).
void BM_ksym_cname(benchmark::State& state) {
    const auto& names = bench_names();
    KSYM ns = hit_namespace();
    std::vector<KSYM> syms;
    syms.reserve(names.size());
    for (const std::string& name : names) syms.push_back(KSYM::get(ns, name));
    for (auto _ : state) {
        for (KSYM s : syms) benchmark::DoNotOptimize(s.cname());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * syms.size()));
}
BENCHMARK(BM_ksym_cname)->Apply(dd_bench_all_cores);

// Peer: the same hits in a single-threaded std::unordered_map from name to id
// (no namespaces, no thread safety), read in the same run for the ratio.
void BM_peer_unordered_map_hit(benchmark::State& state) {
    const auto& names = bench_names();
    std::unordered_map<std::string_view, std::uint32_t> map;
    map.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) map.emplace(names[i], static_cast<std::uint32_t>(i + 1));
    for (auto _ : state) {
        for (const std::string& name : names) benchmark::DoNotOptimize(map.find(name)->second);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_peer_unordered_map_hit);

std::atomic<unsigned> s_fresh_counter{0};

// Interning N new names: every iteration takes a fresh namespace per thread,
// so each use() really adds a symbol. With T threads each thread interns its
// own N/T of the names, so a run adds N symbols whatever T is. Registered
// last: it grows the table for good, which the lookups above must not see.
void BM_ksym_intern_new(benchmark::State& state) {
    const auto& names = bench_names();
    const std::size_t threads = static_cast<std::size_t>(state.threads());
    const std::size_t index = static_cast<std::size_t>(state.thread_index());
    const std::size_t begin = names.size() * index / threads;
    const std::size_t end = names.size() * (index + 1) / threads;
    for (auto _ : state) {
        KSYM ns = KSYM::use_namespace("bench_ksym_fresh_" + std::to_string(s_fresh_counter.fetch_add(1)));
        for (std::size_t i = begin; i < end; ++i) benchmark::DoNotOptimize(KSYM::use(ns, names[i]));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (end - begin)));
}
// A fixed iteration count keeps the process's memory bounded at the large sizes.
BENCHMARK(BM_ksym_intern_new)->Apply(dd_bench_all_cores)->Iterations(20);

}  // namespace

DD_BENCH_MAIN();
