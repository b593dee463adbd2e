// The skeleton of a block model from the Liberty and netlist trees: modules,
// sub-instances, pins, the modes of `bcm_attribute_info` groups, the model
// traits of a trait file, and the classifiers of table groups that the arc
// and table steps share.
//
// Every step walks its tree depth first; an attribute "through the walk" is
// looked up in the current group, then in the enclosing groups innermost
// first. Groups are told apart by the keyword they sit under (`cell`, `pin`,
// `operating_conditions` ...); root groups have none and are never matched.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bcm_type_traits.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/gen/gen_profile_bins.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_builder"

namespace {

// The values of an attribute found through the walk; an attribute that is
// nowhere in scope stops as the single-value read of an empty list does.
const DCALC_LIBERTY_LEAF_STRING& leaf_of(const DCALC_LIBERTY_DFS_ITERATOR& keys, const char* name) {
    if (!keys.exists(name)) keys.value_failed(ZOLTRA::fmt_sprintf("No matching string value was found for %s", name));
    return keys[name];
}

// The single value of an attribute found through the walk.
std::string value_of(const DCALC_LIBERTY_DFS_ITERATOR& keys, const char* name) {
    leaf_of(keys, name);
    return keys.value(name)->get_string();
}

// The single value of an attribute of the group itself, read from its
// attributes (a lookup entry in every instance's group would outweigh it).
std::string own_value_of(const DCALC_LIBERTY_LEAF_STRING& group, const char* name) {
    if (!group.leaf_exists(name)) return group.get_leaf(name)->get_only_leaf().m_value->get_string();
    return group.get_only_value(name).m_value->get_string();
}

// Whether the walk stands on a group of that type.
bool is_group(const DCALC_LIBERTY_DFS_ITERATOR& keys, const char* type) {
    const DCALC_LIBERTY_TOKEN* key = keys.current_key();
    return key != nullptr && key->get_string() == type;
}

bool exists_any(const DCALC_LIBERTY_DFS_ITERATOR& keys, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (keys.exists(name)) return true;
    return false;
}

bool pin_info_less(const DCALC_TIMING_NETLIST_LIB_DB::DCALC_BCM_PIN_INFO& a,
                   const DCALC_TIMING_NETLIST_LIB_DB::DCALC_BCM_PIN_INFO& b) {
    return std::tie(a.m_cell_name, a.m_pin_name, a.m_direction, a.m_constant) <
           std::tie(b.m_cell_name, b.m_pin_name, b.m_direction, b.m_constant);
}

const char* const DEFAULT_OP_COND_RULE = "LIB_DEFAULT_OPERATING_CONDITIONS_SHOULD_MATCH_OPERATING_CONDITIONS";
const char* const PROCESS_RULE = "LIB_PROCESS_AND_NOM_PROCESS_SPECIFIER_UNDER_OPERATING_CONDITIONS_SHOULD_BE_1.0";
const char* const ATTRIBUTE_FORMAT_RULE = "LIB_BCM_ATTRIBUTES_FORMAT_UNDER_BCM_ATTRIBUTE_INFO_SECTION";

}  // namespace

