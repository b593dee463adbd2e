// The name manager: process-wide name ids and the current project's names.
//
// Every instance name of the process gets a unique id when it is made (1, 2,
// 3, ...; 0 is "no name"), and ids are never reused, also after the name's
// namespace is deleted. The manager finds a name from its id, across all
// namespaces:
//
//     HDB_INSTANCE_NAME* name = HDB_NAME_MGR::get_iname(id);   // null when none
//
// One name manager may be current (hdb_get_current_name_mgr): the one of the
// open project. It knows the project's top-level ("cap") namespace and its
// option interface, through which the project's assignments are read
// (hdb_option.h). Whoever opens a project, or a test, makes a manager current:
//
//     HDB_OPTION_INTERFACE options;
//     HDB_NAME_MGR mgr(ns, &options);
//     HDB_NAME_MGR::set_current(&mgr);          // until reset or mgr is destroyed
//
// The manager owns neither the namespace nor the option interface. The id
// registry and the current manager are thread-safe.
#pragma once

#include <string>
#include <utility>

#include "platform/hdb/hdb_fwd.h"

// The compiler run of the open project: it knows the revision being compiled.
class HDB_COMPILER_INSTANCE {
  public:
    explicit HDB_COMPILER_INSTANCE(std::string revision_name) : m_revision_name(std::move(revision_name)) {}
    const std::string& get_revision_name() const { return m_revision_name; }

  private:
    std::string m_revision_name;
};

class HDB_NAME_MGR {
  public:
    explicit HDB_NAME_MGR(HDB_NAMESPACE* cap_namespace = nullptr, HDB_OPTION_INTERFACE* option_interface = nullptr)
        : m_cap_namespace(cap_namespace), m_option_interface(option_interface) {}
    // A current manager that is destroyed stops being current.
    ~HDB_NAME_MGR();

    // The project's top-level namespace; null when none.
    HDB_NAMESPACE* get_cap_namespace() const { return m_cap_namespace; }
    void set_cap_namespace(HDB_NAMESPACE* cap_namespace) { m_cap_namespace = cap_namespace; }
    // The project's assignments; null when none.
    HDB_OPTION_INTERFACE* get_option_interface() const { return m_option_interface; }
    void set_option_interface(HDB_OPTION_INTERFACE* option_interface) { m_option_interface = option_interface; }

    // The compiler run this manager belongs to (not owned); null when none.
    const HDB_COMPILER_INSTANCE* get_compiler_instance() const { return m_compiler_instance; }
    void set_compiler_instance(const HDB_COMPILER_INSTANCE* instance) { m_compiler_instance = instance; }

    // The id the next new name will receive.
    unsigned get_next_iname_id() const;
    // The id of a name; 0 for null.
    unsigned get_iname_id(const HDB_INSTANCE_NAME* name) const;
    // The live name with that id; null for 0, an unused id or a deleted name.
    static HDB_INSTANCE_NAME* get_iname(unsigned id);

    // The current name vector is locked around lookups by name; a lock and
    // its unlock pair up (counted for the tests).
    void lock_curr_vector() { ++m_vector_locks; }
    void unlock_curr_vector() { ++m_vector_unlocks; }
    unsigned get_vector_lock_count() const { return m_vector_locks; }
    unsigned get_vector_unlock_count() const { return m_vector_unlocks; }

    // Makes `mgr` (or none) the current manager.
    static void set_current(HDB_NAME_MGR* mgr);

    HDB_NAME_MGR(const HDB_NAME_MGR&) = delete;
    HDB_NAME_MGR& operator=(const HDB_NAME_MGR&) = delete;

  private:
    HDB_NAMESPACE* m_cap_namespace;
    HDB_OPTION_INTERFACE* m_option_interface;
    const HDB_COMPILER_INSTANCE* m_compiler_instance = nullptr;
    unsigned m_vector_locks = 0;
    unsigned m_vector_unlocks = 0;
};

// The current name manager; null when none is current.
HDB_NAME_MGR* hdb_get_current_name_mgr();
