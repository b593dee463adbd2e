/*
 * Restores a segment's trait values in two stages. Construction takes the header from the stream
 * and starts the tracker with it; finalise later has the tracker pull the bulk section through the
 * typed transfers below, then flags the collected objects. Those objects are held as raw pointers,
 * so they must stay alive and in place until finalise has run.
 */
#include "dni/dtrait/dtrait_pdb_input_archive.h"

#include <algorithm>
#include <exception>

#include "platform/pdb/pdb_stl.h"

namespace DTRAIT::DETAIL {

namespace {
constexpr const char* ARCHIVE_UNIT = "h/dni/dtrait/dtrait_pdb_serialisation_archive_sys";
}  // namespace

PDB_INPUT_ARCHIVE::PDB_INPUT_ARCHIVE(TRAIT_TABLE* table, PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment)
    : INPUT_ARCHIVE<PDB_INPUT_ARCHIVE>(table != nullptr ? table : &GLOBAL_TRAIT_TABLE_ACCESSOR::get()), m_pdb(segment) {
    ARCHIVE_HEADER& header = m_tracker.header;
    if (!m_pdb.is_reading()) MSG_INTERNAL_ERROR::report("m_pdb.is_reading()", "CDB_ATOM", ARCHIVE_UNIT, __LINE__);
    deserialise(header.version);
    if (!(header.version <= ARCHIVE_VERSION)) serialisation_fail("header.version <= ARCHIVE_VERSION", __LINE__);
    const std::vector<std::string> value_type_names = std::move(header.value_type_names);
    std::vector<std::string> stored;
    m_pdb.set_member("value", 104);
    stored << m_pdb;
    // Must come before the comparison, which reads one stored name for each expected name and
    // would run past the end of a shorter list. Extra stored names pass: with 7 expected and 9
    // stored, only the first 7 are compared.
    if (!(value_type_names.size() <= stored.size())) {
        serialisation_fail("value_type_names.size() <= header.value_type_names.size()", __LINE__);
    }
    if (!std::equal(value_type_names.begin(), value_type_names.end(), stored.begin())) {
        serialisation_fail(
            "std::equal(value_type_names.begin(), value_type_names.end(), header.value_type_names.begin())", __LINE__);
    }
    header.value_type_names = std::move(stored);
    m_tracker.start();
}

PDB_INPUT_ARCHIVE::~PDB_INPUT_ARCHIVE() {
    if (m_pdb.is_discarding_extensions()) m_tracker.release();
}

void PDB_INPUT_ARCHIVE::finalise() {
    if (m_tracker.impl() == nullptr) serialisation_fail("Tracker has already been finalised!", __LINE__);
    if (m_tracker.header.version > 2) {
        DESERIALISATION_TRACKER_V3_IMPL* impl = m_tracker.v3();
        try {
            impl->bulk_deserialise(table(), *this);
        } catch (...) {
            // The objects get no flag: take back what they were given.
            impl->reset_values(table());
            throw;
        }
        // Flags come last because an object's destructor asks the table to remove its values only
        // when the flag is set; unflagged objects depend on the removal in the handler above.
        for (const READ_OBJECT& read : m_objects_read) read.set_flag(read.object);
    }
    m_tracker.release();
}

void PDB_INPUT_ARCHIVE::deserialise_name_text(std::string& text) {
    m_pdb.set_member("value", 104);
    text << m_pdb;
}

const std::string& PDB_INPUT_ARCHIVE::deserialise_string() {
    m_pdb.set_member("m_string", 108);
    m_string << m_pdb;
    // Refers to the one scratch string, so the next call overwrites the text.
    return m_string;
}

std::span<const unsigned char> PDB_INPUT_ARCHIVE::deserialise_byte_array() {
    m_pdb.set_member("m_byte_array", 113);
    m_byte_array << m_pdb;
    return {m_byte_array.data(), m_byte_array.size()};
}

void PDB_INPUT_ARCHIVE::check_count(std::uint32_t count, std::size_t min_bytes) {
    m_pdb.check_collection_size(count, min_bytes);
}

}  // namespace DTRAIT::DETAIL
