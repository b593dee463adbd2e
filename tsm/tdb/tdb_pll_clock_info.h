// PLL clock information of a netlist: per PLL node, its output edges and
// input clock periods.
#pragma once

#include "platform/cfg/cfg.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_annotation_ids.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "tsm/tdb/tdb_memory.h"

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------- PLL clocks and jitter
struct TDB_PLL_CLOCK_INFO {
    int m_node_id = -1;
    std::vector<int> m_edge_ids;
    std::vector<TDB_EDGE_CDB_TSM_DELAY_FREQ> m_in_clk_period_vec;
};

class TDB_PLL_CLOCK_INFO_MANAGER : public PDB_OBJECT {
  public:
    // With `tdb_discard_pll_clock_info_on_deleted_edge` on, the records of
    // the edge move to the discarded ones; otherwise nothing happens.
    void on_deleted_edge(int edge_id) {
        // Every deleted edge comes here: the setting is read only when there is a record to move.
        if (m_pll_clock_infos.empty() || !cfg_is_on("tdb_discard_pll_clock_info_on_deleted_edge", false)) return;
        for (auto it = m_pll_clock_infos.begin(); it != m_pll_clock_infos.end();) {
            const auto& edges = it->m_edge_ids;
            if (std::find(edges.begin(), edges.end(), edge_id) != edges.end()) {
                m_discarded_pll_clock_infos.push_back(std::move(*it));
                it = m_pll_clock_infos.erase(it);
            } else {
                ++it;
            }
        }
    }
    void get_memory_usage(TDB_MEMORY& report) const {
        report.add_line("PLL clock info", m_pll_clock_infos.size(),
                        m_pll_clock_infos.capacity() * sizeof(TDB_PLL_CLOCK_INFO));
    }
    // Adds the source's records of merged nodes under the new node id; an
    // edge that was not merged becomes -1 in the record's edge list.
    void merge(const TDB_PLL_CLOCK_INFO_MANAGER& src, const TDB_ID_MAPPER& nodes, const TDB_ID_MAPPER& edges) {
        for (const TDB_PLL_CLOCK_INFO& info : src.m_pll_clock_infos) {
            const int node_id = nodes.find_new_id(info.m_node_id);
            if (node_id == TDB_ILLEGAL_ID) continue;
            TDB_PLL_CLOCK_INFO copy = info;
            copy.m_node_id = node_id;
            for (int& edge_id : copy.m_edge_ids) edge_id = edges.find_new_id(edge_id);
            m_pll_clock_infos.push_back(std::move(copy));
        }
    }
    template <class PERM>
    void reorder(const PERM& nodes, const PERM& edges) {
        for (TDB_PLL_CLOCK_INFO& info : m_pll_clock_infos) {
            info.m_node_id = tdb_renumber(nodes, info.m_node_id);
            for (int& edge_id : info.m_edge_ids) edge_id = tdb_renumber(edges, edge_id);
        }
    }
    // Removes the records of a node (a null node does nothing).
    void erase_pll_clk_info_for_node(int node_id) {
        std::erase_if(m_pll_clock_infos, [&](const TDB_PLL_CLOCK_INFO& info) { return info.m_node_id == node_id; });
    }

    std::vector<TDB_PLL_CLOCK_INFO> m_pll_clock_infos;
    std::vector<TDB_PLL_CLOCK_INFO> m_discarded_pll_clock_infos;

    // Stored form (tdb_netlist_pdb.cpp): "m_pll_clock_infos",
    // "m_discarded_pll_clock_infos", each record its node id, edge ids and
    // input clock periods (edge id, period, frequency).
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_PLL_CLOCK_INFO_MANAGER> s_thunk;
};
