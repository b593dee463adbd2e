// The JD spine modules on the JD fixture: the creator's configurations,
// first clock gate and port maps.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_re/cdb_re_routing_sys.h"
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

// Unit that each expected internal error of the creator must come from; the checks below name it
// together with the error text, so an error of another unit does not satisfy them.
constexpr const char* k_creator_unit = "db/u2b2_clk/clk_jd_spine_config_creator_module";

// Builds two taps of the accepted types and one node of another type, then offers them to the
// creator one by one. The node's type decides whether a configuration is made, and its name is the
// key in the database.
TEST(U2B2ClkJdSpineCreator, OneConfigurationPerSpineTapNode) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    DBCM_DEVICE_BUILDER b;
    const std::int32_t cs = b.add_node(-1, BCM_SYMBOL(BCM::cc_tap_cs_bf), BCM_SYMBOL(bcm_sym("tap_a")));
    const std::int32_t cw = b.add_node(-1, BCM_SYMBOL(BCM::cw_cc_tap_cs_bf), BCM_SYMBOL(bcm_sym("tap_b")));
    const std::int32_t other = b.add_node(-1, BCM_SYMBOL(bcm_sym("x_t")), BCM_SYMBOL(bcm_sym("x")));
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    CLK_JD_SPINE_CONFIG_CREATOR_MODULE creator(DEV_FAMILY_JADEON, static_cast<DEV_DEVICE_ENUM>(0));
    U2B2_CFG_DB db;
    // Four calls leave two configurations: cs makes "tap_a", cw makes "tap_b", the node of type
    // "x_t" is passed over, and the second cs finds "tap_a" already there.
    for (const std::int32_t node : {cs, cw, other, cs}) creator.create_configs(device.get(), node, &db);
    EXPECT_EQ(db.get_configs().size(), 2u) << "the repeated node adds nothing";
    EXPECT_FALSE(db.config_exists(bcm_sym("x")));
    // The configuration must lead back to its node in three ways: the instance id is the node's
    // index in the device, UID is the node's name and the type is the node's type.
    for (const std::int32_t node : {cs, cw}) {
        const KSYM name = device->get_tree()->get_symbol(node);
        SCOPED_TRACE(name.cname());
        const U2B2_CONFIG* config = db.get_config(name);
        EXPECT_EQ(config->get_instance_id(), node);
        EXPECT_EQ(config->get_properties()->get_symbol_value(U2B2_CLK_SYMBOLS::U2B::UID), name);
        EXPECT_EQ(KSYM(config->get_type()), KSYM(device->get_tree()->get_type(node)));
    }
}

// The first gate's z is the origin from which a gate's plane is counted, so it has to be found
// before any timing map is made. Until then, and when the search finds no gate, it holds
// 2147483647, the largest signed 32-bit value.
TEST(U2B2ClkJdSpineCreator, FirstClockGateZIsFoundOnce) {
    {
        JD_SPINE_FIXTURE f;
        EXPECT_EQ(f.m_creator.get_first_clock_gate_z(), 2147483647);
        f.m_creator.initialize_serial_data(nullptr);
        EXPECT_EQ(f.m_creator.get_first_clock_gate_z(), 40);
        // A second call must leave the value at 40, so callers may initialize more than once.
        f.m_creator.initialize_serial_data(nullptr);
        EXPECT_EQ(f.m_creator.get_first_clock_gate_z(), 40);
    }
    // The expected errors would otherwise be echoed to stderr. The setting outlives the test, so
    // the returned value is kept and put back at the end.
    const bool echo = msg_set_stderr_echo(false);
    // With false the fixture offers no gate to find, so initialization leaves the starting value
    // in place.
    JD_SPINE_FIXTURE f(false);
    f.m_creator.initialize_serial_data(nullptr);
    EXPECT_EQ(f.m_creator.get_first_clock_gate_z(), 2147483647);
    f.add_gate(45, true, false, 0);
    U2B2_PORT_MAP_DB db;
    // The plane is the gate's z less the first gate's z. With the first z still at 2147483647, a
    // gate at 45 comes out far below zero and the range check stops the mapping before a plane
    // outside 0 to 31 is used.
    MSG_EXPECT_INTERNAL_ERROR_IN(f.m_creator.port_map_timing(&db, f.config(), f.m_chip.get()), "U2B2_CLK",
                                 "0 <= plane && plane < 32", k_creator_unit);
    msg_set_stderr_echo(echo);
}

