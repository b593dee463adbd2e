/*
 * Answers pin, net and parasitic queries for one timing corner and fills in the data behind them.
 * Arc values sit per module id in m_per_corner_timing_arcs, while the netlist itself is reached
 * through m_timing_modules, so create_all_per_corner_timing_arcs or one of the dummy builders has
 * to run before any query. post_process then reduces the arc data and generates the nets;
 * parasitics arrive through the add_net_* methods, which collect them in builders keyed by net
 * name. The dummy builders run the same steps with unit values in place of library and parasitic
 * input.
 */
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_per_corner_timing_modules"

namespace {

// Units named in failures that are reported under another source unit than the one defined above.
constexpr const char* NETS_UNIT = "ddb/dcalc/dcalc_bcm_timing_nets";
constexpr const char* MODULES_UNIT = "ddb/dcalc/dcalc_timing_modules";

// Rise and fall get the same value; only min and max differ. Results are in pF.
DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> load(float min, float max) {
    DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> d;
    d.get(DCALC_MIN, DCALC_RISE) = d.get(DCALC_MIN, DCALC_FALL) = min;
    d.get(DCALC_MAX, DCALC_RISE) = d.get(DCALC_MAX, DCALC_FALL) = max;
    return d;
}

// The delay and slew of every dummy arc.
const DCALC_TIMING_DELAY_FLOAT s_unit_delay(1.0f);

// Decides both which traits get_default_output_capacitance looks at and whether get_pin_cap adds
// an output load at all.
bool is_special_family(DEV_FAMILY_ENUM family) {
    const int f = static_cast<int>(family);
    return f == 15 || f == 50;
}

// Looks a module up by id. An unknown id and a known id with a null module fail with different
// messages, so callers use the result without a null test.
const DCALC_TIMING_BLOCK_INFO* checked_module(const DCALC_TIMING_MODULES* modules, int module_id) {
    const auto& table = modules->get_bcm_timing_modules();
    const auto it = table.find(module_id);
    if (it == table.end()) {
        DCALC_FAIL_IN(
            MODULES_UNIT,
            ZOLTRA::fmt_sprintf("Module %s does not exist. Did you add it as a timing module?\n",
                                DCALC_TIMING_BLOCK_ID(module_id).get_str(modules->get_string_database()).c_str()));
    }
    if (it->second == nullptr) DCALC_FAIL("info");
    return it->second;
}

}  // namespace

const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> DEFAULT_OUTPUT_CAPACITIVE_LOAD = load(0.0f, 0.01f);
const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> LAB_OUTPUT_CAPACITIVE_LOAD = load(0.0f, 0.05f);
const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> PERIPHERY_OUTPUT_CAPACITIVE_LOAD = load(0.0f, 0.1f);
// The one load here whose min is not zero: min and max are both 0.01 pF, so it adds no spread
// between the two.
const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> JD_CLOCK_IO_CAPACITIVE_LOAD = load(0.01f, 0.01f);

// ---------------------------------------------------------------- pins
const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& DCALC_PER_CORNER_TIMING_MODULES::get_default_output_capacitance(
    DEV_FAMILY_ENUM family) const {
    const DCALC_BCM_TYPE_TRAITS& traits = m_timing_modules->get_bcm_traits();
    // The order of the tests matters: a block with both traits gets the LAB load (max 0.05 pF),
    // not the periphery one (max 0.1 pF).
    if (is_special_family(family)) {
        if (traits.has_trait(DCALC_TRAIT_LAB)) return LAB_OUTPUT_CAPACITIVE_LOAD;
        if (traits.has_trait(DCALC_TRAIT_WV_PERIPHERY_BLOCK_CAPACITIVE_LOAD)) return PERIPHERY_OUTPUT_CAPACITIVE_LOAD;
        return DEFAULT_OUTPUT_CAPACITIVE_LOAD;
    }
    // get_pin_cap does not come this far, as it asks for a load only when the family is special.
    if (traits.has_trait(DCALC_TRAIT_JD_CLOCK) || traits.has_trait(DCALC_TRAIT_IO_48)) {
        return JD_CLOCK_IO_CAPACITIVE_LOAD;
    }
    return DEFAULT_OUTPUT_CAPACITIVE_LOAD;
}

