// Pin capacitances of the Liberty build: the capacitance attributes of every
// Liberty pin, checked against each other, become the pin's intrinsic
// capacitance (minimum and maximum, rise and fall) in its module's per-corner
// arcs; the `capacitance_info` groups inside a pin add moded capacitances,
// one per (pin, mode).
//
// A pin defined more than once (several groups, several libraries) only
// widens what is stored: minima can fall and maxima rise.
//
// A pin without any capacitance attribute takes the library's default for
// its direction (`default_input_pin_cap`, `default_output_pin_cap`,
// `default_inout_pin_cap`) as its `capacitance`; without one, or with a
// default of 0, nothing is stored and the pin presents no capacitance.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_builder"

namespace {

constexpr const char* RULE_ORDERED = "LIB_MAX_CAP_VALUE_SHOULD_BE_HIGHER_THAN_MIN_CAP";
constexpr const char* RULE_TOGETHER = "LIB_RISE_AND_FALL_CAP_SHOULD_EXIST_TOGETHER";
constexpr const char* RULE_WITHIN = "LIB_CAP_VALUE_SHOULD_BE_WITHIN_CAP_RANGES";
constexpr const char* RULE_MODED_COMPLETE = "LIB_ALL_THE_MODED_CAP_RANGES_SHOULD_EXIST";
constexpr const char* RULE_MODED_BOUNDED = "LIB_MODED_CAP_VALUES_SHOULD_BE_BOUNDED_BY_NON_MODED_CAP_VALUES";

using CAPS = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>;
constexpr int MIN_RISE = 0;
constexpr int MIN_FALL = 1;
constexpr int MAX_RISE = 2;
constexpr int MAX_FALL = 3;

int compare(double a, double b) { return gen_compare_with_specified_relative_error(a, b, 1e-5); }

bool is_ordered(double low, double high) { return compare(high, low) != -1; }

// Whether c lies in [low, high], widened by the fraction t at both ends.
bool is_within(double c, double low, double high, double t) {
    return compare((1.0 + t) * high, c) != -1 && compare((1.0 - t) * low, c) != 1;
}

// Merges new values into a pin's stored capacitance: an unset side takes the
// other's value, minima keep the smaller and maxima the larger.
void merge_pin_caps(KTL_HASH_LITE<int, CAPS>& stored, int pin, const CAPS& caps) {
    const auto it = stored.find(pin);
    if (it == stored.end()) {
        stored.insert({pin, caps});
        return;
    }
    CAPS& old = it->second;
    for (int i = 0; i < 4; ++i) {
        if (!CAPS::is_valid(caps[i])) continue;
        if (!CAPS::is_valid(old[i]))
            old[i] = caps[i];
        else
            old[i] = i < MAX_RISE ? std::min(old[i], caps[i]) : std::max(old[i], caps[i]);
    }
}

// Whether the pin the walk stands on gives a capacitance of its own: a
// plain one, one per transition, or ranges.
bool has_capacitance_attribute(const DCALC_LIBERTY_DFS_ITERATOR& keys) {
    for (const char* name :
         {"capacitance", "rise_capacitance", "fall_capacitance", "rise_capacitance_range", "fall_capacitance_range"}) {
        if (keys.exists(name)) return true;
    }
    return false;
}

// The library default that stands for the capacitance of a pin with no
// capacitance attribute, by the pin's direction; null for a pin that has one,
// an internal pin, and a library without that default.
const char* default_pin_cap(const DCALC_LIBERTY_DFS_ITERATOR& keys) {
    if (has_capacitance_attribute(keys)) return nullptr;
    const std::string direction = keys.value("direction")->get_string();
    if (!is_pin_type(direction.c_str())) return nullptr;
    const char* name = nullptr;
    switch (get_pin_type(direction.c_str())) {
        case DCALC_PIN_TYPE_INPUT:
            name = "default_input_pin_cap";
            break;
        case DCALC_PIN_TYPE_OUTPUT:
            name = "default_output_pin_cap";
            break;
        case DCALC_PIN_TYPE_INOUT:
            name = "default_inout_pin_cap";
            break;
        default:
            return nullptr;
    }
    return keys.exists(name) ? name : nullptr;
}

}  // namespace

