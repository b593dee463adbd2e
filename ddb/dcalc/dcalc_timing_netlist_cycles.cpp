// Path identification of an annotation run (a backward depth-first search
// from the registered outputs with Tarjan's component bookkeeping) and the
// timing of a cycle as acyclic graphs cut from it.
//
// Both walks follow fan-in or fan-out chains that are as long as the
// longest chain of the block (carry chains, large blocks), so each keeps
// its own stack of frames instead of recursing. A frame holds the pin, its
// edge iterator and what the recursion would hold in locals; the edge a
// frame waits on is finished when its child frame is popped, so pins are
// entered and finished in exactly the order of the recursive walk.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_points.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Read once when the library is loaded.
const bool s_dump_cycle_dags = cfg_is_on("dcalc_dump_cycle_dags", false);
const bool s_debug_ceff_division = cfg_is_on("dcalc_debug_ceff_division_for_parallel_buffers", false);

using PIN_SET = DCALC_TIMING_NETLIST_IMPL::PIN_SET;
template <typename V>
using PIN_MAP = DCALC_TIMING_NETLIST_IMPL::PIN_MAP<V>;

// A pin without an entry belongs to no recorded cycle, so the answer is false for it whatever the
// id.
bool maps_to(const PIN_MAP<DCALC_TIMING_CYCLE_ID>& cycle_pins, DCALC_PORT_ID pin, DCALC_TIMING_CYCLE_ID cycle) {
    const auto it = cycle_pins.find(pin);
    return it != cycle_pins.end() && it->second == cycle;
}

// One pin of the backward search.
struct SCC_FRAME {
    SCC_FRAME(DCALC_PORT_ID pin, DCALC_MODED_EDGE_ITERATOR edges, bool walk_edges)
        : m_pin(pin), m_edges(edges), m_walk_edges(walk_edges) {}

    DCALC_PORT_ID m_pin;
    DCALC_MODED_EDGE_ITERATOR m_edges;
    // False when can_traverse_fanout_pin refuses the pin. The pin is then still numbered and
    // finished, but none of its fan-in is searched.
    bool m_walk_edges;
    bool m_waiting = false;  // the current edge's source is being searched
    // Stays true until a fan-in source on a useful path is found; a registered input that keeps it
    // true becomes a start pin of the forward pass.
    bool m_is_start = true;
    // Counts edges, not distinct source pins, and ends up in num_parents_left for a pin outside
    // any cycle.
    unsigned int m_useful_fanins = 0;
    // Sources of wire edges that drive this pin; finish_pin records them as parallel drivers once
    // there are two or more.
    std::vector<DCALC_PORT_ID> m_drivers;
};

// One pin of the extraction of a cycle's graph.
struct DAG_FRAME {
    DAG_FRAME(DCALC_PORT_ID pin, DCALC_MODED_EDGE_ITERATOR edges) : m_pin(pin), m_edges(edges) {}

    DCALC_PORT_ID m_pin;
    DCALC_MODED_EDGE_ITERATOR m_edges;
    bool m_waiting = false;          // the current edge's destination is being walked
    bool m_always_add_edge = false;  // ... and is a destination of its own
};

}  // namespace

// Only the four check types are listed, so a type added to the enumeration counts as propagating
// until it is named here.
bool DCALC_TIMING_NETLIST_IMPL::is_propagating_edge(DCALC_TIMING_TYPE_ENUM type) {
    switch (type) {
        case DCALC_TIMING_TYPE_SETUP_HOLD:
        case DCALC_TIMING_TYPE_RECOVERY_REMOVAL:
        case DCALC_TIMING_TYPE_MINIMUM_PERIOD:
        case DCALC_TIMING_TYPE_MIN_PULSE_WIDTH:
            return false;
        default:
            return true;
    }
}

// Only TCO, clear and preset edges can be filtered: either the source is a clock pin, or the pair
// is in m_clock_data_pairs. The pair is ordered, so callers must pass source and destination in
// signal direction even when they walk backwards.
bool DCALC_TIMING_NETLIST_IMPL::is_clock_filtered(DCALC_TIMING_TYPE_ENUM type, DCALC_PORT_ID source,
                                                  DCALC_PORT_ID destination) const {
    if (type != DCALC_TIMING_TYPE_TCO && type != DCALC_TIMING_TYPE_CLEAR && type != DCALC_TIMING_TYPE_PRESET) {
        return false;
    }
    return m_clock_pins.exists(source) ||
           m_clock_data_pairs.exists({source.get_int_data(), destination.get_int_data()});
}

