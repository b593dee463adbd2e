// The WV dynamic clock mux walk: the line and tristate setters, the clock
// atoms the walk meets, the classification of the block's edges, the
// regional merge table and the clock buffers whose output drives nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/u2b2_clk/test/u2b2_clk_wv_fixture.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace u2b2_clk_wv_test;
constexpr const char* k_unit = "db/u2b2_clk/clk_wv_dcm_config_creator_module";
constexpr auto k_enable = static_cast<DB_INPUT_PORT_TYPE>(8);
constexpr auto k_select = static_cast<DB_INPUT_PORT_TYPE>(274);
constexpr auto k_burst_enable = static_cast<DB_INPUT_PORT_TYPE>(3612);
constexpr auto k_burst_count = static_cast<DB_INPUT_PORT_TYPE>(3613);
constexpr auto k_clock_out = static_cast<DB_OUTPUT_PORT_TYPE>(22);
constexpr auto k_sync_enable = static_cast<DB_OUTPUT_PORT_TYPE>(378);

// One expected setting: child, attribute, value.
struct SETTING {
    const char* m_child;
    const char* m_attribute;
    const char* m_value;
};

// Checks the listed settings and does not notice further ones. A test that must rule out extras
// compares settings_below with the expected number as well.
void expect_settings(WV_FIXTURE& f, U2B2_CONFIG* c, const std::vector<SETTING>& expected) {
    for (const SETTING& s : expected) {
        EXPECT_EQ(f.setting(c, s.m_child, s.m_attribute), dcm(s.m_value)) << s.m_child << "." << s.m_attribute;
    }
}

// The names that the walker recorded for `port`.
std::set<std::string> mapped(U2B2_CONFIG* c, const U2B2_ATOM_PORT& port) {
    // The walker is made when the configuration is populated, so this must not be called before
    // that: it would go through a null pointer. A port without an entry gives the empty set, which
    // the tests use to say that nothing was mapped.
    const U2B2_TOP_LEVEL_PORT_MAP& map = c->get_blc_walker()->get_top_level_port_map(c->get_instance_id());
    const auto it = map.find(port);
    return it == map.end() ? std::set<std::string>() : it->second;
}

