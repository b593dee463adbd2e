// The BR translator: hyper-register resolution through the unified model,
// its settings and port maps, their removal, and the forwarded operations.
#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/test/cdb_atom_minimal_atom.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2_routing/u2b2_br_routing.h"
#include "db/u2b2_routing/u2b2_jd_routing.h"
#include "db/u2b2_routing/u2b2_routing_ksym_auto.h"
#include "platform/cga/cga_interface.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/dygr/dygr_udm_translator.h"
#include "platform/hipi/hipi_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/u2b2/u2b2_port_map_db.h"

namespace {

using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
namespace HS = U2B2_ROUTING_SYMBOLS::HIPI_SYM;

constexpr const char* UNIT = "db/u2b2_routing/u2b2_br_routing";

BCM bcm(const std::string& text) { return BCM(text); }

DEV_GLOBAL_ID gid(std::uint32_t id) { return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id)); }

// A listed BR die (list positions in brackets) whose elements belong to
// unfolded instances below the IP roots "top/ip" (uid "ip0") and "top/ip1"
// (uid "ip1"), the configuration blocks of the same names:
//   tile (0, 0): hyper-registers h1 [2] and h2 [9] of kind 281, fed by [0]
//     and [1]; their sisters [10] and [18], the only fan-ins of the LUT pins
//     [11] and [19]; h4 [17] under ip1, fed by [1]; the clock mux [3] with
//     the inputs clk ([4], the RPI, fed by [6]), nclk [7], clk_delayed ([5],
//     the delay chain) and xclk [8]; spare registers [20] and [22] fed by
//     [21] and [23]; h7 [26] of kind 281 fed by [27]; the LUT pins [24]
//     (two fan-ins) and [25] (none);
//   tile (1, 0): h3 [14] fed by [15], clocked by the mux [12] behind the LAB
//     element [13]; the LAB location [16].
class BR_TEST : public ::testing::Test {
  protected:
    static constexpr std::int32_t LUT1 = 3, LUT2 = 4, LUT_TWO_FANINS = 5, LUT_NO_FANIN = 6;

