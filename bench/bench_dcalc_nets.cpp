// Interconnect nets of block models: the moment computation of one driver
// (pi model and Elmore values through the RC engine) on RC trees of 10, 100,
// 1,000 and 10,000 nodes and a mesh of 10,000 nodes (--size caps the node
// count), first with the circuit built and factorised, then with the cached
// circuit of a moded net whose capacitances change. A plain O(n) Elmore walk
// over the same tree is the lower bound, measured in the same run. Then, on
// the net's pi model and Elmore values, the effective capacitance of the
// driver under a cell's delay and transition tables (the fixed point, and
// the engine's solver for nets marked for high accuracy) and the delay and
// transition of every net arc, in nets per second.
#include <cmath>
#include <memory>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"

namespace {

struct BENCH_NET {
    DCALC_TIMING_NET_TEMPLATE m_template;
    DCALC_TIMING_NET m_net;
    DCALC_NET_PI_MODEL_ELMORE_VALUES m_values;
    DCALC_PIN_CAPS m_pin_caps;
    std::vector<int> m_parent;  // the tree's parent of each node (-1 for the root)
};

// A tree: node k hangs below an earlier node, mostly its neighbour (long
// chains) and now and then a node far up (branches). A mesh: a square grid
// driven at a corner. The driver sits on node 0, receivers on the last node
// and on every 100th node.
std::unique_ptr<BENCH_NET> build(int n, bool mesh) {
    auto b = std::make_unique<BENCH_NET>();
    auto details = std::make_unique<DCALC_TIMING_NET_DETAILS>();
    const auto resistor = [&](int a, int c, float r) {
        DCALC_TIMING_NET_RC_EDGE e;
        e.m_nodes[0] = a;
        e.m_nodes[1] = c;
        e.m_resistance = r;
        details->m_edges.push_back(e);
    };
    if (!mesh) {
        b->m_parent.assign(n, -1);
        for (int k = 0; k < n; ++k) {
            details->m_nodes.push_back({0.0001f * static_cast<float>(1 + k % 5)});
            if (k == 0) continue;
            const int parent = (k % 7 == 0) ? static_cast<int>((static_cast<unsigned>(k) * 2654435761u) % k) : k - 1;
            b->m_parent[k] = parent;
            resistor(parent, k, 0.005f + 0.001f * static_cast<float>(k % 13));
        }
    } else {
        const int side = static_cast<int>(std::sqrt(static_cast<double>(n)));
        for (int k = 0; k < side * side; ++k) details->m_nodes.push_back({0.0002f});
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (x + 1 < side) resistor(y * side + x, y * side + x + 1, 0.01f);
                if (y + 1 < side) resistor(y * side + x, (y + 1) * side + x, 0.01f);
            }
        }
    }
    const int nodes = static_cast<int>(details->m_nodes.size());
    std::vector<int> pin_nodes = {0};
    for (int k = 100; k < nodes - 1; k += 100) pin_nodes.push_back(k);
    if (nodes > 1) pin_nodes.push_back(nodes - 1);
    for (std::size_t p = 0; p < pin_nodes.size(); ++p) {
        const int pin = 1000 + static_cast<int>(p);
        details->m_pins.push_back(pin, pin_nodes[p]);
        b->m_net.m_endpoint_pins.push_back(pin);
        b->m_pin_caps.emplace_back(pin, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>(0.001f));
    }
    const int receivers = static_cast<int>(pin_nodes.size()) - 1;
    b->m_template.m_pi_model_params.assign(1, DCALC_PI_MODEL_DATA());
    b->m_template.m_elmore_values.m_num_dst_nodes = receivers;
    b->m_template.m_elmore_values.m_dst_offset = 1;
    b->m_values.reset(1, receivers, 1);
    b->m_net.m_template = &b->m_template;
    b->m_net.m_net_details = std::move(details);
    return b;
}

bool too_large(benchmark::State& state, int n) {
    if (static_cast<std::size_t>(n) <= dd_bench_size(10000)) return false;
    state.SkipWithError("above --size");
    return true;
}

