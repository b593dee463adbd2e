// NLDM table groups of a cell library as delay values of the block model.
//
// A table group holds `index_1`, `index_2` and `values` (or only `values`,
// its indices then coming from its template), a single number, or nothing.
// The template's variables tell which index is the input transition and
// which the output load (or, in constraint tables, the related pin's
// transition); the model's axis 1 is always a transition, axis 2 the load or
// the related transition. Values are row-major with index 1 selecting the
// row. After the axes are in model order the table is checked for
// monotonicity, scaled to ns and pF, and reduced to one dimension when its
// values depend on one axis only.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_builder"

namespace {

// The tolerance of the reduction (single precision) and of the
// monotonicity rules (double precision).
constexpr double REDUCTION_TOLERANCE = static_cast<double>(1e-5f);
constexpr double MONOTONICITY_TOLERANCE = 1e-5;

// The values of an attribute found through the walk; an attribute that is
// nowhere in scope stops as the single-value read of an empty list does.
const DCALC_LIBERTY_LEAF_STRING& leaf_of(const DCALC_LIBERTY_DFS_ITERATOR& keys, const char* name) {
    if (!keys.exists(name)) keys.value_failed(ZOLTRA::fmt_sprintf("No matching string value was found for %s", name));
    return keys[name];
}

std::string value_of(const DCALC_LIBERTY_DFS_ITERATOR& keys, const char* name) {
    leaf_of(keys, name);
    return keys.value(name)->get_string();
}

// The numbers of an attribute; a value that holds none is the read error
// naming the file and the group path.
std::vector<float> floats_of(const DCALC_LIBERTY_DFS_ITERATOR& keys, const char* name) {
    leaf_of(keys, name);
    return keys.float_array(name);
}

std::string text_of(const DCALC_LIBERTY_LEAF_STRING* leaf) {
    std::string text;
    leaf->get_string(text);
    return text;
}

// The template of a table, or null.
const std::vector<DCALC_LUT_TEMPLATE>* find_template(const DCALC_LUT_TEMPLATE_INFO& info, const std::string& library,
                                                     const std::string& name) {
    const auto lib = info.find(library);
    if (lib == info.end()) return nullptr;
    const auto found = lib->second.find(name);
    return found == lib->second.end() ? nullptr : &found->second;
}

// A table outside every library group is the read error of its file.
std::string library_of(const DCALC_LIBERTY_DFS_ITERATOR& keys) {
    if (!keys.exists("library")) keys.value_failed("keys.exists(\"library\"): the table is in no library group");
    return value_of(keys, "library");
}

// A table whose template does not have the variables the table's own
// indices need is the read error of its file.
void check_template_size(const DCALC_LIBERTY_DFS_ITERATOR& keys, const std::vector<DCALC_LUT_TEMPLATE>& lut,
                         std::size_t size, const std::string& name) {
    if (lut.size() == size) return;
    keys.value_failed(
        ZOLTRA::fmt_sprintf("lut_template_info[library][delay_table_type].size() == %zu: the template %s "
                            "has %zu variables for a table of %zu indices",
                            size, name, lut.size(), size));
}

// Whether a neighbour pair decreases by more than the tolerance.
bool decreases(float a, float b) {
    return gen_compare_with_specified_relative_error(a, b, MONOTONICITY_TOLERANCE) == 1;
}

bool any_decrease(const std::vector<float>& numbers) {
    for (std::size_t k = 1; k < numbers.size(); ++k)
        if (decreases(numbers[k - 1], numbers[k])) return true;
    return false;
}

void scale(std::vector<float>& numbers, float factor) {
    for (float& x : numbers) x *= factor;
}

void negate_all(std::vector<float>& numbers) {
    for (float& x : numbers) x = -x;
}

// The model keeps floats: a table whose numbers the library's unit scales
// (time_unit, capacitive_load_unit, the slew derate and thresholds) carry
// beyond their range is the read error of its file.
// A number within the float range but beyond the bounds of the calculation
// is refused the same way (times in ns, loads and receiver capacitances in
// pF).
void check_scaled(const DCALC_LIBERTY_DFS_ITERATOR& keys, float x) {
    if (dcalc_within_bounds(x)) return;
    if (std::isfinite(x)) {
        keys.value_failed(ZOLTRA::fmt_sprintf("a number of the table scaled by the library's units gives %g, beyond "
                                              "%g (%s, in ns and pF)",
                                              static_cast<double>(x), DCALC_MAX_MAGNITUDE, DCALC_BOUNDS_TEXT),
                          "values");
    }
    keys.value_failed(ZOLTRA::fmt_sprintf("a number of the table scaled by the library's units gives %g, beyond the "
                                          "float range",
                                          static_cast<double>(x)),
                      "values");
}
void check_scaled(const DCALC_LIBERTY_DFS_ITERATOR& keys, std::initializer_list<const std::vector<float>*> lists) {
    for (const std::vector<float>* numbers : lists)
        for (const float x : *numbers) check_scaled(keys, x);
}

}  // namespace

