// KTL_SMALL_VECTOR<T>: a 24-byte vector that keeps up to 16 bytes of elements
// (two pointers) inside the object, used for an atom's input and output
// terminal arrays: most atoms have one or two terminals per side, so most
// arrays never touch the heap.
//
// Model
// -----
// The lowest bit of the first byte selects the mode.
// - Inline (bit set): bits 1-7 of the first byte hold the size; the elements
//   lie in the last 16 bytes of the object (inline capacity 16 / sizeof(T):
//   2 for pointers).
// - Heap (bit clear): three pointers begin, end and end of capacity, as a plain
//   vector. The block is at least 8-byte aligned, so the begin pointer's
//   lowest bit - the mode bit - is clear.
// A new vector is inline and empty (first byte 1). Once in heap mode it stays
// there (clear() and shrinking keep the block).
//
// Growth
// - insert/push_back: inline while the result fits; the first growth past the
//   inline capacity moves to a block of max(size + count, 4); a full block
//   grows to max(2 * capacity, size + count).
// - resize/reserve: to exactly the requested capacity (an atom's terminal
//   array grows one slot at a time).
// Elements are moved bytewise, so T must be trivially copyable (the terminal
// arrays hold pointers).
//
// Usage
// -----
//     KTL_SMALL_VECTOR<CDB_ATOM_ITERM*> fanin;
//     fanin.resize(2, nullptr);            // two null slots, inline
//     fanin.push_back(iterm);              // third slot: heap block of capacity 4
//     for (CDB_ATOM_ITERM* t : fanin) if (t) ...;
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "ktl/ktl_fwd.h"
#include "platform/msg/msg_internal_error.h"

template <typename T>
class KTL_SMALL_VECTOR {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved bytewise");
    static_assert(sizeof(T) <= 16 && alignof(T) <= 8, "an element must fit the 16 inline bytes");
    static_assert(std::endian::native == std::endian::little, "the mode bit is the begin pointer's lowest bit");

  public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    static constexpr std::size_t INLINE_CAPACITY = 16 / sizeof(T);
    static constexpr std::size_t FIRST_HEAP_CAPACITY = 4;

    KTL_SMALL_VECTOR() noexcept { set_inline_size(0); }

    KTL_SMALL_VECTOR(const KTL_SMALL_VECTOR& other) {
        set_inline_size(0);
        const std::size_t n = other.size();
        if (n > INLINE_CAPACITY) {
            T* block = allocate_block(n);
            std::memcpy(static_cast<void*>(block), other.data(), n * sizeof(T));
            set_heap({block, block + n, block + n});
        } else {
            if (n != 0) std::memcpy(static_cast<void*>(inline_data()), other.data(), n * sizeof(T));
            set_inline_size(n);
        }
    }

    KTL_SMALL_VECTOR(KTL_SMALL_VECTOR&& other) noexcept {
        std::memcpy(m_raw, other.m_raw, sizeof(m_raw));
        other.set_inline_size(0);
    }

    KTL_SMALL_VECTOR& operator=(const KTL_SMALL_VECTOR& other) {
        if (this != &other) {
            KTL_SMALL_VECTOR copy(other);
            swap(copy);
        }
        return *this;
    }
    KTL_SMALL_VECTOR& operator=(KTL_SMALL_VECTOR&& other) noexcept {
        if (this != &other) {
            KTL_SMALL_VECTOR moved(std::move(other));
            swap(moved);
        }
        return *this;
    }

    ~KTL_SMALL_VECTOR() {
        if (!is_inline()) free_block(heap());
    }

    void swap(KTL_SMALL_VECTOR& other) noexcept {
        unsigned char tmp[sizeof(m_raw)];
        std::memcpy(tmp, m_raw, sizeof(m_raw));
        std::memcpy(m_raw, other.m_raw, sizeof(m_raw));
        std::memcpy(other.m_raw, tmp, sizeof(m_raw));
    }

    bool is_inline() const noexcept { return (m_raw[0] & 1u) != 0; }
    std::size_t size() const noexcept {
        if (is_inline()) return m_raw[0] >> 1;
        const HEAP h = heap();
        return static_cast<std::size_t>(h.m_end - h.m_begin);
    }
    std::size_t capacity() const noexcept {
        if (is_inline()) return INLINE_CAPACITY;
        const HEAP h = heap();
        return static_cast<std::size_t>(h.m_end_of_storage - h.m_begin);
    }
    bool empty() const noexcept { return size() == 0; }
    static constexpr std::size_t max_size() noexcept {
        return std::allocator_traits<std::allocator<T>>::max_size(std::allocator<T>());
    }

