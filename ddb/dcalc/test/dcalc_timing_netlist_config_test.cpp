// Instance configuration of the timing netlist: which modes settings select,
// the edge data, transitions and moded capacitances they resolve to per
// corner, lazy configuration, modes by name and the enabled-edge walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_instance_config.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using T = TAPI_TIMING_EDGE_TRANSITIONS;
const KSYM SPEED = dcalc_bcm_sym("speed");
const KSYM CTL = dcalc_bcm_sym("ctl");

// Sets speed and ctl on the instance (ctl < 0: left unset).
void configure(DCALC_TIMING_NETLIST_IMPL& netlist, DCALC_INSTANCE_ID instance, const char* speed, long long ctl) {
    ASSERT_TRUE(netlist.set_bcm_attribute(SPEED, dcalc_bcm_sym(speed), instance));
    if (ctl >= 0) {
        ASSERT_TRUE(netlist.set_bcm_attribute(CTL, static_cast<std::uint64_t>(ctl), instance));
    }
}

struct LAZY : DCALC_TIMING_NETLIST::LAZY_CONFIG_CALLBACK {
    LAZY(bool accept, const char* speed, long long ctl) : m_accept(accept), m_speed(speed), m_ctl(ctl) {}
    bool configure(DCALC_TIMING_NETLIST_IMPL& netlist, DCALC_INSTANCE_ID& instance) override {
        ++m_calls;
        // Instances the client configured itself keep their settings.
        if (m_speed && !netlist.is_configured(instance)) ::configure(netlist, instance, m_speed, m_ctl);
        return m_accept;
    }
    bool m_accept;
    const char* m_speed;
    long long m_ctl;
    int m_calls = 0;
};

}  // namespace

// Settings select modes; each selection resolves to the modes' edge data in
// every corner, and to the edges' transitions.
TEST(DcalcNetlistConfig, SettingsSelectTheModesWhoseDataEdgesGet) {
    DCALC_NETLIST_FIXTURE f(2);
    const DCALC_TIMING_EDGE_DATA* slot0[2] = {f.cell_arcs(0).get_edge_data(0), f.cell_arcs(1).get_edge_data(0)};
    const DCALC_TIMING_EDGE_DATA* slot1[2] = {f.cell_arcs(0).get_edge_data(1), f.cell_arcs(1).get_edge_data(1)};
    ASSERT_NE(slot0[0], slot0[1]);  // each corner has its own data

    struct CASE {
        const char* speed;  // nullptr: nothing set
        long long ctl;
        bool edge0, edge1;  // which edges get data
        std::uint8_t transitions0, transitions1;
    } const cases[] = {
        {nullptr, -1, true, true, T::RR, T::FR | T::RF},  // every mode
        {"fast", 0b001, true, false, T::RR, 0},           // m_fast
        {"slow", 0b010, false, true, 0, T::FR | T::RF},   // m_slow
        {"slow", 0b000, false, false, 0, 0},              // no mode: resolved, nothing enabled
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.speed ? c.speed : "unset");
        auto netlist = f.make_netlist();
        const DCALC_INSTANCE_ID u1 = f.inst("top/u1");
        if (c.speed) configure(*netlist, u1, c.speed, c.ctl);
        EXPECT_EQ(netlist->is_configured(u1), c.speed != nullptr);
        for (int corner = 0; corner < 2; ++corner) {
            EXPECT_EQ(netlist->get_edge_data(f.edge(u1, 0), corner), c.edge0 ? slot0[corner] : nullptr);
            EXPECT_EQ(netlist->get_edge_data(f.edge(u1, 1), corner), c.edge1 ? slot1[corner] : nullptr);
        }
        EXPECT_TRUE(netlist->config_of(u1).m_resolved);
        EXPECT_EQ(netlist->get_edge_transitions(f.edge(u1, 0)).get_bits(), c.transitions0);
        EXPECT_EQ(netlist->get_edge_transitions(f.edge(u1, 1)).get_bits(), c.transitions1);
        // Past the corners and the edges: no data.
        EXPECT_EQ(netlist->get_edge_data(f.edge(u1, 0), 2), nullptr);
        EXPECT_EQ(netlist->get_edge_data(f.edge(u1, 7), 0), nullptr);
    }

    auto netlist = f.make_netlist();
    // A wire edge: the shared empty edge data, rise to rise and fall to fall.
    EXPECT_EQ(netlist->get_edge_data(DCALC_TIMING_EDGE_RELATIVE_HANDLE{}, 0), &s_default_edge_data);
    EXPECT_EQ(netlist->get_edge_transitions(DCALC_TIMING_EDGE_RELATIVE_HANDLE{}).get_bits(), T::RR | T::FF);
    MSG_EXPECT_INTERNAL_ERROR_IN(netlist->get_edge_transitions(f.edge(f.inst("top/u1"), 9)), "DCALC",
                                 "has_edge_info(id)", "ddb/dcalc/dcalc_bcm_timing_netlist");
    // Attributes the module does not have are refused and change nothing.
    EXPECT_FALSE(netlist->set_bcm_attribute(dcalc_bcm_sym("unknown"), SPEED, f.inst("top/u1")));
    EXPECT_FALSE(netlist->set_bcm_attribute(CTL, SPEED, f.inst("top/u1")));  // ctl holds bit vectors
    EXPECT_FALSE(netlist->set_bcm_attribute(SPEED, SPEED, DCALC_INSTANCE_ID()));
    EXPECT_FALSE(netlist->is_configured(f.inst("top/u1")));
    EXPECT_FALSE(netlist->is_configured(DCALC_INSTANCE_ID()));
}

