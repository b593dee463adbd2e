/*
 * Checks the generic translator by writing a map from atom parameter values to chip attribute
 * settings, loading it, applying it and reading the attributes back. The usual path is
 * create_configs for the module, atoms added to the configuration, initialize_serial_data to
 * obtain a database accessor, then translate on a DBCM_CHIP; run_constra is exercised separately.
 * One fixture builds the device, chip, stores and netlist, and a derived one adds parameter
 * definitions, two atoms and the map. Much of the state is process-wide (atom type tables,
 * configuration values, an environment variable, the parameter store), so each test depends on
 * TearDown to undo it.
 */
#include "db/u2b2_generic/u2b2_generic_translator.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "db/cdb_atom/cdb_atom_visitor.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_generic/u2b2_generic_utils.h"
#include "ktl/ktl_int_set.h"
#include "platform/cfg/cfg.h"
#include "platform/cga/cga_interface.h"
#include "platform/cga/cga_translator.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/khd/cdb_chip_db_entry_wrapper.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_archive.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"

namespace {

using namespace U2B2_GENERIC;
using SEG = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
// The unit that the internal-error checks expect as the origin of a failure. The check for a
// missing parameter translator names the port mapper's unit instead, because the error is raised
// there.
constexpr const char* UNIT = "db/u2b2_generic/u2b2_generic_translator";

BCM_SYMBOL bcm(const char* name) { return BCM_SYMBOL(name); }
// Atom definitions and map keys both get their names here, so they share the CGA_PARAM namespace
// and can match; a bare symbol of the same text would not be the same key.
KSYM param(const char* name) { return KSYM::use(KSYM::use_namespace("CGA_PARAM"), name); }
// The leftmost character is the most significant bit: "101" put on a 5-bit attribute reads back as
// "00101".
KTL_BOOL_VECTOR bitvec(const char* text) {
    KTL_BOOL_VECTOR v;
    v = text;
    return v;
}
// Leaves the value empty, which in the parameter map asks for an inferred value. An empty path
// becomes an empty KSYM_PATH, while "/" goes through read_path and yields a path ending in the
// empty name. The two are not interchangeable: parameter settings use "" for the configuration
// itself, unused settings need "/".
FULL_BCM_SETTING setting(const char* path, const char* name) {
    return FULL_BCM_SETTING(PATH_AND_NAME(path[0] == '\0' ? KSYM_PATH() : UTILS::read_path(path, "/"), name));
}
// Fills alternative 1 of the value, the bit vector, which is the form for direct attributes. On a
// custom attribute it makes translate throw std::bad_variant_access.
FULL_BCM_SETTING setting(const char* path, const char* name, const char* bits) {
    FULL_BCM_SETTING s = setting(path, name);
    s.value.emplace(std::in_place_index<1>, bitvec(bits));
    return s;
}
// Fills alternative 0, the symbol, which is the form for custom attributes such as "mode".
FULL_BCM_SETTING symbol_setting(const char* path, const char* name, const char* value) {
    FULL_BCM_SETTING s = setting(path, name);
    s.value.emplace(std::in_place_index<0>, bcm(value));
    return s;
}

// A dynamic atom without ports whose parameters live in the built-in store.
class TEST_ATOM final : public CDB_ATOM_DYNAMIC {
  public:
    TEST_ATOM() : CDB_ATOM_DYNAMIC(0, 0) {}
    // Parameter values sit in the shared store and not in the atom, so they have to be dropped
    // here or they would outlive it.
    ~TEST_ATOM() override { cga_parameter_store().erase_atom(this); }
    void serialize(PDB_SEGMENT&) override {}
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return nullptr; }
    const void* pdb_this_ptr() const override { return this; }
    // The clone starts from the defaults: type, definition and stored parameter values are not
    // carried over.
    void clone_node(MEM_SEGMENT*, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE) override {
        *result = new TEST_ATOM();
    }
    bool is_active_high(DB_INPUT_PORT_TYPE) const override { return true; }
    bool has_tie_off_vcc(DB_INPUT_PORT_TYPE) const override { return false; }
    bool has_tie_off_gnd(DB_INPUT_PORT_TYPE) const override { return false; }
    bool has_programmable_invert(DB_INPUT_PORT_TYPE) const override { return false; }
    bool floats_high(DB_INPUT_PORT_TYPE) const override { return false; }
    bool float_has_programmable_invert(DB_INPUT_PORT_TYPE) const override { return false; }
    bool is_observable(DB_OUTPUT_PORT_TYPE) const override { return false; }
    CDB_ATOM_TYPE get_atom_type() const override { return m_type; }
    CDB_ATOM_BASIC_TYPE get_basic_type() const override { return CDB_ATOM_BASIC_DYNAMIC_ENUM; }
    CDB_ATOM_OTERM* get_preferred_oterm() override { return nullptr; }
    void accept_visitor(CDB_ATOM_VISITOR* visitor) override { visitor->default_visit(this); }
    const ATOM_BITS& get_legal_bits() const override { return m_bits; }
    const CDB_ATOM_DEFINITION* get_atom_definition() const override { return m_definition; }

