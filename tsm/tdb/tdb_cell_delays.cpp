// Edits of the delays inside one timing cell: blending a cell's delays
// between two corners, and splitting a register node that carries its
// atom's output terminal so that its own delays can sit on a cell edge.
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "tsm/tdb/tdb_netlist.h"

#include <vector>

// Blends the delays of one cell between two corners, and moves a register's or latch's output
// terminal onto a new node so that a cell edge lies between them. Blending reads the first corner
// and writes the second in place. Splitting takes the node out of its cell, hands its terminal and
// fan-out to the new node, and puts it back without the terminal.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_cell_delays"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// a * (1 - f) + b * f in single-precision seconds; unset when either is.
int blend(int a, int b, float fraction) {
    // Unset is a marker, not a time, so it has to be caught before the arithmetic. Otherwise, 100
    // and 200 at fraction 0.25 give 125 after conversion.
    if (a == TDB_UNSET_DELAY || b == TDB_UNSET_DELAY) return TDB_UNSET_DELAY;
    const float mixed =
        tdb_convert_delay_to_seconds(a) * (1.0f - fraction) + tdb_convert_delay_to_seconds(b) * fraction;
    return tdb_convert_seconds_to_delay(mixed);
}

}  // namespace

// The result replaces the second corner's values, and the first is left alone. Fraction 0 gives
// the first corner's delays and 1 keeps the second's, apart from rounding.
void TDB_NETLIST::interpolate_delays_in_cell(int cell_id, const TDB_CORNER* first, TDB_CORNER* second, float fraction) {
    const TDB_NETLIST_CELL* cell = get_cell_from_atom_id(cell_id);
    if (cell == nullptr) return;
    for (int node_id : cell->get_nodes()) {
        TDB_NODE* node = get_node(node_id);
        TDB_CHECK(node, "node");
        for (TDB_EDGE_ITER it = node->begin_all_fanin(this); !it.at_end(); ++it) {
            TDB_EDGE* edge = *it;
            // Only cell delays are blended; other fan-in edges keep the second corner's values.
            if (edge->get_delay_element() != TDB_CELL) continue;
            const TDB_EDGE_DELAYS_PS a = edge->get_all_delays(first);
            TDB_EDGE_DELAYS_PS b = edge->get_all_delays(second);
            for (std::size_t i = 0; i < b.m_delays.size(); ++i) b[i] = blend(a[i], b[i], fraction);
            edge->set_or_add_all_delays(b, false, second);
            for (std::size_t type = 0; type < second->m_edge_spread_hash.size(); ++type) {
                auto from = first->m_edge_spread_hash[type].find(edge->m_id);
                auto to = second->m_edge_spread_hash[type].find(edge->m_id);
                // A spread missing from either corner leaves the second corner as it was. This
                // differs from the edge delays above, where one unset side makes the result unset.
                if (from == first->m_edge_spread_hash[type].end() || to == second->m_edge_spread_hash[type].end())
                    continue;
                TDB_EDGE_MIN_MAX_SPREAD& spread = to->second;
                spread.m_rr_spread = blend(from->second.m_rr_spread, spread.m_rr_spread, fraction);
                spread.m_rf_spread = blend(from->second.m_rf_spread, spread.m_rf_spread, fraction);
                spread.m_fr_spread = blend(from->second.m_fr_spread, spread.m_fr_spread, fraction);
                spread.m_ff_spread = blend(from->second.m_ff_spread, spread.m_ff_spread, fraction);
            }
        }
        auto from = first->m_reg_delays.find(node_id);
        auto to = second->m_reg_delays.find(node_id);
        // Register delays follow the same rule: both corners must have an entry for the node.
        if (from == first->m_reg_delays.end() || to == second->m_reg_delays.end()) continue;
        for (std::size_t i = 0; i < to->second.m_micro_delays.size(); ++i)
            to->second.m_micro_delays[i] =
                blend(from->second.m_micro_delays[i], to->second.m_micro_delays[i], fraction);
    }
}

void TDB_NETLIST::create_output_nodes_to_remove_node_delays(TDB_NODE* node) {
    if (node == nullptr || !node->test_flags(TDB_REG_OR_LATCH_FLAGS)) return;
    TDB_NODE_INFO* info = node->get_info();
    if (info == nullptr || info->get_oterm() == nullptr) return;
    const int id = node->m_id;
    TDB_NETLIST_CELL* cell = get_cell_from_tdb_node(node);
    // Out of the cell first, so that the new node below is the terminal's node.
    if (cell != nullptr) cell->remove_node_from_cell(id);
    CDB_ATOM_OTERM* oterm = info->get_oterm();
    if (oterm == nullptr) TDB_FAIL("oterm != 0");
    // An observable node is not split. Its id goes straight to the end of the list, which is the
    // buried block, so neither bound has to move.
    if (oterm->get_my_node()->is_observable(oterm->get_any_usage_as())) {
        // The node keeps its terminal and its edges, now among the buried nodes.
        if (cell != nullptr) cell->m_nodes.push_back(id);
        return;
    }
    TDB_NODE* new_node = create_node(TDB_NODE_OBJ_COMB, oterm);
    if (new_node == nullptr) TDB_FAIL("new_node != 0");
    new_node->m_bcm_port = node->m_bcm_port;
    std::vector<int> fanout;
    // The ids are collected first because swap_src_node changes the very fan-out being walked.
    for (TDB_EDGE_ITER it = node->begin_fanout(this); !it.at_end(); ++it) fanout.push_back(it.get_id());
    for (int edge_id : fanout) get_edge(edge_id)->swap_src_node(this, new_node);
    const TDB_EDGE_FANIN_TYPE type =
        new_node->is_reg_or_latch() ? node->deprecated_get_edge_fanin_type(this) : TDB_EDGE_FANIN_ASYNCH;
    // Made after the old fan-out has moved; made earlier, this edge would be moved too and would
    // start at its own destination. A node driving edges 7 and 9 now drives only this edge, and
    // the new node drives 7 and 9.
    TDB_EDGE* edge = create_edge_internal(node, new_node, type, -1);
    edge->set_delay_element(TDB_CELL);
    // The terminal now belongs to the new node. The cast selects the overload for output
    // terminals.
    info->set_oterm(static_cast<CDB_ATOM_OTERM*>(nullptr));
    if (STA_NODE_INFO* sta = info->cast_to_sta_info())
        sta->set_output_port_type(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
    // Put back only after its terminal is cleared, so the cell no longer sees it as an output.
    if (cell != nullptr) cell->add_node_to_cell(this, id);
}
