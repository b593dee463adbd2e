// RC circuits: building, the factorised conductance matrix, moments and the
// queries built on them (see irice_circuit.h).
#include "platform/irice/irice_circuit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/irice/irice_numerics_sys.h"
#include "platform/msg/msg_internal_error.h"

namespace {
constexpr const char* IRICE_MODULE = "IRICE";
constexpr const char* IRICE_UNIT = "platform/irice/irice_circuit";

// The reported line is that of the check itself, because __LINE__ expands where the macro is used.
// The do/while form makes it one statement, so it can stand unbraced under an if or a loop.
#define IRICE_CHECK(cond)                                                                   \
    do {                                                                                    \
        if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, IRICE_MODULE, IRICE_UNIT, __LINE__); \
    } while (0)
}  // namespace

const char* irice_status_name(int status) {
    switch (status) {
        case IRICE_OK:
            return "ok";
        case IRICE_NO_RESULT:
            return "no_result";
        case IRICE_LU_FAILURE:
            return "lu_failure";
        case IRICE_MAX_ITERATIONS_REACHED:
            return "max_iterations_reached";
        default:
            return "unknown";
    }
}

// A capacitance enters only the cached moments, so clearing m_caps_valid is enough: the next query
// rebuilds them with the factor finish() left. A resistance is part of that factor, which is why
// resistors are refused.
void iriceELEMENT::set_value(double value) {
    if (m_kind != CAPACITOR)
        MSG_INTERNAL_ERROR::report("resistor values are fixed", IRICE_MODULE, IRICE_UNIT, __LINE__);
    IRICE_CHECK(std::isfinite(value) && value >= 0.0);
    m_value = value;
    m_circuit->m_caps_valid = false;
}

IRICE_CIRCUIT::IRICE_CIRCUIT() = default;
IRICE_CIRCUIT::~IRICE_CIRCUIT() = default;

IRICE_CIRCUIT* IRICE_CIRCUIT::create_circuit() { return new IRICE_CIRCUIT(); }

void IRICE_CIRCUIT::check_building(int line) const {
    if (m_finished)
        MSG_INTERNAL_ERROR::report("the circuit is finished: its network is fixed", IRICE_MODULE, IRICE_UNIT, line);
}

// `line` is the caller's __LINE__, so the report points at the query. A circuit whose finish()
// failed also counts as finished, hence the second test, which passes on the reason for the
// failure.
void IRICE_CIRCUIT::check_finished(int line) const {
    if (!m_finished) MSG_INTERNAL_ERROR::report("the circuit is not finished", IRICE_MODULE, IRICE_UNIT, line);
    if (m_status != IRICE_OK)
        MSG_INTERNAL_ERROR::report("query on a circuit that failed to factorise: " + m_failure_text, IRICE_MODULE,
                                   IRICE_UNIT, line);
}

void IRICE_CIRCUIT::check_element(const iriceELEMENT* element, int line) const {
    if (element == nullptr || element->m_circuit != this)
        MSG_INTERNAL_ERROR::report("element of this circuit", IRICE_MODULE, IRICE_UNIT, line);
}

void IRICE_CIRCUIT::set_driving_node(int node) {
    check_building(__LINE__);
    IRICE_CHECK(node >= 1);
    m_driving_node = node;
}

void IRICE_CIRCUIT::add_resistor(int node_a, int node_b, double ohms) {
    check_building(__LINE__);
    IRICE_CHECK(node_a >= 1 && node_b >= 1);
    IRICE_CHECK(node_a != node_b);
    // NaN fails this comparison while infinity passes; finish() later leaves an infinite resistor
    // out of the matrix.
    IRICE_CHECK(ohms > 0.0);
    m_elements.push_back(iriceELEMENT(this, iriceELEMENT::RESISTOR, node_a, node_b, ohms));
}

iriceELEMENT* IRICE_CIRCUIT::add_capacitor(int node, double farads) {
    check_building(__LINE__);
    IRICE_CHECK(node >= 1);
    IRICE_CHECK(std::isfinite(farads) && farads >= 0.0);
    m_elements.push_back(iriceELEMENT(this, iriceELEMENT::CAPACITOR, node, 0, farads));
    // The pointer stays valid while more elements are added, since push_back on a deque does not
    // move existing elements. A vector would leave callers and m_observed with dangling pointers.
    return &m_elements.back();
}

// Allowed after finish() as well, because the marks do not affect the network. An element marked
// twice is listed twice.
void IRICE_CIRCUIT::observe(iriceELEMENT* element) {
    check_element(element, __LINE__);
    m_observed.push_back(element);
}

