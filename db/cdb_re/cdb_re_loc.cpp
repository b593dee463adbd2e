// Locations of routing elements: the coordinate classes, path segments and
// paths, location data and the bitfield, with their stored forms.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_loc_sys.h"
#include "platform/dev/db_bit_setting.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

// Implements a family of location classes behind one interface, in which the base answers a
// neutral value for each coordinate and a derived class supplies the ones it holds. Assignment and
// comparison read the other object through those getters, so objects of different classes can be
// mixed. Metal paths are built from packed one-word segments that store only a length and a
// direction, so positions come from walking the path from its start. Location data is a tagged
// value that is set once, and the bitfield owns a lazily allocated array of bit settings. Each
// stored form uses one operator for reading and writing, so its member order is the format.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_loc"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

}  // namespace

// Rebuilds the calling class's shared name text from its format and returns it.
#define CDB_RE_LOC_NAME(FORMAT, ...)                           \
    static std::string s_name;                                 \
    char buffer[128];                                          \
    std::snprintf(buffer, sizeof buffer, FORMAT, __VA_ARGS__); \
    s_name = buffer;                                           \
    return s_name

// The persistence operations of a location class: serialize forwards to the
// class's stored form.
#define CDB_RE_LOC_PDB_OPS(CLASS)                                                    \
    void CLASS::serialize(PDB_SEGMENT& segment) { *this << segment; }                \
    const PDB_VIRTUAL_THUNK_INFO* CLASS::pdb_thunk_info() const { return &s_thunk; } \
    const void* CLASS::pdb_this_ptr() const { return this; }

// The stored form's opening: the class record and the base part, which
// stores nothing.
#define CDB_RE_LOC_BEGIN(SEGMENT)                      \
    (SEGMENT).begin_object(s_thunk, this);             \
    (SEGMENT).set_member("CDB_RE_LOCATION", __LINE__); \
    CDB_RE_LOCATION::operator<<(SEGMENT)

// ================================================================ CDB_RE_LOCATION

CDB_RE_LOCATION::~CDB_RE_LOCATION() = default;

// Defines serialize, pdb_thunk_info and pdb_this_ptr for the named class. s_thunk is looked up in
// that class's scope, and serialize runs that class's operator<<.
CDB_RE_LOC_PDB_OPS(CDB_RE_LOCATION)

void CDB_RE_LOCATION::operator<<(CDB_RE_LOC_SEGMENT&) {}

// The base has no coordinates to take. Derived versions pull their own fields from the other
// object's getters, so a coordinate the source does not hold arrives as the neutral value below.
void CDB_RE_LOCATION::assign(const CDB_RE_LOCATION&) {}

// Built with plain new; the segment argument is unused here and in the other clone methods of the
// family.
CDB_RE_LOCATION* CDB_RE_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_LOCATION; }

// A setter that a class does not override drops its value silently, so callers can set coordinates
// without knowing which class they hold.
void CDB_RE_LOCATION::set_segment(int) {}
void CDB_RE_LOCATION::set_gol_row(int) {}
void CDB_RE_LOCATION::set_gol_col(int) {}
void CDB_RE_LOCATION::set_row(int) {}
void CDB_RE_LOCATION::set_col(int) {}
void CDB_RE_LOCATION::set_lab(int) {}
void CDB_RE_LOCATION::set_index(int) {}
void CDB_RE_LOCATION::set_global_id(unsigned int) {}
void CDB_RE_LOCATION::set_physical_x(int) {}
void CDB_RE_LOCATION::set_physical_y(int) {}
void CDB_RE_LOCATION::set_port_type(int) {}
void CDB_RE_LOCATION::set_port_offset(int) {}

// The value -1 stands for a coordinate the class does not have; it is also what assign() copies
// and operator== sees from such an object.
int CDB_RE_LOCATION::get_segment() const { return -1; }
int CDB_RE_LOCATION::get_gol_row() const { return -1; }
int CDB_RE_LOCATION::get_gol_col() const { return -1; }
int CDB_RE_LOCATION::get_row() const { return -1; }
int CDB_RE_LOCATION::get_col() const { return -1; }
int CDB_RE_LOCATION::get_lab() const { return -1; }
int CDB_RE_LOCATION::get_index() const { return -1; }
// The id is unsigned, so its absent value is all ones, 4294967295, rather than -1.
unsigned int CDB_RE_LOCATION::get_global_id() const { return ~0u; }
int CDB_RE_LOCATION::get_physical_x() const { return -1; }
int CDB_RE_LOCATION::get_physical_y() const { return -1; }
int CDB_RE_LOCATION::get_port_type() const { return -1; }
// The one neutral answer that is 0: an absent offset cannot be told from a real offset of 0, and
// only the port type of -1 shows that there is no port.
int CDB_RE_LOCATION::get_port_offset() const { return 0; }

// Compares all twelve coordinates through the getters. Derived versions compare only the fields
// they store, so the class of the left operand decides what counts: a row location with row 3 and
// index 5 equals any location answering 3 and 5 for those two, whatever else it holds.
bool CDB_RE_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return get_segment() == other.get_segment() && get_gol_row() == other.get_gol_row() &&
           get_gol_col() == other.get_gol_col() && get_row() == other.get_row() && get_col() == other.get_col() &&
           get_lab() == other.get_lab() && get_index() == other.get_index() &&
           get_global_id() == other.get_global_id() && get_physical_x() == other.get_physical_x() &&
           get_physical_y() == other.get_physical_y() && get_port_type() == other.get_port_type() &&
           get_port_offset() == other.get_port_offset();
}

// The reference form of the object's own class decides.
bool CDB_RE_LOCATION::operator==(const CDB_RE_LOCATION* other) const {
    // A null argument is an internal error here, not simply an unequal location.
    CDB_RE_CHECK(other != nullptr, "other != 0");
    return *this == *other;
}

// Returned by reference, so the empty text has to be a static that outlives the call.
const std::string& CDB_RE_LOCATION::get_location_name() const {
    static const std::string s_empty;
    return s_empty;
}

