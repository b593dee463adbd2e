// Responses of pole/residue models to piecewise-linear inputs (see irice_convolution.h).
#include "platform/irice/irice_convolution.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/irice/irice_circuit.h"
#include "platform/irice/irice_numerics_sys.h"
#include "platform/msg/msg_internal_error.h"

namespace {
constexpr const char* IRICE_MODULE = "IRICE";
constexpr const char* IRICE_UNIT = "platform/irice/irice_convolution";

#define IRICE_CHECK(cond)                                                                   \
    do {                                                                                    \
        if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, IRICE_MODULE, IRICE_UNIT, __LINE__); \
    } while (0)

// The input as its first value plus a sum of steps and slope changes.
struct INPUT_EVENT {
    double m_time;
    double m_step;   // value jump at m_time
    double m_slope;  // change of slope at m_time
};
}  // namespace

IRICE_CONVOLUTION::IRICE_CONVOLUTION(double max_step, double min_step, int max_points)
    : m_max_step(max_step), m_min_step(min_step), m_max_points(max_points) {
    // A positive min_step bounds the step from below, and max_step must be finite because it is
    // the step taken where the curvature is zero.
    IRICE_CHECK(min_step > 0.0 && max_step >= min_step && std::isfinite(max_step));
    IRICE_CHECK(max_points >= 2);
}

void IRICE_CONVOLUTION::get_pwl_response(const double* poles, const double* residues, int count,
                                         const KSPC_WAVEFORM& input, KSPC_WAVEFORM& output, double tolerance,
                                         double safety) const {
    IRICE_CHECK(!input.empty());
    IRICE_CHECK(count >= 0);
    IRICE_CHECK(tolerance > 0.0 && std::isfinite(tolerance));
    IRICE_CHECK(safety > 0.0 && safety <= 1.0);
    for (int j = 0; j < count; ++j)
        IRICE_CHECK(poles[j] < 0.0 && std::isfinite(poles[j]) && std::isfinite(residues[j]));
    // No poles means the node follows the source, as when get_poles_and_residues returns order 0.
    if (count == 0) {
        output = input;
        return;
    }
    namespace R = irice_response;
    const std::vector<KSPC_WAVE_POINT>& in = input.get_points();
    // The points (0,0), (1,1), (1,2), (3,2) become a slope change of +1 at 0, a step of +1 at 1,
    // and a slope change of -1 at 1. A step leaves `slope` alone, so the next segment is still
    // compared with the one before the jump.
    std::vector<INPUT_EVENT> events;
    double slope = 0.0;
    for (std::size_t i = 0; i + 1 < in.size(); ++i) {
        const double dt = static_cast<double>(in[i + 1].time) - in[i].time;
        const double dv = static_cast<double>(in[i + 1].value) - in[i].value;
        if (dt == 0.0) {
            events.push_back({in[i].time, dv, 0.0});
            continue;
        }
        events.push_back({in[i].time, 0.0, dv / dt - slope});
        slope = dv / dt;
    }
    // Cancels the last slope, so the input holds its final value from there on.
    events.push_back({in.back().time, 0.0, -slope});
    const double gain = R::dc_gain(poles, residues, count);
    const double start_value = in.front().value;
    const double final_value = gain * in.back().value;

    auto value = [&](double t) {
        double y = gain * start_value;
        // Every event is summed at every t, so this relies on R::step and R::ramp giving zero for
        // an event still ahead of t.
        for (const INPUT_EVENT& e : events) {
            if (e.m_step != 0.0) y += e.m_step * R::step(poles, residues, count, t - e.m_time);
            if (e.m_slope != 0.0) y += e.m_slope * R::ramp(poles, residues, count, t - e.m_time);
        }
        return y;
    };
    auto curvature = [&](double t) {
        double c = 0.0;
        for (const INPUT_EVENT& e : events) {
            if (e.m_step != 0.0) c += e.m_step * R::step_curvature(poles, residues, count, t - e.m_time);
            if (e.m_slope != 0.0) c += e.m_slope * R::ramp_curvature(poles, residues, count, t - e.m_time);
        }
        return c;
    };

    output.clear();
    // `input` is still read after `output` has been cleared, so the two must be separate objects.
    output.set_rising(input.is_rising());
    const double first_time = in.front().time;
    const double last_time = in.back().time;
    double t = first_time;
    std::size_t next_input = 1;
    output.add_point(t, value(t));
    while (static_cast<int>(output.size()) < m_max_points) {
        const double y = value(t);
        // Being near the final value counts only once the input has ended; before that the
        // response may just be passing through. If m_max_points is reached first, the output ends
        // unsettled.
        if (t >= last_time && std::fabs(y - final_value) <= tolerance) break;
        // Just after a step the curvature is largest; evaluate it a hair later
        // so that a step at t itself counts.
        const double c = std::fabs(curvature(t + 0.5 * m_min_step));
        // A straight line over a step h misses a curve by about h^2 |y''| / 8, and this solves for
        // h. With tolerance 0.001, curvature 0.8 and safety 0.9, h = 0.9 * sqrt(0.01) = 0.09.
        double h = c > 0.0 ? safety * std::sqrt(8.0 * tolerance / c) : m_max_step;
        h = std::clamp(h, m_min_step, m_max_step);
        while (next_input < in.size() && in[next_input].time <= t) ++next_input;
        // Applied after the clamp, so the step may be shorter than m_min_step: a sample should
        // fall on each input point, where the response can bend sharply.
        if (next_input < in.size()) h = std::min(h, static_cast<double>(in[next_input].time) - t);
        const double next = t + h;
        // A step too small for single precision at this time would repeat a point.
        const float last_stored = output.get_points().back().time;
        // Moving to the next float keeps the stored times strictly increasing, so the loop
        // advances even when h is lost to rounding.
        t = static_cast<float>(next) <= last_stored ? std::nextafter(last_stored, HUGE_VALF) : next;
        output.add_point(t, value(t));
    }
}
