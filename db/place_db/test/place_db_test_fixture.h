// The placement database's test fixture: a synthetic die made the current
// device, a design database whose top partition holds the root netlist, a
// configuration-model bundle, and debug lines of the module captured.
//
// The default die is 16 x 10 tiles of 20 logic cells with the placement
// hierarchy on (tile blocks at z 20, the logic cells' parent), a 2 x 3
// composite RAM block at (4, 2, z 21) with two sub-blocks (z 22, 23), and
// logic elements of 10 slots. Wires: the default length-1 and length-4 types
// in both directions, and a length-2 wire along +x (one track).
//
//     TEST_F(PlaceDbTest, ...) {
//         TEST_ATOM* a = add_atom(lcell(2, 3, 1));   // placed on (2, 3, z 1) of the root netlist
//         PLACE_DB* db = PLACE_DB::get();
//     }
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/place_db/place_db.h"
#include "platform/cfg/cfg.h"
#include "platform/dbcm/dbcm_bundle.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "suite/khd/khd.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace place_db_test {

using ATOMS = std::vector<CDB_ATOM_NODE*>;

// A register that, like the netlist's own atom classes, tells the atom
// notifier of its deletion.
class TEST_ATOM : public cdb_atom_test::TEST_ATOM {
  public:
    TEST_ATOM() : cdb_atom_test::TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM) {
        CDB_ATOM_OTERM* q = create_output_term(DB_OPORT_REGOUT);
        set_output_term_by_type(q, DB_OPORT_REGOUT, 0);
    }
    ~TEST_ATOM() override { cdb_atom_emit<CDB_ATOM_OBS::NODE_DELETED>(*this); }
};

inline DYGR_DIE_PARAMS place_db_test_die() {
    DYGR_DIE_PARAMS p;
    p.m_x_extent = 16;
    p.m_y_extent = 10;
    p.m_lcells_per_tile = 20;
    p.m_place_hierarchy = true;
    p.m_wire_types.push_back({DEV_ELEMENT_H_WIRE, 2, +1, 1});
    DYGR_COMPOSITE_BLOCK ram;
    ram.m_kind = DEV_ELEMENT_RAM_BLOCK;
    ram.m_x = 4;
    ram.m_y = 2;
    ram.m_z = 21;
    ram.m_width = 2;
    ram.m_height = 3;
    ram.m_sub_blocks = 2;
    p.m_composite_blocks.push_back(ram);
    return p;
}

// H_WIRE indices of the test die's wire types (two tracks each, one for the last).
inline constexpr unsigned s_east1 = 0;
inline constexpr unsigned s_east4 = 4;
inline constexpr unsigned s_west4 = 6;
inline constexpr unsigned s_east2 = 8;
// V_WIRE indices.
inline constexpr unsigned s_north4 = 4;
inline constexpr unsigned s_south4 = 6;

class PlaceDbTest : public ::testing::Test {
  protected:
    void SetUp() override { set_up(place_db_test_die(), 10); }

    void set_up(const DYGR_DIE_PARAMS& params, int ale_size, bool with_bundle = true) {
        PLACE_DB::reset();
        m_echo = msg_set_stderr_echo(false);
        cfg_set_value("msg_debug_level_PLACE_DB", "2");
        msg_debug_capture_clear();
        m_device = std::make_unique<DYGR_SCOPED_DEVICE>(params);
        m_device->get_basic_info()->set_slots_per_logic_element(ale_size);
        if (with_bundle) DBCM_BUNDLE_SINGLETON::set_bundle(&m_bundle);
        m_dir.emplace("place_db_test");
        m_facade = std::make_unique<CMP_FACADE>(m_dir->string(), "top", "top");
        KHD_ROOT::get().reset();
        ASSERT_TRUE(KHD_ROOT::get().bind_facade(m_facade.get()));
        set_root(std::make_unique<CDB_ATOM_NETLIST>());
    }