    // Selects, through the tables filled in SetUp, both the map an atom is looked up in and the
    // module type it belongs to.
    CDB_ATOM_TYPE m_type = CDB_ATOM_HD_ZOLPE3_HIP_ENUM;
    // Borrowed, not owned. It stays null in tests that never call translate; an atom that is to be
    // translated gets the fixture's m_def.
    const CDB_ATOM_DEFINITION* m_definition = nullptr;

  private:
    ATOM_BITS m_bits;
};

CDB_ATOM_DEFINITION_PARAM definition(const char* name, int kind) {
    return CDB_ATOM_DEFINITION_PARAM(name, kind, CDB_ATOM_DEFINITION_PARAM_DATA(param(name)));
}

// A chip entry of a known part, the block model "lab" (instance "X1Y1" with
// the child "cell") and its chip, an atom netlist of dynamic atoms, and the
// map "hip" written as an archive; the test runs in a fresh working folder
// that is also the mapping-data folder.
class U2b2GenericDriver : public ::testing::Test {
  protected:
    // m_wrapper keeps to the entry by address, so m_entry has to be declared, and thereby
    // constructed, before it.
    U2b2GenericDriver() : m_cwd("u2b2_generic_driver"), m_entry("top", "SYN_J300_C1"), m_wrapper(&m_entry) {}

    void SetUp() override {
        setenv("DD_DDB_DATA_DIR", m_cwd.path().c_str(), 1);
        CGA_TRANSLATOR::install();
        // The two atom types are a positive and a negative case. The first leads to the map "hip"
        // and the module type "lab"; the second leads to "nomap", for which no test writes a file,
        // and to a type that never matches "lab".
        U2B2_NETLIST::set_atom_type_map_name(CDB_ATOM_HD_ZOLPE3_HIP_ENUM, bcm("hip"));
        U2B2_NETLIST::set_atom_type_bcm_type(CDB_ATOM_HD_ZOLPE3_HIP_ENUM, bcm("lab"));
        U2B2_NETLIST::set_atom_type_map_name(CDB_ATOM_WYVERNEL_FF_ENUM, bcm("nomap"));
        U2B2_NETLIST::set_atom_type_bcm_type(CDB_ATOM_WYVERNEL_FF_ENUM, bcm("other"));
        m_params.m_place_hierarchy = true;  // logic cells answer their place text as BLC path
        m_dygr = std::make_unique<DYGR_SCOPED_DEVICE>(m_params);
        m_mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();

        DBCM_DEVICE_BUILDER b;
        const BCM_SYMBOL lab = bcm("lab");
        const BCM_SYMBOL cell = bcm("cell");
        // A parent of -1 makes a root node; the returned id serves as the parent of the next one.
        // Only the "lab" root has a child.
        m_lab_id = b.add_node(-1, lab, bcm("X1Y1"), {0}, {0});
        m_cell_id = b.add_node(m_lab_id, cell, bcm("cell"), {0}, {0});
        m_other_id = b.add_node(-1, bcm("other"), bcm("X9Y9"));
        // Attributes are declared per node type, not per instance. Custom attributes take one of
        // the listed symbols, direct ones a bit vector of the given width, so "w5" holds 5 bits.
        // The widths matter to the tests, which feed values that are too short and too long.
        b.add_custom_attribute(lab, bcm("mode"), {bcm("slow"), bcm("fast")}, bcm("slow"));
        b.add_direct_attribute(lab, bcm("w5"), 5);
        b.add_direct_attribute(lab, bcm("w8"), 8);
        b.add_direct_attribute(lab, bcm("ws"), 4);
        b.add_direct_attribute(lab, bcm("u3"), 3);
        b.add_direct_attribute(cell, bcm("cw"), 5);
        b.add_custom_attribute(cell, bcm("cmode"), {bcm("on"), bcm("off")}, bcm("on"));
        // Location 100 is the only one with an instance, so an atom placed elsewhere, such as at
        // 555, belongs to no block.
        b.place_instance(m_lab_id, 100);
        m_device = b.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
        m_store = m_mgr->get_or_create(0);
    }
    // Undoes the process-wide state of SetUp and of the test body. The configuration manager goes
    // before the scoped device, the reverse of their creation.
    void TearDown() override {
        U2B2_CFG_DB_MANAGER::destroy_instance();
        m_dygr.reset();
        U2B2_NETLIST::clear_atom_type_tables();
        CGA_TRANSLATOR::uninstall();
        unsetenv("DD_DDB_DATA_DIR");
        // These are the keys that the tests set. A test that sets another key has to add it here,
        // or the value leaks into the tests that run after it.
        for (const char* key : {"u2b2_generic_verbose_debug", "u2b2_generic_dump_used_blc_loc", "u2b2_generic_debug",
                                "disable_solving_constra", "msg_debug_level_U2B2_GENERIC"}) {
            cfg_clear_value(key);
        }
        // Replaces a solver failure that a test may have scripted, so the next test starts with a
        // solver that succeeds.
        DBCM_CONSTRA_SOLVER::script_success();
    }

