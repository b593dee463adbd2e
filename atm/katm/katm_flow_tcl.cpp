// The flow commands of design_db_tool's installation scripts (see katm_flow_tcl.h).
#include "atm/katm/katm_flow_tcl.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "atm/katm/katm_framework.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/dbm/dbm_info.h"
#include "platform/kexe/kexe.h"
#include "suite/khd/khd.h"
#include "platform/msg/msg.h"
#include "platform/tcl/atcl.h"

namespace fs = std::filesystem;

namespace {

// Provides Tcl commands that move compiled designs between a project's database and exported
// files, along with related checks and queries. The database commands parse their words into a
// project record, open the latest snapshot if it belongs to the requested revision, and answer
// with a file name, a snapshot number or 1. Commands that commit take the database lock before
// they open that snapshot. Each of these commands creates its error object first, so that errors
// the database posts later can be added to the Tcl error.
constexpr char const* KATM_FLOW_PACKAGE = "::velmora::design_db_flow";

// The project a command works on.
struct KATM_FLOW_PROJECT {
    std::string m_word;      // as given
    std::string m_dir;       // its folder ("." for none)
    std::string m_name;      // the project's name
    std::string m_revision;  // the revision (the project's name when none was given)
    // The snapshots are looked for here: a project directory of "." gives "./db".
    std::string db_dir() const { return (fs::path(m_dir) / "db").string(); }
    // Export and import both build their file names here and so agree on them. Directory ".",
    // revision "top" and "design" give "./top_design", to which the callers add ".khd".
    std::string base(std::string const& what) const { return (fs::path(m_dir) / (m_revision + "_" + what)).string(); }
};

// The text of the last error posted since `mark` (the design database posts
// its own), for the Tcl error; empty when none was.
std::string katm_flow_last_error(std::size_t mark) {
    std::vector<MSG_CAPTURED_MESSAGE> const messages = msg_capture_messages();
    // Walks backwards and stops at the mark. The index is tested before it is lowered, so with 5
    // messages and a mark of 3 it visits 4 and then 3, and never an older message.
    for (std::size_t i = messages.size(); i > mark && i-- > 0;)
        if (messages[i].kind == MSG_KIND_ERROR) return messages[i].user_text;
    return std::string();
}

class KATM_FLOW_ERROR {
  public:
    // The mark is the number of messages captured so far, so the object has to be created before
    // the work whose errors it should report.
    KATM_FLOW_ERROR(Tcl_Interp* interp, char const* command)
        : m_interp(interp), m_command(command), m_mark(msg_capture_messages().size()) {}
    // Sets the Tcl error "ERROR: <command>: <text>" (with the design database's
    // own error when it posted one) and answers TCL_ERROR.
    int operator()(std::string const& text) const {
        std::string message = "ERROR: " + m_command + ": " + text;
        if (std::string const posted = katm_flow_last_error(m_mark); !posted.empty()) message += " -- " + posted;
        Tcl_SetObjResult(m_interp, Tcl_NewStringObj(message.c_str(), int(message.size())));
        return TCL_ERROR;
    }

