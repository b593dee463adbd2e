// Path tracing, path delays and legal-delay arithmetic (see tdb_utility.h).
#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_node.h"
#include "tsm/tdb/tdb_utility.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

// Adds up rise and fall delays along timing paths, searches the netlist graph for a path between
// two nodes, and decides whether a PLL reference clock input is fed over a dedicated route.
// Integer sums keep four slots plus a unateness that says which slots count; float sums keep
// separate maximum and minimum slots. Both treat a reserved unset value as an absent candidate,
// not as a number. The search returns its path as a list of edges, the form the path sums and the
// dump take. The reference clock check runs that search for one kind of driver and walks atoms
// directly for the others.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_utility"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

using RISE_FALL_DELAY = TDB_DELAY_UTILITY::RISE_FALL_DELAY;

// An unset operand makes the result unset, so a slot that is illegal once stays illegal through a
// chain of plain sums.
int add(int a, int b) { return TDB_DELAY_UTILITY::add_if_legal(a, b); }

// The larger (mm maximum) or smaller (minimum) of two candidates, an unset
// one being absent.
int pick(int a, int b, TDB_MAXMIN mm) {
    return mm == TDB_MAX ? TDB_DELAY_UTILITY::time_max_legal_delay(a, b)
                         : TDB_DELAY_UTILITY::time_min_legal_delay(a, b);
}

// ------------------------------------------------------------ float sums
bool is_set(float v) { return v != DTM_ILLEGAL_FLOAT_DELAY; }

// One slot of a path sum: the better of two candidate sums where a
// candidate with an unset operand, or one that lands on the unset value,
// is absent.
float combine(float a1, float b1, float a2, float b2, bool max) {
    // With max set, candidates 1 + 2 and 4 + unset give 3, because the second is left out before
    // the comparison; with max clear the result is 3 as well.
    const bool has1 = is_set(a1) && is_set(b1) && is_set(a1 + b1);
    const bool has2 = is_set(a2) && is_set(b2) && is_set(a2 + b2);
    if (has1 && has2) return max ? std::max(a1 + b1, a2 + b2) : std::min(a1 + b1, a2 + b2);
    if (has1) return a1 + b1;
    if (has2) return a2 + b2;
    return DTM_ILLEGAL_FLOAT_DELAY;
}

// A null node gives an empty name, which dump_delays_on_path relies on when it has no corner to
// take a netlist from.
std::string node_name(const TDB_NETLIST* netlist, const TDB_NODE* node) {
    std::string name;
    if (node != nullptr) node->get_string_name(netlist, name, HDB_HPATH_FORMAT_TYPE(0));
    return name;
}

// ------------------------------------------------------------ trace
// One trace: the fixed parameters and, per node id, the smallest depth at
// which a search from the node has failed. A search from a node at depth d
// looks at the same edges with at most as much depth left as at any
// shallower depth, so a node that failed at depth d fails at every depth of
// at least d, and skipping it changes neither the result nor the path.
template <class THROUGH, class STOP>
struct TRACE {
    const TDB_NETLIST* m_netlist;
    // The search appends here and doesn't clear first, so a caller that wants only this path
    // passes an empty vector. A failed search adds nothing.
    std::vector<const TDB_EDGE*>& m_path;
    const THROUGH& m_through;
    const STOP& m_stop;
    TDB_UTILITY::TRACE_DIRECTION m_dir;
    bool m_skip_cut_edges;
    bool m_follow_clock_fanins;
    // Exclusive bound on the depth at which a node is expanded. From depth 0 with a limit of 10,
    // nodes at depths 0 to 9 are expanded, so the longest path has 10 edges.
    unsigned m_max_depth;
    // Stays empty until the first failure; the largest unsigned value then marks a node that
    // hasn't failed yet.
    std::vector<unsigned> m_failed_at;