    DEV_DEVICE_ENUM device() const { return DEV_PART_MANAGER().get_device_of(m_entry.get_part_enum()); }

    // The file name is derived from the device and the map name, so the loader finds the file when
    // it is given the same name. Writing a name again replaces the map, which BadInputFailsTheCall
    // relies on when it writes "bad" once per case.
    void write_map(const char* name, DATABASE_IMPL_IOSS* db) const {
        PDB_ARCHIVE archive;
        archive.open(DATABASE_IMPL_IOSS::get_pdb_filename(device(), bcm(name)).c_str());
        pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEG, DATABASE_IMPL_IOSS>, &db, 32768, 3,
                      CLW_COMPRESSION_DEFAULT);
        // The archive must be closed before anything loads it, so that the file is complete.
        archive.close();
    }

    // An atom of the netlist, placed at (x, y, 1) (its BLC path "X<x>Y<y>Z1")
    // and at device location `location`.
    TEST_ATOM* add_atom(int x, int y, unsigned location, CDB_ATOM_TYPE type = CDB_ATOM_HD_ZOLPE3_HIP_ENUM) {
        auto* atom = new TEST_ATOM();
        atom->m_type = type;
        m_atoms.add_node(atom, true);
        // The two positions are independent. The location decides which chip instance the atom is
        // grouped under; the coordinate gives the BLC path used as the map key. An atom at (1, 2)
        // with location 555 has the path "X1Y2Z1" and still belongs to no instance.
        atom->set_location(DEV_ELEMENT_ENUM{}, location);
        m_mgr->set_location(atom->get_id(), U2B2_COORD(x, y, 1, 0));
        return atom;
    }

    // Offers every node of the tree to create_configs, which ignores nodes of another type and
    // creates the "cell" configuration below "X1Y1" along with its parent. Call it once per test,
    // since a second configuration for the same instance is an internal error. The bridge lets the
    // configuration reach the atoms behind its ids, and translate fails without it.
    U2B2_CONFIG* make_lab_config() {
        for (int node = 0; node < m_device->get_tree()->size(); ++node) {
            create_configs(m_device.get(), node, m_store, bcm("lab"));
        }
        U2B2_CONFIG* config = m_store->get_config(bcm("X1Y1"));
        config->set_netlist_bridge(&m_abstraction);
        return config;
    }

    // Reads the archive form that write_map produces. A new accessor is returned only because
    // std::nullopt is passed; when the caller supplies an accessor, the result is empty.
    ATOM_DATABASE_ACCESSOR load(MAP_NAMES names) {
        MAP_NAMES unused;
        std::optional<ATOM_DATABASE_ACCESSOR> accessor =
            initialize_serial_data(&m_wrapper, names, unused, false, "ioss", std::nullopt);
        EXPECT_TRUE(accessor.has_value());
        return std::move(*accessor);
    }

    // Reads from the fixture's m_chip. A test that translates into a chip of its own must ask that
    // chip instead.
    DBCM_INSTANCE lab() { return m_chip->get_instance(m_lab_id); }
    DBCM_INSTANCE cell() { return m_chip->get_instance(m_cell_id); }

    // Members are destroyed in reverse order, so the working folder, declared first, goes last.
    // The same rule keeps m_device alive longer than m_chip, and m_atoms longer than the
    // abstraction that points to it.
    FIO_TEMP_WORKING_DIR m_cwd;
    CDB_CHIP_DB_ENTRY m_entry;
    CDB_CHIP_DB_ENTRY_WRAPPER m_wrapper;
    DYGR_DIE_PARAMS m_params;
    std::unique_ptr<DYGR_SCOPED_DEVICE> m_dygr;
    // Borrowed from the singleton, like m_store below; neither may be used once TearDown has
    // destroyed the instance.
    U2B2_CFG_DB_MANAGER* m_mgr = nullptr;
    U2B2_CFG_DB* m_store = nullptr;
    std::unique_ptr<DBCM_DEVICE> m_device;
    std::unique_ptr<DBCM_CHIP> m_chip;
    std::int32_t m_lab_id = -1;
    std::int32_t m_cell_id = -1;
    std::int32_t m_other_id = -1;
    CDB_ATOM_NETLIST m_atoms;
    U2B2_NETLIST::CDB_NETLIST_ABSTRACTION m_abstraction{&m_atoms};
};

