// The driver of a test program that checks what one run writes against what
// a second process reads back: `program build` writes, `program load` reads,
// and `program` alone runs both as child processes and compares them.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/fio/test/fio_temp_dir.h"

// What `program step` prints (with its standard error when asked); false
// when it does not end with status 0.
inline bool dspf_run_step(const std::string& program, const char* step, std::string& output, bool with_stderr) {
    const std::string command = "'" + program + "' " + step + (with_stderr ? " 2>&1" : "");
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::array<char, 256> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The lines of `text` that are not the common-part writer's progress lines
// ("writing common data to ...").
inline std::string dspf_without_progress_lines(const std::string& text) {
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        if (line.rfind("writing common data to ", 0) != 0) kept += line;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return kept;
}

// Runs `program build` and `program load` as child processes with
// DD_DDB_DATA_DIR set to a fresh folder named after `temp_name`: 0 when both
// end with status 0 and the load prints, not empty, what the build printed
// (the build's progress lines left out); then `what` and the lines go to
// standard output. 1 otherwise, with what each run printed.
inline int dspf_run_both_steps(const char* program, const char* temp_name, const char* what) {
    const FIO_TEMP_DIR dir(temp_name);
    ::setenv("DD_DDB_DATA_DIR", dir.string().c_str(), 1);
    std::string built;
    std::string loaded;
    if (!dspf_run_step(program, "build", built, true)) {
        std::cerr << "the build run failed:\n" << built;
        return 1;
    }
    if (!dspf_run_step(program, "load", loaded, true)) {
        std::cerr << "the load run failed:\n" << loaded;
        return 1;
    }
    if (dspf_without_progress_lines(built) != loaded || loaded.empty()) {
        std::cerr << "built:\n" << built << "loaded:\n" << loaded;
        return 1;
    }
    std::cout << what << ":\n" << loaded;
    return 0;
}

// The program's main: "build" and "load" run one step, no argument runs
// `both` with the program's own path; anything else is a usage error (2).
inline int dspf_two_runs_main(int argc, char** argv, int (*build)(), int (*load)(), int (*both)(const char*)) {
    if (argc == 2 && std::strcmp(argv[1], "build") == 0) return build();
    if (argc == 2 && std::strcmp(argv[1], "load") == 0) return load();
    if (argc == 1) return both(argv[0]);
    std::cerr << "usage: " << argv[0] << " [build|load]\n";
    return 2;
}
