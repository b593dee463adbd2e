// JD devices for the clock translator tests: one spine tap on the die and in
// the configuration model (JD_SPINE_FIXTURE), and the two periphery-to-core
// blocks (JD_P2C_FIXTURE, below).
//
//   die     the default synthetic grid with a spine-tap block (kind 1853)
//           at (1, 1, 39) holding 32 clock-gate blocks (kind 1850) at
//           z 40 .. 71, current for the fixture's lifetime
//   model   root "tap0" of type cc_tap_cs_bf, placed at the tap, with the
//           plane multiplexers "xsclkmux0" .. "xsclkmux31", each with its
//           clock gate xclkgate0 and the four select stages, except plane 1,
//           which has the 2:1 multiplexer instead; plane 0 also has the
//           outer and inner dftmux; a second root "other" of another type
//   atoms   clock-gate atoms made by add_gate, placed on a plane's gate
//           block and located in the configuration-database manager
//
//     JD_SPINE_FIXTURE f;
//     f.m_creator.initialize_serial_data(nullptr);
//     f.m_creator.create_configs(f.m_device.get(), f.m_tap, &f.m_cfg_db);
//     unsigned gate = f.add_gate(5, true, true, 0);   // plane 5, INCLK and ENABLE driven
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/clk_jd_hssi_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_jd_io_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_jd_spine_config_creator_module.h"
#include "db/u2b2_clk/clk_jd_spine_translator_module.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dygr/dygr_route_info.h"
#include "suite/u2b2/u2b2_netlist.h"

namespace u2b2_clk_test {

using BCM_SYMBOL = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

inline KSYM bcm_sym(const std::string& text) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), text); }

inline constexpr auto k_inclk = static_cast<DB_INPUT_PORT_TYPE>(3614);
inline constexpr auto k_enable = static_cast<DB_INPUT_PORT_TYPE>(179);
inline constexpr auto k_outclk = static_cast<DB_OUTPUT_PORT_TYPE>(4546);
inline constexpr auto k_spine_tap_block = static_cast<DEV_ELEMENT_ENUM>(1853);
inline constexpr auto k_clock_gate_block = static_cast<DEV_ELEMENT_ENUM>(1850);

// A netlist abstraction over an atom netlist whose nodes answer parameters
// set by the test (by parameter id).
class PARAM_NETLIST final : public U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION,
                            public U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE {
  public:
    class NODE final : public U2B2_NETLIST::NODE {
      public:
        NODE(const CDB_ATOM_NODE* atom, const std::map<int, int>* params) : m_atom(atom), m_params(params) {}
        KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> get_basic_type() const override {
            return m_atom->get_basic_type_sym();
        }
        const CDB_ATOM_NODE* get_atom() const override { return m_atom; }
        bool get_bool_parameter(int id) const override { return get_enum_parameter(id) != 0; }
        int get_enum_parameter(int id) const override {
            const auto it = m_params->find(id);
            return it == m_params->end() ? 0 : it->second;
        }

      private:
        const CDB_ATOM_NODE* m_atom;
        const std::map<int, int>* m_params;
    };

    explicit PARAM_NETLIST(const CDB_ATOM_NETLIST* atoms) : m_atoms(atoms) {}
    U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> get_node(unsigned atom_id) const override {
        return {new NODE(m_atoms->get_atom_by_id(atom_id), &m_params[atom_id]), true};
    }
    U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* get_atom_netlist() const override {
        return const_cast<PARAM_NETLIST*>(this);
    }
    void set(unsigned atom_id, int param, int value) { m_params[atom_id][param] = value; }

  private:
    const CDB_ATOM_NETLIST* m_atoms;
    mutable std::map<unsigned, std::map<int, int>> m_params;
};

struct JD_SPINE_FIXTURE {
    static constexpr int k_tap_x = 1, k_tap_y = 1, k_tap_z = 39;

