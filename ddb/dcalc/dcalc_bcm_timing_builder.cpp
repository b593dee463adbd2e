// The base block-model builder: modules, sub-instances and pins, the arc
// direction check, the design-intent rule table, post-processing and the
// parasitic reports and dumps (see dcalc_bcm_timing_builder.h).
#include "ddb/dcalc/dcalc_bcm_timing_builder.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/gen/gen_profile_bins.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

// Fills a common block model and one per-corner model through const methods that write via the two
// borrowed model pointers. Modules have to be added before the instances and pins that name them,
// because those calls look the modules up and fail on an unknown name. Each arc is judged by its
// pin directions and then by whether it runs from a pin to itself, and the outcome is either a
// refusal text or an internal error. Post-processing follows the adding steps; the reports, the
// fanout check and the dumps then read the per-corner model. Report results gather in a rule table
// that persists across calls.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_builder"

namespace {

// The module lookups and the pin-instance test report as the model does.
constexpr const char* MODULES_UNIT = "ddb/dcalc/dcalc_timing_modules";

// An inout or a wire counts as receiving here and as driving in is_driving, so either one can
// stand at both ends of an arc. An input is receiving only, an output driving only.
bool is_receiving(DCALC_PIN_TYPE_ENUM type) {
    return type == DCALC_PIN_TYPE_INPUT || type == DCALC_PIN_TYPE_INOUT || type == DCALC_PIN_TYPE_WIRE;
}

bool is_driving(DCALC_PIN_TYPE_ENUM type) {
    return type == DCALC_PIN_TYPE_OUTPUT || type == DCALC_PIN_TYPE_INOUT || type == DCALC_PIN_TYPE_WIRE;
}

// These four types constrain the waveform at a single pin, so edge_refusal lets them start and end
// on the same pin. judge_directions tests a narrower pair of types for its own pulse rule.
bool is_pulse_arc(DCALC_TIMING_TYPE_ENUM type) {
    return type == DCALC_TIMING_TYPE_MINIMUM_PERIOD || type == DCALC_TIMING_TYPE_MIN_PULSE_WIDTH ||
           type == DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH || type == DCALC_TIMING_TYPE_LOW_PULSE_WIDTH;
}

// SOFT leaves the arc usable and at most prints a warning; HARD makes edge_refusal return a
// refusal, unless a setting or the atom type lowers it to SOFT first.
enum class ARC_VERDICT { ACCEPTED, SOFT, HARD };

// Whether the pin directions fit the arc's timing type.
ARC_VERDICT judge_directions(DCALC_TIMING_TYPE_ENUM type, const DCALC_TIMING_EDGE_PIN_ID& from,
                             DCALC_PIN_TYPE_ENUM from_type, const DCALC_TIMING_EDGE_PIN_ID& to,
                             DCALC_PIN_TYPE_ENUM to_type) {
    if (dcalc_is_check_timing_type(type)) {
        // A check arc must start at a receiving pin, but it may end at an output as well as at a
        // receiving pin. This is the one place a HARD verdict arises; a misfit among the other arc
        // types is SOFT at worst.
        if (!is_receiving(from_type) || !(is_receiving(to_type) || to_type == DCALC_PIN_TYPE_OUTPUT)) {
            return ARC_VERDICT::HARD;
        }
        const bool pulse = type == DCALC_TIMING_TYPE_MINIMUM_PERIOD || type == DCALC_TIMING_TYPE_MIN_PULSE_WIDTH;
        // A minimum period or pulse width is expected to name one pin twice. Two different pins,
        // say CK to EN, are still taken but draw a warning; when the end pin is a plain output
        // this rule does not apply.
        if (pulse && is_receiving(to_type) && !(from == to)) return ARC_VERDICT::SOFT;
        return ARC_VERDICT::ACCEPTED;
    }
    // A pin without a parent instance is a port of the block itself. Seen from inside the block,
    // an input port acts as a source and an output port as a sink, so the direction rule depends
    // on which ends are ports.
    const bool from_port = !from.m_parent_inst.is_valid();
    const bool to_port = !to.m_parent_inst.is_valid();
    const bool both_receiving = is_receiving(from_type) && is_receiving(to_type);
    const bool both_driving = is_driving(from_type) && is_driving(to_type);
    bool ok = false;
    if (from_port && to_port) {
        // A path through the whole block enters at a receiving port and leaves at a driving one:
        // input to output fits, output to input does not.
        ok = is_receiving(from_type) && is_driving(to_type);
    } else if (from_port) {
        // From a port into a sub-instance the directions normally match, as when the block's input
        // feeds a cell's input. An output port may also feed a cell's input, which covers a net
        // that leaves the block and is read back inside it.
        ok = both_receiving || both_driving ||
             ((from_type == DCALC_PIN_TYPE_OUTPUT || from_type == DCALC_PIN_TYPE_INOUT) &&
              to_type == DCALC_PIN_TYPE_INPUT);
    } else if (to_port) {
        // Toward a port the directions match again: a cell's output reaching the block's output is
        // driving at both ends.
        ok = both_receiving || both_driving;
    } else {
        // Between two sub-instances the ordinary netlist rule holds, from a driving pin to a
        // receiving one.
        ok = is_driving(from_type) && is_receiving(to_type);
    }
    return ok ? ARC_VERDICT::ACCEPTED : ARC_VERDICT::SOFT;
}

}  // namespace

