// Inside the design database: an atom netlist stored as a persistence archive
// (platform/pdb), root class CDB_ATOM_NETLIST. Failures post their error and
// answer false / null.
#pragma once

#include <memory>
#include <string>

class CDB_ATOM_NETLIST;

// Writes `netlist` as "<base_path>.cdb".
bool khd_write_netlist(std::string const& base_path, CDB_ATOM_NETLIST const& netlist);
// Reads "<base_path>.cdb" and finishes the netlist read (id map, next id,
// virtual marks: init_transient_members_after_deserialization); null when it
// cannot be read.
std::unique_ptr<CDB_ATOM_NETLIST> khd_read_netlist(std::string const& base_path);