DCALC_TIMING_DELAY_TYPE* DCALC_TIMING_NETLIST_LIB_DB::build_nldm_table(
    const DCALC_LIBERTY_LEAF_STRING* leaf, const DCALC_LIBERTY_DFS_ITERATOR& keys,
    const DCALC_LUT_TEMPLATE_INFO& lut_template_info, float transition_scaler, float time_scaler,
    float capacitance_scaler, DCALC_TIMING_DELAY_LIB_ARRAY* table, DCALC_TIMING_DELAY_FLOAT* constant,
    DCALC_TIMING_TYPE_ENUM timing_type, bool transition_table, bool negate, bool second_index_is_transition) const {
    // Receiver capacitances are capacitances: their values take the
    // capacitance unit, whatever the time unit is.
    const DCALC_DELAY_COMPONENT_ENUM component = get_component_type(keys);
    const float value_scaler = component == DELAY_COMPONENT_RECEIVER_CAP1 || component == DELAY_COMPONENT_RECEIVER_CAP2
                                   ? capacitance_scaler
                                   : time_scaler;

    std::vector<float> index1, index2, values;
    std::size_t template_indices = 0;  // indices a values-only table took from its template
    if (keys.exists("values") && !keys.exists("index_1")) {
        values = floats_of(keys, "values");
        if (values.size() >= 2) {
            const std::string library = library_of(keys);
            const std::string name = get_delay_table_type(keys);
            const std::vector<DCALC_LUT_TEMPLATE>* lut = find_template(lut_template_info, library, name);
            if (lut == nullptr) {
                keys.value_failed(ZOLTRA::fmt_sprintf("unknown table: library: %s, delay table type: %s",
                                                      library.c_str(), name.c_str()));
            }
            template_indices = lut->size();
            if (template_indices == 2) {
                index1 = (*lut)[0].m_breakpoints;
                index2 = (*lut)[1].m_breakpoints;
            } else if (template_indices == 1) {
                index1 = (*lut)[0].m_breakpoints;
            }
        }
    }

    const bool two_dimensional =
        template_indices == 2 || (keys.exists("index_1") && keys.exists("index_2") && keys.exists("values"));
    const bool one_dimensional =
        !two_dimensional && (template_indices == 1 || (keys.exists("index_1") && keys.exists("values")));

    if (two_dimensional) {
        const std::string library = library_of(keys);
        const std::string name = get_delay_table_type(keys);
        if (template_indices != 2) {
            index1 = floats_of(keys, "index_1");
            index2 = floats_of(keys, "index_2");
            values = floats_of(keys, "values");
        }
        const std::vector<DCALC_LUT_TEMPLATE>* lut = find_template(lut_template_info, library, name);
        if (lut == nullptr) {
            keys.value_failed(ZOLTRA::fmt_sprintf("unknown 2D table: library: %s, delay table type: %s",
                                                  library.c_str(), name.c_str()));
        }
        check_template_size(keys, *lut, 2, name);
        // The values must fill the grid of the breakpoints (an axis without
        // breakpoints is refused below).
        if (!index1.empty() && !index2.empty() && index1.size() * index2.size() != values.size()) {
            keys.value_failed(ZOLTRA::fmt_sprintf("index1.size() * index2.size() == values.size(): a table of %zu "
                                                  "by %zu breakpoints holds %zu values",
                                                  index1.size(), index2.size(), values.size()),
                              "values");
        }
        const std::string& v1 = (*lut)[0].m_variable;
        const std::string& v2 = (*lut)[1].m_variable;
        if ((v1 == "total_output_net_capacitance" && v2 == "input_net_transition") ||
            (v1 == "related_pin_transition" && v2 == "constrained_pin_transition")) {
            swap_variables_for_lut(index1, index2, values);
        } else if (!(v1 == "input_net_transition" && v2 == "total_output_net_capacitance") &&
                   !(v1 == "constrained_pin_transition" && v2 == "related_pin_transition")) {
            keys.value_failed(ZOLTRA::fmt_sprintf(
                "unrecognized variable combination: library: %s, v1: %s, v2: %s, delay table type: %s", library.c_str(),
                v1.c_str(), v2.c_str(), name.c_str()));
        }
        // An axis without breakpoints has no first row or column to read.
        if (index1.empty() || index2.empty())
            keys.value_failed(
                "!index1.empty() && !index2.empty(): a two-dimensional table needs breakpoints on both axes");
        // One breakpoint on each axis is a constant, which a table group does not hold.
        if (values.size() == 1) keys.value_failed("values.size() != 1: a two-dimensional table of one value", "values");
        check_table_monotonocity(keys, leaf, index1, index2, values);

        scale(index1, transition_scaler);
        scale(index1, time_scaler);
        scale(values, value_scaler);
        if (transition_table) scale(values, transition_scaler);
        if (negate) negate_all(values);
        if (second_index_is_transition) {
            scale(index2, transition_scaler);
            scale(index2, time_scaler);
        } else {
            scale(index2, capacitance_scaler);
        }
        check_scaled(keys, {&index1, &index2, &values});

        std::vector<float> reduced_index, reduced_values;
        bool on_index_1 = true;
        if (reduce_lookup_table(index1, index2, values, reduced_index, reduced_values, on_index_1)) {
            table->set_lib_delay(reduced_index, reduced_values, on_index_1);
        } else {
            table->set_lib_delay(index1, index2, values);
        }
        return table;
    }

    if (one_dimensional) {
        const std::string name = get_delay_table_type(keys);
        const std::string library = library_of(keys);
        bool on_index_1 = true;
        if (name == "f_itrans") {
            on_index_1 = true;
        } else if (name == "f_ocap") {
            on_index_1 = false;
        } else {
            const std::vector<DCALC_LUT_TEMPLATE>* lut = find_template(lut_template_info, library, name);
            if (lut == nullptr) {
                keys.value_failed(ZOLTRA::fmt_sprintf("unknown 1D table: library: %s, delay table type %s",
                                                      library.c_str(), name.c_str()));
            }
            check_template_size(keys, *lut, 1, name);
            const std::string& v1 = (*lut)[0].m_variable;
            if (v1 == "input_net_transition" || v1 == "constrained_pin_transition") {
                on_index_1 = true;
            } else if (v1 == "related_pin_transition") {
                on_index_1 =
                    timing_type == DCALC_TIMING_TYPE_MINIMUM_PERIOD || timing_type == DCALC_TIMING_TYPE_MIN_PULSE_WIDTH;
            } else if (v1 == "total_output_net_capacitance") {
                on_index_1 = false;
            } else {
                keys.value_failed(
                    ZOLTRA::fmt_sprintf("unrecognized variable: library: %s, v1: %s, delay table type: %s",
                                        library.c_str(), v1.c_str(), name.c_str()));
            }
        }
        if (template_indices != 1) {
            index1 = floats_of(keys, "index_1");
            values = floats_of(keys, "values");
        }
        if (index1.size() != values.size()) {
            keys.value_failed(ZOLTRA::fmt_sprintf("index1.size() == values.size(): a table of %zu breakpoints holds "
                                                  "%zu values",
                                                  index1.size(), values.size()),
                              "values");
        }
        check_table_monotonocity(keys, leaf, index1, {}, values);

        scale(values, value_scaler);
        if (on_index_1) {
            scale(index1, transition_scaler);
            scale(index1, time_scaler);
        } else {
            // The load axis, and also a related pin's transition on axis 2.
            scale(index1, capacitance_scaler);
        }
        if (transition_table) scale(values, transition_scaler);
        check_scaled(keys, {&index1, &values});
        if (negate) negate_all(values);
        table->set_lib_delay(index1, values, on_index_1);
        return table;
    }

    if (keys.exists("values")) {
        float value = keys.float_value("values", 0) * value_scaler;
        if (transition_table) value *= transition_scaler;
        check_scaled(keys, value);
        if (negate) value = -value;
        *constant = DCALC_TIMING_DELAY_FLOAT(value);
        return constant;
    }
    if (keys.exists("shifts")) {
        *constant = DCALC_TIMING_DELAY_FLOAT(keys.float_value("shifts", 1) - keys.float_value("shifts", 0));
        return constant;
    }
    if (keys.exists("default_operating_conditions")) {
        set_di_rule_status(false, "LIB_NLDM_3D_TABLES_NOT_ALLOWED", true);
        std::printf("[ERROR] Expecting lookup table in Liberty data: %s\n", text_of(leaf).c_str());
        keys.value_failed("Expecting lookup table in Liberty data");
    }
    if (timing_type == DCALC_TIMING_TYPE_NET_RC) {
        *constant = DCALC_TIMING_DELAY_FLOAT(0.0f);
        return constant;
    }
    keys.value_failed(
        "timing_type == DCALC_TIMING_TYPE_NET_RC: a table group of a cell's arc without index_1 or values");
}