DCALC_TIMING_NETLIST_BUILDER::DCALC_TIMING_NETLIST_BUILDER(DCALC_PER_CORNER_TIMING_MODULES* timing_model,
                                                           bool common_model_loaded)
    : m_timing_model(timing_model), m_common_model_loaded(common_model_loaded) {
    // The test has to come before the next line, which reads the common model out of the
    // per-corner one. Taking it from there keeps both pointers on models that belong together.
    if (timing_model == nullptr) DCALC_FAIL("timing_model!=NULL");
    m_timing_modules = timing_model->m_timing_modules;
}

DCALC_TIMING_NETLIST_BUILDER::~DCALC_TIMING_NETLIST_BUILDER() = default;

bool DCALC_TIMING_NETLIST_BUILDER::has_bcm_trait(DCALC_TRAIT_ENUM trait) const {
    return m_timing_modules->get_bcm_traits().has_trait(trait);
}

// Adding a module that exists already is allowed: its liberty flag is overwritten with the latest
// value, or left alone when the common model was loaded. With a loaded model an unknown name is an
// error, since every corner has to share the same modules.
void DCALC_TIMING_NETLIST_BUILDER::add_module(const char* module_name, bool liberty_module) const {
    const auto& modules = m_timing_modules->get_bcm_timing_modules();
    const int id = m_timing_modules->get_str_id(module_name);
    // A negative id means the name was never interned, so the map is not searched with it.
    const auto it = id < 0 ? modules.end() : modules.find(id);
    if (it != modules.end()) {
        // A loaded common model is checked, never changed.
        if (!m_common_model_loaded) it->second->set_liberty_module(liberty_module);
    } else {
        if (m_common_model_loaded) {
            DCALC_FAIL(
                ZOLTRA::fmt_sprintf("Multicorner check failed - module %s doesn't exist in common model", module_name));
        }
        m_timing_modules->create_module(module_name)->set_liberty_module(liberty_module);
    }
    // The subscript is there for its side effect, giving the module an entry in this corner's arcs
    // even if no arc is added later. The id is looked up afresh because the earlier one is
    // negative for a name that create_module has just interned.
    m_timing_model->m_per_corner_timing_arcs[m_timing_modules->get_str_id(module_name)];
}

void DCALC_TIMING_NETLIST_BUILDER::add_instance(const char* parent_module, const char* instance_name,
                                                const char* instantiated_module) const {
    // Both modules must already exist. They are looked up before the instance name is interned, so
    // a failed call leaves no new name behind.
    DCALC_TIMING_BLOCK_INFO* child = get_module(instantiated_module);
    DCALC_TIMING_BLOCK_INFO* parent = get_module(parent_module);
    const int sub = m_timing_modules->get_string_database().create_id(instance_name);
    parent->add_instance(child, DCALC_TIMING_SUBINSTANCE_ID(sub));
}

