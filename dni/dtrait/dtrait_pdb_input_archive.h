// DTRAIT::DETAIL::PDB_INPUT_ARCHIVE: the trait archive that a reading
// persistence segment carries; it hands the stored trait values to the
// objects read from the segment.
//
// Model
// -----
// - Created by the trait step of the first trait-enabled object read
//   (dni/dtrait/dtrait_pdb_archive.h) and attached to the segment under
//   &PDB_SERIALISATION_THUNK::s_thunk. The constructor reads the header
//   there: a version above 3, fewer than the seven value type names or a
//   different one of them is an internal error; versions 0 to 2 are
//   recognised (their tracker takes no trait-enabled object), version 3 is
//   read in bulk.
// - Every trait-enabled object read is collected with collect(type, object):
//   its trait flag is remembered and its key goes to the tracker, in reading
//   order, so positions match the writer's.
// - finalise(), called once by the segment after its last object, reads the
//   bulk section into the table and then sets the trait flag of every object
//   read (also of objects that received no value). When the section turns
//   out damaged, the values already handed over are removed again before the
//   error goes on, so a failed read leaves no values behind.
// - Destroying a reader that was never finalised is an internal error,
//   except while an exception is in flight or while the segment discards the
//   extensions of a failed run.
//
// Every transfer is named "value" (line 104), except the texts of STRING
// values and defaults ("m_string", 108) and byte arrays ("m_byte_array", 113).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dni/dtrait/dtrait_enable.h"
#include "dni/dtrait/dtrait_pdb_output_archive.h"
#include "dni/dtrait/dtrait_serialisation.h"
#include "platform/pdb/pdb_segment.h"

namespace DTRAIT::DETAIL {

class PDB_INPUT_ARCHIVE final : public PDB_USER_CLASS_INFO_BASE, public INPUT_ARCHIVE<PDB_INPUT_ARCHIVE> {
  public:
    // `table` null: the process-wide table. Reads the header; the segment must be reading.
    PDB_INPUT_ARCHIVE(TRAIT_TABLE* table, PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    ~PDB_INPUT_ARCHIVE() override;

    // Collects one object read: its trait flag is set by finalise.
    template <typename T>
    void collect(BASIC_ENABLE<T>& object) {
        ENABLE_BASE<T>& base = object;
        m_objects_read.push_back(READ_OBJECT{&base, &set_flag_of<T>});
        m_tracker.mark_for_bulk_deserialisation(KTL::CTTI::type_id<T>(), object.trait_key());
    }

    // Reads the bulk section and sets the trait flags.
    void finalise() override;

    DESERIALISATION_TRACKER& tracker() { return m_tracker; }
    std::size_t objects_read() const { return m_objects_read.size(); }

    // ---- the typed transfers the tracker reads through
    template <typename T>
    void deserialise(T& value) {
        m_pdb.set_member("value", 104);
        m_pdb.xfr(value);
    }
    void deserialise_name_text(std::string& text);
    // The text of a STRING value or default, in the archive's scratch text.
    const std::string& deserialise_string();
    // A byte array, in the archive's scratch vector.
    std::span<const unsigned char> deserialise_byte_array();
    // Refuses a count of records of at least `min_bytes` bytes each that the
    // rest of the stream cannot hold.
    void check_count(std::uint32_t count, std::size_t min_bytes);

  private:
    // An object read: its trait-enabling part and how to set its flag.
    struct READ_OBJECT {
        void* object;
        void (*set_flag)(void*);
    };
    template <typename T>
    static void set_flag_of(void* object) {
        static_cast<ENABLE_BASE<T>*>(object)->set_trait_flag();
    }

    std::vector<READ_OBJECT> m_objects_read;
    PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& m_pdb;
    DESERIALISATION_TRACKER m_tracker;
    std::string m_string;
    std::vector<unsigned char> m_byte_array;
};

}  // namespace DTRAIT::DETAIL