TEST(U2B2ClkJdSpineCreator, TimingMapsOfTheThreeGateCases) {
    // The columns inclk, enable and mode set up the gate; the last three say which maps must lead
    // to the gate's clk port. The output map has no column because it is expected in each row.
    struct CASE {
        const char* name;
        bool inclk, enable;
        int mode;
        bool inclk_map, register_map, unregister_map;
    };
    // Without a driven clock there is just the unregister map, whether or not enable is driven.
    // With a clock the input and register maps appear, and leaving enable undriven adds the
    // unregister map to them.
    for (const CASE& c : std::vector<CASE>{{"both driven, mode 0", true, true, 0, true, true, false},
                                           {"neither driven", false, false, 0, false, false, true},
                                           {"enable only, mode 3", false, true, 3, false, false, true},
                                           {"clock only", true, false, 4, true, true, true}}) {
        SCOPED_TRACE(c.name);
        JD_SPINE_FIXTURE f;
        f.m_creator.initialize_serial_data(nullptr);
        // The first gate is at z 40, so z 45 gives plane 45 - 40 = 5. That is why the device ports
        // below are taken from entry 5 of the gates and multiplexers.
        const unsigned gate = f.add_gate(45, c.inclk, c.enable, c.mode);
        U2B2_PORT_MAP_DB db;
        f.m_creator.port_map_timing(&db, f.config(), f.m_chip.get());
        // Plane 5: xsclkmux5 and its gate.
        const std::int64_t clk = f.m_device->get_port_id(f.m_gates[5], B::clk);
        const std::int64_t sclkout = f.m_device->get_port_id(f.m_muxes[5], B::sclkout);
        // Gathers the handles of all maps found for one logical port at offset 0 into a single
        // list. A missing map then shows as an empty list and a doubled one as an extra entry, and
        // both fail the comparison.
        const auto handles = [&db](unsigned atom, KSYM port, bool reg, bool unreg) {
            U2B2_LOGICAL_PORT key;
            key.m_atom_id = atom;
            key.m_port_id = port;
            key.m_port_offset = 0;
            // These flags are part of the key: en_reg is asked for twice below with the same atom
            // and port, and just the flags tell its register map from its unregister map.
            key.m_is_register = reg;
            key.m_is_unregister = unreg;
            std::vector<std::int64_t> out;
            for (const U2B2_PORT_MAP_CONTAINER& m : db.get(key, 0)) {
                for (const auto v : m) out.push_back(static_cast<std::int64_t>(v));
            }
            return out;
        };
        const KSYM en_reg = KSYM::use(KSYM::use_namespace("REGISTER"), "en_reg");
        const std::vector<std::int64_t> none, on_clk{clk};
        EXPECT_EQ(handles(gate, U2B2_CLK_SYMBOLS::ITERM::INCLK, false, false), c.inclk_map ? on_clk : none);
        EXPECT_EQ(handles(gate, en_reg, true, false), c.register_map ? on_clk : none);
        EXPECT_EQ(handles(gate, en_reg, false, true), c.unregister_map ? on_clk : none);
        // The gate's output is mapped to the sclkout port of the plane's multiplexer, not to a
        // port of the gate itself.
        EXPECT_EQ(handles(gate, U2B2_CLK_SYMBOLS::OTERM::OUTCLK, false, false), std::vector<std::int64_t>{sclkout});
    }
}

