// The library checks of the Liberty builder (the header attributes of each
// `library` group) and the step that marks the Liberty cells no netlist
// group names as unused. A library that fails a check (checks not bypassed)
// is the read error of its file: the build runs the checks before it builds
// anything, so the failed command leaves the model as it was.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_timing_data.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/msg/msg_read_error.h"
#include "platform/zoltra/zoltra_fmt.h"

namespace {

// A failed library check (dcalc_timing_check_failed).
void fail_check(const DCALC_LIBERTY_DFS_ITERATOR& keys, const std::string& message) {
    dcalc_timing_check_failed(keys, message);
}

bool equal_within_tolerance(double a, double b) { return gen_compare_with_specified_relative_error(a, b, 1e-5) == 0; }

// What a library lacking attribute `name` can add, after the refusal's own
// text: Liberty's default of the slew derate, which many libraries leave out.
std::string missing_attribute_note(const char* name) {
    if (std::string_view(name) != "slew_derate_from_library") return "";
    return "; add the line slew_derate_from_library : 1.0 ; to the library's header: 1.0 is Liberty's default";
}

// The single value of an attribute in scope of the walk. An absent one (a
// bypassed presence check) stops the build with the tree's text for a
// missing value; an absent, repeated or (for a number) non-numeric value is
// the read error of the library's file.
const DCALC_LIBERTY_TOKEN* value_in_scope(const DCALC_LIBERTY_DFS_ITERATOR& keys, const char* name) {
    if (!keys.exists(name)) {
        keys.value_failed(
            ZOLTRA::fmt_sprintf("No matching string value was found for %s: the library has no %s, whose value the "
                                "build needs (bypass_ie_on_timing_checks passes over a failed check, not over a "
                                "missing attribute)%s",
                                name, name, missing_attribute_note(name)));
    }
    return keys.value(name);
}

double number_in_scope(const DCALC_LIBERTY_DFS_ITERATOR& keys, const char* name) {
    value_in_scope(keys, name);
    return keys.float_value(name, 0);
}

}  // namespace

const char DCALC_TIMING_CHECK_BYPASS_NOTE[] =
    " (a failed check: the line bypass_ie_on_timing_checks = on in the settings file that DD_SETTINGS_FILE names "
    "prints it and goes on)";

void dcalc_timing_check_failed(const DCALC_LIBERTY_DFS_ITERATOR& keys, const std::string& check) {
    const std::string text = dcalc_liberty_note_empty_value(check);
    if (bypass_ie_on_timing_checks()) {
        std::printf("TIMING CHECK FAILED: %s\n", text.c_str());
        std::fflush(stdout);
        return;
    }
    // The tree keeps no lines: line 0 and the group path, then the note.
    const char* file = keys.file();
    dcalc_read_failed(file[0] != '\0' ? file : "Liberty data", 0,
                      text + ": in " + keys.group_path() + DCALC_TIMING_CHECK_BYPASS_NOTE);
}

void dcalc_refuse_waiver(const char* check, const std::vector<std::string>& values) {
    std::string given;
    for (const std::string& value : values) given += (given.empty() ? "" : ",") + value;
    msg_read_failed(
        ZOLTRA::fmt_sprintf("waiver.size() == 1: the check waiver %s takes one value, true or false, "
                            "not %s (load_check_waiver_file)",
                            check, dcalc_quoted_name(given)));
}

std::string dcalc_waiver_note(const char* check, const char* lets) {
    return ZOLTRA::fmt_sprintf(
        "; the line %s:true in a check waiver file given to load_check_waiver_file before "
        "link_design %s",
        check, lets);
}

