// Net capacitance of a timing netlist: current-source receivers, moded net
// capacitances, the Elmore and PI-model cache, the effective capacitance a
// driver sees with client loads, PI models and parallel drivers, and the
// input capacitance of a port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/test/dcalc_netlist_buffers.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_netlist";
using CAP = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>;
using ITT = DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>;
using dcalc_netlist_test::BUFFERS;

void expect_all(const CAP& cap, float value, float tolerance = 1e-5f) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(cap[i], value, tolerance) << i << " of " << cap.to_string();
}

}  // namespace

// ---------------------------------------------------------------- effective capacitance
TEST(DcalcNetlistCeff, ClientLoadsReplaceTheDefaultOutputLoad) {
    BUFFERS b;
    const CAP default_load = b.pcm.get_default_output_capacitance(DEV_FAMILY_ENUM(0));
    ASSERT_GT(default_load[2], 0.0f);
    const CAP base = b.ceff("U/z");
    ASSERT_TRUE(base.all_transitions_are_valid());

    // 1 pF on o1 replaces the default load of o1.
    b.netlist->set_output_cap(b.id("o1"), TDB_CAP{1e-12f, 1e-12f, 1e-12f, 1e-12f}, 0);
    const CAP loaded = b.ceff("U/z");
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(loaded[i] - base[i], 1.0f - default_load[i], 1e-5f) << i;
    // A load on a pin of another net changes nothing here.
    b.netlist->set_output_cap(b.id("o2"), TDB_CAP{5e-12f, 5e-12f, 5e-12f, 5e-12f}, 0);
    const CAP again = b.ceff("U/z");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(again[i], loaded[i]) << i;
}

TEST(DcalcNetlistCeff, ClientPiModelIsUsedWhateverTheCapacitanceMode) {
    BUFFERS b;
    b.netlist->set_output_cap(b.id("o1"), TDB_CAP{1e-12f, 1e-12f, 1e-12f, 1e-12f}, 0);
    // Without a PI model, total-capacitance mode sees the lumped net: three
    // 1 pF pin nodes and the load.
    b.netlist->set_capacitance_mode(true);
    expect_all(b.ceff("U/z"), 4.0f);

    // Rise: 2 pF at the driving point; fall: 1 pF behind 1 kOhm and 1 pF.
    b.netlist->set_output_pi_model(b.id("o1"), KSPC_PI_MODEL_PAIR{{0.0f, 2e-12f, 0.0f}, {1e-12f, 1e-12f, 1000.0f}}, 0);
    const CAP with_pi = b.ceff("U/z");
    b.netlist->set_capacitance_mode(false);
    const CAP plain = b.ceff("U/z");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(with_pi[i], plain[i]) << i;
    EXPECT_NEAR(plain.get(DCALC_MIN, DCALC_RISE), 3.0f, 1e-5f);
    EXPECT_NEAR(plain.get(DCALC_MAX, DCALC_RISE), 3.0f, 1e-5f);
    for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
        EXPECT_GT(plain.get(mm, DCALC_FALL), 2.0f);  // more than the near capacitance, less than both
        EXPECT_LT(plain.get(mm, DCALC_FALL), 3.0f);
    }
}

TEST(DcalcNetlistCeff, ParallelDriversShareTheLoad) {
    BUFFERS b;
    const CAP base = b.ceff("U/z");
    b.netlist->m_parallel_driver_counts.insert_impl(b.id("U/z"), 3u);
    const CAP shared = b.ceff("U/z");
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(shared[i], base[i] / 3.0f, 1e-6f) << i;

    // An unset value (here from a client load without a minimum rise)
    // stays unset through the division.
    CAP load(1.0f);
    load.get(DCALC_MIN, DCALC_RISE) = CAP::invalid_value();
    b.netlist->set_additional_pin_cap(b.id("o1"), load, 0);
    const CAP partial = b.ceff("U/z");
    EXPECT_FALSE(CAP::is_valid(partial.get(DCALC_MIN, DCALC_RISE))) << partial.to_string();
    const CAP default_load = b.pcm.get_default_output_capacitance(DEV_FAMILY_ENUM(0));
    EXPECT_NEAR(partial.get(DCALC_MAX, DCALC_RISE),
                (base.get(DCALC_MAX, DCALC_RISE) - default_load.get(DCALC_MAX, DCALC_RISE) + 1.0f) / 3.0f, 1e-5f);

    b.netlist->m_parallel_driver_counts.insert_impl(b.id("U/z"), 0u).first->second = 0u;
    MSG_EXPECT_INTERNAL_ERROR_IN(b.ceff("U/z"), "DCALC", "ceff_divider > 0", UNIT);
}

