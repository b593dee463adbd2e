// Atom queries of the scripting layer, and the port index of atom terminals.
//
// A Tcl command first lists the atoms of a netlist, which fills one
// process-wide atom array indexed by atom id and writes the ids; then it asks
// for one property at a time by atom id, port position and key. Every answer
// is Tcl list text written into the interpreter's result; every call returns
// TCL_OK (0), or TCL_ERROR (1) for a refused query (unknown id, port or key),
// which writes nothing of its own.
//
//     cdb_atom_get_atom_nodes(&netlist, interp, false);           // "{3} {4} {7} "
//     cdb_atom_get_atom_node_info(part, "type", "4", interp);     // "jadeon_lcell_comb"
//     cdb_atom_get_atom_iport_info("fanin", "4", "0", interp);    // "{ {3} {0} } "
//     cdb_atom_get_atom_oport_info("fanout", "3", "", interp);    // "{ {4} {0} } { {7} {1} } "
//
// Answers are appended to the result, except the node key "name" and the
// output key "timing_node", which replace it. Keys match in any case. Atom ids
// come from the last listing; an atom that has been removed from its netlist,
// or whose netlist has been deleted, since then is refused as unknown. After
// changing a netlist, list it again before querying.
//
// The port position of a query is the raw slot of the terminal in its atom
// (empty slots counted). The port index that answers write is the terminal's
// place among the atom's non-empty slots (cdb_atom_get_port_index); the two
// agree on atoms without empty slots.
//
// The array has no lock: listing and querying run on the interpreter's thread.
#pragma once

#include <string>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/dev/dev_fwd.h"

struct Tcl_Interp;

// The number of non-empty slots before the terminal's slot in its atom's
// input (output) slots. Internal errors: "iterm != 0" ("oterm != 0"), "atom != 0",
// "Dangling ITERM" ("Dangling OTERM") when the atom does not hold the terminal.
int cdb_atom_get_port_index(const CDB_ATOM_ITERM* iterm);
int cdb_atom_get_port_index(const CDB_ATOM_OTERM* oterm);

// Rebuilds the atom array from `netlist` and the child netlists below its
// blackboxes, and appends "{id} " for each atom that is neither a blackbox nor
// a boundary port (virtual atoms only with `include_virtual`). Returns 0.
int cdb_atom_get_atom_nodes(CDB_ATOM_NETLIST* netlist, Tcl_Interp* interp, bool include_virtual);

// Node keys: "name", "location" (needs a part with a location translator),
// "type", "iports", "oports", "is_virtual_io", "is_ram"; "re_node" is refused.
int cdb_atom_get_atom_node_info(DEV_PART_ENUM part, const std::string& key, const std::string& atom_id,
                                Tcl_Interp* interp);
// Input-port keys: "fanin", "type", "is_inverted", "is_global", "is_row_global",
// "is_logical_vcc", "is_logical_gnd"; "re_iport" is refused. An empty port
// text is position 0.
int cdb_atom_get_atom_iport_info(const std::string& key, const std::string& atom_id, const std::string& port,
                                 Tcl_Interp* interp);
// Output-port keys: "fanout", "type", "name", "timing_node", "is_registered",
// "is_inverted", "is_global", "is_row_global", "is_auto_global", "lutmask";
// "re_oport" is refused. An empty port text is position 0.
int cdb_atom_get_atom_oport_info(const std::string& key, const std::string& atom_id, const std::string& port,
                                 Tcl_Interp* interp);
