// Joining detailed timing graphs: uniting the paths of graphs between the
// same start and end, concatenation end to start, the shared-tail test and the
// name-ordered rebuild.
#include <algorithm>
#include <string>
#include <vector>

#include "tsm/tdb/tdb_check.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"

#define TDB_SOURCE_UNIT "tsm/tdb/tdb_detailed_timing_merge"

namespace {

using DELAYS = TAPI_TIMING_EDGE_DELAYS;
using GRAPH = TAPI_DETAILED_TIMING_GRAPH::GRAPH;
using INTERNAL_GRAPH = TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH;

// Same name and all twenty transition values equal (a NaN never matches).
bool nodes_match(const TAPI_DETAILED_TIMING_NODE& a, const TAPI_DETAILED_TIMING_NODE& b) {
    return a.m_name == b.m_name && a.m_transitions == b.m_transitions;
}
bool nodes_match(const GRAPH& a, int a_node, const GRAPH& b, int b_node) {
    return nodes_match(a.get_node_ref(a_node), b.get_node_ref(b_node));
}

// Same type and equal delays (unset matches unset; a NaN never matches).
bool arcs_match(const TAPI_DETAILED_TIMING_ARC& a, const TAPI_DETAILED_TIMING_ARC& b) {
    if (a.m_type != b.m_type) return false;
    for (std::size_t k = 0; k < DELAYS::NUM_DELAYS; ++k) {
        if (!(a.m_delays[k] >= b.m_delays[k] && b.m_delays[k] + 0.0f >= a.m_delays[k])) return false;
    }
    return true;
}

// Appends the sources of the node's fan-in arcs and sorts all of `out` by name.
void get_sorted_fanin(std::vector<int>& out, const GRAPH& graph, int node) {
    for (int e = graph.get_first_fanout()[node].m_fanin; e != -1; e = graph.get_next_fanout()[e].m_fanin)
        out.push_back(graph.get_edges()[static_cast<std::size_t>(e)].m_source);
    std::sort(out.begin(), out.end(),
              [&](int a, int b) { return graph.get_node_ref(a).m_name < graph.get_node_ref(b).m_name; });
}

// A valid node id of `graph` or -1, as the id maps hold them.
bool in_range(const GRAPH& graph, int node) { return node >= 0 && node < graph.get_num_node_ids(); }

// The arcs into a node (`into`) or out of it, and the node at their other end.
int first_arc(const GRAPH& graph, int node, bool into) {
    const auto& pair = graph.get_first_fanout()[node];
    return into ? pair.m_fanin : pair.m_fanout;
}
int next_arc(const GRAPH& graph, int arc, bool into) {
    const auto& pair = graph.get_next_fanout()[arc];
    return into ? pair.m_fanin : pair.m_fanout;
}
int far_end(const GRAPH& graph, int arc, bool into) {
    const auto& stored = graph.get_edges()[static_cast<std::size_t>(arc)];
    return into ? stored.m_source : stored.m_target;
}

// For every node of a paired with a node of b (`id_map_ab`), whether all the
// paths from `root` to it (`into`: over the arcs into it; else the paths from
// it to `root` over the arcs out of it) are the same in both graphs: its arcs
// on that side pair one to one with equal arcs of its partner, each pair
// leading to a pair that agrees the same way. The root agrees. Paired nodes
// are evaluated on demand with an explicit stack; a node met again while it
// is being evaluated (a loop) does not agree.
enum AGREEMENT : char { UNKNOWN, OPEN, AGREES, DIFFERS };

bool arcs_pair_up(const GRAPH& ga, int x, const GRAPH& gb, int y, const std::vector<int>& id_map_ab, bool into,
                  std::vector<int>& b_arcs) {
    b_arcs.clear();
    for (int eb = first_arc(gb, y, into); eb != -1; eb = next_arc(gb, eb, into)) b_arcs.push_back(eb);
    std::size_t count = 0;
    for (int ea = first_arc(ga, x, into); ea != -1; ea = next_arc(ga, ea, into)) {
        if (++count > b_arcs.size()) return false;
        const int partner = id_map_ab[static_cast<std::size_t>(far_end(ga, ea, into))];
        const auto found = std::find_if(b_arcs.begin(), b_arcs.end(), [&](int eb) {
            return eb != -1 && far_end(gb, eb, into) == partner &&
                   arcs_match(ga.get_edge_data_ref(ea), gb.get_edge_data_ref(eb));
        });
        if (found == b_arcs.end()) return false;
        *found = -1;
    }
    return count == b_arcs.size();
}

void find_agreeing_pairs(const GRAPH& ga, const GRAPH& gb, const std::vector<int>& id_map_ab, int root, bool into,
                         std::vector<AGREEMENT>& state) {
    state.assign(id_map_ab.size(), UNKNOWN);
    state[static_cast<std::size_t>(root)] = AGREES;
    struct FRAME {
        int node;
        int arc;
    };
    std::vector<FRAME> stack;
    std::vector<int> b_arcs;
    for (int v = 0; v < static_cast<int>(id_map_ab.size()); ++v) {
        if (id_map_ab[static_cast<std::size_t>(v)] == -1 || state[static_cast<std::size_t>(v)] != UNKNOWN) continue;
        state[static_cast<std::size_t>(v)] = OPEN;
        stack.push_back({v, first_arc(ga, v, into)});
        while (!stack.empty()) {
            FRAME& top = stack.back();
            AGREEMENT verdict = UNKNOWN;
            for (; top.arc != -1; top.arc = next_arc(ga, top.arc, into)) {
                const int u = far_end(ga, top.arc, into);
                const AGREEMENT seen = state[static_cast<std::size_t>(u)];
                if (seen == AGREES) continue;
                if (seen == UNKNOWN && id_map_ab[static_cast<std::size_t>(u)] != -1) break;
                verdict = DIFFERS;  // unpaired, differing, or on a loop
                break;
            }
            const int node = top.node;
            if (verdict == UNKNOWN && top.arc != -1) {
                const int u = far_end(ga, top.arc, into);
                state[static_cast<std::size_t>(u)] = OPEN;
                stack.push_back({u, first_arc(ga, u, into)});
                continue;
            }
            if (verdict == UNKNOWN)
                verdict = arcs_pair_up(ga, node, gb, id_map_ab[static_cast<std::size_t>(node)], id_map_ab, into, b_arcs)
                              ? AGREES
                              : DIFFERS;
            state[static_cast<std::size_t>(node)] = verdict;
            stack.pop_back();
        }
    }
}

}  // namespace

