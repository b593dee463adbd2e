// Debug output of a timing netlist: Graphviz graphs of the whole netlist and
// of fan-in cones, text dumps into files (one-off and numbered), and the
// memory and composition report.
#include "platform/cfg/cfg.h"
#include "platform/fio/fio_path.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "tsm/tdb/tdb_memory.h"
#include "tsm/tdb/tdb_netlist.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Writes timing nodes and edges as Graphviz text, either for the whole netlist or by walking
// backwards over fan-in edges from chosen nodes, and drives the plain-text dumps. Both graph forms
// share the helpers for names, arrows and labels, so arrows and node statements agree on a node's
// name as long as use_names is the same. The cone walk marks visited nodes in the netlist itself
// with TDB_SELECT_VISIT_FLAG, and the netlist methods that start it clear that flag before and
// after. Option bits steer the text dumps, which can sort a copy first or add a graph.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_netlist_dump"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Read once during static initialization, so a later change of the setting does not affect this
// process.
const bool s_dump_sorted_netlists = cfg_is_on("tdb_dump_sorted_netlists", false);

// Numbers the sequential dumps across the process.
std::atomic<int> s_sequential_dump_counter{0};

// A fragment of an attribute list without brackets, so that it can stand alone or be joined by a
// comma with shape=box.
constexpr const char* s_highlight = "style=filled,color=\".7 .3 1.0\"";

void graph_header(std::ostream& out) {
    out << "digraph drc {\n"
        << "size=\"7.5,10\"\n"
        << "fontsize=30\n"
        << "center=true\n";
}
void graph_footer(std::ostream& out) { out << "}\n"; }

bool is_register(const TDB_NODE& node) { return node.is_reg_or_latch(); }
bool is_highlighted(const TDB_NODE& node) { return node.test_flags(TDB_INPUT_FLAG | TDB_OUTPUT_FLAG); }

// Opens a file for writing; "Open failed: %s" with the full path when it cannot.
bool open_for_writing(std::ofstream& out, const FIO_PATH& path) {
    // Truncation discards what an earlier dump left under the same path.
    out.open(path.fullpath(), std::ios::out | std::ios::trunc);
    if (out.is_open()) return true;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Open failed: %s", path.fullpath().c_str());
    return false;
}

}  // namespace

// ---------------------------------------------------------------- delay text
std::ostream& TDB_EDGE::dump_delay(std::ostream& out, const TDB_CORNER* corner) const {
    const char prefix = get_delay_element() == TDB_CELL ? 'C' : 'I';
    out << prefix;
    const CDB_UNATENESS_ENUM unateness = get_unateness();
    switch (unateness) {
        case CDB_POS_UNATE:
            out << "(POS";
            break;
        case CDB_NEG_UNATE:
            out << "(NEG";
            break;
        case CDB_NON_UNATE:
            out << "(UNK";
            break;
        default:
            out << "(INDEP";
            break;
    }
    // Without a corner there are no delays to look up, so the label ends after the unateness, for
    // example "C(POS)".
    if (corner == nullptr) return out << ")";
    const TDB_EDGE_DELAYS_PS d = get_all_delays_untraced(corner);
    // Indexes into the eight values: 0-3 min RR RF FR FF, 4-7 max RR RF FR FF.
    auto print = [&](int base) {
        // A unate edge has only two meaningful transitions, so two values are printed: RR and FF
        // for positive, FR and RF for negative. Other edges print all four in the order RR, FR,
        // FF, RF. The maximum comes first: a positive cell edge with maximum RR 120 and FF 130 and
        // minimum 90 and 95 reads "C(POS: 120, 130), Cmin(90, 95)".
        switch (unateness) {
            case CDB_POS_UNATE:
                out << d.m_delays[base + 0] << ", " << d.m_delays[base + 3];
                break;
            case CDB_NEG_UNATE:
                out << d.m_delays[base + 2] << ", " << d.m_delays[base + 1];
                break;
            default:
                out << d.m_delays[base + 0] << ", " << d.m_delays[base + 2] << ", " << d.m_delays[base + 3] << ", "
                    << d.m_delays[base + 1];
        }
    };
    out << ": ";
    print(4);
    out << "), " << prefix << "min(";
    print(0);
    return out << ")";
}

