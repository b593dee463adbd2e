// Routing networks: building a network from the array encoding with either
// table (ordered map, hash map), validating it, and counting the usage
// statistics of a network over a synthetic die. N = --size (default
// 1000000): array values, and routing elements of the die.
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/dd_bench.h"
#include "db/cdb_re/cdb_re_network.h"
#include "db/cdb_re/cdb_re_usage_stats.h"
#include "kgl/kgl_forest.h"
#include "platform/dev/dmgr_utility.h"

namespace {

constexpr std::size_t DEFAULT_SIZE = 1000000;

// Nets of 64 values: a trunk of 48 with a repeat every 8 values, so that
// each net branches, then -1. Values are route-graph ids below `limit`.
std::vector<std::int32_t> bench_array(std::size_t n, std::size_t limit) {
    std::vector<std::int32_t> a;
    a.reserve(n);
    std::uint64_t v = 12345;
    while (a.size() < n) {
        const std::size_t start = a.size();
        for (int i = 0; i < 63 && a.size() < n; ++i) {
            if (i % 8 == 7) {
                a.push_back(a[start + static_cast<std::size_t>(i / 2)]);
                continue;
            }
            v = v * 6364136223846793005ull + 1442695040888963407ull;
            a.push_back(static_cast<std::int32_t>((v >> 33) % limit));
        }
        if (a.size() < n) a.push_back(-1);
    }
    return a;
}

void BM_re_network_from_array(benchmark::State& state) {
    const std::vector<std::int32_t> a = bench_array(dd_bench_size(DEFAULT_SIZE), 0x7ffffffe);
    for (auto _ : state) {
        std::unique_ptr<CDB_RE_NETWORK> net(cdb_re_create_network_from_array(a));
        benchmark::DoNotOptimize(net->num_nodes());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * a.size()));
}
BENCHMARK(BM_re_network_from_array)->Unit(benchmark::kMillisecond);

void BM_re_test_network_from_array(benchmark::State& state) {
    const std::vector<std::int32_t> a = bench_array(dd_bench_size(DEFAULT_SIZE), 0x7ffffffe);
    for (auto _ : state) {
        std::unique_ptr<CDB_RE_NETWORK> net(cdb_re_create_test_re_network(a));
        benchmark::DoNotOptimize(net->num_nodes());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * a.size()));
}
BENCHMARK(BM_re_test_network_from_array)->Unit(benchmark::kMillisecond);

void BM_re_validate_network(benchmark::State& state) {
    const std::unique_ptr<CDB_RE_NETWORK> net(
        cdb_re_create_network_from_array(bench_array(dd_bench_size(DEFAULT_SIZE), 0x7ffffffe)));
    for (auto _ : state) cdb_re_validate_network(*net);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * net->num_nodes()));
}
BENCHMARK(BM_re_validate_network)->Unit(benchmark::kMillisecond);

// One pass over the die's elements and one over the network's nodes.
void BM_re_usage_stats(benchmark::State& state) {
    const DYGR_SCOPED_DEVICE device(DYGR_DIE_PARAMS::for_element_count(dd_bench_size(DEFAULT_SIZE)));
    const std::size_t elements = device.get_die().get_route_info()->get_num_elements();
    const std::unique_ptr<CDB_RE_NETWORK> net(cdb_re_create_network_from_array(bench_array(elements / 4, elements)));
    CDB_RE_NETWORK_NODE_SET hard;
    for (int leaf : net->leaf_ids()) {
        if (leaf % 3 == 0) hard.m_node_values.insert(net->get_node(leaf));
    }
    for (auto _ : state) {
        const CDB_RE_USAGE_STATS stats(device.get_device(), *net, hard);
        benchmark::DoNotOptimize(stats.get_data(DEV_ELEMENT_H_WIRE, 0, 0).m_used);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * elements));
}
BENCHMARK(BM_re_usage_stats)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
