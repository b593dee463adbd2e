// DCALC_EDGE_ITERATOR: walks the edges at one pin instance of a block
// model's full graph, in list order: the incoming edges (fan-in; the other
// pin is each edge's source) or the outgoing edges (fan-out; the other pin is
// each edge's destination).
//
//     for (DCALC_EDGE_ITERATOR it(pin, modules->get_full_graph(), modules, false); !it.at_end(); ++it) {
//         if (it.is_wire_edge()) visit(it.get_pin());
//     }
//
// A wire edge (no instance, edge id -1) joins two pins of one net; its edge
// information is the model's shared DCALC_TIMING_MODULES::s_wire_edge_info.
// The walk allocates nothing; the graph must not change while it runs.
#pragma once

#include "ddb/dcalc/dcalc_timing_modules.h"

class DCALC_TIMING_NETLIST_IMPL;

class DCALC_EDGE_ITERATOR {
  public:
    using GRAPH = DCALC_TIMING_MODULES::FULL_GRAPH;

    DCALC_EDGE_ITERATOR(const DCALC_TIMING_PIN_HANDLE& pin, const GRAPH& graph, const DCALC_TIMING_MODULES* modules,
                        bool fanin);

    bool at_end() const { return m_edge == GRAPH::NO_ID; }
    DCALC_EDGE_ITERATOR& operator++();

    int get_edge_id() const { return m_edge; }
    const DCALC_TIMING_EDGE_RELATIVE_HANDLE& get_relative_handle() const;
    bool is_wire_edge() const { return get_relative_handle().m_edge_id == -1; }
    const DCALC_TIMING_EDGE_INFO& get_edge_info() const;
    // The pin at the edge's other end; a pin outside the model is the
    // internal error "pin_exists(id)".
    const DCALC_TIMING_PIN_HANDLE& get_pin() const;
    DCALC_PORT_ID get_pin_id() const;

  private:
    const GRAPH* m_graph;
    const DCALC_TIMING_MODULES* m_modules;
    bool m_fanin;
    int m_edge;
};

// DCALC_MODED_EDGE_ITERATOR: the same walk as DCALC_EDGE_ITERATOR over the
// common model of a timing netlist, stopping only at the edges the
// netlist's configuration enables: wire edges always, an instance's edge
// when its rise or its fall transition bit is set in the instance's
// resolved configuration. An instance not yet resolved is resolved when its
// first edge is reached (which may call the netlist's lazy-configuration
// callback).
//
//     for (DCALC_MODED_EDGE_ITERATOR it(pin, netlist, false); !it.at_end(); ++it) {
//         const DCALC_TIMING_EDGE_DATA* data = netlist->get_edge_data(it.get_relative_handle(), corner);
//     }
class DCALC_MODED_EDGE_ITERATOR {
  public:
    DCALC_MODED_EDGE_ITERATOR(const DCALC_TIMING_PIN_HANDLE& pin, const DCALC_TIMING_NETLIST_IMPL* netlist, bool fanin);

    bool at_end() const { return m_edges.at_end(); }
    DCALC_MODED_EDGE_ITERATOR& operator++();

    int get_edge_id() const { return m_edges.get_edge_id(); }
    const DCALC_TIMING_EDGE_RELATIVE_HANDLE& get_relative_handle() const { return m_edges.get_relative_handle(); }
    bool is_wire_edge() const { return m_edges.is_wire_edge(); }
    const DCALC_TIMING_EDGE_INFO& get_edge_info() const { return m_edges.get_edge_info(); }
    const DCALC_TIMING_PIN_HANDLE& get_pin() const { return m_edges.get_pin(); }
    DCALC_PORT_ID get_pin_id() const { return m_edges.get_pin_id(); }

  private:
    // Moves on to the first enabled edge from the current one.
    void skip_disabled();

    DCALC_EDGE_ITERATOR m_edges;
    const DCALC_TIMING_NETLIST_IMPL* m_netlist;
};
