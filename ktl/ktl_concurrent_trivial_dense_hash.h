// KTL::CONCURRENT_TRIVIAL_DENSE_HASH: a grow-only open-addressing map from
// 32-bit keys to trivially copyable values, read and extended by many threads.
//
// Model
// -----
// Two parallel arrays of `capacity` slots, `keys` and `values`, with open
// addressing. Three key values are reserved (the SENTINELS): empty (0 here),
// busy (all ones: a slot being written) and deleted (all ones minus one);
// such keys cannot be stored. The home slot of key k is (k * 37) mod 2^32
// masked with capacity - 1, and the j-th probe step adds j (i, i+1, i+3,
// i+6, ...), which visits every slot of a power-of-two table.
//
// Threads
// -------
// Lookups and insertions run under the shared side of a
// KTL::HYBRID_SHARED_MUTEX_V2, which costs a thread only stores to its own
// tracker slot. An insertion claims an empty slot by compare-and-exchange of
// its key from empty to busy, writes the value, then publishes the key with a
// release store: a reader that sees a real key sees its value. Two threads
// inserting the same key end with one entry. Rebuilding (growth) replaces the
// arrays and runs only under the exclusive side. The load stays below three
// quarters: an insertion first grows when capacity < (4 * count + 6) / 3.
//
// Growth: capacity is 0 before the first insertion, then 16, then the
// smallest power of two not below (4n + 2) / 3 for n entries planned
// (the 13th key takes a table of 16 to 32).
//
// Usage
// -----
//     KTL::CONCURRENT_TRIVIAL_DENSE_HASH<unsigned, DEFINITION_ID> cache;
//     cache.insert(key, id);                       // false when the key was present
//     if (std::optional<DEFINITION_ID> hit = cache.find(key)) use(*hit);
//     {   // refill under the exclusive lock
//         std::unique_lock<decltype(cache)::MUTEX_TYPE> lock(cache.mutex());
//         cache.insert_or_assign(key, other_id, lock);
//     }
//     cache.for_each([](unsigned key, const DEFINITION_ID& id) { ... });
#pragma once

#include <pthread.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include "ktl/ktl_fwd.h"
#include "ktl/ktl_hybrid_shared_mutex_v2.h"
#include "platform/msg/msg_internal_error.h"

namespace KTL {

template <typename K, K EMPTY, K BUSY, K DELETED>
struct CONCURRENT_TRIVIAL_DENSE_HASH_SENTINELS {
    static constexpr K empty_key = EMPTY;
    static constexpr K busy_key = BUSY;
    static constexpr K deleted_key = DELETED;
    static constexpr bool is_sentinel(K key) { return key == EMPTY || key == BUSY || key == DELETED; }
};

// The tag of the tracker slots of every cache's mutex.
struct CONCURRENT_TRIVIAL_DENSE_HASH_MUTEX_TAG {};

// OPS is the container library's key policy; 32-bit keys are compared as words.
template <typename K, typename V,
          typename SENTINELS = CONCURRENT_TRIVIAL_DENSE_HASH_SENTINELS<K, 0, 4294967295u, 4294967294u>,
          typename MUTEX = HYBRID_SHARED_MUTEX_V2<CONCURRENT_TRIVIAL_DENSE_HASH_MUTEX_TAG, false>,
          typename OPS = KTL_OPS<K, void>>
class CONCURRENT_TRIVIAL_DENSE_HASH {
    static_assert(std::is_unsigned_v<K> && sizeof(K) == 4, "keys are unsigned 32-bit words");
    static_assert(std::is_trivially_copyable_v<V>, "values are copied as raw words");

  public:
    using KEY_TYPE = K;
    using VALUE_TYPE = V;
    using MUTEX_TYPE = MUTEX;
    using SHARED_LOCK = typename MUTEX::SCOPED_LOCK_SHARED;
    using EXCLUSIVE_LOCK = std::unique_lock<MUTEX>;

    CONCURRENT_TRIVIAL_DENSE_HASH() = default;
    CONCURRENT_TRIVIAL_DENSE_HASH(const CONCURRENT_TRIVIAL_DENSE_HASH&) = delete;
    CONCURRENT_TRIVIAL_DENSE_HASH& operator=(const CONCURRENT_TRIVIAL_DENSE_HASH&) = delete;

