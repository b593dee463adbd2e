/*
 * Stores a segment's trait values in two stages: construction writes the version and then the
 * value type names, the order in which the reading archive takes them back, and finalise has the
 * tracker push the bulk section through the typed transfers below.
 */
#include "dni/dtrait/dtrait_pdb_output_archive.h"

#include "platform/pdb/pdb_stl.h"

namespace DTRAIT::DETAIL {

namespace {
constexpr const char* ARCHIVE_UNIT = "h/dni/dtrait/dtrait_pdb_serialisation_archive_sys";
}  // namespace

const PDB_SERIALISATION_THUNK PDB_SERIALISATION_THUNK::s_thunk{};

PDB_OUTPUT_ARCHIVE::PDB_OUTPUT_ARCHIVE(const TRAIT_TABLE* table, PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment)
    : OUTPUT_ARCHIVE<PDB_OUTPUT_ARCHIVE>(table != nullptr ? table : &GLOBAL_TRAIT_TABLE_ACCESSOR::get()),
      m_pdb(segment) {
    if (!m_pdb.is_writing()) {
        // Done before the report, because a report that throws destroys the tracker member during
        // unwinding.
        m_tracker.abandon();
        MSG_INTERNAL_ERROR::report("m_pdb.is_writing()", "CDB_ATOM", ARCHIVE_UNIT, __LINE__);
    }
    ARCHIVE_HEADER header = m_tracker.header();
    serialise(header.version);
    m_pdb.set_member("const_cast<T&>(value)", 56);
    header.value_type_names << m_pdb;
}

PDB_OUTPUT_ARCHIVE::~PDB_OUTPUT_ARCHIVE() {
    if (m_pdb.is_discarding_extensions()) m_tracker.abandon();
}

void PDB_OUTPUT_ARCHIVE::finalise() { m_tracker.bulk_serialise(table(), *this); }

void PDB_OUTPUT_ARCHIVE::serialise_name_text(const std::string& text) {
    m_pdb.set_member("const_cast<T&>(value)", 56);
    const_cast<std::string&>(text) << m_pdb;  // writing only reads the text
}

void PDB_OUTPUT_ARCHIVE::serialise_string(std::string_view text) {
    // The transfer works on a std::string, so the view is copied into a member whose storage later
    // calls can reuse.
    m_string.assign(text.data(), text.size());
    m_pdb.set_member("m_string", 61);
    m_string << m_pdb;
}

void PDB_OUTPUT_ARCHIVE::serialise(const std::span<const unsigned char>& bytes) {
    m_byte_array.assign(bytes.begin(), bytes.end());
    m_pdb.set_member("m_byte_array", 66);
    m_byte_array << m_pdb;
}

}  // namespace DTRAIT::DETAIL
