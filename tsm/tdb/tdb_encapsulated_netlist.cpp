// The text dump of a timing netlist and its canonical sort (see
// tdb_encapsulated_netlist.h).
#include "tsm/tdb/tdb_encapsulated_netlist.h"

#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/dbcm/dbcm_bundle.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/fio_path.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/xml/xml_writer.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"
#include "tsm/tdb/tdb_jitter_info.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_permutation.h"
#include "tsm/tdb/tdb_pll_clock_info.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Writes a timing netlist, or just its routing hop forest, as XML text, and puts a netlist into an
// order based on names. The netlist dump prepares node kinds and names first, then writes the
// nodes with their edges nested inside, and the hops last; a shared context carries the stream,
// corner, options and names down to the node and edge writers. Delays appear only as far as the
// given corner has them. The sort ranks nodes by name, renumbers them, and then orders edges, hop
// siblings and corners, so each later step relies on the earlier ones.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_encapsulated_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Setting this has the same effect as passing TDB_DUMP_WITH_IDS to the netlist dump: ids are
// added, edges refer to their end nodes by id instead of by name, and nodes also list their
// fanouts. It can only switch the option on, never cancel what the caller asked for.
CFG_INI_BOOL s_dump_include_ids("tdb_netlist_dump_include_ids", false);
CFG_INI_BOOL s_dump_delays_as_floats("tdb_dump_delays_as_floats", false);
CFG_INI_BOOL s_dump_exclude_corners("tdb_dump_exclude_corners", false);
// Unlike the id and float settings, which the netlist dump merges into its options, this one is
// read inside the hop writer, so it also applies when hops are dumped on their own.
CFG_INI_BOOL s_dump_sparse_delay_spreads("tdb_dump_sparse_delay_spreads", false);

// One element of the dump, written through the XML element writer (kind 0
// attributes only, 1 a text the caller writes between start and end, 2
// child elements); the writer keeps the indentation with the stream.
class DUMP_ELEMENT {
  public:
    // The kind is cast straight to the XML writer's enum, so the numbers 0, 1 and 2 used by the
    // callers must keep matching it. The stream is held by reference and must outlive the element.
    DUMP_ELEMENT(std::ostream& os, const char* name, int kind)
        : m_os(os), m_writer(name, static_cast<XML_ELEMENT_TYPE_ENUM>(kind)) {}
    void add(const char* name, const std::string& value) { m_writer.add_attribute(name, value); }
    void add(const char* name, int value) { add(name, std::to_string(value)); }
    // Attributes go to the writer without the stream, so callers add all of them before this call
    // and write any body after it. Each start is paired with an explicit end; this class has no
    // destructor that does it.
    void start() { m_writer.start(m_os); }
    void end() { m_writer.end(m_os); }

  private:
    std::ostream& m_os;
    XML_WRITER m_writer;
};

void text_element(std::ostream& os, const char* name, const std::string& text) {
    DUMP_ELEMENT element(os, name, 1);
    element.start();
    os << xml_escape_text(text);
    element.end();
}

// Gives short ids such as E17 for letter E and id 17. The letter, at most ten digits of a 32-bit
// value and the terminator take 12 bytes, so the buffer is large enough.
std::string id_text(char letter, unsigned id) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%u", letter, id);
    return buffer;
}

// The comma goes in front of every name but the first, so cut followed by tdq gives "cut,tdq" and
// an empty text stays empty until something is pushed.
void push_flag(std::string& text, const char* name) {
    if (!text.empty()) text += ',';
    text += name;
}

// Appends the component marks and, once, whatever value is still set.
void push_common_flags(std::string& text, unsigned flags) {
    if ((flags & TDB_SCC_FLAG) != 0) push_flag(text, "scc");
    if ((flags & TDB_SCC_ENTRY_FLAG) != 0) push_flag(text, "scc_entry");
    if ((flags & TDB_SCC_EXIT_FLAG) != 0) push_flag(text, "scc_exit");
    flags &= ~(TDB_SCC_FLAG | TDB_SCC_ENTRY_FLAG | TDB_SCC_EXIT_FLAG);
    // Bits without a name are kept visible as one decimal sum rather than dropped: if 0x100 and
    // 0x200 are left over, the text ends in 768.
    if (flags != 0) push_flag(text, std::to_string(flags).c_str());
}

struct FLAG_NAME {
    unsigned m_bit;
    const char* m_text;
};

// The names are printed in table order, not in bit order, so on_clock_path comes last although its
// bit is the lowest. Reordering the rows changes the dumped text.
constexpr std::array<FLAG_NAME, 5> s_node_flag_names{{{0x20000, "no_drc"},
                                                      {0x40000, "pll_out"},
                                                      {0x80000, "sta_created"},
                                                      {0x200000, "bport"},
                                                      {0x1000, "on_clock_path"}}};
