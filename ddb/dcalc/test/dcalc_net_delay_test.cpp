// Effective capacitance of driver pins, its snapshot files, Elmore values of
// pin pairs and the delay, transition and waveforms of net arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/test/dcalc_test_netlist.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "ddb/dcalc/test/dcalc_wired_model.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/tbld/json_parser_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/irice/irice_misc.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/zoltra/zoltra_fmt.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_nets";
const float X = DCALC_TIMING_DATA_INVALID_VALUE;
using CAP = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>;
using MVS = TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS>;

DCALC_USE_FOR_COMP_MIN_MAX tag(DCALC_DELAY_COMPONENT_ENUM comp) { return {comp, true, true}; }

// A one-driver net in a net manager: pin 100 drives from node 0, pins 101..
// receive; the template holds the given pi model and Elmore values.
struct NET_MANAGER_FIXTURE {
    NET_MANAGER_FIXTURE(const PI_MODEL& pi, const std::vector<float>& elmore, float pin_cap = 0.01f,
                        std::int32_t driver = 100)
        : driver_pin(driver) {
        auto tmpl = std::make_unique<DCALC_TIMING_NET_TEMPLATE>();
        tmpl->m_total_pin_cap = CAP(pin_cap);
        tmpl->m_pi_model_params.assign(1, DCALC_PI_MODEL_DATA(pi));
        tmpl->m_elmore_values.m_num_dst_nodes = static_cast<std::uint32_t>(elmore.size());
        tmpl->m_elmore_values.m_dst_offset = 1;
        for (float e : elmore) tmpl->m_elmore_values.m_edge_weights.emplace_back(e);
        DCALC_TIMING_NET net;
        net.m_template = tmpl.get();
        net.m_endpoint_pins.push_back(driver);
        for (std::size_t r = 0; r < elmore.size(); ++r) net.m_endpoint_pins.push_back(101 + static_cast<int>(r));
        manager.m_net_templates.push_back(std::move(tmpl));
        manager.m_nets.push_back(std::move(net));
    }
    DCALC_TIMING_NET& net() { return manager.m_nets[0]; }
    CAP ceff(const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>& itt, const DCALC_TIMING_EDGE_DATA* data = nullptr,
             CDB_UNATENESS_ENUM unateness = CDB_POS_UNATE, const DCALC_TIMING_MODULES* modules = nullptr) {
        CAP result;
        net().get_effective_net_cap(DCALC_PORT_ID(driver_pin), itt, data, unateness, nullptr, result, mvs, false,
                                    modules);
        return result;
    }

    std::int32_t driver_pin;
    DCALC_TIMING_NET_MANAGER manager;
    MVS mvs;
};

float fixed_point(float c1, float c2, float r, float itt, const DCALC_TIMING_DELAY_DATA* data = nullptr,
                  DCALC_MIN_MAX_ENUM mm = DCALC_MAX) {
    float ceff = 0.0f, rd = X, delay = X, transition = X;
    DCALC_TIMING_NET::calculate_effective_capacitance(c1, c2, r, X, itt, data, mm, ceff, rd, delay, transition, false);
    EXPECT_EQ(rd, X);
    EXPECT_EQ(delay, X);
    EXPECT_EQ(transition, X);
    return ceff;
}

// The residual of the fixed point C = C2 + 2 C1 (1 - exp(-ln2 Rd Ctot / (Rd C2 + (R + Rd) C1)))
// with Rd = 0.472 slew / C, at a constant slew.
double fixed_point_residual(double ceff, double c1, double c2, double r, double slew) {
    const double rd = 0.4720890004575315 * slew / ceff;
    const double ctot = c1 + c2;
    return c2 + 2.0 * c1 * (1.0 - std::exp(-std::log(2.0) * rd * ctot / (rd * c2 + (r + rd) * c1))) - ceff;
}

}  // namespace

