// Stitched-network creation on the synthetic die: the atom-port mapping of a
// placed netlist, the debug dumps and the HiPI clock inputs.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_stitched_network.h"
#include "db/cdb_re/test/cdb_re_network_ops_test_util.h"
#include "db/cdb_re/test/cdb_re_stitch_test_util.h"
#include "kgl/kgl_forest.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/u2b2/u2b2_port_map.h"

using cdb_atom_test::TEST_ATOM;
using cdb_re_ops_test::network;
using cdb_re_ops_test::shape;
using cdb_re_stitch_test::text;
using NETWORK = KGL::FOREST<int, int>;

namespace {

constexpr const char* UNIT = "db/cdb_re/cdb_re_stitched_network";

// A register with modes (a HiPI register sits in mode 401).
class MODAL_FF : public TEST_ATOM {
  public:
    explicit MODAL_FF(int mode) : TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM), m_mode(static_cast<DEV_PHYS_IMPL_ENUM>(mode)) {}
    DEV_PHYS_IMPL_ENUM get_mode() const override { return m_mode; }
    bool is_modal() const override { return true; }

  private:
    DEV_PHYS_IMPL_ENUM m_mode;
};

// Configuration ports by terminal; identities of outputs by terminal (else
// the terminal's own).
class TEST_PORT_MAP : public U2B2_PORT_MAP_INTERFACE {
  public:
    std::map<const void*, std::vector<std::uint64_t>> m_ports;
    std::map<const CDB_ATOM_OTERM*, U2B2_OPORT_IDENTITY> m_identities;

    KTL_SMALL_VECTOR<std::uint64_t> get_port_ids(const CDB_ATOM_ITERM* iterm, bool top_level) const override {
        return ports(iterm, top_level);
    }
    KTL_SMALL_VECTOR<std::uint64_t> get_port_ids(const CDB_ATOM_OTERM* oterm, bool top_level) const override {
        return ports(oterm, top_level);
    }
    U2B2_OPORT_IDENTITY get_oport_identity(const CDB_ATOM_NODE*, const CDB_ATOM_OTERM* oterm) const override {
        const auto it = m_identities.find(oterm);
        if (it != m_identities.end()) return it->second;
        return {oterm->get_port_type(), static_cast<std::int16_t>(oterm->get_literal_index())};
    }
    // The configuration port of routing element `gid` (they count from 1).
    static std::uint64_t port_of(DEV_GLOBAL_ID gid) { return dygr_get_router_id_from_gid(gid) + 1u; }

  private:
    KTL_SMALL_VECTOR<std::uint64_t> ports(const void* term, bool top_level) const {
        KTL_SMALL_VECTOR<std::uint64_t> result;
        EXPECT_TRUE(top_level);
        if (const auto it = m_ports.find(term); it != m_ports.end()) {
            for (std::uint64_t port : it->second) result.push_back(port);
        }
        return result;
    }
};

std::string rid(DEV_GLOBAL_ID gid) { return std::to_string(dygr_get_router_id_from_gid(gid)); }

// A small placed and routed design on a 4 x 4 die with one clock mux per tile:
//   A (logic cell, location 0) COMBOUT -> wire W1 -> input pin P of B's data input
//   C (register, location 1) REGOUT -> wire W4 -> clock mux M (the first of its tile)
// routed as crf {O_A W1, O_C W4}, blc {W4 M}, fcd {W1 P}; H is a HiPI
// register on a wire W2 of M's tile, clocked by C.
class CdbReStitchedNetwork : public ::testing::Test {
  protected:
    void SetUp() override {
        m_ri = m_device.get_die().get_route_info();
        o_a = m_ri->get_oport_gid(0, DB_OPORT_COMBOUT, 0);
        o_c = m_ri->get_oport_gid(1, DB_OPORT_REGOUT, 0);
        find_data_route();
        find_clock_route();
        ASSERT_NE(m_b_location, -1);
        ASSERT_NE(clock_mux, DEV_ILLEGAL_GLOBAL_ID);

        a = add_lcell(0);
        b = add_lcell(static_cast<unsigned>(m_b_location));
        cdb_atom_test::add_input(b, m_b_type)->insert_fanin(cdb_atom_test::out(a));
        c = new MODAL_FF(1);
        c->set_output_term_by_type(c->create_output_term(DB_OPORT_REGOUT), DB_OPORT_REGOUT, 0);
        c->set_location(DEV_ELEMENT_FF, 1);
        m_netlist.add_node(c);
        h = add_hipi_register(w2);

        crf = network({rg(o_a), rg(w1), -1, rg(o_c), rg(w4)});
        blc = network({rg(w4), rg(clock_mux)});
        fcd = network({rg(w1), rg(pin_b)});
    }

