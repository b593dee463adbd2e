// Compressed text streams over zlib's gzip files.
//
// KTL_ZOFSTREAM writes a text file, gzip-compressed or plain as the caller
// asks; KTL_ZIFSTREAM reads one back line by line and takes a plain file as
// well as a compressed one, so a reader need not know how the file was
// written:
//
//     KTL_ZOFSTREAM out;
//     if (!out.open(path, /*compress=*/true)) ...   // cannot be opened
//     out << "line one" << "\n";
//     out.close();                                   // false when a write failed
//
//     KTL_ZIFSTREAM in;
//     std::string line;
//     if (in.open(path)) while (in.getline(line)) ...
//
// Lines end at "\n"; the "\n" is not part of the line read, and a last line
// without one is still read. A damaged or truncated compressed file ends the
// reading with `failed()` true, so a reader can tell it from a complete file.
// Both input streams also take a descriptor that the caller opened (a reader
// of outside files opens through fio_open_regular, which refuses what is not
// a regular file). A stream belongs to one thread. Users link zlib.
//
// KTL_BZIP2_IFSTREAM reads a bzip2-compressed file (the readers take it for
// names ending in ".bz2") with the same calls; its input must be bzip2 (a
// plain or empty file is damaged input). Users link Boost::iostreams.
#pragma once

#include <zlib.h>

#include <unistd.h>

#include <boost/iostreams/device/file_descriptor.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>
#include <system_error>

class KTL_ZOFSTREAM {
  public:
    KTL_ZOFSTREAM() = default;
    ~KTL_ZOFSTREAM() { close(); }
    KTL_ZOFSTREAM(const KTL_ZOFSTREAM&) = delete;
    KTL_ZOFSTREAM& operator=(const KTL_ZOFSTREAM&) = delete;

    // Creates or truncates the file; compressed at `level` (1 fastest to 9
    // smallest) unless `compress` is false (then plain text). False when the
    // file cannot be opened.
    bool open(const std::string& path, bool compress, int level = 6) {
        close();
        m_failed = false;
        const char mode[] = {'w', 'b', compress ? static_cast<char>('0' + std::clamp(level, 1, 9)) : 'T', '\0'};
        m_file = gzopen(path.c_str(), mode);
        return m_file != nullptr;
    }
    bool is_open() const { return m_file != nullptr; }

    KTL_ZOFSTREAM& operator<<(std::string_view text) {
        if (m_file == nullptr) {
            m_failed = true;
        } else if (!text.empty() &&
                   gzwrite(m_file, text.data(), static_cast<unsigned>(text.size())) != static_cast<int>(text.size())) {
            m_failed = true;
        }
        return *this;
    }

    // Flushes and closes; false when any write or the close failed.
    bool close() {
        if (m_file == nullptr) return !m_failed;
        if (gzclose(m_file) != Z_OK) m_failed = true;
        m_file = nullptr;
        return !m_failed;
    }

  private:
    gzFile m_file = nullptr;
    bool m_failed = false;
};

class KTL_ZIFSTREAM {
  public:
    KTL_ZIFSTREAM() = default;
    ~KTL_ZIFSTREAM() { close(); }
    KTL_ZIFSTREAM(const KTL_ZIFSTREAM&) = delete;
    KTL_ZIFSTREAM& operator=(const KTL_ZIFSTREAM&) = delete;

