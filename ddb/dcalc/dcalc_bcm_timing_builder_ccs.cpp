// Current-source tables: an `output_current_rise` or `output_current_fall`
// group of `vector` groups becomes a table of voltage waveforms over input
// transition and load.
//
// Each vector gives the output current of one (transition, load) pair as a
// function of time. Its waveform is that current integrated over time and
// divided by the load (a voltage change), lifted by the swing for a falling
// output, shifted so that the vector's reference time is 0 and converted to
// seconds; the entry keeps its 50 % time and its 20 %-80 % slew scaled to the
// full swing.
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/kspc/kspc_nldm_table.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_builder"

namespace {

// The context of one vector in its messages: the arc and, when the vector
// has both, its transition and load as the library writes them. A library
// has a vector per transition, load and arc, nearly all of them sound: the
// text is made only for a message.
struct VECTOR_CONTEXT {
    const std::string& m_description;
    float m_transition = 0.0f;
    float m_load = 0.0f;
    bool m_indexed = true;

    std::string text() const {
        if (!m_indexed) return m_description;
        return ZOLTRA::fmt_sprintf("%s INDEX1: %g INDEX2: %g", m_description, static_cast<double>(m_transition),
                                   static_cast<double>(m_load));
    }
};

// The position of `value` in `list` (exact equality).
std::size_t index_of(const std::vector<float>& list, float value, const VECTOR_CONTEXT& context) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == value) return i;
    }
    DCALC_FAIL(ZOLTRA::fmt_sprintf("%s: Index %g not found", context.text(), static_cast<double>(value)));
}

void append_unique(std::vector<float>& list, float value) {
    for (float v : list) {
        if (v == value) return;
    }
    list.push_back(value);
}

// What is wrong with one child of a current group as a vector the build can
// integrate, in a message after `description` (the arc) and the vector's
// transition and load when it has both; "" when nothing is: the attributes
// it needs, a times list as long as its currents, a load other than zero.
// `times` and `currents` are working lists, left holding the vector's;
// `transition` and `load` are left holding its indices when it has both.
std::string vector_fault(const DCALC_LIBERTY_KEY_CHILD& child, const std::string& description,
                         std::vector<float>& times, std::vector<float>& currents, float& transition, float& load) {
    const DCALC_LIBERTY_LEAF_STRING* vector = child.m_value;
    if (child.m_key == nullptr || child.m_key->get_string() != "vector" || vector == nullptr ||
        !vector->leaf_exists("vector"))
        return description + ": a group of the current table is no vector of a template";
    // The numbers of an attribute of the vector: false for none (absent, a
    // text, values that differ). Read from the vector's own attributes,
    // making no lookup entry in each of a library's thousands of vectors.
    auto numbers = [&](const char* name, std::vector<float>& out) {
        std::string error;
        out.clear();
        const DCALC_LIBERTY_KEY_VALUE* only = vector->find_only_value(name, error);
        if (only == nullptr || only->m_value->get_type() == 0) return false;
        only->m_value->get_float_array(out);
        return !out.empty();
    };
    // The times list reads the indices first: no list of its own per vector.
    transition = load = 0.0f;
    bool indexed = false;
    if (numbers("index_1", times)) {
        const float first = times[0];
        if (numbers("index_2", times)) {
            indexed = true;
            transition = first;
            load = times[0];
        }
    }
    const VECTOR_CONTEXT context{description, transition, load, indexed};
    // The first of reference_time, index_1 and index_2 without a number is
    // named (an indexed vector has numbers for both indices).
    if (!numbers("reference_time", times)) return context.text() + ": a vector without a number for reference_time";
    for (const char* name : {"index_1", "index_2"}) {
        if (!indexed && !numbers(name, times)) return context.text() + ": a vector without a number for " + name;
    }
    if (!numbers("index_3", times) || !numbers("values", currents) || times.size() != currents.size()) {
        return ZOLTRA::fmt_sprintf("%s: a vector of %zu times (index_3) and %zu values", context.text(), times.size(),
                                   currents.size());
    }
    if (load == 0.0f) return context.text() + ": Expected non-zero capacitance";
    // The waveform is made in the order of its times, which never go back.
    for (std::size_t p = 1; p < times.size(); ++p) {
        if (times[p] < times[p - 1]) {
            return ZOLTRA::fmt_sprintf(
                "%s: the times (index_3) of the vector go back: %g after %g (time %zu of %zu); a vector lists its "
                "times from the earliest up",
                context.text(), static_cast<double>(times[p]), static_cast<double>(times[p - 1]), p + 1, times.size());
        }
    }
    return {};
}

