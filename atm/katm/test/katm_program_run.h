// Runs of the built design_db_tool as a separate process, for tests that give
// it damaged projects: a fresh copy of the sample project per run, the
// program's exit code, output, time and peak memory, and the contents of every
// file of the project before and after, so that a test can show that a refused
// run changed nothing.
//
//     KATM_SAMPLE_COPY sample;                      // writes the sample in a temporary folder
//     std::ofstream(sample.path("top.ksf")) << ...; // damage it
//     KATM_PROJECT_FILES const before = katm_project_files(sample.dir());
//     KATM_PROGRAM_RUN const run = katm_run_program({sample.project(), "--update_mif"});
//     EXPECT_FALSE(run.m_timed_out);
//     EXPECT_EQ(katm_project_files(sample.dir()), before);
//
// The programs are found beside the test executable (the build puts
// design_db_tool, katm_make_sample and katm_test in one folder).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct KATM_PROGRAM_RUN {
    int m_exit_code = -1;  // -1 when killed by a signal
    int m_signal = 0;
    bool m_timed_out = false;
    std::string m_output;  // stdout and stderr together, the first 1 MiB
    std::size_t m_output_bytes = 0;
    long m_max_rss_kb = 0;
};

struct KATM_RUN_OPTIONS {
    std::vector<std::pair<std::string, std::string>> m_environment;  // added to the test's own
    bool m_unset_settings_file = true;                               // DD_SETTINGS_FILE removed unless set above
    int m_timeout_seconds = 60;
    bool m_unprivileged = false;  // when run as root: as user and group 65534
};

inline std::filesystem::path katm_program_dir() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

// Runs `program` (a file beside the test executable) with `args`.
inline KATM_PROGRAM_RUN katm_run(std::string const& program, std::vector<std::string> const& args,
                                 KATM_RUN_OPTIONS const& options = {}) {
    KATM_PROGRAM_RUN run;
    std::string const path = (katm_program_dir() / program).string();
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        run.m_output = "pipe failed";
        return run;
    }
    pid_t const pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        if (options.m_unset_settings_file) ::unsetenv("DD_SETTINGS_FILE");
        for (auto const& [name, value] : options.m_environment) ::setenv(name.c_str(), value.c_str(), 1);
        if (options.m_unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(125);
#if !defined(__SANITIZE_ADDRESS__)
        // A run whose memory grows without bound fails here instead of taking the machine.
        rlimit const limit{4ul << 30, 4ul << 30};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        ::execv(path.c_str(), argv.data());
        _exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        run.m_output = "fork failed";
        return run;
    }
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.m_timeout_seconds);
    char buffer[65536];
    for (;;) {
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.m_timed_out = true;
            ::kill(-pid, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int const ready = ::poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (ready <= 0) continue;
        ssize_t const n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.m_output_bytes += std::size_t(n);
        if (run.m_output.size() < (1u << 20)) run.m_output.append(buffer, std::size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.m_max_rss_kb = usage.ru_maxrss;
    if (WIFEXITED(status)) run.m_exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.m_signal = WTERMSIG(status);
    return run;
}

inline KATM_PROGRAM_RUN katm_run_program(std::vector<std::string> const& args, KATM_RUN_OPTIONS const& options = {}) {
    return katm_run("design_db_tool", args, options);
}

// The sample project (atm/katm/sample/sample_design.txt), written afresh by
// katm_make_sample into a temporary folder that the object removes.
class KATM_SAMPLE_COPY {
  public:
    KATM_SAMPLE_COPY() {
        static std::atomic<int> s_counter{0};
        m_dir = std::filesystem::temp_directory_path() /
                ("katm_sample_" + std::to_string(::getpid()) + "_" + std::to_string(s_counter++));
        std::filesystem::path const description = std::filesystem::current_path() / "sample/sample_design.txt";
        KATM_PROGRAM_RUN const made = katm_run("katm_make_sample", {description.string(), m_dir.string()});
        m_made = made.m_exit_code == 0;
        m_problem = made.m_output;
    }
    ~KATM_SAMPLE_COPY() {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(m_dir, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow,
                                         ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    KATM_SAMPLE_COPY(KATM_SAMPLE_COPY const&) = delete;
    KATM_SAMPLE_COPY& operator=(KATM_SAMPLE_COPY const&) = delete;

    bool made() const { return m_made; }
    std::string const& problem() const { return m_problem; }
    std::filesystem::path const& dir() const { return m_dir; }
    std::string path(std::string const& name) const { return (m_dir / name).string(); }
    std::string project() const { return path("top"); }

    // Lets another user (KATM_RUN_OPTIONS::m_unprivileged) read and write the project.
    void open_to_everyone() const {
        std::error_code ec;
        using std::filesystem::perms;
        std::filesystem::permissions(m_dir, perms::all, ec);
        for (auto it = std::filesystem::recursive_directory_iterator(m_dir, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_symlink(ec)) continue;
            std::filesystem::permissions(it->path(), it->is_directory(ec) ? perms::all : perms(0666), ec);
        }
    }

  private:
    std::filesystem::path m_dir;
    bool m_made = false;
    std::string m_problem;
};

// The contents of every regular file under `dir`, by path relative to it
// (files that are not regular files are listed with an empty text).
using KATM_PROJECT_FILES = std::map<std::string, std::string>;
inline KATM_PROJECT_FILES katm_project_files(std::filesystem::path const& dir) {
    KATM_PROJECT_FILES files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string const name = std::filesystem::relative(it->path(), dir, ec).string();
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) {
            files[name] = "";
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[name] = bytes.str();
    }
    return files;
}
