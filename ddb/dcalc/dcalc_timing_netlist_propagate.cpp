// Timing points across one edge of the timing graph: the dispatch of an edge
// by its timing type (propagate_timing) and the evaluation of one cell arc
// for one input point (propagate_delay), with the check values of setup,
// hold, recovery and removal arcs.
//
// A point's arrival grows by the arc's table delay per corner, min/max and
// output transition; the corner's modifiers scale and offset the arc's own
// delay before the input arrival is added. Check arcs compute their values
// from the clock point (and the data point of another source) and store the
// result in the caller's table of constraint points.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_memo.h"
#include "ddb/dcalc/dcalc_timing_netlist_propagate_util.h"
#include "ddb/dcalc/dcalc_waveform_levels.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_read_error.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

using T = TAPI_TIMING_EDGE_TRANSITIONS;
using POINTS = DCALC_TIMING_NETLIST_IMPL::PIN_MAP<std::vector<DCALC_TIMING_POINT>>;
using DELAYS = DCALC_TIMING_DATA<DCALC_DELAY_NS>;
using namespace dcalc_propagate;

// Runs the list in its own order on one corner of the point. The modifiers act on whatever delay
// the point holds at that moment, so the caller decides the result by when it calls: before the
// input arrival is added, and scale lists ahead of offset lists.
void apply(DCALC_TIMING_POINT& pt, const std::vector<DCALC_TIMING_MODIFIER*>& modifiers, int icorner) {
    for (const DCALC_TIMING_MODIFIER* modifier : modifiers) pt.modify_delays(modifier, icorner);
}

// The molecule collection of a block in a corner, null when there is none.
const DCALC_TIMING_MODIFIER_COLLECTION* molecule_collection(const DCALC_TIMING_NETLIST_IMPL& netlist,
                                                            const DCALC_TIMING_BLOCK_INFO* module, int icorner) {
    // propagate_delay passes null here when the source pin lies on no existing block instance;
    // such an arc simply gets no molecule modifiers.
    if (module == nullptr) return nullptr;
    const auto it = netlist.m_molecule_modifiers.find(module->get_id());
    // A block's list may hold fewer entries than there are corners, and a corner past its end
    // counts as having no collection. The cast also turns a negative corner into a huge index,
    // which ends here too.
    if (it == netlist.m_molecule_modifiers.end() || static_cast<std::size_t>(icorner) >= it->second.size()) {
        return nullptr;
    }
    // The pointer leads into the netlist's own table. The caller does not own it and must not keep
    // it across a change of m_molecule_modifiers.
    return &it->second[static_cast<std::size_t>(icorner)];
}

// Looks through the delay entries of every waveform of the arc and stops at the first receiver
// capacitance entry. propagate_delay uses the answer to decide whether the arc's load is recorded
// in m_pin_caps.
bool has_receiver_cap(const DCALC_TIMING_EDGE_DATA& data) {
    for (const DCALC_TIMING_DELAY_DATA& wave : data.m_waveforms) {
        for (const DCALC_TIMING_DELAY_DATA::ENTRY& entry : wave.m_delays) {
            if (entry.first.comp == DELAY_COMPONENT_RECEIVER_CAP1) return true;
        }
    }
    return false;
}

// Whether a data path's output is inverted relative to its start: for
// clocked and check paths, when no transition starts on a rise; for the
// others, when the path holds only the crossing transitions.
bool is_inverted_path(const DCALC_TIMING_POINT& pt) {
    // A clocked path with only FR and FF starts on a fall and counts as inverted, while a
    // combinational path needs RF or FR with neither RR nor FF. A path without any transition is
    // therefore inverted in the first group and not inverted in the second.
    const T t = pt.m_path_transitions;
    const std::uint8_t type = pt.m_path_timing_type;
    // The check types are tested as a range, so this depends on the order of the enumerators: a
    // type placed between SETUP_HOLD and LOW_PULSE_WIDTH is treated as a check path here.
    if (type == DCALC_TIMING_TYPE_TCO ||
        (type >= DCALC_TIMING_TYPE_SETUP_HOLD && type <= DCALC_TIMING_TYPE_LOW_PULSE_WIDTH)) {
        return !t.has(T::RR) && !t.has(T::RF);
    }
    return !t.has(T::RR) && !t.has(T::FF) && (t.has(T::RF) || t.has(T::FR));
}

// Swaps rise and fall of the transition times of every corner.
void swap_transition_times(DCALC_TIMING_POINT& pt) {
    // Only the transition times change places; the delays stay where they are. propagate_timing
    // calls this on its own copy of a clock point, after invert_unateness_at_output, and only for
    // the wyvernel families.
    for (DCALC_TIMING_POINT::CORNER_INFO& corner : pt.m_corners) {
        for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
            std::swap(corner.m_out_transition.get(mm, DCALC_RISE), corner.m_out_transition.get(mm, DCALC_FALL));
        }
    }
}

// Declared ahead because propagate_delay calls it while its body stands at the end of the file.
// Both places are in the same unnamed namespace, so they name one function.
void combine_constraint(DCALC_TIMING_NETLIST_IMPL& netlist, DCALC_TIMING_POINT& pt, const DCALC_TIMING_POINT& clock_pt,
                        const DCALC_TIMING_POINT& data_pt, DCALC_WAVEFORM_TYPE_ENUM clock_edge,
                        const DCALC_TIMING_BLOCK_INFO* module, const DCALC_DETAILED_TIMING_PARMS& parms);

}  // namespace

