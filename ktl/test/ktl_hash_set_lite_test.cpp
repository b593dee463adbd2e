#include "ktl/ktl_hash_set_lite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ktl/test/ktl_test_util.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace {

using SET = KTL_HASH_SET_LITE<unsigned>;

std::multiset<unsigned> keys(const SET& set) {
    std::multiset<unsigned> out;
    for (unsigned k : set) out.insert(k);
    return out;
}

TEST(KtlHashSetLite, NewSetsHoldOnlyTheirSizes) {
    SET set;
    EXPECT_FALSE(set.has_storage());
    EXPECT_EQ(set.node_pool(), nullptr);
    EXPECT_EQ(set.bucket_count(), 61u);  // ktl_hash_lite_get_next_prime(60)
    EXPECT_EQ(set.grow_threshold(), 48u);
    EXPECT_FALSE(set.exists(3));
    EXPECT_EQ(set.find(3), set.end());
    EXPECT_EQ(set.begin(), set.end());

    // Sized for n keys: the prime for (5 * max(n, 24) + 3) / 4 buckets.
    EXPECT_EQ(SET(0).bucket_count(), 31u);  // 30 -> 31
    EXPECT_EQ(SET(24).bucket_count(), 31u);
    EXPECT_EQ(SET(100).bucket_count(), 127u);  // 125 -> 127
    EXPECT_FALSE(SET(100).has_storage());

    // The first insertion allocates the heads and a pool of 256-byte chunks.
    EXPECT_TRUE(set.insert(3).second);
    EXPECT_TRUE(set.has_storage());
    EXPECT_EQ(set.bucket_count(), 61u);
    ASSERT_NE(set.node_pool(), nullptr);
    EXPECT_EQ(set.node_pool()->largest_chunk_size(), 4096u);
    EXPECT_TRUE(set.exists(3));
    EXPECT_EQ(set.find(3).bucket(), 3u);
}

TEST(KtlHashSetLite, InsertingAPresentKeyAnswersItsNode) {
    SET set;
    auto first = set.insert_impl(64);
    auto again = set.insert_impl(64);
    EXPECT_TRUE(first.second);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first.node(), first.first.node());
    EXPECT_EQ(set.size(), 1u);
    // 3 and 64 share chain 3 of 61; the newest key heads it.
    set.insert(3);
    std::vector<unsigned> order(set.begin(), set.end());
    EXPECT_EQ(order, (std::vector<unsigned>{3, 64}));
}

// Erasing unlinks the key from its chain (head, middle or tail) and hands its
// node to the next insertion.
TEST(KtlHashSetLite, ErasedNodesAreReusedByTheNextInsertion) {
    SET set;
    EXPECT_FALSE(set.erase(3));
    for (unsigned key : {3u, 64u, 125u, 5u}) set.insert(key);  // chain 3: 125, 64, 3
    EXPECT_TRUE(set.erase(64));
    EXPECT_FALSE(set.erase(64));
    EXPECT_EQ(std::vector<unsigned>(set.begin(), set.end()), (std::vector<unsigned>{125, 3, 5}));
    const void* freed = set.find(125).node();
    EXPECT_TRUE(set.erase(125));
    EXPECT_TRUE(set.erase(3));
    EXPECT_EQ(set.size(), 1u);
    EXPECT_FALSE(set.exists(3));
    set.insert(7);
    set.insert(8);
    EXPECT_EQ(set.find(8).node(), freed);  // the last freed node goes first
    EXPECT_EQ(std::vector<unsigned>(set.begin(), set.end()), (std::vector<unsigned>{5, 7, 8}));
}

// 48 is four fifths of 61: the 49th key grows the table at once.
TEST(KtlHashSetLite, TheInsertionThatPassesTheThresholdGrowsTheTable) {
    SET set;
    std::vector<std::pair<unsigned, unsigned>> growths;
    for (unsigned k = 0; k < 200; ++k) {
        const unsigned before = set.bucket_count();
        auto [pos, inserted] = set.insert(k * 7919u);
        ASSERT_TRUE(inserted);
        ASSERT_EQ(*pos, k * 7919u);
        ASSERT_EQ(pos.recorded_bucket_count(), set.bucket_count());
        ASSERT_EQ(pos.bucket(), (k * 7919u) % set.bucket_count());
        ASSERT_TRUE(set.exists(k * 7919u));
        if (set.bucket_count() != before) growths.emplace_back(set.size(), set.bucket_count());
        ASSERT_LE(set.size(), set.grow_threshold());
    }
    EXPECT_EQ(growths, (std::vector<std::pair<unsigned, unsigned>>{{49, 97}, {78, 149}, {120, 223}, {179, 337}}));

    // resize_set: an explicit count, or the 50-percent step for 0; a set
    // without storage only changes its sizes.
    set.resize_set(7);
    EXPECT_EQ(set.bucket_count(), 7u);
    EXPECT_EQ(set.grow_threshold(), 5u);
    EXPECT_EQ(set.size(), 200u);
    for (unsigned k = 0; k < 200; ++k) ASSERT_TRUE(set.exists(k * 7919u));
    SET empty;
    empty.resize_set(0);
    EXPECT_EQ(empty.bucket_count(), 97u);
    EXPECT_FALSE(empty.has_storage());
}

