// What clients set and read at the pins of a timing netlist, per corner:
// input slews, output loads and PI models, propagated slews and output
// waveforms; and the drop of every instance's resolved edge data.
//
// Client values are ordered maximum rise, maximum fall, minimum rise,
// minimum fall; slews in ns (copied as they are), loads in farads (pF inside,
// x 1e12 in and x 1e-12 out).
#include <cstdio>
#include <string>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/msg/msg_read_error.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

// Stores client slews, loads and PI models in the tables of a corner, and reads slews, loads and
// waveforms back. The setters overwrite an earlier value for the same key, and the pin checks come
// before anything is stored. Readers differ when there is no entry: get_slew fails the command,
// get_output_cap returns false, and get_output_waveform leaves its output alone. The methods index
// m_corners directly, so the caller must pass an existing corner number.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// A load of 2e-14 F is held as 0.02 pF, and PF_TO_FARADS takes it back.
constexpr float FARADS_TO_PF = 1e12f;
constexpr float PF_TO_FARADS = 1e-12f;

// A pin without info counts as no output, and an inout pin counts as one.
bool is_output_direction(const DCALC_TIMING_PIN_INFO* info) {
    return info != nullptr && (info->m_pin_type == DCALC_PIN_TYPE_OUTPUT || info->m_pin_type == DCALC_PIN_TYPE_INOUT);
}

}  // namespace

// ================================================================ slews
bool DCALC_TIMING_NETLIST_IMPL::set_slew(const DCALC_PORT_ID& port, const TDB_SLEW& slew, int icorner) {
    // Equal values pass; only a minimum above its maximum is refused, for example min_rise 0.08
    // with max_rise 0.05. The test runs first, so a refused slew changes no table.
    if (slew.min_rise > slew.max_rise || slew.min_fall > slew.max_fall) {
        // Large enough for four floats of any size: %f needs at most 47 characters for each, 188
        // in all, and the labels add 46.
        char values[256];
        std::snprintf(values, sizeof(values), "MAX_RISE: %f, MIN_RISE: %f, MAX_FALL: %f, MIN_FALL: %f",
                      static_cast<double>(slew.max_rise), static_cast<double>(slew.min_rise),
                      static_cast<double>(slew.max_fall), static_cast<double>(slew.min_fall));
        DCALC_FAIL("SUPPLIED SLEW RATES FOR PORT: " + get_dcalc_port_name(port) +
                   " DO NOT SATISFY MAX AND MIN CONDITIONS: " + values);
    }
    TRANSITION_DATA data;
    // Fills both entries of one transition. A maximum of 0.08 with a minimum of 0.03 is stored as
    // those two values; a maximum of 0.05 without a valid minimum gives 0.05 for both. Without a
    // valid maximum the entries stay as TRANSITION_DATA's constructor left them.
    const auto fill = [&data](DCALC_WAVEFORM_TYPE_ENUM rf, float max, float min) {
        if (!TRANSITION_DATA::is_valid(max)) return;  // with a valid minimum, refused above
        if (TRANSITION_DATA::is_valid(min)) {
            data.get(DCALC_MIN, rf) = min < max ? min : max;
            data.get(DCALC_MAX, rf) = min < max ? max : min;
        } else {
            data.get(DCALC_MIN, rf) = max;
            data.get(DCALC_MAX, rf) = max;
        }
    };
    fill(DCALC_RISE, slew.max_rise, slew.min_rise);
    fill(DCALC_FALL, slew.max_fall, slew.min_fall);

    if (!m_timing_modules->pin_exists(port)) DCALC_FAIL("pin_exists(id)");
    const DCALC_PORT_ID physical = m_timing_modules->get_pin_instance(port)->m_physical_pin_id;
    // When the port stands for a different physical pin that is a top level input, that pin gets
    // the same times. An invalid id, or one equal to the port, is skipped, so the port is not set
    // twice.
    if (physical.is_valid() && !(physical == port)) {
        if (!m_timing_modules->pin_exists(physical)) DCALC_FAIL("pin_exists(id)");
        if (m_timing_modules->get_pin_instance(physical)->is_top_level_input_pin(m_timing_modules)) {
            force_set_input_transition_times(physical, data, icorner);
        }
    }
    force_set_input_transition_times(port, data, icorner);
    const auto [it, inserted] = m_corners[static_cast<std::size_t>(icorner)].m_slews.insert_impl(port, data);
    // insert_impl leaves an existing entry as it is, so a repeated set must overwrite it by hand.
    // This table keeps the client's own values; get_slew reads m_input_transition_times instead.
    if (!inserted) it->second = data;
    return true;
}

