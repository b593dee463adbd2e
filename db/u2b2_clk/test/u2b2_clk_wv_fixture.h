// A WV device for the dynamic clock mux tests.
//
//   die      a synthetic die of `width` x 4 tiles whose basic information
//            answers the given height, with DR_DIST_CLK_MUX placement blocks
//            of the given kinds and rows (WV_DIE)
//   model    DCM blocks added by add_block (type and name as asked), each
//            with every sub-block the module names (gmux0-11, rmux0-8,
//            pmux0-11, gburst0-11, gswitch0-11, mux0-7, lptxmux, lprxmux,
//            txmux, rxmux, finaltristate) and the top-level ports
//            "clkin[0]" (input) and "io[0]" (bidirectional); the chip of
//            the model is the thread's current chip
//   atoms    WYVERNEL clock atoms made by add_atom with their parameters
//            (by number) and place-block path, and drivers made by drive
//
//     WV_FIXTURE f;
//     f.add_block("cc_dcm_io_m_2", "mid");
//     f.build();
//     U2B2_CONFIG* mid = f.config("mid");
//     WV_FIXTURE::ATOM buf = f.add_atom(CDB_ATOM_WYVERNEL_CLKBUF_ENUM, {{42, 2}}, "mid.gclk5.buf");
//     f.script(mid).m_oterm_steps.push_back(U2B2_BLC_WALK_STEP::atom("MID/GCLK5", buf.m_node));
//     f.populate(mid);
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/clk_wv_dcm_config_creator_module.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym_property_table.h"
#include "platform/u2b2/u2b2_blc_walker.h"
#include "platform/u2b2/u2b2_thread_local_data.h"
#include "suite/u2b2/u2b2_netlist.h"

namespace u2b2_clk_wv_test {

using BCM_SYMBOL = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
using NODE_PTR = U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE>;

inline KSYM bcm(const std::string& text) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), text); }
inline KSYM dcm(const std::string& text) { return KSYM::use(KSYM::use_namespace("cc_dcm"), text); }

// A die of `width` x 4 tiles whose basic information answers `height`,
// with DR_DIST_CLK_MUX blocks of the given kinds at the given rows.
struct WV_DIE {
    struct MUX {
        int m_kind;
        int m_y;
    };
    static DYGR_DIE_PARAMS params(int width, const std::vector<MUX>& muxes) {
        DYGR_DIE_PARAMS p;
        p.m_x_extent = width;
        p.m_y_extent = 4;
        int z = 10;
        for (const MUX& m : muxes) {
            DYGR_COMPOSITE_BLOCK b;
            b.m_kind = static_cast<DEV_ELEMENT_ENUM>(m.m_kind);
            b.m_x = 0;
            b.m_y = m.m_y;
            b.m_z = z++;
            p.m_composite_blocks.push_back(b);
        }
        return p;
    }
    WV_DIE(int width, int height, const std::vector<MUX>& muxes) : m_dygr(params(width, muxes)) {
        m_dygr.get_basic_info()->set_location_sizes(width, height);
    }
    DYGR_SCOPED_DEVICE m_dygr;
};

// A node of a clock atom: its atom, parameters by number and place path.
class WV_NODE final : public U2B2_NETLIST::NODE {
  public:
    WV_NODE(const CDB_ATOM_NODE* atom, std::map<int, int> params, std::string path)
        : m_atom(atom), m_params(std::move(params)), m_path(std::move(path)) {}
    KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> get_basic_type() const override {
        return m_atom->get_basic_type_sym();
    }
    const CDB_ATOM_NODE* get_atom() const override { return m_atom; }
    KSYM get_type() const override { return dsym_enum_to_symbol(m_atom->get_atom_type()).get_symbol(); }
    int get_enum_parameter(int id) const override {
        const auto it = m_params.find(id);
        return it == m_params.end() ? 0 : it->second;
    }
    std::string get_place_block_path() const override { return m_path; }

  private:
    const CDB_ATOM_NODE* m_atom;
    std::map<int, int> m_params;
    std::string m_path;
};