void DCALC_TIMING_NETLIST_BUILDER::add_pin(const char* module_name, const char* pin_name, const char* direction,
                                           bool liberty_pin, bool /*unused*/) const {
    // The direction text is converted and checked before the block is touched, so an unknown
    // direction creates neither a pin nor a name.
    const DCALC_PIN_TYPE_ENUM type = get_pin_type(direction);
    if (type == DCALC_PIN_TYPE_ILLEGAL) DCALC_FAIL("pin_type != PIN_ILLEGAL_TYPE");
    DCALC_TIMING_BLOCK_INFO* block = get_module(module_name);
    block->create_pin(DCALC_TIMING_PIN_ID(block->create_str_id(pin_name)), type, liberty_pin);
}

DCALC_TIMING_BLOCK_INFO* DCALC_TIMING_NETLIST_BUILDER::get_module(const char* module_name) const {
    // A name the model never interned has no id to name it by: say the name.
    if (m_timing_modules->get_str_id(module_name) == -1) {
        DCALC_FAIL_IN(MODULES_UNIT, ZOLTRA::fmt_sprintf(
                                        "Module %s does not exist. Did you add it as a timing module?\n", module_name));
    }
    return m_timing_modules->get_module_info(module_name);
}

DCALC_TIMING_BLOCK_INFO* DCALC_TIMING_NETLIST_BUILDER::get_module(DCALC_TIMING_BLOCK_ID module_id) const {
    return m_timing_modules->get_module_info(module_id);
}

void DCALC_TIMING_NETLIST_BUILDER::get_instance_hierarchy(const std::string& path,
                                                          std::vector<std::string>& names) const {
    tokenize(path, names, '/');
}

bool DCALC_TIMING_NETLIST_BUILDER::post_process(const char* top_level_module) const {
    GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC BUILD POST PROCESS");
    // A loaded common model is shared and stays as it was, so only a model built here is
    // post-processed. It goes first, before the per-corner model that refers to it.
    if (!m_common_model_loaded) m_timing_modules->post_process(top_level_module);
    m_timing_model->post_process();
    return true;
}

bool DCALC_TIMING_NETLIST_BUILDER::reduce_nldm_tables(const char* top_level_module) const {
    return m_timing_model->reduce_nldm_tables(top_level_module);
}

// Raises what edge_refusal returns as an internal error. The self-feeding flag is needed only to
// make the call and is dropped, since here both kinds of refusal end the same way.
void DCALC_TIMING_NETLIST_BUILDER::check_edge(const DCALC_TIMING_BLOCK_INFO* block,
                                              const DCALC_TIMING_EDGE_PIN_ID& from, const DCALC_TIMING_EDGE_PIN_ID& to,
                                              DCALC_TIMING_TYPE_ENUM timing_type) const {
    bool self_feeding = false;
    const std::string refusal = edge_refusal(block, from, to, timing_type, self_feeding);
    if (!refusal.empty()) DCALC_FAIL(refusal);
}

std::string DCALC_TIMING_NETLIST_BUILDER::edge_refusal(const DCALC_TIMING_BLOCK_INFO* block,
                                                       const DCALC_TIMING_EDGE_PIN_ID& from,
                                                       const DCALC_TIMING_EDGE_PIN_ID& to,
                                                       DCALC_TIMING_TYPE_ENUM timing_type, bool& self_feeding) const {
    // Cleared first so that a refusal for wrong directions, or an accepted arc, leaves it false
    // whatever the caller passed in.
    self_feeding = false;
    const DCALC_PIN_TYPE_ENUM from_type = block->get_pin_info(from)->m_pin_type;
    const DCALC_PIN_TYPE_ENUM to_type = block->get_pin_info(to)->m_pin_type;
    ARC_VERDICT verdict = judge_directions(timing_type, from, from_type, to, to_type);
    // The bypass setting or the soc_top atom type turns a hard misfit into a soft one. The arc
    // then gets the warning wording and goes on to the self-feeding test instead of being refused
    // here.
    if (verdict == ARC_VERDICT::HARD &&
        (bypass_ie_on_timing_checks() || m_timing_modules->get_sw_atom_type() == "soc_top")) {
        verdict = ARC_VERDICT::SOFT;
    }
    if (verdict != ARC_VERDICT::ACCEPTED) {
        const std::string module = block->get_module_name();
        const std::string from_text = block->get_pin_str(from);
        const std::string to_text = block->get_pin_str(to);
        // Both formats take the same six strings in the same order, so a change to one must be
        // made to the other and to the argument list below.
        const char* format = verdict == ARC_VERDICT::HARD
                                 ? "TIMING CHECK FAILED: FOUND AN UNEXPECTED %s EDGE IN %s BETWEEN %s (%s) AND %s (%s)"
                                 : "[WARNING] Found a %s edge in %s between %s (%s) and %s (%s)\n";
        std::string text =
            ZOLTRA::fmt_sprintf(format, get_timing_type_string(timing_type), module.c_str(), from_text.c_str(),
                                get_pin_type_str(from_type), to_text.c_str(), get_pin_type_str(to_type));
        if (verdict == ARC_VERDICT::HARD) return text;
        if (print_build_time_warnings()) std::fputs(text.c_str(), stdout);
    }
    // Reached by accepted and soft arcs alike, so an arc with fitting directions is still refused
    // when it loops on one pin. For example, a non-pulse arc from A to A is refused unless the
    // waiver is given, while a minimum period on CK to CK passes.
    if (!is_pulse_arc(timing_type) && from == to && !m_timing_modules->waive_check("test_self_feeding_edge")) {
        self_feeding = true;
        return ZOLTRA::fmt_sprintf("Unexpected self feeding %s edge in %s pin %s", get_timing_type_string(timing_type),
                                   block->get_module_name().c_str(), block->get_pin_str(from).c_str());
    }
    return {};
}