    void SetUp() override {
        const DEV_ELEMENT_ENUM W = DEV_ELEMENT_H_WIRE, FF = DEV_ELEMENT_FF;
        const auto K = [](int kind) { return static_cast<DEV_ELEMENT_ENUM>(kind); };
        DYGR_DIE_PARAMS params;
        params.m_test_elements = {{W, 0, 0, 0},      {W, 0, 0, 1},      {K(281), 0, 0, 0}, {FF, 0, 0, 0},
                                  {K(266), 0, 0, 0}, {K(677), 0, 0, 0}, {W, 0, 0, 2},      {W, 0, 0, 3},
                                  {W, 0, 0, 4},      {K(281), 0, 0, 1}, {W, 0, 0, 6},      {W, 0, 0, 7},
                                  {FF, 1, 0, 0},     {K(282), 1, 0, 0}, {W, 1, 0, 0},      {W, 1, 0, 1},
                                  {K(282), 1, 0, 1}, {W, 0, 0, 8},      {W, 0, 0, 10},     {W, 0, 0, 11},
                                  {W, 0, 0, 12},     {W, 0, 0, 13},     {W, 0, 0, 14},     {W, 0, 0, 15},
                                  {W, 0, 0, 16},     {W, 0, 0, 17},     {K(281), 0, 0, 2}, {W, 0, 0, 18}};
        params.m_test_edges = {{4, 3},   {7, 3},   {5, 3},   {8, 3},   {0, 2},  {1, 9},  {6, 4},
                               {0, 10},  {10, 11}, {13, 12}, {15, 14}, {1, 17}, {1, 18}, {18, 19},
                               {21, 20}, {23, 22}, {10, 24}, {0, 24},  {27, 26}};
        params.m_test_edges.push_back({1, 16, false, DYGR_GRAPH_TYPE_BLC});
        m_device = std::make_unique<DYGR_SCOPED_DEVICE>(params, DEV_DEVICE_SYN_B340);
        DYGR_ROUTE_INFO& ri = *m_device->get_die().get_route_info();
        m_ri = &ri;
        ri.set_iport_gid(LUT1, DB_IPORT_DATAIN, 0, gid(11));
        ri.set_iport_gid(LUT2, DB_IPORT_DATAIN, 0, gid(19));
        ri.set_iport_gid(LUT_TWO_FANINS, DB_IPORT_DATAIN, 0, gid(24));
        ri.set_iport_gid(LUT_NO_FANIN, DB_IPORT_DATAIN, 0, gid(25));
        DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().set_active_kind_for_test(2);

        const UDM_UNFOLDED_INSTANCE ip0 = UDM_UNFOLDED_INSTANCE::make_root("top/ip", "ip0");
        const UDM_UNFOLDED_INSTANCE ip1 = UDM_UNFOLDED_INSTANCE::make_root("top/ip1", "ip1");
        m_udm = std::make_unique<DYGR_UDM_TEST_INSTANCES>(m_ri);
        const auto mux = [&](std::uint32_t id, const char* name, std::vector<std::string> inputs,
                             const UDM_UNFOLDED_INSTANCE& root) {
            m_udm->set(gid(id), UDM_UNFOLDED_INSTANCE(std::string(root.get_name({})) + "/" + name, root, inputs),
                       "out");
        };
        for (const auto& [id, name] : std::vector<std::pair<std::uint32_t, const char*>>{
                 {2, "h1"}, {9, "h2"}, {10, "sis1"}, {18, "sis2"}, {14, "h3"}, {20, "h5"}, {22, "h6"}, {26, "h7"}}) {
            mux(id, name, {"in0"}, ip0);
        }
        mux(3, "cmux", {"clk", "nclk", "clk_delayed", "xclk"}, ip0);
        mux(12, "cmux1", {"clk"}, ip0);
        mux(4, "rpi", {}, ip0);
        mux(5, "dc", {}, ip0);
        mux(17, "h4", {"in0"}, ip1);
        m_udm->set(gid(13), UDM_UNFOLDED_INSTANCE("top", ip0, {}), "out");  // shorter than its root's name

        DBCM_DEVICE_BUILDER b;
        const BCM hipi_t("br_hipi"), rpi_t("br_rpi"), dc_t("br_dc");
        b.add_custom_attribute(hipi_t, HS::flop_mode, {HS::FLOP, HS::FLOP_DELAYED, HS::FAST_WIRE}, HS::FAST_WIRE);
        b.add_custom_attribute(rpi_t, HS::rpi_sel, {HS::INV, HS::NON_INV}, HS::NON_INV);
        b.add_custom_attribute(dc_t, HS::delay_mode, {HS::DELAY_100, HS::DELAY_225, HS::DELAY_350}, HS::DELAY_100);
        const std::int32_t root = b.add_node(-1, bcm("chip_t"), bcm("chip"));
        m_ids["ip0"] = b.add_node(root, bcm("ip_t"), bcm("ip0"));
        m_ids["ip1"] = b.add_node(root, bcm("ip_t"), bcm("ip1"));
        for (const char* h : {"h1", "h2", "sis1", "sis2", "h3", "h5", "h6", "h7"}) {
            m_ids[h] = b.add_node(m_ids["ip0"], hipi_t, bcm(h));
        }
        m_ids["h4"] = b.add_node(m_ids["ip1"], hipi_t, bcm("h4"));
        m_ids["rpi"] = b.add_node(m_ids["ip0"], rpi_t, bcm("rpi"));
        m_ids["dc"] = b.add_node(m_ids["ip0"], dc_t, bcm("dc"));
        m_ids["cmux"] = b.add_node(m_ids["ip0"], bcm("mux_t"), bcm("cmux"));
        m_dbcm = b.build();
        m_t = std::make_unique<U2B2_BR_ROUTING>(m_ri, *m_dbcm);
        m_chip = std::make_unique<DBCM_CHIP>(m_dbcm.get());

        m_previous_cga = cga_set_current_interface(&m_cga);
        m_routing.attach_atom_netlist(&m_netlist, CDB_TRAVERSE::LOCAL);
        m_h1 = add_hipi(2, {0}, {6, 4, 3});
        m_h2 = add_hipi(9, {1}, {5, 3});
        m_h2->get_input_term_by_type(DB_IPORT_CLK, 0)->set_invert();
        m_h3 = add_hipi(14, {15}, {13, 12});
        m_lab = add_hipi(16, {}, {});
        m_lut1 = add_lut(LUT1, m_h1);
        m_lut2 = add_lut(LUT2, m_h2);
    }
    // A LUT at `location` whose data input the register drives.
    CDB_ATOM_NODE* add_lut(std::int32_t location, CDB_ATOM_NODE* driver) {
        CDB_ATOM_NODE* lut = add_register(0);
        lut->set_location(lut->get_location_element(), static_cast<unsigned>(location));
        lut->get_input_term_by_type(DB_IPORT_DATAIN, 0)
            ->insert_fanin(driver->get_output_term_by_type(DB_OPORT_REGOUT, 0));
        return lut;
    }
    void TearDown() override {
        for (CDB_ATOM_NODE* atom : m_registers) m_cga.erase_atom(atom);
        cga_set_current_interface(m_previous_cga);
        DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().set_active_kind_for_test(0);
    }

