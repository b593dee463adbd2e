// Settings of the atom netlist read once when the library is loaded.
//
// A setting changed after load does not change these answers; tests of the
// non-default values run in a process of their own with a settings file
// (DD_SETTINGS_FILE).
#pragma once

// get_port_type_linear_search (default on): lookups by port type may scan
// small terminal arrays linearly.
bool cdb_atom_linear_port_type_search_enabled();
// get_port_type_max_size_for_linear_search (default 16): the largest array
// scanned linearly.
unsigned cdb_atom_linear_port_type_search_max_size();
// cdb_verbose (default off): debug lines of atom creation and id changes.
bool cdb_atom_verbose();
// cdb_atom_placement_log (default off): the placement change log.
bool cdb_atom_placement_log_enabled();
// cdb_enable_multi_netlist_duplicate_nodes (default on).
bool cdb_atom_multi_netlist_duplicate_nodes_enabled();
