// The arcs that timing annotation returns and the classification tests met
// on the way: a port-to-port arc from a timing point (merged into the last
// arc when it joins the same pins with the same type), the arcs of the points
// that reach a logical port and the one start point left there, the start of
// pulse-width paths, the transparent data arc of a latch and the arcs the
// sign-off timing mode leaves out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_points.h"
#include "ddb/dcalc/dcalc_timing_netlist_propagate_util.h"
#include "ddb/dcalc/dcalc_waveform_levels.h"
#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

// Given to DCALC_CHECK_IN by the existence checks in is_comb_arc_tdq and
// does_pin_have_assign_edge, in place of this unit's own name.
constexpr const char* MODULES_UNIT = "ddb/dcalc/dcalc_timing_modules";

MEM_INITIALIZER s_mem_initializer("DCALC");

using T = TAPI_TIMING_EDGE_TRANSITIONS;
using POINTS = DCALC_TIMING_NETLIST_IMPL::PIN_MAP<std::vector<DCALC_TIMING_POINT>>;
using DELAYS = DCALC_TIMING_DATA<DCALC_DELAY_NS>;
using namespace dcalc_propagate;

// Both tests are needed: the first rejects the unset marker, the second NaN and infinities, which
// would otherwise pass into the subtractions and min/max comparisons below.
bool usable(float value) { return DELAYS::is_valid(value) && std::isfinite(value); }

// a - b, unset when either is.
float difference(float a, float b) { return usable(a) && usable(b) ? a - b : DCALC_TIMING_DATA_INVALID_VALUE; }

// The unateness a pulse arc is evaluated with, from the input path's transitions.
CDB_UNATENESS_ENUM pulse_unateness(const DCALC_TIMING_POINT& pt) {
    // The reading of the transitions depends on the path type. A path holding only RF is positive
    // unate when it is a clock-to-output path, but negative unate when it is combinational.
    const T t = pt.m_path_transitions;
    const std::uint8_t type = pt.m_path_timing_type;
    // The range test relies on the order of the enum: a type placed between SETUP_HOLD and
    // LOW_PULSE_WIDTH falls under this rule as well.
    if (type == DCALC_TIMING_TYPE_TCO ||
        (type >= DCALC_TIMING_TYPE_SETUP_HOLD && type <= DCALC_TIMING_TYPE_LOW_PULSE_WIDTH)) {
        // For these types the unateness tells which input edge starts the path, not whether the
        // edge is inverted: RR or RF start with a rise and give positive, anything else gives
        // negative. is_comb_arc_tdq and find_tco compare unateness in this sense.
        return t.has(T::RR) || t.has(T::RF) ? CDB_POS_UNATE : CDB_NEG_UNATE;
    }
    const bool same = t.has(T::RR) || t.has(T::FF);
    const bool crossed = t.has(T::RF) || t.has(T::FR);
    // RR together with RF, for instance, means that the output moves both with and against the
    // input, so neither single sense would cover the path.
    if (same && crossed) return CDB_NON_UNATE;
    if (same) return CDB_POS_UNATE;
    if (crossed) return CDB_NEG_UNATE;
    return static_cast<CDB_UNATENESS_ENUM>(3);
}

}  // namespace

