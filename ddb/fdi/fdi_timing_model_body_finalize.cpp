// The timing-model body: finishing a sampled body (linear averages, fills,
// switch deltas, element-pair and driver averages, adjustment factors and
// rounding), the adjustments after a body is read from storage, the fake
// data of the fake routing-data flow, the scaling factors between two
// sampled models and the comparison of two bodies.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ddb/fdi/fdi_check.h"
#include "ddb/fdi/fdi_timing_model_body.h"
#include "platform/gen/gen_number.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/fio/fio_file_system.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

// Turns the raw sums and samples of a timing model body into finished delay tables, and compares
// or scales bodies that are already finished. finalize_data drives a chain in which later steps
// read what earlier ones wrote: class delays yield element averages, these help to fill classes
// without data, and the filled class delays are subtracted from measured switch delays. The
// resulting deltas feed the pair and driver averages before rounding. A body read from storage
// goes through post_pdb_read_operations instead, and the fake flow through generate_fake_data. The
// steps share member tables indexed by wire class, element kind and switch, so the class list has
// to be in place first.
#define FDI_SOURCE_UNIT "ddb/fdi/fdi_timing_model_body_finalize"

namespace {
MEM_INITIALIZER s_mem_initializer("FDI_DATA");
// The timing builder's setting object; the body does not read it.
CFG_INI_BOOL s_allow_hidden_speedgrades("sta_allow_hidden_speedgrades", false);

// The kind whose element delay post_pdb_read_operations may replace by a fanout average.
// get_switch_average_weights and get_fake_delay_for_re_type write the same kind as the bare number
// 279, so a change here has to be made there too.
constexpr DEV_ELEMENT_ENUM LAB_LINE = static_cast<DEV_ELEMENT_ENUM>(279);

// The debug name of an element kind; kinds the device database has no
// symbol for print as their number.
std::string kind_name(DEV_ELEMENT_ENUM kind) {
    if (kind == DEV_ELEMENT_INVALID) return "Invalid";
    // The bound itself already counts as a kind without a symbol, so the debug-string lookup below
    // is reached by smaller kinds alone.
    if (kind >= dsym_get_generic_dev_element_enum()) return std::to_string(static_cast<int>(kind));
    return dstr_get_debug_string(kind);
}

// Scales the rising and the falling values separately and in place, so callers pass a copy of a
// class delay. Both ratios have to be positive: a zero ratio would wipe out the wire's share, and
// the switch step would then leave that share in the switch delta.
void scale_by(FDI_DELAY& d, const POSITION_FRAGGING_RATIOS& r) {
    d.adjust_edge_delays_by_ratio(r.rise, FDI_DELAY::RISE);
    d.adjust_edge_delays_by_ratio(r.fall, FDI_DELAY::FALL);
    FDI_CHECK(r.rise > 0 && r.fall > 0, "adjustment_factor.rise > 0 && adjustment_factor.fall > 0");
}

// Selects the families that get the V4 upper bound, the rise and fall swap after load and the
// m_switch_delay_fdim_re_weight mix. Adding a family here turns on all three.
bool is_20nm(DEV_FAMILY_ENUM family) { return family == 15 || family == 50; }
}  // namespace

// ---------------------------------------------------------------- typical fragging ratios
std::vector<POSITION_FRAGGING_RATIOS> FDI_TIMING_MODEL_BODY::get_typical_wire_fragging_ratios(
    const FDI_WIRE_DESCRIPTION& wire, const std::vector<int>& gaps) const {
    // The result is a mean over similar wire classes, weighted by their node counts. With a class
    // of 3 nodes at rise 1.0 and one of 1 node at rise 0.6, the position gets (3 * 1.0 + 1 * 0.6)
    // / 4 = 0.9.
    FDI_CHECK(m_wire_fragging_per_wireclass, "m_wire_fragging_per_wireclass");
    // A wire of length L has the positions 0 to L, so length 4 needs five ratios. A negative
    // length gives n = 0, and the result is then empty whatever matches.
    const std::size_t n = wire.length >= 0 ? static_cast<std::size_t>(wire.length) + 1 : 0;
    std::vector<POSITION_FRAGGING_RATIOS> result(n, POSITION_FRAGGING_RATIOS{0.0f, 0.0f});
    float weight = 0.0f;
    for (std::size_t c = 0; c < m_wire_class_info.size() && c < m_positional_fragging_delays_by_wc.size(); ++c) {
        const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[c];
        const auto& ratios = m_positional_fragging_delays_by_wc[c];
        // Ratios can be averaged position by position just between classes whose tap points are
        // spaced alike and whose vectors have the expected size. For a wire of legal length the
        // size test also drops classes that have no ratios yet.
        if (!wire_class_matches_wire_description(wire, wc) || wc.gaps_between_tap_points != gaps || ratios.size() != n)
            continue;
        weight += static_cast<float>(wc.num_nodes);
        for (std::size_t p = 0; p < n; ++p) {
            result[p].rise += static_cast<float>(wc.num_nodes) * ratios[p].rise;
            result[p].fall += static_cast<float>(wc.num_nodes) * ratios[p].fall;
        }
    }
    // No class matched, or the matching ones hold no nodes. The empty vector tells
    // finalize_fill_missing_wire_classes_from_average to fall back to the ratios of the element
    // kind, and the divisions below cannot meet a zero weight.
    if (weight == 0.0f) {
        result.clear();
        return result;
    }
    for (POSITION_FRAGGING_RATIOS& r : result) {
        r.rise /= weight;
        r.fall /= weight;
    }
    return result;
}

// ---------------------------------------------------------------- finishing pipeline
void FDI_TIMING_MODEL_BODY::finalize_data(bool round_only) {
    // A named local lives until the function is left, so it spans the table writes on whichever
    // return path is taken.
    const TABLES_CHANGED changed(*this);
    // This path repeats the rounding and nothing else. It also leaves before the map clearing at
    // the end, so a partly sampled body keeps its maps here.
    if (round_only) {
        finalize_round_delays();
        return;
    }
    const bool check = cfg_is_on("fdi_check_final_fragging_values", false);
    FDI_CHECK(m_fdi_family_info != nullptr, "m_fdi_family_info");
    // The fake flow replaces the whole chain. generate_fake_data writes the tables itself, and
    // neither the rounding nor the map clearing follows it.
    if (m_fdi_family_info->m_fake_routing_data_flow) {
        generate_fake_data();
        return;
    }
    // The ratios are fixed up before the later steps use them: the fill step copies and averages
    // them, and the switch step scales linear delays by them.
    for (auto& ratios : m_positional_fragging_delays) fix_up_positional_fragging_ratios(ratios);
    if (m_wire_fragging_per_wireclass) {
        // Two flags decide where the ratios live. Without separate binning there is one vector per
        // wire class; with it there is one vector per fragging class and direction, and the outer
        // list needs a slot for each direction.
        if (!m_separate_wire_fragging_binning) {
            for (std::size_t i = 0; i < m_wire_class_info.size() && i < m_positional_fragging_delays_by_wc.size(); ++i)
                fix_up_positional_fragging_ratios(m_positional_fragging_delays_by_wc[i]);
        } else {
            for (std::size_t w = 0;
                 w < m_wire_fragging_class_info.size() && w < m_positional_fragging_delays_by_wf_wc.size(); ++w) {
                // A fragging class points to the wire class it belongs to by base_wcid. The
                // direction list is kept with that base class, so the id has to be valid before
                // the directions can be read.
                const int base = m_wire_fragging_class_info[w].base_wcid;
                FDI_CHECK(base >= 0 && static_cast<std::size_t>(base) < m_wire_class_info.size(),
                          "base_wcid < m_wire_class_info.size()");
                const auto& dirs = m_wire_class_info[base].directions;
                auto& list = m_positional_fragging_delays_by_wf_wc[w];
                // Directions without samples get empty vectors here, which the fill step later
                // replaces with data from the base class. A base without directions is left alone
                // at this point; the fill step makes sure that it has one slot.
                if (!dirs.empty() && list.size() < dirs.size()) {
                    if (check)
                        msg_vdebug_impl(MSG_D_LEVEL_2,
                                        "Adding positional fragging vector for wfwcid %d (base: %d) for direction %s",
                                        static_cast<int>(w), base, dstr_get_debug_string(dirs.back()));
                    list.resize(dirs.size());
                }
                for (auto& ratios : list) fix_up_positional_fragging_ratios(ratios);
            }
        }
    }
    // The order from here on carries meaning. Element averages are needed to fill classes without
    // a delay, the filled class delays are needed to form switch deltas, and the deltas feed the
    // pair and driver averages. The adjustment factor follows the deltas, so these are relative to
    // unadjusted linear delays. Rounding comes last, so no average is built from rounded values.
    finalize_fill_unsampled_data();
    finalize_compute_element_linear_averages();
    finalize_fill_missing_wire_classes_from_average();
    finalize_adjust_switches_to_represent_only_deltas();
    finalize_average_fanout_delay();
    finalize_re_based_switch_delays();
    finalize_compute_driver_delay();
    finalize_apply_delay_adjustment_factor_to_linear_delays();
    finalize_round_delays();
    // This does more than report: ratios that are out of bounds can be corrected, so turning the
    // setting on may change the finished data.
    if (check) check_final_fragging_values();
    if (!is_ddb_fully_sampled()) {
        // A partly sampled body answers zero for every path: the maps of
        // the die are not kept with it.
        m_gid_index_to_wc_map.clear();
        m_gid_index_to_wf_wc_id_map.clear();
    }
}

void FDI_TIMING_MODEL_BODY::finalize_fill_unsampled_data() {}

// Computes the node-weighted mean of the maximum rise over the V4 classes of preferred length,
// which finalize_compute_element_linear_averages then uses to leave out slower classes. The flag
// must be clear on entry, so the finishing chain and the after-load step cannot both run on one
// body unless the flag is reset in between.
void FDI_TIMING_MODEL_BODY::compute_max_rise_upper_bound_filter_for_element_linear_average_computation() {
    FDI_CHECK(!m_max_rise_upper_bound_for_element_average_is_cached,
              "!m_max_rise_upper_bound_for_element_average_is_cached");
    m_cached_max_rise_upper_bound_for_element_average = KTL_HASH_LITE<DEV_ELEMENT_ENUM, float>();
    // Set before the early returns, so that a body for which no bound applies counts as computed
    // as well. Its map then simply stays empty.
    m_max_rise_upper_bound_for_element_average_is_cached = true;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // The family is taken from the current device here, not from m_device_user_family as in the
    // other steps. Without a device it is DEV_FAMILY_INVALID.
    const DEV_FAMILY_ENUM family = device != nullptr && device->get_basic_info() != nullptr
                                       ? device->get_basic_info()->get_family_view().get_internal_family_enum()
                                       : DEV_FAMILY_INVALID;
    if (!is_20nm(family) || !m_is_ddb_fully_sampled) return;
    if (static_cast<std::size_t>(DEV_ELEMENT_V4) >= m_wire_class_range_by_dev_element.size()) return;
    // The range includes both ends, and a second value below the first marks a kind without
    // classes. The check in the loop relies on the V4 classes lying next to one another in the
    // class list.
    const std::pair<int, int> range = m_wire_class_range_by_dev_element[DEV_ELEMENT_V4];
    if (range.second < range.first) return;
    FDI_DELAY sum = s_zero_delay;
    int count = 0;
    for (int i = range.first; i <= range.second; ++i) {
        const FDI_WIRE_CLASSIFICATION& class_details = m_wire_class_info[i];
        FDI_CHECK(class_details.wire_type == DEV_ELEMENT_V4, "class_details.wire_type == DEV_ELEMENT_V4");
        // The delay table may be shorter than the class list; classes past its end have no delay
        // to add.
        if (static_cast<std::size_t>(i) >= m_linear_delay_for_wire_class.size()) break;
        const FDI_DELAY& d = m_linear_delay_for_wire_class[i];
        if (d.is_missing() || !class_details.is_preferred_length) continue;
        // Each class counts by its number of nodes. With 100 nodes at a maximum rise of 200 ps and
        // 300 nodes at 240 ps, the bound is (100 * 200 + 300 * 240) / 400 = 230 ps. The second
        // class lies above it and is then left out of the element average, which becomes 200 ps.
        sum += d * static_cast<float>(class_details.num_nodes);
        count += class_details.num_nodes;
    }
    // Reached when no class was usable or the usable ones hold no nodes. Leaving here avoids a
    // division by zero and stores no bound.
    if (count < 1) return;
    sum /= static_cast<float>(count);
    // Slot 0 of a delay is the maximum rise; the other values of the mean are dropped.
    m_cached_max_rise_upper_bound_for_element_average.insert_impl(DEV_ELEMENT_V4, sum[0]);
    msg_vdebug_impl(MSG_D_LEVEL_2, "MR upper bound for element average computation for %s = %g",
                    kind_name(DEV_ELEMENT_V4).c_str(), static_cast<double>(sum[0]));
}