bool DCALC_TIMING_NETLIST_LIB_DB::build_modules() const {
    GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC BUILD MODULES");
    // Netlist modules, and the leaf cells the netlist uses (their groups
    // carry only `cell`; instance groups carry their parent's).
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_netlist_db); !keys.at_end(); keys.advance()) {
        const DCALC_LIBERTY_LEAF_STRING* group = keys.current_group();
        if (group->leaf_exists("cell")) add_module(own_value_of(*group, "cell").c_str(), false);
    }
    std::string default_operating_conditions;
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_liberty_db); !keys.at_end(); keys.advance()) {
        const DCALC_LIBERTY_LEAF_STRING* group = keys.current_group();
        if (is_group(keys, "library")) {
            // The library was checked before the build began (test_libraries).
            m_timing_model->m_vcc = leaf_of(keys, "nom_voltage").get_float_value(0);
            default_operating_conditions = value_of(keys, "default_operating_conditions");
        } else if (is_group(keys, "cell")) {
            const std::string name = value_of(keys, "cell");
            if (!m_timing_modules->is_unused_liberty_cell(name)) add_module(name.c_str(), true);
        } else if (is_group(keys, "operating_conditions")) {
            set_di_rule_status(value_of(keys, "operating_conditions") == default_operating_conditions,
                               DEFAULT_OP_COND_RULE, false);
            if (group->leaf_exists("process")) {
                const float process = keys.float_value("process", 0);
                set_di_rule_status(gen_compare_with_specified_relative_error(process, 1.0, 1e-5) == 0, PROCESS_RULE,
                                   false);
            }
        }
    }
    // A corner built over an installed common model must cover every
    // Liberty module of it.
    if (m_common_model_loaded && dcalc_builder_settings().m_verify_multicorner_liberty_modules) {
        for (const auto& [id, module] : m_timing_modules->get_bcm_timing_modules()) {
            if (module->is_liberty_module() && !m_timing_model->m_per_corner_timing_arcs.contains(id)) {
                DCALC_FAIL(ZOLTRA::fmt_sprintf("Multicorner check failed - module %s missing in corner",
                                               module->get_module_name().c_str()));
            }
        }
    }
    return true;
}

bool DCALC_TIMING_NETLIST_LIB_DB::build_instances() const {
    GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC BUILD INSTANCES");
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_netlist_db); !keys.at_end(); keys.advance()) {
        const DCALC_LIBERTY_LEAF_STRING* group = keys.current_group();
        if (!group->leaf_exists("cell") || !group->leaf_exists("instance") || !group->leaf_exists("instance_type"))
            continue;
        add_instance(own_value_of(*group, "cell").c_str(), own_value_of(*group, "instance").c_str(),
                     own_value_of(*group, "instance_type").c_str());
    }
    return true;
}

bool DCALC_TIMING_NETLIST_LIB_DB::build_pins() const {
    GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC BUILD PINS");
    std::vector<DCALC_BCM_PIN_INFO> pins;
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_liberty_db); !keys.at_end(); keys.advance()) {
        if (!is_group(keys, "pin") || !keys.exists("direction")) continue;
        DCALC_BCM_PIN_INFO pin(keys);
        if (enable_strict_timing_checks() &&
            !m_timing_modules->waive_check("test_pin_capacitance", 2, pin.m_cell_name.c_str(),
                                           pin.m_pin_name.c_str()) &&
            (pin.m_direction == "input" || pin.m_direction == "inout") && !keys.exists("capacitance")) {
            dcalc_timing_check_failed(
                keys, ZOLTRA::fmt_sprintf("capacitance specifier is missing in the pin %s in the cell %s",
                                          pin.m_pin_name.c_str(), pin.m_cell_name.c_str()));
        }
        pins.push_back(std::move(pin));
    }
    // Pins are created in record order, not file order, so that their ids do
    // not depend on how the libraries list them.
    std::sort(pins.begin(), pins.end(), pin_info_less);
    for (const DCALC_BCM_PIN_INFO& pin : pins) initialize_pin(pin, true);

    // Netlist ports: a Liberty pin met again keeps its definition; a port of
    // a netlist module is new.
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_netlist_db); !keys.at_end(); keys.advance()) {
        if (!keys.current_group()->leaf_exists("pin") || !keys.exists("direction")) continue;
        pins.emplace_back(keys);
    }
    std::sort(pins.begin(), pins.end(), pin_info_less);
    for (const DCALC_BCM_PIN_INFO& pin : pins) initialize_pin(pin, false);
    return true;
}

bool DCALC_TIMING_NETLIST_LIB_DB::build_attribute_info() const {
    GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC BUILD ATTRIBUTE INFO");
    DCALC_MODES_SEEN modes_seen;
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_liberty_db); !keys.at_end(); keys.advance()) {
        if (!is_group(keys, "bcm_attribute_info")) continue;
        test_attribute_info(keys, modes_seen);
        if (!process_attribute_info_string(keys)) return false;
    }
    return true;
}

