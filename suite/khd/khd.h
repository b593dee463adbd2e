// The design database: the compiled design of a project, kept as snapshots.
//
// Model
// -----
// - KHD_ROOT::get() is the process's one root. A compilation binds its facade
//   to it (bind_facade); the root then serves one design, of the empty name,
//   stored in the project directory's "db/" folder.
// - A KHD_DESIGN has one KHD_DATABASE (its stored form) and, once loaded, a
//   current view (KHD_DESIGN_VIEW): the revision namespace the design was
//   compiled with (CMP_REVISION_NAMESPACE: revision name and options, the
//   family option 383 among them) and the chip entry (CDB_CHIP_DB_ENTRY).
// - The database holds the design name space (an HDB_NAMESPACE whose source
//   files are KHD_SOURCE_FILEs: full path, source-file type, digest and time
//   stamp) and its partitions by path ("|" is the top partition). A
//   partition's state (KHD_PARTITION::s_unspecified is the one state this
//   stand-in keeps) holds the partition's atom netlist, which the state owns.
//   A netlist read from a snapshot (and each child netlist below its
//   blackboxes) is given the design name space, and is finished as every
//   stored netlist is (id map, next-id counter, virtual marks): its atoms are
//   found by id and a new atom takes an id no stored atom has.
// - Snapshots: every commit writes a new snapshot, numbered from 1; loading
//   reads one (KHD_DATABASE_UTILS::get_latest_snapshot() names the latest).
//
// Stored form, below "<project>/db/":
//
//     design.khd              "snapshot=<n>" per committed snapshot, ascending
//     snapshot_<n>.khd        the snapshot (below)
//     snapshot_<n>_p<k>.cdb   the atom netlist of partition k (persistence archive)
//
//   Both text files are read strictly (they are ours): every line is
//   "key=value" or a '#' comment; an unknown key, a key given twice, a
//   control byte (a carriage return too), a value that does not parse, a
//   line over 1 MiB or a path that is not a regular file is an error naming
//   the file and the line, and the load fails with nothing changed on disk.
//   A commit refuses names the stored form cannot hold (control bytes).
//
//   snapshot_<n>.khd, one "key=value" per line (revision, family, device and
//   the top partition "|" are required; revision must be the one opened):
//     revision=top
//     family=Jadeon                        the compiled family
//     device=SYN_J300_C1                   the compiled device (part name)
//     compile_status=4                     one line per reached status
//     option=<variable number>\t<value>    one line per revision option
//     source_file=<type>\t<md5>\t<time>\t<path>
//     name=<archive k>\t<position>\t<full path>   the names of the archive's atoms
//                                          and outputs (position: the atom, then
//                                          its outputs, in list order), given
//                                          back when the snapshot is loaded
//     partition=<path>\t<archive k, or - when the partition has no netlist>
//
// Loading a missing or malformed database posts an error and fails; it never
// crashes.
//
// Usage (a compilation that writes a design, then a program that loads it):
//
//     KHD_ROOT::get().bind_facade(&facade);
//     KHD_DESIGN* design = KHD_ROOT::get().get_design("");
//     KHD_DATABASE* db = design->get_database();
//     db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
//     db->add_source_file("/work/proj/ram.mif", HDB_SOURCE_FILE_TYPE_MIF);
//     db->get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->set_atom_netlist(std::move(netlist));
//     KHD_DATABASE_UTILS(design).commit_design(true);
//     ...
//     KHD_DATABASE_UTILS::load_design(db, KHD_DATABASE_UTILS::get_latest_snapshot(), 0, KHD_LOAD_SETTING());
//
// Threads: one thread uses the design database. Processes: each run that
// writes a project's database holds its KHD_DATABASE_LOCK meanwhile.
#pragma once

#include "platform/cmp/cmp_facade.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/pdb/kdb_service.h"

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDB_ATOM_NETLIST;
class KHD_DESIGN;
class KHD_DATABASE;

// Source-file types of the design database (the suite's numbers).
enum HDB_SOURCE_FILE_TYPE : int {
    HDB_SOURCE_FILE_TYPE_VERILOG = 1,
    HDB_SOURCE_FILE_TYPE_MIF = 12,       // memory-initialisation file (.mif)
    HDB_SOURCE_FILE_TYPE_HEX = 13,       // memory-initialisation file (.hex)
    HDB_SOURCE_FILE_TYPE_SETTINGS = 20,  // the revision's settings file
};
// The first file-name extension of a source-file type ("mif", "hex", "ksf");
// "" for a type without one.
const char* khd_get_first_extension(int source_file_type);

// A source file of a design: its path as the design names it, its type, and
// the digest and time stamp of the contents the design last took from it.
class KHD_SOURCE_FILE : public HDB_SOURCE_FILE {
  public:
    KHD_SOURCE_FILE(std::string path, int type) : HDB_SOURCE_FILE(path, false), m_type(type) {}