    // After a failure at depth 3 a node is skipped at 3 or 5 but searched again at 2, where one
    // more level is left. An id outside the table counts as not failed.
    bool failed_before(int id, unsigned depth) const {
        return static_cast<std::size_t>(id) < m_failed_at.size() && m_failed_at[static_cast<std::size_t>(id)] <= depth;
    }
    void record_failure(int id, unsigned depth) {
        // The table is sized on the first failure only, so a trace that walks straight to its stop
        // node never pays for it. An id still out of range after that is not recorded, which costs
        // repeated work but not correctness.
        if (static_cast<std::size_t>(id) >= m_failed_at.size())
            m_failed_at.resize(static_cast<std::size_t>(m_netlist->get_node_id_space()),
                               std::numeric_limits<unsigned>::max());
        // The minimum must be kept: overwriting a 2 with a later 4 would make the node look
        // untried at depth 3.
        if (static_cast<std::size_t>(id) < m_failed_at.size())
            m_failed_at[static_cast<std::size_t>(id)] = std::min(m_failed_at[static_cast<std::size_t>(id)], depth);
    }

    // The edges a search from `src` looks at, by direction and node kind.
    TDB_EDGE_ITER edges_of(const TDB_NODE* src) const {
        TDB_CHECK(src, "src");
        if (m_dir == TDB_UTILITY::TRACE_FANOUT) return src->begin_fanout(m_netlist);
        if (m_dir != TDB_UTILITY::TRACE_FANIN) TDB_FAIL("Unknown trace direction");
        // Tracing back from a register follows one type of fan-in only, clock or synchronous, as
        // the caller chose. Register is tested before latch, so a node with both flags is handled
        // as a register.
        if (src->test_flags(TDB_REG_FLAG)) {
            return TDB_EDGE_ITER(m_netlist, src->m_fanin_edges.m_first_edge,
                                 m_follow_clock_fanins ? TDB_EDGE_FANIN_CLOCK : TDB_EDGE_FANIN_SYNCH, true);
        }
        if (src->test_flags(TDB_LATCH_FLAG)) {
            return TDB_EDGE_ITER(m_netlist, src->m_fanin_edges.m_first_edge, TDB_EDGE_FANIN_ASYNCH, true);
        }
        return src->begin_all_fanin(m_netlist);
    }

    // Depth-first over an explicit stack: the depth limit is the caller's
    // and may exceed what the call stack holds. A frame is a node at its
    // depth with the edge it looks at now; once the stop node is met, the
    // current edge of every frame, top first, is the path.
    bool search(const TDB_NODE* src, unsigned depth) {
        // No node is marked as being on the stack, so a cycle is walked round until m_max_depth
        // stops it. The failures recorded on the way back then keep the same loop from being
        // explored again at those depths or deeper.
        struct FRAME {
            const TDB_NODE* m_node;
            unsigned m_depth;
            TDB_EDGE_ITER m_it;
        };
        // The start node gets its frame without a depth test and isn't compared with the stop
        // node; only nodes reached over an edge are.
        std::vector<FRAME> stack{{src, depth, edges_of(src)}};
        while (!stack.empty()) {
            FRAME& frame = stack.back();
            if (frame.m_it.at_end()) {
                record_failure(frame.m_node->m_id, frame.m_depth);
                stack.pop_back();
                // The parent's iterator has stayed on the edge that led to the failed child and
                // moves on only now. Moving it at the push would put the wrong edges into the
                // path.
                if (!stack.empty()) ++stack.back().m_it;
                continue;
            }
            const TDB_EDGE* edge = *frame.m_it;
            const int next_id = m_dir == TDB_UTILITY::TRACE_FANIN ? edge->m_src_node : edge->m_dst_node;
            // A cut edge becomes a null node, which both the stop test and the push below reject,
            // so the loop just moves to the next edge.
            const TDB_NODE* next =
                m_skip_cut_edges && edge->test_flags(TDB_EDGE_CUT_FLAG) ? nullptr : m_netlist->get_node(next_id);
            // The null test keeps a null stop node from matching a cut edge. This test comes
            // before the depth limit, so the stop node may lie one level below the last node that
            // can be expanded.
            if (next == m_stop.m_node && next != nullptr) {
                // The last edge found goes in first. Tracing fan-in from D over B to A gives A-B,
                // then B-D, which is signal order; tracing fan-out from A to D gives the reverse,
                // B-D first.
                for (auto it = stack.rbegin(); it != stack.rend(); ++it) m_path.push_back(*it->m_it);
                return true;
            }
            const unsigned next_depth = frame.m_depth + 1;
            if (next != nullptr && next_depth < m_max_depth && !failed_before(next_id, next_depth)) {
                stack.push_back({next, next_depth, edges_of(next)});  // `frame` is not used again here
                continue;
            }
            ++frame.m_it;
        }
        return false;
    }
};

}  // namespace

