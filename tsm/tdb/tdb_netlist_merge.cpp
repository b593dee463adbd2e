// Merging cells of one timing netlist into another, deep copies of a whole
// netlist, and the comparison of two netlists by their text dumps.
//
// Cell ids (= atom ids) are the same in both netlists; node, edge,
// non-unate delay and routing-hop ids are each netlist's own, so a merge
// records its renumberings in id mappers and hands them to every store it
// merges.
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "tsm/tdb/tdb_id_mapper.h"
#include "tsm/tdb/tdb_netlist.h"

#include <sstream>
#include <string>
#include <vector>

// Copies netlist contents in two ways and compares the results as text. A merge adds selected
// cells under new node and edge ids, so its order matters: nodes come first, because cells and
// edges are renumbered through them, then hops, then edges, and the corner data last of these
// because it needs the mappers they filled. Assignment replaces the whole content and keeps the
// source's ids, so edge chains and id maps are copied as they stand. Merging a whole netlist just
// gathers its ids and runs the selective merge.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_netlist_merge"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

using INT_SET = KTL_INT_SET_T<int, std::map<int, unsigned long long>>;

}  // namespace

// A new cell with the same node list and blocks and a copy of the record.
TDB_NETLIST_CELL* TDB_NETLIST::clone_cell(const TDB_NETLIST_CELL& src) {
    // The node list still holds the source's ids: assignment keeps them, a merge renumbers them
    // afterwards. The caller owns the new cell.
    auto* cell = new TDB_NETLIST_CELL(src.m_id, src.m_info ? src.m_info->clone() : nullptr);
    cell->m_nodes = src.m_nodes;
    cell->m_first_output = src.m_first_output;
    cell->m_first_buried = src.m_first_buried;
    return cell;
}

