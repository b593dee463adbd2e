// Creating the nets of a corner and building them from their wire builders.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_tool_reporting.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

// Turns the pin list and the parasitic wire builders of a corner into nets with pi models and
// Elmore values. generate_nets must run first: it makes one net per net id and sums its pin
// capacitances, and the builders' net ids then index those nets. generate_detailed_nets gathers
// the builders by net, merges those that share one, and has build_net write the RC network and
// size the net's template before calculate_parameters fills it. A net without a builder gets
// endpoints only. Derived values beyond the calculation's bounds stop the build.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_nets"

namespace {

// Read once at program start. When on, build_net gives each net it builds the full endpoint by
// endpoint matrix instead of the smaller driver by receiver one.
const bool s_disable_net_memory_optimization = cfg_is_on("dcalc_disable_net_memory_optimization", false);
const bool s_enable_reporting = cfg_is_on("dcalc_enable_reporting", false);
// In picoseconds, while Elmore values are in nanoseconds: calculate_parameters multiplies it by
// 0.001 before comparing.
CFG_INI_INT s_minimum_elmore_delay_for_high_accuracy_ps("minimum_elmore_delay_for_high_accuracy_net_annotation_ps", 1);

bool valid(float value) { return DCALC_TIMING_DATA<float>::is_valid(value); }

const DCALC_TIMING_PIN_HANDLE* existing_pin(const DCALC_TIMING_MODULES* modules, std::int32_t pin) {
    if (!modules->pin_exists(DCALC_PORT_ID(pin))) DCALC_FAIL("pin_exists(id)");
    return modules->get_pin_instance(DCALC_PORT_ID(pin));
}

// Whether two capacitances differ by more than 1e-5 relative to the binary
// magnitude of the larger.
bool totals_differ(double declared, double summed) {
    // frexp gives an exponent e with 2^e above the larger magnitude by at most a factor of two, so
    // the tolerance moves in powers of two. For a larger value of 3, e is 2 and the tolerance
    // 4e-5: 3 against 2.99997 agrees, 3 against 2.99995 differs.
    const double larger = std::fabs(declared) > std::fabs(summed) ? declared : summed;
    int e = 0;
    std::frexp(larger, &e);
    const double tolerance = 1e-5 * std::ldexp(1.0, e);
    return declared - summed > tolerance || declared - summed < -tolerance;
}

// The first of a built net's derived values (its total pin load, the pi
// models and Elmore delays of its drivers) beyond the bounds of the
// calculation, as the model's archive would refuse it; "" when none is.
std::string beyond_bounds(const DCALC_TIMING_NET_TEMPLATE& t) {
    std::string text;
    // Keeps the first finding only. Entries that hold the invalid marker are skipped, since they
    // carry no value to bound.
    const auto check = [&text](float value, const char* what, const char* unit) {
        if (!text.empty() || !valid(value) || dcalc_within_bounds(value)) return;
        text = ZOLTRA::fmt_sprintf("%s of %.9g %s, beyond 1e9 %s (%s)", what, static_cast<double>(value), unit, unit,
                                   DCALC_BOUNDS_TEXT);
    };
    for (int k = 0; k < 4; ++k) check(t.m_total_pin_cap[k], "a total pin capacitance", "pF");
    for (const DCALC_PI_MODEL_DATA& pi : t.m_pi_model_params) {
        for (int k = 0; k < 4; ++k) {
            check(pi[k].C1, "a pi-model capacitance", "pF");
            check(pi[k].C2, "a pi-model capacitance", "pF");
            check(pi[k].R, "a pi-model resistance", "kOhm");
        }
    }
    for (const auto& weights : t.m_elmore_values.m_edge_weights) {
        for (int k = 0; k < 4; ++k) check(weights[k], "an Elmore delay", "ns");
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------- nets
void DCALC_TIMING_NET::add_pin(const DCALC_PER_CORNER_TIMING_MODULES* pcm, const DCALC_TIMING_PIN_HANDLE* pin) {
    // The node stays illegal until build_net finds the pin in the wire builder.
    m_net_details->m_pins.push_back(pin->m_pin_inst_id.get_int_data(), DCALC_TIMING_NET_NODE_ILLEGAL_ID);
    DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> cap;
    pcm->get_pin_cap(pin->m_pin_inst_id, cap);
    bool finite = true;
    // One infinite or undefined entry would spoil the net's running total for good, so all four
    // are tested before the sum is touched.
    for (int k = 0; k < 4; ++k) finite = finite && std::isfinite(cap[k]);
    DCALC_CHECK(cap.all_transitions_are_valid() && finite, "pin_cap.all_transitions_are_valid()");
    m_template->m_total_pin_cap += cap;
}

// True as soon as one pin has two or more moded capacitances or is a CCS receiver in some mode.
// calculate_parameters stores the answer as m_is_moded_net, which can send get_elmore_value to the
// netlist's cache instead of the template. A net without details counts as not moded.
bool DCALC_TIMING_NET::check_total_net_permutations_with_modes_for_runtime_build(
    const DCALC_PER_CORNER_TIMING_MODULES* pcm) const {
    if (!m_net_details) return false;
    for (const auto& [pin, node] : m_net_details->m_pins) {
        if (pcm->get_pin_moded_cap_count(DCALC_PORT_ID(pin)) >= 2 ||
            pcm->is_pin_ccs_receiver_in_any_mode(DCALC_PORT_ID(pin))) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- net manager
void DCALC_TIMING_NET_MANAGER::generate_nets(const DCALC_TIMING_MODULES* modules,
                                             const DCALC_PER_CORNER_TIMING_MODULES* pcm) {
    DCALC_CHECK(m_nets.empty(), "DCALC_TIMING_NET_MANAGER has already been initialized!");
    m_nets.resize(static_cast<std::size_t>(modules->get_num_net_ids()));
    for (DCALC_TIMING_NET& net : m_nets) {
        m_net_templates.push_back(std::make_unique<DCALC_TIMING_NET_TEMPLATE>());
        // m_net_templates owns the template and the net holds a bare pointer to it; the pointer
        // stays good when the vector grows because each template has its own allocation.
        net.m_template = m_net_templates.back().get();
        net.m_template->m_total_pin_cap = ZERO_CAPACITANCE;
        net.m_net_details = std::make_unique<DCALC_TIMING_NET_DETAILS>();
    }
    for (int p = 0; p < modules->get_num_pin_instances(); ++p) {
        const DCALC_TIMING_PIN_HANDLE* pin = modules->get_pin_instance(DCALC_PORT_ID(p));
        // A pin connected to no net is allowed and left out; any other id outside the net list
        // fails before it can index m_nets.
        if (pin->m_net_id == DCALC_TIMING_NET_ILLEGAL_ID) continue;
        DCALC_CHECK(pin->m_net_id >= 0 && pin->m_net_id < static_cast<int>(m_nets.size()),
                    "net_id.get_int_data() < m_nets.size()");
        m_nets[pin->m_net_id].add_pin(pcm, pin);
    }
}

void DCALC_TIMING_NET_MANAGER::generate_detailed_nets(const DCALC_PER_CORNER_TIMING_MODULES* pcm) {
    const DCALC_TIMING_MODULES* modules = pcm->get_timing_modules();
    std::vector<std::vector<DCALC_TIMING_WIRE_BUILDER*>> builders(m_nets.size());
    std::vector<const std::string*> names(m_nets.size(), nullptr);
    for (auto& [net_name, builder] : m_net_builders) {
        const std::int32_t id = builder.get_net_id();
        // A section without a valid net id is dropped with an optional warning rather than failing
        // the run. The test also guards the indexing by id below.
        if (!is_valid_net_id(id)) {
            if (print_build_time_warnings()) {
                std::printf("[WARNING] D_NET %s is ignored (probably dangling net)!\n", net_name.c_str());
            }
            continue;
        }
        builders[id].push_back(&builder);
        if (names[id] == nullptr) names[id] = &net_name;
    }
    for (std::size_t i = 0; i < m_nets.size(); ++i) {
        DCALC_TIMING_NET& net = m_nets[i];
        const int id = static_cast<int>(i);
        if (builders[i].empty()) {
            DCALC_CHECK(net.m_net_details, "m_net_details");
            // Without parasitics there is no network to solve: the net only records its boundary
            // pins, and its template gets no pi models. get_effective_net_cap then falls back to
            // the total pin capacitance.
            for (const auto& [pin, node] : net.m_net_details->m_pins) {
                if (existing_pin(modules, pin)->is_at_net_boundary(modules)) net.m_endpoint_pins.push_back(pin);
            }
            continue;
        }
        DCALC_TIMING_WIRE_BUILDER* primary = builders[i].front();
        DCALC_CHECK(primary->get_net_id() == id, "primary_net_builder->get_net_id() == DCALC_TIMING_NET_ID(i)");
        for (std::size_t b = 1; b < builders[i].size(); ++b) {
            DCALC_CHECK(builders[i][b]->get_net_id() == id,
                        "secondary_net_builder->get_net_id() == DCALC_TIMING_NET_ID(i)");
            // Merging has to be finished before build_net, which sees only the primary builder's
            // nodes, edges and declared total.
            primary->add_rc_network(*builders[i][b]);
        }
        primary->build_net(pcm, net);
        // What the build derives from values within the bounds may lie
        // beyond them (resistors in series, a resistance times a
        // capacitance): refused here, naming the net, rather than by the
        // model's archive at save_model or install_model.
        if (const std::string beyond = beyond_bounds(*net.m_template); !beyond.empty()) {
            throw DCALC_SPEF_CONTENT_ERROR("net " + *names[i] + " of the parasitics gives " + beyond);
        }
    }
    template_nets();
}

// ---------------------------------------------------------------- building
void DCALC_TIMING_WIRE_BUILDER::build_net(const DCALC_PER_CORNER_TIMING_MODULES* pcm, DCALC_TIMING_NET& net) {
    const DCALC_TIMING_MODULES* modules = pcm->get_timing_modules();
    DCALC_CHECK(!m_nodes.empty(), "has_rc_info()");
    // The calls below depend on their order: each takes the sets as the one before left them, and
    // stray pins and leftovers are judged against the primary set chosen by
    // connect_disjoint_networks.
    DCALC_DISJOINT_SETS sets(static_cast<int>(m_nodes.size()));
    get_connected_nodes(sets);
    const int primary = connect_disjoint_networks(modules, sets);
    DCALC_CHECK(primary != DCALC_DISJOINT_SETS::ILLEGAL_SET_ID,
                "primary_node_set != DCALC_DISJOINT_SETS::ILLEGAL_SET_ID");
    DCALC_CHECK(net.m_net_details, "m_net_details");
    DCALC_TIMING_NET_DETAILS& details = *net.m_net_details;

    std::vector<DCALC_PORT_ID> unattached;
    // Pins of the net that have no node in the parasitics. They are handed to
    // connect_disjoint_pins, and the endpoint loop further down relies on it: a boundary pin still
    // without a node there fails the build.
    for (const auto& [pin, node] : details.m_pins) {
        if (m_pin_inst_id_to_node_id.find(pin) == m_pin_inst_id_to_node_id.end()) unattached.emplace_back(pin);
    }
    const int attached = connect_disjoint_pins(modules, unattached, sets, primary);
    if (attached >= 1 && s_enable_reporting) {
        std::string top_level, driver;
        for (const auto& [pin, node] : details.m_pins) {
            const DCALC_TIMING_PIN_HANDLE* handle = existing_pin(modules, pin);
            if (handle->is_top_level_io_pin(modules)) top_level = modules->get_pin_inst_str(DCALC_PORT_ID(pin));
            if (handle->is_signal_driver(modules)) driver = modules->get_pin_inst_str(DCALC_PORT_ID(pin));
        }
        DCALC_TOOL_REPORTING::get_instance().add_entry(
            "PARASITICS", DCALC_REPORTING_MSG_INCOMPLETE_NET_ANNOTATION,
            {ZOLTRA::fmt_sprintf("%d", m_net_id), top_level.empty() ? "" : top_level + " (top level)",
             driver.empty() ? "" : driver + " (driver)"});
    }
    find_disjoint_elements(sets, primary);
    if (!m_disjoint_nodes.empty() || !m_disjoint_edges.empty()) {
        DCALC_CHECK(m_disjoint_nodes.size() < m_nodes.size(), "m_disjoint_nodes.size() < m_nodes.size()");
        if (print_build_time_warnings()) {
            std::printf(
                "[WARNING] Net #%d has %d/%d capacitors and %d/%d resistors that are disjoint from the main RC "
                "network!\n",
                m_net_id, static_cast<int>(m_disjoint_nodes.size()), static_cast<int>(m_nodes.size()),
                static_cast<int>(m_disjoint_edges.size()), static_cast<int>(m_edges.size()));
        }
    }

    details.m_nodes.clear();
    for (const DCALC_CAPACITANCE_PF c : m_nodes) details.m_nodes.push_back({c});
    details.m_edges.clear();
    for (const RESISTOR& r : m_edges) details.m_edges.push_back({{r.node1, r.node2}, r.resistance});
    DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> summed = ZERO_CAPACITANCE;
    for (int i = 0; i < static_cast<int>(m_nodes.size()); ++i) {
        if (m_disjoint_nodes.contains(i)) {
            // A disjoint element keeps its slot and is only marked invalid. Removing it would
            // shift the node numbers that the edges and the pins refer to.
            details.m_nodes[i].m_capacitance = DCALC_TIMING_DATA_INVALID_VALUE;
        } else {
            summed += DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>(m_nodes[i]);
        }
    }
    for (int j = 0; j < static_cast<int>(m_edges.size()); ++j) {
        if (m_disjoint_edges.contains(j)) details.m_edges[j].m_resistance = DCALC_TIMING_DATA_INVALID_VALUE;
    }

    // The declared total (the parasitic file's total of every instance of
    // the net, summed when builders merged) against the sum of the network.
    const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> declared(m_total_capacitance);
    for (int k = 0; k < 4; ++k) {
        // A mismatch is only reported, once per net: the build goes on with the network's own
        // capacitances.
        if (!totals_differ(declared[k], summed[k])) continue;
        if (print_build_time_warnings()) {
            std::printf("[WARNING] Net #%d has inconsistent total capacitance: *D_NET = %s and *CAP = %s:\n", m_net_id,
                        declared.to_string().c_str(), summed.to_string().c_str());
            for (const auto& [name, node] : get_node_names()) {
                std::printf("\t%s %s\n", name.c_str(),
                            DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>(m_nodes[node]).to_string().c_str());
            }
        }
        break;
    }

    // Endpoints: the boundary pins, each on its node.
    std::vector<std::int32_t> endpoints;
    bool ccs_receiver = false;
    for (auto& [pin, node] : details.m_pins) {
        const DCALC_TIMING_PIN_HANDLE* handle = existing_pin(modules, pin);
        const auto pair = m_pin_inst_id_to_node_id.find(pin);
        const bool at_boundary = handle->is_at_net_boundary(modules);
        if (pair != m_pin_inst_id_to_node_id.end()) {
            const int n = pair->second;
            DCALC_CHECK(n >= 0 && n < static_cast<int>(details.m_nodes.size()),
                        "node_id >= 0 && node_id < (int) net.m_net_details->m_nodes.size()");
            node = n;
            if (at_boundary) {
                endpoints.push_back(pin);
                ccs_receiver = ccs_receiver || pcm->is_pin_ccs_receiver_in_any_mode(DCALC_PORT_ID(pin));
            }
        } else {
            // Only a pin away from the net boundary may lack a node; it keeps the illegal node id
            // and takes no part in the matrix.
            DCALC_CHECK(!at_boundary, "!is_endpoint_pin");
        }
    }

    // The Elmore matrix: drivers x receivers, or every endpoint both ways.
    DCALC_TIMING_NET_TEMPLATE& tmpl = *net.m_template;
    const int family = static_cast<int>(modules->get_family());
    net.m_endpoint_pins.clear();
    int rows = 0, columns = 0, offset = 0;
    // These nets get a square matrix: each endpoint is a row and a column, in pin order with
    // offset 0. One CCS receiver on the boundary is enough to choose it.
    if (family == 15 || family == 50 || s_disable_net_memory_optimization || ccs_receiver) {
        for (const std::int32_t pin : endpoints) net.m_endpoint_pins.push_back(pin);
        rows = columns = static_cast<int>(endpoints.size());
    } else {
        // Endpoints are sorted so that rows are the leading pins and columns a contiguous run,
        // which lets one offset map pin to column. With 1 driver-only pin, 1 pin that is both and
        // 3 receivers, rows are pins 0 to 1, and the 4 columns start at pin 1 with offset 1. Pins
        // that are neither come last and get no row or column.
        std::vector<std::int32_t> groups[4];  // drivers only, both, receivers only, neither
        for (const std::int32_t pin : endpoints) {
            const DCALC_TIMING_PIN_HANDLE* handle = existing_pin(modules, pin);
            const bool driver = handle->is_signal_driver(modules) || handle->is_top_level_input_pin(modules);
            const bool receiver = handle->is_signal_receiver(modules) || handle->is_top_level_output_pin(modules);
            groups[driver ? (receiver ? 1 : 0) : (receiver ? 2 : 3)].push_back(pin);
        }
        for (const auto& group : groups) {
            for (const std::int32_t pin : group) net.m_endpoint_pins.push_back(pin);
        }
        const int a = static_cast<int>(groups[0].size());
        rows = a + static_cast<int>(groups[1].size());
        columns = static_cast<int>(groups[1].size() + groups[2].size());
        offset = a;
        // With several driver-only pins these get columns as well. For 2 of them, 1 pin that is
        // both and 3 receivers there are 3 rows and 6 columns, and the offset returns to 0 because
        // the columns start at the first pin.
        if (a > 1) {
            columns += a;
            offset = 0;
        }
    }
    tmpl.m_pi_model_params.assign(static_cast<std::size_t>(rows), DCALC_PI_MODEL_DATA());
    tmpl.m_elmore_values.m_num_dst_nodes = static_cast<std::uint32_t>(columns);
    tmpl.m_elmore_values.m_dst_offset = offset;
    // The matrix is stored flat. It and the pi models, one per row, must have their final size
    // before calculate_parameters, which takes its dimensions from here.
    tmpl.m_elmore_values.m_edge_weights.assign(static_cast<std::size_t>(rows) * columns,
                                               DCALC_TIMING_DATA<DCALC_DELAY_NS>());
    calculate_parameters(pcm, net);
}

// Computes into a local set of values shaped like the template and stores it in one go near the
// end. Requires the endpoints, nodes and dimensions that build_net has just set.
void DCALC_TIMING_WIRE_BUILDER::calculate_parameters(const DCALC_PER_CORNER_TIMING_MODULES* pcm,
                                                     DCALC_TIMING_NET& net) const {
    if (net.m_endpoint_pins.empty()) return;
    DCALC_CHECK(net.m_net_details, "net.m_net_details");
    const DCALC_TIMING_NET_TEMPLATE& tmpl = *net.m_template;
    DCALC_NET_PI_MODEL_ELMORE_VALUES values;
    values.reset(static_cast<int>(tmpl.m_pi_model_params.size()), tmpl.m_elmore_values.m_num_dst_nodes,
                 tmpl.m_elmore_values.m_dst_offset);
    DCALC_PIN_CAPS caps;
    for (const std::int32_t pin : net.m_endpoint_pins) {
        DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> cap;
        pcm->get_pin_cap(DCALC_PORT_ID(pin), cap);
        caps.emplace_back(pin, cap);
    }
    // Called once per endpoint, each time with the capacitances of all endpoints. The results
    // gather in values, which is therefore read only after the loop.
    for (const std::int32_t pin : net.m_endpoint_pins) net.calculate_moments_irice(m_net_id, pin, caps, values);
    net.m_net_details->m_is_moded_net = net.check_total_net_permutations_with_modes_for_runtime_build(pcm);

    // Starting at 0 means that a net without a valid max entry counts as having no delay.
    float largest = 0.0f;
    for (const auto& entry : values.m_elmore_values.m_edge_weights) {
        for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
            const float e = entry.get(DCALC_MAX, rf);
            if (valid(e)) largest = std::max(largest, e);
        }
    }
    // Decides whether get_effective_net_cap may use the engine's solver on this net. With the
    // default setting of 1 the limit is 0.001 ns, so a net whose largest max delay is 0.0008 ns
    // does not qualify even when the trait is present.
    net.m_net_details->m_supports_high_accuracy_net_annotation =
        pcm->get_timing_modules()->get_bcm_traits().has_trait(DCALC_TRAIT_SUPPORTS_HIGH_ACCURACY_NET_ANNOTATION) &&
        largest >= static_cast<float>(s_minimum_elmore_delay_for_high_accuracy_ps.get()) * 0.001f;
    net.set_pi_model_elmore_delays(values);
    // The engine circuits the moments were computed on go with the build: a
    // later computation makes its own on first use, as on a model loaded
    // from its archive (a circuit per driver of every net would otherwise
    // stay for the life of the model).
    net.m_net_details->m_circuits.reset();
}