// ---------------------------------------------------------------- snapshots
// The snapshot counter is process-wide: the eight snapshots take the next
// eight numbers, from wherever earlier tests of the process left it (a stale
// file of the same name is overwritten).
TEST(DcalcEffectiveCapacitance, SnapshotsReplayTheirFloats) {
    FIO_TEMP_WORKING_DIR dir;
    FIO_TEMP_DIR::write_file(dir.path() / "ceff0.json", "stale");
    WIRED_MODEL wired({{"drv", DCALC_PIN_TYPE_OUTPUT, false}, {"rcv", DCALC_PIN_TYPE_INPUT, false}});
    const float c1 = 0.1234567f, c2 = 0.0123456789f, r = 1.2345678f, itt = 0.3333333f;
    NET_MANAGER_FIXTURE f(PI_MODEL(c1, c2, r), {0.1f}, 0.01f, wired.id("drv"));
    DCALC_TIMING_DELAY_FLOAT slew(0.123456789f);
    DCALC_TIMING_EDGE_DATA edge;
    edge.get(DCALC_RISE).union_data(tag(DELAY_COMPONENT_SLEW), &slew);
    edge.get(DCALC_FALL).union_data(tag(DELAY_COMPONENT_SLEW), &slew);

    cfg_set_value("dcalc_ceff_pin_to_dump", "top/drv");
    cfg_refresh_all();
    // One snapshot per (min/max, edge): ceff0..3 without driver data, ceff4..7 with.
    f.ceff(DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>(itt), nullptr, CDB_POS_UNATE, &wired.model);
    f.ceff(DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>(itt), &edge, CDB_POS_UNATE, &wired.model);
    cfg_clear_value("dcalc_ceff_pin_to_dump");
    cfg_refresh_all();

    std::vector<int> numbers;  // of the snapshots written
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ceff", 0) != 0 || FIO_TEMP_DIR::read_file(entry.path()) == "stale") continue;
        numbers.push_back(std::atoi(name.c_str() + 4));
    }
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(numbers.size(), 8u);
    const int first = numbers.front();
    EXPECT_EQ(numbers.back(), first + 7);
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        const std::string text = FIO_TEMP_DIR::read_file(dir.path() / ("ceff" + std::to_string(first + n) + ".json"));
        ASSERT_FALSE(text.empty());
        JSON_PARSER parser(text.data(), text.data() + text.size());
        std::string mm;
        float got[4] = {0, 0, 0, 0};  // itt, c1, c2, r
        bool high = true;
        DCALC_TIMING_DELAY_DATA replayed;
        for (JSON_OBJECT_PARSER object(parser); !object.at_end(); object.next()) {
            const std::string_view key = object.key();
            const auto number = [&] { return std::strtof(std::string(parser.parse_number_string()).c_str(), nullptr); };
            if (key == "min_max") {
                std::string_view value;
                parser.parse_string<false>(value);
                mm = std::string(value);
            } else if (key == "itt") {
                got[0] = number();
            } else if (key == "c1") {
                got[1] = number();
            } else if (key == "c2") {
                got[2] = number();
            } else if (key == "r") {
                got[3] = number();
            } else if (key == "supports_high_accuracy_net_annotation") {
                high = parser.parse_bool();
            } else if (key == "delay_data") {
                replayed.parse(parser);
            }
        }
        EXPECT_EQ(mm, n % 4 < 2 ? "MIN" : "MAX");
        EXPECT_EQ(got[0], itt);
        EXPECT_EQ(got[1], c1);
        EXPECT_EQ(got[2], c2);
        EXPECT_EQ(got[3], r);
        EXPECT_FALSE(high);
        if (n < 4) {
            EXPECT_NE(text.find("\"delay_data\" : []"), std::string::npos) << text;
            EXPECT_TRUE(replayed.m_delays.empty());
        } else {
            ASSERT_EQ(replayed.m_delays.size(), 1u);
            float value = 0;
            replayed.m_delays[0].second->get(value, itt, c1, DCALC_MAX, DCALC_RISE, DELAY_COMPONENT_SLEW);
            EXPECT_EQ(value, 0.123456789f);
            for (auto& entry : replayed.m_delays) delete entry.second;
        }
    }
}

