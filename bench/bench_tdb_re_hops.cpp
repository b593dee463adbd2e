// Routing-hop trees of a timing netlist over a routed design (--size nets,
// default 1M):
// - building the hop trees from the routing store (create_all_trees; nets of
//   about 20 routing elements on a die sized for them, the design of
//   bench/bench_re_routing_design.h), against one depth-first walk of the
//   same store that reads every node's payload once;
// - turning own hop delays into partial sums (nets of 20 hops), against one
//   pass over a plain array of (parent, delay) records in tree order.
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_re_routing_design.h"
#include "bench/dd_bench.h"
#include "tsm/tdb/tdb_annotations.h"

namespace {

// Store nodes per net of the routed design: the source, 17 routing elements
// and two sinks; with the driver's output pin and the sinks' input pins,
// which the design adds, 20 routing elements.
constexpr int ROUTED_NET_SIZE = 20;

// The routed design of the two tree benchmarks, made for the first and
// dropped by the last (it holds some gigabytes at the default size).
std::unique_ptr<bench_re_routing::ATOM_DESIGN> s_routed_design;

bench_re_routing::ATOM_DESIGN& routed_design() {
    if (s_routed_design == nullptr)
        s_routed_design = std::make_unique<bench_re_routing::ATOM_DESIGN>(dd_bench_size(1000000), ROUTED_NET_SIZE);
    return *s_routed_design;
}

void BM_create_all_trees(benchmark::State& state) {
    bench_re_routing::ATOM_DESIGN& design = routed_design();
    std::unique_ptr<TDB_RE_HOP_MANAGER> hops;
    for (auto _ : state) {
        state.PauseTiming();
        hops.reset();  // the previous run's trees
        hops = std::make_unique<TDB_RE_HOP_MANAGER>();
        state.ResumeTiming();
        hops->create_all_trees(&design.netlist(), design.routing(), false, false);
        benchmark::DoNotOptimize(hops->get_num_hops());
    }
    state.counters["nets"] = static_cast<double>(design.num_nets());
    state.counters["store_nodes"] = design.routing().get_forest().num_nodes();
    state.counters["hops"] = hops->get_num_hops();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * hops->get_num_hops());
}
BENCHMARK(BM_create_all_trees)->Unit(benchmark::kMillisecond);

// The floor: every tree of the store depth-first, each node's payload read once.
void BM_routing_store_depth_first_walk(benchmark::State& state) {
    const CDB_RE_ROUTING& routing = routed_design().routing();
    const CDB_RE_ROUTING::forest_type& forest = routing.get_forest();
    std::vector<int> stack;
    std::int64_t visited = 0;
    for (auto _ : state) {
        visited = 0;
        std::uint64_t sum = 0;
        for (int root = forest.get_first_root(); root != KGL::INVALID_ID; root = forest.get_next_sibling(root)) {
            stack.assign(1, root);
            while (!stack.empty()) {
                const int node = stack.back();
                stack.pop_back();
                sum += static_cast<std::uint32_t>(forest.get_node(node).m_id);
                ++visited;
                for (int child = forest.get_first_child(node); child != KGL::INVALID_ID;
                     child = forest.get_next_sibling(child))
                    stack.push_back(child);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["visited"] = static_cast<double>(visited);
    state.SetItemsProcessed(state.iterations() * visited);
    s_routed_design.reset();
}
BENCHMARK(BM_routing_store_depth_first_walk)->Unit(benchmark::kMillisecond);

constexpr int HOPS_PER_NET = 20;

struct LCG {
    std::uint64_t m_state = 0x9e3779b97f4a7c15ull;
    std::uint32_t next() {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_state >> 33);
    }
};

// One tree per net: a root, then each hop under a random earlier hop of its
// net, one in eight negative-unate; every hop has an own delay.
struct DESIGN {
    TDB_RE_HOP_MANAGER hops;
    TDB_RE_HOP_DELAYS own;
    explicit DESIGN(std::size_t nets) {
        LCG lcg;
        std::vector<int> net(HOPS_PER_NET);
        for (std::size_t n = 0; n < nets; ++n) {
            for (int i = 0; i < HOPS_PER_NET; ++i) {
                const int parent = i == 0 ? TDB_ILLEGAL_ID : net[lcg.next() % static_cast<unsigned>(i)];
                const auto unateness = lcg.next() % 8 == 0 ? CDB_NEG_UNATE : CDB_POS_UNATE;
                net[i] = hops.create_re_hop(0x80000000u + static_cast<unsigned>(i), unateness, parent);
            }
        }
        own.resize(hops);
        for (int id = 0; id < hops.get_num_hops(); ++id) {
            const float d = 1e-12f * static_cast<float>(lcg.next() % 100);
            own.set_partial_sum(id, {0, d, d * 1.1f, d * 0.9f, d * 0.8f});
        }
    }
};

void BM_compute_partial_sums(benchmark::State& state) {
    DESIGN design(dd_bench_size(1000000));
    const std::vector<std::uint8_t> unateness = [&] {
        std::vector<std::uint8_t> u;
        for (const auto& record : design.hops.get_forest().get_node_data()) u.push_back(record.node.m_unateness);
        return u;
    }();
    for (auto _ : state) {
        state.PauseTiming();
        TDB_RE_HOP_DELAYS delays = design.own;
        for (int id = 0; id < design.hops.get_num_hops(); ++id)
            design.hops.m_re_hops.get_node(id).m_unateness = unateness[static_cast<std::size_t>(id)];
        state.ResumeTiming();
        design.hops.compute_partial_sums(delays);
        benchmark::DoNotOptimize(delays.m_re_delays.num_pages());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * design.hops.get_num_hops());
}
BENCHMARK(BM_compute_partial_sums)->Unit(benchmark::kMillisecond);

// The floor: one pass over (parent, four delays) records already in tree
// order, each adding its parent's sum.
void BM_partial_sums_over_plain_array(benchmark::State& state) {
    struct RECORD {
        int m_parent;
        bool m_inverts;
        float m_delay[4];
    };
    const std::size_t nets = dd_bench_size(1000000);
    LCG lcg;
    std::vector<RECORD> records;
    records.reserve(nets * HOPS_PER_NET);
    for (std::size_t n = 0; n < nets; ++n) {
        const int first = static_cast<int>(records.size());
        for (int i = 0; i < HOPS_PER_NET; ++i) {
            const float d = 1e-12f * static_cast<float>(lcg.next() % 100);
            const int parent = i == 0 ? -1 : first + static_cast<int>(lcg.next() % static_cast<unsigned>(i));
            records.push_back({parent, lcg.next() % 8 == 0, {d, d * 1.1f, d * 0.9f, d * 0.8f}});
        }
    }
    const std::vector<RECORD> own = records;
    for (auto _ : state) {
        state.PauseTiming();
        records = own;
        state.ResumeTiming();
        for (RECORD& r : records) {
            if (r.m_parent < 0) continue;
            const float* p = records[static_cast<std::size_t>(r.m_parent)].m_delay;
            const int swap = r.m_inverts ? 1 : 0;
            r.m_delay[0] += p[0 + swap];
            r.m_delay[1] += p[1 - swap];
            r.m_delay[2] += p[2 + swap];
            r.m_delay[3] += p[3 - swap];
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records.size()));
}
BENCHMARK(BM_partial_sums_over_plain_array)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