    CDB_ATOM_NODE* add_register(DEV_GLOBAL_ID location) {
        CDB_ATOM_NODE* ff = cdb_atom_test::make_ff();
        CDB_ATOM_ITERM* clk = ff->create_input_term(DB_IPORT_CLK);
        clk->set_usage_as(DB_IPORT_CLK);
        ff->set_input_term_by_type(clk, DB_IPORT_CLK, 0);
        m_netlist.add_node(ff);
        m_registers.push_back(ff);
        if (location != 0) ff->set_location(ff->get_location_element(), location);
        return ff;
    }
    // The last node of a listed path below a new source atom.
    int add_path(const std::vector<std::uint32_t>& path) {
        CDB_ATOM_NODE* src = add_register(0);
        int node = m_routing.insert_source(src->get_output_term_by_type(DB_OPORT_REGOUT, 0)).first;
        for (const std::uint32_t id : path) node = m_routing.append_child(node, static_cast<int>(gid(id)));
        return node;
    }
    // A hyper-register at [at], cut into the data path `data` + [at] (none
    // for an empty path) and clocked at the end of `clock` (none when empty).
    CDB_ATOM_NODE* add_hipi(std::uint32_t at, std::vector<std::uint32_t> data,
                            const std::vector<std::uint32_t>& clock) {
        CDB_ATOM_NODE* h = add_register(gid(at));
        if (!data.empty()) {
            data.push_back(at);
            m_routing.split_at_routing_register(h, add_path(data));
        }
        if (!clock.empty()) m_routing.insert_sink(add_path(clock), h->get_input_term_by_type(DB_IPORT_CLK, 0));
        return h;
    }

    std::string value(const char* instance, const BCM& attribute) const {
        const KSYM v = m_chip->get_instance(m_ids.at(instance)).get_symbol(attribute);
        return v.is_null() ? "-" : v.cname();
    }
    std::string chip_text(DBCM_CHIP& chip) const {
        std::ostringstream out;
        chip.write_heir_debug_file(out, 0);
        return out.str();
    }
    void run(const std::map<std::uint32_t, CDB_ATOM_NODE*>& atoms, bool strict_ports = true,
             bool strict_instances = true, DBCM_CHIP* chip = nullptr) {
        m_t->set_hipi(chip != nullptr ? *chip : *m_chip, &m_netlist, &m_routing, &m_db, atoms, strict_ports,
                      strict_instances);
    }
    static std::map<std::uint32_t, CDB_ATOM_NODE*> only(const std::vector<CDB_ATOM_NODE*>& atoms) {
        std::map<std::uint32_t, CDB_ATOM_NODE*> out;
        for (CDB_ATOM_NODE* a : atoms) out[a->get_id()] = a;
        return out;
    }
    std::vector<std::int64_t> mapped(const U2B2_LOGICAL_PORT& port) const { return mapped(m_db, port); }
    static std::vector<std::int64_t> mapped(const U2B2_PORT_MAP_DB& db, const U2B2_LOGICAL_PORT& port) {
        std::vector<std::int64_t> out;
        for (const U2B2_PORT_MAP_CONTAINER& c : db.get(port, 0)) {
            for (const auto stored : c) out.push_back(static_cast<std::int64_t>(c.storage_to_value(stored)));
        }
        return out;
    }
    std::int64_t port_id(const char* instance, const char* port) const {
        return m_dbcm->get_port_id(m_ids.at(instance), bcm(port));
    }
    std::string names(const CDB_ATOM_NODE* atom) const {
        return "atom ID [" + std::to_string(atom->get_id()) + "] at GID [" +
               std::to_string(atom->get_location_index()) + "]";
    }