// ---------------------------------------------------------------- one pi model
TEST(DcalcEffectiveCapacitance, FixedPointCases) {
    // Resistances at or below the thresholds and tiny nets give C1 + C2 at once.
    EXPECT_FLOAT_EQ(fixed_point(0.2f, 0.1f, 0.0f, 0.1f), 0.3f);
    EXPECT_FLOAT_EQ(fixed_point(0.2f, 0.1f, 1e-7f, 0.1f), 0.3f);
    EXPECT_FLOAT_EQ(fixed_point(4e-5f, 5e-5f, 5.0f, 0.1f), 9e-5f);
    // An invalid input transition gives no value.
    EXPECT_EQ(fixed_point(0.2f, 0.1f, 1.0f, X), X);

    // Without tables the slew is the input transition in every step: the
    // result is a fixed point, between C2 and C1 + C2, and the resistance
    // shields more of C1 the slower... the faster the input.
    const float fast = fixed_point(0.2f, 0.1f, 1.0f, 0.05f);
    const float slow = fixed_point(0.2f, 0.1f, 1.0f, 1.0f);
    EXPECT_GT(fast, 0.1f);
    EXPECT_LT(fast, slow);
    EXPECT_LT(slow, 0.3f);
    EXPECT_NEAR(fixed_point_residual(fast, 0.2, 0.1, 1.0, 0.05), 0.0, 2e-4);
    EXPECT_NEAR(fixed_point_residual(slow, 0.2, 0.1, 1.0, 1.0), 0.0, 2e-4);
}

TEST(DcalcEffectiveCapacitance, SlowConvergenceRunsToTheFixedPoint) {
    // A large C1 behind a large R takes some 1,750 steps; cut after 100 the
    // iteration would still be near 8.2 pF.
    const float ceff = fixed_point(1000.0f, 0.01f, 10.0f, 0.1f);
    EXPECT_NEAR(ceff, 2.5601, 1e-3);
    EXPECT_NEAR(fixed_point_residual(ceff, 1000.0, 0.01, 10.0, 0.1), 0.0, 1e-3);
}

TEST(DcalcEffectiveCapacitance, TablesGiveTheSlew) {
    // slew = 0.1 + 0.5 * load: heavier loads slow the driver, so it sees more of C1.
    DCALC_TIMING_DELAY_LIB_ARRAY slew_table;
    slew_table.set_lib_delay({0.0f, 1.0f}, {0.0f, 1.0f}, {0.1f, 0.6f, 0.1f, 0.6f});
    DCALC_TIMING_DELAY_DATA data;
    data.union_data(tag(DELAY_COMPONENT_SLEW), &slew_table);
    const float ceff = fixed_point(0.2f, 0.1f, 1.0f, 0.3f, &data);
    EXPECT_NEAR(fixed_point_residual(ceff, 0.2, 0.1, 1.0, 0.1 + 0.5 * ceff), 0.0, 3e-4);

    // Delay data without a transition entry follows the input transition.
    DCALC_TIMING_DELAY_FLOAT delay_only(0.05f);
    DCALC_TIMING_DELAY_DATA no_slew;
    no_slew.union_data(tag(DELAY_COMPONENT_DELAY), &delay_only);
    EXPECT_EQ(fixed_point(0.2f, 0.1f, 1.0f, 0.3f, &no_slew), fixed_point(0.2f, 0.1f, 1.0f, 0.3f));

    // A negative slew gives -1.
    DCALC_TIMING_DELAY_FLOAT negative(-0.1f);
    DCALC_TIMING_DELAY_DATA bad;
    bad.union_data(tag(DELAY_COMPONENT_SLEW), &negative);
    EXPECT_EQ(fixed_point(0.2f, 0.1f, 1.0f, 0.3f, &bad), -1.0f);
}

