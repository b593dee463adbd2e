// Finishing a sampled body: the switch steps (deltas, element-pair averages,
// driver averages, the switch echo file), the pipeline's order and its
// linear-delay, fill, adjustment and rounding steps, the adjustments after a
// body is read, the fake data, and the scaling factors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ddb/fdi/fdi_timing_model_body.h"
#include "ddb/fdi/test/fdi_sampled_body.h"
#include "ddb/fdi/test/fdi_test_device.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

#define FDI_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "FDI_DATA", text)

// Delays are held in seconds, so the picosecond figures in the cases are multiplied by this before
// they are stored or compared.
constexpr float PS = 1e-12f;
const auto HIGH = static_cast<CDB_PWR_TILE_SETTING_ENUM>(0);
const auto LOW = static_cast<CDB_PWR_TILE_SETTING_ENUM>(1);
const auto K45 = static_cast<DEV_ELEMENT_ENUM>(45);
const auto LAB = static_cast<DEV_ELEMENT_ENUM>(279);
const auto V4 = DEV_ELEMENT_V4;

// A setting for the life of the object.
// An empty value leaves the setting at its default.
struct SETTING {
    // Kept so that the destructor clears the same setting. The object needs a variable of its own:
    // an unnamed temporary would clear the setting at the end of its statement.
    std::string name;
    SETTING(std::string n, const std::string& value) : name(std::move(n)) {
        if (!value.empty()) cfg_set_value(name.c_str(), value);
    }
    // Runs on leaving the scope, also when a failed ASSERT returns early, so a setting does not
    // carry over into the next test.
    ~SETTING() { cfg_clear_value(name.c_str()); }
};

// Leaves the id unset, since body_of numbers the classes by their position in the list.
FDI_WIRE_CLASSIFICATION wire_class(DEV_ELEMENT_ENUM kind, int num_nodes, std::vector<FDI_DRIVER_TYPE_WRAPPER> drivers,
                                   int length = 0, bool preferred = true) {
    FDI_WIRE_CLASSIFICATION wc;
    wc.wire_type = kind;
    wc.num_nodes = num_nodes;
    wc.length = length;
    wc.drivers = std::move(drivers);
    wc.is_preferred_length = preferred;
    return wc;
}

// Takes the classes by value because it writes their ids. Each wire class gets one fragging class
// with the same index, so class c and fragging class c mean the same wires throughout these tests.
std::unique_ptr<FDI_TIMING_MODEL_BODY> body_of(std::vector<FDI_WIRE_CLASSIFICATION> classes) {
    std::vector<FDI_WIRE_FRAGGING_CLASSIFICATION> fragging;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        classes[i].id = static_cast<int>(i);
        FDI_WIRE_FRAGGING_CLASSIFICATION wf;
        wf.id = static_cast<int>(i);
        wf.wire_type = classes[i].wire_type;
        wf.length = classes[i].length;
        wf.base_wcid = static_cast<int>(i);
        fragging.push_back(wf);
    }
    // The driver count is the process's and only grows: earlier tests may have raised it past 64.
    if (FDI_DRIVER_TYPE_WRAPPER::get_num_drivers_ref() < 64) FDI_DRIVER_TYPE_WRAPPER::set_max_num_drivers(64);
    // The two empty vectors are the gid maps: such a body knows classes but no elements of the
    // die, and the tests store delays by class id directly.
    return std::make_unique<FDI_TIMING_MODEL_BODY>(classes, std::vector<int>{}, fragging, std::vector<int>{},
                                                   DAT_SLOW_MODEL);
}

// Compares every value of the delay, rise and fall, at both powers, with one number. The tolerance
// of 1e-17 s is 0.00001 ps, room for float rounding and nothing more.
void expect_ps(const FDI_DELAY& d, float ps, const std::string& what) {
    for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i) EXPECT_NEAR(d[i], ps * PS, 1e-17) << what << " value " << i;
}

const FDI_DRIVER_TYPE_WRAPPER D1(1, false);
const FDI_DRIVER_TYPE_WRAPPER FDIM(47, false);  // an FDIM driver in families 15 and 50
const FDI_DRIVER_TYPE_WRAPPER SLOW(11, false);  // a slow V4 driver in families 61 and 9
const FDI_DRIVER_TYPE_WRAPPER ALT(5, true);     // a non-default driver

