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
// Runs that must overlap are started with katm_start and collected together
// by katm_finish.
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

#include <algorithm>
#include <atomic>
#include <cerrno>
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
#include "platform/fio/test/fio_temp_dir.h"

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
    std::vector<std::string> m_unset{"DD_SETTINGS_FILE"};            // removed unless set above
    int m_timeout_seconds = 60;
    bool m_unprivileged = false;  // when run as root: as user and group 65534
};

inline std::filesystem::path katm_program_dir() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

// Whether a run with KATM_RUN_OPTIONS::m_unprivileged can start the program:
// always when the test is not root; as root, whether user and group 65534
// may reach and execute it (a checkout under a mode-700 home may not). Asked
// once, in a child that drops to that user.
inline bool katm_unprivileged_run_possible(std::string const& program = "design_db_tool") {
    if (::geteuid() != 0) return true;
    static bool const s_possible = [&program] {
        std::string const path = (katm_program_dir() / program).string();
        pid_t const pid = ::fork();
        if (pid == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(2);
            _exit(::access(path.c_str(), X_OK) == 0 ? 0 : 1);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return s_possible;
}

// A started program: its process (the leader of its own process group), the
// read end of its output pipe and its deadline; the run is filled in by
// katm_finish.
struct KATM_CHILD {
    pid_t m_pid = -1;
    int m_output_fd = -1;
    std::chrono::steady_clock::time_point m_deadline;
    KATM_PROGRAM_RUN m_run;
};

// Starts `program` (a file beside the test executable) with `args`. Everything
// the child needs is made before the fork: between fork and exec it calls
// only what is safe in a child of a threaded process.
inline KATM_CHILD katm_start(std::string const& program, std::vector<std::string> const& args,
                             KATM_RUN_OPTIONS const& options = {}) {
    KATM_CHILD child;
    std::string const path = (katm_program_dir() / program).string();
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    auto const replaced = [&options](std::string const& entry) {
        std::string const name = entry.substr(0, entry.find('='));
        for (std::string const& unset : options.m_unset)
            if (name == unset) return true;
        for (auto const& [set, value] : options.m_environment)
            if (name == set) return true;
        return false;
    };
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (!replaced(*e)) environment.emplace_back(*e);
    for (auto const& [name, value] : options.m_environment) environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    bool const unprivileged = options.m_unprivileged && ::geteuid() == 0;

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        child.m_run.m_output = "pipe failed";
        return child;
    }
    pid_t const pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        if (unprivileged && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(125);
#if !defined(__SANITIZE_ADDRESS__)
        // A run whose memory grows without bound fails here instead of taking the machine.
        rlimit const limit{4ul << 30, 4ul << 30};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        ::execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        child.m_run.m_output = "fork failed";
        return child;
    }
    child.m_pid = pid;
    child.m_output_fd = fds[0];
    child.m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.m_timeout_seconds);
    return child;
}

// Collects the output of every child until it closes its output or passes
// its deadline (then its process group is killed), then waits for each: the
// children run at once and none blocks on a full pipe.
inline void katm_finish(std::vector<KATM_CHILD>& children) {
    char buffer[65536];
    for (;;) {
        std::vector<pollfd> polled;
        std::vector<KATM_CHILD*> owners;
        auto const now = std::chrono::steady_clock::now();
        auto wait = std::chrono::milliseconds(1000);
        for (KATM_CHILD& child : children) {
            if (child.m_output_fd < 0) continue;
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(child.m_deadline - now);
            if (left.count() <= 0) {
                child.m_run.m_timed_out = true;
                ::kill(-child.m_pid, SIGKILL);
                ::close(child.m_output_fd);
                child.m_output_fd = -1;
                continue;
            }
            wait = std::min(wait, left);
            polled.push_back(pollfd{child.m_output_fd, POLLIN, 0});
            owners.push_back(&child);
        }
        if (polled.empty()) break;
        if (::poll(polled.data(), polled.size(), int(wait.count())) <= 0) continue;
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (polled[i].revents == 0) continue;
            KATM_CHILD& child = *owners[i];
            ssize_t const n = ::read(child.m_output_fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(child.m_output_fd);
                child.m_output_fd = -1;
                continue;
            }
            child.m_run.m_output_bytes += std::size_t(n);
            if (child.m_run.m_output.size() < (1u << 20)) child.m_run.m_output.append(buffer, std::size_t(n));
        }
    }
    for (KATM_CHILD& child : children) {
        if (child.m_pid < 0) continue;
        int status = 0;
        rusage usage{};
        while (::wait4(child.m_pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        child.m_pid = -1;
        child.m_run.m_max_rss_kb = usage.ru_maxrss;
        if (WIFEXITED(status)) child.m_run.m_exit_code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) child.m_run.m_signal = WTERMSIG(status);
    }
}

// Runs `program` (a file beside the test executable) with `args` to its end.
inline KATM_PROGRAM_RUN katm_run(std::string const& program, std::vector<std::string> const& args,
                                 KATM_RUN_OPTIONS const& options = {}) {
    std::vector<KATM_CHILD> children{katm_start(program, args, options)};
    katm_finish(children);
    return std::move(children.front().m_run);
}

inline KATM_PROGRAM_RUN katm_run_program(std::vector<std::string> const& args, KATM_RUN_OPTIONS const& options = {}) {
    return katm_run("design_db_tool", args, options);
}

// The sample project (atm/katm/sample/sample_design.txt), written afresh by
// katm_make_sample into a temporary folder that the object removes.
class KATM_SAMPLE_COPY {
  public:
    KATM_SAMPLE_COPY() {
        std::filesystem::path const description = std::filesystem::path(KATM_SOURCE_DIR) / "sample/sample_design.txt";
        KATM_PROGRAM_RUN const made = katm_run("katm_make_sample", {description.string(), m_dir.string()});
        m_made = made.m_exit_code == 0;
        m_problem = made.m_output;
    }
    ~KATM_SAMPLE_COPY() {
        // What the runs made read-only can be removed again.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(m_dir.path(), ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow,
                                         ec);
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
    FIO_TEMP_DIR m_dir{"katm_sample"};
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