// Maps load into the given accessor (nothing returned) or into a new one;
// without the parameter translator nothing loads.
TEST_F(U2b2GenericDriver, SerialDataLoadsTheListedMapsOnce) {
    DATABASE_IMPL_IOSS db;
    write_map("hip", &db);
    // "nomap" has no file. Listing it checks that a missing map is skipped without an error while
    // "hip" still loads.
    MAP_NAMES names{bcm("hip"), bcm("nomap")};
    MAP_NAMES unused;

    ATOM_DATABASE_ACCESSOR given(device());
    EXPECT_FALSE(initialize_serial_data(&m_wrapper, names, unused, false, "ioss", std::ref(given)).has_value());
    EXPECT_TRUE(given.get_atom_database()->query_readonly(bcm("hip")).has_value());
    EXPECT_FALSE(given.get_atom_database()->query_readonly(bcm("nomap")).has_value());

    ATOM_DATABASE_ACCESSOR made = load(names);
    ASSERT_NE(made.get_atom_database(), nullptr);
    EXPECT_EQ(made.get_atom_database()->get_device(), device());
    EXPECT_TRUE(made.get_atom_database()->query_readonly(bcm("hip")).has_value());

    // TearDown uninstalls the translator again, so a second uninstall has to be harmless.
    CGA_TRANSLATOR::uninstall();
    MSG_EXPECT_INTERNAL_ERROR_IN(initialize_serial_data(&m_wrapper, names, unused, false, "ioss", std::nullopt),
                                 "U2B2_GENERIC", "translator", "db/u2b2_generic/u2b2_generic_port_mapper");
}

// Only nodes of the module's type become configurations; only atoms of the
// module's type at a location with an instance are grouped.
TEST_F(U2b2GenericDriver, ConfigsAndGroupsFollowTheModuleType) {
    // Each of the other two atoms differs from the first in what keeps it out of the group: one is
    // at a location without an instance, the other is of a type belonging to "other" although its
    // location is valid.
    const TEST_ATOM* placed = add_atom(0, 2, 100);
    const TEST_ATOM* nowhere = add_atom(1, 2, 555);
    const TEST_ATOM* other = add_atom(2, 2, 100, CDB_ATOM_WYVERNEL_FF_ENUM);
    create_configs(m_device.get(), m_other_id, m_store, bcm("lab"));
    EXPECT_FALSE(m_store->config_exists(bcm("X9Y9")));
    U2B2_CONFIG* config = make_lab_config();
    EXPECT_EQ(config->get_module_type(), bcm("lab"));
    EXPECT_EQ(config->get_type(), bcm("lab"));
    EXPECT_EQ(config->get_child(bcm("cell"))->get_instance_id(), m_cell_id);
    MSG_EXPECT_INTERNAL_ERROR(create_configs(m_device.get(), m_lab_id, m_store, bcm("lab")), "U2B2_CFG",
                              "Cannot create duplicate config \"X1Y1\"");

    U2B2_ATOM_SET ids;
    for (const TEST_ATOM* a : {placed, nowhere, other}) ids.insert(a->get_id());
    // Level 2 makes the message about the missing instance appear. The capture is cleared just
    // before grouping, so a match can't come from building the configurations.
    cfg_set_value("msg_debug_level_U2B2_GENERIC", "2");
    msg_debug_capture_clear();
    const U2B2_NETLIST::NETLIST netlist(&m_atoms);
    group_atoms(&ids, &netlist, m_device.get(), m_store, bcm("lab"));
    EXPECT_TRUE(config->has_atom(placed->get_id()));
    EXPECT_FALSE(config->has_atom(nowhere->get_id()));
    EXPECT_FALSE(config->has_atom(other->get_id()));
    // Grouping also records the way back, from the atom id to its configuration, in the manager.
    EXPECT_EQ(m_mgr->get_config(placed->get_id()), config);
    const std::string expected = "Instance id " + std::to_string(nowhere->get_id()) +
                                 " does not exists. The element at id " + std::to_string(nowhere->get_id()) + " is lab";
    bool found = false;
    // Other debug lines may be captured as well, so one exact match anywhere is enough.
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) found = found || line.text == expected;
    EXPECT_TRUE(found) << expected;
}

