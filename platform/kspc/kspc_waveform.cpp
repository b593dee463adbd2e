// Piecewise-linear waveforms: crossings, slews and point arithmetic (see kspc_waveform.h).
#include "platform/kspc/kspc_waveform.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/msg/msg_internal_error.h"

namespace {
// Measures and edits a waveform held as time-ordered points, with m_rising deciding what counts as
// having reached a level. find_crossing picks the point that completes a crossing and
// crossing_time interpolates on the segment ending there; the measurements and both clips are
// built on that pair. add_point and splice keep times from going back, which the interpolation
// relies on. Broken preconditions are reported through KSPC_CHECK, while the try_ forms give no
// result for a level that is not reached.
constexpr const char* KSPC_MODULE = "KSPC";
constexpr const char* KSPC_UNIT = "platform/kspc/kspc_waveform";

#define KSPC_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, KSPC_MODULE, KSPC_UNIT, __LINE__); \
    } while (0)

// Does not return, which lets interpolate_time dereference its optional right after the call.
[[noreturn]] void report_unreached(double level, int line) {
    char text[96];
    std::snprintf(text, sizeof(text), "waveform does not reach %g", level);
    MSG_INTERNAL_ERROR::report(text, KSPC_MODULE, KSPC_UNIT, line);
}
}  // namespace

const double KSPC_WAVEFORM::s_default_low_limit = 0.2;
const double KSPC_WAVEFORM::s_default_high_limit = 0.8;

void KSPC_WAVEFORM::add_point(double time, double value) {
    KSPC_CHECK(std::isfinite(time) && std::isfinite(value));
    const float t = static_cast<float>(time);
    // The order is checked after rounding to the stored precision: with a last time of 1.0, a new
    // time of 1.0 - 1e-9 also rounds to 1.0 and is accepted as a step.
    KSPC_CHECK(m_points.empty() || t >= m_points.back().time);
    m_points.push_back({t, static_cast<float>(value)});
}

void KSPC_WAVEFORM::set_linear_waveform(double full_value, double transition_time, bool rising) {
    KSPC_CHECK(std::isfinite(full_value) && full_value > 0.0);
    KSPC_CHECK(std::isfinite(transition_time) && transition_time >= 0.0);
    m_points.clear();
    m_rising = rising;
    add_point(0.0, rising ? 0.0 : full_value);
    add_point(transition_time, rising ? full_value : 0.0);
}

std::size_t KSPC_WAVEFORM::find_crossing(double level, int crossing) const {
    // The level is "past" at a point when the point is at or beyond it in the
    // waveform's direction. Each crossing is a change from not past to past.
    auto past = [&](const KSPC_WAVE_POINT& p) { return m_rising ? p.value >= level : p.value <= level; };
    int seen = 0;
    bool was_past = false;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const bool is_past = past(m_points[i]);
        // The counter moves only on a change to past, because it stands last in the condition.
        // Rising values 0, 1, 0, 1 with level 0.5 give index 1 for crossing 1 and index 3 for
        // crossing 2.
        if (is_past && (i == 0 || !was_past) && ++seen == crossing) return i;
        was_past = is_past;
    }
    return m_points.size();
}

double KSPC_WAVEFORM::crossing_time(std::size_t i, double level) const {
    const KSPC_WAVE_POINT& b = m_points[i];
    // The first point has no segment before it, and an exact hit returns the stored time without
    // interpolation rounding.
    if (i == 0 || b.value == level) return b.time;
    const KSPC_WAVE_POINT& a = m_points[i - 1];
    // a is short of the level and b past it, so their values differ.
    const double f = (level - a.value) / (static_cast<double>(b.value) - a.value);
    // For a falling segment from (0, 1) to (10, 0) and level 0.2, f is (0.2 - 1) / (0 - 1) = 0.8
    // and the time is 8.
    return a.time + f * (static_cast<double>(b.time) - a.time);
}

double KSPC_WAVEFORM::interpolate_time(double value, int crossing) const {
    KSPC_CHECK(!m_points.empty());
    KSPC_CHECK(std::isfinite(value));
    const std::optional<double> time = try_interpolate_time(value, crossing);
    if (!time) report_unreached(value, __LINE__);
    return *time;
}

std::optional<double> KSPC_WAVEFORM::try_interpolate_time(double value, int crossing) const {
    // A crossing number below 1 is a caller's mistake, not a property of the waveform, so it stays
    // an internal error even here.
    KSPC_CHECK(crossing >= 1);
    if (m_points.empty() || !std::isfinite(value)) return std::nullopt;
    const std::size_t i = find_crossing(value, crossing);
    if (i == m_points.size()) return std::nullopt;
    return crossing_time(i, value);
}

void KSPC_WAVEFORM::get_kspc_slew(double supply, double low, double high, float& t_low, float& t_high) const {
    KSPC_CHECK(std::isfinite(supply) && supply > 0.0);
    KSPC_CHECK(low >= 0.0 && low < high && high <= 1.0);
    // Falling levels are mirrored so that t_low is still the earlier time: with supply 0.9 and
    // thresholds 0.2 and 0.8 the levels are 0.72, then 0.18.
    const double low_level = m_rising ? low * supply : (1.0 - low) * supply;
    const double high_level = m_rising ? high * supply : (1.0 - high) * supply;
    t_low = static_cast<float>(interpolate_time(low_level, 1));
    t_high = static_cast<float>(interpolate_time(high_level, 1));
}

