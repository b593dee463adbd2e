/*
 * Runs port_map_timing, register_map, port_map_top_level and the SQL translator on a small netlist
 * and compares the setting handles they store. SetUp builds a die, a chip with the block "lab" and
 * its children, a configuration and connected registers. A test then writes a mapping file, loads
 * it into an accessor and passes that, the configuration and a U2B2_PORT_MAP_DB to the function.
 * The atoms are reached through the netlist set on the configuration, and an atom's coordinate
 * picks its table rows. The derived fixture adds a routed top-level port to the die.
 */
#include "db/u2b2_generic/u2b2_generic_port_mapper.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_minimal_atom.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_generic/u2b2_generic_translator.h"
#include "db/u2b2_generic/u2b2_generic_translator_sql.h"
#include "db/u2b2_generic/u2b2_generic_utils.h"
#include "platform/cfg/cfg.h"
#include "platform/cga/cga_translator.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/khd/cdb_chip_db_entry_wrapper.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_archive.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/msg/msg_debug.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"

namespace {

using namespace U2B2_GENERIC;
using cdb_atom_test::TEST_ATOM;
using SEG = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
constexpr const char* UNIT = "db/u2b2_generic/u2b2_generic_port_mapper";
// A location index the die has no block at (no port gids), and one of a
// routing element.
constexpr unsigned NO_BLOCK = 0x7FFFFF00u;
constexpr unsigned ROUTING_ELEMENT = 0xFFFFFFF0u;

BCM_SYMBOL bcm(const char* name) { return BCM_SYMBOL(name); }
KSYM port(DB_INPUT_PORT_TYPE type) { return dsym_enum_to_symbol(type); }
KSYM port(DB_OUTPUT_PORT_TYPE type) { return dsym_enum_to_symbol(type); }

// A combinational cell whose function is ground.
class CONSTANT_CELL final : public TEST_ATOM {
  public:
    CONSTANT_CELL() : TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 0, 1) {}
    // The constant output is what makes register_map give E the unregister forms, although E.d is
    // connected to K.
    CDB_LUTMASK get_lutmask() const override { return CDB_LUTMASK(4, 0); }
};

template <typename T>
bool never(const T*) {
    return false;
}
template <typename T>
bool always(const T*) {
    return true;
}

// The block model "lab" (X1Y1 with the child "cell"), registers A and D in
// the configuration, drivers and loads outside it, and the maps written in
// the working folder (the mapping-data folder).
//   B.q -> A.d, A.q -> C.d;  D.d tied to VCC, D.q unconnected;  K (ground cell) -> E.d
class U2b2GenericPortMapper : public ::testing::Test {
  protected:
    U2b2GenericPortMapper() : m_cwd("u2b2_generic_port_mapper"), m_entry("top", "SYN_J300_C1"), m_wrapper(&m_entry) {}

