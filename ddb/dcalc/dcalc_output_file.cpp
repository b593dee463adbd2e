#include "ddb/dcalc/dcalc_output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
}  // namespace

DCALC_OUTPUT_FILE::DCALC_OUTPUT_FILE(const std::string& path, const char* mode) {
    if (!open(path, mode)) dcalc_write_failed(m_path, m_failure);
}

DCALC_OUTPUT_FILE::~DCALC_OUTPUT_FILE() {
    if (m_file != nullptr) std::fclose(m_file);
}

bool DCALC_OUTPUT_FILE::open(const std::string& path, const char* mode) {
    if (m_file != nullptr) std::fclose(m_file);
    m_path = path;
    m_failure.clear();
    if (path.empty()) {
        m_failure = "the file name is empty";
        return false;
    }
    // Opened without waiting: a FIFO that no process reads is refused at
    // once instead of blocking the command. Writes then block as usual.
    const bool append = mode != nullptr && mode[0] == 'a';
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : O_TRUNC), 0666);
    if (fd < 0) {
        m_failure = reason_of(errno);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_file = ::fdopen(fd, append ? "ab" : "wb");
    if (m_file == nullptr) {
        m_failure = reason_of(errno);
        ::close(fd);
    }
    return m_file != nullptr;
}

void DCALC_OUTPUT_FILE::write(std::string_view text) {
    if (m_file != nullptr && !text.empty()) std::fwrite(text.data(), 1, text.size(), m_file);
}

bool DCALC_OUTPUT_FILE::finish() {
    if (m_file == nullptr) return m_failure.empty();
    // A buffered write fails at the latest when it is flushed: the flush's
    // errno is the reason of a stream that failed on the way too.
    errno = 0;
    const bool flushed = std::fflush(m_file) == 0;
    const int flush_error = errno;
    const bool written = flushed && std::ferror(m_file) == 0;
    errno = 0;
    const bool closed = std::fclose(m_file) == 0;
    const int close_error = errno;
    m_file = nullptr;
    if (!written) {
        m_failure = reason_of(flush_error);
    } else if (!closed) {
        m_failure = reason_of(close_error);
    }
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
