// FLOW_FILE_UTIL: the flow's file utilities as design_db_tool uses them: the
// MD5 digest of a file's contents on disk, as 32 lower-case hexadecimal
// digits (the digest a design records for each source file it took).
//
//     std::string digest = FLOW_FILE_UTIL::get_instance().get_md5_digest_on_disk(source_file, true);
//     // "d41d8cd98f00b204e9800998ecf8427e" for an empty file; "" when it cannot be read
//
// A source file's disk file is its full path taken against the project
// directory (gen_get_project_dir_path). The digests come from libmd. The
// utilities keep no state; any thread may use them.
#pragma once

#include <string>

class KHD_SOURCE_FILE;

class FLOW_FILE_UTIL {
  public:
    static FLOW_FILE_UTIL& get_instance();

    // The digest of the file of `source_file` on disk; "" for a null source
    // file or a file that cannot be read. `quiet` is the suite's flag for
    // reporting an unreadable file; nothing is reported here either way.
    std::string get_md5_digest_on_disk(KHD_SOURCE_FILE const* source_file, bool quiet) const;
    // The digest of the file at `path`; "" when it cannot be read.
    std::string get_md5_digest_of_file(std::string const& path) const;
    // The digest of `bytes`.
    static std::string get_md5_digest_of_bytes(std::string const& bytes);
};