TEST(U2b2ClkWvDcmSettings, LineSettersActOnTheirTilesLinesOnly) {
    // Whether a bottom tile lies below or above the data register row decides which way its global
    // lines leave it, so bot at row 1 and high at row 3 stand on either side.
    WV_FIXTURE f(8, 224, {{1357, 2}});  // the data register at row 2
    f.add_block("cc_dcm_io_t", "top");
    f.add_block("cc_dcm_io_m_1", "mid");
    f.add_block("cc_dcm_h_b_0", "bot", 1);    // below the data register
    f.add_block("cc_dcm_io_b_1", "high", 3);  // above it
    f.add_block("dr_dist_clk_mux", "dr");
    f.build();
    U2B2_WV_DCM_CONFIG_CREATOR_MODULE& m = *f.m_creator;
    struct CASE {
        const char* block;
        int setter;  // 0 gclk pre-tristate, 1 rclk pre-tristate, 2 bottom gclk line, 3 rclk up, 4 rclk down
        unsigned index;
        // For setters 0 to 2, true lets the line through and false leaves it tristated. Setters 3
        // and 4 take no flag and ignore this field.
        bool flag;
        std::vector<SETTING> expected;  // empty: nothing set
    } const cases[] = {
        {"top", 0, 9, true, {}},
        {"top", 0, 3, true, {{"gmux3", "att_gclktri_pre", "GCLK"}}},
        {"bot", 0, 9, true, {{"gmux9", "att_gclktri_pre", "GCLK"}}},
        {"mid", 0, 4, false, {{"gmux4", "att_gclktri_pre", "TRISTATE"}}},
        {"mid", 0, 8, false, {}},
        {"dr", 0, 11, true, {{"gmux11", "att_gclktri_pre", "GCLK"}}},  // no tile: every line
        {"top", 1, 2, true, {{"rmux2", "att_rclktri_pre", "RCLK"}}},
        {"top", 1, 3, true, {}},
        {"mid", 1, 5, false, {{"rmux5", "att_rclktri_pre", "TRISTATE"}}},
        {"bot", 1, 6, true, {{"rmux6", "att_rclktri_pre", "RCLK"}}},
        {"bot",
         2,
         9,
         true,
         {{"finaltristate", "att_gclktri9_final_up", "GCLK9A_UP"},
          {"finaltristate", "att_gclktri9_final_dn", "TRI9_DN"}}},
        {"high",
         2,
         9,
         true,
         {{"finaltristate", "att_gclktri9_final_up", "TRI9_UP"},
          {"finaltristate", "att_gclktri9_final_dn", "GCLK9A_DN"}}},
        {"bot",
         2,
         3,
         true,
         {{"finaltristate", "att_gclktri3_final_up", "GCLK3_UP"},
          {"finaltristate", "att_gclktri3_final_dn", "TRI3_DN"}}},
        {"bot",
         2,
         9,
         false,
         {{"finaltristate", "att_gclktri9_final_up", "TRI9_UP"},
          {"finaltristate", "att_gclktri9_final_dn", "TRI9_DN"}}},
        {"bot", 3, 7, false, {{"finaltristate", "att_rclktri7_final_up", "RCLK7A_UP"}}},
        {"bot", 4, 2, false, {{"finaltristate", "att_rclktri2_final_dn", "RCLK2_DN"}}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.block << " setter " << c.setter << " index " << c.index);
        // A fresh configuration per case.
        f.m_cfg_db.cleanup();
        // Asked for anew in each case, because the cleanup dropped the configuration of the case
        // before and a pointer to it would be stale.
        U2B2_CONFIG* config = f.config(c.block);
        switch (c.setter) {
            case 0:
                m.set_gclk_tri_state_to_pass_through(config, c.index, c.flag);
                break;
            case 1:
                m.set_rclk_tri_state_to_pass_through(config, c.index, c.flag);
                break;
            case 2:
                m.set_bottom_tile_gclk_bus_line_to_pass_through(config, c.index, c.flag);
                break;
            case 3:
                m.set_bottom_tile_rclk_bus_line_to_pass_up(config, c.index);
                break;
            default:
                m.set_bottom_tile_rclk_bus_line_to_pass_down(config, c.index);
                break;
        }
        EXPECT_EQ(f.settings_below(config), c.expected.size());
        expect_settings(f, config, c.expected);
    }
    U2B2_CONFIG* top = f.config("top");
    // An index past the last line of the bottom tile is an error, not a silent no-op like a line
    // of another tile: 11 was accepted above, 12 is refused.
    MSG_EXPECT_INTERNAL_ERROR_IN(m.set_gclk_tri_state_to_pass_through(top, 12, true), "U2B2_CLK",
                                 "gmux_index <= LAST_GCLK_IN_BOTTOM_TILE", k_unit);
    MSG_EXPECT_INTERNAL_ERROR_IN(m.set_rclk_tri_state_to_pass_through(top, 9, true), "U2B2_CLK",
                                 "rmux_index <= LAST_RCLK_IN_BOTTOM_TILE", k_unit);
    // Without the thread's chip the block type cannot be known.
    u2b2_set_thread_local_data(nullptr);
    // Index 1 is valid and belongs to the top tile, so the error comes from the missing thread
    // data. The data is not set again in this test, so checks that need it have to stand before
    // this point.
    MSG_EXPECT_INTERNAL_ERROR_IN(m.set_gclk_tri_state_to_pass_through(top, 1, true), "U2B2_CLK", "tld != NULL", k_unit);
}

TEST(U2b2ClkWvDcmSettings, PeripheralClockMuxesArePoweredDownByTheBlockTypesName) {
    WV_FIXTURE f;
    struct CASE {
        const char* type;
        // The type name gives the range: _t starts at pmux0, _m_ at pmux4 and _b_ at pmux8, with
        // four muxes each. lpmux in the name adds lptxmux and lprxmux, hip changes nothing, and a
        // distribution mux has no such muxes.
        unsigned first, count;
        bool low_power;
    } const cases[] = {
        {"cc_dcm_io_m_2", 4, 4, false},   {"cc_dcm_io_t_lpmux", 0, 4, true}, {"cc_dcm_h_b_hip_1", 8, 4, false},
        {"cc_dcm_h_b_lpmux", 8, 4, true}, {"cc_dcm_h_m_hip", 4, 4, false},   {"dr_dist_clk_mux_nowv5", 0, 0, false},
    };
    for (const CASE& c : cases) f.add_block(c.type, c.type);
    f.build();
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.type);
        U2B2_CONFIG* config = f.config(c.type);
        // No walk is scripted, so what gets recorded comes from the power-down alone.
        f.populate(config);
        for (unsigned i = c.first; i < c.first + c.count; ++i) {
            EXPECT_EQ(f.setting(config, "pmux" + std::to_string(i), "att_clk_sel"), dcm("IN_CLK0"));
        }
        for (const char* lp : {"lptxmux", "lprxmux"}) {
            EXPECT_EQ(f.setting(config, lp, "att_clk_sel"), c.low_power ? dcm("IN_CLK0") : KSYM());
        }
        EXPECT_EQ(f.settings_below(config), c.count + (c.low_power ? 2u : 0u));
    }
}

