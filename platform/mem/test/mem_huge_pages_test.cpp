// The huge-page mapping helper: placement, fresh pages and refusals; the
// free huge pages the system reports.
#include "platform/mem/mem_huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

TEST(MemHugePages, MapsZeroedWritablePagesAlignedOnRequest) {
    for (const bool aligned : {true, false}) {
        for (const std::size_t bytes : {HUGE_PAGE, 3 * HUGE_PAGE, std::size_t(5000)}) {
            auto* const block = static_cast<unsigned char*>(mem_map_huge_pages(bytes, aligned));
            ASSERT_NE(block, nullptr) << bytes;
            if (aligned) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % HUGE_PAGE, 0u) << bytes;
            }
            EXPECT_EQ(block[0], 0);
            EXPECT_EQ(block[bytes - 1], 0);
            std::memset(block, 0xA5, bytes);
            EXPECT_EQ(block[bytes / 2], 0xA5);
            mem_unmap_pages(block, bytes);
        }
    }
    // Nothing to map, or more than the address space holds: null.
    EXPECT_EQ(mem_map_huge_pages(0, true), nullptr);
    EXPECT_EQ(mem_map_huge_pages(std::numeric_limits<std::size_t>::max() - 100, true), nullptr);
    EXPECT_EQ(mem_map_huge_pages(std::numeric_limits<std::size_t>::max() / 2, false), nullptr);
    mem_unmap_pages(nullptr, HUGE_PAGE);  // no block, nothing to give back
}

// Below the bound the heap's room, from it on mapped zeroed pages on a huge
// page boundary; each given back with its size.
TEST(MemHugePages, LargeRoomFromTheHeapOrHugePages) {
    constexpr std::size_t BOUND = 2 * HUGE_PAGE;
    for (const std::size_t bytes : {std::size_t(1), BOUND - 1, BOUND, BOUND + 1, 3 * HUGE_PAGE + 5}) {
        auto* const room = static_cast<unsigned char*>(mem_allocate_large(bytes, BOUND));
        ASSERT_NE(room, nullptr) << bytes;
        if (bytes >= BOUND) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room) % HUGE_PAGE, 0u) << bytes;
            EXPECT_EQ(room[bytes - 1], 0) << bytes;
        }
        std::memset(room, 0x5A, bytes);
        EXPECT_EQ(room[bytes - 1], 0x5A);
        mem_free_large(room, bytes, BOUND);
    }
    EXPECT_THROW(mem_allocate_large(std::numeric_limits<std::size_t>::max() - 100, BOUND), std::bad_alloc);
    mem_free_large(nullptr, BOUND, BOUND);  // no room, nothing to give back
}

// Only blocks of a huge page or more count, from every zone of every node,
// for any page size; a line that is no zone's, and what follows a word that
// is no number, are passed over; counts and block sizes past the size's range
// stay at its largest.
TEST(MemHugePages, FreeHugePagesOfTheBuddyLists) {
    constexpr std::size_t MB = std::size_t(1) << 20;
    constexpr std::size_t MOST = std::numeric_limits<std::size_t>::max();
    const std::string two_zones =
        "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3\n"
        "Node 0, zone   Normal  22160  10676   3911    598    244    121     35     22     10      0     13\n";
    const std::string ones = "Node 0, zone Normal 1 1 1 1 1 1 1 1 1 1 1\n";
    // A zone whose only free blocks are `count` of 2^order pages.
    auto only = [](int order, const std::string& count) {
        std::string line = "Node 0, zone Normal";
        for (int i = 0; i < order; ++i) line += " 0";
        return line + " " + count + "\n";
    };
    struct CASE {
        std::string text;
        std::size_t page;
        std::size_t bytes;
    } const cases[] = {
        {two_zones, 4096, (1 * 2 + 3 * 4) * MB + 13 * 4 * MB},
        {two_zones + "Node 1, zone   Normal      0      0      0      0      0      0      0      0      0      5\n",
         4096, 66 * MB + 5 * 2 * MB},
        {two_zones, 64 * 1024, (16 + 32 + 3 * 64) * MB + (121 * 2 + 35 * 4 + 22 * 8 + 10 * 16 + 13 * 64) * MB},
        {"Node 0, zone Normal 1 1 1 1 1 1 1 1 1 7 x 9\nfree pages: 100\n", 4096, 7 * 2 * MB},
        {only(9, "-1"), 4096, 0},
        {only(9, "99999999999999999999"), 4096, 0},
        {only(9, "3") + only(40, "1000000"), 4096, MOST},
        {only(47, "1"), 4096, std::size_t(4096) << 47},
        {only(48, "1"), 4096, 0},
        {"", 4096, 0},
        {two_zones, 0, 0},
        // One free block of each order from 1 to 1024 pages, by page size.
        {ones, 4096, (2 + 4) * MB},
        {ones, 16 * 1024, (2 + 4 + 8 + 16) * MB},
        {ones, 128 * 1024, 254 * MB},
        {ones, 256 * 1024, 510 * MB},
        {ones, 2 * MB, 2 * 2047 * MB},
        {ones, 4 * MB, 4 * 2047 * MB},
        {ones, 3000, 3000 * 1024},
        // The largest orders of large pages: blocks of 2^63 bytes and past it.
        {only(46, "1"), 128 * 1024, std::size_t(1) << 63},
        {only(46, "2"), 128 * 1024, MOST},
        {only(47, "1"), 128 * 1024, MOST},
        {only(47, "0"), 128 * 1024, 0},
        {only(0, "1"), std::size_t(1) << 63, std::size_t(1) << 63},
        {only(1, "1"), MOST, MOST},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(mem_buddy_info_huge_page_bytes(c.text, c.page), c.bytes) << c.text << " page " << c.page;
    // The system's own lists read (where it has none, 0).
    (void)mem_free_huge_page_bytes();
}

}  // namespace
