// The port mapper: how the ports of the atoms grouped into one configuration
// map onto settings of the device configuration model, written into the
// caller's port-map database.
//
//   port_map_timing     timing maps (type 0) of every port, unmaps of unconnected ones
//   register_map        register and data/clock register maps of the ports the tables list
//   port_map_top_level  top-level maps (type 1) of the ports that leave the block, found through
//                       the configuration's routing, the device routing graph or the tables
//
// Every entry point walks the configuration's own atoms in ascending id and,
// per atom, its inputs then its outputs in terminal order. The accessor must
// have been filled by initialize_serial_data. Three settings are read once,
// when the library is loaded: u2b2_generic_force_timing_port_map (unconnected
// ports are mapped too), u2b2_generic_force_top_level_port_map (every port
// needs a top-level map) and u2b2_generic_unfinalize_cga_param_namespace (the
// parameter symbol namespace is reopened during each call).
//
//     U2B2_GENERIC::port_map_timing(&port_maps, config, &chip, accessor);
//     U2B2_GENERIC::register_map(&port_maps, config, &chip, accessor);
//     U2B2_GENERIC::port_map_top_level(&port_maps, config, &chip, accessor, skip_atom, force_out, force_in,
//                                      skip_out, skip_in, true);
//
// Nothing is kept between calls; one thread at a time per accessor.
#pragma once

#include "db/u2b2_generic/u2b2_generic_atom_database.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class DBCM_CHIP;
class U2B2_CONFIG;
class U2B2_PORT_MAP_DB;

namespace U2B2_GENERIC {

using ATOM_PREDICATE = bool (*)(const CDB_ATOM_NODE*);
using OTERM_PREDICATE = bool (*)(const CDB_ATOM_OTERM*);
using ITERM_PREDICATE = bool (*)(const CDB_ATOM_ITERM*);

void port_map_timing(U2B2_PORT_MAP_DB* port_maps, const U2B2_CONFIG* config, const DBCM_CHIP* chip,
                     ATOM_DATABASE_ACCESSOR& accessor);

void register_map(U2B2_PORT_MAP_DB* port_maps, const U2B2_CONFIG* config, const DBCM_CHIP* chip,
                  ATOM_DATABASE_ACCESSOR& accessor);

// `skip_atom`, `skip_out` and `skip_in` true leave an atom or terminal out;
// `force_out` and `force_in` true make a terminal need a top-level map;
// `record` keeps the names found per atom, so that its ports get different
// top-level ports from the routing-graph search.
void port_map_top_level(U2B2_PORT_MAP_DB* port_maps, const U2B2_CONFIG* config, const DBCM_CHIP* chip,
                        ATOM_DATABASE_ACCESSOR& accessor, ATOM_PREDICATE skip_atom, OTERM_PREDICATE force_out,
                        ITERM_PREDICATE force_in, OTERM_PREDICATE skip_out, ITERM_PREDICATE skip_in, bool record);

}  // namespace U2B2_GENERIC
