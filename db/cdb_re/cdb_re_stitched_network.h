// Stitched networks of placed and routed designs.
//
// Model
// =====
// A design's routing is kept as three component networks (crf, blc, fcd:
// KGL::FOREST<int, int> of route-graph ids, db/cdb_re/cdb_re_network.h).
// cdb_re_create_stitched_network puts the atom ports of the netlist at the
// ends of that routing: for every placed atom (location index not negative)
// it asks which routing element each connected input and each output
// touches, through the route information of the current device (from the
// atom's location, the port type and the literal index) and through the
// configuration ports that the port map lists for the terminal, and hands the
// pairs to the network stitcher (db/cdb_re/cdb_re_network_stitcher.h):
//
//     crf   20 ── 21            stitched   O(lcell 3, COMBOUT) ── 20 ── 21 ── 30
//     fcd   21 ── 30                                                        └── I(lcell 8, DATAA)
//
// cdb_re_create_stitched_network_with_hipi then hangs the clock input of
// every HiPI register (a register placed on a routing element: mode 401, its
// location index is that element's gid) below the end of the routing at the
// first clock mux that can clock it.
//
// Usage
// =====
//     std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(
//         cdb_re_create_stitched_network_with_hipi({crf, blc, fcd}, netlist, port_map));
//
// Both functions return a new network that the caller owns; the component
// networks and the netlist are only read. With the setting
// cdb_re_stitched_network_debug on, each run writes its inputs as the dumps
// "cdb_re_create_stitched_network.<run>.-{crf,blc,fcd}.out" and
// "unified_network.out" into the working directory. Failures are internal
// errors (module "CDB_RE"), those of the stitcher and of the node
// constructors, and in the HiPI pass "die_info", "place_info" and "HiPI UTIL
// did not find any clock muxes for hipi at GID <gid>". A HiPI register
// without a clock input (port type 7, literal 0) is skipped with a debug line.
#pragma once

#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "kgl/kgl_fwd.h"

class U2B2_PORT_MAP_INTERFACE;

// The stitched network of `networks` (crf, blc, fcd; a null or missing entry
// counts as an empty network) with the atom ports of `netlist` attached. A
// null netlist attaches no ports; without a port map no configuration ports
// are asked for and outputs are looked up under their own port type and
// literal index.
CDB_RE_STITCHED_NETWORK* cdb_re_create_stitched_network(const std::vector<const KGL::FOREST<int, int>*>& networks,
                                                        const CDB_ATOM_NETLIST* netlist,
                                                        const U2B2_PORT_MAP_INTERFACE* port_map);

// The same with the clock inputs of the HiPI registers added.
CDB_RE_STITCHED_NETWORK* cdb_re_create_stitched_network_with_hipi(
    const std::vector<const KGL::FOREST<int, int>*>& networks, const CDB_ATOM_NETLIST* netlist,
    const U2B2_PORT_MAP_INTERFACE* port_map);