// The template of a vector must index transition, load and time, in that order.
bool is_current_template(const std::vector<DCALC_LUT_TEMPLATE>& indices) {
    return indices.size() == 3 && indices[0].m_variable == "input_net_transition" &&
           indices[1].m_variable == "total_output_net_capacitance" && indices[2].m_variable == "time";
}

// The swing of the output the current group at the walk's position drives:
// its signal levels, by default 0 and the supply `vcc`.
float output_swing(const DCALC_LIBERTY_DFS_ITERATOR& keys, float vcc) {
    const float high = keys.exists("output_signal_level_high") ? keys.float_value("output_signal_level_high", 0) : vcc;
    const float low = keys.exists("output_signal_level_low") ? keys.float_value("output_signal_level_low", 0) : 0.0f;
    return high - low;
}

// The swing of that output in its own library: the levels over the
// library's nom_voltage (the model's supply `vcc` stands in for a library
// without one). Each of two libraries of the same cells at different
// voltages is held to its own rails.
float own_output_swing(const DCALC_LIBERTY_DFS_ITERATOR& keys, float vcc) {
    return output_swing(keys, keys.exists("nom_voltage") ? keys.float_value("nom_voltage", 0) : vcc);
}

// The output voltage of one vector over time (ns): its current integrated
// and divided by the load (pF), lifted by the swing for a falling output. A
// load that the library's unit takes below the float range (0 pF) is the
// read error of the library's file, naming the vector.
void integrate_current(const DCALC_LIBERTY_DFS_ITERATOR& keys, const VECTOR_CONTEXT& context,
                       const std::vector<float>& times, const std::vector<float>& currents, float time_scaler,
                       float current_scaler, float load, DCALC_WAVEFORM_TYPE_ENUM wave_type, float swing,
                       KSPC_WAVEFORM& waveform) {
    const double per_load = 1.0 / static_cast<double>(load);
    if (!std::isfinite(per_load)) {
        keys.value_failed(
            ZOLTRA::fmt_sprintf("%s: the vector's load is %g pF after the library's unit, no "
                                "capacitance to divide its charge by",
                                context.text(), static_cast<double>(load)));
    }
    for (std::size_t p = 0; p < times.size(); ++p)
        waveform.add_point(times[p] * time_scaler, currents[p] * current_scaler);
    waveform.integrate();
    waveform *= per_load;
    waveform.set_rising(wave_type == DCALC_RISE);
    if (wave_type != DCALC_RISE) waveform += swing;
}