// Classes 0 (kind 45, two positions), 1 (LAB lines), 2 (V4, slow first
// driver and a non-default one) and 3 (V4 with an FDIM driver); linear
// delays 10, 20, 40 and 80 ps.
struct SWITCH_BODY {
    // Declared before the body so that the device exists while the body is built and is destroyed
    // after it.
    FDI_TEST_DEVICE test;
    std::unique_ptr<FDI_TIMING_MODEL_BODY> body =
        body_of({wire_class(K45, 1, {D1}, 1), wire_class(LAB, 1, {D1, ALT}), wire_class(V4, 1, {SLOW, ALT}),
                 wire_class(V4, 1, {D1, FDIM})});
    // Each delay is twice the one before, so any two classes have a sum of their own and a wrong
    // subtraction cannot give the right result by chance.
    SWITCH_BODY() {
        for (int c = 0; c < 4; ++c)
            body->m_linear_delay_for_wire_class[c] = FDI_DELAY(static_cast<float>(10 << c) * PS);
        // Class 0 has ratio 1.0 at position 0 and 0.5 at position 1, so a load at position 1
        // counts 5 ps of its 10 ps wire delay.
        body->m_positional_fragging_delays_by_wf_wc[0] = {{{1.0f, 1.0f}, {0.5f, 0.5f}}};
    }
    // A measured switch of `ps` at both powers, recorded for classes `rec_src` -> `rec_dst`.
    void sample(int src, int dst, FDI_DRIVER_TYPE_WRAPPER driver, float ps, int load = -1, int count = 1,
                int rec_src = -1, int rec_dst = -1) {
        // Rise and fall, minimum and maximum all get the same figure, which lets the checks
        // describe a whole delay by one number. Both powers are filled for the same reason.
        const FDI_TAPI_DELAY d{ps * PS, ps * PS, ps * PS, ps * PS};
        for (const auto power : {HIGH, LOW})
            body->set_switch_delay(FDI_SWITCH_ID(src, dst, driver), power, rec_src < 0 ? src : rec_src,
                                   rec_dst < 0 ? dst : rec_dst, rec_src < 0 ? src : rec_src,
                                   rec_dst < 0 ? dst : rec_dst, count, load, -1, d, 0, 0, DEV_DIRECTION_NONE,
                                   DEV_DIRECTION_NONE);
    }
    void finish_switches() {
        // The order matters: the pair and driver averages are taken from the switch delays after
        // the wires have been subtracted. In the first case that makes the average 60 ps and not
        // the measured 150.
        body->finalize_adjust_switches_to_represent_only_deltas();
        body->finalize_re_based_switch_delays();
        body->finalize_compute_driver_delay();
    }
    // Uses find and returns null for a missing entry, so a check can tell a switch that was left
    // out from one stored with an illegal delay, and looking does not insert anything.
    const FDI_DELAY* switch_of(int src, int dst, FDI_DRIVER_TYPE_WRAPPER driver) const {
        const auto it = body->m_switch_delay.find(FDI_SWITCH_ID(src, dst, driver));
        return it == body->m_switch_delay.end() ? nullptr : &it->second;
    }
    // Keyed by element kinds instead of classes: switches into class 2 and class 3 both count
    // towards the pair of kind 45 and V4.
    const FDI_DELAY* pair_of(DEV_ELEMENT_ENUM a, DEV_ELEMENT_ENUM b) const {
        const auto it = body->m_re_based_switch_delay.find(FDI_ELEMENT_PAIR{a, b});
        return it == body->m_re_based_switch_delay.end() ? nullptr : &it->second;
    }
};