// The cast methods answer null unless a class overrides its own, so a caller can test the result
// to learn the class, as the path comparison further down does.
CDB_RE_DEV_LOCATION* CDB_RE_LOCATION::cast_to_dev_location() { return nullptr; }
const CDB_RE_DEV_LOCATION* CDB_RE_LOCATION::cast_to_dev_location() const { return nullptr; }
CDB_RE_PHYSICAL_LOCATION* CDB_RE_LOCATION::cast_to_physical_location() { return nullptr; }
const CDB_RE_PHYSICAL_LOCATION* CDB_RE_LOCATION::cast_to_physical_location() const { return nullptr; }
CDB_RE_PHYSICAL_PORT_LOCATION* CDB_RE_LOCATION::cast_to_physical_port_location() { return nullptr; }
const CDB_RE_PHYSICAL_PORT_LOCATION* CDB_RE_LOCATION::cast_to_physical_port_location() const { return nullptr; }
CDB_RE_PHYSICAL_PATH_LOCATION* CDB_RE_LOCATION::cast_to_physical_path_location() { return nullptr; }
const CDB_RE_PHYSICAL_PATH_LOCATION* CDB_RE_LOCATION::cast_to_physical_path_location() const { return nullptr; }

// ================================================================ coordinate classes

// ---------------------------------------------------------------- dedicated
CDB_RE_LOC_PDB_OPS(CDB_RE_DEDICATED_LOCATION)

void CDB_RE_DEDICATED_LOCATION::assign(const CDB_RE_LOCATION& other) { m_index = other.get_index(); }
CDB_RE_LOCATION* CDB_RE_DEDICATED_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_DEDICATED_LOCATION(*this); }
bool CDB_RE_DEDICATED_LOCATION::operator==(const CDB_RE_LOCATION& other) const { return m_index == other.get_index(); }
// The text lives in one static string per method, shared by all objects of the class. The next
// call overwrites it, so a caller that needs two names at once must copy the first.
const std::string& CDB_RE_DEDICATED_LOCATION::get_location_name() const { CDB_RE_LOC_NAME("%d", m_index); }

// The record opens with the class's thunk and the empty base part, then carries the members and is
// closed by end_object; the other location classes follow the same frame.
void CDB_RE_DEDICATED_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_index);
    segment.end_object();
}

// ---------------------------------------------------------------- row
CDB_RE_LOC_PDB_OPS(CDB_RE_ROW_LOCATION)

void CDB_RE_ROW_LOCATION::assign(const CDB_RE_LOCATION& other) {
    // Any location class can be the source; one without a row leaves -1 in m_row.
    m_row = other.get_row();
    m_index = other.get_index();
}
CDB_RE_LOCATION* CDB_RE_ROW_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_ROW_LOCATION(*this); }
bool CDB_RE_ROW_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_row == other.get_row() && m_index == other.get_index();
}
// Row 3 with index 5 reads "R3_5".
const std::string& CDB_RE_ROW_LOCATION::get_location_name() const { CDB_RE_LOC_NAME("R%d_%d", m_row, m_index); }

void CDB_RE_ROW_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_row);
    PDB_XFR_MEMBER(segment, m_index);
    segment.end_object();
}

// ---------------------------------------------------------------- column
CDB_RE_LOC_PDB_OPS(CDB_RE_COLUMN_LOCATION)

void CDB_RE_COLUMN_LOCATION::assign(const CDB_RE_LOCATION& other) {
    // The member is m_column while the interface calls the same coordinate col.
    m_column = other.get_col();
    m_index = other.get_index();
}
CDB_RE_LOCATION* CDB_RE_COLUMN_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_COLUMN_LOCATION(*this); }
bool CDB_RE_COLUMN_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_column == other.get_col() && m_index == other.get_index();
}
// Column 7 with index 5 reads "C7_5".
const std::string& CDB_RE_COLUMN_LOCATION::get_location_name() const { CDB_RE_LOC_NAME("C%d_%d", m_column, m_index); }

void CDB_RE_COLUMN_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_column);
    PDB_XFR_MEMBER(segment, m_index);
    segment.end_object();
}

// ---------------------------------------------------------------- LAB
CDB_RE_LOC_PDB_OPS(CDB_RE_LAB_LOCATION)

void CDB_RE_LAB_LOCATION::assign(const CDB_RE_LOCATION& other) {
    // Four coordinates are taken over, one more than the name shows, so the name alone cannot
    // rebuild this location.
    m_row = other.get_row();
    m_column = other.get_col();
    m_index = other.get_index();
    m_lab = other.get_lab();
}
CDB_RE_LOCATION* CDB_RE_LAB_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_LAB_LOCATION(*this); }
// The LAB number does count here, so two locations can print the same name and still be unequal.
bool CDB_RE_LAB_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_row == other.get_row() && m_column == other.get_col() && m_lab == other.get_lab() &&
           m_index == other.get_index();
}
// The LAB number is not part of the name.
const std::string& CDB_RE_LAB_LOCATION::get_location_name() const {
    // Row 3, column 7 and index 5 read "R3_C7_5" for every LAB number.
    CDB_RE_LOC_NAME("R%d_C%d_%d", m_row, m_column, m_index);
}

// The LAB number is stored after the index, although the comparison looks at it before; the stored
// order has to stay as it is for existing archives to be readable.
void CDB_RE_LAB_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_row);
    PDB_XFR_MEMBER(segment, m_column);
    PDB_XFR_MEMBER(segment, m_index);
    PDB_XFR_MEMBER(segment, m_lab);
    segment.end_object();
}

// ---------------------------------------------------------------- GOL row
CDB_RE_LOC_PDB_OPS(CDB_RE_GOLROW_LOCATION)

