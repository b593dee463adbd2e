// Graphviz DOT text of detailed timing graphs and the check of a graph's
// end-to-end delays against expected ones.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kgl/kgl_dfs.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"

namespace {

using DELAYS = TAPI_TIMING_EDGE_DELAYS;
using GRAPH = TAPI_DETAILED_TIMING_GRAPH::GRAPH;
using ATTRIBUTES = std::vector<std::pair<std::string, std::string>>;
constexpr float UNSET = DTM_ILLEGAL_FLOAT_DELAY;
// The order must match the transition enumerators of the node, which index this table in
// get_node_attributes.
constexpr const char* s_transition_labels[TAPI_DETAILED_TIMING_NODE::NUM_TRANSITIONS] = {"R", "F", "r", "f"};

std::string quote_str(const std::string& s) { return '"' + s + '"'; }

std::string fixed(float value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

// The quotes are part of the result, since write_attributes adds none: 255, 192, 192 gives
// "#ffc0c0" with its quotes.
std::string colour(int r, int g, int b) {
    char text[16];
    std::snprintf(text, sizeof text, "\"#%2x%2x%2x\"", r, g, b);
    return text;
}

// A node name as the text of a quoted DOT id: a double quote, and a trailing
// backslash that would escape the closing quote, get a backslash.
std::string escape_name(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        if (c == '"') out += '\\';
        out += c;
    }
    if (!name.empty() && name.back() == '\\') out += '\\';
    return out;
}

// What one dump needs beyond the graph: the data-arc flags, the nodes in
// walk order and the duplicate-name numbering.
class DOT_HELPER {
  public:
    // Reads through the graph's record without a null check, so the handle must not be empty; dump
    // tests that first.
    explicit DOT_HELPER(const TAPI_DETAILED_TIMING_GRAPH& graph) : m_detailed_graph(graph), m_graph(graph.get_graph()) {
        // Gives one flag per edge slot, which lets get_arc_attributes index the flags by edge id.
        graph.flag_edges_after_constraint(m_after_constraint);
        m_node_order.reserve(static_cast<std::size_t>(m_graph.get_num_node_ids()));
        if (m_graph.is_valid_node_id(graph.m_graph->m_start))
            KGL::for_each_dfs_id(graph.m_graph->m_start, m_graph, [&](int node) { m_node_order.push_back(node); });
        // An empty order is a walk that does not end at the end node either.
        if (m_node_order.empty() || m_node_order.back() != m_detailed_graph.get_end())
            MSG_INTERNAL_ERROR::report("m_node_order.back() == m_detailed_graph.get_end()", "TDB",
                                       "tsm/tdb/tdb_detailed_timing_dump", __LINE__);
        // DOT treats equal ids as one node, so nodes that share a name need a number. Numbers
        // follow the node ids, not the walk: three nodes named x print as x, x_dup1 and x_dup2.
        m_dup_index.assign(static_cast<std::size_t>(m_graph.get_num_node_ids()), 0);
        std::unordered_map<std::string, int> counts(60);
        for (int node = 0; node < m_graph.get_num_node_ids(); ++node) {
            if (!m_graph.is_valid_node_id(node)) continue;
            int& count = counts[m_graph.get_node_ref(node).m_name];
            m_dup_index[static_cast<std::size_t>(node)] = count++;
        }
    }

    // Node statements and both ends of an arc go through this method, so that the ids in them
    // agree.
    void print_node_id(std::ostream& os, int node) const {
        os << '"' << escape_name(m_graph.get_node_ref(node).m_name);
        if (const int dup = m_dup_index[static_cast<std::size_t>(node)]; dup != 0) os << "_dup" << dup;
        os << '"';
    }

