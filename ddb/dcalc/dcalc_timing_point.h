// The timing point: what delay propagation carries to a pin of a block
// timing netlist.
//
// Model
// -----
// A point records the pin its path starts from, the kind of path
// (m_path_timing_type, DCALC_TIMING_TYPE_ENUM, 255 while unset), which input
// transitions lead to which output transitions (m_path_transitions, bits RR
// 1, RF 2, FR 4, FF 8) and, per timing corner, a CORNER_INFO: the
// accumulated delays and the output transitions (min rise, min fall, max
// rise, max fall; -3e38 unset), the output waveforms of the current-source
// delay calculation (DCALC_WAVEFORM), the driver's multi-voltage-source
// record (CEFF_MVS) and, while detailed timing is recorded, a detailed timing
// graph (TAPI_DETAILED_TIMING_GRAPH) that explains how the delays arose. All
// three are shared by atomic reference count between points (TDB_SHARED_PTR,
// the graph copy-on-write), so copying a point copies no payload.
//
// Detailed timing: initialize_detailed_info starts a corner's graph at a
// node, which is both its source and its sink; push_detailed_info grows it
// at the sink through an arc. Every operation that changes the delays or the
// transitions records itself in the graph: an arc labelled with what it did
// ("INV" for an inversion, "HACKS" for the final transition fix-up of period
// and pulse checks, a modifier's name, "SPREAD", "MINMAX"), the delta arcs
// holding the change in seconds. Every change first makes the corner's graph
// private (make_writable), so points that share it see no change.
//
// The corner records come from a KTL_OBJECT_POOL that fixes the number of
// corners and is shared by every point of a propagation; a point made
// without a pool has none. Destroying the point gives its records back.
//
//     KTL_OBJECT_POOL<DCALC_TIMING_POINT::CORNER_INFO, 32768, true> pool(num_corners);
//     DCALC_TIMING_POINT pt(src_pin, &pool, 0.0f);
//     edge_data.m_waveforms[DCALC_RISE].propagate_delay(pt, DCALC_MAX, 0.1f, {}, 0.02f, DCALC_RISE,
//                                                       DCALC_MAX, DCALC_RISE, corner, vdd);
//
// Internal errors carry module "DCALC" and unit "ddb/dcalc/dcalc_timing_point".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_data.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ktl/ktl_object_pool.h"
#include "platform/kspc/kspc_waveform.h"
#include "tsm/tdb/tapi_timing_edge_transitions.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"
#include "tsm/tdb/tdb_shared_ptr.h"

class DCALC_TIMING_MODIFIER;

// The output waveforms of one point and corner: four lists, for (MAX, RISE),
// (MAX, FALL), (MIN, RISE), (MIN, FALL) in that order.
class DCALC_WAVEFORM {
  public:
    std::array<std::vector<KSPC_WAVEFORM>, 4> m_waveforms;
};

// The list of (min/max, transition): any min/max other than MAX selects a
// MIN list, any transition other than RISE a FALL list.
std::vector<KSPC_WAVEFORM>& get_kspc_waveforms(DCALC_WAVEFORM& waveform, DCALC_MIN_MAX_ENUM mm,
                                               DCALC_WAVEFORM_TYPE_ENUM rf);

class DCALC_TIMING_POINT {
  public:
    // The driver's multi-voltage-source record, all invalid when created.
    struct CEFF_MVS {
        DCALC_TIMING_DATA<DCALC_RESISTANCE_KOHM> m_driver_resistance;
        DCALC_TIMING_DATA<DCALC_DELAY_NS> m_driver_delay;
        DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> m_driver_transition;
    };

    struct CORNER_INFO {
        DCALC_TIMING_DATA<DCALC_DELAY_NS> m_delay;
        DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> m_out_transition;
        TAPI_DETAILED_TIMING_GRAPH m_detailed_graph;  // empty unless detailed timing is recorded
        TDB_SHARED_PTR<DCALC_WAVEFORM> m_waveforms;
        TDB_SHARED_PTR<CEFF_MVS> m_ceff_mvs;
    };

    using POOL = KTL_OBJECT_POOL<CORNER_INFO, 32768, true>;
    static constexpr std::uint8_t INVALID_TIMING_TYPE = 255;

    // A point for a source pin: both other pin ids -1, type unset, transitions
    // RR|FF; with a pool, every corner's delays are `initial_delay`, the rise
    // entries invalid unless RR or FR is set and the fall entries unless RF or
    // FF is (so, for a new point, all four are the initial delay).
    DCALC_TIMING_POINT(DCALC_PORT_ID src_pin, POOL* pool, DCALC_DELAY_NS initial_delay);

    // Same path type, source pin, transition bits, net boundary pin and
    // previous logic pin; corner data and the other flags do not count.
    bool operator==(const DCALC_TIMING_POINT& other) const;

    // Whether any of the corner's four delays is set (a NaN counts as set).
    bool is_valid(int icorner) const;

