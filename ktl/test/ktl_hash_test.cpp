#include "ktl/ktl_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using CSTR_MAP = KTL_HASH<char const*, int, KTL_CSTR_OPS>;
using UINT_MAP = KTL_HASH<unsigned, unsigned>;

// The keys of one chain, head first.
template <typename MAP>
std::vector<unsigned> chain(MAP const& map, std::uint32_t bucket) {
    std::vector<unsigned> keys;
    for (auto const* n = map.bucket_head(bucket); n != nullptr; n = n->m_next) keys.push_back(n->m_key);
    return keys;
}

// Every chain's links agree: the head has no previous node, each next's
// previous is the node itself, and every node sits in its key's bucket.
template <typename MAP, typename OPS>
void expect_consistent_chains(MAP const& map) {
    std::uint32_t total = 0;
    for (std::uint32_t b = 0; b < map.bucket_count(); ++b) {
        auto const* head = map.bucket_head(b);
        if (head != nullptr) {
            EXPECT_EQ(head->m_prev, nullptr);
        }
        for (auto const* n = head; n != nullptr; n = n->m_next) {
            ++total;
            EXPECT_EQ(OPS::hash(n->m_key) % map.bucket_count(), b);
            if (n->m_next != nullptr) {
                EXPECT_EQ(n->m_next->m_prev, n);
            }
        }
    }
    EXPECT_EQ(total, map.size());
}

TEST(KtlHash, StringHashFollowsTheShiftAddXorRule) {
    EXPECT_EQ(KTL_CSTR_OPS::hash(""), 0u);
    EXPECT_EQ(KTL_CSTR_OPS::hash("a"), 97u);  // 0 ^ (0 + 0 + 97)
    EXPECT_EQ(KTL_CSTR_OPS::hash("ab"), 97u ^ (3104u + 24u + 98u));
    // A byte above 127 is added as a negative number: 0 ^ (0 + 0 + (-1)).
    EXPECT_EQ(KTL_CSTR_OPS::hash("\xff"), 0xffffffffu);
    EXPECT_EQ(KTL_CSTR_OPS::hash("\x80"), static_cast<std::uint32_t>(-128));
    EXPECT_TRUE(KTL_CSTR_OPS::equal("help", std::string("help").c_str()));
    EXPECT_FALSE(KTL_CSTR_OPS::equal("help", "help_ids"));
    EXPECT_FALSE(KTL_CSTR_OPS::equal("", nullptr));
}

TEST(KtlHash, ResizeGrowsOnlyPastFourFifthsOfTheRequest) {
    CSTR_MAP map;
    EXPECT_EQ(map.bucket_count(), 61u);
    for (std::uint32_t n : {0u, 3u, 48u}) {  // 48 / 4 * 5 = 60 <= 61
        map.resize(n);
        EXPECT_EQ(map.bucket_count(), 61u) << n;
    }
    map.resize(52);  // 52 / 4 * 5 = 65 > 61
    EXPECT_EQ(map.bucket_count(), ktl_hash_50_percent_increase_size(65));
    unsigned const grown = map.bucket_count();
    map.resize(4);  // never shrinks
    EXPECT_EQ(map.bucket_count(), grown);
}

TEST(KtlHash, SameTextThroughAnotherPointerFindsTheFirstEntry) {
    CSTR_MAP map;
    char first[] = "revision";
    std::string second = "revision";
    map[first] = 10;
    int& again = map[second.c_str()];
    EXPECT_EQ(again, 10);
    EXPECT_EQ(map.size(), 1u);
    auto pos = map.find("revision");
    ASSERT_NE(pos.m_node, nullptr);
    EXPECT_EQ(pos.m_node->m_key, first);  // the stored key is the first pointer
    EXPECT_EQ(&pos.m_node->m_value, &again);
}

TEST(KtlHash, EmptyTextIsAKeyInBucketZero) {
    CSTR_MAP map;
    map[""] = 12;
    auto pos = map.find("");
    EXPECT_EQ(pos.m_bucket, 0u);
    ASSERT_NE(pos.m_node, nullptr);
    EXPECT_EQ(pos.m_node->m_value, 12);
    EXPECT_EQ(map.bucket_head(0), pos.m_node);
}

TEST(KtlHash, FindOfAnAbsentKeyStillNamesItsBucket) {
    CSTR_MAP map;
    map["h"] = 1;
    auto pos = map.find("long_help");
    EXPECT_EQ(pos.m_map, &map);
    EXPECT_EQ(pos.m_node, nullptr);
    EXPECT_EQ(pos.m_bucket, KTL_CSTR_OPS::hash("long_help") % 61u);
    EXPECT_EQ(pos.m_bucket_count, 61u);
    EXPECT_EQ(map.hash_search(KTL_CSTR_OPS::hash("h"), "h")->m_value, 1);
    EXPECT_EQ(map.hash_search(KTL_CSTR_OPS::hash("x"), "x"), nullptr);
}

