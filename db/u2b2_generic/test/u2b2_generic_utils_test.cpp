/*
 * Checks the path, text, block-path, coordinate and dynamic-parameter helpers of U2B2_GENERIC,
 * mostly with tables of cases. Failures are expected as internal errors identified by module,
 * message text and source unit. The configuration manager, the current device and the parameter
 * store outlive a single test, so tests that change them remove or restore what they set. The
 * parameter tests store values under an atom's pointer and read them back through a definition,
 * whose name selects the parameter and whose kind selects the conversion.
 */
#include "db/u2b2_generic/u2b2_generic_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "db/cdb_atom/cdb_atom_visitor.h"
#include "db/place_db/test/place_db_test_fixture.h"
#include "platform/cga/cga_interface.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_debug.h"

namespace {

using namespace U2B2_GENERIC;

// Turns a path into plain strings to compare with literals. The namespace is checked here because
// the strings alone would not show a symbol made in the wrong one.
std::vector<std::string> names(const KSYM_PATH& path) {
    std::vector<std::string> out;
    for (KSYM s : path.m_elements) {
        EXPECT_EQ(s.get_namespace(), KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>::get_namespace_symbol());
        out.emplace_back(s.cname());
    }
    return out;
}

// Every separator splits and empty pieces stay.
TEST(U2b2GenericUtils, ReadPathKeepsEmptyPieces) {
    struct CASE {
        const char* text;
        const char* separators;
        std::vector<std::string> expected;
    };
    // The separators argument is a set of characters: with "/." the text "a.b/c" splits at both,
    // while with "/" alone "a.b" stays whole. Empty text gives one empty piece, not an empty path.
    const CASE cases[] = {
        {"a/b/c", "/", {"a", "b", "c"}}, {"/a", "/", {"", "a"}}, {"", "/", {""}},
        {"a//b", "/", {"a", "", "b"}},   {"a/", "/", {"a", ""}}, {"a.b/c", "/.", {"a", "b", "c"}},
        {"a.b", "/", {"a.b"}},
    };
    for (const CASE& c : cases) EXPECT_EQ(names(UTILS::read_path(c.text, c.separators)), c.expected) << c.text;
}

// The target's type picks the conversion, so the same text is read once as a number and once as a
// flag.
TEST(U2b2GenericUtils, ColumnTextsConvertToTheirElements) {
    struct CASE {
        const char* text;
        unsigned number;
        bool flag;
    };
    // A number may follow leading spaces and ends at the first character that is no digit, so "
    // 7x" gives 7 and "x7" gives 0. Signs are not accepted, and 4294967296, one more than 32 bits
    // hold, gives 0 and not the largest value. The flag is true for the exact text "true";
    // capitals or a trailing space make it false.
    const CASE cases[] = {
        {"12", 12, false},  {"  7x", 7, false}, {"x7", 0, false},         {"", 0, false},
        {"-3", 0, false},   {"+3", 0, false},   {"4294967296", 0, false}, {"true", 0, true},
        {"TRUE", 0, false}, {"1", 1, false},    {"true ", 0, false},
    };
    const UTILS::CONVERT_FROM_STRING from;
    for (const CASE& c : cases) {
        // Both targets start with a value other than the expected one, so a conversion that leaves
        // its target untouched fails too.
        unsigned number = 99;
        bool flag = !c.flag;
        from(c.text, number);
        from(c.text, flag);
        EXPECT_EQ(number, c.number) << '"' << c.text << '"';
        EXPECT_EQ(flag, c.flag) << '"' << c.text << '"';
    }
    // A symbol is made in the namespace of its target, here a different one from that of the path
    // elements above.
    KSYM_SCOPED_SYMBOL<REGISTER_NAMESPACE> reg;
    from("r0", reg);
    EXPECT_STREQ(reg.cname(), "r0");
    EXPECT_EQ(UTILS::CONVERT_TO_STRING()(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>("lab")), "lab");
    EXPECT_EQ(to_upper("lab_cell9"), "LAB_CELL9");
}

}  // namespace

