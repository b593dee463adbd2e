// DCALC_CUSTOM_BUFFER: the input stream buffer through which the Liberty
// database reads stored tree text from a file, bypassing the standard file
// stream: one 10,000,000-byte buffer refilled by raw reads of a descriptor.
//
//     DCALC_CUSTOM_BUFFER buffer(path);
//     if (!buffer.is_open()) ...            // "Could not open file: %s\n" is the owner's
//     std::istream in(&buffer);
//     ... read in ...
//     if (buffer.failed()) ...              // a read error ended the input early
//
// Input only: no output, no seeking through the stream interface, no putback
// beyond the buffer. Every byte value is data; only the end of the file (or
// a read error, which `failed()` tells apart) ends the input. The file is
// opened with `fio_open_regular` (as `osi_open` does), which takes only a
// regular file: `open_status()` and `open_error()` tell why another was not
// opened.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>

#include "platform/fio/fio_open.h"

class DCALC_CUSTOM_BUFFER : public std::basic_streambuf<char> {
  public:
    static constexpr std::size_t BUFFER_SIZE = 10000000;

    DCALC_CUSTOM_BUFFER() = default;
    // Opens `file_name` (see `open_file`).
    explicit DCALC_CUSTOM_BUFFER(const char* file_name);
    DCALC_CUSTOM_BUFFER(const DCALC_CUSTOM_BUFFER&) = delete;
    DCALC_CUSTOM_BUFFER& operator=(const DCALC_CUSTOM_BUFFER&) = delete;
    ~DCALC_CUSTOM_BUFFER() override;

    // Opens the file read-only, allocates the zero-filled buffer and records
    // the file's size; false when the file cannot be opened.
    bool open_file(const char* file_name);
    bool is_open() const { return m_fd >= 0; }
    // Of the last open: OPENED, or why the file was not opened ("it is a
    // directory, not a regular file", ...).
    FIO_OPEN_STATUS open_status() const { return m_open_status; }
    const std::string& open_error() const { return m_open_error; }
    // Moves to the absolute `offset`; the next read refills from there.
    void seekg(unsigned long offset);

    std::uint64_t file_size() const { return m_file_size; }
    std::uint64_t bytes_read() const { return m_bytes_read; }
    // Whether a read error (not the end of the file) ended the input.
    bool failed() const { return m_failed; }

  protected:
    int_type underflow() override;

  private:
    void close();

    char* m_buffer = nullptr;
    int m_fd = -1;
    std::uint64_t m_file_size = 0;
    std::uint64_t m_bytes_read = 0;
    bool m_failed = false;
    FIO_OPEN_STATUS m_open_status = FIO_OPEN_STATUS::MISSING;
    std::string m_open_error = "no file name given";
};