// Numbers the unknowns, assembles G and factorises it. m_finished is set before anything can fail,
// so a failed circuit can be neither extended nor finished again: the caller has to build a new
// one.
int IRICE_CIRCUIT::finish() {
    check_building(__LINE__);
    m_finished = true;
    auto fail = [&](std::string text) {
        m_status = IRICE_LU_FAILURE;
        m_failure_text = std::move(text);
        return m_status;
    };
    if (m_driving_node == 0) return fail("no driving node");

    int max_node = m_driving_node;
    for (const iriceELEMENT& e : m_elements) max_node = std::max({max_node, e.m_node, e.m_other_node});
    // Resistive adjacency (an open resistor connects nothing), then every used
    // node must be reachable from the driving node, or G is singular.
    std::vector<std::vector<int>> adjacent(max_node + 1);
    std::vector<char> used(max_node + 1, 0);
    for (const iriceELEMENT& e : m_elements) {
        // A capacitor's other node is ground, so only its own node is marked. An open resistor
        // marks both ends as used without joining them, so a node attached only through open
        // resistors is refused below.
        used[e.m_node] = 1;
        if (e.m_kind == iriceELEMENT::RESISTOR) {
            used[e.m_other_node] = 1;
            if (std::isfinite(e.m_value)) {
                adjacent[e.m_node].push_back(e.m_other_node);
                adjacent[e.m_other_node].push_back(e.m_node);
            }
        }
    }
    std::vector<char> reached(max_node + 1, 0);
    // An explicit stack keeps a long resistor chain from recursing deeply. Nodes are marked when
    // pushed, so each enters the stack at most once and loops in a mesh end.
    std::vector<int> stack{m_driving_node};
    reached[m_driving_node] = 1;
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        for (int m : adjacent[n]) {
            if (!reached[m]) {
                reached[m] = 1;
                stack.push_back(m);
            }
        }
    }
    // Gaps in the node numbers add no unknowns. With driving node 1 and elements on nodes 1, 2 and
    // 5, node 2 becomes unknown 0, node 5 becomes unknown 1, and nodes 3 and 4 keep -1.
    m_unknown_of_node.assign(max_node + 1, -1);
    m_unknown_count = 0;
    for (int n = 1; n <= max_node; ++n) {
        if (!used[n] || n == m_driving_node) continue;
        if (!reached[n]) {
            char text[128];
            std::snprintf(text, sizeof(text), "node %d has no resistive path to the driving node %d", n,
                          m_driving_node);
            return fail(text);
        }
        m_unknown_of_node[n] = m_unknown_count++;
    }

    // The driving node has no row, so a resistor to it adds only its conductance to the other
    // end's diagonal: 100 ohms between driving node 1 and node 2 gives the single entry {0, 0,
    // 0.01}. Resistors sharing a node push separate entries for the same position, and G is the
    // sum of them.
    std::vector<IRICE_TRIPLET> entries;
    for (const iriceELEMENT& e : m_elements) {
        if (e.m_kind != iriceELEMENT::RESISTOR || !std::isfinite(e.m_value)) continue;
        const double g = 1.0 / e.m_value;
        const int a = m_unknown_of_node[e.m_node];
        const int b = m_unknown_of_node[e.m_other_node];
        if (a >= 0) entries.push_back({a, a, g});
        if (b >= 0) entries.push_back({b, b, g});
        if (a >= 0 && b >= 0) {
            entries.push_back({a, b, -g});
            entries.push_back({b, a, -g});
        }
    }
    // A net shorted into its driving node has nothing to factorise.
    if (m_unknown_count > 0) {
        std::string failure;
        m_factor = irice_ldlt_factorise(m_unknown_count, entries, failure);
        if (!m_factor) return fail(failure);
    }
    m_caps_valid = false;
    return IRICE_OK;
}

void IRICE_CIRCUIT::ensure_moments(int count) {
    if (!m_caps_valid) {
        m_cap.assign(m_unknown_count, 0.0);
        m_driving_cap = 0.0;
        for (const iriceELEMENT& e : m_elements) {
            if (e.m_kind != iriceELEMENT::CAPACITOR) continue;
            // Capacitance at the driving node is kept apart: an ideal source charges it without
            // delay, so it takes no part in the moments and counts only in the pi model's y1.
            const int u = m_unknown_of_node[e.m_node];
            (u >= 0 ? m_cap[u] : m_driving_cap) += e.m_value;
        }
        m_moments.assign(1, std::vector<double>(m_unknown_count, 1.0));
        m_caps_valid = true;
    }
    while (static_cast<int>(m_moments.size()) < count) {
        // One step of the recurrence: scale the last moment by -C, then solve with G in place. For
        // 100 ohms into 1e-12 F, the right-hand side is -1e-12 and G is 0.01, so m_1 is -1e-10.
        std::vector<double> next(m_moments.back());
        for (int i = 0; i < m_unknown_count; ++i) next[i] *= -m_cap[i];
        if (m_unknown_count > 0) irice_ldlt_solve(*m_factor, next);
        m_moments.push_back(std::move(next));
    }
}

