// The timing point (see dcalc_timing_point.h).
#include "ddb/dcalc/dcalc_timing_point.h"

#include <cstdio>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "platform/msg/msg_internal_error.h"
#include "ddb/dcalc/dcalc_check.h"

// Keeps, for each corner, the delays, output transitions, waveforms and optional detailed graph of
// one path from a source pin, and changes them as the path is extended, merged, inverted or
// exported. Delays are four entries in the order min rise, min fall, max rise, max fall, named by
// the edge at the output and held in nanoseconds; graphs and exported values are in seconds. The
// path's type and transition set are shared by the corners. A corner's graph must be initialized
// before nodes or alternative paths can join it, and delay changes then add arcs so that the graph
// follows the numbers. Export spreads the four delays over eight input/output edge slots, and the
// verification compares those slots with the transition set.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_timing_point"

namespace {

using TRANSITIONS = TAPI_TIMING_EDGE_TRANSITIONS;

bool is_valid_value(float v) { return DCALC_TIMING_DATA<float>::is_valid(v); }

bool is_pulse(std::uint8_t type) {
    return type == DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH || type == DCALC_TIMING_TYPE_LOW_PULSE_WIDTH;
}
// A path that has reached one of these checks is complete: set_path_timing_type_and_transitions
// keeps its type and transitions whatever edge follows.
bool is_constraint(std::uint8_t type) {
    return type == DCALC_TIMING_TYPE_SETUP_HOLD || type == DCALC_TIMING_TYPE_RECOVERY_REMOVAL ||
           type == DCALC_TIMING_TYPE_MINIMUM_PERIOD || type == DCALC_TIMING_TYPE_MIN_PULSE_WIDTH;
}
// The range test relies on the numeric order of the enumerators, so inserting or moving one
// between SETUP_HOLD and MIN_PULSE_WIDTH changes which types count.
bool is_sequential(std::uint8_t type) {
    return type == DCALC_TIMING_TYPE_TCO ||
           (type >= DCALC_TIMING_TYPE_SETUP_HOLD && type <= DCALC_TIMING_TYPE_MIN_PULSE_WIDTH);
}

// (a, c) is in the result when some b has (a, b) in the path and (b, c) in the edge.
std::uint8_t compose(std::uint8_t path, std::uint8_t edge) {
    // The two edges are read as bits of a number, so RR, RF, FR and FF are 1, 2, 4 and 8. An
    // inverting path 0x6 (RF and FR) followed by another inverting edge 0x6 gives 0x9 (RR and FF):
    // rise to fall to rise, and fall to rise to fall.
    auto bit = [](int in, int out) { return std::uint8_t(1u << (in * 2 + out)); };  // R 0, F 1
    std::uint8_t result = 0;
    for (int a = 0; a < 2; ++a) {
        for (int c = 0; c < 2; ++c) {
            for (int b = 0; b < 2; ++b) {
                if ((path & bit(a, b)) && (edge & bit(b, c))) result |= bit(a, c);
            }
        }
    }
    return result;
}

// Swaps the output letter (RR with RF, FR with FF) or the input letter (RR with FR, RF with FF).
std::uint8_t swap_output(std::uint8_t bits) { return (bits & 0xF0) | ((bits & 0x5) << 1) | ((bits & 0xA) >> 1); }
// The low four bits move in pairs while the upper four pass through: 0x9 (RR and FF) becomes 0x6,
// with RR moving up to FR and FF moving down to RF.
std::uint8_t swap_input(std::uint8_t bits) { return (bits & 0xF0) | ((bits & 0x3) << 2) | ((bits & 0xC) >> 2); }

// Min entries take the smaller valid value, max entries the larger; an unset
// entry takes the other side's.
void merge_min_max(DCALC_TIMING_DATA<float>& mine, const DCALC_TIMING_DATA<float>& other) {
    // Entries 0 and 1 are the minimums and 2 and 3 the maximums, hence the i < 2 test. With mine
    // at 1.0 and other at 0.8, entry 0 becomes 0.8 while entry 2 stays 1.0.
    for (int i = 0; i < 4; ++i) {
        const float o = other[i];
        if (!is_valid_value(o)) continue;
        float& m = mine[i];
        if (!is_valid_value(m) || (i < 2 ? o < m : o > m)) m = o;
    }
}

// Exchanges rise and fall within the minimums and within the maximums, never across the two.
void swap_rise_fall(DCALC_TIMING_DATA<float>& data) {
    std::swap(data[0], data[1]);
    std::swap(data[2], data[3]);
}

// a - b, unset when either is.
float difference(float a, float b) {
    // Without the test, subtracting the unset marker would give an ordinary-looking number that
    // later code could take for a real delay.
    return is_valid_value(a) && is_valid_value(b) ? a - b : DCALC_TIMING_DATA_INVALID_VALUE;
}

// after - before, entry by entry: the change a delay operation made.
DCALC_TIMING_DATA<DCALC_DELAY_NS> delta(const DCALC_TIMING_DATA<DCALC_DELAY_NS>& after,
                                        const DCALC_TIMING_DATA<DCALC_DELAY_NS>& before) {
    DCALC_TIMING_DATA<DCALC_DELAY_NS> result;
    for (int i = 0; i < 4; ++i) result[i] = difference(after[i], before[i]);
    return result;
}

// ---------------------------------------------------------------- detailed graphs
using GRAPH = TAPI_DETAILED_TIMING_GRAPH;

bool exists(const GRAPH& graph) { return static_cast<bool>(graph.m_graph); }

// The caller passes its own __LINE__, so the report points at the operation that needed the graph
// and not at this helper.
void check_exists(const GRAPH& graph, int line) {
    if (!(exists(graph)))
        ::MSG_INTERNAL_ERROR::report("m_corners[icorner].m_detailed_graph.exists()", DCALC_MODULE_TAG,
                                     DCALC_SOURCE_UNIT, line);
}

// The graph's source or sink, which must be a node of it (a graph made
// writable but never started has neither).
int checked_node(const GRAPH::INTERNAL_GRAPH& internal, int node, int line) {
    if (!(internal.m_graph.is_valid_node_id(node)))
        ::MSG_INTERNAL_ERROR::report("m_graph.is_valid_node_id(node)", DCALC_MODULE_TAG, DCALC_SOURCE_UNIT, line);
    return node;
}

// Adds a copy of the sink after it, through `arc`, and makes it the sink.
void grow_at_sink(GRAPH& graph, const TAPI_DETAILED_TIMING_ARC& arc) {
    GRAPH::INTERNAL_GRAPH& internal = graph.make_writable();
    // The sink is held as a node number, which still names the same node after add_node; a
    // reference into the graph might not.
    const int sink = checked_node(internal, internal.m_end, __LINE__);
    const TAPI_DETAILED_TIMING_NODE copy = internal.m_graph.get_node_ref(sink);  // add_node may move the nodes
    const int node = internal.m_graph.add_node(copy);
    // The edge runs from the old sink to its copy, so every path that ended at the old sink now
    // also crosses the new arc.
    internal.m_graph.add_edge(sink, node, arc);
    internal.m_end = node;
}

// Adds a copy of the source before it, through `arc`, and makes it the source.
void grow_at_source(GRAPH& graph, const TAPI_DETAILED_TIMING_ARC& arc) {
    GRAPH::INTERNAL_GRAPH& internal = graph.make_writable();
    const int source = checked_node(internal, internal.m_start, __LINE__);
    // Copied by value for the same reason as in grow_at_sink: the node must outlive a move of the
    // node storage.
    const TAPI_DETAILED_TIMING_NODE copy = internal.m_graph.get_node_ref(source);
    const int node = internal.m_graph.add_node(copy);
    internal.m_graph.add_edge(node, source, arc);
    internal.m_start = node;
}

// Whether a period or pulse point must be turned round before it is written.
bool must_invert_min_pulse_or_period(std::uint8_t type, TRANSITIONS t) {
    // The range 4 to 11 is compared with the raw type value, so renumbering the type enumeration
    // changes this choice.
    const bool sequential_or_pulse = type == DCALC_TIMING_TYPE_TCO || (type >= 4 && type <= 11);
    // A sequential or pulse point must be turned when no transition starts with a rise, which also
    // holds for an empty set. Other types are turned only when every transition inverts and there
    // is at least one. So FR with FF turns the first kind but not the second.
    const bool must_invert = sequential_or_pulse ? !t.has(TRANSITIONS::RR) && !t.has(TRANSITIONS::RF)
                                                 : !t.has(TRANSITIONS::RR) && !t.has(TRANSITIONS::FF) &&
                                                       (t.has(TRANSITIONS::RF) || t.has(TRANSITIONS::FR));
    return must_invert;
}

// An arc without delays that marks a transition change.
TAPI_DETAILED_TIMING_ARC marker_arc(const char* label) {
    TAPI_DETAILED_TIMING_ARC arc;
    arc.m_type = label;
    return arc;
}

}  // namespace