// The first block covers a tap whose intent version ends the mapping without an error. The other
// three cover conditions that raise an internal error in the creator.
TEST(U2B2ClkJdSpineCreator, TimingMapsStopOrAreSkipped) {
    {
        SCOPED_TRACE("snap stable30 intent");
        JD_SPINE_FIXTURE f;
        f.m_creator.initialize_serial_data(nullptr);
        // This gate has clock and enable driven, which on the fixture's own chip would produce
        // maps, as the first row of the previous test shows.
        f.add_gate(45, true, true, 0);
        U2B2_PORT_MAP_DB db;
        // A device whose tap carries the matching intent version.
        DBCM_DEVICE_BUILDER vb;
        const std::int32_t tap = vb.add_node(-1, BCM_SYMBOL(B::cc_tap_cs_bf), BCM_SYMBOL(bcm_sym("tap0")));
        vb.set_intent_version(tap, "snap-2026.stable30.1");
        const std::unique_ptr<DBCM_DEVICE> versioned = vb.build();
        // The chip is built on a plain pointer to the device, so the device is declared first and
        // destroyed last.
        const DBCM_CHIP chip(versioned.get());
        f.m_creator.port_map_timing(&db, f.config(), &chip);
        EXPECT_TRUE(db.get(U2B2_LOGICAL_PORT(), 0).empty());
        // The pattern has to cover the complete version string: "snap-.*stable30.*" fits
        // "snap-2026.stable30.1", while "stable30" is merely a part of it and does not match.
        EXPECT_TRUE(DBCM::intent_version_matches(versioned.get(), tap, "snap-.*stable30.*"));
        EXPECT_FALSE(DBCM::intent_version_matches(versioned.get(), tap, "stable30"));
        EXPECT_FALSE(DBCM::intent_version_matches(f.m_device.get(), f.m_tap, "snap-.*stable30.*"));
    }
    const bool echo = msg_set_stderr_echo(false);
    {
        SCOPED_TRACE("another atom type");
        JD_SPINE_FIXTURE f;
        f.m_creator.initialize_serial_data(nullptr);
        // A burst atom is placed in the configuration by hand, since the mapping handles clock
        // gates and must stop with the atom type's name when it meets another kind.
        auto* burst = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_BURST_ENUM);
        f.m_atoms.add_node(burst);
        f.config()->add_atom(static_cast<unsigned>(burst->get_id()));
        U2B2_PORT_MAP_DB db;
        MSG_EXPECT_INTERNAL_ERROR_IN(f.m_creator.port_map_timing(&db, f.config(), f.m_chip.get()), "U2B2_CLK",
                                     "Unexpected atom type found: JADEON_CLK_BURST", k_creator_unit);
    }
    {
        SCOPED_TRACE("no manager");
        JD_SPINE_FIXTURE f;
        U2B2_CONFIG* config = f.config();
        // The configuration is fetched before the manager is taken away, so the mapping is the
        // first call to run without one. The old manager goes back in before the fixture is
        // destroyed.
        U2B2_CFG_DB_MANAGER* saved = U2B2_CFG_DB_MANAGER::swap_instance(nullptr);
        U2B2_PORT_MAP_DB db;
        MSG_EXPECT_INTERNAL_ERROR_IN(f.m_creator.port_map_timing(&db, config, f.m_chip.get()), "U2B2_CLK", "db_manager",
                                     k_creator_unit);
        U2B2_CFG_DB_MANAGER::swap_instance(saved);
    }
    {
        SCOPED_TRACE("intent instance");
        JD_SPINE_FIXTURE f;
        // This is the overload that takes an intent instance in place of a device and node; it
        // stops with an error even for a null instance.
        MSG_EXPECT_INTERNAL_ERROR_IN(f.m_creator.create_configs(nullptr, &f.m_cfg_db), "U2B2_CLK", "UNIMPLEMENTED",
                                     k_creator_unit);
    }
    msg_set_stderr_echo(echo);
}

}  // namespace