// One configuration translated from a written map: custom and direct
// settings, widths resized, nothing overwritten, inferred vectors, text
// parameters untouched, unused settings only at unused locations.
class U2b2GenericTranslate : public U2b2GenericDriver {
  protected:
    void SetUp() override {
        // Must come first: add_atom needs the manager, and write_map needs the data folder.
        U2b2GenericDriver::SetUp();
        // One parameter of each kind, so each conversion to the map's text key is covered. The
        // order matters too, because settings are applied in definition order and the first one to
        // reach an attribute wins.
        m_def.add_param_definition(definition("PM_RX_EQ_BW_SEL", CDB_ATOM_DEFINITION_PARAM::ENUM));
        m_def.add_param_definition(definition("PM_RX_P1202", CDB_ATOM_DEFINITION_PARAM::INT));
        m_def.add_param_definition(
            definition("HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS", CDB_ATOM_DEFINITION_PARAM::BITVEC));
        m_def.add_param_definition(definition("PM_RX_P1201", CDB_ATOM_DEFINITION_PARAM::BOOL));
        m_def.add_param_definition(definition("PM_SD_SD_OUTPUT_OFF", CDB_ATOM_DEFINITION_PARAM::UINT));
        m_def.add_param_definition(definition("PM_RX_P1203", CDB_ATOM_DEFINITION_PARAM::STRING));

        m_used = add_atom(0, 2, 100);
        m_used->m_definition = &m_def;
        // Its type has no loaded map, so its location "X1Y2Z1" counts as unused even though an
        // atom stands there.
        m_unmapped = add_atom(1, 2, 100, CDB_ATOM_WYVERNEL_FF_ENUM);
        m_unmapped->m_definition = &m_def;
        CGA_PARAMETER_STORE& store = cga_parameter_store();
        // An enum value is stored as the id of its symbol, here that of "F". The translator has to
        // turn it back into the text, since the map key is "F" and not a number.
        store.set_enum_data(m_used, CGA_ENUM_PM_RX_EQ_BW_SEL,
                            KTL_ENUM_BASE(static_cast<std::int32_t>(bcm("F").get_id())));
        store.set_int_data(m_used, CGA_INT_PM_RX_P1202, -4);
        store.set_bitvec_data(m_used, CGA_BITVEC_HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS, bitvec("1011"));
        store.set_bool_data(m_used, CGA_BOOL_PM_RX_P1201, true);
        store.set_uint_data(m_used, CGA_UINT_PM_SD_SD_OUTPUT_OFF, 5);

        // The lookup goes from module type to BLC path, parameter and value text. Numbers are
        // keyed in decimal ("-4"), booleans as "True". The empty value text marks an entry that
        // infers the attribute from the parameter's own value.
        DATABASE_IMPL_IOSS::ATTRIBUTE_PARAMS& at = m_db.m_attributes[bcm("lab")]["X0Y2Z1"];
        at[param("PM_RX_EQ_BW_SEL")]["F"] = symbol_setting("", "mode", "fast");
        at[param("PM_RX_P1202")]["-4"] = symbol_setting("", "mode", "slow");                  // mode is set already
        at[param("HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS")]["1011"] = setting("", "w5", "101");  // 3 bits on 5
        // The low bits are kept: "1100110" cut to 5 bits becomes "00110".
        at[param("PM_RX_P1201")]["True"] = setting("cell", "cw", "1100110");                  // 7 bits on 5
        // No value is given, so the parameter's 5 is written across the 8 bits as "00000101".
        at[param("PM_SD_SD_OUTPUT_OFF")][""] = setting("", "w8");                             // inferred
        at[param("PM_RX_P1203")][""] = setting("", "ws");                                     // a text parameter
        DATABASE_IMPL_IOSS::UNUSED_LOCATIONS& unused = m_db.m_unused_attributes[bcm("lab")];
        unused["X0Y2Z1"] = {setting("/", "u3", "111")};  // used: never applied
        unused["X1Y2Z1"] = {symbol_setting("cell", "cmode", "off"), symbol_setting("/", "mode", "slow")};
        // No atom stands at X5Y5Z1, so "u3" becomes "101". "w5" already holds "00101" from the
        // parameter and keeps it.
        unused["X5Y5Z1"] = {setting("/", "u3", "101"), setting("/", "w5", "11111")};
        write_map("hip", &m_db);
    }