std::vector<KSPC_WAVEFORM>& get_kspc_waveforms(DCALC_WAVEFORM& waveform, DCALC_MIN_MAX_ENUM mm,
                                               DCALC_WAVEFORM_TYPE_ENUM rf) {
    // The order here is max rise, max fall, min rise, min fall: maximums come first, unlike the
    // delay entries, where minimums do. An index taken from one layout must not be used in the
    // other.
    return waveform.m_waveforms[(mm == DCALC_MAX ? 0 : 2) + (rf == DCALC_RISE ? 0 : 1)];
}

std::string dcalc_timing_point_delay_text(const DCALC_TIMING_DATA<float>& data) {
    // One set entry is enough to print the whole set; the fixed word appears only when all four
    // are unset.
    for (int i = 0; i < 4; ++i) {
        if (is_valid_value(data[i])) return data.to_string();
    }
    return "INVALID";
}

// RR with FF is the neutral start for compose: 0x9 combined with any edge gives that edge's own
// transitions. The first edge added therefore decides the set.
DCALC_TIMING_POINT::DCALC_TIMING_POINT(DCALC_PORT_ID src_pin, POOL* pool, DCALC_DELAY_NS initial_delay)
    : m_corners(pool), m_src_pin(src_pin), m_path_transitions(TRANSITIONS::RR | TRANSITIONS::FF) {
    const bool rise = m_path_transitions.has(TRANSITIONS::RR) || m_path_transitions.has(TRANSITIONS::FR);
    const bool fall = m_path_transitions.has(TRANSITIONS::RF) || m_path_transitions.has(TRANSITIONS::FF);
    for (CORNER_INFO& corner : m_corners) {
        corner.m_delay = DCALC_TIMING_DATA<DCALC_DELAY_NS>(initial_delay);
        corner.m_ceff_mvs.reset();
        corner.m_detailed_graph.m_graph.reset();
        if (!rise) corner.m_delay[0] = corner.m_delay[2] = DCALC_TIMING_DATA_INVALID_VALUE;
        if (!fall) corner.m_delay[1] = corner.m_delay[3] = DCALC_TIMING_DATA_INVALID_VALUE;
    }
}

