// The circuit database's gid map on a die of --size routing elements
// (default 1,000,000), every element with a circuit of its own:
//
//   BM_gidmap_table_form / BM_plain_vector    gid to circuit id for every element, table form
//                                             vs a std::vector<uint32_t> read the same way,
//                                             each answer used on its own (target: at most 1.5x)
//   BM_gidmap_lookup_form / BM_plain_vector   the same in lookup form (target: at most 4x)
//
// The counter bytes_per_gid is the map's storage per gid in each form.
//
// A database of one circuit per element (10,000 templates, two resistors
// and three nodes each), built, released and opened through the cache:
//
//   BM_get_dspf_net_resistors / BM_copy_arrays   a view and its resistors at 25 degrees for every
//                                                element vs copying the same arrays (target: at most 2x)
//   BM_open_through_cache / BM_mmap_file         opening the file through the cache (and closing)
//                                                vs an mmap of it (target: at most 2x, no work that
//                                                grows with the file)
//   BM_open_and_walk                             a wrapper of a copy of the file (opened, checked
//                                                and mapped through the cache), a view of every
//                                                element's circuit and its driver count, closed
//                                                (the open's checks cost at most 3 % of it; run
//                                                with --size=10000 for the 10,000-circuit database)
//   BM_check_mapped_database                     the check of the open alone, on the mapped copy
//                                                (its share of BM_open_and_walk in one run)
//
// The counter bytes_per_circuit is the file's size per circuit, beside the
// layout's 48 + 32 + 2 x 12 + 3 x 4 = 116 bytes (templates shared).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/dspf/dspf_gidmap.h"
#include "ddb/dspf/dspf_net.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "platform/dev/test/udm_scoped_device.h"
#include "platform/shm/shm_mapped_file.h"

namespace {

namespace bip = boost::interprocess;

struct BENCH {
    std::unique_ptr<UDM_SCOPED_DEVICE> m_device;
    std::vector<unsigned> m_gids;  // every gid of the die
    std::vector<std::uint32_t> m_plain;
    std::filesystem::path m_dir;
    std::unique_ptr<shm_mapped_file_t> m_file;
    DSPF_GIDMAP* m_table = nullptr;
    DSPF_GIDMAP* m_lookup = nullptr;

    BENCH() {
        m_device = std::make_unique<UDM_SCOPED_DEVICE>(DYGR_DIE_PARAMS::for_element_count(dd_bench_size(1000000)));
        std::size_t const n = m_device->get_route_info().get_num_elements();
        for (std::size_t id = 0; id < n; ++id) m_gids.push_back(dygr_make_gid_from_router_id(DYGR_ROUTE_GRAPH_ID(id)));
        m_dir = std::filesystem::temp_directory_path() / ("dd_bench_dspf_gidmap_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_file = std::make_unique<shm_mapped_file_t>(bip::create_only, (m_dir / "gidmap.mdb").c_str(),
                                                     64 * n + (1 << 20), nullptr, shm_file_permissions());
        m_table = m_file->construct<DSPF_GIDMAP>("TABLE")(m_file->get_allocator<char>());
        m_table->initialize(m_gids.front(), m_gids.back());
        for (std::size_t i = 0; i < n; ++i) m_table->set_physical_id(m_gids[i], DSPF_PHYSICAL_ID(unsigned(i)));
        m_plain.resize(n);
        for (std::size_t i = 0; i < n; ++i) m_plain[i] = unsigned(i);
        m_lookup = m_file->construct<DSPF_GIDMAP>("LOOKUP")(m_file->get_allocator<char>());
        *m_lookup = *m_table;
        m_lookup->convert_to_udm_trg();
    }
    ~BENCH() {
        m_file.reset();
        // The wrapper's databases stay open at exit (as the cache's do).
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
};

// Both loops sum the answers in scalar code: the plain vector's loop would
// otherwise be vectorised, which no lookup with a branch can be, and a
// barrier per answer (benchmark::DoNotOptimize) would reload the map's fields
// from memory after every element where a caller's loop keeps them.
#define DD_BENCH_SCALAR __attribute__((optimize("no-tree-vectorize")))

BENCH& bench() {
    static BENCH s_bench;
    return s_bench;
}

DD_BENCH_SCALAR void run_map(benchmark::State& state, DSPF_GIDMAP const& map) {
    BENCH& b = bench();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (unsigned gid : b.m_gids) sum += map.get_circuit_id(gid).value();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(b.m_gids.size()));
    std::uint64_t const bytes = 4 * (map.get_physical_ids().capacity() + map.get_lookup_by_node().m_values.capacity() +
                                     2 * map.get_lookup_by_node().m_entries.capacity());
    state.counters["bytes_per_gid"] = double(bytes) / double(b.m_gids.size());
}

void BM_gidmap_table_form(benchmark::State& state) { run_map(state, *bench().m_table); }
void BM_gidmap_lookup_form(benchmark::State& state) { run_map(state, *bench().m_lookup); }

DD_BENCH_SCALAR void BM_plain_vector(benchmark::State& state) {
    BENCH& b = bench();
    unsigned const base = b.m_gids.front();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (unsigned gid : b.m_gids) sum += b.m_plain[gid - base];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(b.m_gids.size()));
}