    T* data() noexcept { return is_inline() ? inline_data() : heap().m_begin; }
    const T* data() const noexcept { return is_inline() ? inline_data() : heap().m_begin; }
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
        if (is_inline()) {
            const std::size_t n = m_raw[0] >> 1;
            if (n < INLINE_CAPACITY) {
                inline_data()[n] = value;
                set_inline_size(n + 1);
                return;
            }
        } else {
            HEAP h = heap();
            if (h.m_end != h.m_end_of_storage) {
                *h.m_end++ = value;
                set_heap(h);
                return;
            }
        }
        insert(end(), 1, value);
    }

    void pop_back() noexcept {
        if (is_inline()) {
            set_inline_size((m_raw[0] >> 1) - 1);
        } else {
            HEAP h = heap();
            --h.m_end;
            set_heap(h);
        }
    }

    // Inserts `count` copies of `value` before `pos`; returns the iterator at
    // the first copy. The copies are appended (growing as described above) and
    // then rotated into place.
    T* insert(const T* pos, std::size_t count, const T& value) {
        const std::size_t old_size = size();
        const std::size_t index = static_cast<std::size_t>(pos - data());
        check_position(index <= old_size, "pos <= size()", __LINE__);
        const T copy = value;  // `value` may be an element of this vector
        if (count == 0) return data() + index;
        if (count > max_size() - old_size) throw std::bad_alloc();
        const std::size_t new_size = old_size + count;
        if (is_inline()) {
            if (new_size <= INLINE_CAPACITY) {
                std::fill_n(inline_data() + old_size, count, copy);
                set_inline_size(new_size);
            } else {
                move_to_block(std::max(new_size, FIRST_HEAP_CAPACITY), old_size);
                append_in_place(count, copy);
            }
        } else {
            const std::size_t cap = capacity();
            if (cap < new_size)
                move_to_block(std::max(cap > max_size() / 2 ? max_size() : 2 * cap, new_size), old_size);
            append_in_place(count, copy);
        }
        T* first = data();
        std::rotate(first + index, first + old_size, first + new_size);
        return first + index;
    }
    T* insert(const T* pos, const T& value) { return insert(pos, 1, value); }

    // Removes the element at `pos`; later elements move down. Returns the
    // iterator at the element that followed it.
    T* erase(const T* pos) { return erase(pos, pos + 1); }
    T* erase(const T* first, const T* last) {
        const std::size_t n = size();
        T* base = data();
        const std::size_t from = static_cast<std::size_t>(first - base);
        const std::size_t to = static_cast<std::size_t>(last - base);
        check_position(from <= to && to <= n, "(first <= last) && (last <= end())", __LINE__);
        if (from != to) {
            std::memmove(static_cast<void*>(base + from), base + to, (n - to) * sizeof(T));
            set_size(n - (to - from));
        }
        return base + from;
    }

    // Shrinks to n, or appends n - size() copies of `value`; growth beyond the
    // capacity goes to a block of exactly n. A request above max_size() throws
    // std::bad_alloc.
    void resize(std::size_t n, const T& value) {
        const std::size_t old_size = size();
        if (n <= old_size) {
            set_size(n);
            return;
        }
        const T copy = value;
        if (n > max_size()) throw std::bad_alloc();
        if (n > capacity()) move_to_block(n, old_size);
        if (is_inline()) {
            std::fill_n(inline_data() + old_size, n - old_size, copy);
            set_inline_size(n);
        } else {
            append_in_place(n - old_size, copy);
        }
    }
    void resize(std::size_t n) { resize(n, T()); }

    // Makes room for n elements: nothing while n fits, else a block of exactly n.
    void reserve(std::size_t n) {
        if (n <= capacity()) return;
        if (n > max_size()) throw std::bad_alloc();
        move_to_block(n, size());
    }

    // Size 0; a heap block is kept.
    void clear() noexcept { set_size(0); }

  private:
    struct HEAP {
        T* m_begin;
        T* m_end;
        T* m_end_of_storage;
    };

    HEAP heap() const noexcept {
        HEAP h;
        std::memcpy(&h, m_raw, sizeof(h));
        return h;
    }
    void set_heap(const HEAP& h) noexcept { std::memcpy(m_raw, &h, sizeof(h)); }

    T* inline_data() noexcept { return std::launder(reinterpret_cast<T*>(m_raw + 8)); }
    const T* inline_data() const noexcept { return std::launder(reinterpret_cast<const T*>(m_raw + 8)); }
    void set_inline_size(std::size_t n) noexcept { m_raw[0] = static_cast<unsigned char>((n << 1) | 1u); }

    void set_size(std::size_t n) noexcept {
        if (is_inline()) {
            set_inline_size(n);
        } else {
            HEAP h = heap();
            h.m_end = h.m_begin + n;
            set_heap(h);
        }
    }

    static T* allocate_block(std::size_t capacity) { return std::allocator<T>().allocate(capacity); }
    static void free_block(const HEAP& h) noexcept {
        std::allocator<T>().deallocate(h.m_begin, static_cast<std::size_t>(h.m_end_of_storage - h.m_begin));
    }

    // Moves the `n` elements into a new block of `capacity` (inline or heap
    // source); frees the old block.
    void move_to_block(std::size_t capacity, std::size_t n) {
        T* block = allocate_block(capacity);
        const bool was_inline = is_inline();
        const HEAP old = was_inline ? HEAP{} : heap();
        std::memcpy(static_cast<void*>(block), data(), n * sizeof(T));
        if (!was_inline) free_block(old);
        set_heap({block, block + n, block + capacity});
    }

    void append_in_place(std::size_t count, const T& value) noexcept {
        HEAP h = heap();
        std::fill_n(h.m_end, count, value);
        h.m_end += count;
        set_heap(h);
    }

    static void check_position(bool ok, const char* text, int line) {
        if (!ok) [[unlikely]]
            MSG_INTERNAL_ERROR::report(text, "KTL", "ktl/ktl_small_vector", line);
    }

    alignas(8) unsigned char m_raw[24] = {};
};

static_assert(sizeof(KTL_SMALL_VECTOR<void*>) == 24, "KTL_SMALL_VECTOR is 24 bytes");
static_assert(KTL_SMALL_VECTOR<void*>::INLINE_CAPACITY == 2, "two pointers fit inline");