namespace {

using namespace U2B2_GENERIC;

// Adds the removal of the configuration manager, before and after each test, to the fixture that
// provides a placed device.
class U2b2GenericUtilsPlaced : public place_db_test::PlaceDbTest {
  protected:
    // Configurations register with the process's manager and leave it
    // behind (U2B2_CONFIG makes it): these tests start without one.
    void SetUp() override {
        U2B2_CFG_DB_MANAGER::destroy_instance();
        set_up(DYGR_DIE_PARAMS(), 10);
    }
    void TearDown() override {
        // The manager goes before the base fixture's teardown, the reverse of the order in which a
        // test gets the device and then makes the manager.
        U2B2_CFG_DB_MANAGER::destroy_instance();
        PlaceDbTest::TearDown();
    }
};

// The path names the contained blocks from the outermost down to the atom's
// own; the uncontained outermost block is left out.
TEST(U2b2GenericBlcPath, NamesTheContainedBlocksOutermostFirst) {
    // A plain test that builds its own device: the first check needs the state before the device
    // exists, and the blocks need special die parameters.
    DYGR_DIE_PARAMS params;
    params.m_place_hierarchy = true;  // tile blocks at z 2 hold the logic cells
    // Gives three nested levels at (1, 1): the tile block at z 2 holds this block at z 3, which
    // holds its sub-block at z 4.
    DYGR_COMPOSITE_BLOCK ram;
    ram.m_x = 1;
    ram.m_y = 1;
    ram.m_z = 3;
    ram.m_sub_blocks = 1;  // at z 4
    ram.m_in_tile_block = true;
    params.m_composite_blocks.push_back(ram);
    U2B2_CFG_DB_MANAGER::destroy_instance();  // one an earlier test's configuration left behind
    // Device and manager are both absent here, and the error names the hierarchy, so that is
    // looked at first. Once the device exists, the same call gets as far as the missing manager.
    // The manager must therefore not be created before both checks are done.
    MSG_EXPECT_INTERNAL_ERROR_IN(UTILS::get_blc_instance_path(0), "U2B2_GENERIC", "hierarchy_info",
                                 "db/u2b2_generic/u2b2_generic_utils");
    DYGR_SCOPED_DEVICE device(params);
    MSG_EXPECT_INTERNAL_ERROR_IN(UTILS::get_blc_instance_path(0), "U2B2_GENERIC", "db_manager",
                                 "db/u2b2_generic/u2b2_generic_utils");
    DYGR_PLACE_INFO* place = device.get_die().get_place_info();
    place->set_subblock_instance_name(place->get_block_id(1, 1, 2), "a");
    place->set_subblock_instance_name(place->get_block_id(1, 1, 3), "b");
    place->set_subblock_instance_name(place->get_block_id(1, 1, 4), "c");
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    struct CASE {
        U2B2_COORD location;
        const char* path;
    };
    // From z 4 the parents are b and then a; a is outermost and is dropped, which leaves "b/c".
    // For a itself nothing is left, and the result is the word NONE, not an empty string. The
    // place text leaves out the fourth coordinate.
    const CASE cases[] = {
        {U2B2_COORD(1, 1, 4, 0), "b/c"},     // c in b in the tile block a
        {U2B2_COORD(1, 1, 3, 0), "b"},       // b in a
        {U2B2_COORD(1, 1, 2, 0), "NONE"},    // a has no parent
        {U2B2_COORD(0, 2, 1, 0), "X0Y2Z1"},  // a logic cell by its place text
    };
    for (const CASE& c : cases) {
        // Atom 0 is moved from case to case, so the path has to follow the location the manager
        // holds at the time of the call.
        mgr->set_location(0, c.location);
        EXPECT_EQ(UTILS::get_blc_instance_path(0), c.path) << c.path;
    }
    U2B2_CFG_DB_MANAGER::destroy_instance();
}

// Relative coordinates are the stored ones less the holding block's origin;
// a block origin read through a gid mapping shows the difference.
TEST_F(U2b2GenericUtilsPlaced, AtomCoordinatesAreRelativeToTheirBlock) {
    // Relies on SetUp having removed the manager, so it has to come before the manager is created
    // below.
    MSG_EXPECT_INTERNAL_ERROR_IN(UTILS::get_atom_rel_coords(1), "U2B2_GENERIC", "mgr",
                                 "db/u2b2_generic/u2b2_generic_utils");
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    mgr->set_location(1, U2B2_COORD(2, 3, 1, 1));
    // Without a mapping the cell is its own origin, so x, y and z become 0. The fourth coordinate
    // is not taken relative to anything and stays 1.
    EXPECT_EQ(UTILS::get_atom_rel_coords(1), U2B2_COORD(0, 0, 0, 1));
    // The origin is now read as (0, 1, 0), so (2, 3, 1) becomes (2 - 0, 3 - 1, 1 - 0) = (2, 2, 1),
    // and the fourth coordinate is again kept.
    m_device->get_die().get_place_info()->set_gid_mapping(lcell(2, 3, 1), lcell(0, 1, 0));
    EXPECT_EQ(UTILS::get_atom_rel_coords(1), U2B2_COORD(2, 2, 1, 1));
    EXPECT_EQ(UTILS::to_kgl_coord(U2B2_COORD(2, 2, 1, 1)), (KGL::BASIC_COORD<3, int>{{2, 2, 1}}));

    const DEV_DEVICE_ENUM device = m_device->get_device()->get_basic_info()->get_device_enum();
    // The helper reports the base device of the part, which need not be the part's own enum value.
    EXPECT_EQ(UTILS::get_device_enum(), DEV_PART_MANAGER().get_base_device_of(device));
    // The current device is shared by the process, so it is taken away for this one check and put
    // back straight after.
    DMGR_UTILITY::set_current_device(nullptr);
    MSG_EXPECT_INTERNAL_ERROR_IN(UTILS::get_device_enum(), "U2B2_GENERIC", "device != DEV_DEVICE_INVALID",
                                 "db/u2b2_generic/u2b2_generic_utils");
    DMGR_UTILITY::set_current_device(m_device->get_device());
}

}  // namespace