// The abstraction over the fixture's atoms: a node lent per atom id.
class WV_NETLIST final : public U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION, public U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE {
  public:
    NODE_PTR get_node(unsigned atom_id) const override {
        const auto it = m_nodes.find(atom_id);
        return it == m_nodes.end() ? NODE_PTR() : NODE_PTR(it->second.get(), false);
    }
    U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* get_atom_netlist() const override { return const_cast<WV_NETLIST*>(this); }
    std::map<unsigned, std::unique_ptr<WV_NODE>> m_nodes;
};

struct WV_FIXTURE {
    struct MANAGER_GUARD {
        MANAGER_GUARD() { U2B2_CFG_DB_MANAGER::get_or_create_instance(); }
        ~MANAGER_GUARD() {
            U2B2_CFG_DB_MANAGER::destroy_instance();
            U2B2_BLC_WALKER::clear_scripts();
            u2b2_set_thread_local_data(nullptr);
        }
    };
    struct ATOM {
        cdb_atom_test::TEST_ATOM* m_atom = nullptr;
        NODE_PTR* m_node = nullptr;
        unsigned id() const { return static_cast<unsigned>(m_atom->get_id()); }
    };

    explicit WV_FIXTURE(int width = 8, int height = 224, std::vector<WV_DIE::MUX> muxes = {})
        : m_die(width, height, muxes) {}

    // A block of `type` named `name` at row `y` (place_instance_at (0, y, 0)).
    std::int32_t add_block(const char* type, const char* name, int y = 0) {
        const std::int32_t id = m_builder.add_node(-1, BCM_SYMBOL(bcm(type)), BCM_SYMBOL(bcm(name)));
        const auto add = [&](const std::string& child) {
            m_builder.add_node(id, BCM_SYMBOL(bcm("dcm_sub")), BCM_SYMBOL(bcm(child)));
        };
        for (int i = 0; i < 12; ++i) {
            for (const char* p : {"gmux", "pmux", "gburst", "gswitch"}) add(p + std::to_string(i));
        }
        for (int i = 0; i < 9; ++i) add("rmux" + std::to_string(i));
        for (int i = 0; i < 8; ++i) add("mux" + std::to_string(i));
        for (const char* c : {"lptxmux", "lprxmux", "txmux", "rxmux", "finaltristate"}) add(c);
        m_builder.add_top_level_port(BCM_SYMBOL(bcm(type)), 1, "clkin[0]");
        m_builder.add_top_level_port(BCM_SYMBOL(bcm(type)), 3, "io[0]");
        m_builder.place_instance_at(id, 0, y, static_cast<std::int32_t>(m_blocks++));
        return id;
    }
    void build() {
        m_device = m_builder.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
        m_tld.m_chip = m_chip.get();
        u2b2_set_thread_local_data(&m_tld);
    }
    std::int32_t find(const char* name) const {
        for (std::int32_t id = 0; id < m_device->get_tree()->size(); ++id) {
            if (m_device->get_tree()->get_symbol(id).get_symbol() == bcm(name)) return id;
        }
        return -1;
    }
    // The configuration of block `name` (made on first use), with the netlist.
    U2B2_CONFIG* config(const char* name) {
        if (!m_cfg_db.config_exists(bcm(name))) m_creator->create_configs(m_device.get(), find(name), &m_cfg_db);
        U2B2_CONFIG* c = m_cfg_db.get_config(bcm(name));
        c->set_netlist_abstraction(&m_netlist);
        c->set_netlist_bridge(&m_netlist);
        return c;
    }
    U2B2_CONFIG* sub(U2B2_CONFIG* c, const std::string& name) const { return c->get_child(BCM_SYMBOL(bcm(name))); }
    // The walk script of `c` (handed to the walker by populate).
    U2B2_BLC_WALK_SCRIPT& script(U2B2_CONFIG* c) { return m_scripts[c]; }
    void populate(U2B2_CONFIG* c) {
        U2B2_BLC_WALKER::set_script(c, m_scripts[c]);
        m_creator->populate_config(c, nullptr, m_device.get());
    }
    // The value of `attribute` on `c`; the null symbol when unset.
    static KSYM setting(const U2B2_CONFIG* c, const char* attribute) {
        return c->get_properties()->has_value(dcm(attribute)) ? c->get_properties()->get_symbol_value(dcm(attribute))
                                                              : KSYM();
    }
    KSYM setting(U2B2_CONFIG* c, const std::string& child, const char* attribute) const {
        return setting(sub(c, child), attribute);
    }
    // The number of settings made below `c` (its children's tables).
    std::size_t settings_below(const U2B2_CONFIG* c) const {
        std::size_t n = 0;
        for (const auto& [name, child] : c->get_children()) n += child->get_properties()->size();
        return n;
    }

