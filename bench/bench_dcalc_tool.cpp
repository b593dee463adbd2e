// The netlist-manager object's batch dump dump_all_union_mode_arcs over 16
// installed block models: each TBB task reads its model from the model cache,
// annotates a netlist over it with every top-level pin registered, writes
// its arc records and gives its reference back. On 1 thread and on all
// cores; the ratio is the speedup of the parallel dump.
//
// BM_corner_cycles: ten cycles of a new netlist-manager object's load_corner
// and create_netlist of the installed corner (a timing database of one
// corner mapping the block to the first model), the archives unchanged and
// read once before the timing starts, so each cycle finds them in the model
// cache.
//
// BM_load_corner_models: load_corner of a new netlist-manager object over a
// timing database whose one operating point maps 2,000 block types (fewer
// with a --size below 2,000) to 2,000 installed models of their own, with
// debug records, sharing one common model; the models are in the model
// cache already, so the command's cost is its lookups. Needs no shared data.
//
// BM_first_load_corner_models: the same load_corner into an empty model
// cache, reading every archive (models, debug records, common model), small
// archives decompressed on the reader's thread as the reader does and, in
// the same iteration, each on a thread of its own (every stream past the
// inline limit, the way small archives were read before); the medians of
// five loads each and their ratio in the row.
//
// The model is the generated block of bench/bench_dcalc_block.h with --size
// instances (default 5,000) over sky130hd_tt.lib of the shared data, built
// once (untimed) and installed under 16 names in a scratch data folder.
// Skipped with a message when the shared data folder is absent, or when the
// annotation is not built in this tree.
//
//     bench_dcalc_tool [--size=N]

#include <fcntl.h>
#include <tbb/global_control.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_dcalc_block.h"
#include "bench/bench_dcalc_build_util.h"
#include "bench/dd_bench.h"
#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_timing_netlist_mgr.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_object_netlist_mgr.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_file.h"
#include "platform/vfx/vfx_verific_interface.h"

namespace {

namespace fs = std::filesystem;

const std::string s_data = dd_bench_shared_data();

constexpr int MODELS = 16;

// The process's scratch folder (also the installed-model folder), removed at exit.
const fs::path& scratch() {
    const fs::path& dir = bench_scratch_dir("bench_dcalc_tool");
    static const bool s_made = [&dir] {
        fs::create_directories(dir / "ddb");
        fs::create_directories(dir / "ddb_debug");
        return true;
    }();
    (void)s_made;
    return dir;
}

// Model name -> installed archive (without extension) of the 16 models;
// empty when the block could not be built.
const std::map<std::string, std::string>& installed_models() {
    static const std::map<std::string, std::string> s_models = [] {
        std::map<std::string, std::string> models;
        const std::string liberty = s_data + "/liberty/sky130hd_tt.lib.gz";
        if (!fs::exists(liberty)) return models;
        setenv("DD_DDB_DATA_DIR", (scratch() / "ddb").c_str(), 1);
        setenv("DD_DEBUG_DDB_DATA_DIR", (scratch() / "ddb_debug").c_str(), 1);
        const BENCH_DCALC_BLOCK generated = bench_dcalc_block_make(dd_bench_size(5000));
        const std::string verilog = (scratch() / "block.v").string();
        const std::string spef = (scratch() / "block.spef").string();
        std::ofstream(verilog, std::ios::binary) << generated.verilog;
        std::ofstream(spef, std::ios::binary) << generated.spef;

        BENCH_QUIET_STDOUT quiet;
        DCALC_TIMING_NETLIST_MANAGER_IMPL manager(DEV_FAMILY_JADEON);
        std::unique_ptr<DCALC_TIMING_MODULES> common(
            manager.create_common_timing_model("blk_common", "blk0", KSYM::use(bcm_namespace(), "block"), "bench"));
        std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> model(
            manager.create_timing_model("blk0", "blk_common", common->get_built_model_key()));
        model->m_timing_modules = common.get();
        DCALC_TIMING_NETLIST_LIB_DB builder(model.get(), DEV_FAMILY_JADEON, false);
        builder.m_op_cond = "tt_025C_1v80";
        builder.m_top_module = "block";
        if (!builder.load_liberty(liberty.c_str())) return models;
        builder.bit_blast_liberty();
        std::string text;
        VFX_VERIFIC_INTERFACE::parse_verilog({verilog.c_str()}, "block", text,
                                             bench_dcalc_pin_table(builder.m_liberty_db), false, false, {});
        builder.load_parsed_verilog(text);
        if (!builder.load_spef(spef.c_str()) || !builder.build("block")) return models;
        manager.install_model("blk0", true, true);
        // The timing database: SYN_J300 C6 1000MV 85 A maps the block to blk0.
        DCALC_TIMING_NETLIST_MANAGER_IMPL corners(DEV_FAMILY_JADEON);
        corners.create_timing_db(nullptr);
        DCALC_TIMING_BLOCK_CORNER_KEY key;
        key.m_device = static_cast<std::uint32_t>(dstr_get_dev_device_enum_by_string("SYN_J300"));
        key.m_speedgrade = static_cast<std::uint32_t>(dstr_get_dev_speed_enum_by_string("C6"));
        key.m_voltage = static_cast<std::uint32_t>(dstr_get_dev_voltage_enum_by_string("1000MV"));
        key.m_temperature = 85;
        key.m_ip_type = KSYM::use(bcm_namespace(), "block");
        key.m_version = VERSION_DEFAULT;
        key.m_grade_revision = static_cast<std::uint32_t>(dstr_get_dev_grade_revision_enum_by_string("A"));
        DCALC_TIMING_BLOCK_CORNER_VALUE value;
        value.m_target_model = KSYM::use(bcm_namespace(), "blk0");
        DCALC_TIMING_DATABASE* db = corners.get_writable_timing_db();
        db->m_corners.insert_impl(key, value);
        db->m_all_netlist_types.insert(key.m_ip_type);
        if (!corners.install_timing_db()) return models;

        std::string first;
        DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(DEV_FAMILY_JADEON, "blk0", first, true,
                                                                       VERSION_DEFAULT);
        for (int i = 0; i < MODELS; ++i) {
            const std::string name = "blk" + std::to_string(i);
            std::string path;
            DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(DEV_FAMILY_JADEON, name.c_str(), path, true,
                                                                           VERSION_DEFAULT);
            if (i > 0) fs::copy_file(first + ".ddb", path + ".ddb", fs::copy_options::overwrite_existing);
            models[name] = path;
        }
        return models;
    }();
    return s_models;
}

void BM_dump_all_union_mode_arcs(benchmark::State& state) {
    const std::map<std::string, std::string>& models = installed_models();
    if (models.empty()) {
        state.SkipWithError("shared data absent or the block was refused: no models");
        return;
    }
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(0)));
    const fs::path out = scratch() / "out";
    fs::create_directories(out);
    const fs::path saved = fs::current_path();
    fs::current_path(out);
    for (auto _ : state) {
        try {
            BENCH_QUIET_STDOUT quiet;
            dcalc_tool_dump_union_mode_arcs(models, DEV_FAMILY_JADEON, "arcs");
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            fs::current_path(saved);
            state.SkipWithError(e.get_condition_text().c_str());
            return;
        }
    }
    fs::current_path(saved);
    state.SetItemsProcessed(state.iterations() * MODELS);
}

