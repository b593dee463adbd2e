// KTL::HYBRID_SHARED_MUTEX_V2: a shared mutex whose readers touch no shared word.
//
// Model
// -----
// The mutex is a POSIX reader-writer lock plus one atomic byte, `exclusive`
// (1 while a writer holds the lock or is acquiring it). Shared holders do not
// take the reader-writer lock. Each thread owns one tracker slot per tag (a
// pointer-sized atomic word from DETAIL::HYBRID_SHARED_MUTEX_V2_TRACKER<TAG>,
// registered in the platform's registry), and a thread holds a mutex shared
// exactly while its slot contains that mutex's address:
//   - shared acquire: exchange the mutex's address into the own slot; when a
//     writer is active, withdraw (slot 0), wait for the writer on the
//     reader-writer lock taken for reading, announce again while holding it,
//     and drop the reader-writer lock. Release: store 0 into the slot.
//   - exclusive acquire: take the reader-writer lock for writing, set
//     `exclusive`, then wait until no registered slot names this mutex.
//     Release: clear `exclusive`, drop the reader-writer lock.
// So readers pay two stores to a cache line of their own; writers are rare
// and pay a scan of all threads' slots.
//
// Invariants and limits
// ---------------------
// - Every mutex of one TAG shares the tracker slots: a thread may hold at most
//   one mutex of a tag shared at a time, and must not take a mutex of its tag
//   exclusively while it holds one shared (it would wait for itself).
// - A deadlock report of the reader-writer lock (EDEADLK) throws
//   std::system_error; a try-again report (EAGAIN) on a read lock is retried.
//   An exception while taking the exclusive lock leaves the mutex unlocked.
// - The second template argument selects a variant that this system does not
//   use; only `false` exists.
//
// Usage
// -----
//     struct MY_TAG {};
//     KTL::HYBRID_SHARED_MUTEX_V2<MY_TAG, false> mutex;
//     {
//         KTL::HYBRID_SHARED_MUTEX_V2<MY_TAG, false>::SCOPED_LOCK_SHARED shared(mutex);
//         ... read ...
//     }
//     {
//         std::unique_lock<KTL::HYBRID_SHARED_MUTEX_V2<MY_TAG, false>> exclusive(mutex);
//         ... write ...
//     }
#pragma once

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <system_error>

#include "platform/gen/ktl_ctti.h"
#include "ktl/ktl_hybrid_mutex_registry.h"

namespace KTL {

namespace DETAIL {

inline void hybrid_mutex_cpu_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Takes `lock` for reading, retrying while it reports EAGAIN; any other
// failure (EDEADLK above all) throws.
inline void hybrid_mutex_read_lock(pthread_rwlock_t& lock) {
    int rc;
    while ((rc = pthread_rwlock_rdlock(&lock)) == EAGAIN) {
    }
    if (rc != 0) throw std::system_error(rc, std::system_category(), "pthread_rwlock_rdlock");
}

inline void hybrid_mutex_write_lock(pthread_rwlock_t& lock) {
    int rc = pthread_rwlock_wrlock(&lock);
    if (rc != 0) throw std::system_error(rc, std::system_category(), "pthread_rwlock_wrlock");
}

// The calling thread's tracker slot for TAG, and the registry of all of them.
template <typename TAG>
struct HYBRID_SHARED_MUTEX_V2_TRACKER {
    using SLOT = std::atomic<void*>;
    using ENTRY = HYBRID_SHARED_MUTEX_V2_TRACKER_ENTRY;

    // The calling thread's slot; null until get_impl() has made it.
    static inline thread_local SLOT* t_tracker = nullptr;

    // Creates and registers the calling thread's slot and returns it.
    static SLOT* get_impl() { return registry().register_calling_thread(&t_tracker); }
    static SLOT* get() {
        SLOT* slot = t_tracker;
        return slot != nullptr ? slot : get_impl();
    }
    // The reader-writer lock guarding the registry.
    static pthread_rwlock_t& get_mutex() { return registry().mutex(); }
    // Every thread's slot, with its use mark; read under get_mutex().
    static const std::deque<ENTRY>& get_trackers() { return registry().entries(); }

  private:
    static HYBRID_SHARED_MUTEX_V2_REGISTRY& registry() {
        static HYBRID_SHARED_MUTEX_V2_REGISTRY& s_registry =
            HYBRID_SHARED_MUTEX_V2_REGISTRY::for_tag(CTTI::type_id<TAG>().view());
        return s_registry;
    }
};

}  // namespace DETAIL

template <typename TAG, bool VARIANT>
class HYBRID_SHARED_MUTEX_V2 {
    static_assert(!VARIANT, "only the HYBRID_SHARED_MUTEX_V2<TAG, false> variant exists");