// ---------------------------------------------------------------- one node of a graph
std::ostream& TDB_NODE::dump_name(std::ostream& out, const TDB_NETLIST* netlist, bool use_names) const {
    // The quotes make any of the forms a single Graphviz identifier, including the colon in a
    // pin's name. Without use_names, node 12 becomes "R12" as a register or latch and "C12"
    // otherwise; a pin shows its string name and ":IO12" in both modes.
    out << '"';
    if (test_flags(TDB_PIN_FLAG)) {
        out << get_string_name(netlist) << ":IO" << m_id;
    } else if (use_names) {
        out << get_string_name(netlist);
    } else {
        out << (is_register(*this) ? 'R' : 'C') << m_id;
    }
    return out << '"';
}

void TDB_NODE::dump_graphviz_node_attributes(std::ostream& out, const TDB_NETLIST* netlist, bool use_names) const {
    dump_name(out, netlist, use_names);
    if (test_flags(TDB_PIN_FLAG)) {
        out << "[" << s_highlight << "];";
    } else if (is_register(*this)) {
        out << " [";
        if (is_highlighted(*this)) out << s_highlight << ",";
        out << "shape=box];";
    } else if (is_highlighted(*this)) {
        out << "[" << s_highlight << "];";
    }
    // A node that is neither pin, register nor highlighted gets a bare name on its line, which is
    // a complete node statement in Graphviz.
    out << "\n";
}

void TDB_NODE::dump_edge_attributes(std::ostream& out, const TDB_NETLIST*, TDB_EDGE* edge, const TDB_CORNER* corner,
                                    const std::string& style) const {
    TDB_CHECK(edge, "edge");
    out << "[label=\"";
    edge->dump_delay(out, corner);
    std::string style_part;
    bool slack = false;
    // A style given by the caller wins over the edge's flags and also suppresses the slack, so
    // dotted and bold register edges show delays only.
    if (!style.empty()) {
        style_part = ",style=" + style;
    } else if (edge->test_flags(TDB_EDGE_ADDED_TPD_FLAG)) {
        slack = true;
        style_part = ",style=filled,color=gray";
    } else if (edge->test_flags(TDB_EDGE_CUT_FLAG | TDB_EDGE_SCC_FLAG)) {
        slack = true;
        style_part = ",style=dashed";
    } else {
        // An unflagged edge shows its slack unless it holds the largest 32-bit int. The two
        // flagged cases above print the value whatever it is.
        slack = edge->m_wc_slack != 2147483647;
    }
    if (slack) out << " S" << edge->m_wc_slack;
    out << "\"" << style_part << "];\n";
}

void TDB_NODE::dump_arrow_of_node(std::ostream& out, const TDB_NETLIST* netlist, const TDB_CORNER*, TDB_EDGE* edge,
                                  bool use_names) const {
    if (edge == nullptr) return;
    // The arrow runs from the edge's source to this node, so this must be called on the node the
    // edge fans into. A missing source is drawn as an empty name, which keeps the statement well
    // formed.
    if (const TDB_NODE* src = edge->get_src_node(netlist)) {
        src->dump_name(out, netlist, use_names);
    } else {
        out << "\"\"";
    }
    out << " -> ";
    dump_name(out, netlist, use_names);
}

void TDB_NODE::dump_graphviz_node(std::ostream& out, const TDB_NETLIST* netlist, const TDB_CORNER* corner,
                                  bool use_names) const {
    dump_graphviz_node_attributes(out, netlist, use_names);
    auto edges_of = [&](TDB_EDGE_ITER it, const std::string& style) {
        for (; !it.at_end(); ++it) {
            dump_arrow_of_node(out, netlist, corner, *it, use_names);
            dump_edge_attributes(out, netlist, *it, corner, style);
        }
    };
    // Only registers have their fan-in split by type, so that asynchronous and clock edges can be
    // told apart by line style; other nodes list all fan-in edges in one unstyled run.
    if (!is_register(*this)) {
        edges_of(begin_all_fanin(netlist), "");
        return;
    }
    const int first = m_fanin_edges.m_first_edge;
    edges_of(TDB_EDGE_ITER(netlist, first, TDB_EDGE_FANIN_SYNCH, true), "");
    edges_of(TDB_EDGE_ITER(netlist, first, TDB_EDGE_FANIN_ASYNCH, true), "dotted");
    edges_of(TDB_EDGE_ITER(netlist, first, TDB_EDGE_FANIN_CLOCK, true), "bold");
}

