// Persistence archives: segment files, their writing and reading.
#include "platform/pdb/pdb_archive_parts.h"
#include "platform/pdb/pdb_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <tbb/parallel_for.h>

#include "platform/cfg/cfg.h"
#include "platform/mem/mem_huge_pages.h"
#include "platform/pdb/pdb_file.h"

namespace {

std::string text_of(const char* s) { return s != nullptr ? s : ""; }

[[noreturn]] void invalid_path(const std::string& path, const std::string& why) {
    pdb_throw(pdb_invalid_path_errc(), path, why);
}

[[noreturn]] void io_failure(const char* action, const std::string& path, const std::string& why) {
    pdb_throw(pdb_io_errc(), action, path, why);
}

bool path_errno(int e) { return e == ENOENT || e == ENOTDIR || e == EISDIR || e == ENAMETOOLONG || e == ELOOP; }

// The directory part of a path ("" when it has none).
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file of a segment of an open archive.
std::string segment_path(const PDB_ARCHIVE& archive, const char* name, const char* extension, const char* action) {
    const std::string path = PDB_BASE_SEGMENT::filename(archive, name, extension);
    if (!archive.is_open()) io_failure(action, path, "the archive is not open");
    if (archive.get_base_path().empty()) invalid_path(path, "the archive was opened without a path");
    return path;
}

// A file of two pieces or more is read and checked in pieces of at least
// PIECE_MIN bytes, on at most PIECES_MAX threads.
constexpr std::size_t PIECE_MIN = std::size_t(8) << 20;
constexpr std::size_t PIECES_MAX = 8;

// Reads `size` bytes at `offset` of `fd` into `data`; the bytes read (fewer
// at the file's end), or -1 with the errno in `error`.
std::int64_t read_at(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset, int* error) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = errno;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

// A whole file, and the CRC-32 of its bytes after the archive header when
// it was computed as they were read.
struct FILE_BYTES {
    std::vector<std::uint8_t> bytes;
    bool crc_known = false;
    std::uint32_t stored_crc = 0;
};

// Reads a large file in pieces on a few threads, each computing the CRC-32
// of the stored bytes of its piece while they are in the cache; the pieces'
// CRCs are combined in order. A piece that comes short (the file shrank
// while it was read) ends the file there, and its CRC is left to be computed
// from the bytes as they are.
void read_pieces(int fd, const std::string& path, FILE_BYTES& file) {
    std::vector<std::uint8_t>& bytes = file.bytes;
    const std::size_t size = bytes.size();
    const std::size_t pieces = std::min({PIECES_MAX, size / PIECE_MIN});
    const std::size_t piece = size / pieces;
    struct PIECE {
        std::size_t begin;
        std::size_t size;
        std::int64_t read = 0;
        int error = 0;
        std::uint32_t crc = 0;
    };
    std::vector<PIECE> parts(pieces);
    for (std::size_t i = 0; i < pieces; ++i) parts[i] = PIECE{i * piece, i + 1 == pieces ? size - i * piece : piece};
    auto work = [fd, &bytes](PIECE& p) {
        p.read = read_at(fd, bytes.data() + p.begin, p.size, p.begin, &p.error);
        if (p.read != static_cast<std::int64_t>(p.size)) return;
        // The header is not part of the stored bytes' CRC.
        const std::size_t skip = p.begin < PDB_FILE_HEADER_SIZE ? PDB_FILE_HEADER_SIZE - p.begin : 0;
        if (skip < p.size) p.crc = pdb_file_crc32(0, bytes.data() + p.begin + skip, p.size - skip);
    };
    tbb::parallel_for(std::size_t(0), pieces, [&](std::size_t i) { work(parts[i]); });
    for (const PIECE& p : parts) {
        if (p.read < 0) io_failure("read", path, std::strerror(p.error));
    }
    std::uint32_t crc = 0;
    for (const PIECE& p : parts) {
        if (p.read != static_cast<std::int64_t>(p.size)) {
            bytes.resize(p.begin + static_cast<std::size_t>(p.read));
            return;
        }
        const std::size_t skip = p.begin < PDB_FILE_HEADER_SIZE ? PDB_FILE_HEADER_SIZE - p.begin : 0;
        if (skip < p.size) crc = pdb_file_crc32_combine(crc, p.crc, p.size - skip);
    }
    file.crc_known = true;
    file.stored_crc = crc;
}

FILE_BYTES read_file(const std::string& path) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer; the flag is
    // dropped once the path is known to be a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int e = errno;
        if (path_errno(e)) invalid_path(path, std::strerror(e));
        io_failure("read", path, std::strerror(e));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        io_failure("read", path, std::strerror(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        invalid_path(path, "it is not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The header first: a file that is no archive, or whose size the header
    // does not give (a sparse or foreign file of some GB), is refused before
    // any memory is taken for it.
    std::uint8_t header[PDB_FILE_HEADER_SIZE];
    int header_error = 0;
    const std::int64_t header_read = read_at(fd, header, sizeof header, 0, &header_error);
    if (header_read < 0) {
        ::close(fd);
        io_failure("read", path, std::strerror(header_error));
    }
    try {
        pdb_file_check_header(header, static_cast<std::size_t>(header_read), static_cast<std::uint64_t>(st.st_size),
                              path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    FILE_BYTES file;
    std::vector<std::uint8_t>& bytes = file.bytes;
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size >= 2 * PIECE_MIN) {
        // A large file is read once into fresh memory: huge pages take most
        // of the faulting and freeing out of it, and its pages are faulted
        // in on a few threads before the buffer is cleared.
        bytes.reserve(size);
        mem_advise_huge_pages(bytes.data(), size);
        mem_prefault_pages(bytes.data(), size, static_cast<unsigned>(PIECES_MAX));
        bytes.resize(size);
        try {
            read_pieces(fd, path, file);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        return file;
    }
    bytes.resize(size);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : 0;
            ::close(fd);
            if (n == 0) {
                // The file shrank while being read: what is there is checked as is.
                bytes.resize(done);
                return file;
            }
            io_failure("read", path, std::strerror(e));
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return file;
}

// The temporary file an archive is written to before it is renamed into
// place: unique to the process and the write.
std::string temporary_of(const std::string& path) {
    static std::atomic<unsigned> s_counter{0};
    return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(s_counter.fetch_add(1));
}

// Creates the temporary file; -1 with errno set when it cannot be.
int create_temporary(const std::string& temporary) {
    return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

[[noreturn]] void cannot_create(const std::string& path, int e) {
    if (path_errno(e)) invalid_path(path, std::strerror(e));
    io_failure("write", path, std::strerror(e));
}

// Writes `size` bytes at `offset` of `fd`; 0, or the errno of the failure.
int write_at(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Closes the written temporary file and renames it into place; on a failure
// the temporary file is removed.
void close_and_rename(int fd, const std::string& temporary, const std::string& path) {
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        io_failure("write", path, std::strerror(e));
    }
    // A rename puts the whole file in place at once: the path names the
    // earlier archive or the new one, never a part. File systems that flush
    // a file renamed over another before the rename holds (ext4 does) then
    // keep a whole archive across a power loss too; that flush is most of a
    // save's time beyond the stream, and is kept on purpose.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        if (path_errno(e)) invalid_path(path, std::strerror(e));
        io_failure("write", path, std::strerror(e));
    }
}

// Writes the file next to its place and renames it there, so that a failed
// write leaves any earlier archive as it was.
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = temporary_of(path);
    const int fd = create_temporary(temporary);
    if (fd < 0) cannot_create(path, errno);
    if (const int e = write_at(fd, bytes.data(), bytes.size(), 0); e != 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        io_failure("write", path, std::strerror(e));
    }
    close_and_rename(fd, temporary, path);
}

// A plain archive written while its segment writes the stream. Each block the
// segment hands over is written into the temporary file behind the header's
// room, at the place it takes, and its CRC-32 is computed, on two threads
// (one writes, one checks), so that making the stream, writing it and
// checking it overlap and the stream is never copied into a file image.
// Until a block of PDB_STREAM_SINK_BLOCK bytes or more comes, no thread
// runs: the last block (shorter) or the only one of a small stream is stored
// at once, so a small archive starts none. finish() does itself what the
// threads have not yet begun, joins them, combines the blocks' CRCs, writes
// the header (the same as pdb_file_pack_plain's) and puts the file in place
// as write_file does; a writer abandoned before (its run failed) removes its
// temporary file.
class PLAIN_FILE_WRITER final : public PDB_STREAM_SINK {
  public:
    // The temporary file is made at once, so that the thread that writes
    // finds it there; a failure to make it is reported by finish.
    explicit PLAIN_FILE_WRITER(std::string path) : m_path(std::move(path)), m_temporary(temporary_of(m_path)) {
        m_fd = create_temporary(m_temporary);
        if (m_fd < 0) m_create_errno = errno;
    }
    ~PLAIN_FILE_WRITER() override {
        m_writing.abandon();
        m_checking.abandon();
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(m_temporary.c_str());
        }
    }
    PLAIN_FILE_WRITER(const PLAIN_FILE_WRITER&) = delete;
    PLAIN_FILE_WRITER& operator=(const PLAIN_FILE_WRITER&) = delete;

    void take(std::vector<std::uint8_t>&& block) override {
        if (!m_started && block.size() >= PDB_STREAM_SINK_BLOCK) {
            m_started = true;
            m_writing.start([this](const JOB& job) { store(job); });
            m_checking.start([](const JOB& job) { check(job); });
        }
        m_checks.push_back(CHECK{0, block.size()});
        const JOB job{std::make_shared<const std::vector<std::uint8_t>>(std::move(block)),
                      PDB_FILE_HEADER_SIZE + m_stored, &m_checks.back()};
        m_stored += job.bytes->size();
        m_writing.submit(job, [this](const JOB& j) { store(j); });
        m_checking.submit(job, [](const JOB& j) { check(j); });
    }

    void finish(bool transfer_kinds) {
        m_writing.finish([this](const JOB& job) { store(job); });
        m_checking.finish([](const JOB& job) { check(job); });
        if (m_fd < 0) cannot_create(m_path, m_create_errno);
        int e = m_write_errno.load();
        if (e == 0) {
            std::uint32_t crc = 0;
            for (const CHECK& c : m_checks) crc = pdb_file_crc32_combine(crc, c.crc, c.size);
            std::uint8_t header[PDB_FILE_HEADER_SIZE];
            pdb_file_plain_header(header, m_stored, crc, transfer_kinds);
            e = write_at(m_fd, header, sizeof header, 0);
        }
        const int fd = m_fd;
        m_fd = -1;
        if (e != 0) {
            ::close(fd);
            ::unlink(m_temporary.c_str());
            io_failure("write", m_path, std::strerror(e));
        }
        close_and_rename(fd, m_temporary, m_path);
    }

  private:
    // A block's CRC-32, filled by whoever checks it.
    struct CHECK {
        std::uint32_t crc;
        std::size_t size;
    };
    // A block, where it goes in the file, and where its CRC goes.
    struct JOB {
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        std::uint64_t offset;
        CHECK* check;
    };
    using WORK = std::function<void(const JOB&)>;

    // A thread working through jobs in order; without a thread (not started,
    // or none to be had), each job is done as it comes.
    class LANE {
      public:
        void start(WORK work) {
            try {
                m_thread = std::thread(&LANE::run, this, std::move(work));
            } catch (const std::system_error&) {
            }
        }
        void submit(const JOB& job, const WORK& work) {
            if (!m_thread.joinable()) {
                work(job);
                return;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_queue.push_back(job);
            }
            m_cv.notify_one();
        }
        // After the last job: does the jobs the thread has not begun with
        // `work` on the caller's thread, and waits for the one it is on.
        void finish(const WORK& work) {
            if (!m_thread.joinable()) return;
            std::deque<JOB> left;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                left.swap(m_queue);
                m_closed = true;
            }
            m_cv.notify_all();
            for (const JOB& job : left) work(job);
            m_thread.join();
        }
        // Drops the jobs not yet begun.
        void abandon() {
            if (!m_thread.joinable()) return;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_queue.clear();
                m_closed = true;
            }
            m_cv.notify_all();
            m_thread.join();
        }

      private:
        void run(const WORK& work) {
            for (;;) {
                JOB job;
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_cv.wait(lock, [this] { return m_closed || !m_queue.empty(); });
                    if (m_queue.empty()) return;  // closed
                    job = std::move(m_queue.front());
                    m_queue.pop_front();
                }
                work(job);
            }
        }

        std::mutex m_mutex;
        std::condition_variable m_cv;
        std::deque<JOB> m_queue;
        bool m_closed = false;
        std::thread m_thread;
    };