// Keys 0, 61 and 122 share bucket 0 of a new integer map: each new node goes in
// front of its chain, and growth relinks chains in bucket order, head first.
TEST(KtlHash, NewNodesGoInFrontAndGrowthRelinksInBucketOrder) {
    UINT_MAP map;
    map[0] = 1;
    map[61] = 2;
    map[122] = 3;
    EXPECT_EQ(chain(map, 0), (std::vector<unsigned>{122, 61, 0}));
    EXPECT_EQ(map[61], 2u);  // found, nothing inserted
    EXPECT_EQ(map.size(), 3u);

    // Keys 3 and 100 lie in buckets 3 and 39 of 61 and collide in bucket 3 of
    // 97: old bucket 3 is relinked first, then key 100 goes in front of it.
    UINT_MAP grown;
    grown[3] = 0;
    grown[100] = 0;
    grown.resize(52);
    ASSERT_EQ(grown.bucket_count(), 97u);  // the platform's step from 65
    EXPECT_EQ(chain(grown, 3), (std::vector<unsigned>{100, 3}));
    expect_consistent_chains<UINT_MAP, KTL_OPS<unsigned, void>>(grown);
}

// An insertion into an occupied chain counts a collision; finding a key does
// not, and reallocating the buckets starts the count again.
TEST(KtlHash, CollisionsCountUntilTheBucketsGrow) {
    UINT_MAP map;
    EXPECT_EQ(map.collision_count(), 0u);
    map[0] = 1;
    map[1] = 1;  // another bucket
    EXPECT_EQ(map.collision_count(), 0u);
    map[61] = 2;
    map[122] = 3;
    (void)map[61];
    EXPECT_EQ(map.collision_count(), 2u);
    map.resize(48);  // 60 <= 61 buckets: nothing moves, the count stays
    EXPECT_EQ(map.collision_count(), 2u);
    map.resize(52);
    EXPECT_EQ(map.bucket_count(), 97u);
    EXPECT_EQ(map.collision_count(), 0u);
}

TEST(KtlHash, ValueReferencesSurviveGrowth) {
    UINT_MAP map;
    unsigned& first = map[7];
    first = 70;
    std::vector<unsigned*> refs;
    for (unsigned k = 100; k < 1100; ++k) refs.push_back(&(map[k] = k * 2));
    EXPECT_GT(map.bucket_count(), 61u);
    EXPECT_EQ(&map[7], &first);
    EXPECT_EQ(first, 70u);
    for (unsigned k = 100; k < 1100; ++k) {
        EXPECT_EQ(refs[k - 100], &map[k]);
        EXPECT_EQ(*refs[k - 100], k * 2);
    }
    EXPECT_EQ(map.size(), 1001u);
    // About 0.8 entries per bucket at most after every insertion.
    EXPECT_GE(std::uint64_t(map.bucket_count()), std::uint64_t(map.size() / 4) * 5);
    expect_consistent_chains<UINT_MAP, KTL_OPS<unsigned, void>>(map);
}

TEST(KtlHash, ClearKeepsTheBucketCount) {
    UINT_MAP map;
    for (unsigned k = 0; k < 200; ++k) map[k] = k;
    std::uint32_t const buckets = map.bucket_count();
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.bucket_count(), buckets);
    EXPECT_EQ(map.find(5).m_node, nullptr);
    for (std::uint32_t b = 0; b < buckets; ++b) EXPECT_EQ(map.bucket_head(b), nullptr);
    map[5] = 9;  // usable again
    EXPECT_EQ(map[5], 9u);
}

TEST(KtlHash, EraseUnlinksOneNodeAndCopiesKeepChainOrder) {
    UINT_MAP map;
    // 3, 64 and 125 share bucket 3 of 61; the newest heads the chain.
    for (unsigned k : {3u, 64u, 125u, 10u}) map[k] = k + 1;
    std::vector<unsigned> order;
    map.for_each([&](unsigned key, unsigned) { order.push_back(key); });
    EXPECT_EQ(order, (std::vector<unsigned>{125, 64, 3, 10}));

    UINT_MAP copy(map);
    std::vector<unsigned> copied;
    copy.for_each([&](unsigned key, unsigned value) {
        copied.push_back(key);
        EXPECT_EQ(value, key + 1);
    });
    EXPECT_EQ(copied, order);
    EXPECT_EQ(copy.bucket_count(), map.bucket_count());

    for (unsigned k : {64u, 125u, 3u}) {  // middle, head, last of the chain
        EXPECT_TRUE(map.erase(k));
        EXPECT_FALSE(map.erase(k));
        expect_consistent_chains<UINT_MAP, KTL_OPS<unsigned, void>>(map);
    }
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.bucket_head(3), nullptr);
    EXPECT_EQ(copy.size(), 4u);  // the copy owns its own nodes
    copy = map;
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy.find(10).m_node->m_value, 11u);
}

}  // namespace
