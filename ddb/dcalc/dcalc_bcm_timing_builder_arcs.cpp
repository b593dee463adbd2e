// Timing-arc building of the Liberty builder: the library's table templates
// and unit scalers are collected while the Liberty tree is walked, and every
// table group of a timing arc (and every edge definition of the netlist tree)
// becomes the edges of its arc and one stored value per mode of the arc.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/msg/msg.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

// Turns parsed Liberty and netlist groups into edges of a timing block and values held per corner.
// build_edges walks the libraries first and the netlist tree second, because the second walk uses
// the templates and unit scalers that the first one leaves behind. Table groups go to
// initialize_edge, which resolves the two pins, classifies the arc through the constant tables
// below, builds one delay value and stores it under a slot for the edge and mode. While the common
// model is being built, edges and slots are created; once it is loaded they are only looked up,
// and a mismatch fails.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_builder"

namespace {

// Name under which the outcome of the negative-slew test in initialize_edge is reported through
// set_di_rule_status.
constexpr const char* s_negative_slew_rule =
    "LIB_SLEW_TABLES_SHOULD_NOT_PRODUCE_NEG_OUTPUT_SLEW_FOR_ZERO_INPUT_SLEW_AND_NON_LOADED_OUTPUT";
// Stands for no particular transition; the negative-slew lookup passes it because that lookup
// concerns the table alone.
constexpr DCALC_WAVEFORM_TYPE_ENUM s_no_wave = static_cast<DCALC_WAVEFORM_TYPE_ENUM>(-1);

// The single value of an attribute found through the walk. One of the
// current group is read from its attributes: the walk's lookup would make an
// entry in the group, and the netlist tree has a group per edge.
const std::string& walk_text(const DCALC_LIBERTY_DFS_ITERATOR& keys, const char* name) {
    // The current group is tried first, so its own attribute wins over one of the same name in an
    // enclosing group.
    const DCALC_LIBERTY_LEAF_STRING* group = keys.current_group();
    if (group != nullptr && group->leaf_exists(name)) return group->get_only_value(name).m_value->get_string();
    return keys[name].get_only_leaf().m_value->get_string();
}

// get_wave_type can also give a value that is neither rise nor fall. Callers use this test to tell
// a table for one transition from one that serves both.
bool is_wave(DCALC_WAVEFORM_TYPE_ENUM wave) { return wave == DCALC_RISE || wave == DCALC_FALL; }

// What a `timing_type` value makes of an arc.
struct ARC_CLASS {
    // Compared with the whole `timing_type` text, so a spelling not listed in s_arc_classes finds
    // no class.
    const char* m_name;
    // Also decides later whether `timing_sense` may change the unateness and whether the second
    // table index is a transition.
    DCALC_TIMING_TYPE_ENUM m_timing_type;
    // Combinational arcs take theirs from `timing_sense` afterwards.
    CDB_UNATENESS_ENUM m_unateness;
    // Copied with m_use_for_max into the flags stored beside the value. Setup and recovery rows
    // set min alone, hold and removal rows max alone, and the other rows both.
    bool m_use_for_min;
    bool m_use_for_max;
    // Set for combinational_rise and combinational_fall, and handed to add_edge when the edge is
    // created.
    bool m_half_unate;
    // Passed to build_nldm_table; true in the setup and recovery rows and false in the rest.
    bool m_negate;
};

// For checks and clocked arcs the unateness records the clock edge: `_rising` names take
// CDB_POS_UNATE and `_falling` names CDB_NEG_UNATE. For example, setup_falling becomes a
// negative-unate SETUP_HOLD edge, used for min, with negation. The rows are filled by position, so
// a change to the field order of ARC_CLASS must be repeated here.
constexpr ARC_CLASS s_arc_classes[] = {
    {"combinational", DCALC_TIMING_TYPE_COMBINATIONAL, CDB_POS_UNATE, true, true, false, false},
    {"combinational_rise", DCALC_TIMING_TYPE_COMBINATIONAL, CDB_POS_UNATE, true, true, true, false},
    {"combinational_fall", DCALC_TIMING_TYPE_COMBINATIONAL, CDB_POS_UNATE, true, true, true, false},
    {"setup_rising", DCALC_TIMING_TYPE_SETUP_HOLD, CDB_POS_UNATE, true, false, false, true},
    {"setup_falling", DCALC_TIMING_TYPE_SETUP_HOLD, CDB_NEG_UNATE, true, false, false, true},
    {"hold_rising", DCALC_TIMING_TYPE_SETUP_HOLD, CDB_POS_UNATE, false, true, false, false},
    {"hold_falling", DCALC_TIMING_TYPE_SETUP_HOLD, CDB_NEG_UNATE, false, true, false, false},
    {"rising_edge", DCALC_TIMING_TYPE_TCO, CDB_POS_UNATE, true, true, false, false},
    {"falling_edge", DCALC_TIMING_TYPE_TCO, CDB_NEG_UNATE, true, true, false, false},
    {"recovery_rising", DCALC_TIMING_TYPE_RECOVERY_REMOVAL, CDB_POS_UNATE, true, false, false, true},
    {"recovery_falling", DCALC_TIMING_TYPE_RECOVERY_REMOVAL, CDB_NEG_UNATE, true, false, false, true},
    {"removal_rising", DCALC_TIMING_TYPE_RECOVERY_REMOVAL, CDB_POS_UNATE, false, true, false, false},
    {"removal_falling", DCALC_TIMING_TYPE_RECOVERY_REMOVAL, CDB_NEG_UNATE, false, true, false, false},
    {"minimum_period", DCALC_TIMING_TYPE_MINIMUM_PERIOD, CDB_POS_UNATE, true, true, false, false},
    {"min_pulse_width", DCALC_TIMING_TYPE_MIN_PULSE_WIDTH, CDB_POS_UNATE, true, true, false, false},
};

// A nochange arc is a setup check on one edge of its table and a hold check
// on the other: (value, type of its RISE table, type of its FALL table).
constexpr const char* s_nochange_types[][3] = {
    {"nochange_high_high", "setup_rising", "hold_falling"},
    {"nochange_low_high", "hold_falling", "setup_rising"},
    {"nochange_low_low", "hold_rising", "setup_falling"},
    {"nochange_high_low", "setup_falling", "hold_rising"},
};

// The extra pulse-width edge of a pin that generates pulses.
struct PULSE_COMPANION {
    // Matched against the text of `pulse_info` or `pulse_clock`; the value `none` is handled
    // before this table is searched.
    const char* m_name;
    DCALC_TIMING_TYPE_ENUM m_timing_type;
    // The triggering edge. It identifies the companion edge and also picks the transition its
    // value is stored under: rise for CDB_POS_UNATE, fall for CDB_NEG_UNATE.
    CDB_UNATENESS_ENUM m_unateness;
};

// For example, fall_triggered_low_pulse adds a LOW_PULSE_WIDTH edge with CDB_NEG_UNATE, whose
// value is stored under DCALC_FALL.
constexpr PULSE_COMPANION s_pulse_companions[] = {
    {"rise_triggered_high_pulse", DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH, CDB_POS_UNATE},
    {"rise_triggered_low_pulse", DCALC_TIMING_TYPE_LOW_PULSE_WIDTH, CDB_POS_UNATE},
    {"fall_triggered_high_pulse", DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH, CDB_NEG_UNATE},
    {"fall_triggered_low_pulse", DCALC_TIMING_TYPE_LOW_PULSE_WIDTH, CDB_NEG_UNATE},
};

// Registers a `lu_table_template` or `output_current_template` group: one
// entry per variable, each with the breakpoints of its index. An index the
// template leaves out takes the breakpoints of the last index read before it
// (one working list serves all three).
void register_template(const DCALC_LIBERTY_LEAF_STRING* group, const char* type, const DCALC_LIBERTY_DFS_ITERATOR& keys,
                       DCALC_LUT_TEMPLATE_INFO& lut_template_info) {
    // The library name is half of the key a template is stored under, so a template outside a
    // library group cannot be registered.
    if (!keys.exists("library")) keys.value_failed("keys.exists(\"library\"): the template is in no library group");
    const std::string& library = walk_text(keys, "library");
    // A group holds its own name in a leaf called after its type, which is why the type text
    // serves as the attribute name here.
    const std::string& name = group->get_leaf(type)->get_only_leaf().m_value->get_string();
    if (!keys.exists("variable_1")) keys.value_failed("keys.exists(\"variable_1\"): the template has no variable_1");

    static constexpr const char* s_variables[] = {"variable_1", "variable_2", "variable_3"};
    static constexpr const char* s_indexes[] = {"index_1", "index_2", "index_3"};
    std::vector<DCALC_LUT_TEMPLATE> entries;
    // Declared outside the loop so that it keeps its contents between variables. With index_1 of
    // 1, 2, 3 and no index_2, the second entry also gets 1, 2, 3; without index_1 the first entry
    // has no breakpoints.
    std::vector<float> breakpoints;
    // Stops at the first missing variable, so a variable_3 without a variable_2 is not read.
    for (int k = 0; k < 3 && keys.exists(s_variables[k]); ++k) {
        if (keys.exists(s_indexes[k])) {
            breakpoints = keys.float_array(s_indexes[k]);
        }
        entries.push_back(DCALC_LUT_TEMPLATE{walk_text(keys, s_variables[k]), breakpoints});
    }
    // Keyed by library and then by template, so equal template names in two libraries stay apart.
    // A second template of the same name in one library replaces the first.
    lut_template_info[library][name] = std::move(entries);
}

// Whether a table of statistical variation (or a DC current) is in scope:
// the model keeps none of them.
bool has_statistical_table(const DCALC_LIBERTY_DFS_ITERATOR& keys) {
    // The lookup covers enclosing groups as well, so a group nested inside one of these tables is
    // recognised too.
    for (const char* statistical :
         {"ocv_sigma_cell_rise", "ocv_sigma_cell_fall", "ocv_sigma_rise_transition", "ocv_sigma_fall_transition",
          "ocv_sigma_rise_constraint", "ocv_sigma_fall_constraint", "dc_current"}) {
        if (keys.exists(statistical)) return true;
    }
    return false;
}

// The class of the `timing_type` in scope (a nochange arc's as the rise or
// fall of the table group at the walk's position makes it); null for clear,
// preset and every type the model has no edge for.
const ARC_CLASS* find_arc_class(const DCALC_LIBERTY_DFS_ITERATOR& keys) {
    // Taken as a copy because it may be rewritten below. `timing_type` must be in scope, and both
    // callers test for it first.
    std::string value = walk_text(keys, "timing_type");
    for (const auto& nochange : s_nochange_types) {
        // For example, nochange_low_high becomes hold_falling for a RISE table and setup_rising
        // for a FALL table, so one timing group yields two different checks.
        if (value != nochange[0]) continue;
        const DCALC_WAVEFORM_TYPE_ENUM wave = get_wave_type(keys);
        // Without a rise or fall table there is no way to choose between the setup and the hold
        // half.
        if (!is_wave(wave)) keys.value_failed(ZOLTRA::fmt_sprintf("unknown timing type %s", value.c_str()));
        value = nochange[wave == DCALC_RISE ? 1 : 2];
        break;
    }
    // A skew arc is modelled as the hold check on the same clock edge: skew_rising ends up as
    // SETUP_HOLD with CDB_POS_UNATE, used for max.
    if (value == "skew_rising") value = "hold_rising";
    if (value == "skew_falling") value = "hold_falling";
    // Stays null when no row matches, which callers take as the sign to drop the arc.
    const ARC_CLASS* arc_class = nullptr;
    for (const ARC_CLASS& candidate : s_arc_classes) {
        if (value == candidate.m_name) arc_class = &candidate;
    }
    return arc_class;
}

// The timing groups of one library whose arcs the build leaves out: those
// without related_pin and those naming a pin their cell lacks, each counted
// once however many tables it holds. The library gets one warning, which
// shows the first few.
class SKIPPED_TIMING_GROUPS {
  public:
    // Reports the library before and starts the one the walk stands on.
    void start_library(const DCALC_LIBERTY_DFS_ITERATOR& keys) {
        // Must run before the two names below are replaced, since the warning text for the
        // previous library uses them.
        report();
        m_library = keys.exists("library") ? walk_text(keys, "library") : std::string();
        m_file = keys.file();
    }
    // The walk enters a timing group (or a generated clock).
    void enter_timing_group() { ++m_timing_group; }
    // The timing group entered last leaves its arcs out: its cell, its pin
    // and what is missing.
    void add(const std::string& cell, const std::string& pin, const std::string& missing) {
        // Several tables of one timing group can arrive here. If the seventh group entered has
        // four tables, the first call sets m_counted to 7 and the other three return at once. This
        // relies on enter_timing_group having been called for the group before its tables are
        // visited.
        if (m_counted == m_timing_group) return;
        m_counted = m_timing_group;
        ++m_count;
        // The count above goes on past the limit, while the stored descriptions stop at SHOWN.
        if (m_shown.size() < SHOWN) m_shown.push_back("cell " + cell + ", pin " + pin + ": " + missing);
    }
    // Warns of the library's skipped timing groups, and starts over.
    void report() {
        if (m_count > 0) {
            std::string text;
            for (const std::string& shown : m_shown) text += (text.empty() ? "" : "; ") + shown;
            // With 8 skipped groups, five are spelled out and the text ends in " and 3 more".
            if (m_count > static_cast<int>(m_shown.size()))
                text += " and " + std::to_string(m_count - static_cast<int>(m_shown.size())) + " more";
            const std::string library = "library " + (m_library.empty() ? std::string("without a name") : m_library) +
                                        (m_file.empty() ? std::string() : " of " + m_file);
            msg_post(MSG_DCALC::W::LIBERTY_TIMING_GROUPS_SKIPPED(library, m_count, text), nullptr);
        }
        // The two group counters are left running: m_timing_group only grows, so a group of the
        // next library cannot equal the last one counted.
        m_count = 0;
        m_shown.clear();
    }