// Compares the identity of the path and not its results: delays, transitions times, waveforms and
// graphs of the corners are ignored, so equal points may carry different numbers.
bool DCALC_TIMING_POINT::operator==(const DCALC_TIMING_POINT& other) const {
    return m_path_timing_type == other.m_path_timing_type && m_src_pin == other.m_src_pin &&
           m_path_transitions.transitions() == other.m_path_transitions.transitions() &&
           m_net_boundary_pin == other.m_net_boundary_pin && m_prev_logic_pin == other.m_prev_logic_pin;
}

// A corner counts as valid as soon as one of its four delays is set, so callers still have to test
// the single entries they read.
bool DCALC_TIMING_POINT::is_valid(int icorner) const {
    const DCALC_TIMING_DATA<DCALC_DELAY_NS>& d = m_corners[icorner].m_delay;
    for (int i = 0; i < 4; ++i) {
        if (is_valid_value(d[i])) return true;
    }
    return false;
}

// Extends a path by one edge. The transitions are composed in path-then-edge order, and the new
// type is chosen by precedence: a finished check, a pulse, a check on the edge, a launching or
// asynchronous path type, and last the edge's own type.
void DCALC_TIMING_POINT::set_path_timing_type_and_transitions(DCALC_TIMING_TYPE_ENUM path_type,
                                                              TAPI_TIMING_EDGE_TRANSITIONS path,
                                                              DCALC_TIMING_TYPE_ENUM edge_type,
                                                              TAPI_TIMING_EDGE_TRANSITIONS edge) {
    DCALC_CHECK(!is_pulse(edge_type), "!timing_type_is_pulse_width(edge_timing_type)");
    DCALC_CHECK(!(is_pulse(path_type) && is_sequential(edge_type)), "!timing_type_is_sequential(edge_timing_type)");
    DCALC_CHECK(!(is_constraint(path_type) && is_constraint(edge_type)),
                "!timing_type_is_constraint(in_path_timing_type)");
    if (is_constraint(path_type)) {
        m_path_timing_type = path_type;
        m_path_transitions = path;
        return;
    }
    // The upper four bits come from the path; those of the edge are dropped, since compose works
    // on the transition bits alone.
    m_path_transitions.set_bits((path.get_bits() & 0xF0) | compose(path.transitions(), edge.transitions()));
    if (is_pulse(path_type)) {
        // An edge counts as inverting only if it has no RR or FF at all. Through such an edge a
        // high pulse comes out low and the reverse; an edge with both kinds leaves the pulse type
        // alone.
        const bool inverting = (edge.has(TRANSITIONS::RF) || edge.has(TRANSITIONS::FR)) && !edge.has(TRANSITIONS::RR) &&
                               !edge.has(TRANSITIONS::FF);
        m_path_timing_type = !inverting                                        ? path_type
                             : path_type == DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH ? DCALC_TIMING_TYPE_LOW_PULSE_WIDTH
                                                                               : DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH;
    } else if (is_constraint(edge_type)) {
        // Tested before the TCO, CLEAR and PRESET case, so a clock-to-output path that runs into a
        // setup/hold edge becomes a setup/hold path and does not stay TCO.
        m_path_timing_type = edge_type;
    } else if (path_type == DCALC_TIMING_TYPE_TCO || path_type == DCALC_TIMING_TYPE_CLEAR ||
               path_type == DCALC_TIMING_TYPE_PRESET) {
        // A path that began with one of these types keeps it across later ordinary edges, so what
        // launched it is not lost.
        m_path_timing_type = path_type;
    } else {
        m_path_timing_type = edge_type;
    }
}