// Reduces the class delays to one average per element kind, weighted by node count. A kind for
// which no node was counted keeps the value it had, so it can still be missing when the fill step
// looks at it.
void FDI_TIMING_MODEL_BODY::finalize_compute_element_linear_averages() {
    const std::size_t n = m_linear_delay_for_element.size();
    std::vector<FDI_DELAY> per_element_total(n, s_zero_delay);
    std::vector<int> per_element_count(n, 0);
    // Has to come before the loop, which asks for the bound of each class's kind.
    compute_max_rise_upper_bound_filter_for_element_linear_average_computation();
    for (std::size_t i = 0; i < m_wire_class_info.size(); ++i) {
        const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[i];
        const FDI_DELAY& d = m_linear_delay_for_wire_class[i];
        const float f = get_max_rise_upper_bound_filter_for_element_linear_average_computation(wc.wire_type);
        if (d.is_missing() || !wc.is_preferred_length) continue;
        // A filter value of -1 means that the kind has no bound. Otherwise the maximum rise alone
        // decides, and a class above the bound is dropped with all its values, not just with its
        // rise.
        if (f != -1.0f && d[0] > f) continue;
        FDI_CHECK(wc.wire_type < per_element_total.size(), "wire_type < per_element_total.size()");
        per_element_total[wc.wire_type] += d * static_cast<float>(wc.num_nodes);
        per_element_count[wc.wire_type] += wc.num_nodes;
    }
    for (std::size_t e = 0; e < n; ++e) {
        if (per_element_count[e] == 0) continue;
        FDI_DELAY average = per_element_total[e];
        average /= static_cast<float>(per_element_count[e]);
        m_linear_delay_for_element[e] = average;
        msg_vdebug_impl(MSG_D_LEVEL_2, "Element total for %s: %s of %d entries = %s",
                        kind_name(static_cast<DEV_ELEMENT_ENUM>(e)).c_str(), per_element_total[e].to_string().c_str(),
                        per_element_count[e], average.to_string().c_str());
    }
}

// Gives classes without data of their own a substitute, going from the closest source to the most
// general one. Ratios come from fragging classes or similar wires and then from the element kind;
// delays come from similar wires, then from the element average, then from zero. Afterwards no
// wire class has a missing linear delay, which the switch step checks for.
void FDI_TIMING_MODEL_BODY::finalize_fill_missing_wire_classes_from_average() {
    const bool trace = cfg_is_on("fdi_debug_wire_fragging_finalize", false);
    if (m_separate_wire_fragging_binning) {
        FDI_CHECK(m_wire_fragging_per_wireclass, "m_wire_fragging_per_wireclass");
        // Runs first so that the loop below falls back to the ratios of the element kind just for
        // classes that are still empty after it.
        compute_positional_fragging_ratios_per_wc_from_wf_wc();
        for (std::size_t i = 0; i < m_wire_class_info.size(); ++i) {
            const DEV_ELEMENT_ENUM t = m_wire_class_info[i].wire_type;
            if (t >= m_positional_fragging_delays.size() || m_positional_fragging_delays[t].empty() ||
                !m_positional_fragging_delays_by_wc[i].empty())
                continue;
            if (trace)
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "[finalize_fill_missing_wire_classes_from_average] No fragging data found for "
                                "wireclass %d - filling with base %s data",
                                static_cast<int>(i), kind_name(t).c_str());
            copy_positional_fragging_ratios(m_positional_fragging_delays_by_wc[i], m_positional_fragging_delays[t],
                                            m_wire_class_info[i].length, false);
        }
        // This pass goes the other way, from wire classes back to fragging classes, so it has to
        // follow the loop that filled the wire classes. If the base is still empty, the fragging
        // class stays empty too.
        for (std::size_t w = 0; w < m_wire_fragging_class_info.size(); ++w) {
            const int b = m_wire_fragging_class_info[w].base_wcid;
            FDI_CHECK(b >= 0 && static_cast<std::size_t>(b) < m_wire_class_info.size(),
                      "base_wcid < m_wire_class_info.size()");
            const FDI_WIRE_CLASSIFICATION& base = m_wire_class_info[b];
            // A base without directions still gets one slot at index 0, so it can be stored in the
            // same list of vectors as a wire with directions.
            const std::size_t count = base.directions.empty() ? 1 : base.directions.size();
            auto& list = m_positional_fragging_delays_by_wf_wc[w];
            if (list.size() < count) list.resize(count);
            for (std::size_t d = 0; d < count; ++d) {
                if (!list[d].empty()) continue;
                if (trace)
                    msg_vdebug_impl(MSG_D_LEVEL_2,
                                    "[finalize_fill_missing_wire_classes_from_average] No data found for %s wfwc %d "
                                    "direction %s. Filling with data from base class %d",
                                    kind_name(base.wire_type).c_str(), static_cast<int>(w),
                                    base.directions.empty() ? "No dir" : dstr_get_debug_string(base.directions[d]), b);
                if (m_positional_fragging_delays_by_wc[b].empty()) continue;
                list[d] = m_positional_fragging_delays_by_wc[b];
                // With a single slot there is no second direction to tell apart, and the copy
                // stays as it is.
                if (count == 1) continue;
                // The vector of the base class runs along the default direction of its kind. Seen
                // from the other direction the positions count from the opposite end, so the copy
                // is turned round: 0.4, 0.7, 1.0 becomes 1.0, 0.7, 0.4.
                // check_final_fragging_values relies on this when it looks for 1.0 at the first
                // position.
                if (base.directions[d] != m_fdi_family_info->get_default_direction(base.wire_type, false))
                    std::reverse(list[d].begin(), list[d].end());
            }
        }
    }
    for (std::size_t i = 0; i < m_wire_class_info.size(); ++i) {
        const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[i];
        // The first driver stands for the whole class when similar wires are looked up. A class
        // without drivers is looked up with model id 0.
        const std::int16_t first_driver = wc.drivers.empty() ? std::int16_t(0) : wc.drivers.front().m_model_id;
        const FDI_WIRE_DESCRIPTION description{wc.wire_type, first_driver, wc.length, -1};
        if (m_linear_delay_for_wire_class[i].is_missing()) {
            const FDI_DELAY typical =
                get_typical_delay(description, FDI_WIRE_DESCRIPTION{DEV_ELEMENT_INVALID, 0, -1, -1});
            if (!typical.is_missing()) {
                m_linear_delay_for_wire_class[i] = typical;
            } else if (wc.wire_type < m_linear_delay_for_element.size() &&
                       !m_linear_delay_for_element[wc.wire_type].is_missing()) {
                m_linear_delay_for_wire_class[i] = m_linear_delay_for_element[wc.wire_type];
            } else {
                // Zero rather than missing, because the switch step refuses a missing linear delay
                // on either side of a measured switch.
                m_linear_delay_for_wire_class[i] = s_zero_delay;
            }
        }
        if (m_wire_fragging_per_wireclass && !m_separate_wire_fragging_binning) {
            FDI_CHECK(m_fdi_family_info->is_28nm_family(),
                      "This code path was not verified on families with bidir wires");
            if (wc.wire_type < m_positional_fragging_delays.size() &&
                !m_positional_fragging_delays[wc.wire_type].empty() && m_positional_fragging_delays_by_wc[i].empty()) {
                // The lookup reads the same table that this loop fills, so a class filled earlier
                // counts in the average of later classes similar to it. The ratios of the element
                // kind are the last resort, which is why a kind without any is skipped by the
                // condition above.
                std::vector<POSITION_FRAGGING_RATIOS> typical =
                    get_typical_wire_fragging_ratios(description, wc.gaps_between_tap_points);
                if (!typical.empty())
                    m_positional_fragging_delays_by_wc[i] = std::move(typical);
                else
                    copy_positional_fragging_ratios(m_positional_fragging_delays_by_wc[i],
                                                    m_positional_fragging_delays[wc.wire_type], wc.length, false);
            }
        }
    }
}

// Averages the fanout delays over the second kind of the pair, giving one value per first kind.
// Pairs count equally; no sample count enters. A kind without any usable pair gets zero instead of
// a missing delay.
void FDI_TIMING_MODEL_BODY::finalize_average_fanout_delay() {
    const std::size_t n = m_average_fanout_delay.size();
    for (std::size_t e = 0; e < n; ++e) {
        FDI_DELAY sum = s_zero_delay;
        int count = 0;
        for (std::size_t f = 0; f < n; ++f) {
            // Uses find rather than the index operator, so that asking for an absent pair does not
            // create an entry for it.
            const auto it = m_fanout_delay.find(
                FDI_ELEMENT_PAIR{static_cast<DEV_ELEMENT_ENUM>(e), static_cast<DEV_ELEMENT_ENUM>(f)});
            if (it == m_fanout_delay.end() || it->second.is_missing()) continue;
            sum += it->second;
            ++count;
        }
        if (count == 0) {
            m_average_fanout_delay[e] = s_zero_delay;
        } else {
            sum /= static_cast<float>(count);
            m_average_fanout_delay[e] = sum;
        }
    }
}

