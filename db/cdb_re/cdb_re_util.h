// Free functions over the routing-element netlist (db/cdb_re/cdb_re_netlist.h):
// creating atom nodes from a location, finding the interconnect that feeds
// the implicit LEIM of an input terminal, and the stitched network of a
// netlist.
//
//     CDB_RE_ATOM* a = cdb_re_create_cdb_re_atom(ff, &dev_location);     // not yet in a netlist
//     const CDB_RE_NODE* wire = cdb_re_find_interconnect_before_implicit_leim(re_iterm);
//     std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(cdb_re_create_stitched_network(&re_netlist));
//
// Failed checks are internal errors (module "CDB_RE"; units
// "db/cdb_re/cdb_re_util" and, for the stitched network, "db/cdb_re/cdb_re_sys").
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_netlist.h"
#include "db/cdb_re/cdb_re_network_sys.h"

// A GID atom for `atom` at `location`, which must be a device location.
CDB_RE_ATOM* cdb_re_create_cdb_re_atom(CDB_ATOM_NODE* atom, const CDB_RE_LOCATION* location);
// The same, answering `re_type` as its routing-element type.
CDB_RE_ATOM* cdb_re_create_typed_cdb_re_atom(CDB_ATOM_NODE* atom, CDB_RE_TYPE re_type, const CDB_RE_LOCATION* location);

// The interconnect upstream of a driven input terminal whose element kind is
// one that feeds an implicit LEIM (43 or 279): the walk starts at the node of
// the terminal's source and follows single inputs back. "Invalid input" for
// an object that is not a driven input terminal; "A suitable interconnect
// could not be found" when the walk meets anything but an interconnect.
CDB_RE_NODE* cdb_re_find_interconnect_before_implicit_leim(CDB_RE_OBJECT* re_iterm);
const CDB_RE_NODE* cdb_re_find_interconnect_before_implicit_leim(const CDB_RE_OBJECT* re_iterm);

// A new stitched network of the netlist: one root per atom output terminal
// with fanout (netlist order, then terminal order), the routing below it in
// fanout order, interconnects by global id and atom input terminals as the
// leaves. Neither sorted nor merged. The caller owns the result.
CDB_RE_STITCHED_NETWORK* cdb_re_create_stitched_network(const CDB_RE_NETLIST* re_netlist);
