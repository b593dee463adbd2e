// Links between timing nodes and atoms: terminal lookups both ways, nodes
// of terminals, the searches between terminals and edges, routing-element
// nodes, and the persistent links around a write and a read.
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/sgate/cdb_sgate_node.h"
#include "tsm/tdb/tdb_netlist.h"

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

// Maps timing nodes to atom terminals and back, mostly by scanning the nodes of the atom's cell,
// and walks edges to find the interconnect or cell edge that belongs to a terminal. Node creation
// relies on the same scans to keep one node per terminal. Around a write and a read, pointers are
// replaced by links: init_tdb_cdb_links records terminals by atom name, port and index, and
// update_cell_ids_and_initialize_iterm_oterm_pointers turns them back into pointers against the
// current atom netlist. The links can be cleared only after that step. Cell lookups use the atom
// id as key, so cell ids and atom ids have to agree.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_links"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Formats in two passes: the first call only measures, the second writes. The size passed is one
// larger than the string because snprintf also writes the terminating zero, which lands on the
// string's own terminator. A negative result from the first call gives an empty string.
std::string format_text(const char* format, auto... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

// The flag is tested before the info is read, so a node without TDB_IPIN_FLAG never matches, even
// if its info would name the terminal.
bool has_iterm(const TDB_NODE* node, const CDB_ATOM_ITERM* iterm) {
    return node->test_flags(TDB_IPIN_FLAG) && node->get_info() != nullptr && node->get_info()->get_iterm() == iterm;
}

}  // namespace

// ---------------------------------------------------------------- stored links
void TDB_CDB_LINK_TO_ITERM::operator<<(PDB_BASE_SEGMENT& segment) {
    // The atom is stored by name rather than by pointer or id, because both can differ in the
    // netlist that is present at read time. tdb_index is the node's id and is expected to be
    // unchanged after the read.
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, atom_guid);
    PDB_XFR_MEMBER(segment, input_port_type);
    PDB_XFR_MEMBER(segment, literal_index);
    PDB_XFR_MEMBER(segment, tdb_index);
    segment.end_object();
}

void TDB_CDB_LINK_TO_OTERM::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, atom_guid);
    PDB_XFR_MEMBER(segment, output_port_type);
    PDB_XFR_MEMBER(segment, literal_index);
    PDB_XFR_MEMBER(segment, tdb_index);
    segment.end_object();
}

// ---------------------------------------------------------------- node of a terminal
TDB_NODE* TDB_NETLIST::get_tdb_node_from_iterm(const CDB_ATOM_ITERM* iterm) const {
    TDB_CHECK(iterm != NULL, "iterm != NULL");
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    // A terminal without an atom, or an atom that has no cell yet, gives null rather than a
    // failure; create_node depends on this for the first terminal of an atom.
    const TDB_NETLIST_CELL* cell = atom != nullptr ? get_cell_from_atom_id(static_cast<int>(atom->get_id())) : nullptr;
    if (cell == nullptr) return nullptr;
    // The cell keeps its input nodes ahead of its output nodes, so the input range ends where the
    // output range begins.
    for (auto it = cell->begin_input(); it != cell->begin_output(); ++it) {
        TDB_NODE* node = get_node(*it);
        if (node != nullptr && has_iterm(node, iterm)) return node;
    }
    return nullptr;
}

TDB_NODE* TDB_NETLIST::get_tdb_node_from_oterm(const CDB_ATOM_OTERM* oterm) const {
    TDB_CHECK(oterm != NULL, "oterm != NULL");
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    const TDB_NETLIST_CELL* cell = atom != nullptr ? get_cell_from_atom_id(static_cast<int>(atom->get_id())) : nullptr;
    if (cell == nullptr) return nullptr;
    for (auto it = cell->begin_output(); it != cell->get_nodes().end(); ++it) {
        TDB_NODE* node = get_node(*it);
        // No flag is tested here, unlike for inputs: registers, latches and ports can carry an
        // output terminal as well as plain output pins.
        if (node != nullptr && node->get_info() != nullptr && node->get_info()->get_oterm() == oterm) return node;
    }
    return nullptr;
}

TDB_NODE* TDB_NETLIST::get_tdb_node_from_oterm(const CDB_SGATE_OTERM* oterm) const {
    TDB_CHECK(oterm != NULL, "oterm != NULL");
    // This kind of terminal holds the node id itself, so no cell is scanned. An id outside the id
    // space, such as -1, means no node.
    const int id = oterm->get_tdb_node_id();
    if (id < 0 || id >= get_node_id_space()) return nullptr;
    return get_node(id);
}

