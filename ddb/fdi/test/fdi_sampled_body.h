// Test support: a timing-model body sampled over the synthetic die, as the
// model-building process makes one. The die's wires are classified
// (FDI_FAKE_DIE_INFO), a sampling body is built over the classes, and a
// sampling routine hands the body one sample per wire class, per sampled
// switch (the first routing edge of each source class, destination class and
// driver), per element-kind pair of a fanout, per positional ratio of each
// fragging class, per cell delay and per scaling sample, all through the
// body's setters. The delays are made-up but deterministic functions of the
// ids, so two bodies sampled alike are equal.
//
//     FDI_TEST_DEVICE test;                 // the die (family 15 by default)
//     FDI_SAMPLED_BODY sampled;             // sampled, not finished
//     sampled.finish();                     // fully sampled, then finalize_data(false)
//     const FDI_TIMING_MODEL_BODY& body = *sampled.body;
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "ddb/fdi/fdi_family_info.h"
#include "ddb/fdi/fdi_timing_model_body.h"
#include "platform/dygr/dygr_route_info.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"

struct FDI_SAMPLED_BODY {
    static constexpr float PS = 1e-12f;

    std::unique_ptr<FDI_FAKE_DIE_INFO> die;
    std::unique_ptr<FDI_TIMING_MODEL_BODY> body;
    std::size_t num_switch_samples = 0;

    // Classifies the current die and samples a body over it; with `sample`
    // false the body stays as the sampling constructor made it.
    explicit FDI_SAMPLED_BODY(bool sample = true) {
        die = std::make_unique<FDI_FAKE_DIE_INFO>(false, false, false, false);
        body = std::make_unique<FDI_TIMING_MODEL_BODY>(die->m_wire_classifications, die->m_gid_index_to_wc_map,
                                                       die->m_wire_fragging_classifications,
                                                       die->m_gid_index_to_wf_wc_id_map, DAT_SLOW_MODEL);
        if (sample) sample_all();
    }

    // A sample of four values that differ by edge and point.
    static FDI_TAPI_DELAY sample_of(float ps) {
        return FDI_TAPI_DELAY{ps * 0.8f * PS, ps * 0.9f * PS, ps * PS, ps * 1.1f * PS};
    }

    void sample_all() {
        FDI_TIMING_MODEL_BODY& b = *body;
        const auto low = static_cast<CDB_PWR_TILE_SETTING_ENUM>(1);
        const auto high = static_cast<CDB_PWR_TILE_SETTING_ENUM>(0);
        for (std::size_t c = 0; c < b.m_wire_class_info.size(); ++c) {
            const float ps = 50.0f + static_cast<float>(b.m_wire_class_info[c].length) * 10.0f + static_cast<float>(c);
            b.set_linear_delay(static_cast<int>(c), high, sample_of(ps));
            b.set_linear_delay(static_cast<int>(c), low, sample_of(ps * 1.5f));
        }
        // Fragging ratios rising to 1.0 at the wire's far end.
        for (std::size_t w = 0; w < b.m_wire_fragging_class_info.size(); ++w) {
            const FDI_WIRE_FRAGGING_CLASSIFICATION& wf = b.m_wire_fragging_class_info[w];
            const FDI_WIRE_CLASSIFICATION& base = b.m_wire_class_info[wf.base_wcid];
            const DEV_DIRECTION_ENUM dir = base.directions.empty() ? DEV_DIRECTION_NONE : base.directions.front();
            for (int p = 0; p <= wf.length; ++p) {
                const float ratio =
                    wf.length > 0 ? static_cast<float>(p + 1) / static_cast<float>(wf.length + 1) : 1.0f;
                b.set_positional_delay_per_wf_wc(static_cast<int>(w), p, FDI_TAPI_DELAY{ratio, ratio, ratio, ratio},
                                                 dir);
            }
        }
        const DYGR_ROUTE_INFO& ri = *b.m_route_info;
        const std::shared_ptr<FDI_FAMILY_INFO> family = FDI_FAMILY_INFO::get_instance(false, false);
        std::set<std::tuple<int, int, std::int16_t>> switches;
        std::set<std::pair<int, int>> fanouts;
        for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
            const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            const int src = b.get_wire_class_for_gid(gid);
            if (src < 0) continue;
            const FDI_WIRE_CLASSIFICATION& sc = b.m_wire_class_info[src];
            int j = 0;
            for (auto it = ri.begin_fanout_gids(gid); it != ri.end_fanout_gids(gid); ++it, ++j) {
                const unsigned to = *it;
                const int dst = b.get_wire_class_for_gid(to);
                if (dst < 0) continue;
                const FDI_WIRE_CLASSIFICATION& dc = b.m_wire_class_info[dst];
                const FDI_DRIVER_TYPE_WRAPPER driver = dc.drivers.front();
                if (fanouts.insert({sc.wire_type, dc.wire_type}).second)
                    b.set_fanout_delay(sc.wire_type, dc.wire_type, high,
                                       sample_of(5.0f + static_cast<float>(dc.wire_type % 7)));
                if (!switches.insert({src, dst, driver.m_model_id}).second) continue;
                const int load = family->get_load(gid, j, nullptr);
                const int position = load >= 0 && load <= sc.length ? load : -1;
                const float ps = 200.0f + static_cast<float>((src * 7 + dst * 3) % 40);
                const FDI_SWITCH_ID key(src, dst, driver);
                const DEV_DIRECTION_ENUM sdir = sc.directions.empty() ? DEV_DIRECTION_NONE : sc.directions.front();
                const DEV_DIRECTION_ENUM ddir = dc.directions.empty() ? DEV_DIRECTION_NONE : dc.directions.front();
                for (const auto power : {high, low})
                    b.set_switch_delay(key, power, src, dst, src, dst, 1 + (src + dst) % 3, position, -1,
                                       sample_of(power == high ? ps : ps * 1.5f), gid, to, sdir, ddir);
                ++num_switch_samples;
            }
        }
        TAPI_TIMING_EDGE_DELAYS cell;
        for (int i = 0; i < 8; ++i) cell[i] = static_cast<float>(30 + i) * PS;
        for (int t = 0; t < 3; ++t)
            b.set_cell_delay(static_cast<FDI_CELL_DELAY_TYPE>(t), FDI_CELL_DELAY_SUBTYPE_ALL, high, cell,
                             CDB_POS_UNATE);
        for (int rt = 0; rt < 2; ++rt) {
            const auto route_type = static_cast<DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE>(rt);
            b.set_scaling_ratio_count(route_type, 3);
            for (int i = 0; i < 3; ++i) {
                b.add_scaling_ratio(route_type, high, sample_of(100.0f + static_cast<float>(10 * i + rt)), i);
                b.add_scaling_ratio(route_type, low, sample_of(150.0f + static_cast<float>(10 * i + rt)), i);
            }
        }
    }

    // Marks the body fully sampled (so that it keeps its gid maps) and
    // finishes it.
    void finish() {
        body->set_ddb_is_fully_sampled();
        body->finalize_data(false);
    }
};
