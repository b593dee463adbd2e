// Routing graph of the synthetic die: walking every element's fanout and
// fanin (computed from the tile rules, nothing stored), reading the compact
// element records, and naming elements. N = --size (default 2000000)
// routing elements.
#include <cstdint>
#include <string>

#include "bench/dd_bench.h"
#include "platform/dygr/dygr_route_info.h"

namespace {

// Times queries on the routing graph of one shared die: fanout walks, fanin walks, route node
// reads and element names. The die is built on the first call here, which each benchmark makes
// before its timing loop, so construction is not measured. The loops run over the dense ids from 0
// to n - 1, turning them into global ids where a query needs one. Results are folded into a sum
// that goes to DoNotOptimize, so the compiler cannot drop the queries.
const DYGR_DIE_INFO& bench_die() {
    static const DYGR_DIE_INFO s_die(DYGR_DIE_PARAMS::for_element_count(dd_bench_size(2000000)));
    return s_die;
}

void BM_dygr_fanout_walk(benchmark::State& state) {
    const DYGR_ROUTE_INFO& ri = *bench_die().get_route_info();
    const std::size_t n = ri.get_num_elements();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::size_t id = 0; id < n; ++id) {
            const DEV_GLOBAL_ID g = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            // The end iterator is made once per element, in the loop's initialiser, not once per
            // step.
            for (auto it = ri.begin_fanout_gids(g), end = ri.end_fanout_gids(g); it != end; ++it) sum += *it;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Items are elements, not edges, so the rate also depends on how many fanouts an element has.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_dygr_fanout_walk)->Unit(benchmark::kMillisecond);

void BM_dygr_fanin_walk(benchmark::State& state) {
    const DYGR_ROUTE_INFO& ri = *bench_die().get_route_info();
    const std::size_t n = ri.get_num_elements();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::size_t id = 0; id < n; ++id) {
            const DEV_GLOBAL_ID g = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            for (auto it = ri.begin_fanin_gids(g), end = ri.end_fanin_gids(g); it != end; ++it) sum += *it;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_dygr_fanin_walk)->Unit(benchmark::kMillisecond);

void BM_dygr_route_nodes(benchmark::State& state) {
    const DYGR_ROUTE_INFO& ri = *bench_die().get_route_info();
    const std::size_t n = ri.get_num_elements();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::size_t id = 0; id < n; ++id) {
            // This lookup takes the router id itself, so no global id is made here.
            const DYGR_ROUTE_NODE node = ri.get_element_by_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id))->get_route_node();
            sum += node.get_x() + node.get_length();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_dygr_route_nodes)->Unit(benchmark::kMillisecond);

void BM_dygr_element_names(benchmark::State& state) {
    const DYGR_ROUTE_INFO& ri = *bench_die().get_route_info();
    const std::size_t n = ri.get_num_elements();
    // Spreads at most 1000 names over the whole id range: n = 2000000 gives a step of 2001 and
    // 1000 names. The + 1 keeps the step above zero for n below 1000, where the loop would
    // otherwise never end.
    const std::size_t step = n / 1000 + 1;
    for (auto _ : state) {
        std::size_t length = 0;
        for (std::size_t id = 0; id < n; id += step) {
            length += ri.get_element_name(dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id))).size();
        }
        benchmark::DoNotOptimize(length);
    }
}
// No item count is set, so the reported time is that of a whole pass over the sampled names.
BENCHMARK(BM_dygr_element_names);

}  // namespace

DD_BENCH_MAIN();
