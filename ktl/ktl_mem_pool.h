// KTL_MEM_POOL: a chunked bump allocator whose blocks are freed only together
// with the pool.
//
// Model
// -----
// The pool owns a singly linked list of chunks. A chunk is a zero-filled
// buffer with a cursor (the next free byte) and a free byte count; a block is
// handed out by moving the cursor forward. Blocks are never freed one by one:
// the destructor releases every chunk at once. The hash map KTL_HASH_LITE takes
// its nodes from one pool per table, so a table of a million entries costs a
// few thousand allocator calls instead of a million.
//
// Invariants
// - Every block is 8-byte aligned and its size a multiple of 8; its bytes are
//   zero when handed out.
// - The list is kept roughly in order of decreasing free space: allocation only
//   looks at the head and the chunk after it, so a chunk that still has room
//   above the keep-at-head threshold is moved towards the front
//   (reposition_block), one that is (nearly) full goes to the tail.
// - New standard chunks start at the first chunk size; every `countdown reload`
//   chunks the size doubles, capped at the largest chunk size. A request of at
//   least the current chunk size gets a chunk of exactly its own size and does
//   not count towards the doubling.
//
// Layout (fixed, 40 bytes): growth countdown (u8), countdown reload (u8),
// current chunk size (u32), largest chunk size (u32), a parameter that
// allocation does not read (u32), keep-at-head threshold (u32), head chunk,
// tail chunk.
//
// Usage
// -----
//     KTL_MEM_POOL pool(4, 4, 512, 4096, 4, 7);   // the hash map's set-up
//     void* a = pool.allocate(24);                // first 512-byte chunk
//     void* b = pool.allocate(24);                // same chunk, 24 bytes on
//     // ... nothing is freed until `pool` is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

class KTL_MEM_POOL {
  public:
    // One chunk of the pool. The chunk's size is (m_cursor - m_buffer) + m_free_bytes.
    struct CHUNK {
        CHUNK* m_next;
        unsigned char* m_buffer;  // zero-filled at creation
        unsigned char* m_cursor;  // next free byte
        std::uint32_t m_free_bytes;

        std::uint32_t size() const noexcept { return static_cast<std::uint32_t>(m_cursor - m_buffer) + m_free_bytes; }
    };

    KTL_MEM_POOL(std::uint8_t countdown, std::uint8_t countdown_reload, std::uint32_t first_chunk_size,
                 std::uint32_t largest_chunk_size, std::uint32_t parameter, std::uint32_t keep_at_head_threshold)
    noexcept
        : m_countdown(countdown),
          m_countdown_reload(countdown_reload),
          m_chunk_size(first_chunk_size),
          m_largest_chunk_size(largest_chunk_size),
          m_parameter(parameter),
          m_keep_at_head_threshold(keep_at_head_threshold) {
        static_assert(sizeof(KTL_MEM_POOL) == 40, "KTL_MEM_POOL layout is fixed");
        static_assert(
            offsetof(KTL_MEM_POOL, m_countdown) == 0 && offsetof(KTL_MEM_POOL, m_countdown_reload) == 1 &&
                offsetof(KTL_MEM_POOL, m_chunk_size) == 4 && offsetof(KTL_MEM_POOL, m_largest_chunk_size) == 8 &&
                offsetof(KTL_MEM_POOL, m_parameter) == 12 && offsetof(KTL_MEM_POOL, m_keep_at_head_threshold) == 16 &&
                offsetof(KTL_MEM_POOL, m_head) == 24 && offsetof(KTL_MEM_POOL, m_tail) == 32,
            "KTL_MEM_POOL field order is fixed");
    }

    KTL_MEM_POOL(const KTL_MEM_POOL&) = delete;
    KTL_MEM_POOL& operator=(const KTL_MEM_POOL&) = delete;

    ~KTL_MEM_POOL() {
        CHUNK* c = m_head;
        while (c != nullptr) {
            CHUNK* next = c->m_next;
            ::operator delete(c->m_buffer);
            delete c;
            c = next;
        }
    }

    // A zero-filled block of `size` bytes rounded up to a multiple of 8.
    // Throws std::bad_alloc when the memory cannot be had.
    void* allocate(std::uint32_t size) {
        const std::uint64_t rounded64 = (static_cast<std::uint64_t>(size) + 7u) & ~std::uint64_t{7};
        if (rounded64 > UINT32_MAX) throw std::bad_alloc();
        const std::uint32_t rounded = static_cast<std::uint32_t>(rounded64);

        CHUNK* head = m_head;
        if (head != nullptr) {
            if (head->m_free_bytes >= rounded) return take(head, rounded);
            CHUNK* second = head->m_next;
            if (second != nullptr && second->m_free_bytes >= rounded) {
                void* block = take(second, rounded);
                // The second chunk becomes head; the former head is re-filed by its free space.
                m_head = second;
                head->m_next = nullptr;
                reposition_block(head);
                return block;
            }
        }

        std::uint32_t chunk_size;
        bool standard = false;
        if (rounded >= m_chunk_size) {
            chunk_size = rounded;
        } else {
            chunk_size = size_class(m_chunk_size);
            standard = true;
        }
        CHUNK* chunk = new_chunk(chunk_size);
        void* block = take(chunk, rounded);
        if (standard && --m_countdown == 0) {
            m_countdown = m_countdown_reload;
            const std::uint64_t doubled = static_cast<std::uint64_t>(m_chunk_size) * 2u;
            m_chunk_size = doubled > m_largest_chunk_size ? m_largest_chunk_size : static_cast<std::uint32_t>(doubled);
        }

        if (chunk->m_free_bytes > m_keep_at_head_threshold) {
            CHUNK* former = m_head;
            if (former != nullptr) {
                m_head = former->m_next;
                if (m_tail == former) m_tail = nullptr;
                former->m_next = nullptr;
            }
            chunk->m_next = m_head;
            m_head = chunk;
            if (m_tail == nullptr) m_tail = chunk;
            if (former != nullptr) reposition_block(former);
        } else {
            append(chunk);
        }
        return block;
    }

