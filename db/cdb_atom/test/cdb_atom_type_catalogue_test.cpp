// The atom-type catalogue: table defaults, whole-family lists, the atom
// definitions that take precedence, and the device the definitions are asked with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_type_catalogue.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/msg/msg_debug.h"

namespace {

using TYPES = std::vector<int>;

constexpr int NONE = CDB_ATOM_MAX_ENUM;
constexpr DEV_PART_ENUM PART_1 = DEV_PART_SYN_J300_C1;

DEV_FAMILY_ENUM family(int value) { return static_cast<DEV_FAMILY_ENUM>(value); }
CDB_ATOM_BASIC_TYPE basic(int value) { return static_cast<CDB_ATOM_BASIC_TYPE>(value); }

int lookup(int f, int b, bool skip = false) { return cdb_get_atom_type(family(f), basic(b), skip); }

TYPES all_types(int f) {
    TYPES result;
    for (CDB_ATOM_TYPE t : cdb_get_all_atom_types(family(f))) result.push_back(t);
    return result;
}

// Debug output of this library at level 2, captured; every registration of
// a pure dynamic type made by a test is undone at its end.
class CdbAtomTypeCatalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        cfg_set_value("msg_debug_level_CDB_ATOM", "2");
        msg_debug_capture_clear();
    }
    void TearDown() override {
        for (const auto& [f, part] : m_registered) {
            CDB_ATOM_DEFINITIONS::remove_family_support(dynamic_type(), f, part);
        }
        DMGR_UTILITY::set_current_device(nullptr);
        cfg_clear_value("msg_debug_level_CDB_ATOM");
    }

    // The device tables' one pure dynamic type (basic type 202).
    static KSYM dynamic_type() { return dsym_enum_to_symbol(CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM); }

    void support_dynamic_type(int f, DEV_PART_ENUM part = DEV_PART_INVALID) {
        CDB_ATOM_DEFINITIONS::add_family_support(dynamic_type(), family(f), part);
        m_registered.emplace_back(family(f), part);
    }

    // The captured debug lines of this library with `text`.
    static int debug_lines(const std::string& text) {
        int count = 0;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.module_tag == "CDB_ATOM" && line.level == MSG_D_LEVEL_2 && line.text == text) ++count;
        }
        return count;
    }

    std::vector<std::pair<DEV_FAMILY_ENUM, DEV_PART_ENUM>> m_registered;
};

TEST_F(CdbAtomTypeCatalogue, TableDefaults) {
    struct CASE {
        int family, basic, expected;
    };
    const CASE cases[] = {
        {48, 31, 46},
        {28, 31, 73},
        {15, 31, 37},
        {50, 31, 37},  // first of the multi-type lists
        {61, 224, 0},
        {61, 207, NONE},  // family 61 knows one basic type only
        {50, 224, 0},
        {15, 224, NONE},  // the one difference of the wyvernel families
        {48, 207, CDB_ATOM_JADEON_LCELL_COMB_ENUM},
        {28, 207, CDB_ATOM_JADEON_LCELL_COMB_ENUM},
        {15, 207, CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM},
        {15, 218, CDB_ATOM_WYVERNEL_FF_ENUM},
        {48, 0, 105},
        {48, 76, 321},
        {48, 87, 332},
        {48, 265, 288},
        {28, 260, 104},  // range and table ends
        {63, 3, 85},
        {63, 254, 84},
        {63, 4, NONE},
        {15, 268, 32},
        {15, 0, NONE},
        {48, 1, NONE},
        {29, 207, NONE},
        {0, 207, NONE},
        {73, 207, NONE},
        {74, 207, NONE},  // families without a table
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(lookup(c.family, c.basic), c.expected) << "family " << c.family << " basic " << c.basic;
    }
}

TEST_F(CdbAtomTypeCatalogue, BadFamilyLineOnlyForTheMaximumFamily) {
    EXPECT_EQ(lookup(74, 207), NONE);
    EXPECT_EQ(debug_lines("BAD FAMILY"), 1);
    msg_debug_capture_clear();
    EXPECT_EQ(lookup(29, 207), NONE);
    EXPECT_EQ(lookup(73, 207), NONE);
    EXPECT_EQ(debug_lines("BAD FAMILY"), 0);
}

TEST_F(CdbAtomTypeCatalogue, SkippingTheLookupAnswersNoneForEveryFamily) {
    support_dynamic_type(48);
    for (int f : {0, 15, 28, 29, 48, 50, 61, 63, 73}) {
        for (int b : {0, 31, 202, 207, 224, 268}) EXPECT_EQ(lookup(f, b, true), NONE) << f << " " << b;
    }
    EXPECT_EQ(debug_lines("BAD FAMILY"), 0);
    EXPECT_EQ(lookup(74, 207, true), NONE);
    EXPECT_EQ(debug_lines("BAD FAMILY"), 1);
}

