/*
 * Checks the part catalogue, the family queries and the creation of devices against expected
 * enumerators. The lookups are plain queries, by name or by enumerator. Creation goes through
 * DMGR_UTILITY, which makes a successfully created device the current one for the process. That
 * state is shared between tests, so one test clears it before and after its work, and the one that
 * leaves a device and its graph active does so in a child process.
 */
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dygr/dygr_route_info.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DevParts, PartsKnowTheirDeviceFamilyInstallationAndTraits) {
    struct CASE {
        const char* name;
        DEV_PART_ENUM part;
        DEV_DEVICE_ENUM device;
        DEV_FAMILY_ENUM family;
        bool installed;
        bool trait16;
    };
    // Existence and installation are separate answers: SYN_J300_X9 has a part, a device and a
    // family but is not installed. The lower-case row must find its part just as the upper-case
    // ones do.
    CASE const cases[] = {
        {"SYN_J300_C1", DEV_PART_SYN_J300_C1, DEV_DEVICE_SYN_J300, DEV_FAMILY_JADEON, true, false},
        {"syn_j300_c2", DEV_PART_SYN_J300_C2, DEV_DEVICE_SYN_J300, DEV_FAMILY_JADEON, true, false},
        {"SYN_J300_ES", DEV_PART_SYN_J300_ES, DEV_DEVICE_SYN_J300, DEV_FAMILY_JADEON, true, true},
        {"SYN_J300_X9", DEV_PART_SYN_J300_X9, DEV_DEVICE_SYN_J300, DEV_FAMILY_JADEON, false, false},
        {"SYN_B200_C1", DEV_PART_SYN_B200_C1, DEV_DEVICE_SYN_B200, DEV_FAMILY_BRAMBLERIDGE, true, false},
        {"AUTO", DEV_PART_INVALID, DEV_DEVICE_INVALID, DEV_FAMILY_INVALID, false, false},
        {"", DEV_PART_INVALID, DEV_DEVICE_INVALID, DEV_FAMILY_INVALID, false, false},
    };
    DEV_PART_MANAGER const parts;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parts.exists_part_enum_by_string(c.name), c.part != DEV_PART_INVALID);
        EXPECT_EQ(parts.get_part_enum_by_string(c.name), c.part);
        // Device and family are asked from the expected part, not from the name, so the AUTO row
        // also checks that the invalid part maps to the invalid device and family.
        EXPECT_EQ(parts.get_device_of(c.part), c.device);
        EXPECT_EQ(parts.get_family_of(c.part), c.family);
        EXPECT_EQ(parts.device_is_installed(c.device, c.part, ""), c.installed);
        EXPECT_EQ(parts.test_part_trait_of(c.part, DEV_PART_TRAIT_NOT_FOR_COMPILATION), c.trait16);
    }
    // A part is installed only as part of its own device.
    EXPECT_FALSE(parts.device_is_installed(DEV_DEVICE_SYN_B200, DEV_PART_SYN_J300_C1, ""));
    // The ES part is the one with a trait in the table above, so the false here comes from the
    // trait number and not from the part.
    EXPECT_FALSE(parts.test_part_trait_of(DEV_PART_SYN_J300_ES, 99));
}

TEST(DevParts, FamiliesAnswerTheirBaseNameAndTraits) {
    EXPECT_EQ(DEV_FAMILY_MANAGER::get_family_enum_by_string("jadeon"), DEV_FAMILY_JADEON);
    EXPECT_EQ(DEV_FAMILY_MANAGER::get_family_enum_by_string("Generic"), DEV_FAMILY_INVALID);
    // A derived family answers the family it is based on; one with no other base answers itself.
    EXPECT_EQ(DEV_FAMILY_MANAGER::get_base_family_enum(DEV_FAMILY_WYVERNEL_II), DEV_FAMILY_WYVERNEL);
    EXPECT_EQ(DEV_FAMILY_MANAGER::get_base_family_enum(DEV_FAMILY_JADEON), DEV_FAMILY_JADEON);
    EXPECT_TRUE(DEV_FAMILY_MANAGER::test_trait_of(DEV_FAMILY_JADEON, DEV_FAMILY_TRAIT_RCF_SUPPORT));
    EXPECT_FALSE(DEV_FAMILY_MANAGER::test_trait_of(DEV_FAMILY_WYVERNEL, DEV_FAMILY_TRAIT_RCF_SUPPORT));
    EXPECT_EQ(dstr_get_user_string(DEV_FAMILY_BRAMBLERIDGE), "Brambleridge");
    EXPECT_EQ(dstr_get_user_string(DEV_FAMILY_GENERIC), "");
}

