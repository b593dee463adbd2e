// The gate-level netlist as the atom netlist sees it: synthesis gates inside
// atoms (CDB_SGATE_NODE), their inputs (CDB_SGATE_ITERM) and outputs
// (CDB_SGATE_OTERM), from the gate-level component (platform/sgate).
//
// An atom owns the gates of its gate list and deletes them with their
// virtual destructor; each atom output may name the gate output it stands
// for (its child output, cdb_atom_synth_data.h), and each gate input the atom
// input it stands for (its parent input). The gate-level component reaches
// atoms through the callback this library installs at load
// (cdb_atom_sgate_callback.h). Atoms in atom-info mode, which keep their own
// names, have no gates at all.
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/sgate/cdb_sgate_node.h"
