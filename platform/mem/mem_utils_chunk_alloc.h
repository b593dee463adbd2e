// The chunk allocator: many small objects carved out of a few large chunks.
//
// A MEM_UTILS_CHUNK_ALLOC hands out zero-filled storage from chunks it owns
// and frees everything at once when it is destroyed; no block is ever freed
// on its own. The persistence service passes one to the persistence
// entries of a read (pdb_read_ptr) so that the objects of a large archive are
// allocated without a heap call each; such objects belong to the allocator and
// must not be deleted one by one.
//
//     MEM_UTILS_CHUNK_ALLOC chunks;
//     void* p = chunks.chunk_malloc(48, 8);        // 48 zero bytes, 8-byte aligned
//     chunks.set_chunk_allocation_enabled(false);  // entries' array allocation then uses the heap
//
// Invariants: every block is aligned to at least 8 bytes and to the asked
// alignment (a power of two up to 4096); a block larger than a quarter of the
// chunk size gets a chunk of its own. An allocator is used by one thread at a
// time (as the segment it serves).
#pragma once

#include <cstddef>
#include <vector>

class MEM_UTILS_CHUNK_ALLOC {
  public:
    static constexpr std::size_t DEFAULT_CHUNK_SIZE = std::size_t(1) << 20;

    explicit MEM_UTILS_CHUNK_ALLOC(std::size_t chunk_size = DEFAULT_CHUNK_SIZE);
    ~MEM_UTILS_CHUNK_ALLOC();
    MEM_UTILS_CHUNK_ALLOC(const MEM_UTILS_CHUNK_ALLOC&) = delete;
    MEM_UTILS_CHUNK_ALLOC& operator=(const MEM_UTILS_CHUNK_ALLOC&) = delete;

    // Whether the persistence entries may build arrays in chunk storage
    // (single objects always come from chunk_malloc when an allocator is given).
    bool chunk_allocation_is_enabled() const { return m_enabled; }
    void set_chunk_allocation_enabled(bool enabled) { m_enabled = enabled; }

    // `size` zero bytes aligned to max(8, alignment). A size of 0 still gives
    // a distinct valid address. An alignment that is not a power of two or
    // above 4096 is an internal error.
    void* chunk_malloc(std::size_t size, std::size_t alignment);

    // Bytes handed out so far (the sum of the sizes asked).
    std::size_t get_bytes_allocated() const { return m_bytes_allocated; }
    // Chunks owned.
    std::size_t get_chunk_count() const { return m_chunks.size(); }

  private:
    void* new_chunk(std::size_t size);

    std::size_t m_chunk_size;
    bool m_enabled = true;
    std::vector<void*> m_chunks;
    char* m_cursor = nullptr;
    char* m_limit = nullptr;
    std::size_t m_bytes_allocated = 0;
};
