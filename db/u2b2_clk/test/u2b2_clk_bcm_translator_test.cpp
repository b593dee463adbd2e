// The clock BCM tables and translator over a small routed clock tree:
//
//   block A (kind 1853, composite at (0, 0, 5)) holds block B (kind 1850,
//   z 6, instance name "MUX_BLK"). Elements of kind 318 in tile (0, 0):
//   e0 "clk_in" (A's input), e1 "CLKIN2" and e5 "CLKIN0" (B's inputs), e2
//   "mux" (B's 2:1 element, fed by e1 and e5), e3 "out" (B's output), e4
//   "clk_out" (A's output); graph-1 edges e0 -> e1 -> e2 -> e3 -> e4 and
//   e5 -> e2. The routing runs source -> e0 -> e1 -> e2 -> e3 -> e4.
//   The model: "top" (top_t) with children "mux_blk" (ce_cc_clkmux41, with
//   child "stage") and "other".
#include "db/u2b2_clk/clk_bcm_translator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/u2b2_clk/clk_bcm_settings_config.h"
#include "db/u2b2_clk/test/u2b2_clk_jd_fixture.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"

namespace {

using namespace u2b2_clk_test;
namespace B = U2B2_CLK_SYMBOLS::BCM;
constexpr const char* k_unit = "db/u2b2_clk/clk_bcm_translator";

TEST(U2B2ClkBcmSettings, MuxAndPowerTables) {
    CLK_BCM_SETTINGS_CONFIG::MUX_INPUT_TO_BCM_SETTINGS_MAP map;
    map.mux_select_attribute[bcm_sym("other_mux")] = bcm_sym("pick");
    map.input_to_mux_select_settings[B::ce_cc_clkmux41]["CLKIN7"] = bcm_sym("CLKIN7");
    CLK_BCM_SETTINGS_CONFIG::populate_bcm_settings(map);
    EXPECT_EQ(map.mux_select_attribute.size(), 6u);
    EXPECT_EQ(map.mux_select_attribute.at(bcm_sym("other_mux")), bcm_sym("pick"));
    for (const KSYM type : {B::ce_cc_bcmmux21, B::ce_cc_clkmux41, B::ce_cc_clkmux41_low, B::ce_cc_clkmux51,
                            B::ce_cc_clkmux41_2beadval_8dg}) {
        SCOPED_TRACE(type.cname());
        EXPECT_EQ(map.mux_select_attribute.at(type), B::sel);
        const auto& inputs = map.input_to_mux_select_settings.at(type);
        for (const auto& [name, value] : inputs) {
            if (name != "CLKIN7") {
                EXPECT_STREQ(value.cname(), name.c_str());
            }
        }
        EXPECT_EQ(inputs.size(), type == B::ce_cc_bcmmux21 ? 2u : type == B::ce_cc_clkmux41 ? 5u : 4u);
        EXPECT_EQ(inputs.count("CLKIN4"), 0u);
        EXPECT_EQ(inputs.count("clkin0"), 0u);
    }
    std::vector<CLK_BCM_SETTINGS_CONFIG::BCM_POWER_SETTING> power;
    CLK_BCM_SETTINGS_CONFIG::populate_power_settings(power);
    CLK_BCM_SETTINGS_CONFIG::populate_power_settings(power);
    ASSERT_EQ(power.size(), 8u);
    const KSYM expected[4][3] = {{B::powerdown_mode, bcm_sym("FALSE"), bcm_sym("TRUE")},
                                 {B::powermode_dc, B::POWERUP, B::POWERDOWN},
                                 {B::powermode_ac_clock, B::POWERCLOCK, B::POWERCLOCK},
                                 {B::powermode_ac_data, B::POWERDATA, B::POWERDATA}};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(power[i].attribute.get_symbol(), expected[i % 4][0]);
        EXPECT_EQ(power[i].power_up_value.get_symbol(), expected[i % 4][1]);
        EXPECT_EQ(power[i].power_down_value.get_symbol(), expected[i % 4][2]);
    }
}

