// The timing netlist manager's model archives and corner loading.
//
//   BM_save_model/4, /7       save_model of one per-corner model (--size arcs, default 200,000) with the
//                             archive encoder at preset 4 (256 KiB) and 7 (VMSU_RC=1, 16 MiB)
//   BM_lzma_alone/4, /7       liblzma's multithreaded encoder with the same options on the same stream bytes
//   BM_load_corners/threads:N load_corners of 8 installed per-corner models of --size arcs each through the
//                             model cache, on 1, 2, 4 and 8 threads (the corners' tasks, and as many
//                             for each archive's decoder); busy_cores is process CPU time over wall time
//
// Bytes processed are the model's stream bytes (before compression); the
// archives live in a temporary folder named as the family's data folder.
#include <lzma.h>
#include <tbb/global_control.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_timing_netlist_mgr.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"

namespace BENCH_DCALC_CORNERS {

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
constexpr PDB_XFR_PTR_FUNC CORNER_XFR = &pdb_xfr_ptr_func<SEGMENT, DCALC_PER_CORNER_TIMING_MODULES>;
constexpr int TABLE = 7;
constexpr int CORNERS = 8;
constexpr const char* COMMON_KEY = "bench-key";

// One module's arcs: `n` edge slots, each with distinct 7 x 7 delay and
// transition tables per transition; `seed` makes the corners differ.
void fill_arcs(DCALC_PER_CORNER_TIMING_MODULES& corner, std::size_t n, int seed) {
    DCALC_PER_CORNER_TIMING_ARCS* arcs =
        &corner.m_per_corner_timing_arcs.insert_impl(0, DCALC_PER_CORNER_TIMING_ARCS()).first->second;
    std::vector<float> index1, index2, values(TABLE * TABLE);
    for (int i = 0; i < TABLE; ++i) {
        index1.push_back(0.01f * float(i + 1));
        index2.push_back(0.002f * float(i + 1));
    }
    for (std::size_t slot = 0; slot < n; ++slot) {
        for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
            for (const DCALC_DELAY_COMPONENT_ENUM comp : {DELAY_COMPONENT_DELAY, DELAY_COMPONENT_SLEW}) {
                for (int v = 0; v < TABLE * TABLE; ++v) {
                    values[v] = 0.01f * float(v + 1) * (1.0f + 1e-4f * float(slot)) + 0.03f * float(seed) +
                                (rf == DCALC_FALL ? 0.5f : 0.0f) + (comp == DELAY_COMPONENT_SLEW ? 0.25f : 0.0f);
                }
                DCALC_TIMING_DELAY_LIB_ARRAY table;
                table.set_lib_delay(index1, index2, values);
                DCALC_USE_FOR_COMP_MIN_MAX use;
                use.comp = comp;
                arcs->set_templated_delay_data(arcs->m_edge_data, static_cast<int>(slot), &table, rf, use);
            }
        }
    }
}

std::string corner_name(int i) { return "bench_c" + std::to_string(i); }

// The models, built once: a builder manager holding the common model and
// the per-corner models (their archives installed in a temporary data
// folder), the corner table naming them, and one model's stream bytes.
class SETUP {
  public:
    static SETUP& get() {
        static SETUP s_setup(dd_bench_size(200000));
        return s_setup;
    }
    DCALC_TIMING_NETLIST_MANAGER_IMPL m_builder{DEV_FAMILY_JADEON};
    std::unique_ptr<DCALC_TIMING_MODULES> m_common;
    std::vector<std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES>> m_models;
    DCALC_TIMING_DATABASE m_corners_db;
    std::vector<const DCALC_TIMING_CORNER*> m_corners;
    std::vector<std::uint8_t> m_stream;
    FIO_TEMP_DIR m_dir{"bench_dcalc_corners"};