    // The die: the default grid, or a listed die whose tap has its spine
    // multiplexer elements (kind 318, index 128 + p, at the tap's z) and
    // their drivers, first side "S3__<name>[p]" (wire p) driving plane p and
    // second side "S2__<name>[p]" (wire 32 + p) driving plane p + 1 (mod 32),
    // <name> "CLK_32" or, as on family 28, "TCLK"; the elements are ports of
    // the tap's configuration-block template, the drives edges of graph 1.
    enum DIE { GRID, DRIVERS_CLK_32, DRIVERS_TCLK };
    static constexpr std::uint32_t spine_mux(int plane) { return static_cast<std::uint32_t>(plane); }
    static constexpr std::uint32_t first_side(int plane) { return static_cast<std::uint32_t>(32 + plane); }
    static constexpr std::uint32_t second_side(int plane) { return static_cast<std::uint32_t>(64 + plane); }

    static DYGR_DIE_PARAMS die_params(bool with_tap, int gate_blocks, DIE die = GRID) {
        DYGR_DIE_PARAMS p;
        if (die != GRID) {
            const std::string name = die == DRIVERS_TCLK ? "TCLK[" : "CLK_32[";
            auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>();
            t->m_block_kind = k_spine_tap_block;
            for (int plane = 0; plane < 32; ++plane) {
                p.m_test_elements.push_back({DEV_ELEMENT_SPINE_CLKIN, k_tap_x, k_tap_y, 128 + plane, k_tap_z});
                t->m_ports.push_back({"SPINE_MUX[" + std::to_string(plane) + "]", BLC_PORT_TYPE_IN,
                                      DEV_ELEMENT_SPINE_CLKIN, 128 + plane, false});
            }
            for (const char* side : {"S3__", "S2__"}) {
                for (int plane = 0; plane < 32; ++plane) {
                    const int wire = static_cast<int>(p.m_test_elements.size()) - 32;
                    p.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, k_tap_x, k_tap_y, wire});
                    t->m_ports.push_back(
                        {side + name + std::to_string(plane) + "]", BLC_PORT_TYPE_IN, DEV_ELEMENT_H_WIRE, wire, true});
                }
            }
            for (int plane = 0; plane < 32; ++plane) {
                t->m_edges.emplace_back(first_side(plane), spine_mux(plane));
                t->m_edges.emplace_back(second_side(plane), spine_mux((plane + 1) % 32));
            }
            p.m_block_instances.push_back({t, DEV_ILLEGAL_GLOBAL_ID});  // placed below
        }
        if (with_tap) {
            DYGR_COMPOSITE_BLOCK tap;
            tap.m_kind = k_spine_tap_block;
            tap.m_x = k_tap_x;
            tap.m_y = k_tap_y;
            tap.m_z = k_tap_z;
            tap.m_sub_blocks = gate_blocks;
            tap.m_sub_block_kind = k_clock_gate_block;
            p.m_composite_blocks.push_back(tap);
        }
        if (!p.m_block_instances.empty()) {
            p.m_block_instances[0].m_place_block =
                DYGR_PLACE_INFO(p).get_block_id(k_tap_x, k_tap_y, static_cast<std::uint32_t>(k_tap_z));
        }
        return p;
    }

    // Destroys the configuration-database manager after every other member.
    struct MANAGER_GUARD {
        MANAGER_GUARD() { U2B2_CFG_DB_MANAGER::get_or_create_instance(); }
        ~MANAGER_GUARD() { U2B2_CFG_DB_MANAGER::destroy_instance(); }
    };

    // With `backwards`, the tap lists its multiplexers from plane 31 down to
    // plane 0 and then a second "xsclkmux0" (m_second_mux0, with a gate and
    // stages of its own).
    explicit JD_SPINE_FIXTURE(bool with_tap = true, int gate_blocks = 32, DIE die = GRID,
                              DEV_DEVICE_ENUM device = DEV_DEVICE_SYN_J300, bool backwards = false)
        : m_dygr(die_params(with_tap, gate_blocks, die), device), m_netlist(&m_atoms) {
        namespace B = U2B2_CLK_SYMBOLS::BCM;
        DBCM_DEVICE_BUILDER b;
        m_tap = b.add_node(-1, BCM_SYMBOL(B::cc_tap_cs_bf), BCM_SYMBOL(bcm_sym("tap0")));
        const BCM_SYMBOL stage_t(bcm_sym("stage_t"));
        // The multiplexer of plane p (its gate and stages), named "xsclkmux<p>".
        const auto add_mux = [&](int p, std::vector<std::int32_t>& ids) {
            const std::int32_t mux = b.add_node(m_tap, BCM_SYMBOL(bcm_sym("sclkmux_t")),
                                                BCM_SYMBOL(bcm_sym("xsclkmux" + std::to_string(p))));
            ids = {mux, b.add_node(mux, BCM_SYMBOL(bcm_sym("clkgate_t")), BCM_SYMBOL(B::xclkgate0))};
            if (p == 1) {
                ids.push_back(b.add_node(mux, stage_t, BCM_SYMBOL(B::clk_2to1_s_dolsgn_cs_dolsgn_1)));
            } else {
                for (const KSYM s : {B::mux0_dolsgn_cs_dolsgn_2, B::mux1_dolsgn_cs_dolsgn_2,
                                     B::outmx41_dolsgn_cs_dolsgn_1, B::outmx51_dolsgn_cs_dolsgn_0}) {
                    ids.push_back(b.add_node(mux, stage_t, BCM_SYMBOL(s)));
                }
            }
        };
        m_muxes.resize(32);
        m_gates.resize(32);
        m_stages.resize(32);
        for (int k = 0; k < 32; ++k) {
            const int p = backwards ? 31 - k : k;
            std::vector<std::int32_t> ids;
            add_mux(p, ids);
            m_muxes[p] = ids[0];
            m_gates[p] = ids[1];
            m_stages[p].assign(ids.begin() + 2, ids.end());
        }
        if (backwards) add_mux(0, m_second_mux0);
        m_dft_outer = b.add_node(m_muxes[0], stage_t, BCM_SYMBOL(B::dftmux));
        m_dft_inner = b.add_node(m_dft_outer, stage_t, BCM_SYMBOL(B::dftmux));
        const BCM_SYMBOL up(B::POWERUP), down(B::POWERDOWN);
        for (const char* t : {"cc_tap_cs_bf", "sclkmux_t", "clkgate_t", "stage_t"}) {
            b.add_custom_attribute(BCM_SYMBOL(bcm_sym(t)), B::powermode_dc, {up, down}, up);
        }
        b.add_custom_attribute(stage_t, B::sel, {BCM_SYMBOL(B::CLK1), BCM_SYMBOL(B::CLK2)}, BCM_SYMBOL(B::CLK1));
        const BCM_SYMBOL gate_t(bcm_sym("clkgate_t"));
        b.add_custom_attribute(gate_t, B::clkgate_dft, {BCM_SYMBOL(B::TEST_OFF)}, BCM_SYMBOL(B::TEST_OFF));
        b.add_custom_attribute(gate_t, B::clkgate_cfg,
                               {BCM_SYMBOL(B::COMB), BCM_SYMBOL(B::NOGATING), BCM_SYMBOL(B::LATCH)},
                               BCM_SYMBOL(B::NOGATING));
        m_other = b.add_node(-1, BCM_SYMBOL(bcm_sym("other_t")), BCM_SYMBOL(bcm_sym("other")));
        b.place_instance_at(m_tap, k_tap_x, k_tap_y, k_tap_z);
        if (with_tap) {
            const DYGR_PLACE_INFO* place = m_dygr.get_die().get_place_info();
            for (int z = k_tap_z; z <= k_tap_z + gate_blocks; ++z) {
                b.place_instance(m_tap, place->get_block_id(k_tap_x, k_tap_y, static_cast<std::uint32_t>(z)));
            }
        }
        m_device = b.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
    }
    JD_SPINE_FIXTURE(const JD_SPINE_FIXTURE&) = delete;
    JD_SPINE_FIXTURE& operator=(const JD_SPINE_FIXTURE&) = delete;

    // The placement block of plane p's clock gate.
    DEV_GLOBAL_ID gate_block(int plane) const {
        return m_dygr.get_die().get_place_info()->get_block_id(k_tap_x, k_tap_y, k_tap_z + 1 + plane);
    }
    // The spine-tap configuration (made on first use).
    U2B2_CONFIG* config() {
        m_creator.create_configs(m_device.get(), m_tap, &m_cfg_db);
        U2B2_CONFIG* c = m_cfg_db.get_config(bcm_sym("tap0"));
        c->set_netlist_abstraction(&m_netlist);
        c->set_netlist_bridge(&m_netlist);
        return c;
    }
    // A clock-gate atom at z `z` of the tap (plane z - 40), its INCLK and
    // ENABLE driven as asked, gate mode `mode`; added to the configuration.
    unsigned add_gate(int z, bool inclk, bool enable, int mode) {
        if (m_driver == nullptr) {
            m_driver = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
            m_atoms.add_node(m_driver);
            m_drive = m_driver->create_output_term(k_outclk);
            m_driver->set_output_term_by_type(m_drive, k_outclk, 0);
        }
        auto* gate = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        m_atoms.add_node(gate);
        const DEV_GLOBAL_ID block =
            m_dygr.get_die().get_place_info()->get_block_id(k_tap_x, k_tap_y, static_cast<std::uint32_t>(z));
        gate->set_location(k_clock_gate_block, block);
        // The gate's clock ports reach elements 3 z, 3 z + 1 and 3 z + 2 of the die.
        DYGR_ROUTE_INFO* ri = m_dygr.get_die().get_route_info();
        const auto element = [z](int k) { return dygr_make_gid_from_router_id(3 * z + k); };
        ri->set_iport_gid(static_cast<std::int32_t>(block), k_inclk, 0, element(0));
        ri->set_iport_gid(static_cast<std::int32_t>(block), k_enable, 0, element(1));
        ri->set_oport_gid(static_cast<std::int32_t>(block), k_outclk, 0, element(2));
        CDB_ATOM_ITERM* in = cdb_atom_test::add_input(gate, k_inclk);
        CDB_ATOM_ITERM* en = cdb_atom_test::add_input(gate, k_enable);
        if (inclk) in->insert_fanin(m_drive);
        if (enable) en->insert_fanin(m_drive);
        CDB_ATOM_OTERM* out = gate->create_output_term(k_outclk);
        gate->set_output_term_by_type(out, k_outclk, 0);
        const auto id = static_cast<unsigned>(gate->get_id());
        m_netlist.set(id, 42, mode);
        U2B2_CFG_DB_MANAGER::get_instance()->set_location(id, U2B2_COORD(k_tap_x, k_tap_y, z, 0));
        config()->add_atom(id);
        return id;
    }

    MANAGER_GUARD m_manager;
    DYGR_SCOPED_DEVICE m_dygr;
    CDB_ATOM_NETLIST m_atoms;
    PARAM_NETLIST m_netlist;
    cdb_atom_test::TEST_ATOM* m_driver = nullptr;
    CDB_ATOM_OTERM* m_drive = nullptr;
    std::int32_t m_tap = -1, m_other = -1;
    std::vector<std::int32_t> m_muxes, m_gates;
    std::vector<std::vector<std::int32_t>> m_stages;  // per plane, in select order
    std::vector<std::int32_t> m_second_mux0;          // backwards: the multiplexer, its gate and stages
    std::int32_t m_dft_outer = -1, m_dft_inner = -1;
    KSYM get(std::int32_t id, KSYM name) const { return m_chip->get_instance(id).get_symbol(name); }
    std::unique_ptr<DBCM_DEVICE> m_device;
    std::unique_ptr<DBCM_CHIP> m_chip;
    U2B2_CFG_DB m_cfg_db;
    CLK_JD_SPINE_CONFIG_CREATOR_MODULE m_creator{DEV_FAMILY_JADEON, static_cast<DEV_DEVICE_ENUM>(0)};
};