// The database of one circuit per element.
struct CIRCUIT_DB {
    std::string m_path;
    // A copy of the file, which no wrapper keeps open.
    std::string m_copy_path;
    std::unique_ptr<DSPF_WRAPPER> m_wrapper;
    std::uint64_t m_file_size = 0;

    CIRCUIT_DB() {
        BENCH& b = bench();
        std::size_t const n = b.m_gids.size();
        m_path = (b.m_dir / "ddb_bench_dspf_routing_models_slow").string();
        {
            DSPF_WIRE_INFO* db = nullptr;
            DSPF_WIRE_INFO::CREATED_FILE file =
                DSPF_WIRE_INFO::create_database(m_path, db, {b.m_gids.front(), b.m_gids.back()}, 320 * n + (64 << 20));
            shm_allocator_t<char> const alloc = db->get_allocator();
            db->m_resistor_temperature_coefficients.push_back({0.001f, 0.0f});
            std::size_t const templates = std::min<std::size_t>(10000, n);
            for (std::size_t t = 0; t < templates; ++t) {
                DSPF_CIRCUIT_TEMPLATE::TEMPORARY temp;
                temp.m_circuit_node_and_kspc_switch_model_ids = {{2, std::int16_t(t % 30000)},
                                                                 {0, std::int16_t(t / 30000)}};
                temp.m_num_dygr_matched_loads = 1;
                temp.m_total_num_physical_loads = 1;
                db->m_dspf_circuit_templates.push_back(
                    file->construct<DSPF_CIRCUIT_TEMPLATE>(bip::anonymous_instance)(alloc, temp));
            }
            db->m_unique_dspf_circuits.reserve(n);
            db->m_rc_data_vector.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                DSPF_TRANSIENT_RC_DATA heap;
                heap.set_number_of_resistors(2);
                heap.add_resistor(DSPF_RESISTOR{float(i % 1000), 0, 1, 0});
                heap.add_resistor(DSPF_RESISTOR{300.0f, 1, 2, 0});
                heap.set_number_of_nodes(3);
                heap.add_capacitor(1e-15f, 2);
                db->m_rc_data_vector.emplace_back(alloc, heap);
                DSPF_CIRCUIT::TEMPORARY circuit;
                circuit.m_template = db->m_dspf_circuit_templates[i % templates].get();
                circuit.m_rc_data_index = unsigned(i);
                db->m_unique_dspf_circuits.emplace_back(alloc, circuit);
                db->m_gidmap.set_physical_id(b.m_gids[i], DSPF_PHYSICAL_ID(unsigned(i)));
            }
        }
        m_file_size = std::filesystem::file_size(m_path + ".mdb");
        m_copy_path = (b.m_dir / "ddb_bench_copy_dspf_routing_models_slow").string();
        std::filesystem::copy_file(m_path + ".mdb", m_copy_path + ".mdb",
                                   std::filesystem::copy_options::overwrite_existing);
        m_wrapper = std::make_unique<DSPF_WRAPPER>(m_path.c_str());
    }
};

