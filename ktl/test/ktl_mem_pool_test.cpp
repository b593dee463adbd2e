#include "ktl/ktl_mem_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {

struct CHUNK_STATE {
    std::uint32_t size;
    std::uint32_t free_bytes;
    bool operator==(const CHUNK_STATE&) const = default;
};

std::ostream& operator<<(std::ostream& os, const CHUNK_STATE& c) {
    return os << "{" << c.size << ", " << c.free_bytes << "}";
}

// The chunk list from head to tail; checks that the tail pointer is the last chunk.
std::vector<CHUNK_STATE> chunk_list(const KTL_MEM_POOL& pool) {
    std::vector<CHUNK_STATE> out;
    const KTL_MEM_POOL::CHUNK* last = nullptr;
    for (const KTL_MEM_POOL::CHUNK* c = pool.head(); c != nullptr; c = c->m_next) {
        out.push_back({c->size(), c->m_free_bytes});
        last = c;
    }
    EXPECT_EQ(pool.tail(), last);
    return out;
}

// The hash map's pool: 512-byte chunks, doubling after every 4 chunks, up to 4096.
TEST(KtlMemPool, StandardChunksDoubleEveryFourUpToTheLargest) {
    KTL_MEM_POOL pool(4, 4, 512, 4096, 4, 7);
    EXPECT_EQ(pool.head(), nullptr);
    std::vector<std::uint32_t> created;
    std::set<const KTL_MEM_POOL::CHUNK*> seen;
    unsigned char* previous = nullptr;
    for (int i = 0; i < 2000; ++i) {
        auto* block = static_cast<unsigned char*>(pool.allocate(24));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
        for (int b = 0; b < 24; ++b) ASSERT_EQ(block[b], 0) << "blocks are zero-filled";
        block[0] = 0xab;  // a later block must not overlap this one
        // New standard chunks have far more than 7 bytes left, so they become head.
        if (seen.insert(pool.head()).second) {
            created.push_back(pool.head()->size());
        } else {
            EXPECT_EQ(block, previous + 24) << "bump allocation within a chunk";
        }
        previous = block;
    }
    const std::vector<std::uint32_t> expected = {512,  512,  512,  512,  1024, 1024, 1024, 1024, 2048,
                                                 2048, 2048, 2048, 4096, 4096, 4096, 4096, 4096};
    ASSERT_GE(created.size(), expected.size());
    EXPECT_EQ(std::vector<std::uint32_t>(created.begin(), created.begin() + expected.size()), expected);
    EXPECT_EQ(pool.current_chunk_size(), 4096u);
}

// Standard chunks take the allocator's size classes, whatever the pool's
// starting size (the containers start at 256 to 3760 bytes).
TEST(KtlMemPool, StandardChunksTakeTheSizeClasses) {
    const std::pair<std::uint32_t, std::uint32_t> table[] = {
        {1, 8},         {8, 8},         {9, 16},        {256, 256},     {257, 288},     {400, 416},
        {480, 480},     {512, 512},     {560, 576},     {720, 768},     {800, 896},     {960, 1024},
        {1120, 1152},   {1536, 1536},   {1600, 1792},   {2160, 2304},   {3328, 3328},   {3329, 4096},
        {3760, 4096},   {4097, 4608},   {5121, 6144},   {6145, 6656},   {6657, 8192},   {8193, 9216},
        {10241, 12288}, {12289, 13312}, {13313, 16384}, {16385, 20480}, {24577, 26624}, {26625, 32768},
    };
    for (const auto& [block, real] : table) EXPECT_EQ(KTL_MEM_POOL::size_class(block), real) << block;
    // A pool starting at 400 bytes: 416-byte chunks, then 800 doubled to 896.
    KTL_MEM_POOL pool(4, 4, 400, 4096, 4, 7);
    std::vector<std::uint32_t> created;
    std::set<const KTL_MEM_POOL::CHUNK*> seen;
    for (int i = 0; i < 200; ++i) {
        pool.allocate(24);
        if (seen.insert(pool.head()).second) created.push_back(pool.head()->size());
    }
    ASSERT_GE(created.size(), 5u);
    EXPECT_EQ(std::vector<std::uint32_t>(created.begin(), created.begin() + 5),
              (std::vector<std::uint32_t>{416, 416, 416, 416, 896}));
}