    // The steps build on each other: the die is made from finished parameters, the chip and the
    // configuration from the built device tree, and the atoms are placed through the manager
    // before A, D and E join the configuration.
    void SetUp() override {
        setenv("DD_DDB_DATA_DIR", m_cwd.path().c_str(), 1);
        CGA_TRANSLATOR::install();
        // Flip-flop atoms look up their tables under this name, so a test that loads another map
        // sets the new name as well.
        U2B2_NETLIST::set_atom_type_map_name(CDB_ATOM_WYVERNEL_FF_ENUM, bcm("ffmap"));
        DYGR_DIE_PARAMS params;
        params.m_place_hierarchy = true;
        adjust(params);
        m_dygr = std::make_unique<DYGR_SCOPED_DEVICE>(params);
        m_mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();

        DBCM_DEVICE_BUILDER b;
        // The parent -1 makes "lab" the root. The two children share the type "cell" and differ in
        // their instance names, which are what paths such as "cell2/missing" go by.
        m_lab_id = b.add_node(-1, bcm("lab"), bcm("X1Y1"), {0}, {0});
        m_cell_id = b.add_node(m_lab_id, bcm("cell"), bcm("cell"), {0}, {0});
        m_cell2_id = b.add_node(m_lab_id, bcm("cell"), bcm("cell2"), {0}, {1});
        m_device = b.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
        create_configs(m_device.get(), m_lab_id, m_mgr->get_or_create(0), bcm("lab"));
        m_config = m_mgr->get_or_create(0)->get_config(bcm("X1Y1"));
        // register_map raises an internal error when the configuration has no bridge; one test
        // provokes it by setting the bridge to null.
        m_config->set_netlist_bridge(&m_abstraction);

        // The coordinate gives the table key: (0, 2, 1) is found under "X0Y2Z1", so A reads those
        // rows, while D and E at (1, 2, 1) share the rows of "X1Y2Z1".
        m_a = ff(0, 2);
        m_b = ff(0, 2);
        m_c = ff(0, 2);
        m_d = ff(1, 2);
        m_e = ff(1, 2);
        auto* k = new CONSTANT_CELL();
        m_atoms.add_node(k, true);
        k->set_location(DEV_ELEMENT_ENUM{}, NO_BLOCK);
        m_mgr->set_location(k->get_id(), U2B2_COORD(1, 2, 1, 0));
        CDB_ATOM_OTERM* kout = k->create_output_term(DB_OPORT_COMBOUT);
        k->set_output_term_by_type(kout, DB_OPORT_COMBOUT, 0);
        cdb_atom_test::out(m_b)->insert_fanout(d(m_a));
        q(m_a)->insert_fanout(d(m_c));
        d(m_d)->disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE_VCC);
        kout->insert_fanout(d(m_e));
        for (const TEST_ATOM* a : {m_a, m_d, m_e}) m_config->add_atom(a->get_id());
    }
    void TearDown() override {
        U2B2_CFG_DB_MANAGER::destroy_instance();
        m_dygr.reset();
        U2B2_NETLIST::clear_atom_type_tables();
        CGA_TRANSLATOR::uninstall();
        unsetenv("DD_DDB_DATA_DIR");
    }

    // A fixture's change of the die before it is made.
    virtual void adjust(DYGR_DIE_PARAMS& /*params*/) {}

    // An atom has two places: the element index NO_BLOCK, which leaves its port maps to the
    // tables, and the coordinate held by the manager, which selects the BLC path.
    TEST_ATOM* ff(int x, int y) {
        TEST_ATOM* atom = cdb_atom_test::make_ff();
        m_atoms.add_node(atom, true);
        atom->set_location(DEV_ELEMENT_ENUM{}, NO_BLOCK);
        m_mgr->set_location(atom->get_id(), U2B2_COORD(x, y, 1, 0));
        return atom;
    }
    static CDB_ATOM_ITERM* d(TEST_ATOM* atom) { return cdb_atom_test::in(atom, DB_IPORT_DATAIN); }
    static CDB_ATOM_OTERM* q(TEST_ATOM* atom) { return cdb_atom_test::out(atom); }
    template <typename TERM>
    static U2B2_LOGICAL_PORT key(const TERM* term) {
        return U2B2_LOGICAL_PORT_FACTORY::create(term);
    }
    // The expected value of a map. The instance is part of the handle, so "/q" in "lab" and
    // "cell/q" in the child are told apart although both settings are named "q".
    std::int64_t handle(std::int32_t instance, const char* name) const {
        return DBCM_DEVICE::get_setting_handle(instance, bcm(name));
    }
    // The stored handles of the port and type.
    static std::vector<std::int64_t> maps(const U2B2_PORT_MAP_DB& db, const U2B2_LOGICAL_PORT& port, int type) {
        // The containers are flattened in the order get() gives them. An empty result means that
        // no handle is stored for the type; whether the port was marked as unmapped is a separate
        // question for is_unmapped. In the tests below type 0 reads the timing maps and type 1 the
        // top-level maps.
        std::vector<std::int64_t> out;
        for (const U2B2_PORT_MAP_CONTAINER& c : db.get(port, type)) {
            for (U2B2_PORT_MAP_CONTAINER::STORAGE s : c) out.push_back(static_cast<std::int64_t>(s));
        }
        return out;
    }

    DEV_DEVICE_ENUM device() const { return DEV_PART_MANAGER().get_device_of(m_entry.get_part_enum()); }
    void write_map(const char* name, DATABASE_IMPL_IOSS* db) const {
        // The transfer function works on a pointer to the database pointer, hence &db, the address
        // of the parameter. The archive is closed here so that load() finds a finished file.
        PDB_ARCHIVE archive;
        archive.open(DATABASE_IMPL_IOSS::get_pdb_filename(device(), bcm(name)).c_str());
        pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEG, DATABASE_IMPL_IOSS>, &db, 32768, 3,
                      CLW_COMPRESSION_DEFAULT);
        archive.close();
    }
    // rows is one or more parenthesised tuples of ten texts in the column order of
    // timing_port_map_table, joined by commas and without a final semicolon, which the script
    // adds.
    void write_sql_map(const char* name, const std::string& rows) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DATABASE_IMPL_CDFI::get_sql_filename(device(), bcm(name)).c_str(), &db), SQLITE_OK);
        // The tables are created unconditionally, which SQLite refuses on a file that already has
        // them, so a test gives each SQL map a new name. Both register locations lead to the child
        // "cell".
        const std::string script =
            "create table blc_bcm_alignment_table (top_level_bcm text, blc_path text, bcm_path text);"
            "insert into blc_bcm_alignment_table values ('lab', 'X0Y2Z1', 'cell'), ('lab', 'X1Y2Z1', 'cell');"
            "create table timing_port_map_table (atom_port_accessor text, atom_index text, map_entire_range text,"
            "  bcm_name text, register_map_type text, register_name text, sta_name text, data_clk_port_accessor text,"
            "  data_clk_port_index text, data_clk_register_name text);"
            "insert into timing_port_map_table values " +
            rows + ";";
        EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // The map has to be written under the same name first: "ioss" goes with write_map and "cdfi"
    // with write_sql_map. The accessor is moved out of the returned result and belongs to the
    // caller.
    ATOM_DATABASE_ACCESSOR load(const char* name, const char* form) {
        MAP_NAMES names{bcm(name)};
        MAP_NAMES unused;
        return std::move(*initialize_serial_data(&m_wrapper, names, unused, false, form, std::nullopt));
    }

    FIO_TEMP_WORKING_DIR m_cwd;
    CDB_CHIP_DB_ENTRY m_entry;
    CDB_CHIP_DB_ENTRY_WRAPPER m_wrapper;
    std::unique_ptr<DYGR_SCOPED_DEVICE> m_dygr;
    U2B2_CFG_DB_MANAGER* m_mgr = nullptr;
    std::unique_ptr<DBCM_DEVICE> m_device;
    // Built on the raw pointer of m_device and declared after it, so it is destroyed first.
    std::unique_ptr<DBCM_CHIP> m_chip;
    std::int32_t m_lab_id = -1;
    std::int32_t m_cell_id = -1;
    std::int32_t m_cell2_id = -1;
    U2B2_CONFIG* m_config = nullptr;
    CDB_ATOM_NETLIST m_atoms;
    // Takes the address of m_atoms, which therefore has to be declared above it.
    U2B2_NETLIST::CDB_NETLIST_ABSTRACTION m_abstraction{&m_atoms};
    TEST_ATOM* m_a = nullptr;
    TEST_ATOM* m_b = nullptr;
    TEST_ATOM* m_c = nullptr;
    TEST_ATOM* m_d = nullptr;
    TEST_ATOM* m_e = nullptr;
};

