// Reachability and transition constraints of detailed timing graphs: the
// trim to the nodes between start and end, the shape check, and the cuts to
// given start and end transitions.
#include <cstdint>
#include <vector>

#include "kgl/kgl_dfs.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"

namespace {

using DELAYS = TAPI_TIMING_EDGE_DELAYS;
using GRAPH = TAPI_DETAILED_TIMING_GRAPH::GRAPH;
constexpr float UNSET = DTM_ILLEGAL_FLOAT_DELAY;
constexpr std::uint8_t FROM_START = 1;
constexpr std::uint8_t TO_END = 2;

// Whether an arc carries the transition pair (from, to), 0 rise and 1 fall.
bool carries(const DELAYS& d, int from, int to) {
    // The index is 2 * from + to, and the same pair recurs four slots on for the other of min and
    // max. Fall to rise gives 2 * 1 + 0 = 2, so slots 2 and 6 are tested and one set value is
    // enough.
    const auto slot = static_cast<std::size_t>(2 * from + to);
    return d[slot] != UNSET || d[slot + 4] != UNSET;
}

struct VALID_TRANSITIONS {
    bool m_rise = false;
    bool m_fall = false;
};

}  // namespace

// Marks the nodes reached from the start and those that reach the end, then removes each node
// lacking either mark. If no path joins the two, the whole graph is dropped, so a caller must test
// m_graph again and must not go on using references into it.
void TAPI_DETAILED_TIMING_GRAPH::remove_unreachable_nodes() {
    // The empty graph has nothing to trim.
    if (!m_graph) return;
    INTERNAL_GRAPH& internal = make_writable();
    GRAPH& g = internal.m_graph;
    const int start = internal.m_start;
    const int end = internal.m_end;
    if (!g.is_valid_node_id(start) || !g.is_valid_node_id(end)) {
        m_graph.reset();
        return;
    }
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(g.get_num_node_ids()), 0);
    // The walks mark the far ends of arcs, so start and end get their own bit here. If they are
    // one node, it holds both bits and survives without an arc.
    marks[static_cast<std::size_t>(start)] |= FROM_START;
    marks[static_cast<std::size_t>(end)] |= TO_END;
    KGL::for_each_dfs_id(start, g, [&](int u) {
        for (int e = g.get_first_fanout()[u].m_fanout; e != -1; e = g.get_next_fanout()[e].m_fanout)
            marks[static_cast<std::size_t>(g.get_edges()[static_cast<std::size_t>(e)].m_target)] |= FROM_START;
    });
    KGL::for_each_dfs_id(end, KGL::TRANSPOSE_GRAPH<GRAPH>(g), [&](int v) {
        for (int e = g.get_first_fanout()[v].m_fanin; e != -1; e = g.get_next_fanout()[e].m_fanin)
            marks[static_cast<std::size_t>(g.get_edges()[static_cast<std::size_t>(e)].m_source)] |= TO_END;
    });
    constexpr std::uint8_t BOTH = FROM_START | TO_END;
    if (marks[static_cast<std::size_t>(start)] != BOTH || marks[static_cast<std::size_t>(end)] != BOTH) {
        m_graph.reset();
        return;
    }
    // Ids are not renumbered, so m_start and m_end stay right, but holes are left among the ids.
    for (int n = 0; n < g.get_num_node_ids(); ++n) {
        if (g.is_valid_node_id(n) && marks[static_cast<std::size_t>(n)] != BOTH) g.remove_node(n);
    }
}

// Trims the graph to the paths leading to the new end; an end that the start cannot reach empties
// it.
void TAPI_DETAILED_TIMING_GRAPH::set_end_node(int node) {
    if (!m_graph) return;
    INTERNAL_GRAPH& internal = make_writable();
    if (!internal.m_graph.is_valid_node_id(node))
        MSG_INTERNAL_ERROR::report("graph.m_graph.is_valid_node_id(node)", "TDB", "tsm/tdb/tdb_detailed_timing_reach",
                                   __LINE__);
    if (node == internal.m_end) return;
    internal.m_end = node;
    remove_unreachable_nodes();
}

bool TAPI_DETAILED_TIMING_GRAPH::is_legal() const {
    if (!m_graph) return true;
    const GRAPH& g = get_graph();
    // The fan tests below look at one node at a time and would pass a detached cycle. Without
    // cycles they suffice: going back along arcs can stop just at the start, going on just at the
    // end, so each node lies between them.
    if (KGL::get_any_cycle(g) != -1) return false;
    if (g.get_num_valid_node_ids() == 0) return false;
    bool met_start = false;
    bool met_end = false;
    for (int n = 0; n < g.get_num_node_ids(); ++n) {
        if (!g.is_valid_node_id(n)) continue;
        const bool is_start = n == m_graph->m_start;
        const bool is_end = n == m_graph->m_end;
        if ((g.get_first_fanout()[n].m_fanin == -1) != is_start) return false;
        if ((g.get_first_fanout()[n].m_fanout == -1) != is_end) return false;
        met_start = met_start || is_start;
        met_end = met_end || is_end;
    }
    return met_start && met_end;
}

