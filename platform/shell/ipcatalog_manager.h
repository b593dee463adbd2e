// The shell's IP catalog as the IP dialogs see it: the process's catalog
// manager, which tells registered listeners about catalog updates, and the
// listener interface.
//
// The catalog guards its listener list with a read-write mutex when that is
// enabled (is_ipcatalog_read_write_mutex_enabled; a test switches it);
// dialogs register a listener only then. The catalog may notify from a
// thread of its own: notify_update_finished_from_thread_for_test runs one
// notification on a new thread and waits for it, as the catalog's scanner
// would.
//
//     auto* catalog = IPCATALOG_VELMORA_IP_CATALOG_MANAGER::instance(false);
//     if (catalog->is_ipcatalog_read_write_mutex_enabled()) catalog->add_ip_catalog_listener(listener);
//     ...
//     catalog->remove_ip_catalog_listener(listener);
//
// Listeners are not owned by the catalog.
#pragma once

#include <mutex>
#include <vector>

class IPCATALOG_IP_CATALOG_LISTENER {
  public:
    virtual ~IPCATALOG_IP_CATALOG_LISTENER() = default;
    virtual void on_ip_catalog_update_started() = 0;
    // `change_occured`: whether the update changed anything.
    virtual void on_ip_catalog_update_finished(bool change_occured) = 0;
    virtual void on_project_opened_notification() = 0;
    virtual void on_project_closed_notification() = 0;
    virtual void on_acf_assignments_changed() = 0;
};

class IPCATALOG_VELMORA_IP_CATALOG_MANAGER {
  public:
    // The process's catalog; `create` is the framework's option (the one
    // catalog always exists here).
    static IPCATALOG_VELMORA_IP_CATALOG_MANAGER* instance(bool create);

    bool is_ipcatalog_read_write_mutex_enabled() const;
    // A listener added twice is held once; removing one not held does nothing.
    void add_ip_catalog_listener(IPCATALOG_IP_CATALOG_LISTENER* listener);
    void remove_ip_catalog_listener(IPCATALOG_IP_CATALOG_LISTENER* listener);

    // ---------------------------------------------------------------- test API
    void set_read_write_mutex_enabled_for_test(bool enabled);
    std::vector<IPCATALOG_IP_CATALOG_LISTENER*> get_listeners_for_test() const;
    // Tells every listener that an update finished, on the calling thread.
    void notify_update_finished_for_test(bool change_occured);
    // The same on a new thread; returns once that thread ended.
    void notify_update_finished_from_thread_for_test(bool change_occured);

  private:
    mutable std::mutex m_mutex;
    bool m_rw_mutex_enabled = true;
    std::vector<IPCATALOG_IP_CATALOG_LISTENER*> m_listeners;
};