// Multiplies class delays by the factor stored with the class, optionally overridden by one global
// factor. The element averages and the switch deltas are already computed at this point and are
// not touched, so they stay relative to the unadjusted class delays.
void FDI_TIMING_MODEL_BODY::finalize_apply_delay_adjustment_factor_to_linear_delays() {
    if (!m_apply_delay_adjustment_factor) return;
    // The value 1.0 doubles as the mark for no override. An empty setting leaves it in place, and
    // a setting of 1.0 has the same effect as none.
    float global = 1.0f;
    const std::string text = cfg_get_value("fdi_delay_adjustment_factor_float");
    if (!text.empty()) global = static_cast<float>(gen_parse_number<double>(text, gen_number_rules_strtod()).m_value);
    const bool max_only = cfg_is_on("fdi_delay_adjustment_apply_to_max_only", true);
    for (std::size_t i = 0; i < m_wire_class_info.size(); ++i) {
        FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[i];
        float a = wc.delay_adjustment_factor;
        // This test comes before the override, so a class at exactly 1.0 is exempt from it. With a
        // global factor of 1.2, a class at 1.1 moves to 1.2 while a class at 1.0 stays unscaled.
        if (a == 1.0f) continue;
        if (global != 1.0f) {
            a = global;
            // Stored back so that the class record shows the factor that was really applied.
            // operator== compares this field, so the override is visible there as well.
            wc.delay_adjustment_factor = a;
        }
        FDI_DELAY& d = m_linear_delay_for_wire_class[i];
        if (max_only) {
            // A delay holds two groups of four values: maximum rise, maximum fall, minimum rise,
            // minimum fall. Slots 0, 1, 4 and 5 are the maxima of both groups; the minima in 2, 3,
            // 6 and 7 keep their values.
            for (int v : {0, 1, 4, 5}) d[v] *= a;
        } else {
            d *= a;
        }
    }
}

// Rounds the delay tables in place to the resolution of the family. It is also the whole work of
// finalize_data when just rounding is asked for, so it must not depend on results that only the
// full chain leaves in local variables.
void FDI_TIMING_MODEL_BODY::finalize_round_delays() {
    const float r = FDI_FAMILY_INFO::get_fdi_resolution(m_device_user_family);
    // Walks the sample records, not the switch table itself. A switch delay without a sample
    // record therefore keeps its unrounded value.
    m_temporary_switch_info.for_each([this, r](const FDI_SWITCH_ID& key, const FDI_TEMPORARY_SWITCH_INFO&) {
        const auto it = m_switch_delay.find(key);
        if (it != m_switch_delay.end()) it->second.round_delay(r);
    });
    for (FDI_DELAY& d : m_linear_delay_for_wire_class) d.round_delay(r);
    const std::size_t n = m_linear_delay_for_element.size();
    for (std::size_t e = 0; e < n; ++e) {
        m_linear_delay_for_element[e].round_delay(r);
        // An empty table is skipped up front, which spares a lookup for each pair of kinds. The
        // fanout table below is handled in the same way.
        if (m_re_based_switch_delay.empty()) continue;
        for (std::size_t f = 0; f < n; ++f) {
            const auto it = m_re_based_switch_delay.find(
                FDI_ELEMENT_PAIR{static_cast<DEV_ELEMENT_ENUM>(e), static_cast<DEV_ELEMENT_ENUM>(f)});
            if (it != m_re_based_switch_delay.end()) it->second.round_delay(r);
        }
    }
    for (FDI_DELAY& d : m_non_default_driver_delay) d.round_delay(r);
    const std::size_t m = m_average_fanout_delay.size();
    for (std::size_t e = 0; e < m; ++e) {
        if (!m_fanout_delay.empty()) {
            for (std::size_t f = 0; f < m; ++f) {
                const auto it = m_fanout_delay.find(
                    FDI_ELEMENT_PAIR{static_cast<DEV_ELEMENT_ENUM>(e), static_cast<DEV_ELEMENT_ENUM>(f)});
                // Missing fanout delays are passed over here just as they are when
                // finalize_average_fanout_delay builds its averages.
                if (it != m_fanout_delay.end() && !it->second.is_missing()) it->second.round_delay(r);
            }
        }
        m_average_fanout_delay[e].round_delay(r);
    }
    for (FDI_CELL_DELAY& c : m_cell_delay) c.round_delay(r);
}

// Checks that the ratios reach 1.0 at the end of the wire and that they lie within bounds, writing
// its findings to the debug log. Both flags for separate fragging classes are required, so the
// setting that calls it suits only bodies built that way.
void FDI_TIMING_MODEL_BODY::check_final_fragging_values() {
    FDI_CHECK(m_separate_wire_fragging_binning, "m_separate_wire_fragging_binning");
    FDI_CHECK(m_wire_fragging_per_wireclass, "m_wire_fragging_per_wireclass");
    msg_vdebug_impl(MSG_D_LEVEL_2, "Running checks on final fragging data");
    int illegal = 0;
    int corrected = 0;
    int warnings = 0;
    int errors = 0;
    for (std::size_t i = 0; i < m_wire_class_info.size(); ++i) {
        const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[i];
        // Such a class is skipped altogether; the check of its own per-class vector at the end of
        // the loop body is not reached either.
        if (wc.wire_fragging_classes_list.empty()) continue;
        const DEV_ELEMENT_ENUM t = wc.wire_type;
        const bool bidir = is_wire_type_bidirectional(t);
        // For a kind that is not bidirectional just slot 0 is looked at, whatever its direction
        // list holds.
        const std::size_t direction_count = bidir ? wc.directions.size() : 1;
        const bool multi = bidir && direction_count > 1;
        for (const int w : wc.wire_fragging_classes_list) {
            FDI_CHECK(w >= 0 && w < static_cast<FDI_WIRE_CLASS_ID>(m_positional_fragging_delays_by_wf_wc.size()),
                      "iwfwc < static_cast<FDI_WIRE_CLASS_ID>(m_positional_fragging_delays_by_wf_wc.size())");
            auto& list = m_positional_fragging_delays_by_wf_wc[w];
            // The first two vectors describe the same wire from its two ends, so their lengths
            // should agree. A difference counts as a warning, and the checks below still run on
            // both.
            if (multi && list.size() >= 2 && list[0].size() != list[1].size()) {
                msg_vdebug_impl(
                    MSG_D_LEVEL_2, "Warning: Data for wireclass %d (base: %d) is of different lengths %d vs %d!", w,
                    static_cast<int>(i), static_cast<int>(list[0].size()), static_cast<int>(list[1].size()));
                ++warnings;
            }
            if (list.empty()) continue;
            for (std::size_t d = 0; d < direction_count; ++d) {
                FDI_CHECK(list.size() > d, "m_positional_fragging_delays_by_wf_wc[iwfwc].size() > idir");
                auto& ratios = list[d];
                if (ratios.empty()) continue;
                // A ratio of 1.0 leaves the linear delay whole, which is expected where the signal
                // has run the full wire. In the default direction that is the last position, in
                // the other direction the first, matching the reversal in the fill step.
                const DEV_DIRECTION_ENUM dir =
                    bidir && d < wc.directions.size() ? wc.directions[d] : DEV_DIRECTION_NONE;
                const bool first = multi && dir != m_fdi_family_info->get_default_direction(t, false);
                const POSITION_FRAGGING_RATIOS& r = first ? ratios.front() : ratios.back();
                // Just values below 1.0 count as an error at this position; a larger one passes
                // this test.
                if (r.rise < 1.0f || r.fall < 1.0f) {
                    if (first)
                        msg_vdebug_impl(MSG_D_LEVEL_2,
                                        "[check_final_fragging_values] Error: Wire fragging wire class %d of %s class "
                                        "%d going %s is not 1.0 at the first position. Values: %f %f",
                                        w, kind_name(t).c_str(), static_cast<int>(i), dstr_get_debug_string(dir),
                                        static_cast<double>(r.rise), static_cast<double>(r.fall));
                    else
                        msg_vdebug_impl(MSG_D_LEVEL_2,
                                        "[check_final_fragging_values] Error: Wire fragging wire class %d of %s class "
                                        "%d going %s is not 1.0 at the last position (%d). Values: %f %f",
                                        w, kind_name(t).c_str(), static_cast<int>(i),
                                        bidir ? dstr_get_debug_string(dir) : "NODIR",
                                        static_cast<int>(ratios.size()) - 1, static_cast<double>(r.rise),
                                        static_cast<double>(r.fall));
                    ++errors;
                }
                check_and_fix_fragging_data_bounds(ratios, t, static_cast<int>(i), w, illegal, corrected);
            }
        }
        // This vector belongs to the wire class as a whole, so -1 is passed in place of a fragging
        // class id. Its findings go into the same two counters as those of the fragging classes.
        if (i < m_positional_fragging_delays_by_wc.size())
            check_and_fix_fragging_data_bounds(m_positional_fragging_delays_by_wc[i], t, static_cast<int>(i), -1,
                                               illegal, corrected);
    }
    if (illegal > 0) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[check_final_fragging_values] Found %d classes with illegal values - please review!", illegal);
        msg_vdebug_impl(MSG_D_LEVEL_2, "[check_final_fragging_values] Corrected %d classes with illegal values",
                        corrected);
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2, "[check_final_fragging_values] No classes with illegal values found!");
    }
    if (warnings != 0)
        msg_vdebug_impl(MSG_D_LEVEL_2, "[check_final_fragging_values] Found %d classes with warnings", warnings);
    else
        msg_vdebug_impl(MSG_D_LEVEL_2, "[check_final_fragging_values] No classes with warnings found!");
    if (errors != 0)
        msg_vdebug_impl(MSG_D_LEVEL_2, "[check_final_fragging_values] Found %d errors - please review!", errors);
    else
        msg_vdebug_impl(MSG_D_LEVEL_2, "[check_final_fragging_values] No errors found!");
}

