// Block chains: heap blocks below 2 MiB, huge-page blocks from it.
#include "ddb/dcalc/dcalc_block_chain.h"

#include <cstdint>
#include <new>

#include "platform/mem/mem_huge_pages.h"

namespace {

std::size_t round_up(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

void* dcalc_allocate_block(std::size_t bytes) {
    if (bytes < DCALC_HUGE_BLOCK) return ::operator new(bytes);
    const std::size_t size = round_up(bytes, DCALC_HUGE_BLOCK);
    void* block = mem_map_huge_pages(size, true);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void dcalc_free_block(void* block, std::size_t bytes) {
    if (block == nullptr) return;
    if (bytes < DCALC_HUGE_BLOCK)
        ::operator delete(block);
    else
        mem_unmap_pages(block, round_up(bytes, DCALC_HUGE_BLOCK));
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