    // Collects only the values that are set, so a node without any returns an empty list, which
    // dot_export relies on. Times and capacitances are scaled by 1000: a transition time of 0.0123
    // ns prints as 12.3.
    void get_node_attributes(int node, ATTRIBUTES& list) const {
        const TAPI_DETAILED_TIMING_NODE& n = m_graph.get_node_ref(node);
        if (!n.m_module.empty()) list.emplace_back("module", quote_str(n.m_module));
        std::string times;
        std::string caps;
        std::string rds;
        bool pi = false;
        for (int t = 0; t < TAPI_DETAILED_TIMING_NODE::NUM_TRANSITIONS; ++t) {
            const TAPI_DETAILED_TIMING_TRANSITION& tr = n.m_transitions[static_cast<std::size_t>(t)];
            const std::string label = s_transition_labels[t];
            if (tr.m_transition_time_ns != UNSET) {
                if (!times.empty()) times += ',';
                times += label + ':' + fixed(tr.m_transition_time_ns * 1000.0f, 1);
            }
            if (tr.m_c1_pf != UNSET) {
                if (!caps.empty()) caps += ',';
                caps += label + ':' + fixed(tr.m_c1_pf * 1000.0f, 1);
                // The second capacitance and the resistance are shown only behind a first
                // capacitance. Values of 0.0015 pF, 0.002 pF and 30 for the max rise print as
                // R:1.5;2.0;30.00.
                if (tr.m_c2_pf != UNSET) {
                    caps += ';' + fixed(tr.m_c2_pf * 1000.0f, 1) + ';' + fixed(tr.m_r, 2);
                    pi = true;
                }
            }
            if (tr.m_rd != UNSET) {
                if (!rds.empty()) rds += ',';
                rds += label + ':' + fixed(tr.m_rd, 2);
            }
        }
        if (!times.empty()) list.emplace_back("transition_time", quote_str(times));
        // One transition with a second capacitance is enough to rename the whole attribute, even
        // if the others list a single value.
        if (!caps.empty()) list.emplace_back(pi ? "output_pi" : "output_cap", quote_str(caps));
        if (!rds.empty()) list.emplace_back("rd", quote_str(rds));
        if (!n.m_mode.empty()) list.emplace_back("mode", quote_str(n.m_mode));
        const int start = m_detailed_graph.m_graph->m_start;
        // The start is tested first, so a node that is both start and end gets the start's colour.
        if (node == start) {
            list.emplace_back("fillcolor", colour(255, 192, 192));
            list.emplace_back("style", "filled");
        } else if (node == m_detailed_graph.get_end()) {
            list.emplace_back("fillcolor", colour(192, 192, 255));
            list.emplace_back("style", "filled");
        }
    }

    void get_arc_attributes(int edge, ATTRIBUTES& list) const {
        const TAPI_DETAILED_TIMING_ARC& arc = m_graph.get_edge_data_ref(edge);
        std::string text;
        arc.m_delays.dump(text);
        // The quote opened here is closed only after the optional data mark, giving for example
        // "RR:5.0(TCO) (data)" as one DOT string.
        std::string label = '"' + text + '(' + arc.m_type + ')';
        if (m_after_constraint[static_cast<std::size_t>(edge)]) label += " (data)";
        list.emplace_back("label", label + '"');
        const DELAYS& d = arc.m_delays;
        // Blue marks an arc with same-transition delays only, red one with opposite-transition
        // delays only; black covers arcs that have both or neither.
        const bool same = d[DELAYS::MIN_RR] != UNSET || d[DELAYS::MAX_RR] != UNSET || d[DELAYS::MIN_FF] != UNSET ||
                          d[DELAYS::MAX_FF] != UNSET;
        const bool mixed = d[DELAYS::MIN_RF] != UNSET || d[DELAYS::MAX_RF] != UNSET || d[DELAYS::MIN_FR] != UNSET ||
                           d[DELAYS::MAX_FR] != UNSET;
        list.emplace_back("color", same && !mixed ? "blue" : mixed && !same ? "red" : "black");
        if (arc.m_type == "CONSTRAINT") list.emplace_back("style", "dotted");
        if (arc.m_type == "TCO") list.emplace_back("style", "dashed");
    }

