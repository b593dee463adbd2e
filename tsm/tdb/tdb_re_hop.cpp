// Interconnect delays from routing hops, whole-tree edits of the hop store,
// and the block-port nodes of a cell.
//
// An interconnect edge gets its delays from the hop that ends at its input
// terminal (or from an explicit per-edge override). A block-port node is a
// node of a hard block's timing model that stands for one of the block's
// ports (m_bcm_port holds the port's top-level id); the searches below
// stay inside one cell and visit a node at most once per path, so a cycle
// inside the cell ends them.
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "platform/cfg/cfg.h"
#include "platform/cut/cut_dev_dygr_dbcm_util.h"
#include "platform/dbcm/dbcm_bundle.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "tsm/tdb/tdb_global.h"
#include "tsm/tdb/tdb_netlist.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Turns routing hops into edge delays and traces a cell's timing nodes to the ports of its hard
// block. A hop id is found first, from a per-edge override or the input terminal, and its
// per-corner record in seconds is then rounded to the integer delays an edge holds. The two
// searches walk fan-out or fan-in with an explicit stack and append pairs of node and port id.
// Choosing the driving port takes such pairs as candidates, tries the routed hop first and falls
// back on node names. Overrides, the hop store and the per-corner delays share hop ids, so they
// have to be emptied together.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_re_hop"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Read once during static initialization, so a later change of the setting has no effect on this
// flag.
const bool s_debug_top_level_port_heuristic = cfg_is_on("tdb_debug_top_level_port_heuristic", false);

bool has_oterm(const TDB_NODE* node) { return node->get_info() != nullptr && node->get_info()->get_oterm() != nullptr; }
// Stricter than has_oterm: the node must also carry the input-pin flag, so terminal info alone
// does not make it an input terminal.
bool has_iterm(const TDB_NODE* node) {
    return node->test_flags(TDB_IPIN_FLAG) && node->get_info() != nullptr && node->get_info()->get_iterm() != nullptr;
}

// One entry of a search stack: the node and the entry it was found from,
// so that a node already on the current path is not entered again.
struct PATH_ENTRY {
    TDB_NODE* node;
    // Index into the same entries vector, -1 for the start node. An index stays valid when the
    // vector reallocates as it grows; a pointer to an entry would not.
    int parent;
};

