// Netlist fingerprints: the largest atom id of a netlist walk, and the
// netlist cookie.
//
// The cookie reduces the atoms that a walk of a netlist yields (in a given
// traversal style) to one 64-bit number that depends on their ids, basic
// kinds, names and locations and on the port types, names, slot positions and
// sources of their terminals. It is exported for callers that compare
// netlists across runs, so its recipe is fixed bit for bit:
//
//   for each id from 0 to the largest id, with weight w = id + 1:
//     no atom with the id:  C += w                 (unless atom ids are ignored)
//     an atom:              h  = (kind + 1) * (name(atom name) + 1)
//                           h *= location index + 1           (when it has a location)
//                           p  = 2, counted up per terminal
//                           h += name(output name) * output port type * p        (outputs, slot order)
//                           h += input usage * p * (name(source output name) + 1) (inputs, slot order; 0 without source)
//                           C += h * w      (with atom ids ignored: h * K, K the atom's rank 1, 2, ...)
//
// name(x) is x itself, or, with names ignored, the order in which x first
// appeared (0, 1, 2, ...). The two settings, read once per process at the
// first computation:
//   cdb_netlist_cookie_ignore_atom_ids  (off)  rank instead of id; gaps do not count
//   cdb_netlist_cookie_ignore_name_ids  (off)  names by order of first appearance
//
//     const std::uint64_t cookie = cdb_get_atom_netlist_cookie(&netlist, CDB_TRAVERSE::FLATTEN);
//
// The cookie orders atoms through a dense vector indexed by atom id: ids are
// compared as signed values, so meeting an id of 2^31 or more is an internal
// error, as are two atoms of one walk sharing an id and a null netlist.
#pragma once

#include <cstdint>

#include "db/cdb_atom/cdb_atom_fwd.h"

// The largest atom id among the atoms the atom iterator yields for `netlist`
// in `traverse` style; -1 when it yields none.
std::int32_t cdb_get_max_atom_id_from_atom_netlist(const CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE traverse);

// The cookie of the atoms the same walk yields; 0 when it yields none.
std::uint64_t cdb_get_atom_netlist_cookie(const CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE traverse);