TEST(DcalcEffectiveCapacitance, SolverFailuresFallBackToTheFixedPoint) {
    FIO_TEMP_WORKING_DIR dir;
    DCALC_TIMING_DELAY_LIB_ARRAY growing;  // slew = 0.05 + load
    growing.set_lib_delay({0.0f, 1.0f}, {0.0f, 1.0f}, {0.05f, 1.05f, 0.05f, 1.05f});
    DCALC_TIMING_DELAY_DATA growing_data;
    growing_data.union_data(tag(DELAY_COMPONENT_SLEW), &growing);
    struct ROW {
        const char* what;
        float r;
        const DCALC_TIMING_DELAY_DATA* data;
        float expected;
        bool snapshot;  // with the debug switch on
    } rows[] = {
        // A transition that does not grow with the load: no result, silently.
        {"no result", 1.0f, nullptr, fixed_point(0.2f, 0.1f, 1.0f, 0.1f), false},
        // An open resistor leaves C1 floating: the solver's network fails;
        // the fixed point sees C2 alone.
        {"lu failure", INFINITY, &growing_data, 0.1f, true},
    };
    cfg_set_value("dcalc_debug_high_accuracy_net_annotation", "on");
    cfg_refresh_all();
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        float ceff = 0.0f, rd = 0.0f, delay = 0.0f, transition = 0.0f;
        DCALC_TIMING_NET::calculate_effective_capacitance(0.2f, 0.1f, row.r, X, 0.1f, row.data, DCALC_MAX, ceff, rd,
                                                          delay, transition, true);
        EXPECT_EQ(rd, X);
        EXPECT_EQ(delay, X);
        EXPECT_FLOAT_EQ(ceff, row.expected);
        EXPECT_EQ(!std::filesystem::is_empty(dir.path()), row.snapshot);
    }
    cfg_clear_value("dcalc_debug_high_accuracy_net_annotation");
    cfg_refresh_all();
}

TEST(DcalcEffectiveCapacitance, SolverResultFillsTheDriverRecord) {
    // A cell whose delay and transition grow with the load.
    DCALC_TIMING_DELAY_LIB_ARRAY delay_table, slew_table;
    delay_table.set_lib_delay({0.0f, 1.0f}, {0.0f, 1.0f}, {0.02f, 0.52f, 0.02f, 0.52f});
    slew_table.set_lib_delay({0.0f, 1.0f}, {0.0f, 1.0f}, {0.03f, 1.03f, 0.03f, 1.03f});
    DCALC_TIMING_EDGE_DATA edge;
    for (int w = 0; w < 2; ++w) {
        edge.get(DCALC_WAVEFORM_TYPE_ENUM(w)).union_data(tag(DELAY_COMPONENT_DELAY), &delay_table);
        edge.get(DCALC_WAVEFORM_TYPE_ENUM(w)).union_data(tag(DELAY_COMPONENT_SLEW), &slew_table);
    }
    NET_MANAGER_FIXTURE f(PI_MODEL(0.3f, 0.05f, 0.5f), {0.1f});
    f.net().m_net_details = std::make_unique<DCALC_TIMING_NET_DETAILS>();
    f.net().m_net_details->m_supports_high_accuracy_net_annotation = true;
    const CAP ceff = f.ceff(DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>(0.1f), &edge);
    ASSERT_TRUE(f.mvs);
    for (int k = 0; k < 4; ++k) {
        EXPECT_GT(ceff[k], 0.05f);
        EXPECT_LT(ceff[k], 0.35f);
        EXPECT_GT(f.mvs->m_driver_resistance[k], 0.0f);
        EXPECT_GT(f.mvs->m_driver_delay[k], 0.0f);
        EXPECT_GT(f.mvs->m_driver_transition[k], 0.0f);
    }
}

