// RC circuits: Elmore delays, pi models and reduced models against closed
// forms and a dense solve, capacitor changes, refused circuits, threads.
#include "platform/irice/irice_circuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/msg/msg_internal_error.h"

namespace {

using CIRCUIT = std::unique_ptr<IRICE_CIRCUIT>;

// The default deleter of unique_ptr deletes the circuit when the test's scope ends. The
// iriceELEMENT pointers handed out by add_capacitor are kept raw and are never deleted by the
// tests.
CIRCUIT new_circuit() { return CIRCUIT(IRICE_CIRCUIT::create_circuit()); }

// The allowed error scales with the expected value: 5e-11 at 1e-12 allows 5e-23. An expected value
// of 0 would allow no error at all, so checks against zero use EXPECT_EQ or EXPECT_NEAR with an
// absolute bound instead.
void expect_relative(double actual, double expected, double tolerance) {
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << "expected " << expected;
}

// A ladder driven at node 1: resistor r[i] from node i+1 to node i+2, capacitor c[i] at node i+2.
struct LADDER {
    CIRCUIT m_circuit = new_circuit();
    std::vector<iriceELEMENT*> m_caps;
};
// Both vectors need the same length, since c[i] is read for each r[i]. The ladder comes back
// finished and ready for queries, and m_caps[i] is the capacitor at node i + 2.
LADDER ladder(const std::vector<double>& r, const std::vector<double>& c) {
    LADDER l;
    for (std::size_t i = 0; i < r.size(); ++i) {
        l.m_circuit->add_resistor(static_cast<int>(i) + 1, static_cast<int>(i) + 2, r[i]);
        l.m_caps.push_back(l.m_circuit->add_capacitor(static_cast<int>(i) + 2, c[i]));
    }
    l.m_circuit->set_driving_node(1);
    // A non-fatal check, because the ASSERT macros of GoogleTest return without a value and cannot
    // be used in a function that returns one.
    EXPECT_EQ(l.m_circuit->finish(), IRICE_OK);
    return l;
}

TEST(IriceCircuit, SingleRcMatchesClosedForms) {
    const double r = 250.0, c = 2e-13;
    LADDER l = ladder({r}, {c});
    // One section has the time constant 250 * 2e-13 = 5e-11 s, so the pole below is -2e10 per
    // second and the residue 2e10, which gives the gain -k / p = 1.
    expect_relative(l.m_circuit->get_elmore_delay(l.m_caps[0]), r * c, 1e-12);
    // The order goes in as the number of poles asked for and comes back as the number found; the
    // arrays must hold the number asked for.
    int order = 3;
    double poles[3], residues[3];
    l.m_circuit->get_poles_and_residues(l.m_caps[0], order, poles, residues);
    ASSERT_EQ(order, 1);  // one capacitor: one pole
    expect_relative(poles[0], -1.0 / (r * c), 1e-12);
    expect_relative(residues[0], 1.0 / (r * c), 1e-12);
    double c1, c2, rp;
    l.m_circuit->get_pi_model(c1, c2, rp);
    expect_relative(c1, c, 1e-12);
    expect_relative(rp, r, 1e-12);
    // c1 is the capacitance behind rp and c2 the one at the driver. All of c lies behind the
    // resistor, so c2 is zero up to rounding and its bound is taken relative to c.
    EXPECT_NEAR(c2, 0.0, 1e-12 * c);
}

TEST(IriceCircuit, LadderAndTreeElmoreDelaysAreSumsOfUpstreamResistanceTimesDownstreamCapacitance) {
    // Ladders: Elmore at node k is sum over j <= k of r[j] * (c[j] + ... + c[last]).
    const std::vector<std::vector<double>> rs = {{100, 200, 300}, {1e3, 10, 1e4, 50, 7}, {5}};
    // The zero in the second ladder checks that a node without capacitance still has a delay of
    // its own.
    const std::vector<std::vector<double>> cs = {{1e-15, 2e-15, 3e-15}, {3e-14, 1e-15, 0, 2e-13, 5e-15}, {4e-12}};
    for (std::size_t t = 0; t < rs.size(); ++t) {
        SCOPED_TRACE(t);
        LADDER l = ladder(rs[t], cs[t]);
        // The sum runs on from node to node, since each node adds one resistor to the path. The
        // first ladder gives 100 * 6e-15 = 6e-13, then + 200 * 5e-15 = 1.6e-12, then + 300 * 3e-15
        // = 2.5e-12.
        double elmore = 0.0;
        for (std::size_t k = 0; k < rs[t].size(); ++k) {
            double downstream = 0.0;
            for (std::size_t m = k; m < cs[t].size(); ++m) downstream += cs[t][m];
            elmore += rs[t][k] * downstream;
            expect_relative(l.m_circuit->get_elmore_delay(l.m_caps[k]), elmore, 1e-12);
        }
    }
    // A branching tree: 1 -R1- 2, 2 -R2- 3 (C3), 2 -R3- 4 (C4), C2 at 2.
    CIRCUIT c = new_circuit();
    c->add_resistor(1, 2, 10.0);
    c->add_resistor(2, 3, 20.0);
    c->add_resistor(2, 4, 30.0);
    iriceELEMENT* c2 = c->add_capacitor(2, 1.0);
    iriceELEMENT* c3 = c->add_capacitor(3, 2.0);
    iriceELEMENT* c4 = c->add_capacitor(4, 3.0);
    c->set_driving_node(1);
    ASSERT_EQ(c->finish(), IRICE_OK);
    // R1 carries the charge of all three capacitors, 1 + 2 + 3 = 6, while a branch resistor
    // carries only its own. The delays are 60, 100 and 150; a side branch counts only through the
    // shared R1.
    expect_relative(c->get_elmore_delay(c2), 10.0 * 6.0, 1e-12);
    expect_relative(c->get_elmore_delay(c3), 10.0 * 6.0 + 20.0 * 2.0, 1e-12);
    expect_relative(c->get_elmore_delay(c4), 10.0 * 6.0 + 30.0 * 3.0, 1e-12);
}

// Dense Gaussian elimination of a small system, the reference for meshes.
std::vector<double> dense_solve(std::vector<std::vector<double>> a, std::vector<double> b) {
    const std::size_t n = b.size();
    // Partial pivoting: the row with the largest entry in column k moves up before it divides the
    // others. The matrix must be nonsingular. Both arguments are copies, so a caller can solve
    // again with the same matrix.
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
        std::swap(a[k], a[p]);
        std::swap(b[k], b[p]);
        for (std::size_t i = k + 1; i < n; ++i) {
            const double f = a[i][k] / a[k][k];
            for (std::size_t j = k; j < n; ++j) a[i][j] -= f * a[k][j];
            b[i] -= f * b[k];
        }
    }
    std::vector<double> x(n);
    // Back substitution from the last row up. The test i-- > 0 compares before it decrements, so
    // the unsigned index covers n - 1 down to 0 and the loop ends without using a wrapped value.
    for (std::size_t i = n; i-- > 0;) {
        double s = b[i];
        for (std::size_t j = i + 1; j < n; ++j) s -= a[i][j] * x[j];
        x[i] = s / a[i][i];
    }
    return x;
}

