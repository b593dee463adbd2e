// The concurrent grow-only cache: growth steps, sentinels, lookups and
// insertions from many threads at once, refills under the exclusive lock.
#include "ktl/ktl_concurrent_trivial_dense_hash.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include "ktl/test/ktl_test_util.h"

namespace {

// A two-word value, so that a reader seeing a half-written value would notice.
struct VALUE {
    std::uint64_t id = 0;
    // Holds the complement of id in values made by value_of(), so an all-zero or half-written
    // value fails the comparison with the expected pair.
    std::uint64_t check = 0;
};

// The product is formed in 64 bits, so it cannot wrap for a 32-bit key and two keys never share an
// id.
VALUE value_of(unsigned key) { return {key * 1000003ull, ~(key * 1000003ull)}; }

// Distinct, scattered, non-sentinel keys for n = 0, 1, ... (an odd multiplier
// is a bijection of the 32-bit words).
unsigned scattered_key(unsigned n) { return (n + 1) * 2654435761u; }

using CACHE = KTL::CONCURRENT_TRIVIAL_DENSE_HASH<unsigned, VALUE>;
constexpr const char* s_unit = "h/ktl_concurrent_trivial_dense_hash";

TEST(KtlConcurrentTrivialDenseHash, GrowsFromNothingTo16ThenTo32AtThe13thKey) {
    CACHE cache;
    EXPECT_EQ(cache.capacity(), 0u);
    EXPECT_FALSE(cache.find(5).has_value());
    std::vector<unsigned> capacity_after;
    // Twelve keys fill three quarters of 16 slots; the thirteenth would pass that load and doubles
    // the table. Key k is recorded at index k - 1, so [11] is the capacity after the twelfth.
    for (unsigned key = 1; key <= 13; ++key) {
        EXPECT_TRUE(cache.insert(key, value_of(key)));
        capacity_after.push_back(cache.capacity());
    }
    EXPECT_EQ(capacity_after[0], 16u);
    EXPECT_EQ(capacity_after[11], 16u);
    EXPECT_EQ(capacity_after[12], 32u);
    EXPECT_EQ(cache.count(), 13u);
    EXPECT_EQ(cache.deleted(), 0u);
    for (unsigned key = 1; key <= 13; ++key) {
        ASSERT_TRUE(cache.find(key).has_value());
        EXPECT_EQ(cache.find(key)->id, value_of(key).id);
    }
    EXPECT_FALSE(cache.find(14).has_value());
}

TEST(KtlConcurrentTrivialDenseHash, PresentKeyIsNotOverwrittenAndSentinelsAreRefused) {
    CACHE cache;
    EXPECT_TRUE(cache.insert(7, value_of(7)));
    EXPECT_FALSE(cache.insert(7, value_of(8)));
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.find(7)->id, value_of(7).id);

    // An empty slot holds key 0: looking it up must not "find" an empty slot.
    for (unsigned sentinel : {0u, 4294967295u, 4294967294u}) {
        EXPECT_FALSE(cache.find(sentinel).has_value()) << sentinel;
        ktl_expect_internal_error([&] { cache.insert(sentinel, value_of(1)); }, "!SENTINELS::is_sentinel(key)",
                                  "CDB_ATOM", s_unit);
    }
    EXPECT_EQ(cache.count(), 1u);
}