namespace {

using namespace DYNAMIC_PARAM_UTILS;
using CGA_SYMBOL = KSYM_SCOPED_SYMBOL<CGA_PARAM_NAMESPACE>;

// A dynamic atom with no ports, whose parameters live in the built-in store.
class TEST_DYNAMIC_ATOM final : public CDB_ATOM_DYNAMIC {
  public:
    TEST_DYNAMIC_ATOM() : CDB_ATOM_DYNAMIC(0, 0) {}
    // Values are stored under the atom's pointer. The atoms here live on the stack, where a later
    // one can get the same address and would then find the values of an earlier one.
    ~TEST_DYNAMIC_ATOM() override { cga_parameter_store().erase_atom(this); }
    void serialize(PDB_SEGMENT&) override {}
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return nullptr; }
    const void* pdb_this_ptr() const override { return this; }
    // The copy comes from the heap whatever segment is passed, and starts with a null definition,
    // not with this atom's.
    void clone_node(MEM_SEGMENT*, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE) override {
        *result = new TEST_DYNAMIC_ATOM();
    }
    // There are no ports to ask about, so the port queries give fixed answers that exist to make
    // the class concrete.
    bool is_active_high(DB_INPUT_PORT_TYPE) const override { return true; }
    bool has_tie_off_vcc(DB_INPUT_PORT_TYPE) const override { return false; }
    bool has_tie_off_gnd(DB_INPUT_PORT_TYPE) const override { return false; }
    bool has_programmable_invert(DB_INPUT_PORT_TYPE) const override { return false; }
    bool floats_high(DB_INPUT_PORT_TYPE) const override { return false; }
    bool float_has_programmable_invert(DB_INPUT_PORT_TYPE) const override { return false; }
    bool is_observable(DB_OUTPUT_PORT_TYPE) const override { return false; }
    CDB_ATOM_TYPE get_atom_type() const override { return CDB_ATOM_HD_ZOLPE3_HIP_ENUM; }
    CDB_ATOM_BASIC_TYPE get_basic_type() const override { return CDB_ATOM_BASIC_DYNAMIC_ENUM; }
    CDB_ATOM_OTERM* get_preferred_oterm() override { return nullptr; }
    void accept_visitor(CDB_ATOM_VISITOR* visitor) override { visitor->default_visit(this); }
    const ATOM_BITS& get_legal_bits() const override { return m_bits; }