    // ---- atoms
    ATOM add_atom(CDB_ATOM_TYPE type, std::map<int, int> params = {}, std::string path = "") {
        auto* atom = new cdb_atom_test::TEST_ATOM(type);
        m_atoms.add_node(atom);
        const auto id = static_cast<unsigned>(atom->get_id());
        m_netlist.m_nodes[id] = std::make_unique<WV_NODE>(atom, std::move(params), std::move(path));
        m_nodes.emplace_back(m_netlist.m_nodes[id].get(), false);
        return {atom, &m_nodes.back()};
    }
    static CDB_ATOM_ITERM* input(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type, unsigned short literal = 0) {
        CDB_ATOM_ITERM* iterm = atom->create_input_term(type);
        iterm->set_usage_as(type);
        atom->resize_unordered_input_array();
        atom->set_input_term_by_type(iterm, type, literal);
        return iterm;
    }
    static CDB_ATOM_OTERM* output(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE type, unsigned short literal = 0) {
        CDB_ATOM_OTERM* oterm = atom->create_output_term(type);
        atom->resize_unordered_output_array();
        atom->set_output_term_by_type(oterm, type, literal);
        return oterm;
    }
    // An output of a new atom of `type` that drives `iterm`.
    CDB_ATOM_OTERM* drive(CDB_ATOM_ITERM* iterm, CDB_ATOM_TYPE type = CDB_ATOM_WYVERNEL_FF_ENUM) {
        ATOM driver = add_atom(type);
        int port = 10;  // a register's output
        if (type == CDB_ATOM_WYVERNEL_CLKBURST_ENUM) port = 4804;
        if (type == CDB_ATOM_WYVERNEL_CLKSELECT_ENUM || type == CDB_ATOM_WYVERNEL_CLKBUF_ENUM) port = 22;
        CDB_ATOM_OTERM* out = output(driver.m_atom, static_cast<DB_OUTPUT_PORT_TYPE>(port));
        iterm->insert_fanin(out);
        return out;
    }
    // A fanout for `oterm` (an input of a new register).
    void load(CDB_ATOM_OTERM* oterm) {
        ATOM reg = add_atom(CDB_ATOM_WYVERNEL_FF_ENUM);
        input(reg.m_atom, DB_IPORT_CLK)->insert_fanin(oterm);
    }

    WV_DIE m_die;
    MANAGER_GUARD m_manager;
    DBCM_DEVICE_BUILDER m_builder;
    std::unique_ptr<DBCM_DEVICE> m_device;
    std::unique_ptr<DBCM_CHIP> m_chip;
    U2B2_THREAD_LOCAL_DATA m_tld;
    U2B2_CFG_DB m_cfg_db;
    CDB_ATOM_NETLIST m_atoms;
    WV_NETLIST m_netlist;
    std::deque<NODE_PTR> m_nodes;
    std::map<U2B2_CONFIG*, U2B2_BLC_WALK_SCRIPT> m_scripts;
    unsigned m_blocks = 0;
    std::unique_ptr<U2B2_WV_DCM_CONFIG_CREATOR_MODULE> m_creator =
        std::make_unique<U2B2_WV_DCM_CONFIG_CREATOR_MODULE>();
};

}  // namespace u2b2_clk_wv_test
