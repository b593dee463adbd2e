// The timing netlist's id stores.
//
// TDB_CHUNKED_VECTOR<T>: the node store and the edge store. Records live in a
// KTL_PAGED_VECTOR<T, 8> (pages of 256, never moved); the store also knows
// which ids are in use, so that freed ids are handed out again, smallest
// first, and the id space shrinks when its highest ids are freed.
//
// Invariants
// - every id in [0, size()) is either in the free set, and then its slot (if
//   its page exists) holds a default record, or in use, and then its slot's
//   id field (T::get_debug_id()) equals the id;
// - size() - 1 is never free: trailing free ids are trimmed at once;
// - ids at or above size() are free; their pages may exist and then hold
//   default records.
// T is default-constructible with id TDB_ILLEGAL_ID, and provides
// get_debug_id() and set_debug_id(int); assigning T() to a slot releases
// whatever the old record owned.
//
//     TDB_CHUNKED_VECTOR<TDB_NODE> nodes;
//     TDB_NODE& a = nodes.alloc();        // id 0
//     TDB_NODE& b = nodes.alloc_at(12);   // ids 1 ... 11 become free
//     nodes.free(0);
//     TDB_NODE* n = nodes.find(12);       // null for a free or unknown id
//
// TDB_FREE_LIST<T>: a stack of released secondary ids (the non-unate delay
// ids); the most recently released id is taken first.
//
// Stored forms: TDB_CHUNKED_VECTOR (class id 0xfafceee1) stores "m_pages"
// (the paged vector, inline), "m_free_list" (count, then the ids ascending)
// and "m_size"; TDB_FREE_LIST (0x0aeb33dc) stores "m_free_list" (count, then
// one block of ids) and "m_size". Every count is checked against the
// collection limit and the bytes left before anything is sized, and a read
// store is checked against the invariants above: a damaged store ends the
// read as a corrupt archive.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "ktl/ktl_paged_vector_sys.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_fwd.h"

#define TDB_STORE_LOCAL __attribute__((visibility("hidden")))

template <typename T>
class TDB_CHUNKED_VECTOR : public PDB_OBJECT {
  public:
    using PAGES = KTL_PAGED_VECTOR<T, 8>;

    TDB_CHUNKED_VECTOR() = default;
    TDB_CHUNKED_VECTOR(const TDB_CHUNKED_VECTOR&) = default;
    TDB_CHUNKED_VECTOR& operator=(const TDB_CHUNKED_VECTOR&) = default;

    // The record of an id in use, or null.
    T* find(int id) {
        if (id == TDB_ILLEGAL_ID || static_cast<unsigned>(id) >= static_cast<unsigned>(m_size)) return nullptr;
        T* record = m_pages.find(id);
        return record != nullptr && record->get_debug_id() != TDB_ILLEGAL_ID ? record : nullptr;
    }
    const T* find(int id) const { return const_cast<TDB_CHUNKED_VECTOR*>(this)->find(id); }

    // Takes the smallest free id (or the next one) and returns its record.
    T& alloc() {
        int id;
        if (!m_free_list.empty()) {
            id = *m_free_list.begin();
            m_free_list.erase(m_free_list.begin());
        } else {
            id = m_size++;
        }
        return take_slot(id);
    }

    // Takes the given id (free, or at or above size()).
    T& alloc_at(int id) {
        TDB_CHECK_IN("h/ktl_paged_vector_sys", id >= 0, "id >= 0");
        if (auto it = m_free_list.find(id); it != m_free_list.end()) {
            m_free_list.erase(it);
        } else if (id < m_size) {
            // in use: take_slot reports it
        } else {
            for (int free_id = m_size; free_id < id; ++free_id) m_free_list.insert(m_free_list.end(), free_id);
            m_size = id + 1;
        }
        return take_slot(id);
    }

