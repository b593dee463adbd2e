// The bad-file table of the parasitics and family-information readers, and
// the bounds every refusal must keep.
//
// One table per reader: the hostile paths (a folder, a FIFO, /dev/zero, a
// 2 GiB sparse file, a line past 1 MiB), a missing file, an empty file, the
// pristine file cut short, its first bytes overwritten (a wrong magic or
// version), one byte flipped and random bytes. Each row is read in this
// process; the reader must answer within a second and 64 MiB more peak
// memory, with a read error naming the file (or, for a row that may be
// valid, an answer), and then read the pristine file again.
//
//     DSPF_BAD_FILES files(dir.path(), "model.data", pristine_bytes);
//     for (const DSPF_BAD_FILE& row : files.rows()) {
//         const DSPF_BOUNDED_READ r = dspf_bounded_read([&] { read(row.path); });
//         EXPECT_TRUE(r.within_bounds()) << row.what << r.text();
//     }
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/fio/test/fio_hostile_files.h"
#include "platform/msg/msg_read_error.h"

struct DSPF_BAD_FILE {
    std::string what;
    std::string path;
    bool regular = true;  // false: refused before a byte is read (its open refusal)
};

class DSPF_BAD_FILES {
  public:
    // Writes the damaged copies of `pristine` (a file's bytes) into `dir`
    // under names made from `name`; `magic_bytes` is how many leading bytes
    // hold the format's magic and version. For a reader that adds an
    // extension to the path it is given (an archive named without its
    // ".ddb"), `extension` names it: each row's file then carries it and the
    // row's path does not (a hostile path is reached through a link).
    DSPF_BAD_FILES(const std::filesystem::path& dir, const std::string& name, const std::string& pristine,
                   std::size_t magic_bytes = 8, const std::string& extension = "")
        : m_hostile(dir / "hostile"), m_extension(extension) {
        for (const FIO_HOSTILE_FILE& f : m_hostile.all()) {
            std::string path = f.path;
            if (!extension.empty()) {
                std::filesystem::create_directories(dir / "linked");
                path = (dir / "linked" / file_name_of(f.what)).string();
                std::filesystem::create_symlink(f.path, path + extension);
            }
            m_rows.push_back({f.what, path, f.open_refusal.empty()});
        }
        m_rows.push_back({"a missing file", (dir / ("missing_" + name)).string(), false});
        add(dir, "empty", name, "");
        add(dir, "a cut file", name, pristine.substr(0, pristine.size() / 2));
        std::string magic = pristine;
        for (std::size_t i = 0; i < magic_bytes && i < magic.size(); ++i) magic[i] = static_cast<char>(~magic[i]);
        add(dir, "a wrong magic or version", name, magic);
        std::string flipped = pristine;
        if (!flipped.empty()) flipped[flipped.size() / 3] = static_cast<char>(flipped[flipped.size() / 3] ^ 0x5A);
        add(dir, "a flipped byte", name, flipped);
        std::mt19937 random(20261231u);
        std::string noise(pristine.size() == 0 ? 4096 : pristine.size(), '\0');
        for (char& c : noise) c = static_cast<char>(random());
        add(dir, "random bytes", name, noise);
    }

    const std::vector<DSPF_BAD_FILE>& rows() const { return m_rows; }

  private:
    static std::string file_name_of(std::string what) {
        for (char& c : what) c = c == ' ' || c == '/' ? '_' : c;
        return what;
    }
    void add(const std::filesystem::path& dir, const std::string& what, const std::string& name,
             const std::string& bytes) {
        const std::filesystem::path folder = dir / file_name_of(what);
        std::filesystem::create_directories(folder);
        const std::string path = (folder / name).string();
        std::ofstream(path + m_extension, std::ios::binary | std::ios::trunc) << bytes;
        m_rows.push_back({what, path, true});
    }

    FIO_HOSTILE_FILES m_hostile;
    std::string m_extension;
    std::vector<DSPF_BAD_FILE> m_rows;
};

// What one read did: its read error (or none), how long it took and how much
// the peak resident memory rose.
struct DSPF_BOUNDED_READ {
    bool refused = false;
    std::string error;
    double seconds = 0;
    long peak_rise_kb = 0;

    static constexpr double k_max_seconds = 1.0;
    static constexpr long k_max_peak_rise_kb = 64 * 1024;
    bool within_bounds() const { return seconds <= k_max_seconds && peak_rise_kb <= k_max_peak_rise_kb; }
    std::string text() const {
        return " (" + std::to_string(seconds) + " s, peak +" + std::to_string(peak_rise_kb) +
               " KiB): " + (refused ? error : std::string("<no read error>"));
    }
};

// The resident memory's peak since it was last reset (VmHWM), in KiB.
inline long dspf_test_peak_rss_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}
// Resets the peak to the present resident memory; false where the system
// does not let it.
inline bool dspf_test_reset_peak_rss() {
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}
inline long dspf_test_rss_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// Runs `read`, catching its read error; any other exception passes.
template <class READ>
DSPF_BOUNDED_READ dspf_bounded_read(READ&& read) {
    DSPF_BOUNDED_READ result;
    const bool reset = dspf_test_reset_peak_rss();
    const long before = reset ? dspf_test_rss_kb() : dspf_test_peak_rss_kb();
    const auto start = std::chrono::steady_clock::now();
    try {
        read();
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        result.refused = true;
        result.error = e.what();
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peak_rise_kb = dspf_test_peak_rss_kb() - before;
    return result;
}

// One 8-byte damage (0xFF) over every offset of `pristine`, in the file at
// `path`, each read by `read` (which answers whether it accepted the file)
// within 64 MiB more peak memory; a refusal must be a read error (any other
// exception ends the sweep). `bounds` gets each offset whose read broke the
// memory bound. Answers how many damaged files were accepted.
//
// `stride` > 1 sweeps every offset of the first and the last 16 KiB and every
// stride-th offset between (for a large fixture whose middle bytes all take
// the same path, a checksum's); the environment variable
// DD_DAMAGE_SWEEP_FULL=1 sweeps every offset whatever the stride.
template <class READ>
std::size_t dspf_damage_sweep(const std::string& pristine, const std::string& path, READ&& read,
                              std::vector<std::size_t>& bounds, std::size_t stride = 1) {
    const char* full = std::getenv("DD_DAMAGE_SWEEP_FULL");
    if (full != nullptr && std::string(full) == "1") stride = 1;
    constexpr std::size_t k_ends = 16 << 10;
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << pristine; }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const std::string damage(8, '\xFF');
    std::size_t accepted = 0;
    for (std::size_t at = 0; at < pristine.size(); ++at) {
        if (stride > 1 && at >= k_ends && at + k_ends < pristine.size() && at % stride != 0) continue;
        const std::size_t n = std::min<std::size_t>(8, pristine.size() - at);
        if (::pwrite(fd, damage.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) break;
        bool ok = false;
        const DSPF_BOUNDED_READ r = dspf_bounded_read([&] { ok = read(); });
        if (r.peak_rise_kb > DSPF_BOUNDED_READ::k_max_peak_rise_kb) bounds.push_back(at);
        if (!r.refused && ok) ++accepted;
        if (::pwrite(fd, pristine.data() + at, n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) break;
    }
    ::close(fd);
    return accepted;
}