// A block with the clusters the atom tests use.
struct ATOM_BLOCK {
    // The model has to be built before the configuration and its walk script can be asked for. The
    // number at the end of each cluster is the line index used for an atom found under that path,
    // so an atom at BLK/GCLK5 leads to gmux5.
    explicit ATOM_BLOCK(const char* type) {
        f.add_block(type, "blk");
        f.build();
        config = f.config("blk");
        auto& clusters = f.script(config).m_clusters;
        clusters.push_back({"BLK/GCLK5", "GCLK_CLUSTER", 5});
        clusters.push_back({"BLK/GCLK2", "GCLK_CLUSTER", 2});
        clusters.push_back({"BLK/RCLK4", "RCLK_CLUSTER", 4});
    }
    // Queues the atom for the walk. Nothing happens until the block is populated, so the atoms of
    // a test must be queued before that. path has to name one of the clusters above for the atom
    // to be tied to a line.
    void walk(const WV_FIXTURE::ATOM& atom, const char* path) {
        f.script(config).m_oterm_steps.push_back(U2B2_BLC_WALK_STEP::atom(path, atom.m_node));
    }
    WV_FIXTURE f;
    U2B2_CONFIG* config = nullptr;
};

TEST(U2b2ClkWvDcmAtoms, AClockBufferSetsItsEnableOutputAndMapsItsEnables) {
    struct CASE {
        const char* type;
        const char* path;
        // The mode is parameter 42 of the buffer and selects the enable output however the enable
        // is connected: 0 gives ENOUT, 1 REG1_ENOUT, 2 REG2_ENOUT and 3 VCC.
        int mode;
        int enable;  // 0 driven, 1 tied to VCC, 2 tied to ground, 3 driven by a clock burst, 4 unconnected
        const char* child;
        const char* enout;
        // The enable gets a name only when an ordinary atom drives it. Tied to a constant, left
        // open or driven by a clock burst, it stays unmapped.
        const char* enable_name;  // "" for none
        // Named only for a global line outside the bottom tile; a regional buffer gets none even
        // in a top tile.
        const char* synenb_name;  // "" for none
    } const cases[] = {
        {"cc_dcm_io_m_1", "BLK/GCLK5", 2, 0, "gmux5", "REG2_ENOUT", "core_enout_g[5]", "synenbg[5]"},
        {"cc_dcm_io_t", "BLK/GCLK2", 0, 1, "gmux2", "ENOUT", "", "synenbg[2]"},
        {"cc_dcm_io_t", "BLK/GCLK2", 1, 2, "gmux2", "REG1_ENOUT", "", "synenbg[2]"},
        {"cc_dcm_io_t", "BLK/GCLK2", 3, 3, "gmux2", "VCC", "", "synenbg[2]"},
        {"cc_dcm_io_b_0", "BLK/GCLK5", 0, 0, "gmux5", "ENOUT", "core_enout_g[5]", ""},  // bottom: no 378
        {"cc_dcm_h_t", "BLK/RCLK4", 2, 0, "rmux4", "REG2_ENOUT", "core_enout_r[4]", ""},
        {"cc_dcm_h_t", "BLK/RCLK4", 0, 4, "rmux4", "ENOUT", "", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.path << " enable " << c.enable);
        ATOM_BLOCK b(c.type);
        WV_FIXTURE::ATOM buf = b.f.add_atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, {{42, c.mode}});
        CDB_ATOM_ITERM* enable = WV_FIXTURE::input(buf.m_atom, k_enable);
        if (c.enable == 0) b.f.drive(enable);
        if (c.enable == 1) enable->set_vcc();
        if (c.enable == 2) enable->set_gnd();
        if (c.enable == 3) b.f.drive(enable, CDB_ATOM_WYVERNEL_CLKBURST_ENUM);
        // Loaded in each case, so where no name is expected the reason is the tile or the cluster
        // and not a missing fanout.
        b.f.load(WV_FIXTURE::output(buf.m_atom, k_sync_enable));
        b.walk(buf, c.path);
        b.f.populate(b.config);
        EXPECT_EQ(b.f.setting(b.config, c.child, "att_enout_sel"), dcm(c.enout));
        const std::set<std::string> none;
        EXPECT_EQ(mapped(b.config, U2B2_ATOM_PORT::input(buf.id(), k_enable, 0)),
                  *c.enable_name ? std::set<std::string>{c.enable_name} : none);
        EXPECT_EQ(mapped(b.config, U2B2_ATOM_PORT::output(buf.id(), k_sync_enable, 0)),
                  *c.synenb_name ? std::set<std::string>{c.synenb_name} : none);
    }
}