// One cycle: a new manager object loads the corner and makes a netlist of the
// block; false when either command fails.
bool corner_cycle() {
    DCALC_TOOL_OBJECT_NETLIST_MANAGER manager(DEV_FAMILY_JADEON);
    DCALC_TOOL_COMMAND_CALL load("load_corner", "SYN_J300", "C6", "1000MV");
    load.add_argument("85");
    load.add_argument("A");
    if (manager.process_cmd(load, nullptr) == nullptr) return false;
    const std::unique_ptr<DCALC_TOOL_OBJECT> netlist(manager.process_cmd("create_netlist", "block"));
    return netlist != nullptr;
}

void BM_corner_cycles(benchmark::State& state) {
    if (installed_models().empty()) {
        state.SkipWithError("shared data absent or the block was refused: no models");
        return;
    }
    BENCH_QUIET_STDOUT quiet;
    if (!corner_cycle()) {  // reads the archives into the cache
        state.SkipWithError("load_corner or create_netlist failed");
        return;
    }
    for (auto _ : state) {
        for (int cycle = 0; cycle < 10; ++cycle) {
            if (!corner_cycle()) {
                state.SkipWithError("load_corner or create_netlist failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 10);
}

void thread_counts(benchmark::internal::Benchmark* b) {
    b->Arg(1);
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores > 1) b->Arg(static_cast<int>(cores));
    b->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Sets an environment variable for its scope and restores it after.
class SCOPED_ENV {
  public:
    SCOPED_ENV(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~SCOPED_ENV() {
        if (m_old.empty()) {
            unsetenv(m_name);
        } else {
            setenv(m_name, m_old.c_str(), 1);
        }
    }
    SCOPED_ENV(const SCOPED_ENV&) = delete;
    SCOPED_ENV& operator=(const SCOPED_ENV&) = delete;

  private:
    const char* m_name;
    std::string m_old;
};

// The installation folders of BM_load_corner_models, apart from the 16 models'.
const fs::path& many_models_dir() {
    static const fs::path s_dir = scratch() / "many";
    return s_dir;
}

// Installs the many models, their common model and the timing database
// mapping a block type of each to it (once); false when the install failed.
bool install_many_models(std::size_t count) {
    static const bool s_installed = [count] {
        const std::string common_key = "bench-many";
        BENCH_QUIET_STDOUT quiet;
        DCALC_TIMING_NETLIST_MANAGER_IMPL builder(DEV_FAMILY_JADEON);
        std::unique_ptr<DCALC_TIMING_MODULES> common(builder.create_common_timing_model(
            "many_common", common_key.c_str(), KSYM::use(bcm_namespace(), "many"), "bench"));
        DCALC_TIMING_NETLIST_MANAGER_IMPL corners(DEV_FAMILY_JADEON);
        corners.create_timing_db(nullptr);
        DCALC_TIMING_DATABASE* db = corners.get_writable_timing_db();
        std::vector<std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES>> models;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = "many_" + std::to_string(i);
            models.emplace_back(builder.create_timing_model(name.c_str(), "many_common", common_key.c_str()));
            models.back()->m_timing_modules = common.get();
            builder.install_model(name.c_str(), i == 0, true);
            DCALC_TIMING_BLOCK_CORNER_KEY key;
            key.m_device = static_cast<std::uint32_t>(dstr_get_dev_device_enum_by_string("SYN_J300"));
            key.m_speedgrade = static_cast<std::uint32_t>(dstr_get_dev_speed_enum_by_string("C6"));
            key.m_voltage = static_cast<std::uint32_t>(dstr_get_dev_voltage_enum_by_string("1000MV"));
            key.m_temperature = 85;
            key.m_ip_type = KSYM::use(bcm_namespace(), name.c_str());
            key.m_version = VERSION_DEFAULT;
            key.m_grade_revision = static_cast<std::uint32_t>(dstr_get_dev_grade_revision_enum_by_string("A"));
            DCALC_TIMING_BLOCK_CORNER_VALUE value;
            value.m_target_model = KSYM::use(bcm_namespace(), name.c_str());
            db->m_corners.insert_impl(key, value);
            db->m_all_netlist_types.insert(key.m_ip_type);
        }
        return corners.install_timing_db();
    }();
    return s_installed;
}

// One load_corner of a new manager object; false when it failed.
bool load_many_models() {
    DCALC_TOOL_OBJECT_NETLIST_MANAGER manager(DEV_FAMILY_JADEON);
    DCALC_TOOL_COMMAND_CALL load("load_corner", "SYN_J300", "C6", "1000MV");
    load.add_argument("85");
    load.add_argument("A");
    return manager.process_cmd(load, nullptr) != nullptr;
}

// The installation folders of the many models, made and set for its scope.
struct MANY_MODELS_FOLDERS {
    MANY_MODELS_FOLDERS() {
        fs::create_directories(many_models_dir() / "ddb");
        fs::create_directories(many_models_dir() / "ddb_debug");
    }
    const SCOPED_ENV models{"DD_DDB_DATA_DIR", (many_models_dir() / "ddb").string()};
    const SCOPED_ENV debug{"DD_DEBUG_DDB_DATA_DIR", (many_models_dir() / "ddb_debug").string()};
};

void BM_load_corner_models(benchmark::State& state) {
    const std::size_t count = std::min<std::size_t>(2000, dd_bench_size(5000));
    const MANY_MODELS_FOLDERS folders;
    BENCH_QUIET_STDOUT quiet;
    if (!install_many_models(count) || !load_many_models()) {  // reads the archives into the cache
        state.SkipWithError("installing or loading the many models failed");
        return;
    }
    for (auto _ : state) {
        if (!load_many_models()) {
            state.SkipWithError("load_corner failed");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// One load_corner of the many models into an emptied model cache, with
// streams below `inline_limit` decompressed on the reader's thread; its
// seconds, or -1 when it failed.
double first_load_seconds(std::size_t inline_limit) {
    DCALC_TIMING_MODULES_CACHE::get_instance()->delete_caches_explicitly(false);
    const std::size_t before = pdb_file_set_inline_decode_limit(inline_limit);
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = load_many_models();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pdb_file_set_inline_decode_limit(before);
    return loaded ? seconds : -1;
}

void BM_first_load_corner_models(benchmark::State& state) {
    const std::size_t count = std::min<std::size_t>(2000, dd_bench_size(5000));
    const MANY_MODELS_FOLDERS folders;
    BENCH_QUIET_STDOUT quiet;
    if (!install_many_models(count)) {
        state.SkipWithError("installing the many models failed");
        return;
    }
    for (auto _ : state) {
        std::vector<double> inline_reads, own_threads;
        for (int round = 0; round < 5; ++round) {
            for (const bool threads : {false, true}) {
                const double seconds = first_load_seconds(threads ? 0 : PDB_FILE_INLINE_DECODE_LIMIT);
                if (seconds < 0) {
                    state.SkipWithError("load_corner failed");
                    return;
                }
                (threads ? own_threads : inline_reads).push_back(seconds);
            }
        }
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        state.SetIterationTime(median(inline_reads));
        state.counters["inline_ms"] = median(inline_reads) * 1e3;
        state.counters["own_threads_ms"] = median(own_threads) * 1e3;
        state.counters["speedup"] = median(own_threads) / median(inline_reads);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

BENCHMARK(BM_dump_all_union_mode_arcs)->Apply(thread_counts);
BENCHMARK(BM_corner_cycles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_load_corner_models)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_first_load_corner_models)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

DD_BENCH_MAIN();