// ================================================================ path identification
void DCALC_TIMING_NETLIST_IMPL::identify_strongly_connected_recursive(
    DCALC_PORT_ID pin, std::vector<DCALC_PORT_ID>& current_path, KTL_BOOL_VECTOR& visited_pins,
    KTL_BOOL_VECTOR& pin_is_on_useful_path, int& next_index, TARJAN_PIN_INFOS& records,
    std::vector<DCALC_PORT_ID>& bfs_start_pins, PIN_MAP<DCALC_TIMING_CYCLE_ID>& cycle_pins,
    std::vector<DCALC_TIMING_CYCLE_INFO>& cycle_infos, PIN_MAP<unsigned int>& num_parents_left) const {
    // The stack holds the pins whose fan-in is still being searched. current_path is different: it
    // keeps finished pins too, until the root of their component is finished and takes them off.
    // With fan-in p -> x -> y -> p and indices 0, 1, 2, y lowers its low-link to 0 on meeting p, x
    // and then p take over that 0, and only p ends with low-link equal to index, so p closes the
    // cycle of all three.
    std::vector<SCC_FRAME> stack;

    // Entering a pin: the steps before its first fan-in edge.
    const auto enter = [&](DCALC_PORT_ID p) {
        const int curr_pin_id_int = p.get_int_data();
        // A pin is entered once over all calls that share visited_pins; a second entry would
        // overwrite its index and corrupt the components.
        DCALC_CHECK(!visited_pins.test(curr_pin_id_int), "!visited_pins.test(curr_pin_id_int)");
        visited_pins.set(curr_pin_id_int);
        TARJAN_PIN_INFO& record = records[curr_pin_id_int];
        // Index and low-link start out equal. If they are still equal when the pin is finished,
        // nothing below it reached an older open pin, and it is the root of its component.
        record.m_index = record.m_lowlink = next_index++;
        record.m_on_stack = true;
        current_path.push_back(p);
        const DCALC_TIMING_PIN_HANDLE* handle = get_pin_instance(p);
        stack.emplace_back(p, DCALC_MODED_EDGE_ITERATOR(*handle, this, true), can_traverse_fanout_pin(p));
    };
    // Moves a frame's iterator to its next edge that the search follows.
    const auto skip_to_followed = [&](SCC_FRAME& frame) {
        if (!frame.m_walk_edges) return;
        for (; !frame.m_edges.at_end(); ++frame.m_edges) {
            const DCALC_TIMING_TYPE_ENUM type = frame.m_edges.get_edge_info().m_timing_type;
            const DCALC_PORT_ID x = frame.m_edges.get_pin_id();
            // The search runs against the signal, so x is the source and the frame's pin the
            // destination.
            if (!is_propagating_edge(type) || is_clock_filtered(type, x, frame.m_pin)) continue;
            if (!can_traverse_fanin_pin(x)) continue;
            return;
        }
    };
    // The steps after the search of the current edge's source.
    const auto finish_edge = [&](SCC_FRAME& frame) {
        const DCALC_PORT_ID x = frame.m_edges.get_pin_id();
        const int x_int = x.get_int_data();
        // Usefulness flows from a source to the pin it feeds. A source that is still open may not
        // have its bit yet; if its component's root turns out useful, finish_pin sets the bit for
        // all members.
        if (pin_is_on_useful_path.test(static_cast<std::uint32_t>(x_int))) {
            frame.m_is_start = false;
            ++frame.m_useful_fanins;
            pin_is_on_useful_path.set(static_cast<std::uint32_t>(frame.m_pin.get_int_data()));
        }
        // A cell pin the net comes from is one of its drivers; an inout pin
        // that no arc of its cell drives only loads the net (the pin's facts
        // are looked up once).
        if (!frame.m_edges.is_wire_edge()) return;
        // Non-wire edges have returned above, so only pins that reach this one over a net can be
        // counted as parallel drivers.
        const DCALC_TIMING_PIN_INFO* source = frame.m_edges.get_pin().get_info(m_timing_modules);
        if (source != nullptr && source->m_liberty_pin &&
            (source->m_driver_pin || source->m_pin_type != DCALC_PIN_TYPE_INOUT)) {
            frame.m_drivers.push_back(x);
        }
    };
    // The steps after the last fan-in edge; pops the frame.
    const auto finish_pin = [&]() {
        SCC_FRAME& frame = stack.back();
        const DCALC_PORT_ID p = frame.m_pin;
        const int p_int = p.get_int_data();
        // A single driver leaves no entry in m_parallel_driver_counts. With three drivers on the
        // net, each of the three is stored with the count 3.
        if (frame.m_drivers.size() >= 2) {
            const unsigned int count = static_cast<unsigned int>(frame.m_drivers.size());
            if (s_debug_ceff_division) {
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "Identified %d drivers for pin %s. These pins are: ", static_cast<int>(count),
                                get_pin_inst_str(p).c_str());
                for (const DCALC_PORT_ID d : frame.m_drivers) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "\t%s", get_pin_inst_str(d).c_str());
                }
            }
            for (const DCALC_PORT_ID d : frame.m_drivers) m_parallel_driver_counts[d] = count;
        }
        // A registered input is useful by definition, but it starts the forward pass only if no
        // useful fan-in feeds it; otherwise it is reached through that fan-in.
        const auto reg = m_registered_pins.find(p);
        if (reg != m_registered_pins.end() && reg->second.is_input()) {
            pin_is_on_useful_path.set(static_cast<std::uint32_t>(p_int));
            if (frame.m_is_start) bfs_start_pins.push_back(p);
        }
        // Both values are copied out before the pop, which destroys the frame that `frame` refers
        // to.
        const bool useful = pin_is_on_useful_path.test(static_cast<std::uint32_t>(p_int));
        const unsigned int useful_fanins = frame.m_useful_fanins;
        stack.pop_back();

        TARJAN_PIN_INFO& record = records[p_int];
        // A low-link below the index means the pin belongs to a component whose root is still
        // open, so it has to stay on current_path for that root to collect.
        if (record.m_lowlink != record.m_index) return;
        // The root is on top of the path, so the component is this one pin and no cycle is
        // recorded. An existing num_parents_left entry is kept.
        if (current_path.back() == p) {
            current_path.pop_back();
            record.m_on_stack = false;
            if (useful && !num_parents_left.contains(p)) num_parents_left.insert_impl(p, useful_fanins);
            return;
        }
        // The id is the position that the entry appended below will get, so cycle_infos can be
        // indexed by it directly.
        const DCALC_TIMING_CYCLE_ID id = static_cast<DCALC_TIMING_CYCLE_ID>(cycle_infos.size());
        // All members are mapped to the id before any of them is examined. The loop further down
        // tells inside edges from outside ones through cycle_pins, and with a partial map it would
        // count edges between members as fan-ins from outside.
        if (useful) {
            int curr_path_index = static_cast<int>(current_path.size()) - 1;
            for (;; --curr_path_index) {
                DCALC_CHECK(curr_path_index >= 0, "curr_path_index >= 0");
                const DCALC_PORT_ID scc_pin_id = current_path[static_cast<std::size_t>(curr_path_index)];
                DCALC_CHECK(!cycle_pins.contains(scc_pin_id), "!cycle_pins.contains(scc_pin_id)");
                cycle_pins.insert_impl(scc_pin_id, id);
                pin_is_on_useful_path.set(static_cast<std::uint32_t>(scc_pin_id.get_int_data()));
                if (scc_pin_id == p) break;
            }
        }
        cycle_infos.emplace_back();
        DCALC_TIMING_CYCLE_INFO& info = cycle_infos.back();
        // Takes the members off current_path down to the root and collects the entry and exit pins
        // on the way.
        for (;;) {
            DCALC_CHECK(current_path.size() > 0, "current_path.size() > 0");
            const DCALC_PORT_ID q = current_path.back();
            current_path.pop_back();
            records[q.get_int_data()].m_on_stack = false;
            const DCALC_TIMING_PIN_HANDLE* handle = get_pin_instance(q);
            int fanins = 0;
            for (DCALC_MODED_EDGE_ITERATOR it(*handle, this, true); !it.at_end(); ++it) {
                if (!is_propagating_edge(it.get_edge_info().m_timing_type)) continue;
                const DCALC_PORT_ID x = it.get_pin_id();
                // Sources inside the cycle are skipped. A source that was searched and lies
                // outside belongs to a component that has already closed, so its useful bit is
                // final.
                if (maps_to(cycle_pins, x, id)) continue;
                if (pin_is_on_useful_path.test(static_cast<std::uint32_t>(x.get_int_data()))) ++fanins;
            }
            // The total is per edge: if one member has two useful outside fan-ins and another has
            // one, both are entry pins and m_num_fanins_remaining is 3.
            if (fanins > 0) {
                info.m_entry_pins.insert(q);
                info.m_num_fanins_remaining += fanins;
            }
            // One propagating edge that leaves the cycle is enough to make the pin an exit.
            for (DCALC_MODED_EDGE_ITERATOR it(*handle, this, false); !it.at_end(); ++it) {
                if (!is_propagating_edge(it.get_edge_info().m_timing_type)) continue;
                if (!maps_to(cycle_pins, it.get_pin_id(), id)) {
                    info.m_exit_pins.insert(q);
                    break;
                }
            }
            if (q == p) break;
        }
    };

    enter(pin);
    skip_to_followed(stack.back());
    while (!stack.empty()) {
        SCC_FRAME& frame = stack.back();
        // The iterator was left on the edge that led to the finished child, so get_pin_id still
        // names that child.
        if (frame.m_waiting) {
            // The source's search is over: its low-link lowers ours.
            frame.m_waiting = false;
            TARJAN_PIN_INFO& mine = records[frame.m_pin.get_int_data()];
            const TARJAN_PIN_INFO& theirs = records[frame.m_edges.get_pin_id().get_int_data()];
            mine.m_lowlink = std::min(mine.m_lowlink, theirs.m_lowlink);
            finish_edge(frame);
            ++frame.m_edges;
            skip_to_followed(frame);
            continue;
        }
        // A frame that may not walk its edges is finished at once, although its iterator may not
        // be at the end.
        if (!frame.m_walk_edges || frame.m_edges.at_end()) {
            finish_pin();
            continue;
        }
        const DCALC_PORT_ID x = frame.m_edges.get_pin_id();
        const int x_int = x.get_int_data();
        if (!visited_pins.test(static_cast<std::uint32_t>(x_int))) {
            // Must be set before enter, since `frame` may dangle afterwards; this flag is what
            // makes the loop come back to finish the edge.
            frame.m_waiting = true;
            enter(x);  // invalidates `frame`
            skip_to_followed(stack.back());
            continue;
        }
        const TARJAN_PIN_INFO& theirs = records[x_int];
        // A visited source still on the path closes a loop, so its index lowers the low-link. One
        // that has left the path belongs to a closed component and must not affect this one.
        if (theirs.m_on_stack) {
            TARJAN_PIN_INFO& mine = records[frame.m_pin.get_int_data()];
            mine.m_lowlink = std::min(mine.m_lowlink, theirs.m_index);
        }
        // The source needs no search of its own here, but its usefulness and its role as a driver
        // still count for this pin.
        finish_edge(frame);
        ++frame.m_edges;
        skip_to_followed(frame);
    }
}