void DCALC_TIMING_NETLIST_LIB_DB::test_attribute_info(const DCALC_LIBERTY_DFS_ITERATOR& keys,
                                                      DCALC_MODES_SEEN& modes_seen) const {
    if (!keys.exists("library")) dcalc_timing_check_failed(keys, "library name does not exist");
    const std::string library = value_of(keys, "library");
    if (!keys.exists("cell"))
        dcalc_timing_check_failed(keys,
                                  ZOLTRA::fmt_sprintf("cell specifier is missing in the library %s", library.c_str()));
    if (!keys.exists("default_operating_conditions")) {
        dcalc_timing_check_failed(
            keys, ZOLTRA::fmt_sprintf("default_operating_conditions specifier is missing in the library %s",
                                      library.c_str()));
    }
    const std::string operating_conditions = value_of(keys, "default_operating_conditions");
    const std::string mode = value_of(keys, "bcm_attribute_info");
    KTL_HASH_LITE<std::string, bool>& modes = modes_seen[operating_conditions];
    if (modes.contains(mode)) {
        keys.value_failed(
            ZOLTRA::fmt_sprintf("library %s with operating conditions %s already has mode_name %s, Can't "
                                "allow duplicate mode name definitions",
                                library.c_str(), operating_conditions.c_str(), mode.c_str()));
    }
    modes[mode] = true;
}

bool DCALC_TIMING_NETLIST_LIB_DB::process_attribute_info_string(const DCALC_LIBERTY_DFS_ITERATOR& keys) const {
    if (!keys.exists("cell")) {
        std::printf("BCM_ATTRIBUTES entry must contain cell and bcm_attribute_info entries");
        return false;
    }
    const std::string cell = value_of(keys, "cell");
    if (m_timing_modules->is_unused_liberty_cell(cell)) return true;
    const std::string mode = value_of(keys, "bcm_attribute_info");
    if (!m_timing_modules->has_module(cell)) DCALC_FAIL("cell_info != NULL");
    DCALC_TIMING_BLOCK_INFO* cell_info = get_module(cell.c_str());

    // A cell that is a sub-block of another module (`bcm_name`) records in
    // that parent which attributes its modes set.
    DCALC_TIMING_BLOCK_INFO* parent = nullptr;
    int cell_id = -1;
    if (keys.exists("bcm_name")) {
        const std::string parent_name = value_of(keys, "bcm_name");
        if (parent_name != cell && m_timing_modules->has_module(parent_name)) {
            cell_id = m_timing_modules->get_str_id(cell);
            parent = m_timing_modules->get_module_info(parent_name.c_str());
            if (cell_id < 0 || parent == nullptr) DCALC_FAIL("cell_id.is_valid() && bcm_info != NULL");
        }
    }

    create_dcalc_all_modes(cell_info->get_timing_arcs(), cell.c_str());

    std::vector<std::string> settings;
    for (const DCALC_LIBERTY_KEY_VALUE& entry : keys.current_group()->m_key_values) {
        const std::string& name = entry.m_key->get_string();
        if (name == "bcm_attribute_info") continue;
        if (name == "attribute_setting") {
            settings.push_back(entry.m_value->get_string());
        } else {
            settings.push_back(name + "/" + entry.m_value->get_string());
        }
    }
    std::sort(settings.begin(), settings.end());

    if (parent != nullptr) {
        std::vector<std::string> fields;
        for (const std::string& setting : settings) {
            fields.clear();
            tokenize<char>(setting, fields, '/');
            const bool well_formed = fields.size() == 2;
            set_di_rule_status(well_formed, ATTRIBUTE_FORMAT_RULE, true);
            if (!well_formed) {
                keys.value_failed("Expect attributes in the form attribute_setting : <attr_name>/<value> -> found: " +
                                  setting);
            }
            parent->get_attribute_to_sub_module_set()[fields[0]].insert(cell_id);
        }
    }

    cell_info->get_timing_arcs().register_attribute_settings(mode, settings);
    return true;
}

