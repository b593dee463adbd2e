// The reader of the system's free lists (/proc/buddyinfo text). Any text
// and page size give a count and never more than its whole-huge-page blocks
// can hold: the count for pages of 4 KiB is a sum of multiples of 2 MiB, and
// no zone line added after the text lowers it.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/fuzz_harness.h"
#include "platform/mem/mem_huge_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t MOST = std::numeric_limits<std::size_t>::max();
    const std::size_t bytes = mem_buddy_info_huge_page_bytes(text, 4096);
    if (bytes != MOST && bytes % (std::size_t(2) << 20) != 0) FUZZ::fault("a count of no whole huge pages");
    for (const std::size_t page :
         {std::size_t(16384), std::size_t(65536), std::size_t(128) << 10, std::size_t(4) << 20, std::size_t(1) << 63})
        (void)mem_buddy_info_huge_page_bytes(text, page);
    const std::string more = std::string(text) + "\nNode 9, zone Normal 0 0 0 0 0 0 0 0 0 1\n";
    const std::size_t with_more = mem_buddy_info_huge_page_bytes(more, 4096);
    if (with_more < bytes) FUZZ::fault("a zone line added lowered the count");
    return 0;
}