// ================================================================ timing inside cycles
void DCALC_TIMING_NETLIST_IMPL::extract_dag_from_cycle(
    DCALC_PORT_ID pin, const DCALC_TIMING_PIN_HANDLE* handle, PIN_MAP<bool>& on_path, PIN_SET& start_set,
    std::vector<DCALC_PORT_ID>& start_pins, DCALC_TIMING_CYCLE_ID cycle,
    const PIN_MAP<DCALC_TIMING_CYCLE_ID>& cycle_pins, const DCALC_TIMING_CYCLE_INFO& info,
    const PIN_SET& constraint_nodes, PIN_MAP<int>& pin_to_node, CYCLE_DAG& dag) const {
    // Returns -1 for a pin that has no node in this graph.
    const auto node_of = [&](DCALC_PORT_ID p) -> int {
        const auto it = pin_to_node.find(p);
        return it == pin_to_node.end() ? -1 : it->second;
    };
    const auto add_node = [&](DCALC_PORT_ID p, bool destination) {
        const int node = dag.add_node(PIN_DST_PAIR{p, destination});
        pin_to_node[p] = node;
        return node;
    };
    // The source node is created on demand, but the target must already have one, which each
    // caller makes sure of. Edges are added only after the target's side is settled, so a pin gets
    // a node only if it is a destination or leads to one; branches that lead to no destination are
    // left out.
    const auto add_edge = [&](DCALC_PORT_ID from, DCALC_PORT_ID to, int edge_id) {
        DCALC_CHECK(!dag.is_finalized(), "!dag.is_finalized()");
        int from_node = node_of(from);
        if (from_node < 0) from_node = add_node(from, false);
        dag.add_edge(from_node, node_of(to), edge_id);
    };

    // Example: the walk starts at s, the cycle is s -> a -> b -> s, and b is an exit. b gets its
    // destination node before it is walked, the edge b -> s is cut because s is on the path, and
    // on the way back a -> b and then s -> a are added. The graph is the chain s, a, b.
    std::vector<DAG_FRAME> stack;
    stack.emplace_back(pin, DCALC_MODED_EDGE_ITERATOR(*handle, this, false));
    while (!stack.empty()) {
        DAG_FRAME& frame = stack.back();
        if (frame.m_waiting) {
            // The walk below y is over.
            frame.m_waiting = false;
            const DCALC_PORT_ID y = frame.m_edges.get_pin_id();
            // on_path has three states: no entry means not seen, true means on the current path,
            // and false means finished. A finished pin can be joined by further edges without
            // closing a loop.
            on_path[y] = false;
            // Without the flag, y has a node only if an edge out of it was kept. If not, nothing
            // beyond y needs timing and the edge is dropped.
            if (frame.m_always_add_edge || node_of(y) >= 0) add_edge(frame.m_pin, y, frame.m_edges.get_edge_id());
            ++frame.m_edges;
            continue;
        }
        if (frame.m_edges.at_end()) {
            stack.pop_back();
            continue;
        }
        const DCALC_PORT_ID y = frame.m_edges.get_pin_id();
        // The graph stays within this cycle; edges to pins outside it and check edges are passed
        // over.
        if (!maps_to(cycle_pins, y, cycle) || !is_propagating_edge(frame.m_edges.get_edge_info().m_timing_type)) {
            ++frame.m_edges;
            continue;
        }
        const auto seen = on_path.find(y);
        if (seen != on_path.end()) {
            // On the current path: the edge closes a loop and is cut here.
            if (!seen->second && node_of(y) >= 0) add_edge(frame.m_pin, y, frame.m_edges.get_edge_id());
            ++frame.m_edges;
            continue;
        }
        // A logical port keeps the value false, as it is not walked from here, so later edges to
        // it are added like edges to a finished pin.
        on_path.insert_impl(y, false);
        if (is_logical_port(y)) {
            // Timing is split at logical ports: a later graph starts there.
            if (!start_set.exists(y)) {
                // start_set already holds the entry pins and the ports queued earlier, so each
                // port is queued once. time_cycle picks up the appended pins in its running loop.
                start_pins.push_back(y);
                start_set.insert(y);
            }
            add_node(y, true);
            add_edge(frame.m_pin, y, frame.m_edges.get_edge_id());
            ++frame.m_edges;
            continue;
        }
        // The timing of exit pins and constraint nodes is needed after the cycle is done, so their
        // nodes are destinations, and they are kept even if nothing behind them is.
        frame.m_always_add_edge = info.m_exit_pins.exists(y) || constraint_nodes.exists(y);
        if (frame.m_always_add_edge) add_node(y, true);
        on_path[y] = true;
        frame.m_waiting = true;
        // Fetched before emplace_back, which may move the frame it is read through.
        const DCALC_TIMING_PIN_HANDLE* y_handle = &frame.m_edges.get_pin();
        stack.emplace_back(y, DCALC_MODED_EDGE_ITERATOR(*y_handle, this, false));  // invalidates `frame`
    }
}