// ================================================================ one table lookup
void DCALC_TIMING_NETLIST_IMPL::evaluate_arc(const DCALC_TIMING_DELAY_DATA& arc, DCALC_TIMING_POINT& pt,
                                             DCALC_MIN_MAX_ENUM mm, DCALC_TRANSITION_TIME_NS transition,
                                             const std::vector<KSPC_WAVEFORM>& waveforms, DCALC_CAPACITANCE_PF load,
                                             DCALC_WAVEFORM_TYPE_ENUM out, DCALC_WAVEFORM_TYPE_ENUM table_wave,
                                             int icorner, float vcc) {
    // The memo serves the plain table lookups; waveforms, a negative input
    // transition and a negative slew (with its checks) take the full path.
    if (m_propagation_memo && transition >= 0.0f && arc.uses_tables(waveforms)) {
        // The key takes the arc's table data by address and both lookup values by their exact
        // bits. Two inputs share an entry only when they are bit for bit equal, so 0.1 and the
        // next float above it are looked up separately. An entry has a meaning only while the data
        // at that address stays alive and unchanged.
        DCALC_PROPAGATION_MEMO::TABLE_KEY key;
        key.m_data = &arc;
        key.m_min_max = static_cast<std::int32_t>(mm);
        key.m_wave = static_cast<std::int32_t>(table_wave);
        key.m_itt = std::bit_cast<std::uint32_t>(transition);
        key.m_load = std::bit_cast<std::uint32_t>(load);
        float delay = 0.0f;
        float slew = 0.0f;
        if (!m_propagation_memo->find_table(key, delay, slew)) {
            arc.get_table_delay_and_slew(mm, transition, load, table_wave, delay, slew);
            m_propagation_memo->store_table(key, delay, slew);
        }
        // The test is written as a negation so that only a slew that really compares below zero
        // falls through to the full path. The negative result stays in the memo, so a later hit on
        // the same key falls through in the same way.
        if (!(slew < 0.0f)) {
            DCALC_TIMING_POINT::CORNER_INFO& corner = pt.m_corners[static_cast<std::size_t>(icorner)];
            // Each slot of a corner is written once for an arc. propagate_delay starts the point
            // with unset delays, so a value already present means that two evaluations aimed at
            // the same output.
            DCALC_CHECK_IN("ddb/dcalc/dcalc_timing_edge_data", !corner.m_delay.is_valid(mm, out),
                           "!pt.m_corners[icorner].m_delay(min_max, output_wave).is_valid()");
            corner.m_delay.get(mm, out) = delay;
            corner.m_out_transition.get(mm, out) = slew;
            return;
        }
    }
    // Reached without a memo, with a negative input transition, for an arc that does not use its
    // tables for these waveforms, or after a negative slew. This call gets the point itself and
    // fills the corner's slot there.
    arc.propagate_delay(pt, mm, transition, waveforms, load, out, mm, table_wave, icorner, vcc);
}