TEST(DcalcNetlistCeff, WyvernelAddsNoExternalLoad) {
    BUFFERS b(15);
    const CAP base = b.ceff("U/z");
    b.netlist->set_output_cap(b.id("o1"), TDB_CAP{1e-12f, 1e-12f, 1e-12f, 1e-12f}, 0);
    const CAP loaded = b.ceff("U/z");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(loaded[i], base[i]) << i;
}

TEST(DcalcNetlistCeff, RefusesADriverOutsideTheNets) {
    BUFFERS b;
    DCALC_TIMING_PIN_HANDLE stray = *b.handle("U/z");
    stray.m_net_id = 999;
    CAP out;
    TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS> mvs;
    MSG_EXPECT_INTERNAL_ERROR_IN(
        b.netlist->get_effective_net_cap(&stray, DEFAULT_TRANSITION_TIMES, nullptr, CDB_POS_UNATE, out, mvs, 0),
        "DCALC", "is_valid_net_id(net_id)", UNIT);
}

TEST(DcalcNetlistCeff, InputCapOfAPortIsItsCeffInFarads) {
    BUFFERS b;
    const CAP expected = b.ceff("i", CEFF_DEFAULT_TRANSITION_TIMES);
    ASSERT_NE(expected.get(DCALC_MIN, DCALC_RISE), expected.get(DCALC_MAX, DCALC_RISE));  // the two times differ
    TDB_CAP out;
    b.netlist->get_input_cap(b.id("i"), out, 0);
    EXPECT_FLOAT_EQ(out.max_rise, expected.get(DCALC_MAX, DCALC_RISE) * 1e-12f);
    EXPECT_FLOAT_EQ(out.max_fall, expected.get(DCALC_MAX, DCALC_FALL) * 1e-12f);
    EXPECT_FLOAT_EQ(out.min_rise, expected.get(DCALC_MIN, DCALC_RISE) * 1e-12f);
    EXPECT_FLOAT_EQ(out.min_fall, expected.get(DCALC_MIN, DCALC_FALL) * 1e-12f);

    MSG_EXPECT_INTERNAL_ERROR_IN(b.netlist->get_input_cap(b.id("o1"), out, 0), "DCALC",
                                 "is_top_level_io_pin(pin_inst_id) && pin->get_info(m_timing_modules)->is_input() || "
                                 "has_bcm_trait(DCALC_TRAIT_ADD_ADDITIONAL_PIN_CAP_FOR_INTERNAL_PINS)",
                                 UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(b.netlist->get_input_cap(DCALC_PORT_ID(), out, 0), "DCALC", "pin_inst_id.is_valid()",
                                 UNIT);
}

// ---------------------------------------------------------------- receivers
TEST(DcalcNetlistReceivers, ReceiverCapacitancesFromTheArcs) {
    const CAP unset;
    const struct {
        std::initializer_list<DCALC_WAVEFORM_TYPE_ENUM> first_cap_on;
        bool ccs;
        CAP first, second;
    } cases[] = {
        {{}, false, unset, unset},
        // An arc with the first capacitance for one waveform makes a
        // receiver, but gives no first capacitance.
        {{DCALC_RISE}, true, unset, CAP(0.75f)},
        {{DCALC_RISE, DCALC_FALL}, true, CAP(0.25f), CAP(0.75f)},
    };
    for (const auto& c : cases) {
        BUFFERS b(0, c.first_cap_on);
        SCOPED_TRACE(c.first_cap_on.size());
        EXPECT_EQ(b.netlist->is_pin_ccs_receiver(b.id("V/a"), 0), c.ccs);
        EXPECT_FALSE(b.netlist->is_pin_ccs_receiver(b.id("o1"), 0));
        for (int second = 0; second < 2; ++second) {
            const CAP got = b.netlist->get_receiver_capacitance(b.id("V/a"), 0, second);
            const CAP& want = second ? c.second : c.first;
            for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], want[i]) << second << " " << got.to_string();
        }
    }
}