void DCALC_TIMING_NETLIST_BUILDER::set_di_rule_status(bool passed, const std::string& rule,
                                                      bool report_failure_now) const {
    const auto it = m_di_rule_status.find(rule);
    if (it != m_di_rule_status.end()) {
        // A failure sticks: results of true, false, true for one rule leave false in the table.
        // The table is mutable so that the const reporting methods can record into it.
        it->second = it->second && passed;
    } else {
        m_di_rule_status.insert_impl(rule, passed);
    }
    // An immediate report sends the whole table, including results recorded earlier for other
    // rules.
    if (!passed && report_failure_now) send_di_check_results(m_di_rule_status, true);
}

bool DCALC_TIMING_NETLIST_BUILDER::report_annotated_parasitics(bool detailed) const {
    if (!is_parasitic_report_enabled()) {
        std::printf(
            "Warning: dcalc_enable_parasitic_report is false. Please enable the ini and build again, to get parasitics "
            "report.\n");
        return true;
    }
    // The setting can only switch detail on; a caller who asked for detail keeps it when the
    // setting is off.
    if (is_detailed_parasitic_report_enabled()) detailed = true;
    std::printf("---------------- annotated parasitics report ------------------\n");
    DCALC_PARASITICS_COUNTS counts;
    m_timing_model->report_all_nets_count(counts);
    // The rule passes when at least nine tenths of the nets are annotated: 90 of 100 pass, 89
    // fail, and a model without nets passes as 0 >= 0. The result is only recorded here and is
    // sent after both report sections are printed.
    set_di_rule_status(static_cast<double>(counts.m_annotated_nets) >= 0.9 * static_cast<double>(counts.m_nets),
                       "LIB_SPEF_FILE_SHOULD_ALIGN_WITH_LIB_AND_VERILOG_FILE", false);
    std::printf("------------------ end of parasitics report -------------------\n");
    std::printf("---------------- connection section report ------------------\n");
    m_timing_model->report_all_conn_nets_count(detailed);
    std::printf("---------------- end of connection section report ------------------\n");
    send_di_check_results(m_di_rule_status, false);
    return true;
}

bool DCALC_TIMING_NETLIST_BUILDER::report_annotated_parasitics_pt(const char* file_name, std::string* failure) const {
    return dcalc_write_output_file(file_name == nullptr ? "" : file_name, failure,
                                   [this](std::FILE* file) { m_timing_model->report_annotated_parasitics_pt(file); });
}

