// Detailed timing graphs: delay propagation and the critical-path cut over a
// layered graph of --size nodes (1M by default) and four entering arcs per
// node, each against a hand-written topological pass over plain arrays of the
// same graph; and copying a small graph against copying a std::shared_ptr.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"

namespace {

using DELAYS = TAPI_TIMING_EDGE_DELAYS;
constexpr int WIDTH = 1000;  // nodes per layer
constexpr int FANIN = 4;
constexpr float UNSET = DTM_ILLEGAL_FLOAT_DELAY;

struct LCG {
    std::uint64_t m_state = 0x9e3779b97f4a7c15ull;
    std::uint32_t next() {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_state >> 33);
    }
};

// The same graph twice: as a detailed timing graph and as plain arrays in
// topological order (node ids ascend layer by layer; each node's entering
// arcs are contiguous). Node 0 is the start, the last node the end; every
// other node has FANIN entering arcs from the layer before it (the start for
// the first layer), one in eight of them inverting.
struct LAYERED {
    TAPI_DETAILED_TIMING_GRAPH graph;
    std::vector<int> fanin_begin;  // per node, its first arc; one extra entry at the end
    std::vector<int> source;       // per arc
    std::vector<DELAYS> delays;    // per arc

    explicit LAYERED(int nodes) {
        LCG lcg;
        auto& internal = graph.make_writable();
        TAPI_DETAILED_TIMING_NODE payload;
        for (int n = 0; n < nodes; ++n) internal.m_graph.add_node(payload);
        internal.m_start = 0;
        internal.m_end = nodes - 1;
        fanin_begin.assign(1, 0);
        fanin_begin.push_back(0);
        for (int n = 1; n < nodes; ++n) {
            const int layer = (n - 1) / WIDTH;
            const int last = n == nodes - 1 ? layer : layer - 1;  // the end hangs off the last full layer
            for (int k = 0; k < FANIN; ++k) {
                const int from = last < 0 ? 0 : 1 + last * WIDTH + static_cast<int>(lcg.next() % WIDTH);
                TAPI_DETAILED_TIMING_ARC arc;
                const float d = 1e-12f * static_cast<float>(1 + lcg.next() % 100);
                const bool invert = lcg.next() % 8 == 0;
                arc.m_delays[invert ? DELAYS::MAX_RF : DELAYS::MAX_RR] = d;
                arc.m_delays[invert ? DELAYS::MAX_FR : DELAYS::MAX_FF] = d * 1.1f;
                arc.m_delays[invert ? DELAYS::MIN_RF : DELAYS::MIN_RR] = d * 0.9f;
                arc.m_delays[invert ? DELAYS::MIN_FR : DELAYS::MIN_FF] = d * 0.8f;
                internal.m_graph.add_edge(std::min(from, n - 1), n, arc);
                source.push_back(std::min(from, n - 1));
                delays.push_back(arc.m_delays);
            }
            fanin_begin.push_back(static_cast<int>(source.size()));
        }
    }
};

int layered_size() { return static_cast<int>(std::max<std::size_t>(dd_bench_size(1000000), 2)); }

float pick(float a, float b, bool larger) {
    if (a == UNSET) return b;
    if (b == UNSET) return a;
    return larger ? std::max(a, b) : std::min(a, b);
}
float add(float a, float b) { return a == UNSET || b == UNSET ? UNSET : a + b; }

// The hand-written pass: arrivals in node order, each from its entering arcs.
DELAYS plain_propagate(const LAYERED& g, std::vector<DELAYS>& arrivals) {
    const int nodes = static_cast<int>(g.fanin_begin.size()) - 1;
    arrivals.assign(static_cast<std::size_t>(nodes), DELAYS());
    DELAYS& seed = arrivals[0];
    seed[DELAYS::MIN_RR] = seed[DELAYS::MIN_FF] = seed[DELAYS::MAX_RR] = seed[DELAYS::MAX_FF] = 0.0f;
    for (int n = 1; n < nodes; ++n) {
        DELAYS& to = arrivals[static_cast<std::size_t>(n)];
        for (int e = g.fanin_begin[static_cast<std::size_t>(n)]; e < g.fanin_begin[static_cast<std::size_t>(n) + 1];
             ++e) {
            const DELAYS& a = arrivals[static_cast<std::size_t>(g.source[static_cast<std::size_t>(e)])];
            const DELAYS& d = g.delays[static_cast<std::size_t>(e)];
            for (int x = 0; x < 2; ++x) {
                for (int y = 0; y < 2; ++y) {
                    const auto mx = static_cast<std::size_t>(4 + 2 * x + y);
                    const auto mn = static_cast<std::size_t>(2 * x + y);
                    to[mx] =
                        pick(to[mx], pick(add(a[4 + 2 * x], d[4 + y]), add(a[4 + 2 * x + 1], d[6 + y]), true), true);
                    to[mn] = pick(to[mn], pick(add(a[2 * x], d[y]), add(a[2 * x + 1], d[2 + y]), false), false);
                }
            }
        }
    }
    return arrivals.back();
}