TEST(IriceCircuit, MeshWithALoopMatchesADenseSolve) {
    // Driving node 1; nodes 2..5 with a loop 2-3-5-4-2 and a chord 3-4.
    struct EDGE {
        int a, b;
        double ohms;
    };
    const std::vector<EDGE> edges = {{1, 2, 50}, {2, 3, 120}, {3, 5, 80}, {5, 4, 200}, {4, 2, 60}, {3, 4, 400}};
    const std::vector<double> caps = {3e-15, 1e-15, 4e-15, 2e-15};  // nodes 2..5
    CIRCUIT c = new_circuit();
    for (const EDGE& e : edges) c->add_resistor(e.a, e.b, e.ohms);
    std::vector<iriceELEMENT*> elements;
    for (int i = 0; i < 4; ++i) elements.push_back(c->add_capacitor(i + 2, caps[i]));
    c->set_driving_node(1);
    ASSERT_EQ(c->finish(), IRICE_OK);

    // The nodal conductance matrix with the driving node taken out: rows 0 to 3 stand for nodes 2
    // to 5.
    std::vector<std::vector<double>> g(4, std::vector<double>(4, 0.0));
    for (const EDGE& e : edges) {
        // The driving node becomes index -1, so an edge to it adds to the diagonal of its other
        // end only. Edge 1-2 of 50 ohms adds 0.02 to g[0][0] and nothing else.
        const int a = e.a - 2, b = e.b - 2;
        if (a >= 0) g[a][a] += 1.0 / e.ohms;
        if (b >= 0) g[b][b] += 1.0 / e.ohms;
        if (a >= 0 && b >= 0) {
            g[a][b] -= 1.0 / e.ohms;
            g[b][a] -= 1.0 / e.ohms;
        }
    }
    // First moments of the node voltages, m1 = -G^-1 C 1. They are negative, and the Elmore delay
    // is -m1. The second moments below apply the same step to m1, m2 = -G^-1 C m1, and are
    // positive.
    const std::vector<double> m1 = dense_solve(g, {-caps[0], -caps[1], -caps[2], -caps[3]});
    std::vector<double> rhs2(4);
    for (int i = 0; i < 4; ++i) rhs2[i] = -caps[i] * m1[i];
    const std::vector<double> m2 = dense_solve(g, rhs2);
    // Coefficients of the admittance seen by the driver, Y(s) = y1 s + y2 s^2 + y3 s^3 + ... A pi
    // model has y1 = c1 + c2, y2 = -r c1^2 and y3 = r^2 c1^3; solving these for c1 and r gives the
    // expected values below.
    double y1 = 0, y2 = 0, y3 = 0;
    for (int i = 0; i < 4; ++i) {
        expect_relative(c->get_elmore_delay(elements[i]), -m1[i], 1e-10);
        y1 += caps[i];
        y2 += caps[i] * m1[i];
        y3 += caps[i] * m2[i];
    }
    double c1, c2, r;
    c->get_pi_model(c1, c2, r);
    expect_relative(c1, y2 * y2 / y3, 1e-9);
    expect_relative(r, -y3 * y3 / (y2 * y2 * y2), 1e-9);
    expect_relative(c1 + c2, y1, 1e-12);
}

