// Detailed timing paths of a timing netlist: the nodes and arcs that every
// step of a path (a start point, a cell arc, a net) adds to a timing point's
// detailed graph when detailed timing is asked for, and the per-arc record
// of the shared delay dump.
//
// A node carries the pin's name, its instance's module and mode, and per
// transition (maximum rise, maximum fall, minimum rise, minimum fall) the
// transition time, the load and the driver resistance; an arc carries the
// step's delays in seconds in the slots its transitions select.
#include <cstdio>
#include <string>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/mem/mem_initializer.h"

namespace {

// Turns one DCALC_DETAILED_TIMING_INFO into a graph node and an arc and hands them to the timing
// point, one corner at a time. initialize_detailed_timing seeds the first node of a path and
// push_detailed_arc_info adds each later step; both fill the node through set_detailed_node_info
// and return at once unless parms asks for detail. Delays pass through transition_slot, which
// picks their place in the arc's array. parms also carries a cache of mode names between calls.
// The text dump stands apart from the graph and runs under the file's lock.
MEM_INITIALIZER s_mem_initializer("DCALC");

constexpr float SECONDS_PER_NS = 1e-9f;

using T = TAPI_TIMING_EDGE_TRANSITIONS;
using DELAYS = TAPI_TIMING_EDGE_DELAYS;

// Clocked and constraint arcs: the arc's transitions name the clock edge.
bool is_clocked_or_constraint(std::uint8_t type) {
    // The answer decides how transition_slot reads the edge flags: true means the first letter is
    // the clock edge and the output wave picks the second, false means the flags tell whether the
    // arc inverts.
    switch (type) {
        case DCALC_TIMING_TYPE_TCO:
        case DCALC_TIMING_TYPE_CLEAR:
        case DCALC_TIMING_TYPE_PRESET:
        case DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH:
        case DCALC_TIMING_TYPE_LOW_PULSE_WIDTH:
        case DCALC_TIMING_TYPE_SETUP_HOLD:
        case DCALC_TIMING_TYPE_RECOVERY_REMOVAL:
            return true;
        default:
            return false;
    }
}

const char* arc_label(std::uint8_t type) {
    switch (type) {
        case DCALC_TIMING_TYPE_TCO:
        case DCALC_TIMING_TYPE_CLEAR:
        case DCALC_TIMING_TYPE_PRESET:
            return "TCO";
        case DCALC_TIMING_TYPE_NET_RC:
        case DCALC_TIMING_POINT::INVALID_TIMING_TYPE:
            return "NET_RC";
        case DCALC_TIMING_TYPE_SETUP_HOLD:
        case DCALC_TIMING_TYPE_RECOVERY_REMOVAL:
        case DCALC_TIMING_TYPE_MINIMUM_PERIOD:
        case DCALC_TIMING_TYPE_MIN_PULSE_WIDTH:
            return "CONSTRAINT";
        // Any type without a case above is labelled COMB, so a new constraint or clocked type
        // needs its own case to be told apart.
        default:
            return "COMB";
    }
}

// The slot (0 RR, 1 RF, 2 FR, 3 FF) an output waveform's delay goes to.
int transition_slot(std::uint8_t type, TAPI_TIMING_EDGE_TRANSITIONS transitions, DCALC_WAVEFORM_TYPE_ENUM wave) {
    const bool rise = wave == DCALC_RISE;
    if (is_clocked_or_constraint(type)) {
        // With neither RR nor RF present the clock edge is taken as falling, which also covers an
        // empty set. A TCO arc with FR and FF gives slot 2 for a rising output and 3 for a falling
        // one.
        const bool falling_clock = !transitions.has(T::RR) && !transitions.has(T::RF);
        if (falling_clock) return rise ? 2 : 3;
        return rise ? 0 : 1;
    }
    // An arc counts as inverting only when both same-direction flags are absent and a crossing
    // flag is set. With RF and FR, a rising output comes from a falling input and takes slot 2, a
    // falling output takes slot 1. A mixed or empty set is handled as non-inverting, slots 0 and
    // 3.
    const bool negative =
        !transitions.has(T::RR) && !transitions.has(T::FF) && (transitions.has(T::RF) || transitions.has(T::FR));
    if (negative) return rise ? 2 : 1;
    return rise ? 0 : 3;
}

}  // namespace

