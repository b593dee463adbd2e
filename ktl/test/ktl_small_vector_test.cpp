#include "ktl/ktl_small_vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "ktl/test/ktl_test_util.h"

namespace {

using PTR_VECTOR = KTL_SMALL_VECTOR<int*>;

int g_objects[16];
int* p(int i) { return &g_objects[i]; }

std::vector<int*> contents(const PTR_VECTOR& v) { return std::vector<int*>(v.begin(), v.end()); }

unsigned char first_byte(const PTR_VECTOR& v) {
    unsigned char b;
    std::memcpy(&b, &v, 1);
    return b;
}

// Two pointers live inline, in the last 16 bytes, with the size in bits 1-7
// of the first byte; the third moves the vector to a heap block of 4, whose
// begin pointer occupies the first 8 bytes.
TEST(KtlSmallVector, TwoPointersInlineThenAHeapBlockOfFour) {
    PTR_VECTOR v;
    EXPECT_TRUE(v.is_inline());
    EXPECT_EQ(first_byte(v), 1);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), 2u);
    v.push_back(p(0));
    v.push_back(p(1));
    EXPECT_TRUE(v.is_inline());
    EXPECT_EQ(first_byte(v), 2 * 2 + 1);
    int* stored[2];
    std::memcpy(stored, reinterpret_cast<const unsigned char*>(&v) + 8, sizeof(stored));
    EXPECT_EQ(stored[0], p(0));
    EXPECT_EQ(stored[1], p(1));

    v.push_back(p(2));
    EXPECT_FALSE(v.is_inline());
    EXPECT_EQ(v.capacity(), 4u);
    int* begin;
    std::memcpy(&begin, &v, sizeof(begin));
    EXPECT_EQ(reinterpret_cast<int**>(begin), v.data());
    EXPECT_EQ(contents(v), (std::vector<int*>{p(0), p(1), p(2)}));
    v.push_back(p(3));
    v.push_back(p(4));
    EXPECT_EQ(v.capacity(), 8u);  // max(2 * 4, 5)

    // Once on the heap it stays there.
    v.clear();
    EXPECT_FALSE(v.is_inline());
    EXPECT_EQ(v.capacity(), 8u);
    v.resize(1, nullptr);
    EXPECT_FALSE(v.is_inline());
}

// insert(pos, count, value): appends the copies (growing inline -> max(size +
// count, 4), heap -> max(2 * capacity, size + count)) and rotates them into place.
TEST(KtlSmallVector, InsertCopiesBeforeThePosition) {
    struct CASE {
        std::vector<int> start;  // pushed first
        std::size_t pos;
        std::size_t count;
        std::vector<int> expected;  // 9 is the inserted value
        std::size_t capacity;
        bool is_inline;
    };
    const std::vector<CASE> cases = {
        {{}, 0, 2, {9, 9}, 2, true},
        {{0}, 0, 1, {9, 0}, 2, true},
        {{0, 1}, 1, 0, {0, 1}, 2, true},
        {{0, 1}, 1, 3, {0, 9, 9, 9, 1}, 5, false},                           // inline -> max(5, 4)
        {{0}, 1, 2, {0, 9, 9}, 4, false},                                    // inline -> max(3, 4)
        {{0, 1, 2}, 0, 1, {9, 0, 1, 2}, 4, false},                           // heap, fits
        {{0, 1, 2, 3}, 2, 1, {0, 1, 9, 2, 3}, 8, false},                     // heap 4 -> max(8, 5)
        {{0, 1, 2, 3}, 4, 7, {0, 1, 2, 3, 9, 9, 9, 9, 9, 9, 9}, 11, false},  // heap 4 -> max(8, 11)
    };
    for (const CASE& c : cases) {
        PTR_VECTOR v;
        for (int i : c.start) v.push_back(p(i));
        int** at = v.insert(v.begin() + c.pos, c.count, p(9));
        EXPECT_EQ(at, v.begin() + c.pos);
        std::vector<int*> expected;
        for (int i : c.expected) expected.push_back(p(i));
        EXPECT_EQ(contents(v), expected) << "case pos " << c.pos << " count " << c.count;
        EXPECT_EQ(v.capacity(), c.capacity) << "case pos " << c.pos << " count " << c.count;
        EXPECT_EQ(v.is_inline(), c.is_inline);
    }

    // The value may be an element of the vector itself.
    PTR_VECTOR v;
    v.push_back(p(0));
    v.push_back(p(1));
    v.insert(v.begin(), 2, v[1]);
    EXPECT_EQ(contents(v), (std::vector<int*>{p(1), p(1), p(0), p(1)}));
    ktl_expect_internal_error([&] { v.insert(v.begin() + 5, 1, p(0)); }, "pos <= size()", "KTL",
                              "ktl/ktl_small_vector");
}

