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
// be checked and saved), so the shell's users need no netlist library. Tests
// set the model and read what was borrowed and returned. GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class HDB_NAMESPACE;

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

    // The hierarchy of the last compilation, lent to `user` until
    // unget_hdb_cmp_action_pt_instance (the manager keeps it); null when the
    // model holds none. The other arguments are the framework's options.
    HDB_NAMESPACE* get_hdb_cmp_action_pt_instance(const char* user, int file_type, bool flag1, const char* name,
                                                  bool flag2, KHD_SNAPSHOT_BASE snapshot);
    void unget_hdb_cmp_action_pt_instance(const char* user);
    // How the last compilation of `revision` ended: 1 completed, 0 not, -1
    // no compilation recorded.
    int get_compilation_result(std::string const& revision) const;

    // ---------------------------------------------------------------- test API
    // The hierarchy lent out (not owned; null for none), and a revision's
    // compilation record.
    void set_compiled_hierarchy(HDB_NAMESPACE* hierarchy) { m_hierarchy = hierarchy; }
    void set_compilation_result(std::string const& revision, bool completed) { m_compilations[revision] = completed; }
    // The users of each hierarchy lending and return, in order.
    std::vector<std::string> const& hierarchy_borrowed_by() const { return m_hierarchy_borrowed_by; }
    std::vector<std::string> const& hierarchy_returned_by() const { return m_hierarchy_returned_by; }
    ADB_CDB_INTERFACE& netlist() { return m_netlist; }
    void set_has_netlist(bool has_netlist) { m_has_netlist = has_netlist; }
    // The users of each get_adb_cdb_interface and unget_adb_cdb_interface, in order.
    std::vector<std::string> const& borrowed_by() const { return m_borrowed_by; }
    std::vector<std::string> const& returned_by() const { return m_returned_by; }
    // Back to a fresh manager: no registration, a netlist without changes.
    void reset();

  private:
    ADB_MANAGER* m_adb_manager = nullptr;
    ADB_CDB_INTERFACE m_netlist;
    bool m_has_netlist = true;
    std::vector<std::string> m_borrowed_by;
    std::vector<std::string> m_returned_by;
    HDB_NAMESPACE* m_hierarchy = nullptr;
    std::map<std::string, bool> m_compilations;
    std::vector<std::string> m_hierarchy_borrowed_by;
    std::vector<std::string> m_hierarchy_returned_by;
};