TEST(KtlMemPool, SizesRoundUpToEightBytes) {
    KTL_MEM_POOL pool(4, 4, 512, 4096, 4, 7);
    auto* a = static_cast<unsigned char*>(pool.allocate(1));
    auto* b = static_cast<unsigned char*>(pool.allocate(13));
    auto* c = static_cast<unsigned char*>(pool.allocate(16));
    auto* d = static_cast<unsigned char*>(pool.allocate(0));
    EXPECT_EQ(b - a, 8);
    EXPECT_EQ(c - b, 16);
    EXPECT_EQ(d - c, 16);
    EXPECT_EQ(pool.head()->m_free_bytes, 512u - 40u);
}

// A request of at least the current chunk size gets a chunk of exactly its
// rounded size, appended at the tail when nothing is left in it, and does not
// count towards the doubling.
TEST(KtlMemPool, LargeRequestGetsItsOwnChunk) {
    KTL_MEM_POOL pool(4, 4, 512, 4096, 4, 7);
    pool.allocate(100);  // standard chunk: countdown 4 -> 3
    EXPECT_EQ(pool.countdown(), 3);
    pool.allocate(5000);
    EXPECT_EQ(chunk_list(pool), (std::vector<CHUNK_STATE>{{512, 408}, {5000, 0}}));
    EXPECT_EQ(pool.countdown(), 3);
    EXPECT_EQ(pool.current_chunk_size(), 512u);
    pool.allocate(700);  // 704 rounded, above 512: exact chunk, 0 left, tail
    EXPECT_EQ(chunk_list(pool), (std::vector<CHUNK_STATE>{{512, 408}, {5000, 0}, {704, 0}}));
    EXPECT_EQ(pool.countdown(), 3);
}

// The list is kept roughly by decreasing free space: allocation looks at the
// head and the chunk after it, and re-files a displaced head by its free space.
TEST(KtlMemPool, HeadAndSecondChunkAndRepositioning) {
    KTL_MEM_POOL pool(4, 4, 512, 4096, 4, 7);
    pool.allocate(496);  // A: 16 left
    EXPECT_EQ(chunk_list(pool), (std::vector<CHUNK_STATE>{{512, 16}}));
    pool.allocate(400);  // A has no room: new head B, A re-filed behind it
    EXPECT_EQ(chunk_list(pool), (std::vector<CHUNK_STATE>{{512, 112}, {512, 16}}));
    pool.allocate(480);  // neither head nor second: new head C (32 left); B goes before A (16 <= 112)
    EXPECT_EQ(chunk_list(pool), (std::vector<CHUNK_STATE>{{512, 32}, {512, 112}, {512, 16}}));
    pool.allocate(64);  // head C too small, second B has room: B becomes head, C re-filed before A
    EXPECT_EQ(chunk_list(pool), (std::vector<CHUNK_STATE>{{512, 48}, {512, 32}, {512, 16}}));
    EXPECT_EQ(pool.countdown(), 1);
    pool.allocate(100);  // fourth standard chunk D: the chunk size doubles after it
    EXPECT_EQ(chunk_list(pool), (std::vector<CHUNK_STATE>{{512, 408}, {512, 48}, {512, 32}, {512, 16}}));
    EXPECT_EQ(pool.countdown(), 4);
    EXPECT_EQ(pool.current_chunk_size(), 1024u);
    pool.allocate(8);  // from the head
    EXPECT_EQ(chunk_list(pool).front(), (CHUNK_STATE{512, 400}));
}

// A chunk left with no more than the threshold is appended at the tail, and a
// re-filed chunk at or below the threshold goes to the tail as well.
TEST(KtlMemPool, ChunksAtOrBelowTheThresholdGoToTheTail) {
    KTL_MEM_POOL pool(4, 4, 512, 4096, 4, 100);
    pool.allocate(480);  // 32 left <= 100: appended (first chunk: head and tail)
    pool.allocate(200);  // new chunk, 312 left > 100: head; the former head (32) goes to the tail
    EXPECT_EQ(chunk_list(pool), (std::vector<CHUNK_STATE>{{512, 312}, {512, 32}}));
    pool.allocate(480);  // neither has room: new chunk with 32 left is appended
    EXPECT_EQ(chunk_list(pool), (std::vector<CHUNK_STATE>{{512, 312}, {512, 32}, {512, 32}}));
    pool.allocate(16);  // head
    pool.allocate(16);
    EXPECT_EQ(chunk_list(pool).front(), (CHUNK_STATE{512, 280}));
}

TEST(KtlMemPool, ImpossibleSizeThrowsBadAlloc) {
    KTL_MEM_POOL pool(4, 4, 512, 4096, 4, 7);
    EXPECT_THROW(pool.allocate(0xFFFFFFFFu), std::bad_alloc);
    EXPECT_EQ(pool.head(), nullptr);
}

}  // namespace
