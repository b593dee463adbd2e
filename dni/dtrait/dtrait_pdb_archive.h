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
#include "dni/dtrait/dtrait_pdb_input_archive.h"
#include "dni/dtrait/dtrait_pdb_output_archive.h"
#include "platform/gen/ktl_ctti.h"
#include "platform/pdb/pdb_segment.h"

namespace DTRAIT::DETAIL {

// Writing: collects the object in the segment's output trait archive (created
// and attached on the first call for the segment). Reading: collects the
// object in the segment's input trait archive, which hands it its stored
// values when the segment has been read.
template <typename T>
void pdb_trait_step(PDB_BASE_SEGMENT& segment, BASIC_ENABLE<T>& object) {
    const void* const key = &PDB_SERIALISATION_THUNK::s_thunk;
    PDB_USER_CLASS_INFO_BASE* attached = segment.find_user_class_info(key);
    if (segment.is_writing()) {
        auto* archive = static_cast<PDB_OUTPUT_ARCHIVE*>(attached);
        if (archive == nullptr) {
            archive = new PDB_OUTPUT_ARCHIVE(nullptr, segment.as<PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>>());
            segment.attach_user_class_info(key, archive);
        }
        archive->tracker().mark_for_bulk_serialisation(KTL::CTTI::type_id<T>(), object.trait_key());
    } else {
        auto* archive = static_cast<PDB_INPUT_ARCHIVE*>(attached);
        if (archive == nullptr) {
            archive = new PDB_INPUT_ARCHIVE(nullptr, segment.as<PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>>());
            segment.attach_user_class_info(key, archive);
        }
        archive->collect(object);
    }
}

}  // namespace DTRAIT::DETAIL
