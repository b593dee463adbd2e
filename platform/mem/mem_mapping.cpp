// Mapping notifications of the memory service (see mem_mapping.h).
#include "platform/mem/mem_mapping.h"

#include <atomic>

namespace {

// Two notifications update these process-wide tallies and the getter reads them one by one.
// Mapping 4096 and 8192 bytes, then removing the 4096, leaves 2 added, 1 removed and 8192 mapped.
std::atomic<std::uint64_t> s_added{0};
std::atomic<std::uint64_t> s_removed{0};
std::atomic<std::uint64_t> s_mapped_bytes{0};

}  // namespace

void mem_notify_memory_mapping_added(const void*, std::size_t size) {
    s_added.fetch_add(1);
    s_mapped_bytes.fetch_add(size);
}

void mem_notify_memory_mapping_removed(const void*, std::size_t size) {
    s_removed.fetch_add(1);
    // The total is unsigned, so a removal must pass the size its addition passed.
    s_mapped_bytes.fetch_sub(size);
}

MEM_MAPPING_COUNTS mem_get_memory_mapping_counts() {
    MEM_MAPPING_COUNTS counts;
    counts.m_added = s_added.load();
    counts.m_removed = s_removed.load();
    counts.m_mapped_bytes = s_mapped_bytes.load();
    return counts;
}
