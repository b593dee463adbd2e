// A BR device for the clock translator tests: one block of each BR clock
// module, on the die and in the configuration model, and its mapping
// databases.
//
//   die     4 x 8 tiles without logic cells; four composite blocks at z 0
//           (placement gids 0 .. 3): spine tap (1853) at (3, 7), sector clock mux (SCLKMUX)
//           at (2, 1), I/O p2c (1858) at (1, 2), transceiver p2c (1869) at
//           (2, 2). Each block's tile lists four elements of its module's
//           input kind (318, SCLKMUX_RE, 319, 320), the block's ports:
//           in0, in1 (inputs), mid (type 3) and out (an output), all
//           top-level; edges in0 -> mid -> out are graph 1, in1 -> out is
//           graph 2. Current for the fixture's lifetime.
//   model   roots tap0, sclk0 (cw_cc_ts_base_row43_bf), io0 and hssi0 at
//           their blocks, each with children "leaf0" and "leaf1"; sclk1
//           (cw_cc_ts_base_bf), which the device does not realise, io1,
//           placed where the die has no block, and sclk2 at (-1, 12, 0). Every type has
//           powerdown_mode (TRUE, FALSE), same (p, q), mode (slow, fast) and
//           the 3-bit atom_w.
//   files   with write_databases(): the four mapping databases in the folder
//           DD_DDB_DATA_DIR names for the fixture's lifetime; their rows set
//           "same" = q on a block for the hop in0 -> in0 (a walk root),
//           "leaf1" powerdown_mode = FALSE for the same hop, and atom_w = 101
//           for a WYVERNEL_FF atom.
//
//     BR_FIXTURE f;
//     f.write_databases();
//     unsigned ff = f.add_atom(BR_FIXTURE::SPINE);   // placed at the spine tap
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/test/u2b2_clk_jd_fixture.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_block_ports.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"

namespace u2b2_clk_test {

inline DEV_ELEMENT_ENUM location_kind(const char* name) {
    return *dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>(name));
}

// The name a block kind goes by in the mapping tables (string datum 1, else 0).
inline std::string table_kind_name(DEV_ELEMENT_ENUM kind) {
    const DEV_ELEMENT_DESC* desc = DMGR_UTILITY::get_current_device()->get_basic_info()->get_element_by_enum(kind);
    const auto one = static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(1);
    return desc->get_string_data(desc->is_valid_string_enum(one) ? one
                                                                 : static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(0));
}

struct BR_FIXTURE {
    enum MODULE { SPINE, SCLKMUX, IO, HSSI };
    enum PORT { IN0, IN1, MID, OUT };
    struct BLOCK {
        const char* m_instance;
        KSYM m_type;
        DEV_ELEMENT_ENUM m_kind;
        DEV_ELEMENT_ENUM m_input;
        int m_x, m_y;
        const char* m_database;
        const char* m_location;
    };

    static std::array<BLOCK, 4> blocks() {
        namespace B = U2B2_CLK_SYMBOLS::BCM;
        return {{{"tap0", B::cw_cc_tap_cs_bf, static_cast<DEV_ELEMENT_ENUM>(1853), static_cast<DEV_ELEMENT_ENUM>(318),
                  3, 7, "u2b2_generic_spinetap_sql.db", "SPINE_TAP"},
                 {"sclk0", B::cw_cc_ts_base_row43_bf, location_kind("SCLKMUX"), location_kind("SCLKMUX_RE"), 2, 1,
                  "u2b2_generic_sclkmux_sql.db", "SCLKMUX"},
                 {"io0", B::cw_cc_dcm_io_p2c_bf, static_cast<DEV_ELEMENT_ENUM>(1858),
                  static_cast<DEV_ELEMENT_ENUM>(319), 1, 2, "u2b2_generic_io_p2c_sql.db", "IO_P2C"},
                 {"hssi0", B::cw_cc_dcm_hssi_p2c_bf, static_cast<DEV_ELEMENT_ENUM>(1869),
                  static_cast<DEV_ELEMENT_ENUM>(320), 2, 2, "u2b2_generic_hssi_p2c_sql.db", "HSSI_P2C"}}};
    }