void DCALC_TIMING_NETLIST_LIB_DB::test_library(const DCALC_LIBERTY_LEAF_STRING* library,
                                               const DCALC_LIBERTY_DFS_ITERATOR& keys) const {
    // Value texts and numbers of the attributes in scope of the library group.
    auto text = [&](const char* name) -> std::string { return value_in_scope(keys, name)->get_string(); };
    auto number = [&](const char* name) -> double { return number_in_scope(keys, name); };
    // The library's name is read only when a message needs it, so that a
    // library without one fails its first check before anything reads it.
    auto lib = [&]() -> std::string { return text("library"); };
    auto require = [&](const char* name) {
        const bool found = keys.exists(name);
        if (!found) {
            fail_check(keys, ZOLTRA::fmt_sprintf("%s specifier is missing in the library %s%s", name, lib(),
                                                 missing_attribute_note(name)));
        }
        return found;
    };
    auto require_with_rule = [&](const char* name, const char* rule) {
        const bool found = keys.exists(name);
        set_di_rule_status(found, rule, true);
        if (!found) fail_check(keys, ZOLTRA::fmt_sprintf("%s specifier is missing in the library %s", name, lib()));
    };

    // 1
    if (!keys.exists("library")) {
        std::string group_text;
        library->get_string(group_text);
        fail_check(keys, ZOLTRA::fmt_sprintf("library name does not exist in %s", group_text));
    }

    // 2, 3: time unit
    require_with_rule("time_unit", "LIB_TIME_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY");
    {
        const std::string value = text("time_unit");
        const bool ok = value == "1ns" || value == "1ps";
        set_di_rule_status(ok, "LIB_TIME_UNIT_SPECIFIER_SHOULD_EITHER_BE_NS_OR_PS", true);
        if (!ok) {
            fail_check(keys,
                       ZOLTRA::fmt_sprintf("time_unit specifier is not 1ns or 1ps, instead is %s in the library %s",
                                           value, lib()));
        }
    }

    // 4, 5: operating conditions
    require("default_operating_conditions");
    {
        std::vector<std::string> waiver;
        m_timing_modules->get_waiver_args("allow_inconsistent_operating_conditions", waiver);
        if (waiver.size() > 1) dcalc_refuse_waiver("allow_inconsistent_operating_conditions", waiver);
        if (waiver.size() == 1) set_di_rule_status(true, "LIB_DEFAULT_OPERATING_CONDITIONS_SHOULD_BE_IDENTICAL", false);
        if (waiver.size() != 1 || waiver.front() != "true") {
            const std::string value = text("default_operating_conditions");
            const bool ok = value == m_op_cond;
            set_di_rule_status(ok, "LIB_DEFAULT_OPERATING_CONDITIONS_SHOULD_BE_IDENTICAL", true);
            if (!ok) {
                fail_check(keys,
                           ZOLTRA::fmt_sprintf("top module %s default_operating_condition %s in the library %s is not "
                                               "equal to the one set for the build %s%s",
                                               m_top_module, value, lib(), m_op_cond,
                                               dcalc_waiver_note("allow_inconsistent_operating_conditions",
                                                                 "reads libraries of other default operating "
                                                                 "conditions")));
            }
        }
    }

    // 6 to 9: nominal operating point
    require("nom_process");
    require("nom_voltage");
    require("nom_temperature");
    set_di_rule_status(equal_within_tolerance(number("nom_process"), 1.0),
                       "LIB_PROCESS_AND_NOM_PROCESS_SPECIFIER_UNDER_OPERATING_CONDITIONS_SHOULD_BE_1.0", false);

    // 10, 11: voltage unit
    require_with_rule("voltage_unit", "LIB_VOLTAGE_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY");
    {
        const std::string value = text("voltage_unit");
        const bool ok = value == "1V" || value == "1mV";
        set_di_rule_status(ok, "LIB_VOLTAGE_UNIT_SPECIFIER_SHOULD_EITHER_BE_V_OR_MV", true);
        if (!ok) {
            fail_check(keys, ZOLTRA::fmt_sprintf("voltage_unit specifier is not 1V, instead is %s in the library %s",
                                                 value, lib()));
        }
    }

    // 12 to 14: capacitive load unit
    require_with_rule("capacitive_load_unit", "LIB_CAPACITIVE_LOAD_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY");
    {
        const std::string value = text("capacitive_load_unit");
        std::vector<std::string> pieces;
        tokenize<char>(value, pieces, ',');
        if (pieces.size() != 2) fail_check(keys, dcalc_capacitive_load_unit_entries(lib(), pieces.size()));
        // Without a second piece (a bypassed check 13) the unit is the whole
        // text, which then names no unit of its own and fails.
        const std::string unit = pieces.size() >= 2 ? pieces[1] : value;
        const bool ok =
            pieces.size() >= 2 && (unit.find("pf") != std::string::npos || unit.find("ff") != std::string::npos);
        set_di_rule_status(ok, "LIB_CAPACITIVE_LOAD_UNIT_SPECIFIER_SHOULD_BE_EITHER_PF_OR_FF", true);
        if (!ok) {
            fail_check(keys, ZOLTRA::fmt_sprintf("capacitive_load_unit is %s instead of pf or ff in the library %s",
                                                 unit, lib()));
        }
    }

    // 15 to 18: current and resistance units
    // A unit whose presence check was bypassed has no value to check.
    if (require("current_unit")) {
        const std::string value = text("current_unit");
        if (value != "1mA") {
            fail_check(keys, ZOLTRA::fmt_sprintf("current_unit specifier is not 1mA, instead is %s in the library %s",
                                                 value, lib()));
        }
    }
    if (require("pulling_resistance_unit")) {
        const std::string value = text("pulling_resistance_unit");
        if (value != "1ohm" && value != "1kohm") {
            fail_check(keys,
                       ZOLTRA::fmt_sprintf(
                           "pulling_resistance_unit specifier is not 1ohm or 1kohm, instead is %s in the library %s",
                           value, lib()));
        }
    }

    // 19 to 29: slew thresholds and derate
    require("slew_derate_from_library");
    require("slew_lower_threshold_pct_rise");
    require("slew_lower_threshold_pct_fall");
    require("slew_upper_threshold_pct_rise");
    require("slew_upper_threshold_pct_fall");
    const double derate = number("slew_derate_from_library");
    if (gen_compare_with_specified_relative_error(derate, 0.0, 1e-5) == 0) {
        fail_check(keys,
                   ZOLTRA::fmt_sprintf(
                       "slew_derate_from_library specifier is 0.0 in the library %s, which is not expected", lib()));
    }
    const double lower_rise = number("slew_lower_threshold_pct_rise");
    const double upper_rise = number("slew_upper_threshold_pct_rise");
    {
        const bool ok = equal_within_tolerance(lower_rise, number("slew_lower_threshold_pct_fall"));
        set_di_rule_status(ok, "LIB_SLEW_LOWER_THRESHOLD_PCT_RISE_SHOULD_EQUAL_TO_SLEW_LOWER_THRESHOLD_PCT_FALL", true);
        if (!ok) {
            fail_check(keys, ZOLTRA::fmt_sprintf("slew_lower_threshold_pct_rise specifier %s does not equal "
                                                 "slew_lower_threshold_pct_fall specifier %s in the library %s",
                                                 text("slew_lower_threshold_pct_rise"),
                                                 text("slew_lower_threshold_pct_fall"), lib()));
        }
    }
    {
        const bool ok = equal_within_tolerance(upper_rise, number("slew_upper_threshold_pct_fall"));
        set_di_rule_status(ok, "LIB_SLEW_UPPER_THRESHOLD_PCT_RISE_SHOULD_EQUAL_TO_SLEW_UPPER_THRESHOLD_PCT_FALL", true);
        if (!ok) {
            fail_check(keys, ZOLTRA::fmt_sprintf("slew_upper_threshold_pct_rise specifier %s does not equal "
                                                 "slew_upper_threshold_pct_fall specifier %s in the library %s",
                                                 text("slew_upper_threshold_pct_rise"),
                                                 text("slew_upper_threshold_pct_fall"), lib()));
        }
    }
    if (gen_compare_with_specified_relative_error(lower_rise, 0.0, 1e-5) == -1) {
        fail_check(keys,
                   ZOLTRA::fmt_sprintf("slew_lower_threshold_pct_rise specifier %s is less than 0 in the library %s",
                                       text("slew_lower_threshold_pct_rise"), lib()));
    }
    if (gen_compare_with_specified_relative_error(upper_rise, 100.0, 1e-5) == 1) {
        fail_check(keys,
                   ZOLTRA::fmt_sprintf("slew_upper_threshold_pct_rise specifier %s is more than 100 in the library %s",
                                       text("slew_upper_threshold_pct_rise"), lib()));
    }
    {
        const float ratio =
            (static_cast<float>(upper_rise) - static_cast<float>(lower_rise)) / static_cast<float>(derate);
        if (gen_compare_with_specified_relative_error(ratio, 100.0, 1e-5) == 1) {
            fail_check(keys,
                       ZOLTRA::fmt_sprintf("The difference of slew_upper_threshold_pct_rise %s and "
                                           "slew_lower_threshold_pct_rise %s divided by slew_derate_from_library %s "
                                           "is %f, which is bigger than 100 in the library %s",
                                           text("slew_upper_threshold_pct_rise"), text("slew_lower_threshold_pct_rise"),
                                           text("slew_derate_from_library"), static_cast<double>(ratio), lib()));
        }
    }

    // 30, 31: delay model
    require("delay_model");
    {
        const std::string value = text("delay_model");
        if (value != "table_lookup") {
            fail_check(
                keys, ZOLTRA::fmt_sprintf("delay_model is %s instead of table_lookup in the library %s", value, lib()));
        }
    }

    // 32 to 39: measurement thresholds, each 50 %
    for (const char* name : {"input_threshold_pct_rise", "input_threshold_pct_fall", "output_threshold_pct_rise",
                             "output_threshold_pct_fall"}) {
        require(name);
        if (!equal_within_tolerance(number(name), 50.0)) {
            fail_check(keys, ZOLTRA::fmt_sprintf("%s specifier is not 50.0, instead is %s in the library %s", name,
                                                 text(name), lib()));
        }
    }
}

