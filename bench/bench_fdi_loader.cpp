// The family timing-model cache and loader over a body of a die of
// N = --size (default 1000000) routing elements, each against its bound in
// the same run:
//   - BM_get_cached: get_timing_model of a cached key, against
//     BM_map_baseline: a shared_ptr copied out of a std::unordered_map under
//     a mutex;
//   - BM_load_device_folder: load_timing_model from the device folder,
//     against BM_pdb_read: pdb_read_ptr of the same archive alone;
//   - BM_load_binary: load_timing_model_from_file of the binary form,
//     against BM_read_bytes: reading the file's bytes;
//   - BM_prefetch_overlapped: a prefetch, a fixed amount of caller work (a
//     spin as long as one load), then the consumer's request, against
//     BM_work_then_load: the same work followed by a synchronous load. The
//     prefetch needs fdi_allow_async_loading=on when the library loads
//     (DD_SETTINGS_FILE); without it both run synchronously.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/fdi/fdi_timing_model_body.h"
#include "ddb/fdi/test/fdi_sampled_body.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"

namespace {

using DDB = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
// Writes one sampled body to a temporary device folder and a binary file, then times getting it
// back through the cache, the loader and plain reads of the same data. SETUP::get() does the
// writing once, and the benchmarks share its paths, keys and measured load time through a const
// reference. Benchmarks that load a model in each iteration release it with the timer paused, so
// that only the load counts. The prefetch pair also spins for load_time, which makes the gain from
// overlapping visible against BM_work_only.
constexpr PDB_XFR_PTR_FUNC BODY_XFR = &pdb_xfr_ptr_func<DDB, FDI_TIMING_MODEL_BODY>;

struct SETUP {
    // Declared first, so the directory exists before the constructor body runs and is destroyed
    // after the other members.
    FIO_TEMP_DIR dir{"bench_fdi_loader"};
    std::unique_ptr<DYGR_SCOPED_DEVICE> device;
    DEV_DEVICE_ENUM device_enum = DEV_DEVICE_SYN_W100;
    DEV_TIMING_MODEL_ENUM corner = DEV_TIMING_MODEL_INVALID;
    DEV_TIMING_MODEL_ENUM other_corner = DEV_TIMING_MODEL_INVALID;
    std::string prefix;
    std::string suffix;
    std::string binary;
    std::chrono::nanoseconds load_time{0};

