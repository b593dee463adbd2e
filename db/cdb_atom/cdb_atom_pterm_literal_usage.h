// CDB_PTERM_LITERAL_USAGE: one literal of a product term of an atom that
// computes product terms: the input terminal the literal reads and whether
// it reads it inverted. Atoms with product terms hand vectors of vectors of
// these out and take them back (CDB_ATOM_NODE::get_pterm_literal_set); the
// terminal is not owned.
//
//     CDB_PTERM_LITERAL_USAGE literal;
//     literal.m_literal_iterm = iterm;
//     literal.m_inverted = 1;
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/pdb/pdb_fwd.h"

struct CDB_PTERM_LITERAL_USAGE {
    CDB_ATOM_ITERM* m_literal_iterm = nullptr;
    unsigned m_inverted : 1 = 0;

    // The stored form: the terminal as an object reference, then the
    // inversion as a one-bit field (cdb_atom_pdb.cpp).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_PTERM_LITERAL_USAGE> s_thunk;
};