// Merges another point into this one, corner by corner. Ordinary delays are merged entry by entry,
// pulse delays as rise/fall pairs, and shared waveform and driver records are copied before they
// are changed.
void DCALC_TIMING_POINT::union_data(const DCALC_TIMING_POINT& other) const {
    m_path_transitions.set_bits(m_path_transitions.get_bits() | other.m_path_transitions.transitions());
    // The records are pooled storage of this point; merging changes them
    // although the point is held as const.
    auto& corners = const_cast<KTL_POOL_ALLOCATED_ARRAY<CORNER_INFO, 32768>&>(m_corners);
    // Corners that only one of the two points has are left as they are.
    const std::uint32_t count = std::min(corners.size(), other.m_corners.size());
    for (std::uint32_t c = 0; c < count; ++c) {
        CORNER_INFO& mine = corners[c];
        const CORNER_INFO& theirs = other.m_corners[c];
        // When the other point carries a graph this one must have one too. A missing graph on the
        // other side is no error and leaves this graph unchanged.
        if (exists(theirs.m_detailed_graph)) {
            check_exists(mine.m_detailed_graph, __LINE__);
            mine.m_detailed_graph.merge_paths(theirs.m_detailed_graph);
        }
        // The two edges of a pulse must come from the same path. With fall 3.0 and rise 1.0 here
        // (width 2.0) and 2.5 and 0.9 there (width 1.6), merging by entry would give 2.5 and 1.0,
        // a width of 1.5 that neither path has. The pair 2.5 and 0.9 is taken whole, with its
        // output transitions.
        if (is_pulse(m_path_timing_type)) {
            // Narrowest pulse: min fall - max rise; widest: max fall - min rise.
            // A set width always beats an unset one.
            auto beats = [](float candidate, float current, bool smaller) {
                if (!is_valid_value(candidate)) return false;
                if (!is_valid_value(current)) return true;
                return smaller ? candidate < current : candidate > current;
            };
            if (beats(difference(theirs.m_delay[1], theirs.m_delay[2]), difference(mine.m_delay[1], mine.m_delay[2]),
                      true)) {
                mine.m_delay[1] = theirs.m_delay[1];
                mine.m_delay[2] = theirs.m_delay[2];
                mine.m_out_transition[1] = theirs.m_out_transition[1];
                mine.m_out_transition[2] = theirs.m_out_transition[2];
            }
            if (beats(difference(theirs.m_delay[3], theirs.m_delay[0]), difference(mine.m_delay[3], mine.m_delay[0]),
                      false)) {
                mine.m_delay[3] = theirs.m_delay[3];
                mine.m_delay[0] = theirs.m_delay[0];
                mine.m_out_transition[3] = theirs.m_out_transition[3];
                mine.m_out_transition[0] = theirs.m_out_transition[0];
            }
            // Pulse points skip the waveform and driver merges below as well as the entry-by-entry
            // one.
            continue;
        }
        merge_min_max(mine.m_delay, theirs.m_delay);
        merge_min_max(mine.m_out_transition, theirs.m_out_transition);
        // If both points hold the same record there is nothing to add; appending it would list
        // each of its waveforms twice.
        if (theirs.m_waveforms && theirs.m_waveforms.get() != mine.m_waveforms.get()) {
            if (!mine.m_waveforms) {
                // The record is now shared between the two points, which is why the other branch
                // looks at the use count before it appends.
                mine.m_waveforms = theirs.m_waveforms;
            } else {
                // Other points may share this record: append to a private copy.
                if (mine.m_waveforms.use_count() > 1) mine.m_waveforms.reset(new DCALC_WAVEFORM(*mine.m_waveforms));
                for (int k = 0; k < 4; ++k) {
                    const std::vector<KSPC_WAVEFORM>& from = theirs.m_waveforms->m_waveforms[k];
                    std::vector<KSPC_WAVEFORM>& to = mine.m_waveforms->m_waveforms[k];
                    to.insert(to.end(), from.begin(), from.end());
                }
            }
        }
        if (theirs.m_ceff_mvs && theirs.m_ceff_mvs.get() != mine.m_ceff_mvs.get()) {
            if (!mine.m_ceff_mvs) {
                mine.m_ceff_mvs = theirs.m_ceff_mvs;
            } else {
                // As with the waveforms, a record that others hold is copied first, so that their
                // driver values do not change along with this point's.
                if (mine.m_ceff_mvs.use_count() > 1) mine.m_ceff_mvs.reset(new CEFF_MVS(*mine.m_ceff_mvs));
                merge_min_max(mine.m_ceff_mvs->m_driver_resistance, theirs.m_ceff_mvs->m_driver_resistance);
                merge_min_max(mine.m_ceff_mvs->m_driver_delay, theirs.m_ceff_mvs->m_driver_delay);
                merge_min_max(mine.m_ceff_mvs->m_driver_transition, theirs.m_ceff_mvs->m_driver_transition);
            }
        }
    }
}