    void TearDown() override {
        PLACE_DB::reset();
        KHD_ROOT::get().reset();
        m_facade.reset();
        DBCM_BUNDLE_SINGLETON::set_bundle(nullptr);
        m_device.reset();
        m_dir.reset();
        cfg_clear_value("msg_debug_level_PLACE_DB");
        msg_set_stderr_echo(m_echo);
    }

    // The design database's top-partition state, which owns the root netlist.
    static KHD_PARTITION_STATE* root_state() {
        return KHD_ROOT::get().get_design("")->get_partition("|")->get_state(KHD_PARTITION::s_unspecified);
    }
    static void set_root(std::unique_ptr<CDB_ATOM_NETLIST> netlist) {
        root_state()->set_atom_netlist(std::move(netlist));
    }
    static CDB_ATOM_NETLIST* root() { return root_state()->get_atom_netlist(); }

    const DYGR_ROUTE_INFO* route() const { return m_device->get_die().get_route_info(); }
    const DYGR_PLACE_INFO* place() const { return m_device->get_die().get_place_info(); }

    unsigned lcell(unsigned x, unsigned y, unsigned z) const { return place()->get_block_id(x, y, z); }
    unsigned tile_block(unsigned x, unsigned y) const { return place()->get_block_id(x, y, 20); }
    unsigned ram() const { return place()->get_block_id(4, 2, 21); }
    unsigned ram_sub(unsigned k) const { return place()->get_block_id(4, 2, 22 + k); }
    unsigned h_wire(unsigned x, unsigned y, unsigned index) const {
        return route()->get_gid(DEV_ELEMENT_H_WIRE, x, y, 0, index);
    }
    unsigned v_wire(unsigned x, unsigned y, unsigned index) const {
        return route()->get_gid(DEV_ELEMENT_V_WIRE, x, y, 0, index);
    }
    // Input pin 0 of the tile: a routing element of length 1.
    unsigned pin(unsigned x, unsigned y) const { return route()->get_gid(DEV_ELEMENT_LCELL, x, y, 0, 0); }

    // A new register placed on `gid` (unplaced for the illegal id), added to `netlist` (the root by default).
    static TEST_ATOM* make_atom(unsigned gid) {
        TEST_ATOM* atom = new TEST_ATOM();
        if (gid != DEV_ILLEGAL_GLOBAL_ID) atom->set_location(DEV_ELEMENT_LCELL, gid);
        return atom;
    }
    static TEST_ATOM* add_atom(unsigned gid, CDB_ATOM_NETLIST* netlist = nullptr) {
        TEST_ATOM* atom = make_atom(gid);
        (netlist != nullptr ? netlist : root())->add_node(atom);
        return atom;
    }
    // A blackbox of the root netlist without a child netlist: an atom the fitter does not place.
    static CDB_ATOM_BLACKBOX* add_blackbox() {
        auto* bb = new CDB_ATOM_BLACKBOX();
        root()->add_node(bb);
        return bb;
    }
    // A blackbox of the root netlist with a child netlist (owned by the caller);
    // a flattened walk visits the child's atoms instead of the blackbox.
    static CDB_ATOM_NETLIST* add_child_netlist(std::unique_ptr<CDB_ATOM_NETLIST>& holder) {
        auto* bb = new CDB_ATOM_BLACKBOX();
        root()->add_node(bb);
        holder = std::make_unique<CDB_ATOM_NETLIST>();
        bb->set_child_netlist(holder.get());
        return holder.get();
    }

    // The captured debug lines of the module.
    static std::vector<std::string> debug_lines() {
        std::vector<std::string> lines;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.module_tag == "PLACE_DB") lines.push_back(line.text);
        }
        return lines;
    }
    static bool has_debug_line(const std::string& text) {
        for (const std::string& line : debug_lines()) {
            if (line == text) return true;
        }
        return false;
    }

    std::unique_ptr<DYGR_SCOPED_DEVICE> m_device;
    DBCM_BUNDLE m_bundle;
    std::optional<FIO_TEMP_DIR> m_dir;
    std::unique_ptr<CMP_FACADE> m_facade;
    bool m_echo = true;
};

}  // namespace place_db_test