    std::unique_ptr<DYGR_SCOPED_DEVICE> m_device;
    DYGR_ROUTE_INFO* m_ri = nullptr;
    std::unique_ptr<DYGR_UDM_TEST_INSTANCES> m_udm;
    std::map<std::string, std::int32_t> m_ids;
    std::unique_ptr<DBCM_DEVICE> m_dbcm;
    std::unique_ptr<U2B2_BR_ROUTING> m_t;
    std::unique_ptr<DBCM_CHIP> m_chip;
    CDB_ATOM_NETLIST m_netlist;
    CDB_RE_ROUTING m_routing;
    U2B2_PORT_MAP_DB m_db;
    CGA_PARAMETER_STORE m_cga;
    CGA_INTERFACE* m_previous_cga = nullptr;
    std::vector<CDB_ATOM_NODE*> m_registers;
    CDB_ATOM_NODE *m_h1 = nullptr, *m_h2 = nullptr, *m_h3 = nullptr, *m_lab = nullptr, *m_lut1 = nullptr,
                  *m_lut2 = nullptr;
};

TEST_F(BR_TEST, LocationTypes) {
    const HIPI::UTIL util(m_ri);
    EXPECT_EQ(util.get_hipi_loc_type(gid(2), nullptr, nullptr), 0);
    EXPECT_EQ(util.get_hipi_loc_type(gid(16), nullptr, nullptr), 1);
    EXPECT_EQ(util.get_hipi_loc_type(gid(100), nullptr, nullptr), 2);
    // The LAB register is skipped without output (it has no unfolded node).
    run(only({m_lab}));
    EXPECT_EQ(chip_text(*m_chip), [&] {
        DBCM_CHIP fresh(m_dbcm.get());
        return chip_text(fresh);
    }());
    EXPECT_TRUE(mapped(U2B2_LOGICAL_PORT_FACTORY::create_register_port(m_lab->get_id(), "", 0)).empty());
    CDB_ATOM_NODE* nowhere = add_register(gid(100));
    MSG_EXPECT_INTERNAL_ERROR_IN(run(only({nowhere})), "U2B2_ROUTING",
                                 "HiPI [GID: " + std::to_string(gid(100)) + "] " + m_ri->get_element_name(gid(100)) +
                                     " is not placed in ROUTING or LAB location.",
                                 UNIT);
}