// The unateness and the timing type decide which transitions an edge's
// rise and fall data stand for: clocked and constraint arcs start at the
// edge the unateness names.
TEST(DcalcNetlistConfig, EdgeTransitionsByTypeAndUnateness) {
    DCALC_NETLIST_FIXTURE f;
    DCALC_TIMING_BLOCK_INFO* cell = f.cell();
    const DCALC_TIMING_PIN_ID a(cell->get_str_id("a")), z(cell->get_str_id("z"));
    struct CASE {
        CDB_UNATENESS_ENUM unateness;
        DCALC_TIMING_TYPE_ENUM type;
        std::uint8_t expected;  // with rise and fall data
    } const cases[] = {
        {CDB_POS_UNATE, DCALC_TIMING_TYPE_TCO, T::RR | T::RF},
        {CDB_NEG_UNATE, DCALC_TIMING_TYPE_TCO, T::FR | T::FF},
        {CDB_NEG_UNATE, DCALC_TIMING_TYPE_SETUP_HOLD, T::FR | T::FF},
        {CDB_POS_UNATE, DCALC_TIMING_TYPE_LOW_PULSE_WIDTH, T::RR | T::RF},
        {CDB_POS_UNATE, DCALC_TIMING_TYPE_MINIMUM_PERIOD, T::RR | T::FF},
        {CDB_NEG_UNATE, DCALC_TIMING_TYPE_TRANSPARENT_TDQ, T::FR | T::RF},
    };
    DCALC_TIMING_ARCS& arcs = cell->get_timing_arcs();
    std::vector<int> edges;
    for (const CASE& c : cases) {
        const int e = cell->add_edge({{}, a}, {{}, z}, c.unateness, c.type, false);
        arcs.get_edge_data_map().register_index(DCALC_TIMING_EDGE_ID(e), 0);
        edges.push_back(e);
    }
    arcs.get_edge_data_map().setup_mode_to_data_index_mapping(2);
    for (const DCALC_WAVEFORM_TYPE_ENUM w : {DCALC_RISE, DCALC_FALL}) {
        arcs.get_edge_data_transition(w).resize(64);
        arcs.get_edge_data_transition(w).assign(0, 63, true);
    }
    // Resolution needs the data of every slot a mode names.
    std::vector<std::int32_t>& slots = f.cell_arcs(0).m_edge_data.m_index_vec;
    if (slots.size() < 64) slots.resize(64, 0);

    auto netlist = f.make_netlist();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(netlist->get_edge_transitions(f.edge(f.inst("top/u1"), edges[i])).get_bits(), cases[i].expected) << i;
    }
}

