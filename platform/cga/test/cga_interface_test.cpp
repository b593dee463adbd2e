// The built-in parameter store's enumeration values: writes, overwrites,
// reads of what was never written, and the removal of one atom's values, on
// atoms that lie side by side and whose entries crowd one part of the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "platform/cga/cga_interface.h"

namespace {

// Atoms are keys only: addresses 8 bytes apart, never read.
const CDB_ATOM_NODE* atom_at(std::size_t k) {
    static std::vector<std::uint64_t> s_words(4096);
    return reinterpret_cast<const CDB_ATOM_NODE*>(&s_words[k]);
}

TEST(CgaParameterStore, EnumValuesFollowAnOrderedReference) {
    CGA_PARAMETER_STORE store;
    std::map<std::pair<const CDB_ATOM_NODE*, int>, std::int32_t> reference;
    const int parameters[] = {CGA_ENUM_PULSE_WIDTH, CGA_ENUM_PM_RX_ONE_STAGE_ENABLE, 7, -3};
    std::mt19937 random(12345);
    const auto check_all = [&](std::size_t atoms) {
        for (std::size_t k = 0; k < atoms; ++k) {
            for (const int p : parameters) {
                KTL_ENUM_BASE value(-99);
                const auto it = reference.find({atom_at(k), p});
                const bool found = store.get_enum_data(atom_at(k), static_cast<CGA_ENUM_DATA_ENUM>(p), &value);
                ASSERT_EQ(found, it != reference.end()) << k << " " << p;
                // A miss leaves the out-value alone.
                EXPECT_EQ(value.get_value(), found ? it->second : -99) << k << " " << p;
            }
        }
    };
    // Writes with overwrites and removals while the table grows, then
    // removals only, down to an empty table.
    for (int round = 0; round < 3; ++round) {
        for (int step = 0; step < 6000; ++step) {
            const std::size_t k = random() % 1500;
            const int p = parameters[random() % 4];
            if (random() % 10 == 0) {
                store.erase_atom(atom_at(k));
                reference.erase(reference.lower_bound({atom_at(k), INT32_MIN}),
                                reference.upper_bound({atom_at(k), INT32_MAX}));
            } else {
                const auto value = static_cast<std::int32_t>(random() % 1000);
                EXPECT_TRUE(store.set_enum_data(const_cast<CDB_ATOM_NODE*>(atom_at(k)),
                                                static_cast<CGA_ENUM_DATA_ENUM>(p), KTL_ENUM_BASE(value)));
                reference[{atom_at(k), p}] = value;
            }
        }
        check_all(1500);
    }
    for (std::size_t k = 0; k < 1500; k += 2) {
        store.erase_atom(atom_at(k));
        reference.erase(reference.lower_bound({atom_at(k), INT32_MIN}), reference.upper_bound({atom_at(k), INT32_MAX}));
    }
    check_all(1500);
    for (std::size_t k = 1; k < 1500; k += 2) store.erase_atom(atom_at(k));
    reference.clear();
    check_all(1500);
}

TEST(CgaParameterStore, NullAtomNullOutValueAndClear) {
    CGA_PARAMETER_STORE store;
    KTL_ENUM_BASE value;
    store.prefetch_enum_data(atom_at(0));  // an empty table has no slots to ask for
    EXPECT_FALSE(store.get_enum_data(nullptr, CGA_ENUM_PULSE_WIDTH, &value));
    store.set_enum_data(nullptr, CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(2));
    store.set_enum_data(const_cast<CDB_ATOM_NODE*>(atom_at(0)), CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(3));
    ASSERT_TRUE(store.get_enum_data(nullptr, CGA_ENUM_PULSE_WIDTH, &value));
    EXPECT_EQ(value.get_value(), 2);
    EXPECT_FALSE(store.get_enum_data(atom_at(0), CGA_ENUM_PULSE_WIDTH, nullptr));
    EXPECT_EQ(store.get_write_count(), 2u);
    store.erase_atom(nullptr);
    EXPECT_FALSE(store.get_enum_data(nullptr, CGA_ENUM_PULSE_WIDTH, &value));
    ASSERT_TRUE(store.get_enum_data(atom_at(0), CGA_ENUM_PULSE_WIDTH, &value));
    EXPECT_EQ(value.get_value(), 3);
    store.clear();
    EXPECT_FALSE(store.get_enum_data(atom_at(0), CGA_ENUM_PULSE_WIDTH, &value));
    EXPECT_EQ(store.get_write_count(), 0u);
    store.set_enum_data(const_cast<CDB_ATOM_NODE*>(atom_at(1)), CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(1));
    ASSERT_TRUE(store.get_enum_data(atom_at(1), CGA_ENUM_PULSE_WIDTH, &value));
    EXPECT_EQ(value.get_value(), 1);
}

}  // namespace