namespace {

// The translator's counterpart of the creator's unit name, used by the remaining error checks.
constexpr const char* k_translator_unit = "db/u2b2_clk/clk_jd_spine_translator_module";

// The tap's gates are translated, and with no plane routed everything is
// powered down with the idle selects; a tap that lists its multiplexers out
// of plane order is translated by their names, and a second multiplexer of
// a name is left alone.
TEST(U2B2ClkJdSpineTranslator, UnroutedTapIsPoweredDown) {
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "backwards" : "in plane order");
        // The tap gets 32 gates because the translator insists on that number. The last argument
        // reverses the order in which the multiplexers are listed, and the expectations below stay
        // the same for both orders.
        JD_SPINE_FIXTURE f(true, 32, JD_SPINE_FIXTURE::GRID, DEV_DEVICE_SYN_J300, backwards);
        f.m_creator.initialize_serial_data(nullptr);
        f.add_gate(45, true, true, 0);
        CLK_JD_SPINE_TRANSLATOR_MODULE translator;
        translator.initialize_serial_data();
        translator.translate(f.config(), f.m_chip.get());
        EXPECT_EQ(f.get(f.m_tap, B::powermode_dc), B::POWERDOWN);
        for (const std::int32_t id : f.m_second_mux0) {
            // A null symbol means the setting was never written, which is stricter than finding
            // the multiplexer powered down.
            EXPECT_EQ(f.get(id, B::powermode_dc), KSYM()) << id;
            EXPECT_EQ(f.get(id, B::sel), KSYM()) << id;
        }
        for (int p = 0; p < 32; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(f.get(f.m_muxes[p], B::powermode_dc), B::POWERDOWN);
            EXPECT_EQ(f.get(f.m_gates[p], B::clkgate_dft), B::TEST_OFF);
            // The gate at z 45 sits in plane 45 - 40 = 5. It is configured and powered up from its
            // atom, although the multiplexer of the same plane is unrouted and powered down; the
            // other 31 gates get the unused settings.
            EXPECT_EQ(f.get(f.m_gates[p], B::clkgate_cfg), p == 5 ? B::COMB : B::NOGATING);
            EXPECT_EQ(f.get(f.m_gates[p], B::powermode_dc), p == 5 ? B::POWERUP : B::POWERDOWN);
            for (const std::int32_t s : f.m_stages[p]) {
                // The idle select is CLK2 for all stages of a plane, except in plane 1, whose
                // stages rest on CLK1.
                EXPECT_EQ(f.get(s, B::sel), p == 1 ? B::CLK1 : B::CLK2);
                EXPECT_EQ(f.get(s, B::powermode_dc), B::POWERDOWN);
            }
        }
        EXPECT_EQ(f.get(f.m_dft_inner, B::sel), B::CLK2);
        EXPECT_EQ(f.get(f.m_dft_inner, B::powermode_dc), B::POWERDOWN);
        EXPECT_EQ(f.get(f.m_dft_outer, B::powermode_dc), B::POWERDOWN);
    }
}