// h1 (clk): FLOP on it and its sister, NON_INV at the RPI, no delay; h3
// (tile 1, behind a LAB element): FLOP alone; the port maps of h1.
TEST_F(BR_TEST, FlopModeClockPolarityAndPortMaps) {
    run(only({m_h1, m_h3, m_lab}));
    EXPECT_EQ(value("h1", HS::flop_mode), "FLOP");
    EXPECT_EQ(value("sis1", HS::flop_mode), "FLOP");
    EXPECT_EQ(value("rpi", HS::rpi_sel), "NON_INV");
    EXPECT_EQ(value("dc", HS::delay_mode), "-");
    EXPECT_EQ(value("h3", HS::flop_mode), "FLOP");
    EXPECT_EQ(value("h2", HS::flop_mode), "-");
    using IDS = std::vector<std::int64_t>;
    EXPECT_EQ(mapped(U2B2_LOGICAL_PORT_FACTORY::create(m_h1->get_input_term_by_type(DB_IPORT_DATAIN, 0))),
              IDS{port_id("h1", "in0")});
    EXPECT_EQ(mapped(U2B2_LOGICAL_PORT_FACTORY::create(m_h1->get_output_term_by_type(DB_OPORT_REGOUT, 0))),
              IDS{port_id("h1", "out")});
    EXPECT_EQ(mapped(U2B2_LOGICAL_PORT_FACTORY::create(m_h1->get_input_term_by_type(DB_IPORT_CLK, 0))),
              IDS{port_id("h1", "clk")});
    EXPECT_EQ(mapped(U2B2_LOGICAL_PORT_FACTORY::create_register_port(m_h1->get_id(), "", 0)),
              IDS{port_id("h1", "clk")});
    // No port-map database: the settings only.
    m_t->set_hipi(*m_chip, &m_netlist, &m_routing, nullptr, only({m_h1}), true, true);
}

// h2 arrives through clk_delayed with an inverted clock: FLOP_DELAYED on it
// and its sister, INV at the RPI, and the delay of its pulse width.
TEST_F(BR_TEST, DelayedClockTakesTheDelayOfThePulseWidth) {
    struct CASE {
        int width;          // -1: not set
        const char* delay;  // null: the error
        std::string error;
    };
    const std::vector<CASE> cases = {
        {1, "DELAY_100", ""},
        {2, "DELAY_225", ""},
        {4, "DELAY_350", ""},
        {0, nullptr,
         "Delay chain value set to SHORT. Expected one of three delay chain values {TDC_PULSE_WIDTH_1 , "
         "TDC_PULSE_WIDTH_2 , TDC_PULSE_WIDTH_3} which correspond to nominal delays {100,225,350}ps. Offending HiPI "
         "atom: " +
             std::to_string(m_h2->get_id())},
        {-1, nullptr,
         "Expected a PULSE_WIDTH atom parameter to be set for HiPI using delay chain but didn't find anything. HiPI "
         "GID: " +
             std::to_string(gid(9))},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.width);
        m_cga.erase_atom(m_h2);
        if (c.width >= 0) {
            ASSERT_TRUE(m_cga.set_enum_data(m_h2, CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(c.width)));
        }
        if (c.delay == nullptr) {
            MSG_EXPECT_INTERNAL_ERROR_IN(run(only({m_h2})), "U2B2_ROUTING", c.error, UNIT);
            continue;
        }
        run(only({m_h2}));
        EXPECT_EQ(value("h2", HS::flop_mode), "FLOP_DELAYED");
        EXPECT_EQ(value("sis2", HS::flop_mode), "FLOP_DELAYED");
        EXPECT_EQ(value("rpi", HS::rpi_sel), "INV");
        EXPECT_EQ(value("dc", HS::delay_mode), c.delay);
    }
}

