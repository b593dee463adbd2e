// KTL_INT_SET_T over both word stores: membership, ordered iteration with
// negative values, erasure and the bit count.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "ktl/ktl_dense_hash.h"
#include "ktl/ktl_int_set.h"

TEST(KtlIntSet, OrderedStoreIteratesInAscendingOrder) {
    KTL_INT_SET_T<int> s;
    EXPECT_TRUE(s.empty());
    for (int v : {64, -1, 63, 0, -65, 0}) s.insert(v);
    EXPECT_EQ(std::vector<int>(s.begin(), s.end()), (std::vector<int>{-65, -1, 0, 63, 64}));
    EXPECT_EQ(s.size(), 5u);
    EXPECT_TRUE(s.contains(-65));
    EXPECT_FALSE(s.contains(-64));
    EXPECT_TRUE(s.erase(63));
    EXPECT_FALSE(s.erase(63));
    EXPECT_TRUE(s.erase(0));
    EXPECT_EQ(s.get_store().count(0), 0u);  // the word went with its last bit
    EXPECT_EQ(std::vector<int>(s.begin(), s.end()), (std::vector<int>{-65, -1, 64}));
    s.clear();
    EXPECT_TRUE(s.empty());
}

TEST(KtlIntSet, HashedStoreHoldsTheSameMembers) {
    KTL_INT_SET_T<int, KTL::DENSE_HASH<int, unsigned long long>> s;
    std::set<int> expected;
    for (int v = -300; v < 3000; v += 7) {
        s.insert(v);
        expected.insert(v);
    }
    const std::vector<int> got(s.begin(), s.end());
    EXPECT_EQ(std::set<int>(got.begin(), got.end()), expected);
    EXPECT_EQ(got.size(), expected.size());
    KTL_INT_SET_T<unsigned> u;
    u.insert(4000000000u);
    EXPECT_EQ(*u.begin(), 4000000000u);
}

TEST(KtlIntSet, CursorInsertionLooksEachWordUpOnce) {
    KTL_INT_SET_T<unsigned> set;
    KTL_INT_SET_T<unsigned>::INSERT_CURSOR cursor;
    for (unsigned v : {1u, 2u, 63u, 64u, 200u, 3u}) set.insert(v, cursor);  // back to an earlier word too
    EXPECT_EQ(std::vector<unsigned>(set.begin(), set.end()), (std::vector<unsigned>{1, 2, 3, 63, 64, 200}));
    EXPECT_EQ(set.get_store().size(), 3u);
    set.erase(3);
    set.erase(1);
    set.erase(2);
    set.erase(63);  // the cursor's word is gone
    cursor.reset();
    set.insert(5, cursor);
    set.insert(6, cursor);
    EXPECT_EQ(std::vector<unsigned>(set.begin(), set.end()), (std::vector<unsigned>{5, 6, 64, 200}));
}

// Words released to a spare list come back under new keys: below the last
// word, an existing word, past the last word, and allocated once none is left.
TEST(KtlIntSet, ReleasedWordsAreReused) {
    KTL_INT_SET_T<unsigned> set;
    for (unsigned v : {1u, 65u, 130u}) set.insert(v);
    std::vector<std::map<unsigned, unsigned long long>::node_type> spare;
    set.release_words(spare);
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(set.get_store().empty());
    ASSERT_EQ(spare.size(), 3u);
    const std::vector<unsigned> values = {640, 5, 6, 641, 900, 7000};
    const std::vector<std::size_t> spare_left = {2, 1, 1, 1, 0, 0};
    for (std::size_t i = 0; i < values.size(); ++i) {
        set.insert_word(values[i], spare) |= KTL_INT_SET_T<unsigned>::bit_of(values[i]);
        EXPECT_EQ(spare.size(), spare_left[i]) << values[i];
    }
    EXPECT_EQ(std::vector<unsigned>(set.begin(), set.end()), (std::vector<unsigned>{5, 6, 640, 641, 900, 7000}));
    EXPECT_EQ(set.get_store().size(), 4u);
    EXPECT_EQ(set.get_store().at(10), 0b11ULL);  // a reused word starts at zero
}