// Follows parent links from `index` back to the start, testing the entry at `index` too, so a
// self-loop is caught. With entries S(-1), A(0), B(1), index 2 compares B, A and S. Nodes on other
// branches are not compared, so two paths may both enter one node.
bool on_path(const std::vector<PATH_ENTRY>& entries, int index, const TDB_NODE* node) {
    for (; index >= 0; index = entries[static_cast<std::size_t>(index)].parent)
        if (entries[static_cast<std::size_t>(index)].node == node) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- conversions
int tdb_convert_seconds_to_delay(float seconds) {
    // The unset marker is tested before scaling: multiplied by 1.0e12 it would overflow a float,
    // and converting that to int has no defined result.
    if (seconds == -3.0e38f) return TDB_UNSET_DELAY;
    const float ps = seconds * 1.0e12f;
    // Rounds to the nearest picosecond, halves away from zero, because the cast alone truncates
    // toward zero. 1234.6 becomes 1235.1 and gives 1235; -2.6 becomes -3.1 and gives -3.
    return static_cast<int>(ps >= 0.0f ? ps + 0.5f : ps - 0.5f);
}

// Maps the unset delay back to the same marker the other conversion tests for, so unset survives a
// round trip. Other values return as rounded: 1235 gives about 1.235e-9.
float tdb_convert_delay_to_seconds(int delay) {
    return delay == TDB_UNSET_DELAY ? -3.0e38f : static_cast<float>(delay) * 1.0e-12f;
}

// ---------------------------------------------------------------- hops of edges
int TDB_NETLIST::get_re_hop_for_ic_edge(const TDB_EDGE* edge) const {
    // An override wins even when the terminal has a hop of its own; the terminal is not looked up
    // then.
    if (auto it = m_edge_to_re_hop_override.find(edge->m_id); it != m_edge_to_re_hop_override.end()) return it->second;
    const CDB_ATOM_ITERM* iterm = get_iterm_for_ic_edge(edge);
    return iterm != nullptr ? m_re_hop_mgr->get_re_hop_for_iterm(iterm) : TDB_ILLEGAL_ID;
}

// With the disable flag set, each edge reports no hop; otherwise overrides count here as well.
int TDB_NETLIST::get_re_hop_for_crpr(const TDB_EDGE* edge) const {
    return m_re_hop_mgr->m_disable_crpr ? TDB_ILLEGAL_ID : get_re_hop_for_ic_edge(edge);
}

void TDB_NETLIST::override_re_hop_for_ic_edge(const TDB_EDGE* edge, int hop) {
    // The illegal id removes the entry instead of being stored, so the edge falls back to its
    // terminal's hop. An override therefore cannot express "no hop".
    if (hop == TDB_ILLEGAL_ID) {
        m_edge_to_re_hop_override.erase(edge->m_id);
    } else {
        m_edge_to_re_hop_override[edge->m_id] = hop;
    }
}

// ---------------------------------------------------------------- interconnect delays
namespace {

// Without a hop the edge gets four zero delays and, unless the caller names a unateness, a
// positive one. The delays belong to the given corner, while the unateness is set on the edge
// without a corner, so a call for another corner sets it again.
void set_delays_from_hop(TDB_NETLIST& netlist, TDB_EDGE* edge, int hop, CDB_UNATENESS_ENUM unateness,
                         TDB_CORNER* corner) {
    const TDB_RE_HOP_DELAYS& delays = netlist.get_re_hop_delays(corner);
    TDB_RE_HOP_DELAYS::RE_DELAY record{0.0f, 0.0f, 0.0f, 0.0f};
    int hop_unateness = CDB_POS_UNATE;
    if (hop != TDB_ILLEGAL_ID) {
        // A valid hop id must have a delay record in this corner; a missing one is an internal
        // error, not a zero delay.
        if (!delays.has_re_hop(hop)) TDB_FAIL("has_re_hop(id)");
        record = *delays.m_re_delays.find(hop);
        const TDB_RE_HOP_MANAGER& hops = *netlist.m_re_hop_mgr;
        // Delays and hops are stored apart, so a record may be found for a hop that is not live.
        // Its unateness then counts as unknown.
        hop_unateness = hops.is_live_hop(hop) ? hops.m_re_hops.get_node(hop).m_unateness
                                              : static_cast<std::uint8_t>(TDB_UNKNOWN_UNATE);
    }
    TDB_CHECK(edge->get_src_id() != TDB_ILLEGAL_ID, "edge->get_src_id() != TDB_ILLEGAL_ID");
    // The hop's unateness is used only when the caller passes unknown; a definite value from the
    // caller is kept.
    if (unateness == TDB_UNKNOWN_UNATE) {
        unateness = static_cast<CDB_UNATENESS_ENUM>(hop_unateness);
        TDB_CHECK(unateness != TDB_UNKNOWN_UNATE, "unateness != TDB_UNKNOWN_UNATE");
    }
    edge->set_unateness(&netlist, unateness);
    edge->set_4_delays(tdb_convert_seconds_to_delay(record.m_max_rise_delay),
                       tdb_convert_seconds_to_delay(record.m_min_rise_delay),
                       tdb_convert_seconds_to_delay(record.m_max_fall_delay),
                       tdb_convert_seconds_to_delay(record.m_min_fall_delay), corner);
}

}  // namespace

void TDB_NETLIST::set_ic_delay_from_re_hops(TDB_EDGE* edge, const CDB_ATOM_ITERM* iterm, CDB_UNATENESS_ENUM unateness,
                                            int& hop, TDB_CORNER* corner) {
    // Looks the hop up by the given terminal, so an override on the edge is ignored here. The hop
    // is handed back to the caller through the reference.
    hop = m_re_hop_mgr->get_re_hop_for_iterm(iterm);
    set_delays_from_hop(*this, edge, hop, unateness, corner);
}

void TDB_NETLIST::set_ic_delay_from_re_hops_xml_flow(TDB_EDGE* edge, CDB_UNATENESS_ENUM unateness, int& hop,
                                                     TDB_CORNER* corner) {
    // Unlike the variant that takes a terminal, this goes through the edge and so honours its
    // override.
    hop = get_re_hop_for_ic_edge(edge);
    set_delays_from_hop(*this, edge, hop, unateness, corner);
}

// ---------------------------------------------------------------- hop trees
void TDB_NETLIST::delete_re_tree(CDB_ATOM_OTERM* oterm) { m_re_hop_mgr->delete_re_tree(oterm, m_corner_mgr); }

void TDB_NETLIST::update_re_tree(CDB_ATOM_OTERM* oterm, const TDB_RE_HOP_MANAGER& other) {
    m_re_hop_mgr->update_re_tree(oterm, other, m_corner_mgr);
}

void TDB_NETLIST::delete_all_re_hops() {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Deleting all TDB_RE_HOPs");
    // An override left behind would still name a removed hop, and the next delay computation for
    // that edge would fail on the missing record.
    m_edge_to_re_hop_override.clear();
    m_re_hop_mgr->clear();
    m_corner_mgr->delete_all_re_hop_delays();
}

// ---------------------------------------------------------------- block-port nodes
void TDB_NETLIST::get_output_bcm_nodes(TDB_NODE* start, std::vector<NODE_PORT_PAIR>& out) const {
    const int cell_id = start->m_cell_id;
    std::vector<PATH_ENTRY> entries{{start, -1}};
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const int index = stack.back();
        stack.pop_back();
        TDB_NODE* node = entries[static_cast<std::size_t>(index)].node;
        // A port node ends its path, and this holds for the start too: a start that is a port
        // yields only itself.
        if (node->m_bcm_port != -1) {
            out.emplace_back(node, node->m_bcm_port);
            continue;
        }
        // Taken after the pop, so shrinking back to this size drops just the fan-outs this node
        // has pushed.
        const std::size_t before = stack.size();
        for (TDB_EDGE_ITER it = node->begin_fanout(this); !it.at_end(); ++it) {
            if ((*it)->get_delay_element() == TDB_IC) {
                // A node that leaves the cell contributes nothing through its fan-out.
                stack.resize(before);
                break;
            }
            TDB_NODE* dst = (*it)->get_dst_node(this);
            // The search stays on internal combinational nodes: another cell, a terminal, a
            // register or latch, or a node with a routing id of its own ends the branch without a
            // result.
            if (dst->m_cell_id != cell_id || has_oterm(dst) || has_iterm(dst)) continue;
            if (dst->is_reg_or_latch() || get_re_gid_for_node(dst) != DEV_ILLEGAL_GLOBAL_ID) continue;
            if (on_path(entries, index, dst)) continue;
            entries.push_back({dst, index});
            stack.push_back(static_cast<int>(entries.size()) - 1);
        }
    }
}

