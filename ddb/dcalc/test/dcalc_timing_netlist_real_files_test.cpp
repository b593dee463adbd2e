// A timing netlist over the real gcd_sky130hd block, built from the shared
// data folder as link_design builds it and seen through two corners (the
// second corner a build over the finished common model): pin registration,
// physical pins, instance configuration, effective capacitances of the RC
// nets, and the slews, loads, PI models and scalings clients set per
// corner, in the interface's units.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_real_design_build.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

using CAP = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>;

class DcalcNetlistRealFiles : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string data = dcalc_test_shared_data();
        if (!dcalc_gcd_missing().empty()) return;
        s_first = dcalc_gcd_build(data);
        s_built = s_first->loaded && s_first->build("gcd");
        if (!s_built) return;
        s_second = dcalc_gcd_build(data, &s_first->modules);
        s_built = s_second->loaded && s_second->build("gcd");
    }
    static void TearDownTestSuite() {
        s_second.reset();
        s_first.reset();
    }
    void SetUp() override {
        if (const std::string why = dcalc_gcd_missing(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(s_built) << (s_second ? s_second->tail() : s_first->tail());
        m_netlist = std::make_unique<DCALC_TIMING_NETLIST_IMPL>(&s_first->pcm, nullptr);
        m_netlist->append_corner(&s_second->pcm, nullptr);
    }

    static const DCALC_TIMING_MODULES& model() { return s_first->modules; }
    static DCALC_PORT_ID id(const std::string& pin) { return model().get_pin_inst_id("gcd/" + pin); }
    static const DCALC_TIMING_PIN_HANDLE* handle(const std::string& pin) { return model().get_pin_instance(id(pin)); }
    CAP ceff(const std::string& driver, int corner) const {
        CAP out;
        TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS> mvs;
        m_netlist->get_effective_net_cap(handle(driver), DEFAULT_TRANSITION_TIMES, nullptr, CDB_POS_UNATE, out, mvs,
                                         corner);
        return out;
    }

    static inline std::unique_ptr<DCALC_REAL_BUILD> s_first, s_second;
    static inline bool s_built = false;
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> m_netlist;
};

}  // namespace

// Every port of the block (54 pin instances once the buses are blasted) is
// registered with both directions; single pins take the directions given,
// and names and ids map onto each other.
TEST_F(DcalcNetlistRealFiles, RegistersThePortsAndCellPins) {
    m_netlist->register_all_pins();
    EXPECT_EQ(m_netlist->m_registered_pins.size(), 54u);
    for (const char* port : {"clk", "req_msg[0]", "req_msg[31]", "resp_msg[15]", "resp_val"}) {
        const auto it = m_netlist->m_registered_pins.find(id(port));
        ASSERT_TRUE(it != m_netlist->m_registered_pins.end()) << port;
        EXPECT_TRUE(it->second == DCALC_INOUT) << port;
        EXPECT_TRUE(m_netlist->is_top_level_io_pin(id(port))) << port;
    }
    EXPECT_TRUE(m_netlist->m_registered_pins.find(id("_205_/Y")) == m_netlist->m_registered_pins.end());

    DCALC_TIMING_NETLIST_IMPL single(&s_first->pcm, nullptr);
    EXPECT_TRUE(single.register_pin(id("_205_/Y"), DCALC_OUTPUT));
    EXPECT_TRUE(single.m_registered_pins.find(id("_205_/Y"))->second == DCALC_OUTPUT);
    EXPECT_TRUE(single.register_pin(id("_205_/Y"), DCALC_INPUT));
    EXPECT_TRUE(single.m_registered_pins.find(id("_205_/Y"))->second == DCALC_INOUT);
    EXPECT_EQ(single.m_registered_pins.size(), 1u);

    EXPECT_TRUE(single.get_pin_id("gcd/_205_/Y") == id("_205_/Y"));
    EXPECT_EQ(single.get_pin_inst_str(id("_205_/Y")), "gcd/_205_/Y");
    EXPECT_FALSE(single.is_top_level_io_pin(id("_205_/Y")));
}

