// PLL clock information: the record's input clocks, source terminal link,
// XML element and stored form; the manager's records, edge index, outdated
// entries, merge and renumbering.
#include "tsm/tdb/tdb_pll_clock_info.h"

#include "db/cdb_atom/cdb_atom_iterators.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/cfg/cfg.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/xml/xml_writer.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_node.h"
#include "tsm/tdb/tdb_node_info.h"
#include "tsm/tdb/tdb_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Keeps PLL clock records for timing nodes and drops those whose input clock edges are deleted.
// The manager holds (node id, record) pairs in a list and, while the discard setting is on, an
// index from edge id to list position. Deleting an edge follows that index, notes the record's PLL
// atom as outdated and removes the record; a later call collects those atoms and empties the
// notes. Code that moves records or renumbers ids must update the list and the index together, as
// erasing, merging and reordering do here.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_pll_clock_info"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Marks an input clock without a known period. It is one above the smallest int.
constexpr int s_unset_delay = -2147483647;

std::string format_int(int value) { return std::to_string(value); }

// A double truncated toward zero into an int; NaN gives 0, values beyond
// the range the nearest end.
int truncate_to_int(double value) {
    // NaN has to be caught first because it fails both range comparisons below, and casting NaN or
    // an out-of-range double to int is undefined.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}

// Removes every (key, value) entry of a multimap.
void erase_entry(std::unordered_multimap<int, int>& map, int key, int value) {
    // The end of the range stays valid during the loop, since erasing from an unordered multimap
    // invalidates only iterators to the erased element.
    auto [first, last] = map.equal_range(key);
    while (first != last) {
        if (first->second == value)
            first = map.erase(first);
        else
            ++first;
    }
}

// Rebuilds a multimap with every key passed through `new_key`.
template <class FN>
void rekey(std::unordered_multimap<int, int>& map, FN&& new_key) {
    if (map.empty()) return;
    // Keys in the map are const, and old and new ids overlap: with 3 becoming 5 and 5 becoming 3,
    // changing entries one by one could renumber the same entry twice. A fresh map avoids both
    // problems, and entries whose keys become equal are all kept.
    std::unordered_multimap<int, int> renumbered;
    renumbered.reserve(map.size());
    for (const auto& [key, value] : map) renumbered.emplace(new_key(key), value);
    map.swap(renumbered);
}

}  // namespace

// Decides whether the edge index is maintained. When it is off, records are added without index
// entries, deleted edges are ignored, and erasing a node's records leaves the index alone.
bool TDB_PLL_CLOCK_INFO_MANAGER::s_tdb_discard_pll_clock_info_on_deleted_edge =
    cfg_is_on("tdb_discard_pll_clock_info_on_deleted_edge", true);

// ---------------------------------------------------------------- the record
void TDB_PLL_CLOCK_INFO::remove_in_clk(int edge_id) {
    // Removes the first match. That is enough for the two add methods, which call this before they
    // push, so adding an edge again replaces its entry.
    const auto it = std::find_if(m_in_clk_period_vec.begin(), m_in_clk_period_vec.end(),
                                 [edge_id](const TDB_EDGE_CDB_TSM_DELAY_FREQ& e) { return e.m_edge_id == edge_id; });
    if (it != m_in_clk_period_vec.end()) m_in_clk_period_vec.erase(it);
}

// A null edge is stored under id -1, so a record can hold an input clock that belongs to no edge.
// Period and frequency are local copies: the entry stores them as compute_period() leaves them,
// and the caller's values stay as they were.
void TDB_PLL_CLOCK_INFO::add_in_clk_period(const TDB_EDGE* edge, int period, BIG_FREQUENCY frequency) {
    const int edge_id = edge != nullptr ? edge->m_id : -1;
    remove_in_clk(edge_id);
    frequency.compute_period(&period);
    m_in_clk_period_vec.push_back({edge_id, period, frequency});
}

void TDB_PLL_CLOCK_INFO::add_in_clk_without_period(const TDB_EDGE* edge) {
    TDB_CHECK(edge != 0, "edge != 0");
    remove_in_clk(edge->m_id);
    m_in_clk_period_vec.push_back({edge->m_id, s_unset_delay, BIG_FREQUENCY::BIG_INVALID_FREQUENCY});
    // The flag belongs to the whole record, not to this edge.
    m_no_in_clk_period = true;
}