// Delays and output transitions are indexed by the output edge, so they must be swapped together
// with the output letter of the transitions. Changing one without the other would attach rise
// delays to falling outputs.
void DCALC_TIMING_POINT::invert_unateness_at_output() {
    m_path_transitions.set_bits(swap_output(m_path_transitions.get_bits()));
    for (CORNER_INFO& corner : m_corners) {
        swap_rise_fall(corner.m_delay);
        swap_rise_fall(corner.m_out_transition);
        if (exists(corner.m_detailed_graph)) grow_at_sink(corner.m_detailed_graph, marker_arc("INV"));
    }
}

// The delay entries stay put, because turning the input edge does not change which output edge an
// entry belongs to.
void DCALC_TIMING_POINT::invert_unateness_at_input() {
    m_path_transitions.set_bits(swap_input(m_path_transitions.get_bits()));
    for (CORNER_INFO& corner : m_corners) {
        if (exists(corner.m_detailed_graph)) grow_at_source(corner.m_detailed_graph, marker_arc("INV"));
    }
}

void DCALC_TIMING_POINT::finalize_min_pulse_or_period_transitions(bool invert) {
    if (invert && must_invert_min_pulse_or_period(m_path_timing_type, m_path_transitions)) {
        // Both letters are turned: a lone FR becomes FF here and RF on the next line, so the path
        // now starts with a rise. The input swap is done on the bits directly, which keeps the
        // graph at a single "INV" arc, at its sink.
        invert_unateness_at_output();
        m_path_transitions.set_bits(swap_input(m_path_transitions.get_bits()));
    }
    // Runs whether or not the point was turned, so each call lengthens every existing graph by one
    // arc at its source.
    for (CORNER_INFO& corner : m_corners) {
        if (exists(corner.m_detailed_graph)) grow_at_source(corner.m_detailed_graph, marker_arc("HACKS"));
    }
}

void DCALC_TIMING_POINT::modify_delays(const DCALC_TIMING_MODIFIER* modifier, int icorner) {
    CORNER_INFO& corner = m_corners[icorner];
    // The modifier changes the delays in place, so the old values must be saved first to work out
    // the arc that records the change.
    const DCALC_TIMING_DATA<DCALC_DELAY_NS> before = corner.m_delay;
    modifier->modify(corner.m_delay);
    append_detailed_arc(corner.m_detailed_graph, delta(corner.m_delay, before), modifier->m_name.c_str());
}

void DCALC_TIMING_POINT::modify_delays(const std::vector<const DCALC_TIMING_MODIFIER*>& modifiers, int icorner) {
    // The order matters: each modifier works on the result of the one before, and each change that
    // is not zero gets its own arc.
    for (const DCALC_TIMING_MODIFIER* modifier : modifiers) modify_delays(modifier, icorner);
}

// Replaces each maximum by its distance from the minimum of the same edge: min rise 1.0 and max
// rise 1.4 give a max rise of 0.4. An edge with either end unset gets an unset spread.
void DCALC_TIMING_POINT::set_max_delays_to_min_max_spread(int icorner) {
    CORNER_INFO& corner = m_corners[icorner];
    DCALC_TIMING_DATA<DCALC_DELAY_NS>& d = corner.m_delay;
    DCALC_TIMING_DATA<DCALC_DELAY_NS> spread;
    spread[2] = difference(d[2], d[0]);
    spread[3] = difference(d[3], d[1]);
    // The arc is taken before the delays are overwritten. For 1.0 and 1.4 it carries 0.4 - 1.4 =
    // -1.0 as its maximum rise, which brings the graph's total down to the spread. The graph's
    // minimums are invalidated afterwards, since a spread has none.
    append_detailed_arc(corner.m_detailed_graph, delta(spread, d), "SPREAD");
    d = spread;
    if (exists(corner.m_detailed_graph)) corner.m_detailed_graph.invalidate_min_delays();
}