struct TREE {
    static constexpr auto k_kind = static_cast<DEV_ELEMENT_ENUM>(318);

    static DYGR_DIE_PARAMS params() {
        DYGR_DIE_PARAMS p;
        DYGR_COMPOSITE_BLOCK a;
        a.m_kind = static_cast<DEV_ELEMENT_ENUM>(1853);
        a.m_z = 5;
        a.m_sub_blocks = 1;
        a.m_sub_block_kind = static_cast<DEV_ELEMENT_ENUM>(1850);
        p.m_composite_blocks.push_back(a);
        for (int i = 0; i < 7; ++i) p.m_test_elements.push_back({k_kind, 0, 0, i});
        p.m_test_edges = {{0, 1, false, DYGR_GRAPH_TYPE_BLC}, {3, 4, false, DYGR_GRAPH_TYPE_BLC}};
        auto ta = std::make_shared<DYGR_BLOCK_TEMPLATE>();
        ta->m_block_kind = a.m_kind;
        ta->m_ports = {{"clk_in", BLC_PORT_TYPE_IN, k_kind, 0, true},
                       {"clk_out", BLC_PORT_TYPE_OUT, k_kind, 4, true},
                       {"atom_out", BLC_PORT_TYPE_OUT, k_kind, 6, true}};
        auto tb = std::make_shared<DYGR_BLOCK_TEMPLATE>();
        tb->m_block_kind = a.m_sub_block_kind;
        tb->m_ports = {{"CLKIN2", BLC_PORT_TYPE_IN, k_kind, 1, false},
                       {"CLKIN0", BLC_PORT_TYPE_IN, k_kind, 5, false},
                       {"mux", static_cast<BLC_PORT_TYPE>(3), k_kind, 2, false},
                       {"out", BLC_PORT_TYPE_OUT, k_kind, 3, false}};
        tb->m_edges = {{0, 2}, {1, 2}, {2, 3}};
        p.m_block_instances = {{ta, 0}, {tb, 1}};  // A is block 0 (no logic cells before it), B block 1
        p.m_lcells_per_tile = 0;
        return p;
    }

