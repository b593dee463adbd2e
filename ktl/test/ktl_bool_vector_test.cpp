/*
 * Checks KTL_BOOL_VECTOR by running each operation next to an expected bit pattern, held as a
 * std::vector<bool>, an index list, a text or literal words. Most tests end in expect_bits, which
 * looks past the visible bits into the allocated words, so a write that spills over the size fails
 * even when every readable bit is right. Range ends are inclusive throughout, bit i lives in word
 * i / 32 at position i % 32, and refused calls are matched by their exact condition text through
 * ktl_expect_internal_error.
 */
#include "ktl/ktl_bool_vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ktl/test/ktl_test_util.h"

namespace {

// Checks every bit against `expected` and that the allocated words hold no
// bit at or beyond the size.
void expect_bits(const KTL_BOOL_VECTOR& v, const std::vector<bool>& expected) {
    // The sizes must agree first: the loop below indexes `expected` by the vector's own size. An
    // ASSERT here leaves only this helper, so the calling test goes on.
    ASSERT_EQ(v.size(), expected.size());
    for (std::uint32_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], expected[i]) << "bit " << i;
    // Starts at the first unused bit and covers spare words too: size 10 in two words checks bits
    // 10 to 63.
    for (std::uint64_t i = v.size(); i < 32ull * v.allocated_words(); ++i) {
        ASSERT_EQ((v.words()[i / 32] >> (i % 32)) & 1u, 0u) << "stale bit " << i;
    }
}

TEST(KtlBoolVector, WholeVectorAssignClearsTheTailOfTheLastWord) {
    KTL_BOOL_VECTOR v(40);
    ASSERT_EQ(v.allocated_words(), 2u);
    v.assign(0, 39, true);
    EXPECT_EQ(v.words()[0], 0xFFFFFFFFu);
    EXPECT_EQ(v.words()[1], 0x000000FFu);
    // A range of one bit: clearing bit 5 takes 0x20 out of the low word, FF becoming DF, and
    // leaves the second word alone.
    v.assign(5, 5, false);
    EXPECT_EQ(v.words()[0], 0xFFFFFFDFu);
    EXPECT_EQ(v.words()[1], 0x000000FFu);
    v.assign(0, 39, false);
    EXPECT_EQ(v.words()[0], 0u);
    EXPECT_EQ(v.words()[1], 0u);

    // With 64 bits the last word has no tail, so a tail mask computed from size % 32 == 0 must
    // keep the whole word rather than clear it.
    KTL_BOOL_VECTOR full(64);
    full.assign(0, 63, true);
    EXPECT_EQ(full.words()[1], 0xFFFFFFFFu);
}

// Ranges inside one word, across two, and across many (whole inner words),
// with both ends at and off word boundaries, against a reference.
TEST(KtlBoolVector, RangeAssignMatchesAReference) {
    struct CASE {
        std::uint32_t first;
        std::uint32_t last;
    };
    // For example {5, 70} takes bits 5 to 31 of word 0, all of word 1 and bits 0 to 6 of word 2,
    // while {31, 32} takes one bit on each side of a boundary.
    const std::vector<CASE> ranges = {{0, 0},   {3, 9},   {31, 31}, {31, 32}, {0, 31},    {32, 63}, {5, 70},
                                      {1, 199}, {64, 64}, {0, 198}, {33, 95}, {100, 199}, {63, 128}};
    // Both backgrounds are needed: writing the opposite value tests setting and clearing, and
    // shows a bit changed outside the range.
    for (bool background : {false, true}) {
        for (const CASE& r : ranges) {
            KTL_BOOL_VECTOR v(200, background);
            std::vector<bool> expected(200, background);
            v.assign(r.first, r.last, !background);
            for (std::uint32_t i = r.first; i <= r.last; ++i) expected[i] = !background;
            SCOPED_TRACE(testing::Message() << "[" << r.first << ", " << r.last << "] on " << background);
            expect_bits(v, expected);
        }
    }
}

TEST(KtlBoolVector, ResizeKeepsBitsAndReallocatesOnlyWhenNeeded) {
    KTL_BOOL_VECTOR v;
    EXPECT_EQ(v.allocated_words(), 0u);
    v.resize(40, true);
    EXPECT_EQ(v.allocated_words(), 2u);
    expect_bits(v, std::vector<bool>(40, true));
    v.resize(10);  // dropped bits are cleared
    EXPECT_EQ(v.allocated_words(), 2u);
    expect_bits(v, std::vector<bool>(10, true));
    // Bits 10 to 39 were set before the shrink, so they would reappear here if it had only lowered
    // the size.
    v.resize(64, false);  // still fits the two words
    EXPECT_EQ(v.allocated_words(), 2u);
    std::vector<bool> expected(64, false);
    for (int i = 0; i < 10; ++i) expected[i] = true;
    expect_bits(v, expected);
    // The fill value goes to the new bits 64 to 99 only; bits 10 to 63 stay clear.
    v.resize(100, true);  // (100 + 31) / 32 words
    EXPECT_EQ(v.allocated_words(), 4u);
    expected.resize(100, true);
    expect_bits(v, expected);
    v.set(50, false);
    v.set(3, false);
    expected[50] = false;
    expected[3] = false;
    expect_bits(v, expected);

    KTL_BOOL_VECTOR copy(v);
    expect_bits(copy, expected);
    KTL_BOOL_VECTOR moved(std::move(copy));
    expect_bits(moved, expected);
    EXPECT_EQ(copy.size(), 0u);  // NOLINT(bugprone-use-after-move)
    // A moved-from vector must still accept an assignment.
    copy = moved;
    expect_bits(copy, expected);
}