void CDB_RE_GOLROW_LOCATION::assign(const CDB_RE_LOCATION& other) {
    m_gol_row = other.get_gol_row();
    m_index = other.get_index();
}
CDB_RE_LOCATION* CDB_RE_GOLROW_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_GOLROW_LOCATION(*this); }
// The ordinary row plays no part: only the GOL row and the index are compared, and a location
// without a GOL row answers -1 for it.
bool CDB_RE_GOLROW_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_gol_row == other.get_gol_row() && m_index == other.get_index();
}
// The prefix GR keeps GOL rows apart from LAB rows: GOL row 1 with index 5 reads "GR1_5", while
// the row class would print "R1_5".
const std::string& CDB_RE_GOLROW_LOCATION::get_location_name() const { CDB_RE_LOC_NAME("GR%d_%d", m_gol_row, m_index); }

void CDB_RE_GOLROW_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_gol_row);
    PDB_XFR_MEMBER(segment, m_index);
    segment.end_object();
}

// ---------------------------------------------------------------- GOL column
CDB_RE_LOC_PDB_OPS(CDB_RE_GOLCOL_LOCATION)

void CDB_RE_GOLCOL_LOCATION::assign(const CDB_RE_LOCATION& other) {
    m_gol_col = other.get_gol_col();
    m_index = other.get_index();
}
CDB_RE_LOCATION* CDB_RE_GOLCOL_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_GOLCOL_LOCATION(*this); }
bool CDB_RE_GOLCOL_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_gol_col == other.get_gol_col() && m_index == other.get_index();
}
// Follows the same pattern with GC for the GOL column, as in "GC2_5".
const std::string& CDB_RE_GOLCOL_LOCATION::get_location_name() const { CDB_RE_LOC_NAME("GC%d_%d", m_gol_col, m_index); }

void CDB_RE_GOLCOL_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_gol_col);
    PDB_XFR_MEMBER(segment, m_index);
    segment.end_object();
}

// ---------------------------------------------------------------- GOL column and LAB column
CDB_RE_LOC_PDB_OPS(CDB_RE_GOL_LABCOL_LOCATION)

void CDB_RE_GOL_LABCOL_LOCATION::assign(const CDB_RE_LOCATION& other) {
    // Holds a column on two scales, the GOL column and the LAB column; they come from different
    // getters and must not be exchanged.
    m_gol_col = other.get_gol_col();
    m_column = other.get_col();
    m_index = other.get_index();
}
CDB_RE_LOCATION* CDB_RE_GOL_LABCOL_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_GOL_LABCOL_LOCATION(*this); }
bool CDB_RE_GOL_LABCOL_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_gol_col == other.get_gol_col() && m_column == other.get_col() && m_index == other.get_index();
}
const std::string& CDB_RE_GOL_LABCOL_LOCATION::get_location_name() const {
    // GOL column 2, column 7 and index 5 read "GC2_C7_5".
    CDB_RE_LOC_NAME("GC%d_C%d_%d", m_gol_col, m_column, m_index);
}

void CDB_RE_GOL_LABCOL_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_gol_col);
    PDB_XFR_MEMBER(segment, m_column);
    PDB_XFR_MEMBER(segment, m_index);
    segment.end_object();
}

// ---------------------------------------------------------------- GOL
CDB_RE_LOC_PDB_OPS(CDB_RE_GOL_LOCATION)

void CDB_RE_GOL_LOCATION::assign(const CDB_RE_LOCATION& other) {
    m_gol_row = other.get_gol_row();
    m_gol_col = other.get_gol_col();
    m_index = other.get_index();
}
CDB_RE_LOCATION* CDB_RE_GOL_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_GOL_LOCATION(*this); }
// A GOL row location and a GOL column location each miss one of these two coordinates and answer
// -1 for it, so they match only when this object holds -1 there as well.
bool CDB_RE_GOL_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_gol_row == other.get_gol_row() && m_gol_col == other.get_gol_col() && m_index == other.get_index();
}
const std::string& CDB_RE_GOL_LOCATION::get_location_name() const {
    // GOL row 1, GOL column 2 and index 5 read "GR1_GC2_5".
    CDB_RE_LOC_NAME("GR%d_GC%d_%d", m_gol_row, m_gol_col, m_index);
}

void CDB_RE_GOL_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_gol_row);
    PDB_XFR_MEMBER(segment, m_gol_col);
    PDB_XFR_MEMBER(segment, m_index);
    segment.end_object();
}

// ---------------------------------------------------------------- GOL LAB
CDB_RE_LOC_PDB_OPS(CDB_RE_GOLLAB_LOCATION)

void CDB_RE_GOLLAB_LOCATION::assign(const CDB_RE_LOCATION& other) {
    // Takes the GOL position, the column within it and the LAB number. There is no ordinary row
    // among the members, so a source's row is lost.
    m_gol_row = other.get_gol_row();
    m_gol_col = other.get_gol_col();
    m_column = other.get_col();
    m_index = other.get_index();
    m_lab = other.get_lab();
}
CDB_RE_LOCATION* CDB_RE_GOLLAB_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_GOLLAB_LOCATION(*this); }
// As with the plain LAB location, the LAB number takes part in the comparison but not in the name.
bool CDB_RE_GOLLAB_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_gol_row == other.get_gol_row() && m_gol_col == other.get_gol_col() && m_column == other.get_col() &&
           m_lab == other.get_lab() && m_index == other.get_index();
}
const std::string& CDB_RE_GOLLAB_LOCATION::get_location_name() const {
    // GOL row 1, GOL column 2, column 7 and index 5 read "GR1_GC2_C7_5".
    CDB_RE_LOC_NAME("GR%d_GC%d_C%d_%d", m_gol_row, m_gol_col, m_column, m_index);
}

void CDB_RE_GOLLAB_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_gol_row);
    PDB_XFR_MEMBER(segment, m_gol_col);
    PDB_XFR_MEMBER(segment, m_column);
    PDB_XFR_MEMBER(segment, m_index);
    PDB_XFR_MEMBER(segment, m_lab);
    segment.end_object();
}

// ---------------------------------------------------------------- segmented GOL row
CDB_RE_LOC_PDB_OPS(CDB_RE_SEG_GOLROW_LOCATION)

