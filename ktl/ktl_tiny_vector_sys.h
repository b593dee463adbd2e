// KTL_TINY_VECTOR<T>: an 8-byte vector with room for one 32-bit element
// inside the object, used for a terminal's A2C mapping symbols
// (KTL_TINY_VECTOR<KSYM>): most terminals have at most one, so most lists
// cost nothing beyond the 8 bytes.
//
// Model
// -----
// - Inline mode: the lowest bit of the first byte is set; bits 1-7 hold the
//   size and the element lies at byte offset 4 (inline capacity 4 / sizeof(T):
//   one symbol).
// - Heap mode: the bit is clear and the 8 bytes are a pointer to a heap block,
//   or null (empty, no storage). The block is {size (u64), capacity (u64),
//   elements...}; its allocation is sizeof(T) * capacity + 20 bytes (4 *
//   capacity + 20 for symbols).
// A new vector is inline and empty (first byte 1).
//
// Growth
// - push_back into a full vector calls grow(0): inline -> capacity 2; a null
//   block -> capacity 1; a block of capacity c -> 2c.
// - grow(n) must be given a capacity above the current one (an inline vector
//   has capacity 1): anything else is the internal error "n > saved_capacity".
// - clear() keeps the capacity; shrink_to_fit() returns to inline mode when at
//   most one element remains, else trims the block to exactly the size.
// Elements are copied bytewise, so T must be trivially copyable.
//
// Usage
// -----
//     KTL_TINY_VECTOR<KSYM> a2c;           // inline, empty
//     a2c.push_back(port_a);               // inline, size 1
//     a2c.push_back(port_b);               // heap block of capacity 2
//     a2c.clear();                         // size 0, block kept
//     a2c.shrink_to_fit();                 // inline again, no block
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "ktl/ktl_fwd.h"
#include "platform/msg/msg_internal_error.h"

template <typename T>
class KTL_TINY_VECTOR {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied bytewise");
    static_assert(sizeof(T) <= 4 && alignof(T) <= 4, "an element must fit the 4 inline bytes");
    static_assert(std::endian::native == std::endian::little, "the mode bit is the block pointer's lowest bit");

  public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr std::size_t INLINE_CAPACITY = 4 / sizeof(T);
    // Bytes of a heap block beyond its elements (the size and capacity words, and 4 spare bytes).
    static constexpr std::size_t BLOCK_EXTRA_BYTES = 20;

    KTL_TINY_VECTOR() noexcept { set_inline_size(0); }

    KTL_TINY_VECTOR(const KTL_TINY_VECTOR& other) {
        set_inline_size(0);
        const std::size_t n = other.size();
        if (n > INLINE_CAPACITY) {
            grow(n);
            std::memcpy(static_cast<void*>(block_data(block())), other.data(), n * sizeof(T));
            block()->m_size = n;
        } else {
            if (n != 0) std::memcpy(static_cast<void*>(inline_data()), other.data(), n * sizeof(T));
            set_inline_size(n);
        }
    }

    KTL_TINY_VECTOR(KTL_TINY_VECTOR&& other) noexcept {
        std::memcpy(m_raw, other.m_raw, sizeof(m_raw));
        other.set_inline_size(0);
    }

    KTL_TINY_VECTOR& operator=(const KTL_TINY_VECTOR& other) {
        if (this != &other) {
            KTL_TINY_VECTOR copy(other);
            swap(copy);
        }
        return *this;
    }
    KTL_TINY_VECTOR& operator=(KTL_TINY_VECTOR&& other) noexcept {
        if (this != &other) {
            KTL_TINY_VECTOR moved(std::move(other));
            swap(moved);
        }
        return *this;
    }

    ~KTL_TINY_VECTOR() {
        clear();
        if (!is_inline()) free_block(block());
    }

    void swap(KTL_TINY_VECTOR& other) noexcept {
        unsigned char tmp[sizeof(m_raw)];
        std::memcpy(tmp, m_raw, sizeof(m_raw));
        std::memcpy(m_raw, other.m_raw, sizeof(m_raw));
        std::memcpy(other.m_raw, tmp, sizeof(m_raw));
    }

    bool is_inline() const noexcept { return (m_raw[0] & 1u) != 0; }
    // Heap mode without a block.
    bool is_null_block() const noexcept { return !is_inline() && block() == nullptr; }

    std::size_t size() const noexcept {
        if (is_inline()) return m_raw[0] >> 1;
        const BLOCK* b = block();
        return b == nullptr ? 0 : static_cast<std::size_t>(b->m_size);
    }
    std::size_t capacity() const noexcept {
        if (is_inline()) return INLINE_CAPACITY;
        const BLOCK* b = block();
        return b == nullptr ? 0 : static_cast<std::size_t>(b->m_capacity);
    }
    bool empty() const noexcept { return size() == 0; }

    T* data() noexcept {
        if (is_inline()) return inline_data();
        BLOCK* b = block();
        return b == nullptr ? nullptr : block_data(b);
    }
    const T* data() const noexcept { return const_cast<KTL_TINY_VECTOR*>(this)->data(); }
    T* begin() noexcept { return data(); }
    const T* begin() const noexcept { return data(); }
    T* end() noexcept { return data() + size(); }
    const T* end() const noexcept { return data() + size(); }
    T& operator[](std::size_t i) noexcept { return data()[i]; }
    const T& operator[](std::size_t i) const noexcept { return data()[i]; }
    T& front() noexcept { return data()[0]; }
    const T& front() const noexcept { return data()[0]; }
    T& back() noexcept { return data()[size() - 1]; }
    const T& back() const noexcept { return data()[size() - 1]; }