// On a die with the tap's drivers: plane 7 routed from its first-side
// driver, plane 0 from the second-side driver of plane 31; family 28 names
// its drivers "TCLK", the others "CLK_32".
TEST(U2B2ClkJdSpineTranslator, RoutedPlanesSelectTheirDriversSide) {
    struct CASE {
        const char* name;
        JD_SPINE_FIXTURE::DIE die;
        DEV_DEVICE_ENUM device;
        // When set, this is the failed condition: a driver name that contains neither side's
        // prefix ends at the check for the second side.
        const char* stop;  // the internal error, or null
    };
    const CASE cases[] = {
        {"JD device, CLK_32 drivers", JD_SPINE_FIXTURE::DRIVERS_CLK_32, DEV_DEVICE_SYN_J300, nullptr},
        {"family 28, TCLK drivers", JD_SPINE_FIXTURE::DRIVERS_TCLK, DEV_DEVICE_SYN_B200, nullptr},
        {"family 28, CLK_32 drivers", JD_SPINE_FIXTURE::DRIVERS_CLK_32, DEV_DEVICE_SYN_B200,
         "parent_re_name.find(right_input_prefix) != std::string::npos"},
        {"JD device, TCLK drivers", JD_SPINE_FIXTURE::DRIVERS_TCLK, DEV_DEVICE_SYN_J300,
         "parent_re_name.find(right_input_prefix) != std::string::npos"},
    };
    const bool echo = msg_set_stderr_echo(false);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        JD_SPINE_FIXTURE f(true, 32, c.die, c.device);
        const DYGR_ROUTE_INFO* ri = f.m_dygr.get_die().get_route_info();
        // Turns a router position into a global id, or into the illegal id when the die has no
        // routing element there.
        const auto element = [ri](std::uint32_t position) {
            const DEV_GLOBAL_ID g = dygr_make_gid_from_router_id(position);
            return ri->get_route_element(g) != nullptr ? g : DEV_ILLEGAL_GLOBAL_ID;
        };
        // Two nets: first side of plane 7 into plane 7, second side of plane 31 into plane 0.
        CDB_RE_ROUTING routing;
        const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
        auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
        int source = 1;
        for (const auto& [driver, spine] :
             {std::pair{JD_SPINE_FIXTURE::first_side(7), JD_SPINE_FIXTURE::spine_mux(7)},
              std::pair{JD_SPINE_FIXTURE::second_side(31), JD_SPINE_FIXTURE::spine_mux(0)}}) {
            // The tree is source, then driver, then spine, so the node kept is the spine's and its
            // parent is the driver whose name gives the side and plane.
            const int node =
                routing.append_child(routing.append_child(routing.insert_source(source++, port, 0), driver), spine);
            cache->add(element(spine), node);
        }
        // The cache is shared state outside the fixture. Its node ids are meaningful just for this
        // iteration's routing, so it is cleared at the end of the loop body before the next case
        // runs.
        u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(cache);
        U2B2_CONFIG* config = f.config();
        config->set_routing(&routing);
        CLK_JD_SPINE_TRANSLATOR_MODULE translator;
        translator.initialize_serial_data();
        if (c.stop != nullptr) {
            MSG_EXPECT_INTERNAL_ERROR_IN(translator.translate(config, f.m_chip.get()), "U2B2_CLK", c.stop,
                                         k_translator_unit);
        } else {
            translator.translate(config, f.m_chip.get());
            EXPECT_EQ(f.get(f.m_tap, B::powermode_dc), B::POWERUP);
            // Stages mux0, mux1, outmx41, outmx51.
            const std::vector<KSYM> plane7{B::CLK2, B::CLK2, B::CLK2, B::CLK1},
                plane0{B::CLK1, B::CLK1, B::CLK1, B::CLK1};
            // Plane 7 is fed from the first side of its own plane. Plane 0 is fed from the second
            // side of plane 31, since (31 + 1) % 32 = 0, and that turns the first three selects
            // from CLK2 to CLK1.
            for (const auto& [plane, sels] : {std::pair{7, plane7}, std::pair{0, plane0}}) {
                SCOPED_TRACE(plane);
                EXPECT_EQ(f.get(f.m_muxes[plane], B::powermode_dc), B::POWERUP);
                for (std::size_t k = 0; k < 4; ++k) {
                    EXPECT_EQ(f.get(f.m_stages[plane][k], B::sel), sels[k]) << k;
                    EXPECT_EQ(f.get(f.m_stages[plane][k], B::powermode_dc), B::POWERUP) << k;
                }
            }
            // One routed plane is enough to power up the tap and the inner test multiplexer, but
            // planes without a route stay powered down individually.
            EXPECT_EQ(f.get(f.m_dft_inner, B::powermode_dc), B::POWERUP);
            EXPECT_EQ(f.get(f.m_muxes[5], B::powermode_dc), B::POWERDOWN) << "an unrouted plane";
        }
        u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(nullptr);
    }
    msg_set_stderr_echo(echo);
}

// Grouping goes by where an atom is placed. Both atoms are in the set offered to the translator,
// and the one located outside the tap must not join the tap's configuration.
TEST(U2B2ClkJdSpineTranslator, GroupsTheAtomsPlacedInSpineTaps) {
    JD_SPINE_FIXTURE f;
    const unsigned gate = f.add_gate(45, true, false, 0);
    U2B2_CONFIG* config = f.config();
    // Adding the gate had already put it in the configuration; it is taken out so that finding it
    // later proves that the grouping added it.
    config->remove_atom(gate);
    // An atom on a logic cell outside the tap.
    auto* other = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
    f.m_atoms.add_node(other);
    other->set_location(k_clock_gate_block, 0);
    const auto other_id = static_cast<unsigned>(other->get_id());
    U2B2_ATOM_SET atoms;
    atoms.insert(gate);
    atoms.insert(other_id);
    U2B2_NETLIST::NETLIST netlist(&f.m_atoms);
    CLK_JD_SPINE_TRANSLATOR_MODULE translator;
    translator.initialize_serial_data();
    translator.group_atoms(&atoms, &netlist, f.m_device.get(), &f.m_cfg_db);
    EXPECT_TRUE(config->has_atom(gate));
    EXPECT_FALSE(config->has_atom(other_id));
}

TEST(U2B2ClkJdSpineTranslator, TapWithoutItsThirtyTwoGatesStops) {
    const bool echo = msg_set_stderr_echo(false);
    // One gate short of the required 32: the translation has to stop at the count rather than
    // continue with a plane that has no gate.
    JD_SPINE_FIXTURE f(true, 31);
    CLK_JD_SPINE_TRANSLATOR_MODULE translator;
    translator.initialize_serial_data();
    MSG_EXPECT_INTERNAL_ERROR_IN(translator.translate(f.config(), f.m_chip.get()), "U2B2_CLK", "num_blocks == 32",
                                 k_translator_unit);
    msg_set_stderr_echo(echo);
}

}  // namespace

