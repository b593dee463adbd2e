// RC circuit engine: building and factorising the conductance matrix, and the
// solves with the kept factor that every query runs on (the driving-point pi
// model from three moments, an order-4 reduced model at the far node, an
// Elmore delay), for an RC tree and an RC
// mesh of N = --size nodes (default 10,000). The moment benchmarks change one
// capacitor per iteration so that each one recomputes the moments from the
// kept factor, as a moded net does.
#include <cmath>
#include <memory>
#include <vector>

#include "bench/dd_bench.h"
#include "platform/irice/irice_circuit.h"

namespace {

constexpr std::size_t DEFAULT_SIZE = 10000;

struct NET {
    std::unique_ptr<IRICE_CIRCUIT> m_circuit;
    std::vector<iriceELEMENT*> m_caps;
};

// A tree: node k (2 .. n + 1) hangs below an earlier node, mostly its
// neighbour (long chains) and now and then a node far up (branches).
// A mesh: a square grid of about n nodes, driven at a corner.
NET build(std::size_t n, bool mesh) {
    NET net{std::unique_ptr<IRICE_CIRCUIT>(IRICE_CIRCUIT::create_circuit()), {}};
    IRICE_CIRCUIT& c = *net.m_circuit;
    if (!mesh) {
        for (std::size_t k = 2; k <= n + 1; ++k) {
            const std::size_t parent = (k % 7 == 0) ? 1 + (k * 2654435761u) % (k - 1) : k - 1;
            c.add_resistor(static_cast<int>(parent), static_cast<int>(k), 5.0 + static_cast<double>(k % 13));
            net.m_caps.push_back(c.add_capacitor(static_cast<int>(k), 1e-16 * static_cast<double>(1 + k % 5)));
        }
    } else {
        const std::size_t side = static_cast<std::size_t>(std::sqrt(static_cast<double>(n))) + 1;
        auto node = [&](std::size_t x, std::size_t y) { return static_cast<int>(1 + y * side + x); };
        for (std::size_t y = 0; y < side; ++y) {
            for (std::size_t x = 0; x < side; ++x) {
                if (x + 1 < side) c.add_resistor(node(x, y), node(x + 1, y), 10.0 + static_cast<double>((x + y) % 3));
                if (y + 1 < side) c.add_resistor(node(x, y), node(x, y + 1), 12.0);
                net.m_caps.push_back(c.add_capacitor(node(x, y), 2e-16));
            }
        }
    }
    c.set_driving_node(1);
    return net;
}

void factorise(benchmark::State& state, bool mesh) {
    const std::size_t n = dd_bench_size(DEFAULT_SIZE);
    for (auto _ : state) {
        NET net = build(n, mesh);
        if (net.m_circuit->finish() != IRICE_OK) state.SkipWithError("circuit refused");
        benchmark::DoNotOptimize(net.m_circuit.get());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    state.SetLabel("nodes/s: build + factorise");
}

void moments(benchmark::State& state, bool mesh) {
    const std::size_t n = dd_bench_size(DEFAULT_SIZE);
    NET net = build(n, mesh);
    if (net.m_circuit->finish() != IRICE_OK) state.SkipWithError("circuit refused");
    double sink = 0.0;
    int round = 0;
    for (auto _ : state) {
        net.m_caps[static_cast<std::size_t>(round++) % net.m_caps.size()]->set_value(2e-16);
        double c1, c2, r;
        net.m_circuit->get_pi_model(c1, c2, r);
        int order = 4;
        double poles[4], residues[4];
        net.m_circuit->get_poles_and_residues(net.m_caps.back(), order, poles, residues);
        sink += c1 + r + poles[0] + net.m_circuit->get_elmore_delay(net.m_caps[net.m_caps.size() / 2]);
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    state.SetLabel("nodes/s: pi model, order-4 model, Elmore");
}

void BM_tree_factorise(benchmark::State& state) { factorise(state, false); }
void BM_mesh_factorise(benchmark::State& state) { factorise(state, true); }
void BM_tree_moments(benchmark::State& state) { moments(state, false); }
void BM_mesh_moments(benchmark::State& state) { moments(state, true); }

}  // namespace

BENCHMARK(BM_tree_factorise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mesh_factorise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tree_moments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mesh_moments)->Unit(benchmark::kMillisecond);

DD_BENCH_MAIN();