    // Type and transitions of the path extended by an edge (path first, then edge).
    void set_path_timing_type_and_transitions(DCALC_TIMING_TYPE_ENUM path_type, TAPI_TIMING_EDGE_TRANSITIONS path,
                                              DCALC_TIMING_TYPE_ENUM edge_type, TAPI_TIMING_EDGE_TRANSITIONS edge);
    // Merges another point into this one: the union of the transitions, and
    // per corner the narrowest and widest pulses, or the smaller minima and
    // larger maxima with the shared records; the other corner's detailed
    // paths are merged into this corner's graph, which must then exist.
    void union_data(const DCALC_TIMING_POINT& other) const;
    // Swaps the output (input) transition letter; a graph grows an "INV" arc
    // at its sink (source).
    void invert_unateness_at_output();
    void invert_unateness_at_input();
    // Inverts a point whose transitions must be turned round (with `invert`),
    // then marks every graph with a "HACKS" arc at its source.
    void finalize_min_pulse_or_period_transitions(bool invert);

    // Each modifier changes the corner's delays and records the change as an
    // arc labelled with its name.
    void modify_delays(const DCALC_TIMING_MODIFIER* modifier, int icorner);
    void modify_delays(const std::vector<const DCALC_TIMING_MODIFIER*>& modifiers, int icorner);
    // (min rise, min fall, max rise, max fall) becomes (unset, unset,
    // max rise - min rise, max fall - min fall), recorded as "SPREAD"; the
    // graph's minimum delays are unset.
    void set_max_delays_to_min_max_spread(int icorner);
    // Swaps a corner's min and max rise (fall) when both are set and min is
    // the larger, recorded as "MINMAX"; returns whether a pair was swapped.
    bool swap_min_max_delays_if_needed(int icorner);

    // ---- detailed timing
    // Starts the corner's graph at a copy of `node`, its source and sink, and
    // names the graph (its instance uid) `name`.
    void initialize_detailed_info(const TAPI_DETAILED_TIMING_NODE& node, int icorner, const char* name);
    // Grows the corner's graph (which must exist) at its sink: `node` through `arc`.
    void push_detailed_info(const TAPI_DETAILED_TIMING_NODE& node, const TAPI_DETAILED_TIMING_ARC& arc, int icorner);
    // Merges the paths of `graph` (same source and sink names) into the
    // corner's graph, which must exist.
    void add_new_detailed_path(const TAPI_DETAILED_TIMING_GRAPH& graph, int icorner) const;
    // Appends a data path walked backwards: `graph` reversed in direction,
    // its min and max swapped, its delays negated and its RF and FR exchanged.
    void push_detailed_data_path(const TAPI_DETAILED_TIMING_GRAPH& graph, int icorner) const;
    // Appends at the sink of an existing graph an arc labelled `label` that
    // carries `delta` (ns; min rise in rr, min fall in ff, max rise in RR,
    // max fall in FF, as seconds), to a copy of the sink. A delta of four
    // exact zeros adds nothing.
    static void append_detailed_arc(TAPI_DETAILED_TIMING_GRAPH& graph, const DCALC_TIMING_DATA<DCALC_DELAY_NS>& delta,
                                    const char* label);

    // The edge-delay record of the timing database for a corner: eight delays
    // in seconds, rr, rf, fr, ff (min) and RR, RF, FR, FF (max), the first
    // letter the input transition; unset -3e38. Filled by type class and
    // transitions from the corner's four delays (ns x 1e-9).
    using TAPI_DELAYS = std::array<float, 8>;
    void initialize_tapi_delays(TAPI_DELAYS& out, int icorner) const;
    // The transition set of the database edge (the upper bits of `out` are
    // kept for MINIMUM_PERIOD and MIN_PULSE_WIDTH points).
    void initialize_tapi_transitions(TAPI_TIMING_EDGE_TRANSITIONS& out) const;
    // Whether the converted delays of every corner have exactly the expected
    // transitions; with `print`, the first disagreeing corner is dumped.
    bool verify_tapi_transitions(bool print) const;

    // One line for a corner on standard output; returns `accumulated` plus the corner's delay.
    DCALC_TIMING_DATA<DCALC_DELAY_NS> dump(int icorner, DCALC_TIMING_DATA<DCALC_DELAY_NS> accumulated) const;

    KTL_POOL_ALLOCATED_ARRAY<CORNER_INFO, 32768> m_corners;
    DCALC_PORT_ID m_src_pin;
    std::int32_t m_net_boundary_pin = -1;
    std::int32_t m_prev_logic_pin = -1;
    std::uint8_t m_path_timing_type = INVALID_TIMING_TYPE;
    // Mutable: merging changes the transitions of a point held as const.
    mutable TAPI_TIMING_EDGE_TRANSITIONS m_path_transitions;
};

// The text of a delay record: "INVALID" when all four are unset, otherwise
// "(%s, %s, %s, %s)" with each entry "%8f" or "INVALID".
std::string dcalc_timing_point_delay_text(const DCALC_TIMING_DATA<float>& data);