    static DYGR_DIE_PARAMS die_params() {
        DYGR_DIE_PARAMS p;
        p.m_lcells_per_tile = 0;
        p.m_x_extent = 4;
        p.m_y_extent = 8;
        std::uint32_t position = 0;
        for (const BLOCK& b : blocks()) {
            DYGR_COMPOSITE_BLOCK block;
            block.m_kind = b.m_kind;
            block.m_x = b.m_x;
            block.m_y = b.m_y;
            block.m_z = 0;
            p.m_composite_blocks.push_back(block);
            for (int i = 0; i < 4; ++i) p.m_test_elements.push_back({b.m_input, b.m_x, b.m_y, i});
            p.m_test_edges.push_back({position + IN1, position + OUT, false, DYGR_GRAPH_TYPE_CRF});
            auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>();
            t->m_block_kind = b.m_kind;
            t->m_ports = {{"in0", BLC_PORT_TYPE_IN, b.m_input, IN0, true},
                          {"in1", BLC_PORT_TYPE_IN, b.m_input, IN1, true},
                          {"mid", static_cast<BLC_PORT_TYPE>(3), b.m_input, MID, true},
                          {"out", BLC_PORT_TYPE_OUT, b.m_input, OUT, true}};
            t->m_edges = {{IN0, MID}, {MID, OUT}};
            p.m_block_instances.push_back({t, position / 4});
            position += 4;
        }
        return p;
    }

    // Destroys the configuration-database manager after every other member.
    struct MANAGER_GUARD {
        MANAGER_GUARD() { U2B2_CFG_DB_MANAGER::get_or_create_instance(); }
        ~MANAGER_GUARD() { U2B2_CFG_DB_MANAGER::destroy_instance(); }
    };

    BR_FIXTURE() : m_dygr(die_params(), DEV_DEVICE_SYN_B200), m_netlist(&m_atoms), m_cdb_netlist(&m_atoms) {
        DBCM_DEVICE_BUILDER b;
        const BCM_SYMBOL leaf_t(bcm_sym("br_leaf_t"));
        const auto add_type = [&](BCM_SYMBOL type) {
            b.add_custom_attribute(type, bcm_sym("powerdown_mode"),
                                   {BCM_SYMBOL(bcm_sym("TRUE")), BCM_SYMBOL(bcm_sym("FALSE"))},
                                   BCM_SYMBOL(bcm_sym("FALSE")));
            b.add_custom_attribute(type, bcm_sym("same"), {BCM_SYMBOL(bcm_sym("p")), BCM_SYMBOL(bcm_sym("q"))},
                                   BCM_SYMBOL(bcm_sym("p")));
            b.add_custom_attribute(type, bcm_sym("mode"), {BCM_SYMBOL(bcm_sym("slow")), BCM_SYMBOL(bcm_sym("fast"))},
                                   BCM_SYMBOL(bcm_sym("slow")));
            b.add_direct_attribute(type, bcm_sym("atom_w"), 3);
        };
        add_type(leaf_t);
        const auto add_root = [&](const char* name, KSYM type) {
            const std::int32_t id = b.add_node(-1, BCM_SYMBOL(type), BCM_SYMBOL(bcm_sym(name)));
            b.add_node(id, leaf_t, BCM_SYMBOL(bcm_sym("leaf0")));
            b.add_node(id, leaf_t, BCM_SYMBOL(bcm_sym("leaf1")));
            add_type(BCM_SYMBOL(type));
            return id;
        };
        std::uint32_t place_gid = 0;
        for (const BLOCK& block : blocks()) {
            const std::int32_t id = add_root(block.m_instance, block.m_type);
            m_roots.push_back(id);
            b.place_instance_at(id, block.m_x, block.m_y, 0);
            b.place_instance(id, place_gid++);
        }
        m_sclk_invalid = add_root("sclk1", U2B2_CLK_SYMBOLS::BCM::cw_cc_ts_base_bf);
        b.set_invalid_instance(bcm_sym("sclk1"));
        m_io_elsewhere = add_root("io1", U2B2_CLK_SYMBOLS::BCM::cw_cc_dcm_io_p2c_bf);
        b.place_instance_at(m_io_elsewhere, 3, 3, 0);
        m_sclk_off_die = add_root("sclk2", U2B2_CLK_SYMBOLS::BCM::cw_cc_ts_base_row43_bf);
        b.place_instance_at(m_sclk_off_die, -1, 12, 0);
        m_device = b.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
    }
    ~BR_FIXTURE() {
        u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(nullptr);
        if (m_data_dir != nullptr) ::unsetenv("DD_DDB_DATA_DIR");
    }
    BR_FIXTURE(const BR_FIXTURE&) = delete;
    BR_FIXTURE& operator=(const BR_FIXTURE&) = delete;