void DCALC_TIMING_NETLIST_BUILDER::check_fanout_consistency_of_hipi_blocks() const {
    // The check runs only for models that have the additional pin cap trait and lack the IO_48
    // one, and then only when the setting is on and no waiver is given.
    if (!has_bcm_trait(DCALC_TRAIT_ADD_ADDITIONAL_PIN_CAP_FOR_INTERNAL_PINS) || has_bcm_trait(DCALC_TRAIT_IO_48) ||
        !dcalc_builder_settings().m_enable_fanout_consistency_check ||
        m_timing_modules->waive_check("disable_fanout_consistency_check_on_hipi_blocks")) {
        return;
    }
    const DCALC_TIMING_MODULES* modules = m_timing_modules;
    for (const DCALC_TIMING_NET& net : m_timing_model->m_net_manager.m_nets) {
        std::vector<std::int32_t> pins;
        // A net with details supplies its pins from them; otherwise its stored endpoint list is
        // used. Both give port ids of the common model.
        if (net.m_net_details) {
            pins = net.get_pins();
        } else {
            pins.assign(net.m_endpoint_pins.begin(), net.m_endpoint_pins.end());
        }
        bool liberty_receiver = false;
        bool liberty_driver = false;
        bool top_output = false;
        for (const std::int32_t id : pins) {
            if (!modules->pin_exists(DCALC_PORT_ID(id))) DCALC_FAIL_IN(MODULES_UNIT, "pin_exists(id)");
            const DCALC_TIMING_PIN_HANDLE* pin = modules->get_pin_instance(DCALC_PORT_ID(id));
            // Dangling pins are left out of the receiver and driver tests, so an unconnected cell
            // pin cannot make a net look internally used.
            const bool liberty_endpoint = !pin->is_dangling_pin(modules) && pin->is_liberty_pin(modules);
            liberty_receiver = liberty_receiver || (pin->is_signal_receiver(modules) && liberty_endpoint);
            liberty_driver = liberty_driver || (pin->is_signal_driver(modules) && liberty_endpoint);
            top_output = top_output || pin->is_top_level_output_pin(modules);
        }
        // All three must meet on one net: a cell drives it, a cell reads it, and it also reaches a
        // top-level output. A cell output that feeds only the block's output is fine.
        if (!(liberty_receiver && liberty_driver && top_output)) continue;
        std::string list;
        for (const std::int32_t id : pins) list += ", " + modules->get_pin_inst_str(DCALC_PORT_ID(id));
        const std::string message =
            ZOLTRA::fmt_sprintf("net with endpoint pins of %s has both internal and external fanouts", list.c_str());
        // With the print setting off, the first offending net stops the check with an error. With
        // it on, each one is printed and the loop goes on.
        if (!dcalc_builder_settings().m_print_fanout_consistency_check) DCALC_FAIL(message);
        std::printf("%s\n", message.c_str());
    }
}

bool DCALC_TIMING_NETLIST_BUILDER::dump_nets(const char* file_name, std::string* failure) const {
    return dcalc_write_output_file(file_name == nullptr ? "" : file_name, failure,
                                   [this](std::FILE* file) { m_timing_model->dump_nets(file); });
}

bool DCALC_TIMING_NETLIST_BUILDER::dump_wire_rc(const char* file_name, std::int32_t net_id,
                                                std::string* failure) const {
    return m_timing_model->m_net_manager.dump_wire_rc(file_name == nullptr ? "" : file_name, net_id, failure);
}

bool DCALC_TIMING_NETLIST_BUILDER::dump_net_rc(const char* file_name, std::int32_t net_id, std::string* failure) const {
    return m_timing_model->m_net_manager.dump_net_rc(file_name == nullptr ? "" : file_name, net_id, m_timing_modules,
                                                     failure);
}

bool DCALC_TIMING_NETLIST_BUILDER::dump_dot_file(const char* file_name) const {
    // A temporary netlist over the model being built, without a corner key.
    const DCALC_TIMING_NETLIST_IMPL netlist(m_timing_model, nullptr);
    netlist.dump_inst_dot_file(netlist.get_top_level_instance_id(), file_name);
    return true;
}

void create_dcalc_all_modes(DCALC_TIMING_ARCS& arcs, const char* cell_name) {
    const std::string mode = std::string(cell_name) + "_dcalc_all_modes";
    // Repeated calls are harmless because the mode is registered only while its name has no id. A
    // cell named INV gets INV_dcalc_all_modes, with no settings attached.
    if (arcs.get_mode_id(mode) == -1) arcs.register_attribute_settings(mode, {});
}
