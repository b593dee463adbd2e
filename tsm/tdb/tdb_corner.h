// TDB_CORNER: everything of a timing netlist that depends on the timing
// model: edge delays, the second slots of non-unate edges, register micro
// delays, routing-hop delays, detailed timing graphs, the time-borrowing
// database and the min/max spreads of edges, plus a saved copy of the edge
// and routing-hop delays taken before crosstalk was applied.
//
// Dense stores are vectors indexed by id and as long as the id space (an
// edge's delay is found by indexing, no lookup); sparse stores are hash maps
// keyed by id. The corner manager (tdb_corner_manager.h) creates, sizes and
// owns corners and sets m_netlist, through which the delay setters reach the
// netlist's notifier and delay-changed flag.
//
//     TDB_CORNER* corner = netlist.get_corner_mgr()->get_internal_corner(model);
//     corner->get_edge_delays()[edge->get_debug_id()];     // the main slot
//     corner->save_pre_xtalk_delays();  ...  corner->restore_pre_xtalk_delays();
#pragma once

#include "ktl/ktl_hash_lite_sys.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "tsm/tdb/tdb_fwd.h"
#include "tsm/tdb/tdb_timing_model.h"

#include <array>
#include <vector>

class TDB_CORNER {
  public:
    using EDGE_DELAYS = std::vector<TDB_EDGE_DELAY>;
    using REG_DELAYS = KTL_HASH_LITE<int, TDB_MICRO_DELAY_STRUCT>;
    using SPREAD_MAP = KTL_HASH_LITE<int, TDB_EDGE_MIN_MAX_SPREAD>;

    TDB_CORNER() = default;
    explicit TDB_CORNER(const TDB_TIMING_MODEL& model) : m_timing_model(model) {}
    TDB_CORNER(const TDB_CORNER&) = default;
    TDB_CORNER& operator=(const TDB_CORNER&) = default;

    // Sizes the edge-delay table to the netlist's edge ids and the non-unate
    // table to its non-unate ids (new entries zero, a longer tail cut), and
    // the routing-hop delays to its hops.
    void resize_arrays(const TDB_NETLIST& netlist);
    // Raises the dense stores' capacity to their size times (1 + fraction).
    void incr_reserve(double fraction);
    void shrink_to_fit();
    // Saving twice is the internal error "!xtalk_backup_exists()".
    void save_pre_xtalk_delays();
    // Brings the saved delays back and drops the copy; nothing without one.
    void restore_pre_xtalk_delays();
    bool xtalk_backup_exists() const { return !m_pre_xtalk_edge_delays.empty(); }

    // Debugging aids that give corners distinguishable data: a copy of the
    // source's delays (edge, non-unate, micro and hop delays and edge
    // spreads), and every set delay scaled by the factor (unset stays
    // unset; a factor within 0.0001 of 1 changes nothing).
    void debug_copy_data(const TDB_CORNER& src);
    void debug_scale_data(float factor);

    // Adds the corner's lines to a memory report.
    void get_memory_usage(TDB_MEMORY& report) const;
    // Copies the source's data under the ids the merge recorded (nodes,
    // edges, non-unate delay ids, and the three hop mappers of the hop
    // store); the crosstalk copies are not merged.
    void merge(const TDB_CORNER& src, const TDB_ID_MAPPER& nodes, const TDB_ID_MAPPER& edges,
               const TDB_ID_MAPPER& non_unate_ids, const TDB_ID_MAPPER& hops, const TDB_ID_MAPPER& iterm_ids,
               const TDB_ID_MAPPER& oterm_ids);
    // Renumbers the id-keyed stores: edge delays, micro delays, spreads,
    // detailed timing graphs and borrow entries. Non-unate delays (their
    // ids do not change), hop delays and the crosstalk copies stay.
    void reorder(const TDB_FULL_PERMUTATION& nodes, const TDB_FULL_PERMUTATION& edges);
    void reorder(const TDB_PARTIAL_PERMUTATION& nodes, const TDB_PARTIAL_PERMUTATION& edges);

    const TDB_TIMING_MODEL& get_timing_model() const { return m_timing_model; }
    EDGE_DELAYS& get_edge_delays() { return m_edge_delays; }
    const EDGE_DELAYS& get_edge_delays() const { return m_edge_delays; }
    EDGE_DELAYS& get_edge_non_unate_delays() { return m_edge_non_unate_delays; }
    const EDGE_DELAYS& get_edge_non_unate_delays() const { return m_edge_non_unate_delays; }
    REG_DELAYS& get_reg_delays() { return m_reg_delays; }
    const REG_DELAYS& get_reg_delays() const { return m_reg_delays; }
    TDB_NETLIST* get_netlist() const { return m_netlist; }
    void set_netlist(TDB_NETLIST* netlist) { m_netlist = netlist; }

    // Stored form (tdb_corner_pdb.cpp): members 1 to 10 in this order, each
    // under its own name; m_netlist is not stored (the netlist that takes
    // the corner sets it).
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_CORNER> s_thunk;

    // Members 1 to 10 are stored, in this order; m_netlist is not.
    TDB_TIMING_MODEL m_timing_model;
    EDGE_DELAYS m_edge_delays;
    EDGE_DELAYS m_edge_non_unate_delays;
    REG_DELAYS m_reg_delays;
    TDB_RE_HOP_DELAYS m_re_hop_delays;
    TDB_DETAILED_TIMING_MANAGER m_detailed_timing_mgr;
    TDB_BORROW_DB m_borrow_db;
    std::array<SPREAD_MAP, TDB_MIN_MAX_SPREAD_MAX> m_edge_spread_hash;
    EDGE_DELAYS m_pre_xtalk_edge_delays;
    TDB_RE_HOP_DELAYS m_pre_xtalk_re_hop_delays;
    TDB_NETLIST* m_netlist = nullptr;
};