void CDB_RE_SEG_GOLROW_LOCATION::assign(const CDB_RE_LOCATION& other) {
    // The segment is an ordinary coordinate of the interface; sources without one give -1, which
    // is then printed and compared like any other value.
    m_segment = other.get_segment();
    m_gol_row = other.get_gol_row();
    m_index = other.get_index();
}
CDB_RE_LOCATION* CDB_RE_SEG_GOLROW_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_SEG_GOLROW_LOCATION(*this); }
bool CDB_RE_SEG_GOLROW_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_segment == other.get_segment() && m_gol_row == other.get_gol_row() && m_index == other.get_index();
}
const std::string& CDB_RE_SEG_GOLROW_LOCATION::get_location_name() const {
    // Segment 0, GOL row 1 and index 5 read "SG0_GR1_5".
    CDB_RE_LOC_NAME("SG%d_GR%d_%d", m_segment, m_gol_row, m_index);
}

void CDB_RE_SEG_GOLROW_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_segment);
    PDB_XFR_MEMBER(segment, m_gol_row);
    PDB_XFR_MEMBER(segment, m_index);
    segment.end_object();
}

// ---------------------------------------------------------------- segmented GOL column and LAB column
CDB_RE_LOC_PDB_OPS(CDB_RE_SEG_GOL_LABCOL_LOCATION)

void CDB_RE_SEG_GOL_LABCOL_LOCATION::assign(const CDB_RE_LOCATION& other) {
    m_segment = other.get_segment();
    m_gol_col = other.get_gol_col();
    m_column = other.get_col();
    m_index = other.get_index();
}
CDB_RE_LOCATION* CDB_RE_SEG_GOL_LABCOL_LOCATION::clone(MEM_SEGMENT*) const {
    return new CDB_RE_SEG_GOL_LABCOL_LOCATION(*this);
}
// Adds the segment to what the unsegmented class compares, so equal columns in different segments
// stay distinct.
bool CDB_RE_SEG_GOL_LABCOL_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_segment == other.get_segment() && m_gol_col == other.get_gol_col() && m_column == other.get_col() &&
           m_index == other.get_index();
}
const std::string& CDB_RE_SEG_GOL_LABCOL_LOCATION::get_location_name() const {
    // Segment 0, GOL column 2, column 7 and index 5 read "SG0_GC2_C7_5".
    CDB_RE_LOC_NAME("SG%d_GC%d_C%d_%d", m_segment, m_gol_col, m_column, m_index);
}

void CDB_RE_SEG_GOL_LABCOL_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_segment);
    PDB_XFR_MEMBER(segment, m_gol_col);
    PDB_XFR_MEMBER(segment, m_column);
    PDB_XFR_MEMBER(segment, m_index);
    segment.end_object();
}

// ---------------------------------------------------------------- global id
CDB_RE_LOC_PDB_OPS(CDB_RE_DEV_LOCATION)

void CDB_RE_DEV_LOCATION::assign(const CDB_RE_LOCATION& other) { m_global_id = other.get_global_id(); }
CDB_RE_LOCATION* CDB_RE_DEV_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_DEV_LOCATION(*this); }
// Only the id is compared. An object holding the absent id of all ones therefore equals any
// location that has no global id.
bool CDB_RE_DEV_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_global_id == other.get_global_id();
}
const std::string& CDB_RE_DEV_LOCATION::get_location_name() const {
    // The cast gives the variadic call exactly the unsigned argument that %u expects. Id 42 reads
    // "GLOBAL_ID_42".
    CDB_RE_LOC_NAME("GLOBAL_ID_%u", static_cast<unsigned>(m_global_id));
}

void CDB_RE_DEV_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_global_id);
    segment.end_object();
}

// ---------------------------------------------------------------- ZM connection
CDB_RE_LOC_PDB_OPS(CDB_RE_ZM_CONNECT_LOCATION)

void CDB_RE_ZM_CONNECT_LOCATION::assign(const CDB_RE_LOCATION& other) {
    // The members match those of a LAB location without the LAB number; what differs is the form
    // of the name.
    m_row = other.get_row();
    m_column = other.get_col();
    m_index = other.get_index();
}
CDB_RE_LOCATION* CDB_RE_ZM_CONNECT_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_ZM_CONNECT_LOCATION(*this); }
bool CDB_RE_ZM_CONNECT_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_row == other.get_row() && m_column == other.get_col() && m_index == other.get_index();
}
const std::string& CDB_RE_ZM_CONNECT_LOCATION::get_location_name() const {
    // The column comes first as X and the row second as Y, the reverse of the member and storage
    // order, and there are no underscores: row 3, column 7 and index 5 read "X7Y3S5".
    CDB_RE_LOC_NAME("X%dY%dS%d", m_column, m_row, m_index);
}

void CDB_RE_ZM_CONNECT_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_row);
    PDB_XFR_MEMBER(segment, m_column);
    PDB_XFR_MEMBER(segment, m_index);
    segment.end_object();
}

// ---------------------------------------------------------------- physical point
CDB_RE_LOC_PDB_OPS(CDB_RE_PHYSICAL_LOCATION)

CDB_RE_LOCATION* CDB_RE_PHYSICAL_LOCATION::clone(MEM_SEGMENT*) const { return new CDB_RE_PHYSICAL_LOCATION(*this); }
// Takes its own class as parameter, so it is an overload and not an override of the assign() that
// takes a CDB_RE_LOCATION.
void CDB_RE_PHYSICAL_LOCATION::assign(const CDB_RE_PHYSICAL_LOCATION& other) {
    m_phys_x = other.get_physical_x();
    m_phys_y = other.get_physical_y();
}
bool CDB_RE_PHYSICAL_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return m_phys_x == other.get_physical_x() && m_phys_y == other.get_physical_y();
}
const std::string& CDB_RE_PHYSICAL_LOCATION::get_location_name() const {
    // Gives the same text as location data of type PHYS, so (10, 20) reads "X10_Y20" in both
    // forms; change the two formats together.
    CDB_RE_LOC_NAME("X%d_Y%d", m_phys_x, m_phys_y);
}

void CDB_RE_PHYSICAL_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_phys_x);
    PDB_XFR_MEMBER(segment, m_phys_y);
    segment.end_object();
}

