// Waveform tables: breakpoint checks, entry preparation and interpolation (see kspc_nldm_table.h).
#include "platform/kspc/kspc_nldm_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {
constexpr const char* KSPC_MODULE = "KSPC";
constexpr const char* KSPC_UNIT = "platform/kspc/kspc_nldm_table";

#define KSPC_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, KSPC_MODULE, KSPC_UNIT, __LINE__); \
    } while (0)

// Where a query falls on one axis: up to two breakpoint positions and the
// weight of the second (0: the first alone; beyond [0, 1]: extrapolation).
struct AXIS_POSITION {
    std::size_t m_lo = 0;
    std::size_t m_hi = 0;
    double m_weight = 0.0;
};

AXIS_POSITION locate(const std::vector<float>& breakpoints, double x) {
    const std::size_t n = breakpoints.size();
    if (n == 1) return {0, 0, 0.0};
    // Ascending breakpoints: the segment holding x, or the outermost one on
    // the side x lies beyond.
    std::size_t seg = 0;
    while (seg + 2 < n && x >= breakpoints[seg + 1]) ++seg;
    AXIS_POSITION pos{seg, seg + 1, 0.0};
    const double lo = breakpoints[pos.m_lo];
    const double hi = breakpoints[pos.m_hi];
    pos.m_weight = (x - lo) / (hi - lo);
    if (pos.m_weight == 1.0) pos = {pos.m_hi, pos.m_hi, 0.0};
    return pos;
}
}  // namespace

KSPC_NLDM_TABLE::KSPC_NLDM_TABLE(const KSPC_NLDM_TABLE& other)
    : m_index_1(other.m_index_1), m_index_2(other.m_index_2) {
    m_2d_table.reserve(other.m_2d_table.size());
    for (const ENTRY_HANDLE& entry : other.m_2d_table)
        m_2d_table.push_back(entry ? std::make_unique<TABLE_ENTRY>(*entry) : nullptr);
}

KSPC_NLDM_TABLE& KSPC_NLDM_TABLE::operator=(const KSPC_NLDM_TABLE& other) {
    if (this != &other) *this = KSPC_NLDM_TABLE(other);
    return *this;
}

void KSPC_NLDM_TABLE::check_indices(const std::vector<float>& breakpoints) {
    KSPC_CHECK(!breakpoints.empty());
    for (float b : breakpoints) KSPC_CHECK(std::isfinite(b));
    for (std::size_t i = 1; i < breakpoints.size(); ++i) KSPC_CHECK(breakpoints[i - 1] < breakpoints[i]);
}

bool KSPC_NLDM_TABLE::usable_indices(const std::vector<float>& breakpoints) {
    if (breakpoints.empty()) return false;
    for (float b : breakpoints)
        if (!std::isfinite(b)) return false;
    for (std::size_t i = 1; i < breakpoints.size(); ++i)
        if (!(breakpoints[i - 1] < breakpoints[i])) return false;
    return true;
}

void KSPC_NLDM_TABLE::set_index_1(std::vector<float> breakpoints) {
    check_indices(breakpoints);
    m_index_1 = std::move(breakpoints);
}

void KSPC_NLDM_TABLE::set_index_2(std::vector<float> breakpoints) {
    check_indices(breakpoints);
    m_index_2 = std::move(breakpoints);
}