// ---------------------------------------------------------------- switch finishing
TEST(FdiFinalizeSwitches, Cases) {
    // The setup stores samples in a fresh body and the check sees it after the three switch steps,
    // as const, so a check cannot disturb what it inspects.
    struct CASE {
        const char* name;
        std::function<void(SWITCH_BODY&)> setup;
        std::function<void(const SWITCH_BODY&)> check;
    };
    const std::vector<CASE> cases = {
        {"load position -1 subtracts both unscaled wires", [](SWITCH_BODY& s) { s.sample(0, 3, D1, 150); },
         [](const SWITCH_BODY& s) {
             expect_ps(*s.switch_of(0, 3, D1), 150 - 10 - 80, "switch");
             expect_ps(*s.pair_of(K45, V4), 60, "pair");
         }},
        {"a load position scales the source wire", [](SWITCH_BODY& s) { s.sample(0, 3, D1, 150, 1); },
         [](const SWITCH_BODY& s) { expect_ps(*s.switch_of(0, 3, D1), 150 - 5 - 80, "switch"); }},
        {"a negative switch delay is kept", [](SWITCH_BODY& s) { s.sample(0, 3, D1, 50); },
         [](const SWITCH_BODY& s) { expect_ps(*s.switch_of(0, 3, D1), -40, "switch"); }},
        {"an illegal measured delay is left out",
         [](SWITCH_BODY& s) {
             // Written straight into the temporary records, without set_switch_delay, so the delay
             // keeps its default, illegal value. Classes and load positions are valid, which
             // leaves the delay as the one reason to drop the record.
             auto& record = s.body->m_temporary_switch_info[FDI_SWITCH_ID(0, 3, D1)];
             record.src_wcid = 0;
             record.dst_wcid = 3;
             record.load_position = record.dst_load_position = -1;
         },
         [](const SWITCH_BODY& s) {
             EXPECT_EQ(s.switch_of(0, 3, D1), nullptr);
             EXPECT_EQ(s.pair_of(K45, V4), nullptr);
         }},
        {"a record naming other classes stays out of the pair averages",
         [](SWITCH_BODY& s) { s.sample(0, 3, D1, 150, -1, 1, 1, 3); },
         [](const SWITCH_BODY& s) {
             // The switch id names class 0, but the record names class 1, and the record decides
             // which wires are subtracted: 150 - 20 - 80 = 50. The mismatch then keeps the switch
             // out of the average for its kinds.
             expect_ps(*s.switch_of(0, 3, D1), 150 - 20 - 80, "switch of the recorded classes");
             EXPECT_EQ(s.pair_of(K45, V4), nullptr);
         }},
        {"an FDIM-only pair takes the FDIM average", [](SWITCH_BODY& s) { s.sample(0, 3, FDIM, 150, -1, 3); },
         [](const SWITCH_BODY& s) { expect_ps(*s.pair_of(K45, V4), 60, "pair"); }},
        {"45 into 294 blends FDIM and non-FDIM by the LAB weight",
         [](SWITCH_BODY& s) {
             // The groups are averaged separately and then blended with weight 0.5 each: 0.5 * 60
             // + 0.5 * 100 = 80. The count of 2 on the FDIM sample does not tilt the blend;
             // weighting by count would give about 86.7.
             s.sample(0, 3, D1, 150);           // 60 ps
             s.sample(0, 3, FDIM, 190, -1, 2);  // 100 ps
         },
         [](const SWITCH_BODY& s) { expect_ps(*s.pair_of(K45, V4), 80, "pair"); }},
        {"a slow V4 in family 61 leaves the pair averages but not the driver averages",
         [](SWITCH_BODY& s) {
             // The family is set on the body, since the finishing step reads it there. The deltas
             // are 100 - 10 - 40 = 50 and 110 - 10 - 40 = 60.
             s.body->m_device_user_family = DEV_FAMILY_CORVALE;
             s.sample(0, 2, SLOW, 100);
             s.sample(0, 2, ALT, 110);
         },
         [](const SWITCH_BODY& s) {
             // Both switches end in class 2, whose first driver is the slow one, so both leave the
             // pair average. The driver average still takes the second switch and gives 60.
             EXPECT_EQ(s.pair_of(K45, V4), nullptr);
             expect_ps(s.body->m_non_default_driver_delay[5], 60, "driver 5");
         }},
        {"the same V4 counts outside families 61 and 9", [](SWITCH_BODY& s) { s.sample(0, 2, SLOW, 100); },
         [](const SWITCH_BODY& s) { expect_ps(*s.pair_of(K45, V4), 50, "pair"); }},
        {"driver averages: non-default drivers only, unseen ones illegal",
         [](SWITCH_BODY& s) {
             // The deltas are 50 - 10 - 20 = 20 and 100 - 20 - 40 = 40, from different class pairs
             // but the same driver, so driver 5 averages 30. The FDIM sample carries the flag
             // false and adds no driver entry.
             s.sample(0, 1, ALT, 50);   // 20 ps
             s.sample(1, 2, ALT, 100);  // 40 ps
             s.sample(0, 3, FDIM, 150);
         },
         [](const SWITCH_BODY& s) {
             expect_ps(s.body->m_non_default_driver_delay[5], 30, "driver 5");
             EXPECT_TRUE(s.body->m_non_default_driver_delay[47].is_missing()) << "not a kspc id";
             EXPECT_TRUE(s.body->m_non_default_driver_delay[1].is_missing()) << "a first driver";
         }},
    };
    for (const CASE& c : cases) {
        // Names the case in any failure message, as the checks are shared lambdas whose own
        // position would not always tell which setup was run.
        SCOPED_TRACE(c.name);
        // A new body for each case, so no sample, family or average is left over from the one
        // before.
        SWITCH_BODY s;
        c.setup(s);
        s.finish_switches();
        c.check(s);
    }
}

TEST(FdiFinalizeSwitches, Checks) {
    SWITCH_BODY s;
    // A load position of -1 means that no position is known. Any other negative number is an
    // error, and -2 is the nearest one.
    s.sample(0, 3, D1, 150, -2);
    FDI_EXPECT_INTERNAL_ERROR(s.body->finalize_adjust_switches_to_represent_only_deltas(),
                              "data.load_position == -1 || data.load_position >= 0");
    // A second body is used because the first one was stopped in the middle of its step and may be
    // partly processed.
    SWITCH_BODY unsampled;
    unsampled.sample(0, 3, D1, 150);
    // A default delay is illegal. With nothing to subtract for class 3 the step must stop, as the
    // stored delta would otherwise be meaningless.
    unsampled.body->m_linear_delay_for_wire_class[3] = FDI_DELAY();
    FDI_EXPECT_INTERNAL_ERROR(unsampled.body->finalize_adjust_switches_to_represent_only_deltas(),
                              "m_linear_delay_for_wire_class[data.dst_wcid].is_legal()");
}

// The echo file is written relative to the working directory, so the test moves into a temporary
// one first and reads the file from there.
TEST(FdiFinalizeSwitches, EchoFile) {
    FIO_TEMP_WORKING_DIR dir("fdi_echo");
    SETTING echo("fdi_print_echo_files", "on");
    {
        // The inner scope ends this body and its test device before the second body sets up its
        // own.
        SWITCH_BODY s;
        // Becomes the middle part of the file name, between fdi_debug_dump and _switch_delays.csv.
        s.body->m_fdi_debug_file_name = "_t";
        s.sample(0, 3, D1, 150);
        s.sample(0, 3, FDIM, 190);
        s.finish_switches();
        // One switch of 60 ps without FDIM and one of 100 ps with it, at weights 0.5 and 0.5, give
        // the final 80.0. Kind 45 is printed by number, V4 by name.
        EXPECT_EQ(dir.read("fdi_debug_dump_t_switch_delays.csv"),
                  "type,src_re,dst_re,non-fdim count,fdim_count,non-fdim avg, fdim-avg, non weight, fdim weight, "
                  "final switch delay\nSwitch,RE_45,V4,1,1,60.0,100.0,0.5,0.5,80.0\n");
    }
    // A path in a missing folder: no file, the averages all the same.
    SWITCH_BODY s;
    // The slashes make the name point into a folder that does not exist, so the file cannot be
    // opened. The echo file is an aid and its failure must not change the averages.
    s.body->m_fdi_debug_file_name = "/missing/x";
    s.sample(0, 3, D1, 150);
    s.finish_switches();
    expect_ps(*s.pair_of(K45, V4), 60, "pair");
    EXPECT_FALSE(dir.exists("fdi_debug_dump"));
}