    static int rg(DEV_GLOBAL_ID gid) { return dygr_get_router_id_from_gid(gid); }

    std::vector<DEV_GLOBAL_ID> fanout(DEV_GLOBAL_ID gid) const {
        return {m_ri->begin_fanout_gids(gid), m_ri->end_fanout_gids(gid)};
    }
    bool drives(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const {
        for (DEV_GLOBAL_ID g : fanout(from)) {
            if (g == to) return true;
        }
        return false;
    }

    // W1: a wire out of A's output that drives a data pin of some other
    // logic cell.
    void find_data_route() {
        const int blocks = m_device.get_die().get_place_info()->get_num_blocks();
        for (DEV_GLOBAL_ID wire : fanout(o_a)) {
            for (int location = 2; location < blocks; ++location) {
                for (int t = DB_DATA_A; t <= DB_DATA_G; ++t) {
                    const DEV_GLOBAL_ID pin = m_ri->get_iport_gid(location, static_cast<DB_INPUT_PORT_TYPE>(t), 0);
                    if (drives(wire, pin)) {
                        w1 = wire;
                        pin_b = pin;
                        m_b_location = location;
                        m_b_type = static_cast<DB_INPUT_PORT_TYPE>(t);
                        return;
                    }
                }
            }
        }
    }

    // W4: a wire out of C's output that drives the first clock mux M of its
    // end tile; W2: a wire of that tile.
    void find_clock_route() {
        for (DEV_GLOBAL_ID wire : fanout(o_c)) {
            for (DEV_GLOBAL_ID to : fanout(wire)) {
                if (m_ri->get_role(to) != DYGR_ROLE_CLOCK_MUX || m_ri->get_tile_clock_mux_gids(to).front() != to)
                    continue;
                for (DEV_GLOBAL_ID other : fanout(wire)) {
                    if (m_ri->get_role(other) == DYGR_ROLE_WIRE && m_ri->get_tile_clock_mux_gids(other).front() == to) {
                        w4 = wire;
                        clock_mux = to;
                        w2 = other;
                        return;
                    }
                }
            }
        }
    }

    TEST_ATOM* add_lcell(unsigned location) {
        auto* lcell = new TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
        CDB_ATOM_OTERM* o = lcell->create_output_term(DB_OPORT_COMBOUT);
        lcell->set_output_term_by_type(o, DB_OPORT_COMBOUT, 0);
        lcell->set_location(DEV_ELEMENT_LCELL, location);
        m_netlist.add_node(lcell);
        return lcell;
    }
    // A register in mode 401 on `location`, clocked by C when `with_clock`.
    MODAL_FF* add_hipi_register(DEV_GLOBAL_ID location, bool with_clock = true) {
        auto* ff = new MODAL_FF(401);
        if (with_clock) {
            EXPECT_TRUE(cdb_atom_test::add_input(ff, DB_IPORT_CLK)->insert_fanin(cdb_atom_test::out(c)));
        }
        ff->set_location(DEV_ELEMENT_FF, location);
        m_netlist.add_node(ff);
        return ff;
    }

    std::vector<const NETWORK*> networks() const { return {&crf, &blc, &fcd}; }
    std::string stitched(bool hipi, const U2B2_PORT_MAP_INTERFACE* port_map = nullptr) {
        std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(
            hipi ? cdb_re_create_stitched_network_with_hipi(networks(), &m_netlist, port_map)
                 : cdb_re_create_stitched_network(networks(), &m_netlist, port_map));
        return shape(*net, text);
    }
    static std::string atom(const CDB_ATOM_NODE* node) { return std::to_string(node->get_id()); }
    // The data net and the clock net with the given text below M.
    std::string expected(const std::string& below_mux) const {
        return "O" + atom(a) + ".9[0](" + rid(o_a) + "(" + rid(w1) + "(" + rid(pin_b) + "(I" + atom(b) + "." +
               std::to_string(m_b_type) + "[0])))) O" + atom(c) + ".10[0](" + rid(o_c) + "(" + rid(w4) + "(" +
               rid(clock_mux) + below_mux + ")))";
    }

    // One clock mux per tile: every wire that reaches a tile's clock mux reaches its first.
    static DYGR_DIE_PARAMS die_params() {
        DYGR_DIE_PARAMS params;
        params.m_clock_muxes_per_tile = 1;
        return params;
    }

    DYGR_SCOPED_DEVICE m_device{die_params()};
    const DYGR_ROUTE_INFO* m_ri = nullptr;
    CDB_ATOM_NETLIST m_netlist;
    DEV_GLOBAL_ID o_a = DEV_ILLEGAL_GLOBAL_ID, o_c = DEV_ILLEGAL_GLOBAL_ID, w1 = DEV_ILLEGAL_GLOBAL_ID,
                  pin_b = DEV_ILLEGAL_GLOBAL_ID, w4 = DEV_ILLEGAL_GLOBAL_ID, clock_mux = DEV_ILLEGAL_GLOBAL_ID,
                  w2 = DEV_ILLEGAL_GLOBAL_ID;
    int m_b_location = -1;
    DB_INPUT_PORT_TYPE m_b_type = DB_DATA_A;
    TEST_ATOM* a = nullptr;
    TEST_ATOM* b = nullptr;
    MODAL_FF* c = nullptr;
    MODAL_FF* h = nullptr;
    NETWORK crf, blc, fcd;
};

}  // namespace

