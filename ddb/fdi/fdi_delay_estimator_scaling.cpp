// The delay estimator's scaling factors: the wrapped body's samples when it
// carries them, else the estimator's own wire classes of each route type,
// one sample per class with the class's linear delay.
//
// A model is shared by threads once cached, so the record of a route type's
// sample classes (the build-flow cache) is filled once under its own
// once-flag and published by a ready flag set after the fill; readers test
// the flag, never the vector, so none sees a half-filled record.
#include <algorithm>

#include "ddb/fdi/fdi_delay_estimator_interface.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"

#define FDI_SOURCE_UNIT "ddb/fdi/fdi_delay_estimator_interface"

namespace {
MEM_INITIALIZER s_mem_initializer("FDI_DATA");
CFG_INI_BOOL s_allow_hidden_speedgrades("sta_allow_hidden_speedgrades", false);
}  // namespace

// Sample number i means the i-th matching class in the iteration order of m_wireclass_hash.
// Callers ask for a count first and then for samples by index, so the numbering holds between
// calls only while that map is unchanged. A route type that no class maps to yields an empty list.
std::vector<int> FDI_DELAY_ESTIMATOR_INTERFACE::scaling_sample_classes(int route_type) const {
    std::vector<int> ids;
    for (const auto& entry : m_wireclass_hash)
        if (static_cast<int>(m_fdi_family_info->find_scaling_factor_route_type(entry.first.type)) == route_type)
            ids.push_back(entry.second);
    return ids;
}

int FDI_DELAY_ESTIMATOR_INTERFACE::get_num_scaling_factor_delays(
    DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type) const {
    const auto rt = static_cast<std::size_t>(route_type);
    // Samples carried by the body win over the estimator's own classes. get_scaling_factor_delay
    // makes the same test, and the two must agree or the count would describe a different list
    // from the one being indexed.
    if (!m_compute_scaling_factors_on_the_fly && !m_body->m_scaling_factor_delays[rt].empty())
        return static_cast<int>(m_body->m_scaling_factor_delays[rt].size());
    // Set only in the call that runs the lambda. That call can read the record it has just filled,
    // while later calls go on to a fresh scan, which gives the same count as long as the map has
    // not changed.
    bool recorded_now = false;
    if (!m_compute_scaling_factors_on_the_fly)
        std::call_once(m_scaling_type_once[rt], [&] {
            m_scaling_type_wireclasses[rt] = scaling_sample_classes(static_cast<int>(rt));
            // The release store comes after the vector is assigned and pairs with the acquire load
            // in get_scaling_factor_delay, so a thread that sees true also sees the whole vector.
            m_scaling_type_ready[rt].store(true, std::memory_order_release);
            recorded_now = true;
        });
    if (recorded_now) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[get_num_scaling_factor_delays] called in build flow mode. Cached %d sample-class maps for "
                        "type %d",
                        static_cast<int>(m_scaling_type_wireclasses[rt].size()), static_cast<int>(rt));
        return static_cast<int>(m_scaling_type_wireclasses[rt].size());
    }
    const int count = static_cast<int>(scaling_sample_classes(static_cast<int>(rt)).size());
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "[get_num_scaling_factor_delays] called in compute_scaling_factors on the fly mode.%d classes to "
                    "be used for scaling factors for type %d",
                    count, static_cast<int>(rt));
    return count;
}

// Looks for the sample in the body, then in the recorded classes, then in a fresh scan, and ends
// with the zero delay. It never fills the record itself; only get_num_scaling_factor_delays does.
const FDI_DELAY& FDI_DELAY_ESTIMATOR_INTERFACE::get_scaling_factor_delay(
    DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type, int sample) const {
    static const bool s_debug = cfg_is_on("fdi_compute_scaling_factors_debug", false);
    const auto rt = static_cast<std::size_t>(route_type);
    // A negative sample turns into a huge index here, so at() rejects it just like one past the
    // end.
    if (!m_compute_scaling_factors_on_the_fly && !m_body->m_scaling_factor_delays[rt].empty())
        return m_body->m_scaling_factor_delays[rt].at(static_cast<std::size_t>(sample));
    if (!m_compute_scaling_factors_on_the_fly && m_scaling_type_ready[rt].load(std::memory_order_acquire) &&
        !m_scaling_type_wireclasses[rt].empty()) {
        const std::vector<int>& cache = m_scaling_type_wireclasses[rt];
        FDI_CHECK(sample >= 0 && static_cast<std::size_t>(sample) < cache.size(),
                  "sample < m_scaling_type_wireclasses[route_type].size()");
        return get_wireclass_key(cache[static_cast<std::size_t>(sample)]).linear_delay;
    }
    // Reached in on-the-fly mode, or when the record is not ready or is empty. The map is scanned
    // again on each such call, so a loop over n samples costs n scans.
    const std::vector<int> classes = scaling_sample_classes(static_cast<int>(rt));
    if (sample >= 0 && static_cast<std::size_t>(sample) < classes.size())
        return get_wireclass_key(classes[static_cast<std::size_t>(sample)]).linear_delay;
    if (s_debug && classes.empty())
        msg_vdebug_impl(MSG_D_LEVEL_2, "get_scaling_factor_delay for sample %d found nothing - returning 0", sample);
    // The bound is the number of wire classes of all route types, not of this one. With 10 classes
    // in total and 3 of this type, sample 5 returns the zero delay, while sample 10 trips the
    // check.
    FDI_CHECK(sample < 0 || static_cast<std::size_t>(sample) < m_wireclass_hash.size(),
              "Requested sample index larger than available data");
    return s_zero_delay;
}

