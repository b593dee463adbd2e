// Edge delay and unateness queries of a timing netlist by module, mode and
// pin names: the arc is looked up in the module's edge graph of the common
// model, its delays evaluated from the first corner's edge data.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/mem/mem_initializer.h"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Reduced values of the delay data are asked for no particular waveform.
constexpr auto ANY_WAVEFORM = static_cast<DCALC_WAVEFORM_TYPE_ENUM>(-1);

std::string text_of(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// The module's edge from -> to (the module's own pins) with this unateness
// and type; -1 when it has none. An edge is one per key, so the first match
// is the edge the key names.
DCALC_TIMING_EDGE_ID find_module_edge(const DCALC_TIMING_BLOCK_INFO& module, int from, int to,
                                      CDB_UNATENESS_ENUM unateness, DCALC_TIMING_TYPE_ENUM type) {
    const DCALC_TIMING_EDGE_MANAGER& edges = module.get_edge_manager();
    const int source =
        edges.find_node(DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(), DCALC_TIMING_PIN_ID(from)));
    const int target =
        edges.find_node(DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(), DCALC_TIMING_PIN_ID(to)));
    if (source < 0 || target < 0) return -1;
    const DCALC_TIMING_EDGE_MANAGER::EDGE_GRAPH& graph = edges.get_edge_graph();
    if (source >= static_cast<int>(graph.get_first_fanout().size())) return -1;
    for (int e = graph.get_first_fanout()[source].m_fanout; e != DCALC_TIMING_EDGE_MANAGER::EDGE_GRAPH::NO_ID;
         e = graph.get_next_fanout()[e].m_fanout) {
        const auto& edge = graph.get_edges()[static_cast<std::size_t>(e)];
        // A type of -1 is unspecified: an edge of any type.
        const bool type_matches = type == static_cast<DCALC_TIMING_TYPE_ENUM>(-1) || edge.m_data.m_timing_type == type;
        if (edge.m_target == target && edge.m_data.m_unateness == unateness && type_matches) {
            return e;
        }
    }
    return -1;
}

// The module of this name in the common model; null when there is none.
const DCALC_TIMING_BLOCK_INFO* find_module(const DCALC_TIMING_MODULES& model, const std::string& name) {
    return model.has_module(name) ? model.get_module_info(DCALC_TIMING_BLOCK_ID(model.get_str_id(name))) : nullptr;
}

std::string no_module_error(const std::string& name) { return "module " + name + " does not exists in netlist"; }

// The mode's id in the module; -1, with the error set, when it has no such mode.
int find_mode(const DCALC_TIMING_BLOCK_INFO& module, const std::string& module_name, const char* mode,
              std::string& error) {
    const int id = module.get_timing_arcs().get_mode_id(text_of(mode));
    if (id == -1) error = "block " + module_name + " does not have a mode " + text_of(mode);
    return id;
}

}  // namespace

bool DCALC_TIMING_NETLIST_IMPL::get_edge_delays(const char* module, const char* mode, const char* from_pin,
                                                const char* to_pin, DCALC_TRANSITION_TIME_NS transition,
                                                DCALC_CAPACITANCE_PF load, DCALC_TIMING_TYPE_ENUM type,
                                                std::vector<DCALC_DELAY_NS>& delays, std::string& error) const {
    const std::string module_name = text_of(module);
    const DCALC_TIMING_BLOCK_INFO* found = find_module(*m_timing_modules, module_name);
    if (found == nullptr || m_corners.empty()) {
        error = no_module_error(module_name);
        return false;
    }
    delays.resize(8, DCALC_TIMING_DATA_INVALID_VALUE);
    const int mode_id = find_mode(*found, module_name, mode, error);
    if (mode_id == -1) return false;

    const DCALC_TIMING_BLOCK_INFO& info = *found;
    const int to = get_str_id(to_pin);
    const int from = get_str_id(from_pin);
    const auto& corner_arcs = m_corners.front().m_per_corner_modules->m_per_corner_timing_arcs;
    const auto arcs = corner_arcs.find(info.get_id().get_int_data());

    // The edge data of the arc in the mode; null when the arc, its data in
    // the mode or the first corner's data of the module is missing.
    const auto edge_data = [&](CDB_UNATENESS_ENUM unateness) -> const DCALC_TIMING_EDGE_DATA* {
        const DCALC_TIMING_EDGE_ID edge = find_module_edge(info, from, to, unateness, type);
        if (edge == -1 || arcs == corner_arcs.end()) return nullptr;
        const int slot = info.get_timing_arcs().get_edge_data_map().get_index(edge, mode_id);
        return slot < 0 ? nullptr : arcs->second.get_edge_data(slot);
    };
    const auto reduce = [&](const DCALC_TIMING_DELAY_DATA& data, DCALC_MIN_MAX_ENUM mm) {
        return data.get_reduced_data(DELAY_COMPONENT_DELAY, mm, transition, load, ANY_WAVEFORM);
    };
    // Slots: 4 x (0 min, 1 max) + (RR 0, RF 1, FR 2, FF 3).
    if (const DCALC_TIMING_EDGE_DATA* positive = edge_data(CDB_POS_UNATE)) {
        delays[0] = reduce(positive->get(DCALC_RISE), DCALC_MIN);
        delays[4] = reduce(positive->get(DCALC_RISE), DCALC_MAX);
        delays[3] = reduce(positive->get(DCALC_FALL), DCALC_MIN);
        delays[7] = reduce(positive->get(DCALC_FALL), DCALC_MAX);
    }
    if (const DCALC_TIMING_EDGE_DATA* negative = edge_data(CDB_NEG_UNATE)) {
        delays[2] = reduce(negative->get(DCALC_RISE), DCALC_MIN);
        delays[6] = reduce(negative->get(DCALC_RISE), DCALC_MAX);
        delays[1] = reduce(negative->get(DCALC_FALL), DCALC_MIN);
        delays[5] = reduce(negative->get(DCALC_FALL), DCALC_MAX);
    }
    // Clocked arcs and checks: the transition pair names the clock edge, so
    // the falling output of a rising clock sits with the rising clock.
    if (type == DCALC_TIMING_TYPE_TCO ||
        (type >= DCALC_TIMING_TYPE_SETUP_HOLD && type <= DCALC_TIMING_TYPE_LOW_PULSE_WIDTH)) {
        std::swap(delays[1], delays[3]);
        std::swap(delays[5], delays[7]);
    }
    return true;
}

bool DCALC_TIMING_NETLIST_IMPL::get_edge_unateness(const char* module, const char* mode, const char* from_pin,
                                                   const char* to_pin, DCALC_TIMING_TYPE_ENUM type,
                                                   CDB_UNATENESS_ENUM& unateness, std::string& error) const {
    const std::string module_name = text_of(module);
    const DCALC_TIMING_BLOCK_INFO* found = find_module(*m_timing_modules, module_name);
    if (found == nullptr) {
        error = no_module_error(module_name);
        return false;
    }
    if (find_mode(*found, module_name, mode, error) == -1) return false;
    const int to = get_str_id(to_pin);
    const int from = get_str_id(from_pin);
    const bool positive = find_module_edge(*found, from, to, CDB_POS_UNATE, type) != -1;
    const bool negative = find_module_edge(*found, from, to, CDB_NEG_UNATE, type) != -1;
    if (positive && negative) {
        unateness = CDB_NON_UNATE;
    } else if (positive) {
        unateness = CDB_POS_UNATE;
    } else if (negative) {
        unateness = CDB_NEG_UNATE;
    } else {
        unateness = CDB_INDEPENDENT_UNATE;
    }
    return true;
}
