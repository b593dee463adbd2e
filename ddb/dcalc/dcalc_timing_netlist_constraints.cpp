// Constraint checks of an annotation run: finding the check edges reachable
// from the registered inputs, and computing their values once every delay
// has been propagated.
//
// The forward walk follows fan-out chains as long as the block's longest
// chain, so it keeps its own stack of edge iterators; pins are entered in
// the order of a depth-first recursion.
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// The edges rejected by is_propagating_edge are setup/hold, recovery/removal, minimum period and
// minimum pulse width; the walk below collects them and does not go through them.
bool is_check_edge(DCALC_TIMING_TYPE_ENUM type) { return !DCALC_TIMING_NETLIST_IMPL::is_propagating_edge(type); }

bool is_clock_edge(DCALC_TIMING_TYPE_ENUM type) {
    return type == DCALC_TIMING_TYPE_TCO || type == DCALC_TIMING_TYPE_CLEAR || type == DCALC_TIMING_TYPE_PRESET;
}

}  // namespace

// visited_pins and constraint_edges belong to the caller and are only added to. Calls that share
// visited_pins do not open a pin twice, so a second start that runs into fan-out already covered
// stops there.
void DCALC_TIMING_NETLIST_IMPL::identify_constraint_recursive(const DCALC_TIMING_PIN_HANDLE* pin,
                                                              KTL_BOOL_VECTOR& visited_pins,
                                                              KTL_HASH_SET_LITE<int>& constraint_edges) const {
    struct FRAME {
        DCALC_PORT_ID m_pin;
        DCALC_MODED_EDGE_ITERATOR m_edges;
    };
    std::vector<FRAME> stack;
    // Marks the pin and opens its fan-out, unless the walk stops there.
    const auto enter = [&](const DCALC_TIMING_PIN_HANDLE& p) {
        const std::uint32_t id = static_cast<std::uint32_t>(p.m_pin_inst_id.get_int_data());
        // A clock pin or a pin off the constraint path is turned away before its bit is set, so a
        // set bit means that the pin's fan-out was opened.
        if (visited_pins.test(id) || !p.m_on_constraint_path || m_clock_pins.exists(p.m_pin_inst_id)) return;
        visited_pins.set(id);
        stack.push_back(FRAME{p.m_pin_inst_id, DCALC_MODED_EDGE_ITERATOR(p, this, false)});
    };
    enter(*pin);
    while (!stack.empty()) {
        DCALC_MODED_EDGE_ITERATOR& it = stack.back().m_edges;
        if (it.at_end()) {
            stack.pop_back();
            continue;
        }
        // Everything needed from the edge is read before the iterator advances and before enter
        // can grow the stack, because a reallocation moves the frames and leaves `it` dangling.
        const DCALC_PORT_ID source = stack.back().m_pin;
        const DCALC_PORT_ID x = it.get_pin_id();
        const DCALC_TIMING_TYPE_ENUM type = it.get_edge_info().m_timing_type;
        const bool unregistered = m_clock_data_pairs.exists({source.get_int_data(), x.get_int_data()});
        const DCALC_TIMING_PIN_HANDLE& next = it.get_pin();
        const int edge_id = it.get_edge_id();
        ++it;
        // For a pin pair listed in m_clock_data_pairs, a check edge is not recorded and a TCO,
        // clear or preset edge is not followed. Other propagating edges between the same two pins
        // are still followed.
        if (is_check_edge(type)) {
            if (!unregistered) constraint_edges.insert(edge_id);
        } else if (!is_clock_edge(type) || !unregistered) {
            enter(next);  // may invalidate `it`
        }
    }
}

void DCALC_TIMING_NETLIST_IMPL::propagate_constraint(int edge, const DCALC_TIMING_PIN_HANDLE* clock_pin,
                                                     const DCALC_TIMING_PIN_HANDLE* data_pin,
                                                     const PIN_SET& constraint_nodes, POINTS_MAP& constraint_points,
                                                     DCALC_DETAILED_TIMING_PARMS& parms) {
    const DCALC_PORT_ID clk_pin_inst_id = clock_pin->m_pin_inst_id;
    const DCALC_PORT_ID data_pin_inst_id = data_pin->m_pin_inst_id;
    DCALC_CHECK(constraint_nodes.exists(clk_pin_inst_id), "constraint_nodes.exists(clk_pin_inst_id)");
    DCALC_CHECK(constraint_nodes.exists(data_pin_inst_id), "constraint_nodes.exists(data_pin_inst_id)");
    // Looks the pin up with find, so that asking does not create an entry. An entry whose vector
    // is empty counts as not propagated, just like a missing one.
    const auto has_points = [&](DCALC_PORT_ID p) {
        const auto it = m_timing_points.find(p);
        return it != m_timing_points.end() && !it->second.empty();
    };
    const auto missing = [&](const char* side) {
        MSG_INTERNAL_ERROR::report("In netlist: " + m_uid + ", timing has not been propagated to the " + side +
                                       " port of the constraint arc between clk: " + get_pin_inst_str(clk_pin_inst_id) +
                                       ", and data: " + get_pin_inst_str(data_pin_inst_id),
                                   "DCALC", DCALC_SOURCE_UNIT, __LINE__);
    };
    if (!has_points(clk_pin_inst_id)) missing("clock");
    if (!has_points(data_pin_inst_id)) missing("data");
    // The last argument is what sets this call apart from the delay propagation inside a cycle,
    // which passes nullptr there.
    propagate_timing(edge, m_timing_points, parms, false, &constraint_points);
}