// ---------------------------------------------------------------- merge
void TDB_NETLIST::merge(const TDB_NETLIST& src, const INT_SET& cell_ids, const INT_SET& re_hop_ids) {
    // Merging a netlist into itself would add nodes to the very store being read, and the selected
    // cells would find their slots taken.
    if (this == &src) TDB_FAIL("this != &src");
    TDB_ID_MAPPER nodes;
    TDB_ID_MAPPER edges;
    TDB_ID_MAPPER non_unate_ids;
    if (m_atom_id_to_cell.size() < src.m_atom_id_to_cell.size())
        m_atom_id_to_cell.resize(src.m_atom_id_to_cell.size(), nullptr);

    // The nodes of the selected cells, in ascending id order.
    INT_SET old_node_ids;
    // Ids without a cell in the source are skipped. Collecting into a set means a node listed
    // twice is still allocated once.
    for (int cell_id : cell_ids) {
        if (const TDB_NETLIST_CELL* cell = src.get_cell_from_cell_id(cell_id))
            for (int id : cell->m_nodes) old_node_ids.insert(id);
    }
    // The node mapper is also kept densely: every merged edge looks up its source.
    std::vector<int> new_node_ids(static_cast<std::size_t>(src.m_nodes.size()), TDB_ILLEGAL_ID);
    for (int old_id : old_node_ids) {
        const TDB_NODE* from = src.get_node(old_id);
        TDB_CHECK(from, "from");
        TDB_NODE& node = m_nodes.alloc();
        nodes.add_mapping(old_id, node.m_id);
        // Entries left at TDB_ILLEGAL_ID mark source nodes outside the merge; the edge loop below
        // relies on that.
        new_node_ids[static_cast<std::size_t>(old_id)] = node.m_id;
        // The edge chain heads are not copied, because they hold the source's edge ids; the chains
        // are rebuilt when the edges are created.
        node.m_flags = from->m_flags;
        node.m_info.reset(from->m_info ? from->m_info->clone() : nullptr);
        node.m_bcm_port = from->m_bcm_port;
        node.m_cell_id = from->m_cell_id;
    }

    for (int cell_id : cell_ids) {
        const TDB_NETLIST_CELL* from = src.get_cell_from_cell_id(cell_id);
        if (from == nullptr) continue;
        TDB_NETLIST_CELL* dst_cell = get_cell_from_cell_id(cell_id);
        // The slot must be empty: storing over an existing cell would lose the pointer that owns
        // it.
        TDB_CHECK(!dst_cell, "!dst_cell");
        TDB_NETLIST_CELL* cell = clone_cell(*from);
        // Renumbered in place, so positions in the list stay: with 4 mapped to 20 and 9 to 21, the
        // list 4, 9 becomes 20, 21.
        for (int& id : cell->m_nodes)
            if (id != TDB_ILLEGAL_ID) id = nodes.get_new_id(id);
        m_atom_id_to_cell[static_cast<std::size_t>(cell_id)] = cell;
    }

    TDB_ID_MAPPER hops;
    TDB_ID_MAPPER iterm_ids;
    TDB_ID_MAPPER oterm_ids;
    // Has to run before the edge loop, which renumbers hop overrides through the mapper filled
    // here.
    m_re_hop_mgr->merge(*src.m_re_hop_mgr, re_hop_ids, hops, iterm_ids, oterm_ids);

    // The fan-in edges among the merged nodes, each chain in the source's
    // order: created last edge first, since a new edge goes first in its type.
    std::vector<int> fanin;
    // An edge has one destination and so lies in one fan-in chain; walking fan-in alone meets it
    // once, where walking both directions would create it twice.
    for (const auto& [old_id, new_id] : nodes.m_mappings) {
        const TDB_NODE* src_node = src.get_node(old_id);
        TDB_CHECK(src_node, "src_node");
        fanin.clear();
        for (TDB_EDGE_ITER it = src_node->begin_all_fanin(&src); !it.at_end(); ++it) fanin.push_back(it.get_id());
        // For edges of one type in the chain 7, 3, 5, creation runs 5, 3, 7; each goes in front of
        // the last, which gives the order 7, 3, 5 again.
        for (auto it = fanin.rbegin(); it != fanin.rend(); ++it) {
            const TDB_EDGE* from = src.get_edge(*it);
            const int new_src = new_node_ids[static_cast<std::size_t>(from->m_src_node)];
            // The edge comes from a node outside the selected cells and is dropped, as it would
            // have no source here.
            if (new_src == TDB_ILLEGAL_ID) continue;
            TDB_EDGE* edge = create_edge_internal(get_node(new_src), get_node(new_id), from->get_fanin_type(), -1);
            int non_unate = TDB_ILLEGAL_ID;
            if (from->m_non_unate_delay_id != TDB_ILLEGAL_ID) {
                // The id comes from this netlist's own free list; the mapping lets the corner
                // merge below relate it to the source's delay id.
                non_unate = m_edges_non_unate_free_list.take();
                non_unate_ids.add_mapping(from->m_non_unate_delay_id, non_unate);
            }
            edge->m_flags = from->m_flags;
            edge->m_non_unate_delay_id = non_unate;
            // Both sides of an override are renumbered: the key is an edge id, the value a hop id.
            if (auto hop = src.m_edge_to_re_hop_override.find(from->m_id); hop != src.m_edge_to_re_hop_override.end())
                m_edge_to_re_hop_override[edge->m_id] = hops.get_new_id(hop->second);
            edges.add_mapping(from->m_id, edge->m_id);
        }
    }

    // Stays after the edge loop, where the edge and non-unate mappers are filled.
    m_corner_mgr->merge(*src.m_corner_mgr, nodes, edges, non_unate_ids, hops, iterm_ids, oterm_ids);
    m_pll_clock_info_mgr->merge(*src.m_pll_clock_info_mgr, nodes, edges);
    m_jitter_info_mgr->merge(*src.m_jitter_info_mgr, nodes);
    m_convert_latches_log->merge(*src.m_convert_latches_log, nodes);

    for (const auto& [gid, old_id] : src.m_re_gid_to_tdb_node_hash)
        m_re_gid_to_tdb_node_hash[gid] = nodes.get_new_id(old_id);
    // Looks up the merged nodes only, so entries of other source nodes are not carried over.
    for (const auto& [old_id, new_id] : nodes.m_mappings) {
        if (auto it = src.m_tdb_node_to_re_gid_hash.find(old_id); it != src.m_tdb_node_to_re_gid_hash.end())
            m_tdb_node_to_re_gid_hash[new_id] = it->second;
    }
    // Iterm and oterm links are not merged; this netlist must hold none at this point.
    TDB_CHECK(m_pdb_iterm_links.empty(), "m_pdb_iterm_links.empty()");
    TDB_CHECK(m_pdb_oterm_links.empty(), "m_pdb_oterm_links.empty()");
    m_structure_changed = true;
    m_delay_changed = true;
}

// Nodes are reached through their cells, so a source node that no cell lists is not copied.
void TDB_NETLIST::merge(const TDB_NETLIST& src) {
    INT_SET cell_ids;
    for (std::size_t id = 0; id < src.m_atom_id_to_cell.size(); ++id)
        if (src.m_atom_id_to_cell[id] != nullptr) cell_ids.insert(static_cast<int>(id));
    INT_SET re_hop_ids;
    const TDB_RE_HOP_MANAGER::FOREST& forest = src.m_re_hop_mgr->m_re_hops;
    for (int id = 0; id < forest.num_node_ids(); ++id)
        if (!forest.is_free(id)) re_hop_ids.insert(id);
    merge(src, cell_ids, re_hop_ids);
}