void IRICE_CIRCUIT::node_moments(const iriceELEMENT* element, int count, double* out) {
    ensure_moments(count);
    const int u = m_unknown_of_node[element->m_node];
    for (int k = 0; k < count; ++k) out[k] = u >= 0 ? m_moments[k][u] : (k == 0 ? 1.0 : 0.0);
}

double IRICE_CIRCUIT::get_elmore_delay(const iriceELEMENT* element) {
    check_finished(__LINE__);
    check_element(element, __LINE__);
    double m[2];
    node_moments(element, 2, m);
    return -m[1];
}

void IRICE_CIRCUIT::get_pi_model(double& c1, double& c2, double& r) {
    check_finished(__LINE__);
    ensure_moments(3);
    double y1 = m_driving_cap, y2 = 0.0, y3 = 0.0;
    for (int i = 0; i < m_unknown_count; ++i) {
        y1 += m_cap[i];
        y2 += m_cap[i] * m_moments[1][i];
        y3 += m_cap[i] * m_moments[2][i];
    }
    // The negated comparisons also catch NaN. Without resistance in front of any capacitance y2
    // and y3 are zero, and the formulas below would divide by zero.
    if (!(y2 < 0.0) || !(y3 > 0.0)) {
        c1 = 0.0;
        c2 = y1;
        r = 0.0;
        return;
    }
    // For 100 ohms into 1e-12 F, y1 = 1e-12, y2 = -1e-22 and y3 = 1e-32. That gives c1 = 1e-44 /
    // 1e-32 = 1e-12, r = 1e-64 / 1e-66 = 100 and c2 = 0, which is the circuit itself.
    c1 = y2 * y2 / y3;
    r = -y3 * y3 / (y2 * y2 * y2);
    c2 = y1 - c1;
}

void IRICE_CIRCUIT::get_poles_and_residues(const iriceELEMENT* element, int& order, double* poles, double* residues) {
    check_finished(__LINE__);
    check_element(element, __LINE__);
    IRICE_CHECK(order >= 1 && order <= IRICE_MAX_ORDER);
    IRICE_CHECK(poles != nullptr && residues != nullptr);
    // Brings m_cap up to date before it is counted; a set_value() since the last query leaves it
    // stale.
    ensure_moments(1);
    const int capacitors =
        static_cast<int>(std::count_if(m_cap.begin(), m_cap.end(), [](double c) { return c > 0.0; }));
    // The limit counts nodes with capacitance, not capacitor elements: two capacitors on one node
    // count once, and those on the driving node not at all.
    const int max_order = std::min(order, capacitors);
    if (max_order == 0) {
        order = 0;
        return;
    }
    const int u = m_unknown_of_node[element->m_node];
    double m[2];
    node_moments(element, 2, m);
    if (u < 0 || !(m[1] < 0.0)) {
        order = 0;  // the node follows the source
        return;
    }
    if (max_order >= 2) {
        // m_factor exists here, since a positive entry in m_cap means there is at least one
        // unknown. A result below 2 falls through, and the single pole overwrites whatever was
        // written.
        order = irice_project(*m_factor, m_cap, u, max_order, poles, residues);
        if (order >= 2) return;
    }
    // One pole at the Elmore delay matches the node's first two moments.
    poles[0] = 1.0 / m[1];
    // The residue is minus the pole, which makes the gain at s = 0 equal to 1. With m_1 = -1e-10
    // the pole is -1e10 and the residue 1e10.
    residues[0] = -1.0 / m[1];
    order = 1;
}

void IRICE_CIRCUIT::print(std::FILE* file) const {
    // Has no finished check, so a circuit can be listed while it is being built or after a
    // failure. Resistors and capacitors are numbered separately, in the order added.
    std::fprintf(file, "* RC circuit: %zu elements, driving node %d\n", m_elements.size(), m_driving_node);
    int r = 0, c = 0;
    for (const iriceELEMENT& e : m_elements) {
        if (e.m_kind == iriceELEMENT::RESISTOR)
            std::fprintf(file, "R%d %d %d %.9g\n", ++r, e.m_node, e.m_other_node, e.m_value);
        else
            std::fprintf(file, "C%d %d 0 %.9g\n", ++c, e.m_node, e.m_value);
    }
    for (const iriceELEMENT* e : m_observed) std::fprintf(file, ".observe %d\n", e->m_node);
    if (m_finished && m_status != IRICE_OK) std::fprintf(file, "* not factorised: %s\n", m_failure_text.c_str());
}
