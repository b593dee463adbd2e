// The delays of converted latches in one corner: the opening setup time and
// loop delay of true latches, the loop delay (or, in legacy mode, folded
// setup and hold values) of combinational latches.
//
// Arithmetic on delays read from the corner: a sum skips unset values (as
// adding a delay does elsewhere in the netlist), a difference with an unset
// operand is unset, and every other sum or difference wraps in 32-bit two's
// complement (computed unsigned), as the netlist's delay add does. Plain int
// arithmetic would turn an unset value into a large negative loop delay and
// overflow is undefined.
#include "tsm/tdb/tdb_convert_latches.h"

#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "tsm/tdb/tdb_latch_recognition.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_node.h"
#include "tsm/tdb/tdb_node_info.h"
#include "tsm/tdb/tdb_check.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Walks the nodes of the given atoms' cells and rewrites the edge delays around each clocked latch
// node in one corner. True latches go to one routine that splits setup time from loop delay; the
// others have their feedback edge located first and then take either the loop walk or the legacy
// folding. Results replace the delays they were computed from, so the update depends on running
// once per corner after delays are set. Changes go through one writer that also discards the
// edge's detailed timing graph.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_convert_latches"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Marks a delay that has no value. It is one above the smallest 32-bit integer, so std::max
// prefers any ordinary delay to it.
constexpr int s_unset = -2147483647;

int wrap_add(int a, int b) { return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)); }
int wrap_sub(int a, int b) { return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)); }
// A running sum of delays: unset values add nothing.
int sum_add(int sum, int value) {
    // For example, adding unset to 40 leaves 40, and adding 40 to an unset sum gives 40; the sum
    // stays unset only when both are.
    if (value == s_unset) return sum;
    if (sum == s_unset) return value;
    return wrap_add(sum, value);
}
// A difference of delays: unset when either operand is.
int delay_sub(int a, int b) { return a == s_unset || b == s_unset ? s_unset : wrap_sub(a, b); }

// The four delays in get_4_delays / set_4_delays argument order.
struct FOUR_DELAYS {
    // The zero defaults matter: an empty FOUR_DELAYS is both the value that clears a TDQ edge and
    // the starting point of the loop sum.
    int max_rise = 0;
    int min_rise = 0;
    int max_fall = 0;
    int min_fall = 0;
};

FOUR_DELAYS read_4(const TDB_EDGE* edge, const TDB_CORNER* corner) {
    FOUR_DELAYS d;
    edge->get_4_delays(d.max_rise, d.min_rise, d.max_fall, d.min_fall, corner);
    return d;
}

// Every changed delay drops the edge's detailed timing graph in the corner.
void write_4(TDB_EDGE* edge, const FOUR_DELAYS& d, TDB_CORNER* corner) {
    edge->set_4_delays(d.max_rise, d.min_rise, d.max_fall, d.min_fall, corner);
    corner->m_detailed_timing_mgr.m_detailed_graphs.erase(edge->m_id);
}

bool debug() { return tdb_convert_latches_settings().m_debug_convert_latches; }