// ---------------------------------------------------------------- switch finishing
bool FDI_TIMING_MODEL_BODY::switch_side_ratio(const FDI_TEMPORARY_SWITCH_INFO& data, bool source, bool traced,
                                              POSITION_FRAGGING_RATIOS* ratio) const {
    // Finds the ratio for the position at which a switch touches its source or its destination
    // wire; the source flag picks the half of the record that is read. On a false return the ratio
    // is left untouched and the caller uses the unscaled linear delay. The class id serves as an
    // index at once, so the caller has to check its range beforehand.
    const int c = source ? data.src_wcid : data.dst_wcid;
    const int p = source ? data.load_position : data.dst_load_position;
    const char* side = source ? "src" : "dest";
    const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[c];
    const std::vector<POSITION_FRAGGING_RATIOS>* ratios = nullptr;
    // There are three layouts: by element kind, by wire class, or by fragging class and direction.
    // The first two just set a pointer and share the lookup at the end; the third needs more steps
    // and returns on its own.
    if (!m_wire_fragging_per_wireclass) {
        if (wc.wire_type < m_positional_fragging_delays.size()) ratios = &m_positional_fragging_delays[wc.wire_type];
    } else if (!m_separate_wire_fragging_binning) {
        if (static_cast<std::size_t>(c) < m_positional_fragging_delays_by_wc.size())
            ratios = &m_positional_fragging_delays_by_wc[c];
    } else {
        const int w = source ? data.src_wf_wcid : data.dst_wf_wcid;
        const DEV_DIRECTION_ENUM d = source ? data.src_direction : data.dst_direction;
        const int idir = wc.get_direction_index(d);
        if (source && traced)
            msg_vdebug_impl(MSG_D_LEVEL_2, "Processing switch delay from wcid: %d (wfwcid: %d) to %d (wfwcid: %d)",
                            data.src_wcid, data.src_wf_wcid, data.dst_wcid, data.dst_wf_wcid);
        if (wc.directions.size() > 1 && d == DEV_DIRECTION_NONE)
            msg_vdebug_impl(MSG_D_LEVEL_2, "ERROR: No direction was provided for a bidirectional wire!!");
        // An id of -1 means that the wire has no fragging class. That is an accepted case, and the
        // wire then counts with its full linear delay.
        if (w == -1) return false;
        FDI_CHECK(w >= 0 && static_cast<std::size_t>(w) < m_wire_fragging_class_info.size() &&
                      static_cast<std::size_t>(w) < m_positional_fragging_delays_by_wf_wc.size(),
                  "wf_wcid < m_positional_fragging_delays_by_wf_wc.size()");
        if (traced) {
            msg_vdebug_impl(MSG_D_LEVEL_2, source ? "Source wire class details: %s" : "Dest wire class details: %s",
                            wc.to_string().c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            source ? "Source wire fragging class details: %s" : "Dest wire fragging class details: %s",
                            m_wire_fragging_class_info[w].to_string().c_str());
        }
        const auto& list = m_positional_fragging_delays_by_wf_wc[w];
        // A bad direction index is treated as a hard failure, unlike a position out of range,
        // which merely returns false below. The cast turns a negative index into a huge one, so
        // this test catches that case too.
        if (!(static_cast<std::size_t>(idir) < list.size()))
            FDI_FAIL(
                ZOLTRA::fmt_sprintf("idir (%d) for %s out of range (%d) for m_positional_fragging_delays_by_wf_wc "
                                    "%s wf_wcid %d",
                                    idir, d == DEV_DIRECTION_NONE ? "INVALID DIRECTION" : dstr_get_debug_string(d),
                                    static_cast<int>(list.size()), side, w));
        // The position must lie within the class's own vector even if the ratio is then taken from
        // the load positions of the single wire.
        if (!(static_cast<std::size_t>(p) < list[idir].size())) return false;
        const unsigned gid = source ? data.src_gid : data.dst_gid;
        // For a wire without direction and of length zero the ratio can depend on the wire itself
        // and not just on its class. The load positions of this very wire are collected first, and
        // the ratio is then looked up from them.
        if (d == DEV_DIRECTION_NONE && m_use_load_pos_based_fragging_ratios &&
            m_fdi_family_info->get_length(gid, nullptr) == 0) {
            std::vector<short> positions;
            m_fdi_family_info->fdi_identify_all_logical_load_positions_for_core_horizontal_wire(gid, positions);
            *ratio = get_load_pos_based_fragging_ratio(gid, &positions, p, -1);
        } else {
            *ratio = list[idir][p];
        }
        if (traced && d != DEV_DIRECTION_NONE)
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            source ? "Switch sample source direction %s" : "Switch sample dest direction %s",
                            dstr_get_debug_string(d));
        if (traced)
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            source ? "Fragging ratios for this source: Rise: %f Fall: %f"
                                   : "Fragging ratios for this dest: Rise: %f Fall: %f",
                            static_cast<double>(ratio->rise), static_cast<double>(ratio->fall));
        return true;
    }
    // The pointer is still null if the kind or class lies past the end of its table. That case
    // ends like a position out of range, without a ratio.
    if (ratios == nullptr || !(static_cast<std::size_t>(p) < ratios->size())) return false;
    *ratio = (*ratios)[p];
    return true;
}

// A measured delay covers the source wire, the switch and the destination wire. This step
// subtracts both wires, each scaled to the position used, and keeps the rest as the switch's own
// delay. With 500 ps measured, a source of 200 ps at ratio 0.6 and a destination of 150 ps at
// ratio 1.0, the switch gets 500 - 120 - 150 = 230 ps. Nothing clamps the result, so a delta can
// be negative.
void FDI_TIMING_MODEL_BODY::finalize_adjust_switches_to_represent_only_deltas() {
    const bool debug = cfg_is_on("fdi_finalize_adjust_switches_to_represent_only_deltas_debug", false);
    if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "finalize_adjust_switches_to_represent_only_deltas debug enabled");
    // Setting both ids traces just the switches between these two wire classes. The default of -1
    // matches none, since class ids are checked to be zero or more before the comparison.
    const int from_id = cfg_get_int_value("fdi_cache_switch_debug_from_id", -1);
    const int to_id = cfg_get_int_value("fdi_cache_switch_debug_to_id", -1);
    const int classes = static_cast<int>(m_wire_class_info.size());
    m_temporary_switch_info.for_each([&](const FDI_SWITCH_ID& key, const FDI_TEMPORARY_SWITCH_INFO& data) {
        // A record without a measurement writes nothing, so its switch gains no entry here.
        if (data.measured_delay.is_missing()) return;
        FDI_CHECK(data.src_wcid >= 0 && data.src_wcid < classes && data.dst_wcid >= 0 && data.dst_wcid < classes,
                  "wcid < m_wire_class_info.size()");
        FDI_CHECK(!m_linear_delay_for_wire_class[data.dst_wcid].is_missing(),
                  "m_linear_delay_for_wire_class[data.dst_wcid].is_legal()");
        FDI_CHECK(!m_linear_delay_for_wire_class[data.src_wcid].is_missing(),
                  "m_linear_delay_for_wire_class[data.src_wcid].is_legal()");
        const bool traced = debug || (data.src_wcid == from_id && data.dst_wcid == to_id);
        if (traced) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Finalizing switch delay for wcids %d,%d Driver %s. Source %s Dest %s",
                            data.src_wcid, data.dst_wcid, key.m_driver.to_string().c_str(),
                            gid_name(data.src_gid).c_str(), gid_name(data.dst_gid).c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2, "Src linear delay for wcid %d: %s", data.src_wcid,
                            m_linear_delay_for_wire_class[data.src_wcid].to_tcl_string().c_str());
        }
        // Works on a copy: the scaling fits this one switch, while the linear delay in the table
        // serves other switches of the class too.
        FDI_DELAY s = m_linear_delay_for_wire_class[data.src_wcid];
        FDI_CHECK(data.load_position == -1 || data.load_position >= 0,
                  "data.load_position == -1 || data.load_position >= 0");
        POSITION_FRAGGING_RATIOS ratio;
        // A position of -1 means that it is not known. The wire then counts in full, just as it
        // does when no ratio is found for a known position.
        if (data.load_position != -1 && switch_side_ratio(data, true, traced, &ratio)) {
            scale_by(s, ratio);
            if (traced)
                msg_vdebug_impl(MSG_D_LEVEL_2, "Adjusted src linear delay for wcid %d to position %d: %s",
                                data.src_wcid, data.load_position, s.to_tcl_string().c_str());
        }
        FDI_DELAY d = m_linear_delay_for_wire_class[data.dst_wcid];
        if (traced)
            msg_vdebug_impl(MSG_D_LEVEL_2, "Dest linear delay for wcid %d: %s", data.dst_wcid,
                            d.to_tcl_string().c_str());
        FDI_CHECK(data.dst_load_position == -1 || data.dst_load_position >= 0,
                  "data.dst_load_position == -1 || data.dst_load_position >= 0");
        if (data.dst_load_position != -1 && switch_side_ratio(data, false, traced, &ratio)) {
            scale_by(d, ratio);
            if (traced)
                msg_vdebug_impl(MSG_D_LEVEL_2, "Adjusted dest linear delay for wcid %d to position %d: %s",
                                data.dst_wcid, data.dst_load_position, d.to_tcl_string().c_str());
        }
        if (traced) msg_vdebug_impl(MSG_D_LEVEL_2, "Measured delay: %s", data.measured_delay.to_tcl_string().c_str());
        FDI_DELAY delta = data.measured_delay;
        delta -= s;
        delta -= d;
        // Creates the entry or overwrites an earlier one. The delta is derived from the stored
        // measurement and not from the old entry, so a repeated run gives the same result as long
        // as the linear delays and ratios are unchanged; after the adjustment factor has been
        // applied it would differ.
        m_switch_delay[key] = delta;
        if (traced) msg_vdebug_impl(MSG_D_LEVEL_2, "Computed switch delay: %s", delta.to_tcl_string().c_str());
    });
}

// Marks the V4 classes that are kept out of the pair averages. The first driver of the class
// decides. The driver list is examined only once family and kind match, and it must not be empty
// then.
bool FDI_TIMING_MODEL_BODY::is_slow_v4(const FDI_WIRE_CLASSIFICATION* wc_details) const {
    FDI_CHECK(wc_details != nullptr, "wc_details != NULL");
    if (m_device_user_family != 61 && m_device_user_family != 9) return false;
    if (wc_details->wire_type != DEV_ELEMENT_V4) return false;
    FDI_CHECK(!wc_details->drivers.empty(), "wc_details->drivers.size() > 0");
    switch (wc_details->drivers.front().m_model_id) {
        case 11:
        case 12:
        case 13:
        case 314:
        case 422:
            return true;
        default:
            return false;
    }
}

// One slow V4 class on either side is enough to leave a switch out, so the averages of pairs with
// V4 describe the remaining classes. The driver id that the caller passes has no influence on the
// answer.
bool FDI_TIMING_MODEL_BODY::should_include_in_re_based_switch_average(const FDI_WIRE_CLASSIFICATION* src_details,
                                                                      const FDI_WIRE_CLASSIFICATION* dst_details,
                                                                      std::int16_t) const {
    FDI_CHECK(src_details != nullptr, "src_details != NULL");
    FDI_CHECK(dst_details != nullptr, "dst_details != NULL");
    if (is_slow_v4(src_details)) return false;
    return !is_slow_v4(dst_details);
}

// Splits the weight between the two averages of a pair. The second weight is formed as the
// remainder, so 0.25 for fdim leaves 0.75, and the caller checks that the sum is exactly 1. For a
// pair not singled out here the fdim weight is zero, so its fdim samples have no effect as soon as
// it has other samples too.
void FDI_TIMING_MODEL_BODY::get_switch_average_weights(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst, float& fdim,
                                                       float& non_fdim) const {
    fdim = 0.0f;
    if (src == 45 || src == 282) {
        switch (static_cast<int>(dst)) {
            case 271:
            case 272:
            case 273:
            case 274:
            case 276:
            case 292:
            case 293:
            case 294:
                fdim = m_switch_delay_fdim_lab_weight;
                break;
            // For this destination the fdim average counts alone and the other one drops out.
            case 279:
                fdim = 1.0f;
                break;
            default:
                break;
        }
    } else if (is_20nm(m_device_user_family) && (src == 1637 || src == 1638)) {
        fdim = m_switch_delay_fdim_re_weight;
    }
    non_fdim = 1.0f - fdim;
}

// Returns one more than the largest wire type, so that a wire type can be used directly as an
// index. A body without classes gives 1.
std::size_t FDI_TIMING_MODEL_BODY::element_kind_bound() const {
    // Every kind in use is a class's wire type; the dense pair tables of the
    // switch averages are sized by the largest one, not by the database's
    // whole enumeration.
    std::size_t bound = 1;
    for (const FDI_WIRE_CLASSIFICATION& wc : m_wire_class_info)
        bound = std::max(bound, static_cast<std::size_t>(wc.wire_type) + 1);
    return bound;
}

