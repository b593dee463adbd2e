// Stored form of the timing netlist: its 24 members in order, the stored
// forms of the stores it owns, the checks of a netlist read back, and what
// the netlist does right after a write and a read.
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_netlist.h"

#include <climits>
#include <cstddef>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#define TDB_SOURCE_UNIT "tsm/tdb/tdb_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// An owned sub-object: a presence boolean, then the object when present.
// Reading replaces the netlist's object (made by its constructor) by the
// one read, or by none.
template <class T>
void xfr_owned(PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>& segment, const char* name, int line, T*& member) {
    segment.set_member(name, line);
    bool present = member != nullptr;
    segment.xfr_bool(&present);
    if (segment.is_writing()) {
        if (present) *member << segment;
        return;
    }
    T* fresh = nullptr;
    if (present) {
        fresh = new T;
        try {
            *fresh << segment;
        } catch (...) {
            delete fresh;
            throw;
        }
    }
    delete member;
    member = fresh;
}

// Walks one edge chain of a node read back; false when the chain is not a
// proper doubly linked list of edges of that node.
bool chain_is_sound(const TDB_NETLIST& netlist, const TDB_NODE& node, bool fanin, int& reached) {
    const int first = fanin ? node.m_fanin_edges.m_first_edge : node.m_fanout_edges.m_first_edge;
    int prev = TDB_ILLEGAL_ID;
    for (int id = first; id != TDB_ILLEGAL_ID;) {
        const TDB_EDGE* edge = netlist.get_edge(id);
        if (edge == nullptr) return false;
        if ((fanin ? edge->m_dst_node : edge->m_src_node) != node.m_id) return false;
        if ((fanin ? edge->m_fanin_prev_edge : edge->m_fanout_prev_edge) != prev) return false;
        if (++reached > netlist.get_num_edges()) return false;
        prev = id;
        id = fanin ? edge->m_fanin_next_edge : edge->m_fanout_next_edge;
    }
    return true;
}

// Clears each slot of a cell table read back that repeats the cell of an
// earlier slot, so that every cell has the one slot that frees it; answers
// the first such slot (setting `earlier` to the slot it repeats), or the
// table's size when no slot repeats another.
std::size_t clear_repeated_cells(std::vector<TDB_NETLIST_CELL*>& cells, std::size_t& earlier) {
    std::unordered_map<const TDB_NETLIST_CELL*, std::size_t> slots;
    std::size_t first = cells.size();
    for (std::size_t slot = 0; slot < cells.size(); ++slot) {
        if (cells[slot] == nullptr) continue;
        const auto [at, fresh] = slots.emplace(cells[slot], slot);
        if (fresh) continue;
        if (first == cells.size()) {
            first = slot;
            earlier = at->second;
        }
        cells[slot] = nullptr;
    }
    return first;
}

}  // namespace

// The netlist's own unit registers its entry (a root of its own).
const PDB_CLASS_THUNK<TDB_NETLIST> TDB_NETLIST::s_thunk(&TDB_NETLIST::s_thunk, 0x4c7f8ffcu, false, false,
                                                        typeid(TDB_NETLIST), sizeof(TDB_NETLIST), "TDB",
                                                        "tsm/tdb/tdb_netlist", __LINE__);

// ---------------------------------------------------------------- the check of a netlist read back
// Pages and cells are read after the netlist's own record, so the graph is
// checked once the whole archive is in: every edge of a chain must exist,
// belong to the chain's node and link back to its predecessor, and every
// edge must lie in one fan-in and one fan-out chain; every cell must sit in
// the slot of its id. Anything else would send walks along edges into a
// loop or to freed ids. (A cell named in two slots is refused where the
// table is read.) The check is attached when the netlist's record starts:
// when the read fails before it is finalised, the netlist is freed with
// whatever the stream had put in its cell table, and each cell must be
// freed once.
class TDB_NETLIST_READ_CHECK final : public PDB_USER_CLASS_INFO_BASE {
  public:
    explicit TDB_NETLIST_READ_CHECK(TDB_NETLIST& netlist) : m_netlist(netlist) {}
    ~TDB_NETLIST_READ_CHECK() override {
        std::size_t earlier = 0;
        if (m_netlist.m_read_unchecked) clear_repeated_cells(m_netlist.m_atom_id_to_cell, earlier);
    }
    void finalise() override {
        int fanin_edges = 0;
        int fanout_edges = 0;
        for (int id = 0; id < m_netlist.get_node_id_space(); ++id) {
            const TDB_NODE* node = m_netlist.get_node(id);
            if (node == nullptr) continue;
            if (!chain_is_sound(m_netlist, *node, true, fanin_edges))
                pdb_internal_error("the fan-in edges of node %d are damaged", id);
            if (!chain_is_sound(m_netlist, *node, false, fanout_edges))
                pdb_internal_error("the fan-out edges of node %d are damaged", id);
        }
        if (fanin_edges != m_netlist.get_num_edges() || fanout_edges != m_netlist.get_num_edges())
            pdb_internal_error("%d edges, %d in fan-in and %d in fan-out chains", m_netlist.get_num_edges(),
                               fanin_edges, fanout_edges);
        for (std::size_t i = 0; i < m_netlist.m_atom_id_to_cell.size(); ++i) {
            const TDB_NETLIST_CELL* cell = m_netlist.m_atom_id_to_cell[i];
            if (cell != nullptr && cell->get_cell_id() != static_cast<int>(i))
                pdb_internal_error("cell slot %zu holds cell %d", i, cell->get_cell_id());
        }
        m_netlist.m_read_unchecked = false;
    }

