// Net capacitance of a timing netlist: which pins are current-source (CCS)
// receivers and the receiver capacitances they present, the moded
// capacitances of a net's pins, the per-corner cache of a driver's Elmore
// values and PI models, and the effective capacitance a driver sees, with
// the loads clients hung on output ports and the share of parallel drivers.
//
// Values inside are pF (capacitances), ns and kOhm; the client's TDB_CAP and
// KSPC_PI_MODEL_PAIR are farads and ohms, converted here.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_memo.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_read_error.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

// Works out the capacitance that a driver pin has to charge at a given input transition and
// corner. get_arc_effective_net_cap answers through a memo and get_input_cap answers in farads;
// both can reach get_effective_net_cap, which picks a load model for the net, adds port loads and
// then divides among parallel drivers. The pin capacitances behind those models come from
// get_net_moded_caps, which configures an instance before is_pin_ccs_receiver memoizes an answer
// for its pin. Receiver tables are read at the transitions and loads stored from the previous
// pass, so results depend on that stored state. The per-corner caches are filled from const
// methods.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Read whenever the settings change.
CFG_INI_BOOL s_enable_ccs_receiver("dcalc_enable_ccs_receiver", true);
CFG_INI_BOOL s_debug_ccs("dcalc_debug_ccs", false);
// Read once when the library is loaded.
const bool s_enable_moded_caps = cfg_is_on("dcalc_enable_moded_caps", true);
const bool s_moded_caps_debug_info = cfg_is_on("dcalc_moded_caps_debug_info", false);
const bool s_enable_ceff_division = cfg_is_on("dcalc_enable_ceff_division_for_parallel_buffers", true);
const bool s_enable_ceff_division_in_wyvernel =
    cfg_is_on("dcalc_enable_ceff_division_for_parallel_buffers_in_wyvernel", false);
const bool s_debug_ceff_division = cfg_is_on("dcalc_debug_ceff_division_for_parallel_buffers", false);
const bool s_disable_adding_caps_to_output_pins = cfg_is_on("dcalc_disable_adding_caps_to_output_pins", false);
const bool s_enable_slew_cap_debug = cfg_is_on("dcalc_enable_slew_cap_debug", false);

using CAPACITANCE_DATA = DCALC_TIMING_NETLIST_IMPL::CAPACITANCE_DATA;
using TRANSITION_DATA = DCALC_TIMING_NETLIST_IMPL::TRANSITION_DATA;

constexpr float FARADS_TO_PF = 1e12f;
constexpr float PF_TO_FARADS = 1e-12f;
constexpr float OHMS_TO_KOHM = 0.001f;

// Whether the data holds an entry of the component (entries are sorted by
// component, so the search stops at a larger one).
bool has_component(const DCALC_TIMING_DELAY_DATA& data, DCALC_DELAY_COMPONENT_ENUM comp) {
    for (const DCALC_TIMING_DELAY_DATA::ENTRY& entry : data.m_delays) {
        if (entry.first.comp == comp) return true;
        if (entry.first.comp > comp) return false;
    }
    return false;
}

// A bidirectional pin counts as an input because it can receive as well as drive. A pin without
// info counts as no input, so callers may pass the result of get_info unchecked.
bool is_input_direction(const DCALC_TIMING_PIN_INFO* info) {
    return info != nullptr && (info->m_pin_type == DCALC_PIN_TYPE_INPUT || info->m_pin_type == DCALC_PIN_TYPE_INOUT);
}

// The receiver capacitance of component `component` from an arc's tables,
// looked up at the input transitions `itt` and loads `ceff`; unset where the
// tables give nothing.
CAPACITANCE_DATA get_receiver_cap(const DCALC_TIMING_EDGE_DATA* arc, const TRANSITION_DATA& itt,
                                  const CAPACITANCE_DATA& ceff, DCALC_DELAY_COMPONENT_ENUM component) {
    // The four values start unset and are looked up one by one, the minimum rise at the minimum
    // rise transition and load and so on. An invalid table result leaves its slot unset, which
    // callers detect with all_transitions_are_valid.
    CAPACITANCE_DATA result;
    for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
        for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MAX, DCALC_MIN}) {
            const float value = arc->get(rf).get_reduced_data(component, mm, itt.get(mm, rf), ceff.get(mm, rf), rf);
            if (CAPACITANCE_DATA::is_valid(value)) result.get(mm, rf) = value;
        }
    }
    return result;
}