void DCALC_TIMING_NETLIST_IMPL::propagate_delay_dag(DCALC_PORT_ID start, const PIN_MAP<int>& pin_to_node,
                                                    const CYCLE_DAG& dag, DCALC_DETAILED_TIMING_PARMS& parms) {
    // The start has no node if no edge out of it was kept, and then there is nothing to propagate.
    const auto start_it = pin_to_node.find(start);
    if (start_it == pin_to_node.end()) return;
    // Edges form linked lists: first[n] holds the head of node n's fan-out and fan-in lists,
    // next[e] the following edge of each, and -1 ends a list.
    const auto& first = dag.get_first_fanout();
    const auto& next = dag.get_next_fanout();
    const auto& edges = dag.get_edges();
    const auto& nodes = dag.get_nodes();

    if (s_dump_cycle_dags) {
        std::printf("digraph G {\n");
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            const int node = static_cast<int>(n);
            const std::string name = get_pin_inst_str(nodes[n].m_pin);
            // A node without fan-out would not appear as the source of any edge line, so it gets a
            // line of its own.
            if (first[node].m_fanout == -1) std::printf("   %s;\n", name.c_str());
            for (int e = first[node].m_fanout; e != -1; e = next[e].m_fanout) {
                std::printf("   %s -> %s;\n", name.c_str(), get_pin_inst_str(nodes[edges[e].m_target].m_pin).c_str());
            }
        }
        std::printf("}\n");
        std::fflush(stdout);
    }

    // Points of this graph are gathered apart from m_timing_points, and only those of destination
    // nodes are copied over. Intermediate pins therefore do not leak partial results from one
    // start pin into the next.
    POINTS_MAP local(static_cast<std::uint32_t>(nodes.size()));
    // If the start has no points yet, the local map begins empty and the walk still runs.
    if (const auto seed = m_timing_points.find(start); seed != m_timing_points.end()) {
        if (!is_logical_port(start)) {
            local.insert_impl(start, seed->second);
        } else {
            // The path restarts at the logical port.
            const std::vector<DCALC_TIMING_POINT> arrived = seed->second;
            // The arrived points only update the port's input transition times; the points that
            // enter the graph come from initialize_timing.
            for (const DCALC_TIMING_POINT& pt : arrived) update_input_transition_times(start, pt);
            initialize_timing(get_pin_instance(start), local, parms, nullptr);
        }
    }

    const auto in_count = [&](int node) {
        int count = 0;
        for (int e = first[node].m_fanin; e != -1; e = next[e].m_fanin) ++count;
        return count;
    };
    // -1 marks a node that no finished fan-in has reached yet.
    std::vector<int> counters(nodes.size(), -1);
    std::vector<int> ready{start_it->second};
    // Nodes are handled in topological order: a node becomes ready only when all its fan-ins are
    // done, so every in-edge below finds the points of its source complete.
    while (!ready.empty()) {
        const int u = ready.back();
        ready.pop_back();
        for (int e = first[u].m_fanin; e != -1; e = next[e].m_fanin) {
            propagate_timing(edges[e].m_data, local, parms, false, nullptr);
        }
        const PIN_DST_PAIR& payload = nodes[static_cast<std::size_t>(u)];
        if (auto it = local.find(payload.m_pin); it != local.end()) {
            // Merged once, after all in-edges have contributed and before the points are copied
            // out or used by the fan-out.
            dcalc_merge_timing_points(it->second);
            if (payload.m_is_destination && !it->second.empty()) {
                // insert_impl leaves an existing entry alone, so the points are appended to those
                // that earlier start pins of the cycle left on the same pin.
                std::vector<DCALC_TIMING_POINT>& into =
                    m_timing_points.insert_impl(payload.m_pin, std::vector<DCALC_TIMING_POINT>()).first->second;
                into.insert(into.end(), it->second.begin(), it->second.end());
            }
        }
        for (int e = first[u].m_fanout; e != -1; e = next[e].m_fanout) {
            const int v = edges[e].m_target;
            const int fanins = in_count(v);
            if (fanins == 1) {
                ready.push_back(v);
                continue;
            }
            int& counter = counters[static_cast<std::size_t>(v)];
            // The first arrival sets the counter to the number still outstanding, later ones count
            // down. With three fan-ins it goes 2, 1, 0, and the node is queued on the third. This
            // works because the graph was built from the start, so each fan-in is reached.
            counter = counter < 0 ? fanins - 1 : counter - 1;
            if (counter == 0) ready.push_back(v);
        }
    }
}

