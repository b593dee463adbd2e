// KTL_SPARSE_VECTOR<T, BITS>: a paged sparse array of 32-bit values. A long
// logical array in which most elements hold one default value is kept as
// pages of 2^BITS values that exist only where some element differs from the
// default; an empty slot (null) reads as the default everywhere.
//
//     KTL_SPARSE_VECTOR<unsigned, 8u> v;           // size 0, default 0
//     v.m_defaultvalue = 0xFFFFFFFFu;
//     v.resize(300);                               // two empty slots
//     v.set(257, 7);                               // makes the page of slot 1
//     unsigned x = v.get(3);                       // 0xFFFFFFFF, no page read
//
// Element i lives in slot i >> BITS at position i & (2^BITS - 1). Get costs
// one slot read and one page read; Set allocates only when it first stores a
// non-default value into an empty slot. A page, once made, stays until the
// vector is destroyed or emptied (clear). An index of size() or more is the
// internal error "index %d is not valid (size=%d)" (module "DSPF").
//
// Persistence (ktl/ktl_sparse_vector_pdb.h): the vector and its page are
// persisted classes; their entries (s_thunk) are template statics that the
// storing library's registration unit defines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

namespace ktl_sparse_vector_detail {
[[noreturn]] __attribute__((visibility("hidden"), noinline)) inline void fail_index(std::uint32_t index,
                                                                                    std::uint32_t size) {
    char text[80];
    std::snprintf(text, sizeof text, "index %d is not valid (size=%d)", static_cast<int>(index),
                  static_cast<int>(size));
    MSG_INTERNAL_ERROR::report(text, "DSPF", "h/ktl_sparse_vector", __LINE__);
}
}  // namespace ktl_sparse_vector_detail

template <class T, unsigned BITS>
class KTL_SPARSE_VECTOR : public PDB_OBJECT {
    static_assert(sizeof(T) == 4, "32-bit values");

  public:
    static constexpr std::uint32_t PAGE_SIZE = 1u << BITS;
    static constexpr std::uint32_t PAGE_MASK = PAGE_SIZE - 1;

    class PAGE : public PDB_OBJECT {
      public:
        T m_values[PAGE_SIZE];
        template <class SEG>
        void operator<<(SEG& segment);
        static const PDB_CLASS_THUNK<PAGE> s_thunk;
    };

    KTL_SPARSE_VECTOR() = default;
    KTL_SPARSE_VECTOR(const KTL_SPARSE_VECTOR&) = delete;
    KTL_SPARSE_VECTOR& operator=(const KTL_SPARSE_VECTOR&) = delete;
    ~KTL_SPARSE_VECTOR() { clear(); }

    std::uint32_t size() const { return m_size; }
    // The number of pages made.
    std::size_t page_count() const {
        std::size_t n = 0;
        for (const PAGE* p : m_pages) n += p != nullptr;
        return n;
    }

    T get(std::uint32_t index) const {
        if (index >= m_size) [[unlikely]]
            ktl_sparse_vector_detail::fail_index(index, m_size);
        const PAGE* page = m_pages[index >> BITS];
        return page == nullptr ? m_defaultvalue : page->m_values[index & PAGE_MASK];
    }
    // get() without the index check, for callers that test the size themselves.
    T get_unchecked(std::uint32_t index) const {
        const PAGE* page = m_pages[index >> BITS];
        return page == nullptr ? m_defaultvalue : page->m_values[index & PAGE_MASK];
    }

    void set(std::uint32_t index, T value) {
        if (index >= m_size) [[unlikely]]
            ktl_sparse_vector_detail::fail_index(index, m_size);
        PAGE*& page = m_pages[index >> BITS];
        if (page == nullptr) {
            if (value == m_defaultvalue) return;
            page = new PAGE;
            for (T& v : page->m_values) v = m_defaultvalue;
        }
        page->m_values[index & PAGE_MASK] = value;
    }

    // Sets the logical size; new slots are empty (existing pages stay).
    void resize(std::uint32_t size) {
        const std::size_t slot_count = (static_cast<std::size_t>(size) + PAGE_MASK) >> BITS;
        if (m_pages.size() < slot_count) m_pages.resize(slot_count, nullptr);
        m_size = size;
    }

    // Frees every page and the slot array; the size becomes 0.
    void clear() {
        for (PAGE* p : m_pages) delete p;
        m_pages.clear();
        m_pages.shrink_to_fit();
        m_size = 0;
    }

    template <class SEG>
    void operator<<(SEG& segment);
    static const PDB_CLASS_THUNK<KTL_SPARSE_VECTOR> s_thunk;

    std::uint32_t m_size = 0;
    std::vector<PAGE*> m_pages;
    T m_defaultvalue = 0;
};