// Modes giving different data for one edge are united into one merged
// object; modes giving the same data share the corner's object.
TEST(DcalcNetlistConfig, ModesOfOneEdgeUniteTheirData) {
    for (const bool same : {false, true}) {
        SCOPED_TRACE(same ? "same data" : "different data");
        DCALC_NETLIST_FIXTURE f;
        auto& map = f.cell()->get_timing_arcs().get_edge_data_map();
        if (same) {
            map.m_elem_to_mode_list[0].push_back({1, 0});  // slot 0 again, in mode 1
        } else {
            map.register_index(DCALC_TIMING_EDGE_ID(0), 1);  // a slot of its own
        }
        map.setup_mode_to_data_index_mapping(2);

        auto netlist = f.make_netlist();
        const DCALC_INSTANCE_ID u1 = f.inst("top/u1");
        const DCALC_TIMING_EDGE_DATA* data = netlist->get_edge_data(f.edge(u1, 0), 0);
        const DCALC_TIMING_EDGE_DATA* slot0 = f.cell_arcs(0).get_edge_data(0);
        ASSERT_NE(data, nullptr);
        const DCALC_INSTANCE_CONFIG& config = netlist->config_of(u1);
        if (same) {
            EXPECT_EQ(data, slot0);
            EXPECT_TRUE(config.m_merged_edge_data.empty());
        } else {
            const DCALC_TIMING_EDGE_DATA* slot2 = f.cell_arcs(0).get_edge_data(2);
            ASSERT_EQ(config.m_merged_edge_data.size(), 1u);
            EXPECT_EQ(data, config.m_merged_edge_data[0].get());
            // Every entry of both modes, the delay table they share once.
            for (int w = 0; w < 2; ++w) {
                for (const auto* part : {slot0, slot2}) {
                    for (const auto& entry : part->m_waveforms[w].m_delays) {
                        EXPECT_NE(std::find(data->m_waveforms[w].m_delays.begin(), data->m_waveforms[w].m_delays.end(),
                                            entry),
                                  data->m_waveforms[w].m_delays.end());
                    }
                }
            }
        }
    }
}

// A merged object takes the data of later modes into itself.
TEST(DcalcNetlistConfig, MergedDataTakesLaterModesIn) {
    DCALC_NETLIST_FIXTURE f;
    const DCALC_TIMING_EDGE_DATA* slots[3] = {f.cell_arcs(0).get_edge_data(0), f.cell_arcs(0).get_edge_data(1),
                                              f.cell_arcs(0).get_edge_data(2)};
    DCALC_INSTANCE_CONFIG config;
    const DCALC_TIMING_EDGE_DATA* current = nullptr;
    bool owned = false;
    config.union_edge_data(current, slots[0], owned);
    EXPECT_EQ(current, slots[0]);
    EXPECT_FALSE(owned);
    config.union_edge_data(current, slots[0], owned);  // equal data: nothing changes
    EXPECT_EQ(current, slots[0]);
    config.union_edge_data(current, slots[1], owned);
    ASSERT_TRUE(owned);
    const DCALC_TIMING_EDGE_DATA* merged = current;
    const std::size_t entries = merged->m_waveforms[0].m_delays.size();
    config.union_edge_data(current, slots[2], owned);
    EXPECT_EQ(current, merged);
    EXPECT_GT(merged->m_waveforms[0].m_delays.size(), entries);
    EXPECT_EQ(config.m_merged_edge_data.size(), 1u);
    config.union_edge_data(current, nullptr, owned);  // no data adds nothing
    EXPECT_EQ(current, merged);
}

// A pin with capacitances in two selected modes keeps the smaller minimum
// and the larger maximum; an invalid value never replaces a valid one.
TEST(DcalcNetlistConfig, ModedCapacitancesOfSelectedModesMerge) {
    DCALC_NETLIST_FIXTURE f;
    DCALC_PER_CORNER_TIMING_ARCS& arcs = f.cell_arcs(0);
    const float X = DCALC_TIMING_DATA_INVALID_VALUE;
    const int pin0_mode0 = arcs.m_moded_cap_map.get_index(DCALC_TIMING_PIN_ID(0), 0);
    const int pin0_mode1 = arcs.m_moded_cap_map.get_index(DCALC_TIMING_PIN_ID(0), 1);
    arcs.m_moded_cap_data[static_cast<std::size_t>(pin0_mode0)] = dcalc_pdb_test::quad(0.2f, X, 0.5f, 0.4f);
    arcs.m_moded_cap_data[static_cast<std::size_t>(pin0_mode1)] = dcalc_pdb_test::quad(0.1f, 0.3f, X, 0.6f);

    auto netlist = f.make_netlist();
    const DCALC_INSTANCE_ID u1 = f.inst("top/u1");
    netlist->configure_instance(u1);  // nothing set: both modes
    const auto& caps = netlist->config_of(u1).m_corners.at(0).m_pin_to_moded_cap;
    const auto it = caps.find(DCALC_TIMING_PIN_ID(0));
    ASSERT_NE(it, caps.end());
    const float expected[4] = {0.1f, 0.3f, 0.5f, 0.6f};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(it->second[k], expected[k]) << k;
    // Pin 1 has a capacitance in mode 0 only.
    ASSERT_TRUE(caps.contains(DCALC_TIMING_PIN_ID(1)));

    // Only m_fast selected: the mode-0 values as they are.
    auto fast = f.make_netlist();
    configure(*fast, u1, "fast", 0b001);
    fast->configure_instance(u1);
    const auto& fast_caps = fast->config_of(u1).m_corners.at(0).m_pin_to_moded_cap;
    EXPECT_EQ(fast_caps.find(DCALC_TIMING_PIN_ID(0))->second[1], X);
}