// Goes from the pin to its handle, the handle's instance, the instance's block and that block's
// module id, which is the key of the arc data. The handle is handed back as well, because callers
// need its pin id to index the per-module tables.
const DCALC_PER_CORNER_TIMING_ARCS& DCALC_PER_CORNER_TIMING_MODULES::pin_arcs(
    DCALC_PORT_ID pin, const DCALC_TIMING_PIN_HANDLE*& handle) const {
    if (!m_timing_modules->pin_exists(pin)) DCALC_FAIL_IN(MODULES_UNIT, "pin_exists(id)");
    handle = m_timing_modules->get_pin_instance(pin);
    const DCALC_INSTANCE_ID instance = handle->m_block_inst_id;
    // An instance without a block has no module id to look up, so it is treated like a missing
    // instance.
    if (!m_timing_modules->instance_exists(instance) || m_timing_modules->get_instance(instance)->m_block == nullptr) {
        DCALC_FAIL_IN(MODULES_UNIT, "instance_exists(id)");
    }
    const int module_id = m_timing_modules->get_instance(instance)->m_block->get_id().get_int_data();
    const auto it = m_per_corner_timing_arcs.find(module_id);
    // The arc data of every module exists once create_all_per_corner_timing_arcs ran.
    if (it == m_per_corner_timing_arcs.end()) DCALC_FAIL("m_per_corner_timing_arcs.exists(module_id)");
    return it->second;
}

// Overwrites `cap` with the intrinsic value of the pin; a previous content is lost. A load is
// added on top only when the family is special and the pin is a top-level output or inout.
void DCALC_PER_CORNER_TIMING_MODULES::get_pin_cap(DCALC_PORT_ID pin,
                                                  DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) const {
    const DCALC_TIMING_PIN_HANDLE* handle = nullptr;
    const DCALC_PER_CORNER_TIMING_ARCS& arcs = pin_arcs(pin, handle);
    cap = arcs.get_intrinsic_pin_cap(handle->m_pin_id);
    if (!is_special_family(m_timing_modules->get_family()) || !handle->is_top_level_io_pin(m_timing_modules)) return;
    const DCALC_TIMING_PIN_INFO* info = handle->get_info(m_timing_modules);
    if (info == nullptr || (info->m_pin_type != DCALC_PIN_TYPE_OUTPUT && info->m_pin_type != DCALC_PIN_TYPE_INOUT)) {
        return;
    }
    // For a block with the LAB trait this adds 0 to the min values and 0.05 pF to the max values.
    cap += get_default_output_capacitance(m_timing_modules->get_family());
}

int DCALC_PER_CORNER_TIMING_MODULES::get_pin_moded_cap_count(DCALC_PORT_ID pin) const {
    const DCALC_TIMING_PIN_HANDLE* handle = nullptr;
    const DCALC_PER_CORNER_TIMING_ARCS& arcs = pin_arcs(pin, handle);
    const auto index = static_cast<std::size_t>(handle->m_pin_id.get_int_data());
    const auto& lists = arcs.m_moded_cap_map.m_elem_to_mode_list;
    // The list is indexed by pin id and may be shorter than the module's pin count. A negative id
    // turns into a huge unsigned index, so it also ends up as a count of 0.
    return index < lists.size() ? static_cast<int>(lists[index].size()) : 0;
}

bool DCALC_PER_CORNER_TIMING_MODULES::is_pin_moded(DCALC_PORT_ID pin) const { return get_pin_moded_cap_count(pin) > 0; }

