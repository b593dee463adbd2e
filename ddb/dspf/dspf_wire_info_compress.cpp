// The fingerprints of the delay-based compression: for each circuit, the
// delays of its loads from each driver at 0 and 100 degrees and the pi model
// each driver sees, computed with the RC circuit engine.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "platform/cfg/cfg.h"
#include "platform/irice/irice_circuit.h"
#include "platform/mem/mem_initializer.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_wire_info"

namespace {

MEM_INITIALIZER s_mem_initializer("DSPF");

// The engine numbers nodes from 1; RC-data node k is engine node k + 1.
int engine_node(int node) { return node + 1; }

// The nodes joined to `driver` by resistors (an infinite resistance is an
// open and joins nothing). Only these go to the engine, which refuses a
// node it cannot reach from the driving node; the others follow no signal.
std::vector<char> nodes_reached_from(int driver, std::vector<KSPC_RESISTOR> const& resistors, int n) {
    std::vector<std::vector<int>> adjacent(static_cast<std::size_t>(n));
    for (KSPC_RESISTOR const& r : resistors) {
        if (!std::isfinite(r.m_value)) continue;
        adjacent[static_cast<std::size_t>(r.m_node_1)].push_back(r.m_node_2);
        adjacent[static_cast<std::size_t>(r.m_node_2)].push_back(r.m_node_1);
    }
    std::vector<char> reached(static_cast<std::size_t>(n), 0);
    std::vector<int> stack{driver};
    reached[static_cast<std::size_t>(driver)] = 1;
    while (!stack.empty()) {
        int const at = stack.back();
        stack.pop_back();
        for (int next : adjacent[static_cast<std::size_t>(at)]) {
            if (reached[static_cast<std::size_t>(next)] != 0) continue;
            reached[static_cast<std::size_t>(next)] = 1;
            stack.push_back(next);
        }
    }
    return reached;
}

}  // namespace

int dspf_rc_compression_order() {
    return std::clamp(cfg_get_int_value("dspf_rc_compression_order", 1), 1, IRICE_MAX_ORDER);
}

void get_fanout_delays_for_circuit(std::vector<double>& out, DSPF_CIRCUIT const& circuit, DSPF_RC_DATA const& rc_data,
                                   DSPF_WIRE_INFO const& db, std::vector<double> const& load_caps,
                                   std::vector<double> const& extra_caps, double tolerance) {
    out.clear();
    int const num_drivers = static_cast<int>(circuit.get_num_drivers());
    if (num_drivers <= 0) return;
    int const order = dspf_rc_compression_order();
    double const default_load_cap = 1e-12 * cfg_get_double_value("dspf_rc_compression_default_load_cap_pf", 0.005);
    double const scale = tolerance / cfg_get_double_value("dspf_rc_ratio_tolerance", 0.1);
    int const n = rc_data.m_number_of_nodes;
    int const num_loads =
        static_cast<int>(circuit.get_num_dygr_matched_loads() + circuit.get_num_non_dygr_matched_loads());
    bool const loaded = !load_caps.empty();
    DSPF_CHECK(!loaded || (load_caps.size() == static_cast<std::size_t>(num_loads) &&
                           extra_caps.size() == static_cast<std::size_t>(num_loads)),
               "load_caps.size() == num_loads && extra_caps.size() == num_loads");
    float const* capacitors = rc_data.capacitors();
    auto check_node = [n](int node) { DSPF_CHECK(node >= 0 && node < n, "node < elems.size()"); };

    std::vector<int> load_nodes(static_cast<std::size_t>(num_loads));
    for (int i = 0; i < num_loads; ++i) {
        load_nodes[static_cast<std::size_t>(i)] = circuit.get_load_circuit_node_and_switch_model(i).first;
        if (load_nodes[static_cast<std::size_t>(i)] != -1) check_node(load_nodes[static_cast<std::size_t>(i)]);
    }

    for (int d = 0; d < num_drivers; ++d) {
        int const driver = circuit.get_driver_circuit_node_and_switch_model(d).first;
        check_node(driver);
        for (int temperature : {0, 100}) {
            std::vector<KSPC_RESISTOR> const resistors = db.get_resistors(rc_data, temperature);
            for (KSPC_RESISTOR const& r : resistors) {
                check_node(r.m_node_1);
                check_node(r.m_node_2);
            }
            std::vector<char> const reached = nodes_reached_from(driver, resistors, n);
            std::unique_ptr<IRICE_CIRCUIT> engine(IRICE_CIRCUIT::create_circuit());
            engine->set_driving_node(engine_node(driver));
            for (KSPC_RESISTOR const& r : resistors) {
                if (reached[static_cast<std::size_t>(r.m_node_1)] == 0) continue;
                engine->add_resistor(engine_node(r.m_node_1), engine_node(r.m_node_2), r.m_value);
            }
            for (int k = 1; k < n; ++k) {
                if (reached[static_cast<std::size_t>(k)] != 0) engine->add_capacitor(engine_node(k), capacitors[k]);
            }
            std::vector<iriceELEMENT*> elems(static_cast<std::size_t>(n), nullptr);
            std::vector<double> lc(static_cast<std::size_t>(n), 0.0);
            for (int i = 0; i < num_loads; ++i) {
                int const node = load_nodes[static_cast<std::size_t>(i)];
                // A load the driver cannot reach is measured as no delay.
                if (node == -1 || reached[static_cast<std::size_t>(node)] == 0) continue;
                iriceELEMENT*& elem = elems[static_cast<std::size_t>(node)];
                if (elem == nullptr) elem = engine->add_capacitor(engine_node(node), 0.0);
                engine->observe(elem);
                if (loaded) {
                    lc[static_cast<std::size_t>(node)] += load_caps[static_cast<std::size_t>(i)];
                } else {
                    lc[static_cast<std::size_t>(node)] = default_load_cap;
                }
            }
            if (engine->finish() != IRICE_OK) DSPF_FAIL(engine->get_failure_text().c_str());
            for (int k = 0; k < n; ++k) {
                if (elems[static_cast<std::size_t>(k)] != nullptr)
                    elems[static_cast<std::size_t>(k)]->set_value(lc[static_cast<std::size_t>(k)]);
            }
            for (int i = 0; i < num_loads; ++i) {
                int const node = load_nodes[static_cast<std::size_t>(i)];
                if (node == -1) continue;
                iriceELEMENT* elem = elems[static_cast<std::size_t>(node)];
                int count = 0;
                if (elem != nullptr) {
                    if (loaded)
                        elem->set_value(extra_caps[static_cast<std::size_t>(i)] + lc[static_cast<std::size_t>(node)]);
                    double poles[IRICE_MAX_ORDER] = {};
                    double residues[IRICE_MAX_ORDER] = {};
                    count = order;
                    engine->get_poles_and_residues(elem, count, poles, residues);
                    count = std::clamp(count, 0, order);
                    // Term k's share of the node's Elmore delay: r / p^2.
                    for (int k = 0; k < count; ++k) out.push_back(residues[k] / (poles[k] * poles[k]));
                    if (loaded) elem->set_value(lc[static_cast<std::size_t>(node)]);
                }
                for (int k = count; k < order; ++k) out.push_back(0.0);
            }
            double c1 = 0.0, c2 = 0.0, r = 0.0;
            engine->get_pi_model(c1, c2, r);
            out.push_back(r * c1);
            out.push_back(r * c2);
            out.push_back(std::log(std::max(c1, 1e-15)) * scale);
            out.push_back(std::log(std::max(r, 0.1)) * scale);
        }
    }
}
