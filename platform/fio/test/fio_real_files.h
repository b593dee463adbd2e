// The real files of other tools that tests read (cell libraries, netlists,
// parasitics) sit in one folder, which the build names DD_SHARED_DATA_DIR:
// ../shared/data beside the repository when there is one, else the
// repository's own data/, which carries the files whose licences let any
// user copy them (data/README.md). A test names the files it reads and skips,
// saying where a missing one comes from, when one is not there:
//
//     if (const std::string why = fio_real_files_missing(DD_SHARED_DATA_DIR, {"designs/reg1_asap7.v"});
//         !why.empty())
//         GTEST_SKIP() << why;
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Where a real file comes from, by its path under the folder: the files the
// repository carries, and those whose terms keep them outside it.
inline std::string fio_real_file_origin(std::string_view file) {
    struct ORIGIN {
        std::string_view prefix;
        std::string_view origin;
    };
    static constexpr ORIGIN s_origins[] = {
        {"liberty/fakeram7_256x32.lib", "OpenSTA's test/asap7/, under GPL-3.0, which the repository does not carry"},
        {"designs/gcd_sky130hd",
         "OpenSTA's examples/ (the .v and .spef gzipped with gzip -9n), under GPL-3.0, which the repository does "
         "not carry"},
        {"designs/reg1_asap7", "OpenSTA's examples/, under GPL-3.0, which the repository does not carry"},
        {"liberty/sky130hd_tt.lib.gz", "the repository's data/ carries it (Apache-2.0)"},
        {"liberty/asap7_small_", "the repository's data/ carries it (BSD-3-Clause)"},
        {"spef/c17.", "the repository's data/ carries it (MIT)"},
    };
    for (const ORIGIN& o : s_origins)
        if (file.substr(0, o.prefix.size()) == o.prefix) return std::string(o.origin);
    return "data/README.md names its origin";
}

// "" when every one of `files` (paths under `folder`) is there; otherwise why
// a test that reads them skips: each missing file, where it comes from, and
// how to name a folder that holds it.
inline std::string fio_real_files_missing(const std::string& folder, const std::vector<std::string>& files) {
    std::string missing;
    for (const std::string& file : files) {
        std::error_code ec;
        if (!folder.empty() && std::filesystem::is_regular_file(std::filesystem::path(folder) / file, ec)) continue;
        missing += (missing.empty() ? "" : "; ") + file + " (" + fio_real_file_origin(file) + ")";
    }
    if (missing.empty()) return "";
    return "needs real files not in " + (folder.empty() ? std::string("<no folder>") : folder) + ": " + missing +
           "; to run it, put them in a folder at these paths and configure with -DDD_SHARED_DATA_DIR=<folder>";
}
