/*
 * Process-wide table of 64-bit values by atom and key id, created on first request, with shared
 * locking for reads and exclusive locking for writes.
 */
#include "platform/cmp/a2c_interface.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace {
std::atomic<A2C_INTERFACE*> s_instance{nullptr};
}  // namespace

A2C_INTERFACE* A2C_INTERFACE::get_or_create_instance() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { s_instance.store(new A2C_INTERFACE); });
    return s_instance.load();
}

bool A2C_INTERFACE::exists() { return s_instance.load() != nullptr; }

std::uint64_t A2C_INTERFACE::get_atom_metadata(const CDB_ATOM_NODE* atom, KSYM key) const {
    // Skips the lock while the table is empty; m_count mirrors its size.
    if (m_count.load(std::memory_order_acquire) == 0) return 0;
    const std::shared_lock<std::shared_mutex> lock(m_mutex);
    const auto it = m_metadata.find({atom, key.get_id()});
    return it == m_metadata.end() ? 0 : it->second;
}

void A2C_INTERFACE::set_atom_metadata(const CDB_ATOM_NODE* atom, KSYM key, std::uint64_t value) {
    const std::unique_lock<std::shared_mutex> lock(m_mutex);
    // Zero means no entry, so storing it removes the key and lets the count fall back to 0.
    if (value == 0) {
        m_metadata.erase({atom, key.get_id()});
    } else {
        m_metadata[{atom, key.get_id()}] = value;
    }
    m_count.store(m_metadata.size(), std::memory_order_release);
}
