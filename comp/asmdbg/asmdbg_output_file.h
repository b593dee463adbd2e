// ASMDBG_OUTPUT_FILE: an output text file whose every flush leaves the bytes
// written so far in the file, and whose flushes cost no system call.
//
// A regular file (or a new one) is mapped shared: the stream formats straight
// into the file's pages, so every byte is in the file (seen by any process
// that reads it, kept when this process stops) as soon as it is written, and
// a flush has nothing left to do. The file is reserved ahead of the writes
// with posix_fallocate, in steps, so a full disk is a failed write of the
// stream and never a fault on a page; the reservation is cut back to the
// bytes written when the file is closed, by close() or by the destructor.
// A regular file that cannot be opened for mapping is written through a
// plain file stream. Only a regular file (or a new one) is written: a path
// that names a folder, a FIFO or a device is refused at once, before
// anything is opened, so a FIFO without a reader cannot block the open and
// nothing is written to what is no file.
//
//     ASMDBG_OUTPUT_FILE file;
//     std::string why;
//     if (!file.open(path, &why)) fail("Unable to open ...", why);
//     file.stream() << line << std::endl;
//     if (!file.close()) { file.discard(); fail("Unable to write ..."); }   // a write, the cut or the close failed
//
// Until the file is closed, a reader of a mapped file sees zero bytes after
// the ones written (the rest of the current reservation).
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>

// The stream buffer of a mapped file: its put area is a window of the
// mapping, up to the end of the reservation.
class ASMDBG_MAPPED_FILE_BUF : public std::streambuf {
  public:
    ASMDBG_MAPPED_FILE_BUF() = default;
    ~ASMDBG_MAPPED_FILE_BUF() override { close(); }
    ASMDBG_MAPPED_FILE_BUF(ASMDBG_MAPPED_FILE_BUF const&) = delete;
    ASMDBG_MAPPED_FILE_BUF& operator=(ASMDBG_MAPPED_FILE_BUF const&) = delete;

    // Takes `fd`, an empty regular file open for reading and writing, when
    // its first step can be reserved and mapped; false (fd left to the
    // caller) otherwise.
    bool open(int fd);
    bool is_open() const { return m_fd >= 0; }
    // Cuts the file back to the bytes written, unmaps and closes it; false
    // when a write, the cut or the close failed. True when nothing is open.
    bool close();

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    // The bytes are in the file's pages already.
    int sync() override { return m_failed ? -1 : 0; }

  private:
    // Room after the put position: the next window, more of the reservation.
    bool make_room();
    std::uint64_t written() const { return m_window_offset + static_cast<std::uint64_t>(pptr() - m_window); }

    int m_fd = -1;
    char* m_window = nullptr;  // maps the file from m_window_offset, k_window bytes
    std::uint64_t m_window_offset = 0;
    std::uint64_t m_reserved = 0;  // the file's length while open
    std::uint64_t m_step = 0;      // the next reservation step
    bool m_failed = false;
};

class ASMDBG_OUTPUT_FILE {
  public:
    ASMDBG_OUTPUT_FILE() = default;
    ~ASMDBG_OUTPUT_FILE() { close(); }
    ASMDBG_OUTPUT_FILE(ASMDBG_OUTPUT_FILE const&) = delete;
    ASMDBG_OUTPUT_FILE& operator=(ASMDBG_OUTPUT_FILE const&) = delete;

    // Opens `path` emptied (created when missing), closing what was open;
    // false, with why in `reason` when given, when it cannot be opened or is
    // no regular file.
    bool open(std::string const& path, std::string* reason = nullptr);
    bool is_open() const { return m_mapped.is_open() || m_plain.is_open(); }
    // The stream over the open file (a stream that fails every write when
    // none is open).
    std::ostream& stream() { return m_stream; }
    // Closes the file; false when the stream failed or the file's last
    // writes, its cut or its close failed. True when nothing was open.
    bool close();
    // Closes the file when open, and removes it unless it was closed whole
    // before: what a failed or abandoned dump wrote is no dump.
    void discard();

  private:
    std::string m_path;  // of the last successful open; empty once discarded
    ASMDBG_MAPPED_FILE_BUF m_mapped;
    std::filebuf m_plain;
    std::ostream m_stream{nullptr};
};