// The physical pins the post-processing stored, one search per net where
// the net decides, are those of each pin's own search.
TEST_F(DcalcNetlistRealFiles, PhysicalPinsMatchEachPinsOwnSearch) {
    int searched = 0;
    for (int p = 0; p < model().get_num_pin_instances(); ++p) {
        const DCALC_TIMING_PIN_HANDLE& pin = *model().get_pin_instance(DCALC_PORT_ID(p));
        if (pin.is_signal_driver(&model())) continue;
        const DCALC_TIMING_PIN_INFO* info = pin.get_info(&model());
        if (info != nullptr && info->m_liberty_pin && info->m_pin_type == DCALC_PIN_TYPE_WIRE) continue;
        ++searched;
        EXPECT_TRUE(pin.m_physical_pin_id == model().find_physical_pin(DCALC_PORT_ID(p)))
            << model().get_pin_inst_str(DCALC_PORT_ID(p));
    }
    EXPECT_GT(searched, 500);
    // A register's clock pin maps to the clock-tree buffer that drives it.
    const DCALC_TIMING_PIN_HANDLE& clock = *model().get_pin_instance(handle("_412_/CLK")->m_physical_pin_id);
    EXPECT_TRUE(clock.is_signal_driver(&model()));
}

namespace {

// Accepts every instance but one, counting the requests.
struct REFUSE_ONE : DCALC_TIMING_NETLIST::LAZY_CONFIG_CALLBACK {
    explicit REFUSE_ONE(DCALC_INSTANCE_ID refused) : m_refused(refused) {}
    bool configure(DCALC_TIMING_NETLIST_IMPL&, DCALC_INSTANCE_ID& instance) override {
        ++m_calls;
        return !(instance == m_refused);
    }
    DCALC_INSTANCE_ID m_refused;
    int m_calls = 0;
};

}  // namespace

// Instances are resolved on their first edge request, after the client's
// callback: an accepted instance gets, in each corner, the data that
// corner's build stored for the arc; a refused one gets none. The library
// has no modes, so no attribute applies.
TEST_F(DcalcNetlistRealFiles, ConfiguresInstancesLazilyWithEachCornersArcData) {
    const auto instance = [](const char* name) {
        return DCALC_INSTANCE_ID(model().get_instance_name_db().get_id(std::string("gcd/") + name));
    };
    const DCALC_INSTANCE_ID inverter = instance("_208_"), refused = instance("_205_"), and_gate = instance("_285_");
    ASSERT_TRUE(inverter.is_valid() && refused.is_valid() && and_gate.is_valid());
    auto callback = std::make_shared<REFUSE_ONE>(refused);
    m_netlist->set_lazy_configuration_callback(callback);

    // The data slot the build stored for an edge of the instance's cell, in a corner.
    const auto stored = [&](DCALC_INSTANCE_ID inst, int edge, const DCALC_REAL_BUILD& corner) {
        const DCALC_TIMING_BLOCK_INFO* cell = m_netlist->get_module(inst);
        const auto& lists = cell->get_timing_arcs().get_edge_data_map().m_elem_to_mode_list;
        const auto arcs = corner.pcm.m_per_corner_timing_arcs.find(cell->get_id().get_int_data());
        return arcs->second.get_edge_data(lists.at(static_cast<std::size_t>(edge)).at(0).index);
    };
    using T = TAPI_TIMING_EDGE_TRANSITIONS;
    const struct {
        DCALC_INSTANCE_ID instance;
        int edges;
        std::uint8_t transitions;  // of every edge
    } accepted[] = {{inverter, 1, T::RF | T::FR}, {and_gate, 2, T::RR | T::FF}};
    for (const auto& c : accepted) {
        ASSERT_EQ(m_netlist->get_module(c.instance)->get_edge_manager().get_num_edges(), c.edges);
        for (int e = 0; e < c.edges; ++e) {
            const DCALC_TIMING_EDGE_RELATIVE_HANDLE edge{c.instance, e};
            const DCALC_TIMING_EDGE_DATA* first = m_netlist->get_edge_data(edge, 0);
            const DCALC_TIMING_EDGE_DATA* second = m_netlist->get_edge_data(edge, 1);
            ASSERT_NE(first, nullptr) << e;
            EXPECT_EQ(first, stored(c.instance, e, *s_first));
            EXPECT_EQ(second, stored(c.instance, e, *s_second));
            EXPECT_NE(first, second);
            EXPECT_EQ(m_netlist->get_edge_transitions(edge).get_bits(), c.transitions) << e;
        }
    }
    EXPECT_EQ(m_netlist->get_edge_data(DCALC_TIMING_EDGE_RELATIVE_HANDLE{refused, 0}, 0), nullptr);
    EXPECT_EQ(m_netlist->get_edge_data(DCALC_TIMING_EDGE_RELATIVE_HANDLE{refused, 0}, 1), nullptr);
    EXPECT_EQ(m_netlist->get_edge_transitions(DCALC_TIMING_EDGE_RELATIVE_HANDLE{refused, 0}).get_bits(), 0);
    // One request per instance, however often its edges are asked for.
    EXPECT_EQ(callback->m_calls, 3);
    EXPECT_FALSE(m_netlist->is_configured(inverter));

    EXPECT_FALSE(m_netlist->set_bcm_attribute(KSYM::use(bcm_namespace(), "speed"), KSYM::use(bcm_namespace(), "fast"),
                                              inverter));
}