TEST(U2b2ClkWvDcmAtoms, ClockSelectsAndBurstsSetTheirClusterOutsideTheBottomTile) {
    for (const char* type : {"cc_dcm_io_t", "cc_dcm_h_m_1", "cc_dcm_io_b_2"}) {
        SCOPED_TRACE(type);
        ATOM_BLOCK b(type);
        WV_FIXTURE::ATOM select = b.f.add_atom(CDB_ATOM_WYVERNEL_CLKSELECT_ENUM);
        b.f.drive(WV_FIXTURE::input(select.m_atom, k_select, 1));
        // Input 0 has no driver and must stay unmapped, while input 1 of the same port gets its
        // name.
        WV_FIXTURE::input(select.m_atom, k_select, 0);  // unconnected
        b.f.load(WV_FIXTURE::output(select.m_atom, k_clock_out));
        WV_FIXTURE::ATOM burst =
            b.f.add_atom(CDB_ATOM_WYVERNEL_CLKBURST_ENUM, {{227, 0}, {226, 2}, {228, 1}});  // STATIC, CNT2, INVERTED
        b.f.drive(WV_FIXTURE::input(burst.m_atom, k_burst_count, 0));
        b.f.drive(WV_FIXTURE::input(burst.m_atom, k_burst_enable));
        b.walk(select, "BLK/GCLK5");
        b.walk(burst, "BLK/GCLK2");
        b.f.populate(b.config);
        const bool bottom = std::string(type).find("_b_") != std::string::npos;
        const std::set<std::string> none;
        // The same ports are asked about in each tile type. In a bottom tile they must have no
        // name at all, which is why the expected set depends on bottom.
        const auto expect = [&](const U2B2_ATOM_PORT& port, const char* name) {
            EXPECT_EQ(mapped(b.config, port), bottom ? none : std::set<std::string>{name}) << port.print();
        };
        expect(U2B2_ATOM_PORT::input(select.id(), k_select, 1), "switch_sel_g5[1]");
        EXPECT_EQ(mapped(b.config, U2B2_ATOM_PORT::input(select.id(), k_select, 0)), none);
        expect(U2B2_ATOM_PORT::output(select.id(), k_clock_out, 0), "switch_clk[5]");
        expect(U2B2_ATOM_PORT::input(burst.id(), k_burst_count, 0), "core_burstcnt[0]");
        expect(U2B2_ATOM_PORT::input(burst.id(), k_burst_enable, 0), "core_enout_g[2]");
        if (bottom) {
            EXPECT_EQ(b.f.settings_below(b.config), 4u);  // the power-down of pmux8-11 only
            continue;
        }
        // The input of the global mux that takes the switched clock depends on the kind of tile:
        // IN4 in an h type, IN9 in an io type.
        const bool hssi = std::string(type).find("_h_") != std::string::npos;
        expect_settings(b.f, b.config,
                        {{"gmux5", "att_gclkmuxsel", hssi ? "IN4" : "IN9"},
                         {"gburst2", "att_clkburst", "BURST_EN"},
                         {"gburst2", "att_burstcnt_sel", "STATIC"},
                         {"gburst2", "att_clkbrst_cnt", "CNT_2"},
                         {"gburst2", "att_clkprog_in", "INV"}});
    }
    // A dynamic count: the core sets it, no static count.
    ATOM_BLOCK b("cc_dcm_io_t");
    // Parameter 228 is not given and leads to NON_INV. With 227 set to 1 the count comes from the
    // core, so att_clkbrst_cnt must stay unset.
    WV_FIXTURE::ATOM burst = b.f.add_atom(CDB_ATOM_WYVERNEL_CLKBURST_ENUM, {{227, 1}});
    b.walk(burst, "BLK/GCLK2");
    b.f.populate(b.config);
    expect_settings(b.f, b.config, {{"gburst2", "att_burstcnt_sel", "CORE"}, {"gburst2", "att_clkprog_in", "NON_INV"}});
    EXPECT_EQ(b.f.setting(b.config, "gburst2", "att_clkbrst_cnt"), KSYM());
}