// Looks in two places: first for receiver capacitance components in the delay data of the edges
// around the pin, in all modes registered for them, then for a mode entry of the pin itself in
// m_pin_ccs_map. The first hit ends the search.
bool DCALC_PER_CORNER_TIMING_MODULES::is_pin_ccs_receiver_in_any_mode(DCALC_PORT_ID pin) const {
    const DCALC_TIMING_PIN_HANDLE* handle = nullptr;
    const DCALC_PER_CORNER_TIMING_ARCS& arcs = pin_arcs(pin, handle);
    const DCALC_TIMING_BLOCK_INFO* module = m_timing_modules->get_instance(handle->m_block_inst_id)->m_block;
    const auto& edge_lists = module->get_timing_arcs().get_edge_data_map().m_elem_to_mode_list;
    const auto is_receiver_cap = [](const DCALC_TIMING_DELAY_DATA& data) {
        for (const auto& entry : data.m_delays) {
            if (entry.first.comp == DELAY_COMPONENT_RECEIVER_CAP1 ||
                entry.first.comp == DELAY_COMPONENT_RECEIVER_CAP2) {
                return true;
            }
        }
        return false;
    };
    for (DCALC_EDGE_ITERATOR it(*handle, m_timing_modules->get_full_graph(), m_timing_modules, false); !it.at_end();
         ++it) {
        const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge = it.get_relative_handle();
        // Edges without an instance or with a negative id have no entry in the module's edge-data
        // map. The cast on the next line relies on this test.
        if (edge.m_instance.get_int_data() == -1 || edge.m_edge_id < 0) continue;
        const auto e = static_cast<std::size_t>(edge.m_edge_id);
        if (e >= edge_lists.size()) continue;
        for (const auto& pair : edge_lists[e]) {
            // Two lookups lead to the data: the module's map turns (edge, mode) into a slot, and
            // this corner's m_index_vec turns the slot into a position in m_data_vec. For example,
            // slot 4 with m_index_vec[4] == 1 reads m_data_vec[1].
            const int slot = module->get_timing_arcs().get_edge_data_map().get_index(edge.m_edge_id, pair.mode_id);
            // The slots are numbered by the module, not by this corner, so a slot may lie beyond
            // this corner's vector. Such a slot is skipped and is not an error.
            if (slot < 0 || slot >= static_cast<int>(arcs.m_edge_data.m_index_vec.size())) continue;
            const int data = arcs.m_edge_data.m_index_vec[slot];
            if (data < 0 || data >= static_cast<int>(arcs.m_edge_data.m_data_vec.size())) continue;
            const DCALC_TIMING_EDGE_DATA& edge_data = arcs.m_edge_data.m_data_vec[data];
            if (is_receiver_cap(edge_data.m_waveforms[0]) || is_receiver_cap(edge_data.m_waveforms[1])) return true;
        }
    }
    const auto index = static_cast<std::size_t>(handle->m_pin_id.get_int_data());
    const auto& ccs_lists = arcs.m_pin_ccs_map.m_elem_to_mode_list;
    // Here a non-empty mode list is enough; the components of the data are not inspected.
    return index < ccs_lists.size() && !ccs_lists[index].empty();
}

// ---------------------------------------------------------------- nets
const DCALC_TIMING_NET& DCALC_PER_CORNER_TIMING_MODULES::checked_net(std::int32_t net) const {
    // Net ids index m_nets directly, so this check is what keeps the access below in range for the
    // net queries.
    if (!m_net_manager.is_valid_net_id(net)) DCALC_FAIL_IN(NETS_UNIT, "is_valid_net_id(net_id)");
    return m_net_manager.m_nets[net];
}

bool DCALC_PER_CORNER_TIMING_MODULES::is_net_with_moded_caps(std::int32_t net) const {
    const DCALC_TIMING_NET& n = checked_net(net);
    // A net without details counts as not moded.
    return n.m_net_details && n.m_net_details->m_is_moded_net;
}

bool DCALC_PER_CORNER_TIMING_MODULES::build_runtime_pi_model(std::int32_t net) const {
    return is_net_with_moded_caps(net) && !use_build_time_pi_models_only();
}

void DCALC_PER_CORNER_TIMING_MODULES::get_total_wire_cap(std::int32_t net,
                                                         DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) const {
    checked_net(net).get_total_wire_cap(cap);
}

void DCALC_PER_CORNER_TIMING_MODULES::get_net_cap(std::int32_t net,
                                                  DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) const {
    checked_net(net).get_net_cap(cap);
}

// The endpoint list and the template's pi-model list run in parallel: with endpoints {7, 12, 9},
// pin 12 is at position 1 and takes m_pi_model_params[1]. Asking for a pin that is not an endpoint
// of the net is an internal error.
PI_MODEL DCALC_PER_CORNER_TIMING_MODULES::get_pi_model(std::int32_t net, DCALC_PORT_ID pin, DCALC_MIN_MAX_ENUM mm,
                                                       DCALC_WAVEFORM_TYPE_ENUM rf) const {
    const DCALC_TIMING_NET& n = checked_net(net);
    const auto it = std::find(n.m_endpoint_pins.begin(), n.m_endpoint_pins.end(), pin.get_int_data());
    if (it == n.m_endpoint_pins.end()) DCALC_FAIL_IN(NETS_UNIT, "iter != m_endpoint_pins.end()");
    const auto position = static_cast<std::size_t>(it - n.m_endpoint_pins.begin());
    // Missing wire data is a normal state, unlike a wrong pin: the caller gets a model made from
    // the invalid value and has to test for it. has_wire_rc_info tells beforehand whether the net
    // has any models.
    if (n.m_template == nullptr || position >= n.m_template->m_pi_model_params.size()) {
        return PI_MODEL(DCALC_TIMING_DATA_INVALID_VALUE);
    }
    return n.m_template->m_pi_model_params[position].get(mm, rf);
}

bool DCALC_PER_CORNER_TIMING_MODULES::has_wire_rc_info(std::int32_t net) const {
    const DCALC_TIMING_NET& n = checked_net(net);
    return n.m_template != nullptr && !n.m_template->m_pi_model_params.empty();
}