    // Releases an id in use; pages are kept.
    void free(int id) {
        TDB_CHECK_IN("h/ktl_paged_vector_sys", find(id) != nullptr, "find(id) != nullptr");
        m_pages[id] = T();
        if (id + 1 == m_size) {
            m_size = id;
            while (!m_free_list.empty() && *m_free_list.rbegin() + 1 == m_size) {
                const int trimmed = *m_free_list.rbegin();
                m_free_list.erase(std::prev(m_free_list.end()));
                // A free id may lie on a page never created: it holds nothing.
                if (T* slot = m_pages.find(trimmed); slot != nullptr) *slot = T();
                --m_size;
            }
            TDB_CHECK_IN("h/ktl_paged_vector_sys", m_size >= 0, "m_size >= 0");
        } else {
            m_free_list.insert(id);
        }
    }

    // Exchanges the whole stores (pages, free ids and size).
    void swap(TDB_CHUNKED_VECTOR& other) noexcept {
        std::swap(m_pages, other.m_pages);
        m_free_list.swap(other.m_free_list);
        std::swap(m_size, other.m_size);
    }

    // Makes this store a copy of `src`: its pages (a page for every page of
    // the source, each slot filled by `copy_slot(dst, src)`), free ids and size.
    template <class COPY_SLOT>
    void assign_from(const TDB_CHUNKED_VECTOR& src, COPY_SLOT copy_slot) {
        clear();
        for (std::size_t page = 0; page < src.m_pages.num_page_entries(); ++page) {
            const int first = static_cast<int>(page) * PAGES::PAGE_SIZE;
            if (!src.m_pages.page_exists_at_index(first)) continue;
            m_pages.create_page(static_cast<int>(page));
            for (int id = first; id < first + PAGES::PAGE_SIZE; ++id) copy_slot(m_pages[id], src.m_pages[id]);
        }
        m_free_list = src.m_free_list;
        m_size = src.m_size;
    }

    // Destroys every page and forgets every id.
    void clear() {
        m_pages.clear();
        m_free_list.clear();
        m_size = 0;
    }

    // One past the highest id accounted for.
    int size() const { return m_size; }
    const std::set<int>& get_free_list() const { return m_free_list; }
    // Number of ids in use.
    int num_used() const { return m_size - static_cast<int>(m_free_list.size()); }
    const PAGES& get_pages() const { return m_pages; }
    PAGES& get_pages() { return m_pages; }
    bool page_exists_at_index(int id) const { return m_pages.page_exists_at_index(id); }
    std::size_t get_memory_bytes() const { return m_pages.get_memory_bytes() + m_free_list.size() * 40; }

