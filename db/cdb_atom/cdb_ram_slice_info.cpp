// The RAM slice information record: construction, logical-name lookup and stored form.
#include "db/cdb_atom/cdb_ram_slice_info.h"

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_pdb.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"
#include "platform/pdb/pdb_stl.h"

// Fills, resets and stores the record of one RAM slice, and finds the logical memory's name from a
// stored id. The id is an index into a name space's table, taken either from the record's netlist
// or from a RAM name the caller supplies. Both routes share one lookup, and the text forms add a
// null check before writing the path. Storing passes the base object first and then the members in
// a fixed order.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_ram_slice_info"

namespace {
// The unnamed namespace keeps this object local to the unit, so other units can use the same
// variable name without a clash at link time.
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
}  // namespace

// Delegates with id 0 and then replaces it with the name's own id; a null name leaves it 0.
CDB_RAM_SLICE_INFO::CDB_RAM_SLICE_INFO(HDB_INSTANCE_NAME* logical_name, const std::string& mif_filename,
                                       unsigned logical_width, unsigned logical_depth, unsigned first_address,
                                       unsigned last_address, unsigned bit_number, CDB_RAM_MIF_FILE_VIEW_ENUM mif_view,
                                       CDB_HIERARCHY_BASE* hierarchy, CDB_ATOM_NETLIST* netlist)
    : CDB_RAM_SLICE_INFO(0u, mif_filename, logical_width, logical_depth, first_address, last_address, bit_number,
                         mif_view, hierarchy, netlist) {
    set_logical_name(logical_name);
}

// Six of the parameters are plain unsigned numbers, and the addresses come before the bit number
// here but after it in the members, so a caller's mix-up of order compiles silently.
CDB_RAM_SLICE_INFO::CDB_RAM_SLICE_INFO(unsigned logical_name_id, const std::string& mif_filename,
                                       unsigned logical_width, unsigned logical_depth, unsigned first_address,
                                       unsigned last_address, unsigned bit_number, CDB_RAM_MIF_FILE_VIEW_ENUM mif_view,
                                       CDB_HIERARCHY_BASE* hierarchy, CDB_ATOM_NETLIST* netlist)
    : m_logical_width(logical_width),
      m_logical_depth(logical_depth),
      m_bit_number(bit_number),
      m_first_address(first_address),
      m_last_address(last_address),
      m_logical_name_id(logical_name_id),
      m_mif_view(mif_view),
      m_mif_filename(mif_filename),
      m_hierarchy(hierarchy),
      m_atom_netlist(netlist) {}

CDB_RAM_SLICE_INFO::~CDB_RAM_SLICE_INFO() = default;

// Only the members of this class are reset; nothing of the CGA_OBJECT base is touched here.
void CDB_RAM_SLICE_INFO::reset_to_default() {
    m_logical_width = 0;
    m_logical_depth = 0;
    m_bit_number = 0;
    m_first_address = 0;
    m_last_address = 0;
    m_logical_name_id = 0;
    m_mif_view = static_cast<CDB_RAM_MIF_FILE_VIEW_ENUM>(-1);
    m_mif_filename.clear();
    m_hierarchy = nullptr;
    m_atom_netlist = nullptr;
}

// Only the id is kept, not the pointer, so a later lookup depends on using the name space that
// issued the id.
void CDB_RAM_SLICE_INFO::set_logical_name(HDB_INSTANCE_NAME* logical_name) {
    m_logical_name_id = logical_name != nullptr ? logical_name->get_name_id() : 0u;
}

HDB_INSTANCE_NAME* CDB_RAM_SLICE_INFO::logical_name_in(const HDB_NAMESPACE* name_space) const {
    const std::vector<HDB_INSTANCE_NAME*>& names = name_space->get_names();
    // With three names in the table, ids 0 to 2 select an entry and id 3 gives null. Id 0 gets no
    // special treatment: it returns whatever entry 0 holds.
    return m_logical_name_id < names.size() ? names[m_logical_name_id] : nullptr;
}

HDB_INSTANCE_NAME* CDB_RAM_SLICE_INFO::get_logical_name() const {
    // Without a netlist there is no name space to look in.
    CDB_ATOM_CHECK(m_atom_netlist != nullptr, "m_atom_netlist != nullptr");
    return logical_name_in(m_atom_netlist->get_namespace());  // reports a netlist without name space
}

// The record's own netlist is not consulted, so this form also works when that link is null.
HDB_INSTANCE_NAME* CDB_RAM_SLICE_INFO::get_logical_name(const HDB_INSTANCE_NAME* ram_name) const {
    CDB_ATOM_CHECK(ram_name != nullptr, "ram_name");
    const HDB_NAMESPACE* const name_space = ram_name->get_namespace();
    CDB_ATOM_CHECK(name_space != nullptr, "m_namespace != nullptr");
    MSG_HACK_WARNING(CDB_ATOM_MODULE_TAG, CDB_ATOM_SOURCE_UNIT, "cdb_atom", 0,
                     "Non-KHD netlist and instance name should also have HDB namespace set.");
    return logical_name_in(name_space);
}

// The lookups return null for an id beyond the table; the check here turns that into an internal
// error before the name is used.
void CDB_RAM_SLICE_INFO::write_short_path(const HDB_INSTANCE_NAME* iname, std::string* out) const {
    CDB_ATOM_CHECK(iname != nullptr, "iname != 0");
    iname->get_short_hpath(*out, HDB_HPATH_FORMAT_SHORT);
}

void CDB_RAM_SLICE_INFO::get_logical_name_str(std::string* out) const { write_short_path(get_logical_name(), out); }

void CDB_RAM_SLICE_INFO::get_logical_name_str(std::string* out, const HDB_INSTANCE_NAME* ram_name) const {
    write_short_path(get_logical_name(ram_name), out);
}

// ---------------------------------------------------------------- stored form
void CDB_RAM_SLICE_INFO::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    // The base and all members must be passed between begin_object and end_object, which bracket
    // this object in the segment.
    segment.begin_object(s_thunk, this);
    segment.set_member("CGA_OBJECT", __LINE__);
    CGA_OBJECT::operator<<(segment);
    // The sequence of these lines follows the member declarations and fixes the stored layout, so
    // moving, adding or removing one changes the stored form.
    PDB_XFR_MEMBER(segment, m_logical_width);
    PDB_XFR_MEMBER(segment, m_logical_depth);
    PDB_XFR_MEMBER(segment, m_bit_number);
    PDB_XFR_MEMBER(segment, m_first_address);
    PDB_XFR_MEMBER(segment, m_last_address);
    PDB_XFR_MEMBER(segment, m_logical_name_id);
    PDB_XFR_MEMBER(segment, m_mif_view);
    PDB_XFR_MEMBER(segment, m_mif_filename);
    PDB_XFR_MEMBER(segment, m_hierarchy);
    PDB_XFR_MEMBER(segment, m_atom_netlist);
    segment.end_object();
}

// The virtual entry point only forwards to the member operator<< above, which does the work.
void CDB_RAM_SLICE_INFO::serialize(PDB_SEGMENT& segment) { *this << segment; }
const PDB_VIRTUAL_THUNK_INFO* CDB_RAM_SLICE_INFO::pdb_thunk_info() const { return &s_thunk; }