namespace {

// Whether the walk stands on a library group: one under the `library`
// keyword, or a file's outermost group that holds cells under a header of no
// words (as `library {` reads), a library without a name.
bool is_library_group(const DCALC_LIBERTY_DFS_ITERATOR& keys) {
    const DCALC_LIBERTY_TOKEN* type = keys.current_key();
    if (type == nullptr) return false;
    if (type->get_string() == "library") return true;
    if (keys.depth() != 1 || type->get_string() != "GS") return false;
    for (const DCALC_LIBERTY_KEY_CHILD& child : keys.current_group()->m_children)
        if (child.m_key != nullptr && child.m_key->get_string() == "cell") return true;
    return false;
}

}  // namespace

void DCALC_TIMING_NETLIST_LIB_DB::test_group_contents(const DCALC_LIBERTY_DFS_ITERATOR& keys,
                                                      std::optional<std::unordered_set<std::string_view>>& used) const {
    const DCALC_LIBERTY_TOKEN* key = keys.current_key();
    if (key == nullptr) return;
    const std::string& type = key->get_string();
    // A pin the pin step takes: its constant (read for every pin) and, in a
    // cell the build keeps, its direction.
    if (type == "pin") {
        if (!keys.exists("direction")) return;
        // The pin record names the pin's cell: a pin outside any cell has
        // none (one directly in a library; read_lib refuses a file of groups
        // outside any library, a direct load_liberty does not).
        if (!keys.exists("cell"))
            keys.value_failed("a pin stands outside any cell group: a library's pins go inside its cells");
        const DCALC_BCM_PIN_INFO pin(keys);
        if (is_pin_type(pin.m_direction.c_str())) return;
        if (!m_common_model_loaded && !used) used = netlist_cells();
        const bool unused = m_common_model_loaded ? m_timing_modules->is_unused_liberty_cell(pin.m_cell_name)
                                                  : !used->empty() && !used->contains(pin.m_cell_name);
        if (!unused) {
            keys.value_failed("UNDEFINED PIN MAPPING FOUND, PIN STRING: " + dcalc_quoted_name(pin.m_direction),
                              "direction");
        }
        return;
    }
    // A template the edge step registers: its first variable.
    if ((type == "lu_table_template" || type == "output_current_template") && !keys.exists("variable_1"))
        keys.value_failed("keys.exists(\"variable_1\"): the template has no variable_1");
}

