// The interface's base part, through a minimal derived model: its
// internal-error bodies, fixed defaults and the operations computed through
// other virtual operations.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ddb/fdi/fdi_timing_model.h"
#include "ddb/fdi/test/fdi_test_device.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Defines the three operations without a base body, a wire-class delay
// and a gid-to-gid delta that count their calls.
class TEST_MODEL : public FDI_TIMING_MODEL {
  public:
    FDI_DELAY get_delay(const FDI_PATH&) const override { return s_zero_delay; }
    FDI_DELAY get_typical_delay(const FDI_WIRE_DESCRIPTION&, const FDI_WIRE_DESCRIPTION&) const override {
        return s_zero_delay;
    }
    FDI_CELL_DELAY get_cell_delay(FDI_CELL_DELAY_TYPE, FDI_CELL_DELAY_SUBTYPE) const override { return {}; }
    // The class is the last decimal digit of the gid, so a test picks its class through the gid:
    // 13 gives class 3, 27 gives 7, and 9 gives class 9, which has no delay.
    int get_wire_class_for_gid(unsigned gid) const override { return static_cast<int>(gid % 10); }
    FDI_DELAY get_wire_class_delay(int wcid) const override { return wcid == 9 ? s_invalid_delay : m_wire; }
    FDI_DELAY compute_gid_to_gid_delta(unsigned, unsigned, unsigned, unsigned, bool) const override {
        ++m_delta_calls;
        return m_delta;
    }
    using FDI_TIMING_MODEL::get_gid_to_gid_delta;

    FDI_DELAY m_wire;
    FDI_DELAY m_delta;
    // Mutable because the counting override is const. It lets a test tell that the delta was never
    // asked for, which the resulting delay alone could not prove.
    mutable int m_delta_calls = 0;
};

TEST(FdiTimingModel, InternalErrorBodies) {
    FDI_TEST_DEVICE test;
    TEST_MODEL m;
    const FDI_TIMING_MODEL& c = m;
    FDI_TIMING_MODEL& w = m;
    std::stringstream out;
    const CDB_PWR_TILE_SETTING_ENUM p{};
    const auto rt = DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE_0;
    const auto ie_a = [](const char* op) {
        return std::string("[") + op + "] is not defined on FDI_TIMING_MODEL derived class";
    };
    const auto ie_b = [](const char* op) {
        return std::string(op) + " on FDI_TIMING_MODEL derived class is not defined";
    };
    // Each row holds its call back inside a lambda, so building the table raises nothing and the
    // error appears only when the loop runs the row. Rows that fit neither wording spell out their
    // text; the one for write_to_device_folder has two spaces before "is". The lambdas capture by
    // reference and must not outlive this test body.
    const std::vector<std::pair<std::function<void()>, std::string>> rows = {
        {[&] { c.write_to_file("x"); }, ie_a("write_to_file")},
        {[&] { (void)(c == c); }, "== Not defined on FDI_TIMING_MODEL derived class"},
        {[&] { c.get_special_columns_delta({}, {}); }, ie_a("get_special_columns_delta")},
        {[&] { c.get_gid_to_gid_delta(1u, 2u, 0); }, ie_a("get_gid_to_gid_delta")},
        {[&] { c.get_unateness(0); }, ie_a("get_unateness")},
        {[&] { c.dump_wireclass_list_of_gid(out, 0); }, ie_a("dump_wireclass_list_of_gid")},
        {[&] { c.get_wc_string(0); }, ie_a("get_wc_string")},
        {[&] { c.get_fanout_delay(DEV_ELEMENT_H_WIRE, DEV_ELEMENT_H_WIRE); }, ie_a("get_fanout_delay")},
        {[&] { c.get_fanout_delay(1u, 2u); }, ie_a("get_fanout_delay")},
        {[&] {
             // This three-argument form raises the error, unlike the two-argument one, which
             // returns quietly; the empty vectors only satisfy its signature.
             std::vector<std::vector<FDI_DELAY>> d;
             std::vector<DEV_DIRECTION_ENUM> dirs;
             c.get_switch_delays(1u, d, dirs);
         },
         ie_a("get_switch_delays")},
        {[&] { c.get_connecting_switch(0, 0, nullptr); }, ie_a("get_connecting_switch")},
        {[&] { w.set_linear_delay(0, p, {}); }, ie_b("set_linear_delay")},
        {[&] { w.set_positional_delay_per_wf_wc(0, 0, {}, DEV_DIRECTION_NONE); },
         ie_b("set_positional_delay_per_wf_wc")},
        {[&] { w.set_cell_delay({}, {}, p, {}, CDB_POS_UNATE); }, ie_b("set_cell_delay")},
        {[&] { w.set_scaling_ratio_count(rt, 1); }, ie_b("set_scaling_ratio_count")},
        {[&] { c.compute_scaling_factors(&c, FDI_DELAY::RISE, rt, p); }, ie_b("compute_scaling_factors")},
        {[&] { w.set_ddb_is_fully_sampled(); }, ie_b("set_ddb_is_fully_sampled")},
        {[&] { c.is_ddb_fully_sampled(); }, ie_b("is_ddb_fully_sampled")},
        {[&] { w.finalize_data(true); }, ie_b("finalize_data")},
        {[&] { c.write_to_device_folder({}, DAT_SLOW_MODEL, {}, ""); },
         "write_to_device_folder on FDI_TIMING_MODEL derived class  is not defined"},
        {[&] { c.dump_data_to_debug_file(""); }, ie_b("dump_data_to_debug_file")},
        {[&] { c.get_max_wire_class_id(); }, "get_max_wire_class_id not defined"},
        {[&] { c.get_fdi_ddb_key(); }, "get_fdi_ddb_key not defined"},
    };
    for (const auto& [call, text] : rows) MSG_EXPECT_INTERNAL_ERROR_IN(call(), "FDI_DATA", text, "h/fdi_sys");
}

