// The BR clock modules on the BR fixture: configurations per type, atom
// grouping, the clock-gate enable maps, the set-up, and translations from
// the mapping databases through the power-down setter and the solver.
#include <gtest/gtest.h>

#include "platform/msg/msg_read_error.h"
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/u2b2_clk/clk_br_hssi_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_br_hssi_p2c_translator_module.h"
#include "db/u2b2_clk/clk_br_io_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_br_io_p2c_translator_module.h"
#include "db/u2b2_clk/clk_br_sclkmux_config_creator_module.h"
#include "db/u2b2_clk/clk_br_sclkmux_translator_module.h"
#include "db/u2b2_clk/clk_br_spine_config_creator_module.h"
#include "db/u2b2_clk/clk_br_spine_translator_module.h"
#include "db/u2b2_clk/test/u2b2_clk_br_fixture.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/u2b2/u2b2_port_map_db.h"

namespace {

using namespace u2b2_clk_test;
using F = BR_FIXTURE;
// The unit a solver failure is reported from. It lies outside the modules, so the solver check in
// TranslationStops expects this name and not m_translator_unit.
constexpr const char* k_solver_unit = "db/u2b2_clk/clk_translator_utils";

// One module's creator and translator, made as its registrar makes them.
struct MODULE {
    std::unique_ptr<U2B2_CONFIG_CREATOR_MODULE> m_creator;
    std::unique_ptr<U2B2_TRANSLATOR_MODULE> m_translator;
    // The unit a check inside the translator itself reports. MSG_EXPECT_INTERNAL_ERROR_IN gets it
    // next to the condition text, because the modules share texts such as "die_info" and the text
    // alone would not tell them apart.
    const char* m_translator_unit;
};
// Takes a fixture MODULE value, the same integer that indexes blocks() and m_roots, so a loop over
// 0 .. 3 keeps creator, block and root in step. Any value other than the first three yields the
// transceiver module. The result is a fresh pair with no set-up done: tests that need the inputs
// map call initialize_serial_data() themselves.
MODULE make_module(int module) {
    const DEV_FAMILY_ENUM br = DEV_FAMILY_BRAMBLERIDGE;
    const DEV_DEVICE_ENUM d = DEV_DEVICE_SYN_B200;
    switch (module) {
        case F::SPINE:
            return {std::make_unique<CLK_BR_SPINE_CONFIG_CREATOR_MODULE>(br, d),
                    std::make_unique<CLK_BR_SPINE_TRANSLATOR_MODULE>(), "db/u2b2_clk/clk_br_spine_translator_module"};
        case F::SCLKMUX:
            return {std::make_unique<CLK_BR_SCLKMUX_CONFIG_CREATOR_MODULE>(br, d),
                    std::make_unique<CLK_BR_SCLKMUX_TRANSLATOR_MODULE>(),
                    "db/u2b2_clk/clk_br_sclkmux_translator_module"};
        case F::IO:
            return {std::make_unique<CLK_BR_IO_P2C_CONFIG_CREATOR_MODULE>(br, d),
                    std::make_unique<CLK_BR_IO_P2C_TRANSLATOR_MODULE>(), "db/u2b2_clk/clk_br_io_p2c_translator_module"};
        default:
            return {std::make_unique<CLK_BR_HSSI_P2C_CONFIG_CREATOR_MODULE>(br, d),
                    std::make_unique<CLK_BR_HSSI_P2C_TRANSLATOR_MODULE>(),
                    "db/u2b2_clk/clk_br_hssi_p2c_translator_module"};
    }
}

// A file that cannot be opened reads as an empty string, not as an error. A check that some text
// is absent therefore proves nothing unless another check finds text in the same file.
std::string read_file(const std::string& name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Which tree nodes each creator makes a configuration of: its own types only,
// the sector clock mux only for instances the device realises; once per name.
TEST(U2B2ClkBrCreators, ConfigurationsOfTheirTypesOnly) {
    namespace B = U2B2_CLK_SYMBOLS::BCM;
    F f;
    // In MODULE order, since the loop index picks the entry.
    const KSYM bcm_types[] = {B::SPINE_TAP, B::SCLKMUX, B::IO_P2C, B::HSSI_P2C};
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        MODULE module = make_module(m);
        // A database of this module's own, so that a name found in it can come from no other
        // creator.
        U2B2_CFG_DB db;
        // The second round offers every node again when its configuration already exists, which
        // the creator has to accept.
        for (int repeat = 0; repeat < 2; ++repeat) {
            for (std::int32_t node = 0; node < f.m_device->get_tree()->size(); ++node) {
                module.m_creator->create_configs(f.m_device.get(), node, &db);
            }
        }
        std::vector<std::string> names;
        // Names are gathered in node order, so sclk0 has to come before sclk2 below. The leaves
        // are visited too: "leaf0" or "leaf1" would turn up here if a creator took their type.
        for (std::int32_t node = 0; node < f.m_device->get_tree()->size(); ++node) {
            const KSYM name = f.m_device->get_tree()->get_symbol(node).get_symbol();
            if (db.config_exists(name)) names.push_back(name.cname());
        }
        // Position plays no part in the choice: io1 at (3, 3), where there is no I/O block, and
        // sclk2 at (-1, 12), outside the 4 x 8 die, both get a configuration. sclk1 is left out
        // because the fixture marks it as an invalid instance.
        const std::vector<std::vector<std::string>> expected = {
            {"tap0"}, {"sclk0", "sclk2"}, {"io0", "io1"}, {"hssi0"}};
        EXPECT_EQ(names, expected[static_cast<std::size_t>(m)]);
        const U2B2_CONFIG* c = db.get_config(bcm_sym(expected[static_cast<std::size_t>(m)][0]));
        EXPECT_EQ(c->get_module_type().get_symbol(), bcm_types[m]);
        EXPECT_EQ(c->get_type().get_symbol(), F::blocks()[static_cast<std::size_t>(m)].m_type);
        EXPECT_EQ(c->get_instance_id(), f.m_roots[static_cast<std::size_t>(m)]);
        EXPECT_EQ(c->get_properties()->get_symbol_value(U2B2_CLK_SYMBOLS::U2B::UID),
                  bcm_sym(expected[static_cast<std::size_t>(m)][0]));
        // The overload without a node is not supported by these creators and stops before the null
        // device matters.
        MSG_EXPECT_INTERNAL_ERROR(module.m_creator->create_configs(nullptr, &db), "U2B2_CLK", "UNIMPLEMENTED");
    }
}

// Only atoms of the module's location kind join a configuration; one at a
// location without an instance stops.
TEST(U2B2ClkBrTranslators, GroupAtomsOfTheirLocationKind) {
    F f;
    MODULE spine = make_module(F::SPINE);
    MODULE sclk = make_module(F::SCLKMUX);
    // Both configurations sit in the one database before any grouping, so the spine translator
    // could reach sclk0 if it did not filter by location kind.
    U2B2_CONFIG* tap = f.config(*spine.m_creator, F::SPINE);
    U2B2_CONFIG* sclk0 = f.config(*sclk.m_creator, F::SCLKMUX);
    // add_atom uses the module number as the location index, which equals the block's placement
    // gid: 0 for the spine tap, 1 for the sector clock mux.
    const unsigned at_tap = f.add_atom(F::SPINE);
    const unsigned at_sclk = f.add_atom(F::SCLKMUX);
    KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>> atoms;
    atoms.insert(at_tap);
    atoms.insert(at_sclk);
    spine.m_translator->group_atoms(&atoms, &f.m_cdb_netlist, f.m_device.get(), &f.m_cfg_db);
    EXPECT_TRUE(tap->has_atom(at_tap));
    EXPECT_FALSE(tap->has_atom(at_sclk));
    // Has to be checked before the next call, which puts at_sclk into sclk0.
    EXPECT_FALSE(sclk0->is_used());
    sclk.m_translator->group_atoms(&atoms, &f.m_cdb_netlist, f.m_device.get(), &f.m_cfg_db);
    EXPECT_TRUE(sclk0->has_atom(at_sclk));

    auto* lost = new cdb_atom_test::TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, 0, 0);
    f.m_atoms.add_node(lost, true);
    // The kind is the spine's own, so the atom passes the filter and the failure comes from the
    // instance lookup: the fixture places gids 0 .. 3, and 9 has none.
    lost->set_location(location_kind("SPINE_TAP"), 9);  // no instance placed there
    KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>> one;
    one.insert(static_cast<unsigned>(lost->get_id()));
    MSG_EXPECT_INTERNAL_ERROR_IN(spine.m_translator->group_atoms(&one, &f.m_cdb_netlist, f.m_device.get(), &f.m_cfg_db),
                                 "U2B2_CLK", "instance.get_instance_id() != DBCM_TREE::INVALID",
                                 spine.m_translator_unit);
}