const KTL_SMALL_VECTOR<std::int32_t>& DCALC_PER_CORNER_TIMING_MODULES::get_endpoint_pins_connected_to_net(
    std::int32_t net) const {
    return checked_net(net).m_endpoint_pins;
}

// Compares the pins each net has in the netlist with those its builder received through
// add_net_internal_connection. It prints nothing unless the report is enabled and post_process has
// created the second net manager.
void DCALC_PER_CORNER_TIMING_MODULES::report_all_conn_nets_count(bool verbose) const {
    if (!is_parasitic_report_enabled() || !m_conn_net_manager) return;
    m_conn_net_manager->report_conn_annotated_parasitics(this);
    int count = 0;
    for (const auto& [net_name, builder] : m_conn_net_manager->m_net_builders) {
        const std::int32_t net_id = builder.get_net_id();
        // A builder whose nodes never matched a netlist pin has no valid net to compare with, so
        // it is left out of the count.
        if (!m_net_manager.is_valid_net_id(net_id)) continue;
        const DCALC_TIMING_NET& net = m_net_manager.m_nets[net_id];
        if (!net.m_net_details) DCALC_FAIL_IN(NETS_UNIT, "m_net_details");
        const auto& verilog = net.m_net_details->m_pins;
        const auto& spef = builder.get_pin_pairs();
        // Only the numbers of pins are compared: 3 against 3 passes without a look at the names, 3
        // against 2 counts as partial.
        if (verilog.size() == spef.size()) continue;
        // Counted before the verbose test, so the summary line shows the same number in both
        // settings.
        ++count;
        if (!verbose) continue;
        std::printf("--- Net %s is partially annotated, verilog pins: %lu, spef_pins: %lu\n", net_name.c_str(),
                    static_cast<unsigned long>(verilog.size()), static_cast<unsigned long>(spef.size()));
        for (const auto& [pin, node] : verilog) {
            const std::string name = m_timing_modules->get_pin_inst_str(DCALC_PORT_ID(pin));
            bool found = false;
            for (const auto& [spef_pin, spef_node] : spef) {
                // Pins are matched by full instance name. The inner scan runs over the whole list
                // for each netlist pin, a cost paid only for partial nets in verbose mode.
                found = found || m_timing_modules->get_pin_inst_str(DCALC_PORT_ID(spef_pin)) == name;
            }
            if (!found) std::printf("Pin missing from SPEF: %s\n", name.c_str());
        }
        std::printf("-----\n");
    }
    std::printf("(SPEF *CONN section) Partially annotated nets: %d\n", count);
}

// ---------------------------------------------------------------- model-wide
void DCALC_PER_CORNER_TIMING_MODULES::create_all_per_corner_timing_arcs(DCALC_TIMING_MODULES* modules) {
    // Stored even when no entry is added, since the other methods reach the netlist through this
    // pointer.
    m_timing_modules = modules;
    for (const auto& [module_id, module] : modules->get_bcm_timing_modules()) {
        // Existing entries are kept, which lets post_process call this again after arc data has
        // been filled in. The inserted object is empty, so copying it leaves no value with two
        // owners.
        if (m_per_corner_timing_arcs.find(module_id) == m_per_corner_timing_arcs.end()) {
            m_per_corner_timing_arcs.insert_impl(module_id, DCALC_PER_CORNER_TIMING_ARCS());
        }
    }
}

// Needs m_timing_modules to be set. The arc data of all modules is reduced and indexed before
// generate_nets is handed this object.
void DCALC_PER_CORNER_TIMING_MODULES::post_process() {
    create_all_per_corner_timing_arcs(m_timing_modules);
    for (auto& [module_id, arcs] : m_per_corner_timing_arcs) {
        const DCALC_TIMING_BLOCK_INFO* module = checked_module(m_timing_modules, module_id);
        arcs.reduce_entry_edge_data();
        arcs.setup_mode_to_data_index_mapping(module->get_timing_arcs());
    }
    m_net_manager.generate_nets(m_timing_modules, this);
    if (is_parasitic_report_enabled()) {
        // A second manager holds the connections of the report, apart from the nets used for
        // timing. Each call replaces it, so connections have to be added after this step.
        m_conn_net_manager = std::make_unique<DCALC_TIMING_NET_MANAGER>();
        m_conn_net_manager->generate_nets(m_timing_modules, this);
    }
}