// Walks fan-in back to where signals enter the cell. A pair carries the port id for a port node,
// or -1 for a node fed from outside the search area or by nothing.
void TDB_NETLIST::get_input_cell_nodes(TDB_NODE* start, std::vector<NODE_PORT_PAIR>& out) const {
    const int cell_id = start->m_cell_id;
    std::vector<PATH_ENTRY> entries{{start, -1}};
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const int index = stack.back();
        stack.pop_back();
        TDB_NODE* node = entries[static_cast<std::size_t>(index)].node;
        if (node->m_bcm_port != -1) {
            out.emplace_back(node, node->m_bcm_port);
            continue;
        }
        // Only the start can be a register or latch here, since such sources count as outside
        // below. For it, just the asynchronous fan-in is followed.
        const TDB_EDGE_FANIN_TYPE type = node->is_reg_or_latch() ? TDB_EDGE_FANIN_ASYNCH : TDB_EDGE_FANIN_ANY;
        TDB_EDGE_ITER it(this, node->m_fanin_edges.m_first_edge, type, true);
        if (it.at_end()) {
            out.emplace_back(node, -1);
            continue;
        }
        bool boundary = false;
        for (; !it.at_end(); ++it) {
            TDB_NODE* src = (*it)->get_src_node(this);
            const bool inside =
                src->m_cell_id == cell_id && !has_oterm(src) && !has_iterm(src) && !src->is_reg_or_latch();
            if (!inside) {
                // However many outside sources a node has, one visit adds it once. With outside
                // sources X and Y and inside source Z, the result gets one (node, -1) and the
                // search goes on through Z.
                if (!boundary) out.emplace_back(node, -1);
                boundary = true;
                continue;
            }
            if (on_path(entries, index, src)) continue;
            entries.push_back({src, index});
            stack.push_back(static_cast<int>(entries.size()) - 1);
        }
    }
}

