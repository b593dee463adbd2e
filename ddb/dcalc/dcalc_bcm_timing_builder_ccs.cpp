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
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/kspc/kspc_nldm_table.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_builder"

namespace {

// The context of one vector in its messages: the arc and the vector's
// transition and load as the library writes them.
std::string vector_context(const std::string& description, float transition, float load) {
    return ZOLTRA::fmt_sprintf("%s INDEX1: %g INDEX2: %g", description, static_cast<double>(transition),
                               static_cast<double>(load));
}

// The position of `value` in `list` (exact equality).
std::size_t index_of(const std::vector<float>& list, float value, const std::string& context) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == value) return i;
    }
    DCALC_FAIL(ZOLTRA::fmt_sprintf("%s: Index %g not found", context, static_cast<double>(value)));
}

void append_unique(std::vector<float>& list, float value) {
    for (float v : list) {
        if (v == value) return;
    }
    list.push_back(value);
}

// The template of a vector must index transition, load and time, in that order.
bool is_current_template(const std::vector<DCALC_LUT_TEMPLATE>& indices) {
    return indices.size() == 3 && indices[0].m_variable == "input_net_transition" &&
           indices[1].m_variable == "total_output_net_capacitance" && indices[2].m_variable == "time";
}

// The swing of the output the current group at the walk's position drives:
// its signal levels, by default 0 and the supply.
float output_swing(const DCALC_LIBERTY_DFS_ITERATOR& keys, float vcc) {
    const float high =
        keys.exists("output_signal_level_high") ? keys["output_signal_level_high"].get_float_value(0) : vcc;
    const float low =
        keys.exists("output_signal_level_low") ? keys["output_signal_level_low"].get_float_value(0) : 0.0f;
    return high - low;
}

// The output voltage of one vector over time (ns): its current integrated
// and divided by the load (pF), lifted by the swing for a falling output.
void integrate_current(const std::vector<float>& times, const std::vector<float>& currents, float time_scaler,
                       float current_scaler, float load, DCALC_WAVEFORM_TYPE_ENUM wave_type, float swing,
                       KSPC_WAVEFORM& waveform) {
    for (std::size_t p = 0; p < times.size(); ++p)
        waveform.add_point(times[p] * time_scaler, currents[p] * current_scaler);
    waveform.integrate();
    waveform *= 1.0 / static_cast<double>(load);
    waveform.set_rising(wave_type == DCALC_RISE);
    if (wave_type != DCALC_RISE) waveform += swing;
}

// A waveform must start within 10 % of the swing from one rail and end
// within 10 % of the other; one that does not is the read error of the
// library's file, naming the vector and the group the walk stands on.
void check_rails(const DCALC_LIBERTY_DFS_ITERATOR& keys, const KSPC_WAVEFORM& waveform,
                 DCALC_WAVEFORM_TYPE_ENUM wave_type, float swing, const std::string& context) {
    const float v0 = waveform.get_points().front().value;
    const float v1 = waveform.get_points().back().value;
    if (wave_type == DCALC_RISE) {
        if (!(v0 < 0.1f * swing && v1 > 0.9f * swing)) {
            keys.value_failed(ZOLTRA::fmt_sprintf(
                "%s: Integrated current waveform does not reach voltage rails %g %g (0 %g)", context.c_str(),
                static_cast<double>(v0), static_cast<double>(v1), static_cast<double>(swing)));
        }
    } else if (!(v0 > 0.9f * swing && v1 < 0.1f * swing)) {
        keys.value_failed(ZOLTRA::fmt_sprintf(
            "%s: Integrated current waveform does not reach voltage rails %g %g (%g 0)", context.c_str(),
            static_cast<double>(v0), static_cast<double>(v1), static_cast<double>(swing)));
    }
}

}  // namespace