// The edge stages: one edge per case in a block of the given type, with
// GCLK cluster 2, RCLK cluster 1, PCLK cluster 3 and regional core mux 2.
TEST(U2b2ClkWvDcmWalk, EachEdgeStageRecordsItsRule) {
    // The index of a mux input chooses the value: input 3 of the global mux gives IN3, input 4 of
    // the peripheral one IN_CLK4. Inputs 0 and 3 of the global mux differ in the premux as well,
    // GCLK_INPUT_0 against VCC_SEL2. A path under no cluster, such as B/NONE, records nothing, and
    // neither does spclkin_bit11 with index 1, where x = 11 + 1 = 12.
    struct CASE {
        const char* type;
        // The ports at both ends pick the rule, but the block type can rule it out: rclk_in to
        // gclkout sets mux1 in a distribution mux and nothing in an io tile, and GROUP_C_MUX_INPUT
        // 5 counts in cc_dcm_io_t but not in cc_dcm_h_t.
        U2B2_BLC_WALK_STEP edge;
        // Direction matters for the regional lines of a bottom tile: rclk_tribuf to rclk opens the
        // upper half of the final tristate, rclk to rclk_tribuf the lower one. Both leave the
        // line's own pre-tristate at TRISTATE.
        std::vector<SETTING> expected;  // every setting below the block but the power-down of its PCLK muxes
    } const cases[] = {
        // A: mux inputs
        {"cc_dcm_io_t",
         U2B2_BLC_WALK_STEP::edge("X", "a", 0, "B/G2/M", "MUX_INPUT", 0),
         {{"gmux2", "att_premuxsel", "GCLK_INPUT_0"},
          {"gmux2", "att_gclkmuxsel", "IN0"},
          {"gmux2", "att_enout_sel", "VCC"},
          {"gmux2", "att_engctrl", "PRESET"}}},
        {"cc_dcm_io_t",
         U2B2_BLC_WALK_STEP::edge("X", "a", 0, "B/G2/M", "MUX_INPUT", 3),
         {{"gmux2", "att_premuxsel", "VCC_SEL2"},
          {"gmux2", "att_gclkmuxsel", "IN3"},
          {"gmux2", "att_enout_sel", "VCC"},
          {"gmux2", "att_engctrl", "PRESET"}}},
        {"cc_dcm_io_t",
         U2B2_BLC_WALK_STEP::edge("X", "a", 0, "B/R1/M", "MUX_INPUT", 0),
         {{"rmux1", "att_premuxsel", "RCLK_INPUT_0"},
          {"rmux1", "att_rclkmuxsel", "IN0"},
          {"rmux1", "att_enout_sel", "VCC"},
          {"rmux1", "att_engctrl", "PRESET"}}},
        {"cc_dcm_io_m_1",
         U2B2_BLC_WALK_STEP::edge("X", "a", 0, "B/P3/M", "MUX_INPUT", 4),
         {{"pmux3", "att_clk_sel", "IN_CLK4"}}},
        {"cc_dcm_io_t", U2B2_BLC_WALK_STEP::edge("X", "a", 0, "B/NONE", "MUX_INPUT", 0), {}},
        {"cc_dcm_io_t",
         U2B2_BLC_WALK_STEP::edge("X", "clkin_lp", 0, "B", "small_tx_mux", 0),
         {{"lptxmux", "att_clk_sel", "IN_CLK1"}}},
        {"cc_dcm_io_t",
         U2B2_BLC_WALK_STEP::edge("X", "core", 0, "B", "small_rx_mux", 0),
         {{"lprxmux", "att_clk_sel", "IN_CLK0"}}},
        {"cc_dcm_io_t",
         U2B2_BLC_WALK_STEP::edge("X", "spclkin_bit4", 2, "B", "big_rx_mux", 0),
         {{"rxmux", "att_clk_sel", "IN_CLK2"}}},
        {"cc_dcm_io_t",
         U2B2_BLC_WALK_STEP::edge("B/P3/Q", "pclk", 0, "B", "big_tx_mux", 0),
         {{"txmux", "att_clk_sel", "IN_CLK4"}}},
        {"cc_dcm_io_t", U2B2_BLC_WALK_STEP::edge("X", "spclkin_bit11", 1, "B", "big_tx_mux", 0), {}},  // x = 12
        // B: clock outputs
        {"cc_dcm_io_t",
         U2B2_BLC_WALK_STEP::edge("B/G2/M", "CLOCK_OUT", 0, "B", "gclk", 0),
         {{"gmux2", "att_gclktri_pre", "GCLK"}}},
        {"cc_dcm_io_t",
         U2B2_BLC_WALK_STEP::edge("B/R1/M", "CLOCK_OUT", 0, "B", "rclk__ffthru", 0),
         {{"rmux1", "att_rclktri_pre", "RCLK"}}},
        // D: lines
        {"cc_dcm_io_t",
         U2B2_BLC_WALK_STEP::edge("X", "gclk__ffthru", 2, "Y", "gclk", 2),
         {{"gmux2", "att_gclktri_pre", "TRISTATE"}}},
        {"cc_dcm_h_b_0",
         U2B2_BLC_WALK_STEP::edge("X", "rclk_tribuf", 7, "Y", "rclk", 7),
         {{"rmux7", "att_rclktri_pre", "TRISTATE"}, {"finaltristate", "att_rclktri7_final_up", "RCLK7A_UP"}}},
        {"cc_dcm_h_b_0",
         U2B2_BLC_WALK_STEP::edge("X", "rclk", 6, "Y", "rclk_tribuf", 6),
         {{"rmux6", "att_rclktri_pre", "TRISTATE"}, {"finaltristate", "att_rclktri6_final_dn", "RCLK6A_DN"}}},
        {"cc_dcm_h_b_0",
         U2B2_BLC_WALK_STEP::edge("X", "gclk", 9, "Y", "gclk_tribuf", 9),
         {{"gmux9", "att_gclktri_pre", "TRISTATE"},
          {"finaltristate", "att_gclktri9_final_up", "GCLK9A_UP"},
          {"finaltristate", "att_gclktri9_final_dn", "TRI9_DN"}}},
        // E: distribution mux
        {"dr_dist_clk_mux",
         U2B2_BLC_WALK_STEP::edge("X", "rclk_in", 0, "Y", "gclkout", 1),
         {{"mux1", "att_clk_sel", "IN_CLK1"}}},
        {"dr_dist_clk_mux_nowv5",
         U2B2_BLC_WALK_STEP::edge("X", "gin", 0, "Y", "gclkout", 3),
         {{"mux3", "att_clk_sel", "IN_CLK0"}}},
        {"cc_dcm_io_t", U2B2_BLC_WALK_STEP::edge("X", "rclk_in", 0, "Y", "gclkout", 1), {}},
        // F: dynamic clock switch
        {"cc_dcm_io_t",
         U2B2_BLC_WALK_STEP::edge("X", "a", 0, "B/G2/S", "GROUP_C_MUX_INPUT", 5),
         {{"gswitch2", "att_switchclk_muxselc", "C_GIN5"}}},
        {"cc_dcm_h_t", U2B2_BLC_WALK_STEP::edge("X", "a", 0, "B/G2/S", "GROUP_C_MUX_INPUT", 5), {}},
        {"cc_dcm_h_t",
         U2B2_BLC_WALK_STEP::edge("X", "a", 0, "B/G2/S", "GROUP_B_MUX_INPUT", 1),
         {{"gswitch2", "att_switchclk_muxselb", "B_GIN1"}}},
        // C: regional core mux, from a transceiver
        {"cc_dcm_io_t",
         U2B2_BLC_WALK_STEP::edge("X", "hssi_rclk", 0, "B/CORE", "in", 0),
         {{"mux2", "att_clk_sel", "IN_CLK1"}}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.edge.m_from_port << " -> " << c.edge.m_to_port << "["
                                        << c.edge.m_to_index << "]");
        WV_FIXTURE f;
        f.add_block(c.type, "blk");
        f.build();
        U2B2_CONFIG* config = f.config("blk");
        U2B2_BLC_WALK_SCRIPT& s = f.script(config);
        s.m_clusters = {{"B/G2", "GCLK_CLUSTER", 2},
                        {"B/R1", "RCLK_CLUSTER", 1},
                        {"B/P3", "PCLK_CLUSTER", 3},
                        {"B/CORE/in", "rclk_core_mux", 2}};
        s.m_ports["clkin[0]"].push_back(c.edge);
        f.populate(config);
        // Besides the rule's settings only the power-down of the block's
        // four PCLK muxes (none in a distribution mux).
        const std::size_t powered_down = std::string(c.type).find("dr_dist") == 0 ? 0 : 4;
        // The sum holds because no expected setting is one of the powered-down muxes. The PCLK
        // case uses pmux3 in a middle tile, which powers down pmux4 to pmux7; in a top tile pmux3
        // would be counted already and 4 + 1 would be one too many.
        EXPECT_EQ(f.settings_below(config), powered_down + c.expected.size());
        expect_settings(f, config, c.expected);
    }
}