// ---------------------------------------------------------------- driver pins
TEST(DcalcEffectiveCapacitance, DriverPinEntries) {
    using ITT = DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>;
    // R = 0: C1 + C2 in every entry.
    {
        NET_MANAGER_FIXTURE f(PI_MODEL(0.2f, 0.1f, 0.0f), {0.1f});
        const CAP c = f.ceff(ITT(0.1f));
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(c[k], 0.3f);
        EXPECT_FALSE(f.mvs);
    }
    // A negative-unate arc takes the opposite edge's input transition.
    {
        NET_MANAGER_FIXTURE f(PI_MODEL(0.2f, 0.1f, 1.0f), {0.1f});
        ITT itt;
        itt.get(DCALC_MIN, DCALC_RISE) = 0.1f;
        itt.get(DCALC_MIN, DCALC_FALL) = 0.2f;
        itt.get(DCALC_MAX, DCALC_RISE) = 0.1f;
        itt.get(DCALC_MAX, DCALC_FALL) = 0.2f;
        const CAP c = f.ceff(itt, nullptr, CDB_NEG_UNATE);
        EXPECT_EQ(c.get(DCALC_MIN, DCALC_RISE), fixed_point(0.2f, 0.1f, 1.0f, 0.2f));
        EXPECT_EQ(c.get(DCALC_MIN, DCALC_FALL), fixed_point(0.2f, 0.1f, 1.0f, 0.1f));
    }
    // A table giving a negative rising slew: the rise entry takes the fall one.
    {
        DCALC_TIMING_DELAY_FLOAT negative(-0.1f), positive(0.1f);
        DCALC_TIMING_EDGE_DATA edge;
        edge.get(DCALC_RISE).union_data(tag(DELAY_COMPONENT_SLEW), &negative);
        edge.get(DCALC_FALL).union_data(tag(DELAY_COMPONENT_SLEW), &positive);
        NET_MANAGER_FIXTURE f(PI_MODEL(0.2f, 0.1f, 1.0f), {0.1f});
        const CAP c = f.ceff(ITT(0.1f), &edge);
        EXPECT_EQ(c.get(DCALC_MIN, DCALC_RISE), c.get(DCALC_MIN, DCALC_FALL));
        EXPECT_EQ(c.get(DCALC_MAX, DCALC_RISE), fixed_point(0.2f, 0.1f, 1.0f, 0.1f));
    }
    // Invalid input transitions: a min/max without any stays invalid while
    // the other is computed, and fills from it; none at all gives the net
    // capacitance.
    {
        NET_MANAGER_FIXTURE f(PI_MODEL(0.2f, 0.1f, 1.0f), {0.1f});
        ITT itt;
        itt.get(DCALC_MAX, DCALC_FALL) = 0.1f;
        const CAP c = f.ceff(itt);
        const float expected = fixed_point(0.2f, 0.1f, 1.0f, 0.1f);
        EXPECT_EQ(c.get(DCALC_MAX, DCALC_RISE), expected);
        EXPECT_EQ(c.get(DCALC_MAX, DCALC_FALL), expected);
        EXPECT_EQ(c.get(DCALC_MIN, DCALC_RISE), X);
        EXPECT_EQ(c.get(DCALC_MIN, DCALC_FALL), X);
        const CAP none = f.ceff(ITT());
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(none[k], 0.3f);
    }
}

// An entry that comes out no load of the net takes the net's lumped load,
// C1 + C2, and the note says which value it replaced; the others are kept.
TEST(DcalcEffectiveCapacitance, EntriesThatAreNoLoadTakeTheLumpedLoad) {
    using ITT = DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>;
    DCALC_TIMING_DELAY_FLOAT negative(-0.1f);
    DCALC_TIMING_EDGE_DATA both_negative;
    for (int w = 0; w < 2; ++w)
        both_negative.get(DCALC_WAVEFORM_TYPE_ENUM(w)).union_data(tag(DELAY_COMPONENT_SLEW), &negative);
    // A transition falling steeply with the load swings the fixed point
    // between two loads (about 9.2 and 2.5 pF) that never meet.
    DCALC_TIMING_DELAY_LIB_ARRAY swinging;
    swinging.set_lib_delay({0.0f, 1.0f}, {0.0f, 20.0f},
                           {84.074145f, 84.074145f - 154.31011f, 84.074145f, 84.074145f - 154.31011f});
    DCALC_TIMING_EDGE_DATA swinging_edge;
    for (int w = 0; w < 2; ++w)
        swinging_edge.get(DCALC_WAVEFORM_TYPE_ENUM(w)).union_data(tag(DELAY_COMPONENT_SLEW), &swinging);
    struct ROW {
        const char* what;
        PI_MODEL pi;
        const DCALC_TIMING_EDGE_DATA* edge;
        const char* note;
    } rows[] = {
        {"both edges' tables give a negative transition", PI_MODEL(0.2f, 0.1f, 1.0f), &both_negative,
         "the effective capacitance -1 pF (min rise) is below 0"},
        {"the fixed point does not settle", PI_MODEL(10.827851f, 0.0449764f, 3.3244195f), &swinging_edge,
         "did not settle in 100000 steps"},
        {"above the total", PI_MODEL(-0.1f, 0.3f, 1.0f), nullptr, "(min rise) is above the net's total capacitance"},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        NET_MANAGER_FIXTURE f(row.pi, {0.1f});
        CAP c;
        std::string note;
        f.net().get_effective_net_cap(DCALC_PORT_ID(100), ITT(0.1f), row.edge, CDB_POS_UNATE, nullptr, c, f.mvs, false,
                                      nullptr, &note);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(c[k], row.pi.C1 + row.pi.C2) << k;
        EXPECT_NE(note.find(row.note), std::string::npos) << note;
        EXPECT_NE(note.find(ZOLTRA::fmt_sprintf("the net's total capacitance %g pF is taken",
                                                static_cast<double>(row.pi.C1 + row.pi.C2))),
                  std::string::npos)
            << note;
    }
    // The one pi model's iteration says that it did not settle.
    float ceff = 0.0f, rd = X, delay = X, transition = X;
    EXPECT_FALSE(DCALC_TIMING_NET::calculate_effective_capacitance(10.827851f, 0.0449764f, 3.3244195f, X, 0.1f,
                                                                   &swinging_edge.get(DCALC_RISE), DCALC_MAX, ceff, rd,
                                                                   delay, transition, false));
    EXPECT_TRUE(DCALC_TIMING_NET::calculate_effective_capacitance(0.2f, 0.1f, 1.0f, X, 0.1f, nullptr, DCALC_MAX, ceff,
                                                                  rd, delay, transition, false));
}