TEST_F(CdbAtomTypeCatalogue, WholeFamilies) {
    EXPECT_EQ(all_types(63), (TYPES{85, 80, 82, 81, 83, 84}));
    EXPECT_EQ(all_types(61), (TYPES{0}));

    const TYPES jadeon = all_types(48);
    ASSERT_EQ(jadeon.size(), 217u);
    EXPECT_EQ(TYPES(jadeon.begin(), jadeon.begin() + 6), (TYPES{105, 106, 107, 55, 56, 108}));
    const auto after_118 = std::find(jadeon.begin(), jadeon.end(), 118) + 1;
    ASSERT_LE(after_118 + 6, jadeon.end());
    EXPECT_EQ(TYPES(after_118, after_118 + 6), (TYPES{46, 47, 48, 51, 50, 49}));
    EXPECT_EQ(jadeon.back(), 288);  // basic 265, the last

    EXPECT_EQ(all_types(28).size(), 165u);
    const TYPES wyvernel = all_types(15);
    const TYPES wyvernel_ii = all_types(50);
    EXPECT_EQ(wyvernel.size(), 127u);
    ASSERT_EQ(wyvernel_ii.size(), 128u);
    // Basic 224 -> 0 sits between basic 223 (30) and 227 (29).
    const auto at_30 = std::find(wyvernel_ii.begin(), wyvernel_ii.end(), 30);
    ASSERT_NE(at_30, wyvernel_ii.end());
    EXPECT_EQ(TYPES(at_30, at_30 + 3), (TYPES{30, 0, 29}));
    TYPES without_zero = wyvernel_ii;
    without_zero.erase(without_zero.begin() + (at_30 - wyvernel_ii.begin()) + 1);
    EXPECT_EQ(without_zero, wyvernel);
}

TEST_F(CdbAtomTypeCatalogue, FamilyWithoutTableIsAnInternalError) {
    for (int f : {29, 0, 73, 74}) {
        try {
            cdb_get_all_atom_types(family(f));
            ADD_FAILURE() << "no internal error for family " << f;
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            EXPECT_EQ(e.get_condition_text(), "Unsupported family " + std::to_string(f));
            EXPECT_EQ(e.get_module_tag(), "CDB_ATOM");
            EXPECT_EQ(e.get_source_unit(), "h/cdb_atom_sys_auto");
        }
    }
}

TEST_F(CdbAtomTypeCatalogue, DefinitionAnswersWinOverTheTables) {
    support_dynamic_type(48);
    support_dynamic_type(29);
    support_dynamic_type(74);
    EXPECT_EQ(lookup(48, 202), CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM);  // the table says 42
    EXPECT_EQ(lookup(29, 202), CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM);  // no table at all
    EXPECT_EQ(lookup(74, 202), CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM);
    EXPECT_EQ(debug_lines("BAD FAMILY"), 0);
    // Other basic types and families keep their table answers.
    EXPECT_EQ(lookup(48, 207), CDB_ATOM_JADEON_LCELL_COMB_ENUM);
    EXPECT_EQ(lookup(28, 202), 72);
}

TEST_F(CdbAtomTypeCatalogue, SupportedDynamicTypesReplaceOrAddGroups) {
    const TYPES before = all_types(48);
    support_dynamic_type(48);
    support_dynamic_type(63);

    // Basic 202 had [42]: the whole group is replaced, in place.
    TYPES expected = before;
    std::replace(expected.begin(), expected.end(), 42, static_cast<int>(CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM));
    EXPECT_EQ(all_types(48), expected);
    // Basic 202 is new to family 63: a group of its own between basic 15 and 206.
    EXPECT_EQ(all_types(63), (TYPES{85, 80, CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM, 82, 81, 83, 84}));
    // Families without the registration are untouched.
    EXPECT_EQ(all_types(28).size(), 165u);
}

TEST_F(CdbAtomTypeCatalogue, DefinitionsAreAskedWithThePartOfTheCurrentDevice) {
    support_dynamic_type(48, PART_1);

    // No device: "Invalid device", and the definitions are asked for no part.
    EXPECT_EQ(lookup(48, 202), 42);
    EXPECT_EQ(debug_lines("Invalid device"), 1);
    const TYPES without_part = all_types(48);
    EXPECT_EQ(std::count(without_part.begin(), without_part.end(), 42), 1);

    // A device without basic information: still no part.
    const DEV_DEVICE bare(nullptr);
    DMGR_UTILITY::set_current_device(&bare);
    EXPECT_EQ(lookup(48, 202), 42);

    // A device of part 1.
    const DEV_BASIC_INFO info(DEV_DEVICE_SYN_J300, PART_1);
    const DEV_DEVICE device(&info);
    DMGR_UTILITY::set_current_device(&device);
    msg_debug_capture_clear();
    EXPECT_EQ(lookup(48, 202), CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM);
    EXPECT_EQ(debug_lines("Invalid device"), 0);
    const TYPES with_part = all_types(48);
    EXPECT_EQ(std::count(with_part.begin(), with_part.end(), 42), 0);
    EXPECT_EQ(std::count(with_part.begin(), with_part.end(), CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM), 1);

    // Device value 0 is no device, but its part is used.
    const DEV_BASIC_INFO no_device(DEV_DEVICE_INVALID, PART_1);
    const DEV_DEVICE invalid(&no_device);
    DMGR_UTILITY::set_current_device(&invalid);
    EXPECT_EQ(lookup(48, 202), CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM);
    EXPECT_EQ(debug_lines("Invalid device"), 1);
}

}  // namespace
