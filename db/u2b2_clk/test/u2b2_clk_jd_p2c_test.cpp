// The JD periphery-to-core modules: the creators' configurations per branch
// and timing and register maps of a block's gate, divider and burst atoms;
// the translators' atom grouping and block translation over the blocks'
// placement hierarchy.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2_clk/clk_jd_hssi_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_jd_hssi_p2c_translator_module.h"
#include "db/u2b2_clk/clk_jd_io_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_jd_io_p2c_translator_module.h"
#include "db/u2b2_clk/test/u2b2_clk_jd_fixture.h"
#include "platform/ksym/ksym_property_table.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"

namespace {

using namespace u2b2_clk_test;
namespace B = U2B2_CLK_SYMBOLS::BCM;

// Indexed by position in the timing test: entries 0 and 2 are given to a divider, which then gets
// maps for CLOCK_DIV1 and CLOCK_DIV4, while the omitted entry 1 leaves CLOCK_DIV2 without one.
// Reordering the array would break that pairing.
constexpr DB_OUTPUT_PORT_TYPE k_div[] = {static_cast<DB_OUTPUT_PORT_TYPE>(15003),
                                         static_cast<DB_OUTPUT_PORT_TYPE>(15004),
                                         static_cast<DB_OUTPUT_PORT_TYPE>(15005)};

// Both creators are offered every node, so the test covers selection as well as creation: a
// creator must pass over the other's branch type without adding a configuration.
TEST(U2B2ClkJdP2cCreator, OneConfigurationPerBranchOfItsTypes) {
    DBCM_DEVICE_BUILDER b;
    const std::int32_t io = b.add_node(-1, BCM_SYMBOL(B::cc_dcm_io_p2c_bf), BCM_SYMBOL(bcm_sym("io0")));
    const std::int32_t cw_io = b.add_node(-1, BCM_SYMBOL(B::cw_cc_dcm_io_p2c_bf), BCM_SYMBOL(bcm_sym("io1")));
    const std::int32_t hssi = b.add_node(-1, BCM_SYMBOL(B::cc_dcm_hssi_p2c_bf), BCM_SYMBOL(bcm_sym("hssi0")));
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    CLK_JD_IO_P2C_CONFIG_CREATOR_MODULE io_creator(DEV_FAMILY_JADEON, static_cast<DEV_DEVICE_ENUM>(0));
    CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE hssi_creator(DEV_FAMILY_JADEON, static_cast<DEV_DEVICE_ENUM>(0));
    U2B2_CFG_DB db;
    // Four nodes times two creators make eight calls, yet three configurations are expected. Five
    // calls must add nothing: four because the node is of the other creator's type, and one
    // because io comes round a second time.
    for (const std::int32_t node : {io, cw_io, hssi, io}) {
        io_creator.create_configs(device.get(), node, &db);
        hssi_creator.create_configs(device.get(), node, &db);
    }
    // A fatal assertion, since the loop below dereferences the configurations it looks up by name.
    ASSERT_EQ(db.get_configs().size(), 3u);
    struct CASE {
        const char* name;
        std::int32_t node;
        KSYM config_type;
    };
    for (const CASE& c :
         {CASE{"io0", io, B::IO_P2C}, CASE{"io1", cw_io, B::IO_P2C}, CASE{"hssi0", hssi, B::HSSI_P2C}}) {
        SCOPED_TRACE(c.name);
        const U2B2_CONFIG* config = db.get_config(bcm_sym(c.name));
        // The instance id ties the configuration to its device node, while the UID property and
        // the lookup key are both the node's name. The plain and the cw_ I/O types share the
        // configuration type IO_P2C.
        EXPECT_EQ(config->get_instance_id(), c.node);
        EXPECT_EQ(config->get_properties()->get_symbol_value(U2B2_CLK_SYMBOLS::U2B::UID), bcm_sym(c.name));
        EXPECT_EQ(KSYM(config->get_module_type()), c.config_type);
    }
}

// Block "io0" with its test block (gate, burst counter), test mux and divider.
struct P2C_MAP_FIXTURE {
    // Builds in dependency order: device tree, chip on that device, port routing ids, then the
    // configuration, which needs the finished device. The driver atom comes last so that add() has
    // a source for its inputs.
    P2C_MAP_FIXTURE() : m_netlist(&m_atoms) {
        DBCM_DEVICE_BUILDER b;
        const auto node = [&b](std::int32_t parent, const char* type, KSYM name) {
            return b.add_node(parent, BCM_SYMBOL(bcm_sym(type)), BCM_SYMBOL(name));
        };
        // The nesting matters as much as the names: gate and burst counter sit below the test
        // block, while the test mux and divider hang directly off the main block. The stored node
        // ids are what the expectations later turn into port ids.
        m_block = node(-1, "cc_dcm_io_p2c_bf", bcm_sym("io0"));
        m_test = node(m_block, "test_t", B::cc_dcm_test);
        m_gate = node(m_test, "gate_t", B::cc_clk_gate);
        m_burst = node(m_test, "burst_t", B::cc_burst_cnt);
        m_test_mux = node(m_block, "fc_t", B::mtest_fc);
        m_div = node(m_block, "div_t", B::mdcm_clkdiv);
        m_device = b.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
        DYGR_ROUTE_INFO* ri = m_dygr.get_die().get_route_info();
        // Gives INCLK, ENABLE and OUTCLK distinct routing elements, router ids 0, 1 and 2, so that
        // the three ports cannot be confused with one another.
        ri->set_iport_gid(0, k_inclk, 0, dygr_make_gid_from_router_id(0));
        ri->set_iport_gid(0, k_enable, 0, dygr_make_gid_from_router_id(1));
        ri->set_oport_gid(0, k_outclk, 0, dygr_make_gid_from_router_id(2));
        m_creator.initialize_serial_data(nullptr);
        m_creator.create_configs(m_device.get(), m_block, &m_cfg_db);
        m_config = m_cfg_db.get_config(bcm_sym("io0"));
        m_config->set_netlist_abstraction(&m_netlist);
        // The driver goes into the netlist but not into the configuration. It is there as a fanin
        // source and is not one of the atoms to be mapped.
        m_driver = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        m_atoms.add_node(m_driver);
        m_drive = m_driver->create_output_term(k_outclk);
        m_driver->set_output_term_by_type(m_drive, k_outclk, 0);
        m_sink = cdb_atom_test::add_input(m_driver, k_inclk);
    }

