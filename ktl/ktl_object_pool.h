// KTL_OBJECT_POOL<T, BLOCK_BYTES, ZERO_FILLED>: arrays of a fixed number of
// records, carved from large zero-filled blocks and recycled through a free
// list; KTL_POOL_ALLOCATED_ARRAY<T, BLOCK_BYTES>: the owner of one such array.
//
// Model
// -----
// A pool is set up for arrays of `count` records (the per-corner records of
// a timing point: one per corner). acquire() takes an array from the free
// list, or carves it from the current block of the pool's KTL_MEM_POOL
// (blocks of BLOCK_BYTES, zero-filled; a larger array gets a block of its
// own), and constructs every record with T(): a record always comes in its
// initial state. release() destroys the records and parks the array on the
// free list for the next acquire. The memory goes back only with the pool,
// so the pool must outlive every array taken from it. Not locked: one thread
// at a time. A failed allocation is the memory service's out-of-memory
// report, which does not return.
//
//     KTL_OBJECT_POOL<CORNER, 32768, true> pool(num_corners);
//     KTL_POOL_ALLOCATED_ARRAY<CORNER, 32768> corners(&pool);   // acquired
//     corners[1].m_delay = ...;
//     // released when `corners` goes
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "ktl/ktl_mem_pool.h"
#include "platform/mem/mem_out_of_memory.h"

template <typename T, std::uint32_t BLOCK_BYTES, bool ZERO_FILLED>
class KTL_OBJECT_POOL {
    static_assert(alignof(T) <= 8, "pool blocks are 8-byte aligned");
    static_assert(ZERO_FILLED, "pool blocks are always zero-filled");

  public:
    explicit KTL_OBJECT_POOL(std::uint32_t count) : m_count(count), m_pool(255, 255, BLOCK_BYTES, BLOCK_BYTES, 0, 8) {}
    KTL_OBJECT_POOL(const KTL_OBJECT_POOL&) = delete;
    KTL_OBJECT_POOL& operator=(const KTL_OBJECT_POOL&) = delete;

    // Records per array.
    std::uint32_t count() const { return m_count; }
    // Arrays on the free list.
    std::size_t free_count() const { return m_free.size(); }
    // Arrays ever carved from the blocks; every one of them is back on the
    // free list exactly when free_count() equals it.
    std::size_t allocated_count() const { return m_num_allocated; }

    T* acquire() {
        T* records;
        if (!m_free.empty()) {
            records = m_free.back();
            m_free.pop_back();
        } else {
            const std::size_t bytes = std::size_t{m_count} * sizeof(T);
            void* block = nullptr;
            try {
                block =
                    bytes > UINT32_MAX ? nullptr : m_pool.allocate(static_cast<std::uint32_t>(bytes == 0 ? 8 : bytes));
            } catch (const std::bad_alloc&) {
                block = nullptr;
            }
            if (block == nullptr) mem_out_of_memory(bytes);
            records = static_cast<T*>(block);
            ++m_num_allocated;
        }
        for (std::uint32_t i = 0; i < m_count; ++i) new (records + i) T();
        return records;
    }

    void release(T* records) {
        if (records == nullptr) return;
        for (std::uint32_t i = 0; i < m_count; ++i) records[i].~T();
        try {
            m_free.push_back(records);
        } catch (const std::bad_alloc&) {
            mem_out_of_memory(sizeof(T*));
        }
    }

  private:
    std::uint32_t m_count;
    KTL_MEM_POOL m_pool;
    std::vector<T*> m_free;
    std::size_t m_num_allocated = 0;
};

template <typename T, std::uint32_t BLOCK_BYTES>
class KTL_POOL_ALLOCATED_ARRAY {
  public:
    using POOL = KTL_OBJECT_POOL<T, BLOCK_BYTES, true>;

    KTL_POOL_ALLOCATED_ARRAY() = default;
    // An array of the pool's record count; none with a null pool.
    explicit KTL_POOL_ALLOCATED_ARRAY(POOL* pool) : m_pool(pool), m_records(pool ? pool->acquire() : nullptr) {}
    KTL_POOL_ALLOCATED_ARRAY(const KTL_POOL_ALLOCATED_ARRAY& other) : KTL_POOL_ALLOCATED_ARRAY(other.m_pool) {
        for (std::uint32_t i = 0; i < size(); ++i) m_records[i] = other.m_records[i];
    }
    KTL_POOL_ALLOCATED_ARRAY(KTL_POOL_ALLOCATED_ARRAY&& other)
    noexcept : m_pool(std::exchange(other.m_pool, nullptr)), m_records(std::exchange(other.m_records, nullptr)) {}
    KTL_POOL_ALLOCATED_ARRAY& operator=(const KTL_POOL_ALLOCATED_ARRAY& other) {
        if (this != &other) {
            KTL_POOL_ALLOCATED_ARRAY copy(other);
            swap(copy);
        }
        return *this;
    }
    KTL_POOL_ALLOCATED_ARRAY& operator=(KTL_POOL_ALLOCATED_ARRAY&& other) noexcept {
        KTL_POOL_ALLOCATED_ARRAY moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~KTL_POOL_ALLOCATED_ARRAY() {
        if (m_pool != nullptr) m_pool->release(m_records);
    }
    void swap(KTL_POOL_ALLOCATED_ARRAY& other) noexcept {
        std::swap(m_pool, other.m_pool);
        std::swap(m_records, other.m_records);
    }

    std::uint32_t size() const { return m_records == nullptr ? 0 : m_pool->count(); }
    bool empty() const { return size() == 0; }
    POOL* get_pool() const { return m_pool; }
    T& operator[](std::size_t i) { return m_records[i]; }
    const T& operator[](std::size_t i) const { return m_records[i]; }
    T* begin() { return m_records; }
    T* end() { return m_records + size(); }
    const T* begin() const { return m_records; }
    const T* end() const { return m_records + size(); }

  private:
    POOL* m_pool = nullptr;
    T* m_records = nullptr;
};
