// Routing-hop trees of a timing netlist: turning own hop delays into partial
// sums over a routed design (--size nets of about 20 hops each), against one
// pass over a plain array of (parent, delay) records in tree order.
#include <cstdint>
#include <vector>

#include "bench/dd_bench.h"
#include "tsm/tdb/tdb_annotations.h"

namespace {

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