// Condenses the switch deltas into one delay per pair of source and destination kind. Deltas of
// fdim connections and of other connections are summed apart, weighted by their sample counts,
// averaged and then mixed. It reads the deltas and sample records, so it has to run after the
// switch step.
void FDI_TIMING_MODEL_BODY::finalize_re_based_switch_delays() {
    const std::size_t m = element_kind_bound();
    // Each table is a flat array in which the pair (src, dst) sits at src * m + dst. With m = 300,
    // the pair (45, 279) is cell 45 * 300 + 279 = 13779.
    std::vector<FDI_DELAY> sum_per_pair(m * m, s_zero_delay);
    std::vector<FDI_DELAY> fdim_sum_per_pair(m * m, s_zero_delay);
    std::vector<unsigned> count_per_pair(m * m, 0);
    std::vector<unsigned> fdim_count_per_pair(m * m, 0);
    const int classes = static_cast<int>(m_wire_class_info.size());
    for (int a = 0; a < classes; ++a) {
        const FDI_WIRE_CLASSIFICATION& src = m_wire_class_info[a];
        const DEV_ELEMENT_ENUM ta = src.wire_type;
        // Just these source kinds are asked about fdim connections. The answer depends on the
        // source alone, so it is worked out once before the loop over destinations.
        const bool core = ta == 45 || ta == 282 || m_fdi_family_info->is_core_vertical_wire(ta) ||
                          m_fdi_family_info->is_core_horizontal_wire(ta);
        for (int b = 0; b < classes; ++b) {
            const FDI_WIRE_CLASSIFICATION& dst = m_wire_class_info[b];
            const DEV_ELEMENT_ENUM tb = dst.wire_type;
            for (const FDI_DRIVER_TYPE_WRAPPER& x : dst.drivers) {
                const FDI_SWITCH_ID switch_id(a, b, x);
                const auto it = m_switch_delay.find(switch_id);
                if (it == m_switch_delay.end()) continue;
                if (!should_include_in_re_based_switch_average(&src, &dst, x.m_model_id)) continue;
                FDI_CHECK(!it->second.is_missing(), "m_switch_delay[switch_id].is_legal()");
                const auto record = m_temporary_switch_info.find(switch_id);
                // The sample count comes from the sample record. A switch delay without a record,
                // or with a record that names other classes than the key, has no usable weight and
                // is left out.
                if (record.m_node == nullptr) continue;
                if (record.m_node->m_value.src_wcid != a || record.m_node->m_value.dst_wcid != b) continue;
                const int count = record.m_node->m_value.sample_count;
                FDI_CHECK(count >= 0, "count >= 0");
                const std::size_t pair = static_cast<std::size_t>(ta) * m + tb;
                if (core && m_fdi_family_info->is_fdim_connection(ta, tb, x)) {
                    // One operand is widened to 64 bits before the addition, so the comparison
                    // sees the true sum and not one that has already wrapped around.
                    FDI_CHECK(static_cast<unsigned long long>(fdim_count_per_pair[pair]) + count < UINT_MAX,
                              "(fdim_count_per_pair[src_type * dev_get_max_element_enum() + dst_type] + count) < "
                              "UINT_MAX");
                    // Weighted by samples: 10 samples at 100 ps and 30 at 140 ps give (10 * 100 +
                    // 30 * 140) / 40 = 130 ps for the pair.
                    fdim_sum_per_pair[pair] += it->second * static_cast<float>(count);
                    fdim_count_per_pair[pair] += static_cast<unsigned>(count);
                } else {
                    FDI_CHECK(static_cast<unsigned long long>(count_per_pair[pair]) + count < UINT_MAX,
                              "(count_per_pair[src_type * dev_get_max_element_enum() + dst_type] + count) < UINT_MAX");
                    sum_per_pair[pair] += it->second * static_cast<float>(count);
                    count_per_pair[pair] += static_cast<unsigned>(count);
                }
            }
        }
    }
    // Stays null if printing is off or the file cannot be opened. The averages are computed and
    // stored either way; just the rows are skipped.
    std::FILE* echo = nullptr;
    if (cfg_is_on("fdi_print_echo_files", false)) {
        const std::string path = "fdi_debug_dump" + m_fdi_debug_file_name + "_switch_delays.csv";
        echo = FIO_FILE_SYSTEM::fopen(FIO_PATH(path), "wt");
        if (echo != nullptr)
            std::fputs(
                "type,src_re,dst_re,non-fdim count,fdim_count,non-fdim avg, fdim-avg, non weight, fdim weight, "
                "final switch delay\n",
                echo);
    }
    const std::size_t g = static_cast<std::size_t>(dsym_get_generic_dev_element_enum());
    for (std::size_t p = 0; p < m; ++p) {
        for (std::size_t q = 0; q < m; ++q) {
            const std::size_t pair = p * m + q;
            const bool has_non = count_per_pair[pair] > 0;
            const bool has_fdim = fdim_count_per_pair[pair] > 0;
            // A pair without any counted sample gets no entry at all, so a lookup finds nothing
            // instead of a zero that could pass for a real delay. It also keeps a count of zero
            // away from the divisions below.
            if (!has_non && !has_fdim) continue;
            FDI_DELAY non_avg = sum_per_pair[pair];
            FDI_DELAY fdim_avg = fdim_sum_per_pair[pair];
            if (has_non) non_avg /= static_cast<float>(count_per_pair[pair]);
            if (has_fdim) fdim_avg /= static_cast<float>(fdim_count_per_pair[pair]);
            float fdim = 0.0f;
            float non_fdim = 0.0f;
            FDI_DELAY result;
            // The weights matter only if both sorts of samples exist. With an fdim average of 80
            // ps, another average of 120 ps and a weight of 0.25, the result is 0.25 * 80 + 0.75 *
            // 120 = 110 ps. With one sort alone, its average is taken whole and the weight
            // function is not asked.
            if (has_non && has_fdim) {
                get_switch_average_weights(static_cast<DEV_ELEMENT_ENUM>(p), static_cast<DEV_ELEMENT_ENUM>(q), fdim,
                                           non_fdim);
                FDI_CHECK(fdim + non_fdim == 1.0f, "fdim_weight + non_fdim_weight == 1.0f");
                result = fdim_avg * fdim + non_avg * non_fdim;
            } else if (has_fdim) {
                fdim = 1.0f;
                result = fdim_avg;
            } else {
                non_fdim = 1.0f;
                result = non_avg;
            }
            m_re_based_switch_delay[FDI_ELEMENT_PAIR{static_cast<DEV_ELEMENT_ENUM>(p),
                                                     static_cast<DEV_ELEMENT_ENUM>(q)}] = result;
            // Kind 0 and kinds from the generic bound upwards are left out of the printed table,
            // but their averages have already been stored above.
            if (echo != nullptr && p > 0 && p < g && q > 0 && q < g) {
                std::string row =
                    ZOLTRA::fmt_sprintf("Switch,%s,%s,%u,%u,", kind_name(static_cast<DEV_ELEMENT_ENUM>(p)).c_str(),
                                        kind_name(static_cast<DEV_ELEMENT_ENUM>(q)).c_str(), count_per_pair[pair],
                                        fdim_count_per_pair[pair]);
                // Prints slot 1, the maximum fall. The factor turns a stored 1.5e-10 into 150.0.
                // An average without samples leaves its column empty, so the number of columns
                // stays the same.
                if (has_non) row += ZOLTRA::fmt_sprintf("%.1f", static_cast<double>(non_avg[1]) * 1e12);
                row += ",";
                if (has_fdim)
                    row += fdim_avg.is_missing() ? std::string("illegal")
                                                 : ZOLTRA::fmt_sprintf("%.1f", static_cast<double>(fdim_avg[1]) * 1e12);
                row += ZOLTRA::fmt_sprintf(",%.1f,%.1f,%.1f\n", static_cast<double>(non_fdim),
                                           static_cast<double>(fdim), static_cast<double>(result[1]) * 1e12);
                std::fputs(row.c_str(), echo);
            }
        }
    }
    if (echo != nullptr) std::fclose(echo);
}

// Averages the switch deltas per driver model over the source and destination classes, for drivers
// that are not first in the destination's list. Each switch found counts once; sample counts play
// no part. A driver without any such switch is stored as invalid, which keeps it apart from a true
// delay of zero.
void FDI_TIMING_MODEL_BODY::finalize_compute_driver_delay() {
    const std::int16_t n = FDI_DRIVER_TYPE_WRAPPER::get_num_drivers_ref();
    FDI_CHECK(n > 0, "get_num_drivers_ref() > 0");
    // Sets the size and clears older sums, so that a second run does not add to the results of the
    // first.
    m_non_default_driver_delay.assign(static_cast<std::size_t>(n), s_zero_delay);
    std::vector<int> counts(static_cast<std::size_t>(n), 0);
    const int classes = static_cast<int>(m_wire_class_info.size());
    for (int d = 0; d < classes; ++d) {
        const FDI_WIRE_CLASSIFICATION& dst_details = m_wire_class_info[d];
        FDI_CHECK(!dst_details.drivers.empty(), "dst_details.drivers.size() > 0");
        for (int s = 0; s < classes; ++s) {
            // Starts at 1 because the first driver in the list is the default one, and this table
            // holds the others.
            for (std::size_t k = 1; k < dst_details.drivers.size(); ++k) {
                const std::int16_t driver = dst_details.drivers[k].m_model_id;
                FDI_CHECK(driver >= 0 && driver < n, "driver < num_drivers");
                const auto it = m_switch_delay.find(FDI_SWITCH_ID(s, d, FDI_DRIVER_TYPE_WRAPPER(driver, true)));
                if (it == m_switch_delay.end()) continue;
                FDI_CHECK(!it->second.is_missing(), "m_switch_delay[switch_id].is_legal()");
                m_non_default_driver_delay[driver] += it->second;
                ++counts[driver];
            }
        }
    }
    int generated = 0;
    for (std::size_t x = 0; x < counts.size(); ++x) {
        if (counts[x] == 0) {
            // Set instead of dividing, since the count is zero here.
            m_non_default_driver_delay[x] = s_invalid_delay;
        } else {
            m_non_default_driver_delay[x] /= static_cast<float>(counts[x]);
            ++generated;
        }
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "[finalize_compute_driver_delay] Generated %d of %d possible driver delays",
                    generated, static_cast<int>(n));
}

// ---------------------------------------------------------------- after load and fake data
void FDI_TIMING_MODEL_BODY::post_pdb_read_operations() {
    const TABLES_CHANGED changed(*this);
    // Has to come first: the bound computed next reads the range of the V4 classes from the table
    // built here.
    build_wire_class_range_by_dev_element();
    compute_max_rise_upper_bound_filter_for_element_linear_average_computation();
    if (is_20nm(m_device_user_family) && cfg_is_on("fdi_hack_global_delays_for_unateness", false)) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "fdi_hack_global_delays_for_unateness=on - modifying linear delays of selected RE's");
        hack_global_delays_for_unateness();
    }
    // This follows the swap above, so with both settings on, the averages overwrite the swapped
    // delays of a class wherever its element kind has a delay.
    if (cfg_is_on("fdi_replace_delays_with_averages", false)) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "fdi_replace_delays_with_averages=on - modifying linear and switch delays to be averages");
        hack_delays_to_return_averages();
    }
    if (cfg_is_on("fdi_check_final_fragging_values", false)) check_final_fragging_values();
    // The default differs by family: two families permit such queries and the others refuse them.
    // The setting overrides the default in either direction.
    m_allow_invalid_wireclass_queries =
        cfg_is_on("fdi_allow_invalid_wireclass_queries", m_device_user_family == 28 || m_device_user_family == 48);
    msg_vdebug_impl(MSG_D_LEVEL_2, m_allow_invalid_wireclass_queries
                                       ? "[FDI_TIMING_MODEL_BODY] Allowing invalid wire class queries. See "
                                         "case:343081 for info"
                                       : "[FDI_TIMING_MODEL_BODY] Will not permit invalid wire class queries. See "
                                         "case:343081 for info");
    // This comes after the averaging above, so a class that took over the delay of its element
    // there got the stored value and not this fanout average.
    if (cfg_is_on("fdi_use_average_fanout_wire_delay", false)) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[FDI_TIMING_MODEL_BODY] fdi_use_average_fanout_wire_delay enabled for LAB_LINES. See "
                        "case:408196 for info");
        FDI_CHECK(LAB_LINE < m_linear_delay_for_element.size(), "type < m_linear_delay_for_element.size()");
        // Without any fragging class of LAB lines there is no average: the
        // stored element delay stays rather than being replaced by a missing one.
        const FDI_DELAY average = compute_average_fanout_wire_delay(LAB_LINE);
        if (!average.is_missing()) m_linear_delay_for_element[LAB_LINE] = average;
    }
}