void update_true_latch(TDB_NETLIST* netlist, TDB_NODE* node, TDB_EDGE* level_edge, TDB_CORNER* corner) {
    if (debug()) {
        tdb_latch_debug("TRUE LATCH: Updating %s for corner ptr= %p", tdb_latch_debug_str(netlist, node).c_str(),
                        static_cast<void*>(corner));
    }
    const TDB_NODE* const out_node = level_edge->get_dst_node(netlist);
    // Read once and reused for every data edge, as all of them share the one level-sensitive edge
    // to the output node.
    const FOUR_DELAYS tco = read_4(level_edge, corner);
    if (debug()) {
        tdb_latch_debug("TRUE LATCH: TCO max=%d/%d, min=%d/%d (rise/fall)", tco.max_rise, tco.max_fall, tco.min_rise,
                        tco.min_fall);
    }
    // Starting from 0 means a negative loop delay is never stored; the feedback edge then gets 0.
    int longest_rise = 0;
    int longest_fall = 0;
    TDB_EDGE* feedback_edge = nullptr;
    for (TDB_EDGE_ITER it = node->begin_all_fanin(netlist); !it.at_end(); ++it) {
        TDB_EDGE* const edge = *it;
        if (edge == nullptr || !edge->test_flags(TDB_EDGE_LEVEL_SENSITIVE_FLAG)) continue;
        const TDB_EDGE_FANIN_TYPE type = edge->get_fanin_type();
        const TDB_NODE* const src = edge->get_src_node(netlist);
        if (type == TDB_EDGE_FANIN_ASYNCH && edge->test_flags(TDB_EDGE_CUT_FLAG)) {
            // A second cut asynch level-sensitive fan-in would make it unclear which edge carries
            // the loop delay, so it is an internal error.
            TDB_CHECK(feedback_edge == nullptr, "!feedback_edge");
            feedback_edge = edge;
            if (debug()) {
                tdb_latch_debug("TRUE LATCH: Found feedback edge (level-sensitive cut async fanin from %s)",
                                src != nullptr ? tdb_latch_debug_str(netlist, src).c_str() : "");
            }
            continue;
        }
        if (type != TDB_EDGE_FANIN_SYNCH) continue;
        if (debug()) {
            tdb_latch_debug("TRUE LATCH: Found data edge (level-sensitive fanin from %s)",
                            src != nullptr ? tdb_latch_debug_str(netlist, src).c_str() : "");
        }
        // The matching TDQ edge leaves the same source node as the data edge. The first flagged
        // one is taken, and it must end at the output node that the level-sensitive edge reaches,
        // or the subtraction below would mix two different paths.
        TDB_EDGE* tdq_edge = nullptr;
        if (src != nullptr) {
            for (TDB_EDGE_ITER out = src->begin_fanout(netlist); !out.at_end(); ++out) {
                if (*out != nullptr && (*out)->test_flags(TDB_EDGE_TDQ_FLAG)) {
                    tdq_edge = *out;
                    break;
                }
            }
        }
        TDB_CHECK(tdq_edge != nullptr, "tdq_edge");
        TDB_CHECK(tdq_edge->get_dst_node(netlist) == out_node, "tdq_edge->get_dst_node(netlist) == out_node");
        if (debug()) tdb_latch_debug("TRUE LATCH: Found tdq edge");
        FOUR_DELAYS data = read_4(edge, corner);
        const FOUR_DELAYS tdq = read_4(tdq_edge, corner);
        if (debug()) {
            tdb_latch_debug("TRUE LATCH: TSU closing %d/%d (rise/fall)", data.max_rise, data.max_fall);
            tdb_latch_debug("TRUE LATCH: -TH %d/%d (rise/fall)", data.min_rise, data.min_fall);
            tdb_latch_debug("TRUE LATCH: TDQ max=%d/%d, min=%d/%d (rise/fall)", tdq.max_rise, tdq.max_fall,
                            tdq.min_rise, tdq.min_fall);
        }
        // Without this skip, a repeated call would subtract from the zeroed TDQ: with a TCO of 300
        // the opening setup would become -300 and the loop delay would grow to match.
        if (tdq.max_rise == 0 && tdq.min_rise == 0 && tdq.max_fall == 0 && tdq.min_fall == 0) {
            if (debug()) tdb_latch_debug("TRUE LATCH: Already processed this data edge for this corner, ignoring");
            continue;
        }
        // Zeroing the TDQ edge also marks the data edge as done in this corner.
        write_4(tdq_edge, FOUR_DELAYS{}, corner);
        // The closing values are saved before the data edge is overwritten, because the loop delay
        // still needs them. With closing setup 120, TDQ 350 and TCO 300, the opening setup is 350
        // - 300 = 50 and the loop delay 120 - 50 = 70. The minimum delays of the data edge are
        // written back unchanged.
        const int closing_rise = data.max_rise;
        const int closing_fall = data.max_fall;
        const int opening_rise = delay_sub(tdq.max_rise, tco.max_rise);
        const int opening_fall = delay_sub(tdq.max_fall, tco.max_fall);
        data.max_rise = opening_rise;
        data.max_fall = opening_fall;
        write_4(edge, data, corner);
        const int loop_rise = delay_sub(closing_rise, opening_rise);
        const int loop_fall = delay_sub(closing_fall, opening_fall);
        if (debug()) {
            tdb_latch_debug("TRUE LATCH: Calculated TSU opening %d/%d (rise/fall)", opening_rise, opening_fall);
            tdb_latch_debug("TRUE LATCH: Calculated loop delay %d/%d (rise/fall)", loop_rise, loop_fall);
        }
        // An unset loop delay is below every set one and never wins.
        longest_rise = std::max(longest_rise, loop_rise);
        longest_fall = std::max(longest_fall, loop_fall);
    }
    TDB_CHECK(feedback_edge != nullptr, "feedback_edge");
    // The initialiser order is max rise, min rise, max fall, min fall, so minimum and maximum get
    // the same value. With loop delays of 70/60 and 50/90 from two data edges, rise gets 70 and
    // fall 90, each taken from its own worst edge.
    write_4(feedback_edge, FOUR_DELAYS{longest_rise, longest_rise, longest_fall, longest_fall}, corner);
    if (debug()) {
        tdb_latch_debug("TRUE LATCH: Calculated longest loop delay %d/%d (rise/fall)", longest_rise, longest_fall);
    }
}