// The effective capacitance of an RC net lies above zero and at most at the
// lumped total (capacitance mode) and is the same in both corners; a load on
// the output port in the second corner adds to its driver's lumped total
// there only, in place of the default output load.
TEST_F(DcalcNetlistRealFiles, EffectiveCapacitancesOfTheRcNets) {
    for (const char* driver : {"_205_/Y", "_285_/X", "req_val"}) {
        SCOPED_TRACE(driver);
        ASSERT_TRUE(s_first->pcm.has_wire_rc_info(handle(driver)->m_net_id));
        const CAP effective = ceff(driver, 0);
        m_netlist->set_capacitance_mode(true);
        const CAP total = ceff(driver, 0);
        m_netlist->set_capacitance_mode(false);
        const CAP other_corner = ceff(driver, 1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_GT(effective[i], 0.0f) << i;
            EXPECT_LE(effective[i], total[i] * (1.0f + 1e-6f)) << i;
            EXPECT_FLOAT_EQ(other_corner[i], effective[i]) << i;
        }
        // About 10 fF: a few sky130 pin capacitances and their wire.
        EXPECT_GT(total.get(DCALC_MAX, DCALC_RISE), 0.001f);
        EXPECT_LT(total.get(DCALC_MAX, DCALC_RISE), 0.1f);
    }

    m_netlist->set_capacitance_mode(true);
    const CAP before = ceff("_285_/X", 1);
    m_netlist->set_output_cap(id("resp_val"), TDB_CAP{1e-13f, 1e-13f, 1e-13f, 1e-13f}, 1);
    const CAP loaded = ceff("_285_/X", 1);
    const CAP untouched = ceff("_285_/X", 0);
    const CAP& default_load = s_second->pcm.get_default_output_capacitance(model().get_family());
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(loaded[i] - before[i], 0.1f - default_load[i], 1e-6f) << i;
        EXPECT_FLOAT_EQ(untouched[i], before[i]) << i;
    }
}

// An input port's capacitance is its effective capacitance at the default
// Ceff transitions, in farads, maximum first.
TEST_F(DcalcNetlistRealFiles, InputCapOfAPortInFarads) {
    CAP expected;
    TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS> mvs;
    m_netlist->get_effective_net_cap(handle("req_val"), CEFF_DEFAULT_TRANSITION_TIMES, nullptr, CDB_UNATENESS_ENUM(0),
                                     expected, mvs, 1);
    TDB_CAP out;
    m_netlist->get_input_cap(id("req_val"), out, 1);
    EXPECT_FLOAT_EQ(out.max_rise, expected.get(DCALC_MAX, DCALC_RISE) * 1e-12f);
    EXPECT_FLOAT_EQ(out.max_fall, expected.get(DCALC_MAX, DCALC_FALL) * 1e-12f);
    EXPECT_FLOAT_EQ(out.min_rise, expected.get(DCALC_MIN, DCALC_RISE) * 1e-12f);
    EXPECT_FLOAT_EQ(out.min_fall, expected.get(DCALC_MIN, DCALC_FALL) * 1e-12f);
    EXPECT_GT(out.max_rise, 1e-15f);
    EXPECT_LT(out.max_rise, 1e-13f);
}

