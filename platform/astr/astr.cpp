// The registry of enum value user strings.
#include "platform/astr/astr.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

struct ASTR_REGISTRY {
    std::mutex m_mutex;
    std::map<std::pair<int, int>, std::string> m_strings;
    std::map<std::pair<int, int>, std::string> m_debug_strings;
};

ASTR_REGISTRY& astr_registry() {
    static ASTR_REGISTRY* s_registry = new ASTR_REGISTRY;  // never destroyed: usable at exit
    return *s_registry;
}

}  // namespace

bool astr_get_enum_data_user_string(CGA_ENUM_DATA_ENUM parameter, int value, std::string& user_string) {
    ASTR_REGISTRY& registry = astr_registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    auto it = registry.m_strings.find({parameter, value});
    if (it == registry.m_strings.end()) {
        user_string = std::to_string(value);
        return false;
    }
    user_string = it->second;
    return true;
}

void astr_set_enum_data_user_string(CGA_ENUM_DATA_ENUM parameter, int value, std::string const& user_string) {
    ASTR_REGISTRY& registry = astr_registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_strings[{parameter, value}] = user_string;
}

void astr_clear_enum_data_user_strings() {
    ASTR_REGISTRY& registry = astr_registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_strings.clear();
}

std::string astr_get_enum_data_debug_string(CGA_ENUM_DATA_ENUM parameter, int value) {
    ASTR_REGISTRY& registry = astr_registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    auto it = registry.m_debug_strings.find({parameter, value});
    return it == registry.m_debug_strings.end() ? std::to_string(value) : it->second;
}

void astr_set_enum_data_debug_string(CGA_ENUM_DATA_ENUM parameter, int value, std::string const& name) {
    ASTR_REGISTRY& registry = astr_registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_debug_strings[{parameter, value}] = name;
}

void astr_clear_enum_data_debug_strings() {
    ASTR_REGISTRY& registry = astr_registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_debug_strings.clear();
}
