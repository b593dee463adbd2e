// The bcm2bits stand-in: block databases registered in memory.
#include <gtest/gtest.h>

#include "platform/bcm2bits/bcm2bits.h"

namespace {

TEST(Bcm2bits, RegisteredBlocksAnswerByFamilyDeviceAndBlock) {
    BCM2BITS_BLOCK_DATA data;
    data.bit_names = {"b0", "b1"};
    data.attributes = {{"mode", 0, {"A", "B"}, 1, {}, {"b0"}, {{"A", {0}}, {"B", {1}}}},
                       {"width", 1, {}, 2, {1, 0}, {"b0", "b1"}, {}}};
    bcm2bits_test_register_block("FAM", "DEV", "lab", data);
    BCM2BITS_FACTORY_MANAGER manager;
    EXPECT_EQ(manager.get_db_interface("lab", "FAM", "OTHER"), nullptr);
    EXPECT_EQ(manager.get_db_interface("Lab", "FAM", "DEV"), nullptr);
    const BCM2BITS_DB_INTERFACE* db = manager.get_db_interface("lab", "FAM", "DEV");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->get_attribute_names(), (std::vector<std::string>{"mode", "width"}));
    EXPECT_EQ(db->get_bit_names(), data.bit_names);
    EXPECT_EQ(db->get_attribute_type("mode"), 0);
    EXPECT_EQ(db->get_attribute_type("none"), -1);
    EXPECT_EQ(db->get_value_names("mode"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(db->get_bit_width("width"), 2);
    EXPECT_EQ(db->get_direct_bit_indexes("width"), (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(db->get_attribute_bit_names("mode"), (std::vector<std::string>{"b0"}));
    EXPECT_EQ(db->get_value_bit_codes("mode", "B"), (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(db->get_value_bit_codes("mode", "C").empty());
    EXPECT_TRUE(db->get_value_names("none").empty());
    bcm2bits_test_clear();
    EXPECT_EQ(manager.get_db_interface("lab", "FAM", "DEV"), nullptr);
}

}  // namespace