// The comparison has no tolerance: a load of 1e-9 pF already counts as present. One value other
// than zero among the four is enough to answer false.
bool is_exactly_zero(const CAPACITANCE_DATA& data) {
    for (int i = 0; i < 4; ++i) {
        if (data[i] != 0.0f) return false;
    }
    return true;
}

// Multiplies every set value by `factor`; unset values stay unset.
void scale_set_values(CAPACITANCE_DATA& data, float factor) {
    // Skipping unset values matters because arithmetic on the marker for "unset" could turn it
    // into a number that looks valid.
    for (int i = 0; i < 4; ++i) {
        if (CAPACITANCE_DATA::is_valid(data[i])) data[i] *= factor;
    }
}

}  // namespace

// ================================================================ receivers
bool DCALC_TIMING_NETLIST_IMPL::is_pin_ccs_receiver(DCALC_PORT_ID pin, int icorner) const {
    // The setting is tested before the memo is touched, so switching the feature off stores no
    // false answers that would survive switching it on again.
    if (!s_enable_ccs_receiver.get()) return false;
    PIN_MAP<bool>& memo = m_corners[static_cast<std::size_t>(icorner)].m_ccs_receiver_pins;
    // The answer is kept per corner and pin. A false answer is remembered just like a true one, so
    // the instance of the pin should be configured before the first query; otherwise its pin table
    // is still empty and the pin stays a plain one in the memo.
    const auto found = memo.find(pin);
    if (found != memo.end()) return found->second;

    const DCALC_TIMING_PIN_HANDLE* handle = get_pin_instance(pin);
    bool result = false;
    // The walk covers the pin's enabled fanout arcs and stops at the first one with a first
    // receiver capacitance in either waveform. Advancing the iterator can itself configure
    // instances. The null test is needed because an enabled arc may have no data in this corner.
    for (DCALC_MODED_EDGE_ITERATOR it(*handle, this, false); !it.at_end() && !result; ++it) {
        const DCALC_TIMING_EDGE_DATA* data = get_edge_data(it.get_relative_handle(), icorner);
        result = data != nullptr && (has_component(data->get(DCALC_RISE), DELAY_COMPONENT_RECEIVER_CAP1) ||
                                     has_component(data->get(DCALC_FALL), DELAY_COMPONENT_RECEIVER_CAP1));
    }
    // A pin whose arcs carry no receiver tables can still have tables of its own. The size test
    // covers an instance without resolved corners, and a null table entry does not make the pin a
    // receiver.
    if (!result && handle->m_block_inst_id.is_valid()) {
        const DCALC_INSTANCE_CONFIG& config = config_of(handle->m_block_inst_id);
        if (static_cast<std::size_t>(icorner) < config.m_corners.size()) {
            const auto& table = config.m_corners[static_cast<std::size_t>(icorner)].m_pin_to_pin_ccs;
            const auto entry = table.find(handle->m_pin_id);
            result = entry != table.end() && entry->second != nullptr;
        }
    }
    // The memo is searched afresh here instead of reusing the earlier iterator, since the arc walk
    // between the two can run configuration code. If an entry has appeared meanwhile, it is
    // overwritten with the result just computed.
    const auto [it, inserted] = memo.insert_impl(pin, result);
    if (!inserted) it->second = result;
    return result;
}