// ================================================================ one arc
void DCALC_TIMING_NETLIST_IMPL::create_logical_timing_arc(const DCALC_TIMING_PIN_HANDLE* dst,
                                                          const DCALC_TIMING_POINT& pt, DCALC_TIMING_TYPE_ENUM type,
                                                          std::vector<DCALC_TIMING_ARC>& arcs,
                                                          DCALC_DETAILED_TIMING_PARMS&) {
    const DCALC_TIMING_PIN_HANDLE* src = get_pin_instance(pt.m_src_pin);
    // The constraint flag comes from the point's own path type, not from the type argument. The
    // two can differ: create_timing_arcs_at_logical passes COMBINATIONAL for a point whose path
    // type is still INVALID_TIMING_TYPE.
    if (enable_primetime_mode()) {
        const std::uint8_t path = pt.m_path_timing_type;
        if (primetime_mode_skip_arc(src, dst, is_constraint_type(path))) return;
    }

    DCALC_TIMING_ARC arc;
    arc.src_pin = pt.m_src_pin;
    arc.dst_pin = dst->m_pin_inst_id;
    arc.timing_type = type;
    arc.corners.resize(static_cast<std::size_t>(ncorners()));

    // Work on a copy: the trimming and delay changes below must not reach the caller's point, and
    // the pulse widths are computed from the untouched delays in pt.
    DCALC_TIMING_POINT p = pt;
    // A high pulse ends with a fall, so the transitions that end in a rise go. A path marked FR
    // and FF, as propagate_pulse leaves it, keeps FF for a high pulse and FR for a low one.
    if (type == DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH) {
        p.m_path_transitions.set(T::RR, false);
        p.m_path_transitions.set(T::FR, false);
    } else if (type == DCALC_TIMING_TYPE_LOW_PULSE_WIDTH) {
        p.m_path_transitions.set(T::RF, false);
        p.m_path_transitions.set(T::FF, false);
    } else if (period_type(type)) {
        p.finalize_min_pulse_or_period_transitions(!m_is_wyvernel);
    }
    // Must follow the trimming above, or the arc would announce transitions that its type has just
    // dropped.
    p.initialize_tapi_transitions(arc.transitions);

    for (int c = 0; c < ncorners(); ++c) {
        const std::size_t ci = static_cast<std::size_t>(c);
        DELAYS& delay = p.m_corners[ci].m_delay;
        const DELAYS& original = pt.m_corners[ci].m_delay;
        if (type == DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH || type == DCALC_TIMING_TYPE_LOW_PULSE_WIDTH) {
            // The width sits in the slots of the edge that ends the pulse.
            const DCALC_WAVEFORM_TYPE_ENUM end = type == DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH ? DCALC_FALL : DCALC_RISE;
            const DCALC_WAVEFORM_TYPE_ENUM start = opposite(end);
            // The narrowest pulse runs from the latest start to the earliest end, the widest from
            // the earliest start to the latest end. For a high pulse with rise 1.0 to 1.2 and fall
            // 3.0 to 3.5, the minimum is 3.0 - 1.2 = 1.8 and the maximum 3.5 - 1.0 = 2.5.
            delay.get(DCALC_MIN, end) = difference(original.get(DCALC_MIN, end), original.get(DCALC_MAX, start));
            delay.get(DCALC_MAX, end) = difference(original.get(DCALC_MAX, end), original.get(DCALC_MIN, start));
            // The starting edge has no width of its own. Left in place, its arrival times would be
            // exported as if they were widths.
            delay.get(DCALC_MIN, start) = DCALC_TIMING_DATA_INVALID_VALUE;
            delay.get(DCALC_MAX, start) = DCALC_TIMING_DATA_INVALID_VALUE;
        } else if (!is_constraint_type(type)) {
            // Exactly one of the two swaps runs. With m_is_wyvernel set, the modifiers see min and
            // max already in order; otherwise they see the delays as propagated and the order is
            // restored on their result. Constraint arcs get neither the swap nor the modifiers.
            if (m_is_wyvernel) p.swap_min_max_delays_if_needed(c);
            apply_edge_delay_modifiers(p, pt.m_src_pin, dst->m_pin_inst_id, c);
            if (!m_is_wyvernel) p.swap_min_max_delays_if_needed(c);
        }
        DCALC_TIMING_POINT::TAPI_DELAYS delays;
        // Slots that initialize_tapi_delays leaves alone then hold the illegal marker instead of
        // an indeterminate number.
        delays.fill(DTM_ILLEGAL_FLOAT_DELAY);
        p.initialize_tapi_delays(delays, c);
        arc.corners[ci].delays.m_delays = delays;
        arc.corners[ci].detailed_graph = p.m_corners[ci].m_detailed_graph;
    }

    // A pulse width with an unset operand has no value: its transition goes
    // when no corner holds one, so the bits match the valid delays.
    if (type == DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH || type == DCALC_TIMING_TYPE_LOW_PULSE_WIDTH) {
        // Each transition owns one bit and two delay slots, the minimum at slot and the maximum at
        // slot + 4. Slot 2, for example, goes with bit 4 and delays 2 and 6. One usable value in
        // one corner is enough to keep the bit.
        for (int slot = 0; slot < 4; ++slot) {
            const std::uint8_t bit = static_cast<std::uint8_t>(1 << slot);
            if (!arc.transitions.has(bit)) continue;
            const bool any = std::any_of(arc.corners.begin(), arc.corners.end(), [slot](const auto& corner) {
                return usable(corner.delays[static_cast<std::size_t>(slot)]) ||
                       usable(corner.delays[static_cast<std::size_t>(slot + 4)]);
            });
            if (!any) arc.transitions.set(bit, false);
        }
    }

    // Only the last arc is compared, so points for the same pins and type merge only when they are
    // handed in one after the other. An equal arc further back is not found and a second one is
    // appended.
    if (!arcs.empty()) {
        DCALC_TIMING_ARC& last = arcs.back();
        if (last.src_pin == arc.src_pin && last.dst_pin == arc.dst_pin && last.timing_type == arc.timing_type) {
            for (std::size_t ci = 0; ci < last.corners.size() && ci < arc.corners.size(); ++ci) {
                TAPI_TIMING_EDGE_DELAYS& into = last.corners[ci].delays;
                const TAPI_TIMING_EDGE_DELAYS& from = arc.corners[ci].delays;
                for (std::size_t k = 0; k < TAPI_TIMING_EDGE_DELAYS::NUM_DELAYS; ++k) {
                    // An unusable new value never replaces or erases what the last arc already
                    // holds.
                    if (!usable(from[k])) continue;
                    // Slots 0 to 3 are minimums and keep the smaller value, the rest are maximums
                    // and keep the larger. With 0.8 stored and 0.5 arriving in slot 1, 0.5 wins;
                    // with 1.1 stored and 1.4 arriving in slot 5, 1.4 wins. An unset slot takes
                    // the new value whatever it is.
                    if (!usable(into[k]) || (k < 4 ? from[k] < into[k] : from[k] > into[k])) into[k] = from[k];
                }
                TAPI_DETAILED_TIMING_GRAPH& graph = last.corners[ci].detailed_graph;
                // The detailed graph follows the delays: adopted when the last arc has none,
                // merged when both have one, and left alone when the new arc brings none.
                if (!graph.m_graph) {
                    graph = arc.corners[ci].detailed_graph;
                } else if (arc.corners[ci].detailed_graph.m_graph) {
                    graph.merge_paths(arc.corners[ci].detailed_graph);
                }
            }
            last.transitions.set_bits(
                static_cast<std::uint8_t>(last.transitions.get_bits() | arc.transitions.transitions()));
            return;
        }
    }
    arcs.push_back(std::move(arc));
}