// The lazy callback is asked once per instance: declining leaves the
// instance resolved without data; accepting resolves what it configured,
// and explicit settings pick other arcs than the callback's.
TEST(DcalcNetlistConfig, LazyCallbackConfiguresOnFirstUse) {
    DCALC_NETLIST_FIXTURE f;
    const DCALC_INSTANCE_ID u1 = f.inst("top/u1"), u2 = f.inst("top/u2");
    {
        auto netlist = f.make_netlist();
        auto lazy = std::make_shared<LAZY>(false, nullptr, -1);
        netlist->set_lazy_configuration_callback(lazy);
        EXPECT_EQ(netlist->get_edge_data(f.edge(u1, 0), 0), nullptr);
        EXPECT_EQ(netlist->get_edge_data(f.edge(u1, 1), 0), nullptr);
        EXPECT_EQ(lazy->m_calls, 1);
        EXPECT_TRUE(netlist->config_of(u1).m_resolved);
        MSG_EXPECT_INTERNAL_ERROR_IN(netlist->set_lazy_configuration_callback(lazy), "DCALC", "!m_lazy_config_callback",
                                     "ddb/dcalc/dcalc_bcm_timing_netlist");
    }
    auto netlist = f.make_netlist();
    auto lazy = std::make_shared<LAZY>(true, "slow", 0b010);
    netlist->set_lazy_configuration_callback(lazy);
    configure(*netlist, u2, "fast", 0b001);                        // explicit: m_fast
    EXPECT_EQ(netlist->get_edge_data(f.edge(u1, 0), 0), nullptr);  // the callback chose m_slow
    EXPECT_EQ(netlist->get_edge_data(f.edge(u1, 1), 0), f.cell_arcs(0).get_edge_data(1));
    EXPECT_EQ(netlist->get_edge_data(f.edge(u2, 0), 0), f.cell_arcs(0).get_edge_data(0));
    EXPECT_EQ(netlist->get_bcm_attribute(SPEED, u1), dcalc_bcm_sym("slow"));
    EXPECT_EQ(netlist->get_bcm_attribute(SPEED, u2), dcalc_bcm_sym("fast"));
    EXPECT_EQ(lazy->m_calls, 2);
    // Resolving u1 resolved its parent; the sibling b1 stays unresolved.
    EXPECT_TRUE(netlist->config_of(f.inst("top")).m_resolved);
    EXPECT_FALSE(netlist->config_of(f.inst("top/b1")).m_resolved);
}

// Setting by mode name: the mode's conditions, a "lut_mask" text read as a
// binary number with X taken as 0; a condition that cannot be set makes the
// result false.
TEST(DcalcNetlistConfig, SetModeSetsTheModesConditions) {
    DCALC_NETLIST_FIXTURE f;
    DCALC_TIMING_ARCS& arcs = f.cell()->get_timing_arcs();
    arcs.register_attribute_settings("m_lut", {"speed/lut", "lut_mask/(b0&!b1)"});
    arcs.register_attribute_settings("m_any", {});
    const DCALC_INSTANCE_ID u1 = f.inst("top/u1");
    auto netlist = f.make_netlist();
    EXPECT_TRUE(netlist->set_mode("m_lut", u1));
    EXPECT_EQ(netlist->get_bcm_attribute(SPEED, u1), dcalc_bcm_sym("lut"));
    std::vector<std::pair<KSYM, std::uint64_t>> bits;
    netlist->get_bitvec_attribute_values(u1, bits);
    ASSERT_EQ(bits.size(), 1u);
    EXPECT_EQ(bits[0], std::make_pair(dcalc_bcm_sym("lut_mask"), std::uint64_t{1}));
    std::string mode;
    ASSERT_TRUE(netlist->get_mode_name_for_instance(u1, mode));
    EXPECT_EQ(mode, "m_lut,m_any");  // a mode without conditions always matches

    // m_fast's ctl is a bit-vector condition, which only "lut_mask" sets.
    auto other = f.make_netlist();
    EXPECT_FALSE(other->set_mode("m_fast", u1));
    EXPECT_EQ(other->get_bcm_attribute(SPEED, u1), dcalc_bcm_sym("fast"));
    EXPECT_TRUE(other->set_mode("m_any", u1));  // no conditions

    std::vector<std::string> modes;
    netlist->get_mode_list("top/u1", modes);
    std::sort(modes.begin(), modes.end());
    EXPECT_EQ(modes, (std::vector<std::string>{"m_any", "m_fast", "m_lut", "m_slow"}));
    try {
        netlist->get_mode_list("top/nowhere", modes);
        ADD_FAILURE() << "no failure for an unknown instance";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Could not find attribute instance: top/nowhere");
    }
}