    const CDB_ATOM_DEFINITION* get_atom_definition() const override { return m_definition; }
    // Not owned. It stays null until a test points it at its own definition, which then has to
    // live as long as the atom is read.
    const CDB_ATOM_DEFINITION* m_definition = nullptr;

  private:
    ATOM_BITS m_bits;
};

// The name serves both as the definition's name and as its CGA symbol. The kind is a plain int so
// that values outside the seven known kinds can be passed as well.
CDB_ATOM_DEFINITION_PARAM definition(const char* name, int kind) {
    return CDB_ATOM_DEFINITION_PARAM(name, kind, CDB_ATOM_DEFINITION_PARAM_DATA(CGA_SYMBOL(name)));
}

TEST(U2b2GenericDynamicParams, DefinitionsClassifyByKindAndOthersAreNoParameter) {
    // The result is a variant and has no empty state, so "no parameter" is the first alternative
    // with a null m_param. Index 0 alone does not tell it apart from a Boolean, which uses the
    // same alternative.
    EXPECT_EQ(cast_dynamic_atom_param(nullptr).index(), 0u);
    EXPECT_EQ(std::get<0>(cast_dynamic_atom_param(nullptr)).m_param, nullptr);
    // Data kind -> alternative: enum, Boolean, unsigned, signed, bit vector, time, text.
    const std::size_t alternative[] = {4, 0, 1, 2, 3, 6, 5};
    // The kind is the index into the table: kind 0, an enum, must give alternative 4, and kind 1,
    // a Boolean, alternative 0.
    for (int kind = 0; kind < 7; ++kind) {
        const CDB_ATOM_DEFINITION_PARAM def = definition("PM_RX_P1201", kind);
        const DYNAMIC_PARAM cast = cast_dynamic_atom_param(&def);
        EXPECT_EQ(cast.index(), alternative[kind]) << kind;
        // The alternative keeps a pointer to the definition that was passed in, so the definition
        // has to outlive the cast result.
        EXPECT_EQ(std::visit([](auto p) { return p.m_param; }, cast), &def);
    }
    // Kind 7 is the first value past the known ones and ends like a null definition.
    const CDB_ATOM_DEFINITION_PARAM odd = definition("PM_RX_P1201", 7);
    EXPECT_EQ(std::get<0>(cast_dynamic_atom_param(&odd)).m_param, nullptr);
}