// ---------------------------------------------------------------- fan-in cones
namespace {

// The source node a fan-in edge of the cone leads to, or null when the edge
// is not followed (none, not in a strongly connected component while only
// those are dumped, or without source).
TDB_NODE* select_source(TDB_NETLIST* netlist, TDB_EDGE* edge, bool scc_only) {
    if (edge == nullptr || (scc_only && !edge->test_flags(TDB_EDGE_SCC_FLAG))) return nullptr;
    return edge->get_src_node(netlist);
}

}  // namespace

// Writes the source's cone first and then the arrow into this node. The nested walk has its own
// stack but shares the visit flags, so nodes already written are not repeated. False means the
// edge was not followed and nothing was written.
bool TDB_NODE::dump_select_graphviz_edge(std::ostream& out, TDB_NETLIST* netlist, TDB_EDGE* edge,
                                         const TDB_CORNER* corner, const std::string& style, bool scc_only) {
    TDB_NODE* src = select_source(netlist, edge, scc_only);
    if (src == nullptr) return false;
    src->dump_select_graphviz(out, netlist, false, corner, scc_only);
    dump_arrow_of_node(out, netlist, corner, edge, false);
    dump_edge_attributes(out, netlist, edge, corner, style);
    return true;
}

void TDB_NODE::dump_select_graphviz(std::ostream& out, TDB_NETLIST* netlist, bool top, const TDB_CORNER* corner,
                                    bool scc_only) {
    // Depth-first over an explicit stack: a fan-in cone is as deep as its
    // longest chain of nodes, too deep for the call stack. A frame is a node
    // whose runs of fan-in edges (one type and style each) are offered in
    // turn; the edges of a run are collected when the run starts, and an
    // edge's arrow is written once the walk of its source is done. Only the
    // first node is the top one.
    enum ATTRIBUTES { NEVER, IF_PRINTED_OR_PIN, ALWAYS };
    struct RUN {
        TDB_EDGE_ITER m_it;
        std::string m_style;
    };
    struct FRAME {
        FRAME(TDB_NODE* node, std::vector<RUN> runs, ATTRIBUTES attributes)
            : m_node(node), m_runs(std::move(runs)), m_attributes(attributes) {}
        TDB_NODE* m_node;
        std::vector<RUN> m_runs;
        ATTRIBUTES m_attributes;
        std::size_t m_run = 0;
        std::vector<int> m_ids;
        std::size_t m_next = 0;
        // Tells a frame that has not yet collected its first run from one that has used up a run;
        // only the latter moves on to the next run.
        bool m_started = false;
        bool m_printed = false;
        TDB_EDGE* m_edge = nullptr;  // the edge whose source is being walked
    };
    std::vector<FRAME> stack;
    // Marks the node before its fan-in is walked, which is what ends the walk on loops. If A and B
    // feed each other, B finds A marked and pushes nothing, yet the arrow from A to B is still
    // written when control returns to B's frame.
    const auto enter = [&](TDB_NODE* node, bool at_top) {
        const int first = node->m_fanin_edges.m_first_edge;
        const auto typed = [&](TDB_EDGE_FANIN_TYPE type) { return TDB_EDGE_ITER(netlist, first, type, true); };
        if (!is_register(*node)) {
            if (node->test_flags(TDB_SELECT_VISIT_FLAG)) return;
            node->set_flags(TDB_SELECT_VISIT_FLAG);
            // A pin met inside the cone is a leaf: it is written at once and its own fan-in is not
            // followed. Only a pin that is the starting point gets a frame.
            if (!at_top && node->test_flags(TDB_PIN_FLAG)) {
                node->dump_graphviz_node_attributes(out, netlist, false);
                return;
            }
            stack.emplace_back(node, std::vector<RUN>{{node->begin_all_fanin(netlist), ""}}, IF_PRINTED_OR_PIN);
            return;
        }
        if (node->test_flags(TDB_SELECT_VISIT_FLAG)) {
            // A register that an earlier cone reached already has its node statement and clock
            // cone. When it is then chosen as a starting point, only its asynchronous and
            // synchronous inputs remain, and NEVER avoids a second node statement.
            if (at_top) {
                stack.emplace_back(
                    node, std::vector<RUN>{{typed(TDB_EDGE_FANIN_ASYNCH), "dotted"}, {typed(TDB_EDGE_FANIN_SYNCH), ""}},
                    NEVER);
            }
            return;
        }
        node->set_flags(TDB_SELECT_VISIT_FLAG);
        // Registers bound the cone: one met on the way has only its clock followed, while the
        // starting register also has its asynchronous and synchronous inputs followed.
        std::vector<RUN> runs{{typed(TDB_EDGE_FANIN_CLOCK), "bold"}};
        if (at_top) {
            runs.push_back({typed(TDB_EDGE_FANIN_ASYNCH), "dotted"});
            runs.push_back({typed(TDB_EDGE_FANIN_SYNCH), ""});
        }
        stack.emplace_back(node, std::move(runs), ALWAYS);
    };
    enter(this, top);
    while (!stack.empty()) {
        FRAME& frame = stack.back();
        // Must run before the run index can advance below, since the style is taken from the run
        // the edge belongs to. It also covers a source for which enter pushed no frame.
        if (frame.m_edge != nullptr) {
            frame.m_node->dump_arrow_of_node(out, netlist, corner, frame.m_edge, false);
            frame.m_node->dump_edge_attributes(out, netlist, frame.m_edge, corner, frame.m_runs[frame.m_run].m_style);
            frame.m_printed = true;
            frame.m_edge = nullptr;
        }
        // Covers both the start and the end of a run. A run without edges leaves the list empty,
        // so the next pass comes back here and moves on to the following run.
        if (frame.m_next == frame.m_ids.size()) {
            if (frame.m_started) ++frame.m_run;
            if (frame.m_run < frame.m_runs.size()) {
                frame.m_started = true;
                frame.m_ids.clear();
                frame.m_next = 0;
                for (TDB_EDGE_ITER it = frame.m_runs[frame.m_run].m_it; !it.at_end(); ++it) {
                    frame.m_ids.push_back(it.get_id());
                }
                continue;
            }
            if (frame.m_attributes == ALWAYS || (frame.m_attributes == IF_PRINTED_OR_PIN &&
                                                 (frame.m_printed || frame.m_node->test_flags(TDB_PIN_FLAG)))) {
                frame.m_node->dump_graphviz_node_attributes(out, netlist, false);
            }
            stack.pop_back();
            continue;
        }
        TDB_EDGE* edge = netlist->get_edge(frame.m_ids[frame.m_next++]);
        TDB_NODE* src = select_source(netlist, edge, scc_only);
        if (src == nullptr) continue;
        frame.m_edge = edge;
        // Growing the stack may move the frames and leave the reference dangling, so the edge has
        // to be stored in the frame before this call.
        enter(src, false);  // may push a frame: `frame` is not used again here
    }
}

