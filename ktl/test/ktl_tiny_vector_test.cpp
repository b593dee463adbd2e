/*
 * Checks the small-size vector KTL_TINY_VECTOR over KSYM both through its public calls and through
 * its raw object bytes. The lowest bit of the first byte tells the two modes apart: set while the
 * contents are inline, clear when the first eight bytes are a block pointer. The tests push, grow,
 * shrink, copy and move, then compare symbol ids, the reported capacity and, where it matters, the
 * address of the block. Because the layout itself is asserted, a change to the vector's
 * representation needs matching changes in the byte helpers here.
 */
#include "ktl/ktl_tiny_vector_sys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ktl/test/ktl_test_util.h"
#include "platform/ksym/ksym.h"

namespace {

using SYM_VECTOR = KTL_TINY_VECTOR<KSYM>;

KSYM sym(std::uint32_t id) { return KSYM::from_id(id); }

std::vector<std::uint32_t> ids(const SYM_VECTOR& v) {
    std::vector<std::uint32_t> out;
    for (KSYM s : v) out.push_back(s.get_id());
    return out;
}

const unsigned char* bytes(const SYM_VECTOR& v) { return reinterpret_cast<const unsigned char*>(&v); }

// The heap block the vector points at: {size, capacity, elements...}.
struct BLOCK_VIEW {
    std::uint64_t size;
    std::uint64_t capacity;
};
// Copies the pointer out of the vector and then the header out of the block, with memcpy so that
// no differently typed object is accessed. Call it only in heap mode with a block: inline bytes
// are no address, and a null block has no header.
BLOCK_VIEW block_of(const SYM_VECTOR& v) {
    const void* block;
    std::memcpy(&block, &v, sizeof(block));
    BLOCK_VIEW view;
    std::memcpy(&view, block, sizeof(view));
    return view;
}
// Does not follow the pointer, so it may be called in any mode. The result serves only to compare
// whether the block was kept.
const void* block_pointer(const SYM_VECTOR& v) {
    const void* block;
    std::memcpy(&block, &v, sizeof(block));
    return block;
}

// The condition text is compared as an exact string, so rewording the check inside grow fails
// these tests.
void expect_grow_error(SYM_VECTOR& v, std::uint64_t n) {
    ktl_expect_internal_error([&] { v.grow(n); }, "n > saved_capacity", "CDB_ATOM", "h/ktl_tiny_vector_sys");
}

// One symbol lives inline at offset 4 with size * 2 + 1 in the first byte; the
// second moves the list to a heap block {size, capacity, symbols}, which then doubles.
TEST(KtlTinyVector, OneSymbolInlineThenADoublingHeapBlock) {
    SYM_VECTOR v;
    EXPECT_TRUE(v.is_inline());
    EXPECT_EQ(bytes(v)[0], 1);
    EXPECT_EQ(v.capacity(), 1u);
    v.push_back(sym(42));
    EXPECT_TRUE(v.is_inline());
    EXPECT_EQ(bytes(v)[0], 3);
    std::uint32_t inline_id;
    std::memcpy(&inline_id, bytes(v) + 4, 4);
    EXPECT_EQ(inline_id, 42u);

    std::vector<std::uint64_t> capacities;
    // Seven pushes take the size from 2 to 8. Capacity 2 is full at size 2, 4 covers sizes 3 and
    // 4, and 8 covers sizes 5 to 8.
    for (std::uint32_t id = 43; id < 50; ++id) {
        v.push_back(sym(id));
        EXPECT_FALSE(v.is_inline());
        EXPECT_EQ(block_of(v).size, v.size());
        EXPECT_EQ(block_of(v).capacity, v.capacity());
        capacities.push_back(v.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::uint64_t>{2, 4, 4, 8, 8, 8, 8}));
    EXPECT_EQ(ids(v), (std::vector<std::uint32_t>{42, 43, 44, 45, 46, 47, 48, 49}));

    // clear keeps the block and its capacity.
    const void* block = block_pointer(v);
    v.clear();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), 8u);
    EXPECT_EQ(block_pointer(v), block);
    v.push_back(sym(7));
    EXPECT_EQ(ids(v), (std::vector<std::uint32_t>{7}));
}

TEST(KtlTinyVector, GrowNeedsACapacityAboveTheCurrentOne) {
    SYM_VECTOR v;
    expect_grow_error(v, 1);  // inline capacity is 1
    EXPECT_TRUE(v.is_inline());
    v.push_back(sym(1));
    // Zero asks for the next doubling, here 1 to 2, and carries the inline symbol into the block.
    v.grow(0);
    EXPECT_FALSE(v.is_inline());
    EXPECT_EQ(v.capacity(), 2u);
    EXPECT_EQ(ids(v), (std::vector<std::uint32_t>{1}));
    expect_grow_error(v, 2);
    expect_grow_error(v, 1);
    v.grow(0);
    EXPECT_EQ(v.capacity(), 4u);
    // A nonzero request is taken exactly: 9, where doubling 4 would have given 8.
    v.grow(9);
    EXPECT_EQ(v.capacity(), 9u);
    EXPECT_EQ(ids(v), (std::vector<std::uint32_t>{1}));

    SYM_VECTOR w;
    w.grow(5);
    EXPECT_EQ(w.capacity(), 5u);
    EXPECT_EQ(w.size(), 0u);
}