    const DYGR_ROUTE_INFO* route_info() const { return m_dygr.get_die().get_route_info(); }
    const DYGR_PLACE_INFO* place_info() const { return m_dygr.get_die().get_place_info(); }
    // The gid of port `port` of block `module`.
    DEV_GLOBAL_ID gid(int module, int port) const {
        return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(4 * module + port));
    }

    // The mapping databases, with `extra` run on each after its tables are made.
    void write_databases(const std::string& extra = "") {
        m_data_dir = std::make_unique<FIO_TEMP_DIR>("u2b2_clk_br_data");
        ::setenv("DD_DDB_DATA_DIR", m_data_dir->path().c_str(), 1);
        for (const BLOCK& block : blocks()) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(m_data_dir->at(block.m_database).c_str(), &db), SQLITE_OK);
            const std::string kind = table_kind_name(block.m_kind);
            const std::string script =
                "pragma synchronous = off; pragma journal_mode = off;"
                "create table path_bcm_table (blk_type text, src_blk text, src_port text, dst_blk text, "
                "  dst_port text, bcm_path text, bcm_name text, bcm_value text);"
                "insert into path_bcm_table values ('" +
                kind + "', '', 'in0', '', 'in0', '', 'same', 'q'), ('" + kind +
                "', '', 'in0', '', 'in0', 'leaf1', 'powerdown_mode', 'FALSE');"
                "create table atom_bcm_table (atom_type text, param_name text, param_type text, param_value text,"
                "  bcm_name text, bcm_type text, bcm_value text);"
                "insert into atom_bcm_table values ('WYVERNEL_FF', 'PM_RX_P1202', 'int', '0', 'atom_w', 'bitvec', "
                "'101');"
                "create table blk_bcm_table (blk_type text, bcm_name text, bcm_type text, bcm_value text);"
                "create table blc_bcm_alignment_table (top_level_bcm text, blc_path text, bcm_path text);"
                "create table timing_port_map_table (atom_type text, atom_port text, bcm_name text,"
                "  register_name text, register_map text);"
                "create table register_unmap_default_table (bcm_path text, bcm_name text, register_name text);" +
                extra;
            ASSERT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            sqlite3_close(db);
        }
    }
    std::string database_path(int module) const { return m_data_dir->at(blocks()[module].m_database); }

    // The configuration of block `module` made by `creator` (netlist set).
    U2B2_CONFIG* config(U2B2_CONFIG_CREATOR_MODULE& creator, int module) {
        creator.create_configs(m_device.get(), m_roots[static_cast<std::size_t>(module)], &m_cfg_db);
        U2B2_CONFIG* c = m_cfg_db.get_config(bcm_sym(blocks()[module].m_instance));
        c->set_netlist_abstraction(&m_netlist);
        c->set_netlist_bridge(&m_netlist);
        c->set_routing(&m_routing);
        return c;
    }
    // A WYVERNEL_FF atom placed on block `module` (location kind of the
    // block's module), or of `type` at location element `element`.
    unsigned add_atom(int module, CDB_ATOM_TYPE type = CDB_ATOM_WYVERNEL_FF_ENUM) {
        auto* atom = new cdb_atom_test::TEST_ATOM(type, 0, 0);
        m_atoms.add_node(atom, true);
        atom->set_location(location_kind(blocks()[module].m_location), static_cast<unsigned>(module));
        return static_cast<unsigned>(atom->get_id());
    }
    // Routing from an atom's output through in0 -> mid -> out of block
    // `module`, every element in the cache.
    void route_block(int module) {
        const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
        int parent = m_routing.insert_source(1, port, 0);
        for (const int p : {IN0, MID, OUT}) {
            parent = m_routing.append_child(parent, gid(module, p) & 0x7FFFFFFFu);
            m_cache->add(gid(module, p), parent);
        }
        u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(m_cache);
    }
    KSYM get(int module, const char* child, const char* name) {
        DBCM_INSTANCE i = m_chip->get_instance(m_roots[static_cast<std::size_t>(module)]);
        if (child != nullptr) i = i.get_child_instance(bcm_sym(child));
        return i.get_symbol(bcm_sym(name));
    }

    MANAGER_GUARD m_manager;
    DYGR_SCOPED_DEVICE m_dygr;
    CDB_ATOM_NETLIST m_atoms;
    PARAM_NETLIST m_netlist;
    U2B2_NETLIST::NETLIST m_cdb_netlist;
    CDB_RE_ROUTING m_routing;
    std::shared_ptr<U2B2_RE_TO_TREE_ID_CACHE> m_cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
    std::vector<std::int32_t> m_roots;  // by MODULE
    std::int32_t m_sclk_invalid = -1, m_io_elsewhere = -1, m_sclk_off_die = -1;
    std::unique_ptr<DBCM_DEVICE> m_device;
    std::unique_ptr<DBCM_CHIP> m_chip;
    std::unique_ptr<FIO_TEMP_DIR> m_data_dir;
    U2B2_CFG_DB m_cfg_db;
};

}  // namespace u2b2_clk_test
