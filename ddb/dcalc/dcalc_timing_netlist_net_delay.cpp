// Net delays of timing points, in two steps: a net edge hands the driver's
// points to the receiver and marks them as owing the net's delay
// (propagate_edge_net_delay); just before a marked point is used, the net's
// delay and transition from the marked driver to the receiver are added per
// corner, min/max and rise/fall (propagate_net_delay).
//
// The net's numbers come from the corner's interconnect model: waveforms
// through the net for current-source receivers and points that carry
// waveforms, the multi-voltage-source response for drivers with such values,
// and otherwise the Elmore and ramp formula.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_memo.h"
#include "ddb/dcalc/dcalc_timing_netlist_propagate_util.h"
#include "ddb/dcalc/dcalc_waveform_levels.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

// Carries timing points over nets in a deferred way: crossing a net edge just copies or moves the
// points and notes the driver in m_net_boundary_pin, and the net's cost is worked out later for
// one point at a time. That field is the signal between the two methods, with -1 meaning that
// nothing is owed: the first method fills it where it is -1, the second demands that it is set and
// clears it. Until then a point at the receiver still shows the delays and transitions it had at
// the driver. The second method works on a fresh point and moves its corners into the stored one
// at the end.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

// Objects of one file are constructed in the order of their definitions, so this scope exists
// before the setting below is read.
MEM_INITIALIZER s_mem_initializer("DCALC");

// Read once when the library is loaded.
const bool s_expand_net_rc_edges = cfg_is_on("dcalc_detailed_timing_expand_net_rc_edges", false);

using T = TAPI_TIMING_EDGE_TRANSITIONS;
using POINTS = DCALC_TIMING_NETLIST_IMPL::PIN_MAP<std::vector<DCALC_TIMING_POINT>>;
using DELAYS = DCALC_TIMING_DATA<DCALC_DELAY_NS>;
using TRANSITIONS = DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>;
using namespace dcalc_propagate;

// The step of a net in a detailed graph: NET_RC, RR and FF.
DCALC_DETAILED_TIMING_INFO net_info(DCALC_PORT_ID pin, const DELAYS& delays, const TRANSITIONS& transitions) {
    DCALC_DETAILED_TIMING_INFO info;
    info.m_pin = pin;
    info.m_timing_type = DCALC_TIMING_TYPE_NET_RC;
    // A net does not invert: a rise arrives as a rise and a fall as a fall, so just these two bits
    // are set.
    info.m_transitions = T(T::RR | T::FF);
    info.m_delays = delays;
    info.m_transition_times = transitions;
    info.m_capacitance = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>(0.0f);
    return info;
}

}  // namespace

