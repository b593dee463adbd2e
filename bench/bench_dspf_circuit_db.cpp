// The circuit database's gid map on a die of --size routing elements
// (default 1,000,000), every element with a circuit of its own:
//
//   BM_gidmap_table_form / BM_plain_vector    gid to circuit id for every element, table form
//                                             vs a std::vector<uint32_t> read the same way,
//                                             each answer used on its own (target: at most 1.5x)
//   BM_gidmap_lookup_form / BM_plain_vector   the same in lookup form (target: at most 4x)
//
// The counter bytes_per_gid is the map's storage per gid in each form.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/dspf/dspf_gidmap.h"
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

BENCHMARK(BM_gidmap_table_form);
BENCHMARK(BM_gidmap_lookup_form);
BENCHMARK(BM_plain_vector);

}  // namespace

DD_BENCH_MAIN();