    CDB_ATOM_DEFINITION m_def;
    TEST_ATOM* m_used = nullptr;
    TEST_ATOM* m_unmapped = nullptr;
    DATABASE_IMPL_IOSS m_db;
};

TEST_F(U2b2GenericTranslate, SettingsFollowTheMapAndUnusedLocationsAreTurnedOff) {
    U2B2_CONFIG* config = make_lab_config();
    config->add_atom(m_used->get_id());
    config->add_atom(m_unmapped->get_id());
    ATOM_DATABASE_ACCESSOR accessor = load({bcm("hip"), bcm("nomap")});
    cfg_set_value("u2b2_generic_verbose_debug", "on");
    cfg_set_value("msg_debug_level_U2B2_GENERIC", "2");
    msg_debug_capture_clear();
    translate(config, m_chip.get(), accessor, {bcm("hip"), bcm("nomap")});

    EXPECT_EQ(lab().get_symbol(bcm("mode")), bcm("fast"));  // not overwritten by "slow", twice
    EXPECT_EQ(lab().get_bitvec(bcm("w5")).to_string(), "00101");
    EXPECT_EQ(cell().get_bitvec(bcm("cw")).to_string(), "00110");
    EXPECT_EQ(lab().get_bitvec(bcm("w8")).to_string(), "00000101");
    // The string parameter has an entry with an empty value text, but inference is not done for
    // text, so "ws" stays unset.
    EXPECT_FALSE(lab().direct_attr_exists_and_set(bcm("ws")));
    // The unmapped atom's location is unused, the used one's "111" is never
    // applied; a path ending in the empty name is the configuration itself.
    EXPECT_EQ(cell().get_symbol(bcm("cmode")), bcm("off"));
    EXPECT_EQ(lab().get_bitvec(bcm("u3")).to_string(), "101");

    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        // Comparing at position 0 is a starts-with test. It keeps both the plain and the inferring
        // messages and drops all other debug output.
        if (line.text.rfind("Setting", 0) == 0) lines.push_back(line.text);
    }
    // Only four lines are expected: the refused "slow" logs no such line, nor do the settings for
    // unused locations. The order is that of the parameter definitions, and values are shown after
    // resizing.
    const std::vector<std::string> expected = {
        "Setting BCM attr: bcm_path:'' bcm_name:'mode' bcm_value:'fast'",
        "Setting BCM attr: bcm_path:'' bcm_name:'w5' bcm_value:'00101'",
        "Setting BCM attr: bcm_path:'/cell' bcm_name:'cw' bcm_value:'00110'",
        "Setting inferring BCM attr: bcm_path:'' bcm_name:'w8' bcm_value:'00000101'",
    };
    EXPECT_EQ(lines, expected);
}

// Each translate call appends its sorted lines and an empty line.
TEST_F(U2b2GenericTranslate, UsedLocationsAreAppendedByEveryCall) {
    U2B2_CONFIG* config = make_lab_config();
    config->add_atom(m_used->get_id());
    config->add_atom(m_unmapped->get_id());
    // The map has no entry for X0Y1Z1, yet the location must be listed: having a mapped type makes
    // it used, not having a setting. The unmapped atom must not appear.
    TEST_ATOM* second = add_atom(0, 1, 100);
    second->m_definition = &m_def;
    config->add_atom(second->get_id());
    ATOM_DATABASE_ACCESSOR accessor = load({bcm("hip")});
    cfg_set_value("u2b2_generic_dump_used_blc_loc", "on");
    translate(config, m_chip.get(), accessor, {});
    translate(config, m_chip.get(), accessor, {});
    // The lines in byte order (ids compare as texts).
    std::set<std::string> lines;
    for (const TEST_ATOM* a : {m_used, second}) {
        const std::string blc = a == m_used ? "X0Y2Z1" : "X0Y1Z1";
        lines.insert(std::to_string(a->get_id()) + " | " + a->get_string_hpath() + " | " + blc);
    }
    std::string block;
    for (const std::string& line : lines) block += line + "\n";
    block += "\n";
    std::ifstream in("used_blc_locations.txt");
    std::stringstream text;
    text << in.rdbuf();
    // The file is opened by a relative name in the fresh working folder, so it holds nothing but
    // the blocks of the two calls.
    EXPECT_EQ(text.str(), block + block);
}