int TAPI_DETAILED_TIMING_GRAPH::find_or_create_node(INTERNAL_GRAPH& dst, const INTERNAL_GRAPH& src, int node,
                                                    std::vector<int>& id_map) {
    int& mapped = id_map[static_cast<std::size_t>(node)];
    if (mapped == -1) mapped = dst.m_graph.add_node(src.m_graph.get_node_ref(node));
    return mapped;
}

void TAPI_DETAILED_TIMING_GRAPH::merge_graph(INTERNAL_GRAPH& dst, const INTERNAL_GRAPH& src, std::vector<int>& id_map,
                                             const std::vector<bool>* skip) {
    const GRAPH& s = src.m_graph;
    GRAPH& d = dst.m_graph;
    for (int e = 0; e < s.get_num_edge_slots(); ++e) {
        if (!s.is_edge_live(e)) continue;
        if (skip != nullptr && static_cast<std::size_t>(e) < skip->size() && (*skip)[static_cast<std::size_t>(e)])
            continue;
        const auto& stored = s.get_edges()[static_cast<std::size_t>(e)];
        const int source = find_or_create_node(dst, src, stored.m_source, id_map);
        const int target = find_or_create_node(dst, src, stored.m_target, id_map);
        const int first = d.get_first_fanout()[source].m_fanout;
        if (first != -1 && d.get_next_fanout()[first].m_fanout == -1 &&
            d.get_edges()[static_cast<std::size_t>(first)].m_target == target &&
            arcs_match(d.get_edge_data_ref(first), stored.m_data)) {
            continue;  // the one arc already there is this arc
        }
        d.add_edge(source, target, stored.m_data);
    }
}

