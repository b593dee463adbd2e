// What the gate-level netlist's stored form needs of the atom netlist: the
// persistence entries of the atom classes that gates link to, and the link
// between an atom output and the gate output it stands for. Installed when
// the library is loaded, removed when it is unloaded
// (platform/sgate/cdb_sgate_pdb.h).
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/cdb_sgate_node.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/sgate/cdb_sgate_pdb.h"

namespace {

CDB_ATOM_OTERM* parent_oterm(const CDB_SGATE_OTERM* gate_output) {
    const CDB_SGATE_NODE* const gate = gate_output != nullptr ? gate_output->get_node() : nullptr;
    const CDB_ATOM_NODE* const atom = gate != nullptr ? gate->get_containing_atom() : nullptr;
    return atom != nullptr ? atom->get_parent_oterm(gate_output) : nullptr;
}

void set_child_output(CDB_ATOM_OTERM* atom_output, CDB_SGATE_OTERM* gate_output) {
    atom_output->set_child_output(gate_output);
}

// The entries' addresses are constant, so the hooks may name them before
// the registration unit has built them.
const CDB_SGATE_ATOM_PDB_HOOKS s_hooks{&CDB_ATOM_NODE::s_thunk, &CDB_ATOM_ITERM::s_thunk, &CDB_ATOM_OTERM::s_thunk,
                                       &parent_oterm, &set_child_output};

struct HOOKS_INSTALLER {
    HOOKS_INSTALLER() { cdb_sgate_set_atom_pdb_hooks(&s_hooks); }
    ~HOOKS_INSTALLER() {
        if (cdb_sgate_get_atom_pdb_hooks() == &s_hooks) cdb_sgate_set_atom_pdb_hooks(nullptr);
    }
};
const HOOKS_INSTALLER s_installer;

}  // namespace