    // The value of `key`, or nothing. Takes the shared lock. A sentinel key is never found.
    std::optional<V> find(K key) const {
        SHARED_LOCK lock(m_mutex);
        return find_locked(key);
    }

    // Adds (key, value) unless the key is present (then nothing is written
    // and the answer is false). Takes the shared lock; grows when needed.
    // A sentinel key is an internal error.
    bool insert(K key, const V& value) {
        check_key(key, __LINE__);
        SHARED_LOCK lock(m_mutex);
        for (;;) {
            if (needs_growth()) grow_if_necessary(lock);
            const std::uint32_t mask = m_capacity - 1;
            std::uint32_t index = home(key) & mask;
            for (std::uint32_t step = 0; step < m_capacity; ++step) {
                K current = m_keys[index].load(std::memory_order_acquire);
                if (current == SENTINELS::empty_key) {
                    if (m_keys[index].compare_exchange_strong(current, SENTINELS::busy_key)) {
                        m_values[index] = value;
                        m_keys[index].store(key, std::memory_order_release);
                        m_count.fetch_add(1);
                        return true;
                    }
                    // `current` now holds what another thread put there.
                }
                while (current == SENTINELS::busy_key) {
                    DETAIL::hybrid_mutex_cpu_pause();
                    current = m_keys[index].load(std::memory_order_acquire);
                }
                if (current == key) return false;
                index = (index + step + 1) & mask;
            }
            // Every slot holds another key: grow and probe again.
            do {
                grow_if_necessary(lock);
            } while (m_capacity == 0);
        }
    }

    // Stores (key, value) under the exclusive lock: a new key takes an empty
    // slot, an existing key gets its value replaced. Grows first when needed,
    // keeping the lock. A sentinel key is an internal error.
    void insert_or_assign(K key, const V& value, EXCLUSIVE_LOCK& lock) {
        check_key(key, __LINE__);
        check_exclusive(lock, __LINE__);
        if (needs_growth()) grow(m_count.load() + 1, lock, false);
        const std::uint32_t mask = m_capacity - 1;
        std::uint32_t index = home(key) & mask;
        for (std::uint32_t step = 0; step < m_capacity; ++step) {
            const K current = m_keys[index].load(std::memory_order_relaxed);
            if (current == key) {
                m_values[index] = value;
                return;
            }
            if (current == SENTINELS::empty_key) {
                m_values[index] = value;
                m_keys[index].store(key, std::memory_order_release);
                m_count.fetch_add(1);
                return;
            }
            index = (index + step + 1) & mask;
        }
        MSG_INTERNAL_ERROR::report("free slot found", "CDB_ATOM", s_unit, __LINE__);
    }

    // Rebuilds the table for `n` entries under the exclusive lock `lock`; when
    // `unlock_before_free` is set the lock is released before the old arrays
    // are freed.
    void grow(std::uint32_t n, EXCLUSIVE_LOCK& lock, bool unlock_before_free) {
        check_exclusive(lock, __LINE__);
        const std::uint64_t planned = 4 * static_cast<std::uint64_t>(n) + 2;
        const std::uint64_t new_capacity = planned <= 50 ? 16 : std::bit_ceil(planned / 3);
        if (new_capacity > (std::uint64_t{1} << 31)) {
            MSG_INTERNAL_ERROR::report("new_capacity <= 2^31", "CDB_ATOM", s_unit, __LINE__);
        }
        const auto capacity = static_cast<std::uint32_t>(new_capacity);
        std::unique_ptr<std::atomic<K>[]> keys(new std::atomic<K>[capacity]);
        std::unique_ptr<V[]> values(new V[capacity]());
        for (std::uint32_t i = 0; i < capacity; ++i) keys[i].store(SENTINELS::empty_key, std::memory_order_relaxed);

        const std::uint32_t mask = capacity - 1;
        for (std::uint32_t old = 0; old < m_capacity; ++old) {
            const K key = m_keys[old].load(std::memory_order_relaxed);
            if (key == SENTINELS::empty_key || key == SENTINELS::deleted_key) continue;
            std::uint32_t index = home(key) & mask;
            for (std::uint32_t step = 0; keys[index].load(std::memory_order_relaxed) != SENTINELS::empty_key; ++step) {
                index = (index + step + 1) & mask;
            }
            values[index] = m_values[old];
            keys[index].store(key, std::memory_order_relaxed);
        }

        m_keys.swap(keys);
        m_values.swap(values);
        m_deleted = 0;
        m_capacity = capacity;
        if (unlock_before_free) lock.unlock();
        // `keys` and `values` now hold the old arrays and free them here.
    }