TEST(U2b2ClkWvDcmWalk, LineEdgesWithUnequalIndexesAndBlocksWithoutWalkerAreInternalErrors) {
    WV_FIXTURE f;
    f.add_block("cc_dcm_io_t", "blk");
    f.build();
    U2B2_CONFIG* config = f.config("blk");
    f.script(config).m_ports["clkin[0]"].push_back(U2B2_BLC_WALK_STEP::edge("X", "gclk__ffthru", 1, "Y", "gclk", 2));
    // Both ends of a line edge must carry the same index, since one line is set for the edge; 1
    // against 2 stops the walk.
    MSG_EXPECT_INTERNAL_ERROR_IN(f.populate(config), "U2B2_CLK", "from_index == to_index", k_unit);
    // This child was never populated and so has no walker. visit_edge is called directly, because
    // populating the child would have made one first.
    U2B2_CONFIG* other = f.config("blk")->get_child(BCM_SYMBOL(bcm("gmux0")));
    MSG_EXPECT_INTERNAL_ERROR_IN(f.m_creator->visit_edge(other, "X", "a", 0, "Y", "b", 0), "U2B2_CLK",
                                 "blc_walker != NULL", k_unit);
}

// The merge table: row 2 x upper + nearer, the value from x.
TEST(U2b2ClkWvDcmWalk, RegionalMergesFillTheTableByHalfAndDistanceAndSkipColumnsPastIt) {
    // Worked for the first case: row 150 is in the upper half, 38 from the middle at 112 and 224 -
    // 150 = 74 from the edge. It is nearer to the middle, so the table row is 2 x 1 + 1 = 3. The
    // column is the index of the target port.
    struct CASE {
        // The 200 row die shows why the height difference must be added first: 100 + 54 = 154 lies
        // 42 above the middle and gives row 3. Unshifted, 100 would count as the lower half and
        // give row 1.
        int x, y, height;
        std::vector<WV_DIE::MUX> muxes;
        const char* to_port;
        unsigned to_index;
        int row, column;
        // Normally an x beyond half the width gives true: 5 > 4 does, 1 does not. On a die with
        // kind 1836 the test is another one, x below a third of the width, so there 1 < 8 / 3
        // gives true.
        bool value;
    } const cases[] = {
        {5, 150, 224, {}, "rclk_core", 1, 3, 1, true},           // upper, 38 < 74: row 3; 5 > 8 / 2
        {1, 200, 224, {}, "rclk_core", 0, 2, 0, false},          // upper, 88 >= 24: row 2
        {1, 30, 224, {}, "rclk_core", 2, 0, 2, false},           // lower, 82 >= 30: row 0
        {1, 80, 224, {}, "rclk_core", 3, 1, 3, false},           // lower, 32 < 80: row 1
        {1, 100, 200, {}, "rclk_core", 1, 3, 1, false},          // y' = 154 with the height difference
        {1, 150, 224, {{1836, 1}}, "rclk_core", 0, 3, 0, true},  // WV4 or lower: 1 < 8 / 3
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " column " << c.column);
        WV_FIXTURE f(8, c.height, c.muxes);
        f.add_block("cc_dcm_io_t", "blk");
        f.build();
        // The table is global and still holds the entry of the case before until this call clears
        // it.
        f.m_creator->initialize_serial_data(nullptr);
        U2B2_CONFIG* config = f.config("blk");
        U2B2_BLC_WALK_SCRIPT& s = f.script(config);
        s.m_x = c.x;
        s.m_y = c.y;
        s.m_ports["clkin[0]"].push_back(U2B2_BLC_WALK_STEP::edge("X", "core", 0, "Y", c.to_port, c.to_index));
        f.populate(config);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                // All 16 entries are compared, so a merge that is also written to a second place
                // fails too.
                EXPECT_EQ(rclk_2to1_muxing[row][column], row == c.row && column == c.column && c.value)
                    << row << "," << column;
            }
        }
        EXPECT_EQ(f.settings_below(config), 4u);  // "rclk_core" sets no mux, only the PCLK power-down
    }
    // A core mux index past the table: the mux is set, the table is not
    // written. Columns 4 and 5 of rows 0 and 2 are the first entries of the
    // next rows in the table's own storage; column 9 of row 3 lies past it.
    struct PAST {
        // Row 150 picks table row 3, 30 picks row 0 and 200 row 2. With four columns to a row, row
        // 0 column 4 would be entry 4, the first of row 1, and row 2 column 5 would be entry 2 x 4
        // + 5 = 13, in row 3.
        int x, y;
        unsigned column;
    } const past[] = {{7, 150, 9}, {5, 30, 4}, {5, 200, 5}};
    for (const PAST& c : past) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " column " << c.column);
        WV_FIXTURE f;
        f.add_block("cc_dcm_io_t", "blk");
        f.build();
        f.m_creator->initialize_serial_data(nullptr);
        U2B2_CONFIG* config = f.config("blk");
        U2B2_BLC_WALK_SCRIPT& s = f.script(config);
        s.m_x = c.x;
        s.m_y = c.y;
        s.m_clusters = {{"B/CORE/in", "rclk_core_mux", 5}};
        // Two edges take two ways to an index past the four columns: clkin[0] reaches the core mux
        // through its cluster with index 5, io[0] reaches rclk_core with the port index. Neither
        // may write to the table, though the first still sets its mux.
        s.m_ports["clkin[0]"].push_back(U2B2_BLC_WALK_STEP::edge("X", "core", 0, "B/CORE", "in", 0));
        s.m_ports["io[0]"].push_back(U2B2_BLC_WALK_STEP::edge("X", "core", 0, "Y", "rclk_core", c.column));
        f.populate(config);
        EXPECT_EQ(f.setting(config, "mux5", "att_clk_sel"), dcm("IN_CLK0"));
        for (const auto& row : rclk_2to1_muxing) {
            for (const bool entry : row) EXPECT_FALSE(entry);
        }
    }
}