namespace {

// Spine elements (kind 318) "SPINE_MUX[7]" (index 135) and "SPINE_MUX[0]"
// (index 128), and their possible drivers, all BLC ports of block 0 joined
// to them in graph 1: "S3__CLK_32[7]", "S2__CLK_32[31]", "S3__CLK_32[5]"
// and two wires of index 31 and 32 named without a side.
struct PLANE_FIXTURE {
    // The values are positions in m_test_elements and also serve as router ids in the edges and
    // routing trees. The two lists must keep the same order: S2_31, for example, is 3 and stands
    // for the fourth element.
    enum ELEMENT : std::uint32_t { SPINE7, S3_7, SPINE0, S2_31, S3_5, W31, W32 };
    static DYGR_DIE_PARAMS params() {
        constexpr auto spine = static_cast<DEV_ELEMENT_ENUM>(318);
        DYGR_DIE_PARAMS p;
        // The last number of an entry is the element's index, which together with its kind ties it
        // to a port name in m_ports. Wire index 1 is thus "S2__CLK_32[31]": its plane is found in
        // the name, not in the index.
        p.m_test_elements = {{spine, 0, 0, 135},
                             {DEV_ELEMENT_H_WIRE, 0, 0, 0},
                             {spine, 0, 0, 128},
                             {DEV_ELEMENT_H_WIRE, 0, 0, 1},
                             {DEV_ELEMENT_H_WIRE, 0, 0, 2},
                             {DEV_ELEMENT_H_WIRE, 0, 0, 31},
                             {DEV_ELEMENT_H_WIRE, 0, 0, 32}};
        constexpr auto BLC = DYGR_GRAPH_TYPE_BLC;
        // Each edge runs from driver to spine element. SPINE7 has four possible drivers so that
        // the wrong plane and the names without a side can be tried on real connections.
        p.m_test_edges = {{S3_7, SPINE7, false, BLC},
                          {S3_5, SPINE7, false, BLC},
                          {W31, SPINE7, false, BLC},
                          {W32, SPINE7, false, BLC},
                          {S2_31, SPINE0, false, BLC}};
        // A preliminary die made from the same parameters, needed just to read the kind of block
        // 0. The template must carry that kind, so it is added to the parameters afterwards.
        const DYGR_DIE_INFO probe(p);
        auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>();
        t->m_block_kind = probe.get_place_info()->get_block(0)->get_element_enum();
        t->m_ports = {{"SPINE_MUX[7]", BLC_PORT_TYPE_IN, spine, 135, false},
                      {"S3__CLK_32[7]", BLC_PORT_TYPE_IN, DEV_ELEMENT_H_WIRE, 0, false},
                      {"SPINE_MUX[0]", BLC_PORT_TYPE_IN, spine, 128, false},
                      {"S2__CLK_32[31]", BLC_PORT_TYPE_IN, DEV_ELEMENT_H_WIRE, 1, false},
                      {"S3__CLK_32[5]", BLC_PORT_TYPE_IN, DEV_ELEMENT_H_WIRE, 2, false},
                      {"W31", BLC_PORT_TYPE_IN, DEV_ELEMENT_H_WIRE, 31, false},
                      {"W32", BLC_PORT_TYPE_IN, DEV_ELEMENT_H_WIRE, 32, false}};
        p.m_block_instances = {{t, 0}};
        return p;
    }