// The clock names: nclk passes the strict check, xclk only the lenient one;
// a register without data routing finds its ports through its fan-in only
// when lenient.
TEST_F(BR_TEST, StrictAndLenientPortChecks) {
    CDB_ATOM_NODE* nclk = add_hipi(20, {21}, {7, 3});
    CDB_ATOM_NODE* xclk = add_hipi(22, {23}, {8, 3});
    run(only({nclk}));
    EXPECT_EQ(value("h5", HS::flop_mode), "FLOP");
    MSG_EXPECT_INTERNAL_ERROR_IN(run(only({xclk})), "U2B2_ROUTING",
                                 "Invalid clock portmap: xclk\n for HiPI with " + names(xclk), UNIT);
    run(only({xclk}), false, true);
    EXPECT_EQ(value("h6", HS::flop_mode), "FLOP");
    EXPECT_EQ(mapped(U2B2_LOGICAL_PORT_FACTORY::create(xclk->get_input_term_by_type(DB_IPORT_CLK, 0))),
              std::vector<std::int64_t>{port_id("h6", "xclk")});

    // h5 again, without data routing (a second atom at the same place).
    m_chip = std::make_unique<DBCM_CHIP>(m_dbcm.get());
    CDB_ATOM_NODE* bare = add_hipi(20, {}, {7, 3});
    MSG_EXPECT_INTERNAL_ERROR_IN(
        run(only({bare})), "U2B2_ROUTING",
        "Failed to get portmaps for HiPI with " + names(bare) + ":\n\tInput: \n\tOutput: \n\tClock: nclk", UNIT);
    run(only({bare}), false, true);
    EXPECT_EQ(mapped(U2B2_LOGICAL_PORT_FACTORY::create(bare->get_input_term_by_type(DB_IPORT_DATAIN, 0))),
              std::vector<std::int64_t>{port_id("h5", "in0")});
    // Without any clock routing the lenient run takes the clock mux's first input.
    CDB_ATOM_NODE* unclocked = add_hipi(22, {}, {});
    run(only({unclocked}), false, true);
    EXPECT_EQ(mapped(U2B2_LOGICAL_PORT_FACTORY::create_register_port(unclocked->get_id(), "", 0)),
              std::vector<std::int64_t>{port_id("h6", "clk")});
}

// The sister is looked for behind kind 281 only, and its LUT pin must have
// exactly one fan-in.
TEST_F(BR_TEST, SisterOfKind281Only) {
    CDB_ATOM_NODE* plain = add_hipi(20, {21}, {6, 4, 3});
    add_lut(LUT1, plain);
    run(only({plain}));
    EXPECT_EQ(value("h5", HS::flop_mode), "FLOP");
    EXPECT_EQ(value("sis1", HS::flop_mode), "-");
    struct CASE {
        std::int32_t lut;
        std::string error;
    };
    CDB_ATOM_NODE* h7 = add_hipi(26, {27}, {6, 4, 3});
    for (const CASE& c : {CASE{LUT_TWO_FANINS, "sister_hipi_gid == DEV_ILLEGAL_GLOBAL_ID"},
                          CASE{LUT_NO_FANIN, "The sister 6-LUT HiPI for atom with ID " + std::to_string(h7->get_id()) +
                                                 " has an illegal GID"}}) {
        SCOPED_TRACE(c.error);
        CDB_ATOM_NODE* lut = add_lut(c.lut, h7);
        MSG_EXPECT_INTERNAL_ERROR_IN(run(only({h7})), "U2B2_ROUTING", c.error, UNIT);
        lut->get_input_term_by_type(DB_IPORT_DATAIN, 0)->remove_fanin();
    }
}

// A sparse chip of ip0 does not hold h4 (under ip1): fatal with the strict
// instance check, dropped without it.
TEST_F(BR_TEST, SparseChipAndInstanceChecks) {
    CDB_ATOM_NODE* h4 = add_hipi(17, {1}, {6, 4, 3});
    DBCM_CHIP sparse(m_dbcm.get(), {m_ids.at("ip0")});
    MSG_EXPECT_INTERNAL_ERROR_IN(run(only({h4}), true, true, &sparse), "U2B2_ROUTING",
                                 "Expected HiPI BCM instance to exist for HiPI with " + names(h4), UNIT);
    run(only({h4, m_h1}), true, false, &sparse);
    EXPECT_TRUE(sparse.get_instance(m_ids.at("h4")).get_symbol(HS::flop_mode).is_null());
    EXPECT_EQ(std::string(sparse.get_instance(m_ids.at("h1")).get_symbol(HS::flop_mode).cname()), "FLOP");
    EXPECT_TRUE(mapped(U2B2_LOGICAL_PORT_FACTORY::create_register_port(h4->get_id(), "", 0)).empty());
    // The full chip holds it.
    run(only({h4}));
    EXPECT_EQ(value("h4", HS::flop_mode), "FLOP");
}