// Gives each edge that is not a net RC edge a delay and a slew of 1.0 for rise and fall, all in
// the single mode "mode0". The slots are registered in the module's own map, so the modules change
// too, not just this corner.
void DCALC_PER_CORNER_TIMING_MODULES::build_dummy_arcs() {
    for (const auto& [module_id, module] : m_timing_modules->get_bcm_timing_modules()) {
        DCALC_PER_CORNER_TIMING_ARCS& arcs = m_per_corner_timing_arcs[module_id];
        DCALC_TIMING_ARCS& timing_arcs = module->get_timing_arcs();
        // Must come before the get_mode_id call below, which looks this name up.
        timing_arcs.register_attribute_settings("mode0", {});
        const DCALC_TIMING_EDGE_MANAGER& edges = module->get_edge_manager();
        for (DCALC_TIMING_EDGE_ID e = 0; e < edges.get_num_edges(); ++e) {
            if (edges.get_edge_info(e).m_timing_type == DCALC_TIMING_TYPE_NET_RC) continue;
            const int mode = timing_arcs.get_mode_id("mode0");
            const int slot = timing_arcs.get_edge_data_map().register_index(e, mode);
            for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
                for (const DCALC_DELAY_COMPONENT_ENUM comp : {DELAY_COMPONENT_DELAY, DELAY_COMPONENT_SLEW}) {
                    // The arc data keeps a copy or an equal held value, so the static object is
                    // never among the values its destructor deletes.
                    arcs.set_templated_delay_data(arcs.m_edge_data, slot, &s_unit_delay, rf, {comp, true, true});
                }
            }
            for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
                KTL_BOOL_VECTOR& bits = timing_arcs.get_edge_data_transition(rf);
                // The bit vector grows on demand, with new bits false: for slot 5 and a size of 3
                // it becomes 6 long, and then bit 5 is set. Without the growth the set would fall
                // outside the vector.
                if (bits.size() < static_cast<std::uint32_t>(slot) + 1) bits.resize(slot + 1, false);
                bits.set(slot);
            }
        }
    }
}

// Stops after the arcs: no post-processing is run and no nets are generated.
void DCALC_PER_CORNER_TIMING_MODULES::build_dummy_arcs_only(DCALC_TIMING_MODULES* modules) {
    create_all_per_corner_timing_arcs(modules);
    build_dummy_arcs();
}

namespace {
void fully_connect_nets(const DCALC_TIMING_MODULES* modules, DCALC_PER_CORNER_TIMING_MODULES* pcm);
}

void DCALC_PER_CORNER_TIMING_MODULES::build_dummy_nets_only(DCALC_TIMING_MODULES* modules) {
    // post_process below passes this member on, so it has to be set first; no
    // create_all_per_corner_timing_arcs call precedes it here as in the other dummy builders.
    m_timing_modules = modules;
    // The top name is tied to fully_connect_nets, which passes "top" as prefix and cuts the four
    // characters "top/" off pin names. Changing it here means changing it there.
    modules->post_process("top");
    post_process();
    fully_connect_nets(modules, this);
}

void DCALC_PER_CORNER_TIMING_MODULES::build_dummy_arcs_and_nets(DCALC_TIMING_MODULES* modules) {
    create_all_per_corner_timing_arcs(modules);
    // The dummy arcs come before post_process, so that its reduction and mode mapping cover them.
    build_dummy_arcs();
    modules->post_process("top");
    post_process();
    fully_connect_nets(modules, this);
}

// The module hashes are first sorted by module name, because the mixing depends on order and the
// order of the hash table or the numbering of the ids must not affect the result.
std::uint64_t DCALC_PER_CORNER_TIMING_MODULES::hash_timing_arcs() const {
    std::map<std::string, std::uint64_t> by_name;
    for (const auto& [module_id, arcs] : m_per_corner_timing_arcs) {
        const DCALC_TIMING_BLOCK_INFO* module = checked_module(m_timing_modules, module_id);
        by_name[DCALC_TIMING_BLOCK_ID(module_id).get_str(m_timing_modules->get_string_database())] =
            arcs.hash_timing_arcs(*module);
    }
    std::uint64_t r = 0;
    // Starting from 0, the first step yields v + 0x9E3779B9; later steps also mix in shifted
    // copies of the running value. The names only set the order, and a model without modules
    // hashes to 0.
    for (const auto& [name, v] : by_name) r ^= (r << 6) + v + 0x9E3779B9u + (r >> 2);
    return r;
}