// A waveform must start within 10 % of the swing from one rail and end
// within 10 % of the other; one that does not is the read error of the
// library's file, naming the vector and the group the walk stands on.
void check_rails(const DCALC_LIBERTY_DFS_ITERATOR& keys, const KSPC_WAVEFORM& waveform,
                 DCALC_WAVEFORM_TYPE_ENUM wave_type, float swing, const VECTOR_CONTEXT& context) {
    // Currents and times far from their units integrate beyond the float range.
    for (const KSPC_WAVE_POINT& p : waveform.get_points()) {
        if (!std::isfinite(p.value)) {
            keys.value_failed(ZOLTRA::fmt_sprintf(
                "%s: the integrated current waveform is %g V at the time %g ns, no finite voltage (the vector's "
                "currents, times or load are far from their units)",
                context.text(), static_cast<double>(p.value), static_cast<double>(p.time)));
        }
    }
    const float v0 = waveform.get_points().front().value;
    const float v1 = waveform.get_points().back().value;
    if (wave_type == DCALC_RISE) {
        if (!(v0 < 0.1f * swing && v1 > 0.9f * swing)) {
            keys.value_failed(ZOLTRA::fmt_sprintf(
                "%s: Integrated current waveform does not reach voltage rails %g %g (0 %g)", context.text(),
                static_cast<double>(v0), static_cast<double>(v1), static_cast<double>(swing)));
        }
    } else if (!(v0 > 0.9f * swing && v1 < 0.1f * swing)) {
        keys.value_failed(ZOLTRA::fmt_sprintf(
            "%s: Integrated current waveform does not reach voltage rails %g %g (%g 0)", context.text(),
            static_cast<double>(v0), static_cast<double>(v1), static_cast<double>(swing)));
    }
}

}  // namespace

void DCALC_TIMING_NETLIST_LIB_DB::test_current_tables(float vcc,
                                                      std::optional<std::unordered_set<std::string_view>>& used) const {
    float time_scaler = 1.0f;
    float capacitance_scaler = 1.0f;
    float current_scaler = 1.0f;
    std::vector<float> times;
    std::vector<float> currents;
    for (DCALC_LIBERTY_DFS_ITERATOR keys(m_liberty_db); !keys.at_end(); keys.advance()) {
        const DCALC_LIBERTY_TOKEN* key = keys.current_key();
        if (key == nullptr) continue;
        const std::string& type = key->get_string();
        // The edge step's scalers: those of the library group last walked.
        if (type == "library") {
            time_scaler = find_time_unit_scaler(keys);
            capacitance_scaler = find_capacitance_unit_scaler(keys);
            current_scaler = find_current_unit_scaler(keys);
            continue;
        }
        if (type != "output_current_rise" && type != "output_current_fall") continue;
        // The groups the edge step makes waveforms of.
        if (!keys.exists("cell") || !keys.exists("timing") || !keys.exists("pin") || !keys.exists("related_pin"))
            continue;
        const std::string& cell = keys["cell"].get_only_leaf().m_value->get_string();
        // The cells the netlist uses, looked up at the first current group.
        if (!m_common_model_loaded && !used) used = netlist_cells();
        const bool unused = m_common_model_loaded ? m_timing_modules->is_unused_liberty_cell(cell)
                                                  : !used->empty() && !used->contains(cell);
        if (unused || !is_modelled_arc_table(keys)) continue;
        // The build refuses an unset supply, and a vector it cannot read, with
        // its own errors.
        if (!DCALC_TIMING_DATA<float>::is_valid(vcc)) continue;
        const float swing = own_output_swing(keys, vcc);
        const DCALC_WAVEFORM_TYPE_ENUM wave_type = type == "output_current_rise" ? DCALC_RISE : DCALC_FALL;
        const std::string description =
            ZOLTRA::fmt_sprintf("PIN: %s RELATED_PIN: %s", keys["pin"].get_only_leaf().m_value->get_string().c_str(),
                                keys["related_pin"].get_only_leaf().m_value->get_string().c_str());
        for (const DCALC_LIBERTY_KEY_CHILD& child : keys.current_group()->m_children) {
            // A vector the build cannot read fails here with the build's reason.
            float transition = 0.0f;
            float load = 0.0f;
            if (const std::string fault = vector_fault(child, description, times, currents, transition, load);
                !fault.empty())
                keys.value_failed(fault);
            KSPC_WAVEFORM waveform;
            const VECTOR_CONTEXT context{description, transition, load};
            integrate_current(keys, context, times, currents, time_scaler, current_scaler, load * capacitance_scaler,
                              wave_type, swing, waveform);
            check_rails(keys, waveform, wave_type, swing, context);
        }
    }
}

