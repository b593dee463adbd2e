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
// delay calculation (DCALC_WAVEFORM) and the driver's multi-voltage-source
// record (CEFF_MVS). Both are shared by reference count between points.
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
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_data.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ktl/ktl_object_pool.h"
#include "platform/kspc/kspc_waveform.h"
#include "tsm/tdb/tapi_timing_edge_transitions.h"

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
        std::shared_ptr<DCALC_WAVEFORM> m_waveforms;
        std::shared_ptr<CEFF_MVS> m_ceff_mvs;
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
    // larger maxima with the shared records.
    void union_data(const DCALC_TIMING_POINT& other) const;
    void invert_unateness_at_output();
    void invert_unateness_at_input();
    void finalize_min_pulse_or_period_transitions(bool invert);

    void modify_delays(const DCALC_TIMING_MODIFIER* modifier, int icorner);
    void modify_delays(const std::vector<const DCALC_TIMING_MODIFIER*>& modifiers, int icorner);
    void set_max_delays_to_min_max_spread(int icorner);
    // Swaps a corner's min and max rise (fall) when both are set and min is
    // the larger; returns whether a pair was swapped.
    bool swap_min_max_delays_if_needed(int icorner);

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
