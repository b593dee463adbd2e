// Responses and effective capacitance: ramp delays of one-pole nets, the
// piecewise-linear response of pole/residue models, the Ceff solver and its statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/irice/irice_ceff.h"
#include "platform/irice/irice_circuit.h"
#include "platform/irice/irice_convolution.h"
#include "platform/irice/irice_misc.h"
#include "platform/irice/irice_numerics_sys.h"
#include "platform/kspc/kspc_waveform.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// The response to a ramp from 0 to 1 over T through one pole tau, straight
// from its definition (the reference for the engine's closed forms).
double one_pole_ramp(double tau, double transition, double t) {
    if (t <= 0.0) return 0.0;
    if (transition == 0.0) return 1.0 - std::exp(-t / tau);
    auto ramp = [&](double u) { return u <= 0.0 ? 0.0 : u - tau * (1.0 - std::exp(-u / tau)); };
    return (ramp(t) - ramp(t - transition)) / transition;
}

// The time at which that response reaches `level`, by bisection.
double one_pole_crossing(double tau, double transition, double level) {
    double lo = 0.0, hi = transition + 60.0 * tau;
    for (int i = 0; i < 300; ++i) {
        const double mid = 0.5 * (lo + hi);
        (one_pole_ramp(tau, transition, mid) < level ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

TEST(IriceMisc, RampDelayOfAOnePoleNet) {
    struct CASE {
        double elmore, transition;
    };
    for (const CASE& c : {CASE{0.1, 0.2}, CASE{0.1, 0.05}, CASE{1.0, 0.0}, CASE{2e-3, 5.0}, CASE{3.0, 2.0}}) {
        SCOPED_TRACE(testing::Message() << c.elmore << ", " << c.transition);
        const double delay = IRICE_MISC::get_ramp_delay(c.elmore, c.transition);
        EXPECT_NEAR(delay, one_pole_crossing(c.elmore, c.transition, 0.5) - 0.5 * c.transition, 1e-9 * c.elmore);
        EXPECT_GE(delay, c.elmore * std::log(2.0) * (1 - 1e-12));
        EXPECT_LE(delay, c.elmore * (1 + 1e-12));
    }
    EXPECT_EQ(IRICE_MISC::get_ramp_delay(0.0, 0.3), 0.0);
    EXPECT_THROW(IRICE_MISC::get_ramp_delay(-0.1, 0.3), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(IRICE_MISC::get_ramp_delay(0.1, std::nan("")), MSG_INTERNAL_ERROR_EXCEPTION);
}

// The crossing time of a pole/residue model by plain bisection, every
// midpoint evaluated: the engine's crossing skips most evaluations and must
// land on the very same number.
double plain_bisection_crossing(const double* p, const double* k, int n, double transition, double level) {
    double slowest = 0.0;
    for (int j = 0; j < n; ++j) slowest = std::fmax(slowest, -1.0 / p[j]);
    double lo = 0.0;
    double hi = transition + 4.0 * slowest + 1e-300;
    for (int i = 0; i < 200 && irice_response::saturated_ramp(p, k, n, transition, hi) < level; ++i) hi *= 2.0;
    for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (irice_response::saturated_ramp(p, k, n, transition, mid) < level ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

TEST(IriceResponse, CrossingTimeIsThePlainBisectionsBitForBit) {
    struct CASE {
        std::vector<double> taus, weights;
        double transition, level;
    };
    // One pole on and past the ramp, a step, two and three poles, crossings
    // far past a short ramp (where the response's rounding grows), low and
    // high levels.
    const std::vector<CASE> cases = {
        {{0.1}, {1.0}, 0.2, 0.5},
        {{0.1}, {1.0}, 0.05, 0.5},
        {{3.0}, {1.0}, 2.0, 0.5},
        {{1.0}, {1.0}, 0.0, 0.5},
        {{2e-3}, {1.0}, 5.0, 0.9},
        {{0.3, 0.02}, {0.8, 0.2}, 0.4, 0.5},
        {{1.0, 0.1, 0.01}, {0.6, 0.3, 0.1}, 0.0, 0.2},
        {{1.0, 0.1, 0.01}, {0.6, 0.3, 0.1}, 1e-4, 0.5},
        {{5.0, 0.5}, {0.5, 0.5}, 1e-6, 0.95},
        {{4e-3, 1e-1}, {0.3, 0.7}, 2e-2, 0.05},
    };
    for (const CASE& c : cases) {
        std::vector<double> poles, residues;
        for (std::size_t j = 0; j < c.taus.size(); ++j) {
            poles.push_back(-1.0 / c.taus[j]);
            residues.push_back(c.weights[j] / c.taus[j]);
        }
        // A sweep of transitions around each case, so the bisection's
        // midpoints fall at many distances from the bracket.
        for (int s = 0; s < 200; ++s) {
            const double transition = c.transition * (1.0 + 0.013 * s);
            SCOPED_TRACE(testing::Message()
                         << "tau " << c.taus[0] << " transition " << transition << " level " << c.level);
            const int n = static_cast<int>(poles.size());
            EXPECT_EQ(irice_response::saturated_ramp_crossing(poles.data(), residues.data(), n, transition, c.level),
                      plain_bisection_crossing(poles.data(), residues.data(), n, transition, c.level));
        }
    }
}

TEST(IriceConvolution, PiecewiseLinearResponseIsExactAtItsPointsAndCloseBetween) {
    const IRICE_CONVOLUTION conv(5e-9, 5e-12, 1000);
    struct CASE {
        double tau, transition, start;
    };
    for (const CASE& c : {CASE{50e-12, 200e-12, 0.0}, CASE{1e-9, 100e-12, 1e-9}, CASE{200e-12, 0.0, 0.0}}) {
        SCOPED_TRACE(testing::Message() << c.tau << ", " << c.transition);
        KSPC_WAVEFORM in;
        in.set_linear_waveform(1.0, c.transition, true);
        in.shift_time(c.start);
        const double pole = -1.0 / c.tau, residue = 1.0 / c.tau;
        KSPC_WAVEFORM out;
        conv.get_pwl_response(&pole, &residue, 1, in, out, 0.001, 0.9);
        ASSERT_GE(out.size(), 3u);
        EXPECT_TRUE(out.is_rising());
        const auto& pts = out.get_points();
        for (std::size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(pts[i].value, one_pole_ramp(c.tau, c.transition, pts[i].time - c.start), 1e-6);
            if (i > 0) {
                const double mid = 0.5 * (static_cast<double>(pts[i - 1].time) + pts[i].time);
                EXPECT_NEAR(0.5 * (pts[i - 1].value + pts[i].value), one_pole_ramp(c.tau, c.transition, mid - c.start),
                            1.1e-3);
            }
        }
        EXPECT_NEAR(pts.back().value, 1.0, 1e-3);  // followed until settled
        EXPECT_NEAR(out.interpolate_time(0.5, 1) - c.start, one_pole_crossing(c.tau, c.transition, 0.5),
                    2e-3 * c.tau + 1e-15);
    }
    // Order 0 passes the input through; a pole that is not negative is refused.
    KSPC_WAVEFORM in, out;
    in.set_linear_waveform(1.0, 1e-10, false);
    conv.get_pwl_response(nullptr, nullptr, 0, in, out, 0.001, 0.9);
    EXPECT_EQ(out, in);
    const double bad_pole = 1e9, residue = 1e9;
    EXPECT_THROW(conv.get_pwl_response(&bad_pole, &residue, 1, in, out, 0.001, 0.9), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(conv.get_pwl_response(&bad_pole, &residue, 1, KSPC_WAVEFORM(), out, 0.001, 0.9),
                 MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(IriceConvolution, FarNodeOfALadderThroughItsReducedModel) {
    // A reduced model of a three-section ladder (order 3: exact) responds
    // like its exact poles: the 50 % time of the far node sits between the
    // Elmore-based one-pole estimate's ln 2 and 1 multiples.
    std::unique_ptr<IRICE_CIRCUIT> c(IRICE_CIRCUIT::create_circuit());
    iriceELEMENT* far = nullptr;
    for (int i = 1; i <= 3; ++i) {
        c->add_resistor(i, i + 1, 100.0);
        far = c->add_capacitor(i + 1, 1e-13);
    }
    c->set_driving_node(1);
    ASSERT_EQ(c->finish(), IRICE_OK);
    int order = 3;
    double p[3], k[3];
    c->get_poles_and_residues(far, order, p, k);
    ASSERT_EQ(order, 3);
    KSPC_WAVEFORM step, out;
    step.set_linear_waveform(1.0, 0.0, true);
    IRICE_CONVOLUTION(5e-9, 5e-12, 1000).get_pwl_response(p, k, order, step, out, 0.001, 0.9);
    const double elmore = c->get_elmore_delay(far);
    const double t50 = out.interpolate_time(0.5, 1);
    EXPECT_GT(t50, 0.5 * elmore);
    EXPECT_LT(t50, elmore);
}

TEST(IriceConvolution, FarEndOfADistributedLineMatchesItsSeriesSolution) {
    // The far end of an open uniform RC line driven by a step:
    // v(t) = 1 - (4 / pi) sum_k (-1)^k / (2k + 1) exp(-(2k + 1)^2 pi^2 t / (4 RC)).
    const double total_r = 1e3, total_c = 1e-12, rc = total_r * total_c;
    auto exact = [&](double t) {
        double v = 1.0;
        for (int k = 0; k < 200; ++k)
            v -= 4.0 / M_PI * (k % 2 ? -1.0 : 1.0) / (2 * k + 1) *
                 std::exp(-(2 * k + 1) * (2 * k + 1) * M_PI * M_PI * t / (4 * rc));
        return v;
    };
    auto exact_crossing = [&](double level) {
        double lo = 1e-6 * rc, hi = 10 * rc;
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            (exact(mid) < level ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    };
    const int sections = 400;
    std::unique_ptr<IRICE_CIRCUIT> c(IRICE_CIRCUIT::create_circuit());
    c->add_capacitor(1, 0.5 * total_c / sections);
    iriceELEMENT* far = nullptr;
    for (int i = 1; i <= sections; ++i) {
        c->add_resistor(i, i + 1, total_r / sections);
        far = c->add_capacitor(i + 1, (i == sections ? 0.5 : 1.0) * total_c / sections);
    }
    c->set_driving_node(1);
    ASSERT_EQ(c->finish(), IRICE_OK);
    KSPC_WAVEFORM step;
    step.set_linear_waveform(1.0, 0.0, true);
    for (int asked = 3; asked <= IRICE_MAX_ORDER; ++asked) {
        SCOPED_TRACE(asked);
        int order = asked;
        double p[IRICE_MAX_ORDER], k[IRICE_MAX_ORDER];
        c->get_poles_and_residues(far, order, p, k);
        ASSERT_EQ(order, asked);
        for (int j = 0; j < order; ++j) EXPECT_LT(p[j], 0.0);
        KSPC_WAVEFORM out;
        IRICE_CONVOLUTION(1e-9, 1e-13, 10000).get_pwl_response(p, k, order, step, out, 1e-5, 0.9);
        EXPECT_NEAR(out.interpolate_time(0.5, 1), exact_crossing(0.5), 5e-3 * exact_crossing(0.5));
        float t20, t80;
        out.get_kspc_slew(1.0, 0.2, 0.8, t20, t80);
        const double slew = exact_crossing(0.8) - exact_crossing(0.2);
        EXPECT_NEAR(t80 - t20, slew, 1e-2 * slew);
    }
}

// A cell that is exactly a Thevenin source: a ramp of `m_ramp` behind `m_rd`,
// `m_intrinsic` after its input. Its delay and transition at a lumped load
// come from the one-pole reference above; derivatives by central differences.
struct THEVENIN_CELL : IRICE_CEFF_CALLBACK {
    double m_rd = 2.0, m_ramp = 0.05, m_intrinsic = 0.03;  // kOhm, ns, ns
    double delay_at(double c) const { return m_intrinsic + one_pole_crossing(m_rd * c, m_ramp, 0.5); }
    double slew_at(double c) const {
        return (one_pole_crossing(m_rd * c, m_ramp, 0.8) - one_pole_crossing(m_rd * c, m_ramp, 0.2)) / 0.6;
    }
    double ldelay(double c, double& derivative) override {
        derivative = (delay_at(c * (1 + 1e-6)) - delay_at(c * (1 - 1e-6))) / (2e-6 * c);
        return delay_at(c);
    }
    double lrise(double c, double& derivative) override {
        derivative = (slew_at(c * (1 + 1e-6)) - slew_at(c * (1 - 1e-6))) / (2e-6 * c);
        return slew_at(c);
    }
};

TEST(IriceCeff, ConvergesOnATheveninCellAndMatchesThePiLoadsDelay) {
    // Pi models in pF, pF, kOhm.
    for (const KSPC_PI_MODEL& pi :
         {KSPC_PI_MODEL{0.02f, 0.01f, 0.5f}, KSPC_PI_MODEL{0.05f, 0.005f, 3.0f}, KSPC_PI_MODEL{0.01f, 0.02f, 1e-4f}}) {
        SCOPED_TRACE(testing::Message() << pi.c1 << ", " << pi.c2 << ", " << pi.r);
        THEVENIN_CELL cell;
        double delay = 0, transition = 0, ceff = 0, rd = 0;
        ASSERT_EQ(IRICE_CEFF::get_effective_capacitance(pi, cell, 0.001, delay, transition, ceff, rd), IRICE_OK);
        // The fitted source is the cell's own.
        EXPECT_NEAR(rd, cell.m_rd, 2e-3 * cell.m_rd);
        EXPECT_NEAR(transition, cell.m_ramp, 2e-3 * cell.m_ramp);
        EXPECT_NEAR(delay, cell.delay_at(ceff), 1e-9);
        EXPECT_GE(ceff, pi.c2 * (1 - 1e-6));
        EXPECT_LE(ceff, (pi.c1 + pi.c2) * (1 + 1e-6));
        // The source driving the pi load reaches 50 % when the lumped Ceff does.
        std::unique_ptr<IRICE_CIRCUIT> c(IRICE_CIRCUIT::create_circuit());
        c->add_resistor(1, 2, cell.m_rd);
        iriceELEMENT* near = c->add_capacitor(2, pi.c2);
        c->add_resistor(2, 3, pi.r);
        c->add_capacitor(3, pi.c1);
        c->set_driving_node(1);
        ASSERT_EQ(c->finish(), IRICE_OK);
        int order = 2;
        double p[2], k[2];
        c->get_poles_and_residues(near, order, p, k);
        KSPC_WAVEFORM source, response;
        source.set_linear_waveform(1.0, cell.m_ramp, true);
        IRICE_CONVOLUTION(1.0, 1e-6, 100000).get_pwl_response(p, k, order, source, response, 1e-7, 0.9);
        EXPECT_NEAR(one_pole_crossing(cell.m_rd * ceff, cell.m_ramp, 0.5), response.interpolate_time(0.5, 1),
                    5e-3 * cell.m_ramp);
    }
    // A resistance that shields c1 leaves about c2; a short gives c1 + c2.
    THEVENIN_CELL cell;
    double delay, transition, ceff, rd;
    ASSERT_EQ(IRICE_CEFF::get_effective_capacitance({0.05f, 0.01f, 1e4f}, cell, 0.001, delay, transition, ceff, rd),
              IRICE_OK);
    EXPECT_NEAR(ceff, 0.01, 1e-3);
    ASSERT_EQ(IRICE_CEFF::get_effective_capacitance({0.05f, 0.01f, 0.0f}, cell, 0.001, delay, transition, ceff, rd),
              IRICE_OK);
    EXPECT_NEAR(ceff, 0.06, 1e-6);
}

TEST(IriceCeff, StatusesOfLoadsAndCellsWithoutAResult) {
    // A cell whose transition jumps between two values on every call never settles.
    struct TOGGLING : THEVENIN_CELL {
        int m_calls = 0;
        double lrise(double c, double& derivative) override {
            derivative = 0.0;
            return (++m_calls % 2 ? 1.0 : 3.0) * slew_at(c);
        }
    };
    struct FLAT : THEVENIN_CELL {
        double lrise(double, double& derivative) override {
            derivative = 0.0;
            return 0.1;
        }
    };
    struct NAN_SLEW : THEVENIN_CELL {
        double lrise(double, double& derivative) override {
            derivative = 0.0;
            return std::nan("");
        }
    };
    struct CASE {
        const char* name;
        KSPC_PI_MODEL pi;
        std::function<std::unique_ptr<IRICE_CEFF_CALLBACK>()> cell;
        int status;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const CASE cases[] = {
        {"NaN pi value",
         {std::nanf(""), 0.01f, 1.0f},
         [] { return std::make_unique<THEVENIN_CELL>(); },
         IRICE_NO_RESULT},
        {"negative capacitance",
         {0.02f, -0.01f, 1.0f},
         [] { return std::make_unique<THEVENIN_CELL>(); },
         IRICE_NO_RESULT},
        {"no capacitance", {0.0f, 0.0f, 1.0f}, [] { return std::make_unique<THEVENIN_CELL>(); }, IRICE_NO_RESULT},
        {"transition not growing with the load",
         {0.02f, 0.01f, 1.0f},
         [] { return std::make_unique<FLAT>(); },
         IRICE_NO_RESULT},
        {"NaN transition", {0.02f, 0.01f, 1.0f}, [] { return std::make_unique<NAN_SLEW>(); }, IRICE_NO_RESULT},
        {"c1 behind an open", {0.02f, 0.01f, inf}, [] { return std::make_unique<THEVENIN_CELL>(); }, IRICE_LU_FAILURE},
        {"never settling",
         {0.02f, 0.01f, 1.0f},
         [] { return std::make_unique<TOGGLING>(); },
         IRICE_MAX_ITERATIONS_REACHED},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IRICE_CEFF_CALLBACK> cell = c.cell();
        double delay = 0, transition = 0, ceff = 0, rd = 0;
        EXPECT_EQ(IRICE_CEFF::get_effective_capacitance(c.pi, *cell, 0.001, delay, transition, ceff, rd), c.status);
    }
    EXPECT_STREQ(irice_status_name(IRICE_OK), "ok");
    EXPECT_STREQ(irice_status_name(IRICE_NO_RESULT), "no_result");
    EXPECT_STREQ(irice_status_name(IRICE_LU_FAILURE), "lu_failure");
    EXPECT_STREQ(irice_status_name(IRICE_MAX_ITERATIONS_REACHED), "max_iterations_reached");
    EXPECT_STREQ(irice_status_name(7), "unknown");
}

}  // namespace
