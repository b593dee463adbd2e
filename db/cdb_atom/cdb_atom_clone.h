// Cloning and copying atoms.
//
// An atom class makes its clone with clone_node: it allocates a new atom of
// its own class and hands it to initialize_clone, which turns the new atom
// into a copy of the master:
//   - the atom's flags, fixed slot counts, virtual flag, location, the eight
//     setting bits, name id, atom bits and A2C counts;
//   - a fresh set of terminals, each in the same slot as the master's (null
//     slots stay null), with the master terminals' settings. The clone type
//     decides the inputs: 1 (CLONE_TYPE_CONNECT_INPUTS) connects each copy
//     to the raw source of its master input, 2 (CLONE_TYPE_UNCONNECTED_INPUTS)
//     leaves it without source, any other value leaves the clone's inputs as
//     they were. Outputs are always rebuilt and drive nothing;
//   - the synthesis gates (gate-backed atoms only) with their inner connections;
//   - the trait values, and a place in every constraint slot of the current
//     store that holds the master (the atom) or a master terminal (its copy).
// The clone has no parent netlist until its caller adds it. The naming mode
// is not copied: clone_atom_info switches the clone to atom-info mode when
// the master is in it.
//
//     CDB_ATOM_NODE* clone = nullptr;
//     master->clone_node(nullptr, &clone, CDB_NET_NODE::CLONE_TYPE_CONNECT_INPUTS);
//     netlist.add_node(clone);
//
// copy_node makes a named copy of an atom-info atom inside the master's
// netlist ("<name>~copy"); outputs that carried the atom's own name carry the
// copy's name.
//
// The current clone map is a process-wide pointer to a caller-owned map from
// master atom to clone, for the duplication code of the tool; the library
// only reads it (CDB_ATOM_NODE::get_current_clone):
//
//     CDB_ATOM_CLONE_MAP clones;
//     clones.insert_impl(master, clone);
//     cdb_atom_set_current_clone_map(&clones);
//     assert(CDB_ATOM_NODE::get_current_clone(master) == clone);
//     cdb_atom_set_current_clone_map(nullptr);   // before `clones` goes away
//
// Errors are fatal internal errors (cdb_atom_check.h); nothing is rolled back
// after one. Threads: none; cloning runs on atoms nobody else changes.
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "ktl/ktl_hash_lite_sys.h"

using CDB_ATOM_CLONE_MAP = KTL_HASH_LITE<CDB_ATOM_NODE*, CDB_ATOM_NODE*>;

// Stores `map` (or null) as the current clone map.
void cdb_atom_set_current_clone_map(const CDB_ATOM_CLONE_MAP* map);