void DCALC_TIMING_NETLIST_LIB_DB::test_current_tables(float vcc) const {
    const std::unordered_set<std::string_view> used = netlist_cells();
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
        const bool unused = m_common_model_loaded ? m_timing_modules->is_unused_liberty_cell(cell)
                                                  : !used.empty() && !used.contains(cell);
        if (unused || !is_modelled_arc_table(keys)) continue;
        // The build refuses an unset supply, and a vector it cannot read, with
        // its own errors.
        if (!DCALC_TIMING_DATA<float>::is_valid(vcc)) continue;
        const float swing = output_swing(keys, vcc);
        const DCALC_WAVEFORM_TYPE_ENUM wave_type = type == "output_current_rise" ? DCALC_RISE : DCALC_FALL;
        const std::string description =
            ZOLTRA::fmt_sprintf("PIN: %s RELATED_PIN: %s", keys["pin"].get_only_leaf().m_value->get_string().c_str(),
                                keys["related_pin"].get_only_leaf().m_value->get_string().c_str());
        for (const DCALC_LIBERTY_KEY_CHILD& child : keys.current_group()->m_children) {
            const DCALC_LIBERTY_LEAF_STRING* vector = child.m_value;
            if (child.m_key == nullptr || child.m_key->get_string() != "vector" || vector == nullptr ||
                !vector->leaf_exists("index_1") || !vector->leaf_exists("index_2") || !vector->leaf_exists("index_3") ||
                !vector->leaf_exists("values"))
                continue;
            const float load = vector->get_leaf("index_2")->get_float_value(0);
            if (load == 0.0f) continue;
            times.clear();
            currents.clear();
            vector->get_leaf("index_3")->get_float_array(times);
            vector->get_leaf("values")->get_float_array(currents);
            if (times.size() != currents.size() || times.empty()) continue;
            KSPC_WAVEFORM waveform;
            integrate_current(times, currents, time_scaler, current_scaler, load * capacitance_scaler, wave_type, swing,
                              waveform);
            check_rails(keys, waveform, wave_type, swing,
                        vector_context(description, vector->get_leaf("index_1")->get_float_value(0), load));
        }
    }
}