    int get_type() const { return m_type; }
    // The full path of the file on disk; `found` tells whether the file exists.
    // A relative path is taken against the project directory `project_dir`.
    std::string get_fullpath(std::string const& project_dir, bool& found) const;
    // The path as the design names it.
    const std::string& get_unmodified_filename() const { return get_full_path(); }

    const std::string& get_md5_digest() const { return m_md5; }
    void set_md5_digest(std::string digest) { m_md5 = std::move(digest); }
    std::time_t get_time_stamp() const { return m_time_stamp; }
    void set_time_stamp(std::time_t stamp) { m_time_stamp = stamp; }

  private:
    int m_type;
    std::string m_md5;
    std::time_t m_time_stamp = 0;
};

// The name of a partition state.
struct KHD_PARTITION_STATE_NAME {
    const char* m_name;
};

class KHD_PARTITION_STATE {
  public:
    explicit KHD_PARTITION_STATE(HDB_NAMESPACE* name_space);
    ~KHD_PARTITION_STATE();
    // The name space of the partition's names (the design name space).
    HDB_NAMESPACE* get_name_space() const { return m_namespace; }
    // Whether the state holds a database (an atom netlist).
    bool has_hdb() const { return m_netlist.get() != nullptr; }
    CDB_ATOM_NETLIST* get_atom_netlist() const { return m_netlist.get(); }
    // Takes the netlist (null drops the one held).
    void set_atom_netlist(std::unique_ptr<CDB_ATOM_NETLIST> netlist);
    // Gives up the netlist held (null when none) to the caller.
    std::unique_ptr<CDB_ATOM_NETLIST> release_atom_netlist();
    // The state's further models (the routing model among them), owned by
    // the state; adding one replaces and destroys a model of the same type.
    void add_model(KDB_MODEL* model);
    // The model of that type ("routing"); null when none is held.
    KDB_MODEL* get_model(std::string const& type) const;

  private:
    HDB_NAMESPACE* m_namespace;
    std::unique_ptr<CDB_ATOM_NETLIST> m_netlist;
    std::vector<std::unique_ptr<KDB_MODEL>> m_models;
};

class KHD_PARTITION {
  public:
    KHD_PARTITION(std::string path, HDB_NAMESPACE* name_space);
    static const KHD_PARTITION_STATE_NAME s_unspecified;
    const std::string& get_path() const { return m_path; }
    // The state of that name; null for a state this stand-in does not keep.
    KHD_PARTITION_STATE* get_state(KHD_PARTITION_STATE_NAME const& name);

  private:
    std::string m_path;
    KHD_PARTITION_STATE m_unspecified;
};

// What loading may skip (the suite's load settings); this stand-in loads everything.
struct KHD_LOAD_SETTING {
    bool m_skip_netlists = false;
    bool m_read_only = false;
    bool m_skip_names = false;
};

// A snapshot selector: one snapshot by number, or the latest.
struct KHD_SNAPSHOT {
    int m_number = -1;
    bool m_latest = true;
};

// The current view of a loaded design.
class KHD_DESIGN_VIEW {
  public:
    CMP_REVISION_NAMESPACE* get_revision_namespace() const { return m_namespace.get(); }
    CDB_CHIP_DB_ENTRY* get_chip_entry() const { return m_chip_entry.get(); }

  private:
    friend class KHD_DATABASE;
    std::unique_ptr<CMP_REVISION_NAMESPACE> m_namespace;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> m_chip_entry;
};

class KHD_DATABASE {
  public:
    KHD_DATABASE(KHD_DESIGN* design, std::string directory);
    ~KHD_DATABASE();
    KHD_DATABASE(KHD_DATABASE const&) = delete;
    KHD_DATABASE& operator=(KHD_DATABASE const&) = delete;

    // The "db/" folder.
    const std::string& get_directory() const { return m_directory; }
    // The committed snapshot numbers, as design.khd lists them (read on demand;
    // none when the index cannot be read).
    std::vector<int> get_snapshots() const;
    // The same, strictly: false with `error` (naming the file and the line)
    // when the index is damaged; a missing index lists no snapshot.
    bool read_index(std::vector<int>& snapshots, std::string& error) const;
    // The snapshot loaded or last committed; 0 when none.
    int get_current_snapshot() const { return m_current_snapshot; }

    // Loads a snapshot: design name space, source files, partitions and their
    // netlists, and the design's current view. Posts an error and fails when
    // the snapshot is missing or cannot be read.
    bool load(KHD_SNAPSHOT snapshot);
    // Writes the design as a new snapshot; posts an error and fails when it cannot.
    bool commit();
    // Drops the loaded design (partitions, netlists, view, source files);
    // nothing on disk changes. The current snapshot becomes 0.
    void unload();

