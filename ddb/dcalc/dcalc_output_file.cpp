#include "ddb/dcalc/dcalc_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ddb/dcalc/dcalc_msgs.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_read_error.h"

namespace {
MEM_INITIALIZER s_mem_initializer("DCALC");

// The system's reason for the failure that set errno; a stream in error
// whose errno says nothing still failed.
std::string reason_of(int error) { return error != 0 ? std::strerror(error) : "write error"; }

// A file beside `target` (in its folder) that no other writer has, created
// empty with the mode the process gives new files; -1 when the folder takes
// no new file (it is missing or read-only: the file is then written in place,
// which gives the reason).
int create_beside(const std::string& target, std::string& name) {
    static std::atomic<unsigned> s_count{0};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(s_count++) + ".tmp";
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The stream's writes go to the file through `write_to` (a stream of
// fopencookie), which keeps the reason of the first write that failed: the
// stream itself keeps only its error flag, and errno is long overwritten
// when the close finds it.
ssize_t write_to(void* cookie, const char* data, std::size_t size) {
    auto& sink = *static_cast<DCALC_OUTPUT_FILE::SINK*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(sink.fd, data + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (sink.error == 0) sink.error = wrote < 0 ? errno : ENOSPC;
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return static_cast<ssize_t>(done);
}

int close_sink(void* cookie) {
    auto& sink = *static_cast<DCALC_OUTPUT_FILE::SINK*>(cookie);
    const int closed = ::close(sink.fd);
    if (closed != 0 && sink.error == 0) sink.error = errno;
    sink.fd = -1;
    return closed;
}
}  // namespace

DCALC_OUTPUT_FILE::DCALC_OUTPUT_FILE(const std::string& path, const char* mode) {
    if (!open(path, mode)) dcalc_write_failed(m_path, m_failure);
}

DCALC_OUTPUT_FILE::~DCALC_OUTPUT_FILE() { abandon(); }

void DCALC_OUTPUT_FILE::abandon() {
    if (m_file != nullptr) {
        // An append that did not finish: the file is cut back to what it held.
        if (m_appended_from >= 0) {
            std::fflush(m_file);
            if (::ftruncate(m_sink.fd, m_appended_from) != 0) m_appended_from = -1;
        }
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_beside.empty()) ::unlink(m_beside.c_str());
    m_beside.clear();
    m_target.clear();
    m_appended_from = -1;
}

bool DCALC_OUTPUT_FILE::open(const std::string& path, const char* mode, bool regular_only) {
    abandon();
    m_path = path;
    m_failure.clear();
    if (path.empty()) {
        m_failure = "the file name is empty";
        return false;
    }
    const bool append = mode != nullptr && mode[0] == 'a';
    int fd = -1;
    // A regular file (or a new one) is written beside its place and put
    // there whole by `finish`, so that a write that fails on the way (a full
    // disk) leaves the file as it was. A file of several names (hard links)
    // and one that is appended to are written in place; an append that fails
    // is cut back. Anything else (a FIFO, a device) is written in place.
    struct stat named {};
    const bool exists = ::stat(path.c_str(), &named) == 0;
    if (!append && (exists ? S_ISREG(named.st_mode) && named.st_nlink == 1 : errno == ENOENT)) {
        struct stat link {};
        const bool symlink = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        char resolved[PATH_MAX];
        if (!symlink) {
            m_target = path;
        } else if (exists && ::realpath(path.c_str(), resolved) != nullptr) {
            m_target = resolved;
        }
        // A file the process may not write stays as it is (the open in place
        // gives the reason), though its folder would take the new one.
        if (exists && !m_target.empty()) {
            const int probe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (probe < 0) m_target.clear();
            if (probe >= 0) ::close(probe);
        }
        if (!m_target.empty()) fd = create_beside(m_target, m_beside);
        if (fd < 0) {
            m_beside.clear();
            m_target.clear();
        } else if (exists) {
            // The file keeps its permissions (and, where the process may
            // give it, its owner).
            ::fchmod(fd, named.st_mode & 07777);
            if (::fchown(fd, named.st_uid, named.st_gid) != 0) errno = 0;
        }
    }
    if (fd < 0) {
        // Opened without waiting: a FIFO that no process reads is refused at
        // once instead of blocking the command. Writes then block as usual.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : O_TRUNC), 0666);
        if (fd < 0) {
            m_failure = reason_of(errno);
            return false;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        struct stat opened {};
        const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
        if (regular_only && !regular) {
            m_failure = "not a regular file";
            ::close(fd);
            return false;
        }
        if (append && regular) m_appended_from = opened.st_size;
    }
    m_sink = SINK{fd, 0};
    m_file = ::fopencookie(&m_sink, append ? "ab" : "wb", {nullptr, write_to, nullptr, close_sink});
    if (m_file == nullptr) {
        m_failure = reason_of(errno);
        ::close(fd);
        abandon();
    }
    return m_file != nullptr;
}

void DCALC_OUTPUT_FILE::write(std::string_view text) {
    if (m_file != nullptr && !text.empty()) std::fwrite(text.data(), 1, text.size(), m_file);
}

bool DCALC_OUTPUT_FILE::finish() {
    if (m_file == nullptr) return m_failure.empty();
    // A buffered write fails at the latest when it is flushed; the sink
    // holds the reason of the first write that failed.
    const bool written = std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!written || !closed) {
        m_failure = reason_of(m_sink.error);
    } else if (!m_beside.empty() && ::rename(m_beside.c_str(), m_target.c_str()) != 0) {
        m_failure = reason_of(errno);
    } else {
        m_beside.clear();
    }
    if (!m_failure.empty() && m_appended_from >= 0) {
        if (::truncate(m_path.c_str(), m_appended_from) != 0) errno = 0;
    }
    m_appended_from = -1;
    abandon();
    return m_failure.empty();
}

void DCALC_OUTPUT_FILE::close() {
    if (!finish()) dcalc_write_failed(m_path, m_failure);
}

void dcalc_write_failed(const std::string& file, const std::string& reason) {
    MSG_POST* message = MSG_DCALC::E::WRITE_FAILED(file, reason);
    const std::string text = message->get_user_text();
    msg_post(message, nullptr);
    throw MSG_READ_ERROR_EXCEPTION(text);
}

void dcalc_write_output_file(const std::string& path, std::string_view text) {
    DCALC_OUTPUT_FILE out(path);
    out.write(text);
    out.close();
}