// An existing map is kept, an unconnected port unmapped, a tied input is
// connected; "/" maps onto the configuration itself, another path onto the
// child it names; a port without entry is left alone.
TEST_F(U2b2GenericPortMapper, TimingMapsFollowTheTablesAndTheConnections) {
    // The keys run from top block to BLC path, port, index and map type. "X1Y2Z1" gets no
    // DB_OPORT_REGOUT entry, so what happens to D.q and E.q follows from their missing load and
    // not from a table row.
    DATABASE_IMPL_IOSS db;
    db.m_ports[bcm("lab")]["X0Y2Z1"][port(DB_IPORT_DATAIN)][0][U2B2_PORT_MAP_TYPE_TIMING] =
        PATH_AND_NAME(KSYM_PATH(), "/din");
    // The path part is empty and the name carries the path: "cell/q" ends up as the setting "q" in
    // the child "cell".
    db.m_ports[bcm("lab")]["X0Y2Z1"][port(DB_OPORT_REGOUT)][0][U2B2_PORT_MAP_TYPE_TIMING] =
        PATH_AND_NAME(KSYM_PATH(), "cell/q");
    db.m_ports[bcm("lab")]["X1Y2Z1"][port(DB_IPORT_DATAIN)][0][U2B2_PORT_MAP_TYPE_TIMING] =
        PATH_AND_NAME(KSYM_PATH(), "cell/dtie");
    write_map("ffmap", &db);
    ATOM_DATABASE_ACCESSOR accessor = load("ffmap", "ioss");

    // One run starts with handles 42 and 43 already stored and the other with nothing, so together
    // they show what the call keeps and what it adds by itself.
    U2B2_PORT_MAP_DB port_maps;
    port_maps.map(key(q(m_a)), 42, U2B2_PORT_MAP_TYPE_TIMING);
    port_maps.map(key(q(m_d)), 43, U2B2_PORT_MAP_TYPE_TIMING);  // unconnected, but mapped already
    U2B2_PORT_MAP_DB fresh;
    for (U2B2_PORT_MAP_DB* p : {&port_maps, &fresh}) port_map_timing(p, m_config, m_chip.get(), accessor);

    EXPECT_EQ(maps(port_maps, key(d(m_a)), 0), std::vector<std::int64_t>{handle(m_lab_id, "din")});
    EXPECT_EQ(maps(port_maps, key(q(m_a)), 0), std::vector<std::int64_t>{42});
    EXPECT_EQ(maps(port_maps, key(d(m_d)), 0), std::vector<std::int64_t>{handle(m_cell_id, "dtie")});
    EXPECT_EQ(maps(port_maps, key(q(m_d)), 0), std::vector<std::int64_t>{43});
    EXPECT_FALSE(port_maps.is_unmapped(key(q(m_d))));
    EXPECT_EQ(maps(fresh, key(q(m_a)), 0), std::vector<std::int64_t>{handle(m_cell_id, "q")});
    EXPECT_TRUE(fresh.is_unmapped(key(q(m_d))));
    EXPECT_TRUE(fresh.is_unmapped(key(q(m_e))));  // no fanout
    // A constant driver still counts as a connection for timing, so E.d gets the same handle as
    // the tied D.d, whereas register_map gives both the unregister form.
    EXPECT_EQ(maps(fresh, key(d(m_e)), 0), std::vector<std::int64_t>{handle(m_cell_id, "dtie")});

    // An entry without path ends the call as an out-of-range error.
    db.m_ports[bcm("lab")]["X0Y2Z1"][port(DB_IPORT_DATAIN)][0][U2B2_PORT_MAP_TYPE_TIMING] = PATH_AND_NAME();
    write_map("ffbad", &db);
    U2B2_NETLIST::set_atom_type_map_name(CDB_ATOM_WYVERNEL_FF_ENUM, bcm("ffbad"));
    ATOM_DATABASE_ACCESSOR bad = load("ffbad", "ioss");
    U2B2_PORT_MAP_DB other;
    EXPECT_THROW(port_map_timing(&other, m_config, m_chip.get(), bad), std::out_of_range);

    // No atoms, no maps; an accessor without database is the internal error.
    U2B2_CONFIG* cell = m_config->get_child(bcm("cell"));
    cell->set_netlist_bridge(&m_abstraction);
    U2B2_PORT_MAP_DB untouched;
    port_map_timing(&untouched, cell, m_chip.get(), accessor);
    EXPECT_TRUE(maps(untouched, key(d(m_a)), 0).empty());
    ATOM_DATABASE_ACCESSOR empty;
    MSG_EXPECT_INTERNAL_ERROR_IN(port_map_timing(&untouched, m_config, m_chip.get(), empty), "U2B2_GENERIC",
                                 "Must initialize ATOM_DATABASE first, call U2B2_GENERIC::initialize_serial_data().",
                                 UNIT);
}

