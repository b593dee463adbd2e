// What the user-path benchmarks share: running a whole program as a child
// process (its wall time, exit and peak resident size from wait4), and the
// row each size prints: wall time, peak memory per element and the growth
// exponents against the size below it.
//
// A user path is timed the way a user waits for it: one process from start
// to end. Each row is one Google Benchmark run of one iteration whose
// manual time is the child's wall time; its counters are
//
//     elements        the size of the input (atoms, members, lines, instances)
//     peak_MB         the child's peak resident size
//     peak_B_per_el   peak_MB over the elements, in bytes
//     growth_time     log(t / t_below) / log(n / n_below): 1 is linear,
//     growth_peak     2 quadratic (0 for the smallest size of a path)
//     cpu_s           the process's user and system time, where the row has one
//
// and the same figures are printed as one line, so that a table can be read
// from the output alone:
//
//     DD_CHILD_RUN run = dd_run_child({"design_db_tool", project, "--update_mif"});
//     if (!dd_child_succeeded(state, run)) return;
//     dd_user_path_row(state, "update_mif", 16000, run.m_wall_seconds, run.m_peak_bytes);
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct DD_CHILD_RUN {
    int m_exit_code = -1;  // -1 when it did not exit normally
    int m_signal = 0;
    double m_wall_seconds = 0;
    double m_peak_bytes = 0;   // ru_maxrss of the child
    double m_cpu_seconds = 0;  // its user and system time: on a busy machine, steadier than the wall time
    std::string m_output;      // its standard output and error together
};

// The process's scratch folder, /tmp/<prefix>_<pid>, made at the first call
// and removed at exit; one per program, named by its first caller.
inline const std::filesystem::path& dd_bench_scratch(const char* prefix) {
    struct SCRATCH {
        std::filesystem::path dir;
        explicit SCRATCH(const char* name)
            : dir(std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()))) {
            std::filesystem::create_directories(dir);
        }
        ~SCRATCH() {
            std::error_code error;
            std::filesystem::remove_all(dir, error);
        }
    };
    static const SCRATCH s_scratch(prefix);
    return s_scratch.dir;
}

// Waits for the child `pid`, started at `start`, and records in `run` its
// wall time, peak resident size and processor time (from wait4) and how it
// ended.
inline void dd_wait_child(pid_t pid, std::chrono::steady_clock::time_point start, DD_CHILD_RUN& run) {
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.m_wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.m_peak_bytes = double(usage.ru_maxrss) * 1024.0;
    run.m_cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    if (WIFEXITED(status)) run.m_exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.m_signal = WTERMSIG(status);
}

// Runs `argv` (argv[0] looked up on PATH when it has no "/") in `dir` (the
// current folder when empty) with `environment` added, its input from
// /dev/null and its output collected, and waits for it.
inline DD_CHILD_RUN dd_run_child(std::vector<std::string> const& argv,
                                 std::vector<std::pair<std::string, std::string>> const& environment = {},
                                 std::string const& dir = "") {
    DD_CHILD_RUN run;
    char output_path[] = "/tmp/dd_bench_child_XXXXXX";
    int const output = ::mkstemp(output_path);
    if (output < 0 || argv.empty()) return run;
    ::unlink(output_path);
    std::vector<char*> args;
    for (std::string const& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    auto const start = std::chrono::steady_clock::now();
    pid_t const pid = ::fork();
    if (pid == 0) {
        int const in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) ::dup2(in, 0);
        ::dup2(output, 1);
        ::dup2(output, 2);
        for (auto const& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) _exit(126);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    if (pid > 0) {
        dd_wait_child(pid, start, run);
        ::lseek(output, 0, SEEK_SET);
        char buffer[65536];
        for (ssize_t n; (n = ::read(output, buffer, sizeof buffer)) > 0;) run.m_output.append(buffer, std::size_t(n));
    }
    ::close(output);
    return run;
}

// False, with the benchmark marked as failed and the child's output printed,
// when the child did not exit with `expected_exit`.
inline bool dd_child_succeeded(benchmark::State& state, DD_CHILD_RUN const& run, int expected_exit = 0) {
    if (run.m_exit_code == expected_exit) return true;
    std::fprintf(stderr, "child exited %d (signal %d), expected %d:\n%s\n", run.m_exit_code, run.m_signal,
                 expected_exit, run.m_output.c_str());
    state.SkipWithError("the child process failed");
    return false;
}

// log(b / a) / log(nb / na); 0 when either pair cannot be compared.
inline double dd_growth_exponent(double na, double a, double nb, double b) {
    if (na <= 0 || nb <= na || a <= 0 || b <= 0) return 0;
    return std::log(b / a) / std::log(nb / na);
}

// Records one row of `path` at `elements` and sets its time and counters;
// the growth is taken against the last row recorded for the same path. A
// process's processor time, where given (`cpu_seconds` >= 0), is the counter
// cpu_s and ends the printed line.
inline void dd_user_path_row(benchmark::State& state, std::string const& path, double elements, double seconds,
                             double peak_bytes, double cpu_seconds = -1) {
    struct POINT {
        double elements, seconds, peak;
    };
    static std::map<std::string, POINT> s_last;
    auto const below = s_last.find(path);
    double growth_time = 0, growth_peak = 0;
    if (below != s_last.end()) {
        growth_time = dd_growth_exponent(below->second.elements, below->second.seconds, elements, seconds);
        growth_peak = dd_growth_exponent(below->second.elements, below->second.peak, elements, peak_bytes);
    }
    s_last[path] = POINT{elements, seconds, peak_bytes};
    state.SetIterationTime(seconds);
    state.counters["elements"] = elements;
    state.counters["peak_MB"] = peak_bytes / 1048576.0;
    state.counters["peak_B_per_el"] = elements > 0 ? peak_bytes / elements : 0;
    state.counters["growth_time"] = growth_time;
    state.counters["growth_peak"] = growth_peak;
    char cpu[32] = "";
    if (cpu_seconds >= 0) {
        state.counters["cpu_s"] = cpu_seconds;
        std::snprintf(cpu, sizeof cpu, " cpu %8.3f s", cpu_seconds);
    }
    std::printf("ROW %-28s n=%-10.0f %10.3f s %10.1f MB %9.1f B/el growth time %5.2f peak %5.2f%s\n", path.c_str(),
                elements, seconds, peak_bytes / 1048576.0, elements > 0 ? peak_bytes / elements : 0, growth_time,
                growth_peak, cpu);
    std::fflush(stdout);
}

// The environment of a python3 or tclsh8.6 child, with `more`: in the
// sanitizer build (DD_BENCH_INTERPRETER_PRELOAD) the interpreter loads the
// sanitizer runtime first.
inline std::vector<std::pair<std::string, std::string>> dd_interpreter_environment(
    std::vector<std::pair<std::string, std::string>> more = {}) {
#ifdef DD_BENCH_INTERPRETER_PRELOAD
    more.emplace_back("LD_PRELOAD", DD_BENCH_INTERPRETER_PRELOAD);
    more.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
#endif
    return more;
}

// The whole contents of a file ("" when it cannot be read).
inline std::string dd_read_file(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