// ---------------------------------------------------------------- net arcs
TEST(DcalcNetArc, DelayAndTransitionFromTheElmoreValue) {
    NET_MANAGER_FIXTURE f(PI_MODEL(0.2f, 0.1f, 1.0f), {0.1f});
    const DCALC_PORT_ID src(100), dst(101);
    float delay = -1.0f, transition = -1.0f;
    // A step through the net: e ln 2, and the spread e ln 4 added in quadrature.
    const DCALC_TEST_NETLIST step_netlist(false, false);
    DCALC_TIMING_DELAY_NET_RC(&f.manager, &step_netlist.netlist(), 0, 0, src, dst)
        .get_net_delay_and_transition(delay, transition, 0.2f, DCALC_MAX, DCALC_RISE);
    EXPECT_NEAR(delay, 0.0693, 1e-4);
    EXPECT_NEAR(transition, 0.2433, 1e-4);
    // A ramp through the net: between the step's delay and the Elmore value.
    const DCALC_TEST_NETLIST ramp_netlist(false, true);
    DCALC_TIMING_DELAY_NET_RC(&f.manager, &ramp_netlist.netlist(), 0, 0, src, dst)
        .get_net_delay_and_transition(delay, transition, 0.2f, DCALC_MAX, DCALC_RISE);
    EXPECT_FLOAT_EQ(delay, static_cast<float>(IRICE_MISC::get_ramp_delay(0.1, 0.2f)));
    EXPECT_GT(delay, 0.0694f);
    EXPECT_LT(delay, 0.1f);
    MSG_EXPECT_INTERNAL_ERROR_IN(DCALC_TIMING_DELAY_NET_RC(&f.manager, &ramp_netlist.netlist(), 0, 0, src, dst)
                                     .get_net_delay_and_transition(delay, transition, X, DCALC_MAX, DCALC_RISE),
                                 "DCALC", "itt.is_valid()", UNIT);
    // The same pin on both ends: no delay.
    DCALC_TIMING_DELAY_NET_RC(&f.manager, &ramp_netlist.netlist(), 0, 0, src, src)
        .get_net_delay_and_transition(delay, transition, 0.2f, DCALC_MAX, DCALC_RISE);
    EXPECT_EQ(delay, 0.0f);
    EXPECT_EQ(transition, 0.2f);
}

