// IRICE_CIRCUIT: the RC circuit engine behind interconnect delays. A circuit
// is a network of resistors between numbered nodes and capacitors from nodes
// to ground, driven at one node by an ideal voltage source; it answers, for
// any node, Elmore delays and reduced pole/residue transfer functions, and for
// the driving point, a pi model of the load the driver sees.
//
//     IRICE_CIRCUIT* c = IRICE_CIRCUIT::create_circuit();
//     c->add_resistor(1, 2, 100.0);                        // ohms
//     iriceELEMENT* load = c->add_capacitor(2, 1e-12);     // farads
//     c->set_driving_node(1);
//     c->observe(load);
//     if (c->finish() != IRICE_OK) ... c->get_failure_text() ...
//     double elmore = c->get_elmore_delay(load);           // 1e-10 s
//     delete c;
//
// Units are SI: ohms, farads, seconds. Nodes are numbered from 1 (ground has
// no number). Any network is accepted, trees and meshes alike: finish()
// builds the nodal conductance matrix G of the nodes other than the driving
// node and factorises it once (sparse LDL^T with a fill-reducing order). The
// transfer function to node i is H_i(s) = sum_k m_k[i] s^k with moments
// m_0 = 1 and m_k = -G^-1 C m_(k-1): each moment is one solve with the
// factor, so capacitor values may change after finish() (set_value) without
// refactorising. Moments are computed when a query needs them and kept until
// a capacitor changes.
//
// - Elmore delay at node i: -m_1[i].
// - Pi model of the driving point, from the first three moments of its
//   admittance Y(s) = y1 s + y2 s^2 + y3 s^3 + ... (y_k = sum_i C_i m_(k-1)[i]):
//   c1 = y2^2 / y3 behind r = -y3^2 / y2^3, and c2 = y1 - c1 at the driving
//   point; a network without resistance is c2 = y1 alone.
// - Poles and residues at a node, H(s) ~ sum_j k_j / (s - p_j): order 1 is
//   the single pole at the Elmore delay (it matches the node's first two
//   moments); order q >= 2 projects the network onto the span of its first q
//   moment vectors (the reduced G and C stay positive definite, so every pole
//   is real and negative: the model is stable), matching q moments at every
//   node. The order never exceeds the number of capacitors or
//   IRICE_MAX_ORDER, and comes down when the moment vectors are numerically
//   dependent.
//
// finish() refuses (IRICE_LU_FAILURE, with a text naming the node) a circuit
// whose matrix cannot be factorised: no driving node, a node with no
// resistive path to the driving node (a floating node or island), or values
// that overflow it. Queries on a circuit that is not finished, and bad
// arguments (node 0, a negative or NaN value, a foreign element), are
// internal errors with the module tag "IRICE".
//
// A circuit is used by one thread at a time (queries fill its moment cache);
// separate circuits share nothing and may be used from any number of threads.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/irice/irice_fwd.h"
#include "platform/kspc/kspc_values.h"

// Statuses of the engine's solvers; irice_status_name gives their names.
enum IRICE_STATUS : int {
    IRICE_OK = 0,
    IRICE_NO_RESULT = 1,
    IRICE_LU_FAILURE = 2,
    IRICE_MAX_ITERATIONS_REACHED = 3,
};
// "ok", "no_result", "lu_failure", "max_iterations_reached"; "unknown" otherwise.
const char* irice_status_name(int status);

// The highest order of a reduced pole/residue model.
constexpr int IRICE_MAX_ORDER = 5;

struct IRICE_LDLT;
struct IRICE_LDLT_DELETER {
    void operator()(IRICE_LDLT* factor) const;
};

// A resistor or a capacitor of a circuit, owned by it.
class iriceELEMENT {
  public:
    enum KIND { RESISTOR, CAPACITOR };

