// Stitched networks: joining three component networks into the unified
// network, and stitching them with an atom-port mapping. N = --size
// (default 1000000): routing elements over the three networks.
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/dd_bench.h"
#include "db/cdb_re/cdb_re_network.h"
#include "db/cdb_re/cdb_re_network_stitcher.h"
#include "db/cdb_re/cdb_re_network_unifier.h"
#include "kgl/kgl_forest.h"
#include "platform/dygr/dygr_route_info.h"

namespace {

constexpr std::size_t DEFAULT_SIZE = 1000000;
constexpr int NET_SIZE = 32;

// Nets of 32 elements split over the three networks: crf a chain of 16,
// blc continues it by 8, fcd fans out to 8 leaves. The mapping puts an
// output port on the fourth element of each net and an input port on
// every leaf, plus one on the chain (attached at its element).
struct DESIGN {
    std::unique_ptr<CDB_RE_NETWORK> crf, blc, fcd;
    CDB_RE_NETWORK_STITCHER::ATOM_PORT_MAPPING mapping;

    explicit DESIGN(std::size_t elements) {
        std::vector<std::int32_t> a, b, c;
        const std::size_t nets = elements / NET_SIZE > 0 ? elements / NET_SIZE : 1;
        for (std::size_t n = 0; n < nets; ++n) {
            const int base = static_cast<int>(n) * NET_SIZE;
            for (int i = 0; i < 16; ++i) a.push_back(base + i);
            a.push_back(-1);
            for (int i = 15; i < 24; ++i) b.push_back(base + i);
            b.push_back(-1);
            for (int i = 24; i < 32; ++i) {
                c.push_back(base + 23);
                c.push_back(base + i);
            }
            c.push_back(-1);
            const auto atom = static_cast<std::uint32_t>(n * 10);
            mapping.emplace_back(CDB_RE_STITCHED_NETWORK_NODE(
                                     atom, DB_OPORT_COMBOUT + CDB_RE_STITCHED_NETWORK_NODE::NUM_INPUT_PORT_TYPES, 0),
                                 dygr_make_gid_from_router_id(base + 3));
            for (int i = 24; i < 32; ++i) {
                mapping.emplace_back(
                    CDB_RE_STITCHED_NETWORK_NODE(atom + 1 + static_cast<std::uint32_t>(i - 24), DB_IPORT_DATAIN, 0),
                    dygr_make_gid_from_router_id(base + i));
            }
            mapping.emplace_back(CDB_RE_STITCHED_NETWORK_NODE(atom + 9, DB_IPORT_CLK, 0),
                                 dygr_make_gid_from_router_id(base + 5));
        }
        crf.reset(cdb_re_create_network_from_array(a));
        blc.reset(cdb_re_create_network_from_array(b));
        fcd.reset(cdb_re_create_network_from_array(c));
    }
    std::vector<const CDB_RE_NETWORK*> networks() const { return {crf.get(), blc.get(), fcd.get()}; }
};

void BM_re_unified_network(benchmark::State& state) {
    const DESIGN design(dd_bench_size(DEFAULT_SIZE));
    for (auto _ : state) {
        std::unique_ptr<CDB_RE_NETWORK> unified = cdb_re_create_unified_network(design.networks());
        benchmark::DoNotOptimize(unified.get());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            (design.crf->num_nodes() + design.blc->num_nodes() + design.fcd->num_nodes()));
}
BENCHMARK(BM_re_unified_network)->Unit(benchmark::kMillisecond);

void BM_re_stitch_networks(benchmark::State& state) {
    const DESIGN design(dd_bench_size(DEFAULT_SIZE));
    CDB_RE_NETWORK_STITCHER stitcher(dygr_make_gid_from_router_id);
    for (auto _ : state) {
        std::unique_ptr<CDB_RE_STITCHED_NETWORK> stitched(stitcher.work(design.networks(), design.mapping));
        benchmark::DoNotOptimize(stitched.get());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            (design.crf->num_nodes() + design.blc->num_nodes() + design.fcd->num_nodes() +
                             static_cast<std::int64_t>(design.mapping.size())));
}
BENCHMARK(BM_re_stitch_networks)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