// ---------------------------------------------------------------- the pipeline
TEST(FdiFinalize, RoundingOnly) {
    FDI_TEST_DEVICE test;
    FDI_SAMPLED_BODY sampled;
    FDI_TIMING_MODEL_BODY& b = *sampled.body;
    ASSERT_FALSE(b.m_gid_index_to_wc_map.empty());
    // 12.4 ps must come out as 12. The next two values, zero and 1e30, have to pass through the
    // rounding exactly as they are, which is why they are compared without a tolerance.
    b.m_linear_delay_for_wire_class[0] = FDI_DELAY(12.4f * PS);
    b.m_linear_delay_for_wire_class[0][1] = 0.0f;
    b.m_linear_delay_for_wire_class[0][2] = 1e30f;
    // With true, only the rounding step runs: switches stay unfinished, the average filter is not
    // computed and the gid maps are not dropped.
    b.finalize_data(true);
    EXPECT_NEAR(b.m_linear_delay_for_wire_class[0][0], 12 * PS, 1e-18);
    EXPECT_EQ(b.m_linear_delay_for_wire_class[0][1], 0.0f);
    EXPECT_EQ(b.m_linear_delay_for_wire_class[0][2], 1e30f);
    EXPECT_TRUE(b.m_switch_delay.empty()) << "no switch step ran";
    EXPECT_FALSE(b.m_max_rise_upper_bound_for_element_average_is_cached);
    EXPECT_FALSE(b.m_gid_index_to_wc_map.empty()) << "the maps survive in a partly sampled body";
}

TEST(FdiFinalize, SampledBodyAndGidMaps) {
    FDI_TEST_DEVICE test;
    FDI_SAMPLED_BODY partly;
    // Makes sure there were switches to finish, as the later check that switch delays exist would
    // otherwise say nothing about the pipeline.
    ASSERT_GT(partly.num_switch_samples, 0u);
    // The full run on a body that is not marked as fully sampled drops both gid maps but keeps the
    // delays stored by class.
    partly.body->finalize_data(false);
    EXPECT_TRUE(partly.body->m_gid_index_to_wc_map.empty());
    EXPECT_TRUE(partly.body->m_gid_index_to_wf_wc_id_map.empty());
    EXPECT_FALSE(partly.body->m_switch_delay.empty());

    FDI_SAMPLED_BODY fully;
    // Here the maps survive with one entry per element of the die, so delays can still be looked
    // up by gid afterwards.
    fully.finish();
    const FDI_TIMING_MODEL_BODY& b = *fully.body;
    EXPECT_EQ(b.m_gid_index_to_wc_map.size(), fully.die->m_gid_index_to_wc_map.size());
    // Each sampled switch ends as one entry, so finishing neither loses nor merges any.
    EXPECT_EQ(b.m_switch_delay.size(), fully.num_switch_samples);
    EXPECT_FALSE(b.m_re_based_switch_delay.empty());
    for (const FDI_DELAY& d : b.m_linear_delay_for_wire_class) EXPECT_FALSE(d.is_missing());
    // Every finished value is a whole number of picoseconds.
    for (const auto& entry : b.m_switch_delay)
        for (int v = 0; v < FDI_DELAY::NUM_VALUES; ++v)
            EXPECT_NEAR(entry.second[v] / PS, std::round(entry.second[v] / PS), 1e-3);
    // The filter was computed (family 15, fully sampled) and stays computed.
    EXPECT_TRUE(b.m_max_rise_upper_bound_for_element_average_is_cached);
    // The filter may be computed once per body. A second call stops on the flag left by the first,
    // because the averages already rest on the stored bounds.
    FDI_EXPECT_INTERNAL_ERROR(fully.body->compute_max_rise_upper_bound_filter_for_element_linear_average_computation(),
                              "!m_max_rise_upper_bound_for_element_average_is_cached");
}