void DCALC_TIMING_NETLIST_IMPL::time_cycle(DCALC_PORT_ID start, DCALC_PORT_ID cur, DCALC_TIMING_CYCLE_ID cycle,
                                           std::vector<DCALC_PORT_ID>& next_level, std::vector<DCALC_TIMING_ARC>& arcs,
                                           const PIN_MAP<DCALC_TIMING_CYCLE_ID>& cycle_pins,
                                           std::vector<DCALC_TIMING_CYCLE_INFO>& cycle_infos,
                                           const PIN_SET& constraint_nodes, DCALC_DETAILED_TIMING_PARMS& parms) {
    DCALC_TIMING_CYCLE_INFO& info = cycle_infos[static_cast<std::size_t>(cycle)];
    // A copy, because the extraction adds logical ports to the set while info's entry pins have to
    // stay as they are.
    PIN_SET start_set = info.m_entry_pins;
    std::vector<DCALC_PORT_ID> start_pins;
    const DCALC_PORT_ID start_pin_id = start;
    const DCALC_PORT_ID in_pin_inst_id = cur;
    // No useful fan-in comes from outside the cycle, so it has no entry pin, and the pin the
    // search itself started from has to serve as the start.
    if (start_set.empty()) {
        DCALC_CHECK(start_pin_id == in_pin_inst_id, "start_pin_id == in_pin_inst_id");
        start_pins.push_back(cur);
        start_set.insert(cur);
    } else if (!start_set.exists(cur)) {
        // Only an entry pin completes the fan-ins of a cycle.
        const char* text = start_pin_id == in_pin_inst_id ? "start_pins.size() == 0" : "start_pin_id == in_pin_inst_id";
        MSG_INTERNAL_ERROR::report(text, "DCALC", DCALC_SOURCE_UNIT, __LINE__);
    } else {
        for (const DCALC_PORT_ID p : start_set) start_pins.push_back(p);
    }
    // Sorts the pins from position `from` onwards by instance name, so that the order of timing
    // does not depend on how the set iterates.
    const auto sort_by_name = [&](std::size_t from) {
        std::vector<std::pair<std::string, DCALC_PORT_ID>> named;
        for (std::size_t i = from; i < start_pins.size(); ++i) {
            named.emplace_back(get_pin_inst_str(start_pins[i]), start_pins[i]);
        }
        std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < named.size(); ++i) start_pins[from + i] = named[i].second;
    };
    sort_by_name(0);

    // Runs by index and rereads the size, because the extraction appends logical ports to
    // start_pins. It ends because start_set lets each pin in only once.
    for (std::size_t i = 0; i < start_pins.size(); ++i) {
        const DCALC_PORT_ID s = start_pins[i];
        const std::size_t before = start_pins.size();
        {
            // Each start pin gets fresh maps and its own graph, so a pin can be timed again along
            // the paths from another start.
            PIN_MAP<bool> on_path;
            PIN_MAP<int> pin_to_node;
            CYCLE_DAG dag;
            // Marking the start as on the path cuts every edge that leads back to it.
            on_path.insert_impl(s, true);
            extract_dag_from_cycle(s, get_pin_instance(s), on_path, start_set, start_pins, cycle, cycle_pins, info,
                                   constraint_nodes, pin_to_node, dag);
            // Done before the next start is taken: points left at a logical port here are the seed
            // when that port's own graph is timed.
            propagate_delay_dag(s, pin_to_node, dag, parms);
        }
        // Only the ports just added are sorted; pins already handled or waiting keep their places.
        // If the list is a, m and the walk from a adds z and c, it becomes a, m, c, z.
        sort_by_name(before);
    }
    // Waits until every start pin has been handled, because each graph may still add points at a
    // logical port.
    for (const DCALC_PORT_ID p : start_pins) {
        if (is_logical_port(p)) create_timing_arcs_at_logical(get_pin_instance(p), arcs, m_timing_points, parms);
    }
    // The exits are handed to the caller as the pins from which propagation goes on outside the
    // cycle.
    for (const DCALC_PORT_ID p : info.m_exit_pins) next_level.push_back(p);
    info.m_timed = true;
}
