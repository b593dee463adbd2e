// Memory for the stores that only grow while a file is read (tokens, group
// slots, the entries of groups).
//
// A chain carves requests, in order, from blocks of the store's range (see
// below) that live until the chain goes; nothing is freed one by one. Each block is twice the one before,
// from the first size given up to 2 MiB, so a small store takes little room
// and a large one few blocks. Blocks of 2 MiB or more are placed at
// multiples of 2 MiB (see the store's range below for their huge pages).
//
//     DCALC_BLOCK_CHAIN chain(64 * 1024);
//     void* room = chain.allocate(sizeof(T), alignof(T));
//
// Failures: std::bad_alloc when no memory is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

// A block of `bytes` bytes, aligned for any object (and to 2 MiB from
// DCALC_HUGE_BLOCK bytes on, with huge pages asked for); give it back with
// `dcalc_free_block` and the same size.
inline constexpr std::size_t DCALC_HUGE_BLOCK = 2 * 1024 * 1024;
void* dcalc_allocate_block(std::size_t bytes);
void dcalc_free_block(void* block, std::size_t bytes);

// The store's address range: every token, group and group entry of the
// Liberty database lives in one range of address space reserved once per
// process, so that the store refers to them by 32-bit references (the
// offset in the range, in units of 8 bytes; 0 is null) where pointers would
// take 8 bytes: a parasitics read makes tens of millions of references.
// The range spans DCALC_STORE_RANGE bytes of addresses (less when the
// process's address space is limited: the largest power-of-two fraction
// that can be reserved, at least 256 MiB); only the pages in use take
// memory.
//
// Room is handed out in classes: requests up to DCALC_STORE_SMALL bytes
// take a power-of-two size from free lists of their class, larger ones a
// run of 64 KiB pages (at multiples of 2 MiB from DCALC_HUGE_BLOCK on)
// whose memory goes back to the system when it is freed. A run from
// DCALC_HUGE_BLOCK on that is taken again is advised for huge pages while the
// system's free lists hold huge pages enough for it (its faults then take
// the huge pages just given back); new runs, and runs taken while the free
// lists hold too few, keep 4 KiB pages, whose faults never wait for the
// system to make huge pages ready. Every call may come from any thread (one
// lock).
//
// Failures: std::bad_alloc when the range is full or cannot be reserved.
inline constexpr std::size_t DCALC_STORE_RANGE = std::size_t(32) << 30;
inline constexpr std::size_t DCALC_STORE_SMALL = 32 * 1024;
// Room of `bytes` (> 0) bytes aligned to 16 in the store's range; give it
// back with `dcalc_store_free` and the same size.
void* dcalc_store_allocate(std::size_t bytes);
void dcalc_store_free(void* room, std::size_t bytes);
// The start of the range (null before the first allocation).
extern unsigned char* g_dcalc_store_base;
// Internal error for a pointer outside the range made into a reference.
[[noreturn]] void dcalc_store_reference_failed();

// A 32-bit reference to an object in the store's range, read and written
// as a pointer to it.
template <class T>
class DCALC_STORE_REF {
  public:
    DCALC_STORE_REF() = default;
    DCALC_STORE_REF(std::nullptr_t) {}
    DCALC_STORE_REF(T* object) : m_ref(encode(object)) {}
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    T* get() const {
        return m_ref == 0 ? nullptr : reinterpret_cast<T*>(g_dcalc_store_base + (std::size_t{m_ref} << 3));
    }
    std::uint32_t raw() const { return m_ref; }

  private:
    static std::uint32_t encode(T* object) {
        if (object == nullptr) return 0;
        const std::uintptr_t offset =
            reinterpret_cast<std::uintptr_t>(object) - reinterpret_cast<std::uintptr_t>(g_dcalc_store_base);
        if (g_dcalc_store_base == nullptr || offset >= DCALC_STORE_RANGE || (offset & 7) != 0)
            dcalc_store_reference_failed();
        return static_cast<std::uint32_t>(offset >> 3);
    }
    std::uint32_t m_ref = 0;
};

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

// A fixed number of entries in one block of their own, all bytes zero at
// first (the hash tables of a read, whose arrays reach tens of MiB, take
// huge pages too). Entries are moved as bytes; an entry whose bytes are all
// zero must be its default value.
template <class T>
class DCALC_BLOCK_ARRAY {
    static_assert(std::is_trivially_copyable_v<T>, "entries are moved as bytes");

  public:
    DCALC_BLOCK_ARRAY() = default;
    explicit DCALC_BLOCK_ARRAY(std::size_t count) : m_size(count) {
        if (count == 0) return;
        m_data = static_cast<T*>(dcalc_allocate_block(count * sizeof(T)));
        // Huge blocks are fresh mappings, zero already.
        if (count * sizeof(T) < DCALC_HUGE_BLOCK) std::memset(static_cast<void*>(m_data), 0, count * sizeof(T));
    }
    DCALC_BLOCK_ARRAY(const DCALC_BLOCK_ARRAY&) = delete;
    DCALC_BLOCK_ARRAY& operator=(const DCALC_BLOCK_ARRAY&) = delete;
    DCALC_BLOCK_ARRAY(DCALC_BLOCK_ARRAY&& other) noexcept { swap(other); }
    DCALC_BLOCK_ARRAY& operator=(DCALC_BLOCK_ARRAY&& other) noexcept {
        DCALC_BLOCK_ARRAY(std::move(other)).swap(*this);
        return *this;
    }
    ~DCALC_BLOCK_ARRAY() { dcalc_free_block(m_data, m_size * sizeof(T)); }

    void swap(DCALC_BLOCK_ARRAY& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

  private:
    T* m_data = nullptr;
    std::size_t m_size = 0;
};
