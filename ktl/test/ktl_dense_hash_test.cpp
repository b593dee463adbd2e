#include "ktl/ktl_dense_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ktl/ktl_dense_hash_set.h"

namespace {

using MAP = KTL::DENSE_HASH<int, int>;

// (slot, key, value) of every occupied slot, in iteration order.
std::vector<std::vector<std::uint32_t>> slots(const MAP& map) {
    std::vector<std::vector<std::uint32_t>> out;
    for (auto it = map.begin(); it != map.end(); ++it) {
        out.push_back({it.slot(), static_cast<std::uint32_t>(it->first), static_cast<std::uint32_t>(it->second)});
    }
    return out;
}

std::uint32_t home(int key, std::uint32_t capacity) { return (static_cast<std::uint32_t>(key) * 37u) & (capacity - 1); }

TEST(KtlDenseHash, EmptyMapHasNoArrays) {
    const MAP map;
    EXPECT_EQ(map.capacity(), 0u);
    EXPECT_EQ(map.find(3), map.end());
    EXPECT_EQ(map.begin(), map.end());
    try {
        (void)map.at(3);
        ADD_FAILURE() << "at() of an empty map must throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Key not found");
    }
    MAP grown;
    EXPECT_TRUE(grown.grow_if_necessary(0));
    EXPECT_EQ(grown.capacity(), 0u);
    EXPECT_TRUE(grown.empty());
}

TEST(KtlDenseHash, CapacityDoublesToKeepTheLoadAtThreeQuarters) {
    MAP map;
    std::vector<std::uint32_t> capacities;
    for (int k = 1; k <= 13; ++k) {
        ASSERT_TRUE(map.insert_impl(k * 1000, k).second);
        capacities.push_back(map.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{2, 4, 4, 8, 8, 8, 16, 16, 16, 16, 16, 16, 32}));
    for (int k = 1; k <= 13; ++k) EXPECT_EQ(map.at(k * 1000), k);
    EXPECT_THROW((void)map.at(5), std::out_of_range);

    // n -> capacity of a rebuild: ceil(4n/3) rounded up to a power of two.
    const std::pair<std::uint32_t, std::uint32_t> table[] = {{1, 2},  {3, 4},   {4, 8},   {6, 8},
                                                             {7, 16}, {12, 16}, {13, 32}, {24, 32}};
    for (auto [n, capacity] : table) {
        MAP sized;
        EXPECT_TRUE(sized.grow_if_necessary(n));
        EXPECT_EQ(sized.capacity(), capacity) << n;
        EXPECT_FALSE(sized.grow_if_necessary(n)) << n;
    }
}

TEST(KtlDenseHash, PresentKeysKeepTheirFirstValue) {
    MAP map;
    auto first = map.insert_impl(5, 50);
    auto again = map.insert_impl(5, 99);
    EXPECT_TRUE(first.second);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first, first.first);
    EXPECT_EQ(map.at(5), 50);
    EXPECT_EQ(map.size(), 1u);

    EXPECT_EQ(map[6], 0);  // absent: inserted with a zero value
    map[6] += 4;
    map[5] = 51;
    EXPECT_EQ(map.at(6), 4);
    EXPECT_EQ(map.at(5), 51);
    EXPECT_EQ(map.size(), 2u);
    MAP fresh;
    fresh[9] = 1;  // from capacity 0
    EXPECT_EQ(fresh.capacity(), 2u);
    EXPECT_EQ(fresh.at(9), 1);
}

