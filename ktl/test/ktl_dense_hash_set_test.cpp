#include "ktl/ktl_dense_hash_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ksym/ksym.h"

namespace {

using SYM_SET = KTL::DENSE_HASH_SET<KSYM>;

KSYM sym(std::uint32_t id) { return KSYM::from_id(id); }

// Capacity after each insertion: rebuilt whenever (size * 4 + 6) / 3 exceeds
// it, to the next power of two of that value.
TEST(KtlDenseHashSet, RebuildSizes) {
    SYM_SET set;
    EXPECT_EQ(set.capacity(), 0u);
    EXPECT_EQ(set.begin(), set.end());
    EXPECT_FALSE(set.contains(sym(1)));
    std::vector<std::uint32_t> capacities;
    for (std::uint32_t id = 1; id <= 25; ++id) {
        ASSERT_TRUE(set.insert(sym(id)).second);
        capacities.push_back(set.capacity());
    }
    const std::vector<std::uint32_t> expected = {2,  4,  4,  8,  8,  8,  16, 16, 16, 16, 16, 16, 32,
                                                 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 64};
    EXPECT_EQ(capacities, expected);
    for (std::uint32_t id = 1; id <= 25; ++id) EXPECT_TRUE(set.contains(sym(id))) << id;
    EXPECT_FALSE(set.contains(sym(26)));
}

TEST(KtlDenseHashSet, InsertingAPresentKeyChangesNothing) {
    SYM_SET set;
    auto first = set.insert(sym(9));
    auto again = set.insert(sym(9));
    EXPECT_TRUE(first.second);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(*again.first, sym(9));
    EXPECT_EQ(set.size(), 1u);
    // The load check runs before the probe, so the second call still rebuilt ((4 + 6) / 3 > 2).
    EXPECT_EQ(set.capacity(), 4u);
    auto third = set.insert(sym(9));
    EXPECT_FALSE(third.second);
    EXPECT_EQ(third.first, again.first);
    EXPECT_EQ(set.capacity(), 4u);
}

// A symbol's home slot is its id * 37 masked with capacity - 1; collisions
// probe triangularly (+1, +2, +3, ...), pass over tombstones and never reuse them.
TEST(KtlDenseHashSet, TriangularProbingAndTombstones) {
    SYM_SET set;
    // Seven keys with distinct home slots of 16 (id * 37 & 15 = id * 5 & 15): 5, 10, 4, 9, 8, 2, 7.
    for (std::uint32_t id : {1u, 2u, 4u, 5u, 8u, 10u, 11u}) set.insert(sym(id));
    ASSERT_EQ(set.capacity(), 16u);
    for (std::uint32_t id : {1u, 2u, 4u, 5u, 8u, 10u, 11u}) EXPECT_EQ(set.find(sym(id)).slot(), (id * 37u) & 15u);
    // 0, 16, 32 and 48 all start at slot 0.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> chain = {{0, 0}, {16, 1}, {32, 3}, {48, 6}};
    for (const auto& [id, slot] : chain) {
        auto [it, inserted] = set.insert(sym(id));
        EXPECT_TRUE(inserted);
        EXPECT_EQ(it.slot(), slot) << id;
    }
    ASSERT_EQ(set.capacity(), 16u);

    EXPECT_EQ(set.erase(sym(16)), 1u);
    EXPECT_EQ(set.erase(sym(16)), 0u);
    EXPECT_TRUE(set.is_deleted(1));
    EXPECT_FALSE(set.is_occupied(1));
    EXPECT_EQ(set.deleted_count(), 1u);
    EXPECT_EQ(set.find(sym(48)).slot(), 6u) << "the probe passes over the tombstone";
    // 64 starts at 0 as well: 0, 1 (tombstone), 3, 6 and 10 are passed, 15 is free.
    EXPECT_EQ(set.insert(sym(64)).first.slot(), 15u);
    EXPECT_TRUE(set.is_deleted(1));
    EXPECT_EQ(set.size(), 11u);
}

// Tombstones reaching an eighth of the capacity force a rebuild at the
// capacity the live keys need, which may be smaller than before.
TEST(KtlDenseHashSet, RebuildDropsTombstonesAndMayShrink) {
    SYM_SET set;
    for (std::uint32_t id = 1; id <= 13; ++id) set.insert(sym(id));
    ASSERT_EQ(set.capacity(), 32u);
    for (std::uint32_t id = 1; id <= 12; ++id) set.erase(sym(id));
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(set.deleted_count(), 12u);
    EXPECT_EQ(set.capacity(), 32u) << "erase does not rebuild";
    set.insert(sym(100));  // 32 <= 8 * 12: rebuilt to next power of two of (4 + 6) / 3
    EXPECT_EQ(set.capacity(), 4u);
    EXPECT_EQ(set.deleted_count(), 0u);
    EXPECT_EQ(set.size(), 2u);
    std::vector<std::uint32_t> ids;
    for (KSYM s : set) ids.push_back(s.get_id());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{13, 100}));
}

TEST(KtlDenseHashSet, IterationVisitsOccupiedSlotsInOrder) {
    KTL::DENSE_HASH_SET<std::uint32_t> set;
    for (std::uint32_t v = 0; v < 50; ++v) set.insert(v * 3);
    set.erase(30);
    std::vector<std::uint32_t> slots;
    std::vector<std::uint32_t> values;
    for (auto it = set.begin(); it != set.end(); ++it) {
        slots.push_back(it.slot());
        values.push_back(*it);
    }
    EXPECT_TRUE(std::is_sorted(slots.begin(), slots.end()));
    EXPECT_EQ(values.size(), 49u);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(std::count(values.begin(), values.end(), 30u), 0);
    EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end());
}

// Keys with storage of their own survive rebuilds, erase, copy and move, and
// are released (the sanitizer build checks for leaks).
TEST(KtlDenseHashSet, NonTrivialKeysCopyAndMove) {
    KTL::DENSE_HASH_SET<std::string> set;
    for (int i = 0; i < 40; ++i) set.insert("a string long enough to live on the heap " + std::to_string(i));
    set.erase("a string long enough to live on the heap 3");
    KTL::DENSE_HASH_SET<std::string> copy(set);
    EXPECT_EQ(copy.size(), 39u);
    EXPECT_EQ(copy.capacity(), set.capacity());
    EXPECT_TRUE(copy.contains("a string long enough to live on the heap 39"));
    EXPECT_FALSE(copy.contains("a string long enough to live on the heap 3"));
    KTL::DENSE_HASH_SET<std::string> moved(std::move(copy));
    EXPECT_EQ(moved.size(), 39u);
    EXPECT_EQ(copy.capacity(), 0u);  // NOLINT(bugprone-use-after-move)
    copy = moved;
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_FALSE(moved.contains("a string long enough to live on the heap 0"));
    EXPECT_TRUE(copy.contains("a string long enough to live on the heap 0"));
}

}  // namespace
