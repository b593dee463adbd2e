// The WV dynamic clock mux port maps: the walker's mappings registered per
// map kind, the top-level map of clock-burst inputs, the timing maps of the
// clock atoms, the two register passes and the reconfiguration map.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/u2b2_clk/test/u2b2_clk_wv_fixture.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/u2b2/u2b2_re_network_tracer.h"

namespace {

using namespace u2b2_clk_wv_test;
// Given to the internal-error checks as the code unit that must raise the error, so an error with
// the same text from elsewhere would not satisfy them.
constexpr const char* k_unit = "db/u2b2_clk/clk_wv_dcm_config_creator_module";
// The port types are raw enumerator numbers cast to the port enums, so these constants have to
// follow if that numbering changes.
constexpr auto k_in_clk = static_cast<DB_INPUT_PORT_TYPE>(71);
constexpr auto k_enable = static_cast<DB_INPUT_PORT_TYPE>(8);
constexpr auto k_select = static_cast<DB_INPUT_PORT_TYPE>(274);
constexpr auto k_burst_in_clk = static_cast<DB_INPUT_PORT_TYPE>(3614);
constexpr auto k_clock_out = static_cast<DB_OUTPUT_PORT_TYPE>(22);
constexpr auto k_burst_enable_out = static_cast<DB_OUTPUT_PORT_TYPE>(4804);

// A populated block "blk" of `type` with GCLK clusters 3 and 12, RCLK
// cluster 1 and PCLK cluster 4, whose atoms the tests add.
struct MAPPED_BLOCK {
    // The RPI ports go to the builder, so they have to be set before build() makes the device. The
    // configuration and its walker script are looked up after that.
    explicit MAPPED_BLOCK(const char* type = "cc_dcm_io_t", const std::vector<std::int64_t>& rpi_ports = {}) {
        f.add_block(type, "blk");
        for (const std::int64_t p : rpi_ports) f.m_builder.set_rpi_port(p);
        f.build();
        config = f.config("blk");
        // Clusters are listed in the walker's upper-case slash form, while atoms are placed by
        // dotted lower-case paths: an atom at "blk.gclk3.a" belongs to "BLK/GCLK3", index 3. That
        // index returns in expected port names such as switch_clk[3]. An atom at "blk.elsewhere.d"
        // matches none of the four.
        f.script(config).m_clusters = {{"BLK/GCLK3", "GCLK_CLUSTER", 3},
                                       {"BLK/GCLK12", "GCLK_CLUSTER", 12},
                                       {"BLK/RCLK1", "RCLK_CLUSTER", 1},
                                       {"BLK/PCLK4", "PCLK_CLUSTER", 4}};
    }
    // An atom of the block at place path `path` (walker form "BLK/...").
    WV_FIXTURE::ATOM atom(CDB_ATOM_TYPE type, const char* path, std::map<int, int> params = {}) {
        // The atom is created in the fixture's netlist and then listed in the configuration by id.
        // The tests add all atoms of a block before they call populate().
        WV_FIXTURE::ATOM a = f.add_atom(type, std::move(params), path);
        config->add_atom(a.id());
        return a;
    }
    void populate() { f.populate(config); }
    // Writes straight into the configuration's walker, as if the walk had found the mapping. The
    // tests call it after populate() and before the port map call that reads it.
    void top_level(const U2B2_ATOM_PORT& port, const char* name) {
        config->get_blc_walker()->record_top_level_port_mapping(config, port, name);
    }
    // Gives the device's id of a named port, on the block itself or, with `sub`, on that
    // sub-block's instance. Expected values are built this way, so the tests do not depend on how
    // ids are numbered.
    std::int64_t port(const char* name, const char* sub = nullptr) const {
        const std::int32_t id = sub == nullptr ? config->get_instance_id() : f.sub(config, sub)->get_instance_id();
        return f.m_device->get_port_id(id, bcm(name));
    }
    // The block ports `logical` maps to under `kind`.
    std::vector<std::int64_t> maps(const U2B2_LOGICAL_PORT& logical, int kind) const {
        // Flattens the containers found into one list and keeps the store's order, so comparisons
        // check order and duplicates as well as content. An empty list means that nothing was
        // mapped. Kind 1 holds the top-level maps and kind 0 the timing maps.
        std::vector<std::int64_t> out;
        for (const U2B2_PORT_MAP_CONTAINER& c : store.get(logical, kind)) {
            for (const auto v : c) out.push_back(static_cast<std::int64_t>(v));
        }
        return out;
    }
    std::vector<std::int64_t> maps(const U2B2_ATOM_PORT& p, int kind) const { return maps(p.to_logical_port(), kind); }
    // Builds the lookup key of an atom's register map. The two flags are always opposite, so
    // `registered` false asks for the unregister map, which is a separate entry: a map stored
    // under one flag is not found under the other.
    static U2B2_LOGICAL_PORT reg(unsigned atom, const char* name, bool registered) {
        U2B2_LOGICAL_PORT p;
        p.m_atom_id = atom;
        p.m_port_id = KSYM::use(KSYM::use_namespace("REGISTER"), name);
        p.m_port_offset = 0;
        p.m_is_register = registered;
        p.m_is_unregister = !registered;
        return p;
    }
    void timing() { f.m_creator->port_map_timing(&store, config, f.m_chip.get()); }

