#include "ktl/ktl_hash_lite_sys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ktl/ktl_dense_hash_set.h"
#include "ktl/test/ktl_test_util.h"

namespace {

using UINT_MAP = KTL_HASH_LITE<unsigned, unsigned>;

TEST(KtlHashLite, NewTableHoldsOnlyItsSizes) {
    UINT_MAP map;
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.bucket_count(), 61u);  // ktl_hash_lite_get_next_prime(60)
    EXPECT_EQ(map.grow_limit(), 48u);
    EXPECT_EQ(map.node_pool(), nullptr);
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_EQ(map.find(3), map.end());
    EXPECT_EQ(map.erase(3), 0u);

    // Sized for n entries: the prime not below (5n + 3) / 4.
    EXPECT_EQ(UINT_MAP(100).bucket_count(), 127u);  // 125 -> 127
    EXPECT_EQ(UINT_MAP(48).bucket_count(), 61u);
    EXPECT_EQ(UINT_MAP(0).bucket_count(), 2u);
}

// The lookup hints read no table before the first insertion, and after it
// pass over an empty bucket; the table stays as it was.
TEST(KtlHashLite, LookupHintsNeedNoTableAndChangeNothing) {
    UINT_MAP map;
    map.prefetch_bucket(3);
    map.prefetch_first_node(3);
    EXPECT_EQ(map.node_pool(), nullptr);
    map.insert_impl(7u, 1u);
    for (const unsigned key : {7u, 8u}) {
        map.prefetch_bucket(key);
        map.prefetch_first_node(key);
    }
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.find(7u)->second, 1u);
    EXPECT_EQ(map.find(8u), map.end());
}

// 48 is four fifths of 61 (truncated): the 49th entry grows the table, then
// every growth is the platform's 50-percent step.
TEST(KtlHashLite, GrowsWhenTheCountPassesFourFifthsOfTheBuckets) {
    UINT_MAP map;
    std::vector<std::pair<unsigned, unsigned>> growths;  // (entries after insertion, new bucket count)
    for (unsigned k = 0; k < 200; ++k) {
        const unsigned before = map.bucket_count();
        auto [it, inserted] = map.insert_impl(k * 7919u, k);
        ASSERT_TRUE(inserted);
        ASSERT_EQ(it->first, k * 7919u);
        ASSERT_EQ(it->second, k);
        // The returned iterator is valid in the grown table.
        ASSERT_EQ(it.recorded_bucket_count(), map.bucket_count());
        ASSERT_EQ(it.bucket(), (k * 7919u) % map.bucket_count());
        if (map.bucket_count() != before) growths.emplace_back(map.size(), map.bucket_count());
        ASSERT_LE(map.size(), map.grow_limit());
    }
    const std::vector<std::pair<unsigned, unsigned>> expected = {{49, 97}, {78, 149}, {120, 223}, {179, 337}};
    EXPECT_EQ(growths, expected);
    for (unsigned k = 0; k < 200; ++k) {
        auto it = map.find(k * 7919u);
        ASSERT_NE(it, map.end());
        EXPECT_EQ(it->second, k);
    }
    EXPECT_EQ(map.find(1), map.end());
}

TEST(KtlHashLite, InsertingAPresentKeyChangesNothing) {
    UINT_MAP map;
    auto first = map.insert_impl(5, 50);
    auto second = map.insert_impl(5, 99);
    EXPECT_TRUE(first.second);
    EXPECT_FALSE(second.second);
    EXPECT_EQ(second.first, first.first);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.find(5)->second, 50u);
    EXPECT_FALSE(map.insert({5, 7}).second);
    EXPECT_EQ(map[5], 50u);
    map[6] += 2;
    EXPECT_EQ(map.find(6)->second, 2u);
}