    // Opens a compressed or plain file; false when it cannot be opened (a
    // directory cannot).
    bool open(const std::string& path) {
        close();
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) return false;
        m_file = gzopen(path.c_str(), "rb");
        return m_file != nullptr;
    }
    // The same over a descriptor open for reading (fio_open_regular), which
    // the stream owns from here on, also when it returns false.
    bool open(int fd) {
        close();
        if (fd < 0) return false;
        m_file = gzdopen(fd, "rb");
        if (m_file == nullptr) ::close(fd);
        return m_file != nullptr;
    }
    bool is_open() const { return m_file != nullptr; }

    // The next line without its "\n" (NUL bytes in it are kept); false at
    // the end of the file or on a read error. A line cut off by a read error
    // is not returned. A line longer than `max_bytes` stops the reading as a
    // read error does (`failed()`), before more of it is kept.
    bool getline(std::string& line, std::size_t max_bytes = static_cast<std::size_t>(-1)) {
        line.clear();
        if (m_file == nullptr || m_failed) return false;
        bool any = false;
        for (;;) {
            if (m_pos == m_end) {
                const int n = gzread(m_file, m_buffer, sizeof m_buffer);
                if (n <= 0) {
                    int error = Z_OK;
                    gzerror(m_file, &error);
                    m_failed = n < 0 || error != Z_OK;
                    return any && !m_failed;
                }
                m_pos = 0;
                m_end = static_cast<std::size_t>(n);
            }
            any = true;
            const char* const begin = m_buffer + m_pos;
            const std::size_t available = m_end - m_pos;
            const void* const newline = std::memchr(begin, '\n', available);
            if (newline != nullptr) {
                const auto length = static_cast<std::size_t>(static_cast<const char*>(newline) - begin);
                if (length > max_bytes - line.size()) return too_long(line);
                line.append(begin, length);
                m_pos += length + 1;
                return true;
            }
            if (available > max_bytes - line.size()) return too_long(line);
            line.append(begin, available);
            m_pos = m_end;
        }
    }

    // Up to `size` bytes of the file into `buffer` (lines and all); the count
    // read, 0 at the end of the file or on a read error (`failed()` tells
    // which). For readers that take the file in large blocks.
    std::size_t read(char* buffer, std::size_t size) {
        if (m_file == nullptr || m_failed || size == 0) return 0;
        std::size_t done = 0;
        if (m_pos != m_end) {
            done = std::min(size, m_end - m_pos);
            std::memcpy(buffer, m_buffer + m_pos, done);
            m_pos += done;
        }
        while (done < size) {
            const std::size_t want = std::min<std::size_t>(size - done, 1u << 30);
            const int n = gzread(m_file, buffer + done, static_cast<unsigned>(want));
            if (n <= 0) {
                int error = Z_OK;
                gzerror(m_file, &error);
                m_failed = n < 0 || error != Z_OK;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        return m_failed ? 0 : done;
    }

    // Whether reading stopped at a read error (a damaged or truncated
    // compressed file) rather than at the end of the file.
    bool failed() const { return m_failed; }
    // Whether the read stopped at a line longer than getline's limit (not at
    // a read error).
    bool line_too_long() const { return m_too_long; }

    void close() {
        if (m_file != nullptr) gzclose(m_file);
        m_file = nullptr;
        m_failed = false;
        m_too_long = false;
        m_pos = m_end = 0;
    }

  private:
    bool too_long(std::string& line) {
        line.clear();
        m_failed = true;
        m_too_long = true;
        return false;
    }

    gzFile m_file = nullptr;
    bool m_failed = false;
    bool m_too_long = false;
    char m_buffer[4096];
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

class KTL_BZIP2_IFSTREAM {
  public:
    KTL_BZIP2_IFSTREAM() = default;
    KTL_BZIP2_IFSTREAM(const KTL_BZIP2_IFSTREAM&) = delete;
    KTL_BZIP2_IFSTREAM& operator=(const KTL_BZIP2_IFSTREAM&) = delete;

    // False when the file cannot be opened (a directory cannot); nothing is
    // decompressed before the first read.
    bool open(const std::string& path) {
        close();
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) return false;
        m_file.open(path, std::ios::binary);
        if (!m_file.is_open()) return false;
        m_stream.push(boost::iostreams::bzip2_decompressor());
        m_stream.push(m_file);
        return true;
    }
    // The same over a descriptor open for reading (fio_open_regular), which
    // the stream owns from here on, also when it returns false.
    bool open(int fd) {
        close();
        if (fd < 0) return false;
        m_descriptor.open(fd, boost::iostreams::close_handle);
        m_stream.push(boost::iostreams::bzip2_decompressor());
        m_stream.push(m_descriptor);
        return true;
    }
    bool is_open() const { return m_file.is_open() || m_descriptor.is_open(); }

    // As KTL_ZIFSTREAM::getline. The decompressor marks a damaged or
    // truncated file by setting the stream bad, which ends the reading with
    // `failed()` true.
    bool getline(std::string& line) {
        line.clear();
        if (!is_open() || m_failed) return false;
        if (std::getline(m_stream, line)) return true;
        m_failed = m_stream.bad();
        line.clear();
        return false;
    }

    // As KTL_ZIFSTREAM::read: up to `size` decompressed bytes, 0 at the end of
    // the file or on a read error (`failed()` tells which).
    std::size_t read(char* buffer, std::size_t size) {
        if (!is_open() || m_failed || size == 0) return 0;
        m_stream.read(buffer, static_cast<std::streamsize>(size));
        const auto n = static_cast<std::size_t>(m_stream.gcount());
        if (n == 0) m_failed = m_stream.bad();
        return n;
    }

    // The decompressed stream itself, for readers that take an std::istream;
    // such a reader tests `bad()` at the end of its input.
    std::istream& stream() { return m_stream; }

    bool failed() const { return m_failed; }

    void close() {
        m_stream.reset();
        if (m_file.is_open()) m_file.close();
        if (m_descriptor.is_open()) m_descriptor.close();
        m_file.clear();
        m_stream.clear();
        m_failed = false;
    }

  private:
    std::ifstream m_file;
    boost::iostreams::file_descriptor_source m_descriptor;
    boost::iostreams::filtering_istream m_stream;
    bool m_failed = false;
};
