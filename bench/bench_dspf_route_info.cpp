// The route-info manager on a die of --size routing elements (default
// 1,000,000), every other element expected:
//
//   BM_expected_wire_walk / BM_fanin_fanout_pass   the walk with every kind expected by table 1
//                                                  vs a plain pass over every gid's fanins and
//                                                  fanouts (target: at most 4x)
//   BM_is_expected_dspf_wire / BM_binary_search    the query for every gid vs std::binary_search
//                                                  on the same vector (target: at most 1.2x)
//   BM_route_info_save / BM_route_info_stream_write the archive written (stream, file) vs the
//                                                  persistence stream alone, in memory (at most 1.5x)
//   BM_route_info_save / BM_route_info_stream_and_file  the same vs the stream and its bytes
//                                                  written to a new file in the archive's folder
//                                                  in one write (the least a plain archive costs)
//   BM_route_info_load / BM_route_info_stream_read the archive read vs the stream alone (at most 1.5x)
//
// The counter bytes_per_expected_gid is get_memory_usage per expected gid
// (the record's layout holds 4 bytes a gid); stream_bytes is the size of the
// archive's stream.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/dspf/test/dspf_route_info_access.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/pdb/pdb_archive.h"

namespace {

using ROOT_XFR = void (*)(PDB_BASE_SEGMENT&, void*&);
const ROOT_XFR s_root_xfr = &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DSPF_ROUTE_INFO_MANAGER>;

struct BENCH {
    std::unique_ptr<DYGR_SCOPED_DEVICE> m_device;
    std::vector<unsigned> m_gids;  // every gid of the die
    DSPF_ROUTE_INFO_MANAGER m_manager;
    std::filesystem::path m_dir;
    std::string m_path;
    std::vector<std::uint8_t> m_stream;
    std::size_t m_expected = 0;