// ================================================================ dispatch of one edge
void DCALC_TIMING_NETLIST_IMPL::propagate_timing(int edge_id, POINTS& propagated, DCALC_DETAILED_TIMING_PARMS& parms,
                                                 bool propagate_net, POINTS* constraint_points) {
    // Resolves the edge to its two pins and its arc, then carries every point of the source pin
    // across it. Ordinary arcs append points to the target pin in `propagated`; check arcs append
    // to `constraint_points`. The source pin must have its points before this runs, and for setup,
    // hold, recovery and removal the target pin must have them too.
    const DCALC_TIMING_MODULES::FULL_GRAPH& graph = m_timing_modules->get_full_graph();
    DCALC_CHECK(edge_id >= 0 && edge_id < graph.get_num_edge_slots(), "graph.is_valid_edge_id(edge_id)");
    const auto& record = graph.get_edges()[static_cast<std::size_t>(edge_id)];
    const DCALC_TIMING_PIN_HANDLE* src = get_pin_instance(DCALC_PORT_ID(record.m_source));
    const DCALC_TIMING_PIN_HANDLE* dst = get_pin_instance(DCALC_PORT_ID(record.m_target));
    const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge = record.m_data;
    // An edge that belongs to no cell instance is a net edge. It has no arc data to look up, so it
    // leaves before anything below reads the instance.
    if (!edge.m_instance.is_valid()) {
        propagate_edge_net_delay(src, dst, propagated, parms, propagate_net);
        return;
    }

    // The graph edge holds only an instance and the number of an arc within that instance's
    // module. Timing type and unateness are read from the module, so both ids are checked before
    // they are used.
    DCALC_CHECK(m_timing_modules->instance_exists(edge.m_instance), "instance_exists(id)");
    const DCALC_TIMING_EDGE_MANAGER& edges = get_module(edge.m_instance)->get_edge_manager();
    DCALC_CHECK(edges.has_edge_info(edge.m_edge_id), "has_edge_info(id)");
    const DCALC_TIMING_EDGE_INFO& info = edges.get_edge_info(edge.m_edge_id);
    const CDB_UNATENESS_ENUM unateness = static_cast<CDB_UNATENESS_ENUM>(info.m_unateness);
    DCALC_TIMING_TYPE_ENUM type = info.m_timing_type;
    const T edge_transitions = get_edge_transitions(edge);
    // The new type still ends in the default case of the switch, as a combinational arc does. What
    // changes is the type given to propagate_delay, which goes into the path type of the new
    // point.
    if (type == DCALC_TIMING_TYPE_COMBINATIONAL && is_comb_arc_tdq(src, dst)) type = DCALC_TIMING_TYPE_TRANSPARENT_TDQ;

    // A source pin that nothing has reached is no error: the edge then adds nothing. This differs
    // from the data pin of a check, whose missing points fail the check further down.
    const auto src_entry = propagated.find(src->m_pin_inst_id);
    if (src_entry == propagated.end() || src_entry->second.empty()) return;
    // Table nodes never move, so the vector stays put while other pins'
    // entries are added; its elements move only when this pin grows, which a
    // self-loop does, and then the point is copied first.
    std::vector<DCALC_TIMING_POINT>& src_points = src_entry->second;
    const bool self_loop = src->m_pin_inst_id == dst->m_pin_inst_id;

    // An arc with RR or RF is triggered by the rising edge, one with only FR or FF by the falling
    // edge; if both kinds are present, rise wins. Combinational, minimum period and minimum pulse
    // width arcs do not use this value and pass NO_WAVEFORM instead.
    const DCALC_WAVEFORM_TYPE_ENUM clock_edge =
        edge_transitions.has(T::RR) || edge_transitions.has(T::RF) ? DCALC_RISE : DCALC_FALL;

    // Setup/hold and recovery/removal: whether the clock point is used with
    // rise and fall exchanged (a latch data pin, or a pulse on the wyvernel
    // families). The answer depends on the pins only.
    bool invert_clock = false;
    if (type == DCALC_TIMING_TYPE_SETUP_HOLD || type == DCALC_TIMING_TYPE_RECOVERY_REMOVAL) {
        if (!m_is_wyvernel) {
            // Searches the edges of the data pin, not those of the clock pin, for a combinational
            // arc that is_comb_arc_tdq accepts. One is enough, so the loop ends at the first hit.
            for (DCALC_MODED_EDGE_ITERATOR it(*dst, this, false); !it.at_end() && !invert_clock; ++it) {
                if (it.get_edge_info().m_timing_type == DCALC_TIMING_TYPE_COMBINATIONAL &&
                    is_comb_arc_tdq(dst, &it.get_pin())) {
                    invert_clock = true;
                }
            }
        } else {
            // A single pulse point at the source pin turns the exchange on for the pin's other
            // points. The pulse points themselves are left out of it below, as are points whose
            // path already is a check.
            invert_clock = std::any_of(src_points.begin(), src_points.end(),
                                       [](const DCALC_TIMING_POINT& p) { return is_pulse_type(p.m_path_timing_type); });
        }
    }

    for (std::size_t i = 0; i < src_points.size(); ++i) {
        // The corner records of the points lie apart in the pool: the next
        // ones are fetched while this one is worked on.
        if (i + 2 < src_points.size()) __builtin_prefetch(src_points[i + 2].m_corners.begin());
        // A pulse point does not pass through clock to output, clear or preset arcs; it is dropped
        // for this edge only and stays in the source pin's list for its other edges.
        if (is_pulse_type(src_points[i].m_path_timing_type) &&
            (type == DCALC_TIMING_TYPE_CLEAR || type == DCALC_TIMING_TYPE_PRESET || type == DCALC_TIMING_TYPE_TCO)) {
            continue;
        }
        // A boundary pin other than -1 marks a point that still owes its net delay. It is settled
        // here in the stored point, because propagate_delay refuses an input point that has one.
        // The self-loop copy is taken afterwards so that it carries the settled delay.
        if (src_points[i].m_net_boundary_pin != -1) propagate_net_delay(src, src_points[i], false, propagated, parms);
        std::optional<DCALC_TIMING_POINT> self_copy;
        if (self_loop) self_copy.emplace(src_points[i]);
        const DCALC_TIMING_POINT& point = self_loop ? *self_copy : src_points[i];

        switch (type) {
            case DCALC_TIMING_TYPE_SETUP_HOLD:
            case DCALC_TIMING_TYPE_RECOVERY_REMOVAL: {
                std::optional<DCALC_TIMING_POINT> inverted;
                if (invert_clock && !is_constraint_type(point.m_path_timing_type) &&
                    !is_pulse_type(point.m_path_timing_type)) {
                    // The exchange is done on a copy, since the stored point is read again by the
                    // pin's other edges. The copy is held outside this block because `clock`
                    // refers to it until the end of the case.
                    inverted.emplace(point);
                    inverted->invert_unateness_at_output();
                    if (m_is_wyvernel) swap_transition_times(*inverted);
                }
                const DCALC_TIMING_POINT& clock = inverted ? *inverted : point;
                DCALC_CHECK(constraint_points != nullptr, "constraint_data_points != NULL");
                // A pulse point needs no data point and no table lookup here. It is stored as it
                // is, under its previous logic pin rather than its source pin, and the `continue`
                // moves on to the next source point.
                if (is_pulse_type(clock.m_path_timing_type)) {
                    DCALC_TIMING_POINT stored = clock;
                    stored.m_net_boundary_pin = DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID;
                    (*constraint_points)[DCALC_PORT_ID(clock.m_prev_logic_pin)].push_back(std::move(stored));
                    continue;
                }
                // The check is the difference of two arrivals, so the data pin must have been
                // reached before this edge is handled. A missing or empty entry is a failure in
                // the order of propagation, not a case to skip.
                const auto data_entry = propagated.find(dst->m_pin_inst_id);
                DCALC_CHECK(data_entry != propagated.end(), "c_iter != propagated_timing.end()");
                std::vector<DCALC_TIMING_POINT>& data_points = data_entry->second;
                DCALC_CHECK(!data_points.empty(), "data_pt_iter != data_pt_iter_end");
                // Pairs the clock point with every data point of another source. With clock points
                // from A and B and data points from A and C, the evaluated pairs are A with C, B
                // with A, and B with C; A with A is skipped, as are pulse points on the data side.
                for (std::size_t d = 0; d < data_points.size(); ++d) {
                    if (data_points[d].m_src_pin == clock.m_src_pin ||
                        is_pulse_type(data_points[d].m_path_timing_type)) {
                        continue;
                    }
                    if (data_points[d].m_net_boundary_pin != -1) {
                        propagate_net_delay(dst, data_points[d], false, propagated, parms);
                    }
                    propagate_delay(edge, edge_transitions, src, dst, type, clock, clock_edge, unateness, propagated,
                                    parms, constraint_points, &data_points[d]);
                }
                break;
            }
            case DCALC_TIMING_TYPE_MINIMUM_PERIOD:
            case DCALC_TIMING_TYPE_MIN_PULSE_WIDTH: {
                DCALC_CHECK(constraint_points != nullptr, "constraint_data_points != NULL");
                if (is_pulse_type(point.m_path_timing_type)) {
                    DCALC_TIMING_POINT stored = point;
                    stored.m_net_boundary_pin = DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID;
                    (*constraint_points)[DCALC_PORT_ID(point.m_prev_logic_pin)].push_back(std::move(stored));
                    continue;
                }
                // The steps below overwrite the delays, so they work on a copy; the stored point
                // keeps its true min and max arrivals for the pin's other edges.
                DCALC_TIMING_POINT copy = point;
                copy.m_net_boundary_pin = DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID;
                for (int c = 0; c < ncorners(); ++c) {
                    DCALC_TIMING_POINT::CORNER_INFO& corner = copy.m_corners[static_cast<std::size_t>(c)];
                    // Only a minimum pulse width outside the wyvernel families keeps separate min
                    // and max arrivals, with the edge modifiers applied. Otherwise min is set to
                    // max for each edge: arrivals of 0.40 and 0.55 ns become 0.55 and 0.55, so
                    // they no longer differ when the spread is taken. The detailed graph gets the
                    // same change to stay in step with the numbers.
                    if (type == DCALC_TIMING_TYPE_MIN_PULSE_WIDTH && !m_is_wyvernel) {
                        apply_edge_delay_modifiers(copy, point.m_src_pin, dst->m_pin_inst_id, c);
                    } else {
                        for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
                            corner.m_delay.get(DCALC_MIN, rf) = corner.m_delay.get(DCALC_MAX, rf);
                        }
                        corner.m_detailed_graph.copy_max_to_min_delays();
                    }
                    copy.set_max_delays_to_min_max_spread(c);
                }
                // There is no second point in this kind of check, so the data point is null and
                // the result is stored under the point's own source pin. NO_WAVEFORM makes each
                // input edge be evaluated on its own.
                propagate_delay(edge, edge_transitions, src, dst, type, copy, NO_WAVEFORM, unateness, propagated, parms,
                                constraint_points, nullptr);
                break;
            }
            case DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH:
            case DCALC_TIMING_TYPE_LOW_PULSE_WIDTH: {
                // The pulse's two arcs: the twin combinational arcs from
                // src to dst, the rising one of the arc's own unateness.
                const DCALC_TIMING_EDGE_RELATIVE_HANDLE* rising = nullptr;
                const DCALC_TIMING_EDGE_RELATIVE_HANDLE* falling = nullptr;
                for (DCALC_MODED_EDGE_ITERATOR it(*src, this, false); !it.at_end(); ++it) {
                    const std::uint8_t twin_type = it.get_edge_info().m_timing_type;
                    // Check, sequential and pulse arcs can join the same two pins, this edge among
                    // them. They are passed over so that only the two arcs carrying the pulse's
                    // edges remain.
                    if (is_constraint_type(twin_type) || is_sequential_type(twin_type) || is_pulse_type(twin_type) ||
                        it.get_pin_id() != dst->m_pin_inst_id) {
                        continue;
                    }
                    if (it.get_edge_info().m_unateness == info.m_unateness) {
                        DCALC_CHECK(rising == nullptr, "rising_info == NULL");
                        rising = &it.get_relative_handle();
                        DCALC_CHECK(
                            it.get_relative_handle().m_instance == edge.m_instance,
                            "graph_edge.get_data().get_instance_id() == rising_transition_edge.get_instance_id()");
                    } else {
                        DCALC_CHECK(falling == nullptr, "falling_info == NULL");
                        falling = &it.get_relative_handle();
                        DCALC_CHECK(
                            it.get_relative_handle().m_instance == edge.m_instance,
                            "graph_edge.get_data().get_instance_id() == falling_transition_edge.get_instance_id()");
                    }
                }
                // A pulse is formed from one rising and one falling arc, so neither may be
                // missing; the checks in the loop see to it that neither is found twice and that
                // both belong to this edge's instance.
                DCALC_CHECK(rising != nullptr && falling != nullptr, "rising_info != NULL && falling_info != NULL");
                propagate_pulse(src, dst, point, clock_edge, unateness, *rising, *falling, propagated, type);
                break;
            }
            // Both outputs are launched by the one clock edge. With no constraint table given, the
            // new point goes to the target pin's list.
            case DCALC_TIMING_TYPE_TCO:
            case DCALC_TIMING_TYPE_CLEAR:
            case DCALC_TIMING_TYPE_PRESET:
                propagate_delay(edge, edge_transitions, src, dst, type, point, clock_edge, unateness, propagated, parms,
                                nullptr, nullptr);
                break;
            // Combinational arcs and the TRANSPARENT_TDQ type set above arrive here. Without a
            // clock edge, each output is computed from an edge of the input itself.
            default:
                propagate_delay(edge, edge_transitions, src, dst, type, point, NO_WAVEFORM, unateness, propagated,
                                parms, nullptr, nullptr);
                break;
        }
    }
}

