// Numerical kernels of the RC circuit engine, shared by its units: the sparse
// factorisation of a conductance matrix, the reduction by projection, and
// closed-form responses of pole/residue models. No Eigen type appears here;
// the kernels that use Eigen live in irice_numerics.cpp.
#pragma once

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/irice/irice_circuit.h"

struct IRICE_TRIPLET {
    int m_row;
    int m_col;
    double m_value;
};

// Factorises the symmetric n x n matrix given by its entries (both triangles;
// repeated positions add up). Returns null and a reason when the matrix is
// not positive definite or not finite.
std::unique_ptr<IRICE_LDLT, IRICE_LDLT_DELETER> irice_ldlt_factorise(int n, const std::vector<IRICE_TRIPLET>& entries,
                                                                     std::string& failure);
// Replaces x by G^-1 x.
void irice_ldlt_solve(const IRICE_LDLT& factor, std::vector<double>& x);

// Reduces the network (capacitance `cap` per unknown) to the span of its
// first `order` moment vectors
// (congruence projection: the reduced network is again RC, so its poles are
// real and negative, and it matches the first `order` moments at every node)
// and writes the poles and residues of the transfer function to unknown
// `row`, dominant pole first. Fewer vectors are used when they are
// numerically dependent; returns the order used (at least 2), or 0 when no
// projection of order 2 or more is usable.
int irice_project(const IRICE_LDLT& factor, const std::vector<double>& cap, int row, int order, double* poles,
                  double* residues);

// Responses of H(s) = sum_j k_j / (s - p_j) (stable real poles) started at
// rest at t = 0, for t >= 0. The forms avoid cancellation for small p t.
namespace irice_response {

// (e^x - 1) / x and (e^x - 1 - x) / x^2, accurate near 0.
inline double phi1(double x) { return std::fabs(x) < 1e-8 ? 1.0 + 0.5 * x : std::expm1(x) / x; }
inline double phi2(double x) {
    return std::fabs(x) < 1e-4 ? 0.5 + x / 6.0 + x * x / 24.0 : (std::expm1(x) - x) / (x * x);
}

inline double dc_gain(const double* p, const double* k, int n) {
    double g = 0.0;
    for (int j = 0; j < n; ++j) g -= k[j] / p[j];
    return g;
}
// Response to a unit step.
inline double step(const double* p, const double* k, int n, double t) {
    if (t <= 0.0) return 0.0;
    double y = 0.0;
    for (int j = 0; j < n; ++j) y += k[j] * t * phi1(p[j] * t);
    return y;
}
// Response to the unit-slope ramp r(t) = t.
inline double ramp(const double* p, const double* k, int n, double t) {
    if (t <= 0.0) return 0.0;
    double y = 0.0;
    for (int j = 0; j < n; ++j) y += k[j] * t * t * phi2(p[j] * t);
    return y;
}
// Second derivatives of the two responses.
inline double step_curvature(const double* p, const double* k, int n, double t) {
    if (t < 0.0) return 0.0;
    double y = 0.0;
    for (int j = 0; j < n; ++j) y += k[j] * p[j] * std::exp(p[j] * t);
    return y;
}
inline double ramp_curvature(const double* p, const double* k, int n, double t) {
    if (t < 0.0) return 0.0;
    double y = 0.0;
    for (int j = 0; j < n; ++j) y += k[j] * std::exp(p[j] * t);
    return y;
}

// Response to a ramp from 0 to 1 over `transition` (0: a step), as a function of time.
inline double saturated_ramp(const double* p, const double* k, int n, double transition, double t) {
    if (transition <= 0.0) return step(p, k, n, t);
    return (ramp(p, k, n, t) - ramp(p, k, n, t - transition)) / transition;
}

// The first time the saturated-ramp response reaches `level` (0 < level < the
// gain), by bisection; the response of an RC network rises monotonically.
//
// The bisection is replayed exactly, but most of its steps need no
// evaluation: a few false-position steps (Illinois) first narrow the root to
// a bracket [a, b] (computed response below the level at a, not below at b),
// and a bisection midpoint clearly outside that bracket falls on its side by
// monotonicity. Only midpoints near the bracket evaluate the response, so the
// result is the plain bisection's at a third of its evaluations.
inline double saturated_ramp_crossing(const double* p, const double* k, int n, double transition, double level) {
    double slowest = 0.0;
    for (int j = 0; j < n; ++j) slowest = std::fmax(slowest, -1.0 / p[j]);
    double hi = transition + 4.0 * slowest + 1e-300;
    double y_hi = saturated_ramp(p, k, n, transition, hi);
    for (int i = 0; i < 200 && y_hi < level; ++i) {
        hi *= 2.0;
        y_hi = saturated_ramp(p, k, n, transition, hi);
    }
    double a = 0.0;
    double b = hi;
    if (y_hi >= level) {
        double fa = saturated_ramp(p, k, n, transition, a) - level;
        double fb = y_hi - level;
        int side = 0;
        for (int i = 0; i < 100 && fa < 0.0 && b - a > 1e-13 * hi; ++i) {
            double c = (a * fb - b * fa) / (fb - fa);
            if (!(c > a && c < b)) c = 0.5 * (a + b);
            const double fc = saturated_ramp(p, k, n, transition, c) - level;
            if (fc < 0.0) {
                a = c;
                fa = fc;
                if (side == -1) fb *= 0.5;
                side = -1;
            } else {
                b = c;
                fb = fc;
                if (side == 1) fa *= 0.5;
                side = 1;
            }
        }
        // Margins far above the rounding of the response keep the decisions
        // outside the bracket the ones an evaluation would give. Past the
        // ramp's end the response is a difference of two ramp responses, whose
        // rounding grows with time / transition: the margin grows with it.
        const double pad = 1e-13 * hi * (transition > 0.0 && b > transition ? 1e3 * b / transition : 1.0);
        a = fa < 0.0 ? a - pad : 0.0;
        b += pad;
    } else {
        b = std::numeric_limits<double>::infinity();
    }
    double lo = 0.0;
    for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        bool below;
        if (mid < a) {
            below = true;
        } else if (mid > b) {
            below = false;
        } else {
            below = saturated_ramp(p, k, n, transition, mid) < level;
        }
        (below ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

}  // namespace irice_response
