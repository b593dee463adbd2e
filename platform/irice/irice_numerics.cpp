// The Eigen kernels of the RC circuit engine: sparse LDL^T of the conductance
// matrix and the Pade reduction of moments to poles and residues.
#include "platform/irice/irice_numerics_sys.h"

#include <Eigen/Dense>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <algorithm>
#include <complex>

struct IRICE_LDLT {
    Eigen::SparseMatrix<double> m_g;
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> m_ldlt;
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
    Eigen::SparseMatrix<double>& g = factor->m_g;
    g.resize(n, n);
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
    return factor;
}

void irice_ldlt_solve(const IRICE_LDLT& factor, std::vector<double>& x) {
    const Eigen::Map<const Eigen::VectorXd> rhs(x.data(), static_cast<Eigen::Index>(x.size()));
    Eigen::Map<Eigen::VectorXd> out(x.data(), static_cast<Eigen::Index>(x.size()));
    out = factor.m_ldlt.solve(rhs);
}

int irice_project(const IRICE_LDLT& factor, const std::vector<double>& cap, int row, int order, double* poles,
                  double* residues) {
    const Eigen::Index n = factor.m_g.rows();
    const Eigen::Map<const Eigen::VectorXd> c(cap.data(), n);
    // An orthonormal basis of span{1, G^-1 C 1, (G^-1 C)^2 1, ...} (the span of
    // the moment vectors), built Arnoldi-style: each new vector is orthogonalised
    // twice against the basis before the next solve, so that the basis stays
    // well conditioned where the plain moments line up with the slowest mode.
    Eigen::MatrixXd basis(n, order);
    basis.col(0) = Eigen::VectorXd::Ones(n) / std::sqrt(static_cast<double>(n));
    Eigen::Index rank = 1;
    while (rank < order) {
        Eigen::VectorXd w = factor.m_ldlt.solve((c.array() * basis.col(rank - 1).array()).matrix());
        const double before = w.norm();
        for (int pass = 0; pass < 2; ++pass) w -= basis.leftCols(rank) * (basis.leftCols(rank).transpose() * w);
        const double after = w.norm();
        if (!(after > 1e-8 * before)) break;
        basis.col(rank++) = w / after;
    }
    for (Eigen::Index q = rank; q >= 2; --q) {
        const Eigen::MatrixXd v = basis.leftCols(q);
        // The projected network: G_r = V^T G V (positive definite), C_r = V^T C V,
        // and the drive b_r = V^T G 1 (the conductances to the driving node).
        const Eigen::MatrixXd gv = factor.m_g * v;
        Eigen::MatrixXd g_r = v.transpose() * gv;
        g_r = 0.5 * (g_r + g_r.transpose()).eval();
        Eigen::MatrixXd c_r = v.transpose() * c.asDiagonal() * v;
        c_r = 0.5 * (c_r + c_r.transpose()).eval();
        const Eigen::VectorXd b_r = gv.transpose() * Eigen::VectorXd::Ones(n);
        // C_r w = mu G_r w with W^T G_r W = I: each mu > 0 is a time constant of
        // the reduced network, H(s) = sum_j c_j / (1 + s mu_j).
        Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> eigen(c_r, g_r);
        if (eigen.info() != Eigen::Success) continue;
        const Eigen::VectorXd mu = eigen.eigenvalues();
        if (!(mu.maxCoeff() > 0.0)) continue;
        const Eigen::VectorXd out = (v.row(row) * eigen.eigenvectors()).transpose();
        const Eigen::VectorXd in = eigen.eigenvectors().transpose() * b_r;
        // A time constant of (nearly) zero is an instantaneous mode: the basis
        // reaches nodes without capacitance, whose voltages follow the
        // others at once. Dropping the basis vector instead would lose the
        // network's slower modes too; the mode is kept as a pole a million
        // times faster than the dominant one, which carries its share of the
        // response (a node without capacitance jumps with the source).
        const double floor = 1e-12 * mu.maxCoeff();
        const double instantaneous = 1e-6 * mu.maxCoeff();
        // Eigenvalues come in ascending order: the dominant pole is the last.
        for (Eigen::Index j = 0; j < q; ++j) {
            const Eigen::Index src = q - 1 - j;
            const double tau = mu[src] > floor ? mu[src] : instantaneous;
            poles[j] = -1.0 / tau;
            residues[j] = out[src] * in[src] / tau;
            if (!std::isfinite(poles[j]) || !std::isfinite(residues[j])) return 0;
        }
        return static_cast<int>(q);
    }
    return 0;
}