// Register maps of kind 1 on register keys, kind 2 as data/clock maps (the
// clock handle first, named by the STA name in "REG_CLK_DATA"); a port that
// is no register map (tied, driven by a constant cell, unconnected) gets
// the unmap forms.
TEST_F(U2b2GenericPortMapper, RegisterMapsFollowTheTablesAndTheDrivers) {
    // The first row is of kind 1: register "reg" with the STA name "sta_d". The second is of kind
    // 2: data register "qreg", STA name "sta_q" and clock register "ckreg". Its clock port 'clk'
    // and index '3' do not show up in the expected maps.
    write_sql_map("ffmap",
                  "('DB_IPORT_DATAIN', '0', '', '', '1', 'reg', 'sta_d', '', '', ''),"
                  "('DB_OPORT_REGOUT', '0', '', '', '2', 'qreg', 'sta_q', 'clk', '3', 'ckreg')");
    ATOM_DATABASE_ACCESSOR accessor = load("ffmap", "cdfi");
    U2B2_PORT_MAP_DB port_maps;
    register_map(&port_maps, m_config, m_chip.get(), accessor);

    const std::int64_t reg = handle(m_cell_id, "reg");
    const U2B2_LOGICAL_PORT reg_key = U2B2_LOGICAL_PORT_FACTORY::create_register_port(m_a->get_id(), "sta_d", 0);
    EXPECT_EQ(maps(port_maps, reg_key, 0), std::vector<std::int64_t>{reg});
    // D.d is tied and E.d is driven by the ground cell, so "reg" is stored under the unregister
    // key of these atoms instead of a register key.
    for (const TEST_ATOM* a : {m_d, m_e}) {
        const U2B2_LOGICAL_PORT unreg = U2B2_LOGICAL_PORT_FACTORY::create_unregister_port(a->get_id(), "", 0);
        EXPECT_EQ(maps(port_maps, unreg, 0), std::vector<std::int64_t>{reg}) << a->get_id();
    }
    const std::int64_t clock = handle(m_cell_id, "ckreg");
    const std::int64_t data = handle(m_cell_id, "qreg");
    const KSYM name = KSYM::use(KSYM::use_namespace("REG_CLK_DATA"), "sta_q");
    // The last field marks an unmap: A.q drives C, while D.q and E.q have no load and carry no
    // name. Comparing whole vectors also fixes the order, which is the one in which the atoms were
    // added.
    const std::vector<U2B2_PORT_MAP_DB::REGISTER_MAP> expected = {
        {m_a->get_id(), name, clock, data, false},
        {m_d->get_id(), KSYM(), clock, data, true},
        {m_e->get_id(), KSYM(), clock, data, true},
    };
    EXPECT_EQ(port_maps.get_register_maps(), expected);

    // A register outside every descendant is the configuration's internal error.
    write_sql_map("ffnowhere", "('DB_IPORT_DATAIN', '0', '', '', '1', 'nowhere/reg', 'sta_d', '', '', '')");
    U2B2_NETLIST::set_atom_type_map_name(CDB_ATOM_WYVERNEL_FF_ENUM, bcm("ffnowhere"));
    ATOM_DATABASE_ACCESSOR nowhere = load("ffnowhere", "cdfi");
    // The block path is "cell", and "nowhere" is looked up below it, where no such child exists.
    MSG_EXPECT_INTERNAL_ERROR(register_map(&port_maps, m_config, m_chip.get(), nowhere), "U2B2_CFG",
                              "iter != m_children.end()");
    m_config->set_netlist_bridge(nullptr);
    MSG_EXPECT_INTERNAL_ERROR_IN(register_map(&port_maps, m_config, m_chip.get(), accessor), "U2B2_GENERIC", "bridge",
                                 UNIT);
}

