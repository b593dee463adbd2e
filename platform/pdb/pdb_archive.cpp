// Persistence archives: segment files, their writing and reading.
#include "platform/pdb/pdb_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/cfg/cfg.h"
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

std::vector<std::uint8_t> read_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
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
                return bytes;
            }
            io_failure("read", path, std::strerror(e));
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

// Writes the file next to its place and renames it there, so that a failed
// write leaves any earlier archive as it was.
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    static std::atomic<unsigned> s_counter{0};
    const std::string temporary =
        path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(s_counter.fetch_add(1));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        if (path_errno(e)) invalid_path(path, std::strerror(e));
        io_failure("write", path, std::strerror(e));
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temporary.c_str());
            io_failure("write", path, std::strerror(e));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        io_failure("write", path, std::strerror(e));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        if (path_errno(e)) invalid_path(path, std::strerror(e));
        io_failure("write", path, std::strerror(e));
    }
}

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
        const std::vector<std::uint8_t> stream = write_stream(path, xfr, object, &kinds);
        write_file(path, pdb_file_pack_plain(stream, kinds));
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

void pdb_read_ptr(PDB_ARCHIVE& archive, const char* name, const char* extension, PDB_XFR_PTR_FUNC xfr, void*& pointer,
                  MEM_UTILS_CHUNK_ALLOC* chunk_alloc, const char*, int, const char*) {
    pointer = nullptr;
    const std::string path = segment_path(archive, name, extension, "read");
    // The stream is checked, then decompressed beside the segment that reads it.
    const std::unique_ptr<PDB_FILE_STREAM> stream = pdb_file_open(read_file(path), path);
    PDB_SEGMENT segment(*stream, stream->transfer_kinds(), chunk_alloc, path);
    void* root = nullptr;
    segment.run(xfr, root);
    pointer = root;
}
