// Free helpers of the timing netlist for the suite's timing tools: port-type
// names, the atom of a timing node, the location text of a timing node, the
// debug name of a device element kind.
//
//     const CDB_ATOM_NODE* atom = tdb_get_atom_from_node(&netlist, node);   // null: no cell or no atom
//     std::string where;
//     tdb_get_location_string(&netlist, node, where, false);             // "LCELL_17", "Boundary Port", "N/A_..."
#pragma once

#include "platform/dev/dev_fwd.h"
// dstr_get_debug_string of an element kind, which the node texts use.
#include "platform/dev/dstr.h"
#include "platform/dev/wys_info.h"
#include "tsm/tdb/tdb_fwd.h"

#include <string>

class CDB_ATOM_NODE;

const char* tdb_get_port_type_string(DB_INPUT_PORT_TYPE type);
const char* tdb_get_port_type_string(DB_OUTPUT_PORT_TYPE type);
const char* tdb_get_port_type_string(DB_BURIED_PORT_TYPE type);

// The atom of the node's cell record; none when the node has no cell.
CDB_ATOM_NODE* tdb_get_atom_from_node(const TDB_NETLIST* netlist, const TDB_NODE* node);

// Replaces `text` with the placement or routing location of the node, or
// with one of "N/A_IE", "N/A_NO_INAME", "N/A_NO_SYNTH_INAME",
// "N/A_NO_SYNTH_NODE", "N/A_NO_LOC_DEV" naming what is missing.
void tdb_get_location_string(const TDB_NETLIST* netlist, const TDB_NODE* node, std::string& text, bool flag);
