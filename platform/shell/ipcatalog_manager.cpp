// The IP catalog (see ipcatalog_manager.h).
#include "platform/shell/ipcatalog_manager.h"

#include <algorithm>
#include <thread>

IPCATALOG_VELMORA_IP_CATALOG_MANAGER* IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(bool /*create*/) {
    static IPCATALOG_VELMORA_IP_CATALOG_MANAGER* s_catalog =
        new IPCATALOG_VELMORA_IP_CATALOG_MANAGER;  // never destroyed
    return s_catalog;
}

bool IPCATALOG_VELMORA_IP_CATALOG_MANAGER::is_ipcatalog_read_write_mutex_enabled() const {
    std::lock_guard lock(m_mutex);
    return m_rw_mutex_enabled;
}

void IPCATALOG_VELMORA_IP_CATALOG_MANAGER::add_ip_catalog_listener(IPCATALOG_IP_CATALOG_LISTENER* listener) {
    std::lock_guard lock(m_mutex);
    if (listener != nullptr && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void IPCATALOG_VELMORA_IP_CATALOG_MANAGER::remove_ip_catalog_listener(IPCATALOG_IP_CATALOG_LISTENER* listener) {
    std::lock_guard lock(m_mutex);
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void IPCATALOG_VELMORA_IP_CATALOG_MANAGER::set_read_write_mutex_enabled_for_test(bool enabled) {
    std::lock_guard lock(m_mutex);
    m_rw_mutex_enabled = enabled;
}

std::vector<IPCATALOG_IP_CATALOG_LISTENER*> IPCATALOG_VELMORA_IP_CATALOG_MANAGER::get_listeners_for_test() const {
    std::lock_guard lock(m_mutex);
    return m_listeners;
}

void IPCATALOG_VELMORA_IP_CATALOG_MANAGER::notify_update_finished_for_test(bool change_occured) {
    // The list is held while notifying, as the catalog's read lock would.
    std::lock_guard lock(m_mutex);
    for (IPCATALOG_IP_CATALOG_LISTENER* listener : m_listeners) listener->on_ip_catalog_update_finished(change_occured);
}

void IPCATALOG_VELMORA_IP_CATALOG_MANAGER::notify_update_finished_from_thread_for_test(bool change_occured) {
    std::thread scanner([this, change_occured] { notify_update_finished_for_test(change_occured); });
    scanner.join();
}