void BM_moments_first_build(benchmark::State& state, bool mesh) {
    const int n = static_cast<int>(state.range(0));
    if (too_large(state, n)) return;
    auto b = build(n, mesh);
    for (auto _ : state) {
        b->m_net.m_net_details->m_circuits.reset();
        b->m_net.calculate_moments_irice(0, b->m_net.m_endpoint_pins[0], b->m_pin_caps, b->m_values);
        benchmark::DoNotOptimize(b->m_values.m_pi_model_params[0][0].C1);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["nets/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_moments_cached_circuit(benchmark::State& state, bool mesh) {
    const int n = static_cast<int>(state.range(0));
    if (too_large(state, n)) return;
    auto b = build(n, mesh);
    b->m_net.calculate_moments_irice(0, b->m_net.m_endpoint_pins[0], b->m_pin_caps, b->m_values);
    float extra = 0.0f;
    for (auto _ : state) {
        // A new pin capacitance per mode: the cached circuit takes new values.
        extra = extra > 0.01f ? 0.0f : extra + 0.001f;
        b->m_pin_caps.back().second = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>(0.001f + extra);
        b->m_net.calculate_moments_irice(0, b->m_net.m_endpoint_pins[0], b->m_pin_caps, b->m_values);
        benchmark::DoNotOptimize(b->m_values.m_pi_model_params[0][0].C1);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["nets/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Elmore delays of every node of the tree by two passes over the parent
// links: downstream capacitance, then the delay from the root.
void BM_elmore_walk_lower_bound(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (too_large(state, n)) return;
    auto b = build(n, false);
    const auto& nodes = b->m_net.m_net_details->m_nodes;
    const auto& edges = b->m_net.m_net_details->m_edges;
    std::vector<float> resistance(n, 0.0f);
    for (const auto& e : edges) resistance[e.m_nodes[1]] = e.m_resistance;
    std::vector<double> downstream(n), delay(n);
    for (auto _ : state) {
        for (int k = 0; k < n; ++k) downstream[k] = nodes[k].m_capacitance;
        for (int k = n - 1; k > 0; --k) downstream[b->m_parent[k]] += downstream[k];
        delay[0] = 0.0;
        for (int k = 1; k < n; ++k) delay[k] = delay[b->m_parent[k]] + resistance[k] * downstream[k];
        benchmark::DoNotOptimize(delay[n - 1]);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Effective capacitance of the driver and delay and transition of every net
// arc of one net per iteration.
void BM_ceff_and_net_delay(benchmark::State& state, bool mesh, bool high_accuracy) {
    const int n = static_cast<int>(state.range(0));
    if (too_large(state, n)) return;
    auto b = build(n, mesh);
    b->m_net.calculate_moments_irice(0, b->m_net.m_endpoint_pins[0], b->m_pin_caps, b->m_values);
    b->m_net.set_pi_model_elmore_delays(b->m_values);
    b->m_net.m_net_details->m_supports_high_accuracy_net_annotation = high_accuracy;
    DCALC_TIMING_NET_MANAGER manager;
    manager.m_nets.push_back(std::move(b->m_net));
    const DCALC_TIMING_NET& net = manager.m_nets[0];

    // A driver cell: delay and transition grow with the input transition and the load.
    DCALC_TIMING_DELAY_LIB_ARRAY delay_table, slew_table;
    delay_table.set_lib_delay({0.01f, 0.5f}, {0.0f, 1.0f, 10.0f}, {0.02f, 0.5f, 4.0f, 0.1f, 0.6f, 4.2f});
    slew_table.set_lib_delay({0.01f, 0.5f}, {0.0f, 1.0f, 10.0f}, {0.03f, 0.9f, 8.0f, 0.2f, 1.1f, 8.5f});
    DCALC_TIMING_EDGE_DATA edge;
    for (int w = 0; w < 2; ++w) {
        edge.get(DCALC_WAVEFORM_TYPE_ENUM(w)).union_data({DELAY_COMPONENT_DELAY, true, true}, &delay_table);
        edge.get(DCALC_WAVEFORM_TYPE_ENUM(w)).union_data({DELAY_COMPONENT_SLEW, true, true}, &slew_table);
    }
    // A netlist of one corner over an empty model: the net arcs read only its switches.
    DCALC_TIMING_MODULES model;
    DCALC_PER_CORNER_TIMING_MODULES corner;
    corner.m_timing_modules = &model;
    DCALC_TIMING_NETLIST_IMPL netlist(&corner, nullptr);
    netlist.m_model_transition_time_effect_on_net_delay = true;
    const DCALC_PORT_ID driver(net.m_endpoint_pins[0]);
    const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> itt(0.1f);
    for (auto _ : state) {
        DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> ceff;
        TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS> mvs;
        net.get_effective_net_cap(driver, itt, &edge, CDB_POS_UNATE, nullptr, ceff, mvs, false, nullptr);
        const float transition =
            edge.get(DCALC_RISE).get_reduced_data(DELAY_COMPONENT_SLEW, DCALC_MAX, 0.1f, ceff[2], DCALC_RISE);
        for (std::size_t r = 1; r < net.m_endpoint_pins.size(); ++r) {
            float delay = 0.0f, out = 0.0f;
            DCALC_TIMING_DELAY_NET_RC(&manager, &netlist, 0, 0, driver, DCALC_PORT_ID(net.m_endpoint_pins[r]))
                .get_net_delay_and_transition(delay, out, transition, DCALC_MAX, DCALC_RISE);
            benchmark::DoNotOptimize(delay);
        }
        benchmark::DoNotOptimize(ceff[3]);
    }
    state.counters["nets/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(BM_moments_first_build, tree, false)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_moments_first_build, mesh, true)->Arg(10000);
BENCHMARK_CAPTURE(BM_moments_cached_circuit, tree, false)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_moments_cached_circuit, mesh, true)->Arg(10000);
BENCHMARK(BM_elmore_walk_lower_bound)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_ceff_and_net_delay, tree_fixed_point, false, false)->Arg(10)->Arg(1000);
BENCHMARK_CAPTURE(BM_ceff_and_net_delay, tree_solver, false, true)->Arg(10)->Arg(1000);
BENCHMARK_CAPTURE(BM_ceff_and_net_delay, mesh_fixed_point, true, false)->Arg(10000);
DD_BENCH_MAIN();
