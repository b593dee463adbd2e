// TDB_MANAGER: the process's owner of the one timing netlist.
//
// Model
// -----
// The manager creates the timing netlist of a compiled design, announces
// every netlist it creates or reads back to the registered creation
// callbacks (TDB_NETLIST_CREATE_CALLBACK, in registration order), binds the
// netlist to a project-database model when a design database is loaded, and
// writes and reads the netlist and its corners as models:
//
//     <snapshot>/timing_netlist.tdb                     the netlist model (type "tdb")
//     <snapshot>/timing_netlist.<corner debug string>.tdb   one per loaded corner (type "tdbc")
//
// Ownership: a netlist held by a model (m_tdb_model) belongs to the model,
// which belongs to the database state; a netlist without model (created while
// no design is loaded) belongs to the manager. delete_tdb_netlist_in_memory
// drops either, and tells the registered deletion hooks first.
//
//     TDB_MANAGER& mgr = TDB_MANAGER::get();
//     TDB_NETLIST* netlist = mgr.create_tdb_netlist(facade);      // callbacks run
//     ... populate ...
//     mgr.write_tdb_netlist_to_disk();                            // netlist and corners
//     mgr.delete_tdb_netlist_in_memory();
//     mgr.read_tdb_netlist_from_disk(true);                       // read, repaired, announced
//
// Threads: one thread calls the manager at a time; a netlist write runs the
// netlist model and the corner models in parallel TBB tasks of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/pdb/kdb_model.h"
#include "tsm/tdb/tdb_fwd.h"
#include "tsm/tdb/tdb_models.h"
#include "tsm/tdb/tdb_timing_model.h"

class CMP_FACADE;
class HDB_NAMESPACE;
class KDB_SERVICE;
class KDB_BASIC_STATE;

// A listener told of every netlist the manager creates or reads back. The
// constructor registers the object (appended), the destructor removes it.
class TDB_NETLIST_CREATE_CALLBACK {
  public:
    TDB_NETLIST_CREATE_CALLBACK();
    virtual void netlist_created(TDB_NETLIST* netlist) = 0;

  protected:
    // Not virtual: callbacks are not deleted through this base.
    ~TDB_NETLIST_CREATE_CALLBACK();
};

class TDB_MANAGER {
  public:
    // Called with the netlist the manager is about to delete.
    using NETLIST_DELETE_HOOK = void (*)(TDB_NETLIST* netlist);

    static TDB_MANAGER& get();
    // The manager's netlist, but null unless its current corner's timing
    // model is initialised.
    static TDB_NETLIST* get_tdb_netlist_if_initialized();

    // ---- creation and binding
    TDB_NETLIST* create_tdb_netlist(CMP_FACADE* facade);
    void create_empty_tdb_netlist(const std::string& name, const std::string& device_name, bool sgate_mode);
    void create_empty_tdb_model_in_memory();
    KDB_PDB_MODEL<TDB_NETLIST>* bind_tdb_netlist(TDB_NETLIST* netlist);
    TDB_NETLIST* get_tdb_netlist() const;
    KDB_PDB_MODEL<TDB_NETLIST>* get_tdb_model() const { return m_tdb_model; }
    void delete_tdb_netlist_in_memory();
    void post_process_after_pdb_read();
    void cache_kdb_service_and_state();
    void enable_khd() { cache_kdb_service_and_state(); }
    // Registers a hook told of every netlist deletion (once per hook).
    void add_netlist_delete_hook(NETLIST_DELETE_HOOK hook);

    // ---- names
    std::string get_current_snapshot() const;
    HDB_NAMESPACE* get_current_cap_inst() const;
    std::string get_pdb_type_name() const { return "cmp"; }
    std::string get_netlist_file_name() const;
    void get_sgate_sta_file_name(std::string* filename, const std::string* suffix) const;
    void change_tdb_model(const std::string& name);
    void change_tdb_model_for_current_timing_corner() { change_tdb_model(get_netlist_file_name()); }

    // ---- project-database models (tdb_manager_models.cpp)
    bool write_tdb_netlist_to_kdb(const std::string& name) const;
    bool write_tdb_corners_to_kdb(const std::string& name, const std::vector<TDB_TIMING_MODEL>& models) const;
    bool read_tdb_netlist_from_kdb(const std::string& name, bool read_corners);
    void read_all_tdb_corners_from_kdb(const std::string& name);
    void read_tdb_corners_from_kdb(const std::string& name, const std::vector<TDB_TIMING_MODEL>& models);
    bool write_tdb_netlist_to_disk() const;
    bool write_sta_netlist_to_disk(const std::string& name, bool flag) const;
    bool write_sgate_sta_netlist_to_disk(const std::string* suffix);
    bool read_tdb_netlist_from_disk(bool read_corners);
    bool read_sta_netlist_from_disk(const std::string& name, bool flag);
    bool read_sgate_sta_netlist_from_disk(const std::string* suffix);
    bool write_tdb_corners_to_disk(const std::vector<TDB_TIMING_MODEL>& models) const;
    void read_tdb_corners_from_disk(const std::vector<TDB_TIMING_MODEL>& models);
    bool sgate_sta_netlist_on_disk(const std::string* suffix) const;
    void delete_tdb_netlist_from_disk();

    TDB_MANAGER(const TDB_MANAGER&) = delete;
    TDB_MANAGER& operator=(const TDB_MANAGER&) = delete;

  private:
    TDB_MANAGER() = default;
    // Releases nothing: the netlist, model, service and state outlive it.
    ~TDB_MANAGER() = default;
    // Forgets a model that holds no netlist (a failed read's), removing it
    // from the state, so that no later netlist is bound to it.
    void drop_empty_model();

    TDB_NETLIST* m_tdb_netlist = nullptr;
    KDB_SERVICE* m_kdb_service = nullptr;
    KDB_BASIC_STATE* m_kdb_state = nullptr;
    int m_model_options = 2;
    KDB_PDB_MODEL<TDB_NETLIST>* m_tdb_model = nullptr;
    std::vector<NETLIST_DELETE_HOOK> m_delete_hooks;
};