// ---------------------------------------------------------------- integer delays
const RISE_FALL_DELAY RISE_FALL_DELAY::ILLEGAL_VALUE{TDB_UNSET_DELAY, TDB_UNSET_DELAY, TDB_UNSET_DELAY, TDB_UNSET_DELAY,
                                                     2};
// Starting value for a sum: zero delay and positive unateness, so only the rr and ff slots count
// at first.
const RISE_FALL_DELAY RISE_FALL_DELAY::INITIAL_VALUE{0, 0, 0, 0, 0};

// One legal slot is enough, but only slots that the unateness makes meaningful are looked at. With
// unateness 0, the fr and rf slots may hold leftovers and are ignored.
bool TDB_DELAY_UTILITY::is_partly_legal_rise_fall_delay(const RISE_FALL_DELAY& d) {
    switch (d.m_unateness) {
        case 0:
            return is_legal_time(d.m_rr) || is_legal_time(d.m_ff);
        case 1:
            return is_legal_time(d.m_fr) || is_legal_time(d.m_rf);
        default:
            return is_legal_time(d.m_rr) || is_legal_time(d.m_ff) || is_legal_time(d.m_fr) || is_legal_time(d.m_rf);
    }
}

int TDB_DELAY_UTILITY::add_if_legal(int a, int b) {
    if (!is_legal_time(a) || !is_legal_time(b)) return TDB_UNSET_DELAY;
    // Two legal values may still leave the int range; such a sum is no
    // delay either.
    const long long sum = static_cast<long long>(a) + b;
    // For example, 2000000000 + 200000000 is 2200000000, which no int holds, so the result is
    // unset. The largest int itself is refused too.
    if (sum <= TDB_UNSET_DELAY || sum >= 2147483647LL) return TDB_UNSET_DELAY;
    return static_cast<int>(sum);
}

// Legal sums lie above the unset value, so a plain std::min would choose the unset operand. Two
// unset operands give unset.
int TDB_DELAY_UTILITY::time_min_legal_delay(int a, int b) {
    if (a == TDB_UNSET_DELAY) return b;
    if (b == TDB_UNSET_DELAY) return a;
    return std::min(a, b);
}

int TDB_DELAY_UTILITY::time_max_legal_delay(int a, int b) {
    if (a == TDB_UNSET_DELAY) return b;
    if (b == TDB_UNSET_DELAY) return a;
    return std::max(a, b);
}