// Replaces the delays of classes and switches by the averages of their element kind or pair, after
// which classes of the same kind can no longer be told apart by linear delay. The old values are
// gone once this has run.
void FDI_TIMING_MODEL_BODY::hack_delays_to_return_averages() {
    const TABLES_CHANGED changed(*this);
    std::vector<bool> reported(static_cast<std::size_t>(dsym_get_max_dev_element_enum()), false);
    // Starts at class 1, so class 0 keeps its delay. The swap in hack_global_delays_for_unateness
    // does the same.
    for (std::size_t i = 1; i < m_wire_class_info.size(); ++i) {
        const DEV_ELEMENT_ENUM t = m_wire_class_info[i].wire_type;
        const FDI_DELAY e = get_element_delay(t);
        if (e.is_missing()) continue;
        // Each kind is logged once, with the first of its classes as the example. The message has
        // to come before the assignment below, because it prints the old delay from the table.
        if (!reported[t]) {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "[hack_delays_to_return_averages] Replacing linear delays for wcid: %d with data from "
                            "%s\nOld:%s\nNew:%s\n",
                            static_cast<int>(i), kind_name(t).c_str(),
                            m_linear_delay_for_wire_class[i].to_tcl_string().c_str(), e.to_tcl_string().c_str());
            reported[t] = true;
        }
        m_linear_delay_for_wire_class[i] = e;
    }
    const int classes = static_cast<int>(m_wire_class_info.size());
    // Only the values change; the set of switches stays the same, so the loop can write while it
    // walks the table.
    for (auto& entry : m_switch_delay) {
        const FDI_SWITCH_ID& id = entry.first;
        FDI_CHECK(id.m_src_id >= 0 && id.m_src_id < classes && id.m_dst_id >= 0 && id.m_dst_id < classes,
                  "wcid < m_wire_class_info.size()");
        entry.second = get_re_to_re_switch_delay(m_wire_class_info[id.m_src_id].wire_type,
                                                 m_wire_class_info[id.m_dst_id].wire_type);
    }
}

// Exchanges rise and fall in the linear delays of the selected wire classes. Running it twice on
// the same body would swap them back, so it belongs in the path that is taken once after loading.
void FDI_TIMING_MODEL_BODY::hack_global_delays_for_unateness() {
    const TABLES_CHANGED changed(*this);
    for (std::size_t i = 1; i < m_wire_class_info.size() && i < m_linear_delay_for_wire_class.size(); ++i) {
        const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[i];
        const bool selected =
            wc.wire_type == 607 || (wc.wire_type == 311 && !wc.drivers.empty() && wc.drivers.front().m_model_id == 184);
        if (!selected) continue;
        // The copy is needed because the loop overwrites slots it still has to read: slot 1 takes
        // the old slot 0 after slot 0 has received the old slot 1.
        const FDI_DELAY old = m_linear_delay_for_wire_class[i];
        FDI_DELAY& d = m_linear_delay_for_wire_class[i];
        // Lists the old slot that each new slot takes. Both groups of four are filled from the
        // first one, so a delay starting with 10, 20, 3, 4 becomes 20, 10, 4, 3, 20, 10, 4, 3, and
        // the former slots 4 to 7 are not used.
        const int order[8] = {1, 0, 3, 2, 1, 0, 3, 2};
        for (int v = 0; v < 8; ++v) d[v] = old[order[v]];
        msg_vdebug_impl(MSG_D_LEVEL_2, "[hack_global_delays_for_unateness] Swapping linear delays for wcid: %d",
                        static_cast<int>(i));
    }
}

// The value depends on the kind alone. Classes of one kind thus get the same delay, and
// generate_fake_data may write the element's delay once per class without the order making a
// difference. A kind that is not listed gets 1.23e-10.
FDI_DELAY FDI_TIMING_MODEL_BODY::get_fake_delay_for_re_type(DEV_ELEMENT_ENUM kind) {
    float v = 1.23e-10f;
    switch (static_cast<int>(kind)) {
        case 271:
            v = 1e-10f;
            break;
        case 273:
            v = 1.5e-10f;
            break;
        case 276:
            v = 2e-10f;
            break;
        case 278:
            v = 3e-10f;
            break;
        case 279:
            v = 8e-11f;
            break;
        case 282:
            v = 5e-11f;
            break;
        case 283:
            v = 6e-11f;
            break;
        case 284:
            v = 7e-11f;
            break;
        case 292:
            v = 1.2e-10f;
            break;
        case 293:
            v = 1.5e-10f;
            break;
        case 294:
            v = 1.7e-10f;
            break;
        case 300:
            v = 2.7e-10f;
            break;
        default:
            break;
    }
    return FDI_DELAY(v);
}

// Fills the tables with fixed values in place of samples. The wire classes and fragging classes
// must already exist and the linear delay tables must be sized, since their lengths control the
// loops; both fragging flags have to be on as well.
void FDI_TIMING_MODEL_BODY::generate_fake_data() {
    const TABLES_CHANGED changed(*this);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Fake data flow detected");
    msg_vdebug_impl(MSG_D_LEVEL_2, " - Filling %d linear delays per wireclass & element with fake data",
                    static_cast<int>(m_linear_delay_for_wire_class.size()));
    for (std::size_t i = 0; i < m_linear_delay_for_wire_class.size(); ++i) {
        FDI_CHECK(i < m_wire_class_info.size(), "wcid < m_wire_class_info.size()");
        const DEV_ELEMENT_ENUM t = m_wire_class_info[i].wire_type;
        const FDI_DELAY d = get_fake_delay_for_re_type(t);
        m_linear_delay_for_wire_class[i] = d;
        FDI_CHECK(t < m_linear_delay_for_element.size(), "type < m_linear_delay_for_element.size()");
        m_linear_delay_for_element[t] = d;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, " - Filling %d linear delays per element with fake data",
                    static_cast<int>(m_linear_delay_for_element.size()));
    // Kinds that no class uses may still be missing at this point. They become zero, so that each
    // kind has a legal delay.
    for (FDI_DELAY& d : m_linear_delay_for_element)
        if (d.is_missing()) d = s_zero_delay;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Setting fake flag");
    m_is_fake_model = true;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Computing fake driver delays");
    // Reads the switch table as it stands before the zero entries below are added, so a driver
    // without an earlier entry is stored as invalid.
    finalize_compute_driver_delay();
    msg_vdebug_impl(MSG_D_LEVEL_2, "Generating fake switch delays for all permutations of RE's");
    const int classes = static_cast<int>(m_wire_class_info.size());
    // Writes a zero delay for each source class, destination class and driver of the destination.
    // The table grows with the square of the class count: 100 classes with 2 drivers each make 100
    // * 100 * 2 = 20000 entries.
    for (int a = 0; a < classes; ++a)
        for (int b = 0; b < classes; ++b)
            for (const FDI_DRIVER_TYPE_WRAPPER& x : m_wire_class_info[b].drivers)
                m_switch_delay[FDI_SWITCH_ID(a, b, x)] = s_zero_delay;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Generating fake positional fragging data");
    FDI_CHECK(m_wire_fragging_per_wireclass && m_separate_wire_fragging_binning,
              "m_wire_fragging_per_wireclass && m_separate_wire_fragging_binning");
    if (m_positional_fragging_delays_by_wf_wc.size() < m_wire_fragging_class_info.size())
        m_positional_fragging_delays_by_wf_wc.resize(m_wire_fragging_class_info.size());
    for (std::size_t w = 0; w < m_wire_fragging_class_info.size(); ++w) {
        const FDI_WIRE_FRAGGING_CLASSIFICATION& wf = m_wire_fragging_class_info[w];
        FDI_CHECK(wf.base_wcid >= 0 && wf.base_wcid < classes, "base_wcid < m_wire_class_info.size()");
        const std::size_t n = m_wire_class_info[wf.base_wcid].directions.size();
        auto& list = m_positional_fragging_delays_by_wf_wc[w];
        if (n >= 1 && list.size() < n)
            list.resize(n);
        else
            list.resize(1);
        // A negative length has to become zero before the cast, which would otherwise turn it into
        // a huge size.
        const std::size_t length = wf.length > 0 ? static_cast<std::size_t>(wf.length) : 0;
        // New positions get the ratio 1.0, which leaves the linear delay unscaled. Ratios already
        // present within the length keep their values, since resize fills just what it adds.
        for (auto& ratios : list) ratios.resize(length, POSITION_FRAGGING_RATIOS{1.0f, 1.0f});
    }
}

// ---------------------------------------------------------------- scaling factors
int FDI_TIMING_MODEL_BODY::get_num_scaling_factor_delays(
    DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type) const {
    return static_cast<int>(m_scaling_factor_delays[route_type].size());
}

// Returns a reference into the table, so it is valid only while that list is not changed. The
// index has to be below the count that get_num_scaling_factor_delays gives for the same route
// type.
const FDI_DELAY& FDI_TIMING_MODEL_BODY::get_scaling_factor_delay(
    DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type, int index) const {
    return m_scaling_factor_delays[route_type][index];
}

