// Helpers of the timing netlist's users: path tracing, the delays along a
// path, and arithmetic on delays that may be unset.
//
// Detailed timing holds delays as 32-bit floats in seconds, with
// DTM_ILLEGAL_FLOAT_DELAY marking an unset value; the timing netlist holds
// them as integer picoseconds with TDB_UNSET_DELAY unset. The conversion
// multiplies by the float 1e-12.
//
// TDB_DELAY_UTILITY works on integer picoseconds: -2147483647 (unset) and
// 2147483647 are both illegal, and any sum with an illegal operand is unset.
// A RISE_FALL_DELAY accumulates the four start/end transition pairs of a
// path; its unateness says which of them carry meaning.
//
// TDB_UTILITY traces a chain of edges depth first from one node towards a
// stop node, taking the first path in list order:
//
//     TDB_UTILITY util;
//     util.m_max_depth = 10;
//     std::vector<const TDB_EDGE*> path;
//     TDB_UTILITY::STOP_CONDITION_REACH_NODE stop{dst};
//     if (util.trace_helper_src_to_dst_dfs(netlist, path, src, TDB_UTILITY::THROUGH_CONDITION_NONE(), stop,
//                                          TDB_UTILITY::TRACE_FANIN, true, false, 0))
//         use(path);   // the edge into dst... the edge into src: signal order from dst to src
#pragma once

#include "tsm/tdb/tapi_timing_edge_delays.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "tsm/tdb/tdb_fwd.h"

#include <cstdint>
#include <vector>

class CDB_ATOM_ITERM;

class TDB_DELAY_UTILITY {
  public:
    struct RISE_FALL_DELAY {
        std::int32_t m_rr;  // start rises, end rises
        std::int32_t m_rf;  // start rises, end falls
        std::int32_t m_fr;  // start falls, end rises
        std::int32_t m_ff;  // start falls, end falls
        // 0 positive (m_rr, m_ff), 1 negative (m_rf, m_fr), 2 (or 3) all four.
        std::uint8_t m_unateness;

        static const RISE_FALL_DELAY ILLEGAL_VALUE;
        static const RISE_FALL_DELAY INITIAL_VALUE;
    };

    static bool is_legal_time(const int& t) { return t != TDB_UNSET_DELAY && t != 2147483647; }
    static bool is_partly_legal_rise_fall_delay(const RISE_FALL_DELAY& d);
    // a + b, or unset when either is illegal.
    static int add_if_legal(int a, int b);
    // The smaller (larger) of two values where only -2147483647 is absent.
    static int time_min_legal_delay(int a, int b);
    static int time_max_legal_delay(int a, int b);
    // acc extended by the edge's delays of `mm` by the unatenesses of both;
    // a null edge leaves acc as it is.
    static RISE_FALL_DELAY add_rr_fr_rf_ff_delay(RISE_FALL_DELAY acc, const TDB_EDGE* edge, const TDB_CORNER* corner,
                                                 TDB_MAXMIN mm);
    // Extends both accumulators by every edge, in signal order.
    static void sum_rr_fr_rf_ff_delays(std::vector<const TDB_EDGE*> edges, const TDB_CORNER* corner,
                                       RISE_FALL_DELAY& max_delay, RISE_FALL_DELAY& min_delay);
};

class TDB_UTILITY {
  public:
    enum TRACE_DIRECTION : std::int32_t { TRACE_FANIN = 0, TRACE_FANOUT = 1 };
    // Every node may be passed through.
    struct THROUGH_CONDITION_NONE {};
    // The trace stops when the next node is m_node.
    struct STOP_CONDITION_REACH_NODE {
        const TDB_NODE* m_node = nullptr;
    };

    // The limit of the trace: paths have at most m_max_depth edges when the
    // trace starts at depth 0.
    std::uint32_t m_max_depth = 0;

    // The edge's eight delays in the corner (TDB_EDGE::get_all_delays), each
    // set one times 1e-12, each unset one DTM_ILLEGAL_FLOAT_DELAY.
    static TAPI_TIMING_EDGE_DELAYS get_delay_given_edge(const TDB_EDGE* edge, const TDB_CORNER* corner);

    // The summed delays of the path (eight zeros for an empty one), with the
    // eol and psij spreads of every edge added into `spread` when it is given.
    TAPI_TIMING_EDGE_DELAYS sum_delays_on_path(const std::vector<const TDB_EDGE*>& path, const TDB_CORNER* corner,
                                               TDB_EDGE_MIN_MAX_SPREAD* spread) const;
    // The path's delays and spreads edge by edge, as debug lines.
    void dump_delays_on_path(const std::vector<const TDB_EDGE*>& path, const TDB_CORNER* corner) const;

    // Looks for a chain of edges from src to the stop node: fan-in edges
    // towards their sources, or fan-out edges towards their destinations. A
    // register node walks only its clock (follow_clock_fanins) or its
    // synchronous fan-in edges, a latch node only its asynchronous ones. The
    // edges are appended as the search unwinds; true when a path was found.
    // No set of visited nodes bounds the search, only the depth; the nodes
    // that failed at a depth are remembered for the rest of the call, since
    // they fail again at that depth or deeper.
    template <class THROUGH, class STOP>
    bool trace_helper_src_to_dst_dfs(TDB_NETLIST* netlist, std::vector<const TDB_EDGE*>& path, const TDB_NODE* src,
                                     const THROUGH& through, const STOP& stop, TRACE_DIRECTION dir, bool skip_cut_edges,
                                     bool follow_clock_fanins, unsigned int depth) const;

    // True when the PLL's reference-clock input is fed by a dedicated
    // connection: cell edges only from an I/O input buffer, a reference-clock
    // input atom fed by one, or the two-step atom chain of its PLL type.
    static bool check_dedicated_pll_refclk(TDB_NETLIST* netlist, CDB_ATOM_ITERM* pll_refclk_iterm);
};

extern template bool
TDB_UTILITY::trace_helper_src_to_dst_dfs<TDB_UTILITY::THROUGH_CONDITION_NONE, TDB_UTILITY::STOP_CONDITION_REACH_NODE>(
    TDB_NETLIST*, std::vector<const TDB_EDGE*>&, const TDB_NODE*, const THROUGH_CONDITION_NONE&,
    const STOP_CONDITION_REACH_NODE&, TRACE_DIRECTION, bool, bool, unsigned int) const;