  private:
    Tcl_Interp* m_interp;
    std::string m_command;
    std::size_t m_mark;
};

bool katm_flow_project(std::string const& word, std::string const& revision, KATM_FLOW_PROJECT& project,
                       std::string& error) {
    project.m_word = word;
    // An empty name means that the word could not be used as a project name. The directory part is
    // taken from the same word further down.
    project.m_name = kcu_get_design_name(word);
    if (project.m_name.empty()) {
        error = "project name \"" + word + "\" is missing or holds characters a project name cannot hold";
        return false;
    }
    project.m_dir = kcu_get_project_directory(word);
    if (project.m_dir.empty()) project.m_dir = ".";
    // Without a revision the project's name is used, so project "top" alone means revision "top".
    // A given revision goes through the same name check as the project.
    project.m_revision = revision.empty() ? project.m_name : kcu_get_design_name(revision);
    if (project.m_revision.empty()) {
        error = "revision name \"" + revision + "\" holds characters a revision name cannot hold";
        return false;
    }
    return true;
}

// The latest snapshot of the project's design, of its revision; null (and
// `error`) when there is none or it cannot be read.
std::unique_ptr<KHD_DESIGN> katm_flow_open(KATM_FLOW_PROJECT const& project, std::string& error) {
    auto design = std::make_unique<KHD_DESIGN>("", project.db_dir());
    if (!design->get_database()->load(KHD_DATABASE_UTILS::get_latest_snapshot())) {
        error = "project " + project.m_word + " has no readable compiled design";
        return nullptr;
    }
    // The database holds the design of one revision at a time as far as this lookup goes, so the
    // name stored in the snapshot is compared to keep a command from working on another revision's
    // design.
    std::string const stored = design->get_current_view()->get_revision_namespace()->get_name();
    if (stored != project.m_revision) {
        error = "the design of project " + project.m_word + " is of revision " + stored + ", not of revision " +
                project.m_revision;
        return nullptr;
    }
    return design;
}

// The partition a block name names: "|" (also "root_partition") or a path of the design.
bool katm_flow_partition(KHD_DESIGN* design, std::string const& block, std::string& path, std::string& error) {
    // The path is set before the search, so it is meaningful only when the function returns true.
    path = block == "root_partition" ? "|" : block;
    std::vector<std::string> const paths = design->get_database()->get_partition_paths();
    for (std::string const& p : paths)
        if (p == path) return true;
    std::string list;
    for (std::string const& p : paths) list += (list.empty() ? "" : ", ") + p;
    error = "\"" + block + "\" is no partition of the design (its partitions: " + list + ")";
    return false;
}

// The file-name form of a partition path.
std::string katm_flow_partition_file_name(std::string const& path) {
    if (path == "|") return "partition_root_partition";
    std::string name = "partition_";
    for (char c : path) {
        // Anything but ASCII letters, digits and "_-." becomes "_", so "|top|u[0]" gives
        // "partition__top_u_0_". This cannot be reversed, so import compares the partition path
        // held in the file instead of trusting the name.
        bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        name += plain ? c : '_';
    }
    return name;
}

// Parses "<project> <revision> ?<partition>?" (the partition only when `partition` is given).
bool katm_flow_words(int argc, char const** argv, bool takes_partition, KATM_FLOW_PROJECT& project,
                     std::string* partition, std::string& error) {
    // The command's own name is counted in argc, so project and revision make 3 and an optional
    // partition makes 4.
    int const most = takes_partition ? 4 : 3;
    if (argc < 3 || argc > most) {
        error = std::string("wrong # args: should be \"") + argv[0] + " project revision" +
                (takes_partition ? " ?partition?\"" : "\"");
        return false;
    }
    // An empty partition stands for the whole design, both when the word is left out and when it
    // is given as empty.
    if (partition != nullptr) *partition = argc == 4 ? argv[3] : "";
    return katm_flow_project(argv[1], argv[2], project, error);
}

bool katm_flow_exists(std::string const& file) {
    // The error code overload keeps a file system failure from throwing through the Tcl command;
    // such a failure counts as a missing file.
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

ATCL_CALLBACK const katm_flow_tcl_callbacks[] = {
    {katm_flow_export_database, "export_database", nullptr},
    {katm_flow_import_database, "import_database", nullptr},
    {katm_flow_convert_database, "convert_database", nullptr},
    {katm_flow_write_database_info, "write_database_info", nullptr},
    {katm_flow_run_project, "run_project", nullptr},
    {katm_flow_check_netlist_for_import_database_internal, "check_netlist_for_import_database_internal", nullptr},
    {nullptr, nullptr, nullptr}};

}  // namespace

int katm_flow_register_tcl() {
    atcl_begin_package_setup(KATM_FLOW_PACKAGE, "1.0", nullptr, nullptr, false);
    atcl_register_callbacks(katm_flow_tcl_callbacks);
    int const status = atcl_end_package_setup();
    Tcl_Interp* const interp = atcl_get_interpreter();
    // Unlike the database manager's registration, a missing interpreter gives TCL_ERROR here and
    // no internal error.
    if (status != TCL_OK || interp == nullptr) return TCL_ERROR;
    return Tcl_PkgProvideEx(interp, KATM_FLOW_PACKAGE, "1.0", nullptr);
}

int katm_flow_export_database(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    KATM_FLOW_ERROR const fail(interp, argv[0]);
    KATM_FLOW_PROJECT project;
    std::string block, error;
    if (!katm_flow_words(argc, argv, true, project, &block, error)) return fail(error);
    std::unique_ptr<KHD_DESIGN> design = katm_flow_open(project, error);
    if (!design) return fail(error);
    std::string path;
    // The partition is looked up in the opened design, so a wrong name fails with the list of
    // valid ones before any file is written.
    if (!block.empty() && !katm_flow_partition(design.get(), block, path, error)) return fail(error);
    std::string const base = project.base(block.empty() ? "design" : katm_flow_partition_file_name(path));
    std::string const comment = "# exported " + (block.empty() ? std::string("design") : "partition " + path) +
                                " of project " + project.m_name + ", revision " + project.m_revision;
    // A null path asks for the whole design, and a path for that partition alone.
    if (!design->get_database()->write_files(base, comment, block.empty() ? nullptr : &path))
        return fail("cannot write " + base + ".khd");
    std::string const file = base + ".khd";
    Tcl_SetObjResult(interp, Tcl_NewStringObj(file.c_str(), int(file.size())));
    return TCL_OK;
}

int katm_flow_import_database(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    KATM_FLOW_ERROR const fail(interp, argv[0]);
    KATM_FLOW_PROJECT project;
    std::string block, error;
    if (!katm_flow_words(argc, argv, true, project, &block, error)) return fail(error);
    // The root name is translated here directly because no design is open yet. The check against
    // the project's partitions follows once it is.
    std::string const path = block == "root_partition" ? "|" : block;
    std::string const base = project.base(block.empty() ? "design" : katm_flow_partition_file_name(path));
    if (!katm_flow_exists(base + ".khd"))
        return fail("there is no exported " + std::string(block.empty() ? "design" : "partition") + " " + base +
                    ".khd (write it with --export_" + (block.empty() ? "design" : "partition") + ")");
    // Held until the command returns. It is declared before the designs, so they are destroyed
    // while the lock is still held.
    KHD_DATABASE_LOCK lock;
    if (!lock.acquire(project.db_dir(), project.m_word, KHD_DATABASE_LOCK::default_timeout_seconds()))
        return fail("the design database is in use");
    // The imported file is read into a design of its own; it stays alive
    // until the commit is done, since its netlist names belong to it.
    auto imported = std::make_unique<KHD_DESIGN>("", project.db_dir());
    if (!imported->get_database()->load_files(base, project.m_revision, block.empty()))
        return fail("cannot read " + base + ".khd");
    int number = 0;
    // A whole design is committed straight from the imported one. A partition instead has its
    // netlist moved into the project's latest snapshot, which is then committed.
    if (block.empty()) {
        if (!imported->get_database()->commit()) return fail("cannot commit the imported design");
        number = imported->get_database()->get_current_snapshot();
    } else {
        std::vector<std::string> const paths = imported->get_database()->get_partition_paths();
        // The file must hold exactly the requested partition. A whole design, or a file whose name
        // matches but whose path differs, is refused before the project's design is opened.
        if (paths.size() != 1 || paths[0] != path) return fail(base + ".khd holds no partition " + path + " alone");
        std::unique_ptr<KHD_DESIGN> design = katm_flow_open(project, error);
        if (!design) return fail(error);
        std::string known;
        // The partition must already exist in the project: import replaces its netlist and does
        // not add a partition.
        if (!katm_flow_partition(design.get(), block, known, error)) return fail(error);
        // Ownership leaves the imported design here and passes to the project's design on the next
        // line. The names stay behind, so the imported design must outlive the netlist.
        std::unique_ptr<CDB_ATOM_NETLIST> netlist =
            imported->get_partition(path)->get_state(KHD_PARTITION::s_unspecified)->release_atom_netlist();
        design->get_partition(path)->get_state(KHD_PARTITION::s_unspecified)->set_atom_netlist(std::move(netlist));
        bool const committed = design->get_database()->commit();
        // Read before the design is destroyed on the next line, because the result is set after
        // that.
        number = design->get_database()->get_current_snapshot();
        design.reset();  // its netlist goes before the names of the imported design
        if (!committed) return fail("cannot commit the imported partition");
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(number));
    return TCL_OK;
}

int katm_flow_convert_database(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    KATM_FLOW_ERROR const fail(interp, argv[0]);
    KATM_FLOW_PROJECT project;
    std::string error;
    if (!katm_flow_words(argc, argv, false, project, nullptr, error)) return fail(error);
    KHD_DATABASE_LOCK lock;
    if (!lock.acquire(project.db_dir(), project.m_word, KHD_DATABASE_LOCK::default_timeout_seconds()))
        return fail("the design database is in use");
    std::unique_ptr<KHD_DESIGN> design = katm_flow_open(project, error);
    if (!design) return fail(error);
    // The conversion consists of loading the latest snapshot and committing it again unchanged;
    // the result is the current snapshot number after that commit.
    if (!design->get_database()->commit()) return fail("cannot commit the converted design");
    Tcl_SetObjResult(interp, Tcl_NewIntObj(design->get_database()->get_current_snapshot()));
    return TCL_OK;
}

int katm_flow_write_database_info(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    KATM_FLOW_ERROR const fail(interp, argv[0]);
    KATM_FLOW_PROJECT project;
    std::string error;
    if (!katm_flow_words(argc, argv, false, project, nullptr, error)) return fail(error);
    // The design is opened only to prove that a readable snapshot of this revision exists, and is
    // dropped at once. The file then records the running version.
    if (!katm_flow_open(project, error)) return fail(error);
    std::string const file = (fs::path(project.db_dir()) / (project.m_revision + ".db_info")).string();
    if (!DBM_INFO::write_current(file)) return fail("cannot write " + file);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(file.c_str(), int(file.size())));
    return TCL_OK;
}

