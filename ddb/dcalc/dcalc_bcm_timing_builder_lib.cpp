// The Liberty builder object: construction, reading the Liberty files and
// the netlist text, the library temperature, the unit scalers, pin records
// and the builder settings (see dcalc_bcm_timing_builder.h).
#include <strings.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_tool_verilog_reader.h"
#include "platform/gen/gen_number.h"
#include "platform/cfg/cfg.h"
#include "platform/gen/gen_profile_bins.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/msg/msg_read_error.h"
#include "platform/zoltra/zoltra_fmt.h"

// Appends Liberty files to one tree, expands the buses in that tree once, and derives from it the
// numbers later steps use: a temperature and one multiplier each for times, capacitances, currents
// and transitions. Loading must come before expansion, and the expansion flag enforces that order.
// A cache of scans is shared between the expansion and the pin tables and is dropped by each load.
// The scalers store nothing: they read attributes in scope of the caller's walk, and either return
// a positive factor or end in a failure against the library's file.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_builder"

namespace {

// Runs during static initialization, because its result initializes a namespace-scope constant, so
// the cfg functions must already work before main, and a setting changed later is not seen. The
// new pulse identifier and the multicorner verification are asked for with true, the other
// switches with false.
DCALC_BUILDER_SETTINGS read_builder_settings() {
    DCALC_BUILDER_SETTINGS s;
    s.m_dump_module_id_edge_id_mappings = cfg_is_on("dcalc_dump_module_id_edge_id_mappings", false);
    s.m_use_new_pulse_identifier = cfg_is_on("dcalc_use_new_pulse_identifier", true);
    s.m_dump_spef_parser = cfg_is_on("dcalc_dump_spef_parser", false);
    s.m_disable_negative_slew_error = cfg_is_on("dcalc_disable_negative_slew_error", false);
    s.m_cap_check_range_threshold = static_cast<float>(cfg_get_double_value("dcalc_cap_check_range_threshold", 0.01));
    // The setting names carry units that the field names leave out: this capacitance is in pF and
    // the input slew below is in ns. Both are narrowed from double to float.
    s.m_output_cap_for_negative_slew_check =
        static_cast<float>(cfg_get_double_value("dcalc_set_output_cap_in_pf_for_negative_slew_check", 0.0));
    s.m_input_slew_for_negative_slew_check =
        static_cast<float>(cfg_get_double_value("dcalc_set_input_slew_in_ns_for_negative_slew_check", 0.0));
    s.m_enable_fanout_consistency_check = cfg_is_on("dcalc_enable_fanout_consistency_check_on_hipi_blocks", false);
    s.m_print_fanout_consistency_check = cfg_is_on("dcalc_print_fanout_consistency_check_on_hipi_blocks", false);
    s.m_verify_multicorner_liberty_modules = cfg_is_on("dcalc_verify_multicorner_liberty_modules", true);
    return s;
}

// Read once, when the library is loaded.
const DCALC_BUILDER_SETTINGS s_builder_settings = read_builder_settings();

// The single text value of an attribute found through the walk.
std::string attribute_text(const DCALC_LIBERTY_DFS_ITERATOR& keys, const char* name) {
    // The result of value is used without a null test: an absent or repeated attribute has to end
    // in value's own failure. The text is returned as a copy, so it does not depend on the walk's
    // position afterwards.
    return keys.value(name)->get_string();
}

// The name of the library the walk stands in; every scaler requires one.
std::string library_name(const DCALC_LIBERTY_DFS_ITERATOR& keys) {
    // The scalers call this before anything else, so that their later messages can name the
    // library. A walk outside any library group therefore fails here, even for a unit that has a
    // default.
    if (!keys.exists("library")) keys.value_failed("keys.exists(\"library\")");
    return attribute_text(keys, "library");
}

// The comparison returns 0 for equal, so this is a test with tolerance and not an exact one. Float
// arguments widen to double without changing value.
bool float_is_zero(double value) { return gen_compare_with_specified_relative_error(value, 0.0, 1e-5) == 0; }

// A unit scale the build can multiply by: above zero and finite (also when
// narrowed to float, so 1e300 is none).
bool is_positive_finite(float value) { return value > 0.0f && std::isfinite(value); }

// Strips spaces and tabs at both ends, and no other white space. For "  10 " the first kept index
// is 2 and the last is 3, so two characters from index 2 give "10".
std::string trimmed_text(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // A text of blanks has no first character to keep, and passing npos to substr would throw.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

const DCALC_BUILDER_SETTINGS& dcalc_builder_settings() { return s_builder_settings; }

// Gathers a pin's record from the attributes in scope: the walk stands on the pin, while the cell
// name comes from the group around it. Cell, pin and direction must all be present or the
// construction fails, which is why test_group_contents looks for direction and cell before it
// makes one.
DCALC_TIMING_NETLIST_LIB_DB::DCALC_BCM_PIN_INFO::DCALC_BCM_PIN_INFO(const DCALC_LIBERTY_DFS_ITERATOR& keys)
    : m_cell_name(attribute_text(keys, "cell")),
      m_pin_name(attribute_text(keys, "pin")),
      m_direction(attribute_text(keys, "direction")) {
    if (keys.exists("constant")) {
        // The attribute works as a mark: "true" is the one value accepted, and a pin that is not
        // constant must leave it out, since "false" is refused too. Without the attribute,
        // m_constant keeps its initial value.
        if (attribute_text(keys, "constant") != "true") {
            keys.value_failed("!strcmp(keys[\"constant\"].c_str(), \"true\"): a constant pin's constant is true",
                              "constant");
        }
        m_constant = true;
    }
}

DCALC_TIMING_NETLIST_LIB_DB::DCALC_TIMING_NETLIST_LIB_DB(DCALC_PER_CORNER_TIMING_MODULES* timing_model,
                                                         DEV_FAMILY_ENUM family, bool common_model_loaded)
    : DCALC_TIMING_NETLIST_BUILDER(timing_model, common_model_loaded),
      m_wyvernel_family(family == DEV_FAMILY_WYVERNEL || family == DEV_FAMILY_WYVERNEL_II),
      m_family(family) {}

// The members go in reverse order: the lines and strings, then the SPEF,
// netlist and Liberty trees; the models stay with their owner.
DCALC_TIMING_NETLIST_LIB_DB::~DCALC_TIMING_NETLIST_LIB_DB() = default;

// Replaces the flag the constructor derived from its family argument, and leaves m_family as it
// was. The whole name must match, in upper or lower case, and a null name clears the flag.
// load_liberty hands the flag to the parser, so a change affects files read after it, not those
// already in the tree.
void DCALC_TIMING_NETLIST_LIB_DB::set_family(const char* family_name) {
    m_wyvernel_family = family_name != nullptr && strcasecmp(family_name, "wyvernel") == 0;
}

// Adds one file to those already in the tree, so it can be called once per file. Failures leave in
// two ways: a read error passes to the caller as an exception, while a false result from the
// parser is recorded against the syntax rule and returned, so the caller has to test it.
bool DCALC_TIMING_NETLIST_LIB_DB::load_liberty(const char* file_name) {
    std::printf("Loading data from \"%s\"\n", file_name);
    // The flag is set by bit_blast_liberty, which returns at once when it is set. A file added
    // after that point would keep its buses unexpanded.
    if (m_bit_blasted) DCALC_FAIL("Liberty files must be loaded before verilog");
    static const char* const syntax_rule = "LIB_LIBERTY_FILE_SYNTAX_SHOULD_FOLLOW_SYNOPSYS_LIBERTY_FILE_SPEC";
    DCALC_LIBERTY_PARSER parser;
    bool ok = false;
    // read_verilog's scans and pin table are made again, with this file, when
    // the libraries are bus-expanded.
    m_liberty_cache.reset();
    // These sizes mark where this file's data begins and must be taken before the parse. With 3
    // roots loaded earlier, running out of memory in the fourth file cuts the tree back to 3 roots
    // and keeps the earlier libraries.
    const std::size_t strings = m_liberty_db.m_strings.size();
    const std::size_t roots = m_liberty_db.m_roots.size();
    try {
        ok = parser.parse_lib_file(m_liberty_db, file_name, m_wyvernel_family);
    } catch (const std::bad_alloc&) {
        // No room for the file: nothing of it is kept, and the read error names it.
        m_liberty_db.truncate_strings(strings, roots);
        set_di_rule_status(false, syntax_rule, false);
        dcalc_read_failed(file_name, 0, "out of memory while reading the file");
    } catch (const MSG_READ_ERROR_EXCEPTION&) {
        // The reader kept nothing of the file and posted why; the command fails.
        set_di_rule_status(false, syntax_rule, false);
        throw;
    }
    set_di_rule_status(ok, syntax_rule, false);
    return ok;
}

// Expands the buses of the loaded libraries in place. A repeated call does nothing, and the flag
// is set as the last step, so an exception on the way does not leave the tree marked as expanded.
void DCALC_TIMING_NETLIST_LIB_DB::bit_blast_liberty() {
    if (m_bit_blasted) return;
    GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC BIT BLASTING");
    std::puts("\n\n[INFO] BIT BLASTING...\n");
    // Files that hold no bus, list or range are scanned for read_verilog now
    // and not walked by the expansion.
    if (m_liberty_cache == nullptr) m_liberty_cache = std::make_unique<DCALC_TOOL_LIBERTY_CACHE>();
    // One entry per root of the tree, where true means the root is skipped. With 5 roots of which
    // 3 were expanded before, the loop sets entries 0 to 2 and leaves 3 and 4 as the scan found
    // them. The min keeps the index inside the vector should the earlier count be larger.
    std::vector<bool> unchanged = dcalc_tool_expansion_free_roots(*m_liberty_cache, m_liberty_db);
    // Libraries expanded by a read_verilog that was refused are expanded
    // already: only those read since are walked.
    for (std::size_t i = 0; i < std::min(m_bit_blasted_roots, unchanged.size()); ++i) unchanged[i] = true;
    // Both name attributes are processed before the expansion, and all three calls get the same
    // flags, so that a root is either handled by every step or by none.
    m_liberty_db.populate_spaced_token_name("pin", unchanged);
    m_liberty_db.populate_spaced_token_name("related_pin", unchanged);
    m_liberty_db.bit_blast_and_expand_buses(unchanged);
    // Taken after the expansion has succeeded: it is the count below which the next run treats
    // roots as done.
    m_bit_blasted_roots = m_liberty_db.m_roots.size();
    m_bit_blasted = true;
}

// Creates the cache on first use, so it works whether or not the expansion has run. A load resets
// the cache, so a returned reference should not be held across load_liberty.
const DCALC_TOOL_LIBERTY_PIN_TABLES& DCALC_TIMING_NETLIST_LIB_DB::liberty_pin_tables() {
    if (m_liberty_cache == nullptr) m_liberty_cache = std::make_unique<DCALC_TOOL_LIBERTY_CACHE>();
    return dcalc_tool_liberty_pin_tables(*m_liberty_cache, m_liberty_db);
}

// The text is passed on by non-const reference, so a caller should not count on its content after
// the call.
void DCALC_TIMING_NETLIST_LIB_DB::load_parsed_verilog(std::string& text) { m_netlist_db.load_parsed_verilog(text); }

// Makes one walk over all libraries, remembering the name of the last library group passed for use
// in messages. The first operating_conditions group sets the temperature and each later one is
// compared with it. Returns false, with m_liberty_temperature untouched, when no such group is
// found.
bool DCALC_TIMING_NETLIST_LIB_DB::load_temperature_from_liberty() {
    static const char* const exists_rule = "LIB_TEMPERATURE_ATTRIBUTE_SHOULD_EXIST_IN_EACH_LIBRARY";
    static const char* const identical_rule = "LIB_TEMPERATURE_SPECIFIER_SHOULD_BE_IDENTICAL_FOR_SAME_CORNER";
    std::string library;
    std::string first_library;
    bool found = false;
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_liberty_db); !keys.at_end(); keys.advance()) {
        const DCALC_LIBERTY_TOKEN* key = keys.current_key();
        if (key == nullptr) continue;
        const DCALC_LIBERTY_LEAF_STRING* group = keys.current_group();
        if (key->get_string() == "library") {
            if (group->leaf_exists("library"))
                library = group->get_leaf("library")->get_only_leaf().m_value->get_string();
            continue;
        }
        if (key->get_string() != "operating_conditions") continue;
        // Looks at the group's own attributes rather than through the walk's scope, so a
        // temperature in an enclosing group cannot stand in for a missing one.
        const bool has_temperature = group->leaf_exists("temperature");
        set_di_rule_status(has_temperature, exists_rule, true);
        if (!has_temperature)
            keys.value_failed(ZOLTRA::fmt_sprintf("Temperature attribute does not exist in %s", library.c_str()));
        // A temperature is a number of degrees: one beyond any int would not convert.
        const float degrees = keys.float_value("temperature", 0);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // as well. Both limits are themselves excluded.
        if (!(degrees > -1e6f && degrees < 1e6f)) {
            keys.value_failed(
                ZOLTRA::fmt_sprintf("Temperature %g out of range in %s", static_cast<double>(degrees), library.c_str()),
                "temperature");
        }
        // The conversion cuts toward zero, and libraries are compared after it: 25.2 and 25.9 both
        // become 25 and agree, while 24.9 becomes 24 and does not.
        const int temperature = static_cast<int>(degrees);
        if (!found) {
            found = true;
            m_liberty_temperature = temperature;
            first_library = library;
            set_di_rule_status(true, identical_rule, false);
            continue;
        }
        if (temperature == m_liberty_temperature) continue;
        // The waiver is looked up only on a mismatch. With a first library at 85 and another at
        // 125, the single value "true" lets the walk go on and the stored temperature stays 85; no
        // value, or a single other value, leads to the failure below.
        std::vector<std::string> waiver;
        m_timing_modules->get_waiver_args("allow_inconsistent_temperatures", waiver);
        if (waiver.size() > 1) dcalc_refuse_waiver("allow_inconsistent_temperatures", waiver);
        if (waiver.size() == 1 && waiver[0] == "true") {
            set_di_rule_status(true, identical_rule, false);
            continue;
        }
        set_di_rule_status(false, identical_rule, true);
        keys.value_failed(
            ZOLTRA::fmt_sprintf("Inconsistent temperatures in loaded libraries %s - temperature:%d | %s - "
                                "temperature:%d%s",
                                library.c_str(), temperature, first_library.c_str(), m_liberty_temperature,
                                dcalc_waiver_note("allow_inconsistent_temperatures",
                                                  "reads libraries of different temperatures together")),
            "temperature");
    }
    return found;
}

