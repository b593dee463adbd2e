// The Tcl-script engine: writes a script that, sourced in the suite's Tcl
// shell, opens (or creates) the open project's current revision, makes
// again every assignment it holds, commits them and closes the project.
//
// One engine serves one generation, created on the stack:
//
//     MDB_GTF_ENGINE engine(path, include_defaults);
//     int const result = engine.generate_tcl_file();   // MDB_GTF_RESULT
//
// The engine reads the project under the revision's read lock, which it
// takes and releases itself, and writes through one std::ofstream. It posts
// no user message: callers turn the result into messages.
//
// Names and comments go into the script quoted so that they stay text: a
// name inside the double quotes of the project check has '"', '$', '[',
// ']', '{', '}' and '\' escaped; a bare-word name is one Tcl list element;
// each line of a comment is its own "# " line with braces and backslashes
// escaped, so that a comment cannot end the assignment block.
#pragma once

#include "sys/mdb/mdb_dyn.h"

#include <fstream>
#include <string>

class FIO_PATH;

// Results of MDB_GTF_ENGINE::generate_tcl_file.
enum MDB_GTF_RESULT : int {
    MDB_GTF_SUCCESS = 0,
    MDB_GTF_NO_FILENAME = 1,
    // The file could not be opened, or writing or closing it failed (then a
    // part of the script may be on disk).
    MDB_GTF_CANT_WRITE = 2,
    MDB_GTF_NO_PROJECT = 3,  // no open project, or the read lock refused
};

class MDB_GTF_ENGINE {
  public:
    MDB_GTF_ENGINE(std::string const& file_name, bool include_defaults);
    MDB_GTF_ENGINE(MDB_GTF_ENGINE const&) = delete;
    MDB_GTF_ENGINE& operator=(MDB_GTF_ENGINE const&) = delete;

    int generate_tcl_file();
    // The header: legal notice, title, file name and date.
    void write_log_info(std::ofstream& out, FIO_PATH const& path) const;
    // The assignment lines; only under the read lock of an open project.
    void process_assignments();

  private:
    std::string m_file_name;
    bool m_include_defaults;
    std::ofstream m_output;
};

// Quoting helpers of the script (exposed for their tests).
// `text` for the inside of a double-quoted Tcl word.
std::string mdb_gtf_quoted_text(std::string const& text);
// `text` as one Tcl list element: itself when it needs no quoting.
std::string mdb_gtf_list_element(std::string const& text);

extern "C" {
// Writes the script of the open project to `file_name` without a dialog;
// the second argument is not used. The engine's result; posts nothing.
MDB_EXPORT int mdb_dyn_generate_tcl_file(std::string& file_name, void* unused, bool include_defaults);
}