// The instance of a routing element: the uid and the name below the root;
// a name shorter than its root's gives the uid alone.
TEST_F(BR_TEST, InstanceOfARoutingElement) {
    const auto translator = DYGR_UDM_TRANSLATOR::obtain(m_device->get_device(), nullptr);
    ASSERT_NE(translator, nullptr);
    const DEV_DEVICE* device = m_device->get_device();
    EXPECT_EQ(l_get_re_bcm_instance(gid(2), *m_chip, *translator, device).get_id(), m_ids.at("h1"));
    EXPECT_EQ(l_get_re_bcm_instance(gid(17), *m_chip, *translator, device).get_id(), m_ids.at("h4"));
    EXPECT_EQ(l_get_re_bcm_instance(gid(13), *m_chip, *translator, device).get_id(), m_ids.at("ip0"));
    MSG_EXPECT_INTERNAL_ERROR_IN(l_get_re_bcm_instance(gid(0), *m_chip, *translator, device), "U2B2_ROUTING",
                                 "Could not find UDM_ROUTING::UNFOLDED_NODE for GID: " + std::to_string(gid(0)), UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(l_get_re_bcm_instance(gid(12), *m_chip, *translator, device), "U2B2_ROUTING",
                                 "Could not find valid DBCM instance ID with hierarchy path: ip0/cmux1", UNIT);
    DBCM_CHIP empty_sparse(m_dbcm.get(), {});
    MSG_EXPECT_INTERNAL_ERROR_IN(l_get_re_bcm_instance(gid(2), empty_sparse, *translator, device), "U2B2_ROUTING",
                                 "DBCM_CHIP returned invalid DBCM instance ID for sparse chip", UNIT);
    // Port names need a UDM mode of the routing graph.
    DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().set_active_kind_for_test(0);
    MSG_EXPECT_INTERNAL_ERROR_IN(l_get_input_output_port_names_for_mux(gid(2), *translator, m_routing, -1, m_ri, true),
                                 "U2B2_ROUTING", "Unhandled!", UNIT);
    DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().set_active_kind_for_test(1);
    EXPECT_EQ(l_get_input_output_port_names_for_mux(gid(2), *translator, m_routing, -1, m_ri, true),
              (std::pair<std::string, std::string>("in0", "out")));
    EXPECT_EQ(l_get_input_output_port_names_for_mux(gid(2), *translator, m_routing, -1, m_ri, false),
              (std::pair<std::string, std::string>()));
    // The RPI's mux has no input 0.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        l_get_input_output_port_names_for_mux(gid(4), *translator, m_routing, -1, m_ri, true), "U2B2_ROUTING",
        "UDM_ROUTING_EDGE returned an invalid mux input. Edge is between UDM_ROUTING_BUILDER_NODES '" +
            m_ri->get_element_name(gid(6)) + "' (source) and '" + m_ri->get_element_name(gid(4)) + "' (dest)",
        UNIT);
}

// Removal: FAST_WIRE at the destinations of the unplaced CRF edges; the
// non-CRF edge into the LAB location is not counted.
TEST_F(BR_TEST, RemovalWritesFastWire) {
    m_t->unset_hipi(*m_chip, nullptr);
    CDB_RE_ROUTING_INCREMENTAL_DB none(&m_routing);
    m_t->unset_hipi(*m_chip, &none);
    DBCM_CHIP fresh(m_dbcm.get());
    EXPECT_EQ(chip_text(*m_chip), chip_text(fresh));
    CDB_ATOM_NODE* lab_edge = add_hipi(16, {1}, {});
    ASSERT_TRUE(m_chip->get_instance(m_ids.at("h1")).set_symbol(HS::flop_mode, HS::FLOP));
    CDB_RE_ROUTING_INCREMENTAL_DB diff(&m_routing);
    for (CDB_ATOM_NODE* h : {m_h1, m_h2, lab_edge}) ASSERT_EQ(diff.mark_hipi_register_to_be_unplaced(h), 1u);
    m_t->unset_hipi(*m_chip, &diff);
    EXPECT_EQ(value("h1", HS::flop_mode), "FAST_WIRE");
    EXPECT_EQ(value("h2", HS::flop_mode), "FAST_WIRE");
    EXPECT_EQ(value("h3", HS::flop_mode), "-");
}