TEST_F(CdbReStitchedNetwork, ThreeComponentNetworksAndANetlistBecomeAStitchedNetwork) {
    // Output ports above the nets, input ports below their pins; the HiPI
    // register (location negative) adds no pairs.
    EXPECT_EQ(stitched(false), expected(""));
    // With the HiPI pass its clock input hangs below the clock mux.
    EXPECT_EQ(stitched(true), expected("(I" + atom(h) + ".7[0])"));
}

TEST_F(CdbReStitchedNetwork, PortMapAddsConfigurationPortsOfConnectedTerminalsOnly) {
    TEST_PORT_MAP port_map;
    // B's data input through the port map too: one pair per answer, attached
    // once; port 0 names no element and adds nothing.
    port_map.m_ports[cdb_atom_test::in(b, m_b_type)] = {TEST_PORT_MAP::port_of(pin_b), 0};
    // An unconnected input of B mapped onto the routing adds nothing.
    const DB_INPUT_PORT_TYPE other_type = m_b_type == DB_DATA_G ? DB_DATA_F : DB_DATA_G;
    port_map.m_ports[cdb_atom_test::add_input(b, other_type)] = {TEST_PORT_MAP::port_of(w1)};
    // Nor does a driven input of an unplaced atom (location negative).
    auto* unplaced = new TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
    m_netlist.add_node(unplaced);
    CDB_ATOM_ITERM* driven = cdb_atom_test::add_input(unplaced, DB_DATA_A);
    driven->insert_fanin(cdb_atom_test::out(a));
    port_map.m_ports[driven] = {TEST_PORT_MAP::port_of(pin_b)};
    // E's COMBOUT is configured as the register output of its cell (the
    // route information is asked with the port map's identity), and the port
    // map also puts it on element 5: one root over both trees.
    TEST_ATOM* e = add_lcell(m_device.get_die().get_place_info()->get_num_blocks() - 1);
    const DEV_GLOBAL_ID e_reg =
        m_ri->get_oport_gid(static_cast<std::int32_t>(e->get_location_index()), DB_OPORT_REGOUT, 0);
    port_map.m_identities[cdb_atom_test::out(e)] = {DB_OPORT_REGOUT, 0};
    port_map.m_ports[cdb_atom_test::out(e)] = {TEST_PORT_MAP::port_of(dygr_make_gid_from_router_id(5))};
    crf = network({rg(o_a), rg(w1), -1, rg(o_c), rg(w4), -1, rg(e_reg), -1, 5});

    EXPECT_EQ(stitched(false, &port_map), expected("") + " O" + atom(e) + ".9[0](5 " + rid(e_reg) + ")");
}

