// KTL_PAGED_VECTOR<T, B>: records addressed by a dense id, in pages of 2^B.
//
// Model
// -----
// Entry i of m_pages owns the page of ids i * 2^B ... i * 2^B + 2^B - 1 (page
// = id >> B, slot = id & (2^B - 1)); a null entry is a page never created. A
// page's records are default-constructed when the page is made and never
// move while it exists, so pointers to records stay valid as the vector
// grows. Pages are released only when the vector is cleared or destroyed.
//
//     KTL_PAGED_VECTOR<RE_DELAY, 8> delays;
//     delays.create_page(300 >> 8);                // ids 256 ... 511
//     if (delays.page_exists_at_index(300)) use(delays[300]);
//
// Stored form (class ids: vector 0x8773456c, page 0x59fae988, one for every
// T): "m_pages" is the entry count (32 bits, checked against the collection
// limit and against the bytes left before anything is sized), then each
// entry as an owned reference to its page (null entries as null). A page
// stores "m_values": its 2^B records in slot order, each by its own
// serialiser. The entries s_thunk are defined by the library that stores the
// instance (tsm/tdb/tdb_storage_pdb.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/msg/msg_internal_error.h"

// Internal checks report the module of the library that compiles them.
#ifdef DD_MODULE_TAG
#define KTL_PAGED_VECTOR_MODULE_TAG DD_MODULE_TAG
#else
#define KTL_PAGED_VECTOR_MODULE_TAG "KTL"
#endif
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

#define KTL_PAGED_VECTOR_LOCAL __attribute__((visibility("hidden")))

namespace KTL::DETAIL {
// One record by its own serialiser (plain values by their transfer).
template <class SEG, class T>
KTL_PAGED_VECTOR_LOCAL void paged_vector_xfr_record(SEG& segment, T& value) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        segment.xfr(value);
    } else {
        value << segment;
    }
}
}  // namespace KTL::DETAIL

template <class T, int B>
class KTL_PAGED_VECTOR : public PDB_OBJECT {
    static_assert(B > 0 && B < 24, "pages of 2^B records");

  public:
    static constexpr int PAGE_SIZE = 1 << B;
    static constexpr int PAGE_MASK = PAGE_SIZE - 1;

    class PAGE : public PDB_OBJECT {
      public:
        T m_values[PAGE_SIZE]{};

        template <PDB_SEGMENT_VIEW SEG>
        KTL_PAGED_VECTOR_LOCAL void operator<<(SEG& segment) {
            segment.begin_object(s_thunk, this);
            segment.set_member("m_values", __LINE__);
            for (int i = 0; i < PAGE_SIZE; ++i) {
                segment.m_element_index = i;
                KTL::DETAIL::paged_vector_xfr_record(segment, m_values[i]);
            }
            segment.m_element_index = -1;
            segment.end_object();
        }
        static const PDB_CLASS_THUNK<PAGE> s_thunk;
    };

    KTL_PAGED_VECTOR() = default;
    // Copies page by page; missing pages stay missing.
    KTL_PAGED_VECTOR(const KTL_PAGED_VECTOR& other) { copy_from(other); }
    KTL_PAGED_VECTOR(KTL_PAGED_VECTOR&& other) noexcept : m_pages(std::move(other.m_pages)) { other.m_pages.clear(); }
    KTL_PAGED_VECTOR& operator=(const KTL_PAGED_VECTOR& other) {
        if (this != &other) {
            clear();
            copy_from(other);
        }
        return *this;
    }
    KTL_PAGED_VECTOR& operator=(KTL_PAGED_VECTOR&& other) noexcept {
        if (this != &other) {
            clear();
            m_pages = std::move(other.m_pages);
            other.m_pages.clear();
        }
        return *this;
    }
    ~KTL_PAGED_VECTOR() { clear(); }

    static int page_index(int id) { return id >> B; }
    static int slot_index(int id) { return id & PAGE_MASK; }