// Slews (ns) and loads (farads) are kept per corner, given and returned
// maximum first and stored minimum first; a client PI model on the output
// net changes what its driver sees in that corner only, and so do scalings.
TEST_F(DcalcNetlistRealFiles, SlewsLoadsPiModelsAndScalingsPerCorner) {
    EXPECT_TRUE(m_netlist->set_input_slew(id("req_val"), TDB_SLEW{0.2f, 0.3f, 0.1f, 0.05f}, 1));
    TDB_SLEW slew;
    EXPECT_TRUE(m_netlist->get_output_slew(id("req_val"), slew, 1));
    EXPECT_EQ(slew.max_rise, 0.2f);
    EXPECT_EQ(slew.max_fall, 0.3f);
    EXPECT_EQ(slew.min_rise, 0.1f);
    EXPECT_EQ(slew.min_fall, 0.05f);
    DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> kept;
    ASSERT_TRUE(m_netlist->get_input_transition_times(id("req_val"), kept, 1));
    EXPECT_EQ(kept[0], 0.1f);
    EXPECT_EQ(kept[1], 0.05f);
    EXPECT_EQ(kept[2], 0.2f);
    EXPECT_EQ(kept[3], 0.3f);
    EXPECT_FALSE(m_netlist->get_input_transition_times(id("req_val"), kept, 0));

    m_netlist->set_output_cap(id("resp_val"), TDB_CAP{1e-12f, 2e-12f, 3e-12f, 4e-12f}, 1);
    TDB_CAP load;
    ASSERT_TRUE(m_netlist->get_output_cap(id("resp_val"), load, 1));
    EXPECT_FLOAT_EQ(load.max_rise, 1e-12f);
    EXPECT_FLOAT_EQ(load.max_fall, 2e-12f);
    EXPECT_FLOAT_EQ(load.min_rise, 3e-12f);
    EXPECT_FLOAT_EQ(load.min_fall, 4e-12f);
    const CAP& stored = m_netlist->m_corners[1].m_output_caps.find(id("resp_val").get_int_data())->second;
    const float pf[] = {3.0f, 4.0f, 1.0f, 2.0f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(stored[i], pf[i], 1e-6f) << i;
    EXPECT_FALSE(m_netlist->get_output_cap(id("resp_val"), load, 0));

    const CAP plain = ceff("_285_/X", 0);
    m_netlist->set_output_pi_model(id("resp_val"), KSPC_PI_MODEL_PAIR{{0.0f, 5e-13f, 0.0f}, {0.0f, 5e-13f, 0.0f}}, 0);
    EXPECT_EQ(m_netlist->m_corners[0].m_output_pi_models.size(), 1u);
    EXPECT_TRUE(m_netlist->m_corners[1].m_output_pi_models.empty());
    const CAP with_pi = ceff("_285_/X", 0);
    EXPECT_GT(with_pi.get(DCALC_MAX, DCALC_RISE), plain.get(DCALC_MAX, DCALC_RISE) + 0.1f);

    // A molecule scaling given for one inverter holds for every instance of
    // its cell, in its corner only.
    const auto instance = [](const char* name) {
        return DCALC_INSTANCE_ID(model().get_instance_name_db().get_id(std::string("gcd/") + name));
    };
    m_netlist->add_timing_molecule_tco_scaling(instance("_205_"), "tco", 2e-12f, 1e-12f, 3e-12f, 1e-12f, true, 1);
    EXPECT_TRUE(m_netlist->has_molecule_scalings_for_instance(instance("_208_"), 1));
    EXPECT_FALSE(m_netlist->has_molecule_scalings_for_instance(instance("_208_"), 0));
    EXPECT_FALSE(m_netlist->has_molecule_scalings_for_instance(instance("_285_"), 1));
}
