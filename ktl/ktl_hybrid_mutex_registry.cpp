#include "ktl/ktl_hybrid_mutex_registry.h"

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/msg/msg_internal_error.h"

namespace KTL::DETAIL {

namespace {

constexpr const char* s_unit = "platform/dtrait/ktl_hybrid_mutex_registry";

void write_lock(pthread_rwlock_t& lock) {
    int rc = pthread_rwlock_wrlock(&lock);
    if (rc != 0) MSG_INTERNAL_ERROR::report("pthread_rwlock_wrlock(&m_mutex) == 0", "KTL", s_unit, __LINE__);
}

void read_lock(pthread_rwlock_t& lock) {
    int rc;
    while ((rc = pthread_rwlock_rdlock(&lock)) == EAGAIN) {
    }
    if (rc != 0) MSG_INTERNAL_ERROR::report("pthread_rwlock_rdlock(&m_mutex) == 0", "KTL", s_unit, __LINE__);
}

// Trivially destructible, so it stays readable after the thread's
// registrations below have been released.
thread_local bool t_thread_ending = false;

// The entries the calling thread registered, released when it ends.
struct THREAD_REGISTRATIONS {
    struct ITEM {
        HYBRID_SHARED_MUTEX_V2_REGISTRY* registry;
        HYBRID_SHARED_MUTEX_V2_TRACKER_ENTRY* entry;
        std::atomic<void*>** thread_slot;
    };
    std::vector<ITEM> items;

    ~THREAD_REGISTRATIONS() {
        t_thread_ending = true;
        for (const ITEM& item : items) {
            *item.thread_slot = nullptr;
            item.registry->release(item.entry);
        }
    }
};

thread_local THREAD_REGISTRATIONS t_registrations;

}  // namespace

HYBRID_SHARED_MUTEX_V2_REGISTRY& HYBRID_SHARED_MUTEX_V2_REGISTRY::for_tag(std::string_view tag_name) {
    // Leaked on purpose: threads that end during or after static destruction
    // still release their entries here.
    static auto* s_mutex = new std::mutex;
    static auto* s_registries =
        new std::map<std::string, std::unique_ptr<HYBRID_SHARED_MUTEX_V2_REGISTRY>, std::less<>>;
    std::lock_guard<std::mutex> guard(*s_mutex);
    auto it = s_registries->find(tag_name);
    if (it == s_registries->end()) {
        it = s_registries->emplace(std::string(tag_name), std::make_unique<HYBRID_SHARED_MUTEX_V2_REGISTRY>()).first;
    }
    return *it->second;
}

HYBRID_SHARED_MUTEX_V2_REGISTRY::HYBRID_SHARED_MUTEX_V2_REGISTRY() { pthread_rwlock_init(&m_mutex, nullptr); }

HYBRID_SHARED_MUTEX_V2_REGISTRY::SLOT* HYBRID_SHARED_MUTEX_V2_REGISTRY::register_calling_thread(SLOT** thread_slot) {
    if (thread_slot == nullptr) MSG_INTERNAL_ERROR::report("thread_slot != nullptr", "KTL", s_unit, __LINE__);
    const bool ending = t_thread_ending;
    ENTRY* entry = nullptr;
    write_lock(m_mutex);
    // An ending thread cannot be released again, so it never takes a reusable entry.
    if (!ending && !m_free_entries.empty()) {
        entry = m_free_entries.back();
        m_free_entries.pop_back();
    } else {
        entry = &m_entries.emplace_back();
    }
    entry->slot.store(nullptr);
    entry->in_use.store(true);
    pthread_rwlock_unlock(&m_mutex);

    if (!ending) t_registrations.items.push_back({this, entry, thread_slot});
    *thread_slot = &entry->slot;
    return &entry->slot;
}

void HYBRID_SHARED_MUTEX_V2_REGISTRY::release(ENTRY* entry) {
    // A thread that ends while holding a mutex shared must not block writers forever.
    entry->slot.store(nullptr);
    write_lock(m_mutex);
    entry->in_use.store(false);
    m_free_entries.push_back(entry);
    pthread_rwlock_unlock(&m_mutex);
}

std::size_t HYBRID_SHARED_MUTEX_V2_REGISTRY::live_entry_count() {
    read_lock(m_mutex);
    std::size_t n = 0;
    for (const ENTRY& entry : m_entries) n += entry.in_use.load() ? 1 : 0;
    pthread_rwlock_unlock(&m_mutex);
    return n;
}

}  // namespace KTL::DETAIL