// Bits 0-2, 13-16, 20 and 22: kinds and transient marks the text leaves out.
constexpr unsigned s_node_unprinted = 0x7u | 0x1e000u | 0x100000u | 0x400000u;

constexpr std::array<FLAG_NAME, 5> s_edge_flag_names{
    {{0x1, "cut"}, {0x2, "added_tpd"}, {0x4, "level_sensitive"}, {0x8, "tdq"}, {0x2000, "track_slack_ratio"}}};
// Bits 5, 11, 12, 14-16, 19 and 20: unateness, cell and fan-in type fields
// and transient marks.
constexpr unsigned s_edge_unprinted = 0x20u | 0x1800u | 0x1c000u | 0x180000u;

// The named bits, then the common ones; bits that are never printed do not
// reach the remainder either.
std::string flags_text(unsigned flags, const std::array<FLAG_NAME, 5>& names, unsigned unprinted) {
    std::string text;
    for (const FLAG_NAME& name : names)
        if ((flags & name.m_bit) != 0) push_flag(text, name.m_text);
    // The named bits are cleared only after the whole table has been tested, so that they are not
    // printed a second time as part of the numeric remainder.
    for (const FLAG_NAME& name : names) flags &= ~name.m_bit;
    push_common_flags(text, flags & ~unprinted);
    return text;
}

std::string node_flags_text(unsigned flags) { return flags_text(flags, s_node_flag_names, s_node_unprinted); }

std::string edge_flags_text(unsigned flags) {
    // An edge cut by timing analysis shows neither that mark nor the cut.
    if ((flags & TDB_EDGE_CUT_BY_STA_FLAG) != 0) flags &= ~(TDB_EDGE_CUT_BY_STA_FLAG | TDB_EDGE_CUT_FLAG);
    return flags_text(flags, s_edge_flag_names, s_edge_unprinted);
}

// An unset delay leaves the attribute out altogether, so a reader of the dump can tell a missing
// value from a delay of zero.
void dump_microparam_delay(DUMP_ELEMENT& element, const char* name, int value) {
    if (value != TDB_UNSET_DELAY) element.add(name, value);
}

void dump_microparam_float_delay(DUMP_ELEMENT& element, const char* name, float value, int options) {
    // The marker for an illegal delay is compared before scaling, since after the multiplication
    // it would no longer be recognised and would be printed as a number.
    if (value == DTM_ILLEGAL_FLOAT_DELAY) return;
    // Scales seconds to picoseconds: 1.26e-10 becomes about 126.
    const float x = value * 1e12f;
    if ((options & TDB_DUMP_FLOAT_DELAYS) != 0) {
        char format[16];
        // Builds the format "%.3f", so 12.3456 is written as 12.346. Even the largest finite float
        // has 39 digits before the point, which fits the 64-byte buffer with sign and decimals.
        std::snprintf(format, sizeof format, "%%.%df", 3);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format, static_cast<double>(x));
        element.add(name, buffer);
        return;
    }
    // The cast below truncates towards zero, so half is added away from zero first: 12.6 becomes
    // 13.1 and then 13, and -12.6 becomes -13.1 and then -13. Adding 0.5 to negative values as
    // well would turn -12.6 into -12.
    const double rounded = x >= 0.0f ? static_cast<double>(x) + 0.5 : static_cast<double>(x) - 0.5;
    // Clamp before truncating so that a huge value cannot overflow the int.
    const double clamped = std::clamp(rounded, -2147483646.0, 2147483647.0);
    // Going through the integer writer means a rounded result equal to TDB_UNSET_DELAY is left out
    // too.
    dump_microparam_delay(element, name, static_cast<int>(clamped));
}

// Writes the graph as plain text lines within one element: a heading with the instance, corner and
// end points, then one line per live edge. A holder without a graph gives an element with no lines
// in it.
void dump_detailed_graph(std::ostream& os, const TAPI_DETAILED_TIMING_GRAPH& graph) {
    DUMP_ELEMENT element(os, "det_graph", 1);
    element.start();
    os << '\n';
    if (graph.m_graph) {
        const auto& g = graph.get_graph();
        os << "instance " << xml_escape_text(graph.m_graph->m_instance_uid) << " corner "
           << xml_escape_text(graph.m_graph->m_corner_uid) << " start " << graph.m_graph->m_start << " end "
           << graph.m_graph->m_end << '\n';
        for (std::size_t i = 0; i < g.get_edges().size(); ++i) {
            // Edges are addressed by slot, and slots that are no longer live remain in the array,
            // so they have to be skipped here.
            if (!g.is_edge_live(static_cast<int>(i))) continue;
            const auto& edge = g.get_edges()[i];
            std::string delays;
            edge.m_data.m_delays.dump(delays);
            os << edge.m_source << " -> " << edge.m_target << ' ' << xml_escape_text(edge.m_data.m_type) << ' '
               << xml_escape_text(delays) << '\n';
        }
    }
    element.end();
}

