// Paths that no reader of outside files may hang, grow or crash on, for the
// table-driven bad-input tests of every reader.
//
//   FIO_HOSTILE_FILES hostile(dir);                 // made inside `dir`
//   for (const FIO_HOSTILE_FILE& f : hostile.all())
//       expect_refused(reader, f.path) << f.what;
//
// - "a folder":             a directory;
// - "a FIFO":               a named pipe with no writer (an open that waits, or
//                           a read that waits, hangs the reader);
// - "/dev/zero":            a device without end;
// - "a 2 GiB sparse file":  a regular file of 2 GiB of NUL bytes, none on disk;
// - "a line past 1 MiB":    a regular file whose first line is 2 MiB of 'x'.
//
// The cut files and damaged numbers of a format are the reader's own cases;
// `with_line_past_limit(prefix)` gives the long line after a valid start.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct FIO_HOSTILE_FILE {
    std::string what;
    std::string path;
    // Why fio_open_regular refuses the path ("it is a directory, not a
    // regular file"); empty for the regular files, which open and are
    // refused by what they hold.
    std::string open_refusal;
};

class FIO_HOSTILE_FILES {
  public:
    static constexpr std::size_t k_long_line_bytes = std::size_t(2) << 20;
    static constexpr off_t k_sparse_bytes = off_t(2) << 30;

    explicit FIO_HOSTILE_FILES(const std::filesystem::path& dir) : m_dir(dir) {
        std::filesystem::create_directories(m_dir / "a_folder");
        const std::string fifo = (m_dir / "a_fifo").string();
        ::unlink(fifo.c_str());
        if (::mkfifo(fifo.c_str(), 0600) != 0) m_fifo_failed = true;
        const std::string sparse = (m_dir / "sparse").string();
        { std::ofstream(sparse, std::ios::binary | std::ios::trunc); }
        if (::truncate(sparse.c_str(), k_sparse_bytes) != 0) m_sparse_failed = true;
        with_line_past_limit("long_line", "");
    }

    // A file `name` holding `prefix` and then one line of 2 MiB; returns its path.
    std::string with_line_past_limit(const std::string& name, const std::string& prefix) const {
        const std::string path = (m_dir / name).string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << prefix << std::string(k_long_line_bytes, 'x') << "\n";
        return path;
    }

    // Every hostile path that could be made here (a FIFO or a sparse file the
    // folder's file system refuses is left out).
    std::vector<FIO_HOSTILE_FILE> all() const {
        const std::string not_regular = "it is not a regular file";
        std::vector<FIO_HOSTILE_FILE> files{
            {"a folder", (m_dir / "a_folder").string(), "it is a directory, not a regular file"}};
        if (!m_fifo_failed) files.push_back({"a FIFO", (m_dir / "a_fifo").string(), not_regular});
        files.push_back({"/dev/zero", "/dev/zero", not_regular});
        if (!m_sparse_failed) files.push_back({"a 2 GiB sparse file", (m_dir / "sparse").string(), ""});
        files.push_back({"a line past 1 MiB", (m_dir / "long_line").string(), ""});
        return files;
    }

  private:
    std::filesystem::path m_dir;
    bool m_fifo_failed = false;
    bool m_sparse_failed = false;
};