    BENCH() {
        m_device = std::make_unique<DYGR_SCOPED_DEVICE>(DYGR_DIE_PARAMS::for_element_count(dd_bench_size(1000000)));
        const std::size_t n = m_device->get_die().get_route_info()->get_num_elements();
        m_gids.reserve(n);
        for (std::size_t id = 0; id < n; ++id) m_gids.push_back(dygr_make_gid_from_router_id(DYGR_ROUTE_GRAPH_ID(id)));
        DSPF_ACCESS::mode(m_manager) = DSPF_DATA_MODE_XTALK;
        std::vector<unsigned>& expected = DSPF_ACCESS::expected(m_manager);
        for (std::size_t i = 0; i < n; i += 2) expected.push_back(m_gids[i]);
        m_expected = expected.size();
        m_dir = std::filesystem::temp_directory_path() / ("dd_bench_dspf_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / "route_info").string();
        m_manager.raw_save_dspf_route_info_manager(m_path.c_str());
        PDB_SEGMENT writer(false, "bench");
        void* root = &m_manager;
        writer.run(s_root_xfr, root);
        m_stream = writer.take_payload();
    }
    ~BENCH() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    static BENCH& get() {
        static BENCH s_bench;
        return s_bench;
    }
    void set_counters(benchmark::State& state) const {
        state.counters["bytes_per_expected_gid"] = double(m_manager.get_memory_usage()) / double(m_expected);
        state.counters["stream_bytes"] = double(m_stream.size());
        state.SetItemsProcessed(state.iterations() * std::int64_t(m_gids.size()));
    }
};

// Every kind walked and decided by table 1.
DSPF_ROUTE_INFO_PARAMETERS every_kind_by_table_1() {
    DSPF_ROUTE_INFO_PARAMETERS p;
    for (unsigned k = 1; k < static_cast<unsigned>(dsym_get_max_dev_element_enum()); ++k) {
        p.m_elem_is_dspf_type.set(k);
        p.m_elem_has_fanin_and_fanout.set(k);
    }
    return p;
}

void BM_expected_wire_walk(benchmark::State& state) {
    const BENCH& b = BENCH::get();
    const DSPF_ROUTE_INFO_PARAMETERS rules = every_kind_by_table_1();
    std::size_t expected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<DSPF_ROUTE_INFO_MANAGER>();
        DSPF_ACCESS::mode(*manager) = DSPF_DATA_MODE_XTALK;
        manager->load_helpers(true);
        DSPF_ACCESS::parameters(*manager) = rules;
        state.ResumeTiming();
        manager->set_vector_of_expected_dspf_gids(nullptr);
        state.PauseTiming();
        expected = manager->get_vector_of_expected_dspf_gids().size();
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["expected_gids"] = double(expected);
    b.set_counters(state);
}

void BM_fanin_fanout_pass(benchmark::State& state) {
    const BENCH& b = BENCH::get();
    const DYGR_ROUTE_INFO& ri = *b.m_device->get_die().get_route_info();
    for (auto _ : state) {
        std::size_t edges = 0;
        for (const unsigned gid : b.m_gids) {
            for (auto it = ri.begin_fanin_gids(gid); it != ri.end_fanin_gids(gid); ++it) edges += *it & 1u;
            for (auto it = ri.begin_fanout_gids(gid); it != ri.end_fanout_gids(gid); ++it) edges += *it & 1u;
        }
        benchmark::DoNotOptimize(edges);
    }
    b.set_counters(state);
}

void BM_is_expected_dspf_wire(benchmark::State& state) {
    const BENCH& b = BENCH::get();
    for (auto _ : state) {
        std::size_t hits = 0;
        for (const unsigned gid : b.m_gids) hits += b.m_manager.is_expected_dspf_wire(gid) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    b.set_counters(state);
}

void BM_binary_search(benchmark::State& state) {
    BENCH& b = BENCH::get();
    const std::vector<unsigned>& expected = DSPF_ACCESS::expected(b.m_manager);
    for (auto _ : state) {
        std::size_t hits = 0;
        for (const unsigned gid : b.m_gids) hits += std::binary_search(expected.begin(), expected.end(), gid) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    b.set_counters(state);
}

void BM_route_info_save(benchmark::State& state) {
    const BENCH& b = BENCH::get();
    for (auto _ : state) b.m_manager.raw_save_dspf_route_info_manager(b.m_path.c_str());
    b.set_counters(state);
}

void BM_route_info_stream_write(benchmark::State& state) {
    BENCH& b = BENCH::get();
    for (auto _ : state) {
        PDB_SEGMENT writer(false, "bench");
        void* root = &b.m_manager;
        writer.run(s_root_xfr, root);
        benchmark::DoNotOptimize(writer.take_payload().data());
    }
    b.set_counters(state);
}

void BM_route_info_stream_and_file(benchmark::State& state) {
    BENCH& b = BENCH::get();
    // A file of its own: the load benchmark reads the archive.
    const std::string file = (b.m_dir / "stream_only").string();
    for (auto _ : state) {
        PDB_SEGMENT writer(false, "bench");
        void* root = &b.m_manager;
        writer.run(s_root_xfr, root);
        const std::vector<std::uint8_t> stream = writer.take_payload();
        ::unlink(file.c_str());
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, stream.data(), stream.size()) != static_cast<ssize_t>(stream.size())) {
            state.SkipWithError("cannot write the file");
        }
        if (fd >= 0) ::close(fd);
    }
    b.set_counters(state);
}

void BM_route_info_load(benchmark::State& state) {
    const BENCH& b = BENCH::get();
    for (auto _ : state) {
        std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> read =
            DSPF_ROUTE_INFO_MANAGER::raw_load_dspf_route_info_manager(b.m_path.c_str());
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
    b.set_counters(state);
}

void BM_route_info_stream_read(benchmark::State& state) {
    const BENCH& b = BENCH::get();
    for (auto _ : state) {
        void* root = nullptr;
        {
            PDB_SEGMENT reader(b.m_stream.data(), b.m_stream.size(), false, nullptr, "bench");
            reader.run(s_root_xfr, root);
        }
        state.PauseTiming();
        delete static_cast<DSPF_ROUTE_INFO_MANAGER*>(root);
        state.ResumeTiming();
    }
    b.set_counters(state);
}

BENCHMARK(BM_expected_wire_walk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_fanin_fanout_pass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_is_expected_dspf_wire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_binary_search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_route_info_save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_route_info_stream_write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_route_info_stream_and_file)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_route_info_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_route_info_stream_read)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

DD_BENCH_MAIN();