// Indexed by spread type, with the rise name first and the fall name second. The rows must stay in
// the order of TDB_MIN_MAX_SPREAD_TYPE, because the hop writer looks names up by number. The later
// rows reuse the two values for integers rather than delays.
const char* const s_spread_names[TDB_MIN_MAX_SPREAD_MAX][2] = {
    {"psij_rise_spread", "psij_fall_spread"},
    {"eol_rise_spread", "eol_fall_spread"},
    {"odv_rise_spread", "odv_fall_spread"},
    {"cell_odv_rise_spread", "cell_odv_fall_spread"},
    {"redundancy_rise_spread", "redundancy_fall_spread"},
    {"seam_wire_type_rise_spread", "seam_wire_type_fall_spread"},
    {"sector_wire_type", "sector_wire_type_sector_id(duplicate)"},
    {"sector_id_is_set", "sector_id"},
    {"redundancy_repair_region", "redundancy_row"},
};

struct DUMP_CONTEXT {
    std::ostream& m_os;
    const TDB_NETLIST& m_netlist;
    const TDB_CORNER* m_corner;
    int m_options;
    // Indexed by node id and filled before any node is written, since an edge may name a node that
    // comes later in the dump.
    std::vector<std::string> m_names;
    std::ostringstream m_delay;  // reused for every edge's delay text

    bool with_ids() const { return (m_options & TDB_DUMP_WITH_IDS) != 0; }
    // Registers and latches get the letter R and other nodes C, followed by the node id. The same
    // text serves as a node's own id and as the src or dst of its edges, which is how the two can
    // be matched.
    std::string node_id_text(const TDB_NODE& node) const {
        return id_text(node.is_reg_or_latch() ? 'R' : 'C', static_cast<unsigned>(node.m_id));
    }
};

// Writes one edge as seen from the node that contains it: a fanin names its source, a fanout its
// destination. The element is of the kind with children only if the corner holds a detailed graph
// for this edge.
void dump_edge(DUMP_CONTEXT& ctx, const TDB_EDGE& edge, bool is_fanin) {
    const TDB_NETLIST& netlist = ctx.m_netlist;
    const TAPI_DETAILED_TIMING_GRAPH* graph = nullptr;
    TAPI_DETAILED_TIMING_GRAPH held;
    if (ctx.m_corner != nullptr) {
        // Edge ids index the corner's delay array, so the range is checked before dump_delay is
        // given the corner.
        if (!(static_cast<std::size_t>(edge.m_id) < ctx.m_corner->get_edge_delays().size()))
            TDB_FAIL("edge_id < corner->get_edge_delays().size()");
        const auto& graphs = ctx.m_corner->m_detailed_timing_mgr.m_detailed_graphs;
        // An entry whose graph pointer is null counts as no graph, so the edge is then written
        // with attributes only.
        if (auto it = graphs.find(edge.m_id); it != graphs.end() && it->second.m_graph) {
            held = it->second;  // a counted reference while it is written
            graph = &held;
        }
    }
    DUMP_ELEMENT element(ctx.m_os, is_fanin ? "fanin" : "fanout", graph != nullptr ? 2 : 0);
    if (ctx.with_ids()) element.add("id", id_text('E', static_cast<unsigned>(edge.m_id)));
    const TDB_NODE* dst = netlist.get_node(edge.m_dst_node);
    // The fan-in type is written only where the destination is a register or latch. It describes
    // the destination's input, so the test looks at the destination for fanouts as well as fanins.
    if (dst != nullptr && dst->is_reg_or_latch()) {
        switch (edge.get_fanin_type()) {
            case TDB_EDGE_FANIN_CLOCK:
                element.add("type", "clock");
                break;
            case TDB_EDGE_FANIN_SYNCH:
                element.add("type", "synch");
                break;
            case TDB_EDGE_FANIN_ASYNCH:
                element.add("type", "asynch");
                break;
            default:
                break;
        }
    }
    // Empties the shared stream first; without this, each edge would repeat the delay text of all
    // edges before it.
    ctx.m_delay.str(std::string());
    edge.dump_delay(ctx.m_delay, ctx.m_corner);
    element.add("delay", ctx.m_delay.str());
    const int end_id = is_fanin ? edge.m_src_node : edge.m_dst_node;
    const TDB_NODE* end = netlist.get_node(end_id);
    std::string end_text;
    // If the end node does not exist, the attribute is still written, with an empty value.
    if (end != nullptr)
        end_text = ctx.with_ids() ? ctx.node_id_text(*end) : ctx.m_names[static_cast<std::size_t>(end_id)];
    element.add(is_fanin ? "src" : "dst", end_text);
    const std::string flags = edge_flags_text(edge.m_flags);
    if (!flags.empty()) element.add("flags", flags);
    if (netlist.m_re_hop_mgr != nullptr) {
        const int hop = netlist.get_re_hop_for_ic_edge(&edge);
        if (hop != TDB_ILLEGAL_ID) element.add("re_hop", TDB_CONVERT_RE_HOP(netlist.m_re_hop_mgr).get_re_name(hop));
    }
    element.start();
    if (graph != nullptr) dump_detailed_graph(ctx.m_os, *graph);
    element.end();
}

