// The JD periphery-to-core creators: configurations per branch and the
// timing and register maps of a block's gate, divider and burst atoms.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/u2b2_clk/clk_jd_hssi_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_jd_io_p2c_config_creator_module.h"
#include "db/u2b2_clk/test/u2b2_clk_jd_fixture.h"
#include "platform/ksym/ksym_property_table.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/u2b2/u2b2_port_map_db.h"

namespace {

using namespace u2b2_clk_test;
namespace B = U2B2_CLK_SYMBOLS::BCM;

constexpr DB_OUTPUT_PORT_TYPE k_div[] = {static_cast<DB_OUTPUT_PORT_TYPE>(15003),
                                         static_cast<DB_OUTPUT_PORT_TYPE>(15004),
                                         static_cast<DB_OUTPUT_PORT_TYPE>(15005)};

TEST(U2B2ClkJdP2cCreator, OneConfigurationPerBranchOfItsTypes) {
    DBCM_DEVICE_BUILDER b;
    const std::int32_t io = b.add_node(-1, BCM_SYMBOL(B::cc_dcm_io_p2c_bf), BCM_SYMBOL(bcm_sym("io0")));
    const std::int32_t cw_io = b.add_node(-1, BCM_SYMBOL(B::cw_cc_dcm_io_p2c_bf), BCM_SYMBOL(bcm_sym("io1")));
    const std::int32_t hssi = b.add_node(-1, BCM_SYMBOL(B::cc_dcm_hssi_p2c_bf), BCM_SYMBOL(bcm_sym("hssi0")));
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    CLK_JD_IO_P2C_CONFIG_CREATOR_MODULE io_creator(DEV_FAMILY_JADEON, static_cast<DEV_DEVICE_ENUM>(0));
    CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE hssi_creator(DEV_FAMILY_JADEON, static_cast<DEV_DEVICE_ENUM>(0));
    U2B2_CFG_DB db;
    for (const std::int32_t node : {io, cw_io, hssi, io}) {
        io_creator.create_configs(device.get(), node, &db);
        hssi_creator.create_configs(device.get(), node, &db);
    }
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
        EXPECT_EQ(config->get_instance_id(), c.node);
        EXPECT_EQ(config->get_properties()->get_symbol_value(U2B2_CLK_SYMBOLS::U2B::UID), bcm_sym(c.name));
        EXPECT_EQ(KSYM(config->get_module_type()), c.config_type);
    }
}

// Block "io0" with its test block (gate, burst counter), test mux and divider.
struct P2C_MAP_FIXTURE {
    P2C_MAP_FIXTURE() : m_netlist(&m_atoms) {
        DBCM_DEVICE_BUILDER b;
        const auto node = [&b](std::int32_t parent, const char* type, KSYM name) {
            return b.add_node(parent, BCM_SYMBOL(bcm_sym(type)), BCM_SYMBOL(name));
        };
        m_block = node(-1, "cc_dcm_io_p2c_bf", bcm_sym("io0"));
        m_test = node(m_block, "test_t", B::cc_dcm_test);
        m_gate = node(m_test, "gate_t", B::cc_clk_gate);
        m_burst = node(m_test, "burst_t", B::cc_burst_cnt);
        m_test_mux = node(m_block, "fc_t", B::mtest_fc);
        m_div = node(m_block, "div_t", B::mdcm_clkdiv);
        m_device = b.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
        DYGR_ROUTE_INFO* ri = m_dygr.get_die().get_route_info();
        ri->set_iport_gid(0, k_inclk, 0, dygr_make_gid_from_router_id(0));
        ri->set_iport_gid(0, k_enable, 0, dygr_make_gid_from_router_id(1));
        ri->set_oport_gid(0, k_outclk, 0, dygr_make_gid_from_router_id(2));
        m_creator.initialize_serial_data(nullptr);
        m_creator.create_configs(m_device.get(), m_block, &m_cfg_db);
        m_config = m_cfg_db.get_config(bcm_sym("io0"));
        m_config->set_netlist_abstraction(&m_netlist);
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
        for (const DB_OUTPUT_PORT_TYPE t : fanout) {
            CDB_ATOM_OTERM* out = atom->create_output_term(t);
            atom->set_output_term_by_type(out, t, 0);
            auto* sink = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
            m_atoms.add_node(sink);
            cdb_atom_test::add_input(sink, k_inclk)->insert_fanin(out);
        }
        const auto id = static_cast<unsigned>(atom->get_id());
        m_config->add_atom(id);
        return id;
    }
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
    std::vector<std::int64_t> port(std::int32_t instance, KSYM name) const {
        return {m_device->get_port_id(instance, name)};
    }