// A JD die with an I/O periphery-to-core block (kind 1858) at (2, 1, 10) and
// a transceiver one (kind 1869) at (3, 2, 10), their block hierarchies
// nested below them, and the configuration model's blocks "io0" and
// "hssi0" placed there.
//
//   io0    top mux block > row mux "CLOCK_INT0", bottom mux block > row
//          mux "clock_int1", row mux "rowmux2", clock sub-block > gate and
//          burst counter, divider (io_nested(); a test may pass others)
//   hssi0  row muxes "MUX41" (a 4:1 mux) and "mux51" (a 5:1 mux), clock
//          sub-block > gate and burst counter, divider
//
// A row mux block's elements (kind 1860, at its z): its output at index 5
// and the inputs "CLKIN<k>" at index k driving it (mux_element, graph 1).
// The model's row muxes: clock_int0 a cc_rowclkmux41 with its own select,
// clock_int1 and rowmux2 of stages alone; below hssi0 mux41 another
// cc_rowclkmux41, mux51 of another type with its four 5:1 children. The gate, burst and divider blocks have INCLK
// elements (wires of their tile), routed when the test publishes a cache.
struct JD_P2C_FIXTURE {
    static constexpr int k_z = 10;
    static constexpr auto k_io_block = static_cast<DEV_ELEMENT_ENUM>(1858);
    static constexpr auto k_hssi_block = static_cast<DEV_ELEMENT_ENUM>(1869);
    static constexpr auto k_row_mux = static_cast<DEV_ELEMENT_ENUM>(1859);
    static constexpr auto k_clock = static_cast<DEV_ELEMENT_ENUM>(1074);
    static constexpr auto k_burst = static_cast<DEV_ELEMENT_ENUM>(1073);
    static constexpr auto k_divider = static_cast<DEV_ELEMENT_ENUM>(1078);