TEST(IriceCircuit, UniformLineGivesTheDistributedPiModel) {
    // A line of resistance R and capacitance C in 1000 sections, the end
    // capacitances halved: its pi model is C/6 at the driver, 12R/25, 5C/6.
    const int n = 1000;
    const double total_r = 2e3, total_c = 1e-12;
    CIRCUIT c = new_circuit();
    // Half a section's capacitance sits on the driving node itself and the other half at the far
    // end, so the sum is 0.5 + 999 + 0.5 = 1000 sections, exactly total_c.
    c->add_capacitor(1, 0.5 * total_c / n);
    iriceELEMENT* far = nullptr;
    for (int i = 1; i <= n; ++i) {
        c->add_resistor(i, i + 1, total_r / n);
        far = c->add_capacitor(i + 1, (i == n ? 0.5 : 1.0) * total_c / n);
    }
    c->set_driving_node(1);
    ASSERT_EQ(c->finish(), IRICE_OK);
    KSPC_PI_MODEL pi;
    c->get_pi_model(pi);
    // The distributed values hold only in the limit of many sections, so the tolerance must leave
    // room for the lumping error as well as for rounding.
    expect_relative(pi.c2, total_c / 6.0, 1e-4);
    expect_relative(pi.c1, 5.0 * total_c / 6.0, 1e-4);
    expect_relative(pi.r, 12.0 * total_r / 25.0, 1e-4);
    expect_relative(c->get_elmore_delay(far), total_r * total_c / 2.0, 1e-4);
}

