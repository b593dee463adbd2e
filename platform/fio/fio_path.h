// FIO_PATH: the file layer's path value (stand-in for the suite's file layer).
//
// Model
// -----
// A path is a text, kept as it was given (or as the last change composed it),
// with "/" as the separator. It is only a value: building, reading and changing
// a path never touches the file system, except that `fullpath()` and
// `full_directory()` read the current directory to make a relative path
// absolute. Nothing here resolves symbolic links and nothing here throws on a
// bad or odd path (only allocation failure can throw).
//
// The parts of a path, for "/data/run/top.tar.gz":
//
//     text()            "/data/run/top.tar.gz"   as given
//     directory()       "/data/run/"             up to and including the last "/", as written
//     full_directory()  "/data/run/"             directory() made absolute and folded, ending in "/"
//     filename()        "top.tar.gz"             the last component ("" when the text ends in "/")
//     base()            "top.tar"                the file name without its extension
//     extension()       "gz"                     the last extension, without its dot
//     fullpath()        "/data/run/top.tar.gz"   absolute, "." and ".." folded, repeated "/"
//                                                 collapsed, no trailing "/" (except the root "/")
//
// Base and extension follow std::filesystem's rules: a leading dot belongs to
// the base (".bashrc" has base ".bashrc" and no extension), "." and ".." have
// no extension. The empty path has every part empty, its `fullpath()` and
// `full_directory()` included (it names nothing, not the current directory);
// every other relative path is taken against the current directory.
//
// Changing a path (each returns the path itself, so a change can be tested at
// once, `FIO_FILE_SYSTEM::exists(path.extension("ddb", ""))`):
//
//     base("chip")            "/data/run/chip.gz"         directory and extension kept
//     extension("ddb", "")    "/data/run/top.tar.ddb"     the last extension replaced, or added
//     extension("ddb", "_x")  "/data/run/top.tar_x.ddb"   second argument: see below
//     extension("", "")       "/data/run/top.tar"         an empty extension removes it
//
// The second argument of `extension` is a suffix appended to the base name in
// front of the new extension; the system's callers always pass an empty text,
// which leaves the base name as it is. A leading dot of the new extension is
// ignored (".ddb" and "ddb" are the same). A path without a file name (empty,
// or ending in "/") is left unchanged by `extension`, and gets the new base as
// its file name from `base`; a path ending in "." or ".." (a directory) is left
// unchanged by both.
// A null C text counts as an empty text everywhere.
//
// Comparison is by the folded text (`fullpath()`'s folding, without making the
// path absolute): "a/./b/" equals "a/b", a relative path never equals an
// absolute one.
//
// Usage:
//
//     FIO_PATH archive(project_dir, "design.ddb");     // directory and name joined
//     FIO_PATH fit(chip_path);
//     fit.extension("fit", "");
//     FILE* out = FIO_FILE_SYSTEM::fopen(fit, "wt");    // platform/fio/fio_file_system.h
#pragma once

#include <compare>
#include <string>

#include "platform/fio/fio_fwd.h"

// Kinds of files by their extension (the suite's numbers; fio_file_types.def).
enum FIO_EXTENSION_TYPE : int {
#define FIO_EXTENSION(name, number, extension) name = number,
#include "platform/fio/fio_file_types.def"
#undef FIO_EXTENSION
};
// The extension of a file type, without its dot ("tcl"); "" for an unknown type.
const char* fio_get_extension(FIO_EXTENSION_TYPE type);

class FIO_PATH {
  public:
    // The empty path.
    FIO_PATH() = default;
    // A path of the given text (implicit: wherever a path is asked for, a text serves).
    FIO_PATH(const std::string& text);
    FIO_PATH(const char* text);
    // The file `name` in `directory`: joined with one "/" unless the directory is
    // empty or already ends in "/"; an absolute name is taken alone; an empty name
    // gives the directory itself, ending in "/".
    FIO_PATH(const std::string& directory, const std::string& name);
    FIO_PATH(const char* directory, const char* name);

    // The text as given or composed.
    const std::string& text() const { return m_text; }
    const std::string& str() const { return m_text; }
    const char* c_str() const { return m_text.c_str(); }
    bool empty() const { return m_text.empty(); }

    // Absolute and folded (see the overview); "" for the empty path.
    std::string fullpath() const;
    // The directory part as written ("" when there is none).
    std::string directory() const;
    // directory() absolute and folded, with a trailing "/"; "" for the empty path.
    std::string full_directory() const;
    std::string filename() const;
    std::string base() const;
    std::string extension() const;
    bool has_extension() const { return !extension().empty(); }

    // Replaces the base name, keeping the directory and the extension.
    FIO_PATH& base(const std::string& new_base);
    FIO_PATH& base(const char* new_base);
    // Replaces (or adds, or with an empty `new_extension` removes) the last
    // extension; `base_suffix` is appended to the base name first.
    FIO_PATH& extension(const std::string& new_extension, const std::string& base_suffix);
    FIO_PATH& extension(const char* new_extension, const char* base_suffix = "");
    // A copy without the last extension.
    FIO_PATH no_extension() const;
    // Replaces the directory part, keeping the file name: "a/top.v" changed
    // into "/lib/tcl" is "/lib/tcl/top.v" (one "/" between them).
    FIO_PATH& change_directory(const std::string& directory);
    // Replaces the extension with the one of a file type (fio_get_extension).
    FIO_PATH& extension(FIO_EXTENSION_TYPE type);
    // Appends `new_extension` (a leading dot is ignored) as a further
    // extension of a file of kind `type`, keeping the one the name has:
    // "/db/top.routing" with "crf" is "/db/top.routing.crf". A path without a
    // file name, or an empty extension, is left unchanged.
    FIO_PATH& add_extension(const std::string& new_extension, FIO_EXTENSION_TYPE type);
    // The path written relative to the folder `directory` ("../b/x.kdb"),
    // both taken absolute and folded; the full path when they share no
    // leading part but the root, or either is empty.
    std::string get_relative_to(const std::string& directory) const;

    friend bool operator==(const FIO_PATH& a, const FIO_PATH& b);
    friend std::strong_ordering operator<=>(const FIO_PATH& a, const FIO_PATH& b);

  private:
    std::string m_text;
};