// ---------------------------------------------------------------- port
CDB_RE_LOC_PDB_OPS(CDB_RE_PHYSICAL_PORT_LOCATION)

CDB_RE_PHYSICAL_PORT_LOCATION::CDB_RE_PHYSICAL_PORT_LOCATION(int port_type, int port_offset) {
    // The class-qualified calls bypass virtual dispatch and run this class's range checks before
    // the values are narrowed to 16 bits.
    CDB_RE_PHYSICAL_PORT_LOCATION::set_port_type(port_type);
    CDB_RE_PHYSICAL_PORT_LOCATION::set_port_offset(port_offset);
}

// Rebuilt through the checked constructor.
CDB_RE_LOCATION* CDB_RE_PHYSICAL_PORT_LOCATION::clone(MEM_SEGMENT*) const {
    return new CDB_RE_PHYSICAL_PORT_LOCATION(get_port_type(), get_port_offset());
}

// The test is signed, so every negative value passes; -1 (no port type) is
// held as 0xFFFF.
void CDB_RE_PHYSICAL_PORT_LOCATION::set_port_type(int port_type) {
    CDB_RE_CHECK(port_type < dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                 "port_type < dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
    m_port_type = static_cast<std::uint16_t>(port_type);
}

void CDB_RE_PHYSICAL_PORT_LOCATION::set_port_offset(int port_offset) {
    // SHRT_MAX itself is refused, so the largest offset that can be held is 32766.
    CDB_RE_CHECK(port_offset < SHRT_MAX, "port_offset < SHRT_MAX");
    m_port_offset = static_cast<std::int16_t>(port_offset);
}

// Undoes the narrowing of the absent type: -1 was stored as 0xFFFF, which would otherwise come
// back as 65535 and no longer match the -1 of other classes.
int CDB_RE_PHYSICAL_PORT_LOCATION::get_port_type() const { return m_port_type == 0xFFFF ? -1 : m_port_type; }

// Goes through the getters and setters, so an absent type passes as -1 and the range checks run
// again.
void CDB_RE_PHYSICAL_PORT_LOCATION::assign(const CDB_RE_PHYSICAL_PORT_LOCATION& other) {
    set_port_type(other.get_port_type());
    set_port_offset(other.get_port_offset());
}
// Uses the getter and not the raw member, because the other side reports an absent type as -1, not
// as 0xFFFF.
bool CDB_RE_PHYSICAL_PORT_LOCATION::operator==(const CDB_RE_LOCATION& other) const {
    return get_port_type() == other.get_port_type() && get_port_offset() == other.get_port_offset();
}
const std::string& CDB_RE_PHYSICAL_PORT_LOCATION::get_location_name() const {
    CDB_RE_LOC_NAME("PORT%d_OFF%d", get_port_type(), get_port_offset());
}

// The raw 16-bit members are transferred, so an absent port type is stored as 0xFFFF.
void CDB_RE_PHYSICAL_PORT_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    PDB_XFR_MEMBER(segment, m_port_type);
    PDB_XFR_MEMBER(segment, m_port_offset);
    segment.end_object();
}

// ================================================================ path segment

CDB_RE_PHYSICAL_PATH_SEGMENT::CDB_RE_PHYSICAL_PATH_SEGMENT(LAYER layer, const std::pair<int, int>& start,
                                                           const std::pair<int, int>& end)
    : CDB_RE_PHYSICAL_PATH_SEGMENT() {
    // The layer has a single bit in the packed word. It is recorded separately from the direction,
    // because a moving segment takes its direction from the coordinates alone.
    m_layer = static_cast<unsigned>(layer) & 1u;
    const bool moves_x = start.first != end.first;
    const bool moves_y = start.second != end.second;
    // One length and one direction bit cannot describe a move on both axes, so a corner must be
    // given as two segments.
    CDB_RE_CHECK(!(moves_x && moves_y), "Can't create diagonal metal segment");
    // The difference of two ints does not always fit an int: taken in 64
    // bits, a length beyond the field is refused instead of wrapping.
    std::int64_t delta = 0;
    if (moves_x) {
        m_is_horizontal = 1;
        // From (10, 5) to (4, 5) this gives -6, held below as the magnitude 6 with the negative
        // bit set.
        delta = static_cast<std::int64_t>(end.first) - start.first;
    } else if (moves_y) {
        m_is_horizontal = 0;
        delta = static_cast<std::int64_t>(end.second) - start.second;
    } else {
        // A point: its direction follows the layer.
        if (layer == HORIZONTAL) {
            m_is_horizontal = 1;
        } else {
            CDB_RE_CHECK(layer == VERTICAL, "layer == VERTICAL");
            m_is_horizontal = 0;
        }
        // A point has no length to encode, so the length and sign keep what the default
        // constructor gave them.
        return;
    }
    const std::int64_t magnitude = delta < 0 ? -delta : delta;
    // The length field has 29 bits, so 536870911 is the longest segment; anything above would lose
    // its upper bits.
    CDB_RE_CHECK(magnitude < (std::int64_t(1) << 29), "Length truncation in CDB_RE_PHYSICAL_PATH_SEGMENT");
    m_delta_is_negative = delta < 0 ? 1u : 0u;
    m_segment_delta = static_cast<unsigned>(magnitude);
}

// Rebuilds the signed length from magnitude and sign bit. A 29-bit magnitude fits an int with
// either sign, so the negation cannot overflow.
int CDB_RE_PHYSICAL_PATH_SEGMENT::get_signed_delta() const {
    const int magnitude = static_cast<int>(m_segment_delta);
    return m_delta_is_negative != 0 ? -magnitude : magnitude;
}

// Coordinates are moved in 64 bits; an end beyond the int range wraps
// rather than overflowing.
std::pair<int, int> CDB_RE_PHYSICAL_PATH_SEGMENT::get_end_position(const std::pair<int, int>& start) const {
    // A segment does not know where it starts, so the caller supplies the start. A horizontal
    // segment of -6 from (10, 5) ends at (4, 5); the other coordinate passes through unchanged.
    const std::int64_t delta = get_signed_delta();
    if (m_is_horizontal != 0) return {static_cast<int>(start.first + delta), start.second};
    return {start.first, static_cast<int>(start.second + delta)};
}