TEST(FdiFinalize, FakeRoutingDataFlow) {
    FDI_TEST_DEVICE test;
    FDI_SAMPLED_BODY sampled(false);
    FDI_TIMING_MODEL_BODY& b = *sampled.body;
    // The flag belongs to the family information and not to the body, so it is set back as soon as
    // the run is over.
    b.m_fdi_family_info->m_fake_routing_data_flow = true;
    // Taken before the run, since a normal run of this body would empty the map.
    const std::size_t map_size = b.m_gid_index_to_wc_map.size();
    b.finalize_data(false);
    b.m_fdi_family_info->m_fake_routing_data_flow = false;
    EXPECT_TRUE(b.m_is_fake_model);
    EXPECT_EQ(b.m_gid_index_to_wc_map.size(), map_size) << "the fake flow keeps the maps";
    const int n = static_cast<int>(b.m_wire_class_info.size());
    // One switch for each ordered pair of classes, a class with itself included: 10 classes would
    // give 100 entries. Each has zero delay, so the fake model puts the whole delay into the
    // wires.
    EXPECT_EQ(b.m_switch_delay.size(), static_cast<std::uint32_t>(n * n)) << "one driver per class";
    for (const auto& entry : b.m_switch_delay) EXPECT_EQ(entry.second, FDI_DELAY(0.0f));
    // The fake wire delay follows from the element kind alone; length and direction of the class
    // play no part.
    for (int c = 0; c < n; ++c)
        EXPECT_EQ(b.m_linear_delay_for_wire_class[c],
                  FDI_TIMING_MODEL_BODY::get_fake_delay_for_re_type(b.m_wire_class_info[c].wire_type));
    // Kind 0 gets zero and not an illegal delay, so reading a kind without classes gives a usable
    // number.
    EXPECT_EQ(b.m_linear_delay_for_element[0], FDI_DELAY(0.0f)) << "a kind without classes";
    // One row of ratios per fragging class, with as many entries as the wire is long. All are 1.0,
    // so the load position does not change a fake delay.
    for (std::size_t w = 0; w < b.m_wire_fragging_class_info.size(); ++w) {
        ASSERT_EQ(b.m_positional_fragging_delays_by_wf_wc[w].size(), 1u);
        const auto& ratios = b.m_positional_fragging_delays_by_wf_wc[w][0];
        EXPECT_EQ(ratios.size(), static_cast<std::size_t>(b.m_wire_fragging_class_info[w].length));
        for (const auto& r : ratios) EXPECT_EQ(r, (POSITION_FRAGGING_RATIOS{1.0f, 1.0f}));
    }
    // The driver delays came before the fake switches: all illegal.
    for (const FDI_DELAY& d : b.m_non_default_driver_delay) EXPECT_TRUE(d.is_missing());
}

// The linear-delay steps on a small body of family 15 (not 20nm cache-wise
// unless fully sampled).
TEST(FdiFinalize, LinearDelaySteps) {
    FDI_TEST_DEVICE test;
    // Kind 45: two preferred classes (1 and 3 wires) and one not preferred;
    // LAB lines: no preferred class; V4: one class that no sample reached.
    auto body = body_of({wire_class(K45, 1, {D1}), wire_class(K45, 3, {D1}), wire_class(K45, 5, {D1}, 0, false),
                         wire_class(LAB, 1, {D1}, 0, false), wire_class(V4, 2, {D1})});
    FDI_TIMING_MODEL_BODY& b = *body;
    // Class 4 is left without a delay on purpose. Class 2 is not preferred, and its 1000 ps would
    // stand out at once if it slipped into the average of kind 45.
    b.m_linear_delay_for_wire_class[0] = FDI_DELAY(10 * PS);
    b.m_linear_delay_for_wire_class[1] = FDI_DELAY(30 * PS);
    b.m_linear_delay_for_wire_class[2] = FDI_DELAY(1000 * PS);
    b.m_linear_delay_for_wire_class[3] = FDI_DELAY(7 * PS);
    b.m_linear_delay_for_element[LAB] = FDI_DELAY(9 * PS);
    // The value 2.0 just marks class 1 as one to adjust: the global setting of 1.5 replaces it. A
    // factor of exactly 1.0 leaves class 0 alone.
    b.m_wire_class_info[1].delay_adjustment_factor = 2.0f;
    b.m_wire_class_info[0].delay_adjustment_factor = 1.0f;
    // Set for one power only, so the average has to skip the values that are still illegal. The
    // entry in the other direction is illegal throughout.
    b.set_fanout_delay(K45, LAB, HIGH, FDI_TAPI_DELAY{PS, PS, PS, PS});
    b.m_fanout_delay[FDI_ELEMENT_PAIR{LAB, K45}] = FDI_DELAY();
    SETTING factor("fdi_delay_adjustment_factor_float", "1.5");
    // The averages are taken before the adjustment: (1 * 10 + 3 * 30) / 4 = 25 ps. With class 1
    // already raised to 45 ps the result would be 36.25.
    b.finalize_data(false);
    // Node-weighted mean of the preferred classes; the cache stayed empty (not fully sampled).
    expect_ps(b.m_linear_delay_for_element[K45], 25, "kind 45");
    // -1 says that no bound is stored for the kind, which callers must not take for a delay.
    EXPECT_EQ(b.get_max_rise_upper_bound_filter_for_element_linear_average_computation(V4), -1.0f);
    EXPECT_TRUE(b.m_cached_max_rise_upper_bound_for_element_average.empty());
    expect_ps(b.m_linear_delay_for_element[LAB], 9, "kind without preferred classes keeps its delay");
    // The unsampled V4 class: no typical delay, no element delay: zero.
    EXPECT_EQ(b.m_linear_delay_for_wire_class[4], FDI_DELAY(0.0f));
    // Class 1 is adjusted by the global factor, maxima only; class 0 (factor 1.0) is not.
    EXPECT_FLOAT_EQ(b.m_wire_class_info[1].delay_adjustment_factor, 1.5f);
    // 30 * 1.5 = 45. Values 0 and 5 are maxima, one from each power, while 2 and 7 are minima and
    // stay at 30.
    EXPECT_NEAR(b.m_linear_delay_for_wire_class[1][0], 45 * PS, 1e-18);
    EXPECT_NEAR(b.m_linear_delay_for_wire_class[1][5], 45 * PS, 1e-18);
    EXPECT_NEAR(b.m_linear_delay_for_wire_class[1][2], 30 * PS, 1e-18);
    EXPECT_NEAR(b.m_linear_delay_for_wire_class[1][7], 30 * PS, 1e-18);
    expect_ps(b.m_linear_delay_for_wire_class[0], 10, "factor 1.0");
    // Fanout averages: the legal entries only; all illegal gives zero.
    EXPECT_NEAR(b.m_average_fanout_delay[K45][2], PS, 1e-18);
    // The sole entry for this kind is illegal, and the average becomes zero instead of carrying
    // the illegal value on.
    EXPECT_EQ(b.m_average_fanout_delay[LAB], FDI_DELAY(0.0f));
}