// A slot's first letter is the transition at the start of the path, its second the one at the end
// reached so far. Adding an edge joins that second letter to the first letter of the edge's delay:
// rf followed by FR gives rr. A null edge leaves the sum as it is.
RISE_FALL_DELAY TDB_DELAY_UTILITY::add_rr_fr_rf_ff_delay(RISE_FALL_DELAY acc, const TDB_EDGE* edge,
                                                         const TDB_CORNER* corner, TDB_MAXMIN mm) {
    if (edge == nullptr) return acc;
    const int RR = edge->get_delay(mm, TDB_RR, corner);
    const int RF = edge->get_delay(mm, TDB_RF, corner);
    const int FR = edge->get_delay(mm, TDB_FR, corner);
    const int FF = edge->get_delay(mm, TDB_FF, corner);
    // The cases overwrite slots that later lines still read, such as rr and rf swapping roles on
    // an inverting edge, so each sum must read this copy.
    const RISE_FALL_DELAY old = acc;
    const int unate = edge->get_unateness();  // 2 and 3 both count as non-unate
    switch (old.m_unateness) {
        case 0:
            if (unate == CDB_POS_UNATE) {
                acc.m_rr = add(old.m_rr, RR);
                acc.m_ff = add(old.m_ff, FF);
            } else if (unate == CDB_NEG_UNATE) {
                // With rr 10, ff 12, RF 3 and FR 4 this gives rf 13 and fr 16. The old rr and ff
                // values stay in place, but unateness 1 takes them out of use.
                acc.m_fr = add(old.m_ff, FR);
                acc.m_rf = add(old.m_rr, RF);
                acc.m_unateness = 1;
            } else {
                // Each slot has a single candidate here, because a positive-unate sum has no valid
                // fr or rf to extend; hence no pick.
                acc.m_fr = add(old.m_ff, FR);
                acc.m_rf = add(old.m_rr, RF);
                acc.m_rr = add(old.m_rr, RR);
                acc.m_ff = add(old.m_ff, FF);
                acc.m_unateness = 2;
            }
            break;
        case 1:
            if (unate == CDB_POS_UNATE) {
                acc.m_fr = add(old.m_fr, RR);
                acc.m_rf = add(old.m_rf, FF);
            } else if (unate == CDB_NEG_UNATE) {
                // Two inversions cancel, so the sum is positive-unate again.
                acc.m_rr = add(old.m_rf, FR);
                acc.m_ff = add(old.m_fr, RF);
                acc.m_unateness = 0;
            } else {
                acc.m_rr = add(old.m_rf, FR);
                acc.m_ff = add(old.m_fr, RF);
                acc.m_fr = add(old.m_fr, RR);
                acc.m_rf = add(old.m_rf, FF);
                acc.m_unateness = 2;
            }
            break;
        default:
            if (unate == CDB_POS_UNATE) {
                acc.m_rr = add(old.m_rr, RR);
                acc.m_fr = add(old.m_fr, RR);
                acc.m_rf = add(old.m_rf, FF);
                acc.m_ff = add(old.m_ff, FF);
            } else if (unate == CDB_NEG_UNATE) {
                acc.m_rr = add(old.m_rf, FR);
                acc.m_rf = add(old.m_rr, RF);
                acc.m_fr = add(old.m_ff, FR);
                acc.m_ff = add(old.m_fr, RF);
            } else {
                // Every slot can now be reached through either transition at the joint. With rf 5,
                // FR 4, rr 6 and RR 2 the candidates for rr are 9 and 8; the maximum sum keeps 9,
                // the minimum sum 8.
                acc.m_rr = pick(add(old.m_rf, FR), add(old.m_rr, RR), mm);
                acc.m_rf = pick(add(old.m_rf, FF), add(old.m_rr, RF), mm);
                acc.m_fr = pick(add(old.m_fr, RR), add(old.m_ff, FR), mm);
                acc.m_ff = pick(add(old.m_fr, RF), add(old.m_ff, FF), mm);
            }
            break;
    }
    return acc;
}

// Both results are also inputs: the edges are added to what the caller passes in, normally
// INITIAL_VALUE. A sum that starts from ILLEGAL_VALUE stays unset throughout. The edges must run
// from the start of the path to its end.
void TDB_DELAY_UTILITY::sum_rr_fr_rf_ff_delays(std::vector<const TDB_EDGE*> edges, const TDB_CORNER* corner,
                                               RISE_FALL_DELAY& max_delay, RISE_FALL_DELAY& min_delay) {
    for (const TDB_EDGE* edge : edges) {
        max_delay = add_rr_fr_rf_ff_delay(max_delay, edge, corner, TDB_MAX);
        min_delay = add_rr_fr_rf_ff_delay(min_delay, edge, corner, TDB_MIN);
    }
}