DCALC_TIMING_DELAY_WAVEFORM_ARRAY* DCALC_TIMING_NETLIST_LIB_DB::build_current_table(
    const DCALC_LIBERTY_DFS_ITERATOR& keys, const DCALC_LUT_TEMPLATE_INFO& lut_template_info, float transition_scaler,
    float time_scaler, float capacitance_scaler, float current_scaler, DCALC_TIMING_DELAY_WAVEFORM_ARRAY* table,
    DCALC_WAVEFORM_TYPE_ENUM wave_type, const std::string& description) const {
    DCALC_CHECK(keys.exists("library"), "keys.exists(\"library\")");
    const std::string library = keys["library"].get_only_leaf().m_value->get_string();
    const DCALC_LIBERTY_LEAF_STRING* group = keys.current_group();

    // First pass: the structure of every vector, and the transitions and
    // loads in order of first appearance.
    std::vector<const DCALC_LIBERTY_LEAF_STRING*> vectors;
    vectors.reserve(group->m_children.size());
    std::vector<float> transitions;
    std::vector<float> loads;
    const auto library_templates = lut_template_info.find(library);
    for (const DCALC_LIBERTY_KEY_CHILD& child : group->m_children) {
        const DCALC_LIBERTY_LEAF_STRING* vector = child.m_value;
        if (child.m_key == nullptr || child.m_key->get_string() != "vector" || vector == nullptr ||
            !vector->leaf_exists("vector"))
            DCALC_FAIL(description);
        if (library_templates == lut_template_info.end()) DCALC_FAIL(description);
        const auto indices =
            library_templates->second.find(vector->get_leaf("vector")->get_only_leaf().m_value->get_string());
        if (indices == library_templates->second.end() || !is_current_template(indices->second))
            DCALC_FAIL(description);
        for (const char* name : {"reference_time", "index_1", "index_2", "index_3", "values"}) {
            if (!vector->leaf_exists(name)) DCALC_FAIL(description);
        }
        append_unique(transitions, vector->get_leaf("index_1")->get_float_value(0));
        append_unique(loads, vector->get_leaf("index_2")->get_float_value(0));
        vectors.push_back(vector);
    }
    const std::size_t n2 = loads.size();
    if (transitions.size() * n2 != vectors.size()) DCALC_FAIL(description);

    // Breakpoints in ns and pF. The engine takes ascending axes only: a
    // library that lists its vectors from the largest transition or load
    // down is refused here, naming the arc.
    KSPC_NLDM_TABLE& kspc_table = table->get_table();
    std::vector<float> transition_breakpoints(transitions);
    const float transition_factor = transition_scaler * time_scaler;
    for (float& t : transition_breakpoints) t *= transition_factor;
    std::vector<float> load_breakpoints(loads);
    for (float& c : load_breakpoints) c *= capacitance_scaler;
    KSPC_NLDM_TABLE::check_indices(transition_breakpoints, description);
    kspc_table.set_index_1(transition_breakpoints);
    KSPC_NLDM_TABLE::check_indices(load_breakpoints, description);
    kspc_table.set_index_2(load_breakpoints);
    kspc_table.init_2d_table(vectors.size());

    const float vcc = m_timing_model->m_vcc;
    if (!DCALC_TIMING_DATA<float>::is_valid(vcc)) DCALC_FAIL(description);
    const float swing = output_swing(keys, vcc);

    // Second pass: one waveform per vector.
    std::vector<KSPC_NLDM_TABLE::ENTRY_HANDLE>& entries = kspc_table.get_2d_table();
    std::vector<float> times;
    std::vector<float> currents;
    for (const DCALC_LIBERTY_LEAF_STRING* vector : vectors) {
        const float x = vector->get_leaf("index_1")->get_float_value(0);
        const float y = vector->get_leaf("index_2")->get_float_value(0);
        const std::string context = vector_context(description, x, y);
        const std::size_t j = index_of(loads, y, context);
        const std::size_t k = index_of(transitions, x, context) * n2 + j;
        if (k >= entries.size()) {
            DCALC_FAIL(ZOLTRA::fmt_sprintf("%s: 2D offset %d out of range (%d)", context, static_cast<int>(k),
                                           static_cast<int>(entries.size())));
        }
        times.clear();
        currents.clear();
        vector->get_leaf("index_3")->get_float_array(times);
        vector->get_leaf("values")->get_float_array(currents);
        if (times.size() != currents.size() || times.empty()) DCALC_FAIL(context);
        if (!entries[k] || !entries[k]->m_waveform.empty()) DCALC_FAIL(context);
        KSPC_NLDM_TABLE::TABLE_ENTRY& entry = *entries[k];
        KSPC_WAVEFORM& waveform = entry.m_waveform;
        if (y == 0.0f) DCALC_FAIL(ZOLTRA::fmt_sprintf("%s: Expected non-zero capacitance", context));
        entry.m_kind = wave_type == DCALC_RISE ? 32 : 24;
        integrate_current(times, currents, time_scaler, current_scaler, load_breakpoints[j], wave_type, swing,
                          waveform);
        check_rails(keys, waveform, wave_type, swing, context);
        waveform.shift_time(-static_cast<double>(vector->get_leaf("reference_time")->get_float_value(0) * time_scaler));
        waveform.scale_time(1e-9f);

        entry.m_time_50 = static_cast<float>(waveform.interpolate_time(0.5 * swing, 1));
        float t20 = 0.0f;
        float t80 = 0.0f;
        waveform.get_kspc_slew(swing, 0.2, 0.8, t20, t80);
        entry.m_slew = (t80 - t20) / 0.6f;
        KSPC_NLDM_TABLE::prepare_waveform_for_interpolation(entry, swing);
    }
    return table;
}