void TAPI_DETAILED_TIMING_GRAPH::assert_matching_nodes(const INTERNAL_GRAPH& a, int a_node, const INTERNAL_GRAPH& b,
                                                       int b_node) {
    if (!in_range(a.m_graph, a_node)) TDB_FAIL("a_node >= 0 && a_node < a.m_graph.get_num_node_ids()");
    if (!in_range(b.m_graph, b_node)) TDB_FAIL("b_node >= 0 && b_node < b.m_graph.get_num_node_ids()");
    const std::string& a_name = a.m_graph.get_node_ref(a_node).m_name;
    const std::string& b_name = b.m_graph.get_node_ref(b_node).m_name;
    if (a_name != b_name) {
        TDB_FAIL(ZOLTRA::fmt_sprintf("node mismatch in %s detailed timing graph merge: %s != %s", a.m_instance_uid,
                                     a_name, b_name));
    }
}

void TAPI_DETAILED_TIMING_GRAPH::merge_paths(const TAPI_DETAILED_TIMING_GRAPH& other) {
    if (!m_graph) {
        m_graph = other.m_graph;
        return;
    }
    if (!other.m_graph) return;
    const TDB_SHARED_PTR<INTERNAL_GRAPH> keep = other.m_graph;  // other may be this graph
    INTERNAL_GRAPH& a = make_writable();
    const INTERNAL_GRAPH& b = *keep;
    GRAPH& ga = a.m_graph;
    const GRAPH& gb = b.m_graph;
    assert_matching_nodes(a, a.m_start, b, b.m_start);
    assert_matching_nodes(a, a.m_end, b, b.m_end);

    std::vector<int> id_map_ba(static_cast<std::size_t>(gb.get_num_node_ids()), -1);
    std::vector<int> id_map_ab(static_cast<std::size_t>(ga.get_num_node_ids()), -1);
    std::vector<bool> matched(static_cast<std::size_t>(gb.get_num_edge_slots()), false);
    id_map_ba[static_cast<std::size_t>(b.m_start)] = a.m_start;
    id_map_ab[static_cast<std::size_t>(a.m_start)] = b.m_start;
    id_map_ba[static_cast<std::size_t>(b.m_end)] = a.m_end;
    id_map_ab[static_cast<std::size_t>(a.m_end)] = b.m_end;
    ga.get_node_ref(a.m_start).union_transitions(gb.get_node_ref(b.m_start));
    ga.get_node_ref(a.m_end).union_transitions(gb.get_node_ref(b.m_end));

    // Forward from the starts: pair each arc of x with the first equal arc of
    // y to an equal node that is not paired with another node. A graph can
    // hold several nodes of one name and transitions (merging adds b's
    // unmatched nodes beside a's), so a node reached again over another arc
    // may meet a different partner there: that candidate is passed over.
    std::vector<std::pair<int, int>> stack{{a.m_start, b.m_start}};
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        for (int ea = ga.get_first_fanout()[x].m_fanout; ea != -1; ea = ga.get_next_fanout()[ea].m_fanout) {
            const int ta = ga.get_edges()[static_cast<std::size_t>(ea)].m_target;
            for (int eb = gb.get_first_fanout()[y].m_fanout; eb != -1; eb = gb.get_next_fanout()[eb].m_fanout) {
                const int tb = gb.get_edges()[static_cast<std::size_t>(eb)].m_target;
                const int paired_b = id_map_ba[static_cast<std::size_t>(tb)];
                const int paired_a = id_map_ab[static_cast<std::size_t>(ta)];
                if ((paired_b != -1 && paired_b != ta) || (paired_a != -1 && paired_a != tb)) continue;
                if (!nodes_match(ga, ta, gb, tb) || !arcs_match(ga.get_edge_data_ref(ea), gb.get_edge_data_ref(eb)))
                    continue;
                matched[static_cast<std::size_t>(eb)] = true;
                if (id_map_ba[static_cast<std::size_t>(tb)] == -1) {
                    if (id_map_ab[static_cast<std::size_t>(ta)] != -1) TDB_FAIL("id_map_ab[dst_a] == KGL::INVALID_ID");
                    id_map_ba[static_cast<std::size_t>(tb)] = ta;
                    id_map_ab[static_cast<std::size_t>(ta)] = tb;
                    stack.emplace_back(ta, tb);
                } else {
                    if (id_map_ba[static_cast<std::size_t>(tb)] != ta) TDB_FAIL("id_map_ba[dst_b] == dst_a");
                    if (id_map_ab[static_cast<std::size_t>(ta)] != tb) TDB_FAIL("id_map_ab[dst_a] == dst_b");
                }
                break;
            }
        }
    }

    // Backward from the ends, over nodes not yet paired with another node.
    stack.assign(1, {a.m_end, b.m_end});
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        for (int ea = ga.get_first_fanout()[x].m_fanin; ea != -1; ea = ga.get_next_fanout()[ea].m_fanin) {
            const int sa = ga.get_edges()[static_cast<std::size_t>(ea)].m_source;
            for (int eb = gb.get_first_fanout()[y].m_fanin; eb != -1; eb = gb.get_next_fanout()[eb].m_fanin) {
                const int sb = gb.get_edges()[static_cast<std::size_t>(eb)].m_source;
                const int mapped_b = id_map_ba[static_cast<std::size_t>(sb)];
                const int mapped_a = id_map_ab[static_cast<std::size_t>(sa)];
                if ((mapped_b != -1 && mapped_b != sa) || (mapped_a != -1 && mapped_a != sb)) continue;
                if (!nodes_match(ga, sa, gb, sb) || !arcs_match(ga.get_edge_data_ref(ea), gb.get_edge_data_ref(eb)))
                    continue;
                matched[static_cast<std::size_t>(eb)] = true;
                if (mapped_b == -1) {
                    if (mapped_a != -1) TDB_FAIL("id_map_ab[src_a] == KGL::INVALID_ID");
                    id_map_ba[static_cast<std::size_t>(sb)] = sa;
                    id_map_ab[static_cast<std::size_t>(sa)] = sb;
                    stack.emplace_back(sa, sb);
                }
                break;
            }
        }
    }

    // Keep the pairs whose paths from the start, or whose paths to the end,
    // agree in both graphs. Joining two nodes that agree in neither way lets
    // a's paths into the node go on along b's paths out of it (and b's along
    // a's): paths that neither graph holds, whose delays can pass both
    // graphs' worst. Dropping such a pair leaves the agreement of the others
    // as it is (a pair agrees only over pairs that agree the same way); b's
    // arcs at a dropped node are copied.
    std::vector<AGREEMENT> from_start;
    std::vector<AGREEMENT> to_end;
    find_agreeing_pairs(ga, gb, id_map_ab, a.m_start, true, from_start);
    find_agreeing_pairs(ga, gb, id_map_ab, a.m_end, false, to_end);
    bool dropped = false;
    for (std::size_t v = 0; v < id_map_ab.size(); ++v) {
        if (id_map_ab[v] == -1 || from_start[v] == AGREES || to_end[v] == AGREES) continue;
        id_map_ba[static_cast<std::size_t>(id_map_ab[v])] = -1;
        id_map_ab[v] = -1;
        dropped = true;
    }
    if (dropped) {
        for (int eb = 0; eb < gb.get_num_edge_slots(); ++eb) {
            if (!matched[static_cast<std::size_t>(eb)]) continue;
            const auto& stored = gb.get_edges()[static_cast<std::size_t>(eb)];
            if (id_map_ba[static_cast<std::size_t>(stored.m_source)] == -1 ||
                id_map_ba[static_cast<std::size_t>(stored.m_target)] == -1)
                matched[static_cast<std::size_t>(eb)] = false;
        }
    }

    merge_graph(a, b, id_map_ba, &matched);
}

