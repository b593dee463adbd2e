// Netlist-wide algorithms at scale: the netlist cookie, the connection graph
// and id renumbering on a netlist of N atoms (three quarters 4-input LUTs,
// one quarter registers with clock, data, enable and clear; 4 connections
// per atom; N = 1M by default).
//
// Each row reports ratio_to_plain_walk: its time per iteration divided by
// one plain LOCAL fanout walk of the same netlist (every atom, every output,
// every member of its fanout list), measured in the same run, so the rows
// compare across machines.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_atom_design.h"
#include "bench/dd_bench.h"
#include "db/cdb_atom/cdb_atom_connection_graph.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_netlist_cookie.h"
#include "db/cdb_atom/cdb_atom_visitor.h"
#include "platform/dev/cdb_atom_db_view.h"

namespace {

using namespace bench_atom;

// One plain LOCAL fanout walk of `netlist`: the best of a few runs.
double plain_walk_seconds(const CDB_ATOM_NETLIST& netlist) { return best_walk_seconds(netlist); }

// Times `step` on a netlist of the benchmark size and reports
// ratio_to_plain_walk.
template <typename STEP>
void run_on_netlist(benchmark::State& state, STEP step) {
    const std::size_t n = dd_bench_size(DEFAULT_ATOMS);
    const std::unique_ptr<CDB_ATOM_NETLIST> netlist = build_netlist(n);
    // Ids 0 .. n - 1, as a design read on its own has them (each row builds
    // its netlist after the ones before took their ids).
    netlist->reindex_ids(0, [](unsigned, unsigned) {});
    const double walk = plain_walk_seconds(*netlist);
    double seconds = 0.0;
    for (auto _ : state) {
        const CLOCK::time_point start = CLOCK::now();
        step(*netlist);
        seconds += seconds_since(start);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    const double per_iteration = seconds / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["ratio_to_plain_walk"] = per_iteration / walk;
    state.counters["atoms"] = static_cast<double>(n);
}

// ---------------------------------------------------------------- benchmarks
void BM_plain_walk(benchmark::State& state) {
    run_on_netlist(state, [](CDB_ATOM_NETLIST& netlist) { benchmark::DoNotOptimize(walk_netlist(netlist)); });
}

void BM_netlist_cookie(benchmark::State& state) {
    run_on_netlist(state, [](CDB_ATOM_NETLIST& netlist) {
        benchmark::DoNotOptimize(cdb_get_atom_netlist_cookie(&netlist, CDB_TRAVERSE::LOCAL));
    });
}

void BM_connection_graph(benchmark::State& state) {
    run_on_netlist(state, [](CDB_ATOM_NETLIST& netlist) {
        const CDB_ATOM_CONNECTION_GRAPH graph = cdb_atom_make_connection_graph(&netlist, CDB_TRAVERSE::LOCAL);
        benchmark::DoNotOptimize(graph.get_num_edges());
    });
}

// Renumbers every atom, alternating between the id ranges 0 .. n - 1 and
// n .. 2n - 1, so each run moves every atom to a new id.
void BM_reindex_ids(benchmark::State& state) {
    run_on_netlist(state, [](CDB_ATOM_NETLIST& netlist) {
        const auto n = static_cast<CDB_ATOM_ID>(netlist.size(CDB_TRAVERSE::RAW));
        const CDB_ATOM_ID start = netlist.get_node_list().front()->get_id() == 0 ? n : 0;
        std::uint64_t calls = 0;
        netlist.reindex_ids(start, [&calls](unsigned, unsigned) { ++calls; });
        benchmark::DoNotOptimize(calls);
    });
}

BENCHMARK(BM_plain_walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_netlist_cookie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_connection_graph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reindex_ids)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