// The routing work is the JD translator's: the same chip either way; the
// validation leaves a chip alone.
TEST_F(BR_TEST, ForwardedOperationsEqualTheJdTranslators) {
    U2B2_JD_ROUTING jd(m_ri, *m_dbcm);
    jd.load_translation();
    m_t->load_translation();
    DBCM_CHIP by_br(m_dbcm.get()), by_jd(m_dbcm.get());
    for (DBCM_CHIP* chip : {&by_br, &by_jd}) {
        ASSERT_TRUE(chip->get_instance(m_ids.at("h1")).set_symbol(HS::flop_mode, HS::FLOP));
    }
    m_t->validate_routing_settings(by_br);
    DBCM_CHIP fresh(m_dbcm.get());
    ASSERT_TRUE(fresh.get_instance(m_ids.at("h1")).set_symbol(HS::flop_mode, HS::FLOP));
    EXPECT_EQ(chip_text(by_br), chip_text(fresh));
    m_t->traverse(by_br, m_routing, nullptr);
    jd.traverse(by_jd, m_routing, nullptr);
    m_t->disable_unused_routing_muxes(by_br);
    jd.disable_unused_routing_muxes(by_jd);
    EXPECT_EQ(chip_text(by_br), chip_text(by_jd));
    DBCM_INSTANCE a = by_br.get_instance(m_ids.at("rpi")), b = by_jd.get_instance(m_ids.at("rpi"));
    EXPECT_EQ(m_t->disable_unused_routing_muxes_for_instance(a), jd.disable_unused_routing_muxes_for_instance(b));
    EXPECT_EQ(chip_text(by_br), chip_text(by_jd));
    // The factory gives this translator for the family.
    const std::unique_ptr<U2B2_IROUTING> made = U2B2_IROUTING::create_routing(*m_ri, *m_dbcm);
    EXPECT_NE(dynamic_cast<U2B2_BR_ROUTING*>(made.get()), nullptr);
}

// The chip and the sorted port-map records are the same at one thread and
// at all cores.
TEST_F(BR_TEST, SameAtOneThreadAndAtAllCores) {
    ASSERT_TRUE(m_cga.set_enum_data(m_h2, CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(2)));
    m_h1->get_input_term_by_type(DB_IPORT_CLK, 0)->set_invert();  // both at the one RPI agree
    const auto once = [&](std::size_t threads) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        DBCM_CHIP chip(m_dbcm.get());
        U2B2_PORT_MAP_DB db;
        m_t->set_hipi(chip, &m_netlist, &m_routing, &db, {}, true, true);
        std::vector<std::tuple<std::uint32_t, std::string, bool, std::vector<std::int64_t>>> records;
        for (CDB_ATOM_NODE* h : {m_h1, m_h2, m_h3}) {
            for (const U2B2_LOGICAL_PORT& p :
                 {U2B2_LOGICAL_PORT_FACTORY::create(h->get_input_term_by_type(DB_IPORT_DATAIN, 0)),
                  U2B2_LOGICAL_PORT_FACTORY::create(h->get_output_term_by_type(DB_OPORT_REGOUT, 0)),
                  U2B2_LOGICAL_PORT_FACTORY::create(h->get_input_term_by_type(DB_IPORT_CLK, 0)),
                  U2B2_LOGICAL_PORT_FACTORY::create_register_port(h->get_id(), "", 0)}) {
                std::vector<std::int64_t> ids = mapped(db, p);
                std::sort(ids.begin(), ids.end());
                records.emplace_back(p.m_atom_id, p.m_port_id.is_null() ? "" : p.m_port_id.cname(), p.m_is_register,
                                     ids);
            }
        }
        return std::pair(chip_text(chip), records);
    };
    const auto one = once(1);
    EXPECT_EQ(once(static_cast<std::size_t>(tbb::this_task_arena::max_concurrency())), one);
    EXPECT_NE(one.first.find("FLOP_DELAYED"), std::string::npos);
}

}  // namespace
