// The reader of compilation summary files, without Qt.
//
// A summary file holds lines "name : value". `mdb_read_summary` hands every
// line that holds a colon to a callback as a key (the text before the first
// colon without its last character, empty when the colon comes first) and a
// value (everything after that colon, unchanged). Leading white space and
// blank lines are skipped; a line is taken with at most 255 characters, and
// a longer line ends the reading of that stream once its first 255
// characters have been handed on. Memory stays bounded on any input.
//
//     std::ifstream in(path);
//     mdb_read_summary(in, [](std::string_view key, std::string_view value) { ... });
//
// `mdb_read_summary_file` opens a summary file by the rule of every reader
// of outside files (fio_open_regular): a folder, a FIFO or a device is
// refused before a byte is read, so that nothing waits for a writer or reads
// without end.
//
//     std::string why;
//     if (!mdb_read_summary_file(path, on_line, &why)) report(path, why);
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

// The longest summary line taken, in characters.
inline constexpr std::size_t MDB_SUMMARY_LINE_LIMIT = 255;

// Hands each summary line with a colon to `on_line(key, value)`.
void mdb_read_summary(std::istream& in,
                      std::function<void(std::string_view key, std::string_view value)> const& on_line);

// Reads the summary file at `path` as mdb_read_summary does, after calling
// `on_opened` (when given) once the file is open; false, with the reason
// ("it is a directory, not a regular file", "No such file or directory",
// ...) in `why`, when it is refused before reading. A read that fails part
// way keeps the lines handed on before and answers true.
bool mdb_read_summary_file(std::string const& path,
                           std::function<void(std::string_view key, std::string_view value)> const& on_line,
                           std::string* why = nullptr, std::function<void()> const& on_opened = {});
