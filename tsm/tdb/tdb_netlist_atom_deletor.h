// TDB_NETLIST_ATOM_DELETOR: forgets the routing-hop data a timing netlist
// keeps for atom terminals that are about to disappear or have disappeared:
// the hop trees driven by output terminals, the hops that end at input
// terminals with their slews in every corner, and it tells the hop
// observers. Timing nodes and edges are left to their own deletion.
//
//     TDB_NETLIST_ATOM_DELETOR deletor(&netlist);
//     deletor.delete_tdb_routing_for_atom(atom->get_id());        // before the atom goes
//     deletor.delete_tdb_routing_for_missing_xterms(atom);        // after terminals went
//
// The cell's node lists and node records must still be intact: their
// terminals are the keys of the hop store's maps.
#pragma once

#include "tsm/tdb/tdb_fwd.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CDB_ATOM_NODE;

class TDB_NETLIST_ATOM_DELETOR {
  public:
    explicit TDB_NETLIST_ATOM_DELETOR(TDB_NETLIST* netlist) : m_netlist(netlist) {}

    // The routing that ends at an input terminal (null: nothing).
    void delete_tdb_routing_for_iterm(CDB_ATOM_ITERM* iterm);
    // The routing tree an output terminal drives (null: nothing).
    void delete_tdb_routing_for_oterm(CDB_ATOM_OTERM* oterm);
    // Both, for every terminal node of the atom's cell; nothing without cell.
    void delete_tdb_routing_for_atom(unsigned int atom_id);
    // Both, for the terminals the atom's cell still knows but the atom no longer has.
    void delete_tdb_routing_for_missing_xterms(CDB_ATOM_NODE* atom);

  private:
    TDB_NETLIST* m_netlist;
};