TEST(DcalcNetArc, ElmoreValuesOfTemplatesAndModedNets) {
    NET_MANAGER_FIXTURE f(PI_MODEL(0.2f, 0.1f, 1.0f), {0.1f, 0.3f});
    const DCALC_PORT_ID src(100), far(102);
    EXPECT_FLOAT_EQ(f.manager.get_elmore_value(0, src, far, DCALC_MIN, DCALC_FALL, nullptr, 0, 0), 0.3f);
    EXPECT_EQ(f.manager.get_elmore_value(0, src, far, DCALC_MIN, DCALC_FALL, nullptr, 0, 1), X);
    MSG_EXPECT_INTERNAL_ERROR_IN(f.manager.get_elmore_value(1, src, far, DCALC_MIN, DCALC_FALL, nullptr, 0, 0), "DCALC",
                                 "is_valid_net_id(net_id)", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(
        f.manager.get_elmore_value(0, far, src, DCALC_MIN, DCALC_FALL, nullptr, 0, 0), "DCALC",
        "is_treated_as_driver(src_timing_node_id) && is_treated_as_receiver(dst_timing_node_id)", UNIT);

    // A moded net takes the netlist's values of the corner and capacitance index.
    f.net().m_net_details = std::make_unique<DCALC_TIMING_NET_DETAILS>();
    f.net().m_net_details->m_is_moded_net = true;
    MSG_EXPECT_INTERNAL_ERROR_IN(f.manager.get_elmore_value(0, src, far, DCALC_MIN, DCALC_FALL, nullptr, 0, 0), "DCALC",
                                 "netlist", UNIT);
    const DCALC_TEST_NETLIST netlist(false, true, 2);  // the values of corner 1
    // Nothing cached: the netlist computes the values from its own corner
    // model, which has no such net.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        f.manager.get_elmore_value(0, src, far, DCALC_MIN, DCALC_FALL, &netlist.netlist(), 1, 0), "DCALC",
        "is_valid_net_id(net_id)", "ddb/dcalc/dcalc_bcm_timing_netlist");
    DCALC_NET_PI_MODEL_ELMORE_VALUES values;
    values.reset(1, 2, 1);
    values.m_elmore_values.get(0, 2) = DCALC_TIMING_DATA<DCALC_DELAY_NS>(0.7f);
    netlist.netlist().m_corners[1].m_elmore_pi_models_cache.insert_impl(src, {values});
    EXPECT_FLOAT_EQ(f.manager.get_elmore_value(0, src, far, DCALC_MIN, DCALC_FALL, &netlist.netlist(), 1, 0), 0.7f);
    EXPECT_EQ(f.manager.get_elmore_value(0, src, far, DCALC_MIN, DCALC_FALL, &netlist.netlist(), 1, 1), X);
}

TEST(DcalcNetArc, WaveformsThroughOnePoleOrPassedThrough) {
    const float vcc = 0.8f;
    KSPC_WAVEFORM falling;
    falling.set_linear_waveform(vcc, 100e-12, false);
    falling.shift_time(1e-9);  // half supply at 1.05 ns
    for (float elmore : {0.0f, 0.2f}) {
        SCOPED_TRACE(elmore);
        NET_MANAGER_FIXTURE f(PI_MODEL(0.2f, 0.1f, 1.0f), {elmore});
        const DCALC_TEST_NETLIST netlist(false, true);
        std::vector<KSPC_WAVEFORM> out;
        DCALC_TIMING_DELAY_NET_RC(&f.manager, &netlist.netlist(), 0, 0, DCALC_PORT_ID(100), DCALC_PORT_ID(101))
            .propagate_waveforms(out, {falling}, DCALC_MAX, vcc);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_FALSE(out[0].is_rising());
        const double t50 = out[0].interpolate_time(0.5 * vcc, 1);
        // Passed through: half supply at 0. Through the net: the ramp delay
        // of a one-pole net, in seconds.
        EXPECT_NEAR(t50, elmore == 0.0f ? 0.0 : IRICE_MISC::get_ramp_delay(elmore, 0.1) * 1e-9, 2e-12);
        EXPECT_NEAR(out[0].get_points().back().value, 0.0, 0.01);
    }
}