    PLANE_FIXTURE() : m_dygr(params()) {
        namespace B = U2B2_CLK_SYMBOLS::BCM;
        DBCM_DEVICE_BUILDER b;
        const BCM_SYMBOL mux_t(bcm_sym("mux_t")), stage_t(bcm_sym("stage_t"));
        m_mux = b.add_node(-1, mux_t, BCM_SYMBOL(bcm_sym("xsclkmux7")));
        // The order here fixes the meaning of the indices in the tests: 0 is mux0, 1 is mux1, 2 is
        // outmx41 and 3 is outmx51.
        for (const KSYM s : {B::mux0_dolsgn_cs_dolsgn_2, B::mux1_dolsgn_cs_dolsgn_2, B::outmx41_dolsgn_cs_dolsgn_1,
                             B::outmx51_dolsgn_cs_dolsgn_0}) {
            m_stages.push_back(b.add_node(m_mux, stage_t, BCM_SYMBOL(s)));
        }
        // A second child named as the first stage: the first one is the stage.
        m_duplicate = b.add_node(m_mux, stage_t, BCM_SYMBOL(B::mux0_dolsgn_cs_dolsgn_2));
        // A multiplexer of many children: spares, the stages, a duplicate.
        m_wide = b.add_node(-1, mux_t, BCM_SYMBOL(bcm_sym("wide")));
        // Twenty spares come before the stages, giving this multiplexer 25 children with the
        // duplicate at the end. A lookup that relied on the stages coming first would pick the
        // wrong nodes.
        for (int k = 0; k < 20; ++k) {
            m_wide_others.push_back(b.add_node(m_wide, stage_t, BCM_SYMBOL(bcm_sym("spare" + std::to_string(k)))));
        }
        for (const KSYM s : {B::mux0_dolsgn_cs_dolsgn_2, B::mux1_dolsgn_cs_dolsgn_2, B::outmx41_dolsgn_cs_dolsgn_1,
                             B::outmx51_dolsgn_cs_dolsgn_0}) {
            m_wide_stages.push_back(b.add_node(m_wide, stage_t, BCM_SYMBOL(s)));
        }
        m_wide_others.push_back(b.add_node(m_wide, stage_t, BCM_SYMBOL(B::mux0_dolsgn_cs_dolsgn_2)));
        m_two_mux = b.add_node(-1, mux_t, BCM_SYMBOL(bcm_sym("two")));
        // This multiplexer has a single child, and its name leads the translator to choose by the
        // driver's index instead of by side and plane.
        m_two = b.add_node(m_two_mux, stage_t, BCM_SYMBOL(B::clk_2to1_s_dolsgn_cs_dolsgn_1));
        // Both node types need the power setting, while just the stages have a select. A node that
        // was not translated still reads as null, so a POWERUP or CLK1 read back in the tests was
        // really written.
        for (const BCM_SYMBOL t : {mux_t, stage_t}) {
            b.add_custom_attribute(t, B::powermode_dc, {BCM_SYMBOL(B::POWERUP), BCM_SYMBOL(B::POWERDOWN)},
                                   BCM_SYMBOL(B::POWERUP));
        }
        b.add_custom_attribute(stage_t, B::sel, {BCM_SYMBOL(B::CLK1), BCM_SYMBOL(B::CLK2)}, BCM_SYMBOL(B::CLK1));
        m_device = b.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
        m_translator.initialize_serial_data();
    }

    // Routes `driver` -> `spine` and translates the plane on `mux`.
    void translate(ELEMENT driver, ELEMENT spine, std::int32_t mux) {
        CDB_RE_ROUTING routing;
        const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
        const int node = routing.append_child(routing.append_child(routing.insert_source(1, port, 0), driver), spine);
        DBCM_INSTANCE instance = m_chip->get_instance(mux);
        // The view is limited to graph 1, the graph the fixture's edges belong to, so the driver
        // can be reached as the parent of the spine node.
        m_translator.translate_plane(
            node,
            CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>(
                routing, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED{CDB_RE_ROUTING::get_dygr_route_info(), 1}),
            instance);
    }
    // Fetches a fresh instance from the chip, so it sees settings that translate made through its
    // own local instance.
    KSYM get(std::int32_t id, KSYM name) const { return m_chip->get_instance(id).get_symbol(name); }