    // A new atom of `type` in the block: INCLK driven, ENABLE too for a
    // gate or burst, and the outputs `fanout` (output types) driving a sink.
    unsigned add(CDB_ATOM_TYPE type, std::vector<DB_OUTPUT_PORT_TYPE> fanout) {
        auto* atom = new cdb_atom_test::TEST_ATOM(type);
        m_atoms.add_node(atom);
        atom->set_location(k_clock_gate_block, 0);
        cdb_atom_test::add_input(atom, k_inclk)->insert_fanin(m_drive);
        if (type != CDB_ATOM_JADEON_CLK_DIVIDER_ENUM) cdb_atom_test::add_input(atom, k_enable)->insert_fanin(m_drive);
        // An output type missing from `fanout` gets no terminal at all, which is how the tests set
        // up the "no fanout" case. A listed one gets a terminal with a sink of its own.
        for (const DB_OUTPUT_PORT_TYPE t : fanout) {
            CDB_ATOM_OTERM* out = atom->create_output_term(t);
            atom->set_output_term_by_type(out, t, 0);
            // The sink is a clock gate too, but it stays out of the configuration. Adding it there
            // would put a second gate among the atoms being mapped and change what the
            // gate-dependent cases test.
            auto* sink = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
            m_atoms.add_node(sink);
            cdb_atom_test::add_input(sink, k_inclk)->insert_fanin(out);
        }
        const auto id = static_cast<unsigned>(atom->get_id());
        m_config->add_atom(id);
        return id;
    }
    // Flattens the map containers stored for one logical port into a single list, in stored order.
    // An unmapped port gives an empty list, which the tests use to check that no map was written.
    // `reg` and `unreg` pick the register and unregister entries; with both false the plain port
    // is looked up.
    std::vector<std::int64_t> mapped(unsigned atom, KSYM port, bool reg, bool unreg) const {
        U2B2_LOGICAL_PORT key;
        key.m_atom_id = atom;
        key.m_port_id = port;
        key.m_port_offset = 0;
        key.m_is_register = reg;
        key.m_is_unregister = unreg;
        std::vector<std::int64_t> out;
        for (const U2B2_PORT_MAP_CONTAINER& m : m_db.get(key, 0)) {
            for (const auto v : m) out.push_back(static_cast<std::int64_t>(v));
        }
        return out;
    }
    // Wraps the one expected port id in a vector so that it compares directly with mapped(). Such
    // a comparison also fails when extra ports were mapped.
    std::vector<std::int64_t> port(std::int32_t instance, KSYM name) const {
        return {m_device->get_port_id(instance, name)};
    }