// The delay of the whole loop, from the feedback edge back through the
// single-fan-in nodes to the latch node, stored on the feedback edge.
void compute_and_store_loop_delay(TDB_NETLIST* netlist, TDB_NODE* node, TDB_EDGE* fb_edge, TDB_CORNER* corner) {
    // The sum starts at 0, not unset, so a loop whose delays are all unset stores 0.
    FOUR_DELAYS sum;
    bool inverted = false;
    TDB_EDGE* edge = fb_edge;
    // A walk longer than the netlist has nodes never comes back to the latch.
    int steps_left = netlist->get_num_nodes();
    for (;;) {
        const CDB_UNATENESS_ENUM unateness = edge->get_unateness();
        // Two inversions cancel out. An edge that is neither positive- nor negative-unate fails
        // the check, since its effect on the loop's polarity cannot be tracked.
        if (unateness == CDB_NEG_UNATE) {
            inverted = !inverted;
        } else {
            TDB_CHECK(unateness == CDB_POS_UNATE, "unateness == ::TDB_POS_UNATE");
        }
        const FOUR_DELAYS d = read_4(edge, corner);
        sum.max_rise = sum_add(sum.max_rise, d.max_rise);
        sum.min_rise = sum_add(sum.min_rise, d.min_rise);
        sum.max_fall = sum_add(sum.max_fall, d.max_fall);
        sum.min_fall = sum_add(sum.min_fall, d.min_fall);
        const TDB_NODE* const src = edge->get_src_node(netlist);
        TDB_CHECK(src != nullptr, "src_node");
        // Tested after the edge's delay has been added, so the edge leaving the latch node is
        // counted too.
        if (src == node) break;
        // In a netlist of 4 nodes the counter passes at 3, 2 and 1 and fails at 0, so at most 4
        // edges are summed before the walk is given up. This stops an endless walk around a cycle
        // that does not contain the latch.
        TDB_CHECK(--steps_left > 0, "loop_returns_to_latch");
        // Each node on the way back must have exactly one fan-in edge; with none or several there
        // would be no single loop path to sum.
        TDB_EDGE_ITER fanin = src->begin_fanin(netlist);
        TDB_CHECK(!fanin.at_end(), "fanin != end_fanin");
        edge = *fanin;
        ++fanin;
        TDB_CHECK(fanin.at_end(), "fanin == end_fanin");
        TDB_CHECK(edge != nullptr, "fanin != end_fanin");
    }
    // An odd number of inversions means the loop inverts its own value and cannot hold a state, so
    // it is an internal error.
    TDB_CHECK(!inverted, "!is_inverted");
    if (debug()) {
        tdb_latch_debug(
            "LATCHES: compute_and_store_loop_delay about to set max rise %d, min rise %d, max fall %d, min fall %d",
            sum.max_rise, sum.min_rise, sum.max_fall, sum.min_fall);
    }
    // The sum already includes the feedback edge's own earlier delay, which it now replaces. If
    // that was 10 and the rest of the loop 90, the edge gets 100; a second run in the same corner
    // would store 190.
    write_4(fb_edge, sum, corner);
}

void legacy_update(TDB_NETLIST* netlist, TDB_NODE* node, TDB_EDGE* clock_edge, TDB_EDGE* fb_edge, TDB_CORNER* corner) {
    node->reset_micro_delays(corner);
    // The loop delay is the largest clock edge delay plus the largest feedback edge delay, plus
    // that of the first edge into the feedback pin when there is one. For example, 100 + 40 + 25
    // gives 165, which is then added to the maximum delays below.
    int loop =
        sum_add(clock_edge->get_delay(TDB_MAX, TDB_UNDEF, corner), fb_edge->get_delay(TDB_MAX, TDB_UNDEF, corner));
    const TDB_NODE* const pin = fb_edge->get_src_node(netlist);
    if (pin != nullptr && pin->is_sta_type(TDB_IPIN_TYPE)) {
        TDB_EDGE_ITER first = pin->begin_fanin(netlist);
        if (!first.at_end() && *first != nullptr) loop = sum_add(loop, (*first)->get_delay(TDB_MAX, TDB_UNDEF, corner));
    }
    const int hold = tdb_convert_latches_settings().m_hold_reduction;
    // Gathers the ordinary fan-in and the synch edges into one list so that both kinds get the
    // same adjustment. Null entries are skipped later.
    std::vector<TDB_EDGE*> edges;
    for (TDB_EDGE_ITER it = node->begin_fanin(netlist); !it.at_end(); ++it) edges.push_back(*it);
    for (TDB_EDGE_ITER it = node->begin_synch_edges(netlist); !it.at_end(); ++it) edges.push_back(*it);
    for (TDB_EDGE* edge : edges) {
        if (edge == nullptr) continue;
        FOUR_DELAYS d = read_4(edge, corner);
        // The additions below do not look for the unset value, so a marker passing through would
        // turn into an ordinary-looking delay. The minima are also checked against the largest
        // integer.
        const bool any_illegal = d.max_rise == s_unset || d.min_rise == s_unset || d.max_fall == s_unset ||
                                 d.min_fall == s_unset || d.min_rise == 2147483647 || d.min_fall == 2147483647;
        if (any_illegal) [[unlikely]]
            MSG_INTERNAL_ERROR::report("!any_illegal()", "TDB", "h/tdb_microparam_delays_sys", __LINE__);
        d.max_rise = wrap_add(d.max_rise, loop);
        d.max_fall = wrap_add(d.max_fall, loop);
        // The minimum delays take the configured hold adjustment, not the loop delay.
        d.min_rise = wrap_add(d.min_rise, hold);
        d.min_fall = wrap_add(d.min_fall, hold);
        write_4(edge, d, corner);
    }
}