// ---------------------------------------------------------------- whole graphs
void TDB_NETLIST::dump_graphviz(std::ostream& out, const TDB_CORNER* corner, bool use_names) const {
    graph_header(out);
    out << "\n";
    for (int id = 0; id < m_nodes.size(); ++id)
        if (const TDB_NODE* node = get_node(id)) node->dump_graphviz_node(out, this, corner, use_names);
    graph_footer(out);
}

void TDB_NETLIST::dump_select_graphviz(std::ostream& out, const std::string& node_name, const TDB_CORNER* corner) {
    TDB_NODE* node = find_node(node_name, 0);
    graph_header(out);
    clear_node_flags(TDB_SELECT_VISIT_FLAG);
    // An unknown name still yields a valid graph, just without nodes.
    if (node != nullptr) node->dump_select_graphviz(out, this, true, corner, false);
    graph_footer(out);
    clear_node_flags(TDB_SELECT_VISIT_FLAG);
}

void TDB_NETLIST::dump_select_from_ini(std::ostream& out, const TDB_CORNER* corner) {
    const bool scc_only = cfg_is_on("tan_dump_scc", false);
    if (!cfg_is_on("tan_dump_select", false)) return;
    graph_header(out);
    // Cleared once for all chosen nodes, not per node, so that overlapping cones in the one graph
    // do not write shared nodes twice.
    clear_node_flags(TDB_SELECT_VISIT_FLAG);
    for (int id = 0; id < m_nodes.size(); ++id) {
        TDB_NODE* node = get_node(id);
        if (node == nullptr) continue;
        // Nodes are chosen by id, one setting each: node 42 is a starting point if tan_select_u42
        // is on.
        const std::string key = "tan_select_u" + std::to_string(id);
        if (!cfg_is_on(key.c_str(), false)) continue;
        node->dump_select_graphviz(out, this, true, corner, scc_only);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Found INI Variable: %s", key.c_str());
    }
    graph_footer(out);
    clear_node_flags(TDB_SELECT_VISIT_FLAG);
}