    // Members are constructed in this order and destroyed in reverse, so the manager guard is set
    // up before everything else in the fixture and goes last.
    JD_SPINE_FIXTURE::MANAGER_GUARD m_manager;
    DYGR_SCOPED_DEVICE m_dygr;
    // Must stay above m_netlist, whose initializer takes the address of this member.
    CDB_ATOM_NETLIST m_atoms;
    PARAM_NETLIST m_netlist;
    cdb_atom_test::TEST_ATOM* m_driver = nullptr;
    CDB_ATOM_OTERM* m_drive = nullptr;
    CDB_ATOM_ITERM* m_sink = nullptr;
    std::int32_t m_block = -1, m_test = -1, m_gate = -1, m_burst = -1, m_test_mux = -1, m_div = -1;
    // Declared before m_chip, which is built from its raw pointer, so the device is destroyed
    // after the chip.
    std::unique_ptr<DBCM_DEVICE> m_device;
    std::unique_ptr<DBCM_CHIP> m_chip;
    U2B2_CFG_DB m_cfg_db;
    U2B2_CONFIG* m_config = nullptr;
    U2B2_PORT_MAP_DB m_db;
    CLK_JD_IO_P2C_CONFIG_CREATOR_MODULE m_creator{DEV_FAMILY_JADEON, static_cast<DEV_DEVICE_ENUM>(0)};
};

// Every case builds its own fixture, and with it an empty port map database, so a map written in
// one case cannot satisfy or spoil a check in another.
TEST(U2B2ClkJdP2cCreator, TimingMapsOfGateDividerAndBurst) {
    namespace R = U2B2_CLK_SYMBOLS;
    const KSYM reg_ns = KSYM::use_namespace("REGISTER");
    // The register keys are symbols inside the REGISTER namespace, so they are made through it
    // rather than as plain symbols.
    const KSYM en_reg = KSYM::use(reg_ns, "en_reg"), div_reg = KSYM::use(reg_ns, "div_reg"),
               burst_reg = KSYM::use(reg_ns, "burst_reg");
    {
        SCOPED_TRACE("gate");
        P2C_MAP_FIXTURE f;
        const unsigned gate = f.add(CDB_ATOM_JADEON_CLK_GATE_ENUM, {k_outclk});
        f.m_creator.port_map_timing(&f.m_db, f.m_config, f.m_chip.get());
        const auto fc = f.port(f.m_test_mux, B::ckmx41_out);
        // The gate's clock input and its enable register both map to the output of the test mux,
        // not to a port of the gate element. The gate's own node appears just for the output,
        // clkout.
        EXPECT_EQ(f.mapped(gate, R::ITERM::INCLK, false, false), fc);
        EXPECT_EQ(f.mapped(gate, en_reg, true, false), fc);
        EXPECT_EQ(f.mapped(gate, R::OTERM::OUTCLK, false, false), f.port(f.m_gate, B::clkout));
        EXPECT_TRUE(f.mapped(gate, en_reg, false, true).empty()) << "a gate was seen";
    }
    {
        SCOPED_TRACE("divider and burst, no gate");
        P2C_MAP_FIXTURE f;
        // Takes outputs 0 and 2 and skips 1, so a single divider shows both a mapped output and
        // one left out for want of fanout.
        const unsigned div = f.add(CDB_ATOM_JADEON_CLK_DIVIDER_ENUM, {k_div[0], k_div[2]});
        const unsigned burst = f.add(CDB_ATOM_JADEON_CLK_BURST_ENUM, {});
        f.m_creator.port_map_timing(&f.m_db, f.m_config, f.m_chip.get());
        const auto fc = f.port(f.m_test_mux, B::ckmx41_out);
        EXPECT_EQ(f.mapped(div, R::ITERM::INCLK, false, false), fc);
        EXPECT_EQ(f.mapped(div, div_reg, true, false), fc);
        EXPECT_EQ(f.mapped(div, R::OTERM::CLOCK_DIV1, false, false), f.port(f.m_div, B::clk_div1));
        EXPECT_TRUE(f.mapped(div, R::OTERM::CLOCK_DIV2, false, false).empty()) << "no fanout";
        EXPECT_EQ(f.mapped(div, R::OTERM::CLOCK_DIV4, false, false), f.port(f.m_div, B::clk_div4));
        EXPECT_EQ(f.mapped(burst, burst_reg, true, false), fc);
        EXPECT_TRUE(f.mapped(burst, R::OTERM::OUTCLK, false, false).empty());
        // Both the burst's own unregister and, under the highest atom id, the gate's.
        std::vector<std::int64_t> both = f.port(f.m_burst, B::burst_enable);
        // The order counts, as the vectors are compared element by element: the burst counter's
        // burst_enable first, then the gate's clk. In the first case, where a gate atom is
        // present, the same unregister lookup gives nothing.
        both.push_back(f.m_device->get_port_id(f.m_gate, B::clk));
        EXPECT_EQ(f.mapped(burst, en_reg, false, true), both);
        // The divider gets no such entry, so the gate's unregister map is not spread over all
        // atoms of the block.
        EXPECT_TRUE(f.mapped(div, en_reg, false, true).empty());
    }
    {
        SCOPED_TRACE("snap stable30: no timing maps, top-level maps still written");
        P2C_MAP_FIXTURE f;
        const unsigned gate = f.add(CDB_ATOM_JADEON_CLK_GATE_ENUM, {k_outclk});
        DBCM_DEVICE_BUILDER vb;
        // This device has just the block's root node, under the same name but with an intent
        // version set. The configuration still comes from the fixture's own device; the chip
        // passed below is what brings the version in.
        vb.set_intent_version(vb.add_node(-1, BCM_SYMBOL(B::cc_dcm_io_p2c_bf), BCM_SYMBOL(bcm_sym("io0"))),
                              "snap-1-stable30");
        const std::unique_ptr<DBCM_DEVICE> versioned = vb.build();
        const DBCM_CHIP chip(versioned.get());
        f.m_creator.port_map_timing(&f.m_db, f.m_config, &chip);
        EXPECT_TRUE(f.mapped(gate, R::ITERM::INCLK, false, false).empty());
        f.m_creator.port_map_top_level(&f.m_db, f.m_config, &chip);  // walks the atoms; nothing routed
    }
    // Silences the echo while an error is provoked on purpose. The returned setting is kept and
    // put back at the end of the test, so later tests are not muted.
    const bool echo = msg_set_stderr_echo(false);
    {
        P2C_MAP_FIXTURE f;
        // A combinational cell is neither gate, divider nor burst. It is added by hand because
        // add() would also give it a location and clock inputs, which this check does not need.
        auto* other = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_LCELL_COMB_ENUM);
        f.m_atoms.add_node(other);
        const auto id = static_cast<unsigned>(other->get_id());
        f.m_config->add_atom(id);
        // The expected text contains the atom's id, so it is put together at run time instead of
        // being a fixed string.
        MSG_EXPECT_INTERNAL_ERROR_IN(
            f.m_creator.port_map_timing(&f.m_db, f.m_config, f.m_chip.get()), "U2B2_CLK",
            "Unexpected atom type detected for atom " + std::to_string(id) + ":JADEON_LCELL_COMB",
            "db/u2b2_clk/clk_jd_io_p2c_config_creator_module");
    }
    msg_set_stderr_echo(echo);
}

}  // namespace