    JD_SPINE_FIXTURE::MANAGER_GUARD m_manager;
    DYGR_SCOPED_DEVICE m_dygr;
    CDB_ATOM_NETLIST m_atoms;
    PARAM_NETLIST m_netlist;
    cdb_atom_test::TEST_ATOM* m_driver = nullptr;
    CDB_ATOM_OTERM* m_drive = nullptr;
    CDB_ATOM_ITERM* m_sink = nullptr;
    std::int32_t m_block = -1, m_test = -1, m_gate = -1, m_burst = -1, m_test_mux = -1, m_div = -1;
    std::unique_ptr<DBCM_DEVICE> m_device;
    std::unique_ptr<DBCM_CHIP> m_chip;
    U2B2_CFG_DB m_cfg_db;
    U2B2_CONFIG* m_config = nullptr;
    U2B2_PORT_MAP_DB m_db;
    CLK_JD_IO_P2C_CONFIG_CREATOR_MODULE m_creator{DEV_FAMILY_JADEON, static_cast<DEV_DEVICE_ENUM>(0)};
};

TEST(U2B2ClkJdP2cCreator, TimingMapsOfGateDividerAndBurst) {
    namespace R = U2B2_CLK_SYMBOLS;
    const KSYM reg_ns = KSYM::use_namespace("REGISTER");
    const KSYM en_reg = KSYM::use(reg_ns, "en_reg"), div_reg = KSYM::use(reg_ns, "div_reg"),
               burst_reg = KSYM::use(reg_ns, "burst_reg");
    {
        SCOPED_TRACE("gate");
        P2C_MAP_FIXTURE f;
        const unsigned gate = f.add(CDB_ATOM_JADEON_CLK_GATE_ENUM, {k_outclk});
        f.m_creator.port_map_timing(&f.m_db, f.m_config, f.m_chip.get());
        const auto fc = f.port(f.m_test_mux, B::ckmx41_out);
        EXPECT_EQ(f.mapped(gate, R::ITERM::INCLK, false, false), fc);
        EXPECT_EQ(f.mapped(gate, en_reg, true, false), fc);
        EXPECT_EQ(f.mapped(gate, R::OTERM::OUTCLK, false, false), f.port(f.m_gate, B::clkout));
        EXPECT_TRUE(f.mapped(gate, en_reg, false, true).empty()) << "a gate was seen";
    }
    {
        SCOPED_TRACE("divider and burst, no gate");
        P2C_MAP_FIXTURE f;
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
        both.push_back(f.m_device->get_port_id(f.m_gate, B::clk));
        EXPECT_EQ(f.mapped(burst, en_reg, false, true), both);
        EXPECT_TRUE(f.mapped(div, en_reg, false, true).empty());
    }
    {
        SCOPED_TRACE("snap stable30: no timing maps, top-level maps still written");
        P2C_MAP_FIXTURE f;
        const unsigned gate = f.add(CDB_ATOM_JADEON_CLK_GATE_ENUM, {k_outclk});
        DBCM_DEVICE_BUILDER vb;
        vb.set_intent_version(vb.add_node(-1, BCM_SYMBOL(B::cc_dcm_io_p2c_bf), BCM_SYMBOL(bcm_sym("io0"))),
                              "snap-1-stable30");
        const std::unique_ptr<DBCM_DEVICE> versioned = vb.build();
        const DBCM_CHIP chip(versioned.get());
        f.m_creator.port_map_timing(&f.m_db, f.m_config, &chip);
        EXPECT_TRUE(f.mapped(gate, R::ITERM::INCLK, false, false).empty());
        f.m_creator.port_map_top_level(&f.m_db, f.m_config, &chip);  // walks the atoms; nothing routed
    }
    const bool echo = msg_set_stderr_echo(false);
    {
        P2C_MAP_FIXTURE f;
        auto* other = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_LCELL_COMB_ENUM);
        f.m_atoms.add_node(other);
        const auto id = static_cast<unsigned>(other->get_id());
        f.m_config->add_atom(id);
        MSG_EXPECT_INTERNAL_ERROR_IN(
            f.m_creator.port_map_timing(&f.m_db, f.m_config, f.m_chip.get()), "U2B2_CLK",
            "Unexpected atom type detected for atom " + std::to_string(id) + ":JADEON_LCELL_COMB",
            "db/u2b2_clk/clk_jd_io_p2c_config_creator_module");
    }
    msg_set_stderr_echo(echo);
}

}  // namespace