TEST(FdiFinalize, MaxRiseFilterOfFullySampled20nmBodies) {
    FDI_TEST_DEVICE test;
    auto body = body_of({wire_class(V4, 1, {D1}), wire_class(V4, 1, {D1}), wire_class(V4, 2, {D1})});
    FDI_TIMING_MODEL_BODY& b = *body;
    b.m_linear_delay_for_wire_class[0] = FDI_DELAY(10 * PS);
    b.m_linear_delay_for_wire_class[1] = FDI_DELAY(90 * PS);
    b.m_linear_delay_for_wire_class[2] = FDI_DELAY(20 * PS);
    // Has to come before the averages: the bound is used for fully sampled bodies only, and
    // without it the 90 ps class would count and give 35 ps.
    b.set_ddb_is_fully_sampled();
    b.finalize_compute_element_linear_averages();
    // Bound: (10 + 90 + 2 * 20) / 4 = 35 ps; the 90 ps class is left out.
    EXPECT_NEAR(b.get_max_rise_upper_bound_filter_for_element_linear_average_computation(V4), 35 * PS, 1e-18);
    // What is left is (1 * 10 + 2 * 20) / 3, about 16.7 ps. The bound itself is worked out from
    // all three classes, before any is dropped.
    expect_ps(b.m_linear_delay_for_element[V4], 50.0f / 3.0f, "filtered average");

    // Outside the 20nm families the cache stays empty, yet counts as computed.
    FDI_TEST_DEVICE jadeon(DYGR_DIE_PARAMS(), DEV_DEVICE_SYN_W100, DEV_FAMILY_JADEON);
    // With a filter the bound here would be (10 + 90) / 2 = 50 ps and the 90 ps class would go,
    // leaving 10. The expected 50 therefore shows that no filter was applied.
    auto other = body_of({wire_class(V4, 1, {D1}), wire_class(V4, 1, {D1})});
    other->m_linear_delay_for_wire_class[0] = FDI_DELAY(10 * PS);
    other->m_linear_delay_for_wire_class[1] = FDI_DELAY(90 * PS);
    other->set_ddb_is_fully_sampled();
    other->finalize_compute_element_linear_averages();
    // The flag is set although nothing was stored, so an empty cache alone does not mean that the
    // computation is still to be done.
    EXPECT_TRUE(other->m_max_rise_upper_bound_for_element_average_is_cached);
    EXPECT_TRUE(other->m_cached_max_rise_upper_bound_for_element_average.empty());
    expect_ps(other->m_linear_delay_for_element[V4], 50, "nothing filtered");
}

// ---------------------------------------------------------------- after load and fake data
TEST(FdiAfterLoad, InvalidWireClassQueriesByFamily) {
    struct ROW {
        DEV_FAMILY_ENUM family;
        const char* setting;
        bool allowed;
    };
    // An empty setting shows the family's default, and the last two rows turn that default round
    // in each direction, so an explicit setting wins over the family.
    for (const ROW& row :
         {ROW{DEV_FAMILY_BRAMBLERIDGE, "", true}, ROW{DEV_FAMILY_JADEON, "", true}, ROW{DEV_FAMILY_WYVERNEL, "", false},
          ROW{DEV_FAMILY_JADEON, "off", false}, ROW{DEV_FAMILY_WYVERNEL, "on", true}}) {
        SCOPED_TRACE(static_cast<int>(row.family));
        FDI_TEST_DEVICE test;
        auto body = body_of({wire_class(K45, 1, {D1})});
        // The step goes by the family stored in the body, so the test device can stay at its
        // default family for every row.
        body->m_device_user_family = row.family;
        SETTING setting("fdi_allow_invalid_wireclass_queries", row.setting);
        body->post_pdb_read_operations();
        EXPECT_EQ(body->m_allow_invalid_wireclass_queries, row.allowed);
    }
}