// All-zero bytes are heap mode without a block: empty, capacity 0.
TEST(KtlTinyVector, NullBlockIsEmptyHeapMode) {
    SYM_VECTOR v;
    std::memset(reinterpret_cast<unsigned char*>(&v), 0, sizeof(v));
    EXPECT_TRUE(v.is_null_block());
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.begin(), v.end());
    v.clear();
    SYM_VECTOR shrunk(v);
    // Doubling 0 would stay at 0, so growth without a block has to start from 1.
    v.grow(0);  // capacity 1
    EXPECT_EQ(v.capacity(), 1u);
    v.push_back(sym(3));
    v.push_back(sym(4));  // 1 -> 2
    EXPECT_EQ(v.capacity(), 2u);
    EXPECT_EQ(ids(v), (std::vector<std::uint32_t>{3, 4}));

    std::memset(reinterpret_cast<unsigned char*>(&shrunk), 0, sizeof(shrunk));
    shrunk.shrink_to_fit();
    EXPECT_TRUE(shrunk.is_inline());
    EXPECT_EQ(bytes(shrunk)[0], 1);
}

TEST(KtlTinyVector, ShrinkToFit) {
    // (symbols, capacity before) -> (inline after, capacity after, block kept)
    struct CASE {
        std::uint32_t size;
        std::uint64_t capacity;
        bool is_inline;
        std::uint64_t capacity_after;
        bool same_block;
    };
    const std::vector<CASE> cases = {
        {0, 4, true, 1, false},   // empty block -> inline empty
        {1, 8, true, 1, false},   // one symbol -> inline again
        {1, 1, true, 1, false},   // a full block of 1 still goes inline
        {3, 8, false, 3, false},  // trimmed to exactly the size
        {2, 2, false, 2, true},   // full, capacity above 1: nothing
    };
    for (const CASE& c : cases) {
        SYM_VECTOR v;
        // A new vector already has inline capacity 1 and refuses grow(1), so a block of one symbol
        // can only be reached from capacity 0.
        if (c.capacity == 1) {
            // A block of capacity 1 is grown from heap mode without a block.
            std::memset(reinterpret_cast<unsigned char*>(&v), 0, sizeof(v));
            v.grow(0);
        } else {
            v.grow(c.capacity);
        }
        for (std::uint32_t i = 0; i < c.size; ++i) v.push_back(sym(10 + i));
        ASSERT_EQ(v.capacity(), c.capacity);
        // Taken before the shrink. It is compared only when the result stays on the heap, since
        // inline bytes hold no pointer.
        const void* block = block_pointer(v);
        v.shrink_to_fit();
        EXPECT_EQ(v.is_inline(), c.is_inline) << c.size << "/" << c.capacity;
        EXPECT_EQ(v.capacity(), c.capacity_after) << c.size << "/" << c.capacity;
        if (c.is_inline) {
            EXPECT_EQ(bytes(v)[0], c.size * 2 + 1);
        } else {
            EXPECT_EQ(block_pointer(v) == block, c.same_block);
        }
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 0; i < c.size; ++i) expected.push_back(10 + i);
        EXPECT_EQ(ids(v), expected);
    }

    SYM_VECTOR inline_one;
    inline_one.push_back(sym(5));
    inline_one.shrink_to_fit();
    EXPECT_TRUE(inline_one.is_inline());
    EXPECT_EQ(ids(inline_one), (std::vector<std::uint32_t>{5}));
}

TEST(KtlTinyVector, CopyAndMove) {
    // Sizes 0 and 1 cover the inline form, 2 and 5 the heap form.
    for (std::uint32_t n : {0u, 1u, 2u, 5u}) {
        SYM_VECTOR v;
        for (std::uint32_t i = 0; i < n; ++i) v.push_back(sym(i + 1));
        SYM_VECTOR copy(v);
        EXPECT_EQ(ids(copy), ids(v));
        EXPECT_EQ(copy.is_inline(), n <= 1);
        SYM_VECTOR moved(std::move(v));
        EXPECT_EQ(ids(moved), ids(copy));
        EXPECT_TRUE(v.is_inline());  // NOLINT(bugprone-use-after-move)
        EXPECT_TRUE(v.empty());
        // Assigns into the emptied source, so a moved-from vector must remain usable as a target.
        v = copy;
        EXPECT_EQ(ids(v), ids(copy));
        copy = std::move(moved);
        EXPECT_EQ(ids(copy), ids(v));
    }
    // Pushing an element of the vector itself.
    SYM_VECTOR self;
    self.push_back(sym(8));
    // Both of these pushes find the vector full, at capacity 1 and then 2, so the storage the
    // argument came from is replaced during the call and the symbol must survive that.
    self.push_back(self[0]);
    self.push_back(self[1]);
    EXPECT_EQ(ids(self), (std::vector<std::uint32_t>{8, 8, 8}));
}

}  // namespace