    // The die comes first because the routing needs its route information. The device precedes the
    // chip, which is built on a plain pointer to it and is therefore destroyed before it.
    DYGR_SCOPED_DEVICE m_dygr;
    std::int32_t m_mux = -1, m_duplicate = -1, m_wide = -1, m_two_mux = -1, m_two = -1;
    std::vector<std::int32_t> m_stages, m_wide_stages, m_wide_others;
    std::unique_ptr<DBCM_DEVICE> m_device;
    std::unique_ptr<DBCM_CHIP> m_chip;
    CLK_JD_SPINE_TRANSLATOR_MODULE m_translator;
};

// Calls the translation of a single plane directly, without tap, cache or configuration, to check
// the selects, the search for the stages and the two stops on unsuitable drivers.
TEST(U2B2ClkJdSpineTranslator, PlaneSelectsFollowTheDriverSideAndPlane) {
    struct CASE {
        const char* name;
        PLANE_FIXTURE::ELEMENT driver, spine;
        // Expected selects: first applies to both mux0 and mux1, and o41 to outmx41. The select of
        // outmx51 is CLK1 in both cases and is checked without a column.
        KSYM first, o41;
    };
    for (const CASE& c : std::vector<CASE>{
             {"first side, same plane", PLANE_FIXTURE::S3_7, PLANE_FIXTURE::SPINE7, B::CLK2, B::CLK2},
             {"second side, plane 31 below plane 0", PLANE_FIXTURE::S2_31, PLANE_FIXTURE::SPINE0, B::CLK1, B::CLK1}}) {
        SCOPED_TRACE(c.name);
        PLANE_FIXTURE f;
        f.translate(c.driver, c.spine, f.m_mux);
        EXPECT_EQ(f.get(f.m_stages[0], B::sel), c.first);
        EXPECT_EQ(f.get(f.m_stages[1], B::sel), c.first);
        EXPECT_EQ(f.get(f.m_stages[2], B::sel), c.o41);
        EXPECT_EQ(f.get(f.m_stages[3], B::sel), B::CLK1);
        EXPECT_EQ(f.get(f.m_mux, B::powermode_dc), B::POWERUP);
        for (const std::int32_t s : f.m_stages) EXPECT_EQ(f.get(s, B::powermode_dc), B::POWERUP);
    }
    // The 2:1 multiplexer selects by the driver's index alone.
    for (const auto& [driver, sel] : {std::pair{PLANE_FIXTURE::W31, B::CLK1}, std::pair{PLANE_FIXTURE::W32, B::CLK2}}) {
        PLANE_FIXTURE f;
        f.translate(driver, PLANE_FIXTURE::SPINE7, f.m_two_mux);
        EXPECT_EQ(f.get(f.m_two, B::sel), sel);
        EXPECT_EQ(f.get(f.m_two, B::powermode_dc), B::POWERUP);
    }
    // The stages are the first children of their names, among few children or many.
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "many children" : "few children");
        PLANE_FIXTURE f;
        f.translate(PLANE_FIXTURE::S3_7, PLANE_FIXTURE::SPINE7, wide ? f.m_wide : f.m_mux);
        const std::vector<std::int32_t>& stages = wide ? f.m_wide_stages : f.m_stages;
        const std::vector<KSYM> sels{B::CLK2, B::CLK2, B::CLK2, B::CLK1};
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(f.get(stages[k], B::sel), sels[k]) << k;
        // The spares and the second child named as mux0 must keep null settings, which shows that
        // the search ends at the first match and writes to nothing else.
        for (const std::int32_t other : wide ? f.m_wide_others : std::vector<std::int32_t>{f.m_duplicate}) {
            EXPECT_TRUE(f.get(other, B::sel).is_null()) << other;
            EXPECT_TRUE(f.get(other, B::powermode_dc).is_null()) << other;
        }
    }
    const bool echo = msg_set_stderr_echo(false);
    {
        PLANE_FIXTURE f;
        // The driver's plane is 5 and the spine's is 7. They are not equal, and (5 + 1) % 32 = 6
        // is not 7 either, so neither allowed relation holds although the edge exists.
        MSG_EXPECT_INTERNAL_ERROR_IN(f.translate(PLANE_FIXTURE::S3_5, PLANE_FIXTURE::SPINE7, f.m_mux), "U2B2_CLK",
                                     "spine_mux_plane == parent_plane || ((parent_plane + 1) % 32) == spine_mux_plane",
                                     k_translator_unit);
    }
    {
        PLANE_FIXTURE f;
        // The same wire that the 2:1 multiplexer accepted fails here, because the four stages need
        // a side and "W31" contains neither prefix.
        MSG_EXPECT_INTERNAL_ERROR_IN(f.translate(PLANE_FIXTURE::W31, PLANE_FIXTURE::SPINE7, f.m_mux), "U2B2_CLK",
                                     "parent_re_name.find(right_input_prefix) != std::string::npos", k_translator_unit);
    }
    msg_set_stderr_echo(echo);
}

}  // namespace