// ================================================================ points at a logical port
void DCALC_TIMING_NETLIST_IMPL::create_timing_arcs_at_logical(const DCALC_TIMING_PIN_HANDLE* port,
                                                              std::vector<DCALC_TIMING_ARC>& arcs, POINTS& propagated,
                                                              DCALC_DETAILED_TIMING_PARMS& parms) {
    const DCALC_PORT_ID id = port->m_pin_inst_id;
    const auto entry = propagated.find(id);
    // find is used rather than operator[], so a port that nothing reached gets no empty entry in
    // the table.
    if (entry == propagated.end() || entry->second.empty()) return;
    std::vector<DCALC_TIMING_POINT>& points = entry->second;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A boundary pin other than -1 marks a point whose net delay is still to be added. This
        // has to happen before the merge and before arcs are made, or the arcs would stop short of
        // the port.
        if (points[i].m_net_boundary_pin != -1) propagate_net_delay(port, points[i], true, propagated, parms);
    }
    dcalc_merge_timing_points(points);

    const bool pulse_port = m_timing_modules->check_node_type_matches(id, DCALC_SPECIAL_PORT_PULSE_PORT);
    std::optional<DCALC_TIMING_POINT> merged;
    std::vector<DCALC_TIMING_POINT> kept;
    for (DCALC_TIMING_POINT& point : points) {
        // Pulse points are finished only at a pulse port. At other ports they go back into the
        // table unchanged, make no arc here and take no part in the new start point.
        if (is_pulse_type(point.m_path_timing_type) && !pulse_port) {
            kept.push_back(std::move(point));
            continue;
        }
        const DCALC_TIMING_TYPE_ENUM type = point.m_path_timing_type == DCALC_TIMING_POINT::INVALID_TIMING_TYPE
                                                ? DCALC_TIMING_TYPE_COMBINATIONAL
                                                : static_cast<DCALC_TIMING_TYPE_ENUM>(point.m_path_timing_type);
        // A point that started at this very port would give an arc from the pin to itself. It
        // makes no arc but still contributes to the start point below.
        if (point.m_src_pin != id) create_logical_timing_arc(port, point, type, arcs, parms);

        // From here the point is rewritten in place as a path that begins at this port, so the arc
        // must already have been made from it.
        const T had = point.m_path_transitions;
        const bool rise = had.has(T::RR) || had.has(T::FR);
        const bool fall = had.has(T::RF) || had.has(T::FF);
        // Only the edge that arrived matters for the new start, and at the start pin input and
        // output edge are the same. A point with FR alone arrived as a rise and becomes RR; one
        // with RR and RF becomes RR and FF.
        point.m_path_transitions = T(static_cast<std::uint8_t>((rise ? T::RR : 0) | (fall ? T::FF : 0)));
        point.m_path_timing_type = DCALC_TIMING_POINT::INVALID_TIMING_TYPE;
        point.m_src_pin = id;
        // Naming the port as boundary pin marks the net delay beyond it as not yet applied, the
        // state that the loop at the top of this method tests for.
        point.m_net_boundary_pin = id.get_int_data();
        for (DCALC_TIMING_POINT::CORNER_INFO& corner : point.m_corners) {
            // Delay counts from zero again at the port, but only for edges that arrived; the
            // others are set to unset so that they do not pass for real zero delays. The output
            // transition times are not reset and carry over into the new start.
            corner.m_delay = DELAYS(0.0f);
            if (!rise)
                corner.m_delay.get(DCALC_MIN, DCALC_RISE) = corner.m_delay.get(DCALC_MAX, DCALC_RISE) =
                    DCALC_TIMING_DATA_INVALID_VALUE;
            if (!fall)
                corner.m_delay.get(DCALC_MIN, DCALC_FALL) = corner.m_delay.get(DCALC_MAX, DCALC_FALL) =
                    DCALC_TIMING_DATA_INVALID_VALUE;
            corner.m_detailed_graph.m_graph.reset();
        }
        if (!merged) {
            merged.emplace(std::move(point));
        } else {
            merged->union_data(point);
        }
    }
    // The table entry now holds just the pulse points. If every point was of that kind, there is
    // no start point to add and the method ends here.
    points = std::move(kept);

    if (!merged) return;
    for (int c = 0; c < ncorners(); ++c) {
        TRANSITION_DATA stored;
        // Times already stored for the pin are folded in before the update, so that the point
        // passed to it covers earlier arrivals as well as the present ones.
        if (get_input_transition_times(id, stored, c)) {
            merged->m_corners[static_cast<std::size_t>(c)].m_out_transition.union_data(stored);
        }
    }
    update_input_transition_times(id, *merged);
    initialize_detailed_timing(*merged, parms);
    // The table entry is looked up again: nothing above inserts, but the
    // reference must not outlive a change of the table.
    propagated[id].push_back(std::move(*merged));
}

