// Effective capacitance of a pi-model load behind a Thevenin driver (see irice_ceff.h).
#include "platform/irice/irice_ceff.h"

#include <cmath>
#include <memory>

#include "platform/irice/irice_numerics_sys.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// The time at which a ramp from 0 to 1 over `transition`, through a single
// pole of time constant `tau`, brings the response to `level`.
double lumped_crossing(double transition, double tau, double level) {
    if (tau <= 0.0) return level * transition;
    if (transition <= 0.0) return -tau * std::log1p(-level);
    const double x = transition / tau;
    const double at_end = 1.0 - (-std::expm1(-x)) / x;
    if (at_end < level) return tau * std::log(std::expm1(x) / (x * (1.0 - level)));
    // On the ramp: t - tau (1 - e^(-t / tau)) = level * T, increasing and
    // convex in t, so Newton's method from t = T converges from above.
    double t = transition;
    for (int i = 0; i < 100; ++i) {
        const double e = std::exp(-t / tau);
        const double f = t - tau * (1.0 - e) - level * transition;
        const double step = f / (1.0 - e);
        t -= step;
        if (!(std::fabs(step) > 1e-15 * t)) break;
    }
    return t;
}

// Full-swing transition (20-80 % time / 0.6) of that response.
double lumped_slew(double transition, double tau) {
    return (lumped_crossing(transition, tau, 0.8) - lumped_crossing(transition, tau, 0.2)) / 0.6;
}

// The time constant whose response to a ramp of `transition` has full-swing
// transition `slew` (the transition grows with the time constant, from the
// ramp's own at 0 to at least the step's tau ln 4 / 0.6).
double fit_tau(double slew, double transition) {
    double lo = 0.0, hi = slew * 0.6 / std::log(4.0);
    for (int i = 0; i < 200 && hi - lo > 1e-13 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (lumped_slew(transition, mid) < slew ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// The 50 % time of the source (ramp `transition` behind `rd`) driving the pi
// model; IRICE_LU_FAILURE when its network cannot be solved.
int pi_t50(const KSPC_PI_MODEL& pi, double rd, double transition, double& t50) {
    std::unique_ptr<IRICE_CIRCUIT> circuit(IRICE_CIRCUIT::create_circuit());
    circuit->add_resistor(1, 2, rd);
    iriceELEMENT* near = circuit->add_capacitor(2, pi.c2);
    circuit->add_resistor(2, 3, pi.r);
    circuit->add_capacitor(3, pi.c1);
    circuit->set_driving_node(1);
    if (circuit->finish() != IRICE_OK) return IRICE_LU_FAILURE;
    double poles[2], residues[2];
    int order = 2;
    circuit->get_poles_and_residues(near, order, poles, residues);
    if (order == 0) return IRICE_LU_FAILURE;
    t50 = irice_response::saturated_ramp_crossing(poles, residues, order, transition, 0.5);
    return IRICE_OK;
}

}  // namespace

int IRICE_CEFF::get_effective_capacitance(const KSPC_PI_MODEL& pi, IRICE_CEFF_CALLBACK& callback, double tolerance,
                                          double& delay, double& transition, double& ceff, double& rd) {
    if (!(tolerance > 0.0)) MSG_INTERNAL_ERROR::report("tolerance > 0", "IRICE", "platform/irice/irice_ceff", __LINE__);
    const double c1 = pi.c1, c2 = pi.c2, r = pi.r;
    if (!(c1 >= 0.0 && c2 >= 0.0 && std::isfinite(c1) && std::isfinite(c2) && r >= 0.0)) return IRICE_NO_RESULT;
    const double ctot = c1 + c2;
    if (!(ctot > 0.0)) return IRICE_NO_RESULT;
    const bool lumped = c1 == 0.0 || r == 0.0;

    // The source ramp is the cell's output at no load.
    double unused = 0.0;
    const double t = callback.lrise(0.0, unused);
    if (!std::isfinite(t) || !(t > 0.0)) return IRICE_NO_RESULT;

    double c = ctot;
    for (int iteration = 0; iteration < s_max_iterations; ++iteration) {
        const double d = callback.ldelay(c, unused);
        const double s = callback.lrise(c, unused);
        if (!std::isfinite(d) || !std::isfinite(s) || !(s > t)) return IRICE_NO_RESULT;
        // Rd: the source behind it, driving the lumped c, gives transition s.
        const double r_d = fit_tau(s, t) / c;
        if (!(r_d > 0.0)) return IRICE_NO_RESULT;

        double next_c = ctot;
        if (!lumped) {
            double t50 = 0.0;
            if (pi_t50(pi, r_d, t, t50) != IRICE_OK) return IRICE_LU_FAILURE;
            // The lumped load with the same 50 % time, between c2 alone and c1 + c2.
            double lo = r_d * c2, hi = r_d * ctot;
            for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; ++i) {
                const double mid = 0.5 * (lo + hi);
                (lumped_crossing(t, mid, 0.5) < t50 ? lo : hi) = mid;
            }
            next_c = 0.5 * (lo + hi) / r_d;
        }
        delay = d;
        transition = t;
        ceff = next_c;
        rd = r_d;
        if (std::fabs(next_c - c) <= tolerance * c) {
            delay = callback.ldelay(next_c, unused);
            return IRICE_OK;
        }
        c = next_c;
    }
    return IRICE_MAX_ITERATIONS_REACHED;
}