    // Held by reference, as is the graph below, so the helper must not outlive the handle it was
    // built from or see it change.
    const TAPI_DETAILED_TIMING_GRAPH& m_detailed_graph;
    const GRAPH& m_graph;
    std::vector<bool> m_after_constraint;
    std::vector<int> m_node_order;
    std::vector<int> m_dup_index;
};

// Values are written as they come, so anything that is not a plain DOT word must already carry its
// quotes. The closing bracket also ends the statement and the line.
void write_attributes(std::ostream& os, const ATTRIBUTES& list) {
    os << '[';
    for (const auto& [name, value] : list) os << name << '=' << value << ' ';
    os << "];\n";
}

void dot_export(std::ostream& os, const GRAPH& graph, const DOT_HELPER& helper) {
    const TAPI_DETAILED_TIMING_GRAPH& detailed = helper.m_detailed_graph;
    os << "digraph G {\n";
    DELAYS total;
    // The total is propagated afresh from the arcs, so the label agrees with the arc delays
    // printed below it.
    detailed.get_delay(total);
    std::string text;
    total.dump(text);
    os << "   label=\"total delay: " << text;
    if (!detailed.m_graph->m_instance_uid.empty()) os << " instance_uid: " << detailed.m_graph->m_instance_uid;
    if (!detailed.m_graph->m_corner_uid.empty()) os << " corner_uid: " << detailed.m_graph->m_corner_uid;
    os << "\";\n";
    ATTRIBUTES list;
    // Walks only the nodes reached from the start; nodes and arcs that the start does not lead to
    // are not printed.
    for (const int node : helper.m_node_order) {
        list.clear();
        helper.get_node_attributes(node, list);
        if (!list.empty()) {
            os << "   ";
            helper.print_node_id(os, node);
            // A node without attributes needs a statement of its own only when it has no fanout.
            // Otherwise its outgoing arcs name it.
            write_attributes(os, list);
        } else if (graph.get_first_fanout()[node].m_fanout == -1) {
            os << "   ";
            helper.print_node_id(os, node);
            os << ";\n";
        }
        for (int e = graph.get_first_fanout()[node].m_fanout; e != -1; e = graph.get_next_fanout()[e].m_fanout) {
            list.clear();
            helper.get_arc_attributes(e, list);
            os << "   ";
            helper.print_node_id(os, node);
            os << " -> ";
            helper.print_node_id(os, graph.get_edges()[static_cast<std::size_t>(e)].m_target);
            write_attributes(os, list);
        }
    }
    os << "}\n";
    os.flush();
}

// Gives an empty name for an invalid id, so a mismatch in a graph without a start or end can still
// be reported.
std::string node_name(const TAPI_DETAILED_TIMING_GRAPH& graph, int node) {
    return graph.get_graph().is_valid_node_id(node) ? graph.get_graph().get_node_ref(node).m_name : std::string();
}

}  // namespace

// Flags the edges that lie behind a CONSTRAINT arc on some path from the start. The constraint
// itself is not flagged unless another one precedes it: in a -CONSTRAINT-> b -> c only b -> c is.
// An empty handle leaves the caller's flags as they were, and an invalid start gives all false.
void TAPI_DETAILED_TIMING_GRAPH::flag_edges_after_constraint(std::vector<bool>& flags) const {
    if (!m_graph) return;
    const GRAPH& g = get_graph();
    flags.assign(static_cast<std::size_t>(g.get_num_edge_slots()), false);
    std::vector<bool> after(static_cast<std::size_t>(g.get_num_node_ids()), false);
    if (!g.is_valid_node_id(m_graph->m_start)) return;
    KGL::for_each_dfs_id(m_graph->m_start, g, [&](int u) {
        // The mark is read once per node, so the sources of a node must have been visited before
        // it. One marked source is enough, whatever its other fan-in is.
        const bool from = after[static_cast<std::size_t>(u)];
        for (int e = g.get_first_fanout()[u].m_fanout; e != -1; e = g.get_next_fanout()[e].m_fanout) {
            const auto& stored = g.get_edges()[static_cast<std::size_t>(e)];
            if (from) flags[static_cast<std::size_t>(e)] = true;
            if (from || stored.m_data.m_type == "CONSTRAINT") after[static_cast<std::size_t>(stored.m_target)] = true;
        }
    });
}

