// Block chains: heap blocks below 2 MiB, huge-page blocks from it.
#include "ddb/dcalc/dcalc_block_chain.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

std::size_t round_up(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

void* dcalc_allocate_block(std::size_t bytes) {
    if (bytes < DCALC_HUGE_BLOCK) return ::operator new(bytes);
    // Maps one huge page more than asked, then gives back the head and the
    // tail that lie outside the aligned range.
    const std::size_t size = round_up(bytes, DCALC_HUGE_BLOCK);
    void* mapped = mmap(nullptr, size + DCALC_HUGE_BLOCK, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = round_up(start, DCALC_HUGE_BLOCK);
    if (aligned != start) munmap(mapped, aligned - start);
    const std::uintptr_t tail = aligned + size;
    const std::uintptr_t end = start + size + DCALC_HUGE_BLOCK;
    if (tail != end) munmap(reinterpret_cast<void*>(tail), end - tail);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, size, MADV_HUGEPAGE);  // advice only: plain pages serve as well
    return block;
}

void dcalc_free_block(void* block, std::size_t bytes) {
    if (block == nullptr) return;
    if (bytes < DCALC_HUGE_BLOCK)
        ::operator delete(block);
    else
        munmap(block, round_up(bytes, DCALC_HUGE_BLOCK));
}

DCALC_BLOCK_CHAIN::DCALC_BLOCK_CHAIN(std::size_t first_block) : m_block_size(first_block) {}

DCALC_BLOCK_CHAIN::~DCALC_BLOCK_CHAIN() {
    for (const BLOCK& block : m_blocks) dcalc_free_block(block.m_data, block.m_bytes);
}

void* DCALC_BLOCK_CHAIN::own_block(std::size_t bytes) {
    m_blocks.reserve(m_blocks.size() + 1);  // so that a made block is always listed
    void* data = dcalc_allocate_block(bytes);
    m_blocks.push_back({data, bytes});
    return data;
}

void* DCALC_BLOCK_CHAIN::allocate(std::size_t bytes, std::size_t align) {
    if (bytes > m_block_size / 4) return own_block(bytes);
    const std::size_t skip = static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(m_next)) & (align - 1);
    if (m_next == nullptr || skip + bytes > m_left) {
        m_next = static_cast<unsigned char*>(own_block(m_block_size));
        m_left = m_block_size;
        if (m_block_size < DCALC_HUGE_BLOCK) m_block_size *= 2;
    } else {
        m_next += skip;
        m_left -= skip;
    }
    void* room = m_next;
    m_next += bytes;
    m_left -= bytes;
    return room;
}