TEST(IriceCircuit, ReducedModelsMatchTheExactPolesAndMoments) {
    // Two sections: the poles are the roots of
    // R1 R2 C1 C2 s^2 + (R1 C1 + R1 C2 + R2 C2) s + 1.
    const double r1 = 100, r2 = 300, c1 = 2e-15, c2 = 5e-15;
    LADDER l = ladder({r1, r2}, {c1, c2});
    const double a = r1 * r2 * c1 * c2, b = r1 * c1 + r1 * c2 + r2 * c2;
    const double disc = std::sqrt(b * b - 4 * a);
    // The root with + disc is nearer to zero, hence the slower one. It comes first because
    // get_poles_and_residues puts the dominant pole first. Here a = 3e-25 and b = 2.2e-12, so the
    // poles are about -4.87e11 and -6.85e12.
    const double exact[2] = {(-b + disc) / (2 * a), (-b - disc) / (2 * a)};
    int order = 4;
    double poles[IRICE_MAX_ORDER], residues[IRICE_MAX_ORDER];
    l.m_circuit->get_poles_and_residues(l.m_caps[1], order, poles, residues);
    ASSERT_EQ(order, 2);
    expect_relative(poles[0], exact[0], 1e-9);
    expect_relative(poles[1], exact[1], 1e-9);
    // Every order of a longer ladder keeps the gain 1 and the Elmore delay.
    LADDER longer = ladder({100, 50, 300, 20, 80, 10, 500}, {1e-15, 3e-15, 2e-15, 1e-15, 4e-15, 1e-15, 2e-15});
    const double elmore = longer.m_circuit->get_elmore_delay(longer.m_caps.back());
    // The arrays hold IRICE_MAX_ORDER values, which bounds the loop. Fewer poles than asked for
    // may come back, so the sums below run over the returned count.
    for (int asked = 1; asked <= IRICE_MAX_ORDER; ++asked) {
        SCOPED_TRACE(asked);
        int used = asked;
        longer.m_circuit->get_poles_and_residues(longer.m_caps.back(), used, poles, residues);
        ASSERT_GE(used, 1);
        ASSERT_LE(used, asked);
        // Around s = 0 a term k / (s - p) is -k / p - s k / p^2 - ..., so the sums give H(0) and
        // the first moment. For one pole -1 / tau with residue 1 / tau they are 1 and -tau, which
        // is why the Elmore delay is compared with -m1.
        double gain = 0, m1 = 0;
        for (int j = 0; j < used; ++j) {
            EXPECT_LT(poles[j], 0.0);
            gain -= residues[j] / poles[j];
            m1 -= residues[j] / (poles[j] * poles[j]);
        }
        expect_relative(gain, 1.0, 1e-9);
        expect_relative(-m1, elmore, 1e-9);
    }
    // The driving node follows the source: order 0.
    CIRCUIT c = new_circuit();
    iriceELEMENT* at_driver = c->add_capacitor(1, 1e-15);
    c->add_resistor(1, 2, 10.0);
    c->add_capacitor(2, 1e-15);
    c->set_driving_node(1);
    ASSERT_EQ(c->finish(), IRICE_OK);
    order = 3;
    c->get_poles_and_residues(at_driver, order, poles, residues);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(c->get_elmore_delay(at_driver), 0.0);
    // A net shorted into its driving node is one capacitance there.
    CIRCUIT single = new_circuit();
    // No resistor exists, and node numbers need not start at 1. With nothing behind a resistance,
    // the whole capacitance is reported as c2, and c1 and r are exactly zero.
    iriceELEMENT* only = single->add_capacitor(3, 2e-15);
    single->set_driving_node(3);
    ASSERT_EQ(single->finish(), IRICE_OK);
    double pc1, pc2, pr;
    single->get_pi_model(pc1, pc2, pr);
    EXPECT_EQ(pc1, 0.0);
    EXPECT_EQ(pc2, 2e-15);
    EXPECT_EQ(pr, 0.0);
    EXPECT_EQ(single->get_elmore_delay(only), 0.0);
    order = 2;
    single->get_poles_and_residues(only, order, poles, residues);
    EXPECT_EQ(order, 0);
}