// Set-up: the map is filled once, from the module's input kind; a device
// without die data is "die_info" for every module.
TEST(U2B2ClkBrTranslators, SetUpFillsTheInputsMapOnce) {
    F f;
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        MODULE module = make_module(m);
        module.m_translator->initialize_serial_data();
        // The second call must leave the map as it is. Appending the inputs again would give four
        // gids at the block instead of the two expected below.
        module.m_translator->initialize_serial_data();
        const F::BLOCK b = F::blocks()[static_cast<std::size_t>(m)];
        // The casts rely on make_module(m) having built exactly the class named for that m, so a
        // change to its switch has to be repeated here.
        const auto& inputs =
            m == F::SPINE
                ? static_cast<CLK_BR_SPINE_TRANSLATOR_MODULE&>(*module.m_translator).get_top_level_inputs_map()
            : m == F::SCLKMUX
                ? static_cast<CLK_BR_SCLKMUX_TRANSLATOR_MODULE&>(*module.m_translator).get_top_level_inputs_map()
            : m == F::IO
                ? static_cast<CLK_BR_IO_P2C_TRANSLATOR_MODULE&>(*module.m_translator).get_top_level_inputs_map()
                : static_cast<CLK_BR_HSSI_P2C_TRANSLATOR_MODULE&>(*module.m_translator).get_top_level_inputs_map();
        ASSERT_EQ(inputs.size(), 1u);
        // All four elements of the block have the module's input kind, but just the two input
        // ports count; mid and out stay out. For the I/O block (m = 2) the expected gids are those
        // of router ids 4 * 2 + 0 = 8 and 4 * 2 + 1 = 9, in port order.
        EXPECT_EQ(inputs.at({b.m_x, b.m_y, 0}), (std::vector<unsigned>{f.gid(m, F::IN0), f.gid(m, F::IN1)}));
    }
    DEV_BASIC_INFO info(DEV_DEVICE_SYN_B200, DEV_PART_INVALID);
    DEV_DEVICE bare(&info);
    // The current device is global and the fixture still relies on its own, so it is kept here and
    // put back after the loop.
    const DEV_DEVICE* previous = DMGR_UTILITY::get_current_device();
    DMGR_UTILITY::set_current_device(&bare);
    for (int m = 0; m < 4; ++m) {
        // A new module is needed here: one that is already set up keeps its map and would have no
        // reason to look at the bare device.
        MODULE module = make_module(m);
        MSG_EXPECT_INTERNAL_ERROR_IN(module.m_translator->initialize_serial_data(), "U2B2_CLK", "die_info",
                                     module.m_translator_unit);
    }
    DMGR_UTILITY::set_current_device(previous);
}