TEST(DcalcNetlistReceivers, SwitchedOffReceiversAreNotLookedUp) {
    BUFFERS b(0, {DCALC_RISE, DCALC_FALL});
    cfg_set_value("dcalc_enable_ccs_receiver", "off");
    cfg_refresh_all();
    const bool ccs = b.netlist->is_pin_ccs_receiver(b.id("V/a"), 0);
    DCALC_PIN_CAPS caps;
    const bool any = b.netlist->get_net_moded_caps(b.handle("U/z")->m_net_id, caps, 0, 0);
    cfg_set_value("dcalc_enable_ccs_receiver", "on");
    cfg_refresh_all();
    EXPECT_FALSE(ccs);
    EXPECT_FALSE(any);
    EXPECT_TRUE(b.netlist->m_corners[0].m_ccs_receiver_pins.empty());
    EXPECT_TRUE(b.netlist->is_pin_ccs_receiver(b.id("V/a"), 0));
}

TEST(DcalcNetlistReceivers, ResetEdgeDataResolvesAgain) {
    BUFFERS b(0, {DCALC_RISE, DCALC_FALL});
    const DCALC_INSTANCE_ID u = b.handle("U/a")->m_block_inst_id;
    expect_all(b.netlist->get_receiver_capacitance(b.id("U/a"), 0, 0), 0.25f);
    ASSERT_TRUE(b.netlist->config_of(u).m_resolved);
    b.netlist->reset_all_edge_data();
    EXPECT_FALSE(b.netlist->config_of(u).m_resolved);
    EXPECT_TRUE(b.netlist->config_of(u).m_corners.empty());
    expect_all(b.netlist->get_receiver_capacitance(b.id("U/a"), 0, 0), 0.25f);
    EXPECT_TRUE(b.netlist->config_of(u).m_resolved);
}

// ---------------------------------------------------------------- moded caps and the PI-model cache
TEST(DcalcNetlistReceivers, ReceiverNetsAverageTwoPiModels) {
    for (const bool ccs : {false, true}) {
        SCOPED_TRACE(ccs);
        BUFFERS b(0, ccs ? std::initializer_list<DCALC_WAVEFORM_TYPE_ENUM>{DCALC_RISE, DCALC_FALL}
                         : std::initializer_list<DCALC_WAVEFORM_TYPE_ENUM>{});
        const std::int32_t net_id = b.handle("U/z")->m_net_id;
        DCALC_PIN_CAPS caps;
        EXPECT_EQ(b.netlist->get_net_moded_caps(net_id, caps, 0, 0), ccs);
        ASSERT_EQ(caps.size(), 3u);  // the three pins of the net, each fully valid
        for (const auto& [pin, cap] : caps) {
            const float want = ccs && pin == b.id("V/a").get_int_data() ? 0.25f : 0.0f;
            expect_all(cap, want);
        }

        DCALC_TIMING_NET& net = b.pcm.m_net_manager.m_nets[static_cast<std::size_t>(net_id)];
        net.m_net_details->m_is_moded_net = true;  // PI models are built at run time
        const DCALC_TIMING_NETLIST_IMPL::PI_MODELS_CACHE& entries =
            b.netlist->get_or_create_elmore_pi_models_cache(b.id("U/z"), net_id, 0);
        ASSERT_EQ(entries.size(), ccs ? 2u : 1u);
        EXPECT_EQ(&entries, &b.netlist->get_or_create_elmore_pi_models_cache(b.id("U/z"), net_id, 0));

        // The mean of the solver's values over the entries, then the default load of o1.
        CAP expected(0.0f);
        for (const DCALC_NET_PI_MODEL_ELMORE_VALUES& entry : entries) {
            CAP one;
            TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS> mvs;
            net.get_effective_net_cap(b.id("U/z"), DEFAULT_TRANSITION_TIMES, nullptr, CDB_POS_UNATE,
                                      &entry.m_pi_model_params[0], one, mvs, false, &b.model);
            expected += one;
        }
        for (int i = 0; i < 4; ++i) expected[i] /= static_cast<float>(entries.size());
        expected += b.pcm.get_default_output_capacitance(DEV_FAMILY_ENUM(0));
        const CAP got = b.ceff("U/z");
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << i;
        if (ccs) {
            EXPECT_NE(entries[0].m_pi_model_params[0][2].C1, entries[1].m_pi_model_params[0][2].C1);
        }
    }
}