const std::string& CDB_RE_PHYSICAL_PATH_SEGMENT::get_name() const {
    // Shows the signed length, the layer bit and the direction bit, so a horizontal segment of -6
    // with layer bit 1 reads "(-6, 1, 1)".
    CDB_RE_LOC_NAME("(%d, %u, %u)", get_signed_delta(), static_cast<unsigned>(m_layer),
                    static_cast<unsigned>(m_is_horizontal));
}

// Compares the packed fields only: equal segments have the same shape, not necessarily the same
// place.
bool CDB_RE_PHYSICAL_PATH_SEGMENT::operator==(const CDB_RE_PHYSICAL_PATH_SEGMENT& other) const {
    return m_segment_delta == other.m_segment_delta && m_delta_is_negative == other.m_delta_is_negative &&
           m_layer == other.m_layer && m_is_horizontal == other.m_is_horizontal;
}

void CDB_RE_PHYSICAL_PATH_SEGMENT::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_segment_delta", __LINE__);
    // Each field is passed by value with its width and assigned back, since a bitfield cannot be
    // bound to a reference. The widths given here must match the declared ones.
    m_segment_delta = segment.xfr_bitfield(m_segment_delta, 29);
    segment.set_member("m_delta_is_negative", __LINE__);
    m_delta_is_negative = segment.xfr_bitfield(m_delta_is_negative, 1);
    segment.set_member("m_layer", __LINE__);
    m_layer = segment.xfr_bitfield(m_layer, 1);
    segment.set_member("m_is_horizontal", __LINE__);
    m_is_horizontal = segment.xfr_bitfield(m_is_horizontal, 1);
    segment.end_object();
}

// The widths 29, 1, 1 and 1 use up all 32 bits, so a further field or a wider length would break
// this.
static_assert(sizeof(CDB_RE_PHYSICAL_PATH_SEGMENT) == 4, "a path segment is one 32-bit word");

// ================================================================ path

CDB_RE_LOC_PDB_OPS(CDB_RE_PHYSICAL_PATH_LOCATION)

CDB_RE_PHYSICAL_PATH_LOCATION::CDB_RE_PHYSICAL_PATH_LOCATION(const CDB_RE_PHYSICAL_PATH_LOCATION& other)
    : CDB_RE_LOCATION(other),
      m_start_pos(other.m_start_pos),
      m_num_segments(other.m_num_segments),
      m_ic_id(other.m_ic_id) {
    // Each path owns its array, so the segments are copied one by one; sharing the pointer would
    // make two destructors free it.
    if (m_num_segments > 0) {
        m_segment_array = new CDB_RE_PHYSICAL_PATH_SEGMENT[m_num_segments];
        for (int i = 0; i < m_num_segments; ++i) m_segment_array[i] = other.m_segment_array[i];
    }
}

// Takes the start and the segments from the proxy. m_ic_id is not set from it and keeps its
// default.
CDB_RE_PHYSICAL_PATH_LOCATION::CDB_RE_PHYSICAL_PATH_LOCATION(const CDB_RE_PHYSICAL_PATH_PROXY& proxy)
    : m_start_pos(proxy.m_start_pos), m_num_segments(static_cast<int>(proxy.m_segments.size())) {
    if (m_num_segments > 0) {
        m_segment_array = new CDB_RE_PHYSICAL_PATH_SEGMENT[m_num_segments];
        for (int i = 0; i < m_num_segments; ++i) m_segment_array[i] = proxy.m_segments[static_cast<std::size_t>(i)];
    }
}

// Builds the full copy first and then swaps it in, so a failed allocation leaves this path
// unchanged. The old array leaves with the local copy and is freed by its destructor.
CDB_RE_PHYSICAL_PATH_LOCATION& CDB_RE_PHYSICAL_PATH_LOCATION::operator=(const CDB_RE_PHYSICAL_PATH_LOCATION& other) {
    if (this != &other) {
        CDB_RE_PHYSICAL_PATH_LOCATION copy(other);
        std::swap(m_start_pos, copy.m_start_pos);
        std::swap(m_num_segments, copy.m_num_segments);
        std::swap(m_segment_array, copy.m_segment_array);
        std::swap(m_ic_id, copy.m_ic_id);
    }
    return *this;
}

CDB_RE_PHYSICAL_PATH_LOCATION::~CDB_RE_PHYSICAL_PATH_LOCATION() { delete[] m_segment_array; }

// The common getters hand out single coordinates and no list of segments, so a path cannot be
// filled from a general location. Use clone() or operator= between paths.
void CDB_RE_PHYSICAL_PATH_LOCATION::assign(const CDB_RE_LOCATION&) { CDB_RE_FAIL("Unsupported method"); }

CDB_RE_LOCATION* CDB_RE_PHYSICAL_PATH_LOCATION::clone(MEM_SEGMENT*) const {
    return new CDB_RE_PHYSICAL_PATH_LOCATION(*this);
}

// The reference form is identity; the pointer form compares the paths.
bool CDB_RE_PHYSICAL_PATH_LOCATION::operator==(const CDB_RE_LOCATION& other) const { return this == &other; }

// Equal means the same start and the same segments in the same order. A location of another class
// is unequal, a null pointer is an internal error, and m_ic_id is not compared.
bool CDB_RE_PHYSICAL_PATH_LOCATION::operator==(const CDB_RE_LOCATION* other) const {
    CDB_RE_CHECK(other != nullptr, "other != 0");
    const CDB_RE_PHYSICAL_PATH_LOCATION* path = other->cast_to_physical_path_location();
    if (path == nullptr) return false;
    // The counts must match before the loop, which uses one index for both arrays.
    if (m_start_pos.first != path->m_start_pos.first || m_start_pos.second != path->m_start_pos.second ||
        m_num_segments != path->m_num_segments) {
        return false;
    }
    for (int i = 0; i < m_num_segments; ++i) {
        if (!(m_segment_array[i] == path->m_segment_array[i])) return false;
    }
    return true;
}