void TAPI_DETAILED_TIMING_GRAPH::dump(std::ostream& os) const {
    // Must come before the helper is built, because its constructor reads the record.
    if (!m_graph) return;
    const DOT_HELPER helper(*this);
    dot_export(os, get_graph(), helper);
}

bool TAPI_DETAILED_TIMING_GRAPH::verify_delays(std::ostream& os, const TAPI_TIMING_EDGE_DELAYS& expected, const char* a,
                                               const char* b, float tolerance, bool force) const {
    // The graph's own delays take the place of p in the report and the expected ones that of l, so
    // l-p is expected minus computed.
    DELAYS mine;
    get_delay(mine);
    return verify_delays(os, expected, mine, a, b, tolerance, force);
}

bool TAPI_DETAILED_TIMING_GRAPH::verify_delays(std::ostream& os, const TAPI_TIMING_EDGE_DELAYS& l,
                                               const TAPI_TIMING_EDGE_DELAYS& p, const char* a, const char* b,
                                               float tolerance, bool force) const {
    // A true result therefore means either agreement or that no comparison was made.
    if (!force && !s_debug_detailed_timing_arcs) return true;
    if (!m_graph) return true;
    // Within the tolerance, or a few float steps of the larger value apart:
    // the graph sums its arcs in another order than the calculation did, and
    // at large delays one rounding step alone is beyond any fixed tolerance.
    const auto same = [tolerance](float x, float y) {
        if (x >= y - tolerance && y + tolerance >= x) return true;
        // Eight epsilons are about 9.5e-7 of the larger value: delays near 1e-6 s may differ by
        // about 0.95 ps, delays near 1e-9 s by only about 0.001 ps.
        return std::fabs(x - y) <= 8.0f * std::numeric_limits<float>::epsilon() * std::max(std::fabs(x), std::fabs(y));
    };
    bool agree = true;
    // Unset slots are compared like any other number instead of being skipped.
    for (std::size_t k = 0; k < DELAYS::NUM_DELAYS; ++k) agree = agree && same(l[k], p[k]);
    if (agree) return true;

    // Reports of graphs checked in parallel must not interleave; the guard
    // also lets go when the report ends in an internal error.
    const std::lock_guard<std::mutex> guard(s_detailed_delays_lock);
    os << ZOLTRA::fmt_sprintf("%s %s -> %s %s %s:\n", a, node_name(*this, m_graph->m_start),
                              node_name(*this, m_graph->m_end), b, "mismatch");
    DELAYS difference;
    // A slot that is unset on either side has no meaningful difference and keeps its default.
    for (std::size_t k = 0; k < DELAYS::NUM_DELAYS; ++k)
        if (l[k] != UNSET && p[k] != UNSET) difference[k] = l[k] - p[k];
    std::string text;
    l.dump(text);
    os << "l   " << text << '\n';
    p.dump(text);
    os << "p   " << text << '\n';
    difference.dump(text);
    os << "l-p " << text << '\n';
    // Runs while the lock is held, so dump must not take that lock itself.
    dump(os);
    // Raised last, when the text and the graph are already in the stream. A forced check with the
    // debug switch off only returns false.
    if (s_debug_detailed_timing_arcs)
        MSG_INTERNAL_ERROR::report("Detailed timing delay mismatch", "TDB", "tsm/tdb/tdb_detailed_timing_dump",
                                   __LINE__);
    return false;
}