// Gives the factor that turns the library's times into nanoseconds: under "10ps" a table value of
// 35 becomes 0.35. The text must match exactly. test_library accepts just 1ns and 1ps, so the
// other two units get this far only when failed checks are bypassed.
float DCALC_TIMING_NETLIST_LIB_DB::find_time_unit_scaler(const DCALC_LIBERTY_DFS_ITERATOR& keys) const {
    const std::string library = library_name(keys);
    const bool has_unit = keys.exists("time_unit");
    set_di_rule_status(has_unit, "LIB_TIME_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY", true);
    if (!has_unit)
        keys.value_failed(ZOLTRA::fmt_sprintf("time_unit specifier is missing in the library %s", library.c_str()));
    // Every time unit the Liberty format allows, in nanoseconds.
    const std::string unit = attribute_text(keys, "time_unit");
    if (unit == "1ns") return 1.0f;
    if (unit == "100ps") return 0.1f;
    if (unit == "10ps") return 0.01f;
    if (unit == "1ps") return 0.001f;
    set_di_rule_status(false, "LIB_TIME_UNIT_SPECIFIER_SHOULD_EITHER_BE_NS_OR_PS", true);
    keys.value_failed(
        ZOLTRA::fmt_sprintf("time_unit is %s instead of ps or ns in the library %s", unit.c_str(), library.c_str()));
}