// Writes one node with its attributes, then its edges, then its PLL clock and jitter records as
// children. The node's name must already be in the context, and the kind becomes the element's
// tag.
void dump_node(DUMP_CONTEXT& ctx, const TDB_NODE& node, const char* kind) {
    const TDB_NETLIST& netlist = ctx.m_netlist;
    DUMP_ELEMENT element(ctx.m_os, kind, 2);
    if (ctx.with_ids()) element.add("id", ctx.node_id_text(node));
    element.add("name", ctx.m_names[static_cast<std::size_t>(node.m_id)]);
    if (ctx.with_ids()) element.add("atom_id", id_text('A', static_cast<unsigned>(node.get_atom_id(&netlist))));
    const std::string flags = node_flags_text(node.m_flags);
    if (!flags.empty()) element.add("flags", flags);
    // The port name needs a bundle, a device in it and a non-negative port number; if one of them
    // is missing, or the name is empty, the attribute is left out.
    if (const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle(); bundle != nullptr && node.m_bcm_port >= 0) {
        if (const DBCM_DEVICE* device = bundle->get_device()) {
            const std::string port = device->get_port_name(static_cast<std::uint64_t>(node.m_bcm_port));
            if (!port.empty()) element.add("bcm_port", port);
        }
    }
    if (ctx.m_corner != nullptr) {
        // Registers and latches show their own tch, tcl and tmin. An input pin with an iterm shows
        // tbr and tbf instead, and only if it drives a synchronous input of a node that carries
        // the tested mark, a bit that the flags text leaves out.
        if (node.is_reg_or_latch()) {
            const TDB_MICRO_DELAY_STRUCT micro = node.get_all_micro_delays(ctx.m_corner);
            dump_microparam_delay(element, "tch", micro.m_micro_delays[TDB_TCH]);
            dump_microparam_delay(element, "tcl", micro.m_micro_delays[TDB_TCL]);
            dump_microparam_delay(element, "tmin", micro.m_micro_delays[TDB_TMIN]);
        } else if (node.test_flags(TDB_IPIN_FLAG) && node.get_info() != nullptr &&
                   node.get_info()->get_iterm() != nullptr) {
            for (TDB_EDGE_ITER it = node.begin_fanout(&netlist); !it.at_end(); ++it) {
                const TDB_EDGE* edge = *it;
                if (edge->get_fanin_type() != TDB_EDGE_FANIN_SYNCH) continue;
                const TDB_NODE* dst = netlist.get_node(edge->m_dst_node);
                if (dst == nullptr || !dst->test_flags(0x400000u)) continue;
                dump_microparam_delay(element, "tbr", node.get_micro_delay(TDB_TBR, ctx.m_corner));
                dump_microparam_delay(element, "tbf", node.get_micro_delay(TDB_TBF, ctx.m_corner));
            }
        }
    }
    element.start();
    auto edges_of = [&](TDB_EDGE_ITER it, bool is_fanin) {
        for (; !it.at_end(); ++it) dump_edge(ctx, **it, is_fanin);
    };
    if (!node.is_reg_or_latch()) {
        edges_of(node.begin_all_fanin(&netlist), true);
    } else {
        // The fan-in list of a register or latch is walked three times from the same first edge,
        // once per type, so its edges come out grouped as asynch, clock and synch whatever their
        // order in the list. Other nodes list their fan-ins in stored order.
        const int first = node.m_fanin_edges.m_first_edge;
        edges_of(TDB_EDGE_ITER(&netlist, first, TDB_EDGE_FANIN_ASYNCH, true), true);
        edges_of(TDB_EDGE_ITER(&netlist, first, TDB_EDGE_FANIN_CLOCK, true), true);
        edges_of(TDB_EDGE_ITER(&netlist, first, TDB_EDGE_FANIN_SYNCH, true), true);
    }
    // Fanouts repeat edges that already appear as fanins of their destination, so they are written
    // only in the dump with ids, where the edge id shows that both are the same edge.
    if (ctx.with_ids()) edges_of(node.begin_fanout(&netlist), false);
    // The node's PLL clock and jitter records, keyless.
    for (const auto& [node_id, info] : netlist.m_pll_clock_info_mgr->m_pll_clk_info_hash)
        if (node_id == node.m_id) info.write_xml(ctx.m_os, &netlist, -1);
    const auto& jitter = netlist.m_jitter_info_mgr->m_node_to_jitter_map;
    if (auto it = jitter.find(node.m_id); it != jitter.end())
        for (const TDB_JITTER_INFO& info : it->second) info.write_xml(ctx.m_os, -1);
    element.end();
}