// Clears the delays that lie on no path from an allowed start transition to an allowed end
// transition. One walk collects the transitions that can arrive at a node, the other those that
// can go on to the end; a delay needs both at either end of its arc.
void TAPI_DETAILED_TIMING_GRAPH::constrain_transitions(bool start_rise, bool start_fall, bool end_rise, bool end_fall) {
    if (!m_graph) return;
    INTERNAL_GRAPH& internal = make_writable();
    GRAPH& g = internal.m_graph;
    if (!g.is_valid_node_id(internal.m_start) || !g.is_valid_node_id(internal.m_end)) {
        m_graph.reset();
        return;
    }
    const auto count = static_cast<std::size_t>(g.get_num_node_ids());
    std::vector<VALID_TRANSITIONS> forward(count);
    std::vector<VALID_TRANSITIONS> backward(count);
    forward[static_cast<std::size_t>(internal.m_start)] = {start_rise, start_fall};
    backward[static_cast<std::size_t>(internal.m_end)] = {end_rise, end_fall};

    KGL::for_each_dfs_id(internal.m_start, g, [&](int u) {
        // Read once per visit: what u gains later is not passed on, so the walk has to come to u
        // after the sources of its incoming arcs.
        const VALID_TRANSITIONS from = forward[static_cast<std::size_t>(u)];
        for (int e = g.get_first_fanout()[u].m_fanout; e != -1; e = g.get_next_fanout()[e].m_fanout) {
            const auto& stored = g.get_edges()[static_cast<std::size_t>(e)];
            const DELAYS& d = stored.m_data.m_delays;
            VALID_TRANSITIONS& to = forward[static_cast<std::size_t>(stored.m_target)];
            to.m_rise = to.m_rise || (from.m_rise && carries(d, 0, 0)) || (from.m_fall && carries(d, 1, 0));
            to.m_fall = to.m_fall || (from.m_rise && carries(d, 0, 1)) || (from.m_fall && carries(d, 1, 1));
        }
    });
    KGL::for_each_dfs_id(internal.m_end, KGL::TRANSPOSE_GRAPH<GRAPH>(g), [&](int v) {
        const VALID_TRANSITIONS to = backward[static_cast<std::size_t>(v)];
        for (int e = g.get_first_fanout()[v].m_fanin; e != -1; e = g.get_next_fanout()[e].m_fanin) {
            const auto& stored = g.get_edges()[static_cast<std::size_t>(e)];
            const DELAYS& d = stored.m_data.m_delays;
            VALID_TRANSITIONS& from = backward[static_cast<std::size_t>(stored.m_source)];
            // The pair stays (source, target) although the walk runs backward: a usable fall at
            // the target and a rise-to-fall delay admit a rise at the source.
            from.m_rise = from.m_rise || (to.m_rise && carries(d, 0, 0)) || (to.m_fall && carries(d, 0, 1));
            from.m_fall = from.m_fall || (to.m_rise && carries(d, 1, 0)) || (to.m_fall && carries(d, 1, 1));
        }
    });

    const auto usable = [&](int node, int transition) {
        const auto i = static_cast<std::size_t>(node);
        return transition == 0 ? forward[i].m_rise && backward[i].m_rise : forward[i].m_fall && backward[i].m_fall;
    };
    std::vector<int> removals;
    for (int e = 0; e < g.get_num_edge_slots(); ++e) {
        if (!g.is_edge_live(e)) continue;
        const int s = g.get_edges()[static_cast<std::size_t>(e)].m_source;
        const int t = g.get_edges()[static_cast<std::size_t>(e)].m_target;
        DELAYS& d = g.get_edge_data_ref(e).m_delays;
        for (int from = 0; from < 2; ++from) {
            for (int to = 0; to < 2; ++to) {
                // Take one inverting arc from start to end, a rise at the start and both
                // transitions at the end: slots 1 and 5 stay, while 2 and 6 are cleared because
                // the source cannot fall.
                if (usable(s, from) && usable(t, to)) continue;
                const auto slot = static_cast<std::size_t>(2 * from + to);
                d[slot] = UNSET;
                d[slot + 4] = UNSET;
            }
        }
        bool any = false;
        for (const float v : d.m_delays) any = any || v != UNSET;
        if (!any) removals.push_back(e);
    }
    // With no arc to remove, reachability is unchanged and the trim can be skipped, even if single
    // delays were cleared.
    if (removals.empty()) return;
    for (const int e : removals) {
        const auto& stored = g.get_edges()[static_cast<std::size_t>(e)];
        g.remove_edge(stored.m_source, stored.m_target, e);
    }
    remove_unreachable_nodes();
}

// With both transitions allowed at both ends, this clears just the delays that no transition can
// reach or that lead nowhere.
void TAPI_DETAILED_TIMING_GRAPH::propagate_illegal_transitions() { constrain_transitions(true, true, true, true); }

void TAPI_DETAILED_TIMING_GRAPH::constrain_unateness(CDB_UNATENESS_ENUM unateness) {
    if (!m_graph || unateness == CDB_NON_UNATE) return;
    // One call cannot tie the end transition to the start transition, so each start transition
    // gets its own graph and the two are merged. The copy must be taken first, since constraining
    // clears delays in this graph.
    TAPI_DETAILED_TIMING_GRAPH copy = *this;
    if (unateness == CDB_POS_UNATE) {
        constrain_transitions(true, false, true, false);
        copy.constrain_transitions(false, true, false, true);
    } else {
        constrain_transitions(true, false, false, true);
        copy.constrain_transitions(false, true, true, false);
    }
    merge_paths(copy);
}
