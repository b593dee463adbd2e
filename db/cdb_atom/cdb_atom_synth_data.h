// The synthesis-data record of an atom output terminal.
//
// An output terminal creates it on demand (CDB_ATOM_OTERM::create_synth_data,
// set_child_output) and owns it. Its main field is the child output: the
// output of a synthesis gate inside the atom that this atom output stands
// for. The flag word carries the dynamic flags that a netlist sets and clears
// over all of its outputs at once; the delays are the only persisted fields.
#pragma once

#include <cstdint>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/pdb/pdb_fwd.h"

struct CDB_ATOM_SYNTH_DATA {
    CDB_SGATE_OTERM* m_child_output = nullptr;  // not owned
    std::uint32_t m_words[3] = {0, 0, 0};       // kept and copied, read by nobody here
    std::uint32_t m_dyn_flags = 0;              // dynamic flag bits of the output
    std::uint32_t m_fanin_delay = 0;
    std::uint32_t m_fanout_delay = 0;

    // Copies every field of `other`.
    void copy_from(const CDB_ATOM_SYNTH_DATA* other) { *this = *other; }

    // The stored form: the two delays only; a record read back keeps its
    // constructed values for the rest (cdb_atom_pdb.cpp).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_SYNTH_DATA> s_thunk;
};
