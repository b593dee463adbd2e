// The configuration translator: what its searches cost.
//
//   - BM_top_port_search_visited: the depth-bounded breadth-first search for
//     top-level ports (u2b2_generic_collect_top_level_ports) from one wire
//     of a layered graph of fanout 8: --size (default 8) layers of 8 wires,
//     every wire of a layer driving every wire of the next, with a
//     top-level port in every other layer. The search keeping its set of
//     visited gids is timed against the same search looking at each gid as
//     often as it is reached (the queue then grows 8-fold per layer), in the
//     same iteration; the counter ratio_without_to_with is their ratio. Both
//     must collect the same ports. --size is capped at 8 layers: each layer
//     more costs the search without the set eight times as much (at the full
//     depth of 20, 21 layers, it would queue 8^20 gids), and a short run
//     (--size 64) must stay short.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/dd_bench.h"
#include "db/u2b2_generic/u2b2_generic_top_port_search.h"
#include "platform/dygr/dygr_route_info.h"

namespace {

constexpr std::uint32_t WIDTH = 8;

DYGR_DIE_PARAMS layered_die(std::uint32_t layers) {
    DYGR_DIE_PARAMS params;
    for (std::uint32_t i = 0; i < WIDTH * layers; ++i) {
        params.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, 0, 0, static_cast<int>(i)});
    }
    for (std::uint32_t l = 0; l + 1 < layers; ++l) {
        for (std::uint32_t a = 0; a < WIDTH; ++a) {
            for (std::uint32_t b = 0; b < WIDTH; ++b)
                params.m_test_edges.push_back({l * WIDTH + a, (l + 1) * WIDTH + b});
        }
    }
    return params;
}

double seconds_of(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_top_port_search_visited(benchmark::State& state) {
    const auto layers = static_cast<std::uint32_t>(std::clamp<std::size_t>(dd_bench_size(8), 2, 8));
    DYGR_SCOPED_DEVICE device(layered_die(layers));
    DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
    for (std::uint32_t l = 1; l < layers; l += 2) ri->set_top_level_port((l * WIDTH + l % WIDTH) | 0x80000000u, true);
    const std::uint32_t start = 0x80000000u;
    double with = 0;
    double without = 0;
    for (auto _ : state) {
        ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER a;
        ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER b;
        auto t0 = std::chrono::steady_clock::now();
        u2b2_generic_collect_top_level_ports(*ri, start, &DYGR_ROUTE_INFO::begin_fanout_gids,
                                             &DYGR_ROUTE_INFO::end_fanout_gids, a, true);
        with += seconds_of(t0);
        t0 = std::chrono::steady_clock::now();
        u2b2_generic_collect_top_level_ports(*ri, start, &DYGR_ROUTE_INFO::begin_fanout_gids,
                                             &DYGR_ROUTE_INFO::end_fanout_gids, b, false);
        without += seconds_of(t0);
        if (a.m_gids != b.m_gids) state.SkipWithError("the two searches collect different ports");
        benchmark::DoNotOptimize(a.m_gids.size());
    }
    state.counters["layers"] = layers;
    state.counters["with_ms"] = 1000 * with / static_cast<double>(state.iterations());
    state.counters["without_ms"] = 1000 * without / static_cast<double>(state.iterations());
    state.counters["ratio_without_to_with"] = with > 0 ? without / with : 0;
}

}  // namespace

BENCHMARK(BM_top_port_search_visited)->Unit(benchmark::kMillisecond)->Iterations(3);

DD_BENCH_MAIN();