// Keys k, k + 16, k + 32 share their home slot in a table of 16.
TEST(KtlDenseHash, ErasedSlotsKeepProbesGoingAndAreNotReused) {
    MAP map;
    for (int k : {1, 17, 33, 2, 3, 4, 5}) map.insert_impl(k, k * 10);
    ASSERT_EQ(map.capacity(), 16u);
    // Whichever of the three holds the shared home slot, the other two lie
    // beyond it on the probe sequence.
    const std::uint32_t shared = home(1, 16);
    ASSERT_TRUE(map.is_occupied(shared));
    int at_home = 0;
    for (int k : {1, 17, 33}) {
        if (map.find(k).slot() == shared) at_home = k;
    }
    ASSERT_TRUE(at_home == 1 || at_home == 17 || at_home == 33);
    EXPECT_EQ(map.erase(at_home), 1u);
    EXPECT_EQ(map.erase(at_home), 0u);
    EXPECT_TRUE(map.is_deleted(shared));
    EXPECT_FALSE(map.is_occupied(shared));
    for (int k : {1, 17, 33}) {
        if (k != at_home) {
            EXPECT_EQ(map.at(k), k * 10) << k;
        }
    }
    const std::uint32_t slot_of_1 = shared;

    // 49 has the same home: it goes past the deleted slot.
    map.insert_impl(49, 490);
    EXPECT_NE(map.find(49).slot(), slot_of_1);
    EXPECT_TRUE(map.is_deleted(slot_of_1));
    EXPECT_EQ(map.deleted_count(), 1u);

    // The second erase makes 8 x deleted = capacity: the next insertion rebuilds.
    map.erase(2);
    EXPECT_EQ(map.capacity(), 16u);
    map.insert_impl(6, 60);
    EXPECT_EQ(map.deleted_count(), 0u);
    EXPECT_EQ(map.capacity(), 16u);  // 7 elements need ceil(28 / 3) = 10 slots
    for (int k : {1, 17, 33, 3, 4, 5, 49, 6}) {
        if (k != at_home) {
            EXPECT_EQ(map.at(k), k * 10) << k;
        }
    }
    for (std::uint32_t i = 0; i < map.capacity(); ++i) EXPECT_FALSE(map.is_deleted(i)) << i;
}

// A rebuild asked for fewer elements than the map holds still makes room
// for all of them.
TEST(KtlDenseHash, RebuildNeverDropsBelowThePresentElements) {
    MAP map;
    for (int k = 0; k < 10; ++k) map.insert_impl(k, k);
    map.erase(0);
    map.erase(1);
    ASSERT_EQ(map.capacity(), 16u);
    EXPECT_TRUE(map.grow_if_necessary(1));  // triggered by the deleted slots
    EXPECT_EQ(map.capacity(), 16u);         // 8 elements need ceil(32 / 3) = 11 slots
    EXPECT_EQ(map.deleted_count(), 0u);
    for (int k = 2; k < 10; ++k) EXPECT_EQ(map.at(k), k);
}

TEST(KtlDenseHash, CopiesKeepSlotsOnlyWhileFewSlotsAreDeleted) {
    MAP few;
    for (int k = 0; k < 40; ++k) few.insert_impl(k, k);
    ASSERT_EQ(few.capacity(), 64u);
    few.erase(7);  // 1 x 32 < 64
    const MAP few_copy(few);
    EXPECT_EQ(slots(few_copy), slots(few));
    EXPECT_EQ(few_copy.deleted_count(), 1u);
    EXPECT_EQ(few_copy.capacity(), 64u);

    MAP many;
    for (int k : {1, 17, 33, 2}) many.insert_impl(k, k);
    ASSERT_EQ(many.capacity(), 8u);
    many.erase(1);  // 1 x 32 >= 8: the copy re-inserts
    const MAP many_copy(many);
    EXPECT_EQ(many_copy.deleted_count(), 0u);
    EXPECT_EQ(many_copy.size(), 3u);
    EXPECT_EQ(many_copy.capacity(), 8u);
    for (int k : {17, 33, 2}) EXPECT_EQ(many_copy.at(k), k);
    EXPECT_EQ(many_copy.find(17).slot(), home(17, 8));  // 17 now sits at its home slot

    MAP assigned;
    assigned = few;
    EXPECT_EQ(slots(assigned), slots(few));
    assigned.clear();
    EXPECT_EQ(assigned.capacity(), 0u);
    EXPECT_EQ(assigned.find(3), assigned.end());
}

TEST(KtlDenseHash, IterationVisitsOccupiedSlotsInAscendingOrder) {
    MAP map;
    std::map<int, int> expected;
    for (int k = 0; k < 100; k += 3) {
        map.insert_impl(k, k + 1);
        expected[k] = k + 1;
    }
    for (int k = 0; k < 100; k += 9) {
        map.erase(k);
        expected.erase(k);
    }
    std::map<int, int> seen;
    std::uint32_t last = 0;
    bool first = true;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!first) {
            EXPECT_GT(it.slot(), last);
        }
        first = false;
        last = it.slot();
        seen[it->first] = it->second;
    }
    EXPECT_EQ(seen, expected);
    for (auto& entry : map) entry.second = -entry.second;
    EXPECT_EQ(map.at(3), -4);

    // Pointer keys hash as address >> 3.
    int objects[3];
    KTL::DENSE_HASH<const int*, int> by_address;
    for (int i = 0; i < 3; ++i) by_address.insert_impl(&objects[i], i);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(by_address.at(&objects[i]), i);
}

}  // namespace