    static std::vector<DYGR_NESTED_BLOCK> io_nested() {
        return {{static_cast<DEV_ELEMENT_ENUM>(1861), -1, ""},
                {k_row_mux, 0, "CLOCK_INT0"},
                {static_cast<DEV_ELEMENT_ENUM>(1863), -1, ""},
                {k_row_mux, 2, "clock_int1"},
                {k_row_mux, -1, "rowmux2"},
                {k_clock, -1, ""},
                {k_clock_gate_block, 5, ""},
                {k_burst, 5, ""},
                {k_divider, -1, ""}};
    }
    static std::vector<DYGR_NESTED_BLOCK> hssi_nested() {
        return {{k_row_mux, -1, "MUX41"},    {k_row_mux, -1, "mux51"}, {k_clock, -1, ""},
                {k_clock_gate_block, 2, ""}, {k_burst, 2, ""},         {k_divider, -1, ""}};
    }
    static DYGR_DIE_PARAMS die_params(std::vector<DYGR_NESTED_BLOCK> io) {
        DYGR_DIE_PARAMS p;
        for (const auto& [kind, x, y, nested] :
             {std::tuple{k_io_block, 2, 1, std::move(io)}, std::tuple{k_hssi_block, 3, 2, hssi_nested()}}) {
            DYGR_COMPOSITE_BLOCK b;
            b.m_kind = kind;
            b.m_x = x;
            b.m_y = y;
            b.m_z = k_z;
            b.m_nested = nested;
            p.m_composite_blocks.push_back(b);
        }
        // The elements: wires 0 to 5 at z 0 of both tiles, and at each row
        // mux block's z its output (index 5) and inputs "CLKIN0" to "CLKIN3"
        // (indexes 0 to 3), kind 1860, ports of the row mux template.
        auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>();
        t->m_block_kind = k_row_mux;
        for (int k = 0; k < 4; ++k) {
            t->m_ports.push_back(
                {"CLKIN" + std::to_string(k), BLC_PORT_TYPE_IN, DEV_ELEMENT_CC_ROWCLKMUX41_RE, k, true});
            t->m_edges.emplace_back(static_cast<std::uint32_t>(k), 4u);
        }
        t->m_ports.push_back({"rowclk_out", BLC_PORT_TYPE_OUT, DEV_ELEMENT_CC_ROWCLKMUX41_RE, 5, false});
        const DYGR_PLACE_INFO place(p);
        for (const auto& [x, y] : {std::pair{2, 1}, std::pair{3, 2}}) {
            for (int w = 0; w < 6; ++w) p.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, x, y, w});
            for (auto z = static_cast<std::uint32_t>(k_z + 1);; ++z) {
                const DEV_GLOBAL_ID at =
                    place.get_block_id(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), z);
                if (at == DEV_ILLEGAL_GLOBAL_ID) break;
                if (place.get_block(at)->get_element_enum() != k_row_mux) continue;
                for (const int index : {0, 1, 2, 3, 5}) {
                    p.m_test_elements.push_back({DEV_ELEMENT_CC_ROWCLKMUX41_RE, x, y, index, static_cast<int>(z)});
                }
                p.m_block_instances.push_back({t, at});
            }
        }
        return p;
    }

    explicit JD_P2C_FIXTURE(std::vector<DYGR_NESTED_BLOCK> io = io_nested())
        : m_dygr(die_params(std::move(io))), m_netlist(&m_atoms) {
        namespace B = U2B2_CLK_SYMBOLS::BCM;
        DBCM_DEVICE_BUILDER b;
        const auto node = [&b](std::int32_t parent, const char* type, KSYM name) {
            return b.add_node(parent, BCM_SYMBOL(bcm_sym(type)), BCM_SYMBOL(name));
        };
        const auto attr = [&b](const char* type, KSYM name, std::vector<KSYM> values) {
            std::vector<BCM_SYMBOL> legal;
            for (const KSYM v : values) legal.push_back(BCM_SYMBOL(v));
            b.add_custom_attribute(BCM_SYMBOL(bcm_sym(type)), name, legal, legal.front());
        };
        const auto row_mux = [&](std::int32_t parent, const char* type, const char* name) {
            const std::int32_t mux = node(parent, type, bcm_sym(name));
            std::vector<std::int32_t> stages;
            for (const KSYM s :
                 {B::mux0_dolsgn_dcm_dolsgn_1, B::mux1_dolsgn_dcm_dolsgn_1, B::outmux_dolsgn_dcm_dolsgn_0}) {
                stages.push_back(node(mux, "stage_t", s));
            }
            m_stages[mux] = stages;
            return mux;
        };
        const auto clock_parts = [&](std::int32_t block, BLOCK& out) {
            out.m_test = node(block, "test_t", B::cc_dcm_test);
            out.m_gate = node(out.m_test, "gate_t", B::cc_clk_gate);
            out.m_burst = node(out.m_test, "cnt_t", B::cc_burst_cnt);
            node(block, "fc_t", B::mtest_fc);
            out.m_divider = node(block, "div_t", B::mdcm_clkdiv);
        };
        m_io.m_block = node(-1, "cc_dcm_io_p2c_bf", bcm_sym("io0"));
        m_io.m_top = node(m_io.m_block, "muxblk_t", B::mp2c_mux_top);
        m_io.m_muxes.push_back(row_mux(m_io.m_top, "cc_rowclkmux41", "clock_int0"));
        m_io.m_bottom = node(m_io.m_block, "muxblk_t", B::mp2c_mux_bot);
        m_io.m_muxes.push_back(row_mux(m_io.m_bottom, "rowmux_t", "clock_int1"));
        m_io.m_muxes.push_back(row_mux(m_io.m_block, "rowmux_t", "rowmux2"));
        clock_parts(m_io.m_block, m_io);
        m_hssi.m_block = node(-1, "cc_dcm_hssi_p2c_bf", bcm_sym("hssi0"));
        m_hssi.m_muxes.push_back(row_mux(m_hssi.m_block, "cc_rowclkmux41", "mux41"));
        m_hssi.m_muxes.push_back(node(m_hssi.m_block, "mux51_t", bcm_sym("mux51")));
        for (const KSYM c : {B::mux_001_dolsgn_dcm_dolsgn_2, B::mux_010_dolsgn_dcm_dolsgn_2,
                             B::mux_011_dolsgn_dcm_dolsgn_1, B::mux_111_dolsgn_dcm_dolsgn_0}) {
            m_stages[m_hssi.m_muxes[1]].push_back(node(m_hssi.m_muxes[1], "stage51_t", c));
        }
        clock_parts(m_hssi.m_block, m_hssi);
        for (const char* t : {"cc_dcm_io_p2c_bf", "cc_dcm_hssi_p2c_bf", "muxblk_t", "cc_rowclkmux41", "rowmux_t",
                              "stage_t", "mux51_t", "stage51_t", "test_t", "gate_t", "cnt_t", "div_t"}) {
            attr(t, B::powermode_dc, {B::POWERUP, B::POWERDOWN});
        }
        attr("cc_rowclkmux41", B::sel, {B::CLKIN0, B::CLKIN1, B::CLKIN2, B::CLKIN3});
        attr("stage_t", B::sel, {B::CLK1, B::CLK2});
        attr("mux51_t", B::sel, {B::CLKIN0, B::CLKIN1, B::CLKIN2, B::CLKIN3, B::CLKIN4});
        attr("test_t", B::clkmux_dft, {B::CLKOFF, B::CLKGATE, B::CLKBURST});
        attr("gate_t", B::clkgate_dft, {B::TEST_OFF});
        attr("gate_t", B::clkgate_cfg, {B::COMB, B::NOGATING, B::LATCH});
        attr("cnt_t", B::burst_on, {B::BURST_ON, B::BURST_OFF});
        attr("cnt_t", B::burst_inv, {B::BURST_INV_ON, B::BURST_INV_OFF});
        attr("div_t", B::test_mode, {B::TEST_OFF});
        b.place_instance_at(m_io.m_block, 2, 1, k_z);
        b.place_instance_at(m_hssi.m_block, 3, 2, k_z);
        const DYGR_PLACE_INFO* place = m_dygr.get_die().get_place_info();
        DYGR_ROUTE_INFO* ri = m_dygr.get_die().get_route_info();
        for (const auto& [block, x, y] : {std::tuple{m_io.m_block, 2, 1}, std::tuple{m_hssi.m_block, 3, 2}}) {
            // The block and every block nested in it hold the instance; the
            // clock elements' INCLK inputs are wires 0, 1, 2 of the tile.
            int wire = 0;
            for (auto z = static_cast<std::uint32_t>(k_z);; ++z) {
                const DEV_GLOBAL_ID at =
                    place->get_block_id(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), z);
                if (at == DEV_ILLEGAL_GLOBAL_ID) break;
                b.place_instance(block, at);
                const DEV_ELEMENT_ENUM kind = place->get_block(at)->get_element_enum();
                if (kind == k_clock_gate_block || kind == k_burst || kind == k_divider) {
                    const DEV_GLOBAL_ID in =
                        ri->get_gid(DEV_ELEMENT_H_WIRE, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0,
                                    static_cast<std::uint32_t>(wire++));
                    ri->set_iport_gid(static_cast<std::int32_t>(at), k_inclk, 0, in);
                    m_inclk[at] = in;
                }
            }
        }
        m_device = b.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
        m_io_creator.create_configs(m_device.get(), m_io.m_block, &m_cfg_db);
        m_hssi_creator.create_configs(m_device.get(), m_hssi.m_block, &m_cfg_db);
        for (const char* name : {"io0", "hssi0"}) {
            U2B2_CONFIG* c = m_cfg_db.get_config(bcm_sym(name));
            c->set_netlist_abstraction(&m_netlist);
            c->set_netlist_bridge(&m_netlist);
        }
    }
    JD_P2C_FIXTURE(const JD_P2C_FIXTURE&) = delete;
    JD_P2C_FIXTURE& operator=(const JD_P2C_FIXTURE&) = delete;

    U2B2_CONFIG* config(const char* name) { return m_cfg_db.get_config(bcm_sym(name)); }
    // Element `index` (5: the output, k: input CLKIN<k>) of row mux block `mux`.
    DEV_GLOBAL_ID mux_element(DEV_GLOBAL_ID mux, int index) const {
        const DYGR_PLACE_BLOCK* b = m_dygr.get_die().get_place_info()->get_block(mux);
        return m_dygr.get_die().get_route_info()->get_gid(
            DEV_ELEMENT_CC_ROWCLKMUX41_RE, static_cast<std::uint32_t>(b->get_x()),
            static_cast<std::uint32_t>(b->get_y()), static_cast<std::uint32_t>(b->get_z()),
            static_cast<std::uint32_t>(index));
    }
    // The placement block of kind `kind` nested in the block at (x, y), the
    // first one from z 11 up; DEV_ILLEGAL_GLOBAL_ID for none.
    DEV_GLOBAL_ID nested(int x, int y, DEV_ELEMENT_ENUM kind) const {
        const DYGR_PLACE_INFO* place = m_dygr.get_die().get_place_info();
        for (auto z = static_cast<std::uint32_t>(k_z + 1);; ++z) {
            const DEV_GLOBAL_ID at =
                place->get_block_id(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), z);
            if (at == DEV_ILLEGAL_GLOBAL_ID || place->get_block(at)->get_element_enum() == kind) return at;
        }
    }
    // A new atom of `type` placed on placement block `block`, in no configuration.
    unsigned add_atom(CDB_ATOM_TYPE type, DEV_GLOBAL_ID block) {
        auto* atom = new cdb_atom_test::TEST_ATOM(type);
        m_atoms.add_node(atom);
        atom->set_location(m_dygr.get_die().get_place_info()->get_block(block)->get_element_enum(), block);
        return static_cast<unsigned>(atom->get_id());
    }
    KSYM get(std::int32_t id, KSYM name) const { return m_chip->get_instance(id).get_symbol(name); }

    struct BLOCK {
        std::int32_t m_block = -1, m_top = -1, m_bottom = -1, m_test = -1, m_gate = -1, m_burst = -1, m_divider = -1;
        std::vector<std::int32_t> m_muxes;
    };

    JD_SPINE_FIXTURE::MANAGER_GUARD m_manager;
    DYGR_SCOPED_DEVICE m_dygr;
    CDB_ATOM_NETLIST m_atoms;
    PARAM_NETLIST m_netlist;
    BLOCK m_io, m_hssi;
    std::map<std::int32_t, std::vector<std::int32_t>> m_stages;  // of each row mux
    std::map<DEV_GLOBAL_ID, DEV_GLOBAL_ID> m_inclk;              // INCLK element of each clock block
    std::unique_ptr<DBCM_DEVICE> m_device;
    std::unique_ptr<DBCM_CHIP> m_chip;
    U2B2_CFG_DB m_cfg_db;
    CLK_JD_IO_P2C_CONFIG_CREATOR_MODULE m_io_creator{DEV_FAMILY_JADEON, static_cast<DEV_DEVICE_ENUM>(0)};
    CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE m_hssi_creator{DEV_FAMILY_JADEON, static_cast<DEV_DEVICE_ENUM>(0)};
};

}  // namespace u2b2_clk_test