// Spine and sector clock-mux translators mark the configurations BLC
// routing passes through; the periphery-to-core ones keep the framework's
// empty detection.
TEST(U2B2ClkBrTranslators, OnlySpineAndSectorMuxDetectBlcRouting) {
    F f;
    U2B2_RE_TO_TREE_ID_CACHE cache;
    // Each block has just its mid element cached, under an id that names the block: 100 for the
    // spine tap, 101 for the sector clock mux, 102 and 103 for the other two. Every module sees
    // all four entries, so finding 100 + m in a configuration shows that the element was matched
    // to the right block.
    for (int m = 0; m < 4; ++m) cache.add(f.gid(m, F::MID), 100 + m);
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        MODULE module = make_module(m);
        U2B2_CONFIG* c = f.config(*module.m_creator, m);
        module.m_translator->initialize_serial_data();
        module.m_translator->detect_blc_routing(&cache, nullptr, f.m_device.get(), &f.m_cfg_db);
        EXPECT_EQ(c->is_used(), m == F::SPINE || m == F::SCLKMUX);
        EXPECT_EQ(c->has_blc_re_id(100 + m), m == F::SPINE || m == F::SCLKMUX);
    }
}

// The spine tap's enable-register map: a gate that does no gating (mode 3)
// or whose enable is unconnected gets it at "clkin" of its block's instance;
// the sector clock mux records none.
TEST(U2B2ClkBrCreators, ClockGateEnableMaps) {
    struct CASE {
        const char* name;
        int mode;
        bool enable;
        bool mapped;
    };
    // The second row keeps the enable driven, so its map can come from the mode alone; the third
    // uses a gating mode, so its map can come from the open enable alone.
    for (const CASE& c : std::vector<CASE>{{"gating, enable driven", 0, true, false},
                                           {"no gating, enable driven", 3, true, true},
                                           {"gating, enable open", 1, false, true}}) {
        SCOPED_TRACE(c.name);
        // A fixture per case: its guard destroys the database manager at the end, so the location
        // recorded for one case's gate is gone before the next case.
        F f;
        // Needed although nothing is translated here: port_map_timing reads the mapping database
        // too and stops when the file is missing.
        f.write_databases();
        MODULE spine = make_module(F::SPINE);
        MODULE sclk = make_module(F::SCLKMUX);
        U2B2_CONFIG* tap = f.config(*spine.m_creator, F::SPINE);
        U2B2_CONFIG* sclk0 = f.config(*sclk.m_creator, F::SCLKMUX);
        // A second gate whose one purpose is to own an output term that can drive the enable of
        // the gate under test.
        auto* driver = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        f.m_atoms.add_node(driver);
        CDB_ATOM_OTERM* drive = driver->create_output_term(k_outclk);
        driver->set_output_term_by_type(drive, k_outclk, 0);
        auto* gate = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        f.m_atoms.add_node(gate);
        gate->set_location(location_kind("SPINE_TAP"), 0);
        // The enable input exists in every case. "Open" means an input term without a fan-in, not
        // a missing term.
        CDB_ATOM_ITERM* en = cdb_atom_test::add_input(gate, k_enable);
        if (c.enable) en->insert_fanin(drive);
        const auto id = static_cast<unsigned>(gate->get_id());
        f.m_netlist.set(id, 42, c.mode);
        // The gate's place is given twice, as location index 0 on the atom and as coordinates
        // here. Both have to name the spine tap, at (3, 7) in blocks(), so they change together.
        U2B2_CFG_DB_MANAGER::get_instance()->set_location(id, U2B2_COORD(3, 7, 0, 0));
        tap->add_atom(id);
        // The same gate is added to both configurations directly, without group_atoms, so any
        // difference between the two port maps comes from the creators.
        sclk0->add_atom(id);
        // Collects the handles of every container stored under the gate's en_reg key into one
        // list, which is empty when nothing was recorded. The key is marked as unregister and not
        // as register, and a map stored under other flags would not be what this test looks for.
        const auto handles = [&](U2B2_PORT_MAP_DB& db) {
            U2B2_LOGICAL_PORT key;
            key.m_atom_id = id;
            key.m_port_id = KSYM::use(KSYM::use_namespace("REGISTER"), "en_reg");
            key.m_port_offset = 0;
            key.m_is_register = false;
            key.m_is_unregister = true;
            std::vector<std::int64_t> out;
            for (const U2B2_PORT_MAP_CONTAINER& m : db.get(key, 0)) {
                for (const auto v : m) out.push_back(static_cast<std::int64_t>(v));
            }
            return out;
        };
        U2B2_PORT_MAP_DB spine_maps, sclk_maps;
        spine.m_creator->port_map_timing(&spine_maps, tap, f.m_chip.get());
        sclk.m_creator->port_map_timing(&sclk_maps, sclk0, f.m_chip.get());
        const std::int64_t clkin = f.m_device->get_port_id(f.m_roots[F::SPINE], bcm_sym("clkin"));
        // Comparing whole lists also catches a handle recorded twice, which a search for clkin
        // would miss.
        EXPECT_EQ(handles(spine_maps), c.mapped ? std::vector<std::int64_t>{clkin} : std::vector<std::int64_t>{});
        EXPECT_TRUE(handles(sclk_maps).empty());
    }
}

