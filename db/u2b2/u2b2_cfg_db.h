// U2B2_CFG_DB: the store of one layer's named configurations.
//
// The store maps name symbols to root configurations (U2B2_CONFIG) and keeps
// the set of module types of the configurations added. It deletes its
// configurations in cleanup (and so in its destructor); one configuration
// held under several names is deleted once. A name may hold null.
//
//     U2B2_CFG_DB* db = U2B2_CFG_DB_MANAGER::get_instance()->get_or_create(0);
//     db->add_config(name, root, false);
//     if (db->config_exists(name)) use(db->get_config(name));
//     db->cleanup(type);                   // deletes the roots of that BCM type
//
// Threads: add_config, get_config, config_exists and has_configs_of_type may
// run concurrently (TBB concurrent hash maps, per-entry accessors); cleanup
// and the destructor need the store to themselves.
#pragma once

#include "platform/thr/thr_tbb_profiling.h"
#include <tbb/concurrent_hash_map.h>

#include <cstddef>

#include "db/u2b2/u2b2_fwd.h"
#include "platform/ksym/ksym.h"

// The hash of a symbol key is its id.
struct U2B2_KSYM_HASH_COMPARE {
    static std::size_t hash(KSYM key) { return key.get_id(); }
    static bool equal(KSYM a, KSYM b) { return a == b; }
};

class U2B2_CFG_DB {
  public:
    using CONFIG_MAP = tbb::concurrent_hash_map<KSYM, U2B2_CONFIG*, U2B2_KSYM_HASH_COMPARE>;
    using TYPE_SET = tbb::concurrent_hash_map<KSYM, bool, U2B2_KSYM_HASH_COMPARE>;

    U2B2_CFG_DB() = default;
    ~U2B2_CFG_DB();
    U2B2_CFG_DB(const U2B2_CFG_DB&) = delete;
    U2B2_CFG_DB& operator=(const U2B2_CFG_DB&) = delete;

    // Stores `config` under `name`; with `replace` the name is re-bound and
    // its former configuration left to the caller. A name present at
    // insertion is the internal error "Cannot create duplicate config".
    void add_config(KSYM name, U2B2_CONFIG* config, bool replace);
    // The configuration of `name` (null when stored so); a missing name is
    // the internal error "Cannot find config".
    U2B2_CONFIG* get_config(KSYM name) const;
    bool config_exists(KSYM name) const;
    bool has_configs_of_type(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> module_type) const;
    // Removes and deletes the configurations of BCM type `type` (all for the
    // null symbol) and drops `type` from the module types (all for null).
    void cleanup(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type);
    void cleanup();

    const CONFIG_MAP& get_configs() const { return m_configs; }

  private:
    CONFIG_MAP m_configs;
    TYPE_SET m_module_types;
};
