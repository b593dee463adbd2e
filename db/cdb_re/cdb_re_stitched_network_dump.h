// Readable forms of stitched networks, and small stitched networks for tests.
//
// Labels
// ======
// EXPORT_STITCHED_NETWORK_NODE_FN writes one stitched node as a one-line
// label (no line end):
//
//     Atom: top|u1|reg - iport DB_IPORT_DATAIN[0]          input atom port
//     Atom: top|lut - oport DB_OPORT_COMBOUT[0]            output atom port
//     Atom Id: 42 - iport DB_IPORT_CLK[0]                  port of an atom the netlist does not hold
//     H_WIRE:X1Y0Z0I2::E1_T0 [gid = 2147483668] [uid = 20] routing element
//
// Atom ports are named through a table of the netlist's atoms by id, built
// once when the writer is made (the netlist may be null: then every port is
// labelled by atom id); routing elements through the route information of
// the device's routing graph. A writer is copied by value into a dump and
// owns only its table.
//
// Dumps
// =====
// cdb_re_dump_stitched_network writes a whole network in the forest's text
// form (KGL::export_forest) with those labels, for the current device:
//
//     Num Node IDs: 3
//     Num Nodes: 3
//     Num Roots: 1
//
//     Root #0
//     =======
//     ID 0: Atom Id: 1 - oport DB_OPORT_REGOUT[0]
//     ID 1: LCELL:X0Y0Z0I20 [gid = 2147483668] [uid = 20]
//     ID 2: Atom Id: 2 - iport DB_IPORT_DATAIN[0]
//
// Test networks
// =============
// cdb_re_create_test_stitched_network builds a stitched network from routing
// networks alone: the last decimal digit of a value says which atom ports
// its routing element touches, the value modulo 1000 is the atom id:
//
//     digit  where      ports attached
//     0      anywhere   none
//     1      root       output port DB_OPORT_REGOUT[0] (10)
//     2      leaf       input port DB_IPORT_DATAIN[0] (20)
//     3      leaf       input ports DB_IPORT_DATAIN[0], [1] and [2]
//
//     std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(cdb_re_create_test_stitched_network({101, 5, 202, 5, 303}));
//     // Atom 101 oport -> 101 -> 5 -> {202 -> atom 202 iport, 303 -> atom 303 iports [0..2]}
//
// Errors (internal, module "CDB_RE"): a null device for a writer ("device !=
// nullptr"); in the test builder an atom port where only routing elements
// may be ("node.is_routing_element()") and a digit not allowed at its place
// ("Unexpected classification").
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "kgl/kgl_fwd.h"

class DEV_DEVICE;
class DYGR_ROUTE_INFO;

// The node writer of stitched-network dumps and reports; internal to the library.
class __attribute__((visibility("hidden"))) EXPORT_STITCHED_NETWORK_NODE_FN {
  public:
    // `netlist` may be null; `device` must be set.
    EXPORT_STITCHED_NETWORK_NODE_FN(const CDB_ATOM_NETLIST* netlist, const DEV_DEVICE* device);

    void operator()(std::ostream& os, const CDB_RE_STITCHED_NETWORK& network, int id) const;
    // The label of one node value.
    void write_label(std::ostream& os, const CDB_RE_STITCHED_NETWORK_NODE& node) const;
    // The atom with id `atom_id` in the table; null when there is none.
    const CDB_ATOM_NODE* get_atom(std::uint32_t atom_id) const;

  private:
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    std::vector<const CDB_ATOM_NODE*> m_atoms_by_id;
    int m_max_atom_id = -1;
};

// The short hierarchical path of an atom's instance name ("" without name).
__attribute__((visibility("hidden"))) std::string cdb_re_atom_short_path(const CDB_ATOM_NODE* atom);

// The network in the forest's text form with node labels, for the current
// device; `netlist` may be null.
void cdb_re_dump_stitched_network(const CDB_RE_STITCHED_NETWORK& network, std::ostream& os,
                                  const CDB_ATOM_NETLIST* netlist);
// The same into `file_name`, replaced; a file that cannot be opened gets nothing.
void cdb_re_dump_stitched_network(const CDB_RE_STITCHED_NETWORK& network, const std::string& file_name,
                                  const CDB_ATOM_NETLIST* netlist);

// New stitched networks with atom ports from the value digits (see above);
// the caller owns the result.
CDB_RE_STITCHED_NETWORK* cdb_re_create_test_stitched_network(const std::vector<const KGL::FOREST<int, int>*>& networks);
// From one routing network in the array encoding.
CDB_RE_STITCHED_NETWORK* cdb_re_create_test_stitched_network(const std::vector<int>& array);
// From one routing network per array, in order.
CDB_RE_STITCHED_NETWORK* cdb_re_create_test_stitched_network(const std::vector<std::vector<int>>& arrays);
