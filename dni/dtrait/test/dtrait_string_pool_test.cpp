// The trait string pool: ids in order of first use, lookups by content, the
// growth of the id set and the second page of entries.
#include "dni/dtrait/dtrait_string_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace dtrait_string_pool_test {

using POOL = DTRAIT::STRING_POOL<unsigned int, unsigned int, true>;

TEST(DtraitStringPool, IdsFollowFirstUseAndTextsAreComparedByContent) {
    POOL pool;
    EXPECT_EQ(pool.intern("alpha"), std::make_pair(0u, true));
    EXPECT_EQ(pool.intern("alpha"), std::make_pair(0u, false));
    EXPECT_EQ(pool.intern(""), std::make_pair(1u, true)) << "the empty text is a text like any other";
    EXPECT_EQ(pool.intern(std::string_view("a\0b", 3)), std::make_pair(2u, true));
    EXPECT_EQ(pool.intern(std::string_view("a\0c", 3)), std::make_pair(3u, true)) << "compared past the NUL";
    EXPECT_EQ(pool.intern("a"), std::make_pair(4u, true));
    EXPECT_EQ(pool.intern(std::string_view("a\0b", 3)), std::make_pair(2u, false));
    EXPECT_EQ(pool.intern(""), std::make_pair(1u, false));

    // The pool keeps its own terminated copy.
    std::string source = "copied";
    const unsigned id = pool.intern(source).first;
    source[0] = 'X';
    EXPECT_EQ(pool.text(id), "copied");
    EXPECT_EQ(pool.text(id).data()[6], '\0');
    EXPECT_EQ(pool.text(1).size(), 0u);
    EXPECT_EQ(pool.text(2), std::string_view("a\0b", 3));
}

TEST(DtraitStringPool, TheIdSetGrowsAtThreeQuartersAndKeepsEveryId) {
    POOL pool;
    EXPECT_EQ(pool.capacity(), 512u);
    for (unsigned i = 0; i < 384; ++i) ASSERT_EQ(pool.intern("t" + std::to_string(i)).first, i);
    EXPECT_EQ(pool.capacity(), 512u);
    // (384 * 4 + 6) / 3 = 514 slots are needed for the next insertion, known text or not.
    EXPECT_EQ(pool.intern("t7"), std::make_pair(7u, false));
    EXPECT_EQ(pool.capacity(), 1024u);
    for (unsigned i = 0; i < 384; ++i) ASSERT_EQ(pool.intern("t" + std::to_string(i)), std::make_pair(i, false));
    EXPECT_EQ(pool.intern("new"), std::make_pair(384u, true));
}

TEST(DtraitStringPool, IdsPastTheFirstPageGoToASecondPage) {
    POOL pool;
    for (unsigned i = 0; i <= 65536; ++i) ASSERT_EQ(pool.intern(std::to_string(i)).first, i);
    EXPECT_EQ(pool.size(), 65537u);
    EXPECT_EQ(pool.text(65536), "65536");
    EXPECT_EQ(pool.text(65535), "65535");
    EXPECT_EQ(pool.intern("65536"), std::make_pair(65536u, false));
    // Destroying the pool frees one full page and one entry of the second (checked by the sanitizer build).
}

}  // namespace dtrait_string_pool_test