TEST(KtlConcurrentTrivialDenseHash, ManyThreadsInsertAndLookUpTheSameKeys) {
    // Asks for at least four threads, since hardware_concurrency() may report 0 or 1 and the tasks
    // would then hardly overlap.
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                std::max(4u, std::thread::hardware_concurrency()));
    constexpr unsigned s_keys = 20000;
    // Guards the test data: a key equal to either of the two highest words would be refused by
    // insert() instead of stored.
    for (unsigned n = 0; n < s_keys; ++n) ASSERT_LT(scattered_key(n), 4294967294u);
    CACHE cache;
    std::atomic<unsigned> inserted{0};
    std::atomic<unsigned> bad_values{0};
    // Every key is inserted by four tasks and looked up by all of them, while
    // the table grows from 16 to 32768 slots underneath.
    tbb::parallel_for(0u, 4 * s_keys, [&](unsigned i) {
        const unsigned key = scattered_key(i % s_keys);
        if (cache.insert(key, value_of(key))) inserted.fetch_add(1);
        // Whichever task won the insertion, the key is present from here on because nothing is
        // erased, so a miss counts as an error too.
        std::optional<VALUE> hit = cache.find(key);
        if (!hit || hit->id != value_of(key).id || hit->check != value_of(key).check) bad_values.fetch_add(1);
        // 7919 and 20000 share no factor and i * 7919 stays below 2^32, so this visits the keys in
        // another order. Such a key may not be inserted yet; a miss is allowed, a wrong value is
        // not.
        const unsigned other = scattered_key((i * 7919u) % s_keys);
        std::optional<VALUE> maybe = cache.find(other);
        if (maybe && maybe->id != value_of(other).id) bad_values.fetch_add(1);
    });
    EXPECT_EQ(bad_values.load(), 0u);
    EXPECT_EQ(inserted.load(), s_keys);
    EXPECT_EQ(cache.count(), s_keys);
    // With 20000 keys, 80000 < 3 * 32768 + 6 = 98310 holds, while 16384 slots would give only
    // 49158 and fail.
    EXPECT_LT(4ull * cache.count(), 3ull * cache.capacity() + 6) << "the load stays below three quarters";

    std::size_t visited = 0;
    cache.for_each([&](unsigned key, const VALUE& value) {
        ++visited;
        EXPECT_EQ(value.id, value_of(key).id);
    });
    EXPECT_EQ(visited, s_keys);
}

TEST(KtlConcurrentTrivialDenseHash, TwoThreadsRacingOnOneKeyMakeOneEntry) {
    for (int round = 0; round < 100; ++round) {
        CACHE cache;
        cache.insert(1, value_of(1));  // capacity set, so both race on the slot claim
        std::atomic<int> go{0};
        std::atomic<int> winners{0};
        auto racer = [&] {
            go.fetch_add(1);
            // Both threads spin until the other has arrived, which brings the two insert() calls
            // close together.
            while (go.load() < 2) {
            }
            if (cache.insert(99, value_of(99))) winners.fetch_add(1);
        };
        std::thread t1(racer);
        std::thread t2(racer);
        t1.join();
        t2.join();
        ASSERT_EQ(winners.load(), 1) << "round " << round;
        ASSERT_EQ(cache.count(), 2u);
    }
}

TEST(KtlConcurrentTrivialDenseHash, InsertOrAssignUnderTheExclusiveLockReplacesAndGrowsKeepingTheLock) {
    CACHE cache;
    cache.insert(3, value_of(3));
    std::unique_lock<CACHE::MUTEX_TYPE> lock(cache.mutex());
    cache.insert_or_assign(3, value_of(30), lock);
    EXPECT_EQ(cache.count(), 1u);
    // Forty new keys and key 3 make 41: too many for three quarters of 32 slots (24), within three
    // quarters of 64 (48).
    for (unsigned key = 100; key < 140; ++key) cache.insert_or_assign(key, value_of(key), lock);
    EXPECT_TRUE(lock.owns_lock());
    EXPECT_EQ(cache.count(), 41u);
    EXPECT_EQ(cache.capacity(), 64u);
    lock.unlock();
    EXPECT_EQ(cache.find(3)->id, value_of(30).id);
    EXPECT_EQ(cache.find(139)->id, value_of(139).id);

    // Growth needs the cache's own exclusive lock, held.
    CACHE other;
    // This lock is held, so the first half of the asserted condition is true and the mutex
    // comparison alone must refuse it.
    std::unique_lock<CACHE::MUTEX_TYPE> wrong(other.mutex());
    ktl_expect_internal_error([&] { cache.grow(100, wrong, false); }, "lock.owns_lock() && lock.mutex() == &m_mutex",
                              "CDB_ATOM", s_unit);
    wrong.unlock();
    std::unique_lock<CACHE::MUTEX_TYPE> own(cache.mutex());
    cache.grow(100, own, true);
    EXPECT_FALSE(own.owns_lock()) << "released before the old arrays are freed";
    // Three quarters of 128 is 96, too few for the 100 requested, so the table goes to 256.
    EXPECT_EQ(cache.capacity(), 256u);
    EXPECT_EQ(cache.find(139)->id, value_of(139).id);
}

}  // namespace