// An edge that is not listed and an edge listed without a period both give s_unset_delay, so the
// result does not tell them apart.
int TDB_PLL_CLOCK_INFO::get_in_clk_period(const TDB_EDGE* edge) const {
    const int edge_id = edge != nullptr ? edge->m_id : -1;
    for (const TDB_EDGE_CDB_TSM_DELAY_FREQ& entry : m_in_clk_period_vec)
        if (entry.m_edge_id == edge_id) return entry.m_period;
    return s_unset_delay;
}

// Stores the terminal as atom id, port type and literal index rather than as a pointer, so the
// link can be saved with the record and looked up again by get_source_oterm(). A null terminal
// leaves an earlier link unchanged.
void TDB_PLL_CLOCK_INFO::link_to_source_oterm(const CDB_ATOM_OTERM* oterm) {
    if (oterm == nullptr) return;
    atom_id = static_cast<std::int32_t>(oterm->get_my_node()->get_id());
    output_port_type = oterm->get_any_usage_as();
    literal_index = oterm->get_literal_index();
}

CDB_ATOM_OTERM* TDB_PLL_CLOCK_INFO::get_source_oterm(const CMP_FACADE* facade) const {
    if (!is_linked_to_source_oterm() || facade == nullptr) return nullptr;
    CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries(facade->get_cap_instance());
    CDB_CHIP_DB_ENTRY* chip = entries != nullptr ? entries->get_chip_db_entry() : nullptr;
    CDB_ATOM_NETLIST* netlist = chip != nullptr ? chip->get_atom_netlist() : nullptr;
    if (netlist == nullptr) return nullptr;
    // Walks the flattened netlist until the id matches, so the cost of a call grows with the
    // number of atoms. The first match decides the result, even if that atom yields no such
    // terminal.
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        if (static_cast<std::int32_t>(atom->get_id()) == atom_id)
            return atom->get_output_term_by_type(output_port_type, literal_index);
    }
    return nullptr;
}

void TDB_PLL_CLOCK_INFO::write_xml(std::ostream& os, const TDB_NETLIST* netlist, int node_id) const {
    // A node id of -1 selects the form for people: ids are left out and the ends of a clock edge
    // are written as names. Other values select the form with ids.
    const bool readable = node_id == -1;
    XML_WRITER pll("pll", XML_ELEMENT_CONTAINER);
    if (!readable) pll.add_attribute("node_id", format_int(node_id));
    pll.add_attribute("delay", format_int(pll_delay));
    if (!readable) pll.add_attribute("atom_id", format_int(pll_atom_id));
    pll.add_attribute("multiply_period_by", format_int(multiply_period_by));
    pll.add_attribute("divide_period_by", format_int(divide_period_by));
    // Written as a whole percentage with the fraction cut off: 0.5 gives 50 and 0.336 gives 33.
    pll.add_attribute("duty_cycle", format_int(truncate_to_int(duty_cycle.get_value() * 100.0)));
    char format[16];
    // The first call builds the format "%.3f", the second uses it. A phase value of 0.25 is thus
    // written as 90.000 degrees.
    std::snprintf(format, sizeof format, "%%.%df", 3);
    char degrees[512];
    std::snprintf(degrees, sizeof degrees, format, phase_offset_by.get_value() * 360.0);
    pll.add_attribute("phase_offset_by", degrees);
    pll.add_attribute("offset_base_by",
                      format_int(static_cast<std::int32_t>(static_cast<std::uint32_t>(offset_base_by.get_absolute()))));
    pll.add_attribute("min_lock_period", format_int(min_lock_period));
    pll.add_attribute("max_lock_period", format_int(max_lock_period));
    pll.add_attribute("data_width", format_int(data_width));
    pll.add_attribute("soft_cdr", soft_cdr ? "1" : "0");
    pll.add_attribute("soft_cdr_uncertainty_divide_base_clk_by",
                      format_int(soft_cdr_clk_uncertainty_divide_base_clk_period_by));
    pll.add_attribute("are_input_and_output_pll_clocks_cut", are_input_and_output_pll_clocks_cut ? "1" : "0");
    pll.start(os);
    // Runs between start() and end() of the outer element so that the clocks nest inside it.
    for (const TDB_EDGE_CDB_TSM_DELAY_FREQ& entry : m_in_clk_period_vec) {
        if (entry.m_edge_id == -1) continue;
        // An input clock whose edge is gone (or lost an end) names nothing
        // that could be read back.
        const TDB_EDGE* edge = netlist != nullptr ? netlist->get_edge(entry.m_edge_id) : nullptr;
        const TDB_NODE* src = edge != nullptr ? edge->get_src_node(netlist) : nullptr;
        const TDB_NODE* dst = edge != nullptr ? edge->get_dst_node(netlist) : nullptr;
        if (src == nullptr || dst == nullptr) continue;
        XML_WRITER clock("pll_clock", XML_ELEMENT_EMPTY);
        if (!readable) {
            clock.add_attribute("node_id", format_int(node_id));
            clock.add_attribute("edge_src_node_id", format_int(src->m_id));
            clock.add_attribute("edge_dst_node_id", format_int(dst->m_id));
        } else {
            // The name comes from the overload that accepts a node without a record, so such an
            // end is written as "NO_NAME" rather than failing a check.
            clock.add_attribute("src", src->get_string_name(netlist, static_cast<HDB_HPATH_FORMAT_TYPE>(0)));
            clock.add_attribute("dst", dst->get_string_name(netlist, static_cast<HDB_HPATH_FORMAT_TYPE>(0)));
        }
        // A clock added without a period appears here as -2147483647.
        clock.add_attribute("in_clk_period", format_int(entry.m_period));
        clock.start(os);
        clock.end(os);
    }
    pll.end(os);
}

