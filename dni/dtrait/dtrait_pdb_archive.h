// The trait step of the atom serialisers: ties a trait-enabled object (an
// atom, an input terminal, an output terminal) to the trait archive of the
// persistence segment it is written to or read from. The archive stores and
// restores the object's trait values in bulk after the segment's last object.
//
// Usage, as the first step of a trait-enabled class's serialiser:
//
//     void CDB_ATOM_ITERM::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
//         DTRAIT::DETAIL::pdb_trait_step<CDB_ATOM_ITERM>(segment, *this);
//         ...
//     }
//
// For atoms the object handed over is the atom's DTRAIT::BASIC_ENABLE<CDB_ATOM_NODE>
// part, and T is always the trait-enabled class itself, never a subclass.
#pragma once

#include "dni/dtrait/dtrait_enable.h"
#include "platform/pdb/pdb_segment.h"

namespace DTRAIT::DETAIL {

// Writing: collects the object in the segment's output trait archive (created
// and attached on the first call for the segment). Reading: collects the
// object in the segment's input trait archive, which hands it its stored
// values when the segment has been read.
template <typename T>
void pdb_trait_step(PDB_BASE_SEGMENT& segment, BASIC_ENABLE<T>& object) {
    // Placeholder until the trait archive lands: no trait values are stored.
    (void)segment;
    (void)object;
}

}  // namespace DTRAIT::DETAIL
