// Timing points of a timing netlist: the input transition times kept per pin
// and corner, the start point of a path at a pin, the default transitions of
// block kinds, and the merge of equal points.
#include "ddb/dcalc/dcalc_timing_netlist_points.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"

namespace {

// Keeps a table of input transition times by pin for each corner and builds path start points from
// it. update_input_transition_times feeds the results of propagated points into the tables;
// initialize_timing reads them back and turns to modifiers and defaults where no usable value is
// stored. The setters differ in how they treat an existing entry: unite, replace or fill gaps.
// Merging is independent of the tables: it sorts points by a key so that equal ones become
// neighbours, then folds each run into one point.
constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_netlist";

MEM_INITIALIZER s_mem_initializer("DCALC");

// Read once when the library is loaded.
const bool s_set_default_transition_time = cfg_is_on("dcalc_set_default_transition_time", false);
// This value and the next are in picoseconds and count only while s_set_default_transition_time is
// on; they then replace the tables of all block kinds.
const int s_default_max_slew_in_ps = cfg_get_int_value("dcalc_set_default_max_slew_in_ps", 80);
const int s_default_min_slew_in_ps = cfg_get_int_value("dcalc_set_default_min_slew_in_ps", 10);
const bool s_force_top_level_input_slews_to_default =
    cfg_is_on("dcalc_force_set_top_level_input_slews_to_default", false);
const bool s_enable_slew_cap_debug = cfg_is_on("dcalc_enable_slew_cap_debug", false);

const char* const SPINE_TOP_IP_TYPE = "spine_top_cc_tap_cs_bf_0";

const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>& default_table_of(const DCALC_TIMING_MODULES* model) {
    const DCALC_BCM_TYPE_TRAITS& traits = model->get_bcm_traits();
    // The first match wins, so the order of these tests matters: a block with both the clock P2C
    // and the ESRAM trait gets the P2C table.
    if (traits.has_trait(DCALC_TRAIT_CLOCK_P2C_BLOCK)) return P2C_TRANSITION_TIMES;
    if (model->get_sw_atom_type() == SPINE_TOP_IP_TYPE) return SPINE_TOP_TRANSITION_TIMES;
    if (traits.has_trait(DCALC_TRAIT_UIB) || traits.has_trait(DCALC_TRAIT_ESRAM)) return ESRAMUIB_TRANSITION_TIMES;
    if (traits.has_trait(DCALC_TRAIT_UFI)) return UFI_TRANSITION_TIMES;
    if (traits.has_trait(DCALC_TRAIT_BR_IO)) return BR_IO_TRANSITION_TIMES;
    return DEFAULT_TRANSITION_TIMES;
}

// Checks, constraints and pulses: their transitions are not a pin's input.
bool is_check_type(std::uint8_t type) {
    switch (type) {
        case DCALC_TIMING_TYPE_SETUP_HOLD:
        case DCALC_TIMING_TYPE_RECOVERY_REMOVAL:
        case DCALC_TIMING_TYPE_MINIMUM_PERIOD:
        case DCALC_TIMING_TYPE_MIN_PULSE_WIDTH:
        case DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH:
        case DCALC_TIMING_TYPE_LOW_PULSE_WIDTH:
            return true;
        default:
            return false;
    }
}

auto order_key(const DCALC_TIMING_POINT& p) {
    using T = TAPI_TIMING_EDGE_TRANSITIONS;
    const TAPI_TIMING_EDGE_TRANSITIONS& t = p.m_path_transitions;
    // Points that compare equal must also get equal keys, because the merge looks only at runs of
    // neighbours; a field added to the equality test belongs here too. The signed cast sorts type
    // values from 128 up before the small ones.
    return std::make_tuple(p.m_src_pin.get_int_data(), static_cast<std::int8_t>(p.m_path_timing_type), t.has(T::RR),
                           t.has(T::RF), t.has(T::FR), t.has(T::FF), p.m_net_boundary_pin, p.m_prev_logic_pin);
}

}  // namespace

// ================================================================ free helpers
float dcalc_get_default_transition_time(DCALC_WAVEFORM_TYPE_ENUM wave, DCALC_MIN_MAX_ENUM min_max,
                                        const DCALC_TIMING_MODULES* model) {
    if (s_set_default_transition_time) {
        // Picoseconds become nanoseconds: the fallback settings 80 and 10 give 0.08 for the
        // maximum and 0.01 for the minimum, the same for rise and fall. The model is not consulted
        // on this path.
        return static_cast<float>(min_max == DCALC_MAX ? s_default_max_slew_in_ps : s_default_min_slew_in_ps) * 0.001f;
    }
    return default_table_of(model).get(min_max, wave);
}