// ---------------------------------------------------------------- path delays
TAPI_TIMING_EDGE_DELAYS TDB_UTILITY::sum_delays_on_path(const std::vector<const TDB_EDGE*>& path,
                                                        const TDB_CORNER* corner,
                                                        TDB_EDGE_MIN_MAX_SPREAD* spread) const {
    using D = TAPI_TIMING_EDGE_DELAYS;
    TAPI_TIMING_EDGE_DELAYS acc;
    // An empty path therefore returns zero in every slot, not the unset value.
    acc.m_delays.fill(0.0f);
    for (const TDB_EDGE* edge : path) {
        const TAPI_TIMING_EDGE_DELAYS e = get_delay_given_edge(edge, corner);
        // The spreads are added to what the caller's object already holds, so it must be cleared
        // beforehand for the total of one path. They add up slot by slot and don't follow the
        // transition from edge to edge as the delays do.
        if (spread != nullptr) {
            const TDB_EDGE_MIN_MAX_SPREAD s1 = edge->get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_EOL, corner);
            const TDB_EDGE_MIN_MAX_SPREAD s0 = edge->get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_PSIJ, corner);
            spread->m_rr_spread += s1.m_rr_spread + s0.m_rr_spread;
            spread->m_rf_spread += s1.m_rf_spread + s0.m_rf_spread;
            spread->m_fr_spread += s1.m_fr_spread + s0.m_fr_spread;
            spread->m_ff_spread += s1.m_ff_spread + s0.m_ff_spread;
        }
        // Each new slot reads two old ones, so the values before this edge have to be kept apart.
        const TAPI_TIMING_EDGE_DELAYS old = acc;
        for (const bool max : {true, false}) {
            const std::size_t rr = max ? D::MAX_RR : D::MIN_RR, rf = max ? D::MAX_RF : D::MIN_RF;
            const std::size_t fr = max ? D::MAX_FR : D::MIN_FR, ff = max ? D::MAX_FF : D::MIN_FF;
            // Once rr is 5 and rf is 7, an edge with rr 2 and fr 1 offers 7 and 8: the maximum
            // slot takes 8, and with the same numbers the minimum slot takes 7.
            acc[rr] = combine(old[rr], e[rr], old[rf], e[fr], max);
            acc[rf] = combine(old[rr], e[rf], old[rf], e[ff], max);
            acc[fr] = combine(old[fr], e[rr], old[ff], e[fr], max);
            acc[ff] = combine(old[fr], e[rf], old[ff], e[ff], max);
        }
    }
    return acc;
}

// Prints one row for each node of the path, so the edges must be in signal order. Without a corner
// there is no netlist to look nodes up in, and the names stay empty.
void TDB_UTILITY::dump_delays_on_path(const std::vector<const TDB_EDGE*>& path, const TDB_CORNER* corner) const {
    const TDB_NETLIST* netlist = corner != nullptr ? corner->get_netlist() : nullptr;
    bool first = true;
    for (const TDB_EDGE* edge : path) {
        const TAPI_TIMING_EDGE_DELAYS d = get_delay_given_edge(edge, corner);
        // The first row is the starting node with eight zero delays; each later row is an edge's
        // destination with that edge's own delays, not a running sum.
        if (first) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "%s : %0.3e %0.3e %0.3e %0.3e %0.3e %0.3e %0.3e %0.3e",
                            node_name(netlist, netlist != nullptr ? edge->get_src_node(netlist) : nullptr).c_str(), 0.0,
                            0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
            first = false;
        }
        std::string text;
        d.dump(text);
        const TDB_EDGE_MIN_MAX_SPREAD s1 = edge->get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_EOL, corner);
        const TDB_EDGE_MIN_MAX_SPREAD s0 = edge->get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_PSIJ, corner);
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s : %s eol (%i %i %i %i) psij (%i %i %i %i)",
                        node_name(netlist, netlist != nullptr ? edge->get_dst_node(netlist) : nullptr).c_str(),
                        text.c_str(), s1.m_rr_spread, s1.m_rf_spread, s1.m_fr_spread, s1.m_ff_spread, s0.m_rr_spread,
                        s0.m_rf_spread, s0.m_fr_spread, s0.m_ff_spread);
    }
}

