// The annotation stores a timing netlist owns beside its graph: routing-hop
// trees and their per-corner delays, detailed timing graphs, the
// time-borrowing database, PLL clock and jitter information, and the latch
// conversion log.
//
// These classes hold the members the graph code reads and keeps consistent
// when nodes and edges go away (drop a node's or an edge's entries, size
// per-corner stores); the annotation code that fills them, their merges,
// reorders and stored forms are added with that code.
#pragma once

#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_paged_vector_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_cdb_link.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "tsm/tdb/tdb_fwd.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class CDB_ATOM_NODE;
class CDB_RE_ROUTING;
class HDB_INSTANCE_NAME;

// ---------------------------------------------------------------- routing hops
// The forest of routing-element hops of the netlist. Holds no hops yet.
class TDB_RE_HOP_MANAGER : public PDB_OBJECT {
  public:
    // The owning netlist (set by the netlist right after creating the manager).
    TDB_NETLIST* m_netlist = nullptr;
    bool m_disable_crpr = false;

    // The number of hop ids handed out.
    int get_num_hops() const { return 0; }
    void incr_reserve(double) {}
    void shrink_to_fit() {}
    void clear() {}

    // Links of the hop ends to atom terminals around a write (tdb_cdb_link.h):
    // built before, dropped after; re-bound after a read. The interim manager
    // holds no hops, so it builds no links.
    void init_tdb_cdb_links() {}
    void clear_tdb_cdb_links() {
        std::vector<TDB_CDB_LINK_TO_ITERM>().swap(m_pdb_iterm_links);
        std::vector<TDB_CDB_LINK_TO_OTERM>().swap(m_pdb_oterm_links);
    }
    void post_process_after_pdb_read(const KTL_HASH_LITE<HDB_INSTANCE_NAME*, CDB_ATOM_NODE*>&, const CDB_RE_ROUTING&) {}

    std::vector<TDB_CDB_LINK_TO_ITERM> m_pdb_iterm_links;
    std::vector<TDB_CDB_LINK_TO_OTERM> m_pdb_oterm_links;

    // Stored form (tdb_netlist_pdb.cpp): "m_netlist" (reference),
    // "m_disable_crpr", "m_pdb_iterm_links", "m_pdb_oterm_links".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_RE_HOP_MANAGER> s_thunk;
};

// The slews of one routing-hop terminal, single-precision seconds (-3.0e38 unset).
struct TDB_SLEW {
    float max_rise = -3.0e38f;
    float max_fall = -3.0e38f;
    float min_rise = -3.0e38f;
    float min_fall = -3.0e38f;

    // Stored form: an object of the four floats in member order.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_SLEW> s_thunk;
};

// The routing-hop delays of one corner.
class TDB_RE_HOP_DELAYS : public PDB_OBJECT {
  public:
    struct RE_DELAY {
        float m_max_rise_delay = -3.0e38f;
        float m_max_fall_delay = -3.0e38f;
        float m_min_rise_delay = -3.0e38f;
        float m_min_fall_delay = -3.0e38f;

        // Stored form: an object of the four floats in member order.
        void operator<<(PDB_BASE_SEGMENT& segment);
        static const PDB_CLASS_THUNK<RE_DELAY> s_thunk;
    };

    // Sizes the hop delays to the manager's hops.
    void resize(const TDB_RE_HOP_MANAGER& hops) {
        const int n = hops.get_num_hops();
        for (int page = 0; page < (n + 255) / 256; ++page) m_re_delays.create_page(page);
    }
    void incr_reserve(double fraction) {
        m_re_iterm_slews.reserve(
            static_cast<std::size_t>(static_cast<double>(m_re_iterm_slews.size()) * (1.0 + fraction)));
        m_re_oterm_slews.reserve(
            static_cast<std::size_t>(static_cast<double>(m_re_oterm_slews.size()) * (1.0 + fraction)));
    }
    void shrink_to_fit() {
        m_re_iterm_slews.shrink_to_fit();
        m_re_oterm_slews.shrink_to_fit();
    }
    void clear() {
        m_re_delays.clear();
        m_re_iterm_slews.clear();
        m_re_oterm_slews.clear();
    }

    KTL_PAGED_VECTOR<RE_DELAY, 8> m_re_delays;
    std::vector<TDB_SLEW> m_re_iterm_slews;
    std::vector<TDB_SLEW> m_re_oterm_slews;
    // The corner's global high-frequency derate; -1.0 when unset.
    float m_global_high_frequency_derate = -1.0f;

    // Stored form (tdb_annotations_pdb.cpp): "m_re_delays", "m_re_iterm_slews",
    // "m_re_oterm_slews", "m_global_high_frequency_derate".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_RE_HOP_DELAYS> s_thunk;
};

// ---------------------------------------------------------------- detailed timing
// A copy-on-write detailed timing graph: copies share one graph.
class TAPI_DETAILED_TIMING_GRAPH {
  public:
    TAPI_DETAILED_TIMING_GRAPH() : m_graph(std::make_shared<GRAPH>()) {}
    bool shares_graph_with(const TAPI_DETAILED_TIMING_GRAPH& other) const { return m_graph == other.m_graph; }
    // Stored form: an empty group (the graph holds nothing yet).
    void operator<<(PDB_BASE_SEGMENT& segment);

  private:
    struct GRAPH {};
    std::shared_ptr<GRAPH> m_graph;
};

class TDB_DETAILED_TIMING_MANAGER : public PDB_OBJECT {
  public:
    KTL_HASH_LITE<int, TAPI_DETAILED_TIMING_GRAPH> m_detailed_graphs;

    // Stored form (tdb_annotations_pdb.cpp): "m_detailed_graphs".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_DETAILED_TIMING_MANAGER> s_thunk;
};

// ---------------------------------------------------------------- time borrowing
class TDB_BORROW_DB : public PDB_OBJECT {
  public:
    // Drops every entry of a node.
    void erase_node(int node_id) { m_entries.erase(node_id); }
    void clear() {
        m_entries.clear();
        m_clocks.clear();
    }

    std::map<int, std::map<int, std::array<std::int32_t, 4>>> m_entries;
    std::map<std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t>, std::int32_t> m_clocks;

    // Stored form (tdb_annotations_pdb.cpp): "m_entries" (each node's map of
    // clock ids to their four values), "m_clocks".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_BORROW_DB> s_thunk;
};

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

struct TDB_JITTER_INFO {
    std::int32_t m_jitter = 0;

    // Stored form: a group of "m_jitter".
    void operator<<(PDB_BASE_SEGMENT& segment);
};

class TDB_JITTER_INFO_MANAGER : public PDB_OBJECT {
  public:
    std::map<int, std::vector<TDB_JITTER_INFO>> m_jitter_info;

    // Stored form (tdb_netlist_pdb.cpp): "m_jitter_info".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_JITTER_INFO_MANAGER> s_thunk;
};

// ---------------------------------------------------------------- latch conversion
enum TDB_CONVERT_LATCHES_OPERATION_ENUM : std::int32_t {
    TDB_CONVERT_LATCHES_NONE = 0,
    TDB_CONVERT_LATCHES_TO_LATCH = 1,
};

class TDB_CONVERT_LATCHES_LOG : public PDB_OBJECT {
  public:
    KTL_HASH_LITE<unsigned, TDB_CONVERT_LATCHES_OPERATION_ENUM> m_log;

    // Stored form (tdb_netlist_pdb.cpp): "m_log".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_CONVERT_LATCHES_LOG> s_thunk;
};
