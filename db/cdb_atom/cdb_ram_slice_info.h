// CDB_RAM_SLICE_INFO: which part of a logical memory one RAM slice holds.
//
// A logical memory of the user's design (a RAM or ROM as written) is built
// from physical RAM atoms; the record of one slice names the memory's
// initialisation file and its view, the slice's range of logical addresses
// and bit number in the logical word, the logical memory's depth and width,
// the logical memory's instance name (an id of the design name space), and
// the hierarchy level and atom netlist the slice belongs to. The record owns
// nothing: the two pointers are links.
//
//     CDB_RAM_SLICE_INFO slice(name_id, "ram.mif", 8, 256, 0, 255, 3, view, level, netlist);
//     HDB_INSTANCE_NAME* logical = slice.get_logical_name();     // in the netlist's name space
//     std::string path;
//     slice.get_logical_name_str(&path);                          // "top|u_ram"
//
// The record is a configurable object (CGA_OBJECT): uint keys 5 to 9 (width,
// depth, bit number, first and last address), hdbid key 2 (name id), enum key
// 4 (view), string key 2 (file name), objptr keys 1 (hierarchy level, a
// CDB_HIERARCHY_BASE) and 2 (netlist) (cdb_ram_slice_info_members_auto.cpp).
// It is persisted as an object of its own class (class id 0x1A6748E4): the
// six integers, the view, the file name, then both links as references.
#pragma once

#include <cstdint>
#include <string>

#include "db/cdb_atom/cdb_atom_cga_members.h"
#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/hdb/hdb_fwd.h"
#include "platform/pdb/cdb_hierarchy_base.h"
#include "platform/pdb/cga_object.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

// The view of a memory-initialisation file; the RAM atoms give the values.
enum CDB_RAM_MIF_FILE_VIEW_ENUM : std::int32_t {};

#define CDB_RAM_SLICE_INFO_ENUM_MEMBERS(X) X(mif_view, m_mif_view, 4)
#define CDB_RAM_SLICE_INFO_HDBID_MEMBERS(X) X(logical_name_id, m_logical_name_id, 2)
#define CDB_RAM_SLICE_INFO_OBJPTR_MEMBERS(X)                                         \
    X(hierarchy, m_hierarchy, 1, CDB_HIERARCHY_BASE, CGA_OBJTYPE_CDB_HIERARCHY_BASE) \
    X(cdb_atom_netlist, m_atom_netlist, 2, CDB_ATOM_NETLIST, CGA_OBJTYPE_CDB_ATOM_NETLIST)
#define CDB_RAM_SLICE_INFO_STRING_MEMBERS(X) X(mif_filename, m_mif_filename, 2)
#define CDB_RAM_SLICE_INFO_UINT_MEMBERS(X) \
    X(logical_width, m_logical_width, 5)   \
    X(logical_depth, m_logical_depth, 6)   \
    X(bit_number, m_bit_number, 7)         \
    X(first_address, m_first_address, 8)   \
    X(last_address, m_last_address, 9)

class CDB_RAM_SLICE_INFO : public CGA_OBJECT {
  public:
    // Every number 0 (the view too), no file name, no links.
    CDB_RAM_SLICE_INFO() = default;
    // Each argument into its member; the name's own id becomes the name id.
    CDB_RAM_SLICE_INFO(HDB_INSTANCE_NAME* logical_name, const std::string& mif_filename, unsigned logical_width,
                       unsigned logical_depth, unsigned first_address, unsigned last_address, unsigned bit_number,
                       CDB_RAM_MIF_FILE_VIEW_ENUM mif_view, CDB_HIERARCHY_BASE* hierarchy, CDB_ATOM_NETLIST* netlist);
    CDB_RAM_SLICE_INFO(unsigned logical_name_id, const std::string& mif_filename, unsigned logical_width,
                       unsigned logical_depth, unsigned first_address, unsigned last_address, unsigned bit_number,
                       CDB_RAM_MIF_FILE_VIEW_ENUM mif_view, CDB_HIERARCHY_BASE* hierarchy, CDB_ATOM_NETLIST* netlist);
    CDB_RAM_SLICE_INFO(const CDB_RAM_SLICE_INFO&) = default;
    CDB_RAM_SLICE_INFO& operator=(const CDB_RAM_SLICE_INFO&) = default;
    ~CDB_RAM_SLICE_INFO() override;