// The key's bucket: unsigned keys as themselves, pointers by address >> 3, and
// strings by the shift-add-xor hash over signed bytes, each modulo the bucket count.
TEST(KtlHashLite, KeysHashToTheirBuckets) {
    UINT_MAP by_value;
    by_value.insert_impl(130, 1);
    EXPECT_EQ(by_value.find(130).bucket(), 130u % 61u);
    // The end iterator of a missing key stands in the key's bucket.
    EXPECT_EQ(by_value.find(131).bucket(), 131u % 61u);

    int objects[4];
    KTL_HASH_LITE<const int*, int> by_address;
    for (int i = 0; i < 4; ++i) by_address.insert_impl(&objects[i], i);
    for (int i = 0; i < 4; ++i) {
        auto it = by_address.find(&objects[i]);
        ASSERT_NE(it, by_address.end());
        EXPECT_EQ(it->second, i);
        EXPECT_EQ(it.bucket(), static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&objects[i]) >> 3) % 61u);
    }

    const std::vector<std::pair<std::string, std::uint32_t>> strings = {{"", 0u},
                                                                        {"abc", 110586u},
                                                                        {"\xff", 4294967295u},
                                                                        {"a\xe9"
                                                                         "b",
                                                                         100146u},
                                                                        {"cdb_atom_netlist", 4280650577u}};
    KTL_HASH_LITE<std::string, int> by_text;
    for (const auto& [text, hash] : strings) {
        EXPECT_EQ(KTL_OPS<std::string>::hash(text), hash) << text;
        by_text.insert_impl(text, 1);
        EXPECT_EQ(by_text.find(text).bucket(), hash % 61u) << text;
    }
    EXPECT_FALSE(KTL_OPS<std::string>::equal("ab", std::string("ab\0", 3)));
}

// Text keys are found from a view of the text, with the hash of the text.
TEST(KtlHashLite, FindAsSearchesTextKeysByView) {
    KTL_HASH_LITE<std::string, int> by_text;
    EXPECT_EQ(by_text.find_as(std::string_view("a")), by_text.end());
    for (int i = 0; i < 100; ++i) by_text.insert_impl("k" + std::to_string(i), i);
    const char buffer[] = "k42k4";
    auto it = by_text.find_as(std::string_view(buffer, 3));
    ASSERT_NE(it, by_text.end());
    EXPECT_EQ(it->second, 42);
    EXPECT_EQ(by_text.find_as(std::string_view(buffer + 3, 2))->second, 4);
    EXPECT_EQ(by_text.find_as(std::string_view("k4\0", 3)), by_text.end());
    EXPECT_EQ(by_text.find_as(std::string_view("k100")), by_text.end());
}

// Chains are pushed at the head, and growing pushes every node of an old chain
// at the head of its new bucket, so one chain comes out reversed.
TEST(KtlHashLite, ChainOrderAndResizeRelinksWithoutCopying) {
    UINT_MAP map;
    // 0, 427 and 854 share bucket 0 of 61 and of 7.
    for (unsigned k : {0u, 427u, 854u}) map.insert_impl(k, k);
    std::vector<unsigned> order;
    for (const auto& [key, value] : map) order.push_back(key);
    EXPECT_EQ(order, (std::vector<unsigned>{854, 427, 0}));
    const unsigned* value_address = &map.find(427)->second;

    map.resize_hash(7);
    EXPECT_EQ(map.bucket_count(), 7u);
    EXPECT_EQ(map.grow_limit(), 5u);
    order.clear();
    for (const auto& [key, value] : map) order.push_back(key);
    EXPECT_EQ(order, (std::vector<unsigned>{0, 427, 854}));
    EXPECT_EQ(&map.find(427)->second, value_address);

    // Without a bucket array only the sizes change.
    UINT_MAP empty;
    empty.resize_hash(0);
    EXPECT_EQ(empty.bucket_count(), 97u);
    EXPECT_EQ(empty.grow_limit(), 77u);
    EXPECT_EQ(empty.node_pool(), nullptr);
}

TEST(KtlHashLite, WalkingAnIteratorOfAGrownTableIsAnInternalError) {
    UINT_MAP map;
    map.insert_impl(1, 1);
    auto it = map.begin();
    for (unsigned k = 2; k <= 49; ++k) map.insert_impl(k, k);
    ASSERT_EQ(map.bucket_count(), 97u);
    ktl_expect_internal_error([&] { ++it; }, "(m_hash != 0) && (m_bucket_cnt == m_hash->bucket_count())", "CDB_ATOM",
                              "h/ktl_hash_lite_sys");
    UINT_MAP::iterator unset;
    ktl_expect_internal_error([&] { ++unset; }, "(m_hash != 0) && (m_bucket_cnt == m_hash->bucket_count())", "CDB_ATOM",
                              "h/ktl_hash_lite_sys");
    // An end iterator of a valid table stays at the end.
    auto end = map.end();
    ++end;
    EXPECT_EQ(end, map.end());
}