    // Writes a block at its place; the first failure is kept (finish
    // reports it), and blocks after it are dropped.
    void store(const JOB& job) {
        if (m_fd < 0 || m_write_errno.load() != 0) return;
        const int e = write_at(m_fd, job.bytes->data(), job.bytes->size(), static_cast<off_t>(job.offset));
        int none = 0;
        if (e != 0) m_write_errno.compare_exchange_strong(none, e);
    }

    static void check(const JOB& job) { job.check->crc = pdb_file_crc32(0, job.bytes->data(), job.bytes->size()); }

    const std::string m_path;
    const std::string m_temporary;
    int m_fd = -1;
    int m_create_errno = 0;
    bool m_started = false;
    std::uint64_t m_stored = 0;  // the bytes handed over
    std::atomic<int> m_write_errno{0};
    // In block order; a deque, so that a check being filled stays in place
    // while blocks are added.
    std::deque<CHECK> m_checks;
    // Declared last: they end before the members they work on go.
    LANE m_writing;
    LANE m_checking;
};

// The stream of the graph reached from `object`.
// The stream of `object`, or nothing when it went to `sink` as it was written.
std::vector<std::uint8_t> write_stream(const std::string& path, PDB_XFR_PTR_FUNC xfr, const void* object,
                                       bool* transfer_kinds, PDB_STREAM_SINK* sink = nullptr) {
    *transfer_kinds = cfg_is_on("pdb_record_transfer_kinds", false);
    const std::unique_ptr<PDB_SEGMENT> segment = sink != nullptr
                                                     ? std::make_unique<PDB_SEGMENT>(*sink, *transfer_kinds, path)
                                                     : std::make_unique<PDB_SEGMENT>(*transfer_kinds, path);
    void* root = const_cast<void*>(object);
    segment->run(xfr, root);
    return segment->take_payload();
}

}  // namespace