// Picks the candidate whose port id matches the routed path. With no hop, no usable output hop on
// its path, or no matching port, the choice falls to the name heuristic.
TDB_NODE* TDB_NETLIST::get_driving_bcm_node(CDB_ATOM_ITERM* iterm, const std::vector<NODE_PORT_PAIR>& candidates,
                                            std::optional<CDB_ATOM_NODE*> driver) const {
    TDB_CHECK(iterm, "iterm");
    TDB_CHECK(candidates.size() > 0, "candidates.size() > 0");
    const int hop = m_re_hop_mgr->get_re_hop_for_iterm(iterm);
    if (hop != TDB_ILLEGAL_ID) {
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle();
        std::shared_ptr<CUT_DEV_DYGR_DBCM_UTIL> util =
            cut_dev_obtain_dygr_dbcm_util(device != nullptr ? device->get_die_info()->get_dygr_die_info() : nullptr,
                                          bundle != nullptr ? bundle->get_device() : nullptr);
        const int top = m_re_hop_mgr->get_blc_output_re_hop_on_path_to(hop);
        const TDB_RE_HOP_MANAGER::FOREST& forest = m_re_hop_mgr->m_re_hops;
        // The hop must be in use and carry a real global id before the id is translated to a port;
        // all ones marks none.
        if (!forest.is_free(top) && forest.get_node(top).m_gid != static_cast<unsigned>(-1)) {
            const std::int64_t port =
                util->get_top_level_ihc_port_id(static_cast<DEV_GLOBAL_ID>(forest.get_node(top).m_gid));
            for (const NODE_PORT_PAIR& candidate : candidates)
                if (candidate.second == port) return candidate.first;
        }
    }
    // An absent driver is derived from the candidates, which must then all belong to one atom. A
    // driver that is present but null is not derived and fails the check below.
    if (!driver.has_value()) {
        CDB_ATOM_NODE* atom = tdb_get_atom_from_node(this, candidates.front().first);
        driver = atom;
        if (!std::all_of(candidates.cbegin(), candidates.cend(),
                         [&](const NODE_PORT_PAIR& pair) { return tdb_get_atom_from_node(this, pair.first) == atom; }))
            TDB_FAIL(
                "std::all_of(candidates.cbegin(), candidates.cend(), [&](const NODE_PORT_PAIR& pair) { return "
                "tdb_get_atom_from_node(this, pair.first) == cdb_node.value(); })");
    }
    if (driver.value() == nullptr) TDB_FAIL("cdb_node.value()");
    return use_heuristic_to_determine_top_level_port(driver.value(), iterm, candidates).first;
}

NODE_PORT_PAIR TDB_NETLIST::use_heuristic_to_determine_top_level_port(CDB_ATOM_NODE* driver, CDB_ATOM_ITERM* iterm,
                                                                      const std::vector<NODE_PORT_PAIR>& nodes) const {
    TDB_CHECK(!nodes.empty(), "!nodes.empty()");
    // For other atoms the first candidate is taken unseen, so the order of the list decides.
    if (!driver->is_io_ibuf()) {
        const NODE_PORT_PAIR& output_node = nodes.front();
        TDB_CHECK(output_node.first, "output_node.first");
        return output_node;
    }
    const CDB_ATOM_NODE* receiver = iterm->get_my_node();
    const int family = static_cast<int>(m_dev_family_enum);
    // Port type 7 on a flip-flop selects the clock name fragment, except in families 15 and 50,
    // which ask whether the receiver is a clock buffer.
    const bool clock_of_ff = receiver->is_ff() && static_cast<int>(iterm->get_port_type()) == 7;
    const char* fragment;
    if (family == 15 || family == 50) {
        fragment = receiver->is_clkbuf() ? "ioclkin" : "data";
    } else if (family == 48) {
        fragment = clock_of_ff ? "ioclkin" : "data";
    } else {
        fragment = clock_of_ff ? "clk" : "p2c";
    }
    // Matches by substring and returns the first hit in list order. In family 48, a receiver with
    // `clock_of_ff` set skips a node named "x|data" and takes "x|ioclkin".
    for (const NODE_PORT_PAIR& pair : nodes) {
        if (pair.first->get_string_name(this, static_cast<HDB_HPATH_FORMAT_TYPE>(0)).find(fragment) ==
            std::string::npos)
            continue;
        if (s_debug_top_level_port_heuristic)
            msg_vdebug_impl(MSG_D_LEVEL_2, "Using heuristic to resolve io_ibuf BCM output node for atom: %s (%d)",
                            driver->get_string_hpath().c_str(), static_cast<int>(driver->get_id()));
        return pair;
    }
    std::string names;
    for (const NODE_PORT_PAIR& pair : nodes)
        names += pair.first->get_string_name(this, static_cast<HDB_HPATH_FORMAT_TYPE>(0)) + " ";
    // Holds just the id and fixed text, which fit in 64 characters; the hierarchical names have no
    // fixed length and are joined as strings.
    char text[64];
    std::snprintf(text, sizeof text, " (%d) (top-level port nodes: ", static_cast<int>(driver->get_id()));
    TDB_FAIL("Heuristic could not resolve io_ibuf BCM output node for atom: " + driver->get_string_hpath() + text +
             names + ")");
}
