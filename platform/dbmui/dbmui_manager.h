// The database-UI manager: the graphical shell's access to the design
// database's netlist, lent to one named user at a time.
//
// The manager is found with its fixed access key (DBMUI_ACCESS_KEY, or 0);
// another key finds none. A caller registers the process's design-database
// manager (adb_get_manager) and borrows the netlist interface:
//
//     DBMUI_MANAGER* dbmui = DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY);
//     dbmui->register_adb_manager(adb_get_manager());
//     ADB_CDB_INTERFACE* cdb = dbmui->get_adb_cdb_interface("user", true, true, true, false);
//     if (cdb != nullptr && cdb->is_check_and_save_needed()) ...
//     DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY)->unget_adb_cdb_interface("user");
//
// The interface is a small model of its own (whether netlist changes wait to
// be checked and saved), so the shell's users need no netlist library. It
// also lends the compiler's hierarchy namespace (get_hdb_cmp_action_pt_instance),
// whose presence tells that the project is elaborated. Tests
// set the model and read what was borrowed and returned. GUI thread only.
#pragma once

#include "platform/hdb/hdb_fwd.h"
#include "platform/pdb/kdb_model.h"
#include "platform/pdb/kdb_vlnv.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Snapshots of the compilation database.
enum KHD_SNAPSHOT_BASE : int { KHD_SNAPSHOT_INVALID = 0 };

inline constexpr uint32_t DBMUI_ACCESS_KEY = 0x44424d55u;

// The process's design-database manager, as the shell registers it.
class ADB_MANAGER {};
ADB_MANAGER* adb_get_manager();

// The netlist interface lent by the manager.
class ADB_CDB_INTERFACE {
  public:
    bool is_check_and_save_needed() const { return m_check_and_save_needed; }
    void set_check_and_save_needed(bool needed) { m_check_and_save_needed = needed; }

  private:
    bool m_check_and_save_needed = false;
};

// A small view of the current project's design: its root node "|" with
// its path, and the stored paths of the design database, which a pattern
// lists (each element "*" or a glob, matched element by element).
class DBMUI_DESIGN_NODE {
  public:
    explicit DBMUI_DESIGN_NODE(KDB_PATH path) : m_path(std::move(path)) {}
    KDB_PATH const& get_path() const { return m_path; }

  private:
    KDB_PATH m_path;
};

class DBMUI_DESIGN_DATABASE {
  public:
    // Appends every stored path that matches `pattern` in its first
    // `last_element` + 1 elements, in stored order; `first_element` is where
    // the match starts.
    void list_paths(KDB_PATH const& pattern, std::vector<KDB_PATH>& paths, int first_element, int last_element) const;
    std::vector<KDB_PATH>& stored_paths() { return m_paths; }

  private:
    std::vector<KDB_PATH> m_paths;
};

class DBMUI_DESIGN {
  public:
    DBMUI_DESIGN_DATABASE* get_database() { return &m_database; }
    // The node of `name` ("|" the root); null for another name.
    DBMUI_DESIGN_NODE const* find_node(std::string const& name) const { return name == "|" ? &m_root : nullptr; }
    void set_root_path(KDB_PATH path) { m_root = DBMUI_DESIGN_NODE(std::move(path)); }

  private:
    DBMUI_DESIGN_NODE m_root{KDB_PATH()};
    DBMUI_DESIGN_DATABASE m_database;
};

class DBMUI_MANAGER {
  public:
    // The manager for `access_key` 0 or DBMUI_ACCESS_KEY; null for another key.
    static DBMUI_MANAGER* get_dbmui_manager(uint32_t access_key);

    void register_adb_manager(ADB_MANAGER* manager) { m_adb_manager = manager; }
    ADB_MANAGER* get_registered_adb_manager() const { return m_adb_manager; }

    // The netlist interface for `user`; null when the model has no netlist
    // (set_has_netlist) or no design-database manager is registered.
    ADB_CDB_INTERFACE* get_adb_cdb_interface(const char* user, bool flag1, bool flag2, bool flag3, bool flag4);
    // Returns what `user` borrowed; a user that borrowed nothing is recorded too.
    void unget_adb_cdb_interface(const char* user);

    // Lends `user` the compiler's hierarchy namespace of a snapshot; null when
    // the project has no elaborated hierarchy (the model lends what a test set).
    HDB_NAMESPACE* get_hdb_cmp_action_pt_instance(const char* user, int file_type, bool flag1, const char* name,
                                                  bool flag2, int snapshot);
    // Gives back what `user` borrowed (recorded like the netlist's).
    void unget_hdb_cmp_action_pt_instance(const char* user);

    // How the last compilation of `revision` ended: 1 completed, 0 not, -1
    // no compilation recorded.
    int get_compilation_result(std::string const& revision) const;

    // The latest snapshot the design database holds (KHD_SNAPSHOT_BASE
    // number; 0 for none).
    int get_latest_snapshot() const { return m_latest_snapshot; }

    // The design database's four names of `revision`'s design: those a test
    // set, else ("", "", revision, "").
    KDB_VLNV get_revision_vlnv(std::string const& revision) const;

    // The design of the current project for `snapshot` (KHD_SNAPSHOT_INVALID:
    // the current one); null when the project has none (set_has_design).
    DBMUI_DESIGN* get_khd_design(int snapshot, bool flag);

    // ---------------------------------------------------------------- test API
    void set_latest_snapshot(int snapshot) { m_latest_snapshot = snapshot; }
    void set_has_design(bool has_design) { m_has_design = has_design; }
    DBMUI_DESIGN& design() { return m_design; }
    // The hierarchy lent from now on (null: none, the project is not elaborated).
    void set_hdb_cmp_namespace(HDB_NAMESPACE* name_space) { m_hdb_namespace = name_space; }
    // Records how the last compilation of `revision` ended.
    void set_compilation_result(std::string const& revision, bool completed) { m_compilations[revision] = completed; }
    void set_revision_vlnv(std::string const& revision, KDB_VLNV vlnv) { m_vlnvs[revision] = std::move(vlnv); }
    ADB_CDB_INTERFACE& netlist() { return m_netlist; }
    void set_has_netlist(bool has_netlist) { m_has_netlist = has_netlist; }
    // The users of each get_adb_cdb_interface and unget_adb_cdb_interface, in order.
    std::vector<std::string> const& borrowed_by() const { return m_borrowed_by; }
    std::vector<std::string> const& returned_by() const { return m_returned_by; }
    // Back to a fresh manager: no registration, a netlist without changes.
    void reset();

  private:
    std::map<std::string, KDB_VLNV> m_vlnvs;
    int m_latest_snapshot = 0;
    bool m_has_design = false;
    DBMUI_DESIGN m_design;
    ADB_MANAGER* m_adb_manager = nullptr;
    ADB_CDB_INTERFACE m_netlist;
    HDB_NAMESPACE* m_hdb_namespace = nullptr;
    bool m_has_netlist = true;
    std::vector<std::string> m_borrowed_by;
    std::vector<std::string> m_returned_by;
    std::map<std::string, bool> m_compilations;
};
