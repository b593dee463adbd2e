// TDB_SHARED_PTR<T>: an intrusive, atomically counted shared pointer whose
// reference record is a persisted object of its own.
//
// Model
// -----
// Every holder of one T points at the same reference record PTR_REF, which
// owns the T (m_ptr) and counts the holders (m_ref). Copying a holder adds
// one to the count; releasing one takes one off, and the holder that takes
// the count from 1 to 0 deletes the T and the record. The count changes
// atomically, so holders in different threads may be copied and released
// concurrently; the T itself is not guarded.
//
// Stored form
// -----------
// A holder is an object (class id 0xEF60712D) of one member "m_ptr", an
// object reference to its record; the record (0xF1B3E746) stores "m_ptr",
// an object reference to the T, and "m_ref", the 32-bit count. Holders that
// shared a record when written share one record again after reading. The
// stored count is written for readers that rely on it but never trusted on
// reading: a record is made with no holders and every holder read adds
// itself, so the count is the number of holders actually read. (A record's
// own fields are read after the holders that reference it, so the record
// reads its stored count into a scratch value and leaves m_ref alone.)
//
// T needs a persistence entry `T::s_thunk`.
#pragma once

#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

#include <atomic>
#include <cstdint>
#include <typeinfo>
#include <utility>

template <class T>
class TDB_SHARED_PTR : public PDB_OBJECT {
  public:
    class PTR_REF : public PDB_OBJECT {
      public:
        PTR_REF() = default;
        // A record of one holder owning `ptr`.
        explicit PTR_REF(T* ptr) : m_ptr(ptr), m_ref(1) {}
        PTR_REF(const PTR_REF&) = delete;
        PTR_REF& operator=(const PTR_REF&) = delete;
        ~PTR_REF() { delete m_ptr; }

        void incref() noexcept { m_ref.fetch_add(1, std::memory_order_relaxed); }
        // Takes one holder off; the last one (a count of 1 or less before)
        // deletes the T and the record.
        void decref() noexcept {
            if (m_ref.fetch_sub(1, std::memory_order_acq_rel) <= 1) delete this;
        }
        std::int32_t get_ref_count() const noexcept { return m_ref.load(std::memory_order_acquire); }

        void operator<<(PDB_BASE_SEGMENT& segment) {
            segment.begin_object(s_thunk, this);
            PDB_XFR_MEMBER(segment, m_ptr);
            segment.set_member("m_ref", __LINE__);
            std::int32_t ref = segment.is_writing() ? get_ref_count() : 0;
            segment.xfr_int32(&ref);  // read into the scratch value: the holders have counted themselves
            segment.end_object();
        }
        static const PDB_CLASS_THUNK<PTR_REF> s_thunk;

        T* m_ptr = nullptr;
        std::atomic<std::int32_t> m_ref{0};
    };

    TDB_SHARED_PTR() noexcept = default;
    // Takes ownership of `ptr` (null gives an empty pointer).
    explicit TDB_SHARED_PTR(T* ptr) : m_ptr(ptr != nullptr ? new PTR_REF(ptr) : nullptr) {}
    TDB_SHARED_PTR(const TDB_SHARED_PTR& other) noexcept : m_ptr(other.m_ptr) {
        if (m_ptr != nullptr) m_ptr->incref();
    }
    TDB_SHARED_PTR(TDB_SHARED_PTR&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    TDB_SHARED_PTR& operator=(const TDB_SHARED_PTR& other) noexcept {
        PTR_REF* ref = other.m_ptr;
        if (ref != nullptr) ref->incref();  // first: self-assignment keeps its record
        release();
        m_ptr = ref;
        return *this;
    }
    TDB_SHARED_PTR& operator=(TDB_SHARED_PTR&& other) noexcept {
        if (this != &other) {
            release();
            m_ptr = std::exchange(other.m_ptr, nullptr);
        }
        return *this;
    }
    ~TDB_SHARED_PTR() { release(); }

    // Releases the record held and takes ownership of `ptr` in a new one.
    void reset(T* ptr = nullptr) {
        release();
        if (ptr != nullptr) m_ptr = new PTR_REF(ptr);
    }

    T* get() const noexcept { return m_ptr != nullptr ? m_ptr->m_ptr : nullptr; }
    T& operator*() const noexcept { return *get(); }
    T* operator->() const noexcept { return get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    // The number of holders of the record; 0 for an empty pointer.
    std::int32_t use_count() const noexcept { return m_ptr != nullptr ? m_ptr->get_ref_count() : 0; }
    const PTR_REF* get_ref() const noexcept { return m_ptr; }

    void operator<<(PDB_BASE_SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("m_ptr", __LINE__);
        if (segment.is_reading()) release();
        segment.xfr_ptr(m_ptr, PTR_REF::s_thunk);
        if (segment.is_reading() && m_ptr != nullptr) m_ptr->incref();
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<TDB_SHARED_PTR> s_thunk;

  private:
    void release() noexcept {
        if (PTR_REF* ref = std::exchange(m_ptr, nullptr)) ref->decref();
    }

    PTR_REF* m_ptr = nullptr;
};

// One class id serves every T (each registered by the library that first
// instantiates it, as the other store templates are).
template <class T>
const PDB_CLASS_THUNK<TDB_SHARED_PTR<T>> TDB_SHARED_PTR<T>::s_thunk(&TDB_SHARED_PTR<T>::s_thunk, 0xEF60712Du, false,
                                                                    false, typeid(TDB_SHARED_PTR<T>),
                                                                    sizeof(TDB_SHARED_PTR<T>), "TDB",
                                                                    "tsm/tdb/tdb_shared_ptr", __LINE__);
template <class T>
const PDB_CLASS_THUNK<typename TDB_SHARED_PTR<T>::PTR_REF> TDB_SHARED_PTR<T>::PTR_REF::s_thunk(
    &TDB_SHARED_PTR<T>::PTR_REF::s_thunk, 0xF1B3E746u, false, false, typeid(typename TDB_SHARED_PTR<T>::PTR_REF),
    sizeof(typename TDB_SHARED_PTR<T>::PTR_REF), "TDB", "tsm/tdb/tdb_shared_ptr", __LINE__);
