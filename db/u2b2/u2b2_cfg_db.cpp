// Layer configuration stores (see u2b2_cfg_db.h).
#include "db/u2b2/u2b2_cfg_db.h"

#include <set>
#include <vector>

#include "db/u2b2/u2b2_check.h"
#include "db/u2b2/u2b2_config.h"
#include "platform/zoltra/zoltra_fmt.h"

// Keeps root configurations by name in one concurrent map, and the module types added in a second
// one that answers type queries without a walk over the configurations. Insertions and lookups
// hold an accessor, which locks its entry until the scope ends.
#define U2B2_SOURCE_UNIT "db/u2b2/u2b2_cfg_db"

U2B2_CFG_DB::~U2B2_CFG_DB() { cleanup(); }

void U2B2_CFG_DB::add_config(KSYM name, U2B2_CONFIG* config, bool replace) {
    if (replace) m_configs.erase(name);
    {
        // The block ends the accessor's lock before the type map is touched.
        CONFIG_MAP::accessor entry;
        if (!m_configs.insert(entry, name)) {
            U2B2_FAIL(ZOLTRA::fmt_sprintf("Cannot create duplicate config \"%s\"", name.cname()));
        }
        entry->second = config;
    }
    // A type already present stays as it is; the bool is filler that nothing reads.
    if (config != nullptr) m_module_types.insert(TYPE_SET::value_type(config->get_module_type(), false));
}

U2B2_CONFIG* U2B2_CFG_DB::get_config(KSYM name) const {
    CONFIG_MAP::const_accessor entry;
    if (!m_configs.find(entry, name)) {
        U2B2_FAIL(ZOLTRA::fmt_sprintf("Cannot find config \"%s\"", name.cname()));
    }
    return entry->second;
}

bool U2B2_CFG_DB::config_exists(KSYM name) const {
    CONFIG_MAP::const_accessor entry;
    return m_configs.find(entry, name);
}

bool U2B2_CFG_DB::has_configs_of_type(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> module_type) const {
    TYPE_SET::const_accessor entry;
    return m_module_types.find(entry, module_type.get_symbol());
}

void U2B2_CFG_DB::cleanup(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type) {
    // Names are collected first because erasing would disturb the iteration. The set folds a
    // configuration held under two names into one delete.
    std::vector<KSYM> names;
    std::set<U2B2_CONFIG*> configs;
    for (const auto& [name, config] : m_configs) {
        if (type.is_null() || (config != nullptr && config->get_type() == type)) {
            names.push_back(name);
            configs.insert(config);
        }
    }
    for (KSYM name : names) m_configs.erase(name);
    for (U2B2_CONFIG* config : configs) delete config;  // delete of null is nothing
    if (type.is_null()) {
        m_module_types.clear();
    } else {
        m_module_types.erase(type.get_symbol());
    }
}

void U2B2_CFG_DB::cleanup() { cleanup(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(KSYM::NULL_VALUE)); }