void DCALC_TIMING_NETLIST_IMPL::set_detailed_node_info(TAPI_DETAILED_TIMING_NODE& node,
                                                       const DCALC_DETAILED_TIMING_INFO& info,
                                                       DCALC_DETAILED_TIMING_PARMS& parms) const {
    using DATA = DCALC_TIMING_DATA<float>;
    // Node order: maximum rise, maximum fall, minimum rise, minimum fall.
    static constexpr int value_index[TAPI_DETAILED_TIMING_NODE::NUM_TRANSITIONS] = {2, 3, 0, 1};
    for (int t = 0; t < TAPI_DETAILED_TIMING_NODE::NUM_TRANSITIONS; ++t) {
        TAPI_DETAILED_TIMING_TRANSITION& transition = node.m_transitions[static_cast<std::size_t>(t)];
        // The source data holds the minimum pair at 0 and 1 and the maximum pair at 2 and 3, so t
        // = 0 (maximum rise) reads k = 2 and t = 2 (minimum rise) reads k = 0.
        const int k = value_index[t];
        transition.m_transition_time_ns = info.m_transition_times[k];
        transition.m_c1_pf = info.m_capacitance[k];
        // An invalid resistance is skipped, not scaled, so m_rd keeps the value the node was
        // constructed with; a valid 0.5 becomes 500.
        if (DATA::is_valid(info.m_driver_resistance[k])) transition.m_rd = info.m_driver_resistance[k] * 1000.0f;
    }
    node.m_name = get_pin_inst_str(info.m_pin);

    const DCALC_INSTANCE_ID instance = get_pin_instance(info.m_pin)->m_block_inst_id;
    if (m_timing_modules->instance_exists(instance)) node.m_module = get_module(instance)->get_module_name();

    // The cache is keyed by instance, so the other pins and corners of the same instance reuse the
    // first lookup.
    const auto cached = parms.m_mode_names.find(instance.get_int_data());
    if (cached != parms.m_mode_names.end()) {
        node.m_mode = cached->second;
        return;
    }
    std::string mode;
    if (m_timing_modules->instance_exists(instance)) get_mode_name_for_instance(instance, mode);
    // The name is stored even when it stayed empty because the instance is unknown, so the next
    // call ends at the cache.
    parms.m_mode_names.insert_impl(instance.get_int_data(), mode);
    node.m_mode = mode;
}

void DCALC_TIMING_NETLIST_IMPL::set_detailed_delays(TAPI_TIMING_EDGE_DELAYS& out,
                                                    const DCALC_DETAILED_TIMING_INFO& info) {
    using DATA = DCALC_TIMING_DATA<DCALC_DELAY_NS>;
    for (const DCALC_WAVEFORM_TYPE_ENUM wave : {DCALC_RISE, DCALC_FALL}) {
        // The two waves get different slots, so four of the positions 0 to 7 are written and the
        // rest keep what the caller's array held.
        const int slot = transition_slot(info.m_timing_type, info.m_transitions, wave);
        for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
            const float delay = info.m_delays.get(mm, wave);
            // Minimum delays go to positions 0 to 3, maximum ones to 4 to 7. A maximum rise delay
            // of 0.25 ns on an arc with RR and FF lands in position 4 as 2.5e-10. An invalid delay
            // is copied unscaled, since scaling would change the value that marks it as invalid.
            out[static_cast<std::size_t>((mm == DCALC_MAX ? 4 : 0) + slot)] =
                DATA::is_valid(delay) ? delay * SECONDS_PER_NS : delay;
        }
    }
}

void DCALC_TIMING_NETLIST_IMPL::push_detailed_arc_info(const DCALC_DETAILED_TIMING_INFO& info, DCALC_TIMING_POINT& pt,
                                                       DCALC_DETAILED_TIMING_PARMS& parms, int icorner) const {
    if (!parms.m_detailed) return;
    TAPI_DETAILED_TIMING_ARC arc;
    arc.m_type = arc_label(info.m_timing_type);
    TAPI_DETAILED_TIMING_NODE node;
    set_detailed_node_info(node, info, parms);
    set_detailed_delays(arc.m_delays, info);
    pt.push_detailed_info(node, arc, icorner);
}

