// Delay queries and edits of detailed timing graphs: forward propagation,
// picosecond rounding, transposition and the per-arc delay edits.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "kgl/kgl_dfs.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"

namespace {

using DELAYS = TAPI_TIMING_EDGE_DELAYS;
using GRAPH = TAPI_DETAILED_TIMING_GRAPH::GRAPH;
// Tested by exact equality, so arithmetic has to step around it: a negated or summed sentinel
// would pass for an ordinary delay.
constexpr float UNSET = DTM_ILLEGAL_FLOAT_DELAY;

// Slot of a (source transition, target transition) pair, 0 rise and 1 fall.
constexpr std::size_t min_slot(int from, int to) { return static_cast<std::size_t>(2 * from + to); }
// Slots 0 to 3 hold the minima and 4 to 7 the maxima, in the same order. Rise to fall is
// min_slot(0, 1) = 1 and max_slot(0, 1) = 4 + 0 + 1 = 5.
constexpr std::size_t max_slot(int from, int to) { return static_cast<std::size_t>(4 + 2 * from + to); }

// The larger (or smaller) of two values, either of which may be unset.
float pick(float a, float b, bool larger) {
    // An unset operand gives way to the other, so the result is unset only when both are.
    if (a == UNSET) return b;
    if (b == UNSET) return a;
    return larger ? (b > a ? b : a) : (b < a ? b : a);
}
// Unlike in pick, one unset operand is enough to make the result unset, so a path with a missing
// piece offers no candidate.
float add(float a, float b) { return a == UNSET || b == UNSET ? UNSET : a + b; }
float sub(float a, float b) { return a == UNSET || b == UNSET ? UNSET : a - b; }

// Arrival at an arc's target through that arc: for start transition x and
// target transition y, the best over the transition z at the arc's source of
// A(x, z) + D(z, y).
DELAYS propagate_through(const DELAYS& a, const DELAYS& d) {
    DELAYS out;
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 2; ++y) {
            // With A(x, rise) = 10, D(rise, y) = 5, A(x, fall) = 12 and D(fall, y) = 4 the
            // candidates are 15 and 16, and the max slot gets 16.
            out[max_slot(x, y)] =
                pick(add(a[max_slot(x, 0)], d[max_slot(0, y)]), add(a[max_slot(x, 1)], d[max_slot(1, y)]), true);
            out[min_slot(x, y)] =
                pick(add(a[min_slot(x, 0)], d[min_slot(0, y)]), add(a[min_slot(x, 1)], d[min_slot(1, y)]), false);
        }
    }
    return out;
}

void seed(std::vector<DELAYS>& arrivals, int start) {
    DELAYS& s = arrivals[static_cast<std::size_t>(start)];
    // Zero in the same-transition slots lets the first arc's delays pass through propagate_through
    // unchanged, provided the mixed slots are unset. A zero there too would mix the rise and fall
    // starts.
    s[DELAYS::MIN_RR] = s[DELAYS::MIN_FF] = s[DELAYS::MAX_RR] = s[DELAYS::MAX_FF] = 0.0f;
}

// Half away from zero to whole picoseconds. A value that has no 32-bit
// picosecond count (NaN, or beyond its range) stays as it is.
float round_to_ps(float v) {
    // 1.4 ps becomes 1.9 and is cut to 1; -1.6 ps becomes -2.1 and is cut to -2.
    const float scaled = v * 1e12f + (v >= 0.0f ? 0.5f : -0.5f);
    // The test must come before the cast, which is undefined for values outside the integer's
    // range. It is written as a negation because NaN fails both comparisons.
    if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f)) return v;
    const auto ps = static_cast<std::int32_t>(scaled);
    if (ps == -2147483647) return UNSET;
    return static_cast<float>(ps) * 1e-12f;
}