void TDB_EDGE_CDB_TSM_DELAY_FREQ::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_edge_id);
    PDB_XFR_MEMBER(segment, m_period);
    // A type with its own serialize() is named first by set_member() and then transferred, so the
    // two calls belong together.
    segment.set_member("m_frequency", __LINE__);
    m_frequency.serialize(segment);
    segment.end_object();
}

void TDB_PLL_CLOCK_INFO::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    // These helpers take the field by reference because the segment is given the address of the
    // field itself, not of a copy.
    const auto int32 = [&segment](const char* name, std::int32_t& value) {
        segment.set_member(name, __LINE__);
        segment.xfr_int32(&value);
    };
    const auto boolean = [&segment](const char* name, bool& value) {
        segment.set_member(name, __LINE__);
        segment.xfr_bool(&value);
    };
    int32("pll_delay", pll_delay);
    int32("pll_atom_id", pll_atom_id);
    int32("multiply_period_by", multiply_period_by);
    int32("divide_period_by", divide_period_by);
    PDB_XFR_MEMBER(segment, duty_cycle);
    PDB_XFR_MEMBER(segment, phase_offset_by);
    PDB_XFR_MEMBER(segment, offset_base_by);
    segment.set_member("frequency", __LINE__);
    frequency.serialize(segment);
    int32("min_lock_period", min_lock_period);
    int32("max_lock_period", max_lock_period);
    PDB_XFR_MEMBER(segment, clock_name);
    int32("atom_id", atom_id);
    PDB_XFR_MEMBER(segment, output_port_type);
    PDB_XFR_MEMBER(segment, literal_index);
    int32("data_width", data_width);
    boolean("soft_cdr", soft_cdr);
    int32("soft_cdr_clk_uncertainty_divide_base_clk_period_by", soft_cdr_clk_uncertainty_divide_base_clk_period_by);
    boolean("are_input_and_output_pll_clocks_cut", are_input_and_output_pll_clocks_cut);
    boolean("m_is_inverted", m_is_inverted);
    boolean("m_no_in_clk_period", m_no_in_clk_period);
    PDB_XFR_MEMBER(segment, m_in_clk_period_vec);
    segment.end_object();
}