// Each kind's value as a vector of the target width.
TEST(U2b2GenericDynamicParams, ValuesBecomeVectorsOfTheTargetWidth) {
    TEST_DYNAMIC_ATOM atom;
    ASSERT_EQ(static_cast<const CDB_ATOM_NODE&>(atom).cast_to_dynamic(), &atom);
    CGA_PARAMETER_STORE& store = cga_parameter_store();
    store.set_uint_data(&atom, CGA_UINT_PM_SD_SD_OUTPUT_OFF, 18);
    store.set_bool_data(&atom, CGA_BOOL_PM_RX_P1201, true);
    KTL_BOOL_VECTOR bits;
    bits = "1011";
    store.set_bitvec_data(&atom, CGA_BITVEC_HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS, bits);
    store.set_int_data(&atom, CGA_INT_PM_RX_P1202, 5);

    struct CASE {
        const char* name;
        int kind;
        std::uint64_t width;
        std::string expected;
    };
    // The text shows the highest bit first. 18 is 10010, so width 4 keeps the low bits 0010 and
    // width 40 puts 35 zeros in front. In the same way 1011 becomes 11 in two bits and 001011 in
    // six.
    const CASE cases[] = {
        {"PM_SD_SD_OUTPUT_OFF", CDB_ATOM_DEFINITION_PARAM::UINT, 4, "0010"},
        {"PM_SD_SD_OUTPUT_OFF", CDB_ATOM_DEFINITION_PARAM::UINT, 40, std::string(35, '0') + "10010"},
        {"PM_RX_P1202", CDB_ATOM_DEFINITION_PARAM::INT, 3, "101"},
        {"PM_RX_P1201", CDB_ATOM_DEFINITION_PARAM::BOOL, 8, "00000000"},
        {"HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS", CDB_ATOM_DEFINITION_PARAM::BITVEC, 2, "11"},
        {"HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS", CDB_ATOM_DEFINITION_PARAM::BITVEC, 6, "001011"},
    };
    for (const CASE& c : cases) {
        const CDB_ATOM_DEFINITION_PARAM def = definition(c.name, c.kind);
        // The visitor carries the atom and the width, while the alternative held by the cast
        // result decides which conversion runs.
        const KTL_BOOL_VECTOR v =
            std::visit(ATOM_PARAM_VALUE_AS_BOOL_VECTOR{&atom, c.width}, cast_dynamic_atom_param(&def));
        EXPECT_EQ(v.to_string(), c.expected) << c.name << " in " << c.width;
    }

    // The PLL's times in picoseconds become frequencies; another time keeps its number.
    struct TIME_CASE {
        const char* name;
        CGA_TIME_DATA_ENUM parameter;
        BIG_TIME value;
        unsigned number;
    };
    // A PLL period of 1000 ps gives 10^12 / 1000 = 1000000000 Hz, which still fits in 32 bits. A
    // period of zero has no frequency and gives 0. The data rate is not one of the PLL's times, so
    // its 1000 stays 1000.
    const TIME_CASE times[] = {
        {"TIME_IOPLL_VCO", CGA_TIME_IOPLL_VCO, BIG_TIME(1000), 1000000000u},
        {"TIME_IOPLL_VCO", CGA_TIME_IOPLL_VCO, BIG_TIME(0), 0u},
        {"TIME_IOPLL_OUTCLK8", CGA_TIME_IOPLL_OUTCLK8, BIG_TIME(1, 3), 1000000000u},  // 1 ns
        {"PM_RX_DATARATE", CGA_TIME_PM_RX_DATARATE, BIG_TIME(1000), 1000u},
    };
    for (const TIME_CASE& t : times) {
        // The first two rows use the same parameter, so the value has to be stored anew just
        // before each read.
        store.set_time_data(&atom, t.parameter, t.value);
        const CDB_ATOM_DEFINITION_PARAM def = definition(t.name, CDB_ATOM_DEFINITION_PARAM::TIME);
        KTL_BOOL_VECTOR expected(32);
        expected.copy_from_uint(t.number, 32, 0);
        EXPECT_EQ(std::visit(ATOM_PARAM_VALUE_AS_BOOL_VECTOR{&atom, 32}, cast_dynamic_atom_param(&def)).to_string(),
                  expected.to_string())
            << t.name;
    }

    // Replaces the 5 stored above. A negative number is refused with an internal error and is not
    // cut down to the target width.
    store.set_int_data(&atom, CGA_INT_PM_RX_P1202, -1);
    const CDB_ATOM_DEFINITION_PARAM negative = definition("PM_RX_P1202", CDB_ATOM_DEFINITION_PARAM::INT);
    MSG_EXPECT_INTERNAL_ERROR_IN(
        std::visit(ATOM_PARAM_VALUE_AS_BOOL_VECTOR{&atom, 3}, cast_dynamic_atom_param(&negative)), "U2B2_GENERIC",
        "value >= 0", "db/u2b2_generic/u2b2_generic_utils");
    // A vector of width 0 has size 0, so start index 0 is not below its size. The check that fires
    // is the vector's own, hence the module KTL.
    const CDB_ATOM_DEFINITION_PARAM uint = definition("PM_SD_SD_OUTPUT_OFF", CDB_ATOM_DEFINITION_PARAM::UINT);
    MSG_EXPECT_INTERNAL_ERROR_IN(std::visit(ATOM_PARAM_VALUE_AS_BOOL_VECTOR{&atom, 0}, cast_dynamic_atom_param(&uint)),
                                 "KTL", "num_bits <= BIT_STORE_SIZE && start_idx < size()", "ktl/ktl_bool_vector");
}