// ---------------------------------------------------------------- node creation
TDB_NODE* TDB_NETLIST::create_node(CDB_ATOM_ITERM* iterm) {
    TDB_CHECK(iterm != 0, "iterm != 0");
    // The lookup returns the first match in the cell, so a second node for the same terminal would
    // never be found through it. The duplicate is therefore reported before anything is allocated.
    if (const TDB_NODE* existing = get_tdb_node_from_iterm(iterm)) {
        const std::string text = format_text("iterm already has TDB node, node_id = %d", existing->m_id);
        TDB_FAIL(text.c_str());
    }
    auto* info = new STA_IPIN_NODE_INFO(iterm);
    TDB_NETLIST_CELL* cell = get_or_create_cell(iterm->get_my_node());
    TDB_NODE* node = create_node(TDB_NODE_OBJ_COMB, info, cell->get_cell_id(), false, 0);
    // has_iterm rejects nodes without this flag. If it were left out, get_tdb_node_from_iterm
    // would miss the node and the duplicate test above would let another one through.
    node->set_flags(TDB_IPIN_FLAG);
    node->m_cell_id = cell->get_cell_id();
    // The terminal lookups scan the cell's node list, so the node can be found by its terminal
    // only once it has been added here.
    cell->add_node_to_cell(this, node->m_id);
    return node;
}

TDB_NODE* TDB_NETLIST::create_node(TDB_NODE_OBJ_TYPE type, CDB_ATOM_OTERM* oterm) {
    TDB_CHECK(oterm != 0, "oterm != 0");
    if (const TDB_NODE* existing = get_tdb_node_from_oterm(oterm)) {
        const std::string text = format_text("oterm already has TDB node, node_id = %d", existing->m_id);
        TDB_FAIL(text.c_str());
    }
    auto* info = new STA_OPIN_NODE_INFO(oterm);
    TDB_NETLIST_CELL* cell = get_or_create_cell(oterm->get_my_node());
    // The caller picks the object type, whereas input pins are created as TDB_NODE_OBJ_COMB.
    TDB_NODE* node = create_node(type, info, cell->get_cell_id(), false, 0);
    TDB_CHECK(node != 0, "node != 0");
    node->m_cell_id = cell->get_cell_id();
    cell->add_node_to_cell(this, node->m_id);
    return node;
}

// ---------------------------------------------------------------- edges and terminals
// The walks below step from node to node inside one cell (or along one
// chain); a walk of more steps than there are nodes has met a loop of
// edges, which holds no answer.
namespace {

// The first fan-in edge of kind `element` met walking back from the node of
// `iterm` through nodes without an output terminal (and, when `same_cell`,
// inside the start node's cell); null when the walk ends first.
TDB_EDGE* find_fanin_edge_to_iterm(const TDB_NETLIST* netlist, const CDB_ATOM_ITERM* iterm,
                                   TDB_DELAY_ELEMENT_ENUM element, bool same_cell) {
    const TDB_NODE* start = netlist->get_tdb_node_from_iterm(iterm);
    if (start == nullptr) return nullptr;
    const TDB_NODE* current = start;
    for (int steps = 0; steps <= netlist->get_num_nodes(); ++steps) {
        const TDB_NODE* candidate = nullptr;
        bool any = false;
        // All fan-in edges are tested for the wanted kind first. If none matches, the walk goes on
        // from the source of the last edge only, so other branches are not explored.
        for (TDB_EDGE_ITER it = current->begin_fanin(netlist); !it.at_end(); ++it) {
            any = true;
            TDB_EDGE* edge = *it;
            if (edge->get_delay_element() == element) return edge;
            candidate = edge->get_src_node(netlist);
        }
        // The walk ends at a node without fan-in, on return to the start, at a source without
        // info, at a driver's output terminal, or outside the cell when that is asked for. These
        // tests come after the edge test, so an edge that leaves an output terminal or another
        // cell is still returned if it has the right kind.
        if (!any || candidate == nullptr || candidate == start || candidate->get_info() == nullptr ||
            candidate->get_info()->get_oterm() != nullptr || (same_cell && candidate->m_cell_id != start->m_cell_id))
            return nullptr;
        current = candidate;
    }
    return nullptr;
}

}  // namespace