// The end is not stored but computed by walking the segments. A path from (0, 0) going 4 in x and
// then 3 in y reads "X0_Y0 -> X4_Y3 (2)", with the segment count in brackets.
const std::string& CDB_RE_PHYSICAL_PATH_LOCATION::get_location_name() const {
    const std::pair<int, int> end = get_end_position();
    CDB_RE_LOC_NAME("X%d_Y%d -> X%d_Y%d (%d)", m_start_pos.first, m_start_pos.second, end.first, end.second,
                    m_num_segments);
}

// Discards the present segments, even when the count stays the same, and leaves
// default-constructed ones to be filled by set_segment().
void CDB_RE_PHYSICAL_PATH_LOCATION::set_num_segments(int num_segments) {
    CDB_RE_CHECK(num_segments >= 0, "num_segments >= 0");
    delete[] m_segment_array;
    // Cleared at once, so that a count of 0 leaves no array and the destructor cannot free the old
    // one a second time.
    m_segment_array = nullptr;
    m_num_segments = num_segments;
    if (num_segments > 0) m_segment_array = new CDB_RE_PHYSICAL_PATH_SEGMENT[num_segments];
}

// Overwrites an existing slot and never grows the path, so set_num_segments() has to come first.
// The base method of this name with one int sets a coordinate instead.
void CDB_RE_PHYSICAL_PATH_LOCATION::set_segment(int idx, const CDB_RE_PHYSICAL_PATH_SEGMENT& segment) {
    CDB_RE_CHECK(0 <= idx && idx < m_num_segments, "0 <= idx && idx < m_num_segments");
    m_segment_array[idx] = segment;
}

// The reference points into the owned array and dies when set_num_segments(), an assignment or a
// read replaces that array.
const CDB_RE_PHYSICAL_PATH_SEGMENT& CDB_RE_PHYSICAL_PATH_LOCATION::get_path_segment(int idx) const {
    CDB_RE_CHECK(0 <= idx && idx < m_num_segments, "0 <= idx && idx < m_num_segments");
    return m_segment_array[idx];
}

// Each segment begins where the one before it ended, so the order matters for the points in
// between. From (0, 0), segments of 4 in x and 3 in y give (4, 0) and then (4, 3); a path without
// segments ends at its start.
std::pair<int, int> CDB_RE_PHYSICAL_PATH_LOCATION::get_end_position() const {
    std::pair<int, int> position = m_start_pos;
    for (int i = 0; i < m_num_segments; ++i) position = m_segment_array[i].get_end_position(position);
    return position;
}

int CDB_RE_PHYSICAL_PATH_LOCATION::get_length() const {
    // Summed as unsigned, so a very long path wraps instead of running into signed overflow, which
    // is undefined. An empty path has length 0.
    std::uint32_t length = 0;
    for (int i = 0; i < m_num_segments; ++i) length += m_segment_array[i].get_segment_delta();
    return static_cast<int>(length);
}

// The segment count is stored twice: as the member and as the array's count.
// A stored array whose count is not the member's cannot be held (the path
// walks m_num_segments elements), so such an archive is refused.
void CDB_RE_PHYSICAL_PATH_LOCATION::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    CDB_RE_LOC_BEGIN(segment);
    segment.set_member("m_start_pos", __LINE__);
    // The pair is written as a group of its own, with its two halves as named members inside.
    segment.begin_group();
    segment.set_member("obj_ref.first", __LINE__);
    segment.xfr_int32(&m_start_pos.first);
    segment.set_member("obj_ref.second", __LINE__);
    segment.xfr_int32(&m_start_pos.second);
    segment.end_group();
    PDB_XFR_MEMBER(segment, m_num_segments);
    segment.set_member("m_segment_array", __LINE__);
    // When writing, this carries the member's count; when reading, the transfer below replaces it
    // with the count stored for the array.
    std::uint32_t count = static_cast<std::uint32_t>(m_num_segments);
    segment.xfr_enum32(&count);
    if (segment.is_reading()) {
        // The sign is tested first because the cast alone would let a negative count pass: -1
        // becomes 4294967295 and would match a stored count of that value.
        if (m_num_segments < 0 || count != static_cast<std::uint32_t>(m_num_segments)) {
            pdb_internal_error("m_num_segments %d does not match the %u stored segments", m_num_segments, count);
        }
        // The path may already hold segments when it is read into, so they are released before the
        // transfer sets up the stored ones.
        delete[] m_segment_array;
        m_segment_array = nullptr;
    }
    segment.xfr_array(m_segment_array, count, CDB_RE_PHYSICAL_PATH_SEGMENT::s_thunk);
    // Stored after the array, so on reading it is filled only once the segments are in.
    PDB_XFR_MEMBER(segment, m_ic_id);
    segment.end_object();
}

// ================================================================ location data

CDB_RE_LOCATION_DATA::CDB_RE_LOCATION_DATA(unsigned int gid) : m_type(GID), m_gid(gid) {}

CDB_RE_LOCATION_DATA::CDB_RE_LOCATION_DATA(TYPE type, int first, int second) {
    // Only these two types are made of two ints. A global id and a pointer have constructors of
    // their own, and any other type given here is an internal error.
    if (type != PHYS && type != PHYS_PORT) CDB_RE_FAIL("Couldn't create CDB_RE_LOCATION_DATA object");
    m_type = type;
    m_first = first;
    m_second = second;
}

// Keeps the given pointer and makes no clone, so the data refers to the caller's own object.
CDB_RE_LOCATION_DATA::CDB_RE_LOCATION_DATA(CDB_RE_LOCATION* loc) {
    CDB_RE_CHECK(loc != nullptr, "loc != 0");
    m_type = PTR_BASED;
    m_location = loc;
}