// The spine tap translated from its database: the routed input is a walk
// root (its hop sets "same"), the atom's row is applied, every open
// powerdown_mode below reads TRUE while the one the database set stays, and
// the solver gives the rest their defaults, writing its trace.
TEST(U2B2ClkBrTranslators, SpineTranslationFromTheDatabase) {
    F f;
    // The solver's trace goes to a relative path, tap0.trace, so the test works in a temporary
    // folder.
    FIO_TEMP_WORKING_DIR cwd("u2b2_clk_br_translate");
    f.write_databases();
    MODULE spine = make_module(F::SPINE);
    U2B2_CONFIG* tap = f.config(*spine.m_creator, F::SPINE);
    // The default type is WYVERNEL_FF, the one atom type with a row in the fixture's
    // atom_bcm_table; another type would leave atom_w without a value from the database.
    tap->add_atom(f.add_atom(F::SPINE));
    // Puts in0 in the routing and in the cache, which makes it a walk root. The second half of
    // this test leaves this step out and gets "p" for "same".
    f.route_block(F::SPINE);
    spine.m_translator->initialize_serial_data();
    cfg_set_value("u2b2_spine_tapc_dump_rbc_solver_log", "on");
    spine.m_translator->translate(tap, f.m_chip.get());
    cfg_clear_value("u2b2_spine_tapc_dump_rbc_solver_log");
    EXPECT_EQ(f.get(F::SPINE, nullptr, "same"), bcm_sym("q"));
    EXPECT_EQ(f.m_chip->get_instance(f.m_roots[F::SPINE]).get_bitvec(bcm_sym("atom_w")).to_string(), "101");
    // The model's default is FALSE, so TRUE cannot come from the solver: the power-down setter has
    // to run before it.
    EXPECT_EQ(f.get(F::SPINE, nullptr, "powerdown_mode"), bcm_sym("TRUE"));
    EXPECT_EQ(f.get(F::SPINE, "leaf0", "powerdown_mode"), bcm_sym("TRUE"));
    // FALSE is also the default, but the setter turns an open value into TRUE, as on leaf0. FALSE
    // here therefore shows that the database row was applied before the setter ran.
    EXPECT_EQ(f.get(F::SPINE, "leaf1", "powerdown_mode"), bcm_sym("FALSE"));
    EXPECT_EQ(f.get(F::SPINE, "leaf0", "mode"), bcm_sym("slow"));
    // The row that sets "same" has an empty bcm_path, so it reaches the block itself and not its
    // leaves.
    EXPECT_EQ(f.get(F::SPINE, "leaf1", "same"), bcm_sym("p"));
    EXPECT_NE(read_file("tap0.trace").find("solve tap0: done"), std::string::npos);

    // Unrouted inputs: no walk root, so "same" is the solver's default.
    F unrouted;
    // DD_DDB_DATA_DIR now names this fixture's folder instead of that of f.
    unrouted.write_databases();
    MODULE io = make_module(F::IO);
    U2B2_CONFIG* io0 = unrouted.config(*io.m_creator, F::IO);
    io.m_translator->initialize_serial_data();
    io.m_translator->translate(io0, unrouted.m_chip.get());
    EXPECT_EQ(unrouted.get(F::IO, nullptr, "same"), bcm_sym("p"));
    // The leaf1 row belongs to the in0 hop as well. Without a walk root it is not applied, so the
    // value is still open when the setter runs and becomes TRUE, unlike on the routed spine tap.
    EXPECT_EQ(unrouted.get(F::IO, "leaf1", "powerdown_mode"), bcm_sym("TRUE"));
    // Just the spine's log setting was switched on above, and it is cleared again, so this module
    // writes no trace.
    EXPECT_FALSE(std::filesystem::exists("io0.trace"));
}