bool has_clock_fanin(const TDB_NETLIST* netlist, const TDB_NODE* node) {
    for (TDB_EDGE_ITER it = node->begin_all_fanin(netlist); !it.at_end(); ++it) {
        if (*it != nullptr && (*it)->get_fanin_type() == TDB_EDGE_FANIN_CLOCK) return true;
    }
    return false;
}

}  // namespace

void tdb_update_converted_latches(TDB_NETLIST* netlist, TDB_CORNER* corner, const std::vector<CDB_ATOM_NODE*>& atoms) {
    TDB_CHECK(netlist != nullptr, "netlist != 0");
    const TDB_CONVERT_LATCHES_SETTINGS& settings = tdb_convert_latches_settings();
    for (CDB_ATOM_NODE* atom : atoms) {
        // Null atoms and atoms without a cell in this netlist are passed over silently.
        const TDB_NETLIST_CELL* const cell = atom != nullptr ? netlist->get_cell_from_atom_id(atom->get_id()) : nullptr;
        if (cell == nullptr) continue;
        for (int node_id : cell->get_nodes()) {
            TDB_NODE* const node = netlist->get_node(node_id);
            // A latch-flagged node without any clock fan-in is left alone; the clock edge count
            // check further down would fail on it.
            if (node == nullptr || !node->test_flags(TDB_LATCH_FLAG) || !has_clock_fanin(netlist, node)) continue;
            TDB_EDGE* level_edge = nullptr;
            // On success is_true_latch also supplies the level-sensitive edge that
            // update_true_latch reads. With the setting off, a true latch falls through to the
            // handling of combinational latches.
            if (settings.m_convert_true_latches && is_true_latch(netlist, node, level_edge)) {
                update_true_latch(netlist, node, level_edge, corner);
                continue;
            }
            const CDB_ATOM_OTERM* const oterm = node->get_any_oterm_i_know_what_im_doing(netlist, 2);
            TDB_CHECK(oterm != nullptr, "oterm != 0");
            // Exactly one clock edge is required, which makes taking the first one below
            // unambiguous.
            TDB_CHECK(node->deprecated_clock_edges_size(netlist) == 1,
                      "node->deprecated_clock_edges_size(netlist) == 1");
            TDB_EDGE* const clock_edge = *node->begin_clock_edges(netlist);
            // The feedback edge is recognised by connectivity, not by flags: it is the first
            // fan-in whose input terminal is driven by the latch's own output terminal. Every
            // fan-in examined up to that point must start at an input pin node with a terminal,
            // otherwise the checks fail.
            TDB_EDGE* fb_edge = nullptr;
            for (TDB_EDGE_ITER it = node->begin_fanin(netlist); !it.at_end(); ++it) {
                TDB_EDGE* const edge = *it;
                const TDB_NODE* const src = edge != nullptr ? edge->get_src_node(netlist) : nullptr;
                TDB_CHECK(src != nullptr, "iterm_node");
                const CDB_ATOM_ITERM* const iterm = src->test_flags(TDB_IPIN_FLAG) && src->get_info() != nullptr
                                                        ? src->get_info()->get_iterm()
                                                        : nullptr;
                TDB_CHECK(iterm != nullptr, "iterm");
                if (cdb_hier_get_source_oterm(iterm, false) == oterm) {
                    fb_edge = edge;
                    break;
                }
            }
            // A latch without such an edge has no loop to measure and keeps its delays as they
            // are.
            if (fb_edge == nullptr) continue;
            if (settings.m_sta_legacy_latch_mode) {
                legacy_update(netlist, node, clock_edge, fb_edge, corner);
            } else {
                compute_and_store_loop_delay(netlist, node, fb_edge, corner);
            }
        }
    }
}