// One line per parameter of the definition, in its order; text parameters
// and kinds outside the seven are left out.
TEST(U2b2GenericDynamicParams, DebugDumpWritesEveryParameterButTexts) {
    TEST_DYNAMIC_ATOM atom;
    CGA_PARAMETER_STORE& store = cga_parameter_store();
    store.set_uint_data(&atom, CGA_UINT_PM_SD_SD_OUTPUT_OFF, 18);
    store.set_bool_data(&atom, CGA_BOOL_PM_RX_P1201, true);
    // A negative value is fine here: the dump prints the sign, unlike the conversion to a vector.
    store.set_int_data(&atom, CGA_INT_PM_RX_P1202, -4);
    store.set_time_data(&atom, CGA_TIME_PM_RX_DATARATE, BIG_TIME(1000));
    KTL_BOOL_VECTOR bits;
    bits = "1011";
    store.set_bitvec_data(&atom, CGA_BITVEC_HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS, bits);
    CDB_ATOM_DEFINITION def;
    def.add_param_definition(definition("PM_SD_SD_OUTPUT_OFF", CDB_ATOM_DEFINITION_PARAM::UINT));
    def.add_param_definition(definition("PM_RX_P1201", CDB_ATOM_DEFINITION_PARAM::BOOL));
    def.add_param_definition(definition("PM_RX_P1202", CDB_ATOM_DEFINITION_PARAM::INT));
    // The same name is listed under three kinds. It must give one line, for the Boolean entry, and
    // none for this text or for kind 9 below.
    def.add_param_definition(definition("PM_RX_P1201", CDB_ATOM_DEFINITION_PARAM::STRING));
    def.add_param_definition(definition("PM_RX_DATARATE", CDB_ATOM_DEFINITION_PARAM::TIME));
    def.add_param_definition(definition("HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS", CDB_ATOM_DEFINITION_PARAM::BITVEC));
    def.add_param_definition(definition("PM_RX_P1201", 9));
    atom.m_definition = &def;

    // The dump writes its lines at debug level 2, so the level is raised before the call, and the
    // capture is emptied so that older lines do not count.
    cfg_set_value("msg_debug_level_U2B2_GENERIC", "2");
    msg_debug_capture_clear();
    debug_dump_atom(&atom);
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        // Lines of other modules may be captured as well and are left out of the comparison.
        if (line.module_tag == "U2B2_GENERIC") lines.push_back(line.text);
    }
    cfg_clear_value("msg_debug_level_U2B2_GENERIC");
    // Five lines for seven parameters. The bit vector appears at its stored width, since no target
    // width is involved.
    const std::vector<std::string> expected = {
        "PM_SD_SD_OUTPUT_OFF : 18",
        "PM_RX_P1201 : True",
        "PM_RX_P1202 : -4",
        "PM_RX_DATARATE : " + BIG_TIME(1000).to_raw_string(),
        "HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS : 1011",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
