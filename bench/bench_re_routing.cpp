// Routing store at full-chip size: building a store of N nodes over a
// synthetic die (bench/bench_re_routing_design.h), walking it in the skip view, extracting its component
// networks, compressing it after erasures, and saving and loading it as an
// archive. N = --size (default 10000000): nodes of the store; the die has
// 5N / 4 routing elements (at least 4096), each used by one net at most, as
// in legal routing.
//
// Counters: bytes per node of the store in memory against the layout of 24 B
// per node record, 12 B per atom-port record and 8 B per terminal (the
// terminal list is empty while the store is detached, as here, so its 8 B are
// counted from the record count), and archive bytes per node.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_re_routing_design.h"
#include "bench/dd_bench.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

constexpr std::size_t DEFAULT_SIZE = 10000000;
// Nodes per net: a source, routing elements that branch, and a sink on
// every eighth node.
constexpr int NET_SIZE = 64;

using bench_re_routing::die_elements;

// The nets of the routing benchmarks (bench/bench_re_routing_design.h) in a
// detached store.
void build_store(CDB_RE_ROUTING& routing, std::size_t nodes, std::size_t elements) {
    bench_re_routing::DETACHED_ENDS ends;
    bench_re_routing::build_nets(routing, nodes, elements, NET_SIZE, ends);
}

struct BENCH_STORE {
    DYGR_SCOPED_DEVICE device;
    CDB_RE_ROUTING routing;
    explicit BENCH_STORE(std::size_t nodes) : device(DYGR_DIE_PARAMS::for_element_count(die_elements(nodes))) {
        build_store(routing, nodes, die_elements(nodes));
    }
};

void set_layout_counters(benchmark::State& state, const CDB_RE_ROUTING& routing) {
    const double nodes = routing.get_forest().num_nodes();
    const double records = static_cast<double>(routing.get_atom_ports().port_info.size());
    const double in_memory = 24.0 * static_cast<double>(routing.get_forest().get_node_data().capacity()) +
                             12.0 * static_cast<double>(routing.get_atom_ports().port_info.capacity()) + 8.0 * records;
    state.counters["nodes"] = nodes;
    state.counters["records"] = records;
    state.counters["mem_B_per_node"] = in_memory / nodes;
    state.counters["layout_B_per_node"] =
        (24.0 * routing.get_forest().num_node_ids() + 12.0 * records + 8.0 * records) / nodes;
}

void BM_re_routing_build(benchmark::State& state) {
    const std::size_t n = dd_bench_size(DEFAULT_SIZE);
    const DYGR_SCOPED_DEVICE device(DYGR_DIE_PARAMS::for_element_count(die_elements(n)));
    std::unique_ptr<CDB_RE_ROUTING> last;
    for (auto _ : state) {
        auto routing = std::make_unique<CDB_RE_ROUTING>();
        build_store(*routing, n, die_elements(n));
        benchmark::DoNotOptimize(routing->get_forest().num_nodes());
        state.PauseTiming();
        last = std::move(routing);
        state.ResumeTiming();
    }
    set_layout_counters(state, *last);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_re_routing_build)->Unit(benchmark::kMillisecond);

// Every tree in pre-order, through the skip view's navigation.
void BM_re_routing_skip_view_walk(benchmark::State& state) {
    const BENCH_STORE store(dd_bench_size(DEFAULT_SIZE));
    const CDB_RE_ROUTING& routing = store.routing;
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    std::int64_t visited = 0;
    for (auto _ : state) {
        visited = 0;
        for (const int root : routing.root_ids<CDB_RE_ROUTING_HIPI_SKIP>()) {
            for (auto it = routing.begin_pre_order_ids(root, skip), end = routing.end_pre_order_ids(root, skip);
                 it != end; ++it) {
                ++visited;
            }
        }
        benchmark::DoNotOptimize(visited);
    }
    state.counters["visited"] = static_cast<double>(visited);
    state.SetItemsProcessed(state.iterations() * visited);
}
BENCHMARK(BM_re_routing_skip_view_walk)->Unit(benchmark::kMillisecond);