// Tells how the delays of another model compare with those of this body. Each delay of the other
// model is divided by a value from this body's delay at the same index, and the quotients are
// averaged per edge. The other model may be this body itself; the result then describes its own
// spread between edges and between minimum and maximum.
FDI_TAPI_DELAY FDI_TIMING_MODEL_BODY::compute_scaling_factors(
    const FDI_TIMING_MODEL* scaled_model, FDI_DELAY::EDGE edge,
    DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type, CDB_PWR_TILE_SETTING_ENUM pwr) const {
    const bool debug = cfg_is_on("fdi_compute_scaling_factors_debug", false);
    if (debug)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "fdi_compute_scaling_factors_debug=on Congratulations! EDGE %d, route_type %d, Pwr %d",
                        static_cast<int>(edge), static_cast<int>(route_type), static_cast<int>(pwr));
    const int last = get_num_scaling_factor_delays(route_type);
    // The two lists are paired by index, so they need the same length, and equal indexes have to
    // stand for the same route.
    FDI_CHECK(last == scaled_model->get_num_scaling_factor_delays(route_type),
              "last == scaled_model->get_num_scaling_factor_delays(route_type)");
    static const FDI_TAPI_DELAY s_default{1.0f, 1.0f, 1.0f, 1.0f};
    // Without any delays the neutral factor 1.0 is returned, and the division by the count further
    // down is not reached.
    if (last == 0) {
        if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "No ratio found returning 1.0!");
        return s_default;
    }
    // Each power setting owns four consecutive values of a delay, in the order maximum rise,
    // maximum fall, minimum rise, minimum fall. Setting 1 therefore starts at slot 4.
    const int p = static_cast<int>(pwr) * 4;
    FDI_DELAY acc(0.0f);
    for (int i = 0; i < last; ++i) {
        const FDI_DELAY& base = get_scaling_factor_delay(route_type, i);
        if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Index %d: Base delay: %s", i, base.to_tcl_string().c_str());
        FDI_DELAY scaled = scaled_model->get_scaling_factor_delay(route_type, i);
        if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Index %d: New delay: %s", i, scaled.to_tcl_string().c_str());
        // Edge 2 divides by the mean of maximum rise and maximum fall, the other edges by one of
        // the two. With a base of 100 ps rise and 120 ps fall, edge 2 divides by 110, so a maximum
        // rise of 132 ps in the other model gives 1.2.
        const float v = edge == 2 ? (base[p] + base[p + 1]) * 0.5f : base[p + static_cast<int>(edge)];
        scaled /= v;
        if (debug)
            msg_vdebug_impl(MSG_D_LEVEL_2, "Index %d: New delay normalized by %g: %s", i, static_cast<double>(v),
                            scaled.to_tcl_string().c_str());
        acc += scaled;
    }
    // This is a mean of quotients and not a quotient of sums, so a short route weighs as much as a
    // long one.
    const float n = static_cast<float>(last);
    float R = acc[p] / n;
    float F = acc[p + 1] / n;
    float r = acc[p + 2] / n;
    float f = acc[p + 3] / n;
    if (debug)
        msg_vdebug_impl(MSG_D_LEVEL_2, "Scaling factor averages: Max Rise %f Max Fall %f min rise %f min fall %f",
                        static_cast<double>(R), static_cast<double>(F), static_cast<double>(r), static_cast<double>(f));
    // Being static, the setting is read when this line is first reached; changing it later in the
    // same process has no effect.
    static const bool s_reflect = cfg_is_on("fdi_reflect_wc_rf_spread", false);
    // Just edge 2 is normalized again below. For a single edge the plain averages are returned.
    if (edge == 2) {
        if (scaled_model == this && s_reflect) {
            // Both minima take the smaller value, and the larger maximum goes into the fall slot
            // while the rise becomes 1.0. Averages of R 0.95, F 1.05, r 0.7 and f 0.8 give 1.0,
            // 1.05, 0.7 and 0.7. R has to be read before it is overwritten.
            r = f = std::min(r, f);
            F = std::max(R, F);
            R = 1.0f;
            if (debug)
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "Scaled model = current model. reflect_wc_spread=on: Max Rise %f Max Fall %f min rise "
                                "%f min fall %f",
                                1.0, static_cast<double>(F), static_cast<double>(r), static_cast<double>(f));
        } else if (scaled_model == this) {
            // Each minimum is expressed as a share of the maximum of its own edge, after which
            // both maxima are 1.0. With R 0.95 and r 0.76, r becomes 0.8. The divisions must come
            // before the maxima are overwritten.
            r = r / R;
            f = f / F;
            R = F = 1.0f;
            if (debug)
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "Scaled model = current model. Max-normalized average delays: Max Rise %f Max Fall %f "
                                "min rise %f min fall %f",
                                1.0, 1.0, static_cast<double>(r), static_cast<double>(f));
        } else {
            // Both edges get the mean maximum, while each keeps its own ratio of minimum to
            // maximum. With R 1.1, F 1.3, r 0.88 and f 0.91, the mean is 1.2, r becomes 0.8 * 1.2
            // = 0.96 and f becomes 0.7 * 1.2 = 0.84.
            const float a = (R + F) * 0.5f;
            r = (r / R) * a;
            f = (f / F) * a;
            R = F = a;
            if (debug)
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "Scaled model!=current model. Re-normalized delays based on max r-f average. "
                                "reflect_wc_spread=on: Max Rise %f Max Fall %f min rise %f min fall %f",
                                static_cast<double>(a), static_cast<double>(a), static_cast<double>(r),
                                static_cast<double>(f));
        }
    }
    // The result lists the minima first, whereas the slots of a delay begin with the maxima.
    return FDI_TAPI_DELAY{r, f, R, F};
}

// ---------------------------------------------------------------- comparison
namespace {
// Hands the text over as an argument and not as the format, so that a percent sign in it is
// printed as it stands.
void say(const char* text) { msg_vdebug_impl(MSG_D_LEVEL_2, "%s", text); }

// A difference of exactly the tolerance still passes. Because the test is a negated comparison, a
// difference that is not a number counts as within the tolerance; ratios_within treats that case
// the other way round.
bool within_1e12(float a, float b) { return !(std::fabs(a - b) > 1e-12f); }

bool delays_within(const FDI_DELAY& a, const FDI_DELAY& b) {
    for (int v = 0; v < FDI_DELAY::NUM_VALUES; ++v)
        if (!within_1e12(a[v], b[v])) return false;
    return true;
}

bool delay_vectors_within(const std::vector<FDI_DELAY>& a, const std::vector<FDI_DELAY>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!delays_within(a[i], b[i])) return false;
    return true;
}

// Equal sizes plus each key of one table being found in the other mean that the key sets are the
// same, so a single pass in one direction is enough.
template <class MAP>
bool delay_tables_within(const MAP& mine, const MAP& other) {
    if (mine.size() != other.size()) return false;
    for (const auto& entry : other) {
        const auto it = mine.find(entry.first);
        if (it == mine.end() || !delays_within(it->second, entry.second)) return false;
    }
    return true;
}

// The tolerance is absolute and much wider than the one for delays, since ratios lie around 1
// while delays are tiny numbers. The limit itself no longer counts as equal.
bool ratios_within(const POSITION_FRAGGING_RATIOS& a, const POSITION_FRAGGING_RATIOS& b) {
    return std::fabs(a.rise - b.rise) < 0.0001f && std::fabs(a.fall - b.fall) < 0.0001f;
}

bool ratio_vectors_within(const std::vector<POSITION_FRAGGING_RATIOS>& a,
                          const std::vector<POSITION_FRAGGING_RATIOS>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!ratios_within(a[i], b[i])) return false;
    return true;
}

bool ratio_lists_within(const std::vector<std::vector<POSITION_FRAGGING_RATIOS>>& a,
                        const std::vector<std::vector<POSITION_FRAGGING_RATIOS>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!ratio_vectors_within(a[i], b[i])) return false;
    return true;
}

// Compares without tolerance, including delay_adjustment_factor, so a factor replaced by the
// global override makes two classes differ. The special settings and the BCM fields are left to
// the caller, which reports them under messages of their own.
bool basic_values_equal(const FDI_WIRE_CLASSIFICATION& a, const FDI_WIRE_CLASSIFICATION& b) {
    return a.id == b.id && a.num_nodes == b.num_nodes && a.wire_type == b.wire_type && a.length == b.length &&
           a.rc == b.rc && a.drivers == b.drivers && a.index == b.index && a.x_loc == b.x_loc && a.y_loc == b.y_loc &&
           a.special_column_wire == b.special_column_wire && a.top_level_place_blk_type == b.top_level_place_blk_type &&
           a.is_preferred_length == b.is_preferred_length && a.gaps_between_tap_points == b.gaps_between_tap_points &&
           a.wire_fragging_classes_list == b.wire_fragging_classes_list &&
           a.delay_adjustment_factor == b.delay_adjustment_factor && a.directions == b.directions;
}

bool bool_vectors_equal(const KTL_BOOL_VECTOR& a, const KTL_BOOL_VECTOR& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}
}  // namespace