// Shared by the library check and the capacitance scaler so that both refuse with the same text.
// The count must not be 2, which would read as "more"; both callers test that first. Counts 0 and
// 1 give "fewer", and 1 alone gives the singular "entry".
std::string dcalc_capacitive_load_unit_entries(const std::string& library, std::size_t entries) {
    // A value of fewer entries is said to have fewer: "more than 2" would
    // send the reader looking for entries that are not there.
    return ZOLTRA::fmt_sprintf(
        "capacitive load unit specifier has %s than 2 entries in the library %s: "
        "capacitive_load_unit holds %s %s, not a number and a unit; give both, such as "
        "capacitive_load_unit (1, ff)",
        entries < 2 ? "fewer" : "more", library, std::to_string(entries), entries == 1 ? "entry" : "entries");
}

// Gives the factor that turns the library's capacitances into pF: "1,pf" gives 1 and "10,ff" gives
// 0.01. The number is kept both as double and as float, since the build multiplies by the float
// but the bounds are tested on the double.
float DCALC_TIMING_NETLIST_LIB_DB::find_capacitance_unit_scaler(const DCALC_LIBERTY_DFS_ITERATOR& keys) const {
    const std::string library = library_name(keys);
    const bool has_unit = keys.exists("capacitive_load_unit");
    set_di_rule_status(has_unit, "LIB_CAPACITIVE_LOAD_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY", true);
    if (!has_unit) {
        keys.value_failed(
            ZOLTRA::fmt_sprintf("capacitive_load_unit specifier is missing in the library %s", library.c_str()));
    }
    std::vector<std::string> pieces;
    tokenize(attribute_text(keys, "capacitive_load_unit"), pieces, ',');
    // This also guards the indexing below, which reads pieces 0 and 1 without further tests.
    if (pieces.size() != 2) keys.value_failed(dcalc_capacitive_load_unit_entries(library, pieces.size()));
    const GEN_NUMBER<double> read = gen_parse_number<double>(pieces[0], gen_number_rules_strtod());
    const double number = read.m_value;
    const float unit = static_cast<float>(number);
    // NaN is kept out of this branch because its message speaks of a zero scale; with a pf or ff
    // unit it is caught by the positivity test further down.
    if (!std::isnan(unit) && float_is_zero(unit)) {
        // Text without a number reads as 0, as does a number below the float range.
        keys.value_failed(ZOLTRA::fmt_sprintf("!DCALC_FLOAT_COMPARE::is_equal(unit, 0): capacitive_load_unit scale %s "
                                              "%s, not a positive number, in the library %s: every capacitance of "
                                              "the library would be 0; give a positive number and pf or ff, such "
                                              "as capacitive_load_unit (1, ff)",
                                              dcalc_quoted_name(trimmed_text(pieces[0])),
                                              read.m_used == 0 ? "is no number (read as 0)" : "reads as 0", library),
                          "capacitive_load_unit");
    }
    // A substring search, so blanks around the unit do no harm, but it is case-sensitive: "PF" is
    // not recognized.
    const bool picofarads = pieces[1].find("pf") != std::string::npos;
    if (picofarads || pieces[1].find("ff") != std::string::npos) {
        // Every capacitance of the library is multiplied by the scale: a
        // negative one, or one beyond the float range, would give the nets
        // negative or infinite loads.
        const float scaler = picofarads ? unit : unit * 0.001f;
        // The negated comparison refuses NaN along with negative numbers. The second test looks at
        // the float after the ff factor, so it catches a number such as 1e300, positive as a
        // double but infinite as a float.
        if (!(number > 0.0) || !is_positive_finite(scaler)) {
            keys.value_failed(ZOLTRA::fmt_sprintf("capacitive_load_unit scale %s is not a positive number of the "
                                                  "float range (%g pF) in the library %s",
                                                  trimmed_text(pieces[0]), static_cast<double>(scaler), library),
                              "capacitive_load_unit");
        }
        // Computed again in double, so that float rounding cannot push a scale lying right at a
        // bound to the other side.
        const double pf = picofarads ? number : number * 0.001;
        if (!dcalc_scale_within_bounds(pf)) {
            keys.value_failed(ZOLTRA::fmt_sprintf("capacitive_load_unit scale %s gives %g pF, outside %g to %g pF (%s) "
                                                  "in the library %s",
                                                  trimmed_text(pieces[0]), pf, DCALC_MIN_SCALE, DCALC_MAX_SCALE,
                                                  DCALC_SCALE_BOUNDS_TEXT, library),
                              "capacitive_load_unit");
        }
        return scaler;
    }
    set_di_rule_status(false, "LIB_CAPACITIVE_LOAD_UNIT_SPECIFIER_SHOULD_BE_EITHER_PF_OR_FF", true);
    keys.value_failed(ZOLTRA::fmt_sprintf("capacitive_load_unit is %s instead of pf or ff in the library %s",
                                          pieces[1].c_str(), library.c_str()));
}