  private:
    // Limits the length of the warning, not the number of groups counted.
    static constexpr std::size_t SHOWN = 5;
    // Name and file of the library now being walked, kept because the warning is posted only after
    // the walk has left it.
    std::string m_library;
    std::string m_file;
    int m_count = 0;
    std::vector<std::string> m_shown;
    // Serves as the identity of the current timing group; it starts equal to m_counted, so a group
    // must be entered before add has any effect.
    std::uint64_t m_timing_group = 0;  // timing groups entered
    std::uint64_t m_counted = 0;       // the last one counted
};

}  // namespace

// A table with no `timing_type` in scope counts as modelled, because initialize_edge has a default
// type for it.
bool is_modelled_arc_table(const DCALC_LIBERTY_DFS_ITERATOR& keys) {
    // Tested first so that a statistical table never reaches find_arc_class, which fails on a
    // nochange arc whose table is neither rise nor fall.
    if (has_statistical_table(keys)) return false;
    return !keys.exists("timing_type") || find_arc_class(keys) != nullptr;
}

// Errors in the input are raised through the walk's value_failed, so the result carries no
// failure: the one return gives true.
bool DCALC_TIMING_NETLIST_LIB_DB::build_edges() const {
    GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC BUILD EDGES");

    // Gathers the templates of all libraries walked and is not cleared between them; tables read
    // later look their breakpoints up here.
    DCALC_LUT_TEMPLATE_INFO lut_template_info;
    // These factors of 1 hold until a library group is met. Each library then overwrites all four,
    // and the netlist walk runs with those of the last library.
    float transition_scaler = 1.0f;
    float time_scaler = 1.0f;
    float capacitance_scaler = 1.0f;
    float current_scaler = 1.0f;
    SKIPPED_TIMING_GROUPS skipped;

    // The order of the walk matters: a library group must be met before its contents, because the
    // scalers and the skip report are set up there, and a timing group before its tables.
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_liberty_db); !keys.at_end(); keys.advance()) {
        const DCALC_LIBERTY_LEAF_STRING* group = keys.current_group();
        const DCALC_LIBERTY_TOKEN* key = keys.current_key();
        // A group without a key has no type text. A static empty string gives the reference below
        // something lasting to bind to.
        static const std::string s_root_type;
        const std::string& type = key == nullptr ? s_root_type : key->get_string();
        if (type == "library") {
            skipped.start_library(keys);
            transition_scaler = find_transition_time_scaler(keys);
            time_scaler = find_time_unit_scaler(keys);
            capacitance_scaler = find_capacitance_unit_scaler(keys);
            current_scaler = find_current_unit_scaler(keys);
            continue;
        }
        if (type == "lu_table_template" || type == "output_current_template") {
            register_template(group, type.c_str(), keys, lut_template_info);
            continue;
        }
        // Counted before the filter below, since a timing group normally has no values of its own
        // and would be passed over there.
        if (type == "timing" || type == "generated_clock") skipped.enter_timing_group();
        // Output-current groups are accepted by type because their numbers sit in nested vectors;
        // `shifts` brings in generated clocks. A vector group carries its name in a leaf called
        // `vector`, so the test that follows skips the vector itself and leaves it to the table
        // around it.
        const bool candidate = type == "output_current_rise" || type == "output_current_fall" ||
                               group->leaf_exists("values") || group->leaf_exists("shifts");
        // The vectors of an output-current table are read through their parent.
        if (!candidate || group->leaf_exists("vector")) continue;

        // Both names may come from enclosing groups, so this holds for a table nested at any depth
        // inside the timing group of a pin.
        const bool timing = keys.exists("timing") && keys.exists("pin");
        if (keys.exists("cell") &&
            ((timing && keys.exists("related_pin")) || (keys.exists("generated_clock") && keys.exists("master_pin")))) {
            // Filled by initialize_edge when an end of the arc is no pin of the cell; still empty
            // after the call when both ends were found or the arc was dropped for another reason.
            std::string missing;
            initialize_edge(group, keys, lut_template_info, transition_scaler, time_scaler, capacitance_scaler,
                            current_scaler, &missing);
            // A generated clock's pin is its clock_pin.
            if (!missing.empty())
                skipped.add(walk_text(keys, "cell"), walk_text(keys, keys.exists("pin") ? "pin" : "clock_pin"),
                            missing);
        } else if (keys.exists("receiver_capacitance") && keys.exists("pin") && !keys.exists("timing")) {
            // Handles receiver capacitance given for the pin as a whole. Inside a timing group it
            // does not come here, as the condition asks for the absence of `timing`.
            initialize_pin_receiver_cap(group, keys, lut_template_info, transition_scaler, time_scaler,
                                        capacitance_scaler);
        } else if (timing && keys.exists("cell") && !arc_is_dropped(keys)) {
            // An arc needs the pin it starts from.
            skipped.add(walk_text(keys, "cell"), walk_text(keys, "pin"), "no related_pin");
        }
    }
    // start_library reports a library when the next one begins, so the last one needs this call.
    skipped.report();

    // Runs after the library walk because edge definitions may use its templates and are scaled
    // with its factors.
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_netlist_db); !keys.at_end(); keys.advance()) {
        const DCALC_LIBERTY_LEAF_STRING* group = keys.current_group();
        // Asks the group itself rather than the scope, so groups nested inside an edge definition
        // do not define the edge again.
        if (group->leaf_exists("related_pin")) {
            // No string for a missing pin is passed: an edge definition with an unknown pin is
            // ignored, with a printed warning if build-time warnings are on, and does not enter
            // the skip report.
            initialize_edge(group, keys, lut_template_info, transition_scaler, time_scaler, capacitance_scaler,
                            current_scaler);
        }
    }
    return true;
}