void TAPI_DETAILED_TIMING_GRAPH::append_paths(const TAPI_DETAILED_TIMING_GRAPH& other) {
    if (!m_graph) {
        m_graph = other.m_graph;
        return;
    }
    if (!other.m_graph) return;
    assert_matching_nodes(*m_graph, m_graph->m_end, *other.m_graph, other.m_graph->m_start);
    if (other.m_graph->m_start == other.m_graph->m_end) return;
    const TDB_SHARED_PTR<INTERNAL_GRAPH> keep = other.m_graph;
    INTERNAL_GRAPH& a = make_writable();
    const INTERNAL_GRAPH& b = *keep;
    std::vector<int> map(static_cast<std::size_t>(b.m_graph.get_num_node_ids()), -1);
    map[static_cast<std::size_t>(b.m_start)] = a.m_end;
    map[static_cast<std::size_t>(b.m_end)] = a.m_graph.add_node(b.m_graph.get_node_ref(b.m_end));
    a.m_graph.get_node_ref(a.m_end).union_transitions(b.m_graph.get_node_ref(b.m_start));
    merge_graph(a, b, map, nullptr);
    a.m_end = map[static_cast<std::size_t>(b.m_end)];
}

void TAPI_DETAILED_TIMING_GRAPH::prepend_paths(const TAPI_DETAILED_TIMING_GRAPH& other) {
    if (!m_graph) {
        m_graph = other.m_graph;
        return;
    }
    if (!other.m_graph) return;
    assert_matching_nodes(*m_graph, m_graph->m_start, *other.m_graph, other.m_graph->m_end);
    if (other.m_graph->m_start == other.m_graph->m_end) return;
    const TDB_SHARED_PTR<INTERNAL_GRAPH> keep = other.m_graph;
    INTERNAL_GRAPH& a = make_writable();
    const INTERNAL_GRAPH& b = *keep;
    std::vector<int> map(static_cast<std::size_t>(b.m_graph.get_num_node_ids()), -1);
    map[static_cast<std::size_t>(b.m_end)] = a.m_start;
    map[static_cast<std::size_t>(b.m_start)] = a.m_graph.add_node(b.m_graph.get_node_ref(b.m_start));
    a.m_graph.get_node_ref(a.m_start).union_transitions(b.m_graph.get_node_ref(b.m_end));
    merge_graph(a, b, map, nullptr);
    a.m_start = map[static_cast<std::size_t>(b.m_start)];
}