    TREE() : m_dygr(params()) {
        place()->set_subblock_instance_name(1, "MUX_BLK");
        DBCM_DEVICE_BUILDER b;
        const BCM_SYMBOL top_t(bcm_sym("top_t")), mux_t(B::ce_cc_clkmux41), stage_t(bcm_sym("stage_t"));
        m_top = b.add_node(-1, top_t, BCM_SYMBOL(bcm_sym("top")));
        m_mux = b.add_node(m_top, mux_t, BCM_SYMBOL(bcm_sym("mux_blk")));
        m_stage = b.add_node(m_mux, stage_t, BCM_SYMBOL(bcm_sym("stage")));
        m_other = b.add_node(m_top, stage_t, BCM_SYMBOL(bcm_sym("other")));
        for (const BCM_SYMBOL t : {top_t, mux_t, stage_t}) {
            b.add_custom_attribute(t, B::powerdown_mode, {BCM_SYMBOL(bcm_sym("TRUE")), BCM_SYMBOL(bcm_sym("FALSE"))},
                                   BCM_SYMBOL(bcm_sym("TRUE")));
            b.add_custom_attribute(t, B::powermode_dc, {BCM_SYMBOL(B::POWERUP), BCM_SYMBOL(B::POWERDOWN)},
                                   BCM_SYMBOL(B::POWERDOWN));
        }
        b.add_custom_attribute(top_t, B::powermode_ac_clock, {BCM_SYMBOL(B::POWERCLOCK)}, BCM_SYMBOL(B::POWERCLOCK));
        b.add_custom_attribute(
            mux_t, B::sel, {BCM_SYMBOL(B::CLKIN0), BCM_SYMBOL(B::CLKIN1), BCM_SYMBOL(B::CLKIN2), BCM_SYMBOL(B::CLKIN3)},
            BCM_SYMBOL(B::CLKIN0));
        m_device = b.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
        const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
        int parent = m_routing.insert_source(1, port, 0);
        for (int i = 0; i < 5; ++i) {
            parent = m_routing.append_child(parent, static_cast<int>(i));
            m_nodes.push_back(parent);
        }
        CLK_BCM_SETTINGS_CONFIG::populate_bcm_settings(m_muxes);
        CLK_BCM_SETTINGS_CONFIG::populate_power_settings(m_power);
        route()->set_blc_element(gid(0), true);
        route()->set_blc_element(gid(4), true);
    }
    DYGR_ROUTE_INFO* route() { return m_dygr.get_die().get_route_info(); }
    DYGR_PLACE_INFO* place() { return const_cast<DYGR_PLACE_INFO*>(m_dygr.get_die().get_place_info()); }
    static DEV_GLOBAL_ID gid(int i) { return dygr_make_gid_from_router_id(i); }
    void walk(const std::vector<int>& roots, const std::unordered_set<unsigned>& skip = {},
              const std::unordered_map<unsigned, unsigned>& atoms = {}) {
        DBCM_INSTANCE top = m_chip->get_instance(m_top);
        const CLK_BCM_TRANSLATOR::VIEW view(
            m_routing, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED{CDB_RE_ROUTING::get_dygr_route_info(), 1});
        CLK_BCM_TRANSLATOR::translate_muxes(&m_config, m_chip.get(), view, roots, top, skip, m_muxes, m_power, atoms,
                                            m_cache, route(), place());
    }
    // An atom in block A whose output reaches e6 ("atom_out"), routed on its
    // own tree; returns the atoms-by-block map.
    std::unordered_map<unsigned, unsigned> add_atom() {
        auto* atom = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        m_atoms.add_node(atom);
        CDB_ATOM_OTERM* out = atom->create_output_term(k_outclk);
        atom->set_output_term_by_type(out, k_outclk, 0);
        route()->set_oport_gid(0, k_outclk, 0, gid(6));
        const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
        m_cache->add(gid(6), m_routing.append_child(m_routing.insert_source(2, port, 0), 6));
        m_config.set_netlist_abstraction(&m_abstraction);
        return {{0u, static_cast<unsigned>(atom->get_id())}};
    }
    KSYM get(std::int32_t id, KSYM name) { return m_chip->get_instance(id).get_symbol(name); }

    DYGR_SCOPED_DEVICE m_dygr;
    std::unique_ptr<DBCM_DEVICE> m_device;
    std::unique_ptr<DBCM_CHIP> m_chip;
    std::int32_t m_top = -1, m_mux = -1, m_stage = -1, m_other = -1;
    CDB_RE_ROUTING m_routing;
    std::vector<int> m_nodes;  // e0 .. e4
    CDB_ATOM_NETLIST m_atoms;
    U2B2_NETLIST::CDB_NETLIST_ABSTRACTION m_abstraction{&m_atoms};
    std::shared_ptr<U2B2_RE_TO_TREE_ID_CACHE> m_cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
    U2B2_CONFIG m_config;
    CLK_BCM_SETTINGS_CONFIG::MUX_INPUT_TO_BCM_SETTINGS_MAP m_muxes;
    std::vector<CLK_BCM_SETTINGS_CONFIG::BCM_POWER_SETTING> m_power;
};

