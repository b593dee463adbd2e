// The bounds a bad-input test holds a reader to, in a process of its own
// (a death test's or a forked child's): at most `seconds` before SIGALRM
// ends it, and at most `extra_bytes` more data than the process holds now.
//
//     EXPECT_EXIT(exit(fio_bound_this_process(20) && all_refused() ? 0 : 1), ::testing::ExitedWithCode(0), "");
//
// Under AddressSanitizer the sanitizer's own reservations count as data, so
// only the time is bounded there. Answers false when the limit cannot be set.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <string>

inline bool fio_bound_this_process(unsigned seconds, std::size_t extra_bytes = std::size_t(64) << 20) {
    ::alarm(seconds);
#if defined(__SANITIZE_ADDRESS__)
    (void)extra_bytes;
    return true;
#else
    long data_kb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmData:", 0) == 0) data_kb = std::stol(line.substr(7));
    }
    const rlim_t limit = static_cast<rlim_t>(data_kb) * 1024 + static_cast<rlim_t>(extra_bytes);
    const rlimit data{limit, limit};
    return ::setrlimit(RLIMIT_DATA, &data) == 0;
#endif
}
