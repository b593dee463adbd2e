// Debug dumps of atom netlists: the free function that lists a netlist's id
// map. The dumps of atoms, terminals and netlists are members of their
// classes (ddump, dump_node, dump_expr, dump_iterm, dump_oterm, dump_netlist,
// the dump_graphviz family and the request-driven dump_node_and_recurse);
// the request record CDB_DUMP_STRUCT is in platform/dump/dump.h.
//
//     std::ostringstream os;
//     netlist.ddump(os, 3, 0);                       // netlist, atoms, terminals
//     dump_id_atom_map(os, &id_map, 10);             // at most 10 entries
#pragma once

#include <iosfwd>

#include "db/cdb_atom/cdb_atom_netlist_core.h"
#include "platform/dump/dump.h"

// "Number of elements: <n>" and one line per entry, at most `max_entries`,
// in the map's iteration order; "map is nullptr!" for a null map.
void dump_id_atom_map(std::ostream& os, const CDB_ATOM_NETLIST::ID_ATOM_MAP* map, unsigned long max_entries);
// To standard output, every entry.
void dump_id_atom_map(const CDB_ATOM_NETLIST::ID_ATOM_MAP* map);