    void push_back(const T& value) {
        const T copy = value;  // `value` may be an element of this vector
        if (is_inline()) {
            const std::size_t n = m_raw[0] >> 1;
            if (n < INLINE_CAPACITY) {
                inline_data()[n] = copy;
                set_inline_size(n + 1);
                return;
            }
        } else if (BLOCK* b = block(); b != nullptr && b->m_size < b->m_capacity) {
            block_data(b)[b->m_size++] = copy;
            return;
        }
        grow(0);
        BLOCK* b = block();
        block_data(b)[b->m_size++] = copy;
    }

    // Shrinking drops the elements past `n`; growing appends default
    // elements, first moving to a block of capacity exactly `n` when the
    // current capacity is smaller (grow's own check applies).
    void resize(std::size_t n) {
        const std::size_t old_size = size();
        if (n <= old_size) {
            set_size(n);
            return;
        }
        if (n > capacity()) grow(n);
        T* const elements = data();
        for (std::size_t i = old_size; i < n; ++i) elements[i] = T();
        set_size(n);
    }

    // Size 0; the capacity (and a heap block) is kept.
    void clear() noexcept {
        if (is_inline()) {
            set_inline_size(0);
        } else if (BLOCK* b = block()) {
            b->m_size = 0;
        }
    }

    // Moves the elements to a heap block of capacity n (n = 0: double the
    // current capacity; inline gives 2, a null block 1). n must exceed the
    // current capacity: anything else is the internal error "n > saved_capacity".
    void grow(std::uint64_t n) {
        std::uint64_t saved_capacity = 0;
        std::uint64_t saved_size = 0;
        const T* source = nullptr;
        BLOCK* old = nullptr;
        if (is_inline()) {
            saved_capacity = INLINE_CAPACITY;
            saved_size = m_raw[0] >> 1;
            source = inline_data();
            if (n == 0) n = 2 * saved_capacity;
        } else if ((old = block()) == nullptr) {
            if (n == 0) n = 1;
        } else {
            saved_capacity = old->m_capacity;
            saved_size = old->m_size;
            source = block_data(old);
            if (n == 0) n = saved_capacity == 0 ? 1 : 2 * saved_capacity;
        }
        if (!(n > saved_capacity)) [[unlikely]] {
            MSG_INTERNAL_ERROR::report("n > saved_capacity", "CDB_ATOM", "h/ktl_tiny_vector_sys", __LINE__);
        }
        BLOCK* fresh = allocate_block(n);
        fresh->m_size = saved_size;
        if (saved_size != 0) std::memcpy(static_cast<void*>(block_data(fresh)), source, saved_size * sizeof(T));
        if (old != nullptr) free_block(old);
        set_block(fresh);
    }

    // Inline mode: nothing. A full block of capacity above 1: nothing.
    // Otherwise at most one element goes inline (the block is freed), more
    // go to a block of capacity exactly the size.
    void shrink_to_fit() {
        if (is_inline()) return;
        BLOCK* old = block();
        if (old == nullptr) {
            set_inline_size(0);
            return;
        }
        const std::uint64_t n = old->m_size;
        if (n == old->m_capacity && n > 1) return;
        if (n <= INLINE_CAPACITY) {
            unsigned char elements[sizeof(T) * INLINE_CAPACITY];
            if (n != 0) std::memcpy(static_cast<void*>(elements), block_data(old), n * sizeof(T));
            free_block(old);
            std::memset(m_raw, 0, sizeof(m_raw));
            if (n != 0) std::memcpy(static_cast<void*>(inline_data()), elements, n * sizeof(T));
            set_inline_size(n);
            return;
        }
        BLOCK* fresh = allocate_block(n);
        fresh->m_size = n;
        std::memcpy(static_cast<void*>(block_data(fresh)), block_data(old), n * sizeof(T));
        free_block(old);
        set_block(fresh);
    }

  private:
    struct BLOCK {
        std::uint64_t m_size;
        std::uint64_t m_capacity;
    };
    static_assert(sizeof(BLOCK) == 16, "the elements follow the two 64-bit words");

    static T* block_data(BLOCK* b) noexcept {
        return std::launder(reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(b) + sizeof(BLOCK)));
    }

    static BLOCK* allocate_block(std::uint64_t capacity) {
        if (capacity > (SIZE_MAX - BLOCK_EXTRA_BYTES) / sizeof(T)) throw std::bad_alloc();
        void* p = ::operator new(static_cast<std::size_t>(capacity) * sizeof(T) + BLOCK_EXTRA_BYTES);
        BLOCK* b = ::new (p) BLOCK{0, capacity};
        return b;
    }
    static void free_block(BLOCK* b) noexcept { ::operator delete(static_cast<void*>(b)); }

    BLOCK* block() const noexcept {
        BLOCK* b;
        std::memcpy(&b, m_raw, sizeof(b));
        return b;
    }
    void set_block(BLOCK* b) noexcept { std::memcpy(m_raw, &b, sizeof(b)); }

    T* inline_data() noexcept { return std::launder(reinterpret_cast<T*>(m_raw + 4)); }
    const T* inline_data() const noexcept { return std::launder(reinterpret_cast<const T*>(m_raw + 4)); }
    void set_inline_size(std::size_t n) noexcept { m_raw[0] = static_cast<unsigned char>((n << 1) | 1u); }
    // The size within the current capacity (resize's use).
    void set_size(std::size_t n) noexcept {
        if (is_inline()) {
            set_inline_size(n);
        } else if (BLOCK* b = block()) {
            b->m_size = n;
        }
    }

    alignas(8) unsigned char m_raw[8] = {};
};

static_assert(sizeof(KTL_TINY_VECTOR<std::uint32_t>) == 8, "KTL_TINY_VECTOR is 8 bytes");
static_assert(KTL_TINY_VECTOR<std::uint32_t>::INLINE_CAPACITY == 1, "one 32-bit element fits inline");
