// The design database's root-netlist factory, loaded by name
// (thr_drl_load("design_database_root")) by libraries that must not link the
// design database:
//
//     auto factory = reinterpret_cast<CDB_ATOM_NETLIST* (*)()>(
//         thr_drl_find_function(lib, "khd_root_netlist_factory"));
//     CDB_ATOM_NETLIST* root = factory();   // null when no design is loaded
//
// It answers the design database's current root netlist (the top partition's
// netlist of the current design, khd_get_current_root_netlist).
//
// Test API: khd_root_netlist_factory_set_observer installs a function that the
// factory calls with the netlist it is about to answer, so that a test can
// play a design database that changes the netlist while it answers (null
// removes it).
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "suite/khd/khd.h"
#include "platform/mem/mem_initializer.h"

namespace {

MEM_INITIALIZER s_mem_initializer("KHD");

void (*s_observer)(CDB_ATOM_NETLIST*) = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) CDB_ATOM_NETLIST* khd_root_netlist_factory() {
    CDB_ATOM_NETLIST* netlist = khd_get_current_root_netlist();
    if (s_observer != nullptr) s_observer(netlist);
    return netlist;
}

extern "C" __attribute__((visibility("default"))) void khd_root_netlist_factory_set_observer(
    void (*observer)(CDB_ATOM_NETLIST*)) {
    s_observer = observer;
}