DCALC_TIMING_DELAY_WAVEFORM_ARRAY* DCALC_TIMING_NETLIST_LIB_DB::build_current_table(
    const DCALC_LIBERTY_DFS_ITERATOR& keys, const DCALC_LUT_TEMPLATE_INFO& lut_template_info, float transition_scaler,
    float time_scaler, float capacitance_scaler, float current_scaler, DCALC_TIMING_DELAY_WAVEFORM_ARRAY* table,
    DCALC_WAVEFORM_TYPE_ENUM wave_type, const std::string& description) const {
    if (!keys.exists("library")) keys.value_failed(description + ": the current table is in no library group");
    const std::string library = keys["library"].get_only_leaf().m_value->get_string();
    const DCALC_LIBERTY_LEAF_STRING* group = keys.current_group();

    // First pass: the structure of every vector, and the transitions and
    // loads in order of first appearance.
    // Each vector with its transition and load, as the first pass read them.
    struct INDEXED_VECTOR {
        const DCALC_LIBERTY_LEAF_STRING* m_vector;
        float m_transition;
        float m_load;
    };
    std::vector<INDEXED_VECTOR> vectors;
    vectors.reserve(group->m_children.size());
    std::vector<float> transitions;
    std::vector<float> loads;
    const auto library_templates = lut_template_info.find(library);
    std::vector<float> times;
    std::vector<float> currents;
    for (const DCALC_LIBERTY_KEY_CHILD& child : group->m_children) {
        float transition = 0.0f;
        float load = 0.0f;
        if (const std::string fault = vector_fault(child, description, times, currents, transition, load);
            !fault.empty())
            keys.value_failed(fault);
        const DCALC_LIBERTY_LEAF_STRING* vector = child.m_value;
        const std::string& template_name = vector->get_only_value("vector").m_value->get_string();
        const std::vector<DCALC_LUT_TEMPLATE>* indices = nullptr;
        if (library_templates != lut_template_info.end()) {
            const auto found = library_templates->second.find(template_name);
            if (found != library_templates->second.end()) indices = &found->second;
        }
        if (indices == nullptr || !is_current_template(*indices)) {
            keys.value_failed(description + ": the vector's template " + dcalc_quoted_name(template_name) +
                              " is no output_current_template of input_net_transition, "
                              "total_output_net_capacitance and time");
        }
        append_unique(transitions, transition);
        append_unique(loads, load);
        vectors.push_back({vector, transition, load});
    }
    const std::size_t n2 = loads.size();
    if (transitions.size() * n2 != vectors.size()) {
        keys.value_failed(ZOLTRA::fmt_sprintf("%s: %zu vectors do not fill the grid of %zu transitions by %zu loads",
                                              description, vectors.size(), transitions.size(), n2));
    }

    // Breakpoints in ns and pF. The engine takes ascending axes only: a
    // library that lists its vectors from the largest transition or load
    // down is refused here, naming the arc.
    KSPC_NLDM_TABLE& kspc_table = table->get_table();
    std::vector<float> transition_breakpoints(transitions);
    const float transition_factor = transition_scaler * time_scaler;
    for (float& t : transition_breakpoints) t *= transition_factor;
    std::vector<float> load_breakpoints(loads);
    for (float& c : load_breakpoints) c *= capacitance_scaler;
    for (const auto& [breakpoints, what] : {std::pair{&transition_breakpoints, "transitions (index_1)"},
                                            std::pair{&load_breakpoints, "loads (index_2)"}}) {
        if (!KSPC_NLDM_TABLE::usable_indices(*breakpoints)) {
            keys.value_failed(description + ": the vectors' " + what +
                              " are not finite numbers listed from the smallest up");
        }
    }
    kspc_table.set_index_1(transition_breakpoints);
    kspc_table.set_index_2(load_breakpoints);
    kspc_table.init_2d_table(vectors.size());

    const float vcc = m_timing_model->m_vcc;
    if (!DCALC_TIMING_DATA<float>::is_valid(vcc)) keys.value_failed(description + ": no supply voltage (nom_voltage)");
    // The model measures every waveform against its one supply: a library
    // of another supply (one of two libraries of the same cells) has its
    // waveforms scaled to the model's swing once they reached their own
    // rails, so that their crossings of 20, 50 and 80 % stay where they were.
    const float own_swing = own_output_swing(keys, vcc);
    const float swing = output_swing(keys, vcc);
    const bool rescaled = own_swing != swing && own_swing > 0.0f && swing > 0.0f;

    // Second pass: one waveform per vector.
    std::vector<KSPC_NLDM_TABLE::ENTRY_HANDLE>& entries = kspc_table.get_2d_table();
    for (const auto& [vector, x, y] : vectors) {
        const VECTOR_CONTEXT context{description, x, y};
        const std::size_t j = index_of(loads, y, context);
        const std::size_t k = index_of(transitions, x, context) * n2 + j;
        if (k >= entries.size()) {
            DCALC_FAIL(ZOLTRA::fmt_sprintf("%s: 2D offset %d out of range (%d)", context.text(), static_cast<int>(k),
                                           static_cast<int>(entries.size())));
        }
        times.clear();
        currents.clear();
        vector->get_only_value("index_3").m_value->get_float_array(times);
        vector->get_only_value("values").m_value->get_float_array(currents);
        // The first pass refused vectors of unequal lists and of no load.
        if (!entries[k]) DCALC_FAIL(context.text());
        if (!entries[k]->m_waveform.empty())
            keys.value_failed(context.text() + ": a second vector of this transition and load");
        KSPC_NLDM_TABLE::TABLE_ENTRY& entry = *entries[k];
        KSPC_WAVEFORM& waveform = entry.m_waveform;
        entry.m_kind = wave_type == DCALC_RISE ? 32 : 24;
        integrate_current(keys, context, times, currents, time_scaler, current_scaler, load_breakpoints[j], wave_type,
                          own_swing, waveform);
        check_rails(keys, waveform, wave_type, own_swing, context);
        if (rescaled) waveform *= static_cast<double>(swing) / static_cast<double>(own_swing);
        waveform.shift_time(
            -static_cast<double>(vector->get_only_value("reference_time").m_value->get_float_value(0) * time_scaler));
        waveform.scale_time(1e-9f);

        // The rails reached, the waveform crosses 20, 50 and 80 % of its
        // swing; the calculation measures it at those levels of the model's
        // supply, which a swing set by signal levels far below the supply
        // leaves unreached: refused here, naming the vector and the levels
        // (a swing of the supply itself has its levels measured once).
        const std::optional<double> time_50 = waveform.try_interpolate_time(0.5 * swing);
        float t20 = 0.0f;
        float t80 = 0.0f;
        float v20 = 0.0f;
        float v80 = 0.0f;
        if (!time_50 || !waveform.try_get_kspc_slew(swing, 0.2, 0.8, t20, t80) ||
            (swing != vcc &&
             (!waveform.try_interpolate_time(0.5 * vcc) || !waveform.try_get_kspc_slew(vcc, 0.2, 0.8, v20, v80)))) {
            const std::vector<KSPC_WAVE_POINT>& points = waveform.get_points();
            keys.value_failed(ZOLTRA::fmt_sprintf(
                "%s: the waveform of the vector runs from %g V to %g V and does not cross 20, 50 and 80 %% of the "
                "swing %g V and of the supply %g V (nom_voltage), the levels its delay and transition are measured "
                "at",
                context.text(), static_cast<double>(points.front().value), static_cast<double>(points.back().value),
                static_cast<double>(swing), static_cast<double>(vcc)));
        }
        entry.m_time_50 = static_cast<float>(*time_50);
        entry.m_slew = (t80 - t20) / 0.6f;
        KSPC_NLDM_TABLE::prepare_waveform_for_interpolation(entry, swing);
    }
    return table;
}