void DCALC_TIMING_NETLIST_LIB_DB::test_libraries() const {
    float vcc = DCALC_TIMING_DATA_INVALID_VALUE;
    // The cells the netlist uses, looked up only when a check needs them.
    std::optional<std::unordered_set<std::string_view>> used;
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_liberty_db); !keys.at_end(); keys.advance()) {
        test_group_contents(keys, used);
        if (!is_library_group(keys)) continue;
        test_library(keys.current_group(), keys);
        // The units the later steps scale by: a library they would refuse is
        // refused here, before anything of the model is built.
        find_transition_time_scaler(keys);
        find_time_unit_scaler(keys);
        find_capacitance_unit_scaler(keys);
        find_current_unit_scaler(keys);
        // The module step takes the model's supply voltage from it (the
        // last library's); each library's current tables are built against
        // its own.
        vcc = static_cast<float>(number_in_scope(keys, "nom_voltage"));
    }
    test_current_tables(vcc, used);
}

std::unordered_set<std::string_view> DCALC_TIMING_NETLIST_LIB_DB::netlist_cells() const {
    // The names are the trees' own interned texts, which outlive this call.
    std::unordered_set<std::string_view> cells;
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_netlist_db); !keys.at_end(); keys.advance()) {
        // Read from the group's own attributes: no lookup entry in each instance's group.
        if (keys.current_group()->leaf_exists("cell"))
            cells.insert(keys.current_group()->get_only_value("cell").m_value->get_string());
    }
    return cells;
}

void DCALC_TIMING_NETLIST_LIB_DB::find_unused_liberty_cells() const {
    const std::unordered_set<std::string_view> used = netlist_cells();
    std::unordered_set<std::string_view> liberty_cells;
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_liberty_db); !keys.at_end(); keys.advance()) {
        const DCALC_LIBERTY_TOKEN* type = keys.current_key();
        if (type != nullptr && type->get_string() == "cell")
            liberty_cells.insert(keys["cell"].get_only_leaf().m_value->get_string());
    }
    // A netlist that names no cell says nothing about which cells it uses.
    if (used.empty()) return;
    for (std::string_view cell : liberty_cells) {
        if (!used.contains(cell)) m_timing_modules->add_unused_liberty_cell(std::string(cell));
    }
}