// The requirement rules: an input from an atom at another location, an
// output with a load at a routing element, and forced terminals need a
// top-level map; a tied input, an input and outputs whose ends share the
// location do not. Without routing the tables give the maps (kind 1, this
// configuration's instance); the SQLite form cannot.
TEST_F(U2b2GenericPortMapper, TopLevelMapsFollowTheRequirementRules) {
    DATABASE_IMPL_IOSS db;
    for (const char* blc : {"X0Y2Z1", "X1Y2Z1"}) {
        db.m_ports[bcm("lab")][blc][port(DB_IPORT_DATAIN)][0][U2B2_PORT_MAP_TYPE_TOP_LEVEL] =
            PATH_AND_NAME(KSYM_PATH(), "cell/pin_d");
        db.m_ports[bcm("lab")][blc][port(DB_OPORT_REGOUT)][0][U2B2_PORT_MAP_TYPE_TOP_LEVEL] =
            PATH_AND_NAME(KSYM_PATH(), "pin_q");
    }
    write_map("ffmap", &db);
    ATOM_DATABASE_ACCESSOR accessor = load("ffmap", "ioss");
    // The skip and force-output predicates vary between the runs; the other three stay never and
    // the final flag stays true, so a changed result comes from these two or from a moved atom.
    const auto run = [&](U2B2_PORT_MAP_DB& port_maps, bool (*force_out)(const CDB_ATOM_OTERM*),
                         bool (*skip_atom)(const CDB_ATOM_NODE*)) {
        port_map_top_level(&port_maps, m_config, m_chip.get(), accessor, skip_atom, force_out, never<CDB_ATOM_ITERM>,
                           never<CDB_ATOM_OTERM>, never<CDB_ATOM_ITERM>, true);
    };
    // In a timing map "cell/q" gives a handle in "cell"; here "cell/pin_d" gives "pin_d" in the
    // configuration's own instance.
    const std::vector<std::int64_t> pin_d{handle(m_lab_id, "pin_d")};  // the path is not used
    const std::vector<std::int64_t> pin_q{handle(m_lab_id, "pin_q")};

    U2B2_PORT_MAP_DB same;  // A's driver and load share its location
    run(same, never<CDB_ATOM_OTERM>, never<CDB_ATOM_NODE>);
    EXPECT_TRUE(same.is_unmapped(key(d(m_a))));
    EXPECT_TRUE(same.is_unmapped(key(q(m_a))));
    EXPECT_TRUE(same.is_unmapped(key(d(m_d))));  // tied
    EXPECT_TRUE(same.is_unmapped(key(d(m_e))));  // its driver shares its location
    // One end of each connection changes. B's coordinate becomes (0, 1) while A stays at (0, 2),
    // which makes A.d need a map. C keeps its coordinate but gets a routing element index, which
    // makes A.q need one.
    m_mgr->set_location(m_b->get_id(), U2B2_COORD(0, 1, 1, 0));
    m_c->set_location(DEV_ELEMENT_ENUM{}, ROUTING_ELEMENT);
    U2B2_PORT_MAP_DB moved;
    run(moved, never<CDB_ATOM_OTERM>, never<CDB_ATOM_NODE>);
    EXPECT_EQ(maps(moved, key(d(m_a)), 1), pin_d);
    EXPECT_EQ(maps(moved, key(q(m_a)), 1), pin_q);
    U2B2_PORT_MAP_DB forced;
    run(forced, always<CDB_ATOM_OTERM>, never<CDB_ATOM_NODE>);
    EXPECT_EQ(maps(forced, key(q(m_d)), 1), pin_q);  // unconnected but forced
    // Skipping comes before forcing: the port gets neither a map nor an unmapped mark.
    U2B2_PORT_MAP_DB skipped;
    run(skipped, always<CDB_ATOM_OTERM>, always<CDB_ATOM_NODE>);
    EXPECT_TRUE(maps(skipped, key(q(m_d)), 1).empty());
    EXPECT_FALSE(skipped.is_unmapped(key(q(m_d))));

    write_sql_map("ffsql", "('DB_IPORT_DATAIN', '0', '', 'd', '', '', '', '', '', '')");
    U2B2_NETLIST::set_atom_type_map_name(CDB_ATOM_WYVERNEL_FF_ENUM, bcm("ffsql"));
    ATOM_DATABASE_ACCESSOR sql = load("ffsql", "cdfi");
    // B is still at its new coordinate, so A.d needs a top-level map and the lookup reaches the
    // SQLite query, which accepts timing maps alone.
    U2B2_PORT_MAP_DB from_sql;
    MSG_EXPECT_INTERNAL_ERROR_IN(
        port_map_top_level(&from_sql, m_config, m_chip.get(), sql, never<CDB_ATOM_NODE>, never<CDB_ATOM_OTERM>,
                           never<CDB_ATOM_ITERM>, never<CDB_ATOM_OTERM>, never<CDB_ATOM_ITERM>, true),
        "U2B2_GENERIC", "type == U2B2_PORT_MAP_TYPE_TIMING", "db/u2b2_generic/u2b2_generic_query_impl");
}