TEST(FdiAfterLoad, ReplaceWithAverages) {
    SWITCH_BODY s;
    FDI_TIMING_MODEL_BODY& b = *s.body;
    // Kind 45 and V4 get element delays, the LAB lines none, so both outcomes for a class can be
    // seen in one body.
    b.m_linear_delay_for_element[K45] = FDI_DELAY(1 * PS);
    b.m_linear_delay_for_element[V4] = FDI_DELAY(2 * PS);
    b.m_re_based_switch_delay[FDI_ELEMENT_PAIR{K45, V4}] = FDI_DELAY(3 * PS);
    // The old 9 ps must not survive in either switch. The first has an average for its kinds and
    // becomes 3 ps; the second has none.
    b.m_switch_delay[FDI_SWITCH_ID(0, 3, D1)] = FDI_DELAY(9 * PS);
    b.m_switch_delay[FDI_SWITCH_ID(1, 2, ALT)] = FDI_DELAY(9 * PS);
    SETTING setting("fdi_replace_delays_with_averages", "on");
    b.post_pdb_read_operations();
    // Class 0 stays at 10 ps even though its kind has an element delay of 1 ps: the replacement
    // leaves the first class out.
    expect_ps(b.m_linear_delay_for_wire_class[0], 10, "class 0 keeps its delay");
    expect_ps(b.m_linear_delay_for_wire_class[1], 20, "illegal element delay: kept");
    expect_ps(b.m_linear_delay_for_wire_class[2], 2, "class 2");
    expect_ps(b.m_linear_delay_for_wire_class[3], 2, "class 3");
    expect_ps(b.m_switch_delay[FDI_SWITCH_ID(0, 3, D1)], 3, "element-pair switch");
    // Unlike a wire delay, which is kept when there is no average, a switch without a pair average
    // turns illegal. Code reading it afterwards must be ready for that.
    EXPECT_TRUE(b.m_switch_delay[FDI_SWITCH_ID(1, 2, ALT)].is_missing()) << "no pair delay: illegal";
}

TEST(FdiAfterLoad, UnatenessSwapOf311And607) {
    const auto K311 = static_cast<DEV_ELEMENT_ENUM>(311);
    const auto K607 = static_cast<DEV_ELEMENT_ENUM>(607);
    for (const DEV_FAMILY_ENUM family : {DEV_FAMILY_WYVERNEL_II, DEV_FAMILY_JADEON}) {
        FDI_TEST_DEVICE test;
        // Classes 0 and 1 are identical, so a difference between them comes from the index alone.
        // Class 2 changes just the first driver, and class 3 has the other kind, which needs no
        // particular driver.
        auto body = body_of({wire_class(K311, 1, {FDI_DRIVER_TYPE_WRAPPER(184, false)}),
                             wire_class(K311, 1, {FDI_DRIVER_TYPE_WRAPPER(184, false)}),
                             wire_class(K311, 1, {FDI_DRIVER_TYPE_WRAPPER(183, false)}), wire_class(K607, 1, {D1})});
        body->m_device_user_family = family;
        FDI_DELAY d;
        // Eight different values, so each one can be followed to its new place.
        for (int v = 0; v < 8; ++v) d[v] = static_cast<float>(v + 1) * PS;
        for (int c = 0; c < 4; ++c) body->m_linear_delay_for_wire_class[c] = d;
        SETTING setting("fdi_hack_global_delays_for_unateness", "on");
        body->post_pdb_read_operations();
        FDI_DELAY swapped;
        // The first half swaps within its pairs, 1 2 3 4 becoming 2 1 4 3, and the second half is
        // a copy of that result. The old values 5 to 8 are gone, so this is not a plain exchange.
        const int order[8] = {2, 1, 4, 3, 2, 1, 4, 3};
        for (int v = 0; v < 8; ++v) swapped[v] = static_cast<float>(order[v]) * PS;
        // Of the two families tried, the setting takes effect in one; in the other the same
        // classes keep their delays although it is on.
        const bool on = family == DEV_FAMILY_WYVERNEL_II;
        EXPECT_EQ(body->m_linear_delay_for_wire_class[0], d) << "class 0 never changes";
        EXPECT_EQ(body->m_linear_delay_for_wire_class[1], on ? swapped : d);
        EXPECT_EQ(body->m_linear_delay_for_wire_class[2], d) << "first driver not 184";
        EXPECT_EQ(body->m_linear_delay_for_wire_class[3], on ? swapped : d);
    }
}

TEST(FdiAfterLoad, AverageFanoutWireDelayKeepsTheDelayWithoutAnAverage) {
    FDI_TEST_DEVICE test;
    auto body = body_of({wire_class(K45, 1, {D1}), wire_class(LAB, 1, {D1})});
    // The setting asks for this delay to be replaced by an average over fanouts. With no wires to
    // average, the 7 ps must stay and not turn into zero or an illegal value.
    body->m_linear_delay_for_element[LAB] = FDI_DELAY(7 * PS);
    SETTING setting("fdi_use_average_fanout_wire_delay", "on");
    body->post_pdb_read_operations();
    expect_ps(body->m_linear_delay_for_element[LAB], 7, "no LAB lines on the die: kept");
}

TEST(FdiAfterLoad, FakeDelays) {
    struct ROW {
        int kind;
        float value;
    };
    // Kinds 272 and 5 share one value, while the others have their own. The delay is built from a
    // single number, so all its values are equal.
    for (const ROW& row : {ROW{271, 1e-10f}, ROW{272, 1.23e-10f}, ROW{279, 8e-11f}, ROW{294, 1.7e-10f},
                           ROW{300, 2.7e-10f}, ROW{5, 1.23e-10f}})
        EXPECT_EQ(FDI_TIMING_MODEL_BODY::get_fake_delay_for_re_type(static_cast<DEV_ELEMENT_ENUM>(row.kind)),
                  FDI_DELAY(row.value))
            << row.kind;
}