DCALC_TIMING_NETLIST_IMPL::CAPACITANCE_DATA DCALC_TIMING_NETLIST_IMPL::get_receiver_capacitance(DCALC_PORT_ID pin,
                                                                                                int icorner,
                                                                                                int second) const {
    // Current-source receivers have two capacitances per lookup; a nonzero `second` selects the
    // second one. The rest of the method is the same for both.
    const DCALC_DELAY_COMPONENT_ENUM component =
        second != 0 ? DELAY_COMPONENT_RECEIVER_CAP2 : DELAY_COMPONENT_RECEIVER_CAP1;
    const CORNER_INFO& corner = m_corners[static_cast<std::size_t>(icorner)];
    CAPACITANCE_DATA result;

    // The receiver capacitance depends on the transition at the pin, which in turn depends on the
    // net's load. The loop is broken by using the transition of the previous pass, or the default
    // transition when the pin has none stored.
    TRANSITION_DATA itt = DEFAULT_TRANSITION_TIMES;
    const auto previous = corner.m_prev_pass_transition_times.find(pin);
    if (previous != corner.m_prev_pass_transition_times.end()) itt = previous->second;

    // Edge-based: the tables of the pin's arcs, at the load each arc's far
    // pin saw; the last arc with both waveforms wins.
    const DCALC_TIMING_PIN_HANDLE* handle = get_pin_instance(pin);
    for (DCALC_MODED_EDGE_ITERATOR it(*handle, this, false); !it.at_end(); ++it) {
        const DCALC_TIMING_EDGE_DATA* data = get_edge_data(it.get_relative_handle(), icorner);
        // Both waveforms must have the component here, whereas is_pin_ccs_receiver accepts one. An
        // arc with a single waveform is passed over, and the pin's own tables get their turn
        // below.
        if (data == nullptr || !has_component(data->get(DCALC_RISE), component) ||
            !has_component(data->get(DCALC_FALL), component)) {
            continue;
        }
        const DCALC_TIMING_PIN_HANDLE& far = it.get_pin();
        CAPACITANCE_DATA ceff;
        // The load of the far pin is also taken from the previous pass. Without a stored value the
        // capacitance of the far pin's net stands in, which needs no effective-capacitance
        // calculation and so cannot recurse into this method through one.
        const auto load = corner.m_prev_pass_pin_caps.find(far.m_pin_inst_id);
        if (load != corner.m_prev_pass_pin_caps.end()) {
            ceff = load->second;
        } else {
            corner.m_per_corner_modules->get_net_cap(far.m_net_id, ceff);
        }
        // This is an assignment, not a merge: a later qualifying arc replaces the values of an
        // earlier one, including values it leaves unset itself.
        result = get_receiver_cap(data, itt, ceff, component);
        if (s_debug_ccs.get()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "ccs edge-based receiver itt=%s ceff=%s %s -> %s", itt.to_string().c_str(),
                            ceff.to_string().c_str(), handle->get_instance_str(m_timing_modules).c_str(),
                            far.get_instance_str(m_timing_modules).c_str());
        }
    }

    // Pin-based: the pin's own tables when the arcs left a value unset.
    if (!result.all_transitions_are_valid() && handle->m_block_inst_id.is_valid()) {
        const DCALC_INSTANCE_CONFIG& config = config_of(handle->m_block_inst_id);
        if (static_cast<std::size_t>(icorner) < config.m_corners.size()) {
            const auto& table = config.m_corners[static_cast<std::size_t>(icorner)].m_pin_to_pin_ccs;
            const auto entry = table.find(handle->m_pin_id);
            if (entry != table.end() && entry->second != nullptr) {
                // The pin's table replaces the whole result, not just the missing values, so the
                // four numbers come from one source. An unset load is passed, as the lookup here
                // belongs to the pin and not to an arc with a far end.
                result = get_receiver_cap(entry->second, itt, CAPACITANCE_DATA(), component);
                if (s_debug_ccs.get()) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "ccs pin-based receiver %s itt=%s -> %s",
                                    handle->get_pin_inst_str(m_timing_modules).c_str(), itt.to_string().c_str(),
                                    result.to_string().c_str());
                }
            }
        }
    }
    return result;
}