template <typename EDIT>
void edit_live_arcs(TAPI_DETAILED_TIMING_GRAPH& graph, EDIT&& edit) {
    // make_writable would create a record for an empty handle, so that case leaves first.
    if (!graph.m_graph) return;
    // Detaching once before the loop keeps the edits away from other handles that share the
    // record.
    GRAPH& g = graph.make_writable().m_graph;
    for (int e = 0; e < g.get_num_edge_slots(); ++e) {
        if (g.is_edge_live(e)) edit(g.get_edge_data_ref(e).m_delays);
    }
}

}  // namespace

// Expects arrivals to have one entry per node id and the start to be seeded. Each node's arrival
// is read once, at its visit, so the walk has to reach a node after all of its sources; a later
// improvement would not be passed on.
template <typename T>
void forward_propagate(const GRAPH& graph, int start, std::vector<T>& arrivals) {
    KGL::for_each_dfs_id(start, graph, [&](int u) {
        for (int e = graph.get_first_fanout()[u].m_fanout; e != -1; e = graph.get_next_fanout()[e].m_fanout) {
            const auto& arc = graph.get_edges()[static_cast<std::size_t>(e)];
            const T candidate = propagate_through(arrivals[static_cast<std::size_t>(u)], arc.m_data.m_delays);
            T& target = arrivals[static_cast<std::size_t>(arc.m_target)];
            // The slot number picks the direction: a min slot holding 3 and offered 4 keeps 3, a
            // max slot holding 7 and offered 9 takes 9.
            for (std::size_t k = 0; k < T::NUM_DELAYS; ++k) target[k] = pick(target[k], candidate[k], k >= 4);
        }
    });
}
// The template's body is in this source file, so other files can link only to the instantiation
// made here.
template void forward_propagate<DELAYS>(const GRAPH&, int, std::vector<DELAYS>&);

void TAPI_DETAILED_TIMING_GRAPH::get_delay(TAPI_TIMING_EDGE_DELAYS& delays) const {
    if (!m_graph) return;
    // An empty handle leaves the caller's delays untouched, while a graph with an invalid start or
    // end resets them to the default.
    delays = DELAYS();
    const INTERNAL_GRAPH& internal = *m_graph;
    if (!internal.m_graph.is_valid_node_id(internal.m_start)) return;
    std::vector<DELAYS> arrivals(static_cast<std::size_t>(internal.m_graph.get_num_node_ids()));
    seed(arrivals, internal.m_start);
    forward_propagate(internal.m_graph, internal.m_start, arrivals);
    if (internal.m_graph.is_valid_node_id(internal.m_end)) delays = arrivals[static_cast<std::size_t>(internal.m_end)];
}

// Rounds the arrivals at the nodes and then refits each arc to the difference of its rounded ends,
// so that arc delays add up to the rounded total. Two arcs of 1.4 ps in a row arrive at 1.4 and
// 2.8, rounded to 1 and 3, and become 1 and 2. Rounding each arc by itself would give 1 + 1 = 2.
void TAPI_DETAILED_TIMING_GRAPH::propagate_ps_rounding_error() {
    if (!m_graph) return;
    INTERNAL_GRAPH& internal = make_writable();
    GRAPH& g = internal.m_graph;
    if (!g.is_valid_node_id(internal.m_start)) return;
    std::vector<DELAYS> arrivals(static_cast<std::size_t>(g.get_num_node_ids()));
    seed(arrivals, internal.m_start);
    forward_propagate(g, internal.m_start, arrivals);
    // Rounding waits until propagation is done; rounded arrivals fed back into it would let the
    // error grow with the path length.
    for (DELAYS& arrival : arrivals) {
        for (float& v : arrival.m_delays) {
            if (v != UNSET) v = round_to_ps(v);
        }
    }
    for (int e = 0; e < g.get_num_edge_slots(); ++e) {
        if (!g.is_edge_live(e)) continue;
        const auto& stored = g.get_edges()[static_cast<std::size_t>(e)];
        const DELAYS& s = arrivals[static_cast<std::size_t>(stored.m_source)];
        const DELAYS& t = arrivals[static_cast<std::size_t>(stored.m_target)];
        DELAYS& arc = g.get_edge_data_ref(e).m_delays;
        for (int a = 0; a < 2; ++a) {
            for (int b = 0; b < 2; ++b) {
                const float implied_max =
                    pick(sub(t[max_slot(0, b)], s[max_slot(0, a)]), sub(t[max_slot(1, b)], s[max_slot(1, a)]), true);
                const float implied_min =
                    pick(sub(t[min_slot(0, b)], s[min_slot(0, a)]), sub(t[min_slot(1, b)], s[min_slot(1, a)]), false);
                for (const auto& [slot, implied] :
                     {std::pair{max_slot(a, b), implied_max}, std::pair{min_slot(a, b), implied_min}}) {
                    float& value = arc[slot];
                    // Only a gap below 1 ps counts as rounding. An arc off the deciding path, say
                    // 5 ps where its ends imply 9 ps, keeps its own delay.
                    if (value != UNSET && implied != UNSET && std::fabs(value - implied) < 1e-12f) value = implied;
                }
            }
        }
    }
}

