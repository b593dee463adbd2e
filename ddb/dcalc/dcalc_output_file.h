// DCALC_OUTPUT_FILE: a file the library writes because a user named it (the
// dumps and reports of the tool's commands, the arcs of annotate_timing, a
// saved netlist). The open, every write and the close are checked, so a file
// that could not be written whole (a missing or read-only folder, a full
// disk) is never taken for done:
//
//     DCALC_OUTPUT_FILE out(file_name);      // the write failure when it cannot be opened
//     std::fprintf(out.get(), "...\n");
//     out.close();                           // the write failure when a write or the close failed
//
// The write failure posts "Cannot write <file>: <reason>" (the system's
// reason, "No such file or directory", "No space left on device" ...) and
// throws MSG_READ_ERROR_EXCEPTION with that text (dcalc_write_failed), so the
// command fails with it and the session goes on, as for a file it could not
// read. A file is opened only when the command has checked all its words:
// a refused call changes no file.
//
// A regular file is written beside its place (a hidden file of the same
// folder) and renamed over it by the close, so that a write that fails on
// the way, or a command that fails before the close, leaves the earlier file
// as it was; it keeps its permissions. An append, a file of several names and
// a FIFO or device are written in place; an append that fails is cut back to
// the size it had.
//
// The non-throwing forms (`open`, `finish`, `failure`, and the
// dcalc_write_output_file that answers false) serve the callers that say a
// failure in their own words or answer it with false:
//
//     std::string failure;
//     if (!dcalc_write_output_file(path, &failure, [&](std::FILE* out) { dump(out); }))
//         return say(path, failure);
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class DCALC_OUTPUT_FILE {
  public:
    // Opens `path` with `mode` ("wb", or "ab" to append); the write failure
    // when it cannot be opened.
    explicit DCALC_OUTPUT_FILE(const std::string& path, const char* mode = "wb");
    // A file not opened yet (see `open`).
    DCALC_OUTPUT_FILE() = default;
    // Closes a file that was not closed (a failure on the way), unchecked.
    ~DCALC_OUTPUT_FILE();
    DCALC_OUTPUT_FILE(const DCALC_OUTPUT_FILE&) = delete;
    DCALC_OUTPUT_FILE& operator=(const DCALC_OUTPUT_FILE&) = delete;

    // Opens `path`; false with `failure` set when it cannot be, or, with
    // `regular_only`, when it is no regular file.
    bool open(const std::string& path, const char* mode = "wb", bool regular_only = false);
    // The open stream (null before `open` or after the close).
    std::FILE* get() const { return m_file; }
    // Writes `text` as it is.
    void write(std::string_view text);
    // Flushes and closes the file (putting it in its place); false with
    // `failure` set when a write or the close failed.
    bool finish();
    // `finish`, with the write failure when it fails.
    void close();
    // Why the file could not be written: the system's reason alone.
    const std::string& failure() const { return m_failure; }
    const std::string& path() const { return m_path; }

    // The file under the stream, and the reason of its first failed write
    // or close (0 while none failed).
    struct SINK {
        int fd = -1;
        int error = 0;
    };

  private:
    // Closes an unfinished file unchecked and leaves the named one as it was.
    void abandon();

    std::string m_path;
    std::FILE* m_file = nullptr;
    SINK m_sink;
    std::string m_failure;
    // The file written beside the one it replaces (`m_target`, the named
    // file or the one its symbolic link names), empty when written in place.
    std::string m_beside;
    std::string m_target;
    // The size of a regular file appended to, -1 otherwise.
    long long m_appended_from = -1;
};

// Posts "Cannot write <file>: <reason>" and throws MSG_READ_ERROR_EXCEPTION
// with that text (without the message trailer).
[[noreturn]] void dcalc_write_failed(const std::string& file, const std::string& reason);

// Writes `text` to the file `path` whole (DCALC_OUTPUT_FILE, throwing on a failure).
void dcalc_write_output_file(const std::string& path, std::string_view text);

// Writes the file `path` through `write`, given the open stream; false when
// it cannot be written whole, with the system's reason in `failure` when
// given. The form of the C++ callers that answer a failure with false.
template <typename WRITE>
bool dcalc_write_output_file(const std::string& path, std::string* failure, WRITE write) {
    DCALC_OUTPUT_FILE file;
    if (file.open(path)) {
        write(file.get());
        if (file.finish()) return true;
    }
    if (failure != nullptr) *failure = file.failure();
    return false;
}