TEST(KtlHashSetLite, ClearKeepsOrDropsBucketsAndNodes) {
    SET set;
    for (unsigned k = 0; k < 10; ++k) set.insert(k);
    std::set<const void*> nodes;
    for (auto it = set.begin(); it != set.end(); ++it) nodes.insert(it.node());

    set.clear(true, true);
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(set.has_storage());
    EXPECT_EQ(set.begin(), set.end());
    EXPECT_FALSE(set.exists(3));
    for (unsigned k = 100; k < 110; ++k) {
        EXPECT_EQ(nodes.count(set.insert(k).first.node()), 1u) << "a parked node is reused";
    }

    set.clear(true, false);  // buckets kept, a fresh pool
    EXPECT_TRUE(set.has_storage());
    EXPECT_NE(set.node_pool(), nullptr);
    EXPECT_TRUE(set.insert(5).second);

    set.resize_set(7);
    set.clear(false, true);  // default bucket count; heads again, since the pool stays
    EXPECT_EQ(set.bucket_count(), 61u);
    EXPECT_TRUE(set.has_storage());
    EXPECT_TRUE(set.insert(6).second);

    set.clear(false, false);  // like a default-constructed set
    EXPECT_FALSE(set.has_storage());
    EXPECT_EQ(set.node_pool(), nullptr);
    EXPECT_EQ(set.bucket_count(), 61u);
    EXPECT_TRUE(set.insert(8).second);
    EXPECT_EQ(keys(set), (std::multiset<unsigned>{8}));

    SET fresh;
    fresh.clear(true, true);  // never allocated: stays without storage
    EXPECT_FALSE(fresh.has_storage());
    EXPECT_EQ(fresh.node_pool(), nullptr);
}

TEST(KtlHashSetLite, CopiesTakeTheSourceSizes) {
    const SET empty(100);
    const SET empty_copy(empty);
    EXPECT_FALSE(empty_copy.has_storage());
    EXPECT_EQ(empty_copy.bucket_count(), 127u);

    SET source(100);
    for (unsigned k = 0; k < 90; ++k) source.insert(k * 3u);
    const SET copy(source);
    EXPECT_EQ(copy.bucket_count(), source.bucket_count());
    EXPECT_EQ(copy.size(), 90u);
    EXPECT_EQ(keys(copy), keys(source));

    SET assigned;
    assigned.insert(1000);
    assigned = source;
    EXPECT_EQ(keys(assigned), keys(source));
    EXPECT_EQ(assigned.bucket_count(), source.bucket_count());
    const SET& self = assigned;
    assigned = self;  // assigning a set to itself keeps its keys
    EXPECT_EQ(assigned.size(), 90u);
    assigned = empty;  // released, with the default bucket count
    EXPECT_FALSE(assigned.has_storage());
    EXPECT_EQ(assigned.bucket_count(), 61u);

    // Keys that own memory are copied and destroyed with their nodes.
    KTL_HASH_SET_LITE<std::string> names;
    for (int i = 0; i < 60; ++i) names.insert("a fairly long routing element name " + std::to_string(i));
    KTL_HASH_SET_LITE<std::string> names_copy(names);
    names.clear(true, true);
    names.insert("reused");
    EXPECT_TRUE(names_copy.exists("a fairly long routing element name 59"));
    EXPECT_EQ(names_copy.size(), 60u);
    EXPECT_TRUE(names.exists("reused"));
}

TEST(KtlHashSetLite, AdvancingAPositionOfAGrownSetIsAnInternalError) {
    SET set;
    set.insert(1);
    auto it = set.begin();
    for (unsigned k = 2; k <= 49; ++k) set.insert(k);
    ASSERT_EQ(set.bucket_count(), 97u);
    const char* text = "(m_set != 0) && (m_bucket_cnt == m_set->bucket_count())";
    ktl_expect_internal_error([&] { ++it; }, text, "KTL_TEST", "h/ktl_hash_set_lite_sys");
    SET::const_iterator unset;
    ktl_expect_internal_error([&] { ++unset; }, text, "KTL_TEST", "h/ktl_hash_set_lite_sys");
}

TEST(KtlHashSetLite, StoredFormRoundTrip) {
    SET source;
    for (unsigned k = 0; k < 100; ++k) source.insert(k * 11u);
    const std::vector<std::uint8_t> bytes = pdb_write_value<PDB_SEGMENT>(source, true, "ktl");

    SET target;
    target.insert(7);  // replaced by the read
    pdb_read_value<PDB_SEGMENT>(target, bytes, true, "ktl");
    EXPECT_EQ(keys(target), keys(source));
    EXPECT_FALSE(target.exists(7));
    // Room for 100 keys was made at once: the prime for 125 buckets.
    EXPECT_EQ(target.bucket_count(), 127u);
}

}  // namespace