void TAPI_DETAILED_TIMING_GRAPH::unsafe_append_paths(const TAPI_DETAILED_TIMING_GRAPH& other) {
    if (!m_graph || !other.m_graph) {
        append_paths(other);
        return;
    }
    const TDB_SHARED_PTR<INTERNAL_GRAPH> keep = other.m_graph;
    INTERNAL_GRAPH& a = make_writable();
    const INTERNAL_GRAPH& b = *keep;
    if (!in_range(a.m_graph, a.m_end)) TDB_FAIL("a.m_end >= 0 && a.m_end < a.m_graph.get_num_node_ids()");
    if (!in_range(b.m_graph, b.m_start)) TDB_FAIL("b.m_start >= 0 && b.m_start < b.m_graph.get_num_node_ids()");
    const TAPI_DETAILED_TIMING_NODE& y = b.m_graph.get_node_ref(b.m_start);
    TAPI_DETAILED_TIMING_NODE& x = a.m_graph.get_node_ref(a.m_end);
    if (x.m_name.empty()) {
        x = y;
    } else if (!y.m_name.empty() && !nodes_match(x, y)) {
        const int z = a.m_graph.add_node(y);
        TAPI_DETAILED_TIMING_ARC bridge;
        bridge.m_delays[DELAYS::MIN_RR] = bridge.m_delays[DELAYS::MIN_FF] = 0.0f;
        bridge.m_delays[DELAYS::MAX_RR] = bridge.m_delays[DELAYS::MAX_FF] = 0.0f;
        a.m_graph.add_edge(a.m_end, z, bridge);
        a.m_end = z;
    }
    std::vector<int> map(static_cast<std::size_t>(b.m_graph.get_num_node_ids()), -1);
    map[static_cast<std::size_t>(b.m_start)] = a.m_end;
    // A graph of one node adds nothing after the end (a copy of it would be
    // an end that the start cannot reach).
    if (b.m_end != b.m_start)
        map[static_cast<std::size_t>(b.m_end)] = a.m_graph.add_node(b.m_graph.get_node_ref(b.m_end));
    a.m_graph.get_node_ref(a.m_end).union_transitions(y);
    merge_graph(a, b, map, nullptr);
    a.m_end = map[static_cast<std::size_t>(b.m_end)];
}