FDI_TAPI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::compute_scaling_factors(
    const FDI_TIMING_MODEL* scaled_model, FDI_DELAY::EDGE edge,
    DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type, CDB_PWR_TILE_SETTING_ENUM pwr) const {
    // Function statics read the configuration once, on the first call, so a later change of the
    // setting has no effect here.
    static const bool s_debug = cfg_is_on("fdi_compute_scaling_factors_debug", false);
    static const bool s_reflect = cfg_is_on("fdi_reflect_wc_rf_spread", false);
    static const FDI_TAPI_DELAY s_default{1.0f, 1.0f, 1.0f, 1.0f};
    if (s_debug) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "fdi_compute_scaling_factors_debug=on Congratulations! EDGE %d, route_type %d, Pwr %d",
                        static_cast<int>(edge), static_cast<int>(route_type), static_cast<int>(pwr));
        msg_vdebug_impl(MSG_D_LEVEL_2, "Source model: %s", m_body->m_fdi_debug_file_name.c_str());
    }
    const int num_scaling_points = get_num_scaling_factor_delays(route_type);
    // Sample i of this model is divided into sample i of the scaled one, so both must list their
    // samples in the same order as well as in equal number.
    FDI_CHECK(num_scaling_points == scaled_model->get_num_scaling_factor_delays(route_type),
              "num_scaling_points == scaled_model->get_num_scaling_factor_delays(route_type)");
    // Returning here also keeps the averages below from dividing by zero.
    if (num_scaling_points == 0) {
        if (s_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "No ratio found returning 1.0!");
        return s_default;
    }
    // A delay has two power halves (0 and 1): 2 would index past its values.
    FDI_CHECK(static_cast<unsigned>(pwr) <= 1u,
              "pwr_setting >= CDB_PWR_TILE_SETTING_BEGIN && pwr_setting <= CDB_PWR_TILE_SETTING_END");
    // Each power half holds four values in the order max rise, max fall, min rise, min fall, so
    // setting 1 starts at index 4.
    const int p = static_cast<int>(pwr) * 4;
    FDI_DELAY acc(0.0f);
    for (int i = 0; i < num_scaling_points; ++i) {
        const FDI_DELAY& base = get_scaling_factor_delay(route_type, i);
        if (s_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Index %d: Base delay: %s", i, base.to_string().c_str());
        FDI_DELAY scaled = scaled_model->get_scaling_factor_delay(route_type, i);
        if (s_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Index %d: New delay: %s", i, scaled.to_string().c_str());
        // Edge 2 stands for both edges and uses the mean of the two max values: 100 ps and 140 ps
        // give 120 ps, so a scaled value of 132 ps becomes 1.1. Other edges serve directly as the
        // offset from p. One divisor for the whole sample keeps its rise, fall, min and max in
        // proportion.
        const float v = edge == 2 ? (base[p] + base[p + 1]) * 0.5f : base[p + static_cast<int>(edge)];
        scaled /= v;
        if (s_debug)
            msg_vdebug_impl(MSG_D_LEVEL_2, "Index %d: New delay normalized by %g: %s", i, static_cast<double>(v),
                            scaled.to_string().c_str());
        acc += scaled;
    }
    // This averages the ratios of the samples, so a short wire class weighs as much as a long one.
    const float n = static_cast<float>(num_scaling_points);
    float R = acc[p] / n;
    float F = acc[p + 1] / n;
    float r = acc[p + 2] / n;
    float f = acc[p + 3] / n;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Scaling factor averages: Max Rise %f Max Fall %f min rise %f min fall %f",
                    static_cast<double>(R), static_cast<double>(F), static_cast<double>(r), static_cast<double>(f));
    if (edge == 2) {
        if (scaled_model == this && s_reflect) {
            // F must take the larger max before R is overwritten. Averages R 0.95, F 1.05, r 0.80,
            // f 0.85 become R 1, F 1.05 and 0.80 for both mins.
            r = f = std::min(r, f);
            F = std::max(R, F);
            R = 1.0f;
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Scaled model = current model. reflect_wc_spread=on: Max Rise %f Max Fall %f min rise %f "
                            "min fall %f",
                            1.0, static_cast<double>(F), static_cast<double>(r), static_cast<double>(f));
        } else if (scaled_model == this) {
            // Each min is divided by its own edge's max, before the maxes are reset to 1. R 0.96,
            // F 1.04, r 0.72, f 0.78 give 0.75 for both mins.
            r = r / R;
            f = f / F;
            R = F = 1.0f;
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Scaled model = current model. Max-normalized average delays: Max Rise %f Max Fall %f "
                            "min rise %f min fall %f",
                            1.0, 1.0, static_cast<double>(r), static_cast<double>(f));
        } else {
            // Both maxes become their mean, and each min keeps its ratio to its own edge's old
            // max. R 1.0, F 1.2, r 0.8, f 0.9 give a max of 1.1, with r 0.88 and f 0.825.
            const float a = (R + F) * 0.5f;
            r = (r / R) * a;
            f = (f / F) * a;
            R = F = a;
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Scaled model!=current model. Re-normalized delays based on max r-f average. "
                            "reflect_wc_spread=on: Max Rise %f Max Fall %f min rise %f min fall %f",
                            static_cast<double>(a), static_cast<double>(a), static_cast<double>(r),
                            static_cast<double>(f));
        }
    }
    // The result lists the mins first, unlike the delay's own order of max before min.
    return FDI_TAPI_DELAY{r, f, R, F};
}