TDB_EDGE* TDB_NETLIST::get_ic_edge_to_iterm(const CDB_ATOM_ITERM* iterm) const {
    TDB_CHECK(iterm, "iterm");
    // The walk stays in the pin's own cell, but the interconnect edge that enters this cell from
    // another one is still found, since an edge is tested before its source.
    return find_fanin_edge_to_iterm(this, iterm, TDB_IC, true);
}

TDB_EDGE* TDB_NETLIST::get_cell_edge_to_iterm(const CDB_ATOM_ITERM* iterm) const {
    TDB_CHECK(iterm, "iterm");
    // Here the walk may leave the pin's cell, because the cell edge can lie on the far side of the
    // interconnect. A source with an output terminal still ends it.
    return find_fanin_edge_to_iterm(this, iterm, TDB_CELL, false);
}

namespace {
// get_iterm_for_ic_edge and get_iterm_for_cell_edge: forward from the edge's
// destination while the first fan-out edge is of the kind `follow`.
CDB_ATOM_ITERM* iterm_forward(const TDB_NETLIST* netlist, const TDB_EDGE* start, TDB_DELAY_ELEMENT_ENUM follow) {
    const TDB_NODE* current = start->get_dst_node(netlist);
    for (int steps = 0; steps <= netlist->get_num_nodes(); ++steps) {
        const TDB_NODE* node = current;
        TDB_CHECK(node, "node");
        // The first input pin reached decides the answer: its terminal if it carries the flag,
        // otherwise null. The walk does not look past it.
        if (node->is_sta_type(TDB_IPIN_TYPE))
            return node->test_flags(TDB_IPIN_FLAG) ? node->get_info()->get_iterm() : nullptr;
        if (node->fanout_edges_size(netlist) == 0 || node->is_sta_type(TDB_OPIN_TYPE)) return nullptr;
        // Only the first fan-out edge is followed. Meeting the starting edge again means a loop,
        // and an edge of another kind means the pin does not belong to the starting edge; both
        // give null.
        const TDB_EDGE* first = *node->begin_fanout(netlist);
        if (first == start || first->get_delay_element() != follow) return nullptr;
        current = first->get_dst_node(netlist);
    }
    return nullptr;
}
}  // namespace

CDB_ATOM_ITERM* TDB_NETLIST::get_iterm_for_ic_edge(const TDB_EDGE* ic_edge) const {
    TDB_CHECK(ic_edge, "ic_edge");
    // A cell edge is a valid argument with the answer null, while get_iterm_for_cell_edge treats
    // an edge of the wrong kind as a failed check.
    if (ic_edge->get_delay_element() == TDB_CELL) return nullptr;
    return iterm_forward(this, ic_edge, TDB_CELL);
}

CDB_ATOM_ITERM* TDB_NETLIST::get_iterm_for_cell_edge(const TDB_EDGE* cell_edge) const {
    TDB_CHECK(cell_edge != nullptr, "ic_edge");
    TDB_CHECK(cell_edge->get_delay_element() == TDB_CELL, "ic_edge->get_delay_element() == TDB_CELL");
    return iterm_forward(this, cell_edge, TDB_IC);
}