// Repeats the conditions under which initialize_edge drops an arc, for groups that never get there
// because they lack `related_pin`. A change to the conditions in one place has to be made in the
// other, or the warning will count groups that would have been dropped.
bool DCALC_TIMING_NETLIST_LIB_DB::arc_is_dropped(const DCALC_LIBERTY_DFS_ITERATOR& keys) const {
    if (has_bcm_trait(DCALC_TRAIT_IGNORE_SLEW_TABLES) && get_component_type(keys) == DELAY_COMPONENT_SLEW) return true;
    if (keys.exists("cell") && m_timing_modules->is_unused_liberty_cell(walk_text(keys, "cell"))) return true;
    return !is_modelled_arc_table(keys);
}

// Works in stages: drop arcs outside the model, resolve both pins, classify, build the value, then
// create or find the edge and store the value per mode. Edges and slots are touched only in the
// last stage, so the early returns add none. The library walk passes missing_pin to learn which
// end was not found.
void DCALC_TIMING_NETLIST_LIB_DB::initialize_edge(const DCALC_LIBERTY_LEAF_STRING* group,
                                                  const DCALC_LIBERTY_DFS_ITERATOR& keys,
                                                  const DCALC_LUT_TEMPLATE_INFO& lut_template_info,
                                                  float transition_scaler, float time_scaler, float capacitance_scaler,
                                                  float current_scaler, std::string* missing_pin) const {
    // Arcs the model does not represent leave nothing behind.
    if (has_bcm_trait(DCALC_TRAIT_IGNORE_SLEW_TABLES) && get_component_type(keys) == DELAY_COMPONENT_SLEW) return;
    // Left empty when no cell is in scope; the pin selection below then ends in its failure
    // branch.
    const std::string cell = keys.exists("cell") ? walk_text(keys, "cell") : std::string();
    if (m_timing_modules->is_unused_liberty_cell(cell)) return;
    if (has_statistical_table(keys)) return;

    // The pins: an arc or edge definition, or a generated clock.
    std::string pin;
    std::string related_pin;
    if (keys.exists("cell") && keys.exists("pin") && keys.exists("related_pin")) {
        related_pin = walk_text(keys, "related_pin");
        pin = walk_text(keys, "pin");
    } else if (keys.exists("cell") && keys.exists("master_pin") && keys.exists("clock_pin") && keys.exists("edges") &&
               keys.exists("shifts")) {
        // For a generated clock the arc runs from the master pin to the clock pin, which take the
        // places of `related_pin` and `pin`.
        related_pin = walk_text(keys, "master_pin");
        pin = walk_text(keys, "clock_pin");
    } else {
        std::string text;
        group->get_string(text);
        keys.value_failed(
            ZOLTRA::fmt_sprintf("Edge definition must contain at minimum cell, bcm_name, pin, and "
                                "related_pin. Current cell: %s. Current def: %s\n",
                                cell.c_str(), text.c_str()));
    }

    DCALC_TIMING_BLOCK_INFO* block = get_module(cell.c_str());
    // Both ends start out as pins of the block itself, with a default sub-instance id. resolve_end
    // rewrites an end only when the definition names an instance.
    DCALC_TIMING_EDGE_PIN_ID from(DCALC_TIMING_SUBINSTANCE_ID(),
                                  DCALC_TIMING_PIN_ID(m_timing_modules->get_str_id(related_pin)));
    DCALC_TIMING_EDGE_PIN_ID to(DCALC_TIMING_SUBINSTANCE_ID(), DCALC_TIMING_PIN_ID(m_timing_modules->get_str_id(pin)));

    // Each end is a pin of the block itself or, when the definition names an
    // instance, a pin of one of its sub-instances.
    auto resolve_end = [&](const char* instance_attribute, const char* instance_text, const std::string& pin_name,
                           const char* warning, const char* attribute, DCALC_TIMING_EDGE_PIN_ID& end) {
        if (keys.exists(instance_attribute)) {
            const std::string& instance = walk_text(keys, instance_attribute);
            const int instance_id = block->get_str_id(instance);
            // The name must be known to the block and also belong to one of its sub-instances; a
            // known string that names something else is refused.
            if (instance_id < 0 || !block->get_sub_instances().contains(instance_id)) {
                std::string text;
                group->get_string(text);
                keys.value_failed("Module " + block->get_module_name() + instance_text + instance + "\n" + text);
            }
            end = block->get_edge_pin_id(DCALC_TIMING_SUBINSTANCE_ID(instance_id),
                                         DCALC_TIMING_PIN_ID(block->get_str_id(pin_name)));
            return true;
        }
        // An absent pin of the block is not an error: the caller is told through missing_pin and
        // the arc is skipped, whereas an unknown instance above fails.
        if (block->find_pin(DCALC_TIMING_PIN_ID(block->get_str_id(pin_name))) == nullptr) {
            // The warning text is used as the format, so it must take exactly two strings, the pin
            // and the cell.
            if (print_build_time_warnings()) std::printf(warning, pin_name.c_str(), cell.c_str());
            if (missing_pin != nullptr)
                *missing_pin =
                    dcalc_liberty_note_empty_value(std::string(attribute) + " " + pin_name + " is no pin of the cell");
            return false;
        }
        return true;
    };
    // The arriving end is checked first; if both pins are absent, only this one is reported.
    if (!resolve_end("pin_instance", " does not contain a pin instance ", pin,
                     "[WARNING] Pin %s does not exist on block %s. Edge will be ignored.\n",
                     keys.exists("clock_pin") && !keys.exists("related_pin") ? "clock_pin" : "pin", to)) {
        return;
    }
    if (!resolve_end("related_instance", " does not contain a related instance ", related_pin,
                     "[WARNING] Related pin %s does not exist on block %s. Edge will be ignored.\n",
                     keys.exists("related_pin") ? "related_pin" : "master_pin", from)) {
        return;
    }

    // Classification.
    DCALC_TIMING_TYPE_ENUM timing_type = DCALC_TIMING_TYPE_NET_RC;
    CDB_UNATENESS_ENUM unateness = CDB_POS_UNATE;
    DCALC_USE_FOR_COMP_MIN_MAX use;
    bool half_unate = false;
    bool negate = false;
    if (!keys.exists("timing_type")) {
        // With no `timing_type`, `default_operating_conditions` in scope makes the arc
        // combinational; otherwise it counts as net RC.
        timing_type =
            keys.exists("default_operating_conditions") ? DCALC_TIMING_TYPE_COMBINATIONAL : DCALC_TIMING_TYPE_NET_RC;
    } else {
        const ARC_CLASS* arc_class = find_arc_class(keys);
        // Clear, preset and other unlisted types end here, before any edge exists.
        if (arc_class == nullptr) return;
        timing_type = arc_class->m_timing_type;
        unateness = arc_class->m_unateness;
        use.use_for_min = arc_class->m_use_for_min;
        use.use_for_max = arc_class->m_use_for_max;
        half_unate = arc_class->m_half_unate;
        negate = arc_class->m_negate;
    }

    // An arc the pin directions refuse, or one from a pin to itself, is the
    // read error of the library that gives it (check_edge stops a build
    // that C++ code drives).
    bool self_feeding = false;
    // Comes after the classification because the refusal depends on the timing type. self_feeding
    // tells the two reasons apart: a refusal over pin directions goes to
    // dcalc_timing_check_failed, and the longer message is worded for an arc from a pin to itself.
    if (const std::string refusal = edge_refusal(block, from, to, timing_type, self_feeding); !refusal.empty()) {
        if (!self_feeding) dcalc_timing_check_failed(keys, refusal);
        const char* const related = keys.exists("related_pin") ? "related_pin" : "master_pin";
        keys.value_failed(ZOLTRA::fmt_sprintf("%s: the timing group's %s names the pin the group is in, which only "
                                              "a check of that pin may (timing_type min_pulse_width or "
                                              "minimum_period); give the group its timing_type or name the pin the "
                                              "arc starts from (the check waiver test_self_feeding_edge lets such "
                                              "an arc through)",
                                              refusal.c_str(), related),
                          related);
    }

    // For the remaining types the unateness already stands for the clock edge. A rising_edge arc
    // with a `timing_sense` of non_unate therefore keeps CDB_POS_UNATE, and the attribute only
    // causes a warning.
    const bool sense_applies = timing_type == DCALC_TIMING_TYPE_COMBINATIONAL ||
                               timing_type == DCALC_TIMING_TYPE_NET_RC ||
                               timing_type == DCALC_TIMING_TYPE_TRANSPARENT_TDQ;
    if (keys.exists("timing_sense")) {
        const std::string& sense = walk_text(keys, "timing_sense");
        if (sense_applies) {
            if (sense == "positive_unate") {
                unateness = CDB_POS_UNATE;
            } else if (sense == "negative_unate") {
                unateness = CDB_NEG_UNATE;
            } else if (sense == "non_unate") {
                unateness = CDB_NON_UNATE;
            } else {
                std::printf("UNKNOWN UNATENESS: %s\n", sense.c_str());
                keys.value_failed("Unknown unateness", "timing_sense");
            }
        } else if (print_build_time_warnings()) {
            std::printf("[WARNING] Ignoring timing_sense found on a %s edge between %s->%s\n",
                        get_timing_type_string(timing_type), related_pin.c_str(), pin.c_str());
        }
    } else if (timing_type == DCALC_TIMING_TYPE_COMBINATIONAL && !keys.exists("edges")) {
        // A combinational arc has no polarity of its own to fall back on. Generated clocks are
        // exempt, since their reference edge sets it below.
        const std::string text = ZOLTRA::fmt_sprintf(
            "pin %s related_pin %s in the cell %s is a combinational arc but does not have a timing sense", pin.c_str(),
            related_pin.c_str(), cell.c_str());
        dcalc_timing_check_failed(keys, text);
    }

    // A generated clock is a pulse-width edge on its reference edge; a pin
    // that generates pulses gets a pulse-width edge beside every arc ending
    // on it.
    const PULSE_COMPANION* companion = nullptr;
    if (keys.exists("edges")) {
        const std::vector<float> edges = keys.float_array("edges");
        // The size is tested first so that both elements exist. A non-numeric first edge also
        // fails here, because NaN is unequal to itself.
        if (edges.size() < 2 || edges[0] != edges[1])
            keys.value_failed("edges[0] == edges[1]: a generated clock's edges start with its reference edge twice",
                              "edges");
        // Compared after truncation as floats: a huge or non-numeric edge
        // never reaches an integer conversion.
        const float reference = std::trunc(edges[0]);
        if (reference == 1.0f) {
            unateness = CDB_POS_UNATE;
        } else if (reference == 2.0f) {
            unateness = CDB_NEG_UNATE;
        } else {
            keys.value_failed("Unexpected reference edge for generated clock", "edges");
        }
        // Replaces the type found above; the pulse attributes are not consulted for a generated
        // clock.
        timing_type = DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH;
    } else {
        const char* pulse_attribute = nullptr;
        // `pulse_info` is preferred only when the setting allows it; with the setting off, or
        // without that attribute, `pulse_clock` is used.
        if (dcalc_builder_settings().m_use_new_pulse_identifier && keys.exists("pulse_info")) {
            pulse_attribute = "pulse_info";
        } else if (keys.exists("pulse_clock")) {
            pulse_attribute = "pulse_clock";
        }
        if (pulse_attribute != nullptr) {
            const std::string& pulse = walk_text(keys, pulse_attribute);
            // `none` leaves companion null, so the arc gets no extra edge; any other text must be
            // in the table.
            if (pulse != "none") {
                for (const PULSE_COMPANION& candidate : s_pulse_companions) {
                    if (pulse == candidate.m_name) companion = &candidate;
                }
                if (companion == nullptr) keys.value_failed("Unexpected pulse clock type", pulse_attribute);
            }
        }
    }

    // The value of the table group. The value objects live for this call:
    // storing keeps a shared copy in the per-corner arcs.
    use.comp = get_component_type(keys);
    const DCALC_WAVEFORM_TYPE_ENUM wave = get_wave_type(keys);
    DCALC_TIMING_DELAY_LIB_ARRAY table;
    DCALC_TIMING_DELAY_FLOAT constant;
    DCALC_TIMING_DELAY_WAVEFORM_ARRAY waveforms;
    // Points at whichever of the three objects above the build functions fill, so it must not be
    // kept beyond this call. It may also be null, which the slew test below allows for.
    const DCALC_TIMING_DELAY_TYPE* value = nullptr;
    if (use.comp == DELAY_COMPONENT_OUTPUT_CURRENT) {
        const std::string description = ZOLTRA::fmt_sprintf(
            "PIN: %s RELATED_PIN: %s UNATENESS: %s TIMING_TYPE: %s", pin.c_str(), related_pin.c_str(),
            dcalc_unateness_name(unateness), get_timing_type_string(timing_type));
        value = build_current_table(keys, lut_template_info, transition_scaler, time_scaler, capacitance_scaler,
                                    current_scaler, &waveforms, wave, description);
    } else {
        // The tables of these checks are indexed by two transition times, while delay tables have
        // a load on the second axis. The flag tells build_nldm_table which kind it is reading.
        const bool second_index_is_transition =
            timing_type == DCALC_TIMING_TYPE_SETUP_HOLD || timing_type == DCALC_TIMING_TYPE_RECOVERY_REMOVAL ||
            timing_type == DCALC_TIMING_TYPE_MINIMUM_PERIOD || timing_type == DCALC_TIMING_TYPE_MIN_PULSE_WIDTH;
        value = build_nldm_table(group, keys, lut_template_info, transition_scaler, time_scaler, capacitance_scaler,
                                 &table, &constant, timing_type, use.comp == DELAY_COMPONENT_SLEW, negate,
                                 second_index_is_transition);
    }

    // A transition table must not give a negative slew for the configured
    // input slew into the pin's own capacitance plus the configured load.
    if (value != nullptr && value->cast2libarray() != nullptr && use.comp == DELAY_COMPONENT_SLEW) {
        const DCALC_BUILDER_SETTINGS& settings = dcalc_builder_settings();
        DCALC_CAPACITANCE_PF pin_cap = 0.0f;
        // Uses find rather than indexing, so that the test does not create an entry for a block
        // that has none.
        const auto arcs = m_timing_model->m_per_corner_timing_arcs.find(block->get_id().get_int_data());
        if (arcs != m_timing_model->m_per_corner_timing_arcs.end() && is_wave(wave)) {
            const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> caps =
                arcs->second.get_intrinsic_pin_cap(DCALC_TIMING_PIN_ID(m_timing_modules->get_str_id(pin)));
            // Without a valid minimum capacitance for this transition the pin counts as 0, and the
            // load is the configured one alone.
            if (caps.is_valid(DCALC_MIN, wave)) pin_cap = caps.get(DCALC_MIN, wave);
        }
        const DCALC_CAPACITANCE_PF load = pin_cap + settings.m_output_cap_for_negative_slew_check;
        const DCALC_TRANSITION_TIME_NS slew = settings.m_input_slew_for_negative_slew_check;
        float result = 0.0f;
        value->cast2libarray()->get(result, slew, load, static_cast<DCALC_MIN_MAX_ENUM>(-1), s_no_wave,
                                    DELAY_COMPONENT_INVALID);
        // A result of exactly zero is accepted; the waiver is asked only when the slew is
        // negative.
        if (result < 0.0f && !m_timing_modules->waive_check("allow_negative_transition_times")) {
            const std::string text = ZOLTRA::fmt_sprintf(
                "pin: %s related_pin: %s in block: %s has NLDM %s transition table that results in negative slew: "
                "%8fns with an output cap: %8fpf and input slew: %8fns",
                pin.c_str(), related_pin.c_str(), cell.c_str(), wave == DCALC_FALL ? "FALL" : "RISE",
                static_cast<double>(result), static_cast<double>(load), static_cast<double>(slew));
            if (settings.m_disable_negative_slew_error) {
                // With the error disabled the rule is recorded with status true and the finding is
                // just printed; otherwise it is recorded as false and goes to the timing check
                // failure.
                set_di_rule_status(true, s_negative_slew_rule, false);
                std::printf("%s\n", text.c_str());
            } else {
                set_di_rule_status(false, s_negative_slew_rule, false);
                dcalc_timing_check_failed(keys, text);
            }
        } else {
            // Reached for a slew that is not negative and also for a waived negative one.
            set_di_rule_status(true, s_negative_slew_rule, false);
        }
    }

    // The edges, and the value under every mode of the arc.
    DCALC_TIMING_ARCS& timing_arcs = block->get_timing_arcs();
    DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_EDGE_ID>& data_map = timing_arcs.get_edge_data_map();
    // While the common model is being built the edge is added. Once it is loaded the set of edges
    // is fixed, so an arc found in this corner but not in the model is an error.
    auto edge_of = [&](CDB_UNATENESS_ENUM u, DCALC_TIMING_TYPE_ENUM type) {
        if (!m_common_model_loaded) return block->add_edge(from, to, u, type, half_unate);
        const DCALC_TIMING_EDGE_ID edge = block->get_edge_manager().find_edge(from, to, u, type);
        if (edge < 0) {
            keys.value_failed(ZOLTRA::fmt_sprintf(
                "Multicorner check failed - edge missing from common model: PIN: %s "
                "RELATED_PIN: %s UNATENESS: %s TIMING_TYPE: %s",
                pin.c_str(), related_pin.c_str(), dcalc_unateness_name(u), get_timing_type_string(type)));
        }
        return edge;
    };
    // A loaded common model gives -1 for a mode name it does not have.
    auto mode_name = [&](int mode) {
        // Falls back to the bare number so that an error message can be made even for a mode
        // without a name.
        return mode >= 0 && mode < timing_arcs.get_mode_count() ? timing_arcs.get_mode_name(mode)
                                                                : std::to_string(mode);
    };
    // Files the value under the slot of an edge and mode. The slot numbers belong to the common
    // model and the values to the corner, so corners that use the same model agree on where a
    // value sits.
    auto store = [&](DCALC_PER_CORNER_TIMING_ARCS& per_corner, DCALC_TIMING_EDGE_ID edge,
                     DCALC_WAVEFORM_TYPE_ENUM transition, int mode) {
        int slot = -1;
        if (!m_common_model_loaded) {
            // The list is indexed by edge id and grows on demand: edge 7 needs at least 8 entries.
            if (data_map.m_elem_to_mode_list.size() < static_cast<std::size_t>(edge) + 1) {
                data_map.m_elem_to_mode_list.resize(static_cast<std::size_t>(edge) + 1);
            }
            auto& pairs = data_map.m_elem_to_mode_list[edge];
            for (const auto& pair : pairs) {
                // An index of -1 marks a pair without a slot, so it is not reused.
                if (pair.mode_id == mode && pair.index != -1) {
                    slot = pair.index;
                    break;
                }
            }
            if (slot == -1) {
                // Rise and fall of one edge and mode share a slot. If m_index_size is 10, the rise
                // value takes slot 10 and the size becomes 11; the fall value then finds the pair
                // and reuses 10.
                slot = static_cast<int>(data_map.m_index_size++);
                pairs.push_back({mode, slot});
            }
            // One bit per slot and transition records that a value was given, which later corners
            // are compared against.
            KTL_BOOL_VECTOR& bits = timing_arcs.get_edge_data_transition(transition);
            if (bits.size() < static_cast<std::uint32_t>(slot) + 1) bits.resize(static_cast<std::uint32_t>(slot) + 1);
            bits.set(static_cast<std::uint32_t>(slot));
        } else {
            // A loaded model is not extended: an edge beyond the list simply has no slot and fails
            // below.
            if (static_cast<std::size_t>(edge) < data_map.m_elem_to_mode_list.size()) {
                for (const auto& pair : data_map.m_elem_to_mode_list[edge]) {
                    if (pair.mode_id == mode && pair.index != -1) {
                        slot = pair.index;
                        break;
                    }
                }
            }
            if (slot == -1) {
                keys.value_failed(
                    ZOLTRA::fmt_sprintf("Multicorner check failed - edge data missing from common model: "
                                        "PIN: %s RELATED_PIN: %s UNATENESS: %s TIMING_TYPE: %s MODE: %s",
                                        pin.c_str(), related_pin.c_str(), dcalc_unateness_name(unateness),
                                        get_timing_type_string(timing_type), mode_name(mode).c_str()));
            }
            // The slot alone is not proof, since it may have been made for the other transition;
            // the bit for this one must be set as well.
            const KTL_BOOL_VECTOR& bits = timing_arcs.get_edge_data_transition(transition);
            if (static_cast<std::uint32_t>(slot) >= bits.size() || !bits.test(static_cast<std::uint32_t>(slot))) {
                keys.value_failed(
                    ZOLTRA::fmt_sprintf("Multicorner check failed - edge data has a different transition "
                                        "from the common model: PIN: %s RELATED_PIN: %s UNATENESS: %s "
                                        "TIMING_TYPE: %s MODE: %s TRANSITION: %s",
                                        pin.c_str(), related_pin.c_str(), dcalc_unateness_name(unateness),
                                        get_timing_type_string(timing_type), mode_name(mode).c_str(),
                                        transition == DCALC_RISE ? "RISE" : "FALL"));
            }
        }
        per_corner.set_templated_delay_data(per_corner.m_edge_data, slot, value, transition, use);
    };

    // A non-unate arc becomes a positive and a negative edge, and both receive the same value.
    // Types to which the sense does not apply keep their single edge.
    std::vector<CDB_UNATENESS_ENUM> unatenesses{unateness};
    if (sense_applies && unateness == CDB_NON_UNATE) unatenesses = {CDB_POS_UNATE, CDB_NEG_UNATE};
    for (const CDB_UNATENESS_ENUM u : unatenesses) {
        const DCALC_TIMING_EDGE_ID edge = edge_of(u, timing_type);
        // The -1 is a placeholder that is not used, because storing for the companion is guarded
        // by the same pointer.
        const DCALC_TIMING_EDGE_ID companion_edge =
            companion == nullptr ? -1 : edge_of(companion->m_unateness, companion->m_timing_type);
        // Indexing creates the corner's entry for this block on first use.
        DCALC_PER_CORNER_TIMING_ARCS& per_corner =
            m_timing_model->m_per_corner_timing_arcs[block->get_id().get_int_data()];
        // The value is stored once per mode listed here; an empty list would leave the edge
        // without data.
        std::vector<std::int32_t> modes;
        extract_mode_ids(modes, keys, timing_arcs, cell.c_str());
        if (dcalc_builder_settings().m_dump_module_id_edge_id_mappings) {
            std::printf("MODULE_ID: %d, EDGE_ID: %d -> MODULE_NAME: %s, PIN: %s, RELATED_PIN: %s\n",
                        block->get_id().get_int_data(), edge, cell.c_str(), pin.c_str(), related_pin.c_str());
        }
        for (const std::int32_t mode : modes) {
            // A table that is neither rise nor fall serves both transitions, so its value is
            // stored twice in the same slot.
            if (is_wave(wave)) {
                store(per_corner, edge, wave, mode);
            } else {
                store(per_corner, edge, DCALC_RISE, mode);
                store(per_corner, edge, DCALC_FALL, mode);
            }
            if (companion != nullptr) {
                // The companion gets the value of the arc itself, under the transition that
                // triggers the pulse and whatever the wave of the table.
                store(per_corner, companion_edge, companion->m_unateness == CDB_POS_UNATE ? DCALC_RISE : DCALC_FALL,
                      mode);
            }
        }
    }
}
