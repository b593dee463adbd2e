// Construction of the timing netlist: corners, version, configurations, the
// switches its family and traits fix, and what it frees.
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"

#include <gtest/gtest.h>

#include <memory>

#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"
#include "ddb/dcalc/test/dcalc_wired_model.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// A modifier that counts its destructions.
struct COUNTED_MODIFIER : DCALC_TIMING_MODIFIER {
    explicit COUNTED_MODIFIER(int* deleted) : m_deleted(deleted) {}
    ~COUNTED_MODIFIER() override { ++*m_deleted; }
    int* m_deleted;
};

}  // namespace

TEST(DcalcNetlistConstruction, CornersVersionAndConfigurations) {
    DCALC_NETLIST_FIXTURE f(3);
    const DCALC_TIMING_NETLIST_IMPL bare(DCALC_TIMING_MODULES_INTERFACE(f.model.get(), VERSION_HSSI_MV));
    EXPECT_EQ(bare.ncorners(), 0);
    EXPECT_EQ(bare.m_version, VERSION_HSSI_MV);
    EXPECT_EQ(bare.m_instance_configs.size(), static_cast<std::size_t>(f.model->get_num_instances()));
    EXPECT_STREQ(bare.get_uid(), "");
    EXPECT_TRUE(bare.common_model_is_shared());

    // From a corner without its database pair: one corner, the default version.
    DCALC_TIMING_NETLIST_IMPL netlist(f.corner_models[0].get(), nullptr);
    EXPECT_EQ(netlist.ncorners(), 1);
    EXPECT_EQ(netlist.m_version, VERSION_DEFAULT);
    EXPECT_EQ(netlist.m_corners[0].m_corner, nullptr);
    EXPECT_EQ(netlist.get_modifiers(0), nullptr);
    for (int c = 1; c < 3; ++c) netlist.append_corner(f.corner_models[c].get(), nullptr);
    EXPECT_EQ(netlist.m_corners.size(), 3u);
    EXPECT_EQ(netlist.m_modifiers.size(), 3u);
    EXPECT_EQ(netlist.m_corners[2].m_per_corner_modules, f.corner_models[2].get());
    netlist.set_uid("block_7");
    EXPECT_STREQ(netlist.get_uid(), "block_7");

    // With a database corner: its version and modifiers.
    const std::unique_ptr<DCALC_TIMING_DATABASE> db = dcalc_pdb_test::make_timing_database();
    const DCALC_TIMING_NETLIST_IMPL::CORNER_PAIR& corner = *db->m_corners.begin();
    const DCALC_TIMING_NETLIST_IMPL with_corner(f.corner_models[0].get(), &corner);
    EXPECT_EQ(static_cast<int>(with_corner.m_version), corner.first.m_version);
    EXPECT_EQ(with_corner.get_modifiers(0), corner.second.m_modifiers);

    // A per-corner model of another common model is not refused, only told.
    DCALC_PER_CORNER_TIMING_MODULES foreign;
    DCALC_TIMING_MODULES other;
    foreign.m_timing_modules = &other;
    netlist.append_corner(&foreign, nullptr);
    EXPECT_FALSE(netlist.common_model_is_shared());

    MSG_EXPECT_INTERNAL_ERROR_IN(DCALC_TIMING_NETLIST_IMPL{DCALC_TIMING_MODULES_INTERFACE{}}, "DCALC",
                                 "m_timing_modules != NULL", "ddb/dcalc/dcalc_bcm_timing_netlist");
}

// Wyvernel netlists (families 15 and 50) keep the three model switches and
// input-pin traversal off; other families copy the settings as they are at
// construction, jadeon (48) excepted; the IO trait drops the external-cap
// switch, the split trait forces splitting.
TEST(DcalcNetlistConstruction, FamilyAndTraitsFixTheSwitches) {
    struct CASE {
        int family;
        DCALC_TRAIT_ENUM trait;
        bool transition, uncertainty, external_cap, split;
    } const cases[] = {
        {15, DCALC_TRAIT_INVALID, false, false, false, true},  // wyvernel splits by its setting
        {50, DCALC_TRAIT_IO_48, false, false, false, true},
        {48, DCALC_TRAIT_INVALID, false, false, false, false},
        {20, DCALC_TRAIT_INVALID, true, true, true, false},
        {20, DCALC_TRAIT_IO_48, true, true, false, false},
        {20, DCALC_TRAIT_SPLIT_ARCS_AT_LOGICAL_PORTS, true, true, true, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.family);
        WIRED_MODEL m({{"in", DCALC_PIN_TYPE_INPUT, false}}, static_cast<DEV_FAMILY_ENUM>(c.family));
        if (c.trait != DCALC_TRAIT_INVALID) m.model.get_bcm_traits().add_trait(c.trait);
        DCALC_TIMING_NETLIST_IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
        EXPECT_EQ(netlist.m_is_wyvernel, c.family == 15 || c.family == 50);
        EXPECT_EQ(netlist.m_model_transition_time_effect_on_net_delay, c.transition);
        EXPECT_EQ(netlist.m_model_uncertainty_on_constraint_arcs, c.uncertainty);
        EXPECT_EQ(netlist.m_ignore_external_cap_when_internal_cap_is_found, c.external_cap);
        EXPECT_EQ(netlist.m_split_arcs_at_logical_ports, c.split);
        EXPECT_FALSE(netlist.m_capacitance_mode);
        netlist.set_disable_traversal_through_input_pins(true);
        EXPECT_EQ(netlist.m_disable_traversal_through_input_pins, !netlist.m_is_wyvernel);
        netlist.set_capacitance_mode(true);
        netlist.set_skip_source_net_delay(true);
        EXPECT_TRUE(netlist.use_total_capacitance());
        EXPECT_TRUE(netlist.m_skip_source_net_delay);
    }

    // A changed setting reaches netlists made afterwards only.
    WIRED_MODEL m({{"in", DCALC_PIN_TYPE_INPUT, false}}, static_cast<DEV_FAMILY_ENUM>(20));
    const DCALC_TIMING_NETLIST_IMPL before{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    cfg_set_value("dcalc_model_transition_time_effect_on_net_delay", "off");
    cfg_set_value("dcalc_jd_split_arcs_at_logical_ports", "on");
    cfg_refresh_all();
    const DCALC_TIMING_NETLIST_IMPL after{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    cfg_clear_value("dcalc_model_transition_time_effect_on_net_delay");
    cfg_clear_value("dcalc_jd_split_arcs_at_logical_ports");
    cfg_refresh_all();
    EXPECT_TRUE(before.model_transition_time_effect_on_net_delay());
    EXPECT_FALSE(after.model_transition_time_effect_on_net_delay());
    EXPECT_FALSE(before.m_split_arcs_at_logical_ports);
    EXPECT_TRUE(after.m_split_arcs_at_logical_ports);
}

// The netlist deletes the modifiers of its dynamic and molecule collections.
TEST(DcalcNetlistConstruction, DestructionDeletesTheModifiersItHolds) {
    DCALC_NETLIST_FIXTURE f;
    int deleted = 0;
    {
        auto netlist = f.make_netlist();
        netlist->m_modifiers[0].add_modifier(new COUNTED_MODIFIER(&deleted));
        netlist->get_molecule_modifiers(f.inst("top/u1"), 0)->add_modifier(new COUNTED_MODIFIER(&deleted));
        netlist->get_molecule_modifiers(f.inst("top/b1"), 0)->add_modifier(new COUNTED_MODIFIER(&deleted));
    }
    EXPECT_EQ(deleted, 3);
}
