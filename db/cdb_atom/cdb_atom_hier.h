// Crossing hierarchy boundaries: the predicate that tells hierarchy atoms
// (boundary ports and boxes) from the others, and the equivalence between a
// terminal on one side of a blackbox boundary and the terminal on the other
// side, on which every FLATTEN walk is built.
//
// A blackbox atom links a child netlist; inside it each blackbox port is a
// boundary-port atom. Until the equivalence across a boundary is built no
// terminal has one, so the equivalence queries answer null and the FLATTEN
// walks see only local connections.
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"

// True when the atom is a boundary port (asked first) or a box.
bool cdb_is_hierarchical(const CDB_ATOM_NODE* atom);

// The output terminal on the other side of a boundary that carries the
// signal of `iterm`, or null. With `cdb_limit_to_local_traversal` on, any
// query with a terminal is an internal error.
CDB_ATOM_OTERM* cdb_hier_get_equivalent_oterm(const CDB_ATOM_ITERM* iterm);
// The input terminal on the other side of a boundary that carries the signal
// of `oterm`, or null.
CDB_ATOM_ITERM* cdb_hier_get_equivalent_iterm(const CDB_ATOM_OTERM* oterm);

// The child netlist of a box atom, or null (also for any other atom).
CDB_ATOM_NETLIST* cdb_hier_get_child_netlist(const CDB_ATOM_NODE* atom);

// One step of the depth-first FLATTEN fanout walk: from `candidate` (a member
// of the list headed by `list_source`, or null at its end) on, the first
// member that crosses no boundary and is not virtual. Crossings with fanouts
// are entered; at the end of a list the walk climbs back to the crossing of
// that list's source and goes on after it. Null when the walk runs out.
CDB_ATOM_ITERM* cdb_hier_flatten_next_member(CDB_ATOM_ITERM* candidate, const CDB_ATOM_OTERM* list_source);