// ---------------------------------------------------------------- the manager
void TDB_PLL_CLOCK_INFO_MANAGER::add_pll_clk_info(const TDB_NODE* node, TDB_PLL_CLOCK_INFO info) {
    TDB_CHECK(node != 0, "node != 0");
    m_pll_clk_info_hash.emplace_back(node->m_id, std::move(info));
    if (!s_tdb_discard_pll_clock_info_on_deleted_edge) return;
    // Taken after the append, so it is the new record's position. The index stores positions,
    // which is why later removals have to correct them.
    const int index = static_cast<int>(m_pll_clk_info_hash.size()) - 1;
    for (const TDB_EDGE_CDB_TSM_DELAY_FREQ& entry : m_pll_clk_info_hash.back().second.m_in_clk_period_vec)
        m_edge_id_to_pll_clk_info_index_hash.emplace(entry.m_edge_id, index);
    // The node has a fresh record again, so its atoms no longer count as outdated.
    m_node_to_invalid_pll_clk_info_atom_id_hash.erase(node->m_id);
}

// Scans the whole list, because it is ordered by position and not keyed by node. Finding nothing
// is reported as an internal error; pll_clk_info_exists() asks the same question without a report.
void TDB_PLL_CLOCK_INFO_MANAGER::get_pll_clk_info(const TDB_NODE* node, std::vector<TDB_PLL_CLOCK_INFO>& out) const {
    TDB_CHECK(node != 0, "node != 0");
    out.clear();
    for (const PAIR& pair : m_pll_clk_info_hash)
        if (pair.first == node->m_id) out.push_back(pair.second);
    if (out.empty()) MSG_INTERNAL_ERROR::report("PLL info not found", "TDB", TDB_SOURCE_UNIT, __LINE__);
}

bool TDB_PLL_CLOCK_INFO_MANAGER::pll_clk_info_exists(const TDB_NODE* node) const {
    TDB_CHECK(node != 0, "node != 0");
    return std::any_of(m_pll_clk_info_hash.begin(), m_pll_clk_info_hash.end(),
                       [node](const PAIR& pair) { return pair.first == node->m_id; });
}

void TDB_PLL_CLOCK_INFO_MANAGER::clear_pll_clk_info() {
    m_pll_clk_info_hash.clear();
    m_edge_id_to_pll_clk_info_index_hash.clear();
    m_node_to_invalid_pll_clk_info_atom_id_hash.clear();
}

std::vector<CDB_ATOM_NODE*> TDB_PLL_CLOCK_INFO_MANAGER::get_and_clear_atoms_for_each_outdated_pll_clk_info(
    TDB_NETLIST* netlist) {
    std::vector<CDB_ATOM_NODE*> atoms;
    // An atom appears once for every entry that names it, so the result can hold duplicates.
    // Entries whose atom no longer resolves add nothing, yet they are cleared with the rest.
    for (const auto& [node_id, pll_atom_id] : m_node_to_invalid_pll_clk_info_atom_id_hash) {
        const TDB_NETLIST_CELL* cell = netlist != nullptr ? netlist->get_cell_from_atom_id(pll_atom_id) : nullptr;
        const TDB_CELL_INFO* info = cell != nullptr ? cell->get_info() : nullptr;
        if (CDB_ATOM_NODE* atom = info != nullptr ? info->get_atom() : nullptr) atoms.push_back(atom);
    }
    m_node_to_invalid_pll_clk_info_atom_id_hash.clear();
    return atoms;
}