// Returns the kind of every node id: the pins of a cell by their range, its
// other nodes by their flags, nodes of no cell "port".
std::vector<const char*> node_kinds(const TDB_NETLIST& netlist) {
    // Everything starts as "port", so a node that no cell lists keeps that kind. The entries point
    // to string literals and stay valid after the function returns.
    std::vector<const char*> kinds(static_cast<std::size_t>(netlist.get_node_id_space()), "port");
    auto in_range = [&](int id) { return id >= 0 && static_cast<std::size_t>(id) < kinds.size(); };
    for (const TDB_NETLIST_CELL* cell : netlist.m_atom_id_to_cell) {
        if (cell == nullptr) continue;
        const std::vector<int>& nodes = cell->get_nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const int id = nodes[i];
            if (!in_range(id)) continue;
            const std::size_t slot = static_cast<std::size_t>(id);
            // The position in the cell's node list decides, not the id. With first output 2 and
            // first buried 3, positions 0 and 1 are ipin, position 2 is opin, and from position 3
            // on the flags decide.
            if (static_cast<int>(i) < cell->get_first_output()) {
                kinds[slot] = "ipin";
            } else if (static_cast<int>(i) < cell->get_first_buried()) {
                kinds[slot] = "opin";
            } else if (const TDB_NODE* node = netlist.get_node(id)) {
                // The order of the tests matters if several flags are set: register wins over
                // latch, and latch over port.
                kinds[slot] = node->test_flags(TDB_REG_FLAG)     ? "reg"
                              : node->test_flags(TDB_LATCH_FLAG) ? "latch"
                              : node->test_flags(TDB_PIN_FLAG)   ? "port"
                                                                 : "buried";
            }
        }
    }
    return kinds;
}

// Ids outside the forest count as free, and the range is tested first so that is_free is asked
// only about ids the forest has.
bool is_free_hop(const TDB_RE_HOP_MANAGER::FOREST& forest, int id) {
    return id < 0 || id >= forest.num_node_ids() || forest.is_free(id);
}