// The first insertion creates the pool with the table's parameters; erased
// nodes are recycled before the pool is asked again.
TEST(KtlHashLite, NodesComeFromThePoolAndErasedNodesAreReused) {
    UINT_MAP map;
    map.insert_impl(1, 10);
    const KTL_MEM_POOL* pool = map.node_pool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->countdown(), 3);  // one standard chunk made
    EXPECT_EQ(pool->countdown_reload(), 4);
    EXPECT_EQ(pool->current_chunk_size(), 512u);
    EXPECT_EQ(pool->largest_chunk_size(), 4096u);
    EXPECT_EQ(pool->parameter(), 4u);
    EXPECT_EQ(pool->keep_at_head_threshold(), 7u);
    EXPECT_EQ(pool->head()->size(), 512u);
    EXPECT_EQ(pool->head()->m_free_bytes, 512u - sizeof(UINT_MAP::NODE));

    const UINT_MAP::NODE* node = map.find(1).node();
    EXPECT_EQ(map.erase(1), 1u);
    EXPECT_EQ(map.erase(1), 0u);
    EXPECT_EQ(map.size(), 0u);
    map.insert_impl(2, 20);
    EXPECT_EQ(map.find(2).node(), node);
    EXPECT_EQ(pool->head()->m_free_bytes, 512u - sizeof(UINT_MAP::NODE));

    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.begin(), map.end());
    map.insert_impl(3, 30);
    EXPECT_EQ(map.find(3).node(), node);
}

TEST(KtlHashLite, ClearKeepsOrDropsBucketsAndNodes) {
    UINT_MAP map;
    for (unsigned k = 0; k < 10; ++k) map.insert_impl(k, k);
    std::set<const void*> nodes;
    for (auto it = map.begin(); it != map.end(); ++it) nodes.insert(it.node());

    map.clear(true, true);  // buckets and nodes kept: the parked nodes come back
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_EQ(map.find(3), map.end());
    for (unsigned k = 100; k < 110; ++k) {
        EXPECT_EQ(nodes.count(map.insert_impl(k, k).first.node()), 1u) << "a parked node is reused";
    }

    map.clear(true, false);  // buckets kept, a fresh pool
    EXPECT_NE(map.node_pool(), nullptr);
    EXPECT_TRUE(map.insert_impl(5, 50).second);

    map.resize_hash(7);
    map.clear(false, true);  // the default bucket count; the pool stays
    EXPECT_EQ(map.bucket_count(), 61u);
    EXPECT_NE(map.node_pool(), nullptr);
    EXPECT_TRUE(map.insert_impl(6, 60).second);

    map.clear(false, false);  // like a default-constructed map
    EXPECT_EQ(map.node_pool(), nullptr);
    EXPECT_EQ(map.bucket_count(), 61u);
    EXPECT_TRUE(map.insert_impl(8, 80).second);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.find(8)->second, 80u);

    UINT_MAP fresh;
    fresh.clear(true, true);  // never allocated: stays without storage
    EXPECT_EQ(fresh.node_pool(), nullptr);
}

TEST(KtlHashLite, EraseByIteratorReturnsTheNextEntry) {
    UINT_MAP map;
    for (unsigned k = 0; k < 100; ++k) map.insert_impl(k, k);
    for (auto it = map.begin(); it != map.end();) {
        if (it->first % 2 == 0) {
            it = map.erase(it);
        } else {
            ++it;
        }
    }
    EXPECT_EQ(map.size(), 50u);
    std::map<unsigned, unsigned> seen;
    for (const auto& [key, value] : map) seen[key] = value;
    EXPECT_EQ(seen.size(), 50u);
    for (const auto& [key, value] : seen) EXPECT_EQ(key % 2, 1u);

    UINT_MAP other;
    other.insert_impl(1, 1);
    ktl_expect_internal_error([&] { map.erase(other.begin()); },
                              "(pos.m_hash == this) && (pos.m_bucket_cnt == bucket_count())", "CDB_ATOM",
                              "h/ktl_hash_lite_sys");
    EXPECT_EQ(map.erase(map.end()), map.end());
}

