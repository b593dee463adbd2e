/*
 * Walks the edges at one pin as a linked list threaded through the graph's index arrays: the
 * constructor takes the head for the pin's node and operator++ follows the next index. One
 * direction flag picks the fan-in or fan-out link at each step. operator++ and the edge accessors
 * index arrays with the current edge, so at_end() must be false before calling them.
 */
#include "ddb/dcalc/dcalc_edge_iterator.h"

#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_read_error.h"
#include "platform/zoltra/zoltra_fmt.h"

namespace {
constexpr const char* UNIT = "ddb/dcalc/dcalc_edge_iterator";
}

DCALC_EDGE_ITERATOR::DCALC_EDGE_ITERATOR(const DCALC_TIMING_PIN_HANDLE& pin, const GRAPH& graph,
                                         const DCALC_TIMING_MODULES* modules, bool fanin)
    : m_graph(&graph), m_modules(modules), m_fanin(fanin), m_edge(GRAPH::NO_ID) {
    const int node = pin.m_pin_inst_id.get_int_data();
    // Must precede the lookup below, which uses the id directly as an index; with 5 slots, ids 0
    // to 4 pass.
    if (node < 0 || node >= graph.get_num_node_slots()) {
        // A stored model whose timing graph lacks its pins (an archive not
        // written by link_design's build, or damaged): the command that walks
        // it fails.
        msg_read_failed(ZOLTRA::fmt_sprintf(
            "pin_exists(id): the timing graph of the model has %d nodes and no node for pin instance %d: the model "
            "was not made by link_design, or its archive is damaged",
            graph.get_num_node_slots(), node));
    }
    const auto& first = graph.get_first_fanout()[node];
    m_edge = fanin ? first.m_fanin : first.m_fanout;
}

DCALC_EDGE_ITERATOR& DCALC_EDGE_ITERATOR::operator++() {
    const auto& next = m_graph->get_next_fanout()[m_edge];
    m_edge = m_fanin ? next.m_fanin : next.m_fanout;
    return *this;
}

const DCALC_TIMING_EDGE_RELATIVE_HANDLE& DCALC_EDGE_ITERATOR::get_relative_handle() const {
    return m_graph->get_edges()[static_cast<std::size_t>(m_edge)].m_data;
}

const DCALC_TIMING_EDGE_INFO& DCALC_EDGE_ITERATOR::get_edge_info() const {
    const DCALC_TIMING_EDGE_RELATIVE_HANDLE& handle = get_relative_handle();
    if (handle.m_edge_id == -1) return DCALC_TIMING_MODULES::s_wire_edge_info;
    const DCALC_TIMING_BLOCK_INSTANCE* instance = m_modules->get_instance(handle.m_instance);
    // The handle's edge id is local to the instance's module, unlike m_edge, which indexes the
    // whole graph.
    return instance->get_module()->get_edge_manager().get_edge_info(handle.m_edge_id);
}

DCALC_PORT_ID DCALC_EDGE_ITERATOR::get_pin_id() const {
    const auto& edge = m_graph->get_edges()[static_cast<std::size_t>(m_edge)];
    // For an edge from 3 to 7, fan-in at 7 gives 3 and fan-out at 3 gives 7.
    return DCALC_PORT_ID(m_fanin ? edge.m_source : edge.m_target);
}

const DCALC_TIMING_PIN_HANDLE& DCALC_EDGE_ITERATOR::get_pin() const {
    const DCALC_PORT_ID id = get_pin_id();
    if (!m_modules->pin_exists(id)) MSG_INTERNAL_ERROR::report("pin_exists(id)", "DCALC", UNIT, __LINE__);
    return *m_modules->get_pin_instance(id);
}