// Writes every hop except the roots as a flat list; the nesting is expressed by the parent
// attribute. The stored delays are turned into the step from parent to hop. Without delays, every
// hop is written with unateness NON and no delay values.
void dump_re_hops(std::ostream& os, const TDB_RE_HOP_MANAGER& hops, const TDB_RE_HOP_DELAYS* delays, int options) {
    const bool ids = (options & TDB_DUMP_WITH_IDS) != 0;
    const TDB_RE_HOP_MANAGER::FOREST& forest = hops.m_re_hops;
    DUMP_ELEMENT all(os, "re_hops", 2);
    all.start();
    for (int root : forest.root_ids()) {
        // Pre-order puts each parent before its children, so a parent name always refers to a hop
        // already written, or to a root, which has no element of its own.
        for (int h : forest.pre_order_ids(root)) {
            if (forest.is_root(h)) continue;
            const int parent = forest.get_parent(h);
            const TDB_GID_UNATENESS_PAIR& hop = forest.get_node(h);
            const TDB_GID_UNATENESS_PAIR& up = forest.get_node(parent);
            const TAPI_DETAILED_TIMING_GRAPH* graph = nullptr;
            if (delays != nullptr) {
                if (auto it = delays->m_re_hop_to_detailed_graph.find(h);
                    it != delays->m_re_hop_to_detailed_graph.end() && it->second.m_graph)
                    graph = &it->second;
            }
            DUMP_ELEMENT element(os, "re_hop", graph != nullptr ? 2 : 0);
            if (delays == nullptr || hop.m_unateness == CDB_NON_UNATE || !delays->has_re_hop(h)) {
                element.add("unateness", "NON");
            } else {
                if (!delays->has_re_hop(parent)) TDB_FAIL("has_re_hop(parent_id)");
                const TDB_RE_HOP_DELAYS::RE_DELAY& d = delays->m_re_delays[h];
                const TDB_RE_HOP_DELAYS::RE_DELAY& p = delays->m_re_delays[parent];
                float max_rise = 0, max_fall = 0, min_rise = 0, min_fall = 0;
                // Unateness is stored per hop but written relative to the parent: equal values
                // give POS and different ones NEG.
                if (hop.m_unateness == up.m_unateness) {
                    element.add("unateness", "POS");
                    max_rise = d.m_max_rise_delay - p.m_max_rise_delay;
                    max_fall = d.m_max_fall_delay - p.m_max_fall_delay;
                    min_rise = d.m_min_rise_delay - p.m_min_rise_delay;
                    min_fall = d.m_min_fall_delay - p.m_min_fall_delay;
                } else {
                    element.add("unateness", "NEG");
                    // Across an inversion a rising edge at the hop stems from a falling edge at
                    // the parent, so rise is paired with fall. With a maximum rise of 90 ps here
                    // and a maximum fall of 60 ps at the parent, max_rise is 30.
                    max_rise = d.m_max_rise_delay - p.m_max_fall_delay;
                    max_fall = d.m_max_fall_delay - p.m_max_rise_delay;
                    min_rise = d.m_min_rise_delay - p.m_min_fall_delay;
                    min_fall = d.m_min_fall_delay - p.m_min_rise_delay;
                }
                dump_microparam_float_delay(element, "max_rise", max_rise, options);
                dump_microparam_float_delay(element, "max_fall", max_fall, options);
                dump_microparam_float_delay(element, "min_rise", min_rise, options);
                dump_microparam_float_delay(element, "min_fall", min_fall, options);
                if (hop.m_re_xterm_id != TDB_ILLEGAL_ID) {
                    if (hop.m_re_xterm_id < 0) TDB_FAIL("id >= 0");
                    if (static_cast<std::size_t>(hop.m_re_xterm_id) < delays->m_re_iterm_slews.size()) {
                        const TDB_SLEW& slew = delays->m_re_iterm_slews[static_cast<std::size_t>(hop.m_re_xterm_id)];
                        // The four slews are written together or not at all; one illegal value
                        // suppresses the other three.
                        if (slew.max_rise != DTM_ILLEGAL_FLOAT_DELAY && slew.max_fall != DTM_ILLEGAL_FLOAT_DELAY &&
                            slew.min_rise != DTM_ILLEGAL_FLOAT_DELAY && slew.min_fall != DTM_ILLEGAL_FLOAT_DELAY) {
                            // The factor brings the slew to seconds, which the float writer
                            // expects: 0.25 becomes 2.5e-10 and is written as 250.
                            dump_microparam_float_delay(element, "slew_max_rise", slew.max_rise * 1e-9f, options);
                            dump_microparam_float_delay(element, "slew_max_fall", slew.max_fall * 1e-9f, options);
                            dump_microparam_float_delay(element, "slew_min_rise", slew.min_rise * 1e-9f, options);
                            dump_microparam_float_delay(element, "slew_min_fall", slew.min_fall * 1e-9f, options);
                        }
                    }
                }
                if (s_dump_sparse_delay_spreads) {
                    for (int t = 0; t < TDB_MIN_MAX_SPREAD_MAX; ++t) {
                        const TDB_RE_MIN_MAX_SPREAD spread =
                            delays->get_min_max_spread_for_type(hops, h, static_cast<TDB_MIN_MAX_SPREAD_TYPE>(t));
                        // A type whose two values are both zero is left out, which keeps the dump
                        // sparse.
                        if (spread.m_rise_spread == 0.0f && spread.m_fall_spread == 0.0f) continue;
                        // Types up to redundancy are delays and are scaled to picoseconds. The
                        // later ones hold small integers in float fields, so they are only cast:
                        // 7.0 is written as 7.
                        if (t <= TDB_MIN_MAX_SPREAD_REDUNDANCY) {
                            dump_microparam_float_delay(element, s_spread_names[t][0], spread.m_rise_spread, options);
                            dump_microparam_float_delay(element, s_spread_names[t][1], spread.m_fall_spread, options);
                        } else {
                            dump_microparam_delay(element, s_spread_names[t][0],
                                                  static_cast<int>(spread.m_rise_spread));
                            dump_microparam_delay(element, s_spread_names[t][1],
                                                  static_cast<int>(spread.m_fall_spread));
                        }
                    }
                }
            }
            const TDB_CONVERT_RE_HOP names(&hops);
            element.add("gid", names.get_re_name(h));
            if (ids) {
                element.add("id", id_text('H', static_cast<unsigned>(h)));
                element.add("gid_id", id_text('G', hop.m_gid));
            }
            // A hop directly below a root has no parent element to refer to, so it names the
            // root's output terminal instead, if one is known. The m_re_xterm_id of a root indexes
            // the output terminals, that of any other hop the input terminals and their slews.
            if (!forest.is_root(parent)) {
                element.add("parent", names.get_re_name(parent));
            } else if (up.m_re_xterm_id >= 0 &&
                       static_cast<std::size_t>(up.m_re_xterm_id) < hops.m_re_oterm_id_to_oterm.size()) {
                if (const CDB_ATOM_OTERM* oterm =
                        hops.m_re_oterm_id_to_oterm[static_cast<std::size_t>(up.m_re_xterm_id)])
                    element.add("oterm", STA_OPIN_NODE_INFO::get_oterm_name(oterm));
            }
            if (hop.m_re_xterm_id >= 0 &&
                static_cast<std::size_t>(hop.m_re_xterm_id) < hops.m_re_iterm_id_to_iterm.size()) {
                if (const CDB_ATOM_ITERM* iterm =
                        hops.m_re_iterm_id_to_iterm[static_cast<std::size_t>(hop.m_re_xterm_id)])
                    element.add("iterm", STA_IPIN_NODE_INFO::get_iterm_name(iterm));
            }
            element.start();
            if (graph != nullptr) dump_detailed_graph(os, *graph);
            element.end();
        }
    }
    all.end();
}

