// The circuit database's build and compression on a generated base of
// --size circuits (default 10,000) in 50 topologies, with two corners:
//
//   BM_compress_rc_data/1, /<cores>   compress_rc_data with the parallel setting on, TBB
//                                     limited to 1 thread and to every core (target: the
//                                     speedup at least 0.6 x the cores, up to 8)
//   BM_compress_rc_data/1 / BM_fanout_delays_alone
//                                     the compression against the fanout-delay vectors of
//                                     the same circuits and corners alone (target: at most 1.3x)
//   BM_plain_tbb_loop/1, /<cores>    the fanout-delay vectors of the same circuits in a plain
//                                     TBB loop of the compression's shape (the topology groups
//                                     to parallel_for_each, each group's circuits to a nested
//                                     parallel_for), no locks: the speedup this machine gives
//                                     such a loop, for comparison
//   BM_add_dspf_circuit / BM_std_map_insert
//                                     add_dspf_circuit per routing element against a
//                                     std::map insertion of the same gids (target: at most 3x);
//                                     the map's teardown and the builder's are timed, the
//                                     file's release and the input records' are not
//
// The counter bytes_per_base_circuit is the compressed database's file size
// (circuits and RC data of both corners) per base circuit.
#include <sched.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_for_each.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/dspf/dspf_transient_circuit.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/test/udm_scoped_device.h"
#include "platform/dygr/dygr_route_info.h"

namespace {

constexpr int TOPOLOGIES = 50;

// A folder of its own per user: the build case's folder goes away after each
// of its runs, while the base's files must stay for every compression run.
struct FILES {
    std::filesystem::path m_dir;
    explicit FILES(char const* user) {
        m_dir = std::filesystem::temp_directory_path() /
                ("dd_bench_dspf_compression_" + std::to_string(::getpid()) + "_" + user);
        std::filesystem::create_directories(m_dir);
    }
    ~FILES() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string path(std::string const& name) const { return (m_dir / name).string(); }
};

// A chain 0 - 1 - ... - k with loads on its nodes; topology t has 2 + t % 10
// reached loads and t / 10 unreached ones. Resistances take one of eight
// levels a few tenths of a picosecond apart, so that a group compresses.
struct BASE {
    FILES m_files{"base"};
    DSPF_WIRE_INFO* m_base = nullptr;
    DSPF_WIRE_INFO* m_corner2 = nullptr;
    DSPF_WIRE_INFO::CREATED_FILE m_base_file;
    DSPF_WIRE_INFO::CREATED_FILE m_corner2_file;