// What stops a translation: no top-level input entry at the block, a
// solver failure (after the trace is flushed), a missing or a damaged
// mapping file.
TEST(U2B2ClkBrTranslators, TranslationStops) {
    const bool echo = msg_set_stderr_echo(false);
    F f;
    FIO_TEMP_WORKING_DIR cwd("u2b2_clk_br_stops");
    f.write_databases();
    MODULE io = make_module(F::IO);
    io.m_translator->initialize_serial_data();
    // Called directly because f.config() covers just the four blocks' own roots. io1 lies at (3,
    // 3), while the I/O inputs map holds the single key (1, 2, 0), so the lookup finds no entry.
    io.m_creator->create_configs(f.m_device.get(), f.m_io_elsewhere, &f.m_cfg_db);
    MSG_EXPECT_INTERNAL_ERROR_IN(io.m_translator->translate(f.m_cfg_db.get_config(bcm_sym("io1")), f.m_chip.get()),
                                 "U2B2_CLK", "itr != m_top_level_inputs_map.end()", io.m_translator_unit);

    MODULE hssi = make_module(F::HSSI);
    U2B2_CONFIG* hssi0 = f.config(*hssi.m_creator, F::HSSI);
    hssi.m_translator->initialize_serial_data();
    // Makes the solver fail for hssi0 with this text. The script is set through the class and not
    // through an object of this test, so it has to be cleared below or it would outlive the test.
    DBCM_RBC_SOLVER::script_failure(bcm_sym("hssi0"), "no rule completes hssi0");
    cfg_set_value("u2b2_hssi_p2c_dump_rbc_solver_log", "on");
    MSG_EXPECT_INTERNAL_ERROR_IN(hssi.m_translator->translate(hssi0, f.m_chip.get()), "U2B2_CLK",
                                 "no rule completes hssi0", k_solver_unit);
    cfg_clear_value("u2b2_hssi_p2c_dump_rbc_solver_log");
    DBCM_RBC_SOLVER::clear_script();
    // The whole text is compared: the trace has to be complete on disk although translate() left
    // through an exception.
    EXPECT_EQ(read_file("hssi0.trace"), "solve hssi0: failed\n");

    // A missing file, then a damaged one: the database's errors, never an
    // empty translation.
    MODULE spine = make_module(F::SPINE);
    U2B2_CONFIG* tap = f.config(*spine.m_creator, F::SPINE);
    spine.m_translator->initialize_serial_data();
    const std::string path = f.database_path(F::SPINE);
    // Moved away after the set-up, yet translate() still reports it missing: the file is looked
    // for at translation time.
    std::filesystem::rename(path, path + ".away");
    // Turns the outcome of a call into text for comparing: the condition of an internal error, the
    // message of a read error, or "no error" if the call returns. Any other exception passes
    // through and fails the test.
    const auto condition = [&](const std::function<void()>& run) {
        try {
            run();
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            return std::string(e.get_condition_text());
        } catch (const MSG_READ_ERROR_EXCEPTION& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const std::string missing = "Cannot read " + path + ": Cannot find database: " + path;
    EXPECT_EQ(condition([&] { spine.m_translator->translate(tap, f.m_chip.get()); }), missing);
    U2B2_PORT_MAP_DB maps;
    EXPECT_EQ(condition([&] { spine.m_creator->port_map_timing(&maps, tap, f.m_chip.get()); }), missing);
    std::filesystem::rename(path + ".away", path);
    // Asked of the file itself, so the offset holds for whatever page size SQLite chose. Page 1
    // fills bytes 0 to page_size - 1; with 4096-byte pages, page 2 starts at byte 4096.
    int page_size = 0;
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, "pragma page_size", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        page_size = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        // Closed before the bytes are overwritten, so no open connection holds the old page.
        sqlite3_close(raw);
    }
    {
        // Page 2 is path_bcm_table's root: an invalid page type damages it.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(page_size);
        // The page type is the first byte of a b-tree page, and 0xFF is none of SQLite's types.
        // Opening for both input and output does not truncate, so the rest of the file keeps its
        // content.
        const std::string junk(16, '\xFF');
        file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    // Gives the walk a routed input, and so a hop to look up in the damaged table.
    f.route_block(F::SPINE);
    // rfind with position 0 returns 0 just when the text begins with this prefix. The rest of the
    // message is SQLite's own wording and is not compared.
    EXPECT_EQ(condition([&] {
                  spine.m_translator->translate(tap, f.m_chip.get());
              }).rfind("Cannot read " + path + ": SQLite", 0),
              0u);
    msg_set_stderr_echo(echo);
}

// With clk_u2b2_dump_bcms_settings on (read once per module and process:
// this test runs in a process of its own, see u2b2_clk_dump_settings.ini),
// each translation dumps the block's settings before and after, named by
// the module's prefix and the block's x and y.
TEST(U2B2ClkBrDumps, DumpsNamedByModuleAndLocation) {
    if (!cfg_is_on("clk_u2b2_dump_bcms_settings", false)) {
        GTEST_SKIP() << "runs with u2b2_clk_dump_settings.ini";
    }
    const bool echo = msg_set_stderr_echo(false);
    F f;
    FIO_TEMP_WORKING_DIR cwd("u2b2_clk_br_dumps");
    f.write_databases();
    MODULE spine = make_module(F::SPINE);
    U2B2_CONFIG* tap = f.config(*spine.m_creator, F::SPINE);
    spine.m_translator->initialize_serial_data();
    DBCM_INSTANCE tap_instance = f.m_chip->get_instance(f.m_roots[F::SPINE]);
    // A setting made by hand gives the first dump something to show. It also proves that the file
    // was written, without which the check for a missing powerdown_mode would pass on an empty
    // string.
    tap_instance.set_symbol(bcm_sym("mode"), bcm_sym("fast"));
    spine.m_translator->translate(tap, f.m_chip.get());
    const std::string before = read_file("dbcm_dump_spine_tap3_7_before_translation.txt");
    const std::string after = read_file("dbcm_dump_spine_tap3_7_after_translation.txt");
    EXPECT_NE(before.find("mode = fast"), std::string::npos);
    // Still open at this point, since the setter runs during the translation; the second dump has
    // it as TRUE.
    EXPECT_EQ(before.find("powerdown_mode"), std::string::npos);
    EXPECT_NE(after.find("powerdown_mode = TRUE"), std::string::npos);
    // A block off the die: its first dump is written, then the missing entry stops it.
    MODULE sclk = make_module(F::SCLKMUX);
    // sclk2 lies at (-1, 12), while the sector clock mux map holds just (2, 1, 0). The coordinates
    // go into the dump's name as they are, minus sign included.
    sclk.m_creator->create_configs(f.m_device.get(), f.m_sclk_off_die, &f.m_cfg_db);
    sclk.m_translator->initialize_serial_data();
    MSG_EXPECT_INTERNAL_ERROR(sclk.m_translator->translate(f.m_cfg_db.get_config(bcm_sym("sclk2")), f.m_chip.get()),
                              "U2B2_CLK", "itr != m_top_level_inputs_map.end()");
    EXPECT_TRUE(std::filesystem::exists("dbcm_dump_sclkmux_-1_12_before_translation.txt"));
    // The missing entry stops the translation between the two dumps, so the second is not written.
    EXPECT_FALSE(std::filesystem::exists("dbcm_dump_sclkmux_-1_12_after_translation.txt"));
    msg_set_stderr_echo(echo);
}

}  // namespace
