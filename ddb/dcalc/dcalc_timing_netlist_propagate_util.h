// Small helpers shared by the units that move timing points across edges
// (cell arcs, nets, logical arcs): the classes of timing types, the other
// min/max and transition, and the start of a detailed graph at the end of
// another one.
#pragma once

#include <cstdint>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ddb/dcalc/dcalc_timing_point.h"

namespace dcalc_propagate {

// No waveform: an unclocked arc.
inline constexpr DCALC_WAVEFORM_TYPE_ENUM NO_WAVEFORM = static_cast<DCALC_WAVEFORM_TYPE_ENUM>(255);

// Setup/hold, recovery/removal, minimum period and minimum pulse width.
inline bool is_constraint_type(std::uint8_t type) {
    return type == DCALC_TIMING_TYPE_SETUP_HOLD || type == DCALC_TIMING_TYPE_RECOVERY_REMOVAL ||
           type == DCALC_TIMING_TYPE_MINIMUM_PERIOD || type == DCALC_TIMING_TYPE_MIN_PULSE_WIDTH;
}
inline bool is_sequential_type(std::uint8_t type) {
    return type == DCALC_TIMING_TYPE_TCO || type == DCALC_TIMING_TYPE_CLEAR || type == DCALC_TIMING_TYPE_PRESET;
}
inline bool is_pulse_type(std::uint8_t type) {
    return type == DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH || type == DCALC_TIMING_TYPE_LOW_PULSE_WIDTH;
}
// The checks whose value comes from the clock point alone.
inline bool period_type(std::uint8_t type) {
    return type == DCALC_TIMING_TYPE_MINIMUM_PERIOD || type == DCALC_TIMING_TYPE_MIN_PULSE_WIDTH;
}

inline DCALC_MIN_MAX_ENUM other(DCALC_MIN_MAX_ENUM mm) { return mm == DCALC_MIN ? DCALC_MAX : DCALC_MIN; }
inline DCALC_WAVEFORM_TYPE_ENUM opposite(DCALC_WAVEFORM_TYPE_ENUM rf) {
    return rf == DCALC_RISE ? DCALC_FALL : DCALC_RISE;
}

// Starts the corner's graph of `pt` at a copy of the last node of `from`
// (which must not be empty), under `from`'s name.
inline void start_graph_at_end_of(DCALC_TIMING_POINT& pt, const TAPI_DETAILED_TIMING_GRAPH& from, int icorner) {
    const TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH& graph = *from.m_graph;
    pt.initialize_detailed_info(graph.m_graph.get_nodes()[static_cast<std::size_t>(graph.m_end)], icorner,
                                graph.m_instance_uid.c_str());
}

}  // namespace dcalc_propagate
