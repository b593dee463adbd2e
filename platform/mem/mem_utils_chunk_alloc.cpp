// The chunk allocator.
#include "platform/mem/mem_utils_chunk_alloc.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/msg/msg_internal_error.h"

namespace {

constexpr std::size_t MAX_ALIGNMENT = 4096;
// Large enough that a block of a quarter chunk still fits after the largest alignment pad.
constexpr std::size_t MIN_CHUNK_SIZE = 65536;

}  // namespace

MEM_UTILS_CHUNK_ALLOC::MEM_UTILS_CHUNK_ALLOC(std::size_t chunk_size)
    : m_chunk_size(chunk_size < MIN_CHUNK_SIZE ? MIN_CHUNK_SIZE : chunk_size) {}

MEM_UTILS_CHUNK_ALLOC::~MEM_UTILS_CHUNK_ALLOC() {
    for (void* chunk : m_chunks) std::free(chunk);
}

void* MEM_UTILS_CHUNK_ALLOC::new_chunk(std::size_t size) {
    // calloc: the pages come zero-filled, so blocks need no clearing.
    void* chunk = std::calloc(1, size);
    if (chunk == nullptr) throw std::bad_alloc();
    m_chunks.push_back(chunk);
    return chunk;
}

void* MEM_UTILS_CHUNK_ALLOC::chunk_malloc(std::size_t size, std::size_t alignment) {
    if (alignment < 8) alignment = 8;
    if ((alignment & (alignment - 1)) != 0 || alignment > MAX_ALIGNMENT) {
        MSG_INTERNAL_ERROR::report("alignment is a power of two not above 4096", "MEM", "mem/mem_utils_chunk_alloc",
                                   __LINE__);
    }
    const std::size_t asked = size == 0 ? 1 : size;
    m_bytes_allocated += size;
    if (asked > m_chunk_size / 4) {
        // A large block: a chunk of its own, over-allocated for the alignment.
        char* chunk = static_cast<char*>(new_chunk(asked + alignment));
        const auto address = reinterpret_cast<std::uintptr_t>(chunk);
        return chunk + ((alignment - address % alignment) % alignment);
    }
    auto address = reinterpret_cast<std::uintptr_t>(m_cursor);
    std::size_t pad = m_cursor == nullptr ? 0 : (alignment - address % alignment) % alignment;
    if (m_cursor == nullptr || static_cast<std::size_t>(m_limit - m_cursor) < pad + asked) {
        m_cursor = static_cast<char*>(new_chunk(m_chunk_size));
        m_limit = m_cursor + m_chunk_size;
        address = reinterpret_cast<std::uintptr_t>(m_cursor);
        pad = (alignment - address % alignment) % alignment;
    }
    char* block = m_cursor + pad;
    m_cursor = block + asked;
    return block;
}
