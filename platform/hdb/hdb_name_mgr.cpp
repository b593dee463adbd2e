// Name ids and the current name manager.
#include "platform/hdb/hdb_name_mgr.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_registry.h"

namespace {

// Keeps the process-wide table from name id to live name, and the pointer to the current manager.
// An id is the index in the table; removal blanks the slot and never shrinks the vector, which
// keeps ids unique. The table is guarded by its mutex, the manager pointer is atomic.
struct HDB_REGISTRY {
    std::mutex m_mutex;
    std::vector<HDB_INSTANCE_NAME*> m_by_id{nullptr};  // id 0 is no name
};

// Never destroyed: names of namespaces that live until exit unregister late.
HDB_REGISTRY& registry() {
    static HDB_REGISTRY* s_registry = new HDB_REGISTRY();
    return *s_registry;
}

std::atomic<HDB_NAME_MGR*> s_current_mgr{nullptr};

}  // namespace

unsigned hdb_registry_add(HDB_INSTANCE_NAME* name) {
    HDB_REGISTRY& r = registry();
    std::lock_guard<std::mutex> lock(r.m_mutex);
    r.m_by_id.push_back(name);
    // Must be computed under the same lock as the push, or another thread's name could shift the
    // index.
    return static_cast<unsigned>(r.m_by_id.size() - 1);
}

void hdb_registry_remove(unsigned id) {
    HDB_REGISTRY& r = registry();
    std::lock_guard<std::mutex> lock(r.m_mutex);
    if (id != 0 && id < r.m_by_id.size()) r.m_by_id[id] = nullptr;
}

HDB_INSTANCE_NAME* hdb_registry_get(unsigned id) {
    HDB_REGISTRY& r = registry();
    std::lock_guard<std::mutex> lock(r.m_mutex);
    return id < r.m_by_id.size() ? r.m_by_id[id] : nullptr;
}

unsigned hdb_registry_next_id() {
    HDB_REGISTRY& r = registry();
    std::lock_guard<std::mutex> lock(r.m_mutex);
    // Only a snapshot: another thread may take this id once the lock is released.
    return static_cast<unsigned>(r.m_by_id.size());
}

HDB_NAME_MGR::~HDB_NAME_MGR() {
    // A failed exchange overwrites its first argument, hence the local copy. The exchange clears
    // the pointer only if this manager is still the current one.
    HDB_NAME_MGR* self = this;
    s_current_mgr.compare_exchange_strong(self, nullptr);
}

unsigned HDB_NAME_MGR::get_next_iname_id() const { return hdb_registry_next_id(); }

unsigned HDB_NAME_MGR::get_iname_id(const HDB_INSTANCE_NAME* name) const {
    return name != nullptr ? name->get_name_id() : 0;
}

HDB_INSTANCE_NAME* HDB_NAME_MGR::get_iname(unsigned id) { return hdb_registry_get(id); }

void HDB_NAME_MGR::set_current(HDB_NAME_MGR* mgr) { s_current_mgr.store(mgr); }

HDB_NAME_MGR* hdb_get_current_name_mgr() { return s_current_mgr.load(); }