TEST(DcalcNetArc, ResponseBehindTheDriverResistance) {
    // Ladder: driver on node 0 (0.05 pF), 1 kOhm to node 1 (0.1 pF), 2 kOhm to node 2 (0.2 pF).
    NET_MANAGER_FIXTURE f(PI_MODEL(0.2f, 0.1f, 1.0f), {0.3f, 0.7f}, 0.0f);
    auto& details = *(f.net().m_net_details = std::make_unique<DCALC_TIMING_NET_DETAILS>());
    details.m_nodes = {{0.05f}, {0.1f}, {0.2f}};
    details.m_edges = {{{0, 1}, 1.0f}, {{1, 2}, 2.0f}};
    for (int k = 0; k < 3; ++k) details.m_pins.push_back(100 + k, k);
    const DCALC_PIN_CAPS caps = {{100, CAP(0.0f)}, {101, CAP(0.0f)}, {102, CAP(0.0f)}};
    DCALC_TIMING_POINT::CEFF_MVS mvs;
    mvs.m_driver_resistance = DCALC_TIMING_DATA<DCALC_RESISTANCE_KOHM>(0.5f);
    mvs.m_driver_transition = DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>(0.05f);
    const DCALC_TIMING_DELAY_NET_RC arc(&f.manager, nullptr, 0, 0, DCALC_PORT_ID(100), DCALC_PORT_ID(102));
    float near_delay = 0.0f, near_transition = 0.0f, far_delay = 0.0f, far_transition = 0.0f;
    DCALC_TIMING_DELAY_NET_RC(&f.manager, nullptr, 0, 0, DCALC_PORT_ID(100), DCALC_PORT_ID(101))
        .get_net_mvs_response(near_delay, near_transition, mvs, caps, DCALC_MAX, DCALC_RISE);
    arc.get_net_mvs_response(far_delay, far_transition, mvs, caps, DCALC_MAX, DCALC_RISE);
    // From the driver's node the far node lags by less than its Elmore value
    // from there (0.7 ns) and more than the step delay of it.
    EXPECT_GT(near_delay, 0.0f);
    EXPECT_GT(far_delay, near_delay);
    EXPECT_LT(far_delay, 0.7f);
    EXPECT_GT(far_transition, near_transition);

    mvs.m_driver_resistance.get(DCALC_MAX, DCALC_RISE) = 0.0f;
    MSG_EXPECT_INTERNAL_ERROR_IN(arc.get_net_mvs_response(far_delay, far_transition, mvs, caps, DCALC_MAX, DCALC_RISE),
                                 "DCALC", "Invalid Rd: 0", UNIT);
    mvs.m_driver_resistance.get(DCALC_MAX, DCALC_RISE) = 0.5f;
    // An order the engine does not reduce to, from the settings file, fails
    // the command.
    for (const char* order : {"6", "0"}) {
        cfg_set_value("dcalc_irice_order", order);
        cfg_refresh_all();
        EXPECT_THROW(arc.get_net_mvs_response(far_delay, far_transition, mvs, caps, DCALC_MAX, DCALC_RISE),
                     MSG_READ_ERROR_EXCEPTION)
            << order;
    }
    cfg_clear_value("dcalc_irice_order");
    cfg_refresh_all();
}

// With RC annotation off nets are lumped loads without delay.
TEST(DcalcLoadSettings, NetsWithoutRcAnnotationAreLumpedLoads) {
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with dcalc_load_settings.ini";
    NET_MANAGER_FIXTURE f(PI_MODEL(0.2f, 0.1f, 1.0f), {0.1f}, 0.04f);
    const CAP c = f.ceff(DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>(0.1f));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(c[k], 0.04f);
    const DCALC_TEST_NETLIST netlist(false, true);
    const DCALC_TIMING_DELAY_NET_RC arc(&f.manager, &netlist.netlist(), 0, 0, DCALC_PORT_ID(100), DCALC_PORT_ID(101));
    float delay = -1.0f, transition = -1.0f;
    arc.get_net_delay_and_transition(delay, transition, 0.2f, DCALC_MAX, DCALC_RISE);
    EXPECT_EQ(delay, 0.0f);
    EXPECT_EQ(transition, 0.2f);
    KSPC_WAVEFORM ramp;
    ramp.set_linear_waveform(1.0, 100e-12, true);
    std::vector<KSPC_WAVEFORM> out;
    arc.propagate_waveforms(out, {ramp}, DCALC_MAX, 1.0f);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].interpolate_time(0.5, 1), 0.0, 1e-15);
}
