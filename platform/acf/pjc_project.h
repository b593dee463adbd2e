// The project's per-revision descriptions: PJC_PROJECT's description store.
//
// Each revision's description is one file in the project folder,
// "<project folder>/<revision>.rdesc". The file is ours and read strictly:
//
//     REVISION_DESCRIPTION=1
//     |first line of the description
//     |a second line, with \\ and \x09 escaped
//
// The first line is the version line; every further line is '|' and one
// line of the description, in which a backslash is written "\\" and a
// control byte "\xHH" (two upper-case hex digits), so that any text comes
// back whole. A missing file is an empty description. Any other line, a bad
// escape, a raw control byte, a store over PJC_DESCRIPTION_MAX_BYTES, or a
// path that is not a regular file fails the read with an error naming the file and the
// line; the file is left as it is.
//
//     std::list<std::string> lines;
//     PJC_PROJECT::get_description("top", "/p", lines);        // lines of top's description
//     PJC_PROJECT::set_description("top", "/p", {"one\ntwo"});  // stored as two lines
#pragma once

#include "platform/mem/mem_mrc_handle.h"

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <vector>

class ACF_ASSIGNMENT;
class ACF_MGR_INPUT_PARAMETERS;
class ACF_REVISION_MANAGER;

// The largest description store read, in bytes.
inline constexpr std::size_t PJC_DESCRIPTION_MAX_BYTES = std::size_t(1) << 20;

// A revision of an open project.
class PJC_REVISION {
  public:
    explicit PJC_REVISION(std::string name) : m_name(std::move(name)) {}
    const std::string& get_name() const { return m_name; }

  private:
    std::string m_name;
};

// The project objects: the open project (its name and active revision) and,
// as statics, the description store of its revisions.
//
// The current project is the one a program's run made current (the standard
// main does so for a script run on a project; tests set one), else the one
// the project manager has open; none in a plain tclsh.
//
//     MEM_MRC_HANDLE_TO<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
//     MEM_MRC_HANDLE_TO<PJC_REVISION> revision = project->get_active_revision();
class PJC_PROJECT {
  public:
    // `active_revision` "" is a project without an active revision.
    PJC_PROJECT(std::string name, std::string active_revision)
        : m_name(std::move(name)), m_active_revision(std::move(active_revision)) {}
    const std::string& get_name() const { return m_name; }
    // The active revision; an empty handle when the project has none.
    MEM_MRC_HANDLE_TO<PJC_REVISION> get_active_revision() const;

    // The current project (see above); an empty handle when there is none.
    static MEM_MRC_HANDLE_TO<PJC_PROJECT> get_current_project();
    // Makes the project `name` with active revision `revision` ("" none)
    // the current one, until cleared.
    static void set_current_project(std::string name, std::string revision);
    static void clear_current_project();

    // The store file of `revision` in `project_dir`; empty for a name that
    // cannot name a revision.
    static std::string get_description_path(std::string const& revision, std::string const& project_dir);
    // Fills `lines` with the description's lines (none for a missing file).
    // A damaged file posts its error ("<path>:<line>: <what>") and gives
    // false with `lines` empty.
    static bool get_description(std::string const& revision, std::string const& project_dir,
                                std::list<std::string>& lines);
    // Stores the texts of `lines`, each split at its line feeds, replacing
    // the revision's file. False, with the error posted, when it cannot be
    // written (the earlier file then stays).
    static bool set_description(std::string const& revision, std::string const& project_dir,
                                std::list<std::string> const& lines);
    // Copies the timing-constraints file "<revision>.sdc" of `based_on` in
    // the open project's folder to one of `revision` (recorded
    // "copy_sdc_file <revision> <based_on>"). True when copied; false,
    // changing nothing, when the base has none or the copy fails.
    static bool copy_sdc_file(std::string const& revision, std::string const& based_on);

  private:
    std::string m_name;
    std::string m_active_revision;
};

// The assignment filters a new revision takes from its base, one per
// family group; both accept every assignment here.
bool pjc_accept_assignment_tambrin10_accessor(ACF_ASSIGNMENT const& assignment);
bool pjc_accept_assignment_corvessa10_accessor(ACF_ASSIGNMENT const& assignment);
// Adds to `records` what a persona-implementation revision based on
// `based_on` ("" for the active one) needs of its own; this stand-in adds
// nothing and records "check_simplified_pr_impl <based_on>".
void pjc_check_for_simplified_pr_impl_rev_accessor(ACF_REVISION_MANAGER* acf,
                                                   std::vector<ACF_MGR_INPUT_PARAMETERS*>& records,
                                                   std::string const& based_on);
// Test API: the recorded calls, in order.
std::vector<std::string> const& pjc_recorded_calls();
void pjc_clear_recorded_calls();

// The reader and writer of the store's text, for tests and the fuzz harness.
// `where` names the text in errors.
bool pjc_parse_description(std::string const& where, std::string_view text, std::list<std::string>& lines,
                           std::string& error);
std::string pjc_format_description(std::list<std::string> const& lines);
