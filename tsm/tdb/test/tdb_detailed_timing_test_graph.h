// The detailed-timing graph builder shared by the graph tests: nodes and
// arcs added one call each, a chain in one call, delay records from
// (slot, value) lists.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tsm/tdb/tdb_detailed_timing_graph.h"

namespace tdb_detailed_timing_test {

using DELAYS = TAPI_TIMING_EDGE_DELAYS;
using SLOTS = std::initializer_list<std::pair<std::size_t, float>>;

// A graph built node by node; the first node is the start, the last added
// the end unless set otherwise.
struct BUILDER {
    TAPI_DETAILED_TIMING_GRAPH g;
    int node(const std::string& name) {
        TAPI_DETAILED_TIMING_NODE n;
        n.m_name = name;
        auto& internal = g.make_writable();
        const int id = internal.m_graph.add_node(n);
        if (internal.m_start == -1) internal.m_start = id;
        internal.m_end = id;
        return id;
    }
    int arc(int s, int t, SLOTS slots, const char* type = "COMB") {
        TAPI_DETAILED_TIMING_ARC a;
        a.m_type = type;
        for (const auto& [slot, value] : slots) a.m_delays[slot] = value;
        return g.make_writable().m_graph.add_edge(s, t, a);
    }
    TAPI_DETAILED_TIMING_NODE& payload(int n) { return g.make_writable().m_graph.get_node_ref(n); }
    // A chain of named nodes with one arc per step.
    static TAPI_DETAILED_TIMING_GRAPH chain(const std::vector<std::string>& names, const std::vector<DELAYS>& arcs) {
        BUILDER b;
        int prev = b.node(names[0]);
        for (std::size_t i = 1; i < names.size(); ++i) {
            const int next = b.node(names[i]);
            TAPI_DETAILED_TIMING_ARC a;
            a.m_delays = arcs[i - 1];
            b.g.make_writable().m_graph.add_edge(prev, next, a);
            prev = next;
        }
        return b.g;
    }
};

inline DELAYS delays(SLOTS slots) {
    DELAYS d;
    for (const auto& [slot, value] : slots) d[slot] = value;
    return d;
}

}  // namespace tdb_detailed_timing_test
