// Fixed hash tables: bucket counts, bucket-grouped layout in input order,
// duplicates, lookups, and the map form.
#include "dni/dtrait/dtrait_fixed_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/ksym/ksym.h"

namespace {

using SET = DTRAIT::FIXED_HASH_SET<std::uint64_t>;

// Builds the set from the whole vector; duplicates in the vector reach the set unchanged.
SET make_set(const std::vector<std::uint64_t>& v) { return SET(v.begin(), v.end()); }

TEST(DtraitFixedHash, BucketCounts) {
    // Pairs of element count and expected bucket count: the smallest prime not below the count,
    // and at least 2. For 8, 9 is 3 * 3, so 11 follows; for 121 = 11 * 11, 123 and 125 are
    // composite too, which gives 127.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 2}, {1, 2},  {2, 2},   {3, 3},
                                                             {4, 5}, {8, 11}, {53, 53}, {121, 127}};
    for (auto [n, buckets] : cases) {
        std::vector<std::uint64_t> v(n);
        std::iota(v.begin(), v.end(), 1);
        EXPECT_EQ(make_set(v).bucket_count(), buckets) << n;
        EXPECT_EQ(make_set(v).size(), n);
    }
    // Above the largest 32-bit prime the odd number itself serves.
    EXPECT_EQ(DTRAIT::DETAIL::fixed_hash_bucket_count(4294967292u), 4294967293u);
}

TEST(DtraitFixedHash, ElementsAreGroupedByBucketInInputOrderAndAllFound) {
    // Low 32 bits pick the bucket: several values share buckets of 11.
    const std::vector<std::uint64_t> input = {22, 0x100000000ull + 3, 11, 3, 15, 0, 0xFFFFFFFF00000003ull, 26};
    const SET set = make_set(input);
    ASSERT_EQ(set.bucket_count(), 11u);
    // Low words modulo 11: 22, 11 and 0 fall into bucket 0, the three values ending in 3 into
    // bucket 3, 15 and 26 into bucket 4. Within a bucket the input order stays.
    const std::vector<std::uint64_t> expected = {22, 11, 0, 0x100000000ull + 3, 3, 0xFFFFFFFF00000003ull, 15, 26};
    EXPECT_EQ(std::vector<std::uint64_t>(set.begin(), set.end()), expected);
    for (std::uint64_t x : input) EXPECT_TRUE(set.contains(x)) << x;
    // Same bucket, other high bits: not an element.
    EXPECT_FALSE(set.contains(0x200000000ull + 3));
    EXPECT_FALSE(set.contains(1));
    // Shares bucket 4 with 15 and 26 and has the low word of 15, so the comparison must cover all
    // 64 bits.
    EXPECT_FALSE(set.contains(0x100000000ull + 15));
}

TEST(DtraitFixedHash, EmptySetFindsNothingAndDuplicatesStay) {
    const SET empty = make_set({});
    EXPECT_EQ(empty.bucket_count(), 2u);
    // 0 and 1 probe both buckets of the empty set.
    EXPECT_FALSE(empty.contains(0));
    EXPECT_FALSE(empty.contains(1));
    EXPECT_TRUE(empty.elements().empty());

    const SET twice = make_set({5, 7, 5});
    EXPECT_EQ(twice.size(), 3u);
    // With three buckets, 7 lies in bucket 1 and both fives in bucket 2. The layout is 7, 5, 5 and
    // the first five sits at position 1.
    EXPECT_EQ(twice.find(5), twice.begin() + 1) << "the first of the two equal elements";
    EXPECT_EQ(std::count(twice.begin(), twice.end(), 5u), 2);
}

TEST(DtraitFixedHash, SymbolsHashByTheirId) {
    const KSYM ns = KSYM::use_namespace("DTRAIT_FIXED_HASH_TEST");
    std::vector<KSYM> symbols;
    for (const char* name : {"a", "b", "c", "d", "e"}) symbols.push_back(KSYM::use(ns, name));
    const DTRAIT::FIXED_HASH_SET<KSYM> set(symbols.begin(), symbols.end());
    EXPECT_EQ(set.bucket_count(), 5u);
    for (KSYM s : symbols) EXPECT_TRUE(set.contains(s));
    EXPECT_FALSE(set.contains(KSYM::use(ns, "f")));
    EXPECT_FALSE(set.contains(KSYM::NULL_VALUE));
    // The ids are not known beforehand, so the test checks the grouping itself: the bucket number
    // never falls from one element to the next.
    for (std::size_t i = 1; i < set.size(); ++i) {
        EXPECT_LE(set.elements()[i - 1].get_id() % 5, set.elements()[i].get_id() % 5);
    }
}

TEST(DtraitFixedHash, MapFromEntriesOrPairs) {
    using MAP = DTRAIT::FIXED_HASH_MAP<std::uint64_t, int>;
    const std::vector<MAP::ENTRY> entries = {{10, 1}, {21, 2}, {10, 3}};
    const MAP map(entries.begin(), entries.end());
    ASSERT_NE(map.find(10), nullptr);
    // Both entries for key 10 are kept; the lookup answers the earlier one, so 1 and not 3.
    EXPECT_EQ(map.find(10)->value, 1);
    EXPECT_EQ(map.find(21)->value, 2);
    EXPECT_EQ(map.find(32), nullptr);
    EXPECT_EQ(map.bucket_count(), 3u);

    const std::vector<std::pair<std::uint64_t, int>> pairs = {{4, 40}, {9, 90}};
    // Standard pairs are accepted in place of ENTRY; first becomes the key and second the value.
    const MAP from_pairs(pairs.begin(), pairs.end());
    EXPECT_EQ(from_pairs.find(9)->value, 90);
    EXPECT_FALSE(from_pairs.contains(5));
}

}  // namespace