TEST(IriceCircuit, NodesWithoutCapacitanceKeepTheSlowerModes) {
    // A source behind rd drives a node without capacitance, and from it a
    // square of four resistors r with c on the other three corners. By
    // symmetry the far corner sees the two-section ladder rd + r/2 to 2c,
    // r/2 to c: two real poles, the roots of
    // R1 R2 C1 C2 s^2 + (R1 C1 + R1 C2 + R2 C2) s + 1.
    const double rd = 500, r = 1000, c = 1e-13;
    CIRCUIT circuit = new_circuit();
    circuit->add_resistor(5, 1, rd);
    circuit->add_capacitor(1, 0.0);
    circuit->add_capacitor(2, c);
    circuit->add_capacitor(3, c);
    iriceELEMENT* far = circuit->add_capacitor(4, c);
    circuit->add_resistor(1, 2, r);
    circuit->add_resistor(1, 3, r);
    circuit->add_resistor(2, 4, r);
    circuit->add_resistor(3, 4, r);
    circuit->set_driving_node(5);
    ASSERT_EQ(circuit->finish(), IRICE_OK);
    // Corners 2 and 3 stay at the same voltage, so their resistors act in parallel. The values are
    // r1 = 1000, c1 = 2e-13, r2 = 500 and c2 = 1e-13, with poles at about -3.14e9 and -3.19e10.
    const double r1 = rd + r / 2, c1 = 2 * c, r2 = r / 2, c2 = c;
    const double a = r1 * r2 * c1 * c2, b = r1 * c1 + r1 * c2 + r2 * c2;
    const double disc = std::sqrt(b * b - 4 * a);
    int order = 3;
    double poles[IRICE_MAX_ORDER], residues[IRICE_MAX_ORDER];
    circuit->get_poles_and_residues(far, order, poles, residues);
    // A third pole is allowed: irice_project keeps the mode of a node without capacitance as a
    // very fast pole. The gain below sums over every returned pole, since that mode carries part
    // of the response.
    ASSERT_GE(order, 2);
    expect_relative(poles[0], (-b + disc) / (2 * a), 1e-6);
    expect_relative(poles[1], (-b - disc) / (2 * a), 1e-6);
    double gain = 0;
    for (int j = 0; j < order; ++j) gain -= residues[j] / poles[j];
    expect_relative(gain, 1.0, 1e-9);
}

TEST(IriceCircuit, CapacitorChangesAfterFinishReachLaterQueries) {
    LADDER l = ladder({100.0, 100.0}, {1e-15, 1e-15});
    // Querying before the change matters: a result kept from this first query would show up in the
    // second. The delay goes from 3e-13 to 100 * 4e-15 + 100 * 3e-15 = 7e-13.
    expect_relative(l.m_circuit->get_elmore_delay(l.m_caps[1]), 100.0 * 2e-15 + 100.0 * 1e-15, 1e-12);
    l.m_caps[1]->set_value(3e-15);
    expect_relative(l.m_circuit->get_elmore_delay(l.m_caps[1]), 100.0 * 4e-15 + 100.0 * 3e-15, 1e-12);
    double c1, c2, r;
    l.m_circuit->get_pi_model(c1, c2, r);
    expect_relative(c1 + c2, 4e-15, 1e-12);
}