// Compares two bodies table by table and goes on after a mismatch, so that the debug log names the
// differing tables and not just the first one. Linear, fanout and switch delays and the ratios are
// compared with a tolerance, while ids, maps and flags have to match exactly.
bool FDI_TIMING_MODEL_BODY::operator==(const FDI_TIMING_MODEL& other_model) const {
    // The pointer form of the cast gives null for a model of another class. That is the one case
    // that returns early, as there are no common tables to compare.
    const auto* other_body = dynamic_cast<const FDI_TIMING_MODEL_BODY*>(&other_model);
    if (other_body == nullptr) {
        say("Different classes");
        return false;
    }
    const FDI_TIMING_MODEL_BODY& o = *other_body;
    bool same = true;
    // Logs the text and records the mismatch in one step. Places that print sizes instead have to
    // clear the result flag themselves.
    const auto differ = [&same](const char* text) {
        say(text);
        same = false;
    };
    if (m_device_user_family != o.m_device_user_family) differ("Different family");
    if (m_fdi_debug_file_name != o.m_fdi_debug_file_name) differ("Different debug filename");
    if (m_is_ddb_fully_sampled != o.m_is_ddb_fully_sampled) differ("Different fully sampled status");
    if (m_gid_index_to_wc_map != o.m_gid_index_to_wc_map) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Different gid to wc map %d vs %d",
                        static_cast<int>(m_gid_index_to_wc_map.size()),
                        static_cast<int>(o.m_gid_index_to_wc_map.size()));
        same = false;
    }
    bool classes_same = m_wire_class_info.size() == o.m_wire_class_info.size();
    // Stops at the first class that differs, so the log names that one class and says nothing
    // about later ones.
    for (std::size_t i = 0; classes_same && i < m_wire_class_info.size(); ++i) {
        const FDI_WIRE_CLASSIFICATION& a = m_wire_class_info[i];
        const FDI_WIRE_CLASSIFICATION& b = o.m_wire_class_info[i];
        if (!basic_values_equal(a, b)) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Basic classification values differ for wcid %d", a.id);
            classes_same = false;
        } else if (!bool_vectors_equal(a.special_settings, b.special_settings)) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "WCID %d Special settings differ", a.id);
            classes_same = false;
        } else if (a.bcm_block_type != b.bcm_block_type || a.bcm_setting_name != b.bcm_setting_name ||
                   a.bcm_setting_value != b.bcm_setting_value) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "BCM data differs for wcid %d", a.id);
            classes_same = false;
        }
    }
    if (!classes_same) differ("Different wire_class_info");
    if (!delay_vectors_within(m_linear_delay_for_wire_class, o.m_linear_delay_for_wire_class))
        differ("Different linear delay for wire class");
    if (!delay_tables_within(m_fanout_delay, o.m_fanout_delay)) differ("Different at m_fanout_delay check");
    if (m_unateness_info_for_wc != o.m_unateness_info_for_wc) differ("Different at m_unateness_info_for_wc check");
    // The verdict is settled by the table comparison; the block below serves the log alone. It
    // walks the switches of this body, so a switch that just the other body has shows up merely
    // through the sizes.
    if (!delay_tables_within(m_switch_delay, o.m_switch_delay)) {
        differ("Different at m_switch_delay check");
        msg_vdebug_impl(MSG_D_LEVEL_2, " Sizes: %d vs %d", static_cast<int>(m_switch_delay.size()),
                        static_cast<int>(o.m_switch_delay.size()));
        // Collects the largest absolute difference for each delay value on its own. Switches
        // missing on the other side, and those within the tolerance, do not enter.
        FDI_DELAY max_error(0.0f);
        for (const auto& entry : m_switch_delay) {
            const FDI_SWITCH_ID& id = entry.first;
            const auto it = o.m_switch_delay.find(id);
            if (it == o.m_switch_delay.end()) {
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "  Other switch delay does not exist for wcid %d to wcid %d driver type %d!",
                                id.m_src_id, id.m_dst_id, static_cast<int>(id.m_driver.m_model_id));
                continue;
            }
            if (delays_within(entry.second, it->second)) continue;
            msg_vdebug_impl(MSG_D_LEVEL_2, "  Mismatch on switch delay for wcid %d to wcid %d driver type %d!",
                            id.m_src_id, id.m_dst_id, static_cast<int>(id.m_driver.m_model_id));
            msg_vdebug_impl(MSG_D_LEVEL_2, "   Entry:%s", entry.second.to_tcl_string().c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2, "   vs Entry:%s", it->second.to_tcl_string().c_str());
            for (int v = 0; v < FDI_DELAY::NUM_VALUES; ++v)
                max_error[v] = std::max(max_error[v], std::fabs(entry.second[v] - it->second[v]));
        }
        msg_vdebug_impl(MSG_D_LEVEL_2, " Maximum switch delay error is: %s", max_error.to_tcl_string().c_str());
    }
    if (!ratio_lists_within(m_positional_fragging_delays_by_wc, o.m_positional_fragging_delays_by_wc)) {
        differ("Different at m_positional_fragging_delays_by_wc check");
        const auto& a = m_positional_fragging_delays_by_wc;
        const auto& b = o.m_positional_fragging_delays_by_wc;
        msg_vdebug_impl(MSG_D_LEVEL_2, " Wireclass count %d vs %d", static_cast<int>(a.size()),
                        static_cast<int>(b.size()));
        if (a.size() != b.size()) {
            say(" Since the wireclass count is different, we will not compare individual classes");
        } else {
            for (std::size_t c = 0; c < a.size(); ++c) {
                if (ratio_vectors_within(a[c], b[c])) continue;
                msg_vdebug_impl(MSG_D_LEVEL_2, " Data for wireclass %d differs", static_cast<int>(c));
                // Runs over the positions that both vectors have. A class whose vectors differ in
                // length alone is therefore named without any position being listed.
                for (std::size_t p = 0; p < a[c].size() && p < b[c].size(); ++p) {
                    if (ratios_within(a[c][p], b[c][p])) continue;
                    msg_vdebug_impl(MSG_D_LEVEL_2, "  Position %d - Rise %0.9f vs %0.9f Fall %0.9f vs %0.9f",
                                    static_cast<int>(p), static_cast<double>(a[c][p].rise),
                                    static_cast<double>(b[c][p].rise), static_cast<double>(a[c][p].fall),
                                    static_cast<double>(b[c][p].fall));
                }
            }
        }
    }
    if (!delay_vectors_within(m_linear_delay_for_element, o.m_linear_delay_for_element))
        differ("Different at m_linear_delay_for_element");
    if (!ratio_lists_within(m_positional_fragging_delays, o.m_positional_fragging_delays))
        differ("Different at m_positional_fragging_delays check");
    if (!delay_vectors_within(m_average_fanout_delay, o.m_average_fanout_delay))
        differ("Different at m_average_fanout_delay");
    if (!delay_tables_within(m_re_based_switch_delay, o.m_re_based_switch_delay))
        differ("Different at m_re_based_switch_delay check");
    if (!delay_vectors_within(m_non_default_driver_delay, o.m_non_default_driver_delay)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Different at m_non_default_driver_delay check (size %d vs %d)",
                        static_cast<int>(o.m_non_default_driver_delay.size()),
                        static_cast<int>(m_non_default_driver_delay.size()));
        same = false;
    }
    for (int t = 0; t < 2; ++t) {
        const auto& a = m_scaling_factor_delays[t];
        const auto& b = o.m_scaling_factor_delays[t];
        if (delay_vectors_within(a, b)) continue;
        msg_vdebug_impl(MSG_D_LEVEL_2, "Different at m_scaling_factor_delays check. Type %d", t);
        msg_vdebug_impl(MSG_D_LEVEL_2, " Size %d vs size %d", static_cast<int>(a.size()), static_cast<int>(b.size()));
        same = false;
        // Entries are paired by index, so a listing is made just for lists of equal length.
        if (a.size() != b.size()) continue;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (delays_within(a[i], b[i])) continue;
            msg_vdebug_impl(MSG_D_LEVEL_2, "  Entry %d:%s", static_cast<int>(i), a[i].to_tcl_string().c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2, "  vs Entry %d:%s", static_cast<int>(i), b[i].to_tcl_string().c_str());
        }
    }
    // Like the wire classes, the comparison ends at the first mismatch, but here the log does not
    // say which fragging class it was.
    bool fragging_classes_same = m_wire_fragging_class_info.size() == o.m_wire_fragging_class_info.size();
    for (std::size_t i = 0; fragging_classes_same && i < m_wire_fragging_class_info.size(); ++i) {
        const FDI_WIRE_FRAGGING_CLASSIFICATION& a = m_wire_fragging_class_info[i];
        const FDI_WIRE_FRAGGING_CLASSIFICATION& b = o.m_wire_fragging_class_info[i];
        fragging_classes_same = a.id == b.id && a.num_nodes == b.num_nodes && a.wire_type == b.wire_type &&
                                a.length == b.length && a.gaps_between_tap_points == b.gaps_between_tap_points &&
                                a.base_wcid == b.base_wcid &&
                                bool_vectors_equal(a.special_settings, b.special_settings);
    }
    if (!fragging_classes_same) differ("Different at m_wire_fragging_class_info check");
    if (m_gid_index_to_wf_wc_id_map != o.m_gid_index_to_wf_wc_id_map) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Different at m_gid_index_to_wf_wc_id_map check %d vs %d",
                        static_cast<int>(m_gid_index_to_wf_wc_id_map.size()),
                        static_cast<int>(o.m_gid_index_to_wf_wc_id_map.size()));
        same = false;
    }
    {
        const auto& a = m_positional_fragging_delays_by_wf_wc;
        const auto& b = o.m_positional_fragging_delays_by_wf_wc;
        bool wf_same = a.size() == b.size();
        // This pass just decides and stops at the first mismatch. The listing below starts over
        // and covers the classes that both bodies have.
        for (std::size_t i = 0; wf_same && i < a.size(); ++i) wf_same = ratio_lists_within(a[i], b[i]);
        if (!wf_same) {
            differ("Different at m_positional_fragging_delays_by_wf_wc check");
            msg_vdebug_impl(MSG_D_LEVEL_2, " Wireclass count %d vs %d", static_cast<int>(a.size()),
                            static_cast<int>(b.size()));
            for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
                if (ratio_lists_within(a[i], b[i])) continue;
                msg_vdebug_impl(MSG_D_LEVEL_2, " Data for wf wireclass %d differs", static_cast<int>(i));
                if (a[i].size() != b[i].size()) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, " Direction count mismatch: %d vs %d", static_cast<int>(a[i].size()),
                                    static_cast<int>(b[i].size()));
                    continue;
                }
                for (std::size_t d = 0; d < a[i].size(); ++d) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "  Direction %d:", static_cast<int>(d));
                    if (a[i][d].size() != b[i][d].size()) {
                        msg_vdebug_impl(MSG_D_LEVEL_2, " Position count mismatch: %d vs %d",
                                        static_cast<int>(a[i][d].size()), static_cast<int>(b[i][d].size()));
                        continue;
                    }
                    for (std::size_t p = 0; p < a[i][d].size(); ++p) {
                        if (ratios_within(a[i][d][p], b[i][d][p])) continue;
                        msg_vdebug_impl(MSG_D_LEVEL_2, "   Entry %d: %f, %f", static_cast<int>(p),
                                        static_cast<double>(a[i][d][p].rise), static_cast<double>(a[i][d][p].fall));
                        msg_vdebug_impl(MSG_D_LEVEL_2, "         vs: %f, %f", static_cast<double>(b[i][d][p].rise),
                                        static_cast<double>(b[i][d][p].fall));
                    }
                }
            }
        }
    }
    if (m_cell_delay.size() != o.m_cell_delay.size()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "m_cell_delay differs in size Other %d Current %d",
                        static_cast<int>(o.m_cell_delay.size()), static_cast<int>(m_cell_delay.size()));
        same = false;
    } else {
        for (std::size_t i = 0; i < m_cell_delay.size(); ++i) {
            // Uses the cell delay's own equality operator and not the tolerance helpers of this
            // comparison.
            if (m_cell_delay[i] == o.m_cell_delay[i]) continue;
            msg_vdebug_impl(MSG_D_LEVEL_2, "Different at m_cell_delay check. Index %d", static_cast<int>(i));
            same = false;
        }
    }
    if (std::strncmp(m_fdi_ddb_key, o.m_fdi_ddb_key, sizeof m_fdi_ddb_key) != 0) {
        say("Different at m_fdi_ddb_key check");
        // With the setting on, which is the default, a different key is reported but does not make
        // the bodies unequal. Just with the setting off does the key take part in the result.
        if (cfg_is_on("fdi_ddb_bypass_key_check", true)) {
            // The key is an array of fixed size that may be filled to the end without a
            // terminating zero. strnlen keeps the copy within the array in that case.
            const std::string other_key(o.m_fdi_ddb_key, strnlen(o.m_fdi_ddb_key, sizeof o.m_fdi_ddb_key));
            const std::string key(m_fdi_ddb_key, strnlen(m_fdi_ddb_key, sizeof m_fdi_ddb_key));
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "FDI DDB file key does not match. Currently this is not a critical factor - ignoring "
                            "because fdi_ddb_bypass_key_check is on.\nOther key: %s\nDDB  key: %s",
                            other_key.c_str(), key.c_str());
        } else {
            same = false;
        }
    }
    if (m_wire_class_range_by_dev_element != o.m_wire_class_range_by_dev_element)
        differ("Different at m_wire_class_range_by_dev_element check");
    {
        bool cache_same = m_cached_max_rise_upper_bound_for_element_average.size() ==
                          o.m_cached_max_rise_upper_bound_for_element_average.size();
        // Together with the size test, finding each key of the other map here shows that the key
        // sets match. The bounds themselves are compared exactly, without a tolerance.
        for (const auto& entry : o.m_cached_max_rise_upper_bound_for_element_average) {
            const auto it = m_cached_max_rise_upper_bound_for_element_average.find(entry.first);
            if (it == m_cached_max_rise_upper_bound_for_element_average.end() || it->second != entry.second)
                cache_same = false;
        }
        if (!cache_same) differ("Different at m_cached_max_rise_upper_bound_for_element_average check");
    }
    if (m_max_rise_upper_bound_for_element_average_is_cached != o.m_max_rise_upper_bound_for_element_average_is_cached)
        differ("Different at m_max_rise_upper_bound_for_element_average_is_cached check");
    if (m_lookahead_local_data != o.m_lookahead_local_data) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Different at m_lookahead_local_data check: other %d, current %d",
                        static_cast<int>(o.m_lookahead_local_data.size()),
                        static_cast<int>(m_lookahead_local_data.size()));
        same = false;
    }
    if (m_lookahead_local_map != o.m_lookahead_local_map) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Different at m_lookahead_local_map check: other %d, current %d",
                        static_cast<int>(o.m_lookahead_local_map.size()),
                        static_cast<int>(m_lookahead_local_map.size()));
        same = false;
    }
    return same;
}