    explicit BASE(std::size_t n) {
        std::uint64_t const size = 4096 * n + (16 << 20);
        m_base_file = DSPF_WIRE_INFO::create_database(m_files.path("base"), m_base, {}, size);
        m_corner2_file = DSPF_WIRE_INFO::create_database(m_files.path("corner2"), m_corner2, {}, size);
        m_base->m_resistor_temperature_coefficients.push_back({0.001f, 0.0f});
        m_corner2->m_resistor_temperature_coefficients.push_back({0.001f, 0.0f});
        std::mt19937 random(7);
        DSPF_WIRE_INFO::TEMPLATE_MAP templates;
        for (std::size_t i = 0; i < n; ++i) {
            int const t = static_cast<int>(i % TOPOLOGIES);
            int const loads = 2 + t % 10;
            int const unreached = t / 10;
            float const level = 1.0f + 0.002f * static_cast<float>(random() % 8);
            for (int corner = 0; corner < 2; ++corner) {
                DSPF_TRANSIENT_RC_DATA heap;
                heap.set_number_of_resistors(static_cast<std::uint16_t>(loads));
                for (int k = 0; k < loads; ++k)
                    heap.add_resistor({(50.0f + 10.0f * static_cast<float>(k)) * level * (corner == 0 ? 1.0f : 1.1f),
                                       static_cast<std::int16_t>(k), static_cast<std::int16_t>(k + 1), 0});
                heap.set_number_of_nodes(static_cast<std::uint16_t>(loads + 1));
                for (int k = 1; k <= loads; ++k) heap.add_capacitor(1e-15f * level, static_cast<std::int16_t>(k));
                (corner == 0 ? m_base : m_corner2)->m_rc_data_vector.emplace_back(m_base->get_allocator(), heap);
            }
            DSPF_CIRCUIT_TEMPLATE::TEMPORARY temp;
            for (int k = 0; k < loads; ++k)
                temp.m_circuit_node_and_kspc_switch_model_ids.emplace_back(static_cast<std::int16_t>(k + 1),
                                                                           static_cast<std::int16_t>(k % 3));
            for (int k = 0; k < unreached; ++k) temp.m_circuit_node_and_kspc_switch_model_ids.emplace_back(-1, -1);
            temp.m_circuit_node_and_kspc_switch_model_ids.emplace_back(0, 5);
            temp.m_num_dygr_matched_loads = static_cast<std::uint16_t>(loads + unreached);
            temp.m_total_num_physical_loads = temp.m_num_dygr_matched_loads;
            DSPF_CIRCUIT::TEMPORARY c;
            c.m_template = m_base->insert_unique_circuit_template(templates, temp);
            c.m_rc_data_index = static_cast<std::uint32_t>(i);
            m_base->m_unique_dspf_circuits.emplace_back(m_base->get_allocator(), c);
        }
    }
};

BASE& base() {
    static BASE b(dd_bench_size(10000));
    return b;
}

void BM_compress_rc_data(benchmark::State& state) {
    BASE& b = base();
    cfg_set_value("dspf_rc_compression_parallel", "on");
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(0)));
    std::uint64_t const size = 4096 * b.m_base->m_unique_dspf_circuits.size() + (16 << 20);
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DSPF_WIRE_INFO* cmp = nullptr;
        DSPF_WIRE_INFO* target2 = nullptr;
        auto cmp_file = DSPF_WIRE_INFO::create_database(b.m_files.path("cmp"), cmp, {}, size);
        auto target2_file = DSPF_WIRE_INFO::create_database(b.m_files.path("cmp2"), target2, {}, size);
        auto* out = cmp_file->construct<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS")(cmp->get_allocator());
        state.ResumeTiming();
        cmp->compress_rc_data(*b.m_base, {b.m_base, b.m_corner2}, {cmp, target2}, *out);
        state.PauseTiming();
        cmp_file.reset();
        target2_file.reset();
        bytes = static_cast<double>(std::filesystem::file_size(b.m_files.path("cmp.mdb")) +
                                    std::filesystem::file_size(b.m_files.path("cmp2.mdb")));
        state.ResumeTiming();
    }
    cfg_clear_value("dspf_rc_compression_parallel");
    std::size_t const n = b.m_base->m_unique_dspf_circuits.size();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    state.counters["bytes_per_base_circuit"] = bytes / static_cast<double>(n);
}