void DCALC_TIMING_NETLIST_LIB_DB::extract_mode_ids(std::vector<std::int32_t>& mode_ids,
                                                   const DCALC_LIBERTY_DFS_ITERATOR& keys, DCALC_TIMING_ARCS& arcs,
                                                   const char* cell_name) const {
    if (keys.exists("mode")) {
        std::vector<std::string> names;
        for (const DCALC_LIBERTY_KEY_VALUE& entry : keys["mode"].m_key_values) {
            names.clear();
            DCALC_TIMING_ARCS::split_mode_list(names, entry.m_value->get_string());
            if (!m_common_model_loaded) {
                for (const std::string& name : names)
                    if (arcs.get_mode_id(name) < 0) arcs.register_attribute_settings(name, {});
            }
            for (const std::string& name : names) mode_ids.push_back(arcs.get_mode_id(name));
        }
    } else if (keys.exists("default_operating_conditions")) {
        if (!m_common_model_loaded) create_dcalc_all_modes(arcs, cell_name);
        mode_ids.push_back(arcs.get_mode_id(std::string(cell_name) + "_dcalc_all_modes"));
    }
}

void DCALC_TIMING_NETLIST_LIB_DB::add_bcm_traits(const char* file_name) {
    // A file that is missing, not a regular file, or that cannot be read to
    // its end fails the command (read_side_file), and so does a line that
    // names no trait, at its line: every line is checked before the model
    // takes any trait.
    std::vector<std::pair<std::string, int>> lines;
    read_side_file(file_name, lines);
    std::vector<DCALC_TRAIT_ENUM> traits;
    for (const auto& [line, number] : lines) {
        const DCALC_TRAIT_ENUM trait = dcalc_get_trait_by_string(line.c_str());
        if (trait == DCALC_TRAIT_INVALID) dcalc_read_failed(file_name, number, "Unrecognized trait " + line);
        traits.push_back(trait);
    }
    for (const DCALC_TRAIT_ENUM trait : traits) m_timing_modules->get_bcm_traits().add_trait(trait);
}

std::string get_delay_table_type(const DCALC_LIBERTY_DFS_ITERATOR& keys) {
    for (const char* name : {"cell_rise", "cell_fall", "rise_constraint", "fall_constraint", "rise_transition",
                             "fall_transition", "receiver_capacitance1_rise", "receiver_capacitance1_fall",
                             "receiver_capacitance2_rise", "receiver_capacitance2_fall"}) {
        if (keys.exists(name)) return value_of(keys, name);
    }
    std::string text;
    keys.current_group()->get_string(text);
    keys.value_failed(ZOLTRA::fmt_sprintf("UNKNOWN TRANSITION TYPE: %s", text.c_str()));
}

DCALC_WAVEFORM_TYPE_ENUM get_wave_type(const DCALC_LIBERTY_DFS_ITERATOR& keys) {
    if (exists_any(keys, {"cell_rise", "rise_constraint", "rise_transition", "output_current_rise",
                          "receiver_capacitance1_rise", "receiver_capacitance2_rise"}))
        return DCALC_RISE;
    if (exists_any(keys, {"cell_fall", "fall_constraint", "fall_transition", "output_current_fall",
                          "receiver_capacitance1_fall", "receiver_capacitance2_fall"}))
        return DCALC_FALL;
    return static_cast<DCALC_WAVEFORM_TYPE_ENUM>(-1);
}

DCALC_DELAY_COMPONENT_ENUM get_component_type(const DCALC_LIBERTY_DFS_ITERATOR& keys) {
    if (exists_any(keys, {"rise_transition", "fall_transition"})) return DELAY_COMPONENT_SLEW;
    if (exists_any(keys, {"output_current_rise", "output_current_fall"})) return DELAY_COMPONENT_OUTPUT_CURRENT;
    if (exists_any(keys, {"receiver_capacitance1_rise", "receiver_capacitance1_fall"}))
        return DELAY_COMPONENT_RECEIVER_CAP1;
    if (exists_any(keys, {"receiver_capacitance2_rise", "receiver_capacitance2_fall"}))
        return DELAY_COMPONENT_RECEIVER_CAP2;
    return DELAY_COMPONENT_DELAY;
}