// Appends (pin, capacitance) pairs to `out` without clearing it and returns whether a
// current-source receiver was among them. Callers use that answer to decide whether a second run
// with `second` set to 1 is worthwhile, because plain pins give the same values in both runs.
bool DCALC_TIMING_NETLIST_IMPL::get_net_moded_caps(const std::int32_t& net, DCALC_PIN_CAPS& out, int icorner,
                                                   int second) const {
    const DCALC_PER_CORNER_TIMING_MODULES* per_corner =
        m_corners[static_cast<std::size_t>(icorner)].m_per_corner_modules;
    bool any_ccs = false;
    // Marks where this call's entries start, so the debug listing at the end leaves out what the
    // caller already had in `out`.
    const std::size_t first_new = out.size();
    for (const std::int32_t p : per_corner->get_endpoint_pins_connected_to_net(net)) {
        const DCALC_PORT_ID pin(p);
        const DCALC_TIMING_PIN_HANDLE* handle = get_pin_instance(pin);
        // Configuration has to come before is_pin_ccs_receiver: that method reads the resolved
        // tables and memoizes what it finds. The m_resolved test avoids asking the lazy callback
        // again for an instance that is done.
        if (handle->m_block_inst_id.is_valid() && !config_of(handle->m_block_inst_id).m_resolved) {
            configure_instance(handle->m_block_inst_id);
        }
        CAPACITANCE_DATA cap;
        if (is_pin_ccs_receiver(pin, icorner)) {
            cap = get_receiver_capacitance(pin, icorner, second);
            // A pin reported as a receiver must deliver four valid values at this point. There is
            // no fallback to a plain pin capacitance, as that would mix two load models on one
            // net.
            if (!cap.all_transitions_are_valid()) DCALC_FAIL("moded_cap.all_transitions_are_valid()");
            // A receiver table read past its breakpoints (a transition far
            // beyond them, as a very resistive net gives) can come out below
            // 0 pF: no load a circuit has, and the command that annotates fails.
            for (int k = 0; k < 4; ++k) {
                // The test lets finite values from zero upward pass and catches NaN, infinities
                // and negatives; NaN is caught because isfinite is false for it.
                if (std::isfinite(cap[k]) && cap[k] >= 0.0f) continue;
                msg_read_failed(ZOLTRA::fmt_sprintf(
                    "the receiver capacitance of the current-source receiver %s on net #%d of block %s comes out at "
                    "%g pF at its input transition, no load a circuit has: its receiver_capacitance tables, read past "
                    "their breakpoints at that transition, give it (the net's parasitics or the library's tables "
                    "hold numbers far from a circuit's)",
                    get_pin_inst_str(pin).c_str(), net, get_ip_type().cname(), static_cast<double>(cap[k])));
            }
            out.emplace_back(p, cap);
            any_ccs = true;
            // Receivers are finished here; the moded and plain capacitance lookups below are for
            // the other pins.
            continue;
        }
        bool found = false;
        // A moded capacitance resolved for the instance's configuration takes precedence over the
        // pin's general one. Pins outside an instance, corners without data and pins missing from
        // the table all leave `found` false and use get_pin_cap.
        if (s_enable_moded_caps && handle->m_block_inst_id.is_valid()) {
            const DCALC_INSTANCE_CONFIG& config = config_of(handle->m_block_inst_id);
            if (static_cast<std::size_t>(icorner) < config.m_corners.size()) {
                const auto& table = config.m_corners[static_cast<std::size_t>(icorner)].m_pin_to_moded_cap;
                const auto entry = table.find(handle->m_pin_id);
                if (entry != table.end()) {
                    cap = entry->second;
                    found = true;
                }
            }
        }
        if (!found) {
            if (s_moded_caps_debug_info && handle->is_liberty_pin(m_timing_modules) &&
                is_input_direction(handle->get_info(m_timing_modules))) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "MODED CAP DEBUG: Could not find a moded cap for pin %s",
                                handle->get_instance_str(m_timing_modules).c_str());
            }
            per_corner->get_pin_cap(pin, cap);
        }
        // A pin with even one unset value is left out of the list, so whoever adds up the list
        // works with complete sets of four.
        if (cap.all_transitions_are_valid()) out.emplace_back(p, cap);
    }
    if (s_moded_caps_debug_info) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "MODED CAP DEBUG: net id: %d", net);
        for (std::size_t i = first_new; i < out.size(); ++i) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "MODED CAP DEBUG:     pin: %s, cap:%s",
                            get_pin_inst_str(DCALC_PORT_ID(out[i].first)).c_str(), out[i].second.to_string().c_str());
        }
    }
    return any_ccs;
}