void DCALC_TIMING_NETLIST_IMPL::initialize_detailed_timing(DCALC_TIMING_POINT& pt,
                                                           DCALC_DETAILED_TIMING_PARMS& parms) const {
    if (!parms.m_detailed) return;
    // The loop stops at the smaller of the two counts, so a point with fewer corner records than
    // the netlist is not read past its end.
    for (int c = 0; c < ncorners() && static_cast<std::uint32_t>(c) < pt.m_corners.size(); ++c) {
        DCALC_DETAILED_TIMING_INFO info;
        info.m_pin = pt.m_src_pin;
        info.m_timing_type = DCALC_TIMING_POINT::INVALID_TIMING_TYPE;
        info.m_transitions = T(T::RR | T::FF);
        info.m_delays = DCALC_TIMING_DATA<DCALC_DELAY_NS>(0.0f);
        // These times come from the point itself, so its corner records must be filled before this
        // call; initialize_timing does so.
        info.m_transition_times = pt.m_corners[static_cast<std::size_t>(c)].m_out_transition;
        info.m_capacitance = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>(0.0f);
        TAPI_DETAILED_TIMING_NODE node;
        set_detailed_node_info(node, info, parms);
        pt.initialize_detailed_info(node, c, m_uid.c_str());
    }
}

void DCALC_TIMING_NETLIST_IMPL::dump_debug_information_to_file(
    DCALC_PORT_ID src, DCALC_PORT_ID dst, DCALC_MIN_MAX_ENUM min_max, DCALC_WAVEFORM_TYPE_ENUM input_wave,
    DCALC_WAVEFORM_TYPE_ENUM output_wave, TAPI_TIMING_EDGE_TRANSITIONS transitions, DCALC_TIMING_TYPE_ENUM timing_type,
    DCALC_TRANSITION_TIME_NS transition, DCALC_CAPACITANCE_PF load_or_clock_transition) const {
    const bool extrapolations = track_extrapolations();
    // Extrapolation tracking is enough by itself to write a record; without it the detailed dump
    // level is required. When both are on, the record goes to the extrapolations file alone.
    if (!extrapolations && !is_debug_dump_level_enabled(DEBUG_DUMP_LEVEL_DETAILED)) return;
    // The names first: a failing lookup must not leave the file's lock held.
    const std::string src_name = get_pin_inst_str(src);
    const std::string dst_name = get_pin_inst_str(dst);
    std::FILE* out = extrapolations ? get_dcalc_extrapolations_file_exclusive() : get_dcalc_debug_file_exclusive();
    if (out != nullptr) {
        std::fprintf(out,
                     "\n################################################START NETLIST WITH ID: %s "
                     "##############################################\n",
                     m_uid.c_str());
        std::fprintf(out, "Propogating the Delay For: %s -> %s\n", src_name.c_str(), dst_name.c_str());
        std::fputs(min_max == DCALC_MIN ? "DELAY TYPE: MIN\n" : "DELAY TYPE: MAX\n", out);
        std::fputs(input_wave == DCALC_RISE ? "INPUT WAVE TYPE: RISE\n" : "INPUT WAVE TYPE: FALL\n", out);
        std::fputs(output_wave == DCALC_RISE ? "OUTPUT WAVE TYPE: RISE\n" : "OUTPUT WAVE TYPE: FALL\n", out);
        std::fprintf(out, "TRANSITIONS: %s\n", transitions.to_string().c_str());
        std::fprintf(out, "TIMING TYPE: %s\n", get_timing_type_string(timing_type));
        std::fprintf(out, "DATA TRANSITION TIME: %e\n", static_cast<double>(transition));
        std::fprintf(out, "CAPACITANCE OR CLOCK TRANSITION_TIME: %e\n", static_cast<double>(load_or_clock_transition));
    }
    // The flag read at the start chooses both the file and its release, so the lock given back is
    // the one that was taken. The release stands outside the null test and runs on both outcomes.
    if (extrapolations) {
        release_dcalc_extrapolations_file();
    } else {
        release_dcalc_debug_file();
    }
}
