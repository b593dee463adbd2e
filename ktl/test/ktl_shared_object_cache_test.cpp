// KTL::SHARED_OBJECT_CACHE: one live object per key, a persistent reference
// that release drops, expired entries refilled by the next insert.
#include <gtest/gtest.h>

#include <memory>

#include "ktl/ktl_shared_object_cache.h"

namespace {

using CACHE = KTL::SHARED_OBJECT_CACHE<const int, const int>;

TEST(KtlSharedObjectCache, LiveEntriesPersistenceAndExpiry) {
    CACHE cache;
    EXPECT_EQ(cache.lookup(1), nullptr);
    EXPECT_EQ(cache.release(1), nullptr);  // no entry
    EXPECT_FALSE(cache.any_loaded());

    auto first = std::make_shared<const int>(10);
    ASSERT_TRUE(cache.insert(1, first));
    EXPECT_FALSE(cache.insert(1, std::make_shared<const int>(11)));  // live: unchanged
    EXPECT_EQ(cache.lookup(1), first);
    EXPECT_TRUE(cache.is_persistent(1));

    // Persistent: it outlives its consumers until released.
    const std::weak_ptr<const int> watch = first;
    first.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_NE(cache.release(1), nullptr);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(cache.lookup(1), nullptr);
    EXPECT_FALSE(cache.any_loaded());

    // An expired entry takes a new object; release keeps the weak reference.
    auto second = std::make_shared<const int>(20);
    ASSERT_TRUE(cache.insert(1, second));
    cache.release(1);
    EXPECT_EQ(cache.lookup(1), second);
    EXPECT_FALSE(cache.is_persistent(1));
    EXPECT_EQ(cache.live_objects().size(), 1u);

    ASSERT_TRUE(cache.insert(2, std::make_shared<const int>(30)));
    cache.release_all();
    EXPECT_EQ(cache.lookup(2), nullptr);
    EXPECT_EQ(cache.lookup(1), second);  // still held by its consumer
}

}  // namespace