CIRCUIT_DB& circuit_db() {
    static CIRCUIT_DB s_db;
    return s_db;
}

void BM_get_dspf_net_resistors(benchmark::State& state) {
    BENCH& b = bench();
    DSPF_WRAPPER const& wrapper = *circuit_db().m_wrapper;
    for (auto _ : state) {
        float sum = 0.0f;
        for (unsigned gid : b.m_gids) {
            std::vector<KSPC_RESISTOR> const rs = wrapper.get_dspf_net(gid).get_resistors(25);
            sum += rs[0].m_value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(b.m_gids.size()));
    state.counters["bytes_per_circuit"] = double(circuit_db().m_file_size) / double(b.m_gids.size());
}

// The same resistors copied out of the same mapped arrays, without the view.
void BM_copy_arrays(benchmark::State& state) {
    BENCH& b = bench();
    DSPF_WIRE_INFO const& db = *circuit_db().m_wrapper->get_rcdata_wire_info();
    for (auto _ : state) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < b.m_gids.size(); ++i) {
            DSPF_RC_DATA const& rc = db.m_rc_data_vector[i];
            std::vector<KSPC_RESISTOR> rs(rc.m_number_of_resistors);
            for (unsigned k = 0; k < rc.m_number_of_resistors; ++k)
                rs[k] = KSPC_RESISTOR{rc.resistors()[k].m_node_1, rc.resistors()[k].m_node_2,
                                      rc.resistors()[k].m_res_value};
            sum += rs[0].m_value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(b.m_gids.size()));
}

void BM_open_through_cache(benchmark::State& state) {
    std::string const path = circuit_db().m_path + ".mdb";  // another cache entry than the wrapper's
    for (auto _ : state) {
        DSPF_WIRE_INFO* db = global_db_cache->get_db(path.c_str());
        benchmark::DoNotOptimize(db->m_unique_dspf_circuits.size());
        global_db_cache->close_db(db);
    }
}

void BM_mmap_file(benchmark::State& state) {
    std::string const path = circuit_db().m_path + ".mdb";
    for (auto _ : state) {
        int const fd = ::open(path.c_str(), O_RDONLY);
        struct stat st {};
        ::fstat(fd, &st);
        void* at = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
        benchmark::DoNotOptimize(static_cast<char volatile*>(at)[0]);
        ::munmap(at, std::size_t(st.st_size));
        ::close(fd);
    }
}

void BM_open_and_walk(benchmark::State& state) {
    BENCH& b = bench();
    std::string const& path = circuit_db().m_copy_path;
    for (auto _ : state) {
        DSPF_WRAPPER const wrapper(path.c_str());
        std::uint64_t sum = 0;
        for (unsigned gid : b.m_gids) {
            DSPF_NET const net = wrapper.get_dspf_net(gid);
            sum += net.get_circuit_id().value() + net.get_num_drivers();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(b.m_gids.size()));
}

void BM_check_mapped_database(benchmark::State& state) {
    std::string const file_name = circuit_db().m_copy_path + ".mdb";
    shm_mapped_file_t const file(bip::open_copy_on_write, file_name.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(dspf_check_mapped_database(file, file_name).m_root);
}

BENCHMARK(BM_gidmap_table_form);
BENCHMARK(BM_gidmap_lookup_form);
BENCHMARK(BM_plain_vector);
BENCHMARK(BM_get_dspf_net_resistors);
BENCHMARK(BM_copy_arrays);
BENCHMARK(BM_open_through_cache);
BENCHMARK(BM_mmap_file);
BENCHMARK(BM_open_and_walk);
BENCHMARK(BM_check_mapped_database);

}  // namespace

DD_BENCH_MAIN();