// ---------------------------------------------------------------- trace
template <class THROUGH, class STOP>
bool TDB_UTILITY::trace_helper_src_to_dst_dfs(TDB_NETLIST* netlist, std::vector<const TDB_EDGE*>& path,
                                              const TDB_NODE* src, const THROUGH& through, const STOP& stop,
                                              TRACE_DIRECTION dir, bool skip_cut_edges, bool follow_clock_fanins,
                                              unsigned int depth) const {
    // The initialisers follow the member order of TRACE. The empty last one gives each call its
    // own failure table, as failures hold only for one stop node and one set of options.
    TRACE<THROUGH, STOP> trace{netlist, path, through, stop, dir, skip_cut_edges, follow_clock_fanins, m_max_depth, {}};
    return trace.search(src, depth);
}

// The template's body is in this source file, so other source files can link only against the
// combinations instantiated here. New condition types used elsewhere need another such line.
template bool
TDB_UTILITY::trace_helper_src_to_dst_dfs<TDB_UTILITY::THROUGH_CONDITION_NONE, TDB_UTILITY::STOP_CONDITION_REACH_NODE>(
    TDB_NETLIST*, std::vector<const TDB_EDGE*>&, const TDB_NODE*, const THROUGH_CONDITION_NONE&,
    const STOP_CONDITION_REACH_NODE&, TRACE_DIRECTION, bool, bool, unsigned int) const;

// ---------------------------------------------------------------- dedicated PLL reference clock
namespace {

// A blackbox atom answers type 1 itself.
CDB_ATOM_TYPE atom_type_of(const CDB_ATOM_NODE* atom) { return atom->get_atom_type(); }

// One step of the chain behind a PLL input: the atom of `cur` must be of
// type a; its picked input (the one named s, or else the first connected
// input whose driver has fan-out and is of type b) must be driven by an atom
// of type b, whose output becomes `cur`.
bool follow_step(CDB_ATOM_OTERM*& cur, int a, const char* s, int b) {
    CDB_ATOM_NODE* atom = cur != nullptr ? cur->get_my_node() : nullptr;
    if (atom == nullptr || static_cast<int>(atom_type_of(atom)) != a) return false;
    CDB_ATOM_ITERM* picked = nullptr;
    for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
        if (s != nullptr) {
            std::string name;
            // A name match ends the search even if that input has no driver; the tests after the
            // loop then turn the step down.
            if (iterm->get_wysiwyg_port_name(&name) == s) {
                picked = iterm;
                break;
            }
            continue;
        }
        if (!iterm->is_connected(false)) continue;
        CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::FLATTEN);
        if (source == nullptr || !cdb_is_connected(source, CDB_TRAVERSE::FLATTEN)) continue;
        if (source->get_my_node() == nullptr || static_cast<int>(atom_type_of(source->get_my_node())) != b) continue;
        picked = iterm;
        break;
    }
    if (picked == nullptr) return false;
    // For a named input these are the first tests of its driver. `cur` changes only after they
    // pass, so a failed step leaves it where it was.
    CDB_ATOM_OTERM* source = picked->get_source(CDB_TRAVERSE::FLATTEN);
    if (source == nullptr || source->get_my_node() == nullptr ||
        static_cast<int>(atom_type_of(source->get_my_node())) != b)
        return false;
    cur = source;
    return true;
}

}  // namespace