struct COUNTED {
    explicit COUNTED(int* count) : m_count(count) {}
    COUNTED(const COUNTED& o) : m_count(o.m_count) {}
    ~COUNTED() { ++*m_count; }
    int* m_count;
};

// Every entry is destroyed exactly once: on erase, on clear, or with the
// table; string keys and set values release their storage (the sanitizer
// build checks for leaks).
TEST(KtlHashLite, EntriesAreDestroyedOnceAndOwnedStorageIsReleased) {
    int destroyed = 0;
    {
        KTL_HASH_LITE<unsigned, COUNTED> map;
        for (unsigned k = 0; k < 3; ++k) map.insert_impl(k, COUNTED(&destroyed));
        destroyed = 0;  // the temporaries
        map.erase(1);
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_EQ(destroyed, 3);

    KTL_HASH_LITE<std::string, KTL::DENSE_HASH_SET<std::uint32_t>> sets;
    for (int i = 0; i < 100; ++i) {
        KTL::DENSE_HASH_SET<std::uint32_t> set;
        for (std::uint32_t v = 0; v < 20; ++v) set.insert(v * i);
        sets.insert_impl("a fairly long key that does not fit inline #" + std::to_string(i), std::move(set));
    }
    sets.erase("a fairly long key that does not fit inline #7");
    EXPECT_EQ(sets.size(), 99u);
    EXPECT_TRUE(sets.find("a fairly long key that does not fit inline #8")->second.contains(8 * 19));
}

TEST(KtlHashLite, CopyAndMove) {
    KTL_HASH_LITE<std::string, int> map;
    for (int i = 0; i < 60; ++i) map.insert_impl("k" + std::to_string(i), i);
    KTL_HASH_LITE<std::string, int> copy(map);
    EXPECT_EQ(copy.size(), 60u);
    EXPECT_EQ(copy.bucket_count(), map.bucket_count());
    for (int i = 0; i < 60; ++i) EXPECT_EQ(copy.find("k" + std::to_string(i))->second, i);
    copy.erase("k0");
    EXPECT_TRUE(map.contains("k0"));

    KTL_HASH_LITE<std::string, int> moved(std::move(map));
    EXPECT_EQ(moved.size(), 60u);
    EXPECT_EQ(map.size(), 0u);          // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(map.begin(), map.end());  // NOLINT(bugprone-use-after-move)
    map.insert_impl("again", 1);        // still usable
    EXPECT_EQ(map.size(), 1u);
    copy = moved;
    EXPECT_EQ(copy.size(), 60u);
    copy = std::move(map);
    EXPECT_EQ(copy.size(), 1u);
}

struct EDGE {
    int m_source;
    int m_target;
    bool operator==(const EDGE&) const = default;
};

}  // namespace

template <>
struct std::hash<EDGE> {
    std::size_t operator()(const EDGE& e) const noexcept {
        return (static_cast<std::uint32_t>(e.m_source) << 14) + static_cast<std::uint32_t>(e.m_target);
    }
};

namespace {

TEST(KtlHashLite, StdHashPolicy) {
    KTL_HASH_LITE<EDGE, int, KTL_OPS_USING_STD_HASH<EDGE>> edges;
    EXPECT_TRUE(edges.insert_impl({1, 2}, 0).second);
    EXPECT_FALSE(edges.insert_impl({1, 2}, 5).second);  // the first id stays
    EXPECT_TRUE(edges.insert_impl({2, 1}, 1).second);
    EXPECT_EQ(edges.find({1, 2})->second, 0);
    EXPECT_EQ(edges.find({1, 2}).bucket(), ((1u << 14) + 2u) % 61u);
    EXPECT_EQ(edges.find({3, 3}), edges.end());
}

}  // namespace
