// The shared helper of every benchmark program.
//
// Each program takes "--size=N" (or "--size N"): the problem size its
// benchmarks scale to. The option is taken out of argv before Google
// Benchmark sees the rest, so the usual --benchmark_* options still work.
// CI runs each program once as `<prog> --size=<tiny> --benchmark_min_time=0.01`
// so that none can rot; figures are read from the release preset at the
// default size.
//
//     static void BM_intern(benchmark::State& state) {
//         const std::size_t n = dd_bench_size(100000);   // read at run time, not at registration
//         for (auto _ : state) { ... }
//         state.SetItemsProcessed(state.iterations() * n);
//     }
//     BENCHMARK(BM_intern)->Apply(dd_bench_all_cores);
//     DD_BENCH_MAIN();
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace dd_bench_detail {

// 0 = not given on the command line.
inline std::size_t g_size = 0;

inline bool parse_size_value(const char* text, std::size_t& out) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || v == 0) return false;
    out = static_cast<std::size_t>(v);
    return true;
}

// Takes "--size=N" / "--size N" out of argv; false on a malformed value.
inline bool take_size_option(int* argc, char** argv) {
    int out = 1;
    for (int i = 1; i < *argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--size=", 7) == 0) {
            if (!parse_size_value(a + 7, g_size)) {
                std::fprintf(stderr, "%s: bad value in %s (a positive integer is expected)\n", argv[0], a);
                return false;
            }
        } else if (std::strcmp(a, "--size") == 0 && i + 1 < *argc) {
            if (!parse_size_value(argv[++i], g_size)) {
                std::fprintf(stderr, "%s: bad value for --size: %s\n", argv[0], argv[i]);
                return false;
            }
        } else {
            argv[out++] = argv[i];
        }
    }
    argv[out] = nullptr;
    *argc = out;
    return true;
}

// Takes `prefix`VALUE (such as "--write_inputs=") out of argv and returns
// VALUE; "" when it is not given.
inline std::string take_text_option(int* argc, char** argv, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    std::string value;
    int out = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], prefix, length) == 0)
            value = argv[i] + length;
        else
            argv[out++] = argv[i];
    }
    argv[out] = nullptr;
    *argc = out;
    return value;
}

}  // namespace dd_bench_detail

// The MB value of a line of /proc/self/status ("VmRSS:", "VmHWM:"); 0 when absent.
inline double dd_bench_status_mb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + std::strlen(field), nullptr) / 1024.0;
    return 0;
}

// Resets the peak resident size to the current one (Linux: clear_refs 5),
// so that a later VmHWM is the peak of what follows.
inline void dd_bench_reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The size given with --size, else `default_size`.
// The folder of real design files: DD_SHARED_DATA_DIR as the benchmark's
// build names it, else "../shared/data" from the working directory.
inline std::string dd_bench_shared_data() {
#ifdef DD_SHARED_DATA_DIR
    return DD_SHARED_DATA_DIR;
#else
    return "../shared/data";
#endif
}

inline std::size_t dd_bench_size(std::size_t default_size) {
    return dd_bench_detail::g_size != 0 ? dd_bench_detail::g_size : default_size;
}

// Registers a benchmark for one thread and for all cores (when there are
// several), measured in wall-clock time so that items per second is the
// throughput of all threads together.
inline void dd_bench_all_cores(benchmark::internal::Benchmark* b) {
    unsigned cores = std::thread::hardware_concurrency();
    b->Threads(1);
    if (cores > 1) b->Threads(static_cast<int>(cores));
    b->UseRealTime();
}

namespace dd_bench_detail {

// Runs Google Benchmark on the arguments left once --size=N (and a
// program's own options) are taken, naming the size in the context.
inline int run_benchmarks(int* argc, char** argv) {
    ::benchmark::Initialize(argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(*argc, argv)) return 1;
    ::benchmark::AddCustomContext("dd_size", g_size != 0 ? std::to_string(g_size) : std::string("default"));
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

}  // namespace dd_bench_detail

// Replaces BENCHMARK_MAIN(): strips --size=N, then runs Google Benchmark.
#define DD_BENCH_MAIN()                                                \
    int main(int argc, char** argv) {                                  \
        if (!dd_bench_detail::take_size_option(&argc, argv)) return 1; \
        return dd_bench_detail::run_benchmarks(&argc, argv);           \
    }                                                                  \
    static_assert(true, "require a semicolon after DD_BENCH_MAIN()")