    // ---- the stored form at another place (exported designs and partitions)
    // Reads "<base>.khd" and its archives "<base>_p<k>.cdb" strictly, as a
    // snapshot is read; the design's revision must be `expected_revision`
    // unless that is empty, and the top partition must be there when
    // `require_top`. The loaded design is no snapshot of the folder (current
    // snapshot 0). Posts an error and fails as load() does.
    bool load_files(std::string const& base, std::string const& expected_revision, bool require_top);
    // Writes the design in the stored form as "<base>.khd" (first line
    // `comment`, a '#' line) and "<base>_p<k>.cdb"; only the partition of path
    // `*only_partition` when that is not null. The folder's index is not touched.
    bool write_files(std::string const& base, std::string const& comment, std::string const* only_partition);

    // ---- contents (a compilation fills them before its commit)
    // Sets the revision, family and device (part name) the design is compiled
    // for; makes the current view (revision namespace with the family option,
    // chip entry).
    void set_compiled_for(std::string const& revision, DEV_FAMILY_ENUM family, std::string const& device_name);
    KHD_SOURCE_FILE* add_source_file(std::string path, int type);
    // The design name space; its source files are add_source_file's (in order).
    HDB_NAMESPACE* get_design_namespace() const { return m_namespace.get(); }
    const std::vector<std::unique_ptr<KHD_SOURCE_FILE>>& get_source_files() const { return m_source_files; }
    // The partition of that path ("|" the top partition); made on first use.
    KHD_PARTITION* get_partition(std::string const& path);
    // The paths of the partitions the design has, in order.
    std::vector<std::string> get_partition_paths() const;
    // The view of the loaded (or set-up) design; null before.
    KHD_DESIGN_VIEW* get_current_view() const { return m_view.get(); }
    // The chip entry of the current view (its netlist: the top partition's); null before.
    CDB_CHIP_DB_ENTRY* get_chip_entry() const;

  private:
    void clear_contents();
    void post_error(std::string const& text) const;
    bool check_storable() const;

    KHD_DESIGN* m_design;
    std::string m_directory;
    int m_current_snapshot = 0;
    std::unique_ptr<HDB_NAMESPACE> m_namespace;
    std::vector<std::unique_ptr<KHD_SOURCE_FILE>> m_source_files;
    std::map<std::string, std::unique_ptr<KHD_PARTITION>> m_partitions;
    std::unique_ptr<KHD_DESIGN_VIEW> m_view;
};

// The project-database state of a design: one KDB_BASIC_STATE whose path
// names the design's current snapshot ("snapshot_<n>", 0 before the first
// commit or load) in its snapshot element. Its models are its own.
class KHD_STATE_HOLDER {
  public:
    explicit KHD_STATE_HOLDER(KHD_DATABASE* database) : m_database(database) {}
    // The state, its path brought to the current snapshot.
    KDB_BASIC_STATE* get_state();

  private:
    KHD_DATABASE* m_database;
    std::unique_ptr<KDB_BASIC_STATE> m_state;
};

class KHD_DESIGN {
  public:
    KHD_DESIGN(std::string name, std::string database_directory);
    ~KHD_DESIGN();
    const std::string& get_name() const { return m_name; }
    KHD_DATABASE* get_database() const { return m_database.get(); }
    KHD_DESIGN_VIEW* get_current_view() const { return m_database->get_current_view(); }
    // The design's set-up for a tool (`tool_name`, "asmdbg") on `facade`:
    // the loaded revision's namespace becomes the current name manager's
    // compiler namespace, with the chip entry as its database entries (so
    // hdb_get_current_name_mgr() and CDB_CMP_ENTRY::get_db_entries_no_update
    // lead to the chip), and the facade's cap instance gets the same
    // entries. False when no design is loaded.
    bool run_setup_script(CMP_FACADE* facade, const char* tool_name);
    KHD_PARTITION* get_partition(std::string const& path) { return m_database->get_partition(path); }
    // The project-database service of the design: models below the
    // database's folder. Made on first use.
    KDB_SERVICE* get_kdb_service();
    KHD_STATE_HOLDER* get_state_holder();

  private:
    friend class KHD_DATABASE_UTILS;
    void release_setup();

    std::string m_name;
    std::unique_ptr<KHD_DATABASE> m_database;
    // What run_setup_script made current (released on unload and destruction).
    std::unique_ptr<HDB_NAME_MGR> m_name_mgr;
    CDB_DB_ENTRIES m_db_entries;
    CMP_FACADE* m_setup_facade = nullptr;
    // The state's models go before the service whose handlers made them.
    std::unique_ptr<KDB_SERVICE> m_kdb_service;
    std::unique_ptr<KHD_STATE_HOLDER> m_state_holder;
};