// Turns the waived library checks into switches for the edge-data check, then runs both checks on
// each module. The setup/hold, recovery/removal and constraint slew switches stay off here.
void DCALC_PER_CORNER_TIMING_MODULES::verify_multicorner_completeness(
    KTL_HASH_LITE<std::string, bool>& results, const DCALC_PER_CORNER_TIMING_ARCS::REFUSAL& refuse) const {
    const bool a = m_timing_modules->waive_check("test_if_all_timing_types_have_both_transition_tables");
    const bool b =
        m_timing_modules->waive_check("test_if_complementary_timing_exist", "combinational_rise,combinational_fall");
    // Asked only when the previous waiver is absent, as either one alone already turns the delay
    // check off.
    const bool c = !b && m_timing_modules->waive_check("test_transitions", "cell_rise,cell_fall");
    const bool d = m_timing_modules->waive_check("test_transitions", "rise_transition,fall_transition");
    DCALC_PER_CORNER_TIMING_ARCS::EDGE_DATA_WAIVERS waivers{false, false, false, false, false};
    // Waiver a turns off both checks, b or c only the delay check and d only the slew check. With
    // just d given, delay is still checked and slew is not.
    waivers.check_combinational_delay = !a && !b && !c;
    waivers.check_combinational_slew = !a && !d;
    for (const auto& [module_id, arcs] : m_per_corner_timing_arcs) {
        const DCALC_TIMING_BLOCK_INFO* module = checked_module(m_timing_modules, module_id);
        const std::string name = DCALC_TIMING_BLOCK_ID(module_id).get_str(m_timing_modules->get_string_database());
        arcs.verify_multicorner_completeness(name, *module, module->get_timing_arcs(), results, refuse);
        arcs.verify_edge_data_completeness(name, *module, module->get_timing_arcs(), waivers, refuse);
    }
}

// Returns true in both cases, also when the trait is missing and no table is touched.
bool DCALC_PER_CORNER_TIMING_MODULES::reduce_nldm_tables(const std::string& unused) {
    (void)unused;
    if (!m_timing_modules->get_bcm_traits().has_trait(DCALC_TRAIT_REDUCE_NLDM_TABLES)) return true;
    // Annotating every pin of a netlist over this model (without a
    // timing-database corner) records which part of each table the design
    // evaluates; each table then keeps only the breakpoints around that part.
    {
        DCALC_TIMING_NETLIST_IMPL netlist(this, nullptr);
        netlist.set_capacitance_mode(true);
        netlist.register_all_pins();
        // Collection is process-wide: it is switched off again on every way
        // out, the reduction's failures included.
        struct COLLECTING_STATISTICS {
            // Starts after the pins are registered, so the statistics come from the annotation
            // below alone.
            COLLECTING_STATISTICS() { DCALC_TIMING_DELAY_LIB_ARRAY::enable_collecting_nldm_table_statistics(); }
            ~COLLECTING_STATISTICS() { DCALC_TIMING_DELAY_LIB_ARRAY::disable_collecting_nldm_table_statistics(); }
            COLLECTING_STATISTICS(const COLLECTING_STATISTICS&) = delete;
            COLLECTING_STATISTICS& operator=(const COLLECTING_STATISTICS&) = delete;
        } const collecting;
        // The annotated arcs themselves are not used; the run is made for the statistics it leaves
        // in the tables.
        std::vector<DCALC_TIMING_ARC> arcs;
        netlist.annotate_timing(arcs, false);
        for (auto& [module, arcs_of_module] : m_per_corner_timing_arcs) {
            (void)module;
            for (const DCALC_TIMING_DELAY_TYPE* value : arcs_of_module.m_templated_delays) {
                // The shared values belong to this model's arc data.
                if (const auto* table = dynamic_cast<const DCALC_TIMING_DELAY_LIB_ARRAY*>(value)) {
                    // The table is changed in place rather than replaced, so the pointers held by
                    // the edge data stay valid.
                    const_cast<DCALC_TIMING_DELAY_LIB_ARRAY*>(table)->reduce_nldm_table_based_on_statistics();
                }
            }
            // The values are found by their contents, which changed: put
            // each in the bucket of its new hash (keeping every pointer).
            arcs_of_module.m_templated_delays.resize_set(arcs_of_module.m_templated_delays.bucket_count());
        }
    }
    return true;
}

