// libtiming_graph: the timing graph's node and edge operations on the current
// netlist.
//
// Model
// -----
// The library remembers one current netlist, TDB_NODE::get_netlist(): the
// netlist the timing netlist manager (tsm/tdb/tdb_manager.h) last created or
// read back. It learns of each through a creation callback registered at
// load, and of the manager deleting it through a deletion hook that clears
// it. The netlist-free overloads of TDB_NODE and TDB_EDGE (tsm/tdb/tdb_node.h)
// insert the current netlist and, where a corner is needed, its current
// internal corner, fetched anew on every call:
//
//     TDB_MANAGER::get().create_empty_tdb_netlist("top", "", false);
//     TDB_NODE* reg = ...;
//     for (TDB_EDGE_ITER it = reg->begin_clock_edges(); !it.at_end(); ++it)
//         (*it)->set_delay(120, TDB_MAX);          // current corner
//
// An overload called while no netlist is current reports the internal error
// "TDB_NODE::m_netlist" (module "TDBG").
//
// Threads: the current netlist is set in the thread that creates or reads the
// netlist; the overloads are as thread-safe as the operations they forward to.
#pragma once

#include "tsm/tdb/tdb_manager.h"
#include "tsm/tdb/tdb_node.h"

// The current netlist; the internal error "TDB_NODE::m_netlist" when there
// is none.
TDB_NETLIST* tdbg_current_netlist();
// Its current internal corner.
TDB_CORNER* tdbg_current_corner();

// The atom of the cell that holds the node, in the current netlist.
CDB_ATOM_NODE* tdb_get_atom_from_node(const TDB_NODE* node);

// The creation callback of the library: makes each announced netlist current.
class TDBG_NETLIST_CREATE_CALLBACK : public TDB_NETLIST_CREATE_CALLBACK {
  public:
    void netlist_created(TDB_NETLIST* netlist) override;
};