bool DCALC_TIMING_NETLIST_LIB_DB::build_pin_caps() const {
    const GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC BUILD PIN CAPS");
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_liberty_db); !keys.at_end(); keys.advance()) {
        const DCALC_LIBERTY_TOKEN* type = keys.current_key();
        if (type == nullptr) continue;
        bool handle = false;
        if (type->get_string() == "pin") {
            // A pin that gives its capacitance per transition only
            // (rise_capacitance and fall_capacitance) takes those.
            handle = has_capacitance_attribute(keys) && keys.exists("cell");
            // A default of 0 stores what an absent pin answers anyway.
            if (!handle && keys.exists("cell") && keys.exists("direction")) {
                const char* fallback = default_pin_cap(keys);
                handle = fallback != nullptr && keys.float_value(fallback, 0) != 0.0f;
            }
        } else if (type->get_string() == "capacitance_info") {
            handle = keys.exists("cell") && keys.exists("pin");
        }
        if (handle && keys.exists("direction")) initialize_pin_caps(keys);
    }
    return true;
}

void DCALC_TIMING_NETLIST_LIB_DB::initialize_pin_caps(const DCALC_LIBERTY_DFS_ITERATOR& keys) const {
    const double s = find_capacitance_unit_scaler(keys);
    // An absent attribute (read after a bypassed check) stops the build as the
    // tree's single-value read does.
    auto leaf = [&](const char* name) -> const DCALC_LIBERTY_LEAF_STRING& {
        if (!keys.exists(name))
            keys.value_failed(ZOLTRA::fmt_sprintf("No matching string value was found for %s", name));
        return keys[name];
    };
    auto text = [&](const char* name) -> std::string {
        leaf(name);
        return keys.value(name)->get_string();
    };
    // The capacitance attributes scaled to pF (the ranges' second number too).
    // A value that holds no such number is the read error naming the file and
    // the group path.
    auto value = [&](const char* name, int index = 0) -> double {
        leaf(name);
        const double scaled = keys.float_value(name, index) * s;
        // The model keeps floats: a scaled value beyond their range would
        // be an infinite load.
        if (!std::isfinite(static_cast<float>(scaled))) {
            keys.value_failed(ZOLTRA::fmt_sprintf("%s %s scaled by the capacitive_load_unit of the library gives %g "
                                                  "pF, beyond the float range",
                                                  name, keys.value(name)->get_string(), scaled),
                              name);
        }
        if (!dcalc_within_bounds(scaled)) {
            keys.value_failed(ZOLTRA::fmt_sprintf("%s %s scaled by the capacitive_load_unit of the library gives %g "
                                                  "pF, beyond %g pF (%s)",
                                                  name, keys.value(name)->get_string(), scaled, DCALC_MAX_MAGNITUDE,
                                                  DCALC_BOUNDS_TEXT),
                              name);
        }
        return scaled;
    };

    const std::string cell = text("cell");
    if (m_timing_modules->is_unused_liberty_cell(cell)) return;
    DCALC_TIMING_BLOCK_INFO* module = m_timing_modules->get_module_info(cell.c_str());
    DCALC_PER_CORNER_TIMING_ARCS& arcs = m_timing_model->m_per_corner_timing_arcs[module->get_id().get_int_data()];
    const std::string pin = text("pin");
    const int pin_id = m_timing_modules->get_str_id(pin);
    if (pin_id < 0 || module->find_pin(DCALC_TIMING_PIN_ID(pin_id)) == nullptr) {
        DCALC_FAIL(
            ZOLTRA::fmt_sprintf("Pin %s not found in common model file (when attempting to set pin cap for "
                                "%s/%s). Check existence of this pin in all of the operating conditions\n",
                                pin, cell, pin));
    }
    const double t = dcalc_builder_settings().m_cap_check_range_threshold;
    const DCALC_LIBERTY_TOKEN* type = keys.current_key();
    const bool in_capacitance_info = type != nullptr && type->get_string() == "capacitance_info";
    // The texts of failed checks end with the pin and the cell.
    auto fail = [&](const std::string& message) {
        dcalc_timing_check_failed(keys, ZOLTRA::fmt_sprintf(message.c_str(), pin, cell));
    };
    auto f = [](double v) { return ZOLTRA::fmt_sprintf("%f", v); };

    // A plain capacitance beside per-edge values lies between the lowest and
    // the highest of them.
    auto check_capacitance_within = [&](double low, double high) {
        if (!keys.exists("capacitance")) return;
        const double c = value("capacitance");
        const bool within = is_within(c, low, high, t);
        set_di_rule_status(within, RULE_WITHIN, true);
        if (!within) {
            fail("capacitance " + f(c) + " is not within capacitance_range (" + f(low) + "," + f(high) +
                 ") in the pin %s in the cell %s");
        }
    };

    CAPS caps;
    bool moded = false;
    const bool rise_range = keys.exists("rise_capacitance_range");
    const bool fall_range = keys.exists("fall_capacitance_range");
    const bool rise_cap = keys.exists("rise_capacitance");
    const bool fall_cap = keys.exists("fall_capacitance");
    if (rise_range || fall_range) {
        if (!(rise_range && fall_range)) {
            fail("rise_capacitance_range or fall_capacitance_range specifier is missing in the pin %s in the cell %s");
        }
        const double rise_low = value("rise_capacitance_range", 0);
        const double rise_high = value("rise_capacitance_range", 1);
        const double fall_low = value("fall_capacitance_range", 0);
        const double fall_high = value("fall_capacitance_range", 1);
        caps[MIN_RISE] = static_cast<float>(rise_low);
        caps[MIN_FALL] = static_cast<float>(fall_low);
        caps[MAX_RISE] = static_cast<float>(rise_high);
        caps[MAX_FALL] = static_cast<float>(fall_high);
        for (const auto& [edge, low, high] :
             {std::tuple{"rise", rise_low, rise_high}, std::tuple{"fall", fall_low, fall_high}}) {
            const bool ordered = is_ordered(low, high);
            set_di_rule_status(ordered, RULE_ORDERED, true);
            if (!ordered) {
                fail(
                    ZOLTRA::fmt_sprintf("%s_capacitance_range first entry %f is not smaller than %s_capacitance_range "
                                        "second entry %f in the pin %%s in the cell %%s",
                                        edge, low, edge, high));
            }
        }
        if ((rise_cap || fall_cap) && !in_capacitance_info) {
            set_di_rule_status(rise_cap && fall_cap, RULE_TOGETHER, true);
            if (!(rise_cap && fall_cap))
                fail("rise_capacitance or fall_capacitance specifier is missing in the pin %s in the cell %s");
            for (const auto& [edge, low, high] :
                 {std::tuple{"rise", rise_low, rise_high}, std::tuple{"fall", fall_low, fall_high}}) {
                const std::string name = std::string(edge) + "_capacitance";
                const double c = value(name.c_str());
                const bool within = is_within(c, low, high, t);
                set_di_rule_status(within, RULE_WITHIN, true);
                if (!within) {
                    fail(ZOLTRA::fmt_sprintf("%s %f is not within %s_range (%f,%f) in the pin %%s in the cell %%s",
                                             name, c, name, low, high));
                }
            }
        }
        check_capacitance_within(std::min(rise_low, fall_low), std::max(rise_high, fall_high));
    } else if ((rise_cap || fall_cap) && !in_capacitance_info) {
        set_di_rule_status(rise_cap && fall_cap, RULE_TOGETHER, true);
        if (!(rise_cap && fall_cap))
            fail("rise_capacitance or fall_capacitance specifier is missing in the pin %s in the cell %s");
        const double rise = value("rise_capacitance");
        const double fall = value("fall_capacitance");
        caps[MIN_RISE] = caps[MAX_RISE] = static_cast<float>(rise);
        caps[MIN_FALL] = caps[MAX_FALL] = static_cast<float>(fall);
        check_capacitance_within(std::min(rise, fall), std::max(rise, fall));
    } else if (keys.exists("capacitance")) {
        caps = CAPS(static_cast<float>(value("capacitance")));
    } else if (const char* fallback = in_capacitance_info ? nullptr : default_pin_cap(keys)) {
        caps = CAPS(static_cast<float>(value(fallback)));
    } else if (keys.exists("capacitance_info")) {
        moded = true;
    } else {
        keys.value_failed(
            ZOLTRA::fmt_sprintf("Pin cap not found in filtered DB\nPIN NAME: %s BLOCK NAME: %s\n", pin, cell));
    }

    if (!moded && !keys.exists("capacitance_info")) {
        if (!CAPS::is_valid(caps[MIN_FALL]) && !CAPS::is_valid(caps[MIN_RISE])) {
            keys.value_failed(
                ZOLTRA::fmt_sprintf("Pin cap not found in filtered DB\nPIN NAME: %s BLOCK NAME: %s\n", pin, cell));
        }
        merge_pin_caps(arcs.m_pin_capacitances, pin_id, caps);
        return;
    }

    // Moded capacitances, on the pin's capacitance_info group: the pin's own
    // values are those stored for it so far.
    CAPS v = arcs.get_intrinsic_pin_cap(DCALC_TIMING_PIN_ID(pin_id));
    double moded_rise_low = 0.0;
    double moded_rise_high = 0.0;
    double moded_fall_low = 0.0;
    double moded_fall_high = 0.0;
    const char* const range_ends[] = {"moded_rise_capacitance_range_low", "moded_rise_capacitance_range_high",
                                      "moded_fall_capacitance_range_low", "moded_fall_capacitance_range_high"};
    const bool any_range_end =
        std::any_of(std::begin(range_ends), std::end(range_ends), [&](const char* name) { return keys.exists(name); });
    const bool moded_rise = keys.exists("moded_rise_capacitance");
    const bool moded_fall = keys.exists("moded_fall_capacitance");
    if (any_range_end) {
        const bool all = std::all_of(std::begin(range_ends), std::end(range_ends),
                                     [&](const char* name) { return keys.exists(name); });
        set_di_rule_status(all, RULE_MODED_COMPLETE, true);
        if (!all) {
            fail(
                "moded_rise_capacitance_range_low or moded_rise_capacitance_range_high or "
                "moded_fall_capacitance_range_low or moded_fall_capacitance_range_high specifier is missing in the "
                "pin %s in the cell %s");
        }
        moded_rise_low = value(range_ends[0]);
        moded_rise_high = value(range_ends[1]);
        moded_fall_low = value(range_ends[2]);
        moded_fall_high = value(range_ends[3]);
        for (const auto& [edge, low, high] : {std::tuple{"rise", moded_rise_low, moded_rise_high},
                                              std::tuple{"fall", moded_fall_low, moded_fall_high}}) {
            const bool ordered = is_ordered(low, high);
            set_di_rule_status(ordered, RULE_ORDERED, true);
            if (!ordered) {
                fail(
                    ZOLTRA::fmt_sprintf("moded_%s_capacitance_range_low %f is not smaller than "
                                        "moded_%s_capacitance_range_high %f in the pin %%s in the cell %%s",
                                        edge, low, edge, high));
            }
        }
        if (moded_rise || moded_fall) {
            set_di_rule_status(moded_rise && moded_fall, RULE_MODED_COMPLETE, true);
            if (!(moded_rise && moded_fall)) {
                fail(
                    "moded_rise_capacitance or moded_fall_capacitance specifier is missing in the pin %s in the cell "
                    "%s");
            }
            for (const auto& [edge, low, high] : {std::tuple{"rise", moded_rise_low, moded_rise_high},
                                                  std::tuple{"fall", moded_fall_low, moded_fall_high}}) {
                const std::string name = std::string("moded_") + edge + "_capacitance";
                const double c = value(name.c_str());
                const bool within = is_within(c, low, high, t);
                set_di_rule_status(within, RULE_WITHIN, true);
                if (!within) {
                    fail(ZOLTRA::fmt_sprintf(
                        "%s_capacitance %f is not within %s_capacitance_range (%f,%f) in the pin %%s in the "
                        "cell %%s",
                        edge, c, edge, low, high));
                }
            }
        }
    } else if (moded_rise && moded_fall) {
        // A single moded value per edge: its range is that one value.
        moded_rise_low = moded_rise_high = value("moded_rise_capacitance");
        moded_fall_low = moded_fall_high = value("moded_fall_capacitance");
    } else if (keys.exists("rise_capacitance") && keys.exists("fall_capacitance")) {
        if (print_build_time_warnings()) {
            std::printf(
                "[WARNING] Moded capacitance found for pin: %s missing \"moded_\" prefix, in block: %s. "
                "Capacitor not added.\n",
                pin.c_str(), cell.c_str());
            std::fflush(stdout);
        }
        return;
    } else {
        std::string group_text;
        keys.current_group()->get_string(group_text);
        keys.value_failed(ZOLTRA::fmt_sprintf(
            "Unrecognized construct %s under capacitance info for pin %s in block: %s", group_text, pin, cell));
    }

    // The moded ranges against the pin's own: a moded range beyond them (by
    // more than the threshold) widens the pin's capacitance.
    bool widened = false;
    struct BOUND {
        const char* m_range;
        const char* m_edge;
        double m_low;
        double m_high;
        int m_min;
        int m_max;
    };
    for (const BOUND& b :
         {BOUND{"rise_capacitance_range", "rise", moded_rise_low, moded_rise_high, MIN_RISE, MAX_RISE},
          BOUND{"fall_capacitance_range", "fall", moded_fall_low, moded_fall_high, MIN_FALL, MAX_FALL}}) {
        if (!keys.exists(b.m_range)) continue;
        const double pin_min = v[b.m_min];
        const double pin_max = v[b.m_max];
        const bool bounded = b.m_low > (1.0 - t) * pin_min && b.m_high < (1.0 + t) * pin_max;
        set_di_rule_status(bounded, RULE_MODED_BOUNDED, false);
        if (bounded) continue;
        if (print_build_time_warnings()) {
            std::printf(
                "[WARNING] Moded %s cap values (min: %e , max: %e) are outside the non-moded cap range (min: "
                "%e , max: %e) by more than 1%% for pin %s in cell %s \n",
                b.m_edge, b.m_low, b.m_high, pin_min, pin_max, pin.c_str(), cell.c_str());
            std::fflush(stdout);
        }
        v[b.m_min] = static_cast<float>(std::min(pin_min, b.m_low));
        v[b.m_max] = static_cast<float>(std::max(pin_max, b.m_high));
        widened = true;
    }

    // The modes the group applies to: its value, split at runs of blanks.
    std::vector<std::string> modes;
    tokenize<char>(text("capacitance_info"), modes, ' ');
    CAPS moded_caps;
    moded_caps[MIN_RISE] = static_cast<float>(moded_rise_low);
    moded_caps[MIN_FALL] = static_cast<float>(moded_fall_low);
    moded_caps[MAX_RISE] = static_cast<float>(moded_rise_high);
    moded_caps[MAX_FALL] = static_cast<float>(moded_fall_high);
    const DCALC_TIMING_ARCS& module_arcs = module->get_timing_arcs();
    for (const std::string& mode : modes) {
        const int mode_id = module_arcs.get_mode_id(mode);
        if (mode_id < 0) keys.value_failed(ZOLTRA::fmt_sprintf("Mode %s does not exist", mode), "capacitance_info");
        arcs.set_moded_cap(arcs.m_moded_cap_map.register_index(DCALC_TIMING_PIN_ID(pin_id), mode_id), moded_caps);
    }
    if (widened) merge_pin_caps(arcs.m_pin_capacitances, pin_id, v);
}