// The walk enters B's instance at e1, sets the mux from the port that
// drives it and powers it and everything below up, leaves at e3; "other"
// is never reached. A root given twice is walked once.
TEST(U2B2ClkBcmTranslator, WalkSetsTheMuxAndPowersWhatItEnters) {
    TREE t;
    t.walk({});
    EXPECT_TRUE(t.get(t.m_top, B::powerdown_mode).is_null());
    t.walk({t.m_nodes[0], t.m_nodes[0]});
    EXPECT_EQ(t.get(t.m_mux, B::sel), B::CLKIN2);
    EXPECT_EQ(t.get(t.m_top, B::powerdown_mode), bcm_sym("FALSE"));
    EXPECT_EQ(t.get(t.m_top, B::powermode_dc), B::POWERUP);
    EXPECT_EQ(t.get(t.m_top, B::powermode_ac_clock), B::POWERCLOCK);
    EXPECT_EQ(t.get(t.m_mux, B::powermode_dc), B::POWERUP);
    EXPECT_EQ(t.get(t.m_stage, B::powermode_dc), B::POWERUP);
    EXPECT_TRUE(t.get(t.m_other, B::powermode_dc).is_null());
}

// An element is walked once, at its first arrival: a second routing tree
// source -> e5 -> e2 reaches the mux through CLKIN0 before the first tree's
// e1 -> e2 arrives, and that later arrival of e2 is passed over.
TEST(U2B2ClkBcmTranslator, ElementReachedTwiceIsWalkedAtItsFirstArrival) {
    TREE t;
    const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
    const int e5 = t.m_routing.append_child(t.m_routing.insert_source(3, port, 0), 5);
    t.m_routing.append_child(e5, 2);
    t.walk({t.m_nodes[0], e5});
    EXPECT_EQ(t.get(t.m_mux, B::sel), B::CLKIN0);
    EXPECT_EQ(t.get(t.m_stage, B::powermode_dc), B::POWERUP);
}

TEST(U2B2ClkBcmTranslator, SkippedMuxAndUnmatchedBlockName) {
    {
        SCOPED_TRACE("skip set");
        TREE t;
        t.walk({t.m_nodes[0]}, {static_cast<unsigned>(TREE::gid(2))});
        EXPECT_TRUE(t.get(t.m_mux, B::sel).is_null());
        EXPECT_EQ(t.get(t.m_mux, B::powermode_dc), B::POWERUP);  // entered at e1
        EXPECT_TRUE(t.get(t.m_stage, B::powermode_dc).is_null());
    }
    {
        SCOPED_TRACE("block name without an instance: a level is counted, then left again");
        TREE t;
        t.place()->set_subblock_instance_name(1, "elsewhere");
        t.walk({t.m_nodes[0]}, {static_cast<unsigned>(TREE::gid(2))});
        EXPECT_EQ(t.get(t.m_top, B::powermode_dc), B::POWERUP);
        EXPECT_TRUE(t.get(t.m_mux, B::powermode_dc).is_null());
    }
    {
        SCOPED_TRACE("leaving the top instance");
        TREE t;
        t.route()->set_blc_element(TREE::gid(4), false);
        MSG_EXPECT_INTERNAL_ERROR_IN(t.walk({t.m_nodes[0]}), "U2B2_CLK", "curr_bcm_info.second.is_valid()", k_unit);
    }
    {
        SCOPED_TRACE("a root at the mux selects by its own port, in the top instance, which is no mux type");
        TREE t;
        MSG_EXPECT_INTERNAL_ERROR_IN(t.walk({t.m_nodes[2]}), "U2B2_CLK",
                                     "itr_mux_select != bcm_settings_map.mux_select_attribute.end()", k_unit);
    }
    {
        SCOPED_TRACE("a mux reached from a port the table does not list");
        TREE t;
        CLK_BCM_SETTINGS_CONFIG::MUX_INPUT_TO_BCM_SETTINGS_MAP few;
        few.mux_select_attribute[B::ce_cc_clkmux41] = B::sel;
        few.input_to_mux_select_settings[B::ce_cc_clkmux41]["CLKIN0"] = B::CLKIN0;
        DBCM_INSTANCE mux = t.m_chip->get_instance(t.m_mux);
        MSG_EXPECT_INTERNAL_ERROR_IN(CLK_BCM_TRANSLATOR::configure_mux(mux, TREE::gid(1), few, t.route()), "U2B2_CLK",
                                     "in_to_setting_itr != input_to_attribute_value_map.end()", k_unit);
        CLK_BCM_TRANSLATOR::configure_mux(mux, TREE::gid(5), few, t.route());
        EXPECT_EQ(t.get(t.m_mux, B::sel), B::CLKIN0);
    }
}

