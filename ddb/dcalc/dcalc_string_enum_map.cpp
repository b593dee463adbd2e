// The string-to-enumeration map (see dcalc_string_enum_map.h).
#include "ddb/dcalc/dcalc_string_enum_map.h"

#include <tcl.h>

#include <cstdio>
#include <utility>

#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_common"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

}  // namespace

void DCALC_STRING_ENUM_MAP::add(int e, const std::string& string) {
    // Both checks come before the first insertion, so a repeated value or name is caught while the
    // four members still agree with each other.
    DCALC_CHECK(!exists(e), "!exists(e)");
    DCALC_CHECK(!exists(string), "!exists(string)");
    m_enum_to_string_hash.insert_impl(e, string);
    m_string_to_enum_hash.insert_impl(string, e);
    m_strings.push_back(string);
    m_enums.push_back(e);
}

// A null pattern matches nothing. The target is not cleared first, and pairs go in through add, so
// a matching value or name already in the target trips its duplicate checks; passing the map
// itself as target does so at the first match.
bool DCALC_STRING_ENUM_MAP::filter(const char* pattern, DCALC_STRING_ENUM_MAP& target) const {
    bool matched = false;
    if (pattern == nullptr) return matched;
    for (const auto& [e, string] : m_enum_to_string_hash) {
        if (Tcl_StringCaseMatch(string.c_str(), pattern, 1) != 0) {
            target.add(e, string);
            matched = true;
        }
    }
    return matched;
}

void DCALC_STRING_ENUM_MAP::print() const {
    for (const std::string& string : m_strings) std::printf("%s\n", string.c_str());
}

const std::string& DCALC_STRING_ENUM_MAP::get_string(int e) const {
    const auto it = m_enum_to_string_hash.find(e);
    DCALC_CHECK(it != m_enum_to_string_hash.end(), "exists(e)");
    // Refers into the table's own entry, so the caller must not keep it past clear().
    return it->second;
}

int DCALC_STRING_ENUM_MAP::get_enum(std::string_view string) const {
    const auto it = m_string_to_enum_hash.find_as(string);
    if (it == m_string_to_enum_hash.end()) {
        // A string_view need not end in a null character, so its length is passed as the
        // precision.
        std::printf("enum %.*s is not valid\n", static_cast<int>(string.size()), string.data());
        DCALC_FAIL("invalid enum");
    }
    return it->second;
}

void DCALC_STRING_ENUM_MAP::clear() {
    m_strings.clear();
    m_enums.clear();
    m_enum_to_string_hash = KTL_HASH_LITE<int, std::string>();
    m_string_to_enum_hash = KTL_HASH_LITE<std::string, int>();
}
