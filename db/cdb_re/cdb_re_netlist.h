// CDB_RE_NETLIST: the container of the persisted routing-element netlist.
//
// Model
// =====
// A routing-element netlist is a list of routing-element nodes (CDB_RE_NODE,
// db/cdb_re/cdb_re_sys.h) joined through their terminals, beside one atom
// netlist whose atoms the atom nodes stand for:
//
//   atom node          a CDB_RE_ATOM over one atom (a GID atom placed at a
//                      routing-element global id, made by create_atom)
//   interconnect node  a node that reports itself as an interconnect, with a
//                      single input and a single output terminal
//
// The netlist owns its nodes (release_node_ownership hands them to the
// caller); a node listed twice is still deleted once. Beside the nodes it keeps the implicit LEIM map: for atom input
// terminals, the index of the implicit LEIM through which the routing enters
// the terminal, a routing element the netlist does not hold as a node. The
// map is keyed by CDB_ATOM_ITERM_ID, an input terminal named by values
// (atom id, input port type, literal index), so that it survives storing.
//
// Usage
// =====
//     CDB_RE_NETLIST re_netlist;
//     re_netlist.set_associated_atom_netlist(&atom_netlist);
//     CDB_RE_ATOM* src = CDB_RE_NETLIST::create_atom(ff_a, &loc_a);
//     CDB_RE_ATOM* dst = CDB_RE_NETLIST::create_atom(ff_b, &loc_b);
//     CDB_RE_NETLIST::connect_nodes(src, DB_OPORT_REGOUT, 0, dst, DB_IPORT_DATAIN, 0);
//     re_netlist.recursively_add_nodes_linked_to_re(src);   // src, then the interconnects it drives
//     re_netlist.recursively_add_nodes_linked_to_re(dst);
//     re_netlist.set_implicit_leim_index(d_iterm, 7);
//
// Invariants
// ==========
// - Every node of the list is owned by the netlist unless ownership was
//   released; clear_all_data and destruction delete them.
// - The implicit LEIM map exists only once it was created; it may be empty.
//   Families whose device answers boolean datum 151 as true keep no map.
// - An existing association with an atom netlist is replaced only while the
//   netlist holds no node and no map. The first association of a netlist
//   read from storage ties its atom nodes to their atoms by atom id.
// - The node flags CDB_RE_FLAG_VISITED (placed by the recursive add, never
//   cleared here) and CDB_RE_FLAG_DELETE (marked for delete_flagged_nodes).
//
// Every failed check is an internal error (module "CDB_RE", unit
// "db/cdb_re/cdb_re_netlist"). Stored form: "m_re_list", the node pointers
// in order, then "m_implicit_leim_map", the map (null allowed).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

// An atom input terminal named by values: the atom's id, the input port type
// the terminal is used as, and its literal index. Keys order by atom id
// (unsigned), then port type (signed), then literal position (unsigned).
class CDB_ATOM_ITERM_ID {
  public:
    CDB_ATOM_ITERM_ID() = default;
    CDB_ATOM_ITERM_ID(std::uint32_t atom_id, DB_INPUT_PORT_TYPE input_port_type, std::uint32_t literal_position)
        : m_atom_id(atom_id), m_literal_position(literal_position), m_input_port_type(input_port_type) {}

    std::uint32_t get_atom_id() const { return m_atom_id; }
    std::uint32_t get_literal_position() const { return m_literal_position; }
    DB_INPUT_PORT_TYPE get_input_port_type() const { return m_input_port_type; }

    friend bool operator<(const CDB_ATOM_ITERM_ID& a, const CDB_ATOM_ITERM_ID& b) {
        if (a.m_atom_id != b.m_atom_id) return a.m_atom_id < b.m_atom_id;
        const auto a_type = static_cast<std::int32_t>(a.m_input_port_type);
        const auto b_type = static_cast<std::int32_t>(b.m_input_port_type);
        if (a_type != b_type) return a_type < b_type;
        return a.m_literal_position < b.m_literal_position;
    }
    friend bool operator==(const CDB_ATOM_ITERM_ID& a, const CDB_ATOM_ITERM_ID& b) {
        return a.m_atom_id == b.m_atom_id && a.m_input_port_type == b.m_input_port_type &&
               a.m_literal_position == b.m_literal_position;
    }

    // "m_atom_id", "m_literal_position" (32-bit), "m_input_port_type" (enumeration).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_ITERM_ID> s_thunk;

  private:
    std::uint32_t m_atom_id = 0;
    std::uint32_t m_literal_position = 0;
    DB_INPUT_PORT_TYPE m_input_port_type = static_cast<DB_INPUT_PORT_TYPE>(0);
};