bool DCALC_TIMING_POINT::swap_min_max_delays_if_needed(int icorner) {
    CORNER_INFO& corner = m_corners[icorner];
    DCALC_TIMING_DATA<DCALC_DELAY_NS>& d = corner.m_delay;
    const DCALC_TIMING_DATA<DCALC_DELAY_NS> before = d;
    bool swapped = false;
    // Rise and fall are judged separately, so one may swap while the other stays. A rise of min
    // 2.0 and max 1.5 becomes 1.5 and 2.0, recorded as changes of -0.5 and +0.5.
    for (int rf = 0; rf < 2; ++rf) {
        float& min = d[rf];
        float& max = d[2 + rf];
        if (is_valid_value(min) && is_valid_value(max) && min > max) {
            std::swap(min, max);
            swapped = true;
        }
    }
    // Only a swap is recorded: an unset entry gives an unset delta, which
    // would otherwise pass for a change.
    if (swapped) append_detailed_arc(corner.m_detailed_graph, delta(d, before), "MINMAX");
    return swapped;
}

// Records a delay change as an arc from the sink to a copy of it. Nothing is added when the corner
// has no graph or when all four changes are exactly zero.
void DCALC_TIMING_POINT::append_detailed_arc(TAPI_DETAILED_TIMING_GRAPH& graph,
                                             const DCALC_TIMING_DATA<DCALC_DELAY_NS>& delta, const char* label) {
    if (!exists(graph)) return;
    if (delta[0] == 0.0f && delta[1] == 0.0f && delta[2] == 0.0f && delta[3] == 0.0f) return;
    // The point counts in nanoseconds and the graph in seconds, and each has its own marker for an
    // unset value. The marker must be exchanged and not scaled, or it would become a plausible
    // delay.
    auto seconds = [](float ns) { return is_valid_value(ns) ? ns * 1e-9f : DTM_ILLEGAL_FLOAT_DELAY; };
    TAPI_DETAILED_TIMING_ARC arc = marker_arc(label != nullptr ? label : "");
    // Just the RR and FF slots are filled: the arc joins a node to its own copy, so the edge that
    // enters is the edge that leaves.
    arc.m_delays[TAPI_TIMING_EDGE_DELAYS::MIN_RR] = seconds(delta[0]);
    arc.m_delays[TAPI_TIMING_EDGE_DELAYS::MIN_FF] = seconds(delta[1]);
    arc.m_delays[TAPI_TIMING_EDGE_DELAYS::MAX_RR] = seconds(delta[2]);
    arc.m_delays[TAPI_TIMING_EDGE_DELAYS::MAX_FF] = seconds(delta[3]);
    grow_at_sink(graph, arc);
}

// Starts a corner's graph with a single node that is both source and sink. This has to come before
// push_detailed_info and the growing helpers, which extend the graph from those ends.
void DCALC_TIMING_POINT::initialize_detailed_info(const TAPI_DETAILED_TIMING_NODE& node, int icorner,
                                                  const char* name) {
    GRAPH::INTERNAL_GRAPH& internal = m_corners[icorner].m_detailed_graph.make_writable();
    const int id = internal.m_graph.add_node(node);
    internal.m_start = internal.m_end = id;
    internal.m_instance_uid = name != nullptr ? name : "";
}

// Extends the graph by one real step. Unlike grow_at_sink, the new sink is the given node and not
// a copy of the old one.
void DCALC_TIMING_POINT::push_detailed_info(const TAPI_DETAILED_TIMING_NODE& node, const TAPI_DETAILED_TIMING_ARC& arc,
                                            int icorner) {
    GRAPH& graph = m_corners[icorner].m_detailed_graph;
    check_exists(graph, __LINE__);
    GRAPH::INTERNAL_GRAPH& internal = graph.make_writable();
    const int sink = checked_node(internal, internal.m_end, __LINE__);
    const int id = internal.m_graph.add_node(node);
    internal.m_graph.add_edge(sink, id, arc);
    internal.m_end = id;
}

void DCALC_TIMING_POINT::add_new_detailed_path(const TAPI_DETAILED_TIMING_GRAPH& graph, int icorner) const {
    // The pooled records belong to this point; a const point still gathers paths.
    GRAPH& mine = const_cast<CORNER_INFO&>(m_corners[icorner]).m_detailed_graph;
    // Merging needs a path to stand beside, so the corner's graph must already exist.
    check_exists(mine, __LINE__);
    mine.merge_paths(graph);
}