void KSPC_NLDM_TABLE::prepare_waveform_for_interpolation(TABLE_ENTRY& entry, double swing) {
    KSPC_CHECK(std::isfinite(swing) && swing > 0.0);
    const std::vector<KSPC_WAVE_POINT>& points = entry.m_waveform.get_points();
    KSPC_CHECK(points.size() >= 2);
    const double first = points.front().value;
    const double last = points.back().value;
    KSPC_CHECK(std::fabs(last - first) >= 1e-6 * swing);
    entry.m_waveform.set_rising(last > first);
    entry.m_first_value = static_cast<float>(first);
    entry.m_last_value = static_cast<float>(last);
    entry.m_level_times.assign(KSPC_NLDM_LEVEL_COUNT + 1, 0.0f);
    // First-crossing times of rising levels never decrease, so one forward
    // walk serves the whole grid. The last level is the last value, which the
    // waveform reaches at its last point at the latest.
    const double sign = last > first ? 1.0 : -1.0;
    std::size_t i = 0;
    for (int k = 0; k <= KSPC_NLDM_LEVEL_COUNT; ++k) {
        const double level = k == KSPC_NLDM_LEVEL_COUNT ? last : first + (last - first) * k / KSPC_NLDM_LEVEL_COUNT;
        while (i < points.size() && sign * (points[i].value - level) < 0.0) ++i;
        KSPC_CHECK(i < points.size());
        double t = points[i].time;
        if (i > 0 && points[i].value != level) {
            const KSPC_WAVE_POINT& a = points[i - 1];
            const KSPC_WAVE_POINT& b = points[i];
            t = a.time +
                (level - a.value) / (static_cast<double>(b.value) - a.value) * (static_cast<double>(b.time) - a.time);
        }
        entry.m_level_times[k] = static_cast<float>(t);
    }
}

template <>
KSPC_WAVEFORM KSPC_NLDM_TABLE::interpolate<KSPC_WAVEFORM>(double transition, double load) const {
    KSPC_CHECK(std::isfinite(transition) && std::isfinite(load));
    KSPC_CHECK(!m_index_1.empty() && !m_index_2.empty());
    KSPC_CHECK(m_2d_table.size() == m_index_1.size() * m_index_2.size());
    const AXIS_POSITION p1 = locate(m_index_1, transition);
    const AXIS_POSITION p2 = locate(m_index_2, load);
    const std::size_t n2 = m_index_2.size();

    struct WEIGHTED {
        const TABLE_ENTRY* m_entry;
        double m_weight;
    };
    std::array<WEIGHTED, 4> corners{};
    std::size_t count = 0;
    auto add = [&](std::size_t i, std::size_t j, double w) {
        if (w == 0.0) return;
        const ENTRY_HANDLE& entry = m_2d_table[i * n2 + j];
        if (!entry || entry->m_level_times.size() != KSPC_NLDM_LEVEL_COUNT + 1) {
            char text[96];
            std::snprintf(text, sizeof(text), "table entry %zu is not prepared for interpolation", i * n2 + j);
            MSG_INTERNAL_ERROR::report(text, KSPC_MODULE, KSPC_UNIT, __LINE__);
        }
        corners[count++] = {entry.get(), w};
    };
    add(p1.m_lo, p2.m_lo, (1.0 - p1.m_weight) * (1.0 - p2.m_weight));
    add(p1.m_lo, p2.m_hi, (1.0 - p1.m_weight) * p2.m_weight);
    add(p1.m_hi, p2.m_lo, p1.m_weight * (1.0 - p2.m_weight));
    add(p1.m_hi, p2.m_hi, p1.m_weight * p2.m_weight);
    if (count == 1 && corners[0].m_weight == 1.0) return corners[0].m_entry->m_waveform;

    double first = 0.0;
    double last = 0.0;
    for (std::size_t c = 0; c < count; ++c) {
        first += corners[c].m_weight * corners[c].m_entry->m_first_value;
        last += corners[c].m_weight * corners[c].m_entry->m_last_value;
    }
    KSPC_WAVEFORM result(last >= first);
    double previous_time = -HUGE_VAL;
    for (int k = 0; k <= KSPC_NLDM_LEVEL_COUNT; ++k) {
        double t = 0.0;
        for (std::size_t c = 0; c < count; ++c) t += corners[c].m_weight * corners[c].m_entry->m_level_times[k];
        // Extrapolated level times may cross; keep the waveform a function of time.
        t = std::max(t, previous_time);
        result.add_point(t, first + (last - first) * k / KSPC_NLDM_LEVEL_COUNT);
        previous_time = result.get_points().back().time;
    }
    return result;
}