void BM_re_routing_extract_component_networks(benchmark::State& state) {
    const BENCH_STORE store(dd_bench_size(DEFAULT_SIZE));
    for (auto _ : state) {
        store.routing.free_component_networks();
        store.routing.extract_component_networks();
        benchmark::DoNotOptimize(store.routing.get_crf_network().num_nodes());
    }
    state.counters["blc_nodes"] = store.routing.get_blc_network().num_nodes();
    state.counters["crf_nodes"] = store.routing.get_crf_network().num_nodes();
    state.counters["fcd_nodes"] = store.routing.get_fcd_network().num_nodes();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * store.routing.get_forest().num_nodes());
}
BENCHMARK(BM_re_routing_extract_component_networks)->Unit(benchmark::kMillisecond);

// Compress after every sixteenth sink was erased (the erasures are not timed).
void BM_re_routing_compress(benchmark::State& state) {
    const std::size_t n = dd_bench_size(DEFAULT_SIZE);
    BENCH_STORE store(n);
    std::int64_t freed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.routing.clear();
        build_store(store.routing, n, die_elements(n));
        std::vector<int> sinks;
        for (const int leaf : store.routing.node_ids<CDB_RE_ROUTING_HIPI_SPLIT>()) {
            if (store.routing.get_payload(leaf).is_atom_port() &&
                store.routing.get_forest().get_first_child(leaf) == -1 &&
                store.routing.get_forest().get_parent(leaf) != -1) {
                sinks.push_back(leaf);
            }
        }
        for (std::size_t i = 0; i < sinks.size(); i += 16) store.routing.erase(sinks[i]);
        freed = store.routing.get_forest().free_list_size();
        state.ResumeTiming();
        store.routing.compress(nullptr);
        benchmark::DoNotOptimize(store.routing.get_forest().num_node_ids());
    }
    state.counters["freed"] = static_cast<double>(freed);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_re_routing_compress)->Unit(benchmark::kMillisecond);

constexpr PDB_XFR_PTR_FUNC ROUTING_XFR =
    &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>, CDB_RE_ROUTING_THUNK>;

std::string archive_base() {
    static const FIO_TEMP_DIR s_dir("bench_re_routing");
    return s_dir.at("routing");
}

void BM_re_routing_save(benchmark::State& state) {
    const BENCH_STORE store(dd_bench_size(DEFAULT_SIZE));
    const std::string base = archive_base();
    const CDB_RE_ROUTING* root = &store.routing;
    for (auto _ : state) {
        PDB_ARCHIVE archive;
        archive.open(base.c_str());
        pdb_write_ptr(archive, "", ".cdb", ROUTING_XFR, &root, 32768, 3, CLW_COMPRESSION_NONE);
        archive.close();
    }
    const double bytes = static_cast<double>(std::filesystem::file_size(base + ".cdb"));
    std::filesystem::remove(base + ".cdb");
    set_layout_counters(state, store.routing);
    state.counters["archive_B_per_node"] = bytes / store.routing.get_forest().num_nodes();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_re_routing_save)->Unit(benchmark::kMillisecond);

void BM_re_routing_load(benchmark::State& state) {
    const std::string base = archive_base();
    double nodes = 0;
    {
        const BENCH_STORE store(dd_bench_size(DEFAULT_SIZE));
        const CDB_RE_ROUTING* root = &store.routing;
        PDB_ARCHIVE archive;
        archive.open(base.c_str());
        pdb_write_ptr(archive, "", ".cdb", ROUTING_XFR, &root, 32768, 3, CLW_COMPRESSION_NONE);
        archive.close();
        nodes = store.routing.get_forest().num_nodes();
    }
    const double bytes = static_cast<double>(std::filesystem::file_size(base + ".cdb"));
    std::unique_ptr<CDB_RE_ROUTING> copy;
    for (auto _ : state) {
        PDB_ARCHIVE archive;
        archive.open(base.c_str());
        CDB_RE_ROUTING* read = nullptr;
        pdb_read_ptr(archive, "", ".cdb", ROUTING_XFR, read, nullptr, __FILE__, __LINE__, "CDB_RE");
        archive.close();
        state.PauseTiming();
        copy.reset(read);
        state.ResumeTiming();
    }
    std::filesystem::remove(base + ".cdb");
    if (copy == nullptr || copy->get_forest().num_nodes() != nodes) state.SkipWithError("the store read back differs");
    state.counters["archive_B_per_node"] = bytes / nodes;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_re_routing_load)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