void DCALC_TIMING_POINT::push_detailed_data_path(const TAPI_DETAILED_TIMING_GRAPH& graph, int icorner) const {
    TAPI_DETAILED_TIMING_GRAPH reversed = graph;  // the copy changes, never `graph`
    reversed.transpose();
    // Swapping goes with the negation on the next line: the smallest delay becomes the largest
    // once its sign is turned. A min and max of 1.0 and 1.4 end as -1.4 and -1.0, still in order.
    reversed.swap_min_max_delays();
    reversed.negate_delays();
    reversed.revert_delays();
    const_cast<CORNER_INFO&>(m_corners[icorner]).m_detailed_graph.append_paths(reversed);
}

DCALC_TIMING_DATA<DCALC_DELAY_NS> DCALC_TIMING_POINT::dump(int icorner,
                                                           DCALC_TIMING_DATA<DCALC_DELAY_NS> accumulated) const {
    const CORNER_INFO& corner = m_corners[icorner];
    // The total is passed by value and returned, so a caller can hand it from one point to the
    // next and print a running sum along a path.
    accumulated += corner.m_delay;
    std::printf("src pin %d, ", m_src_pin.get_int_data());
    std::printf("out_transition %s, ", dcalc_timing_point_delay_text(corner.m_out_transition).c_str());
    std::printf("m_corners[icorner].m_delay=%s, ", dcalc_timing_point_delay_text(corner.m_delay).c_str());
    if (m_net_boundary_pin != -1) std::printf("net_boundary_pin: %d, ", m_net_boundary_pin);
    if (is_pulse(m_path_timing_type)) std::printf("prev_logic_pin %d, ", m_prev_logic_pin);
    std::printf("acc_delay=%s, ", dcalc_timing_point_delay_text(accumulated).c_str());
    std::printf("path_timing_type=%s, ",
                get_timing_type_string(static_cast<DCALC_TIMING_TYPE_ENUM>(m_path_timing_type)));
    std::printf("path_transitions=%s \n", m_path_transitions.to_string().c_str());
    return accumulated;
}

// ---------------------------------------------------------------- timing-database values
namespace {

bool is_period_check(std::uint8_t type) {
    return type == DCALC_TIMING_TYPE_MINIMUM_PERIOD || type == DCALC_TIMING_TYPE_MIN_PULSE_WIDTH;
}

// TCO, SETUP_HOLD, RECOVERY_REMOVAL, CLEAR, PRESET and the pulses.
bool is_launching_or_check(std::uint8_t type) {
    // The second range again depends on enumerator order: all values from SETUP_HOLD to PRESET are
    // taken in.
    return type == DCALC_TIMING_TYPE_TCO ||
           (type >= DCALC_TIMING_TYPE_SETUP_HOLD && type <= DCALC_TIMING_TYPE_PRESET) || is_pulse(type);
}

// Within each half the slots follow the transition bits, so slot k and slot k + 4 are the minimum
// and maximum of transition 1 << k. verify_tapi_transitions depends on this order.
enum SLOT : int { MIN_RR, MIN_RF, MIN_FR, MIN_FF, MAX_RR, MAX_RF, MAX_FR, MAX_FF };

}  // namespace

