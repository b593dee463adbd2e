// Crossing hierarchy boundaries: the predicate that tells hierarchy atoms
// (boundary ports and boxes) from the others, the equivalence between a
// terminal on one side of a blackbox boundary and the terminal on the other
// side, on which every FLATTEN walk is built, and the source walks and the
// boundary check built on it.
//
// A blackbox atom (cdb_atom_blackbox.h) links a child netlist; inside it
// each blackbox port is a boundary-port atom (cdb_atom_boundary_port.h)
// whose instance unit name is the port name. A signal that crosses the
// boundary is two local connections joined by that name:
//
//   blackbox input  "p"  <->  output terminal (DB_OPORT_DATAOUT, 0) of port "p"
//   blackbox output "q"  <->  input terminal  (DB_IPORT_DATAIN, 0)  of port "q"
//
// Each equivalence query crosses exactly one boundary, down through a
// blackbox or up through a boundary port; a missing link (no child netlist,
// no port of that name, no parent blackbox) answers null:
//
//     CDB_ATOM_OTERM* inside = cdb_hier_get_equivalent_oterm(bb_input);   // port "p"'s output
//     CDB_ATOM_ITERM* outside = cdb_hier_get_equivalent_iterm(inside);    // bb_input again
//     CDB_ATOM_OTERM* driver = cdb_hier_get_source_oterm(x_input, false); // across every boundary
//
// With the setting `cdb_limit_to_local_traversal` on (read once per process)
// any equivalence query with a terminal is an internal error, so that no
// walk can leave its netlist.
//
// Queries only read; they may run in several threads on a netlist nobody
// changes.
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"

// True when the atom is a boundary port (asked first) or a box.
bool cdb_is_hierarchical(const CDB_ATOM_NODE* atom);

// The output terminal on the other side of a boundary that carries the
// signal of `iterm`, or null: for a blackbox input, the output terminal of
// the child's boundary port of that port name; for the input terminal of a
// boundary port, the parent blackbox's output of the port's name.
CDB_ATOM_OTERM* cdb_hier_get_equivalent_oterm(const CDB_ATOM_ITERM* iterm);
// The input terminal on the other side of a boundary that carries the signal
// of `oterm`, or null: for a blackbox output, the input terminal of the
// child's boundary port of that port name; for the output terminal of a
// boundary port, the parent blackbox's input of the port's name.
CDB_ATOM_ITERM* cdb_hier_get_equivalent_iterm(const CDB_ATOM_OTERM* oterm);

// The driver of `iterm` across any number of boundaries: each local step
// takes the source in the raw style when `raw` is set, else in the local
// style. The walk ends at the first source that crosses no boundary or, when
// a crossing leads to an undriven terminal, at the crossing's output.
CDB_ATOM_OTERM* cdb_hier_get_source_oterm(const CDB_ATOM_ITERM* iterm, bool raw);
// The same walk, tracing each step at debug level 2 when `verbose` is set. A
// walk that ends on a blackbox output is an internal error, reported after
// the trace has been printed.
CDB_ATOM_OTERM* cdb_hier_get_source_oterm_debug(const CDB_ATOM_ITERM* iterm, bool verbose, bool raw);
// The driver of `iterm` one boundary away: a source on a blackbox output is
// answered by the output terminal of the boundary port behind it, and the
// input terminal of a boundary port driven from outside by the parent's
// driver (or the boundary port behind it).
CDB_ATOM_OTERM* cdb_hier_get_source_oterm_including_bp(const CDB_ATOM_ITERM* iterm, bool raw);

// Dies on the first atom of `netlist` or of a netlist below it whose parent
// netlist is not the netlist it is listed in, and on the first connection
// (raw fanout) from an atom to an atom of another netlist.
void cdb_hier_assert_fanout_respects_boundary_port_boundaries(const CDB_ATOM_NETLIST* netlist);

// The child netlist of a box atom, or null (also for any other atom).
CDB_ATOM_NETLIST* cdb_hier_get_child_netlist(const CDB_ATOM_NODE* atom);

// One step of the depth-first FLATTEN fanout walk: from `candidate` (a member
// of the list headed by `list_source`, or null at its end) on, the first
// member that crosses no boundary and is not virtual. Crossings with fanouts
// are entered; at the end of a list the walk climbs back to the crossing of
// that list's source and goes on after it. Null when the walk runs out.
CDB_ATOM_ITERM* cdb_hier_flatten_next_member(CDB_ATOM_ITERM* candidate, const CDB_ATOM_OTERM* list_source);