// Settings read once at load (u2b2_generic_port_mapper_forced.ini, its own
// process): unconnected ports are mapped, every port needs a top-level map,
// and each entry point leaves the parameter namespace finalised.
TEST_F(U2b2GenericPortMapper, LoadTimeSettingsForceMapsAndFinaliseTheParameterNamespace) {
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with u2b2_generic_port_mapper_forced.ini";
    DATABASE_IMPL_IOSS db;
    // The entries serve D, which sits at X1Y2Z1: D.q has no load and D.d is tied, so without the
    // settings the first gets no timing map and the second no top-level map.
    db.m_ports[bcm("lab")]["X1Y2Z1"][port(DB_OPORT_REGOUT)][0][U2B2_PORT_MAP_TYPE_TIMING] =
        PATH_AND_NAME(KSYM_PATH(), "/q");
    db.m_ports[bcm("lab")]["X1Y2Z1"][port(DB_IPORT_DATAIN)][0][U2B2_PORT_MAP_TYPE_TOP_LEVEL] =
        PATH_AND_NAME(KSYM_PATH(), "pin_d");
    write_map("ffmap", &db);
    ATOM_DATABASE_ACCESSOR accessor = load("ffmap", "ioss");
    const KSYM cga = KSYM::use_namespace(ksym_get_debug_string(static_cast<KSYM_NAMESPACE_ENUM>(7)));
    U2B2_PORT_MAP_DB port_maps;
    // The namespace is reopened before each of the three calls, so that finding it finalised
    // afterwards is the work of that call and not of an earlier one.
    KSYM::finalize_namespace(cga, false);
    port_map_timing(&port_maps, m_config, m_chip.get(), accessor);
    EXPECT_TRUE(KSYM::namespace_is_finalized(cga));
    EXPECT_EQ(maps(port_maps, key(q(m_d)), 0), std::vector<std::int64_t>{handle(m_lab_id, "q")});
    EXPECT_FALSE(port_maps.is_unmapped(key(q(m_d))));
    KSYM::finalize_namespace(cga, false);
    register_map(&port_maps, m_config, m_chip.get(), accessor);
    EXPECT_TRUE(KSYM::namespace_is_finalized(cga));
    KSYM::finalize_namespace(cga, false);
    port_map_top_level(&port_maps, m_config, m_chip.get(), accessor, never<CDB_ATOM_NODE>, never<CDB_ATOM_OTERM>,
                       never<CDB_ATOM_ITERM>, never<CDB_ATOM_OTERM>, never<CDB_ATOM_ITERM>, false);
    EXPECT_TRUE(KSYM::namespace_is_finalized(cga));
    EXPECT_EQ(maps(port_maps, key(d(m_d)), 1), std::vector<std::int64_t>{handle(m_lab_id, "pin_d")});  // tied
    KSYM::finalize_namespace(cga, false);
}

