// DTRAIT::DETAIL::PDB_OUTPUT_ARCHIVE: the trait archive that a writing
// persistence segment carries, which stores the trait values of the
// segment's trait-enabled objects in bulk after the segment's last object.
//
// Model
// -----
// - Created by the trait step of the first trait-enabled object written
//   (dni/dtrait/dtrait_pdb_archive.h), which attaches it to the segment under
//   the key &PDB_SERIALISATION_THUNK::s_thunk. The constructor writes the
//   archive header there, inside that object's record.
// - Every trait-enabled object written is collected with
//   tracker().mark_for_bulk_serialisation(type identity, object key).
// - The segment calls finalise() once after its last object: the bulk
//   section (see dni/dtrait/dtrait_serialisation.h), then destroys the archive.
// - Destroying an archive that was never finalised is an internal error,
//   except while an exception is in flight or while the segment discards the
//   extensions of a failed run.
//
// Every transfer is named "const_cast<T&>(value)" (line 56), except the texts
// of STRING values and defaults ("m_string", 61) and byte arrays
// ("m_byte_array", 66).
//
//     auto* archive = new DTRAIT::DETAIL::PDB_OUTPUT_ARCHIVE(nullptr, segment);  // the process-wide table
//     segment.attach_user_class_info(&DTRAIT::DETAIL::PDB_SERIALISATION_THUNK::s_thunk, archive);
//     archive->tracker().mark_for_bulk_serialisation(KTL::CTTI::type_id<CDB_ATOM_ITERM>(), iterm_key);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dni/dtrait/dtrait_serialisation.h"
#include "platform/pdb/pdb_segment.h"

namespace DTRAIT::DETAIL {

// The key under which a segment keeps its trait archive.
struct PDB_SERIALISATION_THUNK {
    static const PDB_SERIALISATION_THUNK s_thunk;
};

class PDB_OUTPUT_ARCHIVE final : public PDB_USER_CLASS_INFO_BASE, public OUTPUT_ARCHIVE<PDB_OUTPUT_ARCHIVE> {
  public:
    // `table` null: the process-wide table. The segment must be writing.
    PDB_OUTPUT_ARCHIVE(const TRAIT_TABLE* table, PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    ~PDB_OUTPUT_ARCHIVE() override;

    // Writes the bulk section.
    void finalise() override;

    SERIALISATION_TRACKER& tracker() { return m_tracker; }

    // ---- the typed transfers the tracker writes through
    template <typename T>
    void serialise(T value) {
        m_pdb.set_member("const_cast<T&>(value)", 56);
        m_pdb.xfr(value);
    }
    // A group or base-name text.
    void serialise_name_text(const std::string& text);
    // The text of a STRING value or default.
    void serialise_string(std::string_view text);
    // A byte array, in the byte-collection form.
    void serialise(const std::span<const unsigned char>& bytes);

  private:
    PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& m_pdb;
    SERIALISATION_TRACKER m_tracker;
    std::string m_string;
    std::vector<unsigned char> m_byte_array;
};

}  // namespace DTRAIT::DETAIL