bool KSPC_WAVEFORM::try_get_kspc_slew(double supply, double low, double high, float& t_low, float& t_high) const {
    KSPC_CHECK(low >= 0.0 && low < high && high <= 1.0);
    // Unlike get_kspc_slew, an unusable supply is answered with false; bad thresholds are still
    // internal errors.
    if (!(std::isfinite(supply) && supply > 0.0)) return false;
    const std::optional<double> at_low = try_interpolate_time(m_rising ? low * supply : (1.0 - low) * supply);
    const std::optional<double> at_high = try_interpolate_time(m_rising ? high * supply : (1.0 - high) * supply);
    // Both times are known before either output is written, which keeps the outputs unchanged on
    // failure.
    if (!at_low || !at_high) return false;
    t_low = static_cast<float>(*at_low);
    t_high = static_cast<float>(*at_high);
    return true;
}

void KSPC_WAVEFORM::shift_time(double amount) {
    KSPC_CHECK(std::isfinite(amount));
    // The sum is rounded to float once. Rounding preserves order, so close times may become equal
    // but do not swap.
    for (KSPC_WAVE_POINT& p : m_points) p.time = static_cast<float>(p.time + amount);
}

void KSPC_WAVEFORM::scale_time(double factor) {
    KSPC_CHECK(std::isfinite(factor) && factor > 0.0);
    for (KSPC_WAVE_POINT& p : m_points) p.time = static_cast<float>(p.time * factor);
}

// m_rising stays as it is, even for a negative factor, which mirrors the values.
KSPC_WAVEFORM& KSPC_WAVEFORM::operator*=(double factor) {
    KSPC_CHECK(std::isfinite(factor));
    for (KSPC_WAVE_POINT& p : m_points) p.value = static_cast<float>(p.value * factor);
    return *this;
}

KSPC_WAVEFORM& KSPC_WAVEFORM::operator+=(double amount) {
    KSPC_CHECK(std::isfinite(amount));
    for (KSPC_WAVE_POINT& p : m_points) p.value = static_cast<float>(p.value + amount);
    return *this;
}

void KSPC_WAVEFORM::clip_initial_value(double value) {
    KSPC_CHECK(std::isfinite(value));
    const std::size_t i = find_crossing(value, 1);
    if (i == m_points.size()) {
        m_points.clear();
        return;
    }
    if (i == 0) return;
    // Computed before the erase, because crossing_time reads point i - 1, which the erase removes.
    // Rising points (0, 0), (1, 0.4), (2, 1) clipped at 0.7 give i = 2 and become (1.5, 0.7), (2,
    // 1).
    const KSPC_WAVE_POINT start{static_cast<float>(crossing_time(i, value)), static_cast<float>(value)};
    m_points.erase(m_points.begin(), m_points.begin() + static_cast<std::ptrdiff_t>(i));
    // When the crossing falls exactly on point i, that point already is the start and is not
    // doubled.
    if (!(m_points.front() == start)) m_points.insert(m_points.begin(), start);
}

void KSPC_WAVEFORM::clip_final_value(double value) {
    KSPC_CHECK(std::isfinite(value));
    const std::size_t i = find_crossing(value, 1);
    if (i == m_points.size()) return;
    const KSPC_WAVE_POINT end{static_cast<float>(crossing_time(i, value)), static_cast<float>(value)};
    // Point i goes too, since it lies at or past the level, and the crossing point takes its
    // place. With i = 0 a single point remains: the first time with the clip value.
    m_points.resize(i);
    if (m_points.empty() || !(m_points.back() == end)) m_points.push_back(end);
}

void KSPC_WAVEFORM::splice(const KSPC_WAVEFORM& other) {
    if (other.m_points.empty()) return;
    if (m_points.empty()) {
        m_points = other.m_points;
        return;
    }
    const KSPC_WAVE_POINT last = m_points.back();
    // If this waveform ends at 5 and the other starts at 3, every appended point is delayed by 2;
    // a later start leaves a gap and no delay.
    const double delay = other.m_points.front().time < last.time ? last.time - other.m_points.front().time : 0.0;
    m_points.reserve(m_points.size() + other.m_points.size());
    for (std::size_t i = 0; i < other.m_points.size(); ++i) {
        KSPC_WAVE_POINT p = other.m_points[i];
        // The first point takes the end time itself rather than a rounded sum, so the equality
        // test below can recognise a repeated point.
        if (delay != 0.0) p.time = i == 0 ? last.time : static_cast<float>(p.time + delay);
        // Rounding of the delayed time must not put a point before its predecessor.
        if (p.time < m_points.back().time) p.time = m_points.back().time;
        if (i == 0 && p == last) continue;
        m_points.push_back(p);
    }
}

void KSPC_WAVEFORM::integrate() {
    double sum = 0.0;
    // Starting from the first point makes the first trapezoid zero wide, hence the first result 0.
    double prev_time = m_points.empty() ? 0.0 : m_points.front().time;
    double prev_value = m_points.empty() ? 0.0 : m_points.front().value;
    for (KSPC_WAVE_POINT& p : m_points) {
        // The original value is saved before the point is overwritten, as the next trapezoid needs
        // it. Points (0, 0), (2, 1), (3, 1) become values 0, 1, 2; the sum stays in double, so
        // storing floats does not accumulate rounding.
        const double value = p.value;
        sum += 0.5 * (value + prev_value) * (static_cast<double>(p.time) - prev_time);
        prev_time = p.time;
        prev_value = value;
        p.value = static_cast<float>(sum);
    }
}
