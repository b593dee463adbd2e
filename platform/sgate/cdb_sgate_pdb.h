// The stored form of the gate-level netlist (cdb_sgate_node.h).
//
// Gates, gate inputs and gate outputs are persisted classes of their own
// (entries CDB_SGATE_NODE::s_thunk, CDB_SGATE_ITERM::s_thunk and
// CDB_SGATE_OTERM::s_thunk, module "SGATE"), stored wherever a reference to
// them is stored; an atom stores its gate list as references to its gates
// (db/cdb_atom/cdb_atom_pdb.cpp). Each class has one serialiser for both
// directions; the order below is the format:
//
//   CDB_SGATE_NODE   (class id 0x2B9E6C41, polymorphic)
//     m_type (32-bit), m_containing_atom (reference to an atom), the name id
//     (32-bit, 0 for none), m_tmp_name (bool), m_flags, m_cam_flag (32-bit),
//     m_bit_set (vector of 32-bit words), m_inputs and m_outputs (collections
//     of owned references to the gate's terminals; an empty input slot is a
//     null reference)
//   CDB_SGATE_ITERM  (class id 0x6D1F3A58)
//     m_node, m_parent_input (reference to an atom input), m_source,
//     m_prev_fanout, m_next_fanout (references), m_flags (32-bit),
//     m_connected, m_invert (bool)
//   CDB_SGATE_OTERM  (class id 0x94C20B7E)
//     m_node, m_first_fanout, m_last_fanout (references), the name id
//     (32-bit), m_flags (32-bit), m_invert, m_tmp_name (bool), and the atom
//     output that stands for this gate output (a reference to an atom
//     output, null when none)
//
// Links come back as the objects the reader made for them, so fanout lists
// are whole again without rebuilding. Names are stored by their process-wide
// id and read back through HDB_NAME_MGR::get_iname (no name when that id
// names no live name). A clone link (set_clone) is scratch state of a copier
// and is not stored.
//
// Atoms. This library does not link the atom netlist, so the atom library
// installs, when it is loaded, the persistence entries of the atom classes
// that gates link to and two callbacks for the link between an atom output
// and the gate output it stands for (the atom output's child output, which
// the atom output's own stored form does not hold):
//
//     static const CDB_SGATE_ATOM_PDB_HOOKS s_hooks{&CDB_ATOM_NODE::s_thunk, &CDB_ATOM_ITERM::s_thunk,
//                                                   &CDB_ATOM_OTERM::s_thunk, &parent_oterm, &set_child_output};
//     cdb_sgate_set_atom_pdb_hooks(&s_hooks);
//
// The gate output stores the atom output found by `parent_oterm`; after the
// read's last record the child outputs are set again with
// `set_child_output`. Without installed hooks only gates without atom links
// can be stored: a gate that links to an atom is a persistence error.
#pragma once

#include "platform/pdb/pdb_fwd.h"

class CDB_ATOM_OTERM;
class CDB_SGATE_OTERM;

struct CDB_SGATE_ATOM_PDB_HOOKS {
    // The entries of the atom base class, the atom input and the atom output.
    const PDB_THUNK_INFO* m_atom_node_thunk = nullptr;
    const PDB_THUNK_INFO* m_atom_iterm_thunk = nullptr;
    const PDB_THUNK_INFO* m_atom_oterm_thunk = nullptr;
    // The output of the gate's containing atom whose child output is
    // `gate_output`, or null.
    CDB_ATOM_OTERM* (*m_parent_oterm)(const CDB_SGATE_OTERM* gate_output) = nullptr;
    // Makes `gate_output` the child output of `atom_output`.
    void (*m_set_child_output)(CDB_ATOM_OTERM* atom_output, CDB_SGATE_OTERM* gate_output) = nullptr;
};

// Installs the hooks (not owned; null uninstalls). Written while libraries
// are loaded and unloaded; reads and writes are atomic.
void cdb_sgate_set_atom_pdb_hooks(const CDB_SGATE_ATOM_PDB_HOOKS* hooks);
const CDB_SGATE_ATOM_PDB_HOOKS* cdb_sgate_get_atom_pdb_hooks();