void TDB_NETLIST::dump_select_nodes_from_ini(FIO_PATH* path, const TDB_CORNER* corner) {
    path->extension("tandot");
    std::ofstream out;
    // The file is opened before the settings are looked at, so with tan_dump_select off it is
    // created or emptied and stays empty.
    if (open_for_writing(out, *path)) dump_select_from_ini(out, corner);
}

void TDB_NETLIST::dump_select_node_to_graphviz(FIO_PATH* path, const std::string& node_name, const TDB_CORNER* corner) {
    path->extension("tandot");
    std::ofstream out;
    if (open_for_writing(out, *path)) dump_select_graphviz(out, node_name, corner);
}

// ---------------------------------------------------------------- text dumps
void TDB_NETLIST::dump_netlist(FIO_PATH* path, const TDB_CORNER* corner, int options) const {
    // Bit 1 asks for sorted output. Sorting is done on a copy because this method is const and
    // must leave the node order of the live netlist alone; the bit is removed for the nested call,
    // which ends the recursion.
    if ((options & 1) != 0) {
        TDB_NETLIST copy(*this);
        // A corner belongs to its netlist, so the copy's own counterpart is looked up through the
        // timing model. Null stays null.
        const TDB_CORNER* copy_corner =
            corner != nullptr ? copy.m_corner_mgr->get_internal_corner(corner->get_timing_model()) : nullptr;
        copy.sort();
        copy.dump_netlist(path, copy_corner, options & ~1);
        return;
    }
    {
        // The inner scope closes the text file before the graph is started.
        std::ofstream out;
        if (open_for_writing(out, *path)) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping TDB_NETLIST connectivity to %s", path->fullpath().c_str());
            dump(out, corner, options);
        }
    }
    // Bit 8 adds a graph of the whole netlist and bit 16 selects string names in it. The graph's
    // path is a copy, so the caller's path keeps its extension.
    if ((options & 8) != 0 && !cfg_is_on("tan_disable_dot_dump", false)) {
        FIO_PATH dot_path = *path;
        dot_path.extension("dot");
        std::ofstream out;
        if (open_for_writing(out, dot_path)) dump_graphviz(out, corner, (options & 16) != 0);
    }
}

void TDB_NETLIST::dump_netlist(FIO_PATH* path) const { dump_netlist(path, get_current_internal_corner(), 0); }

void TDB_NETLIST::dump_to_file(FIO_PATH* path, bool use_names) const {
    // 26 is 16 + 8 + 2 and 10 is 8 + 2, so both ask for the graph as well and differ only in the
    // bit for string names.
    dump_netlist(path, get_current_internal_corner(), use_names ? 26 : 10);
}

void TDB_NETLIST::dump_sequential_netlist(const char* tag, const TDB_CORNER* corner, int options) const {
    if (s_dump_sorted_netlists) options |= 1;
    // The atomic increment gives concurrent dumps different numbers. Sorted and unsorted dumps
    // share the counter: a sorted first dump tagged "route" becomes
    // sorted_tdb_netlist_0_route.txt, and an unsorted one after it tdb_netlist_1_route.txt.
    const int number = s_sequential_dump_counter.fetch_add(1);
    char name[512];
    if ((options & 1) != 0) {
        std::snprintf(name, sizeof name, "sorted_tdb_netlist_%d_%s.txt", number, tag);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping sorted netlist %s", name);
    } else {
        std::snprintf(name, sizeof name, "tdb_netlist_%d_%s.txt", number, tag);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping netlist %s", name);
    }
    FIO_PATH path(name);
    dump_netlist(&path, corner, options);
}

// ---------------------------------------------------------------- detailed timing
bool TDB_NETLIST::verify_detailed_timing(FIO_PATH* path) const {
    std::ofstream out(path->fullpath(), std::ios::out | std::ios::trunc);
    bool passed = true;
    for (const auto& pair : m_corner_mgr->get_corners())
        passed = pair.second->m_detailed_timing_mgr.verify_detailed_timing(out, *this, pair.second) && passed;
    return passed;
}