    KIND get_kind() const { return m_kind; }
    int get_node() const { return m_node; }
    // The second node of a resistor (0 for a capacitor: ground).
    int get_other_node() const { return m_other_node; }
    double get_value() const { return m_value; }
    // Changes a capacitor's value (farads, finite, not negative); later
    // queries use it. A resistor's value is fixed: the internal error
    // "resistor values are fixed".
    void set_value(double value);

  private:
    friend class IRICE_CIRCUIT;
    iriceELEMENT(IRICE_CIRCUIT* circuit, KIND kind, int node, int other_node, double value)
        : m_circuit(circuit), m_kind(kind), m_node(node), m_other_node(other_node), m_value(value) {}

    IRICE_CIRCUIT* m_circuit;
    KIND m_kind;
    int m_node;
    int m_other_node;
    double m_value;
};

class IRICE_CIRCUIT {
  public:
    // A new empty circuit, owned by the caller (delete frees it with its elements).
    static IRICE_CIRCUIT* create_circuit();
    ~IRICE_CIRCUIT();
    IRICE_CIRCUIT(const IRICE_CIRCUIT&) = delete;
    IRICE_CIRCUIT& operator=(const IRICE_CIRCUIT&) = delete;

    // Building; the network is fixed once finish() has run.
    void set_driving_node(int node);
    void add_resistor(int node_a, int node_b, double ohms);  // ohms > 0 (infinity: an open)
    iriceELEMENT* add_capacitor(int node, double farads);    // finite, not negative
    // Marks the element's node as an output (listed by print; any element may be queried).
    void observe(iriceELEMENT* element);
    // Builds and factorises the conductance matrix: IRICE_OK or IRICE_LU_FAILURE.
    int finish();
    const std::string& get_failure_text() const { return m_failure_text; }

    // Queries of a finished circuit.
    double get_elmore_delay(const iriceELEMENT* element);  // seconds
    void get_pi_model(double& c1, double& c2, double& r);  // farads, farads, ohms
    void get_pi_model(KSPC_PI_MODEL& model) {
        double c1 = 0.0, c2 = 0.0, r = 0.0;
        get_pi_model(c1, c2, r);
        model = {static_cast<float>(c1), static_cast<float>(c2), static_cast<float>(r)};
    }
    // The reduced transfer function to the element's node. `order` is the
    // order asked for (1 to IRICE_MAX_ORDER) and comes back as the order used
    // (0 when the node follows the source without delay: the driving node, or
    // no capacitance anywhere). `poles` and `residues` hold `order` entries,
    // dominant pole first (per second).
    void get_poles_and_residues(const iriceELEMENT* element, int& order, double* poles, double* residues);

    // A listing: one line per element, the driving node and the outputs.
    void print(std::FILE* file) const;

  private:
    friend class iriceELEMENT;
    IRICE_CIRCUIT();
    void check_building(int line) const;
    void check_finished(int line) const;
    void check_element(const iriceELEMENT* element, int line) const;
    // Makes m_moments hold at least `count` moments of the current capacitances.
    void ensure_moments(int count);
    // The moments at the element's node (the driving node: 1, 0, 0, ...).
    void node_moments(const iriceELEMENT* element, int count, double* out);

    std::deque<iriceELEMENT> m_elements;
    std::vector<const iriceELEMENT*> m_observed;
    int m_driving_node = 0;
    bool m_finished = false;
    int m_status = IRICE_OK;
    std::string m_failure_text;

    // Set by finish(): the unknown of each node number (-1: the driving node
    // or unused), and the factor of G.
    std::vector<int> m_unknown_of_node;
    int m_unknown_count = 0;
    std::unique_ptr<IRICE_LDLT, IRICE_LDLT_DELETER> m_factor;

    // Capacitance per unknown and at the driving node, and the moments of
    // that state; m_caps_valid is cleared when a capacitor changes.
    bool m_caps_valid = false;
    std::vector<double> m_cap;
    double m_driving_cap = 0.0;
    std::vector<std::vector<double>> m_moments;
};