// Searches backwards from the output's node and returns the edge that leaves the input pin, not
// the one that enters the output. For a chain pin -> a -> b -> output, it starts with b -> output,
// steps to a -> b, then to pin -> a, and returns that last edge. Null means that no path was
// found.
TDB_EDGE* TDB_NETLIST::get_edge_between_iterm_oterm(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* oterm) const {
    TDB_CHECK(oterm, "oterm");
    TDB_CHECK(iterm, "iterm");
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    // A node's m_cell_id equals the id of its atom, so the two can be compared directly below.
    const int cell_id = atom != nullptr ? static_cast<int>(atom->get_id()) : -1;
    const TDB_NODE* oterm_node = get_tdb_node_from_oterm(oterm);
    TDB_CHECK(oterm_node, "oterm_node");

    std::vector<TDB_EDGE*> work;
    std::unordered_set<const TDB_EDGE*> visited;
    // Edges are marked when they are queued, not when they are taken, so an edge reachable along
    // several paths enters the list once.
    for (TDB_EDGE_ITER it = oterm_node->begin_fanin(this); !it.at_end(); ++it) {
        work.push_back(*it);
        visited.insert(*it);
    }
    while (!work.empty()) {
        TDB_EDGE* edge = work.back();
        work.pop_back();
        const TDB_NODE* node = edge->get_src_node(this);
        // Chains of single fan-in nodes are followed without the work list;
        // their edges are marked too, so that a ring of them ends.
        while (node != nullptr) {
            if (has_iterm(node, iterm)) return edge;
            // The terminal is tested before the cell, so a matching pin is accepted wherever it
            // lies, but the search does not go on through a node of another cell.
            if (node->m_cell_id != cell_id) break;
            const int fanins = node->fanin_edges_size(this);
            if (fanins == 1) {
                TDB_EDGE* next = *node->begin_fanin(this);
                if (!visited.insert(next).second) break;
                edge = next;
                node = edge->get_src_node(this);
                continue;
            }
            // A node without fan-in adds nothing here, so its branch ends and the next queued edge
            // is taken.
            for (TDB_EDGE_ITER it = node->begin_fanin(this); !it.at_end(); ++it) {
                if (visited.insert(*it).second) work.push_back(*it);
            }
            break;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- routing-element nodes
void TDB_NETLIST::register_node_with_re_gid(TDB_NODE* node, unsigned re_gid) {
    TDB_CHECK(node != 0, "node != 0");
    // A routing element belongs to one node. Registering its id again is reported even when the
    // same node is given.
    if (auto it = m_re_gid_to_tdb_node_hash.find(re_gid); it != m_re_gid_to_tdb_node_hash.end()) {
        // The recorded node may no longer exist, so its name is left empty in the message instead
        // of being read through a null pointer.
        const TDB_NODE* recorded = get_node(it->second);
        const std::string recorded_name =
            recorded != nullptr ? recorded->get_string_name(this, HDB_HPATH_FORMAT_SHORT) : std::string();
        const std::string text =
            format_text("Found duplicate RE GID entry for %u (TDB %d/%s, %d/%s)", re_gid, node->m_id,
                        node->get_string_name(this, HDB_HPATH_FORMAT_SHORT).c_str(), it->second, recorded_name.c_str());
        TDB_FAIL(text.c_str());
    }
    // Both maps are written together so that get_node_for_re_gid and get_re_gid_for_node stay
    // inverse to each other.
    m_re_gid_to_tdb_node_hash.insert_impl(re_gid, node->m_id);
    m_tdb_node_to_re_gid_hash.insert_impl(node->m_id, re_gid);
}

unsigned TDB_NETLIST::get_re_gid_for_node(const TDB_NODE* node) const {
    TDB_CHECK(node != 0, "node != 0");
    const auto it = m_tdb_node_to_re_gid_hash.find(node->m_id);
    // 0xFFFFFFFF stands for an unregistered node, so callers have to test for it before using the
    // result as an id.
    return it != m_tdb_node_to_re_gid_hash.end() ? it->second : 0xFFFFFFFFu;
}

TDB_NODE* TDB_NETLIST::get_node_for_re_gid(unsigned re_gid) const {
    const auto it = m_re_gid_to_tdb_node_hash.find(re_gid);
    return it != m_re_gid_to_tdb_node_hash.end() ? get_node(it->second) : nullptr;
}

// ---------------------------------------------------------------- persistent links
bool TDB_NETLIST::init_tdb_cdb_links() {
    // Links are keyed by instance names. Without a name manager the method stops before recording
    // anything, and the false result tells the caller so.
    if (hdb_get_current_name_mgr() == nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "No HDB_NAME_MGR in TDB_NETLIST::init_tdb_cdb_links(), aborting PDB write");
        return false;
    }
    // A pin or port without its terminal turns the result false, but the loop goes on, so the
    // remaining links are still recorded.
    bool result = true;
    const auto add_oterm_link = [this](const TDB_NODE& node, const CDB_ATOM_OTERM* oterm) {
        TDB_CDB_LINK_TO_OTERM link;
        const CDB_ATOM_NODE* atom = oterm->get_my_node();
        TDB_CHECK(oterm->get_my_node(), "oterm->get_my_node()");
        link.atom_guid.set_iname(atom->get_instance_name());
        link.output_port_type = oterm->get_any_usage_as();
        link.literal_index = oterm->get_literal_index();
        link.tdb_index = node.m_id;
        m_pdb_oterm_links.push_back(link);
    };
    // Links are appended to the two lists, so clear_tdb_cdb_links has to run between two calls or
    // each link would be stored twice. Ids of removed nodes give null and are skipped.
    for (int id = 0; id < get_node_id_space(); ++id) {
        const TDB_NODE* node = get_node(id);
        if (node == nullptr) continue;
        const TDB_NODE_INFO* info = node->get_info();
        switch (node->get_sta_type()) {
            case TDB_IPIN_TYPE: {
                const CDB_ATOM_ITERM* iterm = info != nullptr ? info->get_iterm() : nullptr;
                if (!node->test_flags(TDB_IPIN_FLAG) || iterm == nullptr) {
                    result = false;
                    break;
                }
                TDB_CHECK(iterm->get_my_node(), "iterm->get_my_node()");
                TDB_CDB_LINK_TO_ITERM link;
                link.atom_guid.set_iname(iterm->get_my_node()->get_instance_name());
                link.input_port_type = iterm->get_port_type();
                link.literal_index = iterm->get_literal_index();
                link.tdb_index = id;
                m_pdb_iterm_links.push_back(link);
                break;
            }
            case TDB_OPIN_TYPE:
            case TDB_PORT_TYPE: {
                const CDB_ATOM_OTERM* oterm = info != nullptr ? info->get_oterm() : nullptr;
                if (oterm == nullptr) {
                    result = false;
                    break;
                }
                add_oterm_link(*node, oterm);
                break;
            }
            default:
                // For registers and latches the output terminal is optional: a missing one is
                // passed over without making the result false.
                if (node->is_reg_or_latch() && info != nullptr && info->get_oterm() != nullptr)
                    add_oterm_link(*node, info->get_oterm());
                break;
        }
    }
    m_re_hop_mgr->init_tdb_cdb_links();
    return result;
}

void TDB_NETLIST::clear_tdb_cdb_links() {
    // Swapping with an empty temporary releases the memory, while clear() would keep the vector's
    // capacity.
    std::vector<TDB_CDB_LINK_TO_ITERM>().swap(m_pdb_iterm_links);
    std::vector<TDB_CDB_LINK_TO_OTERM>().swap(m_pdb_oterm_links);
    m_re_hop_mgr->clear_tdb_cdb_links();
}

// Reconnects a netlist that has just been read to the current atoms. Cells come first, because
// they produce the map from old to new ids; then the links restore the terminal pointers, and
// finally the nodes' cell ids are translated. It can run once per read, since it requires cells
// that have no atom yet.
void TDB_NETLIST::update_cell_ids_and_initialize_iterm_oterm_pointers(CDB_ATOM_NETLIST* netlist,
                                                                      const CDB_RE_ROUTING& routing) {
    TDB_CHECK(netlist, "netlist");
    KTL_HASH_LITE<HDB_INSTANCE_NAME*, CDB_ATOM_NODE*> iname_to_atom;
    int largest_id = -1;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        if (HDB_INSTANCE_NAME* iname = atom->get_instance_name()) iname_to_atom.insert_impl(iname, atom);
        largest_id = std::max(largest_id, static_cast<int>(atom->get_id()));
    }
    const auto atom_of = [&iname_to_atom](HDB_INSTANCE_NAME* iname) -> CDB_ATOM_NODE* {
        const auto it = iname_to_atom.find(iname);
        return it != iname_to_atom.end() ? it->second : nullptr;
    };

    // The table is indexed by atom id, with null for atoms that have no cell. Atom ids 0, 4 and 7
    // give eight slots, of which at most three are filled; an empty atom netlist leaves largest_id
    // at -1 and gives no slots.
    std::vector<TDB_NETLIST_CELL*> temp_atom_id_to_cell(static_cast<std::size_t>(largest_id + 1), nullptr);
    KTL_HASH_LITE<int, int> old_to_new_atom_id_hash;
    for (TDB_NETLIST_CELL* cell : m_atom_id_to_cell) {
        if (cell == nullptr) continue;
        TDB_STA_CELL_INFO* cell_info =
            cell->get_info() != nullptr ? cell->get_info()->cast_to_sta_cell_info() : nullptr;
        TDB_CHECK(cell_info != nullptr, "cell_info != nullptr");
        TDB_CHECK(cell_info->get_atom() == nullptr, "cell_info->get_atom() == nullptr");
        HDB_INSTANCE_NAME* cell_iname = cell_info->get_iname();
        TDB_CHECK(cell_iname != nullptr, "cell_iname != nullptr");
        CDB_ATOM_NODE* atom = atom_of(cell_iname);
        // A cell without a matching atom is a failure, whereas a terminal link whose atom is not
        // found is merely skipped further down.
        if (atom == nullptr) {
            const std::string text = format_text("Atom %s exists in TDB_NETLIST but not CDB_ATOM_NETLIST",
                                                 cell_iname->get_short_hpath(HDB_HPATH_FORMAT_SHORT).c_str());
            TDB_FAIL(text.c_str());
        }
        const int correct_atom_id_for_this_cell = static_cast<int>(atom->get_id());
        // The old id has to be recorded before set_cell_id overwrites it, because the nodes still
        // refer to their cells by the old id.
        old_to_new_atom_id_hash.insert_impl(cell->get_cell_id(), correct_atom_id_for_this_cell);
        TDB_CHECK(correct_atom_id_for_this_cell < static_cast<int>(temp_atom_id_to_cell.size()),
                  "correct_atom_id_for_this_cell < static_cast<int>(temp_atom_id_to_cell.size())");
        // Two cells that resolve to the same atom would overwrite each other in the table, and the
        // first would be lost.
        TDB_CHECK(temp_atom_id_to_cell[correct_atom_id_for_this_cell] == nullptr,
                  "temp_atom_id_to_cell[correct_atom_id_for_this_cell] == nullptr");
        cell->set_cell_id(correct_atom_id_for_this_cell);
        cell_info->set_atom(atom);
        temp_atom_id_to_cell[static_cast<std::size_t>(correct_atom_id_for_this_cell)] = cell;
    }
    // The new table is installed only after all cells have been moved, since the loop above still
    // iterates over the old one.
    m_atom_id_to_cell.swap(temp_atom_id_to_cell);
    std::vector<TDB_NETLIST_CELL*>().swap(temp_atom_id_to_cell);

    for (const TDB_CDB_LINK_TO_ITERM& link : m_pdb_iterm_links) {
        TDB_CHECK(link.atom_guid.get_iname() != nullptr, "link.atom_guid.get_iname() != nullptr");
        const CDB_ATOM_NODE* atom = atom_of(link.atom_guid.get_iname());
        if (atom == nullptr) continue;
        // Once the atom is found, the terminal has to exist on it: port type and literal index
        // must still name the same input as when the link was recorded.
        CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(link.input_port_type, link.literal_index);
        TDB_CHECK(iterm != nullptr, "iterm != nullptr");
        TDB_NODE* node = get_node(link.tdb_index);
        TDB_CHECK(node, "node");
        TDB_CHECK(node->is_sta_type(::TDB_IPIN_TYPE), "node->is_sta_type(::TDB_IPIN_TYPE)");
        node->get_info()->set_iterm(iterm);
    }
    for (const TDB_CDB_LINK_TO_OTERM& link : m_pdb_oterm_links) {
        TDB_CHECK(link.atom_guid.get_iname() != nullptr, "link.atom_guid.get_iname() != nullptr");
        const CDB_ATOM_NODE* atom = atom_of(link.atom_guid.get_iname());
        if (atom == nullptr) continue;
        CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(link.output_port_type, link.literal_index);
        TDB_CHECK(oterm != nullptr, "oterm != nullptr");
        TDB_NODE* node = get_node(link.tdb_index);
        TDB_CHECK(node, "node");
        // These are the node kinds for which init_tdb_cdb_links records output links. A new kind
        // added there has to be accepted here too.
        TDB_CHECK(
            node->is_sta_type(::TDB_OPIN_TYPE) || node->is_sta_type(::TDB_PORT_TYPE) || node->is_reg_or_latch(),
            "node->is_sta_type(::TDB_OPIN_TYPE) || node->is_sta_type(::TDB_PORT_TYPE) || node->is_reg_or_latch()");
        node->get_info()->set_oterm(oterm);
    }
    // Each node is translated exactly once, from old to new id. If cells 3 and 5 trade ids, a node
    // with 3 gets 5 and is not looked up again; a second pass would turn it back into 3. The value
    // -1 marks a node without a cell and is kept.
    for (int id = 0; id < get_node_id_space(); ++id) {
        TDB_NODE* node = get_node(id);
        if (node == nullptr || node->m_cell_id == -1) continue;
        const int old_atom_id = node->m_cell_id;
        const auto it = old_to_new_atom_id_hash.find(old_atom_id);
        TDB_CHECK(it != old_to_new_atom_id_hash.end(), "old_to_new_atom_id_hash.exists(old_atom_id)");
        node->m_cell_id = it->second;
    }
    // This comes last, when cells and nodes already carry the new ids. The name map is local, so
    // it is valid only during the call.
    m_re_hop_mgr->post_process_after_pdb_read(iname_to_atom, routing);
}