// ================================================================ pulse-width paths
void DCALC_TIMING_NETLIST_IMPL::propagate_pulse(const DCALC_TIMING_PIN_HANDLE* src, const DCALC_TIMING_PIN_HANDLE* dst,
                                                const DCALC_TIMING_POINT& in_pt, DCALC_WAVEFORM_TYPE_ENUM clock_edge,
                                                CDB_UNATENESS_ENUM,
                                                const DCALC_TIMING_EDGE_RELATIVE_HANDLE& rising_edge,
                                                const DCALC_TIMING_EDGE_RELATIVE_HANDLE& falling_edge,
                                                POINTS& propagated, DCALC_TIMING_TYPE_ENUM type) {
    DCALC_CHECK(in_pt.m_net_boundary_pin == -1, "Net delay should have already been propagated");
    (void)src;
    DCALC_TIMING_POINT p = in_pt;
    p.m_net_boundary_pin = -1;
    // At a logical port the path's last logic pin is the port itself; elsewhere it is the pin
    // where the incoming path started.
    p.m_prev_logic_pin =
        is_logical_port(dst->m_pin_inst_id) ? dst->m_pin_inst_id.get_int_data() : in_pt.m_src_pin.get_int_data();
    p.m_path_timing_type = type;
    // The upper four bits are kept and the four transition bits replaced by FR and FF, so both
    // output edges are present: one ends a low pulse, the other a high pulse.
    p.m_path_transitions.set_bits(
        static_cast<std::uint8_t>((in_pt.m_path_transitions.get_bits() & 0xF0) | T::FR | T::FF));
    // Taken from in_pt, because the type and transitions of p have been overwritten by now.
    const CDB_UNATENESS_ENUM u = pulse_unateness(in_pt);

    for (int c = 0; c < ncorners(); ++c) {
        const std::size_t ci = static_cast<std::size_t>(c);
        const DCALC_TIMING_EDGE_DATA* rising = get_edge_data(rising_edge, c);
        DCALC_CHECK(rising != nullptr, "rising_transition_data != NULL");
        const DCALC_TIMING_EDGE_DATA* falling = get_edge_data(falling_edge, c);
        DCALC_CHECK(falling != nullptr, "falling_transition_data != NULL");
        DCALC_TIMING_POINT::CORNER_INFO& corner = p.m_corners[ci];
        const DCALC_TIMING_POINT::CORNER_INFO& in = in_pt.m_corners[ci];
        // The incoming delays and graph are dropped from the copy, so they are not mistaken for
        // results of this arc.
        corner.m_delay = DELAYS();
        corner.m_detailed_graph.m_graph.reset();
        const float vcc = m_corners[ci].m_per_corner_modules->m_vcc;

        // A single clock edge launches both edges of the pulse, so its transition time fills the
        // rise and the fall slots alike.
        TRANSITION_DATA itt;
        for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
            itt.get(mm, DCALC_RISE) = itt.get(mm, DCALC_FALL) = in.m_out_transition.get(mm, clock_edge);
        }
        // The leading and trailing edges of the pulse have separate timing data and may see
        // different loads, so the effective capacitance is worked out once for each.
        for (const DCALC_WAVEFORM_TYPE_ENUM out : {DCALC_RISE, DCALC_FALL}) {
            const DCALC_TIMING_EDGE_DATA* data = out == DCALC_RISE ? rising : falling;
            CAPACITANCE_DATA load(0.0f);
            TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS> mvs;
            get_effective_net_cap(dst, itt, data, u, load, mvs, c);
            for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
                DCALC_CHECK(DELAYS::is_valid(in.m_delay.get(mm, clock_edge)),
                            "in_pt.m_corners[icorner].m_delay(min_max, clock_triggering_edge).is_valid()");
                DCALC_CHECK(load.get(mm, out) >= 0.0f, "capacitance >= DCALC_CAPACITANCE_PF(0.0f)");
                try {
                    data->get(out).propagate_delay(p, mm, in.m_out_transition.get(mm, clock_edge), {},
                                                   load.get(mm, out), out, mm, out, c, vcc);
                } catch (const DCALC_WAVEFORM_UNREACHED& e) {
                    dcalc_waveform_arc_failed(
                        ZOLTRA::fmt_sprintf("the cell arc from %s to %s of block %s",
                                            get_pin_inst_str(src->m_pin_inst_id).c_str(),
                                            get_pin_inst_str(dst->m_pin_inst_id).c_str(), get_ip_type().cname()),
                        e);
                }
            }
        }
    }
    // Appended without merging, so the pin may hold several pulse points.
    propagated[dst->m_pin_inst_id].push_back(std::move(p));
}