// ---------------------------------------------------------------- copy
TDB_NETLIST& TDB_NETLIST::operator=(const TDB_NETLIST& src) {
    // Copying from itself would destroy the pages it copies from.
    if (this == &src) return *this;
    m_name = src.m_name;
    m_device_name = src.m_device_name;
    m_dev_family_enum = src.m_dev_family_enum;
    m_timing_model = src.m_timing_model;
    m_manager = src.m_manager;

    // Ids are kept, so the chain heads stay valid against the edges copied next. The info record
    // is cloned so that the two netlists do not share one.
    m_nodes.assign_from(src.m_nodes, [](TDB_NODE& dst, const TDB_NODE& from) {
        dst.m_id = from.m_id;
        dst.m_flags = from.m_flags;
        dst.m_fanin_edges = from.m_fanin_edges;
        dst.m_fanout_edges = from.m_fanout_edges;
        dst.m_info.reset(from.m_info ? from.m_info->clone() : nullptr);
        dst.m_bcm_port = from.m_bcm_port;
        dst.m_cell_id = from.m_cell_id;
    });
    m_edges.assign_from(src.m_edges, [](TDB_EDGE& dst, const TDB_EDGE& from) { dst = from; });
    m_edges_non_unate_free_list = src.m_edges_non_unate_free_list;

    m_debug = src.m_debug;
    m_in_sgate_mode = src.m_in_sgate_mode;
    m_hold_multicycle_default_one = src.m_hold_multicycle_default_one;
    m_in_retimer_mode = src.m_in_retimer_mode;
    m_disable_wc_xtalk_in_dat = src.m_disable_wc_xtalk_in_dat;

    // The cells are owned through this table, so the old ones are freed before it is refilled.
    for (TDB_NETLIST_CELL*& cell : m_atom_id_to_cell) delete std::exchange(cell, nullptr);
    m_atom_id_to_cell.clear();
    m_atom_id_to_cell.reserve(src.m_atom_id_to_cell.size());
    for (const TDB_NETLIST_CELL* cell : src.m_atom_id_to_cell)
        m_atom_id_to_cell.push_back(cell != nullptr ? clone_cell(*cell) : nullptr);

    m_re_gid_to_tdb_node_hash = src.m_re_gid_to_tdb_node_hash;
    m_tdb_node_to_re_gid_hash = src.m_tdb_node_to_re_gid_hash;
    m_pdb_iterm_links = src.m_pdb_iterm_links;
    m_pdb_oterm_links = src.m_pdb_oterm_links;

    // The copy is built before the old manager is let go, so a constructor that throws leaves the
    // member as it was. The source's manager must not be null.
    delete std::exchange(m_pll_clock_info_mgr, new TDB_PLL_CLOCK_INFO_MANAGER(*src.m_pll_clock_info_mgr));
    delete std::exchange(m_jitter_info_mgr, new TDB_JITTER_INFO_MANAGER(*src.m_jitter_info_mgr));
    delete std::exchange(m_re_hop_mgr, new TDB_RE_HOP_MANAGER(*src.m_re_hop_mgr));
    delete std::exchange(m_convert_latches_log, new TDB_CONVERT_LATCHES_LOG(*src.m_convert_latches_log));
    delete std::exchange(m_corner_mgr, new TDB_CORNER_MANAGER(*src.m_corner_mgr));
    // The hop and corner managers refer back to their netlist, which must be this one and not the
    // source.
    m_re_hop_mgr->m_netlist = this;
    m_corner_mgr->set_netlist(this);
    delete std::exchange(m_design_snapshot_mgr, new TDB_DESIGN_SNAPSHOT_MANAGER(*src.m_design_snapshot_mgr));

    m_edge_to_re_hop_override = src.m_edge_to_re_hop_override;
    // Taken over from the source, whereas a merge sets both flags.
    m_structure_changed = src.m_structure_changed;
    m_delay_changed = src.m_delay_changed;
    return *this;
}

// ---------------------------------------------------------------- comparison
bool TDB_NETLIST::operator==(const TDB_NETLIST& other) const {
    // Equality means equal dump text, so a difference that dump does not write goes unnoticed.
    // This netlist's current corner decides the timing model for both sides; without one, both are
    // dumped with a null corner.
    const TDB_CORNER* corner = get_current_internal_corner();
    std::ostringstream mine;
    dump(mine, corner, 0);
    const TDB_CORNER* other_corner =
        corner != nullptr ? other.m_corner_mgr->get_internal_corner(corner->get_timing_model()) : nullptr;
    std::ostringstream theirs;
    other.dump(theirs, other_corner, 0);
    return mine.str() == theirs.str();
}
