// Routing store at full-chip size: building a store of N nodes over a
// synthetic die, walking it in the skip view, extracting its component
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

#include "bench/dd_bench.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

constexpr std::size_t DEFAULT_SIZE = 10000000;
// Nodes per net: a source, routing elements that branch, and a sink on
// every eighth node.
constexpr int NET_SIZE = 64;

std::size_t die_elements(std::size_t nodes) { return nodes + nodes / 4 < 4096 ? 4096 : nodes + nodes / 4; }

// An unused fanout of the element `gid` chosen by `r` (0 when it has none).
std::uint32_t pick_fanout(const DYGR_ROUTE_INFO* route_info, std::uint32_t gid, std::uint64_t r,
                          const std::vector<bool>& used) {
    std::uint32_t chosen = 0;
    std::uint64_t seen = 0;
    for (auto it = route_info->begin_fanout_gids(gid), end = route_info->end_fanout_gids(gid); it != end; ++it) {
        const std::uint32_t fanout = *it;
        if ((fanout & 0x7FFFFFFFu) < used.size() && !used[fanout & 0x7FFFFFFFu] && r % ++seen == 0) chosen = fanout;
    }
    return chosen;
}

// Builds nets until the store holds `nodes` nodes. An element follows an
// unused fanout edge of its parent element where there is one, so that the
// nets use the die's graph like routed nets; else it is the next unused
// element below `elements`.
void build_store(CDB_RE_ROUTING& routing, std::size_t nodes, std::size_t elements) {
    const DYGR_ROUTE_INFO* route_info = CDB_RE_ROUTING::get_dygr_route_info();
    static const KSYM out = KSYM::use(KSYM::use_namespace("bench_re_routing_out"), "COMBOUT");
    static const KSYM in = KSYM::use(KSYM::use_namespace("bench_re_routing_in"), "DATAA");
    routing.reserve(nodes, nodes / 8 + nodes / NET_SIZE + 2);
    std::vector<int> net(NET_SIZE);
    std::vector<bool> used(elements, false);
    std::size_t next_free = 0;
    std::uint64_t v = 12345;
    int atom = 0;
    std::size_t count = 0;
    while (count < nodes) {
        net[0] = routing.insert_source(atom++, out, 0);
        ++count;
        for (int i = 1; i < NET_SIZE && count < nodes; ++i, ++count) {
            if (i % 8 == 0) {
                // A sink, and the next element continues from its parent.
                net[i] = net[i - 1];
                routing.insert_sink(net[i - 1], atom++, in, static_cast<short>(i % 4));
                continue;
            }
            v = v * 6364136223846793005ull + 1442695040888963407ull;
            const int parent = net[i % 5 == 0 ? i / 2 : i - 1];
            const CDB_RE_ROUTING_PAYLOAD above = routing.get_payload(parent);
            std::uint32_t index = 0;
            const std::uint32_t gid =
                above.is_routing_element() ? pick_fanout(route_info, above.get_gid(), v >> 33, used) : 0;
            if (gid != 0) {
                index = gid & 0x7FFFFFFFu;
            } else {
                while (next_free < elements && used[next_free]) ++next_free;
                if (next_free == elements) return;  // the die is used up
                index = static_cast<std::uint32_t>(next_free);
            }
            used[index] = true;
            net[i] = routing.append_child(parent, static_cast<int>(index));
        }
    }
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
    return (std::filesystem::temp_directory_path() / ("bench_re_routing_" + std::to_string(::getpid()))).string();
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
