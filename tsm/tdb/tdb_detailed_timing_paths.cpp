// Critical paths of detailed timing graphs: the longest or shortest path for
// a pair of start and end transitions, and the cut to the extreme paths.
#include <algorithm>
#include <array>
#include <vector>

#include "kgl/kgl_dfs.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"

namespace {

using DELAYS = TAPI_TIMING_EDGE_DELAYS;
using GRAPH = TAPI_DETAILED_TIMING_GRAPH::GRAPH;
using PATH_POINT = TAPI_DETAILED_TIMING_GRAPH::PATH_POINT;
constexpr float UNSET = DTM_ILLEGAL_FLOAT_DELAY;
constexpr int RISE = 0;
constexpr int FALL = 1;

// One relaxation step: the transition at the arc's source, the transition at
// its target and the delay slot joining them, in the order they are tried.
struct STEP {
    int m_from;
    int m_to;
    int m_slot;
};
constexpr std::array<STEP, 4> s_longest = {{{FALL, RISE, DELAYS::MAX_FR},
                                            {RISE, RISE, DELAYS::MAX_RR},
                                            {RISE, FALL, DELAYS::MAX_RF},
                                            {FALL, FALL, DELAYS::MAX_FF}}};
constexpr std::array<STEP, 4> s_shortest = {{{FALL, RISE, DELAYS::MIN_FR},
                                             {RISE, RISE, DELAYS::MIN_RR},
                                             {RISE, FALL, DELAYS::MIN_RF},
                                             {FALL, FALL, DELAYS::MIN_FF}}};

// Whether a delay slot joins unlike transitions (rf, fr, RF, FR).
bool inverts(int slot) { return slot == 1 || slot == 2 || slot == 5 || slot == 6; }

}  // namespace

void TAPI_DETAILED_TIMING_GRAPH::find_path(std::vector<PATH_POINT>& path, bool shortest, bool start_rise,
                                           bool end_rise) const {
    path.clear();
    if (!m_graph) return;
    const GRAPH& g = get_graph();
    const int start = m_graph->m_start;
    const int end = m_graph->m_end;
    if (!g.is_valid_node_id(start)) return;
    // Two points per node: the best arrival of a rise and of a fall.
    std::vector<PATH_POINT> table(2 * static_cast<std::size_t>(g.get_num_node_ids()));
    const auto point = [&](int node, int transition) -> PATH_POINT& {
        return table[2 * static_cast<std::size_t>(node) + static_cast<std::size_t>(transition)];
    };
    point(start, start_rise ? RISE : FALL).m_delay = 0.0f;
    const auto& steps = shortest ? s_shortest : s_longest;
    KGL::for_each_dfs_id(start, g, [&](int u) {
        for (int e = g.get_first_fanout()[u].m_fanout; e != -1; e = g.get_next_fanout()[e].m_fanout) {
            const auto& stored = g.get_edges()[static_cast<std::size_t>(e)];
            for (const STEP& step : steps) {
                const float from = point(u, step.m_from).m_delay;
                const float delay = stored.m_data.m_delays[static_cast<std::size_t>(step.m_slot)];
                if (from == UNSET || delay == UNSET) continue;
                const float candidate = from + delay;
                PATH_POINT& to = point(stored.m_target, step.m_to);
                if (to.m_delay == UNSET || (shortest ? candidate < to.m_delay : candidate > to.m_delay))
                    to = PATH_POINT{e, step.m_slot, candidate};
            }
        }
    });
    if (!g.is_valid_node_id(end)) return;
    // Trace back from the end. On a graph with a cycle a later arc can have
    // relaxed a node already passed, so the trace could come back to a node:
    // such a trace is no path.
    std::vector<bool> met(static_cast<std::size_t>(g.get_num_node_ids()), false);
    int node = end;
    int transition = end_rise ? RISE : FALL;
    while (true) {
        if (met[static_cast<std::size_t>(node)]) {
            path.clear();
            return;
        }
        met[static_cast<std::size_t>(node)] = true;
        const PATH_POINT pt = point(node, transition);
        if (pt.m_edge == -1) break;
        if (pt.m_delay == UNSET)
            MSG_INTERNAL_ERROR::report("pt.m_delay != DTM_ILLEGAL_FLOAT_DELAY", "TDB",
                                       "tsm/tdb/tdb_detailed_timing_paths", __LINE__);
        path.push_back(pt);
        node = g.get_edges()[static_cast<std::size_t>(pt.m_edge)].m_source;
        if (node == -1) break;
        if (inverts(pt.m_delay_index)) transition = 1 - transition;
    }
    std::reverse(path.begin(), path.end());
}

void TAPI_DETAILED_TIMING_GRAPH::isolate_critical_paths() {
    if (!m_graph) return;
    GRAPH& g = make_writable().m_graph;
    std::vector<bool> marks(static_cast<std::size_t>(g.get_num_edge_slots()), false);
    std::vector<PATH_POINT> path;
    for (int combination = 0; combination < 8; ++combination) {
        // (shortest, start rise, end rise) from (false, false, false) to (true, true, true).
        find_path(path, (combination & 4) != 0, (combination & 2) != 0, (combination & 1) != 0);
        for (const PATH_POINT& pt : path) marks[static_cast<std::size_t>(pt.m_edge)] = true;
    }
    for (int e = 0; e < g.get_num_edge_slots(); ++e) {
        if (!g.is_edge_live(e) || marks[static_cast<std::size_t>(e)]) continue;
        const auto& stored = g.get_edges()[static_cast<std::size_t>(e)];
        g.remove_edge(stored.m_source, stored.m_target, e);
    }
    remove_unreachable_nodes();
    if (!m_graph) return;
    INTERNAL_GRAPH& internal = make_writable();
    std::vector<int> node_map;
    internal.m_graph.compact(node_map);
    internal.m_start = node_map[static_cast<std::size_t>(internal.m_start)];
    internal.m_end = node_map[static_cast<std::size_t>(internal.m_end)];
}