void BM_fanout_delays_alone(benchmark::State& state) {
    BASE& b = base();
    std::vector<double> const none;
    std::vector<double> out;
    std::size_t const n = b.m_base->m_unique_dspf_circuits.size();
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            DSPF_CIRCUIT const& c = b.m_base->m_unique_dspf_circuits[i];
            for (DSPF_WIRE_INFO const* corner : {b.m_base, b.m_corner2}) {
                get_fanout_delays_for_circuit(out, c, corner->m_rc_data_vector[c.m_rc_data_index], *corner, none, none,
                                              0.5e-12);
                benchmark::DoNotOptimize(out.data());
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_plain_tbb_loop(benchmark::State& state) {
    BASE& b = base();
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(0)));
    std::size_t const n = b.m_base->m_unique_dspf_circuits.size();
    // The base's circuits by topology, as the compression groups them.
    std::vector<std::vector<unsigned>> groups(TOPOLOGIES);
    for (std::size_t i = 0; i < n; ++i) groups[i % TOPOLOGIES].push_back(static_cast<unsigned>(i));
    std::vector<std::vector<double>> delays(n);
    std::vector<double> const none;
    for (auto _ : state) {
        tbb::parallel_for_each(groups.begin(), groups.end(), [&](std::vector<unsigned> const& group) {
            tbb::parallel_for(
                std::size_t{0}, group.size(),
                [&](std::size_t k) {
                    unsigned const i = group[k];
                    DSPF_CIRCUIT const& c = b.m_base->m_unique_dspf_circuits[i];
                    std::vector<double> one;
                    std::vector<double>& all = delays[i];
                    all.clear();
                    for (DSPF_WIRE_INFO const* corner : {b.m_base, b.m_corner2}) {
                        get_fanout_delays_for_circuit(one, c, corner->m_rc_data_vector[c.m_rc_data_index], *corner,
                                                      none, none, 0.5e-12);
                        all.insert(all.end(), one.begin(), one.end());
                    }
                },
                tbb::auto_partitioner());
        });
        benchmark::DoNotOptimize(delays.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// Routing elements of a generated die, each with its circuit record.
struct ELEMENTS {
    std::unique_ptr<UDM_SCOPED_DEVICE> m_device;
    std::vector<DYGR_ROUTE_ELEMENT const*> m_elements;
    std::vector<unsigned> m_gids;
    ELEMENTS() {
        std::size_t const n = dd_bench_size(10000);
        m_device = std::make_unique<UDM_SCOPED_DEVICE>(DYGR_DIE_PARAMS::for_element_count(n));
        DYGR_ROUTE_INFO const& ri = m_device->get_route_info();
        std::size_t const total = ri.get_num_elements();
        for (std::size_t id = 0; id < total && m_gids.size() < n; ++id) {
            unsigned const gid = dygr_make_gid_from_router_id(DYGR_ROUTE_GRAPH_ID(id));
            m_gids.push_back(gid);
            m_elements.push_back(ri.get_route_element(gid));
        }
    }
};

// One die for both benchmarks: a second die would take over as the active
// routing graph, and the first one's elements could no longer be asked.
ELEMENTS& elements() {
    static ELEMENTS e;
    return e;
}

void BM_add_dspf_circuit(benchmark::State& state) {
    ELEMENTS& e = elements();
    FILES files("build");
    std::size_t const n = e.m_gids.size();
    for (auto _ : state) {
        state.PauseTiming();
        DSPF_WIRE_INFO* db = nullptr;
        std::vector<unsigned> sorted = e.m_gids;
        std::sort(sorted.begin(), sorted.end());
        auto file = DSPF_WIRE_INFO::create_database(files.path("built"), db, sorted, 2048 * n + (16 << 20));
        DSPF_BUILDER_TRANSIENT_DATA builder;
        DSPF_TRANSIENT_RC_DATA rc;
        rc.set_number_of_nodes(4);
        // As a front end does: one RC data per circuit, never shared.
        for (std::size_t k = 0; k < n; ++k) db->add_dspf_rc_data(builder, rc);
        // As a front end does: the records of a few elements are made, then
        // added, so that they are at hand in the cache (their making is not timed).
        constexpr std::size_t BATCH = 256;
        std::vector<std::vector<DSPF_TRANSIENT_CIRCUIT>> records(BATCH);
        for (std::size_t first = 0; first < n; first += BATCH) {
            std::size_t const last = std::min(n, first + BATCH);
            for (std::size_t i = first; i < last; ++i) {
                DSPF_TRANSIENT_CIRCUIT r;
                r.m_gid = e.m_gids[i];
                r.m_rc_data_index = static_cast<std::uint32_t>(i);
                r.m_drivers.push_back({0, 1, 0});
                unsigned const fanouts = e.m_elements[i]->get_fanout_size_incl_purely_redundant_edges();
                for (unsigned k = 0; k < fanouts; ++k)
                    r.add_fanout(e.m_elements[i]->get_fanout_incl_purely_redundant_edges(k),
                                 static_cast<short>(1 + k % 3), 2, DSPF_SRAM_INDICES(-1, -1));
                records[i - first].assign(1, std::move(r));
            }
            state.ResumeTiming();
            for (std::size_t i = first; i < last; ++i)
                db->add_dspf_circuit(builder, e.m_elements[i], records[i - first]);
            state.PauseTiming();
        }
        // The release of the file (shrinking it) and the front end's records
        // are no insertions; the builder's own memory goes in the time.
        file.reset();
        std::vector<std::vector<DSPF_TRANSIENT_CIRCUIT>>().swap(records);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_std_map_insert(benchmark::State& state) {
    ELEMENTS const& e = elements();
    for (auto _ : state) {
        std::map<unsigned, unsigned> map;
        for (std::size_t i = 0; i < e.m_gids.size(); ++i) map.emplace(e.m_gids[i], static_cast<unsigned>(i));
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * e.m_gids.size()));
}

// One thread and every core this process may run on (under taskset, the
// cores it is pinned to).
void thread_counts(benchmark::internal::Benchmark* b) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        cores = std::max(1, static_cast<int>(CPU_COUNT(&allowed)));
    b->Arg(1);
    if (cores > 1) b->Arg(static_cast<int>(cores));
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_compress_rc_data)->Apply(thread_counts);
BENCHMARK(BM_fanout_delays_alone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_tbb_loop)->Apply(thread_counts);
BENCHMARK(BM_add_dspf_circuit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_map_insert)->Unit(benchmark::kMillisecond);

DD_BENCH_MAIN();