int katm_flow_run_project(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    if (argc != 1) return KATM_FLOW_ERROR(interp, argv[0])("wrong # args: should be \"run_project\"");
    KATM_FRAMEWORK const* const fw = KATM_FRAMEWORK::instance();
    // The list object takes its own references to both words, so they are released together with
    // the result.
    Tcl_Obj* const words[] = {Tcl_NewStringObj(fw->get_project().c_str(), -1),
                              Tcl_NewStringObj(fw->get_cap().c_str(), -1)};
    Tcl_SetObjResult(interp, Tcl_NewListObj(2, words));
    return TCL_OK;
}

int katm_flow_check_netlist_for_import_database_internal(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    // Errors carry the name of the public command that a script calls, not that of this internal
    // procedure.
    KATM_FLOW_ERROR const fail(interp, "check_netlist_for_import_database");
    if (argc != 3)
        return fail("wrong # args: should be \"check_netlist_for_import_database_internal revision project\"");
    KATM_FLOW_PROJECT project;
    std::string error;
    // The words arrive as revision and then project, the reverse of the other flow commands, so
    // the indexes are swapped here.
    if (!katm_flow_project(argv[2], argv[1], project, error)) return fail(error);
    std::unique_ptr<KHD_DESIGN> design = katm_flow_open(project, error);
    if (!design) return fail(error);
    bool any = false;
    for (std::string const& path : design->get_database()->get_partition_paths()) {
        CDB_ATOM_NETLIST const* const netlist =
            design->get_partition(path)->get_state(KHD_PARTITION::s_unspecified)->get_atom_netlist();
        // A partition without a netlist is passed over and is no failure by itself. The command
        // fails only when no partition has one, or at the first netlist that does not pass its
        // check.
        if (netlist == nullptr) continue;
        any = true;
        if (!netlist->sanity_check(1)) return fail("the netlist of partition " + path + " fails its checks");
    }
    if (!any) return fail("the design of project " + project.m_word + " holds no netlist to import");
    Tcl_SetObjResult(interp, Tcl_NewIntObj(1));
    return TCL_OK;
}
