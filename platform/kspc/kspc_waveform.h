// KSPC_WAVEFORM: a piecewise-linear waveform, the voltage (or current) of one
// transition over time, as the delay calculation measures and propagates it.
//
// A waveform is a list of (time, value) points with times that never go back
// (two points at one time make a step) and a direction, rising or falling.
// Between points the value is linear; before the first and after the last it
// holds. The direction says which way a level is "reached": a rising waveform
// reaches level L at the first time its value is at or above L, a falling one
// at the first time it is at or below L. A waveform whose first point is
// already past the level reaches it at its first time.
//
//     KSPC_WAVEFORM ramp;
//     ramp.set_linear_waveform(1.0, 200e-12, true);          // 0 V to 1 V in 200 ps
//     double t50 = ramp.interpolate_time(0.5, 1);            // 100e-12
//     float t20, t80;
//     ramp.get_kspc_slew(1.0, 0.2, 0.8, t20, t80);           // 40e-12, 160e-12
//
// Times and values are stored in single precision; every computation runs in
// double. The slew thresholds are fractions of a full swing from 0 to the
// supply: for a falling waveform the low threshold 0.2 is met at 0.8 of the
// supply (20 % of the transition covered).
//
// Bad arguments (a NaN, a time before the last point, an empty waveform
// asked for a crossing, a level never reached) are internal errors with the
// module tag "KSPC"; no operation reads outside the points. The try_ forms
// of the measurements answer "not reached" instead, for callers whose
// waveforms come from outside input.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/kspc/kspc_values.h"

class KSPC_WAVEFORM {
  public:
    // The default slew thresholds, fractions of the full swing.
    static const double s_default_low_limit;   // 0.2
    static const double s_default_high_limit;  // 0.8

    KSPC_WAVEFORM() = default;
    explicit KSPC_WAVEFORM(bool rising) : m_rising(rising) {}

    bool is_rising() const { return m_rising; }
    void set_rising(bool rising) { m_rising = rising; }
    const std::vector<KSPC_WAVE_POINT>& get_points() const { return m_points; }
    std::size_t size() const { return m_points.size(); }
    bool empty() const { return m_points.empty(); }
    void clear() { m_points.clear(); }

    // Appends a point. Time and value must be finite and the time not before
    // the last point's.
    void add_point(double time, double value);

    // Replaces the points by a ramp from 0 to `full_value` (rising) or from
    // `full_value` to 0 (falling) starting at time 0 and lasting
    // `transition_time` (0: a step at time 0), and sets the direction.
    void set_linear_waveform(double full_value, double transition_time, bool rising);

    // The time at which the waveform reaches `value` for the `crossing`-th
    // time (1: the first; a later crossing needs the waveform to have gone
    // back across the level in between).
    double interpolate_time(double value, int crossing) const;
    // The same without the internal error for a level the waveform never
    // reaches: no time for it, for an empty waveform and for a level that is
    // no number. The delay calculation measures waveforms made of a user's
    // tables and parasitics by these, and refuses what they do not reach.
    std::optional<double> try_interpolate_time(double value, int crossing = 1) const;

    // The times at which the transition has covered the fractions `low` and
    // `high` (0 <= low < high <= 1) of a swing from 0 to `supply`, in that
    // order: (t_high - t_low) / (high - low) is the full-swing transition time.
    void get_kspc_slew(double supply, double low, double high, float& t_low, float& t_high) const;
    // The same, false (the outputs unchanged) when the waveform does not
    // reach one of the two levels.
    bool try_get_kspc_slew(double supply, double low, double high, float& t_low, float& t_high) const;

    // Adds `amount` to every time.
    void shift_time(double amount);
    // Multiplies every time by `factor` (positive: the order of the points stays).
    void scale_time(double factor);
    // Multiply or offset every value.
    KSPC_WAVEFORM& operator*=(double factor);
    KSPC_WAVEFORM& operator+=(double amount);

    // Drops the part before `value` is first reached; the waveform then starts
    // at the crossing. A waveform that never reaches it becomes empty.
    void clip_initial_value(double value);
    // Drops the part after `value` is first reached; the waveform then ends at
    // the crossing. A waveform that never reaches it is unchanged.
    void clip_final_value(double value);

    // Appends the points of `other`. When `other` starts before this waveform
    // ends, its points are delayed so that it starts where this one ends
    // (times never go back); a first point equal to this waveform's last is
    // not repeated. The direction stays this waveform's.
    void splice(const KSPC_WAVEFORM& other);

    // Replaces every value by the integral of the waveform from its first time
    // to the point's time (trapezoidal rule, exact for piecewise-linear
    // waveforms); the first value becomes 0.
    void integrate();

    bool operator==(const KSPC_WAVEFORM&) const = default;

    // The stored form, both directions; defined in platform/kspc/kspc_values_pdb.h.
    template <class SEG>
    __attribute__((visibility("hidden"))) void operator<<(SEG& segment);

  private:
    // Index of the first point at which the `crossing`-th crossing of `level`
    // is complete, or size() when it is never reached.
    std::size_t find_crossing(double level, int crossing) const;
    // The time of the crossing completed at point `i` (see find_crossing).
    double crossing_time(std::size_t i, double level) const;

    std::vector<KSPC_WAVE_POINT> m_points;
    bool m_rising = true;
};
