// An output file whose flushes cost no system call (see asmdbg_output_file.h).
#include "comp/asmdbg/asmdbg_output_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/mem/mem_huge_pages.h"

namespace {

// The span of the file one mapping covers (a multiple of any page size).
constexpr std::uint64_t k_window = std::uint64_t(4) << 20;
// The first reservation step; each next step doubles, up to the window.
constexpr std::uint64_t k_first_step = std::uint64_t(64) << 10;

std::uint64_t page_size() {
    static std::uint64_t const s_page = [] {
        long const page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::uint64_t>(page) : std::uint64_t(4096);
    }();
    return s_page;
}

}  // namespace

bool ASMDBG_MAPPED_FILE_BUF::open(int fd) {
    close();
    m_fd = fd;
    m_window = nullptr;
    m_window_offset = 0;
    m_reserved = 0;
    m_step = k_first_step;
    m_failed = false;
    setp(nullptr, nullptr);
    if (make_room()) return true;
    // Not mappable (or no room at all): the caller writes it another way,
    // and empties it again.
    if (m_window != nullptr) ::munmap(m_window, k_window);
    int const cut = ::ftruncate(fd, 0);
    static_cast<void>(cut);
    m_window = nullptr;
    setp(nullptr, nullptr);
    m_fd = -1;
    m_reserved = 0;
    m_failed = false;
    return false;
}

bool ASMDBG_MAPPED_FILE_BUF::make_room() {
    if (m_failed) return false;
    std::uint64_t const end = written();
    if (m_window != nullptr && end == m_window_offset + k_window) {
        ::munmap(m_window, k_window);
        m_window = nullptr;
        m_window_offset = end;
        setp(nullptr, nullptr);
    }
    std::uint64_t const reserved_before = m_reserved;
    if (m_reserved <= end) {
        // A step, or when the disk has no room for it a page: a full step
        // that does not fit must not fail a file that would.
        std::uint64_t const window_end = m_window_offset + k_window;
        std::uint64_t const steps[] = {std::min(m_reserved + m_step, window_end),
                                       std::min(m_reserved + page_size(), window_end)};
        bool reserved = false;
        for (std::uint64_t const target : steps) {
            int error = 0;
            do {
                error =
                    ::posix_fallocate(m_fd, static_cast<off_t>(m_reserved), static_cast<off_t>(target - m_reserved));
            } while (error == EINTR);
            if (error == 0) {
                m_reserved = target;
                reserved = true;
                break;
            }
            if (error != ENOSPC && error != EFBIG && error != EDQUOT) break;
        }
        if (!reserved) {
            m_failed = true;
            return false;
        }
        m_step = std::min(m_step * 2, k_window);
    }
    if (m_window == nullptr) {
        void* const mapped =
            ::mmap(nullptr, k_window, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, static_cast<off_t>(m_window_offset));
        if (mapped == MAP_FAILED) {
            m_failed = true;
            return false;
        }
        m_window = static_cast<char*>(mapped);
    }
    if (m_reserved != reserved_before) {
        // The new pages are made ready for writing in one call rather than
        // by a fault on each first store (a kernel without the call leaves
        // them to those faults). A page that cannot be made ready would be a
        // fault on the store: that is a failed write instead.
        const int refused =
            mem_populate_pages(m_window + (reserved_before - m_window_offset), m_reserved - reserved_before);
        if (refused == EFAULT || refused == EHWPOISON) {
            m_reserved = reserved_before;
            m_failed = true;
            return false;
        }
    }
    setp(m_window, m_window + (m_reserved - m_window_offset));
    pbump(static_cast<int>(end - m_window_offset));
    return true;
}

ASMDBG_MAPPED_FILE_BUF::int_type ASMDBG_MAPPED_FILE_BUF::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (pptr() == epptr() && !make_room()) return traits_type::eof();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize ASMDBG_MAPPED_FILE_BUF::xsputn(const char* s, std::streamsize n) {
    std::streamsize done = 0;
    while (done < n) {
        if (pptr() == epptr() && !make_room()) break;
        std::streamsize const chunk = std::min<std::streamsize>(n - done, epptr() - pptr());
        std::memcpy(pptr(), s + done, static_cast<size_t>(chunk));
        pbump(static_cast<int>(chunk));
        done += chunk;
    }
    return done;
}

bool ASMDBG_MAPPED_FILE_BUF::close() {
    if (m_fd < 0) return true;
    bool ok = !m_failed;
    std::uint64_t const length = written();
    if (m_window != nullptr && ::munmap(m_window, k_window) != 0) ok = false;
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) ok = false;
    if (::close(m_fd) != 0) ok = false;
    m_fd = -1;
    m_window = nullptr;
    m_window_offset = 0;
    m_reserved = 0;
    m_failed = false;
    setp(nullptr, nullptr);
    return ok;
}

bool ASMDBG_OUTPUT_FILE::open(std::string const& path, std::string* reason) {
    close();
    m_path.clear();
    m_stream.clear();
    m_stream.rdbuf(nullptr);
    const auto refuse = [reason](std::string const& why) {
        if (reason != nullptr) *reason = why;
        return false;
    };
    const auto not_regular = [&refuse](struct stat const& st) {
        return refuse(S_ISDIR(st.st_mode) ? "it is a directory, not a regular file" : "it is not a regular file");
    };
    // Only a regular file (or none yet) is written. A FIFO, a device or a
    // folder is refused before it is opened: a write-only open of a FIFO
    // waits for its reader, and a read-write one would end the read of a
    // reader already waiting.
    struct stat before {};
    if (path.empty()) return refuse("no file name given");
    if (::stat(path.c_str(), &before) == 0) {
        if (!S_ISREG(before.st_mode)) return not_regular(before);
    } else if (errno != ENOENT) {
        return refuse(std::strerror(errno));
    }
    // O_NONBLOCK: should the path have become a FIFO since, the open does
    // not wait (and the check below refuses it).
    int const fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return refuse(std::strerror(errno));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        int const e = errno;
        ::close(fd);
        return refuse(std::strerror(e));
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        return not_regular(opened);
    }
    if (m_mapped.open(fd)) {
        m_stream.rdbuf(&m_mapped);
        m_path = path;
        return true;
    }
    // Not mappable: a plain stream over the same (regular, now empty) file.
    ::close(fd);
    if (m_plain.open(path, std::ios::out | std::ios::trunc) == nullptr) return refuse(std::strerror(errno));
    m_stream.rdbuf(&m_plain);
    m_path = path;
    return true;
}

void ASMDBG_OUTPUT_FILE::discard() {
    // The path of an open file, or of one whose close failed; empty for one
    // closed whole.
    std::string const path = m_path;
    static_cast<void>(close());
    if (!path.empty()) ::unlink(path.c_str());
    m_path.clear();
}

bool ASMDBG_OUTPUT_FILE::close() {
    if (!is_open()) return true;
    bool const stream_ok = !m_stream.fail();
    bool const closed = m_mapped.is_open() ? m_mapped.close() : m_plain.close() != nullptr;
    m_stream.rdbuf(nullptr);
    // A file closed whole is a good file: a later discard leaves it.
    if (stream_ok && closed) m_path.clear();
    return stream_ok && closed;
}