// ================================================================ across a net edge
void DCALC_TIMING_NETLIST_IMPL::propagate_edge_net_delay(const DCALC_TIMING_PIN_HANDLE* src,
                                                         const DCALC_TIMING_PIN_HANDLE* dst, POINTS& propagated,
                                                         DCALC_DETAILED_TIMING_PARMS& parms, bool move) {
    if (src->m_net_id != dst->m_net_id) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("SRC_PIN: %s(net: %d) and DEST_PIN: %s(net: %d) do not share the same net\n",
                                       get_pin_inst_str(src->m_pin_inst_id).c_str(), src->m_net_id,
                                       get_pin_inst_str(dst->m_pin_inst_id).c_str(), dst->m_net_id));
    }
    if (propagated.empty()) return;
    // Without points at the source the receiver's own stay as they are.
    const auto src_entry = propagated.find(src->m_pin_inst_id);
    if (src_entry == propagated.end() || src_entry->second.empty()) return;

    std::vector<DCALC_TIMING_POINT>* dst_points = nullptr;
    std::size_t first = 0;
    const auto dst_entry = propagated.find(dst->m_pin_inst_id);
    if (dst_entry != propagated.end() && !dst_entry->second.empty()) {
        // The receiver keeps its own points in front; only the copies appended
        // after them are marked below.
        dst_points = &dst_entry->second;
        // An index, because insert may move the vector's storage. With 2 points of its own and 3
        // copied, entries 2 to 4 are marked. The source keeps its list in this branch, whatever
        // move says.
        first = dst_points->size();
        const std::vector<DCALC_TIMING_POINT>& from = src_entry->second;
        if (dst_points == &from) return;
        dst_points->insert(dst_points->end(), from.begin(), from.end());
    } else if (move) {
        // The points leave the table before the receiver's entry is made, so nothing depends on
        // src_entry staying valid across the insertion.
        std::vector<DCALC_TIMING_POINT> moved = std::move(src_entry->second);
        propagated.erase(src->m_pin_inst_id);
        dst_points = &propagated[dst->m_pin_inst_id];
        *dst_points = std::move(moved);
    } else {
        const std::vector<DCALC_TIMING_POINT> copied = src_entry->second;
        dst_points = &propagated[dst->m_pin_inst_id];
        *dst_points = copied;
    }

    const bool expand = parms.m_detailed && s_expand_net_rc_edges && !dst->is_liberty_pin(m_timing_modules);
    const bool logical_dst = is_logical_port(dst->m_pin_inst_id);
    for (std::size_t i = first; i < dst_points->size(); ++i) {
        DCALC_TIMING_POINT& pt = (*dst_points)[i];
        // A mark that is already set stays. A point going from pin 12 over pin 40 to pin 77 keeps
        // 12, and the delay is later worked out once from 12 to 77 instead of hop by hop.
        if (pt.m_net_boundary_pin == -1) pt.m_net_boundary_pin = src->m_pin_inst_id.get_int_data();
        if (is_pulse_type(pt.m_path_timing_type) && logical_dst) {
            pt.m_prev_logic_pin = dst->m_pin_inst_id.get_int_data();
        }
        if (!expand) continue;
        for (int c = 0; c < ncorners(); ++c) {
            TAPI_DETAILED_TIMING_GRAPH& graph = pt.m_corners[static_cast<std::size_t>(c)].m_detailed_graph;
            if (!graph.m_graph) continue;
            TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH& writable = graph.make_writable();
            DCALC_CHECK(!writable.m_graph.is_finalized(), "!is_finalized()");
            // The net's own numbers are still owed at this stage, so the step shows zero delay and
            // the transition the point already has.
            DCALC_DETAILED_TIMING_INFO info =
                net_info(dst->m_pin_inst_id, DELAYS(0.0f), pt.m_corners[static_cast<std::size_t>(c)].m_out_transition);
            TAPI_DETAILED_TIMING_NODE node;
            set_detailed_node_info(node, info, parms);
            TAPI_DETAILED_TIMING_ARC arc;
            arc.m_type = "NET_RC";
            set_detailed_delays(arc.m_delays, info);
            pt.push_detailed_info(node, arc, c);
        }
    }
}