// The run-time entries have the shape of the net's own Elmore matrix. Family
// 15 keeps every endpoint of a net as a receiver from offset 0 (as nets with
// a current-source receiver do); an entry shaped with the receivers after
// the drivers sent the moments outside its matrix. The run-time Elmore
// values equal the build's, the pin loads being the same.
TEST(DcalcNetlistReceivers, RunTimeElmoreValuesFollowTheNetsReceiverLayout) {
    for (const int family : {0, 15}) {
        SCOPED_TRACE(family);
        BUFFERS b(family);
        const std::int32_t net_id = b.handle("U/z")->m_net_id;
        DCALC_TIMING_NET& net = b.pcm.m_net_manager.m_nets[static_cast<std::size_t>(net_id)];
        ASSERT_NE(net.m_template, nullptr);
        const DCALC_ELMORE_MATRIX& built = net.m_template->m_elmore_values;
        EXPECT_EQ(built.m_dst_offset, family == 15 ? 0 : 1);

        std::vector<float> build_time;
        for (const char* dst : {"V/a", "o1"}) {
            build_time.push_back(b.pcm.m_net_manager.get_elmore_value(net_id, b.id("U/z"), b.id(dst), DCALC_MAX,
                                                                      DCALC_RISE, nullptr, 0, 0));
            EXPECT_GT(build_time.back(), 0.0f) << dst;
        }
        net.m_net_details->m_is_moded_net = true;  // PI models are built at run time
        const DCALC_TIMING_NETLIST_IMPL::PI_MODELS_CACHE& entries =
            b.netlist->get_or_create_elmore_pi_models_cache(b.id("U/z"), net_id, 0);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].m_elmore_values.m_dst_offset, built.m_dst_offset);
        EXPECT_EQ(entries[0].m_elmore_values.m_num_dst_nodes, built.m_num_dst_nodes);
        EXPECT_EQ(entries[0].m_pi_model_params.size(), net.m_template->m_pi_model_params.size());
        int i = 0;
        for (const char* dst : {"V/a", "o1"}) {
            EXPECT_NEAR(b.pcm.m_net_manager.get_elmore_value(net_id, b.id("U/z"), b.id(dst), DCALC_MAX, DCALC_RISE,
                                                             b.netlist.get(), 0, 0),
                        build_time[i++], 1e-6f)
                << dst;
        }
        EXPECT_TRUE(b.ceff("U/z").all_transitions_are_valid());
    }
}

TEST(DcalcNetlistCapacitanceData, Text) {
    CAP data(0.1f);
    data[0] = 0.01f;
    data[1] = CAP::invalid_value();
    EXPECT_EQ(data.to_string(), "(0.010000, INVALID, 0.100000, 0.100000)");
}

// ---------------------------------------------------------------- switches read at load
// Run with dcalc_netlist_loads_settings.ini: default transitions from the
// slew settings (left at 80 ps and 10 ps), no default output loads, no
// division among parallel drivers.
TEST(DcalcNetlistLoadSwitches, TransitionsAndLoadsFollowTheSwitches) {
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with dcalc_netlist_loads_settings.ini";
    BUFFERS b;
    DCALC_TIMING_NETLIST_IMPL::PIN_MAP<std::vector<DCALC_TIMING_POINT>> points;
    DCALC_DETAILED_TIMING_PARMS parms;
    b.netlist->initialize_timing(b.handle("i"), points, parms, nullptr);
    const ITT& start = points.find(b.id("i"))->second.at(0).m_corners[0].m_out_transition;
    EXPECT_FLOAT_EQ(start.get(DCALC_MIN, DCALC_RISE), 0.01f);
    EXPECT_FLOAT_EQ(start.get(DCALC_MIN, DCALC_FALL), 0.01f);
    EXPECT_FLOAT_EQ(start.get(DCALC_MAX, DCALC_RISE), 0.08f);
    EXPECT_FLOAT_EQ(start.get(DCALC_MAX, DCALC_FALL), 0.08f);

    const CAP base = b.ceff("U/z");
    b.netlist->set_output_cap(b.id("o1"), TDB_CAP{1e-12f, 1e-12f, 1e-12f, 1e-12f}, 0);
    b.netlist->m_parallel_driver_counts.insert_impl(b.id("U/z"), 3u);
    const CAP loaded = b.ceff("U/z");
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(loaded[i] - base[i], 1.0f, 1e-5f) << i;
}
