// How the timing database files modifiers: a matcher's patterns taken into a
// modifier, and the shared collection of each corner's modifier list (see
// dcalc_timing_database.h and dcalc_timing_modifier.h).
#include <algorithm>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "platform/msg/msg_internal_error.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_database";

void add_unique(std::vector<std::string>& patterns, const std::string& pattern) {
    if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) patterns.push_back(pattern);
}

std::string joined_names(const std::vector<const DCALC_TIMING_MODIFIER*>& modifiers, char separator) {
    std::string name;
    for (const DCALC_TIMING_MODIFIER* modifier : modifiers) {
        if (!name.empty()) name += separator;
        name += modifier->m_name;
    }
    return name;
}

bool holds(const DCALC_TIMING_MODIFIER_COLLECTION& collection,
           const std::vector<const DCALC_TIMING_MODIFIER*>& modifiers) {
    return std::equal(collection.m_all_modifiers.begin(), collection.m_all_modifiers.end(), modifiers.begin(),
                      modifiers.end());
}

}  // namespace

void DCALC_TIMING_MODIFIER::union_ports(const DCALC_TIMING_EDGE_MATCHER* matcher) {
    add_unique(m_src_pin_regexes, matcher->m_src_pin_regex);
    add_unique(m_dst_pin_regexes, matcher->m_dst_pin_regex);
}

void DCALC_TIMING_DATABASE::add_modifiers(DCALC_TIMING_BLOCK_CORNER_VALUE& value,
                                          const std::vector<const DCALC_TIMING_MODIFIER*>& modifiers) {
    // Names joined with "-" can meet ([x-y, z] and [x, y-z], or [x-y] and
    // [x, y]): a hit is shared only when it holds this very list, else the
    // list is filed under the names joined with ",", which no record field
    // can hold; a single name, which has no "," to join with, gets one after
    // it.
    std::string name = joined_names(modifiers, '-');
    auto it = m_modifier_collections.find(name);
    if (it != m_modifier_collections.end() && it->second != nullptr && !holds(*it->second, modifiers)) {
        name = joined_names(modifiers, ',');
        if (modifiers.size() == 1) name += ',';
        it = m_modifier_collections.find(name);
    }
    DCALC_TIMING_MODIFIER_COLLECTION* collection = nullptr;
    if (it != m_modifier_collections.end()) {
        collection = it->second;
        if (collection == nullptr) MSG_INTERNAL_ERROR::report("col != NULL", "DCALC", UNIT, __LINE__);
    } else {
        collection = new DCALC_TIMING_MODIFIER_COLLECTION;
        // The database's modifiers are its own; the collection lists them.
        for (const DCALC_TIMING_MODIFIER* modifier : modifiers) {
            collection->add_modifier(const_cast<DCALC_TIMING_MODIFIER*>(modifier));
        }
        m_modifier_collections.insert_impl(name, collection);
    }
    if (value.m_modifiers != nullptr) {
        MSG_INTERNAL_ERROR::report("modifiers already initialized for corner", "DCALC", UNIT, __LINE__);
    }
    value.m_modifiers = collection;
}
