// The thread tracker registry under KTL::HYBRID_SHARED_MUTEX_V2.
//
// A hybrid shared mutex lets readers in without touching any shared lock
// word: each thread owns one tracker slot, a pointer-sized atomic word, and a
// thread holds a mutex shared exactly while its slot contains that mutex's
// address. A writer waits until no slot names its mutex. To do that it must
// see every thread's slot: that is this registry.
//
// - One registry exists per mutex tag (a tag is a name, in practice the type
//   identity of the tag class); every mutex of one tag shares its slots, so a
//   thread holds at most one mutex of a tag shared at a time.
// - An entry is a slot and a use mark. A thread registers once per tag, on its
//   first shared lock; when the thread ends its entries are marked free (slot
//   cleared, the thread's cached slot pointer nulled) and are handed to the
//   next thread that registers. Entries never move and are never freed, so a
//   writer can scan them while threads come and go.
// - The entry list is guarded by a POSIX reader-writer lock: registering and
//   releasing take it for writing, a writer's scan takes it for reading.
//
//     auto& reg = KTL::DETAIL::HYBRID_SHARED_MUTEX_V2_REGISTRY::for_tag("MY_TAG");
//     thread_local std::atomic<void*>* t_slot = nullptr;
//     if (t_slot == nullptr) reg.register_calling_thread(&t_slot);   // sets t_slot
//     t_slot->store(&my_mutex);   // "I hold my_mutex shared"
//
// A thread that registers while it is already ending (from a thread-exit
// destructor) gets an entry that is never reused, so no slot is ever shared by
// two live threads.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <string_view>
#include <vector>

namespace KTL::DETAIL {

// One cache line per entry: a reader's stores to its slot must not disturb
// the slots of other threads.
struct alignas(64) HYBRID_SHARED_MUTEX_V2_TRACKER_ENTRY {
    // The mutex this entry's thread holds shared, or null.
    std::atomic<void*> slot{nullptr};
    // Set while a live thread owns the entry.
    std::atomic<bool> in_use{false};
};

class HYBRID_SHARED_MUTEX_V2_REGISTRY {
  public:
    using ENTRY = HYBRID_SHARED_MUTEX_V2_TRACKER_ENTRY;
    using SLOT = std::atomic<void*>;

    // The registry of one tag; the same object for the same name, for the
    // whole process (never destroyed: threads may end after static destruction).
    static HYBRID_SHARED_MUTEX_V2_REGISTRY& for_tag(std::string_view tag_name);

    HYBRID_SHARED_MUTEX_V2_REGISTRY();
    HYBRID_SHARED_MUTEX_V2_REGISTRY(const HYBRID_SHARED_MUTEX_V2_REGISTRY&) = delete;
    HYBRID_SHARED_MUTEX_V2_REGISTRY& operator=(const HYBRID_SHARED_MUTEX_V2_REGISTRY&) = delete;

    // Gives the calling thread an entry and returns its slot (cleared). The
    // thread's cached slot pointer `*thread_slot` is set to it now and reset
    // to null when the thread ends, when the entry is released.
    SLOT* register_calling_thread(SLOT** thread_slot);

    // The lock guarding the entry list.
    pthread_rwlock_t& mutex() { return m_mutex; }
    // Every entry ever made, in use or free; read it under mutex() for reading.
    const std::deque<ENTRY>& entries() const { return m_entries; }
    // Entries that live threads own now.
    std::size_t live_entry_count();

    // Called when a registered thread ends.
    void release(ENTRY* entry);

  private:
    pthread_rwlock_t m_mutex;
    std::deque<ENTRY> m_entries;
    std::vector<ENTRY*> m_free_entries;
};

}  // namespace KTL::DETAIL
