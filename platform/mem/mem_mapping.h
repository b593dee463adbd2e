// Notifications of the memory service about memory-mapped files (stand-in).
//
// A reader that maps a file tells the service when the mapping is made and
// when it goes, with the mapped address and size; the service keeps process
// counts that tests read:
//
//     mem_notify_memory_mapping_added(address, size);
//     ...
//     mem_notify_memory_mapping_removed(address, size);
//     MEM_MAPPING_COUNTS c = mem_get_memory_mapping_counts();   // added, removed, bytes mapped now
//
// Thread-safe (atomic counters).
#pragma once

#include <cstddef>
#include <cstdint>

struct MEM_MAPPING_COUNTS {
    std::uint64_t m_added = 0;
    std::uint64_t m_removed = 0;
    std::uint64_t m_mapped_bytes = 0;
};

void mem_notify_memory_mapping_added(const void* address, std::size_t size);
void mem_notify_memory_mapping_removed(const void* address, std::size_t size);
MEM_MAPPING_COUNTS mem_get_memory_mapping_counts();
