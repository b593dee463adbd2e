// The Eigen kernels of the RC circuit engine: sparse LDL^T of the conductance
// matrix and the Pade reduction of moments to poles and residues.
#include "platform/irice/irice_numerics_sys.h"

#include <Eigen/Dense>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <algorithm>
#include <complex>

struct IRICE_LDLT {
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> m_ldlt;
    Eigen::VectorXd m_work;
};

void IRICE_LDLT_DELETER::operator()(IRICE_LDLT* factor) const { delete factor; }

std::unique_ptr<IRICE_LDLT, IRICE_LDLT_DELETER> irice_ldlt_factorise(int n, const std::vector<IRICE_TRIPLET>& entries,
                                                                     std::string& failure) {
    std::unique_ptr<IRICE_LDLT, IRICE_LDLT_DELETER> factor(new IRICE_LDLT());
    std::vector<Eigen::Triplet<double>> triplets;
    triplets.reserve(entries.size());
    for (const IRICE_TRIPLET& e : entries) {
        if (!std::isfinite(e.m_value)) {
            failure = "conductance matrix has a value that is not finite";
            return nullptr;
        }
        triplets.emplace_back(e.m_row, e.m_col, e.m_value);
    }
    Eigen::SparseMatrix<double> g(n, n);
    g.setFromTriplets(triplets.begin(), triplets.end());
    factor->m_ldlt.compute(g);
    if (factor->m_ldlt.info() != Eigen::Success) {
        failure = "conductance matrix is singular";
        return nullptr;
    }
    // A positive definite matrix has positive pivots; a zero or negative one
    // (roundoff on a singular matrix) makes every solve meaningless.
    const Eigen::VectorXd d = factor->m_ldlt.vectorD();
    for (Eigen::Index i = 0; i < d.size(); ++i) {
        if (!(d[i] > 0.0) || !std::isfinite(d[i])) {
            failure = "conductance matrix is not positive definite";
            return nullptr;
        }
    }
    factor->m_work.resize(n);
    return factor;
}

void irice_ldlt_solve(const IRICE_LDLT& factor, std::vector<double>& x) {
    const Eigen::Map<const Eigen::VectorXd> rhs(x.data(), static_cast<Eigen::Index>(x.size()));
    Eigen::Map<Eigen::VectorXd> out(x.data(), static_cast<Eigen::Index>(x.size()));
    out = factor.m_ldlt.solve(rhs);
}

namespace {

// One Pade attempt of order q on the frequency-scaled moments nu (nu[1] = -1).
// Fills roots (of the scaled denominator) and scaled residues; false when the
// model is not stable with distinct real poles.
bool pade(const double* nu, int q, double* roots, double* scaled_residues) {
    // Denominator 1 + b_1 s + ... + b_q s^q with sum_j b_j nu[i-j] = -nu[i], i = q .. 2q-1.
    Eigen::MatrixXd hankel(q, q);
    Eigen::VectorXd rhs(q);
    for (int r = 0; r < q; ++r) {
        for (int j = 1; j <= q; ++j) hankel(r, j - 1) = nu[q + r - j];
        rhs[r] = -nu[q + r];
    }
    Eigen::FullPivLU<Eigen::MatrixXd> lu(hankel);
    lu.setThreshold(1e-12);
    if (lu.rank() < q) return false;
    const Eigen::VectorXd b = lu.solve(rhs);
    if (!b.allFinite() || b[q - 1] == 0.0) return false;
    // Roots of the denominator: eigenvalues of its companion matrix.
    Eigen::MatrixXd companion = Eigen::MatrixXd::Zero(q, q);
    for (int i = 1; i < q; ++i) companion(i, i - 1) = 1.0;
    for (int i = 0; i < q; ++i) companion(i, q - 1) = -(i == 0 ? 1.0 : b[i - 1]) / b[q - 1];
    Eigen::EigenSolver<Eigen::MatrixXd> eigen(companion, false);
    if (eigen.info() != Eigen::Success) return false;
    for (int i = 0; i < q; ++i) {
        const std::complex<double> z = eigen.eigenvalues()[i];
        if (!(z.real() < 0.0) || std::fabs(z.imag()) > 1e-9 * std::abs(z)) return false;
        roots[i] = z.real();
    }
    std::sort(roots, roots + q, [](double a, double b) { return a > b; });  // dominant (slowest) first
    for (int i = 1; i < q; ++i)
        if (roots[i - 1] - roots[i] <= 1e-9 * std::fabs(roots[i])) return false;
    // Residues from nu[k] = -sum_i k_i / r_i^(k+1), k = 0 .. q-1.
    Eigen::MatrixXd vandermonde(q, q);
    Eigen::VectorXd moments(q);
    for (int k = 0; k < q; ++k) {
        moments[k] = nu[k];
        for (int i = 0; i < q; ++i) vandermonde(k, i) = -std::pow(roots[i], -(k + 1));
    }
    const Eigen::VectorXd residues = vandermonde.fullPivLu().solve(moments);
    if (!residues.allFinite()) return false;
    for (int i = 0; i < q; ++i) scaled_residues[i] = residues[i];
    return true;
}

}  // namespace

int irice_reduce(const double* moments, int max_order, double* poles, double* residues) {
    const double elmore = -moments[1];
    if (!(elmore > 0.0)) return 0;
    // Scale s by the Elmore delay: nu[k] = moments[k] / elmore^k is of order 1.
    double nu[2 * IRICE_MAX_ORDER];
    double scale = 1.0;
    for (int k = 0; k < 2 * max_order; ++k) {
        nu[k] = moments[k] / scale;
        scale *= elmore;
    }
    double roots[IRICE_MAX_ORDER];
    double scaled[IRICE_MAX_ORDER];
    for (int q = max_order; q > 1; --q) {
        if (pade(nu, q, roots, scaled)) {
            for (int i = 0; i < q; ++i) {
                poles[i] = roots[i] / elmore;
                residues[i] = scaled[i] / elmore;
            }
            return q;
        }
    }
    // Order 1 matches the first two moments exactly and is always stable.
    poles[0] = -1.0 / elmore;
    residues[0] = 1.0 / elmore;
    return 1;
}