// Gives the factor to milliamperes: "10uA" gives 0.01, so a table value of 50 becomes 0.5 mA. The
// unit is matched exactly, and one outside the table is a failure, unlike an absent one.
float DCALC_TIMING_NETLIST_LIB_DB::find_current_unit_scaler(const DCALC_LIBERTY_DFS_ITERATOR& keys) const {
    const std::string library = library_name(keys);
    // Every current unit the Liberty format allows, in milliamperes (the
    // unit of the current-source tables); a library without one is in mA.
    if (!keys.exists("current_unit")) return 1.0f;
    static const std::pair<const char*, float> s_units[] = {
        {"1uA", 0.001f}, {"10uA", 0.01f},   {"100uA", 0.1f}, {"1mA", 1.0f},
        {"10mA", 10.0f}, {"100mA", 100.0f}, {"1A", 1000.0f},
    };
    const std::string unit = attribute_text(keys, "current_unit");
    for (const auto& [name, scaler] : s_units) {
        if (unit == name) return scaler;
    }
    keys.value_failed(ZOLTRA::fmt_sprintf("Unrecognized current unit %s in library %s", unit.c_str(), library.c_str()));
}

// Gives the factor that stretches a transition measured between the thresholds to the full 0 to
// 100 % swing, with the derate applied. Thresholds 30 and 70 with derate 0.5 give span 40, then 40
// / 0.5 = 80 and 100 / 80 = 1.25. Only the rise thresholds are read; test_library compares the
// fall ones with them.
float DCALC_TIMING_NETLIST_LIB_DB::find_transition_time_scaler(const DCALC_LIBERTY_DFS_ITERATOR& keys) const {
    const std::string library = library_name(keys);
    for (const char* name :
         {"slew_derate_from_library", "slew_lower_threshold_pct_rise", "slew_upper_threshold_pct_rise"}) {
        if (!keys.exists(name))
            keys.value_failed(ZOLTRA::fmt_sprintf("%s does not exist in the library %s", name, library.c_str()));
    }
    const float derate = keys.float_value("slew_derate_from_library", 0);
    const float lower = keys.float_value("slew_lower_threshold_pct_rise", 0);
    const float upper = keys.float_value("slew_upper_threshold_pct_rise", 0);
    // The derate and the span are both divisors in the scale below, so each is tested for zero
    // before the division.
    if (float_is_zero(derate))
        keys.value_failed("gen_compare_floats(slew_derate_from_library, 0.0)", "slew_derate_from_library");
    const float span = upper - lower;
    if (float_is_zero(static_cast<double>(span))) {
        keys.value_failed(
            "gen_compare_floats(double(slew_upper_threshold_pct_rise - slew_lower_threshold_pct_rise), (double)0.0)");
    }
    // Every transition time of the library is multiplied by the scale: a
    // negative derate, thresholds upside down or numbers beyond the float
    // range would give negative or infinite transitions.
    const float scaler = 100.0f / (span / derate);
    // The inputs are tested as well as the result because two negatives cancel: thresholds 70 and
    // 30 with derate -1 give -40 / -1 = 40 and a positive scale of 2.5.
    if (!is_positive_finite(derate) || !is_positive_finite(span) || !is_positive_finite(scaler)) {
        keys.value_failed(
            ZOLTRA::fmt_sprintf(
                "slew_derate_from_library %s with slew_lower_threshold_pct_rise %s and "
                "slew_upper_threshold_pct_rise %s gives the transition scale %g, not a positive "
                "number of the float range, in the library %s (the derate and the difference of "
                "the thresholds must be positive)",
                attribute_text(keys, "slew_derate_from_library"), attribute_text(keys, "slew_lower_threshold_pct_rise"),
                attribute_text(keys, "slew_upper_threshold_pct_rise"), static_cast<double>(scaler), library),
            "slew_derate_from_library");
    }
    // The derate is held to the bounds by itself, since an extreme derate and an extreme span can
    // cancel: 1e14 / 1e12 = 100 gives a scale of 1.
    if (!dcalc_scale_within_bounds(derate) || !dcalc_scale_within_bounds(scaler)) {
        keys.value_failed(
            ZOLTRA::fmt_sprintf("slew_derate_from_library %s with slew_lower_threshold_pct_rise %s and "
                                "slew_upper_threshold_pct_rise %s gives the transition scale %g, outside %g to %g (%s) "
                                "in the library %s",
                                attribute_text(keys, "slew_derate_from_library"),
                                attribute_text(keys, "slew_lower_threshold_pct_rise"),
                                attribute_text(keys, "slew_upper_threshold_pct_rise"), static_cast<double>(scaler),
                                DCALC_MIN_SCALE, DCALC_MAX_SCALE, DCALC_SCALE_BOUNDS_TEXT, library),
            "slew_derate_from_library");
    }
    return scaler;
}

// Passes the pin on unless its cell is marked as unused, so the marking must be done before pins
// are added. test_group_contents lets an unknown direction pass in an unused cell, and this early
// return keeps such a pin from reaching add_pin. The constant mark is not passed on here.
void DCALC_TIMING_NETLIST_LIB_DB::initialize_pin(const DCALC_BCM_PIN_INFO& pin, bool liberty_pin) const {
    if (m_timing_modules->is_unused_liberty_cell(pin.m_cell_name)) return;
    add_pin(pin.m_cell_name.c_str(), pin.m_pin_name.c_str(), pin.m_direction.c_str(), liberty_pin, false);
}