class KHD_ROOT {
  public:
    static KHD_ROOT& get();

    // Binds the compilation's facade: the design "" is stored below its project
    // directory. Binding the same facade again keeps the design; another facade
    // replaces it. False for a null facade.
    bool bind_facade(CMP_FACADE* facade);
    CMP_FACADE* get_facade() const { return m_facade; }
    bool has_design(std::string const& name) const;
    // The design of that name; null when there is none.
    KHD_DESIGN* get_design(std::string const& name) const;
    // Whether a design is current: one is bound and its database holds a
    // loaded or set-up view. `name` gets the design's name (empty when none).
    bool is_current_snapshot_available(std::string& name) const;
    // The current design (see above); null when none.
    KHD_DESIGN* get_current_design() const;
    // Removes the design of that name (destroying it); false when there is none.
    bool remove_design(std::string const& name);
    // The project-database service of the bound design; null without one.
    KDB_SERVICE* get_kdb_service() const { return m_design ? m_design->get_kdb_service() : nullptr; }
    // Test API: forgets the facade and the design.
    void reset();
    // Forgets `facade` when it is the bound one (called when a facade is
    // destroyed); the design stays.
    void forget_facade(CMP_FACADE* facade);

  private:
    KHD_ROOT() = default;
    CMP_FACADE* m_facade = nullptr;
    std::unique_ptr<KHD_DESIGN> m_design;
};

// The design-database utilities of one design.
class KHD_DATABASE_UTILS {
  public:
    // The utilities of `design` (may be null: every operation then fails).
    explicit KHD_DATABASE_UTILS(KHD_DESIGN* design) : m_design(design) {}
    // The utilities of the design bound with `facade` (KHD_ROOT).
    static KHD_DATABASE_UTILS for_facade(CMP_FACADE* facade);

    static KHD_SNAPSHOT get_latest_snapshot() { return KHD_SNAPSHOT(); }
    // Loads the snapshot into `database` (load type 0: the whole design), hands
    // the chip entry to the root's facade, and makes the design's device the
    // current device when none is. False (error posted) when it fails.
    static bool load_design(KHD_DATABASE* database, KHD_SNAPSHOT snapshot, int load_type, KHD_LOAD_SETTING setting);

    // Makes the snapshot current (loads it when it is not the loaded one).
    bool set_current_snapshot(KHD_SNAPSHOT snapshot, bool load_if_needed, bool read_only);
    // Commits the design as a new snapshot.
    bool commit_design(bool write_all);
    // Unloads the design: its set-up is released and the root's facade
    // forgets the chip entry; the current device stays. False without a design.
    bool unload_design();

  private:
    KHD_DESIGN* m_design;
};

// The advisory lock of a design database folder: an exclusive flock on the
// project folder that holds it (the database folder's parent), opened
// read-only, so that taking the lock, or being refused it, writes nothing in
// the project. A run that will write the database holds it from before
// it loads the design until after its commit, so that two runs on one project
// take turns; each then loads what the other committed, and no commit is lost.
// The lock is the process's open descriptor of that folder: it goes when
// released, destroyed, or when the process ends however it ends.
//
//     KHD_DATABASE_LOCK lock;
//     if (!lock.acquire(db_dir, "top", 60)) return false;    // error posted
//     ... load, change, commit ...
//     lock.release();
class KHD_DATABASE_LOCK {
  public:
    KHD_DATABASE_LOCK() = default;
    ~KHD_DATABASE_LOCK() { release(); }
    KHD_DATABASE_LOCK(KHD_DATABASE_LOCK const&) = delete;
    KHD_DATABASE_LOCK& operator=(KHD_DATABASE_LOCK const&) = delete;

    // Takes the lock of the database folder `directory` (which need not
    // exist; its project folder must), waiting up to
    // `timeout_seconds` while another process holds it. Posts an error naming
    // `project` and answers false when the lock cannot be had in that time or
    // the project folder cannot be opened. True at once when already held.
    bool acquire(std::string const& directory, std::string const& project, int timeout_seconds);
    void release();
    bool is_held() const { return m_fd >= 0; }

    // The wait a run allows itself: the setting "khd_database_lock_timeout"
    // (seconds), 60 when not set.
    static int default_timeout_seconds();

  private:
    int m_fd = -1;
};

// Rereads the instance assignments of the settings file into `name_space` for
// the program `exe_name`; false when no project is open, the name space is
// null, or the settings file cannot be read.
bool khd_reread_instance_asgns_from_ksf(const char* exe_name, int snapshot, HDB_NAMESPACE* name_space);

// The top-level atom netlist of the current design (its top partition); null
// when no design is loaded.
CDB_ATOM_NETLIST* khd_get_current_root_netlist();