TEST_F(CdbReStitchedNetwork, DebugSettingDumpsEachRunsInputsAndEveryRunCounts) {
    const FIO_TEMP_WORKING_DIR dir("cdb_re_stitched_network");

    CDB_RE_OPS_DEBUG_CAPTURE capture;
    const auto run_with_dumps = [&] {
        cfg_set_value("cdb_re_stitched_network_debug", "on");
        stitched(false);
        cfg_clear_value("cdb_re_stitched_network_debug");
    };
    run_with_dumps();
    int first = -1;
    for (const std::string& line : capture.lines()) {
        if (std::sscanf(line.c_str(), "Dumping to cdb_re_create_stitched_network.%d.-(blc|crf|fcd).out", &first) == 1) {
            break;
        }
    }
    ASSERT_GE(first, 0);
    stitched(false);  // the setting off: no dumps, but the counter moves on
    run_with_dumps();

    for (int run : {first, first + 2}) {
        for (const char* name : {"crf", "blc", "fcd"}) {
            const std::string file = "cdb_re_create_stitched_network." + std::to_string(run) + ".-" + name + ".out";
            EXPECT_TRUE(std::filesystem::exists(file)) << file;
        }
    }
    EXPECT_FALSE(std::filesystem::exists("cdb_re_create_stitched_network." + std::to_string(first + 1) + ".-crf.out"));
    EXPECT_TRUE(std::filesystem::exists("unified_network.out"));

    // Every run posts its memory figures: 9 stitched nodes from 4 + 2 + 2.
    int memory_lines = 0;
    for (const std::string& line : capture.lines()) {
        if (line.rfind("cdb_re_create_stitched_network: memory usage of stitched_network=", 0) != 0) continue;
        ++memory_lines;
        EXPECT_NE(line.find(" (9 nodes), components: "), std::string::npos) << line;
        EXPECT_NE(line.find(" (4 + 2 + 2)"), std::string::npos) << line;
    }
    EXPECT_EQ(memory_lines, 3);
}

TEST_F(CdbReStitchedNetwork, HiPIRegistersHangAtTheFirstClockMuxWhenItEndsTheRouting) {
    // Hangs below M next to H.
    MODAL_FF* twin = add_hipi_register(w2);
    // Logic-block registers (on input pins) get nothing, even at an end of the routing.
    add_hipi_register(pin_b);
    // The first clock mux of W1's tile ends no routing: nothing.
    add_hipi_register(w1);
    // A register in another mode is no HiPI register.
    auto* plain = new MODAL_FF(1);
    plain->set_location(DEV_ELEMENT_FF, w2);
    m_netlist.add_node(plain);
    // Without a clock input there is no port to hang: skipped, with a debug line.
    MODAL_FF* no_clock = add_hipi_register(w2, false);

    CDB_RE_OPS_DEBUG_CAPTURE capture;
    EXPECT_EQ(stitched(true), expected("(I" + atom(h) + ".7[0] I" + atom(twin) + ".7[0])"));
    std::vector<std::string> skipped;
    for (const std::string& line : capture.lines()) {
        if (line.rfind("HiPI register", 0) == 0) skipped.push_back(line);
    }
    EXPECT_EQ(skipped, (std::vector<std::string>{"HiPI register (atom " + atom(no_clock) + ") at GID " +
                                                 std::to_string(w2) + " has no clock input; skipped"}));
}

TEST_F(CdbReStitchedNetwork, HiPIPassStopsWithoutClockMuxesOrDieData) {
    // A register on an element that is no HiPI location has no clock muxes;
    // so has one at location -2 (examined: only -1 means unplaced).
    for (const DEV_GLOBAL_ID location : {o_a, 0xfffffffeu}) {
        SCOPED_TRACE(location);
        CDB_ATOM_NETLIST netlist;
        auto* ff = new MODAL_FF(401);
        ff->set_location(DEV_ELEMENT_FF, location);
        netlist.add_node(ff);
        CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(
            std::unique_ptr<CDB_RE_STITCHED_NETWORK>(
                cdb_re_create_stitched_network_with_hipi(networks(), &netlist, nullptr)),
            "HiPI UTIL did not find any clock muxes for hipi at GID " + std::to_string(location), UNIT);
    }

    const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
    DMGR_UTILITY::set_current_device(nullptr);
    CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(std::unique_ptr<CDB_RE_STITCHED_NETWORK>(
                                            cdb_re_create_stitched_network_with_hipi(networks(), &m_netlist, nullptr)),
                                        "die_info", UNIT);
    DMGR_UTILITY::set_current_device(current);

    DYGR_DIE_PARAMS no_placement;
    no_placement.m_has_place_info = false;
    DYGR_SCOPED_DEVICE bare(no_placement);
    CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(
        std::unique_ptr<CDB_RE_STITCHED_NETWORK>(cdb_re_create_stitched_network_with_hipi({}, &m_netlist, nullptr)),
        "place_info", UNIT);
}