  private:
    TDB_NETLIST& m_netlist;
};

// ---------------------------------------------------------------- the netlist
void TDB_NETLIST::pdb_serialize_impl(PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>& segment) {
    if (segment.is_reading()) {
        m_read_unchecked = true;
        segment.attach_user_class_info(&m_read_unchecked, new TDB_NETLIST_READ_CHECK(*this));
    }
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_name);
    PDB_XFR_MEMBER(segment, m_device_name);
    PDB_XFR_MEMBER(segment, m_dev_family_enum);
    PDB_XFR_MEMBER(segment, m_timing_model);
    PDB_XFR_MEMBER(segment, m_nodes);
    PDB_XFR_MEMBER(segment, m_edges);
    PDB_XFR_MEMBER(segment, m_edges_non_unate_free_list);
    const std::pair<const char*, bool*> flags[] = {
        {"m_debug", &m_debug},
        {"m_in_sgate_mode", &m_in_sgate_mode},
        {"m_in_retimer_mode", &m_in_retimer_mode},
        {"m_hold_multicycle_default_one", &m_hold_multicycle_default_one},
        {"m_disable_wc_xtalk_in_dat", &m_disable_wc_xtalk_in_dat},
    };
    for (const auto& [name, flag] : flags) {
        segment.set_member(name, __LINE__);
        segment.xfr_bool(flag);
    }
    PDB_XFR_MEMBER(segment, m_atom_id_to_cell);
    if (segment.is_reading()) {
        std::size_t earlier = 0;
        const std::size_t slot = clear_repeated_cells(m_atom_id_to_cell, earlier);
        if (slot != m_atom_id_to_cell.size())
            pdb_internal_error("cell slot %zu holds the cell of slot %zu", slot, earlier);
    }
    PDB_XFR_MEMBER(segment, m_re_gid_to_tdb_node_hash);
    PDB_XFR_MEMBER(segment, m_tdb_node_to_re_gid_hash);
    PDB_XFR_MEMBER(segment, m_pdb_iterm_links);
    PDB_XFR_MEMBER(segment, m_pdb_oterm_links);
    xfr_owned(segment, "m_pll_clock_info_mgr", __LINE__, m_pll_clock_info_mgr);
    xfr_owned(segment, "m_jitter_info_mgr", __LINE__, m_jitter_info_mgr);
    xfr_owned(segment, "m_re_hop_mgr", __LINE__, m_re_hop_mgr);
    xfr_owned(segment, "m_convert_latches_log", __LINE__, m_convert_latches_log);
    xfr_owned(segment, "m_corner_mgr", __LINE__, m_corner_mgr);
    xfr_owned(segment, "m_design_snapshot_mgr", __LINE__, m_design_snapshot_mgr);
    PDB_XFR_MEMBER(segment, m_edge_to_re_hop_override);
    segment.end_object();
}

namespace {
void check_cell_inames(const TDB_NETLIST& netlist, const char* when) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "TDB_MANAGER: Verifying all TDB_NETLIST_CELLs have a valid iname on %s", when);
    for (const TDB_NETLIST_CELL* cell : netlist.m_atom_id_to_cell) {
        if (cell == nullptr) continue;
        const TDB_CELL_INFO* info = cell->get_info();
        if (info == nullptr || info->get_iname() == nullptr)
            TDB_FAIL("TDB_NETLIST_CELL id " + std::to_string(cell->get_cell_id()) + " has no iname on " + when);
    }
}
}  // namespace

void TDB_NETLIST::post_process_after_pdb_write() {
    clear_tdb_cdb_links();
    if (!m_in_sgate_mode) return;
    check_cell_inames(*this, "PDB write");
}

void TDB_NETLIST::post_process_after_pdb_read() {
    if (m_in_sgate_mode) check_cell_inames(*this, "PDB read");
    m_structure_changed = true;
}

// ---------------------------------------------------------------- sets of ints
void operator<<(std::set<int>& set, PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>& segment) {
    if (segment.is_writing() && !(set.size() <= UINT_MAX)) pdb_internal_error("stsize <= UINT_MAX");
    std::uint32_t size = static_cast<std::uint32_t>(set.size());
    segment.xfr_enum32(&size);
    segment.check_collection_size(size, sizeof(int));
    segment.begin_group();
    if (segment.is_writing()) {
        for (int value : set) segment.xfr_int32(&value);
    } else {
        set.clear();
        for (std::uint32_t i = 0; i < size; ++i) {
            int value = 0;
            segment.xfr_int32(&value);
            if (set.empty() || value > *set.rbegin())
                set.insert(set.end(), value);
            else
                set.insert(value);
        }
        if (set.size() != size) pdb_internal_error("%s", "size == (UINT)_set.size()");
    }
    segment.end_group();
}

// ---------------------------------------------------------------- stores the netlist owns

void TDB_CORNER_MANAGER::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_netlist);
    segment.end_object();
}