void DCALC_TIMING_NETLIST_LIB_DB::swap_variables_for_lut(std::vector<float>& index1, std::vector<float>& index2,
                                                         std::vector<float>& values) const {
    const std::size_t n1 = index1.size(), n2 = index2.size();
    if (n1 * n2 != values.size()) DCALC_FAIL("index1.size() * index2.size() == values.size()");
    DCALC_CHECK(values.size() != 1, "values.size() != 1");
    std::vector<float> temp_values(values.size(), 0.0f);
    for (std::size_t i = 0; i < n1; ++i)
        for (std::size_t j = 0; j < n2; ++j) temp_values[j * n1 + i] = values[i * n2 + j];
    values.swap(temp_values);
    index1.swap(index2);
}

bool DCALC_TIMING_NETLIST_LIB_DB::reduce_lookup_table(const std::vector<float>& index1,
                                                      const std::vector<float>& index2,
                                                      const std::vector<float>& values,
                                                      std::vector<float>& reduced_index,
                                                      std::vector<float>& reduced_values, bool& on_index_1) const {
    const std::size_t n1 = index1.size(), n2 = index2.size(), n = values.size();
    if (n1 * n2 != n) DCALC_FAIL("index1.size() * index2.size() == values.size()");
    if (n == 1) DCALC_FAIL("values.size() != 1");
    if (n1 == 0 || n2 == 0) DCALC_FAIL("!index1.empty() && !index2.empty()");
    auto equal = [](float a, float b) {
        return gen_compare_with_specified_relative_error(a, b, REDUCTION_TOLERANCE) == 0;
    };

    // Rows: every row equals the one before it.
    bool rows_equal = true;
    if (n1 != 1 && n > n2) {
        for (std::size_t k = n2; k < n && rows_equal; ++k) rows_equal = equal(values[k - n2], values[k]);
    }
    if (rows_equal && n2 > 1) {
        on_index_1 = false;
        reduced_index = index2;
        reduced_values.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n2));
        return true;
    }
    // Columns: along every row each value equals the one before it.
    if (!rows_equal && n2 != 1) {
        for (std::size_t k = 1; k < n; ++k) {
            if (k % n2 == 0) continue;
            if (!equal(values[k - 1], values[k])) return false;
        }
    }
    on_index_1 = true;
    reduced_index = index1;
    reduced_values.clear();
    for (std::size_t i = 0; i < n1; ++i) reduced_values.push_back(values[i * n2]);
    return true;
}

