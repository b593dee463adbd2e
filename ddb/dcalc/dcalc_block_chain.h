// Memory for the stores that only grow while a file is read (tokens, group
// slots, the entries of groups).
//
// A chain carves requests, in order, from blocks that live until the chain
// goes; nothing is freed one by one. Each block is twice the one before,
// from the first size given up to 2 MiB, so a small store takes little room
// and a large one few blocks. Blocks of 2 MiB or more are placed at
// multiples of 2 MiB and the kernel is asked to back them with huge pages:
// a large read then takes one page fault per 2 MiB where it took 512, which
// cost a quarter of its time.
//
//     DCALC_BLOCK_CHAIN chain(64 * 1024);
//     void* room = chain.allocate(sizeof(T), alignof(T));
//
// Failures: std::bad_alloc when no memory is left.
#pragma once

#include <cstddef>
#include <vector>

// A block of `bytes` bytes, aligned for any object (and to 2 MiB from
// DCALC_HUGE_BLOCK bytes on, with huge pages asked for); give it back with
// `dcalc_free_block` and the same size.
inline constexpr std::size_t DCALC_HUGE_BLOCK = 2 * 1024 * 1024;
void* dcalc_allocate_block(std::size_t bytes);
void dcalc_free_block(void* block, std::size_t bytes);

class DCALC_BLOCK_CHAIN {
  public:
    explicit DCALC_BLOCK_CHAIN(std::size_t first_block);
    DCALC_BLOCK_CHAIN(const DCALC_BLOCK_CHAIN&) = delete;
    DCALC_BLOCK_CHAIN& operator=(const DCALC_BLOCK_CHAIN&) = delete;
    ~DCALC_BLOCK_CHAIN();

    // `bytes` (> 0) bytes at a multiple of `align`, a power of two no larger
    // than alignof(std::max_align_t). A request of more than a quarter of
    // the next block gets a block of its own.
    void* allocate(std::size_t bytes, std::size_t align);

  private:
    struct BLOCK {
        void* m_data;
        std::size_t m_bytes;
    };
    void* own_block(std::size_t bytes);

    std::vector<BLOCK> m_blocks;
    unsigned char* m_next = nullptr;  // in the latest carved block
    std::size_t m_left = 0;
    std::size_t m_block_size;  // of the next carved block
};