// resize and reserve grow to exactly the requested capacity (the atom's
// terminal arrays grow one slot at a time).
TEST(KtlSmallVector, ResizeAndReserveGrowToExactlyTheRequest) {
    PTR_VECTOR v;
    v.resize(2, p(5));
    EXPECT_TRUE(v.is_inline());
    EXPECT_EQ(contents(v), (std::vector<int*>{p(5), p(5)}));
    v.resize(1, nullptr);
    EXPECT_EQ(contents(v), (std::vector<int*>{p(5)}));
    v.resize(3, nullptr);
    EXPECT_FALSE(v.is_inline());
    EXPECT_EQ(v.capacity(), 3u);
    EXPECT_EQ(contents(v), (std::vector<int*>{p(5), nullptr, nullptr}));
    v.reserve(4);
    EXPECT_EQ(v.capacity(), 4u);
    v.push_back(p(6));
    EXPECT_EQ(v.capacity(), 4u);
    v.resize(6, p(7));
    EXPECT_EQ(v.capacity(), 6u);
    v.resize(2);
    EXPECT_EQ(v.capacity(), 6u);
    v.resize(5, p(8));
    EXPECT_EQ(v.capacity(), 6u);
    EXPECT_EQ(contents(v), (std::vector<int*>{p(5), nullptr, p(8), p(8), p(8)}));

    PTR_VECTOR r;
    r.reserve(2);
    EXPECT_TRUE(r.is_inline());
    r.push_back(nullptr);
    r.push_back(nullptr);
    r.reserve(3);  // one slot more
    EXPECT_FALSE(r.is_inline());
    EXPECT_EQ(r.capacity(), 3u);
    EXPECT_EQ(r.size(), 2u);

    EXPECT_THROW(r.resize(r.max_size() + 1, nullptr), std::bad_alloc);
    EXPECT_THROW(r.reserve(r.max_size() + 1), std::bad_alloc);
    EXPECT_EQ(r.size(), 2u);
}

TEST(KtlSmallVector, EraseMovesLaterElementsDown) {
    for (int n : {2, 5}) {  // inline and heap
        PTR_VECTOR v;
        for (int i = 0; i < n; ++i) v.push_back(p(i));
        int** next = v.erase(v.begin());
        EXPECT_EQ(next, v.begin());
        EXPECT_EQ(v.size(), static_cast<std::size_t>(n - 1));
        EXPECT_EQ(v[0], p(1));
        v.erase(v.begin(), v.end());
        EXPECT_TRUE(v.empty());
        EXPECT_EQ(v.is_inline(), n == 2);
        ktl_expect_internal_error([&] { v.erase(v.begin()); }, "(first <= last) && (last <= end())", "KTL",
                                  "ktl/ktl_small_vector");
    }
}

TEST(KtlSmallVector, CopyAndMoveKeepTheContents) {
    for (int n : {1, 2, 3, 9}) {
        PTR_VECTOR v;
        for (int i = 0; i < n; ++i) v.push_back(p(i));
        PTR_VECTOR copy(v);
        EXPECT_EQ(contents(copy), contents(v));
        EXPECT_EQ(copy.is_inline(), n <= 2);
        PTR_VECTOR moved(std::move(v));
        EXPECT_EQ(contents(moved), contents(copy));
        EXPECT_TRUE(v.is_inline());  // NOLINT(bugprone-use-after-move)
        EXPECT_TRUE(v.empty());
        v = copy;
        EXPECT_EQ(contents(v), contents(copy));
        copy = std::move(moved);
        EXPECT_EQ(contents(copy), contents(v));
        v.pop_back();
        EXPECT_EQ(v.size(), static_cast<std::size_t>(n - 1));
    }
}

}  // namespace