void TDB_PLL_CLOCK_INFO_MANAGER::merge(const TDB_PLL_CLOCK_INFO_MANAGER& other, const TDB_ID_MAPPER& nodes,
                                       const TDB_ID_MAPPER& edges) {
    // A record of a node that did not come over is left behind, and so are
    // its index entries; an input clock on an edge that did not come over
    // names no edge (-1).
    std::vector<int> new_index(other.m_pll_clk_info_hash.size(), -1);
    for (std::size_t i = 0; i < other.m_pll_clk_info_hash.size(); ++i) {
        const PAIR& pair = other.m_pll_clk_info_hash[i];
        const int node_id = nodes.find_new_id(pair.first);
        if (node_id == TDB_ILLEGAL_ID) continue;
        new_index[i] = static_cast<int>(m_pll_clk_info_hash.size());
        PAIR& copy = m_pll_clk_info_hash.emplace_back(node_id, pair.second);
        for (TDB_EDGE_CDB_TSM_DELAY_FREQ& entry : copy.second.m_in_clk_period_vec)
            if (entry.m_edge_id != -1) entry.m_edge_id = edges.find_new_id(entry.m_edge_id);
    }
    for (const auto& [edge_id, index] : other.m_edge_id_to_pll_clk_info_index_hash) {
        if (index < 0 || static_cast<std::size_t>(index) >= new_index.size() || new_index[index] < 0) continue;
        // The key goes through the same mapping as the copied record's input clocks, so index and
        // record agree on the edge id, including -1.
        m_edge_id_to_pll_clk_info_index_hash.emplace(edge_id == -1 ? -1 : edges.find_new_id(edge_id), new_index[index]);
    }
    for (const auto& [node_id, atom] : other.m_node_to_invalid_pll_clk_info_atom_id_hash) {
        const int new_node = nodes.find_new_id(node_id);
        if (new_node != TDB_ILLEGAL_ID) m_node_to_invalid_pll_clk_info_atom_id_hash.emplace(new_node, atom);
    }
}

void TDB_PLL_CLOCK_INFO_MANAGER::get_memory_usage(TDB_MEMORY& report) const {
    if (m_pll_clk_info_hash.empty()) return;
    // Counts the reserved capacity of the list itself, not the input clock vectors inside the
    // records or the two maps.
    report.add_line("PLL clock info", m_pll_clk_info_hash.size(), m_pll_clk_info_hash.capacity() * sizeof(PAIR));
}

// Removes a record in place by moving the last one into the gap, so other positions stay valid and
// only the moved record's index entries need a change. With 4 records, erasing position 1 moves
// record 3 there and turns its entries from 3 to 1. The order of the list is not kept.
void TDB_PLL_CLOCK_INFO_MANAGER::erase_pll_clk_info_at_index(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_pll_clk_info_hash.size()) return;
    if (m_pll_clk_info_hash.size() == 1) {
        m_pll_clk_info_hash.clear();
        m_edge_id_to_pll_clk_info_index_hash.clear();
        return;
    }
    // Must run before the move below, which overwrites the input clock list that tells which
    // entries to erase.
    for (const TDB_EDGE_CDB_TSM_DELAY_FREQ& entry : m_pll_clk_info_hash[index].second.m_in_clk_period_vec)
        erase_entry(m_edge_id_to_pll_clk_info_index_hash, entry.m_edge_id, index);
    const int last = static_cast<int>(m_pll_clk_info_hash.size()) - 1;
    if (index != last) m_pll_clk_info_hash[index] = std::move(m_pll_clk_info_hash[last]);
    m_pll_clk_info_hash.pop_back();
    // The erased record was the last one: nothing moved, and its position no longer exists.
    if (index == last) return;
    for (const TDB_EDGE_CDB_TSM_DELAY_FREQ& entry : m_pll_clk_info_hash[index].second.m_in_clk_period_vec) {
        auto [first, end] = m_edge_id_to_pll_clk_info_index_hash.equal_range(entry.m_edge_id);
        // Changes values and not keys, so the iteration stays valid. Other records on the same
        // edge keep their entries.
        for (; first != end; ++first)
            if (first->second == last) first->second = index;
    }
}

bool TDB_PLL_CLOCK_INFO_MANAGER::erase_records_of(int node_id, bool by_index) {
    bool removed = false;
    for (;;) {
        // Searches from the start again after each removal, because the erase by index may have
        // moved another record of this node into the gap.
        const auto it = std::find_if(m_pll_clk_info_hash.begin(), m_pll_clk_info_hash.end(),
                                     [node_id](const PAIR& pair) { return pair.first == node_id; });
        if (it == m_pll_clk_info_hash.end()) return removed;
        if (by_index)
            erase_pll_clk_info_at_index(static_cast<int>(it - m_pll_clk_info_hash.begin()));
        else
            m_pll_clk_info_hash.erase(it);
        removed = true;
    }
}

