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
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string_view>

// The longest summary line taken, in characters.
inline constexpr std::size_t MDB_SUMMARY_LINE_LIMIT = 255;

// Hands each summary line with a colon to `on_line(key, value)`.
void mdb_read_summary(std::istream& in,
                      std::function<void(std::string_view key, std::string_view value)> const& on_line);