    // Links in a chunk that is not in the list: a chunk with more free space than
    // the threshold goes after the head, before the first following chunk whose
    // free space is not greater than its own (or at the tail); any other chunk is
    // appended at the tail.
    void reposition_block(CHUNK* chunk) noexcept {
        chunk->m_next = nullptr;
        if (m_head == nullptr) {
            m_head = m_tail = chunk;
            return;
        }
        if (chunk->m_free_bytes > m_keep_at_head_threshold) {
            CHUNK* prev = m_head;
            CHUNK* cur = m_head->m_next;
            while (cur != nullptr && cur->m_free_bytes > chunk->m_free_bytes) {
                prev = cur;
                cur = cur->m_next;
            }
            chunk->m_next = cur;
            prev->m_next = chunk;
            if (cur == nullptr) m_tail = chunk;
            return;
        }
        append(chunk);
    }

    // The real size of a standard chunk made from the current chunk size B:
    // B rounded up by the allocator's size classes (a multiple of 16 up to
    // 256, of 32 up to 512, of 64 up to 768, of 128 up to 1536, of 256 up to
    // 3328, then 4096; above that the larger classes), so that a chunk fills
    // the allocator's piece exactly.
    static std::uint32_t size_class(std::uint32_t n) noexcept {
        auto up = [](std::uint64_t b, std::uint64_t k) { return (b + k - 1) / k * k; };
        const std::uint64_t b = n;
        std::uint64_t r;
        if (b <= 8)
            r = 8;
        else if (b <= 256)
            r = up(b, 16);
        else if (b <= 512)
            r = up(b, 32);
        else if (b <= 768)
            r = up(b, 64);
        else if (b <= 1536)
            r = up(b, 128);
        else if (b <= 3328)
            r = up(b, 256);
        else if (b <= 4096)
            r = 4096;
        else if (b <= 5120)
            r = up(b, 512);
        else if (b <= 6144)
            r = 6144;
        else if (b <= 6656)
            r = 6656;
        else if (b <= 8192)
            r = 8192;
        else if (b <= 10240)
            r = up(b, 1024);
        else if (b <= 12288)
            r = 12288;
        else if (b <= 13312)
            r = 13312;
        else if (b <= 16384)
            r = 16384;
        else if (b <= 24576)
            r = up(b, 4096);
        else if (b <= 26624)
            r = 26624;
        else
            r = up(b, 8192);
        return r > UINT32_MAX ? (UINT32_MAX & ~std::uint32_t{8191}) : static_cast<std::uint32_t>(r);
    }

    const CHUNK* head() const noexcept { return m_head; }
    const CHUNK* tail() const noexcept { return m_tail; }
    std::uint8_t countdown() const noexcept { return m_countdown; }
    std::uint8_t countdown_reload() const noexcept { return m_countdown_reload; }
    std::uint32_t current_chunk_size() const noexcept { return m_chunk_size; }
    std::uint32_t largest_chunk_size() const noexcept { return m_largest_chunk_size; }
    std::uint32_t parameter() const noexcept { return m_parameter; }
    std::uint32_t keep_at_head_threshold() const noexcept { return m_keep_at_head_threshold; }

  private:
    static void* take(CHUNK* chunk, std::uint32_t rounded) noexcept {
        unsigned char* block = chunk->m_cursor;
        chunk->m_cursor += rounded;
        chunk->m_free_bytes -= rounded;
        return block;
    }

    static CHUNK* new_chunk(std::uint32_t size) {
        unsigned char* buffer = static_cast<unsigned char*>(::operator new(size == 0 ? 1 : size));
        std::memset(buffer, 0, size);
        CHUNK* chunk;
        try {
            chunk = new CHUNK{nullptr, buffer, buffer, size};
        } catch (...) {
            ::operator delete(buffer);
            throw;
        }
        return chunk;
    }

    void append(CHUNK* chunk) noexcept {
        chunk->m_next = nullptr;
        if (m_tail == nullptr) {
            m_head = m_tail = chunk;
        } else {
            m_tail->m_next = chunk;
            m_tail = chunk;
        }
    }

    std::uint8_t m_countdown;
    std::uint8_t m_countdown_reload;
    std::uint32_t m_chunk_size;
    std::uint32_t m_largest_chunk_size;
    std::uint32_t m_parameter;
    std::uint32_t m_keep_at_head_threshold;
    CHUNK* m_head = nullptr;
    CHUNK* m_tail = nullptr;
};