// Spreads the four output-edge delays over the eight input/output slots, in seconds. Slots that do
// not apply keep the unset marker written at the start.
void DCALC_TIMING_POINT::initialize_tapi_delays(TAPI_DELAYS& out, int icorner) const {
    out.fill(DCALC_TIMING_DATA_INVALID_VALUE);
    if (!is_valid(icorner)) return;
    const DCALC_TIMING_DATA<DCALC_DELAY_NS>& d = m_corners[icorner].m_delay;
    auto seconds = [](float ns) { return is_valid_value(ns) ? ns * 1e-9f : DCALC_TIMING_DATA_INVALID_VALUE; };
    const float min_rise = seconds(d[0]), min_fall = seconds(d[1]), max_rise = seconds(d[2]), max_fall = seconds(d[3]);
    auto rising_input = [&] {
        out[MIN_RR] = min_rise, out[MIN_RF] = min_fall, out[MAX_RR] = max_rise, out[MAX_RF] = max_fall;
    };
    auto falling_input = [&] {
        out[MIN_FR] = min_rise, out[MIN_FF] = min_fall, out[MAX_FR] = max_rise, out[MAX_FF] = max_fall;
    };
    const std::uint8_t type = m_path_timing_type;
    const std::uint8_t t = m_path_transitions.transitions();
    // Period checks export maximums alone, under a rising input whatever the path's transitions
    // are. The test stands before the empty-set return, so they are written even when the set is
    // empty.
    if (is_period_check(type)) {
        out[MAX_RR] = max_rise;
        out[MAX_RF] = max_fall;
        return;
    }
    if (t == 0) return;
    const bool rise_in = (t & (TRANSITIONS::RR | TRANSITIONS::RF)) != 0;
    const bool fall_in = (t & (TRANSITIONS::FR | TRANSITIONS::FF)) != 0;
    // For these types the input edge decides: each input edge present gets both output edges. A
    // path with RR alone also fills the RF slots, which stay unset only if the fall delays are
    // unset.
    if (is_launching_or_check(type)) {
        if (rise_in) rising_input();
        if (fall_in) falling_input();
        return;
    }
    // A non-inverting path, or one half of it: the rise delays belong to RR and the fall delays to
    // FF.
    if ((t & ~(TRANSITIONS::RR | TRANSITIONS::FF)) == 0) {
        out[MIN_RR] = min_rise, out[MIN_FF] = min_fall, out[MAX_RR] = max_rise, out[MAX_FF] = max_fall;
    } else if ((t & ~(TRANSITIONS::RF | TRANSITIONS::FR)) == 0) {
        if (type == INVALID_TIMING_TYPE)
            MSG_INTERNAL_ERROR::report(
                std::string("m_path_timing_type: ") +
                    get_timing_type_string(static_cast<DCALC_TIMING_TYPE_ENUM>(m_path_timing_type)) + "\n",
                "DCALC", DCALC_SOURCE_UNIT, __LINE__);
        // In an inverting path a rising output comes from a falling input, so the rise delays go
        // to FR and the fall delays to RF. A min rise of 1.0 ns lands in MIN_FR as 1e-9.
        out[MIN_FR] = min_rise, out[MIN_RF] = min_fall, out[MAX_FR] = max_rise, out[MAX_RF] = max_fall;
    } else if (t == (TRANSITIONS::RR | TRANSITIONS::RF)) {
        rising_input();
    } else if (t == (TRANSITIONS::FR | TRANSITIONS::FF)) {
        falling_input();
    } else {
        // For the remaining mixtures the point has one delay per output edge and cannot tell the
        // inputs apart, so RR and FR get the same rise delays and RF and FF the same fall delays.
        rising_input();
        falling_input();
    }
}

// Gives the transition set that matches the slots written by initialize_tapi_delays; a change to
// the period case in one must be made in the other.
void DCALC_TIMING_POINT::initialize_tapi_transitions(TAPI_TIMING_EDGE_TRANSITIONS& out) const {
    if (!is_period_check(m_path_timing_type)) {
        out = m_path_transitions;
        return;
    }
    const TRANSITIONS t = m_path_transitions;
    // The upper bits are those the caller already had in `out`. The path's transitions are then
    // folded by output letter onto a rising input: FF becomes RF, and FR becomes RR.
    std::uint8_t bits = out.get_bits() & 0xF0;
    if (t.has(TRANSITIONS::RR) || t.has(TRANSITIONS::FR)) bits |= TRANSITIONS::RR;
    if (t.has(TRANSITIONS::RF) || t.has(TRANSITIONS::FF)) bits |= TRANSITIONS::RF;
    out.set_bits(bits);
}

// Exports every corner and checks that a slot pair is filled exactly when its transition is
// expected. It stops at the first mismatch, so at most one corner is printed.
bool DCALC_TIMING_POINT::verify_tapi_transitions(bool print) const {
    const TRANSITIONS t = m_path_transitions;
    bool expected[4];
    if (is_period_check(m_path_timing_type)) {
        expected[0] = t.has(TRANSITIONS::RR) || t.has(TRANSITIONS::FR);
        expected[1] = t.has(TRANSITIONS::RF) || t.has(TRANSITIONS::FF);
        expected[2] = expected[3] = false;
    } else {
        for (int k = 0; k < 4; ++k) expected[k] = t.has(static_cast<std::uint8_t>(1u << k));
    }
    // A corner with no set delay exports nothing, so it fails here as soon as one transition is
    // expected.
    for (std::uint32_t c = 0; c < m_corners.size(); ++c) {
        TAPI_DELAYS delays;
        initialize_tapi_delays(delays, static_cast<int>(c));
        for (int k = 0; k < 4; ++k) {
            // Either bound is enough, which lets period checks pass with maximums alone.
            const bool present = is_valid_value(delays[k]) || is_valid_value(delays[4 + k]);
            if (present != expected[k]) {
                if (print) dump(static_cast<int>(c), DCALC_TIMING_DATA<DCALC_DELAY_NS>(0.0f));
                return false;
            }
        }
    }
    return true;
}