// ================================================================ the pending net delay of one point
void DCALC_TIMING_NETLIST_IMPL::propagate_net_delay(const DCALC_TIMING_PIN_HANDLE* pin, const DCALC_TIMING_POINT& in_pt,
                                                    bool to_boundary, POINTS& propagated,
                                                    DCALC_DETAILED_TIMING_PARMS& parms) {
    DCALC_CHECK(in_pt.m_net_boundary_pin != -1, "in_pt.is_net_point()");
    DCALC_PORT_ID source(in_pt.m_net_boundary_pin);
    DCALC_CHECK(m_timing_modules->pin_exists(source), "boundary_src_pin_id.is_valid()");
    bool replaced = false;
    // A marked pin that is not a signal driver is replaced by its physical pin. That id may be
    // unset, which is why the source is checked again below.
    if (!get_pin_instance(source)->is_signal_driver(m_timing_modules)) {
        source = get_pin_instance(source)->m_physical_pin_id;
        replaced = true;
    }
    const DCALC_PORT_ID destination = to_boundary ? pin->m_physical_pin_id : pin->m_pin_inst_id;
    if (to_boundary || replaced) {
        DCALC_CHECK(source.is_valid() && m_timing_modules->pin_exists(source), "boundary_src_pin_id.is_valid()");
    }
    DCALC_CHECK(destination.is_valid() && m_timing_modules->pin_exists(destination), "boundary_dst_pin_id.is_valid()");

    // Finds the stored point, which is updated in place.
    const auto stored_point = [&]() -> DCALC_TIMING_POINT& {
        const auto entry = propagated.find(pin->m_pin_inst_id);
        DCALC_CHECK(entry != propagated.end(), "h_iter != propagated_timing.end()");
        std::vector<DCALC_TIMING_POINT>& points = entry->second;
        // The point itself when the caller passed an element of the table:
        // an address test, since a pin can hold many points and each of them
        // comes through here.
        if (!points.empty()) {
            // std::less orders pointers consistently even when they belong to different arrays, as
            // happens when the caller passes a copy; the built-in comparison is unspecified there.
            const std::less<const DCALC_TIMING_POINT*> before;
            const DCALC_TIMING_POINT* first = points.data();
            if (!before(&in_pt, first) && before(&in_pt, first + points.size())) {
                return points[static_cast<std::size_t>(&in_pt - first)];
            }
        }
        // For a copy the first equal point is taken, so the stored one must not have been changed
        // in a way that breaks equality before this runs.
        const auto it = std::find(points.begin(), points.end(), in_pt);
        DCALC_CHECK(it != points.end(), "it != propagated_timing_vec.end()");
        return *it;
    };

    bool skip = source == destination;
    if (skip && to_boundary && parms.m_detailed) {
        DCALC_TIMING_POINT& target = stored_point();
        for (int c = 0; c < ncorners(); ++c) {
            if (!target.m_corners[static_cast<std::size_t>(c)].m_detailed_graph.m_graph) continue;
            push_detailed_arc_info(net_info(pin->m_pin_inst_id, DELAYS(0.0f),
                                            target.m_corners[static_cast<std::size_t>(c)].m_out_transition),
                                   target, parms, c);
        }
    }
    // With m_skip_source_net_delay set, the net in front of a registered receiver costs nothing if
    // its driver has no entry in the table.
    if (!skip && m_skip_source_net_delay && !to_boundary && m_registered_pins.contains(pin->m_pin_inst_id) &&
        pin->is_signal_receiver(m_timing_modules)) {
        skip = !propagated.contains(source);
    }
    if (skip) {
        // Clearing the mark is part of skipping: a point left marked would owe the delay again at
        // its next use.
        stored_point().m_net_boundary_pin = -1;
        return;
    }

    if (!m_timing_point_pool) m_timing_point_pool = std::make_unique<DCALC_TIMING_POINT::POOL>(ncorners());
    // Built aside because in_pt may itself be the stored element, and its old corners are read
    // until the end of the loop below.
    DCALC_TIMING_POINT pt(in_pt.m_src_pin, m_timing_point_pool.get(), DCALC_TIMING_DATA_INVALID_VALUE);
    pt.m_path_timing_type = in_pt.m_path_timing_type;
    pt.m_path_transitions = in_pt.m_path_transitions;
    pt.m_net_boundary_pin = in_pt.m_net_boundary_pin;
    pt.m_prev_logic_pin = in_pt.m_prev_logic_pin;

    for (int c = 0; c < ncorners(); ++c) {
        const std::size_t ci = static_cast<std::size_t>(c);
        const DCALC_TIMING_POINT::CORNER_INFO& in = in_pt.m_corners[ci];
        DCALC_TIMING_POINT::CORNER_INFO& out = pt.m_corners[ci];
        out.m_delay = DELAYS();
        out.m_out_transition = TRANSITIONS();
        const float vcc = m_corners[ci].m_per_corner_modules->m_vcc;

        DCALC_PIN_CAPS moded_caps;
        if (in.m_ceff_mvs) get_net_moded_caps(pin->m_net_id, moded_caps, c, 0);
        const DCALC_TIMING_DELAY_NET_RC net(&get_net_manager(c), this, c, pin->m_net_id, source, destination);
        const bool ccs_receiver = is_pin_ccs_receiver(pin->m_pin_inst_id, c);

        DELAYS net_delay;
        TRANSITIONS net_transition;
        for (const DCALC_WAVEFORM_TYPE_ENUM wave : {DCALC_RISE, DCALC_FALL}) {
            for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
                // An invalid delay means the point has no value for this min/max and edge; the
                // result keeps its default.
                if (!DELAYS::is_valid(in.m_delay.get(mm, wave))) continue;
                const float itt = in.m_out_transition.get(mm, wave);
                if (!TRANSITIONS::is_valid(itt)) {
                    DCALC_FAIL(ZOLTRA::fmt_sprintf("Propagated delay exists without a valid transition time: %s",
                                                   m_uid.c_str()));
                }
                float& delay = net_delay.get(mm, wave);
                float& transition = net_transition.get(mm, wave);

                std::vector<KSPC_WAVEFORM> input;
                bool waveform_case = false;
                // A waveform the net's response does not carry to a level
                // fails the command, naming the net arc and the model.
                try {
                    // The ways are tried in order: waveforms the point carries, a ramp for a
                    // current-source receiver, the multi-voltage-source response, then the
                    // formula. A point whose waveforms are empty for this combination goes on to
                    // the last two without a ramp being made.
                    if (in.m_waveforms) {
                        input = get_kspc_waveforms(const_cast<DCALC_WAVEFORM&>(*in.m_waveforms), mm, wave);
                        waveform_case = !input.empty();
                    } else if (ccs_receiver) {
                        // Written as a negation so that a NaN supply, for which the comparison is
                        // false, is refused too.
                        if (!(vcc > 0.0f)) {
                            throw DCALC_WAVEFORM_UNREACHED(
                                ZOLTRA::fmt_sprintf("the supply (nom_voltage) of the model is %g V, no voltage to ramp "
                                                    "its receiver's input waveform to",
                                                    static_cast<double>(vcc)));
                        }
                        KSPC_WAVEFORM ramp;
                        // A negative transition (a table's own values) ramps as a step.
                        ramp.set_linear_waveform(vcc, std::max(0.0, static_cast<double>(itt) * 1e-9),
                                                 wave == DCALC_RISE);
                        input.push_back(std::move(ramp));
                        waveform_case = true;
                    }
                    if (waveform_case) {
                        std::vector<KSPC_WAVEFORM> result;
                        net.propagate_waveforms(result, input, mm, vcc);
                        DCALC_CHECK(!result.empty(), "!dst_waveforms.empty()");
                        if (!out.m_waveforms) out.m_waveforms.reset(new DCALC_WAVEFORM());
                        std::vector<KSPC_WAVEFORM>& stored = get_kspc_waveforms(*out.m_waveforms, mm, wave);
                        // Each of the four min/max and edge combinations has its own list and is
                        // met once per corner, so the list must still be empty.
                        DCALC_CHECK(stored.empty(), "waveforms->empty()");
                        stored = std::move(result);
                        bool first = true;
                        for (const KSPC_WAVEFORM& w : stored) {
                            // The 50% crossing is used as the delay itself, with no input crossing
                            // subtracted, so it counts from time zero of the waveform.
                            const float d = static_cast<float>(dcalc_waveform_time_50(w, vcc) * 1e9);
                            float t20 = 0.0f;
                            float t80 = 0.0f;
                            dcalc_waveform_slew_times(w, vcc, 0.2, 0.8, t20, t80);
                            // Stretches the 20% to 80% time to the full swing and turns seconds
                            // into nanoseconds: crossings at 10 ps and 40 ps give 30 / 0.6 = 50
                            // ps, stored as 0.05.
                            const float s = static_cast<float>((static_cast<double>(t80) - t20) / 0.6 * 1e9);
                            // The first waveform seeds both values. After that, delay and
                            // transition are merged separately and can come from different
                            // waveforms: 0.10 with 0.05 and 0.12 with 0.04 give 0.10 and 0.04 for
                            // min, 0.12 and 0.05 for max.
                            if (first) {
                                delay = d;
                                transition = s;
                                first = false;
                            } else if (mm == DCALC_MIN) {
                                delay = std::min(delay, d);
                                transition = std::min(transition, s);
                            } else {
                                delay = std::max(delay, d);
                                transition = std::max(transition, s);
                            }
                        }
                    } else if (in.m_ceff_mvs && DELAYS::is_valid(in.m_ceff_mvs->m_driver_resistance.get(mm, wave))) {
                        net.get_net_mvs_response(delay, transition, *in.m_ceff_mvs, moded_caps, mm, wave);
                    } else if (m_propagation_memo) {
                        // Just the formula's results are remembered, because they follow from the
                        // key; the other ways also depend on waveforms or driver values that the
                        // key does not hold.
                        DCALC_PROPAGATION_MEMO::NET_KEY key;
                        key.m_net = pin->m_net_id;
                        key.m_source = source.get_int_data();
                        key.m_destination = destination.get_int_data();
                        key.m_corner = c;
                        key.m_slot = static_cast<std::int32_t>(mm) * 2 + static_cast<std::int32_t>(wave);
                        // The bit pattern makes the match exact: two transitions that differ in
                        // the last bit have separate entries, and no rounding enters.
                        key.m_itt = std::bit_cast<std::uint32_t>(itt);
                        if (!m_propagation_memo->find_net(key, delay, transition)) {
                            net.get_net_delay_and_transition(delay, transition, itt, mm, wave);
                            m_propagation_memo->store_net(key, delay, transition);
                        }
                    } else {
                        net.get_net_delay_and_transition(delay, transition, itt, mm, wave);
                    }
                } catch (const DCALC_WAVEFORM_UNREACHED& e) {
                    dcalc_waveform_arc_failed(
                        ZOLTRA::fmt_sprintf("the net arc from %s to %s of block %s", get_pin_inst_str(source).c_str(),
                                            get_pin_inst_str(destination).c_str(), get_ip_type().cname()),
                        e, true);
                }
            }
        }
        out.m_delay = net_delay;
        out.m_out_transition = net_transition;

        const bool detailed = parms.m_detailed && in.m_detailed_graph.m_graph;
        if (detailed) {
            // The new graph begins at the end of the incoming path and holds just the net step for
            // now. The earlier steps are put in front after the scaling below, which therefore
            // does not touch them.
            start_graph_at_end_of(pt, in.m_detailed_graph, c);
            push_detailed_arc_info(net_info(pin->m_pin_inst_id, net_delay, net_transition), pt, parms, c);
        }
        if (const DCALC_TIMING_MODIFIER_COLLECTION* db = get_modifiers(c)) {
            for (const DCALC_TIMING_MODIFIER* m : db->m_wire_scale_modifiers) pt.modify_delays(m, c);
            for (const DCALC_TIMING_MODIFIER* m : m_modifiers[ci].m_wire_scale_modifiers) pt.modify_delays(m, c);
        }
        // The arrival is added after the scaling, which must act on the wire alone: arrival 1.00,
        // net 0.10 and a factor of 1.2 give 1.12, not 1.32.
        out.m_delay += in.m_delay;
        check_finite_arc("net", source, destination, out, &in);
        if (ccs_receiver) {
            // Merges into what earlier points left at this pin, so the entry covers all points
            // that came through here; a new entry starts from default values.
            m_corners[ci]
                .m_net_transition_times.insert_impl(pin->m_pin_inst_id, TRANSITIONS())
                .first->second.union_data(out.m_out_transition);
        }
        if (detailed) out.m_detailed_graph.prepend_paths(in.m_detailed_graph);
    }

    DCALC_TIMING_POINT& target = stored_point();
    target.m_net_boundary_pin = -1;
    // in_pt may be this very element, so its corners must not be read after the move. The path
    // fields were copied from it unchanged, which leaves just the mark and the corners to write.
    target.m_corners = std::move(pt.m_corners);
}