// At the leaf e4 in block A, which holds an atom, the walk goes on from the
// routing of the atom's output e6: leaving the block there moves the
// instance up before the node is queued, so from the top instance it stops;
// an element of the block itself changes nothing and the walk ends.
TEST(U2B2ClkBcmTranslator, WalkCrossesAnAtomsOutputs) {
    {
        TREE t;
        const auto atoms = t.add_atom();
        MSG_EXPECT_INTERNAL_ERROR_IN(t.walk({t.m_nodes[0]}, {}, atoms), "U2B2_CLK", "bcm_info.second.is_valid()",
                                     k_unit);
    }
    TREE t;
    const auto atoms = t.add_atom();
    t.route()->set_blc_element(TREE::gid(6), true);
    t.walk({t.m_nodes[0]}, {}, atoms);
    EXPECT_EQ(t.get(t.m_mux, B::sel), B::CLKIN2);
    t.m_config.set_netlist_abstraction(nullptr);
}

// The power pass keeps present values and gives the AC modes one value
// either way; the default pass fills what is open; the pairs of interest
// follow the child blocks whose names are instances.
TEST(U2B2ClkBcmTranslator, PowerDefaultsAndPairs) {
    TREE t;
    DBCM_INSTANCE top = t.m_chip->get_instance(t.m_top);
    DBCM_INSTANCE stage = t.m_chip->get_instance(t.m_stage);
    stage.set_symbol(B::powermode_dc, B::POWERUP);
    CLK_BCM_TRANSLATOR::set_power_settings_for_bcms(top, t.m_power, false);
    EXPECT_EQ(t.get(t.m_top, B::powerdown_mode), bcm_sym("TRUE"));
    EXPECT_EQ(t.get(t.m_top, B::powermode_dc), B::POWERDOWN);
    EXPECT_EQ(t.get(t.m_top, B::powermode_ac_clock), B::POWERCLOCK);
    EXPECT_EQ(t.get(t.m_stage, B::powermode_dc), B::POWERUP);
    EXPECT_EQ(t.get(t.m_other, B::powermode_dc), B::POWERDOWN);
    MSG_EXPECT_INTERNAL_ERROR_IN(
        {
            DBCM_INSTANCE none;
            CLK_BCM_TRANSLATOR::set_bcm_power(none, t.m_power, true);
        },
        "U2B2_CLK", "intent", k_unit);
    CLK_BCM_TRANSLATOR::initialize_bcm_settings(top, false);
    EXPECT_EQ(t.get(t.m_mux, B::sel), B::CLKIN0);
    EXPECT_EQ(t.get(t.m_stage, B::powermode_dc), B::POWERUP);

    CLK_BCM_TRANSLATOR::PAIRS pairs;
    const auto a = static_cast<DEV_ELEMENT_ENUM>(1853), b = static_cast<DEV_ELEMENT_ENUM>(1850);
    CLK_BCM_TRANSLATOR::get_blc_bcm_pairs_of_interests(pairs, 0, top, {}, t.place()->get_place_hierarchy(), t.place());
    EXPECT_TRUE(pairs.empty());
    CLK_BCM_TRANSLATOR::get_blc_bcm_pairs_of_interests(pairs, 0, top, {a, b}, t.place()->get_place_hierarchy(),
                                                       t.place());
    ASSERT_EQ(pairs.at(a).size(), 1u);
    ASSERT_EQ(pairs.at(b).size(), 1u);
    EXPECT_EQ(pairs.at(b)[0].first, 1u);
    EXPECT_EQ(pairs.at(b)[0].second.get_id(), t.m_mux);
}

}  // namespace