// ================================================================ Elmore and PI-model cache
DCALC_TIMING_NETLIST_IMPL::PI_MODELS_CACHE& DCALC_TIMING_NETLIST_IMPL::get_or_create_elmore_pi_models_cache(
    DCALC_PORT_ID driver, std::int32_t net_id, int icorner) const {
    // Returns the cached models of a driver, computing them on the first call. The result holds
    // one entry for a net without current-source receivers and two for a net with them, one per
    // receiver capacitance. The cache key is the driver alone, so `net_id` must be the net of that
    // driver.
    PIN_MAP<PI_MODELS_CACHE>& cache = m_corners[static_cast<std::size_t>(icorner)].m_elmore_pi_models_cache;
    {
        const auto found = cache.find(driver);
        // An empty entry counts as absent, so clearing an entry in place is enough to have it
        // computed again.
        if (found != cache.end() && !found->second.empty()) return found->second;
    }
    const DCALC_TIMING_NET_MANAGER& manager = get_net_manager(icorner);
    if (!manager.is_valid_net_id(net_id)) DCALC_FAIL("is_valid_net_id(net_id)");
    const DCALC_TIMING_NET& net = manager.m_nets[static_cast<std::size_t>(net_id)];

    // Computed aside and filed at the end: the moded-cap walk may configure
    // instances, and nothing it reaches may see a half-made entry.
    // Each entry has the shape of the net's own Elmore matrix, receiver
    // offset included: nets with a current-source receiver (and nets with
    // several driver-only pins) keep every endpoint as a receiver from 0, and
    // the moments and the Elmore look-ups index entries as they index the net.
    PI_MODELS_CACHE values;
    const int drivers = net.get_num_driver_pins();
    const auto receivers = static_cast<std::uint32_t>(net.get_num_receiver_pins());
    // The column at which receivers start comes from the net's template when it has one. Otherwise
    // receivers follow the drivers, so with two drivers the first receiver is column 2.
    const std::int32_t offset = net.m_template ? net.m_template->m_elmore_values.m_dst_offset : drivers;
    // Round 0 uses the first receiver capacitance and round 1 the second. The moment calculation
    // is repeated in full because other pin capacitances give other PI models.
    for (int k = 0; k < 2; ++k) {
        values.emplace_back();
        DCALC_NET_PI_MODEL_ELMORE_VALUES& entry = values.back();
        // The entry must have its final shape before calculate_moments_irice gets it; the two
        // checks after the call make sure that neither table is left empty.
        entry.reset(drivers, receivers, offset);
        DCALC_PIN_CAPS moded;
        const bool any_ccs = get_net_moded_caps(net_id, moded, icorner, k);
        net.calculate_moments_irice(net_id, driver.get_int_data(), moded, entry);
        if (entry.m_elmore_values.empty()) DCALC_FAIL("!values[iccs_cap].m_elmore_values.empty()");
        if (entry.m_pi_model_params.empty()) DCALC_FAIL("!values[iccs_cap].m_pi_model_params.empty()");
        // Without a current-source receiver the second round would repeat the first, so the single
        // entry is kept and later averaging divides by one.
        if (!any_ccs) break;
    }
    // The insertion returns the existing slot if an empty one is already there, and the move then
    // fills it. The reference handed back points into the cache, not to a copy.
    PI_MODELS_CACHE& filed = cache.insert_impl(driver, PI_MODELS_CACHE()).first->second;
    filed = std::move(values);
    return filed;
}

