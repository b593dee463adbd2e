// The project file "<project>.kpf": the revisions of a project, in project
// order, and the one that is active.
//
//     # revisions of the project
//     KPF_VERSION=1
//     REVISION=top
//     REVISION=fast_corner
//     ACTIVE_REVISION=fast_corner
//
// The file is ours and read strictly: the first line that is not blank and
// not a '#' comment is "KPF_VERSION=1"; every other such line is
// "REVISION=<name>" or (once) "ACTIVE_REVISION=<name>", written exactly so,
// without blanks. A revision name is also the base name of the revision's
// settings file, so it is 1 to 255 letters, digits, '_', '-' and '.', not
// starting with '.' or '-' (no path can hide in it). A revision is listed
// once; at least one and at most ACF_PROJECT_FILE_MAX_REVISIONS are; the
// active revision is a listed one (the first when no line names it). Any
// other line, a control byte, a line over 1 MiB, or a path that is not a
// regular file fails the read with an error naming the file and the line.
//
//     ACF_PROJECT_FILE project;
//     std::string error;
//     if (!acf_read_project_file(path, project, error)) post(error);   // "p.kpf:3: ..."
//
// Writing replaces the file only once the new one is written whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t ACF_PROJECT_FILE_MAX_REVISIONS = 4096;
inline constexpr std::size_t ACF_REVISION_NAME_MAX_BYTES = 255;

struct ACF_PROJECT_FILE {
    std::vector<std::string> revisions;
    std::string active;
};

// The project-file extension ("kpf").
const char* acf_get_project_file_extension();

// Whether `name` may name a revision (see above).
bool acf_is_valid_revision_name(std::string_view name);

// Reads `path` into `project`. False, with `error` naming the file and the
// line ("<path>:<line>: <what>"), when the file cannot be read or breaks a rule.
bool acf_read_project_file(std::string const& path, ACF_PROJECT_FILE& project, std::string& error);

// Writes `project` to `path` (temporary file, then rename). False, with
// `error`, when `project` breaks a rule or the file cannot be written; the
// file is then left as it was.
bool acf_write_project_file(std::string const& path, ACF_PROJECT_FILE const& project, std::string& error);

// Replaces `path` with `text`: writes "<path>.tmp" and renames it over
// `path`. False, with `error`, when either step fails (the file is then as
// it was, and the temporary file is removed).
bool acf_replace_file(std::string const& path, std::string const& text, std::string& error);