  public:
    using TRACKER = DETAIL::HYBRID_SHARED_MUTEX_V2_TRACKER<TAG>;
    using SLOT = typename TRACKER::SLOT;

    // Holds the mutex shared for a scope: the mutex, the thread's slot and
    // whether the lock is held now.
    class SCOPED_LOCK_SHARED {
      public:
        explicit SCOPED_LOCK_SHARED(HYBRID_SHARED_MUTEX_V2& mutex) : m_mutex(&mutex) { lock(); }
        ~SCOPED_LOCK_SHARED() {
            if (m_locked) unlock();
        }
        SCOPED_LOCK_SHARED(const SCOPED_LOCK_SHARED&) = delete;
        SCOPED_LOCK_SHARED& operator=(const SCOPED_LOCK_SHARED&) = delete;

        void lock() {
            m_slot = m_mutex->lock_shared_slot();
            m_locked = true;
        }
        void unlock() {
            m_locked = false;
            m_mutex->unlock_shared_slot(m_slot);
        }
        bool owns_lock() const { return m_locked; }
        HYBRID_SHARED_MUTEX_V2* mutex() const { return m_mutex; }

      private:
        HYBRID_SHARED_MUTEX_V2* m_mutex;
        SLOT* m_slot = nullptr;
        bool m_locked = false;
    };

    HYBRID_SHARED_MUTEX_V2() { pthread_rwlock_init(&m_rwlock, nullptr); }
    ~HYBRID_SHARED_MUTEX_V2() { pthread_rwlock_destroy(&m_rwlock); }
    HYBRID_SHARED_MUTEX_V2(const HYBRID_SHARED_MUTEX_V2&) = delete;
    HYBRID_SHARED_MUTEX_V2& operator=(const HYBRID_SHARED_MUTEX_V2&) = delete;

    // Shared acquire; returns the calling thread's slot, which now names this mutex.
    SLOT* lock_shared_slot() {
        SLOT* slot = TRACKER::get();
        slot->exchange(this);
        if (m_exclusive.load() != 0) {
            // A writer is active: withdraw, wait for it on the reader-writer
            // lock and announce again while no writer can start.
            slot->exchange(nullptr);
            DETAIL::hybrid_mutex_read_lock(m_rwlock);
            slot->store(this);
            pthread_rwlock_unlock(&m_rwlock);
        }
        return slot;
    }
    // A release store: what the holder read happens before a writer that
    // sees the slot cleared goes on. (Acquiring needs the full exchange: the
    // slot store must be ordered before the load of `exclusive`.)
    void unlock_shared_slot(SLOT* slot) { slot->store(nullptr, std::memory_order_release); }

    // The shared-lockable forms (std::shared_lock).
    void lock_shared() { lock_shared_slot(); }
    void unlock_shared() { unlock_shared_slot(TRACKER::get()); }

    // Exclusive acquire and release (std::unique_lock).
    void lock() {
        DETAIL::hybrid_mutex_write_lock(m_rwlock);
        try {
            m_exclusive.exchange(1);
            pthread_rwlock_t& registry_lock = TRACKER::get_mutex();
            DETAIL::hybrid_mutex_read_lock(registry_lock);
            for (const auto& entry : TRACKER::get_trackers()) {
                if (!entry.in_use.load()) continue;
                for (int reads = 0; entry.slot.load() == this; ++reads) {
                    if (reads < 5) {
                        DETAIL::hybrid_mutex_cpu_pause();
                    } else {
                        sched_yield();
                    }
                }
            }
            pthread_rwlock_unlock(&registry_lock);
        } catch (...) {
            m_exclusive.store(0);
            pthread_rwlock_unlock(&m_rwlock);
            throw;
        }
    }
    void unlock() {
        m_exclusive.store(0);
        pthread_rwlock_unlock(&m_rwlock);
    }

    // Whether a writer holds the lock or is acquiring it.
    bool is_exclusive() const { return m_exclusive.load() != 0; }

    // The reader-writer lock itself. Holding it for reading keeps writers out
    // while tracker-protocol readers go on (used by walkers over a table).
    pthread_rwlock_t& native_handle() { return m_rwlock; }

  private:
    pthread_rwlock_t m_rwlock;
    std::atomic<std::uint8_t> m_exclusive{0};
};

}  // namespace KTL
