// Waveforms: crossings and slews against closed forms, point arithmetic, bad arguments.
#include "platform/kspc/kspc_waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/msg/msg_internal_error.h"

namespace {

// A waveform sampled from f over [0, end] at `count` + 1 evenly spaced times.
KSPC_WAVEFORM sampled(const std::function<double(double)>& f, double end, int count, bool rising) {
    KSPC_WAVEFORM w(rising);
    for (int i = 0; i <= count; ++i) {
        const double t = end * i / count;
        w.add_point(t, f(t));
    }
    return w;
}

void expect_relative(double actual, double expected, double tolerance) {
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << "expected " << expected;
}

std::vector<KSPC_WAVE_POINT> points(std::initializer_list<KSPC_WAVE_POINT> list) { return list; }

TEST(KspcWaveform, RampCrossingsAndSlewsMatchClosedForms) {
    struct CASE {
        double supply, transition;
        bool rising;
    };
    for (const CASE& c : {CASE{1.0, 200e-12, true}, CASE{1.0, 200e-12, false}, CASE{0.85, 37e-12, true},
                          CASE{1.2, 1.5e-9, false}, CASE{3.3, 0.0, true}}) {
        SCOPED_TRACE(testing::Message() << "supply " << c.supply << " transition " << c.transition << " rising "
                                        << c.rising);
        KSPC_WAVEFORM w;
        w.set_linear_waveform(c.supply, c.transition, c.rising);
        EXPECT_EQ(w.is_rising(), c.rising);
        expect_relative(w.interpolate_time(0.5 * c.supply, 1), 0.5 * c.transition, 1e-6);
        float t20 = -1.0f, t80 = -1.0f;
        w.get_kspc_slew(c.supply, 0.2, 0.8, t20, t80);
        expect_relative(t20, 0.2 * c.transition, 1e-6);
        expect_relative(t80, 0.8 * c.transition, 1e-6);
        // A linear ramp's 20-80 % time scaled to the full swing is its transition time.
        expect_relative((t80 - t20) / 0.6, c.transition, 1e-6);
    }
}

TEST(KspcWaveform, SinglePoleExponentialCrossingsMatchClosedForms) {
    for (const double tau : {1e-10, 3.7e-12, 2e-9}) {
        SCOPED_TRACE(tau);
        const KSPC_WAVEFORM rise = sampled([&](double t) { return 1.0 - std::exp(-t / tau); }, 14 * tau, 60000, true);
        const KSPC_WAVEFORM fall = sampled([&](double t) { return 1.1 * std::exp(-t / tau); }, 14 * tau, 60000, false);
        expect_relative(rise.interpolate_time(0.5, 1), tau * std::log(2.0), 1e-6);
        expect_relative(fall.interpolate_time(0.55, 1), tau * std::log(2.0), 1e-6);
        for (const KSPC_WAVEFORM* w : {&rise, &fall}) {
            float t20 = 0.0f, t80 = 0.0f;
            w->get_kspc_slew(w == &rise ? 1.0 : 1.1, 0.2, 0.8, t20, t80);
            expect_relative(t20, tau * std::log(1.0 / 0.8), 1e-6);
            expect_relative(t80, tau * std::log(5.0), 1e-6);
            expect_relative(t80 - t20, tau * std::log(4.0), 1e-6);
        }
    }
}

TEST(KspcWaveform, LaterCrossingsAndLevelsPastAtTheStart) {
    // Rises past 0.5, dips back under it, rises again.
    KSPC_WAVEFORM w;
    for (const KSPC_WAVE_POINT& p : points({{0, 0}, {1, 1}, {2, 0}, {3, 1}})) w.add_point(p.time, p.value);
    EXPECT_DOUBLE_EQ(w.interpolate_time(0.5, 1), 0.5);
    EXPECT_DOUBLE_EQ(w.interpolate_time(0.5, 2), 2.5);
    EXPECT_DOUBLE_EQ(w.interpolate_time(0.0, 1), 0.0);  // past at the first point
    // The try_ forms answer the same where a level is reached, and nothing
    // where it is not (a third crossing, a level above the peak, no points).
    EXPECT_EQ(w.try_interpolate_time(0.5, 2), 2.5);
    EXPECT_FALSE(w.try_interpolate_time(0.5, 3));
    EXPECT_FALSE(w.try_interpolate_time(1.5));
    EXPECT_FALSE(KSPC_WAVEFORM().try_interpolate_time(0.5));
    float t20 = -1.0f;
    float t80 = -1.0f;
    EXPECT_TRUE(w.try_get_kspc_slew(1.0, 0.2, 0.8, t20, t80));
    EXPECT_FLOAT_EQ(t20, 0.2f);
    EXPECT_FLOAT_EQ(t80, 0.8f);
    EXPECT_FALSE(w.try_get_kspc_slew(2.0, 0.2, 0.8, t20, t80));  // 80 % of 2 is never reached
    w.set_rising(false);
    EXPECT_DOUBLE_EQ(w.interpolate_time(0.5, 1), 0.0);  // a falling waveform starting at 0 is past 0.5 at once
    EXPECT_DOUBLE_EQ(w.interpolate_time(0.5, 2), 1.5);
}

TEST(KspcWaveform, PointArithmetic) {
    KSPC_WAVEFORM w;
    w.add_point(1.0, 2.0);
    w.add_point(3.0, 2.0);
    w.add_point(4.0, 0.0);
    KSPC_WAVEFORM shifted = w;
    shifted.shift_time(-1.0);
    shifted.scale_time(2.0);
    shifted *= 0.5;
    shifted += 1.0;
    EXPECT_EQ(shifted.get_points(), points({{0, 2}, {4, 2}, {6, 1}}));
    // A constant current integrates to a ramp, and the ramp down to a parabola piece.
    KSPC_WAVEFORM charge = w;
    charge.integrate();
    EXPECT_EQ(charge.get_points(), points({{1, 0}, {3, 4}, {4, 5}}));
}

TEST(KspcWaveform, ClipAndSplice) {
    KSPC_WAVEFORM ramp;
    ramp.set_linear_waveform(1.0, 4.0, true);
    KSPC_WAVEFORM head = ramp;
    head.clip_final_value(0.5);
    EXPECT_EQ(head.get_points(), points({{0, 0}, {2, 0.5}}));
    KSPC_WAVEFORM tail = ramp;
    tail.clip_initial_value(0.5);
    EXPECT_EQ(tail.get_points(), points({{2, 0.5}, {4, 1}}));
    // Splicing the two back gives the ramp through its midpoint, once.
    KSPC_WAVEFORM joined = head;
    joined.splice(tail);
    EXPECT_EQ(joined.get_points(), points({{0, 0}, {2, 0.5}, {4, 1}}));
    // A tail that starts earlier than the head ends is delayed to start there.
    KSPC_WAVEFORM fast;
    fast.set_linear_waveform(1.0, 2.0, true);
    fast.clip_initial_value(0.5);
    KSPC_WAVEFORM delayed = head;
    delayed.splice(fast);
    EXPECT_EQ(delayed.get_points(), points({{0, 0}, {2, 0.5}, {3, 1}}));
    // Levels never reached: clipping the start empties, clipping the end keeps.
    KSPC_WAVEFORM never = ramp;
    never.clip_final_value(2.0);
    EXPECT_EQ(never, ramp);
    never.clip_initial_value(2.0);
    EXPECT_TRUE(never.empty());
}

TEST(KspcWaveform, BadArgumentsAreInternalErrors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    KSPC_WAVEFORM ramp;
    ramp.set_linear_waveform(1.0, 1.0, true);
    struct CASE {
        const char* name;
        std::function<void(KSPC_WAVEFORM&)> call;
        const char* text;
    };
    const CASE cases[] = {
        {"crossing of an empty waveform", [](KSPC_WAVEFORM&) { KSPC_WAVEFORM().interpolate_time(0.5, 1); },
         "!m_points.empty()"},
        {"level never reached", [](KSPC_WAVEFORM& w) { w.interpolate_time(1.5, 1); }, "waveform does not reach 1.5"},
        {"second crossing never reached", [](KSPC_WAVEFORM& w) { w.interpolate_time(0.5, 2); },
         "waveform does not reach 0.5"},
        {"crossing number 0", [](KSPC_WAVEFORM& w) { w.interpolate_time(0.5, 0); }, "crossing >= 1"},
        {"NaN level", [&](KSPC_WAVEFORM& w) { w.interpolate_time(nan, 1); }, "std::isfinite(value)"},
        {"time going back", [](KSPC_WAVEFORM& w) { w.add_point(0.5, 1.0); },
         "m_points.empty() || t >= m_points.back().time"},
        {"NaN point", [&](KSPC_WAVEFORM& w) { w.add_point(2.0, nan); }, "std::isfinite(time) && std::isfinite(value)"},
        {"NaN shift", [&](KSPC_WAVEFORM& w) { w.shift_time(nan); }, "std::isfinite(amount)"},
        {"reversing time scale", [](KSPC_WAVEFORM& w) { w.scale_time(-1.0); }, "std::isfinite(factor) && factor > 0.0"},
        {"slew thresholds out of order",
         [](KSPC_WAVEFORM& w) {
             float a, b;
             w.get_kspc_slew(1.0, 0.8, 0.2, a, b);
         },
         "low >= 0.0 && low < high && high <= 1.0"},
        {"negative ramp time", [](KSPC_WAVEFORM& w) { w.set_linear_waveform(1.0, -1e-12, true); },
         "std::isfinite(transition_time) && transition_time >= 0.0"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        KSPC_WAVEFORM w = ramp;
        try {
            c.call(w);
            ADD_FAILURE() << "no internal error";
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            EXPECT_EQ(e.get_condition_text(), c.text);
            EXPECT_EQ(e.get_module_tag(), "KSPC");
        }
        EXPECT_EQ(w, ramp);  // a refused call changes nothing
    }
}

}  // namespace