TEST(U2b2ClkWvDcmWalk, ClockBuffersThatDriveNothingAreMappedByTheirPlaceBlock) {
    struct CASE {
        // The line of such a buffer is taken from its place block: the dotted path becomes
        // BLK/GCLK_3/BUF, in capitals with slashes, and is matched to the cluster BLK/GCLK_3.
        const char* path;
        // Peripheral names count within their group: pclk_5 becomes 5 - 4 = 1 of bits 4 to 7, and
        // pclk_10 becomes 10 - 8 = 2 of bits 8 to 11. For bits 4 to 7 the block path decides
        // between _top, here with _m_2, and _bot.
        const char* name;
        SETTING setting;  // m_child null: none
    } const cases[] = {
        {"blk.gclk_3.buf", "gclk[3]", {"gmux3", "att_gclktri_pre", "GCLK"}},
        {"blk.rclk_7.buf", "rclk[7]", {"rmux7", "att_rclktri_pre", "RCLK"}},
        {"blk_m_2.pclk_5.buf", "spclkout_bit4to7_top[1]", {nullptr, nullptr, nullptr}},
        {"blk.pclk_5.buf", "spclkout_bit4to7_bot[1]", {nullptr, nullptr, nullptr}},
        {"blk.pclk_10.buf", "spclkout_bit8to11[2]", {nullptr, nullptr, nullptr}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.path);
        WV_FIXTURE f;
        f.add_block("cc_dcm_io_t", "blk");  // a top tile: gmux3 is no line of its own, and still set
        f.build();
        U2B2_CONFIG* config = f.config("blk");
        WV_FIXTURE::ATOM buf = f.add_atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, {}, c.path);
        U2B2_BLC_WALK_SCRIPT& s = f.script(config);
        s.m_clusters = {{"BLK/GCLK_3", "GCLK_CLUSTER", 3},
                        {"BLK/RCLK_7", "RCLK_CLUSTER", 7},
                        {"BLK_M_2/PCLK_5", "PCLK_CLUSTER", 5},
                        {"BLK/PCLK_5", "PCLK_CLUSTER", 5},
                        {"BLK/PCLK_10", "PCLK_CLUSTER", 10}};
        // Both outputs are reported as driving nothing, but only k_clock_out gets a name.
        s.m_non_driving.push_back({buf.m_node, {{k_clock_out, 0}, {k_sync_enable, 0}}});
        f.populate(config);
        EXPECT_EQ(mapped(config, U2B2_ATOM_PORT::output(buf.id(), k_clock_out, 0)), std::set<std::string>{c.name});
        EXPECT_EQ(mapped(config, U2B2_ATOM_PORT::output(buf.id(), k_sync_enable, 0)), std::set<std::string>{});
        if (c.setting.m_child != nullptr) {
            EXPECT_EQ(f.setting(config, c.setting.m_child, c.setting.m_attribute), dcm(c.setting.m_value));
        }
    }
    // With the mapping of enables without fanout switched off: nothing.
    {
        // The option is taken up while the fixture is constructed: it is cleared right after that,
        // and the mapping is still off during populate. Clearing it at once keeps it from later
        // fixtures.
        cfg_set_value("u2b2_wv_portmap_clkena_with_no_fanout", "off");
        WV_FIXTURE f;
        cfg_clear_value("u2b2_wv_portmap_clkena_with_no_fanout");
        f.add_block("cc_dcm_io_t", "blk");
        f.build();
        U2B2_CONFIG* config = f.config("blk");
        WV_FIXTURE::ATOM buf = f.add_atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, {}, "blk.gclk_3.buf");
        f.script(config).m_clusters = {{"BLK/GCLK_3", "GCLK_CLUSTER", 3}};
        f.script(config).m_non_driving.push_back({buf.m_node, {{k_clock_out, 0}}});
        f.populate(config);
        EXPECT_EQ(mapped(config, U2B2_ATOM_PORT::output(buf.id(), k_clock_out, 0)), std::set<std::string>{});
        // The option switches off the tristate setting along with the name.
        EXPECT_EQ(f.setting(config, "gmux3", "att_gclktri_pre"), KSYM());
    }
    struct BAD {
        // The first path finds its cluster, but index 12 lies past the last allowed one, 11. The
        // second lies in no cluster. Both stop the population instead of leaving the buffer out,
        // and the text shows the path in its converted form.
        const char* path;
        const char* text;
    } const bad[] = {
        {"blk.pclk_12.buf", "Encountered DCM tile (BLK/PCLK_12/BUF) with more than 12 PCLK placeblocks"},
        {"blk.elsewhere", "Placeblock BLK/ELSEWHERE is not GCLK, RCLK, or PCLK"},
    };
    for (const BAD& c : bad) {
        WV_FIXTURE f;
        f.add_block("cc_dcm_io_t", "blk");
        f.build();
        U2B2_CONFIG* config = f.config("blk");
        WV_FIXTURE::ATOM buf = f.add_atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, {}, c.path);
        f.script(config).m_clusters = {{"BLK/PCLK_12", "PCLK_CLUSTER", 12}};
        f.script(config).m_non_driving.push_back({buf.m_node, {{k_clock_out, 0}}});
        MSG_EXPECT_INTERNAL_ERROR_IN(f.populate(config), "U2B2_CLK", c.text, k_unit);
    }
}

}  // namespace