bool TAPI_DETAILED_TIMING_GRAPH::shares_suffix(const TAPI_DETAILED_TIMING_GRAPH& other, int& a_node,
                                               int& b_node) const {
    if (!m_graph || !other.m_graph) return false;
    a_node = -1;
    b_node = -1;
    const GRAPH& ga = get_graph();
    const GRAPH& gb = other.get_graph();
    const int a_end = m_graph->m_end;
    const int b_end = other.m_graph->m_end;
    if (!in_range(ga, a_end) || !in_range(gb, b_end) || !nodes_match(ga, a_end, gb, b_end)) return false;
    std::vector<int> remaining(static_cast<std::size_t>(ga.get_num_node_ids()), -1);
    std::vector<bool> counted(remaining.size(), false);
    std::vector<std::pair<int, int>> stack{{a_end, b_end}};
    std::vector<int> fanin_a;
    std::vector<int> fanin_b;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (stack.empty()) {
            a_node = x;
            b_node = y;
        }
        fanin_a.clear();
        fanin_b.clear();
        get_sorted_fanin(fanin_a, ga, x);
        get_sorted_fanin(fanin_b, gb, y);
        if (fanin_a.size() != fanin_b.size()) {
            stack.clear();
            break;
        }
        for (std::size_t i = 0; i < fanin_a.size(); ++i) {
            const int u = fanin_a[i];
            if (!nodes_match(ga, u, gb, fanin_b[i])) {
                stack.clear();
                break;
            }
            int& count = remaining[static_cast<std::size_t>(u)];
            if (!counted[static_cast<std::size_t>(u)]) {
                counted[static_cast<std::size_t>(u)] = true;
                count = 0;
                for (int e = ga.get_first_fanout()[u].m_fanout; e != -1; e = ga.get_next_fanout()[e].m_fanout) ++count;
                --count;
            } else {
                --count;
            }
            if (count == 0) stack.emplace_back(u, fanin_b[i]);
        }
    }
    return a_node != a_end;
}

void TAPI_DETAILED_TIMING_GRAPH::sort() {
    if (!m_graph) return;
    const TDB_SHARED_PTR<INTERNAL_GRAPH> old = m_graph;
    m_graph.reset();
    INTERNAL_GRAPH& fresh = make_writable();
    std::vector<int> id_map;
    KGL::construct_sorted_graph(old->m_graph, fresh.m_graph, id_map);
    const auto map = [&](int id) {
        return id >= 0 && static_cast<std::size_t>(id) < id_map.size() ? id_map[static_cast<std::size_t>(id)] : -1;
    };
    fresh.m_start = map(old->m_start);
    fresh.m_end = map(old->m_end);
    fresh.m_instance_uid = old->m_instance_uid;
    fresh.m_corner_uid = old->m_corner_uid;
}