// ---------------------------------------------------------------- parasitics
bool match_net_node_to_pin(const DCALC_TIMING_MODULES* modules, const std::string& prefix, const std::string& node_name,
                           std::string& name, std::int32_t& pin, std::int32_t& net) {
    // The parts between the pin delimiters, empty ones left out, in the
    // netlist's spelling.
    std::string_view parts[3];
    std::size_t count = 0;
    const std::string_view node(node_name);
    // Splits into at most three parts. "u1:q" gives "u1" and "q"; "u1:" gives only "u1", as the
    // empty rest is dropped. The third part is read just to tell that there are too many.
    for (std::size_t begin = 0; begin <= node.size() && count < 3;) {
        std::size_t end = find_parasitic_pin_delimiter(node, begin);
        if (end == std::string_view::npos) end = node.size();
        if (end > begin) parts[count++] = node.substr(begin, end - begin);
        begin = end + 1;
    }
    // Reached with no part (an empty node or delimiters alone) or with three. This is a fault of
    // the input, so it is thrown as a content error and not raised as an internal one.
    if (count != 1 && count != 2) {
        throw DCALC_SPEF_CONTENT_ERROR(ZOLTRA::fmt_sprintf(
            "Don't know how to handle node name %s: a node is a net or an instance, ':' and a pin or node",
            node_name.c_str()));
    }
    name.assign(prefix);
    name += '/';
    append_netlist_name(parts[0], name);
    if (count == 2) {
        name += '/';
        // An offset into `name`, which hides the output parameter `pin` within this block. It
        // limits the replacement to the pin part: with prefix "top", instance "a/b" and pin "c/d",
        // the result is "top/a/b/c_d".
        const std::size_t pin = name.size();
        append_netlist_name(parts[1], name);
        std::replace(name.begin() + static_cast<std::ptrdiff_t>(pin), name.end(), '/', '_');
    }
    // Not an error: the node is internal to the net. `name` still holds the built path, so callers
    // put the raw node text back into it.
    if (!modules->pin_exists(name)) {
        pin = DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID;
        net = DCALC_TIMING_NET_ILLEGAL_ID;
        return false;
    }
    const DCALC_PORT_ID id = modules->get_pin_inst_id(name);
    if (!modules->pin_exists(id)) DCALC_FAIL_IN(MODULES_UNIT, "pin_exists(id)");
    const DCALC_TIMING_PIN_HANDLE* handle = modules->get_pin_instance(id);
    pin = handle->m_pin_inst_id.get_int_data();
    net = handle->m_net_id;
    // The id found by name and the one stored in the handle must agree, as the caller files the
    // node under the latter.
    if (pin != id.get_int_data()) {
        DCALC_FAIL("pin_inst_id == modules->get_pin_inst_id(pin_inst_name.c_str())");
    }
    return true;
}

// Adds a capacitor to the builder of the named net and ties that builder to a netlist net through
// the first node that is a pin. Returns false when the node was dropped.
bool DCALC_PER_CORNER_TIMING_MODULES::add_net_capacitor(const std::string& net_name, const std::string& prefix,
                                                        const std::string& node, DCALC_CAPACITANCE_PF capacitance) {
    std::string name;
    std::int32_t pin = -1, net = -1;
    if (!match_net_node_to_pin(m_timing_modules, prefix, node, name, pin, net)) name = node;
    // Creates the builder at the first mention of the net name.
    DCALC_TIMING_WIRE_BUILDER& builder = m_net_manager.m_net_builders[net_name];
    const std::int32_t bound = builder.get_net_id();
    // Internal nodes carry no net and never bind or conflict. If the first pin node belongs to net
    // #3, the builder is bound to #3, and a later pin node of net #5 takes the branch below.
    if (net != DCALC_TIMING_NET_ILLEGAL_ID && bound == DCALC_TIMING_NET_ILLEGAL_ID) {
        builder.set_net_id(net);
    } else if (net != DCALC_TIMING_NET_ILLEGAL_ID && net != bound) {
        const std::string text =
            ZOLTRA::fmt_sprintf("Attempted to add capacitive node %s (which belong to net #%d) to net %s (#%d)\n",
                                name.c_str(), net, net_name.c_str(), bound);
        // A mismatch ends in an exception unless inconsistencies are allowed for this net; then
        // the node is skipped. The exception text goes without the trailing newline that the
        // printed warning needs.
        if (!allow_spef_inconsistencies(net_name)) throw DCALC_SPEF_CONTENT_ERROR(text.substr(0, text.size() - 1));
        if (print_build_time_warnings()) std::printf("[WARNING] %s", text.c_str());
        return false;
    }
    builder.add_capacitor(name, pin, capacitance);
    return true;
}