// ================================================================ values beyond the bounds
namespace {

// The four values of a quadruple as the refusals give them: "%g" each, or
// "unset".
std::string quadruple_text(const DCALC_TIMING_DATA<float>& data) {
    // The values stand in index order. With only the first two set to 0.1 and 0.2 the text is
    // "(0.1, 0.2, unset, unset)".
    std::string text = "(";
    for (int k = 0; k < 4; ++k) {
        if (k > 0) text += ", ";
        text += DCALC_TIMING_DATA<float>::is_valid(data[k]) ? ZOLTRA::fmt_sprintf("%g", static_cast<double>(data[k]))
                                                            : std::string("unset");
    }
    return text + ")";
}

}  // namespace

void DCALC_TIMING_NETLIST_IMPL::non_finite_arc(const char* kind, DCALC_PORT_ID src, DCALC_PORT_ID dst, const char* what,
                                               double value, const std::string& from) const {
    const std::string arc = ZOLTRA::fmt_sprintf("the %s of the %s arc from %s to %s is %g", what, kind,
                                                get_pin_inst_str(src).c_str(), get_pin_inst_str(dst).c_str(), value);
    const std::string came = from.empty() ? std::string() : "; it came from " + from;
    // Selects the wording: a finite value was refused for its size, while an infinity or NaN gets
    // the message below. There is no return after the first message, so the code relies on
    // msg_read_failed not coming back.
    if (std::isfinite(value)) {
        // A number, but beyond what any circuit has.
        msg_read_failed(ZOLTRA::fmt_sprintf(
            "%s, beyond %g: the model of block %s gives the arc values no circuit has (the cell library, parasitics "
            "or stored model it was made of hold numbers far from their units; %s, in ns and pF)%s",
            arc.c_str(), DCALC_MAX_MAGNITUDE, get_ip_type().cname(), DCALC_BOUNDS_TEXT, came.c_str()));
    }
    msg_read_failed(ZOLTRA::fmt_sprintf(
        "%s, no finite number: the model of block %s gives the arc values the calculation cannot carry (the cell "
        "library, parasitics or stored model it was made of hold a number far from its unit; %s)%s",
        arc.c_str(), get_ip_type().cname(), DCALC_BOUNDS_TEXT, came.c_str()));
}

void DCALC_TIMING_NETLIST_IMPL::check_finite_arc(const char* kind, DCALC_PORT_ID src, DCALC_PORT_ID dst,
                                                 const DCALC_TIMING_POINT::CORNER_INFO& corner,
                                                 const DCALC_TIMING_POINT::CORNER_INFO* in,
                                                 const CAPACITANCE_DATA* load) const {
    // What the arc's values came from, said only when one is refused (out of
    // line: the check runs for every arc).
    const auto from = [&]() __attribute__((cold, noinline)) {
        std::string text;
        if (in != nullptr) {
            text = "the arrival " + quadruple_text(in->m_delay) + " ns and the input transition " +
                   quadruple_text(in->m_out_transition) + " ns";
        }
        // With an input corner the text ends in "at the load (...) pF"; without one it starts with
        // "the load". Check arcs pass no load, since their second table index is not one.
        if (load != nullptr) text += (text.empty() ? "the load " : " at the load ") + quadruple_text(*load) + " pF";
        return text;
    };
    // Unset slots pass, because an output edge the path does not have, or a min or max side
    // without arrival, leaves them so. Within a slot the delay is tested before the transition.
    for (int k = 0; k < 4; ++k) {
        const float delay = corner.m_delay[k];
        if (DELAYS::is_valid(delay) && !dcalc_within_bounds(delay))
            non_finite_arc(kind, src, dst, "delay", delay, from());
        const float transition = corner.m_out_transition[k];
        if (TRANSITION_DATA::is_valid(transition) && !dcalc_within_bounds(transition))
            non_finite_arc(kind, src, dst, "transition", transition, from());
    }
}

