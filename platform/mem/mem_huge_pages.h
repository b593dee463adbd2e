// Large blocks filled once: huge pages, and their pages faulted in ahead.
//
// A block of some hundred MB filled once (a file read whole, a table read
// back) spends much of its filling time in page faults, in the kernel's
// clearing of the fresh pages, and in freeing them again.
//
// mem_advise_huge_pages asks the kernel to back the whole 2 MiB pages inside
// the block with huge pages when they are first touched (512 times fewer
// faults and frees); a block under two of them is left alone.
//
// mem_prefault_pages faults the block's pages in, ready for writing, in up
// to `threads` pieces at once (TBB tasks), so that the kernel clears (and, for huge
// pages, gathers) them in parallel rather than one fault at a time on the
// thread that fills the block; a block under 16 MiB is left alone. It only
// maps pages: nothing in the block is written, so it may be the unbuilt room
// of a reserved vector.
//
// Both are only advice: where the kernel takes none, the block is used as
// before. Call them before the block is first written:
//
//     std::vector<std::uint8_t> bytes;
//     bytes.reserve(size);
//     mem_advise_huge_pages(bytes.data(), size);
//     mem_prefault_pages(bytes.data(), size, 8);
//     bytes.resize(size);
//
// mem_map_huge_pages maps fresh zeroed anonymous pages for a large block that
// lives until mem_unmap_pages, advised for huge pages over its whole length;
// null where the system refuses the mapping. With `aligned` the block starts
// on a 2 MiB boundary, so that its whole 2 MiB pages can be huge ones: one
// huge page more is mapped and the head and tail outside the aligned range
// are given back. Callers that need whole huge pages round `bytes` up first.
//
//     void* block = mem_map_huge_pages(bytes, true);
//     if (block == nullptr) throw std::bad_alloc();
//     ...
//     mem_unmap_pages(block, bytes);
//
// mem_allocate_large gives room of `bytes` bytes from the heap below
// `huge_from` bytes and, from it on, from mem_map_huge_pages on a 2 MiB
// boundary, rounded up to whole huge pages; std::bad_alloc when none is left.
// mem_free_large gives it back, given the same size and bound.
//
//     void* room = mem_allocate_large(bytes, 4 << 20);
//     ...
//     mem_free_large(room, bytes, 4 << 20);
//
// mem_free_huge_page_bytes says how much of the system's free memory lies in
// free blocks of a huge page or more (the free lists of /proc/buddyinfo): what
// huge-page faults can take at once, without waiting for the kernel to
// reclaim the page cache or compact memory into huge pages. It is 0 where the
// system does not say. mem_buddy_info_huge_page_bytes reads it from the text
// of /proc/buddyinfo, for pages of `page_bytes` bytes (any size: a free block
// counts once it is a huge page or more).
//
// mem_populate_pages makes the pages a block touches ready for writing now,
// on the calling thread (a call interrupted by a signal is made again); it
// answers 0, or the errno of the kernel's refusal (ENOSYS where the system
// has no such call), for a caller that must know a page could not be made.
#pragma once

#include <cstddef>
#include <string_view>

void mem_advise_huge_pages(const void* data, std::size_t bytes);
void mem_prefault_pages(const void* data, std::size_t bytes, unsigned threads);
int mem_populate_pages(const void* data, std::size_t bytes);
void* mem_map_huge_pages(std::size_t bytes, bool aligned) noexcept;
void mem_unmap_pages(void* data, std::size_t bytes) noexcept;
void* mem_allocate_large(std::size_t bytes, std::size_t huge_from);
void mem_free_large(void* room, std::size_t bytes, std::size_t huge_from) noexcept;
std::size_t mem_free_huge_page_bytes() noexcept;
std::size_t mem_buddy_info_huge_page_bytes(std::string_view text, std::size_t page_bytes) noexcept;