// The hand-written cut: for each of the eight combinations a two-point pass
// in node order and a trace back from the end; marks the arcs on the paths.
std::size_t plain_cut(const LAYERED& g, std::vector<std::array<std::pair<int, float>, 2>>& table,
                      std::vector<bool>& marks) {
    const int nodes = static_cast<int>(g.fanin_begin.size()) - 1;
    marks.assign(g.source.size(), false);
    for (int combination = 0; combination < 8; ++combination) {
        const bool shortest = (combination & 4) != 0;
        const int base = shortest ? 0 : 4;
        table.assign(static_cast<std::size_t>(nodes), {std::pair{-1, UNSET}, std::pair{-1, UNSET}});
        table[0][(combination & 2) != 0 ? 0 : 1].second = 0.0f;
        for (int n = 1; n < nodes; ++n) {
            auto& to = table[static_cast<std::size_t>(n)];
            for (int e = g.fanin_begin[static_cast<std::size_t>(n)]; e < g.fanin_begin[static_cast<std::size_t>(n) + 1];
                 ++e) {
                const auto& from = table[static_cast<std::size_t>(g.source[static_cast<std::size_t>(e)])];
                const DELAYS& d = g.delays[static_cast<std::size_t>(e)];
                for (int y = 0; y < 2; ++y) {
                    for (int x = 0; x < 2; ++x) {
                        const float delay = d[static_cast<std::size_t>(base + 2 * x + y)];
                        if (from[x].second == UNSET || delay == UNSET) continue;
                        const float candidate = from[x].second + delay;
                        if (to[y].second == UNSET || (shortest ? candidate < to[y].second : candidate > to[y].second))
                            to[y] = {e * 2 + x, candidate};
                    }
                }
            }
        }
        int node = nodes - 1;
        int transition = (combination & 1) != 0 ? 0 : 1;
        while (table[static_cast<std::size_t>(node)][transition].first != -1) {
            const int code = table[static_cast<std::size_t>(node)][transition].first;
            marks[static_cast<std::size_t>(code / 2)] = true;
            node = g.source[static_cast<std::size_t>(code / 2)];
            transition = code % 2;
        }
    }
    return static_cast<std::size_t>(std::count(marks.begin(), marks.end(), true));
}

void BM_get_delay(benchmark::State& state) {
    const LAYERED g(layered_size());
    for (auto _ : state) {
        DELAYS d;
        g.graph.get_delay(d);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g.source.size()));
}

void BM_plain_propagate(benchmark::State& state) {
    const LAYERED g(layered_size());
    std::vector<DELAYS> arrivals;
    for (auto _ : state) benchmark::DoNotOptimize(plain_propagate(g, arrivals));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g.source.size()));
}

void BM_isolate_critical_paths(benchmark::State& state) {
    const LAYERED g(layered_size());
    for (auto _ : state) {
        state.PauseTiming();
        TAPI_DETAILED_TIMING_GRAPH copy = g.graph;
        copy.make_writable();  // the private copy is made before the clock runs
        state.ResumeTiming();
        copy.isolate_critical_paths();
        benchmark::DoNotOptimize(copy.m_graph.get());
        state.PauseTiming();
        copy = TAPI_DETAILED_TIMING_GRAPH();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g.source.size()));
}

void BM_plain_cut(benchmark::State& state) {
    const LAYERED g(layered_size());
    std::vector<std::array<std::pair<int, float>, 2>> table;
    std::vector<bool> marks;
    for (auto _ : state) benchmark::DoNotOptimize(plain_cut(g, table, marks));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g.source.size()));
}

// A chain of 50 nodes, copied and read a million times.
constexpr int COPIES = 1000000;
TAPI_DETAILED_TIMING_GRAPH small_graph() {
    TAPI_DETAILED_TIMING_GRAPH g;
    auto& internal = g.make_writable();
    TAPI_DETAILED_TIMING_NODE payload;
    for (int n = 0; n < 50; ++n) {
        payload.m_name = "n" + std::to_string(n);
        internal.m_graph.add_node(payload);
        if (n > 0) internal.m_graph.add_edge(n - 1, n, TAPI_DETAILED_TIMING_ARC());
    }
    internal.m_start = 0;
    internal.m_end = 49;
    return g;
}

void BM_copy_then_read_graph(benchmark::State& state) {
    const TAPI_DETAILED_TIMING_GRAPH g = small_graph();
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < COPIES; ++i) {
            const TAPI_DETAILED_TIMING_GRAPH copy = g;
            sum += copy.get_end();
            benchmark::DoNotOptimize(copy);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * COPIES);
}

void BM_copy_then_read_shared_ptr(benchmark::State& state) {
    const auto g = std::make_shared<TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH>(*small_graph().m_graph);
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < COPIES; ++i) {
            const std::shared_ptr<TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH> copy = g;
            sum += copy->m_end;
            benchmark::DoNotOptimize(copy);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * COPIES);
}

}  // namespace

BENCHMARK(BM_get_delay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_propagate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_isolate_critical_paths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_cut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copy_then_read_graph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copy_then_read_shared_ptr)->Unit(benchmark::kMillisecond);

DD_BENCH_MAIN();