std::string PDB_BASE_SEGMENT::filename(const PDB_ARCHIVE& archive, const char* prefix, const char* extension) {
    return archive.get_base_path() + text_of(prefix) + text_of(extension);
}

void PDB_ARCHIVE::open(const char* base_path) {
    if (base_path == nullptr) invalid_path("(null)", "no path is given");
    const std::string path = base_path;
    const std::string directory = directory_of(path);
    struct stat st {};
    if (!directory.empty() && (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        invalid_path(path, "its directory " + directory + " does not exist");
    }
    m_base_path = path;
    m_open = true;
}

void PDB_ARCHIVE::close() { m_open = false; }

void pdb_write_ptr(PDB_ARCHIVE& archive, const char* name, const char* extension, PDB_XFR_PTR_FUNC xfr,
                   const void* object, unsigned, int level, CLW_COMPRESSION_TYPE compression) {
    const std::string path = segment_path(archive, name, extension, "write");
    bool compress;
    switch (compression) {
        case CLW_COMPRESSION_NONE:
            compress = false;
            break;
        case CLW_COMPRESSION_LZMA:
            compress = true;
            break;
        case CLW_COMPRESSION_DEFAULT:
            compress = !cfg_is_on("disable_lzma_compression", false);
            break;
        default:
            io_failure("write", path,
                       "compression type " + std::to_string(static_cast<int>(compression)) + " is not supported");
    }
    if (compress && level > 9) {
        io_failure("write", path, "LZMA preset " + std::to_string(level) + " is not supported (0 to 9)");
    }
    bool kinds = false;
    if (!compress) {
        // The stream is written to the file while it is made.
        PLAIN_FILE_WRITER writer(path);
        write_stream(path, xfr, object, &kinds, &writer);
        writer.finish(kinds);
        return;
    }
    // The stream is compressed while it is written.
    const std::uint32_t preset = level < 0 ? LZMA_PRESET_DEFAULT : static_cast<std::uint32_t>(level);
    PDB_FILE_XZ_PACKER packer(preset);
    write_stream(path, xfr, object, &kinds, &packer);
    write_file(path, packer.finish(kinds));
}

void pdb_write_ptr_liblzma(PDB_ARCHIVE& archive, const char* name, const char* extension, PDB_XFR_PTR_FUNC xfr,
                           const void* object, const lzma_mt& options) {
    const std::string path = segment_path(archive, name, extension, "write");
    bool kinds = false;
    const std::vector<std::uint8_t> stream = write_stream(path, xfr, object, &kinds);
    write_file(path, pdb_file_pack_xz_mt(stream, kinds, options));
}

std::vector<std::uint8_t> pdb_write_stream(PDB_ARCHIVE& archive, const char* name, const char* extension,
                                           PDB_XFR_PTR_FUNC xfr, const void* object, bool* transfer_kinds) {
    const std::string path = segment_path(archive, name, extension, "write");
    return write_stream(path, xfr, object, transfer_kinds);
}

void pdb_write_segment_file(PDB_ARCHIVE& archive, const char* name, const char* extension,
                            const std::vector<std::uint8_t>& file) {
    write_file(segment_path(archive, name, extension, "write"), file);
}

PDB_SEGMENT_FILE pdb_read_segment_file(PDB_ARCHIVE& archive, const char* name, const char* extension) {
    PDB_SEGMENT_FILE segment_file;
    segment_file.path = segment_path(archive, name, extension, "read");
    FILE_BYTES file = read_file(segment_file.path);
    segment_file.bytes = std::move(file.bytes);
    segment_file.crc_known = file.crc_known;
    segment_file.stored_crc = file.stored_crc;
    return segment_file;
}

void pdb_read_ptr(PDB_SEGMENT_FILE&& file, PDB_XFR_PTR_FUNC xfr, void*& pointer, MEM_UTILS_CHUNK_ALLOC* chunk_alloc) {
    pointer = nullptr;
    // The stream is checked, then decompressed beside the segment that reads it.
    const std::string path = std::move(file.path);
    const std::unique_ptr<PDB_FILE_STREAM> stream = file.crc_known
                                                        ? pdb_file_open(std::move(file.bytes), path, file.stored_crc)
                                                        : pdb_file_open(std::move(file.bytes), path);
    PDB_SEGMENT segment(*stream, stream->transfer_kinds(), chunk_alloc, path);
    void* root = nullptr;
    segment.run(xfr, root);
    pointer = root;
}

void pdb_read_ptr(PDB_ARCHIVE& archive, const char* name, const char* extension, PDB_XFR_PTR_FUNC xfr, void*& pointer,
                  MEM_UTILS_CHUNK_ALLOC* chunk_alloc, const char*, int, const char*) {
    pointer = nullptr;
    pdb_read_ptr(pdb_read_segment_file(archive, name, extension), xfr, pointer, chunk_alloc);
}