void DCALC_TIMING_NETLIST_LIB_DB::check_table_monotonocity(const DCALC_LIBERTY_DFS_ITERATOR& keys,
                                                           const DCALC_LIBERTY_LEAF_STRING* leaf,
                                                           const std::vector<float>& index1,
                                                           const std::vector<float>& index2,
                                                           const std::vector<float>& values) const {
    // The value rule follows the leaf's own kind: delay and transition tables.
    const bool value_rule = enable_check_on_table_monotonicity() &&
                            (leaf->leaf_exists("cell_rise") || leaf->leaf_exists("rise_transition") ||
                             leaf->leaf_exists("cell_fall") || leaf->leaf_exists("fall_transition"));
    if (index2.empty()) {
        if (any_decrease(index1))
            keys.value_failed("index1 is not monotonic in the following keys:\n" + text_of(leaf) + "\n");
        if (value_rule && any_decrease(values))
            keys.value_failed("values is not monotonic in the following keys:\n" + text_of(leaf) + "\n");
        return;
    }
    if (index1.size() > 1 && any_decrease(index1))
        keys.value_failed("index1 is not monotonic in the following LUT keys:\n" + text_of(leaf) + "\n");
    if (index2.size() >= 2 && any_decrease(index2))
        keys.value_failed("index2 is not monotonic in the following LUT keys:\n" + text_of(leaf) + "\n");
    if (!value_rule) return;
    const std::size_t n2 = index2.size(), n = values.size();
    bool monotonic = true;
    for (std::size_t k = n2; k < n && monotonic; ++k) monotonic = !decreases(values[k - n2], values[k]);
    for (std::size_t k = 1; k < n && monotonic; ++k) monotonic = k % n2 == 0 || !decreases(values[k - 1], values[k]);
    if (!monotonic) keys.value_failed("values are not monotonic in the following LUT keys:\n" + text_of(leaf) + "\n");
}