bool DCALC_TIMING_NETLIST_IMPL::get_slew(const DCALC_PORT_ID& port, TDB_SLEW& out, int icorner) const {
    if (!port.is_valid()) DCALC_FAIL("port_id.is_valid()");
    const PIN_MAP<TRANSITION_DATA>& table = m_corners[static_cast<std::size_t>(icorner)].m_input_transition_times;
    const auto it = table.find(port);
    // A pin that no annotation reached (a query before annotate_timing, or
    // a pin no path of the netlist leads to) fails the command that asked.
    if (it == table.end()) {
        // The dump comes before the failure is raised, so the netlist's state is in the debug
        // output when the command ends.
        dump_netlist_to_debug();
        msg_read_failed("PORT " + get_dcalc_port_name(port) + " (PIN_INST_STR: " + get_pin_inst_str(port) +
                        ") DOES NOT HAVE ANY TRANSITION TIME PROPAGATED (FAILING INST: " + m_uid +
                        "): annotate_timing of the netlist propagates the transitions to the pins its paths reach, "
                        "and set_input_slew sets an input's");
    }
    out.max_rise = it->second.get(DCALC_MAX, DCALC_RISE);
    out.max_fall = it->second.get(DCALC_MAX, DCALC_FALL);
    out.min_rise = it->second.get(DCALC_MIN, DCALC_RISE);
    out.min_fall = it->second.get(DCALC_MIN, DCALC_FALL);
    return true;
}

bool DCALC_TIMING_NETLIST_IMPL::set_input_slew(const DCALC_PORT_ID& port, const TDB_SLEW& slew, int icorner) {
    // The trait lifts the restriction to top level pins, so internal pins can be given a slew too.
    if (is_top_level_io_pin(port) || has_bcm_trait(DCALC_TRAIT_ALLOW_SLEW_ASSIGNMENT_ON_INTERNAL_PINS)) {
        return set_slew(port, slew, icorner);
    }
    // There is no return after this, so the function relies on DCALC_FAIL not coming back.
    DCALC_FAIL("SUPPLIED PORT " + get_dcalc_port_name(port) + " IS NOT A TOP LEVEL INPUT PIN");
}

bool DCALC_TIMING_NETLIST_IMPL::get_output_slew(const DCALC_PORT_ID& port, TDB_SLEW& out, int icorner) const {
    if (!port.is_valid()) DCALC_FAIL("port_id.is_valid()");
    // The same condition as in set_input_slew. The value comes from the same table as any other
    // slew, so the pin must have been reached by propagation or get_slew fails.
    if (is_top_level_io_pin(port) || has_bcm_trait(DCALC_TRAIT_ALLOW_SLEW_ASSIGNMENT_ON_INTERNAL_PINS)) {
        return get_slew(port, out, icorner);
    }
    DCALC_FAIL("SUPPLIED PORT " + get_dcalc_port_name(port) + " IS NOT A TOP LEVEL OUTPUT PIN");
}