// The canonical rank of every listed id: sorted by key, equal keys by id.
TDB_FULL_PERMUTATION rank_by_name(std::vector<std::pair<std::string, int>>& keys, int full_size) {
    std::sort(keys.begin(), keys.end());
    TDB_FULL_PERMUTATION permutation(full_size);
    for (const auto& key : keys) permutation.append(key.second);
    permutation.finalize();
    return permutation;
}

}  // namespace

// ---------------------------------------------------------------- hop names
TDB_CONVERT_RE_HOP::TDB_CONVERT_RE_HOP(const TDB_RE_HOP_MANAGER* hops)
    : m_hops(hops), m_die_info(nullptr), m_route_info(nullptr) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr) return;
    DEV_DIE_INFO* die = device->get_die_info();
    if (die == nullptr) return;
    if (!die->is_loaded(2)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Loading DYGR route info");
        die->load(2, "");
    }
    if (!die->is_loaded(4)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Loading DYGR place info");
        die->load(4, "");
    }
    m_die_info = die->get_dygr_die_info();
    if (m_die_info != nullptr) m_route_info = m_die_info->get_route_info();
}

// A free or out-of-range hop, or one with an invalid element id, is named "DEM_RE". Otherwise the
// route information supplies the name; with die information but no route information the name is
// empty, and without die information it is the id in decimal.
std::string TDB_CONVERT_RE_HOP::get_re_name(int hop) const {
    const TDB_RE_HOP_MANAGER::FOREST& forest = m_hops->m_re_hops;
    if (is_free_hop(forest, hop)) return "DEM_RE";
    const unsigned gid = forest.get_node(hop).m_gid;
    if (gid == TDB_INVALID_GID) return "DEM_RE";
    if (m_die_info != nullptr) return m_route_info != nullptr ? m_route_info->get_element_name(gid) : std::string();
    return std::to_string(gid);
}

// ---------------------------------------------------------------- hop dump
void TDB_RE_HOP_MANAGER::dump(std::ostream& os, const TDB_RE_HOP_DELAYS* delays, int options) const {
    dump_re_hops(os, *this, delays, options);
}

