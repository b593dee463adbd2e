// The levels at which the delay calculation measures a waveform: its 50 %
// time and its slew times, against the model's supply.
//
// The waveforms come from a library's current tables (interpolated, or
// extrapolated beyond their breakpoints), a stored model made of them, or
// their response through a net's parasitics: a waveform that never reaches a
// level is the fault of those inputs, not of the program. These measures
// throw DCALC_WAVEFORM_UNREACHED (a read error, not yet posted) saying which
// level the waveform does not reach and where it ends; the caller that knows
// the arc catches it and fails its command naming the arc and the model
// (dcalc_waveform_arc_failed).
#pragma once

#include <string>

#include "platform/kspc/kspc_waveform.h"
#include "platform/msg/msg_read_error.h"
#include "platform/zoltra/zoltra_fmt.h"

class DCALC_WAVEFORM_UNREACHED : public MSG_READ_ERROR_EXCEPTION {
  public:
    using MSG_READ_ERROR_EXCEPTION::MSG_READ_ERROR_EXCEPTION;
};

[[noreturn]] inline void dcalc_waveform_unreached(const KSPC_WAVEFORM& w, double level, double supply,
                                                  const char* what) {
    const std::vector<KSPC_WAVE_POINT>& points = w.get_points();
    const std::string shape = points.empty() ? std::string("no points")
                                             : ZOLTRA::fmt_sprintf("%zu points from %g V to %g V", points.size(),
                                                                   static_cast<double>(points.front().value),
                                                                   static_cast<double>(points.back().value));
    throw DCALC_WAVEFORM_UNREACHED(ZOLTRA::fmt_sprintf(
        "its %s waveform (%s) does not reach %g V, where the delay calculation measures its %s against the supply "
        "%g V",
        w.is_rising() ? "rising" : "falling", shape.c_str(), level, what, supply));
}

// The time (seconds) at which `w` reaches half the supply.
inline double dcalc_waveform_time_50(const KSPC_WAVEFORM& w, double supply) {
    if (const std::optional<double> t = w.try_interpolate_time(0.5 * supply)) return *t;
    dcalc_waveform_unreached(w, 0.5 * supply, supply, "delay (50 %)");
}

// The times (seconds) at which `w` has covered the fractions `low` and `high`
// of the supply's swing, as KSPC_WAVEFORM::get_kspc_slew gives them.
inline void dcalc_waveform_slew_times(const KSPC_WAVEFORM& w, double supply, double low, double high, float& t_low,
                                      float& t_high) {
    if (w.try_get_kspc_slew(supply, low, high, t_low, t_high)) return;
    const bool low_reached = w.try_interpolate_time(w.is_rising() ? low * supply : (1.0 - low) * supply).has_value();
    const double fraction = low_reached ? high : low;
    dcalc_waveform_unreached(w, w.is_rising() ? fraction * supply : (1.0 - fraction) * supply, supply, "transition");
}

// Fails the command: `arc` ("the cell arc from a to b of block m"), what the
// waveform does not reach and why such a waveform comes about (a cell arc's
// from its current tables, a net arc's from its parasitics).
[[noreturn]] inline void dcalc_waveform_arc_failed(const std::string& arc, const DCALC_WAVEFORM_UNREACHED& e,
                                                   bool net_arc = false) {
    msg_read_failed(arc + ": " + e.what() +
                    (net_arc ? " (the net's parasitics, or the stored model made of them, give its response a time "
                               "constant beyond what the calculation follows: a resistance or capacitance far from "
                               "its unit)"
                             : " (the current tables of the cell library, or the stored model made of them, give "
                               "this arc a waveform short of its rails: values out of order or far from their "
                               "units, or a table extrapolated far beyond its breakpoints)"));
}