void CDB_RE_LOCATION_DATA::set_ptr_based_data(CDB_RE_LOCATION* loc) {
    // The setters fill an empty object only. Data that already has a type cannot be changed
    // through them, so no earlier value or pointer is overwritten unnoticed.
    CDB_RE_CHECK(this->get_type() == NONE, "this->get_type() == NONE");
    CDB_RE_CHECK(loc != nullptr, "loc != 0");
    m_type = PTR_BASED;
    m_location = loc;
}

// Any id is accepted, including all ones, because the type and not the value tells whether the
// data is set.
void CDB_RE_LOCATION_DATA::set_gid_data(unsigned int gid) {
    CDB_RE_CHECK(this->get_type() == NONE, "this->get_type() == NONE");
    m_type = GID;
    m_gid = gid;
}

// Shares m_first and m_second with the port form; m_type alone tells whether they mean x and y or
// port type and offset.
void CDB_RE_LOCATION_DATA::set_phys_data(int x, int y) {
    CDB_RE_CHECK(this->get_type() == NONE, "this->get_type() == NONE");
    m_type = PHYS;
    m_first = x;
    m_second = y;
}

// Both values are kept as full ints, without the range checks and 16-bit storage of
// CDB_RE_PHYSICAL_PORT_LOCATION.
void CDB_RE_LOCATION_DATA::set_phys_port_data(int port_type, int port_offset) {
    CDB_RE_CHECK(this->get_type() == NONE, "this->get_type() == NONE");
    m_type = PHYS_PORT;
    m_first = port_type;
    m_second = port_offset;
}

std::string CDB_RE_LOCATION_DATA::get_location_name() const {
    char buffer[64];
    switch (m_type) {
        case NONE:
            return std::string();
        case PTR_BASED:
            // Returned by value, so the text is copied out of the location class's shared string
            // and survives later calls.
            return m_location->get_location_name();
        case GID:
            // The prefix differs from the one of the location class: id 42 reads "GID42" here and
            // "GLOBAL_ID_42" there.
            std::snprintf(buffer, sizeof buffer, "GID%u", m_gid);
            return buffer;
        case PHYS:
            std::snprintf(buffer, sizeof buffer, "X%d_Y%d", m_first, m_second);
            return buffer;
        case PHYS_PORT:
            // Same text as CDB_RE_PHYSICAL_PORT_LOCATION gives, such as "PORT3_OFF0".
            std::snprintf(buffer, sizeof buffer, "PORT%d_OFF%d", m_first, m_second);
            return buffer;
    }
    // Reached only when m_type holds none of the values handled above.
    CDB_RE_FAIL("Unsupported function for this location type");
}

// ================================================================ bitfield

CDB_RE_BITFIELD::CDB_RE_BITFIELD(const CDB_RE_BITFIELD& other)
    : m_bit_setting(other.m_bit_setting != nullptr ? new DB_BIT_SETTING_ARRAY_SHELL(*other.m_bit_setting) : nullptr) {}

// The copy is made before the old array is deleted, so a failing allocation leaves this object
// intact. An unallocated source leaves this one unallocated too.
CDB_RE_BITFIELD& CDB_RE_BITFIELD::operator=(const CDB_RE_BITFIELD& other) {
    if (this != &other) {
        DB_BIT_SETTING_ARRAY_SHELL* copy =
            other.m_bit_setting != nullptr ? new DB_BIT_SETTING_ARRAY_SHELL(*other.m_bit_setting) : nullptr;
        delete m_bit_setting;
        m_bit_setting = copy;
    }
    return *this;
}

CDB_RE_BITFIELD::~CDB_RE_BITFIELD() { delete m_bit_setting; }

// Reading does not allocate: an object without settings answers with one shared empty array. Such
// a reference does not follow settings added later, so fetch it again after a change.
const DB_BIT_SETTING_ARRAY_SHELL& CDB_RE_BITFIELD::get_bit_setting() const {
    static const DB_BIT_SETTING_ARRAY_SHELL s_empty;
    return m_bit_setting != nullptr ? *m_bit_setting : s_empty;
}

// Puts off the allocation until something is added or set, so an object without settings costs
// just a pointer. Room for a single setting is reserved at first.
void CDB_RE_BITFIELD::alloc_bit_setting_if_needed() {
    if (m_bit_setting != nullptr) return;
    m_bit_setting = new DB_BIT_SETTING_ARRAY_SHELL;
    m_bit_setting->reserve(1);
}

// Appends and keeps what is there, repeated settings included. Adding an empty array still
// allocates this object's own.
void CDB_RE_BITFIELD::add_bit_setting(const DB_BIT_SETTING_ARRAY_SHELL& settings) {
    alloc_bit_setting_if_needed();
    // Happens when a caller passes back what get_bit_setting() returned. The settings A, B become
    // A, B, A, B; looping over the array while it grows would use iterators that push_back
    // invalidates.
    if (&settings == m_bit_setting) {
        // Appending the array to itself: copy first, the appends move it.
        const DB_BIT_SETTING_ARRAY_SHELL copy(settings);
        for (const DB_BIT_SETTING& setting : copy) m_bit_setting->push_back(setting);
        return;
    }
    for (const DB_BIT_SETTING& setting : settings) m_bit_setting->push_back(setting);
}

void CDB_RE_BITFIELD::add_bit_setting(DB_BIT_SETTING& setting) {
    alloc_bit_setting_if_needed();
    m_bit_setting->push_back(setting);
}

// Replaces the present settings instead of appending. Setting the array to itself changes nothing
// and returns early.
void CDB_RE_BITFIELD::set_bit_setting(const DB_BIT_SETTING_ARRAY_SHELL& settings) {
    alloc_bit_setting_if_needed();
    if (&settings == m_bit_setting) return;
    *m_bit_setting = settings;
}

void CDB_RE_BITFIELD::operator<<(CDB_RE_LOC_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_bit_setting", __LINE__);
    // Transferred as an owned pointer, in line with the destructor, which deletes the array.
    segment.xfr_owned_ptr(m_bit_setting, DB_BIT_SETTING_ARRAY_SHELL::s_thunk);
    segment.end_object();
}