// The SQLite form's timing maps: plain keys for rows without register,
// register keys flagged by "true" exactly, only connected ports looked up,
// each atom's instance found through its placement; default unmaps for the
// instances without atoms, carrying the largest atom id.
TEST_F(U2b2GenericPortMapper, SqlTimingMapsAndDefaultUnmaps) {
    // This file is opened directly as a SQL_DATABASE, without an accessor. Its timing table
    // differs from the one in write_sql_map: it has the atom type and port, a register name and a
    // text flag.
    const std::string path = m_cwd.at("timing.db");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    const char* script =
        "create table blc_bcm_alignment_table (top_level_bcm text, blc_path text, bcm_path text);"
        "insert into blc_bcm_alignment_table values ('lab', 'x0y2z1', 'cell'), ('lab', 'x1y2z1', 'cell');"
        "create table timing_port_map_table (atom_type text, atom_port text, bcm_name text, register_name text,"
        "  register_map text);"
        "insert into timing_port_map_table values ('WYVERNEL_FF', 'DB_IPORT_DATAIN', 'd_t', '', ''),"
        "  ('WYVERNEL_FF', 'DB_IPORT_DATAIN', 'd_r', 'r0', 'true'),"
        "  ('WYVERNEL_FF', 'DB_OPORT_REGOUT', 'q_r', 'r1', 'True');"
        "create table register_unmap_default_table (bcm_path text, bcm_name text, register_name text);"
        "insert into register_unmap_default_table values ('cell', 'u_cell', 'ru'), ('cell2', 'u_cell2', 'ru2'),"
        "  ('cell2/missing', 'u_deep', 'ru3');";
    ASSERT_EQ(sqlite3_exec(raw, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    SQL_DATABASE db(path, true, 0);
    m_config->set_netlist_abstraction(&m_abstraction);
    U2B2_PORT_MAP_DB port_maps;
    U2B2_GENERIC_TRANSLATOR_SQL::timing_port_map_atoms(&port_maps, m_config, m_chip.get(), db);

    // Built by hand, because the symbol of a register key comes from REGISTER_NAMESPACE and not
    // from a terminal, which is what key() starts from.
    const auto port_key = [](const TEST_ATOM* atom, KSYM symbol, bool reg, bool unreg) {
        U2B2_LOGICAL_PORT k;
        k.m_atom_id = atom->get_id();
        k.m_port_id = symbol;
        k.m_port_offset = 0;
        k.m_is_register = reg;
        k.m_is_unregister = unreg;
        return k;
    };
    const auto reg = [](const char* name) { return KSYM_SCOPED_SYMBOL<REGISTER_NAMESPACE>(name); };
    using V = std::vector<std::int64_t>;
    // The two DATAIN rows lead to two keys for A: the row without a register name keeps the port
    // symbol, and the row with "r0" uses the register symbol.
    EXPECT_EQ(maps(port_maps, port_key(m_a, port(DB_IPORT_DATAIN), false, false), 0), V{handle(m_cell_id, "d_t")});
    EXPECT_EQ(maps(port_maps, port_key(m_a, reg("r0"), true, false), 0), V{handle(m_cell_id, "d_r")});
    EXPECT_EQ(maps(port_maps, port_key(m_a, reg("r1"), false, true), 0), V{handle(m_cell_id, "q_r")});  // "True"
    EXPECT_EQ(maps(port_maps, port_key(m_d, reg("r0"), true, false), 0), V{handle(m_cell_id, "d_r")});  // tied
    EXPECT_TRUE(maps(port_maps, port_key(m_d, reg("r1"), false, true), 0).empty());  // no fanout: not looked up
    const TEST_ATOM* last = m_e;  // the largest id of the configuration
    EXPECT_EQ(maps(port_maps, port_key(last, reg("ru2"), false, true), 0), V{handle(m_cell2_id, "u_cell2")});
    // "cell2" has no child "missing", so the handle is made in "cell2", the last instance on the
    // path that exists.
    EXPECT_EQ(maps(port_maps, port_key(last, reg("ru3"), false, true), 0), V{handle(m_cell2_id, "u_deep")});
    EXPECT_TRUE(maps(port_maps, port_key(last, reg("ru"), false, true), 0).empty());  // cell holds atoms

    // A configuration without atoms registers nothing, not even defaults.
    U2B2_CONFIG* cell2 = m_config->get_child(bcm("cell2"));
    cell2->set_netlist_abstraction(&m_abstraction);
    U2B2_PORT_MAP_DB untouched;
    U2B2_GENERIC_TRANSLATOR_SQL::timing_port_map_atoms(&untouched, cell2, m_chip.get(), db);
    EXPECT_TRUE(maps(untouched, port_key(last, reg("ru2"), false, true), 0).empty());
}

// Block 0 carries a template whose ports are wire 0 of its tile feeding
// the data input pin of logic cell 0 ("top[w]", a top-level port) and that pin: their
// edge is one of graph 1. A's d is that pin (A sits at cell 0).
class U2b2GenericPortMapperRouted : public U2b2GenericPortMapper {
  protected:
    // The template needs element data that a built die provides, so a probe die without the
    // template is made first to find the pin and the wire. The probe ends with this function; what
    // stays are plain IDs, enums and indexes.
    void adjust(DYGR_DIE_PARAMS& params) override {
        const DYGR_DIE_INFO probe(params);
        const DYGR_ROUTE_INFO* ri = probe.get_route_info();
        m_pin = ri->get_iport_gid(0, DB_IPORT_DATAIN, 0);
        m_wire = ri->get_gid(DEV_ELEMENT_H_WIRE, 0, 0, 0, 0);
        const DYGR_ROUTE_ELEMENT* pin = ri->get_route_element(m_pin);
        auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>();
        // A port entry holds the name, direction, element enum, element index and top-level flag.
        // Port 0 is the wire, flagged as top-level, and port 1 is the pin.
        t->m_ports = {{"top[w]", BLC_PORT_TYPE_IN, DEV_ELEMENT_H_WIRE, 0, true},
                      {"pin_d", BLC_PORT_TYPE_IN, pin->get_element_enum(), pin->get_index(), false}};
        // The edge names its ports by their position in m_ports, from wire 0 to pin 1, so
        // reordering the ports would turn it around.
        t->m_edges = {{0, 1}};
        params.m_block_instances = {{t, 0}};
    }
    void TearDown() override {
        // The cache and the debug level are not part of the fixture and would reach the next test,
        // so they are reset before the base class takes the die down.
        u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(nullptr);
        cfg_clear_value("msg_debug_level_U2B2_GENERIC");
        U2b2GenericPortMapper::TearDown();
    }
    static bool found(const std::string& text) {
        // The whole line has to match. The test clears the captured lines before each mapping
        // call, so a hit comes from the latest one.
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.text == text) return true;
        }
        return false;
    }

    DEV_GLOBAL_ID m_pin = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID m_wire = DEV_ILLEGAL_GLOBAL_ID;
};