bool DCALC_PER_CORNER_TIMING_MODULES::add_net_resistor(const std::string& net_name, const std::string& prefix,
                                                       const std::string& node1, const std::string& node2,
                                                       DCALC_RESISTANCE_KOHM resistance, int temperature, float tc1,
                                                       float tc2) {
    std::string name1, name2;
    std::int32_t pin1 = -1, net1 = -1, pin2 = -1, net2 = -1;
    if (!match_net_node_to_pin(m_timing_modules, prefix, node1, name1, pin1, net1)) name1 = node1;
    if (!match_net_node_to_pin(m_timing_modules, prefix, node2, name2, pin2, net2)) name2 = node2;
    // The first end with a known net decides: with node1 internal and node2 on net #4, net 4 is
    // offered. With two internal nodes the illegal id is offered. Both ends' own nets are passed
    // along as well.
    const std::int32_t offered = net1 != DCALC_TIMING_NET_ILLEGAL_ID ? net1 : net2;
    return m_net_manager.builder_add_resistor(net_name, name1, pin1, name2, pin2, offered, resistance, net1, net2,
                                              DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS{tc1, tc2}, temperature);
}

bool DCALC_PER_CORNER_TIMING_MODULES::add_net_internal_connection(const std::string& net_name,
                                                                  const std::string& prefix, const std::string& node1,
                                                                  const std::string& node2) {
    // Without the report there is no manager to collect connections, so the call has no effect and
    // says so by returning false.
    if (!is_parasitic_report_enabled() || !m_conn_net_manager) return false;
    std::string name1, name2;
    std::int32_t pin1 = -1, net1 = -1, pin2 = -1, net2 = -1;
    if (!match_net_node_to_pin(m_timing_modules, prefix, node1, name1, pin1, net1)) name1 = node1;
    if (!match_net_node_to_pin(m_timing_modules, prefix, node2, name2, pin2, net2)) name2 = node2;
    const std::int32_t offered = net1 != DCALC_TIMING_NET_ILLEGAL_ID ? net1 : net2;
    // The connection is stored as a resistor of 1.0 at 25 degrees. report_all_conn_nets_count
    // looks only at the pin pairs, so the value does not enter its counts.
    m_conn_net_manager->builder_add_resistor(net_name, name1, pin1, name2, pin2, offered, 1.0f, net1, net2,
                                             DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS{}, 25);
    return true;
}

void DCALC_PER_CORNER_TIMING_MODULES::add_net_total_capacitance(const std::string& net_name,
                                                                DCALC_CAPACITANCE_PF total) {
    // Creates the builder if the net name is new, so a total may arrive before any node of the
    // net.
    m_net_manager.m_net_builders[net_name].add_total_capacitance(total);
}

namespace {

// Every net gets a unit RC network between its boundary pins: 1 pF at each,
// 1 kOhm from each to each other one.
void fully_connect_nets(const DCALC_TIMING_MODULES* modules, DCALC_PER_CORNER_TIMING_MODULES* pcm) {
    DCALC_TIMING_NET_MANAGER& manager = pcm->m_net_manager;
    for (std::size_t i = 0; i < manager.m_nets.size(); ++i) {
        const std::string net_name = ZOLTRA::fmt_sprintf("net%d", static_cast<int>(i));
        const DCALC_TIMING_NET& net = manager.m_nets[i];
        if (!net.m_net_details) DCALC_FAIL_IN(NETS_UNIT, "m_net_details");
        std::vector<std::int32_t> boundary;
        for (const auto& [pin, node] : net.m_net_details->m_pins) {
            if (!modules->pin_exists(DCALC_PORT_ID(pin))) DCALC_FAIL_IN(MODULES_UNIT, "pin_exists(id)");
            // Only pins at the net boundary take part; other pins of the net get no capacitor and
            // no resistor.
            if (modules->get_pin_instance(DCALC_PORT_ID(pin))->is_at_net_boundary(modules)) boundary.push_back(pin);
        }
        // The node of a pin: its full name without the top name "top/".
        const auto node_of = [&](std::int32_t pin) { return modules->get_pin_inst_str(DCALC_PORT_ID(pin)).substr(4); };
        for (const std::int32_t a : boundary) {
            pcm->add_net_capacitor(net_name, "top", node_of(a), 1.0f);
            // Visits ordered pairs, so two pins are joined by two resistors, one per direction.
            // Three boundary pins give 3 capacitors, 6 resistors and a declared total of 3 pF.
            for (const std::int32_t b : boundary) {
                if (b != a) pcm->add_net_resistor(net_name, "top", node_of(a), node_of(b), 1.0f, 25, 0.0f, 0.0f);
            }
        }
        // The declared total of the unit network, so that its check holds.
        if (!boundary.empty()) pcm->add_net_total_capacitance(net_name, static_cast<float>(boundary.size()));
    }
    // Runs once after the loop, when the builders of all nets are filled.
    manager.generate_detailed_nets(pcm);
}

}  // namespace
