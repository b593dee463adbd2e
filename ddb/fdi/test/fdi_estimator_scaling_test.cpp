// The delay estimator's scaling factors: the body's samples when it has
// them, else its own wire classes per route type, recorded once even when
// threads ask at the same time; the power setting's check.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "ddb/fdi/fdi_delay_estimator_interface.h"
#include "ddb/fdi/test/fdi_fake_pti_callback.h"
#include "ddb/fdi/test/fdi_loader_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"

#define FDI_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "FDI_DATA", text)

namespace {

using RDE = FDI_DELAY_ESTIMATOR_INTERFACE;
const auto RT0 = static_cast<DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE>(0);
const auto RT1 = static_cast<DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE>(1);
const auto HIGH = static_cast<CDB_PWR_TILE_SETTING_ENUM>(0);

// The default die with wires of kind 276 too, whose classes are samples of
// route type 0.
DYGR_DIE_PARAMS die_with_route_type_0() {
    DYGR_DIE_PARAMS p;
    p.m_wire_types.push_back({static_cast<DEV_ELEMENT_ENUM>(276), 2, +1, 2});
    p.m_wire_types.push_back({static_cast<DEV_ELEMENT_ENUM>(276), 2, -1, 2});
    return p;
}

struct SCALING_SETUP {
    FDI_TEST_DEVICE test{die_with_route_type_0()};
    FDI_FAKE_PTI_CALLBACK pti{test.route_info()};
    SCALING_SETUP() { pti.set_callback_pointer(&pti); }
    ~SCALING_SETUP() { pti.set_callback_pointer(nullptr); }
    std::unique_ptr<RDE> wrap(bool with_samples) const {
        FDI_SAMPLED_BODY sampled;
        sampled.finish();
        if (!with_samples)
            for (auto& v : sampled.body->m_scaling_factor_delays) v.clear();
        return std::make_unique<RDE>(sampled.body.release(), DEV_FAMILY_INVALID, DEV_SPEED_INVALID, DAT_INVALID_MODEL,
                                     DEV_TIMING_MODEL_INVALID);
    }
};

TEST(FdiEstimatorScaling, BodySamplesAreExposedUnchanged) {
    SCALING_SETUP s;
    const auto rde = s.wrap(true);
    const FDI_TIMING_MODEL_BODY& body = *rde->get_body();
    ASSERT_FALSE(body.m_scaling_factor_delays[0].empty());
    EXPECT_EQ(rde->get_num_scaling_factor_delays(RT0), body.get_num_scaling_factor_delays(RT0));
    for (int i = 0; i < rde->get_num_scaling_factor_delays(RT0); ++i)
        EXPECT_EQ(rde->get_scaling_factor_delay(RT0, i), body.get_scaling_factor_delay(RT0, i));
    EXPECT_THROW(rde->get_scaling_factor_delay(RT0, rde->get_num_scaling_factor_delays(RT0)), std::out_of_range);
    EXPECT_TRUE(rde->get_scaling_type_wireclasses(0).empty());
}

// Without body samples the first count records the classes of the route
// type; samples are their linear delays; a route type without classes
// gives the default factors.
TEST(FdiEstimatorScaling, WireClassesStandInForMissingSamples) {
    SCALING_SETUP s;
    const auto rde = s.wrap(false);
    // Before any count, samples come from walking the classes.
    const FDI_DELAY walked = rde->get_scaling_factor_delay(RT0, 0);
    const int n = rde->get_num_scaling_factor_delays(RT0);
    ASSERT_GT(n, 0);
    const std::vector<int>& cache = rde->get_scaling_type_wireclasses(0);
    ASSERT_EQ(cache.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(rde->get_num_scaling_factor_delays(RT0), n);
    EXPECT_EQ(walked, rde->get_wireclass_key(cache[0]).linear_delay);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(rde->get_scaling_factor_delay(RT0, i),
                  rde->get_wireclass_key(cache[static_cast<std::size_t>(i)]).linear_delay);
    FDI_EXPECT_INTERNAL_ERROR(rde->get_scaling_factor_delay(RT0, n),
                              "sample < m_scaling_type_wireclasses[route_type].size()");

    const FDI_TAPI_DELAY self = rde->compute_scaling_factors(rde.get(), FDI_DELAY::EDGE(2), RT0, HIGH);
    EXPECT_FLOAT_EQ(self.max_rise, 1.0f);
    EXPECT_FLOAT_EQ(self.max_fall, 1.0f);

    // Route type 1 has no class on this die.
    EXPECT_EQ(rde->get_num_scaling_factor_delays(RT1), 0);
    const FDI_TAPI_DELAY none = rde->compute_scaling_factors(rde.get(), FDI_DELAY::EDGE(0), RT1, HIGH);
    EXPECT_EQ(none.min_rise, 1.0f);
    EXPECT_EQ(none.max_fall, 1.0f);
    EXPECT_EQ(rde->get_scaling_factor_delay(RT1, 0), FDI_TIMING_MODEL::s_zero_delay);
    FDI_EXPECT_INTERNAL_ERROR(rde->get_scaling_factor_delay(RT1, static_cast<int>(rde->get_wireclass_hash().size())),
                              "Requested sample index larger than available data");

    // Power setting 2 would read past the two halves of a delay.
    FDI_EXPECT_INTERNAL_ERROR(
        rde->compute_scaling_factors(rde.get(), FDI_DELAY::EDGE(0), RT0, static_cast<CDB_PWR_TILE_SETTING_ENUM>(2)),
        "pwr_setting >= CDB_PWR_TILE_SETTING_BEGIN && pwr_setting <= CDB_PWR_TILE_SETTING_END");
}

// Threads asking a fresh shared estimator at once record the classes once
// and all see the same samples.
TEST(FdiEstimatorScaling, ConcurrentFirstCountsRecordOnce) {
    SCALING_SETUP s;
    const auto reference = s.wrap(false);
    const int n = reference->get_num_scaling_factor_delays(RT0);
    std::vector<FDI_DELAY> expected;
    for (int i = 0; i < n; ++i) expected.push_back(reference->get_scaling_factor_delay(RT0, i));
    for (int round = 0; round < 4; ++round) {
        const auto rde = s.wrap(false);
        std::vector<int> counts(8, -1);
        std::vector<int> mismatches(8, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                counts[static_cast<std::size_t>(t)] = rde->get_num_scaling_factor_delays(RT0);
                for (int i = 0; i < n; ++i)
                    if (!(rde->get_scaling_factor_delay(RT0, i) == expected[static_cast<std::size_t>(i)]))
                        ++mismatches[static_cast<std::size_t>(t)];
            });
        for (std::thread& t : threads) t.join();
        for (int t = 0; t < 8; ++t) {
            EXPECT_EQ(counts[static_cast<std::size_t>(t)], n);
            EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0);
        }
        EXPECT_EQ(rde->get_scaling_type_wireclasses(0).size(), static_cast<std::size_t>(n));
    }
}

// On the fly the record stays empty and sample i is the i-th class of the
// route type in the hash's order.
TEST(FdiEstimatorScaling, OnTheFlyModeRecordsNothing) {
    SCALING_SETUP s;
    const auto recorded = s.wrap(false);
    const int n = recorded->get_num_scaling_factor_delays(RT0);
    FDI_SETTING fly("fdi_compute_scaling_factors_on_the_fly", "on");
    const auto rde = s.wrap(true);  // the body's samples are not used either
    EXPECT_EQ(rde->get_num_scaling_factor_delays(RT0), n);
    EXPECT_TRUE(rde->get_scaling_type_wireclasses(0).empty());
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(rde->get_scaling_factor_delay(RT0, i), recorded->get_scaling_factor_delay(RT0, i));
}

}  // namespace