void TDB_RE_HOP_MANAGER::dump(FIO_PATH* path, const TDB_RE_HOP_DELAYS* delays, int options) const {
    // An existing file is overwritten. If it cannot be opened, only a debug message is issued and
    // the caller gets no status back.
    std::ofstream out(path->fullpath(), std::ios::out | std::ios::trunc);
    if (!out.is_open()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Open failed: %s", path->fullpath().c_str());
        return;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping RE hops to %s", path->fullpath().c_str());
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    dump(out, delays, options);
}

// ---------------------------------------------------------------- netlist dump
void TDB_NETLIST::dump(std::ostream& os, const TDB_CORNER* corner, int options) const {
    os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (s_dump_include_ids) options |= TDB_DUMP_WITH_IDS;
    if (s_dump_delays_as_floats) options |= TDB_DUMP_FLOAT_DELAYS;
    // Excluding corners drops the netlist name, the corner name and the corner list, but the
    // context still receives the corner, so its delays are written all the same.
    const bool exclude_corners = s_dump_exclude_corners;

    DUMP_CONTEXT ctx{os, *this, corner, options, {}, {}};
    DUMP_ELEMENT netlist(os, "netlist", 2);
    // This is the size of the node table. Ids without a node are skipped below, so the number can
    // be larger than the count of node elements.
    netlist.add("num_nodes", m_nodes.size());
    netlist.add("num_edges", m_edges.size());
    netlist.start();
    if (!exclude_corners) text_element(os, "name", m_name);
    if (!m_device_name.empty()) text_element(os, "device", m_device_name);
    if (m_dev_family_enum != 0) text_element(os, "family", dstr_get_debug_string(m_dev_family_enum));
    if (m_in_retimer_mode) text_element(os, "retimer_mode", "on");
    if (!exclude_corners) {
        if (corner != nullptr) text_element(os, "corner", corner->get_timing_model().get_debug_string());
        if (!m_corner_mgr->get_corners().empty()) {
            DUMP_ELEMENT corners(os, "corners", 2);
            corners.start();
            for (const auto& pair : m_corner_mgr->get_corners())
                text_element(os, "corner", pair.first.get_debug_string());
            corners.end();
        }
    }

    const std::vector<const char*> kinds = node_kinds(*this);
    // All names are collected in a pass of their own because dump_edge looks up the far end of an
    // edge, which may have a higher id than the node being written. Ids without a node keep an
    // empty name.
    ctx.m_names.resize(static_cast<std::size_t>(m_nodes.size()));
    for (int id = 0; id < m_nodes.size(); ++id)
        if (const TDB_NODE* node = get_node(id))
            node->get_string_name(this, ctx.m_names[static_cast<std::size_t>(id)], HDB_HPATH_FORMAT_TYPE(0));

    DUMP_ELEMENT nodes(os, "nodes", 2);
    nodes.start();
    for (int id = 0; id < m_nodes.size(); ++id)
        if (const TDB_NODE* node = get_node(id)) dump_node(ctx, *node, kinds[static_cast<std::size_t>(id)]);
    nodes.end();

    if (m_re_hop_mgr != nullptr)
        dump_re_hops(os, *m_re_hop_mgr, corner != nullptr ? &corner->m_re_hop_delays : nullptr, options);
    netlist.end();
}

// ---------------------------------------------------------------- canonical sort
void TDB_NETLIST::sort() {
    std::vector<std::pair<std::string, int>> names;
    names.reserve(static_cast<std::size_t>(m_nodes.num_used()));
    for (int id = 0; id < m_nodes.size(); ++id) {
        if (const TDB_NODE* node = get_node(id)) {
            names.emplace_back(std::string(), id);
            // The name is written straight into the pair just added. All names are taken before
            // the renumbering, while the old ids are still valid.
            node->get_string_name(this, names.back().first, HDB_HPATH_FORMAT_TYPE(0));
        }
    }
    const TDB_FULL_PERMUTATION nodes = rank_by_name(names, m_nodes.size());
    std::vector<int> cells;
    for (std::size_t id = 0; id < m_atom_id_to_cell.size(); ++id)
        if (m_atom_id_to_cell[id] != nullptr) cells.push_back(static_cast<int>(id));
    reorder_internal(nodes, cells);
    // Must follow the renumbering: only now does ordering edges by node id mean ordering them by
    // node name.
    sort_fanin_and_fanout_by_node_id();
    if (m_re_hop_mgr != nullptr) m_re_hop_mgr->sort_siblings_by_re_name();
    m_corner_mgr->sort_corners_by_timing_model();
}

void TDB_RE_HOP_MANAGER::sort_siblings_by_re_name() {
    const TDB_CONVERT_RE_HOP names(this);
    std::vector<std::pair<std::string, int>> keys;
    for (int i = 0; i < m_re_hops.num_node_ids(); ++i) {
        if (m_re_hops.is_free(i)) continue;
        const bool root_with_children = m_re_hops.is_root(i) && !m_re_hops.is_leaf(i);
        // A root with children is ranked by the name of its first child, as that child stands
        // before the sort; other hops use their own name.
        keys.emplace_back(names.get_re_name(root_with_children ? m_re_hops.get_first_child(i) : i), i);
    }
    const TDB_FULL_PERMUTATION ranks = rank_by_name(keys, m_re_hops.num_node_ids());
    // The ranks stand in for the element ids while the siblings are sorted;
    // the forest keeps its indices, so hop ids and their delays stay valid.
    std::vector<unsigned> saved(static_cast<std::size_t>(m_re_hops.num_node_ids()));
    // The names were all read above, because get_re_name looks up m_gid and would take a rank for
    // an element id from here until the last loop. If hop 4 is named B and hop 7 is named A, they
    // hold ranks 1 and 0, and hop 7 sorts first.
    for (int i = 0; i < m_re_hops.num_node_ids(); ++i) {
        if (m_re_hops.is_free(i)) continue;
        saved[static_cast<std::size_t>(i)] =
            std::exchange(m_re_hops.get_node(i).m_gid, static_cast<unsigned>(ranks.get_new_id(i)));
    }
    // Live hops have distinct ranks at this point, so the first comparison already decides between
    // them.
    const auto by_gid = [](const TDB_GID_UNATENESS_PAIR& a, const TDB_GID_UNATENESS_PAIR& b) {
        return a.m_gid != b.m_gid ? a.m_gid < b.m_gid : a.m_is_dem_re < b.m_is_dem_re;
    };
    m_re_hops.sort(m_re_hops.root_ids_begin(), m_re_hops.root_ids_end(), by_gid, true);
    // Puts the real element ids back. The saved values are found by hop id, which works because
    // sorting does not move hops to other indices.
    for (int i = 0; i < m_re_hops.num_node_ids(); ++i)
        if (!m_re_hops.is_free(i)) m_re_hops.get_node(i).m_gid = saved[static_cast<std::size_t>(i)];
}