// ================================================================ loads and PI models
void DCALC_TIMING_NETLIST_IMPL::set_output_cap(const DCALC_PORT_ID& port, const TDB_CAP& cap, int icorner) {
    if (!port.is_valid()) DCALC_FAIL("pin_inst_id.is_valid()");
    const DCALC_TIMING_PIN_HANDLE* pin = get_pin_instance(port);
    // A load needs a top level pin that drives outward, unless the trait admits the pin whatever
    // its level or direction. The pin's info is looked up only once the pin is known to be top
    // level.
    if (!((is_top_level_io_pin(port) && is_output_direction(pin->get_info(m_timing_modules))) ||
          has_bcm_trait(DCALC_TRAIT_ADD_ADDITIONAL_PIN_CAP_FOR_INTERNAL_PINS))) {
        DCALC_FAIL(
            "(is_top_level_io_pin(pin_inst_id) && pin->get_info(m_timing_modules)->is_output()) || "
            "has_bcm_trait(DCALC_TRAIT_ADD_ADDITIONAL_PIN_CAP_FOR_INTERNAL_PINS)");
    }
    CAPACITANCE_DATA data;
    data.get(DCALC_MAX, DCALC_RISE) = cap.max_rise * FARADS_TO_PF;
    data.get(DCALC_MAX, DCALC_FALL) = cap.max_fall * FARADS_TO_PF;
    data.get(DCALC_MIN, DCALC_RISE) = cap.min_rise * FARADS_TO_PF;
    data.get(DCALC_MIN, DCALC_FALL) = cap.min_fall * FARADS_TO_PF;
    set_additional_pin_cap(port, data, icorner);
}

void DCALC_TIMING_NETLIST_IMPL::set_additional_pin_cap(DCALC_PORT_ID port, CAPACITANCE_DATA& cap, int icorner) {
    const auto [it, inserted] =
        m_corners[static_cast<std::size_t>(icorner)].m_output_caps.insert_impl(port.get_int_data(), cap);
    // A second load on the same pin replaces the first; the two are not summed.
    if (!inserted) it->second = cap;
}

bool DCALC_TIMING_NETLIST_IMPL::get_output_cap(const DCALC_PORT_ID& port, TDB_CAP& out, int icorner) const {
    if (!port.is_valid()) DCALC_FAIL("pin_inst_id.is_valid()");
    const auto& table = m_corners[static_cast<std::size_t>(icorner)].m_output_caps;
    const auto it = table.find(port.get_int_data());
    // No load was set for this pin and corner. `out` is left untouched, so callers must look at
    // the result before using it.
    if (it == table.end()) return false;
    out.max_rise = it->second.get(DCALC_MAX, DCALC_RISE) * PF_TO_FARADS;
    out.max_fall = it->second.get(DCALC_MAX, DCALC_FALL) * PF_TO_FARADS;
    out.min_rise = it->second.get(DCALC_MIN, DCALC_RISE) * PF_TO_FARADS;
    out.min_fall = it->second.get(DCALC_MIN, DCALC_FALL) * PF_TO_FARADS;
    return true;
}

void DCALC_TIMING_NETLIST_IMPL::set_output_pi_model(const DCALC_PORT_ID& port, const KSPC_PI_MODEL_PAIR& pi_models,
                                                    int icorner) {
    // The model is filed under the pin's net, not the pin, so ports on one net share a single
    // entry and the last one set wins. The port must resolve to a pin, since the pointer is used
    // directly.
    const int net = get_pin_instance(port)->m_net_id;
    const auto [it, inserted] =
        m_corners[static_cast<std::size_t>(icorner)].m_output_pi_models.insert_impl(net, pi_models);
    if (!inserted) it->second = pi_models;
}

// ================================================================ waveforms and edge data
void DCALC_TIMING_NETLIST_IMPL::get_output_waveform(const DCALC_PORT_ID& port, DCALC_WAVEFORM& out, int icorner) const {
    const PIN_MAP<DCALC_WAVEFORM>& table = m_corners[static_cast<std::size_t>(icorner)].m_output_waveforms;
    const auto it = table.find(port);
    // Only m_waveforms is copied. Without an entry `out` keeps its contents and nothing reports
    // this, so a caller who must tell the difference should pass in an empty object.
    if (it != table.end()) out.m_waveforms = it->second.m_waveforms;
}

void DCALC_TIMING_NETLIST_IMPL::reset_all_edge_data() {
    // Each config is reset in place, so the container keeps its size and positions in it stay
    // valid.
    for (DCALC_INSTANCE_CONFIG& config : m_instance_configs) config.reset();
}
