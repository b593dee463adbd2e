// read_ip_info_file as a user waits for it, at three sizes of JSON map: the
// command's work (the map read into the mapping database, then stored as the
// ".ddb" archive the command writes) beside the property tree's read_json of
// the same file alone, the lower bound the reader cannot beat.
//
// Rows, per map size (12, 50 and 200 MB by default; with --size=N one map of
// N KB only, as CI runs it):
//   read_json/<MB>          property_tree::read_json of the file
//   read_ip_info_file/<MB>  DATABASE_IMPL_IOSS::read_from_json + the archive write
// Counters: peak_B_per_B, the rise of the peak resident size over the file's
// bytes; growth, the exponent of the wall time against the row of the next
// smaller map (log t2/t1 over log n2/n1; 0 on the first); and on the command's
// rows time_x and peak_x, its time and peak over read_json's at that size.
// The maps come from the project's generator
// (db/u2b2_generic/test/u2b2_generic_json_map_gen.h), written once per size.
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "bench/dd_bench.h"
#include "db/u2b2_generic/test/u2b2_generic_json_map_gen.h"
#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/pdb/pdb_archive.h"

namespace {

const FIO_TEMP_DIR& scratch() {
    static const FIO_TEMP_DIR s_dir("bench_user_paths_ip_info");
    return s_dir;
}

struct MAP_FILE {
    std::string path;
    std::size_t bytes = 0;
};

// The generated map of about `target` bytes, written once.
const MAP_FILE& map_file(std::size_t target) {
    static std::map<std::size_t, MAP_FILE> s_files;
    MAP_FILE& file = s_files[target];
    if (file.path.empty()) {
        const std::string text = u2b2_generic_test_json_map(target);
        file.path = scratch().write("map_" + std::to_string(target) + ".json", text);
        file.bytes = text.size();
    }
    return file;
}

struct MEASURE {
    double seconds = 0;
    double peak_bytes = 0;
};

// The last row of each benchmark (for the growth), and read_json's row of
// each size (for the ratios).
std::map<std::string, std::pair<std::size_t, double>> s_previous;
std::map<std::size_t, MEASURE> s_read_json;

template <class WORK>
MEASURE measure(WORK&& work) {
    malloc_trim(0);
    dd_bench_reset_peak();
    const double base_mb = dd_bench_status_mb("VmHWM:");
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), (dd_bench_status_mb("VmHWM:") - base_mb) * 1024.0 * 1024.0};
}

void report(benchmark::State& state, const std::string& name, const MAP_FILE& file, const MEASURE& m) {
    state.SetIterationTime(m.seconds);
    state.SetBytesProcessed(static_cast<std::int64_t>(file.bytes));
    state.counters["peak_B_per_B"] = m.peak_bytes / static_cast<double>(file.bytes);
    double growth = 0;
    const auto previous = s_previous.find(name);
    if (previous != s_previous.end() && previous->second.first < file.bytes && previous->second.second > 0) {
        growth = std::log(m.seconds / previous->second.second) /
                 std::log(static_cast<double>(file.bytes) / static_cast<double>(previous->second.first));
    }
    state.counters["growth"] = growth;
    s_previous[name] = {file.bytes, m.seconds};
}

void BM_read_json(benchmark::State& state, std::size_t target) {
    const MAP_FILE& file = map_file(target);
    for (auto _ : state) {
        const MEASURE m = measure([&] {
            boost::property_tree::ptree tree;
            boost::property_tree::read_json(file.path, tree);
            benchmark::DoNotOptimize(tree.size());
        });
        s_read_json[target] = m;
        report(state, "read_json", file, m);
    }
}

void BM_read_ip_info_file(benchmark::State& state, std::size_t target) {
    const MAP_FILE& file = map_file(target);
    const std::string output = scratch().at("map_" + std::to_string(target) + "_atom2bcm_map");
    for (auto _ : state) {
        const MEASURE m = measure([&] {
            U2B2_GENERIC::DATABASE_IMPL_IOSS db;
            db.read_from_json(file.path);
            // Stored as read_ip_info_file -output_ddb_file stores it.
            PDB_ARCHIVE archive;
            archive.open(output.c_str());
            pdb_write_ptr(archive, "", ".ddb",
                          &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, U2B2_GENERIC::DATABASE_IMPL_IOSS>,
                          static_cast<const void*>(&db), 0, 9, static_cast<CLW_COMPRESSION_TYPE>(0));
            archive.close();
        });
        report(state, "read_ip_info_file", file, m);
        const auto baseline = s_read_json.find(target);
        if (baseline != s_read_json.end() && baseline->second.seconds > 0 && baseline->second.peak_bytes > 0) {
            state.counters["time_x"] = m.seconds / baseline->second.seconds;
            state.counters["peak_x"] = m.peak_bytes / baseline->second.peak_bytes;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!dd_bench_detail::take_size_option(&argc, argv)) return 1;
    msg_set_stderr_echo(false);
    std::vector<std::pair<std::string, std::size_t>> sizes;
    if (dd_bench_detail::g_size != 0) {
        sizes.emplace_back(std::to_string(dd_bench_detail::g_size) + "KB", dd_bench_detail::g_size << 10);
    } else {
        for (const std::size_t mb : {12u, 50u, 200u}) sizes.emplace_back(std::to_string(mb) + "MB", mb << 20);
    }
    for (const auto& [label, bytes] : sizes) {
        benchmark::RegisterBenchmark(("read_json/" + label).c_str(), BM_read_json, bytes)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("read_ip_info_file/" + label).c_str(), BM_read_ip_info_file, bytes)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return dd_bench_detail::run_benchmarks(&argc, argv);
}