// The result tells whether a record was removed; dropping outdated entries alone does not count.
bool TDB_PLL_CLOCK_INFO_MANAGER::erase_pll_clk_info_for_node(const TDB_NODE* node) {
    TDB_CHECK(node != 0, "node != 0");
    if (!s_tdb_discard_pll_clock_info_on_deleted_edge) return erase_records_of(node->m_id, false);
    // The node goes: its outdated entries and every record it still has,
    // so that none survives under the dead id.
    m_node_to_invalid_pll_clk_info_atom_id_hash.erase(node->m_id);
    return erase_records_of(node->m_id, true);
}

void TDB_PLL_CLOCK_INFO_MANAGER::on_deleted_edge(int edge_id) {
    if (!s_tdb_discard_pll_clock_info_on_deleted_edge) return;
    for (;;) {
        // Looked up afresh on each turn because the erase below changes this same map. If edge 7
        // feeds records 0 and 2 of 3 and record 0 goes first, record 2 moves to position 0 and its
        // entry becomes (7, 0), which the next turn finds.
        const auto it = m_edge_id_to_pll_clk_info_index_hash.find(edge_id);
        if (it == m_edge_id_to_pll_clk_info_index_hash.end()) return;
        const int index = it->second;
        // The entry goes first, so that it cannot outlive the record it
        // names (a record whose input clocks were edited since it was
        // indexed), and an entry that names no record goes on its own.
        m_edge_id_to_pll_clk_info_index_hash.erase(it);
        if (index < 0 || static_cast<std::size_t>(index) >= m_pll_clk_info_hash.size()) continue;
        const PAIR& pair = m_pll_clk_info_hash[index];
        // Noted before the erase, since the pair refers into the list and its record is about to
        // be overwritten or removed.
        m_node_to_invalid_pll_clk_info_atom_id_hash.emplace(pair.first, pair.second.pll_atom_id);
        erase_pll_clk_info_at_index(index);
    }
}

// Needs permutations on which finalize() has run: before that, a full one gives TDB_ILLEGAL_ID for
// each id and a partial one changes nothing. The two also differ on unlisted ids, which the full
// one turns into TDB_ILLEGAL_ID and the partial one keeps.
template <class PERM>
void TDB_PLL_CLOCK_INFO_MANAGER::reorder_ids(const PERM& nodes, const PERM& edges) {
    for (PAIR& pair : m_pll_clk_info_hash) {
        pair.first = nodes.get_new_id(pair.first);
        for (TDB_EDGE_CDB_TSM_DELAY_FREQ& entry : pair.second.m_in_clk_period_vec)
            if (entry.m_edge_id != -1) entry.m_edge_id = edges.get_new_id(entry.m_edge_id);
    }
    // The indexes follow the ids they are keyed by; the record indexes do
    // not change.
    rekey(m_edge_id_to_pll_clk_info_index_hash, [&edges](int id) { return id == -1 ? -1 : edges.get_new_id(id); });
    rekey(m_node_to_invalid_pll_clk_info_atom_id_hash, [&nodes](int id) { return nodes.get_new_id(id); });
}

// The two overloads instantiate the template in this source file, so callers need just their
// declarations.
void TDB_PLL_CLOCK_INFO_MANAGER::reorder(const TDB_FULL_PERMUTATION& nodes, const TDB_FULL_PERMUTATION& edges) {
    reorder_ids(nodes, edges);
}

void TDB_PLL_CLOCK_INFO_MANAGER::reorder(const TDB_PARTIAL_PERMUTATION& nodes, const TDB_PARTIAL_PERMUTATION& edges) {
    reorder_ids(nodes, edges);
}

void TDB_PLL_CLOCK_INFO_MANAGER::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    // The index that follows holds positions in this list, so it is meaningful only together with
    // the records in this same order.
    PDB_XFR_MEMBER(segment, m_pll_clk_info_hash);
    PDB_XFR_MEMBER(segment, m_edge_id_to_pll_clk_info_index_hash);
    PDB_XFR_MEMBER(segment, m_node_to_invalid_pll_clk_info_atom_id_hash);
    segment.end_object();
}