    WV_FIXTURE f;
    // Points at a configuration obtained from `f`; this struct does not delete it.
    U2B2_CONFIG* config = nullptr;
    U2B2_PORT_MAP_DB store;
};

using PORTS = std::vector<std::int64_t>;

TEST(U2b2ClkWvDcmPortMaps, TheWalkersMappingsAreRegisteredPerKind) {
    MAPPED_BLOCK b;
    const std::map<int, int> pclk{{41, 2}}, lclk{{41, 1}};  // clock types LARGE_PCLK and LCLK
    // The four buffers differ in cluster and in the clock-out names recorded below: buf and other
    // get the same names in different clusters, rx_tx gets an rx and a tx name, and single gets
    // one name.
    WV_FIXTURE::ATOM buf = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.pclk4.buf", pclk);
    WV_FIXTURE::ATOM other = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.rclk1.buf", lclk);
    WV_FIXTURE::ATOM rx_tx = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.pclk4.buf2", pclk);
    WV_FIXTURE::ATOM single = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.pclk4.buf3", pclk);
    for (const WV_FIXTURE::ATOM& a : {buf, other, rx_tx, single}) WV_FIXTURE::input(a.m_atom, k_in_clk)->set_vcc();
    const U2B2_ATOM_PORT unmapped = U2B2_ATOM_PORT::input(buf.id(), k_enable, 0);
    // Scripted before populate() so that the walker has the port among its unmapped ones. The
    // top-level call must carry the mark into its store, and the timing call must not.
    b.f.script(b.config).m_unmapped.push_back(unmapped);
    b.populate();
    const U2B2_ATOM_PORT in = U2B2_ATOM_PORT::input(buf.id(), k_in_clk, 0);
    b.top_level(in, "CLKIN[3]");
    // A second name for the same input. The check below expects just the port of CLKIN[3], so this
    // name must neither add an entry nor raise an error.
    b.top_level(in, "small_rx_mux");
    for (const WV_FIXTURE::ATOM& a : {buf, other}) {
        b.top_level(U2B2_ATOM_PORT::output(a.id(), k_clock_out, 0), "spclkout_tx[0]");
        b.top_level(U2B2_ATOM_PORT::output(a.id(), k_clock_out, 0), "spclkout_x[1]");
    }
    // With an rx and a tx name on one output the timing map is expected at txmux's clkout, as for
    // buf with its tx name. The output of single, which has one rx name, keeps the port of that
    // name.
    b.top_level(U2B2_ATOM_PORT::output(rx_tx.id(), k_clock_out, 0), "a_rx");
    b.top_level(U2B2_ATOM_PORT::output(rx_tx.id(), k_clock_out, 0), "b_tx");
    b.top_level(U2B2_ATOM_PORT::output(single.id(), k_clock_out, 0), "spclkout_rx[2]");

    b.f.m_creator->port_map_top_level(&b.store, b.config, b.f.m_chip.get());
    EXPECT_EQ(b.maps(in, 1), (PORTS{b.port("clkin[3]")}));
    EXPECT_TRUE(b.store.is_unmapped(unmapped.to_logical_port()));
    // Top level: every clock out by name.
    EXPECT_EQ(b.maps(U2B2_ATOM_PORT::output(buf.id(), k_clock_out, 0), 1),
              (PORTS{b.port("spclkout_tx[0]"), b.port("spclkout_x[1]")}));

    // A fresh store keeps the timing results apart from the top-level maps made above, so the
    // unmapped check below sees what the timing call alone did.
    U2B2_PORT_MAP_DB timing;
    b.f.m_creator->port_map_timing(&timing, b.config, b.f.m_chip.get());
    // Does the same flattening as maps(), but on the second store and for kind 0.
    const auto timing_of = [&](const U2B2_ATOM_PORT& p) {
        PORTS out;
        for (const U2B2_PORT_MAP_CONTAINER& c : timing.get(p.to_logical_port(), 0)) {
            for (const auto v : c) out.push_back(static_cast<std::int64_t>(v));
        }
        return out;
    };
    EXPECT_FALSE(timing.is_unmapped(unmapped.to_logical_port()));
    EXPECT_EQ(timing_of(U2B2_ATOM_PORT::output(buf.id(), k_clock_out, 0)), (PORTS{b.port("clkout", "txmux")}));
    EXPECT_EQ(timing_of(U2B2_ATOM_PORT::output(other.id(), k_clock_out, 0)), PORTS{});  // outside a PCLK cluster
    EXPECT_EQ(timing_of(U2B2_ATOM_PORT::output(rx_tx.id(), k_clock_out, 0)), (PORTS{b.port("clkout", "txmux")}));
    EXPECT_EQ(timing_of(U2B2_ATOM_PORT::output(single.id(), k_clock_out, 0)), (PORTS{b.port("spclkout_rx[2]")}));

    // A sub-block configuration registers nothing, whatever its walker holds.
    U2B2_CONFIG* gmux = b.f.sub(b.config, "gmux0");
    U2B2_BLC_WALKER walker;
    gmux->set_blc_walker(&walker);
    // Gives the sub-block's walker a real mapping, so the empty result below comes from the
    // configuration being a sub-block and not from a walker with nothing in it.
    walker.record_top_level_port_mapping(gmux, in, "other[0]");
    U2B2_PORT_MAP_DB none;
    b.f.m_creator->port_map_top_level(&none, gmux, b.f.m_chip.get());
    b.f.m_creator->port_map_timing(&none, gmux, b.f.m_chip.get());
    EXPECT_TRUE(none.get(in.to_logical_port(), 1).empty());
    // The walker is a local declared after `b` and so is destroyed before it. Without this reset
    // the configuration would be left with a dangling pointer.
    gmux->set_blc_walker(nullptr);
}

// No top-level name is recorded for either burst. What a burst gets is derived from the clock
// buffers in its cluster, so both buffers of cluster 3 are given names and the expected port shows
// which one is taken.
TEST(U2b2ClkWvDcmPortMaps, ClockBurstInputsTakeTheirClustersClockBuffer) {
    MAPPED_BLOCK b;
    WV_FIXTURE::ATOM low = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.gclk3.a");
    WV_FIXTURE::ATOM high = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.gclk3.b");
    WV_FIXTURE::ATOM far = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.gclk12.c");  // past the table: left out
    WV_FIXTURE::ATOM burst = b.atom(CDB_ATOM_WYVERNEL_CLKBURST_ENUM, "blk.gclk3.burst");
    WV_FIXTURE::ATOM selected = b.atom(CDB_ATOM_WYVERNEL_CLKBURST_ENUM, "blk.gclk3.burst2");
    for (const WV_FIXTURE::ATOM& a : {low, high, far}) WV_FIXTURE::input(a.m_atom, k_in_clk)->set_vcc();
    b.f.drive(WV_FIXTURE::input(burst.m_atom, k_burst_in_clk));
    // This burst differs from the first in its driver, a clock select, and for that reason must
    // get no top-level map although it sits in the same cluster.
    b.f.drive(WV_FIXTURE::input(selected.m_atom, k_burst_in_clk), CDB_ATOM_WYVERNEL_CLKSELECT_ENUM);
    b.populate();
    b.top_level(U2B2_ATOM_PORT::input(low.id(), k_in_clk, 0), "clk_low");
    b.top_level(U2B2_ATOM_PORT::input(high.id(), k_in_clk, 0), "CLK_High");
    b.top_level(U2B2_ATOM_PORT::input(far.id(), k_in_clk, 0), "clk_far");
    b.f.m_creator->port_map_top_level(&b.store, b.config, b.f.m_chip.get());
    // Both low and high are candidates in cluster 3; the port of high, the buffer added second, is
    // expected and that of low must not appear beside it.
    EXPECT_EQ(b.maps(U2B2_ATOM_PORT::input(burst.id(), k_burst_in_clk, 0), 1), (PORTS{b.port("CLK_High")}));
    EXPECT_EQ(b.maps(U2B2_ATOM_PORT::input(selected.id(), k_burst_in_clk, 0), 1), PORTS{});

    // A burst in a cluster whose buffer has no top-level clock input.
    MAPPED_BLOCK c;
    // This burst is the one atom of the block, so the search finds no clock buffer and UINT_MAX,
    // the value named in the expected message, is what remains.
    WV_FIXTURE::ATOM lone = c.atom(CDB_ATOM_WYVERNEL_CLKBURST_ENUM, "blk.gclk3.burst");
    c.f.drive(WV_FIXTURE::input(lone.m_atom, k_burst_in_clk));
    c.populate();
    MSG_EXPECT_INTERNAL_ERROR_IN(c.f.m_creator->port_map_top_level(&c.store, c.config, c.f.m_chip.get()), "U2B2_CLK",
                                 "clkbuf_atom_id != UINT_MAX", k_unit);
}

TEST(U2b2ClkWvDcmPortMaps, TimingMapsOfClockBuffersSelectsAndBursts) {
    MAPPED_BLOCK b;
    // A GCLK buffer fed by a clock select, its enable by a clock burst.
    WV_FIXTURE::ATOM select = b.atom(CDB_ATOM_WYVERNEL_CLKSELECT_ENUM, "blk.gclk3.sel");
    WV_FIXTURE::ATOM buf = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.gclk3.buf");
    WV_FIXTURE::ATOM burst = b.atom(CDB_ATOM_WYVERNEL_CLKBURST_ENUM, "blk.gclk3.burst");
    WV_FIXTURE::ATOM tied_buf = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.gclk3.tied");
    WV_FIXTURE::ATOM far = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.gclk12.far");
    CDB_ATOM_OTERM* select_out = WV_FIXTURE::output(select.m_atom, k_clock_out);
    // One select output drives the clock inputs of both the buffer and the burst, so both are
    // expected at switch_clk[3], indexed by cluster. The select's own output is expected at
    // switch_clk without an index.
    WV_FIXTURE::input(buf.m_atom, k_in_clk)->insert_fanin(select_out);
    CDB_ATOM_OTERM* burst_out = WV_FIXTURE::output(burst.m_atom, k_burst_enable_out);
    WV_FIXTURE::input(buf.m_atom, k_enable)->insert_fanin(burst_out);
    WV_FIXTURE::input(burst.m_atom, k_burst_in_clk)->insert_fanin(select_out);
    WV_FIXTURE::input(tied_buf.m_atom, k_in_clk)->set_gnd();
    // A burst drives this enable just as it does for buf, whose enable maps to gburst3's enout.
    // The missing map below is therefore due to the grounded clock input.
    b.f.drive(WV_FIXTURE::input(tied_buf.m_atom, k_enable), CDB_ATOM_WYVERNEL_CLKBURST_ENUM);
    WV_FIXTURE::input(far.m_atom, k_in_clk)->set_vcc();
    b.populate();
    // No map is checked for this buffer; it is here so that the timing call has to get past a
    // cluster index without a table entry and raise no error.
    b.top_level(U2B2_ATOM_PORT::input(far.id(), k_in_clk, 0), "clk_far");  // GCLK 12: no table entry
    b.timing();
    EXPECT_EQ(b.maps(U2B2_ATOM_PORT::input(buf.id(), k_in_clk, 0), 0), (PORTS{b.port("switch_clk[3]")}));
    EXPECT_EQ(b.maps(U2B2_ATOM_PORT::input(buf.id(), k_enable, 0), 0), (PORTS{b.port("enout", "gburst3")}));
    EXPECT_EQ(b.maps(U2B2_ATOM_PORT::output(select.id(), k_clock_out, 0), 0), (PORTS{b.port("switch_clk")}));
    EXPECT_EQ(b.maps(U2B2_ATOM_PORT::input(burst.id(), k_burst_in_clk, 0), 0), (PORTS{b.port("switch_clk[3]")}));
    EXPECT_EQ(b.maps(U2B2_ATOM_PORT::output(burst.id(), k_burst_enable_out, 0), 0),
              (PORTS{b.port("enout", "gburst3")}));
    // Tied to a constant: no timing map, and the enable is not looked at.
    EXPECT_EQ(b.maps(U2B2_ATOM_PORT::input(tied_buf.id(), k_in_clk, 0), 0), PORTS{});
    EXPECT_EQ(b.maps(U2B2_ATOM_PORT::input(tied_buf.id(), k_enable, 0), 0), PORTS{});
    // Register pass A: the buffer fed through switch_clk[3], burst-gated: a register map, no unregistered path.
    EXPECT_EQ(b.maps(MAPPED_BLOCK::reg(buf.id(), "EN", true), 0), (PORTS{b.port("switch_clk[3]")}));
    EXPECT_TRUE(b.store.get_register_maps().empty());

    // A GCLK buffer without a top-level clock input fed by another atom.
    MAPPED_BLOCK c;
    WV_FIXTURE::ATOM bad = c.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.gclk3.buf");
    // The driver is an ordinary atom, not a clock select, and no top-level name is recorded for
    // the input. Neither source of a timing port is present, hence the error.
    c.f.drive(WV_FIXTURE::input(bad.m_atom, k_in_clk));
    c.populate();
    MSG_EXPECT_INTERNAL_ERROR_IN(c.timing(), "U2B2_CLK", "DB_IN_CLK is not connected to the output of a CLKSELECT atom",
                                 k_unit);
}

TEST(U2b2ClkWvDcmPortMaps, RegisterPassAMapsTheEnableRegisterAndSchedulesUnregisteredPaths) {
    // One row per combination of gating mode and enable driver. Rows without an error all expect
    // the registered EN map at switch_clk[3]; what varies is the unregistered path. Row {0, 0}
    // expects one from switch_clk[3] to core_enout_g[3], row {2, 0} expects none, and row {2, 1}
    // must raise the error.
    struct CASE {
        int mode;    // parameter 42
        int enable;  // 0 driven by a register, 1 by a clock burst, 2 unconnected
        bool unregistered_path;
        bool internal_error;
    } const cases[] = {
        {0, 0, true, false},  {2, 0, false, false}, {1, 0, false, false},
        {0, 1, false, false}, {2, 1, false, true},  {3, 2, true, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " enable " << c.enable);
        // Built anew for each row, so the store starts empty and the full comparison of register
        // maps sees this row's entries alone.
        MAPPED_BLOCK b;
        WV_FIXTURE::ATOM select = b.atom(CDB_ATOM_WYVERNEL_CLKSELECT_ENUM, "blk.gclk3.sel");
        WV_FIXTURE::ATOM buf = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.gclk3.buf", {{42, c.mode}});
        WV_FIXTURE::input(buf.m_atom, k_in_clk)->insert_fanin(WV_FIXTURE::output(select.m_atom, k_clock_out));
        if (c.enable == 0) b.f.drive(WV_FIXTURE::input(buf.m_atom, k_enable));
        if (c.enable == 1) b.f.drive(WV_FIXTURE::input(buf.m_atom, k_enable), CDB_ATOM_WYVERNEL_CLKBURST_ENUM);
        b.populate();
        if (c.internal_error) {
            MSG_EXPECT_INTERNAL_ERROR_IN(b.timing(), "U2B2_CLK",
                                         "A CLKBURST cannot drive a singly- or doubly-gated CLKBUF", k_unit);
            // The call ended in an error, so the store's contents are not examined for this row.
            continue;
        }
        b.timing();
        EXPECT_EQ(b.maps(MAPPED_BLOCK::reg(buf.id(), "EN", true), 0), (PORTS{b.port("switch_clk[3]")}));
        const std::vector<U2B2_PORT_MAP_DB::REGISTER_MAP> expected =
            c.unregistered_path
                ? std::vector<U2B2_PORT_MAP_DB::REGISTER_MAP>{{buf.id(), KSYM(), b.port("switch_clk[3]"),
                                                               b.port("core_enout_g[3]"), true}}
                : std::vector<U2B2_PORT_MAP_DB::REGISTER_MAP>{};
        EXPECT_EQ(b.store.get_register_maps(), expected);
    }
    // Clock selects: the unregister maps of their top-level inputs; with
    // the PLL fix, none for an input whose driver also feeds a clock buffer.
    MAPPED_BLOCK b;
    WV_FIXTURE::ATOM select = b.atom(CDB_ATOM_WYVERNEL_CLKSELECT_ENUM, "blk.gclk3.sel");
    WV_FIXTURE::ATOM buf = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.rclk1.buf", {{41, 1}});  // LCLK
    CDB_ATOM_OTERM* pll = b.f.drive(WV_FIXTURE::input(select.m_atom, k_in_clk, 2));
    // The driver of the select's clock input 2 now feeds a clock buffer too. That makes this input
    // the one to be left out of the select's unregister maps.
    WV_FIXTURE::input(buf.m_atom, k_in_clk)->insert_fanin(pll);
    b.f.drive(WV_FIXTURE::input(select.m_atom, k_select, 0));
    b.populate();
    b.top_level(U2B2_ATOM_PORT::input(select.id(), k_in_clk, 2), "PLL_CLK[0]");
    b.top_level(U2B2_ATOM_PORT::input(select.id(), k_select, 0), "Switch_Sel[0]");
    // The name is the same as for the select's input because both inputs hang on one driver.
    b.top_level(U2B2_ATOM_PORT::input(buf.id(), k_in_clk, 0), "PLL_CLK[0]");
    b.timing();
    // Two inputs of the select have top-level names, but just switch_sel[0] is expected;
    // pll_clk[0] is missing because of the shared driver.
    EXPECT_EQ(b.maps(MAPPED_BLOCK::reg(select.id(), "EN", false), 0), (PORTS{b.port("switch_sel[0]")}));
    // The LCLK buffer: registered at its lower-cased top-level source, unregistered path to core_enout_r[1].
    EXPECT_EQ(b.maps(MAPPED_BLOCK::reg(buf.id(), "EN", true), 0), (PORTS{b.port("pll_clk[0]")}));
    EXPECT_EQ(b.store.get_register_maps(),
              (std::vector<U2B2_PORT_MAP_DB::REGISTER_MAP>{
                  {buf.id(), KSYM(), b.port("pll_clk[0]"), b.port("core_enout_r[1]"), true}}));
}

TEST(U2b2ClkWvDcmPortMaps, RegisterPassBUnifiesTheFlagsOfOneBlockPort) {
    // Switched off to reach register pass B; the other tests leave this setting alone and see the
    // results of pass A.
    cfg_set_value("u2b2_wv_dcm_support_min_period_arc", "off");
    for (const bool minperiod : {false, true}) {
        SCOPED_TRACE(minperiod);
        cfg_set_value("u2b2_wv_dcm_minperiod_arc", minperiod ? "on" : "off");
        MAPPED_BLOCK b;
        // Replaces the fixture's creator after both settings are in place. A creator built earlier
        // would keep the values it read then.
        b.f.m_creator = std::make_unique<U2B2_WV_DCM_CONFIG_CREATOR_MODULE>();  // reads the setting
        WV_FIXTURE::ATOM select = b.atom(CDB_ATOM_WYVERNEL_CLKSELECT_ENUM, "blk.gclk3.sel");
        // plain and doubled share switch_clk[3] and differ in parameter 42, where doubled has 2.
        // This lets the test show that the registered flag is settled per block port and not per
        // atom.
        WV_FIXTURE::ATOM plain = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.gclk3.a");
        WV_FIXTURE::ATOM doubled = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.gclk3.b", {{42, 2}});
        WV_FIXTURE::ATOM alone = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.rclk1.c");
        // Lies in no scripted cluster and gets no top-level name, so no block port can be found
        // for it. The checks expect no map under either flag, and no error.
        WV_FIXTURE::ATOM nowhere = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.elsewhere.d");
        CDB_ATOM_OTERM* out = WV_FIXTURE::output(select.m_atom, k_clock_out);
        for (const WV_FIXTURE::ATOM& a : {plain, doubled}) WV_FIXTURE::input(a.m_atom, k_in_clk)->insert_fanin(out);
        b.f.drive(WV_FIXTURE::input(alone.m_atom, k_in_clk));
        b.f.drive(WV_FIXTURE::input(nowhere.m_atom, k_in_clk));
        b.populate();
        b.top_level(U2B2_ATOM_PORT::input(alone.id(), k_in_clk, 0), "Clk_In[1]");
        b.timing();
        // Passes 1 and 2 as with the arcs: the buffers' clock inputs through switch_clk[3].
        EXPECT_EQ(b.maps(U2B2_ATOM_PORT::input(plain.id(), k_in_clk, 0), 0), (PORTS{b.port("switch_clk[3]")}));
        // Both buffers of switch_clk[3] registered: the doubled one makes the port registered.
        EXPECT_EQ(b.maps(MAPPED_BLOCK::reg(plain.id(), minperiod ? "MINIMUM_PERIOD" : "EN", true), 0),
                  (PORTS{b.port("switch_clk[3]")}));
        // The register name is still chosen per atom: doubled keeps EN in both rounds, while plain
        // changes to MINIMUM_PERIOD when the arcs are on, although the two share a port.
        EXPECT_EQ(b.maps(MAPPED_BLOCK::reg(doubled.id(), "EN", true), 0), (PORTS{b.port("switch_clk[3]")}));
        // Alone at its port and not registered: unregistered unless minimum-period arcs are asked.
        EXPECT_EQ(b.maps(MAPPED_BLOCK::reg(alone.id(), minperiod ? "MINIMUM_PERIOD" : "EN", minperiod), 0),
                  (PORTS{b.port("clk_in[1]")}));
        EXPECT_EQ(b.maps(MAPPED_BLOCK::reg(nowhere.id(), "EN", false), 0), PORTS{});
        EXPECT_EQ(b.maps(MAPPED_BLOCK::reg(nowhere.id(), "EN", true), 0), PORTS{});
        EXPECT_TRUE(b.store.get_register_maps().empty());
    }
    // The settings outlive this test, so they are cleared to keep later tests from running with
    // them.
    cfg_clear_value("u2b2_wv_dcm_minperiod_arc");
    cfg_clear_value("u2b2_wv_dcm_support_min_period_arc");
}

TEST(U2b2ClkWvDcmPortMaps, ReconfigurationMuxesFollowTieOffsAndInversions) {
    // The RPI settings and the tracer are shared by the whole process. Clearing them here and
    // again at the end keeps entries from leaking in from other tests or out to them.
    U2B2_CONFIG_CREATOR_MODULE::clear_rpi_settings();
    get_re_network_tracer().clear();
    MAPPED_BLOCK b("cc_dcm_io_t", {7001});
    WV_FIXTURE::ATOM gnd = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.gclk3.a");
    WV_FIXTURE::ATOM vcc = b.atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, "blk.gclk3.b");
    WV_FIXTURE::ATOM select = b.atom(CDB_ATOM_WYVERNEL_CLKSELECT_ENUM, "blk.gclk3.sel");
    WV_FIXTURE::input(gnd.m_atom, k_enable)->set_gnd();
    WV_FIXTURE::input(vcc.m_atom, k_enable)->set_vcc();
    CDB_ATOM_ITERM* sel0 = WV_FIXTURE::input(select.m_atom, k_select, 0);
    CDB_ATOM_ITERM* sel1 = WV_FIXTURE::input(select.m_atom, k_select, 1);
    b.f.drive(sel0);
    b.f.drive(sel1);
    // Inverts select 1 and leaves select 0 as it is, so the two must end with opposite values:
    // 6000 false and 7001 true.
    sel1->set_invert();
    // The tie-offs: the atoms' blocks and their enable ports' elements.
    DYGR_ROUTE_INFO* route = b.f.m_die.m_dygr.get_die().get_route_info();
    const DYGR_PLACE_INFO* place = b.f.m_die.m_dygr.get_die().get_place_info();
    U2B2_RE_NETWORK_TRACER& tracer = get_re_network_tracer();
    int z = 0;
    for (const WV_FIXTURE::ATOM& a : {gnd, vcc}) {
        // Lays the chain from atom to RPI port: the atom's location gives the block, the block's
        // enable port gives a routing element, and the tracer gives that element's port. For gnd,
        // z is 0, with router id 100 and port 5000; for vcc, z is 1, with 101 and 5001.
        U2B2_CFG_DB_MANAGER::get_instance()->set_location(a.id(), U2B2_COORD(1, 1, z, 0));
        const DEV_GLOBAL_ID block = place->get_block_id(1, 1, static_cast<std::uint32_t>(z));
        const DEV_GLOBAL_ID element = dygr_make_gid_from_router_id(100 + z);
        route->set_iport_gid(static_cast<std::int32_t>(block), k_enable, 0, element);
        tracer.set_re_port_id(element, 5000 + z);
        ++z;
    }
    // The selects: one through the tracer, one mapped to an RPI port itself.
    const U2B2_LOGICAL_PORT lp0 = U2B2_ATOM_PORT::input(select.id(), k_select, 0).to_logical_port();
    const U2B2_LOGICAL_PORT lp1 = U2B2_ATOM_PORT::input(select.id(), k_select, 1).to_logical_port();
    // The map call finds the selects through these kind 1 entries. 7000 is not an RPI port, so it
    // is followed through the tracer to element 300 and on to port 6000. 7001 was declared an RPI
    // port when the block was built and is used directly.
    b.store.map(lp0, 7000, 1);
    b.store.map(lp1, 7001, 1);
    tracer.set_port_re_gid(7000, 300);
    tracer.set_re_port_id(300, 6000);
    b.populate();
    b.f.m_creator->rpi_map(&b.store, b.config, b.f.m_chip.get(), nullptr);
    const std::map<std::int64_t, bool>& set = U2B2_CONFIG_CREATOR_MODULE::get_rpi_settings(b.f.m_chip.get());
    // The grounded enable gives 5000 true and the one tied to VCC gives 5001 false. Comparing the
    // whole map also shows that 7000, a mere step on the way, gets no entry.
    EXPECT_EQ(set, (std::map<std::int64_t, bool>{{5000, true}, {5001, false}, {6000, false}, {7001, true}}));

    // An input with two top-level mappings; then the map switched off.
    b.store.map(lp0, 7002, 1);
    MSG_EXPECT_INTERNAL_ERROR_IN(b.f.m_creator->rpi_map(&b.store, b.config, b.f.m_chip.get(), nullptr), "U2B2_CLK",
                                 "More than one top-level port-mapping for iterm", k_unit);
    // Drops the settings written by the first call; otherwise the emptiness check below would find
    // them.
    U2B2_CONFIG_CREATOR_MODULE::clear_rpi_settings();
    cfg_set_value("u2b2_wv_dcm_rpi_support", "off");
    // Constructed while the setting is off. The setting is cleared before rpi_map() runs, so the
    // empty result also shows that the value is taken at construction.
    U2B2_WV_DCM_CONFIG_CREATOR_MODULE off;
    cfg_clear_value("u2b2_wv_dcm_rpi_support");
    off.rpi_map(&b.store, b.config, b.f.m_chip.get(), nullptr);
    EXPECT_TRUE(U2B2_CONFIG_CREATOR_MODULE::get_rpi_settings(b.f.m_chip.get()).empty());
    U2B2_CONFIG_CREATOR_MODULE::clear_rpi_settings();
    get_re_network_tracer().clear();
}

}  // namespace
