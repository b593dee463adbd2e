// Plain and gzip-compressed file streams chosen by the file name: a path
// ending in ".gz" (case-sensitive) is a gzip file, any other a plain one.
// The caller owns the stream; destroying it closes the file and, for gzip
// output, finishes the compressed data.
//
//     std::unique_ptr<std::ostream> out = dspf_open_output_file("stats.txt.gz", 6);
//     if (out) *out << text;
//     std::unique_ptr<std::istream> in = dspf_open_input_file("stats.txt.gz");
//
// A file that cannot be opened (and an empty path) gives an empty pointer,
// with no message. Damaged gzip data sets the reading stream's bad state
// (its buffer, read directly, throws a std::ios_base::failure instead).
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

// `level` is the gzip level (0 .. 9) of compressed output; plain output ignores it.
std::unique_ptr<std::ostream> dspf_open_output_file(std::string const& path, int level);
std::unique_ptr<std::istream> dspf_open_input_file(std::string const& path);