// ---------------------------------------------------------------- scaling factors
TEST(FdiScalingFactors, Cases) {
    FDI_TEST_DEVICE test;
    constexpr auto rt = static_cast<DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE>(0);
    const auto both = static_cast<FDI_DELAY::EDGE>(2);
    // Stores three samples with maximum rises of 100, 110 and 120 ps times the scale. Minima and
    // falls keep fixed ratios to them, so the expected factors are the same for each sample and
    // for their sum.
    const auto fill = [](FDI_TIMING_MODEL_BODY& b, float scale) {
        // The count comes first, as it makes room for the samples that are then stored by index.
        b.set_scaling_ratio_count(rt, 3);
        for (int i = 0; i < 3; ++i) {
            const float base = scale * static_cast<float>(100 + 10 * i) * PS;
            // minimum rise, minimum fall, maximum rise, maximum fall
            b.add_scaling_ratio(rt, HIGH, FDI_TAPI_DELAY{base * 0.5f, base * 0.6f, base, base * 1.2f}, i);
        }
    };
    auto a = body_of({wire_class(K45, 1, {D1})});
    auto slow = body_of({wire_class(K45, 1, {D1})});
    auto empty = body_of({wire_class(K45, 1, {D1})});
    fill(*a, 1.0f);
    fill(*slow, 2.0f);
    const auto expect = [](const FDI_TAPI_DELAY& r, float min_rise, float min_fall, float max_rise, float max_fall) {
        EXPECT_NEAR(r.min_rise, min_rise, 1e-5);
        EXPECT_NEAR(r.min_fall, min_fall, 1e-5);
        EXPECT_NEAR(r.max_rise, max_rise, 1e-5);
        EXPECT_NEAR(r.max_fall, max_fall, 1e-5);
    };
    // Without samples on either side the factors are 1, so scaling with them changes nothing.
    expect(empty->compute_scaling_factors(empty.get(), both, rt, HIGH), 1, 1, 1, 1);
    // For the rise edge all four figures are divided by the maximum rise, which gives back the
    // ratios used in fill: 0.5, 0.6, 1.0 and 1.2.
    expect(a->compute_scaling_factors(a.get(), FDI_DELAY::RISE, rt, HIGH), 0.5f, 0.6f, 1.0f, 1.2f);
    // With both edges, rise and fall come out alike, and the 1.2 between them no longer shows.
    expect(a->compute_scaling_factors(a.get(), both, rt, HIGH), 0.5f, 0.5f, 1, 1);
    // The body the method is called on is the reference and the argument is the scaled one: a body
    // twice as slow gives factors twice as large. Swapping the two would give halves.
    expect(a->compute_scaling_factors(slow.get(), FDI_DELAY::RISE, rt, HIGH), 1.0f, 1.2f, 2.0f, 2.4f);
    const FDI_TAPI_DELAY twice = a->compute_scaling_factors(slow.get(), both, rt, HIGH);
    EXPECT_FLOAT_EQ(twice.max_rise, 2.0f);
    EXPECT_FLOAT_EQ(twice.max_fall, 2.0f);
    // Samples are compared one by one, so both bodies need the same number. Three against none is
    // an error, unlike none on both sides.
    FDI_EXPECT_INTERNAL_ERROR(a->compute_scaling_factors(empty.get(), both, rt, HIGH),
                              "last == scaled_model->get_num_scaling_factor_delays(route_type)");
    // One sample of zero delay is not the same as no sample: the divisor becomes zero, and the
    // method stops before dividing.
    auto zero = body_of({wire_class(K45, 1, {D1})});
    zero->set_scaling_ratio_count(rt, 1);
    zero->add_scaling_ratio(rt, HIGH, FDI_TAPI_DELAY{0, 0, 0, 0}, 0);
    FDI_EXPECT_INTERNAL_ERROR(zero->compute_scaling_factors(zero.get(), FDI_DELAY::RISE, rt, HIGH),
                              "::gen_compare_floats(value,0.0f) != 0");
}

// Read once per process: run with the settings file.
TEST(FdiLoadSettings, ScalingFactorsReflectTheSpread) {
    // Setting the value inside the test would come too late if an earlier test has already caused
    // it to be read, so the test skips unless the process was started with it.
    if (!cfg_is_on("fdi_reflect_wc_rf_spread", false)) GTEST_SKIP() << "run without the settings file";
    FDI_TEST_DEVICE test;
    constexpr auto rt = static_cast<DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE>(1);
    auto a = body_of({wire_class(K45, 1, {D1})});
    a->set_scaling_ratio_count(rt, 1);
    // minimum rise, minimum fall, maximum rise, maximum fall
    a->add_scaling_ratio(rt, LOW, FDI_TAPI_DELAY{50 * PS, 40 * PS, 100 * PS, 120 * PS}, 0);
    // The power must match the one the sample was stored under, as the other half of the sample
    // was never filled.
    const FDI_TAPI_DELAY r = a->compute_scaling_factors(a.get(), static_cast<FDI_DELAY::EDGE>(2), rt, LOW);
    // Divisor 110 ps: maxima 100/110 and 120/110, minima 50/110 and 40/110.
    EXPECT_FLOAT_EQ(r.max_rise, 1.0f);
    // With the spread reflected, the fall keeps its 120/110, about 1.09, while the rise of 100/110
    // is lifted to 1.0. Both minima take the smaller ratio, 40/110, so the rise's own 50/110 does
    // not appear.
    EXPECT_NEAR(r.max_fall, 120.0f / 110.0f, 1e-6);
    EXPECT_NEAR(r.min_rise, 40.0f / 110.0f, 1e-6);
    EXPECT_NEAR(r.min_fall, 40.0f / 110.0f, 1e-6);
}

}  // namespace