    // Makes sure the page exists (the entry vector grows, never shrinks).
    void create_page(int page_index) {
        if (page_index < 0) {
            MSG_INTERNAL_ERROR::report("page_index >= 0", KTL_PAGED_VECTOR_MODULE_TAG, "h/ktl_paged_vector_sys",
                                       __LINE__);
        }
        const auto index = static_cast<std::size_t>(page_index);
        if (index >= m_pages.size()) m_pages.resize(index + 1, nullptr);
        if (m_pages[index] == nullptr) m_pages[index] = new PAGE();
    }

    bool page_exists_at_index(int id) const {
        if (id < 0) return false;
        const auto index = static_cast<std::size_t>(page_index(id));
        return index < m_pages.size() && m_pages[index] != nullptr;
    }

    const T& operator[](int id) const {
        if (!page_exists_at_index(id)) {
            MSG_INTERNAL_ERROR::report("page_exists_at_index(id)", KTL_PAGED_VECTOR_MODULE_TAG,
                                       "h/ktl_paged_vector_sys", __LINE__);
        }
        return m_pages[static_cast<std::size_t>(page_index(id))]->m_values[slot_index(id)];
    }
    T& operator[](int id) { return const_cast<T&>(std::as_const(*this)[id]); }

    // The record, or null when its page does not exist.
    T* find(int id) {
        return page_exists_at_index(id) ? &m_pages[static_cast<std::size_t>(page_index(id))]->m_values[slot_index(id)]
                                        : nullptr;
    }
    const T* find(int id) const { return const_cast<KTL_PAGED_VECTOR*>(this)->find(id); }

    // Number of page entries (null ones included).
    std::size_t num_page_entries() const { return m_pages.size(); }
    // Number of pages that exist.
    std::size_t num_pages() const {
        std::size_t n = 0;
        for (const PAGE* page : m_pages) n += page != nullptr ? 1 : 0;
        return n;
    }
    // Bytes held: the pages and the entry vector.
    std::size_t get_memory_bytes() const { return num_pages() * sizeof(PAGE) + m_pages.capacity() * sizeof(PAGE*); }

    // Keeps the first `count` page entries, destroying the pages beyond them.
    void truncate_pages(std::size_t count) {
        for (std::size_t i = count; i < m_pages.size(); ++i) delete m_pages[i];
        if (count < m_pages.size()) m_pages.resize(count);
    }

    // Destroys every page (in vector order) and empties the entry vector.
    void clear() {
        for (PAGE*& page : m_pages) {
            delete page;
            page = nullptr;
        }
        m_pages.clear();
    }

    template <PDB_SEGMENT_VIEW SEG>
    KTL_PAGED_VECTOR_LOCAL void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("m_pages", __LINE__);
        if (segment.is_writing() && !(m_pages.size() <= 0xFFFFFFFFu)) pdb_internal_error("stsize <= UINT_MAX");
        std::uint32_t count = static_cast<std::uint32_t>(m_pages.size());
        segment.xfr_enum32(&count);
        // Each entry stores at least a 32-bit reference.
        segment.check_collection_size(count, 4);
        if (segment.is_reading()) {
            clear();
            m_pages.resize(count, nullptr);
        }
        segment.begin_group();
        for (std::uint32_t i = 0; i < count; ++i) {
            segment.m_element_index = static_cast<int>(i);
            segment.set_member("val", __LINE__);
            segment.xfr_owned_ptr(m_pages[i], PAGE::s_thunk);
        }
        segment.m_element_index = -1;
        segment.end_group();
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<KTL_PAGED_VECTOR> s_thunk;

  private:
    void copy_from(const KTL_PAGED_VECTOR& other) {
        m_pages.assign(other.m_pages.size(), nullptr);
        for (std::size_t i = 0; i < other.m_pages.size(); ++i) {
            if (other.m_pages[i] != nullptr) m_pages[i] = new PAGE(*other.m_pages[i]);
        }
    }

    std::vector<PAGE*> m_pages;
};
