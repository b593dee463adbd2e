// The huge-page mapping helper: placement, fresh pages and refusals.
#include "platform/mem/mem_huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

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

}  // namespace
