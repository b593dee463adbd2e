// Setting objects and the registry that cfg_refresh_all() walks.
#include "platform/cfg/cfg_ini.h"

#include "platform/cfg/cfg.h"

#include <mutex>
#include <unordered_set>
#include <vector>

namespace {

// Keeps setting objects in step with the settings store. The base constructor registers each
// object and its destructor removes it, while the derived constructors read the first value. Later
// store changes reach an object only when its refresh() runs, directly or through
// cfg_refresh_all().
struct CFG_INI_REGISTRY {
    std::recursive_mutex mutex;  // a refresh may construct or destroy another object
    std::unordered_set<CFG_INI_CALLBACK*> objects;
};

CFG_INI_REGISTRY& cfg_ini_registry() {
    // Leaked on purpose: objects of any library deregister at exit in any order.
    static CFG_INI_REGISTRY* const s_registry = new CFG_INI_REGISTRY;
    return *s_registry;
}

}  // namespace

// A null name is replaced because a std::string must not be built from a null pointer.
CFG_INI_CALLBACK::CFG_INI_CALLBACK(const char* name) : m_name(name != nullptr ? name : "") {
    CFG_INI_REGISTRY& registry = cfg_ini_registry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    registry.objects.insert(this);
}

CFG_INI_CALLBACK::~CFG_INI_CALLBACK() {
    CFG_INI_REGISTRY& registry = cfg_ini_registry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    registry.objects.erase(this);
}

void CFG_INI_CALLBACK::refresh() {}
void CFG_INI_CALLBACK::reset_to_default() {}

void cfg_refresh_all() {
    CFG_INI_REGISTRY& registry = cfg_ini_registry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    // Walks a copy, since a refresh that creates or destroys an object changes the set and could
    // invalidate its iterators. The membership test below skips objects destroyed meanwhile; those
    // created meanwhile have already read their value.
    std::vector<CFG_INI_CALLBACK*> const objects(registry.objects.begin(), registry.objects.end());
    for (CFG_INI_CALLBACK* object : objects)
        if (registry.objects.count(object) != 0) object->refresh();
}

CFG_INI_BOOL::CFG_INI_BOOL(const char* name, bool default_value)
    : CFG_INI_CALLBACK(name), m_default(default_value), m_value(default_value) {
    // The base is constructed first, so get_name() is valid here.
    m_value = cfg_is_on(get_name(), m_default);
}
// Passes the stored default again, so a setting cleared from the store falls back to it rather
// than keeping the last value.
void CFG_INI_BOOL::refresh() { m_value = cfg_is_on(get_name(), m_default); }
// Changes only this object: the store keeps its setting, and the next refresh() brings that value
// back.
void CFG_INI_BOOL::reset_to_default() { m_value = m_default; }

CFG_INI_INT::CFG_INI_INT(const char* name, int default_value)
    : CFG_INI_CALLBACK(name), m_default(default_value), m_value(default_value) {
    m_value = cfg_get_int_value(get_name(), m_default);
}
void CFG_INI_INT::refresh() { m_value = cfg_get_int_value(get_name(), m_default); }
void CFG_INI_INT::reset_to_default() { m_value = m_default; }

CFG_INI_DOUBLE::CFG_INI_DOUBLE(const char* name, double default_value)
    : CFG_INI_CALLBACK(name), m_default(default_value), m_value(default_value) {
    m_value = cfg_get_double_value(get_name(), m_default);
}
void CFG_INI_DOUBLE::refresh() { m_value = cfg_get_double_value(get_name(), m_default); }
void CFG_INI_DOUBLE::reset_to_default() { m_value = m_default; }

CFG_INI_STRING::CFG_INI_STRING(const char* name) : CFG_INI_CALLBACK(name) { m_value = cfg_get_value(get_name()); }
void CFG_INI_STRING::refresh() { m_value = cfg_get_value(get_name()); }
void CFG_INI_STRING::reset_to_default() {}