void DCALC_TIMING_NETLIST_LIB_DB::initialize_pin_receiver_cap(const DCALC_LIBERTY_LEAF_STRING* leaf,
                                                              const DCALC_LIBERTY_DFS_ITERATOR& keys,
                                                              const DCALC_LUT_TEMPLATE_INFO& lut_template_info,
                                                              float transition_scaler, float time_scaler,
                                                              float capacitance_scaler) const {
    const std::string cell = value_of(keys, "cell");
    if (m_timing_modules->is_unused_liberty_cell(cell)) return;
    DCALC_TIMING_BLOCK_INFO* module = get_module(cell.c_str());
    const std::string pin_name = value_of(keys, "pin");
    const int pin = m_timing_modules->get_str_id(pin_name);
    if (pin < 0) DCALC_FAIL(ZOLTRA::fmt_sprintf("Pin %s of cell %s has no id", pin_name.c_str(), cell.c_str()));
    const DCALC_DELAY_COMPONENT_ENUM component = get_component_type(keys);
    const DCALC_WAVEFORM_TYPE_ENUM wave = get_wave_type(keys);

    DCALC_TIMING_DELAY_LIB_ARRAY table;
    DCALC_TIMING_DELAY_FLOAT constant(0.0f);
    const DCALC_TIMING_DELAY_TYPE* value =
        build_nldm_table(leaf, keys, lut_template_info, transition_scaler, time_scaler, capacitance_scaler, &table,
                         &constant, DCALC_TIMING_TYPE_COMBINATIONAL, false, false, false);

    DCALC_PER_CORNER_TIMING_ARCS& arcs = m_timing_model->m_per_corner_timing_arcs[module->get_id().get_int_data()];
    std::vector<std::int32_t> mode_ids;
    extract_mode_ids(mode_ids, keys, module->get_timing_arcs(), cell.c_str());

    auto& map = arcs.m_pin_ccs_map;
    for (const std::int32_t mode : mode_ids) {
        if (map.m_elem_to_mode_list.size() <= static_cast<std::size_t>(pin))
            map.m_elem_to_mode_list.resize(static_cast<std::size_t>(pin) + 1);
        auto& pairs = map.m_elem_to_mode_list[static_cast<std::size_t>(pin)];
        int slot = -1;
        for (const auto& pair : pairs) {
            if (pair.mode_id == mode && pair.index != -1) {
                slot = pair.index;
                break;
            }
        }
        if (slot == -1) {
            slot = static_cast<int>(map.m_index_size++);
            pairs.push_back({mode, slot});
        }
        arcs.set_templated_delay_data(arcs.m_pin_ccs_data, slot, value, wave, {component, true, true});
    }
}