// ================================================================ classification
bool DCALC_TIMING_NETLIST_IMPL::is_comb_arc_tdq(const DCALC_TIMING_PIN_HANDLE* src,
                                                const DCALC_TIMING_PIN_HANDLE* dst) const {
    DCALC_CHECK_IN(MODULES_UNIT, m_timing_modules->instance_exists(src->m_block_inst_id), "instance_exists(id)");
    const std::vector<int>& latches = m_timing_modules->get_latch_cells();
    if (latches.empty()) return false;
    // The list is searched by the id of the module, not of the instance, so all instances of a
    // latch module match.
    const int block = get_module(src->m_block_inst_id)->get_id().get_int_data();
    if (std::find(latches.begin(), latches.end(), block) == latches.end()) return false;

    // The fan-in edges of the data pin that carry a setup/hold or recovery/removal check lead back
    // to the latch's clock pin.
    for (DCALC_MODED_EDGE_ITERATOR it(*src, this, true); !it.at_end(); ++it) {
        const DCALC_TIMING_EDGE_INFO& info = it.get_edge_info();
        if (info.m_timing_type != DCALC_TIMING_TYPE_SETUP_HOLD &&
            info.m_timing_type != DCALC_TIMING_TYPE_RECOVERY_REMOVAL) {
            continue;
        }
        const DCALC_TIMING_PIN_HANDLE& clk = it.get_pin();
        // A latch captures on one clock edge and becomes transparent on the other, so the
        // clock-to-output edge must have the opposite sense to the check. A check on the rising
        // edge gives false here and find_tco then accepts only edges that are not positive unate.
        // A flip-flop, which uses the same edge for both, does not match.
        const bool zero = info.m_unateness != CDB_POS_UNATE;
        if (find_tco(&clk, dst, zero)) return true;
        if (!m_is_wyvernel) continue;
        // The output may be timed from a sibling of the clock pin: step back to each pin that
        // drives clk, then try the other pins it drives. clk itself has been tried already.
        for (DCALC_MODED_EDGE_ITERATOR in(clk, this, true); !in.at_end(); ++in) {
            for (DCALC_MODED_EDGE_ITERATOR out(in.get_pin(), this, false); !out.at_end(); ++out) {
                if (out.get_pin_id() == clk.m_pin_inst_id) continue;
                if (find_tco(&out.get_pin(), dst, zero)) return true;
            }
        }
    }
    return false;
}