// A library of sub-blocks (a module that maps attributes to sub-modules)
// passes a setting to every instance below it that has the attribute, and
// keeps none itself; other modules take only their own attributes.
TEST(DcalcNetlistConfig, AttributesOfSubBlocksGoToTheSubInstances) {
    DCALC_NETLIST_FIXTURE f;
    auto netlist = f.make_netlist();
    EXPECT_FALSE(netlist->set_bcm_attribute(SPEED, dcalc_bcm_sym("fast"), f.inst("top")))
        << "a plain module without the attribute";
    EXPECT_TRUE(netlist->get_bcm_attribute(SPEED, f.inst("top/u1")).is_null());

    f.model->get_module_info("top")->get_attribute_to_sub_module_set()["speed"].insert(
        f.cell()->get_id().get_int_data());
    EXPECT_TRUE(netlist->set_bcm_attribute(SPEED, dcalc_bcm_sym("fast"), f.inst("top")));
    EXPECT_EQ(netlist->get_bcm_attribute(SPEED, f.inst("top/u1")), dcalc_bcm_sym("fast"));
    EXPECT_EQ(netlist->get_bcm_attribute(SPEED, f.inst("top/u2")), dcalc_bcm_sym("fast"));
    EXPECT_TRUE(netlist->set_bcm_attribute(CTL, std::uint64_t{5}, f.inst("top")));
    EXPECT_TRUE(netlist->config_of(f.inst("top")).m_symbol_settings.empty()) << "nothing kept on the library";
    EXPECT_FALSE(netlist->is_configured(f.inst("top/b1")));
    EXPECT_FALSE(netlist->set_bcm_attribute(dcalc_bcm_sym("unknown"), SPEED, f.inst("top")));
}

// The walk over enabled edges: wire edges always, cell edges only when the
// instance's configuration enables them (resolving it on the way).
TEST(DcalcNetlistConfig, ModedEdgeIteratorSkipsDisabledEdges) {
    DCALC_NETLIST_FIXTURE f;
    auto walk = [&](const DCALC_TIMING_NETLIST_IMPL& netlist, const char* pin, bool fanin) {
        std::vector<int> seen;
        for (DCALC_MODED_EDGE_ITERATOR it(*f.model->get_pin_instance(f.pin(pin)), &netlist, fanin); !it.at_end();
             ++it) {
            seen.push_back(it.get_pin_id().get_int_data());
        }
        return seen;
    };
    auto fast = f.make_netlist();
    configure(*fast, f.inst("top/u1"), "fast", 0b001);
    EXPECT_EQ(walk(*fast, "top/u1/z", true), std::vector<int>{f.pin_id("top/u1/a")});
    EXPECT_EQ(walk(*fast, "top/u1/a", true), std::vector<int>{f.pin_id("top/in")});
    EXPECT_EQ(walk(*fast, "top/u1/a", false), std::vector<int>{f.pin_id("top/u1/z")});
    EXPECT_TRUE(fast->config_of(f.inst("top/u1")).m_resolved);

    auto slow = f.make_netlist();
    configure(*slow, f.inst("top/u1"), "slow", 0b010);
    EXPECT_EQ(walk(*slow, "top/u1/z", true), std::vector<int>{f.pin_id("top/u1/b")});
    EXPECT_TRUE(walk(*slow, "top/u1/a", false).empty());
    EXPECT_EQ(walk(*slow, "top/u1/z", false), std::vector<int>{f.pin_id("top/out")});
}