bool dcalc_timing_point_less(const DCALC_TIMING_POINT& a, const DCALC_TIMING_POINT& b) {
    return order_key(a) < order_key(b);
}

void dcalc_merge_timing_points(std::vector<DCALC_TIMING_POINT>& points) {
    if (points.size() < 2) return;
    // std::sort does not keep the order of equal points, so which of them becomes the
    // representative is not fixed.
    std::sort(points.begin(), points.end(), dcalc_timing_point_less);
    std::size_t representative = 0;
    bool any_merged = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        // The corner records lie apart in the pool: the next ones are
        // fetched while this one is merged.
        if (i + 2 < points.size()) __builtin_prefetch(points[i + 2].m_corners.begin());
        // The comparison is with the representative, not the element just before, whose source pin
        // may already be cleared. Sorted points A A A B fold items 1 and 2 into item 0, then item
        // 3 becomes the new representative.
        if (points[i] == points[representative]) {
            points[representative].union_data(points[i]);
            // An invalid source pin is the mark for removal, so points must arrive with valid
            // pins. Erasing after the loop keeps the indexes steady and moves the survivors once.
            points[i].m_src_pin = DCALC_PORT_ID();
            any_merged = true;
        } else {
            representative = i;
        }
    }
    if (!any_merged) return;
    std::erase_if(points, [](const DCALC_TIMING_POINT& p) { return !p.m_src_pin.is_valid(); });
}

// ================================================================ input transition times
bool DCALC_TIMING_NETLIST_IMPL::get_input_transition_times(DCALC_PORT_ID pin, TRANSITION_DATA& out, int icorner) const {
    const PIN_MAP<TRANSITION_DATA>& table = m_corners[static_cast<std::size_t>(icorner)].m_input_transition_times;
    const auto it = table.find(pin);
    // On a miss the caller's data is left untouched; initialize_timing relies on this when it
    // ignores the result.
    if (it == table.end()) return false;
    out = it->second;
    return true;
}

void DCALC_TIMING_NETLIST_IMPL::set_input_transition_times(DCALC_PORT_ID pin, const TRANSITION_DATA& value,
                                                           int icorner) {
    const auto [it, inserted] =
        m_corners[static_cast<std::size_t>(icorner)].m_input_transition_times.insert_impl(pin, value);
    // A second value for the same pin is united with the first, so several paths reaching a pin
    // all contribute.
    if (!inserted) it->second.union_data(value);
}

void DCALC_TIMING_NETLIST_IMPL::force_set_input_transition_times(DCALC_PORT_ID pin, const TRANSITION_DATA& value,
                                                                 int icorner) {
    const auto [it, inserted] =
        m_corners[static_cast<std::size_t>(icorner)].m_input_transition_times.insert_impl(pin, value);
    // Unlike set_input_transition_times, this drops whatever was gathered for the pin before.
    if (!inserted) it->second = value;
}

void DCALC_TIMING_NETLIST_IMPL::update_invalid_transition_times(DCALC_PORT_ID pin, const TRANSITION_DATA& value,
                                                                int icorner) {
    const auto [it, inserted] =
        m_corners[static_cast<std::size_t>(icorner)].m_input_transition_times.insert_impl(pin, value);
    // A pin without an entry takes the whole value and needs no gap filling, so no debug message
    // is given for it.
    if (inserted) return;
    bool filled = false;
    for (int i = 0; i < 4; ++i) {
        // Slots are judged one by one: if only the minimum fall time is invalid, that one is taken
        // from value and the other three stay.
        if (!TRANSITION_DATA::is_valid(it->second[i])) {
            it->second[i] = value[i];
            filled = true;
        }
    }
    if (filled && s_enable_slew_cap_debug) {
        std::string name;
        get_debug_port_name(name, pin);
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s",
                        ("Expected to find a non-default slew but couldn't, port: " + name +
                         " ip: " + m_timing_modules->get_sw_atom_type() + " uid: " + m_uid + "\n")
                            .c_str());
    }
}

void DCALC_TIMING_NETLIST_IMPL::update_input_transition_times(DCALC_PORT_ID pin, const DCALC_TIMING_POINT& pt) {
    if (is_check_type(pt.m_path_timing_type)) return;
    // Only corners present in both the point and the netlist are visited, so neither array is
    // indexed past its end.
    const std::size_t corners = std::min<std::size_t>(pt.m_corners.size(), m_corners.size());
    for (std::size_t c = 0; c < corners; ++c) {
        const DCALC_TIMING_POINT::CORNER_INFO& record = pt.m_corners[c];
        set_input_transition_times(pin, record.m_out_transition, static_cast<int>(c));
        if (record.m_waveforms) {
            DCALC_WAVEFORM& stored = m_corners[c].m_output_waveforms.insert_impl(pin, DCALC_WAVEFORM()).first->second;
            // Waveforms are replaced, not united: the last point to reach the pin decides them,
            // while the transition times above gather over all points.
            stored.m_waveforms = record.m_waveforms->m_waveforms;
        }
    }
}