    template <PDB_SEGMENT_VIEW SEG>
    TDB_STORE_LOCAL void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_pages);
        segment.set_member("m_free_list", __LINE__);
        if (segment.is_writing() && !(m_free_list.size() <= 0xFFFFFFFFu)) pdb_internal_error("stsize <= UINT_MAX");
        std::uint32_t count = static_cast<std::uint32_t>(m_free_list.size());
        segment.xfr_enum32(&count);
        segment.check_collection_size(count, 4);
        segment.begin_group();
        if (segment.is_writing()) {
            int index = 0;
            for (int id : m_free_list) {
                segment.m_element_index = index++;
                segment.set_member("val", __LINE__);
                segment.xfr_int32(&id);
            }
        } else {
            m_free_list.clear();
            for (std::uint32_t i = 0; i < count; ++i) {
                segment.m_element_index = static_cast<int>(i);
                segment.set_member("val", __LINE__);
                int id = 0;
                segment.xfr_int32(&id);
                m_free_list.insert(m_free_list.end(), id);
            }
            if (count != m_free_list.size()) pdb_internal_error("%s", "size == (UINT)_set.size()");
        }
        segment.m_element_index = -1;
        segment.end_group();
        PDB_XFR_MEMBER(segment, m_size);
        segment.end_object();
        // The pages are read after this record: the store is checked once
        // the whole stream has been read.
        if (segment.is_reading()) segment.attach_user_class_info(this, new READ_CHECK(*this));
    }
    static const PDB_CLASS_THUNK<TDB_CHUNKED_VECTOR> s_thunk;

  private:
    T& take_slot(int id) {
        m_pages.create_page(PAGES::page_index(id));
        T& val = m_pages[id];
        TDB_CHECK_IN("h/ktl_paged_vector_sys", val.get_debug_id() == TDB_ILLEGAL_ID,
                     "val.get_debug_id() == TDB_ILLEGAL_ID");
        val.set_debug_id(id);
        return val;
    }

    class READ_CHECK final : public PDB_USER_CLASS_INFO_BASE {
      public:
        explicit READ_CHECK(const TDB_CHUNKED_VECTOR& store) : m_store(store) {}
        void finalise() override { m_store.check_read(); }

      private:
        const TDB_CHUNKED_VECTOR& m_store;
    };

    // A read store must keep the invariants: anything else would hand out
    // ids whose slots are in use, or look up pages at negative indices.
    void check_read() const {
        if (m_size < 0) pdb_internal_error("a store of %d ids", m_size);
        if (!m_free_list.empty()) {
            if (*m_free_list.begin() < 0 || *m_free_list.rbegin() >= m_size - 1) {
                pdb_internal_error("free ids outside [0, %d)", m_size - 1);
            }
        }
        const int slot_count = static_cast<int>(
            std::min<std::size_t>(m_pages.num_page_entries() * PAGES::PAGE_SIZE, static_cast<std::size_t>(INT32_MAX)));
        for (int id = 0; id < slot_count; ++id) {
            const T* slot = m_pages.find(id);
            if (slot == nullptr) {
                id |= PAGES::PAGE_MASK;  // a missing page holds nothing
                continue;
            }
            const int stored = slot->get_debug_id();
            const bool used = id < m_size && m_free_list.count(id) == 0;
            if (used ? stored != id : stored != TDB_ILLEGAL_ID) pdb_internal_error("slot %d holds id %d", id, stored);
        }
        // Every id in use needs its page.
        const int used_limit = std::min(m_size, slot_count);
        if (m_size > used_limit) pdb_internal_error("id %d has no page", used_limit);
        for (int id = 0; id < m_size; id += PAGES::PAGE_SIZE) {
            if (m_pages.page_exists_at_index(id)) continue;
            const int last = std::min(id + PAGES::PAGE_MASK, m_size - 1);
            for (int free_id = id; free_id <= last; ++free_id) {
                if (m_free_list.count(free_id) == 0) pdb_internal_error("id %d has no page", free_id);
            }
        }
    }

    PAGES m_pages;
    std::set<int> m_free_list;
    int m_size = 0;
};

template <typename T>
class TDB_FREE_LIST : public PDB_OBJECT {
  public:
    // The most recently released id, or the next new one.
    T take() {
        if (!m_free_list.empty()) {
            const T id = m_free_list.back();
            m_free_list.pop_back();
            return id;
        }
        return m_size++;
    }
    // Nothing checks for an id released twice.
    void release(T id) { m_free_list.push_back(id); }
    void clear() {
        m_free_list.clear();
        m_size = 0;
    }
    T size() const { return m_size; }
    const std::vector<T>& get_free_list() const { return m_free_list; }
    void shrink_to_fit() { m_free_list.shrink_to_fit(); }

    template <PDB_SEGMENT_VIEW SEG>
    TDB_STORE_LOCAL void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_free_list);
        PDB_XFR_MEMBER(segment, m_size);
        segment.end_object();
        if (segment.is_reading()) {
            if (m_size < 0) pdb_internal_error("a free list of %d ids", static_cast<int>(m_size));
            for (T id : m_free_list) {
                if (id < 0 || id >= m_size)
                    pdb_internal_error("free id %d outside [0, %d)", static_cast<int>(id), static_cast<int>(m_size));
            }
        }
    }
    static const PDB_CLASS_THUNK<TDB_FREE_LIST> s_thunk;

  private:
    std::vector<T> m_free_list;
    T m_size = 0;
};