    // The order matters: the data directory variable is set, replacing any inherited value, before
    // the device is made and before any model is written or loaded.
    SETUP() {
        ::setenv("DD_DDB_DATA_DIR", dir.path().c_str(), 1);
        device = std::make_unique<DYGR_SCOPED_DEVICE>(DYGR_DIE_PARAMS::for_element_count(dd_bench_size(1000000)),
                                                      device_enum);
        FDI_FAMILY_INFO::get_instance(true, false);
        corner = DMGR_UTILITY::get_loaded_timing_model_enum(DAT_SLOW_MODEL);
        other_corner = DMGR_UTILITY::get_loaded_timing_model_enum(DAT_FAST_MODEL);
        FDI_SAMPLED_BODY sampled;
        sampled.finish();
        // The same body is stored under two keys. The fast copy serves only to measure a load,
        // which leaves the slow key, used by the benchmarks, untouched by that measurement.
        sampled.body->write_to_device_folder(device_enum, DAT_SLOW_MODEL, corner, "");
        sampled.body->write_to_device_folder(device_enum, DAT_FAST_MODEL, other_corner, "");
        // Gives the archive name and the entry suffix of the slow model, so that BM_pdb_read can
        // open the archive directly, without the loader.
        const auto details = FDI_TIMING_MODEL::get_fdi_file_details(device_enum, DAT_SLOW_MODEL, corner, true, "_fdi");
        prefix = details.first;
        suffix = details.second;
        binary = dir.at("model.data");
        sampled.body->write_to_file(binary);
        const auto start = std::chrono::steady_clock::now();
        // The measured span covers the load and the deletion of the model, so load_time is
        // slightly more than the load alone.
        delete load(DAT_FAST_MODEL, other_corner);
        load_time = std::chrono::steady_clock::now() - start;
    }
    // The first benchmark to call this pays for the whole setup, which is why the callers do so
    // before their timing loop.
    static const SETUP& get() {
        static const SETUP s_setup;
        return s_setup;
    }
    // The caller owns the returned model and has to delete it.
    FDI_TIMING_MODEL* load(dat_timing_models kind, DEV_TIMING_MODEL_ENUM c) const {
        return FDI_TIMING_MODEL::load_timing_model(device_enum, kind, c, nullptr, nullptr, false);
    }
    // The caller's own work: a spin as long as one load.
    void work() const {
        // The deadline is fixed once, and the loop then polls the clock. Spinning keeps this
        // thread busy as real work would, where a sleep would leave its core free for a background
        // load.
        const auto end = std::chrono::steady_clock::now() + load_time;
        while (std::chrono::steady_clock::now() < end) {
        }
    }
};

void BM_get_cached(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    // This handle lives through the whole loop, so dropping m at the end of an iteration never
    // releases the last one and the calls keep finding a loaded model.
    const auto held = FDI_TIMING_MODEL::get_timing_model(s.device_enum, DAT_SLOW_MODEL, s.corner, nullptr, nullptr,
                                                         true, false, false);
    for (auto _ : state) {
        auto m = FDI_TIMING_MODEL::get_timing_model(s.device_enum, DAT_SLOW_MODEL, s.corner, nullptr, nullptr, false,
                                                    false, false);
        benchmark::DoNotOptimize(m.get());
    }
}

void BM_map_baseline(benchmark::State& state) {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, std::shared_ptr<const int>> map;
    // Keys 0 to 7 are present, so the lookup of key 3 below cannot miss and its iterator needs no
    // check.
    for (std::uint64_t k = 0; k < 8; ++k) map[k] = std::make_shared<const int>(static_cast<int>(k));
    for (auto _ : state) {
        std::shared_ptr<const int> m;
        {
            // The lock covers the lookup and the copy of the shared_ptr; the copy is released
            // after the mutex is free. Only this thread takes the mutex, so the baseline has no
            // contention.
            std::lock_guard<std::mutex> lock(mutex);
            m = map.find(3)->second;
        }
        benchmark::DoNotOptimize(m.get());
    }
}

void BM_load_device_folder(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    for (auto _ : state) {
        FDI_TIMING_MODEL* m = s.load(DAT_SLOW_MODEL, s.corner);
        // Destroying the model is kept off the clock.
        state.PauseTiming();
        delete m;
        state.ResumeTiming();
    }
}

void BM_pdb_read(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    for (auto _ : state) {
        // Opening and closing the archive is inside the timed part, since a load from the device
        // folder starts from a closed archive too.
        PDB_ARCHIVE archive;
        archive.open(s.prefix.c_str());
        FDI_TIMING_MODEL_BODY* read = nullptr;
        pdb_read_ptr(archive, s.suffix.c_str(), ".ddb", BODY_XFR, read, nullptr, "bench", __LINE__, "FDI_DATA");
        archive.close();
        state.PauseTiming();
        delete read;
        state.ResumeTiming();
    }
}

void BM_load_binary(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    for (auto _ : state) {
        FDI_TIMING_MODEL* m = FDI_TIMING_MODEL::load_timing_model_from_file(s.binary.c_str(), nullptr);
        state.PauseTiming();
        delete m;
        state.ResumeTiming();
    }
}

void BM_read_bytes(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    for (auto _ : state) {
        // Opening at the end makes tellg() return the file size. The seek back to 0 is needed
        // before the read, which would otherwise find no bytes left.
        std::ifstream in(s.binary, std::ios::binary | std::ios::ate);
        std::vector<char> bytes(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_prefetch_overlapped(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    for (auto _ : state) {
        // Returns nothing that is used here: the model is picked up by the get_timing_model call
        // after the work, with the same key.
        FDI_TIMING_MODEL::get_timing_model_async(s.device_enum, DAT_SLOW_MODEL, s.corner, false, false);
        // The work lasts as long as one load. If a load takes 40 ms, a full overlap brings the
        // iteration near 40 ms, while BM_work_then_load needs about 80 ms.
        s.work();
        auto m = FDI_TIMING_MODEL::get_timing_model(s.device_enum, DAT_SLOW_MODEL, s.corner, nullptr, nullptr, false,
                                                    false, false);
        benchmark::DoNotOptimize(m.get());
        state.PauseTiming();
        // The handle is dropped before the unload call, as m would otherwise still be using the
        // model. Both steps prepare the next iteration and are not timed.
        m.reset();
        FDI_TIMING_MODEL::fdi_allow_timing_model_unload(s.device_enum, DAT_SLOW_MODEL, s.corner, false, false);
        state.ResumeTiming();
    }
    // Records whether the setting was on, as the timings mean something different when the
    // prefetch runs synchronously.
    state.counters["async"] = cfg_is_on("fdi_allow_async_loading", false) ? 1 : 0;
}

void BM_work_then_load(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    for (auto _ : state) {
        s.work();
        // No prefetch came before, so this request does the load itself, after the work has ended.
        auto m = FDI_TIMING_MODEL::get_timing_model(s.device_enum, DAT_SLOW_MODEL, s.corner, nullptr, nullptr, false,
                                                    false, false);
        benchmark::DoNotOptimize(m.get());
        state.PauseTiming();
        m.reset();
        FDI_TIMING_MODEL::fdi_allow_timing_model_unload(s.device_enum, DAT_SLOW_MODEL, s.corner, false, false);
        state.ResumeTiming();
    }
}

// The time of the spin alone, the floor for the two benchmarks above.
void BM_work_only(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    for (auto _ : state) s.work();
}

}  // namespace

BENCHMARK(BM_get_cached);
BENCHMARK(BM_map_baseline);
// Wall time is reported from here on, because CPU time of the main thread would miss waiting for
// files and work done on other threads.
BENCHMARK(BM_load_device_folder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pdb_read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_load_binary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_read_bytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_prefetch_overlapped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_work_then_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_work_only)->Unit(benchmark::kMillisecond)->UseRealTime();

DD_BENCH_MAIN();