TEST(FdiTimingModel, DefaultsAndComputedOperations) {
    FDI_TEST_DEVICE test;
    TEST_MODEL m;
    const FDI_TIMING_MODEL& c = m;
    EXPECT_FALSE(c.is_delay_estimator_loaded());
    EXPECT_FALSE(c.is_fake_model());
    EXPECT_EQ(c.get_avg_driver_delay(1u, 2u), FDI_TIMING_MODEL::s_zero_delay);
    EXPECT_EQ(c.get_avg_driver_delay(3), FDI_TIMING_MODEL::s_zero_delay);
    // Filled with 5 beforehand, so a base body that cleared, resized or overwrote the vector would
    // show; the default leaves it as it came.
    std::vector<FDI_DELAY> kept(2, FDI_DELAY(5.0f));
    c.get_switch_delays(1u, kept);
    EXPECT_EQ(kept, std::vector<FDI_DELAY>(2, FDI_DELAY(5.0f)));

    std::tuple<int, int, short> key;
    // The key is made of the wire classes of the two gids and the third argument: 13 % 10 = 3, 27
    // % 10 = 7, and -4 as a short. The last argument, 99, leaves no mark on it.
    EXPECT_TRUE(c.get_switch_key(key, 13u, 27u, -4, 99u));
    EXPECT_EQ(key, std::make_tuple(3, 7, static_cast<short>(-4)));

    // The wire delay plus the delta, all eight values; a missing wire delay
    // comes back without asking for the delta.
    for (int i = 0; i < 8; ++i) {
        // A different number in each slot reveals a mixed-up index: slot 7 must give 7 + 70 = 77.
        // Whole numbers this small are exact in float, so the sums can be compared with EXPECT_EQ.
        m.m_wire[i] = static_cast<float>(i);
        m.m_delta[i] = 10.0f * static_cast<float>(i);
    }
    const FDI_DELAY d = c.get_delay_to_fanout(1u, 2u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d[i], 11.0f * static_cast<float>(i));
    EXPECT_EQ(m.m_delta_calls, 1);
    // Gid 9 falls in class 9, so its wire delay is s_invalid_delay; the counter still holds 1 from
    // the call above and must not move.
    EXPECT_TRUE(c.get_delay_to_fanout(9u, 2u).is_missing());
    EXPECT_EQ(m.m_delta_calls, 1);
    EXPECT_EQ(c.get_driver_and_wire_delay(1u, 0u), m.m_wire);

    // Shared adjustments off: no change.
    FDI_DELAY untouched(3.0f);
    EXPECT_FALSE(c.get_shared_adjustments(untouched, 1u, 0));
    EXPECT_EQ(untouched, FDI_DELAY(3.0f));
    m.init_device_ptrs();
    EXPECT_EQ(m.m_route_info, &test.route_info());
}

TEST(FdiTimingModel, DeviceBindingNeedsADie) {
    // The current device is shared state, so it is saved here and put back at the end; otherwise
    // later code would find it null.
    const DEV_DEVICE* previous = DMGR_UTILITY::get_current_device();
    DMGR_UTILITY::set_current_device(nullptr);
    TEST_MODEL m;
    // The condition that fails is on m_die_info, and it is reported from the model's own source,
    // hence a source name other than the "h/fdi_sys" of the base bodies above.
    MSG_EXPECT_INTERNAL_ERROR_IN(m.init_device_ptrs(), "FDI_DATA", "m_die_info", "ddb/fdi/fdi_timing_model");
    DMGR_UTILITY::set_current_device(previous);
}

}  // namespace
