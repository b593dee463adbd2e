// The timing netlist of the delay calculation and the models behind it.
//
// The timing-model cache: lookups of models that are already loaded, the
// path of the manager's corner loader, which asks for the per-corner models
// of many corners at once from a parallel loop.
//
//   BM_cache_get_model         get_model of a loaded corner (with its common-model lookup)
//   BM_cache_get_common_model  get_common_model of the loaded common model
//
// Each runs on 1 thread and on all cores; --size is the number of corners
// (default 64), each thread walking all of them from its own offset. Items
// are lookups.
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"

// ---------------------------------------------------------------- the model cache
namespace BENCH_DCALC_MODULES_CACHE {

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;

template <class T>
void write_root(const std::string& base, T* root) {
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, T>, &root, 32768, 3, CLW_COMPRESSION_NONE);
    archive.close();
}

// One common model and --size corners naming it, written to a folder of
// their own and loaded into the cache once per process.
struct LOADED_CORNERS {
    LOADED_CORNERS() {
        m_dir = std::filesystem::temp_directory_path() / ("bench_dcalc_cache_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_common = (m_dir / "common").string();
        DCALC_TIMING_MODULES common("bench", "rel", static_cast<DEV_FAMILY_ENUM>(15), "bench-key");
        common.create_module("top");
        write_root(m_common, &common);
        const std::size_t n = dd_bench_size(64);
        for (std::size_t i = 0; i < n; ++i) {
            DCALC_PER_CORNER_TIMING_MODULES corner;
            corner.m_model_name = "bench_" + std::to_string(i);
            corner.m_common_model_name = m_common;
            corner.m_common_model_key = "bench-key";
            m_corners.push_back((m_dir / corner.m_model_name).string());
            write_root(m_corners.back(), &corner);
        }
        DCALC_TIMING_MODULES_CACHE* cache = DCALC_TIMING_MODULES_CACHE::get_instance();
        for (const std::string& name : m_corners) {
            if (cache->get_model(name.c_str(), false, DEV_FAMILY_INVALID, nullptr, VERSION_DEFAULT) == nullptr) {
                std::abort();
            }
        }
        std::filesystem::remove_all(m_dir);  // loaded: nothing is read again
    }

    std::filesystem::path m_dir;
    std::string m_common;
    std::vector<std::string> m_corners;
};

const LOADED_CORNERS& loaded() {
    static const LOADED_CORNERS s_loaded;
    return s_loaded;
}

void BM_cache_get_model(benchmark::State& state) {
    const LOADED_CORNERS& corners = loaded();
    DCALC_TIMING_MODULES_CACHE* cache = DCALC_TIMING_MODULES_CACHE::get_instance();
    const std::size_t n = corners.m_corners.size();
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 7 % n;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            cache->get_model(corners.m_corners[i].c_str(), false, DEV_FAMILY_INVALID, nullptr, VERSION_DEFAULT));
        if (++i == n) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_cache_get_common_model(benchmark::State& state) {
    const LOADED_CORNERS& corners = loaded();
    DCALC_TIMING_MODULES_CACHE* cache = DCALC_TIMING_MODULES_CACHE::get_instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            cache->get_common_model(corners.m_common.c_str(), false, DEV_FAMILY_INVALID, VERSION_DEFAULT));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_cache_get_model)->Apply(dd_bench_all_cores);
BENCHMARK(BM_cache_get_common_model)->Apply(dd_bench_all_cores);

}  // namespace BENCH_DCALC_MODULES_CACHE

DD_BENCH_MAIN();