// ================================================================ effective capacitance
void DCALC_TIMING_NETLIST_IMPL::get_effective_net_cap(const DCALC_TIMING_PIN_HANDLE* driver, const TRANSITION_DATA& itt,
                                                      const DCALC_TIMING_EDGE_DATA* arc, CDB_UNATENESS_ENUM unateness,
                                                      CAPACITANCE_DATA& ceff,
                                                      TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS>& mvs,
                                                      int icorner) const {
    // The result is built in three ordered steps: the load of the net, the loads at its ports, and
    // the share of parallel drivers. The order matters, as the port step may test the net's load
    // for zero and the division applies to the sum of the first two.
    const CORNER_INFO& corner = m_corners[static_cast<std::size_t>(icorner)];
    const DCALC_PER_CORNER_TIMING_MODULES* per_corner = corner.m_per_corner_modules;
    const DCALC_PORT_ID pin = driver->m_pin_inst_id;
    // An internal Liberty pin has its own pin capacitance as its complete load. It returns before
    // the port loads and the division, which therefore do not apply to it.
    if (driver->is_internal_liberty_pin(m_timing_modules)) {
        per_corner->get_pin_cap(pin, ceff);
        return;
    }
    const std::int32_t net_id = driver->m_net_id;
    const DCALC_TIMING_NET_MANAGER& manager = get_net_manager(icorner);
    if (!manager.is_valid_net_id(net_id)) DCALC_FAIL("is_valid_net_id(net_id)");
    const DCALC_TIMING_NET& net = manager.m_nets[static_cast<std::size_t>(net_id)];

    // The load of the net itself.
    std::string lumped_note;
    // A PI model supplied by the client for the net outranks everything computed from parasitics.
    const auto client_pi = corner.m_output_pi_models.find(net_id);
    if (client_pi != corner.m_output_pi_models.end()) {
        const KSPC_PI_MODEL_PAIR& pair = client_pi->second;
        const PI_MODEL rise(pair.rise.c1 * FARADS_TO_PF, pair.rise.c2 * FARADS_TO_PF, pair.rise.r * OHMS_TO_KOHM);
        const PI_MODEL fall(pair.fall.c1 * FARADS_TO_PF, pair.fall.c2 * FARADS_TO_PF, pair.fall.r * OHMS_TO_KOHM);
        DCALC_PI_MODEL_DATA pi;
        // The client's pair distinguishes rise and fall but not minimum and maximum, so each model
        // fills both slots of its transition.
        pi.get(DCALC_MIN, DCALC_RISE) = rise;
        pi.get(DCALC_MAX, DCALC_RISE) = rise;
        pi.get(DCALC_MIN, DCALC_FALL) = fall;
        pi.get(DCALC_MAX, DCALC_FALL) = fall;
        // Here `false` is passed where the computed models pass m_capacitance_mode, so that mode
        // has no influence on a client's model.
        net.get_effective_net_cap(pin, itt, arc, unateness, &pi, ceff, mvs, false, m_timing_modules, &lumped_note);
    } else if (per_corner->build_runtime_pi_model(net_id)) {
        // The driver's position among the net's endpoints also selects its PI model in a cache
        // entry. If the pin is third in the list, d is 2 and entry.m_pi_model_params[2] is read;
        // both checks guard that correspondence.
        const auto position = std::find(net.m_endpoint_pins.begin(), net.m_endpoint_pins.end(), pin.get_int_data());
        if (position == net.m_endpoint_pins.end()) DCALC_FAIL("iter != m_endpoint_pins.end()");
        const auto d = static_cast<std::size_t>(position - net.m_endpoint_pins.begin());
        const PI_MODELS_CACHE& entries = get_or_create_elmore_pi_models_cache(pin, net_id, icorner);
        // The sum has to start from real zeros, because `ceff` is an output argument that may hold
        // values from the caller.
        ceff = ZERO_CAPACITANCE;
        for (const DCALC_NET_PI_MODEL_ELMORE_VALUES& entry : entries) {
            if (d >= entry.m_pi_model_params.size()) DCALC_FAIL("driver < m_pi_model_params.size()");
            CAPACITANCE_DATA one;
            net.get_effective_net_cap(pin, itt, arc, unateness, &entry.m_pi_model_params[d], one, mvs,
                                      m_capacitance_mode, m_timing_modules, &lumped_note);
            ceff += one;
        }
        // Turns the sum into the mean over the receiver capacitances. With two entries giving
        // 0.010 and 0.014 pF the sum of 0.024 becomes 0.012 pF; with one entry the factor is 1 and
        // nothing changes.
        scale_set_values(ceff, 1.0f / static_cast<float>(entries.size()));
    } else {
        const auto& endpoints = net.m_endpoint_pins;
        // One moded endpoint is enough to leave the net's own calculation, which is not given the
        // capacitances that depend on the mode.
        const bool moded = std::any_of(endpoints.begin(), endpoints.end(), [per_corner](std::int32_t p) {
            return per_corner->is_pin_moded(DCALC_PORT_ID(p));
        });
        if (moded) {
            // The load is a plain sum of wire and pin capacitance. Wire of 0.005 pF with pins of
            // 0.002 and 0.003 pF gives 0.010 pF. The transition and the arc play no part, and
            // `mvs` is left as the caller passed it.
            per_corner->get_total_wire_cap(net_id, ceff);
            DCALC_PIN_CAPS caps;
            get_net_moded_caps(net_id, caps, icorner, 0);
            for (const auto& [p, cap] : caps) ceff += cap;
        } else {
            // The null PI model leaves the net to work from its own data.
            net.get_effective_net_cap(pin, itt, arc, unateness, nullptr, ceff, mvs, m_capacitance_mode,
                                      m_timing_modules, &lumped_note);
        }
    }
    // The note stays empty unless get_effective_net_cap of the net wrote one, so the branch that
    // sums moded capacitances raises no warning.
    if (!lumped_note.empty()) warn_lumped_load(pin, net_id, net, lumped_note);
    if (s_moded_caps_debug_info) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "MODED CAP DEBUG: total ceff seen on pin %s: %s",
                        driver->get_instance_str(m_timing_modules).c_str(), ceff.to_string().c_str());
    }

    // Loads that clients hung on the net's ports, or the family's default
    // load on each output port when they hung none.
    if (!m_is_wyvernel) {
        // With this trait a client load counts on whichever endpoint it was hung; without it, on
        // top-level output pins alone.
        const bool internal_caps = has_bcm_trait(DCALC_TRAIT_ADD_ADDITIONAL_PIN_CAP_FOR_INTERNAL_PINS);
        const KTL_SMALL_VECTOR<std::int32_t>& endpoints = get_endpoint_pins_connected_to_net(net_id, icorner);
        bool found = false;
        for (const std::int32_t p : endpoints) {
            const auto load = corner.m_output_caps.find(p);
            if (load == corner.m_output_caps.end()) continue;
            if (internal_caps) {
                // The test looks at `ceff` as it stands at this moment, not just at the net's own
                // load. Starting from zero with client loads of 0.01 and 0.02 pF, the first is
                // added and the second is then skipped.
                if (m_ignore_external_cap_when_internal_cap_is_found && !is_exactly_zero(ceff)) {
                    continue;
                }
                ceff += load->second;
                found = true;
            } else {
                if (get_pin_instance(DCALC_PORT_ID(p))->is_top_level_output_pin(m_timing_modules)) {
                    ceff += load->second;
                    // Set even if the client's load is 0 pF, so an explicit zero also keeps the
                    // default load away.
                    found = true;
                }
            }
        }
        // The default is a choice for the whole net. If one of two output ports has a client load,
        // the other port gets no default; if neither has one, the default is added once per port.
        if (!found && !internal_caps && !s_disable_adding_caps_to_output_pins) {
            for (const std::int32_t p : endpoints) {
                const DCALC_PORT_ID port(p);
                if (!get_pin_instance(port)->is_top_level_output_pin(m_timing_modules)) continue;
                if (s_enable_slew_cap_debug) {
                    std::string name;
                    get_debug_port_name(name, port);
                    msg_vdebug_impl(MSG_D_LEVEL_2, "%s",
                                    ("Expected to find a non-default cap but couldn't, port: " + name +
                                     " ip: " + m_timing_modules->get_sw_atom_type() + " uid: " + m_uid + "\n")
                                        .c_str());
                }
                ceff += per_corner->get_default_output_capacitance(m_timing_modules->get_family());
            }
        }
    }

    // A driver that shares its load with parallel drivers takes its share.
    if (s_enable_ceff_division && (s_enable_ceff_division_in_wyvernel || !m_is_wyvernel)) {
        const auto divider = m_parallel_driver_counts.find(pin);
        if (divider != m_parallel_driver_counts.end()) {
            const unsigned n = divider->second;
            // A count of zero must stop here, since the factor below would become infinite.
            if (n == 0) DCALC_FAIL("ceff_divider > 0");
            if (s_debug_ceff_division) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "Ceff of Pin: %s is being divided by %d",
                                driver->get_pin_inst_str(m_timing_modules).c_str(), static_cast<int>(n));
                msg_vdebug_impl(MSG_D_LEVEL_2, "\tCeff Before: %s", ceff.to_string().c_str());
            }
            // Port loads are already in the sum and so are shared as well. A net load of 0.020 pF
            // plus a port load of 0.010 pF with three parallel drivers leaves 0.010 pF for this
            // one.
            scale_set_values(ceff, 1.0f / static_cast<float>(n));
            if (s_debug_ceff_division) msg_vdebug_impl(MSG_D_LEVEL_2, "\tCeff After: %s", ceff.to_string().c_str());
        }
    }
}