void TAPI_DETAILED_TIMING_GRAPH::transpose() {
    if (!m_graph) return;
    INTERNAL_GRAPH& internal = make_writable();
    // Turning the edges round makes the old end the place where propagation starts.
    std::swap(internal.m_start, internal.m_end);
    if (internal.m_graph.is_finalized())
        MSG_INTERNAL_ERROR::report("!is_finalized()", "TDB", "tsm/tdb/tdb_detailed_timing_delays", __LINE__);
    internal.m_graph.transpose();
}

// Values stay in their slots, so min 2 and max 5 become min -2 and max -5; swap_min_max_delays
// puts them back in order.
void TAPI_DETAILED_TIMING_GRAPH::negate_delays() {
    edit_live_arcs(*this, [](DELAYS& d) {
        for (float& v : d.m_delays) {
            if (v != UNSET) v = -v;
        }
    });
}

// Exchanges the source and target transition of each delay. RR and FF read the same both ways, so
// only the mixed slots move.
void TAPI_DETAILED_TIMING_GRAPH::revert_delays() {
    edit_live_arcs(*this, [](DELAYS& d) {
        std::swap(d[DELAYS::MIN_RF], d[DELAYS::MIN_FR]);
        std::swap(d[DELAYS::MAX_RF], d[DELAYS::MAX_FR]);
    });
}

void TAPI_DETAILED_TIMING_GRAPH::swap_min_max_delays() {
    if (!m_graph) return;
    edit_live_arcs(*this, [](DELAYS& d) {
        for (std::size_t k = 0; k < 4; ++k) std::swap(d[k], d[k + 4]);
    });
    // The nodes' transition values are split into max and min as well and have to follow the arcs.
    GRAPH& g = make_writable().m_graph;
    for (int n = 0; n < g.get_num_node_ids(); ++n) {
        if (!g.is_valid_node_id(n)) continue;
        auto& transitions = g.get_node_ref(n).m_transitions;
        std::swap(transitions[TAPI_DETAILED_TIMING_NODE::MAX_RISE], transitions[TAPI_DETAILED_TIMING_NODE::MIN_RISE]);
        std::swap(transitions[TAPI_DETAILED_TIMING_NODE::MAX_FALL], transitions[TAPI_DETAILED_TIMING_NODE::MIN_FALL]);
    }
}

void TAPI_DETAILED_TIMING_GRAPH::invalidate_min_delays() {
    edit_live_arcs(*this, [](DELAYS& d) {
        for (std::size_t k = 0; k < 4; ++k) d[k] = UNSET;
    });
}

void TAPI_DETAILED_TIMING_GRAPH::negate_min_delays() {
    edit_live_arcs(*this, [](DELAYS& d) {
        for (std::size_t k = 0; k < 4; ++k) {
            if (d[k] != UNSET) d[k] = -d[k];
        }
    });
}

// Unset maxima are copied too, so a minimum without a matching maximum is lost.
void TAPI_DETAILED_TIMING_GRAPH::copy_max_to_min_delays() {
    edit_live_arcs(*this, [](DELAYS& d) {
        for (std::size_t k = 0; k < 4; ++k) d[k] = d[k + 4];
    });
}