// The kind of atom that drives the input decides the method: an input buffer needs a graph search,
// a reference clock input needs one look at its own driver, and otherwise the type of the PLL atom
// chooses a chain of atoms to match. No driver, or no chain for the type, means false.
bool TDB_UTILITY::check_dedicated_pll_refclk(TDB_NETLIST* netlist, CDB_ATOM_ITERM* pll_refclk_iterm) {
    TDB_CHECK(pll_refclk_iterm, "pll_refclk_iterm");
    CDB_ATOM_OTERM* src = cdb_hier_get_source_oterm(pll_refclk_iterm, false);
    if (src == nullptr) return false;
    CDB_ATOM_NODE* prev = src->get_my_node();
    if (prev == nullptr) TDB_FAIL("prev_atom");

    if (prev->is_io_ibuf()) {
        TDB_UTILITY util;
        // Allows at most 10 edges between the PLL input and the buffer, since the search starts at
        // depth 0.
        util.m_max_depth = 10;
        const TDB_NODE* start = netlist->get_tdb_node_from_iterm(pll_refclk_iterm);
        const TDB_NODE* stop_node = netlist->get_tdb_node_from_oterm(src);
        if (stop_node == nullptr) return false;
        std::vector<const TDB_EDGE*> path;
        if (!util.trace_helper_src_to_dst_dfs(netlist, path, start, THROUGH_CONDITION_NONE(),
                                              STOP_CONDITION_REACH_NODE{stop_node}, TRACE_FANIN, true, false, 0))
            return false;
        // One edge without the cell flag makes the route not dedicated. The path can't be empty
        // here, as a successful search has at least one edge.
        return std::all_of(path.begin(), path.end(),
                           [](const TDB_EDGE* edge) { return edge->test_flags(TDB_EDGE_CELL_FLAG); });
    }

    if (prev->is_refclk_input()) {
        CDB_ATOM_ITERM* in = prev->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(766), 0);
        if (in == nullptr || !in->is_connected(false)) return false;
        CDB_ATOM_OTERM* source = in->get_source(CDB_TRAVERSE::FLATTEN);
        if (source == nullptr || source->get_my_node() == nullptr) return false;
        return source->get_my_node()->is_io_ibuf();
    }

    struct STEP {
        int m_a;
        const char* m_s;
        int m_b;
    };
    struct CHAIN {
        int m_pll;
        STEP m_steps[2];
    };
    // In each row the second step's first type equals the first step's last type, because the
    // second step begins at the atom where the first ended. For PLL type 290, an atom of type 291
    // must drive the input, its REFCLK must come from type 365, and that atom's REFCLK_INP from
    // type 6.
    static constexpr CHAIN s_chains[] = {
        {290, {{291, "REFCLK", 365}, {365, "REFCLK_INP", 6}}},
        {354, {{355, nullptr, 365}, {365, "REFCLK_INP", 6}}},
        {351, {{352, nullptr, 365}, {365, "REFCLK_INP", 6}}},
    };
    const int type = static_cast<int>(atom_type_of(pll_refclk_iterm->get_my_node()));
    const CHAIN* chain = nullptr;
    for (const CHAIN& candidate : s_chains)
        if (candidate.m_pll == type) chain = &candidate;
    if (chain == nullptr) return false;
    // A source found across the hierarchy but not through the flattened
    // netlist leaves nothing to follow.
    CDB_ATOM_OTERM* cur = pll_refclk_iterm->get_source(CDB_TRAVERSE::FLATTEN);
    // A null `cur` needs no test here, as follow_step answers it with false.
    for (const STEP& step : chain->m_steps)
        if (!follow_step(cur, step.m_a, step.m_s, step.m_b)) return false;
    return true;
}