  private:
    explicit SETUP(std::size_t arcs) {
        std::filesystem::create_directories(m_dir / "ddb");
        setenv("DD_DDB_DATA_DIR", (m_dir / "ddb").c_str(), 1);
        unsetenv("VMSU_RC");
        m_common.reset(m_builder.create_common_timing_model("bench", COMMON_KEY, KSYM::use(bcm_namespace(), "bench"),
                                                            "bench-release"));
        m_corners_db.m_family = DEV_FAMILY_JADEON;
        for (int i = 0; i < CORNERS; ++i) {
            const std::string name = corner_name(i);
            DCALC_PER_CORNER_TIMING_MODULES* model = m_builder.create_timing_model(name.c_str(), "bench", COMMON_KEY);
            m_models.emplace_back(model);
            model->m_timing_modules = m_common.get();
            model->m_vcc = 0.8f;
            fill_arcs(*model, arcs, i);
            m_builder.install_model(name.c_str(), i == 0, false);

            DCALC_TIMING_BLOCK_CORNER_KEY key;
            key.m_device = 3;
            key.m_voltage = static_cast<std::uint32_t>(i);
            key.m_ip_type = KSYM::use(bcm_namespace(), "bench");
            key.m_version = VERSION_DEFAULT;
            DCALC_TIMING_BLOCK_CORNER_VALUE value;
            value.m_target_model = KSYM::use(bcm_namespace(), name.c_str());
            m_corners_db.m_corners.insert_impl(key, value);
        }
        for (const DCALC_TIMING_CORNER& corner : m_corners_db.m_corners) m_corners.push_back(&corner);
        PDB_SEGMENT writer(false, "bench");
        void* root = m_models[0].get();
        writer.run(CORNER_XFR, root);
        m_stream = writer.take_payload();
    }
};

// Selects the preset through VMSU_RC for the benchmark's scope.
class PRESET_SCOPE {
  public:
    explicit PRESET_SCOPE(std::int64_t preset) {
        if (preset == 7)
            setenv("VMSU_RC", "1", 1);
        else
            unsetenv("VMSU_RC");
    }
    ~PRESET_SCOPE() { unsetenv("VMSU_RC"); }
};

void BM_save_model(benchmark::State& state) {
    SETUP& setup = SETUP::get();
    const PRESET_SCOPE preset(state.range(0));
    const std::string file = (setup.m_dir / "saved").string();
    for (auto _ : state) {
        setup.m_builder.save_model(setup.m_models[0].get(), nullptr, false, file.c_str(), nullptr, "");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * setup.m_stream.size()));
    std::filesystem::remove(file + ".ddb");
}

void BM_lzma_alone(benchmark::State& state) {
    SETUP& setup = SETUP::get();
    const PRESET_SCOPE preset(state.range(0));
    const DCALC_MODEL_ARCHIVE_ENCODER encoder;
    std::vector<std::uint8_t> out(lzma_stream_buffer_bound(setup.m_stream.size()));
    for (auto _ : state) {
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_stream_encoder_mt(&stream, &encoder.options()) != LZMA_OK) {
            state.SkipWithError("lzma_stream_encoder_mt");
            break;
        }
        stream.next_in = setup.m_stream.data();
        stream.avail_in = setup.m_stream.size();
        stream.next_out = out.data();
        stream.avail_out = out.size();
        lzma_ret ret = LZMA_OK;
        while (ret == LZMA_OK) ret = lzma_code(&stream, LZMA_FINISH);
        lzma_end(&stream);
        if (ret != LZMA_STREAM_END) {
            state.SkipWithError("lzma_code");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * setup.m_stream.size()));
}

// The CPU seconds of every thread of the process so far.
double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void BM_load_corners(benchmark::State& state) {
    SETUP& setup = SETUP::get();
    // N threads in all: the corners' tasks and each archive's decoder.
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(0)));
    cfg_set_value("pdb_lzma_threads", std::to_string(state.range(0)));
    DCALC_TIMING_MODULES_CACHE* cache = DCALC_TIMING_MODULES_CACHE::get_instance();
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpu_start = process_cpu_seconds();
        const auto wall_start = std::chrono::steady_clock::now();
        DCALC_TIMING_NETLIST_MANAGER_IMPL mgr(DEV_FAMILY_JADEON);
        mgr.create_timing_db(nullptr);
        mgr.load_corners(setup.m_corners, false);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
        cpu += process_cpu_seconds() - cpu_start;
        state.PauseTiming();
        cache->delete_caches_explicitly(true);  // the next round reads the corners again
        state.ResumeTiming();
    }
    cfg_clear_value("pdb_lzma_threads");
    // The cores kept busy on average: well below the thread count, the
    // threads wait (for a lock, a serial step or a core of a loaded machine).
    if (wall > 0) state.counters["busy_cores"] = cpu / wall;
    if (state.iterations() > 0) state.counters["cpu_ms"] = 1e3 * cpu / double(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * CORNERS));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CORNERS * setup.m_stream.size()));
}

BENCHMARK(BM_save_model)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_alone)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_load_corners)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace BENCH_DCALC_CORNERS

DD_BENCH_MAIN();