namespace {

using namespace u2b2_clk_test;
namespace B = U2B2_CLK_SYMBOLS::BCM;

// The source unit the errors in the last test must be reported from, so that the same check text
// raised elsewhere does not count.
constexpr const char* k_io_unit = "db/u2b2_clk/clk_jd_io_p2c_translator_module";

// Publishes a cache holding `gids` as routed (nodes 0, 1, ...); clears it on
// destruction.
class SCOPED_ROUTED {
  public:
    explicit SCOPED_ROUTED(const std::vector<DEV_GLOBAL_ID>& gids) {
        auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
        int node = 0;
        // Node numbers follow list order: for two ids the first becomes node 0 and the second node
        // 1. A test that needs real tree nodes has to fill a cache itself, as the routed row mux
        // test does.
        for (const DEV_GLOBAL_ID g : gids) cache->add(g, node++);
        u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(cache);
    }
    // Clears the published cache instead of restoring an earlier one, so two of these must not
    // overlap: the first to end would take the cache away from the other.
    ~SCOPED_ROUTED() { u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(nullptr); }
    // Not copyable, because a copy's destructor would clear the cache while the original is still
    // in scope.
    SCOPED_ROUTED(const SCOPED_ROUTED&) = delete;
    SCOPED_ROUTED& operator=(const SCOPED_ROUTED&) = delete;
};

TEST(U2B2ClkJdP2cTranslator, AtomsJoinTheBlockThatHoldsTheirNestedLocation) {
    JD_P2C_FIXTURE f;
    const unsigned io_gate = f.add_atom(CDB_ATOM_JADEON_CLK_GATE_ENUM, f.nested(2, 1, k_clock_gate_block));
    const unsigned hssi_div = f.add_atom(CDB_ATOM_JADEON_CLK_DIVIDER_ENUM, f.nested(3, 2, JD_P2C_FIXTURE::k_divider));
    // Despite its name this is a clock gate by type. Its location 0 lies in neither block, so it
    // shows that a matching type alone does not bring an atom into io0.
    const unsigned lcell = f.add_atom(CDB_ATOM_JADEON_CLK_GATE_ENUM, 0);
    U2B2_NETLIST::NETLIST netlist(&f.m_atoms);
    CLK_JD_IO_P2C_TRANSLATOR_MODULE io;
    CLK_JD_HSSI_P2C_TRANSLATOR_MODULE hssi;
    io.initialize_serial_data();
    hssi.initialize_serial_data();
    for (U2B2_TRANSLATOR_MODULE* t :
         {static_cast<U2B2_TRANSLATOR_MODULE*>(&io), static_cast<U2B2_TRANSLATOR_MODULE*>(&hssi)}) {
        // Filled anew for each translator. group_atoms takes the set by non-const pointer, and the
        // second translator should see all three atoms whatever the first did with its set.
        U2B2_ATOM_SET atoms;
        for (const unsigned a : {io_gate, hssi_div, lcell}) atoms.insert(a);
        t->group_atoms(&atoms, &netlist, f.m_device.get(), &f.m_cfg_db);
    }
    EXPECT_TRUE(f.config("io0")->has_atom(io_gate));
    EXPECT_FALSE(f.config("io0")->has_atom(hssi_div));
    EXPECT_TRUE(f.config("hssi0")->has_atom(hssi_div));
    EXPECT_FALSE(f.config("hssi0")->has_atom(io_gate));
    EXPECT_FALSE(f.config("io0")->has_atom(lcell));
}

// Nothing used: every element powered down with its idle values; each row
// mux found by its lowered placement name, below its top or bottom block.
TEST(U2B2ClkJdP2cTranslator, AnUnusedIoBlockIsPoweredDownThroughItsNamedMuxes) {
    JD_P2C_FIXTURE f;
    CLK_JD_IO_P2C_TRANSLATOR_MODULE translator;
    translator.initialize_serial_data();
    // No atoms were added to the configuration and no routed cache was published, so nothing in
    // the block counts as used.
    translator.translate(f.config("io0"), f.m_chip.get());
    const JD_P2C_FIXTURE::BLOCK& io = f.m_io;
    for (const std::int32_t id : {io.m_block, io.m_top, io.m_bottom, io.m_test, io.m_gate, io.m_burst, io.m_divider}) {
        EXPECT_EQ(f.get(id, B::powermode_dc), B::POWERDOWN) << id;
    }
    EXPECT_EQ(f.get(io.m_test, B::clkmux_dft), B::CLKOFF);
    EXPECT_EQ(f.get(io.m_gate, B::clkgate_cfg), B::NOGATING);
    EXPECT_EQ(f.get(io.m_burst, B::burst_on), B::BURST_OFF);
    EXPECT_EQ(f.get(io.m_divider, B::test_mode), B::TEST_OFF);
    // "CLOCK_INT0" below the top block: its own select; the other two by stages.
    EXPECT_EQ(f.get(io.m_muxes[0], B::sel), B::CLKIN0);
    for (const std::int32_t mux : {io.m_muxes[1], io.m_muxes[2]}) {
        EXPECT_EQ(f.get(mux, B::powermode_dc), B::POWERDOWN);
        for (const std::int32_t s : f.m_stages[mux]) EXPECT_EQ(f.get(s, B::sel), B::CLK2) << mux;
    }
    // The stages of the first mux keep a null select. This separates the two idle treatments: one
    // writes the mux's own select, the other writes the select of its stages.
    for (const std::int32_t s : f.m_stages[io.m_muxes[0]]) EXPECT_TRUE(f.get(s, B::sel).is_null());
}

TEST(U2B2ClkJdP2cTranslator, UsedGateBurstAndDividerPowerTheBlockUp) {
    JD_P2C_FIXTURE f;
    const unsigned gate = f.add_atom(CDB_ATOM_JADEON_CLK_GATE_ENUM, f.nested(2, 1, k_clock_gate_block));
    const unsigned burst = f.add_atom(CDB_ATOM_JADEON_CLK_BURST_ENUM, f.nested(2, 1, JD_P2C_FIXTURE::k_burst));
    f.m_netlist.set(gate, 42, 4);
    // The atoms are put into the configuration directly, without group_atoms, so this test depends
    // on translation alone.
    f.config("io0")->add_atom(gate);
    f.config("io0")->add_atom(burst);
    // Must stay in scope until translate() has run, since its destructor clears the cache. The
    // divider has no atom in this test; its routed INCLK stands for its use, and it is still
    // expected to power up.
    const SCOPED_ROUTED routed(
        {f.m_inclk[f.nested(2, 1, JD_P2C_FIXTURE::k_burst)], f.m_inclk[f.nested(2, 1, JD_P2C_FIXTURE::k_divider)]});
    CLK_JD_IO_P2C_TRANSLATOR_MODULE translator;
    translator.initialize_serial_data();
    translator.translate(f.config("io0"), f.m_chip.get());
    const JD_P2C_FIXTURE::BLOCK& io = f.m_io;
    for (const std::int32_t id : {io.m_block, io.m_test, io.m_gate, io.m_burst, io.m_divider}) {
        EXPECT_EQ(f.get(id, B::powermode_dc), B::POWERUP) << id;
    }
    EXPECT_EQ(f.get(io.m_gate, B::clkgate_cfg), B::LATCH);
    EXPECT_EQ(f.get(io.m_burst, B::burst_on), B::BURST_ON);
    // The gate and the burst counter share this one select on the test block, so the order of
    // translation decides which value remains.
    EXPECT_EQ(f.get(io.m_test, B::clkmux_dft), B::CLKBURST) << "the burst counter is translated after the gate";
    EXPECT_EQ(f.get(io.m_top, B::powermode_dc), B::POWERDOWN) << "no row mux is used";
}

// The transceiver block picks the 5:1 translation for a mux that is no 4:1
// row clock mux (the I/O block's muxes of that kind take the 4:1 stages).
TEST(U2B2ClkJdP2cTranslator, TransceiverMuxesOfOtherTypesAreFiveToOne) {
    JD_P2C_FIXTURE f;
    CLK_JD_HSSI_P2C_TRANSLATOR_MODULE translator;
    translator.initialize_serial_data();
    translator.translate(f.config("hssi0"), f.m_chip.get());
    // The two muxes differ in type, and their idle values show which path was taken: CLKIN4 for
    // the 5:1 mux, CLKIN0 for the 4:1 mux.
    const std::int32_t mux41 = f.m_hssi.m_muxes[0], mux51 = f.m_hssi.m_muxes[1];
    EXPECT_EQ(f.get(mux51, B::sel), B::CLKIN4);
    for (const std::int32_t c : f.m_stages[mux51]) {
        EXPECT_EQ(f.get(c, B::powermode_dc), B::POWERDOWN);
        EXPECT_TRUE(f.get(c, B::sel).is_null());
    }
    // The cc_rowclkmux41 is translated as a 4:1 mux: its own select, stages powered down.
    EXPECT_EQ(f.get(mux41, B::sel), B::CLKIN0);
    for (const std::int32_t s : f.m_stages[mux41]) EXPECT_EQ(f.get(s, B::powermode_dc), B::POWERDOWN);
    EXPECT_EQ(f.get(f.m_hssi.m_block, B::powermode_dc), B::POWERDOWN);
}

// Row muxes routed on their elements: "CLOCK_INT0" (below the top block)
// from CLKIN2 selects that input and powers the block and its top mux block
// up; the transceiver's 5:1 mux from CLKIN3 selects it.
TEST(U2B2ClkJdP2cTranslator, RoutedRowMuxesSelectTheirInput) {
    JD_P2C_FIXTURE f;
    const DYGR_PLACE_INFO* place = f.m_dygr.get_die().get_place_info();
    const DEV_GLOBAL_ID io_mux = f.nested(2, 1, JD_P2C_FIXTURE::k_row_mux);
    const DEV_GLOBAL_ID hssi_mux51 = place->get_block_id(3, 2, JD_P2C_FIXTURE::k_z + 2);
    CDB_RE_ROUTING routing;
    const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
    auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
    int source = 1;
    // Builds one small routing tree per mux, running source, input element, element 5. For the I/O
    // mux that is source 1, element 2, element 5; for the transceiver mux source 2, element 3,
    // element 5. The expected selects, CLKIN2 and CLKIN3, follow from the input element above
    // element 5.
    for (const auto& [mux, input] : {std::pair{io_mux, 2}, std::pair{hssi_mux51, 3}}) {
        const auto router_id = [&f](DEV_GLOBAL_ID m, int index) {
            return static_cast<int>(dygr_get_router_id_from_gid(f.mux_element(m, index)));
        };
        const int in = routing.append_child(routing.insert_source(source++, port, 0), router_id(mux, input));
        // The cache holds element 5 of each mux, mapped to its node in `routing`. The input
        // elements are left out, so the chosen input has to come from the tree.
        cache->add(f.mux_element(mux, 5), routing.append_child(in, router_id(mux, 5)));
    }
    u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(cache);
    CLK_JD_IO_P2C_TRANSLATOR_MODULE io;
    CLK_JD_HSSI_P2C_TRANSLATOR_MODULE hssi;
    io.initialize_serial_data();
    hssi.initialize_serial_data();
    // Both configurations need this same routing object, because the node numbers in the cache
    // refer to its trees.
    f.config("io0")->set_routing(&routing);
    f.config("hssi0")->set_routing(&routing);
    io.translate(f.config("io0"), f.m_chip.get());
    hssi.translate(f.config("hssi0"), f.m_chip.get());
    // Cleared by hand, as this test does not use SCOPED_ROUTED. Otherwise the cache would stay
    // published for whichever test runs next.
    u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(nullptr);
    EXPECT_EQ(f.get(f.m_io.m_muxes[0], B::sel), B::CLKIN2);
    EXPECT_EQ(f.get(f.m_io.m_muxes[0], B::powermode_dc), B::POWERUP);
    for (const std::int32_t id : {f.m_io.m_block, f.m_io.m_top}) EXPECT_EQ(f.get(id, B::powermode_dc), B::POWERUP);
    EXPECT_EQ(f.get(f.m_io.m_bottom, B::powermode_dc), B::POWERDOWN) << "its mux is unrouted";
    const std::int32_t mux51 = f.m_hssi.m_muxes[1];
    EXPECT_EQ(f.get(mux51, B::sel), B::CLKIN3);
    for (const std::int32_t c : f.m_stages[mux51]) EXPECT_EQ(f.get(c, B::powermode_dc), B::POWERUP);
    EXPECT_EQ(f.get(f.m_hssi.m_block, B::powermode_dc), B::POWERUP);
}

TEST(U2B2ClkJdP2cTranslator, BadBlockHierarchiesStopWithTheirTexts) {
    // Changes the kind of matching entries in place instead of erasing them, so the remaining
    // entries keep their positions in the list.
    const auto without = [](DEV_ELEMENT_ENUM kind) {
        std::vector<DYGR_NESTED_BLOCK> n = JD_P2C_FIXTURE::io_nested();
        for (DYGR_NESTED_BLOCK& b : n) {
            if (b.m_kind == kind) b.m_kind = DEV_ELEMENT_FF;
        }
        return n;
    };
    // Appends at the end for the same reason: existing entries do not move.
    const auto with = [](DYGR_NESTED_BLOCK extra) {
        std::vector<DYGR_NESTED_BLOCK> n = JD_P2C_FIXTURE::io_nested();
        n.push_back(std::move(extra));
        return n;
    };
    std::vector<DYGR_NESTED_BLOCK> unnamed = JD_P2C_FIXTURE::io_nested();
    // Only the name changes. Kind and place in the hierarchy stay valid, so translation gets as
    // far as the prefix check.
    unnamed[3].m_name = "rowmux1";
    struct CASE {
        const char* name;
        std::vector<DYGR_NESTED_BLOCK> nested;
        const char* text;
    };
    // The texts are the conditions of the checks that must fail. "num_blocks == 1" covers a count
    // of zero as well as two, so four cases share it and the traced case name tells them apart.
    const CASE cases[] = {
        {"no row mux", without(JD_P2C_FIXTURE::k_row_mux),
         "hier_info->get_child_blocks(gid, mux_place_block_type, &mux_gids) > 0"},
        {"row mux below the clock sub-block", with({JD_P2C_FIXTURE::k_row_mux, 5, "clock_int9"}),
         "mux_parent_block_type == DEV_ELEMENT_IO_P2C"},
        {"bottom mux without the prefix", unnamed,
         "mux_place_block_name.find(top_bot_mux_name_prefix) != STL_STRING::npos"},
        {"no clock sub-block", without(JD_P2C_FIXTURE::k_clock), "num_blocks == 1"},
        {"two gates", with({k_clock_gate_block, 5, ""}), "num_blocks == 1"},
        {"no burst counter", without(JD_P2C_FIXTURE::k_burst), "num_blocks == 1"},
        {"no divider", without(JD_P2C_FIXTURE::k_divider), "num_blocks == 1"},
    };
    const bool echo = msg_set_stderr_echo(false);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The hierarchy is handed over at construction, so each case needs a fixture of its own.
        JD_P2C_FIXTURE f(c.nested);
        CLK_JD_IO_P2C_TRANSLATOR_MODULE translator;
        translator.initialize_serial_data();
        MSG_EXPECT_INTERNAL_ERROR_IN(translator.translate(f.config("io0"), f.m_chip.get()), "U2B2_CLK", c.text,
                                     k_io_unit);
    }
    {
        SCOPED_TRACE("a block the die does not have there");
        JD_P2C_FIXTURE f;
        CLK_JD_IO_P2C_TRANSLATOR_MODULE translator;
        translator.initialize_serial_data();
        // The hierarchy is the regular one here. The error comes from giving the I/O translator
        // the transceiver's configuration: at that block's position the die has no I/O block, so
        // the lookup yields the illegal id.
        MSG_EXPECT_INTERNAL_ERROR_IN(translator.translate(f.config("hssi0"), f.m_chip.get()), "U2B2_CLK",
                                     "gid != DEV_ILLEGAL_GLOBAL_ID", k_io_unit);
    }
    msg_set_stderr_echo(echo);
}

}  // namespace
