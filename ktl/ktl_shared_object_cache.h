// KTL::SHARED_OBJECT_CACHE: a process-wide map from a key to a shared object
// that consumers hold through shared pointers.
//
// Each entry keeps two references to the same object: a persistent one (a
// shared pointer, empty when the object is not persistent) and a weak one,
// through which every lookup obtains the object. An object lives while its
// persistent reference or any consumer's shared pointer holds it; when the
// last goes the object is destroyed and its entry keeps an expired weak
// reference, which the next insert under that key refills. Entries are never
// erased before the cache is destroyed.
//
//     KTL::SHARED_OBJECT_CACHE<const KEY, const MODEL, KEY_HASH> cache;
//     std::shared_ptr<const MODEL> m = cache.lookup(key);     // empty: none or expired
//     if (m == nullptr && cache.insert(key, std::make_shared<MODEL>(...))) ...
//     cache.release(key);      // drops the persistent reference; consumers keep theirs
//
// One mutex of the thread layer guards every operation; none of them calls
// out of the cache while holding it, except release_all's destruction of the
// references it drops, which happens after the lock is let go.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/thr/thr.h"

namespace KTL {

template <class KEY, class VALUE, class HASH = std::hash<std::remove_const_t<KEY>>,
          class EQUAL = std::equal_to<std::remove_const_t<KEY>>>
class SHARED_OBJECT_CACHE {
  public:
    using key_type = std::remove_const_t<KEY>;
    using pointer = std::shared_ptr<VALUE>;

    struct ENTRY {
        pointer persistent;
        std::weak_ptr<VALUE> weak;
    };

    SHARED_OBJECT_CACHE() : m_mutex(thr_mutex_create()) {}
    ~SHARED_OBJECT_CACHE() {
        m_map.clear();
        thr_mutex_destroy(m_mutex);
    }
    SHARED_OBJECT_CACHE(const SHARED_OBJECT_CACHE&) = delete;
    SHARED_OBJECT_CACHE& operator=(const SHARED_OBJECT_CACHE&) = delete;

    // The live object under `key`; empty when there is no entry or it expired.
    pointer lookup(const key_type& key) const {
        LOCK lock(m_mutex);
        const auto it = m_map.find(key);
        if (it == m_map.end()) return pointer();
        // A persistent object is live: copying its reference is cheaper
        // than locking the weak one, and gives the same object.
        if (it->second.persistent != nullptr) return it->second.persistent;
        return it->second.weak.lock();
    }

    // Stores `object` under `key` with both references. Fails, changing
    // nothing, when the entry already holds a live object.
    bool insert(const key_type& key, const pointer& object) {
        LOCK lock(m_mutex);
        ENTRY& entry = m_map[key];
        if (!entry.weak.expired()) return false;
        entry.persistent = object;
        entry.weak = object;
        return true;
    }

    // Clears the entry's persistent reference and hands it to the caller (who
    // drops it outside the lock); empty when there is no entry.
    pointer release(const key_type& key) {
        LOCK lock(m_mutex);
        const auto it = m_map.find(key);
        if (it == m_map.end()) return pointer();
        return std::exchange(it->second.persistent, pointer());
    }

    // Clears the persistent reference of every entry.
    void release_all() {
        std::vector<pointer> dropped;
        {
            LOCK lock(m_mutex);
            for (auto& [key, entry] : m_map)
                if (entry.persistent != nullptr) dropped.push_back(std::exchange(entry.persistent, pointer()));
        }
    }

    // Whether some entry is persistent or still reaches a live object.
    bool any_loaded() const {
        LOCK lock(m_mutex);
        for (const auto& [key, entry] : m_map)
            if (entry.persistent != nullptr || !entry.weak.expired()) return true;
        return false;
    }

    // The live objects, in map order (taken under the lock, used outside it).
    std::vector<pointer> live_objects() const {
        std::vector<pointer> out;
        LOCK lock(m_mutex);
        for (const auto& [key, entry] : m_map)
            if (pointer p = entry.weak.lock()) out.push_back(std::move(p));
        return out;
    }

    // Whether the entry of `key` holds its persistent reference.
    bool is_persistent(const key_type& key) const {
        LOCK lock(m_mutex);
        const auto it = m_map.find(key);
        return it != m_map.end() && it->second.persistent != nullptr;
    }

  private:
    struct LOCK {
        explicit LOCK(THR_MUTEX* m) : mutex(m) { thr_mutex_lock(mutex); }
        ~LOCK() { thr_mutex_unlock(mutex); }
        LOCK(const LOCK&) = delete;
        LOCK& operator=(const LOCK&) = delete;
        THR_MUTEX* mutex;
    };

    THR_MUTEX* m_mutex;
    std::unordered_map<key_type, ENTRY, HASH, EQUAL> m_map;
};

}  // namespace KTL