TEST(IriceCircuit, CircuitsThatCannotBeFactorisedAreRefused) {
    struct CASE {
        const char* name;
        std::function<void(IRICE_CIRCUIT&)> build;
        std::string text;
    };
    const CASE cases[] = {
        {"no driving node", [](IRICE_CIRCUIT& c) { c.add_resistor(1, 2, 1.0); }, "no driving node"},
        {"floating capacitor",
         [](IRICE_CIRCUIT& c) {
             c.add_resistor(1, 2, 1.0);
             c.add_capacitor(3, 1e-15);
             c.set_driving_node(1);
         },
         "node 3 has no resistive path to the driving node 1"},
        {"floating island",
         [](IRICE_CIRCUIT& c) {
             // The island's capacitor is at node 5, yet the expected message names node 4, so a
             // node needs a path to the driver even when it has only a resistor.
             c.add_resistor(1, 2, 1.0);
             c.add_resistor(4, 5, 1.0);
             c.add_capacitor(5, 1e-15);
             c.set_driving_node(1);
         },
         "node 4 has no resistive path to the driving node 1"},
        {"open resistor",
         [](IRICE_CIRCUIT& c) {
             // An infinite resistance is accepted when added but makes no connection, so the
             // failure appears in finish() as a missing path.
             c.add_resistor(1, 2, std::numeric_limits<double>::infinity());
             c.add_capacitor(2, 1e-15);
             c.set_driving_node(1);
         },
         "node 2 has no resistive path to the driving node 1"},
        {"overflowing conductance",
         [](IRICE_CIRCUIT& c) {
             // 1e-320 is a subnormal number, greater than zero, so the resistor is accepted. Its
             // reciprocal exceeds the largest double and becomes infinite, which
             // irice_ldlt_factorise reports.
             c.add_resistor(1, 2, 1e-320);
             c.add_capacitor(2, 1e-15);
             c.set_driving_node(1);
         },
         "conductance matrix has a value that is not finite"},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.name);
        CIRCUIT c = new_circuit();
        k.build(*c);
        EXPECT_EQ(c->finish(), IRICE_LU_FAILURE);
        EXPECT_EQ(c->get_failure_text(), k.text);
        // A refused circuit must also reject queries. The temporary model lives until the end of
        // the full expression and gives the call an object to bind to.
        EXPECT_THROW(c->get_pi_model(*std::make_unique<KSPC_PI_MODEL>()), MSG_INTERNAL_ERROR_EXCEPTION);
    }
}

TEST(IriceCircuit, BadArgumentsAreInternalErrors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Declared outside the cases so that the foreign element stays alive while they run.
    CIRCUIT other = new_circuit();
    iriceELEMENT* foreign = other->add_capacitor(1, 1e-15);
    struct CASE {
        const char* name;
        std::function<void(IRICE_CIRCUIT&, iriceELEMENT*, iriceELEMENT*)> call;
        std::string text;
    };
    double p[6], k[6];
    const CASE cases[] = {
        {"node 0", [](IRICE_CIRCUIT& c, auto, auto) { c.add_capacitor(0, 1e-15); }, "node >= 1"},
        {"NaN resistance", [&](IRICE_CIRCUIT& c, auto, auto) { c.add_resistor(1, 3, nan); }, "ohms > 0.0"},
        {"resistor on one node", [](IRICE_CIRCUIT& c, auto, auto) { c.add_resistor(2, 2, 1.0); }, "node_a != node_b"},
        {"negative capacitance", [](IRICE_CIRCUIT&, auto, iriceELEMENT* cap) { cap->set_value(-1e-15); },
         "std::isfinite(value) && value >= 0.0"},
        {"query before finish", [](IRICE_CIRCUIT& c, auto, iriceELEMENT* cap) { c.get_elmore_delay(cap); },
         "the circuit is not finished"},
        {"building after finish",
         [](IRICE_CIRCUIT& c, auto, auto) {
             c.finish();
             c.add_resistor(2, 3, 1.0);
         },
         "the circuit is finished: its network is fixed"},
        {"foreign element",
         [&](IRICE_CIRCUIT& c, auto, auto) {
             c.finish();
             c.get_elmore_delay(foreign);
         },
         "element of this circuit"},
        {"order above the highest",
         [&](IRICE_CIRCUIT& c, auto, iriceELEMENT* cap) {
             c.finish();
             int order = IRICE_MAX_ORDER + 1;
             c.get_poles_and_residues(cap, order, p, k);
         },
         "order >= 1 && order <= IRICE_MAX_ORDER"},
    };
    // Each case gets a fresh circuit, because some of them call finish(), which fixes the network
    // for good.
    for (const CASE& item : cases) {
        SCOPED_TRACE(item.name);
        CIRCUIT c = new_circuit();
        c->add_resistor(1, 2, 10.0);
        iriceELEMENT* cap = c->add_capacitor(2, 1e-15);
        c->set_driving_node(1);
        try {
            item.call(*c, nullptr, cap);
            // Reached only when the call did not throw. The exact condition text is compared
            // below, so rewording a checked condition in the engine also means changing it here.
            ADD_FAILURE() << "no internal error";
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            EXPECT_EQ(e.get_condition_text(), item.text);
            EXPECT_EQ(e.get_module_tag(), "IRICE");
        }
    }
}