bool DCALC_TIMING_NETLIST_IMPL::find_tco(const DCALC_TIMING_PIN_HANDLE* clock, const DCALC_TIMING_PIN_HANDLE* output,
                                         bool zero_unate) const {
    for (DCALC_MODED_EDGE_ITERATOR it(*clock, this, false); !it.at_end(); ++it) {
        const DCALC_TIMING_EDGE_INFO& info = it.get_edge_info();
        // Two truth values are compared: with zero_unate true only positive-unate edges match,
        // with false only the others.
        if (info.m_timing_type == DCALC_TIMING_TYPE_TCO && (info.m_unateness == CDB_POS_UNATE) == zero_unate &&
            it.get_pin_id() == output->m_pin_inst_id) {
            return true;
        }
    }
    return false;
}

bool DCALC_TIMING_NETLIST_IMPL::primetime_mode_skip_arc(const DCALC_TIMING_PIN_HANDLE* src,
                                                        const DCALC_TIMING_PIN_HANDLE* dst, bool constraint) const {
    const DCALC_INSTANCE_ID top = m_timing_modules->get_top_level_instance_id();
    const auto direction = [this](const DCALC_TIMING_PIN_HANDLE* pin) {
        const DCALC_TIMING_PIN_INFO* info = pin->get_info(m_timing_modules);
        // A pin without info counts as ILLEGAL, which is neither input nor output, so the cases
        // that depend on direction do not apply to it.
        return info == nullptr ? DCALC_PIN_TYPE_ILLEGAL : info->m_pin_type;
    };
    const bool src_top = src->m_block_inst_id == top;
    const bool dst_top = dst->m_block_inst_id == top;
    const std::string src_name = get_pin_inst_str(src->m_pin_inst_id);
    const std::string dst_name = get_pin_inst_str(dst->m_pin_inst_id);
    bool skip = false;
    // The cases are not exclusive: an arc can print several messages, and one is enough to skip
    // it.
    const auto report = [&](const char* format, const std::string& pin) {
        std::printf(format, src_name.c_str(), dst_name.c_str(), pin.c_str());
        skip = true;
    };
    if (dst_top && direction(dst) == DCALC_PIN_TYPE_INPUT && !constraint) {
        report(
            "Case 1: Avoiding path between %s and %s for Primetime comparison purposes\n\tPin: %s is a top level "
            "input pin, but is an endpoint of a path that is not a constraint-based path\n",
            dst_name);
    }
    if (src_top && direction(src) == DCALC_PIN_TYPE_OUTPUT) {
        report(
            "Case 2: Avoiding path between %s and %s for Primetime comparison purposes\n\tPin: %s is a top level "
            "output pin, but is a startpoint\n",
            src_name);
    }
    // An inner pin may end a path only if it is a liberty pin or touches an assign edge; other
    // inner pins are mere points along a path. Case 4 applies the same rule to the start.
    if (!dst_top && !dst->is_liberty_pin(m_timing_modules) && !does_pin_have_assign_edge(dst->m_pin_inst_id)) {
        report(
            "Case 3: Avoiding path between %s and %s for Primetime comparison purposes\n\tPin: %s is not a top "
            "level pin and is not a liberty or assign pin, but is an endpoint\n",
            dst_name);
    }
    if (!src_top && !src->is_liberty_pin(m_timing_modules) && !does_pin_have_assign_edge(src->m_pin_inst_id)) {
        report(
            "Case 4: Avoiding path between %s and %s for Primetime comparison purposes\n\tPin: %s is not a top "
            "level pin and is not a liberty or assign pin, but is a startpoint\n",
            src_name);
    }
    if (dst_top && direction(dst) == DCALC_PIN_TYPE_OUTPUT && constraint) {
        report(
            "Case 5: Avoiding path between %s and %s for Primetime comparison purposes\n\tPin: %s is a top level "
            "output pin, but is an endpoint of a path that is a constraint-based path\n",
            dst_name);
    }
    return skip;
}

bool DCALC_TIMING_NETLIST_IMPL::does_pin_have_assign_edge(DCALC_PORT_ID pin) const {
    DCALC_CHECK_IN(MODULES_UNIT, m_timing_modules->pin_exists(pin), "pin_exists(id)");
    const DCALC_TIMING_PIN_HANDLE& handle = *get_pin_instance(pin);
    // An assign may leave the pin or arrive at it, so both directions are searched.
    for (const bool fanin : {false, true}) {
        for (DCALC_MODED_EDGE_ITERATOR it(handle, this, fanin); !it.at_end(); ++it) {
            // A wire edge whose two ends lie in the same block instance is taken as an assign; one
            // that leads to another instance is an ordinary net connection.
            if (it.is_wire_edge() && it.get_pin().m_block_inst_id == handle.m_block_inst_id) return true;
        }
    }
    return false;
}