TEST(DevParts, CreatedDevicesBecomeCurrentAndLoadTheirDieParts) {
    // Start from no current device, so that the null found after the failed creation shows that it
    // set nothing.
    DMGR_UTILITY::set_current_device(nullptr);
    EXPECT_EQ(DMGR_UTILITY::create_device(DEV_PART_INVALID), nullptr);
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
    const DEV_DEVICE* typical = DMGR_UTILITY::create_typical_device(DEV_FAMILY_BRAMBLERIDGE);
    ASSERT_NE(typical, nullptr);
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), typical);
    EXPECT_EQ(typical->get_basic_info()->get_part_enum(), DEV_PART_SYN_B200_C1);
    const DEV_DEVICE* device = DMGR_UTILITY::create_device(DEV_PART_SYN_J300_C2);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->get_basic_info()->get_device_enum(), DEV_DEVICE_SYN_J300);
    DEV_DIE_INFO* die = device->get_die_info();
    for (int part : {4, 2, 1}) EXPECT_TRUE(die->load(part, ""));
    // Loading part 4 again succeeds but adds no second entry, and the refused part 0 leaves none,
    // so the order stays 4, 2, 1: the order of the calls, not of the numbers.
    EXPECT_TRUE(die->load(4, ""));
    EXPECT_FALSE(die->load(0, ""));
    EXPECT_EQ(die->get_load_order(), (std::vector<int>{4, 2, 1}));
    DMGR_UTILITY::set_current_device(nullptr);
}

// A device opened with its part information carries its die's routing
// graph. The device stays current, its graph active, until the process ends:
// the test runs in a child.
TEST(DevParts, PartInformationOpensTheDieRoutingGraph) {
    const auto child = [] {
        const DEV_DEVICE* plain = DMGR_UTILITY::create_device(DEV_PART_SYN_B200_C1, {}, "");
        const DEV_DEVICE* device = DMGR_UTILITY::create_device(DEV_PART_SYN_J300_C2, {}, "PART_INFO");
        const DYGR_ROUTE_INFO* ri = dygr_get_route_info(device);
        // The terms run left to right and stop at the first false one, so the null tests must stay
        // ahead of the calls through device and ri.
        const bool ok = plain != nullptr && dygr_get_route_info(plain) == nullptr && device != nullptr &&
                        DMGR_UTILITY::get_current_device() == device &&
                        device->get_basic_info()->get_part_enum() == DEV_PART_SYN_J300_C2 && ri != nullptr &&
                        DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().get_active().get() == ri &&
                        ri->get_num_elements() == DYGR_ROUTE_INFO(DYGR_DIE_PARAMS()).get_num_elements() &&
                        DMGR_UTILITY::create_device(DEV_PART_INVALID, {}, "PART_INFO") == nullptr;
        // _Exit skips static destructors and atexit handlers, so the device and graph that are
        // still active are not torn down.
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST(DevParts, ValidPartsAreTheCatalogueRows) {
    EXPECT_TRUE(dstr_is_valid_dev_part_enum(DEV_PART_SYN_W100_C1));
    // A part need not be installed to be valid.
    EXPECT_TRUE(dstr_is_valid_dev_part_enum(DEV_PART_SYN_J300_X9));
    EXPECT_FALSE(dstr_is_valid_dev_part_enum(DEV_PART_INVALID));
    EXPECT_FALSE(dstr_is_valid_dev_part_enum(DEV_PART_GENERIC));
}

}  // namespace