TEST(IriceCircuit, IndependentCircuitsRunOnSeveralThreads) {
    // Each thread builds and queries its own ladders; results equal the serial ones.
    auto run = [](int seed) {
        std::vector<double> out;
        for (int n = 0; n < 20; ++n) {
            std::vector<double> r, c;
            // The ladders have 50 to 69 sections. The remainders keep resistances within 10 to 106
            // ohms and capacitances within 1e-15 to 11e-15, and depend only on seed and i, so a
            // run can be repeated exactly.
            for (int i = 0; i < 50 + n; ++i) {
                r.push_back(10.0 + (seed * 7 + i * 13) % 97);
                c.push_back(1e-15 * (1 + (seed + i * 5) % 11));
            }
            LADDER l = ladder(r, c);
            out.push_back(l.m_circuit->get_elmore_delay(l.m_caps.back()));
            int order = 4;
            double p[4], k[4];
            l.m_circuit->get_poles_and_residues(l.m_caps.back(), order, p, k);
            out.push_back(p[0]);
        }
        return out;
    };
    constexpr int THREADS = 8;
    // parallel has its full size before any thread starts, so each thread assigns its own element
    // and the outer vector never reallocates.
    std::vector<std::vector<double>> serial, parallel(THREADS);
    for (int t = 0; t < THREADS; ++t) serial.push_back(run(t));
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    for (int t = 0; t < THREADS; ++t) threads.emplace_back([&, t] { parallel[t] = run(t); });
    for (std::thread& t : threads) t.join();
    // Compares the doubles exactly, without a tolerance: the same inputs must give the same bits
    // whether or not other circuits run at the same time.
    EXPECT_EQ(parallel, serial);
}

TEST(IriceCircuit, PrintListsElementsAndOutputs) {
    LADDER l = ladder({100.0}, {2e-15});
    l.m_circuit->observe(l.m_caps[0]);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    l.m_circuit->print(file);
    // A stream opened for update needs a reposition or flush between writing and reading; this
    // also moves back to the start.
    std::rewind(file);
    std::string text;
    // ch is an int so that EOF stays distinct from every byte value.
    for (int ch; (ch = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(ch));
    std::fclose(file);
    // The expected text fixes the format: resistors and capacitors are numbered separately, the
    // capacitor's second node is 0, and an observed element is listed by its node, 2.
    EXPECT_EQ(text, "* RC circuit: 2 elements, driving node 1\nR1 1 2 100\nC1 2 0 2e-15\n.observe 2\n");
}

}  // namespace