// ================================================================ start points
void DCALC_TIMING_NETLIST_IMPL::initialize_timing(const DCALC_TIMING_PIN_HANDLE* pin,
                                                  PIN_MAP<std::vector<DCALC_TIMING_POINT>>& points,
                                                  DCALC_DETAILED_TIMING_PARMS& parms, DCALC_TIMING_POINT* out) {
    // Propagation makes the pool when it starts; a start point made outside
    // it gets one of the netlist's corner count.
    if (!m_timing_point_pool) m_timing_point_pool = std::make_unique<DCALC_TIMING_POINT::POOL>(ncorners());
    const DCALC_PORT_ID port = pin->m_pin_inst_id;
    DCALC_TIMING_POINT pt(port, m_timing_point_pool.get(), 0.0f);
    pt.m_net_boundary_pin = port.get_int_data();
    pt.m_prev_logic_pin = -1;
    pt.m_path_timing_type = DCALC_TIMING_POINT::INVALID_TIMING_TYPE;
    // RR and FF mean the edge at the start pin is passed on unchanged.
    pt.m_path_transitions.set_bits(TAPI_TIMING_EDGE_TRANSITIONS::RR | TAPI_TIMING_EDGE_TRANSITIONS::FF);

    const bool top_level_io = pin->is_top_level_io_pin(m_timing_modules);
    for (int c = 0; c < ncorners(); ++c) {
        TRANSITION_DATA stored;
        // A modifier is looked up only when the table has no entry for the pin; stored times take
        // precedence and are used unmodified.
        const DCALC_TIMING_MODIFIER* modifier =
            get_input_transition_times(port, stored, c) ? nullptr : get_transition_time_modifier(port, c);
        if (top_level_io) {
            TRANSITION_DATA defaults;
            for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
                for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
                    defaults.get(mm, rf) = dcalc_get_default_transition_time(rf, mm, m_timing_modules);
                }
            }
            // Without a modifier the defaults only fill gaps in the pin's entry. With one they
            // stay out of the table, unless forcing is on, which replaces the entry even if valid
            // times were stored.
            if (modifier == nullptr || s_force_top_level_input_slews_to_default) {
                update_invalid_transition_times(port, defaults, c);
                if (s_force_top_level_input_slews_to_default) force_set_input_transition_times(port, defaults, c);
            }
        }
        TRANSITION_DATA transitions;
        get_input_transition_times(port, transitions, c);
        // The modifier works on a local copy, so the adjusted times reach the point but not the
        // table.
        if (modifier != nullptr) modifier->modify_transitions(transitions);
        for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
            for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
                DCALC_TRANSITION_TIME_NS& value = transitions.get(mm, rf);
                // This is the last fallback for any pin, top level or not, and works per value.
                // The default goes into the point only, so the table entry still shows the gap.
                if (!TRANSITION_DATA::is_valid(value)) {
                    if (s_enable_slew_cap_debug) {
                        std::string name;
                        get_debug_port_name(name, port);
                        msg_vdebug_impl(MSG_D_LEVEL_2, "%s",
                                        ("Expected to find a non-default slew but couldn't, port: " + name +
                                         " ip: " + m_timing_modules->get_sw_atom_type() + " uid: " + m_uid + "\n")
                                            .c_str());
                    }
                    value = dcalc_get_default_transition_time(rf, mm, m_timing_modules);
                }
                // The test follows the fallback, so it sees the value the point will carry,
                // including a default.
                if (enable_strict_timing_checks() && value < DCALC_TRANSITION_TIME_NS(0.0f)) {
                    MSG_INTERNAL_ERROR::report(
                        "pin_transition_times(min_max, rise_fall) >= DCALC_TRANSITION_TIME_NS(0.0f)", "DCALC", UNIT,
                        __LINE__);
                }
            }
        }
        pt.m_corners[static_cast<std::size_t>(c)].m_out_transition = transitions;
    }
    // This has to come after the corner loop, whose transition times it copies into the nodes, and
    // before the point is moved away.
    initialize_detailed_timing(pt, parms);
    if (out != nullptr) {
        *out = std::move(pt);
    } else {
        // An existing list for the port is extended, so repeated calls add further start points.
        // When out is given, points is left alone.
        points.insert_impl(port, std::vector<DCALC_TIMING_POINT>()).first->second.push_back(std::move(pt));
    }
}
