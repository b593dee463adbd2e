// GEN_STOPWATCH: steady-clock stopwatch with lap texts.
#include "platform/gen/gen_stopwatch.h"

#include <cstdio>

namespace {
double seconds_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}
}  // namespace

void GEN_STOPWATCH::start() {
    m_start = CLOCK::now();
    m_lap_start = m_start;
}

double GEN_STOPWATCH::elapsed_seconds() const { return seconds_between(m_start, CLOCK::now()); }

double GEN_STOPWATCH::lap_seconds() {
    const CLOCK::time_point now = CLOCK::now();
    const double lap = seconds_between(m_lap_start, now);
    m_lap_start = now;
    return lap;
}

std::string GEN_STOPWATCH::lap_str() {
    const CLOCK::time_point now = CLOCK::now();
    const double lap = seconds_between(m_lap_start, now);
    const double total = seconds_between(m_start, now);
    m_lap_start = now;
    char text[96];
    std::snprintf(text, sizeof text, "%.3f s (total %.3f s)", lap, total);
    return text;
}
