// DCALC_CUSTOM_BUFFER over fio_open_regular and read(2).
#include "ddb/dcalc/dcalc_custom_buffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/mem/mem_initializer.h"
#include "platform/mem/mem_out_of_memory.h"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

}  // namespace

DCALC_CUSTOM_BUFFER::DCALC_CUSTOM_BUFFER(const char* file_name) { open_file(file_name); }

DCALC_CUSTOM_BUFFER::~DCALC_CUSTOM_BUFFER() { close(); }

// Can run repeatedly: the descriptor goes back to -1 and the pointer to null, so open_file and the
// destructor can both call it without releasing anything twice.
void DCALC_CUSTOM_BUFFER::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    std::free(m_buffer);
    m_buffer = nullptr;
    // Empties the get area, which still points into the freed block; otherwise underflow would
    // hand out bytes from it.
    setg(nullptr, nullptr, nullptr);
}

bool DCALC_CUSTOM_BUFFER::open_file(const char* file_name) {
    close();
    m_failed = false;
    m_file_size = 0;
    m_bytes_read = 0;
    m_open_status = FIO_OPEN_STATUS::MISSING;
    m_open_error = "no file name given";
    if (file_name == nullptr) return false;
    m_fd = fio_open_regular(file_name, &m_open_error, &m_open_status);
    if (m_fd < 0) return false;
    m_open_error.clear();
    m_buffer = static_cast<char*>(std::calloc(BUFFER_SIZE, 1));
    if (m_buffer == nullptr) mem_out_of_memory(BUFFER_SIZE);
    setg(m_buffer, m_buffer, m_buffer);
    struct stat st {};
    if (::fstat(m_fd, &st) == 0) m_file_size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

void DCALC_CUSTOM_BUFFER::seekg(unsigned long offset) {
    if (m_fd < 0) return;
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        m_failed = true;
        return;
    }
    // Counts from the new position: after seekg(500), a refill of 200 bytes makes bytes_read()
    // 700.
    m_bytes_read = offset;
    // The empty get area discards the buffered bytes, so the next read has to go through
    // underflow.
    setg(m_buffer, m_buffer, m_buffer);
}

DCALC_CUSTOM_BUFFER::int_type DCALC_CUSTOM_BUFFER::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // A failure, from read or lseek, is sticky until open_file clears it.
    if (m_fd < 0 || m_failed) return traits_type::eof();
    ssize_t n = 0;
    do {
        n = ::read(m_fd, m_buffer, BUFFER_SIZE);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // A read error ends the input too, but is told apart from the end.
        m_failed = n < 0;
        m_bytes_read = m_file_size;
        return traits_type::eof();
    }
    m_bytes_read += static_cast<std::uint64_t>(n);
    setg(m_buffer, m_buffer, m_buffer + n);
    // The conversion goes through unsigned char, so a 0xFF byte comes back as 255 and is not
    // mistaken for eof().
    return traits_type::to_int_type(*gptr());
}
