// Database-information files and the version index of the database format.
//
// A database written by a compilation carries one small text file that says
// which version of the database format wrote it:
//
//     # database information
//     version_index=3
//     version=3.0
//
// - `version_index` is a positive decimal number: the format's version index;
//   `version` is the release text of that index (ver_get_version_string).
// - Blank lines and '#' lines are skipped; white space around names and
//   values is trimmed; other names are ignored.
//
//     if (DBM_INFO::is_version_consistent(file, false, false) &&
//         DBM_INFO::get_version_index(file) == ver_get_current_version_index_number()) ...
//
// Nothing here throws or posts: a missing or malformed file is inconsistent
// and has version index -1.
#pragma once

#include <string>

// The version index of the format this build writes.
int ver_get_current_version_index_number();
// The release text of a version index ("3.0"); "" for an index no release had.
std::string ver_get_version_string(int version_index);

class DBM_INFO {
  public:
    // Whether `file` reads, names a known version index, and its `version`
    // matches that index's release text. The two flags are the suite's (quiet
    // and strict checking); this stand-in reads neither.
    static bool is_version_consistent(std::string const& file, bool quiet, bool strict);
    // The file's version index; -1 when the file cannot be read or has none.
    static int get_version_index(std::string const& file);
    // Writes a file for the current version index; false when it cannot be written.
    static bool write_current(std::string const& file);
};