    // ---- persistence (cdb_ram_slice_info.cpp)
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    static const PDB_CLASS_THUNK<CDB_RAM_SLICE_INFO> s_thunk;
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);

    // ---- configurable object
    CGA_OBJTYPE_ENUM cga_object_type() const override { return CGA_OBJTYPE_CDB_RAM_SLICE_INFO; }
    // As constructed, except the view, which becomes -1.
    void reset_to_default() override;
    CDB_ATOM_CGA_DECLARE_ENUM(CDB_RAM_SLICE_INFO, CDB_RAM_SLICE_INFO_ENUM_MEMBERS)
    CDB_ATOM_CGA_DECLARE_HDBID(CDB_RAM_SLICE_INFO, CDB_RAM_SLICE_INFO_HDBID_MEMBERS)
    CDB_ATOM_CGA_DECLARE_OBJPTR(CDB_RAM_SLICE_INFO, CDB_RAM_SLICE_INFO_OBJPTR_MEMBERS)
    CDB_ATOM_CGA_DECLARE_STRING(CDB_RAM_SLICE_INFO, CDB_RAM_SLICE_INFO_STRING_MEMBERS)
    CDB_ATOM_CGA_DECLARE_UINT(CDB_RAM_SLICE_INFO, CDB_RAM_SLICE_INFO_UINT_MEMBERS)

    // ---- members by name
    unsigned get_logical_width() const { return m_logical_width; }
    unsigned get_logical_depth() const { return m_logical_depth; }
    unsigned get_first_address() const { return m_first_address; }
    unsigned get_last_address() const { return m_last_address; }
    unsigned get_bit_number() const { return m_bit_number; }
    CDB_RAM_MIF_FILE_VIEW_ENUM get_mif_view() const { return m_mif_view; }
    const std::string& get_mif_filename() const { return m_mif_filename; }
    CDB_HIERARCHY_BASE* get_hierarchy() const { return m_hierarchy; }
    CDB_ATOM_NETLIST* get_netlist() const { return m_atom_netlist; }
    unsigned get_logical_name_id() const { return m_logical_name_id; }
    void set_logical_width(unsigned value) { m_logical_width = value; }
    void set_logical_depth(unsigned value) { m_logical_depth = value; }
    void set_first_address(unsigned value) { m_first_address = value; }
    void set_last_address(unsigned value) { m_last_address = value; }
    void set_bit_number(unsigned value) { m_bit_number = value; }
    void set_mif_view(CDB_RAM_MIF_FILE_VIEW_ENUM value) { m_mif_view = value; }
    void set_mif_filename(const std::string& value) { m_mif_filename = value; }
    void set_hierarchy(CDB_HIERARCHY_BASE* value) { m_hierarchy = value; }
    void set_netlist(CDB_ATOM_NETLIST* value) { m_atom_netlist = value; }
    void set_logical_name_id(unsigned value) { m_logical_name_id = value; }
    // Stores the name's id (0 for no name).
    void set_logical_name(HDB_INSTANCE_NAME* logical_name);

    // ---- the logical memory's instance name
    // The name of the name id in the name space of the record's netlist (which
    // must be set and have a name space); null for an id beyond its table.
    HDB_INSTANCE_NAME* get_logical_name() const;
    // The same in the name space that `ram_name` belongs to.
    HDB_INSTANCE_NAME* get_logical_name(const HDB_INSTANCE_NAME* ram_name) const;
    // The short path (format 0) of that name into `out`; a name that cannot
    // be found is an internal error ("iname != 0").
    void get_logical_name_str(std::string* out) const;
    void get_logical_name_str(std::string* out, const HDB_INSTANCE_NAME* ram_name) const;

  private:
    HDB_INSTANCE_NAME* logical_name_in(const HDB_NAMESPACE* name_space) const;
    void write_short_path(const HDB_INSTANCE_NAME* iname, std::string* out) const;

    unsigned m_logical_width = 0;
    unsigned m_logical_depth = 0;
    unsigned m_bit_number = 0;
    unsigned m_first_address = 0;
    unsigned m_last_address = 0;
    unsigned m_logical_name_id = 0;
    CDB_RAM_MIF_FILE_VIEW_ENUM m_mif_view = static_cast<CDB_RAM_MIF_FILE_VIEW_ENUM>(0);
    std::string m_mif_filename;
    CDB_HIERARCHY_BASE* m_hierarchy = nullptr;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
};