// Posts the warning at most once per driver for the set's lifetime. The corner is not part of the
// key, so the note of whichever corner comes first is the one reported.
void DCALC_TIMING_NETLIST_IMPL::warn_lumped_load(DCALC_PORT_ID driver, std::int32_t net_id, const DCALC_TIMING_NET& net,
                                                 const std::string& note) const {
    if (!m_lumped_load_drivers.insert(driver).second) return;
    // The net by its pins (the model keeps no net names), the first few.
    constexpr std::size_t SHOWN = 4;
    std::string pins;
    for (std::size_t i = 0; i < net.m_endpoint_pins.size() && i < SHOWN; ++i) {
        pins += (i == 0 ? "" : ", ") + get_pin_inst_str(DCALC_PORT_ID(net.m_endpoint_pins[i]));
    }
    if (net.m_endpoint_pins.size() > SHOWN) {
        pins += ZOLTRA::fmt_sprintf(" and %zu more", net.m_endpoint_pins.size() - SHOWN);
    }
    msg_post(MSG_DCALC::W::CEFF_LUMPED_LOAD(get_pin_inst_str(driver),
                                            ZOLTRA::fmt_sprintf("net %d of the pins %s", net_id, pins.c_str()),
                                            get_ip_type().cname(), note),
             nullptr);
}