// The configuration's routing answers first (the view climbs from the pin
// to the wire); without it the routing graph's search finds the same
// top-level port; the tables come last (the other tests).
TEST_F(U2b2GenericPortMapperRouted, TopLevelMapsComeFromTheRoutingThenTheRoutingGraph) {
    ASSERT_TRUE(m_dygr->get_die().get_route_info()->is_top_level_port(m_wire));
    DYGR_ROUTE_INFO* ri = m_dygr->get_die().get_route_info();
    const DYGR_ROUTE_ELEMENT* wire_element = ri->get_route_element(m_wire);
    ri->set_driver_info(wire_element->get_element_enum(), wire_element->get_index(), 0, "Top[W]", "");
    m_a->set_location(DEV_ELEMENT_ENUM{}, 0);
    // The database is empty, so a map found in this test cannot have come from the tables.
    DATABASE_IMPL_IOSS db;
    write_map("ffmap", &db);
    ATOM_DATABASE_ACCESSOR accessor = load("ffmap", "ioss");
    CDB_RE_ROUTING routing;
    const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
    // The tree runs from source to wire to pin. The mask clears bit 31 of the global IDs stored in
    // it, while the cache below is keyed by the unmasked m_pin.
    const int wire = routing.append_child(routing.insert_source(1, port, 0), m_wire & 0x7FFFFFFFu);
    const int pin = routing.append_child(wire, m_pin & 0x7FFFFFFFu);
    auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
    // The cache leads from the pin's global ID to its node in the tree; from there the climb to
    // the parent meets the wire.
    cache->add(m_pin, pin);
    u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(cache);
    m_config->set_routing(&routing);
    cfg_set_value("msg_debug_level_U2B2_GENERIC", "2");
    const std::vector<std::int64_t> top{handle(m_lab_id, "top[w]")};
    const auto run = [&](U2B2_PORT_MAP_DB& port_maps) {
        msg_debug_capture_clear();
        port_map_top_level(&port_maps, m_config, m_chip.get(), accessor, never<CDB_ATOM_NODE>, never<CDB_ATOM_OTERM>,
                           always<CDB_ATOM_ITERM>, always<CDB_ATOM_OTERM>, never<CDB_ATOM_ITERM>, true);
    };
    U2B2_PORT_MAP_DB through_routing;
    run(through_routing);
    EXPECT_EQ(maps(through_routing, key(d(m_a)), 1), top);
    EXPECT_TRUE(found("Found through CDB_RE_NETWORK top[w]"));
    // The routing itself stays set. Without the cache the pin's node cannot be found in it, so the
    // search of the routing graph takes over.
    u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(nullptr);
    U2B2_PORT_MAP_DB through_graph;
    run(through_graph);
    EXPECT_EQ(maps(through_graph, key(d(m_a)), 1), top);
    EXPECT_TRUE(found("Found through DYGR_ROUTE_INFO top[w]"));
    // routing is a local object and the configuration outlives it, so the pointer is removed
    // before the test body ends.
    m_config->set_routing(nullptr);
}

}  // namespace