    // Called with the shared lock held: trades it for the exclusive lock,
    // grows when the table still needs it, and takes the shared lock again.
    void grow_if_necessary(SHARED_LOCK& lock) {
        lock.unlock();
        {
            EXCLUSIVE_LOCK exclusive(m_mutex);
            if (!needs_growth()) {
                exclusive.unlock();
            } else {
                grow(m_count.load() + 1, exclusive, true);
            }
        }
        lock.lock();
    }

    // Whether an insertion must grow the table first.
    bool needs_growth() const {
        const std::uint64_t count = m_count.load();
        return m_capacity < (4 * count + 6) / 3 || 8 * static_cast<std::uint64_t>(m_deleted) >= m_capacity;
    }

    // Calls fn(key, value) for every stored entry in slot order, holding the
    // mutex's reader-writer lock for reading: growth waits, lookups and
    // insertions go on (entries inserted meanwhile may or may not be seen).
    // `fn` must not insert into this cache: a growth would wait for the walk.
    template <typename FN>
    void for_each(FN&& fn) const {
        pthread_rwlock_t& rwlock = m_mutex.native_handle();
        DETAIL::hybrid_mutex_read_lock(rwlock);
        struct UNLOCK {
            pthread_rwlock_t& lock;
            ~UNLOCK() { pthread_rwlock_unlock(&lock); }
        } unlock{rwlock};
        for (std::uint32_t i = 0; i < m_capacity; ++i) {
            const K key = m_keys[i].load(std::memory_order_acquire);
            if (SENTINELS::is_sentinel(key)) continue;
            fn(key, m_values[i]);
        }
    }

    MUTEX& mutex() const { return m_mutex; }
    std::uint32_t count() const { return m_count.load(); }
    std::uint32_t deleted() const { return m_deleted; }
    std::uint32_t capacity() const { return m_capacity; }

  private:
    static constexpr const char* s_unit = "h/ktl_concurrent_trivial_dense_hash";

    static std::uint32_t home(K key) { return static_cast<std::uint32_t>(key) * 37u; }

    static void check_key(K key, int line) {
        if (SENTINELS::is_sentinel(key))
            MSG_INTERNAL_ERROR::report("!SENTINELS::is_sentinel(key)", "CDB_ATOM", s_unit, line);
    }
    void check_exclusive(const EXCLUSIVE_LOCK& lock, int line) const {
        if (!(lock.owns_lock() && lock.mutex() == &m_mutex)) {
            MSG_INTERNAL_ERROR::report("lock.owns_lock() && lock.mutex() == &m_mutex", "CDB_ATOM", s_unit, line);
        }
    }

    std::optional<V> find_locked(K key) const {
        if (m_capacity == 0 || SENTINELS::is_sentinel(key)) return std::nullopt;
        const std::uint32_t mask = m_capacity - 1;
        std::uint32_t index = home(key) & mask;
        for (std::uint32_t step = 0; step < m_capacity; ++step) {
            const K current = m_keys[index].load(std::memory_order_acquire);
            if (current == key) return m_values[index];
            if (current == SENTINELS::empty_key) return std::nullopt;
            index = (index + step + 1) & mask;
        }
        return std::nullopt;
    }

    mutable MUTEX m_mutex;
    std::unique_ptr<std::atomic<K>[]> m_keys;
    std::unique_ptr<V[]> m_values;
    std::atomic<std::uint32_t> m_count{0};
    std::uint32_t m_deleted = 0;
    std::uint32_t m_capacity = 0;
};

}  // namespace KTL