// The SQLite form answers every lookup in one reused setting: two
// parameters of an atom mapped to different attributes both get theirs,
// and a second atom at the location overwrites neither.
TEST_F(U2b2GenericTranslate, SqliteFormSettingsReachTheirOwnAttributes) {
    const std::string file = DATABASE_IMPL_CDFI::get_sql_filename(device(), bcm("hip"));
    // sqlite3_open creates a missing file but not missing folders.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    // The alignment row sends X0Y2Z1 to "cell", so "cw" and "cmode" are looked for on the child
    // rather than on "lab". The values -4 and 5 belong to m_used, 3 and 6 to the second atom, and
    // each pair asks for different results, so a mixed-up or overwritten setting shows.
    const char* script =
        "create table blc_bcm_alignment_table (top_level_bcm text, blc_path text, bcm_path text);"
        "insert into blc_bcm_alignment_table values ('lab', 'X0Y2Z1', 'cell');"
        "create table atom_bcm_table (param_accessor text, param_type text, param_value text, bcm_name text,"
        "  bcm_type text, bcm_value text);"
        "insert into atom_bcm_table values ('PM_RX_P1202', 'INT', '-4', 'cw', 'bitvec', '101'),"
        "  ('PM_RX_P1202', 'INT', '3', 'cw', 'bitvec', '111'),"
        "  ('PM_SD_SD_OUTPUT_OFF', 'UINT', '5', 'cmode', 'enum', 'off'),"
        "  ('PM_SD_SD_OUTPUT_OFF', 'UINT', '6', 'cmode', 'enum', 'on');";
    ASSERT_EQ(sqlite3_exec(raw, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);

    TEST_ATOM* second = add_atom(0, 2, 100);
    second->m_definition = &m_def;
    cga_parameter_store().set_int_data(second, CGA_INT_PM_RX_P1202, 3);
    cga_parameter_store().set_uint_data(second, CGA_UINT_PM_SD_SD_OUTPUT_OFF, 6);
    U2B2_CONFIG* config = make_lab_config();
    config->add_atom(m_used->get_id());
    config->add_atom(second->get_id());
    MAP_NAMES names{bcm("hip")};
    MAP_NAMES unused;
    // The archive "hip" from SetUp exists here too; "cdfi" is what selects the SQLite file in
    // place of it.
    std::optional<ATOM_DATABASE_ACCESSOR> accessor =
        initialize_serial_data(&m_wrapper, names, unused, true, "cdfi", std::nullopt);
    ASSERT_TRUE(accessor.has_value());
    translate(config, m_chip.get(), *accessor, {});
    // From the row for -4: "101" widened to 5 bits. The second atom's "111" would have read
    // "00111".
    EXPECT_EQ(cell().get_bitvec(bcm("cw")).to_string(), "00101");
    EXPECT_EQ(cell().get_symbol(bcm("cmode")), bcm("off"));
}

// The Part's failures: internal errors for a configuration without netlist
// or an accessor without database, exceptions for a value of the wrong kind
// and an unused setting with an empty path; what was set before stays.
TEST_F(U2b2GenericTranslate, BadInputFailsTheCall) {
    U2B2_CONFIG* config = make_lab_config();
    config->add_atom(m_used->get_id());
    ATOM_DATABASE_ACCESSOR accessor = load({bcm("hip")});
    // A default-constructed accessor has no database, which translate must report before it
    // touches the chip.
    ATOM_DATABASE_ACCESSOR empty;
    MSG_EXPECT_INTERNAL_ERROR_IN(translate(config, m_chip.get(), empty, {}), "U2B2_GENERIC",
                                 "Must initialize ATOM_DATABASE first, call U2B2_GENERIC::initialize_serial_data().",
                                 UNIT);
    config->set_netlist_bridge(nullptr);
    MSG_EXPECT_INTERNAL_ERROR_IN(translate(config, m_chip.get(), accessor, {}), "U2B2_GENERIC", "bridge != nullptr",
                                 UNIT);

    // A plain function pointer is enough because the lambdas capture nothing; each damages the map
    // passed to it.
    struct CASE {
        const char* name;
        void (*damage)(DATABASE_IMPL_IOSS&);
    };
    const CASE cases[] = {
        {"a vector for a custom attribute",
         [](DATABASE_IMPL_IOSS& db) {
             db.m_attributes[bcm("lab")]["X0Y2Z1"][param("PM_RX_EQ_BW_SEL")]["F"] = setting("", "mode", "1");
         }},
        {"a symbol for a direct attribute",
         [](DATABASE_IMPL_IOSS& db) {
             db.m_attributes[bcm("lab")]["X0Y2Z1"][param("PM_RX_P1201")]["True"] = symbol_setting("", "w8", "x");
         }},
        {"an unused vector for a custom attribute",
         [](DATABASE_IMPL_IOSS& db) { db.m_unused_attributes[bcm("lab")]["X0"] = {setting("cell", "cmode", "1")}; }},
        {"an unused setting with an empty path",
         [](DATABASE_IMPL_IOSS& db) { db.m_unused_attributes[bcm("lab")]["X7"] = {setting("", "w8", "1")}; }},
        {"an unused setting without value",
         [](DATABASE_IMPL_IOSS& db) { db.m_unused_attributes[bcm("lab")]["X7"] = {setting("/", "w8")}; }},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Each case works on its own copy, so damage does not add up and m_db stays intact.
        DATABASE_IMPL_IOSS db = m_db;
        cases[i].damage(db);
        write_map("bad", &db);
        // The atom type is pointed at the damaged map; otherwise the atom would still be looked up
        // under "hip".
        U2B2_NETLIST::set_atom_type_map_name(CDB_ATOM_HD_ZOLPE3_HIP_ENUM, bcm("bad"));
        ATOM_DATABASE_ACCESSOR bad = load({bcm("bad")});
        // A fresh chip per case is needed because attributes already set are never overwritten:
        // values left from an earlier case would change what the next one does.
        DBCM_CHIP chip(m_device.get());
        config->set_netlist_bridge(&m_abstraction);
        // The expected failure is chosen by index, so the order of the array and these labels must
        // change together.
        switch (i) {
            case 0:
            case 1:
            case 2:
                EXPECT_THROW(translate(config, &chip, bad, {bcm("bad")}), std::bad_variant_access);
                break;
            case 3:
                EXPECT_THROW(translate(config, &chip, bad, {bcm("bad")}), std::out_of_range);
                break;
            default:
                MSG_EXPECT_INTERNAL_ERROR_IN(translate(config, &chip, bad, {bcm("bad")}), "U2B2_GENERIC",
                                             "this->is_initialized()", UNIT);
        }
        // The first case fails on the very parameter that would set "mode", so there is nothing to
        // keep. In the others "mode" was set before the bad entry was reached, and a failing call
        // does not roll it back.
        if (i != 0) {
            EXPECT_EQ(chip.get_instance(m_lab_id).get_symbol(bcm("mode")), bcm("fast"));
        }
    }
}

// The solver's failure text is the internal error; with solving off the two
// dumps are written and equal.
TEST_F(U2b2GenericDriver, ConstraintsSolveOrFailWithTheSolversText) {
    U2B2_CONFIG* config = make_lab_config();
    lab().set_symbol(bcm("mode"), bcm("fast"));
    // With the solver succeeding, this run must simply return without an error.
    run_constra(config, m_chip.get());
    DBCM_CONSTRA_SOLVER::script_failure("no legal setting of mode");
    MSG_EXPECT_INTERNAL_ERROR_IN(run_constra(config, m_chip.get()), "U2B2_GENERIC", "no legal setting of mode", UNIT);

    cfg_set_value("u2b2_generic_debug", "on");
    cfg_set_value("disable_solving_constra", "on");
    run_constra(config, m_chip.get());
    const auto read = [](const char* name) {
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string pre = read("X1Y1.pre_constra.attr.dump");
    // A dump that can't be opened reads as empty text. This check therefore also keeps the
    // comparison below from passing on two missing files.
    EXPECT_NE(pre.find("mode = fast"), std::string::npos) << pre;
    EXPECT_EQ(pre, read("X1Y1.post_constra.attr.dump"));
}

// An owning netlist answers by its id map; a plain list is walked, into the
// netlists below blackboxes; an id of no atom is the internal error.
TEST_F(U2b2GenericDriver, AtomsAreFoundByIdInEitherKindOfNetlist) {
    const TEST_ATOM* a = add_atom(0, 2, 100);
    const TEST_ATOM* b = add_atom(1, 2, 100);
    EXPECT_EQ(detail::get_atom_by_id(&m_atoms, b->get_id()), b);
    CDB_ATOM_NETLIST list;
    // m_atoms holds these atoms already, so the second list must not own them, or they would be
    // deleted twice. Not owning its nodes is also what makes the lookup walk the list.
    list.set_own_all_nodes(false);
    list.add_node(const_cast<TEST_ATOM*>(a), true);
    EXPECT_EQ(detail::get_atom_by_id(&list, a->get_id()), a);
    // The atom exists, but only in m_atoms, so the walk over this list reaches its end without a
    // match.
    MSG_EXPECT_INTERNAL_ERROR_IN(detail::get_atom_by_id(&list, b->get_id()), "U2B2_GENERIC",
                                 "it != netlist->end_node_list()", UNIT);
}

}  // namespace