// The range writers check their bounds: a bad range must not write past the words.
TEST(KtlBoolVector, OutOfRangeWritesAreInternalErrors) {
    KTL_BOOL_VECTOR v(40);
    const char* range = "(first <= last) && (last < size())";
    // Index 40 equals the size, one past the last valid end of 39.
    ktl_expect_internal_error([&] { v.assign(0, 40, true); }, range, "KTL", "ktl/ktl_bool_vector");
    ktl_expect_internal_error([&] { v.assign(9, 3, true); }, range, "KTL", "ktl/ktl_bool_vector");
    ktl_expect_internal_error([&] { v.set(40); }, "i < size()", "KTL", "ktl/ktl_bool_vector");
    KTL_BOOL_VECTOR empty;
    // An empty vector has no valid range, not even 0 to 0.
    ktl_expect_internal_error([&] { empty.assign(0, 0, true); }, range, "KTL", "ktl/ktl_bool_vector");
    // The refused calls must leave no partial write behind, so the bounds have to be tested before
    // the first word changes.
    expect_bits(v, std::vector<bool>(40, false));
}

TEST(KtlBoolVector, SetBitIteratorWalksTheSetBitsInOrder) {
    struct CASE {
        std::uint32_t size;
        std::vector<std::uint32_t> set;
    };
    // Covers no bits at all, no set bits, and set bits on both sides of word boundaries (31 and
    // 32, 63 and 64).
    const std::vector<CASE> cases = {
        {0, {}}, {10, {}}, {1, {0}}, {32, {31}}, {33, {0, 32}}, {100, {3, 31, 32, 63, 64, 99}}, {70, {69}},
    };
    for (const CASE& c : cases) {
        KTL_BOOL_VECTOR v(c.size);
        for (std::uint32_t i : c.set) v.set(i);
        std::vector<std::uint32_t> seen;
        // The flag picks the position: false starts at the first set bit, true is the end.
        for (KTL_BOOL_VECTOR::set_bit_iterator it(v, false), end(v, true); it != end; ++it) seen.push_back(*it);
        EXPECT_EQ(seen, c.set) << c.size;
        // The end iterator dereferences to the size, also when the last set bit lies well below
        // it.
        EXPECT_EQ(*KTL_BOOL_VECTOR::set_bit_iterator(v, true), c.size);
    }
}

}  // namespace

// The text form is highest bit first; assigning a text and printing it back
// gives the same text, across a word boundary too.
TEST(KtlBoolVector, TextAssignmentAndTextFormAgree) {
    struct CASE {
        const char* text;
        std::vector<std::uint32_t> set;
    };
    const std::string forty = "1" + std::string(38, '0') + "1";  // bits 39 and 0
    const CASE cases[] = {{"", {}}, {"0110", {1, 2}}, {"1", {0}}, {forty.c_str(), {0, 39}}};
    for (const CASE& c : cases) {
        // Starting from 70 set bits shows that assignment takes the text's length as the new size
        // and leaves none of the old bits behind.
        KTL_BOOL_VECTOR v(70, true);
        v = c.text;
        std::vector<bool> expected(std::strlen(c.text), false);
        for (std::uint32_t i : c.set) expected[i] = true;
        expect_bits(v, expected);
        EXPECT_EQ(v.to_string(), c.text);
    }
    KTL_BOOL_VECTOR v;
    ktl_expect_internal_error([&] { v = "01x0"; }, "Invalid character seen in KTL_BOOL_VECTOR::operator =", "KTL",
                              "ktl/ktl_bool_vector");
    ktl_expect_internal_error([&] { v = static_cast<const char*>(nullptr); }, "bit_str != 0", "KTL",
                              "ktl/ktl_bool_vector");
}

// copy_from_uint writes the value's low bits from the first index and stops
// at the end of the vector; a bad count or index is an internal error.
TEST(KtlBoolVector, CopyFromUintWritesLowBitsWithinTheVector) {
    struct CASE {
        std::uint32_t size;
        unsigned value, num_bits, start;
        const char* text;
    };
    // The texts read from the highest bit down. 18 is binary 10010, so its low 4 bits give 0010; a
    // count of 0 writes nothing; 32 bits from index 4 fill bits 4 to 35, across a word boundary.
    const CASE cases[] = {
        {8, 7, 3, 6, "11000000"},  // only bits 6 and 7 fit
        {4, 18, 4, 0, "0010"},
        {8, 0xFF, 0, 2, "00000000"},
        {40, 18, 32, 0, "0000000000000000000000000000000000010010"},
        {36, 0xFFFFFFFFu, 32, 4, "111111111111111111111111111111110000"},
    };
    for (const CASE& c : cases) {
        KTL_BOOL_VECTOR v(c.size);
        v.copy_from_uint(c.value, c.num_bits, c.start);
        EXPECT_EQ(v.to_string(), c.text) << c.value << " from " << c.start;
    }
    const char* bad = "num_bits <= BIT_STORE_SIZE && start_idx < size()";
    KTL_BOOL_VECTOR v(8), empty;
    // A count of 32 is accepted above, so 33 is the first one refused; likewise start 8 is the
    // first bad index for 8 bits.
    ktl_expect_internal_error([&] { v.copy_from_uint(1, 33, 0); }, bad, "KTL", "ktl/ktl_bool_vector");
    ktl_expect_internal_error([&] { v.copy_from_uint(1, 1, 8); }, bad, "KTL", "ktl/ktl_bool_vector");
    ktl_expect_internal_error([&] { empty.copy_from_uint(1, 1, 0); }, bad, "KTL", "ktl/ktl_bool_vector");
}
