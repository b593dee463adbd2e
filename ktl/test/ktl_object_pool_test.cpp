// Object pool: arrays come in their initial state, are recycled through the
// free list and carved from shared blocks; the owning array gives its
// records back, copies take arrays of their own.
#include "ktl/ktl_object_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

struct RECORD {
    float m_value = -1.0f;
    std::shared_ptr<int> m_shared;
};

using POOL = KTL_OBJECT_POOL<RECORD, 4096, true>;
using ARRAY = KTL_POOL_ALLOCATED_ARRAY<RECORD, 4096>;

TEST(KtlObjectPoolTest, ArraysComeInTheirInitialStateAndAreRecycled) {
    POOL pool(3);
    RECORD* a = pool.acquire();
    RECORD* b = pool.acquire();
    EXPECT_NE(a, b);
    const std::ptrdiff_t gap = reinterpret_cast<char*>(b) - reinterpret_cast<char*>(a);
    EXPECT_GE(gap < 0 ? -gap : gap, static_cast<std::ptrdiff_t>(3 * sizeof(RECORD)));  // no overlap
    auto shared = std::make_shared<int>(7);
    a[2].m_value = 5.0f;
    a[2].m_shared = shared;
    pool.release(a);
    EXPECT_EQ(shared.use_count(), 1);  // releasing destroys the records
    EXPECT_EQ(pool.free_count(), 1u);
    RECORD* again = pool.acquire();
    EXPECT_EQ(again, a);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again[i].m_value, -1.0f);
        EXPECT_EQ(again[i].m_shared, nullptr);
    }
    pool.release(again);
    pool.release(b);

    // Many arrays: all distinct, several blocks; an array larger than a block gets its own.
    std::set<RECORD*> seen;
    std::vector<RECORD*> taken;
    for (int i = 0; i < 1000; ++i) {
        taken.push_back(pool.acquire());
        seen.insert(taken.back());
    }
    EXPECT_EQ(seen.size(), 1000u);
    for (RECORD* r : taken) pool.release(r);
    POOL big(1000);
    RECORD* wide = big.acquire();
    wide[999].m_value = 1.0f;
    big.release(wide);
}

TEST(KtlObjectPoolTest, OwningArrayReleasesCopiesAndMoves) {
    POOL pool(2);
    {
        ARRAY none(nullptr);
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(none.begin(), none.end());
        ARRAY first(&pool);
        ASSERT_EQ(first.size(), 2u);
        first[1].m_value = 3.0f;
        ARRAY copy(first);
        EXPECT_NE(copy.begin(), first.begin());
        EXPECT_EQ(copy[1].m_value, 3.0f);
        ARRAY moved(std::move(first));
        EXPECT_TRUE(first.empty());
        EXPECT_EQ(moved[1].m_value, 3.0f);
        copy = moved;
        EXPECT_EQ(copy.size(), 2u);
    }
    EXPECT_EQ(pool.free_count(), 3u);  // every array taken went back
}

}  // namespace
