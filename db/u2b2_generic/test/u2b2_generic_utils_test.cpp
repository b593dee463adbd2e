#include "db/u2b2_generic/u2b2_generic_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/place_db/test/place_db_test_fixture.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace U2B2_GENERIC;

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
    const CASE cases[] = {
        {"a/b/c", "/", {"a", "b", "c"}}, {"/a", "/", {"", "a"}}, {"", "/", {""}},
        {"a//b", "/", {"a", "", "b"}},   {"a/", "/", {"a", ""}}, {"a.b/c", "/.", {"a", "b", "c"}},
        {"a.b", "/", {"a.b"}},
    };
    for (const CASE& c : cases) EXPECT_EQ(names(UTILS::read_path(c.text, c.separators)), c.expected) << c.text;
}

TEST(U2b2GenericUtils, ColumnTextsConvertToTheirElements) {
    struct CASE {
        const char* text;
        unsigned number;
        bool flag;
    };
    const CASE cases[] = {
        {"12", 12, false},  {"  7x", 7, false}, {"x7", 0, false},         {"", 0, false},
        {"-3", 0, false},   {"+3", 0, false},   {"4294967296", 0, false}, {"true", 0, true},
        {"TRUE", 0, false}, {"1", 1, false},    {"true ", 0, false},
    };
    const UTILS::CONVERT_FROM_STRING from;
    for (const CASE& c : cases) {
        unsigned number = 99;
        bool flag = !c.flag;
        from(c.text, number);
        from(c.text, flag);
        EXPECT_EQ(number, c.number) << '"' << c.text << '"';
        EXPECT_EQ(flag, c.flag) << '"' << c.text << '"';
    }
    KSYM_SCOPED_SYMBOL<REGISTER_NAMESPACE> reg;
    from("r0", reg);
    EXPECT_STREQ(reg.cname(), "r0");
    EXPECT_EQ(UTILS::CONVERT_TO_STRING()(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>("lab")), "lab");
    EXPECT_EQ(to_upper("lab_cell9"), "LAB_CELL9");
}

}  // namespace

namespace {

using namespace U2B2_GENERIC;

class U2b2GenericUtilsPlaced : public place_db_test::PlaceDbTest {
  protected:
    void SetUp() override { set_up(DYGR_DIE_PARAMS(), 10); }
    void TearDown() override {
        U2B2_CFG_DB_MANAGER::destroy_instance();
        PlaceDbTest::TearDown();
    }
};

// Relative coordinates are the stored ones less the holding block's origin;
// a block origin read through a gid mapping shows the difference.
TEST_F(U2b2GenericUtilsPlaced, AtomCoordinatesAreRelativeToTheirBlock) {
    MSG_EXPECT_INTERNAL_ERROR_IN(UTILS::get_atom_rel_coords(1), "U2B2_GENERIC", "mgr",
                                 "db/u2b2_generic/u2b2_generic_utils");
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    mgr->set_location(1, U2B2_COORD(2, 3, 1, 1));
    EXPECT_EQ(UTILS::get_atom_rel_coords(1), U2B2_COORD(0, 0, 0, 1));
    m_device->get_die().get_place_info()->set_gid_mapping(lcell(2, 3, 1), lcell(0, 1, 0));
    EXPECT_EQ(UTILS::get_atom_rel_coords(1), U2B2_COORD(2, 2, 1, 1));
    EXPECT_EQ(UTILS::to_kgl_coord(U2B2_COORD(2, 2, 1, 1)), (KGL::BASIC_COORD<3, int>{{2, 2, 1}}));

    const DEV_DEVICE_ENUM device = m_device->get_device()->get_basic_info()->get_device_enum();
    EXPECT_EQ(UTILS::get_device_enum(), DEV_PART_MANAGER().get_base_device_of(device));
    DMGR_UTILITY::set_current_device(nullptr);
    MSG_EXPECT_INTERNAL_ERROR_IN(UTILS::get_device_enum(), "U2B2_GENERIC", "device != DEV_DEVICE_INVALID",
                                 "db/u2b2_generic/u2b2_generic_utils");
    DMGR_UTILITY::set_current_device(m_device->get_device());
}

}  // namespace
