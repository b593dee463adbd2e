// Node and port queries of a routing-element netlist for Tcl commands.
//
// A script names a node by its number and a port by its position among the
// node's input or output terminals. Numbering a netlist fills one
// process-wide node table (position k holds the node numbered k) and a map
// from node to number; only one netlist is numbered at a time, and numbering
// another replaces both. The nodes are not owned.
//
//     cdb_re_get_re_nodes(netlist, interp);                               // "{0} {1} {2} "
//     cdb_re_get_re_node_info("iports", "1", interp);                     // "{0} {2} "
//     cdb_re_get_re_iport_info("fanin", "1", "0", interp);                // "{ {0} {0} } "
//     cdb_re_get_re_oport_info("fanout", "0", "", interp);                // port "" is port 0
//
// Outputs are Tcl lists: a list item is "{N} ", a pair item "{ {A} {B} } ".
// Every output is appended to the interpreter's result, except the answer of
// "atom_node", which replaces it. The queries answer 0 (TCL_OK) or, for a
// text that names no node or port and for an unknown key, 1 with no text of
// their own (a number the Tcl parser rejects leaves the parser's message).
// Keys are compared case-insensitively.
//
// A numbering holds until the next one: it is not updated when the netlist
// changes, except that a deleted node leaves the table (its positions then
// name no node and its number is gone); the other nodes keep their numbers.
//
// The table is process-wide and unlocked: queries run in the interpreter's
// thread, one at a time.
#pragma once

#include <string>

#include "db/cdb_re/cdb_re_fwd.h"

struct Tcl_Interp;

// Numbers the netlist's nodes in list order, skipping empty places; a node
// listed twice keeps its first number but holds both positions.
void cdb_re_initialize_re_arrays(CDB_RE_NETLIST* re_netlist);
// Numbers the netlist, then appends one list item per numbered node, in the
// order of the nodes' identities (not of their numbers). Answers 0.
int cdb_re_get_re_nodes(CDB_RE_NETLIST* re_netlist, Tcl_Interp* interp);
// The node's number in decimal; empty when the node is not numbered.
std::string cdb_get_re_node_id(const CDB_RE_NODE* re_node);

// Node keys: "location", "type", "is_src_or_dst", "iports", "oports", "atom_node".
int cdb_re_get_re_node_info(const char* key, const char* node_text, Tcl_Interp* interp);
// Input-port keys: "fanin", "atom_iport".
int cdb_re_get_re_iport_info(const char* key, const char* node_text, const char* port_text, Tcl_Interp* interp);
// Output-port keys: "fanout", "atom_oport".
int cdb_re_get_re_oport_info(const char* key, const char* node_text, const char* port_text, Tcl_Interp* interp);

// Called by the node's destructor: drops the node's positions and number.
void cdb_re_tcl_forget_node(const CDB_RE_NODE* re_node) noexcept;