// The implicit LEIM map and its persistence entry (a collection entry).
using CDB_RE_IMPLICIT_LEIM_MAP = std::map<CDB_ATOM_ITERM_ID, int>;
using CDB_RE_IMPLICIT_LEIM_MAP_THUNK =
    PDB_STL_CLASS_THUNK<CDB_RE_IMPLICIT_LEIM_MAP, PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>>;

// The map's collection form: the checked count, then each entry in key order
// (the key's record, then the value). Reading inserts or finds each key; a
// key stored twice leaves fewer entries than the count, the internal error
// "size == (UINT)_map.size()" (module "CDB_RE", unit "h/pdb_stl_sys").
void operator<<(CDB_RE_IMPLICIT_LEIM_MAP& map, PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);

class CDB_RE_NETLIST {
  public:
    CDB_RE_NETLIST() = default;
    ~CDB_RE_NETLIST();
    CDB_RE_NETLIST(const CDB_RE_NETLIST&) = delete;
    CDB_RE_NETLIST& operator=(const CDB_RE_NETLIST&) = delete;

    // ---------------------------------------------------------------- association
    CDB_ATOM_NETLIST* get_associated_atom_netlist() const { return m_atom_netlist; }
    // The same atom netlist again: nothing. Replacing an association needs an
    // empty netlist without map; the first association of a netlist that
    // holds nodes cross-references them.
    void set_associated_atom_netlist(CDB_ATOM_NETLIST* atom_netlist);
    // Ties every atom node to the atom of its stored atom id.
    void cross_reference_transient_pointers();

    // ---------------------------------------------------------------- nodes
    bool has_nodes() const { return !m_re_list.empty(); }
    // The nodes in insertion order; a node may be listed more than once.
    const std::vector<CDB_RE_NODE*>& get_re_list() const { return m_re_list; }
    // Appends an interconnect node; atom nodes are refused ("! this").
    void add_node(CDB_RE_NODE* re);
    // Appends the node unless it carries CDB_RE_FLAG_VISITED, marks it, and
    // does the same for every interconnect downstream of it, depth first.
    void recursively_add_nodes_linked_to_re(CDB_RE_NODE* re_node);
    // Deletes the nodes that carry CDB_RE_FLAG_DELETE; the others keep their order.
    void delete_flagged_nodes();
    // Empties the list without deleting the nodes: the caller owns them.
    void release_node_ownership();
    // Deletes every node and the implicit LEIM map; the association stays.
    void clear_all_data();

    // New atom nodes, not yet in any netlist: a GID atom for `atom` at the
    // device location, or one that answers `re_type` as its type.
    static CDB_RE_ATOM* create_atom(CDB_ATOM_NODE* atom, const CDB_RE_DEV_LOCATION* loc);
    static CDB_RE_ATOM* create_atom(CDB_ATOM_NODE* atom, const CDB_RE_DEV_LOCATION* loc, CDB_RE_TYPE re_type);
    // Connects an output terminal of `src_node` to an input terminal of
    // `dest_node`. An atom is addressed by port type and offset; an
    // interconnect by its single terminal, with the unset port type
    // (dsym_get_max_enum) and offset 0.
    static void connect_nodes(CDB_RE_NODE* src_node, DB_OUTPUT_PORT_TYPE oport_type, unsigned short oport_offset,
                              CDB_RE_NODE* dest_node, DB_INPUT_PORT_TYPE iport_type, unsigned short iport_offset);

    // ---------------------------------------------------------------- implicit LEIM map
    // The map exists and is not empty.
    bool has_implicit_leim_data() const;
    // The stored index of the terminal, or -1 (also when there is no map).
    int get_implicit_leim_index(CDB_ATOM_ITERM* iterm) const;
    // Stores `index` for the terminal (-1 removes it), creating the map first
    // when there is none.
    void set_implicit_leim_index(CDB_ATOM_ITERM* iterm, int index);
    // Creates the empty map; refused for families without one.
    void create_implicit_leim_map();
    void clear_implicit_leim_data();
    // The map, or null (for readers of the stored form).
    const CDB_RE_IMPLICIT_LEIM_MAP* get_implicit_leim_map() const { return m_implicit_leim_map; }

    // ---------------------------------------------------------------- persistence
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_RE_NETLIST> s_thunk;

  private:
    friend class CDB_RE_PDB_READ_GUARD;

    // The map key of an input terminal ("node != 0": it must have an atom).
    static CDB_ATOM_ITERM_ID make_key(const CDB_ATOM_ITERM* iterm);

    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    std::vector<CDB_RE_NODE*> m_re_list;
    CDB_RE_IMPLICIT_LEIM_MAP* m_implicit_leim_map = nullptr;
};