// ================================================================ one cell arc
void DCALC_TIMING_NETLIST_IMPL::propagate_delay(const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge,
                                                TAPI_TIMING_EDGE_TRANSITIONS edge_transitions,
                                                const DCALC_TIMING_PIN_HANDLE* src, const DCALC_TIMING_PIN_HANDLE* dst,
                                                DCALC_TIMING_TYPE_ENUM edge_timing_type,
                                                const DCALC_TIMING_POINT& in_pt, DCALC_WAVEFORM_TYPE_ENUM clock_edge,
                                                CDB_UNATENESS_ENUM unateness, POINTS& propagated,
                                                DCALC_DETAILED_TIMING_PARMS& parms, POINTS* constraint_points,
                                                const DCALC_TIMING_POINT* data_in_pt) {
    // For each corner this finds the load, looks up the arc's own delays, records them for
    // detailed reports, applies modifiers, adds the input arrival and tests the bounds. Setup,
    // hold, recovery and removal arcs leave modifiers and arrivals to combine_constraint, which
    // runs once after all corners. Net edges must not come here; propagate_timing sends them to
    // propagate_edge_net_delay.
    DCALC_CHECK(edge_timing_type != DCALC_TIMING_TYPE_NET_RC, "edge_timing_type != DCALC_TIMING_TYPE_NET_RC");
    DCALC_CHECK(in_pt.m_net_boundary_pin == -1, "Net delay should have already been propagated!");
    // The one data point that may still owe its net delay sits on a registered pin while
    // m_skip_source_net_delay is on. In every other case the caller must have settled it first.
    if (data_in_pt != nullptr && data_in_pt->m_net_boundary_pin != -1 &&
        !(m_skip_source_net_delay && m_registered_pins.contains(dst->m_pin_inst_id))) {
        DCALC_FAIL("Net delay from the data point should have been propagated already!");
    }
    // Created with the first arc, when the number of corners is needed. The points get a bare
    // pointer to it, so the pool must outlive every point made from it.
    if (!m_timing_point_pool) m_timing_point_pool = std::make_unique<DCALC_TIMING_POINT::POOL>(ncorners());

    const bool clocked = clock_edge != NO_WAVEFORM;
    const bool constraint = is_constraint_type(edge_timing_type);
    const bool sequential = is_sequential_type(edge_timing_type);

    // All delays start unset rather than zero. evaluate_arc relies on this to detect a second
    // write, and the arrival step uses it to tell outputs that were never evaluated from true zero
    // delays.
    DCALC_TIMING_POINT pt(in_pt.m_src_pin, m_timing_point_pool.get(), DCALC_TIMING_DATA_INVALID_VALUE);
    pt.set_path_timing_type_and_transitions(static_cast<DCALC_TIMING_TYPE_ENUM>(in_pt.m_path_timing_type),
                                            in_pt.m_path_transitions, edge_timing_type, edge_transitions);
    // A pulse point that reaches a logical port takes that port as its previous logic pin; other
    // points hand theirs on. The field is later the key under which propagate_timing files pulse
    // points in the constraint table.
    pt.m_prev_logic_pin = is_pulse_type(in_pt.m_path_timing_type) && is_logical_port(dst->m_pin_inst_id)
                              ? dst->m_pin_inst_id.get_int_data()
                              : in_pt.m_prev_logic_pin;
    const bool period_path = pt.m_path_timing_type == DCALC_TIMING_TYPE_MINIMUM_PERIOD ||
                             pt.m_path_timing_type == DCALC_TIMING_TYPE_MIN_PULSE_WIDTH;
    const DCALC_TIMING_BLOCK_INFO* module =
        m_timing_modules->instance_exists(src->m_block_inst_id) ? get_module(src->m_block_inst_id) : nullptr;

    // The two passes: the positive one feeds each output from the same input
    // transition (or both from the clock edge), the negative one crosses them.
    const bool negative = !clocked && !edge_transitions.has(T::RR) && !edge_transitions.has(T::FF) &&
                          (edge_transitions.has(T::RF) || edge_transitions.has(T::FR));
    // An output edge counts only if some transition of the path ends on it, and for a check the
    // data path must end on it as well. A path with only RF wants the falling output; paired with
    // a data path that has only RR, it wants neither.
    const auto output_wanted = [&](DCALC_WAVEFORM_TYPE_ENUM out) {
        const auto has_output = [out](T t) {
            return out == DCALC_RISE ? t.has(T::RR) || t.has(T::FR) : t.has(T::RF) || t.has(T::FF);
        };
        return has_output(pt.m_path_transitions) &&
               (data_in_pt == nullptr || has_output(data_in_pt->m_path_transitions));
    };

    for (int c = 0; c < ncorners(); ++c) {
        const std::size_t ci = static_cast<std::size_t>(c);
        const DCALC_TIMING_EDGE_DATA* edge_data = get_edge_data(edge, c);
        DCALC_CHECK(edge_data != nullptr, "edge_data");
        const DCALC_TIMING_POINT::CORNER_INFO& in_corner = in_pt.m_corners[ci];
        DCALC_TIMING_POINT::CORNER_INFO& corner = pt.m_corners[ci];
        corner.m_out_transition = TRANSITION_DATA();
        const float vcc = m_corners[ci].m_per_corner_modules->m_vcc;

        TRANSITION_DATA input_transition = in_corner.m_out_transition;
        if (clocked) {
            for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
                // Both outputs of a clocked arc switch on the same clock edge, so both slots get
                // that edge's transition. With a rise of 0.05 ns, a fall of 0.08 ns and a rising
                // clock edge, both hold 0.05.
                const float value = in_corner.m_out_transition.get(mm, clock_edge);
                input_transition.get(mm, DCALC_RISE) = value;
                input_transition.get(mm, DCALC_FALL) = value;
            }
        }

        // Calls with a constraint table compute no load. Period and pulse width arcs then use this
        // zero as their second table index, and checks with a data point use the clock transition
        // instead.
        CAPACITANCE_DATA load(0.0f);
        if (constraint_points == nullptr) {
            try {
                get_arc_effective_net_cap(dst, input_transition, edge_data, unateness, load, corner.m_ceff_mvs, c);
            } catch (const MSG_READ_ERROR_EXCEPTION& e) {
                // The effective capacitance of the arc's load found no number.
                msg_read_failed(ZOLTRA::fmt_sprintf(
                    "the cell arc from %s to %s of block %s: %s", get_pin_inst_str(src->m_pin_inst_id).c_str(),
                    get_pin_inst_str(dst->m_pin_inst_id).c_str(), get_ip_type().cname(), e.what()));
            }
            for (int k = 0; k < 4; ++k) {
                if (CAPACITANCE_DATA::is_valid(load[k]) && !std::isfinite(load[k])) {
                    non_finite_arc("cell", src->m_pin_inst_id, dst->m_pin_inst_id, "effective capacitance", load[k]);
                }
            }
            // Several arcs can end on the same pin, so the load is merged with what earlier arcs
            // left in this corner and does not replace it.
            if (has_receiver_cap(*edge_data)) {
                m_corners[ci]
                    .m_pin_caps.insert_impl(dst->m_pin_inst_id, CAPACITANCE_DATA())
                    .first->second.union_data(load);
            }
        }

        // Evaluates slot (mm, out) from input waveform `in`.
        const auto evaluate = [&](DCALC_MIN_MAX_ENUM mm, DCALC_WAVEFORM_TYPE_ENUM in, DCALC_WAVEFORM_TYPE_ENUM out) {
            const DCALC_TIMING_DELAY_DATA& arc = edge_data->get(out);
            DCALC_TRANSITION_TIME_NS transition;
            float second;
            std::vector<KSPC_WAVEFORM> no_waveforms;
            const std::vector<KSPC_WAVEFORM>* waveforms = &no_waveforms;
            DCALC_WAVEFORM_TYPE_ENUM table_wave = out;
            // The two table indexes depend on the kind of arc. Without a data point they are input
            // transition and load; with one they are data transition and clock transition.
            if (data_in_pt == nullptr) {
                transition = in_corner.m_out_transition.get(mm, in);
                second = load.get(mm, out);
                if (in_corner.m_waveforms) {
                    waveforms = &get_kspc_waveforms(const_cast<DCALC_WAVEFORM&>(*in_corner.m_waveforms), mm, in);
                }
                // For these arcs the table of the input edge applies, while the result still goes
                // to the slot of the output edge. The two differ when the arc crosses its
                // transitions.
                if (period_type(edge_timing_type)) table_wave = in;
            } else {
                // The data side takes the opposite min/max: the max check value uses the data's
                // min transition with the clock's max transition. combine_constraint pairs the
                // arrivals in the same way, and the two must stay in agreement.
                transition = data_in_pt->m_corners[ci].m_out_transition.get(other(mm), out);
                DCALC_CHECK(clocked, "clock_triggering_edge != WAVEFORM_INVALID");
                DCALC_CHECK(clock_edge <= DCALC_FALL, "wave < WAVEFORM_TYPE_END");
                second = input_transition.get(mm, clock_edge);
                // A clock point without a transition on this edge gets the default one for the
                // same min/max and edge, so the table lookup does not start from an unset value.
                if (!TRANSITION_DATA::is_valid(second)) second = DEFAULT_CLOCK_TRANSITION_TIMES.get(mm, clock_edge);
                if (!std::isfinite(second)) {
                    non_finite_arc("cell", src->m_pin_inst_id, dst->m_pin_inst_id, "clock transition", second);
                }
                DCALC_CHECK(TRANSITION_DATA::is_valid(second), "clk_transition_time.is_valid()");
                if (second < 0.0f) {
                    DCALC_FAIL(ZOLTRA::fmt_sprintf("Negative clock transition time: %g", static_cast<double>(second)));
                }
            }
            // The input transition comes from the arcs before this one: one
            // that is no number is the fault of the values they were given.
            if (!TRANSITION_DATA::is_valid(transition) || !std::isfinite(transition)) {
                // An unset transition is passed on as NaN, which makes non_finite_arc choose its
                // "no finite number" wording and keeps the marker for unset values out of the
                // message.
                non_finite_arc(
                    "cell", src->m_pin_inst_id, dst->m_pin_inst_id, "input transition",
                    TRANSITION_DATA::is_valid(transition) ? transition : std::numeric_limits<float>::quiet_NaN());
            }
            // Applies to loads only, as the text speaks of a capacitance; a negative clock
            // transition has already been refused above.
            if (data_in_pt == nullptr && second < 0.0f) {
                DCALC_FAIL(ZOLTRA::fmt_sprintf("%s at the pin=%s (src_pin=%s) is %f (%s)", "capacitance",
                                               get_pin_inst_str(dst->m_pin_inst_id).c_str(),
                                               get_pin_inst_str(src->m_pin_inst_id).c_str(),
                                               static_cast<double>(second), load.to_string().c_str()));
            }
            dump_debug_information_to_file(src->m_pin_inst_id, dst->m_pin_inst_id, mm, in, out, edge_transitions,
                                           edge_timing_type, transition, second);
            try {
                evaluate_arc(arc, pt, mm, transition, *waveforms, second, out, table_wave, c, vcc);
            } catch (const DCALC_WAVEFORM_UNREACHED& e) {
                dcalc_waveform_arc_failed(
                    ZOLTRA::fmt_sprintf("the cell arc from %s to %s of block %s at the input "
                                        "transition %g ns and the load %g pF",
                                        get_pin_inst_str(src->m_pin_inst_id).c_str(),
                                        get_pin_inst_str(dst->m_pin_inst_id).c_str(), get_ip_type().cname(),
                                        static_cast<double>(transition), static_cast<double>(second)),
                    e);
            }
            // A check drives no output, so the slew from the lookup is replaced by the transition
            // that went into the table. For checks with a data point this is the data pin's
            // transition.
            if (constraint) corner.m_out_transition.get(mm, out) = transition;
        };

        for (const DCALC_WAVEFORM_TYPE_ENUM first : {DCALC_RISE, DCALC_FALL}) {
            const DCALC_WAVEFORM_TYPE_ENUM in = clocked ? clock_edge : first;
            // A crossing arc maps rise to fall and fall to rise; for a clocked arc the input stays
            // at the clock edge and only the output varies. The step that adds arrivals repeats
            // this mapping and must change together with it.
            const DCALC_WAVEFORM_TYPE_ENUM out = negative ? opposite(first) : first;
            if (!output_wanted(out)) continue;
            bool any = false;
            for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
                // An input that has only a min or only a max arrival is allowed, and only that
                // side is computed. The refusal below needs both sides to be missing.
                if (!DELAYS::is_valid(in_corner.m_delay.get(mm, in))) continue;
                evaluate(mm, in, out);
                any = true;
            }
            // The arcs before this one gave its input no delay: a library
            // whose checks a waiver let pass (an arc without delay tables)
            // gives such a model, and the command that annotates fails.
            if (!any) {
                // Out of line: the refusal's text stays out of the loop that
                // evaluates every arc.
                const auto refuse = [&]() __attribute__((cold, noinline)) {
                    msg_read_failed(ZOLTRA::fmt_sprintf(
                        "No valid transfer for pin=%s (src_pin=%s) uid=%s: the cell arc from %s to %s of block %s has "
                        "no delay at its input for the %s output, since the arcs before it give none (a cell of the "
                        "library without delay tables, which a check waiver of load_check_waiver_file let into the "
                        "model, gives such arcs)",
                        get_pin_inst_str(dst->m_pin_inst_id).c_str(), get_pin_inst_str(src->m_pin_inst_id).c_str(),
                        m_uid.c_str(), get_pin_inst_str(src->m_pin_inst_id).c_str(),
                        get_pin_inst_str(dst->m_pin_inst_id).c_str(), get_ip_type().cname(),
                        out == DCALC_RISE ? "rising" : "falling"));
                };
                refuse();
            }
        }

        const bool detailed = parms.m_detailed && in_corner.m_detailed_graph.m_graph;
        if (detailed) {
            // The record is made before modifiers and arrival, so its delays are the arc's own
            // table values. It is skipped when the input point has no graph, as there would be no
            // path to continue.
            start_graph_at_end_of(pt, in_corner.m_detailed_graph, c);
            DCALC_DETAILED_TIMING_INFO info;
            info.m_pin = period_path ? in_pt.m_src_pin : dst->m_pin_inst_id;
            info.m_timing_type = edge_timing_type;
            info.m_transitions = edge_transitions;
            info.m_delays = corner.m_delay;
            info.m_transition_times = corner.m_out_transition;
            info.m_capacitance = load;
            if (corner.m_ceff_mvs) info.m_driver_resistance = corner.m_ceff_mvs->m_driver_resistance;
            push_detailed_arc_info(info, pt, parms, c);
        }

        if (!constraint) {
            if (const DCALC_TIMING_MODIFIER_COLLECTION* db = get_modifiers(c)) {
                const DCALC_TIMING_MODIFIER_COLLECTION& own = m_modifiers[ci];
                const DCALC_TIMING_MODIFIER_COLLECTION* molecule = molecule_collection(*this, module, c);
                // Scales run before offsets, and the general cell scale last, so it also acts on
                // the offsets. With plain factors, a delay of 0.20 ns, a scale of 1.5, an offset
                // of 0.05 and a cell scale of 1.1 give (0.30 + 0.05) x 1.1 = 0.385 ns.
                if (sequential) {
                    apply(pt, db->m_tco_scale_modifiers, c);
                    apply(pt, own.m_tco_scale_modifiers, c);
                    if (molecule != nullptr) apply(pt, molecule->m_tco_scale_modifiers, c);
                    apply(pt, db->m_tco_offset_modifiers, c);
                    apply(pt, own.m_tco_offset_modifiers, c);
                    if (molecule != nullptr) apply(pt, molecule->m_tco_offset_modifiers, c);
                }
                apply(pt, db->m_cell_scale_modifiers, c);
                apply(pt, own.m_cell_scale_modifiers, c);
                if (molecule != nullptr) apply(pt, molecule->m_edge_modifiers, c);
            }
        }

        // The arrival is added after the modifiers, since it was already modified on its own arcs.
        // An arc of 0.10 ns scaled by 1.2 on an arrival of 0.50 gives 0.62; scaling the sum would
        // give 0.72. Other checks get their arrivals in combine_constraint.
        if (!constraint || period_path) {
            for (const DCALC_WAVEFORM_TYPE_ENUM w : {DCALC_RISE, DCALC_FALL}) {
                const DCALC_WAVEFORM_TYPE_ENUM i = clocked ? clock_edge : w;
                const DCALC_WAVEFORM_TYPE_ENUM o = negative ? opposite(w) : w;
                for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
                    float& slot = corner.m_delay.get(mm, o);
                    if (!DELAYS::is_valid(slot)) continue;
                    const float arrival = in_corner.m_delay.get(mm, i);
                    slot = DELAYS::is_valid(arrival) ? slot + arrival : DCALC_TIMING_DATA_INVALID_VALUE;
                }
            }
            if (detailed) corner.m_detailed_graph.prepend_paths(in_corner.m_detailed_graph);
        }
        // Tested in every corner once the arrival is in, so a bad value is reported at the arc
        // where it first shows and not at some later pin that inherits it.
        check_finite_arc("cell", src->m_pin_inst_id, dst->m_pin_inst_id, corner, &in_corner,
                         constraint_points == nullptr ? &load : nullptr);
    }

    // Runs after the corner loop because it goes through all corners itself. At this point `pt`
    // holds bare constraint values, with neither modifiers nor arrivals.
    if (constraint && !period_path) {
        DCALC_CHECK(data_in_pt != nullptr, "data_in_pt != NULL");
        combine_constraint(*this, pt, in_pt, *data_in_pt, clock_edge, module, parms);
    }

    // A point whose path has no transition left can reach no edge of the target and is dropped,
    // not stored.
    if (pt.m_path_transitions.transitions() == 0) return;
    if (constraint_points == nullptr) {
        propagated.insert_impl(dst->m_pin_inst_id, std::vector<DCALC_TIMING_POINT>())
            .first->second.push_back(std::move(pt));
        return;
    }
    // Checks are filed under the source of the data path; period and pulse width arcs have no data
    // point and are filed under the source of their own path.
    const DCALC_PORT_ID key = data_in_pt != nullptr ? data_in_pt->m_src_pin : in_pt.m_src_pin;
    std::vector<DCALC_TIMING_POINT>* stored =
        &constraint_points->insert_impl(key, std::vector<DCALC_TIMING_POINT>()).first->second;
    DCALC_CHECK(stored != nullptr, "propagated_timing_vec != NULL");
    stored->push_back(std::move(pt));
}