// The outputs are reset first, so a path that sets no `mvs`, such as an internal Liberty pin,
// returns an empty pointer and not the one of the caller's previous arc.
void DCALC_TIMING_NETLIST_IMPL::get_arc_effective_net_cap(const DCALC_TIMING_PIN_HANDLE* driver,
                                                          const TRANSITION_DATA& itt, const DCALC_TIMING_EDGE_DATA* arc,
                                                          CDB_UNATENESS_ENUM unateness, CAPACITANCE_DATA& ceff,
                                                          TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS>& mvs,
                                                          int icorner) {
    ceff = CAPACITANCE_DATA(0.0f);
    mvs.reset();
    // The debug messages of the computation are printed for every call.
    const bool memo = m_propagation_memo && !s_moded_caps_debug_info && !s_debug_ceff_division &&
                      !s_enable_slew_cap_debug && !s_debug_ccs.get();
    if (!memo) {
        get_effective_net_cap(driver, itt, arc, unateness, ceff, mvs, icorner);
        return;
    }
    // The key holds the pin, corner, arc address, unateness and transition. Client loads, client
    // PI models, parallel-driver counts and the previous pass's values also shape the result but
    // are not in the key, so stored values hold just as long as those stay unchanged.
    const DCALC_PROPAGATION_MEMO::CEFF_KEY key = DCALC_PROPAGATION_MEMO::ceff_key(
        driver->m_pin_inst_id.get_int_data(), icorner, arc, static_cast<int>(unateness), itt);
    if (const DCALC_PROPAGATION_MEMO::CEFF_VALUE* hit = m_propagation_memo->find_ceff(key)) {
        ceff = hit->m_ceff;
        mvs = hit->m_mvs;
        return;
    }
    get_effective_net_cap(driver, itt, arc, unateness, ceff, mvs, icorner);
    // Capacitance and `mvs` are stored together, so a hit restores both outputs of one
    // computation.
    m_propagation_memo->store_ceff(key, ceff, mvs);
}

// Gives the load behind an input port in farads. The port has to be a top-level input or
// bidirectional pin unless the trait for internal pins is present, and other pins end in a
// failure.
void DCALC_TIMING_NETLIST_IMPL::get_input_cap(const DCALC_PORT_ID& port, TDB_CAP& out, int icorner) const {
    if (!port.is_valid()) DCALC_FAIL("pin_inst_id.is_valid()");
    const DCALC_TIMING_PIN_HANDLE* pin = get_pin_instance(port);
    const bool internal_caps = has_bcm_trait(DCALC_TRAIT_ADD_ADDITIONAL_PIN_CAP_FOR_INTERNAL_PINS);
    if (!((is_top_level_io_pin(port) && is_input_direction(pin->get_info(m_timing_modules))) || internal_caps)) {
        DCALC_FAIL(
            "is_top_level_io_pin(pin_inst_id) && pin->get_info(m_timing_modules)->is_input() || "
            "has_bcm_trait(DCALC_TRAIT_ADD_ADDITIONAL_PIN_CAP_FOR_INTERNAL_PINS)");
    }
    const DCALC_PER_CORNER_TIMING_MODULES* per_corner =
        m_corners[static_cast<std::size_t>(icorner)].m_per_corner_modules;
    CAPACITANCE_DATA cap;
    // A top-level input pin counts as driving because, seen from inside the netlist, it is the
    // source of its net.
    const bool drives = pin->is_signal_driver(m_timing_modules) || pin->is_top_level_input_pin(m_timing_modules);
    TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS> mvs;
    // An effective capacitance needs both wire RC data and a driving pin. With no arc or real
    // transition at hand, a default transition, a null arc and unateness 0 are used, and the call
    // bypasses the memo.
    if (per_corner->has_wire_rc_info(pin->m_net_id) && drives) {
        get_effective_net_cap(pin, CEFF_DEFAULT_TRANSITION_TIMES, nullptr, CDB_UNATENESS_ENUM(0), cap, mvs, icorner);
    } else if (internal_caps && !drives) {
        // A pin that does not drive is replaced by its physical pin, whose load is then computed
        // in the same way.
        get_effective_net_cap(get_pin_instance(pin->m_physical_pin_id), CEFF_DEFAULT_TRANSITION_TIMES, nullptr,
                              CDB_UNATENESS_ENUM(0), cap, mvs, icorner);
    } else {
        per_corner->get_net_cap(pin->m_net_id, cap);
    }
    // Back to the client's unit: 0.004 pF is returned as 4e-15 F.
    out.max_rise = cap.get(DCALC_MAX, DCALC_RISE) * PF_TO_FARADS;
    out.max_fall = cap.get(DCALC_MAX, DCALC_FALL) * PF_TO_FARADS;
    out.min_rise = cap.get(DCALC_MIN, DCALC_RISE) * PF_TO_FARADS;
    out.min_fall = cap.get(DCALC_MIN, DCALC_FALL) * PF_TO_FARADS;
}