// ================================================================ check values
namespace {

// The check value of a setup/hold or recovery/removal arc in every corner:
// the arc's constraint (with its uncertainty penalty and offsets) plus the
// clock arrival minus the data arrival of the other side, and the check's
// transitions from those of the check and the data path.
void combine_constraint(DCALC_TIMING_NETLIST_IMPL& netlist, DCALC_TIMING_POINT& pt, const DCALC_TIMING_POINT& clock_pt,
                        const DCALC_TIMING_POINT& data_pt, DCALC_WAVEFORM_TYPE_ENUM clock_edge,
                        const DCALC_TIMING_BLOCK_INFO* module, const DCALC_DETAILED_TIMING_PARMS& parms) {
    // `pt` is both input and result, so its constraint values are saved before its delays are
    // cleared. Clock and data are copied because the edge modifiers change them, while the
    // originals are used again in other pairs.
    DCALC_TIMING_POINT raw = pt;          // A: the constraint values of the arc
    DCALC_TIMING_POINT clock = clock_pt;  // B
    DCALC_TIMING_POINT data = data_pt;    // C
    const bool inverted = is_inverted_path(data_pt);
    const bool clocked = clock_edge != NO_WAVEFORM;

    for (int c = 0; c < netlist.ncorners(); ++c) {
        const std::size_t ci = static_cast<std::size_t>(c);
        const DCALC_TIMING_MODIFIER_COLLECTION* db = netlist.get_modifiers(c);
        const DCALC_TIMING_MODIFIER_COLLECTION& own = netlist.m_modifiers[ci];
        const DCALC_TIMING_MODIFIER_COLLECTION* molecule = molecule_collection(netlist, module, c);
        DCALC_TIMING_POINT::CORNER_INFO& a = raw.m_corners[ci];

        if (netlist.m_model_uncertainty_on_constraint_arcs) {
            // Starts unset and is filled only where the constraint has a value, so the sum below
            // stays unset for the other slots.
            DELAYS penalty;
            for (const DCALC_WAVEFORM_TYPE_ENUM w : {DCALC_RISE, DCALC_FALL}) {
                for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
                    const float v = a.m_delay.get(mm, w);
                    if (!DELAYS::is_valid(v)) continue;
                    // Each value is tried on a scratch point that is zero elsewhere, so the change
                    // measured afterwards comes from this value alone and the real constraint is
                    // not scaled directly.
                    DCALC_TIMING_POINT temp(raw.m_src_pin, netlist.m_timing_point_pool.get(), 0.0f);
                    // A negative constraint is placed on the other side: a max value of -0.03 ns
                    // goes into the min slot and so meets the min modifiers.
                    const DCALC_MIN_MAX_ENUM slot = v < 0.0f ? other(mm) : mm;
                    temp.m_corners[ci].m_delay.get(slot, w) = v;
                    if (db != nullptr) apply(temp, db->m_cell_scale_modifiers, c);
                    apply(temp, own.m_cell_scale_modifiers, c);
                    if (molecule != nullptr) apply(temp, molecule->m_edge_modifiers, c);
                    netlist.apply_edge_delay_modifiers(temp, clock_pt.m_src_pin, data_pt.m_src_pin, c);
                    // Only the size of the change is used, and it widens the check: max goes up
                    // and min goes down. A value of 0.10 ns that the modifiers turn into 0.11
                    // gives a penalty of 0.01, so a max becomes 0.11 and a min becomes 0.09.
                    const float change = std::fabs(temp.m_corners[ci].m_delay.get(slot, w) - v);
                    penalty.get(mm, w) = mm == DCALC_MIN ? -change : change;
                }
            }
            for (int k = 0; k < 4; ++k) {
                a.m_delay[k] = DELAYS::is_valid(a.m_delay[k]) && DELAYS::is_valid(penalty[k])
                                   ? a.m_delay[k] + penalty[k]
                                   : DCALC_TIMING_DATA_INVALID_VALUE;
            }
            if (a.m_detailed_graph.m_graph) {
                DCALC_TIMING_POINT::append_detailed_arc(a.m_detailed_graph, penalty,
                                                        "MULTIPLICATIVE_CONSTRAINT_PENALTY");
            }
        }

        // Offsets follow the penalty, so the uncertainty is worked out on the table value alone
        // and the offsets are not part of it.
        if (db != nullptr) apply(raw, db->m_setup_hold_offset_modifiers, c);
        apply(raw, own.m_setup_hold_offset_modifiers, c);
        if (molecule != nullptr) apply(raw, molecule->m_setup_hold_offset_modifiers, c);
        // Clock and data arrivals are modified for this particular pair of source pins, which is
        // why the copies belong to one call and cannot be shared between pairs.
        netlist.apply_edge_delay_modifiers(clock, clock_pt.m_src_pin, data_pt.m_src_pin, c);
        netlist.apply_edge_delay_modifiers(data, clock_pt.m_src_pin, data_pt.m_src_pin, c);

        // value = constraint + clock arrival - data arrival of the other side.
        DCALC_TIMING_POINT::CORNER_INFO& out = pt.m_corners[ci];
        const DCALC_TIMING_POINT::CORNER_INFO& b = clock.m_corners[ci];
        const DCALC_TIMING_POINT::CORNER_INFO& d = data.m_corners[ci];
        out.m_delay = DELAYS();
        for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MAX, DCALC_MIN}) {
            for (const DCALC_WAVEFORM_TYPE_ENUM w : {DCALC_RISE, DCALC_FALL}) {
                const DCALC_WAVEFORM_TYPE_ENUM k = clocked ? clock_edge : w;
                // For an inverted data path the value is computed for edge w but stored under the
                // opposite edge. For a rising max with constraint 0.05, clock max arrival 0.40 and
                // data min arrival 0.30, the value is 0.15 ns; it goes to the rise slot, or to the
                // fall slot if inverted.
                const DCALC_WAVEFORM_TYPE_ENUM s = inverted ? opposite(w) : w;
                const float av = a.m_delay.get(mm, w);
                const float bv = b.m_delay.get(mm, k);
                const float dv = d.m_delay.get(other(mm), w);
                out.m_delay.get(mm, s) = DELAYS::is_valid(av) && DELAYS::is_valid(bv) && DELAYS::is_valid(dv)
                                             ? av + bv - dv
                                             : DCALC_TIMING_DATA_INVALID_VALUE;
            }
        }

        // A data path launched by a clock has one starting edge, so the worse of rise and fall is
        // kept under that edge. Max values of 0.12 and 0.15 ns both become 0.15, and a path
        // starting on a rise then loses its fall delays. The transitions are folded too but keep
        // both slots.
        if (data_pt.m_path_timing_type == DCALC_TIMING_TYPE_TCO) {
            const auto fold = [](auto& values) {
                for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
                    float& r = values.get(mm, DCALC_RISE);
                    float& f = values.get(mm, DCALC_FALL);
                    const bool rv = DELAYS::is_valid(r), fv = DELAYS::is_valid(f);
                    // With one valid value, that one is taken for both edges; with none, the unset
                    // marker is copied and both stay unset.
                    float best = rv ? r : f;
                    if (rv && fv) best = mm == DCALC_MIN ? std::min(r, f) : std::max(r, f);
                    r = f = best;
                }
            };
            fold(out.m_delay);
            fold(out.m_out_transition);
            const bool rise_start = data_pt.m_path_transitions.has(T::RR) || data_pt.m_path_transitions.has(T::RF);
            const DCALC_WAVEFORM_TYPE_ENUM dropped = rise_start ? DCALC_FALL : DCALC_RISE;
            out.m_delay.get(DCALC_MIN, dropped) = DCALC_TIMING_DATA_INVALID_VALUE;
            out.m_delay.get(DCALC_MAX, dropped) = DCALC_TIMING_DATA_INVALID_VALUE;
        }

        // The report path is the clock's path followed by the constraint, with the data path
        // attached beside it. A check is complete only with both, so a clock graph without a data
        // graph fails.
        if (parms.m_detailed && b.m_detailed_graph.m_graph) {
            out.m_detailed_graph = a.m_detailed_graph;
            out.m_detailed_graph.prepend_paths(b.m_detailed_graph);
            DCALC_CHECK(static_cast<bool>(d.m_detailed_graph.m_graph),
                        "data_path.m_corners[icorner].m_detailed_graph.exists()");
            pt.push_detailed_data_path(d.m_detailed_graph, c);
        }
    }

    // X->Y when the check point has X->Z and the data path Y->Z for some Z.
    const T check_t = pt.m_path_transitions;
    const T data_t = data_pt.m_path_transitions;
    std::uint8_t bits = 0;
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 2; ++y) {
            for (int z = 0; z < 2; ++z) {
                // Bit x*2+z stands for a start x and an end z. If the check has bit 0 (x=0, z=0)
                // and the data path has bit 2 (y=1, z=0), they share z=0 and give bit 1, which is
                // x=0 to y=1.
                if (check_t.has(static_cast<std::uint8_t>(1 << (x * 2 + z))) &&
                    data_t.has(static_cast<std::uint8_t>(1 << (y * 2 + z)))) {
                    bits = static_cast<std::uint8_t>(bits | (1 << (x * 2 + y)));
                }
            }
        }
    }
    // Only the low four bits are replaced and the upper four are carried over. If the two paths
    // share no ending edge, the low four end up clear.
    pt.m_path_transitions.set_bits(static_cast<std::uint8_t>((check_t.get_bits() & 0xF0) | bits));
}

}  // namespace
